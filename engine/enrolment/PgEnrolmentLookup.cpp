/*
 * Answers the enrolment check's questions from the database, such as subject attributes, validity
 * in a year, earlier enrolments, the end of teaching and the credit sum. CheckSubjectEnrolment at
 * the end builds the readers on one session and hands them to the overload that runs the check.
 * The statements written here bind their values by name and run through RunDirect or RunStatement,
 * and small helpers turn an empty or NULL answer into 0 or no value. A helper's failure is in
 * several places raised as EnrolmentCheckError; elsewhere it is passed on in the result. The one
 * write, withdrawPreEnrolment, changes two tables together or not at all.
 */
#include "engine/calc/StudyCalc.h"
#include "engine/core/EngineText.h"
#include "engine/core/PgStudyData.h"
#include "engine/enrolment/AtomicWork.h"
#include "engine/enrolment/EnrolmentCheck.h"
#include "engine/enrolment/EnrolmentLookup.h"
#include "engine/history/PgStudyHistory.h"
#include "engine/kinds/CreditChecks.h"
#include "engine/kinds/KindSupport.h"

#include "foundation/catalog/_Num.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/params/_params_load.h"
#include "foundation/session/_DirectSql.h"
#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"

namespace lumo::engine {

using namespace Qt::StringLiterals;

namespace {

// "in (:C0, :C1, ...)" for a number of codes.
QString CodeList(qsizetype count)
{
    // Three codes give "in (:C0, :C1, :C2)". A count of 0 would give "in ()", which is not valid
    // SQL, so the callers return early when their subject list is empty.
    QStringList names;
    for (qsizetype i = 0; i < count; ++i)
        names.append(u":C"_s + QString::number(i));
    return u"in ("_s + names.join(u", "_s) + u')';
}

// Binds the codes of CodeList as texts; the statement must hold the list already.
void BindCodes(ora::TOraQuery& q, const QStringList& codes)
{
    // The prefix and the numbering from 0 must match the names made by CodeList.
    for (qsizetype i = 0; i < codes.size(); ++i)
        q.ParamByName(u"C"_s + QString::number(i)).SetAsString(codes.at(i));
}

QString YearText(int year) { return QString::number(year); }

// The attribute of a faculty valid in the year, as :ATRIBUT, :FAK and :SKR.
void BindAttribute(ora::TOraQuery& q, const QString& attribute, const QString& faculty, int year)
{
    // The statement must name all three parameters; the caller binds the subject or the study
    // itself.
    q.ParamByName(u"ATRIBUT"_s).SetAsString(attribute);
    q.ParamByName(u"FAK"_s).SetAsString(faculty);
    q.ParamByName(u"SKR"_s).SetAsString(YearText(year));
}

// Runs the statement and reads its first column, so the count has to be the first thing selected.
// No row or a NULL counts as 0.
qint64 CountOf(ora::TOraQuery& q)
{
    RunDirect(q, false);
    return q.IsEmpty() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsLargeInt();
}

// Expects a query that has already been run. A Max() over no rows still delivers one row holding
// NULL, so it is the null test and not IsEmpty that catches "nothing found" there. NoDate and
// invalid values become nullopt as well, which leaves the callers a single form of "no date" to
// handle.
std::optional<QDateTime> DateOf(ora::TOraQuery& q, const QString& field)
{
    if (q.IsEmpty() || q.FieldByName(field).IsNull())
        return std::nullopt;
    const QDateTime value = q.FieldByName(field).AsDateTime();
    if (IsNoDate(value) || !value.isValid())
        return std::nullopt;
    return value;
}

}  // namespace

QDate PgEnrolmentLookup::today() { return QDate::currentDate(); }

QString PgEnrolmentLookup::studyFinancing(int studyId)
{
    ora::TOraQuery q(&session_);
    q.SetSQLText(u"select SFINANCE from STUDIUM where SIDENT = :SIDENT"_s);
    q.ParamByName(u"SIDENT"_s).SetAsInteger(studyId);
    RunDirect(q, false);
    // An unknown study gives an empty text, just like a study whose SFINANCE is blank.
    return q.IsEmpty() ? QString() : FieldText(q, "SFINANCE").trimmed();
}

bool PgEnrolmentLookup::compulsorySubjectsInSequence(const QString& plan)
{
    // The plan asks from the first year on that the compulsory subjects of the earlier parts be
    // fulfilled.
    const std::optional<bool> inSequence = PlanChecksEarlierCompulsory(session_, plan, u"1"_s);
    // No value is not the same as "no": taken as false it would silently switch the rule off, so
    // it raises instead.
    if (!inSequence)
        throw EnrolmentCheckError(u"Chyba při hledání kontroly povinných předmětů."_s);
    return *inSequence;
}

std::optional<QList<PlanEntry>> PgEnrolmentLookup::subPlans(const QString& plan)
{
    // The result is passed on as it is, so the caller has to handle an absent list.
    return LoadSubPlans(session_, plan);
}

bool PgEnrolmentLookup::planBlockSubjects(QChar block, int year, const QString& plan,
                                          QStringList& list, bool withInterchangeable)
{
    return LoadPlanBlockSubjects(session_, block, year, plan, list, withInterchangeable);
}

bool PgEnrolmentLookup::pointsAttributeSubjects(int year, QStringList& list)
{
    return LoadPointsAttributeSubjects(session_, u'X', year, list, nullptr, nullptr);
}

QList<AttributeLimit> PgEnrolmentLookup::attributeLimits(const QString& subject,
                                                         const QString& faculty, int year)
{
    ora::TOraQuery q(&session_);
    // The join pairs an attribute of the subject with its definition at the same faculty, valid in
    // the year with both bounds included. Definitions without POCETZAPISU set no limit and are
    // left out by the statement itself. Otherwise a NULL would reach AsInteger below and could not
    // be told from a real limit of 0.
    q.SQL() = QStringList{
        u"SELECT a.pocetzapisu, a.kod FROM patrib p, atrib a"_s,
        u" WHERE p.povinn = :POVINN and p.patrod <= :SKR and p.patrdo >= :SKR"_s,
        u"   and a.kod = p.patrtyp and a.fakulta = p.fakulta and p.fakulta = :FAK"_s,
        u"   and a.pocetzapisu is not null"_s,
        u" order by a.kod"_s,
    };
    q.ParamByName(u"POVINN"_s).SetAsString(subject);
    q.ParamByName(u"SKR"_s).SetAsString(YearText(year));
    q.ParamByName(u"FAK"_s).SetAsString(faculty);
    RunDirect(q, false);
    QList<AttributeLimit> out;
    for (q.First(); !q.Eof(); q.Next())
        out.append({FieldText(q, "KOD"), q.FieldByName(u"POCETZAPISU"_s).AsInteger()});
    return out;
}

bool PgEnrolmentLookup::carriesAttribute(const QString& subject, const QString& attribute,
                                         const QString& faculty, int year)
{
    ora::TOraQuery q(&session_);
    // The same validity test as in attributeLimits, but for one attribute and whether or not a
    // limit is set for it.
    q.SQL() = QStringList{
        u"SELECT count(*) POCET FROM patrib p"_s,
        u" WHERE p.povinn = :POVINN and p.patrtyp = :ATRIBUT and p.fakulta = :FAK"_s,
        u"   and p.patrod <= :SKR and p.patrdo >= :SKR"_s,
    };
    q.ParamByName(u"POVINN"_s).SetAsString(subject);
    BindAttribute(q, attribute, faculty, year);
    return CountOf(q) > 0;
}

int PgEnrolmentLookup::enrolmentsWithAttribute(int studyId, const QString& attribute,
                                               const QString& faculty, int year)
{
    ora::TOraQuery q(&session_);
    // ZNSEM '1' picks the first row of an enrolment, so a subject over two semesters counts once,
    // while a subject enrolled again in another year counts again. The attribute has to be valid
    // in the year given, not in the year of the enrolment: asked for 2024, an enrolment from 2020
    // counts if its subject carries the attribute in 2024.
    q.SQL() = QStringList{
        u"SELECT count(z.zpovinn) as pocet FROM zkous z, patrib p"_s,
        u" WHERE z.zident = :ZIDENT and z.znsem = '1' and z.zpovinn = p.povinn"_s,
        u"   and p.patrtyp = :ATRIBUT and p.fakulta = :FAK"_s,
        u"   and p.patrod <= :SKR and p.patrdo >= :SKR"_s,
    };
    q.ParamByName(u"ZIDENT"_s).SetAsInteger(studyId);
    BindAttribute(q, attribute, faculty, year);
    return static_cast<int>(CountOf(q));
}

QString PgEnrolmentLookup::subjectName(const QString& subject, int year, bool english)
{
    ora::TOraQuery q(&session_);
    return SubjectName(&q, subject, english ? u"ENG"_s : u"CZE"_s, year);
}

QString PgEnrolmentLookup::termName(const QString& term, bool english)
{
    return english ? CodeTextEnglish(u"KTERMIN"_s, term) : CodeText(u"KTERMIN"_s, term);
}

// Finds the partners named by requisites of type 'Z'. The requisite and the partner must both be
// valid in the year, and the partner must have PVYUCOVAN 'V' and no PSKUPINA. Unlike the
// neighbouring reads it does not let an exception out: the message is returned in `error`, which
// the caller must look at before taking an empty list as "no partners".
TaughtPartners PgEnrolmentLookup::taughtInterchangeables(const QString& subject, int year)
{
    TaughtPartners out;
    try {
        ora::TOraQuery q(&session_);
        // Without "distinct" a partner matched by several valid rows would be listed several
        // times.
        q.SQL() = QStringList{
            u"select distinct q.reqpovinn from PREQ q, POVINN p"_s,
            u" where q.povinn = :POVINN and q.reqtyp = 'Z'"_s,
            u"   and q.reqod <= :SKR and q.reqdo >= :SKR"_s,
            u"   and p.povinn = q.reqpovinn and p.vplatiod <= :SKR and p.vplatido >= :SKR"_s,
            u"   and p.pvyucovan = 'V' and p.pskupina is null"_s,
            u" order by q.reqpovinn"_s,
        };
        q.ParamByName(u"POVINN"_s).SetAsString(subject);
        q.ParamByName(u"SKR"_s).SetAsString(YearText(year));
        RunDirect(q, false);
        for (q.First(); !q.Eof(); q.Next())
            out.partners.append(FieldText(q, "REQPOVINN").trimmed());
    } catch (const std::exception& e) {
        // Partners read before the failure are dropped, so an error does not come with a partial
        // list.
        out.partners.clear();
        out.error = ErrorMessageOf(e);
    }
    return out;
}

bool PgEnrolmentLookup::taughtInYear(const QString& subject, int year)
{
    ora::TOraQuery q(&session_);
    q.SQL() = QStringList{
        u"select count(*) POCET from POVINN"_s,
        u" where POVINN = :POVINN and VPLATIOD <= :SKR and VPLATIDO >= :SKR"_s,
        u"   and PVYUCOVAN = 'V'"_s,
    };
    q.ParamByName(u"POVINN"_s).SetAsString(subject);
    q.ParamByName(u"SKR"_s).SetAsString(YearText(year));
    return CountOf(q) > 0;
}

std::optional<QDateTime> PgEnrolmentLookup::attachmentValidUntil(int studyId, const QString& type)
{
    ora::TOraQuery q(&session_);
    const Fallible<QDateTime> valid = AttachmentValidUntil(q, studyId, type);
    // A failed lookup is kept apart from a missing attachment: the first raises, the second gives
    // nullopt.
    if (!valid.ok())
        throw EnrolmentCheckError(valid.error);
    if (IsNoDate(valid.value) || !valid.value.isValid())
        return std::nullopt;
    return valid.value;
}

std::optional<QDateTime> PgEnrolmentLookup::latestFulfilment(int studyId,
                                                             const QStringList& subjects)
{
    if (subjects.isEmpty())
        return std::nullopt;
    ora::TOraQuery q(&session_);
    // Only rows with ZSPLCELK 'S' and a date take part. When none of the subjects has one, Max
    // gives NULL and DateOf turns it into nullopt.
    q.SQL() = QStringList{
        u"select Max(ZDATUM) MaxZkDatum from ZKOUS"_s,
        u" where ZIDENT = :ZIDENT and ZSPLCELK = 'S' and ZDATUM is not null"_s,
    };
    q.SQL() << u"   and ZPOVINN "_s + CodeList(subjects.size());
    BindCodes(q, subjects);
    q.ParamByName(u"ZIDENT"_s).SetAsInteger(studyId);
    RunDirect(q, false);
    return DateOf(q, u"MAXZKDATUM"_s);
}

std::optional<QDateTime> PgEnrolmentLookup::teachingEnd(const QString& faculty, int year,
                                                        int semester)
{
    ora::TOraQuery q(&session_);
    // Max takes the latest end when the semester has several 'VYUKA' entries.
    q.SQL() = QStringList{
        u"select Max(Do) KonecVyuky from HAR"_s,
        u" where FAK = :FAK and SKR = :SKR and SEM = :SEM and ENUM = 'VYUKA'"_s,
    };
    q.ParamByName(u"FAK"_s).SetAsString(faculty);
    // The year is bound as a number here, unlike in the other statements, which bind it as text.
    q.ParamByName(u"SKR"_s).SetAsInteger(year);
    q.ParamByName(u"SEM"_s).SetAsString(QString::number(semester));
    RunDirect(q, false);
    return DateOf(q, u"KONECVYUKY"_s);
}

QList<EnrolmentRecord> PgEnrolmentLookup::enrolmentsOf(int studyId, const QStringList& subjects)
{
    QList<EnrolmentRecord> out;
    if (subjects.isEmpty())
        return out;
    ora::TOraQuery q(&session_);
    // One record per enrolment, because only row 1 is read. A subject enrolled in 2022 and again
    // in 2024 gives two records, the older one first.
    q.SQL() = QStringList{
        u"select ZPOVINN, ZSKR, ZROC from ZKOUS"_s,
        u" where ZIDENT = :ZIDENT and ZNSEM = '1'"_s,
    };
    q.SQL() << u"   and ZPOVINN "_s + CodeList(subjects.size());
    q.SQL() << u" order by ZSKR, ZPOVINN"_s;
    BindCodes(q, subjects);
    q.ParamByName(u"ZIDENT"_s).SetAsInteger(studyId);
    RunDirect(q, false);
    for (q.First(); !q.Eof(); q.Next())
        out.append({FieldText(q, "ZPOVINN").trimmed(), FieldText(q, "ZSKR").trimmed(),
                    FieldText(q, "ZROC").trimmed()});
    return out;
}

bool PgEnrolmentLookup::hasCourseCredit(int studyId, const QString& subject)
{
    ora::TOraQuery q(&session_);
    // The character of ZTYP that is tested depends on the semester row: the first on row 1, the
    // second on row 2. With ZTYP "-*" a row 2 having ZZAPVYSL 'Z' counts, but a row 1 does not,
    // whatever its result. Either ZZAPVYSL 'Z' or ZSPLSEM 'U' or 'S' is enough.
    q.SQL() = QStringList{
        u"select Count(*) Pocet from Zkous"_s,
        u" where ZIdent = :ZIDENT and ZPovinn = :POVINN"_s,
        u"   and ((substr(ZTyp, 1, 1) in ('*', 'X') and ZNSem = '1')"_s,
        u"        or (substr(ZTyp, 2, 1) in ('*', 'X') and ZNSem = '2'))"_s,
        u"   and (ZZapVysl = 'Z' or ZSplSem in ('U', 'S'))"_s,
    };
    q.ParamByName(u"ZIDENT"_s).SetAsInteger(studyId);
    q.ParamByName(u"POVINN"_s).SetAsString(subject);
    return CountOf(q) > 0;
}

bool PgEnrolmentLookup::requisitesWaived(int studyId, const QString& subject, QChar semester,
                                         int year)
{
    ora::TOraQuery q(&session_);
    // The helper answers the opposite question, hence the negation.
    return !RequisitesNotWaived(q, studyId, subject, QString(semester), YearText(year));
}

void PgEnrolmentLookup::withdrawPreEnrolment(int studyId, int year, QChar semester,
                                             const QString& subject)
{
    // Both statements run under one AtomicWork, so the pre-enrolment is not left marked while its
    // ROZVST rows still stand. The method has no result: when a statement reports failure, the
    // work is undone and the caller is not told.
    AtomicWork work(session_, u"withdraw_pre_enrolment"_s);
    ora::TOraQuery update(&session_);
    update.SQL() = QStringList{
        u"update PZAPIS set PZVERSE = 2"_s,
        u" where PZSIDENT = :SIDENT and PZSKR = :SKR and PZSEMZAC = :SEM and PZPOVINN = :POVINN"_s,
    };
    ora::TOraQuery remove(&session_);
    remove.SQL() = QStringList{
        u"delete from ROZVST"_s,
        u" where RSSTUDENT = :SIDENT and RSSKR = :SKR and RSZPOVINN = :POVINN and RSSEM = :SEM"_s,
    };
    // The two statements share the same four parameter names, which lets one loop bind them. A
    // parameter added to only one of them has to be bound outside the loop.
    for (ora::TOraQuery* q : {&update, &remove}) {
        q->ParamByName(u"SIDENT"_s).SetAsInteger(studyId);
        q->ParamByName(u"SKR"_s).SetAsString(YearText(year));
        q->ParamByName(u"SEM"_s).SetAsString(QString(semester));
        q->ParamByName(u"POVINN"_s).SetAsString(subject);
    }
    // The delete is not tried after a failed update, and a failed delete takes the update back.
    if (RunStatement(update, false) && RunStatement(remove, false))
        work.keep();
    else
        work.undo();
}

// ---------------------------------------------------------------------------------------------

PgTermCreditCheck::PgTermCreditCheck(ora::TOraSession& session) : session_(session) {}

// Sums the points of the registered subjects, adds the credits of the request and lets
// CheckCredits judge the total against the numbers of the check definition. With 50 points summed
// and 6 added credits, CheckCredits is given 56. Failures raise, so a returned result is a real
// verdict.
CheckResult PgTermCreditCheck::evaluate(const TermCreditRequest& request, QStringList& examRecords,
                                        QStringList& czech, QStringList& english)
{
    const TParamsF* params = FacultyParams(request.faculty);
    if (!params)
        throw EnrolmentCheckError(FacultyParamsFailure(request.faculty).czech);
    const CheckDefLine& line = request.definition;
    const std::optional<SubjectPoints> points =
        SumSubjectPoints(session_, params->pmBody, kRegisteredSubjectPoints, request.studyId,
                         request.cutOff, NumberOr(line.hodn1, 0), false);
    if (!points)
        throw EnrolmentCheckError(PointsSumFailure().czech);
    // Set before the credit check, so the caller has the lines even if that check raises. The
    // added credits raise the sum below but bring no line of their own.
    examRecords = points->lines;

    CreditCheckInput credit;
    credit.kind = u'Z';
    credit.ownPlanEvaluated = true;
    credit.term = request.term;
    credit.sum = points->sum + request.addedCredits;
    // A limit that yields no number becomes 0. The same hodn1 already went into the points sum
    // above, so the two calls must be changed together. hodn4 is missing here because it is a
    // percentage and goes to CheckCredits as an argument of its own.
    credit.norm = NumberOr(line.hodn1, 0);
    credit.minimum = NumberOr(line.hodn2, 0);
    credit.repeat = NumberOr(line.hodn3, 0);
    credit.maxForMinimum = NumberOr(line.hodn5, 0);
    credit.creditStudy = request.creditStudy;
    credit.planSubjects = request.planSubjects;
    credit.subjectPoints = points->lines;
    const KindOutcome outcome = CheckCredits(
        session_, credit, request.studyId, request.plan, PercentOfText(line.hodn4),
        params->pmProcKred, params->pmBody, request.cutOff, ReportPair{&czech, &english});
    if (outcome.failure)
        throw EnrolmentCheckError(outcome.failure->czech);
    return outcome.result;
}

// The call at the end goes to the overload taking EnrolmentServices and is not a recursion. The
// readers are locals handed over for that one call, so nothing may hold on to them after it
// returns. `source` has to stand before `groups`, which is built on it.
void CheckSubjectEnrolment(ora::TOraSession& session, EnrolmentCall& call)
{
    PgEnrolmentLookup lookup(session);
    PgGroupSource source(session);
    GroupEngine groups(source, [](const QString& text) { ShowMessageBox(text); });
    PgCheckDefinitionSource definitions(session);
    PgTermCreditCheck credits(session);
    CheckSubjectEnrolment(EnrolmentServices{lookup, groups, &definitions, &credits}, call);
}

}  // namespace lumo::engine
