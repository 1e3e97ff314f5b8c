// The sign-in driven through a scripted window and a fake database: the unattended start, the
// window's two phases, refused passwords, the TRAX gate, owner accounts, faculties and the failures
// of every step.

#include "foundation/params/_params.h"
#include "foundation/session/_Conn.h"
#include "foundation/signin/_Prava.h"
#include "foundation/signin/_login.h"
#include "foundation/util/_StrUtil.h"

#include "foundation/tests/ScriptedLoginView.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>
#include <vector>

using namespace lumo;
using namespace Qt::StringLiterals;
using lumo::test::ScriptedView;

namespace {

// Drives TLoginController without a real window or server and checks what it shows, sends and
// leaves in the session globals. The helper functions build steps that fill in the scripted view
// and call the controller's handlers, and a test queues them in view.scripts before RunLogin. The
// fake database notes its calls as short texts in events, so a test can check order, repetition
// and absence. Since the results land in process-wide globals, the fixture resets them around each
// test. The closing tests check line formats and installation values by calling the functions
// directly.
ScriptedView::Step Type(const QString& login, const QString& password)
{
    return [=](ScriptedView& v) {
        v.login = login;
        v.password = password;
    };
}
// Leaves the login field as it is, so the login the window was opened with is used.
ScriptedView::Step TypePassword(const QString& password)
{
    return [=](ScriptedView& v) { v.password = password; };
}
// The step looks up the controller when it runs, not when it is built, so view.controller has to
// be set before RunLogin. The fixture does that in SetUp.
ScriptedView::Step PressPrihlasit()
{
    return [](ScriptedView& v) { v.controller->BOKHesloClick(true); };
}
ScriptedView::Step PressOK()
{
    return [](ScriptedView& v) { v.controller->BOKRoleClick(); };
}
ScriptedView::Step PressKonec()
{
    return [](ScriptedView& v) { v.controller->BcancelClick(); };
}
// LBRoleClick takes no argument, so the index has to be in the view before the handler is called.
ScriptedView::Step SelectRole(int index)
{
    return [=](ScriptedView& v) {
        v.roleIdx = index;
        v.controller->LBRoleClick();
    };
}

// --- the fake database ---------------------------------------------------------------------------

class FakeDb : public TLoginDatabase {
public:
    // Logins are matched exactly, in upper case, and the password is the one the database
    // receives. A typed "secret" therefore needs the entry "secret-x9Z" while SuffixRule is in
    // force.
    QHash<QString, QString> accounts;      // database user -> password
    // A user without an entry is reported under the name that connected, so only tests about a
    // differing account fill this in.
    QHash<QString, QString> reportedUser;  // database user -> the session's user name
    std::function<void()> onRefusal;       // runs before a refused connect throws
    // The running number goes into the refusal text, which lets a test tell which of several
    // refusals was reported.
    int refusals = 0;
    bool isConnected = false;
    QString alias = u"STUDY"_s;
    // Several tests compare whole stretches of this list, so recording another call here changes
    // their expected results. Host, installation, version and feature switch queries leave no
    // entry.
    QStringList events;

    QList<FeatureSwitchRow> switches;
    QString switchError;  // thrown after the rows when not empty

    QHash<QString, LoginUserRow> users;  // login -> row
    bool userQueryFails = false;
    QString host = u"db-prod"_s;
    bool hostFails = false;
    // An empty optional stands for a database without an installation row, which differs from
    // parinstFails, where the query throws.
    std::optional<ParinstRow> parinst;
    bool parinstFails = false;
    bool versionAllows = true;
    QList<FacultyRow> faculties_;
    bool facultiesFail = false;

    QList<RoleRow> roleRows;
    bool rolesReported = false;  // the role query failed and was reported
    bool rolesThrow = false;
    // A role without an entry reads as false and is not admitted, so clearing the table makes
    // every role unusable.
    QHash<QString, bool> admits;  // role id -> akLuMo
    // A role without an entry reads as 0, for which HTridaLimitText gives "6".
    QHash<QString, int> hTrida;   // role id -> akHTrida
    // Counts the loads per role id. The controller loads a role once while building the list and
    // again once it is chosen, so 2 marks the chosen role and 1 a role that was only judged.
    QHash<QString, int> rightsLoads;
    bool chosenRightsFail = false;  // the second load of a role's rights fails

    bool initThrows = false;
    bool initResult = true;
    bool settingsOk = true;
    bool settingsThrow = false;
    bool profileOk = true;
    std::optional<bool> attrib = true;

    // The default installation has the single faculty 11210, the same code Role() gives its rows.
    // Faculty tests change both values through parinst.
    FakeDb()
    {
        ParinstRow p;
        p.PITAG = u"11210"_s;
        p.PIMULTI = u"N"_s;
        parinst = p;
    }

    QString connect(const QString& user, const QString& password) override
    {
        // Noted before the check, so refused attempts appear in the list as well as successful
        // ones.
        events << u"connect "_s + user + u' ' + password;
        const auto it = accounts.constFind(user);
        // An unknown user and a wrong password are refused alike, with the same message.
        if (it == accounts.constEnd() || it.value() != password) {
            // Raised before onRefusal runs and before the text is built, so the first refusal is
            // number 1 in both.
            ++refusals;
            if (onRefusal)
                onRefusal();
            throw ora::EDatabaseError(
                u"ORA-01017: invalid username/password; logon denied (%1)"_s.arg(refusals));
        }
        isConnected = true;
        return reportedUser.value(user, user);
    }
    void disconnect() override
    {
        // Only a live session leaves an entry, so a repeated disconnect does not disturb the tests
        // that expect the logout record directly before it.
        if (isConnected)
            events << u"disconnect"_s;
        isConnected = false;
    }
    bool connected() const override { return isConnected; }
    QString serverAlias() const override { return alias; }

    void readFeatureSwitches(const std::function<void(const FeatureSwitchRow&)>& add) override
    {
        // Rows are handed over one at a time and the error comes after them, so the caller already
        // holds these rows when the reading fails.
        for (const FeatureSwitchRow& r : switches)
            add(r);
        if (!switchError.isEmpty())
            throw ora::EDatabaseError(switchError);
    }
    std::optional<LoginUserRow> findUser(const QString& login) override
    {
        // Noted before the possible failure, so the absence of this entry proves that no person
        // was looked up at all.
        events << u"user "_s + login;
        if (userQueryFails)
            throw ora::EDatabaseError(u"ORA-00942"_s);
        const auto it = users.constFind(login);
        if (it == users.constEnd())
            return std::nullopt;
        return it.value();
    }
    QString serverHost() override
    {
        if (hostFails)
            throw ora::EDatabaseError(u"ORA-01031"_s);
        return host;
    }
    std::optional<ParinstRow> installation() override
    {
        if (parinstFails)
            throw ora::EDatabaseError(u"ORA-01722"_s);
        return parinst;
    }
    bool minimalVersionAllows(const ParinstVersion&) override { return versionAllows; }
    QList<FacultyRow> faculties() override
    {
        events << u"faculties"_s;
        if (facultiesFail)
            throw ora::EDatabaseError(u"ORA-00942"_s);
        return faculties_;
    }
    void logSessionLogin() override { events << u"login-record"_s; }
    void logSessionLogout() override { events << u"logout-record"_s; }

