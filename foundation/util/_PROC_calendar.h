#pragma once
// The calendar of working days: Easter, the Czech public holidays, weekends, and the date
// arithmetic that deadlines use (so many months and days on, optionally moved back onto the last
// working day).

#include <QDate>
#include <QString>

#include <array>

namespace lumo {

// The public holidays with a fixed date, written as day "." month "." without leading zeros, in
// the order the calendar keeps them. Good Friday and Easter Monday come on top of these.
inline constexpr std::array<const char16_t*, 11> kFixedHolidays = {
    u"1.1.",   u"1.5.",   u"8.5.",   u"5.7.",   u"6.7.",   u"28.9.",
    u"28.10.", u"17.11.", u"24.12.", u"25.12.", u"26.12.",
};

// Easter Monday of the year (Western church calendar, for the years 1583 to 4099); a null date
// outside that range.
QDate EasterMonday(int year);

// Good Friday, Easter Monday or one of the fixed holidays.
bool IsPublicHoliday(const QDate& date);

// Saturday, Sunday or a public holiday. A null date is not a non-working day.
bool IsNonWorkingDay(const QDate& date);

// Date arithmetic for deadlines. With Y, M, D the parts of Date:
// - DayOfMonth below 0: the first day of the month Months + 1 after M, plus DayOfMonth, plus Days
//   (so DayOfMonth -1 is the last day of the month M + Months);
// - otherwise: the month Months after M (Months may be negative) on day DayOfMonth when it is
//   above 0, else on day D, or on the last day of that month when the day does not exist there;
//   plus Days.
// With SkipNonWorking the result then steps back one day at a time while it is a non-working day.
// A null Date gives a null date.
QDate ShiftDate(int days, int months, int dayOfMonth, bool skipNonWorking, const QDate& date);

}  // namespace lumo
