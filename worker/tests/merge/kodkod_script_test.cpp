// The merge script as text: the period values, the statement of each kind of referring column (a
// plain one with its period, one guarded by its unique keys with the delete after it, an attribute
// value, the STUPR codes of OBOR, the subject's guarantor, the web roles of a unit), literals with
// their quotes doubled, and the file's name.

#include "worker/merge/_eKodKod_script.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

// The values shared by most tests: the merge takes effect on 01.09.2025, in year 2025 and term 1,
// so the conditions contain '2025', '2026' and '20251'. The codes can be replaced by a test that
// needs quotes or a STUPR code.
TScriptValues values(const QString& oldCode = u"A1"_s, const QString& newCode = u"B2"_s)
{
    TScriptValues v;
    v.oldCode = oldCode;
    v.newCode = newCode;
    v.login = u"NOVAK"_s;
    v.userOident = u"1201"_s;
    v.period = MergeScriptPeriod(u"01.09.2025"_s, 2025, 1);
    return v;
}

TEST(MergeScript, ThePeriodValuesAndTheHeader)
{
    const TMergeScriptPeriod p = MergeScriptPeriod(u"01.09.2025"_s, 2025, 2);
    // The period values are complete SQL expressions with their own quotes, so the conditions can
    // insert them unchanged. The year and the term are joined into one text: 2025 and 2 give
    // '20252'.
    EXPECT_EQ(p.date, u"To_Date('01.09.2025', 'dd.mm.yyyy')"_s);
    EXPECT_EQ(p.year, u"'2025'"_s);
    EXPECT_EQ(p.nextYear, u"'2026'"_s);
    EXPECT_EQ(p.term, u"'20252'"_s);
    EXPECT_EQ(MergeScriptHeader(),
              (QStringList{u"-- "_s, u"-- skript neresi zasahy v tabulkach XX a XXWEBTEMP !!!"_s,
                           u"-- "_s}));
}

