#pragma once
// Shared set-up of the data-access layer's db tests: one study database per test program, a login
// that is a member of lumo_users, and sessions of the layer on it.

#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <ostream>
#include <string>

namespace oratest {

inline constexpr const char* kPassword = "ora-tester-pw";

class OraDbTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!db) {
            const std::string suite =
                ::testing::UnitTest::GetInstance()->current_test_suite()->name();
            db = std::make_unique<lumo::test::TestDb>(suite);
            // Roles belong to the whole cluster: a login per suite, so that test programs running at
            // the same time do not change one role at once.
            login = "ora_";
            for (char c : suite)
                login += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            db->createLogin(login, kPassword);
        }
    }
    static void TearDownTestSuite() { db.reset(); }

    // A connected session of the test login (given in upper case, as the program gives it).
    static std::unique_ptr<ora::TOraSession> connect()
    {
        auto s = std::make_unique<ora::TOraSession>();
        s->SetUsername(QString::fromStdString(login).toUpper());
        s->SetPassword(QString::fromLatin1(kPassword));
        s->SetServer(QString::fromStdString(db->service()));
        s->Options().LocalFailover = true;
        s->Connect();
        return s;
    }

    // Runs SQL as the owner of the study schema, so that the test login gets its usual rights.
    static std::string asOwner(const std::string& sql)
    {
        return db->exec("SET ROLE stdowner; " + sql + "; RESET ROLE");
    }

    static std::string admin(const std::string& sql) { return db->exec(sql); }

    static std::unique_ptr<lumo::test::TestDb> db;
    static std::string login;
};

inline std::unique_ptr<lumo::test::TestDb> OraDbTest::db;
inline std::string OraDbTest::login;

// A query on the session with the given text.
inline std::unique_ptr<ora::TOraQuery> query(ora::TOraSession& s, const QString& sql)
{
    auto q = std::make_unique<ora::TOraQuery>(&s);
    q->SetSQLText(sql);
    return q;
}

}  // namespace oratest
