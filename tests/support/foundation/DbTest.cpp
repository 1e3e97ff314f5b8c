/*
 * Connects sessions and data modules to a suite's database through its service alias, so the
 * TestDb must be constructed first.
 */
#include "tests/support/foundation/DbTest.h"

namespace lumo::test {

void signIn(ora::TOraSession& session, const TestDb& db, const char* login, const char* password)
{
    session.SetUsername(QString::fromLatin1(login).toUpper());
    session.SetPassword(QString::fromLatin1(password));
    session.SetServer(QString::fromStdString(db.service()));
    session.Connect();
}

std::unique_ptr<TConn> dataModuleOn(const TestDb& db)
{
    auto conn = std::make_unique<TConn>(QStringLiteral("NIKDE"));
    conn->DB.SetServer(QString::fromStdString(db.service()));
    return conn;
}

std::unique_ptr<TConn> connectAs(const TestDb& db, const char* login, const char* password)
{
    auto conn = dataModuleOn(db);
    // signIn sets the same server again, then the credentials, and connects; if it throws, the
    // data module is freed.
    signIn(conn->DB, db, login, password);
    return conn;
}

}  // namespace lumo::test
