/*
 * Works on texts by 1-based position, recognises words, birth numbers, decimals and dates, and
 * writes lists to files. The word routines share IsWordChar, so a change to its character set
 * alters searching and removing alike. Number reading depends on one decimal separator, taken from
 * the system on first use unless it was set before. SaveListToFile finds a name, has writeList
 * create the file line by line through WriteTextLine, and then opens the result; FileWriteFailed
 * carries a write error from the single line back to the caller.
 */
#include "foundation/util/_StrUtil.h"

#include "foundation/messages/_Message.h"
#include "foundation/util/_PROC_env.h"
#include "platform/sys/SysInfo.h"

#include <QFile>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <cstdlib>
#include <optional>

using namespace Qt::StringLiterals;

namespace lumo {

// The 0-based place of the last hit of FindItemByPrefix, -1 after a miss. Each search overwrites
// it, so it must be read before the next one.
int FoundItemIndex = -1;

namespace {

bool isWordCharNoUnderscore(QChar c) { return c != u'_' && IsWordChar(c); }

template <typename Pred>
QString runAt(int position, const QString& text, Pred isWord)
{
    if (position < 1 || position > text.size())
        return {};
    // The run goes to the right alone: in "ab cd" position 4 gives "cd" and position 5 just "d". A
    // position on a character that is no word character gives an empty text.
    const qsizetype start = position - 1;
    qsizetype end = start;
    while (end < text.size() && isWord(text.at(end)))
        ++end;
    return text.mid(start, end - start);
}

// Two ASCII digits as a number; nullopt otherwise.
std::optional<int> twoDigits(const QString& text, qsizetype from)
{
    if (from + 2 > text.size())
        return std::nullopt;
    const QChar a = text.at(from), b = text.at(from + 1);
    if (a < u'0' || a > u'9' || b < u'0' || b > u'9')
        return std::nullopt;
    return (a.unicode() - u'0') * 10 + (b.unicode() - u'0');
}

// A decimal integer, surrounding blanks allowed, an optional sign.
std::optional<int> decimal(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

// Upper case can turn one letter into several, as with the German sharp s; the first of them
// counts.
QChar upperOf(QChar c) { return QString(c).toUpper().at(0); }

}  // namespace

bool IsWordChar(QChar c)
{
    static const QString chars = QString::fromUtf16(kWordChars);
    // The null character is what CharAt returns outside the text, so it must not count as part of
    // a word.
    return c.unicode() != 0 && chars.contains(c);
}

QChar CharAt(const QString& text, int index)
{
    if (index < 1 || index > text.size())
        return QChar(0);
    return text.at(index - 1);
}

// An index below 1 gives the whole text, one beyond the end an empty text; "abc" from 2 gives
// "bc".
QString CopyTail(const QString& text, int index) { return text.mid(std::max(index, 1) - 1); }

QString PadRight(const QString& text, int width)
{
    if (width <= 0)
        return {};
    // The last argument cuts a longer text to the width. PadRightWith and PadLeft pass false there
    // and return a longer text whole.
    return text.leftJustified(width, u' ', true);
}

QString PadRightWith(const QString& text, int width, QChar ch)
{
    return text.leftJustified(width, ch, false);
}

QString PadLeft(const QString& text, int width, QChar ch)
{
    return text.rightJustified(width, ch, false);
}

QString RepeatText(const QString& text, int width)
{
    if (text.isEmpty() || width <= 0)
        return {};
    QString out;
    out.reserve(width + text.size());
    // Whole copies are appended until the width is reached, then the surplus is cut: "ab" to width
    // 5 grows to "ababab" and ends as "ababa".
    while (out.size() < width)
        out += text;
    out.truncate(width);
    return out;
}

QString FitToWidth(const QString& text, int width, bool rightAlign)
{
    // A text that does not fit is replaced, not cut, so that a shortened number cannot be mistaken
    // for a real one: "12345" in width 3 gives "***". A negative width gives an empty text.
    if (text.size() > width)
        return QString(std::max(width, 0), u'*');
    if (rightAlign)
        return text.rightJustified(width, u' ', false);
    return text;
}

QString IdentifierAt(int position, const QString& text)
{
    return runAt(position, text, IsWordChar);
}

QString WordAtNoUnderscore(int position, const QString& text)
{
    return runAt(position, text, isWordCharNoUnderscore);
}

bool AddIndentedLine(QStringList* list, int level, const QString& text)
{
    if (list) {
        // Four blanks per level, so level 3 gives 12; from level 15 on the indent stays at 59, and
        // a negative level gives none.
        const int blanks = std::clamp(4 * level, 0, 59);
        list->append(QString(blanks, u' ') + text);
    }
    return true;
}

QString IfText(bool flag, const QString& a, const QString& b) { return flag ? a : b; }

bool IsNoGrade(const QString& result)
{
    return !result.isEmpty() && (result.at(0) == u'-' || result.at(0) == u'=');
}

QString CzechPlural(int n, const QString& form1, const QString& form2to4, const QString& form5)
{
    // Widened before taking the absolute value, because that of the smallest int does not fit an
    // int.
    const long long a = std::llabs(static_cast<long long>(n));
    // The sign does not matter for the form: -3 takes form2to4 and is still printed as -3. Zero
    // takes form5.
    const QString& form = a == 1 ? form1 : (a >= 2 && a <= 4 ? form2to4 : form5);
    QString out;
    out.reserve(form.size() + 8);
    // Replaces each "%d" by the number and "%%" by one percent sign. Any other percent sign, one
    // at the very end included, is copied as it stands.
    for (qsizetype i = 0; i < form.size(); ++i) {
        if (form.at(i) == u'%' && i + 1 < form.size()) {
            if (form.at(i + 1) == u'd') {
                out += QString::number(n);
                ++i;
                continue;
            }
            if (form.at(i + 1) == u'%') {
                out += u'%';
                ++i;
                continue;
            }
        }
        out += form.at(i);
    }
    return out;
}

bool FindWholeWord(const QString& word, const QString& text)
{
    if (word.isEmpty())
        return false;
    qsizetype from = 0;
    while (true) {
        const qsizetype p = text.indexOf(word, from, Qt::CaseSensitive);
        if (p < 0)
            return false;
        const qsizetype after = p + word.size();
        const bool touchesBefore = p > 0 && IsWordChar(text.at(p - 1));
        const bool touchesAfter = after < text.size() && IsWordChar(text.at(after));
        if (!touchesBefore && !touchesAfter)
            return true;
        // Goes on one character after the failed hit, not after the whole word, so an overlapping
        // occurrence is not missed.
        from = p + 1;
    }
}

QString RemoveWord(const QString& text, const QString& word)
{
    QString t = text.trimmed();
    const QString w = word.toUpper();
    if (w.isEmpty())
        return t;
    qsizetype i = 0;
    while (i < t.size()) {
        // A word is removed together with the blank before it, so one at the very start of the
        // text stays.
        if (t.at(i) == u' ') {
            // i is the 0-based place of the blank; the character after it is i + 1, which is i + 2
            // when counted from 1. In "a DESC, b" the blank at 1 leads to position 3, and removing
            // five characters leaves "a, b". A blank at the end gives an empty identifier.
            const QString ident = IdentifierAt(static_cast<int>(i + 2), t);
            if (!ident.isEmpty() && ident.toUpper() == w) {
                t.remove(i, 1 + ident.size());
                // i stays where it is, because the next blank may have moved to this place, as in
                // "a DESC DESC".
                continue;
            }
        }
        ++i;
    }
    return t.trimmed();
}

QString StripSortKeywords(const QString& orderBy)
{
    return RemoveWord(RemoveWord(RemoveWord(orderBy, u"DESC"_s), u"NULLS"_s), u"LAST"_s);
}

bool FindItemByPrefix(const QStringList& list, const QString& prefix)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        // The comparison respects case, and an empty prefix matches the first item of a list that
        // has one.
        if (list.at(i).startsWith(prefix)) {
            FoundItemIndex = static_cast<int>(i);
            return true;
        }
    }
    FoundItemIndex = -1;
    return false;
}

