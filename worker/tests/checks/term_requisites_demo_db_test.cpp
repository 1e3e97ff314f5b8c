// The demo's exam-term requests go the whole road on the demo database: a student without the
// prerequisite is taken off the exam term, queued and told with the teacher; a waiting student who
// now meets it moves from the queue to the term; a lower-case request only reports.

#include "worker/tests/PassTestSupport.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::test;

class DemoTermRequisites : public WorkerDbTest<DemoTermRequisites> {
public:
    static constexpr DbSuite kSuite{"check_t_demo", nullptr, nullptr, TestDb::Content::Demo};
};

TEST_F(DemoTermRequisites, TheTermRequestsRemoveQueueAndMail)
{
    ASSERT_TRUE(RunDemoQueuePass(*db));

    EXPECT_EQ(StateOf(*db, 120), "E");
    EXPECT_NE(db->exec("SELECT pkmemo FROM stdowner.pzapisk WHERE pkidzadosti = 120")
                  .find("NESPLNĚNA prerekvizita: BIO1 Biologie buňky"),
              std::string::npos);
    EXPECT_EQ(db->exec("SELECT string_agg(sident::text, ',' ORDER BY sident) FROM stdowner.zktrmst"
                       " WHERE ztid = 801"),
              "3002");
    EXPECT_EQ(db->exec("SELECT string_agg(zthcstudent || coalesce(zthcreq, '-'), ','"
                       " ORDER BY zthcstudent) FROM stdowner.zktrmhlidacas WHERE zthctermin = 801"),
              "3001T,3002-");
    EXPECT_EQ(StateOf(*db, 121), "K");
    EXPECT_EQ(StateOf(*db, 122), "E");
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.zktrmst WHERE ztid = 802"), "1");
    EXPECT_EQ(
        db->exec("SELECT string_agg(template || ' ' || array_to_string(recipient_oident, ','),"
                 " '|' ORDER BY mail_id) FROM stdowner.mail_sent"
                 " WHERE template IN ('odhlaseni_student', 'odhlaseni_ucitel',"
                 " 'frontapresun')"),
        "odhlaseni_student 2001|odhlaseni_ucitel 2101|frontapresun 2002");
    const QStringList lines = LogTexts(LogFileName);
    EXPECT_EQ(lines.count("Výsledek kontroly rekvizit (ID žádosti 121): K"), 1)
        << lines.join('\n').toStdString();
}
