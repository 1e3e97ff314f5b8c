/*
 * Reads and writes check definitions as fixed-column text. Whole lines go through CheckDefLayout
 * in both directions, while the column readers pick out one field without building the object.
 * Both ways to the kind letter share one helper, so they cannot disagree.
 */
#include "engine/checks/CheckDefLine.h"

namespace lumo::engine {

namespace {
QChar FirstOf(const QString& typ)
{
    // Trimmed first, so " A" gives A, and tested for emptiness because front() needs at least one
    // character.
    const QString t = typ.trimmed();
    return t.isEmpty() ? QChar(u' ') : t.front();
}
}  // namespace

QChar CheckDefLine::kindLetter() const { return FirstOf(typ); }

QString CheckDefLine::value(int number) const
{
    switch (number) {
    case 1:
        return hodn1;
    case 2:
        return hodn2;
    case 3:
        return hodn3;
    case 4:
        return hodn4;
    case 5:
        return hodn5;
    default:
        return {};
    }
}

QString CheckDefLine::toLine() const { return CheckDefLayout.write(*this); }

CheckDefLine CheckDefLine::fromLine(const QString& line) { return CheckDefLayout.read(line); }

namespace CheckDefColumns {
QChar State(const QString& line)
{
    return fixed::Field<CheckDefLayout, &CheckDefLine::state>(line);
}
QChar KindLetter(const QString& line)
{
    return FirstOf(fixed::Field<CheckDefLayout, &CheckDefLine::typ>(line));
}
QString Code(const QString& line)
{
    return fixed::Field<CheckDefLayout, &CheckDefLine::povinn>(line);
}
QString PlanCode(const QString& line)
{
    return fixed::Field<CheckDefLayout, &CheckDefLine::planKod>(line);
}
}  // namespace CheckDefColumns

}  // namespace lumo::engine
