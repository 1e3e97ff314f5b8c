// The SZZKOUS writers on the study database, inside the request's transaction. Every value reaches
// its statement as a bound parameter.

#include "engine/stateexam/StateExamWriters.h"

#include "engine/calc/StateExam.h"
#include "engine/calc/StateExamDeadlines.h"
#include "engine/checks/CheckTerms.h"
#include "engine/core/DaySerial.h"
#include "engine/core/PgStudyData.h"
#include "engine/driver/StudyCheck.h"
#include "engine/groups/GroupLimit.h"
#include "engine/history/PgStudyHistory.h"

#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_DirectSql.h"
#include "foundation/session/_SessionGlobals.h"
#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"
#include "platform/db/OraTypes.h"

#include <optional>

namespace lumo::engine {

using namespace Qt::StringLiterals;

namespace {

// Recalculates one study's SZZKOUS rows: the condition rows, whose TYP is empty, and the KLP
// deadlines. Both writers read the stored rows first, work out the subjects and dates, let a
// planning function decide between insert, update and nothing, and then run the statement
// themselves. Failures go into shared WriterFlags, and once ok is false the rest of the run may
// still report but writes no more rows. The result starts as 'E' and becomes 'K' only at the
// points that count as done. A lost connection leaves as an exception, so the caller must be ready
// to roll back.
const QString kKlp = u"KLP"_s;

// Gives an empty text for a missing date, so report lines can append it unchecked. The first of
// September 2004 reads "01.09.2004".
QString DateShown(const QDateTime& date)
{
    if (IsNoDate(date))
        return {};
    return date.toString(u"dd.MM.yyyy"_s);
}

// Looks at the first letter only, so longer codes starting with A or Z count as well. An empty
// state is not final.
bool StateIsFinal(const QString& state) { return state.startsWith(u'A') || state.startsWith(u'Z'); }

// The failures of one writer: logged with the request's id text and the database's message,
// nothing written once one happened.
class Failures {
public:
    // Keeps references to both arguments, so the request and the flags must outlive this object.
    // The owner sees a failure by reading its own flags.
    Failures(const StateExamWriteRequest& request, WriterFlags& flags)
        : request_(request), flags_(flags)
    {}

    void operator()(const QString& logText, const QString& message)
    {
        // The flags hold the latest failure: a second call replaces the error text of the first,
        // while the log keeps a line for both.
        flags_.error = true;
        flags_.ok = false;
        flags_.errorText = ErrorStamp(message);
        WriteLogLine(request_.logFile, logText + request_.idText, message);
    }
    // The failure of a statement, from inside its catch block. A lost connection is no failure of
    // the request: it goes on to the queue pass, which rolls the request back and leaves it waiting.
    void operator()(const QString& logText, const std::exception& e)
    {
        // The bare throw passes on the exception being handled, with its real type intact. Outside
        // a catch block it would end the program, so this overload must not be called with a
        // stored exception. Because it leaves the caller's catch block too, code after such a call
        // does not run when the connection is lost.
        if (const auto* db = dynamic_cast<const ora::EDatabaseError*>(&e);
            db && db->connectionLost())
            throw;
        (*this)(logText, ErrorMessageOf(e));
    }
    // A failure the service that met it has logged already.
    void logged(const QString& text)
    {
        flags_.error = true;
        flags_.ok = false;
        flags_.errorText = ErrorStamp(text);
    }

private:
    const StateExamWriteRequest& request_;
    WriterFlags& flags_;
};

// The study's rows of one kind (condition rows: TYP empty; KLP rows).
QList<StoredSzzkousRow> ReadRows(ora::TOraSession& session, int sid, const QString& typ,
                                 bool markUndated)
{
    ora::TOraQuery q(&session);
    // A comparison with a bound null would match nothing in SQL, so the empty kind needs its own
    // "is null" text. The :TYP parameter then does not exist in the statement and is bound only in
    // the other case.
    q.SQL() = QStringList{
        u"select povinn, terminod, termindo, vznik, vznikpuvodni, povinnpuv, splnil"_s,
        u"  from szzkous where sid = :SID"_s,
        typ.isEmpty() ? u"   and typ is null"_s : u"   and typ = :TYP"_s,
        u" order by povinn"_s,
    };
    q.ParamByName(u"SID"_s).SetAsInteger(sid);
    if (!typ.isEmpty())
        q.ParamByName(u"TYP"_s).SetAsString(typ);
    RunDirect(q, false);
    QList<StoredSzzkousRow> rows;
    for (q.First(); !q.Eof(); q.Next()) {
        StoredSzzkousRow row;
        row.subject = q.FieldByName(u"POVINN"_s).AsString();
        row.earlierSubject = q.FieldByName(u"POVINNPUV"_s).AsString();
        const QDateTime termindo = q.FieldByName(u"TERMINDO"_s).AsDateTime();
        row.key = SzzkousRowKey(q.FieldByName(u"VZNIK"_s).AsDateTime(),
                                q.FieldByName(u"TERMINOD"_s).AsDateTime(), termindo,
                                q.FieldByName(u"VZNIKPUVODNI"_s).AsDateTime());
        // A row counts as undated when both SPLNIL and TERMINDO are missing and the caller asked
        // for the mark. The KLP writer passes false, so its rows do not carry it.
        row.undated =
            markUndated && IsNoDate(q.FieldByName(u"SPLNIL"_s).AsDateTime()) && IsNoDate(termindo);
        rows << row;
    }
    return rows;
}

// Both writers log the request's inputs through this. The two single-character fields are tested
// first, because a null QChar turned into text would put a NUL character into the log line.
void LogRequest(const QString& what, const StateExamWriteRequest& r)
{
    WriteLogLine(r.logFile,
                 what + u" pro STUDIUM.SIDENT = "_s + QString::number(r.studyId) + r.idText
                     + u" - Fakulta: "_s + r.faculty + u" - Plán: "_s + r.planCode
                     + u" - Termín: "_s + r.term + u" - Druh: "_s
                     + (r.studyKind.isNull() ? QString() : QString(r.studyKind)) + u" - Ak. rok: "_s
                     + QString::number(r.academicYear) + u" - Kreditní: "_s + r.creditFlag
                     + u" - Omezen počet podm. zápisů: "_s
                     + (r.repeatRestricted.isNull() ? QString() : QString(r.repeatRestricted)));
}

// One state-exam subject to judge: its code and, outside the faculty-11220 rule, the date on which
// its check was met.
struct ListedSubject {
    QString code;
    std::optional<DaySerial> date;
};

// The writer of the condition rows, step by step.
class ConditionWriter {
public:
    ConditionWriter(ora::TOraSession& session, const StateExamWriteRequest& request,
                    const ReportPair& report, QStringList* tail, QStringList& records)
        : session_(session),
          r_(request),
          report_(report),
          tail_(tail),
          records_(records),
          groupSource_(session),
          groups_(groupSource_, [](const QString& text) { ShowMessageBox(text); }),
          history_(session),
          fail_(request, out_.flags)
    {
        // These flags go into every group evaluation this writer makes, so they must be set before
        // run().
        flags_.useInterchangeable = true;
    }