    std::optional<QList<RoleRow>> roles(bool allUsers, const QString& userOident) override
    {
        events << u"roles "_s + (allUsers ? u"all"_s : userOident);
        // A plain runtime_error rather than a database error, so the controller has to cope with
        // exceptions of other types too.
        if (rolesThrow)
            throw std::runtime_error("boom");
        if (rolesReported)
            return std::nullopt;
        return roleRows;
    }
    bool loadRoleRights(const QString& roleId, bool facultyRestricted) override
    {
        events << u"rights "_s + roleId + (facultyRestricted ? u" restricted"_s : QString());
        // The rights are global: without clearing, those of the role judged before would still be
        // set, and a failed load would leave them in place.
        ClearRights();
        const int n = ++rightsLoads[roleId];
        // The first load, which judges the role for the list, still succeeds. Only the load after
        // the choice fails, so the sign-in gets as far as the role steps.
        if (chosenRightsFail && n > 1)
            return false;
        UserRights.akLuMo = admits.value(roleId);
        UserRights.akHTrida = static_cast<quint8>(hTrida.value(roleId));
        return true;
    }
    bool initSession() override
    {
        events << u"init"_s;
        // Throwing and returning false are different outcomes for the controller: the exception
        // ends the sign-in, while a false initResult lets it go on.
        if (initThrows)
            throw ora::EDatabaseError(u"ORA-00942: table or view does not exist"_s);
        return initResult;
    }
    bool loadUserSettings() override
    {
        events << u"settings"_s;
        if (settingsThrow)
            throw std::runtime_error("settings row of the role is missing");
        return settingsOk;
    }
    bool loadProfile(int roleMemoId, const QString& module) override
    {
        events << u"profile %1 %2"_s.arg(roleMemoId).arg(module);
        return profileOk;
    }
    std::optional<bool> attribEnrolmentLimits(const QString& faculty, bool onlyFaculty) override
    {
        // The suffix shows how the call was made: a role of faculty 11120 gives "atrib 11120
        // only", a role of the institution 11000 gives "atrib 11000".
        events << u"atrib "_s + faculty + (onlyFaculty ? u" only"_s : QString());
        return attrib;
    }

    // The index of the first event that starts with Prefix, -1 for none.
    int at(const QString& prefix) const
    {
        // The match is by prefix, so "connect" finds the first attempt of any user, and "rights 5"
        // would also find "rights 5 restricted" or the rights of a role 55. Use a longer prefix
        // where that matters.
        for (int i = 0; i < events.size(); ++i)
            if (events.at(i).startsWith(prefix))
                return i;
        return -1;
    }
};

// The defaults fit the fixture: person 42 is the one stored for NOVAK and 11210 is the default
// installation. The unit is the placeholder "---", which is read back as empty.
RoleRow Role(const QString& id, const QString& name, const QString& faculty = u"11210"_s,
             const QString& oident = u"42"_s, const QString& login = {})
{
    return RoleRow{id, u"REF1"_s, faculty, u"---"_s, name, oident, login};
}

// Appends four characters, as the family's transformation does; a test stand-in only.
class SuffixRule : public TDatabasePasswordRule {
public:
    QString databasePassword(const QString&, const QString& password) const override
    {
        return password + u"-x9Z"_s;
    }
};

// STUDY is the fake's alias. The text of the database exception follows directly, so tests append
// the expected refusal with its number.
const QString kRefusedPrefix =
    u"Nelze se připojit (STUDY), po kontrole loginu a hesla kontaktujte správce: "_s;

// Called before and after each fixture test, because a value left by one sign-in would otherwise
// be the starting point of the next. A global that the sign-in newly sets and tests rely on should
// be reset here as well.
void ResetSessionGlobals()
{
    LoginUser.clear();
    SessionPassword.clear();
    DbLogin.clear();
    UserOident.clear();
    UserOidos.clear();
    InstallationCode.clear();
    MultiFaculty = false;
    CurrentFaculty.clear();
    RoleFaculty.clear();
    RoleRef.clear();
    RoleUnit.clear();
    RoleId = 0;
    RoleMemoId = 0;
    RoleList.clear();
    FeatureSwitches.clear();
    HTridaLimit = u"6"_s;
    AttribEnrolmentLimits = false;
    DaysBeforeLimit = 97;
    PersonalIdSessions = false;
    DeveloperServer = false;
    DebugMode = false;
    ConnectAbortMessage.clear();
    ClearRights();
    LoginSettings() = {};
    LoginDomainTable().clear();
    AppKind = u'K';
}

class SignIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSessionGlobals();
        // With this rule in force, a typed password and a stored one produce different connect
        // entries, which shows whether the transformation was applied.
        LoginSettings().passwordRule = std::make_shared<SuffixRule>();
        // The controller receives the view in its constructor; the way back, which the scripted
        // steps use, can only be set afterwards.
        view.controller = &controller;
        // Together these lines describe a sign-in that succeeds unattended: a matching stored
        // password, a known person and exactly one admitted role. Tests then change the one thing
        // they are about.
        db.accounts.insert(u"NOVAK"_s, u"stored-pw"_s);
        db.users.insert(u"NOVAK"_s, LoginUserRow{u"42"_s, u"NOVAK"_s, u"OS42"_s});
        db.admits.insert(u"5"_s, true);
        // Role 6 is admitted although no row offers it yet, so tests can add it as a second role
        // without further setup.
        db.admits.insert(u"6"_s, true);
        db.roleRows = {Role(u"5"_s, u"Studijní referentka"_s)};
    }
    void TearDown() override { ResetSessionGlobals(); }

    void storedLogin(const QString& login, const QString& password)
    {
        LoginUser = login;
        SessionPassword = password;
    }

    // The order matters: the controller is built from references to the view and the database, so
    // it is declared after them and destroyed before them.
    ScriptedView view;
    FakeDb db;
    TLoginController controller{view, db};
};

// --- the unattended start ------------------------------------------------------------------------

