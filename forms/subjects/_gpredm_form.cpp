/*
 * Builds the subject picker window in code and hands what the user does to controller_, which
 * works back on the window through its setters. Buttons and check boxes are registered by
 * identifier as they are made, and BoxWidget maps the remaining boxes to their widgets, so the
 * setters need no widget names. The grid and the detail panel share one data source and therefore
 * show the same current row. showModal runs the dialog, the first show event activates the
 * controller, and close settles a pending edit before the dialog ends. PickSubject creates the
 * database part and the window for a single choice.
 */
#include "forms/subjects/_gpredm_form.h"

#include "forms/filters/_FiltryNove.h"
#include "forms/subjects/_SubjectCodeLists_form.h"
#include "forms/subjects/_SubjectWidgets.h"
#include "forms/subjects/_epredm.h"
#include "forms/subjects/_epredmcizi.h"

#include "foundation/catalog/_FlistTB.h"
#include "foundation/catalog/_Num.h"
#include "foundation/forms/_GridProc.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/util/_PROC_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

// The list's columns: the field, its title and its width in pixels.
struct PickerColumn {
    const char16_t* field;
    const char16_t* title;
    int width;
};
// The order here is the order on screen. CNAZEV, CVTYP1, CVTYP2 and CVSEMZAC are not stored
// columns but are calculated in TPredmetyGridDb, so a renamed field must change in both places.
// PCISPR, VPLATIOD and VPLATIDO are later found by name to be shown or hidden.
constexpr PickerColumn kPickerColumns[] = {
    {u"POVINN", u"Kód", 80},      {u"PCISPR", u"Starý kód", 60}, {u"CNAZEV", u"Název", 260},
    {u"CVTYP1", u"Exam. 1", 70},  {u"CVTYP2", u"Exam. 2", 70},   {u"CVSEMZAC", u"Začíná", 55},
    {u"VSEMPOC", u"Sem.", 35},    {u"PVYUCOVAN", u"Vyuč", 35},   {u"PGARANT", u"Ústav", 65},
    {u"VROZSAHPR1", u"Př.1", 35}, {u"VROZSAHCV1", u"Cv.1", 35},  {u"VROZSAHPR2", u"Př.2", 35},
    {u"VROZSAHCV2", u"Cv.2", 35}, {u"VBODY", u"Body", 40},       {u"VEBODY", u"Ekr.", 40},
    {u"VPLATIOD", u"Od", 40},     {u"VPLATIDO", u"Do", 40},
};

TPickerEditors ProgramEditors()
{
    TPickerEditors e;
    e.editSubject = [](const QString& code, bool isNew, bool editable, QChar kind, int year) {
        return EditSubject(code, isNew, editable, kind, year);
    };
    e.editForeignSubject = [](const QString& code, bool isNew, bool editable, int year,
                              QChar kind) {
        // The foreign editor takes the year before the kind, the reverse of EditSubject above, and
        // has an extra argument that is left empty here.
        return EditForeignSubject(code, isNew, editable, {}, year, kind);
    };
    e.filterDialog = [] {
        ShowFilterDialog(tbPOVINN);
        // The answer is the Zmeneno flag of the table's filter state, read after ShowFilterDialog
        // has returned, not a result of the dialog call itself.
        return FilterState[tbPOVINN].Zmeneno;
    };
    return e;
}

}  // namespace

