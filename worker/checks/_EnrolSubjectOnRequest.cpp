/*
 * Guards one subject request with cheap checks before the enrolment engine is allowed to write.
 * EnrolSubjectOnRequest looks in turn at existing records, the year, the catalogue and the
 * semester; the first check that fails reports its pair of lines and ends the request in Error.
 * The catalogue lines read on the way then become the requested subjects of the engine call, which
 * runs under a bounded lock wait. The line builders keep the report texts out of that flow.
 */
#include "worker/checks/_EnrolSubjectOnRequest.h"

#include "engine/core/CheckResult.h"
#include "engine/core/PgStudyData.h"
#include "engine/core/StudyLines.h"
#include "foundation/util/_StrUtil.h"

#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace lumo {

namespace {

// The request's subject as the catalogue reads it from its request line.
QString subjectCode(const CheckRequest& r) { return r.PKPOVINN.trimmed(); }

// The academic year of the request; nothing unless it is a year (a positive number).
std::optional<int> requestYear(const CheckRequest& r)
{
    // Text that is not a number leaves ok false, and zero, negative numbers and values above 65535
    // are refused too: " 2023 " gives 2023, "0" gives nothing.
    bool ok = false;
    const int year = r.PKSKR.trimmed().toInt(&ok);
    return ok && year > 0 && year <= 65535 ? std::optional<int>(year) : std::nullopt;
}

// There is no year condition, so a record from an earlier year blocks the request as well. A count
// returns one row even when nothing matches, so the first field can be read without testing for a
// row.
int recordsOfSubject(ora::TOraSession& session, const CheckRequest& r)
{
    ora::TOraQuery q(&session);
    q.SetSQLText(QStringLiteral(
        "select count(*) POCET from ZKOUS where ZIDENT = :ZIDENT and ZPOVINN = :ZPOVINN"));
    q.ParamByName(QStringLiteral("ZIDENT")).SetAsInteger(r.PKSIDENT);
    q.ParamByName(QStringLiteral("ZPOVINN")).SetAsString(subjectCode(r));
    q.Open();
    return q.Fields(0).AsInteger();
}

bool eitherSemesterUnnamed(const QStringList& catalogue, QChar requested)
{
    // A request for 1 or 2 settles the semester. With any other value, a null character included,
    // a single catalogue line with vSemZac 3 is enough to stop the request.
    if (requested == u'1' || requested == u'2')
        return false;
    return std::any_of(catalogue.cbegin(), catalogue.cend(), [](const QString& line) {
        return engine::SubjectCatalogueLine::fromLine(line).vSemZac == u"3";
    });
}

}  // namespace

QString EnrolRequestLine(const QString& subject, QChar semester)
{
    // A null semester becomes 16 blanks, not a null character inside the line. A 6-character code
    // with semester 1 gives the code, 9 blanks, the 1 and 15 more blanks, 31 characters in all.
    return PadRight(subject, 15) + PadRight(semester.isNull() ? QString() : QString(semester), 16);
}

EnrolRequestLines AlreadyEnrolledLines(const CheckRequest& r)
{
    return {r.PKPOVINN + QStringLiteral(" - předmět je již zapsán"),
            r.PKPOVINN + QStringLiteral(" - subject already registered")};
}

EnrolRequestLines InvalidYearLines(const CheckRequest& r)
{
    return {r.PKPOVINN + QStringLiteral(" - neplatný akademický rok žádosti: ") + r.PKSKR,
            r.PKPOVINN + QStringLiteral(" - invalid academic year of the request: ") + r.PKSKR};
}

EnrolRequestLines SubjectMissingLines(const CheckRequest& r)
{
    return {r.PKPOVINN + QStringLiteral(" - předmět v ak. roce ") + r.PKSKR
                + QStringLiteral(" neexistuje"),
            r.PKPOVINN + QStringLiteral(" - subject does not exist in academic year ") + r.PKSKR};
}

EnrolRequestLines CatalogueFailedLines(const CheckRequest& r)
{
    return {r.PKPOVINN + QStringLiteral(" - předmět se nepodařilo načíst z katalogu, nebyl zapsán"),
            r.PKPOVINN
                + QStringLiteral(" - the subject could not be read from the catalogue, it was not"
                                 " registered")};
}

