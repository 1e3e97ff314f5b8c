// The layout tables of fixed-column lines: which tables are sound, how each kind of field is written
// and read back, and how a value that is kept whole moves the later columns.

#include "engine/core/DaySerial.h"
#include "engine/core/FixedLine.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

using namespace lumo::engine;

namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// A line with every kind of field: a number kept whole before a separator, a text, a letter, a
// flag, an optional date, a fixed number and an open end.
struct Sample {
    int count = 0;
    QString code;
    QChar mark = u' ';
    bool active = false;
    std::optional<DaySerial> day;
    int small = 0;
    DaySerial since = 0;
    QString rest;
    bool operator==(const Sample&) const = default;
};

// clang-format off
constexpr auto SampleLayout = fixed::MakeLayout<Sample>({
    {fixed::Number{&Sample::count},              1,  2, fixed::RightWhole},
    {fixed::Fill{u"> "},                         3,  2, fixed::Left},
    {fixed::Text{&Sample::code},                 5,  4, fixed::Left},
    {fixed::Letter{&Sample::mark},               9,  1, fixed::Left},
    {fixed::Flag{&Sample::active, u'T', u'F'},  10,  1, fixed::Left},
    {fixed::OptionalDate{&Sample::day},         11, 10, fixed::Left},
    {fixed::Number{&Sample::small},             21,  2, fixed::Right},
    {fixed::Date{&Sample::since},               23, 10, fixed::Left},
    {fixed::Text{&Sample::rest},                33,  0, fixed::Left},
});
// clang-format on
static_assert(SampleLayout.valid() && SampleLayout.fixedWidth() == 32);

TEST(FixedLineTest, WritesEveryKindAndReadsItBack)
{
    struct Case {
        Sample record;
        QString line;
        Sample kept;  // what the line keeps of the record
    };
    const DaySerial june = DaySerialOf(QDate(2024, 6, 15));
    const DaySerial last = DaySerialOf(QDate(9999, 12, 31));
    const Case cases[] = {
        {{},
         Q(" 0> ") + Q("    ") + Q(" ") + Q("F") + QString(10, u' ') + Q(" 0") + Q("30.12.1899"),
         {}},
        {{7, Q("ŽÁK"), u'Č', true, june, 99, last, Q("  open end  ")},
         Q(" 7> ") + Q("ŽÁK ") + Q("Č") + Q("T") + Q("15.06.2024") + Q("99") + Q("31.12.9999")
             + Q("  open end  "),
         {7, Q("ŽÁK"), u'Č', true, june, 99, last, Q("  open end  ")}},
        // Texts are cut to their width and trimmed when read; a fixed number is held to what two
        // columns show.
        {{-9, Q(" ABCDE"), u'x', false, 0, 100, -1, QString()},
         Q("-9> ") + Q(" ABC") + Q("x") + Q("F") + Q("30.12.1899") + Q("99") + Q("29.12.1899"),
         {-9, Q("ABC"), u'x', false, 0, 99, -1, QString()}},
        {{0, Q("AB"), u' ', false, std::nullopt, -10, 0, QString()},
         Q(" 0> ") + Q("AB  ") + Q(" ") + Q("F") + QString(10, u' ') + Q("-9") + Q("30.12.1899"),
         {0, Q("AB"), u' ', false, std::nullopt, -9, 0, QString()}},
        // A number kept whole moves every later column; the reader finds them by the separator.
        {{-10, Q("WIDE"), u'M', true, june, 5, june, Q("x")},
         Q("-10> ") + Q("WIDE") + Q("M") + Q("T") + Q("15.06.2024") + Q(" 5") + Q("15.06.2024")
             + Q("x"),
         {-10, Q("WIDE"), u'M', true, june, 5, june, Q("x")}},
        {{123456, Q("W"), u'M', false, std::nullopt, 0, 0, QString()},
         Q("123456> ") + Q("W   ") + Q("M") + Q("F") + QString(10, u' ') + Q(" 0")
             + Q("30.12.1899"),
         {123456, Q("W"), u'M', false, std::nullopt, 0, 0, QString()}},
    };
    for (const Case& c : cases) {
        const QString line = SampleLayout.write(c.record);
        EXPECT_EQ(line, c.line);
        EXPECT_TRUE(SampleLayout.read(line) == c.kept) << line.toStdString();
        // A single column is found where the whole reader finds it.
        EXPECT_EQ((fixed::Field<SampleLayout, &Sample::since>(line)), c.kept.since);
        EXPECT_EQ((fixed::Cell<SampleLayout, &Sample::code>(line).trimmed()), c.kept.code);
    }
}

