/*
 * Builds the rights record of a role from its name/value rows and publishes it as the global
 * record. The rows are read completely, applied one by one to a fresh record, then completed by
 * two steps that depend on all rows: the special-function fields are reconciled, and faculty
 * conditions are put in front of the row conditions. The global is cleared before anything can
 * fail and replaced only by a finished record, so a failed load leaves no rights of an earlier
 * role behind.
 */
#include "foundation/signin/_Prava.h"

#include "foundation/catalog/_FlistTB.h"
#include "foundation/params/_params.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/sql/_SqlDialect.h"

#include "platform/db/OraQuery.h"

#include <limits>
#include <type_traits>

namespace lumo {

TPrava UserRights;

namespace {

// A decimal integer with an optional sign, blanks around it allowed; none for anything else.
std::optional<qint64> DecimalInteger(const QString& text)
{
    // The digits are checked by hand, so the accepted form is fixed here: " +12 " gives 12, while
    // "1 2", "1.5", a lone "-" and blank text give none. The later conversion can then fail only
    // for a number outside 64 bits.
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    if (i == t.size())
        return std::nullopt;
    for (int j = i; j < t.size(); ++j) {
        if (t[j] < u'0' || t[j] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 v = t.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

// A value that does not fit the field is 0; it is never wrapped into a different right.
template <typename T>
T FittingValue(const QString& text)
{
    const std::optional<qint64> v = DecimalInteger(text);
    // For a byte field "257" gives 0, whereas a bare cast would have turned it into 1. Negative
    // numbers and non-numbers also end as 0, the same as no right.
    if (!v || *v < 0 || *v > static_cast<qint64>(std::numeric_limits<T>::max()))
        return 0;
    return static_cast<T>(*v);
}

struct AccessSuffix {
    QStringView suffix;
    RecordRight bit;
};

constexpr AccessSuffix kAccessSuffixes[] = {
    {u"_PRREAD", rrRead},
    {u"_PRWRITE", rrWrite},
    {u"_PRINSERT", rrInsert},
    {u"_PRDELETE", rrDelete},
};

// The table of a table-right name: the first of the 16 tables that the name equals or that the
// name continues with "_"; -1 for none.
int RightsTableOf(const QString& name)
{
    for (int t = 0; t < kRightsTableCount; ++t) {
        const QString table = TableName(t);
        if (name == table)
            return t;
        // The underscore must follow the table name directly. Without that test, a name that
        // merely begins with the same letters as a table would be taken for a right of that table.
        if (name.size() > table.size() && name.startsWith(table) && name[table.size()] == u'_')
            return t;
    }
    return -1;
}

}  // namespace

// Assigning a fresh record restores the defaults declared in the type, including the "*" of
// akDruh4FDOP, so a newly added field is reset without a change here.
void ClearRights(TPrava& rights) { rights = TPrava{}; }

void ClearRights() { ClearRights(UserRights); }

const QList<NamedRight>& NamedRights()
{
    static const QList<NamedRight> rights = {
        {u"akStudUloz", &TPrava::akStudUloz},
        {u"akTiskUloz", &TPrava::akTiskUloz},
        {u"akHromUloz", &TPrava::akHromUloz},
        {u"akStudHrom", &TPrava::akStudHrom},
        {u"akZkousHrom", &TPrava::akZkousHrom},
        {u"akStudPostup", &TPrava::akStudPostup},
        {u"akRef2", &TPrava::akRef2},
        {u"akKontrolaDiplom", &TPrava::akKontrolaDiplom},
        {u"akUchSpec", &TPrava::akUchSpec},
        {u"akUchZaplatil", &TPrava::akUchZaplatil},
        {u"akPojistovna", &TPrava::akPojistovna},
        {u"akPojistovnaKontrola", &TPrava::akPojistovnaKontrola},
        {u"akStipendia", &TPrava::akStipendia},
        {u"akDuplicity", &TPrava::akDuplicity},
        {u"akMatrika", &TPrava::akMatrika},
        {u"akTrmPraxe", &TPrava::akTrmPraxe},
        {u"akUcha", &TPrava::akUcha},
        {u"akDiplHrom", &TPrava::akDiplHrom},
        {u"akNum", &TPrava::akNum},
        {u"akParams", &TPrava::akParams},
        {u"akPrihlStorno", &TPrava::akPrihlStorno},
        {u"akNovySkr", &TPrava::akNovySkr},
        {u"akHarmonogram", &TPrava::akHarmonogram},
        {u"akFdoparam", &TPrava::akFdoparam},
        {u"akDruh4FDOP", &TPrava::akDruh4FDOP},
        {u"akSpravceUziv", &TPrava::akSpravceUziv},
        {u"akSpravceXX", &TPrava::akSpravceXX},
        {u"akImpoExpo", &TPrava::akImpoExpo},
        {u"akSpravaDat", &TPrava::akSpravaDat},
        {u"akSpecFunkce", &TPrava::akSpecFunkce},
        {u"akLuMo", &TPrava::akLuMo},
        {u"akStat", &TPrava::akStat},
        {u"akWWW", &TPrava::akWWW},
        {u"akPrepisFIS", &TPrava::akPrepisFIS},
        {u"akFakViews", &TPrava::akFakViews},
        {u"akWWWUcitel", &TPrava::akWWWUcitel},
        {u"akWWWStudent", &TPrava::akWWWStudent},
        {u"akStudUcit", &TPrava::akStudUcit},
        {u"akULoginy", &TPrava::akULoginy},
        {u"akDoplnOIDOS", &TPrava::akDoplnOIDOS},
        {u"akUzivMuzeVse", &TPrava::akUzivMuzeVse},
        {u"akUBezOidos", &TPrava::akUBezOidos},
        {u"akemaily", &TPrava::akemaily},
        {u"akPisemnosti", &TPrava::akPisemnosti},
        {u"akPrichoziDok", &TPrava::akPrichoziDok},
        {u"akHTrida", &TPrava::akHTrida},
        {u"akLibSelect", &TPrava::akLibSelect},
        {u"akCreaSelect", &TPrava::akCreaSelect},
        {u"akMetro", &TPrava::akMetro},
        {u"akPoplProhl", &TPrava::akPoplProhl},
        {u"akPoplOprav", &TPrava::akPoplOprav},
        {u"akPoplZaloz", &TPrava::akPoplZaloz},
        {u"akPoplSpecOprav", &TPrava::akPoplSpecOprav},
        {u"akPoplGener", &TPrava::akPoplGener},
        {u"akUchPrezk", &TPrava::akUchPrezk},
        {u"akDeduplNavrh", &TPrava::akDeduplNavrh},
        {u"akDeduplSchval", &TPrava::akDeduplSchval},
        {u"akSPrezkumy", &TPrava::akSPrezkumy},
        {u"akDP", &TPrava::akDP},
        {u"akHromAtrPovinn", &TPrava::akHromAtrPovinn},
        {u"akOsFoto", &TPrava::akOsFoto},
        {u"akZdravOmez", &TPrava::akZdravOmez},
        {u"akDeduplStNavrh", &TPrava::akDeduplStNavrh},
        {u"akDeduplStSchval", &TPrava::akDeduplStSchval},
        {u"akAdminFT", &TPrava::akAdminFT},
        {u"akFakTabCreate", &TPrava::akFakTabCreate},
        {u"akFakTabRead", &TPrava::akFakTabRead},
        {u"akFakTabWrite", &TPrava::akFakTabWrite},
    };
    return rights;
}

// Table rights are tried first, then the two number rights, then the named ones; a name that fits
// none is ignored. Names are matched in upper case as they come, only trimmed. When a name
// repeats, the later row replaces the value, while access bits accumulate.
void ApplyRightsRow(TPrava& rights, const RightsRow& row)
{
    const QString name = row.PRNAZEV.trimmed();

    const int table = RightsTableOf(name);
    if (table >= 0) {
        const QStringView suffix = QStringView(name).mid(TableName(table).size());
        if (suffix.isEmpty()) {
            rights.UFiltr[table] = row.PRHODNOTA;
            rights.UTextFiltr[table] = row.PRTEXT;
        } else {
            // An access row grants its bit whatever its value.
            for (const AccessSuffix& a : kAccessSuffixes) {
                if (suffix == a.suffix)
                    rights.URec[table] |= a.bit;
            }
        }
        // The row ends here even when its suffix is none of the four, so a table name with an
        // unknown ending changes nothing.
        return;
    }

    if (name == u"STUDPOLOZKYCIST") {
        rights.StudPolozkyCist = FittingValue<quint16>(row.PRHODNOTA);
        return;
    }
    if (name == u"STUDPOLOZKYPSAT") {
        rights.StudPolozkyPsat = FittingValue<quint16>(row.PRHODNOTA);
        return;
    }

    for (const NamedRight& right : NamedRights()) {
        // The field name is raised to upper case for the comparison: the row "AKREF2" sets akRef2.
        if (name != right.name.toString().toUpper())
            continue;
        // The variant holds a pointer to a member, and the field type behind it selects the
        // conversion at compile time. A new field type in RightField needs its own branch here,
        // since the last one assigns the text as it is.
        std::visit(
            [&](auto member) {
                using Field = std::remove_cvref_t<decltype(rights.*member)>;
                if constexpr (std::is_same_v<Field, bool>) {
                    // The comparison is exact: "1" switches the flag on, while "01", " 1" and "2"
                    // leave it off.
                    rights.*member = row.PRHODNOTA == u"1";
                } else if constexpr (std::is_same_v<Field, quint8>) {
                    rights.*member = FittingValue<quint8>(row.PRHODNOTA);
                } else {
                    rights.*member = row.PRHODNOTA;
                }
            },
            right.field);
        return;
    }
}

// Works in one of two directions. A nonzero akSpecFunkce decides and overwrites the flags, even
// those set by their own rows; with 0 the flags decide and the number is filled in from them. It
// must run after the last row, because rows come in no guaranteed order.
void DeriveSpecialFunctions(TPrava& rights)
{
    const quint8 v = rights.akSpecFunkce;
    if (v != 0) {
        rights.akFakFis = v == 1;
        rights.akFakPodat = v == 6;
        rights.akFakViews = v == 2;
        rights.akWWWStudent = v == 4;
        rights.akWWWUcitel = v == 5;
        // Value 5 sets akWWWUcitel and akWWW, value 3 sets akWWW alone. Other values leave akWWW
        // as its row set it.
        if (v >= 3 && v <= 5)
            rights.akWWW = 1;
        return;
    }
    // The first match wins, so the order is a ranking: with both akWWWUcitel and akWWWStudent on,
    // the result is 5. The general akWWW comes last because it would otherwise hide the two
    // specific flags.
    if (rights.akFakViews) {
        rights.akSpecFunkce = 2;
    } else if (rights.akWWWUcitel) {
        rights.akSpecFunkce = 5;
    } else if (rights.akWWWStudent) {
        rights.akSpecFunkce = 4;
    } else if (rights.akWWW != 0) {
        rights.akSpecFunkce = 3;
    }
}

QString FacultyColumn(int table, bool akRef2, const QString& installationCode)
{
    switch (table) {
    case tbSTUD:
        return akRef2 ? QStringLiteral("SFAK2") : QStringLiteral("SFAK");
    case tbBLOK:
        return QStringLiteral("BFAK");
    case tbDIPL:
        return installationCode == u"11000" ? QStringLiteral("DFAK") : QString();
    case tbPREZKUMY:
        return QStringLiteral("UFAK");
    case tbVYTIZEN:
        return QStringLiteral("FAKULTA");
    case tbNUCHA:
    case tbNUCHA2TERMINY:
        return akRef2 ? QStringLiteral("UFAK2") : QStringLiteral("UFAK");
    case tbAKCE_TERMIN:
        return QStringLiteral("FAK");
    default:
        return {};
    }
}

void RestrictToFaculty(TPrava& rights, const FacultyRestriction& restriction)
{
    if (!restriction.restricted || restriction.currentFaculty == restriction.installationCode)
        return;
    for (int t = 0; t < kRightsTableCount; ++t) {
        // The column depends on akRef2, so the restriction is right only once all rows have been
        // applied.
        const QString column = FacultyColumn(t, rights.akRef2, restriction.installationCode);
        if (column.isEmpty())
            continue;
        const QString condition = column + u'=' + SqlValue(restriction.currentFaculty, true);
        if (rights.UFiltr[t].isEmpty()) {
            rights.UFiltr[t] = condition;
            rights.UTextFiltr[t] = QStringLiteral("F");
        } else {
            // For a table with the column BFAK, an old condition "A=1 or B=2" becomes "BFAK=value
            // and (A=1 or B=2)", and its caption "X" becomes "F X".
            rights.UFiltr[t] = condition + QStringLiteral(" and (") + rights.UFiltr[t] + u')';
            rights.UTextFiltr[t] = QStringLiteral("F ") + rights.UTextFiltr[t];
        }
    }
}

TPrava RightsFromRows(const QList<RightsRow>& rows, const FacultyRestriction& restriction)
{
    TPrava rights;
    for (const RightsRow& row : rows)
        ApplyRightsRow(rights, row);
    DeriveSpecialFunctions(rights);
    RestrictToFaculty(rights, restriction);
    return rights;
}

QStringList RoleRightsSql()
{
    return {QStringLiteral("Select * from ROLEPRAVA where PRID = :") + kRoleIdParameter.toString()};
}

std::optional<qint64> RoleIdValue(const QString& roleId) { return DecimalInteger(roleId); }

namespace {

QString FieldText(const ora::TOraQuery& query, const QString& name)
{
    // A column absent from the result reads as empty text, so the row is applied with an empty
    // name, value or caption.
    const ora::TOraField* f = query.FindField(name);
    return f ? f->AsString() : QString();
}

}  // namespace

bool LoadRoleRights(ora::TOraQuery& query, const QString& roleId, bool facultyRestricted)
{
    ClearRights();
    const std::optional<qint64> id = RoleIdValue(roleId);
    if (!id)
        return false;

    SetDialectSql(query, RoleRightsSql());
    query.ParamByName(kRoleIdParameter.toString()).SetAsInteger(*id);
    if (!RunQuery(query))
        return false;

    QList<RightsRow> rows;
    // All rows are copied out before the query is closed, so the record is built from plain texts
    // and no longer depends on the query. No rows at all still counts as success and gives the
    // default record.
    for (query.First(); !query.Eof(); query.Next()) {
        rows.append({FieldText(query, QStringLiteral("PRNAZEV")),
                     FieldText(query, QStringLiteral("PRHODNOTA")),
                     FieldText(query, QStringLiteral("PRTEXT"))});
    }
    query.Close();
    UserRights = RightsFromRows(rows, {facultyRestricted, CurrentFaculty, InstallationCode});
    return true;
}

}  // namespace lumo
