#pragma once
// One check definition of a study plan as the check sets pass it around: a fixed-column text line of
// 454 characters (columns in CheckDefLayout below). Every field is blank-filled and cut to its
// width; readers take a field by its column and trim it.

#include "engine/core/FixedLine.h"

#include <QChar>
#include <QString>

namespace lumo::engine {

class CheckDefLine {
public:
    static constexpr int Width = 454;
    // The state of a line as loaded, and once it needs no further expansion.
    static constexpr char16_t Loaded = u'-';
    static constexpr char16_t Expanded = u'+';

    QChar state = Loaded;
    QString typ;      // TYP: the kind of the check; its first character is the kind letter
    QString povinn;   // POVINN: a subject code, or a group code (digits, "-" digits, "=" digits)
    QString planKod;  // PLANKOD: another plan whose checks this line stands for
    QString hodn1;    // HODN1 to HODN5: the values of the check, as the kind reads them
    QString hodn2;
    QString hodn3;
    QString hodn4;
    QString hodn5;
    QString pozn;   // POZN: Czech note
    QString apozn;  // APOZN: English note

    // The kind letter: the first character of the trimmed TYP, the blank when it is empty.
    QChar kindLetter() const;
    // HODN1 to HODN5 by number (1 to 5); empty for any other number.
    QString value(int number) const;

    QString toLine() const;
    static CheckDefLine fromLine(const QString& line);
    bool operator==(const CheckDefLine&) const = default;
};

// clang-format off
inline constexpr auto CheckDefLayout = fixed::MakeLayout<CheckDefLine>({
    // field                                        first width align
    {fixed::Letter{&CheckDefLine::state},               1,   1, fixed::Left},
    {fixed::Text{&CheckDefLine::typ},                   2,   3, fixed::Left},
    {fixed::Text{&CheckDefLine::povinn},                5,  10, fixed::Left},
    {fixed::Text{&CheckDefLine::planKod},              15,  15, fixed::Left},
    {fixed::Text{&CheckDefLine::hodn1},                30,   5, fixed::Left},
    {fixed::Text{&CheckDefLine::hodn2},                35,   5, fixed::Left},
    {fixed::Text{&CheckDefLine::hodn3},                40,   5, fixed::Left},
    {fixed::Text{&CheckDefLine::hodn4},                45,   5, fixed::Left},
    {fixed::Text{&CheckDefLine::hodn5},                50,   5, fixed::Left},
    {fixed::Text{&CheckDefLine::pozn},                 55, 200, fixed::Left},
    {fixed::Text{&CheckDefLine::apozn},               255, 200, fixed::Left},
});
// clang-format on
static_assert(CheckDefLayout.valid() && CheckDefLayout.fixedWidth() == CheckDefLine::Width);

// Column readers of a definition line, each reading the one column of its field.
namespace CheckDefColumns {
QChar State(const QString& line);
QChar KindLetter(const QString& line);
QString Code(const QString& line);      // POVINN, trimmed
QString PlanCode(const QString& line);  // PLANKOD, trimmed
}  // namespace CheckDefColumns

}  // namespace lumo::engine
