#pragma once
// The sign-in's database work on the program's session (ProgramSession): the connect, the user, the
// installation and its faculties, the roles and their rights, the session start, the user's
// settings memos and profile, and the session records.
//
// Every dialect text is prepared (PrepareSql); values reach the SQL text only as dialect literals,
// and the person and role ids only after they were checked to be whole numbers.

#include "foundation/signin/_login.h"

#include <QString>
#include <QStringList>

namespace lumo {

// The sign-in's database on the program's session (see TLoginDatabase for what each call promises).
class TSessionLoginDatabase : public TLoginDatabase {
public:
    QString connect(const QString& dbUser, const QString& password) override;
    void disconnect() override;
    bool connected() const override;
    QString serverAlias() const override;

    void readFeatureSwitches(const std::function<void(const FeatureSwitchRow&)>& add) override;
    std::optional<LoginUserRow> findUser(const QString& login) override;
    QString serverHost() override;
    std::optional<ParinstRow> installation() override;
    bool minimalVersionAllows(const ParinstVersion& version) override;
    QList<FacultyRow> faculties() override;

    void logSessionLogin() override;
    void logSessionLogout() override;

    std::optional<QList<RoleRow>> roles(bool allUsers, const QString& userOident) override;
    bool loadRoleRights(const QString& roleId, bool facultyRestricted) override;

    bool initSession() override;
    bool loadUserSettings() override;
    bool loadProfile(int roleMemoId, const QString& module) override;
    std::optional<bool> attribEnrolmentLimits(const QString& faculty, bool onlyFaculty) override;
};

// --- user settings ---------------------------------------------------------------------------------

// What the settings memos give the windows that show them: the notepad window (its lines) and the
// record-jump window (its bookmarks). The sign-in fills it; the windows take their lines from it
// and give it what they save.
struct TUserSettingsHolder {
    QStringList notepad;
    QStringList bookmarks;
};
TUserSettingsHolder& UserSettingsHolder();

inline constexpr char16_t kNotepadSaveFailed[] = u"Nepodařilo se uložit obsah notýsku: ";
inline constexpr char16_t kBookmarksSaveFailed[] = u"Nepodařilo se uložit obsah záložek: ";
inline constexpr char16_t kMemoDamaged[] =
    u"uložené nastavení je poškozené (oddíl před ním nemá ohlášený počet řádků)";
inline constexpr char16_t kNoSettingsRow[] = u"chybí záznam nastavení";

// Writes the notepad's lines as section 1 of the user's memo (UZMEMO of UserOident, inserted when
// the user has none) and into the holder. The row is locked while it is read and rewritten, and
// the memo's other sections, which the family's other programs keep, stay as they were. In a
// transaction of its own unless the caller has one open. False, reported (kNotepadSaveFailed +
// why), when nothing was written.
bool SaveNotepadLines(const QStringList& lines);
// The same for the record-jump window's bookmarks: section 2 of the chosen role's memo (the XX
// row RoleMemoId), which must exist.
bool SaveBookmarkLines(const QStringList& lines);

inline constexpr char16_t kRoleSettingsMissing[] =
    u"Nelze načíst nastavení zvolené role: v tabulce XX chybí její záznam.";
inline constexpr char16_t kPersonIdInvalid[] = u"Neplatné číslo osoby: ";

// Loads the user's memo (UZMEMO of UserOident) and the chosen role's memo and settings id (the XX
// row of RoleId, UserOident, RoleFaculty, RoleRef and RoleUnit): the notepad and bookmark lines into
// UserSettingsHolder, RoleMemoId, and every failed section reported. The filter state of the
// tables is emptied. False, reported, when either query fails, the person id is not a number or
// the role's row is missing (the sign-in must then not succeed).
bool LoadUserSettings();

// --- session records -----------------------------------------------------------------------------

// Lets the session records run on the program's session: each statement on a query of its own
// with the values bound, through RunQuery without a report (a failure is only dumped), and only
// while that session is connected.
void InstallSessionRecordExecutor();

// --- the start-up's sign-in ------------------------------------------------------------------------

// The sign-in of the start-up: reads the installation's settings, lets the session records run on
// the program's session and runs the sign-in (RunLogin) with the program's one
// TSessionLoginDatabase. True when a role was chosen. False without a data module.
bool SignIn();

}  // namespace lumo
