/*
 * Builds the main window and runs the work loop behind it. The start button has PlanStart judge
 * the settings and then starts a timer; each tick stops the timer, checks the clock and the daily
 * pause, works through the request queue or reconnects, chooses the next interval and starts the
 * timer again. The enabled state of the stop button marks the loop as running, and the pass, the
 * tick and the handlers read it. Window messages run during a pass, so a flag keeps ticks from
 * nesting and a close is put off until the tick ends. Closing saves the settings and releases the
 * pass before the lists it uses.
 */
#include "worker/window/_Lumo.h"

#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/params/_params_load.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_InitSession.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/session/_SessionRec.h"
#include "foundation/signin/_Verze.h"
#include "foundation/util/_PROC_env.h"
#include "worker/queue/_DirectSql.h"

#include "platform/registry/Registry.h"
#include "platform/sys/SysInfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QValidator>

namespace lumo {

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text = {})
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The length limit of an edit binds what a person types, and only that: a text that the program
// sets (from the command line, the settings, the work loop's write-backs) is kept whole through
// SetProgramText, so that the work loop's own rules judge the value that was given. A person's
// edit that makes the text longer than the limit is refused; one that shortens it is taken.
class TypedLengthLimit : public QValidator {
public:
    // The edit is the parent of the validator and deletes it.
    TypedLengthLimit(QLineEdit* edit, int maxLength) : QValidator(edit), max_(maxLength)
    {
        // The length before an edit; the validator sees the text as the edit would leave it.
        connect(edit, &QLineEdit::textChanged, this,
                [this](const QString& text) { shown_ = text.size(); });
    }
    State validate(QString& input, int&) const override
    {
        if (programText_)
            return Acceptable;
        // Limit 3 and a program text of 5 characters: deleting one leaves 4, over the limit but
        // shorter than before, and is taken; typing one more gives 6 and is refused. Without the
        // comparison with shown_ a long program text could not be shortened step by step.
        return input.size() > max_ && input.size() > shown_ ? Invalid : Acceptable;
    }
    // Sets a text of the program's own, whatever its length.
    static void set(QLineEdit* edit, const QString& text)
    {
        // An edit made without a limit has no validator; the cast then gives null and the text is
        // simply set.
        auto* limit = dynamic_cast<const TypedLengthLimit*>(edit->validator());
        if (limit)
            limit->programText_ = true;
        // The flag is up just for this call, so typing is limited again right afterwards.
        edit->setText(text);
        if (limit)
            limit->programText_ = false;
    }

private:
    qsizetype max_;
    qsizetype shown_ = 0;
    // Mutable because the edit hands its validator out as const and validate is const as well.
    mutable bool programText_ = false;
};

void SetProgramText(QLineEdit* edit, const QString& text) { TypedLengthLimit::set(edit, text); }

// A maxLength of 0 means no limit. The validator is attached before the text is set, so that
// shown_ already knows the length of the first text.
QLineEdit* edit(QWidget* parent, const char* name, const QString& text, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        e->setValidator(new TypedLengthLimit(e, maxLength));
    SetProgramText(e, text);
    e->setFixedWidth(48);
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

void colour(QWidget* w, const char* rgb)
{
    // Without this a child widget such as PErr would not paint its Window colour.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, QColor(QString::fromLatin1(rgb)));
    w->setPalette(p);
}

// A program without a session counts as disconnected, so callers need no null check.
bool connected()
{
    const ora::TOraSession* session = ProgramSession();
    return session && session->Connected();
}

}  // namespace

