/*
 * Runs one whole study check and writes its report in Czech and English. RunStudyCheck creates a
 * StudyCheckRun, which goes in fixed order through the header, the cut-off, the maximum length,
 * the yearly assessment of some studies, the plans and the total. For the plans it recomputes the
 * fulfilled subjects, loads the sub-plans and evaluates a check set for each plan and term,
 * combining the results in members that later steps read. State-exam terms add an earlier pass,
 * whose failed plans can make plans of the second pass fail. A step that fails stores the failure
 * in the outcome and ends the run. A run object serves for one check, because its lists and
 * results are not reset.
 */
#include "engine/driver/StudyCheck.h"

#include "engine/calc/StudyCalc.h"
#include "engine/checks/CheckSet.h"
#include "engine/checks/CheckTerms.h"
#include "engine/checks/PlanLoaders.h"
#include "engine/core/EngineText.h"
#include "engine/core/PgStudyData.h"
#include "engine/driver/FollowUpChecks.h"
#include "engine/groups/GroupLimit.h"
#include "engine/kinds/KindSupport.h"
#include "engine/kinds/StandardKinds.h"

#include "foundation/catalog/_Num.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_SessionGlobals.h"
#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"
#include "platform/db/OraValue.h"

using namespace Qt::StringLiterals;

