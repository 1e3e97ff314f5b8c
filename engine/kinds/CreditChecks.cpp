/*
 * Builds the SQL that collects a student's points, packs and unpacks the lines that carry them per
 * subject, and turns the sums into a graded result with a report in Czech and English. The grading
 * touches no database: its caller passes in the sum, the norms, the percentage and the registered
 * credits, and the two "applies" predicates tell it which of the last two are needed. Inside the
 * grading the order matters, since the cap lowers the sum before the level is chosen, the
 * registered limit may then withdraw the second level, and failed plans override whatever is left.
 * Report lines are added along the way in both languages together, and the result block closes
 * them.
 */
#include "engine/kinds/CreditChecks.h"

#include "engine/averages/Averages.h"
#include "engine/core/EngineText.h"

#include "foundation/util/_StrUtil.h"

namespace lumo::engine {

using namespace Qt::StringLiterals;

namespace {

// Shared by the writer and both readers of a subject points line. "AB123" with 6 points becomes
// the code, five spaces and "6", which the readers split again at position 10, so all three must
// use the same width.
constexpr int kCodeWidth = 10;

// Accepts ASCII digits only, so signs, spaces and digits of other scripts, some of which a number
// conversion would let through, are refused. Empty text is refused as well.
bool AllDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString N(int n) { return QString::number(n); }

// A percentage as the format settings in force write a number.
QString PercentText(double percent)
{
    // Up to 15 significant digits without trailing zeros: 20 gives "20" and 33.5 gives "33.5",
    // before the point is exchanged for the separator.
    QString text = QString::number(percent, 'g', 15);
    text.replace(u'.', DecimalSeparator());
    return text;
}

}  // namespace

void WriteQuotedResult(CheckResult result, const ResultTexts& texts, const ReportPair& report)
{
    report.add(QString(49, u'='), QString(49, u'='));
    report.add(u"Výsledek: \""_s + texts(result, false).toUpper() + u'"',
               u"Result: \""_s + texts(result, true).toUpper() + u'"');
    report.add({}, {});
}

// --- subject points ---------------------------------------------------------------------------------

QStringList SubjectPointsStatement(const SubjectPointsSpec& spec, bool dated)
{
    if (spec.pointsMode == 0)
        return {};
    // In modes 1 and 2 a total fulfilment must be backed by the semester's own, and registered
    // records marked "U" are left out.
    const bool semesterMode = spec.pointsMode == 1 || spec.pointsMode == 2;
    // The conditions of the fulfilled records, indented for the year type where they are one
    // alternative.
    const auto fulfilled = [&](const QString& indent) {
        QStringList lines;
        if (spec.byTotalFulfilment) {
            lines << indent + u"   and ZSplCelk = 'S'"_s;
            if (semesterMode)
                lines << indent + u"   and ZSplSem = 'S'"_s;
        } else if (spec.pointsMode == 3 || spec.pointsMode == 4) {
            // Modes 3 and 4 let a record marked "U" count like a fulfilled one.
            lines << indent + u"   and (ZSplSem = 'S' or ZSplSem = 'U')"_s;
        } else {
            lines << indent + u"   and ZSplSem = 'S'"_s;
        }
        // A record without ZDATUM is judged by ZDZAPIS; with neither date the comparison is not
        // true and the record drops out. The condition belongs to the fulfilled records only, so a
        // statement for registered points has no :CUTOFF to bind even when cutOff is set.
        if (spec.cutOff)
            lines << indent + u"   and Nvl(ZDATUM, ZDZAPIS) <= :CUTOFF"_s;
        return lines;
    };

    QStringList sql{
        dated ? u"Select Zbody, zdatum"_s : u"Select ZPovinn, sum(Zbody) Body"_s,
        u"  from ZKOUS"_s,
        u" where Zident = :SIDENT"_s,
        u"   and ZBody <> 0"_s,
    };
    if (spec.type == kAchievedSubjectPoints) {
        sql << fulfilled({});
    } else if (spec.type == kRegisteredSubjectPoints) {
        if (semesterMode)
            sql << u"   and ZSplSem <> 'U'"_s;
    } else {
        // The outer brackets keep the "or" from escaping the ZIDENT condition. With :YEAR 2020 a
        // record of 2019 must be fulfilled (and meet the cut-off), while one of 2020 counts as it
        // stands.
        sql << u"   and ((zskr < :YEAR"_s << fulfilled(u"      "_s) << u"        )"_s
            << u"        or zskr = :YEAR)"_s;
    }
    if (spec.pointsMode == 2 || spec.pointsMode == 3)
        sql << u"   and not(Ztyp in ('1','D','I','M'))"_s;
    // Undated records come first, so a running sum already holds them when it reaches the first
    // dated one.
    sql << (dated ? u"order by zdatum nulls first"_s : u"group by ZPOVINN"_s);
    return sql;
}

QString SubjectPointsLine(const QString& code, int points)
{
    return PadRight(code, kCodeWidth) + N(points);
}

QString SubjectPointsCode(const QString& line) { return line.left(kCodeWidth).trimmed(); }

int SubjectPointsValue(const QString& line) { return NumberOr(line.mid(kCodeWidth), 0); }

// --- the percentage of optional credits -----------------------------------------------------------

bool PercentCounts(std::optional<double> percent, bool installation22000)
{
    return percent && (*percent > 0 || (*percent == 0 && installation22000));
}

std::optional<double> PercentOfText(const QString& text)
{
    QString t = text.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// --- grading ----------------------------------------------------------------------------------------

CheckResult FailedPlansResult(CheckResult result, const QString& failedPlans)
{
    return failedPlans.isEmpty() ? result : CheckResult(CheckResult::NotFulfilled);
}

std::optional<int> CreditTermYear(const QString& term)
{
    // "3Z" and "3" both give 3. A lone "Z" leaves empty text and gives none, as do "0" and "21".
    // The length test also keeps the conversion from overflowing.
    QString t = term;
    if (t.endsWith(u'Z'))
        t.chop(1);
    if (!AllDigits(t) || t.size() > 2)
        return std::nullopt;
    const int year = t.toInt();
    if (year < 1 || year > 20)
        return std::nullopt;
    return year;
}

bool OptionalCapApplies(const CreditCheckInput& in, bool installation22000)
{
    // Without plan subjects every subject would look optional, so an empty list switches the cap
    // off.
    return (in.creditStudy || installation22000) && CreditTermYear(in.term) && in.ownPlanEvaluated
           && !in.planSubjects.isEmpty();
}

bool RegisteredLimitApplies(const CreditCheckInput& in)
{
    return in.kind == u'P' && CreditTermYear(in.term) && in.maxForMinimum > 0;
}

CreditGrading CheckCreditsCore(const CreditCheckInput& in, bool installation22000,
                               const OptionalPercent& percent, int registered,
                               const ResultTexts& texts)
{
    CreditGrading out;
    const ReportPair report{&out.czech, &out.english};
    const bool achieved = in.kind == u'P';
    if (in.norm == 0) {
        if (!achieved) {
            out.result = CheckResult::Fulfilled;
            return out;
        }
        report.add(u"!!! V kontrole bodů nejsou zadány body pro splnění"_s,
                   u"!!! The number of credits/points for the fulfilment of the check for "
                   "credits/points has not been set"_s);
        out.result = CheckResult::NotFulfilled;
        return out;
    }

    const QString wordCz = achieved ? u"získaných"_s : u"zapsaných"_s;
    const QString wordEn = achieved ? u"achieved"_s : u"registered"_s;
    const QString unitCz = in.creditStudy ? u"kreditů"_s : u"bodů"_s;
    const QString unitEn = in.creditStudy ? u"credits"_s : u"points"_s;

    // The cap on optional credits: those of subjects outside the plan count up to a share of the
    // norm.
    const int gathered = in.sum;
    // The gathered total stays untouched for the report; only this copy is lowered and graded.
    int sum = gathered;
    bool capped = false;
    int cap = 0;
    int optional = 0;
    QString explanationCz;
    QString explanationEn;
    if (OptionalCapApplies(in, installation22000)) {
        if (percent.missing && achieved)
            report.add(u"Není zadané procento započítatelných bodů za volitelné předměty"_s,
                       u"The percentage of acknowledgeable credits/points for optional subjects "
                       "is missing"_s);
        // At 100 nothing is capped, although the formula below would then give the norm itself as
        // the cap. A missing percentage has the default 100, so it leads to the warning alone.
        if (percent.value < 100) {
            capped = true;
            for (const QString& line : in.subjectPoints)
                if (!ContainsOrdinal(in.planSubjects, SubjectPointsCode(line)))
                    optional += SubjectPointsValue(line);
            // With a norm of 60 and 15 % the cap is 9. If 62 credits were gathered, 14 of them
            // optional, the graded sum is 62 - 14 + 9 = 57. Optional credits up to the cap leave
            // the sum as it is.
            cap = RoundHalfAway(in.norm * percent.value / 100.0);
            if (cap < optional)
                sum = sum - optional + cap;
            explanationCz = u" (P+PV: "_s + N(gathered - optional) + u" V: "_s + N(optional) + u')';
            explanationEn = u" (M+E: "_s + N(gathered - optional) + u" O: "_s + N(optional) + u')';
        }
    }

    // Tested from the highest level down, so the first match wins. A minimum or repeat of 0 means
    // the level is not offered; without the ">= 1" tests a sum of 0 would reach it.
    CheckResult level = CheckResult::NotFulfilled;
    if (sum >= in.norm)
        level = CheckResult::Fulfilled;
    else if (in.minimum >= 1 && sum >= in.minimum)
        level = CheckResult::SecondLevel;
    else if (in.repeat >= 1 && sum >= in.repeat)
        level = CheckResult::ThirdLevel;

    // A student who reaches only the minimum may not have registered more than the limit.
    QString limitCz;
    QString limitEn;
    if (RegisteredLimitApplies(in) && in.maxForMinimum < registered) {
        limitCz = u"pro \"SPLNIL s alespoň minimálním počtem kreditů\" lze zapsat max. "_s
                  + N(in.maxForMinimum);
        limitEn = u"for \"FULFILLED at least with the minimum number of credits\" max. "_s
                  + N(in.maxForMinimum);
        // Only the second level is withdrawn, and it drops straight to not fulfilled, without
        // trying the repetition level. With a limit of 70 and 75 registered, a sum that meets the
        // full norm keeps its level and merely gets the note about the limit.
        if (level == CheckResult::SecondLevel) {
            limitCz = u"zapsáno "_s + N(registered) + u", "_s + limitCz;
            limitEn = u"registered "_s + N(registered) + u", "_s + limitEn;
            level = CheckResult::NotFulfilled;
        }
        limitCz = u"     "_s + limitCz;
        limitEn = u"     "_s + limitEn;
    }

    // A serial of 0 or less is treated as no date.
    if (in.pointsDate && *in.pointsDate > 0) {
        explanationCz += u' ' + DateText(*in.pointsDate);
        explanationEn += u' ' + DateText(*in.pointsDate);
    }

    report.add(u"Celkový počet "_s + wordCz + u' ' + unitCz + u": "_s + N(gathered) + explanationCz,
               u"Total number of "_s + wordEn + u' ' + unitEn + u": "_s + N(gathered)
                   + explanationEn);
    if (capped) {
        const QString p = PercentText(percent.value);
        report.add(u"Maximální povolený podíl V: "_s + p + u"% (= "_s + N(cap) + u')',
                   u"Maximum allowed percentage of optional subjects: "_s + p + u"% (= "_s + N(cap)
                       + u')');
        if (sum != gathered) {
            const QString parts =
                N(sum) + u" (= "_s + N(gathered - optional) + u" + "_s + N(cap) + u')';
            report.add(u"Efektivní počet zapsaných "_s + unitCz + u": "_s + parts,
                       u"Effective number of registered "_s + unitEn + u": "_s + parts);
        }
        // Looks at the level from the credits, before failed plans are applied, so a failure
        // caused by the plans alone does not bring up this line.
        if (level == CheckResult::NotFulfilled && cap < optional)
            report.add(u"Student překročil povolené procento "_s + unitCz
                           + u" za absolvování volitelných předmětů pro aktuální průběžnou "
                             "kontrolu studia"_s,
                       u"The percentage of optional courses exceeded the limit allowed for the "
                       "current assessment"_s);
    }
    report.add(u"Požadovaný počet pro \"Splnil/a\": "_s + N(in.norm),
               u"Required number for the result \"Fulfilled\": "_s + N(in.norm));
    if (in.minimum > 0) {
        if (in.creditStudy)
            report.add(
                u"Požadovaný počet pro \"SPLNIL s alespoň minimálním počtem kreditů\": "_s
                    + N(in.minimum),
                u"Required number for the result \"FULFILLED at least with the minimum number of "
                "credits\": "_s
                    + N(in.minimum));
        else
            report.add(u"Požadovaný počet pro \"Splnil/a pro podmíněný zápis\": "_s + N(in.minimum),
                       u"Required number for the result \"Fulfilled for the conditional "
                       "enrolment\": "_s
                           + N(in.minimum));
        // The limit qualifies the minimum line above it, so it is printed only when a minimum is
        // set.
        if (!limitCz.isEmpty())
            report.add(limitCz, limitEn);
    }
    if (in.repeat > 0)
        report.add(u"Požadovaný počet pro \"Splnil/a pro opakování\": "_s + N(in.repeat),
                   u"Required number for the result \"Fulfilled for the repetition\": "_s
                       + N(in.repeat));

    // Applied after the credit lines are written, so these still show the numbers reached even
    // when failed plans turn the result to not fulfilled.
    out.result = FailedPlansResult(level, in.failedPlans);
    // The second level of a credit study has its own wording here instead of the code list's text,
    // in the same frame that WriteQuotedResult writes.
    if (in.creditStudy && out.result == CheckResult::SecondLevel) {
        report.add(QString(49, u'='), QString(49, u'='));
        report.add(u"Výsledek: \"SPLNIL s alespoň minimálním počtem kreditů\""_s,
                   u"Result: \"FULFILLED at least with the minimum number of credits\""_s);
        report.add({}, {});
    } else {
        WriteQuotedResult(out.result, texts, report);
    }
    return out;
}

CheckFailure PointsSumFailure()
{
    return {u"Body (kredity) studia se nepodařilo sečíst"_s,
            u"The points (credits) of the study could not be summed"_s};
}

}  // namespace lumo::engine
