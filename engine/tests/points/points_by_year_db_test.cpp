// The points by year, the re-enrolment query and the group services over a small study database:
// every period and selection counted on one study, each re-enrolment variant executed, the members
// of small and large groups.

#include "engine/points/GroupServices.h"
#include "engine/points/PointsByYear.h"

#include "foundation/params/_params.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/sql/_SqlDialect.h"
#include "platform/db/OraQuery.h"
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

constexpr const char* kLogin = "points_tester";
constexpr const char* kPassword = "points-tester-pw";

constexpr const char* kData = R"SQL(
INSERT INTO stdowner.studium (sident, soident, sfak, sdruh, skreditni, splan) VALUES
  (7001, 1, '11210', 'B', 'A', NULL),
  (7002, 2, '11410', 'B', 'A', NULL),
  (7101, 3, '11210', 'B', 'A', 'PL1'),
  (7102, 4, '11210', 'D', 'A', NULL);

INSERT INTO stdowner.povinn (povinn, vplatiod, vplatido, pfakulta, pskupina, pstat, psmiviclet, vpoczapocet) VALUES
  ('P1', '2000', '9999', '11210', NULL, NULL, 'T', NULL),
  ('P2', '2000', '9999', '11210', NULL, NULL, 'T', NULL),
  ('P3', '2000', '9999', '11210', NULL, NULL, NULL, NULL),
  ('P4', '2000', '9999', '11210', NULL, NULL, NULL, NULL),
  ('P5', '2000', '9999', '11210', NULL, NULL, NULL, NULL),
  ('P6', '2000', '9999', '11210', NULL, NULL, NULL, NULL),
  ('P7', '2000', '9999', '11210', NULL, NULL, NULL, NULL),
  ('P8', '2000', '9999', '11210', NULL, NULL, NULL, NULL),
  ('X1', '2000', '9999', '11410', NULL, '100', NULL, NULL),
  ('X2', '2000', '9999', '11410', NULL, '203', NULL, NULL),
  -- groups: MG small with P2, P3 (and the small group MH, which holds MG again: a cycle),
  -- VG large (attributes A1 and B2 of 11210), VN large without attributes
  ('MG', '2000', '9999', '11210', 'M', NULL, NULL, NULL),
  ('MH', '2000', '9999', '11210', 'M', NULL, NULL, NULL),
  ('VG', '2000', '9999', '11210', 'V', NULL, NULL, NULL),
  ('VN', '2000', '9999', '11210', 'V', NULL, NULL, NULL),
  ('CG', '2000', '9999', '11210', 'C', NULL, NULL, NULL);

INSERT INTO stdowner.pskup (povinn, psmarx, pspovinn, psod, psdo) VALUES
  ('MG', 1, 'P2', '2000', '9999'),
  ('MG', 2, 'P3', '2000', '9999'),
  ('MG', 3, 'MH', '2000', '9999'),
  ('MH', 1, 'MG', '2000', '9999'),
  ('MH', 2, 'P4', '2000', '9999'),
  ('MG', 4, 'P9', '2000', '2010');  -- no longer a member

INSERT INTO stdowner.patrib (povinn, fakulta, patrtyp, patrod, patrdo) VALUES
  ('VG', '11210', 'A1', '2000', '9999'),
  ('VG', '11210', 'B2', '2000', '9999'),
  ('VN', '11210', 'A1', '2000', '2010'),
  ('P5', '11210', 'A1', '2000', '9999'),
  ('P5', '11210', 'B2', '2000', '9999'),
  ('P6', '11210', 'A1', '2000', '9999'),   -- one attribute only
  ('P7', '11210', 'A1', '2000', '9999'),
  ('P7', '11210', 'B2', '2000', '2010'),   -- the second no longer valid
  ('P8', '11210', 'B2', '2000', '9999'),
  ('P8', '11210', 'A1', '2000', '9999'),
  ('MG', '11210', 'A1', '2000', '9999'),   -- a group is never a member
  ('MG', '11210', 'B2', '2000', '9999');

