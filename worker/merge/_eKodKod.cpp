/*
 * Finds the columns that refer to a code list and replaces one code by another in them. PlneniLB
 * fills two pairs of parallel lists, a display line and a work line per column; Spocti writes row
 * counts or failure marks into the display lines, and Nahrad walks the same indexes and hands each
 * readable column to a stored procedure. Index i must mean the same column in both lists, and
 * Nahrad relies on the marks Spocti left. OdstranZaznam deletes a record by its code or number,
 * and VyberOId_OLogin uses it while settling the logins and personal numbers of two persons.
 * ReplaceCondition and ReplaceQuietMode steer several of these steps, so they must not change
 * between counting and replacing.
 */
#include "worker/merge/_eKodKod.h"

#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/routines/_PROC_db.h"
#include "foundation/routines/_PROC_mail.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_DirectSql.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/sql/_SqlDialect.h"
#include "foundation/util/_StrUtil.h"

#include "platform/db/OraSession.h"
#include "platform/db/OraStoredProc.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

// The statement's failure as the database's message; none when it ran. The error dump is written.
std::optional<QString> tryRun(ora::TOraQuery& q, bool exec)
{
    // A std::exception becomes a value of the optional, so even an empty message counts as a
    // failure. Other exception types pass through to the caller.
    try {
        RunDirect(q, exec);
        return std::nullopt;
    } catch (const std::exception& e) {
        return ErrorMessageOf(e);
    }
}

// The query is closed before its text is touched, and the text is assigned only when it differs. A
// query reused in a loop therefore keeps its SQL property untouched when two rounds need the same
// statement.
void setText(ora::TOraQuery& q, const QStringList& lines)
{
    q.Close();
    if (q.SQL() != lines)
        q.SQL() = lines;
}

void bindText(ora::TOraQuery& q, const QString& name, const QString& value)
{
    q.ParamByName(name).SetAsString(value);
}

// Accepts surrounding blanks and a sign, in base 10: " 12 " gives 12. Empty text, "12a" and a
// number beyond 64 bits give no value, so callers can refuse an id before any SQL is built.
std::optional<qint64> wholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// A value as a literal of plain SQL: the dialect literal of the builder, prepared.
QString SqlLiteral(const QString& value)
{
    // PrepareSql works on a list of lines in place, hence the list of one element. The result is
    // read back from the first line.
    QStringList line{DialectLiteral(value)};
    PrepareSql(line);
    return line.first();
}

// Trimmed, so a field of blanks reads as empty and flags can be compared directly with one-letter
// values.
QString text(const ora::TOraQuery& q, const char* column)
{
    return q.FieldByName(QLatin1String(column)).AsString().trimmed();
}

}  // namespace

// --- reference lines -------------------------------------------------------------------------------

QString ReferenceDisplayLine(const QString& table, const QString& column)
{
    // The count area and its separator start out blank. WithCount, DisplayLineTable and Vynuluj
    // cut at the same kCountWidth + 1, so a change of the layout has to be made in all of them.
    return QString(kCountWidth + 1, u' ') + PadRight(table, kDisplayNameWidth)
           + PadRight(column, kDisplayNameWidth);
}

// Fixed positions again: the table from 0, the column from kWorkNameWidth, the flag from 2 *
// kWorkNameWidth. The three WorkLine readers below depend on exactly these offsets.
QString ReferenceWorkLine(const QString& table, const QString& column, const QString& keyFlag)
{
    return PadRight(table, kWorkNameWidth) + PadRight(column, kWorkNameWidth) + keyFlag;
}

QString WorkLineTable(const QString& workLine) { return workLine.mid(0, kWorkNameWidth).trimmed(); }

QString WorkLineColumn(const QString& workLine)
{
    return workLine.mid(kWorkNameWidth, kWorkNameWidth).trimmed();
}

// A line written without a flag, as attribute lines are, gives an empty string here, which
// ReplaceInColumn takes as "no unique key to check".
QString WorkLineKeyFlag(const QString& workLine) { return workLine.mid(2 * kWorkNameWidth, 1); }

QString DisplayLineTable(const QString& displayLine)
{
    return displayLine.mid(kCountWidth + 1, kDisplayNameWidth).trimmed();
}

QString WithCount(const QString& displayLine, qint64 count, bool failed)
{
    // A failure wins over the count, and zero is shown as blanks. The failure mark is not padded,
    // so it must itself be kCountWidth characters long or the table name would shift away from
    // where DisplayLineTable looks for it.
    const QString counted = failed       ? QString::fromUtf16(kCountFailureMark)
                            : count == 0 ? QString(kCountWidth, u' ')
                                         : PadLeft(QString::number(count), kCountWidth, u' ');
    // The old count area is cut off first, so counting again overwrites the former result and the
    // line does not grow.
    return counted + u' ' + displayLine.mid(kCountWidth + 1);
}

bool IsCountFailed(const QString& displayLine)
{
    return displayLine.startsWith(QString::fromUtf16(kCountFailureMark));
}

QStringList FailedCountTables(const QStringList& displayLines)
{
    // Distinct tables in the order of their first failure: two failed columns of one table give
    // one entry.
    QStringList tables;
    for (const QString& line : displayLines) {
        if (!IsCountFailed(line))
            continue;
        const QString table = DisplayLineTable(line);
        if (!tables.contains(table))
            tables << table;
    }
    return tables;
}

