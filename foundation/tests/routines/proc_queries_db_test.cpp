// The program-wide database routines on the real server: one value and value lists, deleting rows,
// calendar dates, the database-user test and the field helpers of an edited record.

#include "foundation/params/_params.h"
#include "foundation/routines/_PROC_db.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_InitSession.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/sql/_SqlBuild.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace lumo;
using namespace Qt::StringLiterals;
using namespace lumo::test;

namespace {

constexpr const char* kLogin = "pq_user";
constexpr const char* kPassword = "pq-heslo";

// Each test starts from the same four rows and an open connection: the table is created once for
// the suite and refilled before each test. The statements on db prepare rows and check results,
// the routines under test work through the connection opened by connect(), and log() returns the
// messages they left.
class ProcQueriesDb : public DbTest<ProcQueriesDb> {
public:
    static constexpr DbSuite kSuite{"proc_queries", kLogin, kPassword};

    static void SetUpTestSuite()
    {
        DbTest::SetUpTestSuite();
        // The table is created under the role stdowner, so that role owns it. RESET ROLE gives db
        // its own role back for the statements that follow.
        db->exec(
            "SET ROLE stdowner;"
            "CREATE TABLE stdowner.pq_hodnoty (id integer PRIMARY KEY, kod varchar(10), "
            "  nazev varchar(20), castka numeric(8,2), pocet numeric(5), poznamka varchar(20));"
            "RESET ROLE");
    }

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Tests change these tables, so each one empties them first. Kod 'A' occurs twice, in rows
        // 1 and 3, for the distinct and the delete tests; row 2 has NULL in nazev, castka and
        // pocet.
        db->exec("delete from stdowner.pq_hodnoty; delete from stdowner.har;"
                 "delete from stdowner.osobalogin; delete from stdowner.osobauziv;"
                 "insert into stdowner.pq_hodnoty (id, kod, nazev, castka, pocet) values"
                 " (1, 'A', 'jedna', 10.5, 3), (2, 'B', NULL, NULL, NULL), (3, 'A', 'tři', 1, 1),"
                 " (4, 'C', 'čtyři', 2, 2)");
        connect();
    }
};

}  // namespace

// --- one value -----------------------------------------------------------------------------------

TEST_F(ProcQueriesDb, SelectValueGivesTheFirstColumnOfTheFirstRow)
{
    // The variable starts with a stale text and is reused, so a call that left it alone would
    // show. For ID = 99 the 10.5 of the previous call must be gone, although that call succeeds.
    QString value = u"stará"_s;
    EXPECT_TRUE(SelectValue(u"PQ_HODNOTY"_s, u"NAZEV"_s, u"ID = 3"_s, value));
    EXPECT_EQ(value, u"tři"_s);
    // The column is numeric(8,2), which the server itself writes as 10.50; the expected text has
    // no trailing zero.
    EXPECT_TRUE(SelectValue(u"PQ_HODNOTY"_s, u"CASTKA"_s, u"ID = 1"_s, value));
    EXPECT_EQ(value, u"10.5"_s);
    EXPECT_TRUE(SelectValue(u"PQ_HODNOTY"_s, u"NAZEV"_s, u"ID = 99"_s, value));
    EXPECT_EQ(value, QString());
    // The column argument may be an expression, and an empty condition means the whole table:
    // count(*) gives the 4 rows of SetUp.
    EXPECT_TRUE(SelectValue(u"PQ_HODNOTY"_s, u"count(*)"_s, QString(), value));
    EXPECT_EQ(value, u"4"_s);
    // a value from data, through the literal builder
    EXPECT_TRUE(SelectValue(u"PQ_HODNOTY"_s, u"ID"_s, u"NAZEV = "_s + SqlValue(u"čtyři"_s), value));
    EXPECT_EQ(value, u"4"_s);
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(ProcQueriesDb, AFailingSelectValueIsReportedAndGivesNothing)
{
    QString value = u"stará"_s;
    // An unknown column makes the statement fail. Unlike a search without a hit, that returns
    // false and is logged, but the stale text is cleared just the same.
    EXPECT_FALSE(SelectValue(u"PQ_HODNOTY"_s, u"NEMA_SLOUPEC"_s, QString(), value));
    EXPECT_EQ(value, QString());
    ASSERT_EQ(log().size(), 1);
    EXPECT_TRUE(log().first().contains(u"nema_sloupec"_s, Qt::CaseInsensitive))
        << log().first().toStdString();
}

TEST_F(ProcQueriesDb, TheDeveloperLoginDumpsTheStatement)
{
    // The dump file is named by the last argument of SelectValue: "hodnota" becomes hodnota.txt in
    // this folder, which is given with its closing slash.
    DeveloperFolder = tmp.path() + u'/';
    DeveloperLogin = u"VYVOJAR"_s;
    QString value;
    // The same call is made twice. While LoginUser differs from DeveloperLogin it must leave no
    // file; once the two match, the file appears.
    LoginUser = u"NOVAK"_s;
    SelectValue(u"PQ_HODNOTY"_s, u"NAZEV"_s, u"ID = 1"_s, value, u"hodnota"_s);
    EXPECT_FALSE(QFile::exists(tmp.filePath(u"hodnota.txt"_s)));
    LoginUser = u"VYVOJAR"_s;
    SelectValue(u"PQ_HODNOTY"_s, u"NAZEV"_s, u"ID = 1"_s, value, u"hodnota"_s);
    QFile dump(tmp.filePath(u"hodnota.txt"_s));
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        QString::fromUtf8(dump.readAll()).contains(u"SELECT NAZEV FROM PQ_HODNOTY WHERE ID = 1"_s));
    EXPECT_EQ(value, u"jedna"_s);
}

