// The filter and sort builders: the SQL of condition rows, items and whole filters with relation
// items and sub-filters, the captions and the sort texts, as golden tables. The same texts run on
// the server in filters_db_test.

#include "forms/filters/_FiltryFunkce.h"

#include "foundation/params/_params.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/signin/_Prava.h"
#include "foundation/sql/_SqlDialect.h"

#include "forms/tests/filters/FilterTestScope.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

// Decodes UTF-8 because the tables hold Czech text such as "Novák"; an empty C string becomes an
// empty QString, which the builders see as a missing value or code.
QString q(const char* text) { return QString::fromUtf8(text); }

// The text as PrepareSql will see the values: without the shielding of the literals.
QString plain(const QString& text) { return UnshieldLiteralText(text); }

// Builds one condition by its kind, code and values and leaves its SQL empty, because ConditionSql
// is what turns it into text. The column defaults to X so that the expected texts stay short;
// passing "" for it makes ConditionSql fall back to the item's own expression.
TPodm_Row condition(int kind, const char* code, const char* v1, const char* v2 = "",
                    const char* column = "X")
{
    TPodm_Row r;
    r.Typ = kind;
    r.Relace = q(code);
    r.Hodnota1 = q(v1);
    r.Hodnota2 = q(v2);
    r.Promenna = q(column);
    return r;
}

// A condition whose SQL is already finished, for tests of the levels above ConditionSql. The
// joiner links the row to the one before it, so the joiner of the first row that has a text does
// not appear in the result.
TPodm_Row sqlRow(const char* sql, const char* joiner = "AND", const char* caption = "")
{
    TPodm_Row r;
    r.SQL = q(sql);
    r.Vztah = q(joiner);
    r.PodminkaText = q(caption);
    return r;
}

// An active item with the given conditions. The binding is the dotted path of relations through
// which its table is reached, such as "R.Q"; an empty one means the item belongs to the filtered
// table itself.
TPolozka_Row item(const char* kind, const char* expression, QList<TPodm_Row> conditions = {},
                  const char* binding = "")
{
    TPolozka_Row i;
    i.typ = q(kind);
    i.SQLDotaz = q(expression);
    i.podminky = std::move(conditions);
    i.Vazba = q(binding);
    i.aktivni = true;
    return i;
}

// A relation item to Name on the path Binding: counts the related rows under the sub-filter marker.
TPolozka_Row relation(const char* name, const char* binding = "")
{
    TPolozka_Row r;
    r.typ = u"P"_s;
    r.DTyp = u"V"_s;
    r.DPodTyp = u"i"_s;
    r.DBFNadpis = q(name);
    r.Vazba = q(binding);
    r.aktivni = true;
    // The marker carries the whole path, so relation("Q", "R") asks for "@R.Q" while relation("R")
    // asks for "@R". Testing binding[0] keeps a stray leading dot out of the key when there is no
    // binding.
    const QString key = binding[0] ? q(binding) + u'.' + q(name) : q(name);
    r.SQLDotaz = u"(select count(*) from "_s + q(name) + u" where \"@"_s + key + u"\")"_s;
    // An open lower bound of 0 and no upper bound give ">0", that is, at least one related row.
    // "#POCET#" stands in the place of a column and is replaced by the item's count expression.
    TPodm_Row count = condition(ckInterval, "NN", "0", "", "#POCET#");
    // Must follow the assignments above, since the item's expression and both type codes are
    // passed in. For R the result is ((select count(*) from R where "@R"))>0, with the marker
    // still unresolved.
    count.SQL = ConditionSql(count, r.SQLDotaz, r.DTyp, false, r.DPodTyp);
    r.podminky = {count};
    return r;
}

// The tail of a TO_DATE call with its closing parenthesis, so an expected date is the opening part
// with the value followed by this constant.
const QString kDateFormat = u"\"DD.MM.YYYY HH24:MI:SS\")"_s;

// --- ConditionSql ------------------------------------------------------------------------------

struct ConditionCase {
    const char* name;
    TPodm_Row row;
    // The item's own expression. It is used when the condition names no column, and for types "G"
    // and "H" it holds the "@INPUT" placeholder that the comparison replaces.
    const char* itemSql;
    // The item's data type changes the form of the comparison: "D" gives TO_DATE literals, "I"
    // compares without NLSSORT, "G" and "H" fill a placeholder, and "V" counts related rows.
    const char* dTyp;
    bool translit;
    // For type "I" this decides the quoting: with "N" the bounds 1 and 5 become '1' and '5', with
    // "n" or "0" they stay bare. A value that is not a number is quoted even under "n", so "1 or
    // 1=1" cannot turn into a condition of its own.
    const char* t;
    QString expected;
};

