/*
 * Builds the window of the restriction editor, binds its controls to the data source and forwards
 * clicks and source changes to the controller. The controller answers through the view methods:
 * setLook switches what is visible and enabled, and bindCodeLists and releaseCodeLists attach and
 * detach the combos' lists. Everything shown comes from the one data source owned by data_, so the
 * grid and the detail panel follow the same current row.
 */
#include "forms/feetypes/_PopTypOmez_form.h"

#include "foundation/forms/_GridProc.h"
#include "foundation/messages/_Message.h"
#include "foundation/session/_SessionGlobals.h"

#include "platform/ui/DBControls.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

struct TButtonDef {
    // Address of the window's pointer that receives the created button, so it must stay valid
    // while ButtonPanel runs.
    QPushButton** button;
    QString name;
    QString text;
};

// A panel of buttons in a row, pushed to the left (or, with AlignRight, to the right).
QWidget* ButtonPanel(QWidget* parent, const QString& name,
                     std::initializer_list<TButtonDef> buttons, bool alignRight)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    if (alignRight)
        layout->addStretch(1);
    for (const TButtonDef& def : buttons) {
        auto* b = new QPushButton(def.text, panel);
        b->setObjectName(def.name);
        // In a dialog a push button is auto-default and would take Enter when focused; with this
        // off, the default is the one setLook chooses.
        b->setAutoDefault(false);
        layout->addWidget(b);
        *def.button = b;
    }
    if (!alignRight)
        layout->addStretch(1);
    return panel;
}

}  // namespace

// data_ is built before controller_, which keeps references to the window and to data_. The
// controls are created first, then the callbacks are wired, and setLook comes last because it
// touches the buttons, the grid and the panel.
TFPopTypOmez::TFPopTypOmez(QWidget* parent, ora::TOraSession* session)
    : TQuorelForm(parent), data_(session), controller_(*this, data_)
{
    setObjectName(u"FPopTypOmez"_s);
    setWindowTitle(QString::fromUtf16(kPopTypOmezCaption));
    resize(640, 480);

    ui::TDataSource* source = &data_.DSPopTypOmez;

    gPopTypOmez = new ::TDBGrid(this);
    gPopTypOmez->setObjectName(u"gPopTypOmez"_s);
    gPopTypOmez->SetOptions(ui::GridOption::Titles | ui::GridOption::Indicator
                            | ui::GridOption::ColumnResize | ui::GridOption::RowSelect);
    // The grid only shows and selects rows; values are changed in the detail panel.
    gPopTypOmez->SetReadOnly(true);
    gPopTypOmez->SetDataSource(source);

    QWidget* rowButtons = ButtonPanel(this, u"PTlacitka"_s,
                                      {{&BPridat, u"BPridat"_s, u"Přidat"_s},
                                       {&BOpravit, u"BOpravit"_s, u"Opravit"_s},
                                       {&BSmazat, u"BSmazat"_s, u"Smazat"_s}},
                                      false);

    PDetail = new QGroupBox(this);
    PDetail->setObjectName(u"PDetail"_s);
    auto* detail = new QFormLayout(PDetail);
    const std::array<QString, 3> comboNames{u"cbDruh"_s, u"cbFst"_s, u"cbFinance"_s};
    const std::array<QString, 3> editNames{u"EDruh"_s, u"EFst"_s, u"EFinance"_s};
    const std::array<QString, 3> captions{u"Druh studia"_s, u"Forma studia"_s, u"Financování"_s};
    std::array<ui::TDBComboBox*, 3> combos{};
    std::array<ui::TDBEdit*, 3> edits{};
    // One index ties the names, captions, controls and kRestrictionCodeLists together, so their
    // orders must agree: index 1 gives cbFst, EFst and the caption "Forma studia", bound to the
    // second code list's field.
    for (size_t i = 0; i < combos.size(); ++i) {
        edits[i] = new ui::TDBEdit(PDetail);
        edits[i]->setObjectName(editNames[i]);
        edits[i]->SetDataSource(source);
        edits[i]->SetDataField(kRestrictionCodeLists[static_cast<qsizetype>(i)]);
        edits[i]->hide();
        // The combo gets no source here; bindCodeLists attaches it once its items are known.
        combos[i] = new ui::TDBComboBox(PDetail);
        combos[i]->setObjectName(comboNames[i]);
        combos[i]->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        detail->addRow(captions[i], combos[i]);
    }
    cbDruh = combos[0];
    cbFst = combos[1];
    cbFinance = combos[2];
    EDruh = edits[0];
    EFst = edits[1];
    EFinance = edits[2];

    RGProgram = new ui::TDBRadioGroup(PDetail);
    RGProgram->setObjectName(u"RGProgram"_s);
    RGProgram->setTitle(u"Program"_s);
    RGProgram->SetItems(kProgramItems);
    RGProgram->SetValues(kProgramValues);
    RGProgram->SetColumns(3);
    RGProgram->SetDataSource(source);
    RGProgram->SetDataField(u"PROGRAM"_s);
    detail->addRow(RGProgram);

    MPoznamka = new ui::TDBMemo(PDetail);
    MPoznamka->setObjectName(u"MPoznamka"_s);
    MPoznamka->SetDataSource(source);
    MPoznamka->SetDataField(u"POZNAMKA"_s);
    MPoznamka->setFixedHeight(72);
    // Lets eventFilter see the memo's focus events.
    MPoznamka->installEventFilter(this);
    detail->addRow(u"Poznámka"_s, MPoznamka);

    QWidget* bottom = ButtonPanel(this, u"PDole"_s,
                                  {{&BOK, u"BOK"_s, u"&OK"_s},
                                   {&BNavrat, u"BNavrat"_s, u"&Návrat"_s},
                                   {&BZmiz, u"BZmiz"_s, u"&Zmiz"_s}},
                                  true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gPopTypOmez, 1);
    layout->addWidget(rowButtons);
    layout->addWidget(PDetail);
    layout->addWidget(bottom);

    connect(BPridat, &QPushButton::clicked, this, [this] { controller_.BPridatClick(); });
    connect(BOpravit, &QPushButton::clicked, this, [this] { controller_.BOpravitClick(); });
    connect(BSmazat, &QPushButton::clicked, this, [this] { controller_.BSmazatClick(); });
    connect(BOK, &QPushButton::clicked, this, [this] { controller_.BOKClick(); });
    connect(BNavrat, &QPushButton::clicked, this, [this] { controller_.BNavratClick(); });
    connect(BZmiz, &QPushButton::clicked, this, [this] { controller_.BZmizClick(); });
    data_.OnStateChange = [this] { controller_.StateChanged(); };
    // The key stays hidden and the code keeps its caption whenever the rows are selected again.
    data_.AfterOpen = [this] { gPopTypOmez->UseDefaultColumns(); };

    setLook(PopTypOmezLook(false, false));
    FormCreated();
}

