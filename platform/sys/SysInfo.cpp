#include "platform/sys/SysInfo.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>
#include <QUrl>

#include <cstdlib>

namespace plat {

QString computerNameFrom(const QString& hostName)
{
    QString n = hostName.trimmed();
    const qsizetype dot = n.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        n.truncate(dot);
    return n.toUpper().left(15);
}

QString computerName() { return computerNameFrom(QSysInfo::machineHostName()); }

void parseKernelRelease(const QString& release, int& major, int& minor, int& build)
{
    major = minor = build = 0;
    static const QRegularExpression re(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const auto m = re.match(release);
    if (!m.hasMatch())
        return;
    major = m.captured(1).toInt();
    minor = m.captured(2).toInt();
    build = m.captured(3).toInt();
}

OsVersion osVersion()
{
    OsVersion v;
    const QString arch = QSysInfo::currentCpuArchitecture();
    v.is64 = arch.contains(QLatin1String("64"));
    parseKernelRelease(QSysInfo::kernelVersion(), v.major, v.minor, v.build);
    v.workstation = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
    v.description =
        QSysInfo::prettyProductName() + QStringLiteral(", kernel ") + QSysInfo::kernelVersion();
    return v;
}

QList<QSize> monitors()
{
    QList<QSize> out;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return out;
    for (const QScreen* s : QGuiApplication::screens())
        out << (s->size() * s->devicePixelRatio());
    return out;
}

void beep()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}

HourglassCursor::HourglassCursor()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        active_ = true;
    }
}

HourglassCursor::~HourglassCursor()
{
    if (active_)
        QGuiApplication::restoreOverrideCursor();
}

bool openDocument(const QString& fileOrLink)
{
    const QString t = fileOrLink.trimmed();
    if (t.isEmpty())
        return false;
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    QUrl url;
    if (scheme.match(t).hasMatch())
        url = QUrl(t, QUrl::StrictMode);
    else
        url = QUrl::fromLocalFile(QFileInfo(t).absoluteFilePath());
    if (!url.isValid())
        return false;
    return QDesktopServices::openUrl(url);
}

}  // namespace plat
