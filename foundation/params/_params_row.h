#pragma once
// One row of the parameter query turned into a faculty's record: the rules of _params_fields.h,
// the special cases, and the values the loader's side queries supply. No database access here;
// the loader reads the row and hands it over as column -> value.

#include "foundation/params/_params.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace lumo {

// How a column's value becomes a field's value. A NULL is a null variant or an empty text.
enum class ParamRule {
    Number,        // the text as a decimal integer; the argument when it is none (NULL included)
    Integer,       // the value as an integer, NULL 0
    OptInteger,    // the same; a missing column gives 0
    FlagA,         // true when the text is "A"
    OptFlagA,      // the same; a missing column gives false
    FlagT,         // true when the text is "T"
    Flag1,         // true when the text is "1"
    FlagInt1,      // true when the integer value is 1
    FlagPositive,  // true when the integer value is above 0
    FlagBool,      // the Boolean value of the column (a number: not 0; a text: T/Y/1 or F/N/0)
    Is,            // true when the text equals the argument
    NotEmpty,      // true when the text is not empty
    IsNull,        // true when the column is NULL
    Date,          // the date-time; NULL day 0
    DateText,      // the date as dd.mm.yyyy; NULL empty
    Char,          // the first character; for an empty text the argument, or character 0
    Text,          // the text as it stands
    Upper,         // the text in upper case
    Real,          // a real number in the program's format; 0 when it is not one
    RealIfSet,     // the real value when the column is not NULL; otherwise the field stays 0
    Special,       // filled by a rule of its own in ConvertParamsRow
    SideQuery,     // filled by the loader from a query of its own (see below)
    Fixed,         // not loaded in this system: stays 0, false or empty
};

// The row: column names in any case, each with the value the query gave (a text, a number, a
// date-time or NULL). A column the query does not have is absent.
class ParamsRow {
public:
    ParamsRow() = default;
    ParamsRow(std::initializer_list<std::pair<QString, QVariant>> values);
    void Set(const QString& column, const QVariant& value);
    bool Has(const QString& column) const;
    QVariant Value(const QString& column) const;  // a null variant when absent
    QString Text(const QString& column) const;    // empty when NULL or absent

private:
    QHash<QString, QVariant> values_;  // keys upper case
};

// A value that did not fit its field, or a column the row lacks. The field has taken the value a
// missing or NULL column gives.
struct ParamsProblem {
    QString field;
    QString column;
    QString value;  // the column's text
    bool missingColumn = false;
    // The line for the log, naming the faculty.
    QString Message(const QString& facultyCode) const;
};

// What the conversion needs beyond the row.
struct ParamsRowContext {
    bool creditCountCap5 = false;  // switch "21873-0": pmPocetZapocet may go up to 5 instead of 3
    QDate today;                   // for the default of uchD90 and uchDPodklady (today + 700)
    QString programDir;            // folder of the program, for pmExtGenerator
    // The grade code list ZVYSL: the coefficient KOEFZNAMKY as text, the Czech and the English
    // name of a code; empty when unknown. Unset functions count as empty.
    std::function<QString(const QString& code)> gradeCoefficient;
    std::function<QString(const QString& code)> gradeName;
    std::function<QString(const QString& code)> gradeNameEnglish;
};

struct ParamsRowResult {
    TParamsF params;
    QList<ParamsProblem> problems;
    // The row lacks a column the record needs: the query was not the parameter query, and the
    // load must not put this record in place.
    bool HasMissingColumns() const;
};

// The record of one row, from a zero-filled record: every field by its rule, then the special
// cases. A value that does not fit is listed in Problems and the field keeps what a NULL gives.
// The side-query fields (pmWebStazTypyPriloh, pmWVedouci2, pmSync*) stay empty or false.
ParamsRowResult ConvertParamsRow(const ParamsRow& row, const ParamsRowContext& context);

// The installation-wide enrolment year from the first row: the number in PaPavSkr, else in
// PaNoveZkSkr, else in PaAktSkr, else 2000.
quint16 EnrolmentYearFromRow(const ParamsRow& row);

// --- side queries
// ---------------------------------------------------------------------------------

// pmWebStazTypyPriloh from the CVALUEs of the WCONFIG rows staze_uc / typy_priloh of the faculty,
// ordered by CVALUE: each non-empty one between double quotes, joined by ",".
QString AttachmentTypesText(const QStringList& values);
// pmWVedouci2 from the CLEVEL1 values of the WCONFIG rows dipl_uc / vedouci2_studia, ordered:
// joined by "*" and enclosed in "*"; empty when there is none.
QString SecondSupervisorsText(const QStringList& levels);
// pmSyncOsob, pmSyncMail, pmSyncUcit, pmSyncExter from the identity-register row of the faculty
// (columns SYNCHRONIZOVAT_OSOBNI_UDAJE, PREPSAT_EMAIL, SYNCHRONIZOVAT_UCITNUM,
// SYNCHRONIZOVAT_PRIZNAK_EXTERNI), each true when it is "1".
void ApplyIdentityRegisterSync(TParamsF& params, const ParamsRow& registerRow);

// --- the field table ----------------------------------------------------------------------------

struct ParamFieldInfo {
    const char* field;
    const char* column;  // "" when several columns or none fill the field
    ParamRule rule;
};
// Every field of the record in order, with its column and rule.
const std::vector<ParamFieldInfo>& ParamFieldTable();
// The columns of the array fields and the grade conversion, in the order they are read.
QStringList SpecialParamColumns();

}  // namespace lumo
