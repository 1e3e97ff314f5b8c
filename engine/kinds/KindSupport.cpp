/*
 * Turns database dates into days of the check sets, tells whether a cut-off applies, and builds
 * the Czech and English texts of failures that several check kinds report.
 */
#include "engine/kinds/KindSupport.h"

#include "platform/db/OraValue.h"

namespace lumo::engine {

using namespace Qt::StringLiterals;

std::optional<DaySerial> DayOfDateTime(const std::optional<QDateTime>& date)
{
    // The missing date is tested first, because the zero test dereferences it.
    if (!date || ora::IsZeroDateTime(*date))
        return std::nullopt;
    return DaySerialOf(date->date());
}

bool HasCutOff(const QDateTime& cutOff) { return !ora::IsZeroDateTime(cutOff); }

CheckFailure FacultyParamsFailure(const QString& faculty)
{
    return {u"Nejsou načteny parametry fakulty "_s + faculty,
            u"The parameters of the faculty "_s + faculty + u" are not loaded"_s};
}

CheckFailure GroupEvaluationFailure(const QString& code)
{
    return {u"Chyba při vyhodnocení skupiny "_s + code,
            u"The group "_s + code + u" could not be evaluated"_s};
}

}  // namespace lumo::engine