// A table of columns and the exact lines expected for them. A guarded column gets two statements:
// the update skips rows whose key already exists with the new code, and the delete then removes
// those left with the old one. The delete repeats the period condition, so older rows outside the
// period keep the old code and are not lost.
TEST(MergeScript, EachKindOfColumnGetsItsStatements)
{
    struct Case {
        const char* what;
        // The table, the replaced column, its key flag, and one list for each key with the other
        // columns of that key. Two lists give two count guards, an empty outer list gives none,
        // and one empty inner list means a key made of the replaced column alone.
        TScriptColumn column;
        // The lines in the order they must run, compared as a whole, so a changed order fails as
        // well as a changed text.
        QStringList lines;
    };
    const QString D = u"To_Date('01.09.2025', 'dd.mm.yyyy')"_s;
    // The order matters most for POVINN.PGARANT. A version valid from 2020 to 9999 is first copied
    // to pompovinn, then ended at 2025, and the copy returns as 2026 to 9999 with the new
    // guarantor. Versions starting after 2025 are changed before that step, so they no longer hold
    // the old code and are not cut short.
    for (
        const Case& c : {
            Case{"a plain column without a period",
                 {u"ADRESA"_s, u"KRAJ"_s, QString(), {}},
                 {u"UPDATE ADRESA t1 SET t1.KRAJ = 'B2' WHERE t1.KRAJ = 'A1';"_s}},
            Case{"a study keeps its code when it ended before the merge",
                 {u"STUDIUM"_s, u"SOBOR"_s, u"N"_s, {}},
                 {u"UPDATE STUDIUM t1 SET t1.SOBOR = 'B2' WHERE t1.SOBOR = 'A1' and (SStav NOT IN "
                  u"('A', 'Z') or SDStav >= "_s
                  + D + u");"_s}},
            Case{"the primary key and a unique index guard the update, the delete follows",
                 {u"ZKTERMIN"_s,
                  u"ZTMISTNOST"_s,
                  u"T"_s,
                  {{u"ZTDATUM"_s}, {u"ZTDATUM"_s, u"ZTCAS"_s}}},
                 {u"UPDATE ZKTERMIN t1 SET t1.ZTMISTNOST = 'B2' WHERE t1.ZTMISTNOST = 'A1' and "
                  u"ZTDatum >= "_s
                      + D
                      + u" and 0 = (select count(*) from ZKTERMIN t2 where t2.ZTMISTNOST = 'B2' "
                        u"and t1.ZTDATUM = t2.ZTDATUM) and 0 = (select count(*) from ZKTERMIN t2 "
                        u"where t2.ZTMISTNOST = 'B2' and t1.ZTDATUM = t2.ZTDATUM and t1.ZTCAS = "
                        u"t2.ZTCAS);"_s,
                  u"DELETE FROM ZKTERMIN WHERE ZTMISTNOST = 'A1' and ZTDatum >= "_s + D + u";"_s}},
            Case{"a one-column key: no row may hold the new code yet",
                 {u"RN_GL"_s, u"MISTNOST"_s, u"t"_s, QList<QStringList>{QStringList()}},
                 {u"UPDATE RN_GL t1 SET t1.MISTNOST = 'B2' WHERE t1.MISTNOST = 'A1' and SkR || Sem "
                  u"> '20251' and 0 = (select count(*) from RN_GL t2 where t2.MISTNOST = 'B2');"_s,
                  u"DELETE FROM RN_GL WHERE MISTNOST = 'A1' and SkR || Sem > '20251';"_s}},
            Case{"an attribute value of its attribute only, never guarded",
                 {u"CZV_ATRIB/MJ_KRAJ.KOD"_s, u"KRAJ_SIDLA"_s, u"T"_s, {{u"X"_s}}},
                 {u"UPDATE CZV_ATRIB t1 SET t1.CHODNOTA1 = 'B2' WHERE t1.CHODNOTA1 = 'A1' and "
                  u"t1.CPOLOZKA = 'KRAJ_SIDLA';"_s}},
            Case{"the STUPR columns of OBOR hold the codes without their first letter",
                 {u"OBOR"_s, u"STUPR2"_s, QString(), {}},
                 {u"UPDATE OBOR t1 SET t1.STUPR2 = '2' WHERE t1.STUPR2 = '1';"_s}},
            Case{
                "teacher numbers of active teachers or of current studies",
                {u"UCITNUM"_s, u"UKOD"_s, QString(), {}},
                {u"UPDATE UCITNUM t1 SET t1.UKOD = 'B2' WHERE t1.UKOD = 'A1' and (UAktivni = 'T' "
                 u"or ukod IN (SELECT sucit FROM studium WHERE SStav NOT IN ('A', 'Z') or SDStav >= "_s
                 + D
                 + u" union all SELECT sucit2 FROM studium WHERE SStav NOT IN ('A', 'Z') or SDStav "
                   u">= "_s
                 + D + u"));"_s}},
            Case{
                "the subject's guarantor: later versions change hands, running ones are split",
                {u"POVINN"_s, u"PGARANT"_s, QString(), {}},
                {u"CREATE TABLE pompovinn AS (SELECT * FROM povinn WHERE PGarant = 'A1' and "
                 u"VPlatiOd < '2026' and VPlatiDo > '2025');"_s,
                 u"UPDATE povinn SET PGarant = 'B2', PKDO = 'NOVAK', PDT = sysdate WHERE PGarant = "
                 u"'A1' and VPlatiOd > '2025';"_s,
                 u"UPDATE povinn SET VPlatiDo = '2025', PKDO = 'NOVAK', PDT = sysdate WHERE PGarant "
                 u"= 'A1' and VPlatiDo > '2025';"_s,
                 u"UPDATE pompovinn SET VPlatiOd = '2026', PGarant = 'B2', PKDO = 'NOVAK', PDT = "
                 u"sysdate;"_s,
                 u"INSERT INTO povinn SELECT * FROM pompovinn;"_s, u"DROP TABLE pompovinn;"_s}},
            Case{"another column of POVINN is an ordinary update",
                 {u"POVINN"_s, u"PFAKULTA"_s, QString(), {}},
                 {u"UPDATE POVINN t1 SET t1.PFAKULTA = 'B2' WHERE t1.PFAKULTA = 'A1';"_s}},
            Case{
                "the web roles of the old unit are given for the new one too",
                {u"XXWEB"_s, u"XUSTAV"_s, u"T"_s, {{u"XOIDENT"_s}}},
                {u"INSERT INTO xxweb (xoident, xrid, xucit, xustav, xsekce, xpravo, xhodnota, "
                 u"xfakulta, xkdo, xdt)"_s,
                 u"SELECT DISTINCT xoident, xrid, xucit, 'B2', xsekce, xpravo, xhodnota, "
                 u"xfakulta, 1201, sysdate"_s,
                 u"  FROM xxweb"_s, u" WHERE xustav = 'A1'"_s,
                 u"   AND (xoident, xrid, xucit, 'B2') NOT IN (SELECT xoident, xrid, xucit, xustav "
                 u"FROM xxweb);"_s}},
        }) {
        // The code pair follows the column: the STUPR columns get X1 and X2, which must appear as
        // '1' and '2', and the others get A1 and B2 unchanged.
        EXPECT_EQ(ScriptLinesForColumn(
                      c.column, values(c.column.column.startsWith(u"STUPR"_s) ? u"X1"_s : u"A1"_s,
                                       c.column.column.startsWith(u"STUPR"_s) ? u"X2"_s : u"B2"_s)),
                  c.lines)
            << c.what;
    }
}

