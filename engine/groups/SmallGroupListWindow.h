#pragma once
// The small group's choice and listing in the program's list window ("Výběr ze seznamu"): the
// window that GroupEngine::ChooseSmallGroup is given by the program. The list window lives in the
// foundation; this adapter reaches it through ShowListChoice alone, so the engine includes no
// widget.

#include "engine/groups/GroupLimit.h"

namespace lumo::engine {

class ListWindowSmallGroups : public SmallGroupWindow {
public:
    // The candidates as a pick list; the chosen line or empty.
    QString choose(const QStringList& lines, int width, int height,
                   const QString& caption) override;
    // The listing as a report, printable when asked.
    void show(const QStringList& lines, int width, int height, const QString& caption,
              bool offerPrint) override;
};

// The program's small-group window.
SmallGroupWindow& ProgramSmallGroupWindow();

}  // namespace lumo::engine