// The primary key flag T outranks the rest, a column only in a unique index becomes t, and any
// other flag passes unchanged. ReplaceInColumn looks for collisions on T and t, and UniqueKeys
// adds the primary key only for T, so the case of the letter matters.
QString KeyFlagOf(const QString& jepk, bool inUniqueIndex)
{
    if (jepk == u"T"_s)
        return jepk;
    return inUniqueIndex ? u"t"_s : jepk;
}

bool IsAttributeLine(const QString& table)
{
    return table.startsWith(QString::fromUtf16(kAttributeTablePrefix));
}

// Columns of OBOR whose name starts with STUPR hold the code without its first character: "X12" is
// looked for, and written, as "12". A code of one character becomes empty. Spocti and
// ReplaceInColumn both convert through here, so what is counted is what gets replaced.
QString CodeForColumn(const QString& table, const QString& column, const QString& code)
{
    if (table.compare(u"OBOR"_s, Qt::CaseInsensitive) == 0
        && column.startsWith(u"STUPR"_s, Qt::CaseInsensitive))
        return code.mid(1);
    return code;
}

std::vector<ReferenceRow> WithStuprReferences(std::vector<ReferenceRow> rows)
{
    // Expects rows sorted by table and column, in upper case, and keeps that order. With OBOR.KOD
    // and OBOR.ZKR present, STUPR goes in before ZKR, and STUPR2 then lands between STUPR and ZKR.
    // A row that already exists is only raised to T, so no column is listed twice.
    for (const QString& column : {u"STUPR"_s, u"STUPR2"_s}) {
        const auto same = std::find_if(rows.begin(), rows.end(), [&](const ReferenceRow& r) {
            return r.table == u"OBOR"_s && r.column == column;
        });
        if (same != rows.end()) {
            same->kontrola = u"T"_s;  // always an important reference of its list
            continue;
        }
        const auto after = std::find_if(rows.begin(), rows.end(), [&](const ReferenceRow& r) {
            return r.table > u"OBOR"_s || (r.table == u"OBOR"_s && r.column > column);
        });
        rows.insert(after, ReferenceRow{u"OBOR"_s, column, u"T"_s, QString()});
    }
    return rows;
}

QStringList ReferenceTargets(const QString& list, const QString& keyColumn)
{
    const QString l = list.toUpper();
    const QString key = keyColumn.toUpper();
    // The list's own key comes first, then the places that share its codes. For list "ucit" and
    // key "kod" the targets are UCIT.KOD, ZAM.KOD and UCITNUM.UKOD; a list without a special case
    // has just the first one.
    QStringList targets{l + u'.' + key};
    if (l == u"UCIT"_s)
        targets << u"ZAM."_s + key << u"UCITNUM.U"_s + key;
    else if (l == u"ZAM"_s)
        targets << u"UCIT."_s + key << u"UCITNUM.U"_s + key;
    else if (l == u"RN_MISTNOST"_s)
        targets << u"MISTN."_s + key;
    return targets;
}

int ReplaceProgressPercent(int multi, int i, int n)
{
    // Nothing to do counts as 0 percent, which also keeps the divisions below from dividing by
    // zero.
    if (n <= 0)
        return 0;
    // Rounded half to even, as the progress always was.
    if (multi <= 0)
        return static_cast<int>(std::nearbyint(i * (100.0 / n)));
    // With multi set, the run is one of three parts of a longer one, and each part covers 33
    // points from its base. For multi 2, i 5 and n 10 the step is 16.5, rounded to the even 16, so
    // the result is 49. The parts end at 33, 66 and 100.
    const int base = multi == 1 ? 0 : (multi == 2 ? 33 : 67);
    return static_cast<int>(std::nearbyint(33.0 / n * i)) + base;
}

bool IsPlainIdentifier(const QString& name)
{
    // Table and column names cannot be bound as parameters and are joined into the SQL text, so
    // they must pass this test first. Upper case is required, which is why callers convert names
    // beforehand. Empty names, dots, quotes and blanks fail, and \z also refuses a trailing
    // newline that $ would let through.
    static const QRegularExpression re(u"\\A[A-Z][A-Z0-9_]*\\z"_s);
    return re.match(name).hasMatch();
}

// --- the routines ----------------------------------------------------------------------------------

TKodKod::TKodKod(TKodKodView* view) : view_(view) {}

TKodKod::~TKodKod() = default;

// The caller owns the query, so a routine can run a nested lookup without disturbing the result
// set another routine is still reading.
std::unique_ptr<ora::TOraQuery> TKodKod::newQuery() const
{
    return std::make_unique<::TOraQuery>(ProgramSession());
}

// In quiet mode messages are collected for the caller instead of stopping the run with a dialog.
// Reporting does not end an operation; callers signal failure through their own return values.
void TKodKod::report(const QString& text)
{
    if (ReplaceQuietMode)
        ReplaceMessages << text;
    else
        ShowMessageBox(text);
}

// The view may be null. The calls to it check for that, so the replacement also runs without a
// window.
void TKodKod::tableLabel(const QString& text)
{
    if (view_)
        view_->ShowTableLabel(text);
}

