/*
 * Loads exam records, catalogue subjects and the state-exam subjects of a plan from the database,
 * and answers one question about a second semester. The two larger loaders build a statement, run
 * it through RunStatement, copy the rows into plain structs and leave the line format to
 * BuildExamRecordLines or CatalogueBuilder. Loaders return false when a statement fails, so an
 * empty result with true means that nothing was found or asked for.
 */
#include "engine/core/EngineText.h"
#include "engine/core/PgStudyData.h"
#include "engine/core/StudyLoaders.h"

#include "foundation/messages/_Message.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/sql/_SqlDialect.h"
#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"
#include "platform/db/OraValue.h"

namespace lumo::engine {

QString FieldText(const ora::TOraQuery& query, const char* name)
{
    return query.FieldByName(QString::fromLatin1(name)).AsString();
}

QString BindNames(const QString& prefix, qsizetype count)
{
    QStringList names;
    // Numbering starts at 1 and must match BindTexts: prefix "C" with count 3 gives ":C1, :C2,
    // :C3". A count of 0 gives an empty text, which leaves an IN list without entries.
    for (qsizetype i = 1; i <= count; ++i)
        names.append(u':' + prefix + QString::number(i));
    return names.join(QStringLiteral(", "));
}

void BindTexts(ora::TOraQuery& query, const QString& prefix, const QStringList& values)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        query.ParamByName(prefix + QString::number(i + 1)).SetAsString(values.at(i));
}

namespace {

std::optional<int> OptInt(const ora::TOraField& f)
{
    // Null stays distinct from a stored 0, so the line builders receive "no value" and not a
    // number.
    if (f.IsNull())
        return std::nullopt;
    return static_cast<int>(f.AsLargeInt());
}

QDateTime DateOrNull(const ora::TOraQuery& q, const char* name)
{
    const ora::TOraField& f = q.FieldByName(QString::fromLatin1(name));
    return f.IsNull() ? QDateTime() : f.AsDateTime();
}

// LoadExamRecords asks this twice, once to add the :CUTOFF condition and once to bind its value;
// both places must use the same test, or the statement and its parameters would disagree.
bool HasCutOff(const QDateTime& cutOff) { return !ora::IsZeroDateTime(cutOff); }

}  // namespace

