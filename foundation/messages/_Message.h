#pragma once
// Messages and the log: the program family's message function and yes/no question, the log
// writer, the standard validation messages and the save dialog of the message window.
//
// For the application identity "K" (the unattended worker) every message becomes a line of the
// worker's log instead of a window.

#include <QDateTime>
#include <QString>
#include <Qt>

namespace lumo {

// The rule line written for an empty log text: 82 "-".
QString LogRuleLine();

// Text with every CR and every LF replaced by one blank each.
QString FlattenLines(const QString& text);

// The line WriteLogLine appends for Text at the local time Stamp (without the line end): the
// rule for an empty Text, otherwise "dd.mm.yyyy hh:mm:ss", a TAB and the flattened text (followed
// by "; " and Suffix when Suffix is not empty).
QString FormatLogLine(const QDateTime& stamp, const QString& text, const QString& suffix);

// Appends one line, ended by CR LF, to FileName in UTF-8, creating the file when missing; opens,
// writes, flushes and closes the file for every line so another program may read the log. A blank
// FileName writes nothing. Never raises: a line that cannot be written is lost.
void WriteLogLine(const QString& fileName, const QString& text, const QString& suffix = {});

enum class MessageAlign { Left, Center, Right };

// The program's message. With the identity "K": one log line in LogFileName, result true at once.
// Other identities show the message window modally (the label; the rich edit for RichText; a
// resizable memo with a save button for MemoMode or a text over 200 characters; a date and time
// edit with OK and Cancel for DateTimeMode, whose choice is the result).
// When OutageMessage is not empty and occurs in Text, OutageMessage is shown instead.
bool ShowMessageBox(const QString& text, bool richText = false,
                    Qt::CursorShape cursorAfter = Qt::ArrowCursor,
                    MessageAlign alignment = MessageAlign::Center, bool memoMode = false,
                    bool dateTimeMode = false);

// A yes/no question in the message window: "&Ano" gives true, "&Ne" false. A text with exactly
// two "$" shows the part between them in red bold (without the "$"). AddQuestionMark appends
// " ? " to the label.
// A question nobody can answer would stop an unattended worker for ever: without a display (the
// offscreen or minimal platform, or no GUI application) the text is logged and the answer is
// "Ne" at once.
bool AskYesNo(const QString& text, bool addQuestionMark = false);

// Text in the message window enlarged to 568 x 356 with only "&OK"; result true. Without a
// display it is logged instead, for the same reason as AskYesNo.
bool ShowLargeMessage(const QString& text);

// Whether windows can be shown to somebody (see AskYesNo). Tests may force the answer.
bool CanShowWindows();
void ForceCanShowWindows(int state);  // -1 detect, 0 no, 1 yes

// The standard message of number Index (1 to 38); throws std::out_of_range for any other.
QString StdMessageText(int index);
// The standard message, followed by ": " and Detail when Detail is not empty; StdMessage reports it.
QString StdMessageDetailText(int index, const QString& detail = {});
void StdMessage(int index, const QString& detail = {});
// With Label: Label + ": " + CR LF + the standard message + Suffix; without: the bare message.
QString StdMessageForFieldText(int index, const QString& label, const QString& suffix = {});
// Reports StdMessageForFieldText.
void StdMessageForField(int index, const QString& label, const QString& suffix = {});
// With an empty Value: StdMessage(10, Label) ("Vyplňte položku: " + Label); otherwise
// StdMessageForField(Index, Label, Suffix). The Text function gives what the other reports.
QString StdMessageOrRequiredText(int index, const QString& label, const QString& value,
                                 const QString& suffix = {});
void StdMessageOrRequired(int index, const QString& label, const QString& value,
                          const QString& suffix = {});

// Only blanks, "-", ".", "_", digits, ASCII letters and the Czech and neighbouring letters
// "ěščřžýáíéůúďťľňüöëä" (either case) are kept.
QString FileNameSafeText(const QString& text);

// The save dialog of the message window. DefaultExt, Filter and Title apply unless "-1",
// FilterIndex unless -1. FileName proposes the name (made file-name safe) and receives the chosen
// path, or becomes empty on cancel. The folder of the last successful save is offered next time.
bool SaveDialog(const QString& defaultExt, const QString& filter, const QString& title,
                QString& fileName, int filterIndex);
// The folder the save dialog offers next (the session start makes it the documents folder). The
// dialog creates it when it is missing.
void SetSaveDialogFolder(const QString& folder);
QString SaveDialogFolder();

// The text of a message shown as rich text with a "$...$" marked part: HTML with that part in
// red bold; empty when Text does not hold exactly two "$".
QString MarkedQuestionHtml(const QString& text);

}  // namespace lumo
