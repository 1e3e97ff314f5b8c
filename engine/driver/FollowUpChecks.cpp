/*
 * Runs the checks that a student's own plan gets beside its written definitions: they read the
 * study by SQL, add paired Czech and English report lines, and return a result or a failure.
 * StudyFollowUps is what the check sets call: beforeResult chooses one of two checks of compulsory
 * subjects and may add the state-exam check, and afterResult lists repeated registrations. The
 * next-year check narrows the compulsory subjects step by step and passes the rest to the
 * enrolment rules. The checks take their subject lists, input and report from the CheckSetCall, so
 * those lists must be filled before the call. A failed read comes back as a failure, never as a
 * result.
 */
#include "engine/driver/FollowUpChecks.h"

#include "engine/checks/CheckTerms.h"
#include "engine/core/EngineText.h"
#include "engine/core/PgStudyData.h"
#include "engine/enrolment/EnrolmentCheck.h"
#include "engine/groups/GroupLimit.h"
#include "engine/kinds/CreditChecks.h"
#include "engine/kinds/KindSupport.h"
#include "engine/points/PointsByYear.h"

#include "foundation/catalog/_Num.h"
#include "foundation/params/_params.h"
#include "foundation/session/_InitSession.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/sql/_SqlBuild.h"
#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"

using namespace Qt::StringLiterals;

