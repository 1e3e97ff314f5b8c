/*
 * Turns a cached code list into parallel lists of codes and names for a combo, and a single code
 * into its shown name.
 */
#include "forms/subjects/_CodeListSeam.h"

#include "foundation/catalog/_Num.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"

using namespace Qt::StringLiterals;

namespace lumo {

TCodeComboItems CodeComboItems(const QString& list, const QString& code, bool required)
{
    TCodeComboItems items;
    const QString name = list.toUpper();
    const qsizetype at = CachedCodeListNames.indexOf(name);
    // Names and lists are matched by position, so a name with no list at its position counts as
    // not cached.
    if (at < 0 || at >= static_cast<qsizetype>(CachedCodeLists.size())) {
        StdMessage(5, list);
        return items;
    }
    const CachedCodeList& cache = CachedCodeLists[static_cast<size_t>(at)];
    items.codes = cache.Codes;
    items.names = cache.Names;
    // Pads the names so that each code has one at its own index.
    while (items.names.size() < items.codes.size())
        items.names << QString();
    const QString c = code.trimmed();
    items.selected = c.isEmpty() ? -1 : static_cast<int>(items.codes.indexOf(c));
    if (!required) {
        items.codes << QString();
        items.names << QString();
        if (c.isEmpty())
            items.selected = static_cast<int>(items.codes.size()) - 1;
    }
    if (!c.isEmpty() && items.selected < 0) {
        items.codes << c;
        items.names << (name == u"FAK"_s && c == InstallationCode
                            ? QString::fromUtf16(kWholeInstitutionName)
                            : u"??? "_s + c);
        items.selected = static_cast<int>(items.codes.size()) - 1;
    }
    return items;
}

QString CodeNameOf(const QString& list, const QString& code)
{
    const QString c = code.trimmed();
    return c.isEmpty() ? QString() : CodeText(list, c);
}

}  // namespace lumo
