// The code-list service against the study database: the catalogue from TABNUM, the caches, the
// lookups by query, one rule of expiry everywhere, the column exceptions of single lists, the
// routing of CodeExists, reloads, and codes and names that must not change a statement.

#include "foundation/catalog/_Num.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/sql/_SqlDialect.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace lumo;
using namespace Qt::StringLiterals;
using namespace lumo::test;

namespace {

constexpr const char* kLogin = "ciselnik_user";
constexpr const char* kPassword = "ciselnik-heslo";

// The code lists of the fixture. Dates are written against the database's own start of today.
constexpr const char* kFixture = R"sql(
INSERT INTO stdowner.tabnum (ttabjmeno, ttabnazev, ttypnum, tfrelec) VALUES
  ('STAV', 'Stav studia', 'i', '0'),
  ('BUDOVA', 'Budovy', 'e', '0'),
  ('SPLNIL', 'Výsledek kontroly', 'I', '1'),
  ('MISTN', 'Místnosti', 'j', '0'),
  ('AKRFDOPARAM', 'Akreditace', 'I', '0'),
  ('RN_MISTNOST', 'Rozvrh-učebny', 'E', '0'),
  ('FAKX', 'Fakulta nebo celá VŠ', 'i', '0'),
  ('FAK', 'Fakulta', 'i', '0'),
  ('NEEXISTUJE', 'Chybí', 'I', '0'),
  ('NEEXISTUJE2', 'Také chybí', 'S', '0'),
  ('IGNOROVANY', 'Jiný druh', 'X', '0'),
  ('NEVYBRANY', 'Bez výběru', 'I', NULL),
  ('NEVYBRANY2', 'Záporný výběr', 'I', '-');

INSERT INTO stdowner.fak (kod, nazev, anazev) VALUES
  ('11110', 'Fakulta A', 'Faculty A'), ('11220', 'Fakulta B', NULL);

INSERT INTO stdowner.splnil (kod, nazev, anazev) VALUES
  ('S', 'SPLNIL', 'FULFILLED'), ('N', 'NESPLNIL', NULL), ('D', 'SPLNIL podmíněně', 'CONDITIONALLY');

INSERT INTO stdowner.mistn (kod, nazev, anazev, zkratka, fakulta) VALUES
  ('M1', 'Společná', 'Shared', 'SP', NULL),
  ('M2', 'Učebna A', 'Room A', 'UA', '11110'),
  ('M3', 'Učebna B', 'Room B', 'UB', '11220');

INSERT INTO stdowner.akrfdoparam (afid, nazev, anazev, fakulta, ddo) VALUES
  ('AF1', 'Program jedna', NULL, '11110', NULL),
  ('AF2', 'Program dva', 'Programme two', '11220', date_trunc('day', localtimestamp) - interval '1 second');

INSERT INTO stdowner.rn_mistnost (kod, zkratka, anazevmistn, fakulta, budova) VALUES
  ('R1', 'P101', 'Lecture hall 101', NULL, 'B1'),
  ('R2', 'L201', NULL, '11110', 'B2'),
  ('Q"%1', 'Uvozovka', 'Quote', NULL, 'B"%'),
  ('Q1', 'Obyčejná', 'Plain', NULL, 'B1');

INSERT INTO stdowner.ktermin (kod, nazev, anazev) VALUES ('ABS', 'Absolvování', 'Graduation');

INSERT INTO stdowner.budova (kod, nazev, anazev, zkratka, fakulta) VALUES
  ('F1', 'Hlavní budova', 'Main building', 'HB', NULL),
  ('F2', 'Pavilon A', 'Pavilion A', 'PCH', '11110'),
  ('F3', 'Pavilon B', 'Pavilion B', 'PCH', '11220'),
  ('F4', 'Budova "U tří lvů"', NULL, 'U"3%', NULL);

-- One row per kind of validity, in a cached list and in a list looked up by query. The names run
-- against the codes, so that name order and code order differ.
CREATE TEMPORARY TABLE platnost (kod varchar(1), nazev varchar(10), ddo timestamp(0), neplatnost varchar(1));
INSERT INTO platnost VALUES
  ('A', 'n9', NULL, NULL),
  ('B', 'n8', date_trunc('day', localtimestamp), NULL),
  ('C', 'n7', date_trunc('day', localtimestamp) + interval '23 hours 59 minutes 59 seconds', NULL),
  ('D', 'n6', date_trunc('day', localtimestamp) - interval '1 second', NULL),
  ('E', 'n5', date_trunc('day', localtimestamp) - interval '12 hours', NULL),
  ('F', 'n4', date_trunc('day', localtimestamp) - interval '10 days', NULL),
  ('G', 'n3', NULL, 'A'),
  ('H', 'n2', date_trunc('day', localtimestamp) - interval '10 days', 'A'),
  ('I', 'n1', date_trunc('day', localtimestamp) + interval '1 day', 'A');
INSERT INTO stdowner.stav (kod, nazev, anazev, ddo, neplatnost) SELECT kod, nazev, NULL, ddo, neplatnost FROM platnost;
INSERT INTO stdowner.budova (kod, nazev, anazev, ddo, neplatnost) SELECT kod, nazev, NULL, ddo, neplatnost FROM platnost;

SET ROLE stdowner;
CREATE TABLE stdowner.lumo_cizi (kod varchar(5), nazev varchar(20), anazev varchar(20), ddo timestamp(0), neplatnost varchar(1));
INSERT INTO stdowner.lumo_cizi VALUES ('A', 'cizí', NULL, NULL, NULL);
RESET ROLE;
)sql";

