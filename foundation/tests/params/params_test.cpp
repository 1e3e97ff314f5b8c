#include "foundation/params/_params_row.h"

#include "foundation/util/_StrUtil.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace lumo {
namespace {

// Every column the record reads, all NULL: what a faculty row with nothing filled in gives.
ParamsRow nullRow()
{
    ParamsRow row;
    for (const ParamFieldInfo& f : ParamFieldTable()) {
        // An empty name marks a field with no column of its own; setting it would add a nameless
        // column to the row.
        if (*f.column)
            row.Set(QString::fromLatin1(f.column), QVariant());
    }
    // These columns are listed apart from the table, so a row built from the table alone could
    // lack them. A column set to NULL and a column that is absent are different inputs: only the
    // absent one counts as missing.
    for (const QString& column : SpecialParamColumns())
        row.Set(column, QVariant());
    return row;
}

class ParamsRowTest : public ::testing::Test {
protected:
    // Converts the row and context as they stand at the call, so a test must set its columns first
    // and may call again after changing them.
    ParamsRowResult convert() const { return ConvertParamsRow(row, context); }
    // The strict variant of convert(): it also demands an empty problem list. A test that expects
    // a problem has to use convert() instead.
    TParamsF params() const
    {
        const ParamsRowResult result = convert();
        // The message is built only when the expectation fails, so first() is not called on an
        // empty list. It is EXPECT and not ASSERT because a fatal assertion cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(result.problems.isEmpty())
            << result.problems.first().Message(u"x"_s).toStdString();
        return result.params;
    }

