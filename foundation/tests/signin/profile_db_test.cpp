// The user profile in EPROFIL: loading the rows of one owner and module, and replacing them as a
// whole, with values that hold anything a text can hold.

#include "foundation/session/_Conn.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/signin/_Eprofil.h"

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

// Runs TExeProfil against the real table stdowner.eprofil. Rows are seeded and inspected through
// db, while the profile loads and saves through query, which works on conn->DB, so each result is
// checked by a route other than the one under test. A profile learns its owner and module from
// NactiZDB, and UlozDoDB then writes under them, so the saving tests first load with a null query.
// Later tests check that a save which fails, or which the caller rolls back, leaves the old rows
// in place.
constexpr const char* kLogin = "profil_user";
constexpr const char* kPassword = "profil-heslo";

class ProfileDb : public DbTest<ProfileDb, QApplication> {
public:
    static constexpr DbSuite kSuite{"profile", kLogin, kPassword};

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        connect();
        // The table starts empty because several tests compare its entire content. The grant is
        // repeated for every test because AnUnreadableProfileIsReported revokes it.
        db->exec(
            "delete from stdowner.eprofil; grant select, insert, update, delete on stdowner.eprofil to lumo_users");
        query = std::make_unique<::TOraQuery>(&conn->DB);
    }
    void TearDown() override
    {
        // The query holds a pointer to conn->DB, so it goes before the base class tears anything
        // down.
        query.reset();
        DbTest::TearDown();
    }

    // Folds the matching rows into one ordered string, such as "7|lumo|Stary=zustava", with ';'
    // between rows. The inner coalesce keeps a row with a NULL hodnota visible, since
    // concatenating NULL would make string_agg skip it; the outer one turns "no rows" into an
    // empty string. The condition is pasted in as raw SQL.
    static std::string stored(const std::string& condition = "true")
    {
        return db->exec("select coalesce(string_agg(idxx || '|' || modul || '|' || klic || '=' || "
                        "coalesce(hodnota, '<null>'), ';' order by idxx, modul, klic), '') "
                        "from stdowner.eprofil where "
                        + condition);
    }

    std::unique_ptr<::TOraQuery> query;
};

TEST_F(ProfileDb, LoadsTheOwnersRowsOfTheModuleInKeyOrder)
{
    // The keys go in out of order, and the last two rows differ from the wanted ones only in
    // module or in owner.
    db->exec(
        "insert into stdowner.eprofil values (7, 'lumo', 'Vyska', '20'), (7, 'lumo', 'Okno', NULL), "
        "(7, 'lumo', 'Sirka', '10'), (7, 'jiny', 'Sirka', '99'), (8, 'lumo', 'Sirka', '88')");
    TExeProfil p;
    // A leftover value that the load must drop: the count below is 3, not 4.
    p.UlozHodnotu(u"Zbytek"_s, u"x"_s);
    ASSERT_TRUE(p.NactiZDB(query.get(), 7, u"lumo"_s));
    ASSERT_EQ(p.Count(), 3);
    EXPECT_EQ(p.Name(0), u"Okno"_s);
    EXPECT_EQ(p.ValueFromIndex(0), QString());
    EXPECT_EQ(p.Name(1), u"Sirka"_s);
    EXPECT_EQ(p.HodnotaInt(u"Sirka"_s, 0), 10);
    EXPECT_EQ(p.Name(2), u"Vyska"_s);
    EXPECT_EQ(p.Fidxx, 7);
    EXPECT_EQ(p.Fmodul, u"lumo"_s);
    EXPECT_FALSE(query->Active());
}

