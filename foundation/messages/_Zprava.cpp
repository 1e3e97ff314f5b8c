/*
 * Builds and drives the one shared message window, which callers reach through Zprava(). A caller
 * prepares it as a question or a message, may adjust single widgets, runs exec and then calls
 * reset; both prepare methods also begin with reset, so nothing they set up depends on the
 * previous use. The label, rich edit and memo share one rectangle and are switched by visibility.
 * No layout manager is used: placeButtons computes the positions and must run after each change of
 * size or of the visible buttons.
 */
#include "foundation/messages/_Zprava.h"

#include "foundation/messages/_Message.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTextBrowser>

namespace lumo {

namespace {

// reset() fixes the window to this size, and the smallest memo window is half of it, 276 x 158.
constexpr int kDesignWidth = 552;
constexpr int kDesignHeight = 317;
constexpr int kPanelHeight = 45;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 29;
constexpr int kButtonGap = 15;

std::unique_ptr<TZprava>& instance()
{
    // Empty until CreateZprava fills it and again after DestroyZprava.
    static std::unique_ptr<TZprava> z;
    return z;
}

double screenZoom()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    // Without a screen the factor falls back to 1. It scales the gap between the buttons, not the
    // buttons themselves.
    return s ? s->logicalDotsPerInch() / 96.0 : 1.0;
}

}  // namespace

TZprava::TZprava(QWidget* parent) : TQuorelForm(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Zprava"));
    setModal(true);

    LMess = new QLabel(this);
    LMess->setObjectName(QStringLiteral("LMess"));
    LMess->setAlignment(Qt::AlignCenter);
    LMess->setWordWrap(true);

    RichEdit1 = new QTextBrowser(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    // Links are detected and opened by the desktop, never run as a command.
    RichEdit1->setOpenExternalLinks(true);
    RichEdit1->hide();

    RGVyber = new QGroupBox(this);
    RGVyber->setObjectName(QStringLiteral("RGVyber"));
    RGVyber->hide();

    mmo1 = new QPlainTextEdit(this);
    mmo1->setObjectName(QStringLiteral("mmo1"));
    mmo1->setReadOnly(true);
    mmo1->hide();

    strngrd1 = new ::TStringGrid(this);
    strngrd1->setObjectName(QStringLiteral("strngrd1"));
    strngrd1->hide();

    edtDateTime = new QDateTimeEdit(this);
    edtDateTime->setObjectName(QStringLiteral("edtDateTime"));
    edtDateTime->setDisplayFormat(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    edtDateTime->hide();

    // The buttons are children of this panel, so the coordinates placeButtons gives them count
    // from the panel's corner, not the window's.
    pDole = new QWidget(this);
    pDole->setObjectName(QStringLiteral("pDole"));

    bOK = new QPushButton(QStringLiteral("&OK"), pDole);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("&Ne"), pDole);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    for (QPushButton* b : {bOK, bCancel})
        b->setFixedSize(kButtonWidth, kButtonHeight);

    cbPristeIgnorovat = new QCheckBox(
        QStringLiteral("Tento dotaz příště nezobrazovat a všechny další chyby ignorovat"), pDole);
    cbPristeIgnorovat->setObjectName(QStringLiteral("cbPristeIgnorovat"));
    cbPristeIgnorovat->hide();
    bOtevriSL = new QPushButton(pDole);
    bOtevriSL->setObjectName(QStringLiteral("bOtevriSL"));
    bOtevriSL->hide();
    btnSave = new QPushButton(QStringLiteral("Uložit"), pDole);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setToolTip(QStringLiteral("Uložit obsah reportu"));
    btnSave->hide();
    btnCSV = new QPushButton(QStringLiteral("CSV"), pDole);
    btnCSV->setObjectName(QStringLiteral("btnCSV"));
    btnCSV->hide();

    pmSave = new QMenu(this);
    pmSave->setObjectName(QStringLiteral("pmSave"));
    pmSave->addAction(QStringLiteral("mniSaveExists"))
        ->setObjectName(QStringLiteral("mniSaveExists"));
    pmSave->addAction(QStringLiteral("mniSaveNotExists"))
        ->setObjectName(QStringLiteral("mniSaveNotExists"));

    // These two connections produce the result of exec: Accepted for bOK, Rejected for bCancel,
    // whatever captions the buttons carry at the time.
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSave, &QPushButton::clicked, this, &TZprava::btnSaveClick);
    // Blocks OK while the date is invalid; reset() enables it again for the next use.
    connect(edtDateTime, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime& dt) { bOK->setEnabled(dt.isValid()); });

    // Must come after all widgets are created, because it uses the label, the editors, the panel
    // and the buttons without null checks.
    reset();
    FormCreated();
}

TZprava::~TZprava() = default;

void TZprava::reset()
{
    setWindowTitle(QString());
    LMess->clear();
    LMess->show();
    RichEdit1->clear();
    RichEdit1->hide();
    mmo1->clear();
    mmo1->hide();
    edtDateTime->hide();
    btnSave->hide();
    bOK->setText(QStringLiteral("&OK"));
    bOK->setEnabled(true);
    bCancel->setText(QStringLiteral("&Ne"));
    bCancel->hide();
    // Lifts the limits left by the previous use, be it the memo's minimum size or the larger fixed
    // size set by ShowLargeMessage, before the design size is fixed again.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(kDesignWidth, kDesignHeight);
    setFixedSize(kDesignWidth, kDesignHeight);
    placeButtons();
}

