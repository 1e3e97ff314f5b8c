/*
 * Builds the code-list picker window and connects it to its controller. Signals, timers and keys
 * go to controller_, which reads and changes the window through NumControl ids and the small view
 * methods (text, setItems, showRows and so on), while db_ holds the query whose rows the grid
 * displays. ShowCodePicker is the way in: it checks the list name, takes the shared form or a
 * temporary second one, passes the caller's values to the controller and copies the results back.
 * PickCodeIntoControls and PickCodeWithFacultyControl wrap it for form fields. The shared form
 * lives from the first CreateFNum until DestroyFNum.
 */
#include "foundation/codelist/_Num_form.h"

#include "foundation/catalog/_Num.h"
#include "foundation/codelist/_NumBind.h"
#include "foundation/codelist/_NumCombo.h"
#include "foundation/forms/_PickerSettings.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/routines/_FieldAccess.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_SessionGlobals.h"

#include "platform/ui/DBGrid.h"
#include "platform/ui/DataSource.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <memory>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

// The pause, in milliseconds, that both timers wait for. If the timer is restarted at 0, 200 and
// 400 ms, it fires once, at about 900 ms.
constexpr int kFilterDelayMs = 500;
// Also the lower bound when the window is fitted to its columns, since fitToColumns passes
// minimumWidth() on.
constexpr int kMinimumWidth = 640;

// Owns the shared form. The slot is returned by reference so that CreateFNum can fill it and
// DestroyFNum can empty it. The form has no parent to delete it, and a widget must not outlive the
// QApplication, so DestroyFNum has to run before the application object goes.
std::unique_ptr<TFNum>& PickerSlot()
{
    static std::unique_ptr<TFNum> form;
    return form;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default unless told otherwise, and would take over Enter
    // when focused. With this off, BOk, set as default in the constructor, stays the button that
    // Enter presses.
    b->setAutoDefault(false);
    return b;
}

QCheckBox* makeCheck(QWidget* parent, const QString& name, const QString& text)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QLineEdit* makeEdit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// Splits a list whose items are separated, and possibly enclosed, by stars. Only one empty item is
// dropped at each end; inner empty items stay, because the position of an item is its column
// number. "*80**120*" gives "80", "", "120", and both "" and "*" give an empty list.
QStringList starListItems(const QString& text)
{
    QStringList out = text.split(u'*');
    if (!out.isEmpty() && out.constFirst().isEmpty())
        out.removeFirst();
    if (!out.isEmpty() && out.constLast().isEmpty())
        out.removeLast();
    return out;
}

}  // namespace

// Looks the name up without regard to case, first among the cached lists and then among the
// on-demand ones. Names and captions are parallel lists joined by index, so a name whose index
// lies beyond the captions counts as not found. An unknown list gives an empty caption.
QString CodeListCaption(const QString& list)
{
    const QString name = list.toUpper();
    if (const auto c = CachedCodeListNames.indexOf(name);
        c >= 0 && c < CachedCodeListCaptions.size())
        return CachedCodeListCaptions.at(c).trimmed();
    if (const auto o = OnDemandCodeListNames.indexOf(name);
        o >= 0 && o < OnDemandCodeListCaptions.size())
        return OnDemandCodeListCaptions.at(o).trimmed();
    return {};
}

