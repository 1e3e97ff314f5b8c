#pragma once
// The rows the study data loaders read, and how they become the engine's lines: exam records (with
// the two semesters of a subject joined into one line) and subject catalogue lines.

#include "engine/core/StudyLines.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lumo::engine {

// One ZKOUS row as LoadExamRecords reads it.
struct ExamRow {
    QString zpovinn;
    QString zskr;
    QString zsem;
    QString ztyp;
    QString zsplcelk;
    std::optional<int> zbodycelk;
    QString zroc;
    QString zmarx;
    QString zsplsem;
    QString zskr2;
    QDateTime zdatum;  // null: no date
    QString zuznanereq;
    QDateTime zdzapis;  // null: no date
    QString zvysl;
};

// The exam-record lines of rows in their order. A record of a two-letter type is joined with the
// next row when that row is the other semester of the same enrolment (the same subject and the same
// record number): the later date and the larger second year, and that row gives no line of its own.
QStringList BuildExamRecordLines(const std::vector<ExamRow>& rows);

// One POVINN row as LoadSubjectCatalogue reads it.
struct SubjectRow {
    QString povinn;
    QString pnazev;
    QString pcispr;
    QString vtyp;
    std::optional<int> v1body, v2body, vbody;
    std::optional<int> v1ebody, v2ebody, vebody;
    QString vsemzac;
    QString vsempoc;
    QString patrres5;
    QString plzeopakovat;
    QString ppapir;
    QString pjenpgs;
    QString pbzp;
    std::optional<int> pbzpdny;
    QString pvyucovan;
    QString pzapproopak;
    QString vsemsmi;
    QString pskupina;
    QString pfakulta;
    std::optional<int> ppocmax;
    QString patrpridbody;
    QString patrbezbodu;
    QString pjenczv;
    std::optional<int> pocReq;  // only when the requisites were counted
};

// Turns requested subjects with their POVINN rows into catalogue lines, remembering across the
// requests of one load which two-semester subjects were listed.
class CatalogueBuilder {
public:
    // semesterMode: a subject of either semester takes VSemSmi (or the number in semesterText
    // unless that is "xxx" or empty) instead of the request's column 16.
    CatalogueBuilder(bool semesterMode, bool withRequisiteCount, const QString& faculty,
                     const QString& semesterText);

    // The request line without its final "@", and whether it had one.
    static QString RequestWithoutMark(const QString& requestLine, bool* hadMark = nullptr);
    // The subject code of a request line.
    static QString RequestCode(const QString& requestLine);

    // Appends the lines of one request found as `row`.
    void add(const QString& requestLine, const SubjectRow& row, QStringList& result);

private:
    SubjectCatalogueLine lineFor(const SubjectRow& row, QChar semester, bool otherSemesterListed,
                                 bool requestedWithMark, const QString& request) const;

    bool semesterMode_;
    bool withRequisiteCount_;
    bool reserveInGroupColumn_;
    QString semesterText_;
    QStringList listedBothSemesterCodes_;
};

// The row of `code` among rows read at once: the walk starts at `current`, goes on from the first
// row after the last, and stops when it is back; `current` moves to the row found.
std::optional<size_t> FindSubjectRow(const std::vector<SubjectRow>& rows, const QString& code,
                                     size_t& current);

}  // namespace lumo::engine
