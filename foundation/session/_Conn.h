#pragma once
// The data module: the program's one database session DB with its events, the keep-alive timer,
// the timer of the periodic version check and the character-set check after every connect.

#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <stdexcept>

namespace plat {
class TRegistry;
}

namespace lumo {

class TConn;

// --- globals of the database session -------------------------------------------------------------

inline TConn* Conn = nullptr;                  // the one data module (owned by the main block)
inline ora::TOraSession* DbSession = nullptr;  // set by the main window to Conn->DB
inline bool AllowConnect = false;              // DBBeforeConnect refuses to connect while off
inline bool ConnectionLost = false;            // a lost connection was seen (never cleared)
inline QString UnicodeFlag;                    // "1" Unicode character set, "0" other, "" unknown
inline QString ConnectAbortMessage;            // makes the sign-in give up instead of retrying
inline QString FamilyRegistryKey = QStringLiteral("Software\\Quorel\\");

// The program's date and time formats, set when the data module is created.
inline QString ShortDateFormat;  // "dd.MM.yyyy"
inline QChar DateSeparator;      // '.'
inline QChar TimeSeparator;      // ':'
inline QString ShortTimeFormat;  // "hh:mm"
inline QString LongTimeFormat;   // "hh:mm:ss"

// Ends an operation quietly: the caller sees it fail, nobody is told.
class EAbort : public std::runtime_error {
public:
    EAbort() : std::runtime_error("Operation aborted") {}
};

inline constexpr char16_t kReconnectRefused[] =
    u"Pokus o znovupripojeni k databazi (ztrata spojeni).";
inline constexpr char16_t kConnectionLostLine[] = u"ZTRATA SPOJENI S DB!";
inline constexpr char16_t kCharsetChangedMessage[] =
    u"Program změní klíčové nastavení v registrech a bude ukončen. Potom je možné ho opětovně spustit.";
inline constexpr char16_t kCharsetSql[] =
    u"SELECT value FROM v$nls_parameters WHERE parameter='NLS_CHARACTERSET'";

class TConn : public QObject {
public:
    // The session's server starts as DefaultAlias; the main block replaces it from the command line.
    explicit TConn(const QString& defaultAlias, QObject* parent = nullptr);
    ~TConn() override;

    ora::TOraSession DB;
    QTimer tmRefresh;
    ora::TOraQuery qRefresh;
    QTimer TimerVerze;
    ora::TOraQuery QErr;

    // Run the character-set check after connecting.
    bool TestovatRegistry = false;

    // Replaces the periodic version check that TimerVerze runs (PeriodicVersionCheck on DB with
    // the program's log and end); it receives the timer whose interval it manages.
    std::function<void(QTimer&)> OnVersionCheck;

    void DataModuleCreate();
    void DataModuleDestroy();
    void DBBeforeConnect();
    void DBAfterConnect();
    void DBAfterDisconnect();
    ora::RetryMode DBConnectionLost(ora::ConnLostCause cause);
    // Every failure of the session's statements, before it is raised. The family's identities "S"
    // and "U" record it in WLOG (QErr) under the switch "37419-0"; this program ("K") records
    // nothing: the error reaches its caller, which reports it.
    void DBError(const ora::EDatabaseError& error);
    void tmRefreshTimer();
    void TimerVerzeTimer();
    // Lines waiting in the session's DBMS_OUTPUT buffer (Lines is cleared first unless Append).
    void GetDBMSOutputLines(QStringList& lines, bool append);

private:
    std::unique_ptr<plat::TRegistry> r;  // exists only while the character-set flag is written
};

// True for the database character sets that count as Unicode.
bool IsUnicodeCharset(const QString& nlsCharacterset);

// The program's one database session, for every query, transaction and session record of the
// program: the data module's DB while the data module exists, otherwise DbSession; none without
// either.
//
// Decided here once: the data module owns the session and every query of the program runs on it,
// and the main window makes DbSession the very same session, so in the running program both
// names answer alike. They part only where no data module exists (a tool or a test that installs
// a session of its own as DbSession); the data module's session wins wherever it exists, so that
// a query and the transaction around it can never run on two sessions.
ora::TOraSession* ProgramSession();
// The same, for callers that cannot go on without it: throws ora::EDatabaseError "No database
// session" when there is none.
ora::TOraSession& RequireProgramSession();

}  // namespace lumo
