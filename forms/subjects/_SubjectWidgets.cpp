/*
 * Builds the bound controls shared by the subject editors' windows and lets their rules reach
 * controls by SubjectControl and SubjectFlag instead of by widget. The builders give each widget
 * to its Qt parent, which deletes it, so the returned pointers are not to be deleted by the
 * caller. TSubjectControls owns nothing either: a window fills its two maps, and each method looks
 * the widget up again on every call.
 */
#include "forms/subjects/_SubjectWidgets.h"

#include "foundation/routines/_FieldAccess.h"
#include "platform/ui/DBControls.h"

#include <QCheckBox>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace lumo {

ui::TDBEdit* BoundEdit(QWidget* parent, const QString& name, ui::TDataSource& source,
                       const QString& field, bool upperCase)
{
    auto* e = new ui::TDBEdit(parent);
    e->setObjectName(name);
    e->SetDataSource(&source);
    e->SetDataField(field);
    if (upperCase)
        e->SetCharCase(ui::CharCase::Upper);
    return e;
}

QToolButton* CodePickerButton(QWidget* parent, const QString& name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(u"..."_s);
    return b;
}

namespace {

// Items and values are matched by position: the button at index i stands for values[i] in the
// field. There are as many columns as items, which puts the buttons in one row.
ui::TDBRadioGroup* radioGroup(QWidget* parent, const QString& name, const QString& title,
                              const QStringList& items, const QStringList& values,
                              ui::TDataSource& source, const QString& field)
{
    auto* g = new ui::TDBRadioGroup(parent);
    g->setObjectName(name);
    g->setTitle(title);
    g->SetItems(items);
    g->SetValues(values);
    g->SetColumns(static_cast<int>(items.size()));
    g->SetDataSource(&source);
    g->SetDataField(field);
    return g;
}

}  // namespace

ui::TDBRadioGroup* SemesterStartGroup(QWidget* parent, ui::TDataSource& source)
{
    return radioGroup(parent, u"DBRGVSemZac"_s, u" Předmět začíná v semestru "_s,
                      {u"zimním "_s, u"letním"_s, u"v obou"_s}, {u"1"_s, u"2"_s, u"3"_s}, source,
                      u"VSEMZAC"_s);
}

ui::TDBRadioGroup* SemesterCountGroup(QWidget* parent, ui::TDataSource& source)
{
    return radioGroup(parent, u"DBRGVSemPoc"_s, u" Kolik má semestrů "_s, {u"1"_s, u"2"_s},
                      {u"1"_s, u"2"_s}, source, u"VSEMPOC"_s);
}

QGroupBox* SemesterPanel(QWidget* parent, const QString& title, ui::TDataSource& source, int n,
                         std::array<ui::TDBEdit*, 4>& edits)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(u"Panel"_s + QString::number(n));
    auto* layout = new QHBoxLayout(box);
    const QString s = QString::number(n);
    // The semester number is part of each field name: for n = 2 the fields are VROZSAHPR2,
    // VROZSAHCV2, V2BODY and V2EBODY, and the first edit is named DBEVROZSAHPR2. Callers rely on
    // this order in edits.
    const std::array<std::pair<QString, QString>, 4> parts{{
        {u"předn."_s, u"VROZSAHPR"_s + s},
        {u"cvič."_s, u"VROZSAHCV"_s + s},
        {u"body"_s, u"V"_s + s + u"BODY"_s},
        {u"Ekredity"_s, u"V"_s + s + u"EBODY"_s},
    }};
    for (size_t i = 0; i < parts.size(); ++i) {
        layout->addWidget(new QLabel(parts[i].first, box));
        edits[i] = BoundEdit(box, u"DBE"_s + parts[i].second, source, parts[i].second);
        edits[i]->setMaximumWidth(60);
        layout->addWidget(edits[i]);
    }
    return box;
}

QString TSubjectControls::Text(SubjectControl control) const
{
    QWidget* w = Control(control);
    return w ? ControlField(w)->Text() : QString();
}

void TSubjectControls::WriteText(SubjectControl control, const QString& text)
{
    if (QWidget* w = Control(control))
        ControlField(w)->WriteText(text);
}

// A control missing from the map gives -1, the same answer as a combo with nothing chosen.
int TSubjectControls::ItemIndex(SubjectControl control) const
{
    QWidget* w = Control(control);
    return w ? ControlField(w)->ItemIndex() : -1;
}

void TSubjectControls::SetCodeItems(SubjectControl control, const QStringList& codes,
                                    const QStringList& names)
{
    // Only a bound combo takes items; a missing control or one of another type is passed over
    // silently.
    if (auto* combo = qobject_cast<ui::TDBComboBox*>(Control(control))) {
        combo->SetValues(codes);
        combo->SetItems(names);
    }
}

bool TSubjectControls::Flag(SubjectFlag flag) const
{
    const QCheckBox* b = FlagBox(flag);
    return b && b->isChecked();
}

void TSubjectControls::SetFlag(SubjectFlag flag, bool checked)
{
    if (QCheckBox* b = FlagBox(flag))
        b->setChecked(checked);
}

bool TSubjectControls::FlagVisible(SubjectFlag flag) const
{
    const QCheckBox* b = FlagBox(flag);
    // isHidden looks at the box's own state. isVisible would also be false while the window is not
    // shown yet, so a box meant to be shown would be reported as hidden.
    return b && !b->isHidden();
}

void TSubjectControls::SetFlagVisible(SubjectFlag flag, bool visible)
{
    if (QCheckBox* b = FlagBox(flag))
        b->setVisible(visible);
}

void TSubjectControls::SetHint(SubjectControl control, const QString& hint)
{
    if (QWidget* w = Control(control))
        w->setToolTip(hint);
}

void TSubjectControls::Focus(SubjectControl control) const
{
    // A disabled control is skipped, so the focus stays where it was.
    if (QWidget* w = Control(control); w && w->isEnabled())
        w->setFocus();
}

}  // namespace lumo