QDate BirthNumberToDate(const QString& birthNumber)
{
    return BirthNumberToDate(birthNumber, QDate::currentDate());
}

QDate BirthNumberToDate(const QString& birthNumber, const QDate& today)
{
    // Year, month and day take the first six characters, so anything shorter has no date.
    if (birthNumber.size() <= 5)
        return {};
    const auto yy = twoDigits(birthNumber, 0);
    const auto mm = twoDigits(birthNumber, 2);
    const auto dd = twoDigits(birthNumber, 4);
    if (!yy || !mm || !dd)
        return {};
    const QString yearDigits = birthNumber.left(2);
    // Padded to two digits, since the texts are compared character by character; the year 2005
    // must give "05", not "5".
    const QString currentDigits = QString::number(today.year() % 100).rightJustified(2, u'0');
    // Exactly ten characters and a year not after the current one mean the 2000s, everything else
    // the 1900s. In 2024 "0552011234" gives 2005, while the nine characters "055201123" give 1905.
    const int century = (birthNumber.size() == 10 && yearDigits <= currentDigits) ? 2000 : 1900;
    // Czech birth numbers add 50 to the month for women; the remainder takes it off, so 52 becomes
    // February. Month 50 becomes 0 and makes the date invalid.
    const QDate d(century + *yy, *mm % 50, *dd);
    return d.isValid() ? d : QDate();
}