    // The order matters: parts are refreshed, stored rows read, subjects found, rows written, and
    // surplus rows deleted last. Problems found on the way end the run with 'E', apart from lost
    // connections and failed deletes, which leave as exceptions.
    StateExamWriterOutcome run()
    {
        out_.result = u'E';
        // Outside the credit system the faculty 11220 gives all parts one common period from the
        // entry into the study's highest year of study.
        rule11220_ = r_.faculty == u"11220" && r_.creditFlag == u"N";
        year_ = r_.academicYear;
        LogRequest(u"Kontrola plnění S"_s, r_);

        // A failed refresh does not stop the run. The subjects are still looked up and reported,
        // but with ok false the writing loop ends before its first subject and the deletes are not
        // reached.
        if (!updateParts(year_))
            out_.flags.ok = false;

        // In this installation a finished study keeps its stored rows, and the run counts as done.
        // Elsewhere the calculation goes on for such a study, with the undated mark switched off
        // in the read below.
        if (InstallationCode == u"11000" && StateIsFinal(r_.studyState)) {
            const QString text =
                u"Student absolvoval či zanechal, splnění podmínek SZ se nepřepočítává"_s;
            AddReportLine(report_.czech, text);
            AddReportLine(tail_, text);
            WriteLogLine(r_.logFile, text + u' ' + r_.idText);
            out_.result = u'K';
            return out_;
        }

        try {
            rows_ = ReadRows(session_, r_.studyId, {}, !StateIsFinal(r_.studyState));
        } catch (const std::exception& e) {
            AddReportLine(report_.czech, u"Chyba dotazu do SZZKOUS"_s);
            fail_(u"Chyba dotazu do SZZKOUS "_s, e);
            return out_;
        }

        if (!(rule11220_ ? subjectsOfYear() : subjectsOfCheck()))
            return out_;

        if (subjects_.isEmpty()) {
            const QString text = u"Student nemá žádné SZ k zapsání"_s;
            AddReportLine(report_.czech, text);
            AddReportLine(tail_, text);
            WriteLogLine(r_.logFile, text + r_.idText);
            // An empty list has two meanings. If the subjects were judged, the student has none
            // and the stored rows are planned against an empty list; if they were not judged, the
            // emptiness proves nothing and the rows stay.
            if (out_.flags.ok && evaluated_)
                deleteRows(ConditionRowsToDelete(rows_, {}));
            if (out_.flags.ok)
                out_.result = u'K';
            return out_;
        }
        AddReportLine(tail_, u"Počet SZ se splněnými podmínkami k zapsání: "_s
                                 + QString::number(subjects_.size()));
        // Must come before the loop, since subject() takes its dates and the individual-plan
        // result from the members filled here. If it fails, the loop stops at once.
        if (rule11220_)
            commonPeriod();

        for (const ListedSubject& s : subjects_) {
            if (!out_.flags.ok)
                break;
            subject(s);
        }
        if (!out_.flags.ok)
            return out_;

        // The list holds every subject found, including those that subject() left unwritten for
        // want of a date. They are therefore not handed to the delete planning as if the student
        // no longer had them.
        QStringList codes;
        for (const ListedSubject& s : subjects_)
            codes << s.code;
        // Reached only when no subject failed, so a run with a failed insert or update deletes
        // nothing.
        deleteRows(ConditionRowsToDelete(rows_, codes));
        out_.result = u'K';
        return out_;
    }

private:
    // Works on records_, the same list evaluate() reads later, so it has to run before a subject
    // is evaluated. The year is a parameter because subjectsOfYear() repeats the refresh for the
    // year of entry after run() has done it for the request's academic year.
    bool updateParts(int year)
    {
        const StateExamPartsUpdate update =
            UpdateStateExamParts(session_, groups_, r_.studyId, static_cast<quint16>(year),
                                 r_.logFile, r_.idText, records_);
        if (update.failed) {
            out_.flags.error = true;
            out_.flags.errorText = update.errorText;
        }
        return !update.failed;
    }

