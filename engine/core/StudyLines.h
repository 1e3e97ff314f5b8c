#pragma once
// The fixed-column text lines in which the engine passes study data around: exam records, subject
// catalogue lines, remembered group results, group members and the machine-readable limit header.
// Each is a value class with its exact columns; toLine() writes the line and fromLine() reads one.

#include "engine/core/DaySerial.h"

#include <QString>

#include <optional>

namespace lumo::engine {

// One exam record, or one pair of records of a two-semester subject, as 45 characters.
//   1-10 ZPOVINN  11 ZSPLCELK  12-14 ZBODYCELK (right-aligned)  15-18 ZSKR  19 ZSEM  20-21 ZTYP
//   22-25 second year  26-27 ZROC  28-32 ZMARX  33 ZSPLSEM  34-43 date "dd.mm.yyyy"  44 ZUZNANEREQ
//   45 ZVYSL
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
};

// Column readers of a line in the exam-record list (exam records and remembered group results).
namespace ExamColumns {
QString Code(const QString& line);          // 1-10, as stored (right-padded)
QChar State(const QString& line);           // 11, upper-cased
int Points(const QString& line);            // 12-14, 0 when not a number
QString Year(const QString& line);          // 15-18, trimmed
QString SecondYear(const QString& line);    // 22-25, trimmed
QString RecordNumber(const QString& line);  // 28-32, trimmed
QString DateField(const QString& line);     // 34-43, as stored
}  // namespace ExamColumns

// A remembered result of a group or subject evaluation in the exam-record list, 44 characters:
// the code (10), the state "S", "N" or "?", the points right-aligned in 3, 19 blanks, the date
// "dd.mm.yyyy" or 10 blanks, 1 blank. One character shorter than an exam record, which is how the
// two are told apart.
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
};

// One member of a group:
//   1-2 member points (right-aligned, a wider value is not cut)  3-4 "> "  5-19 code (15)
//   20-21 limit points (right-aligned)
class GroupMemberLine {
public:
    QString code;
    int points = 0;
    int limitPoints = 0;

    QString toLine() const;
    // Reads a written line; points of three or more digits (which move the columns) are read too.
    static GroupMemberLine fromLine(const QString& line);
};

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

// One subject and semester with its POVINN attributes.
//   1-10 code  11 blank  12-13 VTyp  14-16 V1Body  17-19 V2Body  20-22 VBody  23-25 V1EBody
//   26-28 V2EBody  29-31 VEBody  32 semester  33 VSemZac  34 VSemPoc  35 PSkupina (PAtrRes5 at
//   faculties in "*11140*")  36 PLzeOpakovat  37 PPapir  38 study-kind class  39-48 PBzp
//   49-52 PBzpDny  53-59 PCisPr  60 PVyucovan  61 PZapProOpak  62-66 PFakulta  67-71 PPocMax
//   72 PAtrPridBody  73 PSkupina  74 other semester already listed  75 has requisites
//   76 requested with "@"  77 PAtrBezBodu  78.. the rest of the request line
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
    bool otherSemesterListed = false;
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
};

}  // namespace lumo::engine