TPredmetyGrid::TPredmetyGrid(TPredmetyGridDb& db, QWidget* parent)
    : TQuorelForm(parent), db_(db), controller_(*this, db, ProgramEditors())
{
    // The controller was given this window in the initializer list, before any widget existed. Its
    // calls into the window depend on the widgets made below.
    setObjectName(u"PredmetyGrid"_s);
    setWindowTitle(QString::fromUtf16(kSubjectPickerCaption));
    resize(1000, 640);
    ui::TDataSource& ds = db_.Source();

    auto makeButton = [this](PickerButton id, const QString& name, const QString& text,
                             QWidget* parent) {
        auto* b = new QPushButton(text, parent);
        b->setObjectName(name);
        // In a QDialog, Enter presses an auto-default button. With that off, Enter in a selection
        // box is left to the returnPressed connections made further down.
        b->setAutoDefault(false);
        // Button(id) finds the widget through this map, so a button has to be made before it is
        // laid out or connected.
        buttons_.insert(id, b);
        return b;
    };
    auto makeCheck = [this](PickerCheck id, const QString& name, const QString& text,
                            QWidget* parent) {
        auto* c = new QCheckBox(text, parent);
        c->setObjectName(name);
        checks_.insert(id, c);
        return c;
    };
    auto upperEdit = [](const QString& name, QWidget* parent) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(name);
        // textEdited fires for the user's typing and not for setText, so the correction does not
        // call itself again. Typing "ab1" becomes "AB1". Text that is already in upper case is
        // left alone, because setText would move the cursor to the end.
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
            const QString upper = text.toUpper();
            if (upper != text)
                e->setText(upper);
        });
        return e;
    };

    // The list and the chosen subjects.
    DBGrid1 = new ::TDBGrid(this);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->SetOptions(ui::GridOption::Titles | ui::GridOption::Indicator
                        | ui::GridOption::ColumnResize | ui::GridOption::RowSelect);
    // Rows are changed through the detail panel, not in the grid.
    DBGrid1->SetReadOnly(true);
    std::vector<ui::TGridColumn> columns;
    for (const PickerColumn& c : kPickerColumns) {
        ui::TGridColumn col;
        col.FieldName = QString::fromUtf16(c.field);
        col.Title = QString::fromUtf16(c.title);
        col.Width = c.width;
        col.ReadOnly = true;
        columns.push_back(col);
    }
    DBGrid1->SetColumns(std::move(columns));
    DBGrid1->SetDataSource(&ds);

    auto* chosenBox = new QWidget(this);
    auto* chosenLayout = new QVBoxLayout(chosenBox);
    chosenLayout->setContentsMargins(0, 0, 0, 0);
    chosenLayout->addWidget(new QLabel(u"Vybrané předměty"_s, chosenBox));
    LBPredmety = new QListWidget(chosenBox);
    LBPredmety->setObjectName(u"LBPredmety"_s);
    LBPredmety->setFont(CourierNewFont());
    // The filter lets eventFilter catch the Delete key while this list has the focus.
    LBPredmety->installEventFilter(this);
    chosenLayout->addWidget(LBPredmety, 1);
    auto* chosenButtons = new QHBoxLayout;
    makeButton(PickerButton::Up, u"Bnahoru"_s, u"▲"_s, chosenBox)
        ->setToolTip(u"Posunout předmět nahoru"_s);
    makeButton(PickerButton::Down, u"Bdolu"_s, u"▼"_s, chosenBox)
        ->setToolTip(u"Posunout předmět dolů"_s);
    makeButton(PickerButton::Remove, u"BVymazat"_s, u"Vy&mazat"_s, chosenBox)
        ->setToolTip(u"Vymazat vybraný předmět"_s);
    // setToolTip returns nothing, so the button cannot be taken from the chained call above and is
    // fetched by its identifier.
    chosenButtons->addWidget(Button(PickerButton::Up));
    chosenButtons->addWidget(Button(PickerButton::Down));
    chosenButtons->addStretch(1);
    chosenButtons->addWidget(Button(PickerButton::Remove));
    chosenLayout->addLayout(chosenButtons);
    chosenBox->setMaximumWidth(340);

    auto* top = new QHBoxLayout;
    top->addWidget(DBGrid1, 3);
    top->addWidget(chosenBox, 1);

    // The detail panel of the current subject.
    PanelPredmet = new QGroupBox(this);
    PanelPredmet->setObjectName(u"PanelPredmet"_s);
    auto* detail = new QGridLayout(PanelPredmet);
    // Edits made through this helper are collected in detailEdits_, the list that
    // setDetailEditable switches. A maxWidth of 0 means no limit on the width.
    auto bound = [&](const QString& field, int maxWidth = 0) {
        ui::TDBEdit* e = BoundEdit(PanelPredmet, u"DB"_s + field, ds, field);
        if (maxWidth > 0)
            e->setMaximumWidth(maxWidth);
        detailEdits_ << e;
        return e;
    };
    // One entry takes two grid columns, the caption in c and the control in c + 1, which is why
    // callers step c by two. The span widens only the control: "Název" at column 0 with span 11
    // covers columns 1 to 11, level with the end of the first row, whose last entry starts at 10.
    auto put = [&](const QString& caption, QWidget* w, int r, int c, int span = 1) {
        detail->addWidget(new QLabel(caption, PanelPredmet), r, c);
        detail->addWidget(w, r, c + 1, 1, span);
    };
    // The code is the row's key: shown, never typed over.
    ui::TDBEdit* code = BoundEdit(PanelPredmet, u"DBPOVINN"_s, ds, u"POVINN"_s);
    code->setMaximumWidth(90);
    // This edit comes straight from BoundEdit and is not in detailEdits_, so
    // setDetailEditable(true) does not open it for typing.
    code->SetReadOnly(true);
    put(u"Kód"_s, code, 0, 0);
    put(u"Ústav"_s, bound(u"PGARANT"_s, 90), 0, 2);
    put(u"Kdy začíná"_s, bound(u"VSEMZAC"_s, 30), 0, 4);
    put(u"Lze opakovaně"_s, bound(u"PLZEOPAKOVAT"_s, 30), 0, 6);
    put(u"Celkem body"_s, bound(u"VBODY"_s, 50), 0, 8);
    put(u"Ekredity"_s, bound(u"VEBODY"_s, 50), 0, 10);
    // s is both the semester and the grid row, and it completes the field names: for s = 1 the row
    // binds VROZSAHPR1, VROZSAHCV1, CVTYP1, V1BODY and V1EBODY.
    for (int s = 1; s <= 2; ++s) {
        const QString n = QString::number(s);
        auto* hours = new QWidget(PanelPredmet);
        auto* hl = new QHBoxLayout(hours);
        hl->setContentsMargins(0, 0, 0, 0);
        hl->addWidget(bound(u"VROZSAHPR"_s + n, 40));
        hl->addWidget(bound(u"VROZSAHCV"_s + n, 40));
        put(n + u". sem. př/cv."_s, hours, s, 0);
        // The semester's examination by the name of its letter.
        auto* examination = new ui::TDBText(PanelPredmet);
        examination->setObjectName(u"DBCVTYP"_s + n);
        examination->SetDataSource(&ds);
        examination->SetDataField(u"CVTYP"_s + n);
        put(u"examinace"_s, examination, s, 2);
        put(u"body"_s, bound(u"V"_s + n + u"BODY"_s, 50), s, 4);
        put(u"E-kredity"_s, bound(u"V"_s + n + u"EBODY"_s, 50), s, 6);
    }
    put(u"examinace"_s, bound(u"VTYP"_s, 40), 3, 0);
    put(u"Druh"_s, bound(u"PATRRES5"_s, 30), 3, 2);
    put(u"Vyuč."_s, bound(u"PVYUCOVAN"_s, 30), 3, 4);
    put(u"Název"_s, bound(u"PNAZEV"_s), 4, 0, 11);
    DBEProFak = bound(u"PPROFAK"_s);
    // The label is kept in a member and placed without put, because setForeignNameVisible has to
    // hide it together with its edit.
    LProFak = new QLabel(u"Název zahr. VŠ"_s, PanelPredmet);
    detail->addWidget(LProFak, 5, 0);
    detail->addWidget(DBEProFak, 5, 1, 1, 11);

    // The status line.
    auto* status = new QHBoxLayout;
    LPredmetF = new QLabel(this);
    LPredmetF->setObjectName(u"LPredmetF"_s);
    LPredmetT = new QLabel(this);
    LPredmetT->setObjectName(u"LPredmetT"_s);
    status->addWidget(new QLabel(u"Filtr:"_s, this));
    status->addWidget(LPredmetF, 1);
    status->addWidget(new QLabel(u"Třídění:"_s, this));
    status->addWidget(LPredmetT, 1);

    // The selection panel.
    auto* selection = new QGroupBox(this);
    selection->setObjectName(u"PanelVyber"_s);
    auto* sel = new QGridLayout(selection);
    sel->addWidget(makeCheck(PickerCheck::Taught, u"CBVyucovane"_s, u"Vyučované"_s, selection), 0,
                   0);
    sel->addWidget(
        makeCheck(PickerCheck::NotTaught, u"CBNevyucovane"_s, u"Nevyučované"_s, selection), 0, 1);
    sel->addWidget(makeCheck(PickerCheck::Cancelled, u"CBZrusene"_s, u"Zrušené"_s, selection), 0,
                   2);
    sel->addWidget(makeCheck(PickerCheck::Foreign, u"cbCizi"_s, u"Cizí"_s, selection), 0, 3);
    LSkr = new QLabel(u"Pro rok"_s, selection);
    ESkr = new QLineEdit(selection);
    ESkr->setObjectName(u"ESkr"_s);
    ESkr->setMaximumWidth(60);
    sel->addWidget(LSkr, 0, 4);
    sel->addWidget(ESkr, 0, 5);
    LFakulta = new QLabel(u"Fakulta"_s, selection);
    CBFakulta = new QComboBox(selection);
    CBFakulta->setObjectName(u"CBFakulta"_s);
    sel->addWidget(LFakulta, 0, 6);
    sel->addWidget(CBFakulta, 0, 7);
    EZacCislo = upperEdit(u"EZacCislo"_s, selection);
    EZacNazev = new QLineEdit(selection);
    EZacNazev->setObjectName(u"EZacNazev"_s);
    EZacUstav = upperEdit(u"EZacUstav"_s, selection);
    EZacCispr = upperEdit(u"EZacCispr"_s, selection);
    sel->addWidget(new QLabel(u"Kód začíná"_s, selection), 1, 0);
    sel->addWidget(EZacCislo, 1, 1);
    sel->addWidget(new QLabel(u"Název obsahuje"_s, selection), 1, 2);
    sel->addWidget(EZacNazev, 1, 3, 1, 2);
    sel->addWidget(makeCheck(PickerCheck::Exact, u"CBPresne"_s, u"Jen přesná shoda"_s, selection),
                   1, 5);
    sel->addWidget(new QLabel(u"Ústav ="_s, selection), 2, 0);
    sel->addWidget(EZacUstav, 2, 1);
    LZacCispr = new QLabel(u"Starý kód začíná"_s, selection);
    sel->addWidget(LZacCispr, 2, 2);
    sel->addWidget(EZacCispr, 2, 3);
    sel->addWidget(
        makeCheck(PickerCheck::English, u"CBEng"_s, u"Název zobrazovat anglicky"_s, selection), 2,
        4, 1, 2);
    sel->addWidget(makeButton(PickerButton::Select, u"BVyber"_s, u"&Výběr"_s, selection), 1, 7);
    makeButton(PickerButton::SmallGroup, u"BRozbalMS"_s, u"M"_s, selection)
        ->setToolTip(u"Předměty malé skupiny"_s);
    sel->addWidget(Button(PickerButton::SmallGroup), 2, 7);

    // The buttons.
    auto* bottom = new QHBoxLayout;
    makeButton(PickerButton::Filter, u"TFil3"_s, u"F5"_s, this)
        ->setToolTip(u"F5=Nastavení filtru a třídění"_s);
    makeButton(PickerButton::Overview, u"TZobrazFT"_s, u"F6"_s, this)
        ->setToolTip(u"F6=Zobrazení filtrů a třídění"_s);
    makeButton(PickerButton::ShowSubject, u"bPredmet"_s, QString::fromUtf16(kShowSubjectCaption),
               this);
    makeButton(PickerButton::DeleteSubject, u"BZrusitPredmet"_s, u"Z&rušit předmět"_s, this);
    makeButton(PickerButton::NewForeign, u"bNovyCizi"_s, u"Nový cizí př."_s, this);
    makeButton(PickerButton::EditForeign, u"bOpravaCizi"_s, u"Oprava cizího př."_s, this);
    makeButton(PickerButton::Ok, u"BOk"_s, u"&OK"_s, this);
    makeButton(PickerButton::Cancel, u"BCancel"_s, u"&Návrat"_s, this);
    for (PickerButton b :
         {PickerButton::Filter, PickerButton::Overview, PickerButton::ShowSubject,
          PickerButton::DeleteSubject, PickerButton::NewForeign, PickerButton::EditForeign})
        bottom->addWidget(Button(b));
    bottom->addStretch(1);
    bottom->addWidget(Button(PickerButton::Ok));
    bottom->addWidget(Button(PickerButton::Cancel));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(PanelPredmet);
    layout->addLayout(status);
    layout->addWidget(selection);
    layout->addLayout(bottom);

    // The colours of the list.
    DBGrid1->OnDrawColumnCell = [this](const ui::TGridCell& cell, ui::TCellStyle& style) {
        const bool codeColumn = cell.ColumnDef && cell.ColumnDef->FieldName == u"POVINN"_s;
        // Both values come from the row being drawn, not from the cell, so each column can be
        // coloured by the subject's state. codeColumn tells the controller when the cell is the
        // code itself.
        const std::optional<QColor> back =
            controller_.CellBackground(codeColumn, cell.FieldValue(u"POVINN"_s).toString(),
                                       cell.FieldValue(u"PVYUCOVAN"_s).toString());
        // No colour from the controller means the palette's normal background; the text colour is
        // the palette's in either case.
        DrawGridCell(*DBGrid1, cell, style, DBGrid1->palette().color(QPalette::Text),
                     back.value_or(DBGrid1->palette().color(QPalette::Base)));
    };
    DBGrid1->OnDblClick = [this](int, int) { controller_.GridDblClick(); };
    ds.AfterScroll = [this](ui::TDataSource&) { controller_.RowChanged(); };
    db_.DetailRefusal = [this] {
        ora::TOraQuery& q = db_.Qpredm();
        // The rules read the query's current row, which holds the edited values when beforePost
        // asks. A field the query lacks reads as empty rather than failing.
        return controller_.DetailPostRefusal(
            [&q](const QString& field) {
                const ora::TOraField* f = q.FindField(field);
                return f ? f->AsString() : QString();
            },
            [](const QString& list, const QString& code) {
                return CodeExists(list, code, {}, {}, {}, true, false, true);
            });
    };

    connect(LBPredmety, &QListWidget::itemDoubleClicked, this,
            [this] { controller_.ChosenDblClick(); });
    // Handlers are given as member pointers, so this helper fits only controller methods without
    // arguments. The button must already be registered.
    auto on = [this](PickerButton b, void (TPredmetyGridController::*handler)()) {
        connect(Button(b), &QPushButton::clicked, this,
                [this, handler] { (controller_.*handler)(); });
    };
    on(PickerButton::Ok, &TPredmetyGridController::BOkClick);
    on(PickerButton::Cancel, &TPredmetyGridController::BCancelClick);
    on(PickerButton::ShowSubject, &TPredmetyGridController::BPredmetClick);
    on(PickerButton::DeleteSubject, &TPredmetyGridController::BZrusitPredmetClick);
    on(PickerButton::NewForeign, &TPredmetyGridController::BNovyCiziClick);
    on(PickerButton::EditForeign, &TPredmetyGridController::BOpravaCiziClick);
    on(PickerButton::Up, &TPredmetyGridController::BnahoruClick);
    on(PickerButton::Down, &TPredmetyGridController::BdoluClick);
    on(PickerButton::Remove, &TPredmetyGridController::BVymazatClick);
    on(PickerButton::Select, &TPredmetyGridController::BVyberClick);
    on(PickerButton::SmallGroup, &TPredmetyGridController::BRozbalMSClick);
    on(PickerButton::Filter, &TPredmetyGridController::F5Click);
    on(PickerButton::Overview, &TPredmetyGridController::F6Click);
    // clicked is emitted for the user's click but not for setChecked, so the controller can set
    // these boxes without starting a new selection. The Exact box has no connection, so ticking it
    // alone starts nothing.
    for (PickerCheck c : {PickerCheck::Taught, PickerCheck::NotTaught, PickerCheck::Cancelled})
        connect(Check(c), &QCheckBox::clicked, this, [this] { controller_.BVyberClick(); });
    connect(Check(PickerCheck::Foreign), &QCheckBox::clicked, this, [this](bool foreign) {
        // The mode is stored first, so that InitPickerControls runs with the new value.
        controller_.ForeignSubjectMode = foreign;
        controller_.InitPickerControls();
    });
    connect(Check(PickerCheck::English), &QCheckBox::clicked, this,
            [this] { controller_.CBEngClick(); });
    for (QLineEdit* e : {EZacCislo, EZacNazev, EZacUstav, EZacCispr, ESkr})
        connect(e, &QLineEdit::returnPressed, this, [this] { controller_.BVyberClick(); });

    // This comes last, when the widgets, the data source and the handlers are all in place.
    FormCreated();
}