    // The subjects the study check in the mode "S~!@#" finds the student may take.
    bool subjectsOfCheck()
    {
        StudyCheckRequest c;
        c.studyId = r_.studyId;
        c.planCode = r_.planCode;
        // The check gets this fixed term in place of the request's own, which this writer only
        // logs.
        c.term = QString::fromUtf16(kAllStateExamPartsTerm);
        c.faculty = r_.faculty;
        c.diplomaField = r_.diplomaField;
        c.admissionYear = r_.admissionYear;
        c.financing = r_.financing;
        c.creditStudy = r_.creditFlag == u"A";
        c.inTransaction = r_.inTransaction;
        c.studyKind = r_.studyKind;
        // Reading the first character of an empty string is out of bounds, so a missing state is
        // passed as a null character.
        c.studyState = r_.studyState.isEmpty() ? QChar() : r_.studyState.at(0);
        c.repeatRestricted = r_.repeatRestricted;
        c.studyYear = r_.studyYear;
        c.academicYear = r_.academicYear;
        const StudyCheckOutcome check = RunStudyCheck(session_, c, report_);
        if (check.failure) {
            check.failure->report(report_);
            fail_(u"Chyba kontroly podmínek SZ "_s, check.failure->czech);
            return false;
        }
        // Remembers whether the check got as far as judging the parts. Without this, a check that
        // skipped them would look like a student with no subjects, and the stored rows would be
        // deleted.
        evaluated_ = check.stateExamPartsChecked;
        for (const StateExamSubject& s : check.stateExamSubjects)
            subjects_ << ListedSubject{s.code, s.date};

        // After a failed refresh of the parts the study row is left alone. Returning true still
        // lets run() report the number of subjects before it stops.
        if (!out_.flags.ok)
            return true;
        const QString allowed = check.result == CheckResult::AllStateExamParts ? u"A"_s : u"N"_s;
        ora::TOraQuery q(&session_);
        // Nvl turns a missing value into 'X', which differs from both 'A' and 'N', so an empty
        // column gets filled. Without it the comparison with null would not hold and the row would
        // be skipped. A study that already has the right value is not touched.
        q.SQL() = QStringList{
            u"Update STUDIUM set sSmiPoslSZ = :VALUE"_s,
            u" where SIDENT = :SIDENT and Nvl(sSmiPoslSZ, 'X') <> :VALUE"_s,
        };
        q.ParamByName(u"VALUE"_s).SetAsString(allowed);
        q.ParamByName(u"SIDENT"_s).SetAsInteger(r_.studyId);
        try {
            RunDirect(q, true);
        } catch (const std::exception& e) {
            // The method still returns true after this failure. It is the cleared ok flag that
            // keeps run() from writing or deleting rows.
            fail_(u"Chyba nastavení položky STUDIUM.sSmiPoslSZ"_s, e);
        }
        return true;
    }

