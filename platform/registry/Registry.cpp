#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace plat {

const QString TRegistry::RunKey =
    QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");

namespace {

const QString kMarker = QStringLiteral("X-Lumo-Command");

QStringList splitKey(const QString& key)
{
    return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// QSettings treats "/" and "\" as separators and folds nothing else; every segment is
// percent-encoded so that any character of a key or value name survives.
QString encodeName(const QString& name)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

QString decodeName(const QString& encoded) { return QUrl::fromPercentEncoding(encoded.toLatin1()); }

const QStringList& runKeyPath()
{
    static const QStringList p = splitKey(TRegistry::RunKey);
    return p;
}

bool samePathIgnoringCase(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].compare(b[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

// Escapes of the desktop-entry "string" type.
QString escapeDesktopString(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            out += c;
        }
    }
    // A leading blank would be lost by readers that trim the value.
    if (out.startsWith(QLatin1Char(' ')))
        out.replace(0, 1, QLatin1String("\\s"));
    return out;
}

QString unescapeDesktopString(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        QChar c = s[i];
        if (c == QLatin1Char('\\') && i + 1 < s.size()) {
            QChar n = s[++i];
            switch (n.unicode()) {
            case 's':
                out += QLatin1Char(' ');
                break;
            case 'n':
                out += QLatin1Char('\n');
                break;
            case 'r':
                out += QLatin1Char('\r');
                break;
            case 't':
                out += QLatin1Char('\t');
                break;
            case '\\':
                out += QLatin1Char('\\');
                break;
            default:
                out += c;
                out += n;
            }
        } else {
            out += c;
        }
    }
    return out;
}

// The value of Key in the [Desktop Entry] group, or a null string.
QString desktopEntryValue(const QString& fileName, const QString& key)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    bool inMain = false;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1Char('['))) {
            inMain = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMain)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || line.left(eq).trimmed() != key)
            continue;
        QString v = line.mid(eq + 1);
        while (v.startsWith(QLatin1Char(' ')))
            v.remove(0, 1);
        return unescapeDesktopString(v);
    }
    return {};
}

}  // namespace

TRegistry::TRegistry(RegRoot root) : root_(root) {}

TRegistry::~TRegistry() = default;

void TRegistry::setRootKey(RegRoot root)
{
    if (root == root_)
        return;
    closeKey();
    root_ = root;
    settings_.reset();
}

QString TRegistry::storageFile(RegRoot root)
{
    if (root == RegRoot::CurrentUser)
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
               + QStringLiteral("/lumo/registry.ini");
    QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    // The first entry is the user's own folder; the system folders follow it.
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    dirs.removeAll(user);
    const QString base = dirs.isEmpty() ? QStringLiteral("/etc/xdg") : dirs.first();
    return base + QStringLiteral("/lumo/registry.ini");
}

QString TRegistry::autostartDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/autostart");
}

QString TRegistry::autostartFile(const QString& valueName)
{
    return autostartDir() + QLatin1Char('/') + encodeName(valueName) + QStringLiteral(".desktop");
}

QString TRegistry::desktopExecLine(const QString& commandLine)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QStringList items;
    for (const QString& item : splitCommandLine(commandLine)) {
        bool quote = item.isEmpty();
        for (QChar c : item)
            if (reserved.contains(c))
                quote = true;
        QString arg;
        if (quote) {
            arg += QLatin1Char('"');
            for (QChar c : item) {
                if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
                    || c == QLatin1Char('\\'))
                    arg += QLatin1Char('\\');
                arg += c;
            }
            arg += QLatin1Char('"');
        } else {
            arg = item;
        }
        // "%" starts a field code of the launcher.
        arg.replace(QLatin1Char('%'), QLatin1String("%%"));
        items << arg;
    }
    return escapeDesktopString(items.join(QLatin1Char(' ')));
}

QString TRegistry::joinCommandLine(const QStringList& items)
{
    QStringList out;
    for (const QString& item : items) {
        const bool quote = item.isEmpty() || item.startsWith(QLatin1Char('"'))
                           || item.contains(QLatin1Char(' ')) || item.contains(QLatin1Char('\t'))
                           || item.contains(QLatin1Char('"'));
        if (!quote) {
            out << item;
            continue;
        }
        QString q = QStringLiteral("\"");
        for (QChar c : item) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
                q += QLatin1Char('\\');
            q += c;
        }
        out << q + QLatin1Char('"');
    }
    return out.join(QLatin1Char(' '));
}

QStringList TRegistry::splitCommandLine(const QString& commandLine)
{
    QStringList items;
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype i = 0;
    const qsizetype n = commandLine.size();
    while (i < n) {
        while (i < n && blank(commandLine[i]))
            ++i;
        if (i == n)
            break;
        QString item;
        if (commandLine[i] == QLatin1Char('"')) {
            for (++i; i < n && commandLine[i] != QLatin1Char('"'); ++i) {
                if (commandLine[i] == QLatin1Char('\\') && i + 1 < n
                    && (commandLine[i + 1] == QLatin1Char('"')
                        || commandLine[i + 1] == QLatin1Char('\\')))
                    ++i;
                item += commandLine[i];
            }
            ++i;  // the closing quote
        }
        while (i < n && !blank(commandLine[i]))
            item += commandLine[i++];
        items << item;
    }
    return items;
}

QSettings& TRegistry::store() const
{
    if (!settings_) {
        const QString file = storageFile(root_);
        QDir().mkpath(QFileInfo(file).absolutePath());
        settings_ = std::make_unique<QSettings>(file, QSettings::IniFormat);
    }
    return *settings_;
}

QString TRegistry::groupPath(const QStringList& path) const
{
    QStringList enc;
    for (const QString& s : path)
        enc << encodeName(s);
    return enc.join(QLatin1Char('/'));
}