INSERT INTO stdowner.zkous
  (zident, zmarx, znsem, zpovinn, zskr, zskr2, zsem, zroc, ztyp, zsplsem, zsplcelk, zbody, zvysl, zdatum, zdzapis)
VALUES
  (7001, 1, '1', 'P1', '2022', '2022', '1', '1', 'Z', 'S', 'S', 5, '1', '2023-01-10', NULL),
  (7001, 2, '1', 'P2', '2022', '2022', '2', '1', 'K', 'S', 'S', 6, '2', '2023-06-10', NULL),
  (7001, 3, '1', 'P3', '2023', '2023', '1', '2', 'K', 'S', 'N', 4, '1', '2024-01-15', NULL),
  (7001, 4, '1', 'P4', '2023', '2023', '1', '2', 'K', 'N', 'N', 3, '4', '2024-01-20', NULL),
  (7001, 5, '1', 'P5', '2023', '2023', '2', '2', '*', 'U', 'S', 2, '1', '2024-06-10', NULL),
  (7001, 6, '1', 'P6', '2024', '2024', '1', '5', 'Z', 'S', 'S', 7, '1', '2025-01-10', NULL),
  (7001, 7, '1', 'P7', '2024', '2024', '1', '6', 'Z', 'S', 'S', 8, '1', '2025-01-12', NULL),
  (7001, 8, '1', 'P8', '2023', '2023', '1', '2', 'D', 'S', 'S', 10, '1', '2024-01-25', NULL),
  (7002, 1, '1', 'P1', '2023', '2023', '1', '1', 'Z', 'S', 'S', 5, '1', '2024-01-10', NULL),
  (7002, 2, '1', 'X1', '2023', '2023', '1', '1', 'Z', 'N', 'N', 3, NULL, '2024-01-11', NULL),
  (7002, 3, '1', 'X2', '2023', '2023', '1', '1', 'Z', 'N', 'N', 4, NULL, '2024-01-12', NULL),
  -- re-enrolment: failed records with attempts left
  (7101, 1, '1', 'P1', '2022', '2022', '1', '1', 'K', 'N', 'N', 5, '4', NULL, NULL),
  (7101, 2, '1', 'P2', '2022', '2022', '1', '1', 'Z', 'N', 'N', 5, '4', NULL, NULL),
  (7101, 3, '1', 'P3', '2023', '2023', '1', '2', 'Z', 'N', 'N', 5, '4', NULL, NULL),
  (7101, 4, '1', 'P4', '2023', '2023', '1', '2', 'Z', 'S', 'S', 5, '1', NULL, NULL),
  (7102, 1, '1', 'P1', '2023', '2023', '1', '1', 'Z', 'N', 'N', 5, '4', NULL, NULL),
  (7102, 2, '1', 'P2', '2023', '2023', '1', '1', 'Z', 'N', 'N', 5, '4', NULL, NULL);
UPDATE stdowner.zkous SET zvt = '1', zkvysl1 = '4' WHERE zident IN (7101, 7102);

-- the plan PL1 for 2024: P2 in a block of type A
INSERT INTO stdowner.tv_plan (id, skr_od, skr_do) VALUES (1, NULL, NULL);
INSERT INTO stdowner.tv_plan2plany (tv_plan_id, plany_kod) VALUES (1, 'PL1');
INSERT INTO stdowner.tv_skupina (id, plan_id, typ_bloku, rocnik, nazev) VALUES (10, 1, 'A', '1', 'A');
INSERT INTO stdowner.tv_povinn (id, skupina_cislo, povinn, skryt) VALUES (100, 10, 'P2', NULL);

-- the doctoral plan of 7102: P1 fixed
INSERT INTO stdowner.phd_plan (planid, sident, platny) VALUES (1, 7102, 'T');
INSERT INTO stdowner.phd_pov (povid, planid, povinn, typ) VALUES (1, 1, 'P1', '1'), (2, 1, 'P2', '2');
INSERT INTO stdowner.phd_par (povid, zmarx) VALUES (2, 9);
)SQL";

class PointsDbTest : public DbTest<PointsDbTest> {
public:
    static constexpr DbSuite kSuite{"engine_points", kLogin, kPassword};