// The hook captures this window, while db_ belongs to the caller and outlives it. Clearing the
// hook keeps a later post from calling into a destroyed window; beforePost skips the rules when it
// is empty.
TPredmetyGrid::~TPredmetyGrid() { db_.DetailRefusal = nullptr; }

// The box setters and getters go through this one mapping. A value without a case gives nullptr,
// which they treat as "no such box" and pass over silently, so a new PickerBox needs its case
// here.
QWidget* TPredmetyGrid::BoxWidget(PickerBox box) const
{
    switch (box) {
    case PickerBox::Code:
        return EZacCislo;
    case PickerBox::Name:
        return EZacNazev;
    case PickerBox::Institute:
        return EZacUstav;
    case PickerBox::OldCode:
        return EZacCispr;
    case PickerBox::Year:
        return ESkr;
    case PickerBox::Faculty:
        return CBFakulta;
    case PickerBox::Grid:
        return DBGrid1;
    case PickerBox::Chosen:
        return LBPredmety;
    }
    return nullptr;
}

void TPredmetyGrid::setCaption(const QString& caption) { setWindowTitle(caption); }

void TPredmetyGrid::setButtonVisible(PickerButton button, bool visible)
{
    if (QPushButton* b = Button(button))
        b->setVisible(visible);
}

