/*
 * Converts study records to and from text lines and picks single columns out of such lines. Four
 * of the classes hand both writing and reading to the layout table declared beside them, so a
 * changed column changes for both directions at once. The group limit header has no fixed width,
 * so it is put together by hand and read back with a regular expression. The catalogue helpers
 * work out derived column values before a line is written.
 */
#include "engine/core/StudyLines.h"

#include "engine/core/EngineText.h"

#include <QRegularExpression>

#include <algorithm>

namespace lumo::engine {

// ---------------------------------------------------------------------------------------------
// ExamRecordLine

namespace {
// Looked up by field, so resizing the column without adapting MinPoints and MaxPoints stops the
// build. Width 3 gives 999 and, as the minus sign takes one place, -99.
constexpr int PointsWidth =
    ExamRecordLayout.columns[fixed::ColumnOf<ExamRecordLayout, &ExamRecordLine::points>].width;
}  // namespace
static_assert(fixed::LargestShown(PointsWidth) == ExamRecordLine::MaxPoints
              && fixed::SmallestShown(PointsWidth) == ExamRecordLine::MinPoints);

QString ExamRecordLine::toLine() const { return ExamRecordLayout.write(*this); }

ExamRecordLine ExamRecordLine::fromLine(const QString& line) { return ExamRecordLayout.read(line); }

namespace ExamColumns {
QString Code(const QString& line)
{
    return fixed::Cell<ExamRecordLayout, &ExamRecordLine::subject>(line);
}
QChar State(const QString& line)
{
    const QString state = fixed::Cell<ExamRecordLayout, &ExamRecordLine::overall>(line);
    // An empty cell becomes a blank, since at(0) needs at least one character.
    return state.isEmpty() ? QChar(u' ') : state.at(0).toUpper();
}
int Points(const QString& line)
{
    return fixed::Field<ExamRecordLayout, &ExamRecordLine::points>(line);
}
QString Year(const QString& line)
{
    return fixed::Field<ExamRecordLayout, &ExamRecordLine::year>(line);
}
QString SecondYear(const QString& line)
{
    return fixed::Field<ExamRecordLayout, &ExamRecordLine::secondYear>(line);
}
QString RecordNumber(const QString& line)
{
    return fixed::Field<ExamRecordLayout, &ExamRecordLine::recordNumber>(line);
}
QString DateField(const QString& line)
{
    return fixed::Cell<ExamRecordLayout, &ExamRecordLine::date>(line);
}
}  // namespace ExamColumns

// ---------------------------------------------------------------------------------------------
// GroupResultRecord

QString GroupResultRecord::toLine() const { return GroupResultLayout.write(*this); }

GroupResultRecord GroupResultRecord::fromLine(const QString& line)
{
    // No width test happens here, so tell the 44-character lines from exam records with
    // isGroupResult() first.
    return GroupResultLayout.read(line);
}

// ---------------------------------------------------------------------------------------------
// GroupMemberLine

QString GroupMemberLine::toLine() const { return GroupMemberLayout.write(*this); }

GroupMemberLine GroupMemberLine::fromLine(const QString& line)
{
    return GroupMemberLayout.read(line);
}

// Goes through fromLine() instead of cutting columns 5-14, because points of 100 push the code one
// column to the right.
QString MemberCode(const QString& line) { return GroupMemberLine::fromLine(line).code; }

int MemberPoints(const QString& line) { return GroupMemberLine::fromLine(line).points; }

int MemberLimitPoints(const QString& line) { return GroupMemberLine::fromLine(line).limitPoints; }

QString LineCode(const QString& line) { return line.left(10).trimmed(); }

// ---------------------------------------------------------------------------------------------
// GroupLimitHeader

QString GroupLimitHeader::toLine() const
{
    // A negative depth counts as 0. The sign of the limit is dropped, as parse() accepts digits
    // only: depth 1, type "P" and limit -12 give four blanks and "!@# P12".
    QString line = QString(std::max(depth, 0) * 4, u' ') + QStringLiteral("!@# ") + type
                   + QString::number(limit < 0 ? -limit : limit);
    // A sum of 0 is still written, which keeps it apart from no sum.
    if (sum)
        line += u' ' + QString::number(*sum);
    return line;
}

std::optional<GroupLimitHeader> GroupLimitHeader::parse(const QString& line)
{
    // "\s" of the check patterns is ASCII white space only.
    static const QRegularExpression re(
        QStringLiteral("^([ \\t\\n\\r\\f\\v]*)!@#[ \\t\\n\\r\\f\\v]([A-Z])([0-9]+)"
                       "([ \\t\\n\\r\\f\\v]([0-9]+))?$"));
    const auto m = re.match(line);
    if (!m.hasMatch())
        return std::nullopt;
    GroupLimitHeader h;
    // Whole division: nine leading blanks give depth 2.
    h.depth = static_cast<int>(m.capturedLength(1) / 4);
    h.type = m.captured(2).at(0);
    h.limit = m.captured(3).toInt();
    if (m.capturedLength(5) > 0)
        h.sum = m.captured(5).toInt();
    return h;
}

// ---------------------------------------------------------------------------------------------
// SubjectCatalogueLine

QChar SubjectCatalogueLine::KindClass(const QString& vTyp, bool onlyDoctoral, bool onlyLifelong)
{
    const QString t = vTyp.trimmed();
    // The order of the tests matters: onlyDoctoral beats every type, while onlyLifelong counts
    // only when no type matched.
    if (t == u"I" || t == u"M" || onlyDoctoral)
        return u'D';
    if (t == u"P" || t == u"R")
        return u'R';
    if (t == u"D")
        return u'P';
    if (t == u"1")
        return u'M';
    if (onlyLifelong)
        return u'C';
    return u' ';
}

QString SubjectCatalogueLine::RequestRest(const QString& requestLine)
{
    // The padding keeps later parts in place even when earlier ones are short: they start at
    // catalogue columns 78, 88 and 93.
    QString rest = PadRight(Columns(requestLine, 18, 27), 10)
                   + PadRight(Columns(requestLine, 11, 15), 5) + Columns(requestLine, 17, 17);
    while (!rest.isEmpty() && rest.back().isSpace())
        rest.chop(1);
    return rest;
}

QString SubjectCatalogueLine::toLine() const { return SubjectCatalogueLayout.write(*this); }

SubjectCatalogueLine SubjectCatalogueLine::fromLine(const QString& line)
{
    return SubjectCatalogueLayout.read(line);
}

}  // namespace lumo::engine