    static void SetUpTestSuite()
    {
        DbTest::SetUpTestSuite();
        db->exec(kData);
    }

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals.keep(PointsByTotalFulfilment);
        PointsByTotalFulfilment = false;
        InstallationCode = u"11000"_s;
        CurrentFaculty = u"11210"_s;
        session = openSession();
        query = std::make_unique<ora::TOraQuery>(session.get());
    }
    void TearDown() override
    {
        query.reset();
        session.reset();
        DbTest::TearDown();
    }

    int Points(quint16 mode, quint16 period, int selection, int study = 7001,
               const QDateTime& cutOff = {})
    {
        return SumPointsByYear(mode, period, selection, study, *query, {}, 0, cutOff).points;
    }

    QStringList ReEnrolment(const TParamsF& params, const ReEnrolmentSpec& spec)
    {
        QStringList sql;
        BuildReEnrolmentQuery(sql, params, spec);
        EXPECT_TRUE(PrepareSql(sql));
        ora::TOraQuery q(session.get());
        q.SQL() = sql;
        q.Open();
        QStringList subjects;
        for (q.First(); !q.Eof(); q.Next())
            subjects << q.FieldByName(u"ZPOVINN"_s).AsString();
        subjects.sort();
        return subjects;
    }

    std::unique_ptr<ora::TOraSession> session;
    std::unique_ptr<ora::TOraQuery> query;
};

ReEnrolmentSpec Spec(int sident, const QString& kind, bool hasPlan)
{
    ReEnrolmentSpec s;
    s.columns = u"distinct ZPOVINN"_s;
    s.nextYear = 2024;
    s.kind = kind;
    s.sident = sident;
    s.hasPlan = hasPlan;
    return s;
}

}  // namespace

