// The sign-in window: without a display it is never shown and counts as cancelled; with one it
// shows its two phases and carries the user's answers to the sign-in.

#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/signin/_Prava.h"
#include "foundation/signin/_login_form.h"
#include "foundation/util/_StrUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <stdexcept>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

// Runs the real sign-in window against an in-memory database. RunLogin does not return while a
// window waits for the user, so a test queues its answers as zero-delay timers beforehand, and
// they fire in the window's event loop. ForceCanShowWindows selects the branch: with 0 the outcome
// is read from the log file, with 1 from the widgets and the session globals. One QApplication
// serves the whole suite, while the globals and the log folder are set anew for each test.
class FakeDb : public TLoginDatabase {
public:
    QString password = u"pw"_s;
    bool multiFaculty = false;
    // The one default role belongs to person 42, the same id findUser returns for every login, and
    // to faculty 11120. Tests that need the role phase to wait for an answer append a second row.
    QList<RoleRow> roleRows = {{u"5"_s, u"R"_s, u"11120"_s, u"U"_s, u"Referentka"_s, u"42"_s, {}}};
    bool isConnected = false;

    QString connect(const QString& user, const QString& pw) override
    {
        // Only the password is compared, so any login connects. The exception text matters: the
        // refusal test expects it word for word at the end of a log line.
        if (pw != password)
            throw std::runtime_error("ORA-01017: invalid username/password; logon denied");
        isConnected = true;
        return user;
    }
    void disconnect() override { isConnected = false; }
    bool connected() const override { return isConnected; }
    QString serverAlias() const override { return u"STUDY"_s; }
    void readFeatureSwitches(const std::function<void(const FeatureSwitchRow&)>&) override {}
    std::optional<LoginUserRow> findUser(const QString& login) override
    {
        return LoginUserRow{u"42"_s, login, {}};
    }
    QString serverHost() override { return u"db"_s; }
    std::optional<ParinstRow> installation() override
    {
        ParinstRow p;
        p.PITAG = u"11000"_s;
        p.PIMULTI = multiFaculty ? u"T"_s : u"N"_s;
        return p;
    }
    bool minimalVersionAllows(const ParinstVersion&) override { return true; }
    QList<FacultyRow> faculties() override
    {
        return {{u"11110"_s, u"1. LF"_s}, {u"11120"_s, u"2. LF"_s}};
    }
    void logSessionLogin() override {}
    void logSessionLogout() override {}
    std::optional<QList<RoleRow>> roles(bool, const QString&) override { return roleRows; }
    bool loadRoleRights(const QString&, bool) override
    {
        // Rights are global, so they are cleared before the one that admits the role to the
        // program is set.
        ClearRights();
        UserRights.akLuMo = true;
        return true;
    }
    bool initSession() override { return true; }
    bool loadUserSettings() override { return true; }
    bool loadProfile(int, const QString&) override { return true; }
    std::optional<bool> attribEnrolmentLimits(const QString&, bool) override { return false; }
};

class LoginWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QApplication keeps referring to argc and argv for as long as it lives, so both are
        // static rather than locals of this function.
        static int argc = 1;
        static char name[] = "login_form_gui_test";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
    }
    static void TearDownTestSuite()
    {
        // The window is a widget and has to be gone before the application object is deleted.
        DestroyFLogin();
        delete app;
        app = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppKind = u'K';
        // Each test gets its own temporary folder, so the log starts out nonexistent and the tests
        // can count its lines exactly.
        LogFileName = dir.filePath(u"#lumo_STUDY.log"_s);
        DebugMode = false;
        LoginUser.clear();
        SessionPassword.clear();
        RoleId = 0;
        RoleList.clear();
        MultiFaculty = false;
        LoginSettings() = {};
    }
    void TearDown() override
    {
        // The forced display state outlives a test, so it is put back to a value that is neither
        // the 0 nor the 1 the tests force.
        ForceCanShowWindows(-1);
        LogFileName.clear();
        MultiFaculty = false;
        RoleList.clear();
        RoleId = 0;
    }
    QString log() const
    {
        QFile f(LogFileName);
        // A log that was never written reads as empty text, which the two-phase test takes as
        // proof that nothing was logged.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll());
    }

    static QApplication* app;
    QTemporaryDir dir;
    FakeDb db;
};
QApplication* LoginWindow::app = nullptr;

