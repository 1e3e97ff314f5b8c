/*
 * Runs the database queries behind a code-list picker, all on the program's current session. The
 * picker's own rows stay open in the long-lived QVyberNum, while the other queries use a local
 * query object and hand back copied values. Each statement is built first, then its parameters are
 * bound by name, then it is run, because the parameters must match the text. Most lookups return
 * an optional, so that a query that could not run stays distinct from one that found nothing.
 */
#include "foundation/codelist/_NumPicker_db.h"

#include "foundation/catalog/_Num.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_InitSession.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

// Flags are stored as the text A or N. loadRememberedFilter compares with A, so a null or other
// value reads back as false.
QString AN(bool flag) { return flag ? u"A"_s : u"N"_s; }

// An id that is empty, not numeric or too large for 64 bits binds null instead of raising an
// error. For example "123" binds 123, while "" and "12a" bind null, and a comparison with null in
// a where clause matches no row.
void BindPersonId(ora::TOraQuery& q, const QString& name, const QString& id)
{
    bool number = false;
    const qint64 n = id.toLongLong(&number);
    if (number)
        q.ParamByName(name).SetAsInteger(n);
    else
        q.ParamByName(name).Clear();
}

void BindAll(ora::TOraQuery& q, const QList<TSqlBind>& binds)
{
    for (const TSqlBind& b : binds)
        q.ParamByName(b.name).SetAsString(b.value);
}

// Loading and inserting share this binding, so a saved filter is found again under the same four
// columns.
void BindKey(ora::TOraQuery& q, const TRememberedFilterKey& key)
{
    BindPersonId(q, u"FOIDENT"_s, key.foident);
    q.ParamByName(u"FIDXX"_s).SetAsInteger(key.fidxx);
    q.ParamByName(u"APLIKACE"_s).SetAsString(key.aplikace);
    q.ParamByName(u"CISELNIK"_s).SetAsString(key.ciselnik);
}

}  // namespace

// The user, role and application are read from the session globals at the time of the call, so the
// key follows the current login. Upper-casing the list name makes "abc" and "ABC" share one
// remembered filter.
TRememberedFilterKey RememberedFilterKeyOf(const QString& list)
{
    return {UserOident, RoleMemoId, QString(AppKind), list.toUpper()};
}

TSessionNumPickerDatabase::TSessionNumPickerDatabase() : QVyberNum(nullptr) {}

// The session is compared on each use, so a query that outlives a session moves to its
// replacement. The program session may be null, which openRows checks afterwards.
void TSessionNumPickerDatabase::onSession(::TOraQuery& q)
{
    if (q.Session() != ProgramSession())
        q.SetSession(ProgramSession());
}

bool TSessionNumPickerDatabase::openRows(const TPickerStatement& statement, const QString& list)
{
    // The query is reused from list to list, so earlier rows must be closed before its session and
    // text change.
    QVyberNum.Close();
    onSession(QVyberNum);
    if (!QVyberNum.Session())
        return false;
    if (!SetDialectSql(QVyberNum, statement.sql))
        return false;
    try {
        // All values are bound as strings, and a bind name that the statement lacks raises an
        // exception, which is shown to the user and ends the opening.
        BindAll(QVyberNum, statement.binds);
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromUtf16(kPickerErrorTitle) + u": "_s
                       + QString::fromUtf8(e.what()));
        return false;
    }
    // The dump comes after binding and before running, so a statement that then fails has still
    // been written out.
    if (IsDeveloperLogin())
        DumpSql(QVyberNum, u"vyber z ciselniku_"_s + list, u"txt"_s);
    return RunQuery(QVyberNum, false, true, QString::fromUtf16(kPickerErrorTitle));
}

// An empty list means that no columns are described for this code list; nullopt means that the
// question could not be answered.
std::optional<QList<TColumnMetaRow>> TSessionNumPickerDatabase::columnMetadata(const QString& list)
{
    if (!ProgramSession())
        return std::nullopt;
    ::TOraQuery q(ProgramSession());
    // The loop below reads the fields by position, so the order of the selected columns must match
    // the order of the TColumnMetaRow members.
    SetDialectSql(q, {u"Select SLOUPEC, TYPSL, PARNAZEV, PARLABEL, ODKAZ, KONTROLA, POHLED"_s,
                      u"  from TABULKY where TABULKA = :TABULKA order by CISLO"_s});
    q.ParamByName(u"TABULKA"_s).SetAsString(list.toUpper());
    if (!RunQuery(q, false, true))
        return std::nullopt;
    QList<TColumnMetaRow> rows;
    for (q.First(); !q.Eof(); q.Next())
        rows << TColumnMetaRow{q.Fields(0).AsString(), q.Fields(1).AsString(),
                               q.Fields(2).AsString(), q.Fields(3).AsString(),
                               q.Fields(4).AsString(), q.Fields(5).AsString(),
                               q.Fields(6).AsString()};
    return rows;
}