TEST(FixedLineTest, ShortAndForeignLines)
{
    struct Case {
        const char* line;
        Sample kept;
    };
    const Case cases[] = {
        // Columns past the end of the line read as empty: no text, a blank, no, no date, 0.
        {"", {}},
        {" 3> AB", {3, Q("AB"), u' ', false, std::nullopt, 0, 0, QString()}},
        {"12> ABCDZT", {12, Q("ABCD"), u'Z', true, std::nullopt, 0, 0, QString()}},
        // Without its separator the line is read where the table puts the columns.
        {" 4  ABCD", {4, Q("ABCD"), u' ', false, std::nullopt, 0, 0, QString()}},
        // A flag is yes only for its own letter; no date and no number read as none and 0.
        {" 1> ABCDxt31.02.2024xx31.02.2024", {1, Q("ABCD"), u'x', false, std::nullopt, 0, 0, {}}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SampleLayout.read(Q(c.line)) == c.kept) << c.line;
}

struct Pair {
    int number = 0;
    QString text;
};

TEST(FixedLineTest, NumbersHeldToTheirWidth)
{
    struct Case {
        int width, largest, smallest;
    };
    const Case cases[] = {{1, 9, 0},
                          {2, 99, -9},
                          {3, 999, -99},
                          {9, 999999999, -99999999},
                          {10, std::numeric_limits<int>::max(), -999999999}};
    for (const Case& c : cases) {
        EXPECT_EQ(fixed::LargestShown(c.width), c.largest) << c.width;
        EXPECT_EQ(fixed::SmallestShown(c.width), c.smallest) << c.width;
        const fixed::Column<Pair> held[] = {
            {fixed::Number{&Pair::number}, 1, c.width, fixed::Right}};
        const auto layout = fixed::MakeLayout<Pair>(held);
        // the extremes of int, one past what the columns show, and the bound itself
        const int above = c.largest == std::numeric_limits<int>::max() ? c.largest : c.largest + 1;
        for (const int extreme : {std::numeric_limits<int>::max(), above, c.largest}) {
            const QString line = layout.write({extreme, {}});
            EXPECT_EQ(line.size(), c.width) << c.width;
            EXPECT_EQ(layout.read(line).number, c.largest) << c.width;
        }
        for (const int extreme : {std::numeric_limits<int>::min(), c.smallest - 1, c.smallest}) {
            const QString line = layout.write({extreme, {}});
            EXPECT_EQ(line.size(), c.width) << c.width;
            EXPECT_EQ(layout.read(line).number, c.smallest) << c.width;
        }
    }
    const fixed::Column<Pair> whole[] = {{fixed::Number{&Pair::number}, 1, 2, fixed::RightWhole}};
    EXPECT_EQ(fixed::MakeLayout<Pair>(whole).write({-1234, {}}), Q("-1234"));
    EXPECT_EQ(fixed::MakeLayout<Pair>(whole).write({7, {}}), Q(" 7"));
}

TEST(FixedLineTest, UnsoundTablesAreRefused)
{
    using C = fixed::Column<Pair>;
    struct Case {
        const char* what;
        C a, b;
        bool valid;
    };
    const fixed::Number<Pair> number{&Pair::number};
    const fixed::Text<Pair> text{&Pair::text};
    const Case cases[] = {
        {"sound", {number, 1, 3, fixed::Right}, {text, 4, 5, fixed::Left}, true},
        {"open end", {number, 1, 3, fixed::Right}, {text, 4, 0, fixed::Left}, true},
        {"whole number last", {text, 1, 3, fixed::Left}, {number, 4, 2, fixed::RightWhole}, true},
        {"not from column 1", {number, 2, 3, fixed::Right}, {text, 5, 5, fixed::Left}, false},
        {"gap", {number, 1, 3, fixed::Right}, {text, 5, 5, fixed::Left}, false},
        {"overlap", {number, 1, 3, fixed::Right}, {text, 3, 5, fixed::Left}, false},
        {"open end not last", {text, 1, 0, fixed::Left}, {number, 1, 3, fixed::Right}, false},
        {"open number", {text, 1, 3, fixed::Left}, {number, 4, 0, fixed::Right}, false},
        {"number on the left", {number, 1, 3, fixed::Left}, {text, 4, 5, fixed::Left}, false},
        {"text on the right", {number, 1, 3, fixed::Right}, {text, 4, 5, fixed::Right}, false},
        {"whole number before a text", {number, 1, 2, fixed::RightWhole}, {text, 3, 5}, false},
        {"whole number before blanks",
         {number, 1, 2, fixed::RightWhole},
         {fixed::Blank, 3, 5},
         false},
        {"fill too long", {fixed::Fill{u"abc"}, 1, 2}, {text, 3, 5}, false},
        {"fill without a text", {fixed::Fill{nullptr}, 1, 2}, {text, 3, 5}, false},
        {"wide letter", {fixed::Letter<Pair>{}, 1, 2}, {text, 3, 5}, false},
        {"short date", {fixed::Date<Pair>{}, 1, 8}, {text, 9, 5}, false},
    };
    for (const Case& c : cases) {
        const C columns[] = {c.a, c.b};
        EXPECT_EQ(fixed::MakeLayout<Pair>(columns).valid(), c.valid) << c.what;
    }
}

}  // namespace
