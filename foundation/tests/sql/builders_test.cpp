// Builders of dialect text: literals from values, dates, and the recurring conditions.

#include "foundation/params/_params.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/sql/_SqlDialect.h"
#include "foundation/util/_StrUtil.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

// The text after preparation, with the macro values of an empty session.
QString prepared(const QString& dialect)
{
    // The whole text goes in as one list element and is read back from element 0, so callers
    // compare a single string. The result of PrepareSqlWith is not looked at here: a refused
    // preparation shows up just as a text that differs from the expected one.
    QStringList lines{dialect};
    MacroContext ctx;
    PrepareSqlWith(lines, ctx);
    return lines.at(0);
}

// Points the process-wide AppKind and LogFileName at a log in its own temporary directory for as
// long as the object lives. It must exist before the call whose logging is to be read, and nested
// instances work because they restore in reverse order.
class LogCapture {
public:
    // The old values are copied in the initializer list, before the body overwrites them. dir_ is
    // declared first and so already exists when the body asks it for a path.
    LogCapture() : savedKind_(AppKind), savedLog_(LogFileName)
    {
        AppKind = u'K';
        LogFileName = dir_.filePath(u"builders.log"_s);
    }
    // The globals are put back before the members are destroyed, so LogFileName no longer names
    // the temporary directory by the time QTemporaryDir deletes it.
    ~LogCapture()
    {
        AppKind = savedKind_;
        LogFileName = savedLog_;
    }
    // A log that was never written cannot be opened and reads as empty text, so a search in it
    // simply fails.
    QString text() const
    {
        QFile f(LogFileName);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    QTemporaryDir dir_;
    QChar savedKind_;
    QString savedLog_;
};

}  // namespace

