/*
 * Reads the parameters of all faculties from the database, turns each row into a record and hands
 * over the list only when every row could be converted. LoadFacultyParams runs one wide query, and
 * readFacultyRecords walks its rows while a second query object fetches the side values, so the
 * walk keeps its place. Grade texts come through the replaceable functions of ParamsCodeLists and
 * are remembered for one load. The other lookups, for names, years and the current semester, stand
 * apart from the load and answer with a fallback when their query fails.
 */
#include "foundation/params/_params_load.h"

#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/params/_params_row.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_InitSession.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/sql/_SqlBuildDb.h"
#include "foundation/sql/_SqlDialect.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

// The query a routine was given, or a temporary one on the program's session that lives as long as this.
class QueryFor {
public:
    // A given query is only borrowed: its SQL is overwritten and the lookups close it, but it
    // stays the caller's. Without one, own_ holds the temporary query, and query_ points to
    // whichever is in use.
    explicit QueryFor(ora::TOraQuery* given)
    {
        if (given) {
            query_ = given;
        } else {
            own_ = std::make_unique<::TOraQuery>(ProgramSession());
            query_ = own_.get();
        }
    }
    ora::TOraQuery& operator*() const { return *query_; }
    ora::TOraQuery* operator->() const { return query_; }

private:
    std::unique_ptr<::TOraQuery> own_;
    ora::TOraQuery* query_ = nullptr;
};

// The first column of the first row, when the query runs and gives one.
std::optional<QString> firstValue(ora::TOraQuery& q)
{
    // A failed query and one without rows look the same to the caller. A row whose first column is
    // NULL still counts as a value.
    if (!RunQuery(q, false, false) || q.IsEmpty())
        return std::nullopt;
    return q.Fields(0).AsString();
}

// Accepts surrounding spaces, as in " 12 ", and refuses empty text, "12.5" and numbers beyond 64
// bits. The callers join the trimmed text into SQL without quotes, so they must ask this first.
bool isWholeNumber(const QString& text)
{
    bool ok = false;
    text.trimmed().toLongLong(&ok, 10);
    return ok;
}

// Table and column names cannot be bound as parameters and are joined into the statement, so only
// a plain name passes. A name with a schema prefix, such as A.B, is refused.
bool isIdentifier(const QString& name)
{
    static const QRegularExpression re(u"^[A-Za-z][A-Za-z0-9_$#]*$"_s);
    return re.match(name).hasMatch();
}

// The row of the query's current record, column name -> value.
ParamsRow currentRow(ora::TOraQuery& q)
{
    // The query must stand on a record. Fields are stored under the names the query reports, so
    // the computed columns are found by their aliases next to those of PARAMS.
    ParamsRow row;
    for (int i = 0; i < q.FieldCount(); ++i) {
        ora::TOraField& f = q.Fields(i);
        row.Set(f.FieldName(), f.Value());
    }
    return row;
}

// One column of the list's table for the code; empty when unknown or on any error.
QString tableColumnOf(const QString& list, const QString& code, const QString& column)
{
    // An empty code is answered without a query. Only the two checked names become part of the
    // statement; the code itself is bound as a parameter.
    if (code.isEmpty() || !isIdentifier(list) || !isIdentifier(column))
        return {};
    ::TOraQuery q(ProgramSession());
    SetDialectSql(q, {u"select "_s + column + u" from "_s + list, u" where KOD = :KOD"_s});
    ora::TOraParam& p = q.ParamByName(u"KOD"_s);
    p.SetDataType(ora::DataType::String);
    p.SetAsString(code);
    return firstValue(q).value_or(QString());
}

// A function left unset in the code lists counts as an empty answer, so a replacement may supply
// just some of them.
QString answer(const std::function<QString(const QString&, const QString&)>& fn,
               const QString& list, const QString& code)
{
    return fn ? fn(list, code) : QString();
}

// --- the parameter query -------------------------------------------------------------------------

