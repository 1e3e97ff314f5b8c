#pragma once
// The engine's reading and writing of study data in the study database: the group source, the study
// data loaders, the fulfilment recompute and the requisite store.
//
// Values reach the statements as bound parameters; the one statement that takes a caller's SQL
// condition in the program's dialect (the subject catalogue) is prepared as a whole.

#include "engine/groups/GroupSource.h"
#include "engine/requisites/Requisites.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace ora {
class TOraQuery;
class TOraSession;
}  // namespace ora

namespace lumo::engine {

// Opens (a select) or executes a query through RunQuery; a database failure is dumped, reported and
// gives false.
bool RunStatement(ora::TOraQuery& query, bool open);
// The text of a field of the query's current row (empty for null).
QString FieldText(const ora::TOraQuery& query, const char* name);
// A list of values in a statement ("... in (" + BindNames(u"C", n) + ")"): the bind names ":C1,
// :C2, ..."; once the statement's text is set, BindTexts binds the values to them in order.
QString BindNames(const QString& prefix, qsizetype count);
void BindTexts(ora::TOraQuery& query, const QString& prefix, const QStringList& values);

class PgGroupSource : public GroupSource {
public:
    // Subject existence also applies the signed-in user's row condition on POVINN (UserRights).
    explicit PgGroupSource(ora::TOraSession& session);

    CodeRowLookup codeRow(GroupOrigin origin, const QString& code, const QString& year) override;
    QList<GroupMemberLine> members(GroupOrigin origin, const QString& code, const QString& year,
                                   int studyId) override;
    QList<PartnerRow> partners(const QString& code, QChar reqType, const QString& year) override;
    std::optional<QString> smallGroupLetter(const QString& code, const QString& year) override;
    bool subjectExists(const QString& code, const QString& year, QChar groupLetter) override;
    GroupHeading heading(GroupOrigin origin, const QString& code, const QString& year) override;
    bool subjectValidInYear(const QString& code, const QString& year) override;
    QString subjectName(const QString& code, const QString& year) override;

private:
    ora::TOraSession& session_;
};

class PgRequisiteStore : public RequisiteStore {
public:
    explicit PgRequisiteStore(ora::TOraSession& session);

    // Reads the requisite links of the types of all the codes in one statement; the requisites of
    // those codes are then answered from them, however many candidates the study has. False when
    // the statement failed.
    bool preload(const QStringList& codes, const QString& types);

    std::optional<QList<RequisiteRow>> requisites(const QString& code, const QString& types,
                                                  const QString& year) override;
    QString subjectName(const QString& code, int year, bool english) override;
    bool markNotFulfilled(const QString& studyId, const QString& recordNumber) override;

private:
    struct Link {
        RequisiteRow row;
        QString from, to;  // REQOD, REQDO
    };
    ora::TOraSession& session_;
    QString preloadedTypes_;
    QHash<QString, QList<Link>> preloaded_;  // by subject code, ordered by type
};

// The subject's name valid in the year (any version for year 0): the English name when asked for and
// filled, else PNAZEV; "??? " + code when there is no such subject.
QString SubjectNameOf(ora::TOraSession& session, const QString& code, int year, bool english);

// Fills Target (cleared first) with the study's exam-record lines. Mode "S": only fulfilled records,
// up to the cut-off (a zero date-time: none); "*": all records in subject order; any other mode: all
// records in record-number order. extraCondition: a further condition of the program's own, in the
// database's SQL, or empty. False when the statement failed.
bool LoadExamRecords(ora::TOraSession& session, int studyId, QStringList& target,
                     const QString& mode, const QDateTime& cutOff,
                     const QString& extraCondition = {});

// Fills Result (cleared first) with the catalogue lines of the requested subjects that are plain
// subjects valid in the year. conditionList: an SQL condition in the program's dialect selecting all
// requested subjects at once, or none (then one statement per request). Missing is emptied (this
// system leaves nothing out that it would name). False when a statement failed.
bool LoadSubjectCatalogue(ora::TOraSession& session, const QStringList& requests,
                          const QStringList* conditionList, QStringList& result, bool semesterMode,
                          bool withRequisiteCount, int year, const QString& faculty,
                          const QString& semesterText, QStringList* missing);

// The state-exam subjects of a plan for a year of study. An empty plan reads nothing; a plan without
// them adds a message. False (and a log line) when the statement failed.
bool LoadPlanStateExamSubjects(ora::TOraSession& session, const QString& plan, int year,
                               int studyYear, QStringList* messages, QStringList& result);

// Whether the second semester (ZNSEM "2") of the study's record has ZSPLSEM "U".
bool SecondSemesterUnsettled(ora::TOraSession& session, const QString& studyId,
                             const QString& recordNumber);

// Brings the study's overall fulfilment flags in line with the semester results (only with `write`
// and without a cut-off), evaluates the requisites of the passed subjects into the report lists and
// returns the fulfilled records in `fulfilled`. Writing locks the study's records; without
// `inTransaction` it runs in a transaction of its own. False only when a statement failed.
bool RecomputeFulfilled(ora::TOraSession& session, GroupEngine& groups, const QString& studyId,
                        bool write, bool inTransaction, QStringList* fulfilled, QStringList* czech,
                        QStringList* english, const QDateTime& cutOff);
// The same with the database's groups.
bool RecomputeFulfilled(ora::TOraSession& session, const QString& studyId, bool write,
                        bool inTransaction, QStringList* fulfilled, QStringList* czech,
                        QStringList* english, const QDateTime& cutOff);

}  // namespace lumo::engine
