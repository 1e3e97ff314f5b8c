#pragma once
// The scope of one test of the filters that runs without a database: the session globals put back
// when it ends, the log of application "K" in a temporary folder, and an empty rights record.

#include "foundation/session/_SessionGlobals.h"
#include "foundation/signin/_Prava.h"

#include "tests/support/LumoTestEnv.h"
#include "tests/support/foundation/SessionScope.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace lumo::test {

class FilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        AppKind = u'K';
        LogFileName = tmp.filePath(QStringLiteral("lumo.log"));
        WorkDir = tmp.path() + u'/';
        UserRights = TPrava{};
    }
    void TearDown() override { UserRights = TPrava{}; }

    // The lines of the test's log without their time stamps.
    QStringList log() const { return logTexts(LogFileName); }

    SessionScope globals;  // made first, so it ends last
    QTemporaryDir tmp;
};

}  // namespace lumo::test