bool LoadExamRecords(ora::TOraSession& session, int studyId, QStringList& target,
                     const QString& mode, const QDateTime& cutOff, const QString& extraCondition)
{
    // Emptied before the query runs, so a failed statement leaves no lines of an earlier load
    // behind.
    target.clear();
    QStringList sql{
        QStringLiteral("Select ZPovinn, Zskr, Zsem, ZTyp, ZSplCelk, ZBodyCelk, ZRoc, ZMarx,"),
        QStringLiteral("ZSplSem, ZSkr2, ZDatum, ZUznaneReq, ZDZapis, ZVysl"),
        QStringLiteral("  from ZKOUS z1"),
        QStringLiteral(" where ZIDENT = :ZIDENT"),
    };
    const bool fulfilledOnly = mode == u"S";
    if (fulfilledOnly) {
        sql << QStringLiteral("   and z1.ZSplCelk = 'S'");
        // A record without ZDATUM is judged by ZDZAPIS. When both are null the comparison is not
        // true in SQL, and the record is left out.
        if (HasCutOff(cutOff))
            sql << QStringLiteral("   and Nvl(ZDATUM, ZDZAPIS) <= :CUTOFF");
    }
    // The condition goes into the statement as text, without brackets. One with a top-level OR
    // must bring its own, because AND binds more tightly and the OR would otherwise escape the
    // ZIDENT restriction.
    if (!extraCondition.trimmed().isEmpty())
        sql << QStringLiteral("   and ") + extraCondition;
    // ZNSem comes last in both orders, so rows that agree in the other sort columns still follow
    // one another by semester.
    sql << (mode == u"*" ? QStringLiteral("order by Zpovinn, ZSkr, ZSem, ZNSem")
                         : QStringLiteral("order by ZMarx, ZNSem"));

    ora::TOraQuery q(&session);
    q.SQL() = sql;
    q.ParamByName(QStringLiteral("ZIDENT")).SetAsInteger(studyId);
    if (fulfilledOnly && HasCutOff(cutOff))
        q.ParamByName(QStringLiteral("CUTOFF")).SetAsDateTime(cutOff);
    if (!RunStatement(q, true))
        return false;

    std::vector<ExamRow> rows;
    rows.reserve(static_cast<size_t>(q.RecordCount()));
    for (q.First(); !q.Eof(); q.Next()) {
        ExamRow r;
        r.zpovinn = FieldText(q, "ZPOVINN");
        r.zskr = FieldText(q, "ZSKR");
        r.zsem = FieldText(q, "ZSEM");
        r.ztyp = FieldText(q, "ZTYP");
        r.zsplcelk = FieldText(q, "ZSPLCELK");
        r.zbodycelk = OptInt(q.FieldByName(QStringLiteral("ZBODYCELK")));
        r.zroc = FieldText(q, "ZROC");
        r.zmarx = FieldText(q, "ZMARX");
        r.zsplsem = FieldText(q, "ZSPLSEM");
        r.zskr2 = FieldText(q, "ZSKR2");
        r.zdatum = DateOrNull(q, "ZDATUM");
        r.zuznanereq = FieldText(q, "ZUZNANEREQ");
        r.zdzapis = DateOrNull(q, "ZDZAPIS");
        r.zvysl = FieldText(q, "ZVYSL");
        rows.push_back(std::move(r));
    }
    // The lines are built from all rows at once, in the order the statement delivered them, so a
    // change to the sorting above also changes what the builder sees.
    target = BuildExamRecordLines(rows);
    return true;
}

