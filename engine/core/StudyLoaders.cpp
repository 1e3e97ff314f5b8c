/*
 * Turns database rows into the engine's text lines. Exam rows are handled in one pass that may
 * fold two neighbours into one line. Catalogue lines come from a builder that keeps the
 * two-semester codes it has already listed, so the order of the add() calls affects the result and
 * one builder should serve one load. RequestCode() yields the code by which FindSubjectRow() finds
 * the row that add() then takes together with the request.
 */
#include "engine/core/StudyLoaders.h"

#include "engine/core/EngineText.h"
#include "foundation/util/_PROC_text.h"

namespace lumo::engine {

namespace {

// A missing number leaves its column blank, which keeps it apart from a stored 0.
QString Number(const std::optional<int>& v) { return v ? QString::number(*v) : QString(); }

// Any character other than white space counts as set, even "0" or "N".
bool IsSet(const QString& flag) { return !flag.trimmed().isEmpty(); }

// The date shown for a record: the enrolment date for an enrolment without examination.
QDateTime RecordDate(const ExamRow& row, bool enrolmentDate)
{
    return enrolmentDate ? row.zdzapis : row.zdatum;
}

}  // namespace

// Only the direct neighbour is looked at, so the two semesters of an enrolment must stand next to
// each other in rows; otherwise each gets its own line.
QStringList BuildExamRecordLines(const std::vector<ExamRow>& rows)
{
    QStringList lines;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ExamRow& row = rows[i];
        const QString type = row.ztyp.trimmed();
        const bool enrolmentDate = type == u"-" || type == u"--";
        QDateTime date = RecordDate(row, enrolmentDate);
        int secondYear = NumberOr(row.zskr2, 0);

        // The type "--" has two characters as well, so enrolments without examination are joined
        // too, comparing the enrolment dates of both rows.
        if (type.size() == 2 && i + 1 < rows.size()) {
            const ExamRow& next = rows[i + 1];
            // Only the other semester of the same enrolment belongs to this line; another enrolment
            // of the subject is a record of its own.
            if (OrdinalEqual(next.zpovinn, row.zpovinn)
                && OrdinalEqual(next.zmarx.trimmed(), row.zmarx.trimmed())) {
                const QDateTime nextDate = RecordDate(next, enrolmentDate);
                // A missing date in the next row never replaces a present one, and a present one
                // replaces a missing one.
                if (nextDate.isValid() && (!date.isValid() || nextDate > date))
                    date = nextDate;
                const int nextSecond = NumberOr(next.zskr2, 0);
                if (nextSecond > 0 && nextSecond > secondYear)
                    secondYear = nextSecond;
                // Steps over the joined row, so a third row of the same enrolment starts a new
                // line.
                ++i;
            }
        }

        // Apart from the date and the second year, the fields come from the first row of a pair.
        ExamRecordLine line;
        line.subject = row.zpovinn;
        line.overall = row.zsplcelk;
        line.points = row.zbodycelk.value_or(0);
        line.year = row.zskr;
        line.semester = row.zsem;
        line.type = row.ztyp;
        // The fallback -1 differs from the 0 used for a missing second year, so two unreadable
        // years do not count as equal. With year 2020, a second year of 2020 is left blank and a
        // missing one is written as "0".
        const bool sameAsYear = secondYear == NumberOr(row.zskr, -1);
        line.secondYear = sameAsYear ? QString() : QString::number(secondYear);
        line.studyYear = row.zroc;
        line.recordNumber = row.zmarx;
        line.semesterFulfilment = row.zsplsem;
        line.date = date.isValid() ? DaySerialOf(date.date()) : 0;
        line.acceptedWithoutRequisites = row.zuznanereq;
        line.result = row.zvysl;
        lines.append(line.toLine());
    }
    return lines;
}

// ---------------------------------------------------------------------------------------------

CatalogueBuilder::CatalogueBuilder(bool semesterMode, bool withRequisiteCount,
                                   const QString& faculty, const QString& semesterText)
    : semesterMode_(semesterMode),
      withRequisiteCount_(withRequisiteCount),
      reserveInGroupColumn_(InStarList(faculty, QStringLiteral("*11140*"))),
      semesterText_(semesterText)
{}

QString CatalogueBuilder::RequestWithoutMark(const QString& requestLine, bool* hadMark)
{
    const bool mark = requestLine.endsWith(u'@');
    if (hadMark)
        *hadMark = mark;
    return mark ? requestLine.chopped(1) : requestLine;
}

QString CatalogueBuilder::RequestCode(const QString& requestLine)
{
    // The mark has to go before the cut, or a request as short as "ABC@" would keep it in the
    // code.
    return RequestWithoutMark(requestLine).left(10).trimmed();
}