// What the queue pass shows in the window.
class TFMainLumo::PassWindow : public TQueuePassWindow {
public:
    explicit PassWindow(TFMainLumo& w) : w_(w) {}
    // Tells the pass whether to go on. The stop button and a pending close both end it this way,
    // after the request in hand.
    bool running() override { return w_.BStopuj->isEnabled() && !w_.closePending_; }
    void countRequest() override
    {
        // The label is the counter: its text is read, raised by one and written back. It is
        // repainted at once because a busy pass may not return to the event loop soon.
        w_.LPocitadlo->setText(QString::number(w_.LPocitadlo->text().toLongLong() + 1));
        w_.LPocitadlo->repaint();
    }
    void showError(const QString& message) override
    {
        w_.LErr->setText(ErrorLabelText(QDateTime::currentDateTime(), message));
    }
    void showErrorPanel() override { w_.PErr->show(); }
    // Asks isHidden because isVisible would also be false while the window itself is not shown.
    bool errorPanelVisible() override { return !w_.PErr->isHidden(); }
    // Lets the window answer in the middle of a pass. A stop, an activation, a timer event or a
    // close can therefore run inside a tick, which is why ticking_ and closePending_ exist.
    void processEvents() override { QApplication::processEvents(); }
    void disconnectWithLog(const QString& text) override { w_.DisconnectWithLog(text); }
    QString intervalText() override { return w_.EInterval->text(); }

private:
    TFMainLumo& w_;
};

// What the merge jobs show in the window.
class TFMainLumo::MergeWindow : public TMergeJobsWindow {
public:
    explicit MergeWindow(TFMainLumo& w) : w_(w) {}
    void showError(const QString& message) override
    {
        w_.LErr->setText(ErrorLabelText(QDateTime::currentDateTime(), message));
    }
    void processEvents() override { QApplication::processEvents(); }

private:
    TFMainLumo& w_;
};

TFMainLumo::TFMainLumo() : TQuorelForm(nullptr, Qt::Window)
{
    // The clock is a replaceable function; the start, the time label and the pause test all read
    // it, so one assignment changes the time for the whole loop.
    serverNow = [] { return ServerNow(); };
    // FormCreate fills the edits and hands the queries to the pass, so the components have to
    // exist first.
    buildComponents();
    FormCreate();
    FormCreated();
}

TFMainLumo::~TFMainLumo() = default;