bool TPredmetyGrid::buttonVisible(PickerButton button) const
{
    const QPushButton* b = Button(button);
    // isHidden reflects what setVisible last asked for. isVisible would be false for every button
    // until the window itself is on screen, and the state may be asked for before that.
    return b && !b->isHidden();
}

void TPredmetyGrid::setButtonCaption(PickerButton button, const QString& caption)
{
    if (QPushButton* b = Button(button))
        b->setText(caption);
}

bool TPredmetyGrid::checked(PickerCheck box) const
{
    const QCheckBox* c = Check(box);
    // A box that was not registered reads as unchecked.
    return c && c->isChecked();
}

void TPredmetyGrid::setChecked(PickerCheck box, bool checked)
{
    if (QCheckBox* c = Check(box))
        c->setChecked(checked);
}

void TPredmetyGrid::setCheckEnabled(PickerCheck box, bool enabled)
{
    if (QCheckBox* c = Check(box))
        c->setEnabled(enabled);
}

QString TPredmetyGrid::boxText(PickerBox box) const
{
    // Only line edits have text here. The faculty combo, the grid and the chosen list give an
    // empty string; the faculty is read through facultyCode instead.
    if (auto* e = qobject_cast<QLineEdit*>(BoxWidget(box)))
        return e->text();
    return {};
}

