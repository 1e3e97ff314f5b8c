/*
 * Builds the in-memory catalogue of code lists from TABNUM and answers lookups of names, validity
 * and existence, from the cached rows or by a statement. LoadCodeListCatalogue must run first,
 * since the predicates and lookups find a list by its position in the name lists, and that
 * position also selects the record in the parallel vector. Statements pass through ListTable,
 * which admits the table name, and CodeListColumns, which names the columns, and then run on a
 * Lookup object. ReloadCodeList swaps the rows of one cached list, and CloseSession returns the
 * shared state to "not loaded".
 */
#include "foundation/catalog/_Num.h"

#include "foundation/catalog/_FlistTB.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionRec.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/sql/_SqlBuildDb.h"
#include "foundation/sql/_SqlDialect.h"
#include "foundation/util/_PROC_text.h"
#include "foundation/util/_StrUtil.h"

#include <QRegularExpression>

#include <exception>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

constexpr char16_t kLookupErrorTitle[] = u"chyba dohledání kódu v číselníku";
constexpr int kStdMessageNoSuchList = 5;
constexpr int kStdMessageListUnreadable = 21;

const QString kAkrFdoParam = u"AKRFDOPARAM"_s;
const QString kRoomList = u"RN_MISTNOST"_s;
const QString kFacultyList = u"FAK"_s;
const QString kFacultyPseudoList = u"FAKX"_s;
const QString kFacultyColumn = u"FAKULTA"_s;
const QString kSharedRoomFaculty = u"11410"_s;

// Expects the name already in upper case, because a lower-case letter fails the pattern. An empty
// name fails too, as the first letter is required.
bool IsIdentifier(const QString& upperName)
{
    static const QRegularExpression pattern(u"^[A-Z][A-Z0-9_]*$"_s);
    return pattern.match(upperName).hasMatch();
}

// The list's table as it may stand in a statement; empty when the name may not stand there. A
// list of the catalogue needs only the form of an identifier; any other list must also be a table
// that the program knows.
QString ListTable(const QString& list)
{
    const QString name = list.toUpper();
    // The form check has to come before the catalogue check: TableIndexByName gives key 0 for an
    // empty name, which would otherwise pass as a known table.
    if (!IsIdentifier(name))
        return {};
    if (IsKnownCodeList(name) || TableIndexByName(name, false) != tbNic)
        return name;
    return {};
}

// The stored names are in upper case and the comparison is case-sensitive, so the argument must be
// upper-cased first. The result also indexes CachedCodeLists; -1 means not cached.
int CachedIndex(const QString& upperName)
{
    return static_cast<int>(CachedCodeListNames.indexOf(upperName));
}

int OnDemandIndex(const QString& upperName)
{
    return static_cast<int>(OnDemandCodeListNames.indexOf(upperName));
}

// One lookup statement on a query of its own.
class Lookup {
public:
    Lookup() : q_(ProgramSession()) {}

    // Prepared and run through RunQuery (reconnect, error dump, report when asked).
    bool Run(QStringList sql, bool reportError, const QString& title = {})
    {
        // Without a program session nothing is run and the lookup simply fails, so callers fall
        // back to their placeholder text.
        if (!q_.Session())
            return false;
        SetDialectSql(q_, std::move(sql));
        return RunQuery(q_, false, reportError, title);
    }

    // Prepared and opened directly: no reconnect, no dump, no report.
    bool Open(QStringList sql)
    {
        // The conditions are checked in this order: a session, a prepared statement, and no line
        // left unprepared. Only then is the query opened, and an exception from opening becomes
        // false.
        if (!q_.Session() || !SetDialectSql(q_, std::move(sql)) || HasUnpreparedLines(q_.SQL()))
            return false;
        try {
            q_.Open();
        } catch (const std::exception&) {
            return false;
        }
        return true;
    }

    // A statement that ran but found nothing is a success without a row, so callers test this in
    // addition to the result of Run or Open before reading Value.
    bool HasRow() const { return q_.Active() && !q_.Eof(); }
    QString Value(int column) { return q_.Fields(column).AsString(); }
    ::TOraQuery& Query() { return q_; }

private:
    ::TOraQuery q_;
};