void TFMainLumo::buildComponents()
{
    setObjectName(QStringLiteral("FMainLumo"));
    setWindowTitle(QString::fromUtf16(kMainTitle));
    setMinimumSize(320, 331);
    colour(this, "#a0a9c5");

    auto* all = new QVBoxLayout(this);

    LNadpis = label(this, "LNadpis", QStringLiteral("Počet zkontrolovaných studentů"));
    LNadpis->setAlignment(Qt::AlignCenter);
    LPocitadlo = label(this, "LPocitadlo", QStringLiteral("0"));
    LPocitadlo->setAlignment(Qt::AlignCenter);
    QFont big = LPocitadlo->font();
    big.setPointSize(big.pointSize() * 2 + 4);
    big.setBold(true);
    LPocitadlo->setFont(big);
    all->addWidget(LNadpis);
    all->addWidget(LPocitadlo);

    Gauge = new QProgressBar(this);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setRange(0, 100);
    Gauge->setValue(0);
    all->addWidget(Gauge);

    PErr = new QFrame(this);
    PErr->setObjectName(QStringLiteral("PErr"));
    PErr->setFrameShape(QFrame::Panel);
    colour(PErr, "#fbc79f");
    auto* errLay = new QVBoxLayout(PErr);
    auto* errCaption = label(PErr, "PErrCaption", QStringLiteral("Odpojeno od databáze!"));
    errCaption->setAlignment(Qt::AlignCenter);
    LTed = label(PErr, "LTed");
    LTed->setAlignment(Qt::AlignCenter);
    errLay->addWidget(errCaption);
    errLay->addWidget(LTed);
    all->addWidget(PErr);

    PStop = new QFrame(this);
    PStop->setObjectName(QStringLiteral("PStop"));
    auto* stop = new QGridLayout(PStop);
    stop->setContentsMargins(0, 0, 0, 0);
    LStop = label(PStop, "LStop", QStringLiteral("Výpočet pozastavit v"));
    // Two characters are enough for an hour or a minute, and the pause length gets three. The
    // limits bind typing alone; PlanStart judges the value.
    EHStop = edit(PStop, "EHStop", {}, 2);
    LStopHod = label(PStop, "LStopHod", QStringLiteral("hod."));
    EMStop = edit(PStop, "EMStop", {}, 2);
    LStopMin = label(PStop, "LStopMin", QStringLiteral("min."));
    LStopKolik = label(PStop, "LStopKolik", QStringLiteral("na dobu alespoň"));
    EJakDlouho = edit(PStop, "EJakDlouho", QStringLiteral("60"), 3);
    LMin2 = label(PStop, "LMin2", QStringLiteral("min."));
    stop->addWidget(LStop, 0, 0);
    stop->addWidget(EHStop, 0, 1);
    stop->addWidget(LStopHod, 0, 2);
    stop->addWidget(EMStop, 0, 3);
    stop->addWidget(LStopMin, 0, 4);
    stop->addWidget(LStopKolik, 1, 0);
    stop->addWidget(EJakDlouho, 1, 1);
    stop->addWidget(LMin2, 1, 2);
    stop->setColumnStretch(5, 1);
    all->addWidget(PStop);

    ChBAutomat = new QCheckBox(QStringLiteral("Spouštět automaticky po přihlášení"), this);
    ChBAutomat->setObjectName(QStringLiteral("ChBAutomat"));
    all->addWidget(ChBAutomat);

    auto* timing = new QGridLayout;
    LInterval =
        label(this, "LInterval", QStringLiteral("Interval mezi dvěma dotazy (ve vteřinách)"));
    EInterval = edit(this, "EInterval", QStringLiteral("3"), 0);
    LParams = label(this, "LParams", QStringLiteral("Obnova parametrů z PARAMS (v minutách)"));
    eObnovaParams = edit(this, "eObnovaParams", QStringLiteral("30"), 0);
    timing->addWidget(LInterval, 0, 0);
    timing->addWidget(EInterval, 0, 1);
    timing->addWidget(LParams, 1, 0);
    timing->addWidget(eObnovaParams, 1, 1);
    timing->setColumnStretch(2, 1);
    all->addLayout(timing);

    auto* buttons = new QHBoxLayout;
    BCykluj = button(this, "BCykluj", QStringLiteral("&Pracuj"));
    BCykluj->setDefault(true);
    BStopuj = button(this, "BStopuj", QStringLiteral("Přer&uš"));
    // A disabled stop button means that the loop is not running. Code that changes this state
    // changes the loop as well.
    BStopuj->setEnabled(false);
    BZmiz = button(this, "BZmiz", QStringLiteral("&Zmiz"));
    buttons->addWidget(BCykluj);
    buttons->addWidget(BStopuj);
    buttons->addWidget(BZmiz);
    all->addLayout(buttons);
    connect(BCykluj, &QPushButton::clicked, this, [this] { BCyklujClick(); });
    connect(BStopuj, &QPushButton::clicked, this, [this] { BStopujClick(); });
    connect(BZmiz, &QPushButton::clicked, this, [this] { BZmizClick(); });
    // Enter starts (the default button), Escape closes (the cancel button), each while enabled.
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), this);
    connect(enter, &QShortcut::activated, this, [this] {
        if (BCykluj->isEnabled())
            BCykluj->click();
    });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        if (BZmiz->isEnabled())
            BZmiz->click();
    });

    PInfo = new QFrame(this);
    PInfo->setObjectName(QStringLiteral("PInfo"));
    PInfo->setFrameShape(QFrame::StyledPanel);
    auto* info = new QVBoxLayout(PInfo);
    LDatabase = label(PInfo, "LDatabase");
    LKontrola = label(PInfo, "LKontrola");
    LCesta = label(PInfo, "LCesta");
    LVerze = label(PInfo, "LVerze");
    for (QLabel* l : {LDatabase, LKontrola, LCesta, LVerze})
        info->addWidget(l);
    all->addWidget(PInfo);

    LErr = label(this, "LErr");
    LErr->setToolTip(QStringLiteral("Informace o poslední chybě"));
    LErr->setWordWrap(true);
    all->addWidget(LErr);
    all->addStretch();

    LumiBudik.setObjectName(QStringLiteral("LumiBudik"));
    // Just a first value: the timer is not started here, and the start handler sets kStartTickMs.
    LumiBudik.setInterval(3000);
    // A repeating timer, but each tick stops it on entry and starts it again at the end, so the
    // interval is counted from the end of the work and a long pass does not pile up ticks.
    LumiBudik.setSingleShot(false);
    connect(&LumiBudik, &QTimer::timeout, this, [this] { LumiBudikTimer(); });

    // The queries are tied to the session that exists while the window is being built, so the data
    // module has to be there earlier.
    ora::TOraSession* s = ProgramSession();
    Q = std::make_unique<::TOraQuery>(s);
    QK = std::make_unique<::TOraQuery>(s);
    QZ = std::make_unique<::TOraQuery>(s);
    QZamek = std::make_unique<::TOraQuery>(s);
}