namespace lumo::engine {

// Entry i here belongs to entry i of stateExamDates, as both walk the same list without leaving
// anything out.
QStringList StudyCheckOutcome::stateExamCodes() const
{
    QStringList codes;
    for (const StateExamSubject& s : stateExamSubjects)
        codes.append(s.code);
    return codes;
}

QStringList StudyCheckOutcome::stateExamDates() const
{
    QStringList dates;
    // A subject without a date gives an empty text, which keeps the positions in line with the
    // codes.
    for (const StateExamSubject& s : stateExamSubjects)
        dates.append(s.date ? DateText(*s.date) : QString());
    return dates;
}

// All conditions must hold together. The admission year is compared as text, which orders
// four-digit years correctly: "2023" qualifies and "2024" does not. An empty year sorts before
// both and qualifies as well.
bool StudyCheckRelief(const StudyCheckRequest& r)
{
    return r.studyState != u'A' && r.studyState != u'Z' && r.faculty == u"11210"
           && r.admissionYear < u"2024"_s && r.financing != u"11"
           && (r.studyKind == u'B' || r.studyKind == u'M' || r.studyKind == u'N');
}

// Midnight is taken as a date without a time: 31 May 2024 at 0:00 gives "31.05.2024", and at 14:30
// it gives "31.05.2024 14:30:00".
QString ReportDateTime(const QDateTime& value)
{
    const QString day = value.date().toString(u"dd.MM.yyyy"_s);
    return value.time() == QTime(0, 0) ? day : day + u' ' + value.time().toString(u"hh:mm:ss"_s);
}

// A zero date and a date after the start of 1 January 9999 both count as not known and give a
// phrase in place of a date.
QString MaxLengthText(const QDateTime& end, bool english)
{
    if (ora::IsZeroDateTime(end) || end > QDateTime(QDate(9999, 1, 1), QTime(0, 0)))
        return english ? u"not yet available"_s : u"neuveden"_s;
    return ReportDateTime(end);
}

// The first character of a note says where it goes: X above the results, Y below them. The notes
// must come with all X lines first and the Y lines right after them; a note that breaks this order
// is not printed, nor is anything behind it. The second rule, under the header, is written just
// when there are X notes.
QStringList PlanBlockLines(const QString& header, const QStringList& notes,
                           const QStringList& results)
{
    const QString rule(header.size(), u'=');
    QStringList out{rule, header};
    qsizetype n = 0;
    // Drops the marker and keeps at most 200 characters after it, so "X abc " becomes "abc".
    const auto noteText = [&](qsizetype i) { return notes.at(i).mid(1, 200).trimmed(); };
    if (n < notes.size() && notes.at(n).startsWith(u'X')) {
        out.append(rule);
        for (; n < notes.size() && notes.at(n).startsWith(u'X'); ++n)
            out.append(noteText(n));
    }
    out.append(results);
    if (n < notes.size() && notes.at(n).startsWith(u'Y')) {
        out.append(QString());
        for (; n < notes.size() && notes.at(n).startsWith(u'Y'); ++n)
            out.append(noteText(n));
        out.append(QString());
    }
    return out;
}

// Writes what the assessment says but gives no result, so a missing assessment does not change the
// total of the check. The returned failure stands for a failed read alone.
std::optional<CheckFailure> CheckYearlyAssessment(ora::TOraSession& session, int studyId,
                                                  int academicYear, const QDateTime& cutOff,
                                                  const QString& czechSuffix,
                                                  const QString& englishSuffix,
                                                  const ReportPair& report)
{
    const QString year = QString::number(academicYear);
    ora::TOraQuery q(&session);
    q.SQL() = QStringList{
        u"select ZVysl from ZKOUS"_s,
        u" where ZIDENT = :SIDENT and ZSkr = :SKR and ZTyp = 'H'"_s,
    };
    // The same test guards the condition here and its value below, so that the name and the value
    // are either both present or both absent. A record without ZDATUM is dated by ZDZAPIS.
    if (HasCutOff(cutOff))
        q.SQL() << u"   and Nvl(ZDATUM, ZDZAPIS) <= :CUTOFF"_s;
    // Must be added last, because a condition may have been appended just before it. The order
    // matters for the outcome too: only the first row is read, so the lowest ZMARX decides.
    q.SQL() << u" order by ZMARX"_s;
    q.ParamByName(u"SIDENT"_s).SetAsInteger(studyId);
    q.ParamByName(u"SKR"_s).SetAsString(year);
    if (HasCutOff(cutOff))
        q.ParamByName(u"CUTOFF"_s).SetAsDateTime(cutOff);
    if (!RunStatement(q, true))
        return CheckFailure{u"Chyba dotazu na hodnocení za rok "_s + year,
                            u"The assessment for the year "_s + year + u" could not be read"_s};
    q.First();
    const QString grade = q.Eof() ? QString() : FieldText(q, "ZVYSL").trimmed();
    // A record without a grade, or with a mark of its own ("-", "="), is no assessment.
    if (grade.isEmpty() || grade.startsWith(u'-') || grade.startsWith(u'=')) {
        report.add(u"Student nemá vyplněné hodnocení za rok "_s + year + czechSuffix,
                   u"The student has no assessment provided for the year "_s + year
                       + englishSuffix);
    } else if (grade == u"C") {
        report.add(u"Student je za rok "_s + year + u" hodnocen klasifikací \"C\""_s,
                   u"The student has been assessed in the year "_s + year
                       + u" with marking \"C\""_s);
    } else {
        report.add(u"splněno - hodnocení za rok "_s + year + u" je \""_s + grade + u'"',
                   u"fulfilled - assessment in the year "_s + year + u" is \""_s + grade + u'"');
    }
    report.add({}, {});
    return std::nullopt;
}

namespace {

const QString kTotalRule(47, u'=');

// One run of the study check: the lists of the run and the steps in their order.
class StudyCheckRun {
public:
    StudyCheckRun(ora::TOraSession& session, const StudyCheckRequest& request,
                  const ReportPair& report)
        : session_(session),
          req_(request),
          report_(report),
          groupSource_(session),
          groups_(groupSource_, [](const QString& text) { ShowMessageBox(text); }),
          kinds_(StandardKinds(session, groups_)),
          followUps_(session, groups_),
          checkSets_(session)
    {}

