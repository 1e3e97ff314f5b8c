#pragma once
// Statements of the queue pass and of the daily type-W job: run on the session as it stands.
//
// Unlike RunQuery they never connect a lost session first (a request's work must not go on outside
// its transaction on a new connection) and they let the error reach the caller, which logs it
// with its own text. The error dump of the statement is written all the same.

#include <QString>

#include <exception>

namespace ora {
class TOraQuery;
}

namespace lumo {

// Opens (Exec false) or executes the query. A statement holding a line that its preparation could
// not process is not run. A session that is not connected fails with a lost-connection error.
// Any failure writes the statement's error dump and is thrown again.
void RunDirect(ora::TOraQuery& query, bool exec);

// The text of an error: the database's message, or what() of any other exception.
QString ErrorMessageOf(const std::exception& e);

}  // namespace lumo
