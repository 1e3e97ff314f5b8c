// The engine's study data in the study database: the exam-record and catalogue loaders, the groups of
// the three sources, the plan's state-exam subjects, and the fulfilment recompute with its requisites.

#include "engine/core/PgStudyData.h"
#include "engine/groups/GroupLimit.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include "foundation/catalog/_FlistTB.h"
#include "foundation/messages/_Message.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/signin/_Prava.h"
#include "platform/db/OraSession.h"
#include "platform/db/OraValue.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace lumo::engine;
using lumo::test::DbSuite;
using lumo::test::DbTest;

namespace {

// Runs the engine's loaders, group evaluation and fulfilment recompute against a real test
// database. A common plan of subjects, groups and requisites is inserted once for the suite, and
// the tests add exam records under study numbers of their own. Engine code works through the
// session opened for each test, while the fixture inserts and checks rows through the separate
// connection db, which sees only what the session has committed. That split is what lets the
// recompute tests tell a commit from a rollback. Tests that change shared things, such as the
// user's filter or a table's name, have to put them back.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

constexpr const char* kLogin = "engine_tester";
constexpr const char* kPassword = "engine-tester-pw";

// The plan and the records every test reads; each test works on studies of its own.
constexpr const char* kPlan = R"SQL(
SET ROLE stdowner;
INSERT INTO povinn (povinn, vplatiod, vplatido, pnazev, panazev, vtyp, vsemzac, pskupina, vsminlimit, vebody)
VALUES ('A', '2000', '9999', 'Předmět A', 'Course A', 'P', '1', NULL, NULL, 5),
       ('B', '2000', '9999', 'Předmět B', 'Course B', 'P', '1', NULL, NULL, 5),
       ('C', '2000', '9999', 'Předmět C', 'Course C', 'P', '2', NULL, NULL, 5),
       ('D', '2000', '9999', 'Předmět D', NULL, 'P', '1', NULL, NULL, 4),
       ('X', '2000', '9999', 'Vlastní X', 'Own X', 'P', '1', NULL, NULL, 3),
       ('OBA', '2000', '9999', 'Oba semestry', 'Both', 'P', '3', 'C', NULL, 6),
       ('STARY', '2000', '2010', 'Zrušený', 'Cancelled', 'P', '1', NULL, NULL, 2),
       ('SKUP', '2000', '9999', 'Skupina', 'Group', 'P', '1', 'M', 10, NULL),
       ('VELKA', '2000', '9999', 'Velká', 'Large', 'P', '1', 'V', 10, NULL),
       ('RA', '2000', '9999', 'Řetěz A', 'Chain A', 'P', '1', NULL, NULL, 5),
       ('RB', '2000', '9999', 'Řetěz B', 'Chain B', 'P', '1', NULL, NULL, 5),
       ('RC', '2000', '9999', 'Řetěz C', 'Chain C', 'P', '1', NULL, NULL, 5),
       ('RX', '2000', '9999', 'Řetěz X', 'Chain X', 'P', '1', NULL, NULL, 5),
       ('RY', '2000', '9999', 'Řetěz Y', 'Chain Y', 'P', '1', NULL, NULL, 5),
       ('SZ1', '2000', '9999', 'Státnice 1', 'Final 1', 'D', '1', NULL, NULL, 0),
       ('SZ2', '2000', '9999', 'Státnice 2', 'Final 2', '1', '1', NULL, NULL, 0),
       ('SZ3', '2000', '9999', 'Státnice 3', 'Final 3', 'D', '1', NULL, NULL, 0);
INSERT INTO pskup (povinn, psmarx, pspovinn, psbody, psod, psdo)
VALUES ('SKUP', 1, 'A', 5, '2000', '9999'), ('SKUP', 2, 'B', 5, '2000', '9999'),
       ('SKUP', 3, 'C', 5, '2000', '9999'), ('SKUP', 4, 'STARY', 5, '2000', '2010');
INSERT INTO preq (povinn, reqpovinn, reqtyp, reqod, reqdo, reqproco)
VALUES ('C', 'D', 'Z', '2000', '9999', NULL),
       ('A', 'B', 'N', '2000', '9999', NULL), ('A', 'C', 'N', '2000', '9999', 'N'),
       ('A', 'SKUP', 'N', '2000', '9999', NULL),
       ('RA', 'RB', 'P', '2006', '9999', NULL), ('RB', 'RC', 'P', '2006', '9999', NULL),
       ('RX', 'RC', 'P', '2000', '9999', 'P'), ('RY', 'RC', 'K', '2000', '9999', NULL),
       ('RX', 'RC', 'P', '2000', '9999', 'Z');
INSERT INTO szskup (id, nazev, min) VALUES (7, 'SZ skupina', 1);
INSERT INTO szpskup (id, obalka, povinn) VALUES (1, 7, 'C'), (2, 7, 'D');
INSERT INTO tv_plan (id, nazev) VALUES (1, 'Nový plán');
INSERT INTO tv_plan2plany (tv_plan_id, plany_kod) VALUES (1, 'PL1');
INSERT INTO tv_skupina (id, plan_id, nazev, typ, limitplbody, "limit", limitpredmety, typ_bloku, rocnik)
VALUES (500, NULL, 'Povinné', 'P', NULL, NULL, NULL, NULL, NULL),
       (10, 1, 'Blok 2', 'K', NULL, 30, NULL, 'A', '2'),
       (11, 1, 'Blok 0', 'K', NULL, 30, NULL, 'A', '0'),
       (12, 1, 'Blok 3', 'K', NULL, 30, NULL, 'A', '3');
INSERT INTO tv_povinn (id, skupina_cislo, povinn, poradi, plbody, kredity, skryt)
VALUES (1, 500, 'A', 1, NULL, NULL, NULL), (2, 500, 'B', 2, NULL, NULL, NULL), (3, 500, 'C', 3, NULL, NULL, 'T'),
       (10, 10, 'SZ1', 1, NULL, NULL, NULL), (11, 10, 'A', 2, NULL, NULL, NULL),
       (12, 11, 'SZ2', 1, NULL, NULL, NULL), (13, 12, 'SZ3', 1, NULL, NULL, NULL);
INSERT INTO xpovinn (id, sident, fs, povinn, skbody) VALUES (1, 200, '500', 'X', 1);
RESET ROLE
)SQL";

