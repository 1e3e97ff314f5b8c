/*
 * Builds the SQL of the large-group lookup as lists of lines, with the values written in as
 * literals, and cuts code memos into pieces. The attribute statement comes first; its rows are the
 * input of the member statement.
 */
#include "engine/points/GroupServices.h"

#include "foundation/sql/_SqlBuild.h"

namespace lumo::engine {

using namespace Qt::StringLiterals;

namespace {

constexpr int kCodeWidth = 10;

QString Year(int year) { return DialectLiteral(QString::number(year)); }

}  // namespace

QStringList LargeGroupAttributeStatement(const QString& groupCode, int year)
{
    return {
        u"Select FAKULTA, PATRTYP from PATRIB"_s,
        u"where POVINN = "_s + DialectLiteral(groupCode),
        u"and PAtrOd <= "_s + Year(year) + u" and PAtrDo >= "_s + Year(year),
    };
}

// Counts, for each subject, its rows that match one of the group's pairs, and compares the count
// with the number of pairs. With two pairs, a subject matching both counts 2 and is a member, one
// matching a single pair counts 1 and is not; its other attributes do not count. The list must not
// be empty, or the brackets would enclose no condition.
QStringList LargeGroupMembersStatement(const QList<GroupAttribute>& attributes, int year)
{
    QStringList sql{
        u"SELECT povinn"_s + u" FROM povinn pa1 where"_s,
        u"VPlatiOd<="_s + Year(year) + u" and VPlatiDo>="_s + Year(year),
        u"and PSKUPINA is null"_s,
        u"and "_s + QString::number(attributes.size())
            + u"=(SELECT Count(*) FROM patrib pa2 WHERE"_s,
        u"pa2.PAtrOd<="_s + Year(year) + u" and pa2.PAtrDo>="_s + Year(year),
        u"and pa1.povinn=pa2.povinn AND ("_s,
    };
    bool first = true;
    for (const GroupAttribute& a : attributes) {
        sql << (first ? QString() : u"or "_s) + u"pa2.fakulta="_s + DialectLiteral(a.faculty)
                   + u" and pa2.patrtyp="_s + DialectLiteral(a.type);
        first = false;
    }
    // The first bracket closes the "or" list, which must stay apart from the year conditions; the
    // second closes the subselect.
    sql << u"))"_s << u"order by POVINN"_s;
    return sql;
}

QString NoGroupAttributesText(const QString& groupCode)
{
    return groupCode + u"- skupina nemá žádné atributy!!!"_s;
}

void SplitCodeMemo(const QString& text, QStringList& list)
{
    // A text of 25 characters gives pieces of 10, 10 and 5; an empty text adds nothing.
    for (qsizetype i = 0; i < text.size(); i += kCodeWidth)
        list << text.mid(i, kCodeWidth).trimmed();
}

}  // namespace lumo::engine