QString BirthNumberToDateText(const QString& birthNumber)
{
    const QDate d = BirthNumberToDate(birthNumber);
    return d.isValid() ? d.toString(u"dd.MM.yyyy"_s) : QString();
}

QString RemoveDiacritics(const QString& text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c.unicode() < 128 || !c.isLetter())
            continue;
        const QString d = QString(c).normalized(QString::NormalizationForm_D);
        // Replaced when the letter splits into a base letter and exactly one mark, as č into c and
        // a caron. Letters without such a split stay, and the text keeps its length, which
        // LetterBefore relies on.
        if (d.size() == 2 && d.at(0).isLetter() && d.at(1).category() == QChar::Mark_NonSpacing)
            out[i] = d.at(0);
    }
    return out;
}

bool LetterBefore(const QString& text, QChar letter)
{
    if (text.isEmpty())
        return true;
    QChar a = upperOf(text.at(0));
    QChar l = upperOf(letter);
    // Compared while the accents are still there, so Č against Č is not before, but C against Č
    // goes on.
    if (a == l)
        return false;
    if (a.unicode() >= 128)
        a = upperOf(RemoveDiacritics(QString(a)).at(0));
    // For a plain letter the order is strict: Č is reduced to C and is not before C, yet it is
    // before D.
    if (l.unicode() < 128)
        return a < l;
    l = upperOf(RemoveDiacritics(QString(l)).at(0));
    // An accented letter sorts after its base letter, hence the equality: C comes before Č, and D
    // does not.
    return a <= l;
}

namespace {
std::optional<QChar>& decimalSeparatorSetting()
{
    static std::optional<QChar> sep;
    return sep;
}
}  // namespace

QChar DecimalSeparator()
{
    auto& sep = decimalSeparatorSetting();
    // Asked of the system once and then kept; a value given to SetDecimalSeparator replaces it at
    // any time.
    if (!sep) {
        const QString p = QLocale::system().decimalPoint();
        sep = p.isEmpty() ? QChar(u'.') : p.at(0);
    }
    return *sep;
}

void SetDecimalSeparator(QChar separator) { decimalSeparatorSetting() = separator; }

