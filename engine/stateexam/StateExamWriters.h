#pragma once
// The writers of SZZKOUS: the condition rows of a study's state-exam subjects (the date on which a
// student became entitled to sit a part of the state final exam and the period in which it must be
// sat, request type S) and the KLP deadline rows (by when a student of the fourth year must fulfil
// the plan's subjects of type "L", request type K).
//
// A stored row is compared with the computed one by its key, the four dates VZNIK, TERMINOD,
// TERMINDO and VZNIKPUVODNI as whole-day serials joined by "*". A computed key always ends in "*0";
// a stored one that does not has a hand-changed origin (VZNIKPUVODNI) and is never updated or
// deleted here. Rows entered by hand (TYP "RUC") are never touched either.
//
// The decisions per subject are plain functions (PlanConditionRow, PlanKlpRow, the deletions), so
// that every branch can be checked without a database; the writers carry them out inside the
// request's transaction.

#include "engine/core/CheckResult.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace ora {
class TOraSession;
}

namespace lumo::engine {

// --- row keys -------------------------------------------------------------------------------------

// The key of a row: the whole-day serials of the four dates (no date gives 0) joined by "*".
QString SzzkousRowKey(const QDateTime& vznik, const QDateTime& terminod, const QDateTime& termindo,
                      const QDateTime& vznikpuvodni = {});
// A stored key whose origin was changed by hand (it does not end in "*0").
bool IsHandMadeKey(const QString& key);

// A stored row of SZZKOUS as the writers compare it.
struct StoredSzzkousRow {
    QString subject;         // POVINN
    QString key;             // SzzkousRowKey of the stored dates
    QString earlierSubject;  // POVINNPUV
    bool undated = false;    // condition rows: neither SPLNIL nor TERMINDO (of a studying student)
};

// --- the condition rows (type S) ------------------------------------------------------------------

enum class RowAction { None, Insert, Update };

// What is done for one state-exam subject that has a date, and the lines it writes.
struct ConditionRowPlan {
    RowAction action = RowAction::None;
    QString target;  // the subject of the row written (the row's own when its subject was changed)
    QDateTime origin, from, to;   // what is written (from, to: none for an empty date)
    QStringList tail;             // the Czech tail, before the write
    QString czech;                // the Czech report, before the write
    QString czechDone, tailDone;  // after a successful write
};

// One subject S with a date: Passed (F) is whether the subject itself is already passed, Origin
// (V) the date its conditions were met, From and To its computed period. A passed subject needs no
// period: its From and To are cleared. HandEntered: the study has a "RUC" row of S (nothing is
// done). WrittenInRun: the subjects inserted earlier in this run (a second insert of the same
// subject is refused with the "CHYBA" line). NoPeriodForNewRows: new rows are inserted without a
// period (installation 11000).
ConditionRowPlan PlanConditionRow(const QString& subject, bool passed, const QDateTime& origin,
                                  const QDateTime& from, const QDateTime& to,
                                  const QList<StoredSzzkousRow>& rows, bool handEntered,
                                  const QSet<QString>& writtenInRun, bool noPeriodForNewRows);

// The stored condition rows to delete when the subjects of the list are the study's state-exam
// subjects: those whose subject and earlier subject are both missing from it; a row with a
// hand-made key stays.
QStringList ConditionRowsToDelete(const QList<StoredSzzkousRow>& rows, const QStringList& subjects);

// --- the KLP rows (type K) ------------------------------------------------------------------------

struct KlpRowPlan {
    RowAction action = RowAction::None;
    QStringList tail;
    bool unchanged = false;  // nothing needed writing: counts as done
};

// One subject of type "L": Entry is the date of the first enrolment into the fourth year, Adjusted
// (A) the deadline moved on by the interruptions.
KlpRowPlan PlanKlpRow(const QString& subject, const QDateTime& entry, const QDateTime& adjusted,
                      const QList<StoredSzzkousRow>& rows);

// --- the writers ----------------------------------------------------------------------------------

// The outcome flags both writers share: the error flag (any database failure), the ok flag
// (cleared on any failure; nothing is written once it is off) and the error text ("dd.mm.yyyy
// hh:mm:ss", three blanks and the database's message).
struct WriterFlags {
    bool error = false;
    bool ok = true;
    QString errorText;
};

struct StateExamWriterOutcome {
    QChar result;  // "K" or "E"
    WriterFlags flags;
};

// What the writers read of the request and its study.
struct StateExamWriteRequest {
    int studyId = 0;
    QString faculty;               // SFAK
    QString studyState;            // SSTAV
    QString planCode;              // SPLAN
    QString term;                  // PKTERMIN
    QString creditFlag;            // SKREDITNI
    QChar studyKind;               // SDRUH
    QString diplomaField;          // SDIPLOBOR
    QString admissionYear;         // SROKP
    QString financing;             // SFINANCE
    QChar repeatRestricted;        // RepeatEnrolmentRestricted of the study's programme
    int studyYear = 0;             // SROC
    int academicYear = 0;          // the current academic year (S), SSKR (K)
    QDateTime stateFrom, stateTo;  // SDSTAV, SDOSTAV
    int stateExamMonths = 24;      // pmMesiceSZ of the study's faculty
    bool inTransaction = true;
    QString idText;   // the request's id text, appended to its log lines
    QString logFile;  // LogFileName
    QDate today;      // none: the current date
};

// Request type S: the conditions of the study's state-exam subjects evaluated and written as
// condition rows, and STUDIUM.SSMIPOSLSZ set ("A" when all parts may be taken). ExamRecords
// receives the student's fulfilled exam records. "K" when the subjects were processed without a
// failure, else "E".
StateExamWriterOutcome WriteStateExamConditions(ora::TOraSession& session,
                                                const StateExamWriteRequest& request,
                                                const ReportPair& report, QStringList* czechTail,
                                                QStringList& examRecords);

// Request type K: the KLP deadline rows of a study outside the credit system written for the plan's
// subjects of type "L" (a credit-system study loses its KLP rows). Without a known first enrolment
// into the fourth year, or without a deadline, nothing is written. "K" when every needed write
// succeeded, "E" otherwise.
StateExamWriterOutcome WriteKlpDeadlines(ora::TOraSession& session,
                                         const StateExamWriteRequest& request,
                                         const ReportPair& report, QStringList* czechTail);

}  // namespace lumo::engine
