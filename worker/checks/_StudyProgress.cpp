/*
 * Checks whether a study meets the conditions of a term and records the consequences in its
 * STUDIUM row. CheckStudyProgress first settles year, term and plan, then gets a result from the
 * engine, and from it collects column assignments, deferred parameter bindings and messages. The
 * Choose functions decide the next state and group without touching the database. The UPDATE is
 * formed only when the whole set is complete, so a failure while collecting leaves that statement
 * unsent. Success messages reach the report after the writing, never before it.
 */
#include "worker/checks/_StudyProgress.h"

#include "engine/calc/StateExam.h"
#include "engine/calc/StudyCalc.h"
#include "engine/checks/CheckTerms.h"
#include "engine/driver/StudyCheck.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/routines/_PROC_db.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/util/_PROC_text.h"

#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"
#include "platform/db/OraTypes.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace lumo {

using namespace Qt::StringLiterals;

namespace {

const QString kStateExamFaculties =
    u"*11130*11140*11150*11160*11220*11230*11260*11410*11510**94000*94110*94120*94900**75900*"_s;
const QString kYearGroupFaculties = u"*11110*22000*22310*22320*22330*22340*22900*"_s;
// Years 1 to 6 are listed both plain and with Z, 7 to 11 only plain. The stars delimit the items,
// which keeps 1 and 11 apart.
const QString kCutOffTerms = u"*1*1Z*2*2Z*3*3Z*4*4Z*5*5Z*6*6Z*7*8*9*10*11*"_s;
const QString kPlanQueryFailed = u"Chyba při dotazu na plán dle SOBORSPEC: "_s;
const QString kSavepoint = u"STUDY_PROGRESS"_s;

QString dayText(const QDateTime& value) { return value.date().toString(u"dd.MM.yyyy"_s); }

// U counts as passed here and so allows the enrolment entry, but the later choice of a new study
// state accepts only S, D and O.
bool passed(QChar result)
{
    return result == u'D' || result == u'O' || result == u'S' || result == u'U';
}

// These codes decide whether SCVYSLSZ may be written or cleared; any other code counts as not
// final.
bool isFinalCode(const QString& code) { return code == u"4"_s || code == u"F"_s || code == u"="_s; }

// The null QChar stands for an empty text, because at(0) on an empty string is out of range.
QChar firstLetter(const QString& text) { return text.isEmpty() ? QChar() : text.at(0); }

// The two lines at the top of a type-N report that receive the outcome messages.
class ReservedLines {
public:
    // The two empty lines go in before the check adds its own lines, so the outcome can be put
    // above a report whose length is not yet known. If the request fails before a message is put,
    // they stay empty. Without reserve the object does nothing, and put() is silent too.
    ReservedLines(DispatchContext& ctx, bool reserve) : ctx_(ctx), reserved_(reserve)
    {
        if (!reserved_)
            return;
        for (QStringList* list : {ctx_.czechMemo, ctx_.englishMemo})
            if (list)
                list->insert(0, 2, QString());
    }
    // The next reserved line gets the message; beyond the two the message is appended.
    void put(const ProgressMessage& message)
    {
        if (!reserved_)
            return;
        const auto set = [this](QStringList* list, const QString& text) {
            if (!list)
                return;
            // The size test guards a list that has become shorter than the reserved part; its
            // message is appended instead.
            if (next_ < 2 && next_ < list->size())
                (*list)[next_] = text;
            else
                list->append(text);
        };
        set(ctx_.czechMemo, message.czech);
        set(ctx_.englishMemo, message.english);
        // Advanced once per message and not per list, so the Czech and the English text of a
        // message take the same line number.
        ++next_;
    }

private:
    DispatchContext& ctx_;
    bool reserved_;
    qsizetype next_ = 0;
};

// One assignment of the study update: the column and its value's expression (a bound name, NULL
// or a subquery).
struct Assignment {
    QString column;
    QString expression;
};

struct PlanBySpecialization {
    bool found = false;
    QString termChoice;  // KTERMIN_VOLBA_SPEC
    QString plan;
    bool several = false;
};

// Looks for the plans that match the study's faculty, kind, form, chosen field, specialization and
// admission year. One match gives its KOD; several give the study's present SPLAN with the several
// flag set. With no match the GROUP BY yields no row, so found stays false. An empty optional
// means the query failed and error holds the reason.
std::optional<PlanBySpecialization> planBySpecialization(ora::TOraSession& session, int sident,
                                                         QString& error)
{
    ora::TOraQuery q(&session);
    q.SQL() = QStringList{
        u"select f.KTERMIN_VOLBA_SPEC,"_s,
        u"       case when count(*) = 1 then max(p.KOD) else s.SPLAN end PLANK,"_s,
        u"       case when count(*) > 1 then 1 else 0 end SEVERAL"_s,
        u"  from PLANY p, STUDIUM s, FDOPARAM f"_s,
        u" where s.SIDENT = :SIDENT and f.FID = s.SFID"_s,
        u"   and p.FAKULTA = s.SFAK and p.DRUH = s.SDRUH and p.FST = s.SFST"_s,
        u"   and p.OBOR = s.SOBORSPEC"_s,
        u"   and coalesce(p.SPEC, '---') = coalesce(s.SSPECPUL1, '---')"_s,
        u"   and s.SROKP between coalesce(p.LOD, 1348) and coalesce(p.LDO, 9999)"_s,
        u"   and s.SNOBOR1 like '%0000'"_s,
        u" group by f.KTERMIN_VOLBA_SPEC, s.SPLAN, s.SOBORSPEC"_s,
    };
    q.ParamByName(u"SIDENT"_s).SetAsInteger(sident);
    try {
        q.Open();
    } catch (const ora::EDatabaseError& e) {
        // A lost connection is passed on, since nothing after it could run on this session; other
        // database errors become a text and the caller goes on.
        if (e.connectionLost())
            throw;
        error = kPlanQueryFailed + e.message();
        return std::nullopt;
    }
    PlanBySpecialization out;
    if (q.Eof())
        return out;
    out.found = true;
    out.termChoice = q.FieldByName(u"KTERMIN_VOLBA_SPEC"_s).AsString();
    out.plan = q.FieldByName(u"PLANK"_s).AsString();
    out.several = q.FieldByName(u"SEVERAL"_s).AsInteger() != 0;
    return out;
}

}  // namespace