QString KeyEquals(const CodeListColumnNames& cols, const QString& code)
{
    return u"where "_s + cols.key + u" = "_s + DialectLiteral(code);
}

// Nvl puts the wanted faculty in place of a missing one, so a row without a faculty matches. For
// faculty 11410, a NULL row compares 11410 = 11410 and passes, while a row of another faculty
// fails. The text starts with "and", so it must follow a "where" line.
QString FacultyCondition(const QString& faculty)
{
    return u"and Nvl("_s + kFacultyColumn + u", "_s + DialectLiteral(faculty) + u") = "_s
           + DialectLiteral(faculty);
}

bool IsZeroOrNone(const QDateTime& value) { return !value.isValid() || IsZeroDateTime(value); }

// Shared body of CodeText and CodeTextEnglish. It tries the cache, then a query for on-demand
// lists and AKRFDOPARAM, and otherwise reports the list as unknown, which happens even for an
// empty code.
QString CodeName(const QString& list, const QString& code, bool english)
{
    const QString name = list.toUpper();
    const int c = CachedIndex(name);
    // AKRFDOPARAM is keyed by AFID, which the cache does not carry: always by query.
    if (c >= 0 && name != kAkrFdoParam) {
        if (code.isEmpty())
            return {};
        const CachedCodeList& rec = CachedCodeLists.at(static_cast<std::size_t>(c));
        const int row = rec.RowOf(code);
        if (row < 0)
            return u"??? "_s + code;
        if (english && !rec.EnglishNames.at(row).isEmpty())
            return rec.EnglishNames.at(row);
        return rec.Names.at(row);
    }
    if (OnDemandIndex(name) >= 0 || name == kAkrFdoParam) {
        if (code.isEmpty())
            return {};
        // The placeholder is set first, so a refused table name, a failed statement and a missing
        // row all return the same text.
        QString result = u"??? "_s + code;
        const QString table = ListTable(name);
        if (table.isEmpty())
            return result;
        const CodeListColumnNames cols = CodeListColumns(name);
        Lookup l;
        // Both names are selected for English, so falling back to the Czech one needs no second
        // statement. The fallback below relies on the English name being column 0 and the Czech
        // name column 1.
        const QString columns = english ? cols.english + u", "_s + cols.name : cols.name;
        if (l.Run({u"Select "_s + columns, u"from "_s + table, KeyEquals(cols, code)}, false)
            && l.HasRow()) {
            result = l.Value(0);
            if (english && result.isEmpty())
                result = l.Value(1);
        }
        return result;
    }
    StdMessage(kStdMessageNoSuchList, name);
    return {};
}

}  // namespace

// --- records --------------------------------------------------------------------------------------

int CachedCodeList::RowOf(const QString& code) const
{
    // The first match wins. As LoadCodeList appends valid rows before expired and invalid ones, a
    // code that occurs twice in a table resolves to its valid row.
    return static_cast<int>(Codes.indexOf(code));
}

// Appends to all four lists together; adding to one alone would shift the names and validity
// letters of later codes.
void CachedCodeList::AddRow(const QString& code, const QString& validity, const QString& name,
                            const QString& englishName)
{
    Codes << code;
    Validity << validity;
    Names << name;
    EnglishNames << englishName;
}

void CachedCodeList::Clear()
{
    // Empties the rows but leaves SortByCode, HasFaculty and IsInum as they were.
    Codes.clear();
    Validity.clear();
    Names.clear();
    EnglishNames.clear();
}

// --- expiry ---------------------------------------------------------------------------------------

QString ExpiredCondition() { return u"DDO < TRUNC(SYSDATE)"_s; }