WorkerFields TFMainLumo::fields() const
{
    return WorkerFields{EHStop->text(),    EMStop->text(),        EJakDlouho->text(),
                        EInterval->text(), eObnovaParams->text(), ChBAutomat->isChecked()};
}

void TFMainLumo::setFields(const WorkerFields& f)
{
    // Set as program text, so a value longer than the typing limit arrives whole and is judged by
    // PlanStart instead of being refused by the validator.
    SetProgramText(EHStop, f.EHStop);
    SetProgramText(EMStop, f.EMStop);
    SetProgramText(EJakDlouho, f.EJakDlouho);
    SetProgramText(EInterval, f.EInterval);
    SetProgramText(eObnovaParams, f.eObnovaParams);
    ChBAutomat->setChecked(f.ChBAutomat);
}

// Prepares the state behind the components in dependent order: session, settings, lists, then the
// pass and the merge jobs that use them.
void TFMainLumo::FormCreate()
{
    WorkerSettingsKeyText = WorkerSettingsKey(ProgramArgs);
    if (Conn) {
        DbSession = &Conn->DB;
        try {
            // The window starts disconnected; an error while dropping the session must not keep it
            // from opening.
            DbSession->Disconnect();
        } catch (...) {}
    }
    setFields(WorkerFields{});

    r = std::make_unique<plat::TRegistry>(plat::RegRoot::CurrentUser);
    plat::TRegistry machine(plat::RegRoot::LocalMachine);
    WorkerSettings s;
    // The settings go into the read holding the current globals and come back with the values to
    // use, which then replace the globals below.
    s.loginUser = LoginUser;
    s.sessionPassword = SessionPassword;
    // An invalid date is not passed on; the default of WorkerSettings stays in its place.
    s.lastWDay = LastWDay.isValid() ? LastWDay : s.lastWDay;
    s.checkMode = CheckMode;
    ReadWorkerSettings(*r, machine, WorkerSettingsKeyText, QDate::currentDate(), s);
    setFields(s.fields);
    LoginUser = s.loginUser;
    SessionPassword = s.sessionPassword;
    LastWDay = s.lastWDay;
    StoredCheckMode = s.storedCheckMode;
    CheckMode = s.checkMode;
    WorkDirSetting = s.temporary;

    // Created before the pass, which receives plain pointers to the first four lists and does not
    // own them.
    CzechMemo = std::make_unique<QStringList>();
    EnglishMemo = std::make_unique<QStringList>();
    CzechMemoTail = std::make_unique<QStringList>();
    EnglishMemoTail = std::make_unique<QStringList>();
    ExamRecordList = std::make_unique<QStringList>();
    RequestedSubjectList = std::make_unique<QStringList>();
    TermMailRecipients = std::make_unique<QStringList>();
    EnrolCheckSubjects = std::make_unique<QStringList>();
    EnrolCheckConditions = std::make_unique<QStringList>();
    HistoryErrors = std::make_unique<QStringList>();

    passWindow_ = std::make_unique<PassWindow>(*this);
    // The pass works with references to the window's queries and to passWindow_, so all of these
    // must outlive it.
    pass_ = std::make_unique<TRequestQueuePass>(*QK, *QZamek, *Q, *passWindow_);
    pass_->czechMemo = CzechMemo.get();
    pass_->englishMemo = EnglishMemo.get();
    pass_->czechMemoTail = CzechMemoTail.get();
    pass_->englishMemoTail = EnglishMemoTail.get();
    pass_->notBuiltReported = &notBuiltReported_;
    mergeWindow_ = std::make_unique<MergeWindow>(*this);
    merge_ = std::make_unique<TMergeJobs>(*QK, *QZ, *Q, *mergeWindow_);

    LTed->clear();
    LErr->clear();
}

