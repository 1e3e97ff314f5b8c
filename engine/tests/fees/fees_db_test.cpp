// The study fee over the study database: a long study with an earlier unsuccessful study and
// parental leave, by both computations; a computation without a study ends without a date and with
// its POPCHYBY row; the study's older failure rows are cleared.

#include "engine/fees/_PoplatkyProc.h"

#include "foundation/session/_SessionGlobals.h"
#include "platform/db/OraSession.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/foundation/DbTest.h"

#include <gtest/gtest.h>

#include <memory>

using namespace lumo;
using namespace lumo::engine;
using namespace Qt::StringLiterals;
using lumo::test::DbSuite;
using lumo::test::DbTest;

namespace {

constexpr const char* kLogin = "fees_tester";
constexpr const char* kPassword = "fees-tester-pw";

// Study 8001 has all it needs: a length of 30 through F1, and the popsims rows of its rodc. Study
// 8002 carries F9 and OB9, which match no fdoparam row, so its length cannot be found.
constexpr const char* kData = R"SQL(
INSERT INTO stdowner.studium
  (sident, soident, srodc, sfak, sdruh, sfst, sobor, sstupr, sfid, sstav, sdstav, sdstupr)
VALUES
  (8001, 81, '9001011234', '11210', 'B', 'P', 'OB1', 'B1', 'F1', 'S', '2022-01-01', '2022-01-01'),
  (8002, 82, '9102021234', '11210', 'B', 'P', 'OB9', 'B1', 'F9', 'S', '2022-01-01', '2022-01-01');

INSERT INTO stdowner.fdoparam (fid, fakulta, druh, fst, obor, delka) VALUES
  ('F1', '11210', 'B', 'P', 'OB1', 30);

INSERT INTO stdowner.popsims
  (rodc, financ, dzahveta, dukoveta, preruseni, po_vsfak, po_stupr, po_typstupr, po_dzapis,
   po_dukonstud, po_ukonstud, po_stdobstud)
VALUES
  -- the current study's own record
  ('9001011234', '1', '2022-01-01', NULL, 'S', '11210', 'B1', 'B', '2022-01-01', NULL, NULL, 30),
  -- an earlier study that ended without completion after June 2001: 365 days
  ('9001011234', '1', '2010-09-01', '2011-08-31', 'S', '11210', 'B7', 'B', '2010-09-01', '2011-08-31', '2', 30),
  -- financed otherwise: not counted
  ('9001011234', '2', '2012-09-01', '2013-08-31', 'S', '11210', 'B8', 'B', '2012-09-01', '2013-08-31', '2', 30),
  -- another person
  ('8001011234', '1', '2000-09-01', '2001-08-31', 'S', '11210', 'B9', 'B', '2000-09-01', '2001-08-31', '2', 30);

-- 100 days of parental leave inside the current study; a cancelled record excludes nothing
INSERT INTO stdowner.osoba2rodic (id, oident, platny, rodod, roddo) VALUES
  (1, 81, 'A', '2023-01-01', '2023-04-10'),
  (2, 81, 'N', '2024-01-01', '2024-12-31');
)SQL";

// Two connections work side by side: db, from the base class, prepares and reads the tables in
// plain SQL, while session is handed to the computation. kData is loaded once for the suite, and
// popchyby is emptied before each test, so a test can count failure rows from zero.
class FeesDbTest : public DbTest<FeesDbTest> {
public:
    static constexpr DbSuite kSuite{"engine_fees", kLogin, kPassword};

    static void SetUpTestSuite()
    {
        // The base setup has to come first, since db is used on the next line.
        DbTest::SetUpTestSuite();
        db->exec(kData);
    }

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // This context outlives a single test. Two tests here compute study 9999, so the id left
        // behind by one must not reach the other.
        ProgramFeeErrorContext().lastSid.clear();
        session = openSession();
        db->exec("DELETE FROM stdowner.popchyby");
    }
    void TearDown() override
    {
        // The session goes before the base class tears down its own side.
        session.reset();
        DbTest::TearDown();
    }

    static FeeSite Site(const QString& installation)
    {
        FeeSite s;
        s.installationCode = installation;
        s.daysBeforeLimit = 97;
        // A fixed day keeps the counts stable. With 97 days before the limit, the earliest
        // decision date is 1.3.2025 + 97 days = 6.6.2025.
        s.today = QDate(2025, 3, 1);
        return s;
    }

    std::unique_ptr<ora::TOraSession> session;
};

}  // namespace

