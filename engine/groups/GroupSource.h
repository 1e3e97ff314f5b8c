#pragma once
// What the group evaluation reads from the study database, behind an interface so that the
// recursion can run against the database or against an in-memory plan.
//
// Group codes say where a group is defined:
//   "-" and digits  state-exam group SZSKUP (members SZPSKUP), limit minus its "min", type "P";
//   digits only     new-model group TV_SKUPINA (members TV_POVINN, then the study's XPOVINN);
//   anything else   the POVINN row of the code valid in the year (members PSKUP), limit VSMinLimit,
//                   type "B".
// A limit below zero is a number of subjects (its absolute value), above zero points or credits,
// zero means no limit was given.

#include "engine/core/StudyLines.h"

#include <QList>
#include <QString>

#include <optional>

namespace lumo::engine {

enum class GroupOrigin { StateExam, NewModel, Subject };

GroupOrigin GroupOriginOf(const QString& code);

// The evaluated row of a code.
struct CodeRow {
    QString groupLetter;  // "M" small group, "V" large group, anything else a plain subject
    int limit = 0;
    QChar limitType = u'B';  // "P" subjects, "B" points, "K" credits
};

struct CodeRowLookup {
    enum class Status { Found, NotFound, Ambiguous, Failed };
    Status status = Status::NotFound;
    CodeRow row;
};

// A requisite link of a subject: the partner, the partner's PSKUPINA, the link's REQPROCO.
struct PartnerRow {
    QString partner;
    QString partnerGroup;
    QString reqProCo;
};

// A group as the small-group listing shows it.
struct GroupHeading {
    bool isGroup = false;
    QString limit;  // as read: the first filled limit column
    QString name;
};

class GroupSource {
public:
    virtual ~GroupSource() = default;

    // The code's row for the year (empty year: the currently valid row). Rows of SZSKUP and
    // TV_SKUPINA are always small groups.
    virtual CodeRowLookup codeRow(GroupOrigin origin, const QString& code, const QString& year) = 0;
    // The members of a group, in the source's order. Throws on a failed statement.
    virtual QList<GroupMemberLine> members(GroupOrigin origin, const QString& code,
                                           const QString& year, int studyId) = 0;
    // PREQ links of `code` of type `reqType` valid in the year whose partner has a POVINN row valid
    // in the year (empty year: the currently valid links and rows). Throws on a failed statement.
    virtual QList<PartnerRow> partners(const QString& code, QChar reqType, const QString& year) = 0;

    // PSKUPINA of the POVINN row of the code valid in the year that is a plain subject or a small
    // group; nothing when there is none.
    virtual std::optional<QString> smallGroupLetter(const QString& code, const QString& year) = 0;
    // A required subject code accepted for the year with the group letter ("P" plain subjects,
    // "M" plain subjects and small groups).
    virtual bool subjectExists(const QString& code, const QString& year, QChar groupLetter) = 0;

    // For the small-group listing.
    virtual GroupHeading heading(GroupOrigin origin, const QString& code, const QString& year) = 0;
    virtual bool subjectValidInYear(const QString& code, const QString& year) = 0;
    virtual QString subjectName(const QString& code, const QString& year) = 0;
};

// ---------------------------------------------------------------------------------------------
// Rules that turn the source tables' columns into limits and member lines; a source reads the
// columns and applies these.

// SZSKUP: minus the number of subjects "min", type "P".
CodeRow StateExamGroupRow(std::optional<int> min);
// TV_SKUPINA: typ "P" needs every visible member (minus their number, type "P"); otherwise
// limitplbody (points, "B") when filled, else limit (credits, "K") when filled, else minus
// limitpredmety (subjects, "P").
CodeRow NewModelGroupRow(const QString& typ, std::optional<int> limitPlBody,
                         std::optional<int> limit, std::optional<int> limitPredmety,
                         int visibleMembers);
// POVINN: its VSMinLimit, type "B".
CodeRow SubjectGroupRow(const QString& pSkupina, std::optional<int> vsMinLimit);

// TV_POVINN member: points = plbody; when empty kredity for a code whose second character is "#",
// else vebody; limit points = the first filled of plbody, kredity, vebody.
GroupMemberLine NewModelMember(const QString& code, std::optional<int> plBody,
                               std::optional<int> kredity, std::optional<int> veBody);
// XPOVINN member: points = skbody, limit points -1.
GroupMemberLine StudentOwnMember(const QString& code, std::optional<int> skBody);
// PSKUP member: PSBody for both. SZPSKUP member: the member's vebody for both.
GroupMemberLine PlainMember(const QString& code, std::optional<int> points);

}  // namespace lumo::engine
