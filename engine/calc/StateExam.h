#pragma once
// The state final exam of a study: whether it is finally failed, its overall result code by the
// rules of the study's faculty, the committee's result, and the re-evaluation of the dates on which
// the state-exam subjects were passed (SZZKOUS).
//
// The parts of the state exam are the exam records of the types "1", "D", "I" and "M"; "D" and "I"
// are the defences. The pure steps (the result class of a grade, the tally of the parts, the
// faculty's classification, the status) are apart from the reading and writing, so that each can
// be checked alone.

#include "engine/history/StudyHistory.h"

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ora {
class TOraQuery;
class TOraSession;
}  // namespace ora

namespace lumo::engine {

class GroupEngine;

// The faculties whose state-exam result is classified from the parts (or taken from the committee).
inline constexpr char16_t kClassifyingFaculties[] =
    u"*11130*11140*11150*11160*11220*11230*11260*11410*11510**94000*94110*94120*94900**75900*";
bool IsClassifyingFaculty(const QString& faculty);

// The class of a part's result by the first character of ZVYSL.
enum class ResultClass { None, Excellent, VeryGood, Good, Failed, PassedWithoutGrade };
ResultClass ResultClassOf(const QString& zvysl);
// A defence counts as passed with "1" to "3", "A" to "E", "P" or "S".
bool DefencePassed(const QString& zvysl);
// The points of a part at the faculty 11230: "1"/"A" 1, "B" 2, "2"/"C" 3, "D" 4, "3"/"E" 5; none
// for any other result.
std::optional<int> PointsOf11230(const QString& zvysl);

// --- the final failure ---------------------------------------------------------------------------

// What the final-failure query counts over the study's state-exam parts that are not fulfilled and
// have used up the attempts their subject allows (a study in the state "A" has none).
struct FinalFailureCounts {
    QString faculty;       // the study's faculty
    int notFulfilled = 0;  // such parts
    int failing = 0;       // of them with the result "4", "F" or "N"
};
// The code of a finally failed or blocked state exam: "F" at 11230 and "4" elsewhere when a part
// failed, "=" when a part has used up its attempts without a failing result; none when nothing is.
std::optional<QString> FinalFailureCode(const FinalFailureCounts& counts);

// --- the result ----------------------------------------------------------------------------------

// One state-exam part as the result reads it.
struct StateExamPartRow {
    QString ztyp, zpovinn, zvysl;
    QDateTime zdatum;
    QString zpokus, zskr;
};

// The parts counted.
struct StateExamTally {
    int parts = 0;  // N
    int excellent = 0, veryGood = 0, good = 0, passedWithoutGrade = 0;
    int failed = 0;    // including the earlier failed attempts
    int pointSum = 0;  // the points at 11230
    int defences = 0;  // DefenceCount
    int passedDefences = 0;
    int others = 0;         // parts that are not defences
    QString defenceText;    // the failed defence after the last passed one (with a parts list)
    QStringList partLines;  // the first 10 other parts (with a parts list)

    bool allPassing() const
    {
        return parts > 0 && excellent + veryGood + good + passedWithoutGrade == parts;
    }
};
// Counts the parts in their order. A part at attempt n above 1 adds n - 1 failed results. At 11230
// a part whose result has no points adds the points of the part before it again (0 before the
// first). With WithParts the failed defence text and the part lines are written:
// "," + SqlValue (ZVYSL) + "," + SqlDate (ZDATUM) and "," ZSKR "," ZPOVINN "," ZVYSL "," ZDATUM.
StateExamTally TallyStateExamParts(const std::vector<StateExamPartRow>& rows,
                                   const QString& faculty, bool withParts);

// The code the faculty's rule gives the parts when every part passed; none for a faculty outside
// the classifying list or when a part did not pass. Numeric picks the number form at 11150; the
// installation decides the rule of the faculties 94000, 94110, 94120, 94900 and 75900.
std::optional<QString> ClassifyStateExam(const QString& faculty, const StateExamTally& tally,
                                         bool numeric, const QString& installationCode);

// The four characters of the status: position 2 for the defences, position 3 for the other parts.
QString StateExamStatus(const StateExamTally& tally, const QString& code);

struct StateExamOutcome {
    QString code;
    QString status = QStringLiteral("0000");
    QString defenceText;
    int defenceCount = 0;
    bool committeeFound = false;
};

// The result from the parts as read: Code is the code so far (the caller's, or the committee's at
// a classifying faculty), CommitteeFound whether the committee gave one. The parts list (when
// given) receives the part lines, filled up to 10 with ", Null, Null, Null, Null".
StateExamOutcome StateExamFromParts(const QString& faculty, const QString& code,
                                    bool committeeFound, const std::vector<StateExamPartRow>& rows,
                                    QStringList* parts, bool numeric,
                                    const QString& installationCode);

// --- in the database -----------------------------------------------------------------------------

// Whether the study's state exam is finally failed or blocked: the value is the code ("4", "F" or
// "="), none when no part is. A failed query fails the result (reported by RunQuery).
Fallible<std::optional<QString>> CheckStateExamFinalFailure(ora::TOraQuery& query, int sident);

// The committee's final state-exam result of the study (TERM_STUD, KONCEPT 0), empty when there is
// none. A failed query fails the result (reported only outside the worker).
Fallible<QString> CommitteeStateExamResult(ora::TOraQuery& query, int sident);

// The overall state-exam result of the study into the outcome's code, from the caller's Code: a
// finally failed state exam gives its code; at a classifying faculty the committee's result, else
// the faculty's rule over the parts; elsewhere Code stays. With Write a code that differs from
// Code is stored in STUDIUM.SCVYSLSZ. Any failed read or write fails the result; nothing is
// written after a failed read.
Fallible<StateExamOutcome> StateExamResult(ora::TOraQuery& query, const QString& faculty,
                                           int sident, QStringList* parts, bool write, bool numeric,
                                           const QString& code);

// The error text of a failure as the worker's window shows it: "dd.mm.yyyy hh:mm:ss" of the moment,
// three blanks and the message.
QString ErrorStamp(const QString& message);

// The outcome of UpdateStateExamParts.
struct StateExamPartsUpdate {
    bool failed = false;
    QString errorText;  // "dd.mm.yyyy hh:mm:ss", three blanks and the message of the last failure
};

// Brings the dates on which the study's state-exam subjects were passed (SPLNIL of its condition
// rows in SZZKOUS; the KLP and hand-made rows are left alone) in line with its fulfilled exam
// records, which it loads into ExamRecords. Each subject or group is evaluated for Year; a date
// that differs is written, a subject no longer fulfilled loses its date (at installation 11000
// also its period). Failures are logged into LogFile with Suffix (the request's id text) and the
// next subject follows; a failed read of the rows or of the records stops before anything is
// written.
StateExamPartsUpdate UpdateStateExamParts(ora::TOraSession& session, GroupEngine& groups, int sid,
                                          quint16 year, const QString& logFile,
                                          const QString& suffix, QStringList& examRecords);
// The same with the database's groups.
StateExamPartsUpdate UpdateStateExamParts(ora::TOraSession& session, int sid, quint16 year,
                                          const QString& logFile, const QString& suffix,
                                          QStringList& examRecords);

}  // namespace lumo::engine
