/*
 * Classifies group codes by their text and turns nullable table columns into the limits and member
 * lines used by the evaluation. The functions keep no data between calls and run no statement: a
 * source reads the columns and hands them over. Limits carry their meaning in the sign, so subject
 * counts are negated here.
 */
#include "engine/groups/GroupSource.h"

#include <QRegularExpression>

namespace lumo::engine {

GroupOrigin GroupOriginOf(const QString& code)
{
    static const QRegularExpression stateExam(QStringLiteral("^-[0-9]+$"));
    static const QRegularExpression newModel(QStringLiteral("^[0-9]+$"));
    // Codes are not trimmed, so " 12" or a lone "-" falls through to Subject.
    if (stateExam.match(code).hasMatch())
        return GroupOrigin::StateExam;
    if (newModel.match(code).hasMatch())
        return GroupOrigin::NewModel;
    return GroupOrigin::Subject;
}

CodeRow StateExamGroupRow(std::optional<int> min)
{
    return CodeRow{QStringLiteral("M"), -min.value_or(0), u'P'};
}

CodeRow NewModelGroupRow(const QString& typ, std::optional<int> limitPlBody,
                         std::optional<int> limit, std::optional<int> limitPredmety,
                         int visibleMembers)
{
    if (typ.trimmed() == u"P")
        return CodeRow{QStringLiteral("M"), -visibleMembers, u'P'};
    // Presence decides, not size: a filled 0 here still wins over a filled limit.
    if (limitPlBody)
        return CodeRow{QStringLiteral("M"), *limitPlBody, u'B'};
    if (limit)
        return CodeRow{QStringLiteral("M"), *limit, u'K'};
    return CodeRow{QStringLiteral("M"), -limitPredmety.value_or(0), u'P'};
}

CodeRow SubjectGroupRow(const QString& pSkupina, std::optional<int> vsMinLimit)
{
    return CodeRow{pSkupina.trimmed(), vsMinLimit.value_or(0), u'B'};
}

GroupMemberLine NewModelMember(const QString& code, std::optional<int> plBody,
                               std::optional<int> kredity, std::optional<int> veBody)
{
    GroupMemberLine m;
    m.code = code.trimmed();
    // With plBody empty, kredity 3 and veBody 5, code "A#1" gets 3 points and "AB1" gets 5;
    // limitPoints is 3 for both.
    if (plBody)
        m.points = *plBody;
    else if (m.code.size() >= 2 && m.code.at(1) == u'#')
        m.points = kredity.value_or(0);
    else
        m.points = veBody.value_or(0);
    m.limitPoints = plBody ? *plBody : kredity ? *kredity : veBody.value_or(0);
    return m;
}

GroupMemberLine StudentOwnMember(const QString& code, std::optional<int> skBody)
{
    return GroupMemberLine{code.trimmed(), skBody.value_or(0), -1};
}

GroupMemberLine PlainMember(const QString& code, std::optional<int> points)
{
    const int p = points.value_or(0);
    return GroupMemberLine{code.trimmed(), p, p};
}

}  // namespace lumo::engine
