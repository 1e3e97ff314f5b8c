#pragma once
// Dates as whole-day serial numbers: day 0 is 30.12.1899, the calendar the lines and the date lists
// of the engine count in. Day 0 also stands for "no date".

#include <QDate>
#include <QString>

#include <optional>

namespace lumo::engine {

using DaySerial = int;

DaySerial DaySerialOf(const QDate& date);
QDate DateOfSerial(DaySerial serial);
// "dd.mm.yyyy" of the serial (day 0 gives "30.12.1899").
QString DateText(DaySerial serial);
// The serial of a "dd.mm.yyyy" text (leading and trailing blanks allowed); nothing for any other text.
std::optional<DaySerial> ParseDateText(const QString& text);

// A date-list entry: the serial right-aligned in 6 characters, a negative serial written as 0, six
// "*" for a serial that does not fit; no date gives an empty entry.
QString DateListEntry(std::optional<DaySerial> serial);
// The serial of a date-list entry; nothing for an empty or unreadable one.
std::optional<DaySerial> ParseDateListEntry(const QString& entry);

}  // namespace lumo::engine