TEST_F(SignIn, StoredPasswordAndOneRoleSignInWithoutWindowOrMessage)
{
    db.switches = {{u"15838"_s, u"0"_s, u"A"_s}, {u"21873"_s, u"0"_s, u"N"_s}};
    db.hTrida.insert(u"5"_s, 3);
    // Stored in lower case on purpose. The connect entry and LoginUser below are expected as
    // NOVAK, so the login is put in upper case before use.
    storedLogin(u"novak"_s, u"stored-pw"_s);

    EXPECT_TRUE(controller.RunLogin());

    EXPECT_TRUE(view.shown.isEmpty());
    EXPECT_TRUE(view.messages.isEmpty()) << view.messages.join(u'|').toStdString();
    // The stored password is the database password of last time: used as it is.
    EXPECT_EQ(db.events.first(), u"connect NOVAK stored-pw"_s);
    EXPECT_TRUE(db.isConnected);
    EXPECT_EQ(SessionPassword, u"stored-pw"_s);
    EXPECT_EQ(LoginUser, u"NOVAK"_s);
    EXPECT_EQ(DbLogin, u"NOVAK"_s);
    EXPECT_EQ(UserOident, u"42"_s);
    EXPECT_EQ(UserOidos, u"OS42"_s);
    EXPECT_EQ(InstallationCode, u"11210"_s);
    EXPECT_EQ(CurrentFaculty, u"11210"_s);
    EXPECT_EQ(RoleFaculty, u"11210"_s);
    EXPECT_EQ(RoleId, 5);
    EXPECT_EQ(RoleRef, u"REF1"_s);
    EXPECT_EQ(RoleUnit, QString()) << "the stored placeholder --- means no unit";
    EXPECT_EQ(HTridaLimit, u"3"_s);
    // Each row becomes one text, "number-second=value", so the row 15838, 0, A turns into
    // "15838-0=A".
    EXPECT_EQ(FeatureSwitches, QStringList({u"15838-0=A"_s, u"21873-0=N"_s}));
    EXPECT_EQ(RoleList.size(), 1);

    // The login record follows the person and the installation; the role steps run in order, the
    // chosen role's rights loaded a second time.
    const int record = db.at(u"login-record"_s);
    // A record that was never written gives -1 and would make the order checks below meaningless,
    // so the test stops here.
    ASSERT_GE(record, 0);
    EXPECT_LT(db.at(u"user NOVAK"_s), record);
    EXPECT_LT(record, db.at(u"roles 42"_s));
    // The tail starts at init, so the "rights 5" in it is the second load; the first one happened
    // earlier, while the list was built. With a single faculty neither the rights nor the limits
    // are restricted, so no suffix appears.
    const QStringList tail = db.events.mid(db.at(u"init"_s));
    EXPECT_EQ(tail, QStringList({u"init"_s, u"rights 5"_s, u"settings"_s, u"profile 0 lumo"_s,
                                 u"atrib 11210"_s}));
    EXPECT_EQ(db.rightsLoads.value(u"5"_s), 2);
}

TEST_F(SignIn, WithoutStoredPasswordTheWindowOpensInTheLoginPhase)
{
    storedLogin(u"NOVAK"_s, {});

    // No script is queued, so the shown window ends without an answer and the sign-in counts as
    // cancelled.
    EXPECT_FALSE(controller.RunLogin());

    ASSERT_EQ(view.shown.size(), 1);
    EXPECT_EQ(view.shown[0].caption, u"Login"_s);
    EXPECT_TRUE(view.shown[0].loginPhase);
    EXPECT_EQ(view.shown[0].login, u"NOVAK"_s);
    EXPECT_EQ(view.shown[0].cancelCaption, u"&Konec"_s);
    EXPECT_EQ(db.at(u"connect"_s), -1);
}

TEST_F(SignIn, TwoRolesOpenTheRolePhaseAndKonecEndsTheSignIn)
{
    db.roleRows = {Role(u"5"_s, u"Referentka"_s), Role(u"6"_s, u"Proděkan"_s)};
    storedLogin(u"NOVAK"_s, u"stored-pw"_s);
    view.scripts.push_back({PressKonec()});

    EXPECT_FALSE(controller.RunLogin());

    ASSERT_EQ(view.shown.size(), 1);
    EXPECT_EQ(view.shown[0].caption, u"Nastavení role"_s);
    EXPECT_FALSE(view.shown[0].loginPhase);
    EXPECT_EQ(view.shown[0].roleLines.size(), 2);
    EXPECT_EQ(view.shown[0].roleIndex, 0) << "the first role is selected";
    EXPECT_EQ(view.shown[0].cancelCaption, u"&Konec"_s);
    EXPECT_EQ(RoleId, 0);
    EXPECT_EQ(SessionPassword, QString());
    // The password must be gone from the window's field as well as from the session global.
    EXPECT_EQ(view.password, QString());
    EXPECT_FALSE(db.isConnected);
    // The login record was written: its logout goes out before the session does.
    ASSERT_GE(db.at(u"logout-record"_s), 0);
    // Neighbouring positions prove that nothing else was sent between the logout record and the
    // end of the session.
    EXPECT_EQ(db.at(u"logout-record"_s) + 1, db.at(u"disconnect"_s));
    EXPECT_EQ(db.at(u"init"_s), -1);
}

TEST_F(SignIn, TwoRolesTheChosenOneIsTaken)
{
    db.roleRows = {Role(u"5"_s, u"Referentka"_s), Role(u"6"_s, u"Proděkan"_s)};
    storedLogin(u"NOVAK"_s, u"stored-pw"_s);
    // Row 1 is role 6. Choosing a row other than the preselected first one shows that the
    // selection is really read.
    view.scripts.push_back({SelectRole(1), PressOK()});

    EXPECT_TRUE(controller.RunLogin());

    EXPECT_EQ(RoleId, 6);
    EXPECT_TRUE(db.isConnected);
    EXPECT_EQ(db.rightsLoads.value(u"6"_s), 2);
    EXPECT_EQ(db.rightsLoads.value(u"5"_s), 1);
}

// --- refused passwords ---------------------------------------------------------------------------

TEST_F(SignIn, RefusedStoredPasswordThenTypedOneTheLogKeepsTheFirstRefusal)
{
    // The database now expects the transformed form of "secret", so the stored "old-pw" is
    // refused, "wrong" becomes "wrong-x9Z" and is refused too, and only the third attempt
    // connects.
    db.accounts[u"NOVAK"_s] = u"secret-x9Z"_s;
    storedLogin(u"NOVAK"_s, u"old-pw"_s);
    // All four steps belong to one script because the window stays open after a refused password.
    // A second opening would show up in view.shown.
    view.scripts.push_back(
        {TypePassword(u"wrong"_s), PressPrihlasit(), TypePassword(u"secret"_s), PressPrihlasit()});

    EXPECT_TRUE(controller.RunLogin());

    ASSERT_EQ(view.shown.size(), 1);
    EXPECT_EQ(view.shown[0].caption, u"Login"_s);
    EXPECT_EQ(view.shown[0].password, QString())
        << "the refused stored password is not offered again";
    // A typed password is transformed; the stored one was not.
    EXPECT_EQ(db.events.filter(u"connect"_s),
              QStringList({u"connect NOVAK old-pw"_s, u"connect NOVAK wrong-x9Z"_s,
                           u"connect NOVAK secret-x9Z"_s}));
    EXPECT_EQ(SessionPassword, u"secret-x9Z"_s);
    EXPECT_EQ(RoleId, 5);
    // The second refusal is reported at once in the window; the first one once the window closed,
    // with its own database message.
    ASSERT_EQ(view.messages.size(), 2);
    EXPECT_EQ(view.messages[0],
              kRefusedPrefix + u"ORA-01017: invalid username/password; logon denied (2)"_s);
    EXPECT_EQ(view.messages[1],
              kRefusedPrefix + u"ORA-01017: invalid username/password; logon denied (1)"_s);
    EXPECT_TRUE(view.focused.contains(LoginControl::Login));
}

