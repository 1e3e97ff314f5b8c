// The statements whose failure the caller reports itself, on the database: RunDirect runs on the
// session as it stands (a closed session is a lost connection, and nothing connects), RunRaising
// lets the layer connect a closed session; both refuse a statement that failed preparation, throw
// every failure to the caller with the database's message and write the statement's error dump.

#include "foundation/params/_params.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_DirectSql.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/sql/_SqlDialect.h"

#include "tests/support/foundation/DbTest.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <optional>

using namespace lumo;
using namespace lumo::test;
using namespace Qt::StringLiterals;

namespace {

constexpr const char* kLogin = "dsq_user";
constexpr const char* kPassword = "dsq-heslo";

const QString kNotConnected = u"ORA-03135: connection lost contact (not connected)"_s;

class DirectSqlDb : public DbTest<DirectSqlDb> {
public:
    static constexpr DbSuite kSuite{"directsql", kLogin, kPassword};

    static void SetUpTestSuite()
    {
        DbTest::SetUpTestSuite();
        db->exec("SET ROLE stdowner;"
                 " CREATE TABLE stdowner.dsq_row (id integer PRIMARY KEY, name varchar(20));"
                 " RESET ROLE");
    }

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db->exec("TRUNCATE stdowner.dsq_row");
        connect();
    }

    QString dumpPath() const { return tmp.filePath(u"Err_K.TXT"_s); }
    QString dump() const { return fileText(dumpPath()); }
    static std::string ids()
    {
        return db->exec("SELECT coalesce(string_agg(id::text, ',' ORDER BY id), '-')"
                        " FROM stdowner.dsq_row");
    }
};

using Runner = void (*)(ora::TOraQuery&, bool);

struct Outcome {
    std::optional<QString> error;  // the failure's text (ErrorMessageOf); none when it ran
    bool lostFlag = false;
};

Outcome runInsert(Runner run, ora::TOraQuery& q, int id)
{
    q.ParamByName(u"ID"_s).SetAsInteger(id);
    q.ParamByName(u"NAME"_s).SetAsString(u"řádek "_s + QString::number(id));
    try {
        run(q, true);
        return {};
    } catch (const ora::EDatabaseError& e) {
        return {ErrorMessageOf(e), e.connectionLost()};
    }
}

TEST_F(DirectSqlDb, EachRunnerTreatsAClosedSessionItsOwnWay)
{
    struct Case {
        const char* name;
        Runner run;
        bool runs;  // on a session that was closed
    };
    const Case cases[] = {
        {"RunDirect: the session as it stands", RunDirect, false},
        {"RunRaising: the layer connects", RunRaising, true},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->exec("TRUNCATE stdowner.dsq_row");
        QFile::remove(dumpPath());
        conn->DB.Disconnect();
        ::TOraQuery q(&conn->DB);
        q.SetSQLText(u"insert into dsq_row (id, name) values (:ID, :NAME)"_s);
        const Outcome out = runInsert(c.run, q, ++id);
        EXPECT_EQ(conn->DB.Connected(), c.runs);
        if (c.runs) {
            EXPECT_FALSE(out.error) << out.error->toStdString();
            EXPECT_EQ(ids(), std::to_string(id));
            EXPECT_FALSE(QFile::exists(dumpPath()));
        } else {
            ASSERT_TRUE(out.error);
            EXPECT_EQ(*out.error, kNotConnected);
            EXPECT_TRUE(out.lostFlag);
            EXPECT_EQ(ids(), "-");
            EXPECT_TRUE(dump().contains(u"insert into dsq_row"_s)) << dump().toStdString();
        }
    }
}

TEST_F(DirectSqlDb, AQueryWithoutASessionIsALostConnectionForRunDirect)
{
    ::TOraQuery q(static_cast<ora::TOraSession*>(nullptr));
    q.SetSQLText(u"insert into dsq_row (id, name) values (:ID, :NAME)"_s);
    const Outcome out = runInsert(RunDirect, q, 1);
    ASSERT_TRUE(out.error);
    EXPECT_EQ(*out.error, kNotConnected);
    EXPECT_TRUE(out.lostFlag);
}

TEST_F(DirectSqlDb, AFailureReachesTheCallerWithItsDumpAndWithoutTheLostFlag)
{
    struct Case {
        const char* name;
        std::function<void(ora::TOraQuery&)> text;
        int id;           // the row it inserts; row 7 is there already
        QString message;  // in the failure's text
        QString dumped;   // a line of the dump
    };
    const auto dialect = [](ora::TOraQuery& q) {
        // Without a faculty record the macro cannot be expanded: the line stays unprepared.
        ResetFacultyParams();
        EXPECT_FALSE(SetDialectSql(
            q, {u"insert into dsq_row (id, name)"_s, u"values (:ID, :NAME || #AKTSKR)"_s}));
    };
    const auto duplicate = [](ora::TOraQuery& q) {
        q.SetSQLText(u"insert into dsq_row (id, name) values (:ID, :NAME)"_s);
    };
    const Case cases[] = {
        {"a line that failed preparation", dialect, 8, QString::fromUtf16(kUnpreparedStatement),
         u"values (:ID, :NAME || #AKTSKR)"_s},
        {"the server refuses it", duplicate, 7, u"duplicate key"_s, u"  :NAME := 'řádek 7';"_s},
    };
    for (Runner run : {RunDirect, RunRaising}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (run == RunDirect ? " (direct)" : " (raising)"));
            db->exec("TRUNCATE stdowner.dsq_row; INSERT INTO stdowner.dsq_row VALUES (7, 'x')");
            QFile::remove(dumpPath());
            ::TOraQuery q(&conn->DB);
            c.text(q);
            const Outcome out = runInsert(run, q, c.id);
            ASSERT_TRUE(out.error);
            EXPECT_TRUE(out.error->contains(c.message)) << out.error->toStdString();
            EXPECT_FALSE(out.lostFlag);
            EXPECT_TRUE(conn->DB.Connected());
            EXPECT_EQ(ids(), "7");  // nothing of the statement was done
            EXPECT_TRUE(dump().contains(c.dumped)) << dump().toStdString();
        }
    }
}

}  // namespace
