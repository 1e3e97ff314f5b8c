/*
 * Checks the values of form fields: years, digit texts, ranges, selections, dates, codes, names
 * and e-mail domains. The work is split in two: a verdict function decides from plain values and
 * returns what should happen, and a check function reads the control, calls it and carries the
 * verdict out. Code lookups, the server time, the database's name check and the e-mail test are
 * handed to the verdicts as functions, so the rules stay apart from where the answers come from.
 * Simple checks finish through Apply; those that need another order of writing, focusing and
 * asking perform these steps themselves.
 */
#include "foundation/routines/_ValidateFields.h"

#include "foundation/catalog/_Num.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_InitSession.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/util/_PROC_ui.h"
#include "foundation/util/_StrUtil.h"

#include <QRegularExpression>
#include <QWidget>

#include <exception>
#include <limits>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

const QString kCrLf = u"\r\n"_s;

QString Quoted(const QString& text) { return u'"' + text + u'"'; }

// -1, 0 or 1 as the digit text A is below, equal to or above B (any length, leading zeros
// ignored).
int CompareDigits(QStringView a, QStringView b)
{
    // The last digit is kept, so "000" becomes "0" and not an empty text.
    auto strip = [](QStringView s) {
        while (s.size() > 1 && s.front() == u'0')
            s = s.mid(1);
        return s;
    };
    a = strip(a);
    b = strip(b);
    // Without leading zeros the longer text is the larger number: "0099" against "100" becomes
    // "99" against "100" and gives -1. Only equal lengths need the comparison by characters, and
    // nothing is converted, so nothing can overflow.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// A control that the form shows is brought up and focused.
void FocusVisible(QWidget* control)
{
    // isHidden tells whether the control itself is hidden, not whether it can be seen now. A
    // control on a page that is not in front therefore still passes and is brought up.
    if (control && !control->isHidden())
        ShowAndFocus(control);
}

// Applies a verdict to the control: the text written back, then on failure the modified flag,
// the focus and the message (each only with ShowMessage).
bool Apply(const TField& field, const TFieldVerdict& v, bool showMessage,
           void (*focus)(QWidget*) = FocusVisible)
{
    // Comes before the verdict is tested, so a passing or a silent check also leaves the
    // normalized text in the control.
    if (field && v.writeBack)
        field->WriteText(*v.writeBack);
    if (v.ok || !showMessage)
        return v.ok;
    if (field && v.markModified)
        field->SetModified(true);
    if (v.focus)
        focus(field.Control());
    if (!v.message.isEmpty())
        ShowMessageBox(v.message);
    return false;
}

// Has the signature that Apply expects for its focus argument. Unlike FocusVisible it makes no
// test for a hidden control.
void ShowAndFocusControl(QWidget* control) { ShowAndFocus(control); }

}  // namespace

// --- academic year, digits, range, selection, required --------------------------------------------

