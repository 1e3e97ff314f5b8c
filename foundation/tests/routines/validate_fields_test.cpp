// The verdicts of the field checks, without a window and without a database: what passes, what
// goes back into the field and what the user is told.

#include "foundation/routines/_ValidateFields.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <optional>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

const QString kNone = u"<none>"_s;

// Flattens the optional into a plain string so that one EXPECT_EQ covers both presence and
// content, and a failure prints readable text on both sides.
QString Or(const std::optional<QString>& s) { return s ? *s : kNone; }

// --- academic year --------------------------------------------------------------------------------

TEST(WholeNumber, OnlyASignAndAsciiDigits)
{
    // The last row is all digits but lies above 2147483647, so it must come back as no number
    // instead of a wrapped int. Leading zeros are harmless: 0005 is 5.
    const struct {
        QString text;
        std::optional<int> number;
    } cases[] = {
        {u"5"_s, 5},
        {u"0005"_s, 5},
        {u"-5"_s, -5},
        {u"+5"_s, 5},
        {u"2024"_s, 2024},
        {u"$A"_s, std::nullopt},  // no hex
        {u"0x10"_s, std::nullopt},
        {u"1e3"_s, std::nullopt},
        {u"12 3"_s, std::nullopt},
        {u""_s, std::nullopt},
        {u"-"_s, std::nullopt},
        {u"٣"_s, std::nullopt},  // Arabic-Indic 3
        {u"99999999999"_s, std::nullopt},
    };
    // The optionals are compared as a whole, so a refused text can't pass for the number 0.
    for (const auto& c : cases)
        EXPECT_EQ(WholeNumber(c.text), c.number) << c.text.toStdString();
}

// Short years split at 30: 30 becomes 2030 and 31 becomes 1931. Three digits are not expanded, so
// 100 stays 100 and falls below the lowest accepted year, 1348. The highest is 2099.
TEST(YearVerdict, ExpandsShortYearsAndKeepsTheRange)
{
    // The text goes back on a refusal too, trimmed but not expanded: 1347 and abc return as they
    // were typed, and two blanks return as an empty string.
    const struct {
        QString text;
        bool required;
        bool ok;
        QString writeBack;
    } cases[] = {
        {u"5"_s, false, true, u"2005"_s},     {u"0"_s, false, true, u"2000"_s},
        {u"30"_s, false, true, u"2030"_s},    {u"31"_s, false, true, u"1931"_s},
        {u"99"_s, false, true, u"1999"_s},    {u" 2024 "_s, false, true, u"2024"_s},
        {u"1348"_s, false, true, u"1348"_s},  {u"2099"_s, false, true, u"2099"_s},
        {u"1347"_s, false, false, u"1347"_s}, {u"2100"_s, false, false, u"2100"_s},
        {u"100"_s, false, false, u"100"_s},   {u"-5"_s, false, false, u"-5"_s},
        {u"abc"_s, false, false, u"abc"_s},   {u"$A"_s, false, false, u"$A"_s},
        {u""_s, false, true, u""_s},          {u"  "_s, true, false, u""_s},
    };
    for (const auto& c : cases) {
        // The label only shapes the message, so the loop can use one label for all rows and leave
        // the messages to the two checks below it.
        const TFieldVerdict v = YearVerdict(c.text, c.required, u"Rok"_s);
        EXPECT_EQ(v.ok, c.ok) << c.text.toStdString();
        EXPECT_EQ(Or(v.writeBack), c.writeBack) << c.text.toStdString();
        // Focus is the exact opposite of ok: a refused field gets the cursor and an accepted one
        // leaves it alone.
        EXPECT_EQ(v.focus, !c.ok);
    }
    // Two message forms recur in these checks. Wrong content gives the label, a colon and a line
    // break before the reason; a missing value gives the request to fill in the item, with the
    // label at its end.
    EXPECT_EQ(YearVerdict(u"abc"_s, false, u"Rok"_s).message,
              u"Rok: \r\nChybně vyplněný akademický rok"_s);
    EXPECT_EQ(YearVerdict(u""_s, true, u"Rok"_s).message, u"Vyplňte položku: Rok"_s);
}

// --- digits and range -----------------------------------------------------------------------------

TEST(DigitsVerdict, DigitsWithAnOptionalLeadingMinus)
{
    // The same text can change its verdict with the minus flag: -12 passes with it and fails
    // without it. A minus counts only once and only in front, so --1 and 1-2 fail even when it is
    // allowed.
    const struct {
        QString text;
        bool allowMinus;
        bool required;
        bool ok;
    } cases[] = {
        {u"-12"_s, true, false, true},   {u"-12"_s, false, false, false},
        {u"- 12"_s, true, false, true},  // the rest is trimmed after the minus
        {u"-"_s, true, false, false},    {u"--1"_s, true, false, false},
        {u"1-2"_s, true, false, false},  {u"13"_s, false, false, true},
        {u" 0 "_s, false, false, true},  {u"12a"_s, false, false, false},
        {u"1 2"_s, false, false, false}, {u"٣"_s, false, false, false},
        {u""_s, false, false, true},     {u""_s, false, true, false},
    };
    for (const auto& c : cases) {
        // The call takes required before the label and the minus flag last, while the rows list
        // the minus flag first. Both are bool, so swapping them would still compile.
        const TFieldVerdict v = DigitsVerdict(c.text, c.required, u"Počet"_s, c.allowMinus);
        EXPECT_EQ(v.ok, c.ok) << c.text.toStdString() << " minus " << c.allowMinus;
        // Only the outer blanks are removed. The accepted "- 12" goes back with its inner blank,
        // so a caller that converts the text to a number must be ready for it.
        EXPECT_EQ(Or(v.writeBack), c.text.trimmed());
    }
    // A lone minus is not an empty field: it gets the digits message, even though the item is
    // optional here.
    EXPECT_EQ(DigitsVerdict(u"-"_s, false, u"Počet"_s, true).message,
              u"Počet: \r\nVyplňte pouze číslice"_s);
    EXPECT_EQ(DigitsVerdict(u""_s, true, u"Počet"_s, false).message, u"Vyplňte položku: Počet"_s);
}