QString ValidityLetterExpression()
{
    // NEPLATNOST is tested first, so a row that is both invalid and expired gets "2". A NULL DDO
    // makes the comparison not true, so the row falls through to "0". The letters must match
    // kCodeValid, kCodeExpired and kCodeInvalid, and their order is also the sort order in
    // LoadCodeList.
    return u"case when NEPLATNOST is not null then \"2\" when "_s + ExpiredCondition()
           + u" then \"1\" else \"0\" end"_s;
}

// --- catalogue --------------------------------------------------------------------------------------

bool LoadCodeListCatalogue(const QString& selectionColumn)
{
    // Everything is reset before the column is checked and TABNUM is read, so each return of false
    // leaves an empty catalogue with both counters at -2.
    CachedCodeLists.clear();
    CachedCodeListNames.clear();
    CachedCodeListCaptions.clear();
    OnDemandCodeLists.clear();
    OnDemandCodeListNames.clear();
    OnDemandCodeListCaptions.clear();
    JTypeCodeLists = u"*"_s;
    LastCachedCodeList = -2;
    LastOnDemandCodeList = -2;

    const QString column = selectionColumn.toUpper();
    if (!IsIdentifier(column) || !ProgramSession())
        return false;
    ::TOraQuery q(ProgramSession());
    SetDialectSql(q, {u"Select * from TABNUM"_s, u"where "_s + column + u" >= \"0\""_s,
                      u"order by TTYPNUM"_s});
    if (!RunQuery(q, false, true))
        return false;

    // From here the catalogue counts as loaded, even if TABNUM has no usable row: -1 means loaded
    // but empty, -2 not loaded.
    LastOnDemandCodeList = -1;
    LastCachedCodeList = -1;
    // Set once for the whole load; LoadCodeList clears it at the first failure, so five unreadable
    // tables produce one message.
    ReportMissingTable = true;
    try {
        for (q.First(); !q.Eof(); q.Next()) {
            const QString name = q.FieldByName(u"TTABJMENO"_s).AsString().toUpper();
            const QString caption = q.FieldByName(u"TTABNAZEV"_s).AsString();
            // Only the first character of TTYPNUM decides the kind. Rows with an empty type or an
            // unlisted letter are left out of the catalogue.
            const QString kind = q.FieldByName(u"TTYPNUM"_s).AsString().left(1);
            if (kind.isEmpty())
                continue;
            const QChar letter = kind.at(0);
            if (QStringView(u"EFef").contains(letter)) {
                // Checked before appending, so the 100th list still fits and the 101st stops the
                // load. The break leaves the loop over TABNUM, so later rows of the other kind are
                // not read either.
                if (OnDemandCodeLists.size() >= kOnDemandCodeListCapacity) {
                    ShowMessageBox(QString::fromUtf16(kCodeListCatalogueFull) + name);
                    break;
                }
                OnDemandCodeList rec;
                // The letter's case carries the sort order: lower case means by code, upper case
                // by name. The cached kinds below follow the same rule.
                rec.SortByCode = letter == u'e' || letter == u'f';
                rec.HasFaculty = TableHasColumn(name, kFacultyColumn);
                OnDemandCodeListNames << name;
                OnDemandCodeListCaptions << caption;
                OnDemandCodeLists.push_back(rec);
                LastOnDemandCodeList = static_cast<int>(OnDemandCodeLists.size()) - 1;
            } else if (QStringView(u"IJSijs").contains(letter)) {
                if (CachedCodeLists.size() >= kCachedCodeListCapacity) {
                    ShowMessageBox(QString::fromUtf16(kCodeListCatalogueFull) + name);
                    break;
                }
                // Each name is added with a closing star, and the initial "*" opens the first one:
                // after lists A and B the text is "*A*B*". IsPlainCachedList searches it.
                if (letter == u'J' || letter == u'j')
                    JTypeCodeLists += name + u'*';
                CachedCodeList rec;
                rec.HasFaculty = TableHasColumn(name, kFacultyColumn);
                rec.SortByCode = letter == u'i' || letter == u'j' || letter == u's';
                // The name must be in the list before LoadCodeList runs, because ListTable admits
                // a table that the catalogue knows. The record itself is pushed only after
                // loading, so code called from LoadCodeList must not fetch it by index.
                CachedCodeListNames << name;
                CachedCodeListCaptions << caption;
                // The result is deliberately not tested: a list that could not be read is still
                // pushed, without rows, so that records and names keep the same positions.
                LoadCodeList(name, rec.SortByCode, rec);
                CachedCodeLists.push_back(std::move(rec));
                LastCachedCodeList = static_cast<int>(CachedCodeLists.size()) - 1;
            }
        }
    } catch (const std::exception& e) {
        // A row that cannot be read ends the load; the lists read so far stay.
        ShowMessageBox(QString::fromLocal8Bit(e.what()));
    }
    // Also true when the loop ended early at the capacity limit or on an exception; only a failure
    // to read TABNUM itself or a bad column name gives false.
    return true;
}