TEST(MergeScript, ThePeriodOfATableUsesTheValuesItNames)
{
    const TMergeScriptPeriod p = MergeScriptPeriod(u"01.09.2025"_s, 2025, 2);
    const QString D = u"To_Date('01.09.2025', 'dd.mm.yyyy')"_s;
    // Each condition starts with " and ", so it can be added straight after the comparison of the
    // code. The table is found whatever the case of its name. Nvl puts the merge date in place of
    // a missing DZasedani, so a row without a date passes the test and is replaced too.
    EXPECT_EQ(ScriptPeriodCondition(u"komise"_s, p),
              u" and Nvl(DZasedani, "_s + D + u") >= "_s + D);
    EXPECT_EQ(ScriptPeriodCondition(u"DIPL"_s, p), u" and Nvl(DUzavreno, 'S') IN ('S', 'P')"_s);
    EXPECT_EQ(ScriptPeriodCondition(u"ANKECY"_s, p), u" and SSkR || Sem > '20252'"_s);
    EXPECT_EQ(ScriptPeriodCondition(u"POPCENY"_s, p), u" and SkRok > '2025'"_s);
    EXPECT_EQ(ScriptPeriodCondition(u"PRIHLASKA"_s, p), u" and USkR > '2025'"_s);
    // A table with no rule of its own gets an empty string, which means that its rows are replaced
    // whatever their age.
    EXPECT_EQ(ScriptPeriodCondition(u"MJ_JINA"_s, p), QString());
}

TEST(MergeScript, TheOldUnitsWebRolesGoWhenAsked)
{
    TScriptValues v = values();
    v.removeRoles = true;
    const QStringList lines = ScriptLinesForColumn({u"XXWEB"_s, u"XUSTAV"_s, {}, {}}, v);
    // The first five lines are the INSERT that gives the roles to the new unit. The DELETE must
    // come after them, since the INSERT reads the rows of the old unit that it removes.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines.last(), u"DELETE FROM xxweb WHERE xustav = 'A1';"_s);
}

TEST(MergeScript, QuotesInValuesAreDoubled)
{
    // Without doubling, the quote after N would end the literal and the rest would run as a
    // statement of its own. Doubled, the whole text stays one value.
    TScriptValues v = values(u"O'B"_s, u"N'); DROP TABLE x; --"_s);
    v.login = u"O'NEIL"_s;
    EXPECT_EQ(ScriptLinesForColumn({u"ADRESA"_s, u"KRAJ"_s, {}, {}}, v),
              QStringList{u"UPDATE ADRESA t1 SET t1.KRAJ = 'N''); DROP TABLE x; --' WHERE t1.KRAJ "
                          u"= 'O''B';"_s});
    EXPECT_TRUE(ScriptLinesForColumn({u"POVINN"_s, u"PGARANT"_s, {}, {}}, v)
                    .at(1)
                    .contains(u"PKDO = 'O''NEIL'"_s));
    // Each of the two quotes becomes two, and the enclosing pair brings the result to six.
    EXPECT_EQ(ScriptLiteral(u"''"_s), u"''''''"_s);
    // a person id that is no number is no value of the statement
    v.userOident = u"1; DROP"_s;
    EXPECT_TRUE(ScriptLinesForColumn({u"XXWEB"_s, u"XUSTAV"_s, {}, {}}, v)
                    .at(1)
                    .contains(u"xfakulta, NULL, sysdate"_s));
}

TEST(MergeScript, TablesTheScriptLeavesAlone)
{
    for (const char* t :
         {"AUCHA", "aucha_zapsani", "FISKJ", "VYTIZENA", "XX", "XXWEBTEMP", "ZZPRAVY"})
        EXPECT_TRUE(IsScriptSkippedTable(QString::fromLatin1(t))) << t;
    // XX is on the list above, but XXWEB only begins with it and has statements of its own, so XX
    // must match as a whole name and not as a prefix.
    EXPECT_FALSE(IsScriptSkippedTable(u"XXWEB"_s));
}

TEST(MergeScript, TheFileNameKeepsOnlySafeCharacters)
{
    EXPECT_EQ(MergeScriptFileName(u"A1"_s, u"B2"_s), u"Sluc_A1_B2.txt"_s);
    // The codes become part of a file name, so separators and the characters ':' and '*' must not
    // survive in it. Only their absence and the fixed start and end are checked, which leaves open
    // what stands in their place.
    const QString name = MergeScriptFileName(u"../../etc/x"_s, u"a\\b:c*"_s);
    EXPECT_FALSE(name.contains(u'/'));
    EXPECT_FALSE(name.contains(u'\\'));
    EXPECT_FALSE(name.contains(u':'));
    EXPECT_FALSE(name.contains(u'*'));
    EXPECT_TRUE(name.startsWith(u"Sluc_"_s));
    EXPECT_TRUE(name.endsWith(u".txt"_s));
}

}  // namespace