namespace lumo::engine {

namespace {

// The result keeps the default of KindOutcome, so callers must test the failure before they use
// the result.
KindOutcome Failed(CheckFailure failure)
{
    KindOutcome out;
    out.failure = std::move(failure);
    return out;
}

KindOutcome Result(CheckResult result)
{
    KindOutcome out;
    out.result = result;
    return out;
}

// A database error that a routine of another part raised: a lost connection goes on to the request
// (which stays waiting); anything else is the check's failure.
void RethrowLostConnection(const ora::EDatabaseError& e)
{
    // Call this first in a catch block: on a lost connection it does not return, so the failure
    // text built after it is used for other database errors.
    if (e.connectionLost())
        throw e;
}

// --- the next year's enrolment ----------------------------------------------------------------

const QString kReEnrolmentFailureCzech =
    u"Chyba dotazu na předměty, které lze v příštím roce znovu zapsat"_s;
const QString kReEnrolmentFailureEnglish =
    u"The subjects that may be enrolled again next year could not be read"_s;

// Works in two reads: the study's SDRUH and SPLAN shape the query, and the built query then gives
// the codes. None means that a read failed, while an empty list is a valid answer: no subject may
// be enrolled again.
std::optional<QStringList> ReEnrolmentSubjects(ora::TOraSession& session, int studyId,
                                               const TParamsF& params, int nextYear)
{
    ora::TOraQuery study(&session);
    study.SetSQLText(u"Select SDRUH, SPLAN from STUDIUM where SIDENT = :SIDENT"_s);
    study.ParamByName(u"SIDENT"_s).SetAsInteger(studyId);
    if (!RunStatement(study, true))
        return std::nullopt;
    study.First();
    ReEnrolmentSpec spec;
    spec.columns = u"distinct ZPOVINN"_s;
    spec.nextYear = nextYear;
    spec.sident = studyId;
    // A study without a row still runs the query, with the kind and the plan flag left at the
    // defaults of the spec.
    if (!study.Eof()) {
        spec.kind = FieldText(study, "SDRUH");
        spec.hasPlan = !FieldText(study, "SPLAN").isEmpty();
    }
    QStringList lines;
    BuildReEnrolmentQuery(lines, params, spec);

    ora::TOraQuery q(&session);
    // A text that SetDialectSql refuses is not run and counts as a failed read.
    if (!SetDialectSql(q, lines) || !RunStatement(q, true))
        return std::nullopt;
    QStringList codes;
    for (q.First(); !q.Eof(); q.Next())
        codes.append(FieldText(q, "ZPOVINN").trimmed());
    // The order in which the query returns its rows is not relied on; callers get the codes
    // sorted.
    SortOrdinal(codes);
    return codes;
}

// The lines of the rules come first and the tail lines after them. Each language is written in its
// own loop, so the Czech and English lists need not have the same length.
void WriteNextYearReport(const ReportPair& report, const QStringList& czech,
                         const QStringList& english, const QStringList& czechTail,
                         const QStringList& englishTail)
{
    report.add(u"Kontrola, zda lze v příštím roce zapsat nesplněné povinné předměty:"_s,
               u"Check whether enrolment in uncompleted compulsory courses is possible in the "
               "next year:"_s);
    for (const QString& line : czech + czechTail)
        AddReportLine(report.czech, line);
    for (const QString& line : english + englishTail)
        AddReportLine(report.english, line);
    // The Czech tail alone decides whether the request to see the administrator is written, and it
    // then goes to both languages.
    if (!czechTail.isEmpty()) {
        report.add({}, {});
        report.add(u"NUTNÁ KONTROLA REFERENTKOU V SOUVISLOSTI S PODMÍNKAMI VNITŘNÍHO PŘEDPISU "
                   "FAKULTY"_s,
                   u"A CHECK IS NEEDED WITH YOUR STUDY ADMINISTRATOR in accordance with the "
                   "Faculty’s internal regulations."_s);
    }
    report.add({}, {});
}

// --- the compulsory subjects failed earlier ---------------------------------------------------

// The failed records of the compulsory subjects (without interchangeable ones) that the condition
// selects, with the subject's names in the record's year.
QStringList FailedCompulsoryStatement(const QString& codes, const QString& condition)
{
    // Both arguments go into the SQL as they stand, so pass SQL text, not values: the callers pass
    // bind names and set the values afterwards. The validity range picks the version of the
    // subject that held in the record's year. ZROC is sorted as a number, so year 10 follows year
    // 9; sorted as text it would come before year 2.
    return {
        u"select zpovinn, zroc, zsem, zskr, zskr2, pnazev, panazev from zkous, povinn"_s,
        u" where zident = :SIDENT"_s,
        u"   and povinn = zpovinn and zskr between vplatiod and vplatido"_s,
        u"   and zpovinn in ("_s + codes + u')',
        u"   and zsplcelk = 'N'"_s,
        u"   and "_s + condition,
        u" order by to_number(zroc), zsem, zskr, zpovinn"_s,
    };
}

// Starts from First itself, so the caller may test IsEmpty beforehand. With ZROC 2, ZSKR 2023 and
// ZSKR2 2024, a Czech row reads as code, name, "2. ročník", semester text and "2023/2024". The
// Czech line takes the semester's text from the code list, the English one shows the bare code.
void WriteFailedCompulsoryRows(ora::TOraQuery& q, const ReportPair& report)
{
    for (q.First(); !q.Eof(); q.Next()) {
        const QString code = FieldText(q, "ZPOVINN").trimmed();
        const QString zroc = FieldText(q, "ZROC");
        const QString zsem = FieldText(q, "ZSEM");
        const QString years = FieldText(q, "ZSKR") + u'/' + FieldText(q, "ZSKR2");
        report.add(code + u", "_s + FieldText(q, "PNAZEV") + u", "_s + zroc + u". ročník, "_s
                       + CodeText(u"ZSEM"_s, zsem) + u", "_s + years,
                   code + u", "_s + FieldText(q, "PANAZEV") + u", "_s + zroc + u". year, "_s + zsem
                       + u", "_s + years);
    }
}

// The legend names the fields in the order in which WriteFailedCompulsoryRows writes them, so the
// two must change together.
void WriteFailedCompulsoryLegend(const ReportPair& report)
{
    report.add(u"(kód předmětu, jméno předmětu, ročník, semestr, akad.rok/akad.rok 2)"_s,
               u"(subject code, subject name, year, term, acad.year/acad.year 2)"_s);
}

// Both queries of CheckPreviousCompulsoryFailures report this same failure.
const CheckFailure kFailedCompulsoryFailure{u"Chyba dotazu na nesplněné povinné předměty"_s,
                                            u"The failed compulsory courses could not be read"_s};

}  // namespace

// A faculty without parameters also gives none, so the caller cannot tell it from a failed read.
std::optional<QStringList> ListReEnrolmentSubjects(ora::TOraSession& session, int studyId,
                                                   const QString& faculty, int nextYear)
{
    const TParamsF* params = FacultyParams(faculty);
    if (!params)
        return std::nullopt;
    return ReEnrolmentSubjects(session, studyId, *params, nextYear);
}

// Works by elimination: subjects that are fulfilled or may be enrolled again drop out, and the
// rest are run through the enrolment rules as if they were requests for the next year. The result
// starts as fulfilled and changes when those rules write a line to the main Czech list.
KindOutcome CheckNextYearEnrolment(ora::TOraSession& session, GroupEngine& groups,
                                   CheckSetCall& set)
{
    const CheckSetInput& in = set.input;
    const TParamsF* params = FacultyParams(in.faculty);
    if (!params)
        return Failed(FacultyParamsFailure(in.faculty));
    // With academic year 2024 the re-enrolment query, the catalogue and the rules all work with
    // 2025, while the groups below are evaluated for 2024.
    const int nextYear = in.academicYear + 1;
    const std::optional<QStringList> again =
        ReEnrolmentSubjects(session, in.studyId, *params, nextYear);
    if (!again)
        return Failed({kReEnrolmentFailureCzech, kReEnrolmentFailureEnglish});

    // The compulsory subjects that are not fulfilled and cannot simply be enrolled again.
    QStringList requests;
    // The flag goes with each evaluation below, although the list of subjects itself leaves
    // interchangeable ones out.
    GroupFlags flags;
    flags.useInterchangeable = true;
    const QString year = QString::number(in.academicYear);
    for (const QString& code : set.lists.compulsoryWithoutInterchangeable) {
        // The count and the points are passed because the call takes them, but they are not read
        // afterwards; the returned value alone decides.
        int count = 0;
        int points = 0;
        bool fulfilled = false;
        // One subject that cannot be evaluated ends the whole check, because passing over it would
        // treat it as fulfilled.
        try {
            fulfilled = groups.EvaluateGroupLimit(code, year, set.lists.work, in.studyId, nullptr,
                                                  count, points, 1, nullptr, nullptr, flags);
        } catch (const ora::EDatabaseError& e) {
            RethrowLostConnection(e);
            return Failed(GroupEvaluationFailure(code));
        }
        // A request has fixed columns: the code padded to 15 characters, then "1". For "AB123"
        // that is five characters, ten spaces and the "1" in the sixteenth place. The condition
        // for the catalogue is later cut from the first ten characters.
        if (!fulfilled && !ContainsOrdinal(*again, code))
            requests.append(PadRight(code, 15) + u'1');
    }
    // Leaving before the report is touched means that a student with nothing to check gets no
    // blank line from this check.
    if (requests.isEmpty())
        return Result(CheckResult::Fulfilled);

    const ReportPair report = set.result();
    report.add({}, {});
    QStringList codes;
    for (const QString& r : requests)
        codes.append(DialectLiteral(r.left(10).trimmed()));
    // The condition travels as text, so the codes are written as literals and not bound. The list
    // has at least one code because empty requests returned above; "in ()" would not be valid SQL.
    const QStringList condition{u"P.POVINN in ("_s + codes.join(u", "_s) + u')'};
    QStringList catalogue;
    // The subjects are read for the next year, the year whose enrolment is checked, and the
    // condition limits them to the requests.
    if (!LoadSubjectCatalogue(session, requests, &condition, catalogue, false, false, nextYear,
                              in.faculty, {}, nullptr))
        return Failed({u"Chyba dotazu na předměty pro zápis v příštím roce"_s,
                       u"The courses for the enrolment of the next year could not be read"_s});
    QStringList records;
    if (!LoadExamRecords(session, in.studyId, records, u"*"_s, {}))
        return Failed({u"Chyba načtení zkoušek studenta"_s,
                       u"The student's examinations could not be read"_s});
    // A first year of teaching that cannot be read counts as none, which keeps the teaching test on.
    const int teachingFrom =
        NumberOr(CodeColumnValue(u"PLANY"_s, in.plan, u"SKR_VYUC_OD"_s).trimmed(), 0);

    // The rules write their findings through pointers to these four lists, so the lists must live
    // until CheckSubjectEnrolment has returned and the report is written.
    QStringList czech, english, czechTail, englishTail;
    EnrolmentCall call(catalogue, records);
    call.studyId = in.studyId;
    call.faculty = in.faculty;
    call.plan = in.plan;
    call.year = nextYear;
    call.kindOfStudy = in.studyKind;
    call.reports = {&czech, &english, &czechTail, &englishTail};
    call.options.planMode = true;
    // With next year 2025, a plan taught from 2026 turns the teaching test off. One taught from
    // 2025 or earlier keeps it on, and so does the fallback 0.
    call.options.teachingTest = nextYear >= teachingFrom;
    // An error of the rules and a database error both become a failure with the error's own text
    // at the end. A lost connection leaves this function as an exception.
    try {
        CheckSubjectEnrolment(session, call);
    } catch (const EnrolmentCheckError& e) {
        return Failed({u"Kontrolu zápisu v příštím roce nelze provést: "_s + e.text(),
                       u"The enrolment of the next year could not be checked: "_s + e.text()});
    } catch (const ora::EDatabaseError& e) {
        RethrowLostConnection(e);
        return Failed({u"Kontrolu zápisu v příštím roce nelze provést: "_s + e.message(),
                       u"The enrolment of the next year could not be checked: "_s + e.message()});
    }

    KindOutcome out = Result(CheckResult::Fulfilled);
    // Lines in the tail alone leave the result fulfilled but are still written, together with the
    // request for a check by the administrator. A line in the main list makes the result not
    // fulfilled. The Czech lists decide; the English ones are just written along.
    if (!czech.isEmpty() || !czechTail.isEmpty()) {
        if (!czech.isEmpty())
            out.result = CheckResult::NotFulfilled;
        WriteNextYearReport(report, czech, english, czechTail, englishTail);
    }
    return out;
}

// Two queries over the same subjects differ only in their condition: records of earlier years,
// then records marked as the third attempt. The second runs even when the first found rows, so one
// record can appear in both lists.
KindOutcome CheckPreviousCompulsoryFailures(ora::TOraSession& session, CheckSetCall& set)
{
    const CheckSetInput& in = set.input;
    const QStringList& subjects = set.lists.compulsoryWithoutInterchangeable;
    const int year = CheckTerm::Parse(in.term).year();
    // An empty list would produce "in ()", which is not valid SQL. A term whose year lies outside
    // 1 to 20 skips both queries and passes as fulfilled.
    if (subjects.isEmpty() || year < 1 || year > 20)
        return Result(CheckResult::Fulfilled);
    const ReportPair report = set.result();
    KindOutcome out = Result(CheckResult::Fulfilled);

    ora::TOraQuery q(&session);
    // The statement has one bind name for each subject, and BindTexts fills them by the same
    // prefix and the same list. A different list in one of the two places would leave names
    // without values. In year 3 the condition selects records with ZROC 1 and 2.
    q.SQL() =
        FailedCompulsoryStatement(BindNames(u"C"_s, subjects.size()), u"to_number(zroc) < :ROC"_s);
    q.ParamByName(u"SIDENT"_s).SetAsInteger(in.studyId);
    BindTexts(q, u"C"_s, subjects);
    q.ParamByName(u"ROC"_s).SetAsInteger(year);
    if (!RunStatement(q, true))
        return Failed(kFailedCompulsoryFailure);
    if (!q.IsEmpty()) {
        report.add(u"Student má v předchozích úsecích zapsané povinné předměty, které NESPLNIL"_s
                       + in.czechSuffix + u':',
                   u"The student has unfulfilled compulsory courses in previous semesters"_s
                       + in.englishSuffix + u':');
        WriteFailedCompulsoryLegend(report);
        WriteFailedCompulsoryRows(q, report);
        out.result = CheckResult::NotFulfilled;
        report.add({}, {});
    }

    // This condition has no limit on the year, so failures in the term's own year are found here
    // too.
    ora::TOraQuery third(&session);
    third.SQL() = FailedCompulsoryStatement(BindNames(u"C"_s, subjects.size()),
                                            u"(zvt = '3' or zzapvt = '3')"_s);
    third.ParamByName(u"SIDENT"_s).SetAsInteger(in.studyId);
    BindTexts(third, u"C"_s, subjects);
    if (!RunStatement(third, true))
        return Failed(kFailedCompulsoryFailure);
    if (!third.IsEmpty()) {
        report.add(u"Student má zapsané povinné předměty, které NESPLNIL na třetí termín"_s
                       + in.czechSuffix + u':',
                   u"The student has unfulfilled compulsory courses, které NESPLNIL na třetí "
                   "termín"_s
                       + in.englishSuffix + u':');
        WriteFailedCompulsoryLegend(report);
        WriteFailedCompulsoryRows(third, report);
        out.result = CheckResult::NotFulfilled;
    }
    return out;
}

KindOutcome CheckStateExamThirdAttempt(ora::TOraSession& session, CheckSetCall& set)
{
    // The attempts of each failed state-exam subject and semester, with the latest record of it.
    ora::TOraQuery q(&session);
    // The inner select adds up ZVT for the failed records of one subject and ZNSEM; a sum of 3 is
    // reported, a sum of 2 is not. Grouping loses the year and the names, so the outer select
    // joins the records and the subject again. That brings back several rows for one group, sorted
    // with the newest year first.
    q.SQL() = QStringList{
        u"select t.pocet, z.zpovinn, z.znsem, z.zskr, z.zskr2, z.zsem, p.pnazev, p.panazev"_s,
        u"  from (SELECT sum(to_number(zvt)) pocet, zpovinn, znsem FROM zkous, povinn"_s,
        u"         where zident = :SIDENT"_s,
        u"           and povinn = zpovinn and zskr between vplatiod and vplatido"_s,
        u"           and Ztyp in ('1', 'D', 'I', 'M', 'B') and zsplsem = 'N'"_s,
        u"         GROUP BY zpovinn, znsem) t, zkous z, povinn p"_s,
        u" where t.pocet > 2"_s,
        u"   and z.zident = :SIDENT and z.zpovinn = t.zpovinn and z.znsem = t.znsem"_s,
        u"   and p.povinn = z.zpovinn and z.zskr between p.vplatiod and p.vplatido"_s,
        u" order by z.zpovinn, z.znsem, z.zskr desc, z.zmarx desc"_s,
    };
    q.ParamByName(u"SIDENT"_s).SetAsInteger(set.input.studyId);
    if (!RunStatement(q, true))
        return Failed({u"Chyba dotazu na státnicové předměty nesplněné na třetí pokus"_s,
                       u"The state exam subjects failed at the third attempt could not be read"_s});
    const ReportPair report = set.result();
    KindOutcome out = Result(CheckResult::Fulfilled);
    QString previous;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString code = FieldText(q, "ZPOVINN").trimmed();
        // The line break keeps the two parts apart: without it "AB1" with "2" and "AB" with "12"
        // would give the same key. It also keeps a key from being empty, so the first row is not
        // skipped. Skipping works because the query sorts by subject and ZNSEM first.
        const QString key = code + u'\n' + FieldText(q, "ZNSEM");
        if (key == previous)
            continue;  // the latest record of the subject and semester is shown
        previous = key;
        // The result also serves as the mark that the heading has been written: it changes with
        // the first row, so the heading appears once and not without a row.
        if (out.result == CheckResult::Fulfilled) {
            const QString heading = u"Student má nesplněný státnicový předmět na třetí pokus:"_s;
            report.add(heading, heading);
        }
        const QString when = u", "_s + FieldText(q, "ZSKR") + u'-' + FieldText(q, "ZSEM");
        report.add(code + u' ' + FieldText(q, "PNAZEV") + when,
                   code + u' ' + FieldText(q, "PANAZEV") + when);
        out.result = CheckResult::NotFulfilled;
    }
    return out;
}

