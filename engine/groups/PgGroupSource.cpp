/*
 * Reads groups, their members, requisite partners and subject names from the database and passes
 * the raw columns to the rules that build limits and member lines. The origin of a code picks the
 * tables, and the year picks the version through SQL fragments that BindYear has to match. Methods
 * differ in how they fail: codeRow reports a status, subjectValidInYear answers false,
 * SubjectNameOf falls back to a placeholder, and the others let the exception reach the caller.
 * Queries are local to each call, so no parameters or cursor carry over between calls.
 */
#include "engine/core/PgStudyData.h"

#include "engine/core/EngineText.h"
#include "foundation/catalog/_FlistTB.h"
#include "foundation/messages/_Message.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/signin/_Prava.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/sql/_SqlDialect.h"
#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"

namespace lumo::engine {

namespace {

// Keeps an empty column apart from a stored zero. NewModelGroupRow and NewModelMember choose
// between columns by whether they are filled, so turning NULL into 0 here would change which one
// wins.
std::optional<int> OptInt(const ora::TOraField& f)
{
    if (f.IsNull())
        return std::nullopt;
    return static_cast<int>(f.AsLargeInt());
}

// The id of a state-exam ("-12") or new-model ("12") group code.
std::optional<qint64> GroupId(const QString& code)
{
    bool ok = false;
    // Works on a copy because remove edits in place. "-12" and "12" both give 12, so the caller
    // must still use the origin to pick the table. Text that is no 64-bit number gives nothing,
    // and callers then skip the query.
    const qint64 id = QString(code).remove(u'-').toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// Validity of a POVINN version in the group tables' sense: the year between its limits, without a
// year the version that is open to the end.
QString VersionValid(const QString& alias, const QString& year)
{
    // The alias has to bring its own dot ("p."), or be empty for a statement on one table. Only
    // the variant with a year contains :YR.
    return year.isEmpty() ? alias + QStringLiteral("vplatido = '9999'")
                          : alias + QStringLiteral("vplatiod <= :YR and ") + alias
                                + QStringLiteral("vplatido >= :YR");
}

// Validity in the sense of the subject conditions: without a year any version.
QString SubjectValid(const QString& year)
{
    // Without a year several versions of one code can match, unlike VersionValid, which then
    // narrows to the open-ended one. Callers therefore read the first row or only test for
    // emptiness.
    return year.isEmpty() ? QStringLiteral("vplatiod is not null")
                          : QStringLiteral("vplatiod <= :YR and vplatido >= :YR");
}

// Skips the binding on the same test that leaves :YR out of the validity fragments. Both tests
// must stay alike, otherwise a parameter is set that the statement lacks, or one stays unset.
void BindYear(ora::TOraQuery& q, const QString& year)
{
    if (!year.isEmpty())
        q.ParamByName(QStringLiteral("YR")).SetAsString(year);
}

// Statements whose failure raises to the caller (members and partners).
void OpenOrThrow(ora::TOraQuery& q) { q.Open(); }

}  // namespace

bool RunStatement(ora::TOraQuery& query, bool open)
{
    // The program's single road: reconnect, error dump and report.
    return RunQuery(query, !open);
}

PgGroupSource::PgGroupSource(ora::TOraSession& session) : session_(session) {}

// The status starts as NotFound and changes only when rows are counted or a database error is
// caught, so the early returns need not set it. The row is meaningful only with Found.
CodeRowLookup PgGroupSource::codeRow(GroupOrigin origin, const QString& code, const QString& year)
{
    ora::TOraQuery q(&session_);
    CodeRowLookup out;
    try {
        switch (origin) {
        case GroupOrigin::StateExam:
        case GroupOrigin::NewModel: {
            const auto id = GroupId(code);
            if (!id)
                return out;
            if (origin == GroupOrigin::StateExam) {
                q.SetSQLText(QStringLiteral("select min from SZSKUP where id = :ID"));
            } else {
                // The subselect counts members that are not hidden and have a POVINN version valid
                // for the year. NewModelGroupRow uses that number only for typ "P": four such
                // members give the limit -4, meaning all four subjects.
                q.SetSQLText(
                    QStringLiteral("select s.typ, s.limitplbody, s.limit, s.limitpredmety,\n"
                                   "       (select count(*) from TV_POVINN v, POVINN p\n"
                                   "         where v.skupina_cislo = s.id and v.skryt is null\n"
                                   "           and p.povinn = v.povinn and %1) visible\n"
                                   "  from TV_SKUPINA s\n"
                                   " where s.id = :ID")
                        .arg(VersionValid(QStringLiteral("p."), year)));
                // Bound in this branch alone, because the SZSKUP statement has no :YR.
                BindYear(q, year);
            }
            q.ParamByName(QStringLiteral("ID")).SetAsInteger(*id);
            q.Open();
            if (q.RecordCount() > 1) {
                out.status = CodeRowLookup::Status::Ambiguous;
            } else if (q.RecordCount() == 1) {
                out.status = CodeRowLookup::Status::Found;
                // The conditional evaluates just one side, which matters because the two
                // statements select different columns: MIN exists only in the first, the others
                // only in the second.
                out.row =
                    origin == GroupOrigin::StateExam
                        ? StateExamGroupRow(OptInt(q.FieldByName(QStringLiteral("MIN"))))
                        : NewModelGroupRow(q.FieldByName(QStringLiteral("TYP")).AsString(),
                                           OptInt(q.FieldByName(QStringLiteral("LIMITPLBODY"))),
                                           OptInt(q.FieldByName(QStringLiteral("LIMIT"))),
                                           OptInt(q.FieldByName(QStringLiteral("LIMITPREDMETY"))),
                                           q.FieldByName(QStringLiteral("VISIBLE")).AsInteger());
            }
            return out;
        }
        case GroupOrigin::Subject:
            q.SetSQLText(QStringLiteral(
                             "select pskupina, vsminlimit from POVINN where povinn = :CODE and %1")
                             .arg(VersionValid(QString(), year)));
            q.ParamByName(QStringLiteral("CODE")).SetAsString(code);
            BindYear(q, year);
            q.Open();
            // Two versions of a subject whose validity overlaps in the year both match. Neither is
            // picked; the caller gets Ambiguous and an untouched row.
            if (q.RecordCount() > 1) {
                out.status = CodeRowLookup::Status::Ambiguous;
            } else if (q.RecordCount() == 1) {
                out.status = CodeRowLookup::Status::Found;
                out.row = SubjectGroupRow(q.FieldByName(QStringLiteral("PSKUPINA")).AsString(),
                                          OptInt(q.FieldByName(QStringLiteral("VSMINLIMIT"))));
            }
            return out;
        }
    } catch (const ora::EDatabaseError&) {
        // Also replaces a Found that was set before a later field access raised the error.
        out.status = CodeRowLookup::Status::Failed;
    }
    return out;
}

// Each origin has its own statement and its own order, and the lines keep that order. A state-exam
// or new-model code without a usable number gives an empty list, the same result as a group with
// no members; a failed statement raises instead.
QList<GroupMemberLine> PgGroupSource::members(GroupOrigin origin, const QString& code,
                                              const QString& year, int studyId)
{
    QList<GroupMemberLine> out;
    ora::TOraQuery q(&session_);
    switch (origin) {
    case GroupOrigin::StateExam: {
        const auto id = GroupId(code);
        if (!id)
            return out;
        // The join drops members without a POVINN version valid for the year, and it supplies the
        // vebody that PlainMember uses both as points and as limit points.
        q.SetSQLText(QStringLiteral("select s.povinn, p.vebody\n"
                                    "  from SZPSKUP s, POVINN p\n"
                                    " where s.obalka = :ID and p.povinn = s.povinn and %1\n"
                                    " order by s.povinn")
                         .arg(VersionValid(QStringLiteral("p."), year)));
        q.ParamByName(QStringLiteral("ID")).SetAsInteger(*id);
        BindYear(q, year);
        OpenOrThrow(q);
        for (q.First(); !q.Eof(); q.Next())
            out.append(PlainMember(q.FieldByName(QStringLiteral("POVINN")).AsString(),
                                   OptInt(q.FieldByName(QStringLiteral("VEBODY")))));
        return out;
    }
    case GroupOrigin::NewModel: {
        const auto id = GroupId(code);
        if (!id)
            return out;
        // The hidden and validity conditions repeat those of the count in codeRow. They must
        // change together, or a typ "P" limit would no longer equal the number of lines this
        // statement yields.
        q.SetSQLText(QStringLiteral("select v.povinn, v.plbody, v.kredity, p.vebody\n"
                                    "  from TV_POVINN v, POVINN p\n"
                                    " where v.skupina_cislo = :ID and v.skryt is null\n"
                                    "   and p.povinn = v.povinn and %1\n"
                                    " order by v.poradi")
                         .arg(VersionValid(QStringLiteral("p."), year)));
        q.ParamByName(QStringLiteral("ID")).SetAsInteger(*id);
        BindYear(q, year);
        OpenOrThrow(q);
        for (q.First(); !q.Eof(); q.Next())
            out.append(NewModelMember(q.FieldByName(QStringLiteral("POVINN")).AsString(),
                                      OptInt(q.FieldByName(QStringLiteral("PLBODY"))),
                                      OptInt(q.FieldByName(QStringLiteral("KREDITY"))),
                                      OptInt(q.FieldByName(QStringLiteral("VEBODY")))));
        // The study's own members follow the group's members. They are not part of the count in
        // codeRow, and this statement checks neither the year nor POVINN.
        ora::TOraQuery own(&session_);
        own.SetSQLText(QStringLiteral("select povinn, skbody from XPOVINN\n"
                                      " where sident = :SIDENT and fs = :FS\n"
                                      " order by 1000 + id"));
        own.ParamByName(QStringLiteral("SIDENT")).SetAsInteger(studyId);
        // XPOVINN is matched by the code's text, whereas TV_POVINN above is matched by the number
        // taken from it.
        own.ParamByName(QStringLiteral("FS")).SetAsString(code);
        OpenOrThrow(own);
        for (own.First(); !own.Eof(); own.Next())
            out.append(StudentOwnMember(own.FieldByName(QStringLiteral("POVINN")).AsString(),
                                        OptInt(own.FieldByName(QStringLiteral("SKBODY")))));
        return out;
    }
    case GroupOrigin::Subject:
        // PSKUP links carry their own validity columns, psod and psdo. POVINN is not joined, so a
        // member is listed even when it has no subject row for the year.
        q.SetSQLText(QStringLiteral("select pspovinn, psbody from PSKUP\n"
                                    " where povinn = :CODE and %1\n"
                                    " order by psmarx")
                         .arg(year.isEmpty() ? QStringLiteral("psdo = '9999'")
                                             : QStringLiteral("psod <= :YR and psdo >= :YR")));
        q.ParamByName(QStringLiteral("CODE")).SetAsString(code);
        BindYear(q, year);
        OpenOrThrow(q);
        for (q.First(); !q.Eof(); q.Next())
            out.append(PlainMember(q.FieldByName(QStringLiteral("PSPOVINN")).AsString(),
                                   OptInt(q.FieldByName(QStringLiteral("PSBODY")))));
        return out;
    }
    // Reached only if origin holds none of the three enumerators.
    return out;
}

QList<PartnerRow> PgGroupSource::partners(const QString& code, QChar reqType, const QString& year)
{
    ora::TOraQuery q(&session_);
    // The first fragment tests the link and the second the partner's subject row, and with a year
    // both use the same :YR. A partner with two versions valid at once appears twice, since the
    // join yields a row for each.
    q.SetSQLText(QStringLiteral("select q.reqpovinn, p.pskupina, q.reqproco\n"
                                "  from PREQ q, POVINN p\n"
                                " where q.povinn = :CODE and q.reqtyp = :TYP\n"
                                "   and %1\n"
                                "   and q.reqpovinn = p.povinn and %2\n"
                                " order by q.reqpovinn")
                     .arg(year.isEmpty() ? QStringLiteral("q.reqdo = '9999'")
                                         : QStringLiteral("q.reqod <= :YR and q.reqdo >= :YR"),
                          VersionValid(QStringLiteral("p."), year)));
    q.ParamByName(QStringLiteral("CODE")).SetAsString(code);
    q.ParamByName(QStringLiteral("TYP")).SetAsString(QString(reqType));
    BindYear(q, year);
    OpenOrThrow(q);
    QList<PartnerRow> out;
    for (q.First(); !q.Eof(); q.Next())
        out.append(PartnerRow{q.FieldByName(QStringLiteral("REQPOVINN")).AsString(),
                              q.FieldByName(QStringLiteral("PSKUPINA")).AsString(),
                              q.FieldByName(QStringLiteral("REQPROCO")).AsString()});
    return out;
}

std::optional<QString> PgGroupSource::smallGroupLetter(const QString& code, const QString& year)
{
    ora::TOraQuery q(&session_);
    // Nvl lets a row with an empty pskupina pass as a plain subject. The 'C' serves the comparison
    // only: the value returned is the column as read.
    q.SetSQLText(QStringLiteral("select pskupina from POVINN\n"
                                " where povinn = :CODE and Nvl(pskupina, 'C') in ('M', 'C') and %1")
                     .arg(SubjectValid(year)));
    q.ParamByName(QStringLiteral("CODE")).SetAsString(code.trimmed());
    BindYear(q, year);
    OpenOrThrow(q);
    // Nothing means no matching row, which differs from a row whose letter is empty.
    if (q.IsEmpty())
        return std::nullopt;
    q.First();
    return q.FieldByName(QStringLiteral("PSKUPINA")).AsString();
}

bool PgGroupSource::subjectExists(const QString& code, const QString& year, QChar groupLetter)
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return false;  // a required code
    // In the program's dialect: the user's subject filter is written in it.
    QStringList sql{QStringLiteral("Select POVINN from POVINN"),
                    QStringLiteral(" where ") + SubjectWhere(c, NumberOr(year, 0), groupLetter)};
    // The user's filter on POVINN narrows the result further, so a subject that exists can still
    // be answered with false. The letter "*" leaves the filter out.
    const QString& filter = UserRights.UFiltr[tbPOVINN];
    if (groupLetter != u'*' && !filter.trimmed().isEmpty())
        sql << QStringLiteral("   and ") + filter;
    ora::TOraQuery q(&session_);
    // The order matters: SetDialectSql first fills the query, then HasUnpreparedLines inspects the
    // lines it left there. If either check fails, the statement text is raised as the error and
    // nothing is opened.
    if (!SetDialectSql(q, sql) || HasUnpreparedLines(q.SQL()))
        throw ora::EDatabaseError(QStringLiteral("Chyba: ") + q.SQL().join(u'\n'));
    OpenOrThrow(q);
    return !q.IsEmpty();
}

// A heading returned early keeps isGroup false and empty texts, which is how a code without a row
// is reported.
GroupHeading PgGroupSource::heading(GroupOrigin origin, const QString& code, const QString& year)
{
    GroupHeading h;
    ora::TOraQuery q(&session_);
    if (origin == GroupOrigin::NewModel) {
        const auto id = GroupId(code);
        if (!id)
            return h;
        // The nested Nvl follows the column priority of NewModelGroupRow but keeps no sign or
        // type: a group needing 5 subjects shows "5" here, while its CodeRow holds -5.
        q.SetSQLText(
            QStringLiteral("select nazev, Nvl(limitplbody, Nvl(limit, limitpredmety)) lim\n"
                           "  from TV_SKUPINA where id = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetAsInteger(*id);
        OpenOrThrow(q);
        if (q.IsEmpty())
            return h;
        q.First();
        h.isGroup = true;
        h.limit = q.FieldByName(QStringLiteral("LIM")).AsString();
        h.name = q.FieldByName(QStringLiteral("NAZEV")).AsString();
        return h;
    }
    q.SetSQLText(QStringLiteral(
                     "select pskupina, vsminlimit, pnazev from POVINN where povinn = :CODE and %1")
                     .arg(SubjectValid(year)));
    q.ParamByName(QStringLiteral("CODE")).SetAsString(code.trimmed());
    BindYear(q, year);
    OpenOrThrow(q);
    if (q.IsEmpty())
        return h;
    q.First();
    // For a plain subject or a large group, limit and name are still filled; only isGroup tells
    // them apart from a small group.
    h.isGroup = q.FieldByName(QStringLiteral("PSKUPINA")).AsString() == u"M";
    h.limit = q.FieldByName(QStringLiteral("VSMINLIMIT")).AsString();
    h.name = q.FieldByName(QStringLiteral("PNAZEV")).AsString();
    return h;
}

// A database error counts as not valid instead of reaching the caller. The year is bound
// unconditionally, so there is no variant for the currently valid version.
bool PgGroupSource::subjectValidInYear(const QString& code, const QString& year)
{
    try {
        ora::TOraQuery q(&session_);
        q.SetSQLText(QStringLiteral("select povinn from POVINN where povinn = :CODE"
                                    " and vplatiod <= :YR and vplatido >= :YR"));
        q.ParamByName(QStringLiteral("CODE")).SetAsString(code.trimmed());
        q.ParamByName(QStringLiteral("YR")).SetAsString(year);
        q.Open();
        return !q.IsEmpty();
    } catch (const ora::EDatabaseError&) {
        return false;
    }
}

QString PgGroupSource::subjectName(const QString& code, const QString& year)
{
    // A year that is no number becomes 0, which SubjectNameOf takes as any version. The last
    // argument asks for PNAZEV rather than PANAZEV.
    return SubjectNameOf(session_, code, NumberOr(year, 0), false);
}

QString SubjectNameOf(ora::TOraSession& session, const QString& code, int year, bool english)
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return {};
    QString name = QStringLiteral("??? ") + c;
    try {
        ora::TOraQuery q(&session);
        q.SetSQLText(
            QStringLiteral("select pnazev, panazev from POVINN where povinn = :CODE and %1")
                .arg(year == 0 ? QStringLiteral("vplatiod is not null")
                               : QStringLiteral("vplatiod <= :YR and vplatido >= :YR")));
        q.ParamByName(QStringLiteral("CODE")).SetAsString(c);
        if (year != 0)
            q.ParamByName(QStringLiteral("YR")).SetAsString(QString::number(year));
        q.Open();
        if (!q.IsEmpty()) {
            q.First();
            // Stays empty unless English was asked for and PANAZEV is filled; in both other cases
            // the next step falls back to PNAZEV.
            const QString own =
                english ? q.FieldByName(QStringLiteral("PANAZEV")).AsString() : QString();
            name = own.isEmpty() ? q.FieldByName(QStringLiteral("PNAZEV")).AsString() : own;
        }
    } catch (const ora::EDatabaseError&) {}
    return name;
}

}  // namespace lumo::engine
