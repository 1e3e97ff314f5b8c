/*
 * Asks the database about one study and writes to it, through a session or query that the caller
 * owns. The maximum study length runs through one stored-function object kept for the life of the
 * process, and the end-date variant is cut out of the same call. The history insert builds its
 * statement around which dates are real values and binds exactly the parameters that this text
 * contains. The exam-term change first looks up which procedure exists and then calls it. Database
 * errors do not leave as exceptions where they are caught here: they become a failed result whose
 * value alone looks like "nothing found", so callers must test the failure first.
 */
#include "engine/calc/StudyCalc.h"

#include "engine/history/PgStudyHistory.h"

#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_DirectSql.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"
#include "platform/db/OraStoredProc.h"
#include "platform/db/OraValue.h"

#include <memory>

namespace lumo::engine {

using namespace Qt::StringLiterals;

namespace {

QString LineBreak() { return u"\r\n"_s; }

// The one object of FUN_MAX_DELKA_STUDIA, prepared once and kept.
ora::TOraStoredProc& MaxLengthFunction(ora::TOraSession& session)
{
    // Shared by all calls, so the reference handed out names the same object each time and the
    // next call overwrites its parameter values. Results must be copied out before the function is
    // called again.
    static std::unique_ptr<ora::TOraStoredProc> proc;
    if (!proc) {
        using ora::DataType;
        using ora::ParamDirection;
        // The parameters are created once, together with the object. Their names and types have to
        // match the database function, and MaxStudyLength finds them again by these same names.
        proc = std::make_unique<ora::TOraStoredProc>(&session);
        proc->SetStoredProcName(u"FUN_MAX_DELKA_STUDIA"_s);
        proc->CreateParam(DataType::Date, u"RESULT"_s, ParamDirection::ResultValue);
        proc->CreateParam(DataType::String, u"P_SIDENT"_s, ParamDirection::Input);
        proc->CreateParam(DataType::Float, u"P_MAX_DELKA"_s, ParamDirection::Output);
        proc->CreateParam(DataType::Integer, u"P_MAX_ROCNIK"_s, ParamDirection::Output);
    } else if (proc->Session() != &session) {
        // The comparison is between addresses only. A new session that happens to sit at the
        // address of a destroyed one passes for the old one and is not bound here, which is why
        // MaxStudyLength binds again after an error.
        proc->SetSession(&session);
    }
    return *proc;
}

}  // namespace

// --- the maximum study length --------------------------------------------------------------------

Fallible<MaxStudyLengthValue> MaxStudyLength(ora::TOraSession& session, int sident)
{
    ora::TOraStoredProc& proc = MaxLengthFunction(session);
    // Both attempts go through this lambda, so the input is set again before the second run. The
    // number is passed as decimal text because P_SIDENT was created as a String parameter.
    auto call = [&] {
        proc.ParamByName(u"P_SIDENT"_s).SetAsString(QString::number(sident));
        proc.ExecProc();
    };
    try {
        try {
            call();
        } catch (const std::exception&) {
            // The kept object may still be bound to a session that is gone: bound again, the call
            // is tried once more, and a second failure is the answer.
            proc.SetSession(&session);
            // An exception thrown here is inside the inner handler, so it leaves for the outer
            // one. The message box therefore appears only after the second failure, never for a
            // first attempt that the retry repairs.
            call();
        }
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromUtf16(kMaxStudyLengthFailed) + LineBreak() + ErrorMessageOf(e));
        // The value carried by the failure is no date and two empty texts, the same as a
        // successful answer in which the database gave nothing. Only the failed flag separates the
        // two.
        return Fallible<MaxStudyLengthValue>::Failure(QString::fromUtf16(kMaxStudyLengthFailed)
                                                          + u" "_s + ErrorMessageOf(e),
                                                      {NoDate(), {}, {}});
    }
    MaxStudyLengthValue v;
    // The three outputs are tested for NULL one by one, since the function may give some and not
    // others. The references point into the kept object, so everything is copied into v before
    // returning.
    const ora::TOraParam& end = proc.ParamByName(u"RESULT"_s);
    v.end = end.IsNull() ? NoDate() : end.AsDateTime();
    const ora::TOraParam& year = proc.ParamByName(u"P_MAX_ROCNIK"_s);
    if (!year.IsNull())
        v.maxYear = QString::number(year.AsInteger());
    const ora::TOraParam& length = proc.ParamByName(u"P_MAX_DELKA"_s);
    // A NULL length stays an empty text and is not turned into a zero, which a reader would take
    // for a real length.
    if (!length.IsNull())
        v.maxLength = ora::FloatToText(length.AsFloat());
    return {v};
}

