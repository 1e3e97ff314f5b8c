/*
 * Fills the filter, sort and relation objects from the database. Filters and sorts start from the
 * number of the user's newest current saved row, read its items and join them with the FF
 * catalogue, which supplies expressions, types and names. Conditions are read before the items
 * that own them and are matched through a common key. Relation items do not depend on the user:
 * they come from FF alone and are extended to longer paths in memory. Each loader first creates
 * its object with empty rows, so an early return or a database error still leaves an object that
 * can be asked.
 */
#include "forms/filters/_FiltryNove_load.h"

#include "forms/filters/_FiltryFunkce.h"
#include "forms/filters/_FiltryNove.h"

#include "foundation/catalog/_Num.h"
#include "foundation/messages/_ZpravaObr.h"
#include "foundation/params/_params.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_DirectSql.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/signin/_login_db.h"

#include <QHash>
#include <QSet>

#include <optional>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

// One statement of the loaders on the program's session. A failure is dumped as RunQuery dumps it
// and passed on (RunRaising): the loaders report it with their own texts and the database's
// message.
class LoaderQuery {
public:
    LoaderQuery() : q_(ProgramSession()) {}

    void set(QStringList sql) { SetDialectSql(q_, std::move(sql)); }
    void bind(const QString& name, qint64 value) { q_.ParamByName(name).SetAsInteger(value); }
    void bind(const QString& name, const QString& value)
    {
        ora::TOraParam& p = q_.ParamByName(name);
        p.SetDataType(ora::DataType::String);
        p.SetAsString(value);
    }
    // Both runs raise on failure, so a statement belongs inside a try block of its caller or of
    // the caller's caller.
    void open() { RunRaising(q_, false); }
    void execute() { RunRaising(q_, true); }

    bool eof() const { return q_.Eof(); }
    void next() { q_.Next(); }
    // NULL and an empty text look the same to the caller; currentSavedRow and InitSorts rely on
    // this and test isEmpty only.
    QString text(const QString& column) const
    {
        const ora::TOraField& f = q_.FieldByName(column);
        return f.IsNull() ? QString() : f.AsString();
    }
    // NULL reads as 0, so a missing order number or kind cannot be told from a stored 0.
    int number(const QString& column) const
    {
        const ora::TOraField& f = q_.FieldByName(column);
        return f.IsNull() ? 0 : f.AsInteger();
    }
    // The current row, column name in upper case -> value, NULL as a null QVariant.
    QVariantMap row() const
    {
        QVariantMap out;
        for (int i = 0; i < q_.FieldCount(); ++i) {
            const ora::TOraField& f = q_.Fields(i);
            // Upper-case keys let the lookups by fixed column names work whatever case the driver
            // reports; QVariantMap keys are case-sensitive.
            out.insert(f.FieldName().toUpper(), f.IsNull() ? QVariant() : f.Value());
        }
        return out;
    }

private:
    mutable ::TOraQuery q_;
};

// Only the exact text "T" counts as true; "F", "t" and NULL are all false.
bool flag(const QString& value) { return value == u"T"; }

// The person id of the user as a number; reported under Title when it is none.
std::optional<qint64> personId(const char16_t* title)
{
    // The whole trimmed text must be a decimal number: " 123 " gives 123, while "12a" and an empty
    // text fail and are reported.
    bool ok = false;
    const qint64 id = UserOident.trimmed().toLongLong(&ok, 10);
    if (!ok) {
        ShowErrorMessage(QString::fromUtf16(title) + QString::fromUtf16(kPersonIdInvalid)
                         + UserOident);
        return std::nullopt;
    }
    return id;
}