TEST_F(SignIn, AfterARefusedStoredPasswordPressingAgainSendsNothing)
{
    storedLogin(u"NOVAK"_s, u"old-pw"_s);
    // The window opens with an empty password field after the refusal, so this press finds nothing
    // to send and only asks for a password.
    view.scripts.push_back({PressPrihlasit(), PressKonec()});

    EXPECT_FALSE(controller.RunLogin());

    EXPECT_EQ(db.events.filter(u"connect"_s), QStringList({u"connect NOVAK old-pw"_s}));
    ASSERT_EQ(view.messages.size(), 2);
    EXPECT_EQ(view.messages[0], u"Zadejte heslo"_s);
    // The refusal of the stored password is held back until the window has closed, so it comes
    // after the request for a password.
    EXPECT_TRUE(view.messages[1].startsWith(kRefusedPrefix));
    EXPECT_EQ(view.focused.last(), LoginControl::Password);
}

TEST_F(SignIn, RefusedStoredPasswordWithNobodyAtTheWindowFails)
{
    storedLogin(u"NOVAK"_s, u"old-pw"_s);

    EXPECT_FALSE(controller.RunLogin());

    EXPECT_EQ(view.shown.size(), 1);
    // The number 1 in the text and the single message show that the stored password was tried
    // exactly once.
    EXPECT_EQ(view.messages,
              QStringList(
                  {kRefusedPrefix + u"ORA-01017: invalid username/password; logon denied (1)"_s}));
    EXPECT_EQ(SessionPassword, QString());
}

TEST_F(SignIn, ChangedCharacterSetEndsTheSignInWithItsMessageOnly)
{
    const QString abort = QString::fromUtf16(kCharsetChangedMessage);
    // Set while connect is still failing, so the message is already there when the controller
    // handles the exception. That is what separates this case from an ordinary refusal.
    db.onRefusal = [&] { ConnectAbortMessage = abort; };
    storedLogin(u"NOVAK"_s, u"old-pw"_s);

    EXPECT_FALSE(controller.RunLogin());

    EXPECT_TRUE(view.shown.isEmpty()) << "no second try after the character set changed";
    EXPECT_EQ(view.messages, QStringList({abort}));
    EXPECT_TRUE(view.results.contains(LoginResult::Cancel));
}

// --- logins --------------------------------------------------------------------------------------

TEST_F(SignIn, LoginWithAtIsKeptWithSlashAndMapsToTheDomainsAccount)
{
    // The part after the slash selects the account prefix: "  novak@fel " is trimmed and turned
    // into NOVAK/FEL, and with FEL mapped to F_ the database user becomes F_NOVAK.
    LoginDomainTable().insert(u"FEL"_s, u"F_"_s);
    db.accounts.insert(u"F_NOVAK"_s, u"pw-x9Z"_s);
    // The person is looked up by the full login NOVAK/FEL, not by the database account. The row
    // spells the login with an at sign and still has to count as the same one.
    db.users.insert(u"NOVAK/FEL"_s, LoginUserRow{u"77"_s, u"novak@fel"_s, {}});
    view.scripts.push_back({Type(u"  novak@fel "_s, u"pw"_s), PressPrihlasit()});

    EXPECT_TRUE(controller.RunLogin());

    EXPECT_EQ(db.events.filter(u"connect"_s), QStringList({u"connect F_NOVAK pw-x9Z"_s}));
    EXPECT_EQ(LoginUser, u"NOVAK/FEL"_s);
    EXPECT_EQ(DbLogin, u"F_NOVAK"_s);
    EXPECT_EQ(UserOident, u"77"_s);
}

TEST_F(SignIn, ThePersonMustBeTheOneOfTheAuthenticatedAccount)
{
    // The session reports another account than the login asked for.
    db.reportedUser.insert(u"NOVAK"_s, u"svoboda"_s);
    storedLogin(u"NOVAK"_s, u"stored-pw"_s);

    EXPECT_FALSE(controller.RunLogin());

    // NOVAK has a row in users and the right password, so the refusal can only come from the
    // account the session reports.
    EXPECT_EQ(view.messages, QStringList({u"Neexistuje takový uživatel"_s}));
    EXPECT_EQ(UserOident, QString());
    EXPECT_EQ(db.at(u"roles"_s), -1);
    EXPECT_FALSE(db.isConnected);
}

TEST_F(SignIn, EmptyLoginInTheWindowStaysInTheLoginPhase)
{
    // The login consists of blanks only and is empty once trimmed, so the handler stops before it
    // looks at the password or connects.
    view.scripts.push_back({Type(u"   "_s, u"pw"_s), PressPrihlasit(), PressKonec()});

    EXPECT_FALSE(controller.RunLogin());

    EXPECT_EQ(view.messages, QStringList({u"Zadejte uživatele"_s}));
    EXPECT_EQ(view.focused, QList<LoginControl>({LoginControl::Login}));
    EXPECT_EQ(db.at(u"connect"_s), -1);
}

// --- TRAX ----------------------------------------------------------------------------------------

TEST_F(SignIn, TraxRefusesALoginOutsideThePrivilegedList)
{
    DebugMode = true;
    // Names in the list are enclosed in asterisks. The password and the role would be accepted, so
    // the refusal comes from the list alone, and it comes before any connection is made.
    LoginSettings().privilegedLogins = u"*ADMIN*TESTER*"_s;
    storedLogin(u"novak"_s, u"stored-pw"_s);

    EXPECT_FALSE(controller.RunLogin());

    EXPECT_EQ(view.messages,
              QStringList({u"Spouštěcí parametr TRAX je pro uživatele NOVAK nepřípustný !!"_s}));
    EXPECT_EQ(db.at(u"connect"_s), -1);
    EXPECT_TRUE(view.shown.isEmpty());
}

TEST_F(SignIn, TraxAdmitsAPrivilegedLogin)
{
    DebugMode = true;
    // The list is in lower case and the login in upper case, so this also shows that the
    // comparison ignores case.
    LoginSettings().privilegedLogins = u"*admin*novak*"_s;
    storedLogin(u"NOVAK"_s, u"stored-pw"_s);

    EXPECT_TRUE(controller.RunLogin());
    EXPECT_TRUE(view.messages.isEmpty());
}

TEST_F(SignIn, TraxRefusalClosesTheShownWindow)
{
    DebugMode = true;
    LoginSettings().privilegedLogins = u"*ADMIN*"_s;
    // Were the window left open, this step would sign in.
    view.scripts.push_back({Type(u"NOVAK"_s, u"stored"_s), PressPrihlasit(), PressOK()});

    EXPECT_FALSE(controller.RunLogin());

    // Exactly one result, a cancel, shows that the refusal itself closed the window.
    EXPECT_EQ(view.results, QList<LoginResult>({LoginResult::Cancel}));
    EXPECT_EQ(db.at(u"connect"_s), -1);
}

