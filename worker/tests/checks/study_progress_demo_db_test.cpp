// The demo's fulfilment requests go the whole road on the demo database: the winter semester
// fulfilled and the summer one entered, a year not fulfilled, and a completion fulfilled.

#include "worker/tests/PassTestSupport.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::test;

class DemoStudyProgress : public WorkerDbTest<DemoStudyProgress> {
public:
    // No login or password is given, and the content is the demo data, so the test adds no rows of
    // its own.
    static constexpr DbSuite kSuite{"check_nop_demo", nullptr, nullptr, TestDb::Content::Demo};
};

TEST_F(DemoStudyProgress, TheThreeRequestsAreRecordedInTheirStudies)
{
    ASSERT_TRUE(RunDemoQueuePass(*db));
    // Only the first line of the report, where the outcome message stands; the rest is not
    // compared.
    const auto first = [this](int id) {
        return db->exec("SELECT split_part(pkmemo, E'\\r\\n', 1) FROM stdowner.pzapisk"
                        " WHERE pkidzadosti = "
                        + std::to_string(id));
    };
    // concat_ws leaves out nulls without a placeholder and prints conditions as t or f.
    const auto study = [this](int sident, const char* columns) {
        return db->exec("SELECT concat_ws(' ', " + std::string(columns)
                        + ") FROM stdowner.studium WHERE sident = " + std::to_string(sident));
    };
    // The message carries the day of the request, not of the run, so the expected text takes it
    // from the row.
    const std::string requestDay = db->exec(
        "SELECT to_char(pkdt, 'DD.MM.YYYY') FROM stdowner.pzapisk WHERE pkidzadosti = 124");

    EXPECT_EQ(StateOf(*db, 124), "K");
    EXPECT_EQ(first(124), requestDay + ": Zápis do dalšího úseku studia proběhl úspěšně.");
    EXPECT_EQ(study(3124, "ssplnil1, sdzapis2 is not null, skdo"), "S t LUMO");

    // A year not fulfilled still ends "K": the check was done, and its result "N" stands in the
    // study.
    EXPECT_EQ(StateOf(*db, 125), "K");
    EXPECT_EQ(study(3125, "ssplnil2, sdnzapis is not null"), "N f");

    EXPECT_EQ(StateOf(*db, 126), "S");
    // Without coalesce both nulls would vanish from the text; the dashes prove that the completion
    // left the study unwritten.
    EXPECT_EQ(study(3126, "coalesce(scvyslsz, '-'), coalesce(skdo, '-')"), "- -");

    const QStringList lines = LogTexts(LogFileName);
    EXPECT_EQ(lines.count("Výsledek kontroly plnění P (ID žádosti 126): S"), 1)
        << lines.join('\n').toStdString();
}
