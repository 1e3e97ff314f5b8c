#pragma once
// Plain text routines shared by the whole program: fixed-width filling and cutting, character and
// word access by the word-character set of the SQL dialect, Czech birth numbers, accent folding,
// Czech plural forms, number and date parsing and the login-to-database-user mapping.
// Positions are 1-based, as in the texts they index; widths count UTF-16 code units, so every
// Czech letter is one character.

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace lumo {

// The 99 word characters that delimit macro names and whole words. The lower-case "ů" is one, its
// capital is not; "#" is one.
inline constexpr char16_t kWordChars[] =
    u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_#"
    u"áÁčČďĎéÉěĚíÍňŇóÓřŘšŠťŤúÚůýÝžŽäÄöÖüÜ";

bool IsWordChar(QChar c);

// True for a text of one or more ASCII digits "0" to "9" and nothing else (no sign, no blank, no
// digit of another script).
bool IsAsciiDigits(QStringView text);

// --- access, filling and cutting ---------------------------------------------------------------

// The character at the 1-based Index; the character of code 0 below 1 or beyond the end.
QChar CharAt(const QString& text, int index);
// The text from the 1-based Index to the end (an Index below 1 counts as 1).
QString CopyTail(const QString& text, int index);
// Padded on the right with blanks and cut to exactly Width characters.
QString PadRight(const QString& text, int width);
// Followed by Ch up to Width characters; a longer text is returned unchanged (never cut).
QString PadRightWith(const QString& text, int width, QChar ch);
// Ch repeated in front of the text up to Width characters; a longer text unchanged.
QString PadLeft(const QString& text, int width, QChar ch);
// The text repeated and cut to exactly Width characters; an empty text gives an empty result.
QString RepeatText(const QString& text, int width);
// Width times "*" when the text is longer than Width; padded on the left with blanks to Width when
// RightAlign is set and it is shorter; otherwise the text.
QString FitToWidth(const QString& text, int width, bool rightAlign);
// The longest run of word characters starting at the 1-based Position (empty when the character
// there is not a word character or Position lies outside the text).
QString IdentifierAt(int position, const QString& text);
// The same run, "_" not counting as a word character.
QString WordAtNoUnderscore(int position, const QString& text);
// Adds the text indented by 4 blanks per level (at most 59 blanks); nothing without a list.
bool AddIndentedLine(QStringList* list, int level, const QString& text);
QString IfText(bool flag, const QString& a, const QString& b);
// True when the exam result starts with "-" or "=".
bool IsNoGrade(const QString& result);
// The form that Czech uses for N (1; 2 to 4; other, by the absolute value), with every "%d" of the
// form replaced by N ("%%" gives "%").
QString CzechPlural(int n, const QString& form1, const QString& form2to4, const QString& form5);

// --- search --------------------------------------------------------------------------------------

// True when Word occurs in Text with no word character right before or after it (case-sensitive).
bool FindWholeWord(const QString& word, const QString& text);
// Text trimmed, without every blank + Word (compared in upper case) that is a whole identifier;
// an occurrence at the very start stays. The result is trimmed.
QString RemoveWord(const QString& text, const QString& word);
// The ORDER BY list without DESC, NULLS and LAST.
QString StripSortKeywords(const QString& orderBy);
// True when an item starts with Prefix; the first such index goes to FoundItemIndex (-1 for none).
bool FindItemByPrefix(const QStringList& list, const QString& prefix);
extern int FoundItemIndex;

// --- Czech specifics -----------------------------------------------------------------------------

// The birth date of a Czech birth number; a null date when the text is too short or does not
// convert. Women's months (51 to 62) count as 1 to 12. The 2000s apply only to 10-character numbers
// whose year digits are not above the current year's last two digits.
QDate BirthNumberToDate(const QString& birthNumber);
QDate BirthNumberToDate(const QString& birthNumber, const QDate& today);
// "dd.mm.yyyy", or empty when the birth number gives no date.
QString BirthNumberToDateText(const QString& birthNumber);
// Every letter that decomposes into a base letter and one combining mark becomes its base letter;
// the result has the length of the text.
QString RemoveDiacritics(const QString& text);
// Alphabetical positioning of the code-list picker: whether Text sorts before Letter.
bool LetterBefore(const QString& text, QChar letter);

// --- numbers and dates ---------------------------------------------------------------------------

// The decimal separator in effect ("," or "."); taken from the system locale until set.
QChar DecimalSeparator();
void SetDecimalSeparator(QChar separator);
// The first "." becomes "," under a decimal comma, the first "," becomes "." under a decimal point.
QString NormalizeDecimalSeparator(const QString& text);
// An empty text counts as "0"; a text that does not convert gives 0.
double TextToFloat(const QString& text);

// The zero date-time (day 0, 30.12.1899 00:00), which the program uses for "no date".
QDateTime ZeroDateTime();
bool IsZeroDateTime(const QDateTime& value);
// day.month.year, optionally a blank and hour, hour:minute or hour:minute:second (a second that is
// not a number counts as 0). An empty text gives ZeroDateTime(); a text with fewer than two "." or
// parts that do not convert gives an invalid QDateTime.
QDateTime ParseDateTime(const QString& text);

// --- login mapping -------------------------------------------------------------------------------

// Login domain (upper case) -> database-user prefix (one letter and "_"); configuration.
QHash<QString, QString>& LoginDomainTable();
// The database user of a login: trimmed and upper-cased; "user/domain" with a known domain gives
// the domain's prefix followed by the user, an unknown domain keeps "user/domain".
QString LoginToDbUser(const QString& login);

// --- shell --------------------------------------------------------------------------------------

// Asks the desktop to open Path: a file with its associated program, or a link.
void ShellOpen(const QString& path);

// --- a list into a text file ---------------------------------------------------------------------

// What a list file is for: Kind 1 errors ("pro uložení chyb", "CHYBYGEN.txt"), 2 a check's result
// ("pro uložení výsledku kontroly", "KONTROLY.txt"), any other texts ("pro uložení", "TEXTY.txt").
struct TListFileKind {
    QString purpose;
    QString defaultName;
};
TListFileKind ListFileKind(int kind);

inline constexpr char16_t kListFileFilter[] = u"Textový (*.txt *.TXT)";
inline constexpr char16_t kListFileTitle[] = u"Výběr souboru ";
inline constexpr char16_t kListFileOpenFailed[] = u"Nelze otevřít soubor ";

// The dialog that asks for the file's name and the opening of the written file. Empty members
// stand for the program's own: SaveDialog of the message window and ShellOpen.
struct TListFileShell {
    // DefaultExt, Filter, Title; FileName proposes the name and receives the chosen one. False
    // when the user cancels.
    std::function<bool(const QString&, const QString&, const QString&, QString&)> chooseFile;
    std::function<void(const QString&)> open;
};

// Creates (overwrites) FileName and writes every line of List to it, each padded and cut to 250
// characters with Pad250, through the shared line writer (WriteTextLine; FileWriteFailed is
// cleared first). A file that cannot be created sets FileWriteFailed and reports "Nelze otevřít
// soubor " + the kind's purpose. True when every line was written.
bool WriteListFile(const QStringList& list, const QString& fileName, int kind, bool pad250);

// Saves List into a text file and opens it: nothing for an empty List; without FileName the user
// chooses the file (the kind's default name proposed, extension "TXT", title "Výběr souboru " +
// purpose), and a cancelled dialog ends here; then WriteListFile under the busy cursor and the
// file opened. True when the file was written.
bool SaveListToFile(const QStringList& list, const QString& fileName, int kind, bool pad250 = false,
                    const TListFileShell& shell = {});

// --- form placement for data grids -----------------------------------------------------------------

// The width a form gets to show a grid: the smaller of 90 % of the screen width (a fraction of a
// pixel counts as a whole pixel) and the larger of MinWidth and 75 plus the column widths.
int FittedFormWidth(int screenWidth, int minWidth, int columnWidthSum);

}  // namespace lumo
