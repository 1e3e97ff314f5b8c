/*
 * Forwards the small group's choice and listing to ShowListChoice, which takes both modes through
 * its flags.
 */
#include "engine/groups/SmallGroupListWindow.h"

#include "foundation/listwin/_VyberUR.h"

namespace lumo::engine {

QString ListWindowSmallGroups::choose(const QStringList& lines, int width, int height,
                                      const QString& caption)
{
    return ShowListChoice(lines, width, height, false, false, caption);
}

// Any line that ShowListChoice returns is dropped, since a report has no choice.
void ListWindowSmallGroups::show(const QStringList& lines, int width, int height,
                                 const QString& caption, bool offerPrint)
{
    ShowListChoice(lines, width, height, offerPrint, true, caption);
}

SmallGroupWindow& ProgramSmallGroupWindow()
{
    // Built on the first call and shared by all callers.
    static ListWindowSmallGroups window;
    return window;
}

}  // namespace lumo::engine
