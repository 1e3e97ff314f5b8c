/*
 * Turns finished findings into verdicts and pairs of report lines, one Czech and one English.
 * Points, dates, limits and the lines of a group evaluation come in as plain values, and names are
 * looked up through the ItemNames interface, so no query is written here. The lines leave through
 * the ReportPair, the notes through two string lists. Where a check has details, its verdict line
 * is added first and the details follow. No function keeps changing state between calls.
 */
#include "engine/kinds/SubjectChecks.h"

#include "engine/core/StudyLines.h"

#include "foundation/util/_StrUtil.h"

#include <QRegularExpression>

namespace lumo::engine {

using namespace Qt::StringLiterals;

namespace {

QString N(int n) { return QString::number(n); }

// The leading blanks of a line.
QString Indentation(const QString& line)
{
    // A line of blanks alone is returned whole, and an empty line gives an empty string, because
    // the size is tested before the character is read.
    qsizetype i = 0;
    while (i < line.size() && line.at(i).isSpace())
        ++i;
    return line.left(i);
}

struct Heading {
    QString czech;
    QString english;
};

// The code and its name as the verdict line shows them.
Heading ItemHeading(const QString& code, ItemNames& names)
{
    // The two patterns cannot both match: "-12" has the dash and is a state-exam group, "12" is a
    // plan group. Both are shown as "#12", so the heading alone does not tell them apart except by
    // the name. Any other code, such as one with letters, is shown unchanged as a subject.
    static const QRegularExpression stateExamGroup(u"^\\-[0-9]+$"_s);
    static const QRegularExpression planGroup(u"^[0-9]+$"_s);
    if (stateExamGroup.match(code).hasMatch()) {
        const QString id = code.mid(1);
        return {u'#' + id + u' ' + names.stateExamGroup(id, false),
                u'#' + id + u' ' + names.stateExamGroup(id, true)};
    }
    if (planGroup.match(code).hasMatch())
        return {u'#' + code + u' ' + names.planGroup(code, false),
                u'#' + code + u' ' + names.planGroup(code, true)};
    return {code + u' ' + names.subject(code, false), code + u' ' + names.subject(code, true)};
}

// What a limit header of the group evaluation says: obtained against the limit, with the unit.
void HeaderLines(const QString& line, const GroupLimitHeader& header, int pointsReached,
                 const ReportPair& report)
{
    const int limit = header.limit;
    // A header that carries its own sum wins; the points of the whole verdict stand in when it has
    // none.
    const int obtained = header.sum.value_or(pointsReached);
    // The arg calls bind to the literal before the concatenation, so the indentation is never
    // searched for placeholders.
    QString czech = Indentation(line) + u"     získáno: %1 (má mít %2)"_s.arg(obtained).arg(limit);
    QString english = u"     %1  obtained (should have %2)"_s.arg(obtained).arg(limit);
    // The unit is chosen by the type letter and its grammatical form by the limit, not by the
    // points obtained. English has one plural, so its word is passed for both Czech plural forms.
    // An unlisted type leaves the line without a unit.
    switch (header.type.unicode()) {
    case u'B':
        czech += u' ' + CzechPlural(limit, u"bod"_s, u"body"_s, u"bodů"_s);
        english += u' ' + CzechPlural(limit, u"point"_s, u"points"_s, u"points"_s);
        break;
    case u'K':
        czech += u' ' + CzechPlural(limit, u"kredit"_s, u"kredity"_s, u"kreditů"_s);
        english += u' ' + CzechPlural(limit, u"credit"_s, u"credits"_s, u"credits"_s);
        break;
    case u'P':
        czech += u' ' + CzechPlural(limit, u"předmět"_s, u"předměty"_s, u"předmětů"_s);
        english += u' ' + CzechPlural(limit, u"subject"_s, u"subjects"_s, u"subjects"_s);
        break;
    default:
        break;
    }
    report.add(czech, english);
}

}  // namespace

// --- kind "A" ---------------------------------------------------------------------------------------

void YearPointsLines(int year, int gathered, int required, std::optional<DaySerial> reached,
                     const QString& czechSuffix, const QString& englishSuffix,
                     const ReportPair& report)
{
    // Reaching the required points exactly is enough: 40 gathered against 40 required is
    // fulfilled.
    const bool fulfilled = gathered >= required;
    // The day is turned into text in both cases but shown only in the fulfilled line; a missing
    // day goes in as 0.
    const QString dateText = DateText(reached.value_or(0));
    const QString czech = fulfilled ? u"Splněno "_s + dateText : u"NESPLNĚNO"_s;
    const QString english = fulfilled ? u"Fulfilled "_s + dateText : u"FAILED"_s;
    report.add(czech + u": získano za "_s + N(year) + u". ročník "_s + N(gathered) + u" (má mít "_s
                   + N(required) + czechSuffix + u')',
               english + u": "_s + N(gathered) + u" obtained for the year "_s + N(year)
                   + u" (should have "_s + N(required) + englishSuffix + u')');
}

// --- kinds "L", "M", "N", "P" -----------------------------------------------------------------------

QString ReportMemberCode(const QString& line)
{
    // "\s" of the pattern is ASCII white space only.
    static const QRegularExpression member(
        u"^[ \\t\\n\\r\\f\\v]*(([A-Z0-9]{1,2})[ \\t\\n\\r\\f\\v])?(([0-9]{1,3})[ \\t\\n\\r\\f\\v])?"
        "([A-Z0-9#]+)([ \\t\\n\\r\\f\\v]+[^ \\t\\n\\r\\f\\v]+.*)?$"_s);
    // Up to two short prefixes may stand before the code, each followed by a single blank. In "A
    // 12 ABC123 Name" they take "A " and "12 ", and group 5 is "ABC123". In "AB Intro" the prefix
    // reading fails on the lower-case letters, so the match falls back to "AB" as the code itself.
    // Adding a bracket pair to the pattern before the code would shift the group number.
    const QRegularExpressionMatch m = member.match(line);
    return m.hasMatch() ? m.captured(5) : line.trimmed();
}

void SubjectItemLines(const QString& code, const ItemVerdict& verdict,
                      const QStringList& groupReport, bool listMembers, ItemNames& names,
                      const ReportPair& report)
{
    const Heading heading = ItemHeading(code, names);
    if (verdict.fulfilled) {
        // A fulfilled item may have no known day; the question marks keep the shape of a date.
        const QString dateText = verdict.date ? DateText(*verdict.date) : u"??.??.????"_s;
        report.add(u"Splněno: "_s + heading.czech + u' ' + dateText,
                   u"Fulfilled: "_s + heading.english + u' ' + dateText);
        // Limit headers and members are left out once the item is fulfilled, but the "!!!" lines
        // must still reach the reader. They go unchanged into both languages.
        for (const QString& line : groupReport)
            if (line.startsWith(u"!!!"))
                report.add(line, line);
        return;
    }
    report.add(u"NESPLNĚNO: "_s + heading.czech, u"FAILED: "_s + heading.english);
    // The order of the tests matters: a "!!!" line is passed on before it can be parsed as a
    // header, and a header is taken out before the rest counts as member lines. Without
    // listMembers the remaining lines are dropped.
    for (const QString& line : groupReport) {
        if (line.startsWith(u"!!!")) {
            report.add(line, line);
        } else if (const std::optional<GroupLimitHeader> header = GroupLimitHeader::parse(line)) {
            HeaderLines(line, *header, verdict.pointsReached, report);
        } else if (listMembers) {
            const QString member = ReportMemberCode(line);
            report.add(u' ' + line + u' ' + names.subject(member, false),
                       u' ' + line + u' ' + names.subject(member, true));
        }
    }
}

// --- kind "R" ---------------------------------------------------------------------------------------

CheckResult CheckYearCompleted(int studyYear, int year, const ReportPair& report)
{
    // The comparison is strict because the current year of study is not finished yet: a student in
    // year 3 has completed year 2 but not year 3.
    if (year < studyYear) {
        report.add(u"Splněno: absolvoval "_s + N(year) + u". ročník"_s,
                   u"Fulfilled: year "_s + N(year) + u" completed"_s);
        return CheckResult::Fulfilled;
    }
    report.add(u"NESPLNĚNO: neabsolvoval "_s + N(year) + u". ročník"_s,
               u"FAILED: year "_s + N(year) + u" not completed"_s);
    return CheckResult::NotFulfilled;
}

// --- kinds "V" and "W" ------------------------------------------------------------------------------

void NoLargeGroupLimitsLine(const QString& code, const ReportPair& report)
{
    report.add(u"!!! V kontrole \""_s + code + u"\" nejsou zadány body pro splnění"_s,
               u"!!! The number of credits/points for the fulfilment of the check for \""_s + code
                   + u"\" has not been set"_s);
}

CheckResult LargeGroupVerdict(const QString& code, const QString& czechName,
                              const QString& englishName, int sum, const LargeGroupLimits& limits,
                              const ReportPair& report)
{
    // Each bound begins with its own blank, so limits 20 and 30 read " minimum = 20 maximum = 30"
    // straight after the colon. A bound not above 0 is neither shown here nor tested below.
    QString bounds;
    if (limits.minimum > 0)
        bounds += u" minimum = "_s + N(limits.minimum);
    if (limits.maximum > 0)
        bounds += u" maximum = "_s + N(limits.maximum);
    const QString czech = u"získáné body: "_s + N(sum) + u" (má mít:"_s + bounds + u')';
    const QString english = u"obtained points: "_s + N(sum) + u" (should have at"_s + bounds + u')';

    const QString failedCz = u"NESPLNĚNO: "_s + code + u' ' + czechName;
    const QString failedEn = u"FAILED: "_s + code + u' ' + englishName;
    // Both limits are inclusive: with 20 and 30, a sum of 18 is too few, 20 and 30 pass, and 31 is
    // too many. The minimum is tested first, and each failure returns at once, so one reason is
    // reported.
    if (limits.minimum > 0 && sum < limits.minimum) {
        report.add(failedCz, failedEn);
        report.add(u"     málo bodů - "_s + czech, u"     too few points - "_s + english);
        return CheckResult::NotFulfilled;
    }
    if (limits.maximum > 0 && sum > limits.maximum) {
        report.add(failedCz, failedEn);
        report.add(u"     moc bodů - "_s + czech, u"     too many points - "_s + english);
        return CheckResult::NotFulfilled;
    }
    report.add(u"Splněno: "_s + code + u' ' + czechName,
               u"Fulfilled: "_s + code + u' ' + englishName);
    report.add(u"     "_s + czech, u"     "_s + english);
    return CheckResult::Fulfilled;
}

// Walks both lists once with a single position that moves forward only. For the subject's {A, B,
// C} and the group's {A, C}, A is found at 0, B is skipped, C is found at 2, and the result is
// true. With the group as {C, A}, C uses up the list and A is not found, hence the need for the
// same order on both sides. A group without attributes gives true.
bool CarriesAttributes(const QStringList& subjectAttributes, const QStringList& groupAttributes)
{
    // Both are ordered: the group's must appear among the subject's in their order.
    qsizetype at = 0;
    for (const QString& attribute : groupAttributes) {
        while (at < subjectAttributes.size() && subjectAttributes.at(at) != attribute)
            ++at;
        if (at == subjectAttributes.size())
            return false;
        // Steps past the match, so an attribute listed twice in the group needs two entries in the
        // subject.
        ++at;
    }
    return true;
}

// --- kinds "X" and "Y" ------------------------------------------------------------------------------

void AddCheckNotes(QChar kind, const QString& note, const QString& englishNote,
                   QStringList& englishNotes, QStringList& czechNotes)
{
    // The Czech entry is added even for an empty note, as the bare letter, while an empty English
    // note adds nothing. The two lists can therefore differ in length and must not be paired by
    // index.
    czechNotes.append(kind + note);
    if (!englishNote.isEmpty())
        englishNotes.append(kind + englishNote);
}

}  // namespace lumo::engine