// Expected outcome for one row of the fixture's platnost table. The letter is what CodeValidity
// answers: 0 valid, 1 expired, 2 marked invalid. validToday looks at DDO alone, so a marked row
// can still count as valid: G has the letter 2 and validToday true.
struct ValidityRow {
    const char* code;
    const char* letter;
    bool validToday;  // DDO not before the start of today
};
// Must be kept in step with the platnost rows, and in code order. C ends at 23:59:59 today and is
// valid, D ended one second before today and is expired. H is both expired and marked, and the
// mark wins, so its letter is 2 and not 1.
constexpr ValidityRow kValidityRows[] = {
    {"A", "0", true},  {"B", "0", true}, {"C", "0", true},  {"D", "1", false}, {"E", "1", false},
    {"F", "1", false}, {"G", "2", true}, {"H", "2", false}, {"I", "2", true},
};

// The fixture rows are inserted once for the whole suite, while the catalogue, the globals and the
// log start afresh for each test. A test that changes a table or a grant therefore has to put it
// back, or the tests after it see the change.
class CodeListDb : public DbTest<CodeListDb, QApplication> {
public:
    static constexpr DbSuite kSuite{"codelist", kLogin, kPassword};

    static void SetUpTestSuite()
    {
        // The base set-up has to run first, because the fixture is sent through db.
        DbTest::SetUpTestSuite();
        db->exec(kFixture);
    }

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The code of the whole institution. Loading FAKX turns it into that list's leading row,
        // so it has to be set before the catalogue is loaded.
        InstallationCode = u"11000"_s;
        // Set anew for every test because some tests change it. It also decides whether loading
        // FAKX adds the single faculties, so it too belongs before the load.
        MultiFaculty = false;
        CurrentFaculty = u"11110"_s;
        connect();
        ASSERT_TRUE(LoadCodeListCatalogue(u"TFRELEC"_s));
        // The load has just reported an unreadable table of the fixture, NEEXISTUJE or
        // NEEXISTUJE2. Dropping the log here lets each test count only the lines it causes itself.
        QFile::remove(LogFileName);
    }
    void TearDown() override
    {
        CloseSession();
        DbTest::TearDown();
    }

    // A list's name and its record share one index in two parallel lists. EXPECT_GE does not stop
    // the test, so a missing name (-1) is raised to 0 instead of becoming a huge unsigned index.
    // The reference points into the global store, so fetch it again after a load or reload.
    static const CachedCodeList& cached(const QString& name)
    {
        const qsizetype i = CachedCodeListNames.indexOf(name);
        EXPECT_GE(i, 0) << name.toStdString();
        return CachedCodeLists.at(static_cast<std::size_t>(std::max<qsizetype>(i, 0)));
    }
    // The lists looked up by query have names and records of their own, with indexes that have
    // nothing to do with those of the cached lists.
    static const OnDemandCodeList& onDemand(const QString& name)
    {
        const qsizetype i = OnDemandCodeListNames.indexOf(name);
        EXPECT_GE(i, 0) << name.toStdString();
        return OnDemandCodeLists.at(static_cast<std::size_t>(std::max<qsizetype>(i, 0)));
    }
    // The codes the program's own statement finds with the condition, in code order.
    QStringList codesWhere(const QString& table, const QString& condition)
    {
        // The result is ordered by Kod so that it can be compared directly with an expected list
        // written in code order.
        QStringList sql{u"select Kod from "_s + table, u"where "_s + condition, u"order by Kod"_s};
        // The condition comes in the program's own dialect, such as DDO < TRUNC(SYSDATE), so the
        // text has to pass through PrepareSql before the query gets it.
        PrepareSql(sql);
        ::TOraQuery q(&conn->DB);
        q.SQL() = sql;
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.Fields(0).AsString();
        return out;
    }
    // Asks the database for the date instead of the local clock, because the fixture's DDO values
    // were computed from the database's day and the two may differ by time zone. Text that cannot
    // be parsed gives an invalid date, which the caller has to check.
    static QDate databaseToday()
    {
        return QDate::fromString(QString::fromStdString(db->exec("select current_date::text")),
                                 Qt::ISODate);
    }
};

// --- the catalogue -------------------------------------------------------------------------------

