/*
 * Merges check results by their place in the order N, O, D, S, -, where the earlier code wins, and
 * adds lines to reports that may be null.
 */
#include "engine/core/CheckResult.h"

namespace lumo::engine {

namespace {
// 1-based position in "NODS-"; a code outside the order takes position 1.
int OrderPosition(CheckResult r)
{
    static constexpr char16_t order[] = u"NODS-";
    for (int i = 0; i < 5; ++i)
        if (order[i] == r.code())
            return i + 1;
    return 1;
}
}  // namespace

CheckResult CombineResult(CheckResult first, CheckResult second)
{
    if (second == CheckResult::NotEvaluated)
        return first;
    const int p1 = OrderPosition(first);
    const int p2 = OrderPosition(second);
    // First S (4) with second O (2) gives O; first O with second S stays O.
    if (p2 >= p1)
        return first;
    static constexpr char16_t order[] = u"NODS-";
    return CheckResult(order[p2 - 1]);
}

void AddReportLine(QStringList* list, const QString& text)
{
    if (list)
        list->append(text);
}

}  // namespace lumo::engine
