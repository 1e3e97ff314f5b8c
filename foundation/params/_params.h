#pragma once
// Faculty parameters and the process-wide values of the signed-in session.
//
// Every faculty has one parameter record TParamsF; the records of all faculties live in
// FacultyParamsList and are read through FacultyParams. A load builds a complete new list aside and
// puts it in place only when it succeeded, so a failed reload leaves the parameters in memory as
// they were. The fields are listed once, in _params_fields.h, with the columns and rules that fill
// them (see _params_row.h).

#include "foundation/session/_SessionGlobals.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace lumo {

// An array indexed First..Last as the record's arrays are (1..8, 1..20, '1'..'F', 'A'..'F').
// An index outside the range throws std::out_of_range.
template <typename T, int First, int Last>
class IndexedArray {
    static_assert(First <= Last);

public:
    static constexpr int kFirst = First;
    static constexpr int kLast = Last;

    T& operator[](int index) { return items_.at(offset(index)); }
    const T& operator[](int index) const { return items_.at(offset(index)); }
    T& operator[](QChar index) { return (*this)[static_cast<int>(index.unicode())]; }
    const T& operator[](QChar index) const { return (*this)[static_cast<int>(index.unicode())]; }
    void fill(const T& value) { items_.fill(value); }
    bool operator==(const IndexedArray&) const = default;

private:
    static std::size_t offset(int index)
    {
        if (index < First || index > Last)
            throw std::out_of_range("index outside the parameter array");
        return static_cast<std::size_t>(index - First);
    }
    std::array<T, static_cast<std::size_t>(Last - First + 1)> items_{};
};

using TextArray8 = IndexedArray<QString, 1, 8>;
using TextArray10 = IndexedArray<QString, 1, 10>;
using IntArray20 = IndexedArray<qint32, 1, 20>;
// Grade conversion by result character: '1' to '9' are numeric grades, 'A' to 'F' letter grades;
// the characters in between are unused and stay 0.
using GradeRealArray = IndexedArray<double, u'1', u'F'>;
using GradeTextArray = IndexedArray<QString, u'A', u'F'>;

// The value a freshly created record holds in a field: 0, false, empty, day 0.
template <typename T>
T ParamZero()
{
    return T{};
}
template <>
QDateTime ParamZero<QDateTime>();

// The settings of one faculty. Word fields are quint16, Byte quint8, Integer qint32, Char QChar,
// date-time QDateTime (day 0, 30.12.1899, for no date).
struct TParamsF {
#define LUMO_PARAM(type, field, column, rule, argument, standIn) type field = ParamZero<type>();
#include "foundation/params/_params_fields.h"
#undef LUMO_PARAM
};

