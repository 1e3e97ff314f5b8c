#pragma once
// The foundation's session globals of one test: the scope remembers them when it is made and puts
// them back when it ends, whatever the test set (AppKind, LogFileName, WorkDir, InstallationCode,
// CurrentFaculty, LoginUser, DbSession, ...). State with a reset of its own (the faculty parameter
// list, the code-list caches, the rights record, the session records) is left to that reset.

#include "tests/support/GlobalsScope.h"

namespace lumo::test {

class SessionScope : public GlobalsScope {
public:
    SessionScope();
};

}  // namespace lumo::test
