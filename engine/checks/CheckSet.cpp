/*
 * Evaluates all checks of one plan at one term and writes the report in Czech and English as it
 * goes. A run loads the definitions, prints the header, expands and verifies the lines, and hands
 * each one to the routine that the kind table holds for its letter. The results are combined into
 * one, follow-ups may still change it, and only then is the result line printed. The outcome, the
 * report and the caller's lists are shared by these steps, so their order matters. A failure stops
 * the run at once, leaving the lines and list changes made so far in place.
 */
#include "engine/checks/CheckSet.h"

#include "engine/checks/CheckTerms.h"
#include "engine/core/EngineText.h"
#include "engine/core/StudyLines.h"

#include "foundation/params/_params.h"

namespace lumo::engine {

// False only for the term SZ, when there are several terms or when the student's own plan is one
// of several. For SZ with one term, the own plan gives true among 1 plan and false among 2, while
// another plan among 2 still gives true.
bool ReportMissingFlag(const QString& term, qsizetype termCount, bool ownPlan, qsizetype planCount)
{
    return !(term == u"SZ" && (termCount > 1 || (ownPlan && planCount > 1)));
}

// Gives the rules that belong to a letter, without its routine. A letter that is not listed keeps
// the defaults of KindEntry.
KindEntry StandardKindRules(QChar letter)
{
    KindEntry e;
    switch (letter.unicode()) {
    case u'A':
        e.date = KindDateRule::Always;
        e.failedPlansMakeN = true;
        break;
    case u'B':
    case u'V':
        e.date = KindDateRule::WhileFulfilled;
        e.failedPlansMakeN = true;
        break;
    case u'L':
    case u'M':
    case u'N':
    case u'P':
        e.date = KindDateRule::WhileFulfilledWithDate;
        e.failedPlansMakeN = true;
        e.needs = KindNeeds::Code;
        e.missingText = QStringLiteral("!!! U kontroly podle předmětu není určen předmět");
        break;
    case u'R':
        e.failedPlansMakeN = true;
        e.needs = KindNeeds::Year;
        e.missingText = QStringLiteral("!!! U kontroly ročníku není vyplněn ročník");
        break;
    default:
        break;
    }
    // V shares its date rule with B in the switch but also needs a code, so that part is added
    // here. W appears only here and keeps the default date rule.
    if (letter == u'V') {
        e.needs = KindNeeds::Code;
        e.missingText = QStringLiteral("!!! U kontroly velké skupiny není určen předmět");
    } else if (letter == u'W') {
        e.failedPlansMakeN = true;
        e.needs = KindNeeds::Code;
        e.missingText = QStringLiteral("!!! U kontroly velké skupiny (W) není určen předmět");
    }
    return e;
}

// The standard rules are filled in first and the routine is put on top. A kind that departs from
// them has to be added as a complete entry through the other overload.
void KindTable::add(QChar letter, KindRoutine routine)
{
    KindEntry e = StandardKindRules(letter);
    e.routine = std::move(routine);
    add(letter, std::move(e));
}

void KindTable::add(QChar letter, KindEntry entry) { entries_.insert(letter.unicode(), entry); }

// The pointer leads into the table itself and is null for an unknown letter. It should not be kept
// across a later add.
const KindEntry* KindTable::find(QChar letter) const
{
    const auto it = entries_.constFind(letter.unicode());
    return it == entries_.constEnd() ? nullptr : &it.value();
}

// Compares each record only with the one before it, so the records must come grouped by subject.
// Codes A, A, B, A give A, B, A.
QStringList FirstRecordPerSubject(const QStringList& records)
{
    QStringList out;
    QString previous;
    for (const QString& line : records) {
        const QString code = ExamColumns::Code(line);
        // Without the emptiness test, a first record with a blank code would equal the initial
        // value of previous and be lost.
        if (!out.isEmpty() && code == previous)
            continue;
        out.append(line);
        previous = code;
    }
    return out;
}

namespace {

const QString kNoChecksCzech = QStringLiteral("Neexistuje kontrola plnění povinností");
const QString kNoChecksEnglish = QStringLiteral("Check of requirements missing");

bool Satisfies(const CheckDefLine& line, KindNeeds needs)
{
    switch (needs) {
    case KindNeeds::Nothing:
        return true;
    case KindNeeds::Code:
        return !line.povinn.isEmpty();
    case KindNeeds::Year:
        // The year is the first value of the check: 1 passes, while 0 or an empty field counts as
        // not filled in.
        return NumberOr(line.hodn1, 0) >= 1;
    }
    return true;
}

// An absent candidate changes nothing and an absent date takes any candidate. With 100 held, 90 is
// ignored and 120 replaces it.
void TakeLaterDate(std::optional<DaySerial>& date, const std::optional<DaySerial>& candidate)
{
    if (candidate && (!date || *candidate > *date))
        date = candidate;
}

// Holds the state of a single evaluation. It keeps references to the caller's input and lists, so
// it must not outlive the call that made it.
class Evaluation {
public:
    Evaluation(CheckSetSource& source, const KindTable& kinds, CheckSetFollowUps* followUps,
               const CheckSetInput& input, CheckSetLists& lists)
        : source_(source),
          kinds_(kinds),
          followUps_(followUps),
          in_(input),
          lists_(lists),
          call_{input, lists, IsStateExamTerm(input.term)},
          res_(call_.result())
    {}