// Widgets come first, then the controls_ map, then the signals, and the controller's FormCreate
// last, because each step uses what the one before it made. The widget members are plain pointers:
// Qt's parent chain deletes the widgets, while the data source belongs to the form through a
// unique_ptr.
TFNum::TFNum(QWidget* parent) : TQuorelForm(parent), controller_(*this, db_)
{
    setObjectName(u"FNum"_s);
    setWindowTitle(QString::fromUtf16(kPickerCaption));

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(u"PageControl"_s);
    tsVyber = new QWidget(PageControl);
    tsVyber->setObjectName(u"tsVyber"_s);
    PageControl->addTab(tsVyber, u"Výběr"_s);

    // the filters
    PFiltr = new QWidget(tsVyber);
    PFiltr->setObjectName(u"PFiltr"_s);
    LZacKod = makeLabel(PFiltr, u"LZacKod"_s, u"Kód začíná"_s);
    EZacKod = makeEdit(PFiltr, u"EZacKod"_s);
    LVNazvu = makeLabel(PFiltr, u"LVNazvu"_s, u"Název obsahuje"_s);
    EVNazvu = makeEdit(PFiltr, u"EVNazvu"_s);
    LFak = makeLabel(PFiltr, u"LFak"_s, u"Fakulta"_s);
    cbFakulta = new QComboBox(PFiltr);
    cbFakulta->setObjectName(u"cbFakulta"_s);
    LDalsiPole = makeLabel(PFiltr, u"LDalsiPole"_s, u"Další pole"_s);
    cbDalsiPole = new QComboBox(PFiltr);
    cbDalsiPole->setObjectName(u"cbDalsiPole"_s);
    LDalsiPole2 = makeLabel(PFiltr, u"LDalsiPole2"_s, u" obsahuje"_s);
    EZacDalsi = makeEdit(PFiltr, u"EZacDalsi"_s);
    BVyber = makeButton(PFiltr, u"BVyber"_s, u"&Výběr"_s);
    ChBPresne =
        makeCheck(PFiltr, u"ChBPresne"_s, u"Rozlišení diakritiky, malých a velkých písmen"_s);
    ChBNeplatne = makeCheck(PFiltr, u"ChBNeplatne"_s, u"I neplatné záznamy"_s);
    ChBOblibene = makeCheck(PFiltr, u"ChBOblibene"_s, u"Jen nejpoužívanější záznamy"_s);
    ChBVsechnyPolozky =
        makeCheck(PFiltr, u"ChBVsechnyPolozky"_s, QString::fromUtf16(kAllItemsCaption));
    ChBCelaVS = makeCheck(PFiltr, u"ChBCelaVS"_s, u"I z jiných fakult"_s);
    cbAktivni = makeCheck(PFiltr, u"cbAktivni"_s, u"Pamatovat filtr pro příště"_s);
    LFiltrovanaData = makeLabel(PFiltr, u"LFiltrovanaData"_s, FilterWarningText());
    LFiltrovanaData->setStyleSheet(u"color: red"_s);
    bNovy = makeButton(PFiltr, u"bNovy"_s, QString::fromUtf16(kNewRowCaption));
    BEdit = makeButton(PFiltr, u"BEdit"_s, u"&Prohlížení/Oprava"_s);
    bNovaJinak = makeButton(PFiltr, u"bNovaJinak"_s, QString());
    bDalsi = makeButton(PFiltr, u"bDalsi"_s, u">"_s);
    bPred = makeButton(PFiltr, u"bPred"_s, u"<"_s);
    bLadeni = makeButton(PFiltr, u"bLadeni"_s, u"?"_s);
    bLadeni->setFlat(true);
    bLadeni->setFixedWidth(8);
    bPopTypOmez = makeButton(PFiltr, u"bPopTypOmez"_s, u"Omezení poplatku"_s);
    chbKopieStandard = makeCheck(PFiltr, u"chbKopieStandard"_s, u"Kopie dat aktuálního záznamu"_s);
    chbKopieBeh = makeCheck(PFiltr, u"chbKopieBeh"_s, u"Kopie dat aktuálního záznamu (2. běh)"_s);
    chbKopieStaz =
        makeCheck(PFiltr, u"chbKopieStaz"_s, u"Kopie dat aktuálního záznamu (stáž / DZS MŠMT)"_s);
    chbKopieDopln = makeCheck(PFiltr, u"chbKopieDopln"_s, u"Kopie pro doplňovací řízení"_s);

    auto* filters = new QGridLayout(PFiltr);
    filters->setContentsMargins(0, 0, 0, 0);
    filters->addWidget(LZacKod, 0, 0);
    filters->addWidget(EZacKod, 0, 1);
    filters->addWidget(LVNazvu, 0, 2);
    filters->addWidget(EVNazvu, 0, 3);
    filters->addWidget(LFak, 0, 4);
    filters->addWidget(cbFakulta, 0, 5);
    filters->addWidget(LDalsiPole, 1, 0);
    filters->addWidget(cbDalsiPole, 1, 1);
    filters->addWidget(LDalsiPole2, 1, 2);
    filters->addWidget(EZacDalsi, 1, 3);
    filters->addWidget(BVyber, 1, 5);
    // The check boxes get a grid of their own, laid across all six filter columns, so that their
    // long captions do not widen the columns of the edits above.
    auto* boxes = new QGridLayout;
    boxes->addWidget(ChBPresne, 0, 0);
    boxes->addWidget(ChBNeplatne, 0, 1);
    boxes->addWidget(ChBCelaVS, 0, 2);
    boxes->addWidget(ChBOblibene, 1, 0);
    boxes->addWidget(ChBVsechnyPolozky, 1, 1);
    boxes->addWidget(cbAktivni, 1, 3, Qt::AlignRight);
    boxes->setColumnStretch(2, 1);
    filters->addLayout(boxes, 2, 0, 1, 6);
    filters->addWidget(LFiltrovanaData, 3, 0, 1, 6);
    auto* rowButtons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{bNovy, bNovaJinak, BEdit, chbKopieStandard,
                                                      chbKopieBeh, chbKopieStaz, chbKopieDopln})
        rowButtons->addWidget(w);
    rowButtons->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{bPopTypOmez, bPred, bDalsi, bLadeni})
        rowButtons->addWidget(w);
    filters->addLayout(rowButtons, 4, 0, 1, 6);
    filters->setColumnStretch(3, 1);

    // the rows and the multi-selection
    gFNUM = new ui::TDBGrid(tsVyber);
    gFNUM->setObjectName(u"gFNUM"_s);
    // The grid starts with whole-row selection and without the Editing option; setGridReadOnly
    // swaps these two later.
    gFNUM->SetOptions(ui::GridOption::Titles | ui::GridOption::Indicator
                      | ui::GridOption::ColumnResize | ui::GridOption::RowSelect);
    pnSelectedKod = new QWidget(tsVyber);
    pnSelectedKod->setObjectName(u"pnSelectedKod"_s);
    lbVyber = new QListWidget(pnSelectedKod);
    lbVyber->setObjectName(u"lbVyber"_s);
    Button1 = makeButton(pnSelectedKod, u"Button1"_s, u"Uložit do výběru"_s);
    Button2 = makeButton(pnSelectedKod, u"Button2"_s, u"Odebrat z výběru"_s);
    BitBtn2 = makeButton(pnSelectedKod, u"BitBtn2"_s, u"Uložit všechno do výběru"_s);
    Button3 = makeButton(pnSelectedKod, u"Button3"_s, u"Nulovat výběr"_s);
    auto* chosen = new QVBoxLayout(pnSelectedKod);
    chosen->setContentsMargins(0, 0, 0, 0);
    chosen->addWidget(makeLabel(pnSelectedKod, u"LVybrane"_s, u"Vybrané hodnoty"_s));
    chosen->addWidget(lbVyber, 1);
    for (QPushButton* b : {Button1, Button2, BitBtn2, Button3})
        chosen->addWidget(b);
    auto* middle = new QHBoxLayout;
    middle->addWidget(gFNUM, 1);
    middle->addWidget(pnSelectedKod);

    auto* page = new QVBoxLayout(tsVyber);
    page->addWidget(PFiltr);
    page->addLayout(middle, 1);

    // the choice and the browse panels
    PVyb = new QWidget(this);
    PVyb->setObjectName(u"PVyb"_s);
    LVybKod = makeLabel(PVyb, u"LVybKod"_s, u"Původní hodnota"_s);
    EVybKod = makeEdit(PVyb, u"EVybKod"_s);
    EVybNazev = makeEdit(PVyb, u"EVybNazev"_s);
    // Read-only, yet still clickable: the event filter passes a mouse press here to
    // EVybNazevClick.
    EVybNazev->setReadOnly(true);
    BNic = makeButton(PVyb, u"BNic"_s, u"Nic"_s);
    BOkPlus = makeButton(PVyb, u"BOkPlus"_s, u"OK +"_s);
    BOk = makeButton(PVyb, u"BOk"_s, u"&OK"_s);
    BOk->setDefault(true);
    BCancel = makeButton(PVyb, u"BCancel"_s, u"Návrat"_s);
    auto* choice = new QHBoxLayout(PVyb);
    choice->setContentsMargins(0, 0, 0, 0);
    choice->addWidget(LVybKod);
    choice->addWidget(EVybKod);
    choice->addWidget(EVybNazev, 1);
    for (QPushButton* b : {BNic, BOkPlus, BOk, BCancel})
        choice->addWidget(b);
    PProhl = new QWidget(this);
    PProhl->setObjectName(u"PProhl"_s);
    BZmiz = makeButton(PProhl, u"BZmiz"_s, u"Zmiz"_s);
    auto* browse = new QHBoxLayout(PProhl);
    browse->setContentsMargins(0, 0, 0, 0);
    browse->addStretch(1);
    browse->addWidget(BZmiz);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addWidget(PVyb);
    layout->addWidget(PProhl);

    TimerFiltr = new QTimer(this);
    TimerFiltr->setObjectName(u"TimerFiltr"_s);
    TimerFiltr->setInterval(kFilterDelayMs);
    // Single shot, so one pause gives one timeout; a repeating timer would run the filter again
    // every half second.
    TimerFiltr->setSingleShot(true);
    TimerEdit = new QTimer(this);
    TimerEdit->setObjectName(u"TimerEdit"_s);
    TimerEdit->setInterval(kFilterDelayMs);
    TimerEdit->setSingleShot(true);

    // Without a session saveWindowSettings does nothing, so no settings can be written before
    // loadWindowSettings has attached one.
    qParGrid.SetSession(nullptr);
    DSVyberNum = std::make_unique<ui::TDataSource>();
    DSVyberNum->AutoEdit = false;
    gFNUM->SetDataSource(DSVyberNum.get());

    // The controller knows the controls only by NumControl id, and this map is what control()
    // searches. An id without an entry yields a null widget: getters then answer empty, false or
    // -1 and most setters do nothing, without any message. A new NumControl therefore needs its
    // line here.
    controls_ = {
        {int(NumControl::PFiltr), PFiltr},
        {int(NumControl::EZacKod), EZacKod},
        {int(NumControl::EVNazvu), EVNazvu},
        {int(NumControl::LDalsiPole), LDalsiPole},
        {int(NumControl::cbDalsiPole), cbDalsiPole},
        {int(NumControl::LDalsiPole2), LDalsiPole2},
        {int(NumControl::EZacDalsi), EZacDalsi},
        {int(NumControl::LFak), LFak},
        {int(NumControl::cbFakulta), cbFakulta},
        {int(NumControl::ChBPresne), ChBPresne},
        {int(NumControl::ChBNeplatne), ChBNeplatne},
        {int(NumControl::ChBOblibene), ChBOblibene},
        {int(NumControl::ChBVsechnyPolozky), ChBVsechnyPolozky},
        {int(NumControl::ChBCelaVS), ChBCelaVS},
        {int(NumControl::cbAktivni), cbAktivni},
        {int(NumControl::LFiltrovanaData), LFiltrovanaData},
        {int(NumControl::bNovy), bNovy},
        {int(NumControl::BEdit), BEdit},
        {int(NumControl::bNovaJinak), bNovaJinak},
        {int(NumControl::BVyber), BVyber},
        {int(NumControl::bDalsi), bDalsi},
        {int(NumControl::bPred), bPred},
        {int(NumControl::chbKopieStandard), chbKopieStandard},
        {int(NumControl::chbKopieBeh), chbKopieBeh},
        {int(NumControl::chbKopieStaz), chbKopieStaz},
        {int(NumControl::chbKopieDopln), chbKopieDopln},
        {int(NumControl::PVyb), PVyb},
        {int(NumControl::LVybKod), LVybKod},
        {int(NumControl::EVybKod), EVybKod},
        {int(NumControl::EVybNazev), EVybNazev},
        {int(NumControl::BNic), BNic},
        {int(NumControl::BOkPlus), BOkPlus},
        {int(NumControl::BOk), BOk},
        {int(NumControl::BCancel), BCancel},
        {int(NumControl::PProhl), PProhl},
        {int(NumControl::BZmiz), BZmiz},
        {int(NumControl::pnSelectedKod), pnSelectedKod},
        {int(NumControl::lbVyber), lbVyber},
        {int(NumControl::Button1), Button1},
        {int(NumControl::Button2), Button2},
        {int(NumControl::BitBtn2), BitBtn2},
        {int(NumControl::Button3), Button3},
        {int(NumControl::bPopTypOmez), bPopTypOmez},
        {int(NumControl::bLadeni), bLadeni},
    };

    // The code prefix is typed in upper case.
    connect(EZacKod, &QLineEdit::textEdited, this, [this](const QString& t) {
        // setText below does not emit textEdited, so this handler does not call itself. Leaving
        // text alone that is already in upper case spares a needless second textChanged.
        if (t == t.toUpper())
            return;
        // setText moves the cursor to the end, so the position is put back. Typing x between A and
        // B gives "AxB" with the cursor at 2; after the change it is "AXB", still at 2, and the
        // next letter lands in the right place.
        const int at = EZacKod->cursorPosition();
        EZacKod->setText(t.toUpper());
        EZacKod->setCursorPosition(at);
    });
    // Every change of a filter control restarts the filter timer while the window is shown.
    const auto changed = [this] { act([this] { controller_.FilterChanged(); }); };
    // textChanged, unlike textEdited, also fires when the program sets the text, so setText() on
    // these edits counts as a filter change too. The combo setters below block their signals
    // instead.
    for (QLineEdit* e : {EZacKod, EVNazvu, EZacDalsi})
        connect(e, &QLineEdit::textChanged, this, changed);
    for (QComboBox* c : {cbDalsiPole, cbFakulta})
        connect(c, &QComboBox::currentIndexChanged, this, changed);
    for (QCheckBox* c : {ChBPresne, ChBNeplatne, ChBOblibene, ChBVsechnyPolozky})
        connect(c, &QCheckBox::toggled, this, changed);
    connect(cbDalsiPole, &QComboBox::currentTextChanged, this,
            [this](const QString& field) { LDalsiPole2->setText(field + u" obsahuje"_s); });
    // Ticking one copy box unticks the other three.
    for (QCheckBox* c : {chbKopieStandard, chbKopieBeh, chbKopieStaz, chbKopieDopln})
        connect(c, &QCheckBox::toggled, this, [this, c](bool on) {
            // Unticking the others emits toggled(false) for each that was ticked, and those calls
            // end here. Without this return, unticking a box by hand would also clear its
            // neighbours. All four may be unticked at once.
            if (!on)
                return;
            for (QCheckBox* other : {chbKopieStandard, chbKopieBeh, chbKopieStaz, chbKopieDopln})
                if (other != c)
                    other->setChecked(false);
        });

    connect(TimerFiltr, &QTimer::timeout, this,
            [this] { act([this] { controller_.TimerFiltrTimer(); }); });
    connect(TimerEdit, &QTimer::timeout, this, [this] { act([this] { runNameSearch(); }); });
    connect(BVyber, &QPushButton::clicked, this,
            [this] { act([this] { controller_.BVyberClick(); }); });
    connect(BOk, &QPushButton::clicked, this, [this] { act([this] { controller_.BOkClick(); }); });
    connect(BNic, &QPushButton::clicked, this,
            [this] { act([this] { controller_.BNicClick(); }); });
    connect(BCancel, &QPushButton::clicked, this,
            [this] { act([this] { controller_.BCancelClick(); }); });
    // Closes without a controller call of its own, but closeWith() leads to done(), so
    // FormCloseQuery is still asked.
    connect(BZmiz, &QPushButton::clicked, this, [this] { closeWith(false); });
    connect(bNovy, &QPushButton::clicked, this,
            [this] { act([this] { controller_.BEditClick(true); }); });
    connect(BEdit, &QPushButton::clicked, this,
            [this] { act([this] { controller_.BEditClick(false); }); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { act([this] { controller_.AddCurrentToSelection(); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { act([this] { controller_.RemoveFromSelection(); }); });
    connect(BitBtn2, &QPushButton::clicked, this,
            [this] { act([this] { controller_.AddAllToSelection(); }); });
    connect(Button3, &QPushButton::clicked, this,
            [this] { act([this] { controller_.ClearSelection(); }); });
    connect(bDalsi, &QPushButton::clicked, this,
            [this] { act([this] { controller_.JumpToChosen(true); }); });
    connect(bPred, &QPushButton::clicked, this,
            [this] { act([this] { controller_.JumpToChosen(false); }); });
    connect(bLadeni, &QPushButton::clicked, this,
            [this] { ShowMessageBox(controller_.DisplayWidthNotes().join(u"\r\n"_s)); });
    connect(lbVyber, &QListWidget::itemDoubleClicked, this,
            [this] { act([this] { controller_.RemoveFromSelection(); }); });

    // A column may have no field, and a click on its title is then ignored. The name is copied
    // into the action, so the controller does not depend on the field pointer while it works on
    // the rows.
    gFNUM->OnTitleClick = [this](int column) {
        const ora::TOraField* f = gFNUM->ColumnField(column);
        if (f)
            act([this, name = f->FieldName()] { controller_.TitleClick(name); });
    };
    gFNUM->OnDblClick = [this](int, int) { act([this] { controller_.GridDblClick(); }); };
    gFNUM->OnDrawColumnCell = [this](const ui::TGridCell& cell, ui::TCellStyle& style) {
        // The key column is looked up for each cell because the same form serves different lists,
        // and the controller's current list decides which column holds the code.
        const QString key = CodeListColumns(controller_.AktCiselnik()).key.toUpper();
        const QString code = cell.FieldValue(key).toString();
        const bool keyColumn = cell.Field && cell.Field->FieldName().toUpper() == key;
        const QColor back =
            controller_.CellBackground(keyColumn, code, cell.FieldValue(u"NEPLATNOST"_s).toString(),
                                       cell.FieldValue(u"DDO"_s).toDateTime());
        // An invalid colour means the cell keeps its normal look. In the selected row only the key
        // column takes the special background; the other cells keep the selection colours, so the
        // user can still see which row is current. Black text is set together with the background
        // because the selection's own text colour may not be readable on it.
        if (back.isValid() && !(cell.Selected && !keyColumn)) {
            style.Background = back;
            style.Foreground = Qt::black;
        }
    };
    DSVyberNum->AfterScroll = [this](ui::TDataSource&) { act([this] { controller_.RowMoved(); }); };
    // Not wrapped in act(), unlike the other handlers: an exception from RowsBeforePost goes on to
    // the code that is posting the row instead of ending in a message box here.
    DSVyberNum->BeforePost = [this](ui::TDataSource&) { controller_.RowsBeforePost(); };

    for (QWidget* w : std::initializer_list<QWidget*>{EZacKod, EVNazvu, EZacDalsi, EVybNazev})
        w->installEventFilter(this);
    gFNUM->installEventFilter(this);

    // FormCreate may use every control through the view methods, so it has to follow the filling
    // of controls_ and the connecting of signals.
    controller_.FormCreate();
    setMinimumWidth(kMinimumWidth);
    resize(760, 520);
    // Remembers the size set just above, before any stored settings are applied;
    // loadWindowSettings passes it on as the window's original size.
    puvClientSize_ = size();
    EVNazvu->setFocus();
    FormCreated();
}

// Members such as DSVyberNum and db_ are destroyed before the base class deletes the child
// widgets, so the grid would outlive its data source. The links are therefore cut here, from the
// grid inwards, after the timers are stopped so that neither can start another action.
TFNum::~TFNum()
{
    TimerFiltr->stop();
    TimerEdit->stop();
    gFNUM->SetDataSource(nullptr);
    DSVyberNum->SetDataSet(nullptr);
}

// Runs one user action and turns a std::exception into a message box, since exceptions must not
// pass through Qt's event loop. The caller carries on afterwards, so a variable the action was to
// set keeps its starting value: in done() that is true, in the grid's key handling false.
template <typename Action>
void TFNum::act(Action action)
{
    try {
        action();
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromUtf8(e.what()));
    }
}

// Opens a further picker for a name typed into a field, already filtered by that text. The
// controller may answer that there is nothing to search for. The callback receives the code and
// name only if the user confirmed the choice and a callback was given.
void TFNum::runNameSearch()
{
    std::optional<TNumPickerController::NameSearch> search = controller_.TimerEditTimer();
    if (!search)
        return;
    TCodePickerValues values;
    values.nameFilter = search->text;
    // The empty caption asks for the standard title. The false is ignoreFacultyColumn and the last
    // true is required.
    if (ShowCodePicker(search->list, search->faculty, search->restriction, QString(), values,
                       search->odklik, false, search->zmenaFak, true)
        && search->chosen)
        search->chosen(values.code, values.chosenName);
}

// Gives null for an id that is not in controls_; the methods below rely on that instead of
// checking the id themselves.
QWidget* TFNum::control(NumControl c) const { return controls_.value(int(c), nullptr); }

// Tries the widget kinds in turn. QAbstractButton covers push buttons and check boxes alike, and
// for those the text is the caption, not the state. A list widget or a plain panel gives an empty
// string.
QString TFNum::text(NumControl c) const
{
    QWidget* w = control(c);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* cb = qobject_cast<QComboBox*>(w))
        return cb->currentText();
    return {};
}

// Combo boxes are left out on purpose of the chain: text() reads them, but here they are ignored,
// and their choice is changed through setItemIndex(). Setting a filter edit to a different text
// starts the same change handling as typing does.
void TFNum::setText(NumControl c, const QString& value)
{
    QWidget* w = control(c);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(value);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(value);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(value);
}

bool TFNum::checked(NumControl c) const
{
    auto* b = qobject_cast<QAbstractButton*>(control(c));
    return b && b->isChecked();
}

void TFNum::setChecked(NumControl c, bool on)
{
    if (auto* b = qobject_cast<QAbstractButton*>(control(c)))
        b->setChecked(on);
}

// isHidden() tells whether the control itself was hidden. isVisible() would be false for every
// control until the window is shown, although controls are already arranged before that, as
// ShowCodePicker does with PVyb.
bool TFNum::visible(NumControl c) const
{
    QWidget* w = control(c);
    return w && !w->isHidden();
}

void TFNum::setVisible(NumControl c, bool on)
{
    if (QWidget* w = control(c))
        w->setVisible(on);
}

// Unlike visible(), this includes the parents: Qt reports a control as disabled when the panel it
// sits on is disabled.
bool TFNum::enabled(NumControl c) const
{
    QWidget* w = control(c);
    return w && w->isEnabled();
}

void TFNum::setEnabled(NumControl c, bool on)
{
    if (QWidget* w = control(c))
        w->setEnabled(on);
}

void TFNum::setHint(NumControl c, const QString& hint)
{
    if (QWidget* w = control(c))
        w->setToolTip(hint);
}

QStringList TFNum::items(NumControl c) const
{
    QStringList out;
    QWidget* w = control(c);
    if (auto* cb = qobject_cast<QComboBox*>(w)) {
        for (int i = 0; i < cb->count(); ++i)
            out << cb->itemText(i);
    } else if (auto* lb = qobject_cast<QListWidget*>(w)) {
        for (int i = 0; i < lb->count(); ++i)
            out << lb->item(i)->text();
    }
    return out;
}

// Replaces the whole content of a combo box or a list; other controls are ignored.
void TFNum::setItems(NumControl c, const QStringList& values)
{
    QWidget* w = control(c);
    if (auto* cb = qobject_cast<QComboBox*>(w)) {
        // Keeps the refill from counting as a filter change and starting the timer. It also
        // silences the handler that renames LDalsiPole2, which is why the label is set by hand
        // below.
        const QSignalBlocker quiet(cb);
        cb->clear();
        cb->addItems(values);
        if (cb == cbDalsiPole)
            LDalsiPole2->setText(cb->currentText() + u" obsahuje"_s);
    } else if (auto* lb = qobject_cast<QListWidget*>(w)) {
        lb->clear();
        lb->addItems(values);
    }
}

int TFNum::itemIndex(NumControl c) const
{
    QWidget* w = control(c);
    if (auto* cb = qobject_cast<QComboBox*>(w))
        return cb->currentIndex();
    if (auto* lb = qobject_cast<QListWidget*>(w))
        return lb->currentRow();
    return -1;
}

// An index of -1 clears the choice. As in setItems(), a combo's signals are blocked so that a
// choice made by the program does not rerun the filter, and the label is renewed by hand.
void TFNum::setItemIndex(NumControl c, int index)
{
    QWidget* w = control(c);
    if (auto* cb = qobject_cast<QComboBox*>(w)) {
        const QSignalBlocker quiet(cb);
        cb->setCurrentIndex(index);
        if (cb == cbDalsiPole)
            LDalsiPole2->setText(cb->currentText() + u" obsahuje"_s);
    } else if (auto* lb = qobject_cast<QListWidget*>(w)) {
        lb->setCurrentRow(index);
    }
}

void TFNum::fillCodeCombo(NumControl c, const QString& list, const QString& code, bool required)
{
    auto* cb = qobject_cast<QComboBox*>(control(c));
    // Filling changes the current index, which would otherwise be taken for the user's change of
    // the filter.
    const QSignalBlocker quiet(cb);
    FillCodeCombo(list, code, cb, required);
}

// Passes both the position and the shown text to the lookup. With nothing chosen the code is
// empty.
QString TFNum::comboCode(NumControl c, const QString& list) const
{
    auto* cb = qobject_cast<QComboBox*>(control(c));
    if (!cb || cb->currentIndex() < 0)
        return {};
    return CodeOfComboText(list, cb->currentIndex(), cb->currentText());
}

void TFNum::setCaption(const QString& caption) { setWindowTitle(caption); }

QString TFNum::caption() const { return windowTitle(); }

void TFNum::showRows(ora::TOraQuery* query) { DSVyberNum->SetDataSet(query); }

// Rebuilds the default columns first, since that would undo widths set earlier, and then applies
// the stored widths by position. Surplus widths or columns are ignored, and an entry that is
// empty, zero or not a number leaves the default: "*80**120*" on three columns sets 80, leaves the
// second and sets 120.
void TFNum::rowsOpened(const QString& gridWidths)
{
    gFNUM->UseDefaultColumns();
    const QStringList widths = starListItems(gridWidths);
    for (int i = 0; i < gFNUM->ColumnCount() && i < widths.size(); ++i) {
        const int w = widths.at(i).toInt();
        if (w > 0)
            gFNUM->SetColumnWidth(i, w);
    }
}

int TFNum::columnWidthSum() const
{
    int sum = 0;
    for (int i = 0; i < gFNUM->ColumnCount(); ++i)
        sum += gFNUM->ColumnWidth(i);
    return sum;
}

void TFNum::gridSettings(QString& order, QString& widths, QString& gridWidths) const
{
    // The method is const, which makes db_ const as well, while the collecting function takes the
    // query as non-const; hence the cast.
    CollectGridSettings(const_cast<TSessionNumPickerDatabase&>(db_).QVyberNum, *gFNUM, order,
                        widths, gridWidths);
}

// Sets the bold state of every column, not just the matching one, so the previous sort column
// loses its mark. An empty field name clears them all.
void TFNum::setSortTitle(const QString& field)
{
    for (int i = 0; i < gFNUM->ColumnCount(); ++i) {
        const ora::TOraField* f = gFNUM->ColumnField(i);
        gFNUM->SetColumnTitleBold(
            i, !field.isEmpty() && f && f->FieldName().compare(field, Qt::CaseInsensitive) == 0);
    }
}

// Editing needs a current cell and browsing a current row, so the Editing and RowSelect options
// always change in opposite directions. The read-only state also decides whether typed characters
// reach GridKeyPress in the event filter.
void TFNum::setGridReadOnly(bool readOnly)
{
    gFNUM->SetReadOnly(readOnly);
    ui::GridOptions o = gFNUM->Options();
    o.setFlag(ui::GridOption::Editing, !readOnly);
    o.setFlag(ui::GridOption::RowSelect, readOnly);
    gFNUM->SetOptions(o);
}

// The cells are painted on the viewport, so it is the viewport that must be updated. The repaint
// asks CellBackground again without reading the rows anew.
void TFNum::repaintGrid() { gFNUM->viewport()->update(); }

// Collects one field's text from every row in the source, in row order and with duplicates kept.
// With no query, an unknown field or closed rows the list is empty.
QStringList TFNum::fieldTexts(const QString& field) const
{
    QStringList texts;
    ora::TOraQuery* q = DSVyberNum->DataSet();
    const ora::TOraField* f = q ? q->FindField(field) : nullptr;
    if (!f || !DSVyberNum->Active())
        return texts;
    std::vector<int> rows(static_cast<std::size_t>(DSVyberNum->RowCount()));
    // Lists every row number, 0 to RowCount() - 1. The field object f is the same throughout;
    // PeekRows changes which row it reads from before each call.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<int>(i);
    // Read without moving the grid's current row through every row.
    DSVyberNum->PeekRows(rows, [&](int) { texts << f->AsString(); });
    return texts;
}

void TFNum::focusGrid()
{
    if (isVisible())
        gFNUM->setFocus();
}

// Looks at the edits and combo boxes only; focus on a check box or a button does not count.
bool TFNum::filterHasFocus() const
{
    for (QWidget* w :
         std::initializer_list<QWidget*>{EZacKod, EVNazvu, EZacDalsi, cbDalsiPole, cbFakulta})
        if (w->hasFocus())
            return true;
    return false;
}

// QTimer::start() on a running timer begins the interval again, which is how a run of keystrokes
// ends in a single timeout.
void TFNum::restartTimer(NumTimer timer)
{
    (timer == NumTimer::Filtr ? TimerFiltr : TimerEdit)->start();
}

void TFNum::stopTimer(NumTimer timer)
{
    (timer == NumTimer::Filtr ? TimerFiltr : TimerEdit)->stop();
}

// Closes the query before giving it the program's session, which is fetched anew on each load.
// Without a session it returns false and leaves the query unattached, so a later
// saveWindowSettings also does nothing.
bool TFNum::loadWindowSettings(const QString& table, qint64 owner, QString& order, QString& widths,
                               QString& gridWidths)
{
    qParGrid.Close();
    qParGrid.SetSession(ProgramSession());
    if (!qParGrid.Session())
        return false;
    return LoadPickerWindowSettings(*this, qParGrid, table, owner, puvClientSize_.width(),
                                    puvClientSize_.height(), order, widths, gridWidths);
}

void TFNum::saveWindowSettings(const QString& table, qint64 owner, const QString& order,
                               const QString& widths, const QString& gridWidths)
{
    // Saving presupposes a loadWindowSettings that found a session, and a table name to file the
    // settings under.
    if (!qParGrid.Session() || table.isEmpty())
        return;
    SavePickerWindowSettings(*this, qParGrid, table, owner, order, widths, gridWidths);
    qParGrid.Close();
}

void TFNum::fitToColumns(int columnSum)
{
    const QScreen* screen = this->screen() ? this->screen() : QApplication::primaryScreen();
    // The available width leaves out task bars and docks; 1024 stands in when no screen is known.
    // Only the width and left edge are changed below, while the height and top stay as they are.
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    const TPickerWidth w = PickerWidthForColumns(columnSum, minimumWidth(), screenWidth, x());
    resize(w.width, height());
    move(w.left, y());
}

bool TFNum::isShown() const { return isVisible(); }

bool TFNum::showModal()
{
    // Where windows cannot be shown, the title is logged and the result is the same as when the
    // user cancels, so callers need no separate case.
    if (!CanShowWindows()) {
        WriteLogLine(LogFileName, windowTitle());
        return false;
    }
    return exec() == QDialog::Accepted;
}

void TFNum::closeWith(bool ok) { done(ok ? QDialog::Accepted : QDialog::Rejected); }

// QDialog sends accept, reject, Escape and the window's close button through done(), so the
// controller's veto is placed here and covers them together with closeWith().
void TFNum::done(int result)
{
    // Ignores a second request that arrives while the base class is still closing the window. The
    // flag is cleared afterwards because the shared form is opened again later.
    if (closing_)
        return;
    // Stays true if FormCloseQuery throws: the error is shown and the window closes, rather than
    // trapping the user in it.
    bool mayClose = true;
    act([&] { mayClose = controller_.FormCloseQuery(); });
    if (!mayClose)
        return;
    closing_ = true;
    TQuorelForm::done(result);
    closing_ = false;
}

// Returning true swallows the event, while false lets the watched widget handle it as usual. The
// filter edits steer the grid from here, so the user can move through rows and keep typing without
// leaving the edit.
bool TFNum::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && watched == EVybNazev) {
        act([this] { controller_.EVybNazevClick(); });
        // The edit still receives the press, so it takes the focus as usual.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return TQuorelForm::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == EZacKod || watched == EVNazvu || watched == EZacDalsi) {
        switch (key->key()) {
        case Qt::Key_Up:
            act([this] { DSVyberNum->Prior(); });
            return true;
        case Qt::Key_Down:
            act([this] { DSVyberNum->Next(); });
            return true;
        case Qt::Key_Insert:
            act([this] { controller_.AddCurrentToSelection(); });
            return true;
        default:
            return false;
        }
    }
    if (watched == gFNUM) {
        // While a row is being edited, Escape undoes that edit; passed on, it would reach the
        // dialog and close it.
        if (key->key() == Qt::Key_Escape && DSVyberNum->Editing()) {
            act([this] { DSVyberNum->Cancel(); });
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && DSVyberNum->Editing()) {
            act([this] { controller_.BOkClick(); });
            return true;
        }
        const QString typed = key->text();
        // In a read-only grid a typed character is offered to the controller, which says whether
        // it used it. The size test skips keys without text, such as the arrows. The Ctrl test is
        // needed because Ctrl+C also yields one character, a control code.
        if (gFNUM->ReadOnly() && typed.size() == 1 && !(key->modifiers() & Qt::ControlModifier)) {
            bool taken = false;
            act([&] { taken = controller_.GridKeyPress(typed.at(0)); });
            return taken;
        }
    }
    return false;
}