// --- lists ---------------------------------------------------------------------------------------

TEST_F(ProcQueriesDb, SelectListJoinsTheRows)
{
    QString list;
    SelectListOptions all;
    all.allRows = true;
    all.separator = u","_s;
    // The order travels inside the condition argument, so 1=1 stands in where no row is to be
    // filtered out. Without an order the server may return the rows in any sequence. The separator
    // "," comes out with a blank after it.
    EXPECT_TRUE(SelectList(u"PQ_HODNOTY"_s, u"KOD"_s, u"1=1 order by ID"_s, all, list));
    EXPECT_EQ(list, u"A, B, A, C"_s);

    SelectListOptions distinct = all;
    // The second A, from row 3, is dropped. The suffix is added once, after the last element, and
    // not after each row.
    distinct.distinct = true;
    distinct.suffix = u"!"_s;
    EXPECT_TRUE(SelectList(u"PQ_HODNOTY"_s, u"KOD"_s, u"1=1 order by ID"_s, distinct, list));
    EXPECT_EQ(list, u"A, B, C!"_s);

    // NULL names become empty texts
    EXPECT_TRUE(SelectList(u"PQ_HODNOTY"_s, u"NAZEV"_s, u"ID <= 2 order by ID"_s, all, list));
    EXPECT_EQ(list, u"jedna, "_s);

    // Default options take the first row alone: of the ids 3 and 4 the list holds the name of 3.
    SelectListOptions first;
    EXPECT_TRUE(SelectList(u"PQ_HODNOTY"_s, u"NAZEV"_s, u"ID >= 3 order by ID"_s, first, list));
    EXPECT_EQ(list, u"tři"_s);

    // several columns, each followed by "~"
    SelectListOptions columns = all;
    // The names in columnList give the number of columns. The select argument could not serve for
    // that, because NVL(NAZEV, "-") has a comma of its own.
    columns.columnList = u"KOD,NAZEV"_s;
    EXPECT_TRUE(SelectList(u"PQ_HODNOTY"_s, u"KOD, NVL(NAZEV, \"-\")"_s,
                           u"ID in (1, 2) order by ID"_s, columns, list));
    EXPECT_EQ(list, u"A~jedna~, B~-~"_s);

    // No matching row and a failing statement both leave an empty list, so the return value is
    // what tells them apart.
    EXPECT_TRUE(SelectList(u"PQ_HODNOTY"_s, u"KOD"_s, u"ID = 99"_s, all, list));
    EXPECT_EQ(list, QString());
    EXPECT_FALSE(SelectList(u"NEMA_TABULKU"_s, u"KOD"_s, QString(), all, list));
    EXPECT_EQ(list, QString());
}

// --- deleting ------------------------------------------------------------------------------------

