// The user profile in memory: names under a prefix, the removal of a prefix's values, and the
// calls that need no database; the registry reader over the settings store.

#include "foundation/signin/_Eprofil.h"

#include "platform/db/OraQuery.h"
#include "platform/registry/Registry.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

// Checks the parts of TExeProfil that work without a database, and ReadRegistryText over a
// settings store in a temporary directory. The helper here lists the entry names in their stored
// order, so a test can compare the layout of the list as well as single lookups. The prefix is
// state of the profile object: once set, it changes how later writes, reads and removals interpret
// a name, until it is set to an empty string again.
QStringList names(const TExeProfil& p)
{
    QStringList out;
    for (int i = 0; i < p.Count(); ++i)
        out << p.Name(i);
    return out;
}

TEST(Profile, ValuesWithoutAPrefix)
{
    TExeProfil p;
    p.UlozHodnotu(u"Sirka"_s, u"640"_s);
    p.UlozHodnotu(u"Nazev"_s, u"okno"_s);
    p.UlozHodnotu(u"SIRKA"_s, u"800"_s);  // the same name in another case replaces the value
    // The replaced entry keeps its first spelling and its place: one Sirka, still at index 0, now
    // holding 800.
    EXPECT_EQ(names(p), (QStringList{u"Sirka"_s, u"Nazev"_s}));
    EXPECT_EQ(p.VratHodnotu(u"sirka"_s), u"800"_s);
    EXPECT_EQ(p.VratHodnotu(u"Chybi"_s), QString());
    EXPECT_EQ(p.HodnotaInt(u"Sirka"_s, 7), 800);
    // Text that is not a number yields the caller's default, just as a missing name does.
    EXPECT_EQ(p.HodnotaInt(u"Nazev"_s, 7), 7);
    EXPECT_EQ(p.HodnotaInt(u"Chybi"_s, -3), -3);
}

TEST(Profile, ValuesUnderAPrefixAreMarkedAndReadUnderIt)
{
    TExeProfil p;
    p.UlozHodnotu(u"Volne"_s, u"1"_s);
    p.SetPrefix(u"Grid"_s);
    p.UlozHodnotu(u"Sirka"_s, u"10"_s);
    p.UlozHodnotu(u"Vyska"_s, u"20"_s);
    // The first write under the prefix also adds a marker entry "Grid-" with the value "@"; the
    // second write adds no further marker. The names are stored in full, as "Grid-Sirka".
    EXPECT_EQ(names(p), (QStringList{u"Volne"_s, u"Grid-"_s, u"Grid-Sirka"_s, u"Grid-Vyska"_s}));
    EXPECT_EQ(p.ValueFromIndex(1), u"@"_s);
    EXPECT_EQ(p.VratHodnotu(u"Sirka"_s), u"10"_s);
    EXPECT_EQ(p.HodnotaInt(u"Vyska"_s, 0), 20);
    EXPECT_EQ(p.VratHodnotu(u"Volne"_s), QString());  // not under the prefix
    // Without a prefix, names are taken literally, so the full stored name is needed.
    p.SetPrefix(QString());
    EXPECT_EQ(p.VratHodnotu(u"Grid-Sirka"_s), u"10"_s);
}

TEST(Profile, RemovingAPrefixTakesEveryNameUnderItInAnyCase)
{
    TExeProfil p;
    // Names that sort around the prefix's marker in every way a name can.
    const QList<QPair<QString, QString>> pairs{
        {u"grid-b"_s, u"1"_s},    {u"Gridx"_s, u"keep"_s},   {u"GRID-"_s, u"@"_s},
        {u"Grid-A"_s, u"2"_s},    {u"Grid"_s, u"keep"_s},    {u"Grid_-"_s, u"keep"_s},
        {u"Grid--x"_s, u"3"_s},   {u"Aaa"_s, u"keep"_s},     {u"grid-Zzz"_s, u"4"_s},
        {u"Grie-a"_s, u"keep"_s}, {u"xGrid-a"_s, u"keep"_s},
    };
    // No prefix is set yet, so the names go in exactly as written and no extra marker is added.
    for (const auto& [n, v] : pairs)
        p.UlozHodnotu(n, v);
    p.SetPrefix(u"Grid"_s);
    // Removes the names that start with "Grid-" in any case. Of the 11 entries 5 go, among them
    // the marker and "Grid--x"; "Grid" and "Gridx" lack the dash, and "Grid_-" has another
    // character before it.
    p.SmazHodnoty();
    // Removal must not leave the list in sorted mode, where later entries would no longer keep the
    // order they were added in.
    EXPECT_FALSE(p.Sorted());
    QStringList kept = names(p);
    // The order left after a removal is not part of the contract, so the names are sorted before
    // comparing.
    kept.sort(Qt::CaseInsensitive);
    EXPECT_EQ(kept, (QStringList{u"Aaa"_s, u"Grid"_s, u"Grid_-"_s, u"Gridx"_s, u"Grie-a"_s,
                                 u"xGrid-a"_s}));
    for (int i = 0; i < p.Count(); ++i)
        EXPECT_EQ(p.ValueFromIndex(i), u"keep"_s) << p.Name(i).toStdString();
}