// Counts the records with ZNSEM "1" for each subject and keeps counts above one, so two such
// records read "zapsáno 2x". The list informs and leaves the result alone. None means that the
// read went well, even when nothing was listed.
std::optional<CheckFailure> ListRepeatedRegistrations(ora::TOraSession& session, CheckSetCall& set)
{
    const CheckSetInput& in = set.input;
    // The names as SubjectNameOf gives them, read with the counts.
    ora::TOraQuery q(&session);
    q.SQL() = QStringList{
        u"select z.ZPOVINN, count(1) POCET,"_s,
        u"       (select max(p.PNAZEV) from POVINN p where p.POVINN = z.ZPOVINN"_s,
        u"           and p.VPLATIOD <= :YR and p.VPLATIDO >= :YR) PNAZEV,"_s,
        u"       (select max(p.PANAZEV) from POVINN p where p.POVINN = z.ZPOVINN"_s,
        u"           and p.VPLATIOD <= :YR and p.VPLATIDO >= :YR) PANAZEV"_s,
        u"  from ZKOUS z"_s,
        u" where z.ZIDENT = :SIDENT and z.ZNSEM = '1'"_s,
        u" group by z.ZPOVINN"_s,
        u" having count(1) > 1"_s,
        u" order by z.ZPOVINN"_s,
    };
    q.ParamByName(u"SIDENT"_s).SetAsInteger(in.studyId);
    q.ParamByName(u"YR"_s).SetAsString(QString::number(in.academicYear));
    if (!RunStatement(q, true))
        return CheckFailure{u"Chyba dotazu na předměty zapsané víckrát"_s,
                            u"The courses registered more than once could not be read"_s};

    const ReportPair report = set.result();
    // The rows come sorted by code with both kinds mixed, but the compulsory subjects must stand
    // first in the report. The elective lines therefore wait here until the loop ends. Both lists
    // grow together, so one index fits both.
    QStringList electiveCzech, electiveEnglish;
    bool compulsoryHeading = false;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString code = FieldText(q, "ZPOVINN").trimmed();
        const QString count = FieldText(q, "POCET");
        QString czechName = FieldText(q, "PNAZEV");
        QString englishName = FieldText(q, "PANAZEV");
        if (czechName.isEmpty())
            czechName = u"??? "_s + code;
        if (englishName.isEmpty())
            englishName = czechName;
        const QString czech = code + u' ' + czechName + u" - zapsáno "_s + count + u'x';
        const QString english =
            code + u' ' + englishName + u" - registered "_s + count + u" times"_s;
        // A subject that is in both lists counts as compulsory, and one that is in neither is left
        // out of the report.
        if (ContainsOrdinal(set.lists.compulsory, code)) {
            if (!compulsoryHeading) {
                report.add({}, {});
                report.add(u"Povinné předměty, které má student víckrát zapsané"_s,
                           u"Mandatory subjects registered multiple times"_s);
                compulsoryHeading = true;
            }
            report.add(czech, english);
        } else if (ContainsOrdinal(set.lists.elective, code)) {
            electiveCzech.append(czech);
            electiveEnglish.append(english);
        }
    }
    if (!electiveCzech.isEmpty()) {
        report.add({}, {});
        report.add(u"Povinně volitelné předměty, které má student víckrát zapsané"_s,
                   u"Elective subjects registered multiple times"_s);
        for (qsizetype i = 0; i < electiveCzech.size(); ++i)
            report.add(electiveCzech.at(i), electiveEnglish.at(i));
    }
    return std::nullopt;
}

