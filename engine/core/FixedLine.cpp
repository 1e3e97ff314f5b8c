/*
 * Appends single column values to a line under construction and turns the text of a column back
 * into a number or a date. The writers know nothing of positions, so they must be called in column
 * order.
 */
#include "engine/core/FixedLine.h"

#include <algorithm>
#include <charconv>

namespace lumo::engine::fixed::detail {

namespace {
void AppendBlanks(QString& line, qsizetype count)
{
    if (count > 0)
        line.resize(line.size() + count, u' ');
}
}  // namespace

void AppendText(QString& line, QStringView value, int width)
{
    if (width == 0) {
        line += value;
        return;
    }
    const QStringView kept = value.left(width);
    line += kept;
    AppendBlanks(line, width - kept.size());
}

void AppendNumber(QString& line, int value, int width, Align align)
{
    const int shown =
        align == Right ? std::clamp(value, SmallestShown(width), LargestShown(width)) : value;
    // An int takes at most 11 characters with its sign, so the conversion can't run out of room
    // and its error code needs no test.
    char digits[16];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), shown).ptr;
    const qsizetype size = end - digits;
    // For a number longer than the width the count is negative and no blanks are added: 12345 in
    // three columns under RightWhole stays whole.
    AppendBlanks(line, width - size);
    line += QLatin1StringView(digits, size);
}

void AppendDate(QString& line, const std::optional<DaySerial>& value, int width)
{
    if (value)
        AppendText(line, DateText(*value), width);
    else
        AppendBlanks(line, width);
}

int NumberOfCell(QStringView cell)
{
    bool ok = false;
    const int value = cell.trimmed().toInt(&ok);
    return ok ? value : 0;
}

std::optional<DaySerial> DateOfCell(QStringView cell) { return ParseDateText(cell.toString()); }

}  // namespace lumo::engine::fixed::detail
