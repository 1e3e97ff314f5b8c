#pragma once
// The fixed-column text lines in which the engine passes study data around: exam records, subject
// catalogue lines, remembered group results, group members and the machine-readable limit header.
// Each is a value class; the fixed-column ones keep their columns in one layout table next to the
// class, from which toLine() writes the line, fromLine() reads one and the column readers take
// their columns.

#include "engine/core/DaySerial.h"
#include "engine/core/FixedLine.h"

#include <QString>

#include <optional>

namespace lumo::engine {

// One exam record, or one pair of records of a two-semester subject, as 45 characters (columns in
// ExamRecordLayout below).
class ExamRecordLine {
public:
    static constexpr int Width = 45;
    // Points are right-aligned in three columns and a wider value would move every later column,
    // so they are held to -99..999.
    static constexpr int MaxPoints = 999;
    static constexpr int MinPoints = -99;

    QString subject;                    // ZPOVINN
    QString overall;                    // ZSPLCELK
    int points = 0;                     // ZBODYCELK
    QString year;                       // ZSKR
    QString semester;                   // ZSEM
    QString type;                       // ZTYP
    QString secondYear;                 // as shown: empty when it equals the year
    QString studyYear;                  // ZROC
    QString recordNumber;               // ZMARX
    QString semesterFulfilment;         // ZSPLSEM
    DaySerial date = 0;                 // 0: no date
    QString acceptedWithoutRequisites;  // ZUZNANEREQ
    QString result;                     // ZVYSL

    QString toLine() const;
    static ExamRecordLine fromLine(const QString& line);
    bool operator==(const ExamRecordLine&) const = default;
};

// clang-format off
inline constexpr auto ExamRecordLayout = fixed::MakeLayout<ExamRecordLine>({
    // field                                                      first width align
    {fixed::Text{&ExamRecordLine::subject},                           1,  10, fixed::Left},
    {fixed::Text{&ExamRecordLine::overall},                          11,   1, fixed::Left},
    {fixed::Number{&ExamRecordLine::points},                         12,   3, fixed::Right},
    {fixed::Text{&ExamRecordLine::year},                             15,   4, fixed::Left},
    {fixed::Text{&ExamRecordLine::semester},                         19,   1, fixed::Left},
    {fixed::Text{&ExamRecordLine::type},                             20,   2, fixed::Left},
    {fixed::Text{&ExamRecordLine::secondYear},                       22,   4, fixed::Left},
    {fixed::Text{&ExamRecordLine::studyYear},                        26,   2, fixed::Left},
    {fixed::Text{&ExamRecordLine::recordNumber},                     28,   5, fixed::Left},
    {fixed::Text{&ExamRecordLine::semesterFulfilment},               33,   1, fixed::Left},
    {fixed::Date{&ExamRecordLine::date},                             34,  10, fixed::Left},
    {fixed::Text{&ExamRecordLine::acceptedWithoutRequisites},        44,   1, fixed::Left},
    {fixed::Text{&ExamRecordLine::result},                           45,   1, fixed::Left},
});
// clang-format on
static_assert(ExamRecordLayout.valid() && ExamRecordLayout.fixedWidth() == ExamRecordLine::Width);

// Column readers of a line in the exam-record list (exam records and remembered group results),
// each reading the one column of its field in ExamRecordLayout.
namespace ExamColumns {
QString Code(const QString& line);          // subject, as stored (right-padded)
QChar State(const QString& line);           // overall, upper-cased
int Points(const QString& line);            // points, 0 when not a number
QString Year(const QString& line);          // year, trimmed
QString SecondYear(const QString& line);    // secondYear, trimmed
QString RecordNumber(const QString& line);  // recordNumber, trimmed
QString DateField(const QString& line);     // date, as stored
}  // namespace ExamColumns

// A remembered result of a group or subject evaluation in the exam-record list, 44 characters in
// the columns of an exam record: the code, the state "S", "N" or "?", the points, blanks, the date
// (or blanks) and a blank. One character shorter than an exam record, which is how the two are told
// apart.
class GroupResultRecord {
public:
    static constexpr int Width = 44;

    QString code;
    QChar state = u'N';
    int points = 0;
    std::optional<DaySerial> date;