// A WCONFIG value of the faculty as a computed column. A name may hold several rows; the
// largest value is taken so that one doubled row does not fail the whole load.
QString wconfigColumn(const QString& modul, const QString& name, const QString& fallback,
                      const QString& alias, const QString& level1 = {})
{
    // Max over no rows gives NULL instead of no row, so Nvl covers both a missing setting and a
    // NULL value. For "nobor" with fallback "0" the result has the form Nvl((select ...), 0 as a
    // literal) as DNOBOR, with a comma at the end. Without a fallback the NULL reaches the row
    // conversion.
    QString select =
        u"(select Max(w.CVALUE) from WCONFIG w where w.CFAK = PARAMS.PATAG and w.CMODUL = "_s
        + DialectLiteral(modul) + u" and w.CNAME = "_s + DialectLiteral(name);
    if (!level1.isEmpty())
        select += u" and w.CLEVEL1 = "_s + DialectLiteral(level1);
    select += u')';
    if (!fallback.isEmpty())
        select = u"Nvl("_s + select + u", "_s + DialectLiteral(fallback) + u')';
    return u"  "_s + select + u" as "_s + alias + u',';
}

// --- the load ------------------------------------------------------------------------------------

// The grade code list's answers, asked once per code and load.
class GradeLookups {
public:
    QString coefficient(const QString& code)
    {
        // The function is looked up when the question is asked, not when the cache is created, so
        // a replaced code list takes effect at the next code not yet cached.
        return cached(coefficients_, code, [&] {
            const auto& fn = ParamsCodeLists().columnValue;
            return fn ? fn(u"ZVYSL"_s, code, u"KOEFZNAMKY"_s) : QString();
        });
    }
    QString name(const QString& code)
    {
        return cached(names_, code,
                      [&] { return answer(ParamsCodeLists().text, u"ZVYSL"_s, code); });
    }
    QString nameEnglish(const QString& code)
    {
        return cached(englishNames_, code,
                      [&] { return answer(ParamsCodeLists().textEnglish, u"ZVYSL"_s, code); });
    }

private:
    // Empty answers are stored as well, so a code without an entry costs one query per load and
    // not one per faculty. The caches die with the load, and the next load sees changed code
    // lists.
    template <typename F>
    static QString cached(QHash<QString, QString>& cache, const QString& code, F ask)
    {
        auto it = cache.constFind(code);
        if (it == cache.constEnd())
            it = cache.insert(code, ask());
        return *it;
    }
    QHash<QString, QString> coefficients_;
    QHash<QString, QString> names_;
    QHash<QString, QString> englishNames_;
};

// Keeps the order of the query, so the "order by" in the SQL decides the order of the values in
// the finished text.
QStringList columnTexts(ora::TOraQuery& q)
{
    QStringList values;
    for (q.First(); !q.Eof(); q.Next())
        values << q.Fields(0).AsString();
    return values;
}

// The fields filled by queries of their own. Their errors are swallowed (the WCONFIG lists) or
// reported for the first failing faculty of the load only (the identity register).
class SideQueries {
public:
    // The query is held by reference and must outlive this object. The table is looked up once per
    // load, and the installation code is tested first so that other installations skip that
    // lookup.
    explicit SideQueries(ora::TOraQuery& q) : q_(q)
    {
        identityRegister_ =
            InstallationCode == u"11000"_s && TableHasColumn(u"TAV_WHOIS2WIB"_s, u"KOD_FAKULTY"_s);
    }

    // One query object serves the statements in turn, so the result of each must be used up before
    // the next SQL is set. When a statement fails, its field keeps what the row conversion put
    // there.
    void fill(const QString& faculty, TParamsF& p)
    {
        SetDialectSql(q_, {u"Select CVALUE from WCONFIG"_s,
                           u" where CMODUL = \"staze_uc\" and CNAME = \"typy_priloh\""_s,
                           u"   and CFAK = "_s + SqlValue(faculty), u" order by CVALUE"_s});
        if (RunQuery(q_, false, false))
            p.pmWebStazTypyPriloh = AttachmentTypesText(columnTexts(q_));

        // PARINST is joined only for PIMULTI: when that is null, the faculty condition is lifted
        // and the rows of every CFAK count.
        SetDialectSql(
            q_,
            {u"Select CLEVEL1 from WCONFIG, PARINST"_s,
             u" where CMODUL = \"dipl_uc\" and CNAME = \"vedouci2_studia\" and CVALUE = \"1\""_s,
             u"   and (CFAK = "_s + SqlValue(faculty) + u" or PIMULTI is null)"_s,
             u" order by CLEVEL1"_s});
        if (RunQuery(q_, false, false))
            p.pmWVedouci2 = SecondSupervisorsText(columnTexts(q_));

        // After the first failure the flag stays off for the rest of the load, but the query still
        // runs for the later faculties and their values are applied. A faculty without a row is no
        // failure and leaves the record as it is.
        if (identityRegister_) {
            SetDialectSql(q_, {u"select * from stdowner.TAV_Whois2Wib"_s,
                               u" where KOD_FAKULTY = "_s + SqlValue(faculty)});
            if (!RunQuery(q_, false, reportRegisterError_,
                          QString::fromUtf16(kIdentityRegisterTitle)))
                reportRegisterError_ = false;
            else if (!q_.IsEmpty())
                ApplyIdentityRegisterSync(p, currentRow(q_));
        }
        q_.Close();
    }

private:
    ora::TOraQuery& q_;
    bool identityRegister_ = false;
    bool reportRegisterError_ = true;
};

