/*
 * Builds the code-replacement dialog in code and turns it into the view that the window's logic
 * works through. Edits, buttons and radio items forward their signals to actions_, which reads the
 * widgets back through the view methods and calls routines_; the routines report progress, table
 * names and questions through the same object. Nothing is decided here except which widget answers
 * for which control. The controls are addressed by KodKodControl, and the semester is the one
 * without an edit. The wait cursor is counted in busy_, so busy phases can nest and the destructor
 * can undo what remains.
 */
#include "worker/merge/_eKodKod_form.h"

#include "foundation/messages/_Message.h"
#include "foundation/util/_PROC_ui.h"

#include "platform/sys/SysInfo.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumo {

// The members are built in the order they are declared, so routines_ exists before actions_ takes
// a reference to it, and on destruction actions_ goes first.
TFKodKod::TFKodKod(TMergeJobsWindow* window, QWidget* parent)
    : TQuorelForm(parent), window_(window), routines_(this), actions_(routines_, *this)
{
    setObjectName(u"FKodKod"_s);
    setWindowTitle(QString::fromUtf16(kKodKodCaption));

    const auto lineEdit = [this](const QString& name, bool readOnly) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setReadOnly(readOnly);
        return e;
    };
    const auto button = [this](QWidget* parent, const QString& name, const QString& text) {
        auto* b = new QPushButton(text, parent);
        b->setObjectName(name);
        // In a dialog a push button is auto-default unless told otherwise, and Enter would press
        // whichever button has or last had the focus. With this off, Enter goes to BPracuj, the
        // only button made default.
        b->setAutoDefault(false);
        return b;
    };

    EStary = lineEdit(u"EStary"_s, false);
    SetUpperCaseEdit(*EStary, true);
    E_Stary = lineEdit(u"E_Stary"_s, true);
    BStary = button(this, u"BStary"_s, u"…"_s);
    ENovy = lineEdit(u"ENovy"_s, false);
    SetUpperCaseEdit(*ENovy, true);
    E_Novy = lineEdit(u"E_Novy"_s, true);
    BNovy = button(this, u"BNovy"_s, u"…"_s);
    for (QPushButton* b : {BStary, BNovy})
        b->setMaximumWidth(24);

    ChBNahradB = new QCheckBox(u"Kontrolovat (nahradit) i v tabulkách B"_s, this);
    ChBNahradB->setObjectName(u"ChBNahradB"_s);
    rgCinnost = new QGroupBox(u" Požadovaná činnost "_s, this);
    rgCinnost->setObjectName(u"rgCinnost"_s);
    rgCinnostItems = new QButtonGroup(rgCinnost);
    // The layout must be installed before the loop, because addActionItem puts each radio button
    // into rgCinnost->layout().
    new QVBoxLayout(rgCinnost);
    for (const QString& item : ReplaceActionItems())
        addActionItem(item);
    // Ids are given from 0 in list order, so this checks the first action. The group is exclusive,
    // so from here on one item stays checked and actionIndex() has a valid id.
    rgCinnostItems->button(0)->setChecked(true);
    cbPotlacitHlasku = new QCheckBox(u"Potlačit hlášení"_s, this);
    cbPotlacitHlasku->setObjectName(u"cbPotlacitHlasku"_s);
    BPracuj = button(this, u"BPracuj"_s, u"&Pracuj"_s);
    BPracuj->setDefault(true);
    BCancel = button(this, u"BCancel"_s, u"&Zmiz"_s);

    LNum = new QLabel(u"Kde je použit číselník"_s, this);
    LNum->setObjectName(u"LNum"_s);
    const auto listBox = [this](const QString& name) {
        auto* l = new QListWidget(this);
        l->setObjectName(name);
        // A fixed-width font keeps the columns of the display lines aligned.
        l->setFont(CourierNewFont());
        return l;
    };
    LBAno = listBox(u"LBAno"_s);
    LBNe = listBox(u"LBNe"_s);
    lbTabulka = new QLabel(this);
    lbTabulka->setObjectName(u"lbTabulka"_s);
    lpb = new QLabel(this);
    lpb->setObjectName(u"lpb"_s);
    progBar = new QProgressBar(this);
    progBar->setObjectName(u"progBar"_s);
    // The same bounds as the clamp in ShowProgress.
    progBar->setRange(0, 100);
    progBar->setValue(0);

    // The merge script's panel, shown only when an opener offers the script.
    pUstav = new QWidget(this);
    pUstav->setObjectName(u"pUstav"_s);
    LDSlouceni = new QLabel(u"Datum sloučení"_s, pUstav);
    LDSlouceni->setObjectName(u"LDSlouceni"_s);
    eDSlouceni = new QLineEdit(pUstav);
    eDSlouceni->setObjectName(u"eDSlouceni"_s);
    auto* lAkr = new QLabel(u"Akad. rok"_s, pUstav);
    eAkr = new QLineEdit(pUstav);
    eAkr->setObjectName(u"eAkr"_s);
    rgSem = new QGroupBox(u" Semestr "_s, pUstav);
    rgSem->setObjectName(u"rgSem"_s);
    rgSemZimni = new QRadioButton(u"zimní"_s, rgSem);
    rgSemLetni = new QRadioButton(u"letní"_s, rgSem);
    auto* semLayout = new QHBoxLayout(rgSem);
    semLayout->addWidget(rgSemZimni);
    semLayout->addWidget(rgSemLetni);
    chbOdebratRole = new QCheckBox(u"odebrat role z XXWEB vazané na původní kód"_s, pUstav);
    chbOdebratRole->setObjectName(u"chbOdebratRole"_s);
    auto* panel = new QGridLayout(pUstav);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(LDSlouceni, 0, 0);
    panel->addWidget(eDSlouceni, 0, 1);
    panel->addWidget(lAkr, 1, 0);
    panel->addWidget(eAkr, 1, 1);
    panel->addWidget(rgSem, 2, 0, 1, 2);
    panel->addWidget(chbOdebratRole, 3, 0, 1, 2);
    // Hidden explicitly, so scriptPanelVisible() answers false until OfferMergeScript() shows the
    // panel.
    pUstav->hide();

    auto* codes = new QGridLayout;
    codes->addWidget(new QLabel(u"Původní kód"_s, this), 0, 0);
    codes->addWidget(EStary, 0, 1);
    codes->addWidget(BStary, 0, 2);
    codes->addWidget(E_Stary, 0, 3);
    codes->addWidget(new QLabel(u"Nový kód"_s, this), 1, 0);
    codes->addWidget(ENovy, 1, 1);
    codes->addWidget(BNovy, 1, 2);
    codes->addWidget(E_Novy, 1, 3);
    codes->setColumnStretch(3, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(rgCinnost);
    right->addWidget(ChBNahradB);
    right->addWidget(cbPotlacitHlasku);
    right->addWidget(pUstav);
    right->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BPracuj);
    buttons->addWidget(BCancel);
    right->addLayout(buttons);

    auto* lists = new QVBoxLayout;
    lists->addWidget(LNum);
    lists->addWidget(LBAno, 2);
    lists->addWidget(LBNe, 1);
    lists->addWidget(lbTabulka);
    lists->addWidget(lpb);
    lists->addWidget(progBar);

    auto* middle = new QHBoxLayout;
    middle->addLayout(lists, 1);
    middle->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(codes);
    layout->addLayout(middle, 1);
    resize(860, 460);

    // editingFinished comes on Enter as well as on leaving the field. The merge date shares the
    // old code's exit handler, and the year shares the new code's.
    connect(EStary, &QLineEdit::editingFinished, this, [this] { actions_.EStaryExit(); });
    connect(eDSlouceni, &QLineEdit::editingFinished, this, [this] { actions_.EStaryExit(); });
    connect(ENovy, &QLineEdit::editingFinished, this, [this] { actions_.ENovyExit(); });
    connect(eAkr, &QLineEdit::editingFinished, this, [this] { actions_.ENovyExit(); });
    connect(BStary, &QPushButton::clicked, this, [this] { actions_.BStaryClick(); });
    connect(BNovy, &QPushButton::clicked, this, [this] { actions_.BNovyClick(); });
    connect(BPracuj, &QPushButton::clicked, this, [this] { actions_.BPracujClick(); });
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    // idClicked reports clicks only; checking an item from code does not raise it, so
    // setActionIndex() calls the handler itself.
    connect(rgCinnostItems, &QButtonGroup::idClicked, this, [this] { actions_.rgCinnostClick(); });
    FormCreated();
}