    // GoogleTest builds a new fixture for each test, so columns set in one test do not reach the
    // next.
    ParamsRow row = nullRow();
    // The fixed date keeps fallbacks that count from today predictable: 10 March 2025 plus 700
    // days is 8 February 2027. The path is the one put before a relative generator path. The grade
    // lookups start empty, and the grade test supplies its own.
    ParamsRowContext context{false, QDate(2025, 3, 10), u"/opt/lumo"_s, {}, {}, {}};
};

// --- the table
// ---------------------------------------------------------------------------------------

TEST(ParamsTable, FieldsAreUniqueAndTheLoadedOnesNameAColumn)
{
    QSet<QString> names;
    for (const ParamFieldInfo& f : ParamFieldTable()) {
        EXPECT_FALSE(names.contains(QString::fromLatin1(f.field))) << f.field;
        names.insert(QString::fromLatin1(f.field));
        // Fields under these three rules may have an empty column name; under any other rule an
        // empty name would leave the field with nothing to read.
        const bool needsColumn = f.rule != ParamRule::Special && f.rule != ParamRule::SideQuery
                                 && f.rule != ParamRule::Fixed;
        if (needsColumn) {
            EXPECT_NE(*f.column, '\0') << f.field;
        }
    }
    // Two known names show that the table has content; with an empty table the loop above would
    // pass without checking anything.
    EXPECT_TRUE(names.contains(u"pmAktSkr"_s));
    EXPECT_TRUE(names.contains(u"pmDodPodpis"_s));
}

// The columns of the record against the PARAMS table of the study database and the computed
// columns of the parameter query: a misspelt column would silently load NULL.
TEST(ParamsTable, ColumnsMatchTheDatabaseTable)
{
    // The directory is a string literal supplied by the build and joined to the path at compile
    // time, so the test reads the schema from the source tree.
    QFile file(QStringLiteral(LUMO_SOURCE_DIR "/db/schema/20_params.sql"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString sql = QString::fromUtf8(file.readAll());
    // The search is for exact text, so another spelling or spacing of the CREATE TABLE line stops
    // the test at the next assertion. The definition ends at the first line that begins with the
    // closing bracket and semicolon.
    const qsizetype from = sql.indexOf(u"CREATE TABLE stdowner.params ("_s);
    ASSERT_GE(from, 0);
    const qsizetype to = sql.indexOf(u"\n);"_s, from);
    QSet<QString> tableColumns;
    // Multiline mode lets the pattern match at the start of every line. A line such as "paaktskr
    // integer" yields the name, later upper-cased to PAAKTSKR, while a line whose second word is
    // not one of the four types is passed over. A column of a new type has to be added here, or it
    // goes unnoticed.
    static const QRegularExpression column(
        u"^\\s*([a-z0-9_]+)\\s+(integer|numeric|varchar|timestamp)"_s,
        QRegularExpression::MultilineOption);
    auto it = column.globalMatch(sql.mid(from, to - from));
    while (it.hasNext())
        tableColumns.insert(it.next().captured(1).toUpper());
    // A lower bound guards the parsing itself: if the pattern stopped matching, the reverse check
    // below would run over an empty set and pass.
    ASSERT_GT(tableColumns.size(), 300);

    // Names the query produces itself and the table definition therefore does not contain. A new
    // computed column that a field reads must be added here.
    const QSet<QString> computed = {
        u"PMFIS"_s,
        u"UCHPOVPRIL"_s,
        u"WSTAZUCHSKR"_s,
        u"OMEZZTYP"_s,
        u"PAROLEUCIT2"_s,
        u"WSTIPUC"_s,
        u"KONTRPOCPRACVED"_s,
        u"KONTRPOCPRACOPO"_s,
        u"DNOBOR"_s,
        u"MUSIBYTVEDOUCI"_s,
        u"ROLEEXTOPONENT"_s,
        u"MAILEXTOPONENT"_s,
        u"ZADANIJAKOSOUBOR"_s,
        u"OBORNOBOR"_s,
        u"WKONTROL"_s,
        u"ZAMEKZAPIS"_s,
        u"ELIMPRIHL"_s,
        u"REUPPRILOHA"_s,
        u"JAKPOCPISEMEK"_s,
        u"KAMEMAIL"_s,
        u"WPREDSCHVALENO"_s,
        u"ROKZAPOCETNP"_s,
    };
    // Collects the names from both sources into a set, so a column that several fields read is
    // checked once.
    QSet<QString> used;
    for (const ParamFieldInfo& f : ParamFieldTable()) {
        if (*f.column)
            used.insert(QString::fromLatin1(f.column));
    }
    for (const QString& c : SpecialParamColumns())
        used.insert(c);
    for (const QString& c : used)
        EXPECT_TRUE(tableColumns.contains(c) || computed.contains(c)) << c.toStdString();

    // the other way round: a PARAMS column that no field reads is a forgotten field
    const QSet<QString> notInTheRecord = {u"PATAG"_s, u"PAPAVSKR"_s, u"PAROLEUCIT"_s,
                                          u"PAWKONTROLW"_s};
    // A new column in the schema fails here until a field reads it or it is added to the
    // exceptions. Of the exceptions, PAPAVSKR is read by EnrolmentYearFromRow and not by the
    // record.
    for (const QString& c : tableColumns)
        EXPECT_TRUE(used.contains(c) || notInTheRecord.contains(c)) << c.toStdString();
}

// --- the stand-in record
// -------------------------------------------------------------------------------

TEST(DefaultRecord, HoldsTheStandInValues)
{
    // These values belong to the record made without a row. Several differ from what a row of
    // NULLs gives: pmParovaniLimit is 100 here and 0 there, and pmWKPracVedAkr is true here and
    // false there. The two sets must be kept apart.
    const TParamsF r = DefaultParamsRecord();
    EXPECT_EQ(r.pmAktSkr, 2000);
    EXPECT_EQ(r.pmAktSem, 2);
    EXPECT_EQ(r.pmNoveZkSkr, 2000);
    for (quint8 v : {r.pmZkMaxZapis, r.pmZkMaxZapisPBc, r.pmZkMaxZapisP, r.pmZkMaxZapisPVBc,
                     r.pmZkMaxZapisPV, r.pmZkMaxZapisVBc, r.pmZkMaxZapisV})
        EXPECT_EQ(v, 1);
    EXPECT_TRUE(r.pmObaSem);
    EXPECT_EQ(r.pmSPzaokrouhlit, u"5N"_s);
    EXPECT_EQ(r.pmPPuznane, u"A"_s);
    EXPECT_EQ(r.pmSPUK, u"N"_s);
    EXPECT_EQ(r.pmSplnilSkr1, 2000);
    EXPECT_EQ(r.pmSplnilSkr2, 2000);
    EXPECT_EQ(r.pmSplnilSem1, 1);
    EXPECT_EQ(r.pmSplnilSem2, 0);
    EXPECT_EQ(r.pmKreditSKR, 9999);
    EXPECT_EQ(r.pmZrusTermZkP, u'N');
    EXPECT_EQ(r.uchSkR, 2001);
    EXPECT_EQ(r.uchLhutaZmenaFST, 7);
    EXPECT_TRUE(r.uchArchiv);
    EXPECT_EQ(r.uchBody, u'N');
    EXPECT_EQ(r.uchPozvSpr, u"R"_s);
    EXPECT_EQ(r.pavRokSVyuka, u"9999"_s);
    EXPECT_EQ(r.pavKontrPV, u"1"_s);
    EXPECT_TRUE(r.pmWKPracVedAkr);
    EXPECT_TRUE(r.pmWKPracOpoAkr);
    EXPECT_EQ(r.pmMesiceSZ, 24);
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(r.pmRid[i], -1) << i;
    EXPECT_TRUE(r.pmNGpulObor);
    EXPECT_EQ(r.pmJakLogo, u"L"_s);
    EXPECT_EQ(r.pmPSuznane, 1);
    EXPECT_EQ(r.pmPSRDdelsi, 1);
    EXPECT_EQ(r.pmPSPUopak, 1);
    EXPECT_EQ(r.pmPSPUisp, 2);
    EXPECT_EQ(r.pmPSPUdelsi, 1);
    EXPECT_EQ(r.pmKBBestMedium, u"0"_s);
    EXPECT_EQ(r.pmRokZapocetNP, u"9999"_s);
    // Day numbers count from 30 December 1899, so day 9999 falls on 17 May 1927.
    EXPECT_EQ(r.pmZalTypSpis, QDateTime(QDate(1927, 5, 17), QTime(0, 0)));  // day 9999
    EXPECT_EQ(r.pmParovaniJak, u"P"_s);
    EXPECT_EQ(r.pmParovaniLimit, 100.0);
}

TEST(DefaultRecord, EverythingElseIsZero)
{
    const TParamsF r = DefaultParamsRecord();
    // fields whose fallback in a loaded row is not 0 are still 0 here
    EXPECT_EQ(r.pmStudZadostLhuta, 0);
    EXPECT_EQ(r.pmZapisPlatnostDoku, 0);
    EXPECT_EQ(r.pmPSPUopakPoc, 0);
    // QChar() is the null character, not the digit '0' that a loaded NULL gives this field.
    EXPECT_EQ(r.pmDPtyp, QChar());
    EXPECT_FALSE(r.pmMailVznikLhutySZ);
    EXPECT_TRUE(r.pmMailZmenaLhutySZ);
    EXPECT_TRUE(IsZeroDateTime(r.uchD90));
    EXPECT_TRUE(IsZeroDateTime(r.pmZacMatrika));
    EXPECT_EQ(r.uchNZk[8], u""_s);
    // The array is indexed by the grade's character, so the index is u'1' and not the number 1.
    EXPECT_EQ(r.pmZkPrepocetStip[u'1'], 0.0);
    EXPECT_EQ(r.pmFIS, u""_s);
}

// --- one row
// ----------------------------------------------------------------------------------------

TEST_F(ParamsRowTest, NullRowGivesTheFallbacks)
{
    // Going through params() also proves that NULL is an accepted value: no column may be listed
    // as a problem. The years hang together, as uchSkR is the fallback 2000 plus one.
    const TParamsF p = params();
    EXPECT_EQ(p.pmAktSkr, 2000);
    EXPECT_EQ(p.pmAktSem, 2);
    EXPECT_EQ(p.pmNoveZkSkr, 2000);
    EXPECT_EQ(p.uchSkR, 2001);
    EXPECT_EQ(p.uchSkR2, 2000);
    EXPECT_EQ(p.pmZkMaxZapisVBc, 1);
    EXPECT_EQ(p.pmStudDupl, 5);
    EXPECT_EQ(p.pmStudZadostLhuta, -1);
    EXPECT_EQ(p.pmZapisPlatnostDoku, 30);
    EXPECT_EQ(p.pmPocetZapocet, 1);
    EXPECT_TRUE(p.pmNGpulObor);
    EXPECT_EQ(p.pmDPtyp, u'0');
    EXPECT_EQ(p.pmZrusTermZkP, QChar());
    EXPECT_EQ(p.pmParovaniLimit, 0.0);
    EXPECT_FALSE(p.pmWKPracVedAkr);  // the query's Nvl gives "vakadroce"; a NULL is not it
    EXPECT_EQ(p.pmRokZapocetNP, u""_s);
    EXPECT_EQ(p.pmNahrTermin, u""_s);
    EXPECT_EQ(p.uchD90, QDateTime(QDate(2027, 2, 8), QTime(0, 0)));  // today + 700 days
    // The second date has no value of its own here and follows uchD90, while uchDKomise below
    // stays without a date.
    EXPECT_EQ(p.uchDPodklady, p.uchD90);
    EXPECT_TRUE(IsZeroDateTime(p.uchDKomise));
    EXPECT_EQ(p.pmSplnilSkr1, 2000);
    EXPECT_EQ(p.pmSplnilSem1, 1);
    EXPECT_EQ(p.pmSplnilSem2, 0);
    EXPECT_EQ(p.pmRid[20], 0);
}

// The order of loading matters, because a fallback may be a field filled earlier. With PAAKTSKR at
// 2024, pmNoveZkSkr becomes 2024 and uchSkR 2025; moving a dependent field ahead of its source
// would make it follow a value not loaded yet.
TEST_F(ParamsRowTest, NumbersFallBackOnFieldsAlreadyLoaded)
{
    // The mixed case is deliberate: the row finds a column whatever the case of its name.
    row.Set(u"PaAktSkr"_s, 2024);
    row.Set(u"PAZKMAXZAPIS"_s, 3);
    row.Set(u"PAZKMAXZAPISV"_s, 4);
    // Text that is no number gives the fallback 2024 here without being listed, since params()
    // accepts no problems. PAPROSTIPSEM, tested further down, does list such text.
    row.Set(u"PAUCHSKR2"_s, u"not a year"_s);
    const TParamsF p = params();
    EXPECT_EQ(p.pmAktSkr, 2024);
    EXPECT_EQ(p.pmNoveZkSkr, 2024);
    EXPECT_EQ(p.uchSkR, 2025);
    EXPECT_EQ(p.uchSkR2, 2024);
    EXPECT_EQ(p.pmZkMaxZapisP, 3);
    EXPECT_EQ(p.pmZkMaxZapisPBc, 3);
    // Its own column wins over the shared limit of 3, which the columns left NULL take.
    EXPECT_EQ(p.pmZkMaxZapisV, 4);
    EXPECT_EQ(p.pmSplnilSkr1, 2024);
    EXPECT_EQ(p.pmSplnilSkr2, 2024);
}

// Numbers are taken from the column's text, whatever type the driver delivers: blanks around " 1 "
// are ignored and the double 2023.0 reads as 2023. A negative value is kept where the field is
// signed.
TEST_F(ParamsRowTest, NumbersReadTheColumnsText)
{
    row.Set(u"PAAKTSEM"_s, u" 1 "_s);
    row.Set(u"PAKREDITSKR"_s, 2023.0);   // a numeric column read as a double
    row.Set(u"PASTUDDUPL"_s, u"2.5"_s);  // not an integer: the fallback
    row.Set(u"PASTUDZADOSTLHUTA"_s, -7);
    const TParamsF p = params();
    EXPECT_EQ(p.pmAktSem, 1);
    EXPECT_EQ(p.pmKreditSKR, 2023);
    EXPECT_EQ(p.pmStudDupl, 5);
    EXPECT_EQ(p.pmStudZadostLhuta, -7);
}

TEST_F(ParamsRowTest, AValueBeyondItsFieldIsListedAndTakesTheFallback)
{
    // Each value lies just outside its type or well beyond it: a Word ends at 65535, a Byte runs
    // from 0 to 255 and an Integer ends at 2147483647.
    row.Set(u"PAAKTSKR"_s, 70000);                   // Word
    row.Set(u"PAAKTSEM"_s, 256);                     // Byte
    row.Set(u"PABODY"_s, -1);                        // Byte
    row.Set(u"PALHUTAZMENAFST"_s, u"3000000000"_s);  // Integer
    row.Set(u"PAPROSTIPSEM"_s, u"abc"_s);            // Integer, not a number
    row.Set(u"PAPOCETSUBKOM"_s, 2);
    const ParamsRowResult result = convert();
    // A bad value and a missing column are both problems, but only the latter sets this answer, so
    // a caller can tell an unusable query from a faulty row.
    EXPECT_FALSE(result.HasMissingColumns());
    QStringList fields;
    for (const ParamsProblem& problem : result.problems)
        fields << problem.field;
    // List equality compares the order too, so the problems must come in this sequence.
    // PAPOCETSUBKOM holds a good value and must not appear.
    EXPECT_EQ(fields, (QStringList{u"pmAktSkr"_s, u"pmAktSem"_s, u"pmBody"_s, u"uchLhutaZmenaFST"_s,
                                   u"pmPSsem"_s}));
    const TParamsF& p = result.params;
    EXPECT_EQ(p.pmAktSkr, 2000);
    EXPECT_EQ(p.pmNoveZkSkr, 2000);  // follows the fallback, not the bad value
    EXPECT_EQ(p.pmAktSem, 2);
    EXPECT_EQ(p.pmBody, 0);
    EXPECT_EQ(p.uchLhutaZmenaFST, 0);
    EXPECT_EQ(p.pmPSsem, 0);
    EXPECT_EQ(p.pmPocetSubkom, 2);  // the load goes on after a bad value
    // The problem keeps the offending value as text, so the message can quote 70000 although the
    // record holds 2000.
    const ParamsProblem& first = result.problems.first();
    EXPECT_EQ(first.column, u"PAAKTSKR"_s);
    EXPECT_EQ(first.value, u"70000"_s);
    EXPECT_TRUE(first.Message(u"11210"_s).contains(u"11210"_s));
    EXPECT_TRUE(first.Message(u"11210"_s).contains(u"70000"_s));
}

TEST_F(ParamsRowTest, AMissingColumnIsListedUnlessItIsOptional)
{
    ParamsRow partial;
    // Builds a row without five columns. One is required and four are optional, so exactly one
    // problem is expected; a second one would mean that an optional column had become required.
    for (const ParamFieldInfo& f : ParamFieldTable()) {
        const QString column = QString::fromLatin1(f.column);
        if (!column.isEmpty() && column != u"PAMAIL"_s && column != u"PATOKENSIGN"_s
            && column != u"PASPSLPOVOLZADOSTP"_s && column != u"PADODPODPIS"_s
            && column != u"PAMININDIDSP"_s)
            partial.Set(column, QVariant());
    }
    for (const QString& column : SpecialParamColumns())
        partial.Set(column, QVariant());
    const ParamsRowResult result = ConvertParamsRow(partial, context);
    EXPECT_TRUE(result.HasMissingColumns());
    ASSERT_EQ(result.problems.size(), 1);
    EXPECT_EQ(result.problems.first().field, u"pmMail"_s);
    EXPECT_TRUE(result.problems.first()
                    .Message(u"11210"_s)
                    .startsWith(u"Nepodařilo se načíst Parametry: "_s));
    // An absent optional column leaves its field at false or 0, without a message.
    EXPECT_FALSE(result.params.pmPodpisJenomZKlice);
    EXPECT_EQ(result.params.pmminindidsp, 0);

    // Supplying the required column is enough to make the row complete. Two optional columns are
    // still absent at the second conversion.
    partial.Set(u"pamail"_s, u"fakulta@example.cz"_s);  // column names in any case
    partial.Set(u"PATOKENSIGN"_s, u"A"_s);
    partial.Set(u"PAMININDIDSP"_s, 12);
    const ParamsRowResult complete = ConvertParamsRow(partial, context);
    EXPECT_FALSE(complete.HasMissingColumns());
    EXPECT_EQ(complete.params.pmMail, u"fakulta@example.cz"_s);
    EXPECT_TRUE(complete.params.pmPodpisJenomZKlice);
    EXPECT_EQ(complete.params.pmminindidsp, 12);
}

TEST_F(ParamsRowTest, FlagsByTheirRules)
{
    // Each case names a column, a value and the record field it fills through a pointer to member,
    // so flags with different rules share one loop. The rules are not interchangeable: 'A' is true
    // for PADOLSIZS and false for PAZKZAMEK, ELIMPRIHL accepts 1 but not 2, UCHPOVPRIL accepts 3,
    // and PANGPULOBOR is inverted, so 'A' makes it false and empty text true.
    const struct {
        const char* column;
        QVariant value;
        bool TParamsF::*field;
        bool expected;
    } cases[] = {
        {"PADOLSIZS", u"A"_s, &TParamsF::pmObaSem, true},
        {"PADOLSIZS", u"a"_s, &TParamsF::pmObaSem, false},
        {"PADOLSIZS", u"T"_s, &TParamsF::pmObaSem, false},
        {"PAZKZAMEK", u"T"_s, &TParamsF::pmZkZamek, true},
        {"PAZKZAMEK", u"A"_s, &TParamsF::pmZkZamek, false},
        {"PADIPLMAILPOZV", u"1"_s, &TParamsF::pmDiplMailPozv, true},
        {"PADIPLMAILPOZV", u"A"_s, &TParamsF::pmDiplMailPozv, false},
        {"ELIMPRIHL", u"1"_s, &TParamsF::uchElimPrihl, true},
        {"ELIMPRIHL", 2, &TParamsF::uchElimPrihl, false},
        {"UCHPOVPRIL", 3, &TParamsF::uchPovPril, true},
        {"UCHPOVPRIL", 0, &TParamsF::uchPovPril, false},
        {"WSTIPUC", -1, &TParamsF::pmWStipUc, false},
        {"PASMIPOSTUP", 1, &TParamsF::pmSmiPostup, true},
        {"PASMIPOSTUP", 0, &TParamsF::pmSmiPostup, false},
        {"PAUCHERRICO", u"T"_s, &TParamsF::uchArchiv, true},
        {"OBORNOBOR", u"N"_s, &TParamsF::uchWNobor, true},
        {"OBORNOBOR", u"O"_s, &TParamsF::uchWNobor, false},
        {"KAMEMAIL", u"sident"_s, &TParamsF::pmFakMail, true},
        {"KAMEMAIL", u"oident"_s, &TParamsF::pmFakMail, false},
        {"WKONTROL", u"enforced"_s, &TParamsF::pmWKontrol, true},
        {"WKONTROL", u"normal"_s, &TParamsF::pmWKontrol, false},
        {"KONTRPOCPRACOPO", u"vakadroce"_s, &TParamsF::pmWKPracOpoAkr, true},
        {"ROLEEXTOPONENT", u"x"_s, &TParamsF::pmWRoleExtOponent, true},
        {"PANGPULOBOR", u"A"_s, &TParamsF::pmNGpulObor, false},
        {"PANGPULOBOR", u""_s, &TParamsF::pmNGpulObor, true},
        {"PACASOVERPLATNOST", u"A"_s, &TParamsF::pmCASoverPlatnost, true},
        {"PADODPODPIS", u"A"_s, &TParamsF::pmDodPodpis, true},
    };
    for (const auto& c : cases) {
        // A new row for each case keeps the value set by the previous one from adding problems or
        // changing the result.
        ParamsRow one = nullRow();
        one.Set(QString::fromLatin1(c.column), c.value);
        const ParamsRowResult result = ConvertParamsRow(one, context);
        // A letter that does not match the rule means false and is not reported.
        EXPECT_TRUE(result.problems.isEmpty()) << c.column;
        EXPECT_EQ(result.params.*c.field, c.expected)
            << c.column << " = " << c.value.toString().toStdString();
    }
}

// These two columns are read as real booleans, so text that is neither true nor false is listed,
// unlike the letter flags above. The field still ends up false and the load goes on.
TEST_F(ParamsRowTest, AFlagThatIsNoBooleanIsListed)
{
    row.Set(u"PASMIPOSTUP"_s, u"maybe"_s);
    row.Set(u"ZAMEKZAPIS"_s, u"x"_s);
    const ParamsRowResult result = convert();
    ASSERT_EQ(result.problems.size(), 2);
    EXPECT_EQ(result.problems.at(0).field, u"pmSmiPostup"_s);
    EXPECT_EQ(result.problems.at(1).field, u"pmZamekZapis"_s);
    EXPECT_FALSE(result.params.pmSmiPostup);
    EXPECT_FALSE(result.params.pmZamekZapis);
}

// The upper limit is 3, or 5 when the context says so, and a value outside 1 to the limit becomes
// 1 instead of being cut to the limit: 4 gives 1 without the wider cap and 4 with it, and 6 gives
// 1 in spite of it. As params() is used, such a value must not be listed either.
TEST_F(ParamsRowTest, CreditCountCap)
{
    const struct {
        QVariant value;
        bool cap5;
        int expected;
    } cases[] = {
        {4, false, 1}, {4, true, 4}, {3, false, 3},  {5, true, 5},
        {6, true, 1},  {0, true, 1}, {-2, false, 1}, {QVariant(), false, 1},
    };
    for (const auto& c : cases) {
        // The row can be reused here because every case overwrites the same single column.
        row.Set(u"PAPOCETZAPOCET"_s, c.value);
        context.creditCountCap5 = c.cap5;
        EXPECT_EQ(params().pmPocetZapocet, c.expected)
            << c.value.toString().toStdString() << " " << c.cap5;
    }
}

TEST_F(ParamsRowTest, TextsCharactersAndDates)
{
    // The text "0" stands for no year and is turned into "9999".
    row.Set(u"ROKZAPOCETNP"_s, u"0"_s);
    // A date read into a text field is written as day.month.year, and the time 14:30 is dropped.
    row.Set(u"PANAHRTERMIN"_s, QDateTime(QDate(2025, 3, 5), QTime(14, 30)));
    row.Set(u"PMFIS"_s, u"fa12"_s);
    row.Set(u"PAEXTGENERATOR"_s, u"gen/run.sh"_s);
    // A character field takes the first character of a longer text, so "Ano" gives 'A'.
    row.Set(u"PAZRUSTERMZKP"_s, u"Ano"_s);
    row.Set(u"PADPTYP"_s, u"B"_s);
    row.Set(u"PAZACMATRIKA"_s, QDateTime(QDate(2024, 9, 1), QTime(0, 0)));
    // A date may also arrive as text, with day and month written without leading zeros.
    row.Set(u"PAKONMATRIKA"_s, u"30.9.2024"_s);
    row.Set(u"PAUCHD90"_s, QDateTime(QDate(2025, 6, 30), QTime(0, 0)));
    row.Set(u"PAUCHOPATRENI"_s, u"  opatření děkana  "_s);
    row.Set(u"PAUCHNZK3"_s, u"třetí"_s);
    row.Set(u"PAUZK8NAZ"_s, u"osmá"_s);
    row.Set(u"PASTIP10"_s, u"desáté"_s);
    // The number in the column name is the array index, zero-padded here: PARID07 fills element 7.
    // Its neighbour 6 is checked below to catch a shift by one.
    row.Set(u"PARID07"_s, 42);
    const TParamsF p = params();
    EXPECT_EQ(p.pmRokZapocetNP, u"9999"_s);
    EXPECT_EQ(p.pmNahrTermin, u"05.03.2025"_s);
    EXPECT_EQ(p.pmFIS, u"FA12"_s);
    EXPECT_EQ(p.pmExtGenerator, u"/opt/lumo/gen/run.sh"_s);
    EXPECT_EQ(p.pmZrusTermZkP, u'A');
    EXPECT_EQ(p.pmDPtyp, u'B');
    EXPECT_EQ(p.pmZacMatrika, QDateTime(QDate(2024, 9, 1), QTime(0, 0)));
    EXPECT_EQ(p.pmKonMatrika, QDateTime(QDate(2024, 9, 30), QTime(0, 0)));
    EXPECT_EQ(p.uchD90, QDateTime(QDate(2025, 6, 30), QTime(0, 0)));
    EXPECT_EQ(p.uchOpatreni, u"  opatření děkana  "_s);  // texts as they stand
    EXPECT_EQ(p.uchNZk[3], u"třetí"_s);
    EXPECT_EQ(p.uchUZkNaz[8], u"osmá"_s);
    EXPECT_EQ(p.pmStudSl[10], u"desáté"_s);
    EXPECT_EQ(p.pmRid[7], 42);
    EXPECT_EQ(p.pmRid[6], 0);
}

// The rewrite applies to the whole value and not to each zero in it; replacing zeros one by one
// would turn 2010 into 2999919999.
TEST_F(ParamsRowTest, AYearIsNotRewrittenLikeTheNoYearValue)
{
    row.Set(u"ROKZAPOCETNP"_s, u"2010"_s);
    EXPECT_EQ(params().pmRokZapocetNP, u"2010"_s);
}

TEST_F(ParamsRowTest, ABadDateIsListedAndGivesNoDate)
{
    // The text has the right form, but February 2024 ends on the 29th, so the day does not exist
    // and must not roll over into March.
    row.Set(u"PAZACMATRIKA"_s, u"31.2.2024"_s);
    const ParamsRowResult result = convert();
    ASSERT_EQ(result.problems.size(), 1);
    EXPECT_EQ(result.problems.first().field, u"pmZacMatrika"_s);
    EXPECT_TRUE(IsZeroDateTime(result.params.pmZacMatrika));
}

TEST_F(ParamsRowTest, RealNumbers)
{
    // The separator is global, so the old one is kept here and restored at the end for the tests
    // that follow.
    const QChar separator = DecimalSeparator();
    SetDecimalSeparator(u',');
    row.Set(u"PAPROCKRVOLUSEK"_s, u"12,5"_s);
    row.Set(u"PAPAROVANILIMIT"_s, 250.5);
    TParamsF p = params();
    EXPECT_DOUBLE_EQ(p.pmProcKred, 12.5);
    EXPECT_DOUBLE_EQ(p.pmParovaniLimit, 250.5);

    // The two columns differ on bad text: pmProcKred quietly becomes 0, while pmParovaniLimit
    // becomes 0 and is listed.
    row.Set(u"PAPROCKRVOLUSEK"_s, u"12 %"_s);  // not a number: 0, and nothing to report
    row.Set(u"PAPAROVANILIMIT"_s, u"x"_s);
    const ParamsRowResult result = convert();
    EXPECT_DOUBLE_EQ(result.params.pmProcKred, 0);
    EXPECT_DOUBLE_EQ(result.params.pmParovaniLimit, 0);
    ASSERT_EQ(result.problems.size(), 1);
    EXPECT_EQ(result.problems.first().field, u"pmParovaniLimit"_s);

    row.Set(u"PAPROCKRVOLUSEK"_s, 7.25);  // a numeric column needs no separator
    // Clears the bad text from the previous step; otherwise params() would fail on the problem it
    // causes.
    row.Set(u"PAPAROVANILIMIT"_s, QVariant());
    p = params();
    EXPECT_DOUBLE_EQ(p.pmProcKred, 7.25);
    SetDecimalSeparator(separator);
}

TEST_F(ParamsRowTest, GradeConversionFromTheRowOrTheGradeCodeList)
{
    const QChar separator = DecimalSeparator();
    // The code list delivers its coefficients as text with a point, so the separator has to match
    // for "2.5" to be read as a number.
    SetDecimalSeparator(u'.');
    // The list also offers 9 for A. That value must lose to the 1.5 in the row, which shows that
    // the list is asked only as a second choice.
    context.gradeCoefficient = [](const QString& code) {
        return code == u"B"_s ? u"2.5"_s : code == u"A"_s ? u"9"_s : QString();
    };
    context.gradeName = [](const QString& code) { return u"známka "_s + code; };
    context.gradeNameEnglish = [](const QString& code) { return u"grade "_s + code; };
    row.Set(u"PAPROSTIPA"_s, 1.5);
    row.Set(u"PAPROSTIPC"_s, 0);
    row.Set(u"PAANAZEV"_s, u"výborně"_s);
    row.Set(u"PAFANAZEV"_s, u"failed"_s);
    const TParamsF p = params();
    // The digit grades need no column: 1 and 4 stand for themselves, while 5 and 9 count as 0.
    EXPECT_EQ(p.pmZkPrepocetStip[u'1'], 1);
    EXPECT_EQ(p.pmZkPrepocetStip[u'4'], 4);
    EXPECT_EQ(p.pmZkPrepocetStip[u'5'], 0);
    EXPECT_EQ(p.pmZkPrepocetStip[u'9'], 0);
    EXPECT_DOUBLE_EQ(p.pmZkPrepocetStip[u'A'], 1.5);  // the row's value wins
    EXPECT_DOUBLE_EQ(p.pmZkPrepocetStip[u'B'], 2.5);  // NULL: the code list's coefficient
    EXPECT_DOUBLE_EQ(p.pmZkPrepocetStip[u'C'], 0);    // 0 and the code list has none
    EXPECT_EQ(p.pmZkPrepocetNazev[u'A'], u"výborně"_s);
    EXPECT_EQ(p.pmZkPrepocetNazev[u'B'], u"známka B"_s);
    EXPECT_EQ(p.pmZkPrepocetANazev[u'F'], u"failed"_s);
    EXPECT_EQ(p.pmZkPrepocetANazev[u'A'], u"grade A"_s);
    // The names are indexed by grade character within a fixed range, and a character outside it
    // throws instead of reading past the array. The cast to void discards the unused result.
    EXPECT_THROW((void)p.pmZkPrepocetNazev[u'G'], std::out_of_range);
    SetDecimalSeparator(separator);
}

// Fields filled from separate queries must keep their empty values after the row conversion, even
// when a column with a similar name is set. The loader has to fill them afterwards.
TEST_F(ParamsRowTest, SideQueryFieldsAreLeftToTheLoader)
{
    row.Set(u"PASMIPROPADZAP"_s, u"A"_s);  // a flag column, not the attachment types
    const TParamsF p = params();
    EXPECT_TRUE(p.pmSmipropadZap);
    EXPECT_EQ(p.pmWebStazTypyPriloh, u""_s);
    EXPECT_EQ(p.pmWVedouci2, u""_s);
    EXPECT_FALSE(p.pmSyncOsob);
    EXPECT_FALSE(p.pmTiskSpSlJID);
    EXPECT_EQ(p.pmDepozitLimit, 0.0);
}

TEST(ParamsSideQueries, ListTexts)
{
    // The empty type is dropped before joining, so no empty pair of quotes and no extra comma
    // appears.
    EXPECT_EQ(AttachmentTypesText({u"pdf"_s, u""_s, u"doc"_s}), u"\"pdf\",\"doc\""_s);
    EXPECT_EQ(AttachmentTypesText({}), u""_s);
    // Every code has a star on both sides, so one code can be found as *B* wherever it stands. An
    // empty list gives empty text and not a lone star.
    EXPECT_EQ(SecondSupervisorsText({u"B"_s, u"M"_s}), u"*B*M*"_s);
    EXPECT_EQ(SecondSupervisorsText({}), u""_s);
}

TEST(ParamsSideQueries, IdentityRegisterFlags)
{
    TParamsF p;
    // Starts as true so that the "0" below has to switch it off; a function that only ever set
    // flags to true would fail here.
    p.pmSyncMail = true;
    ApplyIdentityRegisterSync(p, ParamsRow{{u"SYNCHRONIZOVAT_OSOBNI_UDAJE"_s, u"1"_s},
                                           {u"prepsat_email"_s, u"0"_s},
                                           {u"SYNCHRONIZOVAT_UCITNUM"_s, 1},
                                           {u"SYNCHRONIZOVAT_PRIZNAK_EXTERNI"_s, QVariant()}});
    EXPECT_TRUE(p.pmSyncOsob);
    EXPECT_FALSE(p.pmSyncMail);
    EXPECT_TRUE(p.pmSyncUcit);
    EXPECT_FALSE(p.pmSyncExter);
}

// The columns are tried in a fixed order and the first that holds a number wins. Text, NULL and an
// absent column are all passed over, and 2000 is the answer when none is left.
TEST(EnrolmentYear, FirstNumberOfThreeColumns)
{
    EXPECT_EQ(EnrolmentYearFromRow(ParamsRow{
                  {u"PAPAVSKR"_s, 2023}, {u"PANOVEZKSKR"_s, 2024}, {u"PAAKTSKR"_s, 2025}}),
              2023);
    EXPECT_EQ(EnrolmentYearFromRow(ParamsRow{
                  {u"PAPAVSKR"_s, u"x"_s}, {u"PANOVEZKSKR"_s, 2024}, {u"PAAKTSKR"_s, 2025}}),
              2024);
    EXPECT_EQ(EnrolmentYearFromRow(ParamsRow{{u"PAPAVSKR"_s, QVariant()}, {u"PAAKTSKR"_s, 2025}}),
              2025);
    EXPECT_EQ(EnrolmentYearFromRow(ParamsRow{}), 2000);
}

}  // namespace
}  // namespace lumo
