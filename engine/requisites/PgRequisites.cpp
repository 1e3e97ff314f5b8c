/*
 * Reads the requisites of subjects from PREQ and recomputes which exam records of a study count as
 * fulfilled. RecomputeFulfilled first brings the ZKOUS flags in line with the semester results
 * when it writes, then collects the records that have requisites as candidates, loads the
 * fulfilled records and hands both to EvaluateRequisites. PgRequisiteStore serves that evaluation:
 * preload fetches the links of all candidates in one read, and requisites answers from them or
 * falls back to a query. A writing run works inside the caller's transaction or one of its own, so
 * its updates stand or fall together.
 */
#include "engine/core/EngineText.h"
#include "engine/core/PgStudyData.h"

#include "foundation/catalog/_FlistTB.h"
#include "foundation/messages/_Message.h"
#include "foundation/session/_RequestTransaction.h"
#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"
#include "platform/db/OraValue.h"

#include <optional>

namespace lumo::engine {

namespace {

// The records that are passed but not yet counted as fulfilled: one-semester records whose semester
// is not failed, and both records of a two-semester pair of which neither semester failed while one
// is not yet fulfilled.
const QStringList& PassedNotFulfilled()
{
    // The text starts with "and", so it has to follow a where condition, and the caller binds
    // :ZIDENT. Both rows of a pair share one ZMARX, so selecting by it brings in the two semesters
    // together. A semester result of "U" passes, as only "N" is excluded.
    static const QStringList lines{
        QStringLiteral("   and ZMARX in ("),
        QStringLiteral("       select ZMARX from ZKOUS"),
        QStringLiteral("        where ZIDENT = :ZIDENT and length(trim(ZTYP)) = 1"),
        QStringLiteral("          and ZSPLSEM <> 'N' and Nvl(ZSPLCELK, 'N') = 'N'"),
        QStringLiteral("       union"),
        QStringLiteral("       select a.ZMARX from ZKOUS a, ZKOUS b"),
        QStringLiteral(
            "        where a.ZIDENT = :ZIDENT and b.ZIDENT = :ZIDENT and a.ZMARX = b.ZMARX"),
        QStringLiteral("          and a.ZNSEM = '1' and b.ZNSEM = '2'"),
        QStringLiteral("          and (Nvl(a.ZSPLCELK, 'N') = 'N' or Nvl(b.ZSPLCELK, 'N') = 'N')"),
        QStringLiteral("          and a.ZSPLSEM <> 'N' and b.ZSPLSEM <> 'N')"),
    };
    return lines;
}

// The records counted as fulfilled although a semester failed.
const QStringList& FailedButFulfilled()
{
    // An empty ZSPLVSESEM is read as "S" here, so a failed record whose flag was not yet set is
    // also found and gets its "N". One failed semester is enough to select both rows of a pair.
    static const QStringList lines{
        QStringLiteral("   and ZMARX in ("),
        QStringLiteral("       select ZMARX from ZKOUS"),
        QStringLiteral(
            "        where ZIDENT = :ZIDENT and length(trim(ZTYP)) = 1 and ZSPLSEM = 'N'"),
        QStringLiteral("          and (Nvl(ZSPLVSESEM, 'S') = 'S' or ZSPLCELK = 'S')"),
        QStringLiteral("       union"),
        QStringLiteral("       select a.ZMARX from ZKOUS a, ZKOUS b"),
        QStringLiteral(
            "        where a.ZIDENT = :ZIDENT and b.ZIDENT = :ZIDENT and a.ZMARX = b.ZMARX"),
        QStringLiteral("          and a.ZNSEM = '1' and b.ZNSEM = '2'"),
        QStringLiteral("          and (Nvl(a.ZSPLVSESEM, 'S') = 'S' or a.ZSPLCELK = 'S'"),
        QStringLiteral("               or Nvl(b.ZSPLVSESEM, 'S') = 'S' or b.ZSPLCELK = 'S')"),
        QStringLiteral("          and (a.ZSPLSEM = 'N' or b.ZSPLSEM = 'N'))"),
    };
    return lines;
}

// "('P','K','N')" of the type letters; anything but a letter is left out.
QString TypeList(const QString& types)
{
    // "PKN" becomes ('P','K','N'). The letters go into the statement text itself and not through a
    // parameter, hence the strict range A to Z; a lower-case letter is dropped too.
    QStringList items;
    for (QChar c : types)
        if (c >= u'A' && c <= u'Z')
            items.append(u'\'' + QString(c) + u'\'');
    // An empty pair of brackets would not be valid SQL after "in".
    if (items.isEmpty())
        items.append(QStringLiteral("''"));
    return u'(' + items.join(u',') + u')';
}

// Runs one statement whose single parameter is the study. Rows of an opened statement are not
// read, since the query ends with this call; the locking select below needs only its effect.
bool RunForStudy(ora::TOraSession& session, const QStringList& sql, qint64 studyId, bool open)
{
    ora::TOraQuery q(&session);
    q.SQL() = sql;
    q.ParamByName(QStringLiteral("ZIDENT")).SetAsInteger(studyId);
    return RunStatement(q, open);
}

}  // namespace

PgRequisiteStore::PgRequisiteStore(ora::TOraSession& session) : session_(session) {}

bool PgRequisiteStore::preload(const QStringList& codes, const QString& types)
{
    // Emptying both first means that a failed read leaves no links of an earlier call behind.
    preloaded_.clear();
    preloadedTypes_.clear();
    // A subject enrolled several times comes in once per record; one parameter for each code is
    // enough.
    QStringList distinct;
    for (const QString& c : codes)
        if (!ContainsOrdinal(distinct, c))
            distinct.append(c);
    if (distinct.isEmpty())
        return true;
    ora::TOraQuery q(&session_);
    // The validity bounds are fetched rather than tested here, because candidates of different
    // years share this one read.
    q.SQL() = QStringList{
        QStringLiteral("select POVINN, ReqPovinn, ReqTyp, ReqOd, ReqDo from PREQ"),
        QStringLiteral(" where POVINN in (") + BindNames(QStringLiteral("C"), distinct.size())
            + u')',
        QStringLiteral("   and ReqTyp in ") + TypeList(types),
        QStringLiteral("   and (ReqProCo = 'P' or ReqProCo is null)"),
        QStringLiteral(" order by POVINN, ReqTyp, ReqPovinn"),
    };
    BindTexts(q, QStringLiteral("C"), distinct);
    if (!RunStatement(q, true))
        return false;
    // A code without links gets an empty entry, so requisites can tell "has none" from "was not
    // loaded" and spares a query for it.
    for (const QString& c : distinct)
        preloaded_.insert(c, {});
    for (q.First(); !q.Eof(); q.Next()) {
        const QString type = q.FieldByName(QStringLiteral("REQTYP")).AsString();
        preloaded_[q.FieldByName(QStringLiteral("POVINN")).AsString()].append(
            Link{RequisiteRow{q.FieldByName(QStringLiteral("REQPOVINN")).AsString().trimmed(),
                              type.isEmpty() ? QChar(u' ') : type.at(0)},
                 q.FieldByName(QStringLiteral("REQOD")).AsString(),
                 q.FieldByName(QStringLiteral("REQDO")).AsString()});
    }
    // Set after the rows are complete, since requisites uses the loaded links only for this exact
    // text of types.
    preloadedTypes_ = types;
    return true;
}

std::optional<QList<RequisiteRow>>
PgRequisiteStore::requisites(const QString& code, const QString& types, const QString& year)
{
    // The types are compared as text: after a preload with "PKN", a call with "KPN" goes to the
    // database. So does a code that was not preloaded.
    if (types == preloadedTypes_) {
        const auto it = preloaded_.constFind(code);
        if (it != preloaded_.constEnd()) {
            // the year compares with the validity as text, as the statement compares it
            QList<RequisiteRow> rows;
            // Both bounds are inclusive: a link from 2010 to 2015 holds for 2010 and for 2015.
            for (const Link& l : *it)
                if (l.from <= year && year <= l.to)
                    rows.append(l.row);
            return rows;
        }
    }
    ora::TOraQuery q(&session_);
    q.SQL() = QStringList{
        QStringLiteral("select ReqPovinn,ReqTyp from PREQ"),
        QStringLiteral(" where POVINN = :CODE"),
        QStringLiteral("   and ReqTyp in ") + TypeList(types),
        QStringLiteral("   and (ReqProCo = 'P' or ReqProCo is null)"),
        QStringLiteral("   and :YR between ReqOd and ReqDo"),
        QStringLiteral(" order by ReqTyp"),
    };
    q.ParamByName(QStringLiteral("CODE")).SetAsString(code);
    q.ParamByName(QStringLiteral("YR")).SetAsString(year);
    // No value means the read failed; a subject without requisites gives an empty list instead.
    if (!RunStatement(q, true))
        return std::nullopt;
    QList<RequisiteRow> rows;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString type = q.FieldByName(QStringLiteral("REQTYP")).AsString();
        rows.append(RequisiteRow{q.FieldByName(QStringLiteral("REQPOVINN")).AsString().trimmed(),
                                 type.isEmpty() ? QChar(u' ') : type.at(0)});
    }
    return rows;
}