TFKodKod::~TFKodKod()
{
    // The window's closing moves the focus out of its edits; the actions must not hear it once
    // they are going.
    for (QLineEdit* e : {EStary, ENovy, eDSlouceni, eAkr})
        disconnect(e, nullptr, this, nullptr);
    // Override cursors form an application-wide stack. Any left by this window would keep the wait
    // cursor on the other windows after it is gone.
    while (busy_ > 0)
        setBusy(false);
}

// The id is the number of buttons already in the group, taken before this one is added: the first
// item gets 0, and one added after four others gets 4. The ids thus equal the positions that
// actionIndex() returns.
void TFKodKod::addActionItem(const QString& text)
{
    auto* r = new QRadioButton(text, rgCinnost);
    rgCinnost->layout()->addWidget(r);
    rgCinnostItems->addButton(r, static_cast<int>(rgCinnostItems->buttons().size()));
}

void TFKodKod::OfferMergeScript()
{
    // With four items present the script becomes the fifth, and a repeated call finds five and
    // adds no second one.
    if (actionCount() < 5)
        addActionItem(QString::fromUtf16(kScriptActionItem));
    pUstav->show();
    // No click has happened, so the handler is run to bring the panel's enabled state in line with
    // the action chosen now.
    actions_.rgCinnostClick();
}

void TFKodKod::setActionIndex(int index)
{
    // An index without a button gives null, and then the choice stays as it was and the handler
    // does not run.
    if (QAbstractButton* b = rgCinnostItems->button(index)) {
        b->setChecked(true);
        actions_.rgCinnostClick();
    }
}

