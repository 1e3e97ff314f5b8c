/*
 * Produces the text of an SQL script that moves data from an old code to a new one; nothing is
 * executed here. For one referencing column, ScriptLinesForColumn turns both codes into literals,
 * adds the table's period condition and returns the statements, with separate routines for the
 * guarantor in POVINN and the web roles in XXWEB. The period values are made once by
 * MergeScriptPeriod as finished SQL literals and are pasted in as they are. Statement order
 * matters wherever a later statement relies on rows an earlier one has changed or left alone.
 */
#include "worker/merge/_eKodKod_script.h"

#include "foundation/messages/_Message.h"
#include "worker/merge/_eKodKod.h"

using namespace Qt::StringLiterals;

namespace lumo {

// Quotes inside the value are doubled so that they do not end the literal: O'Neil becomes
// 'O''Neil'. The copy is needed because replace() changes the string in place.
QString ScriptLiteral(const QString& value)
{
    QString v = value;
    return u'\'' + v.replace(u'\'', u"''"_s) + u'\'';
}

TMergeScriptPeriod MergeScriptPeriod(const QString& date, int year, int semester)
{
    // For 01.09.2024, year 2024 and semester 1 this gives To_Date('01.09.2024', 'dd.mm.yyyy'),
    // '2024', '2025' and '20241'. The term is the year followed by the semester digit, so as text
    // '20242' sorts before '20251'.
    return {u"To_Date("_s + ScriptLiteral(date) + u", 'dd.mm.yyyy')"_s,
            ScriptLiteral(QString::number(year)), ScriptLiteral(QString::number(year + 1)),
            ScriptLiteral(QString::number(year) + QString::number(semester))};
}

QStringList MergeScriptHeader()
{
    return {u"-- "_s, u"-- skript neresi zasahy v tabulkach XX a XXWEBTEMP !!!"_s, u"-- "_s};
}

bool IsScriptSkippedTable(const QString& table)
{
    static const QStringList skipped{u"AUCHA"_s, u"AUCHA_ZAPSANI"_s, u"FISKJ"_s,  u"VYTIZENA"_s,
                                     u"XX"_s,    u"XXWEBTEMP"_s,     u"ZZPRAVY"_s};
    // Whole names are compared, without regard to case.
    return skipped.contains(table.toUpper());
}

// Each condition starts with " and ", so it can follow an existing WHERE. A table not listed gives
// an empty string, and all its rows with the old code are then affected. For PRIHLASKA and year
// 2024 the result is " and USkR > '2024'".
QString ScriptPeriodCondition(const QString& tableName, const TMergeScriptPeriod& p)
{
    // %D the merge date, %Y the year, %T the term.
    struct Period {
        const char16_t* table;
        const char16_t* condition;
    };
    // Column names carry no alias, because the same text goes into an UPDATE with alias t1 and a
    // DELETE without one. Nvl lets rows with an empty value pass: a KOMISE row without a date
    // counts as being on the merge date.
    static const Period periods[] = {
        {u"AKCE_TERMIN", u" and Od >= %D"},
        {u"CZV_KURZ", u" and CSkR > %Y"},
        {u"DEDA_ZAHOST", u" and ZPrijezd >= %D"},
        {u"DIPL", u" and Nvl(DUzavreno, 'S') IN ('S', 'P')"},
        {u"ESCPRIKAZ", u" and Poc_Datum >= %D"},
        {u"IAKREDITACE", u" and OdkdyAkred >= %D"},
        {u"KOMISE", u" and Nvl(DZasedani, %D) >= %D"},
        {u"NS_LISTEK", u" and Datum_Platnosti >= %D"},
        {u"POPCENY", u" and SkRok > %Y"},
        {u"POVINN2USTAV", u" and USkR > %Y"},
        {u"PRIHLASKA", u" and USkR > %Y"},
        {u"WUCHA", u" and USkR > %Y"},
        {u"PXTERMIN", u" and PTDatum >= %D"},
        {u"ROZCEST", u" and SkR > %Y"},
        {u"SMLOUVY", u" and SmlOd >= %D"},
        {u"STAZ2STUD", u" and DDo > %D"},
        {u"STUDIUM", u" and (SStav NOT IN ('A', 'Z') or SDStav >= %D)"},
        {u"USTAVINFO", u" and Rok > %Y"},
        {u"ZKTERMIN", u" and ZTDatum >= %D"},
        {u"ANKECY", u" and SSkR || Sem > %T"},
        {u"ANVYSL", u" and SkR || Sem > %T"},
        {u"RN_GL", u" and SkR || Sem > %T"},
        {u"UCITNUM", u" and (UAktivni = 'T' or ukod IN (SELECT sucit FROM studium WHERE SStav NOT "
                     u"IN ('A', 'Z') or SDStav >= %D union all SELECT sucit2 FROM studium WHERE "
                     u"SStav NOT IN ('A', 'Z') or SDStav >= %D))"},
    };
    const QString table = tableName.toUpper();
    for (const Period& period : periods) {
        if (table != QStringView(period.table))
            continue;
        QString condition = QString::fromUtf16(period.condition);
        return condition.replace(u"%D"_s, p.date).replace(u"%Y"_s, p.year).replace(u"%T"_s, p.term);
    }
    return {};
}

namespace {

// The subject versions of the old guarantor that run past the year are closed at the year and go
// on from the next year as copies under the new one; the later versions change hands at once.
QStringList guarantorLines(const QString& oldLit, const QString& newLit, const TScriptValues& v)
{
    const QString& Y = v.period.year;
    const QString& Y1 = v.period.nextYear;
    const QString login = ScriptLiteral(v.login);
    // The copy is taken first, while the rows still name the old guarantor. With year 2024, a
    // version valid 2020 to 2030 is closed at 2024 and its copy runs from 2025 to 2030. A version
    // starting in 2025 is not copied; the first UPDATE hands it over, so the second, which looks
    // for the old guarantor, no longer finds and shortens it. Versions ending by 2024 are
    // untouched.
    return {
        u"CREATE TABLE pompovinn AS (SELECT * FROM povinn WHERE PGarant = "_s + oldLit
            + u" and VPlatiOd < "_s + Y1 + u" and VPlatiDo > "_s + Y + u");"_s,
        u"UPDATE povinn SET PGarant = "_s + newLit + u", PKDO = "_s + login
            + u", PDT = sysdate WHERE PGarant = "_s + oldLit + u" and VPlatiOd > "_s + Y + u';',
        u"UPDATE povinn SET VPlatiDo = "_s + Y + u", PKDO = "_s + login
            + u", PDT = sysdate WHERE PGarant = "_s + oldLit + u" and VPlatiDo > "_s + Y + u';',
        u"UPDATE pompovinn SET VPlatiOd = "_s + Y1 + u", PGarant = "_s + newLit + u", PKDO = "_s
            + login + u", PDT = sysdate;"_s,
        u"INSERT INTO povinn SELECT * FROM pompovinn;"_s,
        u"DROP TABLE pompovinn;"_s,
    };
}

// The web roles held through the old unit are given for the new unit as well (unless held
// already), and with RemoveRoles taken away from the old one.
QStringList webRoleLines(const QString& oldLit, const QString& newLit, const TScriptValues& v)
{
    bool number = false;
    const qint64 person = v.userOident.trimmed().toLongLong(&number);
    // The id goes into the statement without quotes, so only a parsed number is used; text that is
    // not a number, or is empty, becomes NULL.
    const QString who = number ? QString::number(person) : u"NULL"_s;
    // These five lines form one statement; only the last ends with a semicolon.
    QStringList lines{
        u"INSERT INTO xxweb (xoident, xrid, xucit, xustav, xsekce, xpravo, xhodnota, xfakulta, "
        u"xkdo, xdt)"_s,
        u"SELECT DISTINCT xoident, xrid, xucit, "_s + newLit
            + u", xsekce, xpravo, xhodnota, xfakulta, "_s + who + u", sysdate"_s,
        u"  FROM xxweb"_s,
        u" WHERE xustav = "_s + oldLit,
        u"   AND (xoident, xrid, xucit, "_s + newLit
            + u") NOT IN (SELECT xoident, xrid, xucit, xustav FROM xxweb);"_s,
    };
    // Must follow the INSERT, which reads the rows removed here.
    if (v.removeRoles)
        lines << u"DELETE FROM xxweb WHERE xustav = "_s + oldLit + u';';
    return lines;
}

}  // namespace

QStringList ScriptLinesForColumn(const TScriptColumn& c, const TScriptValues& v)
{
    // The codes are converted with the table and column as given, before an attribute line swaps
    // them for CZV_ATRIB and CHODNOTA1.
    const QString oldLit = ScriptLiteral(CodeForColumn(c.table, c.column, v.oldCode));
    const QString newLit = ScriptLiteral(CodeForColumn(c.table, c.column, v.newCode));
    QString table = c.table.toUpper();
    QString column = c.column;
    QString period;
    bool keyed = c.keyFlag == u"T"_s || c.keyFlag == u"t"_s;
    // On an attribute line the column is really an item name, so it becomes a condition on
    // CPOLOZKA. That condition uses the alias t1, which only the UPDATE has; keyed is cleared, so
    // no DELETE is built from it.
    if (IsAttributeLine(c.table)) {
        period = u" and t1.CPOLOZKA = "_s + ScriptLiteral(c.column);
        table = u"CZV_ATRIB"_s;
        column = u"CHODNOTA1"_s;
        keyed = false;
    } else {
        period = ScriptPeriodCondition(table, v.period);
    }
    const QString upperColumn = column.toUpper();
    if (table == u"POVINN"_s && upperColumn == u"PGARANT"_s)
        return guarantorLines(oldLit, newLit, v);
    if (table == u"XXWEB"_s && upperColumn == u"XUSTAV"_s)
        return webRoleLines(oldLit, newLit, v);

    QString guards;
    // Each unique key adds a guard that skips a row when one with the new code and equal key
    // columns already exists. For table T, column K and key column A this is: and 0 = (select
    // count(*) from T t2 where t2.K = 'new' and t1.A = t2.A).
    if (keyed && table != u"XX"_s) {
        for (const QStringList& keys : c.uniqueKeys) {
            guards += u" and 0 = (select count(*) from "_s + table + u" t2 where t2."_s + column
                      + u" = "_s + newLit;
            for (const QString& key : keys)
                guards += u" and t1."_s + key + u" = t2."_s + key;
            guards += u')';
        }
    }
    // The UPDATE has to come before the DELETE, which would otherwise remove rows that could still
    // be changed. Both carry the same period condition, so rows outside the period keep the old
    // code and are not deleted.
    QStringList lines{u"UPDATE "_s + table + u" t1 SET t1."_s + column + u" = "_s + newLit
                      + u" WHERE t1."_s + column + u" = "_s + oldLit + period + guards + u';'};
    // The rows the guards held back hold the old code still: they would collide, so they go.
    if (!guards.isEmpty())
        lines << u"DELETE FROM "_s + table + u" WHERE "_s + column + u" = "_s + oldLit + period
                     + u';';
    return lines;
}

// The name depends on the two codes alone, so another script for the same pair gets the same name.
QString MergeScriptFileName(const QString& oldCode, const QString& newCode)
{
    return u"Sluc_"_s + FileNameSafeText(oldCode) + u'_' + FileNameSafeText(newCode) + u".txt"_s;
}

}  // namespace lumo
