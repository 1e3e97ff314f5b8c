// The main window and the program's start: the components as designed, the settings read when the
// window is created and saved when it closes, the start and stop buttons, and the start-up road up
// to the sign-in, including a stop by SIGTERM.

#include "foundation/session/_Conn.h"
#include "foundation/session/_SessionGlobals.h"
#include "worker/app/_LumoMain.h"
#include "worker/app/_LumoStart.h"
#include "worker/window/_Lumo.h"

#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <csignal>
#include <memory>
#include <tuple>

using namespace lumo;
using plat::TRegistry;

namespace {

// Returns the log lines without their first 20 characters, so that tests compare texts and not
// times. A separator line begins with a dash and is kept whole. A file that cannot be opened gives
// an empty list, the same as an empty log.
QStringList logTexts(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QString& line :
         QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        out << (line.startsWith('-') ? line : line.mid(20));
    return out;
}

// Each test gets its own folder, connection and window, while the application object is shared by
// the whole suite, as Qt allows only one at a time.
class MainWindow : public ::testing::Test {
protected:
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these must
    // be static and not locals that end with this function.
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "mainwindow_gui_test";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
    }
    static void TearDownTestSuite()
    {
        delete app;
        // The suite derived from this one inherits both functions and sets up an application of
        // its own, so the pointer must not keep the deleted one.
        app = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Settings looked up through the XDG folders now lie below the temporary folder, apart
        // from those of the person who runs the tests.
        qputenv("XDG_CONFIG_HOME", (tmp.path() + "/home").toUtf8());
        qputenv("XDG_CONFIG_DIRS", (tmp.path() + "/etc").toUtf8());
        QDir().mkpath(logDir());
        exe = tmp.path() + "/bin/lumo";
        // The settings key is worked out from these arguments, so they must be in place before
        // put, get or create is called.
        ProgramArgs = {exe, "LUMO", "A"};
        LogFileName = logDir() + "/#lumo_A.log";
        AppKind = u'K';
        ProgramVersion = "17.00.0.1";
        LoginUser.clear();
        SessionPassword.clear();
        CheckMode = "0";
        StoredCheckMode.clear();
        LastWDay = {};
    }
    void TearDown() override
    {
        // The window goes before the connection, because its queries point to the session inside
        // conn. The two members are declared in the order that gives the same result on
        // destruction.
        window.reset();
        conn.reset();
        LogFileName.clear();
        AppKind = u' ';
        ProgramArgs.clear();
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CONFIG_DIRS");
    }
    QString logDir() const { return tmp.path() + "/logs"; }
    // Used before create, since the window reads its settings while it is being constructed. The
    // ASSERT leaves only this helper when it fails, and the test that called it goes on.
    void put(const QString& name, const QString& value)
    {
        TRegistry r;
        ASSERT_TRUE(r.openKey(WorkerSettingsKey(ProgramArgs), true));
        r.writeString(name, value);
    }
    QString get(const QString& name)
    {
        TRegistry r;
        return r.openKeyReadOnly(WorkerSettingsKey(ProgramArgs)) && r.valueExists(name)
                   ? r.readString(name)
                   : QString("<none>");
    }
    // The connection must exist first: the window's queries are bound to its session. Nothing
    // connects to a database here, so the window starts out disconnected.
    void create()
    {
        conn = std::make_unique<TConn>("A");
        window = std::make_unique<TFMainLumo>();
    }

    static QApplication* app;
    QTemporaryDir tmp;
    QString exe;
    std::unique_ptr<TConn> conn;
    std::unique_ptr<TFMainLumo> window;
};
QApplication* MainWindow::app = nullptr;