TEST_F(CodeListDb, TheCatalogueServesEachListAsItsLetterSays)
{
    // SetUp has loaded the catalogue already, so this second load also shows that loading replaces
    // the lists: eight cached names are expected, not sixteen. It also writes the log line checked
    // further down, since SetUp deleted the first one.
    ASSERT_TRUE(LoadCodeListCatalogue(u"TFRELEC"_s));
    // Sorted copies are compared, so the test does not depend on the order in which the catalogue
    // returns its rows.
    QStringList cachedNames = CachedCodeListNames;
    cachedNames.sort();
    // The letters i, j and s make a list cached and e makes it looked up by query. Both cases of i
    // and e occur in the fixture and lead to the same kind of list.
    EXPECT_EQ(cachedNames,
              (QStringList{u"AKRFDOPARAM"_s, u"FAK"_s, u"FAKX"_s, u"MISTN"_s, u"NEEXISTUJE"_s,
                           u"NEEXISTUJE2"_s, u"SPLNIL"_s, u"STAV"_s}));
    QStringList onDemandNames = OnDemandCodeListNames;
    onDemandNames.sort();
    EXPECT_EQ(onDemandNames, (QStringList{u"BUDOVA"_s, u"RN_MISTNOST"_s}));
    // These hold the highest index and not the count: eight cached lists give 7, two lists looked
    // up by query give 1.
    EXPECT_EQ(LastCachedCodeList, 7);
    EXPECT_EQ(LastOnDemandCodeList, 1);
    EXPECT_EQ(CachedCodeListCaptions.at(CachedCodeListNames.indexOf(u"SPLNIL"_s)),
              u"Výsledek kontroly"_s);
    EXPECT_EQ(OnDemandCodeListCaptions.at(OnDemandCodeListNames.indexOf(u"RN_MISTNOST"_s)),
              u"Rozvrh-učebny"_s);
    // Each name stands between asterisks, so a search for a name with its asterisks cannot hit
    // part of a longer name. Only MISTN has the letter j.
    EXPECT_EQ(JTypeCodeLists, u"*MISTN*"_s);
    // Three ways to stay out of the catalogue: the type letter X, a selection column that is NULL,
    // and one that holds a minus. The values 0 and 1 both select a list, as STAV and SPLNIL show.
    EXPECT_FALSE(IsKnownCodeList(u"IGNOROVANY"_s));
    EXPECT_FALSE(IsKnownCodeList(u"NEVYBRANY"_s));
    EXPECT_FALSE(IsKnownCodeList(u"NEVYBRANY2"_s));
    // Every list counts, the first of the catalogue too.
    for (const QString& n : std::as_const(CachedCodeListNames))
        EXPECT_TRUE(IsKnownCodeList(n)) << n.toStdString();
    for (const QString& n : std::as_const(OnDemandCodeListNames))
        EXPECT_TRUE(IsKnownCodeList(n)) << n.toStdString();

    // The case of the type letter sets the order: lower case sorts by code (STAV i, MISTN j,
    // BUDOVA e), upper case by name (SPLNIL I, RN_MISTNOST E).
    EXPECT_TRUE(cached(u"STAV"_s).SortByCode);
    EXPECT_FALSE(cached(u"SPLNIL"_s).SortByCode);
    EXPECT_TRUE(cached(u"MISTN"_s).SortByCode);
    EXPECT_TRUE(onDemand(u"BUDOVA"_s).SortByCode);
    EXPECT_FALSE(onDemand(u"RN_MISTNOST"_s).SortByCode);
    EXPECT_TRUE(cached(u"MISTN"_s).HasFaculty);
    EXPECT_TRUE(cached(u"AKRFDOPARAM"_s).HasFaculty);
    EXPECT_FALSE(cached(u"SPLNIL"_s).HasFaculty);
    EXPECT_TRUE(onDemand(u"BUDOVA"_s).HasFaculty);
    EXPECT_FALSE(cached(u"STAV"_s).IsInum);

    // The unreadable lists stay empty; only the first of them is reported.
    EXPECT_TRUE(cached(u"NEEXISTUJE"_s).Codes.isEmpty());
    EXPECT_TRUE(cached(u"NEEXISTUJE2"_s).Codes.isEmpty());
    const QStringList lines = log();
    ASSERT_EQ(lines.size(), 1) << lines.join(u'|').toStdString();
    // Either table may be the first one read, so both names are accepted.
    EXPECT_TRUE(lines[0] == u"Tabulka NEEXISTUJE neexistuje nebo k ní uživatel nemá žádná práva"_s
                || lines[0]
                       == u"Tabulka NEEXISTUJE2 neexistuje nebo k ní uživatel nemá žádná práva"_s)
        << lines[0].toStdString();
    // An unreadable list is still a list of the catalogue. Its codes get the answer for an unknown
    // code, not the refusal for an unknown list.
    EXPECT_EQ(CodeText(u"NEEXISTUJE"_s, u"A"_s), u"??? A"_s);
}

TEST_F(CodeListDb, ACachedListHoldsValidThenExpiredThenInvalidRows)
{
    const CachedCodeList& stav = cached(u"STAV"_s);
    // Rows are ordered by validity letter first and by code within each letter. H stands among the
    // invalid rows although its date has passed too, because its letter is 2.
    EXPECT_EQ(stav.Codes, (QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s, u"G"_s,
                                       u"H"_s, u"I"_s}));
    EXPECT_EQ(stav.Validity, (QStringList{u"0"_s, u"0"_s, u"0"_s, u"1"_s, u"1"_s, u"1"_s, u"2"_s,
                                          u"2"_s, u"2"_s}));
    // The names run against the codes, so this tells the two orders apart: by name, the valid
    // group would begin with n7 of row C.
    EXPECT_EQ(stav.Names.first(), u"n9"_s);
    // SPLNIL is kept by name.
    EXPECT_EQ(cached(u"SPLNIL"_s).Names,
              (QStringList{u"NESPLNIL"_s, u"SPLNIL"_s, u"SPLNIL podmíněně"_s}));
    // The columns of a cached list are parallel. NESPLNIL has no English name and keeps an empty
    // entry, without which the later names would move to the wrong rows.
    EXPECT_EQ(cached(u"SPLNIL"_s).EnglishNames,
              (QStringList{QString(), u"FULFILLED"_s, u"CONDITIONALLY"_s}));
}

TEST_F(CodeListDb, TheSelectionColumnMustBeAColumnName)
{
    // The argument is a condition and not a bare column name, so the load refuses it.
    EXPECT_FALSE(LoadCodeListCatalogue(u"TFRELEC >= \"0\" or 1"_s));
    // A refused load also discards the catalogue that SetUp had loaded. The value -2 means not
    // loaded, while a loaded catalogue without lists would have -1, its count less one.
    EXPECT_EQ(LastCachedCodeList, -2);
    EXPECT_EQ(LastOnDemandCodeList, -2);
    EXPECT_TRUE(CachedCodeListNames.isEmpty());
}

TEST_F(CodeListDb, AnUnreadableCatalogueLeavesItUnloaded)
{
    db->exec("revoke select on stdowner.tabnum from lumo_users");
    EXPECT_FALSE(LoadCodeListCatalogue(u"TFRELEC"_s));
    // The right is given back before the checks, so later tests find a readable catalogue whatever
    // the checks show.
    db->exec("grant select on stdowner.tabnum to lumo_users");
    EXPECT_EQ(LastCachedCodeList, -2);
    EXPECT_EQ(LastOnDemandCodeList, -2);
    EXPECT_FALSE(IsKnownCodeList(u"SPLNIL"_s));
    EXPECT_EQ(log().size(), 1);
}

