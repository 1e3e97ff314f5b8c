/*
 * Turns the exam-part rows of one study into an overall result code and a four-character status.
 * StateExamFromParts drives the work: TallyStateExamParts folds the rows, in their order, into one
 * StateExamTally, ClassifyStateExam applies the faculty's rule to that tally when no committee
 * result exists, and StateExamStatus judges the tally together with the code finally chosen.
 * Grades are read by their first character alone. The functions share no state beyond the tally
 * they pass on.
 */
#include "engine/calc/StateExam.h"

#include "engine/averages/Averages.h"

#include "foundation/sql/_SqlBuild.h"
#include "foundation/util/_PROC_text.h"

namespace lumo::engine {

using namespace Qt::StringLiterals;

namespace {

// An empty text gives the null character, which matches no case label or range below, so a missing
// grade ends up as None, not passed and without points.
QChar FirstOf(const QString& text) { return text.isEmpty() ? QChar() : text.at(0); }

bool IsDefence(const QString& ztyp) { return ztyp == u"D" || ztyp == u"I"; }

// The mean of the weighted classes, (3G + 2V + E) / N, or with the failed results counted in
// (4F + 3G + 2V + E) / (N + F).
double Mean(const StateExamTally& t, bool withFailed)
{
    // Parts passed without a grade add nothing to the sum but still count in t.parts: one
    // excellent part and one such part give 1 / 2 = 0.5. The caller must make sure that t.parts is
    // above 0.
    const double sum = 3.0 * t.good + 2.0 * t.veryGood + t.excellent;
    // ClassifyStateExam calls this only when every part passed, so t.failed then holds earlier
    // attempts alone. One excellent part at attempt 2 gives (4 + 1) / (1 + 1) = 2.5.
    if (withFailed)
        return (4.0 * t.failed + sum) / (t.parts + t.failed);
    return sum / t.parts;
}

}  // namespace

bool IsClassifyingFaculty(const QString& faculty)
{
    return InStarList(faculty, QString::fromUtf16(kClassifyingFaculties));
}

ResultClass ResultClassOf(const QString& zvysl)
{
    switch (FirstOf(zvysl).unicode()) {
    case u'1':
    case u'A':
    case u'B':
        return ResultClass::Excellent;
    case u'2':
    case u'C':
        return ResultClass::VeryGood;
    case u'3':
    case u'D':
    case u'E':
        return ResultClass::Good;
    case u'4':
    case u'F':
        return ResultClass::Failed;
    case u'P':
    case u'S':
        return ResultClass::PassedWithoutGrade;
    default:
        return ResultClass::None;
    }
}

bool DefencePassed(const QString& zvysl)
{
    const QChar c = FirstOf(zvysl);
    return (c >= u'1' && c <= u'3') || (c >= u'A' && c <= u'E') || c == u'P' || c == u'S';
}

std::optional<int> PointsOf11230(const QString& zvysl)
{
    switch (FirstOf(zvysl).unicode()) {
    case u'1':
    case u'A':
        return 1;
    case u'B':
        return 2;
    case u'2':
    case u'C':
        return 3;
    case u'D':
        return 4;
    case u'3':
    case u'E':
        return 5;
    default:
        return std::nullopt;
    }
}

std::optional<QString> FinalFailureCode(const FinalFailureCounts& counts)
{
    // A failing part takes precedence over parts that have merely used up their attempts, so this
    // test has to come first.
    if (counts.failing > 0)
        return counts.faculty == u"11230" ? u"F"_s : u"4"_s;
    if (counts.notFulfilled > 0)
        return u"="_s;
    return std::nullopt;
}

StateExamTally TallyStateExamParts(const std::vector<StateExamPartRow>& rows,
                                   const QString& faculty, bool withParts)
{
    StateExamTally t;
    const bool points = faculty == u"11230";
    int lastPoints = 0;
    for (const StateExamPartRow& r : rows) {
        ++t.parts;
        switch (ResultClassOf(r.zvysl)) {
        case ResultClass::Excellent:
            ++t.excellent;
            break;
        case ResultClass::VeryGood:
            ++t.veryGood;
            break;
        case ResultClass::Good:
            ++t.good;
            break;
        case ResultClass::Failed:
            ++t.failed;
            break;
        case ResultClass::PassedWithoutGrade:
            ++t.passedWithoutGrade;
            break;
        case ResultClass::None:
            break;
        }
        bool ok = false;
        const int attempt = r.zpokus.trimmed().toInt(&ok);
        // An attempt that is empty or not a number adds nothing. A part failed at attempt 3 counts
        // three times: once by its class above and twice here.
        if (ok && attempt > 1)
            t.failed += attempt - 1;
        if (points) {
            // A result without points repeats the points of the part before it.
            lastPoints = PointsOf11230(r.zvysl).value_or(lastPoints);
            // Results "B", "P", "E" add 2, 2 and 5, so the sum is 9 over three parts. The row
            // order therefore affects the classification.
            t.pointSum += lastPoints;
        }
        if (IsDefence(r.ztyp)) {
            ++t.defences;
            if (DefencePassed(r.zvysl)) {
                ++t.passedDefences;
                // A pass discards the failure noted before it. A failed defence in a later row can
                // fill the text again, and the first one after the pass is kept.
                t.defenceText.clear();
            } else if (withParts && t.defenceText.isEmpty()) {
                t.defenceText = u","_s + SqlValue(r.zvysl) + u","_s + SqlDate(r.zdatum);
            }
        } else {
            // Counted beyond the ten lines kept below, so that StateExamStatus can tell that the
            // list was cut short.
            ++t.others;
            if (withParts && t.partLines.size() < 10)
                t.partLines << u","_s + SqlValue(r.zskr) + u","_s + SqlValue(r.zpovinn) + u","_s
                                   + SqlValue(r.zvysl) + u","_s + SqlDate(r.zdatum);
        }
    }
    return t;
}

std::optional<QString> ClassifyStateExam(const QString& faculty, const StateExamTally& t,
                                         bool numeric, const QString& installationCode)
{
    // allPassing also requires at least one part, which keeps the divisors in the rules below
    // above 0.
    if (!IsClassifyingFaculty(faculty) || !t.allPassing())
        return std::nullopt;
    const int E = t.excellent, V = t.veryGood, G = t.good, F = t.failed;
    auto byThresholds = [](double a) { return a > 2.5 ? u"3"_s : a > 1.5 ? u"2"_s : u"1"_s; };
    if (faculty == u"11130")
        return V + G == 0 ? u"1"_s : u"S"_s;
    if (faculty == u"11140") {
        // A quotient of equal whole numbers is exactly 1.0, so the comparison needs no tolerance.
        // A mean of exactly 2.5 gives "3" here, while byThresholds gives "2" for it.
        const double a = Mean(t, true);
        return a == 1.0 ? u"1"_s : a < 2.5 ? u"2"_s : u"3"_s;
    }
    if (faculty == u"11150") {
        if (numeric)
            return QString::number(RoundHalfAway(Mean(t, false)));
        // One excellent and two good parts give "3"; two excellent and one good give "2".
        return V + G == 0 ? u"1"_s : G > E ? u"3"_s : u"2"_s;
    }
    if (faculty == u"11160")
        return QString::number(RoundHalfAway(Mean(t, false)));
    if (faculty == u"11220")
        return E < V || G + F > 0 ? u"S"_s : u"1"_s;
    if (faculty == u"11230") {
        // The cast keeps the fraction for the rounding; whole-number division would drop it first.
        const int r = RoundHalfAway(static_cast<double>(t.pointSum) / t.parts);
        return r == 1 ? u"A"_s : r == 2 ? u"B"_s : r == 3 ? u"C"_s : r == 4 ? u"D"_s : u"E"_s;
    }
    if (faculty == u"11260") {
        // An earlier failed attempt rules out "1" even though the mean below ignores it: a single
        // excellent part at attempt 2 has the mean 1.0 and gets "2".
        if (V < 2 && G + F == 0)
            return u"1"_s;
        return Mean(t, false) < 2.5 ? u"2"_s : u"3"_s;
    }
    if (faculty == u"11410")
        return byThresholds(Mean(t, true));
    if (faculty == u"11510")
        return byThresholds(Mean(t, false));
    // 94000, 94110, 94120, 94900, 75900
    if (installationCode == u"94000")
        return G == 0 && V < 2 ? u"1"_s : G == 0 ? u"2"_s : u"3"_s;
    return QString::number(RoundHalfEven(Mean(t, false)));
}

QString StateExamStatus(const StateExamTally& t, const QString& code)
{
    QString status = u"0000"_s;
    // More than one defence outranks a failed one. No defence at all leaves "0".
    if (t.defences > 1)
        status[1] = u'2';
    else if (t.passedDefences < t.defences)
        status[1] = u'1';
    // The first matching condition wins, so more than ten parts hide a missing code. In the last
    // test the graded passes left after the passed defences must cover the other parts: 3 passes
    // less 1 defence cover 2 others, and the "0" stays.
    if (t.others > 10)
        status[2] = u'2';
    else if (code.isEmpty())
        status[2] = u'3';
    else if (t.excellent + t.veryGood + t.good - t.passedDefences < t.others
             || (t.others == 0 && t.passedDefences == 0))
        status[2] = u'1';
    return status;
}

StateExamOutcome StateExamFromParts(const QString& faculty, const QString& code,
                                    bool committeeFound, const std::vector<StateExamPartRow>& rows,
                                    QStringList* parts, bool numeric,
                                    const QString& installationCode)
{
    StateExamOutcome out;
    out.code = code;
    out.committeeFound = committeeFound;
    // Without a parts list the tally writes no texts, so defenceText stays empty as well.
    const StateExamTally t = TallyStateExamParts(rows, faculty, parts != nullptr);
    out.defenceCount = t.defences;
    out.defenceText = t.defenceText;
    if (!committeeFound)
        if (const auto c = ClassifyStateExam(faculty, t, numeric, installationCode))
            out.code = *c;
    // Needs the final code: run before the classification, it would report a missing code for a
    // result about to be found.
    out.status = StateExamStatus(t, out.code);
    if (parts) {
        *parts = t.partLines;
        // The tally keeps at most ten lines, so the list ends with exactly ten entries of four
        // values each.
        while (parts->size() < 10)
            parts->append(u", Null, Null, Null, Null"_s);
    }
    return out;
}

}  // namespace lumo::engine
