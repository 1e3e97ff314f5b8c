#pragma once
// Subject lists with groups in them: the members of a large group (the subjects that carry every
// attribute of the group in a year), the replacement of the group codes of a list by their members,
// and the cutting of a memo of 10-character codes into a list.

#include "engine/core/CheckResult.h"

#include <QString>
#include <QStringList>

namespace ora {
class TOraQuery;
class TOraSession;
}  // namespace ora

namespace lumo::engine {

// The attribute statement of a large group and, from the group's attribute rows (faculty and
// attribute type, in their order), the statement of its members; in the program's dialect.
QStringList LargeGroupAttributeStatement(const QString& groupCode, int year);
struct GroupAttribute {
    QString faculty;
    QString type;
};
QStringList LargeGroupMembersStatement(const QList<GroupAttribute>& attributes, int year);

// The text said of a large group without attributes valid in the year.
QString NoGroupAttributesText(const QString& groupCode);

enum class LargeGroupOpening {
    Members,       // the query is open on the members (column POVINN, ordered by it)
    NoAttributes,  // said to the report (or the log); the query stays on its empty result
    Failed,        // the member query failed, said in the log; the query is closed
};
// Opens Query on the members of the large group in the year: the subjects (not groups) valid in the
// year whose attribute rows valid in the year match the group's attributes exactly as many times as
// the group has attributes. The caller reads and closes it. A group without attributes is said
// (its code directly followed by "- skupina nemá žádné atributy!!!") to the report when one is given,
// else through the message function. A failing attribute read reaches the caller.
LargeGroupOpening OpenLargeGroupMembers(ora::TOraQuery& query, const QString& groupCode, int year,
                                        const ReportPair* report = nullptr);

// Replaces the group codes of the list by their members valid in the year, in place: each entry is
// cut to 10 characters and trimmed; a small group ("M") gives its members in their order, a large
// group ("V") the members of OpenLargeGroupMembers, each appended only when the list does not hold
// it yet, and the group's entry is removed; members that are groups are expanded in turn. A code of
// any other kind stays. A code that is not found, or whose members cannot be read, stays and is
// reported (the log). A group met a second time is only removed, so cyclic group data ends.
void ExpandGroupCodes(ora::TOraSession& session, QStringList& list, int year);

// Appends the 10-character pieces of the text (the last one shorter), each trimmed, also when
// empty. The list is not cleared.
void SplitCodeMemo(const QString& text, QStringList& list);

}  // namespace lumo::engine
