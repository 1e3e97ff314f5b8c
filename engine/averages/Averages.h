#pragma once
// Grade averages of a study: the honours average of request type A and the ground of the merit
// scholarship average. An average is a whole number, the average grade multiplied by 100 (153 means
// 1.53); lower is better, as on the Czech grading scale.
//
// The average kind says how it is formed: 0 none, 5 the database's own function (FCE_PRUMERY), 1 to
// 1999 a fixed kind (allowed only where the installation still uses one), 2000 and above a composed
// kind whose four decimal digits choose the rules. The pure steps (period and kind decoding, the
// statement text, the summing of the rows) are separate from the reading, so that each can be
// checked alone.

#include "engine/core/CheckResult.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace ora {
class TOraQuery;
class TOraSession;
}  // namespace ora

namespace lumo {
struct TParamsF;
}

namespace lumo::engine {

inline constexpr quint16 kAverageNone = 0;
inline constexpr quint16 kAverageOfDatabase = 5;

// --- the period ---------------------------------------------------------------------------------------

// 0 the whole study; 1 to 20 a year of study; 111 to 212 a year of study and semester (the code
// minus 100: the last digit the semester, the digits before it the year); any other code an academic
// year, optionally followed by a semester digit (2023, 20231).
struct AveragePeriod {
    enum class Kind { WholeStudy, YearOfStudy, YearAndSemester, AcademicYear };
    Kind kind = Kind::WholeStudy;
    int year = 0;                 // the year of study or the academic year
    std::optional<int> semester;  // none: every semester
    friend bool operator==(const AveragePeriod&, const AveragePeriod&) = default;
};
AveragePeriod AveragePeriodOf(quint16 period);

// --- where the average is computed --------------------------------------------------------------------

// The session values the rules of the averages depend on.
struct AverageSite {
    QString installationCode;
    QString currentFaculty;
    int currentFacultyYear = 0;  // pmAktSkr of the current faculty's record
    QDate today;

    // InstallationCode, CurrentFaculty, its record's pmAktSkr and today's date.
    static AverageSite Current();
};

// How the client side forms an average of a kind.
struct AverageForm {
    bool allowed = true;            // false: a fixed kind this installation does not use
    bool composed = false;          // a kind of 2000 or more
    bool includeRecognised = true;  // exams recognised from elsewhere (ZSPLSEM "U") count
    QChar d2, d3, d4;               // the composed digits; a fixed kind has only d2 ("c" or none)
    quint16 workingKind = 0;  // the kind whose rules apply: 42, 143 or 144 for a composed kind
};
AverageForm AverageFormOf(quint16 kind, const AverageSite& site);

// --- the database's average ---------------------------------------------------------------------------

struct DbAverageResult {
    int result = -1;  // the average × 100; -1 when the database could not compute it
    int sum = 0;
    int count = 0;
};

// STDOWNER.FCE_PRUMERY for the study: Faculty (CurrentFaculty when empty), Type ("STUD" when empty),
// Condition (none when empty, an SQL condition of the database's own on ZKOUS) and the year of study
// (none when 0). A database error reaches the caller.
DbAverageResult DbAverage(ora::TOraSession& session, const QString& faculty, const QString& type,
                          const QString& condition, int sident, int yearOfStudy);
int DbAverageValue(ora::TOraSession& session, const QString& faculty, const QString& type,
                   const QString& condition, int sident, int yearOfStudy);

// The condition that the kind 5 hands to the database: the extra condition in parentheses, the
// period (a year of study goes as its own argument instead) and the cut-off, joined by " and ".
QString DatabaseAverageCondition(quint16 period, const QString& extraCondition,
                                 const QDateTime& cutOff);
// The year of study the kind 5 passes: the period 1 to 20 itself, else 0.
int DatabaseAverageYearOfStudy(quint16 period);

// --- the client side's statement ----------------------------------------------------------------------

// True when a cut-off takes effect (a date-time after day 0).
bool HasAverageCutOff(const QDateTime& cutOff);

// What the statement over the exam records depends on.
struct AverageQuery {
    quint16 period = 0;
    int sident = 0;
    QString faculty;           // the study's faculty: its grade table and its rules
    QString extraCondition;    // the caller's condition, or empty
    QDateTime cutOff;          // see HasAverageCutOff
    bool attemptRows = false;  // one row per single attempt (ZPOKUSY)
};

// The statement text in the program's dialect, before PrepareSql.
QStringList AverageStatement(const AverageQuery& query, const AverageForm& form,
                             const TParamsF& faculty, const AverageSite& site);

// The conditions of a working kind, ending with "and not(Ztyp="H")".
void AddAverageKindConditions(const TParamsF& faculty, quint16 kind, QStringList& sql,
                              const QDate& today);
// "(ZVysl in (...))" of the result characters "1" to "F" whose table value equals Value; empty when
// none does.
QString GradeValueCondition(double value, const TParamsF& faculty);

// --- summing the rows ---------------------------------------------------------------------------------

// Whether an exam of this first result character counts: "1" to "4" and "A" to "F" for a composed kind
// or a faculty of the wider scale, else "1" to "3" and "A" to "E".
bool GradeCountsInAverage(QChar resultChar, const QString& faculty, bool composed);
// 100 times the table value of the result character, whole part; 0 (no grade) outside "1" to "F"
// or for a table value of 0 or less.
int GradeValue(QChar resultChar, const TParamsF& faculty);
// Adds one exam to the two sums.
void AddGradeToAverage(quint16 kind, QChar resultChar, QChar attemptChar, qint64 weight,
                       const TParamsF& faculty, qint64& gradeSum, qint64& total, bool attemptRows);

// Floor of value + 0.5 at zero or above, floor of value - 0.5 below.
int RoundHalfAway(double value);
// The nearest integer; a half goes to the even neighbour.
int RoundHalfEven(double value);

// One row of the statement.
struct AverageRow {
    QString zvysl;
    QString ztyp;
    QString zpokus;
    QString zbody;  // as read; not a number weighs 0
    QString znsem;
    QString zpovinn;
    QString zsplsem;
};

// The options of an average beyond its kind and period.
struct AverageOptions {
    bool truncate = false;
    bool dropOneTwo = false;
    bool attemptRows = false;
    const QStringList* listA = nullptr;  // the weight lists of the faculty 11220
    const QStringList* listB = nullptr;
    const QStringList* languagesB = nullptr;
    bool reportErrors = false;
};

// Sums the rows of one average in their order and gives the result.
class AverageSum {
public:
    AverageSum(const AverageForm& form, const QString& faculty, const TParamsF& params,
               const AverageSite& site, const AverageOptions& options);