// The records of every row of the open parameter query, in PATAG order; nullopt when a row lacks
// a column the record needs (it was reported).
std::optional<TFacultyParamsList> readFacultyRecords(ora::TOraQuery& params, ora::TOraQuery& side)
{
    // The functions in the context refer to the local grade cache, so the context must not be kept
    // beyond this call.
    TFacultyParamsList list;
    GradeLookups grades;
    ParamsRowContext context;
    context.creditCountCap5 = CreditCountCap5;
    context.today = QDate::currentDate();
    // applicationDirPath needs an existing application object; without one the context keeps its
    // initial program folder.
    if (QCoreApplication::instance())
        context.programDir = QCoreApplication::applicationDirPath();
    context.gradeCoefficient = [&](const QString& code) { return grades.coefficient(code); };
    context.gradeName = [&](const QString& code) { return grades.name(code); };
    context.gradeNameEnglish = [&](const QString& code) { return grades.nameEnglish(code); };

    SideQueries sideQueries(side);
    for (params.First(); !params.Eof(); params.Next()) {
        const ParamsRow row = currentRow(params);
        const QString faculty = row.Text(u"PATAG"_s);
        ParamsRowResult converted = ConvertParamsRow(row, context);
        // All rows come from the same query, so a column missing here would be missing for the
        // other faculties too. One message is enough, and giving up makes the caller keep the
        // parameters it has.
        if (converted.HasMissingColumns()) {
            for (const ParamsProblem& problem : std::as_const(converted.problems)) {
                if (problem.missingColumn) {
                    ShowMessageBox(problem.Message(faculty));
                    break;
                }
            }
            return std::nullopt;
        }
        // Problems other than a missing column are shown one by one, but the record is still used.
        for (const ParamsProblem& problem : std::as_const(converted.problems))
            ShowMessageBox(problem.Message(faculty));
        // Must follow the conversion, because it writes into the converted record, and must
        // precede the move into the list.
        sideQueries.fill(faculty, converted.params);
        list.Add(faculty, std::move(converted.params));
    }
    return list;
}

}  // namespace

// --- code lists ----------------------------------------------------------------------------------

TParamsCodeLists TableCodeLists()
{
    // All three functions end in tableColumnOf, two of them with a fixed column, so each call with
    // a usable code and names is a query of its own.
    TParamsCodeLists lists;
    lists.columnValue = tableColumnOf;
    lists.text = [](const QString& list, const QString& code) {
        return tableColumnOf(list, code, u"NAZEV"_s);
    };
    lists.textEnglish = [](const QString& list, const QString& code) {
        return tableColumnOf(list, code, u"ANAZEV"_s);
    };
    return lists;
}

// Returns a changeable reference to the one shared set, so assigning to it redirects the lookups
// of the whole process.
TParamsCodeLists& ParamsCodeLists()
{
    static TParamsCodeLists lists = TableCodeLists();
    return lists;
}

// --- the load ------------------------------------------------------------------------------------