// The newest current saved row of the user's role in Table (FILTRY or TRIDENI) by its Key column;
// none when there is none.
std::optional<qint64> currentSavedRow(const QString& table, const QString& key, qint64 person)
{
    LoaderQuery q;
    // The table and column names are joined into the text because names cannot be bound as
    // parameters; both callers pass fixed literals.
    q.set({u"select max("_s + key + u") as ID from "_s + table,
           u" where FOIDENT = :FOIDENT and FIDXX = :FIDXX and AKTUALNI = \"T\""_s});
    q.bind(u"FOIDENT"_s, person);
    q.bind(u"FIDXX"_s, qint64(RoleMemoId));
    q.open();
    // max() without a group answers one row even when nothing matches, with ID as NULL, so testing
    // for the end of the rows alone would not detect a missing saved row.
    if (q.eof() || q.text(u"ID"_s).isEmpty())
        return std::nullopt;
    return q.text(u"ID"_s).toLongLong();
}

// Duplicate items of a filter (the same table, kind and number more than once) are removed, the
// first of each kept: their conditions are keyed the same way and belong to the one kept.
void removeDuplicateItems(qint64 filterId)
{
    // Counts the groups that occur more than once, not the surplus rows: three equal items and one
    // single item give 1. The delete is skipped when there are none.
    int duplicates = 0;
    try {
        LoaderQuery q;
        q.set({u"select count(*) as POCET from (select TABULKA, TYP, CISLO from FILTRYPOLOZKY"_s,
               u" where FILTRID = :FILTRID group by TABULKA, TYP, CISLO having count(*) > 1) D"_s});
        q.bind(u"FILTRID"_s, filterId);
        q.open();
        duplicates = q.number(u"POCET"_s);
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf16(kFindDuplicatesError) + ErrorMessageOf(e));
        // A failure here or in the delete is reported but not passed on, so InitFilters goes on
        // and loads the items as they stand.
        return;
    }
    if (duplicates == 0)
        return;
    try {
        LoaderQuery q;
        // The lowest FPID of each group survives: with FPIDs 5, 8 and 9 for the same table, kind
        // and number, 5 stays and 8 and 9 go. Items that occur once are their own minimum and are
        // kept.
        q.set({u"delete from FILTRYPOLOZKY where FILTRID = :FILTRID"_s,
               u" and FPID not in (select min(FPID) from FILTRYPOLOZKY where FILTRID = :FILTRID"_s,
               u" group by TABULKA, TYP, CISLO)"_s});
        q.bind(u"FILTRID"_s, filterId);
        q.execute();
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf16(kRemoveDuplicatesError) + QString::number(filterId)
                         + u"): "_s + ErrorMessageOf(e));
    }
}

// The separator keeps different triples apart: without it, kind "P1" with number "2" and kind "P"
// with number "12" would give the same key. Conditions and items must both build their key here,
// from the same table index.
QString conditionKey(int table, const QString& kind, const QString& number)
{
    return QString::number(table) + u'\x1f' + kind + u'\x1f' + number;
}

// Types other than "I" and "D", the empty one included, get "A".
QString sortIcon(const QString& dTyp)
{
    const QString d = dTyp.toUpper();
    if (d == u"I")
        return u"I"_s;
    if (d == u"D")
        return u"D"_s;
    return u"A"_s;
}

// A sort item of the field Field (an FF row) with the flags of the saved item.
TTrideniPol_Row sortItem(const QVariantMap& field, const LoaderQuery& saved)
{
    // Reads the catalogue row; a column that is absent from the map gives an invalid QVariant,
    // which also counts as null and becomes an empty text.
    const auto col = [&](const char* name) {
        const QVariant v = field.value(QString::fromLatin1(name));
        return v.isNull() ? QString() : v.toString();
    };
    TTrideniPol_Row item;
    item.Kod = col("KOD");
    item.Nazev = col("NAZEV");
    item.SQLVysledek = col("SQL");
    // The order number and the three flags come from the saved row, so all fields of one
    // predefined order share them; their sequence is then held by the list alone.
    item.poradi = saved.number(u"PORADI"_s);
    item.DTyp = col("DTYP");
    item.DPodTyp = col("T");
    item.Ikona = sortIcon(item.DTyp);
    item.TrNazev = flag(saved.text(u"TRNAZEV"_s));
    item.TrDesc = flag(saved.text(u"TRDESC"_s));
    item.TrNull = flag(saved.text(u"TRNULL"_s));
    item.Ciselnik = col("NUMNAME").toUpper();
    // Three steps that build on each other: an empty name means no code list, the INUM test runs
    // only for a non-empty name, and Inum is filled only when that test succeeds.
    item.TrCiselnik = !item.Ciselnik.isEmpty();
    item.TrInum = item.TrCiselnik && IsInumCodeList(item.Ciselnik);
    if (item.TrInum)
        item.Inum = item.Ciselnik;
    return item;
}

}  // namespace

