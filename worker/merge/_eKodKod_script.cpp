#include "worker/merge/_eKodKod_script.h"

#include "foundation/messages/_Message.h"
#include "worker/merge/_eKodKod.h"

using namespace Qt::StringLiterals;

namespace lumo {

QString ScriptLiteral(const QString& value)
{
    QString v = value;
    return u'\'' + v.replace(u'\'', u"''"_s) + u'\'';
}

TMergeScriptPeriod MergeScriptPeriod(const QString& date, int year, int semester)
{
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
    return skipped.contains(table.toUpper());
}

QString ScriptPeriodCondition(const QString& tableName, const TMergeScriptPeriod& p)
{
    const QString table = tableName.toUpper();
    const QString& D = p.date;
    const QString& Y = p.year;
    if (table == u"AKCE_TERMIN"_s)
        return u" and Od >= "_s + D;
    if (table == u"CZV_KURZ"_s)
        return u" and CSkR > "_s + Y;
    if (table == u"DEDA_ZAHOST"_s)
        return u" and ZPrijezd >= "_s + D;
    if (table == u"DIPL"_s)
        return u" and Nvl(DUzavreno, 'S') IN ('S', 'P')"_s;
    if (table == u"ESCPRIKAZ"_s)
        return u" and Poc_Datum >= "_s + D;
    if (table == u"IAKREDITACE"_s)
        return u" and OdkdyAkred >= "_s + D;
    if (table == u"KOMISE"_s)
        return u" and Nvl(DZasedani, "_s + D + u") >= "_s + D;
    if (table == u"NS_LISTEK"_s)
        return u" and Datum_Platnosti >= "_s + D;
    if (table == u"POPCENY"_s)
        return u" and SkRok > "_s + Y;
    if (table == u"POVINN2USTAV"_s || table == u"PRIHLASKA"_s || table == u"WUCHA"_s)
        return u" and USkR > "_s + Y;
    if (table == u"PXTERMIN"_s)
        return u" and PTDatum >= "_s + D;
    if (table == u"ROZCEST"_s)
        return u" and SkR > "_s + Y;
    if (table == u"SMLOUVY"_s)
        return u" and SmlOd >= "_s + D;
    if (table == u"STAZ2STUD"_s)
        return u" and DDo > "_s + D;
    if (table == u"STUDIUM"_s)
        return u" and (SStav NOT IN ('A', 'Z') or SDStav >= "_s + D + u')';
    if (table == u"USTAVINFO"_s)
        return u" and Rok > "_s + Y;
    if (table == u"ZKTERMIN"_s)
        return u" and ZTDatum >= "_s + D;
    if (table == u"ANKECY"_s)
        return u" and SSkR || Sem > "_s + p.term;
    if (table == u"ANVYSL"_s || table == u"RN_GL"_s)
        return u" and SkR || Sem > "_s + p.term;
    if (table == u"UCITNUM"_s)
        return u" and (UAktivni = 'T' or ukod IN (SELECT sucit FROM studium WHERE SStav NOT IN "
               u"('A', 'Z') or SDStav >= "_s
               + D
               + u" union all SELECT sucit2 FROM studium WHERE SStav NOT IN ('A', 'Z') or SDStav "
                 u">= "_s
               + D + u"))"_s;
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
    const QString who = number ? QString::number(person) : u"NULL"_s;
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
    if (v.removeRoles)
        lines << u"DELETE FROM xxweb WHERE xustav = "_s + oldLit + u';';
    return lines;
}

}  // namespace

QStringList ScriptLinesForColumn(const TScriptColumn& c, const TScriptValues& v)
{
    const QString oldLit = ScriptLiteral(CodeForColumn(c.table, c.column, v.oldCode));
    const QString newLit = ScriptLiteral(CodeForColumn(c.table, c.column, v.newCode));
    QString table = c.table.toUpper();
    QString column = c.column;
    QString period;
    bool keyed = c.keyFlag == u"T"_s || c.keyFlag == u"t"_s;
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
    if (keyed && table != u"XX"_s) {
        for (const QStringList& keys : c.uniqueKeys) {
            guards += u" and 0 = (select count(*) from "_s + table + u" t2 where t2."_s + column
                      + u" = "_s + newLit;
            for (const QString& key : keys)
                guards += u" and t1."_s + key + u" = t2."_s + key;
            guards += u')';
        }
    }
    QStringList lines{u"UPDATE "_s + table + u" t1 SET t1."_s + column + u" = "_s + newLit
                      + u" WHERE t1."_s + column + u" = "_s + oldLit + period + guards + u';'};
    // The rows the guards held back hold the old code still: they would collide, so they go.
    if (!guards.isEmpty())
        lines << u"DELETE FROM "_s + table + u" WHERE "_s + column + u" = "_s + oldLit + period
                     + u';';
    return lines;
}

QString MergeScriptFileName(const QString& oldCode, const QString& newCode)
{
    return u"Sluc_"_s + FileNameSafeText(oldCode) + u'_' + FileNameSafeText(newCode) + u".txt"_s;
}

}  // namespace lumo
