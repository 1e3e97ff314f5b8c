#pragma once
// A study database for one benchmark program on the running test cluster (LUMO_PG_DIR): made once
// with the benchmark's tables, with a login of its own and sessions of the data-access layer on it.

#include "platform/db/OraSession.h"
#include "tests/support/TestDb.h"

#include <memory>
#include <string>

namespace benchdb {

inline constexpr const char* kPassword = "bench-pw";

struct BenchDb {
    // setupSql runs as the owner of the study schema.
    BenchDb(const std::string& name, std::string loginName, const std::string& setupSql)
        : db(name), login(std::move(loginName))
    {
        db.createLogin(login, kPassword);
        db.exec("SET ROLE stdowner; " + setupSql + "; RESET ROLE");
    }

    std::unique_ptr<ora::TOraSession> session() const
    {
        auto s = std::make_unique<ora::TOraSession>();
        s->SetUsername(QString::fromStdString(login).toUpper());
        s->SetPassword(QString::fromLatin1(kPassword));
        s->SetServer(QString::fromStdString(db.service()));
        s->Connect();
        return s;
    }
    std::string conninfo() const { return db.conninfo(login, kPassword); }

    lumo::test::TestDb db;
    std::string login;
};

}  // namespace benchdb