    // Faculty 11220 outside the credit system: the entry into the highest of the years of study 1,
    // 2 and 5 gives the year and the date, and the plan's state-exam subjects of that year of study
    // are the subjects.
    bool subjectsOfYear()
    {
        int studyYear = 0;
        QDateTime entry;
        try {
            const std::optional<StudyRow> study = history_.study(r_.studyId);
            struct Change {
                QString roc;
                QDateTime date;
                QString subtype;
            };
            std::vector<Change> changes;
            for (const HistRow& h : history_.history(r_.studyId))
                if (h.htyp == u"S")
                    changes.push_back({h.hroc, h.hdatum, h.hpodtyp});
            // The current state of the study is not among the history rows, so it is added as the
            // last change and, in a tie, is looked at after them.
            if (study)
                changes.push_back({study->sroc, study->sdstav, study->spstav});
            for (const Change& c : changes) {
                const QString first = c.roc.trimmed().left(1);
                const int roc = first == u"1" || first == u"2" || first == u"5" ? first.toInt() : 0;
                if (roc == 0)
                    continue;
                // A higher year of study wins, and within the same year only a change of subtype
                // "O" replaces the date. With 1 in 2001, 2 in 2002, 2 again in 2003 with "O" and 3
                // in 2004, the result is year of study 2 and the date from 2003: the 3 is skipped,
                // and without the "O" the date from 2002 would stay.
                if (roc > studyYear || (roc == studyYear && c.subtype == u"O")) {
                    studyYear = roc;
                    entry = c.date;
                }
            }
        } catch (const std::exception& e) {
            fail_(u"Chyba dotazu na rok zápisu do 1., 2., 5. ročníku"_s, e);
            return false;
        }
        // The calendar year of the entry date is used as the academic year, so an entry on 1
        // October 2003 gives 2003. Zero stands for no entry found.
        const int year = IsNoDate(entry) ? 0 : entry.date().year();
        AddReportLine(tail_, u"Akad.rok: "_s + QString::number(year) + u", rocnik: "_s
                                 + QString::number(studyYear) + u", datum: "_s + DateShown(entry));
        if (year == 0 || studyYear == 0) {
            const QString text =
                u"Nenalezen rok zápisu, datum zápisu nebo ročník pro nekreditní SZ ZQ"_s;
            AddReportLine(report_.czech, text);
            WriteLogLine(r_.logFile, text + r_.idText);
            return false;
        }
        // From here on year_ is the year of entry and no longer the request's academic year. The
        // second refresh of the parts, the plan queries and the evaluation all depend on it, so it
        // must be set before them.
        year_ = year;
        entry_ = entry;
        evaluated_ = true;
        if (!updateParts(year_))
            out_.flags.ok = false;
        QStringList codes;
        if (!StateExamSubjectsForYear(session_, r_.planCode, year_, studyYear, tail_, codes)) {
            fail_.logged(u"Chyba dotazu do STUD_PLAN"_s);
            return false;
        }
        // These subjects carry no date of their own; subject() uses the common period for them.
        for (const QString& code : codes)
            subjects_ << ListedSubject{code, std::nullopt};
        studyYear_ = studyYear;
        return true;
    }

    // Faculty 11220: the common period of all parts, from the entry or, for a student with an
    // individual study plan whose subjects are all fulfilled, from the last of them.
    void commonPeriod()
    {
        Fallible<StateExamPeriod> period =
            StateExamDeadlineForYear(history_, r_.studyId, entry_, r_.stateExamMonths, false);
        if (!period.failed) {
            try {
                individualPlan_ = hasIndividualPlan();
            } catch (const std::exception& e) {
                fail_(u"Chyba dotazu na ISP"_s, e);
            }
            // The plan is evaluated only for a student with an individual study plan. For others
            // allFulfilled_ stays false, which does no harm because subject() looks at it only
            // together with individualPlan_.
            if (out_.flags.ok && individualPlan_) {
                std::optional<DaySerial> latest;
                try {
                    allFulfilled_ = individualPlanFulfilled(latest);
                } catch (const std::exception& e) {
                    allFulfilled_ = false;
                    fail_(u"Chyba výpisu seznamu předmětu pro ISP ZQ"_s, e);
                }
                // A plan with no subjects, or with none that yields a usable date, counts as
                // fulfilled but has no latest date. The period calculated from the entry then
                // remains in force.
                if (out_.flags.ok && allFulfilled_ && latest) {
                    // Replacing entry_ also changes the origin that subject() stores in VZNIK, so
                    // origin and period stay based on the same date. If the last subject was
                    // fulfilled on 20 June 2005, that day replaces the enrolment date in both.
                    entry_ = QDateTime(DateOfSerial(*latest), QTime(0, 0));
                    period = StateExamDeadlineForYear(history_, r_.studyId, entry_,
                                                      r_.stateExamMonths, true);
                }
            }
        }
        if (period.failed) {
            out_.flags.ok = false;
            out_.flags.error = true;
            out_.flags.errorText = ErrorStamp(period.error);
        }
        commonFrom_ = period.value.from;
        commonTo_ = period.value.deadline;
        if (!out_.flags.ok)
            AddReportLine(report_.czech, period.failed ? period.error : QString());
    }