    // Call it once for each object. The flags and suffixes are set first because the later steps
    // read them. Steps that return false have already stored the failure, so the outcome is
    // returned as it stands.
    StudyCheckOutcome run()
    {
        allParts_ = req_.term == QStringView(kAllStateExamPartsTerm);
        stateExamModes_ = allParts_ || req_.term.startsWith(u"SZ");
        relief_ = StudyCheckRelief(req_);
        hasCutOff_ = HasCutOff(req_.cutOff);
        if (hasCutOff_) {
            // The suffixes begin with a space because they are put directly behind report
            // sentences, as in " ke dni 31.05.2024". Without a cut-off they stay empty and the
            // sentences end as they are.
            czechSuffix_ = u" ke dni "_s + ReportDateTime(req_.cutOff);
            englishSuffix_ = u" up to "_s + ReportDateTime(req_.cutOff);
        }

        if (!header() || !cutOffLines())
            return out_;
        maxLength();
        // Stands before the test for a plan, so these studies get their assessment line even when
        // no plan is set.
        if (req_.faculty.left(2) == u"11" && req_.studyKind == u'D') {
            if (auto f = CheckYearlyAssessment(session_, req_.studyId, req_.academicYear,
                                               req_.cutOff, czechSuffix_, englishSuffix_, report_))
                return failed(*f);
        }
        // A missing plan is not a failure: the run goes on to the total with the plan result still
        // not evaluated. For doctoral-kind "D" studies at installation "11000" the gap is not even
        // mentioned.
        if (req_.planCode.isEmpty()) {
            if (!(InstallationCode == u"11000" && req_.studyKind == u'D'))
                report_.add(u"Není určen studijní plán, podle něhož se má kontrolovat"_s,
                            u"The study plan of the student is not set – the check cannot be "
                            "proceeded"_s);
        } else if (!plans()) {
            return out_;
        }
        // Must come before finalResult, since it replaces the combined plan result with the
        // verdict on all parts.
        if (allParts_)
            allPartsVerdict();
        finalResult();
        return out_;
    }

private:
    // The result in the outcome is not set at this point, because finalResult, which sets it, is
    // the last step. Callers must look at the failure first.
    StudyCheckOutcome& failed(CheckFailure failure)
    {
        out_.failure = std::move(failure);
        return out_;
    }

    // Besides writing the opening lines it stores the end of the maximum length, which maxLength()
    // compares later. False means that the failure is already stored.
    bool header()
    {
        const Fallible<QDateTime> end = MaxStudyLengthEnd(session_, req_.studyId);
        if (end.failed) {
            failed({QString::fromUtf16(kMaxStudyLengthFailed),
                    u"The end of the maximum length of study could not be computed."_s});
            return false;
        }
        maxLengthEnd_ = end.value;
        report_.add({}, {});
        report_.add(u"ID studia: "_s + QString::number(req_.studyId),
                    u"ID of study: "_s + QString::number(req_.studyId));
        report_.add(u"Datum konce maximální doby studia: "_s + MaxLengthText(maxLengthEnd_, false),
                    u"End date of maximum length of time of study: "_s
                        + MaxLengthText(maxLengthEnd_, true));
        // This block just announces the relief; the flag itself reaches the check sets through
        // their input.
        if (relief_) {
            // The rows of stars are as long as the sentences between them, 54 and 17 characters,
            // so a change of the wording needs a change of these numbers.
            const QString czechStars(54, u'*');
            const QString englishStars(17, u'*');
            report_.add({}, {});
            report_.add(czechStars, englishStars);
            report_.add(u"* Uplatněna úlevy dle opatření děkanky OD č. 2/2024. *"_s,
                        u"* OD č. 2/2024. *"_s);
            report_.add(czechStars, englishStars);
            report_.add({}, {});
        }
        return true;
    }

    // The exams that are fulfilled but dated after the cut-off.
    bool cutOffLines()
    {
        if (!hasCutOff_)
            return true;
        const QString when = ReportDateTime(req_.cutOff);
        report_.add(u"Jen z předmětů splněných do "_s + when + u'.',
                    u"Only from courses that are fulfilled by "_s + when + u" included."_s);
        // "Later than the cut-off" is the exact opposite of the "up to" test in
        // CheckYearlyAssessment: an exam dated exactly at the cut-off is not listed here.
        ora::TOraQuery q(&session_);
        q.SQL() = QStringList{
            u"Select ZPOVINN, ZSKR from ZKOUS"_s,
            u" where ZIDENT = :SIDENT and ZSplCelk = 'S'"_s,
            u"   and Nvl(ZDATUM, ZDZAPIS) > :CUTOFF"_s,
            u" order by ZPOVINN, ZSKR"_s,
        };
        q.ParamByName(u"SIDENT"_s).SetAsInteger(req_.studyId);
        q.ParamByName(u"CUTOFF"_s).SetAsDateTime(req_.cutOff);
        if (!RunStatement(q, true)) {
            failed({u"Chyba dotazu na předměty splněné po "_s + when,
                    u"The courses fulfilled after "_s + when + u" could not be read"_s});
            return false;
        }
        // No later exams is a good end: the sentence about the cut-off stays, and the heading of
        // the list is not written.
        if (q.IsEmpty())
            return true;
        report_.add(u"Nezapočítávají se jako splněné tyto předměty:"_s,
                    u"Courses that are not considered fulfilled:"_s);
        report_.add({}, {});
        for (q.First(); !q.Eof(); q.Next()) {
            const QString code = FieldText(q, "ZPOVINN").trimmed();
            // The subject's name depends on the year, so a year that cannot be read is replaced by
            // 2006 and a name is still looked up.
            const int year = NumberOr(FieldText(q, "ZSKR"), 2006);
            report_.add(code + u' ' + checkSets_.subjectName(code, year, false),
                        code + u' ' + checkSets_.subjectName(code, year, true));
        }
        return true;
    }