void TKodKod::processEvents()
{
    if (view_)
        view_->ProcessEvents();
}

void TKodKod::ShowReplaceProgress(int i, int n)
{
    if (view_)
        view_->ShowProgress(ReplaceProgressPercent(Multi, i, n));
}

// Blanks the counts and the failure marks alike. Nahrad then has no marks left to skip by, so
// Spocti has to run again before the next replacement.
void TKodKod::Vynuluj(QStringList& display)
{
    for (QString& line : display)
        line = QString(kCountWidth + 1, u' ') + line.mid(kCountWidth + 1);
    tableLabel(QString());
}

void TKodKod::CreateReplaceProc()
{
    // The parameters are declared by hand, all as input strings. ExecReplaceProc fills them by
    // these names, so both places must be changed together.
    ReplaceProc = std::make_unique<ora::TOraStoredProc>(ProgramSession());
    ReplaceProc->SetStoredProcName(QString::fromUtf16(kReplaceProcName));
    for (const char* name :
         {"P_TABULKA", "P_SLOUPEC", "P_STARY_KOD", "P_NOVY_KOD", "P_AKCE", "P_WHERE"})
        ReplaceProc->CreateParam(ora::DataType::String, QString::fromLatin1(name),
                                 ora::ParamDirection::Input);
}

void TKodKod::PlneniLB(ora::TOraQuery& query, const QString& listName, const QString& keyColumn,
                       const std::function<void(const QString&)>& label, QStringList& aWork,
                       QStringList& aDisplay, QStringList& bWork, QStringList& bDisplay)
{
    // Lines are appended to the four lists, which are not cleared here. A lookup that fails is
    // reported and noted in UnlistedReferences, and the method goes on with what it has, so a
    // caller must read UnlistedReferences to know whether the lists are complete.
    const QString list = listName.toUpper();
    const QStringList targets = ReferenceTargets(list, keyColumn);

    // The referring columns.
    QStringList binds;
    // One bind name per target, numbered from 0: three targets give "in (:ODKAZ0, :ODKAZ1,
    // :ODKAZ2)". The loop after the statement binds the values under the same numbers.
    for (int i = 0; i < targets.size(); ++i)
        binds << u":ODKAZ"_s + QString::number(i);
    setText(query, {u"select TABULKA, SLOUPEC, KONTROLA, JEPK from TABULKY"_s,
                    u" where upper(ODKAZ) in ("_s + binds.join(u", "_s) + u')',
                    u" order by TABULKA, SLOUPEC"_s});
    for (int i = 0; i < targets.size(); ++i)
        bindText(query, u"ODKAZ"_s + QString::number(i), targets[i]);
    std::vector<ReferenceRow> rows;
    if (const auto failure = tryRun(query, false)) {
        report(QString::fromUtf16(kReferencesFailed) + *failure);
        UnlistedReferences << u"TABULKY"_s;
    } else {
        for (query.First(); !query.Eof(); query.Next())
            rows.push_back(ReferenceRow{text(query, "TABULKA").toUpper(),
                                        text(query, "SLOUPEC").toUpper(), text(query, "KONTROLA"),
                                        text(query, "JEPK")});
        if (rows.empty() && label)
            label(QString::fromUtf16(kListNotUsed));
    }
    query.Close();
    // Runs even after a failed or empty lookup, so for the list STUPR the two OBOR columns are
    // present in every case.
    if (list == u"STUPR"_s)
        rows = WithStuprReferences(std::move(rows));

    // A KONTROLA of F and the table ZPOKUSY are left out. T goes to the first pair of lists, and
    // any other value, an empty one included, to the second.
    for (const ReferenceRow& row : rows) {
        if (row.kontrola == u"F"_s || row.table == u"ZPOKUSY"_s)
            continue;
        // A primary key column skips the index lookup, since KeyFlagOf returns T for it whatever
        // the answer; this saves a query. RadkaLB's result is not needed either, because it
        // records a refused column itself.
        const bool unique = row.jepk != u"T"_s && InUniqueIndex(row.table, row.column);
        const QString flag = KeyFlagOf(row.jepk, unique);
        if (row.kontrola == u"T"_s)
            RadkaLB(aDisplay, aWork, flag, row.column, row.table);
        else
            RadkaLB(bDisplay, bWork, flag, row.column, row.table);
    }

    // The attributes of lifelong-learning subjects that hold codes of the list.
    auto q = newQuery();
    setText(*q, {u"select CCTABULKA, CCPOLOZKA, CCSLOUPEC from CZV_CISELNIKY"_s,
                 u" where upper(CCTABULKA) = :LIST order by CCTABULKA, CCSLOUPEC"_s});
    bindText(*q, u"LIST"_s, list);
    if (const auto failure = tryRun(*q, false)) {
        report(QString::fromUtf16(kAttributeListsFailed) + *failure);
        UnlistedReferences << u"CZV_ATRIB"_s;
        return;
    }
    // The table part of the line is the prefix plus "TABLE.COLUMN", and the column part carries
    // the attribute name from CCPOLOZKA, which Spocti and ReplaceInColumn later compare with
    // CPOLOZKA. These lines bypass RadkaLB, whose identifier test would refuse the dot in the
    // table part.
    for (q->First(); !q->Eof(); q->Next()) {
        const QString table = QString::fromUtf16(kAttributeTablePrefix)
                              + text(*q, "CCTABULKA").toUpper() + u'.'
                              + text(*q, "CCSLOUPEC").toUpper();
        const QString attribute = text(*q, "CCPOLOZKA");
        aDisplay << ReferenceDisplayLine(table, attribute);
        aWork << ReferenceWorkLine(table, attribute, QString());
    }
}

