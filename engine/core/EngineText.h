#pragma once
// Fixed-column text work of the engine's line formats: filling, cutting, 1-based column access, and
// the one ordering that every sort and "already listed" test of the engine uses.

#include "foundation/util/_StrUtil.h"

#include <QString>
#include <QStringList>

namespace lumo::engine {

// Padded on the right with blanks and cut to exactly `width` characters.
using lumo::PadRight;
// Blanks (or `ch`) in front of `text` up to `width` characters; a longer text is returned unchanged.
inline QString PadLeft(const QString& text, int width, QChar ch = u' ')
{
    return lumo::PadLeft(text, width, ch);
}
// `text` indented by 4 blanks per level (at most 59 blanks) appended to `list`, when there is a list.
using lumo::AddIndentedLine;
// Characters `from`..`to` (1-based, inclusive) of `line`; shorter lines give what they have.
QString Columns(const QString& line, int from, int to);
// One character (1-based); the blank when the line is shorter.
QChar ColumnChar(const QString& line, int column);
// The whole number of a text, trimmed; `fallback` when it is not one.
int NumberOr(const QString& text, int fallback);

// The engine's one ordering of codes and lines: case-sensitive, by UTF-16 code units, as the study
// database's binary collation orders them.
bool OrdinalLess(const QString& a, const QString& b);
bool OrdinalEqual(const QString& a, const QString& b);
bool ContainsOrdinal(const QStringList& list, const QString& text);
// Stable sort by OrdinalLess.
void SortOrdinal(QStringList& list);

}  // namespace lumo::engine
