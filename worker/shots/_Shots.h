#pragma once
// Pictures of every window of the build, rendered without a display, so that anybody can look at
// the windows as the program draws them: the main window as the running program shows it, the
// sign-in window in its two phases, the message window and the picture message window in their
// kinds. A window that later work adds to the build gets an entry in ShotWindows.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

namespace lumo {

class TFMainLumo;

// One picture: the file's name (without ".png") and how the window is put into the state shown.
struct TShotWindow {
    using Shoot = std::function<void(QWidget& window)>;
    QString name;
    // Puts the window into its state, calls Shoot with it and puts it back (or frees it).
    std::function<void(const Shoot& shoot)> render;
};

// Every window of the build, the main window first.
std::vector<TShotWindow> ShotWindows(TFMainLumo& mainWindow);

// The window as drawn on the screen (its layout settled), saved as PNG. True when written.
bool SaveWindowShot(QWidget& window, const QString& file);

// Renders every window of ShotWindows into Folder (created when missing) and returns the files
// written; a window that could not be saved is named in Failed.
QStringList RenderWindowShots(TFMainLumo& mainWindow, const QString& folder,
                              QStringList* failed = nullptr);

}  // namespace lumo