// With the last argument false a value is escaped, with true the same steps are undone: x@y"z
// becomes xZAVINACy""z and turns back again. Just the given quote character is doubled, and with
// an empty word "@" is left as it is.
TEST(SqlBuildLiterals, EscapeText)
{
    struct Case {
        QString got, want;
    } cases[] = {
        {EscapeText(u"a\"b"_s, QString(), u'"', false), u"a\"\"b"_s},
        {EscapeText(u"\"\""_s, QString(), u'"', false), u"\"\"\"\""_s},  // each doubled once only
        {EscapeText(u"x@y\"z"_s, u"ZAVINAC"_s, u'"', false), u"xZAVINACy\"\"z"_s},
        {EscapeText(u"it's"_s, QString(), u'\'', false), u"it''s"_s},
        {EscapeText(u"a\"\"\"\"b"_s, QString(), u'"', true), u"a\"\"b"_s},
        {EscapeText(u"xZAVINACy\"\"z"_s, u"ZAVINAC"_s, u'"', true), u"x@y\"z"_s},
        {EscapeText(u"x@y"_s, QString(), u'"', false), u"x@y"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}

// An empty string and a string holding one NUL character both count as no value and give NULL.
// Without quoting the text is written exactly as given, so a"b keeps its single quote mark; that
// form suits numbers such as 12.
TEST(SqlBuildLiterals, SqlValueAndSqlEqualsValue)
{
    EXPECT_EQ(SqlValue(u"a\"b"_s), u"\"a\"\"b\""_s);
    EXPECT_EQ(SqlValue(u"abc"_s, true), u"\"abc\""_s);
    EXPECT_EQ(SqlValue(QString()), u"NULL"_s);
    EXPECT_EQ(SqlValue(QString(QChar(0))), u"NULL"_s);
    EXPECT_EQ(SqlValue(u"12"_s, false), u"12"_s);
    EXPECT_EQ(SqlValue(u"a\"b"_s, false), u"a\"b"_s);
    // In SQL a comparison with = NULL is never true, so a missing value needs "is NULL" whether or
    // not quoting is asked for. The leading blank lets the result be appended directly to a column
    // name.
    EXPECT_EQ(SqlEqualsValue(QString()), u" is NULL"_s);
    EXPECT_EQ(SqlEqualsValue(QString(QChar(0)), false), u" is NULL"_s);
    EXPECT_EQ(SqlEqualsValue(u"x\"y"_s), u" = \"x\"\"y\""_s);
    EXPECT_EQ(SqlEqualsValue(u"15"_s, false), u" = 15"_s);
    // Prepared, the literal is the database's single-quoted literal of the same value.
    EXPECT_EQ(prepared(u"a"_s + SqlEqualsValue(u"O'Neil \"Jr\""_s)), u"A = 'O''Neil \"Jr\"'"_s);
}

// Double quotes are doubled even inside a single-quoted literal, while a single quote is doubled
// only when it is the delimiter: a'b"c gives 'a''b""c', but the body of a'b for double quotes
// stays a'b. Unlike SqlValue, an empty value gives the empty literal '' and not NULL.
TEST(SqlBuildLiterals, QuotedLiteral)
{
    struct Case {
        QString got, want;
    } cases[] = {
        {QuotedLiteral(u"a\"b"_s, u'"'), DialectLiteral(u"a\"b"_s)},
        {QuotedLiteral(u"a'b\"c"_s, u'\''), u"'a''b\"\"c'"_s},
        {QuotedLiteral(QString(), u'\''), u"''"_s},
        {QuotedLiteral(u"x@y@"_s, u'\'', u"ZAVINAC"_s), u"'xZAVINACyZAVINAC'"_s},
        {QuotedLiteralBody(u"a'b"_s, u'"'), u"a'b"_s},
        {QuotedLiteralBody(u"x@y"_s, u'"'), u"x@y"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
    // The value's own word and macros stay the value's; only the "@" written as the word turns back.
    EXPECT_EQ(prepared(u"a = "_s + QuotedLiteral(u"ZAVINAC@#JA"_s, u'\'', u"ZAVINAC"_s)),
              u"A = 'ZAVINAC@#JA'"_s);
}

// An invalid date and 30.12.1899 at midnight both mean "no date", in the QDate and the QDateTime
// forms alike. The comparison is exact, so the spelling Null matters; SqlValue writes NULL.
TEST(SqlBuildDates, ZeroDatesAreNull)
{
    EXPECT_EQ(SqlDateTime(ZeroDateTime()), u"Null"_s);
    EXPECT_EQ(SqlDateTime(QDateTime()), u"Null"_s);
    EXPECT_EQ(SqlDate(QDate()), u"Null"_s);
    EXPECT_EQ(SqlDate(QDate(1899, 12, 30)), u"Null"_s);
    EXPECT_EQ(SqlDate(ZeroDateTime()), u"Null"_s);
    EXPECT_EQ(SqlDateOnly(QDate()), u"Null"_s);
    EXPECT_EQ(SqlDateOnly(ZeroDateTime()), u"Null"_s);
    // Day 0 with a time of day is not the zero date.
    EXPECT_NE(SqlDateTime(QDateTime(QDate(1899, 12, 30), QTime(12, 0))), u"Null"_s);
}

TEST(SqlBuildDates, Formats)
{
    // Day, month, hour and second differ from one another, so swapped parts would show, and the
    // one-digit ones prove the zero padding.
    const QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(SqlDateTime(t), u"TO_DATE(\"05.03.2024 14:07:09\",\"DD.MM.YYYY HH24:MI:SS\")"_s);
    EXPECT_EQ(prepared(SqlDateTime(t)),
              u"TO_DATE('05.03.2024 14:07:09','DD.MM.YYYY HH24:MI:SS')"_s);
    // SqlDate includes the double quotes of a dialect literal; SqlDateOnly gives the bare text for
    // use inside a larger one.
    EXPECT_EQ(SqlDate(QDate(2024, 3, 5)), u"\"05.03.2024\""_s);
    EXPECT_EQ(SqlDate(t), u"\"05.03.2024\""_s);
    EXPECT_EQ(SqlDateOnly(QDate(2024, 3, 5)), u"05.03.2024"_s);
    EXPECT_EQ(SqlDateOnly(t), u"05.03.2024"_s);
    EXPECT_EQ(ConcatOperator(), u" || "_s);
}

TEST(SqlBuildDates, SqlDateFromText)
{
    // Positions in the notes count from 1: "5.3.2024" has eight characters, so its blank is the
    // ninth and the rest is cut off, whereas in "1.3.24 10" the blank is the seventh and nothing
    // is cut. What then parses as a date is rewritten with two-digit day and month; what does not,
    // such as 31.02.2024, is quoted unchanged instead of becoming Null.
    struct Case {
        const char16_t* text;
        const char16_t* want;
    } cases[] = {
        {u"", u"Null"},
        {u"05.03.2024 14:00", u"\"05.03.2024\""},  // the time after the blank is dropped
        {u"5.3.2024", u"\"05.03.2024\""},
        {u"5.3.2024 8:00", u"\"05.03.2024\""},  // blank at position 9
        {u"1.3.24 10", u"\"1.3.24 10\""},       // blank before position 9: the whole text
        {u"neni datum", u"\"neni datum\""},     // blank at position 5: whole text, not a date
        {u"31.02.2024", u"\"31.02.2024\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlDateFromText(QString::fromUtf16(c.text)), QString::fromUtf16(c.want))
            << QString::fromUtf16(c.text).toStdString();
}

// Both bounds are inclusive. Year 0 stands for no particular year: the condition shrinks to the
// first column being filled and the second column is not used. A blank follows the joiner even
// when it is empty, which explains the leading blank in the last case.
TEST(SqlBuildConditions, ValidityRange)
{
    EXPECT_EQ(ValidityRange(u"and"_s, u"VPlatiOd"_s, u"VPlatiDo"_s, 2024),
              u"and VPlatiOd <= \"2024\" and VPlatiDo >= \"2024\""_s);
    EXPECT_EQ(ValidityRange(u"and"_s, u"VPlatiOd"_s, u"VPlatiDo"_s, 0),
              u"and VPlatiOd is not Null"_s);
    EXPECT_EQ(ValidityRange(QString(), u"A"_s, u"B"_s, 0), u" A is not Null"_s);
}

// The code is trimmed, and a blank one adds no condition. The parts come in the order code, group,
// validity; the validity part begins with its own blank, hence the two blanks after "and".
TEST(SqlBuildConditions, SubjectWhereByGroupLetter)
{
    // Letters M and P read a null group as C, so M accepts "M", "C" and null, and P accepts "C"
    // and null. Q takes null alone, S takes exactly "M", C takes exactly "C", and "*" or the
    // unlisted "x" leaves the group out.
    struct Case {
        const char16_t* code;
        int year;
        char16_t letter;
        const char16_t* want;
    } cases[] = {
        {u"", 2024, u'*', u" VPlatiOd <= \"2024\" and VPlatiDo >= \"2024\""},
        {u"  ", 0, u'*', u" VPlatiOd is not Null"},
        {u" MAT1 ", 2024, u'*',
         u"POVINN=\"MAT1\" and  VPlatiOd <= \"2024\" and VPlatiDo >= \"2024\""},
        {u"MAT1", 0, u'C', u"POVINN=\"MAT1\" and PSKUPINA = \"C\" and  VPlatiOd is not Null"},
        {u"", 0, u'M', u"Nvl(PSKUPINA, \"C\") in (\"M\", \"C\") and  VPlatiOd is not Null"},
        {u"", 0, u'P', u"Nvl(PSKUPINA, \"C\") = \"C\" and  VPlatiOd is not Null"},
        {u"", 0, u'Q', u"PSKUPINA is null and  VPlatiOd is not Null"},
        {u"", 0, u'S', u"PSKUPINA = \"M\" and  VPlatiOd is not Null"},
        {u"X", 0, u'x', u"POVINN=\"X\" and  VPlatiOd is not Null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SubjectWhere(QString::fromUtf16(c.code), c.year, QChar(c.letter)),
                  QString::fromUtf16(c.want))
            << QString(QChar(c.letter)).toStdString();
}

TEST(SqlBuildConditions, SubjectCodeCannotChangeTheCondition)
{
    // Preparation upper-cases text outside literals, so the lower-case "or" in the result shows
    // that the whole code stayed inside one literal.
    const QString p =
        prepared(u"select * from povinn where "_s + SubjectWhere(u"\"or\"1\"=\"1"_s, 0, u'*'));
    EXPECT_EQ(p, u"SELECT * FROM POVINN WHERE POVINN='\"or\"1\"=\"1' AND  VPLATIOD IS NOT NULL"_s);
}

// StudentWhere appends two lines, "where " and the condition, after whatever the list already
// holds. A numeric id is written without quotes, except for RODC in tbPOPSIMS, which gets a
// literal even for digits.
TEST(SqlBuildConditions, StudentWhereColumns)
{
    struct Case {
        tCo table;
        const char16_t* line;
    } cases[] = {
        {tbSTUD, u"SIDENT = 123"},           {tbSTIP, u"SIDENT = 123"},
        {tbSTIPARCH, u"SIDENT = 123"},       {tbDORUCOVANI, u"SIDENT = 123"},
        {tbSTUDIUM, u"SIDENT = 123"},        {tbXPOVINN, u"SIDENT = 123"},
        {tbDOT_RESPONDENT, u"SIDENT = 123"}, {tbZAM2STUDIUM, u"SIDENT = 123"},
        {tbSTUDTISK, u"SIDENT = 123"},       {tbODPOVEDI, u"SIDENT = 123"},
        {tbRN_BOOKMARK, u"SIDENT = 123"},    {tbZKOUS, u"ZIDENT = 123"},
        {tbZPOKUSY, u"ZIDENT = 123"},        {tbDIPL, u"DIDENT = 123"},
        {tbPOPLATKY, u"PIDENT = 123"},       {tbWUCHA, u"UIDENT = 123"},
        {tbPRIHLASKA, u"UIDENT = 123"},      {tbKUPONY, u"KOIDENT = 123"},
        {tbSPREZKUMY, u"IDENT = 123"},       {tbSELECTY, u"SELID = 123"},
        {tbSZZKOUS, u"SID = 123"},           {tbPUBLIKACE, u"PUSIDENT = 123"},
        {tbSTUDZAM, u"OIDOS = 123"},         {tbPZAPIS, u"PZSIdent = 123"},
        {tbPZAPISKONTR, u"PZSIdent = 123"},  {tbZKTRMST, u"Student = 123"},
        {tbHISTVS, u"OIDENT = 123"},         {tbOSOBA, u"OIDENT = 123"},
        {tbSTUDFOTO, u"OIDENT = 123"},       {tbSTUD2VYZVA, u"SVSIDENT = 123"},
        {tbROZVST, u"RSStudent = 123"},      {tbPZAPISK, u"PKSIdent = 123"},
        {tbPOPSIMS, u"RODC = \"123\""},      {tbGR_VYSLSTUD, u"ID_STUDENTA = 123"},
        {tbDOT_LOGIN, u"DSIDENT = 123"},
    };
    for (const auto& c : cases) {
        QStringList sql{u"select * from x"_s};
        StudentWhere(c.table, sql, u"123"_s);
        EXPECT_EQ(sql, (QStringList{u"select * from x"_s, u"where "_s, QString::fromUtf16(c.line)}))
            << TableName(c.table).toStdString();
    }
}

// This table takes two ids: the first is matched with HTAB "S", the second with "O", and an empty
// one drops its half. The outer parentheses keep the "or" together if further conditions are
// appended. With neither id the condition becomes "HIDENT is null".
TEST(SqlBuildConditions, StudentWhereForHist)
{
    QStringList both;
    StudentWhere(tbHIST, both, u"5"_s, u"7"_s);
    EXPECT_EQ(both,
              (QStringList{u"where "_s,
                           u"(HIDENT = \"5\" and HTAB=\"S\"or HIDENT = \"7\" and HTAB=\"O\")"_s}));
    // No blank stands before "or", yet the closing quote ends the literal, so the word is still
    // read separately and upper-cased.
    EXPECT_EQ(prepared(both[1]), u"(HIDENT = '5' AND HTAB='S'OR HIDENT = '7' AND HTAB='O')"_s);

    QStringList study;
    StudentWhere(tbHIST, study, u"5"_s, QString());
    EXPECT_EQ(study[1], u"(HIDENT = \"5\" and HTAB=\"S\")"_s);
    QStringList person;
    StudentWhere(tbHIST, person, QString(), u"7"_s);
    EXPECT_EQ(person[1], u"(HIDENT = \"7\" and HTAB=\"O\")"_s);
    QStringList none;
    StudentWhere(tbHIST, none, QString(), QString());
    EXPECT_EQ(none, (QStringList{u"where "_s, u"HIDENT is null"_s}));
}

// Only text that is a number, a negative one included, goes in bare. Other text becomes a quoted
// literal and an empty id becomes "is NULL", so the id remains a single operand of the comparison.
TEST(SqlBuildConditions, StudentWhereIdCannotAddSql)
{
    QStringList sql{u"delete from zkous"_s};
    StudentWhere(tbZKOUS, sql, u"1 or 1=1"_s);
    EXPECT_EQ(sql[2], u"ZIDENT = \"1 or 1=1\""_s);
    QStringList empty;
    StudentWhere(tbZKOUS, empty, QString());
    EXPECT_EQ(empty[1], u"ZIDENT is NULL"_s);
    QStringList negative;
    StudentWhere(tbSTUD, negative, u"-4"_s);
    EXPECT_EQ(negative[1], u"SIDENT = -4"_s);
}

// For a table without a known column the condition is 1 = 0. A delete then touches no row, whereas
// a statement left without a condition would empty the table.
TEST(SqlBuildConditions, StudentWhereOfAnUnlistedTableIsReportedAndMatchesNothing)
{
    LogCapture log;
    QStringList sql{u"delete from blok"_s};
    StudentWhere(tbBLOK, sql, u"5"_s);
    EXPECT_EQ(sql, (QStringList{u"delete from blok"_s, u"where "_s, u"1 = 0"_s}));
    EXPECT_TRUE(log.text().contains(u"\tChyba WHEREQ"_s)) << log.text().toStdString();
}

// With false the text is trimmed, stripped of accents and upper-cased; with true it is only
// trimmed.
TEST(SqlBuildSearch, NormalizeSearchText)
{
    EXPECT_EQ(NormalizeSearchText(u"  Žluťoučký kůň "_s, false), u"ZLUTOUCKY KUN"_s);
    EXPECT_EQ(NormalizeSearchText(u"  Žluťoučký kůň "_s, true), u"Žluťoučký kůň"_s);
}

namespace {

// AddSearchCondition words accent-insensitive conditions according to the global InstallationCode.
// Each test sets it, and the fixture restores it afterwards so that the order of tests does not
// matter.
class SearchConditionTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = InstallationCode; }
    void TearDown() override { InstallationCode = saved_; }

private:
    QString saved_;
};

}  // namespace

TEST_F(SearchConditionTest, JoinsConditionsAndWritesEachMatchKind)
{
    InstallationCode = u"11000"_s;
    QString joiner;
    QString sql = u"select * from povinn"_s;
    // An empty joiner makes the first call write "where" and leave " and " behind for the next, so
    // the same joiner and sql must pass through the calls in order. A blank is added on each side
    // of the joiner, which doubles the blanks around the second condition.
    AddSearchCondition(u"POVINN"_s, u" mat "_s, joiner, sql, u'1', true);
    AddSearchCondition(u"PNAZEV"_s, u"Matematická analýza"_s, joiner, sql, u'2', false);
    EXPECT_EQ(joiner, u" and "_s);
    // (The raw text holds the searched letters shielded: compare the text they stand for.)
    EXPECT_EQ(UnshieldLiteralText(sql),
              u"select * from povinn where POVINN LIKE \"mat%\"  and  "
              u"UPPER(CONVERT(PNAZEV, \"US7ASCII\")) LIKE \"%MATEMATICKA ANALYZA%\""_s);

    struct Case {
        char16_t kind;
        bool exact;
        const char16_t* value;
        const char16_t* want;
    } cases[] = {
        {u'R', true, u"11210", u" where PGARANT =\"11210\""},
        {u'I', true, u"\"A\",\"B\"", u" where PGARANT in (\"A\",\"B\")"},
        {u'1', false, u"čá", u" where UPPER(CONVERT(PGARANT, \"US7ASCII\")) LIKE \"CA%\""},
        {u'x', true, u"a", u" where PGARANT"},
    };
    for (const auto& c : cases) {
        QString j;
        QString s;
        AddSearchCondition(u"PGARANT"_s, QString::fromUtf16(c.value), j, s, QChar(c.kind), c.exact);
        EXPECT_EQ(s, QString::fromUtf16(c.want)) << QString(QChar(c.kind)).toStdString();
    }

    // A joiner given by the caller leads the first condition.
    QString and_ = u"and"_s;
    QString more;
    AddSearchCondition(u"PCISPR"_s, u"X"_s, and_, more, u'1', true);
    EXPECT_EQ(more, u" and PCISPR LIKE \"X%\""_s);
}

TEST_F(SearchConditionTest, Installation67900TranslatesTheAccents)
{
    InstallationCode = u"67900"_s;
    QString joiner;
    QString sql;
    // The value is folded in the program, kůň to KUN, while the column is folded by the server.
    // Both sides must reach the same plain capitals or the LIKE finds nothing.
    AddSearchCondition(u"PNAZEV"_s, u"kůň"_s, joiner, sql, u'2', false);
    EXPECT_EQ(sql, u" where TRANSLATE(UPPER(PNAZEV), \""_s + QString::fromUtf16(kAccentedLetters)
                       + u"\", \""_s + QString::fromUtf16(kPlainLetters) + u"\") LIKE \"%KUN%\""_s);
    const QString accented = QString::fromUtf16(kAccentedLetters);
    const QString plain = QString::fromUtf16(kPlainLetters);
    // TRANSLATE pairs the two strings by position, so one letter too few would misalign the pairs.
    // The check is an ASSERT because the loop below indexes both strings with the same i.
    ASSERT_EQ(accented.size(), plain.size());
    for (qsizetype i = 0; i < accented.size(); ++i) {
        // Each plain letter is the base letter of its accented one (Ł and Đ have no combining form).
        if (!QStringView(u"ŁłĐđ").contains(accented[i])) {
            EXPECT_EQ(RemoveDiacritics(QString(accented[i])), QString(plain[i])) << i;
        }
    }
    // The translation keeps its letters through preparation (they lie inside literals).
    QStringList lines{sql};
    MacroContext ctx;
    EXPECT_TRUE(PrepareSqlWith(lines, ctx));
    EXPECT_TRUE(lines[0].contains(u"'"_s + QString::fromUtf16(kAccentedLetters) + u"'"_s));
}

// The comparison is made after preparation, where the surrounding SQL is upper-cased and the
// literal is single-quoted. The value keeps its case, "#ja" and ZAVINAC are not replaced, and o'k
// becomes o''k; the % signs of the match kind lie inside the same literal.
TEST_F(SearchConditionTest, TheSearchedTextStaysInsideItsLiteral)
{
    InstallationCode = u"11000"_s;
    struct Case {
        char16_t kind;
        const char16_t* value;
        const char16_t* want;
    } cases[] = {
        {u'R', u"\"or\"1\"=\"1", u" WHERE POVINN ='\"or\"1\"=\"1'"},
        {u'1', u"x\" or \"1\"=\"1", u" WHERE POVINN LIKE 'x\" or \"1\"=\"1%'"},
        {u'2', u"#ja ZAVINAC o'k", u" WHERE POVINN LIKE '%#ja ZAVINAC o''k%'"},
    };
    for (const auto& c : cases) {
        QString j;
        QString s;
        AddSearchCondition(u"POVINN"_s, QString::fromUtf16(c.value), j, s, QChar(c.kind), true);
        QStringList lines{s};
        MacroContext ctx;
        ctx.loginUser = u"NOVAK"_s;
        EXPECT_TRUE(PrepareSqlWith(lines, ctx));
        EXPECT_EQ(lines[0], QString::fromUtf16(c.want))
            << QString::fromUtf16(c.value).toStdString();
    }
}