bool LoadCodeList(const QString& list, bool sortByCode, CachedCodeList& into)
{
    QString name = list.toUpper();
    if (name == kFacultyPseudoList) {
        // This row is added before any statement runs, so it stays in the record even if reading
        // FAK fails afterwards.
        into.AddRow(InstallationCode, QString(QChar(kCodeValid)),
                    QString::fromUtf16(kWholeInstitutionName), QString());
        if (!MultiFaculty)
            return true;
        // From here on the rows, columns and any error message are those of FAK, although the
        // caller's record stands for FAKX.
        name = kFacultyList;
    }
    const CodeListColumnNames cols = CodeListColumns(name);
    const QString table = ListTable(name);
    Lookup l;
    // "order by 4" refers to the position of the validity expression in the select list, and the
    // loop below reads the columns by position too. Adding or moving a column means changing both.
    const bool ok = !table.isEmpty()
                    && l.Run({u"Select "_s + cols.key + u", "_s + cols.name + u", "_s + cols.english
                                  + u", "_s + ValidityLetterExpression() + u" PLATNOST"_s,
                              u"from "_s + table,
                              // Valid rows first, then the expired ones, then the invalid ones.
                              u"order by 4, "_s + (sortByCode ? cols.key : cols.name)},
                             false);
    if (!ok) {
        if (ReportMissingTable) {
            ReportMissingTable = false;
            ShowMessageBox(u"Tabulka "_s + name
                           + u" neexistuje nebo k ní uživatel nemá žádná práva"_s);
        }
        return false;
    }
    ::TOraQuery& q = l.Query();
    // The select order is key, Czech name, English name, validity, while AddRow takes code,
    // validity, Czech name, English name; hence the indexes 0, 3, 1, 2.
    for (q.First(); !q.Eof(); q.Next())
        into.AddRow(l.Value(0), l.Value(3), l.Value(1), l.Value(2));
    return true;
}

bool ReloadCodeList(const QString& list)
{
    const int c = CachedIndex(list.toUpper());
    if (c < 0)
        return false;
    CachedCodeList& rec = CachedCodeLists.at(static_cast<std::size_t>(c));
    // Set again because an earlier failure may have cleared it; otherwise this reload could fail
    // without a message.
    ReportMissingTable = true;
    // Loaded aside: a list that cannot be read now keeps the rows it had, so that the codes that
    // are still there can be found.
    CachedCodeList fresh;
    // LoadCodeList fills only rows, so the flags have to be carried over or the replacement below
    // would reset them to false.
    fresh.SortByCode = rec.SortByCode;
    fresh.HasFaculty = rec.HasFaculty;
    fresh.IsInum = rec.IsInum;
    if (!LoadCodeList(CachedCodeListNames.at(c), rec.SortByCode, fresh))
        return false;
    // The record is replaced in place, so the list keeps its index in the catalogue. Row numbers
    // taken before the reload may now belong to other codes.
    rec = std::move(fresh);
    return true;
}

