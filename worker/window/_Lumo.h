#pragma once
// The worker's main window: the counter of processed requests, the pause and timing settings, the
// start, stop and close buttons, the status labels and the timer of the work loop.

#include "foundation/forms/_class.h"
#include "foundation/session/_OraQuery.h"
#include "worker/app/_LumoStart.h"
#include "worker/dispatch/_Dispatch.h"
#include "worker/merge/_MergeJobs.h"
#include "worker/queue/_RequestQueue.h"
#include "worker/window/_LoopTiming.h"

#include <QSet>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace plat {
class TRegistry;
}

namespace lumo {

// The worker's string lists: created with the main window, freed when it closes.
inline std::unique_ptr<QStringList> CzechMemo;
inline std::unique_ptr<QStringList> EnglishMemo;
inline std::unique_ptr<QStringList> CzechMemoTail;
inline std::unique_ptr<QStringList> EnglishMemoTail;
inline std::unique_ptr<QStringList> ExamRecordList;
inline std::unique_ptr<QStringList> RequestedSubjectList;
inline std::unique_ptr<QStringList> TermMailRecipients;
inline std::unique_ptr<QStringList> EnrolCheckSubjects;
inline std::unique_ptr<QStringList> EnrolCheckConditions;
inline std::unique_ptr<QStringList> HistoryErrors;

inline constexpr char16_t kMainTitle[] = u"Lumorad";

class TFMainLumo : public TQuorelForm {
    Q_OBJECT
public:
    // Needs the data module (Conn); reads the settings of the alias in ProgramArgs.
    TFMainLumo();
    ~TFMainLumo() override;

    QLabel* LNadpis = nullptr;
    QLabel* LPocitadlo = nullptr;
    QProgressBar* Gauge = nullptr;
    QFrame* PErr = nullptr;
    QLabel* LTed = nullptr;
    QFrame* PStop = nullptr;
    QLabel* LStop = nullptr;
    QLabel* LStopHod = nullptr;
    QLabel* LStopMin = nullptr;
    QLabel* LStopKolik = nullptr;
    QLabel* LMin2 = nullptr;
    QLineEdit* EHStop = nullptr;
    QLineEdit* EMStop = nullptr;
    QLineEdit* EJakDlouho = nullptr;
    QCheckBox* ChBAutomat = nullptr;
    QLabel* LInterval = nullptr;
    QLineEdit* EInterval = nullptr;
    QLabel* LParams = nullptr;
    QLineEdit* eObnovaParams = nullptr;
    QPushButton* BCykluj = nullptr;
    QPushButton* BStopuj = nullptr;
    QPushButton* BZmiz = nullptr;
    QFrame* PInfo = nullptr;
    QLabel* LDatabase = nullptr;
    QLabel* LKontrola = nullptr;
    QLabel* LCesta = nullptr;
    QLabel* LVerze = nullptr;
    QLabel* LErr = nullptr;
    QTimer LumiBudik;
    std::unique_ptr<::TOraQuery> Q, QK, QZ, QZamek;

    // The daily pause; both times null when there is none.
    PauseWindow pause;
    // The check routines this build carries; a test may plug in others.
    CheckRoutines routines = BuiltCheckRoutines();
    // The database time (ServerNow); a test may hand in its own clock.
    DatabaseClock serverNow;
    // The wait after a tick that ends disconnected.
    int disconnectedTickMs = kDisconnectedTickMs;

    // The edits and the box as plain values, and back.
    WorkerFields fields() const;
    void setFields(const WorkerFields& f);

    // Writes the settings key and the autostart value from the window and the globals.
    void SaveWorkerSettings();

    // Signs the session off when the window closes (the code-list service's session end); empty
    // until there is a sign-in.
    std::function<void()> OnCloseSession;
    // Replaces the work of a tick (the tick still stops and re-enables the timer); empty for the
    // work loop itself.
    std::function<void()> OnTick;

    // Closes the queries, sends the session-logout record, disconnects and logs Text. Errors reach
    // the caller.
    void DisconnectWithLog(const QString& text);
    // One pass over the request queue.
    void ProcessRequestQueue();
    // The merge jobs (after a pass in check mode "1").
    void RunMergeJobs();
    // True while a tick runs.
    bool inTick() const { return ticking_; }

    void FormActivate();
    void FormClose();
    void BCyklujClick();
    void BStopujClick();
    void BZmizClick();
    void LumiBudikTimer();

public slots:
    // Escape as a dialog knows it closes the window as its close button does.
    void reject() override { close(); }

protected:
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;

private:
    class PassWindow;
    class MergeWindow;

    void buildComponents();
    void FormCreate();
    void tickWork();
    void showFailure(const QString& message);
    void refuseStart(const QString& reason);

    std::unique_ptr<plat::TRegistry> r;
    bool closed_ = false;
    bool ticking_ = false;
    // A close asked for during a tick waits for its end: the pass uses the lists the close frees.
    bool closePending_ = false;
    std::unique_ptr<PassWindow> passWindow_;
    std::unique_ptr<TRequestQueuePass> pass_;
    std::unique_ptr<MergeWindow> mergeWindow_;
    std::unique_ptr<TMergeJobs> merge_;
    // Requests of types this build does not process, reported once per run.
    QSet<QString> notBuiltReported_;
};

}  // namespace lumo