    // Looks in two places: history rows of type 'I' and the current study row with SISP filled, in
    // both cases from year_ onwards. The outer count returns one row even when nothing matches, so
    // the field can be read directly.
    bool hasIndividualPlan()
    {
        ora::TOraQuery q(&session_);
        q.SQL() = QStringList{
            u"Select count(*) pocet from ("_s,
            u"  select hdatum from hist where hident = :SID and htab = 'S' and htyp = 'I'"_s,
            u"     and (htrida is null or htrida < '7') and hskr >= :SKR"_s,
            u"  union"_s,
            u"  select sdisp from stud where sident = :SID and sskr >= :SKR and sisp is not null"_s,
            u")"_s,
        };
        q.ParamByName(u"SID"_s).SetAsInteger(r_.studyId);
        q.ParamByName(u"SKR"_s).SetAsInteger(year_);
        RunDirect(q, false);
        return q.Fields(0).AsInteger() > 0;
    }

    // The plan's subjects of the blocks "A" and "B" (not state-exam ones) for the year of study:
    // true when all are fulfilled, with the latest date on which one was.
    bool individualPlanFulfilled(std::optional<DaySerial>& latest)
    {
        ora::TOraQuery q(&session_);
        QStringList sql{
            u"select distinct P_POVINN from table(pckg_stud_plan.stud_plan(:PLAN, :SKR))"_s,
            u" where b_typ_bloku in ('A', 'B')"_s,
            u"   and (p_vtyp is null or p_vtyp not in ('D', '1', '2', '3'))"_s,
        };
        // The year of study decides which plan years have to be fulfilled: year 1 takes '0' and
        // '1', year 2 takes '0', '1' and '2', and year 5 adds no condition, so subjects of all
        // plan years count.
        if (studyYear_ == 1)
            sql << u"   and b_rocnik in ('1', '0')"_s;
        else if (studyYear_ == 2)
            sql << u"   and b_rocnik in ('0', '1', '2')"_s;
        else if (studyYear_ != 5)
            sql << u"   and b_rocnik = '@'"_s;
        sql << u" order by P_POVINN"_s;
        q.SQL() = sql;
        q.ParamByName(u"PLAN"_s).SetAsString(r_.planCode);
        q.ParamByName(u"SKR"_s).SetAsInteger(year_);
        RunDirect(q, false);
        // The codes are collected before the evaluation starts, so the plan query has been read to
        // its end by the time evaluate() runs statements of its own.
        QStringList codes;
        for (q.First(); !q.Eof(); q.Next())
            codes << q.Fields(0).AsString();
        for (const QString& code : codes) {
            QStringList dates, lines;
            const bool fulfilled = evaluate(code, dates, lines);
            for (const QString& line : lines)
                AddReportLine(report_.czech, line);
            // The first unfulfilled subject settles the answer. The latest date may by then come
            // from just some of the subjects, so the caller must use it only when the result is
            // true.
            if (!fulfilled)
                return false;
            // Entries that cannot be parsed or are not positive are passed over, and the greatest
            // serial wins: from 38000, 38120 and 38050 the result is 38120.
            for (const QString& d : dates)
                if (const auto serial = ParseDateListEntry(d); serial && *serial > 0)
                    latest = latest ? std::max(*latest, *serial) : *serial;
        }
        return true;
    }

    // Whether the subject or group is fulfilled by the student's records in the year, with the
    // dates it was and the report lines of the evaluation. A failed statement raises.
    bool evaluate(const QString& code, QStringList& dates, QStringList& lines)
    {
        // The engine insists on returning a count and points; this writer needs only the verdict,
        // the dates and the report lines.
        int count = 0, points = 0;
        return groups_.EvaluateGroupLimit(code, QString::number(year_), records_, r_.studyId,
                                          &dates, count, points, 0, nullptr, &lines, flags_);
    }

    // A subject without a stored row counts as dated. The answer goes into the deadline
    // calculation of subjects that have their own date.
    bool undated(const QString& code) const
    {
        for (const StoredSzzkousRow& row : rows_)
            if (row.subject == code)
                return row.undated;
        return false;
    }

