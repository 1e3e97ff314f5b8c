#pragma once
// A scripted view of either subject editor for the tests: a bound control shows and takes its field
// of the row; the examination letters, the flags, the combos and the small groups are the view's
// own, and what the editor reports is collected.

#include "forms/subjects/_epredm.h"
#include "forms/subjects/_epredmcizi.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace lumo::test {

using namespace Qt::StringLiterals;

// A view of either editor: a bound control shows and takes its field of the row; the examination
// letters, the flags and the combos are the view's own.
class ScriptedEditorView : public TPredmetEditView, public TPredmetCiziEditView {
public:
    explicit ScriptedEditorView(TSubjectRecord& record) : record_(record) {}

    QString text(SubjectControl c) const override
    {
        const QString field = SubjectControlField(c);
        return field.isEmpty() ? own.value(c) : record_.value(field);
    }
    void writeText(SubjectControl c, const QString& t) override
    {
        const QString field = SubjectControlField(c);
        if (field.isEmpty())
            own[c] = t;
        else if (record_.editing() || record_.inserting())
            record_.setValue(field, t);
    }
    // Combos choose the item of their field's value.
    int itemIndex(SubjectControl c) const override
    {
        return record_.value(SubjectControlField(c)).isEmpty() ? -1 : 0;
    }
    void setCodeItems(SubjectControl, const QStringList&, const QStringList&) override {}
    bool flag(SubjectFlag f) const override { return flags.value(f); }
    void setFlag(SubjectFlag f, bool v) override { flags[f] = v; }
    bool flagVisible(SubjectFlag f) const override { return flagShown.value(f); }
    void setFlagVisible(SubjectFlag f, bool v) override { flagShown[f] = v; }
    bool codeEnabled() const override { return codeOn; }
    void setCodeEnabled(bool e) override { codeOn = e; }
    void setOkVisible(bool v) override { okOn = v; }
    void setOkEnabled(bool e) override { okOn = e; }
    void setPanelEnabled(bool e) override { panelOn = e; }
    void setSecondSemesterVisible(bool v) override { second = v; }
    bool secondSemesterVisible() const override { return second; }
    void setHint(SubjectControl, const QString& h) override { hint = h; }
    void resetEditColors() override {}
    void setCodeLabel(const QString& c) override { codeLabel = c; }
    void setChangedByVisible(bool v) override { changedBy = v; }
    void setSmallGroupVisible(bool v) override { groupPanel = v; }
    bool smallGroupVisible() const override { return groupPanel; }
    void setSmallGroupItems(const QStringList& i) override
    {
        groupItems = i;
        groupIndex = 0;
    }
    int smallGroupIndex() const override { return groupIndex; }
    void focus(SubjectControl c) override { focused = c; }
    void message(const QString& t) override { messages << t; }
    bool ask(const QString& q) override
    {
        questions << q;
        return answer;
    }
    EditResult showModal() override { return EditResult::Cancel; }
    void close(EditResult) override {}

    QMap<SubjectControl, QString> own;
    QMap<SubjectFlag, bool> flags, flagShown;
    bool codeOn = false, okOn = true, panelOn = true, second = false, changedBy = false;
    bool groupPanel = false, answer = false;
    QString hint, codeLabel;
    QStringList groupItems, messages, questions;
    int groupIndex = -1;
    SubjectControl focused = SubjectControl::None;

private:
    TSubjectRecord& record_;
};

}  // namespace lumo::test
