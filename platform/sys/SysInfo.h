#pragma once
// System information and the desktop shell: the workstation's name, the operating system, the
// monitors, the beep, the busy cursor and opening a document or link.

#include <QList>
#include <QSize>
#include <QString>

namespace plat {

// The workstation's name as the programs compare it: the host name without its domain, in upper
// case, at most 15 characters.
QString computerName();
// The same rule over a given host name.
QString computerNameFrom(const QString& hostName);

struct OsVersion {
    bool workstation = false;  // a desktop session is present (a display), not a headless server
    bool is64 = false;         // 64-bit processor architecture
    int major = 0, minor = 0, build = 0;             // kernel release numbers
    int servicePackMajor = 0, servicePackMinor = 0;  // always 0 here
    QString description;  // e.g. "Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64"
};
OsVersion osVersion();
// The leading numbers of a kernel release text such as "6.1.0-18-amd64" (missing ones are 0).
void parseKernelRelease(const QString& release, int& major, int& minor, int& build);

// Size in pixels of each monitor, in the order the windowing system lists them; empty without a
// GUI application.
QList<QSize> monitors();

// The system's default beep (nothing without a GUI application).
void beep();

// Shows the busy cursor while it lives (nothing without a GUI application).
class HourglassCursor {
public:
    HourglassCursor();
    ~HourglassCursor();
    HourglassCursor(const HourglassCursor&) = delete;
    HourglassCursor& operator=(const HourglassCursor&) = delete;

private:
    bool active_ = false;
};

// Opens a file with the desktop's default application, or a link (a text with a scheme of two
// or more letters, such as "https:" or "mailto:") with the desktop's handler. Never goes through
// a command interpreter. False when there is nothing to open or the desktop refused.
bool openDocument(const QString& fileOrLink);

}  // namespace plat
