/*
 * Gives a test its own PostgreSQL database: the constructor clones a template under a name unique
 * to the process and registers it as a service alias, and the destructor drops it. Cluster details
 * are read from the directory in LUMO_PG_DIR whenever they are needed, so that variable must stay
 * set while a TestDb lives. Creating and dropping go through short connections to the postgres
 * database, while exec keeps to one connection to the clone.
 */
#include "tests/support/TestDb.h"

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace lumo::test {
namespace {

std::string pgDir()
{
    const char* d = std::getenv("LUMO_PG_DIR");
    if (!d || !*d)
        throw std::runtime_error(
            "LUMO_PG_DIR is not set: run db tests through ctest or scripts/test");
    return d;
}

// Reads KEY=value lines written by scripts/pg (values may be shell-quoted with %q; ours hold no
// characters that need it beyond the plain path).
std::string envValue(const std::string& file, const std::string& key)
{
    // A file that cannot be opened yields no lines and so ends in the same exception as a missing
    // key.
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // The match is anchored at the line start and includes the equals sign: for PGHOST,
        // "PGHOST=/tmp/x" gives "/tmp/x", while "PGHOSTADDR=1" is passed over.
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    throw std::runtime_error("no " + key + " in " + file);
}

std::string quoteConninfo(const std::string& v)
{
    std::string out = "'";
    for (char c : v) {
        // Inside quotes libpq takes a backslash as the escape, so a'b becomes 'a\'b'.
        if (c == '\'' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "'";
}

std::string quoteLiteral(const std::string& v)
{
    std::string out = "'";
    for (char c : v) {
        // SQL doubles the quote instead: o'k becomes 'o''k'.
        if (c == '\'')
            out += '\'';
        out += c;
    }
    return out + "'";
}

std::string adminPassword()
{
    std::ifstream in(pgDir() + "/admin.pw");
    std::string pw;
    std::getline(in, pw);
    if (pw.empty())
        throw std::runtime_error("no administrator password in " + pgDir());
    return pw;
}

std::string sanitize(std::string_view s)
{
    std::string out;
    // The name goes unquoted into SQL, where PostgreSQL folds it to lower case, and into conninfo,
    // where case counts; lower-casing here keeps both the same. "Proc-Mail" becomes "proc_mail".
    for (char c : s)
        out +=
            std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
    // Leaves room for the prefix, process id and counter within PostgreSQL's 63-byte limit on
    // names.
    return out.substr(0, 40);
}

std::mutex serviceMutex;

// Each test process keeps its own service file so that tests can reach their clone by alias.
void addService(const std::string& service, const std::string& host, const std::string& db)
{
    std::lock_guard lock(serviceMutex);
    // Runs once, under the lock: it empties a file left by an earlier process with the same id and
    // points libpq at it before the first alias is added.
    static const std::string path = [] {
        std::string p = "/tmp/lumo_test_services_" + std::to_string(getpid()) + ".conf";
        std::ofstream(p, std::ios::trunc);
        setenv("PGSERVICEFILE", p.c_str(), 1);
        return p;
    }();
    std::ofstream out(path, std::ios::app);
    out << "[" << service << "]\nhost=" << host << "\ndbname=" << db << "\n\n";
}

}  // namespace

PgConn TestDb::connectAdmin(const std::string& dbname)
{
    const std::string dir = pgDir();
    const std::string host = envValue(dir + "/env", "PGHOST");
    std::string ci = "host=" + quoteConninfo(host) + " dbname=" + quoteConninfo(dbname)
                     + " user=lumo_admin password=" + quoteConninfo(adminPassword());
    // Owned before the status check, because libpq wants PQfinish even for a connection that
    // failed.
    PgConn c(PQconnectdb(ci.c_str()));
    if (PQstatus(c.get()) != CONNECTION_OK)
        throw std::runtime_error("cannot connect to the test cluster: "
                                 + std::string(PQerrorMessage(c.get())));
    // Keeps notices quiet, such as the one DROP DATABASE IF EXISTS gives when there is nothing to
    // drop.
    run(c.get(), "SET client_min_messages = warning");
    return c;
}

PgResult TestDb::run(PGconn* conn, const std::string& sql)
{
    PgResult r(PQexec(conn, sql.c_str()));
    const auto st = PQresultStatus(r.get());
    // Any other status throws, including the one for an empty query string.
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw std::runtime_error(PQerrorMessage(conn) + std::string("  [") + sql + "]");
    return r;
}

TestDb::TestDb(std::string_view suite, Content content)
{
    static std::atomic<int> counter{0};
    name_ =
        "t_" + sanitize(suite) + "_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    host_ = envValue(pgDir() + "/env", "PGHOST");
    const char* tmpl = content == Content::Demo ? "lumo_template_demo" : "lumo_template";
    {
        auto maint = connectAdmin("postgres");
        // One call per statement: PostgreSQL refuses CREATE and DROP DATABASE inside a
        // transaction, and several statements in one PQexec would form one.
        run(maint.get(), "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
        run(maint.get(), "CREATE DATABASE " + name_ + " TEMPLATE " + tmpl);
        // Per-database settings are not copied from a template.
        run(maint.get(), "ALTER DATABASE " + name_
                             + " SET search_path = compat, oracle, pg_catalog, stdowner, public");
        run(maint.get(), "ALTER DATABASE " + name_ + " SET DateStyle = 'ISO, DMY'");
    }
    service_ = name_;
    addService(service_, host_, name_);
}

TestDb::~TestDb()
{
    admin_.reset();
    try {
        // A session cannot drop the database it is connected to, hence the maintenance database.
        // An exception leaving a destructor would end the process.
        auto maint = connectAdmin("postgres");
        run(maint.get(), "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (...) {
        // the cluster is thrown away at the end of the run anyway
    }
}

std::string TestDb::conninfo() const
{
    return "host=" + quoteConninfo(host_) + " dbname=" + name_
           + " user=lumo_admin password=" + quoteConninfo(adminPassword());
}

std::string TestDb::conninfo(const std::string& user, const std::string& password) const
{
    return "host=" + quoteConninfo(host_) + " dbname=" + name_ + " user=" + quoteConninfo(user)
           + " password=" + quoteConninfo(password);
}

PGconn* TestDb::admin()
{
    // Opened on first use and kept; the caller gets a borrowed pointer.
    if (!admin_)
        admin_ = connectAdmin(name_);
    return admin_.get();
}

std::string TestDb::exec(const std::string& sql)
{
    auto r = run(admin(), sql);
    // An SQL NULL also comes back as "", since PQgetvalue gives an empty string for it.
    if (PQresultStatus(r.get()) == PGRES_TUPLES_OK && PQntuples(r.get()) > 0
        && PQnfields(r.get()) > 0)
        return PQgetvalue(r.get(), 0, 0);
    return {};
}

void TestDb::createLogin(const std::string& name, const std::string& password)
{
    auto maint = connectAdmin("postgres");
    std::ostringstream sql;
    // Roles are shared by the whole cluster: tolerate another suite having made it already.
    sql << "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = "
        << quoteLiteral(name) << ") THEN CREATE ROLE \"" << name
        << "\" LOGIN IN ROLE lumo_users; END IF;"
        << " EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$";
    run(maint.get(), sql.str());
    // Set outside the block so that a role that already existed gets this password too.
    run(maint.get(), "ALTER ROLE \"" + name + "\" PASSWORD " + quoteLiteral(password));
}

}  // namespace lumo::test
