// The scholarship average over the study database.

#include "engine/scholarship/ScholarshipAverage.h"

#include "engine/averages/Averages.h"
#include "engine/core/EngineText.h"
#include "engine/history/PgStudyHistory.h"
#include "engine/points/GroupServices.h"
#include "engine/points/PointsByYear.h"

#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/sql/_SqlDialect.h"
#include "foundation/util/_PROC_text.h"
#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"

#include <cmath>
#include <exception>

namespace lumo::engine {

using namespace Qt::StringLiterals;

namespace {

const QString kUnknownYear = QStringLiteral("Chyba: neznámý ročník!");

bool IsDated(const QDateTime& value) { return HasAverageCutOff(value); }

bool BindNumber(ora::TOraQuery& q, const QString& name, const QString& value)
{
    // Text that is not a whole number binds nothing; the caller must then not run the query, whose
    // parameter is still unset.
    bool ok = false;
    const qint64 n = value.trimmed().toLongLong(&ok);
    if (!ok)
        return false;
    q.ParamByName(name).SetAsInteger(n);
    return true;
}

// The points of the period; a period that is not one (a bachelor study not found) has none.
int Points(quint16 sumKind, int period, int selection, int sident, ora::TOraQuery& query,
           const QString& condition)
{
    // The range is checked before the cast, which would turn -1 into 65535 and make it look like a
    // real period.
    if (period < 0 || period > 0xFFFF)
        return 0;
    return SumPointsByYear(sumKind, static_cast<quint16>(period), selection, sident, query,
                           condition)
        .points;
}

// The subjects of the plan's blocks A and B of the faculty 11220 and the languages of the block-B
// subjects, one entry per subject. Returns the error bits.
int ReadPlanBlocks(ora::TOraSession& session, const ScholarshipInput& in, int year,
                   QStringList& listA, QStringList& listB, QStringList& languages)
{
    ora::TOraQuery q(&session);
    q.SQL() = QStringList{
        u"select broc, bsem, bblok, bmemo from blok"_s,
        u" where bfak = :FAK and bplan = :PLAN and bblok in ('A', 'B')"_s,
    };
    q.ParamByName(u"FAK"_s).SetAsString(in.faculty);
    q.ParamByName(u"PLAN"_s).SetAsString(in.plan);
    try {
        RunOrThrow(q, false);
    } catch (const std::exception&) {
        return kBlockListUnreadable;
    }
    if (q.IsEmpty())
        return kNoBlocks;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString block = q.FieldByName(u"BBLOK"_s).AsString().trimmed();
        SplitCodeMemo(q.FieldByName(u"BMEMO"_s).AsString(), block == u"A" ? listA : listB);
    }
    q.Close();
    // Expansion comes before the emptiness test and the language reads, so both work on the codes
    // it leaves.
    ExpandGroupCodes(session, listA, year);
    ExpandGroupCodes(session, listB, year);
    int error = 0;
    // An empty list is noted but does not stop the language reads, so one call can return several
    // bits, such as 8 and 16 as 24.
    if (listA.isEmpty() || listB.isEmpty())
        error |= kEmptyBlockList;

    for (const QString& subject : listB) {
        ora::TOraQuery lang(&session);
        lang.SQL() = QStringList{
            u"select pvyjazyk from povinn"_s,
            u" where povinn = :POVINN and pfakulta = :FAK and vplatiod <= :ROK and vplatido >= :ROK"_s,
        };
        lang.ParamByName(u"POVINN"_s).SetAsString(subject);
        lang.ParamByName(u"FAK"_s).SetAsString(in.faculty);
        lang.ParamByName(u"ROK"_s).SetAsString(QString::number(year));
        try {
            RunOrThrow(lang, false);
        } catch (const std::exception&) {
            // languages is then shorter than listB; the returned bit keeps the caller from forming
            // an average with it.
            return error | kLanguageUnreadable;
        }
        // One entry per subject, so that a language stays at its subject's position.
        languages << (lang.IsEmpty() ? QString() : lang.FieldByName(u"PVYJAZYK"_s).AsString());
    }
    return error;
}

}  // namespace

