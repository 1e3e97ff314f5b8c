#pragma once
// The merge script of the code-replacement window: the Oracle SQL that moves the data still
// current after a merge date from an old code of a code list to a new one, one statement a line,
// for somebody to check and run by hand. Each referring column gets an update limited to the data
// of the period after the merge (by the column's table), guarded against rows that would collide
// on a unique key; two tables get their own statements (the subject's guarantor in POVINN, the web
// roles of a unit in XXWEB).
//
// Every text here is plain: the key columns and the values are handed in, so the script is the
// same for the same input. Values are written as literals with their quotes doubled.

#include <QList>
#include <QString>
#include <QStringList>

namespace lumo {

inline constexpr char16_t kMergeScriptBusy[] = u"Slučování, prosím čekejte";
inline constexpr char16_t kMergeScriptSaved[] = u"Skript pro sloučení uložen v souboru ";
inline constexpr char16_t kMergeScriptFailed[] =
    u"Chyba, skript pro sloučení se nepodařilo sestavit.";
inline constexpr char16_t kMergeScriptSemester[] = u"Zadejte semestr";
inline constexpr char16_t kMergeScriptYearLabel[] = u"Akad. rok zániku původního kódu";

// The four values of the period: the merge date D "To_Date('dd.mm.yyyy', 'dd.mm.yyyy')", the year
// Y and the next year Y1 in single quotes, and the term YS (the year followed by the semester, 1
// winter, 2 summer) in single quotes.
struct TMergeScriptPeriod {
    QString date;
    QString year;
    QString nextYear;
    QString term;
};
TMergeScriptPeriod MergeScriptPeriod(const QString& date, int year, int semester);

// The three lines the script begins with.
QStringList MergeScriptHeader();
// The tables a script never touches.
bool IsScriptSkippedTable(const QString& table);
// The condition that limits a table's update to the data still current after the merge.
QString ScriptPeriodCondition(const QString& table, const TMergeScriptPeriod& period);
// A value as an Oracle literal: in single quotes, a quote inside doubled.
QString ScriptLiteral(const QString& value);

// One referring column as its work line holds it, with the other key columns of each unique key
// the column belongs to (the primary key first for the key flag "T", then each unique index).
struct TScriptColumn {
    QString table;
    QString column;
    QString keyFlag;
    QList<QStringList> uniqueKeys;
};

struct TScriptValues {
    QString oldCode;
    QString newCode;
    QString login;             // LoginUser: who the subject rows name as their last writer
    QString userOident;        // UserOident: who the copied web roles name
    bool removeRoles = false;  // "odebrat role z XXWEB vazané na původní kód"
    TMergeScriptPeriod period;
};

// The statements of one column (an attribute line is scripted on CZV_ATRIB.CHODNOTA1 limited to
// its attribute; the columns of OBOR beginning with STUPR hold the codes without their first
// character).
QStringList ScriptLinesForColumn(const TScriptColumn& column, const TScriptValues& values);

// "Sluc_" + old + "_" + new + ".txt", the codes kept to the characters a file name may safely hold.
QString MergeScriptFileName(const QString& oldCode, const QString& newCode);

}  // namespace lumo