void CloseSession()
{
    CachedCodeLists.clear();
    OnDemandCodeLists.clear();
    // The hook runs when the records are already gone but the names are still there, so it must
    // not look up cached lists.
    if (CloseCodeListForms) {
        try {
            CloseCodeListForms();
        } catch (...) {
            // The forms' state goes with the program either way.
        }
    }
    ResetFacultyParams();
    CachedCodeListNames.clear();
    CachedCodeListCaptions.clear();
    OnDemandCodeListNames.clear();
    OnDemandCodeListCaptions.clear();
    JTypeCodeLists = u"*"_s;
    // Back to the values that mean "not loaded", the same as before the first load.
    LastCachedCodeList = -2;
    LastOnDemandCodeList = -2;
    LogSessionLogout();
    SessionInitialized = false;
}

// --- columns and predicates ------------------------------------------------------------------------

CodeListColumnNames CodeListColumns(const QString& list)
{
    const QString name = list.toUpper();
    // These defaults are returned for unknown lists as well; nothing here checks that the table
    // has such columns.
    CodeListColumnNames cols{u"Kod"_s, u"Nazev"_s, u"ANazev"_s};
    if (name == kAkrFdoParam)
        cols.key = u"AFID"_s;
    if (name == kRoomList) {
        cols.name = u"Zkratka"_s;
        cols.english = u"ANazevMistn"_s;
    }
    return cols;
}

QString CodeListTable(const QString& list) { return ListTable(list); }

bool IsCodeListIdentifier(const QString& name) { return IsIdentifier(name.toUpper()); }

QString CodeListFacultyCondition(const QString& list, const QString& faculty)
{
    // All four conditions must hold. The plain flags are tested first, so a single-faculty
    // installation or an empty faculty never reaches CodeListHasFaculty, which may have to ask
    // about the table's columns.
    if (MultiFaculty && !faculty.isEmpty() && CodeListHasFaculty(list.toUpper())
        && !IsSharedRoomList(list))
        return FacultyCondition(faculty);
    return {};
}

bool CodeListHasFaculty(const QString& list)
{
    const QString name = list.toUpper();
    // For catalogue lists the answer is the flag recorded at load time; only a list outside the
    // catalogue is checked against its table on each call.
    if (const int c = CachedIndex(name); c >= 0)
        return CachedCodeLists.at(static_cast<std::size_t>(c)).HasFaculty;
    if (const int o = OnDemandIndex(name); o >= 0)
        return OnDemandCodeLists.at(static_cast<std::size_t>(o)).HasFaculty;
    return TableHasColumn(name, kFacultyColumn);
}

bool IsInumCodeList(const QString& list)
{
    const QString name = list.toUpper();
    if (const int c = CachedIndex(name); c >= 0)
        return CachedCodeLists.at(static_cast<std::size_t>(c)).IsInum;
    if (const int o = OnDemandIndex(name); o >= 0)
        return OnDemandCodeLists.at(static_cast<std::size_t>(o)).IsInum;
    // A list outside the catalogue is kept in the shared code table when that table has rows of it
    // (whether the list's own table has a faculty column says nothing about where it is kept).
    if (name.isEmpty())
        return false;
    Lookup l;
    // Opened directly instead of through RunQuery, so a failing statement quietly means "no" and
    // shows no report.
    return l.Open({u"select INUM from INUM"_s, u"where INUM = "_s + DialectLiteral(name)})
           && l.HasRow();
}

bool IsPlainCachedList(const QString& list)
{
    const QString name = list.toUpper();
    // The cached check comes first because an unknown list is not in the star list either and
    // would otherwise pass as plain.
    return CachedIndex(name) >= 0 && !InStarList(name, JTypeCodeLists);
}

bool IsKnownCodeList(const QString& list)
{
    const QString name = list.toUpper();
    return CachedIndex(name) >= 0 || OnDemandIndex(name) >= 0;
}

bool IsCachedCodeList(const QString& list) { return CachedIndex(list.toUpper()) >= 0; }

bool IsOnDemandCodeList(const QString& list) { return OnDemandIndex(list.toUpper()) >= 0; }

bool IsSharedRoomList(const QString& list)
{
    return (list == u"BUDOVA"_s || list == u"MISTN"_s) && CurrentFaculty == kSharedRoomFaculty;
}