// --- owner accounts ------------------------------------------------------------------------------

TEST_F(SignIn, OwnerAccountActsForTheChosenUser)
{
    db.accounts.insert(u"STDOWNER"_s, u"owner-pw"_s);
    // Role 5 appears twice, for persons 42 and 43. Row 2 is chosen later, so the role id alone
    // cannot identify the choice; the login in the line has to be considered too.
    db.roleRows = {Role(u"5"_s, u"Referentka"_s, u"11210"_s, u"42"_s, u"NOVAK"_s),
                   Role(u"6"_s, u"Proděkan"_s, u"11210"_s, u"43"_s, u"SVOBODA"_s),
                   Role(u"5"_s, u"Referentka"_s, u"11210"_s, u"43"_s, u"SVOBODA"_s)};
    // The owner types the password: an owner's password is never transformed.
    view.scripts.push_back(
        {Type(u"stdowner"_s, u"owner-pw"_s), PressPrihlasit(), SelectRole(2), PressOK()});

    EXPECT_TRUE(controller.RunLogin());

    EXPECT_EQ(db.events.filter(u"connect"_s), QStringList({u"connect STDOWNER owner-pw"_s}));
    EXPECT_EQ(db.at(u"user"_s), -1) << "an owner account has no person of its own";
    EXPECT_GE(db.at(u"roles all"_s), 0);
    // The two names part here: DbLogin stays the account that connected, while LoginUser and
    // UserOident become those of the chosen person.
    EXPECT_EQ(DbLogin, u"STDOWNER"_s);
    EXPECT_EQ(LoginUser, u"SVOBODA"_s);
    EXPECT_EQ(UserOident, u"43"_s);
    EXPECT_EQ(RoleId, 5);
    // Only the chosen user's roles stay, and the chosen one is selected again.
    ASSERT_EQ(RoleList.size(), 2);
    for (const QString& line : std::as_const(RoleList))
        EXPECT_EQ(ParseRoleLine(line).login, u"SVOBODA"_s);
    EXPECT_EQ(view.roleLines, RoleList);
    EXPECT_EQ(view.roleIdx, 1);
    // An owner's line begins with the login in 19 columns and a blank, so the role name starts at
    // column 20.
    EXPECT_TRUE(RoleList[0].startsWith(PadRight(u"SVOBODA"_s, 19) + u' '));
}

// --- roles ---------------------------------------------------------------------------------------

TEST_F(SignIn, EachRoleIdIsJudgedOnceAndByTheWholeId)
{
    // Role 12 admits the program, role 1 does not: 1 must not pass as "already judged" through 12.
    db.admits = {{u"12"_s, true}, {u"1"_s, false}};
    // Three rows of role 12 and one of role 1. All three rows of role 12 stay, as they differ in
    // faculty, yet its rights are loaded only once for the list.
    db.roleRows = {Role(u"12"_s, u"A"_s), Role(u"12"_s, u"B"_s, u"11220"_s), Role(u"1"_s, u"C"_s),
                   Role(u"12"_s, u"D"_s, u"11230"_s)};
    storedLogin(u"NOVAK"_s, u"stored-pw"_s);
    // No row is selected first: the list opens with the first role selected, so OK alone takes it.
    view.scripts.push_back({PressOK()});

    EXPECT_TRUE(controller.RunLogin());

    EXPECT_EQ(db.rightsLoads.value(u"1"_s), 1);
    EXPECT_EQ(db.rightsLoads.value(u"12"_s), 2) << "once for the list, once for the choice";
    ASSERT_EQ(view.shown.size(), 1);
    EXPECT_EQ(view.shown[0].roleLines.size(), 3);
    for (const QString& line : std::as_const(view.shown[0].roleLines))
        EXPECT_EQ(ParseRoleLine(line).roleId, 12);
}

TEST_F(SignIn, TheRoleListStartsEmptyEachTime)
{
    db.roleRows = {Role(u"5"_s, u"A"_s), Role(u"6"_s, u"B"_s)};
    storedLogin(u"NOVAK"_s, u"stored-pw"_s);
    view.scripts.push_back({PressKonec()});
    ASSERT_FALSE(controller.RunLogin());
    ASSERT_EQ(RoleList.size(), 2);

    // Called a second time on its own. If the previous lines were kept, the list would now hold
    // four instead of two.
    ASSERT_TRUE(controller.BuildRoleList());
    EXPECT_EQ(RoleList.size(), 2);
    EXPECT_EQ(view.roleLines.size(), 2);
}

TEST_F(SignIn, NoUsableRoleEndsTheSignInAndSignsTheSessionOff)
{
    // The role row is still delivered, but its rights no longer admit the program, so the list
    // ends up empty although the query worked.
    db.admits.clear();
    storedLogin(u"NOVAK"_s, u"stored-pw"_s);

    EXPECT_FALSE(controller.RunLogin());

    EXPECT_EQ(view.messages,
              QStringList({u"Uživatel nemá přidělenou žádnou roli ke spuštění tohoto programu"_s}));
    EXPECT_EQ(db.at(u"logout-record"_s) + 1, db.at(u"disconnect"_s));
    EXPECT_FALSE(view.waitPanel) << "the window does not stay behind the waiting panel";
    EXPECT_TRUE(view.loginPhase);
}

// --- failures of the steps -----------------------------------------------------------------------

struct StepFailure {
    // Also becomes part of the test's name, so it must be unique within the suite and consist of
    // letters, digits and underscores.
    const char* name;
    // Breaks one thing in a fake that would otherwise sign in, so the failure can be traced to
    // that step.
    std::function<void(FakeDb&)> arrange;
    QString lastMessage;  // empty: nothing reported by the sign-in itself
};

// GoogleTest finds this overload through the type's namespace and prints the case by its name
// instead of dumping its bytes.
void PrintTo(const StepFailure& f, std::ostream* os) { *os << f.name; }

class SignInStepFailure : public SignIn, public ::testing::WithParamInterface<StepFailure> {};

TEST_P(SignInStepFailure, FailsDisconnectedAndForgetsThePassword)
{
    storedLogin(u"NOVAK"_s, u"stored-pw"_s);
    GetParam().arrange(db);

    EXPECT_FALSE(controller.RunLogin());

    EXPECT_EQ(RoleId, 0);
    EXPECT_FALSE(db.isConnected);
    EXPECT_EQ(SessionPassword, QString());
    if (GetParam().lastMessage.isEmpty()) {
        EXPECT_TRUE(view.messages.isEmpty()) << view.messages.join(u'|').toStdString();
    } else {
        ASSERT_FALSE(view.messages.isEmpty()) << "nothing reported";
        // Only the last message is compared, so a case may report something else before it.
        EXPECT_EQ(view.messages.last(), GetParam().lastMessage);
    }
    // A login record, once written, is followed by its logout before the session goes.
    if (db.at(u"login-record"_s) >= 0) {
        // The last disconnect is used, so a session closed once more after the logout record would
        // fail the check.
        EXPECT_EQ(db.at(u"logout-record"_s) + 1, db.events.lastIndexOf(u"disconnect"_s));
    }
}

