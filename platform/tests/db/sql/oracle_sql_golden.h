/*
 * Holds a shared list of paired Oracle and PostgreSQL statements, together with the script that
 * creates the tables, sequences and package function they work on. The list is built once and
 * handed out by reference, and an entry carries both the expected rewrite and the data to judge it
 * by its result. Expected rows follow from the script's inserts, so changing one inserted row can
 * alter the answers of several entries. The script must be loaded before a statement is executed;
 * after that, an entry's setup comes before its statement and its check query comes last.
 */
#pragma once
// The golden table of the Oracle -> PostgreSQL rewriter. oracle_sql_test.cpp checks each rewrite
// text; oracle_sql_db_test.cpp runs each rewrite on the server against the tables of
// kGoldenFixture and checks what comes back. Most texts are the program's own statements, as the
// dialect preparation hands them over, on small stand-in tables.

#include <ostream>
#include <string>
#include <vector>

namespace golden {

// An aggregate filled with designated initializers, which C++ accepts only in declaration order.
// That is why entries write .rows before .setup although setup runs first, and why a new field
// must be placed with the existing entries in mind. The first three fields have no default and
// would be null pointers if left out. The others default to an empty string, so the server test
// can look at the first character or build a std::string without a null check. The struct owns
// none of its texts: literals last for the whole program, while text built at run time would need
// storage that outlives the list.
struct Case {
    // Becomes the last part of the gtest name, as in
    // Golden/OracleSqlOnServer.GivesOraclesRows/Minus, so one entry can be picked out with a test
    // filter. gtest accepts only ASCII letters, digits and underscores here and requires the names
    // within one instantiation to differ; an empty name, a space, a hyphen or a second entry
    // called Minus would stop the run rather than fail a single test. PrintTo writes the name
    // before the Oracle text, so a failure message shows both which entry broke and what was fed
    // to the rewriter.
    const char* name;            // test name
    // Decoded as UTF-8, so accented literals such as 'prázdné' rely on this header being saved in
    // that encoding. PQexecParams takes one command per call, so an entry holds a single
    // statement; a closing semicolon is accepted, as in CreateTableAsSelect. Colons inside
    // literals and comments are not binds: in NamedBindsOnceEach the literal ':K' stays as it is,
    // ":X" disappears with its comment, and just :K and :C become parameters. A statement that
    // returns several rows needs an ORDER BY, because the result is compared as one text and the
    // server promises no order without it.
    const char* oracle;          // what the program sends
    const char* postgres;        // what the server gets
    // Names stand in the order of their first use and in upper case, so :pplan is listed as PPLAN,
    // and the position in the list is the parameter number. A repeated name takes one place: in
    // NamedBindsOnceEach :K occurs twice and :C once, which gives "K,C", with $1 used twice and $2
    // once. Numbered binds are treated as names too, so :1 and :2 give "1,2". A bind that receives
    // a RETURNING value is not listed here, since the server is sent no value for it. The server
    // test needs exactly as many args as the rewriter reports binds.
    const char* binds = "";      // RewrittenSql::binds, joined by ","
    // Targets of RETURNING ... INTO, which PostgreSQL's plain SQL does not have: the rewrite drops
    // the INTO part and the values come back as ordinary result columns. The names must therefore
    // stand in column order for a caller to match them up. InsertWithSequenceReturningKey turns
    // "returning HID into :HID" into "RETURNING HID" and yields one column holding 700. In
    // ReturningIntoBind the column is quoted as "do" because DO is reserved in PostgreSQL, while
    // the bind keeps its name DO. The server test compares the number of result columns with the
    // number of names, not the names themselves.
    const char* returning = "";  // RewrittenSql::returningInto, joined by ","
    // Split at the bar, so a value cannot contain one, and an empty text means no values at all
    // rather than one empty value. NULL cannot be expressed either, because the test passes a real
    // string for each parameter. No types are sent, so the server works them out from the place of
    // use: in TableFunctionWithAliasInAnsiJoin "PL1|2024|101" makes $1 the text PL1, $2 the
    // integer 2024 for p_skr, and $3 the integer 101 compared with zident. A count that differs
    // from the binds stops the test before anything is sent.
    const char* args = "";       // values for $1..$n, joined by "|"
    // The statement's rows: values joined by "|" ("<NULL>" for NULL), rows by "\n". With a leading
    // "~" the rest is a regular expression that the whole text must match.
    const char* rows = "";
    // Skipped when empty, and sent to the server as it stands, without passing through the
    // rewriter. The sequence entries depend on it: neither nextval nor setval is undone by a
    // rollback, so without a fixed start the number drawn would depend on which entries ran
    // earlier. The third argument false of setval means the given value has not been used yet, so
    // the next nextval returns 41 itself; with true it would return 42. In
    // NextAndCurrentValueWithoutDual the start of 500 therefore gives 500 for NEXTVAL and 500
    // again for CURRVAL.
    const char* setup = "";      // PostgreSQL run first, in the same transaction
    // Shows the effect of statements that return no rows themselves, such as a plain INSERT,
    // UPDATE, DELETE or CREATE TABLE. It shares the statement's transaction, so it sees the
    // uncommitted change, and it has to run before the rollback removes it. DeleteWithoutFrom
    // starts with kod a, b, c and d, deletes the one bound as c, and the query then collects
    // "a,b,d"; the ORDER BY inside string_agg keeps that text stable. The query is PostgreSQL,
    // sent without a rewrite, and is skipped when empty, in which case checkRows is not looked at
    // either.
    const char* check = "";      // PostgreSQL query run afterwards ...
    // Written in the same format as rows but compared literally: a leading "~" has no special
    // meaning here, so a value that changes with the clock has to be reduced to a fixed one in the
    // query. InsertWithSequenceReturningKey does this with "hdt IS NOT NULL". Its result
    // "700|t|1348-01-01 00:00:00|t" reads as the key from the sequence, hinfo stored as NULL
    // because the Oracle text had an empty literal, the date with its midnight time, and an hdt
    // that was filled in. PostgreSQL prints booleans as t and f.
    const char* checkRows = "";  // ... and its rows
};

// gtest names a failing case by this
inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name << ": " << c.oracle; }

