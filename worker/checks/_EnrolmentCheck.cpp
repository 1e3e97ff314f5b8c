/*
 * Checks a student's pre-enrolled subjects against the enrolment rules and turns the verdict into
 * report lines, a mail or states in PZAPISKONTR, depending on the request type. CheckEnrolment
 * settles the year, collects the subject lines, loads their catalogue lines and the exam records
 * and passes them to the engine. Types W and w first fill the work list and carry condition lines
 * beside the subjects; the other types go through the group engine instead. For W, w and Y the
 * open rows (X) then become A or N. An empty Czech report at the end means success.
 */
#include "worker/checks/_EnrolmentCheck.h"

#include "engine/core/CheckResult.h"
#include "engine/core/PgStudyData.h"
#include "engine/core/StudyLines.h"
#include "engine/enrolment/PreEnrolmentList.h"
#include "engine/groups/GroupLimit.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/params/_params_load.h"
#include "foundation/session/_SessionGlobals.h"
#include "worker/app/_LumoStart.h"
#include "worker/checks/_PassStep.h"

#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"
#include "platform/db/OraTypes.h"

#include <QDateTime>
#include <QTime>

#include <exception>
#include <functional>

namespace lumo {

using namespace Qt::StringLiterals;

namespace {

bool IsWorkListFillType(QChar type) { return type == u'W' || type == u'w'; }
bool MarksWorkList(QChar type) { return IsWorkListFillType(type) || type == u'Y'; }
bool MailsResult(QChar type) { return type == u'Z' || type == u'z'; }

QString charText(QChar c) { return c.isNull() ? QString() : QString(c); }

// Runs one statement for one study and year. The SQL must name :SIDENT and :SKR, because both are
// bound here; bind supplies the statement's further parameters before it executes.
void ExecuteOnWorkList(ora::TOraSession& session, const QStringList& sql, int studyId, int year,
                       const std::function<void(ora::TOraQuery&)>& bind = {})
{
    ora::TOraQuery q(&session);
    q.SQL() = sql;
    q.ParamByName(u"SIDENT"_s).SetAsInteger(studyId);
    q.ParamByName(u"SKR"_s).SetAsString(QString::number(year));
    if (bind)
        bind(q);
    q.Execute();
}

// Y: every row of the year open again.
void ReopenWorkList(ora::TOraSession& session, int studyId, int year)
{
    ExecuteOnWorkList(
        session,
        {u"update PZAPISKONTR set PZSTAV = 'X'"_s, u" where PZSIDENT = :SIDENT and PZSKR = :SKR"_s},
        studyId, year);
}

// The open rows of the admissible subjects: "A", matched by subject and semester.
void MarkAdmissible(ora::TOraSession& session, int studyId, int year, const QStringList& catalogue)
{
    // Needs at least one catalogue line, because the loop opens the outer bracket that is closed
    // after it. Two lines give "and ((PZPOVINN = :P1 and PZSEMZAC = :S1) or (PZPOVINN = :P2 and
    // PZSEMZAC = :S2))"; without the outer pair the "or" would escape the conditions on study,
    // year and state.
    QStringList sql{u"update PZAPISKONTR set PZSTAV = 'A'"_s,
                    u" where PZSIDENT = :SIDENT and PZSKR = :SKR and PZSTAV = 'X'"_s};
    QStringList codes, semesters;
    for (qsizetype i = 0; i < catalogue.size(); ++i) {
        const engine::SubjectCatalogueLine line =
            engine::SubjectCatalogueLine::fromLine(catalogue[i]);
        const QString n = QString::number(i + 1);
        sql << (i == 0 ? u"   and ((PZPOVINN = :P"_s : u"     or (PZPOVINN = :P"_s) + n
                   + u" and PZSEMZAC = :S"_s + n + u')';
        codes << line.code.trimmed();
        semesters << QString(line.semester);
    }
    sql.last() += u')';
    ExecuteOnWorkList(session, sql, studyId, year, [&](ora::TOraQuery& q) {
        for (qsizetype i = 0; i < codes.size(); ++i) {
            const QString n = QString::number(i + 1);
            q.ParamByName(u"P"_s + n).SetAsString(codes[i]);
            q.ParamByName(u"S"_s + n).SetAsString(semesters[i]);
        }
    });
}

// The rows still open: "N".
void MarkNotAdmissible(ora::TOraSession& session, int studyId, int year)
{
    // Takes whatever MarkAdmissible left at X, so it has to run second. Run first, it would turn
    // the admissible rows to N and leave none open for A.
    ExecuteOnWorkList(session,
                      {u"update PZAPISKONTR set PZSTAV = 'N'"_s,
                       u" where PZSIDENT = :SIDENT and PZSKR = :SKR and PZSTAV = 'X'"_s},
                      studyId, year);
}

}  // namespace

quint16 EnrolmentRequestYear(const QString& pkskr)
{
    bool ok = false;
    const uint year = pkskr.trimmed().toUInt(&ok);
    // 0 stands for no usable year: text that is no number, a negative number, or a value above
    // 65535, which the cast would otherwise wrap (65537 to 1). CheckEnrolment then asks the
    // calendar.
    return ok && year <= 0xFFFF ? static_cast<quint16>(year) : 0;
}

QChar EnrolmentSemester(QChar pksem)
{
    return pksem == u'1' || pksem == u'2' ? pksem : QChar(u'3');
}

QString EnrolmentSingleSubject(const CheckRequest& r)
{
    return r.PKTYP == u'X' && r.PKPOVINN != QStringView(kNoSubject) ? r.PKPOVINN : QString();
}

engine::EnrolmentOptions EnrolmentCheckOptions(QChar type, bool creditStudy)
{
    // Of the options that depend on the type, X and Z get the waivers and the plan, and z gets
    // withdraw on top of these. Y gets the plan and strictness but no waivers, W and w only
    // strictness.
    engine::EnrolmentOptions o;
    o.fullRules = true;
    o.teachingTest = true;
    o.withdraw = type == u'z';
    o.waiverTest = type == u'X' || type == u'Z' || type == u'z';
    o.planMode = !IsWorkListFillType(type);
    o.strict = MarksWorkList(type);
    o.termCredits = creditStudy;
    o.corequisiteAnyYear = false;
    return o;
}

QString EnrolmentCheckLine(const CheckRequest& r, int year, QChar semester)
{
    QString line = u"Lumorad "_s + charText(r.PKTYP) + u" pro STUDIUM.SIDENT = "_s
                   + QString::number(r.PKSIDENT) + r.idText + u" - Fakulta: "_s + r.SFAK
                   + u" - Plán: "_s + r.SPLAN + u" - Druh: "_s + charText(r.SDRUH)
                   + u" - Ak. rok/sem: "_s + QString::number(year) + u'/' + semester;
    const QString subject = EnrolmentSingleSubject(r);
    if (!subject.isEmpty())
        line += u" - Předmět: "_s + subject;
    return line;
}

QString NoSemesterLine(const QString& subjectLine)
{
    return subjectLine.left(10) + u" - není zadán semestr, do kterého se má zapisovat"_s;
}

QStringList MissingSubjectsCzech(const QString& codes)
{
    return {u"Neexistují předměty:"_s, codes.trimmed(), QString()};
}

QStringList MissingSubjectsEnglish(const QString& codes)
{
    return {u"The following subjects don't exist:"_s, codes.trimmed(), QString()};
}

QString NoYearCzech()
{
    return u"Nepodařilo se zjistit akademický rok kontroly zápisu, zápis nebyl zkontrolován."_s;
}

QString NoYearEnglish()
{
    return u"The academic year of the enrolment check could not be found, the enrolment was not "
           u"checked."_s;
}

QString MailReportValue(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + u"\r\n"_s;
    // A text of exactly kMailReportLength characters goes out whole. A longer one is cut there and
    // gets three dots, so the result can exceed the limit by three.
    if (text.size() <= kMailReportLength)
        return text;
    qsizetype cut = kMailReportLength;
    // Some characters take two UTF-16 units. When the cut would fall between them, it moves back
    // by one so that no lone high surrogate is left at the end.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + u"..."_s;
}

TTemplateMail CheckResultMail(const CheckRequest& r, const QStringList& czech,
                              const QStringList& english, const QDate& today)
{
    TTemplateMail mail;
    mail.faculty = r.SFAK;
    mail.templateName =
        QString::fromUtf16(r.PKTYP == u'z' ? kCheckResultWithdrawTemplate : kCheckResultTemplate);
    AddPersonRecipient(mail, r.SOIDENT, QString::number(r.PKSIDENT));
    mail.tags = CheckResultTags(ProgramDateTimeText(QDateTime(today, QTime(0, 0))),
                                MailReportValue(czech), MailReportValue(english), r.PKKDO);
    return mail;
}

bool MailCheckResult(TMailSender* sender, const CheckRequest& r, const QStringList& czech,
                     const QStringList& english, const QDate& today)
{
    bool sent = false;
    if (sender) {
        try {
            sent = sender->Send(CheckResultMail(r, czech, english, today));
        } catch (const std::exception&) {
            // Already logged by the sender; the check's result stands without its mail.
            sent = false;
        }
    }
    if (!sent)
        WriteLogLine(LogFileName,
                     u"Odeslání e-mailu se nezdařilo pro SIDENT: "_s + QString::number(r.PKSIDENT));
    return sent;
}

void FillEnrolmentCheckRows(ora::TOraSession& session, int studyId, const QString& faculty,
                            int year, QChar semester, bool doctoral)
{
    // A work-list row needs a definite semester in PZSEMZAC; for 3 the list is left as it is.
    if (semester != u'1' && semester != u'2')
        return;
    // The merge matches on study, year, semester and subject, so a repeated request reopens its
    // rows instead of adding duplicates. A subject with VSEMZAC 3 is stored under the requested
    // semester: for semester 1 its row gets PZSEMZAC 1. The distinct keeps a subject with several
    // matching POVINN rows from reaching the same target row twice. Existing rows of subjects that
    // no longer match are not touched.
    QStringList sql{
        u"merge into PZAPISKONTR k"_s,
        u"using (select distinct POVINN from POVINN"_s,
        u"        where PFAKULTA = :FAK and PSKUPINA is null and PNEVEN is null"_s,
        u"          and VPLATIOD <= :SKR and VPLATIDO >= :SKR"_s,
        u"          and PVYUCOVAN = 'V' and VSEMZAC in (:SEM, '3')"_s,
    };
    if (!doctoral)
        sql << u"          and PJENPGS is null"_s;
    sql << u"      ) p"_s
        << u"   on (k.PZSIDENT = :SIDENT and k.PZSKR = :SKR and k.PZSEMZAC = :SEM"_s
        << u"       and k.PZPOVINN = p.POVINN)"_s
        << u" when matched then update set PZSTAV = 'X', PZOKDO = :OKDO, PZDT = sysdate"_s
        << u" when not matched then insert (PZSIDENT, PZSKR, PZSEMZAC, PZPOVINN, PZSTAV, PZOKDO,"_s
        << u"                               PZDT)"_s
        << u"      values (:SIDENT, :SKR, :SEM, p.POVINN, 'X', :OKDO, sysdate)"_s;
    ExecuteOnWorkList(session, sql, studyId, year, [&](ora::TOraQuery& q) {
        q.ParamByName(u"FAK"_s).SetAsString(faculty);
        q.ParamByName(u"SEM"_s).SetAsString(QString(semester));
        q.ParamByName(u"OKDO"_s).SetAsString(UserOident);
    });
}

RoutineOutcome CheckEnrolment(ora::TOraSession& session, const CheckRequest& r,
                              DispatchContext& ctx, TMailSender* mail)
{
    RoutineOutcome out;
    out.state = QChar(RequestState::Error);
    // These lists stand in for memos the context does not bring, so that the engine has targets
    // and the Czech report can be tested for emptiness at the end.
    QStringList ownCzech, ownEnglish, ownCzechTail, ownEnglishTail;
    QStringList& czech = ctx.czechMemo ? *ctx.czechMemo : ownCzech;
    QStringList& english = ctx.englishMemo ? *ctx.englishMemo : ownEnglish;
    QStringList& czechTail = ctx.czechMemoTail ? *ctx.czechMemoTail : ownCzechTail;
    QStringList& englishTail = ctx.englishMemoTail ? *ctx.englishMemoTail : ownEnglishTail;
    const QChar type = r.PKTYP;
    const QString idText = r.idText;

    // A request without a year is checked for the latest pre-enrolment period that has begun. When
    // there is none, or the calendar cannot be read, there is no year to check: judging the
    // subjects of year 0 (or of a fixed old year) would report a result about nothing.
    int year = EnrolmentRequestYear(r.PKSKR);
    if (year == 0)
        year = LatestHarYear(r.SFAK, QString::fromUtf16(kPreEnrolmentPeriodKinds), 0);
    const QChar semester = EnrolmentSemester(r.PKSEM);
    WriteLogLine(LogFileName, EnrolmentCheckLine(r, year, semester));
    if (year == 0) {
        engine::ReportPair{&czech, &english}.add(NoYearCzech(), NoYearEnglish());
        return out;
    }

    QStringList subjects, conditions;
    ora::TOraQuery q(&session);
    if (IsWorkListFillType(type)) {
        PassStoppingStep(u"Chyba merge PZAPISKONTR W"_s, out, ctx, [&] {
            FillEnrolmentCheckRows(session, r.PKSIDENT, r.SFAK, year, semester, r.SDRUH == u'D');
        });
        // Only here is conditions filled; the code below treats it as parallel to subjects, with
        // the same index for the same subject.
        engine::ListPreEnrolmentSubjects(q, subjects, &conditions, year, r.SFAK, r.PKSIDENT);
    } else {
        engine::ListPreEnrolmentSubjects(q, subjects, nullptr, year, r.SFAK, r.PKSIDENT);
        if (type == u'Y') {
            PassStoppingStep(u"Chyba updatu PZAPISKONTR X"_s + idText, out, ctx,
                             [&] { ReopenWorkList(session, r.PKSIDENT, year); });
            engine::ListPreEnrolmentSubjects(q, subjects, nullptr, year, r.SFAK, r.PKSIDENT);
        }
    }

    // Rows without a semester cannot be enrolled: named and left out.
    for (qsizetype i = subjects.size() - 1; i >= 0; --i) {
        // Index 15 holds the semester, and 3 there means that none was chosen. Walking from the
        // end keeps the indexes still to be visited valid after a removal; the reports therefore
        // name these subjects in reverse order.
        if (subjects[i].mid(15, 1) != u"3")
            continue;
        const QString line = NoSemesterLine(subjects[i]);
        // This line also keeps the Czech report from being empty, so the check cannot end as Done
        // even if the rules find nothing.
        engine::ReportPair{&czech, &english}.add(line, line);
        subjects.removeAt(i);
        if (i < conditions.size())
            conditions.removeAt(i);
    }
    // The condition lines after the first begin with "OR": when the first one was left out, the
    // new first one must not, or the condition could not be read.
    if (!conditions.isEmpty())
        conditions.first() =
            engine::PreEnrolmentConditionLine(subjects.first().left(15).trimmed(), 0);

    // This step works on subjects without conditions, so it is kept to the types where conditions
    // is empty; a changed list would no longer match it by index.
    if (!IsWorkListFillType(type)) {
        engine::PgGroupSource source(session);
        engine::GroupEngine groups(source, [](const QString& text) { ShowMessageBox(text); });
        QString missing;
        groups.ExpandAndCheckSubjects(subjects, QString::number(year), false, missing, r.PKSIDENT);
        if (!missing.isEmpty()) {
            for (const QString& line : MissingSubjectsCzech(missing))
                engine::AddReportLine(&czech, line);
            for (const QString& line : MissingSubjectsEnglish(missing))
                engine::AddReportLine(&english, line);
        }
    }

    QStringList catalogue, records;
    // A failed load throws before the rules run and before any row becomes A or N, so an
    // incomplete list is not taken for a verdict.
    if (!engine::LoadSubjectCatalogue(session, subjects,
                                      IsWorkListFillType(type) ? &conditions : nullptr, catalogue,
                                      false, true, year, r.SFAK, QString(), nullptr))
        throw engine::EnrolmentCheckError(
            u"Nepodařilo se načíst předměty ke kontrole zápisu, zápis nebyl zkontrolován"_s);
    if (!engine::LoadExamRecords(session, r.PKSIDENT, records, u"*"_s, QDateTime()))
        throw engine::EnrolmentCheckError(
            u"Nepodařilo se načíst zkoušky studenta, zápis nebyl zkontrolován"_s);

    engine::EnrolmentCall call(catalogue, records);
    call.studyId = r.PKSIDENT;
    call.faculty = r.SFAK;
    call.plan = r.SPLAN;
    call.year = year;
    call.kindOfStudy = r.SDRUH.isNull() ? QChar(u' ') : r.SDRUH;
    call.yearOfStudy = EnrolmentYearOfStudy(r);
    call.reports = {&czech, &english, &czechTail, &englishTail};
    call.onlySubject = EnrolmentSingleSubject(r);
    call.options = EnrolmentCheckOptions(type, r.creditStudy);
    engine::CheckSubjectEnrolment(session, call);

    // Tested before the "no errors" line is added below, so a check without findings sends no
    // mail. The return value is ignored: a failed mail is logged and does not change the state.
    if (r.PKZNACKA == u"M" && MailsResult(type) && !czech.isEmpty())
        MailCheckResult(mail, r, czech, english,
                        ctx.today.isValid() ? ctx.today : QDate::currentDate());

    if (MarksWorkList(type)) {
        // With an empty catalogue MarkAdmissible could not build its SQL and is skipped; the next
        // step then sets every row of the year that is still open to N.
        if (!catalogue.isEmpty())
            PassStoppingStep(u"Chyba updatu PZAPISKONTR A"_s + idText, out, ctx,
                             [&] { MarkAdmissible(session, r.PKSIDENT, year, catalogue); });
        PassStoppingStep(u"Chyba updatu PZAPISKONTR N"_s + idText, out, ctx,
                         [&] { MarkNotAdmissible(session, r.PKSIDENT, year); });
    }

    // Only the main Czech report decides. Lines in the tails do not count, while a line already in
    // ctx.czechMemo before the call does.
    if (czech.isEmpty()) {
        engine::ReportPair{&czech, &english}.add(u"Nenašly se chyby"_s, u"No errors found"_s);
        out.state = QChar(RequestState::Done);
    }
    return out;
}

}  // namespace lumo
