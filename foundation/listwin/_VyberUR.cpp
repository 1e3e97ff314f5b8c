/*
 * Drives the list window through its view interface and touches no widget itself. ShowListChoice
 * sets up the view for one of the two modes, blocks in showModal and then reads the selected line
 * back. The print and save handlers run while that call is blocked, so they rely on the mode and
 * caption it stored beforehand and take the lines from the view, not from the caller's list.
 */
#include "foundation/listwin/_VyberUR.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumo {

int ListHorizontalExtent(int width, int widestLine, int frame)
{
    // With a widest line of 420 and a frame of 4, a width of 300 gives 424 and a width of 500
    // stays 500.
    return width == 0 ? 0 : std::max(width, widestLine + frame);
}

QString TVyberURController::ShowListChoice(const QStringList& lines, int width, int height,
                                           bool showPrint, bool reportMode, const QString& caption)
{
    view_.setSize(width, height);
    caption_ = caption.isEmpty() ? QString::fromUtf16(kListChoiceCaption) : caption;
    view_.setCaption(caption_);
    view_.setPrintVisible(showPrint);
    reportMode_ = reportMode;
    view_.setReportMode(reportMode);
    if (reportMode) {
        // The hidden control is emptied too, so that no lines of an earlier call stay in a reused
        // view.
        view_.setListLines({});
        view_.setMemoLines(lines);
    } else {
        view_.setMemoLines({});
        view_.setListLines(lines);
        view_.setSelectedIndex(lines.isEmpty() ? -1 : 0);
        SetHorizontalExtent(0);
        view_.setOkEnabled(!lines.isEmpty());
    }
    if (view_.showModal() != ListChoiceResult::Ok || reportMode)
        return {};
    const QStringList shown = view_.listLines();
    const int index = view_.selectedIndex();
    // The range check turns -1, no selection, into an empty result.
    return index >= 0 && index < shown.size() ? shown.at(index) : QString();
}

QStringList TVyberURController::ShownLines() const
{
    return reportMode_ ? view_.memoLines() : view_.listLines();
}

void TVyberURController::SetHorizontalExtent(int width)
{
    view_.setHorizontalExtent(
        ListHorizontalExtent(width, width == 0 ? 0 : view_.widestLineWidth(), view_.frameWidth()));
}

TListFileShell TVyberURController::shell() const
{
    TListFileShell s;
    s.chooseFile = [this](const QString& ext, const QString& filter, const QString& title,
                          QString& fileName) {
        return view_.chooseSaveFile(ext, filter, title, fileName);
    };
    s.open = [this](const QString& path) { view_.openFile(path); };
    return s;
}

void TVyberURController::BTiskClick()
{
    const QStringList lines = ShownLines();
    if (lines.isEmpty()) {
        view_.message(QString::fromUtf16(kNothingToPrint));
        return;
    }
    SaveListToFile(lines, QString(), kListPrintKind, false, shell());
}

void TVyberURController::BSaveClick()
{
    const QStringList lines = ShownLines();
    if (lines.isEmpty())
        return;
    QString name = caption_ + u".txt"_s;
    // The name goes in as the proposal and comes back as the choice; an accepted but empty name is
    // treated like a cancel.
    if (!view_.chooseSaveFile(u"TXT"_s, QString::fromUtf16(kListFileFilter),
                              QString::fromUtf16(kSaveListTitle), name)
        || name.isEmpty()) {
        view_.message(QString::fromUtf16(kSaveListNoName));
        return;
    }
    WriteListFile(lines, name, kListPrintKind, false);
}

}  // namespace lumo
