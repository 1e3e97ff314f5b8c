#include "foundation/util/_PROC_calendar.h"

#include <gtest/gtest.h>

namespace lumo {
namespace {

// Easter Sunday by the anonymous Gregorian algorithm, written independently of the one under test.
QDate referenceEasterSunday(int y)
{
    const int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31, day = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(y, month, day);
}

TEST(EasterMonday, KnownYears)
{
    const struct {
        int year;
        QDate monday;
    } cases[] = {
        {2024, QDate(2024, 4, 1)},  {2025, QDate(2025, 4, 21)}, {2026, QDate(2026, 4, 6)},
        {2019, QDate(2019, 4, 22)}, {2000, QDate(2000, 4, 24)}, {2038, QDate(2038, 4, 26)},
        {2008, QDate(2008, 3, 24)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EasterMonday(c.year), c.monday) << c.year;
}

TEST(EasterMonday, AgreesWithAnIndependentAlgorithmOverTheWholeRange)
{
    for (int year = 1583; year <= 4099; ++year) {
        const QDate monday = EasterMonday(year);
        ASSERT_EQ(monday, referenceEasterSunday(year).addDays(1)) << year;
        ASSERT_EQ(monday.dayOfWeek(), Qt::Monday) << year;
    }
}

TEST(EasterMonday, OutsideTheRangeIsNoDate)
{
    EXPECT_FALSE(EasterMonday(1582).isValid());
    EXPECT_FALSE(EasterMonday(4100).isValid());
}

TEST(PublicHoliday, EasterAndTheFixedDays)
{
    const struct {
        QDate date;
        bool holiday;
    } cases[] = {
        {QDate(2025, 4, 18), true},   // Good Friday
        {QDate(2025, 4, 21), true},   // Easter Monday
        {QDate(2025, 4, 20), false},  // Easter Sunday is a Sunday, not a holiday of the list
        {QDate(2025, 4, 17), false},  {QDate(2025, 4, 22), false},
        {QDate(2026, 4, 3), true},  // Good Friday 2026
        {QDate(2026, 4, 6), true},    {QDate(2024, 3, 29), true},
        {QDate(2025, 12, 24), true},  {QDate(2026, 7, 6), true},
        {QDate(2025, 12, 23), false}, {QDate(2025, 1, 2), false},
        {QDate(2025, 5, 7), false},   {QDate(2025, 10, 27), false},
        {QDate(2025, 11, 18), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPublicHoliday(c.date), c.holiday) << c.date.toString(Qt::ISODate).toStdString();
}

TEST(PublicHoliday, EveryFixedDayOfTheListInSeveralYears)
{
    for (int year : {2023, 2024, 2025}) {
        for (const char16_t* entry : kFixedHolidays) {
            const QStringList parts = QString::fromUtf16(entry).split(u'.');
            const QDate date(year, parts.at(1).toInt(), parts.at(0).toInt());
            EXPECT_TRUE(IsPublicHoliday(date)) << date.toString(Qt::ISODate).toStdString();
        }
    }
}

TEST(NonWorkingDay, WeekendsAndHolidays)
{
    EXPECT_TRUE(IsNonWorkingDay(QDate(2025, 3, 1)));   // Saturday
    EXPECT_TRUE(IsNonWorkingDay(QDate(2025, 3, 2)));   // Sunday
    EXPECT_TRUE(IsNonWorkingDay(QDate(2025, 5, 8)));   // Thursday, a holiday
    EXPECT_FALSE(IsNonWorkingDay(QDate(2025, 3, 3)));  // Monday
    EXPECT_FALSE(IsNonWorkingDay(QDate(2025, 12, 23)));
    EXPECT_FALSE(IsNonWorkingDay(QDate()));
}

TEST(ShiftDate, MonthsDaysAndMonthEnds)
{
    const struct {
        int days, months, dayOfMonth;
        QDate from, expected;
    } cases[] = {
        {0, 1, 0, QDate(2025, 1, 31), QDate(2025, 2, 28)},     // no 31 February: its last day
        {0, 1, 0, QDate(2024, 1, 31), QDate(2024, 2, 29)},     // leap year
        {0, 0, -1, QDate(2025, 2, 10), QDate(2025, 2, 28)},    // last day of the same month
        {0, 1, -1, QDate(2025, 1, 10), QDate(2025, 2, 28)},    // last day of the next month
        {0, 0, -2, QDate(2025, 4, 10), QDate(2025, 4, 29)},    // the day before the last
        {0, 11, -1, QDate(2025, 1, 10), QDate(2025, 12, 31)},  // month + 1 crosses the year
        {3, 0, -1, QDate(2025, 1, 10), QDate(2025, 2, 3)},     // days after the month end
        {0, -1, 0, QDate(2025, 3, 31), QDate(2025, 2, 28)},
        {0, -2, 0, QDate(2025, 1, 31), QDate(2024, 11, 30)},  // back across the year
        {0, -13, 0, QDate(2025, 1, 15), QDate(2023, 12, 15)},
        {0, 1, 0, QDate(2025, 12, 15), QDate(2026, 1, 15)},
        {0, 0, 15, QDate(2025, 6, 3), QDate(2025, 6, 15)},
        {0, 1, 31, QDate(2025, 3, 3), QDate(2025, 4, 30)},  // a fixed day April has not
        {10, 0, 0, QDate(2025, 1, 25), QDate(2025, 2, 4)},
        {-5, 0, 0, QDate(2025, 3, 3), QDate(2025, 2, 26)},
        {0, 0, 0, QDate(2025, 7, 9), QDate(2025, 7, 9)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShiftDate(c.days, c.months, c.dayOfMonth, false, c.from), c.expected)
            << c.days << " " << c.months << " " << c.dayOfMonth << " from "
            << c.from.toString(Qt::ISODate).toStdString();
    }
}

TEST(ShiftDate, StepsBackOverNonWorkingDays)
{
    const struct {
        int days, months, dayOfMonth;
        QDate from, expected;
    } cases[] = {
        {1, 0, 0, QDate(2025, 3, 1), QDate(2025, 2, 28)},     // Sunday -> Friday
        {0, 0, 0, QDate(2025, 4, 21), QDate(2025, 4, 17)},    // Easter Monday -> Thursday
        {0, 0, 0, QDate(2025, 12, 27), QDate(2025, 12, 23)},  // Sat, 26., 25., 24. -> Tue 23.
        {0, 0, -1, QDate(2025, 5, 2), QDate(2025, 5, 30)},    // 31 May 2025 is a Saturday
        {0, 0, 0, QDate(2026, 1, 1), QDate(2025, 12, 31)},    // back into the previous year
        {0, 0, 0, QDate(2025, 3, 4), QDate(2025, 3, 4)},      // a working day stays
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShiftDate(c.days, c.months, c.dayOfMonth, true, c.from), c.expected)
            << c.from.toString(Qt::ISODate).toStdString();
    }
    // without the step back the same shift lands on the non-working day
    EXPECT_EQ(ShiftDate(1, 0, 0, false, QDate(2025, 3, 1)), QDate(2025, 3, 2));
}

TEST(ShiftDate, NoDateGivesNoDate) { EXPECT_FALSE(ShiftDate(1, 1, 0, true, QDate()).isValid()); }

}  // namespace
}  // namespace lumo