TEST_F(LoginWindow, WithoutADisplayTheWindowIsLoggedAndCountsAsCancelled)
{
    // No timer is queued in this test, so it finishes only because RunLogin does not wait for a
    // window.
    ForceCanShowWindows(0);
    LoginUser = u"NOVAK"_s;

    EXPECT_FALSE(RunLogin(db));

    EXPECT_FALSE(FLogin().isVisible());
    // Each record ends with CR LF. Dropping empty parts removes the piece after the last line end,
    // so one record counts as one line.
    const QStringList lines = log().split(u"\r\n"_s, Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(u"\tLogin"_s)) << lines[0].toStdString();
}

TEST_F(LoginWindow, WithoutADisplayARefusedStoredPasswordIsLoggedAfterTheWindow)
{
    ForceCanShowWindows(0);
    LoginUser = u"NOVAK"_s;
    // Differs from the fake's "pw", so the silent attempt is refused and RunLogin goes on to the
    // window.
    SessionPassword = u"old"_s;

    EXPECT_FALSE(RunLogin(db));

    const QStringList lines = log().split(u"\r\n"_s, Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(u"\tLogin"_s));
    EXPECT_TRUE(lines[1].endsWith(
        u"\tNelze se připojit (STUDY), po kontrole loginu a hesla kontaktujte správce: ORA-01017: invalid username/password; logon denied"_s))
        << lines[1].toStdString();
    EXPECT_TRUE(SessionPassword.isEmpty());
}

