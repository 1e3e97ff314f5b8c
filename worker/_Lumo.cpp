/*
 * Runs the worker's main window, which drives a repeating work step from a timer. Construction
 * builds the widgets and queries, then loads the stored settings into the edits and the session
 * globals. Starting saves the settings and arms the timer; each tick calls OnTick and arms it
 * again while the stop button is enabled, so that button doubles as the running flag. Closing
 * stops the timer, signs off, saves once more and frees the registry handle and the shared lists,
 * in that order.
 */
#include "_Lumo.h"

#include "_Conn.h"
#include "_Message.h"
#include "_SessionGlobals.h"
#include "_Verze.h"
#include "_params.h"

#include "registry/Registry.h"
#include "sys/SysInfo.h"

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

namespace lumo {

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text = {})
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLineEdit* edit(QWidget* parent, const char* name, const QString& text, int maxLength)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    // Zero leaves Qt's default limit in place. The limit concerns length alone; letters are
    // accepted as well as digits.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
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
    // A child widget does not paint its palette's window colour unless it fills its own
    // background.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, QColor(QString::fromLatin1(rgb)));
    w->setPalette(p);
}

}  // namespace

TFMainLumo::TFMainLumo()
{
    // The widgets must exist first, because FormCreate writes the stored settings into them.
    buildComponents();
    FormCreate();
}

// Defined here because deleting r needs the full type of plat::TRegistry, which the header merely
// forward-declares.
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
    // More than doubles the default size: 9 points become 22.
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

    // One frame holds all the pause fields, so starting and stopping the loop can disable or
    // enable them together.
    PStop = new QFrame(this);
    PStop->setObjectName(QStringLiteral("PStop"));
    auto* stop = new QGridLayout(PStop);
    stop->setContentsMargins(0, 0, 0, 0);
    LStop = label(PStop, "LStop", QStringLiteral("Výpočet pozastavit v"));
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
    LInterval = label(this, "LInterval", QStringLiteral("Interval mezi dvěma dotazy (ve vteřinách)"));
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
    // The window begins idle: start and close are enabled, stop is not. BCyklujClick and
    // BStopujClick swap all three together.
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
    // Close is disabled while the loop runs, so Escape does nothing until the loop is stopped.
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
    // A starting value; BCyklujClick replaces it with 1000 before it starts the timer.
    LumiBudik.setInterval(3000);
    LumiBudik.setSingleShot(false);
    connect(&LumiBudik, &QTimer::timeout, this, [this] { LumiBudikTimer(); });

    // The queries are bound to the session Conn has at this moment; without Conn they are built
    // with a null session.
    ora::TOraSession* s = Conn ? &Conn->DB : nullptr;
    Q = std::make_unique<ora::TOraQuery>(s);
    QK = std::make_unique<ora::TOraQuery>(s);
    QZ = std::make_unique<ora::TOraQuery>(s);
    QZamek = std::make_unique<ora::TOraQuery>(s);
}

WorkerFields TFMainLumo::fields() const
{
    // The values are matched by position and five of them are strings, so a swapped pair would
    // still compile. Keep the order of WorkerFields.
    return WorkerFields{EHStop->text(), EMStop->text(), EJakDlouho->text(), EInterval->text(),
                        eObnovaParams->text(), ChBAutomat->isChecked()};
}

void TFMainLumo::setFields(const WorkerFields& f)
{
    // QLineEdit cuts text to its maximum length, so "123" shows as "12" here and fields() then
    // returns the shorter value.
    EHStop->setText(f.EHStop);
    EMStop->setText(f.EMStop);
    EJakDlouho->setText(f.EJakDlouho);
    EInterval->setText(f.EInterval);
    eObnovaParams->setText(f.eObnovaParams);
    ChBAutomat->setChecked(f.ChBAutomat);
}

void TFMainLumo::FormCreate()
{
    WorkerSettingsKeyText = WorkerSettingsKey(ProgramArgs);
    if (Conn) {
        DbSession = &Conn->DB;
        // The window starts with the session disconnected; an error while disconnecting must not
        // keep it from opening.
        try {
            DbSession->Disconnect();
        } catch (...) {
        }
    }
    setFields(WorkerFields{});

    // Kept open until FormClose, because later saves write through it; the machine-wide one is
    // needed just for this read.
    r = std::make_unique<plat::TRegistry>(plat::RegRoot::CurrentUser);
    plat::TRegistry machine(plat::RegRoot::LocalMachine);
    // The struct goes in with the current globals and its values are copied back to them after the
    // read.
    WorkerSettings s;
    s.loginUser = LoginUser;
    s.sessionPassword = SessionPassword;
    // An invalid date would overwrite the struct's own default, so the default stays in that case.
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

    // These are globals shared beyond the window, valid from here until FormClose resets them.
    CzechMemoTail = std::make_unique<QStringList>();
    EnglishMemoTail = std::make_unique<QStringList>();
    ExamRecordList = std::make_unique<QStringList>();
    RequestedSubjectList = std::make_unique<QStringList>();
    TermMailRecipients = std::make_unique<QStringList>();
    EnrolCheckSubjects = std::make_unique<QStringList>();
    EnrolCheckConditions = std::make_unique<QStringList>();
    HistoryErrors = std::make_unique<QStringList>();

    LTed->clear();
    LErr->clear();
}