    QString toLine() const;
    static GroupResultRecord fromLine(const QString& line);
    static bool isGroupResult(const QString& line) { return line.size() == Width; }
    bool operator==(const GroupResultRecord&) const = default;
};

// clang-format off
inline constexpr auto GroupResultLayout = fixed::MakeLayout<GroupResultRecord>({
    // field                                                      first width align
    {fixed::Text{&GroupResultRecord::code},                           1,  10, fixed::Left},
    {fixed::Letter{&GroupResultRecord::state},                       11,   1, fixed::Left},
    {fixed::Number{&GroupResultRecord::points},                      12,   3, fixed::Right},
    {fixed::Blank,                                                   15,  19, fixed::Left},
    {fixed::OptionalDate{&GroupResultRecord::date},                  34,  10, fixed::Left},
    {fixed::Blank,                                                   44,   1, fixed::Left},
});
// clang-format on
static_assert(GroupResultLayout.valid()
              && GroupResultLayout.fixedWidth() == GroupResultRecord::Width);
// The column readers of the exam-record list read remembered results too.
static_assert(fixed::SameColumns<ExamRecordLayout, &ExamRecordLine::subject, GroupResultLayout,
                                 &GroupResultRecord::code>()
              && fixed::SameColumns<ExamRecordLayout, &ExamRecordLine::overall, GroupResultLayout,
                                    &GroupResultRecord::state>()
              && fixed::SameColumns<ExamRecordLayout, &ExamRecordLine::points, GroupResultLayout,
                                    &GroupResultRecord::points>()
              && fixed::SameColumns<ExamRecordLayout, &ExamRecordLine::date, GroupResultLayout,
                                    &GroupResultRecord::date>());

// One member of a group: its points, "> ", its code and its limit points (columns in
// GroupMemberLayout below). Points are not cut: a wider value moves the later columns.
class GroupMemberLine {
public:
    QString code;
    int points = 0;
    int limitPoints = 0;

    QString toLine() const;
    // Reads a written line; points of three or more digits (which move the columns) are read too.
    static GroupMemberLine fromLine(const QString& line);
    bool operator==(const GroupMemberLine&) const = default;
};

// The code is at most ten characters (every code column of the study database is); the five
// blanks after it keep the limit points in columns 20-21.
// clang-format off
inline constexpr auto GroupMemberLayout = fixed::MakeLayout<GroupMemberLine>({
    // field                                                      first width align
    {fixed::Number{&GroupMemberLine::points},                         1,   2, fixed::RightWhole},
    {fixed::Fill{u"> "},                                              3,   2, fixed::Left},
    {fixed::Text{&GroupMemberLine::code},                             5,  10, fixed::Left},
    {fixed::Blank,                                                   15,   5, fixed::Left},
    {fixed::Number{&GroupMemberLine::limitPoints},                   20,   2, fixed::RightWhole},
});
// clang-format on
static_assert(GroupMemberLayout.valid() && GroupMemberLayout.fixedWidth() == 21);

// Accessors of a member line as the other checks read it.
QString MemberCode(const QString& line);
int MemberPoints(const QString& line);
int MemberLimitPoints(const QString& line);
// The first ten characters, trimmed, of a partner-subject line.
QString LineCode(const QString& line);

// The machine-readable line of a group limit: 4 blanks per depth, "!@# ", the limit type letter
// ("P" subjects, "B" points, "K" credits), the absolute limit and, for a sub-group, a blank and the
// sum it reached.
class GroupLimitHeader {
public:
    int depth = 0;
    QChar type = u'P';
    int limit = 0;
    std::optional<int> sum;

    QString toLine() const;
    static std::optional<GroupLimitHeader> parse(const QString& line);
};

// One subject and semester with its POVINN attributes, 77 characters and the rest of the request
// line (columns in SubjectCatalogueLayout below).
class SubjectCatalogueLine {
public:
    QString code;
    QString vTyp;
    QString v1Body, v2Body, vBody;
    QString v1EBody, v2EBody, vEBody;
    QChar semester = u'1';
    QString vSemZac;
    QString vSemPoc;
    QString groupOrReserve;  // column 35
    QString lzeOpakovat;
    QString papir;
    QChar kindClass = u' ';
    QString bzp;
    QString bzpDny;
    QString cisPr;
    QString vyucovan;
    QString zapProOpak;
    QString fakulta;
    QString pocMax;
    QString atrPridBody;
    QString skupina;  // column 73
    // Column 74: 1 when the same subject was already listed for its other semester, else 0; the
    // enrolment check rewrites it to the ordinal of the enrolment (2 for the first repetition, at
    // most 9).
    int enrolmentOrdinal = 0;
    bool hasRequisites = false;
    bool requestedWithMark = false;
    QString atrBezBodu;
    QString requestRest;  // column 78 on

