/*
 * Repacks the shared combo items into codes and names for the subject forms' controllers, and
 * gives the name of a single code.
 */
#include "forms/subjects/_SubjectCodeLists.h"

#include "foundation/catalog/_Num.h"
#include "foundation/codelist/_NumCombo.h"
#include "foundation/messages/_Message.h"

namespace lumo {

TCodeListItems CodeListItems(const QString& list, const QString& code, bool required)
{
    TCodeListItems out;
    const TCodeComboItems combo = CodeComboItems(list, code, required);
    if (!combo.listKnown) {
        StdMessage(5, list);
        return out;
    }
    out.names = combo.items;
    out.selected = combo.selected;
    // The shared combo gives only texts, so each code is worked out from the item's position and
    // text, keeping codes and names equally long.
    for (qsizetype i = 0; i < combo.items.size(); ++i)
        out.codes << CodeOfComboText(list, static_cast<int>(i), combo.items.at(i));
    return out;
}

QString CodeNameOf(const QString& list, const QString& code)
{
    const QString c = code.trimmed();
    return c.isEmpty() ? QString() : CodeText(list, c);
}

}  // namespace lumo