void InitFilters()
{
    // Created before the person id is checked: with an invalid id the tables have empty filters
    // rather than no filter object.
    CurrentFilters = std::make_unique<TFiltryN>(kMainTableCount);
    const std::optional<qint64> person = personId(kInitFiltersError);
    if (!person)
        return;
    try {
        const std::optional<qint64> filterId = currentSavedRow(u"FILTRY"_s, u"FILTRID"_s, *person);
        if (!filterId)
            return;
        // Must run before the items are read, because every duplicate would otherwise become an
        // item of its own with the same conditions attached.
        removeDuplicateItems(*filterId);

        // The condition rows, with their SQL from the catalogue's expression of the item, or of
        // the variant for the expression and template kinds.
        QHash<QString, QList<TPodm_Row>> conditions;
        {
            LoaderQuery q;
            // The variant is joined from the left so that conditions without a matching variant
            // still load; an inner join would lose them. A condition of kind 2 or 6 without a
            // variant gets a NULL expression, which reaches ConditionSql as an empty text.
            q.set({
                u"select P.TABULKA, P.TYP, P.CISLO, P.VZTAH, P.IDENTIFIKATOR, P.PROMENNA,"_s,
                u"       P.RELACE, P.HODNOTA1, P.HODNOTA2, P.PORADI, P.TYPPODM, P.PODMTEXT,"_s,
                u"       F.DTYP, F.T, F.TRANSLIT,"_s,
                u"       case when P.TYPPODM in (2, 6) then V.SQL else F.SQL end as SQL"_s,
                u"  from FILTRYPOLOZKYPODM P"_s,
                u"  join FF F on F.TYP = P.TYP and F.CISLO = P.CISLO"_s,
                u"  left join VARIANTY V on V.TYP = P.TYP and V.CISLO = P.CISLO"_s,
                u"                      and V.IDENTIFIKATOR = P.IDENTIFIKATOR"_s,
                u" where P.FILTRID = :FILTRID"_s,
                u" order by P.TABULKA, P.TYP, P.CISLO, P.PORADI"_s,
            });
            q.bind(u"FILTRID"_s, *filterId);
            q.open();
            for (; !q.eof(); q.next()) {
                TPodm_Row row;
                row.PolTabulka = TableIndexByName(q.text(u"TABULKA"_s), true);
                row.PolTyp = q.text(u"TYP"_s);
                row.PolCislo = q.text(u"CISLO"_s);
                row.Vztah = q.text(u"VZTAH"_s);
                row.Identifikator = q.text(u"IDENTIFIKATOR"_s);
                row.Promenna = q.text(u"PROMENNA"_s);
                row.Relace = q.text(u"RELACE"_s);
                row.Hodnota1 = q.text(u"HODNOTA1"_s);
                row.Hodnota2 = q.text(u"HODNOTA2"_s);
                row.Poradi = q.number(u"PORADI"_s);
                row.Typ = q.number(u"TYPPODM"_s);
                row.PodminkaText = q.text(u"PODMTEXT"_s);
                // ConditionSql reads the row itself, so kind, code and values must be filled in
                // before this call.
                row.SQL = ConditionSql(row, q.text(u"SQL"_s), q.text(u"DTYP"_s).toUpper(),
                                       flag(q.text(u"TRANSLIT"_s)), q.text(u"T"_s));
                // The query's order by PORADI makes each list grow in the order of the conditions.
                conditions[conditionKey(row.PolTabulka, row.PolTyp, row.PolCislo)] << row;
            }
        }

        {
            LoaderQuery q;
            q.set({
                u"select I.TABULKA, I.VAZBA, I.NEGACE, I.VYPLNENO, I.SABLONA, I.AKTIVNI,"_s,
                u"       F.TYP, F.CISLO, F.BCISLO, F.DTYP, F.T, F.NUMNAME, F.NAZEV, F.NADPIS,"_s,
                u"       F.SQL, F.SHOWAL, F.TRANSLIT, F.DBFNADPIS"_s,
                u"  from FILTRYPOLOZKY I"_s,
                u"  join FF F on F.TYP = I.TYP and F.CISLO = I.CISLO"_s,
                u" where I.FILTRID = :FILTRID"_s,
                u" order by I.TABULKA, I.FPID"_s,
            });
            q.bind(u"FILTRID"_s, *filterId);
            q.open();
            for (; !q.eof(); q.next()) {
                const tCo table = TableIndexByName(q.text(u"TABULKA"_s), true);
                if (table == tbNic)
                    continue;  // a table that is not a main table has no filter row
                TPolozka_Row item;
                FillFilterItem(item, q.row(), false, q.text(u"VAZBA"_s));
                item.DBFNadpis = q.text(u"DBFNADPIS"_s);
                item.negace = flag(q.text(u"NEGACE"_s));
                // VYPLNENO has three states: "T" sets the first flag, "F" the second, and anything
                // else, NULL included, leaves both false.
                item.vyplneno = q.text(u"VYPLNENO"_s) == u"T";
                item.nevyplneno = q.text(u"VYPLNENO"_s) == u"F";
                item.Sablona = flag(q.text(u"SABLONA"_s));
                item.aktivni = flag(q.text(u"AKTIVNI"_s));
                // An item without saved conditions gets an empty list, since value() answers a
                // default for an unknown key.
                item.podminky = conditions.value(conditionKey(table, item.typ, item.cislo));
                if (item.typ != u"F")
                    item.PodminkyText = ConditionListCaption(item.negace, item.vyplneno,
                                                             item.nevyplneno, item.podminky);
                // GetValue gives a copy, so the appended item would be lost without the SetValue
                // that follows.
                TFiltryN_Row row = CurrentFilters->GetValue(table);
                row.Polozky << item;
                CurrentFilters->SetValue(table, row);
            }
        }

        int trvani = 0;
        {
            LoaderQuery q;
            q.set({u"select nvl(TRVANI,0) as TRVANI from FILTRY where FILTRID = :FILTRID"_s});
            q.bind(u"FILTRID"_s, *filterId);
            q.open();
            if (!q.eof())
                trvani = q.number(u"TRVANI"_s);
        }
        // Runs over all rows, those without items too, once the items are in place. An error
        // before this point skips it, and the rows then keep their defaults for these fields.
        for (int i = 0; i < CurrentFilters->count(); ++i) {
            TFiltryN_Row row = CurrentFilters->GetValue(i);
            row.Zmeneno = false;
            row.SQL.clear();
            row.Trvani = i == 0 ? trvani : 0;
            CurrentFilters->SetValue(i, row);
        }
    } catch (const std::exception& e) {
        // Items stored before the failure stay in CurrentFilters, so a filter may be loaded in
        // part.
        ShowErrorMessage(QString::fromUtf16(kInitFiltersError) + ErrorMessageOf(e));
    }
}