std::optional<bool> TSessionNumPickerDatabase::hasFavourites(const QString& list,
                                                             const QString& faculty)
{
    if (!ProgramSession())
        return std::nullopt;
    ::TOraQuery q(ProgramSession());
    QStringList sql{u"Select NKFKOD from NUMKODFAK where NKFNUM = :NKFNUM"_s};
    // The faculty condition and its parameter are added under the same test; binding a name that
    // is not in the text would fail. Without a faculty, a favourite of any faculty counts.
    if (!faculty.isEmpty())
        sql << u"   and NKFFAK = :NKFFAK"_s;
    SetDialectSql(q, sql);
    q.ParamByName(u"NKFNUM"_s).SetAsString(list.toUpper());
    if (!faculty.isEmpty())
        q.ParamByName(u"NKFFAK"_s).SetAsString(faculty);
    // A list without favourites, or a table that cannot be read, only hides the box.
    if (!RunQuery(q, false, false))
        return std::nullopt;
    return !q.IsEmpty();
}

// When nothing has been remembered, a default filter is returned, not nullopt, so the caller can
// tell a first use from a failed read.
std::optional<TRememberedFilter>
TSessionNumPickerDatabase::loadRememberedFilter(const QString& list)
{
    if (!ProgramSession())
        return std::nullopt;
    ::TOraQuery q(ProgramSession());
    SetDialectSql(q, {u"Select * from FILTRCISELNIK"_s,
                      u" where FOIDENT = :FOIDENT and FIDXX = :FIDXX"_s,
                      u"   and APLIKACE = :APLIKACE and CISELNIK = :CISELNIK order by ID"_s});
    BindKey(q, RememberedFilterKeyOf(list));
    if (!RunQuery(q, false, true))
        return std::nullopt;
    TRememberedFilter f;
    if (q.IsEmpty())
        return f;
    // Rows come ordered by ID, so if several share the key, the lowest wins: with IDs 7 and 12,
    // row 7 is loaded, and a later save with that id updates row 7.
    q.First();
    const auto text = [&q](const char16_t* name) {
        return q.FieldByName(QString::fromUtf16(name)).AsString();
    };
    f.id = q.FieldByName(u"ID"_s).AsLargeInt();
    f.active = text(u"AKTIVNI") == u"A";
    f.kod = text(u"KOD");
    f.nazev = text(u"NAZEV");
    f.polozka3 = text(u"POLOZKA3");
    f.presnaShoda = text(u"PRESNASHODA") == u"A";
    f.neplatneZaznamy = text(u"NEPLATNEZAZNAMY") == u"A";
    f.nejpouzivanejsi = text(u"NEJPOUZIVANEJSI") == u"A";
    f.vsechny = text(u"VSECHNY") == u"A";
    return f;
}

// Returns the ID of the stored row, or -1 on failure. A negative f.id inserts a new row; zero or
// above updates that row.
qint64 TSessionNumPickerDatabase::saveRememberedFilter(const QString& list,
                                                       const TRememberedFilter& f)
{
    if (!ProgramSession())
        return -1;
    ::TOraQuery q(ProgramSession());
    const bool insert = f.id < 0;
    if (insert)
        SetDialectSql(q, {u"insert into FILTRCISELNIK (ID, FOIDENT, FIDXX, APLIKACE, CISELNIK,"_s,
                          u"  AKTIVNI, KOD, NAZEV, POLOZKA3, FAKULTA, PRESNASHODA,"_s,
                          u"  NEPLATNEZAZNAMY, NEJPOUZIVANEJSI, VSECHNY, XDT, XKDO)"_s,
                          u"values (0, :FOIDENT, :FIDXX, :APLIKACE, :CISELNIK, :AKTIVNI, :KOD,"_s,
                          u"  :NAZEV, :POLOZKA3, NULL, :PRESNASHODA, :NEPLATNEZAZNAMY,"_s,
                          u"  :NEJPOUZIVANEJSI, :VSECHNY, SYSDATE, :XKDO)"_s});
    else
        SetDialectSql(q, {u"update FILTRCISELNIK set AKTIVNI = :AKTIVNI, KOD = :KOD,"_s,
                          u"  NAZEV = :NAZEV, POLOZKA3 = :POLOZKA3, FAKULTA = NULL,"_s,
                          u"  PRESNASHODA = :PRESNASHODA, NEPLATNEZAZNAMY = :NEPLATNEZAZNAMY,"_s,
                          u"  NEJPOUZIVANEJSI = :NEJPOUZIVANEJSI, VSECHNY = :VSECHNY,"_s,
                          u"  XDT = SYSDATE, XKDO = :XKDO"_s, u" where ID = :ID"_s});
    try {
        // Only an insert writes the user, role, application and list. An update finds its row by
        // ID alone and ignores the list argument.
        if (insert)
            BindKey(q, RememberedFilterKeyOf(list));
        else
            q.ParamByName(u"ID"_s).SetAsInteger(f.id);
        q.ParamByName(u"AKTIVNI"_s).SetAsString(AN(f.active));
        q.ParamByName(u"KOD"_s).SetAsString(f.kod);
        q.ParamByName(u"NAZEV"_s).SetAsString(f.nazev);
        q.ParamByName(u"POLOZKA3"_s).SetAsString(f.polozka3);
        q.ParamByName(u"PRESNASHODA"_s).SetAsString(AN(f.presnaShoda));
        q.ParamByName(u"NEPLATNEZAZNAMY"_s).SetAsString(AN(f.neplatneZaznamy));
        q.ParamByName(u"NEJPOUZIVANEJSI"_s).SetAsString(AN(f.nejpouzivanejsi));
        q.ParamByName(u"VSECHNY"_s).SetAsString(AN(f.vsechny));
        q.ParamByName(u"XKDO"_s).SetAsString(DbLogin);
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromUtf8(e.what()));
        return -1;
    }
    // The insert supplies 0 as ID, so the caller must take the row's ID from this result.
    if (insert)
        return ExecReturning(q, u"ID"_s);
    return RunQuery(q, true, true) ? f.id : -1;
}