PreviousBachelor PredchoziBc(ora::TOraQuery& query, const QString& personId,
                             const QString& programme, const QString& faculty, int year,
                             bool reportErrors)
{
    PreviousBachelor out;
    // The list names the exceptions: at these faculties a bachelor study of any programme is
    // accepted.
    const bool byProgramme = !InStarList(faculty, u"*11310*11410*11270*11260*11320*"_s);
    const bool byYear = InStarList(faculty, u"*11230*11310*11410*11260*11160*11320*"_s);
    QStringList sql{u"select sident, scvysl, sskr, sroc from stud"_s, u"where soident = :OIDENT"_s};
    if (byProgramme)
        sql << u"and (sstupr like :PATTERN"_s
            << u"or sstupr in (select kod_bc from nmgr_bc_vazby where fakulta = :FAK and kod_nmgr = :PROGRAMME)"_s
            << u")"_s;
    sql << u"and sdruh = 'B' and sstav = 'A'"_s;
    if (byYear)
        sql << u"and sskr = :SKR"_s;
    // Only the first row is read below, so this order decides which of several studies is taken;
    // one without a result comes last.
    sql << u"and sfak = :FAK"_s << u"order by scvysl NULLS LAST"_s;

    query.Close();
    query.SQL() = sql;
    if (!BindNumber(query, u"OIDENT"_s, personId))
        return out;  // no person: no earlier study
    // Parameters are bound under the same switches that put them into the text. "_" stands for any
    // one character, so "N1101" becomes "_1101" and finds the code whatever its first character
    // is.
    if (byProgramme) {
        query.ParamByName(u"PATTERN"_s).SetAsString(u"_"_s + programme.mid(1));
        query.ParamByName(u"PROGRAMME"_s).SetAsString(programme);
    }
    if (byYear)
        query.ParamByName(u"SKR"_s).SetAsInteger(year - 1);
    query.ParamByName(u"FAK"_s).SetAsString(faculty);
    try {
        RunOrThrow(query, false);
    } catch (const std::exception& e) {
        // After a message the result looks like a study not found, with sident -1; without one, -2
        // lets the caller tell the failure apart.
        if (reportErrors)
            ShowMessageBox(u"ProStip: chyba při výpočtu [PredchoziBc]. "_s + ErrorTextOf(e));
        else
            out.sident = -2;
        query.Close();
        return out;
    }
    if (!query.IsEmpty()) {
        query.First();
        out.sident = query.FieldByName(u"SIDENT"_s).AsInteger();
        out.result = query.FieldByName(u"SCVYSL"_s).AsString();
        out.periodText = CurrentFaculty == u"11230" || faculty == u"11410"
                             ? query.FieldByName(u"SSKR"_s).AsString()
                             : query.FieldByName(u"SROC"_s).AsString();
        out.found = true;
    }
    query.Close();
    return out;
}