KindOutcome StudyFollowUps::beforeResult(CheckSetCall& set)
{
    const CheckSetInput& in = set.input;
    const TParamsF* params = FacultyParams(in.faculty);
    if (!params)
        return Failed(FacultyParamsFailure(in.faculty));
    // Studies of kind "B" have a limit of their own in the faculty parameters.
    const int allowed = in.studyKind == u'B' ? params->pmZkMaxZapisPBc : params->pmZkMaxZapisP;
    bool earlier = in.faculty == u"11240" && allowed == 1;
    // The plan is asked just when the faculty rule has not already decided. A question that could
    // not be answered is a failure and does not count as "no".
    if (!earlier) {
        const std::optional<bool> asked =
            PlanChecksEarlierCompulsory(session_, in.ownPlan, in.term);
        if (!asked)
            return Failed(EarlierCompulsoryLookupFailure());
        earlier = *asked;
    }
    KindOutcome out = earlier ? CheckPreviousCompulsoryFailures(session_, set)
                              : CheckNextYearEnrolment(session_, groups_, set);
    // A failed outcome carries no result worth combining, so it is returned before the next check
    // starts.
    if (out.failure)
        return out;
    if (SessionSwitchOn(FeatureSwitches, u"18030-0"_s)) {
        // Runs after whichever check was chosen above, and its result is combined with that one,
        // so neither replaces the other.
        const KindOutcome third = CheckStateExamThirdAttempt(session_, set);
        if (third.failure)
            return third;
        out.result = CombineResult(out.result, third.result);
    }
    return out;
}

// The result is not used: repeated registrations are listed whatever the check set came to.
std::optional<CheckFailure> StudyFollowUps::afterResult(CheckSetCall& set, CheckResult)
{
    return ListRepeatedRegistrations(session_, set);
}

}  // namespace lumo::engine
