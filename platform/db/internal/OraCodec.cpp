/*
 * Translates values in both directions between QVariant and the text that libpq sends and
 * receives. On the way out, encodeValue settles a type, lets CoerceVariant convert the value and
 * apply the NULL rules, then picks the spelling from the variant that results; encodeArray wraps
 * the same spellings in an array literal. On the way back, a DataType steers decodeValue, and
 * decodeArray splits a literal and hands its non-NULL elements to it. The OID functions map
 * between the layer's types and PostgreSQL's. Nothing here keeps state between calls.
 */
#include "platform/db/internal/OraCodec.h"

#include "platform/db/OraValue.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace ora::detail {

namespace {

// The fraction is cut off, not rounded: 12:00:00.900 is sent as 12:00:00.
QByteArray formatDateTime(const QDateTime& dt)
{
    // An Oracle DATE has whole seconds.
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
}

// "YYYY-MM-DD[ HH:MM:SS[.ffffff]][+hh[:mm]]" as the server writes timestamps and dates.
QDateTime parseTimestamp(const char* s, int n)
{
    // Reads at most maxDigits digits and moves pos past them. No digit at all gives -1, so a
    // missing part can be told from a zero.
    auto num = [&](int& pos, int maxDigits) -> int {
        int v = 0;
        int digits = 0;
        while (pos < n && digits < maxDigits && s[pos] >= '0' && s[pos] <= '9') {
            v = v * 10 + (s[pos] - '0');
            ++pos;
            ++digits;
        }
        return digits ? v : -1;
    };
    int pos = 0;
    const int y = num(pos, 6);
    // The bounds test has to come before s[pos++]: the text is limited by n, and the same
    // expression steps over the separator. Text that does not start with a digit, such as
    // "infinity", ends here as an invalid date-time.
    if (y < 0 || pos >= n || s[pos++] != '-')
        return {};
    const int mo = num(pos, 2);
    if (mo < 0 || pos >= n || s[pos++] != '-')
        return {};
    const int d = num(pos, 2);
    if (d < 0)
        return {};
    int h = 0, mi = 0, se = 0, ms = 0;
    if (pos < n && (s[pos] == ' ' || s[pos] == 'T')) {
        ++pos;
        h = num(pos, 2);
        if (h < 0 || pos >= n || s[pos++] != ':')
            return {};
        mi = num(pos, 2);
        if (mi < 0 || pos >= n || s[pos++] != ':')
            return {};
        se = num(pos, 2);
        if (se < 0)
            return {};
        if (pos < n && s[pos] == '.') {
            ++pos;
            int frac = 0;
            int digits = 0;
            // Only three digits count as milliseconds; the rest are stepped over. ".123456" gives
            // 123, and ".5" gives 5, which the padding below turns into 500.
            while (pos < n && s[pos] >= '0' && s[pos] <= '9') {
                if (digits < 3) {
                    frac = frac * 10 + (s[pos] - '0');
                    ++digits;
                }
                ++pos;
            }
            while (digits < 3) {
                frac *= 10;
                ++digits;
            }
            ms = frac;
        }
    }
    // A zone suffix (timestamptz) is dropped: the wall-clock time in the session's zone is kept.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, se, ms));
}

// Quoting every element keeps commas, braces and the word NULL inside a value from being read as
// array syntax. The value a"b becomes "a\"b".
QByteArray quoteArrayElement(const QByteArray& v)
{
    QByteArray out = "\"";
    for (char c : v) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace

DataType effectiveType(DataType declared, const QVariant& value)
{
    return declared != DataType::Unknown ? declared : DataTypeOfVariant(value);
}

pg::Value encodeValue(const QVariant& v, DataType type)
{
    const DataType t = effectiveType(type, v);
    const QVariant c = CoerceVariant(v, t);
    if (c.isNull())
        return std::nullopt;
    // The variant's own type after the conversion decides the spelling, not t. t is needed again
    // only to tell a Blob from other byte arrays.
    switch (c.typeId()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return formatDateTime(VariantToDateTime(c));
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = c.toDouble();
        if (std::isnan(d))
            return QByteArray("NaN");
        if (std::isinf(d))
            return QByteArray(d > 0 ? "Infinity" : "-Infinity");
        // The shortest digits that read back as the same double: 0.1 is sent as 0.1, without a
        // tail of rounding digits.
        return QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1();
    }
    case QMetaType::Bool:
        return QByteArray(c.toBool() ? "1" : "0");
    case QMetaType::QByteArray:
        // PostgreSQL's hex form of bytea: the bytes 01 FF are sent as \x01ff.
        if (t == DataType::Blob)
            return "\\x" + c.toByteArray().toHex();
        return c.toByteArray();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QByteArray::number(c.toLongLong());
    default:
        return c.toString().toUtf8();
    }
}

// An empty list gives {}, an empty array and not NULL. The integers 1, NULL and 3 give
// {"1",NULL,"3"}: NULL stays unquoted, because in quotes it would be a four-letter text.
pg::Value encodeArray(const std::vector<QVariant>& items, DataType type)
{
    QByteArray out = "{";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += ',';
        const pg::Value v = encodeValue(items[i], type);
        out += v ? quoteArrayElement(*v) : QByteArray("NULL");
    }
    out += '}';
    return out;
}

