#pragma once
// A fresh study database per test suite, cloned from a template on the test run's private cluster.

#include <libpq-fe.h>

#include <memory>
#include <string>
#include <string_view>

namespace lumo::test {

struct PgConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using PgConn = std::unique_ptr<PGconn, PgConnDeleter>;

struct PgResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;

class TestDb {
public:
    enum class Content { Empty, Demo };

    // Creates database "t_<suite>_<pid>_<n>" from the template; throws std::runtime_error when the
    // cluster is not there (LUMO_PG_DIR unset or not running).
    explicit TestDb(std::string_view suite, Content content = Content::Empty);
    ~TestDb();
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;

    const std::string& name() const { return name_; }
    // Socket directory of the cluster.
    const std::string& host() const { return host_; }
    // libpq conninfo of the administrator on this database.
    std::string conninfo() const;
    // conninfo of another login on this database.
    std::string conninfo(const std::string& user, const std::string& password) const;
    // Service name of this database in the process's service file (PGSERVICEFILE).
    const std::string& service() const { return service_; }

    // The administrator's connection to this database.
    PGconn* admin();
    // Runs SQL as the administrator; returns the first value of the first row ("" when none).
    // Throws std::runtime_error with the server's message on failure.
    std::string exec(const std::string& sql);
    // A login role that is a member of lumo_users (created once per cluster; password reset).
    void createLogin(const std::string& name, const std::string& password);

    // Superuser connection to the cluster's maintenance database.
    static PgConn connectAdmin(const std::string& dbname);
    // Runs SQL on a connection, throwing on failure.
    static PgResult run(PGconn* conn, const std::string& sql);

private:
    std::string name_;
    std::string host_;
    std::string service_;
    PgConn admin_;
};

}  // namespace lumo::test