namespace {

SubjectRow ReadSubjectRow(const ora::TOraQuery& q, bool withRequisiteCount)
{
    SubjectRow r;
    r.povinn = FieldText(q, "POVINN");
    r.pnazev = FieldText(q, "PNAZEV");
    r.pcispr = FieldText(q, "PCISPR");
    r.vtyp = FieldText(q, "VTYP");
    r.v1body = OptInt(q.FieldByName(QStringLiteral("V1BODY")));
    r.v2body = OptInt(q.FieldByName(QStringLiteral("V2BODY")));
    r.vbody = OptInt(q.FieldByName(QStringLiteral("VBODY")));
    r.v1ebody = OptInt(q.FieldByName(QStringLiteral("V1EBODY")));
    r.v2ebody = OptInt(q.FieldByName(QStringLiteral("V2EBODY")));
    r.vebody = OptInt(q.FieldByName(QStringLiteral("VEBODY")));
    r.vsemzac = FieldText(q, "VSEMZAC");
    r.vsempoc = FieldText(q, "VSEMPOC");
    r.patrres5 = FieldText(q, "PATRRES5");
    r.plzeopakovat = FieldText(q, "PLZEOPAKOVAT");
    r.ppapir = FieldText(q, "PPAPIR");
    r.pjenpgs = FieldText(q, "PJENPGS");
    r.pbzp = FieldText(q, "PBZP");
    r.pbzpdny = OptInt(q.FieldByName(QStringLiteral("PBZPDNY")));
    r.pvyucovan = FieldText(q, "PVYUCOVAN");
    r.pzapproopak = FieldText(q, "PZAPPROOPAK");
    r.vsemsmi = FieldText(q, "VSEMSMI");
    r.pskupina = FieldText(q, "PSKUPINA");
    r.pfakulta = FieldText(q, "PFAKULTA");
    r.ppocmax = OptInt(q.FieldByName(QStringLiteral("PPOCMAX")));
    r.patrpridbody = FieldText(q, "PATRPRIDBODY");
    r.patrbezbodu = FieldText(q, "PATRBEZBODU");
    r.pjenczv = FieldText(q, "PJENCZV");
    // POCREQ is in the select list only when the count was asked for, so the flag must be the same
    // one that CatalogueStatement received.
    if (withRequisiteCount)
        r.pocReq = OptInt(q.FieldByName(QStringLiteral("POCREQ")));
    return r;
}

// The catalogue statement in the program's dialect, prepared; nothing when preparation failed.
std::optional<QStringList> CatalogueStatement(const QString& code, int year,
                                              bool withRequisiteCount,
                                              const QStringList* conditionList)
{
    QStringList sql{
        QStringLiteral("Select Povinn, PNazev, Pcispr, Vtyp,"),
        QStringLiteral("       V1body, V2body, VBody, V1EBody, V2EBody, VEBody,"),
        QStringLiteral("       VSemZac, VSemPoc, PAtrRes5, PLzeOpakovat, PPapir,"),
        QStringLiteral("       PJenPGS, PBzp, PBzpDny, PVyucovan, PZapProOpak,"),
        QStringLiteral("       VSemSmi, PSkupina, PFakulta, PPocMax, PAtrPridBody,"),
        QStringLiteral("       PAtrBezBodu, PJenCZV"),
    };
    if (withRequisiteCount) {
        // Counts the subject's PREQ rows of types P and K whose span from REQOd to REQDo includes
        // the year, both ends counted; a null REQPROCO is treated as "Z". The double-quoted texts
        // belong to the program's dialect, so this part has to be added before PrepareSql runs.
        sql << QStringLiteral("  , (Select count(*)") << QStringLiteral("       from PREQ Q")
            << QStringLiteral("      where Q.POVINN = P.POVINN and Q.REQTYP in (\"P\", \"K\")")
            << QStringLiteral("        and ") + SqlValue(QString::number(year))
                   + QStringLiteral(" between Q.REQOd and Q.REQDo")
            << QStringLiteral("        and Nvl(Q.REQPROCO, \"Z\") = \"Z\") pocReq");
    }
    sql << QStringLiteral("  from POVINN P");
    sql << QStringLiteral(" where ") + SubjectWhere(code, year, u'P');
    if (conditionList) {
        // The brackets hold the caller's condition together: alternatives joined by OR inside it
        // can't bypass the restriction from SubjectWhere.
        sql << QStringLiteral("   and (");
        sql << *conditionList;
        sql << QStringLiteral("       )");
        sql << QStringLiteral(" order by POVINN");
    }
    // Preparation counts as failed in two ways, by its return value or by lines left unprepared.
    // Either way the statement is not run and the loader returns false.
    if (!PrepareSql(sql) || HasUnpreparedLines(sql))
        return std::nullopt;
    return sql;
}

}  // namespace

bool LoadSubjectCatalogue(ora::TOraSession& session, const QStringList& requests,
                          const QStringList* conditionList, QStringList& result, bool semesterMode,
                          bool withRequisiteCount, int year, const QString& faculty,
                          const QString& semesterText, QStringList* missing)
{
    result.clear();
    if (missing)
        missing->clear();
    // No requests is a success with an empty result, reached before any statement is prepared.
    if (requests.isEmpty())
        return true;

    CatalogueBuilder builder(semesterMode, withRequisiteCount, faculty, semesterText);
    ora::TOraQuery q(&session);

    // With a condition, one statement fetches all subjects and the requests are matched to rows in
    // memory. The code passed is empty, because the condition does the selecting.
    if (conditionList) {
        const auto sql = CatalogueStatement(QString(), year, withRequisiteCount, conditionList);
        if (!sql)
            return false;
        q.SQL() = *sql;
        if (!RunStatement(q, true))
            return false;
        std::vector<SubjectRow> rows;
        for (q.First(); !q.Eof(); q.Next())
            rows.push_back(ReadSubjectRow(q, withRequisiteCount));
        size_t current = 0;
        // Walking the requests and not the rows gives the result the order of the requests. A
        // request without a matching row adds no line and does not make the load fail.
        for (const QString& request : requests) {
            if (const auto i =
                    FindSubjectRow(rows, CatalogueBuilder::RequestCode(request), current))
                builder.add(request, rows[*i], result);
        }
        return true;
    }

    for (const QString& request : requests) {
        const QString code = CatalogueBuilder::RequestCode(request);
        // A request without a code is skipped, since an empty code is what the single-statement
        // path above passes when its condition picks the subjects.
        if (code.isEmpty())
            continue;
        // One statement is built per request. If a later one fails, lines of earlier requests are
        // still in the result, so callers must look at the return value first.
        const auto sql = CatalogueStatement(code, year, withRequisiteCount, nullptr);
        if (!sql)
            return false;
        // The same query object serves all requests, so the previous result is closed before its
        // text is replaced.
        q.Close();
        q.SQL() = *sql;
        if (!RunStatement(q, true))
            return false;
        if (q.IsEmpty())
            continue;
        q.First();
        // Only the first row is used, so each request adds from at most one subject row.
        builder.add(request, ReadSubjectRow(q, withRequisiteCount), result);
    }
    return true;
}