// The cases show how a failure is reported. A step that throws has its text shown, as with
// InitSessionThrows, while rights, settings, profile or version checks that merely return false
// end the sign-in without a message from it.
INSTANTIATE_TEST_SUITE_P(
    Steps, SignInStepFailure,
    ::testing::Values(
        StepFailure{"UserMissing", [](FakeDb& d) { d.users.clear(); },
                    u"Neexistuje takový uživatel"_s},
        StepFailure{"UserQueryFails", [](FakeDb& d) { d.userQueryFails = true; },
                    u"Uživatel nemá nastavená žádná práva"_s},
        StepFailure{"NoInstallation", [](FakeDb& d) { d.parinst.reset(); },
                    u"Neznámá instalace - kontaktujte Quorel, s.r.o.!"_s},
        StepFailure{"InstallationUnreadable", [](FakeDb& d) { d.parinstFails = true; },
                    u"Nelze zjistit správnou verzi programu!"_s},
        StepFailure{"VersionTooOld", [](FakeDb& d) { d.versionAllows = false; }, {}},
        StepFailure{
            "FacultyListFails",
            [](FakeDb& d) {
                // Makes the installation one with several faculties, along with the failing list.
                // The constructor filled parinst, so it can be dereferenced here.
                d.parinst->PIMULTI = u"T"_s;
                d.facultiesFail = true;
            },
            u"Máte přidělenou také roli pro fakultní pohledy. S takto přidělenými rolemi nelze aplikaci spustit"_s},
        StepFailure{"RoleQueryThrows", [](FakeDb& d) { d.rolesThrow = true; },
                    u"Nelze zjistit role uživatele: boom"_s},
        StepFailure{"RoleQueryReported", [](FakeDb& d) { d.rolesReported = true; },
                    u"Uživatel nemá přidělenou žádnou roli ke spuštění tohoto programu"_s},
        StepFailure{"InitSessionThrows", [](FakeDb& d) { d.initThrows = true; },
                    u"ORA-00942: table or view does not exist"_s},
        StepFailure{"ChosenRightsFail", [](FakeDb& d) { d.chosenRightsFail = true; }, {}},
        StepFailure{"UserSettingsFail", [](FakeDb& d) { d.settingsOk = false; }, {}},
        StepFailure{"UserSettingsRowMissing", [](FakeDb& d) { d.settingsThrow = true; },
                    u"settings row of the role is missing"_s},
        StepFailure{"ProfileFails", [](FakeDb& d) { d.profileOk = false; }, {}}),
    [](const ::testing::TestParamInfo<StepFailure>& i) { return std::string(i.param.name); });

TEST_F(SignIn, AFailedRoleStepInTheWindowClosesIt)
{
    // Two roles make the window open, so the failing profile is met inside the OK handler rather
    // than in the unattended start.
    db.roleRows = {Role(u"5"_s, u"A"_s), Role(u"6"_s, u"B"_s)};
    db.profileOk = false;
    storedLogin(u"NOVAK"_s, u"stored-pw"_s);
    // Were the window left open after the failure, the second OK would sign in half-made.
    view.scripts.push_back({PressOK(), [](ScriptedView& v) { v.controller->BOKRoleClick(); }});

    EXPECT_FALSE(controller.RunLogin());

    // A single attempt shows that the second OK in the script no longer started the role steps.
    EXPECT_EQ(db.events.filter(u"profile"_s).size(), 1);
    EXPECT_EQ(RoleId, 0);
}

TEST_F(SignIn, AWorkFolderThatCannotBeMadeLetsTheSignInGoOn)
{
    // Returning false is tolerated here, unlike the exception in the InitSessionThrows case, which
    // ends the sign-in.
    db.initResult = false;
    storedLogin(u"NOVAK"_s, u"stored-pw"_s);

    EXPECT_TRUE(controller.RunLogin());
    EXPECT_EQ(RoleId, 5);
}

TEST_F(SignIn, UnreadableFeatureSwitchesKeepTheRowsReadAndGoOn)
{
    db.switches = {{u"100"_s, u"1"_s, u"A"_s}, {u"101"_s, u"2"_s, u"N"_s}};
    db.switchError = u"ORA-01013: user requested cancel"_s;
    // A switch left from an earlier sign-in. It has to vanish even though the new reading ends
    // with an error.
    FeatureSwitches = QStringList{u"old-1=A"_s};
    storedLogin(u"NOVAK"_s, u"stored-pw"_s);

    EXPECT_TRUE(controller.RunLogin());

    EXPECT_EQ(FeatureSwitches, QStringList({u"100-1=A"_s, u"101-2=N"_s}));
    EXPECT_EQ(view.messages,
              QStringList({u"Chyba načítání KETOLREAL: ORA-01013: user requested cancel"_s}));
}

struct DeveloperServerCase {
    QString configured;
    QString host;
    bool hostFails;
    bool expected;
};

TEST_F(SignIn, DeveloperServerIsTheConfiguredHost)
{
    const DeveloperServerCase cases[] = {
        {u"db-dev"_s, u"db-dev"_s, false, true},   {u"DB-Dev"_s, u"db-dev"_s, false, true},
        {u"db-dev"_s, u"db-prod"_s, false, false}, {u"db-dev"_s, u"db-dev"_s, true, false},
        {QString(), QString(), false, false},
    };
    // The configured name matches the host regardless of case. A failed host query gives false,
    // and so does an empty setting, even when the host is empty too.
    for (const DeveloperServerCase& c : cases) {
        // Starts from the opposite of the expected value, so the lookup has to write the flag in
        // both directions.
        DeveloperServer = !c.expected;
        LoginSettings().developerServer = c.configured;
        db.host = c.host;
        db.hostFails = c.hostFails;
        // LookUpUser is called without RunLogin, so the two logins that connecting would have set
        // are supplied here.
        LoginUser = u"NOVAK"_s;
        DbLogin = u"NOVAK"_s;
        ASSERT_TRUE(controller.LookUpUser());
        EXPECT_EQ(DeveloperServer, c.expected)
            << c.configured.toStdString() << " / " << c.host.toStdString();
    }
}

// --- faculties -----------------------------------------------------------------------------------

struct FacultyCase {
    const char* name;
    QList<FacultyRow> faculties;
    // Compared with the codes in the faculty list and with the institution's own code. 99999
    // matches neither, which makes the sign-in fail.
    QString roleFaculty;
    QString currentFaculty;  // empty: the sign-in fails
    // The start of the expected limits entry. For the failing case it stays empty and is not
    // looked at.
    QString attribEvent;
};