    CheckSetOutcome run()
    {
        // Asked before the load because the answer is part of the request. A failure here or in
        // the load returns before the report or the lists are touched.
        const std::optional<bool> newModel = source_.isNewModelPlan(in_.plan);
        if (!newModel)
            return failed(
                PlanReadFailure(QStringLiteral("model"), QStringLiteral("model"), in_.plan));

        DefinitionRequest request;
        request.plan = in_.plan;
        request.term = in_.term;
        request.oborSims = in_.oborSims;
        request.diplomaField = in_.diplomaField;
        request.planList = in_.planList;
        request.relief = in_.relief;
        request.newModel = *newModel;
        request.yearText = QString::number(in_.academicYear);
        request.studyIdText = QString::number(in_.studyId);
        QStringList definitions;
        const DefinitionsLoad loaded = source_.load(request, definitions);
        if (loaded == DefinitionsLoad::Failed)
            return failed(DefinitionsFailure(in_.plan));

        if (loaded == DefinitionsLoad::None && !in_.isOwnPlan()) {
            // A plan found through another has nothing for this term: it adds nothing.
            if (call_.stateExamMode && !in_.oborSims.isEmpty()
                && in_.oborSims != in_.diplomaField) {
                // Leaves without header or result line. The subjects of this term are taken out so
                // that they do not remain in the list for a plan that does not examine them.
                RemoveSubjectsOfTerm(lists_.stateExamSubjects, in_.term);
                return out_;
            }
            if (BeginsWithYearDigit(in_.term)) {
                // The working list is refilled here too, since this exit skips the same step on
                // the normal path.
                lists_.work = lists_.fulfilled;
                return out_;
            }
        }

        // The starting point for combining: each line that is evaluated can then take the result
        // away from fulfilled. The ways that evaluate nothing set it to NotEvaluated themselves.
        out_.result = CheckResult::Fulfilled;
        header();
        if (call_.stateExamMode)
            stateExamSubjectLines();

        if (loaded == DefinitionsLoad::None) {
            out_.result = CheckResult::NotEvaluated;
            if (in_.reportMissing) {
                res_.add(kNoChecksCzech, kNoChecksEnglish);
                res_.add({}, {});
            }
        }
        // The kinds start from a fresh copy of the fulfilled list, so this must come before any
        // routine runs. It replaces what an earlier check set left in the working list.
        lists_.work = lists_.fulfilled;
        if (loaded == DefinitionsLoad::Found && !evaluateDefinitions(definitions))
            return out_;

        if (!followUpsBeforeResult())
            return out_;
        // Comes after the first follow-ups, which may change the result, and before the second
        // ones, which receive it in its final form.
        resultLine();
        if (!afterResultLine())
            return out_;
        // The result line has already turned every evaluated state exam result other than
        // fulfilled into NotFulfilled, so this test covers those too. NotEvaluated does not count
        // as a failed exam.
        if (call_.stateExamMode && out_.result == CheckResult::NotFulfilled) {
            RemoveSubjectsOfTerm(lists_.stateExamSubjects, in_.term);
            out_.stateExamFailed = true;
        }
        return out_;
    }

private:
    CheckSetOutcome failed(CheckFailure failure)
    {
        out_.failure = std::move(failure);
        return out_;
    }

    void header()
    {
        const QString czech =
            QStringLiteral("Kontrola ") + source_.termText(in_.term, false) + in_.czechSuffix;
        const QString english =
            QStringLiteral("Check ") + source_.termText(in_.term, true) + in_.englishSuffix;
        // The rules are as long as the heading in each language, so a Czech heading of 30
        // characters gets 30 equals signs. The closing rule also tells evaluateDefinitions that
        // nothing has been printed since.
        const QString czechRule(czech.size(), u'=');
        const QString englishRule(english.size(), u'=');
        res_.add(czechRule, englishRule);
        res_.add(czech, english);
        res_.add(czechRule, englishRule);
    }