QString NormalizeDecimalSeparator(const QString& text)
{
    QString out = text;
    const QChar sep = DecimalSeparator();
    QChar from;
    if (sep == u',')
        from = u'.';
    else if (sep == u'.')
        from = u',';
    else
        return out;
    // Changes the first foreign separator and no further one: with a comma as separator "1.2.3"
    // becomes "1,2.3". Under a separator other than comma or point the text stays as it is.
    const qsizetype p = out.indexOf(from);
    if (p >= 0)
        out[p] = sep;
    return out;
}

double TextToFloat(const QString& text)
{
    QString t = NormalizeDecimalSeparator(text.isEmpty() ? u"0"_s : text).trimmed();
    const QChar sep = DecimalSeparator();
    if (sep != u'.') {
        // With a comma as separator "3.5" has become "3,5" and is read as 3.5, whereas "1.2.3"
        // still holds a point at this stage and gives 0.
        if (t.contains(u'.'))
            return 0;  // a point is not a decimal separator here
        t.replace(sep, u'.');
    }
    static const QLocale c = [] {
        QLocale l = QLocale::c();
        // The C locale groups thousands by commas; rejecting them makes a comma left in the text
        // an error, and so 0, not a silently skipped character.
        l.setNumberOptions(QLocale::RejectGroupSeparator);
        return l;
    }();
    bool ok = false;
    const double v = c.toDouble(t, &ok);
    return ok ? v : 0;
}

QDateTime ZeroDateTime() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

bool IsZeroDateTime(const QDateTime& value)
{
    return value.isValid() && value.date() == QDate(1899, 12, 30) && value.time() == QTime(0, 0);
}

QDateTime ParseDateTime(const QString& text)
{
    // Empty text means the zero date, while unreadable text gives an invalid QDateTime. The test
    // precedes trimming, so a text of blanks alone counts as unreadable.
    if (text.isEmpty())
        return ZeroDateTime();
    const QString t = text.trimmed();
    // The first blank ends the date. "5.3.2024 14:30" is read as 5 March 2024, 14:30, but a date
    // with blanks after its points loses its second point here and is refused.
    const qsizetype blank = t.indexOf(u' ');
    const QString datePart = blank < 0 ? t : t.left(blank);
    const QString timePart = blank < 0 ? QString() : t.mid(blank + 1).trimmed();

    const qsizetype dot1 = datePart.indexOf(u'.');
    const qsizetype dot2 = dot1 < 0 ? -1 : datePart.indexOf(u'.', dot1 + 1);
    if (dot1 < 0 || dot2 < 0)
        return {};
    const auto day = decimal(datePart.left(dot1));
    const auto month = decimal(datePart.mid(dot1 + 1, dot2 - dot1 - 1));
    const auto year = decimal(datePart.mid(dot2 + 1));
    if (!day || !month || !year)
        return {};
    // The year is taken literally, so "24" is the year 24 and not 2024.
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return {};

    int h = 0, m = 0, s = 0;
    if (!timePart.isEmpty()) {
        const QStringList parts = timePart.split(u':');
        const auto hh = decimal(parts.at(0));
        if (!hh)
            return {};
        h = *hh;
        if (parts.size() > 1) {
            const auto mi = decimal(parts.at(1));
            if (!mi)
                return {};
            m = *mi;
        }
        // Seconds that cannot be read count as 0, unlike a bad hour or minute, which makes the
        // whole text invalid. An hour alone is enough: "14" means 14:00.
        if (parts.size() > 2)
            s = decimal(parts.at(2)).value_or(0);
    }
    const QTime time(h, m, s);
    if (!time.isValid())
        return {};
    return QDateTime(date, time);
}

QHash<QString, QString>& LoginDomainTable()
{
    // Keys must be in upper case, since LoginToDbUser looks up the domain after converting the
    // login.
    static QHash<QString, QString> table;
    return table;
}

