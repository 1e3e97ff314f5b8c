#pragma once
// The repeat-enrolment limits of study programmes: the cache of FDOPARAM rows read at sign-in and
// the limits of one programme that a request's checks use.

#include <QChar>
#include <QString>
#include <QStringList>

namespace lumo {

// One entry per FDOPARAM row, in the order read: the key is the programme's FID padded with blanks
// to 10 characters and cut there; the entry holds MaxOpZap padded and cut to 2 characters and "A"
// when OpZapOmezen is "A", else "N".
class TRepeatLimitCache {
public:
    void Clear();
    void Add(const QString& fid, const QString& maxOpZap, const QString& opZapOmezen);
    const QStringList& Ids() const { return ids_; }
    const QStringList& Limits() const { return limits_; }
    // The entry of the programme (padded like the keys); empty when it has none.
    QString EntryOf(const QString& programmeId) const;

private:
    QStringList ids_;
    QStringList limits_;
};

struct RepeatLimits {
    quint8 maxRepeatEnrolments = 0;
    QChar restricted = u'N';
};

// The limits of a programme: the faculty's pmZkMaxZapis and "N", unless the cache has an entry for
// it; then its MaxOpZap, when it is a number above 0, is the limit and its flag the restriction.
RepeatLimits ResolveRepeatLimits(quint8 facultyMax, const TRepeatLimitCache& cache,
                                 const QString& programmeId);

}  // namespace lumo
