/*
 * Builds the record editor's window once, with all its slots empty, and then lets the controller
 * shape it through the view methods. The data-bound controls share data_.DSNumEdit, so typed
 * values reach the row without passing through this code. Slots are numbered from 1 in the view
 * methods and from 0 in the arrays. For each slot setupSlot comes first, because setSlotReadOnly
 * and bindSlot depend on the box and caption it leaves; setFacultySlot must precede the bindSlot
 * calls that need the faculty. Bindings live in bound_ until releaseBindings, which has to run
 * while the pickers still exist.
 */
#include "forms/codelist/_numedit_form.h"

#include "foundation/codelist/_NumBind.h"
#include "foundation/codelist/_NumPicker.h"
#include "foundation/messages/_Message.h"
#include "foundation/routines/_Validate.h"
#include "foundation/routines/_ValidateFields.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/util/_PROC_ui.h"

#include "platform/ui/DBControls.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

// The height of one slot row.
constexpr int kRowHeight = 25;

ui::TDBEdit* BoundEdit(QWidget* parent, const QString& name, ui::TDataSource* source,
                       const QString& field)
{
    auto* e = new ui::TDBEdit(parent);
    e->setObjectName(name);
    e->SetDataSource(source);
    e->SetDataField(field);
    return e;
}

}  // namespace