// Arrays, numbers, strings and booleans go undeclared, so that the server takes their type from
// the place where the parameter stands.
Oid declaredOid(DataType type, bool table)
{
    if (table)
        return 0;
    switch (type) {
    case DataType::Date:
        return pg::kTimestamp;
    case DataType::Clob:
        return pg::kText;
    case DataType::Blob:
        return pg::kBytea;
    default:
        return 0;
    }
}

// Types without a case of their own, Boolean and Clob among them, fall back to text or text[].
Oid fallbackOid(DataType type, bool table)
{
    if (table) {
        switch (type) {
        case DataType::Integer:
            return 1016;  // int8[]
        case DataType::Float:
            return 1231;  // numeric[]
        case DataType::Date:
            return 1115;  // timestamp[]
        default:
            return 1009;  // text[]
        }
    }
    switch (type) {
    case DataType::Integer:
        return pg::kInt8;
    case DataType::Float:
        return pg::kNumeric;
    case DataType::Date:
        return pg::kTimestamp;
    case DataType::Blob:
        return pg::kBytea;
    default:
        return pg::kText;
    }
}

ColumnType columnType(Oid oid, int typmod, bool fromTable)
{
    ColumnType c;
    switch (oid) {
    case pg::kBool:
        c.type = DataType::Boolean;
        break;
    case pg::kInt2:
        c.type = DataType::Integer;
        c.precision = 5;
        break;
    case pg::kInt4:
        c.type = DataType::Integer;
        c.precision = 10;
        break;
    case pg::kInt8:
    case pg::kOid:
        c.type = DataType::Integer;
        c.precision = 19;
        break;
    case pg::kNumeric:
        // A numeric's typmod is ((precision << 16) | scale) + 4. numeric(10,2) arrives as 655366,
        // which gives precision 10, scale 2 and Float; numeric(12,0) gives Integer. Up to 18
        // digits surely fit a qint64. Without a declared precision the typmod is -1 and the type
        // is Float.
        if (typmod >= 4) {
            c.precision = ((typmod - 4) >> 16) & 0xffff;
            c.scale = (typmod - 4) & 0x7ff;
            c.type = c.scale == 0 && c.precision <= 18 ? DataType::Integer : DataType::Float;
        } else {
            c.type = DataType::Float;
        }
        break;
    case pg::kFloat4:
    case pg::kFloat8:
        c.type = DataType::Float;
        break;
    case pg::kDate:
    case pg::kTimestamp:
    case pg::kTimestamptz:
        c.type = DataType::Date;
        break;
    case pg::kText:
        // a text column is a CLOB; a text expression is a string
        c.type = fromTable ? DataType::Clob : DataType::String;
        break;
    case pg::kVarchar:
    case pg::kBpchar:
        c.type = DataType::String;
        // The typmod of varchar(n) and char(n) is n + 4, so varchar(20) arrives as 24. Without a
        // limit it is -1, and size 0 stands for that.
        c.size = typmod > 4 ? typmod - 4 : 0;
        break;
    case pg::kChar:
        c.type = DataType::String;
        c.size = 1;
        break;
    case pg::kName:
        c.type = DataType::String;
        c.size = 63;
        break;
    case pg::kBytea:
        c.type = DataType::Blob;
        break;
    default:
        c.type = DataType::String;
        break;
    }
    return c;
}

