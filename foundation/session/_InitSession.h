#pragma once
// Session initialisation after sign-in: once the user has signed in and chosen a role, everything
// that the rest of the session reads from memory is prepared here: the catalogue of code lists,
// whether the study state "V" is expired, the faculty parameters, the working folder, the feature
// switches that other units test, the developer flag and the cache of the study programmes'
// repeat-enrolment limits. It runs once per session; the worker's later reconnects do not repeat it.

#include "foundation/params/_params_repeat.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <functional>

namespace ora {
class TOraQuery;
}

namespace lumo {

// --- installation settings -----------------------------------------------------------------------
// Filled by ApplyInstallSettings (_InstallSettings.h); empty by default, so that no installation runs
// with developer behaviour unless it says so.

// The developers' login (compared with LoginUser).
inline QString DeveloperLogin;
// The developers' first workstation name (compared with the computer name in upper case).
inline QString DeveloperWorkstation;
// The person id under which the developer (DeveloperMode) keeps the code-list picker's window
// settings; empty: the user's own.
inline QString DeveloperPersonId;

// True when LoginUser is the configured developer login; never while no developer login is set.
bool IsDeveloperLogin();
// The developer flag: the login is the developer login and the computer name, in upper case, is
// the developer workstation. False while either setting is empty.
bool DeveloperModeFor(const QString& loginUser, const QString& computerName,
                      const QString& developerLogin, const QString& developerWorkstation);

// --- feature switches read from memory -----------------------------------------------------------

inline constexpr char16_t kNameCheckSwitchKey[] = u"15838-0";
inline constexpr char16_t kCreditCountCap5Key[] = u"21873-0";

// The name-character check goes to the database (switch "15838-0").
inline bool NameCheckSwitch = false;
// The parameter load caps pmPocetZapocet at 5 instead of 3 (switch "21873-0").
inline bool CreditCountCap5 = false;

// True when Switches ("KETOL_ID-KROK=STAV" entries) hold Key with the value "A".
bool SessionSwitchOn(const QStringList& switches, const QString& key);
// NameCheckSwitch and CreditCountCap5 from FeatureSwitches.
void DeriveSwitchFlags();

// --- folders -------------------------------------------------------------------------------------

inline constexpr char16_t kWorkDirFailed[] = u"Nelze vytvořit pracovní adresář ";
inline constexpr char16_t kDocumentsFolderUnknown[] = u"Nenalezen adresář Moje dokumenty";

// WorkDir with a leading "%TEMP%" and separator (any case; "\" or "/") replaced by the temporary
// folder (at most 256 characters of it) and a "/"; any other text unchanged. TempValue is the
// environment's TEMP; when that is empty the system's temporary folder stands in, so that the
// folder never becomes relative to wherever the program was started.
QString ExpandWorkDir(const QString& workDir, const QString& tempValue);
// DocumentsDir with a leading "%DOCUMENTS%" and separator (any case) is the user's documents folder;
// any other text unchanged. DocumentsFolder is asked only in that case (it throws when the system
// knows no documents folder).
QString ResolveDocumentsDir(const QString& documentsDir,
                            const std::function<QString()>& documentsFolder);

// --- the programme-limit cache -------------------------------------------------------------------

// One entry per FDOPARAM row as read at sign-in (FdopParamIds / FdopParamLimits).
TRepeatLimitCache& FdopParamCache();

inline constexpr char16_t kFdoparamSql[] = u"Select FID, MaxDelka, MaxOpZap, OpZapOmezen";
inline constexpr char16_t kFdoparamSqlFrom[] = u"  from FDOPARAM";

// For the identities "K" and "S": empties the cache and fills it from FDOPARAM on Query (its text
// replaced), one entry per row in the order returned. Other identities leave it as it is. An error
// of the statement is not caught: it reaches the sign-in, which reports it.
void LoadFdoparamCaches(ora::TOraQuery& query);

// MaxRepeatEnrolments and RepeatEnrolmentRestricted for one study programme (FDOP code): the
// pmZkMaxZapis of the programme's faculty (the FAKULTA of its FDOP code) and "N", unless the cache
// has the programme; then its MaxOpZap, when a number above 0, is the limit and its flag the
// restriction.
void LoadRepeatLimits(const QString& programmeId);

// --- the session start ---------------------------------------------------------------------------

// The selection column of the code-list catalogue for an identity: "TFRELEC" for "K"; empty for an
// identity without one.
QString CatalogueColumnOf(QChar appKind);

// Once per session (nothing and true while SessionInitialized is set): InitSessionState with the
// catalogue column of AppKind when it has one; then SessionInitialized. The result of
// InitSessionState, true without a column. An exception of InitSessionState leaves
// SessionInitialized unset.
bool InitSession();

// Prepares the session's memory (see the top of this header): the switch flags, DeveloperMode, the
// code-list catalogue for the column, StudyStateVExpired, the faculty parameters, the working
// folder, DocumentsDir, and for the identities "K", "O", "S" and "U" the programme-limit cache.
// True when the working folder exists or could be created; a folder that cannot be created is
// reported as "Nelze vytvořit pracovní adresář " + the folder. DocumentsDir is not created here (it
// is made when a file is first saved into it) and never removed; the save dialogs start in it. An
// error of the programme-limit read is not caught.
bool InitSessionState(const QString& catalogueColumn);

}  // namespace lumo
