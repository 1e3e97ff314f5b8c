// The honours check of request type A: which average each installation takes, the report lines with
// the Czech decimal comma, and "E" for an average that could not be computed or counted nothing.

#include "engine/averages/Averages.h"
#include "engine/tests/averages/GradeTable.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include "foundation/params/_params.h"
#include "foundation/session/_SessionGlobals.h"
#include "platform/db/OraSession.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace lumo::engine;
using namespace Qt::StringLiterals;
using lumo::test::DbSuite;
using lumo::test::DbTest;

namespace {

constexpr const char* kLogin = "honours_tester";
constexpr const char* kPassword = "honours-tester-pw";

// 6001: graded records with credits and a "C"-marked one.
// 6002: nothing that counts anywhere (an enrolment without a result and a passed credit).
constexpr const char* kExams = R"SQL(
INSERT INTO stdowner.zkous
  (zident, zmarx, znsem, zpovinn, zskr, zsem, zroc, ztyp, zsplsem, zsplcelk, zbody, zvysl, zpokus, zsign)
VALUES
  (6001, 1, '1', 'H1', '2022', '1', '1', 'Z', 'S', 'S', 4, '1', '1', NULL),
  (6001, 2, '1', 'H2', '2022', '1', '1', 'Z', 'S', 'S', 6, '2', '1', NULL),
  (6001, 3, '1', 'H3', '2022', '2', '1', 'Z', 'S', 'S', 2, 'E', '1', 'C'),
  (6001, 4, '1', 'H4', '2022', '2', '1', 'Z', 'S', 'S', 8, 'A', '1', NULL),
  (6002, 1, '1', 'H1', '2022', '1', '1', '-', NULL, NULL, 4, NULL, NULL, NULL),
  (6002, 2, '1', 'H2', '2022', '1', '1', 'Z', 'S', 'S', 3, 'P', '1', NULL);
)SQL";

const QString kCzechLine = u"Prospěchový průměr pro vyhodnocení \"absolvoval s vyznamenáním\": "_s;
const QString kEnglishLine = u"Study average for evaluation of \"graduation with honor\": "_s;
const QString kCzechFailure =
    u"Prospěchový průměr pro vyhodnocení \"absolvoval s vyznamenáním\" se nepodařilo vypočítat."_s;
const QString kEnglishFailure =
    u"Study average for evaluation of \"graduation with honor\" could not be computed."_s;

class HonoursDbTest : public DbTest<HonoursDbTest> {
public:
    static constexpr DbSuite kSuite{"engine_honours", kLogin, kPassword};

    static void SetUpTestSuite()
    {
        DbTest::SetUpTestSuite();
        db->exec(kExams);
        lumo::test::InstallGradeTables({"11210", "94310", "75910"});
    }
    static void TearDownTestSuite()
    {
        lumo::ResetFacultyParams();
        DbTest::TearDownTestSuite();
    }

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The reports must not follow the machine's locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        session = openSession();
    }
    void TearDown() override
    {
        session.reset();
        QLocale::setDefault(QLocale::c());
        DbTest::TearDown();
    }

    HonoursOutcome Check(const char16_t* installation, const char16_t* faculty, int study)
    {
        lumo::InstallationCode = QString::fromUtf16(installation);
        lumo::CurrentFaculty = QString::fromUtf16(faculty);
        czech.clear();
        english.clear();
        HonoursRequest r;
        r.studyId = study;
        r.faculty = QString::fromUtf16(faculty);
        return CheckHonoursAverage(*session, r, ReportPair{&czech, &english});
    }

    std::unique_ptr<ora::TOraSession> session;
    QStringList czech;
    QStringList english;
};

}  // namespace

TEST_F(HonoursDbTest, EachInstallationTakesItsAverageAndReportsItWithADecimalComma)
{
    struct Case {
        const char16_t* installation;
        const char16_t* faculty;
        int average;
        const char* text;
    };
    const Case cases[] = {
        // FCE_PRUMERY "VYZN", by credits: (100 × 4 + 200 × 6 + 300 × 2 + 100 × 8) / 20 = 150
        {u"11000", u"11210", 150, "1,5"},
        // the fixed kind 142, unweighted: (100 + 200 + 300 + 100) / 4 = 175
        {u"94000", u"94310", 175, "1,75"},
        // FCE_PRUMERY "STUD" without the "C" record: (100 + 200 + 100) / 3 = 133.3
        {u"75900", u"75910", 133, "1,33"},
        // FCE_PRUMERY "STUD" with every record
        {u"22000", u"11210", 175, "1,75"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.installation).toStdString());
        const HonoursOutcome out = Check(c.installation, c.faculty, 6001);
        EXPECT_EQ(out.state, QChar(u'K'));
        EXPECT_EQ(out.average, c.average);
        EXPECT_EQ(czech, QStringList{kCzechLine + QString::fromUtf8(c.text)});
        EXPECT_EQ(english, QStringList{kEnglishLine + QString::fromUtf8(c.text)});
    }
}

TEST_F(HonoursDbTest, NothingCountedIsAnErrorAtEveryInstallation)
{
    for (const char16_t* installation : {u"11000", u"94000", u"75900"}) {
        SCOPED_TRACE(QString::fromUtf16(installation).toStdString());
        const HonoursOutcome out = Check(installation, u"11210", 6002);
        EXPECT_EQ(out.state, QChar(u'E'));
        EXPECT_EQ(out.average, 0);  // logged as it is by the result line
        EXPECT_EQ(czech, QStringList{kCzechFailure});
        EXPECT_EQ(english, QStringList{kEnglishFailure});
    }
}

TEST_F(HonoursDbTest, AnAverageTheDatabaseCouldNotComputeIsAnError)
{
    // The database's function answers -1 for what it cannot compute; a stand-in that does so for
    // the honours type shows that the check does not take it for an average.
    db->exec("ALTER FUNCTION stdowner.fce_prumery(varchar, varchar, numeric, numeric, varchar) "
             "RENAME TO fce_prumery_saved");
    db->exec(R"SQL(
CREATE FUNCTION stdowner.fce_prumery(p_patag varchar, p_typ varchar, p_sident numeric,
  OUT p_soucet integer, OUT p_pocet integer, p_rocnik numeric, p_sql varchar, OUT result integer)
LANGUAGE sql AS $$ SELECT 0, 0, -1 $$;
GRANT EXECUTE ON FUNCTION stdowner.fce_prumery(varchar, varchar, numeric, numeric, varchar) TO PUBLIC
)SQL");
    const HonoursOutcome out = Check(u"11000", u"11210", 6001);
    db->exec(
        "DROP FUNCTION stdowner.fce_prumery(varchar, varchar, numeric, numeric, varchar);"
        "ALTER FUNCTION stdowner.fce_prumery_saved(varchar, varchar, numeric, numeric, varchar) "
        "RENAME TO fce_prumery");
    EXPECT_EQ(out.state, QChar(u'E'));
    EXPECT_EQ(out.average, -1);
    EXPECT_EQ(czech, QStringList{kCzechFailure});
    EXPECT_EQ(english, QStringList{kEnglishFailure});
}
