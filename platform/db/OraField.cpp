/*
 * Gives typed access to one column of a query while keeping only the column's description, not its
 * value. Each read asks the query through Value() and converts the result, and writes, old values
 * and the column's position go to the query as well. The query pointer is used unchecked, so the
 * query must outlive its fields.
 */
#include "platform/db/OraField.h"

#include "platform/db/OraQuery.h"
#include "platform/db/OraValue.h"

#include <limits>

namespace ora {

namespace {

// A float gets room beyond its digits: precision 10 with scale 2 gives 12, with scale 0 it gives
// 11. A size or precision of 0 or less counts as unknown and takes the fixed width.
int defaultDisplayWidth(DataType type, int size, int precision, int scale)
{
    switch (type) {
    case DataType::String:
        return size > 0 ? size : 20;
    case DataType::Integer:
        return precision > 0 ? precision + 1 : 11;
    case DataType::Float:
        return precision > 0 ? precision + (scale ? 2 : 1) : 10;
    case DataType::Date:
        return 19;
    case DataType::Boolean:
        return 5;
    default:
        return 10;
    }
}

}  // namespace

TOraField::TOraField(TOraQuery* query, int slot, bool calculated, const QString& name,
                     DataType type, int size, int precision, int scale)
    : query_(query),
      slot_(slot),
      calculated_(calculated),
      name_(name),
      type_(type),
      size_(size),
      precision_(precision),
      scale_(scale),
      displayWidth_(defaultDisplayWidth(type, size, precision, scale)),
      displayLabel_(name)
{}

QVariant TOraField::Value() const { return query_->fieldValue(*this); }
bool TOraField::IsNull() const { return Value().isNull(); }
QString TOraField::AsString() const { return VariantToString(Value(), type_); }
qint64 TOraField::AsLargeInt() const { return VariantToLargeInt(Value()); }

int TOraField::AsInteger() const
{
    const qint64 v = AsLargeInt();
    // Checked before the cast, so 2147483648 throws instead of turning into another number. The
    // name is filled in last, so a "%1" inside it stays as it is.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw EDatabaseError(
            QStringLiteral("Value %1 of field '%2' does not fit an integer").arg(v).arg(name_));
    return static_cast<int>(v);
}

double TOraField::AsFloat() const { return VariantToFloat(Value()); }
QDateTime TOraField::AsDateTime() const { return VariantToDateTime(Value()); }
bool TOraField::AsBoolean() const { return VariantToBoolean(Value()); }
QVariant TOraField::OldValue() const { return query_->oldFieldValue(*this); }
void TOraField::SetValue(const QVariant& v) { query_->setFieldValue(*this, v); }
int TOraField::Index() const { return query_->fieldPosition(this); }
void TOraField::SetIndex(int i) { query_->moveField(this, i); }

}  // namespace ora