SubjectCatalogueLine CatalogueBuilder::lineFor(const SubjectRow& row, QChar semester,
                                               bool otherSemesterListed, bool requestedWithMark,
                                               const QString& request) const
{
    SubjectCatalogueLine s;
    s.code = row.povinn;
    s.vTyp = row.vtyp;
    s.v1Body = Number(row.v1body);
    s.v2Body = Number(row.v2body);
    s.vBody = Number(row.vbody);
    s.v1EBody = Number(row.v1ebody);
    s.v2EBody = Number(row.v2ebody);
    s.vEBody = Number(row.vebody);
    s.semester = semester;
    s.vSemZac = row.vsemzac;
    s.vSemPoc = row.vsempoc;
    // What column 35 holds depends on the faculty, while column 73 below gets pskupina either way.
    s.groupOrReserve = reserveInGroupColumn_ ? row.patrres5 : row.pskupina;
    s.lzeOpakovat = row.plzeopakovat;
    s.papir = row.ppapir;
    s.kindClass = SubjectCatalogueLine::KindClass(row.vtyp, IsSet(row.pjenpgs), IsSet(row.pjenczv));
    s.bzp = row.pbzp;
    s.bzpDny = Number(row.pbzpdny);
    s.cisPr = row.pcispr;
    s.vyucovan = row.pvyucovan;
    s.zapProOpak = row.pzapproopak;
    s.fakulta = row.pfakulta;
    s.pocMax = Number(row.ppocmax);
    s.atrPridBody = row.patrpridbody;
    s.skupina = row.pskupina;
    s.enrolmentOrdinal = otherSemesterListed ? 1 : 0;
    // Without a requisite count the flag is set for every row, since pocReq then says nothing
    // about whether there are any.
    s.hasRequisites = !withRequisiteCount_ || row.pocReq.value_or(0) > 0;
    s.requestedWithMark = requestedWithMark;
    s.atrBezBodu = row.patrbezbodu;
    s.requestRest = SubjectCatalogueLine::RequestRest(request);
    return s;
}

void CatalogueBuilder::add(const QString& requestLine, const SubjectRow& row, QStringList& result)
{
    bool mark = false;
    const QString request = RequestWithoutMark(requestLine, &mark);
    // A start semester of 3 means either semester, and only then do the mode and the request have
    // a say. A missing value counts as 1.
    const int startSemester = NumberOr(row.vsemzac, 1);
    int semester = startSemester;
    if (semester == 3) {
        if (semesterMode_) {
            semester = NumberOr(row.vsemsmi, 3);
            // The semester text wins over vsemsmi, but one that is not a number leaves the vsemsmi
            // value in force.
            if (!semesterText_.isEmpty() && semesterText_ != u"xxx")
                semester = NumberOr(semesterText_, semester);
        } else {
            // With column 16 blank the semester becomes 0 and one line is written; a 3 there lists
            // both semesters.
            semester = NumberOr(Columns(request, 16, 16), 0);
        }
    }

    if (semester == 3) {
        result.append(lineFor(row, u'1', false, mark, request).toLine());
        result.append(lineFor(row, u'2', true, mark, request).toLine());
    } else {
        const bool bothSemesters = startSemester == 3;
        // If a two-semester subject is requested first for semester 1 and later for 2, the second
        // line gets the ordinal 1.
        const bool listedBefore =
            bothSemesters && ContainsOrdinal(listedBothSemesterCodes_, row.povinn);
        const QString semesterText = QString::number(semester);
        result.append(lineFor(row, semesterText.at(0), listedBefore, mark, request).toLine());
    }
    // Recorded only after the lines are written, so that a first request does not find itself in
    // the list.
    if (startSemester == 3 && !ContainsOrdinal(listedBothSemesterCodes_, row.povinn))
        listedBothSemesterCodes_.append(row.povinn);
}

std::optional<size_t> FindSubjectRow(const std::vector<SubjectRow>& rows, const QString& code,
                                     size_t& current)
{
    if (rows.empty())
        return std::nullopt;
    // An index left over from a longer set of rows starts again at the first row.
    if (current >= rows.size())
        current = 0;
    const QString wanted = code.trimmed();
    for (size_t step = 0; step < rows.size(); ++step) {
        // With five rows and current at 3, the walk visits 3, 4, 0, 1 and 2.
        const size_t i = (current + step) % rows.size();
        if (OrdinalEqual(rows[i].povinn.trimmed(), wanted)) {
            // Staying on the row found makes a repeated code match at the first step, and requests
            // in row order need only short walks. A failed search does not move current.
            current = i;
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace lumo::engine