// The study's SSKR is the year, except that faculty 11410 with 2009 is checked as 2010.
int StudyProgressStudyYear(const CheckRequest& r)
{
    if (r.SFAK == u"11410"_s && r.SSKR == 2009)
        return 2010;
    return r.SSKR;
}

// A type P request may name its own year in PKSKR; "---" means that it names none, and a text that
// is no number gives 0. Otherwise a study in state P takes the current academic year, and all
// others take the year of StudyProgressStudyYear.
int StudyProgressCheckYear(const CheckRequest& r)
{
    if (r.PKTYP == u'P' && r.PKSKR != u"---"_s) {
        bool ok = false;
        const int year = r.PKSKR.trimmed().toInt(&ok);
        return ok ? year : 0;
    }
    if (r.SSTAV == u"P"_s)
        return r.currentYear;
    return StudyProgressStudyYear(r);
}

QString StudyProgressTerm(const CheckRequest& r)
{
    // The engine's label gives the term of the study year; semester 1 adds Z, so a label of 2
    // becomes 2Z.
    QString term = engine::YearSemesterLabel(false, false, r.SROC, {}).term;
    if (r.PKSEM == u'1')
        term += u'Z';
    return term;
}

bool CutOffAppliesTo(const QString& term) { return InStarList(term, kCutOffTerms); }

// Works on values alone, so each case can be followed by hand. For result S, state V running on,
// study year 2 and maximum 3, the state stays V and the year becomes 3. For result O with state S,
// the state becomes O and the advance flag is not set by any branch.
NextStudyState ChooseNextStudyState(QChar result, QChar state, bool stateVExpired, bool stateRunsOn,
                                    bool setStudyingOnD, int studyYear, int maxYear)
{
    NextStudyState next;
    next.nextYear = studyYear;
    // An expired V wins over every result: even D or O leaves the state V here, because the result
    // is looked at only in the other branch.
    if (stateVExpired && state == u'V') {
        next.state = u'V';
        next.advance = true;
    } else {
        if (result == u'O') {
            next.state = u'O';
        } else if ((state == u'V' || state == u'R') && stateRunsOn) {
            // Both V and R are kept while the state runs on, but only V moves the study year
            // forward.
            next.state = state;
            next.advance = state == u'V';
        } else {
            next.state = u'S';
            next.advance = true;
        }
        // This comes last in the branch so that D replaces whichever state was chosen above, while
        // the advance flag set there stays in force.
        if (result == u'D' && !setStudyingOnD)
            next.state = u'D';
    }
    // The year never passes the maximum: study year 3 with maximum 3 stays 3, and an unreadable
    // maximum, given as 0, keeps the year too.
    if (next.advance && maxYear > studyYear)
        next.nextYear = studyYear + 1;
    return next;
}

