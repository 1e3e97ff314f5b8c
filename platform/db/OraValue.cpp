/*
 * Converts variants between the program's data types with Oracle's and the program's conventions,
 * such as empty text as null and day 0 as an empty date. The VariantTo functions turn null into a
 * neutral value (empty text, 0, false or date 0) and raise EDatabaseError for input they cannot
 * read. CoerceVariant builds on them but keeps null as null, so a missing value does not turn into
 * a zero. DataTypeOfVariant sorts the variant's own type into the program's types and steers most
 * of these choices.
 */
#include "platform/db/OraValue.h"

#include <cmath>
#include <limits>

namespace ora {

namespace {
// Shared by the whole process. It affects output from FloatToText; VariantToFloat reads a point or
// a comma whatever is set here.
QChar gDecimalSeparator = QLatin1Char('.');
}

QChar DecimalSeparator() { return gDecimalSeparator; }
void SetDecimalSeparator(QChar c) { gDecimalSeparator = c; }

QString FloatToText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NAN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 gives 0.3.
    QString t = QString::number(d, 'g', 15);
    const qsizetype e = t.indexOf(QLatin1Char('e'));
    // Going through toInt drops the plus sign and leading zeros: 1e+20 becomes 1E20 and 1.5e-07
    // becomes 1.5E-7.
    if (e >= 0)
        t = t.left(e) + QLatin1Char('E') + QString::number(t.mid(e + 1).toInt());
    if (gDecimalSeparator != QLatin1Char('.'))
        t.replace(QLatin1Char('.'), gDecimalSeparator);
    return t;
}

QDateTime ZeroDateTime() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

bool IsZeroDateTime(const QDateTime& dt)
{
    // An invalid date counts as zero too, so callers need no separate test.
    return !dt.isValid() || (dt.date() == QDate(1899, 12, 30) && dt.time() == QTime(0, 0));
}

DataType DataTypeOfVariant(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return DataType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return DataType::Float;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return DataType::Date;
    case QMetaType::Bool:
        return DataType::Boolean;
    // Byte arrays are classed as Blob here, yet isTextual accepts them, so the numeric, date and
    // boolean conversions still parse their content as text.
    case QMetaType::QByteArray:
        return DataType::Blob;
    case QMetaType::QString:
    case QMetaType::QChar:
        return DataType::String;
    default:
        return DataType::Unknown;
    }
}

namespace {

[[noreturn]] void notA(const QString& what, const QVariant& v)
{
    throw EDatabaseError(QStringLiteral("'%1' is not a valid %2 value").arg(v.toString(), what));
}

bool isTextual(const QVariant& v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QChar
           || v.typeId() == QMetaType::QByteArray;
}

QDateTime toDateTime(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (isTextual(v)) {
        const QString s = v.toString().trimmed();
        // The first format that fits wins, day before month. The one-letter forms take unpadded
        // input such as 5.3.2024 7:30, and a format without a time gives midnight.
        for (const char* f :
             {"dd.MM.yyyy HH:mm:ss", "d.M.yyyy H:mm:ss", "dd.MM.yyyy HH:mm", "d.M.yyyy H:mm",
              "dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
            QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(f));
            if (dt.isValid())
                return dt;
        }
        notA(QStringLiteral("date and time"), v);
    }
    if (DataTypeOfVariant(v) == DataType::Integer || DataTypeOfVariant(v) == DataType::Float) {
        // a day count from date 0, fractions being the time of day
        const double d = v.toDouble();
        // Rounding down keeps the time of day positive: 2.25 is day 2 plus 21600000 ms, 1900-01-01
        // 06:00, and -0.25 is day -1 plus 0.75, 1899-12-29 18:00.
        const double days = std::floor(d);
        const qint64 ms = std::llround((d - days) * 86400000.0);
        return ZeroDateTime().addDays(static_cast<qint64>(days)).addMSecs(ms);
    }
    notA(QStringLiteral("date and time"), v);
}

}  // namespace

// The type matters for date 0 alone: as a Date it gives empty text, otherwise 30.12.1899.
QString VariantToString(const QVariant& v, DataType type)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToText(v.toDouble());
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const QDateTime dt = toDateTime(v);
        if (IsZeroDateTime(dt) && type == DataType::Date)
            return {};
        // as the program's short date and long time formats give it; the time only when there is one
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd.MM.yyyy"));
        return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