// The member order in the class matters: data_ is declared before controller_, so the rows exist
// when the controller receives its reference to them.
TFNumEdit::TFNumEdit(QWidget* parent, ora::TOraSession* session)
    : TQuorelForm(parent), data_(session), controller_(*this, data_)
{
    setObjectName(u"FNumEdit"_s);
    setWindowTitle(QString::fromUtf16(kCodeRecordCaption));
    ui::TDataSource* source = &data_.DSNumEdit;

    PTop = new QWidget(this);
    PTop->setObjectName(u"PTop"_s);
    auto* top = new QFormLayout(PTop);
    EKod = BoundEdit(PTop, u"EKod"_s, source, u"KOD"_s);
    EKod->SetCharCase(ui::CharCase::Upper);
    top->addRow(u"Kód"_s, EKod);
    LNazev = new QLabel(u"Název"_s, PTop);
    LNazev->setObjectName(u"LNazev"_s);
    ENazev = BoundEdit(PTop, u"ENazev"_s, source, u"NAZEV"_s);
    top->addRow(LNazev, ENazev);
    EANazev = BoundEdit(PTop, u"EANazev"_s, source, u"ANAZEV"_s);
    top->addRow(u"Angl. název"_s, EANazev);
    EDod = BoundEdit(PTop, u"EDod"_s, source, u"DOD"_s);
    EDdo = BoundEdit(PTop, u"EDdo"_s, source, u"DDO"_s);
    ChNeplatnost = new ui::TDBCheckBox(PTop);
    ChNeplatnost->setObjectName(u"ChNeplatnost"_s);
    ChNeplatnost->SetValues(u"T"_s, u"N"_s);
    ChNeplatnost->SetDataSource(source);
    ChNeplatnost->SetDataField(u"NEPLATNOST"_s);
    // The validity controls are bound like the others but stay disabled and hidden, and no view
    // method here shows them.
    for (QWidget* w : std::initializer_list<QWidget*>{EDod, EDdo, ChNeplatnost}) {
        w->setEnabled(false);
        w->hide();
    }
    auto* info = new QHBoxLayout;
    LKdo = new ui::TDBText(PTop);
    LKdo->setObjectName(u"LKdo"_s);
    LDt = new ui::TDBText(PTop);
    LDt->setObjectName(u"LDt"_s);
    info->addWidget(LKdo);
    info->addWidget(LDt);
    info->addStretch(1);
    top->addRow(info);

    PFields = new QWidget(this);
    PFields->setObjectName(u"PFields"_s);
    grid_ = new QGridLayout(PFields);
    grid_->setContentsMargins(0, 0, 0, 0);
    // Slot i + 1 takes two grid columns, the label in the even one and the cell in the odd one: a
    // remainder of 1 gives columns 2 and 3. The cell keeps the edit and its buttons together, so
    // hiding it hides them all.
    for (int i = 0; i < kSlotCount; ++i) {
        const QString n = QString::number(i + 1);
        Label[i] = new QLabel(PFields);
        Label[i]->setObjectName(u"Label"_s + n);
        auto* cell = new QWidget(PFields);
        cell->setObjectName(u"PSlot"_s + n);
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        // The edit has no field yet; setupSlot gives it the column.
        Edit[i] = BoundEdit(cell, u"Edit"_s + n, source, {});
        bt[i] = new QPushButton(u"..."_s, cell);
        bt[i]->setObjectName(u"bt"_s + n);
        bt[i]->setFixedWidth(24);
        bt[i]->setAutoDefault(false);
        bt[i]->hide();
        row->addWidget(Edit[i], 1);
        row->addWidget(bt[i]);
        cell_[i] = cell;
        grid_->addWidget(Label[i], i / kSlotsPerRow, (i % kSlotsPerRow) * 2);
        grid_->addWidget(cell, i / kSlotsPerRow, (i % kSlotsPerRow) * 2 + 1);
    }
    // The combo and the two dean buttons exist once and lie in no layout at first. bindSlot and
    // setDeanButton move them into the cell of the slot that needs them.
    cb1 = new QComboBox(PFields);
    cb1->setObjectName(u"cb1"_s);
    cb1->hide();
    t01 = new QPushButton(u"..."_s, PFields);
    t01->setObjectName(u"t01"_s);
    t02 = new QPushButton(u"..."_s, PFields);
    t02->setObjectName(u"t02"_s);
    for (QPushButton* b : {t01, t02}) {
        b->setToolTip(QString::fromUtf16(kDeanButtonHint));
        b->setFixedWidth(24);
        b->setAutoDefault(false);
        b->hide();
    }

    Bok = new QPushButton(u"&OK"_s, this);
    Bok->setObjectName(u"Bok"_s);
    BCancel = new QPushButton(u"&Návrat"_s, this);
    BCancel->setObjectName(u"BCancel"_s);
    BZmiz = new QPushButton(u"&Zmiz"_s, this);
    BZmiz->setObjectName(u"BZmiz"_s);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    for (QPushButton* b : {Bok, BCancel, BZmiz}) {
        // Without this, Enter in a dialog could press whichever button last had the focus;
        // setViewMode alone chooses the default button.
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PTop);
    layout->addWidget(PFields);
    layout->addStretch(1);
    layout->addLayout(bottom);
    resize(900, 160 + (kSlotRows + 1) * kRowHeight);

    // done() sends no close event, so the closing question has to be asked here. When
    // FormCloseQuery refuses, for whatever reason, the window stays open.
    connect(Bok, &QPushButton::clicked, this, [this] {
        controller_.BokClick();
        if (controller_.FormCloseQuery())
            done(QDialog::Accepted);
    });
    // Unlike OK, this closes without asking FormCloseQuery; the controller gets its call before
    // the dialog ends.
    connect(BCancel, &QPushButton::clicked, this, [this] {
        controller_.BCancelClick();
        done(QDialog::Rejected);
    });
    connect(BZmiz, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(t01, &QPushButton::clicked, this, [this] { controller_.t01Click(1); });
    connect(t02, &QPushButton::clicked, this, [this] { controller_.t01Click(2); });
    FormCreated();
}

// The pickers are children of the window and are deleted by the base class after this body, so
// they must be unbound here.
TFNumEdit::~TFNumEdit() { releaseBindings(); }

// The null test is needed because YesNo holds null for slots without a box, and a null control
// would otherwise match the first of them. The shared controls cb1, t01 and t02 are not searched
// and give 0.
int TFNumEdit::SlotOfControl(const QWidget* control) const
{
    for (int i = 0; i < kSlotCount; ++i)
        if (control && (control == Edit[i] || control == bt[i] || control == YesNo[i]))
            return i + 1;
    return 0;
}

QString TFNumEdit::SlotCaption(const QWidget* control) const
{
    const int slot = SlotOfControl(control);
    return slot > 0 ? Label[slot - 1]->text() : QString();
}

// A number outside the slots, 0 included, gives null, which focusColumn takes as a refusal. A
// yes/no box goes before the edit because the edit is hidden behind it.
QWidget* TFNumEdit::slotControl(int slot) const
{
    if (slot < 1 || slot > kSlotCount)
        return nullptr;
    if (YesNo[slot - 1])
        return YesNo[slot - 1];
    return Edit[slot - 1];
}

// Disabling the panels blocks their children without changing the children's own flags, so a code
// field switched off by setCodeEnabled stays off when the panel is enabled again.
void TFNumEdit::setViewMode(bool viewMode)
{
    Bok->setVisible(!viewMode);
    BCancel->setVisible(!viewMode);
    BZmiz->setVisible(viewMode);
    Bok->setDefault(!viewMode);
    PTop->setEnabled(!viewMode);
    PFields->setEnabled(!viewMode);
}

void TFNumEdit::setCodeEnabled(bool enabled) { EKod->setEnabled(enabled); }

void TFNumEdit::setNameReadOnly(bool readOnly)
{
    ENazev->SetReadOnly(readOnly);
    EANazev->SetReadOnly(readOnly);
}

void TFNumEdit::setNameCaption(const QString& caption, const QString& hint)
{
    LNazev->setText(caption);
    LNazev->setToolTip(hint);
}

// An absent column is also unbound, not just hidden, so that the text does not refer to a field
// the row lacks.
void TFNumEdit::setInfoColumns(bool hasKdo, bool hasDt)
{
    LKdo->SetDataSource(hasKdo ? &data_.DSNumEdit : nullptr);
    LKdo->SetDataField(hasKdo ? u"KDO"_s : QString());
    LKdo->setVisible(hasKdo);
    LDt->SetDataSource(hasDt ? &data_.DSNumEdit : nullptr);
    LDt->SetDataField(hasDt ? u"DT"_s : QString());
    LDt->setVisible(hasDt);
}

// May be called again for the same slot: the old box is deleted and its pointer cleared first,
// since the other methods choose between box and edit by that pointer. An empty column unbinds the
// edit, hides the slot and ends there.
void TFNumEdit::setupSlot(int slot, const QString& column, const QString& caption,
                          const QString& hint, int maxLength, bool yesNo)
{
    const int i = slot - 1;
    if (YesNo[i]) {
        delete YesNo[i];
        YesNo[i] = nullptr;
    }
    const bool used = !column.isEmpty();
    Label[i]->setVisible(used);
    cell_[i]->setVisible(used);
    Edit[i]->SetDataField(column);
    if (!used)
        return;
    Label[i]->setText(caption);
    Label[i]->setToolTip(hint);
    Edit[i]->setToolTip(hint);
    Edit[i]->SetMaxLength(maxLength);
    if (!yesNo) {
        // An earlier setup as a yes/no column, or a combo, may have hidden the edit.
        Edit[i]->show();
        return;
    }
    // A yes/no column: a box in the edit's place, "A" ticked and "N" not.
    auto* box = new ui::TDBCheckBox(cell_[i]);
    box->setObjectName(u"ChBox"_s + QString::number(slot));
    box->setText(column + u" (A/N)"_s);
    box->SetValues(u"A"_s, u"N"_s);
    box->SetDataSource(&data_.DSNumEdit);
    box->SetDataField(column);
    box->setContentsMargins(0, ZoomPixels(3), 0, 0);
    // The cast holds because the constructor gives every cell a QHBoxLayout. Index 0 puts the box
    // before the edit, with the stretch that fills the cell.
    static_cast<QHBoxLayout*>(cell_[i]->layout())->insertWidget(0, box, 1);
    Edit[i]->hide();
    YesNo[i] = box;
}

// The slot must be valid, as the index is not checked. The grey caption applies to a box alone,
// whose text is part of the control; for an edit the flag has no effect.
void TFNumEdit::setSlotReadOnly(int slot, bool readOnly, bool greyCaption)
{
    const int i = slot - 1;
    if (YesNo[i]) {
        YesNo[i]->SetReadOnly(readOnly);
        if (greyCaption)
            YesNo[i]->setStyleSheet(u"color: grey"_s);
    } else {
        Edit[i]->SetReadOnly(readOnly);
    }
}

// bindSlot passes this edit on as it stands at that moment, so a binding made earlier does not
// learn of a later change.
void TFNumEdit::setFacultySlot(int slot) { facultyEdit_ = Edit[slot - 1]; }

// Chooses the control that opens the code list, then binds it to the slot's edit. There is one
// combo for the whole window, so a second combo slot would take it from the first. Only the
// extended binding passes the restriction on.
void TFNumEdit::bindSlot(int slot, const TReferenceBinding& b)
{
    const int i = slot - 1;
    auto* row = static_cast<QHBoxLayout*>(cell_[i]->layout());
    QWidget* picker = nullptr;
    if (b.kind == TReferenceKind::Combo) {
        // The combo stands over the edit, which still holds the code.
        row->insertWidget(0, cb1, 1);
        cb1->show();
        Edit[i]->hide();
        picker = cb1;
    } else {
        bt[i]->show();
        picker = bt[i];
    }
    if (b.extended)
        BindCodeListEx(b.targetList, b.restriction, Edit[i], facultyEdit_, nullptr, nullptr, picker,
                       b.required, false, false);
    else
        BindCodeList(b.targetList, Edit[i], nullptr, facultyEdit_, picker, b.required);
    // The caption is copied from the label now, for the messages of boundCodesValid; the guarded
    // pointer turns null if the picker is deleted.
    bound_.emplace_back(picker, Label[i]->text());
}

void TFNumEdit::setDeanButton(int slot, int which, const QString& hint)
{
    QPushButton* b = which == 1 ? t01 : t02;
    b->setToolTip(hint);
    // Adding the button to the row also moves it out of its former place; it was created hidden,
    // hence the show() after it.
    static_cast<QHBoxLayout*>(cell_[slot - 1]->layout())->addWidget(b);
    b->show();
}

// Clearing the list makes a second call harmless, which matters because the destructor calls this
// again.
void TFNumEdit::releaseBindings()
{
    for (const auto& [control, caption] : bound_)
        if (control)
            UnbindCodeList(control);
    bound_.clear();
}

// Stops at the first code that fails. isVisibleTo asks whether the picker would show once the
// window does, so pickers in unused slots are skipped and the answer does not depend on the window
// being open.
bool TFNumEdit::boundCodesValid()
{
    for (const auto& [control, caption] : bound_)
        if (control && control->isVisibleTo(this) && !CheckBoundCode(control, caption, true))
            return false;
    return true;
}

bool TFNumEdit::emailAccepted(int slot, const QString& caption, const QString& faculty)
{
    ui::TDBEdit* e = Edit[slot - 1];
    // The domain is checked only when the address itself has passed.
    return CheckEmailField(e->text(), true, false, e)
           && CheckEmailDomain(2, TField(e), nullptr, caption, faculty);
}

// Returns false instead of focusing a control that the user could not type in, so the caller can
// try another column. Disabled panels count too, which makes this fail throughout view mode.
bool TFNumEdit::focusColumn(const QString& column)
{
    QWidget* w = nullptr;
    if (column == u"KOD")
        w = EKod;
    else if (column == u"NAZEV")
        w = ENazev;
    else
        w = slotControl(controller_.SlotOf(column));
    if (!w || !w->isEnabled() || !w->isVisibleTo(this))
        return false;
    // Read-only controls are still enabled, so they need their own test, one for each control
    // type.
    if (auto* e = qobject_cast<ui::TDBEdit*>(w); e && e->ReadOnly())
        return false;
    if (auto* c = qobject_cast<ui::TDBCheckBox*>(w); c && c->ReadOnly())
        return false;
    w->setFocus();
    return true;
}

// Takes the height of unused rows off the panel and the window, with floors of 0 and 200. With a
// full height of 300, a shrink of 100 gives 200 and 360; a shrink of 450 gives 0 and 200.
void TFNumEdit::setShrink(int pixels)
{
    const int full = (kSlotRows + ZoomPixels(1)) * ZoomPixels(kRowHeight);
    PFields->setFixedHeight(std::max(0, full - pixels));
    resize(width(), std::max(200, 160 + full - pixels));
}

void TFNumEdit::message(const QString& text) { ShowMessageBox(text); }

// Where no window can be shown, the title goes to the log and the result is false, the same as for
// a window left without OK.
bool TFNumEdit::showModal()
{
    if (!CanShowWindows()) {
        WriteLogLine(LogFileName, windowTitle());
        return false;
    }
    return exec() == QDialog::Accepted;
}

// Closing by the window frame asks the same question as OK; an ignored event keeps the window
// open.
void TFNumEdit::closeEvent(QCloseEvent* event)
{
    if (controller_.FormCloseQuery())
        TQuorelForm::closeEvent(event);
    else
        event->ignore();
}

void TFNumEdit::showEvent(QShowEvent* event)
{
    TQuorelForm::showEvent(event);
    // The zero timer puts the focus off until the show event has been handled. If the code field
    // refuses it, the name field is tried. Naming this as context drops the call if the window is
    // destroyed first.
    if (controller_.IsNew() && !controller_.ViewMode())
        QTimer::singleShot(0, this, [this] {
            if (!focusColumn(u"KOD"_s))
                focusColumn(u"NAZEV"_s);
        });
}

// The window lives only for this call, so its bindings are released on return and the result is
// handed back by value.
QString EditCodeRecord(const TCodeRecordRequest& request)
{
    TFNumEdit window;
    return window.controller().EditCodeRecord(request, CurrentNumEditSession());
}

// Enters the two functions in the shared table, through which they can be called without knowing
// this window. The lambdas capture nothing, so no window has to exist, and repeating the call just
// assigns them again.
void InstallCodeRecordEditors()
{
    TCodeRecordEditors& editors = CodeRecordEditors();
    editors.edit = [](const TCodeRecordRequest& r) { return EditCodeRecord(r); };
    editors.create = [](const TCodeRecordRequest& r) {
        return NewCodeRecord(r.list, r.faculty, r.parLabel, r.parSloupce, r.parNazvy,
                             r.facultyInKey);
    };
}

}  // namespace lumo
