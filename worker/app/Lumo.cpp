// The worker program: started with a start keyword, a database alias and its timing settings.

#include "foundation/signin/_login_db.h"
#include "worker/app/_LumoMain.h"
#include "worker/app/_LumoStart.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Without a display the toolkit would abort before the arguments are read.
    const QString platform =
        lumo::DisplaylessPlatform([](const char* name) { return qEnvironmentVariable(name); });
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform.toLatin1());
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    // The autostart entry repeats the command line; it needs the executable's full path.
    if (!args.isEmpty())
        args[0] = QCoreApplication::applicationFilePath();
    lumo::LumoStartOptions options;
    options.runLogin = lumo::SignIn;
    return lumo::LumoMain(app, args, options);
}
