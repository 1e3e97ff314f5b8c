#pragma once
// The enrolment-check work list: the open rows of PZAPISKONTR (the subjects a student is to have
// enrolled in an academic year) that are not enrolled yet, as subject lines and the SQL conditions
// from which the caller loads their catalogue lines.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace ora {
class TOraQuery;
}

namespace lumo::engine {

// A subject line of the work list: the code padded to 15 characters and the semester, trimmed at
// the right (the semester stands in column 16).
QString PreEnrolmentSubjectLine(const QString& code, const QString& semester);
// The condition line of the index-th subject (0 the first) in the program's dialect: "POVINN=" and
// the code as a literal, the lines after the first beginning with "       OR ", so that the lines
// joined form one condition on POVINN. Whatever the code holds, it stays one value.
QString PreEnrolmentConditionLine(const QString& code, qsizetype index);

// Appends the student's open work-list rows of the academic year whose subject is valid in the year
// and not yet enrolled (no first-semester ZKOUS row of the year and semester), in code order, each
// subject line once, and their condition lines when a condition list is given. With the signed-in
// user's right akRef2 only subjects of the faculty are listed; at faculty 75900 rows filled by a
// student's request (PZKDO beginning with "ZADOST") are left out. The subject list is not emptied
// first. Returns the latest PZDT of the rows read, ZeroDateTime() when none was. Runs on the query
// given and leaves it closed; a failing statement raises.
QDateTime ListPreEnrolmentSubjects(ora::TOraQuery& query, QStringList& subjects,
                                   QStringList* conditions, int year, const QString& faculty,
                                   int studyId);

}  // namespace lumo::engine
