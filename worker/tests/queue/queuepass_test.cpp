// The queue pass's rules without a database: the selection of each check mode, the first pass of
// the day for type W, the lines around the daily type-W job, and the report tails.

#include "worker/queue/_QueuePass.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace lumo;

namespace {

// Calls the rules of the queue pass as plain functions, with fixed inputs and no session.
// SelectQueue turns a check mode, the time of the last type-W pass and today's date into a
// QueueSelection, and the statement, the log lines and the decision that the type-W day is done
// are all taken from that value. The report functions work on string lists alone. Today is a
// constant here, so that the cases around midnight do not depend on the clock.
const QDate kToday(2024, 6, 12);

}  // namespace

TEST(QueueSelection, ModesAndTheFirstPassOfTheDay)
{
    const struct {
        const char* name;
        const char* mode;
        // Only its date counts: 23:59:59 yesterday still lets mode 1 run, 6:30 today does not.
        QDateTime lastWDay;
        bool runs;
        bool wDay;
        // Null where the pass does not run; the statement is then not asked for.
        const char* sql;
    } cases[] = {
        {"mode 0: every type but W", "0", QDateTime(kToday, QTime(0, 0)), true, false,
         "select PKIDZADOSTI from PZAPISK where PKSTAV = \"Z\" and PKTYP <> \"W\" order by PKIDZADOSTI"},
        {"mode 2 selects as mode 0", "2", QDateTime(kToday.addDays(-5), QTime(0, 0)), true, false,
         "select PKIDZADOSTI from PZAPISK where PKSTAV = \"Z\" and PKTYP <> \"W\" order by PKIDZADOSTI"},
        {"mode 1, last W pass yesterday", "1", QDateTime(kToday.addDays(-1), QTime(0, 0)), true,
         true,
         "select PKIDZADOSTI from PZAPISK where PKSTAV = \"Z\" and PKTYP = \"W\" order by PKIDZADOSTI"},
        {"mode 1, late yesterday", "1", QDateTime(kToday.addDays(-1), QTime(23, 59, 59)), true,
         true,
         "select PKIDZADOSTI from PZAPISK where PKSTAV = \"Z\" and PKTYP = \"W\" order by PKIDZADOSTI"},
        {"mode 1, never", "1", QDateTime(), true, true,
         "select PKIDZADOSTI from PZAPISK where PKSTAV = \"Z\" and PKTYP = \"W\" order by PKIDZADOSTI"},
        {"mode 1, the zero date", "1", QDateTime(QDate(1899, 12, 30), QTime(0, 0)), true, true,
         "select PKIDZADOSTI from PZAPISK where PKSTAV = \"Z\" and PKTYP = \"W\" order by PKIDZADOSTI"},
        {"mode 1, done today", "1", QDateTime(kToday, QTime(0, 0)), false, false, nullptr},
        {"mode 1, done today with a time", "1", QDateTime(kToday, QTime(6, 30)), false, false,
         nullptr},
        {"mode 1, a date after today", "1", QDateTime(kToday.addDays(1), QTime(0, 0)), false, false,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QueueSelection s = SelectQueue(QString::fromLatin1(c.mode), c.lastWDay, kToday);
        EXPECT_EQ(s.runs, c.runs);
        EXPECT_EQ(s.wDay, c.wDay);
        if (c.sql) {
            EXPECT_EQ(QueueSelectionSql(s), QString::fromLatin1(c.sql));
        }
        // A pass that does not run has no lines to write either, so later passes of the day leave
        // no trace in the log.
        if (!c.runs) {
            EXPECT_TRUE(s.logBefore.isEmpty());
            EXPECT_TRUE(s.logAfter.isEmpty());
        }
    }
}

TEST(QueueSelection, LinesAroundTheDailyTypeWJob)
{
    const QueueSelection w = SelectQueue("1", QDateTime(kToday.addDays(-1), QTime(0, 0)), kToday);
    EXPECT_EQ(w.logBefore,
              QStringList({"Aktualizace aktuálních studijních stavů dle záznamsů v BUDSSTAV",
                           "Konec aktualizace aktuálních studijních stavů dle záznamsů v BUDSSTAV",
                           "Aktualizace žádostí o kontrolu zápisů typu W..."}));
    // These lines belong after the job that logBefore announces, so the two lists must stay apart.
    EXPECT_EQ(w.logAfter, QStringList({"Konec aktualizace žádostí o kontrolu zápisů typu W...",
                                       "Začátek kontroly zápisů typu W..."}));

    // Mode 0 ignores the last type-W day, so an empty one will do; with no job to frame, nothing
    // follows.
    const QueueSelection plain = SelectQueue("0", {}, kToday);
    EXPECT_EQ(plain.logBefore, QStringList{"Spojení s databází - Zpracovávám nezkontrolované..."});
    EXPECT_TRUE(plain.logAfter.isEmpty());
}

TEST(QueueSelection, TheTypeWDayIsDoneUnlessAnUnexpectedErrorEndedThePass)
{
    const QueueSelection w = SelectQueue("1", {}, kToday);
    const QueueSelection plain = SelectQueue("0", {}, kToday);
    // Both conditions are needed: a type-W selection and no unexpected error. After an error the
    // day stays unmarked, so mode 1 can run again the same day.
    EXPECT_TRUE(WDayDone(w, false));
    EXPECT_FALSE(WDayDone(w, true));
    EXPECT_FALSE(WDayDone(plain, false));
    EXPECT_EQ(WDayMark(kToday), QDateTime(kToday, QTime(0, 0)));
    // Marked today, the next pass of the day selects nothing.
    EXPECT_FALSE(SelectQueue("1", WDayMark(kToday), kToday).runs);
    // The mark of 12 June stops mode 1 on the 12th and lets it run on the 13th.
    EXPECT_TRUE(SelectQueue("1", WDayMark(kToday), kToday.addDays(1)).runs);
}

TEST(QueuePassLines, FixedTexts)
{
    EXPECT_EQ(RestLine("3"), "Jdu si odpočinout do dalšího dotazu, který bude za 3 s");
    EXPECT_EQ(ReadFailedLine("42"), "Chyba při výběru dat pro kontrolu (ID žádosti 42): ");
    EXPECT_EQ(QString::fromUtf16(kNoStudyReportLine), "K žádosti neexistuje studium");
}

TEST(ReportTails, AppendedAfterTheSeparatorOnlyWhenTheCzechTailHoldsLines)
{
    // The separator is exactly 49 equals signs; it ends up in the stored reports.
    const QString sep(49, u'=');
    EXPECT_EQ(ReportSeparatorLine(), sep);
    // The expected lists leave the separator out; the loop puts it in where the case calls for it.
    const struct {
        const char* name;
        QStringList czechTail;
        QStringList englishTail;
        QStringList czech;
        QStringList english;
    } cases[] = {
        {"both tails", {"ct1", "ct2"}, {"et1"}, {"c", "ct1", "ct2"}, {"e", "et1"}},
        {"only the English tail: nothing", {}, {"et1"}, {"c"}, {"e"}},
        {"only the Czech tail: the separator in both", {"ct1"}, {}, {"c", "ct1"}, {"e"}},
        {"no tails", {}, {}, {"c"}, {"e"}},
        {"a tail of one empty line counts", {""}, {""}, {"c", ""}, {"e", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList czech{"c"}, english{"e"};
        AppendReportTails(czech, english, c.czechTail, c.englishTail);
        QStringList expectedCzech = c.czech, expectedEnglish = c.english;
        // The Czech tail decides for both languages. With {"ct1"} and no English tail the English
        // report becomes "e" and the separator; with no Czech tail and {"et1"} it stays "e", and
        // "et1" is not appended.
        if (!c.czechTail.isEmpty()) {
            expectedCzech.insert(1, sep);
            expectedEnglish.insert(1, sep);
        }
        EXPECT_EQ(czech, expectedCzech);
        EXPECT_EQ(english, expectedEnglish);
    }
}

TEST(ReportTails, StoredTextEndsEveryLineWithCrLf)
{
    // No lines give an empty text, while one empty line gives a single CR LF, so the two cases
    // stay distinguishable.
    EXPECT_EQ(ReportText({}), "");
    EXPECT_EQ(ReportText({""}), "\r\n");
    EXPECT_EQ(ReportText({"Neznámá kontrola", "K žádosti neexistuje studium"}),
              "Neznámá kontrola\r\nK žádosti neexistuje studium\r\n");
    EXPECT_EQ(ReportText({"a \"b\""}), "a \"b\"\r\n");
}
