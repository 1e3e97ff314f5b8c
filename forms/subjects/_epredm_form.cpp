/*
 * Builds the subject editor's window and connects it to the controller that decides what an edit
 * does. The bound controls read and write the row through the record's data source, while the
 * controller reaches the controls through the view methods, which look them up in boxes_ by
 * SubjectControl or SubjectFlag. The constructor therefore fills boxes_ before it calls the
 * controller's FormCreate. A button click goes to the controller first, and close then ends the
 * modal loop with a result that showModal hands back. EditSubject at the end puts record, window
 * and controller together for one edit.
 */
#include "forms/subjects/_epredm_form.h"

#include "forms/subjects/_SubjectCodeLists_form.h"
#include "forms/subjects/_SubjectWidgets.h"

#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/routines/_FieldAccess.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/util/_PROC_text.h"
#include "foundation/util/_PROC_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumo {

// Members are initialized in declaration order, so controller_ receives this window as its view
// while boxes_ is not yet constructed. The view methods work only once the body below has created
// the controls and registered them.
TPredmetEdit::TPredmetEdit(TSubjectRecordDb& record, QWidget* parent)
    : TQuorelForm(parent), record_(record), controller_(*this, record)
{
    setObjectName(u"PredmetEdit"_s);
    setWindowTitle(QString::fromUtf16(kSubjectEditCaption));
    ui::TDataSource& ds = record_.Source();

    Panel = new QWidget(this);
    Panel->setObjectName(u"Panel"_s);
    auto* grid = new QGridLayout(Panel);
    int row = 0;
    // Puts a caption into the grid and returns it, so that a caller can keep it for hiding or give
    // it a buddy. Column 0 is the default.
    auto label = [&](const QString& text, int r, int c = 0) {
        auto* l = new QLabel(text, Panel);
        grid->addWidget(l, r, c);
        return l;
    };

    DBEPovinn = BoundEdit(Panel, u"DBEPovinn"_s, ds, u"POVINN"_s, true);
    DBECispr = BoundEdit(Panel, u"DBECispr"_s, ds, u"PCISPR"_s);
    DBECispr->SetReadOnly(true);
    label(u"Kód"_s, row);
    grid->addWidget(DBEPovinn, row, 1);
    LCispr = label(u"Starý kód"_s, row, 2);
    grid->addWidget(DBECispr, row, 3);
    // The old code and its caption are shown or hidden together, depending on whether this
    // installation is in the star list. They keep their grid cells either way, so the rows below
    // need no other numbering.
    const bool oldCode = InStarList(InstallationCode, QString::fromUtf16(kOldCodeInstitutions));
    LCispr->setVisible(oldCode);
    DBECispr->setVisible(oldCode);
    ++row;

    DBENazev = BoundEdit(Panel, u"DBENazev"_s, ds, u"PNAZEV"_s);
    label(u"Název"_s, row);
    // The edit starts in column 1 and spans five columns, 1 to 5. The row counter moves on only
    // here, after the caption has used the same row; with row at 1, both land in row 1 and the
    // next pair in row 2.
    grid->addWidget(DBENazev, row++, 1, 1, 5);
    DBEANazev = BoundEdit(Panel, u"DBEANazev"_s, ds, u"PANAZEV"_s);
    label(u"Anglický název"_s, row);
    grid->addWidget(DBEANazev, row++, 1, 1, 5);

    DBRGVSemZac = SemesterStartGroup(Panel, ds);
    DBRGVSemPoc = SemesterCountGroup(Panel, ds);
    // The six columns are split in halves: the first group takes columns 0 to 2, the second 3 to
    // 5. The two semester panels further down are laid out the same way.
    grid->addWidget(DBRGVSemZac, row, 0, 1, 3);
    grid->addWidget(DBRGVSemPoc, row++, 3, 1, 3);

    DBEVTyp = BoundEdit(Panel, u"DBEVTyp"_s, ds, u"VTYP"_s, true);
    LVTypNazev = new QLabel(Panel);
    LVTypNazev->setObjectName(u"LVTypNazev"_s);
    BVTyp = CodePickerButton(Panel, u"BVTyp"_s);
    label(u"Examinace předmětu"_s, row);
    grid->addWidget(DBEVTyp, row, 1);
    grid->addWidget(BVTyp, row, 2);
    grid->addWidget(LVTypNazev, row++, 3, 1, 3);

    // The numbers of the two semesters, one panel each.
    std::array<ui::TDBEdit*, 4> first{};
    std::array<ui::TDBEdit*, 4> second{};
    // SemesterPanel hands its edits back through the array in the order lecture, seminar, points,
    // credits. The assignments below and the control table rely on that order, so a change there
    // would silently swap fields here.
    QWidget* panel1 = SemesterPanel(Panel, u"1. semestr"_s, ds, 1, first);
    Panel2 = SemesterPanel(Panel, u"2. semestr"_s, ds, 2, second);
    DBEPr1 = first[0];
    DBECv1 = first[1];
    DBEBody1 = first[2];
    DBEEBody1 = first[3];
    DBEPr2 = second[0];
    DBECv2 = second[1];
    DBEBody2 = second[2];
    DBEEBody2 = second[3];
    grid->addWidget(panel1, row, 0, 1, 3);
    grid->addWidget(Panel2, row++, 3, 1, 3);

    DBEGarant = BoundEdit(Panel, u"DBEGarant"_s, ds, u"PGARANT"_s, true);
    LGarantNazev = new QLabel(Panel);
    LGarantNazev->setObjectName(u"LGarantNazev"_s);
    BGarant = CodePickerButton(Panel, u"BGarant"_s);
    label(u"Ústav - katedra"_s, row);
    grid->addWidget(DBEGarant, row, 1);
    grid->addWidget(BGarant, row, 2);
    grid->addWidget(LGarantNazev, row++, 3, 1, 3);

    // The combo boxes are not made by BoundEdit, so their object name, data source and field are
    // set one by one.
    DBCBVyucovan = new ui::TDBComboBox(Panel);
    DBCBVyucovan->setObjectName(u"DBCBVyucovan"_s);
    DBCBVyucovan->SetDataSource(&ds);
    DBCBVyucovan->SetDataField(u"PVYUCOVAN"_s);
    DBEDruh = BoundEdit(Panel, u"DBEDruh"_s, ds, u"PATRRES5"_s, true);
    DBEDruh->setMaximumWidth(40);
    label(u"Vyučovaný"_s, row);
    grid->addWidget(DBCBVyucovan, row, 1, 1, 2);
    label(u"Druh předmětu"_s, row, 3);
    grid->addWidget(DBEDruh, row++, 4);

    DBERozsahRok = BoundEdit(Panel, u"DBERozsahRok"_s, ds, u"VROZSAHROK"_s, true);
    DBCBVcem = new ui::TDBComboBox(Panel);
    DBCBVcem->setObjectName(u"DBCBVcem"_s);
    DBCBVcem->SetDataSource(&ds);
    DBCBVcem->SetDataField(u"VVCEM"_s);
    label(u"Rozsah za ak.rok"_s, row);
    grid->addWidget(DBERozsahRok, row, 1, 1, 2);
    label(u"Jednotka"_s, row, 3);
    grid->addWidget(DBCBVcem, row++, 4, 1, 2);

    EditVMatka = BoundEdit(Panel, u"EditVMatka"_s, ds, u"VMATKA"_s, true);
    // The ampersand makes Alt+V a shortcut, and the buddy is the edit that it moves the focus to.
    label(u"&Výuku zajišťuje předmět"_s, row)->setBuddy(EditVMatka);
    grid->addWidget(EditVMatka, row++, 1, 1, 2);

    // The flags: written by the editor itself when the form closes with OK.
    auto* flagBox = new QWidget(Panel);
    auto* flagGrid = new QGridLayout(flagBox);
    flagGrid->setContentsMargins(0, 0, 0, 0);
    // Creates a flag's check box and registers it in boxes_.flags, which is how setFlag, flag and
    // flagVisible find it. These boxes have no data source, so ticking one does not touch the row.
    auto addFlag = [&](SubjectFlag f, const QString& name, const QString& caption, int r, int c) {
        auto* b = new QCheckBox(caption, flagBox);
        b->setObjectName(name);
        boxes_.flags.insert(f, b);
        flagGrid->addWidget(b, r, c);
    };
    addFlag(SubjectFlag::Web, u"CBWeb"_s, u"Povolen pro zápis po webu"_s, 0, 0);
    addFlag(SubjectFlag::GroupSort, u"CBKrouzky"_s, u"Ve zkuš. zprávě třídění po kroužcích"_s, 0,
            1);
    addFlag(SubjectFlag::Repeat, u"CBOpakovat"_s, u"Lze předmět zapisovat opakovaně"_s, 1, 0);
    addFlag(SubjectFlag::AssignedPoints, u"CBPridBody"_s,
            QString::fromUtf16(kAssignedPointsCaption), 1, 1);
    addFlag(SubjectFlag::Attr1, u"CBAtr1"_s, u"1"_s, 2, 0);
    addFlag(SubjectFlag::Attr2, u"CBAtr2"_s, u"2"_s, 2, 1);
    addFlag(SubjectFlag::Attr3, u"CBAtr3"_s, u"3"_s, 3, 0);
    addFlag(SubjectFlag::Attr4, u"CBAtr4"_s, u"4"_s, 3, 1);
    addFlag(SubjectFlag::Attr6, u"CBAtr6"_s, u"6"_s, 4, 0);
    addFlag(SubjectFlag::Attr9, u"CBXXX"_s, u"XXX"_s, 4, 1);
    addFlag(SubjectFlag::Attr10, u"CBYYY"_s, u"YYY"_s, 5, 0);
    grid->addWidget(flagBox, row++, 0, 1, 6);

    DBEText1 = BoundEdit(Panel, u"DBEText1"_s, ds, u"PTEXT1"_s);
    label(u"Poznámka"_s, row);
    grid->addWidget(DBEText1, row++, 1, 1, 5);

    Bok = new QPushButton(u"&OK"_s, this);
    Bok->setObjectName(u"Bok"_s);
    // Buttons in a dialog are auto-default unless told otherwise, and Enter pressed in an edit
    // would then click one of them. Both buttons switch that off.
    Bok->setAutoDefault(false);
    BCancel = new QPushButton(u"&Návrat"_s, this);
    BCancel->setObjectName(u"BCancel"_s);
    BCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Bok);
    buttons->addWidget(BCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel);
    layout->addLayout(buttons);

    // The table through which the view methods find a control. DBECispr, DBEDruh, DBEText1 and the
    // two semester groups are not in it, so the controller cannot address them by SubjectControl;
    // they work through their data binding alone. A control that the controller is to read, fill
    // or focus needs an entry here.
    boxes_.controls = {{SubjectControl::Code, DBEPovinn},
                       {SubjectControl::Name, DBENazev},
                       {SubjectControl::EnglishName, DBEANazev},
                       {SubjectControl::Lecture1, DBEPr1},
                       {SubjectControl::Seminar1, DBECv1},
                       {SubjectControl::Points1, DBEBody1},
                       {SubjectControl::Credits1, DBEEBody1},
                       {SubjectControl::Lecture2, DBEPr2},
                       {SubjectControl::Seminar2, DBECv2},
                       {SubjectControl::Points2, DBEBody2},
                       {SubjectControl::Credits2, DBEEBody2},
                       {SubjectControl::Examination, DBEVTyp},
                       {SubjectControl::Institute, DBEGarant},
                       {SubjectControl::TeachingState, DBCBVyucovan},
                       {SubjectControl::Unit, DBCBVcem},
                       {SubjectControl::YearExtent, DBERozsahRok},
                       {SubjectControl::TeachingSubject, EditVMatka}};

    // Ties each code edit to its name label, its picker button and the one code list that serves
    // both.
    LinkCodeEdit(*DBEVTyp, LVTypNazev, BVTyp, QString::fromUtf16(kExaminationList));
    LinkCodeEdit(*DBEGarant, LGarantNazev, BGarant, QString::fromUtf16(kInstituteList));

    // The window closes only when BokClick returns true; otherwise it stays open with the user's
    // entries.
    connect(Bok, &QPushButton::clicked, this, [this] {
        if (controller_.BokClick())
            close(EditResult::Ok);
    });
    connect(BCancel, &QPushButton::clicked, this, [this] {
        controller_.BCancelClick();
        close(EditResult::Cancel);
    });
    connect(DBRGVSemPoc, &ui::TDBRadioGroup::Click, this,
            [this](int) { controller_.DBRGVSemPocClick(); });
    // editingFinished comes when the edit loses the focus and also when Enter is pressed in it, so
    // the handler can run without the user leaving the field.
    connect(EditVMatka, &QLineEdit::editingFinished, this,
            [this] { controller_.EditVMatkaExit(); });

    // Has to stay after the control table and the connections, because the controller may already
    // call the view from FormCreate.
    controller_.FormCreate();
    FormCreated();
}

