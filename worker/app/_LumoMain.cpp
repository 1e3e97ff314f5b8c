/*
 * Takes one start of the worker from its arguments to the end of the event loop. The long-lived
 * objects are built first, then the arguments are checked and turned into the shared globals for
 * the log, the work directory and the check mode. The window's fields go out, take the command
 * line's values and come back before the identity check and the sign-in. A failure in either of
 * those two ends in one lambda that reports what the log gained since the start. Once signed in,
 * the function fills the labels, ties the termination signals to the window and runs the loop.
 */
#include "worker/app/_LumoMain.h"

#include "forms/navigation/_notysek_form.h"
#include "forms/navigation/_okna_form.h"
#include "forms/navigation/_skok_form.h"
#include "foundation/catalog/_Num.h"
#include "foundation/codelist/_Num_form.h"
#include "foundation/messages/_Message.h"
#include "foundation/messages/_Zprava.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/session/_SessionRec.h"
#include "foundation/signin/_Verze.h"
#include "foundation/util/_PROC_ui.h"
#include "worker/app/_LumoStart.h"
#include "worker/app/_Signals.h"
#include "worker/mail/_Mailovani.h"
#include "worker/window/_Lumo.h"

#include "platform/sys/SysInfo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>

#include <cstdio>
#include <memory>

namespace lumo {

namespace {

// How long the windows' hints stay on the screen.
constexpr int kHintHidePause = 7000;

// The log's size now, so that a failed start can show what it wrote after it.
qint64 logSize(const QString& file) { return QFileInfo(file).size(); }

// The log's text from Offset on.
QString logFrom(const QString& file, qint64 offset)
{
    QFile f(file);
    // A log that cannot be opened gives an empty text; the failure report then still names the
    // log's path.
    if (!f.open(QIODevice::ReadOnly) || !f.seek(offset))
        return {};
    return QString::fromUtf8(f.readAll());
}

}  // namespace

int LumoMain(QApplication& app, const QStringList& args, const LumoStartOptions& options)
{
    // Set before the windows and modules exist, so that code run while they are created can
    // already read it.
    ProgramArgs = args;
    const auto tell = [&options](const QString& line) {
        if (options.tellOperator)
            options.tellOperator(line);
        else
            std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    };

    plat::beep();

    // Created in this order; all live until the program ends.
    auto conn = std::make_unique<TConn>(QString::fromUtf16(kDefaultAlias));
    auto mainWindow = std::make_unique<TFMainLumo>();
    CreateZprava();
    // The guards tie the global windows to this scope: each early return below destroys them too,
    // in reverse order of creation.
    struct ZpravaGuard {
        ~ZpravaGuard() { DestroyZprava(); }
    } zpravaGuard;
    CreateFSkok();
    CreateFNotysek();
    CreateFOkna();
    struct NavigationGuard {
        ~NavigationGuard()
        {
            DestroyFOkna();
            DestroyFNotysek();
            DestroyFSkok();
        }
    } navigationGuard;
    CreateFNum();  // the code-list picker
    struct PickerGuard {
        ~PickerGuard() { DestroyFNum(); }
    } pickerGuard;
    // It holds a pointer into conn; being declared later it is destroyed first, so the pointer
    // stays valid for its whole life.
    auto maily = std::make_unique<TMaily>(&conn->DB);  // the e-mail data module comes last

    if (!IsStartKeyword(args)) {
        tell(UsageText());
        return ExitNoStartKeyword;
    }

    DebugMode = IsDiagnosticStart(args);
    RequireProgramSession().SetServer(ServerAlias(args, QString::fromUtf16(kDefaultAlias)));

    const QString exeDir = QFileInfo(args.value(0)).absolutePath();
    LogDir = FormLogDir(exeDir, args, [](const QString& d) { return QFileInfo(d).isDir(); });
    WorkDir = WorkDirFor(LogDir);
    LogFileName = LogFileNameFor(LogDir, args);
    // Must be taken before the first write of this start. A log that does not exist yet counts as
    // size 0, so the report then covers the whole file.
    const qint64 logStart = logSize(LogFileName);
    const auto failedStart = [&](const QString& cause = {}) {
        for (const QString& line :
             StartFailureReport(logFrom(LogFileName, logStart), LogFileName, cause))
            tell(QStringLiteral("lumo: ") + line);
        return ExitFailedStart;
    };

    // A round trip through plain values: a parameter that is absent or not accepted leaves the
    // window's text as it was. CheckMode is changed in the same call.
    WorkerFields f = mainWindow->fields();
    ApplyCommandLine(args, f, CheckMode);
    mainWindow->setFields(f);

    if (!InitProgram(
            RequireProgramSession().Server(), QChar(kThisAppKind),
            [](const QString& m) { ShowMessageBox(m); }, options.fileVersion))
        return failedStart();

    plat::beep();
    WriteLogLine(LogFileName, QString());
    WriteLogLine(LogFileName, QStringLiteral("Program spuštěn. Verze ") + ProgramVersion);

    // Without a stored password the sign-in needs its window, which nobody may be there to see.
    const QString cause = SessionPassword.isEmpty() && !CanShowWindows()
                              ? NoSignInWindowCause(Param(args, 2))
                              : QString();
    // The cause was worked out before this call, from the password as it stood then. It reaches
    // the report only when the sign-in fails.
    if (!options.runLogin || !options.runLogin()) {
        WriteLogLine(LogFileName, QStringLiteral("Selhání při přihlašování"));
        return failedStart(cause);
    }

    LastParamsLoad = QDateTime::currentDateTime();
    // The end of the session when the window closes: the session record signed off and the
    // code-list service's session closed (its caches, the bindings, the picker's column lists).
    mainWindow->OnCloseSession = [] { CloseSession(); };
    WriteLogLine(LogFileName, QStringLiteral("Připojeno k databázi ") + Param(args, 2));
    mainWindow->LDatabase->setText(DatabaseLabelText(args));
    mainWindow->LDatabase->setToolTip(DatabaseLabelText(args));
    mainWindow->LKontrola->setText(CheckModeLabelText(CheckMode));
    mainWindow->LCesta->setText(LogPathLabelText(LogDir));
    mainWindow->LCesta->setToolTip(LogDir);
    SetHintHidePause(kHintHidePause);

    // Declared after the window, so the previous signal actions are back before the window is
    // destroyed. Both signals take the same way out as a user closing the window, the session's
    // end included.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, mainWindow.get(),
                     [w = mainWindow.get()](int) { w->close(); });

    mainWindow->show();
    mainWindow->activateWindow();
    {
        plat::HourglassCursor busy;
        mainWindow->Gauge->setValue(20);
        // Lets the shown window and its gauge paint before the remaining work holds up the event
        // loop.
        QApplication::processEvents();
        FOkna()->AddWindow(QStringLiteral("Skok"), FSkok());
        FOkna()->AddWindow(QStringLiteral("Notýsek"), FNotysek());
        mainWindow->Gauge->setValue(100);
    }
    mainWindow->Gauge->hide();

    if (options.beforeEventLoop)
        options.beforeEventLoop(*mainWindow);
    // The loop's own result is dropped: a start that got this far ends with ExitNormal.
    app.exec();
    return ExitNormal;
}

}  // namespace lumo
