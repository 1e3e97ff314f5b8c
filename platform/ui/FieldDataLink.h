#pragma once
// The link of one control to one field of a data source's query: finds the field (a field that the
// query does not have is reported once and the control stays empty), says whether the control may
// change it, puts the query into edit at the first change and writes the value into the query's edit
// buffer. A value that does not convert to the field's type is kept back and refuses the next post.

#include "platform/ui/DataSource.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace ui {

class TFieldDataLink : public TDataLink {
public:
    // The control's object name starts the reports.
    explicit TFieldDataLink(QWidget* control);

    void SetFieldName(const QString& name);
    const QString& FieldName() const { return fieldName_; }
    // The bound field; null while the query is closed or does not have it.
    ora::TOraField* Field() const { return field_; }
    // The field's value in the current row (NULL without a field or a row).
    QVariant Value() const;

    // The control may write: an open, writable query, a field that is neither read-only nor
    // calculated, and edit state or AutoEdit.
    bool CanModify() const;
    // Puts the query into edit (a no-op while editing); false when the control may not write.
    bool Edit();
    // Edit, then the value into the field; false when the control may not write or the value does
    // not convert (it is then kept back as PendingError).
    bool Write(const QVariant& value);
    const QString& PendingError() const { return pending_; }
    void ClearPending() { pending_.clear(); }

    // The control shows the field's value again (a move, an open, a change by another control).
    std::function<void()> OnDataChange;
    // The control's writability may have changed (edit state, open, close).
    std::function<void()> OnStateChange;

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void RecordChanged(ora::TOraField* field) override;
    void DataSetScrolled() override;
    void EditingChanged() override;
    void UpdateData() override;

private:
    void resolve();
    void changed();

    QPointer<QWidget> control_;
    QString fieldName_;
    ora::TOraField* field_ = nullptr;
    bool reported_ = false;
    QString pending_;
};

}  // namespace ui