// Number text that does not parse comes back as a string instead of raising an error, so a caller
// cannot count on the variant type that the DataType suggests.
QVariant decodeValue(const char* text, int length, DataType type)
{
    switch (type) {
    case DataType::Integer: {
        const QByteArray s = QByteArray::fromRawData(text, length);
        bool ok = false;
        const qint64 v = s.toLongLong(&ok);
        if (ok)
            return QVariant::fromValue(v);
        // Reached by text that is not a plain whole number: "12.6" gives 13. In the default
        // rounding mode a tie goes to the even number, so "2.5" gives 2.
        const double d = s.toDouble(&ok);
        return ok ? QVariant::fromValue(static_cast<qint64>(std::nearbyint(d)))
                  : QVariant(QString::fromUtf8(text, length));
    }
    case DataType::Float: {
        bool ok = false;
        const double d = QByteArray::fromRawData(text, length).toDouble(&ok);
        if (ok)
            return d;
        if (qstrncmp(text, "NaN", 3) == 0)
            return std::nan("");
        return QVariant(QString::fromUtf8(text, length));
    }
    case DataType::Date: {
        // Text that is not a valid date becomes a NULL variant, not an error.
        const QDateTime dt = parseTimestamp(text, length);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case DataType::Boolean:
        return QVariant(length > 0 && (text[0] == 't' || text[0] == '1' || text[0] == 'T'));
    case DataType::Blob: {
        if (length >= 2 && text[0] == '\\' && text[1] == 'x')
            return QByteArray::fromHex(QByteArray::fromRawData(text + 2, length - 2));
        return QByteArray(text, length);
    }
    case DataType::String:
    case DataType::Clob:
    case DataType::Unknown:
        break;
    }
    return QString::fromUtf8(text, length);
}

// Reads a one-dimensional literal up to its closing brace. The text has to end with a zero byte,
// since no length is passed; a null pointer or text that is not an array gives an empty list.
// {1,NULL,"a,b"} read as strings gives "1", a NULL variant and "a,b".
std::vector<QVariant> decodeArray(const char* text, DataType elementType)
{
    std::vector<QVariant> out;
    if (!text)
        return out;
    const char* p = text;
    // "[1:3]={...}" when the lower bound is not 1
    if (*p == '[') {
        while (*p && *p != '=')
            ++p;
        if (*p == '=')
            ++p;
    }
    if (*p != '{')
        return out;
    ++p;
    while (*p && *p != '}') {
        QByteArray item;
        bool quoted = false;
        if (*p == '"') {
            quoted = true;
            ++p;
            while (*p && *p != '"') {
                // A backslash makes the next character literal, so an escaped quote does not end
                // the element.
                if (*p == '\\' && p[1])
                    ++p;
                item += *p++;
            }
            if (*p == '"')
                ++p;
        } else {
            while (*p && *p != ',' && *p != '}')
                item += *p++;
        }
        // Only an unquoted NULL is a null element; "NULL" in quotes is the text itself.
        if (!quoted && item.compare("NULL", Qt::CaseInsensitive) == 0)
            out.emplace_back();
        else
            out.push_back(
                decodeValue(item.constData(), static_cast<int>(item.size()),
                            elementType == DataType::Unknown ? DataType::String : elementType));
        if (*p == ',')
            ++p;
    }
    return out;
}

}  // namespace ora::detail