// --- the program's picker ----------------------------------------------------------------------------

TFNum* FNum() { return PickerSlot().get(); }

// Creates the form on first use and returns the same one afterwards. The reference holds until
// DestroyFNum(); FNum() gives the same form without creating it, or null.
TFNum& CreateFNum()
{
    auto& slot = PickerSlot();
    if (!slot)
        slot = std::make_unique<TFNum>();
    InstallCodeListFormsClose();
    return *slot;
}

// References and pointers taken from CreateFNum() or FNum() are invalid after this; the next
// CreateFNum() builds a new form.
void DestroyFNum() { PickerSlot().reset(); }

// Runs the picker for one list and returns whether a choice was confirmed. values works both ways:
// it supplies the starting code and filters and receives the results.
bool ShowCodePicker(const QString& list, const QString& faculty, const QString& restriction,
                    const QString& caption, TCodePickerValues& values, bool odklik,
                    bool ignoreFacultyColumn, bool zmenaFak, bool required,
                    const QString& captionSuffix)
{
    const QString name = list.toUpper();
    const auto cached = CachedCodeListNames.indexOf(name);
    const auto onDemand = OnDemandCodeListNames.indexOf(name);
    // An unknown list is reported and refused before any form is created. Past this point at least
    // one of the two indexes is valid, which the choice of sortByCode below depends on.
    if (cached < 0 && onDemand < 0) {
        StdMessage(5, name);
        return false;
    }
    TFNum& program = CreateFNum();
    std::unique_ptr<TFNum> nested;
    TFNum* picker = &program;
    // The shared form may already be on the screen, for instance when a name search starts from
    // it. A second modal run of the same form is not possible, so a temporary one is built, and it
    // is destroyed when this function returns.
    if (program.isVisible()) {
        nested = std::make_unique<TFNum>();
        picker = nested.get();
    }
    const QString title = caption.isEmpty()
                              ? QString::fromUtf16(kPickerCaption) + u' ' + CodeListCaption(name)
                              : caption;
    picker->setCaption(title + captionSuffix);
    picker->PVyb->setVisible(true);

    TOpenPickerArgs args;
    args.list = name;
    args.faculty = faculty;
    args.restriction = restriction;
    args.odklik = odklik;
    args.ignoreFacultyColumn = ignoreFacultyColumn;
    args.zmenaFak = zmenaFak;
    args.required = required;
    args.choiceMode = true;
    // The settings tables run parallel to the name lists, so the index found for the name also
    // selects the entry. A list found among the cached ones takes precedence, as in
    // CodeListCaption.
    args.sortByCode = cached >= 0
                          ? CachedCodeLists.at(static_cast<std::size_t>(cached)).SortByCode
                          : OnDemandCodeLists.at(static_cast<std::size_t>(onDemand)).SortByCode;
    args.exact = values.exact;
    args.further = values.further;
    args.nameFilter = values.nameFilter;
    args.codePrefix = values.codePrefix;
    args.code = values.code;
    const bool ok = picker->controller().OpenPicker(args);
    // The filters go back to the caller even after a cancel, so the next call can start from them.
    // The code and name are replaced only on confirmation, which leaves the caller's earlier code
    // intact.
    values.exact = args.exact;
    values.further = args.further;
    values.nameFilter = args.nameFilter;
    values.codePrefix = args.codePrefix;
    if (ok) {
        values.code = args.code;
        values.chosenName = args.chosenName;
    }
    return ok;
}

