/*
 * Cuts fixed-column lines by 1-based positions, reads numbers from text and compares strings.
 * Lookup and sorting rest on the same case-sensitive comparison, so "a" and "A" stay different in
 * both.
 */
#include "engine/core/EngineText.h"

#include <algorithm>

namespace lumo::engine {

QString Columns(const QString& line, int from, int to)
{
    if (from < 1 || to < from)
        return {};
    // Columns 3 to 5 become mid(2, 3): the start shifts to 0-based, and the length counts both end
    // columns.
    return line.mid(from - 1, to - from + 1);
}

QChar ColumnChar(const QString& line, int column)
{
    if (column < 1 || column > line.size())
        return u' ';
    return line.at(column - 1);
}

int NumberOr(const QString& text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

bool OrdinalLess(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

bool OrdinalEqual(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseSensitive) == 0;
}

bool ContainsOrdinal(const QStringList& list, const QString& text)
{
    return std::any_of(list.cbegin(), list.cend(),
                       [&](const QString& item) { return OrdinalEqual(item, text); });
}

void SortOrdinal(QStringList& list) { std::stable_sort(list.begin(), list.end(), OrdinalLess); }

}  // namespace lumo::engine