class StudyDataDbTest : public DbTest<StudyDataDbTest> {
public:
    static constexpr DbSuite kSuite{"engine_study_data", kLogin, kPassword};

    static void SetUpTestSuite()
    {
        // The base class must come first, because the plan is inserted through the connection it
        // sets up.
        DbTest::SetUpTestSuite();
        // The script takes the role stdowner and resets it at the end, so later statements on this
        // connection name the stdowner schema themselves.
        db->exec(kPlan);
    }

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A new session per test keeps a transaction left open by one test from reaching the next.
        session = openSession();
    }
    void TearDown() override
    {
        // The session goes before the base class cleans up, the reverse of the order in SetUp.
        session.reset();
        DbTest::TearDown();
    }

    // The texts written to the log so far (without their time stamps).
    QStringList LogTexts() const { return log(); }

    static std::string Exec(const std::string& sql) { return db->exec(sql); }

    // Exam records: study, record number, half, subject, year, type, semester result, overall result,
    // date of the result, date of the enrolment, second year, accepted without requisites.
    static void Record(int study, int marx, const char* half, const char* subject, const char* year,
                       const char* type, const char* semResult, const char* overall,
                       const char* date, const char* enrolled = nullptr,
                       const char* secondYear = nullptr, const char* accepted = nullptr)
    {
        // A null pointer becomes SQL NULL and other text is quoted as it stands, so a value given
        // to Record must not contain an apostrophe.
        auto lit = [](const char* v) {
            return v ? "'" + std::string(v) + "'" : std::string("NULL");
        };
        // Without a second year the record's year is stored twice, which the loader shows as a
        // blank second year. Points are fixed at 5, and the semester and study year at '1', so
        // tests cannot vary them here.
        Exec(
            "INSERT INTO stdowner.zkous (zident, zmarx, znsem, zpovinn, zskr, zskr2, zsem, zroc, ztyp, zsplsem,"
            " zsplcelk, zbodycelk, zdatum, zdzapis, zuznanereq) VALUES ("
            + std::to_string(study) + ", " + std::to_string(marx) + ", " + lit(half) + ", "
            + lit(subject) + ", " + lit(year) + ", " + lit(secondYear ? secondYear : year)
            + ", '1', '1', " + lit(type) + ", " + lit(semResult) + ", " + lit(overall) + ", 5, "
            + lit(date) + ", " + lit(enrolled) + ", " + lit(accepted) + ")");
    }

    static std::string Overall(int study, int marx, const char* half = "1")
    {
        // A NULL result reads as "-", so it cannot be mistaken for "N". The query runs on db and
        // therefore shows the committed value, not what the session has pending.
        return Exec("SELECT coalesce(zsplcelk, '-') FROM stdowner.zkous WHERE zident = "
                    + std::to_string(study) + " AND zmarx = " + std::to_string(marx)
                    + " AND znsem = '" + half + "'");
    }

    // The session under test; its uncommitted changes are invisible to Exec and Overall.
    std::unique_ptr<ora::TOraSession> session;
};

// ---------------------------------------------------------------------------------------------
// Exam records

