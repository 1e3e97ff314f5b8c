/*
 * Holds each programme's repeat limits as fixed-width text in two parallel lists joined by index,
 * where the first of several equal keys wins, and decodes a found entry over the faculty's limit.
 */
#include "foundation/params/_params_repeat.h"

#include "foundation/util/_StrUtil.h"

namespace lumo {

void TRepeatLimitCache::Clear()
{
    ids_.clear();
    limits_.clear();
}

void TRepeatLimitCache::Add(const QString& fid, const QString& maxOpZap, const QString& opZapOmezen)
{
    ids_.append(PadRight(fid, 10));
    limits_.append(PadRight(maxOpZap, 2) + (opZapOmezen == u"A" ? u'A' : u'N'));
}

QString TRepeatLimitCache::EntryOf(const QString& programmeId) const
{
    const qsizetype at = ids_.indexOf(PadRight(programmeId, 10));
    return at < 0 ? QString() : limits_.at(at);
}

RepeatLimits ResolveRepeatLimits(quint8 facultyMax, const TRepeatLimitCache& cache,
                                 const QString& programmeId)
{
    RepeatLimits limits{facultyMax, u'N'};
    const QString entry = cache.EntryOf(programmeId);
    if (entry.size() < 3)
        return limits;
    bool ok = false;
    const int max = entry.left(2).trimmed().toInt(&ok, 10);
    // Two characters give 99 at most, so the cast cannot overflow: "12A" yields 12 and the flag A,
    // while a blank number keeps the faculty's limit.
    if (ok && max > 0)
        limits.maxRepeatEnrolments = static_cast<quint8>(max);
    limits.restricted = entry.at(2);
    return limits;
}

}  // namespace lumo