TEST_F(PointsDbTest, PeriodsAndSelectionsCountTheirRecords)
{
    struct Case {
        quint16 mode;
        quint16 period;
        int selection;
        int points;
    };
    const Case cases[] = {
        // fulfilled, without the state-exam part P8
        {2, 0, 1, 5 + 6 + 4 + 7 + 8},
        {2, 5, 1, 7},
        {2, 55, 1, 5 + 6 + 4 + 7},
        {2, 112, 1, 6},
        {2, 2023, 1, 4},
        {2, 20231, 1, 4},
        {2, 20232, 1, 0},  // P5 is only recognised
        // mode 3 counts a recognised semester too
        {3, 20232, 1, 2},
        // registered: every record but the recognised one, the state-exam part included in mode 1
        {1, 0, 2, 5 + 6 + 4 + 3 + 7 + 8 + 10},
        {1, 2023, 2, 4 + 3 + 10},
        // the type characters "K" and "*" of the first semester: P2, P3 fulfilled
        {2, 0, 101, 6 + 4},
        {1, 0, 102, 6 + 4 + 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Points(c.mode, c.period, c.selection), c.points)
            << c.mode << "/" << c.period << "/" << c.selection;
    EXPECT_FALSE(query->Active());  // the caller's query is left closed
}

TEST_F(PointsDbTest, CutOffAndTheDateTheRequiredPointsWereReached)
{
    const QDateTime cutOff(QDate(2024, 1, 16), QTime(0, 0));
    EXPECT_EQ(Points(2, 0, 1, 7001, cutOff), 5 + 6 + 4);
    // the registered points take no cut-off
    EXPECT_EQ(Points(1, 0, 2, 7001, cutOff), 43);

    const PointsSum reached = SumPointsByYear(2, 0, 1, 7001, *query, {}, 11, cutOff);
    EXPECT_EQ(reached.reachedDate, QDateTime(QDate(2023, 6, 10), QTime(0, 0)));
    const PointsSum never = SumPointsByYear(2, 0, 1, 7001, *query, {}, 99);
    EXPECT_FALSE(never.reachedDate);
    const PointsSum first = SumPointsByYear(2, 0, 1, 7001, *query, {}, 0);
    EXPECT_EQ(first.reachedDate, QDateTime(QDate(2023, 1, 10), QTime(0, 0)));
    EXPECT_EQ((SumPointsByYear(2, 0, 1, 9999, *query, {}, 0).reachedDate), std::nullopt);

    // the caller's condition
    EXPECT_EQ(SumPointsByYear(2, 0, 1, 7001, *query, u"zbody > 5"_s).points, 6 + 7 + 8);
}

TEST_F(PointsDbTest, XSubjectsOfTheFaculty11410CountUnderTheScholarshipMode)
{
    EXPECT_EQ(Points(1002, 0, 1, 7002), 5 + 3);  // X2 has the state "203"
    EXPECT_EQ(Points(2, 0, 1, 7002), 5);
    // the same rule at another faculty's study counts no X subject
    EXPECT_EQ(Points(1002, 0, 1, 7001), 30);
}

TEST_F(PointsDbTest, ModesThatCountNothingTouchNoDatabase)
{
    ora::TOraQuery nowhere(nullptr);  // any statement on it would throw
    const PointsSum zero = SumPointsByYear(0, 0, 1, 7001, nowhere, {}, 0);
    EXPECT_EQ(zero.points, 0);
    EXPECT_FALSE(zero.reachedDate);
    EXPECT_EQ(SumPointsByYear(1000, 2023, 2, 7001, nowhere).points, 0);
    EXPECT_THROW(SumPointsByYear(2, 0, 1, 7001, nowhere), std::exception);
}

TEST_F(PointsDbTest, EveryReEnrolmentVariantRunsOnTheDatabase)
{
    CurrentFaculty = u"11110"_s;
    TParamsF p;
    p.pmAktSkr = 2023;
    // the subjects that may be enrolled in more years: P1, P2 (P3 may not, P4 was passed)
    EXPECT_EQ(ReEnrolment(p, Spec(7101, u"B"_s, true)), (QStringList{u"P1"_s, u"P2"_s}));
    p.pmZkPosunDleAktVar = true;
    p.pmZkPosunIgnor = true;
    EXPECT_EQ(ReEnrolment(p, Spec(7101, u"B"_s, true)), (QStringList{u"P1"_s, u"P2"_s}));
    // by the plan's block A for the next year: P2
    p.pmZkPosunDlePlanuBc = true;
    EXPECT_EQ(ReEnrolment(p, Spec(7101, u"B"_s, true)), (QStringList{u"P2"_s}));
    // by the individual doctoral plan: P1 fixed; P2 is tied to no exam record of the study
    p.pmZkPosunDlePHDISP = true;
    EXPECT_EQ(ReEnrolment(p, Spec(7102, u"D"_s, false)), (QStringList{u"P1"_s}));

    // a pre-enrolment of version 1 for a later year takes the subject out
    db->exec("INSERT INTO stdowner.pzapis (pzsident, pzpovinn, pzskr, pzsemzac, pzverse) "
             "VALUES (7101, 'P1', '2024', '1', 1)");
    TParamsF plain;
    plain.pmAktSkr = 2023;
    EXPECT_EQ(ReEnrolment(plain, Spec(7101, u"B"_s, true)), (QStringList{u"P2"_s}));
    db->exec("DELETE FROM stdowner.pzapis WHERE pzsident = 7101");
}

TEST_F(PointsDbTest, TheFaculty11210LetsTheRecordsOfTheCurrentYearQualify)
{
    TParamsF p;
    // 2023: a 2022 record under the credit clause only (P1 "K", not P2 "Z" of a credit study), a
    // 2023 record always (P3, which may not be enrolled in more years)
    p.pmAktSkr = 2023;
    EXPECT_EQ(ReEnrolment(p, Spec(7101, u"B"_s, false)), (QStringList{u"P1"_s, u"P2"_s, u"P3"_s}));
    db->exec("UPDATE stdowner.povinn SET psmiviclet = NULL WHERE povinn IN ('P1', 'P2')");
    EXPECT_EQ(ReEnrolment(p, Spec(7101, u"B"_s, false)), (QStringList{u"P1"_s, u"P3"_s}));
    // 2025: only records of 2025
    p.pmAktSkr = 2025;
    EXPECT_EQ(ReEnrolment(p, Spec(7101, u"B"_s, false)), (QStringList{}));
    // 2024: the records of 2023 and 2024 under the credit clause only
    p.pmAktSkr = 2024;
    EXPECT_EQ(ReEnrolment(p, Spec(7101, u"B"_s, false)), (QStringList{}));
    db->exec("UPDATE stdowner.studium SET skreditni = 'N' WHERE sident = 7101");
    EXPECT_EQ(ReEnrolment(p, Spec(7101, u"B"_s, false)), (QStringList{u"P3"_s}));
    db->exec("UPDATE stdowner.studium SET skreditni = 'A' WHERE sident = 7101");
    db->exec("UPDATE stdowner.povinn SET psmiviclet = 'T' WHERE povinn IN ('P1', 'P2')");
}

TEST_F(PointsDbTest, LargeGroupMembersCarryEveryAttribute)
{
    QStringList czech, english;
    const ReportPair report{&czech, &english};
    ASSERT_EQ(OpenLargeGroupMembers(*query, u"VG"_s, 2023, &report), LargeGroupOpening::Members);
    QStringList members;
    for (query->First(); !query->Eof(); query->Next())
        members << query->FieldByName(u"POVINN"_s).AsString();
    query->Close();
    EXPECT_EQ(members, (QStringList{u"P5"_s, u"P8"_s}));
    EXPECT_TRUE(czech.isEmpty());

    // no attribute valid in the year: one line, the query on its empty result
    EXPECT_EQ(OpenLargeGroupMembers(*query, u"VN"_s, 2023, &report),
              LargeGroupOpening::NoAttributes);
    EXPECT_TRUE(query->IsEmpty());
    EXPECT_EQ(czech, (QStringList{u"VN- skupina nemá žádné atributy!!!"_s}));
    EXPECT_EQ(english, czech);
    // without a report it goes to the log
    EXPECT_EQ(OpenLargeGroupMembers(*query, u"VN"_s, 2023), LargeGroupOpening::NoAttributes);
    EXPECT_TRUE(logText().contains(u"VN- skupina nemá žádné atributy!!!"_s));
}

TEST_F(PointsDbTest, ExpandGroupCodesReplacesGroupsByTheirMembers)
{
    struct Case {
        QStringList list;
        QStringList expanded;
    };
    const Case cases[] = {
        // a small group followed by one of its members: that member, then the others; MH inside
        // MG holds MG again and P4
        {{u"MG"_s, u"P3"_s}, {u"P3"_s, u"P2"_s, u"P4"_s}},
        // entries are cut to ten characters and trimmed; plain subjects and other kinds stay
        {{u" P1       XXXXXXX"_s, u"CG"_s}, {u"P1"_s, u"CG"_s}},
        // a large group
        {{u"VG"_s, u"P1"_s}, {u"P1"_s, u"P5"_s, u"P8"_s}},
        // a large group without attributes has no members
        {{u"VN"_s, u"P1"_s}, {u"P1"_s}},
        // a code that is not there stays
        {{u"NIC"_s}, {u"NIC"_s}},
    };
    for (const Case& c : cases) {
        QStringList list = c.list;
        ExpandGroupCodes(*session, list, 2023);
        EXPECT_EQ(list, c.expanded) << c.list.join(u',').toStdString();
    }
    EXPECT_TRUE(logText().contains(uR"(Nenalezena povinnost "NIC" pro akad. rok 2023)"_s));
}

TEST_F(PointsDbTest, AGroupWhoseMembersCannotBeReadStays)
{
    db->exec("REVOKE SELECT ON stdowner.pskup FROM lumo_users");
    QStringList list{u"MG"_s, u"P1"_s};
    ExpandGroupCodes(*session, list, 2023);
    db->exec("GRANT SELECT ON stdowner.pskup TO lumo_users");
    EXPECT_EQ(list, (QStringList{u"MG"_s, u"P1"_s}));
    EXPECT_TRUE(logText().contains(u"Nepodařilo se otevřít dotaz na malou skupinu"_s));
}