// Reads the study's faculty, then runs the same sum twice: over all matching exams and, with one
// more condition, over those not gained. Either sum failing ends the call with that sum's own
// title.
Fallible<int> ScholarshipCredits(ora::TOraQuery& query, int sident, int year,
                                 const QString& semester, const QString& condition,
                                 const QString& mode)
{
    query.Close();
    query.SQL() = QStringList{u"select sfak from studium where sident = :SIDENT"_s};
    query.ParamByName(u"SIDENT"_s).SetAsInteger(sident);
    if (!RunQuery(query, false, true, u"ProStip: chyba zjistovani fakulty studia"_s))
        return Fallible<int>::Failure(u"ProStip: chyba zjistovani fakulty studia"_s);
    const QString faculty = query.IsEmpty() ? QString() : query.FieldByName(u"SFAK"_s).AsString();
    query.Close();

    QStringList sql{
        u"select sum(zbody) as pocet"_s,
        u"from zkous where zident = "_s + QString::number(sident),
    };
    // The condition enters the statement as it stands, so it must be SQL without a leading "and".
    // One that contains "or" must bring its own parentheses, because "and" binds tighter.
    if (!condition.trimmed().isEmpty())
        sql << u"and "_s + condition;
    sql << u"and zroc = "_s + DialectLiteral(QString::number(year));
    if (!semester.isEmpty())
        sql << u"and zsem = "_s + DialectLiteral(semester);
    // Exams of the listed types drop out, and so do those with J at the semester's position in
    // ZTyp: with ZSem 2, "XJ" is left out. Nvl puts a blank for a null, so that the comparison has
    // a result.
    if (faculty == u"11410")
        sql << QStringLiteral(
            R"(and not(ZTyp in ("1","D","I","M","B")) and Nvl(substr(ZTyp, ZSem, 1), " ") <> "J")");

    // Takes the text by value: PrepareSql works on the copy, while sql stays as built and can be
    // extended for the second sum.
    const auto sum = [&query](QStringList text, const QString& title) -> std::optional<int> {
        PrepareSql(text);
        query.Close();
        query.SQL() = text;
        if (!RunQuery(query, false, true, title))
            return std::nullopt;
        // A sum over no rows yields a row with null, which counts as 0.
        const int value = query.IsEmpty() || query.FieldByName(u"POCET"_s).IsNull()
                              ? 0
                              : query.FieldByName(u"POCET"_s).AsInteger();
        query.Close();
        return value;
    };
    const QString totalTitle = u"ProStip: chyba zjistovani celkoveho poctu kreditu"_s;
    const std::optional<int> total = sum(sql, totalTitle);
    if (!total)
        return Fallible<int>::Failure(totalTitle);
    sql << QStringLiteral(R"(and not ((ZSplSem="S") or (ZSplSem="U")))");
    const QString notGainedTitle = u"ProStip: chyba zjistovani neziskanych kreditu"_s;
    const std::optional<int> notGained = sum(sql, notGainedTitle);
    if (!notGained)
        return Fallible<int>::Failure(notGainedTitle);

    // A total of 0 is answered first, as it cannot be divided by. 15 of 60 credits give 25; 1 of 8
    // gives 12.5, rounded to 12.
    if (mode == u"M")
        return *total == 0 ? 0 : RoundHalfEven(*notGained * 100.0 / *total);
    return *notGained;
}

ScholarshipOutcome ScholarshipAverage(ora::TOraSession& session, const ScholarshipInput& input,
                                      const TParamsF& params)
{
    // The other overload needs the history for the year, the notes and the dates, hence the cached
    // source around the database one.
    PgHistorySource db(session);
    CachedHistorySource history(db);
    return ScholarshipAverage(session, history, input, params);
}

