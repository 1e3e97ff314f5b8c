#pragma once
// Statements whose failure the caller reports with its own text: the error reaches the caller
// instead of a message box (RunQuery's way), and the statement's error dump is written all the
// same.
//
// RunDirect is the road of a request's or a job's work: it runs on the session as it stands and
// never connects a lost session first, since on a new connection the statement would run outside
// the transaction that the old one took with it. RunRaising leaves a closed session to the
// data-access layer, which connects it as it does for any query.

#include <QString>

#include <exception>

namespace ora {
class TOraQuery;
class TOraSession;
}  // namespace ora

namespace lumo {

// Opens (Exec false) or executes the query. A statement holding a line that its preparation could
// not process is not run. Any failure writes the statement's error dump and is thrown again.
void RunRaising(ora::TOraQuery& query, bool exec);

// RunRaising on the session as it stands: a session that is missing or not connected fails with
// the lost-connection error of RequireConnected (dumped and thrown as any failure).
void RunDirect(ora::TOraQuery& query, bool exec);

// Throws the lost-connection error "ORA-03135: connection lost contact (not connected)" (flagged,
// EDatabaseError::connectionLost) when the session is missing or not connected: work that must
// not go on on a new connection stops here.
void RequireConnected(const ora::TOraSession* session);

// The text of an error: the database's message, or what() of any other exception.
QString ErrorMessageOf(const std::exception& e);

}  // namespace lumo
