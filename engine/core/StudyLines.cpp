#include "engine/core/StudyLines.h"

#include "engine/core/EngineText.h"

#include <QRegularExpression>

#include <algorithm>

namespace lumo::engine {

namespace {
QString Flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }
}  // namespace

// ---------------------------------------------------------------------------------------------
// ExamRecordLine

QString ExamRecordLine::toLine() const
{
    const int shown = std::clamp(points, MinPoints, MaxPoints);
    QString line;
    line.reserve(Width);
    line += PadRight(subject, 10);
    line += PadRight(overall, 1);
    line += PadLeft(QString::number(shown), 3);
    line += PadRight(year, 4);
    line += PadRight(semester, 1);
    line += PadRight(type, 2);
    line += PadRight(secondYear, 4);
    line += PadRight(studyYear, 2);
    line += PadRight(recordNumber, 5);
    line += PadRight(semesterFulfilment, 1);
    line += PadRight(DateText(date), 10);
    line += PadRight(acceptedWithoutRequisites, 1);
    line += PadRight(result, 1);
    return line;
}

ExamRecordLine ExamRecordLine::fromLine(const QString& line)
{
    ExamRecordLine r;
    r.subject = Columns(line, 1, 10).trimmed();
    r.overall = Columns(line, 11, 11).trimmed();
    r.points = NumberOr(Columns(line, 12, 14), 0);
    r.year = Columns(line, 15, 18).trimmed();
    r.semester = Columns(line, 19, 19).trimmed();
    r.type = Columns(line, 20, 21).trimmed();
    r.secondYear = Columns(line, 22, 25).trimmed();
    r.studyYear = Columns(line, 26, 27).trimmed();
    r.recordNumber = Columns(line, 28, 32).trimmed();
    r.semesterFulfilment = Columns(line, 33, 33).trimmed();
    r.date = ParseDateText(Columns(line, 34, 43)).value_or(0);
    r.acceptedWithoutRequisites = Columns(line, 44, 44).trimmed();
    r.result = Columns(line, 45, 45).trimmed();
    return r;
}

namespace ExamColumns {
QString Code(const QString& line) { return Columns(line, 1, 10); }
QChar State(const QString& line) { return ColumnChar(line, 11).toUpper(); }
int Points(const QString& line) { return NumberOr(Columns(line, 12, 14), 0); }
QString Year(const QString& line) { return Columns(line, 15, 18).trimmed(); }
QString SecondYear(const QString& line) { return Columns(line, 22, 25).trimmed(); }
QString RecordNumber(const QString& line) { return Columns(line, 28, 32).trimmed(); }
QString DateField(const QString& line) { return Columns(line, 34, 43); }
}  // namespace ExamColumns

// ---------------------------------------------------------------------------------------------
// GroupResultRecord

QString GroupResultRecord::toLine() const
{
    const int shown = std::clamp(points, ExamRecordLine::MinPoints, ExamRecordLine::MaxPoints);
    QString line;
    line.reserve(Width);
    line += PadRight(code, 10);
    line += state;
    line += PadLeft(QString::number(shown), 3);
    line += QString(19, u' ');
    line += date ? DateText(*date) : QString(10, u' ');
    line += u' ';
    return line;
}

GroupResultRecord GroupResultRecord::fromLine(const QString& line)
{
    GroupResultRecord r;
    r.code = Columns(line, 1, 10).trimmed();
    r.state = ColumnChar(line, 11);
    r.points = NumberOr(Columns(line, 12, 14), 0);
    r.date = ParseDateText(Columns(line, 34, 43));
    return r;
}

// ---------------------------------------------------------------------------------------------
// GroupMemberLine

QString GroupMemberLine::toLine() const
{
    return PadLeft(QString::number(points), 2) + QStringLiteral("> ") + PadRight(code, 15)
           + PadLeft(QString::number(limitPoints), 2);
}

GroupMemberLine GroupMemberLine::fromLine(const QString& line)
{
    // The points end where "> " begins; in a line written with points below 100 that is column 3.
    GroupMemberLine m;
    const qsizetype arrow = line.indexOf(QStringLiteral("> "));
    if (arrow < 0) {
        m.code = Columns(line, 5, 14).trimmed();
        return m;
    }
    m.points = NumberOr(line.left(arrow), 0);
    const QString rest = line.mid(arrow + 2);
    m.code = rest.left(10).trimmed();
    m.limitPoints = NumberOr(rest.mid(15), 0);
    return m;
}