TEST_F(ProfileDb, SavingReplacesTheRowsAndKeepsEveryTextAsItIs)
{
    db->exec(
        "insert into stdowner.eprofil values (7, 'lumo', 'Stary', 'pryč'), (7, 'jiny', 'Cizi', 'zustava')");
    // Each text would come back changed if quotes, macros, wildcards or line breaks were
    // interpreted on the way. One key carries quotes too, and the last value is empty.
    const QList<QPair<QString, QString>> values{
        {u"uvozovky"_s, u"a\"b'c\"\"d''e"_s},
        {u"makra"_s, u"#JA #AKTSKR"_s},
        {u"zavinac"_s, u"xZAVINACy@z"_s},
        {u"procenta"_s, u"100% _"_s},
        {u"radky"_s, u"řádek 1\r\nřádek 2"_s},
        {u"klíč \"s\" 'uvozovkami'"_s, u"ano"_s},
        {u"prazdny"_s, QString()},
    };
    TExeProfil p;
    // With a null query nothing is read, but owner 7 and module lumo are recorded for the save.
    p.NactiZDB(nullptr, 7, u"lumo"_s);
    for (const auto& [n, v] : values)
        p.UlozHodnotu(n, v);
    ASSERT_TRUE(p.UlozDoDB(query.get()));
    // All seven entries get a row, including the one with the empty value.
    EXPECT_EQ(db->exec("select count(*) from stdowner.eprofil where idxx = 7 and modul = 'lumo'"),
              "7");
    EXPECT_EQ(db->exec("select count(*) from stdowner.eprofil where klic = 'Stary'"), "0");
    EXPECT_EQ(stored("modul = 'jiny'"), "7|jiny|Cizi=zustava");
    EXPECT_FALSE(conn->DB.InTransaction());

    TExeProfil back;
    ASSERT_TRUE(back.NactiZDB(query.get(), 7, u"lumo"_s));
    ASSERT_EQ(back.Count(), values.size());
    for (const auto& [n, v] : values)
        EXPECT_EQ(back.VratHodnotu(n), v) << n.toStdString();
    EXPECT_TRUE(log().isEmpty()) << log().join(u'|').toStdString();
}

TEST_F(ProfileDb, AModuleNameIsALiteralToo)
{
    TExeProfil p;
    // Spliced into a statement, the quote would end the literal and "--" would cut off the rest.
    // The whole text must end up in the modul column.
    p.NactiZDB(nullptr, 3, u"lu\"mo' or 1=1 --"_s);
    p.UlozHodnotu(u"a"_s, u"1"_s);
    ASSERT_TRUE(p.UlozDoDB(query.get()));
    EXPECT_EQ(stored(), "3|lu\"mo' or 1=1 --|a=1");
}

TEST_F(ProfileDb, AFailedInsertKeepsTheStoredProfile)
{
    db->exec("insert into stdowner.eprofil values (7, 'lumo', 'Stary', 'zustava')");
    TExeProfil p;
    p.NactiZDB(nullptr, 7, u"lumo"_s);
    p.UlozHodnotu(u"prvni"_s, u"1"_s);
    // The bad key stands between two good ones, so a save that stopped halfway would show up as a
    // missing Stary or a stray prvni.
    p.UlozHodnotu(QString(101, u'k'), u"moc dlouhý klíč"_s);  // KLIC holds at most 100 characters
    p.UlozHodnotu(u"treti"_s, u"3"_s);
    EXPECT_FALSE(p.UlozDoDB(query.get()));
    EXPECT_EQ(stored(), "7|lumo|Stary=zustava");
    EXPECT_FALSE(conn->DB.InTransaction());
    const QStringList lines = log();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(u"Nelze uložit profil."_s)) << lines[0].toStdString();
}

TEST_F(ProfileDb, InsideTheCallersTransactionTheCallerDecides)
{
    db->exec("insert into stdowner.eprofil values (7, 'lumo', 'Stary', 'zustava')");
    TExeProfil p;
    p.NactiZDB(nullptr, 7, u"lumo"_s);
    p.UlozHodnotu(u"Novy"_s, u"1"_s);
    conn->DB.StartTransaction();
    ASSERT_TRUE(p.UlozDoDB(query.get()));
    // The save joins the transaction it finds open and leaves it open, so the rollback below
    // undoes both the removal of Stary and the insert of Novy.
    EXPECT_TRUE(conn->DB.InTransaction());
    conn->DB.Rollback();
    EXPECT_EQ(stored(), "7|lumo|Stary=zustava");
}

TEST_F(ProfileDb, AnUnreadableProfileIsReported)
{
    db->exec("revoke all on stdowner.eprofil from lumo_users");
    TExeProfil p;
    p.UlozHodnotu(u"a"_s, u"1"_s);
    EXPECT_FALSE(p.NactiZDB(query.get(), 7, u"lumo"_s));
    // Even a failed load discards the earlier values and records the module, so old entries cannot
    // pass for the new owner's.
    EXPECT_EQ(p.Count(), 0);
    EXPECT_EQ(p.Fmodul, u"lumo"_s);
    const QStringList lines = log();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(u"Nelze načíst profil."_s)) << lines[0].toStdString();
}

}  // namespace