// Mode 1 carries the group over, except that faculty 11150 keeps a group already planned. Mode 2
// renumbers it for the listed faculties. Any other mode returns the default-constructed choice.
NextStudyGroup ChooseNextStudyGroup(int mode, const QString& faculty, const QString& group,
                                    int nextYear)
{
    NextStudyGroup out;
    if (mode == 1) {
        if (faculty == u"11150"_s)
            out.kind = NextStudyGroup::Kind::KeepPlannedElseGroup;
        else
            out = {NextStudyGroup::Kind::Value, group};
    } else if (mode == 2) {
        bool numeric = false;
        const int value = group.toInt(&numeric);
        // Only a numeric group above 99 has its first character replaced by the new year: group
        // 203 with year 3 becomes 303. A group such as 12 or A03 is carried over unchanged.
        if (InStarList(faculty, kYearGroupFaculties) && numeric && value > 99)
            out = {NextStudyGroup::Kind::Value, QString::number(nextYear) + group.mid(1)};
        else
            out = {NextStudyGroup::Kind::Value, group};
    }
    return out;
}

ProgressMessage EnrolledMessage(const QDateTime& requestDate)
{
    const QString day = dayText(requestDate);
    return {day + u": Zápis do dalšího úseku studia proběhl úspěšně."_s,
            day + u": You have succesfully enrolled in the next semester."_s};
}

ProgressMessage NewStateSetMessage(const QDateTime& requestDate)
{
    const QString day = dayText(requestDate);
    return {day + u": Nový studijní stav byl nastaven."_s,
            day + u": New study state was set up."_s};
}

// A null maxEnd leaves the end of the maximum study time out of both texts.
ProgressMessage NewStateUnchangedMessage(const QDateTime& requestDate, const QDateTime* maxEnd)
{
    const QString day = dayText(requestDate);
    ProgressMessage m{day + u": Nový studijní stav nezměněn. "_s,
                      day + u": New study state have not been changed. "_s};
    if (maxEnd) {
        m.czech += u"Datum konce maximální doby studia: "_s + dayText(*maxEnd);
        m.english += u"End date of maximum length of time of study: "_s + dayText(*maxEnd);
    }
    return m;
}

ProgressMessage NotFulfilledMessage()
{
    return {
        u"Nesplňujete podmínky pro postup do dalšího úseku studia, nemůžete být zapsáni."_s,
        u"You have not passed the semester assessment therefore you cannot enroll in the next semester."_s};
}

