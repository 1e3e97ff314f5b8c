/*
 * Carries out the sign-in's database work on the program's one session, which is looked up anew
 * for each piece of work and not held here. The first queries after the connect go through
 * OpenForSignIn and pass their exceptions on, while the role and settings queries go through
 * RunQuery and answer with an empty optional or false. LoadUserSettings needs the user and role
 * globals set beforehand; it fills the shared settings holder and RoleMemoId, on which the later
 * saving of notepad and bookmarks relies. A save rewrites one section of a stored memo, and the
 * copy in memory follows once the database has accepted it. SignIn puts the pieces in order and
 * starts the run.
 */
#include "foundation/signin/_login_db.h"

#include "foundation/catalog/_FlistTB.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_DirectSql.h"
#include "foundation/session/_InitSession.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_RequestTransaction.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/session/_SessionRec.h"
#include "foundation/signin/_Eprofil.h"
#include "foundation/signin/_InstallSettings.h"
#include "foundation/signin/_Prava.h"
#include "foundation/signin/_login_form.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/sql/_SqlDialect.h"

#include "platform/db/OraSession.h"

#include <optional>
#include <stdexcept>

namespace lumo {

using namespace Qt::StringLiterals;

namespace {

// Opens a query of the sign-in's first steps, whose failures the sign-in reports itself, some with
// the database's own message, which RunQuery does not hand back. The failure is dumped as RunQuery
// dumps it and passed on. The session has just been connected, so there is nothing to reconnect.
void OpenForSignIn(ora::TOraQuery& q)
{
    // The check stands outside the try block: a statement with unprepared lines is refused before
    // it reaches the database, and no script is dumped for it.
    if (HasUnpreparedLines(q.SQL()))
        throw std::runtime_error(QString::fromUtf16(kUnpreparedStatement).toStdString());
    try {
        q.Open();
    } catch (const std::exception&) {
        // The script is saved before the exception goes on. The bare throw keeps the exception's
        // type and text, so the sign-in can still show the database's message.
        SaveScriptFile(ErrorDumpPath(), StatementScript(q));
        throw;
    }
}

// A person id as the SQL text may hold it: a whole number, written back in its plain form.
std::optional<QString> IdText(const QString& id)
{
    // " 42 " gives "42" and "007" gives "7"; an empty text, "12a" or a number beyond 64 bits gives
    // none. Since the number is written back and the input is not reused, the result can be joined
    // to the SQL text without quotes.
    bool ok = false;
    const qlonglong value = id.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return QString::number(value);
}

QString Text(const ora::TOraQuery& q, const QString& field)
{
    return q.FieldByName(field).AsString();
}

}  // namespace

// --- the connection ------------------------------------------------------------------------------

QString TSessionLoginDatabase::connect(const QString& dbUser, const QString& password)
{
    // Name and password must be on the session before Connect. The name returned is the one the
    // session reports after connecting, not a copy of dbUser.
    ora::TOraSession& s = RequireProgramSession();
    s.SetUsername(dbUser);
    s.SetPassword(password);
    s.Connect();
    return s.ConnectedUser();
}

void TSessionLoginDatabase::disconnect()
{
    // Without a session, or with one already closed, this does nothing, so it can be called again
    // on any path that gives the sign-in up.
    if (ora::TOraSession* s = ProgramSession(); s && s->Connected())
        s->Disconnect();
}

bool TSessionLoginDatabase::connected() const
{
    // ProgramSession and not RequireProgramSession: the question may be asked before there is a
    // session, and the answer is then false.
    const ora::TOraSession* s = ProgramSession();
    return s && s->Connected();
}

QString TSessionLoginDatabase::serverAlias() const
{
    const ora::TOraSession* s = ProgramSession();
    return s ? s->Server() : QString();
}

// --- user and installation -----------------------------------------------------------------------

void TSessionLoginDatabase::readFeatureSwitches(
    const std::function<void(const FeatureSwitchRow&)>& add)
{
    ::TOraQuery q(&RequireProgramSession());
    SetDialectSql(q, {u"select * from KETOLREAL order by ketol_id"_s});
    OpenForSignIn(q);
    for (q.First(); !q.Eof(); q.Next())
        add({Text(q, u"KETOL_ID"_s), Text(q, u"KROK"_s), Text(q, u"STAV"_s)});
}

std::optional<LoginUserRow> TSessionLoginDatabase::findUser(const QString& login)
{
    ::TOraQuery q(&RequireProgramSession());
    // The statement is in the program's own dialect, with text literals in double quotes. It has
    // to pass through SetDialectSql, because Oracle itself would read "T" as a column name. The
    // login is quoted by DialectLiteral for the same reason.
    SetDialectSql(
        q,
        {
            u"Select U.OIDENT, U.OLOGIN, U.OIDOS, U.OPRIJMENI, U.OJMENO, U.OTITUL, U.OTITULZA, 2 OX"_s,
            u"  from OSOBAUZIV U join OSOBALOGIN L on L.OIDENT = U.OIDENT"_s,
            u" where L.DBLOGIN = \"T\""_s,
            u"   and U.OLOGIN = "_s + DialectLiteral(login),
        });
    OpenForSignIn(q);
    if (q.Eof())
        return std::nullopt;
    return LoginUserRow{Text(q, u"OIDENT"_s), Text(q, u"OLOGIN"_s), Text(q, u"OIDOS"_s)};
}

QString TSessionLoginDatabase::serverHost()
{
    ::TOraQuery q(&RequireProgramSession());
    SetDialectSql(q, {u"Select Lower(sys_context(\"USERENV\",\"SERVER_HOST\")) from dual"_s});
    OpenForSignIn(q);
    // The column is an expression without an alias, so it is read by position. No row gives an
    // empty host name, not an error.
    return q.Eof() ? QString() : q.Fields(0).AsString();
}

std::optional<ParinstRow> TSessionLoginDatabase::installation()
{
    ::TOraQuery q(&RequireProgramSession());
    SetDialectSql(q, {u"Select * from PARINST"_s});
    OpenForSignIn(q);
    if (q.Eof())
        return std::nullopt;
    ParinstRow row;
    row.PITAG = Text(q, u"PITAG"_s);
    row.PIMULTI = Text(q, u"PIMULTI"_s);
    row.PISPRAVCEEMAIL = Text(q, u"PISPRAVCEEMAIL"_s);
    row.PIOSOBASLUC = Text(q, u"PIOSOBASLUC"_s);
    row.piVlastniOboryProStaz = Text(q, u"PIVLASTNIOBORYPROSTAZ"_s);
    row.PIPROSTREDI = Text(q, u"PIPROSTREDI"_s);
    row.PIJENTEST = Text(q, u"PIJENTEST"_s);
    row.PIBODYDLESPLCELK = Text(q, u"PIBODYDLESPLCELK"_s);
    row.PISPLNDLEREQ = Text(q, u"PISPLNDLEREQ"_s);
    row.PIBLOKACEUSTAV = Text(q, u"PIBLOKACEUSTAV"_s);
    row.PIDPREDLIM = Text(q, u"PIDPREDLIM"_s);
    row.PISVERZE = Text(q, u"PISVERZE"_s);
    // The version is taken from the row the query still stands on, so this must come before q
    // closes or moves. AppKind selects the program whose minimum version and deadline are wanted.
    row.version = ParinstVersionOf(q, AppKind);
    return row;
}

bool TSessionLoginDatabase::minimalVersionAllows(const ParinstVersion& version)
{
    return SignInVersionAllows(version);
}

QList<FacultyRow> TSessionLoginDatabase::faculties()
{
    ::TOraQuery q(&RequireProgramSession());
    SetDialectSql(q, {u"Select KOD, NAZEV from FAK order by KOD"_s});
    OpenForSignIn(q);
    QList<FacultyRow> rows;
    for (q.First(); !q.Eof(); q.Next())
        rows << FacultyRow{Text(q, u"KOD"_s), Text(q, u"NAZEV"_s)};
    return rows;
}

// --- session records -----------------------------------------------------------------------------

void TSessionLoginDatabase::logSessionLogin() { LogSessionLogin(); }

void TSessionLoginDatabase::logSessionLogout() { LogSessionLogout(); }

// Gives the session records two callbacks: one runs a statement, the other tells whether there is
// a connection. Both look the session up when called and capture nothing, so no pointer to an old
// session is kept.
void InstallSessionRecordExecutor()
{
    SessionRecords().setExecutor(
        [](const SessionStatement& statement) {
            // Without a session the record is dropped silently.
            ora::TOraSession* session = ProgramSession();
            if (!session)
                return;
            // Plain Oracle text: the record's values are bound, never part of the text.
            ::TOraQuery q(session);
            q.SetSQLText(statement.sql);
            // The parameters are found by their names in the statement, so its text has to be set
            // first.
            for (const auto& [name, value] : statement.params)
                q.ParamByName(name).SetAsString(value);
            // The result is not looked at: a record that RunQuery could not write does not hold up
            // the step that sent it.
            RunQuery(q, true, false);
        },
        [] {
            const ora::TOraSession* session = ProgramSession();
            return session && session->Connected();
        });
}

// --- roles ---------------------------------------------------------------------------------------

std::optional<QList<RoleRow>> TSessionLoginDatabase::roles(bool allUsers, const QString& userOident)
{
    ::TOraQuery q(&RequireProgramSession());
    // The owner account's list joins the logins and sorts by them first, so one user's roles stand
    // together. The other list is limited to one person and sorted by role name.
    if (allUsers) {
        SetDialectSql(q, {
                             u"Select XRole, Xref, XFakulta, XUstav, Xnazev, XOIdent, OLOGIN"_s,
                             u"  from XX join OSOBAUZIV on XOIDENT = OIDENT"_s,
                             u" order by OLOGIN, XNAZEV"_s,
                         });
    } else {
        // A bad person id is thrown and not returned as none, because none tells the caller that
        // the failure has already been reported.
        const std::optional<QString> person = IdText(userOident);
        if (!person)
            throw std::runtime_error(
                (QString::fromUtf16(kPersonIdInvalid) + userOident).toStdString());
        SetDialectSql(q, {
                             u"Select XRole, Xref, XFakulta, XUstav, Xnazev, XOIdent"_s,
                             u"  from XX"_s,
                             u" where XOIDENT = "_s + *person,
                             u" order by XNAZEV"_s,
                         });
    }
    // None stands for a failed query; a person without roles gives an empty list instead.
    if (!RunQuery(q, false, true, u"Chyba XX"_s))
        return std::nullopt;
    QList<RoleRow> rows;
    for (q.First(); !q.Eof(); q.Next()) {
        RoleRow r;
        r.XROLE = Text(q, u"XROLE"_s);
        r.XREF = Text(q, u"XREF"_s);
        r.XFAKULTA = Text(q, u"XFAKULTA"_s);
        r.XUSTAV = Text(q, u"XUSTAV"_s);
        r.XNAZEV = Text(q, u"XNAZEV"_s);
        r.XOIDENT = Text(q, u"XOIDENT"_s);
        // The query for a single person does not select OLOGIN, so the field is asked for just in
        // the owner account's list.
        if (allUsers)
            r.OLOGIN = Text(q, u"OLOGIN"_s);
        rows << r;
    }
    return rows;
}

bool TSessionLoginDatabase::loadRoleRights(const QString& roleId, bool facultyRestricted)
{
    ::TOraQuery q(&RequireProgramSession());
    return LoadRoleRights(q, roleId, facultyRestricted);
}

// --- the role choice -----------------------------------------------------------------------------

bool TSessionLoginDatabase::initSession() { return InitSession(); }

bool TSessionLoginDatabase::loadUserSettings() { return LoadUserSettings(); }

bool TSessionLoginDatabase::loadProfile(int roleMemoId, const QString& module)
{
    ::TOraQuery q(&RequireProgramSession());
    return ExeProfil().NactiZDB(&q, roleMemoId, module);
}

std::optional<bool> TSessionLoginDatabase::attribEnrolmentLimits(const QString& faculty,
                                                                 bool onlyFaculty)
{
    ::TOraQuery q(&RequireProgramSession());
    QStringList sql = {
        u"Select POCETZAPISU"_s,
        u"  from ATRIB"_s,
        u" where POCETZAPISU is not null"_s,
    };
    // The text above already has its where clause, so the faculty condition can simply be appended
    // with "and".
    if (onlyFaculty)
        sql << u"   and FAKULTA = "_s + DialectLiteral(faculty);
    SetDialectSql(q, sql);
    // A failure leaves the flag as it is; nobody needs to be told.
    if (!RunQuery(q, false, false))
        return std::nullopt;
    // One row is enough and its value is not read: the query itself leaves out rows where
    // POCETZAPISU is null.
    return !q.Eof();
}

// --- user settings -------------------------------------------------------------------------------

TUserSettingsHolder& UserSettingsHolder()
{
    // Created at the first call and shared from then on, so loading and saving work on the same
    // notepad and bookmarks.
    static TUserSettingsHolder holder;
    return holder;
}

// Reads the user's memo from UZMEMO and the role's memo from XX, then splits both in one go.
// UserOident, RoleId, RoleFaculty, RoleRef and RoleUnit must already describe the chosen role.
// False means that the role choice cannot go on.
bool LoadUserSettings()
{
    // The role line's parser turns the stored placeholder "---" into an empty text, and in Oracle
    // a comparison with an empty text matches no row. Reference and unit therefore go through
    // StoredRoleValue before they are compared with the columns.
    const QString roleRef = StoredRoleValue(RoleRef);
    const QString roleUnit = StoredRoleValue(RoleUnit);
    const std::optional<QString> person = IdText(UserOident);
    if (!person) {
        ShowMessageBox(QString::fromUtf16(kPersonIdInvalid) + UserOident);
        return false;
    }

    ::TOraQuery q(&RequireProgramSession());
    SetDialectSql(q, {
                         u"Select UMemo"_s,
                         u"  from UZMEMO"_s,
                         u" where UOIDENT = "_s + *person,
                     });
    if (!RunQuery(q))
        return false;
    // No row: an empty memo, which loads nothing.
    const QString userMemo = q.Eof() ? QString() : Text(q, u"UMEMO"_s);

    // The same query object is used again, which is possible because the user's memo has already
    // been copied out. A null IDXX arrives as 0, an id that SaveSection later refuses.
    SetDialectSql(q, {
                         u"Select XMEMO, XColorS, XColorU, Nvl(IDXX,0) as IDXX"_s,
                         u"  from XX"_s,
                         u" where XROLE = "_s + QString::number(RoleId),
                         u"   and XOIDENT = "_s + *person,
                         u"   and XFAKULTA = "_s + DialectLiteral(RoleFaculty),
                         u"   and XREF = "_s + DialectLiteral(roleRef),
                         u"   and XUSTAV = "_s + DialectLiteral(roleUnit),
                     });
    if (!RunQuery(q))
        return false;
    // Everything needed from the row is copied before Close. A missing row is only noted here and
    // judged further down, after the user's own part has been taken over.
    const bool roleFound = !q.Eof();
    const QString roleMemo = roleFound ? Text(q, u"XMEMO"_s) : QString();
    const int memoId = roleFound ? q.FieldByName(u"IDXX"_s).AsInteger() : 0;
    q.Close();

    const UserSettings settings = ReadUserSettings(MemoLines(userMemo), MemoLines(roleMemo));
    TUserSettingsHolder& holder = UserSettingsHolder();
    // The notepad belongs to the user and not to the role, so it is set even when the role's row
    // turns out to be missing.
    holder.notepad = settings.notepad;
    // Messages from reading the memos are shown but do not stop the loading.
    for (const QString& m : settings.messages)
        ShowMessageBox(m);
    // This worker keeps no saved filters: every table starts without one.
    ClearFilterState();

    if (!roleFound) {
        // The role came from XX, so its row was there a moment ago: without it the role's
        // settings id is unknown and the session must not start.
        ShowMessageBox(QString::fromUtf16(kRoleSettingsMissing));
        return false;
    }
    // Bookmarks and RoleMemoId change together, after the last check. SaveBookmarkLines writes to
    // the row RoleMemoId names, so a change of one alone could put one role's bookmarks into
    // another role's row.
    holder.bookmarks = settings.bookmarks;
    RoleMemoId = memoId;
    // The saved filters belong to the role's settings id; this worker ("K") loads none.
    LoadTableFilters();
    return true;
}

// --- saving the settings memos --------------------------------------------------------------------

namespace {

// Where one settings memo is kept: its row's table, key and memo column.
struct MemoRow {
    // The three names go into the SQL text as they stand, so they must be constants from the code
    // and never input.
    const char16_t* table;
    const char16_t* key;
    const char16_t* memo;
    // True for UZMEMO, where a user may have no memo row yet. False for XX, whose row is the role
    // itself and cannot be made up from an id and a memo.
    bool insertWhenMissing;
};

// Rewrites section Section of the memo in its row with Lines. The row is read "for update", so that
// another program writing the same memo waits and neither loses the other's sections.
void SaveMemoSection(const MemoRow& row, qint64 id, int section, const QStringList& lines)
{
    ora::TOraSession& session = RequireProgramSession();
    // A transaction is opened here only when none is running. Inside a caller's transaction the
    // save joins it, and the commit, and with it the release of the row lock, is left to the
    // caller.
    std::optional<TRequestTransaction> own;
    if (!session.InTransaction())
        own.emplace(session);

    const QString table = QString::fromUtf16(row.table);
    const QString key = QString::fromUtf16(row.key);
    const QString memoColumn = QString::fromUtf16(row.memo);
    ::TOraQuery q(&session);
    q.SetSQLText(u"select "_s + memoColumn + u" from "_s + table + u" where "_s + key
                 + u" = :ID for update"_s);
    q.ParamByName(u"ID"_s).SetAsInteger(id);
    RunDirect(q, false);
    // Stored text and presence are taken before Close, because the same query object writes the
    // row afterwards. A missing row counts as an empty memo when it may be inserted.
    const bool found = !q.Eof();
    const QString stored = found ? q.Fields(0).AsString() : QString();
    q.Close();
    if (!found && !row.insertWhenMissing)
        throw std::runtime_error(QString::fromUtf16(kNoSettingsRow).toStdString());

    // The whole memo is rebuilt with one section exchanged, so the others are written back with
    // it. If it cannot be taken apart, the save stops here and leaves the stored text untouched.
    const std::optional<QStringList> memo = WithCountedSection(MemoLines(stored), section, lines);
    if (!memo)
        throw std::runtime_error(QString::fromUtf16(kMemoDamaged).toStdString());
    // Both forms use the parameters ID and MEMO, so the binding below serves either. For an
    // existing notepad row the text is "update UZMEMO set UMEMO = :MEMO where UOIDENT = :ID".
    q.SetSQLText(found ? u"update "_s + table + u" set "_s + memoColumn + u" = :MEMO where "_s + key
                             + u" = :ID"_s
                       : u"insert into "_s + table + u" ("_s + key + u", "_s + memoColumn
                             + u") values (:ID, :MEMO)"_s);
    q.ParamByName(u"ID"_s).SetAsInteger(id);
    q.ParamByName(u"MEMO"_s).SetAsString(MemoText(*memo));
    RunDirect(q, true);
    // If a step above throws, this is not reached and the own transaction goes out of scope
    // uncommitted.
    if (own)
        own->Commit();
}

// Turns the exceptions of a save into one message, failText followed by the cause, and false, so
// its callers need no error handling of their own.
bool SaveSection(const MemoRow& row, const QString& id, int section, const QStringList& lines,
                 const char16_t* failText)
{
    const std::optional<QString> number = IdText(id);
    try {
        // Zero is refused along with unreadable ids: it is what LoadUserSettings stores for a role
        // whose IDXX is null, and it names no row.
        if (!number || number->toLongLong() == 0)
            throw std::runtime_error(QString::fromUtf16(kNoSettingsRow).toStdString());
        SaveMemoSection(row, number->toLongLong(), section, lines);
        return true;
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromUtf16(failText) + ErrorMessageOf(e));
        return false;
    }
}

}  // namespace