TEST_F(MainWindow, ComponentsAsDesigned)
{
    create();
    TFMainLumo& w = *window;
    EXPECT_EQ(w.windowTitle(), "Lumorad");
    EXPECT_EQ(w.minimumSize(), QSize(320, 331));
    struct Text {
        const char* name;
        const char* text;
    } texts[] = {
        {"LNadpis", "Počet zkontrolovaných studentů"},
        {"LPocitadlo", "0"},
        {"LStop", "Výpočet pozastavit v"},
        {"LStopHod", "hod."},
        {"LStopMin", "min."},
        {"LStopKolik", "na dobu alespoň"},
        {"LMin2", "min."},
        {"LInterval", "Interval mezi dvěma dotazy (ve vteřinách)"},
        {"LParams", "Obnova parametrů z PARAMS (v minutách)"},
        {"PErrCaption", "Odpojeno od databáze!"},
    };
    for (const auto& t : texts) {
        auto* l = w.findChild<QLabel*>(t.name);
        // Stops before the next line would use a null pointer when a label has been renamed or is
        // not a QLabel.
        ASSERT_NE(l, nullptr) << t.name;
        EXPECT_EQ(l->text(), QString::fromUtf8(t.text)) << t.name;
    }
    EXPECT_EQ(w.BCykluj->text(), "&Pracuj");
    EXPECT_TRUE(w.BCykluj->isDefault());
    EXPECT_EQ(w.BStopuj->text(), "Přer&uš");
    EXPECT_FALSE(w.BStopuj->isEnabled());
    EXPECT_EQ(w.BZmiz->text(), "&Zmiz");
    EXPECT_EQ(w.ChBAutomat->text(), "Spouštět automaticky po přihlášení");
    // What a person types is held to 2, 2 and 3 characters.
    for (const auto& [e, typed, kept] :
         {std::tuple{w.EHStop, "123", "12"}, std::tuple{w.EMStop, "4567", "45"},
          std::tuple{w.EJakDlouho, "1440", "144"}, std::tuple{w.EInterval, "12345", "12345"}}) {
        // The text is typed key by key, because the limits hold for a person's input and not for
        // setFields. "1440" ends as "144", while the interval has no such limit and keeps all five
        // digits.
        e->clear();
        QTest::keyClicks(e, typed);
        EXPECT_EQ(e->text(), kept) << e->objectName().toStdString();
        e->clear();
    }
    EXPECT_EQ(w.LErr->toolTip(), "Informace o poslední chybě");
    EXPECT_FALSE(w.LumiBudik.isActive());
    EXPECT_EQ(w.LumiBudik.interval(), 3000);
    EXPECT_EQ(w.Gauge->value(), 0);
    for (const char* n :
         {"PErr", "PStop", "PInfo", "LTed", "LDatabase", "LKontrola", "LCesta", "LVerze", "LErr"})
        EXPECT_NE(w.findChild<QWidget*>(n), nullptr) << n;
    // Checked with ASSERT because Q is used right after.
    ASSERT_TRUE(w.Q && w.QK && w.QZ && w.QZamek);
    EXPECT_EQ(w.Q->Session(), &conn->DB);
    // The design texts of the edits never take effect.
    EXPECT_EQ(w.fields(), WorkerFields{});
    EXPECT_TRUE(w.LTed->text().isEmpty());
    EXPECT_TRUE(w.LErr->text().isEmpty());
    EXPECT_EQ(DbSession, &conn->DB);
    EXPECT_TRUE(CzechMemoTail && EnglishMemoTail && ExamRecordList && RequestedSubjectList
                && TermMailRecipients && EnrolCheckSubjects && EnrolCheckConditions
                && HistoryErrors);
}

// setFields may put in more characters than a person can type: an hour of 123 and a length of 1440
// exceed the limits of 2 and 3 and still come back whole from fields.
TEST_F(MainWindow, TheProgramsOwnTextsKeepTheirWholeLength)
{
    create();
    window->setFields({"123", "75", "1440", "5", "30", false});
    EXPECT_EQ(window->fields(), (WorkerFields{"123", "75", "1440", "5", "30", false}));
    // A person may shorten such a text but not lengthen it.
    window->EJakDlouho->setFocus();
    // The cursor goes to the end with nothing selected, so the 5 would be appended and not replace
    // a selection. With four characters already there it is rejected.
    window->EJakDlouho->end(false);
    QTest::keyClick(window->EJakDlouho, Qt::Key_5);
    EXPECT_EQ(window->EJakDlouho->text(), "1440");
    QTest::keyClick(window->EJakDlouho, Qt::Key_Backspace);
    EXPECT_EQ(window->EJakDlouho->text(), "144");
    QTest::keyClick(window->EJakDlouho, Qt::Key_Backspace);
    // The second Backspace has left "14", one below the limit of 3, so this digit is taken.
    QTest::keyClick(window->EJakDlouho, Qt::Key_9);
    EXPECT_EQ(window->EJakDlouho->text(), "149");
}