// Both names are converted to upper case before the comparison, and one matching index is enough.
// A failed lookup is reported and answers false, the same as finding no index.
bool TKodKod::InUniqueIndex(const QString& table, const QString& column)
{
    auto qUI = newQuery();
    setText(*qUI, {u"select INDJMENO from TABSINDE"_s,
                   u" where TABULKA = :TABULKA and INDPOLE = :SLOUPEC and UNIKATNI = 'A'"_s});
    bindText(*qUI, u"TABULKA"_s, table.toUpper());
    bindText(*qUI, u"SLOUPEC"_s, column.toUpper());
    if (const auto failure = tryRun(*qUI, false)) {
        report(*failure);
        return false;
    }
    return !qUI->IsEmpty();
}

bool TKodKod::RadkaLB(QStringList& display, QStringList& work, const QString& keyFlag,
                      const QString& column, const QString& table)
{
    const QString t = table.trimmed();
    const QString c = column.trimmed();
    // Shared exit for a refused column: report it, note it as TABLE.COLUMN in UnlistedReferences,
    // and add nothing to the lists.
    const auto unlisted = [&](const QString& error) {
        report(QString::fromUtf16(kReferenceLineFailed) + t + u"): "_s + error);
        UnlistedReferences << t + u'.' + c;
        return false;
    };
    // Both names have to be tested before the probe below, which joins them into its text.
    if (!IsPlainIdentifier(t))
        return unlisted(QString::fromUtf16(kBadIdentifier) + t);
    if (!IsPlainIdentifier(c))
        return unlisted(QString::fromUtf16(kBadIdentifier) + c);
    // No row can come back: the statement only proves that the column can be read.
    auto q = newQuery();
    setText(*q, {u"Select "_s + c, u"from "_s + t, u"where  "_s + c + u"=null"_s});
    if (const auto failure = tryRun(*q, false))
        return unlisted(*failure);
    // Both lists grow together and only after the probe has succeeded, which keeps their indexes
    // parallel.
    display << ReferenceDisplayLine(t, c);
    work << ReferenceWorkLine(t, c, keyFlag);
    return true;
}

// Returns the sum over the columns that could be counted; failed ones add nothing and are visible
// only by the mark in their display line. The display lines are rewritten in place, the work lines
// just read.
qint64 TKodKod::Spocti(const QString& oldCode, QStringList& display, const QStringList& work)
{
    // An empty code is no value to compare with (in a numeric column it is an error here, not
    // "no row"): the probe asks for no row at all.
    const bool probe = oldCode.isEmpty();
    auto QQ = newQuery();
    qint64 sum = 0;
    // The shorter list sets the limit, so lists of unequal length cannot be read past their end.
    const int n = static_cast<int>(std::min(display.size(), work.size()));
    for (int i = 0; i < n; ++i) {
        ShowReplaceProgress(i + 1, n);
        const QString table = WorkLineTable(work[i]);
        const QString column = WorkLineColumn(work[i]);
        const QString code = CodeForColumn(table, column, oldCode);
        QStringList sql;
        bool named = true;
        // An attribute line names no real table: the values lie in CZV_ATRIB.CHODNOTA1, selected
        // by the attribute name from the column part of the line.
        if (IsAttributeLine(table)) {
            tableLabel(u"Tabulka: CZV_ATRIB   Položka: "_s + column);
            sql = {u"select count(CHODNOTA1) from CZV_ATRIB where CPOLOZKA = :POLOZKA"_s,
                   probe ? u"  and 1 = 0"_s : u"  and CHODNOTA1 = :KOD"_s};
        } else {
            tableLabel(u"Tabulka: "_s + table + u"   Sloupec: "_s + column);
            named = IsPlainIdentifier(table) && IsPlainIdentifier(column);
            sql = {u"select count("_s + column + u") from "_s + table,
                   probe ? u" where 1 = 0"_s : u" where "_s + column + u" = :KOD"_s};
            // The condition is joined in as plain text without an alias, whereas ReplaceInColumn
            // puts "t1." directly before it. It therefore has to start with a column name.
            if (!ReplaceCondition.isEmpty())
                sql << u"  and "_s + ReplaceCondition;
        }
        processEvents();

        qint64 count = 0;
        // A name that is no plain identifier is marked as failed without its statement being sent.
        bool failed = !named;
        if (named) {
            setText(*QQ, sql);
            if (IsAttributeLine(table))
                bindText(*QQ, u"POLOZKA"_s, column);
            // The probe text has no :KOD, so the bind must follow the same test as the text above.
            // The probe still runs for each named column, so unreadable columns get their mark
            // even with an empty code.
            if (!probe)
                bindText(*QQ, u"KOD"_s, code);
            // The message itself is dropped; one unreadable column should not stop the count of
            // the others.
            if (tryRun(*QQ, false))
                failed = true;
            else
                count = QQ->IsEmpty() ? 0 : QQ->Fields(0).AsLargeInt();
            QQ->Close();
        }
        display[i] = WithCount(display[i], count, failed);
        sum += count;
    }
    tableLabel(QString());
    return sum;
}