TEST(RangeVerdict, ComparesTheDigitsAsNumbers)
{
    // Both bounds belong to the range, so 1 and 12 pass while 0 and 13 fail. The row of zeros
    // ending in 12 must pass and the long row of nines must fail, although neither length suits a
    // plain conversion to int. An empty optional text passes without a comparison.
    const struct {
        QString text;
        bool ok;
    } cases[] = {
        {u"13"_s, false},
        {u"0"_s, false},
        {u"012"_s, true},
        {u"1"_s, true},
        {u"12"_s, true},
        {u"7"_s, true},
        {u"00000000000000000000000000012"_s, true},
        {u"100"_s, false},
        {u"99999999999999999999999999999999999999"_s, false},
        {u""_s, true},
        {u"-1"_s, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RangeVerdict(c.text, 1, 12, false, u"Měsíc"_s, u"."_s).ok, c.ok)
            << c.text.toStdString();

    // The last argument is put at the end of the range message, here the full stop after 12. The
    // digits message in the next check doesn't carry it.
    EXPECT_EQ(RangeVerdict(u"13"_s, 1, 12, false, u"Měsíc"_s, u"."_s).message,
              u"Měsíc zadejte v rozsahu 1 až 12."_s);
    // Not digits at all: the digits check speaks.
    EXPECT_EQ(RangeVerdict(u"x"_s, 1, 12, false, u"Měsíc"_s, {}).message,
              u"Měsíc: \r\nVyplňte pouze číslice"_s);
    // With required set, the empty text that passed in the table is refused before any range
    // matters.
    EXPECT_FALSE(RangeVerdict(u""_s, 1, 12, true, u"Měsíc"_s, {}).ok);
    // A negative lower bound lies below every number of digits.
    EXPECT_TRUE(RangeVerdict(u"0"_s, -5, 5, false, u"X"_s, {}).ok);
}

TEST(ComboAndRequiredVerdicts, ReportTheLabel)
{
    // Index 0 is the first entry and a real choice. Only -1, which Qt uses for no current item,
    // counts as empty.
    EXPECT_TRUE(ComboVerdict(0, u"Fakulta"_s).ok);
    const TFieldVerdict none = ComboVerdict(-1, u"Fakulta"_s);
    EXPECT_FALSE(none.ok);
    EXPECT_TRUE(none.focus);
    EXPECT_EQ(none.message, u"Vyplňte položku: Fakulta"_s);

    // Blanks around the text don't count as content, but they are removed from what goes back: "
    // Novák " returns as "Novák".
    const TFieldVerdict kept = RequiredVerdict(u"  Novák "_s, u"Příjmení"_s);
    EXPECT_TRUE(kept.ok);
    EXPECT_EQ(Or(kept.writeBack), u"Novák"_s);
    const TFieldVerdict blank = RequiredVerdict(u" \t "_s, u"Příjmení"_s);
    EXPECT_FALSE(blank.ok);
    // A text of blanks and a tab is refused and still written back as an empty string, so this
    // must not equal kNone.
    EXPECT_EQ(Or(blank.writeBack), u""_s);
    EXPECT_EQ(blank.message, u"Vyplňte položku: Příjmení"_s);
}

// --- dates ----------------------------------------------------------------------------------------

QDateTime At(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    // Without a time the value is midnight, which is also how the checks see a date typed without
    // one. The value is in local time, the default of this constructor.
    return QDateTime(QDate(y, m, d), QTime(h, mi, s));
}

TEST(ReadDateText, OnlyTheProgramsOwnForm)
{
    // Day, month and hour may have one digit, but the year needs four and minutes and seconds need
    // two: 8:05 is read and 8:5 is not. Exactly one blank separates date and time, and nothing may
    // follow the last part.
    const struct {
        QString text;
        std::optional<QDateTime> value;
    } cases[] = {
        {u"15.03.2024"_s, At(2024, 3, 15)},
        {u"1.2.2024"_s, At(2024, 2, 1)},
        {u"15.03.2024 8:05"_s, At(2024, 3, 15, 8, 5)},
        {u"15.03.2024 08:05:09"_s, At(2024, 3, 15, 8, 5, 9)},
        {u"29.02.2024"_s, At(2024, 2, 29)},
        {u"29.02.2023"_s, std::nullopt},  // no such day
        {u"15.03.24"_s, std::nullopt},    // a two-digit year
        {u"15.03"_s, std::nullopt},       // a missing part
        {u"15.03.$7E8"_s, std::nullopt},  // a hexadecimal year
        {u"15.03.2024 8"_s, std::nullopt},
        {u"15.03.2024 8:5"_s, std::nullopt},
        {u"15.03.2024 24:00"_s, std::nullopt},
        {u"15.03.2024  08:05"_s, std::nullopt},
        {u"15/03/2024"_s, std::nullopt},
        {u"2024-03-15"_s, std::nullopt},
        {u"15.03.2024x"_s, std::nullopt},
    };
    // Comparing optionals means that a refused text must give no value at all; an invalid
    // QDateTime in its place would fail the row.
    for (const auto& c : cases)
        EXPECT_EQ(ReadDateText(c.text), c.value) << c.text.toStdString();
    // Writing is stricter than reading: parts are padded to two digits and seconds are added, so a
    // time of 8:05 comes out as 08:05:00.
    EXPECT_EQ(DateText(At(2024, 3, 5, 8, 5), false), u"05.03.2024 08:05:00"_s);
    EXPECT_EQ(DateText(At(2024, 3, 5, 8, 5), true), u"05.03.2024"_s);
    // Midnight is left out even when the time isn't cut. A typed 0:00 therefore vanishes when the
    // text is written back.
    EXPECT_EQ(DateText(At(2024, 3, 5), false), u"05.03.2024"_s);
}

// One row for DateVerdict. The name is printed on failure, since many rows share the same text and
// differ only in kind or rule.
struct DateCase {
    const char* name;
    TDateInput input;
    DateKind kind;
    // The rows show four values: -1 refuses a later moment, 0 turns it into a question, 1 accepts
    // any time and 2 demands a later one.
    int rule;
    bool required;
    bool warn;
    bool ok;
    // 0 goes with ok. Otherwise it tells the reason: 1 for a missing or unreadable date, 33 for
    // the same or a missing time when the kind needs a time, 36 for a date in the future, 37 for
    // one too low and 38 for one that isn't in the future. Rules 0 and -1 share 36.
    int number;
    // The two defaults mean that nothing is written. Rows that read a bound field and leave it as
    // it is can therefore end after the number.
    QString writeBack = kNone;
    std::optional<QDateTime> writeField = std::nullopt;
};

TEST(DateVerdict, KindsAndRules)
{
    // Noon is chosen so that today's date, read as midnight, lies before now. That is why
    // 10.06.2024 passes rule -1 and fails rule 2. The row at exactly 12:00 shows that rule 2 wants
    // strictly later: equal is refused with 38.
    const QDateTime now = At(2024, 6, 10, 12, 0);
    // Short names for the table only. D drops a typed time, DT keeps one if given, and DAT insists
    // on one and treats 0:00 as none given.
    const DateKind D = DateKind::Date;
    const DateKind DT = DateKind::DateTime;
    const DateKind DAT = DateKind::DateAndTime;
    // Rows without a field value judge the text and expect it back in normal form. Rows with one
    // judge that value and expect no text back. There, a time is cut from the field only while it
    // is being edited: 14:30 becomes midnight in edit mode, stays in browse mode, and a value
    // already at midnight causes no write. A null QDateTime is a bound field without a value, so
    // required decides the verdict.
    const DateCase cases[] = {
        // the text and what goes back
        {"date cuts the time",
         {.text = u"15.03.2024 14:30"_s},
         D,
         1,
         false,
         false,
         true,
         0,
         u"15.03.2024"_s},
        {"date and time keeps it",
         {.text = u"15.03.2024 14:30"_s},
         DT,
         1,
         false,
         false,
         true,
         0,
         u"15.03.2024 14:30:00"_s},
        {"trimmed", {.text = u" 1.3.2024 "_s}, DT, 1, false, false, true, 0, u"01.03.2024"_s},
        {"no date", {.text = u"32.01.2024"_s}, D, 1, false, false, false, 1, u"32.01.2024"_s},
        {"no date with a time required",
         {.text = u"abc"_s},
         DAT,
         1,
         false,
         false,
         false,
         33,
         u"abc"_s},
        {"empty optional", {.text = u""_s}, D, 0, false, false, true, 0, u""_s},
        {"empty required", {.text = u"  "_s}, D, 1, true, false, false, 1, u""_s},
        {"empty required, time kind", {.text = u""_s}, DAT, 1, true, false, false, 33, u""_s},
        // a time of day
        {"time required, none",
         {.text = u"15.03.2024"_s},
         DAT,
         1,
         false,
         false,
         false,
         33,
         u"15.03.2024"_s},
        {"time required, midnight",
         {.text = u"15.03.2024 0:00"_s},
         DAT,
         1,
         false,
         false,
         false,
         33,
         u"15.03.2024"_s},
        {"time required, given",
         {.text = u"15.03.2024 0:01"_s},
         DAT,
         1,
         false,
         false,
         true,
         0,
         u"15.03.2024 00:01:00"_s},
        // below day 0
        {"too low", {.text = u"29.12.1899"_s}, D, 1, false, false, false, 37, u"29.12.1899"_s},
        {"day 0", {.text = u"30.12.1899"_s}, D, 1, false, false, true, 0, u"30.12.1899"_s},
        // the future rules
        {"no future, past",
         {.text = u"10.06.2024 11:59"_s},
         DT,
         0,
         false,
         false,
         true,
         0,
         u"10.06.2024 11:59:00"_s},
        {"no future, today's date",
         {.text = u"10.06.2024"_s},
         D,
         -1,
         false,
         false,
         true,
         0,
         u"10.06.2024"_s},
        {"no future (-1), later",
         {.text = u"10.06.2024 12:01"_s},
         DT,
         -1,
         false,
         false,
         false,
         36,
         u"10.06.2024 12:01:00"_s},
        {"no future (0), later",
         {.text = u"11.06.2024"_s},
         D,
         0,
         false,
         false,
         false,
         36,
         u"11.06.2024"_s},
        {"future required, later",
         {.text = u"11.06.2024"_s},
         D,
         2,
         false,
         false,
         true,
         0,
         u"11.06.2024"_s},
        {"future required, today",
         {.text = u"10.06.2024"_s},
         D,
         2,
         false,
         false,
         false,
         38,
         u"10.06.2024"_s},
        {"future required, now",
         {.text = u"10.06.2024 12:00"_s},
         DT,
         2,
         false,
         false,
         false,
         38,
         u"10.06.2024 12:00:00"_s},
        {"any time with warning",
         {.text = u"11.06.2024"_s},
         D,
         1,
         false,
         true,
         true,
         0,
         u"11.06.2024"_s},
        // a bound date field
        {"field in edit loses its time",
         {.text = u"15.03.2024 14:30:00"_s, .fieldValue = At(2024, 3, 15, 14, 30), .editing = true},
         D,
         1,
         false,
         false,
         true,
         0,
         kNone,
         At(2024, 3, 15)},
        {"field in browse keeps it",
         {.text = u"15.03.2024 14:30:00"_s,
          .fieldValue = At(2024, 3, 15, 14, 30),
          .editing = false},
         D,
         1,
         false,
         false,
         true,
         0},
        {"field at midnight",
         {.text = u"15.03.2024"_s, .fieldValue = At(2024, 3, 15), .editing = true},
         D,
         1,
         false,
         false,
         true,
         0},
        {"null field optional",
         {.text = u""_s, .fieldValue = QDateTime(), .editing = true},
         D,
         1,
         false,
         false,
         true,
         0},
        {"null field required",
         {.text = u""_s, .fieldValue = QDateTime(), .editing = true},
         D,
         1,
         true,
         false,
         false,
         1},
        {"field in the future",
         {.text = u"11.06.2024"_s, .fieldValue = At(2024, 6, 11), .editing = false},
         D,
         -1,
         false,
         false,
         false,
         36},
    };
    for (const DateCase& c : cases) {
        // Counted anew for each row, so the limit below applies to a single verdict.
        int asked = 0;
        // The clock is passed in as a function, which keeps the result independent of the day the
        // test runs and lets the test count how often it is read.
        const TDateVerdict v =
            DateVerdict(c.input, c.kind, c.rule, c.required, u"Datum"_s, c.warn, [&] {
                ++asked;
                return now;
            });
        EXPECT_EQ(v.ok, c.ok) << c.name;
        EXPECT_EQ(v.number, c.number) << c.name;
        EXPECT_EQ(Or(v.writeBack), c.writeBack) << c.name;
        EXPECT_EQ(v.writeField, c.writeField) << c.name;
        // At most one reading, so that one verdict never compares against two different moments.
        // Zero is fine too, because many rows need no clock.
        EXPECT_LE(asked, 1) << c.name;
    }
}

TEST(DateVerdict, WhatTheUserIsTold)
{
    const QDateTime now = At(2024, 6, 10, 12, 0);
    // Only the text is filled in, so these verdicts all take the path without a bound field. The
    // fixed noon makes 11.06.2024 later and 09.06.2024 earlier.
    auto verdict = [&](const QString& text, DateKind kind, int rule, bool required, bool warn) {
        return DateVerdict({.text = text}, kind, rule, required, u"Datum narození"_s, warn,
                           [&] { return now; });
    };

    // April has 30 days, so this is well formed but no date. The message is for a dialog of its
    // own and listText is the same finding as one entry of a list, with the label at the end.
    const TDateVerdict wrong = verdict(u"31.4.2024"_s, DateKind::Date, 1, false, false);
    EXPECT_EQ(wrong.message, u"Datum narození: \r\nChybně vyplněné datum"_s);
    EXPECT_EQ(wrong.listText, u"Chybně vyplněné datum: Datum narození"_s);
    EXPECT_TRUE(wrong.question.isEmpty());

    // The two texts differ in content here: the message asks for the missing item, while listText
    // speaks of a wrong or incomplete date or time, because this kind needs both.
    const TDateVerdict empty = verdict(u""_s, DateKind::DateAndTime, 1, true, false);
    EXPECT_EQ(empty.message, u"Vyplňte položku: Datum narození"_s);
    EXPECT_EQ(empty.listText, u"Chybně nebo nedostatečně vyplněné datum / čas: Datum narození"_s);

    // Rule 0: a later date is a question (or, in a list, its text).
    const TDateVerdict later = verdict(u"11.06.2024"_s, DateKind::Date, 0, false, false);
    // Not ok with an empty message means that the decision is still open. A caller has to look at
    // question before treating the verdict as a plain refusal.
    EXPECT_FALSE(later.ok);
    EXPECT_TRUE(later.message.isEmpty());
    EXPECT_EQ(later.question, u"Datum narození: zadali jste budoucí datum. Je to v pořádku"_s);
    EXPECT_EQ(later.listText, u"Datum narození: zadali jste budoucí datum."_s);

    // Below 0 the same date is simply refused.
    const TDateVerdict refused = verdict(u"11.06.2024"_s, DateKind::Date, -1, false, false);
    // The input is the same as above and only the rule differs, so exactly one of message and
    // question is filled in each case.
    EXPECT_EQ(refused.message, u"Datum narození: \r\nDatum nemůže být větší než dnešní datum"_s);
    EXPECT_TRUE(refused.question.isEmpty());

    EXPECT_EQ(verdict(u"10.06.2024"_s, DateKind::Date, 2, false, false).message,
              u"Datum narození: \r\nDatum musí být větší než dnešní datum"_s);
    EXPECT_EQ(verdict(u"01.01.1800"_s, DateKind::Date, 1, false, false).message,
              u"Datum narození: \r\nPříliš nízké datum"_s);

    // A warning doesn't stop the input: ok stays true. It needs both the flag and a later date,
    // and the two checks that follow take away one of them at a time.
    const TDateVerdict warned = verdict(u"11.06.2024"_s, DateKind::Date, 1, false, true);
    EXPECT_TRUE(warned.ok);
    EXPECT_EQ(warned.warning, u"Upozornění!\r\nDatum narození: zadali jste budoucí datum."_s);
    EXPECT_TRUE(verdict(u"11.06.2024"_s, DateKind::Date, 1, false, false).warning.isEmpty());
    EXPECT_TRUE(verdict(u"09.06.2024"_s, DateKind::Date, 1, false, true).warning.isEmpty());
}

TEST(DateVerdict, TheClockIsAskedOnlyWhenARuleNeedsIt)
{
    int asked = 0;
    auto clock = [&] {
        ++asked;
        return At(2024, 6, 10);
    };
    // Three calls that can be settled without the time: rule 1 without a warning accepts any date,
    // and an empty or unreadable text is decided before rule 0 comes into play. The verdicts are
    // dropped because only the count matters.
    DateVerdict({.text = u"01.01.2030"_s}, DateKind::Date, 1, false, u"D"_s, false, clock);
    DateVerdict({.text = u""_s}, DateKind::Date, 0, false, u"D"_s, false, clock);
    DateVerdict({.text = u"xx"_s}, DateKind::Date, 0, false, u"D"_s, false, clock);
    EXPECT_EQ(asked, 0);
    // The first call with a readable date under a rule that compares with now, so the counter must
    // move exactly here.
    DateVerdict({.text = u"01.01.2030"_s}, DateKind::Date, 0, false, u"D"_s, false, clock);
    EXPECT_EQ(asked, 1);
}

// --- code lists, examination and subjects ---------------------------------------------------------

TEST(CodeListVerdict, EmptyCodesNeedNoLookup)
{
    // The lookup records each code it receives. This shows both that it was called and which text
    // it was given.
    QStringList asked;
    auto exists = [&](const QString& code) {
        asked << code;
        return code == u"B"_s;
    };
    const TFieldVerdict empty = CodeListVerdict(u"  "_s, false, u"Obor"_s, exists);
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(Or(empty.writeBack), u""_s);
    EXPECT_TRUE(asked.isEmpty());

    // A missing required code is refused without a lookup, and markModified is set along with the
    // refusal.
    const TFieldVerdict required = CodeListVerdict(u""_s, true, u"Obor"_s, exists);
    EXPECT_FALSE(required.ok);
    EXPECT_EQ(required.message, u"Vyplňte položku: Obor"_s);
    EXPECT_TRUE(required.markModified);
    EXPECT_TRUE(asked.isEmpty());

    // The code goes back trimmed and the lookup sees it trimmed too; with its blanks, " B " would
    // not match the B that the lookup knows.
    const TFieldVerdict found = CodeListVerdict(u" B "_s, true, u"Obor"_s, exists);
    EXPECT_TRUE(found.ok);
    EXPECT_EQ(Or(found.writeBack), u"B"_s);
    EXPECT_TRUE(found.message.isEmpty());

    const TFieldVerdict missing = CodeListVerdict(u"X"_s, false, u"Obor"_s, exists);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.message, u"Obor: \r\nzadaný kód není v číselníku"_s);
    EXPECT_TRUE(missing.focus);
    // Four verdicts but two lookups, in this order. The list would show an extra call for an empty
    // code as well as a second call for the same one.
    EXPECT_EQ(asked, (QStringList{u"B"_s, u"X"_s}));  // trimmed
}

