#include "forms/subjects/_epredmcizi_form.h"

#include "forms/subjects/_SubjectCodeLists_form.h"
#include "forms/subjects/_SubjectWidgets.h"

#include "foundation/codelist/_NumCombo.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/routines/_FieldAccess.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/util/_PROC_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

struct ForeignEditorSlot {
    std::unique_ptr<TForeignSubjectRecordDb> record;
    std::unique_ptr<TPredmetCiziEdit> form;
};

ForeignEditorSlot& EditorSlot()
{
    static ForeignEditorSlot slot;
    return slot;
}

// One examination letter of a semester: the letter's edit, its name and its picker button.
QLineEdit* examinationEdit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(1);
    e->setMaximumWidth(40);
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text)
            e->setText(upper);
    });
    return e;
}

}  // namespace

TPredmetCiziEdit::TPredmetCiziEdit(TForeignSubjectRecordDb& record, QWidget* parent)
    : TQuorelForm(parent), record_(record), controller_(*this, record)
{
    setObjectName(u"PredmetCiziEdit"_s);
    setWindowTitle(QString::fromUtf16(kForeignEditCaption));
    ui::TDataSource& ds = record_.Source();

    Panel = new QWidget(this);
    Panel->setObjectName(u"Panel"_s);
    auto* grid = new QGridLayout(Panel);
    int row = 0;
    auto label = [&](const QString& text, int r, int c = 0) {
        auto* l = new QLabel(text, Panel);
        grid->addWidget(l, r, c);
        return l;
    };

    LPovinn = new QLabel(Panel);
    LPovinn->setObjectName(u"LPovinn"_s);
    QFont bold = LPovinn->font();
    bold.setBold(true);
    LPovinn->setFont(bold);
    label(u"Kód"_s, row);
    grid->addWidget(LPovinn, row++, 1, 1, 2);

    DBENazev = BoundEdit(Panel, u"DBENazev"_s, ds, u"PNAZEV"_s);
    label(u"Název"_s, row);
    grid->addWidget(DBENazev, row++, 1, 1, 5);
    DBEANazev = BoundEdit(Panel, u"DBEANazev"_s, ds, u"PANAZEV"_s);
    label(u"Anglický název"_s, row);
    grid->addWidget(DBEANazev, row++, 1, 1, 5);

    rgVSemZac = SemesterStartGroup(Panel, ds);
    rgVSemZac->setObjectName(u"rgVSemZac"_s);
    rgVSemZac->setEnabled(false);
    rgVSemPoc = SemesterCountGroup(Panel, ds);
    rgVSemPoc->setObjectName(u"rgVSemPoc"_s);
    grid->addWidget(rgVSemZac, row, 0, 1, 3);
    grid->addWidget(rgVSemPoc, row++, 3, 1, 3);

    // Each semester's numbers with the letter of its examination.
    auto semester = [&](const QString& title, int n, std::array<ui::TDBEdit*, 4>& edits,
                        QLineEdit*& letter, QLabel*& name, QToolButton*& picker) {
        QGroupBox* box = SemesterPanel(Panel, title, ds, n, edits);
        auto* line = qobject_cast<QHBoxLayout*>(box->layout());
        const QString s = QString::number(n);
        letter = examinationEdit(box, u"EVTyp"_s + s);
        name = new QLabel(box);
        name->setObjectName(u"LVTyp"_s + s);
        picker = CodePickerButton(box, u"BVTyp"_s + s);
        line->addWidget(new QLabel(u"Examinace"_s, box));
        line->addWidget(letter);
        line->addWidget(picker);
        line->addWidget(name, 1);
        LinkCodeEdit(*letter, name, picker, QString::fromUtf16(kForeignExaminationList));
        return box;
    };
    std::array<ui::TDBEdit*, 4> first{};
    std::array<ui::TDBEdit*, 4> second{};
    QWidget* panel1 = semester(u"&1. semestr"_s, 1, first, EVTyp1, LVTyp1, BVTyp1);
    Panel2 = semester(u"&2. semestr"_s, 2, second, EVTyp2, LVTyp2, BVTyp2);
    DBEPr1 = first[0];
    DBECv1 = first[1];
    DBEBody1 = first[2];
    DBEEBody1 = first[3];
    DBEPr2 = second[0];
    DBECv2 = second[1];
    DBEBody2 = second[2];
    DBEEBody2 = second[3];
    grid->addWidget(panel1, row++, 0, 1, 6);
    grid->addWidget(Panel2, row++, 0, 1, 6);

    auto codeRow = [&](const QString& caption, const QString& name, const QString& field,
                       const char16_t* list, ui::TDBEdit*& edit, QLabel*& nameBox,
                       QToolButton*& picker) {
        edit = BoundEdit(Panel, u"DBE"_s + name, ds, field, true);
        nameBox = new QLabel(Panel);
        nameBox->setObjectName(u"L"_s + name);
        picker = CodePickerButton(Panel, u"B"_s + name);
        label(caption, row);
        grid->addWidget(edit, row, 1);
        grid->addWidget(picker, row, 2);
        grid->addWidget(nameBox, row++, 3, 1, 3);
        LinkCodeEdit(*edit, nameBox, picker, QString::fromUtf16(list));
    };
    codeRow(u"Stát VŠ"_s, u"Stat"_s, u"PSTAT"_s, kStateList, DBEStat, LStat, BStat);
    codeRow(u"Kód české VŠ/VOŠ"_s, u"CiziFak"_s, u"PCIZIFAK"_s, kCzechUniversityList, DBECiziFak,
            LCiziFak, BCiziFak);
    DBEProFak = BoundEdit(Panel, u"DBEProFak"_s, ds, u"PPROFAK"_s);
    label(u"Název zahraniční VŠ"_s, row);
    grid->addWidget(DBEProFak, row++, 1, 1, 5);

    DBCBJazyk = new ui::TDBComboBox(Panel);
    DBCBJazyk->setObjectName(u"DBCBJazyk"_s);
    DBCBJazyk->SetDataSource(&ds);
    DBCBJazyk->SetDataField(u"PVYJAZYK"_s);
    label(u"Jazyk výuky"_s, row);
    grid->addWidget(DBCBJazyk, row++, 1, 1, 2);

    auto* flagBox = new QWidget(Panel);
    auto* flagLine = new QHBoxLayout(flagBox);
    flagLine->setContentsMargins(0, 0, 0, 0);
    const std::array<std::pair<SubjectFlag, QString>, 7> flagCaptions{{
        {SubjectFlag::Attr1, u"1"_s},
        {SubjectFlag::Attr2, u"2"_s},
        {SubjectFlag::Attr3, u"3"_s},
        {SubjectFlag::Attr4, u"4"_s},
        {SubjectFlag::Attr6, u"6"_s},
        {SubjectFlag::Attr9, u"XXX"_s},
        {SubjectFlag::Attr10, u"YYY"_s},
    }};
    for (const auto& [f, caption] : flagCaptions) {
        auto* b = new QCheckBox(caption, flagBox);
        b->setObjectName(u"CB"_s + SubjectFlagField(f));
        boxes_.flags.insert(f, b);
        flagLine->addWidget(b);
    }
    flagLine->addStretch(1);
    grid->addWidget(flagBox, row++, 0, 1, 6);

    DBEText1 = BoundEdit(Panel, u"DBEText1"_s, ds, u"PTEXT1"_s);
    label(u"Poznámka"_s, row);
    grid->addWidget(DBEText1, row++, 1, 1, 5);

    PanelKdo = new QWidget(Panel);
    PanelKdo->setObjectName(u"PanelKdo"_s);
    auto* kdoLine = new QHBoxLayout(PanelKdo);
    kdoLine->setContentsMargins(0, 0, 0, 0);
    DBTKdo = new ui::TDBText(PanelKdo);
    DBTKdo->setObjectName(u"DBTKdo"_s);
    DBTKdo->SetDataSource(&ds);
    DBTKdo->SetDataField(u"PKDO"_s);
    DBTDt = new ui::TDBText(PanelKdo);
    DBTDt->setObjectName(u"DBTDt"_s);
    DBTDt->SetDataSource(&ds);
    DBTDt->SetDataField(u"PDT"_s);
    kdoLine->addWidget(new QLabel(u"Změnil"_s, PanelKdo));
    kdoLine->addWidget(DBTKdo);
    kdoLine->addWidget(DBTDt);
    kdoLine->addStretch(1);
    grid->addWidget(PanelKdo, row++, 0, 1, 6);

    PanelPskup = new QWidget(this);
    PanelPskup->setObjectName(u"PanelPskup"_s);
    auto* pskupLine = new QHBoxLayout(PanelPskup);
    pskupLine->addWidget(new QLabel(u"Předmět zařadit do malé skupiny"_s, PanelPskup));
    CBPskup = new QComboBox(PanelPskup);
    CBPskup->setObjectName(u"CBPskup"_s);
    pskupLine->addWidget(CBPskup, 1);

    bOK = new QPushButton(u"&OK"_s, this);
    bOK->setObjectName(u"bOK"_s);
    bOK->setAutoDefault(false);
    bCancel = new QPushButton(u"&Návrat"_s, this);
    bCancel->setObjectName(u"bCancel"_s);
    bCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel);
    layout->addWidget(PanelPskup);
    layout->addLayout(buttons);

    boxes_.controls = {
        {SubjectControl::Name, DBENazev},         {SubjectControl::EnglishName, DBEANazev},
        {SubjectControl::Lecture1, DBEPr1},       {SubjectControl::Seminar1, DBECv1},
        {SubjectControl::Points1, DBEBody1},      {SubjectControl::Credits1, DBEEBody1},
        {SubjectControl::Lecture2, DBEPr2},       {SubjectControl::Seminar2, DBECv2},
        {SubjectControl::Points2, DBEBody2},      {SubjectControl::Credits2, DBEEBody2},
        {SubjectControl::Examination1, EVTyp1},   {SubjectControl::Examination2, EVTyp2},
        {SubjectControl::State, DBEStat},         {SubjectControl::CzechUniversity, DBECiziFak},
        {SubjectControl::ForeignName, DBEProFak}, {SubjectControl::Language, DBCBJazyk}};

    connect(bOK, &QPushButton::clicked, this, [this] {
        if (const std::optional<EditResult> r = controller_.bOKClick())
            close(*r);
    });
    connect(bCancel, &QPushButton::clicked, this, [this] {
        controller_.bCancelClick();
        close(EditResult::Cancel);
    });
    connect(rgVSemPoc, &ui::TDBRadioGroup::Click, this,
            [this](int) { controller_.rgVSemPocClick(); });

    controller_.FormCreate();
    FormCreated();
}

