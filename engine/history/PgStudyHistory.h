#pragma once
// The study history in the study database: the reading source of the history rules, the end of the
// academic year that the KLP deadline starts from, and the requisite waiver of a pre-registration.
// Values reach the statements as bound parameters.

#include "engine/history/StudyHistory.h"
#include "foundation/session/_DirectSql.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace ora {
class TOraQuery;
class TOraSession;
}  // namespace ora

namespace lumo::engine {

// The engine's statements run as a request's statements do: by RunDirect, on the session as it
// stands, the failure thrown to the caller for its own report. RunOrThrow is the older name that
// some services still call; new code calls RunDirect.
inline void RunOrThrow(ora::TOraQuery& query, bool exec) { RunDirect(query, exec); }
// Puts the statement of the program's dialect into the query (SetDialectSql) and opens it by
// RunDirect; a statement with a line that could not be prepared is not run and throws.
void OpenPreparedOrThrow(ora::TOraQuery& query, QStringList sql);

// Reads STUD, the valid HIST rows of the study and the person's OSOBA2RODIC rows on the session.
class PgHistorySource : public HistorySource {
public:
    explicit PgHistorySource(ora::TOraSession& session) : session_(session) {}

    std::optional<StudyRow> study(int sident) override;
    std::vector<HistRow> history(int sident) override;
    std::vector<ParentalLeaveRecord> parentalLeave(int sident) override;

private:
    ora::TOraSession& session_;
};

// The KLP deadline of a first enrolment into the fourth year in the academic year Year: one month
// (KlpMonthAfter) after the end of that academic year at the faculty (DDO of the calendar entry
// "AKADSEM", semester "2", academic year Year + 1). Without that entry 30 September of Year + 2 is
// used, and said ("Neexistuje datum konce akad. roku ..."). A failed statement fails the result with
// the database's message (shown as "Chyba dohledani konce akad. roku pro KLP: " and the message
// outside the worker).
Fallible<QDateTime> AcademicYearEndForKlp(ora::TOraSession& session, const QString& faculty,
                                          int year);

// False when the student's pre-registration of the subject (version 1, academic year, starting
// semester) waives its requisites (PZIGNORREQ filled); true when there is no such pre-registration
// or it waives nothing. The first matching row decides. A failed statement reaches the caller.
bool RequisitesNotWaived(ora::TOraQuery& query, int sident, const QString& subject,
                         const QString& semester, const QString& year);

}  // namespace lumo::engine
