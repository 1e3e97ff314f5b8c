#pragma once
// The check kinds of a check set other than credits: the points of a year of study ("A"), a subject
// or a subject group that must be fulfilled ("L", "M", "N", "P"), a year of study that must be
// completed ("R"), the points of a large group between a minimum and a maximum ("V" over the
// fulfilled records, "W" over the group's members), and notes ("X", "Y").
//
// The report lines are built by plain functions from what was found; the routines around them read
// the study database and evaluate the groups.

#include "engine/checks/CheckSet.h"
#include "engine/core/CheckResult.h"
#include "engine/core/DaySerial.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace ora {
class TOraSession;
}

namespace lumo::engine {

class GroupEngine;

// --- kind "A": the points of a year of study --------------------------------------------------------

// The verdict line of the points gathered for the year against the points required, "Splněno"
// with the day they were reached.
void YearPointsLines(int year, int gathered, int required, std::optional<DaySerial> reached,
                     const QString& czechSuffix, const QString& englishSuffix,
                     const ReportPair& report);
// The points of the study's fulfilled records of the year of study (the faculty's counting mode,
// up to the cut-off) against `required`; "N" below them. A year or points not above 0 make the
// check incomplete ("N" with its line). The date is the day the points were reached.
KindOutcome CheckYearPoints(ora::TOraSession& session, int year, int required,
                            const QString& czechSuffix, const QString& englishSuffix,
                            quint16 pointsMode, int studyId, const QDateTime& cutOff,
                            const ReportPair& report);

// --- kinds "L", "M", "N", "P": a subject or a group ------------------------------------------------

// The names the lines of a subject check show.
class ItemNames {
public:
    virtual ~ItemNames() = default;
    virtual QString stateExamGroup(const QString& id, bool english) = 0;  // SZSKUP
    virtual QString planGroup(const QString& id, bool english) = 0;       // TV_SKUPINA
    virtual QString subject(const QString& code, bool english) = 0;       // POVINN in the year
};

// The names in the study database, valid in the academic year.
class PgItemNames : public ItemNames {
public:
    PgItemNames(ora::TOraSession& session, int year) : session_(session), year_(year) {}
    QString stateExamGroup(const QString& id, bool english) override;
    QString planGroup(const QString& id, bool english) override;
    QString subject(const QString& code, bool english) override;

private:
    ora::TOraSession& session_;
    int year_;
};

// The member code of a line of a group evaluation's report (the fifth group of the member line
// pattern), the trimmed line when it is no member line.
QString ReportMemberCode(const QString& line);

// What the group evaluation found for the code of a subject check.
struct ItemVerdict {
    bool fulfilled = false;
    std::optional<DaySerial> date;  // the day it was fulfilled
    int pointsReached = 0;
};
// The lines of a subject check: its verdict line with the code and its name (a state-exam group
// "-n" and a plan group "n" as "#n"), with the date when fulfilled; the "!!!" lines of the group
// evaluation's report; when not fulfilled also each limit header as what was obtained against the
// limit, and with `listMembers` (kind "N") every other line with its subject's name.
void SubjectItemLines(const QString& code, const ItemVerdict& verdict,
                      const QStringList& groupReport, bool listMembers, ItemNames& names,
                      const ReportPair& report);

struct SubjectItemsCall {
    QString code;
    int year = 0;
    int studyId = 0;
    bool failAsRepeat = false;  // HODN3 "-999": a failure counts as "O"
    bool useInterchangeable = false;
    bool listMembers = false;  // kind "N" (and "P")
};
// Kinds "L", "M", "N", "P" over the records (the work records, or for "P" the first record of each
// subject): "S" when the code is fulfilled, else "N" (or "O"). The date is the day it was
// fulfilled.
KindOutcome CheckSubjectItems(GroupEngine& groups, ItemNames& names, const SubjectItemsCall& call,
                              QStringList& records, const ReportPair& report);

// --- kind "R": a completed year of study ------------------------------------------------------------

// "S" when the student's year of study lies above the required year.
CheckResult CheckYearCompleted(int studyYear, int year, const ReportPair& report);

// --- kinds "V" and "W": the points of a large group -----------------------------------------------

struct LargeGroupLimits {
    int minimum = 0;
    int maximum = 0;
    bool given() const { return minimum != 0 || maximum != 0; }
};
// The line of a large group check without limits (the check then passes).
void NoLargeGroupLimitsLine(const QString& code, const ReportPair& report);
// The verdict of the points gathered against the limits, with its lines: "N" below a positive
// minimum or above a positive maximum, else "S".
CheckResult LargeGroupVerdict(const QString& code, const QString& czechName,
                              const QString& englishName, int sum, const LargeGroupLimits& limits,
                              const ReportPair& report);
// The attributes of the large group of a subject's attributes (each the faculty padded to 5 and the
// type, ordered): whether every attribute of the group is among those of the subject.
bool CarriesAttributes(const QStringList& subjectAttributes, const QStringList& groupAttributes);

struct LargeGroupCall {
    QString code;
    LargeGroupLimits limits;
    bool failAsRepeat = false;
    bool stateExamMode = false;  // only then the date is looked for
    int year = 0;
    int studyId = 0;
    QDateTime cutOff;
};
// Kind "V": the points of the fulfilled records whose subjects carry every attribute of the group.
KindOutcome CheckLargeGroupPoints(ora::TOraSession& session, const LargeGroupCall& call,
                                  const QStringList& fulfilled, const ReportPair& report);
// Kind "W": the points of the group's members (the subjects carrying its attributes) that the group
// evaluation finds fulfilled in the work records.
KindOutcome CheckLargeGroupMembers(ora::TOraSession& session, GroupEngine& groups,
                                   const LargeGroupCall& call, QStringList& work,
                                   const ReportPair& report);

// --- kinds "X" and "Y": notes -----------------------------------------------------------------------

// The Czech note list gets the kind letter and the note; the English one the letter and the English
// note when there is one.
void AddCheckNotes(QChar kind, const QString& note, const QString& englishNote,
                   QStringList& englishNotes, QStringList& czechNotes);

}  // namespace lumo::engine