void TFMainLumo::SaveWorkerSettings()
{
    // FormClose releases r after its own save; a later call then does nothing.
    if (!r)
        return;
    WorkerSettings s;
    s.fields = fields();
    s.loginUser = LoginUser;
    s.sessionPassword = SessionPassword;
    s.lastWDay = LastWDay.isValid() ? LastWDay : s.lastWDay;
    s.storedCheckMode = StoredCheckMode;
    s.checkMode = CheckMode;
    // The qualified name is needed because the method of the same name hides the free function.
    lumo::SaveWorkerSettings(*r, WorkerSettingsKeyText, s, AutostartValueName(ProgramArgs),
                             AutostartData(ProgramArgs));
    // Taken back from s, so that the next save starts from the state this one left.
    StoredCheckMode = s.storedCheckMode;
}

bool TFMainLumo::event(QEvent* e)
{
    // The base class handles the event first, so an autostart runs in a window that has already
    // processed its activation.
    const bool handled = TQuorelForm::event(e);
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return handled;
}

// Runs at each activation of the window, not just the first. With autostart checked, every return
// to the window goes through the start handler again, even while the loop is running.
void TFMainLumo::FormActivate()
{
    const bool isConnected = connected();
    PErr->setVisible(!isConnected);
    if (!isConnected)
        WriteLogLine(LogFileName, QStringLiteral("Odpojeno od databáze..."));
    if (ChBAutomat->isChecked())
        BCyklujClick();
    LVerze->setText(QStringLiteral(" Build:  ") + ProgramVersion);
    setWindowTitle(MainCaption(QString::fromUtf16(kMainTitle), ProgramVersion, EnvironmentName));
    // Gives the window a different background in a test environment.
    if (IsTestEnvironment())
        colour(this, "#bce09d");
}

// Starts the loop, or restarts it when it is already running. The buttons switch to the running
// state first, and refuseStart switches them back if the plan says no.
void TFMainLumo::BCyklujClick()
{
    if (closePending_)
        return;  // the window closes once the running tick ends
    WriteLogLine(LogFileName, QStringLiteral("Spuštěna kontrola"));
    BStopuj->setEnabled(true);
    BZmiz->setEnabled(false);
    BCykluj->setEnabled(false);
    PStop->setEnabled(false);

    const StartPlan plan = PlanStart(fields(), QDate::currentDate(), serverNow);
    // The edits show what the plan understood: an hour of 26 comes back as 2, and without an hour
    // both time edits are emptied. This happens for a refused start too.
    SetProgramText(EJakDlouho, plan.EJakDlouho);
    SetProgramText(EHStop, plan.EHStop);
    SetProgramText(EMStop, plan.EMStop);
    // Replaces any earlier window, including one a pause had already moved to the next day. A
    // refused plan leaves it null.
    pause = plan.pause;
    if (plan.refused) {
        refuseStart(plan.reason);
        return;
    }

    PStop->repaint();
    // Saved after the write-back, so the stored values are the ones the loop runs with; a refused
    // start saves nothing.
    SaveWorkerSettings();
    // Starting a timer that is already active begins its wait anew, so the first tick comes 1000
    // ms after the latest start.
    LumiBudik.setInterval(kStartTickMs);
    LumiBudik.start();
}

void TFMainLumo::refuseStart(const QString& reason)
{
    // The timer may be active from an earlier start when an activation ran the handler again, so a
    // refusal ends that loop as well.
    LumiBudik.stop();
    BStopuj->setEnabled(false);
    BZmiz->setEnabled(true);
    BCykluj->setEnabled(true);
    PStop->setEnabled(true);
    LErr->setText(ErrorLabelText(QDateTime::currentDateTime(), reason));
    WriteLogLine(LogFileName, reason);
}