// The stored login is split at the @ into user and password, and "T" ticks the autostart box.
// Settings that were not stored, here the minute, the interval and the refresh period, come back
// as empty text.
TEST_F(MainWindow, CreationReadsTheSettingsOfTheAlias)
{
    put("HStop", "3");
    put("JakDlouho", "45");
    put("Automat", "T");
    put("LastLogin", "NOVAK@heslo");
    put("Kontrola", "1");
    create();
    EXPECT_EQ(window->fields(), (WorkerFields{"3", "", "45", "", "", true}));
    EXPECT_EQ(LoginUser, "NOVAK");
    EXPECT_EQ(SessionPassword, "heslo");
    EXPECT_EQ(CheckMode, "1");
    EXPECT_EQ(StoredCheckMode, "1");
    // Creation sets LastWDay to yesterday, although SetUp had just emptied it.
    EXPECT_EQ(LastWDay.date(), QDate::currentDate().addDays(-1));
}

TEST_F(MainWindow, ClosingSavesTheSettingsAndLogsTheEnd)
{
    create();
    window->setFields({"4", "15", "90", "5", "30", true});
    window->show();
    // The close handler runs inside this call, so the settings and the log can be read at once
    // without running the event loop.
    window->close();
    EXPECT_EQ(get("HStop"), "4");
    EXPECT_EQ(get("MStop"), "15");
    EXPECT_EQ(get("Automat"), "T");
    EXPECT_EQ(get("Kontrola"), "0");
    // The autostart entry is made because the box was set to true above, and its name carries the
    // alias.
    EXPECT_TRUE(QFile::exists(TRegistry::autostartFile("LuMo_A")));
    // The shared objects that the window filled when it was created are gone after the close, so
    // nothing may use them from then on.
    EXPECT_FALSE(CzechMemoTail);
    EXPECT_FALSE(HistoryErrors);
    EXPECT_EQ(logTexts(LogFileName).value(logTexts(LogFileName).size() - 1), "Program ukončen");
    // A second close runs the handler no more.
    window->close();
    EXPECT_EQ(logTexts(LogFileName).count("Program ukončen"), 1);
}

TEST_F(MainWindow, StartAndStopButtons)
{
    create();
    // Without an hour there is no daily pause, so the start needs no time from the database, which
    // is not connected here.
    window->setFields({"", "", "60", "3", "", false});
    int ticks = 0;
    // The hook lets the test count the ticks.
    window->OnTick = [&] { ++ticks; };
    window->BCykluj->click();
    EXPECT_TRUE(window->BStopuj->isEnabled());
    EXPECT_FALSE(window->BCykluj->isEnabled());
    EXPECT_FALSE(window->BZmiz->isEnabled());
    EXPECT_FALSE(window->PStop->isEnabled());
    EXPECT_TRUE(window->LumiBudik.isActive());
    // The first tick comes after one second, although the interval entered is 3.
    EXPECT_EQ(window->LumiBudik.interval(), 1000);
    EXPECT_EQ(get("JakDlouho"), "60");  // the start saves the settings
    // The handler is called directly, so the test does not have to wait for the timer.
    window->LumiBudikTimer();
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(window->LumiBudik.isActive());  // re-enabled while running

    window->BStopuj->click();
    EXPECT_FALSE(window->LumiBudik.isActive());
    EXPECT_FALSE(window->BStopuj->isEnabled());
    EXPECT_TRUE(window->BCykluj->isEnabled());
    EXPECT_TRUE(window->BZmiz->isEnabled());
    EXPECT_TRUE(window->PStop->isEnabled());
    // A tick that arrives after the stop must not switch the timer on again, or the loop would go
    // on although the user had stopped it.
    window->LumiBudikTimer();
    EXPECT_FALSE(window->LumiBudik.isActive());  // not re-enabled while stopped
    EXPECT_EQ(logTexts(LogFileName),
              (QStringList{"Spuštěna kontrola", "Přerušena kontrola uživatelem"}));
}

