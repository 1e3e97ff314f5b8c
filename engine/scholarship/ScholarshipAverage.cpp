/*
 * Supplies what the scholarship average needs besides its own statements: a faculty's fixed rule
 * text, the kinds composed from it, and what the study history says about the decisive and the
 * previous year. ScholarshipYearNotes turns the facts it finds into notes as the faculty's
 * settings ask, and its stateText later steers the choice of the period. History rows are matched
 * by year of study, and those whose year is not a number are passed over.
 */
#include "engine/scholarship/ScholarshipAverage.h"

#include "foundation/params/_params.h"

#include <set>
#include <utility>

namespace lumo::engine {

using namespace Qt::StringLiterals;

namespace {

struct FacultyRule {
    const char16_t* faculty;
    const char16_t* rule;
};
// The texts are read by position, so a character added or lost shifts the rules behind it. The
// text of 11230 has V at 1, A at 11 and 1 at 15: weighted, the previous academic year, a bachelor
// study used when found.
constexpr FacultyRule kRules[] = {
    {u"11110", u"N001000145R00001000"}, {u"11120", u"N012060142R00001000"},
    {u"11130", u"N010000060R00031100"}, {u"11140", u"N000000000R11501000"},
    {u"11150", u"N002000142R00001100"}, {u"11160", u"N000050000R00010000"},
    {u"11210", u"N001000147R00001000"}, {u"11220", u"V000000144R00001110"},
    {u"11230", u"V000030000A00011000"}, {u"11240", u"V001000000A00001000"},
    {u"11260", u"V000000000R00011000"}, {u"11270", u"N002050000R00011000"},
    {u"11280", u"N000000142R15001010"}, {u"11310", u"N012058142R15020000"},
    {u"11320", u"V010060143100010000"}, {u"11410", u"N000060000R00001001"},
    {u"11510", u"N002060000R00021000"},
};

// One note rule: nothing for 0, the "nepocitat" note for 1, the "resit individualne" note for 2.
void Note(YearNotes& out, int setting, const QString& fact)
{
    if (setting == 1) {
        out.notes += fact + u" - nepocitat#"_s;
    } else if (setting == 2) {
        out.notes += fact + u" - resit individualne#"_s;
        // Set here and not reset by later notes, so one such fact marks the whole result.
        out.individual = true;
    }
}

}  // namespace

QString ScholarshipRule(const QString& faculty)
{
    for (const FacultyRule& r : kRules)
        if (faculty == QStringView(r.faculty))
            return QString::fromUtf16(r.rule);
    // Passed on as the input's rule, the empty text makes ScholarshipAverage stop with
    // kMissingInput.
    return {};
}

ScholarshipKinds ScholarshipAverageKinds(const QString& faculty, int recognised, int fourths,
                                         bool withCreditExams)
{
    ScholarshipKinds k;
    // recognised carries two switches: 2 and 3 act on the points, 1 and 3 on the average.
    k.sumKind = recognised == 2 || recognised == 3 ? 1003 : 1002;
    // The parts are added so that they stay apart as digits: 11210 with recognised 1, fourths 2
    // and no credit exams gives 2200 + 10 + 1 = 2211.
    int kind = fourths * 100 + (recognised == 1 || recognised == 3 ? 2000 : 3000);
    if (ScholarshipRule(faculty).startsWith(u'N'))
        kind += 10;
    if (faculty == u"11220")
        kind += 2;
    if (!withCreditExams)
        kind += 1;
    k.averageKind = kind;
    return k;
}

int CountHistYearGroups(const std::vector<HistRow>& history, int yearOfStudy,
                        std::optional<int> academicYearBefore, const QString& subtype)
{
    std::set<std::pair<QString, QString>> groups;
    for (const HistRow& h : history) {
        if (h.htyp != u"S")
            continue;
        bool ok = false;
        // toInt gives 0 for text that is not a number, so without ok such a row would match year
        // 0.
        if (h.hroc.trimmed().toInt(&ok) != yearOfStudy || !ok)
            continue;
        if (academicYearBefore) {
            const int skr = h.hskr.trimmed().toInt(&ok);
            if (!ok || skr >= *academicYearBefore)
                continue;
        }
        if (!subtype.isEmpty() && h.hpodtyp.trimmed() != subtype)
            continue;
        // The set counts a pair once, however many changes it has. Year 2 with two rows in 2005
        // and one in 2006 gives 2, or 1 when limited to before 2006.
        groups.insert({h.hskr.trimmed(), h.hroc.trimmed()});
    }
    return static_cast<int>(groups.size());
}

Fallible<YearNotes> ScholarshipYearNotes(HistorySource& source, int sident, int year,
                                         const TParamsF& params, const QDateTime& decision)
{
    std::optional<StudyRow> study;
    std::vector<HistRow> history;
    try {
        study = source.study(sident);
        history = source.history(sident);
    } catch (const std::exception& e) {
        return Fallible<YearNotes>::Failure(u"Nelze načíst historii studia: "_s + ErrorTextOf(e));
    }
    if (!study)
        return Fallible<YearNotes>::Failure(u"Studium neexistuje: "_s + QString::number(sident));

    YearNotes out;
    const QString plan = StudyValueOn(*study, history, u'I', decision);
    if (!plan.isEmpty())
        Note(out, params.pmPSRDisp, u"RD: studuje ISP"_s);
    const QString state = StudyValueOn(*study, history, u'S', decision);
    if (state == u"O") {
        out.stateText = u"O"_s;
        Note(out, params.pmPSRDopak, u"RD: opakuje"_s);
    }
    if (state == u"R") {
        // One earlier academic year with a row in the same year of study is enough for the note on
        // two or more years.
        if (CountHistYearGroups(history, year, params.pmAktSkr) >= 1)
            Note(out, params.pmPSRDrozlozeno, u"RD: rozklada 2 a vice let"_s);
        else
            Note(out, params.pmPSRDrozlozeno1rok, u"RD: rozklada 1. rokem"_s);
    }
    // A repeated or spread year has its note above, so the long stay is noted only when neither
    // applies.
    if (!state.startsWith(u'O') && !state.startsWith(u'R')
        && StudyValueOn(*study, history, u'D', decision) == u"1")
        Note(out, params.pmPSRDdelsi, u"RD: studuje stejny usek vic jak rok"_s);

    const int previous = year - 1;
    if (previous >= 1) {
        const QString p = QString::number(previous);
        const QString isp = YearOfStudyFeatureOf(*study, history, u'I', p);
        // A text with "Chyba:" goes into the notes whatever the setting, and leaves individual as
        // it is.
        if (!isp.isEmpty() && isp.contains(u"Chyba:"))
            out.notes += u"PU: "_s + isp + u" - nejasny PU"_s;
        else if (!isp.isEmpty())
            Note(out, params.pmPSPUisp, u"PU: studoval ISP ("_s + isp + u")"_s);
        const QString repeat = YearOfStudyFeatureOf(*study, history, u'O', p);
        if (!repeat.isEmpty()) {
            Note(out, params.pmPSPUopak, u"PU: opakoval PU"_s);
            // stateText has room for one value. An "O" already there gives way only when both
            // settings are 0, the case in which ScholarshipAverage takes the period from this
            // text.
            if (out.stateText.isEmpty()
                || (out.stateText == u"O" && params.pmPSPUopak == 0 && params.pmPSPUopakPoc == 0))
                out.stateText = repeat;
        }
        if (YearOfStudyFeatureOf(*study, history, u'R', p) == u"R") {
            const int spread = CountHistYearGroups(history, previous, std::nullopt, u"R"_s);
            if (spread > 1)
                Note(out, params.pmPSPUrozlozeno, u"PU: rozkladal PU 2 a vice let"_s);
            else if (spread == 1)
                Note(out, params.pmPSPUrozlozeno1rok, u"PU: rozkladal PU 1 rok"_s);
        }
        if (YearOfStudyFeatureOf(*study, history, u'D', p) == u"D")
            Note(out, params.pmPSPUdelsi,
                 u"PU: studoval PU 2 a vice let, nerozkladal/neopakoval"_s);
    }
    return out;
}

YearDates YearOfStudyDates(const std::vector<HistRow>& history, int year,
                           const QDateTime& defaultStart, const QDateTime& defaultEnd)
{
    const auto firstOf = [&history](int y) -> std::optional<QDateTime> {
        for (const HistRow& h : history) {  // in the order of HDATUM, HID
            bool ok = false;
            // The first match wins, so the result depends on the rows being sorted. A first-year
            // student leads to a search for year 0, which unreadable text would match without ok.
            if (h.htyp == u"S" && h.hroc.trimmed().toInt(&ok) == y && ok)
                return h.hdatum;
        }
        return std::nullopt;
    };
    YearDates d;
    d.start = firstOf(year).value_or(defaultStart);
    const std::optional<QDateTime> next = firstOf(year + 1);
    // Start and end fall back to their defaults separately. If the next year begins on 25
    // September, this one ends on the 24th, even when its own start was not found.
    d.end = next ? AddDays(*next, -1) : defaultEnd;
    return d;
}

}  // namespace lumo::engine
