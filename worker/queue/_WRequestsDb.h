#pragma once
// The daily type-W job on the database: two statements that withdraw the waiting type-W requests
// of students who no longer study and create one for every studying student of the faculties
// that ask for the daily enrolment check (the rules are those of _WRequests.h).

#include <QString>

namespace ora {
class TOraSession;
}

namespace lumo {

// The withdrawal, in the SQL dialect.
QString WithdrawWRequestsSql();
// The creation for the requester Login, in the SQL dialect.
QString CreateWRequestsSql(const QString& login);

// Runs both statements on a query of its own on the session of Conn, each committed on its own
// (no transaction of the worker is open). A failure of either is logged with its message and the
// other still runs; nothing reaches the caller.
void GenerateWRequests();
// The same on Session.
void GenerateWRequests(ora::TOraSession& session);

}  // namespace lumo
