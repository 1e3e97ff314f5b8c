/*
 * Decides over plain in-memory rows which waiting type-W requests to withdraw and which new ones
 * to create. Faculty codes chosen from the parameter rows narrow the studies, and each request
 * reaches its faculty through its study's id. Creation first derives the newest term per faculty
 * from the existing requests, then looks for studying students without a request in that term.
 * Nothing is modified or stored here; callers receive ids and new rows. Empty text counts as a
 * missing value throughout.
 */
#include "worker/queue/_WRequests.h"

#include <QSet>

namespace lumo {

namespace {

bool isW(const WRequestRow& r) { return r.PKTYP == QLatin1String("W"); }

// SQL equality: false when either side has no value.
bool sqlEquals(const QString& a, const QString& b)
{
    return !a.isEmpty() && !b.isEmpty() && a == b;
}

// The studies of the listed faculties, by id.
std::map<qint32, const WStudyRow*> studiesOf(const QStringList& faculties,
                                             const std::vector<WStudyRow>& studies)
{
    const QSet<QString> wanted(faculties.begin(), faculties.end());
    // The map points into the caller's vector, so it must not outlive or see changes to that
    // vector. If an id occurs twice, the first row stays.
    std::map<qint32, const WStudyRow*> byId;
    for (const WStudyRow& s : studies)
        if (wanted.contains(s.SFAK))
            byId.emplace(s.SIDENT, &s);
    return byId;
}

}  // namespace

std::optional<bool> InActiveStudyStates(const QString& state)
{
    if (state.isEmpty())
        return std::nullopt;
    // A text longer than one character is a known value outside the set, so it gives false, not
    // nothing.
    return state.size() == 1 && QStringView(kActiveStudyStates).contains(state.at(0));
}

bool WithdrawsWaitingW(const QString& sstav, const QString& snstav)
{
    // "X" with an empty next state withdraws; "S" with an empty one gives false and nothing, so
    // the request stays.
    const std::optional<bool> a = InActiveStudyStates(sstav);
    const std::optional<bool> b = InActiveStudyStates(snstav);
    // not (a and b): true exactly when "a and b" is false, that is when one of them is false.
    return (a && !*a) || (b && !*b);
}

bool StudiesForW(const QString& sstav, const QString& snstav)
{
    // A missing state counts as not active here, so one active state is enough whatever the other
    // holds.
    return InActiveStudyStates(sstav).value_or(false)
           || InActiveStudyStates(snstav).value_or(false);
}

QStringList WCheckFaculties(const std::vector<WFacultyRow>& faculties)
{
    QStringList codes;
    for (const WFacultyRow& f : faculties)
        if (f.PAWKONTROLW == QLatin1String("T") && !codes.contains(f.PATAG))
            codes << f.PATAG;
    return codes;
}

std::map<QString, WTerm> NewestWTerms(const QStringList& faculties,
                                      const std::vector<WStudyRow>& studies,
                                      const std::vector<WRequestRow>& requests)
{
    const auto byId = studiesOf(faculties, studies);
    std::map<QString, QString> newest;
    for (const WRequestRow& r : requests) {
        if (!isW(r))
            continue;
        const auto s = byId.find(r.PKSIDENT);
        if (s == byId.end())
            continue;
        // The concatenation skips a missing part; with both missing there is no value.
        const QString key = r.PKSKR + r.PKSEM;
        if (key.isEmpty())
            continue;
        // A faculty's first key creates an empty entry, which the next test replaces; keys compare
        // as text.
        QString& best = newest[s->second->SFAK];
        if (best.isEmpty() || key > best)
            best = key;
    }
    std::map<QString, WTerm> terms;
    // With the keys "20231" and "20232" the second wins and splits into year "2023" and semester
    // "2".
    for (const auto& [faculty, key] : newest)
        terms.emplace(faculty, WTerm{key.left(4), key.mid(4, 1)});
    return terms;
}

std::vector<qint32> WRequestsToWithdraw(const QStringList& faculties,
                                        const std::vector<WStudyRow>& studies,
                                        const std::vector<WRequestRow>& requests)
{
    const auto byId = studiesOf(faculties, studies);
    std::vector<qint32> ids;
    for (const WRequestRow& r : requests) {
        if (!isW(r) || r.PKSTAV != QLatin1String("Z"))
            continue;
        const auto s = byId.find(r.PKSIDENT);
        if (s != byId.end() && WithdrawsWaitingW(s->second->SSTAV, s->second->SNSTAV))
            ids.push_back(r.PKIDZADOSTI);
    }
    return ids;
}

std::vector<NewWRequest> WRequestsToCreate(const QStringList& faculties,
                                           const std::vector<WStudyRow>& studies,
                                           const std::vector<WRequestRow>& requests,
                                           const QString& login, const QDateTime& now)
{
    const std::map<QString, WTerm> terms = NewestWTerms(faculties, studies, requests);
    const QSet<QString> wanted(faculties.begin(), faculties.end());
    std::vector<NewWRequest> created;
    for (const WStudyRow& s : studies) {
        if (!wanted.contains(s.SFAK) || !StudiesForW(s.SSTAV, s.SNSTAV))
            continue;
        const auto t = terms.find(s.SFAK);
        // Without an earlier type-W request in the faculty there is no term to copy, so its
        // students get nothing.
        if (t == terms.end())
            continue;
        const WTerm& term = t->second;
        bool has = false;
        // The request's state is not tested, so a withdrawn one for the term also prevents a new
        // one.
        for (const WRequestRow& r : requests)
            if (r.PKSIDENT == s.SIDENT && isW(r) && sqlEquals(r.PKSKR, term.year)
                && sqlEquals(r.PKSEM, term.semester)) {
                has = true;
                break;
            }
        if (has)
            continue;
        NewWRequest n;
        n.PKSIDENT = s.SIDENT;
        n.PKKDO = login;
        n.PKDT = now;
        n.PKSKR = term.year;
        n.PKSEM = term.semester;
        created.push_back(n);
    }
    return created;
}

}  // namespace lumo