void PrintTo(const FacultyCase& c, std::ostream* os) { *os << c.name; }

class SignInFaculty : public SignIn, public ::testing::WithParamInterface<FacultyCase> {};

TEST_P(SignInFaculty, TheRolesFacultyBecomesTheCurrentOne)
{
    const FacultyCase& c = GetParam();
    // 11000 is the institution itself, not one of its faculties, so a role carrying this code has
    // to select the item for the whole school.
    db.parinst->PITAG = u"11000"_s;
    db.parinst->PIMULTI = u"T"_s;
    db.faculties_ = c.faculties;
    db.roleRows = {Role(u"5"_s, u"Referentka"_s, c.roleFaculty)};
    storedLogin(u"NOVAK"_s, u"stored-pw"_s);

    const bool signedIn = controller.RunLogin();

    EXPECT_TRUE(view.facultyVisible);
    // Checked before the branch because the role's faculty is taken over even when no list item
    // matches it and the sign-in fails.
    EXPECT_EQ(RoleFaculty, c.roleFaculty);
    if (c.currentFaculty.isEmpty()) {
        EXPECT_FALSE(signedIn);
        EXPECT_EQ(RoleId, 0);
        EXPECT_EQ(
            view.messages.last(),
            u"Máte přidělenu roli pro fakultní pohledy. S touto rolí nelze aplikaci spustit"_s);
        EXPECT_EQ(db.at(u"atrib"_s), -1);
        // No faculty is selected in this case, so the checks below do not apply.
        return;
    }
    EXPECT_TRUE(signedIn);
    EXPECT_EQ(CurrentFaculty, c.currentFaculty);
    // Stops the test before a negative index is used on the item list.
    ASSERT_GE(view.facultyIdx, 0);
    EXPECT_EQ(FacultyItemCode(view.facultyItems[view.facultyIdx]), c.currentFaculty);
    EXPECT_GE(db.at(u"rights 5 restricted"_s), 0) << "the chosen role's rights are the faculty's";
    EXPECT_GE(db.at(c.attribEvent), 0);
}

INSTANTIATE_TEST_SUITE_P(
    MultiFaculty, SignInFaculty,
    ::testing::Values(
        FacultyCase{"FacultyRole",
                    {{u"11110"_s, u"1. LF"_s}, {u"11120"_s, u"2. LF"_s}},
                    u"11120"_s,
                    u"11120"_s,
                    u"atrib 11120 only"_s},
        FacultyCase{"InstitutionRole",
                    {{u"11110"_s, u"1. LF"_s}, {u"11120"_s, u"2. LF"_s}},
                    u"11000"_s,
                    u"11000"_s,
                    u"atrib 11000"_s},
        // The institution's item is there even where a faculty's code sorts before its own.
        FacultyCase{"InstitutionAfterALowerFacultyCode",
                    {{u"10100"_s, u"Katedra"_s}, {u"11120"_s, u"2. LF"_s}},
                    u"11000"_s,
                    u"11000"_s,
                    u"atrib 11000"_s},
        FacultyCase{"RoleOfNoFaculty",
                    {{u"11110"_s, u"1. LF"_s}, {u"11120"_s, u"2. LF"_s}},
                    u"99999"_s,
                    {},
                    {}}),
    [](const ::testing::TestParamInfo<FacultyCase>& i) { return std::string(i.param.name); });

// --- line formats and installation values --------------------------------------------------------

TEST(RoleLineFormat, ColumnsOfAUserAndOfAnOwnerLine)
{
    const RoleRow row{u"105"_s,    u"R7"_s,   u"11120"_s, u"U3"_s, u"Studijní oddělení"_s,
                      u"123456"_s, u"NOVAK"_s};
    const QString user = RoleLine(row, false);
    // The width is 140 for the name, 10 blank, four fields of 10 and 12 for the person: 140 + 10 +
    // 40 + 12 = 202. The parser depends on these fixed positions.
    EXPECT_EQ(user.size(), 202);
    EXPECT_EQ(user.left(140), PadRight(u"Studijní oddělení"_s, 140));
    EXPECT_EQ(user.mid(140, 10), QString(10, u' '));
    EXPECT_EQ(user.mid(150, 10), u"11120     "_s);
    EXPECT_EQ(user.mid(160, 10), u"U3        "_s);
    EXPECT_EQ(user.mid(170, 10), u"R7        "_s);
    EXPECT_EQ(user.mid(180, 10), u"105       "_s);
    EXPECT_EQ(user.mid(190, 12), u"123456      "_s);

    const QString owner = RoleLine(row, true);
    EXPECT_TRUE(owner.startsWith(u"NOVAK               Studijní"_s));
    // The 52 columns from 150 on, four fields of 10 and one of 12, are the same in both kinds of
    // line, so one parser can read both.
    EXPECT_EQ(owner.mid(150, 52), user.mid(150, 52));
    // The full login follows the fixed columns. A user's line ends at 202, which is why its parsed
    // login is empty.
    EXPECT_EQ(owner.mid(202), u"NOVAK"_s);

    const RoleLineFields f = ParseRoleLine(owner);
    EXPECT_EQ(f.faculty, u"11120"_s);
    EXPECT_EQ(f.unit, u"U3"_s);
    EXPECT_EQ(f.ref, u"R7"_s);
    EXPECT_EQ(f.roleId, 105);
    EXPECT_EQ(f.personId, u"123456"_s);
    EXPECT_EQ(f.login, u"NOVAK"_s);
    EXPECT_EQ(ParseRoleLine(user).login, QString());
}

TEST(RoleLineFormat, OverlongValuesAreCutToTheirColumns)
{
    const RoleRow row{u"12345678901"_s,   u"---"_s, u"11120XXXXXX"_s, u"---"_s, QString(150, u'N'),
                      u"1234567890123"_s, {}};
    const QString line = RoleLine(row, false);
    // Each value is at least one character too long, except the placeholders. Cutting them keeps
    // the total at 202, since a single overlong value would shift all the fields after it.
    EXPECT_EQ(line.size(), 202);
    const RoleLineFields f = ParseRoleLine(line);
    EXPECT_EQ(f.faculty, u"11120XXXXX"_s);
    // The placeholder "---" is stored as blanks, so reference and unit come back empty.
    EXPECT_EQ(f.ref, QString());
    EXPECT_EQ(f.unit, QString());
    EXPECT_EQ(f.roleIdText, u"1234567890"_s);
    EXPECT_EQ(f.personId, u"123456789012"_s);
}

TEST(RoleLineFormat, RoleIdThatIsNoNumberIsMinusOne)
{
    EXPECT_EQ(ParseRoleLine(RoleLine(Role(u"R5"_s, u"X"_s), false)).roleId, -1);
    EXPECT_EQ(ParseRoleLine(RoleLine(Role(u""_s, u"X"_s), false)).roleId, -1);
    // A negative number is read as it stands, so only -1 marks an unreadable id; testing for any
    // value below zero would catch this one too.
    EXPECT_EQ(ParseRoleLine(RoleLine(Role(u"-7"_s, u"X"_s), false)).roleId, -7);
}

