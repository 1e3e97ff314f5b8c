// The demo's requests of types K and S go the whole road on the demo database: the KLP deadline
// rows of the classical-philology study and the condition row of the history study's defence.

#include "worker/tests/PassTestSupport.h"

#include "foundation/util/_PROC_calendar.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::test;

class DemoStateExam : public WorkerDbTest<DemoStateExam> {
public:
    static constexpr DbSuite kSuite{"check_ks_demo", nullptr, nullptr, TestDb::Content::Demo};
};

namespace {

// The day itself or the next working day, as "dd.mm.yyyy".
std::string OnWorkingDayText(QDate day)
{
    while (IsNonWorkingDay(day))
        day = day.addDays(1);
    return day.toString(QStringLiteral("dd.MM.yyyy")).toStdString();
}

}  // namespace

TEST_F(DemoStateExam, TheKlpDeadlinesAndTheDefencesConditionsAreWritten)
{
    ASSERT_TRUE(RunDemoQueuePass(*db));
    const int year = std::stoi(db->exec("SELECT sskr FROM stdowner.studium WHERE sident = 3221"));

    // The fourth year was entered in the academic year before; it ended on 30 September, so the
    // deadline is 31 October, on a working day.
    EXPECT_EQ(StateOf(*db, 221), "K");
    const std::string deadline = OnWorkingDayText(QDate(year + 1, 10, 31));
    const std::string entry = QDate(year - 1, 9, 20).toString("dd.MM.yyyy").toStdString();
    EXPECT_EQ(db->exec("SELECT string_agg(povinn || ' ' || to_char(vznik, 'DD.MM.YYYY') || ' '"
                       " || to_char(termindo, 'DD.MM.YYYY') || ' ' || kdo, '|' ORDER BY povinn)"
                       " FROM stdowner.szzkous WHERE sid = 3221 AND typ = 'KLP'"),
              "LAT401 " + entry + " " + deadline + " LUMO_DEMO|REC401 " + entry + " " + deadline
                  + " LUMO_DEMO");

    // Historiography was passed on 20 January: the defence may be sat from February for 24 months.
    EXPECT_EQ(StateOf(*db, 222), "K");
    EXPECT_EQ(
        db->exec("SELECT povinn || ' ' || to_char(vznik, 'DD.MM.YYYY') || ' '"
                 " || to_char(terminod, 'DD.MM.YYYY') || ' ' || to_char(termindo, 'DD.MM.YYYY')"
                 " FROM stdowner.szzkous WHERE sid = 3222"),
        "HIS-OBH " + QDate(year, 1, 20).toString("dd.MM.yyyy").toStdString() + " "
            + QDate(year, 2, 1).toString("dd.MM.yyyy").toStdString() + " "
            + OnWorkingDayText(QDate(year + 2, 2, 1)));
    EXPECT_EQ(db->exec("SELECT ssmiposlsz FROM stdowner.studium WHERE sident = 3222"), "N");

    const QStringList lines = LogTexts(LogFileName);
    EXPECT_EQ(lines.count("Výsledek kontroly lhůty KLP na ZQ (ID žádosti 221): K"), 1)
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.count("Výsledek kontroly záznamu o splnění podmínek SZ (ID žádosti 222): K"),
              1);
}
