#pragma once
// Fixed-column text lines described once. A layout is a table of columns: the field a column holds,
// its first column, its width and its alignment. The same table writes a record into a line and
// reads the line back, and the column readers of a line type look their columns up in it, so a
// position is never written twice. The table is checked when the program is compiled (see valid()).

#include "engine/core/DaySerial.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <variant>

namespace lumo::engine::fixed {

enum class Align : unsigned char {
    // Blanks after the value, cut to the width. A column of width 0 runs to the end of the line
    // and is written and read as it stands.
    Left,
    // Blanks in front; a number is held to what the width can show (-99..999 in three columns), so
    // the later columns keep their places.
    Right,
    // Blanks in front; a longer value is kept whole and moves every later column. The reader finds
    // the moved columns by the fill text that follows such a column, so it is either the last
    // column or followed by a fill.
    RightWhole,
};
using enum Align;

// The kinds of field a column can hold.
// A text: trimmed when read (a column to the end of the line keeps its blanks).
template <class R>
struct Text {
    QString R::*member;
};
// A whole number, aligned right; 0 when the column holds no number.
template <class R>
struct Number {
    int R::*member;
};
// One character as it stands; the blank past the end of the line.
template <class R>
struct Letter {
    QChar R::*member;
};
// A yes/no field written as one of two characters; read as yes exactly when it is `on`.
template <class R>
struct Flag {
    bool R::*member;
    char16_t on;
    char16_t off;
};
// A day as "dd.mm.yyyy" (day 0 shows "30.12.1899"); day 0 when the column holds no date.
template <class R>
struct Date {
    DaySerial R::*member;
};
// A day as "dd.mm.yyyy", or blanks for none; none when the column holds no date.
template <class R>
struct OptionalDate {
    std::optional<DaySerial> R::*member;
};
// A constant text of the line, blank-filled to its width; never read into the record.
struct Fill {
    const char16_t* text;
};
// A column of blanks.
inline constexpr Fill Blank{u""};
// The characters of a fill's text; a fill without a text is too long for any column.
constexpr std::size_t FillLength(const Fill& fill)
{
    return fill.text == nullptr ? std::size_t(-1) : std::u16string_view(fill.text).size();
}

template <class R>
struct Column {
    using Field =
        std::variant<Text<R>, Number<R>, Letter<R>, Flag<R>, Date<R>, OptionalDate<R>, Fill>;

    Field field;
    int first;  // 1-based
    int width;  // 0: to the end of the line
    Align align = Left;
};

// The largest and the smallest number that `width` columns show.
constexpr int LargestShown(int width)
{
    if (width >= std::numeric_limits<int>::digits10 + 1)
        return std::numeric_limits<int>::max();
    int largest = 1;
    for (int i = 0; i < width; ++i)
        largest *= 10;
    return largest - 1;
}
constexpr int SmallestShown(int width) { return width <= 1 ? 0 : -LargestShown(width - 1); }

// One column of a record appended to a line (how the writer shows it), and one column's text taken
// into the record (how the reader reads it).
namespace detail {
void AppendText(QString& line, QStringView value, int width);
void AppendNumber(QString& line, int value, int width, Align align);
void AppendDate(QString& line, const std::optional<DaySerial>& value, int width);
int NumberOfCell(QStringView cell);
std::optional<DaySerial> DateOfCell(QStringView cell);

template <class R, class M>
constexpr bool Binds(const typename Column<R>::Field& field, M R::*member)
{
    return std::visit(
        [&](const auto& kind) -> bool {
            if constexpr (requires { kind.member; }) {
                if constexpr (std::is_same_v<decltype(kind.member), M R::*>)
                    return kind.member == member;
            }
            return false;
        },
        field);
}
}  // namespace detail

template <class R, std::size_t N>
struct Layout {
    std::array<Column<R>, N> columns;

    // The characters of the fixed part: the whole line for a layout without an open end.
    constexpr int fixedWidth() const
    {
        int width = 0;
        for (const Column<R>& c : columns)
            width += c.width;
        return width;
    }

    // The rules a table keeps: the columns follow one another from column 1 without gap or
    // overlap; only the last column may run to the end of the line, and only as a text; a number
    // is aligned right, everything else left; a letter and a flag take one column, a date ten; a
    // fill fits its width; a column that a longer value may widen is last or followed by a fill
    // that is not blank (the reader looks for it).
    constexpr bool valid() const
    {
        int next = 1;
        for (std::size_t i = 0; i < N; ++i) {
            const Column<R>& c = columns[i];
            const bool last = i + 1 == N;
            if (c.first != next || c.width < 0 || (c.width == 0 && !last))
                return false;
            next += c.width;
            const bool number = std::holds_alternative<Number<R>>(c.field);
            if (number == (c.align == Left))
                return false;
            if (c.width == 0 && !std::holds_alternative<Text<R>>(c.field))
                return false;
            if ((std::holds_alternative<Letter<R>>(c.field)
                 || std::holds_alternative<Flag<R>>(c.field))
                && c.width != 1)
                return false;
            if ((std::holds_alternative<Date<R>>(c.field)
                 || std::holds_alternative<OptionalDate<R>>(c.field))
                && c.width != 10)
                return false;
            if (std::holds_alternative<Fill>(c.field)
                && FillLength(std::get<Fill>(c.field)) > std::size_t(c.width))
                return false;
            if (c.align == RightWhole && !last
                && !(std::holds_alternative<Fill>(columns[i + 1].field)
                     && FillLength(std::get<Fill>(columns[i + 1].field)) > 0))
                return false;
        }
        return true;
    }