// The faculty codes (PATAG, in the order loaded) with their records. The list owns its records.
class TFacultyParamsList {
public:
    void Add(const QString& code, TParamsF params);
    int Count() const { return static_cast<int>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    const QString& Code(int index) const { return items_.at(static_cast<std::size_t>(index)).code; }
    const TParamsF& At(int index) const
    {
        return items_.at(static_cast<std::size_t>(index)).params;
    }
    // The record of Code (compared without regard to case); for a code not in the list the first
    // record; nullptr for an empty list.
    const TParamsF* Find(const QString& code) const;

private:
    struct Item {
        QString code;
        TParamsF params;
    };
    std::vector<Item> items_;
};

// The code of the stand-in record used while PARAMS has no row.
inline const QString kDefaultParamsCode = QStringLiteral("99999");

// The stand-in record "99999".
TParamsF DefaultParamsRecord();

// The record of the faculty, as TFacultyParamsList::Find of the current list; nullptr before the
// first load. A pointer is good until the next load puts another list in place.
const TParamsF* FacultyParams(const QString& facultyCode);
// The current list; nullptr before the first load.
const TFacultyParamsList* FacultyParamsList();

// Puts the outcome of a parameter load in place. A list that was loaded replaces the current one
// at once; an empty one (PARAMS had no row) becomes the stand-in record "99999" alone. A failed
// load (nullopt) keeps the current list, and only when there is none yet installs the stand-in.
// Returns true when the loaded list was put in place.
bool InstallFacultyParams(std::optional<TFacultyParamsList> loaded);
// Drops the list (end of the session; tests).
void ResetFacultyParams();

// --- session globals
// --------------------------------------------------------------------------------- Written only on
// the main thread at the moments their setters give; read directly everywhere. The ones the
// start-up and the log need first are in _SessionGlobals.h.

inline QString DocumentsDir =
    QStringLiteral("/tmp/quorel/tmp/");  // folder for saved files, like WorkDir
inline bool DeveloperMode = false;       // developer login on the developer workstation
inline QString DbLogin;                  // database account of the session, upper case
inline QString UserOident;               // person id of the user (macro MUJOIDENT)
inline QString UserOidos;                // personal id of the user
inline QString InstallationCode;         // institution code (PITAG)
inline bool MultiFaculty = false;        // PIMULTI = "T"

// installation settings from PARINST
inline QString EnvironmentName;
inline bool TestInstallation = false;
inline QString AdminEmail;
inline QChar PersonMergeMode;  // "A": person merges allowed
inline bool OwnStayFields = false;
inline bool PointsByTotalFulfilment = false;
inline bool FulfilmentByRequisites = false;
inline bool BlockDepartmentEdits = false;
inline int DaysBeforeLimit = 97;
inline bool PersonalIdSessions = false;
inline bool DeveloperServer = false;

// "KETOL_ID-KROK=STAV" per row of KETOLREAL; a switch is on when its value is "A".
inline QStringList FeatureSwitches;
// The role lines of the sign-in.
inline QStringList RoleList;

inline QString CurrentFaculty;                     // chosen faculty: the macros' faculty record
inline int RoleId = 0;                             // chosen role; 0 while none
inline QString RoleRef;                            // macro MOJI
inline QString RoleUnit;                           // macro USTAV
inline QString RoleFaculty;                        // the role's faculty
inline int RoleMemoId = 0;                         // macro MOJEROLE
inline QString HTridaLimit = QStringLiteral("6");  // macro HTRIDA
// At installation 11000 the state-exam deadline dates are no longer computed after this date.
inline const QString StateExamDeadlineCutoff = QStringLiteral("30.9.2017");
inline bool AttribEnrolmentLimits = false;  // attribute enrolment limits apply to the role

inline bool SessionInitialized = false;  // the once-per-session start-up has run
inline bool StudyStateVExpired = false;  // code "V" of code list STAV is expired

// Installation-wide academic year for enrolment checks of requests without a year.
inline quint16 EnrolmentYearDefault = 1996;
// Enrolment limits of the current study programme, set per request.
inline quint8 MaxRepeatEnrolments = 0;
inline QChar RepeatEnrolmentRestricted;
inline QString DisplayLanguage = QStringLiteral("CZE");  // language of subject names

// --- small lookups
// ------------------------------------------------------------------------------------

// True for the owner accounts SYSDBA and STDOWNER (compared in upper case).
bool IsOwnerUser(const QString& userName);

// The module name of the running application: "lumo" for the identity "K", empty for another.
QString ProgramName(QChar appKind);
QString ProgramName();

// The walk over the calendar periods that decides the current semester of a student. Feed the
// period rows in the order of the period query (semester descending, end descending); Offer asks
// Matches (the student's count query of the row, false also when it fails) only when the row's
// outcome depends on it, and returns false when the walk stops at the row. Then Result gives "1",
// "2" or "3", or, when reading the periods failed, ResultAfterError.
class TSemesterWalk {
public:
    bool Offer(const QString& semester, const QDateTime& periodEnd, const QDateTime& now,
               const std::function<bool()>& matches);
    QString Result() const;
    QString ResultAfterError() const;

private:
    bool stopped_ = false;
    bool secondMatched_ = false;
    QDate secondEnd_;
    QDate firstEnd_;
    QDate today_;
};

// The end of a period taken up to a whole day: a value with a time of day counts as the next day.
QDate WholeDayEnd(const QDateTime& value);

}  // namespace lumo