// Builds an active relation item with one condition on the count placeholder: kind ckInterval,
// code "NN", first value "0" and no second value. Binding is the path walked so far, empty for a
// relation that starts at the table itself.
TPolozka_Row RelationItem(const QVariantMap& definition, const QString& binding, int tableIndex)
{
    TPolozka_Row item;
    FillFilterItem(item, definition, false, binding);
    item.aktivni = true;
    TPodm_Row count;
    count.PolTabulka = static_cast<tCo>(tableIndex);
    // Kind and number are taken from the item, so FillFilterItem has to come first.
    count.PolTyp = item.typ;
    count.PolCislo = item.cislo;
    count.Vztah = u"OR"_s;
    count.Promenna = QString::fromUtf16(kCountPlaceholder);
    count.Typ = ckInterval;
    count.Relace = u"NN"_s;
    count.Hodnota1 = u"0"_s;
    count.Poradi = 0;
    // Caption and SQL are derived from the fields set above and would not follow a later change of
    // them.
    count.PodminkaText = FilterCaption(ckInterval, count.Hodnota1, count.Hodnota2, count.Relace);
    count.SQL = ConditionSql(count, item.SQLDotaz, item.DTyp, item.Translit, item.DPodTyp);
    item.podminky = {count};
    item.PodminkyText = ConditionListCaption(false, false, false, item.podminky);
    return item;
}

