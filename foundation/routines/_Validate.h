#pragma once
// Input validation: the checks that ask the database. Whether a subject code or a group code of a
// check definition exists, whether a value matches one of the named patterns of REGEXP_KONTROLY,
// and the database's check of the characters of a name (STDOWNER.CHECK_LETTERS).
//
// Codes and ids reach the statements only as bound values or through the literal builders, so no
// code can change a statement. A lookup whose statement fails says so (Lookup::Failed) instead of
// answering "no": a check that went wrong must not read as a code that does not exist.

#include <QChar>
#include <QRegularExpression>
#include <QString>

#include <optional>

class QWidget;

namespace ora {
class TOraQuery;
}

namespace lumo {

enum class Lookup {
    No,
    Yes,
    Failed,  // the statement failed; nothing is known
};

// --- subjects and groups --------------------------------------------------------------------------
// Query: a query on the session that the lookup uses and leaves open for the caller's reuse (its
// text and parameters are replaced); without one the lookup uses a query of its own on the session
// of Conn.

// The subject code (trimmed) exists in POVINN for the group letter and the year (SubjectWhere; year
// 0 any year, group letter "*" any kind). Unless the group letter is "*" the user's subject filter
// (the POVINN condition of UserRights) must hold too. An empty code gives Yes unless Required. A
// failing statement is reported through RunQuery and gives Failed.
Lookup SubjectExists(ora::TOraQuery* query, const QString& code, bool required, QChar groupLetter,
                     int year);

// The subject code (trimmed) has a version in POVINN valid in the year (VPlatiOd <= year <=
// VPlatiDo, compared as texts). A failing statement gives Failed; nothing is reported.
Lookup SubjectValidInYear(ora::TOraQuery* query, const QString& code, int year);

// Group codes of check definitions: digits alone are a group of the new plan model (TV_SKUPINA),
// "-" and digits a state-exam group (SZSKUP), "=" and digits a credit row in a foreign language
// (TV_KREDITY with JAZYK_KOD set). Each is Yes only when the code has its form and the row exists;
// a code of another form is No without a statement. A failing statement gives Failed; nothing is
// reported.
Lookup PlanGroupExists(ora::TOraQuery* query, const QString& code);
Lookup StateExamGroupExists(ora::TOraQuery* query, const QString& code);
Lookup CreditGroupExists(ora::TOraQuery* query, const QString& code);

// The number of a group code: the digits after Prefix (empty for a plan group), every character
// of them an ASCII digit; none for a text of another form or a number no id can have.
std::optional<qint64> GroupCodeNumber(const QString& code, QStringView prefix);

// --- named patterns -------------------------------------------------------------------------------

inline constexpr char16_t kRegexpTableFailed[] = u"Nelze otevřít tabulku s kontrolami";
inline constexpr char16_t kRegexpMissing[] = u"Neexistuje kontrola ";
inline constexpr char16_t kRegexpInvalidPattern[] = u"Chybný vzor kontroly ";

// The pattern options of the option letters: "i" ignore case unless "c" (case-sensitive) is there
// too, "m" the line anchors match at every line, "n" the dot matches line breaks. Other characters
// are ignored. \d, \s and \w stay ASCII (the pattern may ask for Unicode properties itself).
QRegularExpression::PatternOptions RegexpOptions(const QString& letters);

// Whether Value matches the pattern anywhere (the pattern's own anchors apply, nothing more); none
// when the pattern does not compile, with the reason in Error.
std::optional<bool> RegexpMatches(const QString& pattern, const QString& letters,
                                  const QString& value, QString* error = nullptr);

// The value against the named check of REGEXP_KONTROLY (the name compared in upper case):
// - the table cannot be read: false (reported as "Nelze otevřít tabulku s kontrolami");
// - no pattern for the name: false, with ShowMessage reported as "Neexistuje kontrola " + the name
//   in double quotes;
// - a pattern that does not compile: false, always logged;
// - an empty value passes unless Required (with ShowMessage, RequiredMessage is reported);
// - otherwise the value must match; a mismatch with ShowMessage reports the check's RPopisChyby.
// A failure with ShowMessage shows and focuses FocusControl when one is given.
bool CheckRegexp(const QString& value, const QString& checkName, bool showMessage, bool required,
                 const QString& requiredMessage, QWidget* focusControl = nullptr);

// The e-mail address Value (trimmed) against the installation's named check "email". An empty
// value fails only when Required, with ShowMessage reported as "E-mail musí být vyplněn" (and
// FocusControl focused); it needs no pattern.
inline constexpr char16_t kEmailCheckName[] = u"email";
inline constexpr char16_t kEmailRequired[] = u"E-mail musí být vyplněn";
bool CheckEmailField(const QString& value, bool showMessage, bool required,
                     QWidget* focusControl = nullptr);

// --- the database's name check --------------------------------------------------------------------

inline constexpr char16_t kCheckLettersFailed[] = u"Chyba při kontrole povolených znaků: ";

// Asks STDOWNER.CHECK_LETTERS about Text (Number 1 allows digits, Extra lists further allowed
// characters); Result receives its answer: the refused characters, empty when all are allowed.
// One stored-function object is kept for the session and survives errors. An error is reported as
// "Chyba při kontrole povolených znaků: " + the message, leaves Result empty and returns false, so
// the caller can tell it from an answer that allows everything.
bool CheckLettersDb(const QString& text, int number, const QString& extra, QString& result);

}  // namespace lumo
