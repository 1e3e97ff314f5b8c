#pragma once
// The list window "Výběr ze seznamu": a small modal window that shows lines of text either as a
// pick list, from which the user chooses one line, or as a read-only report, which can be printed
// into a text file (written and opened) or saved.
//
// ShowListChoice is all a caller needs; it includes no widget header, so the layers without
// windows may call it. The logic is TVyberURController's, over the window's view interface
// (TVyberURView), so it is tested without a display; TFVyberUR (_VyberUR_form.h) is the thin
// window.

#include "foundation/util/_StrUtil.h"

#include <QString>
#include <QStringList>

namespace lumo {

inline constexpr char16_t kListChoiceCaption[] = u"Výběr ze seznamu";
inline constexpr char16_t kNothingToPrint[] = u"Není co tisknout";
inline constexpr char16_t kSaveListTitle[] = u"Výběr souboru";
inline constexpr char16_t kSaveListNoName[] = u"Zpráva neuložena! (chybí jméno souboru)";
// The print file's kind (SaveListToFile): texts, "TEXTY.txt".
inline constexpr int kListPrintKind = 3;

enum class ListChoiceResult { Ok, Cancel };

class TVyberURView {
public:
    virtual ~TVyberURView() = default;

    virtual void setCaption(const QString& caption) = 0;
    virtual void setSize(int width, int height) = 0;
    virtual void setPrintVisible(bool visible) = 0;
    // Report mode shows the memo with "Zmiz" and the save button and hides the list box with "OK"
    // and "Návrat"; pick-list mode the reverse.
    virtual void setReportMode(bool reportMode) = 0;
    virtual void setListLines(const QStringList& lines) = 0;
    virtual QStringList listLines() const = 0;
    virtual void setMemoLines(const QStringList& lines) = 0;
    virtual QStringList memoLines() const = 0;
    // The selected line of the list box, -1 for none.
    virtual int selectedIndex() const = 0;
    virtual void setSelectedIndex(int index) = 0;
    // The list box's horizontal scroll extent in pixels; 0 lets the list box decide.
    virtual void setHorizontalExtent(int pixels) = 0;
    // The width in pixels of the widest line of the list box, and of the window's frame.
    virtual int widestLineWidth() const = 0;
    virtual int frameWidth() const = 0;
    virtual void setOkEnabled(bool enabled) = 0;
    // Shows the window modally until it is closed; Ok only for "OK".
    virtual ListChoiceResult showModal() = 0;

    // The save dialog: proposes FileName, receives the chosen file (empty on cancel).
    virtual bool chooseSaveFile(const QString& defaultExt, const QString& filter,
                                const QString& title, QString& fileName) = 0;
    // Opens a written file with the desktop's program for it.
    virtual void openFile(const QString& path) = 0;
    virtual void message(const QString& text) = 0;
};

class TVyberURController {
public:
    explicit TVyberURController(TVyberURView& view) : view_(view) {}

    // Shows Lines in the window of Width x Height with Caption ("Výběr ze seznamu" when empty):
    // as a report with ReportMode, else as a pick list (the first line selected, "OK" only when
    // there are lines); "Tisk" with ShowPrint. Returns the line chosen with "OK" in the pick list,
    // else empty (always empty for a report).
    QString ShowListChoice(const QStringList& lines, int width, int height, bool showPrint,
                           bool reportMode, const QString& caption);

    // "Tisk": the lines written into a text file that the user chooses (proposed "TEXTY.txt"),
    // which is then opened; "Není co tisknout" without lines.
    void BTiskClick();
    // "Uložit": the lines saved into a text file that the user chooses (proposed: the caption +
    // ".txt"); "Zpráva neuložena! (chybí jméno souboru)" without a name.
    void BSaveClick();

    // The lines of the control that is shown.
    QStringList ShownLines() const;
    // The list box's horizontal extent: the larger of Width and the widest line plus the frame,
    // or 0 (reset) for a Width of 0.
    void SetHorizontalExtent(int width);
    bool ReportMode() const { return reportMode_; }
    const QString& Caption() const { return caption_; }

private:
    TListFileShell shell() const;

    TVyberURView& view_;
    bool reportMode_ = false;
    QString caption_;
};

// The horizontal-extent rule: 0 for a Width of 0, else the larger of Width and the widest line
// plus the frame.
int ListHorizontalExtent(int width, int widestLine, int frame);

// The program's list window (created on first use, kept until the program ends). Without a display
// nobody could answer it: its caption goes to the log and nothing is chosen.
QString ShowListChoice(const QStringList& lines, int width, int height, bool showPrint,
                       bool reportMode, const QString& caption);

}  // namespace lumo