TEST_F(MainWindow, ActivationShowsTheStateAndTheVersion)
{
    create();
    // The handler is called by hand, first without and then with autostart. Each call while
    // disconnected writes its line to the log, which is why that line stands there twice before
    // the start.
    window->FormActivate();
    EXPECT_FALSE(window->PErr->isHidden());
    EXPECT_EQ(window->windowTitle(), "Lumorad   17.00.0.1");
    EXPECT_EQ(window->LVerze->text(), " Build:  17.00.0.1");
    EXPECT_FALSE(window->LumiBudik.isActive());
    window->ChBAutomat->setChecked(true);
    window->FormActivate();
    EXPECT_TRUE(window->BStopuj->isEnabled());  // autostart starts the loop
    EXPECT_EQ(logTexts(LogFileName), (QStringList{"Odpojeno od databáze...",
                                                  "Odpojeno od databáze...", "Spuštěna kontrola"}));
}

// Runs the whole start-up in place of a window made by create. It inherits the application, the
// temporary folder and the settings helpers, so conn and window stay empty in these tests.
class Start : public MainWindow {
protected:
    int run(const QStringList& params, LumoStartOptions options = {})
    {
        // The program's path comes first, as in a real argument list, so the parameters count from
        // 1: keyword, alias, log folder, then the four timing values, autostart and check mode.
        QStringList args{exe};
        args += params;
        return LumoMain(*app, args, options);
    }
};

TEST_F(Start, WithoutTheStartKeywordNothingHappens)
{
    // The keyword must match in case: "lumo" and "Trax" are ignored while "LUMO" and "TRAX" start.
    // It is checked before any log is opened, so the folder stays empty even when it is named.
    for (const QStringList& p :
         {QStringList{}, QStringList{"lumo", "A", logDir()}, QStringList{"Trax", "A", logDir()}}) {
        EXPECT_EQ(run(p), ExitNoStartKeyword);
        EXPECT_TRUE(QDir(logDir()).entryList(QDir::Files).isEmpty());
    }
}

TEST_F(Start, StopsAtTheSignInWithTheOpeningLines)
{
    // No runLogin is given, and the start fails at the sign-in. The trailing slash is dropped from
    // LogDir and kept in WorkDir, so the log file's path has just one.
    EXPECT_EQ(run({"LUMO", "A", logDir() + "/", "5", "x"}), ExitFailedStart);
    EXPECT_EQ(LogDir, logDir());
    EXPECT_EQ(WorkDir, logDir() + "/");
    EXPECT_EQ(LogFileName, logDir() + "/#lumo_A.log");
    EXPECT_EQ(logTexts(LogFileName),
              (QStringList{QString(82, '-'), "Program spuštěn. Verze 17.00.0.1",
                           "Selhání při přihlašování"}));
    EXPECT_EQ(AppKind, QChar('K'));
    EXPECT_FALSE(DebugMode);
    EXPECT_EQ(get("HStop"), "<none>");  // the window never closed: nothing saved
}

TEST_F(Start, AVersionOfAnotherIdentityDoesNotStart)
{
    LumoStartOptions o;
    o.fileVersion = "16.0.0.1";
    // The version is judged before the sign-in, so reaching this function is itself the failure.
    // The log then holds the error alone, without the opening lines.
    o.runLogin = [] {
        ADD_FAILURE() << "signed in";
        return true;
    };
    EXPECT_EQ(run({"TRAX", "A", logDir()}, o), ExitFailedStart);
    EXPECT_TRUE(DebugMode);
    EXPECT_EQ(logTexts(LogFileName), QStringList{"Chyba verzování programu"});
}