    // For study states A and Z nothing is compared, and the result of the maximum length stays not
    // evaluated.
    void maxLength()
    {
        if (req_.studyState == u'A' || req_.studyState == u'Z')
            return;
        CheckResult length = CheckResult::Fulfilled;
        // A zero end date means that there is no limit to compare with, so the length counts as
        // fulfilled.
        if (!ora::IsZeroDateTime(maxLengthEnd_)) {
            // A valid time in the request sets the moment of comparison, so a check can be run as
            // of a given time.
            length = req_.now.isValid() ? MaxLengthResult(maxLengthEnd_, req_.now)
                                        : MaxLengthResult(maxLengthEnd_);
            if (length == CheckResult::NotFulfilled)
                report_.add(u"Nesplněno: prekročil max.dobu studia"_s,
                            u"Failed: The student failed to complete his study during the maximum "
                            "length of time of study."_s);
        }
        maxLengthResult_ = CombineResult(CheckResult::NotEvaluated, length);
    }

    // Steps with a plan; false when the check ended with a failure.
    bool plans()
    {
        // The recomputed fulfilment is written back just when both conditions hold; otherwise the
        // write flag passed on is false.
        const bool write = FulfilmentByRequisites && AppKind != u'K';
        // Comes before all work on plans, because it fills the list of fulfilled subjects that
        // each check set is given.
        if (!RecomputeFulfilled(session_, groups_, QString::number(req_.studyId), write,
                                req_.inTransaction, &fulfilled_, report_.czech, report_.english,
                                req_.cutOff)) {
            failed({u"Nepodařilo se přepočítat splnění zkoušek studenta"_s,
                    u"The fulfilment of the student's examinations could not be recomputed"_s});
            return false;
        }
        // Without any fulfilled subject no plan is evaluated. The result is set directly, and true
        // is returned because this is an answer and not a failure, so the total is still written.
        if (fulfilled_.isEmpty()) {
            report_.add(u"Student nemá žádné splněné zkoušky"_s + czechSuffix_,
                        u"The student has not passed any examinations"_s + englishSuffix_);
            planResult_ = CheckResult::NotFulfilled;
            return true;
        }
        // The Czech report may be absent, so the pointer is tested before the content. The blank
        // line is added when something stands above it.
        if (report_.czech && !report_.czech->isEmpty())
            report_.add({}, {});

        const std::optional<QList<PlanEntry>> plans = LoadSubPlans(session_, req_.planCode);
        if (!plans) {
            failed(PlanReadFailure(u"podplány"_s, u"sub-plans"_s, req_.planCode));
            return false;
        }
        plans_ = *plans;
        // Each check set gets a pointer to this list, so it must stay unchanged while the plans
        // are evaluated.
        planCodes_ = PlanCodes(plans_);
        const std::optional<bool> interchanges = PlanAllowsInterchanges(session_, req_.planCode);
        if (!interchanges) {
            failed(PlanReadFailure(u"záměnnost předmětů"_s, u"interchangeability of subjects"_s,
                                   req_.planCode));
            return false;
        }
        allowsInterchanges_ = *interchanges;
        // These subjects go into the same two lists that the plan blocks are read into later, so
        // they must be loaded before the first plan. A failed first read skips the second.
        if (!LoadPointsAttributeSubjects(session_, u'Y', req_.academicYear, compulsory_,
                                         report_.czech, report_.english)
            || !LoadPointsAttributeSubjects(session_, u'Z', req_.academicYear, elective_,
                                            report_.czech, report_.english)) {
            failed({u"Chyba dotazu na předměty s atributem přidaných bodů"_s,
                    u"The subjects with the attribute of additional points could not be read"_s});
            return false;
        }

        // Outside the state-exam modes just pass 1 runs. With them, the whole of pass 0 goes
        // first, because it collects the failed plans that pass 1 asks about. For two plans the
        // candidates are (0,0), (0,1), (1,0), (1,1), and PlanTakenInPass decides which of them are
        // evaluated.
        for (int pass = stateExamModes_ ? 0 : 1; pass <= 1; ++pass)
            for (qsizetype i = 0; i < plans_.size(); ++i)
                if (PlanTakenInPass(plans_, i, pass, stateExamModes_) && !plan(pass, i))
                    return false;
        return true;
    }