// Can run in the middle of a pass. The disabled button makes running() false, so the request in
// hand is finished and the tick does not start the timer again.
void TFMainLumo::BStopujClick()
{
    LumiBudik.stop();
    BStopuj->setEnabled(false);
    BZmiz->setEnabled(true);
    BCykluj->setEnabled(true);
    PStop->setEnabled(true);
    WriteLogLine(LogFileName, QStringLiteral("Přerušena kontrola uživatelem"));
}

void TFMainLumo::BZmizClick() { close(); }

void TFMainLumo::DisconnectWithLog(const QString& text)
{
    // The queries are closed while their session is still connected, and the logout is recorded
    // before the connection goes. The null test covers queries not yet created.
    for (::TOraQuery* q : {Q.get(), QK.get(), QZ.get(), QZamek.get()})
        if (q)
            q->Close();
    LogSessionLogout();
    if (ora::TOraSession* session = ProgramSession())
        session->Disconnect();
    // Written last, so the line appears in the log only when the steps above went through without
    // an exception.
    WriteLogLine(LogFileName, text);
}

void TFMainLumo::ProcessRequestQueue()
{
    if (!pass_)
        return;
    // Handed over before each pass, so routines replaced in the meantime take effect with the next
    // one.
    pass_->routines = routines;
    pass_->Run();
}

void TFMainLumo::RunMergeJobs()
{
    if (merge_)
        merge_->RunMergeJobs();
}

void TFMainLumo::showFailure(const QString& message)
{
    LErr->setText(ErrorLabelText(QDateTime::currentDateTime(), message));
    PErr->show();
}

// One tick of the loop. The timer is stopped before anything else, and whether it starts again is
// decided after the work from the state the work left behind.
void TFMainLumo::LumiBudikTimer()
{
    LumiBudik.stop();
    {
        // Window messages run inside the pass; a tick they start would run inside this one. The
        // running tick enables the timer again at its end.
        ReentryGuard guard(ticking_);
        // A nested tick leaves with the timer stopped and does not reach the closing code below;
        // both are left to the outer tick.
        if (!guard.entered())
            return;
        // A set OnTick replaces the whole work of the tick, while the guard, the restart and the
        // delayed close still apply.
        if (OnTick)
            OnTick();
        else
            tickWork();
        // Read after the work, because a stop or a close may have arrived through window messages
        // during it.
        if (BStopuj->isEnabled() && !closePending_)
            LumiBudik.start();
    }
    // Stands outside the guard's block on purpose: closeEvent refuses while ticking_ is set, so
    // the guard has to be gone before close() is called again.
    if (closePending_) {
        closePending_ = false;
        close();
    }
}