QStringList FacultyParamsSql()
{
    // The computed columns are subqueries tied to the PARAMS row, which keeps one row per faculty.
    // PAROLEUCIT2 repeats PAROLEUCIT only when that role has RUCIT "T": role 12 without it gives
    // NULL. Each piece ends with a comma because more columns follow.
    QStringList sql{
        u"Select PARAMS.*, FAK.fis as PMFIS,"_s,
        u"  (select count(*) from FDOP2PRILOHY p where p.fpid in"_s
        u" (select d.fid from FDOPARAM d where d.fakulta = PARAMS.PATAG)"_s
        u" and p.fppovinna <> \"0\") as uchPovPril,"_s,
        u"  Nvl((select Max(h.SKR) from HAR h where h.ENUM = \"WPRIJSTAZ\""_s
        u" and h.OD <= sysdate and sysdate <= h.DDO and h.fak = PARAMS.PATAG), 0)"_s
        u" as WStazUchSkr,"_s,
        u"  (select count(*) from NUMKODFAK n where n.NKFNUM = \"ZTYPV\""_s
        u" and n.NKFFAK = PARAMS.PATAG) as OMEZZTYP,"_s,
        u"  (select r.RID from ROLEWEB r where r.RID = PARAMS.PAROLEUCIT"_s
        u" and r.RUCIT = \"T\") as PAROLEUCIT2,"_s,
        u"  (select Decode(count(*), 0, 0, 1) from ROLEWEB r, ROLEWEBPRAVA rp"_s
        u" where rp.RID = r.RID"_s
        u" and rp.RMODUL = \"wstip_uc\" and rp.RHODNOTA > 0 and r.RFAKULTA = PARAMS.PATAG)"_s
        u" as WSTIPUC,"_s,
    };
    // The aliases are the names under which the row conversion finds these values, so the two must
    // change together.
    sql << wconfigColumn(u"dipl_uc"_s, u"kontrola_poctu_praci_vedouci"_s, u"vakadroce"_s,
                         u"KONTRPOCPRACVED"_s)
        << wconfigColumn(u"dipl_uc"_s, u"kontrola_poctu_praci_oponent"_s, u"vakadroce"_s,
                         u"KONTRPOCPRACOPO"_s)
        << wconfigColumn(u"dipl_uc"_s, u"nobor"_s, u"0"_s, u"DNOBOR"_s)
        << wconfigColumn(u"dipl_uc"_s, u"frm_pred_potvrzenim_povinne"_s, {}, u"MUSIBYTVEDOUCI"_s,
                         u"vedouci"_s)
        << wconfigColumn(u"dipl_uc"_s, u"role_externi_oponent"_s, {}, u"ROLEEXTOPONENT"_s)
        << wconfigColumn(u"dipl_uc"_s, u"mail_externi_oponent"_s, {}, u"MAILEXTOPONENT"_s)
        << wconfigColumn(u"dipl_uc"_s, u"zadani_jako_soubor"_s, {}, u"ZADANIJAKOSOUBOR"_s)
        << wconfigColumn(u"komise"_s, u"obor_nobor"_s, u"O"_s, u"OBORNOBOR"_s)
        << wconfigColumn(u"predm_st2"_s, u"kontrola"_s, u"normal"_s, u"WKONTROL"_s)
        << wconfigColumn(u"predm_st2"_s, u"zamek_zapisu"_s, u"0"_s, u"ZAMEKZAPIS"_s)
        << wconfigColumn(u"prihlaska"_s, u"elim_studobor"_s, u"0"_s, u"ELIMPRIHL"_s)
        << wconfigColumn(u"prijimacky"_s, u"prilohy_reup_storno"_s, u"0"_s, u"REUPPRILOHA"_s)
        << wconfigColumn(u"term_uc2"_s, u"kombinovana_zkouska"_s, {}, u"JAKPOCPISEMEK"_s)
        << wconfigColumn(u"stev"_s, u"mail_zpusob"_s, u"oident"_s, u"KAMEMAIL"_s)
        << wconfigColumn(u"wstip_uc"_s, u"predschvaleni"_s, u"0"_s, u"WPREDSCHVALENO"_s)
        << wconfigColumn(u"zkous_uc2"_s, u"vysledek_zapocet"_s, u"0"_s, u"ROKZAPOCETNP"_s);
    sql.last().chop(1);  // no comma after the last column
    // The join leaves out a PARAMS row whose code has no FAK row. The order matters beyond looks:
    // the first record answers for unknown faculty codes and also supplies the enrolment year.
    sql << u"from PARAMS, FAK where PARAMS.paTag = FAK.Kod order by PATAG"_s;
    return sql;
}

