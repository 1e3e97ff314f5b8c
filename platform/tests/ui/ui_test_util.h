#pragma once
// Set-up shared by the widget tests over the test database: the application object (widgets
// offscreen), the reports of the controls caught instead of shown, and a table of the study schema
// the tests own.

#include "platform/tests/db/ora_test_util.h"
#include "platform/ui/ErrorReport.h"
#include "tests/support/LumoTestEnv.h"

#include <QApplication>
#include <QStringList>

#include <memory>

namespace uitest {

class UiDbTest : public oratest::OraDbTest {
protected:
    static void SetUpTestSuite()
    {
        OraDbTest::SetUpTestSuite();
        if (!app)
            app = lumo::test::makeApp<QApplication>("ui_db_test");
    }
    static void TearDownTestSuite()
    {
        app.reset();
        OraDbTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        reports.clear();
        previous = ui::SetErrorReporter([](const QString& m) { reports << m; });
    }
    void TearDown() override { ui::SetErrorReporter(previous); }

    // The first value of a statement run by the administrator.
    static QString value(const std::string& sql) { return QString::fromStdString(db->exec(sql)); }

    static inline std::unique_ptr<QApplication> app;
    static inline QStringList reports;
    ui::ErrorReporter previous;
};

}  // namespace uitest