TEST_F(Start, SigtermClosesTheWindowLikeItsCloseButton)
{
    LumoStartOptions o;
    o.runLogin = [] { return true; };
    QString database, mode, path;
    bool shown = false;
    o.beforeEventLoop = [&](TFMainLumo& w) {
        shown = w.isVisible();
        database = w.LDatabase->text();
        mode = w.LKontrola->text();
        path = w.LCesta->text();
        EXPECT_TRUE(w.Gauge->isHidden());
        // LUMO_SCREENSHOT=file saves a picture of the window once it has been activated.
        const QByteArray shot = qgetenv("LUMO_SCREENSHOT");
        // The signal is raised from a timer, so it arrives while the event loop is running. A
        // picture needs a shown and painted window and waits 500 ms. The name of the picture is
        // copied into the callback because the local variable is gone by then.
        QTimer::singleShot(shot.isEmpty() ? 0 : 500, [&w, shot] {
            if (!shot.isEmpty())
                w.grab().save(QString::fromLocal8Bit(shot));
            std::raise(SIGTERM);
        });
    };
    // In order: pause at 2:30, length 0, interval 7, no autostart, check mode 1.
    EXPECT_EQ(run({"LUMO", "A", logDir(), "2", "30", "0", "7", "F", "1"}, o), ExitNormal);
    EXPECT_TRUE(shown);
    EXPECT_EQ(database, " Pracuje se s databází:  A");
    EXPECT_EQ(mode, " Režim kontrol:  Splněno celkem, jednodenní kontroly, Deduplikace");
    EXPECT_EQ(path, " Cesta k logu:  " + logDir());
    const QStringList log = logTexts(LogFileName);
    // Guards the access to the third line below, which would be out of range in a shorter log.
    ASSERT_GE(log.size(), 4);
    EXPECT_EQ(log[2], "Připojeno k databázi A");
    EXPECT_EQ(log.last(), "Program ukončen");
    // The close handler saved what the command line set.
    EXPECT_EQ(get("HStop"), "2");
    EXPECT_EQ(get("MStop"), "30");
    // A length of 0 on the command line arrives in the window as empty text and is saved that way.
    EXPECT_EQ(get("JakDlouho"), "");
    EXPECT_EQ(get("Interval"), "7");
    EXPECT_EQ(get("Kontrola"), "0");  // nothing was stored: "0", whatever the mode of this run
}

// The values are saved as they were given: 25 and 75 are not folded to 1 and 15, since that
// happens only when the work loop is started. The exception is a minute of 0, which is saved as
// empty text.
TEST_F(Start, CommandLineValuesReachTheSettingsAsGiven)
{
    // Through the real start-up, closed at once; the settings file read back.
    struct Case {
        QStringList timing;  // parameters 4 to 7
        const char* hour;
        const char* minute;
        const char* length;
        const char* interval;
    } cases[] = {
        {{"3", "0", "1440", "2"}, "3", "", "1440", "2"},
        {{"3", "5", "1439", "2"}, "3", "5", "1439", "2"},
        {{"123", "7", "60", "3"}, "123", "7", "60", "3"},
        {{"25", "75", "90", "12345"}, "25", "75", "90", "12345"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timing.join(' ').toStdString());
        // Each case begins without a settings file, so a value left by the case before cannot make
        // a check pass.
        QFile::remove(TRegistry::storageFile(plat::RegRoot::CurrentUser));
        LumoStartOptions o;
        o.runLogin = [] { return true; };
        o.beforeEventLoop = [](TFMainLumo&) { QTimer::singleShot(0, [] { std::raise(SIGTERM); }); };
        EXPECT_EQ(run(QStringList{"LUMO", "A", logDir()} + c.timing + QStringList{"F", "0"}, o),
                  ExitNormal);
        EXPECT_EQ(get("HStop"), c.hour);
        EXPECT_EQ(get("MStop"), c.minute);
        EXPECT_EQ(get("JakDlouho"), c.length);
        EXPECT_EQ(get("Interval"), c.interval);
    }

    // With autostart the work loop judges the length itself and refuses to start.
    QFile::remove(LogFileName);
    LumoStartOptions o;
    o.runLogin = [] { return true; };
    // The 200 ms leave time for the window to be activated, which is when autostart tries to start
    // the loop. The signal then ends the run.
    o.beforeEventLoop = [](TFMainLumo&) { QTimer::singleShot(200, [] { std::raise(SIGTERM); }); };
    EXPECT_EQ(run({"LUMO", "A", logDir(), "3", "0", "1440", "2", "T", "0"}, o), ExitNormal);
    const QStringList log = logTexts(LogFileName);
    EXPECT_TRUE(log.contains(
        "Kontrolu nelze spustit: přestávka musí trvat 0 až 1439 minut, zadáno 1440 min."))
        << log.join('\n').toStdString();
    // The refusal does not change the setting: the length is saved as entered, although the loop
    // did not accept it.
    EXPECT_EQ(get("JakDlouho"), "1440");
}

}  // namespace