// --- lookups -------------------------------------------------------------------------------------------

QString CodeValidity(const QString& list, const QString& code, const ComboItemText& combo,
                     int itemIndex)
{
    const QString unknown{QChar(kCodeUnknown)};
    const QString name = list.toUpper();
    const int c = CachedIndex(name);
    // An item index below -1 lets a caller bypass the cache: passing -2 asks the database for the
    // current validity even when the list is cached.
    if (c < 0 || itemIndex < -1) {
        if (code.isEmpty())
            return unknown;
        const QString table = ListTable(name);
        if (table.isEmpty()) {
            StdMessage(kStdMessageNoSuchList, name);
            return unknown;
        }
        const CodeListColumnNames cols = CodeListColumns(name);
        Lookup l;
        // A failed statement and a missing row both give "9", but only the failure is reported to
        // the user.
        if (!l.Run({u"Select "_s + ValidityLetterExpression() + u" PLATNOST"_s, u"from "_s + table,
                    KeyEquals(cols, code)},
                   true, QString::fromUtf16(kLookupErrorTitle))
            || !l.HasRow())
            return unknown;
        const QString letter = l.Value(0).left(1);
        return letter.isEmpty() ? unknown : letter;
    }
    const CachedCodeList& rec = CachedCodeLists.at(static_cast<std::size_t>(c));
    // With a combo the code is ignored and the item index alone selects the row, so the combo's
    // items must stand in the order of the cached rows.
    if (combo) {
        if (itemIndex >= 0 && itemIndex < rec.Validity.size())
            return rec.Validity.at(itemIndex);
        // Reached for indexes outside the rows. If FAK has 10 rows, item 10 is beyond them, and it
        // is valid only when its text is the name of the whole institution. Index -1, no
        // selection, stays unknown.
        if (itemIndex != -1 && name == kFacultyList
            && combo(itemIndex) == QString::fromUtf16(kWholeInstitutionName))
            return QString(QChar(kCodeValid));
        return unknown;
    }
    const int row = rec.RowOf(code);
    return row >= 0 ? rec.Validity.at(row) : unknown;
}

QString CodeText(const QString& list, const QString& code) { return CodeName(list, code, false); }

QString CodeTextEnglish(const QString& list, const QString& code)
{
    return CodeName(list, code, true);
}

QString CodeTextOfCharAt(const QString& text, const QString& list, int position, bool english)
{
    // Positions count from 1, so position 2 of "ABC" becomes offset 1 and gives the code "B".
    // Position 0 or 4 gives an empty text.
    if (position < 1 || position > text.size())
        return {};
    const QString code = text.mid(position - 1, 1);
    return english ? CodeTextEnglish(list, code) : CodeText(list, code);
}

QString CodeTextOfFaculty(const QString& list, const QString& faculty, const QString& code)
{
    const QString name = list.toUpper();
    // A cached list is refused here too, with the same message as an unknown one, and this is
    // checked before the empty code.
    if (OnDemandIndex(name) < 0) {
        StdMessage(kStdMessageNoSuchList, name);
        return {};
    }
    if (code.isEmpty())
        return {};
    QString result = u"??? "_s + code + u'/' + faculty;
    const QString table = ListTable(name);
    if (table.isEmpty())
        return result;
    const CodeListColumnNames cols = CodeListColumns(name);
    Lookup l;
    if (l.Run({u"Select "_s + cols.name, u"from "_s + table, KeyEquals(cols, code),
               FacultyCondition(faculty)},
              false)
        && l.HasRow())
        result = l.Value(0);
    return result;
}

