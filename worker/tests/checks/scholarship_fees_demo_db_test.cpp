// The demo's scholarship and fee requests go the whole road on the demo database: the average of
// the year before the decisive day and the fee of its long study, each written back as done.

#include "worker/tests/PassTestSupport.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::test;

class DemoScholarshipAndFees : public WorkerDbTest<DemoScholarshipAndFees> {
public:
    static constexpr DbSuite kSuite{"check_bf_demo", nullptr, nullptr, TestDb::Content::Demo};
};

TEST_F(DemoScholarshipAndFees, BothRequestsAreDone)
{
    ASSERT_TRUE(RunDemoQueuePass(*db));

    // The decisive day lies in the current academic year: the year before it counts.
    const std::string past = db->exec("SELECT max(skr) - 1 FROM stdowner.har WHERE fak = '11110'");
    const auto first = [this](int id, const char* column) {
        return db->exec("SELECT split_part(" + std::string(column)
                        + ", E'\\r\\n', 1) FROM stdowner.pzapisk WHERE pkidzadosti = "
                        + std::to_string(id));
    };
    EXPECT_EQ(StateOf(*db, 191), "K");
    EXPECT_EQ(first(191, "pkmemo"),
              "Studijní průměr pro přidělení prospěchového stipendia za akad. rok " + past
                  + ": 1,4");
    EXPECT_EQ(StateOf(*db, 192), "K");
    EXPECT_EQ(
        first(192, "pkmemo")
            .rfind("Poplatek za delší stud. (se započtením neúsp. stud. před 1.7.2001) vznikl dne ",
                   0),
        0u)
        << first(192, "pkmemo");
    const QStringList lines = LogTexts(LogFileName);
    EXPECT_EQ(lines.count("Výsledek kontroly B (ID žádosti 191): K, průměr 140"), 1)
        << lines.join('\n').toStdString();
}