QString MemberCode(const QString& line) { return GroupMemberLine::fromLine(line).code; }

int MemberPoints(const QString& line) { return GroupMemberLine::fromLine(line).points; }

int MemberLimitPoints(const QString& line) { return GroupMemberLine::fromLine(line).limitPoints; }

QString LineCode(const QString& line) { return line.left(10).trimmed(); }

// ---------------------------------------------------------------------------------------------
// GroupLimitHeader

QString GroupLimitHeader::toLine() const
{
    QString line = QString(std::max(depth, 0) * 4, u' ') + QStringLiteral("!@# ") + type
                   + QString::number(limit < 0 ? -limit : limit);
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
    QString rest = PadRight(Columns(requestLine, 18, 27), 10)
                   + PadRight(Columns(requestLine, 11, 15), 5) + Columns(requestLine, 17, 17);
    while (!rest.isEmpty() && rest.back().isSpace())
        rest.chop(1);
    return rest;
}

QString SubjectCatalogueLine::toLine() const
{
    QString line;
    line.reserve(80 + requestRest.size());
    line += PadRight(code, 10);
    line += u' ';
    line += PadRight(vTyp, 2);
    line += PadRight(v1Body, 3) + PadRight(v2Body, 3) + PadRight(vBody, 3);
    line += PadRight(v1EBody, 3) + PadRight(v2EBody, 3) + PadRight(vEBody, 3);
    line += semester;
    line += PadRight(vSemZac, 1);
    line += PadRight(vSemPoc, 1);
    line += PadRight(groupOrReserve, 1);
    line += PadRight(lzeOpakovat, 1);
    line += PadRight(papir, 1);
    line += kindClass;
    line += PadRight(bzp, 10);
    line += PadRight(bzpDny, 4);
    line += PadRight(cisPr, 7);
    line += PadRight(vyucovan, 1);
    line += PadRight(zapProOpak, 1);
    line += PadRight(fakulta, 5);
    line += PadRight(pocMax, 5);
    line += PadRight(atrPridBody, 1);
    line += PadRight(skupina, 1);
    line += Flag(otherSemesterListed);
    line += Flag(hasRequisites);
    line += requestedWithMark ? u'Y' : u'N';
    line += PadRight(atrBezBodu, 1);
    line += requestRest;
    return line;
}

SubjectCatalogueLine SubjectCatalogueLine::fromLine(const QString& line)
{
    auto col = [&](int from, int to) { return Columns(line, from, to).trimmed(); };
    SubjectCatalogueLine s;
    s.code = col(1, 10);
    s.vTyp = col(12, 13);
    s.v1Body = col(14, 16);
    s.v2Body = col(17, 19);
    s.vBody = col(20, 22);
    s.v1EBody = col(23, 25);
    s.v2EBody = col(26, 28);
    s.vEBody = col(29, 31);
    s.semester = ColumnChar(line, 32);
    s.vSemZac = col(33, 33);
    s.vSemPoc = col(34, 34);
    s.groupOrReserve = col(35, 35);
    s.lzeOpakovat = col(36, 36);
    s.papir = col(37, 37);
    s.kindClass = ColumnChar(line, 38);
    s.bzp = col(39, 48);
    s.bzpDny = col(49, 52);
    s.cisPr = col(53, 59);
    s.vyucovan = col(60, 60);
    s.zapProOpak = col(61, 61);
    s.fakulta = col(62, 66);
    s.pocMax = col(67, 71);
    s.atrPridBody = col(72, 72);
    s.skupina = col(73, 73);
    s.otherSemesterListed = ColumnChar(line, 74) == u'1';
    s.hasRequisites = ColumnChar(line, 75) == u'1';
    s.requestedWithMark = ColumnChar(line, 76) == u'Y';
    s.atrBezBodu = col(77, 77);
    s.requestRest = line.mid(77);
    return s;
}

}  // namespace lumo::engine