// Runs one request of type P, N or O from preparation to writing. P reports a check and may store
// a state-exam code; N and O store the semester's result, and N alone can also enrol the student
// and plan the next state. Database errors in the statements handled here become an outcome with
// state Error, while a lost connection is thrown on to the caller.
RoutineOutcome CheckStudyProgress(ora::TOraSession& session, const CheckRequest& r,
                                  DispatchContext& ctx, int lockWaitMs)
{
    RoutineOutcome out;
    // Starting from Error lets every early return below end the request as failed without setting
    // the state again.
    out.state = QChar(RequestState::Error);
    const engine::ReportPair report{ctx.czechMemo, ctx.englishMemo};
    // Static, so the reference stays valid when the request brings no parameters; the default
    // values of TParamsF then apply.
    static const TParamsF kNoParams{};
    const TParamsF& params = r.params ? *r.params : kNoParams;
    const QChar type = r.PKTYP;
    const bool semesterCheck = type == u'N' || type == u'O';
    const QString sident = QString::number(r.PKSIDENT);
    // Sets the state anew because later callers run after the check has already replaced the
    // initial Error. The outcome is captured by reference and returned as a copy.
    const auto fail = [&](const QString& czech, const QString& english) {
        report.add(czech, english);
        out.state = QChar(RequestState::Error);
        return out;
    };

    // --- preparation
    const int checkYear = StudyProgressCheckYear(r);
    QString plan = r.SPLAN;
    QString termChoice, specializationNote, queryError;
    QString term = r.PKTERMIN;
    bool current = true;
    // Only N and O derive their term from the study year and semester; P keeps the term named in
    // the request.
    if (semesterCheck) {
        term = StudyProgressTerm(r);
        bool ok = false;
        int requestYear = r.PKSKR.trimmed().toInt(&ok);
        if (!ok)
            requestYear = 0;
        // A request year below the check year means the student has moved on already. With check
        // year 2024 a request for 2023 is not current. An unreadable request year counts as 0 and
        // so is not current either.
        current = requestYear >= checkYear;
        // The plan is looked up anew only if a field is chosen that differs from the present one.
        // If the query fails or finds nothing, the check goes on with SPLAN.
        if (current && !r.SOBORSPEC.isEmpty() && r.SOBORSPEC != r.SOBOR) {
            if (const auto chosen = planBySpecialization(session, r.PKSIDENT, queryError);
                chosen && chosen->found) {
                // Kept for the writing part: the field switch happens only when this term equals
                // the term being checked.
                termChoice = chosen->termChoice;
                // The query has returned the present SPLAN in this case, so the reader is told
                // that no plan could be chosen and the check still has one to work with.
                if (chosen->several) {
                    report.add({}, {});
                    report.add(u"Nelze určit plán pro specializaci "_s + r.SOBORSPEC,
                               u"No plan can be determined for the specialization "_s
                                   + r.SOBORSPEC);
                    report.add({}, {});
                }
                plan = chosen->plan;
            }
            if (plan != r.SPLAN) {
                specializationNote = u" (na základě zvolené specializace "_s + r.SOBORSPEC
                                     + u" kontrola provedena pro plán: "_s + plan + u')';
                report.add({}, {});
                // mid(1) drops the leading space, which the note needs only where it follows the
                // plan in the log line.
                report.add(specializationNote.mid(1),
                           u"(based on the selected specialization "_s + r.SOBORSPEC
                               + u" check done for the plan: "_s + plan + u')');
                report.add({}, {});
            }
        }
    }

    WriteLogLine(LogFileName,
                 u"Kontrola plnění "_s + type + u" pro STUDIUM.SIDENT = "_s + sident + r.idText
                     + u" - Fakulta: "_s + r.SFAK + u" - Plán: "_s + r.SPLAN + specializationNote
                     + u" - Termín: "_s + term + u" - Druh: "_s
                     + (r.SDRUH.isNull() ? QString() : QString(r.SDRUH)) + u" - Ak. rok: "_s
                     + QString::number(checkYear) + u" - Kreditní: "_s
                     + (r.creditStudy ? u"ano"_s : u"ne"_s) + u" - Omezen počet podm. zápisů: "_s
                     + (RepeatEnrolmentRestricted.isNull() ? QString()
                                                           : QString(RepeatEnrolmentRestricted)));
    // The failed plan query is logged but does not end the request.
    if (!queryError.isEmpty())
        WriteLogLine(LogFileName, queryError);

    // The reason goes to the log alone; the request ends with the initial Error state, before the
    // check and before the reserved lines are inserted.
    if (!current) {
        WriteLogLine(LogFileName,
                     u"Kontrola neprovedena, student již postoupen (STUDIUM.SSKR > PZAPISK.SKR)."_s
                         + r.idText);
        return out;
    }

    // The semester digit names the columns of the update: anything else is refused before a
    // statement is formed.
    const QString semester = r.PKSEM.isNull() ? QString() : QString(r.PKSEM);
    // Column names cannot be bound as parameters, so the digit becomes part of the statement text;
    // only 1 and 2 may pass. Type P builds no such names and is not held to this.
    if (semesterCheck && semester != u"1"_s && semester != u"2"_s)
        return fail(u"Neplatný semestr žádosti: \""_s + semester + u'"',
                    u"The request's semester is not valid: \""_s + semester + u'"');

    // Must stand before the check, which appends to the same memos; only type N reserves lines.
    ReservedLines reserved(ctx, type == u'N');

    // --- the check
    QString resultText;
    engine::CheckResult result;
    bool checked = false;
    if (term == u"ABS"_s) {
        // For a completion the finally failed exam parts are read first. If there is such a
        // result, it becomes the result text, the check counts as not evaluated and the engine's
        // study check is skipped.
        ora::TOraQuery q(&session);
        const auto finalFailure = engine::CheckStateExamFinalFailure(q, r.PKSIDENT);
        if (finalFailure.failed)
            return fail(finalFailure.error,
                        u"The finally failed parts of the state examination could not be read"_s);
        if (finalFailure.value) {
            resultText = *finalFailure.value;
            result = engine::CheckResult::NotEvaluated;
            checked = true;
        }
    }
    engine::StudyCheckRequest check;
    check.studyId = r.PKSIDENT;
    // The plan chosen above, which may differ from the study's SPLAN.
    check.planCode = plan;
    check.term = term;
    check.faculty = r.SFAK;
    check.diplomaField = r.SDIPLOBOR;
    check.admissionYear = r.SROKP;
    check.financing = r.SFINANCE;
    check.creditStudy = r.creditStudy;
    check.inTransaction = r.inTransaction;
    check.studyKind = r.SDRUH;
    check.studyState = firstLetter(r.SSTAV);
    check.repeatRestricted = RepeatEnrolmentRestricted;
    check.studyYear = r.SROC;
    check.academicYear = checkYear;
    // Terms outside the list, such as ABS, run with the default cut-off.
    if (CutOffAppliesTo(term))
        check.cutOff = params.pmDRozhProPostup;
    if (!checked) {
        const engine::StudyCheckOutcome outcome = engine::RunStudyCheck(session, check, report);
        if (outcome.failure) {
            // The engine's failure words its own report; out still has state Error here, as it has
            // not been replaced yet.
            outcome.failure->report(report);
            return out;
        }
        result = outcome.result;
    }

    // The request's state.
    const bool completion = term == u"ABS"_s;
    out.state = FulfilmentRequestState(term, result);
    // The overall exam result is computed only for a fulfilled completion at the listed faculties.
    // A final failure found earlier is not evaluated rather than fulfilled, so its code is not
    // overwritten here.
    if (completion && result == engine::CheckResult(engine::CheckResult::Fulfilled)
        && InStarList(r.SFAK, kStateExamFaculties)) {
        ora::TOraQuery q(&session);
        const auto overall =
            engine::StateExamResult(q, r.SFAK, r.PKSIDENT, nullptr, false, false, resultText);
        if (overall.failed)
            return fail(overall.error,
                        u"The overall result of the state examination could not be computed"_s);
        resultText = overall.value.code;
    }

    if (type == u'P' && CutOffAppliesTo(term) && r.PKTERMINID == u"123"_s) {
        const QString hashes(49, u'#');
        report.add({}, {});
        report.add(hashes, hashes);
        report.add(QString(49, u'='), QString(49, u'='));
        report.add(hashes, hashes);
        report.add(
            u"Kontrola plnění podmínek pro konání jednotlivých částí státní závěrečné zkoušky"_s,
            u" Checking the fulfilled requirements for holding the several parts of the state final examination"_s);
        // A second run with the same study, plan and year, but with its own term and no cut-off.
        // Its findings are added to the report and its result is not used: the request's state
        // still comes from the first check, unless this run fails.
        engine::StudyCheckRequest parts = check;
        parts.term = u"S~!@#"_s;
        parts.cutOff = {};
        const engine::StudyCheckOutcome outcome = engine::RunStudyCheck(session, parts, report);
        if (outcome.failure) {
            outcome.failure->report(report);
            out.state = QChar(RequestState::Error);
            return out;
        }
    }
    out.resultText = resultText;

    // --- what the study record gets
    std::vector<Assignment> sets;
    QString changedColumns;
    // Values are bound only after the statement text is set, since the parameters do not exist
    // before. Each binder copies its name and value, because several come from variables of inner
    // blocks that are gone by then.
    std::vector<std::function<void(ora::TOraQuery&)>> values;
    const auto bindText = [&](const QString& name, const QString& value) {
        values.push_back(
            [name, value](ora::TOraQuery& q) { q.ParamByName(name).SetAsString(value); });
    };
    const auto bindDate = [&](const QString& name, const QDateTime& value) {
        values.push_back(
            [name, value](ora::TOraQuery& q) { q.ParamByName(name).SetAsDateTime(value); });
    };
    const auto bindInt = [&](const QString& name, qint64 value) {
        values.push_back(
            [name, value](ora::TOraQuery& q) { q.ParamByName(name).SetAsInteger(value); });
    };
    std::vector<ProgressMessage> messages;
    bool fieldSwitch = false;

    if (type == u'P') {
        // Only the completion learns the state-exam result; a year or a semester leaves the code
        // as it stands (an empty result text there is no result).
        const bool final = isFinalCode(resultText);
        // Written only when the code changes and either the new or the stored one is final. A
        // stored 4 with an empty new result is cleared; an empty stored code with a result of 2 is
        // left alone. Studies in state A are not touched.
        if (completion && r.SSTAV != u"A"_s && r.SCVYSLSZ != resultText
            && (final || isFinalCode(r.SCVYSLSZ))) {
            sets.push_back({u"SCVYSLSZ"_s, u":SCVYSLSZ"_s});
            bindText(u"SCVYSLSZ"_s, final ? resultText : QString());
            changedColumns = u"SCVYSLSZ"_s;
        }
    } else {
        // Not evaluated is stored as the letter N; every other result is stored as its own
        // character.
        const QChar written = result == engine::CheckResult(engine::CheckResult::NotEvaluated)
                                  ? QChar(u'N')
                                  : result.toChar();
        const QDate today = ctx.today.isValid() ? ctx.today : QDate::currentDate();
        // The semester digit picks the column, for example SSPLNIL1 and SDSPLNIL1 for semester 1,
        // while the parameter names stay the same. These two are set for N and O whether or not
        // the check was passed.
        sets.push_back({u"SSPLNIL"_s + semester, u":SSPLNIL"_s});
        bindText(u"SSPLNIL"_s, QString(written));
        sets.push_back({u"SDSPLNIL"_s + semester, u":SDSPLNIL"_s});
        bindDate(u"SDSPLNIL"_s, QDateTime(today, QTime(0, 0)));
        changedColumns = u"SSPLNIL"_s + semester + u", SDSPLNIL"_s + semester;

        const QChar R = result.toChar();
        if (type == u'N' && passed(R)) {
            const QString how = params.pmJakZapis;
            // D enrols, N plans a new state and O does both; any other value only stores the
            // result.
            if (how == u"D"_s || how == u"O"_s) {
                const bool winter = semester == u"1"_s;
                const QString column = winter ? u"SDZAPIS2"_s : u"SDNZAPIS"_s;
                if (params.pmZkZamekZapis) {
                    sets.push_back({u"SZAMSKRSEM"_s, u":SZAMSKRSEM"_s});
                    // Year and semester run together as one text: 2024 in winter gives 20241.
                    bindText(u"SZAMSKRSEM"_s,
                             QString::number(r.currentYear) + (winter ? u"1"_s : u"2"_s));
                }
                sets.push_back({column, u":ENROLLED"_s});
                bindDate(u"ENROLLED"_s, r.PKDT);
                changedColumns += u", "_s + (winter ? u"SDZapis2"_s : u"SDNZapis"_s);
                messages.push_back(EnrolledMessage(r.PKDT));
            }
            const QChar s = firstLetter(r.SSTAV);
            const bool stateKnown = s == u'D' || s == u'O' || s == u'R' || s == u'S' || s == u'V';
            // The next state is planned only after the summer semester, and only if none is
            // planned yet, so a repeated request does not overwrite an existing SNSTAV.
            if (semester == u"2"_s && (how == u"N"_s || how == u"O"_s) && stateKnown
                && r.SNSTAV.isEmpty() && (R == u'S' || R == u'D' || R == u'O')) {
                const auto maxLength = engine::MaxStudyLength(session, r.PKSIDENT);
                // A failure here returns before anything is written, so the check result and
                // enrolment date collected above are not stored either.
                if (maxLength.failed)
                    return fail(QString::fromUtf16(engine::kMaxStudyLengthFailed),
                                u"The end of the maximum length of study could not be computed."_s);
                bool ok = false;
                int maxYear = maxLength.value.maxYear.toInt(&ok);
                // An unreadable maximum year becomes 0, which the test below refuses, so no new
                // state is set.
                if (!ok)
                    maxYear = 0;
                // Compared as full date and time: a state ending at the very moment of the request
                // no longer runs on.
                const bool runsOn = r.SDOSTAV.isValid() && r.SDOSTAV > r.PKDT;
                const NextStudyState next = ChooseNextStudyState(
                    R, s, StudyStateVExpired, runsOn, params.pmNastavStudStav, r.SROC, maxYear);

                QDateTime stateDate;
                // With K the new state begins on the day of the request. Otherwise it begins with
                // the next academic year: pmAktSkr 2023 looks up the start of 2024.
                if (params.pmJakSDNStav == u"K"_s) {
                    stateDate = QDateTime(r.PKDT.date(), QTime(0, 0));
                } else {
                    const int year = params.pmAktSkr + 1;
                    const QDateTime start = HarDate(u"OD"_s, u"AKADSEM"_s, QString::number(year),
                                                    r.SFAK, u"sem = \"1\""_s);
                    // A calendar that cannot be read ends the request, whereas a calendar without
                    // an entry falls back to 1 October of that year. The two must stay apart, or a
                    // read error would pass as a missing entry.
                    if (start == HarDateFailed())
                        return fail(u"Nepodařilo se načíst začátek akademického roku "_s
                                        + QString::number(year)
                                        + u" z kalendáře, nový studijní stav nebyl nastaven."_s,
                                    u"The start of the academic year "_s + QString::number(year)
                                        + u" could not be read from the calendar, the new study"
                                          u" state was not set up."_s);
                    stateDate = start == HarDateNone() ? QDateTime(QDate(year, 10, 1), QTime(0, 0))
                                                       : QDateTime(start.date(), QTime(0, 0));
                }

                const QDateTime& maxEnd = maxLength.value.end;
                // The maximum study time must reach at least the day the new state begins; an end
                // on that same day is enough.
                const bool dateOk = maxEnd.isValid() && !engine::IsNoDate(maxEnd)
                                    && maxEnd.date() >= stateDate.date();
                // The year to be planned must also lie within the maximum. Study year 3 with
                // maximum 3 plans year 3 again and passes; with maximum 2 it does not.
                if (dateOk && maxYear >= next.nextYear && maxYear > 0) {
                    sets.push_back({u"SNSTAV"_s, u":SNSTAV"_s});
                    bindText(u"SNSTAV"_s, QString(next.state));
                    sets.push_back({u"SDNSTAV"_s, u":SDNSTAV"_s});
                    bindDate(u"SDNSTAV"_s, stateDate);
                    // When V continues as V, its present end date goes along. Any other case
                    // clears SDONSTAV, so no end date from an earlier plan remains.
                    if (s == u'V' && next.state == u'V' && r.SDOSTAV.isValid()) {
                        sets.push_back({u"SDONSTAV"_s, u":SDONSTAV"_s});
                        bindDate(u"SDONSTAV"_s, r.SDOSTAV);
                    } else {
                        sets.push_back({u"SDONSTAV"_s, u"NULL"_s});
                    }
                    sets.push_back({u"SNROC"_s, u":SNROC"_s});
                    bindInt(u"SNROC"_s, next.nextYear);
                    const NextStudyGroup group =
                        ChooseNextStudyGroup(params.pmPriprKruh, r.SFAK, r.SKRUH, next.nextYear);
                    switch (group.kind) {
                    case NextStudyGroup::Kind::Null:
                        sets.push_back({u"SNKRUH"_s, u"NULL"_s});
                        break;
                    case NextStudyGroup::Kind::KeepPlannedElseGroup:
                        // Oracle evaluates the right-hand side on the row as it was before the
                        // update, so an already planned group wins and the present group fills in
                        // only for NULL.
                        sets.push_back({u"SNKRUH"_s, u"coalesce(SNKRUH, SKRUH)"_s});
                        break;
                    case NextStudyGroup::Kind::Value:
                        sets.push_back({u"SNKRUH"_s, u":SNKRUH"_s});
                        bindText(u"SNKRUH"_s, group.value);
                        break;
                    }
                    // The specialization waiting in SSPECPUL1 becomes the current one and its
                    // waiting place is emptied in the same statement.
                    if (!r.SSPECPUL1.isEmpty()) {
                        sets.push_back({u"SSPEC"_s, u":SSPEC"_s});
                        bindText(u"SSPEC"_s, r.SSPECPUL1);
                        sets.push_back({u"SSPECPUL1"_s, u"NULL"_s});
                    }
                    // The chosen field takes effect only when the term just checked is the one at
                    // which the faculty lets the choice apply. termChoice is empty unless the plan
                    // lookup found a row.
                    if (!r.SOBORSPEC.isEmpty() && !termChoice.isEmpty() && termChoice == term) {
                        if (r.SOBOR != r.SOBORSPEC) {
                            fieldSwitch = true;
                            // Bound once, although the name occurs in several expressions below.
                            bindText(u"NEWOBOR"_s, r.SOBORSPEC);
                            // The aggregate returns exactly one row: the FID for a single match,
                            // and NULL for none or several instead of an arbitrary one.
                            sets.push_back(
                                {u"SFID"_s,
                                 u"(select case when count(*) = 1 then max(f.FID) end"
                                 u" from FDOPARAM f where f.OBOR = :NEWOBOR and f.FST = STUDIUM.SFST"
                                 u" and f.DRUH = STUDIUM.SDRUH and f.FAKULTA = STUDIUM.SFAK)"_s});
                            sets.push_back({u"SOBOR"_s, u":NEWOBOR"_s});
                            sets.push_back({u"SDOBOR"_s, u":ENTERED"_s});
                            bindDate(u"ENTERED"_s, r.PKDT);
                            sets.push_back(
                                {u"SNOBOR1"_s,
                                 u"(select o.NOBOR1 from OBOR o where o.KOD = :NEWOBOR)"_s});
                            sets.push_back(
                                {u"SNOBOR2"_s,
                                 u"(select o.NOBOR2 from OBOR o where o.KOD = :NEWOBOR)"_s});
                            // Uses the same matching as planBySpecialization. SSPECPUL1 is set to
                            // NULL by this very statement, but the subquery still sees its old
                            // value, so the order of the assignments does not matter.
                            sets.push_back(
                                {u"SPLAN"_s,
                                 u"(select case when count(*) = 1 then max(p.KOD) end"
                                 u" from PLANY p where p.FAKULTA = STUDIUM.SFAK"
                                 u" and p.DRUH = STUDIUM.SDRUH and p.FST = STUDIUM.SFST"
                                 u" and p.OBOR = :NEWOBOR"
                                 u" and coalesce(p.SPEC, '---') = coalesce(STUDIUM.SSPECPUL1, '---')"
                                 u" and STUDIUM.SROKP between coalesce(p.LOD, 1348)"
                                 u" and coalesce(p.LDO, 9999))"_s});
                        }
                        sets.push_back({u"SOBORSPEC"_s, u"NULL"_s});
                    }
                    messages.push_back(NewStateSetMessage(r.PKDT));
                } else {
                    messages.push_back(
                        NewStateUnchangedMessage(r.PKDT, dateOk ? &maxEnd : nullptr));
                }
            }
        } else if (type == u'N') {
            messages.push_back(NotFulfilledMessage());
        }
    }

    // --- writing: the update and the history row stand or fall together
    if (!sets.empty()) {
        QStringList assignments;
        for (const Assignment& a : sets)
            assignments << a.column + u" = "_s + a.expression;
        ora::TOraQuery q(&session);
        q.SQL() = QStringList{
            u"Update STUDIUM set "_s + assignments.join(u", "_s),
            u"   , SKDO = 'LUMO', SDT = sysdate"_s,
            u" where SIDENT = :SIDENT"_s,
        };
        for (const auto& bind : values)
            bind(q);
        q.ParamByName(u"SIDENT"_s).SetAsInteger(r.PKSIDENT);

        // A savepoint belongs to an open transaction. Rolling back to it takes back this study's
        // change and keeps the earlier work of the same transaction.
        const bool savepoint = session.InTransaction();
        if (savepoint)
            session.Savepoint(kSavepoint);
        const auto undo = [&] {
            if (savepoint)
                session.RollbackToSavepoint(kSavepoint);
        };
        try {
            // The wait for a row locked by another session is limited by lockWaitMs, so one open
            // record does not hold up the whole pass.
            WithBoundedLockWait(session, lockWaitMs, [&q] { q.Execute(); });
        } catch (const ora::EDatabaseError& e) {
            if (e.connectionLost())
                throw;
            undo();
            out.error = e.message();
            WriteLogLine(LogFileName, u"Chyba update STUDIUM "_s + r.idText, e.message());
            // For type N the failure goes to the reserved line at the top. For the other types
            // put() does nothing, so the report gets the line below. The collected success
            // messages are skipped by the return.
            reserved.put({u"Změnu studia se nepodařilo uložit: "_s + e.message(),
                          u"The change of the study could not be saved: "_s + e.message()});
            if (type != u'N')
                report.add(u"Změnu studia se nepodařilo uložit: "_s + e.message(),
                           u"The change of the study could not be saved: "_s + e.message());
            out.state = QChar(RequestState::Error);
            return out;
        }
        WriteLogLine(LogFileName, u"Změna STUDIUM: "_s + changedColumns + r.idText);

        if (fieldSwitch) {
            QStringList historyErrors;
            engine::HistInsert row;
            row.htab = u'S';
            row.hident = r.PKSIDENT;
            row.htyp = u"M"_s;
            row.hpodtyp = u"O"_s;
            row.hdatum = engine::HistDate::At(r.PKDT);
            // The history keeps the field being left, taken from the request and not from the row,
            // which already holds the new one. The date is the same as the one written to SDOBOR.
            row.hinfo = r.SOBOR;
            row.hdt = engine::HistDate::Now();
            ora::TOraQuery h(&session);
            // A negative result means the row was not stored. The update of the study is then
            // undone, so that no field switch remains without its history.
            if (engine::InsertHistRow(h, row, historyErrors) < 0) {
                const QString line =
                    historyErrors.isEmpty() ? u"HIST"_s : historyErrors.constFirst();
                undo();
                out.error = line;
                WriteLogLine(LogFileName, u"Chyba insert HIST "_s + r.idText, line);
                reserved.put({u"Změnu studia se nepodařilo uložit: "_s + line,
                              u"The change of the study could not be saved: "_s + line});
                out.state = QChar(RequestState::Error);
                return out;
            }
        }
    }
    // At most two messages can have been collected, the enrolment and the new state, or the single
    // refusal, so they fit the reserved lines.
    for (const ProgressMessage& m : messages)
        reserved.put(m);
    return out;
}

}  // namespace lumo