TEST_F(StudyDataDbTest, ExamRecordsArePairedByRecordAndDatedByType)
{
    // The two halves share record number 1 and must become one line, while OPAK below has two
    // record numbers and must stay two lines although the subject is the same.
    Record(300, 1, "1", "DVOU", "2023", "ZK", "S", "S", "2024-01-10", nullptr, "2023");
    Record(300, 1, "2", "DVOU", "2023", "ZK", "S", "S", "2024-06-15 09:00", nullptr, "2024");
    Record(300, 2, "1", "OPAK", "2022", "ZK", "N", "N", "2023-01-10");
    Record(300, 3, "1", "OPAK", "2023", "ZK", "S", "S", "2024-01-12");
    Record(300, 3, "2", "OPAK", "2023", "ZK", "S", "S", "2024-06-12", nullptr, "2024");
    Record(300, 4, "1", "ZAPIS", "2023", "-", "S", "N", "2024-01-20", "2023-10-01");

    QStringList lines;
    // The empty filter lists records whatever their result, and the zero date means no cut-off.
    ASSERT_TRUE(LoadExamRecords(*session, 300, lines, "", ora::ZeroDateTime()));
    // Six rows give four lines, since records 1 and 3 have two halves each. The test stops on
    // another count because the lines are indexed below.
    ASSERT_EQ(lines.size(), 4);
    // The pair takes its date from the second half and drops the time of day. The columns are
    // code, result, points in three columns, year, "1", type and second year, followed by the
    // record number at column 27 and the date at column 33.
    EXPECT_EQ(lines[0], Q("DVOU      S  520231ZK2024") + Q("1 1    S15.06.2024  "));
    EXPECT_EQ(lines[1].left(10), Q("OPAK      "));
    EXPECT_EQ(lines[1].mid(27, 5), Q("2    "));
    EXPECT_EQ(lines[2].mid(27, 5), Q("3    "));
    EXPECT_EQ(lines[2].mid(21, 4), Q("2024"));
    EXPECT_EQ(lines[3].mid(33, 10), Q("01.10.2023"));  // the enrolment date of a "-" record
    EXPECT_EQ(lines[3].mid(21, 4), Q("    "));         // the second year equals the year

    QStringList fulfilled;
    ASSERT_TRUE(LoadExamRecords(*session, 300, fulfilled, "S", ora::ZeroDateTime()));
    // Records 2 and 4 have the overall result "N" and drop out; the "S" in the semester result of
    // record 4 is not enough.
    EXPECT_EQ(fulfilled, (QStringList{lines[0], lines[2]}));

    // up to a cut-off only the first semester of DVOU is fulfilled
    QStringList upTo;
    ASSERT_TRUE(
        LoadExamRecords(*session, 300, upTo, "S", QDateTime(QDate(2024, 3, 1), QTime(0, 0))));
    // Both two-semester records are still listed, but with the January dates of their first
    // halves, because the June results lie after the cut-off of 1 March.
    ASSERT_EQ(upTo.size(), 2);
    EXPECT_EQ(upTo[0].mid(33, 10), Q("10.01.2024"));
    EXPECT_EQ(upTo[1].mid(33, 10), Q("12.01.2024"));

    QStringList bySubject;
    // The extra condition leaves out record 2 from 2022, so OPAK appears once.
    ASSERT_TRUE(
        LoadExamRecords(*session, 300, bySubject, "*", ora::ZeroDateTime(), "ZSKR >= '2023'"));
    QStringList codes;
    for (const QString& l : bySubject)
        codes.append(l.left(10).trimmed());
    EXPECT_EQ(codes, (QStringList{"DVOU", "OPAK", "ZAPIS"}));
}

// ---------------------------------------------------------------------------------------------
// Subject catalogue

