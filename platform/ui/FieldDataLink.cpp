/*
 * Notifications from the data source and writes from the control meet here on one cached field
 * pointer and one kept error text. Opening, closing and data set changes look the field up again
 * before the callbacks run, so these never see a stale pointer. A write that does not convert
 * leaves its text behind, and UpdateData throws it at the next post unless something clears it
 * first.
 */
#include "platform/ui/FieldDataLink.h"

#include "platform/ui/ErrorReport.h"

namespace ui {

TFieldDataLink::TFieldDataLink(QWidget* control) : control_(control) {}

void TFieldDataLink::SetFieldName(const QString& name)
{
    if (name == fieldName_)
        return;
    fieldName_ = name;
    reported_ = false;
    pending_.clear();
    resolve();
    changed();
}

QVariant TFieldDataLink::Value() const
{
    if (!field_)
        return {};
    return field_->Value();
}

bool TFieldDataLink::CanModify() const
{
    const TDataSource* ds = DataSource();
    if (!field_ || !ds || !ds->CanModify() || field_->ReadOnly() || field_->Calculated())
        return false;
    return ds->Editing() || ds->AutoEdit;
}

bool TFieldDataLink::Edit()
{
    if (!CanModify())
        return false;
    if (!DataSource()->Editing()) {
        try {
            DataSource()->Edit();
        } catch (const ora::EDatabaseError& e) {
            ReportError(e.message());
            return false;
        }
    }
    return DataSource()->Editing();
}

bool TFieldDataLink::Write(const QVariant& value)
{
    // CanModify already saw a field, but entering edit calls out to the data source, so the
    // pointer is tested again before use.
    if (!Edit() || !field_)
        return false;
    try {
        field_->SetValue(value);
    } catch (const ora::EDatabaseError& e) {
        pending_ = e.message();
        return false;
    }
    pending_.clear();
    DataSource()->FieldChanged(field_, this);
    return true;
}

void TFieldDataLink::resolve()
{
    ora::TOraQuery* q = DataSet();
    field_ = Active() && q && !fieldName_.isEmpty() ? q->FindField(fieldName_) : nullptr;
    if (field_ || !Active() || fieldName_.isEmpty() || reported_)
        return;
    // Set before reporting, and cleared only when SetFieldName gets a different name, so reopening
    // the query does not repeat the message.
    reported_ = true;
    const QString name = control_ ? control_->objectName() : QString();
    const QString text = QStringLiteral("Field '%1' not found").arg(fieldName_);
    ReportError(name.isEmpty() ? text : name + QStringLiteral(": ") + text);
}

void TFieldDataLink::changed()
{
    if (OnDataChange)
        OnDataChange();
    if (OnStateChange)
        OnStateChange();
}

void TFieldDataLink::ActiveChanged()
{
    pending_.clear();
    resolve();
    changed();
}

void TFieldDataLink::DataSetChanged()
{
    pending_.clear();
    resolve();
    changed();
}

void TFieldDataLink::RecordChanged(ora::TOraField* field)
{
    if (field && field != field_)
        return;
    // Null stands for any value, as after a post or cancel, so the kept text is outdated; a change
    // naming this field leaves it.
    if (!field)
        pending_.clear();
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::DataSetScrolled()
{
    pending_.clear();
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::EditingChanged()
{
    if (OnStateChange)
        OnStateChange();
}

void TFieldDataLink::UpdateData()
{
    if (!pending_.isEmpty())
        throw ora::EDatabaseError(pending_);
}

}  // namespace ui
