/*
 * Turns the entered windows into list lines and a chosen line back into its window. Ukaz keeps the
 * entry index of each line for Choose, because windows not on the screen get no line and line
 * numbers differ from entry numbers.
 */
#include "forms/navigation/_okna.h"

#include "foundation/util/_StrUtil.h"

namespace lumo {

TWindowListLines WindowListLines(const QList<TWindowEntry>& entries)
{
    TWindowListLines out;
    for (int i = 0; i < entries.size(); ++i) {
        const TWindowEntry& e = entries.at(i);
        if (!e.visible)
            continue;
        // Counts lines, not entries: with entry 0 hidden and the sender at entry 1, the selected
        // line is 0.
        if (e.isSender && out.selected < 0)
            out.selected = static_cast<int>(out.lines.size());
        out.lines << PadRight(e.name, kWindowNameWidth) + e.identity;
        out.entryOf << i;
    }
    if (out.selected < 0 && !out.lines.isEmpty())
        out.selected = 0;
    return out;
}

void TOknaController::Ukaz(const QObject* sender)
{
    view_.showList();
    const TWindowListLines list = WindowListLines(view_.entries(sender));
    entryOf_ = list.entryOf;
    view_.setLines(list.lines);
    view_.setSelectedLine(list.selected);
}

void TOknaController::Choose()
{
    const int line = view_.selectedLine();
    if (line < 0 || line >= entryOf_.size())
        return;
    view_.closeList();
    view_.showEntry(entryOf_.at(line));
}

}  // namespace lumo