bool TKodKod::Nahrad(const QString& oldCode, const QString& newCode, const QStringList& display,
                     const QStringList& work)
{
    // Stops at the first column that fails or is refused by the user. The columns before it have
    // already been processed, and nothing is rolled back here. Lines with a failure mark are
    // skipped without affecting the result, so true does not mean that each listed column was
    // replaced; FailedCountTables names the tables left out.
    const int n = static_cast<int>(std::min(display.size(), work.size()));
    for (int i = 0; i < n; ++i) {
        if (IsCountFailed(display[i]))
            continue;  // cannot be read: never replaced
        ShowReplaceProgress(i + 1, n);
        const QString table = WorkLineTable(work[i]);
        const QString column = WorkLineColumn(work[i]);
        tableLabel(IsAttributeLine(table) ? u"Tabulka: CZV_ATRIB   Položka: "_s + column
                                          : u"Tabulka: "_s + table + u"   Sloupec: "_s + column);
        processEvents();
        if (!ReplaceInColumn(work[i], oldCode, newCode)) {
            tableLabel(QString());
            return false;
        }
    }
    tableLabel(QString());
    return true;
}

bool TKodKod::keyColumns(const QString& table, const QString& column, const QString& index,
                         QStringList& into)
{
    // Collects the other columns of one unique key. For a key of ROK, KOD and SEM and the column
    // KOD the result is ROK and SEM; a key of one column gives an empty list. An empty index name
    // selects the primary key by JEPK, otherwise TABSINDE supplies the members of the index.
    into.clear();
    auto q = newQuery();
    if (index.isEmpty()) {
        setText(*q, {u"select SLOUPEC from TABULKY"_s,
                     u" where TABULKA = :TABULKA and JEPK = 'T' order by CISLO"_s});
    } else {
        setText(*q, {u"select t.SLOUPEC from TABULKY t, TABSINDE i"_s,
                     u" where upper(i.TABULKA) = upper(t.TABULKA)"_s,
                     u"   and upper(i.INDPOLE) = upper(t.SLOUPEC)"_s,
                     u"   and i.INDJMENO = :INDJMENO and upper(t.TABULKA) = :TABULKA"_s,
                     u" order by t.CISLO"_s});
        bindText(*q, u"INDJMENO"_s, index);
    }
    bindText(*q, u"TABULKA"_s, table);
    // The list is emptied on failure, so a half-read key cannot be mistaken for a shorter one.
    const auto fail = [&](const QString& error) {
        report(QString::fromUtf16(kKeyColumnsFailed) + table + u"): "_s + error);
        into.clear();
        return false;
    };
    if (const auto failure = tryRun(*q, false))
        return fail(*failure);
    for (q->First(); !q->Eof(); q->Next()) {
        const QString key = text(*q, "SLOUPEC").toUpper();
        // The comparison is exact and the key is in upper case, so the column must be passed in
        // upper case too, or it would stay in its own list.
        if (key == column)
            continue;
        // These names are joined into the statement of collisions, hence the same identifier test.
        if (!IsPlainIdentifier(key))
            return fail(QString::fromUtf16(kBadIdentifier) + key);
        into << key;
    }
    // Keeps the key examined last; a failed read leaves the earlier value in place.
    ReplaceKeyColumns = into;
    return true;
}

qint64 TKodKod::collisions(const QString& table, const QString& column, const QString& where,
                           const QStringList& keys, const QString& oldCode, const QString& newCode)
{
    // Counts the rows with the old code that would meet an existing row once they took the new
    // one. With the other key column ROK and rows (A, 1), (A, 2), (B, 1), changing A to B gives 1,
    // because only (A, 1) has a partner. With no other key columns, one row with the new code
    // makes every old row collide. A null in another key column matches nothing, so such rows are
    // not counted.
    QStringList sql{u"select count(*) from "_s + table + u" t1"_s,
                    u" where t1."_s + column + u" = :STARY"_s};
    // The condition must use the alias t1, since it limits the rows to be changed and not their
    // partners in t2.
    if (!where.isEmpty())
        sql << u"   and "_s + where;
    sql << u"   and exists (select 1 from "_s + table + u" t2 where t2."_s + column + u" = :NOVY"_s;
    for (const QString& key : keys)
        sql << u"               and t2."_s + key + u" = t1."_s + key;
    sql << u"              )"_s;
    auto q = newQuery();
    setText(*q, sql);
    bindText(*q, u"STARY"_s, oldCode);
    bindText(*q, u"NOVY"_s, newCode);
    if (const auto failure = tryRun(*q, false)) {
        report(QString::fromUtf16(kCollisionCountFailed) + *failure);
        // A negative value keeps a failed count apart from "no collision"; ReplaceInColumn gives
        // up on it.
        return -1;
    }
    return q->IsEmpty() ? 0 : q->Fields(0).AsLargeInt();
}