EnrolRequestLines NoSemesterLines(const CheckRequest& r)
{
    return {r.PKPOVINN + QStringLiteral(" - není zadán semestr, do kterého se má zapisovat"),
            r.PKPOVINN + QStringLiteral(" - the semester to register in is not given")};
}

QString NotAdmissibleEnglish(const CheckRequest& r)
{
    return r.PKPOVINN + QStringLiteral(" - the subject did not pass the check for registration");
}

QString NotWrittenEnglish(const CheckRequest& r)
{
    return r.PKPOVINN + QStringLiteral(" - the subject could not be registered in the database");
}

RoutineOutcome EnrolSubjectOnRequest(ora::TOraSession& session, const CheckRequest& r,
                                     DispatchContext& ctx, const engine::RetryPause& pause,
                                     int lockWaitMs)
{
    const auto log = [&ctx](const QString& line) {
        if (ctx.log)
            ctx.log(line);
    };
    const engine::ReportPair reports{ctx.czechMemo, ctx.englishMemo};
    const auto report = [&reports](const EnrolRequestLines& lines) {
        reports.add(lines.czech, lines.english);
    };

    RoutineOutcome out;
    // The early returns below rely on this starting state; only the done branch replaces it.
    out.state = QChar(RequestState::Error);
    // Comes before the year is parsed, so a student who has the subject gets this answer even when
    // the request's year is unusable.
    if (recordsOfSubject(session, r) > 0) {
        log(DescriptionLine(r) + QStringLiteral(" - Neproveden: předmět je již zapsán"));
        report(AlreadyEnrolledLines(r));
        return out;
    }
    log(DescriptionLine(r));

    // Without a year the catalogue reads any version of the subject, and the records would be
    // written for year 0.
    const std::optional<int> year = requestYear(r);
    if (!year) {
        report(InvalidYearLines(r));
        return out;
    }

    QStringList catalogue;
    // False means that the read failed; true with an empty list means that the year has no such
    // subject. Hence two different reports.
    if (!engine::LoadSubjectCatalogue(session, {EnrolRequestLine(subjectCode(r), r.PKSEM)}, nullptr,
                                      catalogue, false, true, *year, r.SFAK, QString(), nullptr)) {
        report(CatalogueFailedLines(r));
        return out;
    }
    if (catalogue.isEmpty()) {
        report(SubjectMissingLines(r));
        return out;
    }
    // A subject of either semester takes the semester from the request: without one it would be
    // written into semester 0, or into both.
    if (eitherSemesterUnnamed(catalogue, r.PKSEM)) {
        report(NoSemesterLines(r));
        return out;
    }

    engine::EnrolmentRequest request;
    request.studyId = r.PKSIDENT;
    request.faculty = r.SFAK;
    request.plan = r.SPLAN;
    request.year = *year;
    request.kindOfStudy = r.SDRUH;
    request.yearOfStudy = QString::number(r.SROC);
    request.requested = catalogue;
    request.creditStudy = r.creditStudy;
    request.inTransaction = true;
    request.time = r.checkStart.isValid() ? r.checkStart : QDateTime::currentDateTime();

    QStringList scratch;
    // The engine needs a list to write to, so without a Czech memo its lines go to scratch and are
    // dropped.
    QStringList& messages = ctx.czechMemo ? *ctx.czechMemo : scratch;
    bool succeeded = true;
    bool done = false;
    // The callback sets both flags for the code after it: done alone decides the state, succeeded
    // only picks the English wording.
    WithBoundedLockWait(session, lockWaitMs, [&] {
        succeeded = engine::EnrolRequestedSubjects(session, request, messages, ctx.czechMemoTail,
                                                   done, pause);
    });

    // Written is done, also when the rules warned about the subject.
    if (done) {
        reports.add(QString::fromUtf16(kEnrolledCzech), QString::fromUtf16(kEnrolledEnglish));
        out.state = QChar(RequestState::Done);
        return out;
    }
    engine::AddReportLine(ctx.englishMemo,
                          succeeded ? NotAdmissibleEnglish(r) : NotWrittenEnglish(r));
    return out;
}

}  // namespace lumo
