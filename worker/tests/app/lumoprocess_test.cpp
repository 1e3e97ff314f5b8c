// The program as a process, started as a service manager or an operator's shell starts it: without
// a display it runs on the offscreen platform by itself, and a start that ends early says why on
// standard error with the exit code and the log lines as they always were.

#include "worker/app/_LumoStart.h"

#include "tests/support/LumoTestEnv.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <map>
#include <memory>

using namespace lumo;

namespace {

class LumoProcess : public ::testing::Test {
protected:
    static void SetUpTestSuite() { app = lumo::test::makeApp<QCoreApplication>("lumoprocess"); }
    static void TearDownTestSuite() { app.reset(); }
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        QDir().mkpath(config());
        QDir().mkpath(logs());
        QDir().mkpath(runtime());
        QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                             | QFileDevice::ExeOwner);
    }

    QString config() const { return tmp.path() + "/config"; }
    QString logs() const { return tmp.path() + "/logs"; }
    QString runtime() const { return tmp.path() + "/runtime"; }

    struct Ended {
        int exitCode = -1;
        bool crashed = false;
        QString err;
    };
    // Runs the program with Args in an environment without a display; Extra adds variables.
    Ended run(const QStringList& args, const std::map<QString, QString>& extra = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(v);
        env.insert("XDG_CONFIG_HOME", config());
        env.insert("XDG_RUNTIME_DIR", runtime());
        // No database is reachable by any alias.
        env.insert("PGSERVICEFILE", tmp.path() + "/pg_service.conf");
        for (const auto& [k, v] : extra)
            env.insert(k, v);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(LUMO_EXECUTABLE), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        Ended e;
        e.crashed = p.exitStatus() == QProcess::CrashExit;
        e.exitCode = p.exitCode();
        e.err = QString::fromLocal8Bit(p.readAllStandardError());
        return e;
    }
    // A settings file or an autostart entry anywhere in the configuration folder.
    bool configWritten() const
    {
        return QDirIterator(config(), QDir::Files, QDirIterator::Subdirectories).hasNext();
    }

    static std::unique_ptr<QCoreApplication> app;
    QTemporaryDir tmp;
};
std::unique_ptr<QCoreApplication> LumoProcess::app;

TEST_F(LumoProcess, WithoutTheStartKeywordItPrintsTheUsageAndWritesNothing)
{
    for (const QStringList& args :
         {QStringList{}, QStringList{"--help"}, QStringList{"lumo", "A", logs()},
          QStringList{"NOPE", "A", logs()}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const Ended e = run(args);
        EXPECT_FALSE(e.crashed) << e.err.toStdString();
        EXPECT_EQ(e.exitCode, 2) << e.err.toStdString();
        EXPECT_TRUE(e.err.contains(UsageText())) << e.err.toStdString();
        EXPECT_TRUE(QDir(logs()).entryList(QDir::Files).isEmpty());
        EXPECT_FALSE(configWritten());
    }
}

TEST_F(LumoProcess, AFailedSignInSaysWhyOnStandardError)
{
    // Nothing stored for the alias: the sign-in would need its window.
    Ended e = run({"LUMO", "NOPE", logs()});
    const QString log = logs() + "/#lumo_NOPE.log";
    EXPECT_FALSE(e.crashed) << e.err.toStdString();
    EXPECT_EQ(e.exitCode, 1);
    EXPECT_TRUE(e.err.contains("lumo: Selhání při přihlašování")) << e.err.toStdString();
    EXPECT_TRUE(e.err.contains(NoSignInWindowCause("NOPE"))) << e.err.toStdString();
    EXPECT_TRUE(e.err.contains("lumo: log: " + log)) << e.err.toStdString();
    EXPECT_EQ(lumo::test::logTexts(log).last(), "Selhání při přihlašování");

    // A stored login that cannot connect: the database's own message.
    QFile ini(config() + "/lumo/registry.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Software]\nQuorel\\LuMo\\NOPE\\LastLogin=NOVAK@heslo\n");
    ini.close();
    e = run({"LUMO", "NOPE", logs()});
    EXPECT_EQ(e.exitCode, 1);
    EXPECT_TRUE(e.err.contains("lumo: Nelze se připojit (NOPE)")) << e.err.toStdString();
    EXPECT_TRUE(e.err.contains("pg_service.conf")) << e.err.toStdString();  // libpq's words
    EXPECT_FALSE(e.err.contains(NoSignInWindowCause("NOPE")));
    EXPECT_TRUE(e.err.contains("lumo: log: " + log)) << e.err.toStdString();
}

TEST_F(LumoProcess, AnExplicitPlatformStillWins)
{
    // A platform that does not exist: the toolkit cannot start, which shows it was asked for.
    const Ended e = run({"LUMO", "NOPE", logs()}, {{"QT_QPA_PLATFORM", "lumo-no-such-platform"}});
    EXPECT_TRUE(e.crashed || e.exitCode != 0);
    EXPECT_TRUE(e.err.contains("lumo-no-such-platform")) << e.err.toStdString();
    EXPECT_TRUE(QDir(logs()).entryList(QDir::Files).isEmpty());
}

TEST(DisplaylessPlatform, OffscreenOnlyWithoutADisplayAndWithoutAChoice)
{
    struct Case {
        const char* platform;
        const char* display;
        const char* wayland;
        const char* chosen;
    } cases[] = {
        {"", "", "", "offscreen"}, {"", ":0", "", ""},          {"", "", "wayland-0", ""},
        {"xcb", "", "", ""},       {"offscreen", ":0", "", ""},
    };
    for (const Case& c : cases) {
        const std::map<QString, QString> env{{"QT_QPA_PLATFORM", c.platform},
                                             {"DISPLAY", c.display},
                                             {"WAYLAND_DISPLAY", c.wayland}};
        EXPECT_EQ(
            DisplaylessPlatform([&](const char* n) { return env.at(QString::fromLatin1(n)); }),
            QString::fromLatin1(c.chosen))
            << c.platform << "|" << c.display << "|" << c.wayland;
    }
}

TEST(StartFailureReport, TheStartsLogTextsThenTheCauseAndThePath)
{
    const QString tail = "----------\r\n"
                         "05.03.2024 10:00:00\tProgram spuštěn. Verze 17.00.0.1\r\n"
                         "05.03.2024 10:00:01\tNelze se připojit (A): chyba\r\n"
                         "05.03.2024 10:00:01\tSelhání při přihlašování\r\n";
    EXPECT_EQ(
        StartFailureReport(tail, "/var/log/lumo/#lumo_A.log", "bez okna"),
        (QStringList{"Program spuštěn. Verze 17.00.0.1", "Nelze se připojit (A): chyba",
                     "Selhání při přihlašování", "bez okna", "log: /var/log/lumo/#lumo_A.log"}));
    EXPECT_EQ(StartFailureReport({}, "x.log"), QStringList{"log: x.log"});
}

}  // namespace
