// The settings store keeps values per root and key, survives a new instance, refuses writes it
// cannot make, and turns the autostart key into desktop autostart entries.

#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using plat::ERegistryException;
using plat::RegRoot;
using plat::TRegistry;

namespace {

// The two XDG variables point at separate folders of one temporary directory, "home" for the
// current user and "etc" for the local machine, so the tests can tell the roots apart and never
// touch real settings. Most checks write through one TRegistry and read through another, which
// shows that the data went through storage. Run key values are the exception to the settings file:
// under the current user they become .desktop files in the autostart folder.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        qputenv("XDG_CONFIG_HOME", (tmp.path() + "/home").toUtf8());
        qputenv("XDG_CONFIG_DIRS", (tmp.path() + "/etc").toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CONFIG_DIRS");
    }
    // Gives an empty string for a file that cannot be opened as well as for an empty one, so a
    // check that some text is absent also holds when the file does not exist.
    static QString readFile(const QString& name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir tmp;
};

TEST_F(RegistryTest, ValuesSurviveANewInstanceAndKeepEveryCharacter)
{
    // Only the backslash separates keys: the slash in "STUDY/2" belongs to the name. The outer
    // backslashes are dropped from currentPath().
    const QString key = "\\Software\\Quorel\\LuMo\\STUDY/2 Příliš\\";
    // Each text would be changed by a store that trims, parses numbers, splits at separators or
    // decodes escapes without encoding them first: "07" must not become 7, nor "%41" become "A".
    const QStringList texts = {"",          "07",       "a=b; c", "line\nbreak",
                               "ěščřžýáíé", " padded ", "%41",    "x,y"};
    {
        TRegistry r;
        ASSERT_TRUE(r.openKey(key, true));
        EXPECT_EQ(r.currentPath(), "Software\\Quorel\\LuMo\\STUDY/2 Příliš");
        for (int i = 0; i < texts.size(); ++i)
            r.writeString(QString("V%1").arg(i), texts[i]);
        r.closeKey();
    }
    TRegistry r;
    ASSERT_TRUE(r.openKeyReadOnly(key));
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(r.valueExists(QString("V%1").arg(i)));
        EXPECT_EQ(r.readString(QString("V%1").arg(i)), texts[i]);
    }
    EXPECT_EQ(r.valueNames().size(), texts.size());
    EXPECT_FALSE(r.valueExists("Missing"));
    // A missing value reads the same as the stored empty text V0; valueExists() is what tells them
    // apart.
    EXPECT_EQ(r.readString("Missing"), "");
}

TEST_F(RegistryTest, RootsAndKeysAreSeparate)
{
    TRegistry cu(RegRoot::CurrentUser);
    ASSERT_TRUE(cu.openKey("\\Software\\Quorel\\LuMo\\A\\", true));
    cu.writeString("Temporary", "user");
    cu.closeKey();
    ASSERT_TRUE(cu.openKey("\\Software\\Quorel\\LuMo\\B", true));
    cu.writeString("Temporary", "other alias");

    TRegistry lm(RegRoot::LocalMachine);
    // The key exists under the other root only, and opening it for reading must not create it
    // here.
    EXPECT_FALSE(lm.openKeyReadOnly("\\Software\\Quorel\\LuMo\\A\\"));
    ASSERT_TRUE(lm.openKey("\\Software\\Quorel\\LuMo\\A\\", true));
    lm.writeString("Temporary", "machine");
    EXPECT_NE(TRegistry::storageFile(RegRoot::CurrentUser),
              TRegistry::storageFile(RegRoot::LocalMachine));
    EXPECT_TRUE(TRegistry::storageFile(RegRoot::LocalMachine).startsWith(tmp.path() + "/etc/"));

    // The default root is the current user. Both writers are still alive and lm still has its key
    // open, so written values are visible to other instances without waiting for closeKey().
    TRegistry check;
    ASSERT_TRUE(check.openKeyReadOnly("\\Software\\Quorel\\LuMo\\A"));
    EXPECT_EQ(check.readString("Temporary"), "user");
    // Changing the root drops the open key, so the path has to be opened again before the next
    // read.
    check.setRootKey(RegRoot::LocalMachine);
    EXPECT_FALSE(check.hasOpenKey());
    ASSERT_TRUE(check.openKeyReadOnly("\\Software\\Quorel\\LuMo\\A"));
    EXPECT_EQ(check.readString("Temporary"), "machine");
}