Fallible<QDateTime> MaxStudyLengthEnd(ora::TOraSession& session, int sident)
{
    const auto full = MaxStudyLength(session, sident);
    // The two results have different value types, so the state is carried over field by field.
    // Without the failed flag and the error, a call that broke down would read as a study without
    // an end date.
    Fallible<QDateTime> out;
    out.value = full.value.end;
    out.failed = full.failed;
    out.error = full.error;
    return out;
}

// --- a study-history row -------------------------------------------------------------------------

int InsertHistRow(ora::TOraQuery& query, const HistInsert& row, QStringList& errors)
{
    // A date given as SQL would let a caller's text into the statement: dates are values, and the
    // time of the insert is the database's own.
    auto given = [](const HistDate& d) { return d.kind == HistDate::Kind::At && !IsNoDate(d.at); };
    // Kept in a variable because the statement text and the binding below must agree: with "now"
    // the text holds sysdate and there is no :HDATUM to bind.
    const bool hdatumNow = row.hdatum.kind == HistDate::Kind::Now;
    const QString hdatum = hdatumNow ? u"sysdate"_s : u":HDATUM"_s;
    // Three cases: "now" gives sysdate, a real date gives the parameter, and both "none" and a
    // value that is itself no date give a literal NULL. For example, HistDate::At(NoDate()) ends
    // as NULL and creates no :HDT.
    const QString hdt = row.hdt.kind == HistDate::Kind::Now ? u"sysdate"_s
                        : given(row.hdt)                    ? u":HDT"_s
                                                            : u"NULL"_s;

    query.Close();
    // Hid goes in as 0 and the real key is read back under HID by the call at the end. Only the
    // two fixed words sysdate and NULL or parameter names are joined into this text, so no value
    // of the row becomes SQL.
    query.SQL() = QStringList{
        u"Insert into HIST (Hid, Hident, HTab, Hdatum, Htyp, Hpodtyp, Hskr, Hroc, Hinfo, HPozn,"_s,
        u"                  HTrida, Hkdo, Hdt, Hsims)"_s,
        u"values (0, :HIDENT, :HTAB, "_s + hdatum
            + u", :HTYP, :HPODTYP, :HSKR, :HROC, :HINFO, :HPOZN,"_s,
        u"        :HTRIDA, :HKDO, "_s + hdt + u", 0)"_s,
    };
    // The parameters are found by name, so this has to follow the assignment of the text that
    // names them.
    query.ParamByName(u"HIDENT"_s).SetAsInteger(row.hident);
    query.ParamByName(u"HTAB"_s).SetAsString(QString(row.htab));
    if (!hdatumNow)
        query.ParamByName(u"HDATUM"_s)
            .SetAsDateTime(given(row.hdatum) ? row.hdatum.at
                                             : QDateTime(QDate(1348, 1, 1), QTime(0, 0)));
    // The texts are bound as they come, without trimming or cutting, so a caller has to keep them
    // within the column widths.
    query.ParamByName(u"HTYP"_s).SetAsString(row.htyp);
    query.ParamByName(u"HPODTYP"_s).SetAsString(row.hpodtyp);
    query.ParamByName(u"HSKR"_s).SetAsString(row.hskr);
    query.ParamByName(u"HROC"_s).SetAsString(row.hroc);
    query.ParamByName(u"HINFO"_s).SetAsString(row.hinfo);
    query.ParamByName(u"HPOZN"_s).SetAsString(row.hpozn);
    // The class is derived from the type at this point and is not a field of HistInsert, so a
    // caller cannot store a type and a class that disagree.
    query.ParamByName(u"HTRIDA"_s).SetAsString(QString(HistoryClassOf(row.htyp)));
    query.ParamByName(u"HKDO"_s).SetAsString(LoginUser);
    // The same test that put :HDT into the text. For "now" and for NULL the statement has no such
    // parameter, and looking it up would ask for a name that does not exist.
    if (given(row.hdt))
        query.ParamByName(u"HDT"_s).SetAsDateTime(row.hdt.at);
    // ExecReturning puts its message into the caller's list. Any negative answer is reduced to -1,
    // while 0 and above are passed on as the key.
    const int id = ExecReturning(query, u"HID"_s, &errors);
    return id < 0 ? -1 : id;
}

// --- exam terms ----------------------------------------------------------------------------------