TEST_F(ProcQueriesDb, DeleteRowsDeletesWhatTheConditionSelects)
{
    // Rows 1 and 3 have kod A, so 2 and 4 remain.
    EXPECT_TRUE(DeleteRows(u"PQ_HODNOTY"_s, u"KOD = "_s + SqlValue(u"A"_s)));
    EXPECT_EQ(db->exec("select string_agg(id::text, ',' order by id) from stdowner.pq_hodnoty"),
              "2,4");
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(ProcQueriesDb, DeleteRowsRefusesAnEmptyCondition)
{
    // SelectValue reads an empty condition as the whole table; a delete must not, so it refuses
    // both an empty text and one made of blanks.
    EXPECT_FALSE(DeleteRows(u"PQ_HODNOTY"_s, QString()));
    EXPECT_FALSE(DeleteRows(u"PQ_HODNOTY"_s, u"   "_s, false));
    EXPECT_EQ(db->exec("select count(*) from stdowner.pq_hodnoty"), "4");
    ASSERT_EQ(log().size(), 1) << "reported only when asked to";
    EXPECT_EQ(
        log().first(),
        u"Nepodařilo se smazat záznam v tabulce PQ_HODNOTY: chybí podmínka, nic nebylo smazáno"_s);
}

TEST_F(ProcQueriesDb, AFailingDeleteIsReportedUnderItsTitle)
{
    // The same failing condition twice: the first call leaves reporting at its default, the second
    // turns it off, so one line is expected. The check fixes how that line starts, not what
    // follows the title.
    EXPECT_FALSE(DeleteRows(u"PQ_HODNOTY"_s, u"NEMA_SLOUPEC = 1"_s));
    EXPECT_FALSE(DeleteRows(u"PQ_HODNOTY"_s, u"NEMA_SLOUPEC = 1"_s, false));
    ASSERT_EQ(log().size(), 1);
    EXPECT_TRUE(log().first().startsWith(u"Nepodařilo se smazat záznam v tabulce PQ_HODNOTY"_s));
    EXPECT_EQ(db->exec("select count(*) from stdowner.pq_hodnoty"), "4");
}

// --- calendar dates ------------------------------------------------------------------------------

TEST_F(ProcQueriesDb, HarDateFoundNoneAndFailed)
{
    // Both rows agree in type, year and semester and differ in faculty and od, so a lookup that
    // mixed up the faculties would return the other date.
    db->exec("insert into stdowner.har (harid, enum, skr, sem, fak, od, ddo) values"
             " (0, 'AKADSEM', 2024, '1', '11210', timestamp '2024-10-01 08:30:00', NULL),"
             " (0, 'AKADSEM', 2024, '1', '11310', timestamp '2024-09-23 00:00:00', NULL)");
    MultiFaculty = true;
    // The last argument is an extra condition on top of column, type, year and faculty.
    EXPECT_EQ(HarDate(u"OD"_s, u"AKADSEM"_s, u"2024"_s, u"11310"_s, u"sem = \"1\""_s),
              QDateTime(QDate(2024, 9, 23), QTime(0, 0)));
    // The time of day comes back too: 08:30, not midnight.
    EXPECT_EQ(HarDate(u"OD"_s, u"AKADSEM"_s, u"2024"_s, u"11210"_s),
              QDateTime(QDate(2024, 10, 1), QTime(8, 30)));
    // A year without a row and a NULL in the found row give the same answer, and neither is
    // logged.
    EXPECT_EQ(HarDate(u"OD"_s, u"AKADSEM"_s, u"2025"_s, u"11210"_s), HarDateNone());
    EXPECT_EQ(HarDate(u"DDO"_s, u"AKADSEM"_s, u"2024"_s, u"11210"_s), HarDateNone());  // NULL
    EXPECT_TRUE(log().isEmpty());
    // A failing statement has a marker of its own and leaves a log line, so a caller can tell it
    // from a date that is not set.
    EXPECT_EQ(HarDate(u"NEMA_SLOUPEC"_s, u"AKADSEM"_s, u"2024"_s, u"11210"_s), HarDateFailed());
    EXPECT_EQ(log().size(), 1);
    EXPECT_NE(HarDateNone(), HarDateFailed());

    // a single-faculty installation does not ask for the faculty
    MultiFaculty = false;
    // No row has the faculty 99999, so getting a date at all shows that the argument is ignored.
    // The extra condition then picks the row of 11310 out of the two.
    const QDateTime single =
        HarDate(u"OD"_s, u"AKADSEM"_s, u"2024"_s, u"99999"_s, u"fak = \"11310\""_s);
    EXPECT_EQ(single, QDateTime(QDate(2024, 9, 23), QTime(0, 0)));
    // the values stay values
    EXPECT_EQ(HarDate(u"OD"_s, u"AKADSEM\" or \"1\"=\"1"_s, u"2024"_s, u"11210"_s), HarDateNone());
}

// --- persons -------------------------------------------------------------------------------------

TEST_F(ProcQueriesDb, HasDbLogin)
{
    // Person 1 has 'T', person 2 has 'N' and person 3 has no login row; of these the first alone
    // counts as a database user.
    db->exec("insert into stdowner.osobauziv (oident) values (1), (2), (3);"
             "insert into stdowner.osobalogin (oident, dblogin) values (1, 'T'), (2, 'N')");
    ::TOraQuery q(&conn->DB);
    EXPECT_TRUE(HasDbLogin(q, u"1"_s));
    EXPECT_FALSE(HasDbLogin(q, u"2"_s));
    EXPECT_FALSE(HasDbLogin(q, u"3"_s));  // no OSOBALOGIN row
    EXPECT_FALSE(HasDbLogin(q, QString()));
    EXPECT_FALSE(HasDbLogin(q, u"1 or 1=1"_s));
    // Without the select right the query itself fails. That comes out as an exception and not as
    // false, which would read as a person without a login. The grant at the end restores the right
    // for whatever runs later.
    db->exec("revoke select on stdowner.osobalogin from lumo_users");
    EXPECT_THROW(HasDbLogin(q, u"1"_s), ora::EDatabaseError);
    db->exec("grant select on stdowner.osobalogin to lumo_users");
}

// --- fields --------------------------------------------------------------------------------------

TEST_F(ProcQueriesDb, TrimFieldsTrimsTheTextsOfAnEditedRecord)
{
    // Three cases in one row: blanks on both sides, nothing but blanks, and a leading blank in a
    // field that is made read-only below.
    db->exec(
        "update stdowner.pq_hodnoty set nazev = '  jedna  ', poznamka = '   ', kod = ' A' where id = 1");
    ::TOraQuery q(&conn->DB);
    q.SetSQLText(u"select ID, KOD, NAZEV, POZNAMKA, CASTKA from PQ_HODNOTY where ID = 1"_s);
    q.Open();

    TrimFields(q);  // browse state: nothing changes
    EXPECT_EQ(q.FieldByName(u"NAZEV"_s).AsString(), u"  jedna  "_s);

    q.FieldByName(u"KOD"_s).SetReadOnly(true);
    q.Edit();
    TrimFields(q);
    EXPECT_EQ(q.FieldByName(u"NAZEV"_s).AsString(), u"jedna"_s);
    // A text of blanks trims to NULL and not to an empty text; the row read back after Post shows
    // the same.
    EXPECT_TRUE(q.FieldByName(u"POZNAMKA"_s).IsNull());
    EXPECT_EQ(q.FieldByName(u"KOD"_s).AsString(), u" A"_s);  // read-only
    q.Post();
    // Joining with NULL by || would turn the whole result into NULL, so coalesce puts a visible
    // mark in its place.
    EXPECT_EQ(db->exec("select coalesce(poznamka, '<null>') || '|' || nazev || '|' || kod "
                       "from stdowner.pq_hodnoty where id = 1"),
              "<null>|jedna| A");
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(ProcQueriesDb, FieldDisplayWidthOfNumbersAndTexts)
{
    ::TOraQuery q(&conn->DB);
    q.SetSQLText(u"select CASTKA, POCET, NAZEV from PQ_HODNOTY"_s);
    q.Open();
    // Both outputs start at -1, a value none of the calls may give back, so one left unset would
    // show.
    int precision = -1;
    int scale = -1;
    // The column is numeric(8,2): 8 digits and one place more for the decimal separator make 9.
    EXPECT_EQ(FieldDisplayWidth(q, u"CASTKA"_s, precision, scale), 9);
    EXPECT_EQ(precision, 8);
    EXPECT_EQ(scale, 2);
    // A varchar(20) is 20 wide. Precision and scale must go back to 0 from the 8 and 2 of the call
    // before.
    EXPECT_EQ(FieldDisplayWidth(q, u"NAZEV"_s, precision, scale), 20);
    EXPECT_EQ(precision, 0);
    EXPECT_EQ(scale, 0);
    // a whole-number column is no floating-point field: its size, without precision
    EXPECT_EQ(FieldDisplayWidth(q, u"POCET"_s, precision, scale), q.FieldByName(u"POCET"_s).Size());
    EXPECT_EQ(precision, 0);
    EXPECT_EQ(scale, 0);
}
