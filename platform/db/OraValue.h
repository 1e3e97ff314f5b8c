#pragma once
// Value rules shared by parameters and fields: Oracle's "no date" and the conversions between the
// program's Qt values and the data types of the layer.

#include "platform/db/OraTypes.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace ora {

// The program's "date 0" (30.12.1899 00:00:00): a date-time that stands for no date. It binds as NULL
// and a NULL date reads as it.
QDateTime ZeroDateTime();
// True for date 0 and for an invalid date-time.
bool IsZeroDateTime(const QDateTime& dt);

// The data type a value of this variant type has when nothing declared one.
DataType DataTypeOfVariant(const QVariant& v);

// The decimal separator of numbers written as text (AsString of a float), as the program's format
// settings give it; "." until set. Reading accepts both "." and ",".
QChar DecimalSeparator();
void SetDecimalSeparator(QChar c);
// A float as the program writes one: 15 significant digits, "1E20" style exponents.
QString FloatToText(double d);

// Conversions with the program's rules (a NULL gives 0, "" or date 0; a text that is not a number
// throws EDatabaseError).
QString VariantToString(const QVariant& v, DataType type);
qint64 VariantToLargeInt(const QVariant& v);
double VariantToFloat(const QVariant& v);
QDateTime VariantToDateTime(const QVariant& v);
bool VariantToBoolean(const QVariant& v);

// Converts v to the variant type that holds values of `type` (qint64, double, QDateTime, QString,
// bool, QByteArray); a NULL, an empty text and date 0 give a NULL variant. Throws EDatabaseError when
// the value does not convert.
QVariant CoerceVariant(const QVariant& v, DataType type);

}  // namespace ora
