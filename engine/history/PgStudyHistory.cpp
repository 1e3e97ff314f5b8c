/*
 * Loads a study's row, its history entries and parental leave, works out a date from the end of
 * the academic year, and checks whether an enrolment waives requisites. Values are bound as named
 * parameters, the statement goes through RunDirect, and the columns are copied into plain structs.
 * AcademicYearEndForKlp catches exceptions and returns them as a failure; the other functions let
 * them pass to the caller.
 */
#include "engine/history/PgStudyHistory.h"

#include "foundation/messages/_Message.h"
#include "foundation/session/_DirectSql.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/sql/_SqlDialect.h"
#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"

namespace lumo::engine {

using namespace Qt::StringLiterals;

namespace {

QString Text(const ora::TOraQuery& q, const QString& name)
{
    return q.FieldByName(name).AsString();
}
QDateTime Date(const ora::TOraQuery& q, const QString& name)
{
    return q.FieldByName(name).AsDateTime();
}

}  // namespace

// Takes the lines by value so they can be moved into SetDialectSql, which must fill the query
// before RunDirect runs it. The other statements here are assigned to SQL() directly.
void OpenPreparedOrThrow(ora::TOraQuery& query, QStringList sql)
{
    SetDialectSql(query, std::move(sql));
    RunDirect(query, false);
}

std::optional<StudyRow> PgHistorySource::study(int sident)
{
    ora::TOraQuery q(&session_);
    q.SQL() = QStringList{
        u"Select sident, sdstupr, sstav, spstav, sdstav, sdostav, snstav, snpstav, sdnstav,"_s,
        u"       sdonstav, sroc, snroc, sskr, sisp, sdisp, sdoisp, sfst, sddruhfst, sdruh,"_s,
        u"       sfinance, sdfinance, sstaz, sdadr, skrok, sstupr, sfak"_s,
        u"  from STUD where SIDENT = :SIDENT"_s,
    };
    q.ParamByName(u"SIDENT"_s).SetAsInteger(sident);
    RunDirect(q, false);
    // An unknown study gives nothing, so the caller can tell it from a study with empty columns.
    if (q.IsEmpty())
        return std::nullopt;
    StudyRow r;
    r.sident = sident;
    r.sdstupr = Date(q, u"SDSTUPR"_s);
    r.sstav = Text(q, u"SSTAV"_s);
    r.spstav = Text(q, u"SPSTAV"_s);
    r.sdstav = Date(q, u"SDSTAV"_s);
    r.sdostav = Date(q, u"SDOSTAV"_s);
    r.snstav = Text(q, u"SNSTAV"_s);
    r.snpstav = Text(q, u"SNPSTAV"_s);
    r.sdnstav = Date(q, u"SDNSTAV"_s);
    r.sdonstav = Date(q, u"SDONSTAV"_s);
    r.sroc = Text(q, u"SROC"_s);
    r.snroc = Text(q, u"SNROC"_s);
    r.sskr = Text(q, u"SSKR"_s);
    r.sisp = Text(q, u"SISP"_s);
    r.sdisp = Date(q, u"SDISP"_s);
    r.sdoisp = Date(q, u"SDOISP"_s);
    r.sfst = Text(q, u"SFST"_s);
    r.sddruhfst = Date(q, u"SDDRUHFST"_s);
    r.sdruh = Text(q, u"SDRUH"_s);
    r.sfinance = Text(q, u"SFINANCE"_s);
    r.sdfinance = Date(q, u"SDFINANCE"_s);
    r.sstaz = Text(q, u"SSTAZ"_s);
    r.sdadr = Date(q, u"SDADR"_s);
    r.skrok = Text(q, u"SKROK"_s);
    r.sstupr = Text(q, u"SSTUPR"_s);
    r.sfak = Text(q, u"SFAK"_s);
    return r;
}

std::vector<HistRow> PgHistorySource::history(int sident)
{
    ora::TOraQuery q(&session_);
    // HTRIDA is tested for NULL separately because a comparison with NULL is never true in SQL,
    // and those entries would be lost. Ordering by HID after HDATUM gives entries of the same date
    // a fixed sequence.
    q.SQL() = QStringList{
        u"Select HID, HTYP, HPODTYP, HDATUM, HSKR, HROC, HINFO, HTRIDA from HIST"_s,
        u" where HIDENT = :HIDENT and HTAB = 'S'"_s,
        u"   and (HTRIDA < '7' or HTRIDA is NULL)"_s,
        u" order by HDATUM, HID"_s,
    };
    q.ParamByName(u"HIDENT"_s).SetAsInteger(sident);
    RunDirect(q, false);
    std::vector<HistRow> out;
    out.reserve(static_cast<size_t>(q.RecordCount()));
    for (q.First(); !q.Eof(); q.Next()) {
        HistRow h;
        h.hid = q.FieldByName(u"HID"_s).AsInteger();
        h.htyp = Text(q, u"HTYP"_s);
        h.hpodtyp = Text(q, u"HPODTYP"_s);
        h.hdatum = Date(q, u"HDATUM"_s);
        h.hskr = Text(q, u"HSKR"_s);
        h.hroc = Text(q, u"HROC"_s);
        h.hinfo = Text(q, u"HINFO"_s);
        h.htrida = Text(q, u"HTRIDA"_s);
        out.push_back(std::move(h));
    }
    return out;
}

std::vector<ParentalLeaveRecord> PgHistorySource::parentalLeave(int sident)
{
    ora::TOraQuery q(&session_);
    // Leave is stored per person, so the study is first resolved to its SOIDENT. Two studies of
    // one person therefore return the same records.
    q.SQL() = QStringList{
        u"Select o.MATEROD, o.MATERDO, o.RODOD, o.RODDO"_s,
        u"  from OSOBA2RODIC o, STUD s"_s,
        u" where s.SIDENT = :SIDENT and o.OIDENT = s.SOIDENT and o.PLATNY = 'A'"_s,
    };
    q.ParamByName(u"SIDENT"_s).SetAsInteger(sident);
    RunDirect(q, false);
    std::vector<ParentalLeaveRecord> out;
    for (q.First(); !q.Eof(); q.Next())
        out.push_back({Date(q, u"MATEROD"_s), Date(q, u"MATERDO"_s), Date(q, u"RODOD"_s),
                       Date(q, u"RODDO"_s)});
    return out;
}

// The row is looked up under year + 1, and the fallback lies in the calendar year after that: for
// 2023 it reads skr 2024 and, without a date, uses 30.9.2025. The result is KlpMonthAfter of that
// end, not the end itself.
Fallible<QDateTime> AcademicYearEndForKlp(ora::TOraSession& session, const QString& faculty,
                                          int year)
{
    QDateTime end;
    try {
        ora::TOraQuery q(&session);
        q.SQL() = QStringList{
            u"select ddo from har where enum = 'AKADSEM' and sem = '2'"_s,
            u"   and fak = :FAK and skr = :SKR"_s,
        };
        q.ParamByName(u"FAK"_s).SetAsString(faculty);
        q.ParamByName(u"SKR"_s).SetAsInteger(year + 1);
        RunDirect(q, false);
        if (!q.IsEmpty())
            end = q.FieldByName(u"DDO"_s).AsDateTime();
    } catch (const std::exception& e) {
        // A failed query is shown and returned as a failure, so the fallback date below applies
        // only when the query succeeded without giving a date.
        const QString text = ErrorMessageOf(e);
        ErrorReport::ShownOutsideWorker()(u"Chyba dohledani konce akad. roku pro KLP: "_s + text);
        return Fallible<QDateTime>::Failure(text, NoDate());
    }
    if (IsNoDate(end)) {
        ShowMessageBox(u"Neexistuje datum konce akad. roku "_s + QString::number(year + 1)
                       + u" pro fakultu "_s + faculty + u". Bude použito 30.9."_s
                       + QString::number(year + 2));
        end = WholeDay(QDate(year + 2, 9, 30));
    }
    return KlpMonthAfter(WholeDay(end));
}

// The caller's query is reused: whatever it held is closed first, its SQL is replaced, and it is
// closed again before returning.
bool RequisitesNotWaived(ora::TOraQuery& query, int sident, const QString& subject,
                         const QString& semester, const QString& year)
{
    query.Close();
    query.SQL() = QStringList{
        u"select PZIgnorReq from PZapis where PZSIdent = :SIDENT"_s,
        u"   and PZPovinn = :POVINN and PZSkr = :SKR and PZSemZac = :SEM and PZVerse = 1"_s,
    };
    query.ParamByName(u"SIDENT"_s).SetAsInteger(sident);
    query.ParamByName(u"POVINN"_s).SetAsString(subject);
    query.ParamByName(u"SKR"_s).SetAsString(year);
    query.ParamByName(u"SEM"_s).SetAsString(semester);
    RunDirect(query, false);
    // Read before Close, while the row is still available. A missing enrolment counts as not
    // waived, and a filled PZIgnorReq waives whatever its value is.
    const bool notWaived = query.IsEmpty() || query.FieldByName(u"PZIGNORREQ"_s).IsNull();
    query.Close();
    return notWaived;
}

}  // namespace lumo::engine
