#pragma once
// Input validation of one form field: a date, an academic year, digits, a number range, a combo
// selection, a required field, a value of a code list, a subject's examination, a subject code, the
// characters of a name and the domain of an e-mail address.
//
// Each check is two parts. The verdict (the *Verdict functions) is plain: it takes the field's
// text and whatever the check must look up, and says whether the field passes, what text goes back
// into the field and what the user is told; it needs no window and no database. The check
// (Check*) reads the field through TFieldAccess, gets the verdict, writes the text back, reports
// the message (ShowMessageBox: for the worker a line of its log) and focuses the control.
//
// Every check trims the field's text and writes the trimmed text back: into the field of a bound
// control (its query goes into edit), else into the control.

#include "foundation/routines/_FieldAccess.h"
#include "foundation/routines/_Validate.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace lumo {

// What a check decided, before anything is shown.
struct TFieldVerdict {
    bool ok = true;
    std::optional<QString> writeBack;  // the text the field gets back
    QString message;                   // reported on failure; empty: nothing more to report
    bool focus = false;                // the control is shown and focused on failure
    bool markModified = false;         // the control's modified flag is set on failure
};

// --- academic year, digits, range, selection, required --------------------------------------------

// The text read as a whole number: an optional sign and ASCII digits only ("$A", "1e3", "12 3" and
// a number beyond 32 bits are none).
std::optional<int> WholeNumber(const QString& text);

// A year: 0 to 30 mean 2000 to 2030, 31 to 99 mean 1931 to 1999 (the expanded year goes back into
// the field); 1348 to 2099 pass. Empty passes unless Required. Failure: standard message 2 for the
// label (10 when empty).
TFieldVerdict YearVerdict(const QString& text, bool required, const QString& label);

// Digits 0 to 9 only, with AllowMinus after one leading "-". Empty passes unless Required.
// Failure: standard message 4 for the label (10 when empty).
TFieldVerdict DigitsVerdict(const QString& text, bool required, const QString& label,
                            bool allowMinus);

// Digits (no minus) from Min to Max, compared as numbers of any length ("012" is 12).
// Failure: Label + " zadejte v rozsahu " + Min + " až " + Max + Suffix.
TFieldVerdict RangeVerdict(const QString& text, qint64 min, qint64 max, bool required,
                           const QString& label, const QString& suffix);

// An item is chosen. Failure: standard message 10 with the label.
TFieldVerdict ComboVerdict(int itemIndex, const QString& label);

// The trimmed text is not empty. Failure: standard message 10 with the label.
TFieldVerdict RequiredVerdict(const QString& text, const QString& label);

bool CheckYearEdit(TField edit, bool required, const QString& label);
bool CheckDigitsEdit(TField edit, bool required, const QString& label, bool showMessage = true,
                     bool allowMinus = false);
bool CheckRangeEdit(TField edit, qint64 min, qint64 max, bool required, const QString& label,
                    const QString& suffix = {}, bool showMessage = true);
bool CheckComboSelected(TField combo, const QString& label, bool showMessage = true);
// A bound control gets the trimmed text into its field only while its query is in edit or insert.
bool CheckRequired(TField edit, const QString& label, bool showMessage = true);

// --- dates ----------------------------------------------------------------------------------------

enum class DateKind {
    Date,         // a date; a time typed with it is cut off
    DateTime,     // a date, optionally with a time
    DateAndTime,  // a date with a time of day, required
};

// The future rule: 0 or below, not later than now (at 0 the user may still accept a later date);
// 1, no rule; 2, later than now.
inline constexpr int kFutureNotAllowed = 0;
inline constexpr int kFutureAllowed = 1;
inline constexpr int kFutureRequired = 2;

inline constexpr char16_t kFutureDateText[] = u": zadali jste budoucí datum.";
inline constexpr char16_t kFutureDateWarning[] = u"Upozornění!";
inline constexpr char16_t kFutureDateQuestion[] = u" Je to v pořádku";

// A date text: d.m.yyyy (day and month of one or two digits, the year of four), optionally one
// blank and h:mm or h:mm:ss. Nothing else is read: no two-digit year, no missing part, no letters.
// None when the text is no such date or names no existing day or time.
std::optional<QDateTime> ReadDateText(const QString& text);
// "dd.mm.yyyy", and " hh:mm:ss" unless the time is midnight or DateOnly is set.
QString DateText(const QDateTime& value, bool dateOnly);

// The field as the date check reads it.
struct TDateInput {
    QString text;  // what the control shows
    std::optional<QDateTime> fieldValue =
        std::nullopt;      // a bound date field's value (invalid: NULL)
    bool editing = false;  // that field's query is in edit or insert
};