// Starts from the trimmed text of the code control, runs the picker and writes the chosen code and
// name back. After a cancel or an unknown list it returns false and neither control is touched.
bool PickCodeIntoControls(const QString& list, const QString& faculty, const QString& restriction,
                          QWidget* codeControl, QWidget* nameControl, bool required, bool zmenaFak,
                          bool odklik, bool ignoreFacultyColumn, const QString& caption)
{
    TField code(codeControl);
    TCodePickerValues values;
    values.code = code.Text().trimmed();
    CreateFNum().BOkPlus->setVisible(false);
    // For the list ZAM without a faculty, zmenaFak is switched on whatever the caller passed, if
    // MultiFaculty is set. With a faculty given, or for another list, the caller's value stands.
    if (MultiFaculty && list.toUpper() == u"ZAM" && faculty.isEmpty())
        zmenaFak = true;
    if (!ShowCodePicker(list, faculty, restriction, caption, values, odklik, ignoreFacultyColumn,
                        zmenaFak, required))
        return false;
    // The two controls are tested separately, so a caller that has only one of them still gets
    // that one filled.
    if (code)
        code->WriteText(values.code);
    if (TField name(nameControl); name)
        name->WriteText(values.chosenName);
    return true;
}

// Reads the faculty from a control and leaves the rest to PickCodeIntoControls. A null
// facultyControl means an empty faculty, which for ZAM can bring in the zmenaFak rule there.
bool PickCodeWithFacultyControl(const QString& list, const QString& restriction,
                                QWidget* codeControl, QWidget* facultyControl, QWidget* nameControl,
                                bool required, bool zmenaFak, bool odklik)
{
    const QString faculty = facultyControl ? TField(facultyControl).Text().trimmed() : QString();
    return PickCodeIntoControls(list, faculty, restriction, codeControl, nameControl, required,
                                zmenaFak, odklik);
}

}  // namespace lumo
