// The averages that read the study database: the database's own function and the statement over the
// exam records.

#include "engine/averages/Averages.h"

#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/sql/_SqlDialect.h"
#include "platform/db/OraSession.h"
#include "platform/db/OraStoredProc.h"

namespace lumo::engine {

using namespace Qt::StringLiterals;

namespace {

const QString kFixedKindRefused = QStringLiteral(
    "Chyba výpočtu průměru, zadejte prosím požadavek do KETOLa! (s informací, jaký průměr a kde jste počítali)");

// A faculty without a parameter record has no grade table: none of its exams has a grade value.
const TParamsF& ParamsOf(const QString& faculty)
{
    // Static because callers keep the returned reference: AverageSum holds it while the rows are
    // summed.
    static const TParamsF none{};
    const TParamsF* p = FacultyParams(faculty);
    return p ? *p : none;
}

// Lets the caller tell a NULL answer from a real number by choosing the fallback.
int IntegerOr(const ora::TOraParam& p, int fallback)
{
    return p.IsNull() ? fallback : p.AsInteger();
}

}  // namespace

// Binds the arguments of the database function by name, runs it and then reads its result and the
// two output sums. The names and data types here have to match the function's declaration in the
// database.
DbAverageResult DbAverage(ora::TOraSession& session, const QString& faculty, const QString& type,
                          const QString& condition, int sident, int yearOfStudy)
{
    using ora::DataType;
    using ora::ParamDirection;
    ora::TOraStoredProc proc(&session);
    proc.SetStoredProcName(u"STDOWNER.FCE_PRUMERY"_s);
    proc.CreateParam(DataType::Integer, u"P_RESULT"_s, ParamDirection::ResultValue);
    proc.CreateParam(DataType::String, u"P_PATAG"_s, ParamDirection::Input)
        .SetAsString(faculty.isEmpty() ? CurrentFaculty : faculty);
    proc.CreateParam(DataType::String, u"P_TYP"_s, ParamDirection::Input)
        .SetAsString(type.isEmpty() ? u"STUD"_s : type);
    proc.CreateParam(DataType::Integer, u"P_SIDENT"_s, ParamDirection::Input).SetAsInteger(sident);
    proc.CreateParam(DataType::Integer, u"P_SOUCET"_s, ParamDirection::Output);
    proc.CreateParam(DataType::Integer, u"P_POCET"_s, ParamDirection::Output);
    ora::TOraParam& year =
        proc.CreateParam(DataType::Integer, u"P_ROCNIK"_s, ParamDirection::Input);
    // For 0 the parameter is still created but gets no value, so the function sees no year of
    // study instead of a year 0. The condition below is handled the same way when it is empty.
    if (yearOfStudy != 0)
        year.SetAsInteger(yearOfStudy);
    ora::TOraParam& sql = proc.CreateParam(DataType::String, u"P_SQL"_s, ParamDirection::Input);
    if (!condition.isEmpty())
        sql.SetAsString(condition);
    // The result and output parameters hold values only after this call.
    proc.ExecProc();

    DbAverageResult out;
    out.result = IntegerOr(proc.ParamByName(u"P_RESULT"_s), -1);  // no answer: not computed
    out.sum = IntegerOr(proc.ParamByName(u"P_SOUCET"_s), 0);
    out.count = IntegerOr(proc.ParamByName(u"P_POCET"_s), 0);
    return out;
}

int DbAverageValue(ora::TOraSession& session, const QString& faculty, const QString& type,
                   const QString& condition, int sident, int yearOfStudy)
{
    return DbAverage(session, faculty, type, condition, sident, yearOfStudy).result;
}

int ComputeAverage(quint16 period, quint16 kind, int sident, ora::TOraQuery& query,
                   const QString& faculty, const QString& extraCondition, const QDateTime& cutOff,
                   const AverageOptions& options)
{
    if (kind == kAverageNone)
        return 0;
    // Must be tested before AverageFormOf, which would take 5 for a fixed kind and refuse it at
    // most installations. On this path the query only lends its session: its text stays as it was,
    // and the options have no effect.
    if (kind == kAverageOfDatabase) {
        if (!query.Session())
            throw ora::EDatabaseError(u"The query has no session"_s);
        return DbAverage(*query.Session(), faculty, u"STUD"_s,
                         DatabaseAverageCondition(period, extraCondition, cutOff), sident,
                         DatabaseAverageYearOfStudy(period))
            .result;
    }

    // Taken once and shared by the form, the statement and the sum, so all three follow the same
    // installation, faculty and day.
    const AverageSite site = AverageSite::Current();
    const AverageForm form = AverageFormOf(kind, site);
    if (!form.allowed) {
        ShowMessageBox(kFixedKindRefused);
        // The caller cannot tell this 0 from an average over no exams; only the message shows the
        // difference.
        return 0;
    }
    // The grade table belongs to the faculty passed in, which may differ from the current faculty
    // held in site.
    const TParamsF& params = ParamsOf(faculty);

    AverageQuery spec;
    spec.period = period;
    spec.sident = sident;
    spec.faculty = faculty;
    spec.extraCondition = extraCondition;
    spec.cutOff = cutOff;
    // The statement and the sum must agree on this option. If only one of them worked with single
    // attempts, failed attempts would be counted twice or not at all.
    spec.attemptRows = options.attemptRows;
    // A half-prepared statement must not reach the database; PrepareSql has reported the line.
    if (!SetDialectSql(query, AverageStatement(spec, form, params, site)))
        throw ora::EDatabaseError(QString::fromUtf16(kUnpreparedStatement));
    query.Open();
    AverageSum sum(form, faculty, params, site, options);
    // Each row goes through add exactly once; the statement sets no order, and the sums do not
    // depend on one.
    for (query.First(); !query.Eof(); query.Next()) {
        AverageRow row;
        row.zvysl = query.FieldByName(u"ZVYSL"_s).AsString();
        row.ztyp = query.FieldByName(u"ZTYP"_s).AsString();
        row.zpokus = query.FieldByName(u"ZPOKUS"_s).AsString();
        row.zbody = query.FieldByName(u"ZBODY"_s).AsString();
        row.znsem = query.FieldByName(u"ZNSEM"_s).AsString();
        row.zpovinn = query.FieldByName(u"ZPOVINN"_s).AsString();
        row.zsplsem = query.FieldByName(u"ZSPLSEM"_s).AsString();
        sum.add(row);
    }
    query.Close();
    return sum.result();
}

HonoursOutcome CheckHonoursAverage(ora::TOraSession& session, const HonoursRequest& request,
                                   const ReportPair& report)
{
    HonoursOutcome out;
    out.average = -1;
    if (InstallationCode == u"11000") {
        // This installation asks the function for its own type "VYZN" over the whole study, with
        // no condition and no year.
        out.average = DbAverageValue(session, request.faculty, u"VYZN"_s, {}, request.studyId, 0);
    } else {
        ::TOraQuery query(&session);
        AverageOptions options;
        options.reportErrors = true;
        // Period 0 and the invalid date-time mean the whole study without a cut-off. The kind is
        // 142 at 94000, which AverageFormOf allows there, and 5 elsewhere, so in that case the
        // local query serves only to carry the session.
        out.average =
            ComputeAverage(0, HonoursAverageKind(), request.studyId, query, request.faculty,
                           HonoursExtraCondition(), QDateTime(), options);
    }

    // 0 would read as the best average possible, yet it only says that no exam counted.
    if (out.average <= 0) {
        // The -1 of a failed computation also ends here, so both cases give the same report;
        // out.average still tells them apart.
        report.add(
            u"Prospěchový průměr pro vyhodnocení \"absolvoval s vyznamenáním\" se nepodařilo vypočítat."_s,
            u"Study average for evaluation of \"graduation with honor\" could not be computed."_s);
        out.state = u'E';
        return out;
    }
    // One text serves both report lines, so the English line shows the decimal comma as well.
    const QString average = AverageDecimalText(out.average);
    report.add(u"Prospěchový průměr pro vyhodnocení \"absolvoval s vyznamenáním\": "_s + average,
               u"Study average for evaluation of \"graduation with honor\": "_s + average);
    out.state = u'K';
    return out;
}

}  // namespace lumo::engine
