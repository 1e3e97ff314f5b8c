/*
 * Routes messages, questions and the save dialog either to a window or to a log line.
 * ShowMessageBox logs when AppKind is 'K' or when no window can be shown; otherwise it borrows the
 * shared window from Zprava(), prepares it, runs exec, reads the result and resets it for the next
 * user. The numbered validation texts are built by the functions ending in Text, and their
 * reporting partners hand the result to ShowMessageBox. State kept between calls is the forced
 * window answer and the last save folder, both in function-local statics, and the global
 * OutageMessage.
 */
#include "foundation/messages/_Message.h"

#include "foundation/messages/_Zprava.h"
#include "foundation/session/_SessionGlobals.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

#include <stdexcept>

namespace lumo {

namespace {

// Message number n sits at position n - 1, so number 10 is "Vyplňte položku". Callers know the
// numbers, so entries must keep their order, and a new one belongs at the end with both this size
// and the bound in StdMessageText raised.
const char16_t* const kStdMessages[38] = {
    u"Chybně vyplněné datum",
    u"Chybně vyplněný akademický rok",
    u"Datum \"od\" zadejte menší než \"do\"",
    u"Vyplňte pouze číslice",
    u"Neexistuje číselník",
    u"Zadejte položku",
    u"Vyberte",
    u"zadaný kód není v číselníku",
    u"Zadaný ústav není v číselníku",
    u"Vyplňte položku",
    u"Zadaná katedra není v číselníku",
    u"Zadaná etapa není v číselníku",
    u"Chybný výsledek zápočtu. Vyplňte pomlčku, K, Z nebo U",
    u"Chybný výsledek. Vyplňte pomlčku, 1, 2, 3, 4, U nebo S",
    u"Chybný výsledek. Vyplňte pomlčku, K, Z, 1, 2, 3, 4, U nebo S",
    u"Chybně vyplněný čas",
    u"Chybný výsledek. Vyplňte pomlčku, N, P, U nebo S",
    u"Chybný výsledek. Vyplňte pomlčku, 1-4, A-F, U nebo S",
    u"Chybný výsledek. Vyplňte pomlčku, K, Z, 1-4, A-F, U nebo S",
    u"Chybný výsledek. Vyplňte pomlčku, A, B, C",
    u"Nepřístupný číselník",
    u"Chybný výsledek kolokvia. Vyplňte pomlčku, N, P nebo U",
    u"Chybný výsledek. Vyplňte pomlčku, N, P, 1, 2, 3, 4, U nebo S",
    u"Chybný výsledek. Vyplňte pomlčku, N, P, 1-4, A-F, U nebo S",
    u"obsahuje chybný znak/-y.",
    u"nesplňuje podmínku jedinečnosti",
    u"Chybný výsledek. Doktorandům vyplňujte pomlčku, N, P nebo U",
    u"Chybný výsledek. Doktorandům vyplňujte pomlčku, K, Z, N, P nebo U",
    u"Chybný výsledek. Vyplňte pomlčku, 1, 2, 3 nebo 4",
    u"Chybný výsledek. Vyplňte pomlčku, 1-4 nebo A-F",
    u"Chybný výsledek. Doktorandům vyplňujte pomlčku, N nebo P",
    u"Mezi datem \"od\" a \"do\" musí být odstup minimálně\r\ntolik dní, kolik je stanovená lhůta",
    u"Chybně nebo nedostatečně vyplněné datum / čas",
    u"Vyplňte pouze číslo nebo reálné číslo",
    u"Položka nesmí být vyplněna",
    u"Datum nemůže být větší než dnešní datum",
    u"Příliš nízké datum",
    u"Datum musí být větší než dnešní datum",
};

int& forcedWindows()
{
    // A negative value means detect, 1 means yes and any other value means no.
    static int state = -1;
    return state;
}

QString& lastSaveFolder()
{
    // Offered until SetSaveDialogFolder or a successful save replaces it. Except when empty, the
    // folder is kept with a trailing slash.
    static QString folder = QDir::tempPath() + QStringLiteral("/quorel/tmp/");
    return folder;
}

QString withOutage(const QString& text)
{
    // The emptiness test is needed because every QString contains the empty string; without it
    // each message would be replaced by an empty one. A match replaces the whole text, not just
    // the matching part.
    if (!OutageMessage.isEmpty() && text.contains(OutageMessage))
        return OutageMessage;
    return text;
}

}  // namespace

QString LogRuleLine() { return QString(82, QLatin1Char('-')); }

QString FlattenLines(const QString& text)
{
    QString t = text;
    // CR and LF are replaced separately, so the length stays the same and a CR LF pair becomes two
    // blanks: "A", CR, LF, "B" gives "A  B".
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

QString FormatLogLine(const QDateTime& stamp, const QString& text, const QString& suffix)
{
    // The rule carries no time stamp, and a suffix given with an empty text is dropped.
    if (text.isEmpty())
        return LogRuleLine();
    QString t = text;
    if (!suffix.isEmpty())
        t += QStringLiteral("; ") + suffix;
    // Flattening comes after the suffix is attached, so line breaks in either part cannot split
    // the entry over several log lines.
    return stamp.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + QLatin1Char('\t')
           + FlattenLines(t);
}

void WriteLogLine(const QString& fileName, const QString& text, const QString& suffix)
{
    try {
        if (fileName.trimmed().isEmpty())
            return;
        // The file is opened without the Text flag, so this explicit CR LF reaches the disk
        // unchanged on every platform.
        const QByteArray line =
            (FormatLogLine(QDateTime::currentDateTime(), text, suffix) + QStringLiteral("\r\n"))
                .toUtf8();
        QFile f(fileName);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        f.write(line);
        f.flush();
        f.close();
    } catch (...) {
        // A log line may be lost; the caller never fails because of the log.
    }
}

bool CanShowWindows()
{
    // A forced answer wins over detection, even when there is no application object.
    if (forcedWindows() >= 0)
        return forcedWindows() == 1;
    // The cast fails both for a missing application and for a plain QCoreApplication. It has to
    // come before the platform name, which has a meaning only with a GUI application.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const QString p = QGuiApplication::platformName();
    return p != QLatin1String("offscreen") && p != QLatin1String("minimal");
}

void ForceCanShowWindows(int state) { forcedWindows() = state; }

bool ShowMessageBox(const QString& text, bool richText, Qt::CursorShape cursorAfter,
                    MessageAlign alignment, bool memoMode, bool dateTimeMode)
{
    // The outage text is substituted before the branches, so the log and the window report the
    // same words.
    const QString shown = withOutage(text);
    if (AppKind == QLatin1Char('K')) {
        WriteLogLine(LogFileName, shown);
        return true;
    }
    // The other identities of the family show the window.
    if (!CanShowWindows()) {
        WriteLogLine(LogFileName, shown);
        OutageMessage.clear();
        // Without a window nobody can pick a date, so date and time mode reports false, as Cancel
        // would; a plain message counts as shown.
        return !dateTimeMode;
    }
    TZprava& z = Zprava();
    // The limit counts UTF-16 units: 200 still fit the label, 201 switch to the memo. This call
    // resets the window, so the alignment and the date field must be set after it.
    z.prepareMessage(shown, richText, memoMode || shown.size() > 200);
    switch (alignment) {
    case MessageAlign::Left:
        z.LMess->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        break;
    case MessageAlign::Right:
        z.LMess->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case MessageAlign::Center:
        z.LMess->setAlignment(Qt::AlignCenter);
        break;
    }
    if (dateTimeMode) {
        z.edtDateTime->setDateTime(QDateTime::currentDateTime());
        z.edtDateTime->show();
        z.bCancel->setText(QStringLiteral("&Cancel"));
        z.bCancel->show();
        // prepareMessage placed bOK alone in the centre; now that bCancel is shown, both must be
        // laid out again as a pair.
        z.placeButtons();
    }
    QGuiApplication::setOverrideCursor(QCursor(cursorAfter));
    const bool ok = z.exec() == QDialog::Accepted;
    QGuiApplication::restoreOverrideCursor();
    // reset() does not touch the alignment, so it is put back here; otherwise the next message or
    // question would inherit it.
    z.LMess->setAlignment(Qt::AlignCenter);
    // Hides the date field but leaves its value, so the chosen time can still be read from
    // edtDateTime afterwards.
    z.reset();
    // An outage text applies up to the next message shown; later messages then appear with their
    // own words.
    OutageMessage.clear();
    return dateTimeMode ? ok : true;
}

QString MarkedQuestionHtml(const QString& text)
{
    // An empty result tells prepareQuestion to use the plain label instead.
    if (text.count(QLatin1Char('$')) != 2)
        return {};
    // For "Smazat $vše$?" a is 7 and b is 11: left(7) gives "Smazat ", mid(8, 3) gives "vše" and
    // mid(12) gives "?".
    const qsizetype a = text.indexOf(QLatin1Char('$'));
    const qsizetype b = text.indexOf(QLatin1Char('$'), a + 1);
    // Escaping comes first, or the inserted br tags would be escaped too. CR LF is replaced before
    // the single characters so that a pair gives one break, not two.
    auto esc = [](const QString& s) {
        return s.toHtmlEscaped()
            .replace(QStringLiteral("\r\n"), QStringLiteral("<br>"))
            .replace(QLatin1Char('\n'), QStringLiteral("<br>"))
            .replace(QLatin1Char('\r'), QStringLiteral("<br>"));
    };
    return QStringLiteral("<p align=\"center\">") + esc(text.left(a))
           + QStringLiteral("<span style=\"color:#ff0000; font-weight:bold\">")
           + esc(text.mid(a + 1, b - a - 1)) + QStringLiteral("</span>") + esc(text.mid(b + 1))
           + QStringLiteral("</p>");
}

bool AskYesNo(const QString& text, bool addQuestionMark)
{
    if (!CanShowWindows()) {
        WriteLogLine(LogFileName, addQuestionMark ? text + QStringLiteral(" ? ") : text);
        return false;
    }
    TZprava& z = Zprava();
    z.prepareQuestion(text, addQuestionMark);
    // Closing the window or pressing Esc rejects the dialog and so counts as "Ne".
    const bool yes = z.exec() == QDialog::Accepted;
    z.reset();
    return yes;
}

bool ShowLargeMessage(const QString& text)
{
    if (!CanShowWindows()) {
        WriteLogLine(LogFileName, text);
        return true;
    }
    TZprava& z = Zprava();
    // Both flags are false, so even a long text stays in the label here.
    z.prepareMessage(text, false, false);
    const double zoom = z.logicalDpiX() / 96.0;
    // Must follow prepareMessage, whose reset fixes the design size. At 120 dpi the zoom is 1.25
    // and the window becomes 710 x 445. The buttons are then placed explicitly, because a hidden
    // window gets its resize event only when it is shown.
    z.setFixedSize(static_cast<int>(568 * zoom), static_cast<int>(356 * zoom));
    z.placeButtons();
    z.exec();
    z.reset();
    return true;
}

QString StdMessageText(int index)
{
    // Numbers start at 1, so 0 is rejected as well; the check keeps index - 1 within the table.
    if (index < 1 || index > 38)
        throw std::out_of_range("standard message number out of range");
    return QString::fromUtf16(kStdMessages[index - 1]);
}

QString StdMessageDetailText(int index, const QString& detail)
{
    QString t = StdMessageText(index);
    if (!detail.isEmpty())
        t += QStringLiteral(": ") + detail;
    return t;
}

void StdMessage(int index, const QString& detail)
{
    ShowMessageBox(StdMessageDetailText(index, detail));
}

QString StdMessageForFieldText(int index, const QString& label, const QString& suffix)
{
    // Without a label the suffix is dropped too. With one, number 4, label "Kód" and suffix " !"
    // give "Kód: ", a line break and "Vyplňte pouze číslice !".
    if (label.isEmpty())
        return StdMessageText(index);
    return label + QStringLiteral(": \r\n") + StdMessageText(index) + suffix;
}

void StdMessageForField(int index, const QString& label, const QString& suffix)
{
    ShowMessageBox(StdMessageForFieldText(index, label, suffix));
}

QString StdMessageOrRequiredText(int index, const QString& label, const QString& value,
                                 const QString& suffix)
{
    // An empty value ignores both index and suffix, so an index out of range throws only when
    // there is a value. A value of blanks counts as filled in.
    return value.isEmpty() ? StdMessageDetailText(10, label)
                           : StdMessageForFieldText(index, label, suffix);
}

void StdMessageOrRequired(int index, const QString& label, const QString& value,
                          const QString& suffix)
{
    ShowMessageBox(StdMessageOrRequiredText(index, label, value, suffix));
}

QString FileNameSafeText(const QString& text)
{
    // Holds both cases of each letter because the lookup below is case sensitive.
    static const QString czech = QStringLiteral("ěščřžýáíéůúďťľňüöëäĚŠČŘŽÝÁÍÉŮÚĎŤĽŇÜÖËÄ");
    QString out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool ascii = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')
                           || (u >= '0' && u <= '9') || u == ' ' || u == '-' || u == '.'
                           || u == '_';
        // Other characters are dropped, not replaced: "a/b:c" becomes "abc". Path separators
        // vanish too, so this suits a bare name, not a path, and the result may be empty.
        if (ascii || czech.contains(c))
            out += c;
    }
    return out;
}

void SetSaveDialogFolder(const QString& folder)
{
    // The condition covers both tests before the "?". An empty folder stays empty, since adding a
    // slash would turn it into the root.
    lastSaveFolder() = folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
}

QString SaveDialogFolder() { return lastSaveFolder(); }

bool SaveDialog(const QString& defaultExt, const QString& filter, const QString& title,
                QString& fileName, int filterIndex)
{
    if (!CanShowWindows()) {
        fileName.clear();
        return false;
    }
    QFileDialog d(nullptr);
    d.setObjectName(QStringLiteral("SDUni"));
    d.setAcceptMode(QFileDialog::AcceptSave);
    QDir().mkpath(lastSaveFolder());
    d.setDirectory(lastSaveFolder());
    if (defaultExt != QLatin1String("-1"))
        d.setDefaultSuffix(defaultExt);
    // Stays empty when the filter is "-1", so the range check below then rejects any filterIndex.
    QStringList filters;
    if (filter != QLatin1String("-1")) {
        filters = filter.split(QStringLiteral(";;"));
        d.setNameFilters(filters);
    }
    if (title != QLatin1String("-1"))
        d.setWindowTitle(title);
    // filterIndex counts from 1: with two filters, 2 selects filters[1], and 0 or 3 leaves the
    // dialog's own choice.
    if (filterIndex != -1 && filterIndex >= 1 && filterIndex <= filters.size())
        d.selectNameFilter(filters[filterIndex - 1]);
    // fileName is input up to here and output from here on: the full chosen path, or empty after a
    // cancel.
    d.selectFile(FileNameSafeText(fileName));
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) {
        fileName.clear();
        return false;
    }
    fileName = d.selectedFiles().first();
    // Remembered only after an accepted dialog, so a cancel keeps the earlier folder.
    lastSaveFolder() = QFileInfo(fileName).absolutePath() + QLatin1Char('/');
    return true;
}

}  // namespace lumo