TEST_F(CodeListDb, TheCatalogueEndsAtItsCapacity)
{
    // A selection column used by this test alone. The fixture's own lists have NULL in it and are
    // not selected, so the load sees exactly the rows inserted next.
    db->exec("alter table stdowner.tabnum add column tfplny varchar(1)");
    // Creates T001 to T151, one list more than the 150 the catalogue holds. None of these tables
    // exists, which does not matter here: an unreadable list still takes its place.
    db->exec(
        "insert into stdowner.tabnum (ttabjmeno, ttabnazev, ttypnum, tfplny) "
        "select 'T' || lpad(i::text, 3, '0'), 'plný', 'I', '0' from generate_series(1, 151) i");
    // The result is kept and checked only after the clean-up, so the rows and the extra column are
    // gone before any check can end the test.
    const bool loaded = LoadCodeListCatalogue(u"TFPLNY"_s);
    db->exec(
        "delete from stdowner.tabnum where tfplny is not null; alter table stdowner.tabnum drop column tfplny");
    // Reaching the capacity is not a failure: the load returns true, keeps 150 lists and reports
    // the one it could not take.
    EXPECT_TRUE(loaded);
    EXPECT_EQ(CachedCodeLists.size(), 150u);
    EXPECT_EQ(CachedCodeListNames.size(), 150);
    EXPECT_EQ(LastCachedCodeList, 149);
    const QStringList lines = log();
    // One line is for the first unreadable T table, since a load reports only the first, and one
    // is for the full catalogue.
    ASSERT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines[0].startsWith(u"Tabulka T"_s)) << lines[0].toStdString();
    const QString full = QString::fromUtf16(kCodeListCatalogueFull);
    ASSERT_TRUE(lines[1].startsWith(full)) << lines[1].toStdString();
    // The list the load ended at is the one left out.
    const QString leftOut = lines[1].mid(full.size());
    // The name of the list left out follows the fixed text of the message, so cutting off that
    // text yields the name to look up.
    EXPECT_FALSE(IsKnownCodeList(leftOut)) << leftOut.toStdString();
    // Builds the same names as the insert, with the number padded to three digits (7 gives T007).
    // Finding 150 of the 151 shows that exactly one list is missing.
    int known = 0;
    for (int i = 1; i <= 151; ++i)
        known += IsKnownCodeList(u"T%1"_s.arg(i, 3, 10, QChar(u'0'))) ? 1 : 0;
    EXPECT_EQ(known, 150);
}

TEST_F(CodeListDb, TheWholeInstitutionLeadsTheFacultiesInAMultiFacultyInstallation)
{
    // Without MultiFaculty the list holds only the institution's own row. The two rows of the
    // faculty table are not added.
    EXPECT_EQ(cached(u"FAKX"_s).Codes, QStringList{u"11000"_s});
    EXPECT_EQ(cached(u"FAKX"_s).Names, QStringList{u"Celá VŠ"_s});
    EXPECT_EQ(cached(u"FAKX"_s).Validity, QStringList{u"0"_s});
    EXPECT_EQ(CodeTextEnglish(u"FAKX"_s, u"11000"_s), u"Celá VŠ"_s);
    // The flag takes effect when the list is next filled, hence the reload. The institution's row
    // stays first and the faculties follow. The list name may be in lower case.
    MultiFaculty = true;
    ASSERT_TRUE(ReloadCodeList(u"fakx"_s));
    EXPECT_EQ(cached(u"FAKX"_s).Codes, (QStringList{u"11000"_s, u"11110"_s, u"11220"_s}));
    EXPECT_EQ(CodeText(u"FAKX"_s, u"11220"_s), u"Fakulta B"_s);
    EXPECT_EQ(CodeTextEnglish(u"FAKX"_s, u"11110"_s), u"Faculty A"_s);
}

// --- expiry ------------------------------------------------------------------------------------------

TEST_F(CodeListDb, ValidityLettersAgreeAcrossCacheQueryAndConditions)
{
    // The fixture's dates are relative to the day on which it was inserted, so the expected
    // letters change at midnight. The last two minutes of the day are left out.
    if (db->exec(
            "select localtimestamp > date_trunc('day', localtimestamp) + interval '23 hours 58 minutes'")
        == "t")
        GTEST_SKIP() << "too close to midnight for a test of today";
    const QDate today = databaseToday();
    ASSERT_TRUE(today.isValid());
    const QDateTime startOfToday(today, QTime(0, 0));
    // Row B ended today at 0:00. Compared by the hour it would be expired at 15:30, compared by
    // the day it is still valid, and the second is what has to come out.
    const QDateTime afternoon(today, QTime(15, 30));
    // Collects D, E, F and H in code order. H belongs here although its letter is 2, because the
    // SQL condition looks only at DDO.
    QStringList expiredByRule;
    for (const ValidityRow& r : kValidityRows) {
        const QString code = QString::fromLatin1(r.code);
        const QString letter = QString::fromLatin1(r.letter);
        SCOPED_TRACE(r.code);
        EXPECT_EQ(CodeValidity(u"STAV"_s, code), letter) << "cache";
        // The index -9 without a combo makes CodeValidity ask the table even when the list is
        // cached, so the query can be compared with the cached letter.
        EXPECT_EQ(CodeValidity(u"STAV"_s, code, {}, -9), letter) << "query on a cached list";
        EXPECT_EQ(CodeValidity(u"BUDOVA"_s, code), letter) << "list looked up by query";
        EXPECT_EQ(CodeExists(u"BUDOVA"_s, code, {}, {}, startOfToday), r.validToday);
        EXPECT_EQ(CodeExists(u"BUDOVA"_s, code, {}, {}, afternoon), r.validToday)
            << "the day counts, not the hour";
        // A cached list answers from memory and ignores the date. The condition 1=1 changes
        // nothing in the result but forces the question to the table, where the date counts.
        EXPECT_EQ(CodeExists(u"STAV"_s, code, {}, u"1=1"_s, startOfToday), r.validToday)
            << "cached list by query";
        if (!r.validToday)
            expiredByRule << code;
    }
    // The SQL condition itself finds exactly the rows the letters call expired (whatever their
    // invalid mark says).
    EXPECT_EQ(codesWhere(u"STAV"_s, ExpiredCondition()), expiredByRule);
    // BUDOVA also holds F1 to F4, which have no DDO. A comparison with NULL is not true, so they
    // are not found.
    EXPECT_EQ(codesWhere(u"BUDOVA"_s, ExpiredCondition()), expiredByRule);

    // The letter 9 means that no such row was found. The cache, the query and an empty code all
    // give it.
    EXPECT_EQ(CodeValidity(u"STAV"_s, u"Z"_s), u"9"_s);
    EXPECT_EQ(CodeValidity(u"STAV"_s, u"Z"_s, {}, -9), u"9"_s);
    EXPECT_EQ(CodeValidity(u"BUDOVA"_s, u"Z"_s), u"9"_s);
    EXPECT_EQ(CodeValidity(u"BUDOVA"_s, QString()), u"9"_s);
    EXPECT_FALSE(CodeExists(u"BUDOVA"_s, u"Z"_s, {}, {}, startOfToday));
    // Valid on an earlier day: expired only before it.
    const QDateTime yesterday(today.addDays(-1), QTime(0, 0));
    // D ended yesterday at 23:59:59 and E yesterday at noon, neither before the start of
    // yesterday, so both still exist for that date. F ended ten days ago and does not.
    EXPECT_TRUE(CodeExists(u"BUDOVA"_s, u"D"_s, {}, {}, yesterday));
    EXPECT_TRUE(CodeExists(u"BUDOVA"_s, u"E"_s, {}, {}, yesterday));
    EXPECT_FALSE(CodeExists(u"BUDOVA"_s, u"F"_s, {}, {}, yesterday));
    EXPECT_TRUE(log().isEmpty()) << log().join(u'|').toStdString();
}