// Calls each with the other columns of every key until it returns false. The result only says
// whether the lookups worked: stopping early still returns true, so the caller has to keep its own
// finding.
bool TKodKod::UniqueKeys(const QString& table, const QString& column, const QString& keyFlag,
                         const std::function<bool(const QStringList&)>& each)
{
    // The unique keys the column belongs to: the primary key first, then each unique index.
    QStringList indexes;
    // The empty name stands for the primary key and is what keyColumns expects for it.
    if (keyFlag == u"T"_s)
        indexes << QString();
    auto qUI = newQuery();
    setText(*qUI, {u"select INDJMENO from TABSINDE"_s,
                   u" where TABULKA = :TABULKA and INDPOLE = :SLOUPEC and UNIKATNI = 'A'"_s});
    bindText(*qUI, u"TABULKA"_s, table);
    bindText(*qUI, u"SLOUPEC"_s, column);
    if (const auto failure = tryRun(*qUI, false)) {
        report(*failure);
        return false;
    }
    for (qUI->First(); !qUI->Eof(); qUI->Next())
        indexes << qUI->Fields(0).AsString().trimmed();
    for (const QString& index : indexes) {
        QStringList other;
        if (!keyColumns(table, column, index, other))
            return false;
        if (!each(other))
            break;
    }
    return true;
}

bool TKodKod::ReplaceInColumn(const QString& workLine, const QString& oldCode,
                              const QString& newCode)
{
    QString table = WorkLineTable(workLine);
    QString column = WorkLineColumn(workLine);
    QString flag = WorkLineKeyFlag(workLine);
    // The alias matches t1 in collisions, and the same text goes on to the stored procedure as
    // P_WHERE.
    QString where = ReplaceCondition.isEmpty() ? QString() : u"t1."_s + ReplaceCondition;
    const QString oldValue = CodeForColumn(table, column, oldCode);
    const QString newValue = CodeForColumn(table, column, newCode);
    if (IsAttributeLine(table)) {
        // The attribute name has to enter the condition before column is overwritten with
        // CHODNOTA1 below. It is written as a literal because the condition travels as text and
        // has no parameter of its own.
        if (!where.isEmpty())
            where += u" and "_s;
        where += u"t1.CPOLOZKA = "_s + SqlLiteral(column);
        table = u"CZV_ATRIB"_s;
        column = u"CHODNOTA1"_s;
        flag.clear();
    }
    const QString errorPrefix =
        QString::fromUtf16(kReplaceFailed) + table + u'.' + column + u"): "_s;
    if (!IsPlainIdentifier(table) || !IsPlainIdentifier(column)) {
        report(errorPrefix + QString::fromUtf16(kBadIdentifier) + table + u'.' + column);
        return false;
    }

    // U is the default action. D is passed only when a collision was counted and either the user
    // agreed or one of the cases below needs no question.
    QString action = u"U"_s;
    if (flag == u"T"_s || flag == u"t"_s) {
        qint64 count = 0;
        // The walk ends at the first key with a nonzero count. If the primary key gives 0 and the
        // next index 3, count is 3, later indexes are not examined, and the question shows 3. A
        // failed count of -1 ends the walk as well.
        const bool counted = UniqueKeys(table, column, flag, [&](const QStringList& other) {
            count = collisions(table, column, where, other, oldValue, newValue);
            return count == 0;
        });
        if (!counted || count < 0)
            return false;
        if (count > 0) {
            // No question is asked in quiet mode, for these two tables, or when the view
            // suppresses questions.
            if (ReplaceQuietMode || table == u"XXWEB"_s || table == u"XX"_s
                || (view_ && view_->SuppressQuestions())) {
                action = u"D"_s;
            } else {
                const QString question = QString::fromUtf16(kCollisionQuestion1) + table
                                         + QString::fromUtf16(kCollisionQuestion2)
                                         + QString::number(count)
                                         + QString::fromUtf16(kCollisionQuestion3);
                // A refusal returns false without a message, and Nahrad then stops the whole run.
                if (!(view_ ? view_->Ask(question) : AskYesNo(question, true)))
                    return false;
                action = u"D"_s;
            }
        }
    }
    return ExecReplaceProc(table, column, oldValue, errorPrefix, where, action, newValue);
}

// All seven arguments are strings in an order unlike that of the procedure's parameters, with
// errorPrefix between the codes, so a swapped pair would compile without complaint.
bool TKodKod::ExecReplaceProc(const QString& table, const QString& column, const QString& oldCode,
                              const QString& errorPrefix, const QString& where,
                              const QString& action, const QString& newCode)
{
    // Created on first use and kept for the following columns. All six parameters are set on each
    // call, so no value of the previous column remains.
    if (!ReplaceProc)
        CreateReplaceProc();
    try {
        ReplaceProc->ParamByName(u"P_TABULKA"_s).SetAsString(table);
        ReplaceProc->ParamByName(u"P_SLOUPEC"_s).SetAsString(column);
        ReplaceProc->ParamByName(u"P_STARY_KOD"_s).SetAsString(oldCode);
        ReplaceProc->ParamByName(u"P_NOVY_KOD"_s).SetAsString(newCode);
        ReplaceProc->ParamByName(u"P_AKCE"_s).SetAsString(action);
        ReplaceProc->ParamByName(u"P_WHERE"_s).SetAsString(where);
        // Inside the try, so a missing connection that throws is reported with the column's prefix
        // like any other failure.
        RequireConnected(ReplaceProc->Session());
        ReplaceProc->ExecProc();
        return true;
    } catch (const std::exception& e) {
        report(errorPrefix + ErrorMessageOf(e));
        return false;
    }
}