// For text matches the first code letter picks the form (O contains, Z begins, K ends, R equals),
// N in the second place ignores accents and N in the third ignores case. "ODN" therefore gives
// UPPER without CONVERT. The search through transliteration needs both to be ignored, which is why
// "ODN" does not use it even when it is switched on.
TEST(ConditionSql, GoldenTable)
{
    // In interval codes the first letter belongs to the lower bound and the second to the upper, V
    // being inclusive and N open. An inclusive upper text bound also accepts values that begin
    // with it: for A to C, "Cyril" sorts after "C" but still matches 'C%'. In templates, names
    // take the values in order of first appearance, so a third name gets an empty text, and the
    // digit is a length: 3 cuts "Novák" to "Nov", 9 pads "12" with spaces and 0 keeps the value
    // whole.
    const ConditionCase cases[] = {
        // text match
        {"contains, accents and case ignored", condition(ckTextMatch, "ONN", "nov"), "", "", false,
         "", u"UPPER(CONVERT(X,'US7ASCII')) like UPPER(CONVERT('%nov%','US7ASCII'))"_s},
        {"contains through transliteration", condition(ckTextMatch, "ONN", "nov"), "", "", true, "",
         u"X IN(SELECT * FROM TABLE(search_osoba_translit('nov',0,0))) "_s},
        {"equal through transliteration", condition(ckTextMatch, "RNN", "nov"), "", "", true, "",
         u"X IN(SELECT * FROM TABLE(search_osoba_translit('nov',1,1))) "_s},
        {"begins through transliteration", condition(ckTextMatch, "ZNN", "nov"), "", "", true, "",
         u"X IN(SELECT * FROM TABLE(search_osoba_translit('nov',1,0))) "_s},
        {"ends through transliteration", condition(ckTextMatch, "KNN", "nov"), "", "", true, "",
         u"X IN(SELECT * FROM TABLE(search_osoba_translit('nov',0,1))) "_s},
        {"transliteration only when both are ignored", condition(ckTextMatch, "ODN", "nov"), "", "",
         true, "", u"UPPER(X) like UPPER('%nov%')"_s},
        {"RP reads RDP", condition(ckTextMatch, "RP", "Val"), "", "", false, "", u"X = 'Val'"_s},
        {"two letters get N", condition(ckTextMatch, "KN", "ova"), "", "", false, "",
         u"UPPER(CONVERT(X,'US7ASCII')) like UPPER(CONVERT('%ova','US7ASCII'))"_s},
        {"begins, case significant", condition(ckTextMatch, "ZDP", "No"), "", "", false, "",
         u"X like 'No%'"_s},
        {"unknown match letter compares the value", condition(ckTextMatch, "XDP", "a"), "", "",
         false, "", u"X like 'a'"_s},
        // interval
        {"text interval, both inclusive", condition(ckInterval, "VV", "A", "C"), "", "", false, "",
         u"NLSSORT(X,'NLS_SORT=xczech')>=NLSSORT('A','NLS_SORT=xczech') and "
         u"(NLSSORT(X,'NLS_SORT=xczech')<=NLSSORT('C','NLS_SORT=xczech') or Upper(X) like "
         u"Upper('C%'))"_s},
        {"text interval, only an inclusive upper bound", condition(ckInterval, "NV", "", "v"), "",
         "", false, "",
         u"(NLSSORT(X,'NLS_SORT=xczech')<=NLSSORT('v','NLS_SORT=xczech') or Upper(X) like "
         u"Upper('v%'))"_s},
        {"text interval, open bounds", condition(ckInterval, "NN", "A", "C"), "", "", false, "",
         u"NLSSORT(X,'NLS_SORT=xczech')>NLSSORT('A','NLS_SORT=xczech') and "
         u"NLSSORT(X,'NLS_SORT=xczech')<NLSSORT('C','NLS_SORT=xczech')"_s},
        {"interval without values", condition(ckInterval, "VV", "", ""), "", "", false, "", {}},
        {"number with a quote type", condition(ckInterval, "VN", "1", "5"), "", "I", false, "N",
         u"X>='1' and X<'5'"_s},
        {"number without a quote type", condition(ckInterval, "VN", "1", "5"), "", "I", false, "n",
         u"X>=1 and X<5"_s},
        {"a value that is no number stays a literal", condition(ckInterval, "VN", "1 or 1=1", ""),
         "", "I", false, "n", u"X>='1 or 1=1'"_s},
        {"date items compare with date literals",
         condition(ckInterval, "VV", "1.2.2020", "3.2.2020 10:30"), "", "D", false, "",
         u"X>=TO_DATE(\"01.02.2020 00:00:00\","_s + kDateFormat
             + u" and X<=TO_DATE(\"03.02.2020 "
               u"10:30:00\","_s
             + kDateFormat},
        {"an unreadable date is no date", condition(ckInterval, "VN", "pondělí", ""), "", "", false,
         "C", u"X>=Null"_s},
        // equal, expression, range, template, placeholder list
        {"equal", condition(ckEqual, "", "abc"), "ITEM", "", false, "", u"X = \"abc\" "_s},
        {"equal on the item's expression", condition(ckEqual, "", "abc", "", ""), "ITEM", "", false,
         "", u"ITEM = \"abc\" "_s},
        {"expression", condition(ckExpression, "", ""), "A > B", "", false, "", u"A > B"_s},
        {"range value", condition(ckRange, "RX", "a"), "", "", false, "", u"X = 'a'"_s},
        {"range pattern", condition(ckRange, "LX", "a%b"), "", "", false, "", u"X like 'a%b'"_s},
        {"range", condition(ckRange, "RL", "a", "c"), "", "", false, "",
         u"(NLSSORT(X,'NLS_SORT=xczech')>=NLSSORT('a','NLS_SORT=xczech') and "
         u"NLSSORT(X,'NLS_SORT=xczech')<=NLSSORT('c','NLS_SORT=xczech'))"_s},
        {"range of numbers", condition(ckRange, "RR", "2", "4"), "", "I", false, "0",
         u"(X>=2 and X<=4)"_s},
        {"range with another code", condition(ckRange, "QQ", "a", "c"), "", "", false, "", {}},
        {"template", condition(ckTemplate, "", "Novák", "12"),
         "F(@A3NAME, '@B0NAME%', @C0OTHER, \"@X9OTHER\")", "", false, "",
         u"F('Nov', 'Novák%', 12, \"12       \")"_s},
        {"template value with quotes", condition(ckTemplate, "", "O'Ne\"il"),
         "F(@A0NAME, '@B0NAME%', \"@C0NAME\")", "", false, "",
         u"F('O''Ne\"\"il', 'O''Ne\"\"il%', \"O'Ne\"\"il\")"_s},
        {"template marker of a third name", condition(ckTemplate, "", "a", "b"),
         "F(@A0ONE, @A0TWO, @A0THREE, @A0TWO)", "", false, "", u"F('a', 'b', '', 'b')"_s},
        {"placeholder list", condition(ckPlaceholders, "", ""), "ITEM", "", false, "", u"1=0"_s},
        {"unknown kind", condition(9, "", "a"), "ITEM", "", false, "", {}},
        // expressions with the placeholder
        {"expression equal", condition(ckEqual, "", "abc"), "EXISTS(T.A \"@INPUT\")", "G", false,
         "", u"EXISTS(T.A  = \"abc\" )"_s},
        {"expression text match", condition(ckTextMatch, "ZP", "ab"), "EXISTS(T.A \"@INPUT\")", "G",
         false, "", u"EXISTS(T.A  like 'ab%')"_s},
        {"expression text match with another code",
         condition(ckTextMatch, "ONN", "ab"),
         "EXISTS(T.A \"@INPUT\")",
         "G",
         false,
         "",
         {}},
        {"expression interval", condition(ckInterval, "VN", "1", "5"), "F(\"@INPUT\")", "G", false,
         "", u"(F(>='1') and F(<'5'))"_s},
        {"expression interval upper", condition(ckInterval, "VV", "", "5"), "F(\"@INPUT\")", "G",
         false, "", u"F(<='5')"_s},
        {"expression range", condition(ckRange, "LL", "1", "5"), "F(\"@INPUT\")", "G", false, "",
         u"(F(>='1') and F(<='5'))"_s},
        {"expression range pattern", condition(ckRange, "LX", "a%"), "F(\"@INPUT\")", "G", false,
         "", u"F( like 'a%')"_s},
        {"expression range with another code",
         condition(ckRange, "XY", "1"),
         "F(\"@INPUT\")",
         "G",
         false,
         "",
         {}},
        {"expression template",
         condition(ckTemplate, "", "a"),
         "F(\"@INPUT\")",
         "G",
         false,
         "",
         {}},
        {"text placeholder", condition(ckEqual, "", "abc"), "F(\"@INPUT\")", "H", false, "",
         u"F(\"abc\")"_s},
        {"text placeholder, other kind",
         condition(ckTextMatch, "RDP", "abc"),
         "F(\"@INPUT\")",
         "H",
         false,
         "",
         {}},
        // relation items count related rows
        {"related rows", condition(ckInterval, "NN", "0", "", "#POCET#"),
         "(select count(*) from R where \"@R\")", "V", false, "i",
         u"((select count(*) from R where \"@R\"))>0"_s},
    };
    // The name is printed with a mismatch, and EXPECT lets the remaining rows run, so one changed
    // rule shows up in all the rows it touches.
    for (const ConditionCase& c : cases)
        EXPECT_EQ(plain(ConditionSql(c.row, q(c.itemSql), q(c.dTyp), c.translit, q(c.t))),
                  c.expected)
            << c.name;
}

