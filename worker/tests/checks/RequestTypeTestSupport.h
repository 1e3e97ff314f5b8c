#pragma once
// What the database tests of the scholarship and the fee requests share: a worker session with the
// queue pass and the routines of this build, over a queue and studies emptied before each test,
// and the reports of a request as the pass stored them.

#include "worker/queue/_QueuePass.h"
#include "worker/tests/PassTestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <string>

namespace lumo::test {

template <class Fixture>
class RequestTypeDbTest : public WorkerDbTest<Fixture> {
protected:
    using Base = WorkerDbTest<Fixture>;

    void SetUp() override
    {
        Base::SetUp();
        ResetStudyData(*Base::db);
        CheckMode = QStringLiteral("0");
        LastWDay = QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0));
        LoginUser = QStringLiteral("LUMO_TEST");
        rig = std::make_unique<PassRig>(*Base::db, Fixture::kSuite.login, Fixture::kSuite.password);
        rig->pass->routines = BuiltCheckRoutines();
    }
    void TearDown() override
    {
        rig.reset();
        Base::TearDown();
    }

    // The column of the request as the pass left it ("" for NULL).
    std::string requestColumn(int id, const std::string& column)
    {
        return Base::db->exec("SELECT coalesce(" + column
                              + ", '') FROM stdowner.pzapisk WHERE pkidzadosti = "
                              + std::to_string(id));
    }
    // The text a report of these lines is stored as.
    static std::string Stored(const QStringList& lines) { return ReportText(lines).toStdString(); }

    std::unique_ptr<PassRig> rig;
};

}  // namespace lumo::test