TEST(ExaminationVerdict, OneLetterPerSemester)
{
    // The number of letters must equal the number of semesters, so both Z and ZKZ fail for two.
    // With one semester, Z has the right length but is still refused when the second semester is
    // asked for. An empty code passes before the letters are counted.
    const struct {
        QString code;
        int semesters;
        bool second;
        QString message;
    } cases[] = {
        {u"ZK"_s, 2, false, {}},
        {u"Z"_s, 1, false, {}},
        {u"Z"_s, 2, false, QString::fromUtf16(kExaminationSemesters)},
        {u"ZKZ"_s, 2, false, QString::fromUtf16(kExaminationSemesters)},
        {u"Z"_s, 1, true, QString::fromUtf16(kExaminationSecondSemester)},
        {u"ZK"_s, 2, true, {}},
        {u""_s, 2, false, {}},  // an examination allowed to be empty
    };
    for (const auto& c : cases) {
        const TFieldVerdict v = ExaminationVerdict(c.code, c.semesters, c.second);
        // An empty expected message means that the row passes, so ok and message can't drift
        // apart.
        EXPECT_EQ(v.ok, c.message.isEmpty()) << c.code.toStdString();
        EXPECT_EQ(v.message, c.message) << c.code.toStdString();
    }
}

TEST(SubjectCodeVerdict, AFailedLookupIsNoRefusal)
{
    // Builds a lookup with a fixed answer. The inner lambda copies the answer because it outlives
    // the parameter of the outer one.
    auto answer = [](Lookup l) { return [l](const QString&) { return l; }; };
    const TFieldVerdict yes =
        SubjectCodeVerdict(u" BI001 "_s, true, u"Předmět"_s, answer(Lookup::Yes));
    EXPECT_TRUE(yes.ok);
    EXPECT_EQ(Or(yes.writeBack), u"BI001"_s);

    const TFieldVerdict no = SubjectCodeVerdict(u"XX"_s, true, u"Předmět"_s, answer(Lookup::No));
    EXPECT_FALSE(no.ok);
    // This message names the code and not the label, unlike the one for an empty field further
    // down.
    EXPECT_EQ(no.message, u"Nenalezen předmět (nebo nemáte právo ho použít): XX"_s);
    EXPECT_TRUE(no.markModified);

    const TFieldVerdict failed =
        SubjectCodeVerdict(u"XX"_s, true, u"Předmět"_s, answer(Lookup::Failed));
    // A failed lookup says nothing about the code. The verdict is not ok, so the code isn't
    // accepted, but there is no message and no modified mark, which sets it apart from Lookup::No.
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.message.isEmpty());
    EXPECT_FALSE(failed.markModified);

    // Shared by both calls with an empty code. The flag is checked once at the end and shows that
    // neither of them reached the lookup.
    bool asked = false;
    auto never = [&](const QString&) {
        asked = true;
        return Lookup::No;
    };
    EXPECT_TRUE(SubjectCodeVerdict(u""_s, false, u"Předmět"_s, never).ok);
    const TFieldVerdict required = SubjectCodeVerdict(u""_s, true, u"Předmět"_s, never);
    EXPECT_FALSE(required.ok);
    EXPECT_EQ(required.message, u"Vyplňte položku: Předmět"_s);
    EXPECT_FALSE(asked);
}