qint64 VariantToLargeInt(const QVariant& v)
{
    if (v.isNull())
        return 0;
    switch (DataTypeOfVariant(v)) {
    case DataType::Integer:
        return v.toLongLong();
    case DataType::Float: {
        const double d = v.toDouble();
        // The bound lies just under the 64-bit limit of about 9.223e18, so the cast below cannot
        // overflow; NaN and infinity are refused as well.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
            notA(QStringLiteral("integer"), v);
        // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
        return static_cast<qint64>(std::nearbyint(d));  // to even, as the program's Round does
    }
    case DataType::Boolean:
        return v.toBool() ? 1 : 0;
    default:
        break;
    }
    if (isTextual(v)) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return 0;
        bool ok = false;
        // Text must be a whole number: "2.0" raises, although the floating-point value 2.0
        // converts.
        const qint64 n = s.toLongLong(&ok);
        if (ok)
            return n;
        notA(QStringLiteral("integer"), v);
    }
    notA(QStringLiteral("integer"), v);
}

double VariantToFloat(const QVariant& v)
{
    if (v.isNull())
        return 0;
    switch (DataTypeOfVariant(v)) {
    case DataType::Integer:
    case DataType::Float:
        return v.toDouble();
    case DataType::Boolean:
        return v.toBool() ? 1 : 0;
    default:
        break;
    }
    if (isTextual(v)) {
        QString s = v.toString().trimmed();
        if (s.isEmpty())
            return 0;
        bool ok = false;
        double d = s.toDouble(&ok);
        // The comma is tried after the plain reading fails: "1,5" gives 1.5, while "1.234,5" turns
        // into "1.234.5" and raises, as thousands separators are not understood.
        if (!ok) {
            // the program's decimal comma
            s.replace(QLatin1Char(','), QLatin1Char('.'));
            d = s.toDouble(&ok);
        }
        if (ok)
            return d;
        notA(QStringLiteral("floating point"), v);
    }
    notA(QStringLiteral("floating point"), v);
}

QDateTime VariantToDateTime(const QVariant& v)
{
    if (v.isNull())
        return ZeroDateTime();
    // Blank text has to be caught here, because toDateTime would raise for it.
    if (isTextual(v) && v.toString().trimmed().isEmpty())
        return ZeroDateTime();
    return toDateTime(v);
}

bool VariantToBoolean(const QVariant& v)
{
    if (v.isNull())
        return false;
    switch (DataTypeOfVariant(v)) {
    case DataType::Boolean:
        return v.toBool();
    case DataType::Integer:
        return v.toLongLong() != 0;
    case DataType::Float:
        return v.toDouble() != 0;
    default:
        break;
    }
    if (isTextual(v)) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return false;
        // The first character alone decides, in either case: "Yes" and "10" are true, "no" is
        // false, and "x" raises.
        const QChar c = s.at(0).toUpper();
        if (c == QLatin1Char('T') || c == QLatin1Char('Y') || c == QLatin1Char('1'))
            return true;
        if (c == QLatin1Char('F') || c == QLatin1Char('N') || c == QLatin1Char('0'))
            return false;
    }
    notA(QStringLiteral("boolean"), v);
}

QVariant CoerceVariant(const QVariant& v, DataType type)
{
    if (v.isNull())
        return {};
    // Empty text is null for every target type, Boolean included. Byte arrays are left to the
    // branches below.
    if (isTextual(v) && v.typeId() != QMetaType::QByteArray && v.toString().isEmpty())
        return {};
    switch (type) {
    case DataType::Unknown:
        if (DataTypeOfVariant(v) == DataType::Date && IsZeroDateTime(toDateTime(v)))
            return {};
        return v;
    case DataType::String:
    case DataType::Clob: {
        // Passing the variant's own type makes date 0 come out as empty text and so as null. Text
        // of blanks only is kept.
        const QString s = VariantToString(v, DataTypeOfVariant(v));
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case DataType::Integer:
        // VariantToLargeInt would turn blank text into 0; here it has to stay null. The Float
        // branch needs the same test.
        if (isTextual(v) && v.toString().trimmed().isEmpty())
            return {};
        return QVariant::fromValue(VariantToLargeInt(v));
    case DataType::Float:
        if (isTextual(v) && v.toString().trimmed().isEmpty())
            return {};
        return QVariant(VariantToFloat(v));
    case DataType::Date: {
        // Blank text becomes null before toDateTime can raise for it.
        if (isTextual(v) && v.toString().trimmed().isEmpty())
            return {};
        const QDateTime dt = toDateTime(v);
        return IsZeroDateTime(dt) ? QVariant() : QVariant(dt);
    }
    case DataType::Boolean:
        // Blank but non-empty text gives false here, not null as for numbers and dates.
        return QVariant(VariantToBoolean(v));
    case DataType::Blob:
        if (v.typeId() == QMetaType::QByteArray)
            return v.toByteArray().isEmpty() ? QVariant() : v;
        // Anything but a byte array is stored as the UTF-8 bytes of its text.
        return QVariant(v.toString().toUtf8());
    }
    return v;
}

}  // namespace ora
