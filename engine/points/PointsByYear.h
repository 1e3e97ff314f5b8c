#pragma once
// The points (credits) of a study over a period, and the query of the subjects a student may enrol
// again in the next academic year.
//
// Both write statements in the program's SQL dialect. The text is built by plain functions, so that
// every variant can be read and compared as it is; the values of a study go in as numbers or as
// literals of the escaping builder.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace ora {
class TOraQuery;
}

namespace lumo {
struct TParamsF;
}

namespace lumo::engine {

// --- points by year ---------------------------------------------------------------------------------

// The counting mode: the faculty's pmBody, or the scholarship's sum kind (1002, 1003). Above 1000 the
// faculty-rule variant is on (the "X" subjects of the faculty 11410 may count) and 1000 is taken off.
// The remaining mode: 0 nothing is counted; 1 and 2 the semester fulfilment counts; 3 and 4 a
// semester result "U" counts too; 2 and 3 leave the state-exam parts out.
struct PointsMode {
    bool facultyRule = false;
    quint16 mode = 0;
};
PointsMode PointsModeOf(quint16 countMode);

// The selection: 1 points of fulfilled records, 2 points of registered records (no cut-off); 100
// added restricts the records to the type characters "*", "#", "K", "S", "F" of their semester.
inline constexpr int kFulfilledPoints = 1;
inline constexpr int kRegisteredPoints = 2;
inline constexpr int kTypedSelection = 100;

// The conditions of a period on the exam records: 0 the whole study, 1 to 20 a year of study, 51 to 70
// the years of study up to the number minus 50, 99 the user's current selection of exam records,
// 111 to 212 a year of study and semester, any other an academic year with an optional semester digit
// (2023, 20231).
QStringList PointsPeriodLines(quint16 period, const QString& userRowCondition,
                              const QStringList& currentFilter);

// What the statement depends on beyond the study.
struct PointsStatementSpec {
    quint16 countMode = 0;
    quint16 period = 0;
    int selection = kFulfilledPoints;
    int sident = 0;
    QString studyFaculty;            // SFAK; only the faculty-rule variant reads it
    QString extraCondition;          // the caller's own condition, or empty
    QDateTime cutOff;                // takes effect after day 0
    bool byTotalFulfilment = false;  // the installation's PointsByTotalFulfilment
    QString userRowCondition;        // period 99: the role's row condition of ZKOUS
    QStringList currentFilter;       // period 99: the current filter lines of ZKOUS
};
// The statement in the program's dialect, before PrepareSql. Empty when the mode counts nothing.
QStringList PointsByYearStatement(const PointsStatementSpec& spec);

// The sum and the date on which it first reached the required points (no value when it never did;
// the date of a record without one is the zero date).
struct PointsSum {
    int points = 0;
    std::optional<QDateTime> reachedDate;
};

// Adds the rows in the order given (the statement's order of ZDATUM).
class PointsAccumulator {
public:
    explicit PointsAccumulator(int requiredPoints) : required_(requiredPoints) {}
    // Points as read: an empty or non-numeric value adds 0.
    void add(const QString& points, const QDateTime& date);
    const PointsSum& sum() const { return sum_; }

private:
    int required_;
    PointsSum sum_;
};

// The points of the study's exam records over the period under the counting mode and selection. A
// mode that counts nothing (0, 1000) returns 0 without touching the database. The query is the
// caller's: closed, its text replaced, opened, read and closed again. The study's faculty is read
// only for the faculty-rule variant. Database errors reach the caller.
PointsSum SumPointsByYear(quint16 countMode, quint16 period, int selection, int sident,
                          ora::TOraQuery& query, const QString& extraCondition = {},
                          int requiredPoints = 0, const QDateTime& cutOff = {});

// --- the re-enrolment query -------------------------------------------------------------------------

// The conditions of a subject that may be enrolled again: not fulfilled in its latest enrolment of
// the same semester number, enrolled before the next year, with exam and credit attempts left. The
// subject's version is that of Year when UseCurrentYear is set, else of the record's year. Each line
// begins with nine blanks. List is cleared first.
void AddRepeatableSubjectConditions(int year, int nextYear, bool useCurrentYear, QStringList& list);

// What the re-enrolment query is built for.
struct ReEnrolmentSpec {
    QString columns;  // the select list, e.g. "distinct ZPOVINN"
    int nextYear = 0;
    QString kind;  // SDRUH of the study
    int sident = 0;
    bool hasPlan = false;  // SPLAN is not empty
};
// Appends the query of the subjects the student may enrol again in the next academic year under the
// faculty's rules (Params) and those of CurrentFaculty.
void BuildReEnrolmentQuery(QStringList& lines, const TParamsF& params, const ReEnrolmentSpec& spec);

}  // namespace lumo::engine
