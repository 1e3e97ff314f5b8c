#pragma once
// The older pieces of the database tests, while their last users move to
// tests/support/foundation/DbTest.h.

#include "foundation/session/_SessionGlobals.h"

#include "tests/support/LumoTestEnv.h"
#include "tests/support/foundation/DbTest.h"

#include <QTemporaryDir>

#include <memory>

namespace lumo::test {

// AppKind, LogFileName and WorkDir of one test, in a temporary folder. enter() sets them, leave()
// (also run on destruction) puts them back, so one test's log never leaks into the next.
class TempLogEnv {
public:
    TempLogEnv() = default;
    ~TempLogEnv() { leave(); }
    TempLogEnv(const TempLogEnv&) = delete;
    TempLogEnv& operator=(const TempLogEnv&) = delete;

    bool isValid() const { return tmp_.isValid(); }
    QString path() const { return tmp_.path(); }
    QString filePath(const QString& name) const { return tmp_.filePath(name); }

    void enter(QChar kind = u'K', const QString& logName = QStringLiteral("lumo.log"))
    {
        AppKind = kind;
        LogFileName = tmp_.filePath(logName);
        savedWorkDir_ = WorkDir;
        WorkDir = tmp_.path() + u'/';
        entered_ = true;
    }
    void leave()
    {
        if (!entered_)
            return;
        entered_ = false;
        WorkDir = savedWorkDir_;
        LogFileName.clear();
        AppKind = u' ';
    }

    // The lines of the test's log without time stamps.
    QStringList log() const { return logTexts(LogFileName); }

private:
    QTemporaryDir tmp_;
    QString savedWorkDir_;
    bool entered_ = false;
};

}  // namespace lumo::test