bool LoadFacultyParams()
{
    ::TOraQuery params(ProgramSession());
    ::TOraQuery side(ProgramSession());
    SetDialectSql(params, FacultyParamsSql());
    std::optional<TFacultyParamsList> loaded;
    // Starts from the present value, so an empty PARAMS table leaves the year unchanged.
    quint16 enrolmentYear = EnrolmentYearDefault;
    // A failed query leaves loaded without a value, while an empty table gives an empty list.
    // InstallFacultyParams treats the two differently, so they must not be merged.
    if (RunQuery(params, false, true, QString::fromUtf16(kParamsLoadFailed))) {
        if (!params.IsEmpty()) {
            // Only the first row decides the year. readFacultyRecords goes back to the first row
            // itself, so reading it here skips nothing.
            params.First();
            enrolmentYear = EnrolmentYearFromRow(currentRow(params));
        }
        loaded = readFacultyRecords(params, side);
    }
    params.Close();
    const bool installed = InstallFacultyParams(std::move(loaded));
    // The year is taken over only together with the new list; a load that fails halfway through
    // the rows changes neither.
    if (installed)
        EnrolmentYearDefault = enrolmentYear;
    return installed;
}

bool RefreshFacultyParams()
{
    const bool loaded = LoadFacultyParams();
    // Set after a failed load too, so it tells when the last attempt ended. Only the log line is
    // limited to success.
    LastParamsLoad = QDateTime::currentDateTime();
    if (loaded)
        WriteLogLine(LogFileName, QString::fromUtf16(kParamsRefreshed));
    return loaded;
}

// --- name lookups --------------------------------------------------------------------------------

namespace {

// An empty id gives empty text. An id that is not a whole number gets the unknown text without a
// query, since it would stand unquoted in the SQL. The unknown text also covers a failed query and
// a missing row, but a row found with an empty name returns that empty name.
QString groupName(ora::TOraQuery* query, const QString& table, const QString& id, bool english)
{
    if (id.isEmpty())
        return {};
    const QString unknown = QString::fromUtf16(kUnknownName) + id;
    if (!isWholeNumber(id))
        return unknown;
    QueryFor q(query);
    SetDialectSql(*q, {u"select "_s + (english ? u"ANAZEV"_s : u"NAZEV"_s) + u" from "_s + table,
                       u"where id="_s + id.trimmed()});
    const std::optional<QString> name = firstValue(*q);
    q->Close();
    return name.value_or(unknown);
}

}  // namespace

QString PlanGroupName(ora::TOraQuery* query, const QString& id, const QString& lang)
{
    // An empty language counts as Czech here.
    return groupName(query, u"TV_SKUPINA"_s, id, !lang.isEmpty() && lang != u"CZE"_s);
}

QString StateExamGroupName(ora::TOraQuery* query, const QString& id, const QString& lang)
{
    // An empty language selects the English column here, unlike in PlanGroupName.
    return groupName(query, u"SZSKUP"_s, id, lang != u"CZE"_s);
}

std::pair<QString, QString> SubjectNameAndFaculty(ora::TOraQuery* query, const QString& code,
                                                  const QString& lang, int year)
{
    if (code.isEmpty())
        return {};
    // This pair is what the caller gets when the query fails or finds no row: the unknown text
    // with the code, and an empty faculty.
    std::pair<QString, QString> result{QString::fromUtf16(kUnknownName) + code, QString()};
    // PNAZEV is always read because it is the fallback name. An empty language asks for no third
    // column, "CZE" for PCNAZEV and any other for PANAZEV.
    QString columns = u"Select PFAKULTA, PNAZEV"_s;
    if (lang == u"CZE"_s)
        columns += u", PCNAZEV"_s;
    else if (!lang.isEmpty())
        columns += u", PANAZEV"_s;
    QueryFor q(query);
    SetDialectSql(*q, {columns, u"  from POVINN"_s, u" where "_s + SubjectWhere(code, year, u'*')});
    if (RunQuery(*q, false, false) && !q->IsEmpty()) {
        result.second = q->FieldByName(u"PFAKULTA"_s).AsString();
        // The third column has a different name per language, so it is read by position, and the
        // field count tells whether it was requested. With "ENG" and an empty PANAZEV the result
        // is PNAZEV.
        const QString inLanguage = q->FieldCount() > 2 ? q->Fields(2).AsString() : QString();
        result.first = inLanguage.isEmpty() ? q->FieldByName(u"PNAZEV"_s).AsString() : inLanguage;
    }
    q->Close();
    return result;
}