QString LoginToDbUser(const QString& login)
{
    const QString l = login.trimmed().toUpper();
    const qsizetype slash = l.indexOf(u'/');
    if (slash < 0)
        return l;
    const QString user = l.left(slash);
    const QString domain = l.mid(slash + 1);
    const auto it = LoginDomainTable().constFind(domain);
    // The table's value goes in front of the user: with ABC mapped to "X_", "u1/abc" becomes
    // "X_U1". An unknown domain gives "U1/ABC".
    if (it != LoginDomainTable().constEnd())
        return it.value() + user;
    return user + u'/' + domain;
}

bool IsAsciiDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        // Compared by range because QChar::isDigit also accepts the digits of other scripts.
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

void ShellOpen(const QString& path) { plat::openDocument(path); }

TListFileKind ListFileKind(int kind)
{
    switch (kind) {
    case 1:
        return {u"pro uložení chyb"_s, u"CHYBYGEN.txt"_s};
    case 2:
        return {u"pro uložení výsledku kontroly"_s, u"KONTROLY.txt"_s};
    default:
        return {u"pro uložení"_s, u"TEXTY.txt"_s};
    }
}

namespace {

// SaveListToFile needs the difference between the two failures: a file that broke off while being
// written is still opened, one that was never created is not.
enum class ListWrite { NotCreated, Failed, Written };

ListWrite writeList(const QStringList& list, const QString& fileName, int kind, bool pad250)
{
    // Must be cleared before the first line, as WriteTextLine writes nothing while it is set.
    FileWriteFailed = false;
    QFile file(fileName);
    // Opened without the Text flag because WriteTextLine writes CR LF itself; on Windows that flag
    // would add a second CR.
    if (fileName.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        FileWriteFailed = true;
        ShowMessageBox(QString::fromUtf16(kListFileOpenFailed) + ListFileKind(kind).purpose);
        return ListWrite::NotCreated;
    }
    for (const QString& line : list)
        WriteTextLine(file, pad250 ? PadRight(line, 250) : line, true);
    file.close();
    return FileWriteFailed ? ListWrite::Failed : ListWrite::Written;
}

}  // namespace

bool WriteListFile(const QStringList& list, const QString& fileName, int kind, bool pad250)
{
    return writeList(list, fileName, kind, pad250) == ListWrite::Written;
}

bool SaveListToFile(const QStringList& list, const QString& fileName, int kind, bool pad250,
                    const TListFileShell& shell)
{
    // Cleared even when the list is empty, so that false for an empty list does not come with the
    // flag of an earlier file.
    FileWriteFailed = false;
    if (list.isEmpty())
        return false;
    const TListFileKind k = ListFileKind(kind);
    QString name = fileName;
    if (name.isEmpty()) {
        name = k.defaultName;
        const QString ext = u"TXT"_s;
        const QString filter = QString::fromUtf16(kListFileFilter);
        const QString title = QString::fromUtf16(kListFileTitle) + k.purpose;
        const bool chosen = shell.chooseFile ? shell.chooseFile(ext, filter, title, name)
                                             : SaveDialog(ext, filter, title, name, 1);
        // An empty name after the dialog counts as cancelled.
        if (!chosen || name.isEmpty())
            return false;
    }
    ListWrite outcome = ListWrite::NotCreated;
    {
        // The block ends the hourglass cursor before the file is opened for the user.
        const plat::HourglassCursor busy;
        outcome = writeList(list, name, kind, pad250);
    }
    if (outcome == ListWrite::NotCreated)
        return false;
    if (shell.open)
        shell.open(name);
    else
        ShellOpen(name);
    return outcome == ListWrite::Written;
}

int FittedFormWidth(int screenWidth, int minWidth, int columnWidthSum)
{
    // Nine tenths of the screen, rounded up: 1366 gives 1230. The long long factor keeps the
    // product from overflowing.
    const int ninety = static_cast<int>((9LL * screenWidth + 9) / 10);
    // The screen limit is applied last and so wins over minWidth. On a screen 1000 wide, columns
    // of 600 and a minimum of 500 give 675; columns of 900 are held at 900.
    return std::min(ninety, std::max(minWidth, 75 + columnWidthSum));
}

}  // namespace lumo
