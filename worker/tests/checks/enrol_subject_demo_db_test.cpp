// The demo's request of type U goes the whole road on the demo database: the subject the student
// asked for is written into the exam records of the current term and the pre-enrolment is marked.

#include "worker/tests/PassTestSupport.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::test;

class DemoEnrolSubject : public WorkerDbTest<DemoEnrolSubject> {
public:
    static constexpr DbSuite kSuite{"check_u_demo", nullptr, nullptr, TestDb::Content::Demo};
};

TEST_F(DemoEnrolSubject, TheRequestedSubjectIsEnrolled)
{
    ASSERT_TRUE(RunDemoQueuePass(*db));

    EXPECT_EQ(StateOf(*db, 113), "K");
    EXPECT_EQ(db->exec("SELECT pkmemo || '|' || pkamemo FROM stdowner.pzapisk"
                       " WHERE pkidzadosti = 113"),
              "Zapsáno\r\n|Enrolled\r\n");
    // one record of the request's year and semester, with the credits of a credit study
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.zkous z JOIN stdowner.pzapisk p"
                       " ON p.pksident = z.zident AND p.pkskr = z.zskr AND p.pksem = z.zsem"
                       " WHERE p.pkidzadosti = 113 AND z.zpovinn = 'HIS205' AND z.znsem = '1'"
                       " AND z.zbody = 4 AND z.zkdo = 'LUMO_DEMO'"),
              "1");
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.zkous WHERE zident = 3113"), "1");
    EXPECT_EQ(db->exec("SELECT pzverse FROM stdowner.pzapis WHERE pzsident = 3113"), "2");
    const QStringList lines = LogTexts(LogFileName);
    EXPECT_EQ(lines.count("Výsledek zápisu předmětu do ZKOUS (ID žádosti 113): K"), 1)
        << lines.join('\n').toStdString();
}