std::optional<int> WholeNumber(const QString& text)
{
    // At most one sign is taken off, so "+5" is read as 5, while "--5" keeps a "-" and fails the
    // digit test.
    QStringView digits(text);
    const bool negative = digits.startsWith(u'-');
    if (negative || digits.startsWith(u'+'))
        digits = digits.mid(1);
    if (!IsAsciiDigits(digits))
        return std::nullopt;
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    // The limit applies to the number without its sign, so the results run from -2147483647 to
    // 2147483647 and "-2147483648" is refused.
    if (!ok || n > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(negative ? -n : n);
}

TFieldVerdict YearVerdict(const QString& text, bool required, const QString& label)
{
    const QString t = text.trimmed();
    TFieldVerdict v;
    v.writeBack = t;
    if (t.isEmpty()) {
        v.ok = !required;
    } else {
        // Stands for a text that is no whole number. It lies outside the accepted range, so the
        // final test refuses it without a case of its own.
        int year = -1;
        if (const std::optional<int> n = WholeNumber(t)) {
            year = *n;
            // Short years are completed by value, not by length: "24" and "0024" become 2024, "31"
            // becomes 1931. From 100 up nothing is added, so "124" stays 124 and fails the range
            // test.
            if (year >= 0 && year <= 30)
                year += 2000;
            else if (year >= 31 && year <= 99)
                year += 1900;
            // The completed year is written back even if the range test then fails; the message
            // still receives the text as it was typed.
            v.writeBack = QString::number(year);
        }
        v.ok = year >= 1348 && year <= 2099;
    }
    if (!v.ok) {
        v.focus = true;
        v.message = StdMessageOrRequiredText(2, label, t);
    }
    return v;
}

TFieldVerdict DigitsVerdict(const QString& text, bool required, const QString& label,
                            bool allowMinus)
{
    const QString t = text.trimmed();
    TFieldVerdict v;
    v.writeBack = t;
    if (t.isEmpty()) {
        v.ok = !required;
    } else {
        // The sign is removed only for the test. The write-back keeps the trimmed text, so with
        // allowMinus "- 12" passes and stays "- 12" in the control.
        QString body = t;
        if (allowMinus && body.startsWith(u'-'))
            body = body.mid(1).trimmed();
        v.ok = IsAsciiDigits(body);
    }
    if (!v.ok) {
        v.focus = true;
        v.message = StdMessageOrRequiredText(4, label, t);
    }
    return v;
}

TFieldVerdict RangeVerdict(const QString& text, qint64 min, qint64 max, bool required,
                           const QString& label, const QString& suffix)
{
    // Settles blank and malformed texts first and allows no minus. CompareDigits below relies on
    // this, as it expects digits alone.
    TFieldVerdict v = DigitsVerdict(text, required, label, false);
    const QString t = text.trimmed();
    if (!v.ok || t.isEmpty())
        return v;
    // A negative bound lies below every text of digits.
    const bool belowMin = min >= 0 && CompareDigits(t, QString::number(min)) < 0;
    // With a negative maximum every entry is too large. Comparing texts also handles entries too
    // long for a qint64: for 1 to 10, "007" passes, and a number of thirty digits is refused as
    // out of range.
    const bool aboveMax = max < 0 || CompareDigits(t, QString::number(max)) > 0;
    if (belowMin || aboveMax) {
        v.ok = false;
        v.focus = true;
        v.message = label + u" zadejte v rozsahu "_s + QString::number(min) + u" až "_s
                    + QString::number(max) + suffix;
    }
    return v;
}

TFieldVerdict ComboVerdict(int itemIndex, const QString& label)
{
    TFieldVerdict v;
    v.ok = itemIndex >= 0;
    if (!v.ok) {
        v.focus = true;
        v.message = StdMessageDetailText(10, label);
    }
    return v;
}

TFieldVerdict RequiredVerdict(const QString& text, const QString& label)
{
    TFieldVerdict v;
    v.writeBack = text.trimmed();
    v.ok = !v.writeBack->isEmpty();
    if (!v.ok) {
        v.focus = true;
        v.message = StdMessageDetailText(10, label);
    }
    return v;
}

bool CheckYearEdit(TField edit, bool required, const QString& label)
{
    return Apply(edit, YearVerdict(edit.Text(), required, label), true);
}

bool CheckDigitsEdit(TField edit, bool required, const QString& label, bool showMessage,
                     bool allowMinus)
{
    return Apply(edit, DigitsVerdict(edit.Text(), required, label, allowMinus), showMessage);
}

bool CheckRangeEdit(TField edit, qint64 min, qint64 max, bool required, const QString& label,
                    const QString& suffix, bool showMessage)
{
    return Apply(edit, RangeVerdict(edit.Text(), min, max, required, label, suffix), showMessage);
}

bool CheckComboSelected(TField combo, const QString& label, bool showMessage)
{
    // A missing combo counts as one without a selection, so the check fails instead of passing
    // unnoticed.
    const int index = combo ? combo->ItemIndex() : -1;
    return Apply(combo, ComboVerdict(index, label), showMessage, ShowAndFocusControl);
}

bool CheckRequired(TField edit, const QString& label, bool showMessage)
{
    TFieldVerdict v = RequiredVerdict(edit.Text(), label);
    // Written here because Apply calls WriteText without the second argument. The write-back is
    // then reset so that Apply does not write the text a second time.
    if (edit && v.writeBack)
        edit->WriteText(*v.writeBack, true);
    v.writeBack.reset();
    return Apply(edit, v, showMessage, ShowAndFocusControl);
}

// --- dates ----------------------------------------------------------------------------------------

std::optional<QDateTime> ReadDateText(const QString& text)
{
    // Static, so the pattern is built once. The time is optional as a whole and the seconds within
    // it; minutes and seconds need two digits. "1.2.2024 8:05" is accepted, "1. 2. 2024" with
    // inner spaces is not.
    static const QRegularExpression re(
        u"^([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]{4})(?: ([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?)?$"_s);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    // Groups that took no part in the match are captured as empty and count as 0, so a date alone
    // means midnight.
    const QTime time(m.captured(4).isEmpty() ? 0 : m.captured(4).toInt(),
                     m.captured(5).isEmpty() ? 0 : m.captured(5).toInt(),
                     m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
    // The pattern only counts digits; the values are judged here. "31.2.2024" matches the pattern
    // but is no valid date.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

QString DateText(const QDateTime& value, bool dateOnly)
{
    QString t = value.date().toString(u"dd.MM.yyyy"_s);
    // Midnight is left out, so such a value looks like a date alone. ReadDateText turns that text
    // back into midnight.
    if (!dateOnly && value.time() != QTime(0, 0))
        t += value.time().toString(u" hh:mm:ss"_s);
    return t;
}

// Takes the field's own value when the input has one and reads the text otherwise. The rules then
// follow in a fixed order: earliest date, future rule, missing time. The first one broken ends the
// check, so at most one fault is returned.
TDateVerdict DateVerdict(const TDateInput& input, DateKind kind, int futureRule, bool required,
                         const QString& label, bool warn, const std::function<QDateTime()>& now)
{
    TDateVerdict v;
    const int formatNumber = kind == DateKind::DateAndTime ? 33 : 1;
    const QString shown = input.text.trimmed();
    // Changes the shared verdict and returns a copy of it, so code that calls it without returning
    // at once can still adjust the verdict.
    auto fail = [&](int number) {
        v.ok = false;
        v.number = number;
        v.message = StdMessageOrRequiredText(number, label, shown);
        v.listText = StdMessageText(number) + u": "_s + label;
        return v;
    };

    QDateTime value;
    if (input.fieldValue) {
        value = *input.fieldValue;
        // An invalid value stands for a blank field, which is an error only when a date is
        // required.
        if (!value.isValid())
            return required ? fail(formatNumber) : v;
        // The time is cut off only while the field is being edited. Otherwise nothing is written,
        // and the value keeps its time in the comparisons below.
        if (kind == DateKind::Date && input.editing && value.time() != QTime(0, 0)) {
            value.setTime(QTime(0, 0));
            v.writeField = value;
        }
    } else {
        // Set before the text is read, so an unreadable entry goes back trimmed but otherwise
        // unchanged.
        v.writeBack = shown;
        if (shown.isEmpty())
            return required ? fail(formatNumber) : v;
        const std::optional<QDateTime> read = ReadDateText(shown);
        if (!read)
            return fail(formatNumber);
        value = *read;
        if (kind == DateKind::Date)
            value.setTime(QTime(0, 0));
        // Gives the entry its full form: "1.2.2024" becomes "01.02.2024". For a plain date a typed
        // time is dropped, so "1.2.2024 8:05" ends the same way.
        v.writeBack = DateText(value, kind == DateKind::Date);
    }

    if (value < ZeroDateTime())
        return fail(37);
    // The current time is fetched only for rules that compare with it; a future date that is
    // allowed without a warning never calls now().
    if (futureRule <= kFutureNotAllowed || futureRule == kFutureRequired
        || (futureRule == kFutureAllowed && warn)) {
        const QDateTime current = now();
        if (futureRule <= kFutureNotAllowed && value > current) {
            // Marks the failure first. Rules below kFutureNotAllowed keep this message, while
            // kFutureNotAllowed itself trades it for a question that the caller may put to the
            // user.
            fail(36);
            if (futureRule == kFutureNotAllowed) {
                // The user may know better: asked, or listed as such.
                const QString text = label + QString::fromUtf16(kFutureDateText);
                v.message.clear();
                v.listText = text;
                v.question = text + QString::fromUtf16(kFutureDateQuestion);
            }
            return v;
        }
        // The current moment does not count as future. A plain date is taken at midnight here, so
        // today's date fails this rule but passes the one that forbids future dates.
        if (futureRule == kFutureRequired && value <= current)
            return fail(38);
        // Only a warning: ok stays true and the time test below still applies.
        if (futureRule == kFutureAllowed && value > current)
            v.warning = QString::fromUtf16(kFutureDateWarning) + kCrLf + label
                        + QString::fromUtf16(kFutureDateText);
    }
    // Midnight typed on purpose cannot be told from a missing time, so both fail. A value equal to
    // ZeroDateTime() is exempt.
    if (kind == DateKind::DateAndTime && value > ZeroDateTime() && value.time() == QTime(0, 0))
        return fail(33);
    return v;
}

bool CheckDateEdit(TField edit, DateKind kind, int futureRule, bool required, const QString& label,
                   bool focusOnError, QStringList* errorList, bool warnFuture)
{
    TDateInput input;
    // The flag is remembered and put back at the end, so the write-backs in between do not change
    // the control's modified state.
    bool modified = false;
    if (edit) {
        input.text = edit->Text();
        input.fieldValue = edit->FieldDateTime();
        input.editing = edit->Editing();
        modified = edit->Modified();
    }
    TDateVerdict v;
    try {
        v = DateVerdict(input, kind, futureRule, required, label, warnFuture, ServerNow);
    } catch (const std::exception& e) {
        // Nothing has been written to the control yet, so there is no flag to restore. This
        // message is shown even when the caller collects errors in a list.
        ShowMessageBox(QString::fromUtf8(e.what()));
        return false;
    }
    if (edit) {
        // DateVerdict sets at most one of the two: writeField when it worked from a field value,
        // writeBack when it read the text.
        if (v.writeField)
            edit->WriteFieldDateTime(*v.writeField);
        else if (v.writeBack)
            edit->WriteText(*v.writeBack);
    }
    bool ok = v.ok;
    if (!v.warning.isEmpty())
        ShowMessageBox(v.warning);
    if (!ok) {
        if (focusOnError)
            FocusVisible(edit.Control());
        // With a list nothing is asked, so a future date that the user could have confirmed counts
        // as a failure. Without one, a yes to the question turns the failure into a pass.
        if (errorList)
            errorList->append(v.listText);
        else if (!v.question.isEmpty())
            ok = AskYesNo(v.question, true);
        else
            ShowMessageBox(v.message);
    }
    if (edit)
        edit->SetModified(modified);
    return ok;
}

// --- code lists and subjects ----------------------------------------------------------------------

TFieldVerdict CodeListVerdict(const QString& text, bool required, const QString& label,
                              const std::function<bool(const QString&)>& exists)
{
    const QString code = text.trimmed();
    TFieldVerdict v;
    v.writeBack = code;
    if (code.isEmpty()) {
        v.ok = !required;
        v.message = StdMessageDetailText(10, label);
    } else {
        v.ok = exists(code);
        v.message = StdMessageForFieldText(8, label);
    }
    // Both branches above prepare their message before the outcome is looked at, so a passing
    // check has to drop it.
    if (v.ok)
        v.message.clear();
    v.focus = !v.ok;
    v.markModified = !v.ok;
    return v;
}

bool CheckCodeListValue(TField edit, const QString& faculty, QWidget* focusControl, bool required,
                        const QString& list, const QString& label, bool showMessage)
{
    // Cleared before the lookup and set again only for a reported failure. After a silent failure
    // the flag therefore stays cleared.
    if (edit)
        edit->SetModified(false);
    const TFieldVerdict v = CodeListVerdict(edit.Text(), required, label, [&](const QString& c) {
        return CodeExists(list, c, faculty, {}, {}, required, false, showMessage);
    });
    if (edit && v.writeBack)
        edit->WriteText(*v.writeBack);
    if (v.ok || !showMessage)
        return v.ok;
    if (edit)
        edit->SetModified(true);
    QWidget* const control = edit.Control();
    // A missing or hidden edit hands the focus to focusControl, which is the reason for not using
    // Apply here. FocusVisible tests the substitute for being hidden as well.
    FocusVisible(control && !control->isHidden() ? control : focusControl);
    if (!v.message.isEmpty())
        ShowMessageBox(v.message);
    return false;
}

bool CheckCodeListValueEx(TField edit, TField facultyControl, QWidget* focusControl, bool required,
                          const QString& list, const QString& label, bool showMessage,
                          bool ignoreFaculty)
{
    const QString faculty =
        ignoreFaculty || !facultyControl ? QString() : facultyControl.Text().trimmed();
    return CheckCodeListValue(edit, faculty, focusControl, required, list, label, showMessage);
}

TFieldVerdict ExaminationVerdict(const QString& code, int semesters, bool secondSemesterFilled)
{
    TFieldVerdict v;
    const QString c = code.trimmed();
    if (c.isEmpty())
        return v;
    // The length of the code must equal the number of semesters: a code of two characters passes
    // for 2 and fails for 1. A blank code has already passed, whatever the second semester holds.
    if (c.size() != semesters)
        v.message = QString::fromUtf16(kExaminationSemesters);
    else if (semesters == 1 && secondSemesterFilled)
        v.message = QString::fromUtf16(kExaminationSecondSemester);
    v.ok = v.message.isEmpty();
    v.focus = !v.ok;
    return v;
}

bool CheckExamination(TField edit, TField facultyControl, QWidget* focusControl, bool required,
                      int semesters, bool secondSemesterFilled, bool combination)
{
    const QString label =
        QString::fromUtf16(combination ? kExaminationCombinationLabel : kExaminationLabel);
    // Runs first, because it trims the control's text and refuses unknown codes. The semester rule
    // then reads the text again and deals only with a blank or listed code.
    if (!CheckCodeListValueEx(edit, facultyControl, focusControl, required,
                              QString::fromUtf16(kExaminationList), label, true, false))
        return false;
    const TFieldVerdict v = ExaminationVerdict(edit.Text(), semesters, secondSemesterFilled);
    if (v.ok)
        return true;
    ShowAndFocus(focusControl);
    ShowMessageBox(v.message);
    return false;
}

TFieldVerdict SubjectCodeVerdict(const QString& text, bool required, const QString& label,
                                 const std::function<Lookup(const QString&)>& exists)
{
    const QString code = text.trimmed();
    TFieldVerdict v;
    v.writeBack = code;
    if (code.isEmpty()) {
        v.ok = !required;
        if (!v.ok) {
            v.focus = true;
            v.message = StdMessageDetailText(10, label);
        }
        return v;
    }
    // Only Yes passes. No brings the message and the modified mark, while Failed leaves the
    // message empty, because SubjectExists has the failed statement reported itself; Apply then
    // just moves the focus.
    const Lookup found = exists(code);
    v.ok = found == Lookup::Yes;
    if (found == Lookup::No) {
        v.message = QString::fromUtf16(kSubjectNotFound) + code;
        v.markModified = true;
    }
    v.focus = !v.ok;
    return v;
}

bool CheckSubjectCode(TField edit, bool required, const QString& label, QChar groupLetter, int year)
{
    // Cleared up front; Apply sets it again only when the lookup answered No, since the other
    // failures carry no modified mark.
    if (edit)
        edit->SetModified(false);
    const TFieldVerdict v = SubjectCodeVerdict(edit.Text(), required, label, [&](const QString& c) {
        return SubjectExists(nullptr, c, required, groupLetter, year);
    });
    return Apply(edit, v, true);
}

// --- characters of a name -------------------------------------------------------------------------

TFieldVerdict NameCharactersVerdict(bool required, const QString& value, const QString& label,
                                    const TNameClasses& classes, const QString& extra,
                                    bool useDatabase, const TLettersCheck& database)
{
    TFieldVerdict v;
    // Composed first, so that a letter typed as a base letter and a combining accent is tested as
    // one character and not refused for the accent. Nothing is trimmed: a single space is not an
    // empty name and goes through the character test.
    const QString name = value.normalized(QString::NormalizationForm_C);
    if (name.isEmpty()) {
        v.ok = !required;
        if (!v.ok)
            v.message = StdMessageOrRequiredText(25, label, name);
        return v;
    }

    QString refused;
    if (useDatabase) {
        // Only separators, apostrophes and punctuation are added here, and digits travel as the
        // number 1 or 0. The three letter classes have no effect on this path.
        QString allowed = extra;
        if (classes.separators)
            allowed += QString::fromUtf16(kNameSeparators);
        if (classes.apostrophes)
            allowed += QString::fromUtf16(kApostrophes);
        if (classes.punctuation)
            allowed += QString::fromUtf16(kNamePunctuation);
        const std::optional<QString> answer = database(name, classes.digits ? 1 : 0, allowed);
        if (!answer) {
            v.ok = false;  // the check itself failed and has said so
            return v;
        }
        refused = *answer;
    } else {
        QString allowed = extra;
        const std::pair<bool, const char16_t*> sets[] = {
            {classes.asciiLetters, kAsciiLetters},           {classes.digits, kDigitChars},
            {classes.czechLetters, kCzechLetters},           {classes.separators, kNameSeparators},
            {classes.otherLatinLetters, kOtherLatinLetters}, {classes.apostrophes, kApostrophes},
            {classes.punctuation, kNamePunctuation},
        };
        for (const auto& [on, chars] : sets) {
            if (on)
                allowed += QString::fromUtf16(chars);
        }
        // Compared by code points, so a character that takes two UTF-16 units is tested and
        // reported as a whole.
        const QList<uint> codePoints = name.toUcs4();
        const QList<uint> allowedPoints = allowed.toUcs4();
        // Goes from the end and stops at the first hit, so only the last refused character is
        // named: with ASCII letters alone allowed, "A#B?" reports "?".
        for (qsizetype i = codePoints.size() - 1; i >= 0; --i) {
            if (!allowedPoints.contains(codePoints[i])) {
                const char32_t c = codePoints[i];
                refused = QString::fromUcs4(&c, 1);
                break;
            }
        }
    }
    if (!refused.isEmpty()) {
        v.ok = false;
        v.message = StdMessageOrRequiredText(25, label, name, u": "_s + refused);
    }
    return v;
}

bool CheckNameCharacters(bool required, const QString& value, const QString& label,
                         const TNameClasses& classes, const QString& extra)
{
    // The database is asked only for these three labels, compared as exact texts. A field with any
    // other label is tested against the local character sets, even with the switch on.
    const bool useDatabase = NameCheckSwitch
                             && (label == QString::fromUtf16(kFirstNameLabel)
                                 || label == QString::fromUtf16(kSurnameLabel)
                                 || label == QString::fromUtf16(kBirthSurnameLabel));
    const TFieldVerdict v = NameCharactersVerdict(
        required, value, label, classes, extra, useDatabase,
        [](const QString& text, int digits, const QString& allowed) -> std::optional<QString> {
            QString answer;
            // Keeps a failed call apart from an empty answer, which means that no character was
            // refused.
            if (!CheckLettersDb(text, digits, allowed, answer))
                return std::nullopt;
            return answer;
        });
    if (!v.ok && !v.message.isEmpty())
        ShowMessageBox(v.message);
    return v.ok;
}

// --- e-mail domain --------------------------------------------------------------------------------

QString AlternativeMailDomainFor(const QString& installationCode, const QString& setting)
{
    static const QStringList institutions{u"11000"_s, u"75900"_s, u"94000"_s};
    // Other installations get an empty text, which IsUnderDomain treats as matching nothing.
    return institutions.contains(installationCode) ? setting.trimmed() : QString();
}

bool IsUnderDomain(const QString& domain, const QString& alternative)
{
    QString alt = alternative.trimmed().toLower();
    // Lets the setting be written as "example.org", "@example.org" or ".example.org" with the same
    // effect.
    while (alt.startsWith(u'@') || alt.startsWith(u'.'))
        alt.remove(0, 1);
    // Without this return an empty alternative would match a bare "@" and any domain that ends
    // with a dot.
    if (alt.isEmpty())
        return false;
    // The dot keeps the match to whole parts of the name: for "example.org", "@mail.example.org"
    // passes and "@myexample.org" does not. The domain must arrive in lower case, since only the
    // alternative is lowered here.
    return domain == u'@' + alt || (domain.startsWith(u'@') && domain.endsWith(u'.' + alt));
}

TEmailDomainVerdict EmailDomainVerdict(const TEmailDomainInput& in,
                                       const std::function<bool(const QString&)>& emailValid)
{
    TEmailDomainVerdict v;
    const QString email = in.email.trimmed();
    if (email.isEmpty())
        return v;

    QString expected;
    bool alternativeAccepted = false;
    bool warnOnly = false;
    const bool atMain = in.installationCode == u"11000"_s;
    // A domain control takes the place of the faculty parameter. The alternative domain is then
    // accepted in every mode and without a question.
    if (in.hasDomainControl) {
        expected = in.domainText.trimmed().toLower();
        alternativeAccepted = true;
    } else {
        // Domains are compared without regard to case, the parameter's too.
        expected = in.facultyMail.trimmed().toLower();
        // Mode 2 accepts the alternative everywhere, but at "11000" only after a question; mode 3
        // accepts it everywhere except there; other modes do not accept it.
        alternativeAccepted = in.mode == 2 || (in.mode == 3 && !atMain);
        warnOnly = in.mode == 2 && atMain;
    }
    // Must be taken before the "@" is put in front, after which the expected text is never empty.
    const bool hasExpected = !expected.isEmpty();
    if (in.mode == 2 && in.installationCode == u"22000"_s && !hasExpected)
        return v;
    if (!expected.startsWith(u'@'))
        expected.prepend(u'@');

    if (in.mode == 1 && in.hasDomainControl && !emailValid(u"test"_s + expected)) {
        v.ok = false;
        v.focus = MailFocus::Domain;
        v.message = Quoted(in.label) + u" je špatně vyplněna"_s;
        return v;
    }

    // The "@" stays in the domain, as it does in the expected text. An address without one gives
    // an empty domain, which equals neither the expected domain nor the alternative.
    const qsizetype at = email.indexOf(u'@');
    const QString domain = at < 0 ? QString() : email.mid(at).toLower();
    const QString alternative = alternativeAccepted ? in.alternative.trimmed() : QString();
    const QString parameter = Quoted(QString::fromUtf16(kMailDomainParameter));
    if (hasExpected && domain == expected)
        return v;
    // The alternative is empty when it is not accepted, so this one test covers both conditions.
    if (IsUnderDomain(domain, alternative)) {
        if (!warnOnly)
            return v;
        // A verdict that is not ok but carries a question leaves the decision to the caller, who
        // treats a yes as a pass.
        v.ok = false;
        v.focus = MailFocus::Email;
        v.question = u"UPOZORNĚNÍ"_s + kCrLf + u"Doména použitá v e-mailu položky "_s
                     + Quoted(in.label) + kCrLf + u"se neshoduje s parametrem"_s + kCrLf + parameter
                     + u" ("_s + expected + u')' + kCrLf + u"Je to v pořádku"_s;
        return v;
    }
    v.ok = false;
    v.focus = MailFocus::Email;
    v.message = u"Doména uvedená v e-mailu položky "_s + Quoted(in.label) + kCrLf
                + u"musí být shodná s parametrem"_s + kCrLf + parameter
                + (hasExpected ? u" ("_s + expected + u')' : u" (není vyplněna)"_s);
    if (!alternative.isEmpty())
        v.message += kCrLf + u"nebo s doménou "_s + Quoted(alternative);
    return v;
}

bool CheckEmailDomain(int mode, TField email, TField domainControl, const QString& label,
                      const QString& faculty)
{
    TEmailDomainInput in;
    in.mode = mode;
    in.email = email.Text();
    in.hasDomainControl = static_cast<bool>(domainControl);
    in.domainText = domainControl.Text();
    in.label = label;
    // Without parameters for the faculty the mail domain stays empty, and the verdict treats it as
    // not filled in.
    if (const TParamsF* p = FacultyParams(faculty))
        in.facultyMail = p->pmMail;
    in.installationCode = InstallationCode;
    in.alternative = AlternativeMailDomainFor(InstallationCode, AlternativeMailDomain);
    const TEmailDomainVerdict v = EmailDomainVerdict(
        in, [](const QString& address) { return CheckEmailField(address, false, false); });
    if (v.ok)
        return true;
    QWidget* const focus = v.focus == MailFocus::Domain ? domainControl.Control() : email.Control();
    // The focus moves only after a no, so a user who confirms the domain stays where they were.
    if (!v.question.isEmpty()) {
        if (AskYesNo(v.question, true))
            return true;
        ShowAndFocus(focus);
        return false;
    }
    ShowAndFocus(focus);
    ShowMessageBox(v.message);
    return false;
}

}  // namespace lumo