bool TKodKod::OdstranZaznam(const QString& tableName, const QString& column, const QString& id,
                            const QString& kind)
{
    // The table name decides before kind does: UCIT, ZAM and PREDM have fixed statements that use
    // neither column nor ReplaceCondition. Kind O deletes by a numeric id in the given column, and
    // the rest by KOD. The number of deleted rows is not checked, so an id without a row is a
    // success.
    const QString table = tableName.toUpper();
    const QString col = column.toUpper();
    const auto fail = [&](const QString& error) {
        report(QString::fromUtf16(kRemoveFailed) + table + u" ("_s + id + u"): "_s + error);
        return false;
    };

    auto q = newQuery();
    if (table == u"UCIT"_s || table == u"ZAM"_s) {
        setText(*q, {u"delete from UCITNUM where UKOD = :ID"_s});
        bindText(*q, u"ID"_s, id);
    } else if (table == u"PREDM"_s) {
        setText(*q, {u"delete from POVINN where POVINN = :ID"_s});
        bindText(*q, u"ID"_s, id);
    } else if (kind == u"O"_s) {
        // The id is bound as an integer, so text such as "12x" is refused here, before any
        // statement is built.
        const std::optional<qint64> number = wholeNumber(id);
        if (!number)
            return fail(u"neplatné číslo: "_s + id);
        if (!IsPlainIdentifier(table) || !IsPlainIdentifier(col))
            return fail(QString::fromUtf16(kBadIdentifier) + table + u'.' + col);
        QStringList sql{u"delete from "_s + table + u" where "_s + col + u" = :ID"_s};
        // For HIST the id alone does not select the rows; the delete is limited to those with HTAB
        // = 'O'.
        if (table == u"HIST"_s)
            sql << u"   and HTAB = 'O'"_s;
        setText(*q, sql);
        q->ParamByName(u"ID"_s).SetAsInteger(*number);
    } else {
        if (!IsPlainIdentifier(table))
            return fail(QString::fromUtf16(kBadIdentifier) + table);
        QStringList sql{u"delete from "_s + table + u" where KOD = :ID"_s};
        // The same condition as in Spocti, so the delete stays within the rows that were counted.
        if (!ReplaceCondition.isEmpty())
            sql << u"  and "_s + ReplaceCondition;
        setText(*q, sql);
        bindText(*q, u"ID"_s, id);
    }
    if (const auto failure = tryRun(*q, true))
        return fail(*failure);
    if (ReplaceQuietMode)
        WriteLogLine(LogFileName, QString::fromUtf16(kRemovedLog1) + table
                                      + QString::fromUtf16(kRemovedLog2) + column + u'=' + id);
    return true;
}

