/*
 * Supplies a table of inputs for the picker's statement builder together with the exact SQL lines,
 * bound values and row codes each must give. Small helpers prepare a statement input for PTEST and
 * run the filter through BuildPickerFilter before attaching it, and each case then changes only
 * what it is about. The expected codes depend on the fixture rows, so a changed or added row means
 * checking the codes of every case on that table. The SQL is compared as a list of lines, which
 * makes leading blanks and the order of conditions part of the expectation.
 */
#pragma once
// The picker's statements for its filter cases: what the builder is given, the dialect text and the
// bound values it must write (checked without a database), and the codes the statement finds in
// the fixture below (checked on the database).

#include "foundation/codelist/_NumPicker.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace lumo::test {

using namespace Qt::StringLiterals;

// The fixture's code list PTEST: a row per kind of validity, names with accents, codes and texts
// that hold the wildcards and quotes a search must take as they are. OBOR and FDOPARAM for the
// two-part restriction of OBOR, NUMKODFAK for the favourites.
inline constexpr const char* kPickerFixture = R"sql(
SET ROLE stdowner;
CREATE TABLE stdowner.ptest (
  kod varchar(10) PRIMARY KEY, nazev varchar(100) NOT NULL, anazev varchar(100),
  zkratka varchar(20), fakulta varchar(5), poznamka varchar(100),
  dod timestamp(0), ddo timestamp(0), neplatnost varchar(1));
RESET ROLE;
INSERT INTO stdowner.ptest (kod, nazev, anazev, zkratka, fakulta, poznamka, ddo, neplatnost) VALUES
  ('A1', 'Červená', 'Red', 'CV', NULL, 'sleva 50%', NULL, NULL),
  ('A_2', 'Černá', 'Black', 'CN', '11110', 'plná', date_trunc('day', localtimestamp), NULL),
  ('AB3', 'Modrá', 'Blue', 'MD', '11220', '50 procent', NULL, NULL),
  ('Q1', 'O''Brien \ 100%', 'Quote', 'QB', NULL, NULL, NULL, NULL),
  ('B1', 'Zelená', 'Green', 'ZE', NULL, NULL, date_trunc('day', localtimestamp) - interval '1 second', NULL),
  ('Z9', 'Žlutá', 'Yellow', 'ZL', NULL, NULL, NULL, 'A');
INSERT INTO stdowner.numkodfak (nkfnum, nkfkod, nkffak) VALUES
  ('PTEST', 'A1', '11110'), ('PTEST', 'AB3', '11220'), ('PTEST', 'Q1', '11110');
INSERT INTO stdowner.obor (kod, nazev, fakulta) VALUES
  ('O1', 'Obor jedna', '11110'), ('O2', 'Obor dva', '11220'), ('O3', 'Obor tři', NULL),
  ('O4', 'Obor čtyři', '11110');
INSERT INTO stdowner.fdoparam (fid, fakulta, druh, obor) VALUES
  ('F1', '11110', 'B', 'O1'), ('F2', '11220', 'N', 'O2'), ('F3', NULL, 'B', 'O3'),
  ('F4', '11220', 'B', 'O4');
)sql";

// One case serves two checks: sql and binds need only the builder, while codes need the fixture in
// a database.
struct PickerStatementCase {
    const char* name;
    TPickerStatementInput input;
    QStringList sql;
    // One entry per placeholder name, even if the statement uses it twice, as :FAKULTA is.
    QList<TSqlBind> binds;
    QStringList codes;  // in the order the statement gives them
};

// Fields not set here keep their defaults; cases that need a restriction or a descending sort set
// them on the returned copy.
inline TPickerStatementInput PtestInput(QStringList order, bool onlyValid = true)
{
    TPickerStatementInput in;
    in.table = u"PTEST"_s;
    in.onlyValid = onlyValid;
    in.orderColumns = std::move(order);
    return in;
}

// Takes the input by value, so the caller's copy is not changed, and replaces any filter it
// already had.
inline TPickerStatementInput WithFilter(TPickerStatementInput in, const TPickerFilterInput& f)
{
    in.filter = BuildPickerFilter(f);
    return in;
}

inline TPickerFilterInput PtestFilter()
{
    TPickerFilterInput f;
    // BuildPickerFilter sees only this structure and not the table of the statement, so the list
    // has to be named here as well.
    f.list = u"PTEST"_s;
    return f;
}

// The limit is the start of today. A_2 ends exactly at midnight today and is still valid; B1 ends
// one second earlier and is not.
inline const QString kValidOnly =
    u"NEPLATNOST is Null and (DDO is Null or DDO >= TRUNC(SYSDATE))"_s;