    void stateExamSubjectLines()
    {
        bool any = false;
        for (const StateExamSubject& s : lists_.stateExamSubjects) {
            if (s.term.trimmed() != in_.term)
                continue;
            // Set before the code is looked at: an entry for this term without a code prints no
            // line but still holds back the warning below.
            any = true;
            if (s.code.isEmpty())
                continue;
            res_.add(QStringLiteral("Státnicový předmět: ") + s.code + QStringLiteral(" - ")
                         + source_.subjectName(s.code, in_.academicYear, false),
                     QStringLiteral("State exam subject: ") + s.code + QStringLiteral(" - ")
                         + source_.subjectName(s.code, in_.academicYear, true));
        }
        if (!any && in_.reportMissing)
            res_.add(QStringLiteral("POZOR!!!! Není určen státnicový předmět"),
                     QStringLiteral("ATTENTION!!!! State exam subject has not been set"));
    }

    // False when the check set ends with a failure.
    bool evaluateDefinitions(QStringList& definitions)
    {
        // Works in place, so from here on definitions holds the lines of the other plans as well.
        // This comes before the codes are verified, so that pulled-in lines are verified too.
        const ExpansionOutcome expansion =
            ExpandCheckDefinitions(source_, in_.plan, in_.term, definitions, in_.relief);
        if (expansion.failure) {
            out_.failure = expansion.failure;
            return false;
        }
        // A circular reference is only reported. It does not change the result, and the remaining
        // lines are evaluated as usual.
        for (const QString& plan : expansion.cyclePlans)
            res_.add(CycleLineCzech(plan), CycleLineEnglish(plan));

        QStringList expanded;
        QString unknown;
        for (const QString& line : definitions) {
            const QString code = CheckDefColumns::Code(line);
            switch (source_.codeExists(code, in_.academicYear)) {
            case Lookup::Yes:
                expanded.append(line);
                break;
            case Lookup::No:
                // A line with an unknown code is dropped from the evaluation and named in the
                // report. With one unknown among three, the other two decide the result; if it was
                // the only line, the set ends as NotEvaluated below.
                unknown += code + u' ';
                break;
            case Lookup::Failed:
                out_.failure =
                    CheckFailure{QStringLiteral("Chyba při ověření kódu kontroly ") + code,
                                 QStringLiteral("The code of the check ") + code
                                     + QStringLiteral(" could not be verified")};
                return false;
            }
        }
        if (!unknown.isEmpty()) {
            res_.add(QStringLiteral("Nenašly se tyto předměty zadané jako kontrola:"),
                     QStringLiteral("The following subject entered as a check have not been "
                                    "found:"));
            res_.add(unknown, unknown);
            res_.add({}, {});
        }
        // Sets the checks off from what stands above them, unless the last line is already the
        // closing rule of the header.
        if (lists_.czechResult.isEmpty() || !lists_.czechResult.last().startsWith(u'='))
            res_.add(QString(47, u'-'), QString(47, u'-'));

        // An empty list is an answer and not a failure, so the run goes on to the follow-ups.
        // Unlike a plan without definitions, this is reported whatever reportMissing says.
        if (expanded.isEmpty()) {
            out_.result = CheckResult::NotEvaluated;
            res_.add(kNoChecksCzech, kNoChecksEnglish);
            res_.add({}, {});
            return true;
        }
        for (const QString& text : expanded)
            if (!evaluateLine(CheckDefLine::fromLine(text)))
                return false;
        return true;
    }

    bool evaluateLine(const CheckDefLine& line)
    {
        const QChar letter = line.kindLetter();
        const KindEntry* entry = kinds_.find(letter);
        // An unknown letter leaves a line in the report and nothing more: the result stays as it
        // was and the failed plans are not applied for this line.
        if (!entry) {
            const QString text = QStringLiteral("!!! Neznámý typ kontroly: ") + letter;
            res_.add(text, text);
            return true;
        }
        // A line lacking what its kind needs does not reach its routine, which can therefore rely
        // on the code or year being there. The result is left alone, but the failed plans below
        // still count.
        if (!Satisfies(line, entry->needs)) {
            res_.add(entry->missingText, entry->missingText);
        } else {
            KindCall call{line, letter, call_};
            const KindOutcome kind = entry->routine(call);
            if (kind.failure) {
                out_.failure = kind.failure;
                return false;
            }
            // Combined before the date is taken, because takeDate judges by the result that
            // includes this line.
            out_.result = CombineResult(out_.result, kind.result);
            takeDate(*entry, kind.date);
        }
        // Comes after takeDate, so the date of this line was still judged without regard to the
        // failed plans.
        if (entry->failedPlansMakeN && !in_.failedPlans.isEmpty())
            out_.result = CheckResult::NotFulfilled;
        return true;
    }