void TPredmetyGrid::setBoxText(PickerBox box, const QString& text)
{
    // setText does not emit textEdited, so text set by the program is not turned to upper case as
    // typed text is.
    if (auto* e = qobject_cast<QLineEdit*>(BoxWidget(box)))
        e->setText(text);
}

bool TPredmetyGrid::boxVisible(PickerBox box) const
{
    const QWidget* w = BoxWidget(box);
    // As with the buttons, this is the state that was asked for, independent of whether the window
    // is shown yet.
    return w && !w->isHidden();
}

void TPredmetyGrid::setBoxVisible(PickerBox box, bool visible)
{
    if (QWidget* w = BoxWidget(box))
        w->setVisible(visible);
    // Year, faculty and old code have captions kept in members, which must follow their box or
    // they would stay behind alone.
    if (box == PickerBox::Year)
        LSkr->setVisible(visible);
    else if (box == PickerBox::Faculty)
        LFakulta->setVisible(visible);
    else if (box == PickerBox::OldCode) {
        LZacCispr->setVisible(visible);
        // Hiding the old code also takes its column out of the grid. ColumnOfField gives a
        // negative number when there is no such column, and that must not reach SetColumnVisible.
        const int column = DBGrid1->ColumnOfField(u"PCISPR"_s);
        if (column >= 0)
            DBGrid1->SetColumnVisible(column, visible);
    }
}

