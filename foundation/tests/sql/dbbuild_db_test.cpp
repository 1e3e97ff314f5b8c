// The schema probes of the builders on the real server: whether a table or column exists, and the
// sizes of string fields taken from the table.

#include "foundation/session/_Conn.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/sql/_SqlBuildDb.h"

#include "foundation/tests/FoundationDbFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <memory>

using namespace lumo;
using namespace Qt::StringLiterals;
using namespace lumo::test;

namespace {

// Field definitions by name with their sizes, as a form declares them.
class Fields : public TSizableFields {
public:
    explicit Fields(QMap<QString, int> sizes) : sizes(std::move(sizes)) {}
    bool SetFieldSize(const QString& name, int size) override
    {
        const auto it = sizes.find(name);
        if (it == sizes.end())
            return false;
        *it = size;
        return true;
    }
    QMap<QString, int> sizes;
};

class DbBuild : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        app = makeApp<QCoreApplication>("dbbuild_db_test");
        db = std::make_unique<TestDb>("dbbuild");
        db->createLogin("dbb_user", "dbb-heslo");
        db->exec("SET ROLE stdowner; create table stdowner.rq_velikost (kod varchar(10), "
                 "nazev varchar(120), znak char(1), pevny char(4), poznamka text, cislo integer, "
                 "\"Smiseny\" varchar(7)); RESET ROLE");
    }
    static void TearDownTestSuite()
    {
        db.reset();
        app.reset();
    }
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        qputenv("XDG_CONFIG_HOME", tmp.path().toUtf8());
        tmp.enter();
        conn = std::make_unique<TConn>(u"NIKDE"_s);
        conn->DB.SetUsername(u"DBB_USER"_s);
        conn->DB.SetPassword(u"dbb-heslo"_s);
        conn->DB.SetServer(QString::fromStdString(db->service()));
        conn->DB.Connect();
    }
    void TearDown() override
    {
        conn.reset();
        DebugMode = true;
        tmp.leave();
        qunsetenv("XDG_CONFIG_HOME");
    }
    QString logText() const
    {
        QFile f(LogFileName);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    static std::unique_ptr<QCoreApplication> app;
    static std::unique_ptr<TestDb> db;
    TempLogEnv tmp;
    std::unique_ptr<TConn> conn;
};
std::unique_ptr<QCoreApplication> DbBuild::app;
std::unique_ptr<TestDb> DbBuild::db;

TEST_F(DbBuild, TableHasColumnAsksTheDictionaryOfTheStudySchema)
{
    struct Case {
        QString table;
        QString column;
        bool expected;
    };
    const Case cases[] = {
        {u"HAR"_s, u""_s, true},
        {u"HAR"_s, u"ENUM"_s, true},
        {u"HAR"_s, u"enum"_s, true},  // the column is compared in upper case
        {u"HAR"_s, u"NENI"_s, false},
        {u"har"_s, u""_s, false},  // the table is compared as given
        {u"RQ_VELIKOST"_s, u"POZNAMKA"_s, true},
        {u"NENI"_s, u""_s, false},
        {u"PG_CLASS"_s, u""_s, false},  // not a table of the owner STDOWNER
        // values stay values, whatever they hold
        {u"HAR\" or \"1\"=\"1"_s, u""_s, false},
        {u"HAR"_s, u"x' or '1'='1"_s, false},
        {u"#JA"_s, u"ZAVINAC"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.table + u'.' + c.column).toStdString());
        EXPECT_EQ(TableHasColumn(c.table, c.column), c.expected);
    }
    EXPECT_TRUE(logText().isEmpty()) << logText().toStdString();
}

TEST_F(DbBuild, TableHasColumnIsFalseWhenTheQueryFails)
{
    conn->DB.Disconnect();
    AllowConnect = false;
    EXPECT_FALSE(TableHasColumn(u"HAR"_s, u"ENUM"_s));
    AllowConnect = true;
    EXPECT_TRUE(logText().isEmpty()) << logText().toStdString();  // silently
    EXPECT_TRUE(TableHasColumn(u"HAR"_s, u"ENUM"_s));
}

TEST_F(DbBuild, NastavSizeGivesStringFieldsTheSizesOfTheirColumns)
{
    Fields f({{u"KOD"_s, 0},
              {u"NAZEV"_s, 50},
              {u"ZNAK"_s, 0},
              {u"PEVNY"_s, 0},
              {u"POZNAMKA"_s, 0},
              {u"CISLO"_s, 0},
              {u"kod"_s, 0},
              {u"Smiseny"_s, 0},
              {u"JINE"_s, 3}});
    NastavSize(f, u"RQ_VELIKOST"_s);
    const QMap<QString, int> expected{
        {u"KOD"_s, 10},    {u"NAZEV"_s, 120},  {u"ZNAK"_s, 1},
        {u"PEVNY"_s, 4},   {u"POZNAMKA"_s, 0},  // a text column is no string field
        {u"CISLO"_s, 0},   {u"kod"_s, 0},       // names must match exactly
        {u"Smiseny"_s, 7}, {u"JINE"_s, 3}};
    EXPECT_EQ(f.sizes, expected);
    EXPECT_TRUE(logText().isEmpty()) << logText().toStdString();
}

TEST_F(DbBuild, NastavSizeReportsAFailureOnlyInDebugMode)
{
    Fields f({{u"KOD"_s, 5}});
    DebugMode = false;
    NastavSize(f, u"NENI"_s);
    EXPECT_TRUE(logText().isEmpty()) << logText().toStdString();
    DebugMode = true;
    NastavSize(f, u"NENI"_s);
    const QString log = logText();
    EXPECT_TRUE(log.contains(u"\tLADĚNÍ (NastavSize): "_s)) << log.toStdString();
    EXPECT_TRUE(log.endsWith(u"  (SELECT * FROM NENI  WHERE 1=0)\r\n"_s)) << log.toStdString();
    EXPECT_EQ(log.count(u"\r\n"_s), 1);
    EXPECT_EQ(f.sizes.value(u"KOD"_s), 5);
}

}  // namespace