// --- lists with columns of their own -----------------------------------------------------------------

TEST_F(CodeListDb, AkrFdoParamIsLookedUpByItsKeyAfidEvenWhenCached)
{
    EXPECT_TRUE(cached(u"AKRFDOPARAM"_s).Codes.contains(u"AF1"_s));
    EXPECT_EQ(CodeText(u"AKRFDOPARAM"_s, u"AF1"_s), u"Program jedna"_s);
    EXPECT_EQ(CodeTextEnglish(u"AKRFDOPARAM"_s, u"AF1"_s), u"Program jedna"_s);
    EXPECT_EQ(CodeTextEnglish(u"AKRFDOPARAM"_s, u"AF2"_s), u"Programme two"_s);
    EXPECT_EQ(CodeText(u"AKRFDOPARAM"_s, u"AF9"_s), u"??? AF9"_s);
    // AF2 ended one second before today and is expired. As above, -9 sends the question to the
    // table, here with AFID as the key column.
    EXPECT_EQ(CodeValidity(u"AKRFDOPARAM"_s, u"AF2"_s, {}, -9), u"1"_s);
    EXPECT_EQ(CodeValidity(u"AKRFDOPARAM"_s, u"AF1"_s, {}, -9), u"0"_s);
    EXPECT_EQ(CodeColumnValue(u"AKRFDOPARAM"_s, u"AF2"_s, u"FAKULTA"_s), u"11220"_s);
    // Conditions passed to CodeExists are in the program's dialect, where double quotes enclose a
    // text value and not a column name.
    EXPECT_TRUE(CodeExists(u"AKRFDOPARAM"_s, u"AF1"_s, {}, u"FAKULTA = \"11110\""_s));
    // The name comes from the table, not from the cache.
    db->exec("update stdowner.akrfdoparam set nazev = 'Program přejmenovaný' where afid = 'AF1'");
    EXPECT_EQ(CodeText(u"AKRFDOPARAM"_s, u"AF1"_s), u"Program přejmenovaný"_s);
    // Restores the shared fixture row for the tests that follow.
    db->exec("update stdowner.akrfdoparam set nazev = 'Program jedna' where afid = 'AF1'");
    EXPECT_TRUE(log().isEmpty()) << log().join(u'|').toStdString();
}

TEST_F(CodeListDb, RoomsAreNamedByTheirAbbreviation)
{
    EXPECT_EQ(CodeText(u"RN_MISTNOST"_s, u"R1"_s), u"P101"_s);
    EXPECT_EQ(CodeTextEnglish(u"RN_MISTNOST"_s, u"R1"_s), u"Lecture hall 101"_s);
    // R2 has no English name, so the answer falls back to the Czech name column, which for this
    // list is the abbreviation.
    EXPECT_EQ(CodeTextEnglish(u"RN_MISTNOST"_s, u"R2"_s), u"L201"_s);
    EXPECT_EQ(CodeText(u"rn_mistnost"_s, u"R9"_s), u"??? R9"_s);
    EXPECT_EQ(CodeValidity(u"RN_MISTNOST"_s, u"R2"_s), u"0"_s);
    EXPECT_TRUE(log().isEmpty()) << log().join(u'|').toStdString();
}

TEST_F(CodeListDb, AnEmptyEnglishNameFallsBackToTheCzechOne)
{
    // The fallback is checked on both routes: SPLNIL answers from the cache, BUDOVA by query.
    EXPECT_EQ(CodeTextEnglish(u"SPLNIL"_s, u"N"_s), u"NESPLNIL"_s);
    EXPECT_EQ(CodeTextEnglish(u"SPLNIL"_s, u"S"_s), u"FULFILLED"_s);
    EXPECT_EQ(CodeTextEnglish(u"BUDOVA"_s, u"F4"_s), u"Budova \"U tří lvů\""_s);
    EXPECT_EQ(CodeTextEnglish(u"BUDOVA"_s, u"F1"_s), u"Main building"_s);
    // Positions count from 1, so position 2 of xN is the code N. The last argument asks for the
    // English name, and N has none.
    EXPECT_EQ(CodeTextOfCharAt(u"xN"_s, u"SPLNIL"_s, 2, true), u"NESPLNIL"_s);
}

// --- existence -----------------------------------------------------------------------------------------