bool TPredmetyGrid::boxEnabled(PickerBox box) const
{
    const QWidget* w = BoxWidget(box);
    return w && w->isEnabled();
}

void TPredmetyGrid::setBoxEnabled(PickerBox box, bool enabled)
{
    if (QWidget* w = BoxWidget(box))
        w->setEnabled(enabled);
}

void TPredmetyGrid::setFacultyItems(const QStringList& codes, const QStringList& names,
                                    int selected)
{
    CBFakulta->clear();
    // The codes decide the number of items. names.value(i) gives an empty caption if names is
    // shorter, where at(i) would go out of range. The code travels as item data, so facultyCode
    // does not depend on the caption.
    for (qsizetype i = 0; i < codes.size(); ++i)
        CBFakulta->addItem(names.value(i), codes.at(i));
    // An index of -1 leaves nothing selected, and facultyCode then returns an empty string.
    CBFakulta->setCurrentIndex(selected);
}

QString TPredmetyGrid::facultyCode() const
{
    // Each item carries the code it stands for.
    return CBFakulta->currentIndex() < 0 ? QString() : CBFakulta->currentData().toString();
}

void TPredmetyGrid::setChosenLines(const QStringList& lines, int selected)
{
    LBPredmety->clear();
    LBPredmety->addItems(lines);
    // Clearing the list loses the current row, so the caller passes the row to restore; -1 selects
    // none, and chosenIndex then also returns -1.
    LBPredmety->setCurrentRow(selected);
}