TEST_F(RegistryTest, RelativePathsMissingKeysAndReadOnlyKeys)
{
    TRegistry r;
    EXPECT_FALSE(r.openKey("\\Software\\Nowhere", false));
    EXPECT_FALSE(r.openKeyReadOnly("\\Software\\Nowhere"));
    // After the two failed opens no key is open, and access raises instead of returning an empty
    // text.
    EXPECT_THROW(r.readString("x"), ERegistryException);
    EXPECT_THROW(r.writeString("x", "y"), ERegistryException);

    ASSERT_TRUE(r.openKey("\\Software\\Quorel", true));
    // Without a leading backslash the path continues from the open key; with one, as in the calls
    // further down, it starts at the root.
    ASSERT_TRUE(r.openKey("LuMo\\X", true));
    EXPECT_EQ(r.currentPath(), "Software\\Quorel\\LuMo\\X");
    r.writeString("HStop", "2");
    r.closeKey();

    ASSERT_TRUE(r.openKeyReadOnly("\\Software\\Quorel\\LuMo\\X"));
    EXPECT_THROW(r.writeString("HStop", "3"), ERegistryException);
    EXPECT_THROW(r.deleteValue("HStop"), ERegistryException);
    EXPECT_EQ(r.readString("HStop"), "2");
    // A parent key exists through its sub-keys.
    EXPECT_TRUE(r.keyExists("\\Software\\Quorel\\LuMo"));

    // Opening without the create flag succeeds because HStop still holds the key in place, and it
    // replaces the read-only access with a writable one.
    ASSERT_TRUE(r.openKey("\\Software\\Quorel\\LuMo\\X", false));
    EXPECT_TRUE(r.deleteValue("HStop"));
    EXPECT_FALSE(r.deleteValue("HStop"));
    EXPECT_FALSE(r.valueExists("HStop"));
    // Removing the last value removed the key as well: a key lasts only as long as there is
    // something in it.
    EXPECT_FALSE(r.keyExists("\\Software\\Quorel\\LuMo\\X"));
}

TEST_F(RegistryTest, AWriteThatCannotBeStoredRaises)
{
    // A plain file where the store's folder should be: nothing can be written below it.
    QDir().mkpath(tmp.path() + "/home");
    QFile blocker(tmp.path() + "/home/lumo");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    TRegistry r;
    // Opening with the create flag succeeds even here, so a true result does not promise that
    // values can be stored; the error comes with the first write.
    ASSERT_TRUE(r.openKey("\\Software\\Quorel\\LuMo\\A", true));
    EXPECT_THROW(r.writeString("HStop", "1"), ERegistryException);
}

TEST_F(RegistryTest, TheRunKeyIsKeptAsAutostartEntries)
{
    // The trailing blanks are part of the value and must be read back, yet the Exec line below
    // ends at STUDY, so Exec alone is not enough to rebuild the value.
    const QString data = "/opt/lumo/bin/lumo LUMO STUDY       ";  // nine items, the last ones empty
    TRegistry r;
    ASSERT_TRUE(r.openKey(TRegistry::RunKey, true));
    r.writeString("LuMo_STUDY", data);

    const QString file = tmp.path() + "/home/autostart/LuMo_STUDY.desktop";
    ASSERT_EQ(TRegistry::autostartFile("LuMo_STUDY"), file);
    const QString text = readFile(file);
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_TRUE(text.contains("\nName=LuMo_STUDY\n"));
    EXPECT_TRUE(text.contains("\nExec=/opt/lumo/bin/lumo LUMO STUDY\n"));

    TRegistry again;
    // The path in lower case must reach the entries that were written through RunKey.
    ASSERT_TRUE(again.openKeyReadOnly("\\software\\microsoft\\windows\\currentversion\\run"));
    EXPECT_TRUE(again.valueExists("LuMo_STUDY"));
    EXPECT_EQ(again.readString("LuMo_STUDY"), data);
    EXPECT_EQ(again.valueNames(), QStringList{"LuMo_STUDY"});
    // Nothing of it goes into the settings file.
    EXPECT_FALSE(readFile(TRegistry::storageFile(RegRoot::CurrentUser)).contains("LuMo_STUDY"));

    ASSERT_TRUE(r.deleteValue("LuMo_STUDY"));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(r.deleteValue("LuMo_STUDY"));

    // Under the local-machine root the same path is an ordinary key.
    TRegistry lm(RegRoot::LocalMachine);
    // The entry was deleted just above, so finding the file again would mean that this write had
    // created it.
    ASSERT_TRUE(lm.openKey(TRegistry::RunKey, true));
    lm.writeString("LuMo_STUDY", data);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(RegistryTest, AnotherProgramsDesktopFileIsNotAValue)
{
    QDir().mkpath(TRegistry::autostartDir());
    QFile f(TRegistry::autostartDir() + "/other.desktop");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Desktop Entry]\nType=Application\nExec=other\n");
    f.close();
    TRegistry r;
    ASSERT_TRUE(r.openKey(TRegistry::RunKey, true));
    // The folder and the .desktop ending are not enough to make a file a value. Deleting by its
    // name must report false and leave the file on disk.
    EXPECT_TRUE(r.valueNames().isEmpty());
    EXPECT_FALSE(r.valueExists("other"));
    EXPECT_FALSE(r.deleteValue("other"));
    EXPECT_TRUE(QFile::exists(f.fileName()));
}

