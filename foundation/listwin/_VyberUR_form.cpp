/*
 * Builds the widgets of the list window and implements the view interface on them. The form owns a
 * controller that works on the form itself: a button click goes to the controller, which calls
 * back into the view methods here. One window is made on first use and serves every later call, so
 * its mode, lines and caption must be set again before each showModal. It is destroyed when the
 * application object goes.
 */
#include "foundation/listwin/_VyberUR_form.h"

#include "foundation/messages/_Message.h"
#include "foundation/session/_InitSession.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/util/_PROC_ui.h"
#include "foundation/util/_StrUtil.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

// The slot is the window's only owner; it is empty before the first use and again after
// DestroyFVyberUR.
std::unique_ptr<TFVyberUR>& ListFormSlot()
{
    static std::unique_ptr<TFVyberUR> form;
    return form;
}

}  // namespace

// The controller's constructor only stores the reference to this view, so it can run before the
// widgets exist.
TFVyberUR::TFVyberUR(QWidget* parent) : TQuorelForm(parent), controller_(*this)
{
    setObjectName(u"FVyberUR"_s);
    setWindowTitle(QString::fromUtf16(kListChoiceCaption));

    LBURo = new QListWidget(this);
    LBURo->setObjectName(u"LBURo"_s);
    QFont listFont = CourierNewFont();
    listFont.setPixelSize(11);
    LBURo->setFont(listFont);
    LBURo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(u"Memo"_s);
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The login is checked only here, so a window already made keeps its memo font if the login
    // changes later.
    if (IsDeveloperLogin())
        Memo->setFont(CourierNewFont());

    PanelDole = new QWidget(this);
    PanelDole->setObjectName(u"PanelDole"_s);
    auto makeButton = [this](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, PanelDole);
        b->setObjectName(name);
        // Push buttons in a dialog are auto-default; without this, Enter would press whichever
        // button has the focus instead of the mode's default one.
        b->setAutoDefault(false);
        return b;
    };
    BTisk = makeButton(u"BTisk"_s, QString());
    BTisk->setIcon(
        QIcon::fromTheme(u"document-print"_s, style()->standardIcon(QStyle::SP_FileIcon)));
    BTisk->setToolTip(u"Tisk "_s);
    BSave = makeButton(u"BSave"_s, QString());
    BSave->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    BSave->setToolTip(u"uloží obsah okna do souboru"_s);
    BOK = makeButton(u"BOK"_s, u"&OK"_s);
    BOK->setDefault(true);
    BNavrat = makeButton(u"BNavrat"_s, u"&Návrat"_s);
    BKonec = makeButton(u"BKonec"_s, u"&Zmiz"_s);

    auto* buttons = new QHBoxLayout(PanelDole);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(BTisk);
    buttons->addWidget(BSave);
    buttons->addStretch(1);
    buttons->addWidget(BOK);
    buttons->addWidget(BNavrat);
    buttons->addWidget(BKonec);

    auto* layout = new QVBoxLayout(this);
    // The list box and the memo have the same stretch, but a hidden widget takes no room in the
    // layout, so the one shown fills the space above the buttons.
    layout->addWidget(LBURo, 1);
    layout->addWidget(Memo, 1);
    layout->addWidget(PanelDole);

    connect(BOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BNavrat, &QPushButton::clicked, this, &QDialog::reject);
    connect(BKonec, &QPushButton::clicked, this, &QDialog::reject);
    connect(BTisk, &QPushButton::clicked, this, [this] { controller_.BTiskClick(); });
    connect(BSave, &QPushButton::clicked, this, [this] { controller_.BSaveClick(); });
    FormCreated();
}

void TFVyberUR::setCaption(const QString& caption) { setWindowTitle(caption); }

void TFVyberUR::setSize(int width, int height) { resize(width, height); }

void TFVyberUR::setPrintVisible(bool visible) { BTisk->setVisible(visible); }