void TFMainLumo::SaveWorkerSettings()
{
    // After FormClose has released the registry handle, a save does nothing.
    if (!r)
        return;
    WorkerSettings s;
    s.fields = fields();
    s.loginUser = LoginUser;
    s.sessionPassword = SessionPassword;
    s.lastWDay = LastWDay.isValid() ? LastWDay : s.lastWDay;
    s.storedCheckMode = StoredCheckMode;
    s.checkMode = CheckMode;
    // The qualifier is required: inside the class the plain name finds this method, which hides
    // the free function.
    lumo::SaveWorkerSettings(*r, WorkerSettingsKeyText, s, AutostartValueName(ProgramArgs),
                             AutostartData(ProgramArgs));
    // The stored mode is taken back from the struct, so the next save starts from what this one
    // left there.
    StoredCheckMode = s.storedCheckMode;
}

bool TFMainLumo::event(QEvent* e)
{
    // The base class handles the event first and its answer is returned, so activation work does
    // not change Qt's own handling.
    const bool handled = QWidget::event(e);
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return handled;
}

// Runs at each activation of the window, not just the first, so the connection panel, version and
// title are refreshed every time.
void TFMainLumo::FormActivate()
{
    // A missing session counts as disconnected, just like one that is not connected.
    const bool connected = DbSession && DbSession->Connected();
    PErr->setVisible(!connected);
    if (!connected)
        WriteLogLine(LogFileName, QStringLiteral("Odpojeno od databáze..."));
    if (ChBAutomat->isChecked())
        BCyklujClick();
    LVerze->setText(QStringLiteral(" Build:  ") + ProgramVersion);
    setWindowTitle(MainCaption(QString::fromUtf16(kMainTitle), ProgramVersion, EnvironmentName));
}

void TFMainLumo::BCyklujClick()
{
    WriteLogLine(LogFileName, QStringLiteral("Spuštěna kontrola"));
    BStopuj->setEnabled(true);
    BZmiz->setEnabled(false);
    BCykluj->setEnabled(false);
    PStop->setEnabled(false);
    // Paints the disabled fields at once instead of waiting for the event loop, which gets no turn
    // until the save below is done.
    PStop->repaint();
    SaveWorkerSettings();
    // The first tick comes after one second, and later ticks keep this interval unless it is
    // changed elsewhere.
    LumiBudik.setInterval(1000);
    LumiBudik.start();
}

void TFMainLumo::BStopujClick()
{
    LumiBudik.stop();
    // Disabling this button is what ends the loop if the click arrives during a tick: the timer is
    // already stopped then, and LumiBudikTimer sees the button disabled and does not start it
    // again.
    BStopuj->setEnabled(false);
    BZmiz->setEnabled(true);
    BCykluj->setEnabled(true);
    PStop->setEnabled(true);
    WriteLogLine(LogFileName, QStringLiteral("Přerušena kontrola uživatelem"));
}

void TFMainLumo::BZmizClick()
{
    // Goes through closeEvent, so the button and the window frame share one shutdown path.
    close();
}

void TFMainLumo::LumiBudikTimer()
{
    // Stopped during the step so that ticks cannot overlap if OnTick lets events run. The interval
    // thus counts from the end of the step: with 1000 ms and a step of 5 s, ticks start about 6 s
    // apart.
    LumiBudik.stop();
    if (OnTick)
        OnTick();
    if (BStopuj->isEnabled())
        LumiBudik.start();
}

void TFMainLumo::closeEvent(QCloseEvent* e)
{
    // Qt may deliver more than one close event; the flag keeps the sign-off and the final log line
    // from being repeated.
    if (!closed_) {
        closed_ = true;
        FormClose();
    }
    e->accept();
}

void TFMainLumo::FormClose()
{
    {
        plat::HourglassCursor busy;
        // Stopped before the sign-off, so no tick can start while the session is being closed.
        LumiBudik.stop();
        if (!LoginUser.isEmpty() && OnCloseSession) {
            // A failed sign-off must not prevent the settings from being saved.
            try {
                OnCloseSession();
            } catch (...) {
            }
        }
        // Has to precede the reset of r, without which the save would return at once.
        SaveWorkerSettings();
        r.reset();
    }
    // From here on the global list pointers are null, so code that runs later must not dereference
    // them.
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