// Works in stages: the year of study and its notes, the period b and the study w to average, the
// average itself, then the faculty's correction. Error bits gather while the stages carry on; an
// unreadable history, an unknown year or a failed credit read ends the call through fail, which
// keeps the notes found so far.
ScholarshipOutcome ScholarshipAverage(ora::TOraSession& session, HistorySource& history,
                                      const ScholarshipInput& in, const TParamsF& params)
{
    ScholarshipOutcome out;
    const auto fail = [&out](const QString& text, int result) {
        out.failed = true;
        out.failure = text;
        out.result = result;
        return out;
    };
    ora::TOraQuery query(&session);
    QStringList listA, listB, languages;
    double average = 0;
    int excess = 0;
    int w = -1;
    int error = 0;
    const QString& faculty = in.faculty;

    // the year of study on the decisive day
    const Fallible<QString> yearText = StudyValueAt(history, in.sident, u'R', in.decision);
    if (!yearText.ok())
        return fail(yearText.error, -1);
    const int year = NumberOr(yearText.value, 0);
    if (year < 1) {
        ShowMessageBox(kUnknownYear);
        return fail(kUnknownYear, -1);
    }

    const Fallible<YearNotes> notes =
        ScholarshipYearNotes(history, in.sident, year, params, in.decision);
    if (!notes.ok())
        return fail(notes.error, -1);
    out.notes = notes.value.notes;
    out.individual = notes.value.individual;
    const QString stateText = notes.value.stateText;

    std::vector<HistRow> rows;
    try {
        rows = history.history(in.sident);
    } catch (const std::exception& e) {
        return fail(u"Nelze načíst historii studia: "_s + ErrorTextOf(e), -1);
    }
    const YearDates dates = YearOfStudyDates(rows, year - 1, in.yearStart, in.yearEnd);

    // The date limit for points and credits: by zdzapis at 11410, by zdatum or a missing date at
    // 11240, none elsewhere. The average gets its own limit further down.
    QString c;
    if (faculty == u"11410")
        c = u" (zdzapis >= "_s + SqlDateTime(dates.start) + u" and zdzapis <= "_s
            + SqlDateTime(dates.end) + u") "_s;
    else if (faculty == u"11240")
        c = u"((zdatum>="_s + SqlDateTime(dates.start) + u" and zdatum<="_s + SqlDateTime(dates.end)
            + u") or zdatum is null)"_s;

    const bool credit = in.credit == u"A";
    const bool firstYearN = yearText.value.trimmed() == u"1" && in.kind == u"N";

    // Tested after the notes, so that they are returned even when input is missing. It must
    // precede the casts below, where a kind of -1 would become 65535.
    if ((credit && in.plan.isEmpty()) || faculty.isEmpty() || in.sident <= 0 || in.rule.isEmpty()
        || in.sumKind == -1 || in.averageKind == -1 || !IsDated(in.yearStart)
        || !IsDated(in.yearEnd)) {
        out.error = kMissingInput;
        out.result = -kMissingInput;
        return out;
    }
    const quint16 sumKind = static_cast<quint16>(in.sumKind);
    const int decisionYear = in.decision.date().year();

    if (faculty == u"11220" && !credit)
        error |= ReadPlanBlocks(session, in, decisionYear - 1, listA, listB, languages);

    const QChar periodRule = ColumnChar(in.rule, 11);
    // b is the period: a year of study such as 2, an academic year such as 2005, or one of the
    // codes 111 and 112. With rule A a decision in 2006 gives 2005.
    int b = year - 1;
    if (periodRule == u'1') {
        if (year == 1 && params.pmPSsem == 1)
            b = 111;
        else if (year == 2 && params.pmPSsem == 0)
            b = 112;
    } else if (periodRule == u'A') {
        b = decisionYear - 1;
    }
    // A setting of 0 writes no note; the repeated year is dealt with here by choosing the period
    // instead. Other values of pmPSRDopakPoc keep b, and the lower limit of 1 keeps it positive,
    // as forming the average requires.
    if (params.pmPSRDopak == 0 && stateText == u"O") {
        if (params.pmPSRDopakPoc == 0)
            b = year - 1;
        else if (params.pmPSRDopakPoc == 1)
            b = NumberOr(in.academicYear, 0) - 1;
        b = std::max(b, 1);
    }
    // Two or more characters mean that stateText holds the repeated academic year and not "O", so
    // this block and the one above never both apply.
    if (params.pmPSPUopak == 0 && stateText.size() >= 2) {
        if (params.pmPSPUopakPoc == 0)
            b = NumberOr(stateText, 0);
        else if (params.pmPSPUopakPoc == 1)
            b = NumberOr(in.yearOfStudy, 0) - 1;
        b = std::max(b, 1);
    }

    const QChar bachelorRule = ColumnChar(in.rule, 15);
    QString bachelorResult;
    // Here the bachelor study takes the place of the student's own: w becomes its sident and b its
    // period, overriding the choice made above. If none is found, both are -1.
    if (firstYearN && (faculty == u"11230" || QStringLiteral("123").contains(bachelorRule))) {
        const PreviousBachelor bc =
            PredchoziBc(query, in.personId, in.programme, faculty, decisionYear, false);
        w = bc.sident;
        bachelorResult = bc.result;
        if (w == -2)
            error |= kBachelorLookupFailed;
        b = NumberOr(bc.periodText, -1);
    } else {
        w = in.sident;
    }
    // Setting b to 0 means that no average is formed. Rule 2 does this even for a study that was
    // found, when its result begins with 1 or 4.
    if (bachelorRule > u'0' && firstYearN) {
        if (w <= 0) {
            b = 0;
        } else if (bachelorRule == u'2'
                   && (bachelorResult.startsWith(u'1') || bachelorResult.startsWith(u'4'))) {
            w = 0;
            b = 0;
        }
    }

    // Uses b and w before they are changed below. 67 points leave an excess of 7, which is taken
    // off the finished average.
    if (faculty == u"11230") {
        const int p = Points(sumKind, b, kFulfilledPoints, w, query, c);
        if (p > 60)
            excess = p - 60;
    }
    // This bit alone makes error non-zero, so these studies get no average.
    if (!credit && InStarList(faculty, u"*11220*11130*11150*"_s))
        error |= kNoCreditStudy;
    if (w < 0)
        w = in.sident;
    const int typedPoints =
        faculty == u"11320" ? Points(sumKind, b, kTypedSelection + kFulfilledPoints, w, query, c)
                            : -1;
    const bool handLists = !(faculty == u"11220" && credit);

    // In SQL a null compared with "<>" is not true, so exams without a zsign stay in only through
    // the explicit "is null".
    QString x = params.pmPSrozdilove ? QString() : uR"( and  (zsign<>"R" or zsign is null) )"_s;
    if (!params.pmPSsouborne)
        x += uR"( and (ztyp <> "B"))"_s;

    // The test must come before b is set to 0 inside: up to here 0 means that there is no period
    // to average, while ComputeAverage is handed 0 for the whole study.
    if (b > 0 && error == 0) {
        if ((faculty == u"11130" || faculty == u"11410") && firstYearN)
            b = 0;  // the whole bachelor study
        // 11410 and 11240 take the exams of the academic year, the others all exams up to the
        // decision; undated ones pass in both cases.
        const QString t =
            faculty == u"11410" || faculty == u"11240"
                ? u" (((zdatum>="_s + SqlDateTime(in.yearStart) + u") and "_s + u"(zdatum<="_s
                      + SqlDateTime(in.yearEnd) + u")) or zdatum is null) "_s
                : u" (zdatum<="_s + SqlDateTime(in.decision) + u" or zdatum is null) "_s;
        AverageOptions options;
        options.truncate = !InStarList(faculty, u"*11140*11150*11210*11220*11240*11130*"_s);
        options.dropOneTwo = faculty == u"11320" && typedPoints >= 50;
        options.attemptRows = faculty == u"11240";
        if (handLists) {
            options.listA = &listA;
            options.listB = &listB;
            options.languagesB = &languages;
        }
        options.reportErrors = false;
        average = ComputeAverage(static_cast<quint16>(b), static_cast<quint16>(in.averageKind), w,
                                 query, faculty, t + x, QDateTime(), options);
        out.computed = true;
    }

    if (faculty == u"11260") {
        const int g = Points(sumKind, b, kFulfilledPoints, w, query,
                             u" (zdatum<="_s + SqlDateTime(in.decision) + u" or zdatum is null)"_s);
        // With 60 points an average of 150 becomes 150 * 100 / 120 = 125, so more points lower it.
        // An average that was not formed stays 0.
        average = average * 100 / (g + 60);
    } else if (faculty == u"11230") {
        // Without this test an average that was not formed, still 0, would turn negative and read
        // like an error code.
        if (out.computed)
            average -= excess;
    } else if (faculty == u"11410") {
        const int k = Points(sumKind, b, kFulfilledPoints, w, query, c);
        // Also passes over an average that was not formed. With 150, 64 points and 10 credits not
        // gained the result is 150 - 4 + 10 = 156; mode "P" asks for credits, as only "M" gives a
        // percentage.
        if (average >= 100) {
            if (k > 60)
                average -= k - 60;
            const Fallible<int> notGained = ScholarshipCredits(query, w, b, {}, c, u"P"_s);
            if (!notGained.ok())
                return fail(notGained.error, -1);
            average += notGained.value;
        }
    }

    out.error = error;
    // The fraction is cut off, so 156.9 gives 156. Bits 4 and 32 together give -36; the -1 set
    // through fail cannot be confused with them, as the smallest bit is 2.
    out.result = error == 0 ? static_cast<int>(std::trunc(average)) : -error;
    return out;
}

}  // namespace lumo::engine
