/*
 * Stateless functions that turn field values into what controls show and back, and that compute
 * row orders. SortedRows builds a display order with CompareFieldValues; InsertIntoOrder and
 * RemoveFromOrder then keep it a complete numbering as rows come and go. InverseOrder does not
 * follow such changes, so its result has to be computed again after each one. KeyText gives the
 * text by which a row is recognised after its position is lost.
 */
#include "platform/ui/DataRules.h"

#include "platform/db/OraValue.h"

#include <QCollator>
#include <QDateTime>

#include <algorithm>
#include <numeric>

namespace ui {

bool ValueInList(const QString& value, const QString& valueList)
{
    // An empty list splits into one empty item, so it matches an empty text.
    const QStringList items = valueList.split(QLatin1Char(';'));
    return std::any_of(items.begin(), items.end(), [&](const QString& item) {
        return item.compare(value, Qt::CaseInsensitive) == 0;
    });
}

CheckValue CheckValueOf(const QVariant& value, ora::DataType type, const QString& valueChecked,
                        const QString& valueUnchecked)
{
    if (type == ora::DataType::Boolean) {
        if (value.isNull())
            return CheckValue::Neither;
        return ora::VariantToBoolean(value) ? CheckValue::Checked : CheckValue::Unchecked;
    }
    QString text;
    try {
        text = ora::VariantToString(value, type);
    } catch (const ora::EDatabaseError&) {
        return CheckValue::Neither;
    }
    // The checked list is asked first, so a value that stands in both lists counts as checked.
    if (ValueInList(text, valueChecked))
        return CheckValue::Checked;
    if (ValueInList(text, valueUnchecked))
        return CheckValue::Unchecked;
    return CheckValue::Neither;
}

QVariant CheckBoxFieldValue(bool checked, ora::DataType type, const QString& valueChecked,
                            const QString& valueUnchecked)
{
    if (type == ora::DataType::Boolean)
        return checked;
    const QString first = (checked ? valueChecked : valueUnchecked).section(QLatin1Char(';'), 0, 0);
    return first.isEmpty() ? QVariant() : QVariant(first);
}

QString ValueOfItem(int index, const QStringList& items, const QStringList& values)
{
    if (index < 0)
        return {};
    // The fallback works item by item: with values "1" and "" and items "One" and "Two", item 1
    // stands for "Two".
    if (index < values.size() && !values[index].isEmpty())
        return values[index];
    return index < items.size() ? items[index] : QString();
}

int ItemIndexOfValue(const QString& text, const QStringList& items, const QStringList& values)
{
    // The longer list sets the range, so a value without an item can be found too. Letter case
    // counts, and the first of several equal values wins.
    const int n = static_cast<int>(std::max(items.size(), values.size()));
    for (int i = 0; i < n; ++i)
        if (ValueOfItem(i, items, values) == text)
            return i;
    return -1;
}

QString ApplyCharCase(const QString& text, CharCase charCase)
{
    switch (charCase) {
    case CharCase::Upper:
        return text.toUpper();
    case CharCase::Lower:
        return text.toLower();
    case CharCase::Normal:
        break;
    }
    return text;
}

namespace {

QString toLf(QString t)
{
    // The pair goes first; replacing single CRs before it would turn one CR LF into two line ends.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QChar(0x2029), QLatin1Char('\n'));  // paragraph separators of the text editor
    return t;
}

}  // namespace

QString MemoTextToStored(const QString& editorText)
{
    // Going through LF first keeps a text that already has CR LF from getting CR CR LF.
    return toLf(editorText).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

QString StoredToMemoText(const QString& stored) { return toLf(stored); }

QString CutToMaxLength(const QString& stored, int maxLength)
{
    if (maxLength <= 0 || stored.size() <= maxLength)
        return stored;
    QString cut = stored.left(maxLength);
    // For "ab", CR LF, "cd" and a limit of 3 the cut ends in CR without its LF, so the CR goes too
    // and "ab" remains.
    if (cut.endsWith(QLatin1Char('\r')) && stored.at(maxLength) == QLatin1Char('\n'))
        cut.chop(1);
    return cut;
}

int DefaultColumnWidth(int displayWidth, int digitWidth, int titleWidth)
{
    // 10 digits of 7 pixels give 74; a title of 80 pixels raises that to 84.
    const int w = std::max(displayWidth, 0) * digitWidth + 4;
    return titleWidth < 0 ? w : std::max(w, titleWidth + 4);
}

int CompareFieldValues(const QVariant& a, const QVariant& b, ora::DataType type,
                       const QCollator& collator)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    try {
        switch (type) {
        case ora::DataType::Integer:
            if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong)
                return sign(a.toLongLong(), b.toLongLong());
            return sign(ora::VariantToFloat(a), ora::VariantToFloat(b));
        case ora::DataType::Float:
            return sign(ora::VariantToFloat(a), ora::VariantToFloat(b));
        case ora::DataType::Date:
            return sign(ora::VariantToDateTime(a), ora::VariantToDateTime(b));
        case ora::DataType::Boolean:
            return sign(ora::VariantToBoolean(a), ora::VariantToBoolean(b));
        case ora::DataType::Blob:
            return sign(a.toByteArray(), b.toByteArray());
        default:
            break;
        }
    } catch (const ora::EDatabaseError&) {
        // a value of another kind sorts as text
    }
    return collator.compare(a.toString(), b.toString());
}