TEST_F(CodeListDb, ExistenceComesFromTheCacheUnlessTheQuestionNeedsTheTable)
{
    // A row deleted after the load: the cache still has it, the table does not.
    db->exec("delete from stdowner.splnil where kod = 'D'");
    EXPECT_TRUE(CodeExists(u"SPLNIL"_s, u"D"_s));
    EXPECT_TRUE(CodeExists(u"SPLNIL"_s, u"D"_s, u"11110"_s));  // SPLNIL has no faculty
    // A date alone does not send a cached list to the table.
    EXPECT_TRUE(CodeExists(u"SPLNIL"_s, u"D"_s, {}, {}, QDateTime::currentDateTime()));
    // The condition holds for every row with a code. Its mere presence moves the question to the
    // table, where D is gone.
    EXPECT_FALSE(CodeExists(u"SPLNIL"_s, u"D"_s, {}, u"KOD is not null"_s));
    EXPECT_TRUE(CodeExists(u"SPLNIL"_s, u"S"_s, {}, u"KOD is not null"_s));
    // Puts the deleted row back as the fixture had it.
    db->exec(
        "insert into stdowner.splnil (kod, nazev, anazev) values ('D', 'SPLNIL podmíněně', 'CONDITIONALLY')");
}

TEST_F(CodeListDb, AFacultyRestrictsOnlyWhereTheListIsKeptPerFaculty)
{
    // Each case sets two globals and asks for one room. M1 has no faculty, M2 belongs to 11110 and
    // M3 to 11220. So M3 asked for 11110 is refused, unless the installation has a single faculty
    // or the current faculty is 11410, where rooms are shared. The faculty is trimmed before it is
    // compared.
    const struct {
        const char* what;
        const char* code;
        QString faculty;
        bool multi;
        QString current;
        bool exists;
    } cases[] = {
        {"no faculty: the cache", "M3", QString(), true, u"11110"_s, true},
        {"another faculty's row", "M3", u"11110"_s, true, u"11110"_s, false},
        {"the faculty's row", "M2", u" 11110 "_s, true, u"11110"_s, true},
        {"a row for every faculty", "M1", u"11110"_s, true, u"11110"_s, true},
        {"rooms at 11410 are shared", "M3", u"11110"_s, true, u"11410"_s, true},
        {"one faculty only", "M3", u"11110"_s, false, u"11110"_s, true},
        {"no such room", "M9", u"11110"_s, true, u"11110"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both globals are read when the question is asked, so no reload is needed between cases.
        // SetUp resets them for the next test.
        MultiFaculty = c.multi;
        CurrentFaculty = c.current;
        EXPECT_EQ(CodeExists(u"MISTN"_s, QString::fromLatin1(c.code), c.faculty), c.exists);
    }
    EXPECT_TRUE(log().isEmpty()) << log().join(u'|').toStdString();
}

TEST_F(CodeListDb, TheExtraConditionStaysInItsParentheses)
{
    // Without the parentheses the "or" would find another row of the table.
    const QString widening = u"ZKRATKA = \"X\" or KOD = \"M2\""_s;
    // AND binds tighter than OR. Unenclosed, the statement would read as (code M9 and abbreviation
    // X) or code M2, and the row M2 would make M9 seem to exist.
    EXPECT_FALSE(CodeExists(u"MISTN"_s, u"M9"_s, {}, widening));
    EXPECT_FALSE(CodeExists(u"MISTN"_s, u"M1"_s, {}, widening));
    EXPECT_TRUE(CodeExists(u"MISTN"_s, u"M2"_s, {}, widening));
    EXPECT_TRUE(CodeExists(u"MISTN"_s, u"M1"_s, {}, u"ZKRATKA = \"SP\" or 1=0"_s));
    // F is the row that ended ten days ago. Without parentheses, "or 1=1" would cancel both the
    // code and the date and the answer would be true.
    EXPECT_FALSE(
        CodeExists(u"BUDOVA"_s, u"F"_s, {}, u"1=0 or 1=1"_s, QDateTime::currentDateTime()));
}

TEST_F(CodeListDb, AListOutsideTheCatalogueIsLookedUpWhenItIsAKnownTable)
{
    // KTERMIN has no row in TABNUM. Existence, validity and column values still work for it,
    // because the program knows the table.
    EXPECT_TRUE(CodeExists(u"KTERMIN"_s, u"ABS"_s));
    EXPECT_FALSE(CodeExists(u"KTERMIN"_s, u"XYZ"_s));
    EXPECT_EQ(CodeValidity(u"ktermin"_s, u"ABS"_s), u"0"_s);
    EXPECT_EQ(CodeColumnValue(u"KTERMIN"_s, u"ABS"_s, u"NAZEV"_s), u"Absolvování"_s);
    EXPECT_TRUE(log().isEmpty()) << log().join(u'|').toStdString();
    // Names are only for the catalogue's lists.
    EXPECT_EQ(CodeText(u"KTERMIN"_s, u"ABS"_s), QString());
    EXPECT_EQ(log(), QStringList{u"Neexistuje číselník: KTERMIN"_s});
}

TEST_F(CodeListDb, ANameThatIsNotACodeListNeverReachesTheDatabase)
{
    // lumo_cizi is a readable table with the columns of a code list, but no list of this program.
    EXPECT_EQ(db->exec("select count(*) from stdowner.lumo_cizi"), "1");
    // A readable table that is no code list, then a known name with a trailing condition, a
    // semicolon, an owner prefix and quotes. A name has to match as a whole, so none of them
    // passes.
    const QString names[] = {u"LUMO_CIZI"_s, u"KTERMIN where 1=1 --"_s, u"KTERMIN;"_s,
                             u"STDOWNER.KTERMIN"_s, u"\"KTERMIN\""_s};
    for (const QString& n : names) {
        SCOPED_TRACE(n.toStdString());
        // Both files are removed for each name, so the three log lines and the missing dump belong
        // to this name alone.
        QFile::remove(LogFileName);
        QFile::remove(ErrorDumpPath());
        // The last argument asks for a failure to be logged. Without it CodeExists just returns
        // false.
        EXPECT_FALSE(CodeExists(n, u"A"_s, {}, {}, {}, false, false, true));
        EXPECT_EQ(CodeValidity(n, u"A"_s), u"9"_s);
        EXPECT_EQ(CodeColumnValue(n, u"A"_s, u"NAZEV"_s), QString());
        EXPECT_FALSE(QFile::exists(ErrorDumpPath())) << "no statement was run";
        // One line per call, in the order of the calls. The first two functions report the name in
        // capitals, CodeColumnValue reports it as given.
        EXPECT_EQ(log(), (QStringList{u"Nepřístupný číselník: "_s + n.toUpper(),
                                      u"Neexistuje číselník: "_s + n.toUpper(),
                                      u"Neexistuje číselník: "_s + n}));
    }
}

TEST_F(CodeListDb, AFailingConditionIsReportedOnlyWhenAsked)
{
    QFile::remove(ErrorDumpPath());
    EXPECT_FALSE(CodeExists(u"MISTN"_s, u"M1"_s, {}, u"NENI_SLOUPEC = 1"_s));
    EXPECT_TRUE(log().isEmpty());
    EXPECT_FALSE(
        CodeExists(u"MISTN"_s, u"M1"_s, {}, u"NENI_SLOUPEC = 1"_s, {}, false, false, true));
    EXPECT_EQ(log(), QStringList{u"Nepřístupný číselník: MISTN"_s});
    // Opened directly: no error dump.
    EXPECT_FALSE(QFile::exists(ErrorDumpPath()));
    // The empty code needs no statement.
    EXPECT_TRUE(CodeExists(u"MISTN"_s, QString(), {}, u"NENI_SLOUPEC = 1"_s));
    // For an empty code the answer is settled before the condition is looked at. It is true by
    // default and false when the sixth argument is set.
    EXPECT_FALSE(CodeExists(u"MISTN"_s, QString(), {}, u"NENI_SLOUPEC = 1"_s, {}, true));
}

// --- codes that hold the dialect's own characters ---------------------------------------------------

TEST_F(CodeListDb, ACodeWithQuotesAndPercentIsOneLiteral)
{
    // The code holds the dialect's text quote, the wildcard of LIKE and the place marker %1 of
    // QString::arg. Each could change the statement if the code were pasted in as it is.
    const QString quoted = u"Q\"%1"_s;
    EXPECT_TRUE(CodeExists(u"RN_MISTNOST"_s, quoted));
    EXPECT_EQ(CodeText(u"RN_MISTNOST"_s, quoted), u"Uvozovka"_s);
    EXPECT_EQ(CodeTextEnglish(u"RN_MISTNOST"_s, quoted), u"Quote"_s);
    EXPECT_EQ(CodeValidity(u"RN_MISTNOST"_s, quoted), u"0"_s);
    EXPECT_EQ(CodeColumnValue(u"RN_MISTNOST"_s, quoted, u"BUDOVA"_s), u"B\"%"_s);
    // "%" matches nothing but itself ...
    EXPECT_FALSE(CodeExists(u"RN_MISTNOST"_s, u"Q%"_s));
    // As a pattern, Q%1 would match both Q1 and the quoted code, so a false answer shows that the
    // code is compared literally.
    EXPECT_FALSE(CodeExists(u"RN_MISTNOST"_s, u"Q%1"_s));
    EXPECT_EQ(CodeText(u"RN_MISTNOST"_s, u"Q%"_s), u"??? Q%"_s);
    EXPECT_EQ(CodeValidity(u"RN_MISTNOST"_s, u"Q%"_s), u"9"_s);
    // ... unless the caller asks for a pattern.
    EXPECT_TRUE(CodeExists(u"RN_MISTNOST"_s, u"Q%"_s, {}, {}, {}, false, true));
    // Each of these would end, extend or alter a text literal if it were not quoted as a whole.
    // The third would then match every row, and the last joins two existing codes with a line
    // break.
    const QString hostile[] = {u"\""_s,           u"\"\""_s, u"x\" or \"1\"=\"1"_s,
                               u"x' or '1'='1"_s, u"#JA"_s,  u"ZAVINAC"_s,
                               u"R1\nR2"_s};
    for (const QString& code : hostile) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_FALSE(CodeExists(u"RN_MISTNOST"_s, code, {}, {}, {}, false, false, true));
        EXPECT_EQ(CodeText(u"RN_MISTNOST"_s, code), u"??? "_s + code);
        EXPECT_EQ(CodeValidity(u"RN_MISTNOST"_s, code), u"9"_s);
        // An abbreviation that is not found gives bare question marks, while CodeText also repeats
        // the code.
        EXPECT_EQ(CodeByAbbreviation(u"BUDOVA"_s, u"11110"_s, code), u"???"_s);
    }
    // Outer spaces of the abbreviation are cut off, the quote and the percent sign inside it are
    // kept. The next line shows that U% does not find the same row as a pattern.
    EXPECT_EQ(CodeByAbbreviation(u"BUDOVA"_s, QString(), u" U\"3% "_s), u"F4"_s);
    EXPECT_EQ(CodeByAbbreviation(u"BUDOVA"_s, QString(), u"U%"_s), u"???"_s);
    EXPECT_TRUE(log().isEmpty()) << log().join(u'|').toStdString();
}

