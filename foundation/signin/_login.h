#pragma once
// Sign-in and role choice.
//
// The sign-in opens the one database session under the user's login, identifies the person and the
// installation, and takes one of the user's roles that admit this program; it sets the session
// globals that the rest of the program reads (who acts, in which role, at which faculty, with which
// rights) and writes the session-login record.
//
// The logic lives in TLoginController. It talks to the sign-in window through TLoginView (the
// window's two phases: the login phase with login and password, the role phase with the role
// list) and to the database through TLoginDatabase, so that every flow can be driven without a
// window and without a database. The window TFLogin (_login_form.h) is a thin TLoginView.
//
// Unattended start: with a stored password that connects and exactly one usable role no window is
// shown at all. The window appears only when no password is stored, when the stored one is
// refused, or when the user has several usable roles.

#include "foundation/signin/_Verze.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace lumo {

// --- deployment settings -------------------------------------------------------------------------

// The program family's transformation of a password typed in the sign-in window into the
// database account's password. It must match the one with which the accounts' passwords were set;
// the rule is supplied by the deployment and never built into the program.
class TDatabasePasswordRule {
public:
    virtual ~TDatabasePasswordRule() = default;
    // The database password of DbUser (upper case) for the typed Password.
    virtual QString databasePassword(const QString& dbUser, const QString& password) const = 0;
};

struct TLoginSettings {
    // The logins admitted in "TRAX" mode, "*"-separated ("*NOVAK*SVOBODA*"); empty admits nobody.
    QString privilegedLogins;
    // The host name of the developers' database server; empty for none.
    QString developerServer;
    // The password transformation; without one a typed password is used as it is.
    std::shared_ptr<const TDatabasePasswordRule> passwordRule;
};

// The settings of this run (filled from the installation's settings, _InstallSettings.h). The
// developers' workstation, where the window also names the database, is DeveloperWorkstation.
TLoginSettings& LoginSettings();

// The database password for a password typed in the window (LoginSettings' rule).
QString DatabasePassword(const QString& dbUser, const QString& password);

// --- the window ----------------------------------------------------------------------------------

enum class LoginControl { Login, Password, RoleList, FacultyList };
enum class LoginResult { None, Ok, Cancel };

class TLoginView {
public:
    virtual ~TLoginView() = default;

    virtual QString loginText() const = 0;
    virtual void setLoginText(const QString& text) = 0;
    virtual QString passwordText() const = 0;
    virtual void setPasswordText(const QString& text) = 0;
    virtual void setLoginEnabled(bool enabled) = 0;

    virtual void setCaption(const QString& caption) = 0;
    virtual void setAboutText(const QString& text) = 0;
    virtual void setCancelCaption(const QString& caption) = 0;

    // The phase's look: in the login phase the login panel and "&Přihlásit" are enabled, in the
    // role phase the role list and "&OK"; the waiting panel is hidden in both.
    virtual void setLoginPhase(bool loginPhase) = 0;
    // "&Přihlásit" disabled and the waiting panel shown (painted at once) while the roles load.
    virtual void showWaitPanel() = 0;

    virtual void setRoleLines(const QStringList& lines) = 0;
    virtual int roleIndex() const = 0;  // -1 for none
    virtual void setRoleIndex(int index) = 0;
    virtual bool roleListEnabled() const = 0;
    virtual void setRoleListEnabled(bool enabled) = 0;

    virtual void setFacultyItems(const QStringList& items) = 0;
    virtual int facultyIndex() const = 0;  // -1 for none
    virtual void setFacultyIndex(int index) = 0;
    // The list's own visibility, also while the window itself is hidden.
    virtual bool facultyListVisible() const = 0;
    virtual void setFacultyListVisible(bool visible) = 0;
    virtual bool facultyListEnabled() const = 0;