    // Evaluates one plan for all its terms and writes its block at the end. Results and notes are
    // collected in local lists, since the notes have to surround results that are not known until
    // the last term is done. False means that a failure is stored.
    bool plan(int pass, qsizetype index)
    {
        const PlanEntry& entry = plans_.at(index);
        const bool own = entry.code == req_.planCode;
        terms_.clear();
        QStringList czechResult, englishResult, czechNotes, englishNotes;
        QList<StateExamSubject> subjects;

        if (stateExamModes_) {
            const std::optional<StateExamSubjects> listed =
                ListStateExamSubjects(session_, groups_, req_.academicYear, req_.term, entry.code);
            if (!listed) {
                failed(PlanReadFailure(u"státnicové předměty"_s, u"state exam subjects"_s,
                                       entry.code));
                return false;
            }
            subjects = listed->subjects;
            // Subjects that were not found are named in the report, but the plan is still
            // evaluated with those that were.
            if (!listed->missing.isEmpty()) {
                report_.add(u"Nenašly se předměty"_s, u"No subjects found"_s);
                report_.add(listed->missing, listed->missing);
            }
        }
        if (YearOfTerm(req_.term)) {
            const int y = req_.academicYear;
            // Block A is read twice, with the last flag on and off, so that the check set has both
            // forms of the compulsory list.
            if (!LoadPlanBlockSubjects(session_, u'A', y, entry.code, compulsory_, true)
                || !LoadPlanBlockSubjects(session_, u'A', y, entry.code, compulsoryOnly_, false)
                || !LoadPlanBlockSubjects(session_, u'B', y, entry.code, elective_, true)) {
                failed(PlanReadFailure(u"bloky předmětů"_s, u"subject blocks"_s, entry.code));
                return false;
            }
        }
        // Here the plan itself says which terms to evaluate, and the list may be empty; then no
        // check set runs and the results of this plan stay not evaluated. The study's own plan
        // passes the codes of all its sub-plans to the query, the others pass none. In the other
        // case the requested term is the single one.
        if (allParts_ || (pass == 0 && PassZeroPlan(plans_, index))) {
            const std::optional<QStringList> terms =
                ListStateExamTerms(session_, entry.code, own ? &planCodes_ : nullptr,
                                   req_.studyKind, req_.academicYear);
            if (!terms) {
                failed(PlanReadFailure(u"termíny kontrol SZ"_s, u"state exam check terms"_s,
                                       entry.code));
                return false;
            }
            terms_ = *terms;
        } else {
            terms_ = QStringList{req_.term};
        }

        // The check set writes its lines into the local lists through this object. The values are
        // matched by position and nearly all are string lists, so the compiler would not notice
        // two that were swapped.
        CheckSetLists lists{fulfilled_, work_,       compulsory_,   elective_,  compulsoryOnly_,
                            subjects,   czechResult, englishResult, czechNotes, englishNotes};
        // Two results with different uses: the first is that of the last term alone and decides
        // whether the block is written; the second combines all terms of this plan and decides
        // whether the plan counts as failed.
        CheckResult last = CheckResult::NotEvaluated;
        CheckResult ownResult = CheckResult::NotEvaluated;
        for (const QString& term : terms_) {
            CheckSetInput in;
            in.studyId = req_.studyId;
            in.studyKind = req_.studyKind;
            in.repeatRestricted = req_.repeatRestricted;
            in.ownPlan = req_.planCode;
            in.plan = entry.code;
            in.oborSims = entry.oborSims;
            in.term = term;
            in.faculty = req_.faculty;
            in.diplomaField = req_.diplomaField;
            // Taken anew for each term, so a check set sees the plans that have failed up to this
            // moment, including this one after an earlier term.
            in.failedPlans = failedPlans_;
            in.czechSuffix = czechSuffix_;
            in.englishSuffix = englishSuffix_;
            in.studyYear = req_.studyYear;
            in.academicYear = req_.academicYear;
            in.relief = relief_;
            in.creditStudy = req_.creditStudy;
            in.reportMissing = ReportMissingFlag(term, terms_.size(), own, plans_.size());
            in.allowsInterchanges = allowsInterchanges_;
            in.cutOff = req_.cutOff;
            in.planList = &planCodes_;

            const CheckSetOutcome set =
                EvaluateCheckSet(checkSets_, kinds_, &followUps_, in, lists);
            if (set.failure) {
                failed(*set.failure);
                return false;
            }
            last = set.result;
            ownResult = CombineResult(ownResult, set.result);
            planResult_ = CombineResult(planResult_, set.result);
            // The test looks at the last term of the list and not at the current one, so every
            // term of such a plan counts towards the verdict on all parts.
            if (terms_.last() == u"SZ")
                allPartsResult_ = CombineResult(allPartsResult_, set.result);
            stateExamFailed_ = stateExamFailed_ || set.stateExamFailed;

            // In the second pass a plan that refers to a failed one fails with it. The query is
            // skipped when the result is already not fulfilled, because it could not change
            // anything.
            if (pass == 1 && !failedPlans_.isEmpty() && planResult_ != CheckResult::NotFulfilled) {
                const std::optional<bool> refers =
                    RefersToFailedPlan(session_, entry.code, failedPlans_);
                if (!refers) {
                    failed(PlanReadFailure(u"odkazy na nesplněné plány"_s,
                                           u"references to failed plans"_s, entry.code));
                    return false;
                }
                if (*refers)
                    planResult_ = CombineResult(planResult_, CheckResult::NotFulfilled);
            }
            // A plan whose state-exam checks are always evaluated and that failed makes the checks
            // that refer to it fail; it is named once, and only when its own checks failed.
            if (pass == 0 && ownResult == CheckResult::NotFulfilled
                && !failedPlans_.split(u'~').contains(entry.code)) {
                // The codes are kept as one text such as "P1~P2~". Splitting it compares whole
                // codes, so "P1" is not mistaken for a part of "P12~".
                failedPlans_ += entry.code + u'~';
                // When the result begins with a rule of "=", the heading is the second line, and
                // the remark is added to it. The size test protects the access to that line, and
                // the English list is tested separately as it may be shorter.
                if (czechResult.size() >= 2 && czechResult.first().startsWith(u'=')) {
                    czechResult[1] += u" - Tato kontrola ovlivňuje všechny další kontroly"_s;
                    if (englishResult.size() >= 2)
                        englishResult[1] += u" - This control affects all other checks"_s;
                }
            }
            // The date of the check set goes to the subjects of this term; those of other terms
            // keep what they have.
            for (StateExamSubject& s : subjects)
                if (s.term.trimmed() == term)
                    s.date = set.date;
        }
        // The list is copied here, so this has to follow the loop that fills in the dates.
        stateExamSubjects_.append(subjects);

        // For a term that begins with a year digit, a sub-plan whose last check set was not
        // evaluated gets no block. The study's own plan gets one even then.
        if (!(BeginsWithYearDigit(req_.term) && last == CheckResult::NotEvaluated && !own))
            writePlanBlock(entry.code, czechNotes, englishNotes, czechResult, englishResult);
        return true;
    }

