/*
 * Takes one check request through its whole handling: the type letter gives a routine kind, the
 * kind picks a slot of the routine table, and the slot's outcome becomes log lines, report lines
 * and the state handed back. The text builders and rules are plain functions of the request;
 * DispatchCheckRequest alone joins them with the context, which carries the log hooks, the two
 * memos and the error flag. Its checks run in a fixed order: empty or unknown type, missing study,
 * routine not built, and then the routine itself. An empty result tells the caller that no state
 * was reached.
 */
#include "worker/dispatch/_Dispatch.h"

#include "foundation/session/_Conn.h"
#include "foundation/session/_InitSession.h"
#include "foundation/util/_StrUtil.h"
#include "worker/app/_LumoStart.h"
#include "worker/checks/_EnrolmentCheck.h"
#include "worker/checks/_EnrolSubjectOnRequest.h"
#include "worker/checks/_LastExamTerm.h"
#include "worker/checks/_RecomputeFulfilled.h"
#include "worker/checks/_ScholarshipAverageCheck.h"
#include "worker/checks/_StateExamConditions.h"
#include "worker/checks/_StudyFeesCheck.h"
#include "worker/checks/_StudyProgress.h"
#include "worker/checks/_TermRequisites.h"
#include "worker/mail/_Mailovani.h"

#include "engine/averages/Averages.h"
#include "engine/points/FeeTypeText.h"

#include <stdexcept>