// --- characters of a name -------------------------------------------------------------------------

TEST(NameCharactersVerdict, ClassesExtraAndTheFirstRefusedFromTheEnd)
{
    // The flags are positional, so their order matters. Comparing rows shows that the second
    // admits digits and the fifth further Latin letters such as ç. The fourth and sixth together
    // add the hyphen and the apostrophe that czech refuses.
    const TNameClasses czech{true, false, true, false, false, false, false};
    const TNameClasses name{true, false, true, true, false, true, false};
    const TNameClasses latin{true, false, true, true, true, true, false};
    const TNameClasses all{true, true, true, true, true, true, true};
    const TNameClasses lettersOnly{true, false, false, false, false, false, false};
    // In 1a2 both digits are refused, and the search from the end reports 2. The emoji takes two
    // QChars and has to be reported as a whole, not as half a pair. With two combining accents,
    // composition uses up the first for á and leaves the second to be refused.
    const struct {
        QString value;
        TNameClasses classes;
        QString extra;
        QString refused;  // empty: passes
    } cases[] = {
        {u"Novák"_s, czech, {}, {}},
        {u"Nov4k"_s, czech, {}, u"4"_s},
        {u"Nov4k"_s, {true, true, true, false, false, false, false}, {}, {}},
        {u"Nováková-Svobodová"_s, czech, {}, u"-"_s},
        {u"Nováková-Svobodová"_s, name, {}, {}},
        {u"O'Brien"_s, name, {}, {}},
        {u"O'Brien"_s, czech, {}, u"'"_s},
        {u"D´Arc"_s, name, {}, {}},
        {u"François"_s, name, {}, u"ç"_s},
        {u"François"_s, latin, {}, {}},
        {u"Łukasz Żółć"_s, latin, {}, {}},
        {u"Müller"_s, czech, {}, {}},  // ü is among the Czech letters
        {u"Straße"_s, czech, {}, u"ß"_s},
        {u"Ulice 5/7, č.p. 12#"_s, all, {}, {}},
        {u"12° \"a\""_s, all, {}, {}},
        {u"1a2"_s, lettersOnly, {}, u"2"_s},  // the first refused from the end
        {u"AB_1"_s, kCodeCharacters, QString::fromUtf16(kCodeExtraCharacters), {}},
        {u"AB_1"_s, kCodeCharacters, {}, u"_"_s},
        {u"AB–1"_s, kCodeCharacters, QString::fromUtf16(kCodeExtraCharacters), u"–"_s},
        {u"Novák\U0001F600"_s, all, {}, u"\U0001F600"_s},  // outside the basic plane, whole
        {u"Nova\u0301k"_s, czech, {}, {}},                 // a decomposed á is composed first
        {u"Nova\u0301\u0301k"_s, czech, {}, u"\u0301"_s},
    };
    for (const auto& c : cases) {
        // The leading true makes the name required. The false near the end keeps the check local,
        // so an empty function is enough for the database.
        const TFieldVerdict v =
            NameCharactersVerdict(true, c.value, u"Příjmení"_s, c.classes, c.extra, false, {});
        EXPECT_EQ(v.ok, c.refused.isEmpty()) << c.value.toStdString();
        if (!c.refused.isEmpty()) {
            EXPECT_EQ(v.message, u"Příjmení: \r\nobsahuje chybný znak/-y.: "_s + c.refused)
                << c.value.toStdString();
        }
    }
    // An empty name passes only when it is not required; otherwise it gets the usual request to
    // fill in the item and no character is examined.
    EXPECT_TRUE(NameCharactersVerdict(false, {}, u"Jméno"_s, czech, {}, false, {}).ok);
    const TFieldVerdict empty = NameCharactersVerdict(true, {}, u"Jméno"_s, czech, {}, false, {});
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(empty.message, u"Vyplňte položku: Jméno"_s);
}