// Members are destroyed in reverse order, so controller_ goes before data_. Unbinding the source
// in the destructor of data_ could still report a state change, and the callback would then reach
// a controller that no longer exists.
TFPopTypOmez::~TFPopTypOmez()
{
    data_.OnStateChange = nullptr;
    data_.AfterOpen = nullptr;
}

void TFPopTypOmez::setLook(const TPopTypOmezLook& look)
{
    PDetail->setEnabled(look.detailEnabled);
    BOK->setVisible(look.okVisible);
    BNavrat->setVisible(look.navratVisible);
    BZmiz->setVisible(look.zmizVisible);
    BPridat->setEnabled(look.addEnabled);
    BOpravit->setEnabled(look.editEnabled);
    BSmazat->setEnabled(look.deleteEnabled);
    gPopTypOmez->setEnabled(look.gridEnabled);
    // OK answers Enter only while it is shown, that is, in a look with okVisible set.
    BOK->setDefault(look.okVisible);
}

void TFPopTypOmez::bindCodeLists()
{
    // Each combo shows its code list by name and writes the chosen code into its field, where the
    // hidden code edit shows it too; the empty item stands for "-" (any).
    const std::array<ui::TDBComboBox*, 3> combos{cbDruh, cbFst, cbFinance};
    for (size_t i = 0; i < combos.size(); ++i) {
        const QString& list = kRestrictionCodeLists[static_cast<qsizetype>(i)];
        const TRestrictionChoices choices = RestrictionChoices(list);
        // The items and values go in before the source is attached, so that the combo already has
        // its list when it has to show the row's code. Both lists come from one
        // TRestrictionChoices and correspond by position.
        combos[i]->SetItems(choices.items);
        combos[i]->SetValues(choices.values);
        combos[i]->SetDataSource(&data_.DSPopTypOmez);
        combos[i]->SetDataField(list);
    }
}

void TFPopTypOmez::releaseCodeLists()
{
    for (ui::TDBComboBox* combo : {cbDruh, cbFst, cbFinance}) {
        // The reverse order of bindCodeLists: the combo is cut off from the row first, so emptying
        // its list happens while it is bound to no field.
        combo->SetDataSource(nullptr);
        combo->SetItems({});
        combo->SetValues({});
    }
}

void TFPopTypOmez::focusDetail() { cbDruh->setFocus(); }

bool TFPopTypOmez::ask(const QString& text) { return AskYesNo(text, true); }

void TFPopTypOmez::message(const QString& text) { ShowMessageBox(text); }

void TFPopTypOmez::showModal()
{
    // Without a display exec would wait for an answer that cannot come, so the call returns at
    // once and the caller goes on as after a closed window.
    if (!CanShowWindows()) {
        // Nobody could answer it: the log says which window it was.
        WriteLogLine(LogFileName, windowTitle());
        return;
    }
    exec();
}

void TFPopTypOmez::closeWindow() { close(); }

bool TFPopTypOmez::eventFilter(QObject* watched, QEvent* event)
{
    // The length is fitted at each focus and not in the constructor, where the query has not been
    // opened yet. The event is still handed to the base class, so focus handling goes on as usual.
    if (watched == MPoznamka && event->type() == QEvent::FocusIn)
        FitMemoMaxLength(MPoznamka);
    return TQuorelForm::eventFilter(watched, event);
}

void EditFeeTypeRestrictions(const QString& code)
{
    // The window lives on the stack and is gone when this returns, so the controller's call has to
    // last as long as the window is used.
    TFPopTypOmez window;
    window.controller().EditFeeTypeRestrictions(code);
}

}  // namespace lumo