bool TKodKod::VyberOId_OLogin(const QString& removedId, const QString& keptId)
{
    struct Person {
        QString oidos;
        QString ologin;
    };
    // Returns true only when everything was settled. The checks that can refuse the merge come
    // before the first delete or update of login data; after that, false means that a statement
    // failed, and the earlier changes are not undone here.
    const std::optional<qint64> removedNo = wholeNumber(removedId);
    const std::optional<qint64> keptNo = wholeNumber(keptId);
    if (!removedNo || !keptNo) {
        report(QString::fromUtf16(kPersonLoginCheckFailed) + u"neplatné číslo: "_s
               + (!removedNo ? removedId : keptId));
        return false;
    }
    // Written back from the number, so " 0012" becomes "12" and the later steps all use one form
    // of the id.
    const QString removed = QString::number(*removedNo);
    const QString kept = QString::number(*keptNo);

    // 1. Both persons as stored.
    Person r, k;
    {
        auto q = newQuery();
        setText(*q,
                {u"select OIDENT, OIDOS, OLOGIN from OSOBAUZIV where OIDENT in (:ZRUS, :NECH)"_s});
        q->ParamByName(u"ZRUS"_s).SetAsInteger(*removedNo);
        q->ParamByName(u"NECH"_s).SetAsInteger(*keptNo);
        if (const auto failure = tryRun(*q, false)) {
            report(QString::fromUtf16(kPersonLoginCheckFailed) + *failure);
            return false;
        }
        for (q->First(); !q->Eof(); q->Next()) {
            // The rows may come in either order, so each is assigned by its OIDENT. A person
            // without a row keeps empty fields and is treated as having neither number nor login.
            Person& p = q->Fields(0).AsLargeInt() == *removedNo ? r : k;
            p.oidos = text(*q, "OIDOS");
            p.ologin = text(*q, "OLOGIN");
        }
    }

    // 2. Database users (a failure reaches the caller).
    bool removedUser = false;
    bool keptUser = false;
    {
        auto q = newQuery();
        removedUser = HasDbLogin(*q, removed);
        keptUser = HasDbLogin(*q, kept);
    }

    // 3. Personal numbers.
    QString carryOidos;
    // Only two filled and different numbers stop the merge. Equal numbers, or one that is empty,
    // let it go on.
    if (!r.oidos.isEmpty() && !k.oidos.isEmpty() && r.oidos != k.oidos) {
        if (ReplaceQuietMode) {
            report(QString::fromUtf16(kDifferentPersonalNumbersQuiet));
        } else if (PersonMergeMode == u'A') {
            if (removedUser && keptUser) {
                report(QString::fromUtf16(kBothPersonsDbUsers));
            } else if (CanMergePersons(nullptr, kept, removed, QString(), u"JOB_OSOBA_SLUC"_s,
                                       false, false)) {
                report(QString::fromUtf16(kPersonMergeProposed));
                auto q = newQuery();
                setText(*q,
                        {u"insert into JOB_OSOBA_SLUC (JID, JOIDENT_ZRUS, JOIDENT_NECH, JSTAV,"_s,
                         u"  JZDROJ, JOKDO, JKDY, JOKDOFAK)"_s,
                         u"values (0, :ZRUS, :NECH, 'N', 'P', :OKDO, SYSDATE, :OKDOFAK)"_s});
                q->ParamByName(u"ZRUS"_s).SetAsInteger(*removedNo);
                q->ParamByName(u"NECH"_s).SetAsInteger(*keptNo);
                const std::optional<qint64> requester = wholeNumber(UserOident);
                ora::TOraParam& okdo = q->ParamByName(u"OKDO"_s);
                // The type is set apart from the value because UserOident may not be a number, and
                // then no value is assigned.
                okdo.SetDataType(ora::DataType::Integer);
                if (requester)
                    okdo.SetAsInteger(*requester);
                bindText(*q, u"OKDOFAK"_s, CurrentFaculty);
                if (tryRun(*q, true))
                    report(QString::fromUtf16(kPersonMergeProposalFailed));
            }
        } else {
            report(QString::fromUtf16(kDifferentPersonalNumbers));
        }
        // False also after a proposal was stored: the merge has only been requested, so the caller
        // must not continue with it now.
        return false;
    }
    // The kept person receives the number only where it has none of its own.
    if (!r.oidos.isEmpty() && k.oidos.isEmpty())
        carryOidos = r.oidos;

    // 4. Logins.
    if (!r.ologin.isEmpty() && removedUser && keptUser) {
        report(QString::fromUtf16(kBothPersonsDbUsers));
        return false;
    }
    // The removed person's login moves when it is a database user or when the kept person has no
    // login. If both have logins and the removed one is no database user, the kept login stays and
    // the other is deleted further down.
    const bool moveLogins = !r.ologin.isEmpty() && (removedUser || k.ologin.isEmpty());
    // Moving the removed person's database account, or deleting the kept person's, changes who
    // signs in to the database: only somebody who approves it may do that.
    if (ReplaceQuietMode && (removedUser || (moveLogins && keptUser))) {
        report(QString::fromUtf16(kDbLoginNeedsApproval));
        return false;
    }
    QString carryLogin;
    if (moveLogins) {
        // The kept person's logins have to go before the update; otherwise both sets would end up
        // under the same OIDENT.
        if (!OdstranZaznam(u"OSOBALOGIN"_s, u"OIDENT"_s, kept, u"O"_s))
            return false;
        auto q = newQuery();
        setText(*q, {u"update OSOBALOGIN set OIDENT = :NECH where OIDENT = :ZRUS"_s});
        q->ParamByName(u"NECH"_s).SetAsInteger(*keptNo);
        q->ParamByName(u"ZRUS"_s).SetAsInteger(*removedNo);
        if (const auto failure = tryRun(*q, true)) {
            report(QString::fromUtf16(kLoginMoveFailed1) + *failure);
            return false;
        }
        if (ReplaceQuietMode)
            WriteLogLine(LogFileName, QString::fromUtf16(kLoginMovedLog));
        carryLogin = r.ologin;
    } else if (!r.ologin.isEmpty()) {
        // The kept person's own login stays, so the removed person's rows are deleted instead of
        // moved.
        if (!OdstranZaznam(u"OSOBALOGIN"_s, u"OIDENT"_s, removed, u"O"_s))
            return false;
    }

    // 5. What passes to the kept person.
    if (!carryLogin.isEmpty() || !carryOidos.isEmpty()) {
        // The outer test guarantees at least one assignment, so the SET list is never empty. The
        // binds below repeat the same tests, because a parameter exists only if its part was put
        // into the text.
        QStringList sets;
        if (!carryLogin.isEmpty())
            sets << u"OLOGIN = :OLOGIN"_s;
        if (!carryOidos.isEmpty())
            sets << u"OIDOS = :OIDOS"_s;
        auto q = newQuery();
        setText(*q, {u"update OSOBAUZIV set "_s + sets.join(u", "_s) + u" where OIDENT = :NECH"_s});
        if (!carryLogin.isEmpty())
            bindText(*q, u"OLOGIN"_s, carryLogin);
        if (!carryOidos.isEmpty())
            bindText(*q, u"OIDOS"_s, carryOidos);
        q->ParamByName(u"NECH"_s).SetAsInteger(*keptNo);
        if (const auto failure = tryRun(*q, true)) {
            report(QString::fromUtf16(kLoginMoveFailed2) + *failure);
            return false;
        }
    }

    // 6. The removed person's memo.
    return OdstranZaznam(u"UZMEMO"_s, u"UOIDENT"_s, removed, u"O"_s);
}

}  // namespace lumo