TEST(FacultyListFormat, ItemsAndTheInstitution)
{
    // The name takes 20 columns: "Filozofická fakulta UK" has 22 characters, so "UK" is cut off
    // and the blank before it separates name and code.
    EXPECT_EQ(FacultyItem(u"Filozofická fakulta UK"_s, u"11210"_s), u"Filozofická fakulta 11210"_s);
    EXPECT_EQ(FacultyItemCode(FacultyItem(u"1. LF"_s, u"11110"_s)), u"11110"_s);

    const QList<FacultyRow> rows = {{u"11110"_s, u"1. LF"_s}, {u"11120"_s, u"2. LF"_s}};
    EXPECT_EQ(FacultyItems(rows, u"11000"_s), QStringList({PadRight(u"Celá VŠ"_s, 20) + u"11000"_s,
                                                           PadRight(u"1. LF"_s, 20) + u"11110"_s,
                                                           PadRight(u"2. LF"_s, 20) + u"11120"_s}));
    // The institution listed in FAK has no second item.
    const QList<FacultyRow> withInstitution = {{u"11000"_s, u"Univerzita"_s},
                                               {u"11110"_s, u"1. LF"_s}};
    // 11000 is already among the rows, so the result has two items and not three.
    EXPECT_EQ(FacultyItems(withInstitution, u"11000"_s).size(), 2);
    // One faculty: only the institution.
    EXPECT_EQ(FacultyItems({}, u"11210"_s), QStringList({PadRight(u"Celá VŠ"_s, 20) + u"11210"_s}));
}

TEST(LoginTexts, NormalizedLoginAboutTextAndHTrida)
{
    // Blanks at the ends go, letters become upper case and the at sign becomes a slash; the dots
    // stay.
    EXPECT_EQ(NormalizeLogin(u"  jan.novak@fel.cz "_s), u"JAN.NOVAK/FEL.CZ"_s);
    EXPECT_EQ(NormalizeLogin(u"a@b@c"_s), u"A/B/C"_s);

    // The alias appears on a second line only when the two computer names are equal, ignoring
    // case. The last of the three calls shows that two empty names do not count as equal.
    EXPECT_EQ(AboutText(u"17.00.0.1"_s, u"PC7"_s, u"DEVPC"_s, u"STUDY"_s), u"LuMo  17.00.0.1"_s);
    EXPECT_EQ(AboutText(u"17.00.0.1"_s, u"DEVPC"_s, u"devpc"_s, u"STUDY"_s),
              u"LuMo  17.00.0.1\nSTUDY"_s);
    EXPECT_EQ(AboutText(u"17.00.0.1"_s, QString(), QString(), u"STUDY"_s), u"LuMo  17.00.0.1"_s);

    // Zero stands for no limit of the role's own and gives the default "6"; another value is
    // written out as it is.
    EXPECT_EQ(HTridaLimitText(0), u"6"_s);
    EXPECT_EQ(HTridaLimitText(4), u"4"_s);
}

TEST(LoginTexts, DatabasePasswordFollowsTheConfiguredRule)
{
    // This test does not use the fixture, so it clears the settings itself, at the start and again
    // at the end, to keep the rule from reaching other tests.
    LoginSettings() = {};
    EXPECT_EQ(DatabasePassword(u"NOVAK"_s, u"pw"_s), u"pw"_s) << "no rule: the typed password";
    LoginSettings().passwordRule = std::make_shared<SuffixRule>();
    EXPECT_EQ(DatabasePassword(u"NOVAK"_s, u"pw"_s), u"pw-x9Z"_s);
    LoginSettings() = {};
}

struct InstallationCase {
    QString pitag;
    QString sverze;
    bool personalIdSessions;
};

TEST(InstallationRow, SetsTheInstallationGlobals)
{
    ParinstRow row;
    row.PITAG = u"11000"_s;
    row.PIMULTI = u"T"_s;
    row.PISPRAVCEEMAIL = u"admin@example.org"_s;
    // Only the first character is kept, so "AX" gives the mode A. An empty field gives the null
    // character, as checked further down.
    row.PIOSOBASLUC = u"AX"_s;
    row.piVlastniOboryProStaz = u"A"_s;
    row.PIPROSTREDI = u"TEST"_s;
    row.PIJENTEST = u"T"_s;
    row.PIBODYDLESPLCELK = u"N"_s;
    row.PISPLNDLEREQ = u"T"_s;
    row.PIBLOKACEUSTAV = u"T"_s;  // only "A" switches it on
    // The number arrives as text and is converted. A later "x" cannot be converted and leaves the
    // 45 in place.
    row.PIDPREDLIM = u"45"_s;
    ApplyInstallationRow(row);
    EXPECT_EQ(InstallationCode, u"11000"_s);
    EXPECT_TRUE(MultiFaculty);
    EXPECT_EQ(AdminEmail, u"admin@example.org"_s);
    EXPECT_EQ(PersonMergeMode, u'A');
    EXPECT_TRUE(OwnStayFields);
    EXPECT_EQ(EnvironmentName, u"TEST"_s);
    EXPECT_TRUE(TestInstallation);
    EXPECT_FALSE(PointsByTotalFulfilment);
    EXPECT_TRUE(FulfilmentByRequisites);
    EXPECT_FALSE(BlockDepartmentEdits);
    EXPECT_EQ(DaysBeforeLimit, 45);

    // The same row is applied again with two fields changed, which shows what an unusable value
    // and an empty one do to globals that are already set.
    row.PIDPREDLIM = u"x"_s;
    row.PIOSOBASLUC.clear();
    ApplyInstallationRow(row);
    EXPECT_EQ(DaysBeforeLimit, 45) << "a value that is no number keeps the previous one";
    EXPECT_EQ(PersonMergeMode, QChar(0));

    // Versions compare as texts.
    const InstallationCase cases[] = {
        {u"11000"_s, u"12.00"_s, true},  {u"11000"_s, u"12.10"_s, true},
        {u"11000"_s, u"11.99"_s, false}, {u"11000"_s, u"9.00"_s, true},
        {u"11210"_s, u"12.00"_s, false}, {u"11000"_s, QString(), false},
    };
    // The flag needs the code 11000 and a version text of at least "12.00". "11.99" sorts below
    // it, while "9.00" sorts above it because "9" comes after "1", so that old-looking version
    // switches the flag on.
    for (const InstallationCase& c : cases) {
        row.PITAG = c.pitag;
        row.PISVERZE = c.sverze;
        ApplyInstallationRow(row);
        EXPECT_EQ(PersonalIdSessions, c.personalIdSessions)
            << c.pitag.toStdString() << " " << c.sverze.toStdString();
    }
    // No fixture cleans up after this test, so the globals it changed are reset here by hand.
    ResetSessionGlobals();
}

}  // namespace