bool SaveNotepadLines(const QStringList& lines)
{
    // Section 0 of the user's memo is the notepad. On failure the function returns before the
    // holder is touched, so memory still shows what was last loaded or saved.
    if (!SaveSection({u"UZMEMO", u"UOIDENT", u"UMEMO", true}, UserOident, 0, lines,
                     kNotepadSaveFailed))
        return false;
    UserSettingsHolder().notepad = lines;
    return true;
}

bool SaveBookmarkLines(const QStringList& lines)
{
    // Section 1 of the role's memo holds the bookmarks, in the row whose IDXX is RoleMemoId. With
    // RoleMemoId 0 the user gets the failure message and the bookmarks in memory stay as they
    // were.
    if (!SaveSection({u"XX", u"IDXX", u"XMEMO", false}, QString::number(RoleMemoId), 1, lines,
                     kBookmarksSaveFailed))
        return false;
    UserSettingsHolder().bookmarks = lines;
    return true;
}

// --- the start-up's sign-in ----------------------------------------------------------------------

bool SignIn()
{
    // The installation's settings come first because the sign-in reads its login settings from
    // them. Without a program session the start ends here with false, before any window.
    LoadInstallSettings();
    if (!ProgramSession())
        return false;
    // Must precede RunLogin, which already writes the session-login record and needs the executor
    // for it.
    InstallSessionRecordExecutor();
    // Kept for the life of the sign-in window, which holds on to it.
    static TSessionLoginDatabase database;
    return RunLogin(database);
}

}  // namespace lumo