    // Whether the window is on the screen.
    virtual bool isVisible() const = 0;
    virtual void focus(LoginControl control) = 0;
    // Shows the window modally until a result closes it (the user's actions call the controller
    // meanwhile) and returns that result. Where nobody can answer it, it returns Cancel at once.
    virtual LoginResult showModal() = 0;
    // The window's result; Ok or Cancel closes a shown window.
    virtual void setResult(LoginResult result) = 0;

    // A message of the sign-in (the program's message function: the log in this worker).
    virtual void message(const QString& text) = 0;
};

// --- the database --------------------------------------------------------------------------------

// Rows as the sign-in reads them; NULL columns are empty texts.
struct LoginUserRow {
    QString OIDENT;
    QString OLOGIN;
    QString OIDOS;
};

struct ParinstRow {
    QString PITAG;
    QString PIMULTI;
    QString PISPRAVCEEMAIL;
    QString PIOSOBASLUC;
    QString piVlastniOboryProStaz;
    QString PIPROSTREDI;
    QString PIJENTEST;
    QString PIBODYDLESPLCELK;
    QString PISPLNDLEREQ;
    QString PIBLOKACEUSTAV;
    QString PIDPREDLIM;
    QString PISVERZE;
    ParinstVersion version;  // the minimum version and deadline of this program's identity
};

struct FacultyRow {
    QString KOD;
    QString NAZEV;
};

struct RoleRow {
    QString XROLE;
    QString XREF;
    QString XFAKULTA;
    QString XUSTAV;
    QString XNAZEV;
    QString XOIDENT;
    QString OLOGIN;  // only in the owner account's list of all users' roles
};

struct FeatureSwitchRow {
    QString KETOL_ID;
    QString KROK;
    QString STAV;
};

// The database work of the sign-in. Any method may throw an exception derived from
// std::exception for a failure of the ordinary kind (a database error, an aborted connect); the
// sign-in reports it as its step says. Methods that return a result report nothing themselves
// unless stated.
class TLoginDatabase {
public:
    virtual ~TLoginDatabase() = default;

    // Sets user name and password on the session and connects; returns the session's user name.
    virtual QString connect(const QString& dbUser, const QString& password) = 0;
    virtual void disconnect() = 0;
    virtual bool connected() const = 0;
    virtual QString serverAlias() const = 0;

    // The rows of "select * from KETOLREAL order by ketol_id", handed to Add one by one; an error
    // after some rows is thrown after they were handed over.
    virtual void readFeatureSwitches(const std::function<void(const FeatureSwitchRow&)>& add) = 0;

    // The person with this login (OSOBAUZIV joined with OSOBALOGIN, DBLOGIN "T"); none for no row.
    virtual std::optional<LoginUserRow> findUser(const QString& login) = 0;
    // The database server's host name in lower case.
    virtual QString serverHost() = 0;
    // The one PARINST row; none when there is none. A row that cannot be read throws.
    virtual std::optional<ParinstRow> installation() = 0;
    // The version gate against the installation's minimum version (reports what it refuses).
    virtual bool minimalVersionAllows(const ParinstVersion& version) = 0;
    // "Select KOD, NAZEV from FAK order by KOD".
    virtual QList<FacultyRow> faculties() = 0;

    virtual void logSessionLogin() = 0;
    virtual void logSessionLogout() = 0;

    // The roles of the person (AllUsers: the roles of every user with their logins, for an owner
    // account); none when the query failed and was reported.
    virtual std::optional<QList<RoleRow>> roles(bool allUsers, const QString& userOident) = 0;
    // Loads UserRights for the role; false when the rights could not be read (reported).
    virtual bool loadRoleRights(const QString& roleId, bool facultyRestricted) = 0;

    // The steps of the role choice. InitSession's false (the working folder could not be made,
    // reported) lets the sign-in go on; LoadUserSettings and LoadProfile return false for a failure
    // they reported.
    virtual bool initSession() = 0;
    virtual bool loadUserSettings() = 0;
    virtual bool loadProfile(int roleMemoId, const QString& module) = 0;
    // Whether ATRIB has a row with POCETZAPISU set (of Faculty only when OnlyFaculty); none when
    // the query failed.
    virtual std::optional<bool> attribEnrolmentLimits(const QString& faculty, bool onlyFaculty) = 0;
};

