// The filter and sort texts on the server: every kind of condition, relation and sub-filter, and
// every kind of sort item runs as the WHERE and ORDER BY of a query on fixture tables, through the
// table catalogue as a list would append them; hostile values stay values. Then the loaders read a
// user's saved filter, sort order and the relation catalogue (in identity "S": this worker, "K",
// loads none).

#include "forms/filters/_FiltryFunkce.h"
#include "forms/filters/_FiltryNove.h"
#include "forms/filters/_FiltryNove_load.h"

#include "foundation/catalog/_FlistTB.h"
#include "foundation/catalog/_Num.h"
#include "foundation/params/_params.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/signin/_Prava.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>

#include <algorithm>
#include <memory>

using namespace lumo;
using namespace lumo::test;
using namespace Qt::StringLiterals;

namespace {

// Filter and sort rows built by hand, or read from saved tables, are turned into SQL and run
// against a few known rows, and the ids that come back are compared. The rows go into the globals
// CurrentFilters, RelationFilters and CurrentSorts; CopyFilterStateToTables carries them into the
// per-table state, and ApplyTableFilter then extends a plain select with them. As all of this is
// global state, the fixture sets it before a test and clears it afterwards. The loader tests add
// saved rows and let the loaders fill the same globals.
constexpr const char* kLogin = "filtr_user";
constexpr const char* kPassword = "filtr-heslo";

// Persons with names that sort differently in Czech and in code order, a note column of hostile
// values, their health records and fees, and the programmes with their fields.
constexpr const char* kFixture = R"sql(
SET ROLE stdowner;
CREATE TABLE stdowner.flt_osoba (id integer PRIMARY KEY, jmeno varchar(50), prijmeni varchar(50),
  narozen timestamp(0), pocet integer, poznamka varchar(100));
CREATE TABLE stdowner.zdravomez (zsident integer, druh varchar(5));
CREATE TABLE stdowner.poplatky (pident integer, typ varchar(5), castka numeric);
CREATE TABLE stdowner.nobor (kod varchar(10), nazev varchar(100), anazev varchar(100),
  fakulta varchar(5));
RESET ROLE;

INSERT INTO stdowner.flt_osoba VALUES
  (1, 'Jan', 'Novák', '2000-02-01 00:00:00', 3, 'O''Neil "#JA"'),
  (2, 'Jana', 'Nováková', '1999-03-15 00:00:00', 0, 'ZAVINAC'),
  (3, 'Petr', 'Černý', '2000-02-01 10:30:00', 5, 'x@y'),
  (4, 'Eva', 'Dvořák', NULL, 1, '"@ZDRAVOMEZ"'),
  (5, 'Cyril', 'Čech', '2020-02-03 00:00:00', 2, '''; drop table flt_osoba; --'),
  (6, 'Adam', 'Zeman', '2001-01-01 00:00:00', 9, NULL);
INSERT INTO stdowner.zdravomez VALUES (1, 'A'), (3, 'B'), (3, 'A'), (4, 'A'), (5, 'B');
INSERT INTO stdowner.poplatky VALUES (1, NULL, 100), (2, 'X', 200), (3, 'X', 0);
INSERT INTO stdowner.osoba_translit VALUES (1, 'Novak'), (3, 'Chernyj'), (3, 'Černý'), (5, 'Tschech');

INSERT INTO stdowner.fdoparam (fid, obor) VALUES ('F1', 'A1'), ('F2', 'B1'), ('F3', 'C1'), ('F4', NULL);
INSERT INTO stdowner.nobor VALUES ('A1', 'Zoologie', NULL, NULL), ('B1', 'Biologie', NULL, NULL),
  ('C1', 'Chemie', NULL, NULL), ('A1', 'Mikrobiologie', NULL, '11110'), ('A1', 'Anatomie', NULL, '11220');
INSERT INTO stdowner.inum VALUES ('DRUHOBORU', 'A1', 'Gama', NULL), ('DRUHOBORU', 'B1', 'Alfa', NULL),
  ('DRUHOBORU', 'C1', 'Beta', NULL);
)sql";

// The catalogue and the saved rows of user 1234 in the role with settings id 7.
constexpr const char* kSavedFilters = R"sql(
INSERT INTO stdowner.ff (typ, cislo, tabulka, nazev, nadpis, sql, dtyp, t, numname, dbfnadpis, vsele,
  fused, kod, kody, translit) VALUES
  ('P', '100', 'STUD', 'Příjmení', 'Příjmení', 'PRIJMENI', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('P', '101', 'STUD', 'Počet', 'Počet', 'POCET', 'i', 'N', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('F', '102', 'STUD', 'S poznámkou', 'S poznámkou', 'POZNAMKA is not null', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('P', '200', 'ZDRAVOMEZ', 'Druh', 'Druh', 'ZDRAVOMEZ.DRUH', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('P', '900', NULL, 'Spec. potřeby', 'Spec. potřeby',
   '(select count(*) from ZDRAVOMEZ where ZDRAVOMEZ.ZSIDENT = FLT_OSOBA.ID and "@ZDRAVOMEZ")',
   'V', NULL, NULL, 'ZDRAVOMEZ', 'STUD', 'T', NULL, NULL, NULL),
  ('P', '901', NULL, 'Studenti', 'Studenti', '(select count(*) from STUD where "@STUD")',
   'V', NULL, NULL, 'STUD', 'ZDRAVOMEZ', 'T', NULL, NULL, NULL),
  ('P', '902', NULL, 'Zdraví', 'Zdraví', '(select count(*) from ZDRAVI where "@ZDRAVI")',
   'V', NULL, NULL, 'ZDRAVI', 'ZDRAVOMEZ', 'T', NULL, NULL, NULL),
  ('P', '903', NULL, 'Nepoužitá', 'Nepoužitá', '(select 1)', 'V', NULL, NULL, 'POPLATKY', 'STUD', 'N', NULL, NULL, NULL),
  ('P', '300', 'STUD', 'Příjmení', NULL, 'PRIJMENI', NULL, 'A', NULL, NULL, NULL, NULL, 'PR', NULL, NULL),
  ('P', '301', 'STUD', 'Jméno', NULL, 'JMENO', NULL, 'A', NULL, NULL, NULL, NULL, 'JM', NULL, NULL),
  ('P', '302', 'FDOPARAM', 'Obor', NULL, 'OBOR', NULL, 'A', 'nobor', NULL, NULL, NULL, 'OB', NULL, NULL),
  ('T', '50', 'STUD', 'Podle jména', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '*JM*PR*', NULL);
INSERT INTO stdowner.varianty VALUES
  ('P', '100', 'SABL', 'Šablona', '(PRIJMENI like ''@A0X%'' or JMENO = ''@B0Y'')');

INSERT INTO stdowner.filtry (filtrid, foident, fidxx, aktualni, trvani) VALUES
  (1, 1234, 7, 'T', 5), (2, 1234, 7, 'T', 9), (3, 1234, 7, 'N', 1), (4, 1234, 8, 'T', 1),
  (5, 999, 7, 'T', 1);
INSERT INTO stdowner.filtrypolozky (filtrid, tabulka, typ, cislo, vazba, negace, vyplneno, aktivni) VALUES
  (2, 'STUD', 'P', '100', NULL, 'F', NULL, 'T'),
  (2, 'STUD', 'P', '101', NULL, 'F', NULL, 'T'),
  (2, 'STUD', 'P', '100', NULL, 'F', NULL, 'T'),
  (2, 'STUD', 'F', '102', NULL, 'F', NULL, 'N'),
  (2, 'STUD', 'P', '200', 'ZDRAVOMEZ', 'F', NULL, 'T'),
  (2, 'NEEXISTUJE', 'P', '100', NULL, 'F', NULL, 'T'),
  (5, 'STUD', 'F', '102', NULL, 'F', NULL, 'T');
INSERT INTO stdowner.filtrypolozkypodm (filtrid, tabulka, typ, cislo, poradi, vztah, identifikator,
  promenna, relace, hodnota1, hodnota2, typpodm, podmtext) VALUES
  (2, 'STUD', 'P', '100', 1, NULL, NULL, 'PRIJMENI', 'ZDN', 'Nov', NULL, 3, '~Nov%'),
  (2, 'STUD', 'P', '100', 2, 'OR', 'SABL', NULL, NULL, 'Dvo', 'Eva', 6, 'Šablona(Dvo,Eva)'),
  (2, 'STUD', 'P', '101', 1, NULL, NULL, 'POCET', 'VV', '0', '3', 4, '<0..3>'),
  (2, 'STUD', 'P', '200', 1, NULL, NULL, 'ZDRAVOMEZ.DRUH', NULL, 'A', NULL, 1, 'A');

INSERT INTO stdowner.trideni (tridid, foident, fidxx, aktualni) VALUES
  (1, 1234, 7, 'T'), (2, 1234, 7, 'T'), (3, 1234, 7, 'N');
INSERT INTO stdowner.tridenipolozky (tridid, tabulka, poradi, kod, cislo, trnazev, trdesc, trnull) VALUES
  (2, 'STUD', 1, NULL, '50', NULL, 'T', NULL),
  (2, 'FDOPARAM', 1, 'OB', NULL, 'T', NULL, 'T'),
  (3, 'HIST', 1, 'PR', NULL, NULL, NULL, NULL);
)sql";

// Decodes a literal as UTF-8, which the Czech letters in the expected names and values need.
QString u8(const char* text) { return QString::fromUtf8(text); }

// Leaves SQL and Promenna empty: item() and relationTo() fill them, as the SQL depends on the
// item's expression and type. In an interval code the first letter stands for the lower bound and
// the second for the upper, V including the bound and N excluding it: "VV" with 1 and 3 finds the
// counts 1, 2 and 3. An empty value leaves that side open.
TPodm_Row cond(int kind, const char* code, const QString& v1, const QString& v2 = {})
{
    TPodm_Row c;
    c.Typ = kind;
    c.Relace = u8(code);
    c.Hodnota1 = v1;
    c.Hodnota2 = v2;
    return c;
}

// An item of kind "P" testing Column with the conditions, each given its SQL as the loader does.
TPolozka_Row item(const char* column, QList<TPodm_Row> conditions, const char* dTyp = "",
                  const char* t = "", bool translit = false, const char* expression = nullptr)
{
    // The SQL of the conditions is made here, once. Callers may still set negace, vyplneno,
    // nevyplneno, Vazba or a condition's Vztah on the result, as those act when the item is put
    // together, but a later change to DTyp, DPodTyp or SQLDotaz would not reach the condition SQL.
    TPolozka_Row i;
    i.typ = u"P"_s;
    i.DTyp = u8(dTyp);
    i.DPodTyp = u8(t);
    i.Translit = translit;
    // With an expression given, the column only ends up as Promenna of the conditions. The cases
    // that pass "X", which is no column of the fixture, rely on this.
    i.SQLDotaz = u8(expression ? expression : column);
    i.aktivni = true;
    // Iterates by reference over the function's own copy of the list, so the SQL stays in the
    // conditions that are moved into the item below.
    for (TPodm_Row& c : conditions) {
        if (c.Promenna.isEmpty())
            c.Promenna = u8(column);
        c.SQL = ConditionSql(c, i.SQLDotaz, i.DTyp, translit, i.DPodTyp);
    }
    i.podminky = std::move(conditions);
    return i;
}

// The whole predicate is the item's SQLDotaz and there are no conditions. The number matters only
// where a rule picks items by it, as the test for installation 11000 does.
TPolozka_Row fixedItem(const char* sql, const char* number = "")
{
    TPolozka_Row i;
    i.typ = u"F"_s;
    i.SQLDotaz = u8(sql);
    i.cislo = u8(number);
    i.aktivni = true;
    return i;
}

// Builds by hand the kind of item that InitRelations makes from the catalogue: a counting subquery
// with one condition on its result. The table name in DBFNadpis is what the Vazba of another item
// refers to.
TPolozka_Row relationTo(const char* table, const char* sql)
{
    TPolozka_Row r;
    r.typ = u"P"_s;
    r.DTyp = u"V"_s;
    r.DPodTyp = u"i"_s;
    r.DBFNadpis = u8(table);
    r.aktivni = true;
    r.SQLDotaz = u8(sql);
    // Lower bound 0, excluded, and no upper bound, so the item means "count > 0": a person without
    // related rows fails and one with a single row passes.
    TPodm_Row count = cond(ckInterval, "NN", u"0"_s);
    count.Promenna = QString::fromUtf16(kCountPlaceholder);
    count.SQL = ConditionSql(count, r.SQLDotaz, r.DTyp, false, r.DPodTyp);
    r.podminky = {count};
    return r;
}

// Sets only the expression and the code list. Direction, place of nulls and sorting by name are
// flags that the caller adds.
TTrideniPol_Row sortField(const char* expression, const char* list = "")
{
    TTrideniPol_Row s;
    s.SQLVysledek = u8(expression);
    s.Ciselnik = u8(list);
    return s;
}

// The quoted "@ZDRAVOMEZ" marks the place for the conditions of items whose Vazba is ZDRAVOMEZ.
// The subquery refers to FLT_OSOBA.ID, so it is valid only inside a select from FLT_OSOBA. Person
// 4 has the same quoted text as a note, to show that a value is not taken for the mark.
const char* kHealthSql =
    "(select count(*) from ZDRAVOMEZ where ZDRAVOMEZ.ZSIDENT = FLT_OSOBA.ID and \"@ZDRAVOMEZ\")";
const char* kFeesSql =
    "(select count(*) from POPLATKY where POPLATKY.PIDENT = FLT_OSOBA.ID and \"@POPLATKY\")";

// Holds the fixture tables and the helpers that turn items into ids. Fixture data and direct
// checks go through db, while the statements under test run on the session's conn. Tests may
// change the globals freely: SetUp gives them their starting values again.
class FiltersDb : public DbTest<FiltersDb, QApplication> {
public:
    static constexpr DbSuite kSuite{"filters", kLogin, kPassword};

    // The base step comes first because db is used right after it. The tables are filled once for
    // the suite, so the expected ids in the tests all rest on the rows of kFixture.
    static void SetUpTestSuite()
    {
        DbTest::SetUpTestSuite();
        db->exec(kFixture);
    }

protected:
    // The globals are set after connect(), so a test starts with exactly these values. The right
    // akZdravOmez is granted because the sub-filter on ZDRAVOMEZ finds nothing without it.
    void SetUp() override
    {
        DbTest::SetUp();
        connect();
        UserRights = TPrava{};
        UserRights.akZdravOmez = 1;
        InstallationCode = u"11210"_s;
        MultiFaculty = false;
        // This faculty owns the name Mikrobiologie of code A1 in NOBOR. It makes a difference only
        // once a test turns MultiFaculty on.
        CurrentFaculty = u"11110"_s;
        InstallFilterObjects();
        ClearFilterState();
    }
    // Drops the filter objects and hooks before the base is torn down, so that no test sees the
    // items of the one before it. InstallationCode and MultiFaculty are not reset here; the next
    // SetUp assigns them.
    void TearDown() override
    {
        CurrentFilters.reset();
        CurrentSorts.reset();
        RelationFilters.reset();
        FilterObjectHooks() = TFilterObjectHooks{};
        ClearFilterState();
        UserRights = TPrava{};
        DbTest::TearDown();
    }

    // The ids of FLT_OSOBA that the table's filter lets through, as a list of the table sees them.
    QList<int> idsOf(int key)
    {
        // Must come before ApplyTableFilter: the items in CurrentFilters take effect only through
        // the per-table state that this call refreshes.
        CopyFilterStateToTables();
        QStringList sql{u"select ID from FLT_OSOBA"_s};
        EXPECT_TRUE(ApplyTableFilter(sql, key));
        // A failed statement gives -1, which is no id of the fixture. It therefore can't be
        // mistaken for an empty result, which several tests expect.
        return column(sql).has_value() ? ints(*column(sql)) : QList<int>{-1};
    }
    // Replaces both the filters and the relations on every call, so calls in one test don't add
    // up. Relations are empty unless given, and an item with a Vazba needs the matching one.
    QList<int> idsWhere(const QList<TPolozka_Row>& items, int key = tbSTUD,
                        const QList<TPolozka_Row>& relations = {})
    {
        CurrentFilters = std::make_unique<TFiltryN>(kMainTableCount);
        TFiltryN_Row row;
        row.Polozky = items;
        CurrentFilters->SetValue(key, row);
        RelationFilters = std::make_unique<TFiltryN>(kMainTableCount);
        TFiltryN_Row rel;
        rel.Polozky = relations;
        RelationFilters->SetValue(key, rel);
        return idsOf(key);
    }
    // The first column of the query's rows in their order; none when the statement fails.
    std::optional<QStringList> column(const QStringList& sql)
    {
        ::TOraQuery q(&conn->DB);
        q.SQL() = sql;
        // A statement the server rejects becomes a test failure that shows its SQL, and the caller
        // goes on with the next case. ADD_FAILURE is used because the fatal ASSERT macros can't
        // stand in a function that returns a value.
        try {
            q.Open();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << sql.join(u'\n').toStdString();
            return std::nullopt;
        }
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.Fields(0).AsString();
        return out;
    }
    // Sorts the ids, since a filter alone promises no row order and the expected lists are
    // ascending. Not for checking sort orders.
    static QList<int> ints(const QStringList& texts)
    {
        QList<int> out;
        for (const QString& t : texts)
            out << t.toInt();
        std::sort(out.begin(), out.end());
        return out;
    }
    // The programmes in the order of the sort items on FDOPARAM.
    QStringList programmesSortedBy(const QList<TTrideniPol_Row>& items)
    {
        // Works like idsWhere but for sort items, and keeps the rows as the server returned them,
        // because their order is the result under test.
        CurrentSorts = std::make_unique<TTRideniN>(kMainTableCount);
        TTrideniN_Row row;
        row.Polozky = items;
        CurrentSorts->SetValue(tbFDOPARAM, row);
        CopyFilterStateToTables();
        QStringList sql{u"select FID from FDOPARAM"_s};
        EXPECT_TRUE(ApplyTableFilter(sql, tbFDOPARAM));
        // No programme is called "failed", so a statement that did not run can't match an expected
        // order.
        return column(sql).value_or(QStringList{u"failed"_s});
    }
};

// --- conditions on the server -----------------------------------------------------------------------

TEST_F(FiltersDb, EveryKindOfConditionRunsAndFindsItsRows)
{
    // The name is printed when a case fails; ids lists the matching persons in ascending order, as
    // ints() returns them.
    struct Case {
        const char* name;
        TPolozka_Row item;
        QList<int> ids;
    };
    // The names beginning with "Nov" belong to persons 1 and 2, so the negation leaves 3 to 6.
    TPolozka_Row negated = item("PRIJMENI", {cond(ckTextMatch, "ZDP", u"Nov"_s)});
    negated.negace = true;
    // No condition at all: the flag alone has to produce the test for null. Only person 4 has no
    // NAROZEN.
    TPolozka_Row notFilled = item("NAROZEN", {}, "D");
    notFilled.nevyplneno = true;
    TPolozka_Row filled = item("NAROZEN", {}, "D");
    filled.vyplneno = true;
    // Negating "filled" must give the same row as "not filled", person 4.
    TPolozka_Row negatedFilled = filled;
    negatedFilled.negace = true;
    // The date finds persons 5 and 6, the latter exactly on the included bound 1.1.2001. The flag
    // adds person 4 with OR, although a null date fails the comparison itself.
    TPolozka_Row orFilled = item("NAROZEN", {cond(ckInterval, "VV", u"1.1.2001"_s)}, "D");
    orFilled.nevyplneno = true;
    TPolozka_Row twoConditions =
        item("PRIJMENI", {cond(ckTextMatch, "RDP", u"Zeman"_s), cond(ckTextMatch, "KDN", u"ák"_s)});
    // Vztah joins a condition to the one before it. With OR the item finds Zeman (6) and the names
    // ending in "ák" (1 and 4); with AND no name could meet both.
    twoConditions.podminky[1].Vztah = u"OR"_s;

    // In a text match code the first letter is the place (O anywhere, Z at the start, K at the
    // end, R the whole text), the second is D to respect accents or N to ignore them, the third P
    // to respect case or N to ignore it. So "RNN" with "cerny" finds Černý. The transliteration
    // cases test ID against the names in osoba_translit: person 3 has two there, found by "cherny"
    // and by "cer".
    const Case cases[] = {
        {"contains, accents and case ignored",
         item("PRIJMENI", {cond(ckTextMatch, "ONN", u"nov"_s)}),
         {1, 2}},
        {"begins, as written", item("PRIJMENI", {cond(ckTextMatch, "ZDP", u"Č"_s)}), {3, 5}},
        {"equal without accents", item("PRIJMENI", {cond(ckTextMatch, "RNN", u"cerny"_s)}), {3}},
        {"ends, case ignored", item("PRIJMENI", {cond(ckTextMatch, "KDN", u"ÁK"_s)}), {1, 4}},
        {"case ignored beyond ASCII",
         item("PRIJMENI", {cond(ckTextMatch, "RDN", u"DVOŘÁK"_s)}),
         {4}},
        {"through transliteration",
         item("ID", {cond(ckTextMatch, "ONN", u"cherny"_s)}, "", "", true),
         {3}},
        {"through transliteration, anchored",
         item("ID", {cond(ckTextMatch, "ZNN", u"cer"_s)}, "", "", true),
         {3}},
        {"Czech interval, upper bound widened",
         item("PRIJMENI", {cond(ckInterval, "VV", u"Čech"_s, u"Dvořák"_s)}),
         {3, 4, 5}},
        {"Czech interval, open lower bound",
         item("PRIJMENI", {cond(ckInterval, "NN", u"Čech"_s, u"Nováková"_s)}),
         {1, 3, 4}},
        {"numbers with a quote type",
         item("POCET", {cond(ckInterval, "VV", u"1"_s, u"3"_s)}, "I", "N"),
         {1, 4, 5}},
        {"numbers without a quote type",
         item("POCET", {cond(ckRange, "RR", u"2"_s, u"5"_s)}, "I", "n"),
         {1, 3, 5}},
        {"dates",
         item("NAROZEN", {cond(ckInterval, "VV", u"1.2.2000"_s, u"1.2.2000 23:59"_s)}, "D"),
         {1, 3}},
        {"dates, lower bound only",
         item("NAROZEN", {cond(ckInterval, "NN", u"1.1.2001"_s)}, "D"),
         {5}},
        {"equal", item("JMENO", {cond(ckEqual, "", u"Eva"_s)}), {4}},
        {"range value", item("JMENO", {cond(ckRange, "RX", u"Eva"_s)}), {4}},
        {"range pattern", item("PRIJMENI", {cond(ckRange, "LX", u"Nov%"_s)}), {1, 2}},
        {"Czech range", item("PRIJMENI", {cond(ckRange, "LR", u"C"_s, u"D"_s)}), {3, 5}},
        {"template",
         item("X", {cond(ckTemplate, "", u"Dvo"_s, u"Jan"_s)}, "", "", false,
              "(PRIJMENI like '@A0X%' or JMENO = \"@B0Y\")"),
         {1, 4}},
        {"template with quotes in the values",
         item("X", {cond(ckTemplate, "", u"O'N\"x"_s, u"a'b"_s)}, "", "", false,
              "(PRIJMENI like '@A0X%' or JMENO = \"@B0Y\")"),
         {}},
        {"placeholder list", item("JMENO", {cond(ckPlaceholders, "", {})}), {}},
        {"expression equal",
         item(
             "X", {cond(ckEqual, "", u"B"_s)}, "G", "", false,
             "exists(select 1 from ZDRAVOMEZ Z where Z.ZSIDENT = FLT_OSOBA.ID and Z.DRUH \"@INPUT\")"),
         {3, 5}},
        {"expression interval",
         item("X", {cond(ckInterval, "VV", u"2"_s, u"3"_s)}, "G", "", false, "POCET \"@INPUT\""),
         {1, 5}},
        {"text placeholder",
         item("X", {cond(ckEqual, "", u"Jan"_s)}, "H", "", false, "JMENO = \"@INPUT\""),
         {1}},
        {"negated", negated, {3, 4, 5, 6}},
        {"not filled", notFilled, {4}},
        {"filled", filled, {1, 2, 3, 5, 6}},
        {"negated, filled", negatedFilled, {4}},
        {"a condition or not filled", orFilled, {4, 5, 6}},
        {"two conditions", twoConditions, {1, 4, 6}},
        {"fixed", fixedItem("POCET > 4"), {3, 6}},
    };
    // Expected empty lists still prove something: the statement ran, since a failure would give
    // -1. In the template, @A0X takes the first value and @B0Y the second, so "Dvo" and "Jan" find
    // Dvořák (4) and Jan (1).
    for (const Case& c : cases)
        EXPECT_EQ(idsWhere({c.item}), c.ids) << c.name;

    // Items are ANDed; an item without a condition adds nothing.
    TPolozka_Row empty = item("JMENO", {});
    // Even a negated item must add nothing when it has no condition; a NOT around nothing would be
    // a syntax error or shut out rows.
    empty.negace = true;
    // "nov" finds persons 1 and 2, and the count from 1 upwards drops person 2, whose POCET is 0.
    EXPECT_EQ(idsWhere({item("PRIJMENI", {cond(ckTextMatch, "ONN", u"nov"_s)}), empty,
                        item("POCET", {cond(ckInterval, "VN", u"1"_s, u""_s)}, "I", "n")}),
              QList<int>{1});
    // Without items the select stays unrestricted and returns all six persons.
    EXPECT_EQ(idsWhere({}), (QList<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(FiltersDb, HostileValuesStayValues)
{
    // Each value is the whole note of one person and looks like something with a meaning in the
    // SQL text: a quote, a placeholder or the end of a statement. Finding exactly that person
    // shows the value reached the server unchanged.
    struct Case {
        QString value;
        int id;
    } cases[] = {
        {u"O'Neil \"#JA\""_s, 1},
        {u"ZAVINAC"_s, 2},
        {u"x@y"_s, 3},
        {u"\"@ZDRAVOMEZ\""_s, 4},
        {u"'; drop table flt_osoba; --"_s, 5},
    };
    // Given a name so that, if some step put the login into a value, the compared text would
    // change and the row would be missed.
    LoginUser = u"NOVAK"_s;
    for (const Case& c : cases) {
        // The same five checks run for each value, so a failure has to say which value it was.
        SCOPED_TRACE(c.value.toStdString());
        // Equal in double quotes, equal as a text match in single quotes, and as a pattern.
        EXPECT_EQ(idsWhere({item("POZNAMKA", {cond(ckEqual, "", c.value)})}), QList<int>{c.id});
        EXPECT_EQ(idsWhere({item("POZNAMKA", {cond(ckTextMatch, "RDP", c.value)})}),
                  QList<int>{c.id});
        EXPECT_EQ(idsWhere({item("POZNAMKA", {cond(ckTextMatch, "ODP", c.value)})}),
                  QList<int>{c.id});
        // A template's value inside the template's literal, and outside any.
        EXPECT_EQ(idsWhere({item("X", {cond(ckTemplate, "", c.value)}, "", "", false,
                                 "POZNAMKA = '@A0V'")}),
                  QList<int>{c.id});
        EXPECT_EQ(idsWhere({item("X", {cond(ckTemplate, "", c.value)}, "", "", false,
                                 "POZNAMKA = @A0V")}),
                  QList<int>{c.id});
    }
    // The fixture doesn't reset LoginUser, so the test does it itself.
    LoginUser.clear();
    // Parts of values are taken literally too: "@" occurs in the notes of persons 3 and 4, and
    // "#ja" matches "#JA" in the note of person 1 with case ignored.
    EXPECT_EQ(idsWhere({item("POZNAMKA", {cond(ckTextMatch, "ODP", u"@"_s)})}), (QList<int>{3, 4}));
    EXPECT_EQ(idsWhere({item("POZNAMKA", {cond(ckTextMatch, "ONN", u"#ja"_s)})}), QList<int>{1});
    // The table still exists with its six rows, so the text of the fifth value was never run as a
    // statement.
    EXPECT_EQ(db->exec("select count(*) from stdowner.flt_osoba"), "6");
}

TEST_F(FiltersDb, RelationsAndSubFiltersRunOnTheServer)
{
    const QList<TPolozka_Row> relations{relationTo("ZDRAVOMEZ", kHealthSql),
                                        relationTo("POPLATKY", kFeesSql)};
    TPolozka_Row healthKind = item("ZDRAVOMEZ.DRUH", {cond(ckEqual, "", u"A"_s)});
    // With a Vazba the condition moves into the subquery of that relation instead of the outer
    // WHERE, where ZDRAVOMEZ.DRUH would be unknown. Persons 1, 3 and 4 have a record of kind A;
    // person 3 also has one of kind B and is still listed once.
    healthKind.Vazba = u"ZDRAVOMEZ"_s;
    EXPECT_EQ(idsWhere({healthKind}, tbSTUD, relations), (QList<int>{1, 3, 4}));
    // The relation item itself: persons with any health record, and (negated) without one.
    EXPECT_EQ(idsWhere({relations[0]}, tbSTUD, relations), (QList<int>{1, 3, 4, 5}));
    TPolozka_Row without = relations[0];
    // NOT (count > 0) leaves the persons with no health record at all, 2 and 6.
    without.negace = true;
    EXPECT_EQ(idsWhere({without}, tbSTUD, relations), (QList<int>{2, 6}));

    // Without the right the sub-filter lets no related row through, and says so.
    UserRights.akZdravOmez = 0;
    // With no related row let through the count is 0 for everybody, so "count > 0" fails and the
    // list is empty rather than unfiltered.
    EXPECT_EQ(idsWhere({healthKind}, tbSTUD, relations), QList<int>{});
    EXPECT_TRUE(log().join(u'\n').contains(u"kterou nemáte právo číst"_s));

    // Fees count only with a type.
    TPolozka_Row fee = item("POPLATKY.CASTKA", {cond(ckInterval, "VN", u"0"_s)}, "I", "n");
    // The bound 0 is included, so the fee of 0 keeps person 3. Person 1 has a fee of 100 but its
    // type is null, so it is not counted.
    fee.Vazba = u"POPLATKY"_s;
    EXPECT_EQ(idsWhere({fee}, tbSTUD, relations), (QList<int>{2, 3}));
}

TEST_F(FiltersDb, ApplicantItemsOfInstallation11000AreOredOnTheServer)
{
    InstallationCode = u"11000"_s;
    // The numbers decide here: under tbNUCHA the items 3517 and 3520 are joined by OR, while item
    // 100 is still ANDed. That gives (Jan or Eva) with a count below 5, persons 1 and 4.
    const QList<TPolozka_Row> items{fixedItem("JMENO = 'Jan'", "3517"),
                                    fixedItem("JMENO = 'Eva'", "3520"),
                                    fixedItem("POCET < 5", "100")};
    EXPECT_EQ(idsWhere(items, tbNUCHA), (QList<int>{1, 4}));
    // The same items under another table are all ANDed, and nobody is called both Jan and Eva.
    EXPECT_EQ(idsWhere(items, tbSTUD), QList<int>{});
}

// --- sort orders on the server ----------------------------------------------------------------------

TEST_F(FiltersDb, SortOrdersRunOnTheServer)
{
    // In one faculty every row of a code counts: A1 takes its first name, Anatomie.
    TTrideniPol_Row byName = sortField("OBOR", "NOBOR");
    // Sorts by the name looked up in NOBOR, not by the code: Anatomie, Biologie, Chemie. F4 has no
    // code, hence no name, and comes last.
    byName.TrNazev = true;
    EXPECT_EQ(programmesSortedBy({byName}), (QStringList{u"F1"_s, u"F2"_s, u"F3"_s, u"F4"_s}));
    byName.TrDesc = true;
    // Keeps the null row last in a descending order as well. Without the flag PostgreSQL puts
    // nulls first when descending, as the order by code below shows.
    byName.TrNull = true;
    EXPECT_EQ(programmesSortedBy({byName}), (QStringList{u"F3"_s, u"F2"_s, u"F1"_s, u"F4"_s}));

    TTrideniPol_Row byInum = sortField("OBOR", "DRUHOBORU");
    // TrInum takes the name from the shared table INUM, with Inum as the list to read. There the
    // names are Alfa for B1, Beta for C1 and Gama for A1, so F2 comes first.
    byInum.TrNazev = byInum.TrInum = true;
    byInum.Inum = u"DRUHOBORU"_s;
    EXPECT_EQ(programmesSortedBy({byInum}), (QStringList{u"F2"_s, u"F3"_s, u"F1"_s, u"F4"_s}));

    TTrideniPol_Row byCode = sortField("OBOR");
    byCode.TrDesc = true;
    TTrideniPol_Row thenId = sortField("FID");
    // The order of the list is the priority: FID decides only between programmes with the same
    // code.
    EXPECT_EQ(programmesSortedBy({byCode, thenId}),
              (QStringList{u"F4"_s, u"F3"_s, u"F2"_s, u"F1"_s}));

    // Per faculty: the code's name of the current faculty or of every faculty, not of another.
    MultiFaculty = true;
    // Back to a plain ascending order, so that the faculty is the only difference from the first
    // check.
    byName.TrDesc = byName.TrNull = false;
    // Anatomie belongs to faculty 11220 and drops out. Of the names left for A1, Mikrobiologie
    // comes before Zoologie but after Biologie and Chemie, which moves F1 behind F2 and F3.
    EXPECT_EQ(programmesSortedBy({byName, thenId}),
              (QStringList{u"F2"_s, u"F3"_s, u"F1"_s, u"F4"_s}));  // A1 is Mikrobiologie here
}

TEST_F(FiltersDb, TheSharedCodeTableAnswersForListsOutsideTheCatalogue)
{
    // The list is found in lower case too, although INUM holds it as DRUHOBORU.
    EXPECT_TRUE(IsInumCodeList(u"druhoboru"_s));
    EXPECT_FALSE(IsInumCodeList(u"NOBOR"_s));  // its own table, although it has a faculty column
}

// --- the loaders --------------------------------------------------------------------------------------

class FilterLoadersDb : public FiltersDb {
protected:
    // Adds the catalogue and the saved rows on top of the fixture tables, whose columns the loaded
    // expressions use.
    static void SetUpTestSuite()
    {
        FiltersDb::SetUpTestSuite();
        db->exec(kSavedFilters);
    }
    // Selects whose saved rows the loaders read: person 1234 with settings id 7. Filters 1 and 2
    // are both in force for that pair, and the tests expect the contents of filter 2; the same
    // holds for sort orders 1 and 2.
    void SetUp() override
    {
        FiltersDb::SetUp();
        AppKind = u'S';
        UserOident = u"1234"_s;
        RoleMemoId = 7;
    }
};

TEST_F(FilterLoadersDb, TheWorkerLoadsNothing)
{
    AppKind = u'K';
    // Counted before and after, because loading a user's filter deletes a doubled item from this
    // table. The worker must leave the rows alone.
    const std::string items = db->exec("select count(*) from stdowner.filtrypolozky");
    LoadTableFilters();
    EXPECT_EQ(CurrentFilters, nullptr);
    EXPECT_EQ(CurrentSorts, nullptr);
    EXPECT_EQ(RelationFilters, nullptr);
    // The per-table texts must stay empty as well, not only the three objects.
    for (const FilTrid& st : FilterState) {
        EXPECT_TRUE(st.AktualniSQLFiltr.isEmpty());
        EXPECT_TRUE(st.AktualniSQLTrideni.isEmpty());
    }
    EXPECT_EQ(db->exec("select count(*) from stdowner.filtrypolozky"), items);
}

TEST_F(FilterLoadersDb, TheSavedFilterIsLoadedAndRuns)
{
    // Loads filters, relations and sort orders and fills the per-table state, so ApplyTableFilter
    // can be used below without another copy step.
    LoadTableFilters();
    EXPECT_TRUE(log().isEmpty()) << log().join(u'\n').toStdString();
    ASSERT_NE(CurrentFilters, nullptr);

    // One of the two items 100 is gone from the saved filter; the other table's item was skipped.
    EXPECT_EQ(db->exec("select count(*) from stdowner.filtrypolozky where filtrid = 2"), "5");
    const TFiltryN_Row stud = CurrentFilters->GetValue(tbSTUD);
    // Filter 2 has six saved rows: one doubled item 100 and the row for the unknown table
    // NEEXISTUJE drop out, four remain. The unknown table is passed over without a message, as the
    // empty log shows.
    ASSERT_EQ(stud.Polozky.size(), 4);
    const TPolozka_Row& surname = stud.Polozky.at(0);
    EXPECT_EQ(surname.druh, u"Z"_s);
    EXPECT_EQ(surname.cislo, u"100"_s);
    EXPECT_TRUE(surname.aktivni);
    ASSERT_EQ(surname.podminky.size(), 2);
    // The text comes from the row SABL in VARIANTY, with Hodnota1 put in for @A0X and Hodnota2 for
    // @B0Y.
    EXPECT_EQ(surname.podminky.at(1).SQL, u"(PRIJMENI like 'Dvo%' or JMENO = 'Eva')"_s);
    EXPECT_EQ(surname.PodminkyText, u"~Nov%, Šablona(Dvo,Eva)"_s);
    // Item 102 was saved as inactive: it is kept in the list but takes no part in the filter.
    EXPECT_FALSE(stud.Polozky.at(2).aktivni);
    EXPECT_EQ(stud.Polozky.at(3).Vazba, u"ZDRAVOMEZ"_s);
    EXPECT_EQ(stud.Trvani, 9);
    // Trvani comes only to tables that have items in the filter; HIST has none and stays at 0.
    EXPECT_EQ(CurrentFilters->GetValue(tbHIST).Trvani, 0);
    EXPECT_FALSE(stud.Zmeneno);

    const FilTrid& st = FilterState[tbSTUD];
    // Title and condition text of each active item, separated by semicolons. The inactive item 102
    // is missing here.
    EXPECT_EQ(st.AktualniTextFiltr, u"Příjmení:~Nov%, Šablona(Dvo,Eva);Počet:<0..3>;Druh:A"_s);
    EXPECT_EQ(SavedFilterState[tbSTUD].AktualniSQLFiltr, st.AktualniSQLFiltr);
    // Surname (Nov... or the template), a count from 0 to 3 and a health record of kind A.
    QStringList sql{u"select ID from FLT_OSOBA"_s};
    ASSERT_TRUE(ApplyTableFilter(sql, tbSTUD));
    // The surname item finds persons 1, 2 and 4, the count from 0 to 3 keeps them all, and the
    // health record of kind A then removes person 2.
    EXPECT_EQ(ints(column(sql).value_or(QStringList{})), (QList<int>{1, 4}));
}

TEST_F(FilterLoadersDb, RelationsAreFollowedButNotBackAlongTheirPath)
{
    InitRelations();
    ASSERT_NE(RelationFilters, nullptr);
    QStringList studKeys;
    for (const TPolozka_Row& r : RelationFilters->GetValue(tbSTUD).Polozky)
        studKeys << RelationKey(r);
    // From STUD the way leads to ZDRAVOMEZ and on to ZDRAVI, and the key is the path joined by
    // dots. The relation from ZDRAVOMEZ back to STUD is not followed, which also keeps the walk
    // from going round for ever. The catalogue row 903, with fused 'N', is left out.
    EXPECT_EQ(studKeys, (QStringList{u"ZDRAVOMEZ"_s, u"ZDRAVOMEZ.ZDRAVI"_s}));
    QStringList healthKeys;
    for (const TPolozka_Row& r : RelationFilters->GetValue(tbZDRAVOMEZ).Polozky)
        healthKeys << RelationKey(r);
    // Starting from ZDRAVOMEZ, STUD is a new table and is listed, but its own relation back to
    // ZDRAVOMEZ is not.
    EXPECT_EQ(healthKeys, (QStringList{u"STUD"_s, u"ZDRAVI"_s}));

    const TPolozka_Row nested = RelationFilters->GetValue(tbSTUD).Polozky.at(1);
    EXPECT_TRUE(nested.aktivni);
    // The catalogue text has "@ZDRAVI"; for a nested relation the mark is rewritten to the full
    // path, so that it takes only the conditions meant for that path.
    EXPECT_EQ(nested.SQLDotaz, u"(select count(*) from ZDRAVI where \"@ZDRAVOMEZ.ZDRAVI\")"_s);
    // The loader supplies the condition "at least one related row" itself, the same one that
    // relationTo() builds by hand.
    ASSERT_EQ(nested.podminky.size(), 1);
    EXPECT_EQ(nested.podminky.at(0).Vztah, u"OR"_s);
    EXPECT_EQ(nested.podminky.at(0).PodminkaText, u"(0..N)"_s);
    EXPECT_EQ(nested.podminky.at(0).SQL,
              u"((select count(*) from ZDRAVI where \"@ZDRAVOMEZ.ZDRAVI\"))>0"_s);
}

TEST_F(FilterLoadersDb, TheSavedSortOrderIsLoadedAndRuns)
{
    InitSorts();
    EXPECT_TRUE(log().isEmpty()) << log().join(u'\n').toStdString();
    ASSERT_NE(CurrentSorts, nullptr);
    const TTrideniN_Row stud = CurrentSorts->GetValue(tbSTUD);
    EXPECT_EQ(stud.Cislo, u"50"_s);
    EXPECT_FALSE(stud.Pracovni);
    EXPECT_FALSE(stud.Zadne);
    // The saved row names only order 50; its fields come from the code list *JM*PR* in the
    // catalogue, in that sequence, and the saved descending flag applies to both.
    ASSERT_EQ(stud.Polozky.size(), 2);
    EXPECT_EQ(stud.Polozky.at(0).Kod, u"JM"_s);
    EXPECT_EQ(stud.Polozky.at(1).Kod, u"PR"_s);
    EXPECT_EQ(CurrentSorts->GetSQLOrderBy(tbSTUD), u"JMENO DESC, PRIJMENI DESC\n"_s);

    const TTrideniN_Row programmes = CurrentSorts->GetValue(tbFDOPARAM);
    // An order saved field by field has no catalogue number: Cislo is then "-1" and Pracovni is
    // set.
    EXPECT_EQ(programmes.Cislo, u"-1"_s);
    EXPECT_TRUE(programmes.Pracovni);
    ASSERT_EQ(programmes.Polozky.size(), 1);
    const TTrideniPol_Row& field = programmes.Polozky.at(0);
    EXPECT_EQ(field.Ciselnik, u"NOBOR"_s);
    EXPECT_TRUE(field.TrCiselnik);
    EXPECT_FALSE(field.TrInum);
    EXPECT_TRUE(field.TrNazev);
    EXPECT_EQ(field.Ikona, u"A"_s);
    EXPECT_TRUE(CurrentSorts->GetValue(tbHIST).Zadne);  // the order not in force is not read

    // Set before the copy below, so that the names are looked up for faculty 11110. Otherwise A1
    // would sort as Anatomie and F1 would come first.
    MultiFaculty = true;
    // InitSorts fills only CurrentSorts; ApplyTableFilter needs this step to see the order.
    CopyFilterStateToTables();
    QStringList sql{u"select FID from FDOPARAM"_s};
    ASSERT_TRUE(ApplyTableFilter(sql, tbFDOPARAM));
    EXPECT_EQ(column(sql).value_or(QStringList{}),
              (QStringList{u"F2"_s, u"F3"_s, u"F1"_s, u"F4"_s}));
    EXPECT_EQ(FilterState[tbSTUD].AktualniPocetPoliVTrideni, 2);
    EXPECT_EQ(FilterState[tbSTUD].JednotlivaPoleTrideni, u"JMENO,PRIJMENI"_s);
}

TEST_F(FilterLoadersDb, AFailingLoadIsReportedAndKeepsWhatItRead)
{
    // Only the detail tables are closed, so each loader gets past its header rows and fails at the
    // second read.
    db->exec(
        "REVOKE SELECT ON stdowner.filtrypolozkypodm, stdowner.tridenipolozky FROM lumo_users");
    InitFilters();
    InitSorts();
    // Granted again before the first check, because a failing ASSERT leaves the test at once and
    // later tests would lose the right.
    db->exec("GRANT SELECT ON stdowner.filtrypolozkypodm, stdowner.tridenipolozky TO lumo_users");
    const QStringList lines = log();
    // One message from each loader, in the order of the calls. The ASSERT also protects the access
    // by index below.
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.at(0).startsWith(u"Chyba inicializace filtrů: "_s))
        << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(0).contains(u"filtrypolozkypodm"_s)) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).startsWith(u"Chyba inicializace třídění 2: "_s))
        << lines.at(1).toStdString();
    ASSERT_NE(CurrentFilters, nullptr);
    // The items were readable but their conditions were not. The table is left without items, not
    // with items that lack their conditions.
    EXPECT_TRUE(CurrentFilters->GetValue(tbSTUD).Polozky.isEmpty());
    // The second loader ran although the first had failed, and its object exists too.
    ASSERT_NE(CurrentSorts, nullptr);
}

TEST_F(FilterLoadersDb, AnotherRoleHasOtherSavedFilters)
{
    RoleMemoId = 8;  // filter 4: no items
    InitFilters();
    // Filter 4 belongs to the same person under settings id 8 and has no items, so nothing of
    // filter 2 may show up here.
    EXPECT_TRUE(CurrentFilters->GetValue(tbSTUD).Polozky.isEmpty());
    UserOident = u"999"_s;
    RoleMemoId = 7;  // filter 5: one fixed item
    InitFilters();
    // Both the person and the settings id select the filter: id 7 is back, but with person 999 it
    // means filter 5.
    EXPECT_EQ(CurrentFilters->GetValue(tbSTUD).Polozky.size(), 1);
    // Not a number, so the load has to end in a message.
    UserOident = u"12x"_s;
    InitFilters();
    // The whole log is compared, which also shows that the two loads before ended without a
    // message.
    EXPECT_EQ(log(), QStringList{u"Chyba inicializace filtrů: Neplatné číslo osoby: 12x"_s});
}

}  // namespace
