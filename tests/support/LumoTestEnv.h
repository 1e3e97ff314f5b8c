#pragma once
// Scaffolding shared by the Qt-side tests: the one application object of a test process and the
// log reader.

#include <QString>
#include <QStringList>

#include <memory>
#include <string>

namespace lumo::test {

// The application object of a suite (QCoreApplication, or QApplication where widgets are made).
// Qt keeps argc and argv for the application's lifetime, so they live in static storage; one
// application exists at a time.
template <class App>
std::unique_ptr<App> makeApp(const char* programName)
{
    static std::string name;
    static int argc = 1;
    static char* argv[] = {nullptr, nullptr};
    name = programName;
    argc = 1;
    argv[0] = name.data();
    return std::make_unique<App>(argc, argv);
}

// The lines of a log file without their time stamps ("" list when the file is not there).
QStringList logTexts(const QString& path);
// The whole text of a file ("" when it is not there).
QString fileText(const QString& path);

}  // namespace lumo::test
