/*
 * Answers the group evaluation's lookups from maps and a list that a test fills before the run. A
 * code is looked up among the groups first and then among the subjects, so a group hides a subject
 * of the same code where a row or letter is asked for. Unnamed parameters are ignored, so a code
 * gets the same answer whatever origin is passed. Failures are switched on per code through public
 * sets, and the row, member and partner reads are counted per code.
 */
#pragma once
// An in-memory plan for the group evaluation: groups with their rows and members, plain subjects,
// requisite links. Counts the reads, so that tests can see what was decided from remembered results.

#include "engine/groups/GroupSource.h"

#include <QMap>
#include <QSet>

#include <stdexcept>
#include <vector>

namespace lumo::engine::test {

class FakeGroupSource : public GroupSource {
public:
    struct Group {
        CodeRow row;
        QList<GroupMemberLine> members;
        QString name;
    };
    struct Link {
        QString code;
        QChar type;
        PartnerRow row;
    };

    // A group of any origin; the code decides how the engine treats it.
    void addGroup(const QString& code, int limit, QChar type, QList<GroupMemberLine> members,
                  const QString& letter = QStringLiteral("M"))
    {
        // Adding a code again replaces the whole group, members included.
        groups[code] = Group{CodeRow{letter, limit, type}, std::move(members),
                             QStringLiteral("Skupina ") + code};
    }
    // An empty group letter makes the subject a plain one for subjectExists.
    void addSubject(const QString& code, const QString& group = {}) { subjects[code] = group; }
    void addLink(const QString& code, QChar type, const QString& partner, const QString& proCo = {},
                 const QString& partnerGroup = {})
    {
        links.push_back(Link{code, type, PartnerRow{partner, partnerGroup, proCo}});
    }

    CodeRowLookup codeRow(GroupOrigin, const QString& code, const QString&) override
    {
        // Counted before the failure checks, so failed and ambiguous reads show in the count as
        // well.
        ++codeRowReads[code];
        // Failing is tested before ambiguous and both before the data, so a code needs no group or
        // subject to produce either status.
        if (failing.contains(code))
            return {CodeRowLookup::Status::Failed, {}};
        if (ambiguous.contains(code))
            return {CodeRowLookup::Status::Ambiguous, {}};
        if (auto g = groups.constFind(code); g != groups.constEnd())
            return {CodeRowLookup::Status::Found, g->row};
        // A subject is reported as a row with limit 0 and type B, carrying its own group letter.
        if (auto s = subjects.constFind(code); s != subjects.constEnd())
            return {CodeRowLookup::Status::Found, CodeRow{*s, 0, u'B'}};
        return {CodeRowLookup::Status::NotFound, {}};
    }

    QList<GroupMemberLine> members(GroupOrigin, const QString& code, const QString&, int) override
    {
        ++memberReads[code];
        // Kept apart from the failing set, so a group's row can be found while reading its members
        // throws.
        if (failingMembers.contains(code))
            throw std::runtime_error("members failed");
        // An unknown code gives an empty list and adds no entry to the map.
        return groups.value(code).members;
    }

    QList<PartnerRow> partners(const QString& code, QChar reqType, const QString&) override
    {
        ++partnerReads[code];
        QList<PartnerRow> rows;
        // Partners come back in the order the links were added, and repeated links are kept.
        for (const Link& l : links)
            if (l.code == code && l.type == reqType)
                rows.append(l.row);
        return rows;
    }

    std::optional<QString> smallGroupLetter(const QString& code, const QString&) override
    {
        // The letter is returned whatever it is, not just "M"; only a code in neither map gives no
        // value.
        if (auto g = groups.constFind(code); g != groups.constEnd())
            return g->row.groupLetter;
        if (auto s = subjects.constFind(code); s != subjects.constEnd())
            return *s;
        return std::nullopt;
    }

    bool subjectExists(const QString& code, const QString&, QChar groupLetter) override
    {
        // Asking with the letter P accepts plain subjects only; other letters also accept a group
        // with the letter "M".
        const bool plain = subjects.contains(code) && subjects.value(code).isEmpty();
        const bool small = groups.contains(code) && groups.value(code).row.groupLetter == u"M";
        return groupLetter == u'P' ? plain : (plain || small);
    }

    GroupHeading heading(GroupOrigin, const QString& code, const QString&) override
    {
        auto g = groups.constFind(code);
        if (g == groups.constEnd() || g->row.groupLetter != u"M")
            return {};
        // The limit is shown without its sign, so -3 and 3 both read "3".
        return GroupHeading{true, QString::number(std::abs(g->row.limit)), g->name};
    }

    bool subjectValidInYear(const QString& code, const QString&) override
    {
        return subjects.contains(code) || groups.contains(code);
    }

    QString subjectName(const QString& code, const QString&) override
    {
        return QStringLiteral("Předmět ") + code;
    }

    QMap<QString, Group> groups;
    QMap<QString, QString> subjects;
    std::vector<Link> links;
    QSet<QString> failing, ambiguous, failingMembers;
    // Nothing here resets the counts: a test that reuses the object must compare against an
    // earlier value or clear them itself.
    QMap<QString, int> codeRowReads, memberReads, partnerReads;
};

}  // namespace lumo::engine::test