namespace lumo {

namespace {

// A QString made from the null character would hold one NUL character; the null character gives an
// empty text instead, so a request without a type or semester puts no stray character into a log
// line.
QString stateText(QChar state) { return state.isNull() ? QString() : QString(state); }

// Ends with the request's id text, so the description lines built on it must not append the id
// again. The unknown-type line does not use it and adds the id itself.
QString studyPart(const CheckRequest& r)
{
    return QStringLiteral(" pro STUDIUM.SIDENT = ") + QString::number(r.PKSIDENT) + r.idText;
}

// The semester goes through stateText because PKSEM may be the null character.
QString yearSemSubject(const CheckRequest& r)
{
    return QStringLiteral(" - Ak. rok: ") + r.PKSKR + QStringLiteral(" - Sem.: ")
           + stateText(r.PKSEM) + QStringLiteral(" - Předm.: ") + r.PKPOVINN;
}

}  // namespace

// Only the exact term "ABS" with an evaluated result stores the result's own letter. Any other
// term, and "ABS" with NotEvaluated, ends as Done, which tells that the request was handled and
// not how the check turned out.
QChar FulfilmentRequestState(const QString& term, engine::CheckResult result)
{
    if (term == QLatin1String("ABS")
        && result != engine::CheckResult(engine::CheckResult::NotEvaluated))
        return result.toChar();
    return QChar(RequestState::Done);
}

// Letters are case sensitive: "w" and "z" are enrolment checks like "W" and "Z", while "x" and "y"
// have no case here and come out as Unknown. Empty is kept apart from Unknown because the
// dispatcher returns no state for the first and NotPerformed for the second.
CheckRoutineKind RoutineKindOf(QChar type)
{
    switch (type.unicode()) {
    case 0:
        return CheckRoutineKind::Empty;
    case u'A':
        return CheckRoutineKind::HonoursAverage;
    case u'B':
        return CheckRoutineKind::ScholarshipAverage;
    case u'C':
        return CheckRoutineKind::RecomputeFulfilled;
    case u'F':
        return CheckRoutineKind::StudyFees;
    case u'K':
        return CheckRoutineKind::KlpDeadlines;
    case u'L':
        return CheckRoutineKind::LastExamTerm;
    case u'N':
    case u'O':
    case u'P':
        return CheckRoutineKind::StudyProgress;
    case u'R':
    case u'T':
    case u'r':
    case u't':
        return CheckRoutineKind::RequisitesForTerm;
    case u'S':
        return CheckRoutineKind::StateExamConditions;
    case u'U':
        return CheckRoutineKind::EnrolSubject;
    case u'W':
    case u'X':
    case u'Y':
    case u'Z':
    case u'w':
    case u'z':
        return CheckRoutineKind::Enrolment;
    default:
        return CheckRoutineKind::Unknown;
    }
}

// For the other kinds the dispatcher answers a request without a study itself, so their routines
// can count on the study fields having been read from a joined row.
bool RunsWithoutStudy(CheckRoutineKind kind) { return kind == CheckRoutineKind::StudyFees; }

// Empty for a type that is not a requisite check, unlike TermWatchType, which falls back to "Z".
QString RequisiteKindLetter(QChar type)
{
    if (type == u'R' || type == u'r')
        return QStringLiteral("Z");
    if (type == u'T' || type == u't')
        return QStringLiteral("K");
    return {};
}

QString RequisiteKindWord(QChar type)
{
    if (type == u'R' || type == u'r')
        return QStringLiteral("zápočtu");
    if (type == u'T' || type == u't')
        return QStringLiteral("zkoušky");
    return {};
}

// The request's year is compared as text with the study's year SSKR. With SSKR 2024 and SROC 2,
// PKSKR "2024" gives "2"; PKSKR "2025" gives SNROC when it is filled, else "3". A year of study
// that is not a number was read as 0, so the last fallback then gives "1".
QString EnrolmentYearOfStudy(const CheckRequest& r)
{
    if (r.PKSKR == QString::number(r.SSKR))
        return QString::number(r.SROC);
    if (!r.SNROC.isEmpty())
        return r.SNROC;
    return QString::number(r.SROC + 1);
}

// Empty for an empty type and for study fees, which DispatcherLogsDescription also keeps out of
// the log. Term requisites show PKTERMINID, whereas the other kinds with a term show PKTERMIN.
QString DescriptionLine(const CheckRequest& r)
{
    const QString type = stateText(r.PKTYP);
    switch (RoutineKindOf(r.PKTYP)) {
    case CheckRoutineKind::Empty:
    case CheckRoutineKind::StudyFees:
        return {};
    case CheckRoutineKind::Unknown:
        return QStringLiteral("Neznámá kontrola ") + type + QStringLiteral(": STUDIUM.SIDENT = ")
               + QString::number(r.PKSIDENT) + r.idText;
    case CheckRoutineKind::HonoursAverage:
    case CheckRoutineKind::ScholarshipAverage:
        return QStringLiteral("Kontrola ") + type + studyPart(r);
    case CheckRoutineKind::RecomputeFulfilled:
        return QStringLiteral("Přepočet splněno celkem") + studyPart(r);
    case CheckRoutineKind::KlpDeadlines:
        return QStringLiteral("Zápis KLP") + studyPart(r) + QStringLiteral(" - Termín: ")
               + r.PKTERMIN;
    case CheckRoutineKind::LastExamTerm:
        return QStringLiteral("Kontrola k poslednímu termínu zkoušky") + studyPart(r)
               + QStringLiteral(" - Plán: ") + r.SPLAN + yearSemSubject(r);
    case CheckRoutineKind::StudyProgress:
        return QStringLiteral("Kontrola plnění ") + type + studyPart(r)
               + QStringLiteral(" - Termín: ") + r.PKTERMIN;
    case CheckRoutineKind::RequisitesForTerm:
        return QStringLiteral("Kontrola rekvizit ") + RequisiteKindWord(r.PKTYP) + studyPart(r)
               + QStringLiteral(" - Termín: ") + r.PKTERMINID + yearSemSubject(r);
    case CheckRoutineKind::StateExamConditions:
        return QStringLiteral("Kontrola plnění S") + studyPart(r) + QStringLiteral(" - Termín: ")
               + r.PKTERMIN;
    case CheckRoutineKind::EnrolSubject:
        return QStringLiteral("Zápis předmětu do ZKOUS na žádost studenta") + studyPart(r)
               + yearSemSubject(r);
    case CheckRoutineKind::Enrolment:
        return QStringLiteral("Lumorad ") + type + studyPart(r);
    }
    return {};
}

// The kinds under the default branch get a description from the dispatcher only when the request
// has no study, since their routine is then not run. Unknown and study-less requests are logged on
// their early returns in DispatchCheckRequest, before this rule is asked.
bool DispatcherLogsDescription(const CheckRequest& r)
{
    switch (RoutineKindOf(r.PKTYP)) {
    case CheckRoutineKind::Empty:
    case CheckRoutineKind::StudyFees:
        return false;
    case CheckRoutineKind::Unknown:
    case CheckRoutineKind::HonoursAverage:
    case CheckRoutineKind::ScholarshipAverage:
    case CheckRoutineKind::RecomputeFulfilled:
    case CheckRoutineKind::LastExamTerm:
        return true;
    default:
        return r.noStudy;
    }
}

// The average is used by the two average checks and the fee sentence by study fees; other kinds
// ignore both. An empty line comes back for empty and unknown types.
QString ResultLine(const CheckRequest& r, QChar state, int average, const QString& feeSentence)
{
    const QString type = stateText(r.PKTYP);
    const QString R = stateText(state);
    switch (RoutineKindOf(r.PKTYP)) {
    case CheckRoutineKind::Empty:
    case CheckRoutineKind::Unknown:
        return {};
    case CheckRoutineKind::HonoursAverage:
    case CheckRoutineKind::ScholarshipAverage:
        return QStringLiteral("Výsledek kontroly ") + type + r.idText + QStringLiteral(": ") + R
               + QStringLiteral(", průměr ") + QString::number(average);
    // The outcome is given as a word instead of the state letter: "K" reads as recomputed, any
    // other state, the null one included, as not recomputed.
    case CheckRoutineKind::RecomputeFulfilled:
        return QStringLiteral("Splněno celkem") + r.idText + QStringLiteral(": ")
               + (state == u'K' ? QStringLiteral("přepočteno") : QStringLiteral("nepřepočteno"));
    // The comma belongs to the fee sentence, so a check without one ends at the state letter.
    case CheckRoutineKind::StudyFees:
        return QStringLiteral("Výsledek kontroly poplatků za studium") + r.idText
               + QStringLiteral(": ") + R
               + (feeSentence.isEmpty() ? QString() : QStringLiteral(", ") + feeSentence);
    case CheckRoutineKind::KlpDeadlines:
        return QStringLiteral("Výsledek kontroly lhůty KLP na ZQ") + r.idText + QStringLiteral(": ")
               + R;
    case CheckRoutineKind::LastExamTerm:
        return QStringLiteral("Výsledek kontroly k poslednímu termínu zkoušky") + r.idText
               + QStringLiteral(": ") + R;
    case CheckRoutineKind::StudyProgress:
        return QStringLiteral("Výsledek kontroly plnění ") + type + r.idText + QStringLiteral(": ")
               + R;
    case CheckRoutineKind::RequisitesForTerm:
        return QStringLiteral("Výsledek kontroly rekvizit") + r.idText + QStringLiteral(": ") + R;
    case CheckRoutineKind::StateExamConditions:
        return QStringLiteral("Výsledek kontroly záznamu o splnění podmínek SZ") + r.idText
               + QStringLiteral(": ") + R;
    case CheckRoutineKind::EnrolSubject:
        return QStringLiteral("Výsledek zápisu předmětu do ZKOUS") + r.idText + QStringLiteral(": ")
               + R;
    case CheckRoutineKind::Enrolment:
        return QStringLiteral("Výsledek kontroly zápisu ") + type + r.idText + QStringLiteral(": ")
               + R;
    }
    return {};
}

QString NotBuiltLine(const CheckRequest& r)
{
    return QStringLiteral("Kontrola typu ") + stateText(r.PKTYP) + studyPart(r)
           + QStringLiteral(" není v této verzi k dispozici, žádost zůstává čekající");
}

QString ResultNotStoredLine(const CheckRequest& r)
{
    return QStringLiteral("Výsledek žádosti nebyl uložen") + r.idText
           + QStringLiteral(", žádost zůstává čekající");
}

// A valid date is not enough: the zero date also stands for "no fee date" and must not reach the
// fee sentence or the day count.
bool HasFeeDate(const FeeOutcome& fee)
{
    return fee.feeDate.isValid() && fee.feeDate > ZeroDateTime();
}

// Whole days are compared, so a fee dated today still counts as to come. With today 10 March, a
// fee date of 10 March 08:00 gives "vznikne dne" even in the afternoon, and 9 March gives "vznikl
// dne".
QString FeeSentence(const QString& czechCaption, const QDateTime& feeDate, const QDate& today)
{
    const bool future = feeDate.date() >= today;
    return QStringLiteral("Poplatek za ") + czechCaption
           + (future ? QStringLiteral(" vznikne dne ") : QStringLiteral(" vznikl dne "))
           + ProgramDateTimeText(feeDate);
}

// Expects a fee that passed HasFeeDate, because both lines print the fee date.
FeeReportLines FeeReport(const FeeOutcome& fee, const QString& czechCaption,
                         const QString& englishCaption, const QDate& today, bool longerStudyNotice)
{
    FeeReportLines lines;
    lines.czech = FeeSentence(czechCaption, fee.feeDate, today);
    // The notice on the longer study needs the switch, the fee type "SDA" and a later date after
    // today. An invalid later date compares as earlier than any real day and so drops out here
    // too.
    if (longerStudyNotice && fee.feeType == QLatin1String("SDA") && fee.laterDate.date() > today) {
        // Days run from the fee date to the later date, not from today: 1 October 2024 to 1
        // October 2025 gives 365. Julian days leave the times of day out of the count.
        const qint64 days = fee.laterDate.date().toJulianDay() - fee.feeDate.date().toJulianDay();
        lines.czech += QStringLiteral(", poplatek za delší studium naběhne za ")
                       + QString::number(days) + QStringLiteral(" dní, tj. ")
                       + ProgramDateTimeText(fee.laterDate);
    }
    lines.english = QStringLiteral("Result of the check of study fees: The fee for ")
                    + englishCaption + QStringLiteral(" from ") + ProgramDateTimeText(fee.feeDate);
    return lines;
}

// The lambdas capture nothing: the session and the mail sender are looked up at each call. The
// table can therefore be built before a session exists, and a later change of either one is picked
// up.
CheckRoutines BuiltCheckRoutines()
{
    CheckRoutines routines;
    // The engine's average check has its own request and result types, so this slot translates
    // them. State and average are carried over; the error and the result text keep their defaults.
    routines.CheckHonoursAverage = [](const CheckRequest& request, DispatchContext& context) {
        RoutineOutcome out;
        const auto honours = engine::CheckHonoursAverage(
            RequireProgramSession(), engine::HonoursRequest{request.PKSIDENT, request.SFAK},
            engine::ReportPair{context.czechMemo, context.englishMemo});
        out.state = honours.state;
        out.average = honours.average;
        return out;
    };
    routines.CheckScholarshipAverage = [](const CheckRequest& request, DispatchContext& context) {
        return CheckScholarshipAverage(RequireProgramSession(), request, context);
    };
    routines.CheckRecomputeFulfilled = [](const CheckRequest& request, DispatchContext& context) {
        return CheckRecomputeFulfilled(RequireProgramSession(), request, context);
    };
    routines.CheckStudyFees = [](const CheckRequest& request, DispatchContext& context) {
        return CheckStudyFees(RequireProgramSession(), request, context);
    };
    routines.CheckLastExamTerm = [](const CheckRequest& request, DispatchContext& context) {
        return CheckLastExamTerm(RequireProgramSession(), request, context);
    };
    routines.CheckStudyProgress = [](const CheckRequest& request, DispatchContext& context) {
        return CheckStudyProgress(RequireProgramSession(), request, context);
    };
    routines.EnrolSubjectOnRequest = [](const CheckRequest& request, DispatchContext& context) {
        return EnrolSubjectOnRequest(RequireProgramSession(), request, context);
    };
    routines.CheckRequisitesForTerm = [](const CheckRequest& request, DispatchContext& context) {
        return CheckRequisitesForTerm(RequireProgramSession(), request, context, Maily);
    };
    routines.CheckEnrolment = [](const CheckRequest& request, DispatchContext& context) {
        return CheckEnrolment(RequireProgramSession(), request, context, Maily);
    };
    routines.WriteKlpDeadlines = [](const CheckRequest& request, DispatchContext& context) {
        return WriteKlpDeadlines(RequireProgramSession(), request, context);
    };
    routines.WriteStateExamConditions = [](const CheckRequest& request, DispatchContext& context) {
        return WriteStateExamConditions(RequireProgramSession(), request, context);
    };
    routines.UpdateStateExamParts = [](const CheckRequest& request, DispatchContext&) {
        return UpdateStateExamParts(RequireProgramSession(), request);
    };
    return routines;
}

// Null means that nothing can be called, be it a kind without a routine or a slot left unset. The
// pointer leads into the given table, which must outlive its use.
const CheckRoutine* RoutineFor(const CheckRoutines& routines, CheckRoutineKind kind)
{
    const CheckRoutine* slot = nullptr;
    switch (kind) {
    case CheckRoutineKind::Empty:
    case CheckRoutineKind::Unknown:
        return nullptr;
    case CheckRoutineKind::HonoursAverage:
        slot = &routines.CheckHonoursAverage;
        break;
    case CheckRoutineKind::ScholarshipAverage:
        slot = &routines.CheckScholarshipAverage;
        break;
    case CheckRoutineKind::RecomputeFulfilled:
        slot = &routines.CheckRecomputeFulfilled;
        break;
    case CheckRoutineKind::StudyFees:
        slot = &routines.CheckStudyFees;
        break;
    case CheckRoutineKind::KlpDeadlines:
        slot = &routines.WriteKlpDeadlines;
        break;
    case CheckRoutineKind::LastExamTerm:
        slot = &routines.CheckLastExamTerm;
        break;
    case CheckRoutineKind::StudyProgress:
        slot = &routines.CheckStudyProgress;
        break;
    case CheckRoutineKind::RequisitesForTerm:
        slot = &routines.CheckRequisitesForTerm;
        break;
    case CheckRoutineKind::StateExamConditions:
        slot = &routines.WriteStateExamConditions;
        break;
    case CheckRoutineKind::EnrolSubject:
        slot = &routines.EnrolSubjectOnRequest;
        break;
    case CheckRoutineKind::Enrolment:
        slot = &routines.CheckEnrolment;
        break;
    }
    return slot && *slot ? slot : nullptr;
}

// KLP deadlines and state exam conditions need two slots, their own and UpdateStateExamParts. The
// dispatcher calls the second without testing it, so this check is what keeps an unset slot from
// being called.
bool IsBuilt(const CheckRoutines& routines, CheckRoutineKind kind)
{
    if (!RoutineFor(routines, kind))
        return false;
    if (kind == CheckRoutineKind::KlpDeadlines || kind == CheckRoutineKind::StateExamConditions)
        return static_cast<bool>(routines.UpdateStateExamParts);
    return true;
}

// Keeps the order of kRequestTypes, which must end with a null character. A table without
// UpdateStateExamParts, for example, leaves out "K" and "S" even when their own routines are set.
QString ProcessedRequestTypes(const CheckRoutines& routines)
{
    QString types;
    for (const char16_t* t = kRequestTypes; *t; ++t)
        if (IsBuilt(routines, RoutineKindOf(QChar(*t))))
            types += QChar(*t);
    return types;
}

DispatchResult DispatchCheckRequest(const CheckRequest& r, const CheckRoutines& routines,
                                    DispatchContext& ctx)
{
    const auto log = [&ctx](const QString& line) {
        if (ctx.log)
            ctx.log(line);
    };
    // With a result hook the line goes there and not to the ordinary log; without one it falls
    // back to the log.
    const auto logResult = [&ctx, &log](const QString& line) {
        if (ctx.logResult)
            ctx.logResult(line);
        else
            log(line);
    };
    // An error raises the flag and is shown, but does not end the dispatch: the result line is
    // still written and the routine's state still returned.
    const auto failed = [&ctx](const std::optional<QString>& error) {
        if (!error)
            return;
        ctx.errorFlag = true;
        if (ctx.showError)
            ctx.showError(*error);
    };

    const CheckRoutineKind kind = RoutineKindOf(r.PKTYP);
    switch (kind) {
    case CheckRoutineKind::Empty:
        return {};
    // An unknown type is closed as NotPerformed rather than left waiting. It gets no result line,
    // as ResultLine has no text for it.
    case CheckRoutineKind::Unknown:
        engine::AddReportLine(ctx.czechMemo, QStringLiteral("Neznámá kontrola"));
        log(DescriptionLine(r));
        return {QChar(RequestState::NotPerformed), {}};
    default:
        break;
    }

    // Stands before the test for a built routine, so a request without a study is closed as
    // NotPerformed even when its routine is missing, instead of waiting for one that could not
    // judge it.
    if (r.noStudy && !RunsWithoutStudy(kind)) {
        const QChar state(RequestState::NotPerformed);
        log(DescriptionLine(r));
        logResult(ResultLine(r, state, 0));
        return {state, {}};
    }

    // Rolled back untouched: it stays waiting for a build that carries its routine.
    if (!IsBuilt(routines, kind)) {
        // A request left waiting can be dispatched again, so the set of reported ids keeps this
        // line to one per request. Without the set it is logged at each attempt.
        if (!ctx.notBuiltReported || !ctx.notBuiltReported->contains(r.requestId)) {
            log(NotBuiltLine(r));
            if (ctx.notBuiltReported)
                ctx.notBuiltReported->insert(r.requestId);
        }
        return {};
    }

    if (DispatcherLogsDescription(r))
        log(DescriptionLine(r));

    // The pointer is not tested because IsBuilt has already ruled out null. An exception from the
    // routine is not caught here and passes to the caller.
    const RoutineOutcome outcome = (*RoutineFor(routines, kind))(r, ctx);
    failed(outcome.error);

    // Runs after the routine whatever its state or error, and its own error is reported
    // separately.
    if (kind == CheckRoutineKind::KlpDeadlines || kind == CheckRoutineKind::StateExamConditions)
        failed(routines.UpdateStateExamParts(r, ctx));

    QString feeSentence;
    // A fee without a date did not arise on day 0: its routine reported why instead.
    if (kind == CheckRoutineKind::StudyFees && !HasFeeDate(outcome.fee)) {
        // The failure text takes the place of the fee sentence in the result line; no fee line is
        // added to the memos.
        feeSentence = outcome.fee.failure;
    } else if (kind == CheckRoutineKind::StudyFees) {
        // The context's hook, when set, replaces the engine's captions. Mode 2 supplies the Czech
        // caption and mode 6 the English one.
        const auto caption = [&](int mode) {
            return ctx.feeTypeText
                       ? ctx.feeTypeText(outcome.fee.feeType, outcome.fee.secondCode, mode)
                       : engine::FeeTypeText(outcome.fee.feeType, outcome.fee.secondCode, mode);
        };
        const QString czech = caption(2);
        const FeeReportLines lines =
            FeeReport(outcome.fee, czech, caption(6), ctx.today,
                      SessionSwitchOn(ctx.featureSwitches, QStringLiteral("15541-0")));
        engine::AddReportLine(ctx.czechMemo, lines.czech);
        engine::AddReportLine(ctx.englishMemo, lines.english);
        // Built anew rather than taken from the Czech report line, which may carry the notice on
        // the longer study; the result line shows the plain sentence.
        feeSentence = FeeSentence(czech, outcome.fee.feeDate, ctx.today);
    }

    logResult(ResultLine(r, outcome.state, outcome.average, feeSentence));
    return {outcome.state, outcome.resultText};
}

}  // namespace lumo