    // The column that holds `member`, found when the program is compiled: a field without a
    // column stops the compilation.
    template <class M>
    consteval std::size_t indexOf(M R::*member) const
    {
        for (std::size_t i = 0; i < N; ++i)
            if (detail::Binds<R>(columns[i].field, member))
                return i;
        throw "no column holds this field";
    }

    QString write(const R& record) const
    {
        QString line;
        line.reserve(fixedWidth());
        for (const Column<R>& c : columns)
            append(line, record, c);
        return line;
    }

    R read(const QString& line) const
    {
        R record{};
        qsizetype start = 0;
        for (std::size_t i = 0; i < N; ++i) {
            const qsizetype length = lengthAt(line, i, start);
            store(record, columns[i], line, start, length);
            start += length;
        }
        return record;
    }

    // The text of column `index` as it stands in the line (where longer values before it moved it).
    QString cell(const QString& line, std::size_t index) const
    {
        qsizetype start = 0;
        for (std::size_t i = 0; i < index; ++i)
            start += lengthAt(line, i, start);
        return line.mid(start, lengthAt(line, index, start));
    }

    // The record with only column `index` read from the line.
    R readColumn(const QString& line, std::size_t index) const
    {
        R record{};
        qsizetype start = 0;
        for (std::size_t i = 0; i < index; ++i)
            start += lengthAt(line, i, start);
        store(record, columns[index], line, start, lengthAt(line, index, start));
        return record;
    }

private:
    // How many characters of the line column `i`, beginning at `start`, takes; -1: the rest.
    qsizetype lengthAt(const QString& line, std::size_t i, qsizetype start) const
    {
        const Column<R>& c = columns[i];
        if (c.width == 0 || (c.align == RightWhole && i + 1 == N))
            return -1;
        if (c.align == RightWhole) {
            const QStringView fill(std::get<Fill>(columns[i + 1].field).text);
            const qsizetype at = line.indexOf(fill, start);
            if (at >= 0)
                return at - start;
        }
        return c.width;
    }

    static void append(QString& line, const R& record, const Column<R>& c)
    {
        std::visit(
            [&](const auto& kind) {
                using Kind = std::decay_t<decltype(kind)>;
                if constexpr (std::is_same_v<Kind, Text<R>>)
                    detail::AppendText(line, record.*kind.member, c.width);
                else if constexpr (std::is_same_v<Kind, Number<R>>)
                    detail::AppendNumber(line, record.*kind.member, c.width, c.align);
                else if constexpr (std::is_same_v<Kind, Letter<R>>)
                    line += record.*kind.member;
                else if constexpr (std::is_same_v<Kind, Flag<R>>)
                    line += QChar(record.*kind.member ? kind.on : kind.off);
                else if constexpr (std::is_same_v<Kind, Date<R>>)
                    detail::AppendDate(line, record.*kind.member, c.width);
                else if constexpr (std::is_same_v<Kind, OptionalDate<R>>)
                    detail::AppendDate(line, record.*kind.member, c.width);
                else
                    detail::AppendText(line, QStringView(kind.text), c.width);
            },
            c.field);
    }

    static void store(R& record, const Column<R>& c, const QString& line, qsizetype start,
                      qsizetype length)
    {
        const QStringView cell = QStringView(line).mid(start, length);
        const QChar letter = cell.isEmpty() ? QChar(u' ') : cell.front();
        std::visit(
            [&](const auto& kind) {
                using Kind = std::decay_t<decltype(kind)>;
                if constexpr (std::is_same_v<Kind, Text<R>>)
                    record.*kind.member = (c.width == 0 ? cell : cell.trimmed()).toString();
                else if constexpr (std::is_same_v<Kind, Number<R>>)
                    record.*kind.member = detail::NumberOfCell(cell);
                else if constexpr (std::is_same_v<Kind, Letter<R>>)
                    record.*kind.member = letter;
                else if constexpr (std::is_same_v<Kind, Flag<R>>)
                    record.*kind.member = letter == QChar(kind.on);
                else if constexpr (std::is_same_v<Kind, Date<R>>)
                    record.*kind.member = detail::DateOfCell(cell).value_or(0);
                else if constexpr (std::is_same_v<Kind, OptionalDate<R>>)
                    record.*kind.member = detail::DateOfCell(cell);
            },
            c.field);
    }
};

// A layout from its table of columns: MakeLayout<Record>({{field, first, width, align}, ...}).
template <class R, std::size_t N>
constexpr Layout<R, N> MakeLayout(const Column<R> (&columns)[N])
{
    Layout<R, N> layout{};
    for (std::size_t i = 0; i < N; ++i)
        layout.columns[i] = columns[i];
    return layout;
}

// Column readers of a line type, with the column found when the program is compiled:
// Cell<ExamRecordLayout, &ExamRecordLine::year>(line) is the column's text as it stands,
// Field<ExamRecordLayout, &ExamRecordLine::year>(line) the value as the reader takes it.
template <const auto& L, auto Member>
inline constexpr std::size_t ColumnOf = L.indexOf(Member);

template <const auto& L, auto Member>
QString Cell(const QString& line)
{
    return L.cell(line, ColumnOf<L, Member>);
}

template <const auto& L, auto Member>
auto Field(const QString& line)
{
    return L.readColumn(line, ColumnOf<L, Member>).*Member;
}

// Whether two layouts put two fields into the same columns (for lines that share columns).
template <const auto& A, auto MemberA, const auto& B, auto MemberB>
constexpr bool SameColumns()
{
    const auto& a = A.columns[ColumnOf<A, MemberA>];
    const auto& b = B.columns[ColumnOf<B, MemberB>];
    return a.first == b.first && a.width == b.width;
}

}  // namespace lumo::engine::fixed