    // Evaluates one subject, finds its dates and hands both to the row planning. Failures are
    // recorded in the flags and not returned, so run() has to test ok before the next subject.
    void subject(const ListedSubject& s)
    {
        const QString& code = s.code;
        bool passed = false;
        int handEntered = 0;
        try {
            QStringList dates, lines;
            passed = evaluate(code, dates, lines);
        } catch (const std::exception& e) {
            fail_(u"Chyba vyhodnocení předmětu SZ "_s + code, e);
            return;
        }
        try {
            ora::TOraQuery q(&session_);
            q.SQL() = QStringList{
                u"select count(*) from szzkous where sid = :SID and povinn = :POVINN"_s,
                u"   and typ = 'RUC'"_s,
            };
            bindRow(q, code);
            RunDirect(q, false);
            handEntered = q.Fields(0).AsInteger();
        } catch (const std::exception& e) {
            fail_(u"Chyba dotazu na RUC do SZZKOUS"_s, e);
            return;
        }
        // Tested before the dates, because a subject with a row of type 'RUC' is planned without
        // them. A missing date therefore raises no message for such a subject.
        if (handEntered > 0) {
            apply(PlanConditionRow(code, passed, {}, {}, {}, rows_, true, written_, false));
            return;
        }

        // Under the faculty rule the common period is usable unless the student has an individual
        // plan that is not fulfilled. Otherwise the subject needs its own positive date, which
        // also protects the dereference of s.date further down.
        const bool known =
            rule11220_ ? (!individualPlan_ || allFulfilled_) : s.date.has_value() && *s.date > 0;
        if (!known) {
            const QString text = u"U státnice "_s + code
                                 + u" nebylo možné zjistit datum splnění podmínek nebo jde o ISP "
                                   "na ZQ a student nemá splněny všechny povinnosti."_s;
            AddReportLine(report_.czech, text);
            WriteLogLine(r_.logFile, text + r_.idText);
            // No failure is recorded here: the subject is reported and skipped, the other subjects
            // go on, and the run can still end with 'K'.
            return;
        }
        QDateTime origin, from, to;
        if (rule11220_) {
            origin = entry_;
            from = commonFrom_;
            to = commonTo_;
        } else {
            origin = QDateTime(DateOfSerial(*s.date), QTime(0, 0));
            // The date of the check serves both as the origin and as the date to count from. The
            // request may fix the current day; if it gives no valid one, the system date is used.
            const Fallible<StateExamPeriod> period = StateExamDeadlineFromDate(
                history_, r_.studyId, u"SZ"_s, r_.stateExamMonths, origin, origin, undated(code),
                r_.today.isValid() ? r_.today : QDate::currentDate());
            if (period.failed) {
                AddReportLine(report_.czech, period.error);
                fail_(u"Chyba výpočtu lhůty SZ "_s + code, period.error);
                return;
            }
            from = period.value.from;
            to = period.value.deadline;
        }
        apply(PlanConditionRow(code, passed, origin, from, to, rows_, false, written_,
                               InstallationCode == u"11000"));
    }

    // Carries out one planned row. The plan's explanations are reported even when there is nothing
    // to write, while the lines saying that it was done come after the statement has succeeded.
    void apply(const ConditionRowPlan& plan)
    {
        for (const QString& line : plan.tail)
            AddReportLine(tail_, line);
        if (!plan.czech.isEmpty())
            AddReportLine(report_.czech, plan.czech);
        if (plan.action == RowAction::None)
            return;
        ora::TOraQuery q(&session_);
        if (plan.action == RowAction::Insert)
            q.SQL() = QStringList{
                u"Insert into SZZKOUS (sid, povinn, vznik, terminod, termindo, kdo, dt)"_s,
                u" values (:SID, :POVINN, :VZNIK, :TERMINOD, :TERMINDO, :KDO, sysdate)"_s,
            };
        else
            q.SQL() = QStringList{
                u"update szzkous set termindo = :TERMINDO, terminod = :TERMINOD,"_s,
                u"       vznik = :VZNIK, kdo = :KDO, dt = sysdate"_s,
                u" where sid = :SID and povinn = :POVINN and typ is null"_s,
            };
        // The row is addressed by the plan's target, which need not be the subject code that was
        // evaluated.
        bindRow(q, plan.target);
        q.ParamByName(u"VZNIK"_s).SetAsDateTime(plan.origin);
        q.ParamByName(u"TERMINOD"_s).SetAsDateTime(plan.from);
        q.ParamByName(u"TERMINDO"_s).SetAsDateTime(plan.to);
        q.ParamByName(u"KDO"_s).SetAsString(LoginUser);
        try {
            RunDirect(q, true);
        } catch (const std::exception& e) {
            fail_(plan.action == RowAction::Insert ? u"Chyba insertu do SZZKOUS"_s
                                                   : u"Chyba update do SZZKOUS"_s,
                  e);
            return;
        }
        // rows_ is read once and does not show new rows, so inserted targets are remembered here
        // and passed to the planning of later subjects.
        if (plan.action == RowAction::Insert)
            written_.insert(plan.target);
        AddReportLine(report_.czech, plan.czechDone);
        AddReportLine(tail_, plan.tailDone);
    }

    // The study and the subject of a statement about one row.
    void bindRow(ora::TOraQuery& q, const QString& subject) const
    {
        q.ParamByName(u"SID"_s).SetAsInteger(r_.studyId);
        q.ParamByName(u"POVINN"_s).SetAsString(subject);
    }

    // A failed delete is not caught: the request is rolled back.
    void deleteRows(const QStringList& subjects)
    {
        for (const QString& subject : subjects) {
            ora::TOraQuery q(&session_);
            q.SQL() = QStringList{
                u"delete from szzkous where sid = :SID and povinn = :POVINN and typ is null"_s,
                u"   and vznikpuvodni is null"_s,
            };
            bindRow(q, subject);
            RunDirect(q, true);
            AddReportLine(tail_, u"* smazány podmínky pro splnění SZ pro předmět "_s + subject);
        }
    }

