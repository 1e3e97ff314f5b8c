/*
 * Reads check terms from their text alone: picks out the year number and semester, steps a term
 * one year back, and builds the term of a study part. The year readers share one digit parser that
 * yields no value for unreadable text, and each caller turns that into 0 or into no year. Nothing
 * here keeps state apart from the clock read behind the one-argument length check.
 */
#include "engine/checks/CheckTerms.h"

namespace lumo::engine {

namespace {
bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The text as a whole number of ASCII digits (an optional sign as the database would read it is
// not a term's form, so none is taken).
std::optional<int> WholeNumber(QStringView text)
{
    // Nine digits is the longest text accepted, so the largest value, 999999999, fits an int and
    // the multiplication below cannot overflow.
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (!IsAsciiDigit(c))
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

bool InYearRange(std::optional<int> year) { return year && *year >= 1 && *year <= 20; }
}  // namespace

bool BeginsWithYearDigit(const QString& term)
{
    return !term.isEmpty() && term.front() >= u'1' && term.front() <= u'9';
}

bool IsStateExamTerm(const QString& term) { return term.startsWith(u"SZ"); }

int TermYearNumber(const QString& term)
{
    if (!BeginsWithYearDigit(term))
        return 0;
    qsizetype digits = 0;
    while (digits < term.size() && IsAsciiDigit(term.at(digits)))
        ++digits;
    return WholeNumber(QStringView(term).left(digits)).value_or(0);
}

CheckTerm CheckTerm::Parse(const QString& term)
{
    CheckTerm t;
    t.term = term;
    // The cut comes before the semester test, so "3ZBODY" becomes "3Z" and still reads as year 3,
    // semester 1.
    if (const qsizetype at = term.indexOf(u"BODY"); at >= 0) {
        t.term = term.left(at);
        t.pointsOnly = true;
    }
    if (BeginsWithYearDigit(t.term)) {
        if (t.term.endsWith(u'Z')) {
            t.semester = u'1';
            t.yearText = t.term.chopped(1);
        } else {
            t.semester = u'2';
            t.yearText = t.term;
        }
    }
    return t;
}

int CheckTerm::year() const { return WholeNumber(yearText).value_or(0); }

QString CheckTerm::oneYearBack() const
{
    const int y = year();
    // An unreadable year text counts as 0, so such a term also comes back unchanged.
    if (y < 2)
        return term;
    return QString::number(y - 1) + (semester == u'1' ? QStringLiteral("Z") : QString());
}

std::optional<int> YearOfTerm(const QString& term)
{
    // A term of digits alone is read whole: "21" is no year, not the year 2.
    if (const auto whole = WholeNumber(term))
        return InYearRange(whole) ? whole : std::nullopt;
    if (term.isEmpty())
        return std::nullopt;
    // One trailing character of whatever kind is dropped: "3A" gives 3, while "4BODY" leaves
    // "4BOD" and gives none.
    if (const auto chopped = WholeNumber(QStringView(term).chopped(1)); InYearRange(chopped))
        return chopped;
    return std::nullopt;
}

bool IsYearNumberTerm(const QString& term) { return InYearRange(WholeNumber(term)); }

StudyPartTerm YearSemesterLabel(bool previousPart, bool bySemester, int year,
                                const QString& semesterCode)
{
    StudyPartTerm out;
    out.label = bySemester ? QStringLiteral("semestr") : QStringLiteral("ročník");
    if (previousPart)
        out.label += QStringLiteral(" - 1");
    if (!bySemester) {
        const int y = year - (previousPart ? 1 : 0);
        if (y > 0)
            out.term = QString::number(y);
        return out;
    }
    bool ok = false;
    int c = semesterCode.trimmed().toInt(&ok);
    if (!ok)
        c = 0;
    // Code 21 for the part before gives c = 0 and so an empty term; a code that is not a number
    // ends at -20 or -21, also outside the range.
    c -= (previousPart ? 1 : 0) + 20;
    if (c >= 1 && c <= 22)
        out.term = QString::number((c + 1) / 2) + (c % 2 == 1 ? QStringLiteral("Z") : QString());
    return out;
}

CheckResult MaxLengthResult(const QDateTime& end, const QDateTime& now)
{
    return end > now ? CheckResult::Fulfilled : CheckResult::NotFulfilled;
}

CheckResult MaxLengthResult(const QDateTime& end)
{
    return MaxLengthResult(end, QDateTime::currentDateTime());
}

}  // namespace lumo::engine
