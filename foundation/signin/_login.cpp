/*
 * Drives the sign-in from connecting to the database up to taking over a role, through the view
 * and database interfaces it is given. RunLogin leads through BOKHesloClick, ConnectSession,
 * LookUpUser and BuildRoleList to ChooseRole and BOKRoleClick, and each step leaves its results in
 * session globals for the next. RoleId carries the outcome: zero means not signed in, and RunLogin
 * judges by it. Roles travel as fixed-width text lines that RoleLine writes and ParseRoleLine cuts
 * up again, so the two must share one column layout.
 */
#include "foundation/signin/_login.h"

#include "foundation/params/_params.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_DirectSql.h"
#include "foundation/session/_InitSession.h"
#include "foundation/signin/_Prava.h"
#include "foundation/util/_PROC_text.h"
#include "foundation/util/_StrUtil.h"

#include "platform/sys/SysInfo.h"

#include <QHash>

#include <exception>

namespace lumo {

using namespace Qt::StringLiterals;

namespace {

// Columns of the role line (0-based offsets).
constexpr int kNameWidth = 140;
// The offsets below follow from the widths: 140 + 10 gives 150 for the faculty, then four columns
// of 10 lead to 190 for the person, and 12 more end at offset 202, which is column 203 when
// counted from one. Changing one width means moving everything after it.
constexpr int kGapWidth = 10;
constexpr int kFacultyAt = 150;
constexpr int kUnitAt = 160;
constexpr int kRefAt = 170;
constexpr int kRoleIdAt = 180;
constexpr int kPersonAt = 190;
constexpr int kCodeWidth = 10;
constexpr int kPersonWidth = 12;
constexpr int kLoginColumn = 203;  // 1-based
constexpr int kOwnerLoginWidth = 19;
// Faculty, unit, reference and role id together: what tells two lines of one role apart.
constexpr int kRoleKeyWidth = 40;

constexpr int kFacultyNameWidth = 20;

// Applied to unit and reference only; faculty and role id keep the text they have.
QString WithoutPlaceholder(const QString& value) { return value == u"---"_s ? QString() : value; }

}  // namespace

// --- settings ------------------------------------------------------------------------------------

TLoginSettings& LoginSettings()
{
    // Created on the first call and shared by reference, so a setting changed by one caller is
    // seen by all later reads. The password rule, the privileged logins and the developer server
    // have to be set before the sign-in starts.
    static TLoginSettings settings;
    return settings;
}

QString DatabasePassword(const QString& dbUser, const QString& password)
{
    const auto& rule = LoginSettings().passwordRule;
    return rule ? rule->databasePassword(dbUser, password) : password;
}

// --- texts and line formats ----------------------------------------------------------------------

QString NormalizeLogin(const QString& typed)
{
    // " novak@ab " becomes "NOVAK/AB". LookUpUser passes the stored OLOGIN through the same steps,
    // so both spellings compare equal.
    QString login = typed.trimmed().toUpper();
    login.replace(u'@', u'/');
    return login;
}

QString AboutText(const QString& programVersion, const QString& computerName,
                  const QString& developerWorkstation, const QString& serverAlias)
{
    QString text = u"LuMo  "_s + programVersion;
    // The empty test keeps an unset workstation name from matching a computer whose name comes
    // back empty.
    if (!developerWorkstation.isEmpty()
        && computerName.compare(developerWorkstation, Qt::CaseInsensitive) == 0)
        text += u'\n' + serverAlias;
    return text;
}

QString FeatureSwitchEntry(const FeatureSwitchRow& row)
{
    return row.KETOL_ID + u'-' + row.KROK + u'=' + row.STAV;
}

QString RoleLine(const RoleRow& row, bool ownerAccount)
{
    // For the owner account the visible part starts with the login, padded to 19 characters plus a
    // blank, so the role name begins at offset 20. The login is added again at the end of the
    // line, because ParseRoleLine reads it from there and not from the visible part.
    const QString name =
        ownerAccount ? PadRight(row.OLOGIN, kOwnerLoginWidth) + u' ' + row.XNAZEV : row.XNAZEV;
    QString line = PadRight(name, kNameWidth) + QString(kGapWidth, u' ');
    line += PadRight(row.XFAKULTA, kCodeWidth);
    line += PadRight(row.XUSTAV, kCodeWidth);
    line += PadRight(row.XREF, kCodeWidth);
    line += PadRight(row.XROLE, kCodeWidth);
    line += PadRight(row.XOIDENT, kPersonWidth);
    if (ownerAccount)
        line += row.OLOGIN;
    return line;
}

// Reads back what RoleLine wrote. A line that is too short gives empty fields instead of failing,
// since mid past the end is empty. A role id that is not a number becomes -1, which keeps it apart
// from 0, the mark for no role. Lines built for an ordinary account have no login at the end, so
// login is empty for them.
RoleLineFields ParseRoleLine(const QString& line)
{
    RoleLineFields f;
    f.faculty = line.mid(kFacultyAt, kCodeWidth).trimmed();
    f.unit = WithoutPlaceholder(line.mid(kUnitAt, kCodeWidth).trimmed());
    f.ref = WithoutPlaceholder(line.mid(kRefAt, kCodeWidth).trimmed());
    f.roleIdText = line.mid(kRoleIdAt, kCodeWidth).trimmed();
    bool ok = false;
    const int id = f.roleIdText.toInt(&ok, 10);
    f.roleId = ok ? id : -1;
    f.personId = line.mid(kPersonAt, kPersonWidth).trimmed();
    f.login = CopyTail(line, kLoginColumn).trimmed();
    return f;
}

QString FacultyItem(const QString& name, const QString& code)
{
    return PadRight(name, kFacultyNameWidth) + code;
}

QString FacultyItemCode(const QString& item)
{
    // CopyTail counts from one, so the code behind a 20-character name starts at position 21.
    return CopyTail(item, kFacultyNameWidth + 1).trimmed();
}

QStringList FacultyItems(const QList<FacultyRow>& faculties, const QString& installationCode)
{
    // The listed code is trimmed for this comparison, but the installation code is taken as it is.
    // When the institution is missing from the list, its item goes first.
    bool institutionListed = false;
    for (const FacultyRow& f : faculties)
        institutionListed = institutionListed || f.KOD.trimmed() == installationCode;
    QStringList items;
    // The institution's own roles need their item even where FAK does not list the institution.
    if (!institutionListed)
        items << FacultyItem(QString::fromUtf16(kWholeInstitution), installationCode);
    for (const FacultyRow& f : faculties)
        items << FacultyItem(f.NAZEV, f.KOD);
    return items;
}

QString HTridaLimitText(int akHTrida) { return akHTrida == 0 ? u"6"_s : QString::number(akHTrida); }

void ApplyInstallationRow(const ParinstRow& row)
{
    // InstallationCode has to be set before the last statement, which reads it back. The flags
    // compare with one letter, "T" or "A" depending on the column, and any other content,
    // including an empty one, means false.
    InstallationCode = row.PITAG;
    MultiFaculty = row.PIMULTI == u"T"_s;
    AdminEmail = row.PISPRAVCEEMAIL;
    PersonMergeMode = CharAt(row.PIOSOBASLUC, 1);
    OwnStayFields = row.piVlastniOboryProStaz == u"A"_s;
    EnvironmentName = row.PIPROSTREDI;
    TestInstallation = row.PIJENTEST == u"T"_s;
    PointsByTotalFulfilment = row.PIBODYDLESPLCELK == u"T"_s;
    FulfilmentByRequisites = row.PISPLNDLEREQ == u"T"_s;
    BlockDepartmentEdits = row.PIBLOKACEUSTAV == u"A"_s;
    bool ok = false;
    const int days = row.PIDPREDLIM.toInt(&ok, 10);
    // A text that is not a number leaves DaysBeforeLimit at its earlier value.
    if (ok)
        DaysBeforeLimit = days;
    // The version is compared as text, character by character, so the order relies on a first
    // number of two digits: "12.01" passes and "11.05" does not.
    PersonalIdSessions = InstallationCode == u"11000"_s && row.PISVERZE.compare(u"12.00"_s) >= 0;
}

// --- the controller ------------------------------------------------------------------------------

TLoginController::TLoginController(TLoginView& view, TLoginDatabase& db) : view_(view), db_(db) {}

void TLoginController::FormCreate()
{
    view_.setAboutText(
        AboutText(ProgramVersion, plat::computerName(), DeveloperWorkstation, db_.serverAlias()));
}

bool TLoginController::OwnerAccount() const
{
    // Acting for other users is the right of the authenticated owner account, whatever was typed.
    return IsOwnerUser(DbLogin);
}

void TLoginController::SetLoginPhase(bool loginPhase)
{
    view_.setLoginPhase(loginPhase);
    // Remembers the line selected when the role phase begins, so that BcancelClick can return to
    // it if a role change is given up.
    if (view_.roleListEnabled())
        previousRoleIndex_ = view_.roleIndex();
}

void TLoginController::Disconnect()
{
    // The logout record needs the session, so it is written first. The two steps have separate try
    // blocks so that a failed record does not keep the session open.
    try {
        if (db_.connected())
            db_.logSessionLogout();
    } catch (...) {
        // A session record never stops the sign-in.
    }
    try {
        db_.disconnect();
    } catch (...) {
        // The session is given up either way.
    }
}

// With a password left from an earlier sign-in, the login is tried without showing the window;
// otherwise the window opens and its buttons drive the steps. Either way the result is read from
// RoleId, which is why it is zeroed at the start.
bool TLoginController::RunLogin()
{
    view_.setCaption(QString::fromUtf16(kLoginCaption));
    SetLoginPhase(true);
    RoleId = 0;
    view_.setCancelCaption(QString::fromUtf16(kCancelCaptionEnd));
    view_.setLoginEnabled(true);

    view_.setPasswordText(SessionPassword);
    view_.setLoginText(LoginUser);
    try {
        db_.disconnect();
        if (!view_.passwordText().isEmpty())
            BOKHesloClick(false);
        else
            view_.showModal();
    } catch (const std::exception& e) {
        // Whatever escaped a step, the sign-in must not succeed half-done.
        view_.message(ErrorMessageOf(e));
        RoleId = 0;
    }

    if (RoleId != 0)
        return true;
    Disconnect();
    // Forgetting the password makes the next RunLogin open the window instead of trying the same
    // password again.
    SessionPassword.clear();
    view_.setPasswordText({});
    return false;
}

void TLoginController::BOKHesloClick(bool fromButton)
{
    const QString login = NormalizeLogin(view_.loginText());

    // Checked before anything connects. The list is put in upper case because NormalizeLogin has
    // done the same with the login.
    if (DebugMode && !InStarList(login, LoginSettings().privilegedLogins.toUpper())) {
        view_.setResult(LoginResult::Cancel);
        view_.message(u"Spouštěcí parametr TRAX je pro uživatele "_s + login
                      + u" nepřípustný !!"_s);
        return;
    }
    if (login.isEmpty()) {
        if (view_.isVisible())
            view_.focus(LoginControl::Login);
        view_.message(u"Zadejte uživatele"_s);
        return;
    }
    const QString password = view_.passwordText();
    if (password.isEmpty()) {
        view_.focus(LoginControl::Password);
        view_.message(u"Zadejte heslo"_s);
        return;
    }

    // A stored password is the database password that connected last time: never transform it.
    const bool transform = fromButton && !IsOwnerUser(login);
    // RoleId is deliberately left alone here. ConnectSession may have opened the window after a
    // refused stored password, and an attempt made in that window may already have signed in.
    if (!ConnectSession(login, password, transform))
        return;
    LoginUser = login;
    // The account is the one the database reports, not the one typed. OwnerAccount and the person
    // check in LookUpUser both rest on it, so it must be set before they run.
    DbLogin = sessionUser_.toUpper();
    // The order matters: BuildRoleList needs the person and the faculty items that LookUpUser
    // sets, and it is skipped when the lookup fails.
    if (LookUpUser() && BuildRoleList()) {
        ChooseRole(false);
        return;
    }
    RoleId = 0;
    Disconnect();
    // Back to the login phase, so that another login can be tried in a shown window.
    SetLoginPhase(true);
}

bool TLoginController::ConnectSession(const QString& login, const QString& password, bool transform)
{
    UserOidos.clear();
    QString errors;

    const QString dbUser = LoginToDbUser(login).toUpper();
    // The transformed password is what gets stored on success. RunLogin later puts it into the
    // password field and calls BOKHesloClick(false), so it is used as it is and not transformed
    // twice.
    const QString used = transform ? DatabasePassword(dbUser, password) : password;
    try {
        sessionUser_ = db_.connect(dbUser, used);
    } catch (const std::exception& e) {
        if (ConnectAbortMessage.isEmpty())
            errors += u"; "_s + ErrorMessageOf(e);
        // A set abort message replaces the general text and cancels the sign-in instead of
        // offering another attempt.
        if (!ConnectAbortMessage.isEmpty()) {
            view_.message(ConnectAbortMessage);
            BcancelClick();
            return false;
        }
        if (view_.isVisible()) {
            view_.focus(LoginControl::Login);
        } else {
            // The refused password is the stored one: pressing "&Přihlásit" on it would send it
            // through the password transformation a second time.
            view_.setPasswordText({});
            view_.showModal();
        }
        // The text of this attempt, kept apart from whatever the window's attempts collected.
        view_.message(u"Nelze se připojit ("_s + db_.serverAlias()
                      + u"), po kontrole loginu a hesla kontaktujte správce: "_s + errors.mid(2));
        // False speaks for this attempt alone; whether the sign-in as a whole succeeded is told by
        // RoleId.
        return false;
    }

    SessionPassword = used;
    LoadFeatureSwitches();
    return true;
}

void TLoginController::LoadFeatureSwitches()
{
    // Cleared first, so switches of an earlier session do not survive. A failed read is reported
    // but does not stop the sign-in, and entries read before the failure stay in the list.
    FeatureSwitches.clear();
    try {
        db_.readFeatureSwitches(
            [](const FeatureSwitchRow& row) { FeatureSwitches << FeatureSwitchEntry(row); });
    } catch (const std::exception& e) {
        view_.message(u"Chyba načítání KETOLREAL: "_s + ErrorMessageOf(e));
    }
}

bool TLoginController::LookUpUser()
{
    // The owner account has no person looked up here; BOKRoleClick takes the person and login from
    // the chosen role line instead.
    if (!OwnerAccount()) {
        std::optional<LoginUserRow> row;
        try {
            row = db_.findUser(LoginUser);
        } catch (const std::exception&) {
            if (view_.isVisible())
                view_.focus(LoginControl::Login);
            view_.message(u"Uživatel nemá nastavená žádná práva"_s);
            return false;
        }
        // The person is the one whose login leads to the account that authenticated.
        if (!row || LoginToDbUser(NormalizeLogin(row->OLOGIN)).toUpper() != DbLogin) {
            UserOident.clear();
            if (view_.isVisible())
                view_.focus(LoginControl::Login);
            view_.message(u"Neexistuje takový uživatel"_s);
            return false;
        }
        UserOident = row->OIDENT;
        UserOidos = row->OIDOS;
    }

    try {
        // The setting is put in lower case, so serverHost() has to deliver lower case for a match.
        // An empty setting matches no server, and a failed query counts as not being the developer
        // server.
        const QString developerServer = LoginSettings().developerServer.toLower();
        DeveloperServer = !developerServer.isEmpty() && db_.serverHost() == developerServer;
    } catch (const std::exception&) {
        DeveloperServer = false;
    }

    try {
        const std::optional<ParinstRow> row = db_.installation();
        if (!row) {
            view_.message(u"Neznámá instalace - kontaktujte Quorel, s.r.o.!"_s);
            return false;
        }
        // Must run before the lines below, because it sets MultiFaculty, which decides whether the
        // faculty list is shown and whether faculties are read at all.
        ApplyInstallationRow(*row);
        view_.setFacultyListVisible(MultiFaculty);
        if (!db_.minimalVersionAllows(row->version))
            return false;
    } catch (const std::exception&) {
        view_.message(u"Nelze zjistit správnou verzi programu!"_s);
        return false;
    }

    // Stays empty for an installation with a single faculty; FacultyItems then yields just the
    // item of the institution itself.
    QList<FacultyRow> faculties;
    if (MultiFaculty) {
        try {
            faculties = db_.faculties();
        } catch (const std::exception&) {
            view_.message(
                u"Máte přidělenou také roli pro fakultní pohledy. S takto přidělenými rolemi nelze aplikaci spustit"_s);
            BcancelClick();
            return false;
        }
    }
    facultyItems_ = FacultyItems(faculties, InstallationCode);
    view_.setFacultyItems(facultyItems_);
    // Nothing is selected until LBRoleClick picks the faculty of the current role line.
    view_.setFacultyIndex(-1);

    try {
        db_.logSessionLogin();
    } catch (...) {
        // A session record never stops the sign-in.
    }
    return true;
}

void TLoginController::ShowRoleLines(const QStringList& lines)
{
    // The copy lets an index from the view be turned back into its line; LBRoleClick and
    // BOKRoleClick both index into it, so role lines must reach the view through this method.
    shownRoleLines_ = lines;
    view_.setRoleLines(lines);
}

bool TLoginController::BuildRoleList()
{
    view_.showWaitPanel();
    try {
        const bool owner = OwnerAccount();
        RoleList.clear();
        ShowRoleLines({});
        // One role can appear in several lines, for example for different units, so its rights are
        // loaded once per role id.
        QHash<QString, bool> judged;  // role id -> admits this program
        const std::optional<QList<RoleRow>> rows = db_.roles(owner, UserOident);
        for (const RoleRow& row : rows.value_or(QList<RoleRow>{})) {
            const QString id = row.XROLE.trimmed();
            auto it = judged.constFind(id);
            if (it == judged.constEnd())
                it = judged.insert(id, db_.loadRoleRights(id, false) && UserRights.akLuMo);
            if (it.value())
                RoleList << RoleLine(row, owner);
        }
        if (RoleList.isEmpty()) {
            view_.message(u"Uživatel nemá přidělenou žádnou roli ke spuštění tohoto programu"_s);
            return false;
        }
        ShowRoleLines(RoleList);
        view_.setRoleIndex(0);
        // Brings the faculty list in line with the first role, which was selected from code.
        LBRoleClick();
        return true;
    } catch (const std::exception& e) {
        view_.message(u"Nelze zjistit role uživatele: "_s + ErrorMessageOf(e));
        return false;
    }
}

// A single role is taken at once, without asking. If the window is already open, it just switches
// to the role phase and the choice comes later. In both cases the result is true whatever becomes
// of the role, so the outcome has to be read from RoleId.
bool TLoginController::ChooseRole(bool roleChange)
{
    roleChange_ = roleChange;
    view_.setCaption(QString::fromUtf16(kRoleCaption));
    view_.setCancelCaption(
        QString::fromUtf16(RoleId != 0 ? kCancelCaptionBack : kCancelCaptionEnd));
    SetLoginPhase(false);

    if (RoleList.size() == 1) {
        BOKRoleClick();
    } else if (!view_.isVisible()) {
        // roleChange_ must stay set while the window is open, because BcancelClick reads it to
        // tell a given-up change from a cancelled sign-in.
        const LoginResult result = view_.showModal();
        roleChange_ = false;
        return result == LoginResult::Ok;
    } else {
        view_.focus(LoginControl::RoleList);
    }
    roleChange_ = false;
    return true;
}

void TLoginController::LBRoleClick()
{
    if (!view_.facultyListVisible())
        return;
    const int index = view_.roleIndex();
    if (index < 0 || index >= shownRoleLines_.size())
        return;
    const QString faculty = ParseRoleLine(shownRoleLines_.at(index)).faculty;
    // If no item carries the faculty of the role, -1 clears the selection. BOKRoleClick then finds
    // no current faculty and asks for one.
    int found = -1;
    for (int i = 0; i < facultyItems_.size() && found < 0; ++i)
        if (FacultyItemCode(facultyItems_.at(i)) == faculty)
            found = i;
    view_.setFacultyIndex(found);
}

// Takes back the RoleId that BOKRoleClick has already set, so a role that failed halfway does not
// count as signed in.
void TLoginController::FailRoleChoice(const QString& message)
{
    RoleId = 0;
    if (!message.isEmpty())
        view_.message(message);
    view_.setResult(LoginResult::Cancel);
}

bool TLoginController::RoleChoiceSteps()
{
    try {
        // A working folder that cannot be made is reported there and is no reason to stop.
        db_.initSession();
        // RoleId must be set by now. This load replaces the rights left over from BuildRoleList,
        // and HTridaLimit is taken from them afterwards.
        if (!db_.loadRoleRights(QString::number(RoleId), MultiFaculty)) {
            FailRoleChoice({});
            return false;
        }
        HTridaLimit = HTridaLimitText(UserRights.akHTrida);
        if (!db_.loadUserSettings() || !db_.loadProfile(RoleMemoId, ProgramName())) {
            FailRoleChoice({});
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        FailRoleChoice(ErrorMessageOf(e));
        return false;
    }
}

void TLoginController::BOKRoleClick()
{
    plat::HourglassCursor busy;
    // These values hold for an installation with a single faculty; the MultiFaculty branch below
    // replaces both.
    CurrentFaculty = InstallationCode;
    RoleFaculty = InstallationCode;
    view_.setRoleListEnabled(false);

    const int index = view_.roleIndex();
    if (index < 0 || index >= shownRoleLines_.size())
        return;
    const QString line = shownRoleLines_.at(index);
    const RoleLineFields f = ParseRoleLine(line);
    RoleId = f.roleId;
    RoleRef = f.ref;
    RoleUnit = f.unit;

    if (MultiFaculty) {
        RoleFaculty = f.faculty;
        // The current faculty comes from the faculty list and may differ from the faculty of the
        // role. Without a selection it is empty, which the end of the method handles.
        const int fi = view_.facultyIndex();
        CurrentFaculty = fi >= 0 && fi < facultyItems_.size()
                             ? FacultyItemCode(facultyItems_.at(fi))
                             : QString();
    }

    // The owner account acts as the person of the chosen line. The list shrinks to the lines of
    // that login, so the index of the chosen line changes and it has to be found again by its key,
    // offsets 150 to 189. Searching from the end means the last of several equal lines is
    // selected.
    if (OwnerAccount()) {
        UserOident = f.personId;
        LoginUser = f.login;
        QStringList kept;
        for (const QString& l : std::as_const(RoleList))
            if (ParseRoleLine(l).login == LoginUser)
                kept << l;
        RoleList = kept;
        ShowRoleLines(RoleList);
        view_.setRoleIndex(0);
        const QString key = line.mid(kFacultyAt, kRoleKeyWidth);
        for (int i = static_cast<int>(RoleList.size()) - 1; i >= 0; --i) {
            if (RoleList.at(i).mid(kFacultyAt, kRoleKeyWidth) == key) {
                view_.setRoleIndex(i);
                break;
            }
        }
        // May move the selection in the faculty list, but CurrentFaculty has been read already and
        // keeps its value.
        LBRoleClick();
    }

    if (!RoleChoiceSteps())
        return;

    if (!CurrentFaculty.isEmpty()) {
        try {
            // The second argument is true when the faculty is not the institution itself. Neither
            // an empty answer nor an exception stops the sign-in.
            const std::optional<bool> limits =
                db_.attribEnrolmentLimits(CurrentFaculty, CurrentFaculty != InstallationCode);
            if (limits)
                AttribEnrolmentLimits = *limits;
        } catch (const std::exception&) {
            // The flag keeps its value.
        }
        view_.setResult(LoginResult::Ok);
        return;
    }

    // Without a faculty the choice is neither accepted nor cancelled. If the user can pick one,
    // the focus moves to the list; otherwise the role cannot be used and is given up.
    view_.setResult(LoginResult::None);
    if (view_.facultyListVisible() && view_.facultyListEnabled()) {
        view_.message(u"Vyberte jednu z fakult"_s);
        view_.focus(LoginControl::FacultyList);
    } else {
        RoleId = 0;
        view_.message(
            u"Máte přidělenu roli pro fakultní pohledy. S touto rolí nelze aplikaci spustit"_s);
        BcancelClick();
    }
}

void TLoginController::BcancelClick()
{
    // Giving up a role change selects the earlier line and confirms it again, because the globals
    // of that role have to be loaded anew.
    if (roleChange_) {
        view_.setRoleIndex(previousRoleIndex_);
        LBRoleClick();
        BOKRoleClick();
        return;
    }
    view_.setResult(LoginResult::Cancel);
}

void TLoginController::FormActivate()
{
    if (view_.roleListEnabled())
        view_.focus(LoginControl::RoleList);
    else if (!view_.loginText().trimmed().isEmpty())
        view_.focus(LoginControl::Password);
    else
        view_.focus(LoginControl::Login);
}

}  // namespace lumo