struct TDateVerdict {
    bool ok = true;
    std::optional<QString> writeBack;     // a plain control's text
    std::optional<QDateTime> writeField;  // a bound date field's value
    int number = 0;                       // the failure's standard message, 0 for none
    QString message;                      // reported when no error list is given
    QString listText;                     // added to the error list when one is given
    QString question;  // without an error list asked instead (yes/no); the answer is the result
    QString warning;   // reported although the date passes
};

// The date check of Kind under the future rule; Now gives the current time (the server's), asked
// only when a rule needs it. The failures: 33 for DateAndTime, else 1, for a text that is no date,
// an empty or NULL field with Required, and a DateAndTime without a time of day; 37 for a date
// before 30.12.1899; 36 for a later date where none is allowed (at rule 0 a question whether it is
// all right); 38 for a date not later than now where one is required. With rule 1 and Warn a later
// date passes with a warning.
TDateVerdict DateVerdict(const TDateInput& input, DateKind kind, int futureRule, bool required,
                         const QString& label, bool warn, const std::function<QDateTime()>& now);

// The date check on a control. The control's modified flag is what it was before. With ErrorList
// the failures' texts are added to it instead of being reported, and a later date at rule 0 is a
// failure. FocusOnError shows and focuses the control on failure. A current time that cannot be
// read from the database is reported and fails the check.
bool CheckDateEdit(TField edit, DateKind kind, int futureRule, bool required, const QString& label,
                   bool focusOnError = true, QStringList* errorList = nullptr,
                   bool warnFuture = false);

// --- code lists and subjects ----------------------------------------------------------------------

// A code of a code list: empty passes unless Required (failure: standard message 10 with the
// label); another code passes when Exists says so (failure: standard message 8 for the label).
// Exists is asked only for a code that is not empty.
TFieldVerdict CodeListVerdict(const QString& text, bool required, const QString& label,
                              const std::function<bool(const QString&)>& exists);

// The code (trimmed) is in the code list List for the faculty (CodeExists). The modified flag is
// cleared first and set on a failure with ShowMessage; the visible edit (else the visible
// FocusControl) is focused.
bool CheckCodeListValue(TField edit, const QString& faculty, QWidget* focusControl, bool required,
                        const QString& list, const QString& label, bool showMessage = true);
// The same with the faculty read (trimmed) from FacultyControl; no faculty with IgnoreFaculty or
// without a control.
bool CheckCodeListValueEx(TField edit, TField facultyControl, QWidget* focusControl, bool required,
                          const QString& list, const QString& label, bool showMessage = true,
                          bool ignoreFaculty = false);

inline constexpr char16_t kExaminationList[] = u"TYPYPOV";
inline constexpr char16_t kExaminationLabel[] = u"Examinace předmětu";
inline constexpr char16_t kExaminationCombinationLabel[] =
    u"Kombinace examinací předmětu není povolena\r";
inline constexpr char16_t kExaminationSemesters[] =
    u"Nesouhlasí počet semestrů předmětu s examinací";
inline constexpr char16_t kExaminationSecondSemester[] =
    u"Jednosemestrální předmět nesmí mít vyplněn 2.semestr";

// The rest of the examination check once its code is a value of TYPYPOV: one letter per semester,
// and no second semester for a one-semester subject. An empty examination that was allowed to be
// empty passes.
TFieldVerdict ExaminationVerdict(const QString& code, int semesters, bool secondSemesterFilled);
// The examination code of a subject (TYPYPOV, with messages; label by Combination) and
// ExaminationVerdict; its failures focus FocusControl.
bool CheckExamination(TField edit, TField facultyControl, QWidget* focusControl, bool required,
                      int semesters, bool secondSemesterFilled, bool combination);

inline constexpr char16_t kSubjectNotFound[] = u"Nenalezen předmět (nebo nemáte právo ho použít): ";

// A subject code: empty passes unless Required (failure: standard message 10 with the label);
// another code passes when Exists answers Yes; No is refused with "Nenalezen předmět (nebo nemáte
// právo ho použít): " + the code, Failed (already reported) without a further message.
TFieldVerdict SubjectCodeVerdict(const QString& text, bool required, const QString& label,
                                 const std::function<Lookup(const QString&)>& exists);
// SubjectExists for the group letter and the year; the modified flag is cleared first and set
// when the subject is refused.
bool CheckSubjectCode(TField edit, bool required, const QString& label, QChar groupLetter,
                      int year);

// --- characters of a name -------------------------------------------------------------------------

