#pragma once
// The daily type-W requests: which waiting type-W requests are withdrawn because their student no
// longer studies, and which studies get a new one for the academic year and semester of their
// faculty's newest type-W request. The database does the work in two statements; these functions
// state the same rules over rows, with the database's rules for missing values (an empty text is
// no value, and a comparison with no value is neither true nor false).

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace lumo {

// The study states that count as studying (SSTAV, SNSTAV).
inline constexpr char16_t kActiveStudyStates[] = u"SODRVU";

// Whether a state is in the active set; nothing when the state has no value.
std::optional<bool> InActiveStudyStates(const QString& state);

// A waiting type-W request of the study is withdrawn: not (SSTAV active and SNSTAV active), which
// holds only when one of them is a value outside the set.
bool WithdrawsWaitingW(const QString& sstav, const QString& snstav);
// The study gets a type-W request: SSTAV active or SNSTAV active.
bool StudiesForW(const QString& sstav, const QString& snstav);

// A row of PARAMS: the faculty and whether it asks for the daily enrolment check ("T").
struct WFacultyRow {
    QString PATAG;
    QString PAWKONTROLW;
};
// A row of STUDIUM.
struct WStudyRow {
    qint32 SIDENT = 0;
    QString SFAK;
    QString SSTAV;
    QString SNSTAV;
};
// A row of PZAPISK.
struct WRequestRow {
    qint32 PKIDZADOSTI = 0;
    qint32 PKSIDENT = 0;
    QString PKTYP;
    QString PKSTAV;
    QString PKSKR;
    QString PKSEM;
};

// The faculties with PAWKONTROLW "T", in the order of the rows.
QStringList WCheckFaculties(const std::vector<WFacultyRow>& faculties);

// The academic year and semester a faculty's type-W requests are made for.
struct WTerm {
    QString year;      // PKSKR: the first four characters
    QString semester;  // PKSEM: the fifth character
    bool operator==(const WTerm&) const = default;
};
// Per faculty of the list: the greatest PKSKR followed by PKSEM over the type-W requests (any
// state) of its studies, split into year and semester. A faculty without such a request is not
// in the result.
std::map<QString, WTerm> NewestWTerms(const QStringList& faculties,
                                      const std::vector<WStudyRow>& studies,
                                      const std::vector<WRequestRow>& requests);

// The ids of the waiting type-W requests to withdraw (state "N"), in the order of the rows.
std::vector<qint32> WRequestsToWithdraw(const QStringList& faculties,
                                        const std::vector<WStudyRow>& studies,
                                        const std::vector<WRequestRow>& requests);

// A type-W request as the daily job inserts it.
struct NewWRequest {
    qint32 PKSIDENT = 0;
    QString PKSTAV = QStringLiteral("Z");
    QString PKTERMIN = QStringLiteral("---");
    QString PKKDO;
    QDateTime PKDT;
    QString PKTYP = QStringLiteral("W");
    QString PKSKR;
    QString PKSEM;
    QString PKPOVINN = QStringLiteral("---");
    qint32 PKTERMINID = 0;
    bool operator==(const NewWRequest&) const = default;
};

// The requests to create, in the order of the studies: every studying student of a faculty with a
// newest term who has no type-W request (any state) for that year and semester. Login and Now
// are the signed-in login and the database time.
std::vector<NewWRequest> WRequestsToCreate(const QStringList& faculties,
                                           const std::vector<WStudyRow>& studies,
                                           const std::vector<WRequestRow>& requests,
                                           const QString& login, const QDateTime& now);

// The failures of the two statements, each followed by the message; the job goes on after both.
inline constexpr char16_t kLogWithdrawFailed[] =
    u"Chyba při aktualizaci žádostí o kontrolu zápisů typu W (nově nestudující): ";
inline constexpr char16_t kLogCreateFailed[] =
    u"Chyba při aktualizaci žádostí o kontrolu zápisů typu W (nově studující): ";

}  // namespace lumo
