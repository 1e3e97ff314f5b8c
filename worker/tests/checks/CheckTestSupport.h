#pragma once
// What the database tests of the request types share: the fixture that runs the queue pass over
// requests of one type, the rows of a study's exam records, and another session that holds rows.

#include "worker/tests/PassTestSupport.h"

#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <string>

namespace lumo::test {

// A session of its own (the administrator's) that holds rows in an open transaction, as a study
// office that edits a student's records does, until it lets them go or ends.
class OtherSession {
public:
    explicit OtherSession(TestDb& db) : conn_(PQconnectdb(db.conninfo().c_str()))
    {
        if (PQstatus(conn_.get()) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(conn_.get()));
    }
    ~OtherSession()
    {
        if (holding_)
            PQclear(PQexec(conn_.get(), "ROLLBACK"));
    }
    OtherSession(const OtherSession&) = delete;
    OtherSession& operator=(const OtherSession&) = delete;

    // Begins a transaction and runs Sql in it (a "for update" or an update).
    void hold(const std::string& sql)
    {
        TestDb::run(conn_.get(), "BEGIN");
        holding_ = true;
        TestDb::run(conn_.get(), sql);
    }
    void release()
    {
        TestDb::run(conn_.get(), "ROLLBACK");
        holding_ = false;
    }

private:
    PgConn conn_;
    bool holding_ = false;
};

// One exam record: study, record number, subject, year (also the year of its end), semester,
// type, semester result and overall result ("NULL" for none).
struct ExamRow {
    int study;
    int marx;
    const char* subject;
    const char* year;
    const char* semester;
    const char* type;
    const char* semResult;
    const char* overall;
    const char* half = "1";
};

inline void AddExamRow(TestDb& db, const ExamRow& e)
{
    db.exec("INSERT INTO stdowner.zkous (zident, zmarx, znsem, zpovinn, zskr, zskr2, zsem, zroc,"
            " ztyp, zsplsem, zsplcelk) VALUES ("
            + std::to_string(e.study) + ", " + std::to_string(e.marx) + ", " + Quoted(e.half) + ", "
            + Quoted(e.subject) + ", " + Quoted(e.year) + ", " + Quoted(e.year) + ", "
            + Quoted(e.semester) + ", '1', " + Quoted(e.type) + ", " + Quoted(e.semResult) + ", "
            + Quoted(e.overall) + ")");
}

// The fixture: a worker session with the pass, over a queue, studies and exam records emptied
// before each test.
template <class Fixture>
class CheckRequestDbTest : public WorkerDbTest<Fixture> {
protected:
    using Base = WorkerDbTest<Fixture>;

    void SetUp() override
    {
        Base::SetUp();
        ResetStudyData(*Base::db);
        Base::db->exec("DELETE FROM stdowner.zkous");
        CheckMode = QStringLiteral("0");
        LastWDay = QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0));
        LoginUser = QStringLiteral("LUMO_TEST");
        MultiFaculty = false;
        rig = std::make_unique<PassRig>(*Base::db, Fixture::kSuite.login, Fixture::kSuite.password);
        rig->pass->routines = BuiltCheckRoutines();
    }
    void TearDown() override
    {
        rig.reset();
        Base::TearDown();
    }

    // A column of the request as the pass left it.
    std::string requestColumn(int id, const std::string& column)
    {
        return Base::db->exec("SELECT coalesce(" + column
                              + ", '') FROM stdowner.pzapisk"
                                " WHERE pkidzadosti = "
                              + std::to_string(id));
    }
    // A column of the first half of an exam record as text, "-" for none.
    std::string examColumn(int study, int marx, const std::string& column)
    {
        return Base::db->exec("SELECT coalesce(" + column
                              + "::text, '-') FROM stdowner.zkous"
                                " WHERE zident = "
                              + std::to_string(study) + " AND zmarx = " + std::to_string(marx)
                              + " AND znsem = '1'");
    }

    std::unique_ptr<PassRig> rig;
};

}  // namespace lumo::test