// Created once per test database, in schema golden, which stands first on the test connection's
// search path. The calendar rows are past (2004), future (2999) or span every date the tests can
// run on (2010-2999).
inline const char* const kGoldenFixture = R"SQL(
CREATE SCHEMA golden;
CREATE TABLE golden.har (harid integer PRIMARY KEY, skr integer, sem varchar(1), fak varchar(5),
  enum varchar(10), od timestamp(0), "do" timestamp(0), ddo timestamp(0), filtr varchar(200));
INSERT INTO golden.har VALUES
  (1, 2004, '1', '11210', 'AKADSEM', '01.09.2004', '31.01.2005', '15.02.2005', NULL),
  (2, 2004, '2', '11210', 'AKADSEM', '01.02.2005', '30.06.2005 23:59:59', '31.08.2005', 'SROC = 1'),
  (3, 2004, '1', '11220', 'AKADSEM', '01.09.2004', '31.01.2005', '15.02.2005', NULL),
  (4, 2999, '1', '11210', 'AKADSEM', '01.09.2999', '31.12.2999', '31.12.2999', NULL),
  (5, 2026, '1', '11210', 'AKADSEM', '01.01.2010', '31.12.2999', '31.12.2999', NULL),
  (6, 2030, '1', '11210', 'ZAPIS', '01.01.2010', '31.12.2999', '31.12.2999', NULL);
CREATE TABLE golden.harfy (harid integer, tabulka varchar(20));
INSERT INTO golden.harfy VALUES (1, 'STUDIUM'), (2, 'ZKOUS');
CREATE TABLE golden.tv_skupina (id integer PRIMARY KEY, nazev varchar(100), "limit" numeric(5,1),
  limitplbody numeric(5,1));
INSERT INTO golden.tv_skupina VALUES (5, 'Povinně volitelné', 12, NULL), (6, 'Jazyky', NULL, 30);
CREATE TABLE golden.studium (sident integer PRIMARY KEY, sfak varchar(5), sskr integer, splan varchar(20));
INSERT INTO golden.studium VALUES (101, '11210', 2024, 'PL1'), (102, '11220', 2023, NULL);
CREATE TABLE golden.params (patag varchar(5) PRIMARY KEY, pauniemail varchar(40));
INSERT INTO golden.params VALUES ('11210', 'studijni@fakulta.cz');
CREATE TABLE golden.pzapisk (pkidzadosti integer PRIMARY KEY, pksident integer, pkstav varchar(1));
INSERT INTO golden.pzapisk VALUES (1, 101, 'Z'), (2, 102, 'Z'), (3, 999, 'Z');
CREATE TABLE golden.zkous (zident integer, zpovinn varchar(10), zskr varchar(4), zsem varchar(1),
  znsem varchar(1), ztyp varchar(2), zvysl varchar(1), zsplsem varchar(1), zbody numeric(3),
  zdatum timestamp(0), zdzapis timestamp(0));
INSERT INTO golden.zkous VALUES
  (101, 'MAT1', '2024', 'Z', '1', 'ZK', '1', 'S', 5, '20.01.2025', '01.09.2024'),
  (101, 'FYZ1', '2024', 'Z', '1', 'Z', '4', 'N', 4, NULL, '01.09.2024'),
  (101, 'CHE1', '2024', 'L', '2', 'ZK', NULL, 'N', 3, NULL, '01.02.2025');
CREATE TABLE golden.zpokusy (zident integer, zpovinn varchar(10), zskr varchar(4), zsem varchar(1),
  xvysl varchar(1));
INSERT INTO golden.zpokusy VALUES (101, 'FYZ1', '2024', 'Z', '4'), (101, 'FYZ1', '2024', 'Z', '3'),
  (101, 'MAT1', '2023', 'Z', '2');
CREATE TABLE golden.xx (idxx numeric(10), xrole varchar(10), xmemo text, xoident integer);
INSERT INTO golden.xx VALUES (NULL, 'R1', 'memo', 7), (3, 'R2', NULL, 8);
CREATE TABLE golden.hist (hid integer PRIMARY KEY, hident integer, htab varchar(1), hdatum timestamp(0),
  hinfo varchar(100), hdt timestamp(0));