void InitRelations()
{
    // When the query fails, the object stays with empty rows and no message is shown; filters are
    // then built without relation items.
    RelationFilters = std::make_unique<TFiltryN>(kMainTableCount);
    QList<QVariantMap> definitions;
    try {
        LoaderQuery q;
        q.set({u"select * from FF where TYP = \"P\" and DTYP = \"V\" and FUSED = \"T\""_s,
               u" order by CISLO"_s});
        q.open();
        for (; !q.eof(); q.next())
            definitions << q.row();
    } catch (const std::exception&) {
        return;
    }
    // Upper case on both sides makes the comparison of table names independent of how FF spells
    // them.
    const auto col = [](const QVariantMap& def, const char* name) {
        const QVariant v = def.value(QString::fromLatin1(name));
        return v.isNull() ? QString() : v.toString().toUpper();
    };

    // First pass: each relation goes to the table it starts from (VSELE), with an empty path. The
    // second pass needs these items as its starting points.
    for (const QVariantMap& def : definitions) {
        const tCo table = TableIndexByName(col(def, "VSELE"), true);
        if (table == tbNic)
            continue;
        TFiltryN_Row row = RelationFilters->GetValue(table);
        row.Polozky << RelationItem(def, QString(), table);
        RelationFilters->SetValue(table, row);
    }

    // Through each relation item the relations that start from its related table, on the longer
    // path. A table already on the path (the table of the row included) is not entered again, so
    // relations that lead back end there.
    for (int table = 0; table < RelationFilters->count(); ++table) {
        TFiltryN_Row row = RelationFilters->GetValue(table);
        if (row.Polozky.isEmpty())
            continue;
        // The list grows while it is walked, so the size is read again on each turn and items are
        // reached by index; iterators could be invalidated by the append. Example with relations A
        // to B, B to C and C to A, for table A: item "B" appends "B.C"; at "B.C" the path holds A,
        // B and C, so the relation back to A is refused and the walk ends.
        for (qsizetype i = 0; i < row.Polozky.size(); ++i) {
            const QString key = RelationKey(row.Polozky.at(i));
            // Rebuilt for each item, because a table may be reached again on a different path;
            // only a repeat within one path is barred. As no path can repeat a table, the loop
            // ends.
            QSet<QString> onPath{TableName(table).toUpper()};
            for (const QString& part : key.split(u'.', Qt::SkipEmptyParts))
                onPath.insert(part.toUpper());
            // The last part of the path is the table reached so far: "B.C" gives "C", and a path
            // without a dot gives itself.
            const QString last = key.section(u'.', -1).toUpper();
            for (const QVariantMap& def : definitions) {
                if (col(def, "VSELE") != last || onPath.contains(col(def, "DBFNADPIS")))
                    continue;
                row.Polozky << RelationItem(def, key, table);
            }
        }
        // Stored once after the walk; until then the longer paths exist only in the local copy.
        RelationFilters->SetValue(table, row);
    }
}