TEST_F(FeesDbTest, ALongStudyWithAnEarlierStudyAndParentalLeave)
{
    // Rows that must not count would show in the sum: the period financed otherwise would add 365
    // days, and the cancelled leave of 2024 would take off 366.
    const StudyFeeResult r = ComputeStudyFee(*session, 8001, Site(u"11000"_s));
    ASSERT_TRUE(r.computed);
    EXPECT_TRUE(r.errors.empty());
    // the current study 1.1.2022 to 1.3.2025: 1156 days less 100 of leave; the earlier one 365
    EXPECT_EQ(r.study.dni, 365 + 1056);
    EXPECT_EQ(r.study.typ, u"SDE"_s);
    // The earlier study ended in 2011, after 30 June 2001, so it counts in both sums and typ306
    // stays N.
    EXPECT_EQ(r.study.typ306, u"N"_s);
    EXPECT_EQ(r.study.sds, u"30"_s);
    // D = 1460: 39 days left
    EXPECT_EQ(r.study.vznik, QDateTime(QDate(2025, 4, 10), QTime(0, 0)));
    // The fee date of 10.4. comes before 6.6., the first day the decision may apply, so the later
    // day is taken.
    EXPECT_EQ(r.study.platnostod, QDateTime(QDate(2025, 6, 6), QTime(0, 0)));
    EXPECT_EQ(r.study.vyrozumen, QChar(u'S'));
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.popchyby"), "0");

    // the register variant reads the same periods
    const StudyFeeResult sims = ComputeStudyFee(*session, 8001, Site(u"22000"_s));
    ASSERT_TRUE(sims.computed);
    EXPECT_EQ(sims.study.dni, 365 + 1056);
    // 1421 days stay below 5 × 365 = 1825, the bound past which the register variant at 22000
    // gives SDE2.
    EXPECT_EQ(sims.study.typ, u"SDE"_s);
    EXPECT_EQ(sims.study.vznik, QDateTime(QDate(2025, 4, 10), QTime(0, 0)));
}

TEST_F(FeesDbTest, WithoutAStudyNoDateAndAFailureRow)
{
    // an older row of the study goes, one of the last day stays
    db->exec("INSERT INTO stdowner.popchyby (polozka, chyba, idstud, dt) VALUES "
             "('x', 'old', '9999', now() - interval '3 days'), "
             "('x', 'recent', '9999', now() - interval '1 hour'), "
             "('x', 'other', '8001', now() - interval '3 days')");
    // No studium row has the id 9999, so the computation fails for want of a study, yet the
    // failure row is still filed under 9999.
    const StudyFeeResult r = ComputeStudyFee(*session, 9999, Site(u"11000"_s));
    EXPECT_FALSE(r.computed);
    EXPECT_FALSE(r.study.HasFeeDate());
    ASSERT_EQ(r.errors.size(), 1u);
    // The rows come sorted by text, so the new failure stands before "recent"; "old" is gone.
    EXPECT_EQ(db->exec("SELECT string_agg(chyba, ',' ORDER BY chyba) FROM stdowner.popchyby "
                       "WHERE idstud = '9999'"),
              "funkce neobdržela očekávaný parametr ID studia,recent");
    EXPECT_EQ(db->exec("SELECT polozka FROM stdowner.popchyby WHERE idstud = '9999' "
                       "AND chyba LIKE 'funkce%'"),
              "Výpočet vzniku");
    // The row of 8001 is three days old as well, but the clearing is limited to the study being
    // computed.
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.popchyby WHERE idstud = '8001'"), "1");

    QStringList czech, english;
    // The English line translates the sentence and the reason but keeps the item name in Czech, as
    // it is stored in polozka.
    ReportFeeFailure(r, ReportPair{&czech, &english});
    EXPECT_EQ(czech, (QStringList{u"Poplatek za studium se nepodařilo vypočítat: Výpočet vzniku: "
                                  u"funkce neobdržela očekávaný parametr ID studia"_s}));
    EXPECT_EQ(english, (QStringList{u"The study fee could not be computed: Výpočet vzniku: the "
                                    u"study is missing"_s}));
}

TEST_F(FeesDbTest, AStudyWithoutItsStandardLengthIsNotComputed)
{
    const StudyFeeResult r = ComputeStudyFee(*session, 8002, Site(u"11000"_s));
    EXPECT_FALSE(r.computed);
    EXPECT_EQ(
        db->exec("SELECT polozka || ': ' || chyba FROM stdowner.popchyby WHERE idstud = '8002'"),
        "maxDelka: nenalezena stand. délka studia");
}

TEST_F(FeesDbTest, AFailureThatCannotBeWrittenIsSaidInTheLog)
{
    db->exec("REVOKE INSERT ON stdowner.popchyby FROM lumo_users");
    const StudyFeeResult r = ComputeStudyFee(*session, 9999, Site(u"11000"_s));
    // The right is given back before the checks, because the tests of the suite share one database
    // and later ones need it.
    db->exec("GRANT INSERT ON stdowner.popchyby TO lumo_users");
    EXPECT_FALSE(r.computed);
    // The failed write goes to the log and does not add a second error to the result.
    EXPECT_EQ(r.errors.size(), 1u);
    EXPECT_TRUE(logText().contains(u"Chybu výpočtu poplatku se nepodařilo zapsat do POPCHYBY"_s));
}