TEST_F(StudyDataDbTest, CatalogueLinesOfRequestedSubjects)
{
    // A semester stands at column 15 of a request, after the padded code. OBA has the catalogue
    // semester "3", and asking for "3" gives one line for each of semesters 1 and 2. SKUP is a
    // group, STARY ended in 2010 and NIC does not exist, so these three give no line.
    const QStringList requests{Q("OBA            3"), Q("A@"), Q("SKUP"), Q("STARY"), Q("NIC"),
                               Q("OBA            2")};
    QStringList lines;
    // The starting entry shows that the loader empties the list instead of adding to it.
    QStringList missing{"x"};
    ASSERT_TRUE(LoadSubjectCatalogue(*session, requests, nullptr, lines, false, true, 2023, "11210",
                                     {}, &missing));
    // Two lines for the first OBA request, one for A and one for the last OBA request, in the
    // order of the requests.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].left(10), Q("OBA       "));
    EXPECT_EQ(lines[0].mid(31, 1), Q("1"));
    EXPECT_EQ(lines[1].mid(31, 1), Q("2"));
    EXPECT_EQ(lines[1].mid(73, 1), Q("1"));
    EXPECT_EQ(lines[2].left(10), Q("A         "));
    EXPECT_EQ(lines[2].mid(75, 1), Q("Y"));
    // All of A's links are of type N, which does not count for this column; links of type P and K
    // do, as the next test shows.
    EXPECT_EQ(lines[2].mid(74, 1), Q("0"));  // A has no prerequisite or corequisite
    EXPECT_EQ(lines[3].mid(31, 1), Q("2"));
    EXPECT_EQ(lines[3].mid(73, 1), Q("1"));  // OBA was listed before
    // This call reports nothing as missing, although NIC has no catalogue row.
    EXPECT_TRUE(missing.isEmpty());

    const SubjectCatalogueLine oba = SubjectCatalogueLine::fromLine(lines[0]);
    EXPECT_EQ(oba.vTyp, Q("P"));
    EXPECT_EQ(oba.vEBody, Q("6"));
    // The line is for semester 1, but this field keeps the catalogue's own "3", so it cannot be
    // used to tell which semester the line stands for.
    EXPECT_EQ(oba.vSemZac, Q("3"));
    EXPECT_EQ(oba.kindClass, QChar(u'R'));
}

TEST_F(StudyDataDbTest, CatalogueWithOneConditionForAllRequests)
{
    const QStringList requests{Q("RY"), Q("RA"), Q("D"), Q("OBA            1")};
    // The pieces form one condition when joined, so each one after the first brings its own OR.
    // Texts are in double quotes, the program's dialect. The condition names codes alone; the
    // semester of OBA comes from the request.
    const QStringList conditions{Q("POVINN=\"RY\""), Q("       OR POVINN=\"RA\""),
                                 Q("       OR POVINN=\"OBA\""), Q("       OR POVINN=\"D\"")};
    QStringList lines;
    ASSERT_TRUE(LoadSubjectCatalogue(*session, requests, &conditions, lines, false, true, 2023,
                                     "11210", {}, nullptr));
    QStringList codes;
    for (const QString& l : lines)
        codes.append(l.left(10).trimmed() + u'/' + l.mid(74, 1));
    // The lines follow the requests, with D before OBA, not the order of the condition. RY has a
    // link of type K and RA one of type P, hence "1"; D and OBA have none.
    EXPECT_EQ(codes, (QStringList{"RY/1", "RA/1", "D/0", "OBA/0"}));
}