TEST(Profile, RemovingWithoutAPrefixEmptiesTheProfile)
{
    TExeProfil p;
    p.UlozHodnotu(u"a"_s, u"1"_s);
    p.UlozHodnotu(u"b-c"_s, u"2"_s);
    p.SmazHodnoty();
    EXPECT_EQ(p.Count(), 0);
}

TEST(Profile, LoadingWithoutAQueryEmptiesAndStillRecordsOwnerAndModule)
{
    TExeProfil p;
    p.UlozHodnotu(u"a"_s, u"1"_s);
    // A null query counts as success: there is nothing to read, and the profile is simply empty.
    EXPECT_TRUE(p.NactiZDB(nullptr, 42, u"lumo"_s));
    EXPECT_EQ(p.Count(), 0);
    EXPECT_EQ(p.Fidxx, 42);
    EXPECT_EQ(p.Fmodul, u"lumo"_s);
}

TEST(Profile, SavingNeedsAModuleAndAQuery)
{
    TExeProfil p;
    p.UlozHodnotu(u"a"_s, u"1"_s);
    ora::TOraQuery q;  // no session: any statement on it would fail loudly
    EXPECT_FALSE(p.UlozDoDB(&q));
    // The save was refused for want of a module before any statement text was put into the query.
    EXPECT_TRUE(q.SQL().isEmpty());
    // Now the module is known, so the missing query is the only reason left for the second
    // refusal.
    p.NactiZDB(nullptr, 1, u"lumo"_s);
    EXPECT_FALSE(p.UlozDoDB(nullptr));
}

TEST(Profile, OneObjectForTheProgram) { EXPECT_EQ(&ExeProfil(), &ExeProfil()); }

TEST(RegistryText, StringsAsTheyAreNothingWhenMissingOtherKindsRefused)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray home = qgetenv("XDG_CONFIG_HOME");
    const QByteArray dirs = qgetenv("XDG_CONFIG_DIRS");
    // Both variables point into the temporary directory before the first store is opened, so the
    // test does not touch the real configuration.
    qputenv("XDG_CONFIG_HOME", (tmp.path() + u"/home"_s).toUtf8());
    qputenv("XDG_CONFIG_DIRS", (tmp.path() + u"/etc"_s).toUtf8());
    const QString key = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"_s;
    {
        plat::TRegistry r(plat::RegRoot::LocalMachine);
        ASSERT_TRUE(r.openKey(key, true));
        r.writeString(u"ProductName"_s, u"Windows 8.1 Pro"_s);
        r.writeString(u"Prazdna"_s, QString());
    }
    {
        // what another writer of the store may leave: a number, binary data, a list
        QSettings s(plat::TRegistry::storageFile(plat::RegRoot::LocalMachine),
                    QSettings::IniFormat);
        // The key as the store spells it: slashes for backslashes and %20 for the space. A
        // different spelling would put these values in another group, where the reads below would
        // not find them.
        s.beginGroup(u"SOFTWARE/Microsoft/Windows%20NT/CurrentVersion"_s);
        s.setValue(u"CurrentBuildNumber"_s, 9600);
        s.setValue(u"DigitalProductId"_s, QByteArray("\x01\x02", 2));
        s.setValue(u"Seznam"_s, QStringList{u"a"_s, u"b"_s});
        // The block ends here so that the QSettings destructor writes the values to the file
        // before they are read.
        s.endGroup();
    }
    const auto read = [&](const QString& name) {
        return ReadRegistryText(plat::RegRoot::LocalMachine, key, name);
    };
    EXPECT_EQ(read(u"ProductName"_s), u"Windows 8.1 Pro"_s);
    EXPECT_EQ(read(u"Prazdna"_s), QString());
    // A number is stored in the INI file as plain text, so it is read like a string.
    EXPECT_EQ(read(u"CurrentBuildNumber"_s), u"9600"_s);
    EXPECT_EQ(read(u"Chybi"_s), QString());
    // A missing key gives an empty text, like a missing value, and does not throw.
    EXPECT_EQ(ReadRegistryText(plat::RegRoot::LocalMachine, u"SOFTWARE\\Nic"_s, u"X"_s), QString());
    // the current user's root is another store
    EXPECT_EQ(ReadRegistryText(plat::RegRoot::CurrentUser, key, u"ProductName"_s), QString());
    for (const QString& name : {u"DigitalProductId"_s, u"Seznam"_s}) {
        try {
            read(name);
            // Reached only if the read returned instead of throwing.
            ADD_FAILURE() << name.toStdString() << " was read";
        } catch (const plat::ERegistryException& e) {
            EXPECT_STREQ(e.what(), "Unsupported registry type");
        }
    }
    qputenv("XDG_CONFIG_HOME", home);
    qputenv("XDG_CONFIG_DIRS", dirs);
}

}  // namespace
