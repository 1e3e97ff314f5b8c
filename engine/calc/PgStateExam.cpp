// The state-exam services that read and write the study database.

#include "engine/calc/StateExam.h"
#include "engine/core/DaySerial.h"
#include "engine/core/PgStudyData.h"
#include "engine/groups/GroupLimit.h"
#include "engine/history/PgStudyHistory.h"

#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_DirectSql.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"

namespace lumo::engine {

using namespace Qt::StringLiterals;

namespace {

// Each of these texts is handed to RunQuery and also returned in the Failure, so the caller gets
// the same wording that the query call received.
const QString kFinalFailureFailed = u"Chyba dotazu na neúspěšné části SZ"_s;
const QString kCommitteeFailed = u"Chyba dotazu na výsledek SZ komise"_s;
const QString kPartsFailed = u"Chyba dotazu na části SZ"_s;
const QString kResultWriteFailed = u"Chyba zápisu výsledku SZ"_s;

// Supplies the third argument of RunQuery for the committee, parts and result-write statements.
// The final-failure query does not use it and passes true whatever the kind of application.
bool ReportOutsideWorker() { return AppKind != u'K'; }

// Puts the current local time before the message, for example "01.09.2024 12:00:00", three spaces
// and the text.
QString ErrorStamp(const QString& message)
{
    return QDateTime::currentDateTime().toString(u"dd.MM.yyyy hh:mm:ss"_s) + u"   "_s + message;
}

// The parts in the order the faculty reads them.
QStringList PartsStatement(const QString& faculty)
{
    // The selected columns are the same for every faculty because StateExamResult reads them by
    // name; only the source tables and the order differ.
    QStringList sql{u"Select z.ZTYP, z.ZPOVINN, z.ZVYSL, z.ZDATUM, z.ZPOKUS, z.ZSKR"_s};
    // This order needs a column of POVINN, hence the join. It takes the subject version valid in
    // the record's year, so a record without such a version is left out of the parts.
    if (faculty == u"11220") {
        sql << u"  from ZKOUS z, POVINN p"_s << u" where z.ZIDENT = :SIDENT"_s
            << u"   and (z.ZTYP in ('1', 'D', 'I', 'M'))"_s
            << u"   and p.POVINN = z.ZPOVINN and p.VPLATIOD <= z.ZSKR and p.VPLATIDO >= z.ZSKR"_s
            << u" order by p.VRozsahPr1, z.ZMARX"_s;
        return sql;
    }
    sql << u"  from ZKOUS z"_s << u" where z.ZIDENT = :SIDENT"_s
        << u"   and (z.ZTYP in ('1', 'D', 'I', 'M'))"_s;
    // ZMARX comes last in each variant and settles the order of records that agree in the columns
    // before it.
    if (faculty == u"11320")
        sql << u" order by z.ZTYP, z.ZPOVINN, z.ZMARX"_s;
    else if (faculty == u"11410")
        sql << u" order by z.ZDATUM, z.ZMARX"_s;
    else
        sql << u" order by z.ZPOVINN, z.ZMARX"_s;
    return sql;
}

}  // namespace

// Returns an empty optional when FinalFailureCode finds no final failure in the counts, and a
// failed result when the query itself fails. The caller must tell these two apart.
Fallible<std::optional<QString>> CheckStateExamFinalFailure(ora::TOraQuery& query, int sident)
{
    query.Close();
    // An aggregate without grouping gives one row even when no record matches. Count is then 0,
    // and Nvl turns the null sum into 0, so the fields can be read without testing for an empty
    // result. Records with the results 4, N and 2 would give pocNe 3 and poc4F 2.
    query.SQL() = QStringList{
        u"Select Max(s.SFAK) Fakulta, Count(*) pocNe,"_s,
        u"       Nvl(Sum(Decode(z.ZVYSL, '4', 1, 'F', 1, 'N', 1, 0)), 0) poc4F"_s,
        u"  from STUDIUM s, ZKOUS z, POVINN p"_s,
        u" where s.SIDENT = :SIDENT and z.ZIDENT = s.SIDENT"_s,
        u"   and z.ZTYP in ('1', 'D', 'I', 'M') and z.ZSPLSEM = 'N'"_s,
        u"   and p.POVINN = z.ZPOVINN and p.VPLATIOD <= z.ZSKR and p.VPLATIDO >= z.ZSKR"_s,
        u"   and s.SSTAV <> 'A'"_s,
        u"   and z.ZVT >= fce_vrat_pocty_zkpokusu(z.ZTYP, s.SDRUH, p.PFAKULTA, p.VPOCZAPOCET)"_s,
    };
    query.ParamByName(u"SIDENT"_s).SetAsInteger(sident);
    if (!RunQuery(query, false, true, kFinalFailureFailed))
        return Fallible<std::optional<QString>>::Failure(kFinalFailureFailed);
    // The values are copied out before Close, since the fields belong to the open result.
    FinalFailureCounts counts;
    counts.faculty = query.FieldByName(u"FAKULTA"_s).AsString();
    counts.notFulfilled = query.FieldByName(u"POCNE"_s).AsInteger();
    counts.failing = query.FieldByName(u"POC4F"_s).AsInteger();
    query.Close();
    return {FinalFailureCode(counts)};
}

// Takes the first non-draft row in ID order that has a result, if there are several. No row gives
// an empty string, which StateExamResult treats as no committee result, not as an error.
Fallible<QString> CommitteeStateExamResult(ora::TOraQuery& query, int sident)
{
    query.Close();
    query.SQL() = QStringList{
        u"Select CVYSLSZ from TERM_STUD"_s,
        u" where SIDENT = :SIDENT"_s,
        u"   and CVYSLSZ is not null and KONCEPT = 0"_s,
        u" order by ID"_s,
    };
    query.ParamByName(u"SIDENT"_s).SetAsInteger(sident);
    if (!RunQuery(query, false, ReportOutsideWorker(), kCommitteeFailed))
        return Fallible<QString>::Failure(kCommitteeFailed);
    const QString code = query.IsEmpty() ? QString() : query.FieldByName(u"CVYSLSZ"_s).AsString();
    query.Close();
    return {code};
}

// Tries the sources in order of precedence: a final failure, then the committee's result for a
// classifying faculty, then the exam parts. The one query object is reused for every statement, so
// each step closes it before the next begins. The parameter code is the result stored so far and
// serves as starting value and for the comparison before writing.
Fallible<StateExamOutcome> StateExamResult(ora::TOraQuery& query, const QString& faculty,
                                           int sident, QStringList* parts, bool write, bool numeric,
                                           const QString& code)
{
    using Result = Fallible<StateExamOutcome>;
    StateExamOutcome out;
    out.code = code;

    const auto finalFailure = CheckStateExamFinalFailure(query, sident);
    if (finalFailure.failed)
        return Result::Failure(finalFailure.error, out);
    // A final failure settles the result alone; neither the committee nor the parts are read, and
    // the caller's parts list is left untouched.
    if (finalFailure.value) {
        out.code = *finalFailure.value;
    } else {
        if (IsClassifyingFaculty(faculty)) {
            const auto committee = CommitteeStateExamResult(query, sident);
            if (committee.failed)
                return Result::Failure(committee.error, out);
            // Replaces the starting code even when the committee's value is empty, so the
            // evaluation of the parts then begins from an empty code.
            out.code = committee.value;
            out.committeeFound = !committee.value.isEmpty();
        }
        // A caller that wants the list of parts gets them read even when the committee has already
        // decided. StateExamFromParts is told so through committeeFound.
        if (!out.committeeFound || parts) {
            query.Close();
            query.SQL() = PartsStatement(faculty);
            query.ParamByName(u"SIDENT"_s).SetAsInteger(sident);
            if (!RunQuery(query, false, ReportOutsideWorker(), kPartsFailed))
                return Result::Failure(kPartsFailed, out);
            // The rows are copied so that the query can be closed and used again for the update
            // below.
            std::vector<StateExamPartRow> rows;
            for (query.First(); !query.Eof(); query.Next())
                rows.push_back({query.FieldByName(u"ZTYP"_s).AsString(),
                                query.FieldByName(u"ZPOVINN"_s).AsString(),
                                query.FieldByName(u"ZVYSL"_s).AsString(),
                                query.FieldByName(u"ZDATUM"_s).AsDateTime(),
                                query.FieldByName(u"ZPOKUS"_s).AsString(),
                                query.FieldByName(u"ZSKR"_s).AsString()});
            query.Close();
            out = StateExamFromParts(faculty, out.code, out.committeeFound, rows, parts, numeric,
                                     InstallationCode);
        }
    }

    // An unchanged code sends no update. If the update fails, the failure still carries the newly
    // computed outcome.
    if (write && out.code != code) {
        query.Close();
        query.SQL() = QStringList{u"Update STUDIUM set SCVyslSZ = :CODE where SIDENT = :SIDENT"_s};
        query.ParamByName(u"CODE"_s).SetAsString(out.code);
        query.ParamByName(u"SIDENT"_s).SetAsInteger(sident);
        if (!RunQuery(query, true, ReportOutsideWorker(), kResultWriteFailed))
            return Result::Failure(kResultWriteFailed, out);
    }
    return {out};
}

// Works in three stages: read the rows, load the fulfilled exam records, then evaluate and update
// row by row. A failure in the first two ends the call, while a failure for a single row is logged
// and the remaining rows are still processed.
StateExamPartsUpdate UpdateStateExamParts(ora::TOraSession& session, GroupEngine& groups, int sid,
                                          quint16 year, const QString& logFile,
                                          const QString& suffix, QStringList& examRecords)
{
    StateExamPartsUpdate out;
    const QString ofStudy = u", sident "_s + QString::number(sid) + suffix;
    // Each failure overwrites errorText, so the caller sees the last one, while the log receives
    // them all. The log text says where it happened and the message says why.
    auto fail = [&](const QString& logText, const QString& message) {
        out.failed = true;
        out.errorText = ErrorStamp(message);
        WriteLogLine(logFile, logText, message);
    };

    // Only the condition rows: the KLP deadline rows and the rows entered by hand keep their dates.
    struct Row {
        QString povinn;
        QDateTime splnil;
    };
    // All rows are collected first, so the reading query is gone before the evaluation and the
    // updates use the same session.
    std::vector<Row> rows;
    try {
        ora::TOraQuery q(&session);
        q.SQL() =
            QStringList{u"select povinn, splnil from szzkous where sid = :SID and typ is null"_s,
                        u" order by povinn"_s};
        q.ParamByName(u"SID"_s).SetAsInteger(sid);
        RunDirect(q, false);
        for (q.First(); !q.Eof(); q.Next())
            rows.push_back(
                {q.FieldByName(u"POVINN"_s).AsString(), q.FieldByName(u"SPLNIL"_s).AsDateTime()});
    } catch (const std::exception& e) {
        fail(u"Chyba selectu do SZZKOUS, sident "_s + QString::number(sid) + suffix,
             ErrorMessageOf(e));
        return out;
    }

    // Without the records every subject would look unfulfilled and lose its date.
    if (!LoadExamRecords(session, sid, examRecords, u"S"_s, QDateTime())) {
        fail(u"Chyba načtení splněných zkoušek"_s + ofStudy,
             u"Nepodařilo se načíst splněné zkoušky studia"_s);
        return out;
    }

    GroupFlags flags;
    // Lets an interchangeable subject count towards fulfilling the row's subject.
    flags.useInterchangeable = true;
    const QString yearText = QString::number(year);
    for (const Row& row : rows) {
        // Declared inside the loop so that dates and counts of one row cannot carry over to the
        // next.
        QStringList dates;
        int count = 0;
        int points = 0;
        bool fulfilled = false;
        try {
            fulfilled = groups.EvaluateGroupLimit(row.povinn, yearText, examRecords, sid, &dates,
                                                  count, points, 0, nullptr, nullptr, flags);
        } catch (const std::exception& e) {
            // Not knowing whether it is fulfilled, the row keeps what it has.
            fail(u"Chyba vyhodnocení předmětu SZZKOUS"_s + ofStudy + u", predmet "_s + row.povinn,
                 ErrorMessageOf(e));
            continue;
        }

        // Stays invalid when the group is fulfilled but its first date is missing, unreadable or
        // 0. In that case the row is neither written nor cleared.
        QDateTime passed;
        if (fulfilled && !dates.isEmpty())
            if (const auto serial = ParseDateListEntry(dates.first()); serial && *serial != 0)
                passed = QDateTime(DateOfSerial(*serial), QTime(0, 0));
        // The two conditions exclude each other, because passed is set only for a fulfilled row. A
        // fulfilled row with the same date and an unfulfilled row without a date need no
        // statement.
        const bool writeDate = passed.isValid() && passed != row.splnil;
        const bool clearDate = !fulfilled && !IsNoDate(row.splnil);
        if (!writeDate && !clearDate)
            continue;

        ora::TOraQuery update(&session);
        QStringList sql{u"update szzkous set splnil = :SPLNIL, kdo = :KDO, dt = sysdate"_s};
        if (clearDate && InstallationCode == u"11000")
            sql << u"     , terminod = null, termindo = null, termindopuv = null"_s;
        // The type condition is repeated from the select, so other rows of the same study and
        // subject are not changed.
        sql << u" where sid = :SID and povinn = :POVINN and typ is null"_s;
        update.SQL() = sql;
        // Clearing stores the NoDate value, the counterpart of the IsNoDate test above, so a
        // cleared row is not cleared again on the next run.
        update.ParamByName(u"SPLNIL"_s).SetAsDateTime(writeDate ? passed : NoDate());
        update.ParamByName(u"KDO"_s).SetAsString(LoginUser);
        update.ParamByName(u"SID"_s).SetAsInteger(sid);
        update.ParamByName(u"POVINN"_s).SetAsString(row.povinn);
        try {
            RunDirect(update, true);
        } catch (const std::exception& e) {
            // The digit in the log tells the two updates apart: 1 for writing a date, 2 for
            // clearing one.
            fail(u"Chyba updatu SZZKOUS "_s + (writeDate ? u"1"_s : u"2"_s) + ofStudy
                     + u", predmet "_s + row.povinn,
                 ErrorMessageOf(e));
        }
    }
    return out;
}

// For callers without a group engine. It builds one for this call only, with the source declared
// first so that it outlives the engine using it. The other overload lets a caller use one engine
// for several studies.
StateExamPartsUpdate UpdateStateExamParts(ora::TOraSession& session, int sid, quint16 year,
                                          const QString& logFile, const QString& suffix,
                                          QStringList& examRecords)
{
    PgGroupSource source(session);
    GroupEngine groups(source);
    return UpdateStateExamParts(session, groups, sid, year, logFile, suffix, examRecords);
}

}  // namespace lumo::engine