    void add(const AverageRow& row);
    // The average × 100, 0 when nothing counted.
    int result() const;

    qint64 gradeSum() const { return gradeSum_; }
    qint64 total() const { return total_; }

private:
    // The weight of the row's exam, or nothing when the weight lists leave the exam out.
    std::optional<qint64> weightOf(const AverageRow& row, qint64 credits) const;

    AverageForm form_;
    QString faculty_;
    const TParamsF& params_;
    AverageSite site_;
    AverageOptions options_;
    qint64 gradeSum_ = 0;
    qint64 total_ = 0;
    bool oneTwoSeen_ = false;
    qint64 oneTwoCredits_ = 0;
};

// --- the average --------------------------------------------------------------------------------------

// The average of the study (× 100, 0 when nothing counted). The query is the caller's: it is closed,
// its text replaced, opened, read and closed again. Kind 5 asks the database (on the query's
// session). A fixed kind that the installation does not use is reported and gives 0. A database
// error reaches the caller.
int ComputeAverage(quint16 period, quint16 kind, int sident, ora::TOraQuery& query,
                   const QString& faculty, const QString& extraCondition, const QDateTime& cutOff,
                   const AverageOptions& options);

// --- the honours average ------------------------------------------------------------------------------

// 142 at the installation 94000, else 5.
quint16 HonoursAverageKind();
// "Nvl(ZSign, 'A') <> 'C'" at the installation 75900, else empty.
QString HonoursExtraCondition();

// The average in the reports: divided by 100, with the Czech decimal comma and no trailing zeros
// ("1,53", "1,5", "2", "-0,01").
QString AverageDecimalText(int hundredths);

// What the honours check reads of its request.
struct HonoursRequest {
    int studyId = 0;  // PKSIDENT
    QString faculty;  // SFAK
};

struct HonoursOutcome {
    QChar state;       // "K" computed, "E" not
    int average = -1;  // × 100
};

// The honours average of the study with its two report lines. An average that could not be computed
// (below 0) or one over no exam (0) is not an average: state "E" and a line saying so. A database
// error reaches the caller.
HonoursOutcome CheckHonoursAverage(ora::TOraSession& session, const HonoursRequest& request,
                                   const ReportPair& report);

}  // namespace lumo::engine
