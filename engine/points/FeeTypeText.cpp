#include "engine/points/FeeTypeText.h"

#include "foundation/params/_params.h"

namespace lumo::engine {

using namespace Qt::StringLiterals;

QString FeeTypeText(const QString& code, const QString& secondCode, int mode)
{
    const QString unknown = u"???"_s;
    if (mode != kFeeCaptionCzech && mode != kFeeCaptionEnglish)
        return unknown;
    const bool czech = mode == kFeeCaptionCzech;
    const auto pick = [czech](const QString& cz, const QString& en) { return czech ? cz : en; };

    // Folds the second code into the type, so that the chain below compares one string. "SDE" with
    // "A" becomes "SDE306"; "sde" with "A" misses this test and ends as plain "SDE".
    const QString type = (code == u"SDE" && secondCode == u"A" ? u"SDE306"_s : code).toUpper();
    if (type == u"SDA")
        return pick(u"další studium"_s, u"additional study"_s);
    if (type == u"SDE306")
        return pick(u"delší stud. (bez započtení neúsp. stud. před 1.7.2001)"_s,
                    u"longer study, unsuccessful studies before July 1, 2001 not counted"_s);
    if (type == u"SDE2")
        return pick(u"delší stud. o více než stand. doba + 2 roky"_s,
                    u"study by more then 2 years longer than the standard time"_s);
    if (type == u"SDE") {
        if (InstallationCode == u"22000")
            return pick(u"delší studium"_s, u"longer study"_s);
        return pick(u"delší stud. (se započtením neúsp. stud. před 1.7.2001)"_s,
                    u"longer study, incl. unsuccessful studies before July 1, 2001"_s);
    }
    if (type == u"SDEABS")
        return pick(u"delší studium po absol."_s, u"longer study after graduation"_s);
    // An empty code does not start with "S" and so lands here, while an unlisted one such as "SXX"
    // falls through.
    if (!type.startsWith(u'S'))
        return pick(u"ostatní poplatky"_s, u"other fees"_s);
    return unknown;
}

}  // namespace lumo::engine