QString CodeByAbbreviation(const QString& list, const QString& faculty, const QString& abbreviation)
{
    const QString fac = faculty.trimmed();
    const QString abbr = abbreviation.trimmed();
    const QString name = list.toUpper();
    if (OnDemandIndex(name) < 0) {
        StdMessage(kStdMessageNoSuchList, name);
        return {};
    }
    if (abbr.isEmpty())
        return {};
    QString result = u"???"_s;
    const QString table = ListTable(name);
    if (table.isEmpty())
        return result;
    const CodeListColumnNames cols = CodeListColumns(name);
    QStringList sql{u"Select "_s + cols.key, u"from "_s + table,
                    u"where ZKRATKA = "_s + DialectLiteral(abbr)};
    // A faculty that is empty after trimming leaves the search open to all faculties. The first
    // row returned is used, and the statement sets no order.
    if (!fac.isEmpty())
        sql << FacultyCondition(fac);
    Lookup l;
    if (l.Run(sql, false) && l.HasRow())
        result = l.Value(0);
    return result;
}

QString CodeColumnValue(const QString& list, const QString& code, const QString& column)
{
    const QString table = ListTable(list);
    // The column name goes into the statement as an identifier, not as a literal, so it must pass
    // the same form check as a table name.
    const bool columnOk = IsIdentifier(column.toUpper());
    Lookup l;
    const bool ok = !table.isEmpty() && columnOk
                    && l.Run({u"Select "_s + column + u" from "_s + table,
                              KeyEquals(CodeListColumns(list), code)},
                             false);
    // Finds the message after the failure: first a list that is not on demand, then a missing
    // column. If neither applies, the failure passes without a message and the result is empty.
    if (!ok) {
        // The list is compared as given here: a name in another letter case is not the catalogue's.
        if (!OnDemandCodeListNames.contains(list))
            StdMessage(kStdMessageNoSuchList, list);
        else if (!TableHasColumn(list, column))
            ShowMessageBox(u"V číselníku "_s + list + u" chybí sloupec "_s + column + u'.');
        return {};
    }
    return l.HasRow() ? l.Value(0) : QString();
}

bool CodeExists(const QString& list, const QString& code, const QString& faculty,
                const QString& extraCondition, const QDateTime& validOn, bool required,
                bool useLike, bool showMessages)
{
    if (code.isEmpty())
        return !required;
    const QString fac = faculty.trimmed();
    const QString name = list.toUpper();
    // The answer from memory looks only for the exact code; validOn and useLike play no part in
    // it. An extra condition, or a faculty given for a list that has faculties, leads to the
    // statement instead.
    if (const int c = CachedIndex(name); c >= 0 && extraCondition.isEmpty()) {
        const CachedCodeList& rec = CachedCodeLists.at(static_cast<std::size_t>(c));
        if (!rec.HasFaculty || fac.isEmpty())
            return rec.RowOf(code) >= 0;
    }

    // Common exit for a refused table name and a failed statement, so both look alike to the
    // caller.
    auto failed = [&] {
        if (showMessages)
            StdMessage(kStdMessageListUnreadable, name);
        return false;
    };
    const QString table = ListTable(name);
    if (table.isEmpty())
        return failed();
    const CodeListColumnNames cols = CodeListColumns(name);
    QStringList sql{u"Select "_s + cols.key, u"from "_s + table,
                    u"where "_s + cols.key + (useLike ? u" like "_s : u" = "_s)
                        + DialectLiteral(code)};
    if (!IsZeroOrNone(validOn)) {
        // Valid on that day: not expired at its start, the same rule as for today.
        sql << u"and (DDO is null or DDO >= "_s
                   + SqlDateTime(QDateTime(validOn.date(), QTime(0, 0))) + u')';
    }
    if (const QString facultyCondition = CodeListFacultyCondition(list, fac);
        !facultyCondition.isEmpty())
        sql << facultyCondition;
    // The parentheses keep an "or" inside the extra condition from detaching it from the key test,
    // because "and" binds more tightly. The text itself is inserted unchanged.
    if (!extraCondition.isEmpty())
        sql << u"and ("_s + extraCondition + u')';
    Lookup l;
    // Opened without RunQuery, so there is no reconnect or report; a failure is shown only through
    // message 21 when showMessages is set. A statement that finds no row is not a failure and just
    // gives false.
    if (!l.Open(sql))
        return failed();
    return l.HasRow();
}

}  // namespace lumo
