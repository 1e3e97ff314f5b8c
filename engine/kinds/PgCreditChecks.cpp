// The credit checks over the study database.

#include "engine/checks/CheckTerms.h"
#include "engine/core/EngineText.h"
#include "engine/core/PgStudyData.h"
#include "engine/kinds/CreditChecks.h"
#include "engine/kinds/KindSupport.h"
#include "engine/points/PointsByYear.h"

#include "foundation/catalog/_Num.h"
#include "foundation/params/_params.h"
#include "foundation/session/_RunQuery.h"
#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"
#include "platform/db/OraValue.h"

#include <exception>

namespace lumo::engine {

using namespace Qt::StringLiterals;

namespace {

// Evaluated anew on each call; CheckCredits and OptionalCreditsPercent both ask it, so the two
// must keep using this one test to apply the same percentage rules.
bool Installation22000() { return InstallationCode == u"22000"; }

// A heading and a line of "-" as long under it, in each language.
void Heading(const QString& czech, const QString& english, const ReportPair& report)
{
    report.add(czech, english);
    // Each underline is measured on its own language, so a Czech heading of 10 characters gets 10
    // dashes whatever the length of the English one.
    report.add(QString(czech.size(), u'-'), QString(english.size(), u'-'));
}

// SumPointsByYear, whose database errors are thrown.
std::optional<PointsSum> PointsOfStudy(ora::TOraSession& session, quint16 pointsMode,
                                       quint16 period, int selection, int studyId, int required,
                                       const QDateTime& cutOff)
{
    ora::TOraQuery q(&session);
    // A thrown database error becomes an empty optional, so the caller can tell a failed read from
    // a sum of 0 points and report the failure itself.
    try {
        return SumPointsByYear(pointsMode, period, selection, studyId, q, {}, required, cutOff);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

QString SplnilText(CheckResult result, bool english)
{
    // Looks the result up by its text form in one code list for both languages. The function is
    // also handed on as the ResultTexts argument of the checks, so its signature has to stay as it
    // is.
    const QString list = u"SPLNIL"_s;
    return english ? CodeTextEnglish(list, result.toString()) : CodeText(list, result.toString());
}

// Runs up to two statements: the first gives a line and the points per subject and adds them up;
// the second goes through dated records to find the day `required` was reached. The second runs
// only for achieved points and only when `findDate` is set. An empty optional means that a
// statement failed, while mode 0 reads nothing and returns the empty result as a success.
std::optional<SubjectPoints> SumSubjectPoints(ora::TOraSession& session, int pointsMode, int type,
                                              int studyId, const QDateTime& cutOff, int required,
                                              bool findDate)
{
    SubjectPoints out;
    if (pointsMode == 0)
        return out;
    SubjectPointsSpec spec;
    spec.pointsMode = pointsMode;
    spec.type = type;
    spec.byTotalFulfilment = PointsByTotalFulfilment;
    // Registered records count whatever their date.
    spec.cutOff = HasCutOff(cutOff) && type != kRegisteredSubjectPoints;

    // Serves both statements, since they are built from the same spec. CUTOFF is set under the
    // same flag that the spec carries. A type other than the two named constants is taken as a
    // year and bound as text, so type 3 gives YEAR "3".
    const auto bind = [&](ora::TOraQuery& q) {
        q.ParamByName(u"SIDENT"_s).SetAsInteger(studyId);
        if (spec.cutOff)
            q.ParamByName(u"CUTOFF"_s).SetAsDateTime(cutOff);
        if (type != kAchievedSubjectPoints && type != kRegisteredSubjectPoints)
            q.ParamByName(u"YEAR"_s).SetAsString(QString::number(type));
    };

    ora::TOraQuery q(&session);
    q.SQL() = SubjectPointsStatement(spec, false);
    bind(q);
    if (!RunStatement(q, true))
        return std::nullopt;
    for (q.First(); !q.Eof(); q.Next()) {
        // Points that give no number count as 0, and the subject still gets its line.
        const int points = NumberOr(FieldText(q, "BODY"), 0);
        out.lines << SubjectPointsLine(FieldText(q, "ZPOVINN").trimmed(), points);
        out.sum += points;
    }
    // The same query object takes the dated statement next, so this result is closed before its
    // SQL is replaced.
    q.Close();

    if (!findDate || type != kAchievedSubjectPoints)
        return out;
    q.SQL() = SubjectPointsStatement(spec, true);
    bind(q);
    if (!RunStatement(q, true))
        return std::nullopt;
    PointsAccumulator running(required);
    for (q.First(); !q.Eof(); q.Next())
        running.add(FieldText(q, "ZBODY"), q.FieldByName(u"ZDATUM"_s).AsDateTime());
    out.date = DayOfDateTime(running.sum().reachedDate);
    return out;
}

// Asks three sources in order of precedence: the check, the plan, the faculty. The first
// percentage that PercentCounts accepts wins; with none from the check and an accepted 15 on the
// plan, the result is 15 and the faculty's value is not looked at. When no source gives one, 100
// is returned with the flag set, which marks it as the fallback. An empty optional means only that
// the plan could not be read.
std::optional<OptionalPercent> OptionalCreditsPercent(ora::TOraSession& session,
                                                      std::optional<double> checkPercent,
                                                      const QString& plan, double facultyPercent)
{
    const bool at22000 = Installation22000();
    if (PercentCounts(checkPercent, at22000))
        return OptionalPercent{*checkPercent, false};

    // The plan is read only when the check brings no percentage of its own, so a failing statement
    // cannot spoil a check that does.
    ora::TOraQuery q(&session);
    q.SetSQLText(u"select ProcKredVP from PLANY where Kod = :KOD"_s);
    q.ParamByName(u"KOD"_s).SetAsString(plan);
    if (!RunStatement(q, true))
        return std::nullopt;
    // A plan without a row gives no percentage either and falls through to the faculty's.
    q.First();
    // An empty value is no percentage: the faculty's is asked.
    const std::optional<double> planPercent =
        q.Eof() ? std::nullopt : PercentOfText(FieldText(q, "PROCKREDVP"));
    if (PercentCounts(planPercent, at22000))
        return OptionalPercent{*planPercent, false};

    if (PercentCounts(facultyPercent, at22000))
        return OptionalPercent{facultyPercent, false};
    return OptionalPercent{100, true};
}

// Collects what CheckCreditsCore needs and lets it grade. The fulfilled sum, the percentage of
// optional credits and the registered points are each read only when their condition holds, and
// with a norm of 0 none of them is. A failed read returns at once with `failure` set, before any
// line is reported. `in` is taken by value because its sum and date may be replaced here.
KindOutcome CheckCredits(ora::TOraSession& session, CreditCheckInput in, int studyId,
                         const QString& evaluatedPlan, std::optional<double> checkPercent,
                         double facultyPercent, quint16 pointsMode, const QDateTime& cutOff,
                         const ReportPair& report)
{
    KindOutcome out;
    out.result = CheckResult::NotFulfilled;
    const bool at22000 = Installation22000();
    // A negative sum is the signal to count here; a sum of 0 is taken as already counted and kept.
    if (in.norm != 0 && in.sum < 0) {
        const std::optional<PointsSum> sum =
            PointsOfStudy(session, pointsMode, 0, kFulfilledPoints, studyId, in.norm, cutOff);
        if (!sum) {
            out.failure = PointsSumFailure();
            return out;
        }
        // Sum and date are replaced together, so both describe the same run over the records.
        in.sum = sum->points;
        in.pointsDate = DayOfDateTime(sum->reachedDate);
    }

    OptionalPercent percent;
    // When the cap does not apply, `percent` keeps its default and is still handed to the core.
    if (in.norm != 0 && OptionalCapApplies(in, at22000)) {
        const std::optional<OptionalPercent> p =
            OptionalCreditsPercent(session, checkPercent, evaluatedPlan, facultyPercent);
        if (!p) {
            out.failure = PlanReadFailure(u"procento volitelných kreditů"_s,
                                          u"percentage of optional credits"_s, evaluatedPlan);
            return out;
        }
        percent = *p;
    }

    int registered = 0;
    // The year of the term is dereferenced below, so RegisteredLimitApplies may hold only for
    // terms that have one. The period passed on is that year plus 50, hence 53 for "3Z".
    if (in.norm != 0 && RegisteredLimitApplies(in)) {
        // the years of study up to the year of the term ("3Z" is year 3)
        const quint16 period = static_cast<quint16>(*CreditTermYear(in.term) + 50);
        // Only the total is used, so no required sum and an empty cut-off are passed.
        const std::optional<PointsSum> sum =
            PointsOfStudy(session, pointsMode, period, kRegisteredPoints, studyId, 0, {});
        if (!sum) {
            out.failure = PointsSumFailure();
            return out;
        }
        registered = sum->points;
    }

    const CreditGrading grading = CheckCreditsCore(in, at22000, percent, registered, SplnilText);
    for (const QString& line : grading.czech)
        AddReportLine(report.czech, line);
    for (const QString& line : grading.english)
        AddReportLine(report.english, line);
    // The date of the outcome stays unset: the points date only feeds the grading, and CreditKind
    // sets the date from its own sum.
    out.result = grading.result;
    return out;
}

CheckFailure EarlierCompulsoryLookupFailure()
{
    return {u"Chyba při hledání kontroly povinných předmětů."_s,
            u"The check of the compulsory subjects could not be looked up."_s};
}

// The answer has three states: none when the statement failed, false when the term has no year or
// no row of the plan carries the flag, true otherwise. Callers have to test for none before using
// the value.
std::optional<bool> PlanChecksEarlierCompulsory(ora::TOraSession& session, const QString& plan,
                                                const QString& term)
{
    const CheckTerm t = CheckTerm::Parse(term);
    if (t.year() <= 0)
        return false;
    ora::TOraQuery q(&session);
    q.SQL() = QStringList{
        u"select count(*) POCET"_s,
        u"  from plany p"_s,
        u"  join tv_plan2plany l on l.plany_kod = p.kod"_s,
        u"  join tv_kredity k on k.tv_plan_id = l.tv_plan_id"_s,
        u" where p.kod = :PLAN"_s,
        u"   and k.fpovnaslusek = 'T'"_s,
        u"   and k.rocnik = :ROC and nvl(k.semestr, 2) = :SEM"_s,
    };
    q.ParamByName(u"PLAN"_s).SetAsString(plan);
    q.ParamByName(u"ROC"_s).SetAsInteger(t.year());
    // Anything but semester 1 is asked as 2, and the statement reads an empty semestr as 2 as
    // well, so a row without a semester answers for the second one.
    q.ParamByName(u"SEM"_s).SetAsInteger(t.semester == u'1' ? 1 : 2);
    if (!RunQuery(q, false, true, u"Chyba při hledání kontroly povinných předmětů."_s))
        return std::nullopt;
    q.First();
    // count(*) returns a row even when nothing matches, so a plan without the flag arrives here as
    // 0 and gives false.
    return !q.Eof() && NumberOr(FieldText(q, "POCET"), 0) > 0;
}

KindOutcome CheckEarlierCompulsory(ora::TOraSession& session, int academicYear, const QString& plan,
                                   const ReportPair& report, int studyId, const QString& term,
                                   const ResultTexts& texts)
{
    KindOutcome out;
    out.result = CheckResult::NotFulfilled;
    const CheckTerm t = CheckTerm::Parse(term);
    const int year = t.year();
    // Without a year there is no earlier period to look at: the check ends as not fulfilled, with
    // no failure and no line in the report.
    if (year <= 0)
        return out;

    // Up to the end of the year before; at a summer term also the winter semester of the year
    // when the plan asks for that one too.
    int limit = 2 * year - 2;
    // Semesters are numbered through the study as 2 * year + semester - 2, as in the statement
    // below. For year 3 the limit starts at 4, the second semester of year 2; if the plan also
    // checks the winter term "3Z", it rises to 5, the first semester of year 3.
    if (t.semester == u'2') {
        const std::optional<bool> winter =
            PlanChecksEarlierCompulsory(session, plan, QString::number(year) + u'Z');
        if (!winter) {
            out.failure = EarlierCompulsoryLookupFailure();
            return out;
        }
        if (*winter)
            limit = 2 * year - 1;
    }

    // Written only after the lookup above, so a failure there leaves no heading without a body.
    Heading(u"Povinné předměty nesplněné v předchozích úsecích studia"_s,
            u"Compulsory courses not completed before this year/semester"_s, report);

    ora::TOraQuery q(&session);
    // Lists the records up to the limit whose zsplcelk is not 'S'. An empty zsplcelk is read as
    // 'N', because a null compared with <> would drop the row. The names come from the version of
    // the subject valid in the record's own zskr, not in the academic year asked for.
    q.SQL() = QStringList{
        u"select z.zroc, z.zsem, z.zpovinn, z.zsplsem, z.zsplcelk, p.pnazev, p.panazev"_s,
        u"  from zkous z"_s,
        u"  join povinn p on p.povinn = z.zpovinn and z.zskr between p.vplatiod and p.vplatido"_s,
        u" where z.zident = :SIDENT"_s,
        u"   and z.zpovinn in (select pl.p_povinn"_s,
        u"                       from table(pckg_stud_plan.stud_plan(:PLAN, :SKR)) pl"_s,
        u"                      where pl.b_typ_bloku = 'A' and pl.p_zamennost is null)"_s,
        u"   and 2 * to_number(z.zroc) + to_number(z.zsem) - 2 <= :LIMIT"_s,
        u"   and nvl(z.zsplcelk, 'N') <> 'S'"_s,
        u" order by to_number(z.zroc), z.zsem, z.zpovinn"_s,
    };
    q.ParamByName(u"SIDENT"_s).SetAsInteger(studyId);
    q.ParamByName(u"PLAN"_s).SetAsString(plan);
    q.ParamByName(u"SKR"_s).SetAsInteger(academicYear);
    q.ParamByName(u"LIMIT"_s).SetAsInteger(limit);
    if (!RunQuery(q, false, true, u"Nepodařilo se zkontrolovat povinné předměty."_s)) {
        out.failure = CheckFailure{u"Nepodařilo se zkontrolovat povinné předměty."_s,
                                   u"The compulsory subjects could not be checked."_s};
        return out;
    }
    // The statement returns only unfulfilled subjects, so no row means fulfilled and a single row
    // turns the verdict.
    out.result = CheckResult::Fulfilled;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString code = FieldText(q, "ZPOVINN").trimmed();
        report.add(u"NESPLNĚNO: "_s + code + u' ' + FieldText(q, "PNAZEV"),
                   u"FAILED: "_s + code + u' ' + FieldText(q, "PANAZEV"));
        out.result = CheckResult::NotFulfilled;
    }
    WriteQuotedResult(out.result, texts, report);
    return out;
}

KindOutcome CheckForeignLanguageCredits(ora::TOraSession& session, int academicYear,
                                        const QString& plan, const QDateTime& cutOff,
                                        const ReportPair& report, int required, int studyId,
                                        const QString& languageCode, const ResultTexts& texts)
{
    KindOutcome out;
    out.result = CheckResult::NotFulfilled;
    const QString list = u"JAZYK"_s;
    Heading(u"Kredity z P+PV předmětů v cizím jazyce ("_s + CodeText(list, languageCode) + u')',
            u"Credids for M+E subjects in foreign language ("_s
                + CodeTextEnglish(list, languageCode) + u')',
            report);

    ora::TOraQuery q(&session);
    q.SQL() = QStringList{
        u"SELECT"_s,
        u"  p.povinn,p.pnazev,p.panazev,z.zbody"_s,
        u"FROM"_s,
        u"  TABLE(pckg_stud_plan.stud_plan(:pplan, :pskr)) pl"_s,
        u"  JOIN zkous z ON (pl.p_povinn=z.zpovinn AND zident=:psident)"_s,
        u"  JOIN povinn p ON (z.zpovinn=p.povinn and z.zskr BETWEEN p.vplatiod AND p.vplatido)"_s,
        u"WHERE"_s,
        u"  pl.b_typ_bloku IN ('A', 'B') AND z.zsplcelk = 'S' AND p.pvyjazyk = :pjazyk"_s,
    };
    // The same test guards the clause and its parameter below; change both together. A record
    // without ZDATUM is judged by ZDZAPIS.
    if (HasCutOff(cutOff))
        q.SQL() << u"   and Nvl(ZDATUM, ZDZAPIS) <= :pcutoff"_s;
    // The ordering has to come after the optional cut-off condition, which still belongs to the
    // where clause.
    q.SQL() << u"ORDER BY p.povinn"_s;
    q.ParamByName(u"pplan"_s).SetAsString(plan);
    q.ParamByName(u"pskr"_s).SetAsInteger(academicYear);
    q.ParamByName(u"psident"_s).SetAsInteger(studyId);
    q.ParamByName(u"pjazyk"_s).SetAsString(languageCode);
    if (HasCutOff(cutOff))
        q.ParamByName(u"pcutoff"_s).SetAsDateTime(cutOff);
    if (!RunStatement(q, true)) {
        // Unknown credits are no verdict: the check ends as not carried out.
        out.failure =
            CheckFailure{u"Celkový počet kreditů nelze zjistit!!!"_s, u"Total number of credits "
                                                                      "unknown!!!"_s};
        return out;
    }
    int sum = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        const int points = NumberOr(FieldText(q, "ZBODY"), 0);
        // Both languages share this start of the line; only the name differs. Points are padded to
        // two places, so 5 and 12 keep the codes aligned.
        const QString lead = u"  "_s + PadLeft(QString::number(points), 2) + u' '
                             + FieldText(q, "POVINN").trimmed() + u' ';
        report.add(lead + FieldText(q, "PNAZEV"), lead + FieldText(q, "PANAZEV"));
        sum += points;
    }
    report.add(u"Celkový počet získaných kreditů: "_s + QString::number(sum),
               u"Total number of credits: "_s + QString::number(sum));
    // Reaching the number exactly is enough: 4 + 5 + 6 = 15 fulfils a required 15. A required 0 is
    // fulfilled even without a record.
    out.result = sum >= required ? CheckResult::Fulfilled : CheckResult::NotFulfilled;
    report.add(u"Požadovaný počet pro \"Splnil/a\": "_s + QString::number(required),
               u"Required number for the result \"Fulfilled\": "_s + QString::number(required));
    WriteQuotedResult(out.result, texts, report);
    return out;
}

}  // namespace lumo::engine
