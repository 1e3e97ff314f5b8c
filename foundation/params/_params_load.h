#pragma once
// The database side of the faculty parameters: the load of every faculty's record from PARAMS, FAK
// and WCONFIG with the per-faculty lookups, the refresh the work loop runs, and the small name and
// calendar lookups that go with the parameters.
//
// A load reads everything into a new list and puts it in place only when it succeeded, so that a
// failed reload leaves the parameters in memory as they were (see InstallFacultyParams).

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace ora {
class TOraQuery;
}

namespace lumo {

struct TParamsF;

inline constexpr char16_t kParamsLoadFailed[] = u"Nepodařilo se načíst Parametry";
inline constexpr char16_t kParamsRefreshed[] = u"Aktualizace parametrů z PARAMS";
inline constexpr char16_t kIdentityRegisterTitle[] = u"TAV_Whois2Wib";
// The name a lookup gives for an id or code it cannot find: this text and the id.
inline constexpr char16_t kUnknownName[] = u"??? ";

// --- the code lists the load looks codes up in ---------------------------------------------------

// The code-list lookups of the load. Each gives an empty text for a code it does not know and
// swallows its errors. Unset functions count as empty answers.
struct TParamsCodeLists {
    // The value of Column in the row of Code of List.
    std::function<QString(const QString& list, const QString& code, const QString& column)>
        columnValue;
    // The Czech and the English name of Code in List.
    std::function<QString(const QString& list, const QString& code)> text;
    std::function<QString(const QString& list, const QString& code)> textEnglish;
};
// The lookups in use. They start as TableCodeLists(); the code-list service replaces them once it
// is in place, so that cached lists are not read again.
TParamsCodeLists& ParamsCodeLists();
// Lookups that read the list's own table by the normal column names (KOD, NAZEV, ANAZEV) on the
// program's session, one statement per question, the code as a bound value.
TParamsCodeLists TableCodeLists();

// --- the load ------------------------------------------------------------------------------------

// The parameter query in the dialect, one line per computed column.
QStringList FacultyParamsSql();

// (Re)loads every faculty's record and, on success, EnrolmentYearDefault. A query that cannot be
// opened is reported as "Nepodařilo se načíst Parametry" with the message (RunQuery) and leaves the
// records as they were (the stand-in record "99999" only when none were loaded yet); so does a row
// that lacks a column the record needs. A value that does not fit its field is reported, the field
// takes its default, and the load goes on. The side queries (WCONFIG lists, the identity register)
// swallow or report their errors as the fields' rules say and leave those fields at their
// defaults. True when the new records were put in place.
bool LoadFacultyParams();

// The work loop's refresh: LoadFacultyParams, LastParamsLoad := now, and "Aktualizace parametrů z
// PARAMS" in the log only when the load succeeded. The time is taken in either case, so that a
// failing load is tried again after the refresh period and not on every tick.
bool RefreshFacultyParams();

// --- name lookups --------------------------------------------------------------------------------
// Each runs on Query when given (its text replaced) or on a temporary query of the program's
// session, and swallows every error. Ids must be whole numbers: another text finds nothing.

// The name of a group of the new plan model (TV_SKUPINA): NAZEV, or ANAZEV when Lang is neither
// empty nor "CZE". Empty for an empty Id; "??? " + Id when there is no such group.
QString PlanGroupName(ora::TOraQuery* query, const QString& id, const QString& lang);
// The name of a state-exam group (SZSKUP): NAZEV only for Lang "CZE", ANAZEV for any other Lang,
// the empty one included. Empty for an empty Id; "??? " + Id when there is no such group.
QString StateExamGroupName(ora::TOraQuery* query, const QString& id, const QString& lang);

// The name and the faculty (PFAKULTA) of the subject's version valid in Year: the name in the
// language column (PCNAZEV for "CZE", PANAZEV for any other non-empty Lang) when it is not empty,
// else PNAZEV. Empty texts for an empty Code; "??? " + Code and no faculty when it is not found.
std::pair<QString, QString> SubjectNameAndFaculty(ora::TOraQuery* query, const QString& code,
                                                  const QString& lang, int year);
QString SubjectName(ora::TOraQuery* query, const QString& code, const QString& lang, int year);

// --- calendar lookups ----------------------------------------------------------------------------

// The latest academic year of the calendar entries of the kinds in EnumList (a parenthesised list
// of dialect literals, upper-cased here) that have begun, of Faculty when it is given. 0 when there
// is none; Default when the query fails.
quint16 LatestHarYear(const QString& faculty, const QString& enumList, quint16 defaultYear);

// The semester that runs for the student now: "1", "2" or "3" (none, or both at once). Reads the
// calendar periods of the kinds in EnumList of Year and Faculty that have begun, with the study
// filters of their HARFY rows, and asks for each period that decides whether the study (StudyId, a
// whole number) passes its filter. The filters are SQL conditions kept by the administrators in
// HARFY; they are the only text of this statement that does not come from the program.
QString CurrentSemesterOfStudent(const QString& faculty, const QString& enumList,
                                 const QString& year, const QString& studyId);

}  // namespace lumo