TPredmetEdit::~TPredmetEdit() = default;

QString TPredmetEdit::text(SubjectControl control) const { return boxes_.Text(control); }

void TPredmetEdit::writeText(SubjectControl control, const QString& text)
{
    boxes_.WriteText(control, text);
}

int TPredmetEdit::itemIndex(SubjectControl control) const { return boxes_.ItemIndex(control); }

void TPredmetEdit::setCodeItems(SubjectControl control, const QStringList& codes,
                                const QStringList& names)
{
    boxes_.SetCodeItems(control, codes, names);
}

bool TPredmetEdit::flag(SubjectFlag flag) const { return boxes_.Flag(flag); }

void TPredmetEdit::setFlag(SubjectFlag flag, bool checked) { boxes_.SetFlag(flag, checked); }

bool TPredmetEdit::flagVisible(SubjectFlag flag) const { return boxes_.FlagVisible(flag); }

void TPredmetEdit::setFlagVisible(SubjectFlag flag, bool visible)
{
    boxes_.SetFlagVisible(flag, visible);
}

// Qt reports a child as disabled while its parent is, so this is false whenever Panel is disabled,
// even after setCodeEnabled(true).
bool TPredmetEdit::codeEnabled() const { return DBEPovinn->isEnabled(); }

void TPredmetEdit::setCodeEnabled(bool enabled) { DBEPovinn->setEnabled(enabled); }

