#pragma once
// The program's SQL dialect and its preparation into the SQL the database accepts.
//
// Query texts are written with string literals in double quotes, "~" for a real double quote,
// "#" macros for session and faculty values and the word ZAVINAC for "@". PrepareSql rewrites a
// query's lines in place: ZAVINAC becomes "@", macros are expanded (inside literals too), quotes are
// converted and the ASCII letters outside literals are upper-cased. Texts written directly in the
// database's SQL are not passed through it.
//
// Values are another matter: a literal built from a value (SqlValue and the other builders) must
// reach the database as the value is, whatever it holds. The builders therefore shield the
// characters that preparation would act on ("#", "Z" of ZAVINAC, CR, LF) with noncharacters, which
// no step of the preparation touches, and PrepareSql restores them as its last step of each line.

#include <QString>
#include <QStringList>

namespace lumo {

struct TParamsF;

// What the macros read: the session's values and the faculty record of the current faculty
// (null while no faculty record is loaded).
struct MacroContext {
    const TParamsF* faculty = nullptr;
    QString loginUser;
    QString userOident;
    QString roleRef;
    QString roleUnit;
    int roleMemoId = 0;
    QString hTridaLimit = QStringLiteral("6");
};

// The value MacroValue gives for a name that is not a macro: one character of code 0.
QString NotAMacro();

// Every "ZAVINAC" (upper case only, also inside longer words and literals) becomes "@".
QString ReplaceZavinac(const QString& text);
// The value of a macro name (compared in upper case). Year and Semester override the faculty's
// current year and semester when not 0. Throws std::runtime_error when the macro needs the faculty
// record and there is none.
QString MacroValue(const QString& name, const MacroContext& ctx, int year, int semester);
// Expands the "#" macros of the text left to right; a "#" that does not start a macro stays.
QString ExpandMacros(const QString& text, const MacroContext& ctx, int year, int semester);
// Converts the dialect's quotes into the database's: double-quoted literals become single-quoted
// (a doubled double quote inside gives one, every single quote inside is doubled), "~" outside a
// literal becomes a double quote, and with UpperCase the ASCII letters outside literals are
// upper-cased. A line that ends inside a literal is left so.
QString ConvertSqlQuotes(const QString& text, bool upperCase);

// Prepares every line of Lines in place with the macro values of the session (the faculty record
// of CurrentFaculty, looked up once). A line whose preparation fails is reported (the unprepared
// line, CR LF, and the line as far as it was processed), keeps its unprepared text marked as such
// (IsUnpreparedLine) and the other lines go on. Returns whether every line was prepared.
bool PrepareSql(QStringList& lines, int year = 0, int semester = 0, bool convertQuotes = true);
// The same with the macro values given.
bool PrepareSqlWith(QStringList& lines, const MacroContext& ctx, int year = 0, int semester = 0,
                    bool convertQuotes = true);

// The macro values of the current session: the session globals and FacultyParams(CurrentFaculty).
MacroContext CurrentMacroContext();

// A line that PrepareSql could not prepare; a statement holding one must not run.
bool IsUnpreparedLine(const QString& line);
bool HasUnpreparedLines(const QStringList& lines);

// The value with every character that preparation would act on replaced by a noncharacter that
// it leaves alone; UnshieldLiteralText restores the value exactly.
QString ShieldLiteralText(const QString& value);
QString UnshieldLiteralText(const QString& text);

}  // namespace lumo
