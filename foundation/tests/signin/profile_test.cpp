// The user profile in memory: names under a prefix, the removal of a prefix's values, and the
// calls that need no database.

#include "foundation/signin/_Eprofil.h"

#include "platform/db/OraQuery.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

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
    EXPECT_EQ(names(p), (QStringList{u"Sirka"_s, u"Nazev"_s}));
    EXPECT_EQ(p.VratHodnotu(u"sirka"_s), u"800"_s);
    EXPECT_EQ(p.VratHodnotu(u"Chybi"_s), QString());
    EXPECT_EQ(p.HodnotaInt(u"Sirka"_s, 7), 800);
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
    EXPECT_EQ(names(p), (QStringList{u"Volne"_s, u"Grid-"_s, u"Grid-Sirka"_s, u"Grid-Vyska"_s}));
    EXPECT_EQ(p.ValueFromIndex(1), u"@"_s);
    EXPECT_EQ(p.VratHodnotu(u"Sirka"_s), u"10"_s);
    EXPECT_EQ(p.HodnotaInt(u"Vyska"_s, 0), 20);
    EXPECT_EQ(p.VratHodnotu(u"Volne"_s), QString());  // not under the prefix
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
    for (const auto& [n, v] : pairs)
        p.UlozHodnotu(n, v);
    p.SetPrefix(u"Grid"_s);
    p.SmazHodnoty();
    EXPECT_FALSE(p.Sorted());
    QStringList kept = names(p);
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
    EXPECT_TRUE(q.SQL().isEmpty());
    p.NactiZDB(nullptr, 1, u"lumo"_s);
    EXPECT_FALSE(p.UlozDoDB(nullptr));
}

TEST(Profile, OneObjectForTheProgram) { EXPECT_EQ(&ExeProfil(), &ExeProfil()); }

}  // namespace