TEST(ConditionSql, ValuesStayInsideTheirLiterals)
{
    // Every character that preparation or the filter's own markers act on: the literal keeps it,
    // and the prepared text holds exactly one literal with the value.
    const char* hostile[] = {
        "O'Neil", "a\"b", "#JA", "ZAVINAC", "x@y", "\"@ZDRAVOMEZ\"", "'; drop table t; --",
        "a\nb",   "''"};
    for (const char* value : hostile) {
        // "RDP" is plain equality with accents and case significant, so the result is just X = and
        // one literal, without function calls around the value that would hide a change to it.
        const TPodm_Row row = condition(ckTextMatch, "RDP", value);
        const QString sql = ConditionSql(row, {}, {}, false, {});
        // The search for sub-filter markers looks for "@". If one from a value were still visible
        // here, the value "@ZDRAVOMEZ" in its quotes would be taken for a relation marker.
        EXPECT_FALSE(sql.contains(u'@')) << value;
        // The order matters: "@" is put back first, and the text is then prepared as it would be
        // before execution, so the check covers both steps that could change the value.
        QStringList lines{ReplaceZavinac(sql)};
        ASSERT_TRUE(PrepareSqlWith(lines, MacroContext{})) << value;
        // The value with a line break must not split the statement into two entries, since the
        // literal would then be torn apart.
        ASSERT_EQ(lines.size(), 1) << value;
        QString expected = q(value);
        // Doubling the apostrophe is the one change allowed to the value: O'Neil ends as
        // 'O''Neil', and the value of two apostrophes ends as four between the enclosing ones.
        expected.replace(u"'"_s, u"''"_s);
        EXPECT_EQ(lines.first(), u"X = '"_s + expected + u'\'') << value;
    }
}

