#include "tests/support/foundation/SessionScope.h"

#include "foundation/params/_params.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_InitSession.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"

namespace lumo::test {

SessionScope::SessionScope()
{
    // The start-up and the log.
    keep(AppKind, ProgramVersion, LogFileName, WorkDir, WorkDirSetting, DebugMode, LoginUser,
         SessionPassword, LastParamsLoad, OutageMessage);
    // The user, the installation and the chosen role.
    keep(DocumentsDir, DeveloperMode, DbLogin, UserOident, UserOidos, InstallationCode,
         MultiFaculty, EnvironmentName, TestInstallation, AdminEmail, PersonMergeMode,
         OwnStayFields, PointsByTotalFulfilment, FulfilmentByRequisites, BlockDepartmentEdits,
         DaysBeforeLimit, PersonalIdSessions, DeveloperServer, FeatureSwitches, RoleList);
    keep(CurrentFaculty, RoleId, RoleRef, RoleUnit, RoleFaculty, RoleMemoId, HTridaLimit,
         AttribEnrolmentLimits, SessionInitialized, StudyStateVExpired, EnrolmentYearDefault,
         MaxRepeatEnrolments, RepeatEnrolmentRestricted, DisplayLanguage);
    // The installation settings and the switches read at the session start.
    keep(DeveloperLogin, DeveloperWorkstation, DeveloperPersonId, DeveloperFolder, NameCheckSwitch,
         CreditCountCap5);
    // The database session.
    keep(DbSession, AllowConnect, ConnectionLost, UnicodeFlag, ConnectAbortMessage);
}

}  // namespace lumo::test