    // Builds a block for each language with a header such as "2024/2025 Plán: " followed by the
    // code and name of the plan. The languages are written separately because their blocks may
    // differ in length.
    void writePlanBlock(const QString& plan, const QStringList& czechNotes,
                        const QStringList& englishNotes, const QStringList& czechResult,
                        const QStringList& englishResult)
    {
        const QString years =
            QString::number(req_.academicYear) + u'/' + QString::number(req_.academicYear + 1);
        const QString list = u"PLANY"_s;
        const QStringList czech = PlanBlockLines(
            years + u" Plán: "_s + plan + u' ' + CodeText(list, plan), czechNotes, czechResult);
        const QStringList english =
            PlanBlockLines(years + u" Plan: "_s + plan + u' ' + CodeTextEnglish(list, plan),
                           englishNotes, englishResult);
        for (const QString& line : czech)
            AddReportLine(report_.czech, line);
        for (const QString& line : english)
            AddReportLine(report_.english, line);
    }

    // Turns the collected results into one of three verdicts and stores it as the plan result,
    // which finalResult then passes on. This is also the one place where the state-exam subjects
    // are handed to the caller, so in other modes the outcome has none.
    void allPartsVerdict()
    {
        for (StateExamSubject& s : stateExamSubjects_)
            s.code = s.code.left(10).trimmed();
        // The terms are those of the plan evaluated last, because each call of plan() replaces
        // them.
        if (terms_.isEmpty()) {
            const QString text = u"Nejsou definovány kontroly pro složení částí SZ."_s;
            out_.messages.append(text);
            report_.add(text, text);
            planResult_ = CheckResult::NotEvaluated;
        } else if (stateExamFailed_ || allPartsResult_ == CheckResult::NotFulfilled) {
            // The refusal reaches the caller as a message and a report line. The result itself is
            // set to not evaluated, so no total is written below it.
            const QString text = u"Není splněna kontrola pro složení všech částí SZ."_s;
            out_.messages.append(text);
            report_.add(text, u"The conditions of the check necessary for admission to all parts "
                              "of FE have not been met."_s);
            planResult_ = CheckResult::NotEvaluated;
        } else {
            planResult_ = CheckResult::AllStateExamParts;
        }
        out_.stateExamSubjects = stateExamSubjects_;
    }