void TZprava::prepareQuestion(const QString& text, bool addQuestionMark)
{
    reset();
    bOK->setText(QStringLiteral("&Ano"));
    bCancel->setText(QStringLiteral("&Ne"));
    bCancel->show();
    // Marked text goes to the rich edit, where addQuestionMark has no effect; the " ? " is added
    // in the label alone.
    const QString html = MarkedQuestionHtml(text);
    if (!html.isEmpty()) {
        RichEdit1->setHtml(html);
        RichEdit1->show();
        LMess->hide();
    } else {
        LMess->setText(addQuestionMark ? text + QStringLiteral(" ? ") : text);
    }
    // Plain format keeps the label from reading tags in the question as markup.
    LMess->setTextFormat(Qt::PlainText);
    placeButtons();
}

void TZprava::prepareMessage(const QString& text, bool richText, bool memoMode)
{
    reset();
    if (memoMode) {
        mmo1->setPlainText(text);
        mmo1->show();
        LMess->hide();
        btnSave->show();
        // reset() has just fixed the size. Opening both limits lets the user resize the memo
        // window, which still starts at 552 x 317.
        setMinimumSize(kDesignWidth / 2, kDesignHeight / 2);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else if (richText) {
        RichEdit1->setHtml(text);
        RichEdit1->show();
        LMess->hide();
    } else {
        LMess->setTextFormat(Qt::PlainText);
        LMess->setText(text);
    }
    // Called explicitly because the window is normally still hidden here, and Qt holds back resize
    // events until it is shown.
    placeButtons();
}

void TZprava::placeButtons()
{
    pDole->setGeometry(0, height() - kPanelHeight, width(), kPanelHeight);
    // (45 - 29) / 2 leaves 8 pixels above the buttons.
    const int y = (kPanelHeight - kButtonHeight) / 2;
    // isHidden reads the button's own flag. isVisible would be false for both buttons while the
    // window itself is not shown, and a pair would be placed as a single button.
    if (bCancel->isHidden()) {
        bOK->move((width() - kButtonWidth) / 2, y);
    } else {
        // With a width of 552 and zoom 1 the gap is 15, left is (552 - 191) / 2 = 180 and bCancel
        // starts at 283. bOK alone would start at 232.
        const int gap = static_cast<int>(kButtonGap * screenZoom());
        const int left = (width() - (2 * kButtonWidth + gap)) / 2;
        bOK->move(left, y);
        bCancel->move(left + kButtonWidth + gap, y);
    }
    btnSave->move(8, y);
    // An 8-pixel margin on each side, above the button panel: 536 x 256 at the design size. All
    // three text widgets get it, so just one of them should be visible at a time.
    const QRect body(8, 8, width() - 16, height() - kPanelHeight - 16);
    for (QWidget* w : {static_cast<QWidget*>(LMess), static_cast<QWidget*>(RichEdit1),
                       static_cast<QWidget*>(mmo1)})
        w->setGeometry(body);
    // A field of 180 x 24 around the middle of the same area, so in date mode it lies over the
    // centre of the label.
    edtDateTime->setGeometry(body.center().x() - 90, body.center().y() - 12, 180, 24);
}

void TZprava::showEvent(QShowEvent* e)
{
    // Qt has already shown the child widgets when this event arrives, so isVisible below is
    // reliable. Focus goes to bCancel whenever it is shown, so a key pressed at once does not
    // confirm a question.
    TQuorelForm::showEvent(e);
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    (bCancel->isVisible() ? bCancel : bOK)->setFocus();
    raise();
    activateWindow();
}

void TZprava::resizeEvent(QResizeEvent* e)
{
    TQuorelForm::resizeEvent(e);
    // Keeps the panel at the bottom edge and stretches the text area while the user resizes the
    // memo window.
    placeButtons();
}

void TZprava::btnSaveClick()
{
    // A proposed name on the way in; SaveDialog replaces it with the full chosen path.
    QString name = QStringLiteral("report");
    if (!SaveDialog(QStringLiteral("TXT"), QStringLiteral("Text (*.TXT *.txt)"),
                    QStringLiteral("-1"), name, -1))
        return;
    // The comparison ignores case, so "a.txt" stays as it is while "a.log" becomes "a.log.TXT".
    if (!name.endsWith(QStringLiteral(".TXT"), Qt::CaseInsensitive))
        name += QStringLiteral(".TXT");
    QFile f(name);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(mmo1->toPlainText().toUtf8());
}

TZprava& Zprava()
{
    // Also covers a call after DestroyZprava, which then builds a new window; references obtained
    // earlier are invalid by that time.
    if (!instance())
        CreateZprava();
    return *instance();
}

void CreateZprava()
{
    // Repeated calls keep the existing window and the references callers hold to it.
    if (!instance())
        instance() = std::make_unique<TZprava>();
}

// Qt widgets must be destroyed while the QApplication still exists, so this has to run before the
// application object goes away; waiting for the static pointer's own destruction would be too
// late. Calling it twice does no harm.
void DestroyZprava() { instance().reset(); }

}  // namespace lumo