    QString toLine() const;
    static SubjectCatalogueLine fromLine(const QString& line);

    // Column 38: "D" for VTyp "I" or "M" or a subject only for doctoral studies; "R" for VTyp "P"
    // or "R"; "P" for "D"; "M" for "1"; "C" for a subject only for lifelong learning; else blank.
    static QChar KindClass(const QString& vTyp, bool onlyDoctoral, bool onlyLifelong);
    // Column 78 on: the request line's columns 18-27 (padded to 10), 11-15 (padded to 5) and 17,
    // trimmed at the right.
    static QString RequestRest(const QString& requestLine);
    bool operator==(const SubjectCatalogueLine&) const = default;
};

// clang-format off
inline constexpr auto SubjectCatalogueLayout = fixed::MakeLayout<SubjectCatalogueLine>({
    // field                                                      first width align
    {fixed::Text{&SubjectCatalogueLine::code},                        1,  10, fixed::Left},
    {fixed::Blank,                                                   11,   1, fixed::Left},
    {fixed::Text{&SubjectCatalogueLine::vTyp},                       12,   2, fixed::Left},
    {fixed::Text{&SubjectCatalogueLine::v1Body},                     14,   3, fixed::Left},
    {fixed::Text{&SubjectCatalogueLine::v2Body},                     17,   3, fixed::Left},
    {fixed::Text{&SubjectCatalogueLine::vBody},                      20,   3, fixed::Left},
    {fixed::Text{&SubjectCatalogueLine::v1EBody},                    23,   3, fixed::Left},
    {fixed::Text{&SubjectCatalogueLine::v2EBody},                    26,   3, fixed::Left},
    {fixed::Text{&SubjectCatalogueLine::vEBody},                     29,   3, fixed::Left},
    {fixed::Letter{&SubjectCatalogueLine::semester},                 32,   1, fixed::Left},
    {fixed::Text{&SubjectCatalogueLine::vSemZac},                    33,   1, fixed::Left},
    {fixed::Text{&SubjectCatalogueLine::vSemPoc},                    34,   1, fixed::Left},
    {fixed::Text{&SubjectCatalogueLine::groupOrReserve},             35,   1, fixed::Left},
    {fixed::Text{&SubjectCatalogueLine::lzeOpakovat},                36,   1, fixed::Left},
    {fixed::Text{&SubjectCatalogueLine::papir},                      37,   1, fixed::Left},
    {fixed::Letter{&SubjectCatalogueLine::kindClass},                38,   1, fixed::Left},
    {fixed::Text{&SubjectCatalogueLine::bzp},                        39,  10, fixed::Left},
    {fixed::Text{&SubjectCatalogueLine::bzpDny},                     49,   4, fixed::Left},
    {fixed::Text{&SubjectCatalogueLine::cisPr},                      53,   7, fixed::Left},
    {fixed::Text{&SubjectCatalogueLine::vyucovan},                   60,   1, fixed::Left},
    {fixed::Text{&SubjectCatalogueLine::zapProOpak},                 61,   1, fixed::Left},
    {fixed::Text{&SubjectCatalogueLine::fakulta},                    62,   5, fixed::Left},
    {fixed::Text{&SubjectCatalogueLine::pocMax},                     67,   5, fixed::Left},
    {fixed::Text{&SubjectCatalogueLine::atrPridBody},                72,   1, fixed::Left},
    {fixed::Text{&SubjectCatalogueLine::skupina},                    73,   1, fixed::Left},
    {fixed::Number{&SubjectCatalogueLine::enrolmentOrdinal},         74,   1, fixed::Right},
    {fixed::Flag{&SubjectCatalogueLine::hasRequisites, u'1', u'0'},  75,   1, fixed::Left},
    {fixed::Flag{&SubjectCatalogueLine::requestedWithMark, u'Y', u'N'}, 76, 1, fixed::Left},
    {fixed::Text{&SubjectCatalogueLine::atrBezBodu},                 77,   1, fixed::Left},
    {fixed::Text{&SubjectCatalogueLine::requestRest},                78,   0, fixed::Left},
});
// clang-format on
static_assert(SubjectCatalogueLayout.valid() && SubjectCatalogueLayout.fixedWidth() == 77);

}  // namespace lumo::engine
