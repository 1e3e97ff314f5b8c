/*
 * Checks the parts of the faculty parameters and enrolment rules that need no database. The
 * faculty tests install a list with InstallFacultyParams and read it back through FacultyParams
 * and FacultyParamsList; that list is shared by the whole process, so their fixture clears it
 * around each test. The semester tests feed calendar periods one by one to a TSemesterWalk, which
 * asks for a match only when the answer matters and tells the caller when to stop. The
 * repeat-limit tests fill a TRepeatLimitCache and resolve a programme's limit against the
 * faculty's.
 */
#include "foundation/params/_params.h"
#include "foundation/params/_params_repeat.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace lumo {
namespace {

// Only the year is set, so a test can tell by pmAktSkr which record a lookup returned. The field
// takes a quint16, so the year must lie between 0 and 65535.
TParamsF withYear(int year)
{
    TParamsF p;
    p.pmAktSkr = static_cast<quint16>(year);
    return p;
}

// 11210 is the lowest code and carries 2024, so a lookup that falls back to the first record shows
// 2024 and a hit on 11310 shows 2025.
TFacultyParamsList twoFaculties()
{
    TFacultyParamsList list;
    list.Add(u"11210"_s, withYear(2024));
    list.Add(u"11310"_s, withYear(2025));
    return list;
}

class FacultyParamsTest : public ::testing::Test {
protected:
    // The installed list outlives the fixture object. Without this reset the null checks before
    // the first load would depend on which test ran earlier.
    void SetUp() override { ResetFacultyParams(); }
    void TearDown() override { ResetFacultyParams(); }
};

// Until something is installed both accessors return null, so a caller may dereference them only
// after an install, even a failed one.
TEST_F(FacultyParamsTest, NothingBeforeTheFirstLoad)
{
    EXPECT_EQ(FacultyParams(u"11210"_s), nullptr);
    EXPECT_EQ(FacultyParamsList(), nullptr);
}

TEST_F(FacultyParamsTest, LookupByCodeElseTheFirstRecord)
{
    ASSERT_TRUE(InstallFacultyParams(twoFaculties()));
    ASSERT_NE(FacultyParams(u"11310"_s), nullptr);
    EXPECT_EQ(FacultyParams(u"11310"_s)->pmAktSkr, 2025);
    EXPECT_EQ(FacultyParams(u"11210"_s)->pmAktSkr, 2024);
    EXPECT_EQ(FacultyParams(u"99999"_s)->pmAktSkr, 2024);  // not loaded: the first (lowest) one
    EXPECT_EQ(FacultyParams(u""_s)->pmAktSkr, 2024);
    EXPECT_EQ(FacultyParamsList()->Count(), 2);
    EXPECT_EQ(FacultyParamsList()->Code(1), u"11310"_s);
}

TEST_F(FacultyParamsTest, CodesCompareWithoutCase)
{
    TFacultyParamsList list;
    list.Add(u"ab1"_s, withYear(2020));
    list.Add(u"CD2"_s, withYear(2021));
    EXPECT_EQ(list.Find(u"cd2"_s)->pmAktSkr, 2021);
    EXPECT_EQ(list.Find(u"AB1"_s)->pmAktSkr, 2020);
    // Find on an empty list gives null; the default record comes from InstallFacultyParams, not
    // from the list itself.
    EXPECT_EQ(TFacultyParamsList().Find(u"x"_s), nullptr);
}

TEST_F(FacultyParamsTest, NoRowsGiveTheStandInRecordForEveryCode)
{
    // An empty list counts as a successful load: the result is true and one record under 99999
    // takes its place. Being the first record, it answers for 11210 too.
    ASSERT_TRUE(InstallFacultyParams(TFacultyParamsList()));
    ASSERT_EQ(FacultyParamsList()->Count(), 1);
    EXPECT_EQ(FacultyParamsList()->Code(0), u"99999"_s);
    EXPECT_EQ(FacultyParams(u"11210"_s)->pmAktSkr, 2000);
    EXPECT_EQ(FacultyParams(u"99999"_s)->uchSkR, 2001);
}

TEST_F(FacultyParamsTest, AFailedFirstLoadGivesTheStandInRecord)
{
    // nullopt means that the load failed, unlike an empty list. The result is false, yet the
    // default record is installed when there was nothing before, so lookups do not return null.
    EXPECT_FALSE(InstallFacultyParams(std::nullopt));
    ASSERT_NE(FacultyParams(u"11210"_s), nullptr);
    EXPECT_EQ(FacultyParamsList()->Code(0), u"99999"_s);
    EXPECT_EQ(FacultyParams(u"11210"_s)->pmAktSkr, 2000);
}

TEST_F(FacultyParamsTest, AFailedReloadKeepsTheLoadedValues)
{
    ASSERT_TRUE(InstallFacultyParams(twoFaculties()));
    EXPECT_FALSE(InstallFacultyParams(std::nullopt));
    EXPECT_EQ(FacultyParamsList()->Count(), 2);
    EXPECT_EQ(FacultyParams(u"11310"_s)->pmAktSkr, 2025);

    TFacultyParamsList next;
    next.Add(u"11310"_s, withYear(2026));
    EXPECT_TRUE(InstallFacultyParams(std::move(next)));  // a good reload replaces everything
    EXPECT_EQ(FacultyParamsList()->Count(), 1);
    // 11210 is not in the new list, so its lookup falls back to the only record, 11310 with 2026.
    EXPECT_EQ(FacultyParams(u"11210"_s)->pmAktSkr, 2026);
}

TEST(OwnerUser, TheTwoOwnerAccounts)
{
    EXPECT_TRUE(IsOwnerUser(u"SYSDBA"_s));
    EXPECT_TRUE(IsOwnerUser(u"stdowner"_s));
    EXPECT_FALSE(IsOwnerUser(u"STD"_s));
    EXPECT_FALSE(IsOwnerUser(u"DBA"_s));
    EXPECT_FALSE(IsOwnerUser(u""_s));
    EXPECT_FALSE(IsOwnerUser(u"NOVAK"_s));
}

TEST(ProgramNameOf, IdentityK)
{
    EXPECT_EQ(ProgramName(u'K'), u"lumo"_s);
    EXPECT_EQ(ProgramName(u'S'), u""_s);
}

// --- the current semester of a student -----------------------------------------------------------

QDateTime at(int y, int m, int d, int h = 0) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

// One calendar period as the walk sees it; matches is the answer that the count query would give.
struct Period {
    QString semester;
    QDateTime end;
    bool matches;
};

// Walks the periods as the lookup does and counts the count queries it needed.
QString walk(const std::vector<Period>& periods, const QDateTime& now, int* queries = nullptr)
{
    TSemesterWalk w;
    int asked = 0;
    for (const Period& p : periods) {
        // The match is passed as a callback, so asked grows only when the walk needs the answer. A
        // false return ends the loop.
        if (!w.Offer(p.semester, p.end, now, [&] {
                ++asked;
                return p.matches;
            }))
            break;
    }
    if (queries)
        *queries = asked;
    return w.Result();
}

TEST(CurrentSemester, Outcomes)
{
    // The clock for all the cases. An end at midnight of 10 March is over, while an end at 08:00
    // is rounded up to 11 March and still runs, though 08:00 has passed.
    const QDateTime now = at(2025, 3, 10, 11);
    const struct {
        const char* what;
        // Second-semester periods come first, and later ends come first within a semester, because
        // a first-semester period is judged against a second-semester match already seen.
        std::vector<Period> periods;
        const char* expected;
    } cases[] = {
        {"a first-semester period that ended yesterday, no second",
         {{u"1"_s, at(2025, 3, 9), true}},
         "3"},
        {"a first-semester period still running", {{u"1"_s, at(2025, 3, 11), true}}, "1"},
        {"a period ending today at midnight is over", {{u"1"_s, at(2025, 3, 10), true}}, "3"},
        {"a period ending today with a time runs until tomorrow",
         {{u"1"_s, at(2025, 3, 10, 8), true}},
         "1"},
        {"no period matches",
         {{u"2"_s, at(2025, 6, 30), false}, {u"1"_s, at(2025, 9, 30), false}},
         "3"},
        {"only the second semester",
         {{u"2"_s, at(2025, 6, 30), true}, {u"1"_s, at(2025, 1, 31), true}},
         "2"},
        {"the second and a first one ending no earlier than it",
         {{u"2"_s, at(2025, 2, 28), true}, {u"1"_s, at(2025, 2, 28), true}},
         "3"},
        {"the second and a running first one",
         {{u"2"_s, at(2025, 6, 30), true}, {u"1"_s, at(2025, 3, 20), true}},
         "3"},
        {"a second-semester period only matched later",
         {{u"2"_s, at(2025, 9, 30), false}, {u"2"_s, at(2025, 6, 30), true}},
         "2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(walk(c.periods, now), QString::fromLatin1(c.expected)) << c.what;
}

TEST(CurrentSemester, AsksOnlyWhatDecides)
{
    int queries = 0;
    // after a second-semester match the other second-semester periods are skipped; the walk
    // stops at the first matching first-semester period
    const QString result = walk({{u"2"_s, at(2025, 6, 30), true},
                                 {u"2"_s, at(2025, 5, 30), true},
                                 {u"1"_s, at(2025, 1, 31), false},
                                 {u"1"_s, at(2024, 12, 31), true},
                                 {u"1"_s, at(2024, 11, 30), true}},
                                at(2025, 3, 10), &queries);
    EXPECT_EQ(result, u"2"_s);
    // Asked are 30 June (match), 31 January (no match) and 31 December (match, stop). 30 May is
    // skipped and 30 November is not reached.
    EXPECT_EQ(queries, 3);
}

TEST(CurrentSemester, AfterAnError)
{
    TSemesterWalk w;
    // With nothing matched yet an error gives "3"; once a second-semester match is recorded, that
    // partial result is kept.
    EXPECT_EQ(w.ResultAfterError(), u"3"_s);
    w.Offer(u"2"_s, at(2025, 6, 30), at(2025, 3, 10), [] { return true; });
    EXPECT_EQ(w.ResultAfterError(), u"2"_s);
}

TEST(CurrentSemester, WholeDayEnd)
{
    // The result is the first day on which the period is over: midnight stays on its own day, and
    // one second later already moves to the next, across the year end too.
    EXPECT_EQ(WholeDayEnd(at(2025, 3, 10)), QDate(2025, 3, 10));
    EXPECT_EQ(WholeDayEnd(QDateTime(QDate(2025, 3, 10), QTime(0, 0, 1))), QDate(2025, 3, 11));
    EXPECT_EQ(WholeDayEnd(at(2025, 12, 31, 23)), QDate(2026, 1, 1));
}

// --- repeat-enrolment limits
// ------------------------------------------------------------------------

TEST(RepeatLimits, CacheEntries)
{
    TRepeatLimitCache cache;
    cache.Add(u"B1234"_s, u"5"_s, u"A"_s);
    cache.Add(u"N12345678901"_s, u""_s, u"x"_s);
    // Ids are held exactly 10 characters wide: B1234 gets five blanks, and the 12 characters of
    // the second id are cut to 10.
    EXPECT_EQ(cache.Ids(), (QStringList{u"B1234     "_s, u"N123456789"_s}));
    // A limit entry has three characters: the number left-aligned in two, then the flag. An empty
    // number leaves two blanks, and the flag "x" becomes N.
    EXPECT_EQ(cache.Limits(), (QStringList{u"5 A"_s, u"  N"_s}));
    cache.Clear();
    EXPECT_TRUE(cache.Ids().isEmpty());
    EXPECT_TRUE(cache.Limits().isEmpty());
}

TEST(RepeatLimits, ProgrammeOverridesTheFaculty)
{
    TRepeatLimitCache cache;
    cache.Add(u"P5A"_s, u"5"_s, u"A"_s);
    cache.Add(u"P0A"_s, u"0"_s, u"A"_s);
    cache.Add(u"PEMPTY"_s, u""_s, u"N"_s);
    cache.Add(u"P12N"_s, u"12"_s, u"N"_s);
    cache.Add(u"PNEG"_s, u"-1"_s, u"A"_s);
    const struct {
        QString programme;
        int max;
        QChar restricted;
    } cases[] = {
        {u"P5A"_s, 5, u'A'},    {u"P0A"_s, 2, u'A'},  {u"PEMPTY"_s, 2, u'N'},
        {u"P12N"_s, 12, u'N'},  {u"PNEG"_s, 2, u'A'}, {u"UNKNOWN"_s, 2, u'N'},
        {u"P5A   "_s, 5, u'A'},  // ids are compared padded to 10 characters
    };
    for (const auto& c : cases) {
        // Only a positive programme number replaces the faculty's 2; zero, empty and negative ones
        // fall back to it. The flag still comes from the programme, so P0A gives 2 with A, and an
        // unknown programme gives N.
        const RepeatLimits limits = ResolveRepeatLimits(2, cache, c.programme);
        EXPECT_EQ(limits.maxRepeatEnrolments, c.max) << c.programme.toStdString();
        EXPECT_EQ(limits.restricted, c.restricted) << c.programme.toStdString();
    }
    EXPECT_EQ(ResolveRepeatLimits(3, TRepeatLimitCache(), u"P5A"_s).maxRepeatEnrolments, 3);
}

}  // namespace
}  // namespace lumo