    void takeDate(const KindEntry& entry, const std::optional<DaySerial>& date)
    {
        // This is the result of the whole set so far and not of the single line, so the order of
        // lines matters. Dates taken earlier are kept when a later line ends the fulfilment.
        const bool fulfilled = out_.result == CheckResult::Fulfilled;
        switch (entry.date) {
        case KindDateRule::Never:
            break;
        case KindDateRule::Always:
            TakeLaterDate(out_.date, date);
            break;
        case KindDateRule::WhileFulfilled:
            if (fulfilled)
                TakeLaterDate(out_.date, date);
            break;
        case KindDateRule::WhileFulfilledWithDate:
            // A serial of 0 counts as no date under this rule, whereas WhileFulfilled takes any
            // date that is present.
            if (fulfilled && date && *date != 0)
                TakeLaterDate(out_.date, date);
            break;
        }
    }

    bool followUpsBeforeResult()
    {
        // Skipped without effect when no follow-ups were given or the plan is not the student's
        // own. For the own plan, either a year-number term or the named faculty is enough.
        if (!followUps_ || !in_.isOwnPlan()
            || !(IsYearNumberTerm(in_.term) || in_.faculty == u"11240"))
            return true;
        const KindOutcome f = followUps_->beforeResult(call_);
        if (f.failure) {
            out_.failure = f.failure;
            return false;
        }
        // A check set without anything to check is not passed by them.
        if (out_.result != CheckResult::NotEvaluated || f.result == CheckResult::NotFulfilled)
            out_.result = CombineResult(out_.result, f.result);
        return true;
    }

    void resultLine()
    {
        // A set in which nothing was evaluated gets no result line, and the state exam rule below
        // does not turn it into a failure.
        if (out_.result == CheckResult::NotEvaluated)
            return;
        // A state exam knows only fulfilled or not, so the levels between are brought down before
        // the text is chosen. SecondLevel at such a term is therefore printed and returned as
        // NotFulfilled.
        if (call_.stateExamMode && out_.result != CheckResult::Fulfilled)
            out_.result = CheckResult::NotFulfilled;
        QString czech;
        QString english;
        if (out_.result == CheckResult::SecondLevel && InstallationCode == u"11000"
            && in_.creditStudy) {
            czech = QStringLiteral("SPLNIL s alespoň minimálním počtem kreditů");
            english = QStringLiteral("FULFILLED at least with the minimum number of credits");
        } else {
            czech = source_.resultText(out_.result, false);
            english = source_.resultText(out_.result, true);
        }
        if (lists_.czechResult.size() > 2)
            res_.add(QString(49, u'-'), QString(49, u'-'));
        res_.add(QStringLiteral("Výsledek kontroly: ") + czech,
                 QStringLiteral("Check result: ") + english);
        res_.add({}, {});
    }

    bool afterResultLine()
    {
        if (!in_.isOwnPlan() || !YearOfTerm(in_.term))
            return true;
        // Only a warning in the report; the result stays at SecondLevel.
        if (in_.repeatRestricted == u'A' && out_.result == CheckResult::SecondLevel) {
            res_.add({}, {});
            res_.add(QStringLiteral("POZOR! Na oboru tohoto studenta je podmíněný zápis omezen "
                                    "nebo vyloučen"),
                     QStringLiteral("ATTENTION! The conditional enrolment is restricted or "
                                    "excluded for the student's branch of study"));
        }
        if (followUps_ && !lists_.compulsory.isEmpty()) {
            // Receives the result but cannot change it, since the line is already printed. Its
            // failure still ends the set, and the result line then remains in the report.
            if (auto failure = followUps_->afterResult(call_, out_.result)) {
                out_.failure = std::move(failure);
                return false;
            }
        }
        return true;
    }

    CheckSetSource& source_;
    const KindTable& kinds_;
    CheckSetFollowUps* followUps_;
    const CheckSetInput& in_;
    CheckSetLists& lists_;
    // Has to be declared before res_: members are initialised in the order of declaration, and
    // res_ is taken from call_.
    CheckSetCall call_;
    ReportPair res_;
    CheckSetOutcome out_;
};

}  // namespace

// Each call builds its own evaluation, so nothing carries over except through the caller's lists.
// followUps may be null, which skips both follow-up steps.
CheckSetOutcome EvaluateCheckSet(CheckSetSource& source, const KindTable& kinds,
                                 CheckSetFollowUps* followUps, const CheckSetInput& input,
                                 CheckSetLists& lists)
{
    return Evaluation(source, kinds, followUps, input, lists).run();
}

}  // namespace lumo::engine