CREATE SEQUENCE golden.hist_gen;
CREATE SEQUENCE golden.selklic_gen;
CREATE TABLE golden.tab (kod varchar(10), col varchar(10), "do" integer);
INSERT INTO golden.tab VALUES ('a', 'O', 1), ('b', 'N', 2), ('c', 'X', 3), ('d', NULL, 4);
CREATE TABLE golden.osoba (oident integer, prijmeni varchar(40));
INSERT INTO golden.osoba VALUES (1, 'Čermák'), (2, 'Novák'), (3, 'Chalupa'), (4, 'Hrubý');
CREATE SCHEMA pkg_golden;
CREATE FUNCTION pkg_golden.plan_subjects(p_plan text, p_skr integer)
RETURNS TABLE (p_povinn varchar, b_typ_bloku varchar, b_rocnik varchar, p_vtyp varchar)
LANGUAGE sql STABLE AS $$
  SELECT * FROM (VALUES ('MAT1'::varchar, 'A'::varchar, '1'::varchar, 'D'::varchar),
                        ('FYZ1', 'B', '0', '1'), ('CHE1', 'A', '2', 'P')) v
  WHERE p_plan = 'PL1' AND p_skr = 2024
$$;
)SQL";

// Returns the same list on each call. A static inside a function is built when the function is
// first called, so the list is ready whenever a test file asks for it, with no dependence on the
// order in which global objects of different source files are set up. Because the function is
// inline, all source files of one program that include this header share a single list, and
// nothing is defined twice at link time. A new entry becomes a test wherever the list is passed to
// ValuesIn, with no further registration.
inline const std::vector<Case>& cases()
{
    // The const matters because tests share these entries. Most expected rows can be traced by
    // hand from the fixture. In OuterJoinOfCalendarPeriods the filters leave har rows 1 and 2. Row
    // 2 has just a ZKOUS partner, which fails LIKE 'STUD%'; since that condition carries (+), it
    // belongs in ON, and the row survives with <NULL>. In WHERE it would remove the row. In
    // OuterJoinsOfTheRequestRead request 1 finds the calendar row for 2026, request 2 finds no
    // current one and falls back to the student's 2023, and request 3 has no student, so its
    // joined columns are NULL.
    static const std::vector<Case> all = {
        // ---- SYSDATE, sequences, the empty string, dates ----
        {.name = "ServerTime",
         .oracle = "select sysdate from dual",
         .postgres = "select sysdate() from dual",
         .rows = R"(~\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"},
        {.name = "SysdateArithmetic",
         .oracle = "SELECT 1 FROM DUAL WHERE SYSDATE > TO_DATE('01.01.2020', 'DD.MM.YYYY') "
                   "AND SYSDATE - TRUNC(SYSDATE) < 1",
         .postgres = "SELECT 1 FROM DUAL WHERE sysdate() > TO_DATE('01.01.2020', 'DD.MM.YYYY') "
                     "AND sysdate() - TRUNC(sysdate()) < 1",
         .rows = "1"},
        {.name = "NextSequenceFromDual",
         .oracle = "Select SELKLIC_GEN.Nextval GEN_ID from DUAL",
         .postgres = "Select nextval('SELKLIC_GEN') GEN_ID from DUAL",
         .rows = "41",
         .setup = "SELECT setval('golden.selklic_gen', 41, false)"},
        {.name = "NextAndCurrentValueWithoutDual",
         .oracle = "SELECT HIST_GEN.NEXTVAL, HIST_GEN.CURRVAL",
         .postgres = "SELECT nextval('HIST_GEN'), currval('HIST_GEN')",
         .rows = "500|500",
         .setup = "SELECT setval('golden.hist_gen', 500, false)"},
        {.name = "InsertWithSequenceReturningKey",
         .oracle =
             "INSERT INTO HIST (HID, HIDENT, HTAB, HDATUM, HINFO, HDT) VALUES (HIST_GEN.NEXTVAL, 101, 'S', "
             "TO_DATE('01.01.1348', 'DD.MM.YYYY'), '', SYSDATE)\nreturning HID into :HID",
         .postgres =
             "INSERT INTO HIST (HID, HIDENT, HTAB, HDATUM, HINFO, HDT) VALUES (nextval('HIST_GEN'), 101, "
             "'S', TO_DATE('01.01.1348', 'DD.MM.YYYY'), NULL, sysdate())\nRETURNING HID",
         .returning = "HID",
         .rows = "700",
         .setup = "SELECT setval('golden.hist_gen', 700, false)",
         .check = "SELECT hid, hinfo IS NULL, hdatum, hdt IS NOT NULL FROM golden.hist",
         .checkRows = "700|t|1348-01-01 00:00:00|t"},
        {.name = "EmptyLiteralIsNull",
         .oracle = "SELECT 'B' TYP, '' POVINN, 'it''s' X, NVL('', 'prázdné') Y FROM DUAL",
         .postgres =
             "SELECT 'B' TYP, NULL POVINN, 'it''s' X, COALESCE(NULL, 'prázdné') Y FROM DUAL",
         .rows = "B|<NULL>|it's|prázdné"},
        {.name = "ComparisonWithEmptyLiteralMatchesNothing",
         .oracle = "SELECT COUNT(*) FROM XX WHERE XMEMO = '' OR XMEMO IS NULL",
         .postgres = "SELECT COUNT(*) FROM XX WHERE XMEMO = NULL OR XMEMO IS NULL",
         .rows = "1"},
        {.name = "InsertEmptyLiteralStoresNull",
         .oracle = "INSERT INTO HIST (HID, HIDENT, HTAB, HINFO) VALUES (1, 101, 'S', '')",
         .postgres = "INSERT INTO HIST (HID, HIDENT, HTAB, HINFO) VALUES (1, 101, 'S', NULL)",
         .check = "SELECT hinfo IS NULL FROM golden.hist WHERE hid = 1",
         .checkRows = "t"},
        {.name = "ToDateKeepsTheTime",
         .oracle =
             "SELECT TO_CHAR(TO_DATE('13.12.2024 08:30:15', 'DD.MM.YYYY HH24:MI:SS'), "
             "'DD.MM.YYYY HH24:MI:SS'), TO_DATE('13.12.2024 08:30:15', 'DD.MM.YYYY HH24:MI:SS') + 1 FROM DUAL",
         .postgres =
             "SELECT TO_CHAR(TO_DATE('13.12.2024 08:30:15', 'DD.MM.YYYY HH24:MI:SS'), "
             "'DD.MM.YYYY HH24:MI:SS'), TO_DATE('13.12.2024 08:30:15', 'DD.MM.YYYY HH24:MI:SS') + 1 FROM DUAL",
         .rows = "13.12.2024 08:30:15|2024-12-14 08:30:15"},
        {.name = "NoDateAsNullDate",
         .oracle =
             "select sident, nvl(splan, 'CZE') svyjazyk, to_date(null) as udvznik from STUDIUM order by 1",
         .postgres =
             "select sident, COALESCE(splan, 'CZE') svyjazyk, to_date(null) as udvznik from STUDIUM order by 1",
         .rows = "101|PL1|<NULL>\n102|CZE|<NULL>"},

        // ---- TABLE(package function) ----
        {.name = "TableFunctionOfAPackage",
         .oracle =
             "SELECT P_POVINN, B_ROCNIK FROM TABLE(PKG_GOLDEN.PLAN_SUBJECTS(:PPLAN, :PSKR)) "
             "WHERE P_VTYP IN ('D', '1', '2', '3') AND B_ROCNIK IN ('1', '0') ORDER BY P_POVINN",
         .postgres =
             "SELECT P_POVINN, B_ROCNIK FROM PKG_GOLDEN.PLAN_SUBJECTS($1, $2) "
             "WHERE P_VTYP IN ('D', '1', '2', '3') AND B_ROCNIK IN ('1', '0') ORDER BY P_POVINN",
         .binds = "PPLAN,PSKR",
         .args = "PL1|2024",
         .rows = "FYZ1|0\nMAT1|1"},
        {.name = "TableFunctionWithAliasInAnsiJoin",
         .oracle =
             "SELECT z.zpovinn, z.zbody FROM TABLE(pkg_golden.plan_subjects(:pplan, :pskr)) pl "
             "JOIN zkous z ON (pl.p_povinn = z.zpovinn AND zident = :psident) "
             "WHERE pl.b_typ_bloku IN ('A', 'B') ORDER BY 1",
         .postgres = "SELECT z.zpovinn, z.zbody FROM pkg_golden.plan_subjects($1, $2) pl "
                     "JOIN zkous z ON (pl.p_povinn = z.zpovinn AND zident = $3) "
                     "WHERE pl.b_typ_bloku IN ('A', 'B') ORDER BY 1",
         .binds = "PPLAN,PSKR,PSIDENT",
         .args = "PL1|2024|101",
         .rows = "CHE1|3\nFYZ1|4\nMAT1|5"},

        // ---- NVL, NVL2, DECODE ----
        {.name = "NvlOfNumberWithEmptyLiteral",
         .oracle = "SELECT NVL(IDXX, '') FROM XX ORDER BY XOIDENT",
         .postgres = "SELECT COALESCE(IDXX, NULL) FROM XX ORDER BY XOIDENT",
         .rows = "<NULL>\n3"},
        {.name = "NvlOfTextWithNumber",
         .oracle = "SELECT NVL(XMEMO, 0) FROM XX ORDER BY XOIDENT",
         .postgres = "SELECT COALESCE(XMEMO, '0') FROM XX ORDER BY XOIDENT",
         .rows = "memo\n0"},
        {.name = "NvlOfNumberWithNumber",
         .oracle = "Select XMEMO, Nvl(IDXX,0) as IDXX from XX where XROLE = 'R1'",
         .postgres = "Select XMEMO, COALESCE(IDXX, '0') as IDXX from XX where XROLE = 'R1'",
         .rows = "memo|0"},
        {.name = "NvlOfDatesAsCutOff",
         .oracle = "Select ZPOVINN, Nvl(ZDATUM, ZDZAPIS) from ZKOUS where ZIDENT = 101 "
                   "and Nvl(ZDATUM, ZDZAPIS) <= TO_DATE('01.01.2025','DD.MM.YYYY') order by 1",
         .postgres =
             "Select ZPOVINN, COALESCE(ZDATUM, ZDZAPIS) from ZKOUS where ZIDENT = 101 "
             "and COALESCE(ZDATUM, ZDZAPIS) <= TO_DATE('01.01.2025','DD.MM.YYYY') order by 1",
         .rows = "FYZ1|2024-09-01 00:00:00"},
        {.name = "NvlOfSumOfDecode",
         .oracle =
             "Select Count(*) pocNe, Nvl(Sum(Decode(ZVYSL,'4',1,'F',1,'N',1,0)), 0) poc4F from ZKOUS "
             "where ZIDENT = 101 and ZSPLSEM = 'N'",
         .postgres =
             "Select Count(*) pocNe, COALESCE(Sum(CASE ZVYSL WHEN '4' THEN 1 WHEN 'F' THEN 1 WHEN 'N' "
             "THEN 1 ELSE 0 END), '0') poc4F from ZKOUS where ZIDENT = 101 and ZSPLSEM = 'N'",
         .rows = "2|1"},
        {.name = "DecodeNumberSearchOnTextColumn",
         .oracle =
             "SELECT ZPOVINN, DECODE(ZNSEM, 2, 'letní', 'zimní') FROM ZKOUS WHERE ZIDENT = 101 ORDER BY 1",
         .postgres = "SELECT ZPOVINN, CASE ZNSEM WHEN '2' THEN 'letní' ELSE 'zimní' END FROM ZKOUS "
                     "WHERE ZIDENT = 101 ORDER BY 1",
         .rows = "CHE1|letní\nFYZ1|zimní\nMAT1|zimní"},
        {.name = "DecodeNullSearchAndTextResultType",
         .oracle =
             "SELECT ZPOVINN, DECODE(ZVYSL, '1', 'A', NULL, 'B', 0) FROM ZKOUS WHERE ZIDENT = 101 ORDER BY 1",
         .postgres =
             "SELECT ZPOVINN, CASE WHEN ZVYSL = '1' THEN 'A' WHEN ZVYSL IS NULL THEN 'B' ELSE '0' END "
             "FROM ZKOUS WHERE ZIDENT = 101 ORDER BY 1",
         .rows = "CHE1|B\nFYZ1|0\nMAT1|A"},
        {.name = "DecodeInOrderBy",
         .oracle =
             "SELECT KOD FROM TAB order by Decode(COL, NULL, CASE WHEN KOD < 'b' THEN 2 ELSE 1 END, 3), KOD",
         .postgres =
             "SELECT KOD FROM TAB order by CASE WHEN COL IS NULL THEN CASE WHEN KOD < 'b' THEN 2 ELSE 1 "
             "END ELSE 3 END, KOD",
         .rows = "d\na\nb\nc"},
        {.name = "DecodeAsSubstrPosition",
         .oracle =
             "SELECT ZPOVINN FROM ZKOUS K WHERE SUBSTR(K.ZTYP, DECODE(K.ZNSEM, '2', 2, 1), 1) = 'Z' ORDER BY 1",
         .postgres =
             "SELECT ZPOVINN FROM ZKOUS K WHERE SUBSTR(K.ZTYP, CASE K.ZNSEM WHEN '2' THEN 2 ELSE 1 END, 1) "
             "= 'Z' ORDER BY 1",
         .rows = "FYZ1\nMAT1"},
        {.name = "TextYearComparedWithNumber",
         .oracle =
             "Select ZPOVINN from ZKOUS where ZIDENT = 101 and ZSkr=2024 and ZSem = 'Z' and ZSkr < 2025.5 "
             "order by 1",
         .postgres =
             "Select ZPOVINN from ZKOUS where ZIDENT = 101 and ZSkr=2024 and ZSem = 'Z' and ZSkr < 2025.5 "
             "order by 1",
         .rows = "FYZ1\nMAT1"},
        {.name = "SubstrAtTextPosition",
         .oracle =
             "select ZPOVINN, SubStr(ZTYP, ZNSEM, 1) from ZKOUS where ZIDENT = 101 order by 1",
         .postgres =
             "select ZPOVINN, SubStr(ZTYP, ZNSEM, 1) from ZKOUS where ZIDENT = 101 order by 1",
         .rows = "CHE1|K\nFYZ1|Z\nMAT1|Z"},
        {.name = "Nvl2",
         .oracle =
             "SELECT ZPOVINN, NVL2(ZDATUM, 'hotovo', 'čeká') FROM ZKOUS WHERE ZIDENT = 101 ORDER BY 1",
         .postgres =
             "SELECT ZPOVINN, CASE WHEN ZDATUM IS NOT NULL THEN 'hotovo' ELSE 'čeká' END FROM ZKOUS "
             "WHERE ZIDENT = 101 ORDER BY 1",
         .rows = "CHE1|čeká\nFYZ1|čeká\nMAT1|hotovo"},

        // ---- set operators and derived tables ----
        {.name = "Minus",
         .oracle =
             "SELECT ZPOVINN FROM ZKOUS MINUS SELECT P_POVINN FROM TABLE(PKG_GOLDEN.PLAN_SUBJECTS('PL1', 2024)) "
             "WHERE B_TYP_BLOKU = 'B' ORDER BY 1",
         .postgres =
             "SELECT ZPOVINN FROM ZKOUS EXCEPT SELECT P_POVINN FROM PKG_GOLDEN.PLAN_SUBJECTS('PL1', 2024) "
             "WHERE B_TYP_BLOKU = 'B' ORDER BY 1",
         .rows = "CHE1\nMAT1"},
        {.name = "DerivedTableWithoutAlias",
         .oracle =
             "SELECT * FROM (SELECT 'H' ODKUD, ZPOVINN KOD FROM ZKOUS WHERE ZSPLSEM = 'S' UNION "
             "SELECT 'S', SPLAN FROM STUDIUM WHERE SIDENT = 101) ORDER BY ODKUD, KOD",
         .postgres =
             "SELECT * FROM (SELECT 'H' ODKUD, ZPOVINN KOD FROM ZKOUS WHERE ZSPLSEM = 'S' UNION "
             "SELECT 'S', SPLAN FROM STUDIUM WHERE SIDENT = 101) lumo_dt1 ORDER BY ODKUD, KOD",
         .rows = "H|MAT1\nS|PL1"},
        {.name = "CountOverDerivedTableWithoutAlias",
         .oracle = "Select count(*) pocet from (SELECT ZPOVINN FROM ZKOUS WHERE ZIDENT = 101 UNION "
                   "SELECT SPLAN FROM STUDIUM WHERE SIDENT = 101)",
         .postgres =
             "Select count(*) pocet from (SELECT ZPOVINN FROM ZKOUS WHERE ZIDENT = 101 UNION "
             "SELECT SPLAN FROM STUDIUM WHERE SIDENT = 101) lumo_dt1",
         .rows = "4"},
        {.name = "DerivedTableWithoutAliasInAnsiJoin",
         .oracle =
             "SELECT SIDENT, POCET FROM STUDIUM JOIN (SELECT ZIDENT, COUNT(*) POCET FROM ZKOUS GROUP BY ZIDENT) "
             "ON ZIDENT = SIDENT",
         .postgres =
             "SELECT SIDENT, POCET FROM STUDIUM JOIN (SELECT ZIDENT, COUNT(*) POCET FROM ZKOUS GROUP BY "
             "ZIDENT) lumo_dt1 ON ZIDENT = SIDENT",
         .rows = "101|3"},

        // ---- names ----
        {.name = "QuotedUpperCaseNamesFold",
         .oracle = R"(SELECT "NAZEV", T."LIMIT" FROM "TV_SKUPINA" T WHERE "ID" = 5)",
         .postgres = R"(SELECT "nazev", T."limit" FROM "tv_skupina" T WHERE "id" = 5)",
         .rows = "Povinně volitelné|12.0"},
        {.name = "ReservedColumnLimit",
         .oracle = "select LIMIT, NAZEV from TV_SKUPINA where id=5",
         .postgres = R"(select "limit", NAZEV from TV_SKUPINA where id=5)",
         .rows = "12.0|Povinně volitelné"},
        {.name = "ReservedNameInsideLiteralStays",
         .oracle =
             "SELECT table_name FROM sys.all_tab_cols WHERE table_name = 'TV_SKUPINA' and owner = 'GOLDEN' "
             "and Upper(column_name) = 'LIMIT'",
         .postgres =
             "SELECT table_name FROM sys.all_tab_cols WHERE table_name = 'TV_SKUPINA' and owner = 'GOLDEN' "
             "and Upper(column_name) = 'LIMIT'",
         .rows = "TV_SKUPINA"},
        {.name = "CharacterSetQuery",
         .oracle = "SELECT value FROM v$nls_parameters WHERE parameter='NLS_CHARACTERSET'",
         .postgres = "SELECT value FROM v$nls_parameters WHERE parameter='NLS_CHARACTERSET'",
         .rows = "AL32UTF8"},

        // ---- (+) outer joins ----
        {.name = "OuterJoinOfCalendarPeriods",
         .oracle =
             "SELECT SEM, FILTR, DO, HARFY.TABULKA FROM HAR, HARFY WHERE HARFY.HARID (+)= HAR.HARID "
             "AND HARFY.TABULKA (+) LIKE 'STUD%' AND OD <= SYSDATE AND ENUM IN ('AKADSEM') AND SKR = '2004' "
             "AND FAK = '11210' ORDER BY SEM DESC, DO DESC",
         .postgres =
             R"(SELECT SEM, FILTR, "do", HARFY.TABULKA FROM HAR LEFT JOIN HARFY ON HARFY.HARID = HAR.HARID )"
             R"(AND HARFY.TABULKA LIKE 'STUD%' WHERE OD <= sysdate() AND ENUM IN ('AKADSEM') AND SKR = '2004' )"
             R"(AND FAK = '11210' ORDER BY SEM DESC, "do" DESC)",
         .rows = "2|SROC = 1|2005-06-30 23:59:59|<NULL>\n1|<NULL>|2005-01-31 00:00:00|STUDIUM"},
        {.name = "OuterJoinOfAttemptsInDerivedTable",
         .oracle =
             "Select Zvysl,ZPovinn from\n(\nSELECT z.ZIDENT, z.ZSPLSEM, Decode(zp.xVysl, null, '-', zp.xvysl) "
             "zvysl,\nz.ZPovinn\nFROM zpokusy zp, zkous z WHERE z.zident = 101\nAND z.zident=zp.zident(+) "
             "AND z.zpovinn = zp.zpovinn(+) AND Z.ZSKR = ZP.ZSKR(+) AND z.zsem = zp.zsem(+)\n) zkous\n"
             "where ZIDENT = 101 order by ZPovinn, Zvysl",
         .postgres =
             "Select Zvysl,ZPovinn from\n(\nSELECT z.ZIDENT, z.ZSPLSEM, CASE WHEN zp.xVysl IS NULL THEN '-' "
             "ELSE zp.xvysl END zvysl,\nz.ZPovinn FROM zkous z LEFT JOIN zpokusy zp ON z.zident=zp.zident "
             "AND z.zpovinn = zp.zpovinn AND Z.ZSKR = ZP.ZSKR AND z.zsem = zp.zsem WHERE z.zident = 101 ) "
             "zkous\nwhere ZIDENT = 101 order by ZPovinn, Zvysl",
         .rows = "-|CHE1\n3|FYZ1\n4|FYZ1\n-|MAT1"},
        {.name = "OuterJoinsOfTheRequestRead",
         .oracle =
             "SELECT PKSTAV, STUDIUM.SFAK, PAUNIEMAIL, NVL(SKR, SSKR) SKR FROM PZAPISK, STUDIUM, PARAMS, HAR "
             "WHERE PKIDZADOSTI >= :ID AND PKSIDENT = STUDIUM.SIDENT(+) AND STUDIUM.SFAK = PARAMS.PATAG(+) "
             "AND HAR.ENUM(+) = 'AKADSEM' AND HAR.FAK(+) = STUDIUM.SFAK AND HAR.OD(+) <= SYSDATE "
             "AND HAR.DDO(+) >= SYSDATE ORDER BY PKIDZADOSTI",
         .postgres =
             "SELECT PKSTAV, STUDIUM.SFAK, PAUNIEMAIL, COALESCE(SKR, SSKR) SKR FROM PZAPISK "
             "LEFT JOIN STUDIUM ON PKSIDENT = STUDIUM.SIDENT LEFT JOIN PARAMS ON STUDIUM.SFAK = PARAMS.PATAG "
             "LEFT JOIN HAR ON HAR.ENUM = 'AKADSEM' AND HAR.FAK = STUDIUM.SFAK AND HAR.OD <= sysdate() "
             "AND HAR.DDO >= sysdate() WHERE PKIDZADOSTI >= $1 ORDER BY PKIDZADOSTI",
         .binds = "ID",
         .args = "1",
         .rows = "Z|11210|studijni@fakulta.cz|2026\nZ|11220|<NULL>|2023\nZ|<NULL>|<NULL>|<NULL>"},
        {.name = "OuterJoinInsideExistsAsAntiJoin",
         .oracle =
             "SELECT KOD FROM TAB T WHERE EXISTS (SELECT 1 FROM STUDIUM S, PARAMS P WHERE S.SFAK = P.PATAG(+) "
             "AND P.PATAG IS NULL AND S.SIDENT = 102) AND KOD = 'a'",
         .postgres =
             "SELECT KOD FROM TAB T WHERE EXISTS (SELECT 1 FROM STUDIUM S LEFT JOIN PARAMS P ON "
             "S.SFAK = P.PATAG WHERE P.PATAG IS NULL AND S.SIDENT = 102) AND KOD = 'a'",
         .rows = "a"},
        {.name = "OuterJoinTablesListedBeforeTheirPartners",
         .oracle = "SELECT T.PKIDZADOSTI, S.SIDENT, P.PATAG FROM PARAMS P, STUDIUM S, PZAPISK T "
                   "WHERE T.PKSIDENT = S.SIDENT(+) AND S.SFAK = P.PATAG(+) ORDER BY 1",
         .postgres =
             "SELECT T.PKIDZADOSTI, S.SIDENT, P.PATAG FROM PZAPISK T LEFT JOIN STUDIUM S ON "
             "T.PKSIDENT = S.SIDENT LEFT JOIN PARAMS P ON S.SFAK = P.PATAG ORDER BY 1",
         .rows = "1|101|11210\n2|102|<NULL>\n3|<NULL>|<NULL>"},
        {.name = "OuterJoinAfterInnerJoinedTables",
         .oracle =
             "SELECT S.SIDENT, T.PKIDZADOSTI, P.PAUNIEMAIL FROM STUDIUM S, PZAPISK T, PARAMS P "
             "WHERE T.PKSIDENT = S.SIDENT AND P.PATAG(+) = S.SFAK ORDER BY 1",
         .postgres =
             "SELECT S.SIDENT, T.PKIDZADOSTI, P.PAUNIEMAIL FROM STUDIUM S CROSS JOIN PZAPISK T "
             "LEFT JOIN PARAMS P ON P.PATAG = S.SFAK WHERE T.PKSIDENT = S.SIDENT ORDER BY 1",
         .rows = "101|1|studijni@fakulta.cz\n102|2|<NULL>"},

        // ---- DML ----
        {.name = "ReturningIntoBind",
         .oracle = "UPDATE TAB SET COL = 'Y' WHERE KOD = 'a'\nreturning DO into :DO",
         .postgres = "UPDATE TAB SET COL = 'Y' WHERE KOD = 'a'\nRETURNING \"do\"",
         .returning = "DO",
         .rows = "1"},
        {.name = "UpdateWithQualifiedSetTarget",
         .oracle =
             "UPDATE TAB t1 SET t1.COL = 'N' WHERE t1.COL = 'O' and 0 = (select count(*) from TAB t2 "
             "where t2.COL = 'N' and t1.KOD = t2.KOD)",
         .postgres =
             "UPDATE TAB t1 SET COL = 'N' WHERE t1.COL = 'O' and 0 = (select count(*) from TAB t2 "
             "where t2.COL = 'N' and t1.KOD = t2.KOD)",
         .check = "SELECT kod, col FROM golden.tab ORDER BY kod",
         .checkRows = "a|N\nb|N\nc|X\nd|<NULL>"},
        {.name = "DeleteWithoutFrom",
         .oracle = "DELETE TAB WHERE KOD = :KOD",
         .postgres = "DELETE FROM TAB WHERE KOD = $1",
         .binds = "KOD",
         .args = "c",
         .check = "SELECT string_agg(kod, ',' ORDER BY kod) FROM golden.tab",
         .checkRows = "a,b,d"},
        {.name = "CreateTableAsSelect",
         .oracle = "CREATE TABLE POMTAB AS (SELECT KOD, SYSDATE DT FROM TAB WHERE COL = 'O');",
         .postgres = "CREATE TABLE POMTAB AS (SELECT KOD, sysdate() DT FROM TAB WHERE COL = 'O');",
         .check = "SELECT kod, dt IS NOT NULL FROM golden.pomtab",
         .checkRows = "a|t"},

        // ---- binds, locks, literals, comments ----
        {.name = "NamedBindsOnceEach",
         .oracle =
             "SELECT KOD FROM TAB WHERE KOD = :K OR (COL = :C AND KOD <> :K) OR COL = ':K' -- or :X\n"
             "ORDER BY KOD",
         .postgres =
             "SELECT KOD FROM TAB WHERE KOD = $1 OR (COL = $2 AND KOD <> $1) OR COL = ':K'  \nORDER BY KOD",
         .binds = "K,C",
         .args = "a|N",
         .rows = "a\nb"},
        {.name = "NumberedBinds",
         .oracle = "SELECT KOD FROM TAB WHERE KOD = :1 OR KOD = :2 ORDER BY 1",
         .postgres = "SELECT KOD FROM TAB WHERE KOD = $1 OR KOD = $2 ORDER BY 1",
         .binds = "1,2",
         .args = "c|a",
         .rows = "a\nc"},
        {.name = "BindInConcatenation",
         .oracle = "SELECT :X || 'a' FROM DUAL",
         .postgres = "SELECT $1 || 'a' FROM DUAL",
         .binds = "X",
         .args = "x",
         .rows = "xa"},
        {.name = "RowLockSkipLocked",
         .oracle =
             "SELECT PKIDZADOSTI FROM PZAPISK WHERE PKIDZADOSTI = :ID AND PKSTAV = 'Z' for update skip locked",
         .postgres =
             "SELECT PKIDZADOSTI FROM PZAPISK WHERE PKIDZADOSTI = $1 AND PKSTAV = 'Z' for update skip locked",
         .binds = "ID",
         .args = "1",
         .rows = "1"},
        {.name = "RowLock",
         .oracle = "select ZPOVINN from ZKOUS where ZIDENT = 101 and ZSPLSEM = 'S' for update",
         .postgres = "select ZPOVINN from ZKOUS where ZIDENT = 101 and ZSPLSEM = 'S' for update",
         .rows = "MAT1"},
        {.name = "AccentInsensitiveSearch",
         .oracle = "SELECT PRIJMENI FROM OSOBA WHERE UPPER(CONVERT(PRIJMENI, 'US7ASCII')) LIKE "
                   "UPPER(CONVERT('%cer%', 'US7ASCII')) ORDER BY 1",
         .postgres = "SELECT PRIJMENI FROM OSOBA WHERE UPPER(CONVERT(PRIJMENI, 'US7ASCII')) LIKE "
                     "UPPER(CONVERT('%cer%', 'US7ASCII')) ORDER BY 1",
         .rows = "Čermák"},
        {.name = "CzechSortKey",
         .oracle = "SELECT PRIJMENI FROM OSOBA WHERE NLSSORT(PRIJMENI,'NLS_SORT=xczech')>="
                   "NLSSORT('H','NLS_SORT=xczech') "
                   "ORDER BY NLSSORT(PRIJMENI,'NLS_SORT=xczech')",
         .postgres =
             R"(SELECT PRIJMENI FROM OSOBA WHERE (PRIJMENI) COLLATE "cs-x-icu">=('H') COLLATE "cs-x-icu" )"
             R"(ORDER BY (PRIJMENI) COLLATE "cs-x-icu")",
         .rows = "Hrubý\nChalupa\nNovák"},
        {.name = "OldNotEqual",
         .oracle = "SELECT COUNT(*) FROM TAB WHERE COL ^= 'O'",
         .postgres = "SELECT COUNT(*) FROM TAB WHERE COL <> 'O'",
         .rows = "2"},
        {.name = "AlternativeQuoting",
         .oracle = "SELECT q'[it's]' FROM DUAL",
         .postgres = "SELECT 'it''s' FROM DUAL",
         .rows = "it's"},
        {.name = "CommentsAndHintsDropped",
         .oracle = "SELECT /*+ INDEX(T) */ KOD -- the code\nFROM TAB T WHERE KOD = 'a'",
         .postgres = "SELECT   KOD  \nFROM TAB T WHERE KOD = 'a'",
         .rows = "a"},
    };
    // The reference stays valid until the program ends, so callers can keep pointers to entries.
    // Order inside a result can be the very thing tested: CzechSortKey expects Hrubý before
    // Chalupa because Czech sorts "ch" after "h", and leaves out Čermák, which sorts before H.
    // NULL handling decides others: OldNotEqual counts 2 of the 4 rows in tab, since 'O' is
    // excluded and the NULL in row d makes the comparison unknown.
    // DecodeNullSearchAndTextResultType needs IS NULL in its CASE, because WHEN NULL would never
    // match and CHE1 would get 0 instead of B.
    return all;
}

}  // namespace golden