void InitSorts()
{
    CurrentSorts = std::make_unique<TTRideniN>(kMainTableCount);
    const std::optional<qint64> person = personId(kInitSortsError1);
    if (!person)
        return;
    std::optional<qint64> sortId;
    try {
        // Has its own try block so that a failed search for the saved order is reported with
        // another text than a failure while its items load.
        sortId = currentSavedRow(u"TRIDENI"_s, u"TRIDID"_s, *person);
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf16(kInitSortsError1) + ErrorMessageOf(e));
        return;
    }
    // Without a saved order the rows keep their defaults, where Zadne is true.
    if (!sortId)
        return;
    try {
        // The sort fields of the catalogue by table and code, and the predefined orders by number.
        QHash<QString, QVariantMap> fields;
        QHash<QString, QString> predefined;
        {
            LoaderQuery q;
            q.set({u"select TABULKA, TYP, CISLO, KOD, NAZEV, SQL, DTYP, T, NUMNAME, KODY from FF"_s,
                   u" where KOD is not null or TYP = \"T\""_s});
            q.open();
            for (; !q.eof(); q.next()) {
                // The two tests are independent: a row of kind "T" that also has a code enters
                // both maps.
                if (q.text(u"TYP"_s) == u"T")
                    predefined.insert(q.text(u"CISLO"_s), q.text(u"KODY"_s));
                if (!q.text(u"KOD"_s).isEmpty())
                    fields.insert(q.text(u"TABULKA"_s).toUpper() + u'\x1f' + q.text(u"KOD"_s),
                                  q.row());
            }
        }

        LoaderQuery q;
        q.set({u"select TABULKA, PORADI, KOD, CISLO, TRNAZEV, TRDESC, TRNULL from TRIDENIPOLOZKY"_s,
               u" where TRIDID = :TRIDID order by TABULKA, PORADI"_s});
        q.bind(u"TRIDID"_s, *sortId);
        q.open();
        for (; !q.eof(); q.next()) {
            const QString tableName = q.text(u"TABULKA"_s).toUpper();
            const tCo table = TableIndexByName(tableName, true);
            if (table == tbNic)
                continue;
            TTrideniN_Row row = CurrentSorts->GetValue(table);
            const QString number = q.text(u"CISLO"_s);
            QStringList codes;
            // A row without a number is one field of the user's own order. A row with a number
            // stands for a whole predefined order, whose codes are split at "*" with empty parts
            // dropped: "A*B**C" gives A, B and C. An unknown number gives no codes. With several
            // rows for a table, Cislo and Pracovni follow the last one read.
            if (number.isEmpty()) {
                codes << q.text(u"KOD"_s);
                row.Cislo = u"-1"_s;
                row.Pracovni = true;
            } else {
                codes = predefined.value(number).split(u'*', Qt::SkipEmptyParts);
                row.Cislo = number;
                row.Pracovni = false;
            }
            for (const QString& code : codes) {
                const auto f = fields.constFind(tableName + u'\x1f' + code);
                // A code that the catalogue does not have for this table is passed over without a
                // message, and the other codes keep their sequence.
                if (f != fields.constEnd())
                    row.Polozky << sortItem(f.value(), q);
            }
            row.SQL.clear();
            row.Zadne = false;
            row.Docasne = 0;
            row.DocSloupec.clear();
            // Stored after each saved row, so that the next row of the same table continues this
            // list, and a later failure leaves the rows read so far.
            CurrentSorts->SetValue(table, row);
        }
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf16(kInitSortsError2) + ErrorMessageOf(e));
    }
}

}  // namespace lumo
