/*
 * Turns subjects requested for a student into ZKOUS rows and marks the matching pre-enrolments in
 * PZAPIS as used. A request first passes the enrolment check against the student's exam records,
 * and the subjects that survive it go on to the writer as catalogue lines. Each line is unpacked
 * into a record of one or two semester rows, which are inserted together with the pre-enrolment
 * update as one unit that is kept or undone whole. The first subject that cannot be written stops
 * the run. Depending on the caller, the whole list runs in a transaction opened here or inside one
 * that is already open.
 */
#include "engine/enrolment/EnrolmentWriter.h"

#include "engine/core/EngineText.h"
#include "engine/core/PgStudyData.h"
#include "engine/core/StudyLines.h"
#include "engine/enrolment/AtomicWork.h"
#include "engine/enrolment/EnrolmentCheck.h"
#include "engine/history/PgStudyHistory.h"

#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_DirectSql.h"
#include "foundation/session/_RequestTransaction.h"
#include "foundation/session/_SessionGlobals.h"
#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"

#include <QDateTime>
#include <QThread>

namespace lumo::engine {

using namespace Qt::StringLiterals;

namespace {

// Surrounding blanks are dropped before the conversion, so " 6 " gives 6, while an empty text or
// one such as "4.5" gives no value. No value ends up as NULL in the database, which keeps "no
// points stated" apart from 0.
std::optional<int> PointsOf(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Reading past the end gives a blank instead of an invalid access, so a type of one character can
// still be asked for its second. The index must not be negative, as that is not tested.
QChar CharOf(const QString& text, qsizetype index)
{
    return index < text.size() ? text.at(index) : QChar(u' ');
}

// The result columns of a record that a new enrolment leaves empty.
QStringList EmptyResultColumns()
{
    // Nine stems numbered 1 to 5 and seven single columns make 52 names. The insert derives its
    // NULL list from this same list, so a column added here needs no change to the statement.
    QStringList columns;
    for (const char16_t* stem : {u"ZZVYSL", u"ZKVYSL", u"ZKVYSLB", u"ZZUCIT", u"ZKUCIT", u"ZZPOZN",
                                 u"ZKPOZN", u"ZKDATUM", u"ZZDATUM"})
        for (int i = 1; i <= 5; ++i)
            columns.append(QString::fromUtf16(stem) + QString::number(i));
    columns << u"ZZAPVT"_s << u"ZZAPVYSL"_s << u"ZZAPSPLSEM"_s << u"ZZKVYSL"_s << u"ZZKSPLSEM"_s
            << u"ZVYSLB"_s << u"ZSKR0"_s;
    return columns;
}

// The insert of one row. Row 1 takes the student's next record number, computed by the statement
// itself from the rows its transaction sees; row 2 is given the number of its row 1.
QStringList InsertStatement(bool firstRow)
{
    // The column list and the value list are matched by position, so a change to one has to be
    // made at the same place in the other. One NULL is produced per name to keep the tails equally
    // long.
    const QStringList empty = EmptyResultColumns();
    QStringList nulls;
    for (qsizetype i = 0; i < empty.size(); ++i)
        nulls.append(u"NULL"_s);
    // With 17 as the student's highest ZMARX the new row gets 18, and a student without rows
    // starts at 1 through Nvl. Row 2 must not compute its own number: it would see row 1 and take
    // the next one, and the two semesters would no longer share a record number.
    const QString recordNumber =
        firstRow ? u"(select Nvl(Max(z.ZMARX), 0) + 1 from ZKOUS z where z.ZIDENT = :ZIDENT)"_s
                 : u":ZMARX1"_s;
    return QStringList{
        u"insert into ZKOUS (ZIDENT, ZSKR, ZSKR2, ZSEM, ZMARX, ZCISPR, ZPOVINN, ZROC, ZROC2,"_s,
        u"       ZTYP, ZVYSL, ZPOKUS, ZVT, ZDATUM, ZSPLSEM, ZSPLCELK, ZBODY, ZBODYCELK, ZDZAPIS,"_s,
        u"       ZNSEM, ZSIGN, ZSIGNR, ZUZNANEREQ, ZPHDPOVID, ZKDO, ZDT,"_s,
        u"       "_s + empty.join(u", "_s) + u')',
        u"values (:ZIDENT, :ZSKR, :ZSKR, :ZSEM, "_s + recordNumber + u", :ZCISPR, :ZPOVINN,"_s,
        u"       :ZROC, :ZROC, :ZTYP, '-', '0', '0', NULL, :ZSPLSEM, :ZSPLCELK, :ZBODY,"_s,
        u"       :ZBODYCELK, trunc(SYSDATE), :ZNSEM, :ZSIGN, :ZSIGNR, :ZUZNANEREQ, :ZPHDPOVID,"_s,
        u"       :ZKDO, :ZDT,"_s,
        u"       "_s + nulls.join(u", "_s) + u')',
        u"returning ZMARX into :ZMARX"_s,
    };
}

// The type is set before the value, so that the parameter is declared as an integer even when it
// is cleared to NULL.
void SetOptionalInt(ora::TOraQuery& q, const QString& name, const std::optional<int>& value)
{
    ora::TOraParam& p = q.ParamByName(name);
    p.SetDataType(ora::DataType::Integer);
    if (value)
        p.SetAsInteger(*value);
    else
        p.Clear();
}

// Inserts the row and returns its record number. Raises when the statement fails.
qint64 InsertRow(ora::TOraSession& session, int studyId, const NewEnrolment& enrolment,
                 const NewEnrolmentRow& row, const QDateTime& time, qint64 firstRecordNumber)
{
    // The row's own number picks the form of the statement. For row 1 firstRecordNumber is
    // ignored, and for row 2 it must be the number returned by the insert of row 1.
    const bool firstRow = row.number == u'1';
    ora::TOraQuery q(&session);
    q.SQL() = InsertStatement(firstRow);
    q.ParamByName(u"ZIDENT"_s).SetAsInteger(studyId);
    q.ParamByName(u"ZSKR"_s).SetAsString(row.year);
    q.ParamByName(u"ZSEM"_s).SetAsString(QString(row.semester));
    // The parameter :ZMARX1 appears in the statement for row 2 only, so it is bound only there.
    if (!firstRow)
        q.ParamByName(u"ZMARX1"_s).SetAsInteger(firstRecordNumber);
    q.ParamByName(u"ZCISPR"_s).SetAsString(enrolment.subjectNumber);
    q.ParamByName(u"ZPOVINN"_s).SetAsString(enrolment.subject);
    q.ParamByName(u"ZROC"_s).SetAsString(enrolment.yearOfStudy);
    q.ParamByName(u"ZTYP"_s).SetAsString(enrolment.type);
    q.ParamByName(u"ZSPLSEM"_s).SetAsString(QString(row.semesterFulfilment));
    q.ParamByName(u"ZSPLCELK"_s).SetAsString(QString(enrolment.overallFulfilment));
    SetOptionalInt(q, u"ZBODY"_s, row.points);
    SetOptionalInt(q, u"ZBODYCELK"_s, row.totalPoints);
    q.ParamByName(u"ZNSEM"_s).SetAsString(QString(row.number));
    q.ParamByName(u"ZSIGN"_s).SetAsString(enrolment.sign);
    q.ParamByName(u"ZSIGNR"_s).SetAsString(enrolment.repetition);
    q.ParamByName(u"ZUZNANEREQ"_s).SetAsString(row.acceptedWithoutRequisites);
    q.ParamByName(u"ZPHDPOVID"_s).SetAsString(enrolment.phdApproval);
    q.ParamByName(u"ZKDO"_s).SetAsString(LoginUser);
    // This time comes from the caller and is the same for all rows of one call, whereas the
    // enrolment date ZDZAPIS is taken from the database's clock.
    q.ParamByName(u"ZDT"_s).SetAsDateTime(time);
    // ZMARX is filled by the returning clause, so its direction and type have to be set before the
    // statement runs. It goes in empty and is read back afterwards as the record number.
    ora::TOraParam& number = q.ParamByName(u"ZMARX"_s);
    number.SetParamType(ora::ParamDirection::InputOutput);
    number.SetDataType(ora::DataType::Integer);
    number.Clear();
    RunDirect(q, true);
    return q.ParamByName(u"ZMARX"_s).AsInteger();
}

// The pre-enrolment is found by the year and semester of row 1, the starting semester, so a
// two-semester subject is marked once. The number of rows updated is not looked at here.
void MarkPreEnrolment(ora::TOraSession& session, int studyId, const NewEnrolment& enrolment)
{
    const NewEnrolmentRow& first = enrolment.rows.first();
    ora::TOraQuery q(&session);
    q.SQL() = QStringList{
        u"update PZAPIS set PZVERSE = 2"_s,
        u" where PZSIDENT = :SIDENT and PZPOVINN = :POVINN and PZSKR = :SKR and PZSEMZAC = :SEM"_s,
    };
    q.ParamByName(u"SIDENT"_s).SetAsInteger(studyId);
    q.ParamByName(u"POVINN"_s).SetAsString(enrolment.subject);
    q.ParamByName(u"SKR"_s).SetAsString(first.year);
    q.ParamByName(u"SEM"_s).SetAsString(QString(first.semester));
    RunDirect(q, true);
}

// The year of study of the web application's pre-enrolment of the subject; "?" when it has none.
QString PreEnrolmentYearOfStudy(ora::TOraSession& session, int studyId, const QString& subject,
                                int year, QChar semester)
{
    ora::TOraQuery q(&session);
    q.SQL() = QStringList{
        u"select PROC from PZAPIS_TMP"_s,
        u" where PZSIDENT = :SIDENT and PZPOVINN = :POVINN and PZSKR = :SKR and PZSEMZAC = :SEM"_s,
    };
    q.ParamByName(u"SIDENT"_s).SetAsInteger(studyId);
    q.ParamByName(u"POVINN"_s).SetAsString(subject);
    q.ParamByName(u"SKR"_s).SetAsString(QString::number(year));
    q.ParamByName(u"SEM"_s).SetAsString(QString(semester));
    RunDirect(q, false);
    // A missing row, a NULL and a stored 0 are all treated as no year of study. Emptiness is
    // tested first, so the field is read only when there is a row.
    const int proc =
        q.IsEmpty() || q.FieldByName(u"PROC"_s).IsNull() ? 0 : q.FieldByName(u"PROC"_s).AsInteger();
    return proc == 0 ? u"?"_s : QString::number(proc);
}

QString DatabaseMessage(const std::exception& e) { return ErrorMessageOf(e); }

}  // namespace

// Builds the record from one catalogue line without touching the database. The type holds one
// character per semester: position 0 serves row 1 and position 1 serves row 2. The credits flag
// selects the credit columns in place of the point columns for both rows.
NewEnrolment EnrolmentOf(const QString& catalogueLine, int year, const QString& yearOfStudy,
                         bool credits, bool requisitesWaived)
{
    const SubjectCatalogueLine s = SubjectCatalogueLine::fromLine(catalogueLine);
    NewEnrolment e;
    e.subject = s.code;
    e.subjectNumber = s.cisPr.trimmed();
    e.yearOfStudy = yearOfStudy.trimmed();
    e.type = s.vTyp.trimmed();
    const bool oneSemester = s.vSemPoc == u"1";
    const bool twoSemesters = s.vSemPoc == u"2";
    // The whole subject starts as 'S' only if every semester's type character is '-'. Type "-"
    // with one semester gives 'S', "--" with two gives 'S', and "-Z" with two gives 'N'. An empty
    // type reads as a blank and gives 'N'.
    e.overallFulfilment =
        CharOf(e.type, 0) == u'-' && (oneSemester || CharOf(e.type, 1) == u'-') ? u'S' : u'N';
    e.sign = s.groupOrReserve.trimmed();
    // A first enrolment leaves the repetition at its default; a second one stores "2", a third
    // "3".
    if (s.enrolmentOrdinal >= 2)
        e.repetition = QString::number(s.enrolmentOrdinal);
    e.phdApproval = s.requestRest.left(10).trimmed();

    NewEnrolmentRow first;
    first.number = u'1';
    first.year = QString::number(year);
    first.semester = s.semester;
    first.semesterFulfilment = CharOf(e.type, 0) == u'-' ? u'S' : u'N';
    first.points = PointsOf(credits ? s.v1EBody : s.v1Body);
    first.totalPoints = PointsOf(credits ? s.vEBody : s.vBody);
    // The waiver is noted on row 1 alone; row 2 keeps the default of its field.
    if (requisitesWaived)
        first.acceptedWithoutRequisites = u"T"_s;
    e.rows.append(first);

    if (twoSemesters) {
        NewEnrolmentRow second;
        second.number = u'2';
        // The second semester may fall into the next academic year. A start in semester 1 of 2023
        // continues in semester 2 of 2023, while a start in semester 2 of 2023 continues in
        // semester 1 of 2024.
        const bool startsInWinter = s.semester == u'1';
        second.year = QString::number(startsInWinter ? year : year + 1);
        second.semester = startsInWinter ? u'2' : u'1';
        second.semesterFulfilment = CharOf(e.type, 1) == u'-' ? u'S' : u'N';
        second.points = PointsOf(credits ? s.v2EBody : s.v2Body);
        // Row 1 already carries the total for the whole subject, so row 2 stores 0 and a sum over
        // both rows counts it once.
        second.totalPoints = 0;
        e.rows.append(second);
    }
    return e;
}

// Blocks the calling thread for the given time. The value is cast to an unsigned type, so it must
// not be negative.
void SleepPause(int milliseconds) { QThread::msleep(static_cast<unsigned long>(milliseconds)); }

bool WriteEnrolments(ora::TOraSession& session, int studyId, bool creditStudy,
                     const QStringList& lines, bool inTransaction, const QDateTime& time, int year,
                     const QString& yearOfStudy, QStringList& messages, bool& done,
                     const RetryPause& pause)
{
    // A transaction is opened only if the caller has none. Inside the caller's transaction nothing
    // is committed or rolled back as a whole here, so the caller has to act on a false result.
    std::optional<TRequestTransaction> own;
    if (!inTransaction)
        own.emplace(session);
    // Points are written as credits for a credit study, and at installation 75900 always.
    const bool credits = creditStudy || InstallationCode == u"75900";
    bool result = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const SubjectCatalogueLine s = SubjectCatalogueLine::fromLine(lines.at(i));
        // A "?" from the caller means the year of study is looked up for each subject separately,
        // so subjects of one call may get different years. If the lookup also gives "?", that mark
        // is what gets written.
        const QString studyYear =
            yearOfStudy == u"?"
                ? PreEnrolmentYearOfStudy(session, studyId, s.code, year, s.semester)
                : yearOfStudy;
        // The called test answers whether the requisites are not waived, hence the negation.
        ora::TOraQuery waiver(&session);
        const bool waived = !RequisitesNotWaived(waiver, studyId, s.code, QString(s.semester),
                                                 QString::number(year));
        const NewEnrolment enrolment = EnrolmentOf(lines.at(i), year, studyYear, credits, waived);

        bool written = false;
        bool preEnrolmentFailed = false;
        {
            // Both semester rows and the pre-enrolment mark belong to this unit. It ends before
            // the next subject starts, so a failure undoes the current subject's rows without
            // touching those kept earlier in the loop.
            AtomicWork work(session, u"enrol_subject"_s);
            qint64 recordNumber = 0;
            bool firstWritten = false;
            // Only the insert of row 1 is repeated, up to kEnrolmentInsertTries times, and each
            // failure is shown to the user. The pause is optional: with an empty function the next
            // try follows at once.
            for (int attempt = 1; attempt <= kEnrolmentInsertTries && !firstWritten; ++attempt) {
                try {
                    recordNumber =
                        InsertRow(session, studyId, enrolment, enrolment.rows.at(0), time, 0);
                    firstWritten = true;
                } catch (const std::exception& e) {
                    ShowMessageBox(u"Chyba: "_s + DatabaseMessage(e));
                    if (pause)
                        pause(kEnrolmentRetryPauseMs);
                }
            }
            // A one-semester subject has no second insert, so the success of row 1 stands for
            // both. A failed row 2 is not tried again and makes the whole subject fail.
            bool secondWritten = firstWritten;
            if (firstWritten && enrolment.rows.size() > 1) {
                try {
                    InsertRow(session, studyId, enrolment, enrolment.rows.at(1), time,
                              recordNumber);
                } catch (const std::exception& e) {
                    ShowMessageBox(u"Chyba: "_s + DatabaseMessage(e));
                    secondWritten = false;
                }
            }
            if (secondWritten) {
                try {
                    MarkPreEnrolment(session, studyId, enrolment);
                    written = true;
                } catch (const std::exception&) {
                    // The error is turned into a flag so that the unit below is undone in the
                    // normal way; the message is added after that.
                    preEnrolmentFailed = true;
                }
            }
            if (written)
                work.keep();
            else
                work.undo();
        }
        if (written) {
            // The flag is set here and not cleared anywhere in this function, so its starting
            // value is the caller's responsibility.
            done = true;
            continue;
        }
        if (preEnrolmentFailed)
            messages.append(u"Nepodařil se zápis do tabulky PZAPIS"_s);
        // The failed subject and all those after it are reported, since the loop ends here. If the
        // second of three subjects fails, the second and third get a message and the third is not
        // attempted.
        for (qsizetype j = i; j < lines.size(); ++j)
            messages.append(SubjectCatalogueLine::fromLine(lines.at(j)).code
                            + u" - nepodařil se zápis do databáze"_s);
        result = false;
        break;
    }
    if (own) {
        if (result)
            own->Commit();
        else
            own->Rollback();
    }
    return result;
}

// True means that nothing failed, not that something was enrolled: an empty request and a request
// refused entirely by the check both return true. False means that the exam records could not be
// loaded or that the writing failed.
bool EnrolRequestedSubjects(ora::TOraSession& session, const EnrolmentRequest& request,
                            QStringList& messages, QStringList* czechTail, bool& done,
                            const RetryPause& pause)
{
    if (request.requested.isEmpty())
        return true;
    // The check judges the request against these records, so they are loaded first, and without
    // them nothing is enrolled.
    QStringList records;
    if (!LoadExamRecords(session, request.studyId, records, u"*"_s, QDateTime())) {
        messages.append(u"Nepodařilo se načíst zkoušky studenta, předmět nebyl zapsán"_s);
        return false;
    }

    // The check works on this copy and takes out the subjects it refuses, so what is left
    // afterwards is the list to write. The request itself stays as it was.
    QStringList admissible = request.requested;
    QStringList english;
    QStringList englishTail;
    EnrolmentCall call(admissible, records);
    call.studyId = request.studyId;
    call.faculty = request.faculty;
    call.plan = request.plan;
    call.year = request.year;
    call.kindOfStudy = request.kindOfStudy;
    call.yearOfStudy = request.yearOfStudy;
    // The English reports go to local lists that are dropped on return; the caller receives the
    // Czech ones. czechTail is passed on as a pointer just as it was given.
    call.reports = {&messages, &english, czechTail, &englishTail};
    call.options.strict = true;
    call.options.fullRules = true;
    call.options.teachingTest = true;
    call.options.planMode = true;
    call.options.waiverTest = true;
    call.options.corequisiteAnyYear = request.corequisiteAnyYear;
    CheckSubjectEnrolment(session, call);

    // This message is added only when no subject is left. If some remain, they are written and the
    // reasons for the others are left to the check's own reports.
    if (admissible.isEmpty()) {
        messages.append(u"Předmět neprošel kontrolou pro zápis"_s);
        return true;
    }
    return WriteEnrolments(session, request.studyId, request.creditStudy, admissible,
                           request.inTransaction, request.time, request.year, request.yearOfStudy,
                           messages, done, pause);
}

}  // namespace lumo::engine
