/*
 * Checks whether a student meets a subject's requisites for an exam term and, for the upper-case
 * request types, acts on the answer. CheckRequisitesForTerm drives it: it collects the mail data,
 * evaluates the requisites, takes the student off the term if they are not met, updates the watch
 * row and mails last. TermMailData carries what the early reads found to the functions that build
 * the mails. Reads that only feed mail texts go on with empty values after a failure, while failed
 * writes stop the pass. A lost connection is passed on from the guarded reads.
 */
#include "worker/checks/_TermRequisites.h"

#include "engine/calc/StudyCalc.h"
#include "engine/core/CheckResult.h"
#include "engine/core/PgStudyData.h"
#include "engine/groups/GroupLimit.h"
#include "engine/requisites/Requisites.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/util/_StrUtil.h"
#include "worker/checks/_PassStep.h"

#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"
#include "platform/db/OraTypes.h"

#include <exception>
#include <functional>
#include <initializer_list>
#include <stdexcept>

namespace lumo {

using namespace Qt::StringLiterals;

namespace {

// A stored text equal to this marker counts as present, so it ends the search for a fall-back;
// ResolveTermLanguageText then turns it into a single space.
constexpr char16_t kEmptyValue[] = u"*EMPTY*";

// A null QChar must become an empty string; converted directly, it would give a one-character
// string holding U+0000.
QString charText(QChar c) { return c.isNull() ? QString() : QString(c); }

// The case matters: with "r" or "t" the request only gets its state and reports, without removal,
// watch-row writes or mails.
bool IsUpperCaseType(QChar type) { return type == u'R' || type == u'T'; }

// A report as a mail carries it: each line ended by CR LF.
QString ReportValue(const QStringList& lines)
{
    QString text;
    // The last line gets its CR LF too: {"a", "b"} becomes "a\r\nb\r\n", and an empty list gives
    // an empty text.
    for (const QString& line : lines)
        text += line + u"\r\n"_s;
    return text;
}

// The term id of the request; -1 (no term) when it is not a number.
int TermId(const CheckRequest& r)
{
    // Blank text and a number too large for int also fail here, so the queries then bind -1
    // instead of stopping the request.
    bool ok = false;
    const int id = r.PKTERMINID.trimmed().toInt(&ok);
    return ok ? id : -1;
}

// A read whose failure only leaves its values empty: the failure is logged (Text, the message as
// suffix) and false returned. A lost connection is no failure of the read: it reaches the pass.
bool GuardedRead(const QString& text, const std::function<void()>& read)
{
    // Nothing is undone on a failure: whatever the lambda assigned before the exception keeps its
    // value. Exceptions other than EDatabaseError are not caught here.
    try {
        read();
        // True means only that no error was raised. A query without rows also ends here, so the
        // caller has to look at the values themselves.
        return true;
    } catch (const ora::EDatabaseError& e) {
        if (e.connectionLost())
            throw;
        WriteLogLine(LogFileName, text, e.message());
        return false;
    }
}

// The key of the request's watch row, as " and " conditions on the alias (with its dot).
QString WatchKeyCondition(const QString& alias)
{
    // The parameter names must stay in step with BindWatchKey, which fills all six of them for
    // each statement built with this condition.
    return alias + u"ZTHCTERMIN = :TERM and "_s + alias + u"ZTHCSTUDENT = :SIDENT and "_s + alias
           + u"ZTHCPOVINN = :POVINN and "_s + alias + u"ZTHCSKR = :SKR and "_s + alias
           + u"ZTHCSEM = :SEM and "_s + alias + u"ZTHCTYP = :TYP"_s;
}

void BindWatchKey(ora::TOraQuery& q, const CheckRequest& r)
{
    q.ParamByName(u"TERM"_s).SetAsInteger(TermId(r));
    q.ParamByName(u"SIDENT"_s).SetAsInteger(r.PKSIDENT);
    q.ParamByName(u"POVINN"_s).SetAsString(r.PKPOVINN);
    q.ParamByName(u"SKR"_s).SetAsString(r.PKSKR);
    q.ParamByName(u"SEM"_s).SetAsString(charText(r.PKSEM));
    // The row holds the watch type, not the request's letter: a request of type "R" looks for "Z"
    // and one of type "T" for "K".
    q.ParamByName(u"TYP"_s).SetAsString(TermWatchType(r.PKTYP));
}

// The query must stand on a row. NULL and an empty text come out alike, so a caller that has to
// tell them apart cannot use this.
QString FieldOrEmpty(ora::TOraQuery& q, int index)
{
    return q.Fields(index).IsNull() ? QString() : q.Fields(index).AsString();
}

// The columns of the request's subject in its version valid in the request's year (the latest
// such version); nothing when there is none. A failure raises.
std::optional<QStringList> SubjectOfYear(ora::TOraSession& session, const CheckRequest& r,
                                         const QString& columns)
{
    // The column list becomes part of the statement's text, so it has to be a fixed list from the
    // code. The values come back in the order of that list.
    ora::TOraQuery q(&session);
    q.SQL() = QStringList{
        u"select "_s + columns + u" from POVINN"_s,
        u" where POVINN = :POVINN and VPLATIOD <= :SKR and VPLATIDO >= :SKR"_s,
        u" order by VPLATIOD desc"_s,
    };
    q.ParamByName(u"POVINN"_s).SetAsString(r.PKPOVINN);
    q.ParamByName(u"SKR"_s).SetAsString(r.PKSKR);
    q.Open();
    if (q.IsEmpty())
        return std::nullopt;
    q.First();
    QStringList values;
    for (int i = 0; i < q.FieldCount(); ++i)
        values << FieldOrEmpty(q, i);
    return values;
}

// ZUZNANEREQ of the study's enrolment of the subject in the request's semester whose years include
// the request's year (its first row). A failure reaches the pass.
QString RecognisedRequisites(ora::TOraSession& session, const CheckRequest& r)
{
    // Left unguarded on purpose of the result: an error turned into an empty value would read as
    // "not recognised" and could lead on to the student's removal from the term.
    ora::TOraQuery q(&session);
    q.SQL() = QStringList{
        u"select ZUZNANEREQ from ZKOUS"_s,
        u" where ZIDENT = :SIDENT and ZPOVINN = :POVINN and ZSEM = :SEM"_s,
        u"   and ZSKR <= :SKR and ZSKR2 >= :SKR"_s,
        u" order by ZMARX, ZNSEM"_s,
    };
    q.ParamByName(u"SIDENT"_s).SetAsInteger(r.PKSIDENT);
    q.ParamByName(u"POVINN"_s).SetAsString(r.PKPOVINN);
    q.ParamByName(u"SEM"_s).SetAsString(charText(r.PKSEM));
    q.ParamByName(u"SKR"_s).SetAsString(r.PKSKR);
    q.Open();
    // No enrolment counts as nothing recognised, so the caller goes on to evaluate the requisites.
    if (q.IsEmpty())
        return {};
    q.First();
    return FieldOrEmpty(q, 0);
}

// ZTHCREQ of the watch row (empty for none, and without a row); nothing when the read failed
// (logged).
std::optional<QString> WatchRequisiteFlag(ora::TOraSession& session, const CheckRequest& r)
{
    // The caller needs three answers kept apart: a flag text, an empty text for "not flagged", and
    // nothing for "unknown". Only the empty text lets the queue mail go out after a removal.
    try {
        ora::TOraQuery q(&session);
        q.SQL() = QStringList{u"select ZTHCREQ from ZKTRMHLIDACAS h"_s,
                              u" where "_s + WatchKeyCondition(u"h."_s)};
        BindWatchKey(q, r);
        q.Open();
        if (q.IsEmpty())
            return QString();
        q.First();
        return FieldOrEmpty(q, 0);
    } catch (const ora::EDatabaseError& e) {
        if (e.connectionLost())
            throw;
        WriteLogLine(LogFileName, u"Chyba selectu ZKTRMHLIDACAS"_s, e.message());
        WriteLogLine(LogFileName, u"Nepodařilo se zjistit hodnotu ZTHCREQ"_s, e.message());
        return std::nullopt;
    }
}

// The subject's names for "frontapresun". False when the read failed: logged, the pass stopped.
bool LoadSubjectNames(ora::TOraSession& session, const CheckRequest& r, TermMailData& d,
                      RoutineOutcome& out, DispatchContext& ctx)
{
    std::optional<QStringList> names;
    // The lambda only fills the names; the step's result tells a failed read from a subject
    // without a valid version, which is no failure and is handled below.
    const bool ok = PassStoppingStep(u"Chyba selectu POVINN"_s, out, ctx, [&] {
        names = SubjectOfYear(session, r, u"PNAZEV, PANAZEV"_s);
    });
    if (!ok) {
        WriteLogLine(LogFileName, u"Nepodařilo se zjistit název předmětu z POVINN"_s,
                     out.error.value_or(QString()));
        return false;
    }
    if (names) {
        d.subjectName = names->at(0);
        d.subjectEnglishName = names->at(1);
    } else {
        WriteLogLine(LogFileName, u"Chyba: Prázdný select (POVINN). Nepodařilo se zjistit název "
                                  u"předmětu (příprava e-mailu)."_s);
        d.subjectName = d.subjectEnglishName = u"???"_s;
    }
    return true;
}

// The student into the watch queue: an existing row gets the requisite flag, a missing one is
// inserted with it. False when it failed: logged, the pass stopped.
bool QueueStudent(ora::TOraSession& session, const CheckRequest& r, RoutineOutcome& out,
                  DispatchContext& ctx)
{
    // The inner select has no FROM and takes ZTDPRIHLAS as a scalar subquery, so the merge source
    // has exactly one row even when the term is not found; DOKDY is then NULL. With a plain select
    // from ZKTERMIN an unknown term would give no source row and nothing would be queued. A row
    // that already exists changes only its flag and keeps its ZTHCDT and ZTHCDOKDY.
    return PassStoppingStep(u"Chyba insertu do zktrmhlidacas"_s, out, ctx, [&] {
        ora::TOraQuery q(&session);
        q.SQL() = QStringList{
            u"merge into ZKTRMHLIDACAS h"_s,
            u"using (select (select ZTDPRIHLAS from ZKTERMIN where ZTID = :TERM) DOKDY) t"_s,
            u"   on ("_s + WatchKeyCondition(u"h."_s) + u')',
            u" when matched then update set ZTHCREQ = 'T'"_s,
            u" when not matched then insert (ZTHCTERMIN, ZTHCSTUDENT, ZTHCPOVINN, ZTHCSKR,"_s,
            u"                               ZTHCSEM, ZTHCTYP, ZTHCDOKDY, ZTHCDT, ZTHCOIDENT,"_s,
            u"                               ZTHCREQ)"_s,
            u"      values (:TERM, :SIDENT, :POVINN, :SKR, :SEM, :TYP, t.DOKDY, sysdate, :OIDENT,"_s,
            u"              'T')"_s,
        };
        // The insert branch reuses the key parameters, so an inserted row carries the same key
        // values that the match condition looks for.
        BindWatchKey(q, r);
        q.ParamByName(u"OIDENT"_s).SetAsInteger(r.SOIDENT.toLongLong());
        q.Execute();
    });
}

// Without a sender the mail counts as not sent. The outcome goes to the deferred log either way,
// and a failure for one recipient does not keep the next from being tried.
void SendEach(TMailSender* sender, const QString& logText, const TTemplateMail& mail,
              DispatchContext& ctx)
{
    bool sent = false;
    if (sender) {
        try {
            sent = sender->Send(mail);
        } catch (const std::exception&) {
            // Already logged by the sender; the request's result stands without this mail.
            sent = false;
        }
    }
    ctx.deferredLog << logText + (sent ? u" odeslán"_s : u" neodeslán !!!"_s);
}

}  // namespace

// --- pure rules ----------------------------------------------------------------------------------

bool TermRequestYearAndSemesterValid(const CheckRequest& r)
{
    // Both parts must hold: " 2023 " with semester "1" passes, while "1999", "---" or a semester
    // "3" fails. Later steps rely on this, for instance QueueMoveMail, which takes every semester
    // but "1" as summer.
    bool ok = false;
    const int year = r.PKSKR.trimmed().toInt(&ok);
    return ok && year >= 2000 && (r.PKSEM == u'1' || r.PKSEM == u'2');
}

// Everything except "T" and "t" gives "Z", unknown letters included. The result is part of the
// watch row's key, so a change here would miss rows already stored.
QString TermWatchType(QChar type) { return type == u'T' || type == u't' ? u"K"_s : u"Z"_s; }

// Splits the types exactly as TermWatchType does; the two must change together, or a mail would
// name another kind than the watch row holds.
QString TermKindNoun(QChar type)
{
    return type == u'T' || type == u't' ? u"zkouška"_s : u"zápočet"_s;
}

// Seconds are dropped: 3 May 2024 at 9:05:30 gives "03.05.2024 09:05". An invalid date gives an
// empty text.
QString TermDateText(const QDateTime& date)
{
    return date.isValid() ? date.toString(u"dd.MM.yyyy HH:mm"_s) : QString();
}

QString TermNotCheckedCzech()
{
    return u"Kontrola rekvizit nebyla provedena: chybný akademický rok nebo semestr."_s;
}

QString TermNotCheckedEnglish()
{
    return u"The requisites were not checked: wrong academic year or semester."_s;
}

// The person of the request stands first, and later code counts on that position. With the person
// "17" and the list " 23; x4;17;23" the result is {"17", "23"}, and "x4" goes to the rejected
// ones.
QStringList TermMailRecipients(const QString& personId, const QString& mailList,
                               QStringList* rejected)
{
    QStringList list{personId.trimmed()};
    for (const QString& raw : mailList.split(u';', Qt::SkipEmptyParts)) {
        const QString entry = raw.trimmed();
        if (entry.isEmpty())
            continue;
        // Eighteen digits fit a 64-bit integer, so the later toLongLong of a recipient cannot
        // overflow.
        bool number = !entry.isEmpty() && entry.size() <= 18;
        // Only the ASCII digits pass, so a sign, an inner space or digits of another script reject
        // the whole entry.
        for (QChar c : entry)
            number = number && c >= u'0' && c <= u'9';
        if (!number) {
            if (rejected)
                rejected->append(entry);
            continue;
        }
        // Duplicates are compared as text: "23" and "023" would both stay in the list.
        if (!list.contains(entry))
            list.append(entry);
    }
    return list;
}

TermLanguageText ResolveTermLanguageText(const QString& valueCs, const QString& defCs,
                                         const QString& valueEn, const QString& defEn)
{
    // A value of blanks only counts as missing, and the chosen value is returned trimmed.
    const auto first = [](std::initializer_list<QString> values) {
        for (const QString& v : values) {
            const QString t = v.trimmed();
            if (!t.isEmpty())
                return t;
        }
        return QString();
    };
    const auto sent = [](const QString& v) { return v == QStringView(kEmptyValue) ? u" "_s : v; };
    // The marker is replaced only after both choices are made, so English can inherit it from
    // Czech: with valueCs "*EMPTY*" and no English values, both texts become a single space.
    // Replaced earlier, that space would be trimmed away and English would end up empty.
    const QString czech = first({valueCs, defCs});
    const QString english = first({valueEn, defEn, czech});
    return {sent(czech), sent(english)};
}

QString StudentMailDescription(const StudentForMail& s, const QStringList& columns)
{
    QString text = u"Student: "_s + s.name;
    // The order of the parts follows kStudentMailColumns, whatever order the configured columns
    // come in. The last branch takes any name not tested before it as the year of study, so a new
    // column needs a branch of its own.
    for (const char16_t* column : kStudentMailColumns) {
        const QString name = QString::fromUtf16(column);
        // The comparison is case-sensitive; DescribeStudentForMail delivers the configured names
        // in lower case and trimmed.
        if (!columns.contains(name))
            continue;
        // The birth number stands in only when there is no valid birth date.
        if (name == u"datnar")
            text += u" - Nar.: "_s
                    + (s.birthDate.isValid() ? s.birthDate.toString(u"dd.MM.yyyy"_s)
                                             : BirthNumberToDateText(s.birthNumber));
        else if (name == u"obor")
            text += u" - Obor: "_s + s.field;
        else if (name == u"druh")
            text += u" - Druh: "_s + s.kind;
        else if (name == u"fst")
            text += u" - Forma: "_s + s.form;
        else if (name == u"sstav")
            text += u" - Stud. stav: "_s + s.state;
        else
            text += u" - Roč.: "_s + s.yearOfStudy;
    }
    return text;
}

TTemplateMail TermRemovalMail(const CheckRequest& r, const TermMailData& d,
                              const QString& recipient, const QString& czechReport,
                              const QString& englishReport)
{
    TTemplateMail mail;
    mail.sender = d.sender;
    mail.senderEmail = r.universityEmail;
    mail.faculty = r.SFAK;
    TTermRemovalValues v;
    v.idTermin = d.termDate;
    v.errText = czechReport;
    v.errAtext = englishReport;
    v.typTermin = TermKindNoun(r.PKTYP);
    v.studentText = d.studentText;
    v.predfronta = d.predfronta.czech;
    v.apredfronta = d.predfronta.english;
    // The recipient lists run in parallel, one entry for each person. The address stays empty
    // because the person is given by id.
    mail.personIds = {recipient};
    mail.emails = {QString()};
    // The same list serves the student and the staff, and this comparison picks the template. Both
    // sides are trimmed texts, since TermMailRecipients stored the id that way.
    if (recipient == r.SOIDENT.trimmed()) {
        mail.templateName = QString::fromUtf16(kTermRemovalStudentTemplate);
        mail.studyIds = QStringList{QString::number(r.PKSIDENT)};
        mail.teacherCodes = QStringList{QString()};
        mail.tags = TermRemovalStudentTags(v);
    } else {
        mail.templateName = QString::fromUtf16(kTermRemovalTeacherTemplate);
        mail.studyIds = QStringList{QString()};
        // A person without an entry gives an empty code, and teacherCodes is then left as it was
        // created.
        const QString code = d.staffCodes.value(recipient);
        if (!code.isEmpty())
            mail.teacherCodes = QStringList{code};
        mail.tags = TermRemovalTeacherTags(v);
    }
    return mail;
}

TTemplateMail QueueMoveMail(const CheckRequest& r, const TermMailData& d, const QString& recipient,
                            bool afterRemoval)
{
    TTemplateMail mail;
    mail.sender = d.sender;
    mail.senderEmail = r.universityEmail;
    mail.faculty = r.SFAK;
    mail.templateName = QString::fromUtf16(kQueueMoveTemplate);
    // The study id goes along for each recipient here, unlike in TermRemovalMail, where a staff
    // member gets an empty one.
    AddPersonRecipient(mail, recipient, QString::number(r.PKSIDENT));
    const QString kind = TermWatchType(r.PKTYP);
    TQueueMoveValues v;
    v.trm = d.termDate;
    v.kodPredmetu = r.PKPOVINN;
    v.typPredmetu = kind;
    v.nazevPredmetu = d.subjectName;
    v.anazevPredmetu = d.subjectEnglishName;
    v.atypPredmetu = kind == u"Z" ? u"Cr"_s : u"Ex"_s;
    v.skr = r.PKSKR;
    v.sem = charText(r.PKSEM);
    v.asem = r.PKSEM == u'1' ? u"winter"_s : u"summer"_s;
    // Only one pair of texts is filled: pomocna when the student has just been taken off the term,
    // radna when the requisites turned out to be met. The other pair stays empty.
    if (afterRemoval) {
        v.pomocna = d.pomocna.czech;
        v.apomocna = d.pomocna.english;
    } else {
        v.radna = d.radna.czech;
        v.aradna = d.radna.english;
    }
    mail.tags = QueueMoveTags(v);
    return mail;
}

// --- the steps on the database -------------------------------------------------------------------

void DescribeStudentForMail(ora::TOraSession& session, const CheckRequest& r, TermMailData& d)
{
    QStringList rejected;
    d.recipients = TermMailRecipients(r.SOIDENT, r.PKMAIL, &rejected);
    for (const QString& entry : rejected)
        WriteLogLine(LogFileName, u"Příjemce e-mailu není číslo osoby: "_s + entry
                                      + u", e-mail se mu neposílá"_s + r.idText);

    // If this read fails or finds no term, the faculty stays empty. The sender then falls back to
    // "-1", and every staff recipient is dropped below, because no code can be looked up.
    GuardedRead(u"Chyba selectu ZKTERMIN"_s, [&] {
        ora::TOraQuery q(&session);
        q.SetSQLText(u"select ZTDATUM, ZTFAKULTA from ZKTERMIN where ZTID = :TERM"_s);
        q.ParamByName(u"TERM"_s).SetAsInteger(TermId(r));
        q.Open();
        if (!q.IsEmpty()) {
            q.First();
            d.termDate = q.Fields(0).IsNull() ? QString() : TermDateText(q.Fields(0).AsDateTime());
            d.termFaculty = FieldOrEmpty(q, 1);
        }
    });
    // With several faculties the sender is the term's faculty with a minus sign, such as "-11410"
    // for faculty 11410.
    d.sender = MultiFaculty && !d.termFaculty.isEmpty() ? u"-"_s + d.termFaculty : u"-1"_s;

    // Only the staff of the term's faculty hear about the student.
    QStringList allowed{d.recipients.first()};
    // Starts behind the first entry: that is the student, who needs no staff record and is kept in
    // any case.
    for (qsizetype i = 1; i < d.recipients.size(); ++i) {
        const QString& person = d.recipients.at(i);
        QString code;
        if (!d.termFaculty.isEmpty())
            GuardedRead(u"Chyba selectu ZKTERMIN.ztucit"_s, [&] {
                ora::TOraQuery q(&session);
                // An aggregate without GROUP BY returns one row even when nobody matches, so First
                // needs no test for emptiness; NULL then becomes the empty code that drops the
                // person.
                q.SetSQLText(
                    u"select max(KOD) from ZAM where OIDENT = :OIDENT and FAKULTA = :FAK"_s);
                q.ParamByName(u"OIDENT"_s).SetAsInteger(person.toLongLong());
                q.ParamByName(u"FAK"_s).SetAsString(d.termFaculty);
                q.Open();
                q.First();
                code = FieldOrEmpty(q, 0);
            });
        if (code.isEmpty()) {
            WriteLogLine(LogFileName, u"Příjemce e-mailu OIDENT = "_s + person
                                          + u" není zaměstnancem fakulty termínu "_s + d.termFaculty
                                          + u", e-mail se mu neposílá"_s + r.idText);
            continue;
        }
        // TermRemovalMail reads this code again when it addresses the staff member.
        d.staffCodes.insert(person, code);
        allowed.append(person);
    }
    d.recipients = allowed;

    // When only the student is left, the personal data is not read and studentText stays empty.
    if (d.recipients.size() < 2)
        return;
    const bool described = GuardedRead(u"Chyba selectu OSOBA"_s, [&] {
        // The substitute list holds one empty string so that at(0) is valid when the subject has
        // no version for the year. The configuration is then searched with an empty faculty.
        const QString faculty =
            SubjectOfYear(session, r, u"PFAKULTA"_s).value_or(QStringList{QString()}).at(0);
        QStringList columns;
        {
            ora::TOraQuery q(&session);
            q.SQL() = QStringList{
                u"select lower(CLEVEL1) from WCONFIG"_s,
                u" where CFAK = :FAK and CMODUL = 'term_uc2' and CNAME = 'sloupecky'"_s,
                u"   and CVALUE = '1'"_s,
            };
            q.ParamByName(u"FAK"_s).SetAsString(faculty);
            q.Open();
            for (q.First(); !q.Eof(); q.Next())
                columns << FieldOrEmpty(q, 0).trimmed();
        }
        ora::TOraQuery q(&session);
        q.SQL() = QStringList{
            u"select o.OJMENO, o.OPRIJMENI, o.ODATNAR, o.ORODC, s.SOBOR, s.SDRUH, s.SFST,"_s,
            u"       s.SSTAV, s.SROC"_s,
            u"  from OSOBA o, STUDIUM s"_s,
            u" where s.SIDENT = :SIDENT and o.OIDENT = s.SOIDENT"_s,
        };
        q.ParamByName(u"SIDENT"_s).SetAsInteger(r.PKSIDENT);
        q.Open();
        // Leaves only the lambda: GuardedRead still returns true, and the description stays empty
        // without a log line.
        if (q.IsEmpty())
            return;
        q.First();
        StudentForMail s;
        s.name = FieldOrEmpty(q, 0) + u' ' + FieldOrEmpty(q, 1);
        if (!q.Fields(2).IsNull())
            s.birthDate = q.Fields(2).AsDateTime();
        s.birthNumber = FieldOrEmpty(q, 3);
        s.field = FieldOrEmpty(q, 4);
        s.kind = FieldOrEmpty(q, 5);
        s.form = FieldOrEmpty(q, 6);
        s.state = FieldOrEmpty(q, 7);
        s.yearOfStudy = FieldOrEmpty(q, 8);
        d.studentText = StudentMailDescription(s, columns);
    });
    if (!described)
        d.studentText.clear();
}

void LoadTermLanguageTexts(ora::TOraSession& session, const CheckRequest& r, TermMailData& d)
{
    const auto load = [&](const QString& name, const QString& tagName, TermLanguageText& target) {
        QString failure;
        try {
            ora::TOraQuery q(&session);
            q.SQL() = QStringList{
                u"select l.LVALUE_CS, l.LDEF_CS, l.LVALUE_EN, l.LDEF_EN"_s,
                u"  from WLANG l, ZKTERMIN t"_s,
                u" where t.ZTID = :TERM and l.LFAK = t.ZTFAKULTA"_s,
                u"   and l.LMODUL = 'term_st2' and l.LNAME = :NAME"_s,
            };
            q.ParamByName(u"TERM"_s).SetAsInteger(TermId(r));
            q.ParamByName(u"NAME"_s).SetAsString(name);
            q.Open();
            // No row leaves the target as it came, which is empty, and is not logged as a failure.
            if (q.IsEmpty())
                return;
            q.First();
            target = ResolveTermLanguageText(FieldOrEmpty(q, 0), FieldOrEmpty(q, 1),
                                             FieldOrEmpty(q, 2), FieldOrEmpty(q, 3));
        } catch (const ora::EDatabaseError& e) {
            if (e.connectionLost())
                throw;
            WriteLogLine(LogFileName, u"Chyba selectu "_s, e.message());
            WriteLogLine(LogFileName, u"Nepovedlo se dohledat lang pro tag "_s + tagName,
                         e.message());
            target = {};
        }
    };
    // Only the texts that the request's mark can need are read; any other mark leaves all three
    // empty.
    if (r.PKZNACKA == QString(QChar(kTermMarkQueue))) {
        load(u"predfronta"_s, u"<(A)PredFronta>"_s, d.predfronta);
    } else if (r.PKZNACKA == QString(QChar(kTermMarkWatch))) {
        load(u"pomocna"_s, u"<(A)pomocna>"_s, d.pomocna);
        load(u"radna"_s, u"<(A)radna>"_s, d.radna);
    }
}

bool SetTermWatchFlags(ora::TOraSession& session, const CheckRequest& r, int kind,
                       RoutineOutcome& out, DispatchContext& ctx)
{
    // True says that the statement ran, not that a row changed: a missing watch row or one already
    // in the wanted state passes as well.
    return PassStoppingStep(u"Chyba updatu zktrmhlidacas"_s, out, ctx, [&] {
        ora::TOraQuery q(&session);
        // Kind 1 flags unmet requisites, any other kind clears the flag and renews ZTHCDT. The
        // NULL test is needed because in SQL NULL <> 'T' is not true, so an unflagged row would be
        // skipped. A row without a flag keeps its ZTHCDT when kind 2 runs.
        if (kind == 1)
            q.SQL() = QStringList{u"update ZKTRMHLIDACAS h set ZTHCREQ = 'T'"_s,
                                  u" where "_s + WatchKeyCondition(u"h."_s),
                                  u"   and (ZTHCREQ is null or ZTHCREQ <> 'T')"_s};
        else
            q.SQL() = QStringList{u"update ZKTRMHLIDACAS h set ZTHCREQ = null, ZTHCDT = sysdate"_s,
                                  u" where "_s + WatchKeyCondition(u"h."_s),
                                  u"   and ZTHCREQ is not null"_s};
        BindWatchKey(q, r);
        q.Execute();
    });
}

void MailTermRemoval(TMailSender* sender, const CheckRequest& r, const TermMailData& d,
                     const QStringList& czech, const QStringList& english, DispatchContext& ctx)
{
    // Tests the mark itself, so the caller may call it after any removal; with other marks neither
    // a mail nor a log line arises.
    if (r.PKZNACKA != u"F" && r.PKZNACKA != u"Q" && r.PKZNACKA != u"T")
        return;
    ctx.deferredLog << u"Student byl odhlášen z termínu zkoušky."_s;
    // The reports are turned into text once, before the loop, so each recipient gets the same
    // wording.
    const QString czechText = ReportValue(czech);
    const QString englishText = ReportValue(english);
    for (const QString& person : d.recipients)
        SendEach(sender, u"E-mail o odhlášení z termínu zkoušky pro OIDENT = "_s + person,
                 TermRemovalMail(r, d, person, czechText, englishText), ctx);
}

void MailQueueMove(TMailSender* sender, const CheckRequest& r, const TermMailData& d,
                   bool afterRemoval, DispatchContext& ctx)
{
    // Guards itself like MailTermRemoval: only the watch mark leads to a queue mail.
    if (r.PKZNACKA != QString(QChar(kTermMarkWatch)))
        return;
    ctx.deferredLog << u"Student byl zařazen do fronty k termínu."_s;
    for (const QString& person : d.recipients)
        SendEach(sender,
                 u"E-mail o zařazení studenta do fronty k termínu zkoušky pro OIDENT = "_s + person,
                 QueueMoveMail(r, d, person, afterRemoval), ctx);
}

RoutineOutcome CheckRequisitesForTerm(ora::TOraSession& session, const CheckRequest& r,
                                      DispatchContext& ctx, TMailSender* mail)
{
    RoutineOutcome out;
    // The state starts as an error and becomes Done only where the requisites are recognised or
    // met. A student removed from the term as intended therefore still ends with the error state.
    out.state = QChar(RequestState::Error);
    QStringList ownCzech, ownEnglish;
    // The reports go straight into the context's memos when it has them; otherwise local lists
    // take their place, so the code below never has to test for null.
    QStringList& czech = ctx.czechMemo ? *ctx.czechMemo : ownCzech;
    QStringList& english = ctx.englishMemo ? *ctx.englishMemo : ownEnglish;
    const engine::ReportPair report{&czech, &english};
    const bool upper = IsUpperCaseType(r.PKTYP);
    const bool watchMark = r.PKZNACKA == QString(QChar(kTermMarkWatch));

    const QString line = DescriptionLine(r);
    // Returns before the first query, so a wrong year or semester leaves the sign-up and the watch
    // row untouched.
    if (!TermRequestYearAndSemesterValid(r)) {
        WriteLogLine(LogFileName, line + u" - Neprovedena: chybný rok nebo semestr"_s);
        report.add(TermNotCheckedCzech(), TermNotCheckedEnglish());
        return out;
    }
    WriteLogLine(LogFileName, line);

    // Only the upper-case types mail: the lower-case ones need nothing of it.
    TermMailData data;
    if (upper) {
        DescribeStudentForMail(session, r, data);
        LoadTermLanguageTexts(session, r, data);
    }

    // Recognised requisites end the check at once: nothing is evaluated, the watch row keeps its
    // flag and no mail goes out.
    if (RecognisedRequisites(session, r) == u"T") {
        out.state = QChar(RequestState::Done);
    } else {
        // The candidate is the subject code filled up to ten characters, followed by the year:
        // "ABC123" and "2023" give "ABC123", four spaces and "2023".
        QStringList candidates{PadRight(r.PKPOVINN, 10) + r.PKSKR.trimmed()};
        QStringList records, work;
        // A failed load must not pass for a student without exams: the requisites would look unmet
        // and the student would be taken off the term. The exception ends the check before any
        // write.
        if (!engine::LoadExamRecords(session, r.PKSIDENT, records, u"S"_s, QDateTime()))
            throw std::runtime_error(
                u"Nepodařilo se načíst splněné zkoušky studenta, rekvizity nebyly zkontrolovány"_s
                    .toStdString());
        engine::PgRequisiteStore store(session);
        engine::PgGroupSource source(session);
        engine::GroupEngine groups(source, [](const QString& text) { ShowMessageBox(text); });
        bool firstLine = true;
        // The English memo comes before the Czech one in this call, the reverse of the order in
        // ReportPair.
        const engine::RequisiteOutcome outcome =
            engine::EvaluateRequisites(store, groups, QString::number(r.PKSIDENT), u"PK"_s, records,
                                       firstLine, false, work, &english, &czech, candidates);
        // A result from a broken evaluation cannot be trusted in either direction, so it too ends
        // the check before the term or the watch row is changed.
        if (!outcome.statementsOk)
            throw std::runtime_error(
                u"Nepodařilo se vyhodnotit rekvizity předmětu, rekvizity nebyly zkontrolovány"_s
                    .toStdString());

        if (outcome.allMet) {
            out.state = QChar(RequestState::Done);
            // The order of the conditions is the order of the work: clear the flag, load the
            // names, then mail. A failure in either step skips the mail.
            if (upper && watchMark && SetTermWatchFlags(session, r, 2, out, ctx)
                && LoadSubjectNames(session, r, data, out, ctx))
                MailQueueMove(mail, r, data, false, ctx);
        } else if (upper) {
            const int code =
                engine::ChangeExamTermDb(session, r.PKSIDENT, TermId(r), TermWatchType(r.PKTYP),
                                         r.PKPOVINN, charText(r.PKSEM), r.PKSKR)
                    .value;
            // Not signed up (any more): off the term as after a removal, but nobody is told.
            const bool removed = code == engine::kTermRemoved || code == engine::kTermNotSignedUp;
            // A student who was not signed up is treated as removed for the queue below, but only
            // a removal made by this call is mailed.
            const bool mails = code == engine::kTermRemoved;
            // A failed removal is reported but does not end the routine: with the watch mark the
            // row is still flagged below, while the queue mark writes nothing.
            if (!removed) {
                const QString result =
                    u"Výsledek proc_stud_zmen_termin :"_s + QString::number(code);
                WriteLogLine(LogFileName, u"Chyba mazání termínu"_s, result);
                WriteLogLine(LogFileName,
                             u"Nepodařilo se odhlásit studenta z termínu zkoušky"_s + r.idText);
                report.add(u"Nepodařilo se odhlásit studenta z termínu zkoušky"_s,
                           u"Error deleting an exam for the student."_s);
                out.error = result;
            }
            // Whether the queue hears of the removal depends on the watch row before it is
            // flagged below.
            bool queueMail = false;
            if (mails && watchMark) {
                const std::optional<QString> flag = WatchRequisiteFlag(session, r);
                // An unknown flag, after a failed read, counts as no mail; an empty one means that
                // the row was not flagged before or does not exist.
                queueMail = flag && flag->isEmpty();
            }
            // Stays true when the mark calls for no write, so a removal with another mark can
            // still be mailed.
            bool written = true;
            // Queueing needs the student off the term, whereas the watch row is flagged whatever
            // the removal returned.
            if (r.PKZNACKA == QString(QChar(kTermMarkQueue)) && removed)
                written = QueueStudent(session, r, out, ctx);
            else if (watchMark)
                written = SetTermWatchFlags(session, r, 1, out, ctx);
            // The names are loaded only if a queue mail is still due. When that fails, written
            // remains true, and it is the passContinues test below that holds back the removal
            // mails too.
            if (queueMail && written)
                queueMail = LoadSubjectNames(session, r, data, out, ctx);
            // Every write is done: now the mails, in the same transaction.
            if (mails && written && ctx.passContinues) {
                MailTermRemoval(mail, r, data, czech, english, ctx);
                if (queueMail)
                    MailQueueMove(mail, r, data, true, ctx);
            }
        }
    }

    // Reached also when the requisites were recognised without evaluation, so such a request
    // reports that no errors were found. Only the Czech list is tested, and the text is then added
    // in both languages.
    if (czech.isEmpty())
        report.add(u"Nenašly se chyby"_s, u"No errors found"_s);
    return out;
}

}  // namespace lumo