// Clearing from code does not raise editingFinished, so the exit handlers do not run for the
// emptied edits. The merge date and the year keep their text.
void TFKodKod::clearCodeEdits()
{
    EStary->clear();
    E_Stary->clear();
    ENovy->clear();
    E_Novy->clear();
}

// --- TKodKodView -----------------------------------------------------------------------------------

void TFKodKod::ShowProgress(int percent) { progBar->setValue(std::clamp(percent, 0, 100)); }

void TFKodKod::ShowTableLabel(const QString& text) { lbTabulka->setText(text); }

// Pending events are handled in the middle of a routine's work, which keeps the window painted and
// lets clicks through. With a main window given, its own processEvents() does this.
void TFKodKod::ProcessEvents()
{
    if (window_)
        window_->processEvents();
    else
        QCoreApplication::processEvents();
}

bool TFKodKod::SuppressQuestions() { return cbPotlacitHlasku->isChecked(); }

bool TFKodKod::Ask(const QString& question) { return AskYesNo(question, true); }

// --- TKodKodFormView -------------------------------------------------------------------------------

QLineEdit* TFKodKod::edit(KodKodControl control) const
{
    // The semester is a pair of radio buttons, so it yields null. codeText() then returns an empty
    // string, setCodeText() does nothing, and focus() handles that control before it asks for an
    // edit.
    switch (control) {
    case KodKodControl::OldCode:
        return EStary;
    case KodKodControl::NewCode:
        return ENovy;
    case KodKodControl::MergeDate:
        return eDSlouceni;
    case KodKodControl::Year:
        return eAkr;
    case KodKodControl::Semester:
        return nullptr;
    }
    return nullptr;
}

TField TFKodKod::field(KodKodControl control) { return TField(edit(control)); }

QString TFKodKod::codeText(KodKodControl control) const
{
    const QLineEdit* e = edit(control);
    return e ? e->text() : QString();
}

void TFKodKod::setCodeText(KodKodControl control, const QString& text)
{
    if (QLineEdit* e = edit(control))
        e->setText(text);
}

void TFKodKod::setCodeName(KodKodControl control, const QString& name)
{
    // Only the two codes have a name field; a name for any other control is dropped.
    if (control == KodKodControl::OldCode)
        E_Stary->setText(name);
    else if (control == KodKodControl::NewCode)
        E_Novy->setText(name);
}

bool TFKodKod::replaceInAuxiliary() const { return ChBNahradB->isChecked(); }

int TFKodKod::actionIndex() const { return rgCinnostItems->checkedId(); }

int TFKodKod::actionCount() const { return static_cast<int>(rgCinnostItems->buttons().size()); }

// Neither button is checked at the start, so 0 means that the user has not chosen yet.
int TFKodKod::semester() const
{
    if (rgSemZimni->isChecked())
        return 1;
    if (rgSemLetni->isChecked())
        return 2;
    return 0;
}

bool TFKodKod::removeWebRoles() const { return chbOdebratRole->isChecked(); }

QString TFKodKod::mergeDateLabel() const { return LDSlouceni->text(); }

// Visibility is asked relative to the window, so an offered panel counts as visible even while the
// window itself is hidden, as in the merge jobs.
bool TFKodKod::scriptPanelVisible() const { return pUstav->isVisibleTo(this); }

void TFKodKod::setScriptPanelEnabled(bool enabled) { pUstav->setEnabled(enabled); }

void TFKodKod::setPhaseText(const QString& text) { lpb->setText(text); }

void TFKodKod::setUsageText(const QString& text) { LNum->setText(text); }

void TFKodKod::showReferences()
{
    const auto fill = [](QListWidget& box, const QStringList& lines) {
        // clear() loses the current row, so it is remembered and limited to the new length. Row 7
        // with 5 new lines becomes row 4; an empty list gives -1, which means no current row.
        const int row = box.currentRow();
        box.clear();
        box.addItems(lines);
        box.setCurrentRow(std::min(row, static_cast<int>(lines.size()) - 1));
    };
    fill(*LBAno, routines_.LBAno);
    fill(*LBNe, routines_.LBNe);
}

void TFKodKod::focus(KodKodControl control)
{
    // The semester has no edit, so its first radio button takes the focus.
    if (control == KodKodControl::Semester) {
        ShowAndFocus(rgSemZimni);
        return;
    }
    ShowAndFocus(edit(control));
}

// Each true pushes one cursor and needs its own false. A false without a preceding true is
// ignored, so a cursor set elsewhere is not popped.
void TFKodKod::setBusy(bool busy)
{
    if (busy) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        ++busy_;
    } else if (busy_ > 0) {
        QGuiApplication::restoreOverrideCursor();
        --busy_;
    }
}

void TFKodKod::beep() { plat::beep(); }

bool TFKodKod::event(QEvent* e)
{
    // The base class handles the event first, so FormActivate() runs after its processing. It runs
    // on every activation of the window, not just the first, and the base's result is returned
    // unchanged.
    const bool handled = TQuorelForm::event(e);
    if (e->type() == QEvent::WindowActivate)
        actions_.FormActivate();
    return handled;
}

}  // namespace lumo