// --- texts and line formats ----------------------------------------------------------------------

inline constexpr char16_t kLoginCaption[] = u"Login";
inline constexpr char16_t kRoleCaption[] = u"Nastavení role";
inline constexpr char16_t kCancelCaptionEnd[] = u"&Konec";
inline constexpr char16_t kCancelCaptionBack[] = u"&Návrat";
inline constexpr char16_t kWholeInstitution[] = u"Celá VŠ";

// The login as the sign-in keeps it: trimmed, upper case, every "@" replaced by "/".
QString NormalizeLogin(const QString& typed);

// "LuMo", two blanks and the version; on the developers' workstation a second line with the
// database's alias.
QString AboutText(const QString& programVersion, const QString& computerName,
                  const QString& developerWorkstation, const QString& serverAlias);

// "KETOL_ID-KROK=STAV".
QString FeatureSwitchEntry(const FeatureSwitchRow& row);

// The role line: columns 1-140 the name (for an owner account after the role user's login padded
// to 19 and a blank), 141-150 blanks, 151-160 faculty, 161-170 unit, 171-180 reference, 181-190
// role id, 191-202 person id, from 203 the login (owner account only).
QString RoleLine(const RoleRow& row, bool ownerAccount);

// The fields of a role line, trimmed; the stored placeholder "---" of the reference and the unit
// becomes empty.
struct RoleLineFields {
    QString faculty;
    QString unit;
    QString ref;
    QString roleIdText;
    int roleId = 0;  // -1 when the id is not a number
    QString personId;
    QString login;
};
RoleLineFields ParseRoleLine(const QString& line);

// The faculty item: the name padded to 20, then the code; the code read back from character 21.
QString FacultyItem(const QString& name, const QString& code);
QString FacultyItemCode(const QString& item);
// The faculty list: the whole institution first whenever no faculty has its code, then one item
// per faculty.
QStringList FacultyItems(const QList<FacultyRow>& faculties, const QString& installationCode);

// HTridaLimit from the role's right akHTrida: its number, "6" for 0.
QString HTridaLimitText(int akHTrida);

// Sets the installation globals from the PARINST row.
void ApplyInstallationRow(const ParinstRow& row);

// --- the controller ------------------------------------------------------------------------------

class TLoginController {
public:
    TLoginController(TLoginView& view, TLoginDatabase& db);

    // The window's creation: its about text.
    void FormCreate();

    // Runs the whole sign-in. True when a role was chosen: the session is connected and the session
    // globals are set. Otherwise the session is disconnected and the password is forgotten.
    bool RunLogin();

    // The sign-in step; FromButton when the user pressed "&Přihlásit" (a typed password is then
    // transformed into the database password; a stored one is used as it is).
    void BOKHesloClick(bool fromButton);
    // Enters the role phase; a single role is chosen at once.
    bool ChooseRole(bool roleChange);
    void BOKRoleClick();
    void BcancelClick();
    void LBRoleClick();
    void LBRoleDblClick() { BOKRoleClick(); }
    void FormActivate();

    // The parts of the sign-in step.
    bool ConnectSession(const QString& login, const QString& password, bool transform);
    bool LookUpUser();
    bool BuildRoleList();

private:
    void SetLoginPhase(bool loginPhase);
    void LoadFeatureSwitches();
    void ShowRoleLines(const QStringList& lines);
    bool RoleChoiceSteps();
    void FailRoleChoice(const QString& message);
    // Sends the logout record of a session that is being given up, then disconnects.
    void Disconnect();
    bool OwnerAccount() const;

    TLoginView& view_;
    TLoginDatabase& db_;
    bool roleChange_ = false;
    int previousRoleIndex_ = -1;
    QStringList shownRoleLines_;  // the lines of the window's role list
    QStringList facultyItems_;    // the items of the window's faculty list
    QString sessionUser_;         // the user name of the session that connected last
};

}  // namespace lumo
