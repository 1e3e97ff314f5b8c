// The group services over the study database.

#include "engine/points/GroupServices.h"

#include "engine/history/PgStudyHistory.h"

#include "foundation/messages/_Message.h"
#include "foundation/sql/_SqlDialect.h"
#include "platform/db/OraQuery.h"

#include <exception>
#include <optional>
#include <set>

namespace lumo::engine {

using namespace Qt::StringLiterals;

namespace {

constexpr int kCodeWidth = 10;

const QString kLargeGroupFailed =
    QStringLiteral("Nepodařilo se otevřít dotaz na předměty velké skupiny...");

QString ListCode(const QString& entry) { return entry.left(kCodeWidth).trimmed(); }

// Entries are cut and trimmed before comparing, since those the expansion has not reached yet may
// still be in their raw form.
bool Holds(const QStringList& list, const QString& code)
{
    for (const QString& entry : list)
        if (ListCode(entry) == code)
            return true;
    return false;
}

// The members of a small group in the year, in their order; none when they cannot be read.
std::optional<QStringList> SmallGroupMembers(ora::TOraSession& session, const QString& code,
                                             int year)
{
    ora::TOraQuery q(&session);
    q.SQL() = QStringList{
        u"select PSPOVINN from PSKUP"_s,
        u"where POVINN = :POVINN"_s,
        u"and PSOD <= :ROK and PSDO >= :ROK"_s,
        u"order by PSMARX"_s,
    };
    q.ParamByName(u"POVINN"_s).SetAsString(code);
    q.ParamByName(u"ROK"_s).SetAsString(QString::number(year));
    // A failed read must stay distinct from an empty group: the caller keeps the group's code for
    // the former and removes it for the latter.
    try {
        RunOrThrow(q, false);
    } catch (const std::exception&) {
        ShowMessageBox(u"Nepodařilo se otevřít dotaz na malou skupinu"_s);
        return std::nullopt;
    }
    QStringList members;
    for (q.First(); !q.Eof(); q.Next())
        members << q.FieldByName(u"PSPOVINN"_s).AsString().trimmed();
    return members;
}

// Brings the outcomes of OpenLargeGroupMembers to the same form as SmallGroupMembers: no value
// when the read failed, an empty list when the group has no attributes.
std::optional<QStringList> LargeGroupMembers(ora::TOraSession& session, const QString& code,
                                             int year)
{
    ora::TOraQuery q(&session);
    try {
        switch (OpenLargeGroupMembers(q, code, year)) {
        // The failure has been reported by OpenLargeGroupMembers already, so no second message is
        // shown.
        case LargeGroupOpening::Failed:
            return std::nullopt;
        case LargeGroupOpening::NoAttributes:
            return QStringList{};
        case LargeGroupOpening::Members:
            break;
        }
    } catch (const std::exception&) {
        // Reached when the attribute read throws, which OpenLargeGroupMembers does not catch
        // itself.
        ShowMessageBox(kLargeGroupFailed);
        return std::nullopt;
    }
    QStringList members;
    for (q.First(); !q.Eof(); q.Next())
        members << q.FieldByName(u"POVINN"_s).AsString().trimmed();
    q.Close();
    return members;
}

}  // namespace

// Runs two statements on the caller's query, one after the other. The attributes are copied out
// completely first, because opening the member statement replaces the result they are read from.
LargeGroupOpening OpenLargeGroupMembers(ora::TOraQuery& query, const QString& groupCode, int year,
                                        const ReportPair* report)
{
    OpenPreparedOrThrow(query, LargeGroupAttributeStatement(groupCode, year));
    QList<GroupAttribute> attributes;
    for (query.First(); !query.Eof(); query.Next())
        attributes.append({query.FieldByName(u"FAKULTA"_s).AsString(),
                           query.FieldByName(u"PATRTYP"_s).AsString()});

    // Returning here also keeps an empty attribute list from reaching LargeGroupMembersStatement,
    // which needs at least one pair.
    if (attributes.isEmpty()) {
        const QString text = NoGroupAttributesText(groupCode);
        // A report without a Czech list falls back to the message; the English side gets the same
        // Czech text.
        if (report && report->czech)
            AddReportLine(report->czech, text);
        else
            ShowMessageBox(text);
        if (report)
            AddReportLine(report->english, text);
        return LargeGroupOpening::NoAttributes;
    }

    try {
        OpenPreparedOrThrow(query, LargeGroupMembersStatement(attributes, year));
    } catch (const std::exception&) {
        // Closed before the message, so the caller gets no half-open query with the Failed result.
        query.Close();
        ShowMessageBox(kLargeGroupFailed);
        return LargeGroupOpening::Failed;
    }
    return LargeGroupOpening::Members;
}

// Works through the list as a queue instead of recursing: members are appended at the end and
// reached later by the same loop, which reads the size anew on each pass. For [G, A], where G has
// the members A and B, G is removed, A is already held, B is appended, and the result is [A, B].
void ExpandGroupCodes(ora::TOraSession& session, QStringList& list, int year)
{
    // Needed because a removed group is no longer held by the list and can be appended again. If G
    // contains H and H contains G, expanding H brings G back, and this set lets it be dropped
    // instead of expanded forever.
    std::set<QString> expanded;
    // The index moves on only when the entry stays; after a removal the next entry has already
    // slid into its place.
    for (qsizetype i = 0; i < list.size();) {
        const QString code = ListCode(list.at(i));
        // The shortened code is written back at once, so entries that stay in the list are
        // normalized too.
        list[i] = code;

        ora::TOraQuery q(&session);
        q.SQL() = QStringList{
            u"select PSKUPINA, PFAKULTA from POVINN"_s,
            u"where POVINN = :POVINN"_s,
            u"and VPLATIOD <= :ROK and VPLATIDO >= :ROK"_s,
        };
        q.ParamByName(u"POVINN"_s).SetAsString(code);
        q.ParamByName(u"ROK"_s).SetAsString(QString::number(year));
        // Stays false when the query throws, so a failed read ends like an unknown code: reported
        // and kept.
        bool found = false;
        try {
            RunOrThrow(q, false);
            found = !q.IsEmpty();
        } catch (const std::exception&) {
            ShowMessageBox(u"Nepodařilo se otevřít 1. dotaz do POVINN"_s);
        }
        if (!found) {
            ShowMessageBox(u"Nenalezena povinnost \""_s + code + u"\" pro akad. rok "_s
                           + QString::number(year));
            ++i;
            continue;
        }
        // The kind is read before the query is closed, as the field belongs to the open result.
        const QString kind = q.FieldByName(u"PSKUPINA"_s).AsString().trimmed();
        q.Close();
        if (kind != u"M" && kind != u"V") {
            ++i;  // a plain subject
            continue;
        }
        if (expanded.count(code)) {
            list.removeAt(i);  // its members are in the list already
            continue;
        }

        const std::optional<QStringList> members = kind == u"M"
                                                       ? SmallGroupMembers(session, code, year)
                                                       : LargeGroupMembers(session, code, year);
        if (!members) {
            ++i;  // kept: a group whose members are unknown must not vanish from the list
            continue;
        }
        // Recorded only after the members were read, so a group whose read failed is not taken for
        // expanded.
        expanded.insert(code);
        list.removeAt(i);
        for (const QString& member : *members)
            if (!Holds(list, member))
                list << member;
    }
}

}  // namespace lumo::engine