int TPredmetyGrid::chosenIndex() const { return LBPredmety->currentRow(); }

void TPredmetyGrid::setValidityColumnsVisible(bool visible)
{
    // The columns are found by field name, so their place in kPickerColumns can change without
    // touching this.
    for (const QString& field : {u"VPLATIOD"_s, u"VPLATIDO"_s}) {
        const int column = DBGrid1->ColumnOfField(field);
        if (column >= 0)
            DBGrid1->SetColumnVisible(column, visible);
    }
}

void TPredmetyGrid::setStatus(const QString& filterCaption, const QString& sortCaption)
{
    LPredmetF->setText(filterCaption);
    LPredmetT->setText(sortCaption);
}

void TPredmetyGrid::setDetailVisible(bool visible) { PanelPredmet->setVisible(visible); }

void TPredmetyGrid::setForeignNameVisible(bool visible)
{
    LProFak->setVisible(visible);
    DBEProFak->setVisible(visible);
}

void TPredmetyGrid::setDetailEditable(bool editable)
{
    // This switches only the edits on screen. Whether the query accepts changes is set separately
    // by the database part's setWritable.
    for (ui::TDBEdit* e : detailEdits_)
        e->SetReadOnly(!editable);
}

void TPredmetyGrid::focus(PickerBox box)
{
    // Here isVisible is the right test, unlike in boxVisible: focus is given only to a box that is
    // really on screen and enabled.
    if (QWidget* w = BoxWidget(box); w && w->isVisible() && w->isEnabled())
        w->setFocus();
}

