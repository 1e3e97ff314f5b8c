#pragma once
// Pieces of the database tests that need the foundation's globals: a session connected as a test
// login, and a test's log, work folder and application kind pointed into a temporary folder.

#include "foundation/session/_Conn.h"
#include "foundation/session/_SessionGlobals.h"

#include "tests/support/LumoTestEnv.h"
#include "tests/support/TestDb.h"

#include <QTemporaryDir>

#include <memory>

namespace lumo::test {

// Connects a session to the suite's database as `login`; the user name goes upper-cased, as the
// login form sends it.
inline void signIn(ora::TOraSession& session, const TestDb& db, const char* login,
                   const char* password)
{
    session.SetUsername(QString::fromLatin1(login).toUpper());
    session.SetPassword(QString::fromLatin1(password));
    session.SetServer(QString::fromStdString(db.service()));
    session.Connect();
}

// A data module connected to the suite's database as `login`.
inline std::unique_ptr<TConn> connectAs(const TestDb& db, const char* login, const char* password)
{
    auto conn = std::make_unique<TConn>(QStringLiteral("NIKDE"));
    signIn(conn->DB, db, login, password);
    return conn;
}

// AppKind, LogFileName and WorkDir of one test, in a temporary folder. enter() sets them, leave()
// (also run on destruction) puts them back, so one test's log never leaks into the next.
class TempLogEnv {
public:
    TempLogEnv() = default;
    ~TempLogEnv() { leave(); }
    TempLogEnv(const TempLogEnv&) = delete;
    TempLogEnv& operator=(const TempLogEnv&) = delete;

    bool isValid() const { return tmp_.isValid(); }
    QString path() const { return tmp_.path(); }
    QString filePath(const QString& name) const { return tmp_.filePath(name); }

    void enter(QChar kind = u'K', const QString& logName = QStringLiteral("lumo.log"))
    {
        AppKind = kind;
        LogFileName = tmp_.filePath(logName);
        savedWorkDir_ = WorkDir;
        WorkDir = tmp_.path() + u'/';
        entered_ = true;
    }
    void leave()
    {
        if (!entered_)
            return;
        entered_ = false;
        WorkDir = savedWorkDir_;
        LogFileName.clear();
        AppKind = u' ';
    }

    // The lines of the test's log without time stamps.
    QStringList log() const { return logTexts(LogFileName); }

private:
    QTemporaryDir tmp_;
    QString savedWorkDir_;
    bool entered_ = false;
};

}  // namespace lumo::test
