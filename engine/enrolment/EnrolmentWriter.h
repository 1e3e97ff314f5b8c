#pragma once
// Writing enrolments: a requested subject that passes the enrolment rules is written into the
// student's exam records ZKOUS, one row per semester of the subject, and the matching pre-enrolment
// in PZAPIS is marked as done.

#include <QChar>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ora {
class TOraSession;
}

namespace lumo::engine {

// One new ZKOUS row of an enrolment (the values that differ between the two semesters).
struct NewEnrolmentRow {
    QChar number = u'1';                // ZNSEM
    QString year;                       // ZSKR and ZSKR2
    QChar semester = u'1';              // ZSEM
    QChar semesterFulfilment = u'N';    // ZSPLSEM
    std::optional<int> points;          // ZBODY
    std::optional<int> totalPoints;     // ZBODYCELK
    QString acceptedWithoutRequisites;  // ZUZNANEREQ; empty: NULL
    bool operator==(const NewEnrolmentRow&) const = default;
};

// The enrolment of one catalogue line: its rows and the values both share.
struct NewEnrolment {
    QString subject;                 // ZPOVINN
    QString subjectNumber;           // ZCISPR; empty: NULL
    QString yearOfStudy;             // ZROC and ZROC2; empty: NULL
    QString type;                    // ZTYP
    QChar overallFulfilment = u'N';  // ZSPLCELK
    QString sign;                    // ZSIGN; empty: NULL
    QString repetition;              // ZSIGNR: the enrolment ordinal from 2 on; empty: NULL
    QString phdApproval;             // ZPHDPOVID; empty: NULL
    QList<NewEnrolmentRow> rows;     // row 1, and row 2 for a subject over two semesters
    bool operator==(const NewEnrolment&) const = default;
};

// The rows of a catalogue line enrolled in the academic year. Row 2 of a subject over two semesters
// is the summer semester of the same year when it starts in the winter, otherwise the winter
// semester of the next year. Points are the credits for a credit study and at installation 75900.
// `requisitesWaived`: the pre-enrolment waives the requisites (row 1 is accepted without them).
NewEnrolment EnrolmentOf(const QString& catalogueLine, int year, const QString& yearOfStudy,
                         bool credits, bool requisitesWaived);

// The pause before an insert of row 1 is tried again, in milliseconds.
using RetryPause = std::function<void(int)>;
// Sleeps the thread.
void SleepPause(int milliseconds);

inline constexpr int kEnrolmentInsertTries = 4;
inline constexpr int kEnrolmentRetryPauseMs = 2000;

// Writes the lines' enrolments and marks their pre-enrolments (PZVERSE 2). Each line is written
// whole or not at all (its rows and its pre-enrolment mark under one savepoint); a failed insert of
// row 1 is reported ("Chyba: " and the message) and tried again after the pause, up to
// kEnrolmentInsertTries tries. When a line cannot be written, it and every later line are named in
// the messages (code + " - nepodařil se zápis do databáze") and the result is false. Without
// `inTransaction` the writer runs in a transaction of its own, committed only when everything was
// written. `done` is set when a line was written. A year of study "?" is looked up per subject in
// the student's pre-enrolment of the web application.
bool WriteEnrolments(ora::TOraSession& session, int studyId, bool creditStudy,
                     const QStringList& lines, bool inTransaction, const QDateTime& time, int year,
                     const QString& yearOfStudy, QStringList& messages, bool& done,
                     const RetryPause& pause = SleepPause);

struct EnrolmentRequest {
    int studyId = 0;
    QString faculty;
    QString plan;
    int year = 0;
    QChar kindOfStudy = u' ';
    QString yearOfStudy;
    QStringList requested;  // SubjectCatalogueLines of the subjects to enrol
    bool creditStudy = false;
    bool corequisiteAnyYear = false;
    bool inTransaction = false;  // the caller's transaction is open
    QDateTime time;              // ZDT of the new rows
};

// Runs the enrolment rules (strict, full rules, teaching test, plan mode, waiver test) on the
// requested subjects and writes the admissible ones. The rules' Czech lines go to `messages`, their
// warnings to the Czech tail. A subject that does not pass adds "Předmět neprošel kontrolou pro
// zápis" and is no failure. True when nothing had to be written or everything was written; false
// also when the student's exam records could not be read. Errors of the rules' reads raise.
bool EnrolRequestedSubjects(ora::TOraSession& session, const EnrolmentRequest& request,
                            QStringList& messages, QStringList* czechTail, bool& done,
                            const RetryPause& pause = SleepPause);

}  // namespace lumo::engine
