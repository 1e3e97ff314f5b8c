#pragma once
// Check terms: a year or semester number ("3", "3Z" for the winter semester of year 3), "ABS", the
// state-exam codes beginning with "SZ", a term followed by "BODY" (only the credit checks), and
// "@PREDM" (every check of a plan). How a term is read, the term of a study part, and the result of
// the maximum study length.

#include "engine/core/CheckResult.h"

#include <QChar>
#include <QDateTime>
#include <QString>

#include <optional>

namespace lumo::engine {

// The term "S~!@#": the conditions of all state-exam parts.
inline constexpr char16_t kAllStateExamPartsTerm[] = u"S~!@#";
// The term that loads every check of a plan whatever its term.
inline constexpr char16_t kAllChecksTerm[] = u"@PREDM";

// The year number of a term: its leading digits (so "10" to "20" are years 10 to 20, not 1 and 2),
// before a trailing "Z" or "BODY"; 0 when the term does not begin with a digit from 1 to 9 or its
// digits make no whole number.
int TermYearNumber(const QString& term);

// A term as the definitions loader reads it.
struct CheckTerm {
    QString term;             // without "BODY" and what follows it
    bool pointsOnly = false;  // the term held "BODY": only the credit checks count
    QString yearText;         // the year number as written; empty unless the term begins with 1-9
    QChar semester;  // "1" for a term ending with "Z", else "2"; null without a year number

    static CheckTerm Parse(const QString& term);
    bool hasYear() const { return !yearText.isEmpty(); }
    // The year number (0 when the year text is no whole number).
    int year() const;
    // The term one year back ("3" -> "2", "3Z" -> "2Z", "11" -> "10"), as the faculty-11210 relief
    // checks a year against the checks of the year before it; the term itself below year 2.
    QString oneYearBack() const;
};

// The year of a year term: the term, or (for a term that is not all digits) the term without its
// last character, as a whole number from 1 to 20 ("3", "3Z", "12"); none for any other term ("ABS",
// "SZA", "4BODY", "0", "21").
std::optional<int> YearOfTerm(const QString& term);
// Whether the term itself is a whole number from 1 to 20 ("3", not "3Z").
bool IsYearNumberTerm(const QString& term);
// Whether the term begins with a digit from 1 to 9.
bool BeginsWithYearDigit(const QString& term);
// Whether the term is a state-exam term ("SZ", "SZA", ...).
bool IsStateExamTerm(const QString& term);

// The check term of a study part and its label: by year "ročník", by semester "semestr", followed
// by " - 1" for the part before. By year the term is the year (less one for the part before), empty
// when that is not above 0. By semester the code less 20 (less one more for the part before), c,
// gives for c from 1 to 22 the year (c + 1) div 2 followed by "Z" for an odd c (code 21 "1Z", 22
// "1", 42 "11"); any other code an empty term.
struct StudyPartTerm {
    QString term;
    QString label;
};
StudyPartTerm YearSemesterLabel(bool previousPart, bool bySemester, int year,
                                const QString& semesterCode);

// "S" while the end of the maximum study length lies after `now`, otherwise "N".
CheckResult MaxLengthResult(const QDateTime& end, const QDateTime& now);
CheckResult MaxLengthResult(const QDateTime& end);

}  // namespace lumo::engine
