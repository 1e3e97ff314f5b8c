#pragma once
// Session records and the user's settings memos.
//
// Every session announces itself to the database with a session-login record and signs off with
// a session-logout record; the records are anonymous blocks that call the database's own
// procedures, and the last one sent stays remembered, so that a logout follows every login that
// was attempted and a second logout sends the record again.
//
// The settings memos (the user's UZMEMO row and the chosen role's XX row) are lists of counted
// sections: a line with a count N and then N lines. This system takes the notepad lines from the
// user's memo and the bookmarks of the record-jump window from the role's memo; the rest is read
// past.
//
// Everything here is plain logic: the caller runs the statements on the session and fetches the
// memo texts.

#include "platform/sys/SysInfo.h"

#include <QList>
#include <QPair>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lumo {

// --- client description and program key ---------------------------------------------------------

// The program's key in the session records.
inline constexpr char16_t kProgramKey[] = u"QuoLuMoExe";
QString ProgramKey();

// " @", "W" (workstation) or "S", "64" or "32", ":" major "." minor "." build, "SP" service-pack
// major "." minor, "x" and "64" or "86", then "M" number ":" width "x" height for each monitor.
QString ClientDescriptionOf(const plat::OsVersion& os, const QList<QSize>& monitors);
// The description of this workstation; empty when it cannot be built.
QString ClientDescription();

// --- session records -----------------------------------------------------------------------------

// A statement of the session records: plain Oracle SQL (never passed through the program's
// dialect) with its values bound by name, so that no login or version text can change the block.
struct SessionStatement {
    QString sql;
    QList<QPair<QString, QString>> params;  // bind name (without the colon) and text value

    bool isEmpty() const { return sql.isEmpty(); }
    bool operator==(const SessionStatement&) const = default;
};

// Who the session-login record names: the personal id when the installation records sessions by
// personal id and the user has one, otherwise the login.
QString ActingPerson(bool personalIdSessions, const QString& userOidos, const QString& loginUser);

// The block that records a session login of Person from Client (the program key followed by the
// client description) running Version.
SessionStatement SessionLoginStatement(const QString& person, const QString& client,
                                       const QString& version);
// The block that records the session's logout.
SessionStatement SessionLogoutStatement();

// The record query of the sign-in: remembers the last statement it sent. Database errors never
// reach the caller. Nothing is sent while the session is not connected: a statement on a closed
// session would open it again, and a logout must never sign the program in.
class TSessionRecords {
public:
    using Executor = std::function<void(const SessionStatement&)>;  // runs it; may throw
    using Connected = std::function<bool()>;

    void setExecutor(Executor execute, Connected connected);
    bool hasExecutor() const { return static_cast<bool>(execute_); }

    // Replaces the statement by the login block for Person and sends it.
    void LogSessionLogin(const QString& person, const QString& client, const QString& version);
    // Nothing when no login record was attempted; otherwise replaces the statement by the logout
    // block and sends it (again after every later call).
    void LogSessionLogout();

    const SessionStatement& statement() const { return statement_; }
    // Forgets the statement (the sign-in form is gone).
    void reset() { statement_ = {}; }

private:
    void send();

    Executor execute_;
    Connected connected_;
    SessionStatement statement_;
};

// The program's one record query.
TSessionRecords& SessionRecords();

// The session-login record of the signed-in user (ActingPerson over the session globals, the
// program key and client description, ProgramVersion).
void LogSessionLogin();
void LogSessionLogout();

// --- settings memos ------------------------------------------------------------------------------

// The lines of a memo text: split at CR LF, LF or CR; a line break at the very end starts no
// further line, and an empty text has no lines.
QStringList MemoLines(const QString& text);

// Reads one counted section of Memo at Index into Target (appended). When Index is at or past the
// end, the section is empty and Index stays. Otherwise the count line is read (a decimal number;
// any other text, and a negative number, counts as 0) and the lines it announces follow. Returns
// false when the memo ends before all of them: Target then has the lines that were there and Index
// is at the end of the memo.
bool ReadCountedLines(const QStringList& memo, int& index, QStringList& target);

inline constexpr char16_t kNotepadLoadFailed[] =
    u"Nepodařilo se načíst obsah notýsku.\r\nNa funkčnost programu to nebude mít vliv.";
inline constexpr char16_t kSqlBlocksLoadFailed[] =
    u"Nepodařilo se načíst rozměry oken.\r\nNa funkčnost programu to nebude mít vliv.";
inline constexpr char16_t kVaultLoadFailed[] =
    u"Nepodařilo se načíst nastavení pro SQL Vault.\r\nNa funkčnost programu to nebude mít vliv.";
inline constexpr char16_t kBookmarksLoadFailed[] =
    u"Nepodařilo se načíst obsah záložek.\r\nNa funkčnost programu to nebude mít vliv.";

// What the two memos give.
struct UserSettings {
    QStringList notepad;    // user's memo, section 1
    QStringList sqlBlocks;  // user's memo, section 2 (kept for the shared library)
    QString vaultSetting1;  // user's memo, section 5, first line
    QString vaultSetting2;  // user's memo, section 5, second line
    QStringList bookmarks;  // role's memo, section 2
    QStringList messages;   // the reports of failed sections, in order
};

// Reads the sections of both memos. A section that ends early empties its target and adds its
// report; the sections after it find the memo at its end. A section that is only read past (user
// 3 and 4, role 1 and 3 to 5) reports nothing when it ends early: nothing this program uses
// follows it.
UserSettings ReadUserSettings(const QStringList& userMemo, const QStringList& roleMemo);

// The role reference and unit as the settings row stores them: "---" for an empty value.
QString StoredRoleValue(const QString& value);

// --- writing a section back ----------------------------------------------------------------------

// The memo with its section Section (counted from 0) holding Lines: the sections before it kept line
// for line (an empty section "0" added for each one the memo lacks), the section replaced by its
// count line and Lines, and everything after it kept as it was, so that the sections other
// programs of the family keep in the same memo survive. None when a section before it ends early:
// its announced lines would swallow the new section (the memo is damaged and is left alone).
std::optional<QStringList> WithCountedSection(const QStringList& memo, int section,
                                              const QStringList& lines);
// The memo's text: every line followed by CR LF, so that MemoLines gives the same lines back (an
// empty last line included).
QString MemoText(const QStringList& lines);

}  // namespace lumo