TPredmetCiziEdit::~TPredmetCiziEdit() = default;

QString TPredmetCiziEdit::text(SubjectControl control) const { return boxes_.Text(control); }

void TPredmetCiziEdit::writeText(SubjectControl control, const QString& text)
{
    boxes_.WriteText(control, text);
}

int TPredmetCiziEdit::itemIndex(SubjectControl control) const { return boxes_.ItemIndex(control); }

void TPredmetCiziEdit::setCodeItems(SubjectControl control, const QStringList& codes,
                                    const QStringList& names)
{
    boxes_.SetCodeItems(control, codes, names);
}

bool TPredmetCiziEdit::flag(SubjectFlag flag) const { return boxes_.Flag(flag); }

void TPredmetCiziEdit::setFlag(SubjectFlag flag, bool checked) { boxes_.SetFlag(flag, checked); }

void TPredmetCiziEdit::setFlagVisible(SubjectFlag flag, bool visible)
{
    boxes_.SetFlagVisible(flag, visible);
}

void TPredmetCiziEdit::setCodeLabel(const QString& code) { LPovinn->setText(code); }

void TPredmetCiziEdit::setChangedByVisible(bool visible) { PanelKdo->setVisible(visible); }

void TPredmetCiziEdit::setPanelEnabled(bool enabled) { Panel->setEnabled(enabled); }