TEST(NameCharactersVerdict, TheDatabaseDecidesWhenAsked)
{
    // Keeps the arguments of the latest database call. The digits start at -1, so a call that
    // never happened can't look like one with 0 or 1.
    struct Call {
        QString value;
        int digits = -1;
        QString extra;
    } call;
    // Three kinds of answer: no value when the check itself failed, an empty string when nothing
    // is refused, and otherwise the refused character.
    std::optional<QString> answer;
    // Everything is captured by reference, so changing answer between the calls below changes what
    // the same lambda returns.
    auto database = [&](const QString& value, int digits, const QString& extra) {
        call = {value, digits, extra};
        return answer;
    };
    const TNameClasses classes{true, true, true, true, false, true, true};

    answer = QString();
    EXPECT_TRUE(NameCharactersVerdict(true, u"Nova\u0301k"_s, u"Příjmení"_s, classes, u"_"_s, true,
                                      database)
                    .ok);
    // The name is composed before it is handed over, so the database sees á as one character.
    EXPECT_EQ(call.value, u"Novák"_s);
    EXPECT_EQ(call.digits, 1);
    // The caller's underscore comes first and the characters of the chosen classes follow. The
    // hyphen and the dot occur twice and the comparison is exact, so order and repeats are part of
    // what is expected.
    EXPECT_EQ(call.extra, u"_-. -.´`'\":, #/°"_s);

    // The verdict now rests on the answer alone. With no class set, the call carries 0 for digits
    // and no extra characters, and the returned character ends up in the message.
    answer = u"€"_s;
    const TFieldVerdict refused =
        NameCharactersVerdict(true, u"N€vák"_s, u"Příjmení"_s, {}, {}, true, database);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, u"Příjmení: \r\nobsahuje chybný znak/-y.: €"_s);
    EXPECT_EQ(call.digits, 0);
    EXPECT_EQ(call.extra, QString());

    // A check that failed has been reported; the name does not pass.
    answer = std::nullopt;
    const TFieldVerdict failed =
        NameCharactersVerdict(true, u"Novák"_s, u"Příjmení"_s, classes, {}, true, database);
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.message.isEmpty());
}

