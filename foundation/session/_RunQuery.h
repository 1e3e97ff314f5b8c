#pragma once
// Query execution: the one road by which the program opens or executes a query and learns that it
// failed, and the small database services around it.
//
// RunQuery connects a lost session again before the statement runs. When the statement fails it
// writes the statement with its bound values as a replayable SQL*Plus script into the error dump
// file (WorkDir + "Err_" + AppKind + ".TXT", overwritten by every failure), so that a failure of an
// unattended run can be repeated by hand, and reports it.

#include "platform/db/OraParam.h"
#include "platform/db/OraQuery.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace lumo {

// The developer folder, where DumpSql writes: an installation setting (ApplyInstallSettings in
// _InstallSettings.h), empty by default, and while it is empty nothing is dumped.
inline QString DeveloperFolder;

inline constexpr char16_t kReconnectQuestion[] =
    u"Nepodařilo se obnovit ztracené spojení s databází. Má se program dále snažit spojení obnovit";
// The failure of a reconnect that nobody can be asked about.
inline constexpr char16_t kReconnectFailed[] =
    u"Nepodařilo se obnovit ztracené spojení s databází.";
// The failure of a statement that holds a line its preparation could not process.
inline constexpr char16_t kUnpreparedStatement[] =
    u"Příkaz nebyl spuštěn: některý jeho řádek se nepodařilo připravit.";
inline constexpr char16_t kSequenceFailed[] = u"Chyba při získávání kódu z generátoru: ";
inline constexpr char16_t kNewIdFailed[] = u"Chyba při zjišťování ID nového záznamu (";
inline constexpr char16_t kDumpSaveFailed[] = u"LADĚNÍ: Ladící sql se nepodařilo uložit: ";
// The run-time error code the program ends with when the user gives up reconnecting.
inline constexpr int kReconnectGiveUpExitCode = 77;

// --- the script of a statement ---------------------------------------------------------------------

// The type of a parameter's VARIABLE declaration.
QString ScriptParamType(const ora::TOraParam& param);
// The value of a parameter as a literal of the script: row -1 is the scalar value, a row of an
// array execution is the parameter's item of that row (its scalar value when it has no items).
// Texts are quoted with every quote doubled, so that the script replays.
QString ScriptParamValue(const ora::TOraParam& param, int row);
// The statement with its bound values as a SQL*Plus script: the declarations, then per row a block
// that assigns the values followed by the SQL text. ArrayRows below 1 gives one row of the scalar
// values. When the assembly fails, the lines built so far.
QStringList StatementScript(ora::TOraQuery& query, int arrayRows = 0);

// The error dump file.
QString ErrorDumpPath();
// Writes the lines (UTF-8, CR LF) to the file, replacing it. False, with the reason in Error, when
// it cannot be written.
bool SaveScriptFile(const QString& path, const QStringList& lines, QString* error = nullptr);

// --- execution ---------------------------------------------------------------------------------------

// Puts the dialect lines, prepared (PrepareSql with the session's values), into the query as its
// text; the query is closed first. False when a line could not be prepared: RunQuery then refuses
// the statement.
bool SetDialectSql(ora::TOraQuery& query, QStringList lines);

// Opens the query (Exec false), executes it (Exec true, ArrayCount below 1), or executes it as an
// array statement over ArrayCount rows. True on success. A failure is dumped and, with ReportError,
// reported as Title (or "Chyba"), the place of the dump and the message. Only an error that is not
// a std::exception reaches the caller.
// A session that is not connected is connected first; a connect error is the failure of the call.
// When a connect leaves the session unconnected the user is asked whether to go on trying (No
// ends the program with code 77); without a display nobody can answer, so the failure is logged
// and the call fails.
// A statement holding a line that failed preparation is not run: the call fails.
bool RunQuery(ora::TOraQuery& dataSet, bool exec = false, bool reportError = true,
              const QString& title = {}, int arrayCount = 0);

// Developer aid: the script of the query's current text and values, under a header naming the
// server, the logins, the role and the faculty, written to DeveloperFolder + Name + Extension. A
// failure to write it is reported only in DeveloperMode. Nothing is written while DeveloperFolder
// is empty.
void DumpSql(ora::TOraQuery& query, const QString& name, const QString& extension);

// Posts the record that the query is editing or inserting and returns its key: when editing the
// key field's value, after an insert the key that the database assigned to the new row. Negative
// on failure (-1 cancels the edit; -100 and -1000, from the personal-id check of the database, keep
// the record in edit state), reported to Errors or, without a list, as a message. A new key that
// cannot be read is a failure (-1). ExtraCondition is accepted for the callers' sake; the key
// comes from the row itself.
int PostAndReadId(ora::TOraQuery& query, const QString& table, const QString& keyField,
                  const QString& extraCondition, bool failHard, QStringList* errors = nullptr);

// Executes an INSERT or UPDATE with "returning Column into :Column" appended and returns that
// integer; -1 on failure (the SQL text is dumped and the failure reported to Errors or as a
// message). The query's text and parameter check are as before afterwards.
int ExecReturning(ora::TOraQuery& query, const QString& column, QStringList* errors = nullptr);

// The next value of the sequence, on the query given (closed, its text replaced) or on a temporary
// query of the program's session; -1 on failure, reported as a message with ReportErrors, else to Errors when
// given. The query is closed in every case.
int NextSequence(ora::TOraQuery* query, const QString& sequenceName, QStringList* errors = nullptr,
                 bool reportErrors = true);

// The database server's current time. Errors reach the caller.
QDateTime ServerNow();

// Transaction calls on the program's session (ProgramSession). Errors reach the caller (also a
// missing session).
void SessionStartTransaction();
void SessionCommit();
void SessionRollback();

// True when the error text means a lost connection (the test ignores case). For texts that come
// from elsewhere (a stored message, a foreign component): the database layer's own errors carry
// the fact as a flag (IsLostConnection). It sets nothing; a caller that acts on the answer sets
// ConnectionLost itself.
bool IsLostConnectionError(const QString& errorText);
// True when the error means a lost connection: for a database error its flag, for any other error
// its text (IsLostConnectionError).
bool IsLostConnection(const std::exception& error);

}  // namespace lumo
