#pragma once
// The program's start: the data module and the windows that live for the run, the command line
// over the registry settings, the log directory and file, the identity and its version gate, the
// opening log lines, the sign-in, the status labels and the event loop.

#include <QString>
#include <QStringList>

#include <functional>

class QApplication;

namespace lumo {

class TFMainLumo;

// Exit status of the process.
enum LumoExit : int {
    ExitNormal = 0,          // the event loop ended (the window was closed)
    ExitFailedStart = 1,     // version gate or sign-in failed
    ExitNoStartKeyword = 2,  // parameter 1 is neither "LUMO" nor "TRAX": nothing was done
};

struct LumoStartOptions {
    // The executable's file version ("17.0.0.1").
    QString fileVersion = QStringLiteral(LUMO_VERSION);
    // The sign-in; true when a session with a chosen role is open. Without one the start ends
    // as a failed sign-in does.
    std::function<bool()> runLogin;
    // Called with the shown main window before the event loop runs (tests, screenshots).
    std::function<void(TFMainLumo&)> beforeEventLoop;
    // Tells the operator why the program does not start: a line on standard error unless set.
    std::function<void(const QString&)> tellOperator;
};

// Runs the program with Args (item 0 the executable's path) and returns the exit status. A start
// that ends early says why on standard error: the usage line without the start keyword (nothing
// else is written), the log's texts and its path after a failed version gate or sign-in.
int LumoMain(QApplication& app, const QStringList& args, const LumoStartOptions& options = {});

}  // namespace lumo