// --- e-mail domain --------------------------------------------------------------------------------

TEST(IsUnderDomain, TheDomainOrASubDomainOnly)
{
    // The match must begin at a dot or at the @, so mail.uni.cz lies under uni.cz while
    // fake-uni.cz doesn't, although it ends in the same letters. The alternative may carry an @,
    // blanks or capitals. An empty one matches nothing; otherwise every address would pass.
    const struct {
        QString domain;
        QString alternative;
        bool under;
    } cases[] = {
        {u"@uni.cz"_s, u"uni.cz"_s, true},
        {u"@mail.uni.cz"_s, u"uni.cz"_s, true},
        {u"@a.b.uni.cz"_s, u"@uni.cz"_s, true},
        {u"@fake-uni.cz"_s, u"uni.cz"_s, false},
        {u"@uni.cz.evil"_s, u"uni.cz"_s, false},
        {u"@uni.cz"_s, u""_s, false},
        {u"@"_s, u"uni.cz"_s, false},
        {u""_s, u"uni.cz"_s, false},
        {u"@mail.uni.cz"_s, u" UNI.CZ "_s, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsUnderDomain(c.domain, c.alternative), c.under)
            << c.domain.toStdString() << " " << c.alternative.toStdString();
}

TEST(AlternativeMailDomainFor, OnlyTheThreeInstitutions)
{
    // For these codes the configured domain is returned trimmed. Any other code in the test, the
    // empty one included, gets an empty string, which IsUnderDomain never matches.
    for (const QString& i : {u"11000"_s, u"75900"_s, u"94000"_s})
        EXPECT_EQ(AlternativeMailDomainFor(i, u" uni.cz "_s), u"uni.cz"_s);
    for (const QString& i : {u"22000"_s, u"55000"_s, u""_s})
        EXPECT_EQ(AlternativeMailDomainFor(i, u"uni.cz"_s), QString());
}

// An address checked against the faculty's parameter, or against a domain control.
TEmailDomainInput Faculty(int mode, const QString& email, const QString& facultyMail,
                          const QString& installation, const QString& alternative = {})
{
    // Fields not set here keep their defaults. Control relies on this and adds only what a domain
    // control brings.
    TEmailDomainInput in;
    in.mode = mode;
    in.email = email;
    in.label = u"E-mail"_s;
    in.facultyMail = facultyMail;
    in.installationCode = installation;
    in.alternative = alternative;
    return in;
}
TEmailDomainInput Control(int mode, const QString& email, const QString& domain,
                          const QString& installation, const QString& alternative = {})
{
    // The faculty's parameter stays empty, so the address can be accepted only through the text of
    // the control or the alternative.
    TEmailDomainInput in = Faculty(mode, email, {}, installation, alternative);
    in.hasDomainControl = true;
    in.domainText = domain;
    return in;
}

TEST(EmailDomainVerdict, Modes)
{
    // The common start of the refusals. The rows add the parameter in brackets, or a note that it
    // is not filled in, and then a line with the alternative where that would have been accepted
    // too.
    const QString refusedAt = u"Doména uvedená v e-mailu položky \"E-mail\"\r\nmusí být shodná "
                              u"s parametrem\r\n\"Doména pro fakultní e-mail. adresy\""_s;
    // The faculty's own domain must match exactly apart from case, while the alternative also
    // covers its sub-domains. At 11000 in mode 2, an address under the alternative leads to a
    // question instead of passing, and mode 3 there ignores it unless a domain control is used.
    // Without a parameter, "novak@" has an empty domain that would equal the empty parameter, so
    // the row makes sure it is still refused.
    const struct Case {
        const char* name;
        TEmailDomainInput in;
        bool ok;
        MailFocus focus;
        QString message;
        QString question;
    } cases[] = {
        {"empty address", Faculty(3, u" "_s, {}, u"55000"_s), true, MailFocus::None, {}, {}},
        {"the faculty's domain",
         Faculty(3, u"novak@fak.cz"_s, u"@fak.cz"_s, u"55000"_s),
         true,
         MailFocus::None,
         {},
         {}},
        {"any letter case",
         Faculty(3, u"Novak@FAK.cz "_s, u"@Fak.CZ"_s, u"55000"_s),
         true,
         MailFocus::None,
         {},
         {}},
        {"parameter without @",
         Faculty(3, u"novak@fak.cz"_s, u"fak.cz"_s, u"55000"_s),
         true,
         MailFocus::None,
         {},
         {}},
        {"a sub-domain is another domain",
         Faculty(3, u"novak@x.fak.cz"_s, u"@fak.cz"_s, u"55000"_s),
         false,
         MailFocus::Email,
         refusedAt + u" (@fak.cz)"_s,
         {}},
        {"no @ at all",
         Faculty(3, u"novak"_s, u"@fak.cz"_s, u"55000"_s),
         false,
         MailFocus::Email,
         refusedAt + u" (@fak.cz)"_s,
         {}},
        {"mode 3 with the alternative",
         Faculty(3, u"novak@mail.uni.cz"_s, u"@fak.cz"_s, u"75900"_s, u"uni.cz"_s),
         true,
         MailFocus::None,
         {},
         {}},
        {"mode 3, no look-alike",
         Faculty(3, u"novak@fake-uni.cz"_s, u"@fak.cz"_s, u"75900"_s, u"uni.cz"_s),
         false,
         MailFocus::Email,
         refusedAt + u" (@fak.cz)\r\nnebo s doménou \"uni.cz\""_s,
         {}},
        {"mode 3 at 11000 takes no alternative",
         Faculty(3, u"novak@uni.cz"_s, u"@fak.cz"_s, u"11000"_s, u"uni.cz"_s),
         false,
         MailFocus::Email,
         refusedAt + u" (@fak.cz)"_s,
         {}},
        {"mode 4 takes no alternative",
         Faculty(4, u"novak@uni.cz"_s, u"@fak.cz"_s, u"75900"_s, u"uni.cz"_s),
         false,
         MailFocus::Email,
         refusedAt + u" (@fak.cz)"_s,
         {}},
        {"mode 2 with the alternative",
         Faculty(2, u"novak@uni.cz"_s, u"@fak.cz"_s, u"94000"_s, u"uni.cz"_s),
         true,
         MailFocus::None,
         {},
         {}},
        {"mode 2 at 11000 asks",
         Faculty(2, u"novak@mail.uni.cz"_s, u"@fak.cz"_s, u"11000"_s, u"uni.cz"_s),
         false,
         MailFocus::Email,
         {},
         u"UPOZORNĚNÍ\r\nDoména použitá v e-mailu položky \"E-mail\"\r\nse neshoduje s "
         u"parametrem\r\n\"Doména pro fakultní e-mail. adresy\" (@fak.cz)\r\nJe to v pořádku"_s},
        {"mode 2 at 11000, own domain",
         Faculty(2, u"novak@fak.cz"_s, u"@fak.cz"_s, u"11000"_s, u"uni.cz"_s),
         true,
         MailFocus::None,
         {},
         {}},
        {"mode 2 at 11000, a third domain",
         Faculty(2, u"novak@jinde.cz"_s, u"@fak.cz"_s, u"11000"_s, u"uni.cz"_s),
         false,
         MailFocus::Email,
         refusedAt + u" (@fak.cz)\r\nnebo s doménou \"uni.cz\""_s,
         {}},
        {"mode 2 at 22000 without a parameter",
         Faculty(2, u"novak@jinde.cz"_s, {}, u"22000"_s),
         true,
         MailFocus::None,
         {},
         {}},
        {"mode 3 at 22000 without a parameter",
         Faculty(3, u"novak@jinde.cz"_s, {}, u"22000"_s),
         false,
         MailFocus::Email,
         refusedAt + u" (není vyplněna)"_s,
         {}},
        {"without a parameter, an address ending in @",
         Faculty(3, u"novak@"_s, {}, u"55000"_s),
         false,
         MailFocus::Email,
         refusedAt + u" (není vyplněna)"_s,
         {}},
        {"mode 1, the control's domain",
         Control(1, u"novak@Uni.cz"_s, u" UNI.CZ "_s, u"55000"_s),
         true,
         MailFocus::None,
         {},
         {}},
        {"mode 1, a bad domain",
         Control(1, u"novak@uni.cz"_s, u"uni..cz"_s, u"55000"_s),
         false,
         MailFocus::Domain,
         u"\"E-mail\" je špatně vyplněna"_s,
         {}},
        {"mode 1, empty address first",
         Control(1, u""_s, u"uni..cz"_s, u"55000"_s),
         true,
         MailFocus::None,
         {},
         {}},
        {"a domain control accepts the alternative",
         Control(3, u"novak@x.uni.cz"_s, u"fak.cz"_s, u"11000"_s, u"uni.cz"_s),
         true,
         MailFocus::None,
         {},
         {}},
    };
    for (const Case& c : cases) {
        QStringList checked;
        // A simple address check that refuses two dots in a row. It records what it was asked,
        // because the domain is tested through a made-up address.
        const TEmailDomainVerdict v = EmailDomainVerdict(c.in, [&](const QString& address) {
            checked << address;
            return !address.contains(u".."_s);
        });
        EXPECT_EQ(v.ok, c.ok) << c.name;
        // Focus points to the control at fault. Only a malformed domain in mode 1 sends it to the
        // domain; the other refusals and the question send it to the address.
        EXPECT_EQ(v.focus, c.focus) << c.name;
        EXPECT_EQ(v.message, c.message) << c.name;
        EXPECT_EQ(v.question, c.question) << c.name;
        if (c.in.mode == 1 && c.in.hasDomainControl && !c.in.email.trimmed().isEmpty())
            EXPECT_EQ(checked.value(0), u"test@"_s + c.in.domainText.trimmed().toLower()) << c.name;
        else
            EXPECT_TRUE(checked.isEmpty()) << c.name;
    }
}

}  // namespace