// A failed query and a request type without attachments both give false.
bool TSessionNumPickerDatabase::requestTypeHasAttachments(const QString& code)
{
    if (!ProgramSession())
        return false;
    ::TOraQuery q(ProgramSession());
    QStringList sql{u"Select 1 from PRTYP2PRILOHY"_s,
                    u" where PRTYP is null and SysDate between DOD and DDO"_s,
                    u"   and TYPZADOSTI = :KOD"_s};
    // The faculty condition applies only when the current faculty differs from the installation
    // code; the same flag guards the bind below.
    const bool belowInstitution = CurrentFaculty != InstallationCode;
    if (belowInstitution)
        sql << u"   and Nvl(FAKULTA, \"-\") <> :FAKULTA"_s;
    SetDialectSql(q, sql);
    q.ParamByName(u"KOD"_s).SetAsString(code);
    if (belowInstitution)
        q.ParamByName(u"FAKULTA"_s).SetAsString(CurrentFaculty);
    return RunQuery(q, false, true) && !q.IsEmpty();
}

// The server's date is preferred. A missing session, a closed connection and an exception all fall
// through to the local date.
QDate TSessionNumPickerDatabase::today()
{
    try {
        if (ProgramSession() && ProgramSession()->Connected())
            return ServerNow().date();
    } catch (const std::exception&) {
        // The workstation's date stands in for a database that cannot tell it.
    }
    return QDate::currentDate();
}

std::optional<QList<TFieldDefinition>>
TSessionNumPickerDatabase::fieldDefinitions(const QString& table)
{
    if (!ProgramSession())
        return std::nullopt;
    ::TOraQuery q(ProgramSession());
    // The condition is never true, so no rows are fetched, yet the result still describes every
    // column. The table name is part of the text because an identifier cannot be bound.
    SetDialectSql(q, {u"Select * from "_s + table, u" where 1 = 0"_s});
    if (!RunQuery(q, false, true, QString::fromUtf16(kPickerErrorTitle)))
        return std::nullopt;
    QList<TFieldDefinition> fields;
    for (int i = 0; i < q.FieldCount(); ++i)
        fields << TFieldDefinition{q.Fields(i).FieldName().toUpper(), q.Fields(i).Size()};
    return fields;
}

// True or false tells whether the code exists; nullopt means that the list has no known table,
// there is no session or the query failed.
std::optional<bool> CodeRowExists(const QString& list, const QString& code, const QString& faculty,
                                  bool facultyInKey)
{
    const QString table = CodeListTable(list);
    if (table.isEmpty() || !ProgramSession()) {
        StdMessage(5, list.toUpper());
        return std::nullopt;
    }
    const QString key = CodeListColumns(list).key;
    ::TOraQuery q(ProgramSession());
    QStringList sql{u"Select "_s + key + u" from "_s + table, u" where "_s + key + u" = :KOD"_s};
    const bool byFaculty = MultiFaculty && facultyInKey;
    // A row with no faculty counts for every faculty: for "F1", rows with F1 or null match, and a
    // row with F2 does not.
    if (byFaculty)
        sql << u"   and Nvl(FAKULTA, :FAKULTA) = :FAKULTA"_s;
    SetDialectSql(q, sql);
    q.ParamByName(u"KOD"_s).SetAsString(code);
    if (byFaculty)
        q.ParamByName(u"FAKULTA"_s).SetAsString(faculty);
    if (!RunQuery(q, false, true, QString::fromUtf16(kPickerErrorTitle)))
        return std::nullopt;
    return !q.IsEmpty();
}

}  // namespace lumo
