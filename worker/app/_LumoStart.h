#pragma once
// The worker's command line and its registry settings: the ten positional parameters, the log
// directory and file name, the settings key per database alias, the stored last login and the
// autostart entry.
//
// Everything here is plain logic over texts and a registry object, so that every rule can be
// tested without a window.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace plat {
class TRegistry;
}

namespace lumo {

// The database alias used when the command line names none (a build setting).
inline constexpr char16_t kDefaultAlias[] = u"STUDY";

// --- worker globals ------------------------------------------------------------------------------

inline QStringList ProgramArgs;  // the command line; item 0 is the executable's path
inline QString LogDir;           // log directory without a trailing separator
inline QString CheckMode = QStringLiteral("0");  // "0", "1" or "2", fixed after the start
inline QString StoredCheckMode;                  // the registry value "Kontrola" as read
inline QDateTime LastWDay;                       // the day of the last daily type-W pass
inline QString WorkerSettingsKeyText;            // "\Software\Quorel\LuMo\<alias>\"

// --- command line --------------------------------------------------------------------------------

// Parameter N of Args (0 is the executable), empty when there are fewer.
QString Param(const QStringList& args, int n);

// Text unchanged when the platform's integer conversion accepts the whole of it, else empty.
QString JeToCislo(const QString& text);

// True when parameter 1 is exactly "LUMO" or "TRAX" (compared case-sensitively).
bool IsStartKeyword(const QStringList& args);
// True when parameter 1 is "TRAX".
bool IsDiagnosticStart(const QStringList& args);
// Parameter 2, or the default alias when there are fewer than two parameters.
QString ServerAlias(const QStringList& args, const QString& defaultAlias);

// The log directory: the executable's directory, unless parameter 3 names an existing directory.
// One trailing "/" is removed. DirExists decides what exists.
QString FormLogDir(const QString& exeDir, const QStringList& args,
                   const std::function<bool(const QString&)>& dirExists);
QString WorkDirFor(const QString& logDir);
// LogDir + "/#lumo_" + parameter 2 (empty when absent) + ".log".
QString LogFileNameFor(const QString& logDir, const QStringList& args);

// The five edits and the autostart box of the main window, as plain values.
struct WorkerFields {
    QString EHStop;
    QString EMStop;
    QString EJakDlouho;
    QString EInterval;
    QString eObnovaParams;
    bool ChBAutomat = false;

    bool operator==(const WorkerFields&) const = default;
};

// A numeric parameter over its field: an integer replaces the field's text, "0" empties it,
// anything else (or an absent parameter) leaves it.
void ApplyNumericParam(QString& field, const QString& param);

// Parameters 4 to 10 over the fields and the check mode, in order.
void ApplyCommandLine(const QStringList& args, WorkerFields& fields, QString& checkMode);

// "1" and "2" stay, anything else is "0".
QString NormalizeCheckMode(const QString& mode);

// --- registry settings ---------------------------------------------------------------------------

QString WorkerSettingsKey(const QStringList& args);
QString AutostartValueName(const QStringList& args);
// Parameters 0 to 8 as one command line (plat::TRegistry::joinCommandLine): the missing and the
// empty ones as "", items with blanks or quotes quoted, so that every position survives.
QString AutostartData(const QStringList& args);

// Everything the main window reads from and saves to its settings key.
struct WorkerSettings {
    WorkerFields fields;
    QString loginUser;
    QString sessionPassword;
    QDateTime lastWDay{QDate(1899, 12, 30), QTime(0, 0)};  // the zero date until read
    QString storedCheckMode;
    QString checkMode = QStringLiteral("0");
    QString temporary;  // "Temporary" of the local-machine key
};

// "LastLogin": the login, and "@" with the Base64 of the password protected for the current user
// when there is a password. Throws plat::EProtectError when the password cannot be protected (the
// password is never written in clear).
QString LastLoginText(const QString& login, const QString& password);
// Reads "LastLogin": the login before the first "@"; after it the protected password, or, when
// that does not unprotect, the password itself (the older clear form).
void ParseLastLogin(const QString& value, QString& login, QString& password);

// A date written in the program's format, day, month and four-digit year separated by dots
// ("7.3.2024", "07.03.2024"); invalid when the text is not such a date.
QDate ParseProgramDate(const QString& text);
// "dd.mm.yyyy", followed by " hh:nn:ss" when the value is not midnight.
QString ProgramDateTimeText(const QDateTime& value);

// Empties the fields and clears the box, then reads the current user's values of Key in their
// order (each trimmed); the first value that cannot be read or converted ends the reading quietly
// and the rest keep their defaults. "Temporary" comes from the local-machine root; its failure is
// ignored. Today gives the default of "KontrolaW" (the day before).
void ReadWorkerSettings(plat::TRegistry& currentUser, plat::TRegistry& localMachine,
                        const QString& key, const QDate& today, WorkerSettings& s);

// Writes LastLogin, Automat, Interval, ObnovaParams, JakDlouho, MStop, HStop, KontrolaW and (only
// while the stored check mode is empty, which then becomes "0") Kontrola "0"; then writes the
// autostart value while the box is checked and deletes it otherwise. Any failure ends the saving
// quietly; what was written stays.
void SaveWorkerSettings(plat::TRegistry& currentUser, const QString& key, WorkerSettings& s,
                        const QString& autostartName, const QString& autostartData);

// --- the process's start -------------------------------------------------------------------------

// The window toolkit's platform for a process without a display: "offscreen" when neither DISPLAY
// nor WAYLAND_DISPLAY is set and QT_QPA_PLATFORM names no platform, so that an unattended service
// runs where no display is at hand; empty when the environment decides (a display, or an explicit
// QT_QPA_PLATFORM). Env reads an environment variable (empty when unset).
QString DisplaylessPlatform(const std::function<QString(const char*)>& env);

// The line that a start without the start keyword prints on standard error.
QString UsageText();

// What a failed start prints on standard error: the texts that the start wrote to the log (their
// time stamps and the rule line left out), the cause when the caller knows one the log does not
// say, then where the log is. LogTail is the log's content from where it stood before the start.
QStringList StartFailureReport(const QString& logTail, const QString& logFile,
                               const QString& cause = {});
// The cause of a sign-in that needed its window where none can be shown.
QString NoSignInWindowCause(const QString& alias);

// The status texts of the main window once signed in.
QString DatabaseLabelText(const QStringList& args);
QString CheckModeLabelText(const QString& checkMode);
QString LogPathLabelText(const QString& logDir);

}  // namespace lumo