// --- ItemSql -------------------------------------------------------------------------------------

TEST(ItemSql, GoldenTable)
{
    // Spaces and line breaks are part of each expected text, because callers join these texts as
    // they are and later split the whole filter at the line breaks.
    struct Case {
        const char* name;
        const char* kind;
        const char* dTyp;
        // The first flag negates the item; the other two add "COL is not null" or "COL is null" as
        // an alternative joined by OR. With conditions present NOT encloses just them, giving
        // NOT((A=1)) OR COL is not null; without conditions it encloses the emptiness test itself.
        bool negate, filled, notFilled;
        // Rows with blank SQL are skipped before joining. The joining word is accepted in either
        // case, but one that is not a known joiner, such as "OR 1=1 OR", is replaced by AND, so
        // that field cannot bring SQL of its own into the text.
        QList<TPodm_Row> conditions;
        // An item without conditions is the neutral 1=1, but a negated one gives an empty text
        // instead of an always false condition. FilterSqlWhere then drops it, so the item does not
        // restrict the result.
        QString expected;
    } cases[] = {
        {"fixed condition", "F", "", false, false, false, {}, u"COL"_s},
        {"other kind", "Y", "", false, false, false, {sqlRow("A=1")}, {}},
        {"no conditions", "P", "", false, false, false, {}, u"1=1"_s},
        {"no conditions, negated", "P", "", true, false, false, {}, {}},
        {"one condition", "P", "", false, false, false, {sqlRow("A=1")}, u" (A=1)\n"_s},
        {"two conditions",
         "P",
         "",
         false,
         false,
         false,
         {sqlRow("A=1"), sqlRow("B=2", "OR")},
         u" (A=1\n OR B=2) \n"_s},
        {"three conditions",
         "P",
         "",
         false,
         false,
         false,
         {sqlRow("A=1"), sqlRow("B=2", "or"), sqlRow("C=3", "AND NOT")},
         u" (A=1\n OR B=2\n AND NOT C=3) \n"_s},
        {"a joining word that is none",
         "P",
         "",
         false,
         false,
         false,
         {sqlRow("A=1"), sqlRow("B=2", "OR 1=1 OR")},
         u" (A=1\n AND B=2) \n"_s},
        {"empty conditions are dropped",
         "P",
         "",
         false,
         false,
         false,
         {sqlRow(""), sqlRow("A=1", "OR")},
         u" (A=1)\n"_s},
        {"only empty conditions", "P", "", false, false, false, {sqlRow(" ")}, u"1=1"_s},
        {"filled",
         "P",
         "",
         false,
         true,
         false,
         {sqlRow("A=1")},
         u" ((A=1) OR COL is not null)\n"_s},
        {"not filled",
         "P",
         "",
         false,
         false,
         true,
         {sqlRow("A=1")},
         u" ((A=1) OR COL is null)\n"_s},
        {"negated", "P", "", true, false, false, {sqlRow("A=1")}, u" NOT((A=1))\n"_s},
        {"negated, filled",
         "P",
         "",
         true,
         true,
         false,
         {sqlRow("A=1")},
         u" (NOT((A=1))  OR COL is not null) \n"_s},
        {"negated, two conditions",
         "P",
         "",
         true,
         false,
         false,
         {sqlRow("A=1"), sqlRow("B=2", "OR")},
         u" NOT((A=1\n OR B=2) )\n"_s},
        {"filled without conditions", "P", "", false, true, false, {}, u"(COL is not null)"_s},
        {"negated, filled without conditions",
         "P",
         "",
         true,
         true,
         false,
         {},
         u"NOT(COL is not null)"_s},
        {"negated, not filled without conditions",
         "P",
         "",
         true,
         false,
         true,
         {},
         u"NOT(COL is null)"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            ItemSql(q(c.kind), q(c.dTyp), u"COL"_s, c.negate, c.filled, c.notFilled, c.conditions),
            c.expected)
            << c.name;
}

TEST(ItemSql, ExpressionItemsPutTheEmptinessTestInThePlaceholder)
{
    // For type "G" the comparison goes inside the expression, in the place of the quoted marker.
    // The two spaces in "T.A  is not null" are the one before the marker and the one that begins
    // the inserted text.
    const QString x = u"F(T.A \"@INPUT\")"_s;
    EXPECT_EQ(ItemSql(u"P"_s, u"G"_s, x, false, true, false, {sqlRow("F(T.A = 1)")}),
              u" ((F(T.A = 1)) OR F(T.A  is not null)) \n"_s);
    // Here NOT encloses the conditions together with the emptiness test, unlike ordinary items,
    // where the emptiness test stays outside the negation.
    EXPECT_EQ(ItemSql(u"P"_s, u"G"_s, x, true, false, true, {sqlRow("F(T.A = 1)")}),
              u" NOT((F(T.A = 1)) OR F(T.A  is null)) \n"_s);
    EXPECT_EQ(ItemSql(u"P"_s, u"G"_s, x, false, true, false, {}), u"(F(T.A  is not null)) "_s);
    EXPECT_EQ(ItemSql(u"P"_s, u"G"_s, x, true, true, false, {}), u"NOT(F(T.A  is not null))"_s);
}

// --- FilterSqlWhere ---------------------------------------------------------------------------------

class FilterSqlWhereTest : public test::FilterTest {
protected:
    void SetUp() override
    {
        FilterTest::SetUp();
        // Has to come after the base SetUp, which assigns an empty rights record and would wipe
        // this out. With the right granted, the tests of this group see the ordinary texts; the
        // one on health data takes it away again.
        UserRights.akZdravOmez = 1;
    }
};

TEST_F(FilterSqlWhereTest, AnEmptyFilterIsTrue)
{
    // An empty filter still yields a complete condition in parentheses, so a caller can join it
    // with AND without a special case.
    EXPECT_EQ(FilterSqlWhere({}, {}, {}, 0), u"((1=1)\n)"_s);
    TPolozka_Row inactive = item("P", "C", {sqlRow("A=1")});
    inactive.aktivni = false;
    EXPECT_EQ(FilterSqlWhere({inactive}, {}, {}, 0), u"((1=1)\n)"_s);
}

TEST_F(FilterSqlWhereTest, ItemsAreAndedAndItemsWithoutTextDropped)
{
    // A negated item without conditions has an empty text, as does the item of unknown kind "X"
    // below. Both must vanish together with their AND, otherwise the result would hold a dangling
    // operator.
    TPolozka_Row negatedEmpty = item("P", "C");
    negatedEmpty.negace = true;
    const QList<TPolozka_Row> items{item("P", "C", {sqlRow("A=1")}), negatedEmpty,
                                    item("F", "B is null"), item("X", "ignored")};
    EXPECT_EQ(FilterSqlWhere(items, {}, {}, 0), u"( (A=1)\n AND B is null\n)"_s);
}

TEST_F(FilterSqlWhereTest, ApplicantItemsOfInstallation11000AreOred)
{
    TPolozka_Row a = item("F", "A=1");
    // The item's number, not its expression or position, decides whether it joins the OR group:
    // 3517 and 3521 do, 3522 does not.
    a.cislo = u"3517"_s;
    TPolozka_Row b = item("F", "B=1");
    b.cislo = u"3521"_s;
    TPolozka_Row c = item("F", "C=1");
    c.cislo = u"3522"_s;
    InstallationCode = u"11000"_s;
    // The grouped items get their own parentheses, so C=1 still applies to both alternatives.
    // Without them AND would bind tighter, and A=1 alone would let a row through.
    EXPECT_EQ(FilterSqlWhere({a, b, c}, {}, {}, tbNUCHA), u"((A=1\n OR B=1) AND C=1\n)"_s);
    // The table and the installation code must both match: another table, or another installation
    // below, gives the plain AND chain for the same three items.
    EXPECT_EQ(FilterSqlWhere({a, b, c}, {}, {}, tbSTUD), u"(A=1\n AND B=1\n AND C=1\n)"_s);
    InstallationCode = u"11210"_s;
    EXPECT_EQ(FilterSqlWhere({a, b, c}, {}, {}, tbNUCHA), u"(A=1\n AND B=1\n AND C=1\n)"_s);
}

TEST_F(FilterSqlWhereTest, AnItemOfARelatedTableBringsItsRelation)
{
    const QList<TPolozka_Row> relations{relation("R"), relation("S"), relation("Q", "R")};
    const QList<TPolozka_Row> items{item("P", "R.A", {sqlRow("R.A = 1")}, "R")};
    // The item's condition does not stand at the top level, where R is not in the query. The count
    // item of R takes its place, and its "@R" marker is replaced by the filter built from the
    // items bound to R. Relation S is offered too but no item needs it, so it stays out.
    EXPECT_EQ(FilterSqlWhere(items, relations, {}, 0),
              u"( (((select count(*) from R where ( (R.A = 1)\n)))>0)\n)"_s);
    // Nested: the item of Q reached through R brings both relations.
    const QList<TPolozka_Row> nested{item("P", "Q.B", {sqlRow("Q.B = 2")}, "R.Q")};
    // The path R.Q is resolved from the outside in: the marker "@R" becomes a filter that holds
    // the count over Q, and "@R.Q" inside it becomes the condition on Q.B.
    EXPECT_EQ(FilterSqlWhere(nested, relations, {}, 0),
              u"( (((select count(*) from R where ( (((select count(*) from Q where ( (Q.B = "
              u"2)\n)))>0)\n)))>0)\n)"_s);
}

TEST_F(FilterSqlWhereTest, AUsedRelationItemIsNotAddedTwice)
{
    // The user's filter may hold the relation item itself. It then serves as the one that carries
    // the sub-filter, and the text equals that of a filter where the relation was added
    // automatically.
    TPolozka_Row chosen = relation("R");
    const QList<TPolozka_Row> items{chosen, item("P", "R.A", {sqlRow("R.A = 1")}, "R")};
    EXPECT_EQ(FilterSqlWhere(items, {relation("R")}, {}, 0),
              u"( (((select count(*) from R where ( (R.A = 1)\n)))>0)\n)"_s);
    // The result lists relations still to be added; R is already among the active items, so
    // nothing is left.
    EXPECT_EQ(RelationPathsOfItems(items), QStringList{});
}

TEST_F(FilterSqlWhereTest, RelationPaths)
{
    TPolozka_Row own = item("P", "A");
    TPolozka_Row deep = item("P", "A", {}, "A.B.C");
    TPolozka_Row viaDot = item("P", "A", {}, ".D");
    TPolozka_Row rel = relation("B", "A");
    // An item without a binding asks for nothing, the leading dot of ".D" is dropped, and A.B is
    // not asked for because rel is that relation itself. The relation item in turn needs A, the
    // path it is bound to.
    EXPECT_EQ(RelationPathsOfItems({own, deep, viaDot, rel}),
              (QStringList{u"A.B.C"_s, u"A"_s, u"D"_s}));
    // Inactive items must not pull in relations, or a switched-off item would still restrict the
    // result through the count of related rows.
    deep.aktivni = false;
    EXPECT_EQ(RelationPathsOfItems({own, deep}), QStringList{});
    QStringList list{u"A"_s};
    // The list is extended in place: the leading dot goes, and the entry that was there before
    // keeps its position.
    AddRelationPath(u".A.B"_s, list, false);
    EXPECT_EQ(list, (QStringList{u"A"_s, u"A.B"_s}));
}

TEST_F(FilterSqlWhereTest, HealthDataWithoutTheRightGiveNoRowsAndSaySo)
{
    const QList<TPolozka_Row> items{item("P", "Z.A", {sqlRow("Z.A = 1")}, "ZDRAVOMEZ")};
    const QList<TPolozka_Row> relations{relation("ZDRAVOMEZ")};
    EXPECT_EQ(FilterSqlWhere(items, relations, {}, 0),
              u"( (((select count(*) from ZDRAVOMEZ where ( (Z.A = 1)\n)))>0)\n)"_s);
    EXPECT_TRUE(log().isEmpty());

    // Without the right the whole sub-filter becomes 1=0, whatever the items ask. The count is
    // then 0, the test ">0" fails and no row passes, so the size of the result tells nothing about
    // the protected data.
    UserRights.akZdravOmez = 0;
    EXPECT_EQ(FilterSqlWhere(items, relations, {}, 0),
              u"( (((select count(*) from ZDRAVOMEZ where (1=0)))>0)\n)"_s);
    // The text is logged once for this call; the earlier call with the right granted left the log
    // empty, as checked above.
    EXPECT_EQ(log(), QStringList{u"Máte nastavený filtr na údaje z tabulky \"Evidence "
                                 u"specifických potřeb\", kterou nemáte právo číst. Nic se "
                                 u"nevyfiltruje!!!"_s});
    // Reached through another relation the table is the same.
    const QList<TPolozka_Row> nested{item("P", "Z.A", {sqlRow("Z.A = 1")}, "R.ZDRAVOMEZ")};
    EXPECT_EQ(FilterSqlWhere(nested, {relation("R"), relation("ZDRAVOMEZ", "R")}, {}, 0),
              u"( (((select count(*) from R where ( (((select count(*) from ZDRAVOMEZ where "
              u"(1=0)))>0)\n)))>0)\n)"_s);
}

TEST_F(FilterSqlWhereTest, FeesAreNarrowedToRowsWithAType)
{
    const QList<TPolozka_Row> items{item("P", "P.A", {sqlRow("P.A = 1")}, "POPLATKY")};
    // For this table the builder adds its own condition around the finished sub-filter. The extra
    // parentheses keep it valid for the whole of the user's part, even where that part contains
    // OR.
    EXPECT_EQ(FilterSqlWhere(items, {relation("POPLATKY")}, {}, 0),
              u"( (((select count(*) from POPLATKY where (( (P.A = 1)\n) and (typ is not "
              u"null))))>0)\n)"_s);
}

TEST_F(FilterSqlWhereTest, ResolutionEndsAtAnythingButAQuotedMarker)
{
    // A marker inside its own relation's text cannot be resolved without end.
    TPolozka_Row loop = item("F", "EXISTS(\"@R\")", {}, "R");
    // The outer "@R" is resolved to the items of R, one of which contains "@R" again. That inner
    // marker becomes (1=0), which ends the recursion at the price of a condition that is false.
    EXPECT_EQ(
        FilterSqlWhere({item("P", "R.A", {sqlRow("R.A = 1")}, "R"), loop}, {relation("R")}, {}, 0),
        u"( (((select count(*) from R where ( (R.A = 1)\n AND EXISTS((1=0))\n)))>0)\n)"_s);
    // An "@" that begins no quoted marker is left and the resolution stops.
    EXPECT_EQ(ResolveSubFilters(u"a@b and \"@R\""_s, {}, {}, 0), u"a@b and \"@R\""_s);
    // A quoted marker with no items behind it resolves to the empty filter, so the statement stays
    // valid.
    EXPECT_EQ(ResolveSubFilters(u"\"@R\""_s, {}, {}, 0), u"((1=1)\n)"_s);
    // The second argument is the position of "@" itself, 3 here because of the quote before it.
    // The name runs to the closing quote or, in the next case, to the end of the text.
    EXPECT_EQ(SubFilterName(u"x \"@AB.C\" y"_s, 3), u"AB.C"_s);
    EXPECT_EQ(SubFilterName(u"x @AB"_s, 2), u"AB"_s);
}

TEST_F(FilterSqlWhereTest, CopiesOfItemsAreDeep)
{
    const TPolozka_Row original = item("P", "C", {sqlRow("A=1")});
    // Editing works on copies, so changing a condition in one must not reach the item it was made
    // from.
    TPolozka_Row copy = CopyFilterItem(original);
    copy.podminky[0].SQL = u"B=2"_s;
    EXPECT_EQ(original.podminky.at(0).SQL, u"A=1"_s);
}

// --- captions -----------------------------------------------------------------------------------

TEST(FilterCaptions, ConditionCaptions)
{
    struct Case {
        int kind;
        const char* v1;
        const char* v2;
        const char* code;
        const char* expected;
    } cases[] = {
        {ckTextMatch, "nov", "", "RDP", "nov"},
        {ckTextMatch, "nov", "", "RP", "nov"},
        {ckTextMatch, "nov", "", "ONN", "~%nov%"},
        {ckTextMatch, "nov", "", "ZDN", "~nov%"},
        {ckTextMatch, "nov", "", "KNP", "~%nov"},
        {ckTextMatch, "nov", "", "XNN", "~"},
        {ckInterval, "1", "5", "NN", "(1..5)"},
        {ckInterval, "1", "5", "VV", "<1..5>"},
        {ckInterval, "1", "5", "VN", "<1..5)"},
        {ckInterval, "1", "5", "NV", "(1..5>"},
        {ckInterval, "1", "", "VN", "<1..N)"},
        {ckInterval, "", "5", "VN", "(-N..5)"},
        {ckInterval, "", "", "VV", ""},
        {ckInterval, "0", "", "NN", "(0..N)"},
        {ckRange, "a", "", "RX", "a"},
        {ckRange, "a%", "", "LX", "a%"},
        {ckRange, "a", "c", "LR", "<a..c>"},
        {ckRange, "a", "c", "ZZ", ""},
        {ckTemplate, "a", "b", "FCE", "FCE(a,b)"},
        {ckTemplate, "a", "", "FCE", "FCE(a)"},
        {ckPlaceholders, "", "", "", "Zástupné hodnoty"},
        {ckEqual, "a", "", "", ""},
    };
    // A leading "~" says that accents, case or both are ignored, and "%" shows the open side of
    // the match. For intervals "<" and ">" are inclusive and parentheses open, while a missing
    // bound reads "-N" or "N": code "VN" with 1 and no upper value gives <1..N). For a template
    // the code is printed as the function name.
    for (const Case& c : cases)
        EXPECT_EQ(FilterCaption(c.kind, q(c.v1), q(c.v2), q(c.code)), q(c.expected))
            << c.kind << " " << c.code;
    // The arguments say whether the lower and the upper bound are inclusive, in the order of the
    // letters in the code.
    EXPECT_EQ(IntervalKindCode(true, false), u"VN"_s);
    EXPECT_EQ(IntervalKindCode(false, true), u"NV"_s);
}

TEST(FilterCaptions, ItemAndFilterCaptions)
{
    // These rows carry captions without SQL, since the caption functions read just the texts meant
    // for the user.
    const QList<TPodm_Row> conds{sqlRow("", "", "a"), sqlRow("", "", "b")};
    EXPECT_EQ(ConditionListCaption(false, false, false, conds), u"a, b"_s);
    EXPECT_EQ(ConditionListCaption(true, false, false, conds), u"Ne(a, b)"_s);
    EXPECT_EQ(ConditionListCaption(false, true, false, conds), u"Vyplněno, a, b"_s);
    // As in the SQL of ordinary items with conditions, the negation encloses the conditions and
    // leaves the emptiness test outside.
    EXPECT_EQ(ConditionListCaption(true, false, true, conds), u"Nevyplněno, Ne(a, b)"_s);
    EXPECT_EQ(ConditionListCaption(false, true, false, {}), u"Vyplněno"_s);

    TPolozka_Row fixed = item("F", "");
    fixed.Nadpis = u"Aktivní"_s;
    TPolozka_Row built = item("P", "", conds);
    built.Nadpis = u"Jméno"_s;
    TPolozka_Row last = item("P", "");
    last.Nadpis = u"Poslední"_s;
    // Made inactive to show that the separator depends on the position in the list, not on whether
    // an active item follows.
    last.aktivni = false;
    EXPECT_EQ(ItemCaption(fixed), u"Aktivní"_s);
    EXPECT_EQ(ItemCaption(built), u"Jméno:a, b"_s);
    EXPECT_EQ(ItemCaption(item("Y", "")), QString());
    // The last item is inactive: the captions of the first two each end with ";".
    EXPECT_EQ(FilterItemsCaption({fixed, built, last}), u"Aktivní;Jméno:a, b;"_s);
    EXPECT_EQ(FilterItemsCaption({fixed, built}), u"Aktivní;Jméno:a, b"_s);
    // The optional second argument is treated as one more item at the end of the list, so the
    // caption equals that of the list with both items.
    EXPECT_EQ(FilterItemsCaption({fixed}, &built), u"Aktivní;Jméno:a, b"_s);
    // A title of 600 characters is longer than the limit, so the whole caption is cut to exactly
    // kFilterCaptionMax.
    fixed.Nadpis = QString(600, u'x');
    EXPECT_EQ(FilterItemsCaption({fixed, built}).size(), kFilterCaptionMax);
}

// --- sort texts -----------------------------------------------------------------------------------

TTrideniPol_Row sortItem(const char* name, const char* code, const char* expression,
                         const char* list = "")
{
    TTrideniPol_Row s;
    s.Nazev = q(name);
    s.Kod = q(code);
    s.SQLVysledek = q(expression);
    s.Ciselnik = q(list);
    // Not used by the ORDER BY text checked here, but it shows up as the single letter after the
    // code in SortActualItemsText.
    s.DPodTyp = u"A"_s;
    return s;
}

TEST(SortTexts, OrderBy)
{
    MultiFaculty = false;
    EXPECT_EQ(SortSqlOrderBy({}, 0), QString());

    TTrideniPol_Row byCode = sortItem("Příjmení", "PR", "PRIJMENI");
    byCode.TrDesc = true;
    byCode.TrNull = true;
    TTrideniPol_Row byName = sortItem("Obor", "OB", "obor", "NOBOR");
    // Sorting by name replaces the column with a sub-select that looks up Nazev in the item's list
    // by the code held in the column.
    byName.TrNazev = true;
    TTrideniPol_Row byInum = sortItem("Druh", "DR", "DRUH", "TYPYDRUH");
    // With both flags set, the name comes from the shared table inum, narrowed by the item's Inum,
    // and not from a table named after the list.
    byInum.TrNazev = byInum.TrInum = true;
    byInum.Inum = u"TYPYDRUH"_s;
    // "NOBOR X" is not a plain table name, so it must not get into the sub-select; the item falls
    // back to sorting by its own column, CIZI.
    TTrideniPol_Row unknownList = sortItem("Cizí", "CI", "CIZI", "NOBOR X");
    unknownList.TrNazev = true;
    EXPECT_EQ(plain(SortSqlOrderBy({byCode, byName, byInum, unknownList}, tbSTUD)),
              u"PRIJMENI DESC NULLS LAST, (select min(Nazev) from NOBOR where Kod = obor), "
              u"(select inazev from inum where inum = 'TYPYDRUH' and ikod = DRUH), CIZI\n"_s);
    // On the programmes' parameters the field column is qualified inside the sub-select.
    EXPECT_EQ(SortSqlOrderBy({byName}, tbFDOPARAM),
              u"(select min(Nazev) from NOBOR where Kod = FDOPARAM.obor)\n"_s);
}

TEST(SortTexts, CaptionAndItemTexts)
{
    const QList<TTrideniPol_Row> items{sortItem("Příjmení", "PR", "PRIJMENI"),
                                       sortItem("Obor studia a jeho velmi dlouhý název navíc",
                                                "OBOR12", "S.OBOR", "NOBOR_DLOUHY")};
    EXPECT_EQ(SortCaption(items), u"Příjmení,Obor studia a jeho velmi dlouhý název navíc"_s);
    EXPECT_EQ(SortSingleItemsText(items), u"PRIJMENI,S.OBOR"_s);
    // The columns have fixed widths: name 40, code 5, subtype 1, list 8, then the expression
    // without a limit. "Příjmení" has 8 characters and gets 32 spaces, while "OBOR12" is cut to
    // "OBOR1" and "NOBOR_DLOUHY" to "NOBOR_DL". Rows are separated by a line break, with none
    // after the last.
    EXPECT_EQ(SortActualItemsText(items),
              u"Příjmení"_s + QString(32, u' ') + u"PR   A"_s + QString(8, u' ') + u"PRIJMENI\n"_s
                  + u"Obor studia a jeho velmi dlouhý název navíc"_s.left(40)
                  + u"OBOR1ANOBOR_DLS.OBOR"_s);
    EXPECT_EQ(SortCaption({}), QString());
    EXPECT_EQ(SortActualItemsText({}), QString());
}

}  // namespace
