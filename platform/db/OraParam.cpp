/*
 * Holds the values that are bound to a statement, converts them on reading and keeps the parameter
 * list in step with the statement's bind names. A TOraParam stores a scalar in value_ and array or
 * table items in items_, side by side, and type_ governs both. SetValue and SetItemValue let a
 * value settle a still unknown type, while the typed setters impose theirs. TOraParams owns its
 * parameters through pointers, so growing the list does not move them.
 */
#include "platform/db/OraParam.h"

#include "platform/db/OraValue.h"

#include <algorithm>
#include <limits>

namespace ora {

TOraParam::TOraParam(const QString& name, DataType type, ParamDirection direction)
    : name_(name), type_(type), direction_(direction)
{}

void TOraParam::adoptType(const QVariant& v)
{
    // A type that is already set stays, even when a later value is of another kind.
    if (type_ == DataType::Unknown)
        type_ = DataTypeOfVariant(v);
}

void TOraParam::SetValue(const QVariant& v)
{
    adoptType(v);
    value_ = v;
}

bool TOraParam::IsNull() const
{
    if (table_)
        return items_.empty();
    // value_ is kept as it was given, so null is decided on its converted form, not on the raw
    // variant.
    return CoerceVariant(value_, type_).isNull();
}

void TOraParam::Clear()
{
    // Type, direction, size and the table flag survive.
    value_ = QVariant();
    items_.clear();
}

QString TOraParam::AsString() const { return VariantToString(value_, type_); }
qint64 TOraParam::AsLargeInt() const { return VariantToLargeInt(value_); }

int TOraParam::AsInteger() const
{
    const qint64 v = AsLargeInt();
    // Checked in 64 bits before narrowing, so 2147483648 throws instead of turning negative.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw EDatabaseError(
            QStringLiteral("Value %1 of parameter '%2' does not fit an integer").arg(v).arg(name_));
    return static_cast<int>(v);
}

double TOraParam::AsFloat() const { return VariantToFloat(value_); }
QDateTime TOraParam::AsDateTime() const { return VariantToDateTime(value_); }
bool TOraParam::AsBoolean() const { return VariantToBoolean(value_); }

void TOraParam::SetAsString(const QString& v)
{
    if (type_ != DataType::Clob)
        type_ = DataType::String;
    value_ = v;
}

void TOraParam::SetAsInteger(qint64 v)
{
    type_ = DataType::Integer;
    value_ = QVariant::fromValue(v);
}

void TOraParam::SetAsFloat(double v)
{
    type_ = DataType::Float;
    value_ = v;
}

void TOraParam::SetAsDateTime(const QDateTime& v)
{
    type_ = DataType::Date;
    value_ = v;
}

void TOraParam::SetAsBoolean(bool v)
{
    type_ = DataType::Boolean;
    value_ = v;
}

// A negative length counts as 0; growing adds null items and shrinking drops the last ones.
void TOraParam::SetLength(int n) { items_.resize(static_cast<size_t>(n < 0 ? 0 : n)); }

QVariant TOraParam::ItemValue(int i) const
{
    if (i < 0 || i >= Length())
        return {};
    return items_[static_cast<size_t>(i)];
}

void TOraParam::SetItemValue(int i, const QVariant& v)
{
    if (i < 0)
        throw EDatabaseError(
            QStringLiteral("Item index %1 of parameter '%2' is negative").arg(i).arg(name_));
    // Setting item 4 of a list of 2 makes its length 5, with items 2 and 3 null.
    if (i >= Length())
        items_.resize(static_cast<size_t>(i) + 1);
    adoptType(v);
    items_[static_cast<size_t>(i)] = v;
}

QString TOraParam::ItemAsString(int i) const { return VariantToString(ItemValue(i), type_); }

// ---------------------------------------------------------------------------------------------

TOraParam* TOraParams::FindParam(const QString& name)
{
    for (auto& p : params_)
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

const TOraParam* TOraParams::FindParam(const QString& name) const
{
    return const_cast<TOraParams*>(this)->FindParam(name);
}

TOraParam& TOraParams::ParamByName(const QString& name)
{
    if (TOraParam* p = FindParam(name))
        return *p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

TOraParam& TOraParams::CreateParam(DataType type, const QString& name, ParamDirection direction)
{
    TOraParam* p = FindParam(name);
    if (!p) {
        params_.push_back(std::make_unique<TOraParam>(name, type, direction));
        return *params_.back();
    }
    // The existing object is reused, so its value and size stay and references to it remain valid.
    p->SetDataType(type);
    p->SetParamType(direction);
    return *p;
}

void TOraParams::Remove(const QString& name)
{
    for (auto it = params_.begin(); it != params_.end(); ++it) {
        if ((*it)->Name().compare(name, Qt::CaseInsensitive) == 0) {
            params_.erase(it);
            return;
        }
    }
}

void TOraParams::SyncNames(const QStringList& names)
{
    std::vector<std::unique_ptr<TOraParam>> next;
    next.reserve(static_cast<size_t>(names.size()));
    for (const QString& n : names) {
        // Entries already moved to next are null pointers and must be skipped. A name listed twice
        // therefore gets the old parameter first and a fresh one second.
        auto it = std::find_if(params_.begin(), params_.end(), [&](const auto& p) {
            return p && p->Name().compare(n, Qt::CaseInsensitive) == 0;
        });
        if (it != params_.end())
            next.push_back(std::move(*it));
        else
            next.push_back(std::make_unique<TOraParam>(n));
    }
    // Parameters whose names are gone are destroyed here, which ends references to them.
    params_ = std::move(next);
}

}  // namespace ora