// Two layers of escaping add up. Inside double quotes a backslash goes before $, " and \, and then
// each backslash is doubled for the desktop file's own string format. So A$B becomes "A\$B" and
// then "A\\$B", and a single backslash ends up as four. A percent sign is doubled because the
// launcher reads it as the start of a field code; that alone needs no quotes.
TEST(DesktopExecLine, QuotesWhatTheLauncherWouldInterpret)
{
    struct Case {
        const char* commandLine;
        const char* exec;
    } cases[] = {
        {"/usr/bin/lumo LUMO STUDY", "/usr/bin/lumo LUMO STUDY"},
        {"/usr/bin/lumo LUMO STUDY  ", "/usr/bin/lumo LUMO STUDY"},
        {"/usr/bin/lumo LUMO A$B", "/usr/bin/lumo LUMO \"A\\\\$B\""},
        {"/usr/bin/lumo LUMO 100%", "/usr/bin/lumo LUMO 100%%"},
        {"/usr/bin/lumo LUMO #x", "/usr/bin/lumo LUMO \"#x\""},
        {"/usr/bin/lumo LUMO C:\\logs\\", "/usr/bin/lumo LUMO \"C:\\\\\\\\logs\\\\\\\\\""},
        {"/usr/bin/lumo LUMO a\"b", "/usr/bin/lumo LUMO \"a\\\\\"b\""},
        // Empty items keep their places.
        {"/usr/bin/lumo LUMO DEMO log \"\" \"\" 1 T", "/usr/bin/lumo LUMO DEMO log \"\" \"\" 1 T"},
        {"/usr/bin/lumo LUMO \"my logs\"", "/usr/bin/lumo LUMO \"my logs\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TRegistry::desktopExecLine(QString::fromUtf8(c.commandLine)),
                  QString::fromUtf8(c.exec))
            << c.commandLine;
}

TEST(CommandLine, JoinedAndSplitAgainEveryItemKeepsItsPlace)
{
    // Empty items have to be written as "". In the first line, dropping the three empty ones would
    // move "1" from eighth to fifth place. The third line mixes blanks, a tab, quotes and a
    // trailing backslash, where a quote or backslash could be taken for syntax. The empty list
    // must come back as no items, not as one empty item.
    const QStringList lines[] = {
        {"/usr/bin/lumo", "LUMO", "DEMO", "log", "", "", "", "1", "T"},
        {"/usr/bin/lumo", "", ""},
        {"/opt/my lumo/lumo", "LUMO", "A B", "C:\\logs\\", "\"x\"", "a\"b", "\\\"", "\ttab"},
        {"lumo"},
        {},
    };
    for (const QStringList& items : lines) {
        const QString joined = TRegistry::joinCommandLine(items);
        EXPECT_EQ(TRegistry::splitCommandLine(joined), items) << joined.toStdString();
    }
    // Quotes appear only where they are needed: the backslash in C:\x stays single and unquoted.
    EXPECT_EQ(TRegistry::joinCommandLine({"/usr/bin/lumo", "LUMO", "", "my logs", "C:\\x"}),
              "/usr/bin/lumo LUMO \"\" \"my logs\" C:\\x");
    // A value of the older form, joined by single blanks, still reads as it did.
    EXPECT_EQ(TRegistry::splitCommandLine("/usr/bin/lumo LUMO STUDY      "),
              (QStringList{"/usr/bin/lumo", "LUMO", "STUDY"}));
}

}  // namespace