QString SubjectName(ora::TOraQuery* query, const QString& code, const QString& lang, int year)
{
    return SubjectNameAndFaculty(query, code, lang, year).first;
}

// --- calendar lookups ----------------------------------------------------------------------------

quint16 LatestHarYear(const QString& faculty, const QString& enumList, quint16 defaultYear)
{
    // The list goes into the statement as it stands, in upper case, so it must already be a
    // complete SQL list with brackets and quoted values.
    QStringList sql{u"Select Max(SKR) from HAR"_s,
                    u" where OD <= #SYSDATE and ENUM in "_s + enumList.toUpper()};
    if (!faculty.isEmpty())
        sql << u"   and FAK = "_s + SqlValue(faculty);
    ::TOraQuery q(ProgramSession());
    SetDialectSql(q, sql);
    if (!RunQuery(q, false, false))
        return defaultYear;
    // Max gives one row even when nothing matches, with NULL in it. The result 0 therefore means
    // that no matching period has begun, while the default stands for a failed query.
    if (q.IsEmpty() || q.Fields(0).IsNull())
        return 0;
    const qint64 year = q.Fields(0).AsLargeInt();
    // Keeps a year from being cut to 16 bits: 2017 passes, but 70000 would turn into 4464 and
    // gives the default instead.
    return year >= 0 && year <= 0xFFFF ? static_cast<quint16>(year) : defaultYear;
}

QString CurrentSemesterOfStudent(const QString& faculty, const QString& enumList,
                                 const QString& year, const QString& studyId)
{
    ::TOraQuery periods(ProgramSession());
    // The outer join keeps periods that have no row in HARFY; their filter is empty. The
    // descending order is the one TSemesterWalk depends on, and the current time comes from the
    // database, not from this computer.
    SetDialectSql(periods,
                  {u"Select SEM, FILTR, DO, #SYSDATE DNES from HAR, HARFY"_s,
                   u" where HARFY.HARID (+)= HAR.HARID and HARFY.TABULKA (+) like "_s
                       + DialectLiteral(u"STUD%"_s),
                   u"   and OD <= #SYSDATE and ENUM in "_s + enumList.toUpper(),
                   u"   and SKR = "_s + SqlValue(year) + u" and FAK = "_s + SqlValue(faculty),
                   u" order by SEM desc, DO desc"_s});
    TSemesterWalk walk;
    // Nothing has been offered yet, so the answer here is "3".
    if (!RunQuery(periods, false, false))
        return walk.ResultAfterError();

    ::TOraQuery count(ProgramSession());
    // With an id that is not a whole number no period can match, and the walk ends with "3"
    // without a single count query.
    const bool validStudy = isWholeNumber(studyId);
    for (periods.First(); !periods.Eof(); periods.Next()) {
        const QString filter = periods.FieldByName(u"FILTR"_s).AsString();
        // Passed as a function so that the count query runs only for rows where the walk needs its
        // answer. It uses a query object of its own, because periods is still being walked.
        const auto matches = [&] {
            if (!validStudy)
                return false;
            QString where = u"Select count(*) from STUD where SIDENT = "_s + studyId.trimmed();
            // The brackets keep an "or" inside the filter from reaching past the condition on the
            // study.
            if (!filter.isEmpty())
                where += u" and ("_s + filter + u')';
            SetDialectSql(count, {where});
            // A failed count is treated as no match, so the walk goes on with the next period.
            const std::optional<QString> n = firstValue(count);
            return n && n->toLongLong() > 0;
        };
        if (!walk.Offer(periods.FieldByName(u"SEM"_s).AsString(),
                        periods.FieldByName(u"DO"_s).AsDateTime(),
                        periods.FieldByName(u"DNES"_s).AsDateTime(), matches))
            break;
    }
    return walk.Result();
}

}  // namespace lumo