// Sorts valid rows (1) before expired (2) and invalid ones (3). NEPLATNOST is tested first, so a
// row that is both expired and invalid falls in class 3. A null DDO fails the comparison and lands
// in ELSE. The text ends with a comma so that the sort column can be appended.
inline const QString kOrderByClass =
    u" order by CASE WHEN NEPLATNOST is not null THEN 3 WHEN DDO < TRUNC(SYSDATE) THEN 2 ELSE 1 END, "_s;

inline QList<PickerStatementCase> PickerStatementCases()
{
    QList<PickerStatementCase> cases;
    // Accented capitals come after the plain letters: Modrá, O'Brien, then Černá before Červená.
    // The expected order therefore relies on a sort by character code and not by Czech alphabet
    // rules.
    cases.append({"valid rows in name order",
                  PtestInput({u"NAZEV"_s}),
                  {u"Select * from PTEST"_s, u" where "_s + kValidOnly, kOrderByClass + u"NAZEV"_s},
                  {},
                  {u"AB3"_s, u"Q1"_s, u"A_2"_s, u"A1"_s}});
    // Within the valid class AB3 precedes A_2, because the underscore has a higher character code
    // than B.
    cases.append({"with the invalid ones: valid, expired, invalid, each in code order",
                  PtestInput({u"KOD"_s}, false),
                  {u"Select * from PTEST"_s, kOrderByClass + u"KOD"_s},
                  {},
                  {u"A1"_s, u"AB3"_s, u"A_2"_s, u"Q1"_s, u"B1"_s, u"Z9"_s}});
    {
        // A1 and Q1 have no faculty, so Nvl puts the searched one in its place and they pass; AB3
        // belongs to 11220 and drops out. The first condition opens with where, and the validity
        // test then joins with and.
        TPickerFilterInput f = PtestFilter();
        f.facultyCondition = u"11110"_s;
        cases.append({"the faculty lets the rows without one pass",
                      WithFilter(PtestInput({u"KOD"_s}), f),
                      {u"Select * from PTEST"_s, u" where Nvl(FAKULTA, :FAKULTA) = :FAKULTA"_s,
                       u"   and "_s + kValidOnly, kOrderByClass + u"KOD"_s},
                      {{u"FAKULTA"_s, u"11110"_s}},
                      {u"A1"_s, u"A_2"_s, u"Q1"_s}});
    }
    {
        // The prefix A_ is bound as A\_%. Left unescaped, the underscore would stand for any
        // character and A1 and AB3 would match too.
        TPickerFilterInput f = PtestFilter();
        f.codePrefix = u"A_"_s;
        cases.append({"an underscore in the code prefix matches only itself",
                      WithFilter(PtestInput({u"KOD"_s}), f),
                      {u"Select * from PTEST"_s, u" where KOD LIKE :ZACKOD escape \"\\\""_s,
                       u"   and "_s + kValidOnly, kOrderByClass + u"KOD"_s},
                      {{u"ZACKOD"_s, u"A\\_%"_s}},
                      {u"A_2"_s}});
    }
    {
        // The words are trimmed, upper-cased and wrapped in percent signs, giving %CER%. The
        // column side loses its accents and case as well, so both Červená and Černá match.
        TPickerFilterInput f = PtestFilter();
        f.nameWords = u" cer "_s;
        cases.append({"name words ignore accents and case",
                      WithFilter(PtestInput({u"KOD"_s}), f),
                      {u"Select * from PTEST"_s,
                       u" where UPPER(CONVERT(NAZEV, \"US7ASCII\")) LIKE :VNAZVU escape \"\\\""_s,
                       u"   and "_s + kValidOnly, kOrderByClass + u"KOD"_s},
                      {{u"VNAZVU"_s, u"%CER%"_s}},
                      {u"A1"_s, u"A_2"_s}});
    }
    {
        // Finds nothing on purpose: Červená starts with a capital letter, and an exact search
        // compares the column as stored.
        TPickerFilterInput f = PtestFilter();
        f.nameWords = u"červ"_s;
        f.exact = true;
        cases.append({"exact name words keep accents and case",
                      WithFilter(PtestInput({u"KOD"_s}), f),
                      {u"Select * from PTEST"_s, u" where NAZEV LIKE :VNAZVU escape \"\\\""_s,
                       u"   and "_s + kValidOnly, kOrderByClass + u"KOD"_s},
                      {{u"VNAZVU"_s, u"%červ%"_s}},
                      {}});
    }
    {
        // Backslash and percent sign are escaped, and the outer percent signs stay wildcards. The
        // quote needs no escaping because the text is a bound value.
        TPickerFilterInput f = PtestFilter();
        f.nameWords = u"O'Brien \\ 100%"_s;
        f.exact = true;
        cases.append({"a name with a quote, a backslash and a percent sign is searched as it is",
                      WithFilter(PtestInput({u"KOD"_s}), f),
                      {u"Select * from PTEST"_s, u" where NAZEV LIKE :VNAZVU escape \"\\\""_s,
                       u"   and "_s + kValidOnly, kOrderByClass + u"KOD"_s},
                      {{u"VNAZVU"_s, u"%O'Brien \\\\ 100\\%%"_s}},
                      {u"Q1"_s}});
    }
    {
        // AB3 has the note "50 procent", which an unescaped percent sign would also match; only A1
        // really contains "50%".
        TPickerFilterInput f = PtestFilter();
        f.furtherField = u"POZNAMKA"_s;
        f.furtherWords = u"50%"_s;
        cases.append(
            {"a percent sign in the further column's words is searched for",
             WithFilter(PtestInput({u"KOD"_s}), f),
             {u"Select * from PTEST"_s,
              u" where UPPER(CONVERT(POZNAMKA, \"US7ASCII\")) LIKE :ZACDALSI escape \"\\\""_s,
              u"   and "_s + kValidOnly, kOrderByClass + u"KOD"_s},
             {{u"ZACDALSI"_s, u"%50\\%%"_s}},
             {u"A1"_s}});
    }
    {
        TPickerFilterInput f = PtestFilter();
        f.favourites = true;
        f.favouritesFaculty = u"11110"_s;
        cases.append(
            {"the favourites of the faculty",
             WithFilter(PtestInput({u"KOD"_s}), f),
             {u"Select * from PTEST"_s,
              u" where KOD in (Select NKFKOD from NUMKODFAK where NKFNUM = :NKFNUM and NKFFAK = :NKFFAK)"_s,
              u"   and "_s + kValidOnly, kOrderByClass + u"KOD"_s},
             {{u"NKFNUM"_s, u"PTEST"_s}, {u"NKFFAK"_s, u"11110"_s}},
             {u"A1"_s, u"Q1"_s}});
        // The same filter without a faculty loses both the NKFFAK condition and its bound value,
        // so AB3, a favourite of 11220, is added.
        f.favouritesFaculty.clear();
        cases.append({"the favourites of every faculty",
                      WithFilter(PtestInput({u"KOD"_s}), f),
                      {u"Select * from PTEST"_s,
                       u" where KOD in (Select NKFKOD from NUMKODFAK where NKFNUM = :NKFNUM)"_s,
                       u"   and "_s + kValidOnly, kOrderByClass + u"KOD"_s},
                      {{u"NKFNUM"_s, u"PTEST"_s}},
                      {u"A1"_s, u"AB3"_s, u"Q1"_s}});
    }
    {
        // AND binds tighter than OR, so without the parentheses the invalid row Z9 would get past
        // the validity test.
        TPickerStatementInput in = PtestInput({u"KOD"_s});
        in.restriction = u"KOD = \"A1\" or KOD = \"Z9\""_s;
        cases.append({"the caller's restriction is parenthesised before it is joined",
                      in,
                      {u"Select * from PTEST"_s, u" where "_s + kValidOnly,
                       u"   and (KOD = \"A1\" or KOD = \"Z9\")"_s, kOrderByClass + u"KOD"_s},
                      {},
                      {u"A1"_s}});
    }
    {
        // Only the column is reversed. The validity class still sorts upwards, so valid rows would
        // stay first.
        TPickerStatementInput in = PtestInput({u"ZKRATKA"_s});
        in.descending = true;
        cases.append({"a second title click sorts the other way",
                      in,
                      {u"Select * from PTEST"_s, u" where "_s + kValidOnly,
                       kOrderByClass + u"ZKRATKA desc"_s},
                      {},
                      {u"Q1"_s, u"AB3"_s, u"A1"_s, u"A_2"_s}});
    }
    {
        TPickerStatementInput in;
        in.table = u"OBOR"_s;
        in.onlyValid = true;
        in.orderColumns = {u"KOD"_s};
        // The asterisk separates the two parts. DRUH = "B" at 11110 selects O1 through F1 and O3
        // through F3, which has no faculty; the second part then removes O3. O4 belongs to 11110
        // in OBOR, but its FDOPARAM row is for 11220, so it is not selected.
        in.restriction = u"DRUH = \"B\"*KOD <> \"O3\""_s;
        in.oborRestriction = true;
        in.oborFaculty = u"11110"_s;
        cases.append(
            {"OBOR: the first part limits FDOPARAM at the faculty, the second the rows",
             in,
             {u"Select * from OBOR"_s, u" where "_s + kValidOnly,
              u"   and KOD in (Select OBOR from FDOPARAM where (DRUH = \"B\") and Nvl(FAKULTA, :OBORFAK) = :OBORFAK)"_s,
              u"   and (KOD <> \"O3\")"_s, kOrderByClass + u"KOD"_s},
             {{u"OBORFAK"_s, u"11110"_s}},
             {u"O1"_s}});
    }
    return cases;
}

}  // namespace lumo::test