// --- lookups within a faculty and of other columns ----------------------------------------------------

TEST_F(CodeListDb, LookupsWithinAFaculty)
{
    // A code that is not found within the faculty is repeated together with that faculty, as in
    // F2/11220. An empty code gives an empty text.
    const struct {
        QString faculty, code, text;
    } names[] = {
        {u"11110"_s, u"F2"_s, u"Pavilon A"_s},     {u"11220"_s, u"F2"_s, u"??? F2/11220"_s},
        {u"11220"_s, u"F1"_s, u"Hlavní budova"_s},  // a building of every faculty
        {u"11110"_s, u"F9"_s, u"??? F9/11110"_s},  {u"11110"_s, QString(), QString()},
    };
    for (const auto& c : names)
        EXPECT_EQ(CodeTextOfFaculty(u"BUDOVA"_s, c.faculty, c.code), c.text)
            << c.faculty.toStdString() << '/' << c.code.toStdString();
    // PCH stands for two buildings, so the faculty decides: 11110 gets F2, 11220 gets F3 and 11330
    // neither. HB has no faculty and is found for each of them. Faculty and abbreviation are both
    // trimmed.
    const struct {
        QString faculty, abbreviation, code;
    } abbreviations[] = {
        {u"11110"_s, u"PCH"_s, u"F2"_s},  {u" 11220 "_s, u" PCH "_s, u"F3"_s},
        {u"11330"_s, u"PCH"_s, u"???"_s}, {u"11330"_s, u"HB"_s, u"F1"_s},
        {QString(), u"HB"_s, u"F1"_s},    {u"11110"_s, u"XX"_s, u"???"_s},
    };
    for (const auto& c : abbreviations)
        EXPECT_EQ(CodeByAbbreviation(u"budova"_s, c.faculty, c.abbreviation), c.code)
            << c.faculty.toStdString() << '/' << c.abbreviation.toStdString();
    EXPECT_TRUE(log().isEmpty()) << log().join(u'|').toStdString();
}

