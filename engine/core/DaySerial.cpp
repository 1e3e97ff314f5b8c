/*
 * Converts between calendar dates, day counts and the two text forms of a day. Both directions go
 * through the same epoch date, so a serial made from a valid date leads back to that date.
 */
#include "engine/core/DaySerial.h"

#include "engine/core/EngineText.h"

namespace lumo::engine {

namespace {
const QDate& Epoch()
{
    static const QDate epoch(1899, 12, 30);
    return epoch;
}
}  // namespace

DaySerial DaySerialOf(const QDate& date)
{
    // 1.1.1900 gives 2. An invalid date gives 0, the same as the epoch itself, so callers can't
    // tell the two apart.
    return date.isValid() ? static_cast<DaySerial>(Epoch().daysTo(date)) : 0;
}

QDate DateOfSerial(DaySerial serial) { return Epoch().addDays(serial); }

QString DateText(DaySerial serial)
{
    return DateOfSerial(serial).toString(QStringLiteral("dd.MM.yyyy"));
}

std::optional<DaySerial> ParseDateText(const QString& text)
{
    const QString t = text.trimmed();
    // The length is tested after trimming, so "1.2.2024" with its 8 characters is refused before
    // any parsing.
    if (t.size() != 10)
        return std::nullopt;
    const QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        return std::nullopt;
    return DaySerialOf(d);
}

QString DateListEntry(std::optional<DaySerial> serial)
{
    if (!serial)
        return {};
    // A serial of -5 is written as "     0"; 1000000 has seven digits and becomes asterisks, which
    // ParseDateListEntry reads as no date.
    const QString digits = QString::number(*serial < 0 ? 0 : *serial);
    if (digits.size() > 6)
        return QString(6, u'*');
    return PadLeft(digits, 6);
}

std::optional<DaySerial> ParseDateListEntry(const QString& entry)
{
    bool ok = false;
    const int v = entry.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

}  // namespace lumo::engine
