/*
 * Sets up the program's Oracle session and connects its events to the methods below. Before a
 * connect, the session takes its Unicode environment from UnicodeFlag; after it, the server's
 * character set is read and the connect is aborted if it contradicts that flag. A completed
 * connect starts a keep-alive timer and a disconnect stops it, while the version-check timer runs
 * from construction on. Other code reaches the session through ProgramSession or
 * RequireProgramSession, which rely on the Conn and DbSession pointers.
 */
#include "foundation/session/_Conn.h"

#include "foundation/messages/_Message.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/signin/_Verze.h"

#include "platform/registry/Registry.h"

namespace lumo {

TConn::TConn(const QString& defaultAlias, QObject* parent) : QObject(parent)
{
    Conn = this;

    ora::SessionOptions& o = DB.Options();
    o.UseUnicode = true;
    o.EnableIntegers = false;
    o.EnableLargeint = true;
    // A lost connection reaches DBConnectionLost.
    o.LocalFailover = true;
    DB.SetDebug(true);
    DB.SetLoginPrompt(false);
    DB.SetAutoCommit(true);
    DB.SetUsername(QStringLiteral("stdowner"));
    DB.SetServer(defaultAlias);
    // No password is built in: the sign-in supplies user name and password.
    DB.BeforeConnect = [this](ora::TOraSession&) { DBBeforeConnect(); };
    DB.AfterConnect = [this](ora::TOraSession&) { DBAfterConnect(); };
    DB.AfterDisconnect = [this](ora::TOraSession&) { DBAfterDisconnect(); };
    DB.OnConnectionLost = [this](ora::TOraSession&, ora::ConnLostCause c) {
        return DBConnectionLost(c);
    };
    DB.OnError = [this](ora::TOraSession&, const ora::EDatabaseError& e) { DBError(e); };

    // 900000 ms is 15 minutes. The timer is only prepared here; DBAfterConnect starts it, so it
    // does not tick before a connect has succeeded.
    tmRefresh.setInterval(900000);
    connect(&tmRefresh, &QTimer::timeout, this, [this] { tmRefreshTimer(); });

    qRefresh.SetSession(&DB);
    // Plain Oracle SQL: never passed through the program's dialect.
    qRefresh.SetSQLText(QStringLiteral("select sysdate from dual"));

    TimerVerze.setInterval(900000);
    connect(&TimerVerze, &QTimer::timeout, this, [this] { TimerVerzeTimer(); });

    QErr.SetSession(&DB);
    QErr.SetReadOnly(true);

    DataModuleCreate();
    TimerVerze.start();
}

TConn::~TConn()
{
    // Disconnecting comes first, because it still goes through DbSession and the AfterDisconnect
    // handler uses tmRefresh. Each pointer is then cleared only if it refers to this object, so
    // another session registered meanwhile stays in place.
    DataModuleDestroy();
    if (DbSession == &DB)
        DbSession = nullptr;
    if (Conn == this)
        Conn = nullptr;
}

void TConn::DataModuleCreate()
{
    AllowConnect = true;
    TestovatRegistry = true;
    // In Qt patterns MM is the month and mm the minutes: 7 March 2024 gives "07.03.2024".
    ShortDateFormat = QStringLiteral("dd.MM.yyyy");
    DateSeparator = QLatin1Char('.');
    TimeSeparator = QLatin1Char(':');
    ShortTimeFormat = QStringLiteral("hh:mm");
    LongTimeFormat = QStringLiteral("hh:mm:ss");
}

void TConn::DataModuleDestroy()
{
    // Two separate blocks, so a failure on DbSession does not keep DB from being closed. Nothing
    // may escape, since the destructor calls this and an exception leaving it would end the
    // program.
    try {
        if (DbSession && DbSession->Connected())
            DbSession->Disconnect();
    } catch (...) {}
    try {
        if (DB.Connected())
            DB.Disconnect();
    } catch (...) {}
}

ora::TOraSession* ProgramSession() { return Conn ? &Conn->DB : DbSession; }

ora::TOraSession& RequireProgramSession()
{
    if (ora::TOraSession* s = ProgramSession())
        return *s;
    throw ora::EDatabaseError(QStringLiteral("No database session"));
}

// The comparison is exact and case-sensitive; an empty name, as left by a failed query, gives
// false.
bool IsUnicodeCharset(const QString& cs)
{
    return cs == QLatin1String("AL32UTF8") || cs == QLatin1String("AL16UTF16");
}

void TConn::DBBeforeConnect()
{
    if (!AllowConnect)
        throw ora::EDatabaseError::LostConnection(QString::fromUtf16(kReconnectRefused));
    // Only "0" turns Unicode off; an empty flag, before any character set is known, counts as on.
    const bool unicodeEnv = UnicodeFlag != QLatin1String("0");
    ora::TOraSession::SetDefaultUnicodeEnvironment(unicodeEnv);
    DB.Options().UnicodeEnvironment = unicodeEnv;
    DB.Options().UseUnicode = true;
}

void TConn::DBAfterConnect()
{
    if (TestovatRegistry) {
        const QString previous = UnicodeFlag;
        QString value;
        {
            ora::TOraQuery q(&DB);
            q.SetSQLText(QString::fromUtf16(kCharsetSql));
            // A failure is dumped and reported like any failed query; the set then counts as not Unicode.
            if (RunQuery(q, false, true) && !q.Eof())
                value = q.FieldByName(QStringLiteral("VALUE")).AsString();
        }
        UnicodeFlag = IsUnicodeCharset(value) ? QStringLiteral("1") : QStringLiteral("0");
        // An empty flag simply adopts the detected value. With "1" stored and EE8MSWIN1250
        // reported, the flag becomes "0", is written to the registry, and the connect ends in
        // EAbort before tmRefresh starts.
        if (!previous.isEmpty() && previous != UnicodeFlag) {
            ConnectAbortMessage = QString::fromUtf16(kCharsetChangedMessage);
            try {
                r = std::make_unique<plat::TRegistry>(plat::RegRoot::CurrentUser);
                if (r->openKey(FamilyRegistryKey, true))
                    r->writeString(QStringLiteral("Unicode"), UnicodeFlag);
            } catch (...) {
                // The connect is aborted all the same.
            }
            r.reset();
            throw EAbort();
        }
    }
    tmRefresh.start();
}

void TConn::DBAfterDisconnect() { tmRefresh.stop(); }

void TConn::DBError(const ora::EDatabaseError&)
{
    // Nothing for this program's identity: WLOG's error rows are written by the identities that
    // keep them.
}

ora::RetryMode TConn::DBConnectionLost(ora::ConnLostCause)
{
    if (AppKind == QLatin1Char('K'))
        WriteLogLine(LogFileName, QString::fromUtf16(kConnectionLostLine));
    else
        ShowMessageBox(QString::fromUtf16(kConnectionLostLine)
                       + QStringLiteral(" (restartujte program)"));
    // Set once the report has returned. Raise then passes the error on to the caller instead of
    // repeating the statement.
    ConnectionLost = true;
    return ora::RetryMode::Raise;
}

void TConn::tmRefreshTimer()
{
    // A statement on a closed session would connect it again; keeping alive must never do that.
    if (!DB.Connected())
        return;
    try {
        // Closing first makes Open run the select again instead of keeping an already open result.
        qRefresh.Close();
        qRefresh.Open();
        qRefresh.Close();
    } catch (...) {
        // A dead session is found by the next real query.
    }
}

void TConn::TimerVerzeTimer()
{
    if (OnVersionCheck)
        OnVersionCheck(TimerVerze);
    else
        PeriodicVersionCheck(DB, TimerVerze, ProgramVersionCheckEnvironment());
}

void TConn::GetDBMSOutputLines(QStringList& lines, bool append)
{
    // Clearing precedes the connection test, so without a connection the caller gets an empty
    // list, not old lines.
    if (!append)
        lines.clear();
    try {
        if (!DB.Connected())
            return;
        ora::TOraQuery q(&DB);
        q.SetSQLText(QStringLiteral("begin dbms_output.get_lines(:pLines, :pLen); end;"));
        ora::TOraParam& pl = q.ParamByName(QStringLiteral("pLines"));
        pl.SetDataType(ora::DataType::String);
        pl.SetParamType(ora::ParamDirection::Output);
        pl.SetTable(true);
        pl.SetSize(1024);
        pl.SetLength(4096);
        ora::TOraParam& len = q.ParamByName(QStringLiteral("pLen"));
        len.SetParamType(ora::ParamDirection::InputOutput);
        // On input this is the most lines to fetch, equal to the array length set above; on output
        // it is the number fetched. If 3 come back, only the first 3 of 4096 elements are read.
        len.SetAsInteger(4096);
        q.Execute();
        const int n = len.AsInteger();
        for (int i = 0; i < n && i < pl.Length(); ++i)
            lines << pl.ItemAsString(i);
    } catch (...) {
        // The output is a diagnostic aid only.
    }
}

}  // namespace lumo
