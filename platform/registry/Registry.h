#pragma once
// Key/value settings store with the behaviour of a registry: two roots (current user, local
// machine), keys named by "\"-separated paths, string values.
//
// Storage: one INI file per root, written through QSettings:
//   current user:  $XDG_CONFIG_HOME/lumo/registry.ini (usually ~/.config/lumo/registry.ini)
//   local machine: the first of $XDG_CONFIG_DIRS (usually /etc/xdg) + /lumo/registry.ini
// Key and value names are case-sensitive. A key exists while it holds a value or a sub-key; a
// key created by openKey() and left empty is open but not stored.
//
// The current user's key RunKey ("\Software\Microsoft\Windows\CurrentVersion\Run") is where a
// program asks to be started after the user logs in. Its values are kept as XDG autostart
// entries instead: the value N is the file $XDG_CONFIG_HOME/autostart/N.desktop whose Exec line
// is the value's command line; deleting the value deletes the file.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <stdexcept>

class QSettings;

namespace plat {

enum class RegRoot { CurrentUser, LocalMachine };

class ERegistryException : public std::runtime_error {
public:
    explicit ERegistryException(const QString& message) : std::runtime_error(message.toStdString())
    {}
};

class TRegistry {
public:
    static const QString RunKey;

    explicit TRegistry(RegRoot root = RegRoot::CurrentUser);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    RegRoot rootKey() const { return root_; }
    // Changing the root closes the open key.
    void setRootKey(RegRoot root);

    // Opens Key for reading and writing; a path that begins with "\" starts at the root, any
    // other path is relative to the key already open. With canCreate a missing key is created,
    // otherwise opening a missing key fails. Returns whether the key is open.
    bool openKey(const QString& key, bool canCreate);
    // Opens an existing key for reading only.
    bool openKeyReadOnly(const QString& key);
    void closeKey();
    bool hasOpenKey() const { return open_; }
    // The open key's path without leading or trailing "\" (empty for the root itself).
    QString currentPath() const { return path_.join('\\'); }

    bool keyExists(const QString& key) const;
    bool valueExists(const QString& name) const;
    QStringList valueNames() const;
    // The value's text; empty when the value does not exist. Throws ERegistryException when no
    // key is open.
    QString readString(const QString& name) const;
    // The value as the store keeps it: a text for a string value (a number is kept as its decimal
    // text), another type for data of another kind (binary data, a list); invalid when the value
    // does not exist. Throws ERegistryException when no key is open.
    QVariant readValue(const QString& name) const;
    // Throws ERegistryException when no key is open, the key is read-only or the store cannot be
    // written.
    void writeString(const QString& name, const QString& value);
    // True when the value existed and is gone. Throws like writeString.
    bool deleteValue(const QString& name);

    // The file that holds a root's keys.
    static QString storageFile(RegRoot root);
    // The folder of the autostart entries.
    static QString autostartDir();
    // The file an autostart value of that name is kept in.
    static QString autostartFile(const QString& valueName);
    // The Exec line of a desktop entry that runs the command line (splitCommandLine): every item
    // keeps its position, an empty one as "", and items with characters the desktop-entry format
    // reserves are quoted.
    static QString desktopExecLine(const QString& commandLine);

    // A command line as one text, as an autostart value holds it: the items separated by single
    // blanks; an item that is empty, holds a blank, a tab or a double quote, or begins with a
    // double quote is written in double quotes, with \ for a backslash and \" for a double quote
    // inside them.
    static QString joinCommandLine(const QStringList& items);
    // The items of such a text. Runs of blanks separate items; an item that begins with a double
    // quote runs to the closing one (so "" is an empty item), any other to the next blank.
    static QStringList splitCommandLine(const QString& commandLine);

private:
    bool isRunKey() const;
    QString groupPath(const QStringList& path) const;
    QSettings& store() const;
    void requireWritable() const;

    RegRoot root_;
    bool open_ = false;
    bool readOnly_ = false;
    QStringList path_;
    mutable std::unique_ptr<QSettings> settings_;
};

}  // namespace plat