TEST_F(LoginWindow, TheTwoPhasesWithAUserAtTheWindow)
{
    ForceCanShowWindows(1);
    MultiFaculty = true;
    db.multiFaculty = true;
    // The second role lies in faculty 11110 and the first in 11120, so selecting row 1 must
    // visibly move the faculty selection.
    db.roleRows << RoleRow{u"6"_s, u"R"_s, u"11110"_s, u"U"_s, u"Proděkan"_s, u"42"_s, {}};
    TFLogin& f = FLogin();

    // Each field starts with a value the checks reject, so a timer that never fired fails the test
    // instead of passing unnoticed.
    struct Seen {
        bool loginEnabled = false, roleListEnabled = true, okEnabled = true, defaultButton = false;
        QString cancel, title, about;
        bool facultyShown = true;
        int passwordEcho = -1, maxLength = 0;
        QString rolePhaseTitle;
        int roleCount = 0, selected = -1;
        bool roleListEnabledAfter = false, facultyShownAfter = false, facultyEnabledAfter = true;
        QString selectedFaculty;
        QString roleFont;
    } seen;

    // Queued before RunLogin is called and run inside it. Capturing locals by reference holds
    // because RunLogin returns before they go out of scope.
    QTimer::singleShot(0, [&] {
        seen.loginEnabled = f.Elogin->isEnabled() && f.PLogin->isEnabled();
        seen.roleListEnabled = f.LBRole->isEnabled();
        seen.okEnabled = f.BOKRole->isEnabled();
        seen.defaultButton = f.BOKHeslo->isDefault();
        seen.cancel = f.Bcancel->text();
        seen.title = f.windowTitle();
        seen.about = f.LAbout->text();
        // isHidden reads the widget's own flag, whereas isVisible would also depend on whether its
        // parents are shown.
        seen.facultyShown = !f.LBFak->isHidden();
        seen.passwordEcho = f.EHeslo->echoMode();
        seen.maxLength = f.Elogin->maxLength();
        // Queued now, but it runs only when control is back in the event loop. By then the click
        // on BOKHeslo below has signed in and switched the window to the role phase.
        QTimer::singleShot(0, [&] {
            seen.rolePhaseTitle = f.windowTitle();
            seen.roleCount = f.LBRole->count();
            seen.selected = f.LBRole->currentRow();
            seen.roleListEnabledAfter = f.LBRole->isEnabled();
            seen.facultyShownAfter = !f.LBFak->isHidden();
            seen.facultyEnabledAfter = f.LBFak->isEnabled();
            seen.roleFont = f.LBRole->font().family();
            f.LBRole->setCurrentRow(1);
            // Without a current item the text stays empty and the later comparison fails, rather
            // than the test crashing on a null pointer.
            if (f.LBFak->currentItem())
                seen.selectedFaculty = f.LBFak->currentItem()->text();
            f.BOKRole->click();
        });
        f.Elogin->setText(u"novak"_s);
        f.EHeslo->setText(u"pw"_s);
        f.BOKHeslo->click();
    });

    EXPECT_TRUE(RunLogin(db));

    EXPECT_TRUE(seen.loginEnabled);
    EXPECT_FALSE(seen.roleListEnabled);
    EXPECT_FALSE(seen.okEnabled);
    EXPECT_TRUE(seen.defaultButton);
    EXPECT_EQ(seen.cancel, u"&Konec"_s);
    EXPECT_EQ(seen.title, u"Login"_s);
    EXPECT_EQ(seen.about, u"LuMo  "_s + ProgramVersion);
    EXPECT_FALSE(seen.facultyShown) << "before the installation is known";
    EXPECT_EQ(seen.passwordEcho, QLineEdit::Password);
    EXPECT_EQ(seen.maxLength, 30);

    EXPECT_EQ(seen.rolePhaseTitle, u"Nastavení role"_s);
    EXPECT_EQ(seen.roleCount, 2);
    EXPECT_EQ(seen.selected, 0);
    EXPECT_TRUE(seen.roleListEnabledAfter);
    EXPECT_TRUE(seen.facultyShownAfter);
    EXPECT_FALSE(seen.facultyEnabledAfter) << "the faculty follows the role";
    EXPECT_EQ(seen.roleFont, u"Courier New"_s);
    // Choosing the second role selected its faculty.
    EXPECT_EQ(seen.selectedFaculty, PadRight(u"1. LF"_s, 20) + u"11110"_s);

    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(RoleId, 6);
    EXPECT_EQ(CurrentFaculty, u"11110"_s);
    // The typed password without a configured rule connects as it is.
    EXPECT_EQ(SessionPassword, u"pw"_s);
    EXPECT_TRUE(log().isEmpty()) << log().toStdString();
}

TEST_F(LoginWindow, ClosingTheWindowEndsTheSignIn)
{
    ForceCanShowWindows(1);
    // Neither a login nor a password is stored, so the window opens in the login phase and is
    // closed before anything connects.
    QTimer::singleShot(0, [] { FLogin().reject(); });

    EXPECT_FALSE(RunLogin(db));
    EXPECT_FALSE(db.isConnected);
}

TEST_F(LoginWindow, KonecInTheRolePhaseEndsTheSignIn)
{
    ForceCanShowWindows(1);
    db.roleRows << RoleRow{u"6"_s, u"R"_s, u"11000"_s, u"U"_s, u"Proděkan"_s, u"42"_s, {}};
    LoginUser = u"NOVAK"_s;
    SessionPassword = u"pw"_s;  // signs in silently, then the role phase needs an answer
    bool shown = false;
    QTimer::singleShot(0, [&] {
        // An enabled role list marks the role phase, since the list is disabled while the login is
        // being asked for.
        shown = FLogin().isVisible() && FLogin().LBRole->isEnabled();
        FLogin().Bcancel->click();
    });

    EXPECT_FALSE(RunLogin(db));
    EXPECT_TRUE(shown);
    // The silent connection succeeded before the window opened, so cancelling has to undo it: no
    // role, no session, no remembered password.
    EXPECT_EQ(RoleId, 0);
    EXPECT_FALSE(db.isConnected);
    EXPECT_TRUE(SessionPassword.isEmpty());
}

}  // namespace
