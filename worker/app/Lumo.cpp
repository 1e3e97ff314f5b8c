// The worker program: started with a start keyword, a database alias and its timing settings.

#include "foundation/signin/_login_db.h"
#include "worker/app/_LumoMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    // The autostart entry repeats the command line; it needs the executable's full path.
    if (!args.isEmpty())
        args[0] = QCoreApplication::applicationFilePath();
    lumo::LumoStartOptions options;
    options.runLogin = lumo::SignIn;
    return lumo::LumoMain(app, args, options);
}
