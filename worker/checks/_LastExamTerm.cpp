/*
 * Two statements carry the request: a query on the plan function yields one character, and an
 * update writes that character to ZKOUS under a bounded lock wait. The outcome starts as an error
 * and turns to done only after the update has touched a row, so each early return ends the request
 * as an error. Database errors of either statement are caught and logged here instead of reaching
 * the caller.
 */
#include "worker/checks/_LastExamTerm.h"

#include "engine/core/CheckResult.h"
#include "foundation/messages/_Message.h"
#include "foundation/session/_SessionGlobals.h"
#include "worker/checks/_LockWait.h"

#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"
#include "platform/db/OraTypes.h"

namespace lumo {

namespace {

// A null PKSEM becomes an empty string, not a string holding the null character, for the ZSEM
// parameter and the report lines alike.
QString semesterText(const CheckRequest& r) { return r.PKSEM.isNull() ? QString() : r.PKSEM; }

}  // namespace

std::optional<QChar> PlanBlockType(ora::TOraSession& session, const QString& plan,
                                   const QString& year, const QString& subject)
{
    if (plan.isEmpty())
        return QChar(kDefaultBlockType);
    ora::TOraQuery q(&session);
    q.SQL() = QStringList{
        QStringLiteral("select B_Typ_bloku"),
        QStringLiteral("  from table(pckg_stud_plan.stud_plan(:PLAN, to_number(:SKR)))"),
        QStringLiteral(" where P_POVINN = :POVINN"),
        QStringLiteral(" order by B_Typ_bloku nulls last"),
    };
    q.ParamByName(QStringLiteral("PLAN")).SetAsString(plan);
    q.ParamByName(QStringLiteral("SKR")).SetAsString(year);
    q.ParamByName(QStringLiteral("POVINN")).SetAsString(subject);
    try {
        q.Open();
    } catch (const ora::EDatabaseError& e) {
        WriteLogLine(LogFileName,
                     QStringLiteral("Chyba při dotazu na plán dle SOBORSPEC: ") + e.message());
        // Kept apart from the default type: the caller must stop here, or a failed read would
        // overwrite the exam record with "D".
        return std::nullopt;
    }
    // Rows without a type sort last and empty ones are skipped: types "AB", "C" and null give 'A',
    // while nulls alone fall through to the default.
    for (q.First(); !q.Eof(); q.Next()) {
        const QString type = q.Fields(0).AsString();
        if (!type.isEmpty())
            return type.at(0);
    }
    return QChar(kDefaultBlockType);
}

QString MissingExamRecordCzech(const CheckRequest& r, QChar blockType)
{
    return QStringLiteral("Předmět ") + r.PKPOVINN + QStringLiteral(" nemá v ak. roce ") + r.PKSKR
           + QStringLiteral(", semestru ") + semesterText(r)
           + QStringLiteral(" záznam v ZKOUS, typ bloku ") + blockType
           + QStringLiteral(" nebyl uložen.");
}

QString MissingExamRecordEnglish(const CheckRequest& r, QChar blockType)
{
    return QStringLiteral("Course ") + r.PKPOVINN
           + QStringLiteral(" has no exam record in academic year ") + r.PKSKR
           + QStringLiteral(", semester ") + semesterText(r) + QStringLiteral(", block type ")
           + blockType + QStringLiteral(" was not stored.");
}

RoutineOutcome CheckLastExamTerm(ora::TOraSession& session, const CheckRequest& r,
                                 DispatchContext& ctx, int lockWaitMs)
{
    RoutineOutcome out;
    out.state = QChar(RequestState::Error);
    const std::optional<QChar> blockType = PlanBlockType(session, r.SPLAN, r.PKSKR, r.PKPOVINN);
    if (!blockType)
        return out;

    ora::TOraQuery q(&session);
    q.SQL() = QStringList{
        QStringLiteral("update ZKOUS set ZPPVV = :ZPPVV, ZKDO = 'LUMO', ZDT = sysdate"),
        QStringLiteral(" where ZIDENT = :ZIDENT and ZPOVINN = :ZPOVINN"),
        QStringLiteral("   and ZSKR2 = :ZSKR2 and ZSEM = :ZSEM"),
    };
    q.ParamByName(QStringLiteral("ZPPVV")).SetAsString(QString(*blockType));
    q.ParamByName(QStringLiteral("ZIDENT")).SetAsInteger(r.PKSIDENT);
    q.ParamByName(QStringLiteral("ZPOVINN")).SetAsString(r.PKPOVINN);
    q.ParamByName(QStringLiteral("ZSKR2")).SetAsString(r.PKSKR);
    q.ParamByName(QStringLiteral("ZSEM")).SetAsString(semesterText(r));
    try {
        // Only the update runs under the bound. A wait that runs out arrives as a database error
        // and is handled like any other failed update.
        WithBoundedLockWait(session, lockWaitMs, [&q] { q.Execute(); });
    } catch (const ora::EDatabaseError& e) {
        out.error = e.message();
        WriteLogLine(LogFileName, QStringLiteral("Chyba update ZKOUS ") + r.idText, e.message());
        return out;
    }
    // An update that matches no row raises nothing, so the count has to be tested. The state is
    // still the error set at the start.
    if (q.RowsAffected() == 0) {
        WriteLogLine(LogFileName,
                     QStringLiteral("Změna ZKOUS: ZPPVV neprovedena, záznam nenalezen") + r.idText);
        engine::ReportPair{ctx.czechMemo, ctx.englishMemo}.add(
            MissingExamRecordCzech(r, *blockType), MissingExamRecordEnglish(r, *blockType));
        return out;
    }
    WriteLogLine(LogFileName, QStringLiteral("Změna ZKOUS: ZPPVV") + r.idText);
    out.state = QChar(RequestState::Done);
    return out;
}

}  // namespace lumo