void TFVyberUR::setReportMode(bool reportMode)
{
    BKonec->setVisible(reportMode);
    BSave->setVisible(reportMode);
    Memo->setVisible(reportMode);
    LBURo->setVisible(!reportMode);
    BOK->setVisible(!reportMode);
    BNavrat->setVisible(!reportMode);
    // The default moves with the mode, so that Enter does not depend on a hidden button.
    BOK->setDefault(!reportMode);
    BKonec->setDefault(reportMode);
}

void TFVyberUR::setListLines(const QStringList& lines)
{
    // Clearing also drops the current row, so a selection has to be set after the lines, as the
    // controller does.
    LBURo->clear();
    LBURo->addItems(lines);
}

QStringList TFVyberUR::listLines() const
{
    QStringList lines;
    lines.reserve(LBURo->count());
    for (int i = 0; i < LBURo->count(); ++i)
        lines << LBURo->item(i)->text();
    return lines;
}

void TFVyberUR::setMemoLines(const QStringList& lines) { Memo->setPlainText(lines.join(u'\n')); }

QStringList TFVyberUR::memoLines() const
{
    const QString text = Memo->toPlainText();
    // Splitting an empty text would give one empty line, hence the test. A line with a line break
    // inside comes back as two: "a" and "b\nc" return as "a", "b", "c".
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

int TFVyberUR::selectedIndex() const { return LBURo->currentRow(); }

void TFVyberUR::setSelectedIndex(int index) { LBURo->setCurrentRow(index); }

void TFVyberUR::setHorizontalExtent(int pixels)
{
    // The list box scrolls by its widest line itself; a given extent only widens what it scrolls.
    LBURo->setProperty("HorizontalExtent", pixels);
}

int TFVyberUR::widestLineWidth() const
{
    // The list box has its own font, so measuring with the form's font would give a wrong width.
    const QFontMetrics fm(LBURo->font());
    int widest = 0;
    for (int i = 0; i < LBURo->count(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(LBURo->item(i)->text()));
    return widest;
}

// The list box reports the frame of one side; doubling covers left and right, so 2 gives 4.
int TFVyberUR::frameWidth() const { return 2 * LBURo->frameWidth(); }

void TFVyberUR::setOkEnabled(bool enabled) { BOK->setEnabled(enabled); }

ListChoiceResult TFVyberUR::showModal()
{
    // The controller sets the caption before this call, so the title logged is that of the current
    // request.
    if (!CanShowWindows()) {
        // Nobody could answer it: the log says which window it was, and nothing is chosen.
        WriteLogLine(LogFileName, windowTitle());
        return ListChoiceResult::Cancel;
    }
    // The window is not shown yet, so isVisible() would be false here; isVisibleTo tells whether
    // the list box will appear with it.
    if (LBURo->isVisibleTo(this))
        LBURo->setFocus();
    // Escape and the window's close button end as rejected too, and so count as Cancel.
    return exec() == QDialog::Accepted ? ListChoiceResult::Ok : ListChoiceResult::Cancel;
}

bool TFVyberUR::chooseSaveFile(const QString& defaultExt, const QString& filter,
                               const QString& title, QString& fileName)
{
    return SaveDialog(defaultExt, filter, title, fileName, 1);
}

void TFVyberUR::openFile(const QString& path) { ShellOpen(path); }

void TFVyberUR::message(const QString& text) { ShowMessageBox(text); }

// --- the program's one window --------------------------------------------------------------------

TFVyberUR& FVyberUR()
{
    auto& form = ListFormSlot();
    if (!form) {
        // Made without a parent, because a parent would delete the form as well as the slot.
        form = std::make_unique<TFVyberUR>();
        // Gone with the application, before the widgets' platform goes.
        qAddPostRoutine(DestroyFVyberUR);
    }
    return *form;
}

// Left to the static's own destruction, the form would outlive the application object, which
// widgets need. Resetting an empty slot does nothing, so a repeated call is harmless.
void DestroyFVyberUR() { ListFormSlot().reset(); }

QString ShowListChoice(const QStringList& lines, int width, int height, bool showPrint,
                       bool reportMode, const QString& caption)
{
    return FVyberUR().controller().ShowListChoice(lines, width, height, showPrint, reportMode,
                                                  caption);
}

}  // namespace lumo
