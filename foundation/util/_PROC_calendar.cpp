/*
 * Works out Easter by whole-number arithmetic and builds the holiday test, the non-working day
 * test and the deadline arithmetic on top of it. ShiftDate moves the month first and the days
 * second, then may step back by asking IsNonWorkingDay, which asks IsPublicHoliday, which asks
 * EasterMonday. Nothing is stored between calls, and the public functions that take a date deal
 * with a null one before using it.
 */
#include "foundation/util/_PROC_calendar.h"

namespace lumo {

namespace {

// The month Months after (Year, Month), as year and month 1..12.
void addMonths(int& year, int& month, int months)
{
    // One month before January 2024 is 24288 + 0 - 1 = 24287, which gives year 2023 and month 12.
    const int index = year * 12 + (month - 1) + months;  // floor division keeps negatives right
    year = index >= 0 ? index / 12 : -((-index + 11) / 12);
    month = index - year * 12 + 1;
}

}  // namespace

QDate EasterMonday(int year)
{
    if (year < 1583 || year > 4099)
        return {};
    // For 2024: c = 20, g = 10, a = 3, e = 142, f = 19, h = 25, b = 1 and d = 31, so Sunday is 31
    // March and the result 1 April.
    const int c = year / 100;
    const int g = year % 19;
    const int a = (3 * c + 3) / 4 - 12;
    int b = 5 * year / 4;
    const int e = (8 * c + 13) / 25 + 11 * g + 26;
    int f = (e - a) % 30;
    if (f < 0)
        f += 30;
    if (f == 24 || (f == 25 && g > 10))
        ++f;
    int h = 44 - f;
    if (h <= 20)
        h = 74 - f;
    b = (b - (a + 10) + h) % 7;
    if (b < 0)
        b += 7;
    // d counts days from 1 March, so 32 means 1 April.
    const int d = h - b + 7;
    const QDate sunday = d >= 32 ? QDate(year, 4, d - 31) : QDate(year, 3, d);
    return sunday.addDays(1);
}

bool IsPublicHoliday(const QDate& date)
{
    if (!date.isValid())
        return false;
    const QDate monday = EasterMonday(date.year());
    // Outside the years of EasterMonday the null date skips this test and only the fixed holidays
    // count.
    if (monday.isValid() && (date == monday || date == monday.addDays(-3)))
        return true;
    const QString dayMonth =
        QString::number(date.day()) + u'.' + QString::number(date.month()) + u'.';
    for (const char16_t* holiday : kFixedHolidays) {
        if (dayMonth == QStringView(holiday))
            return true;
    }
    return false;
}

bool IsNonWorkingDay(const QDate& date)
{
    if (!date.isValid())
        return false;
    const int weekday = date.dayOfWeek();
    return weekday == Qt::Saturday || weekday == Qt::Sunday || IsPublicHoliday(date);
}

QDate ShiftDate(int days, int months, int dayOfMonth, bool skipNonWorking, const QDate& date)
{
    if (!date.isValid())
        return {};
    int year = date.year();
    int month = date.month();
    QDate result;
    if (dayOfMonth < 0) {
        // From 31 January 2024 with months 1 and dayOfMonth -1 this takes 1 March less one day: 29
        // February.
        addMonths(year, month, months + 1);
        result = QDate(year, month, 1).addDays(static_cast<qint64>(dayOfMonth) + days);
    } else {
        addMonths(year, month, months);
        const int wanted = dayOfMonth > 0 ? dayOfMonth : date.day();
        const int last = QDate(year, month, 1).daysInMonth();
        // The day is limited before the days are added: 31 January 2024 plus one month is 29
        // February, and days count from there.
        result = QDate(year, month, wanted < last ? wanted : last).addDays(days);
    }
    if (skipNonWorking) {
        // From Easter Monday, 1 April 2024, this passes the weekend and Good Friday and stops on
        // Thursday 28 March.
        while (result.isValid() && IsNonWorkingDay(result))
            result = result.addDays(-1);
    }
    return result;
}

}  // namespace lumo