// The cell colours are asked from the controller while painting, so a change in its state shows
// only after a repaint. The cells are drawn on the viewport, hence the update goes there.
void TPredmetyGrid::repaintGrid() { DBGrid1->viewport()->update(); }

void TPredmetyGrid::beep() { QApplication::beep(); }

void TPredmetyGrid::message(const QString& text) { ShowMessageBox(text); }

bool TPredmetyGrid::ask(const QString& question) { return AskYesNo(question, true); }

PickerResult TPredmetyGrid::showModal()
{
    if (!CanShowWindows()) {
        // Nobody could answer it: the log says which window it was, and nothing is chosen.
        WriteLogLine(LogFileName, windowTitle());
        return PickerResult::Cancel;
    }
    // Resetting the flag makes showEvent activate the controller once for each modal run, even if
    // the same window is run again.
    activated_ = false;
    return exec() == QDialog::Accepted ? PickerResult::Ok : PickerResult::Cancel;
}

void TPredmetyGrid::close(PickerResult result)
{
    ui::TDataSource& ds = db_.Source();
    if (result == PickerResult::Ok) {
        // A change made in the detail panel is written before the window goes; one that is
        // refused keeps the window open.
        if (ds.Editing() && !ds.TryPost())
            return;
        accept();
        return;
    }
    // On any other result an unfinished edit is dropped before the dialog ends, so that it is not
    // left pending in the shared query.
    if (ds.Editing())
        ds.Cancel();
    reject();
}

void TPredmetyGrid::showEvent(QShowEvent* e)
{
    TQuorelForm::showEvent(e);
    if (!activated_) {
        // The flag is set before the call, so a further show event that arrives while FormActivate
        // is running does not start it a second time.
        activated_ = true;
        controller_.FormActivate();
    }
}

void TPredmetyGrid::keyPressEvent(QKeyEvent* e)
{
    // Only Shift is tested: Shift+F5 and Shift+F6 go on to the base form, while Ctrl+F5 acts like
    // F5. Returning without the base call ends the handling of the key here.
    if (!(e->modifiers() & Qt::ShiftModifier)) {
        if (e->key() == Qt::Key_F5) {
            controller_.F5Click();
            return;
        }
        if (e->key() == Qt::Key_F6) {
            controller_.F6Click();
            return;
        }
    }
    TQuorelForm::keyPressEvent(e);
}

bool TPredmetyGrid::eventFilter(QObject* watched, QEvent* event)
{
    // The event type is checked before the cast, because only key events are QKeyEvent objects.
    if (watched == LBPredmety && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && !(key->modifiers() & Qt::ShiftModifier)) {
            controller_.BVymazatClick();
            // Returning true keeps the key from the list widget itself. Delete with Shift and all
            // other keys continue to the base form's filter.
            return true;
        }
    }
    return TQuorelForm::eventFilter(watched, event);
}

// --- the program's picker ------------------------------------------------------------------------

bool PickSubject(QString& code, QString& name, int year, const QString& faculty, QChar mode)
{
    // The order of the two locals matters: the window keeps a reference to db and writes to it in
    // its destructor, so db must be created first and destroyed last. Each call starts with a new
    // query and an empty window.
    TPredmetyGridDb db;
    TPredmetyGrid form(db);
    return form.controller().PickSubject(code, name, year, faculty, mode);
}

}  // namespace lumo