QString PgRequisiteStore::subjectName(const QString& code, int year, bool english)
{
    return SubjectNameOf(session_, code, year, english);
}

bool PgRequisiteStore::markNotFulfilled(const QString& studyId, const QString& recordNumber)
{
    ora::TOraQuery q(&session_);
    // The semester is not part of the condition, so both rows of a two-semester pair are marked.
    // ZSPLVSESEM keeps its value.
    q.SetSQLText(QStringLiteral(
        "update ZKOUS set ZSPLCELK = 'N' where ZIDENT = :ZIDENT and ZMARX = :ZMARX"));
    q.ParamByName(QStringLiteral("ZIDENT")).SetAsInteger(NumberOr(studyId, 0));
    q.ParamByName(QStringLiteral("ZMARX")).SetAsInteger(NumberOr(recordNumber, 0));
    return RunStatement(q, false);
}

// With write set and no cut-off the flags in ZKOUS are changed; otherwise the same evaluation runs
// without the updates made here. The result is false when the study number is not a number or a
// statement, the evaluation or the commit fails.
bool RecomputeFulfilled(ora::TOraSession& session, GroupEngine& groups, const QString& studyId,
                        bool write, bool inTransaction, QStringList* fulfilled, QStringList* czech,
                        QStringList* english, const QDateTime& cutOff)
{
    if (!fulfilled) {
        ShowMessageBox(QStringLiteral("Chybně předaný parametr \"Spl\""));
        return true;
    }
    // A blank study counts as nothing to do and leaves the list as it was, whereas a text that is
    // not a number fails after the list has been cleared.
    if (studyId.trimmed().isEmpty())
        return true;
    fulfilled->clear();
    bool idOk = false;
    const qint64 study = studyId.trimmed().toLongLong(&idOk);
    if (!idOk)
        return false;

    const bool hasCutOff = !ora::IsZeroDateTime(cutOff);
    // A cut-off asks for the state at a past date, so it turns writing off even when write is set;
    // otherwise that past state would be stored as the current one.
    const bool writing = write && !hasCutOff;
    // A transaction of its own when nobody else's is open: every way out before its commit (a
    // failure, an error escaping the evaluation) rolls it back.
    std::optional<TRequestTransaction> own;
    bool ok = true;
    // When a transaction is already open, committing or rolling back is left to its owner, and a
    // failure is reported through the result alone.
    if (writing && !inTransaction && !session.InTransaction()) {
        try {
            own.emplace(session);
        } catch (const ora::EDatabaseError& e) {
            ShowMessageBox(QStringLiteral("Chyba: ") + e.message());
            ok = false;
        }
    }

    if (ok && writing) {
        // Locks the study's records before the updates, so that another transaction cannot change
        // them between these steps and the end of this one.
        ok = RunForStudy(
            session, {QStringLiteral("select ZMARX from ZKOUS where ZIDENT = :ZIDENT for update")},
            study, true);
        // Passed records are set to fulfilled first, without regard to requisites. The evaluation
        // further down then deals with those whose requisites are missing.
        if (ok)
            ok = RunForStudy(
                session,
                QStringList{QStringLiteral("update ZKOUS set ZSPLCELK = 'S', ZSPLVSESEM = 'S'"),
                            QStringLiteral(" where ZIDENT = :ZIDENT")}
                    + PassedNotFulfilled(),
                study, false);
        if (ok)
            ok = RunForStudy(
                session,
                QStringList{QStringLiteral("update ZKOUS set ZSPLCELK = 'N', ZSPLVSESEM = 'N'"),
                            QStringLiteral(" where ZIDENT = :ZIDENT")}
                    + FailedButFulfilled(),
                study, false);
    }

    QStringList candidates;
    if (ok) {
        // The join with PREQ keeps records that have at least one requisite valid in their year,
        // and the grouping folds several requisites into one row. ZNSEM = '1' lets a two-semester
        // pair appear once.
        QStringList sql{
            QStringLiteral("Select ZPOVINN, ZSKR, ZSEM, ZTYP, ZSPLSEM, ZMARX, Count(*) POCET"),
            QStringLiteral("  from ZKOUS, PREQ"),
            QStringLiteral(" where ZIDENT = :ZIDENT"),
            QStringLiteral("   and ZSKR > '2005' and ZNSEM = '1' and ZUZNANEREQ is null"),
        };
        // After the updates the passed records already carry "S", so a writing run takes the flag
        // and checks formerly fulfilled records again. A read-only run has changed nothing and
        // must select the passed records by their condition.
        if (writing) {
            sql << QStringLiteral("   and ZSPLCELK = 'S'");
        } else {
            sql << PassedNotFulfilled();
            if (hasCutOff)
                sql << QStringLiteral("   and Nvl(ZDATUM, ZDZAPIS) <= :CUTOFF");
        }
        sql << QStringLiteral("   and ZPOVINN = POVINN and ZSKR >= REQOD and ZSKR <= REQDO")
            << QStringLiteral("   and REQTYP in ('P','K','N')")
            << QStringLiteral("   and (REQPROCO = 'P' or REQPROCO is null)")
            << QStringLiteral(" group by ZPOVINN, ZSKR, ZSEM, ZTYP, ZSPLSEM, ZMARX")
            << QStringLiteral(" order by ZPOVINN, ZSKR, ZSEM");
        ora::TOraQuery q(&session);
        q.SQL() = sql;
        q.ParamByName(QStringLiteral("ZIDENT")).SetAsInteger(study);
        // The parameter is bound under the same condition that put :CUTOFF into the text.
        if (!writing && hasCutOff)
            q.ParamByName(QStringLiteral("CUTOFF")).SetAsDateTime(cutOff);
        ok = RunStatement(q, true);
        // A failed statement leaves the query closed, with no rows to walk.
        if (ok)
            q.First();
        for (; ok && !q.Eof(); q.Next()) {
            const QString marx = q.FieldByName(QStringLiteral("ZMARX")).AsString();
            // A one-semester record with "U" is no candidate. A two-semester one stays in unless
            // its second semester is still unsettled.
            if (q.FieldByName(QStringLiteral("ZSPLSEM")).AsString() == u"U") {
                const bool twoSemesters =
                    q.FieldByName(QStringLiteral("ZTYP")).AsString().trimmed().size() == 2;
                if (!twoSemesters || SecondSemesterUnsettled(session, studyId, marx))
                    continue;
            }
            // The candidate carries its own record number, so that a failure acts on this record and
            // not on another enrolment of the same subject.
            candidates.append(CandidateLine{q.FieldByName(QStringLiteral("ZPOVINN")).AsString(),
                                            q.FieldByName(QStringLiteral("ZSKR")).AsString(), marx}
                                  .toLine());
        }
    }

    // Comes after the updates, so a writing run loads the list from the flags just set.
    if (ok)
        ok = LoadExamRecords(session, static_cast<int>(study), *fulfilled, QStringLiteral("S"),
                             cutOff);

    if (ok && !candidates.isEmpty()) {
        // the candidates' requisites in one read, whatever their number
        PgRequisiteStore store(session);
        QStringList codes;
        for (const QString& c : candidates)
            codes.append(CandidateLine::fromLine(c).code);
        // The types must be the same text as in the evaluation below, or the preloaded links would
        // be passed over and each lookup would query the database.
        ok = store.preload(codes, QStringLiteral("PKN"));
        QStringList work;
        bool firstLine = true;
        // A failed preload skips the evaluation and carries the failure on to the rollback below.
        ok = ok
             && EvaluateRequisites(store, groups, studyId, QStringLiteral("PKN"), *fulfilled,
                                   firstLine, writing, work, english, czech, candidates)
                    .statementsOk;
    }

    // Reached by read-only and failed runs as well, so the flag does not prove that a record was
    // changed.
    FilterState[tbZKOUS].Zmeneno = true;

    // Only a transaction started here is ended here.
    if (own && session.InTransaction()) {
        if (ok) {
            try {
                own->Commit();
            } catch (const ora::EDatabaseError& e) {
                ShowMessageBox(QStringLiteral("Chyba: ") + e.message());
                ok = false;
            }
        }
        // Tested again after the commit, because a commit that throws also clears ok and needs the
        // rollback.
        if (!ok) {
            own->RollbackQuietly();
            ShowMessageBox(QStringLiteral("Selhalo ZSPLCELK !!!"));
        }
    }
    return ok;
}

bool RecomputeFulfilled(ora::TOraSession& session, const QString& studyId, bool write,
                        bool inTransaction, QStringList* fulfilled, QStringList* czech,
                        QStringList* english, const QDateTime& cutOff)
{
    // The source is declared before the engine that is built on it, so it is destroyed after it.
    // Messages of the engine go to the message box.
    PgGroupSource source(session);
    GroupEngine groups(source, [](const QString& text) { ShowMessageBox(text); });
    return RecomputeFulfilled(session, groups, studyId, write, inTransaction, fulfilled, czech,
                              english, cutOff);
}

}  // namespace lumo::engine