void TPredmetCiziEdit::setOkEnabled(bool enabled) { bOK->setEnabled(enabled); }

void TPredmetCiziEdit::setSecondSemesterVisible(bool visible) { Panel2->setVisible(visible); }

bool TPredmetCiziEdit::secondSemesterVisible() const { return !Panel2->isHidden(); }

void TPredmetCiziEdit::setSmallGroupVisible(bool visible) { PanelPskup->setVisible(visible); }

bool TPredmetCiziEdit::smallGroupVisible() const { return !PanelPskup->isHidden(); }

void TPredmetCiziEdit::setSmallGroupItems(const QStringList& items)
{
    CBPskup->clear();
    CBPskup->addItems(items);
    CBPskup->setCurrentIndex(items.isEmpty() ? -1 : 0);
    FitComboDropDownWidth(CBPskup);
}

int TPredmetCiziEdit::smallGroupIndex() const { return CBPskup->currentIndex(); }

void TPredmetCiziEdit::focus(SubjectControl control) { boxes_.Focus(control); }

void TPredmetCiziEdit::message(const QString& text) { ShowMessageBox(text); }

bool TPredmetCiziEdit::ask(const QString& question) { return AskYesNo(question, true); }

EditResult TPredmetCiziEdit::showModal()
{
    if (!CanShowWindows()) {
        // Nobody could answer it: the log says which window it was, and nothing is saved.
        WriteLogLine(LogFileName, windowTitle());
        return EditResult::Cancel;
    }
    return exec() == QDialog::Accepted ? EditResult::Ok : EditResult::Cancel;
}

void TPredmetCiziEdit::close(EditResult result)
{
    if (result == EditResult::Ok)
        accept();
    else
        reject();
}

void TPredmetCiziEdit::showEvent(QShowEvent* e)
{
    TQuorelForm::showEvent(e);
    if (record_.editing() || record_.inserting())
        DBENazev->setFocus();
}

// --- the program's editor ------------------------------------------------------------------------

TPredmetCiziEdit& PredmetCiziEdit()
{
    ForeignEditorSlot& slot = EditorSlot();
    if (!slot.form) {
        slot.record = std::make_unique<TForeignSubjectRecordDb>();
        slot.form = std::make_unique<TPredmetCiziEdit>(*slot.record);
        // Gone with the application, before the widgets' platform goes.
        qAddPostRoutine(DestroyPredmetCiziEdit);
    }
    return *slot.form;
}

void DestroyPredmetCiziEdit()
{
    ForeignEditorSlot& slot = EditorSlot();
    slot.form.reset();
    slot.record.reset();
}

QString EditForeignSubject(const QString& code, bool isNew, bool editable, const QString& plan,
                           int year, QChar kind)
{
    return PredmetCiziEdit().controller().EditForeignSubject(code, isNew, editable, plan, year,
                                                             kind);
}

QString NewForeignSubjectCode()
{
    return ForeignSubjectCode(NextSequence(nullptr, QString::fromUtf16(kForeignCodeSequence)));
}

}  // namespace lumo