inline constexpr char16_t kAsciiLetters[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr char16_t kDigitChars[] = u"0123456789";
inline constexpr char16_t kCzechLetters[] = u"ěščřžýáóíéůúďťľňüöëäĚŠČŘŽÝÁÓÍÉÚŮĎŤŇĽÜÖËÄ";
inline constexpr char16_t kNameSeparators[] = u"-. ";
inline constexpr char16_t kOtherLatinLetters[] =
    u"ªµºÀÂÃÅÆÇÈÊÌÎÏÐÑÒÔÕØÙÛÞßàâãåæçèêìîïðñòôõøùûþÿĀāĂăĄąĆćĈĉĊċĐđĒēĖėĘęĚěĜĝĞğĠġĢģĤĥĦħĨĩĪīĬĭĮįİıĲĳ"
    u"ĴĵĶķĸĹĺĻļĿŀŁłŃńŅņŉŊŋŌōŎŏŐőŒœŔŕŖŗŚśŜŝŞşŢţȚțŦŧŨũŪūŬŭŰűŲųŴŵŶŷŸŹźŻżſ";
inline constexpr char16_t kApostrophes[] = u"-.´`'";
inline constexpr char16_t kNamePunctuation[] = u"\":, #/°";

// The labels whose names the database checks when the switch "15838-0" is on.
inline constexpr char16_t kFirstNameLabel[] = u"Jméno";
inline constexpr char16_t kSurnameLabel[] = u"Příjmení";
inline constexpr char16_t kBirthSurnameLabel[] = u"Rodné příjmení";

// The character classes a name may use.
struct TNameClasses {
    bool asciiLetters = false;
    bool digits = false;
    bool czechLetters = false;
    bool separators = false;
    bool otherLatinLetters = false;
    bool apostrophes = false;
    bool punctuation = false;
};

// The picker's codes: ASCII letters, digits, the name separators and "_".
inline constexpr TNameClasses kCodeCharacters{true, true, false, true, false, false, false};
inline constexpr char16_t kCodeExtraCharacters[] = u"_";

// The database's answer about a name: the refused characters (empty: all allowed); none when the
// check itself failed (it has been reported).
using TLettersCheck =
    std::function<std::optional<QString>(const QString& value, int digits, const QString& extra)>;

// The characters of Value (normalised to NFC first), tested from the last to the first: each must
// belong to a class that is on or to Extra; the first that does not is named in the failure. With
// UseDatabase the database decides instead (digits 1 when that class is on; the separators,
// apostrophes and punctuation that are on added to Extra) and the failure names what it refused.
// Empty passes unless Required. Failure: standard message 25 for the label (10 when empty),
// followed by ": " and the refused character(s).
TFieldVerdict NameCharactersVerdict(bool required, const QString& value, const QString& label,
                                    const TNameClasses& classes, const QString& extra,
                                    bool useDatabase, const TLettersCheck& database);
// The database decides with the switch "15838-0" on for the labels "Jméno", "Příjmení" and
// "Rodné příjmení" (CheckLettersDb).
bool CheckNameCharacters(bool required, const QString& value, const QString& label,
                         const TNameClasses& classes, const QString& extra = {});

// --- e-mail domain --------------------------------------------------------------------------------

inline constexpr char16_t kMailDomainParameter[] = u"Doména pro fakultní e-mail. adresy";

// The alternative e-mail domain of the institutions 11000, 75900 and 94000 (an installation
// setting, "AlternativeMailDomain"); empty by default.
inline QString AlternativeMailDomain;
// The alternative domain in force at the institution: the setting at 11000, 75900 and 94000, none
// elsewhere.
QString AlternativeMailDomainFor(const QString& installationCode, const QString& setting);

// Whether Domain ("@" and the address's domain, lower case) is the domain Alternative or one of
// its sub-domains ("@mail.uni.cz" is under "uni.cz", "@fake-uni.cz" is not).
bool IsUnderDomain(const QString& domain, const QString& alternative);

struct TEmailDomainInput {
    int mode = 0;
    QString email;
    bool hasDomainControl = false;
    QString domainText;  // the domain control's text
    QString label;
    QString facultyMail;  // the faculty's domain parameter (pmMail)
    QString installationCode;
    QString alternative;  // the alternative domain in force (AlternativeMailDomainFor)
};

enum class MailFocus { None, Email, Domain };

struct TEmailDomainVerdict {
    bool ok = true;
    QString message;   // reported on failure
    QString question;  // asked (yes/no); the answer is the result
    MailFocus focus = MailFocus::None;
};

// The domain of the address against the expected domain: the domain control's text (the
// alternative then accepted), else the faculty's parameter (the alternative accepted in mode 2,
// and in mode 3 outside 11000; in mode 2 at 11000 a question instead of a refusal). An empty address
// passes; so does mode 2 at 22000 without an expected domain. Mode 1 with a domain control first
// checks the domain itself: "test" + the domain must be an e-mail address (EmailValid).
TEmailDomainVerdict EmailDomainVerdict(const TEmailDomainInput& input,
                                       const std::function<bool(const QString&)>& emailValid);
// The check on the controls; Faculty names the faculty whose parameter applies.
bool CheckEmailDomain(int mode, TField email, TField domainControl, const QString& label,
                      const QString& faculty);

}  // namespace lumo
