#pragma once
// One pass over the waiting check requests of PZAPISK on the database: the selection of the ids,
// and per request its transaction, the row lock that makes another worker instance skip it, the
// joined read into CheckRequest, the dispatcher, the write-back of the state, the result text,
// the check times and the two reports, the commit or rollback and the request's log lines.
//
// The pass talks to its window through TQueuePassWindow, so that a pass can run in a process that
// shows no window (several worker instances on one queue, the benchmark).
//
// The pass's statements are run directly on the session and not through RunQuery: RunQuery opens
// a lost session again before its statement, and a request whose transaction was lost must never
// be finished on a new connection outside it. A failing statement still leaves its error dump.

#include "worker/dispatch/_CheckRequest.h"
#include "worker/dispatch/_Dispatch.h"
#include "worker/queue/_QueuePass.h"

#include "platform/db/OraQuery.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace lumo {

class TRequestTransaction;

// What the pass shows in and asks of its window.
class TQueuePassWindow {
public:
    virtual ~TQueuePassWindow() = default;
    // The loop runs (BStopuj enabled); the pass ends after the current request when it stops.
    virtual bool running() = 0;
    // One more request written back (LPocitadlo, repainted).
    virtual void countRequest() = 0;
    // LErr: the local time, three blanks and the message.
    virtual void showError(const QString& message) = 0;
    // PErr shown: the session is being given up.
    virtual void showErrorPanel() = 0;
    virtual bool errorPanelVisible() = 0;
    // Lets pending window messages run between two requests.
    virtual void processEvents() = 0;
    // Closes the window's queries, signs the session off, disconnects and logs the text.
    virtual void disconnectWithLog(const QString& text) = 0;
    // The text of the interval edit, for the developer's line at the end of a pass.
    virtual QString intervalText() = 0;
};

// The statements of one request, in the SQL dialect (for PrepareSql). The request id is the bind
// ID, so that each text is prepared once per session.
QString RequestLockSql();

// How many selected ids one lock statement looks at.
inline constexpr int kLockWindow = 16;
// The lock of the next request of the selection: of the ids bound as ID1 to ID<kLockWindow>, in
// the order of the selection, the first whose row still waits and is not held by another
// instance, locked "for update skip locked". Several instances walk the same selection in the
// same order; one statement passes over the rows the others hold or have finished, where a lock
// and a rollback for each of them would cost two round trips.
QString RequestLockNextSql();
// MultiFaculty adds the join of the parameters on the study's faculty; without it every PARAMS
// row joins and the first row returned is used.
QString RequestReadSql(bool multiFaculty);
// The write-back: the state as a literal, the result text by SqlValue, the check time by the
// database's clock; the reports and the check start are the binds memo, Amemo and Zacatek.
QStringList RequestWriteBackSql(QChar state, const QString& resultText);

// The first character of a text, the null character for an empty one.
QChar FirstChar(const QString& text);

// Fills R from the current row of an open read (RequestReadSql). False when the request is no
// longer waiting (skip it). Without a study the study fields are emptied and the parameters are
// the installation's. A study year or current year outside 0 to 65535 throws.
bool FillCheckRequest(CheckRequest& r, const ora::TOraQuery& read);

// The report line of a request whose check routine failed with an error of its own: the error's
// text, in both reports.
QString FailedCheckReportLine(const QString& message);

class TRequestQueuePass {
public:
    // The queries are the window's QK (selection), QZamek (lock) and Q (read).
    TRequestQueuePass(ora::TOraQuery& QK, ora::TOraQuery& QZamek, ora::TOraQuery& Q,
                      TQueuePassWindow& window);

    // The report lists of the current request; the pass clears them at the start of each request.
    QStringList* czechMemo = nullptr;
    QStringList* englishMemo = nullptr;
    QStringList* czechMemoTail = nullptr;
    QStringList* englishMemoTail = nullptr;

    // The check routines by type (BuiltCheckRoutines in the program).
    CheckRoutines routines;
    // The requests already reported as waiting for a routine this build lacks (kept for the run).
    QSet<QString>* notBuiltReported = nullptr;
    // The daily type-W job, run before the selection of a type-W day.
    std::function<void()> generateWRequests;
    // Today's date (the type-W day and the fee dates); the local date unless set.
    std::function<QDate()> today;

    // One pass (ProcessRequestQueue).
    void Run();

    // What the last pass did.
    struct Outcome {
        int selected = 0;     // ids selected
        int writtenBack = 0;  // requests committed with a state
        bool unexpectedError = false;
        bool errorFlag = false;
    };
    const Outcome& lastOutcome() const { return outcome_; }

private:
    enum class Step { Continue, EndPass };

    // The next request of the selection from Next on, in a transaction of its own
    // (TRequestTransaction); Next moves past the request taken, to the end when none is left.
    Step processRequest(const std::vector<qint64>& ids, size_t& next, CheckRequest& r,
                        DispatchContext& ctx);
    void clearReports();
    // Locks the first of the ids from Next on whose row still waits and is not held by another
    // instance, for the open transaction: its position, or nothing when none is left. A failing
    // statement throws.
    std::optional<size_t> lockNextRequest(const std::vector<qint64>& ids, size_t next);
    // Locks the request's row for the open transaction; false when it is gone, no longer waiting
    // or held by another instance. A failing statement throws.
    bool lockRequest(const QString& id);
    // The request's work is rolled back; it is written back with "E" and the message in both
    // reports in a transaction of its own, unless another instance holds it meanwhile.
    Step writeBackFailedCheck(const QString& id, const CheckRequest& r, const QString& message,
                              DispatchContext& ctx);
    // Writes the state, the result text, the check times and the reports back inside the open
    // transaction. On failure the text to log: the message, a blank and the stage ("P1" before
    // the binds are set, "P2" from the execution on).
    std::optional<QString> writeBack(QChar state, const QString& resultText, const QString& id,
                                     const QDateTime& checkStart);
    // A failed write-back ends the pass: logged with the statement and the line that the result
    // was not stored, shown with the error panel, and the session is given up at the end of the
    // pass.
    Step writeBackFailed(const QString& text, const CheckRequest& r, DispatchContext& ctx);
    // Commits the request and counts it. A commit that fails is logged as an unexpected error with
    // the line that the result was not stored; false then.
    bool commit(TRequestTransaction& transaction, const CheckRequest& r, DispatchContext& ctx);
    void failStatement(const QString& logText, const QString& message, ora::TOraQuery& q,
                       DispatchContext& ctx);
    void unexpected(const QString& message, DispatchContext& ctx);
    void log(const QString& text, const QString& suffix = {});

    ora::TOraQuery& QK_;
    ora::TOraQuery& QZamek_;
    ora::TOraQuery& Q_;
    TQueuePassWindow& window_;
    Outcome outcome_;
    QString lastWriteBack_;  // the write-back statement last built, for the log
    QString resultLine_;     // the current request's result line, logged after the commit
    QStringList lockSql_, lockNextSql_, readSql_;  // prepared once per pass
};

}  // namespace lumo