TEST_F(StudyDataDbTest, HostileRequestCodesStayValues)
{
    QStringList lines;
    // The quotes must stay part of the code being compared. If they ended the text inside the
    // statement, the first request would turn into a condition that is true for each row, and
    // lines would come back.
    const QStringList requests{Q("\"or\"1\"=\"1"), Q("A' or 'x'='x"), Q("#SKR")};
    ASSERT_TRUE(LoadSubjectCatalogue(*session, requests, nullptr, lines, false, false, 2023,
                                     "11210", {}, nullptr));
    EXPECT_TRUE(lines.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Groups of the three sources

TEST_F(StudyDataDbTest, GroupsOfTheThreeSources)
{
    // Builds the line of a fulfilled record with 5 points in 2023, so a group with a limit of 10
    // points needs two of them.
    auto exam = [](const char* code) {
        ExamRecordLine r;
        r.subject = QString::fromLatin1(code);
        r.overall = "S";
        r.points = 5;
        r.year = "2023";
        r.date = 45300;
        return r.toLine();
    };
    PgGroupSource source(*session);
    // The engine's messages go to the log file that LogTexts reads, which is how the two refusals
    // below are told apart.
    GroupEngine groups(source, [](const QString& m) { lumo::WriteLogLine(lumo::LogFileName, m); });
    struct Case {
        const char* code;
        QStringList records;
        GroupFlags flags;
        bool fulfilled;
    };
    GroupFlags interchange;
    interchange.useInterchangeable = true;
    // The form of the code leads to the source: "SKUP" is in pskup, "500" is an id in tv_skupina,
    // and "-7" is szskup's id 7 with a minus sign. STARY's membership ended in 2010, so the second
    // row reaches 5 of the 10 points. D stands for C through their link of type Z, and only when
    // the flag asks for it.
    const Case cases[] = {
        {"SKUP", {exam("A"), exam("B")}, {}, true},       // 10 points of PSKUP members
        {"SKUP", {exam("A"), exam("STARY")}, {}, false},  // STARY is no member in 2023
        {"500", {exam("A"), exam("X")}, {}, true},        // typ P: the own subject stands for B
        {"500", {exam("A"), exam("C")}, {}, false},       // C is hidden
        {"-7", {exam("D")}, {}, true},                    // state-exam group, one subject
        {"-7", {exam("A")}, {}, false},
        {"C", {exam("D")}, interchange, true},  // D is interchangeable with C
        {"C", {exam("D")}, {}, false},
    };
    for (const Case& c : cases) {
        QStringList records = c.records;
        int n = 0;
        int p = 0;
        // Study 200 matters for the rows of group 500: the own subject X is stored for that study
        // and group.
        EXPECT_EQ(groups.EvaluateGroupLimit(QString::fromLatin1(c.code), "2023", records, 200,
                                            nullptr, n, p, 1, nullptr, nullptr, c.flags),
                  c.fulfilled)
            << c.code << " " << c.records.join('|').toStdString();
    }

    QStringList records;
    int n = 0;
    int p = 0;
    // A large group is not evaluated and an unknown code cannot be; both give false, just like a
    // limit that was not met.
    EXPECT_FALSE(groups.EvaluateGroupLimit("VELKA", "2023", records, 200, nullptr, n, p, 1, nullptr,
                                           nullptr, {}));
    EXPECT_FALSE(groups.EvaluateGroupLimit("NIKDE", "2023", records, 200, nullptr, n, p, 1, nullptr,
                                           nullptr, {}));
    // The whole log is compared, so this also shows that the table's evaluations above logged
    // nothing.
    EXPECT_EQ(LogTexts(),
              (QStringList{Q("Velké skupiny se nevyhodnocují VELKA"), Q("nenalezena NIKDE")}));

    QStringList members;
    groups.ListLinkedSubjects(u'M', u'Z', "500", "2023", members, true, 200);
    // C is hidden and left out, while X comes from the own subjects of study 200, with the 1 point
    // stored there and not the 3 of the catalogue.
    EXPECT_EQ(members, (QStringList{Q(" 5> A               5"), Q(" 5> B               5"),
                                    Q(" 1> X              -1")}));

    QStringList partners;
    groups.ListLinkedSubjects(u'N', u'Z', "A", "2023", partners, false, 200);
    // The list holds an entry of 40 x characters that is not a subject code, so code walking the
    // partners has to expect it.
    EXPECT_EQ(partners, (QStringList{"B", QString(40, u'x'), "C"}));

    QStringList subjects{"SKUP", "NIC", "OBA@"};
    QString missing;
    groups.ExpandAndCheckSubjects(subjects, "2023", true, missing, 200);
    // The group is replaced by its members valid in 2023, without STARY. OBA keeps its "@", and
    // the unknown NIC is removed and reported with a trailing blank.
    EXPECT_EQ(subjects, (QStringList{"A", "B", "C", "OBA@"}));
    EXPECT_EQ(missing, Q("NIC "));

    // the signed-in user's subject filter, in the program's dialect, applies to existence
    lumo::UserRights.UFiltr[lumo::tbPOVINN] = Q("POVINN <> \"B\"");
    QStringList kept{"A", "B", "SKUP"};
    // With false the group stays as one entry, so B is looked up as a subject by itself and the
    // filter removes it.
    groups.ExpandAndCheckSubjects(kept, "2023", false, missing, 200);
    // The filter is global and outlives the test, so it has to be cleared before others that need
    // B run.
    lumo::UserRights.UFiltr[lumo::tbPOVINN].clear();
    EXPECT_EQ(kept, (QStringList{"A", "SKUP"}));
    // The text held "NIC " from the call before, so it is replaced and not extended.
    EXPECT_EQ(missing, Q("B "));
}

TEST_F(StudyDataDbTest, SmallGroupListingFromTheDatabase)
{
    PgGroupSource source(*session);
    GroupEngine groups(source);
    const QStringList old = groups.ListSmallGroup("SKUP", "2023", "PL1", -1, nullptr);
    // The header carries the limit and the name of the group, then come the members in their
    // stored order. STARY is absent because its membership ended in 2010.
    EXPECT_EQ(old, (QStringList{
                       Q("M 0SKUP") + QString(8, u' ') + Q(" Limit = 10  Skupina"),
                       Q("- 3A") + QString(10, u' ') + Q(" 5 Předmět A"),
                       Q("- 3B") + QString(10, u' ') + Q(" 5 Předmět B"),
                       Q("- 3C") + QString(10, u' ') + Q(" 5 Předmět C"),
                   }));

    const QStringList fresh = groups.ListSmallGroup("500", "2023", "PL1", -1, nullptr);
    // A header and two members: the hidden C is left out here as well. The group has no limit, so
    // its place in the header stays blank.
    ASSERT_EQ(fresh.size(), 3);
    EXPECT_EQ(fresh[0], Q("M 0500") + QString(9, u' ') + Q(" Limit =     Povinné"));
    EXPECT_TRUE(fresh[2].endsWith(Q("Předmět B")));
}

// ---------------------------------------------------------------------------------------------
// The plan's state-exam subjects

TEST_F(StudyDataDbTest, PlanStateExamSubjects)
{
    QStringList messages;
    QStringList result{"old"};
    // PL1 leads through tv_plan2plany to plan 1 and its three blocks. For year 2 the blocks of
    // year 2 and year 0 count, giving SZ1 and SZ2, while SZ3 in the block of year 3 does not. A is
    // in the year 2 block too, but its type P is not a state-exam type.
    ASSERT_TRUE(LoadPlanStateExamSubjects(*session, "PL1", 2023, 2, &messages, result));
    // Sorted so that the check does not depend on the order in which the database returns the
    // subjects.
    result.sort();
    EXPECT_EQ(result, (QStringList{"SZ1", "SZ2"}));
    EXPECT_TRUE(messages.isEmpty());

    // Finding nothing is not a failure: the call succeeds, empties the list and leaves a message
    // for the user.
    ASSERT_TRUE(LoadPlanStateExamSubjects(*session, "PL0", 2023, 2, &messages, result));
    EXPECT_TRUE(result.isEmpty());
    EXPECT_EQ(messages,
              QStringList{Q("V plánu PL0 nebyly nalezeny předměty typu SZ pro rok 2023")});

    QStringList untouched{"keep"};
    // With an empty plan code the call succeeds too but leaves the caller's list as it was, unlike
    // a plan without subjects.
    ASSERT_TRUE(LoadPlanStateExamSubjects(*session, "", 2023, 2, &messages, untouched));
    EXPECT_EQ(untouched, QStringList{"keep"});
}

TEST_F(StudyDataDbTest, SecondSemesterUnsettled)
{
    Record(301, 1, "1", "A", "2023", "ZK", "S", "N", "2024-01-10");
    Record(301, 1, "2", "A", "2023", "ZK", "U", "N", nullptr);
    Record(301, 2, "1", "B", "2023", "ZK", "S", "N", "2024-01-10");
    Record(301, 2, "2", "B", "2023", "ZK", "S", "N", "2024-06-10");
    // Record 1 has the second half without a date and with the result "U", record 2 has both
    // halves passed, and record 3 does not exist, which counts as not unsettled.
    EXPECT_TRUE(SecondSemesterUnsettled(*session, "301", "1"));
    EXPECT_FALSE(SecondSemesterUnsettled(*session, "301", "2"));
    EXPECT_FALSE(SecondSemesterUnsettled(*session, "301", "3"));
}

// ---------------------------------------------------------------------------------------------
// Fulfilment recompute and requisites

TEST_F(StudyDataDbTest, ChainOfRequisitesIsResolvedOverTwoPassesAndWritten)
{
    // RA needs RB and RB needs RC, which the study does not have. Both records start as fulfilled,
    // so the chain can only be undone step by step.
    Record(100, 1, "1", "RA", "2020", "Z", "S", "S", "2021-01-10");
    Record(100, 2, "1", "RB", "2020", "Z", "S", "S", "2021-01-11");
    QStringList fulfilled, cz, en;
    ASSERT_TRUE(RecomputeFulfilled(*session, "100", true, false, &fulfilled, &cz, &en,
                                   ora::ZeroDateTime()));
    EXPECT_TRUE(fulfilled.isEmpty());
    // RB comes first because it fails at once for want of RC. RA passes the first look, as RB
    // still counts then, and fails when the requisites are looked at again. A single pass would
    // leave RA fulfilled.
    EXPECT_EQ(cz, (QStringList{
                      Q("Předměty, které se nepovažují za splněné:"),
                      Q("2020 - RB Řetěz B"),
                      Q("   NESPLNĚNA prerekvizita: RC Řetěz C"),
                      Q("2020 - RA Řetěz A"),
                      Q("   NESPLNĚNA prerekvizita: RB Řetěz B"),
                  }));
    EXPECT_EQ(en[1], Q("2020 - RB Chain B"));
    // committed in the recompute's own transaction
    EXPECT_EQ(Overall(100, 1), "N");
    EXPECT_EQ(Overall(100, 2), "N");
}

TEST_F(StudyDataDbTest, OnlyTheFailedCandidatesOwnRecordIsWritten)
{
    Record(101, 1, "1", "RX", "2004", "Z", "S", "S",
           "2005-01-10");  // up to 2005: never a candidate
    Record(101, 2, "1", "RX", "2020", "Z", "S", "S", "2021-01-10");  // fails its prerequisite RC
    Record(101, 3, "1", "RY", "2020", "Z", "S", "S", "2021-01-10", nullptr, nullptr,
           "A");  // accepted
    QStringList fulfilled, cz, en;
    ASSERT_TRUE(RecomputeFulfilled(*session, "101", true, false, &fulfilled, &cz, &en,
                                   ora::ZeroDateTime()));
    // RC is missing for this record as well, but its year keeps it out of the check, so a failure
    // of the same subject in 2020 must not touch it.
    EXPECT_EQ(Overall(101, 1), "S");
    EXPECT_EQ(Overall(101, 2), "N");
    // RY needs RC through a link of type K and RC is missing; the mark "A" on the record keeps it
    // fulfilled.
    EXPECT_EQ(Overall(101, 3), "S");
    // Two entries are read by index below, so another count stops the test.
    ASSERT_EQ(fulfilled.size(), 2);
    EXPECT_EQ(fulfilled[0].mid(27, 5).trimmed(), QStringLiteral("1"));
    EXPECT_EQ(fulfilled[1].mid(27, 5).trimmed(), QStringLiteral("3"));
    // the link for "Z" does not count, the one for "P" does: one requisite line
    EXPECT_EQ(cz,
              (QStringList{Q("Předměty, které se nepovažují za splněné:"), Q("2020 - RX Řetěz X"),
                           Q("   NESPLNĚNA prerekvizita: RC Řetěz C")}));
}

TEST_F(StudyDataDbTest, ReadingRecomputeWritesNothing)
{
    Record(102, 1, "1", "RB", "2020", "Z", "S", "N", "2021-01-10");  // passed, not yet fulfilled
    Record(102, 2, "1", "A", "2020", "Z", "N", "S", "2021-01-10");   // failed, still fulfilled
    Record(102, 3, "1", "B", "2020", "Z", "S", "S", "2021-01-10");

    QStringList fulfilled, cz, en;
    // The first flag is the one for writing. With it off, the messages are still worked out from
    // the semester results, so RB is reported although its stored overall result is already "N".
    ASSERT_TRUE(RecomputeFulfilled(*session, "102", false, false, &fulfilled, &cz, &en,
                                   ora::ZeroDateTime()));
    EXPECT_EQ(cz,
              (QStringList{Q("Předměty, které se nepovažují za splněné:"), Q("2020 - RB Řetěz B"),
                           Q("   NESPLNĚNA prerekvizita: RC Řetěz C")}));
    EXPECT_EQ(fulfilled.size(), 2);  // A and B as they stand
    EXPECT_EQ(Overall(102, 1), "N");
    EXPECT_EQ(Overall(102, 2), "S");

    // with a cut-off nothing is written either, even with writing on
    cz.clear();
    // The cut-off lies after all the records and leaves none out, so it is the presence of a
    // cut-off that stops the writing.
    ASSERT_TRUE(RecomputeFulfilled(*session, "102", true, false, &fulfilled, &cz, &en,
                                   QDateTime(QDate(2030, 1, 1), QTime(0, 0))));
    EXPECT_EQ(Overall(102, 1), "N");
    EXPECT_EQ(Overall(102, 2), "S");
    EXPECT_EQ(cz.size(), 3);

    // writing brings the flags in line with the semesters, then the requisite takes RB back
    ASSERT_TRUE(RecomputeFulfilled(*session, "102", true, false, &fulfilled, &cz, &en,
                                   ora::ZeroDateTime()));
    // RB is raised to "S" for its passed semester and then taken back for want of RC. A loses its
    // "S" because its semester result is "N".
    EXPECT_EQ(Overall(102, 1), "N");
    EXPECT_EQ(Overall(102, 2), "N");
    EXPECT_EQ(Overall(102, 3), "S");
    // B alone is left. The list held two entries after the first call, so it is filled anew and
    // not added to.
    EXPECT_EQ(fulfilled.size(), 1);
}

// The plan of the database, except that reading the links and the members of a code fails with an
// error that nobody on the way catches.
class BrokenLinks : public PgGroupSource {
public:
    using PgGroupSource::PgGroupSource;
    // Both ways of reading what a code is linked to throw, so the test does not depend on which of
    // them the recompute uses first.
    QList<GroupMemberLine> members(GroupOrigin, const QString&, const QString&, int) override
    {
        throw std::runtime_error("plán nelze číst");
    }
    QList<PartnerRow> partners(const QString&, QChar, const QString&) override
    {
        throw std::runtime_error("plán nelze číst");
    }
};

TEST_F(StudyDataDbTest, AnErrorEscapingTheRecomputeRollsItsOwnTransactionBack)
{
    // RA has a prerequisite, so its links must be read, and its result has to change first, so
    // there is an update to undo when the error comes.
    Record(106, 1, "1", "RA", "2020", "Z", "S", "N", "2021-01-10");  // passed, not yet fulfilled
    BrokenLinks plan(*session);
    // This overload of the recompute takes the caller's engine, which is how the failing source
    // gets in.
    GroupEngine groups(plan);
    QStringList fulfilled;
    // The error must reach the caller as it is, not turn into a false return as a failed statement
    // does.
    EXPECT_THROW(RecomputeFulfilled(*session, groups, "106", true, false, &fulfilled, nullptr,
                                    nullptr, ora::ZeroDateTime()),
                 std::runtime_error);
    // The recompute opened this transaction itself, so it has to close it even when it is left by
    // an exception.
    EXPECT_FALSE(session->InTransaction());
    EXPECT_EQ(Overall(106, 1), "N");  // the first step's update is gone with the transaction
    // The session takes the next recompute at once.
    Record(107, 1, "1", "B", "2020", "Z", "S", "N", "2021-01-10");
    ASSERT_TRUE(RecomputeFulfilled(*session, "107", true, false, &fulfilled, nullptr, nullptr,
                                   ora::ZeroDateTime()));
    // B has no requisites of its own, so the passed semester is enough to make it fulfilled.
    EXPECT_EQ(Overall(107, 1), "S");
}

TEST_F(StudyDataDbTest, RecomputeInTheCallersTransaction)
{
    Record(103, 1, "1", "B", "2020", "Z", "S", "N", "2021-01-10");
    Record(103, 2, "1", "D", "2020", "ZK", "S", "N", "2021-01-10");
    Record(103, 2, "2", "D", "2020", "ZK", "S", "S", "2021-06-10");
    session->StartTransaction();
    QStringList fulfilled;
    // The second flag says that the caller holds the transaction: the recompute then works inside
    // it and leaves the commit or rollback to the caller.
    ASSERT_TRUE(RecomputeFulfilled(*session, "103", true, true, &fulfilled, nullptr, nullptr,
                                   ora::ZeroDateTime()));
    EXPECT_TRUE(session->InTransaction());
    // The list already reflects the pending updates, since both subjects count as fulfilled
    // although the first has "N" in the committed data. The two halves of D make one entry.
    EXPECT_EQ(fulfilled.size(), 2);
    EXPECT_EQ(Overall(103, 1), "N");  // not committed yet
    session->Rollback();
    EXPECT_EQ(Overall(103, 1), "N");

    // The rollback undid the first run completely, so the same recompute is repeated, this time up
    // to the commit.
    session->StartTransaction();
    ASSERT_TRUE(RecomputeFulfilled(*session, "103", true, true, &fulfilled, nullptr, nullptr,
                                   ora::ZeroDateTime()));
    session->Commit();
    EXPECT_EQ(Overall(103, 1), "S");
    // The first half of D was stored as "N" and the second as "S"; with both semesters passed the
    // two halves end up the same.
    EXPECT_EQ(Overall(103, 2, "1"), "S");
    EXPECT_EQ(Overall(103, 2, "2"), "S");
}

TEST_F(StudyDataDbTest, ARecomputeWhoseStatementFailsRollsItsOwnTransactionBack)
{
    Record(104, 1, "1", "B", "2020", "Z", "S", "N", "2021-01-10");
    // The requisites cannot be read: the recompute fails after its updates.
    Exec("ALTER TABLE stdowner.preq RENAME TO preq_away");
    QStringList fulfilled;
    // The result is kept and checked later, so the table has its name back before any expectation
    // can fail.
    const bool ok = RecomputeFulfilled(*session, "104", true, false, &fulfilled, nullptr, nullptr,
                                       ora::ZeroDateTime());
    Exec("ALTER TABLE stdowner.preq_away RENAME TO preq");
    EXPECT_FALSE(ok);
    EXPECT_FALSE(session->InTransaction());
    // B has no requisites and its semester is passed, so an update that survived the failure would
    // show "S" here.
    EXPECT_EQ(Overall(104, 1), "N");
    // A failed statement is reported by false and this log entry, unlike the foreign exception
    // above, which goes through to the caller.
    EXPECT_TRUE(LogTexts().contains(Q("Selhalo ZSPLCELK !!!")));
}

TEST_F(StudyDataDbTest, RecomputeArguments)
{
    // Without a list for the fulfilled records the call does nothing but log the wrong argument,
    // and still returns true, so callers cannot notice it from the result.
    EXPECT_TRUE(RecomputeFulfilled(*session, "100", false, false, nullptr, nullptr, nullptr,
                                   ora::ZeroDateTime()));
    EXPECT_EQ(LogTexts(), QStringList{Q("Chybně předaný parametr \"Spl\"")});
    QStringList fulfilled{"x"};
    // No study is accepted as nothing to do.
    EXPECT_TRUE(RecomputeFulfilled(*session, "", false, false, &fulfilled, nullptr, nullptr,
                                   ora::ZeroDateTime()));
    // A study that is not a plain number is refused with false.
    EXPECT_FALSE(RecomputeFulfilled(*session, "1 or 1=1", false, false, &fulfilled, nullptr,
                                    nullptr, ora::ZeroDateTime()));
}

}  // namespace