    void finalResult()
    {
        CheckResult result = planResult_;
        // The maximum length joins the total just when it is not fulfilled or was not evaluated; a
        // length that is in order leaves the plan result as it is. The verdict on all state-exam
        // parts is not mixed with it.
        if (!allParts_ && maxLengthResult_ != CheckResult::Fulfilled)
            result = CombineResult(maxLengthResult_, planResult_);
        // Stored before the early return, so the caller gets the result even when no total line is
        // written.
        out_.result = result;
        if (result == CheckResult::NotEvaluated || result == CheckResult::AllStateExamParts)
            return;
        report_.add({}, {});
        report_.add(kTotalRule, kTotalRule);
        // The second level has its own wording for credit studies at this installation; elsewhere
        // it gets the usual text of the result.
        if (result == CheckResult::SecondLevel && InstallationCode == u"11000" && req_.creditStudy)
            report_.add(
                u"Celkový výsledek kontrol: SPLNIL s alespoň minimálním počtem kreditů"_s,
                u"Total check result: FULFILLED at least with the minimum number of credits"_s);
        else
            report_.add(u"Celkový výsledek kontrol: "_s + checkSets_.resultText(result, false),
                        u"Total check result: "_s + checkSets_.resultText(result, true));
    }

    // Members are created in the order of these declarations, whatever the constructor lists. The
    // group engine needs its source, and the kinds and follow-ups need the engine, so this order
    // must be kept.
    ora::TOraSession& session_;
    // Held by reference, so the request must live as long as the run.
    const StudyCheckRequest& req_;
    const ReportPair report_;
    PgGroupSource groupSource_;
    GroupEngine groups_;
    KindTable kinds_;
    StudyFollowUps followUps_;
    PgCheckSetSource checkSets_;

    bool allParts_ = false;
    bool stateExamModes_ = false;
    bool relief_ = false;
    bool hasCutOff_ = false;
    QString czechSuffix_, englishSuffix_;
    QDateTime maxLengthEnd_;

    // These lists are shared by all plans and terms of the run and are not cleared between them
    // here.
    QStringList fulfilled_, work_;
    QStringList compulsory_, elective_, compulsoryOnly_;
    QList<PlanEntry> plans_;
    QStringList planCodes_;
    bool allowsInterchanges_ = true;
    QStringList terms_;
    QString failedPlans_;
    QList<StateExamSubject> stateExamSubjects_;
    bool stateExamFailed_ = false;

    // Starts as not evaluated, is combined with each check set of each plan, and may at the end be
    // replaced by allPartsVerdict.
    CheckResult planResult_ = CheckResult::NotEvaluated;
    CheckResult maxLengthResult_ = CheckResult::NotEvaluated;
    // Combines just the check sets of plans whose list of terms ends with "SZ".
    CheckResult allPartsResult_ = CheckResult::NotEvaluated;
    StudyCheckOutcome out_;
};

}  // namespace

StudyCheckOutcome RunStudyCheck(ora::TOraSession& session, const StudyCheckRequest& request,
                                const ReportPair& report)
{
    // The check reads the same subjects, groups and plans from several of its parts; nothing it
    // reads changes while it runs, so each read is sent once.
    const ora::KeptReadsScope keep(session);
    // The run is a temporary that ends with this statement, while the scope above is still active.
    // The outcome is returned by value and does not depend on the run.
    return StudyCheckRun(session, request, report).run();
}

}  // namespace lumo::engine