Fallible<int> ChangeExamTermDb(ora::TOraSession& session, int sident, int term,
                               const QString& termType, const QString& subject,
                               const QString& semester, const QString& year)
{
    // The fallback name, replaced only when the lookup finds the other procedure.
    QString name = u"stud_zapis_termin"_s;
    try {
        // Oracle stores unquoted names in upper case, hence the comparison in lower case. The view
        // all_procedures lists what the current user may access, so a procedure that exists but is
        // not granted to this user counts as missing and the fallback is called.
        ora::TOraQuery q(&session);
        q.SQL() = QStringList{
            u"SELECT * FROM all_procedures WHERE Lower(object_name)= 'stud_zmen_termin'"_s};
        RunDirect(q, false);
        if (!q.IsEmpty())
            name = u"stud_zmen_termin"_s;
    } catch (const std::exception& e) {
        // A lookup that fails ends the whole operation here. Guessing a name instead could run the
        // wrong procedure, so nothing has been changed when this failure is returned.
        const QString text = QString::fromUtf16(kTermProcedureNotFound);
        ShowMessageBox(text + LineBreak() + ErrorMessageOf(e));
        return Fallible<int>::Failure(text + u" "_s + ErrorMessageOf(e), 0);
    }

    try {
        using ora::DataType;
        using ora::ParamDirection;
        // Built anew for each call, unlike the maximum-length object, because the name depends on
        // the lookup above.
        ora::TOraStoredProc proc(&session);
        proc.SetStoredProcName(name);
        // One parameter list serves both procedure names, so whatever is added or renamed here
        // must be accepted by both of them.
        proc.CreateParam(DataType::Integer, u"term"_s, ParamDirection::Input).SetAsInteger(term);
        proc.CreateParam(DataType::String, u"typterm"_s, ParamDirection::Input)
            .SetAsString(termType);
        proc.CreateParam(DataType::String, u"predm"_s, ParamDirection::Input).SetAsString(subject);
        proc.CreateParam(DataType::String, u"sem"_s, ParamDirection::Input).SetAsString(semester);
        proc.CreateParam(DataType::String, u"skr"_s, ParamDirection::Input).SetAsString(year);
        proc.CreateParam(DataType::Integer, u"psident"_s, ParamDirection::Input)
            .SetAsInteger(sident);
        proc.CreateParam(DataType::String, u"kdo"_s, ParamDirection::Input).SetAsString(LoginUser);
        proc.CreateParam(DataType::Integer, u"kap"_s, ParamDirection::Input).SetAsInteger(0);
        // termold and semold are created so that the call names them, but no value is assigned to
        // either.
        proc.CreateParam(DataType::Integer, u"termold"_s, ParamDirection::Input);
        proc.CreateParam(DataType::String, u"semold"_s, ParamDirection::Input);
        proc.CreateParam(DataType::String, u"ucitel"_s, ParamDirection::Input)
            .SetAsString(AppKind == u'K' ? u"K"_s : u"T"_s);
        proc.CreateParam(DataType::String, u"codelat"_s, ParamDirection::Input).SetAsString(u"D"_s);
        proc.CreateParam(DataType::String, u"oident"_s, ParamDirection::Input)
            .SetAsString(UserOident);
        proc.CreateParam(DataType::Integer, u"vysledok"_s, ParamDirection::Output);
        proc.ExecProc();
        const ora::TOraParam& result = proc.ParamByName(u"vysledok"_s);
        // A NULL code becomes 0, which is also the value of a failure. A caller that acts on 0 has
        // to look at the failed flag to know whether the procedure ran at all.
        return {result.IsNull() ? 0 : result.AsInteger()};
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf16(kTermProcedureFailed);
        ShowMessageBox(text + LineBreak() + ErrorMessageOf(e));
        return Fallible<int>::Failure(text + u" "_s + ErrorMessageOf(e), 0);
    }
}

// --- attachments ---------------------------------------------------------------------------------

Fallible<QDateTime> AttachmentValidUntil(ora::TOraQuery& query, int sident,
                                         const QString& application)
{
    // Returned as a success and not as a failure, before the query is touched, so whatever the
    // caller had open in it stays open.
    if (sident <= 0 || application.isEmpty())
        return {NoDate()};
    query.Close();
    // Max without GROUP BY gives one row even when nothing matches, with NULL in it. Nvl is
    // applied before Max, so undated attachments compete with dated ones: one ending in 30 days
    // and one undated give the day 365 days from now, while one ending in two years beats the
    // undated one.
    query.SQL() = QStringList{
        u"SELECT Max(Nvl(updplatido, SYSDATE + 365)) PlatiDo"_s,
        u"  FROM uppriloha"_s,
        u" WHERE uppaplikace = :APLIKACE and upschvaleno = 'A' and upsident = :SIDENT"_s,
    };
    query.ParamByName(u"APLIKACE"_s).SetAsString(application);
    query.ParamByName(u"SIDENT"_s).SetAsInteger(sident);
    // The same text is the title of the report that RunQuery makes and the error of the failed
    // result, so both say the same thing.
    const QString title =
        u"Nepodařilo se dohledat datum platnosti pro \""_s + application + u"\""_s;
    if (!RunQuery(query, false, true, title))
        return Fallible<QDateTime>::Failure(title, NoDate());
    const QDateTime validUntil = query.FieldByName(u"PLATIDO"_s).AsDateTime();
    // The date has been copied out first, because the field belongs to the open result set. The
    // failure path above returns without this step.
    query.Close();
    return {validUntil};
}

}  // namespace lumo::engine
