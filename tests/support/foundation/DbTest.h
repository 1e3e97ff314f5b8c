#pragma once
// The set-up the database tests of the foundation and the layers above it share. Per suite: the
// application object, a database cloned from the template and the suite's login role. Per test: a
// temporary folder that holds the log, the work files and the settings store, the session globals
// put back when the test ends, and the data module connected as the suite's login on request.
//
//     class ProcMailDb : public DbTest<ProcMailDb> {
//     public:
//         static constexpr DbSuite kSuite{"proc_mail", kLogin, kPassword};
//     protected:
//         void SetUp() override { DbTest::SetUp(); connect(); }
//     };
//
// A fixture that adds to the set-up calls the base's SetUpTestSuite and SetUp first; in TearDown
// it calls the base's (which ends the data module) before or after its own steps, as they need.

#include "foundation/session/_Conn.h"
#include "foundation/session/_SessionGlobals.h"
#include "platform/db/OraSession.h"
#include "tests/support/LumoTestEnv.h"
#include "tests/support/TestDb.h"
#include "tests/support/foundation/SessionScope.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>
#include <string>

namespace lumo::test {

// Connects a session to the database as Login; the user name goes upper-cased, as the login form
// sends it.
void signIn(ora::TOraSession& session, const TestDb& db, const char* login, const char* password);
// A data module whose session is aimed at the database, not connected yet.
std::unique_ptr<TConn> dataModuleOn(const TestDb& db);
// A data module connected to the database as Login.
std::unique_ptr<TConn> connectAs(const TestDb& db, const char* login, const char* password);

// What a suite's database is cloned from and who signs in to it.
struct DbSuite {
    const char* name;             // part of the database's name; the application is <name>_db_test
    const char* login = nullptr;  // the suite's login role, a member of lumo_users (none: nullptr)
    const char* password = nullptr;
    TestDb::Content content = TestDb::Content::Empty;
};

// Fixture names its suite in a public `static constexpr DbSuite kSuite`; App is the application
// class (QApplication where widgets are made); Scope is the globals' scope of one test (a layer
// above the foundation adds its own globals in a scope derived from SessionScope).
template <class Fixture, class App = QCoreApplication, class Scope = SessionScope>
class DbTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        OpenApp();
        OpenDatabase();
    }
    static void TearDownTestSuite()
    {
        db.reset();
        app.reset();
    }

protected:
    static void OpenApp()
    {
        app = makeApp<App>((std::string(Fixture::kSuite.name) + "_db_test").c_str());
    }
    // The suite's database (a fixture whose tests each want a database of their own calls this
    // from the test and resets db afterwards).
    static void OpenDatabase(TestDb::Content content = Fixture::kSuite.content)
    {
        db = std::make_unique<TestDb>(Fixture::kSuite.name, content);
        if (Fixture::kSuite.login)
            db->createLogin(Fixture::kSuite.login, Fixture::kSuite.password);
    }

    // The log of application "K" and the work folder in the test's folder, and the settings
    // store below it, so that nothing a test writes reaches the next one or the machine.
    void SetUp() override
    {
        if (!tmp.isValid())
            throw std::runtime_error("no temporary folder for the test");
        globals.keepEnv("XDG_CONFIG_HOME");
        globals.keepEnv("XDG_CONFIG_DIRS");
        qputenv("XDG_CONFIG_HOME", tmp.filePath(QStringLiteral("home")).toUtf8());
        qputenv("XDG_CONFIG_DIRS", tmp.filePath(QStringLiteral("etc")).toUtf8());
        AppKind = u'K';
        LogFileName = tmp.filePath(QStringLiteral("lumo.log"));
        WorkDir = tmp.path() + u'/';
    }
    void TearDown() override { conn.reset(); }

    // Connects conn as the suite's login and makes its session the program's (DbSession).
    void connect()
    {
        conn = connectAs(*db, Fixture::kSuite.login, Fixture::kSuite.password);
        DbSession = &conn->DB;
    }
    // A plain session of the data-access layer, connected as the suite's login.
    static std::unique_ptr<ora::TOraSession> openSession()
    {
        auto s = std::make_unique<ora::TOraSession>();
        signIn(*s, *db, Fixture::kSuite.login, Fixture::kSuite.password);
        return s;
    }

    // The lines of the test's log without their time stamps, and its whole text.
    QStringList log() const { return logTexts(LogFileName); }
    QString logText() const { return fileText(LogFileName); }

    static inline std::unique_ptr<App> app;
    static inline std::unique_ptr<TestDb> db;
    Scope globals;  // made first, so it ends last and puts back what the test's end left
    QTemporaryDir tmp;
    std::unique_ptr<TConn> conn;
};

}  // namespace lumo::test