std::vector<int> SortedRows(const std::vector<QVariant>& values, ora::DataType type,
                            bool descending, const QCollator& collator)
{
    std::vector<int> rows(values.size());
    std::iota(rows.begin(), rows.end(), 0);
    std::stable_sort(rows.begin(), rows.end(), [&](int x, int y) {
        const int c = CompareFieldValues(values[static_cast<size_t>(x)],
                                         values[static_cast<size_t>(y)], type, collator);
        // Turning the test round, not the result, keeps equal rows in the query's order both ways:
        // values 3, 1, 3 give rows 1, 0, 2 ascending and 0, 2, 1 descending. NULLs come last when
        // descending.
        return descending ? c > 0 : c < 0;
    });
    return rows;
}

void InsertIntoOrder(std::vector<int>& order, int row, int at)
{
    // Renumbering comes before the insertion, or the new row would be counted up as well: {2, 0,
    // 1} with row 1 at position 0 becomes {3, 0, 2}, then {1, 3, 0, 2}.
    for (int& r : order)
        if (r >= row)
            ++r;
    at = std::clamp(at, 0, static_cast<int>(order.size()));
    order.insert(order.begin() + at, row);
}

void RemoveFromOrder(std::vector<int>& order, int row)
{
    order.erase(std::remove(order.begin(), order.end(), row), order.end());
    for (int& r : order)
        if (r > row)
            --r;
}

std::vector<int> InverseOrder(const std::vector<int>& order)
{
    // {2, 0, 1} gives {1, 2, 0}. Rows that the order does not name stay -1.
    std::vector<int> inverse(order.size(), -1);
    for (size_t i = 0; i < order.size(); ++i) {
        const int r = order[i];
        if (r >= 0 && static_cast<size_t>(r) < inverse.size())
            inverse[static_cast<size_t>(r)] = static_cast<int>(i);
    }
    return inverse;
}

QString KeyText(const QVariantList& values)
{
    QString key;
    for (const QVariant& v : values) {
        key += QChar(0x1f);
        if (v.isNull()) {
            key += QChar(0x1);
            continue;
        }
        // The type is part of the text, so the number 1 and the text "1" differ; keys match only
        // when their values were read as the same types.
        key += QString::number(v.typeId()) + QLatin1Char(':');
        key += v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(Qt::ISODateWithMs)
                                                  : v.toString();
    }
    return key;
}

}  // namespace ui
