/*
 * Computes a study's scholarship average for the academic year before the decision day and reports
 * it in paired Czech and English lines. The faculty's rule, the two kinds and the calendar bounds
 * are settled first, and the computation is not started when one of them is lacking. The engine's
 * outcome is then sorted into a failure text, an error number, no average or a result. The state
 * starts as an error and becomes done only for a result.
 */
#include "worker/checks/_ScholarshipAverageCheck.h"

#include "engine/averages/Averages.h"
#include "engine/core/CheckResult.h"
#include "engine/scholarship/ScholarshipAverage.h"
#include "foundation/params/_params.h"
#include "foundation/routines/_PROC_db.h"
#include "foundation/util/_StrUtil.h"

namespace lumo {

using namespace Qt::StringLiterals;

namespace {

const QString kAverageCzech =
    u"Studijní průměr pro přidělení prospěchového stipendia za akad. rok "_s;
const QString kAverageEnglish =
    u"Study average for assigning study scholarship in academic year "_s;
const QString kErrorCzech = u"Chyba při výpočtu průměru pro prosp. stipendium: "_s;
const QString kErrorEnglish = u"Error assigning study scholarship : "_s;

// The reasons the computation gives, in English; any other stays as it is.
QString englishReason(const QString& reason)
{
    static const std::pair<QString, QString> prefixes[] = {
        {u"Chyba: neznámý ročník!"_s, u"Error: unknown year of study!"_s},
        {u"Nelze načíst historii studia: "_s, u"The study history could not be read: "_s},
        {u"Studium neexistuje: "_s, u"The study does not exist: "_s},
    };
    // Only the prefix is exchanged and the rest is kept: "Studium neexistuje: 123" becomes "The
    // study does not exist: 123".
    for (const auto& [czech, english] : prefixes)
        if (reason.startsWith(czech))
            return english + reason.mid(czech.size());
    return reason;
}

// The first day of the decisive year (OD of its winter semester) or its last (DDO of its summer
// semester) in the faculty's calendar.
QDateTime calendarDate(const QString& column, const QString& semester, int year,
                       const QString& faculty)
{
    return HarDate(column, u"AKADSEM"_s, QString::number(year), faculty,
                   u"sem = \""_s + semester + u'"');
}

}  // namespace

// Only the calendar year of the decision counts: any day in 2024 gives 2023.
int ScholarshipAcademicYear(const QDateTime& decision) { return decision.date().year() - 1; }

ScholarshipLines ScholarshipSettingsMissing()
{
    return {u"Nepodařilo se zjistit, jak se mají počítat průměry."_s,
            u"Error reading settings - how to calculate averages."_s};
}

ScholarshipLines ScholarshipErrorLines(int errorCode)
{
    return {kErrorCzech + QString::number(errorCode), kErrorEnglish + QString::number(errorCode)};
}

ScholarshipLines ScholarshipFailureLines(const QString& reason)
{
    return {kErrorCzech + reason, kErrorEnglish + englishReason(reason)};
}

ScholarshipLines ScholarshipAverageLines(int year, int hundredths)
{
    const QString average = engine::AverageDecimalText(hundredths);
    return {kAverageCzech + QString::number(year) + u": "_s + average,
            kAverageEnglish + QString::number(year) + u": "_s + average};
}

ScholarshipLines ScholarshipNoAverageLines(int year)
{
    return {kAverageCzech + QString::number(year) + u" se nepodařilo vypočítat."_s,
            kAverageEnglish + QString::number(year) + u" could not be computed."_s};
}

QStringList ScholarshipNoteLines(const QString& notes)
{
    QStringList lines;
    // The split drops pieces of no length, the trim test those of blanks only: "a## # b" gives "a"
    // and "b".
    for (const QString& piece : notes.split(u'#', Qt::SkipEmptyParts))
        if (!piece.trimmed().isEmpty())
            lines << piece.trimmed();
    return lines;
}

RoutineOutcome CheckScholarshipAverage(ora::TOraSession& session, const CheckRequest& r,
                                       DispatchContext& ctx)
{
    RoutineOutcome out;
    out.state = QChar(RequestState::Error);
    // Stays -1 on the returns before the engine has run; afterwards the engine's result replaces
    // it, also when the computation failed.
    out.average = -1;
    const engine::ReportPair report{ctx.czechMemo, ctx.englishMemo};
    const auto say = [&report](const ScholarshipLines& lines) {
        report.add(lines.czech, lines.english);
    };

    const TParamsF* params = r.params;
    const QString rule = engine::ScholarshipRule(r.SFAK);
    // Without parameters the kinds are merely default values; the test of the decisive day below
    // then rejects the request.
    const engine::ScholarshipKinds kinds =
        params ? engine::ScholarshipAverageKinds(r.SFAK, params->pmPSuznane, params->pmPSctyrky,
                                                 params->pmPSkz)
               : engine::ScholarshipKinds{};
    // Without a decisive day there is no year to compute: the settings are missing, not the
    // student's year of study.
    const bool decided =
        params && params->pmPSrozhodny.isValid() && !IsZeroDateTime(params->pmPSrozhodny);
    if (rule.isEmpty() || kinds.sumKind == -1 || kinds.averageKind == -1 || !decided) {
        say(ScholarshipSettingsMissing());
        return out;
    }
    const int year = ScholarshipAcademicYear(params->pmPSrozhodny);
    const QDateTime yearStart = calendarDate(u"OD"_s, u"1"_s, year, r.SFAK);
    const QDateTime yearEnd = calendarDate(u"DDO"_s, u"2"_s, year, r.SFAK);
    // HarDate reports a failed lookup by a marker value, which must not reach the engine as a
    // bound of the year.
    if (yearStart == HarDateFailed() || yearEnd == HarDateFailed()) {
        say(ScholarshipSettingsMissing());
        return out;
    }

    engine::ScholarshipInput in;
    in.sident = r.PKSIDENT;
    in.faculty = r.SFAK;
    in.credit = r.SKREDITNI;
    in.kind = r.SDRUH.isNull() ? QString() : QString(r.SDRUH);
    in.plan = r.SPLAN;
    in.programme = r.SSTUPR;
    in.personId = r.SOIDENT;
    // Taken from the request's SSKR, not from the year computed above, which reaches the engine
    // through the two bounds and the decision day.
    in.academicYear = QString::number(r.SSKR);
    in.yearOfStudy = QString::number(r.SROC);
    in.rule = rule;
    in.sumKind = kinds.sumKind;
    in.averageKind = kinds.averageKind;
    in.yearStart = yearStart;
    in.yearEnd = yearEnd;
    in.decision = params->pmPSrozhodny;
    const engine::ScholarshipOutcome o = engine::ScholarshipAverage(session, in, *params);
    out.average = o.result;

    // Added before the outcome is judged, so that the notes appear for a failed computation too.
    // They go to the tail memos, with the same text in both languages.
    for (const QString& note : ScholarshipNoteLines(o.notes))
        engine::ReportPair{ctx.czechMemoTail, ctx.englishMemoTail}.add(note, note);

    // The order matters: a failure with a reason is told by its text, and the error number is
    // looked at only without one.
    if (o.failed) {
        say(ScholarshipFailureLines(o.failure));
        return out;
    }
    if (o.error != 0) {
        say(ScholarshipErrorLines(o.error));
        return out;
    }
    // A result of zero or below counts as no average, though out.average still carries it.
    if (o.result <= 0) {
        say(ScholarshipNoAverageLines(year));
        return out;
    }
    say(ScholarshipAverageLines(year, o.result));
    out.state = QChar(RequestState::Done);
    return out;
}

}  // namespace lumo