    // Session, request, tail and records belong to the caller and must outlive the writer.
    ora::TOraSession& session_;
    const StateExamWriteRequest& r_;
    ReportPair report_;
    QStringList* tail_;
    QStringList& records_;
    // Members are built in the order of declaration, and groups_ takes groupSource_, so these two
    // must not change places.
    PgGroupSource groupSource_;
    GroupEngine groups_;
    PgHistorySource history_;
    GroupFlags flags_;
    // fail_ holds a reference to the flags in here. A copy of the writer would go on reporting
    // failures into the original's outcome.
    StateExamWriterOutcome out_;
    Failures fail_;

    bool rule11220_ = false;
    bool evaluated_ = false;  // the subjects were judged (nothing is deleted otherwise)
    // The request's academic year, or under the faculty rule the year of entry found by
    // subjectsOfYear().
    int year_ = 0;
    int studyYear_ = 0;
    QDateTime entry_, commonFrom_, commonTo_;
    bool individualPlan_ = false;
    bool allFulfilled_ = false;
    // The stored rows as they were before this run; inserts, updates and deletes are not
    // reflected.
    QList<StoredSzzkousRow> rows_;
    QList<ListedSubject> subjects_;
    QSet<QString> written_;
};

}  // namespace

// A lost connection and a failed delete come out as exceptions, possibly after some rows have been
// written, so the caller has to roll back. The report lists are filled on failed runs too.
StateExamWriterOutcome WriteStateExamConditions(ora::TOraSession& session,
                                                const StateExamWriteRequest& request,
                                                const ReportPair& report, QStringList* czechTail,
                                                QStringList& examRecords)
{
    return ConditionWriter(session, request, report, czechTail, examRecords).run();
}

// Sets the KLP deadlines of a non-credit student from the first enrolment in year 4, or deletes
// them for a credit student. It ends with 'K' when the delete ran, or when at least one row was
// written or found unchanged and nothing failed.
StateExamWriterOutcome WriteKlpDeadlines(ora::TOraSession& session, const StateExamWriteRequest& r,
                                         const ReportPair& report, QStringList* tail)
{
    StateExamWriterOutcome out;
    out.result = u'E';
    Failures fail(r, out.flags);

    QList<StoredSzzkousRow> rows;
    try {
        rows = ReadRows(session, r.studyId, kKlp, false);
    } catch (const std::exception& e) {
        // The run goes on so that the log and the report still show the plan and the deadlines.
        // The ok flag is tested before the first statement that writes, so an empty list from a
        // failed read cannot lead to duplicate inserts.
        fail(u"Chyba dotazu do SZZKOUS"_s, e);
    }
    LogRequest(u"Zápis KLP"_s, r);

    if (r.planCode.isEmpty()) {
        const QString text = u"Student nemá vyplněn plán."_s;
        WriteLogLine(r.logFile, text + r.idText);
        AddReportLine(tail, text);
        return out;
    }
    if (r.creditFlag != u"N") {
        WriteLogLine(r.logFile,
                     u"Student je kreditní a nemá tudíž lhůty KLP. Existující budou smazány. "_s
                         + r.idText);
        AddReportLine(tail,
                      u"Student je kreditní a nemá tudíž lhůty KLP. Existující budou smazány"_s);
        // With no KLP rows there is nothing to delete, and after a failed read it is unknown
        // whether there are some. In both cases the result stays 'E'.
        if (rows.isEmpty() || !out.flags.ok)
            return out;
        ora::TOraQuery q(&session);
        // Rows whose dates were changed by hand stay.
        q.SQL() = QStringList{
            u"delete from szzkous where sid = :SID and typ = 'KLP' and vznikpuvodni is null"_s};
        q.ParamByName(u"SID"_s).SetAsInteger(r.studyId);
        try {
            RunDirect(q, true);
        } catch (const std::exception& e) {
            fail(u"Chyba delete KLP ze SZZKOUS"_s, e);
            return out;
        }
        out.result = u'K';
        return out;
    }

    AddReportLine(tail, u"Kontrola na KLP: ma plan ("_s + r.planCode + u')');
    QStringList subjects;
    try {
        ora::TOraQuery q(&session);
        q.SQL() = QStringList{
            u"select distinct p_povinn from table(pckg_stud_plan.stud_plan(:PLAN, :SKR))"_s,
            u" where p_vtyp = 'L' order by p_povinn"_s,
        };
        q.ParamByName(u"PLAN"_s).SetAsString(r.planCode);
        q.ParamByName(u"SKR"_s).SetAsInteger(r.academicYear);
        RunDirect(q, false);
        for (q.First(); !q.Eof(); q.Next())
            subjects << q.Fields(0).AsString();
    } catch (const std::exception& e) {
        // As with the stored rows, a failure here stops the writing later on and not the report.
        fail(u"Chyba dotazu do STUD_PLAN"_s, e);
    }
    AddReportLine(tail, u"KLP v doporucenem pruchodu:"_s);
    for (const QString& s : subjects)
        AddReportLine(tail, s);

    PgHistorySource history(session);
    const Fallible<Year4Enrolment> year4 = FirstYear4Enrolment(history, r.studyId);
    if (year4.failed)
        fail(year4.error, QString());  // the rule does not log in the worker
    if (year4.value.year == 0 || IsNoDate(year4.value.date)) {
        // Without it the deadlines are unknown: the stored rows stay as they are.
        const QString text = u"Nenalezen rok a/nebo datum zápisu do 4. ročníku pro KLP na ZQ"_s;
        WriteLogLine(r.logFile, text + r.idText);
        AddReportLine(report.czech, text);
        AddReportLine(tail, text);
        return out;
    }
    const QDateTime entry = year4.value.date;
    const Fallible<QDateTime> end = AcademicYearEndForKlp(session, r.faculty, year4.value.year);
    QDateTime deadline = end.failed ? QDateTime() : end.value;
    AddReportLine(tail, u"* prvni zapis do 4. rocniku: "_s + DateShown(entry));
    AddReportLine(tail, u"* spocitany konec lhuty pro splneni KLP: "_s + DateShown(deadline));
    if (end.failed || IsNoDate(deadline)) {
        fail(u"Chyba dotazu do HAR pro KLP"_s, end.error);
        return out;
    }
    // Collects the earlier failures of reading rows, plan or enrolment. Everything above only
    // reads and reports; the row changes start below.
    if (!out.flags.ok)
        return out;

    const Fallible<QDateTime> extended = KlpDeadlineExtended(
        history, r.studyId, r.studyState, deadline, entry, r.stateTo, r.stateFrom);
    if (extended.failed) {
        fail(u"Chyba prodloužení lhůty KLP"_s, extended.error);
        return out;
    }
    // Two dates are kept: the extended deadline goes to TERMINDO and the unextended one to
    // TERMINDOPUV, both passed through the working-day adjustment. The extension must be
    // calculated before deadline is overwritten, as it starts from the unadjusted date.
    const QDateTime adjusted = OnWorkingDay(extended.value);
    deadline = OnWorkingDay(deadline);
    AddReportLine(tail, u"* upraveny konec lhuty pro splneni KLP: "_s + DateShown(adjusted));

    bool anyFailed = false;
    for (const QString& s : subjects) {
        if (!out.flags.ok)
            break;
        const KlpRowPlan plan = PlanKlpRow(s, entry, adjusted, rows);
        for (const QString& line : plan.tail)
            AddReportLine(tail, line);
        // A row that already has the right dates counts as done, so a repeated run with nothing to
        // change ends with 'K'.
        if (plan.unchanged) {
            out.result = u'K';
            continue;
        }
        if (plan.action == RowAction::None)
            continue;
        ora::TOraQuery q(&session);
        if (plan.action == RowAction::Insert) {
            // The enrolment date fills both VZNIK and TERMINOD, hence the repeated parameter.
            // TERMINDOPUV is set on insert only; the update leaves the value stored when the row
            // was created.
            q.SQL() = QStringList{
                u"insert into szzkous (sid, povinn, vznik, terminod, termindo, termindopuv, typ,"_s,
                u"                     kdo, dt)"_s,
                u" values (:SID, :POVINN, :VZNIK, :VZNIK, :TERMINDO, :TERMINDOPUV, 'KLP', :KDO,"_s,
                u"         sysdate)"_s,
            };
            q.ParamByName(u"TERMINDOPUV"_s).SetAsDateTime(deadline);
        } else {
            q.SQL() = QStringList{
                u"update szzkous set vznik = :VZNIK, terminod = :VZNIK, termindo = :TERMINDO,"_s,
                u"       kdo = :KDO, dt = sysdate"_s,
                u" where sid = :SID and povinn = :POVINN and typ = 'KLP'"_s,
            };
        }
        q.ParamByName(u"SID"_s).SetAsInteger(r.studyId);
        q.ParamByName(u"POVINN"_s).SetAsString(s);
        q.ParamByName(u"VZNIK"_s).SetAsDateTime(entry);
        q.ParamByName(u"TERMINDO"_s).SetAsDateTime(adjusted);
        q.ParamByName(u"KDO"_s).SetAsString(LoginUser);
        try {
            RunDirect(q, true);
            out.result = u'K';
        } catch (const std::exception& e) {
            anyFailed = true;
            fail(plan.action == RowAction::Insert ? u"Chyba insertu do SZZKOUS"_s
                                                  : u"Chyba update do SZZKOUS"_s,
                 e);
        }
    }
    // An earlier subject may have set 'K' already. If the first insert succeeds and the second
    // fails, the loop stops at the third subject and this puts the result back to 'E'.
    if (anyFailed || !out.flags.ok)
        out.result = u'E';
    return out;
}

}  // namespace lumo::engine