void TPredmetEdit::setOkVisible(bool visible) { Bok->setVisible(visible); }

void TPredmetEdit::setPanelEnabled(bool enabled) { Panel->setEnabled(enabled); }

void TPredmetEdit::setSecondSemesterVisible(bool visible) { Panel2->setVisible(visible); }

// isVisible would be false until the window itself is on screen, and the controller may ask
// earlier. isHidden tells only whether the panel itself was hidden.
bool TPredmetEdit::secondSemesterVisible() const { return !Panel2->isHidden(); }

void TPredmetEdit::setHint(SubjectControl control, const QString& hint)
{
    boxes_.SetHint(control, hint);
}

void TPredmetEdit::resetEditColors() { ResetEditColors(*this); }

void TPredmetEdit::focus(SubjectControl control) { boxes_.Focus(control); }

void TPredmetEdit::message(const QString& text) { ShowMessageBox(text); }

// Runs the window and translates the dialog's code into an EditResult. Without a display to show
// windows on, it returns Cancel at once, so that callers take the path of an abandoned edit.
EditResult TPredmetEdit::showModal()
{
    if (!CanShowWindows()) {
        // Nobody could answer it: the log says which window it was, and nothing is saved.
        WriteLogLine(LogFileName, windowTitle());
        return EditResult::Cancel;
    }
    // Only a row open for writing gets a starting field: the code when it can be typed, otherwise
    // the name.
    if (record_.editing() || record_.inserting())
        (DBEPovinn->isEnabled() ? DBEPovinn : DBENazev)->setFocus();
    // Anything but accept counts as Cancel, including closing the dialog with Escape.
    return exec() == QDialog::Accepted ? EditResult::Ok : EditResult::Cancel;
}

// Within this class the name hides QWidget::close, so a call with an EditResult ends up here.
// accept and reject end the exec in showModal, which maps them back to Ok and Cancel.
void TPredmetEdit::close(EditResult result)
{
    if (result == EditResult::Ok)
        accept();
    else
        reject();
}

// --- the program's editor ------------------------------------------------------------------------

QString EditSubject(const QString& code, bool isNew, bool editable, QChar kind, int year)
{
    // The record is declared first so that it is destroyed last: the window and its controller
    // hold references to it, and the bound controls use its data source.
    TSubjectRecordDb record;
    TPredmetEdit form(record);
    return form.controller().EditSubject(code, isNew, editable, kind, year);
}

}  // namespace lumo