bool LoadPlanStateExamSubjects(ora::TOraSession& session, const QString& plan, int year,
                               int studyYear, QStringList* messages, QStringList& result)
{
    // The result is left untouched here and after a failed query; it is cleared only once the
    // query has opened.
    if (plan.isEmpty())
        return true;
    ora::TOraQuery q(&session);
    q.SQL() = QStringList{
        QStringLiteral(
            "SELECT p_povinn, b_rocnik FROM table(pckg_stud_plan.stud_plan(:PLAN, :SKR))"),
        QStringLiteral("WHERE p_vtyp IN ('D', '1', '2', '3')"),
        QStringLiteral("  and (b_rocnik = :ROC or b_rocnik = '0')"),
    };
    q.ParamByName(QStringLiteral("PLAN")).SetAsString(plan);
    q.ParamByName(QStringLiteral("SKR")).SetAsInteger(year);
    // The year of study is bound as text because b_rocnik is compared with text: for 3, the rows
    // marked '3' and those marked '0' are selected.
    q.ParamByName(QStringLiteral("ROC")).SetAsString(QString::number(studyYear));
    // The query is opened directly and not through RunStatement, so the database error has to be
    // caught here to become a log line and false.
    try {
        q.Open();
    } catch (const ora::EDatabaseError& e) {
        WriteLogLine(LogFileName, QStringLiteral("Chyba dotazu do STUD_PLAN"), e.message());
        return false;
    }
    result.clear();
    // A plan without matching subjects is not an error: the result is empty, the message is added
    // if there is a list, and the return value is true.
    if (q.IsEmpty()) {
        if (messages)
            messages->append(QStringLiteral("V plánu ") + plan
                             + QStringLiteral(" nebyly nalezeny předměty typu SZ pro rok ")
                             + QString::number(year));
        return true;
    }
    for (q.First(); !q.Eof(); q.Next())
        result.append(FieldText(q, "P_POVINN"));
    return true;
}

bool SecondSemesterUnsettled(ora::TOraSession& session, const QString& studyId,
                             const QString& recordNumber)
{
    ora::TOraQuery q(&session);
    q.SetSQLText(QStringLiteral(
        "select ZSPLSEM from ZKOUS where ZIDENT = :ZIDENT and ZNSEM = '2' and ZMARX = :ZMARX"));
    // A text that is not a whole number becomes 0 here and in the next binding, so the search then
    // runs for number 0.
    q.ParamByName(QStringLiteral("ZIDENT")).SetAsInteger(NumberOr(studyId, 0));
    q.ParamByName(QStringLiteral("ZMARX")).SetAsInteger(NumberOr(recordNumber, 0));
    // A failed statement and a missing second-semester row both answer false, so false alone does
    // not prove that ZSPLSEM holds another value.
    if (!RunStatement(q, true) || q.IsEmpty())
        return false;
    q.First();
    return FieldText(q, "ZSPLSEM") == u"U";
}

}  // namespace lumo::engine
