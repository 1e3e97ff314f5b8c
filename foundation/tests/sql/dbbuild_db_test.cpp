// The schema probes of the builders on the real server: whether a table or column exists, and the
// sizes of string fields taken from the table.

#include "foundation/session/_Conn.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/sql/_SqlBuildDb.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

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

class DbBuild : public DbTest<DbBuild> {
public:
    static constexpr DbSuite kSuite{"dbbuild", "dbb_user", "dbb-heslo"};

    static void SetUpTestSuite()
    {
        DbTest::SetUpTestSuite();
        db->exec("SET ROLE stdowner; create table stdowner.rq_velikost (kod varchar(10), "
                 "nazev varchar(120), znak char(1), pevny char(4), poznamka text, cislo integer, "
                 "\"Smiseny\" varchar(7)); RESET ROLE");
    }

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        connect();
    }
};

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
