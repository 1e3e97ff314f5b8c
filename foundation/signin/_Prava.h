#pragma once
// The rights record of one role. The rights live in ROLEPRAVA as name/value rows per role: a row
// named like one of the first 16 catalogue tables carries that table's row condition, the table
// name with "_PRREAD", "_PRWRITE", "_PRINSERT" or "_PRDELETE" grants an access bit, and the other
// rows are the named rights of the record. The one global instance UserRights holds the rights of
// the role chosen at sign-in.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>
#include <variant>

namespace ora {
class TOraQuery;
}

namespace lumo {

// The tables with a row condition and access bits: the first 16 keys of the table catalogue.
inline constexpr int kRightsTableCount = 16;

// Access bits of a table.
enum RecordRight : quint8 {
    rrRead = 1,
    rrWrite = 2,
    rrInsert = 4,
    rrDelete = 8,
};
using RecordRights = quint8;  // a set of RecordRight bits

struct TPrava {
    std::array<QString, kRightsTableCount> UFiltr;      // row condition per table (dialect SQL)
    std::array<QString, kRightsTableCount> UTextFiltr;  // its caption
    quint16 StudPolozkyCist = 0;
    quint16 StudPolozkyPsat = 0;
    std::array<RecordRights, kRightsTableCount> URec{};

    bool akStudUloz = false;
    bool akTiskUloz = false;
    bool akHromUloz = false;
    bool akStudHrom = false;
    bool akZkousHrom = false;
    bool akStudPostup = false;
    bool akRef2 = false;
    bool akKontrolaDiplom = false;
    bool akUchSpec = false;
    bool akUchZaplatil = false;
    bool akPojistovna = false;
    bool akPojistovnaKontrola = false;
    quint8 akStipendia = 0;
    bool akDuplicity = false;
    bool akMatrika = false;
    bool akTrmPraxe = false;
    bool akUcha = false;
    bool akDiplHrom = false;
    bool akNum = false;
    bool akParams = false;
    bool akPrihlStorno = false;
    bool akNovySkr = false;
    bool akHarmonogram = false;
    bool akFdoparam = false;
    QString akDruh4FDOP = QStringLiteral("*");
    bool akSpravceUziv = false;
    bool akSpravceXX = false;
    bool akImpoExpo = false;
    bool akSpravaDat = false;
    quint8 akSpecFunkce = 0;
    bool akLuMo = false;  // admits the role to this program
    bool akStat = false;
    quint8 akWWW = 0;
    bool akFakFis = false;    // derived from akSpecFunkce only
    bool akFakPodat = false;  // derived from akSpecFunkce only
    bool akPrepisFIS = false;
    bool akFakViews = false;
    bool akWWWUcitel = false;
    bool akWWWStudent = false;
    bool akStudUcit = false;
    bool akULoginy = false;
    bool akDoplnOIDOS = false;
    bool akUzivMuzeVse = false;
    bool akUBezOidos = false;
    bool akemaily = false;
    bool akPisemnosti = false;
    bool akPrichoziDok = false;
    quint8 akHTrida = 0;
    bool akLibSelect = false;
    bool akCreaSelect = false;
    quint8 akMetro = 0;
    bool akPoplProhl = false;
    bool akPoplOprav = false;
    bool akPoplZaloz = false;
    bool akPoplSpecOprav = false;
    bool akPoplGener = false;
    quint8 akUchPrezk = 0;
    bool akDeduplNavrh = false;
    bool akDeduplSchval = false;
    quint8 akSPrezkumy = 0;
    quint8 akDP = 0;
    bool akHromAtrPovinn = false;
    quint8 akOsFoto = 0;
    quint8 akZdravOmez = 0;
    bool akDeduplStNavrh = false;
    bool akDeduplStSchval = false;
    bool akAdminFT = false;
    bool akFakTabCreate = false;
    bool akFakTabRead = false;
    bool akFakTabWrite = false;

    bool operator==(const TPrava&) const = default;
};

// The rights of the role chosen at sign-in.
extern TPrava UserRights;

// Every text of UFiltr and UTextFiltr empty, every access set empty, every number and flag 0 or
// false, akDruh4FDOP "*".
void ClearRights(TPrava& rights);
void ClearRights();

// A named right is a flag (on exactly for the value "1"), a byte (a decimal 0..255, anything else
// 0) or a text taken unchanged.
using RightField = std::variant<bool TPrava::*, quint8 TPrava::*, QString TPrava::*>;

struct NamedRight {
    QStringView name;  // the field name; its row carries it in upper case
    RightField field;
};

// The named rights that rows set, in the order of the record (akFakFis and akFakPodat are only
// derived and are not among them).
const QList<NamedRight>& NamedRights();

// One row of ROLEPRAVA; NULL columns are empty texts.
struct RightsRow {
    QString PRNAZEV;
    QString PRHODNOTA;
    QString PRTEXT;
};

// The restriction of the row conditions to the current faculty.
struct FacultyRestriction {
    bool restricted = false;   // the role's rights are limited to the chosen faculty
    QString currentFaculty;    // the chosen faculty
    QString installationCode;  // the institution
};

// The row-condition column of a faculty in one of the 16 tables ("SFAK2"/"UFAK2" for a second
// referent, DIPL only at installation 11000); empty when the table has none.
QString FacultyColumn(int table, bool akRef2, const QString& installationCode);

// Adds one row to the record (table condition, access bit or named right).
void ApplyRightsRow(TPrava& rights, const RightsRow& row);
// The special-function rights from akSpecFunkce (or akSpecFunkce from them when it is 0).
void DeriveSpecialFunctions(TPrava& rights);
// Puts the faculty condition in front of every faculty table's condition; an old condition is kept
// in parentheses, so an "or" in it cannot let other faculties' rows through.
void RestrictToFaculty(TPrava& rights, const FacultyRestriction& restriction);

// The rights record of a role from the rows its rights query returned: cleared, every row applied,
// the special functions derived, and the faculty restriction put on.
TPrava RightsFromRows(const QList<RightsRow>& rows, const FacultyRestriction& restriction);

// The rights query of a role, dialect text with the role id as the parameter kRoleIdParameter.
QStringList RoleRightsSql();
inline constexpr QStringView kRoleIdParameter = u"PRID";
// The role id as the number the query binds; none for a text that is not an integer (such a role
// has no rights).
std::optional<qint64> RoleIdValue(const QString& roleId);

// Fills UserRights for the role from its ROLEPRAVA rows, read on Query (its text is replaced; it is
// closed afterwards). FacultyRestricted limits the row conditions to CurrentFaculty unless that is
// the whole institution (InstallationCode). True when the rights query could be opened; a failure
// is reported through RunQuery and leaves the cleared record, as does a role id that is not a
// number (no statement is run for it).
bool LoadRoleRights(ora::TOraQuery& query, const QString& roleId, bool facultyRestricted);

}  // namespace lumo