bool TRegistry::isRunKey() const
{
    return root_ == RegRoot::CurrentUser && samePathIgnoringCase(path_, runKeyPath());
}

static QStringList resolve(const QString& key, bool open, const QStringList& current)
{
    QStringList p = (key.startsWith(QLatin1Char('\\')) || !open) ? QStringList{} : current;
    p += splitKey(key);
    return p;
}

bool TRegistry::keyExists(const QString& key) const
{
    const QStringList p = resolve(key, open_, path_);
    if (p.isEmpty())
        return true;
    if (root_ == RegRoot::CurrentUser && samePathIgnoringCase(p, runKeyPath()))
        return true;
    QSettings& s = store();
    s.sync();
    s.beginGroup(groupPath(p));
    const bool exists = !s.allKeys().isEmpty();
    s.endGroup();
    return exists;
}

bool TRegistry::openKey(const QString& key, bool canCreate)
{
    const QStringList p = resolve(key, open_, path_);
    if (!canCreate && !keyExists(key))
        return false;
    path_ = p;
    open_ = true;
    readOnly_ = false;
    return true;
}

bool TRegistry::openKeyReadOnly(const QString& key)
{
    if (!keyExists(key))
        return false;
    path_ = resolve(key, open_, path_);
    open_ = true;
    readOnly_ = true;
    return true;
}

void TRegistry::closeKey()
{
    if (settings_)
        settings_->sync();
    open_ = false;
    readOnly_ = false;
    path_.clear();
}

bool TRegistry::valueExists(const QString& name) const
{
    if (!open_)
        return false;
    if (isRunKey())
        return !desktopEntryValue(autostartFile(name), kMarker).isNull();
    QSettings& s = store();
    s.beginGroup(groupPath(path_));
    const bool e = s.contains(encodeName(name));
    s.endGroup();
    return e;
}

QStringList TRegistry::valueNames() const
{
    QStringList names;
    if (!open_)
        return names;
    if (isRunKey()) {
        const QStringList files =
            QDir(autostartDir()).entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
        for (const QString& f : files) {
            const QString full = autostartDir() + QLatin1Char('/') + f;
            if (!desktopEntryValue(full, kMarker).isNull())
                names << decodeName(f.chopped(8));
        }
        return names;
    }
    QSettings& s = store();
    s.beginGroup(groupPath(path_));
    for (const QString& k : s.childKeys())
        names << decodeName(k);
    s.endGroup();
    return names;
}

QString TRegistry::readString(const QString& name) const
{
    if (!open_)
        throw ERegistryException(QStringLiteral("No key is open to read the value ") + name);
    if (isRunKey()) {
        const QString v = desktopEntryValue(autostartFile(name), kMarker);
        return v.isNull() ? QString(QLatin1String("")) : v;
    }
    QSettings& s = store();
    s.beginGroup(groupPath(path_));
    const QString v = s.value(encodeName(name)).toString();
    s.endGroup();
    return v;
}

QVariant TRegistry::readValue(const QString& name) const
{
    if (!open_)
        throw ERegistryException(QStringLiteral("No key is open to read the value ") + name);
    if (isRunKey()) {
        const QString v = desktopEntryValue(autostartFile(name), kMarker);
        return v.isNull() ? QVariant() : QVariant(v);
    }
    QSettings& s = store();
    s.beginGroup(groupPath(path_));
    const QVariant v = s.value(encodeName(name));
    s.endGroup();
    return v;
}

void TRegistry::requireWritable() const
{
    if (!open_)
        throw ERegistryException(QStringLiteral("No key is open"));
    if (readOnly_)
        throw ERegistryException(QStringLiteral("The key ") + currentPath()
                                 + QStringLiteral(" is open for reading only"));
}

void TRegistry::writeString(const QString& name, const QString& value)
{
    requireWritable();
    if (isRunKey()) {
        QDir().mkpath(autostartDir());
        QSaveFile f(autostartFile(name));
        if (!f.open(QIODevice::WriteOnly))
            throw ERegistryException(QStringLiteral("Cannot write ") + f.fileName());
        const QString text = QStringLiteral("[Desktop Entry]\n"
                                            "Type=Application\n"
                                            "Name=%1\n"
                                            "Exec=%2\n"
                                            "Terminal=false\n"
                                            "X-GNOME-Autostart-enabled=true\n"
                                            "%3=%4\n")
                                 .arg(escapeDesktopString(name), desktopExecLine(value), kMarker,
                                      escapeDesktopString(value));
        f.write(text.toUtf8());
        if (!f.commit())
            throw ERegistryException(QStringLiteral("Cannot write ") + f.fileName());
        return;
    }
    QSettings& s = store();
    s.beginGroup(groupPath(path_));
    s.setValue(encodeName(name), value);
    s.endGroup();
    s.sync();
    if (s.status() != QSettings::NoError)
        throw ERegistryException(QStringLiteral("Cannot write ") + s.fileName());
}

bool TRegistry::deleteValue(const QString& name)
{
    requireWritable();
    if (isRunKey()) {
        const QString file = autostartFile(name);
        if (desktopEntryValue(file, kMarker).isNull())
            return false;
        if (!QFile::remove(file))
            throw ERegistryException(QStringLiteral("Cannot delete ") + file);
        return true;
    }
    QSettings& s = store();
    s.beginGroup(groupPath(path_));
    const bool existed = s.contains(encodeName(name));
    s.remove(encodeName(name));
    s.endGroup();
    s.sync();
    if (s.status() != QSettings::NoError)
        throw ERegistryException(QStringLiteral("Cannot write ") + s.fileName());
    return existed;
}

}  // namespace plat