// The work of one tick in four steps. Failures are caught here, logged and shown, because an
// exception must not escape into the Qt event loop; a failure in the work ends in a disconnect and
// a later tick reconnects.
void TFMainLumo::tickWork()
{
    // A disconnect that itself fails must not hide the error that led to it, so its exception is
    // dropped and the caller goes on to show the first message.
    const auto disconnectQuietly = [this](const QString& text) {
        try {
            DisconnectWithLog(text);
        } catch (...) {}
    };

    // 1. The database time.
    if (connected()) {
        try {
            LTed->setText(ProgramDateTimeText(serverNow()));
        } catch (const std::exception& e) {
            const QString message = ErrorMessageOf(e);
            // After this disconnect the pause test gives Outside, and step 3 of the same tick
            // already tries to reconnect.
            disconnectQuietly(QString::fromUtf16(kLogTimeFailed) + message);
            showFailure(message);
        }
    } else {
        LTed->clear();
    }

    // 2. The daily pause.
    bool paused = false;
    switch (CheckDailyPause(pause, connected(), serverNow)) {
    case PauseCheck::Inside:
        paused = true;
        try {
            // If the disconnect throws, the lines after it are skipped: the window stays on today
            // and the next tick tests the same pause again.
            DisconnectWithLog(QString::fromUtf16(kLogPauseDisconnect));
            PErr->show();
            pause = pause.nextDay();
            LumiBudik.setInterval(PauseTickMs(EJakDlouho->text()));
        } catch (...) {}
        break;
    case PauseCheck::ClockFailed:
        // Skips the work and leaves the interval as it is, so the next tick asks the clock again
        // after the usual wait.
        paused = true;
        break;
    case PauseCheck::Outside:
        break;
    }

    // 3. The work, or the reconnect.
    if (!paused && BStopuj->isEnabled()) {
        if (connected()) {
            PErr->hide();
            try {
                // Reloaded ahead of the pass, so the requests of this tick are checked with fresh
                // parameters.
                if (ParamsRefreshDue(eObnovaParams->text(), LastParamsLoad,
                                     QDateTime::currentDateTime()))
                    RefreshFacultyParams();
                ProcessRequestQueue();
                // Asked again because the pass can drop the connection itself through
                // disconnectWithLog; the merge jobs run just with a connection and check mode "1".
                if (connected() && CheckMode == QLatin1String("1"))
                    RunMergeJobs();
            } catch (const std::exception& e) {
                const QString message = ErrorMessageOf(e);
                disconnectQuietly(QString::fromUtf16(kLogWorkFailed) + message);
                showFailure(message);
            } catch (...) {
                const QString message = QStringLiteral("unknown exception");
                disconnectQuietly(QString::fromUtf16(kLogWorkFailed) + message);
                showFailure(message);
            }
        } else {
            try {
                // This tick does no more than connect. The queue is taken up by the next one,
                // which begins with the clock and the pause test.
                RequireProgramSession().Connect();
                WriteLogLine(LogFileName, QString::fromUtf16(kLogReconnected));
                LogSessionLogin();
                PErr->hide();
            } catch (const std::exception& e) {
                const QString message = ErrorMessageOf(e);
                // Puts the session and the queries back into a plain disconnected state, so the
                // next attempt starts from the same point as this one.
                disconnectQuietly(QString::fromUtf16(kLogReconnectFailed) + message);
                showFailure(message);
            }
        }

        // 4. The next tick.
        if (connected()) {
            const NextTick next = NextTickInterval(true, EInterval->text());
            // Written back so that the edit shows the interval in use, for example 3 after an
            // entry of 0.
            SetProgramText(EInterval, next.intervalText);
            LumiBudik.setInterval(next.ms);
        } else {
            LumiBudik.setInterval(disconnectedTickMs);
        }
    }

    // Runs while ticking_ is still set. A stop handled here is seen by the restart check in
    // LumiBudikTimer, and a close handled here is put off like one during the pass.
    QApplication::processEvents();
}

void TFMainLumo::closeEvent(QCloseEvent* e)
{
    // A close in the middle of a tick would free the pass and the lists it is using, so it is only
    // noted and the event refused.
    if (ticking_ && !closed_) {
        // The request being processed finishes first; the tick closes the window at its end.
        closePending_ = true;
        LumiBudik.stop();
        // Together with closePending_ this makes running() false, so the pass ends after the
        // request in hand.
        BStopuj->setEnabled(false);
        e->ignore();
        return;
    }
    // The final work is done once; a repeated close is just accepted.
    if (!closed_) {
        closed_ = true;
        SaveFormGridLayouts(false);
        FormClose();
    }
    e->accept();
}

// Releases what FormCreate made, in an order that keeps each borrowed object alive until its user
// is gone.
void TFMainLumo::FormClose()
{
    {
        plat::HourglassCursor busy;
        LumiBudik.stop();
        // The callback runs when a user is known, and a failure in it must not prevent the
        // settings from being saved.
        if (!LoginUser.isEmpty() && OnCloseSession) {
            try {
                OnCloseSession();
            } catch (...) {}
        }
        // Has to come before r is released, because SaveWorkerSettings does nothing without it.
        SaveWorkerSettings();
        r.reset();
    }
    // The pass holds a reference to passWindow_ and pointers into the lists, so it goes first.
    pass_.reset();
    passWindow_.reset();
    CzechMemo.reset();
    EnglishMemo.reset();
    CzechMemoTail.reset();
    EnglishMemoTail.reset();
    ExamRecordList.reset();
    RequestedSubjectList.reset();
    TermMailRecipients.reset();
    EnrolCheckSubjects.reset();
    EnrolCheckConditions.reset();
    HistoryErrors.reset();
    WriteLogLine(LogFileName, QStringLiteral("Program ukončen"));
}

}  // namespace lumo