TEST_F(CodeListDb, ColumnValuesAndWhatAFailureSays)
{
    EXPECT_EQ(CodeColumnValue(u"BUDOVA"_s, u"F2"_s, u"ZKRATKA"_s), u"PCH"_s);
    EXPECT_EQ(CodeColumnValue(u"budova"_s, u"F2"_s, u"zkratka"_s), u"PCH"_s);
    // A missing row gives an empty value without a log line. Only a failing lookup, as below, is
    // reported, so the value alone does not tell the two apart.
    EXPECT_EQ(CodeColumnValue(u"BUDOVA"_s, u"F9"_s, u"ZKRATKA"_s), QString());
    EXPECT_EQ(CodeColumnValue(u"SPLNIL"_s, u"S"_s, u"ANAZEV"_s), u"FULFILLED"_s);
    EXPECT_TRUE(log().isEmpty()) << log().join(u'|').toStdString();

    EXPECT_EQ(CodeColumnValue(u"BUDOVA"_s, u"F2"_s, u"NEMA"_s), QString());
    EXPECT_EQ(CodeColumnValue(u"SPLNIL"_s, u"S"_s, u"NEMA"_s), QString());
    EXPECT_EQ(CodeColumnValue(u"BUDOVA"_s, u"F2"_s, u"ZKRATKA from BUDOVA --"_s), QString());
    // For a list looked up by query the message names the column, for the cached SPLNIL it names
    // only the list. The text with the comment dashes is treated as one column name and reported
    // as missing.
    EXPECT_EQ(log(), (QStringList{u"V číselníku BUDOVA chybí sloupec NEMA."_s,
                                  u"Neexistuje číselník: SPLNIL"_s,
                                  u"V číselníku BUDOVA chybí sloupec ZKRATKA from BUDOVA --."_s}));
}

// --- reload ------------------------------------------------------------------------------------------------

TEST_F(CodeListDb, AFailedReloadKeepsTheListAndASuccessfulOneReplacesIt)
{
    db->exec("revoke select on stdowner.splnil from lumo_users");
    EXPECT_FALSE(ReloadCodeList(u"SPLNIL"_s));
    // The name in lower case reaches the same list, and the message gives it in capitals both
    // times.
    EXPECT_FALSE(ReloadCodeList(u"splnil"_s));
    // Given back before the checks. The answers below still come from the rows loaded in SetUp,
    // because a failed reload does not empty the list.
    db->exec("grant select on stdowner.splnil to lumo_users");
    EXPECT_EQ(CodeText(u"SPLNIL"_s, u"S"_s), u"SPLNIL"_s);
    EXPECT_TRUE(CodeExists(u"SPLNIL"_s, u"N"_s));
    EXPECT_EQ(cached(u"SPLNIL"_s).Codes.size(), 3);
    // Every reload reports its failure.
    const QString missing = u"Tabulka SPLNIL neexistuje nebo k ní uživatel nemá žádná práva"_s;
    EXPECT_EQ(log(), (QStringList{missing, missing}));

    // One changed and one added row, so the reload has to replace old values as well as grow the
    // list from three rows to four.
    db->exec(
        "update stdowner.splnil set nazev = 'SPLNIL NOVĚ' where kod = 'S'; "
        "insert into stdowner.splnil (kod, nazev, anazev) values ('O', 'SPLNIL pro opakování', NULL)");
    EXPECT_TRUE(ReloadCodeList(u"SPLNIL"_s));
    EXPECT_EQ(CodeText(u"SPLNIL"_s, u"S"_s), u"SPLNIL NOVĚ"_s);
    EXPECT_TRUE(CodeExists(u"SPLNIL"_s, u"O"_s));
    EXPECT_EQ(cached(u"SPLNIL"_s).Codes.size(), 4);
    // The reload keeps the order set by the type letter in the catalogue.
    EXPECT_FALSE(cached(u"SPLNIL"_s).SortByCode);
    // Restores the table only. The cache keeps the new rows until the next test loads the
    // catalogue again.
    db->exec(
        "update stdowner.splnil set nazev = 'SPLNIL' where kod = 'S'; delete from stdowner.splnil where kod = 'O'");

    // A list looked up by query has no rows in memory to refresh, so the answer is false, as for
    // an unknown name.
    EXPECT_FALSE(ReloadCodeList(u"BUDOVA"_s));  // not cached
    EXPECT_FALSE(ReloadCodeList(u"NIC"_s));
}

}  // namespace
