/*
 * Answers questions about how the program was started and where it runs, and offers small helpers
 * for version text, news pages, folders and text output. The mode functions combine command line
 * words with the developer login and global flags, and documentation mode overrides the test
 * environment. Writing text shares one global failure flag, so an error in one file also stops
 * later writes to others until the flag is cleared.
 */
#include "foundation/util/_PROC_env.h"

#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_InitSession.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/util/_StrUtil.h"

#include "platform/sys/SysInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace lumo {

// --- command line and developer switches ---------------------------------------------------------

bool ParamPresent(const QString& name, const QStringList& arguments)
{
    // The whole argument has to match apart from case: "doku" counts as DOKU, but "-DOKU" does
    // not.
    for (const QString& argument : arguments) {
        if (argument.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool ParamPresent(const QString& name)
{
    // The instance is checked first because the arguments can only be read once the application
    // object exists; before that the answer is false.
    return QCoreApplication::instance() && ParamPresent(name, QCoreApplication::arguments());
}

bool DocumentationMode() { return ParamPresent(u"DOKU"_s) && IsDeveloperLogin(); }

bool DocumentationModeTwin() { return DocumentationMode(); }

bool IsTestEnvironment()
{
    // DebugMode counts only together with a developer login, while TestInstallation is enough by
    // itself.
    return (TestInstallation || (IsDeveloperLogin() && DebugMode)) && !DocumentationMode();
}

bool RecordsServiceOutage(const QString& /*faculty*/, bool /*raise*/) { return false; }

// --- workstation and program ---------------------------------------------------------------------

QString ComputerName() { return plat::computerName(); }

QString FileVersionTextOf(const QString& version)
{
    const QStringList parts = version.trimmed().split(u'.');
    int numbers[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).toInt(&ok, 10);
        if (!ok) {
            if (i == 0)
                return {};
            numbers[i] = 0;
            break;
        }
    }
    return u"%1.%2.%3.%4"_s.arg(numbers[0]).arg(numbers[1]).arg(numbers[2]).arg(numbers[3]);
}

QString FileVersionText() { return FileVersionTextOf(QStringLiteral(LUMO_VERSION)); }

// The table is created on the first call and handed out by reference, so what a caller adds is
// what OpenNewsPage later finds.
QHash<QChar, QString>& NewsPageAddresses()
{
    static QHash<QChar, QString> addresses;
    return addresses;
}

void OpenNewsPage(QChar letter)
{
    // A letter without an entry yields empty text, and then nothing is opened.
    const QString address = NewsPageAddresses().value(letter);
    if (!address.isEmpty())
        ShellOpen(address);
}

// --- folders and files ---------------------------------------------------------------------------

bool ForceFolderPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).isDir())
        return true;
    // mkpath also creates missing parents. The folder is looked up again afterwards, so true means
    // that it really exists.
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}

void WriteTextLine(QIODevice& file, const QString& text, bool newLine)
{
    // After one failure further calls return silently, so a long output brings up one message and
    // not one for every line.
    if (FileWriteFailed)
        return;
    const QByteArray bytes = (newLine ? text + u"\r\n"_s : text).toUtf8();
    // Sizes are compared in bytes after the UTF-8 conversion, as an accented letter takes more
    // than one; a partial write counts as a failure.
    bool ok = file.isWritable() && file.write(bytes) == bytes.size();
    if (ok && !newLine) {
        // Text without a line end is flushed at once, so an unfinished line already reaches the
        // file; devices that are not files have no flush and are left alone.
        if (auto* f = qobject_cast<QFileDevice*>(&file))
            ok = f->flush();
    }
    if (!ok) {
        // The flag is set before the message, so a write attempted while the message is showing
        // returns at once.
        FileWriteFailed = true;
        ShowMessageBox(QString::fromUtf16(kFileWriteFailed));
    }
}

}  // namespace lumo
