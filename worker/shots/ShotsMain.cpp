// Pictures of every window of the build: the program starts as the worker does (its command line
// after the folder), signs in, renders each window into the folder as PNG and closes.
//
//     lumo_shots FOLDER LUMO <alias> [the worker's other parameters]

#include "foundation/signin/_login_db.h"
#include "worker/app/_LumoMain.h"
#include "worker/shots/_Shots.h"
#include "worker/window/_Lumo.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: lumo_shots FOLDER LUMO <alias> [parameters]\n");
        return 2;
    }
    const QString folder = args.takeAt(1);
    args[0] = QCoreApplication::applicationFilePath();

    int failures = 0;
    lumo::LumoStartOptions options;
    options.runLogin = lumo::SignIn;
    options.beforeEventLoop = [&](lumo::TFMainLumo& w) {
        QStringList failed;
        for (const QString& file : lumo::RenderWindowShots(w, folder, &failed))
            std::printf("%s\n", qPrintable(file));
        for (const QString& name : failed)
            std::fprintf(stderr, "not rendered: %s\n", qPrintable(name));
        failures = static_cast<int>(failed.size());
        // The window closes as its close button does: settings saved, the session signed off.
        QTimer::singleShot(0, &w, [&w] { w.close(); });
    };
    const int status = lumo::LumoMain(app, args, options);
    return status != lumo::ExitNormal ? status : (failures > 0 ? 3 : 0);
}
