// The enrolment rules, the work list and the writing of enrolments on the study database, one small
// student each: what the lookup reads, a pre-enrolment withdrawn whole or not at all, a corequisite
// met only by a subject the same pass removes, the work list with hostile codes, a two-semester
// subject from the summer, a second row that fails, the retries of a first row, and a requested
// subject that does not pass.

#include "engine/core/PgStudyData.h"
#include "engine/core/StudyLines.h"
#include "engine/enrolment/EnrolmentCheck.h"
#include "engine/enrolment/EnrolmentLookup.h"
#include "engine/enrolment/EnrolmentWriter.h"
#include "engine/enrolment/PreEnrolmentList.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include "foundation/catalog/_Num.h"
#include "foundation/params/_params.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/signin/_Prava.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/util/_StrUtil.h"
#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace lumo::engine;
using lumo::test::DbSuite;
using lumo::test::DbTest;

namespace {

// Decodes a UTF-8 literal. Expected names and messages with Czech diacritics need this to compare
// equal to the text that comes back from the database.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// The login of the session under test. The refusal tests revoke rights from lumo_users through db
// and expect this login to lose them, so its table rights have to come from that role.
constexpr const char* kLogin = "enrolment_tester";
constexpr const char* kPassword = "enrolment-tester-pw";

// 801 the lookup's student, 802 the corequisite scenario, 803 the summer subject, 804 the failing
// second row, 805 the retries, 806 the work list, 807 the requested subjects.
constexpr const char* kFixture = R"SQL(
SET ROLE stdowner;
INSERT INTO tabnum (ttabjmeno, ttabnazev, ttypnum, tfrelec) VALUES ('KTERMIN', 'Termíny kontrol', 'i', '0');
INSERT INTO ktermin (kod, nazev, anazev) VALUES ('2Z', '2. ročník zimní', '2nd year winter'),
  ('2', '2. ročník', '2nd year');
INSERT INTO tabnum (ttabjmeno, ttabnazev, ttypnum, tfrelec) VALUES ('SPLNIL', 'Výsledek kontroly', 'I', '0');
INSERT INTO splnil (kod, nazev, anazev) VALUES ('S', 'splnil', 'fulfilled'),
  ('D', 'splnil pro podmíněný zápis', 'fulfilled for the conditional enrolment');

INSERT INTO studium (sident, soident, sfak, sdruh, sfinance) VALUES
  (801, 1, '11310', 'B', '11'), (802, 2, '11310', 'B', NULL), (803, 3, '11310', 'B', NULL),
  (804, 4, '11310', 'B', NULL), (805, 5, '11310', 'B', NULL), (806, 6, '11310', 'B', NULL),
  (807, 7, '11310', 'B', NULL), (808, 8, '11320', 'B', NULL);

INSERT INTO povinn (povinn, vplatiod, vplatido, pnazev, panazev, vtyp, pskupina, pfakulta, pvyucovan,
                    vsemzac, vsempoc, v1body, v2body, vbody, v1ebody, v2ebody, vebody, pcispr) VALUES
  ('ALG',   '2000', '9999', 'Algebra', 'Algebra EN', 'ZK', NULL, '11310', 'V', '1', '1', 2, NULL, 2, 5, NULL, 5, NULL),
  ('ALG2',  '2000', '9999', 'Algebra 2', NULL, 'ZK', NULL, '11310', 'V', '1', '1', NULL, NULL, NULL, 5, NULL, 5, NULL),
  ('ALG3',  '2000', '9999', 'Algebra 3', NULL, 'ZK', NULL, '11310', 'N', '1', '1', NULL, NULL, NULL, 5, NULL, 5, NULL),
  ('GRP',   '2000', '9999', 'Skupina', NULL, 'ZK', 'M', '11310', 'V', '1', '1', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('KOR',   '2000', '9999', 'Korekvizitní', 'Corequisite', 'ZK', NULL, '11310', 'V', '1', '1', NULL, NULL, NULL, 4, NULL, 4, NULL),
  ('SPOL',  '2000', '9999', 'Souběžný', 'Alongside', 'ZK', NULL, '11310', 'V', '1', '1', NULL, NULL, NULL, 4, NULL, 4, NULL),
  ('PRED',  '2000', '9999', 'Předchozí', 'Before', 'ZK', NULL, '11310', 'V', '1', '1', NULL, NULL, NULL, 4, NULL, 4, NULL),
  ('DVA',   '2000', '9999', 'Dvousemestrální', NULL, '--', NULL, '11310', 'V', '2', '2', 10, 20, 30, 3, 4, 7, '1234567'),
  ('JEDEN', '2000', '9999', 'Jednosemestrální', NULL, '-', NULL, '11310', 'V', '1', '1', 1, NULL, 1, 2, NULL, 2, NULL),
  ('FAIL2', '2000', '9999', 'Druhý řádek selže', NULL, 'ZK', NULL, '11310', 'V', '1', '2', 1, 1, 2, 3, 3, 6, NULL),
  ('RETRY', '2000', '9999', 'Napoprvé ne', NULL, 'Z', NULL, '11310', 'V', '1', '1', 1, NULL, 1, 2, NULL, 2, NULL),
  ('NEVER', '2000', '9999', 'Nikdy', NULL, 'Z', NULL, '11310', 'V', '1', '1', 1, NULL, 1, 2, NULL, 2, NULL),
  ('STARY', '2000', '2010', 'Starý', NULL, 'Z', NULL, '11310', 'V', '1', '1', 1, NULL, 1, 2, NULL, 2, NULL),
  ('CIZI',  '2000', '9999', 'Cizí', NULL, 'Z', NULL, '22000', 'V', '1', '1', 1, NULL, 1, 2, NULL, 2, NULL),
  ('Q"#1',  '2000', '9999', 'Uvozovka', NULL, 'Z', NULL, '11310', 'V', '1', '1', 1, NULL, 1, 2, NULL, 2, NULL),
  ('X''@Y', '2000', '9999', 'Apostrof', NULL, 'Z', NULL, '11310', 'V', '1', '1', 1, NULL, 1, 2, NULL, 2, NULL);
INSERT INTO preq (povinn, reqpovinn, reqtyp, reqod, reqdo, reqproco) VALUES
  ('ALG', 'ALG2', 'Z', '2000', '9999', NULL), ('ALG', 'ALG3', 'Z', '2000', '9999', NULL),
  ('ALG', 'GRP', 'Z', '2000', '9999', NULL),
  ('KOR', 'SPOL', 'K', '2000', '9999', NULL), ('SPOL', 'PRED', 'P', '2000', '9999', NULL);

INSERT INTO atrib (fakulta, kod, nazev, pocetzapisu) VALUES
  ('11310', 'TV', 'Tělesná výchova', 2), ('11310', 'BEZ', 'Bez limitu', NULL);
INSERT INTO patrib (povinn, fakulta, patrtyp, patrod, patrdo) VALUES
  ('ALG', '11310', 'TV', '2000', '9999'), ('ALG', '11310', 'BEZ', '2000', '9999'),
  ('ALG2', '11310', 'TV', '2000', '2010');

INSERT INTO zkous (zident, zmarx, znsem, zpovinn, zskr, zsem, zroc, ztyp, zsplsem, zsplcelk, zdatum, zzapvysl) VALUES
  (801, 1, '1', 'ALG', '2022', '1', '1', '*Z', 'S', 'S', '2023-01-15 10:00:00', 'Z'),
  (801, 1, '2', 'ALG', '2022', '2', '1', '*Z', 'S', 'S', NULL, NULL),
  (801, 2, '1', 'ALG2', '2023', '1', '2', 'ZK', 'N', 'N', NULL, NULL),
  (803, 41, '1', 'STARY', '2009', '1', '1', 'Z', 'S', 'S', NULL, NULL),
  (806, 1, '1', 'JEDEN', '2024', '1', '1', '-', 'S', 'S', NULL, NULL),
  (807, 1, '1', 'ALG', '2021', '1', '1', 'ZK', 'N', 'N', NULL, NULL),
  (807, 2, '1', 'ALG', '2022', '1', '2', 'ZK', 'N', 'N', NULL, NULL),
  (807, 3, '1', 'KOR', '2024', '1', '2', 'ZK', 'N', 'N', NULL, NULL),
  (808, 1, '1', 'ALG', '2023', '1', '1', 'ZK', 'S', 'S', '2024-01-20 10:00:00', NULL);
UPDATE zkous SET zbody = 6 WHERE zident = 808;

INSERT INTO har (harid, enum, skr, sem, fak, od, "do", ddo) VALUES
  (1, 'VYUKA', 2024, '1', '11310', '2024-09-23', '2025-01-20', '2025-01-20');
INSERT INTO uppriloha (upid, upsident, uppaplikace, upschvaleno, updplatido) VALUES
  (1, 801, 'MRCH', 'A', '2025-06-30');
INSERT INTO pzapis (pzsident, pzpovinn, pzskr, pzsemzac, pzverse, pzignorreq) VALUES
  (801, 'ALG', '2024', '1', 1, 'T'), (803, 'DVA', '2024', '2', 1, 'T'), (804, 'FAIL2', '2024', '1', 1, NULL),
  (804, 'JEDEN', '2024', '1', 1, NULL);
INSERT INTO rozvst (rsid, rsstudent, rsskr, rssem, rszpovinn, rsakce) VALUES (1, 801, '2024', '1', 'ALG', 10);

INSERT INTO plany (kod, nazev) VALUES ('SEKV', 'Návazný'), ('NESEKV', 'Volný'), ('KRED', 'Kreditní');
INSERT INTO tv_plan (id, nazev) VALUES (50, 'Návazný'), (51, 'Volný'), (52, 'Kreditní');
INSERT INTO tv_plan2plany (tv_plan_id, plany_kod) VALUES (50, 'SEKV'), (51, 'NESEKV'), (52, 'KRED');
INSERT INTO tv_skupina (id, plan_id, nazev, typ, typ_bloku, rocnik) VALUES (70, 52, 'Povinné', 'P', 'A', '2');
INSERT INTO tv_povinn (id, skupina_cislo, povinn, poradi) VALUES (71, 70, 'ALG', 1);
-- the plan's credit checks of the second year: 8 credits registered by winter, 10 (7 at least) by
-- the end of the year
INSERT INTO kontroly (id, typ, hodn1, hodn2) VALUES (72, 'B', '8', NULL), (73, 'B', '10', '7');
INSERT INTO plkontr (lkod, kid, termin) VALUES ('KRED', 72, '2Z'), ('KRED', 73, '2');
INSERT INTO tv_kredity (id, tv_plan_id, rocnik, semestr, fpovnaslusek) VALUES
  (60, 50, 1, 2, 'T'), (61, 51, 1, 1, 'T'), (62, 51, 1, 2, NULL);

INSERT INTO pzapiskontr (pzsident, pzskr, pzsemzac, pzpovinn, pzstav, pzkdo, pzdt) VALUES
  (806, '2024', '1', 'ALG', 'X', 'LUMO', '2024-05-01 08:00:00'),
  (806, '2024', '1', 'ALG', 'X', 'LUMO', '2024-05-03 09:30:00'),
  (806, '2024', '1', 'Q"#1', 'X', NULL, '2024-05-02 08:00:00'),
  (806, '2024', '2', 'X''@Y', 'X', 'ZADOST_WEB', NULL),
  (806, '2024', '2', 'ALG2', 'A', 'LUMO', '2024-06-01 08:00:00'),
  (806, '2024', '1', 'JEDEN', 'X', 'LUMO', '2024-06-02 08:00:00'),
  (806, '2024', '1', 'STARY', 'X', 'LUMO', '2024-06-03 08:00:00'),
  (806, '2024', '1', 'CIZI', 'X', 'LUMO', '2024-04-01 08:00:00'),
  (806, '2023', '1', 'ALG3', 'X', 'LUMO', '2024-06-04 08:00:00');

-- Refusals the writing tests need: the second row of FAIL2, the first two tries of RETRY, NEVER.
CREATE SEQUENCE stdowner.enrol_retry_gen;
CREATE FUNCTION stdowner.enrol_test_refuse() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.zpovinn = 'FAIL2' AND NEW.znsem = '2' THEN
    RAISE EXCEPTION 'row 2 refused';
  END IF;
  IF NEW.zpovinn = 'RETRY' THEN
    IF nextval('stdowner.enrol_retry_gen') <= 2 THEN
      RAISE EXCEPTION 'record busy';
    END IF;
  END IF;
  IF NEW.zpovinn = 'NEVER' THEN
    RAISE EXCEPTION 'never written';
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER enrol_test_refuse BEFORE INSERT ON stdowner.zkous FOR EACH ROW
  EXECUTE FUNCTION stdowner.enrol_test_refuse();
RESET ROLE
)SQL";

// Gives each test a signed-in session on a study database seeded once for the suite. Because the
// rows are shared, a test that writes rolls back, and one that revokes a right grants it again.
// Two handles are in play: session() is the connection the code under test uses, and db runs the
// fixture, the grants and the checks of what was really committed. The helpers load catalogue
// lines, read back exam records and set up one enrolment check.
class EnrolmentDbTest : public DbTest<EnrolmentDbTest> {
public:
    static constexpr DbSuite kSuite{"engine_enrolment", kLogin, kPassword};

    static void SetUpTestSuite()
    {
        // The base set-up comes first because the fixture goes in through db.
        DbTest::SetUpTestSuite();
        // The fixture switches to the role stdowner at its start and resets it at its end, so that
        // role owns the retry sequence and the refusing trigger, and later statements through db
        // do not run under it.
        db->exec(kFixture);
    }

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Set again before each test, because the writing tests switch to 75900 and do not switch
        // back. LoginUser ends up in zkdo of the written rows, where the expected texts have
        // TESTER.
        lumo::InstallationCode = QStringLiteral("55000");
        lumo::LoginUser = QStringLiteral("TESTER");
        // From here on session() can be used; the code list catalogue on the next line is read
        // only after it.
        connect();
        // A fatal failure here ends SetUp and the test body is skipped, but TearDown still runs,
        // so TearDown has to cope with a half-finished set-up.
        ASSERT_TRUE(lumo::LoadCodeListCatalogue(QStringLiteral("TFRELEC")));
        InstallParams(QStringLiteral("11310"));
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test in the middle of its transaction. Rolling back here keeps
        // its rows out of the tables the next tests read, and it must happen before the session is
        // closed.
        if (session().InTransaction())
            session().Rollback();
        lumo::ResetFacultyParams();
        lumo::CloseSession();
        DbTest::TearDown();
    }

    // Depends on the connection made in SetUp, so it cannot be used from SetUpTestSuite.
    ora::TOraSession& session() { return conn->DB; }

    // The catalogue lines of the requested codes in 2024, with the requisite counts.
    QStringList Catalogue(const QStringList& codes)
    {
        QStringList lines;
        // EXPECT and not ASSERT, since an ASSERT can return only from a void function. Callers
        // that index into the lines therefore assert their number first. The lines come back in
        // the order of the requested codes, and the writing tests rely on that.
        EXPECT_TRUE(LoadSubjectCatalogue(session(), codes, nullptr, lines, false, true, 2024,
                                         QStringLiteral("11310"), QString(), nullptr));
        return lines;
    }

    // The study's exam records as the session sees them, one text per row.
    QStringList Rows(int study, const char* columns = "zpovinn, zskr, zskr2, zsem, zmarx, znsem")
    {
        ora::TOraQuery q(&session());
        // The column list is pasted into the statement, so it must stay a literal of this file;
        // the study number is bound. The order by subject, record number and semester makes the
        // list fixed, so tests can compare it whole or take its first rows.
        q.SetSQLText(
            QStringLiteral("select ") + QString::fromLatin1(columns)
            + QStringLiteral(" from zkous where zident = :Z order by zpovinn, zmarx, znsem"));
        q.ParamByName(QStringLiteral("Z")).SetAsInteger(study);
        q.Open();
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList values;
            // A null is spelled NULL so that it differs from an empty text in the joined row. The
            // expected rows count on this for columns the writer must leave unset.
            for (int i = 0; i < q.FieldCount(); ++i)
                values.append(q.Fields(i).IsNull() ? QStringLiteral("NULL")
                                                   : q.Fields(i).AsString());
            rows.append(values.join(u'|'));
        }
        return rows;
    }

    // One enrolment check of the study in 2024 on the database with full rules, the subjects
    // loaded from the catalogue and the study's records.
    struct Check {
        QStringList subjects, records, czech, english, czechTail, englishTail;
        // The call works on the two lists above it and does not keep its own: subjects the check
        // removes disappear from `subjects`. They must be declared before it, and a Check should
        // be passed by reference, because a copy's call would still work on the lists of the
        // original.
        EnrolmentCall call{subjects, records};
    };
    // Fills the caller's Check in place and returns nothing, which ASSERT_TRUE requires. Tests set
    // further options, such as the plan or the credit check, after this and before
    // CheckSubjectEnrolment.
    void Prepare(Check& c, int study, const QString& faculty, const QString& yearOfStudy,
                 const QStringList& codes)
    {
        c.subjects = Catalogue(codes);
        ASSERT_TRUE(LoadExamRecords(session(), study, c.records, QStringLiteral("*"), QDateTime()));
        c.call.studyId = study;
        c.call.faculty = faculty;
        c.call.year = 2024;
        c.call.kindOfStudy = u'B';
        c.call.yearOfStudy = yearOfStudy;
        // The order is Czech, English, Czech tail, English tail. The pointers lead into the same
        // Check, another reason why it must stay where it is while the check runs.
        c.call.reports = {&c.czech, &c.english, &c.czechTail, &c.englishTail};
        c.call.options.fullRules = true;
    }

    // The faculty's parameters: no limit on the numbers of enrolments, points counted by `points`.
    static void InstallParams(const QString& faculty, quint8 points = 0)
    {
        lumo::TParamsF p;
        // Nine is far above anything in the fixture, where study 807 has two earlier enrolments in
        // ALG, so a third one is not stopped by a limit.
        p.pmZkMaxZapisP = p.pmZkMaxZapisPV = p.pmZkMaxZapisV = 9;
        p.pmZkMaxZapisPBc = p.pmZkMaxZapisPVBc = p.pmZkMaxZapisVBc = 9;
        // Zero suits the tests that do not look at credit totals; the credit check test passes 1
        // so that registered credits are counted.
        p.pmBody = points;
        p.pmProcKred = 100;
        lumo::TFacultyParamsList list;
        list.Add(faculty, p);
        lumo::InstallFacultyParams(list);
    }

    // Runs on the tested session, so it sees changes that are not yet committed.
    QString Scalar(const QString& sql)
    {
        ora::TOraQuery q(&session());
        q.SetSQLText(sql);
        q.Open();
        // No row and a null value both give NULL; a test that must tell them apart has to select a
        // count.
        return q.IsEmpty() || q.Fields(0).IsNull() ? QStringLiteral("NULL")
                                                   : q.Fields(0).AsString();
    }
};

// ---------------------------------------------------------------------------------------------
// What the rules read

TEST_F(EnrolmentDbTest, TheLookupReadsTheStudentThePlanAndTheSubjects)
{
    PgEnrolmentLookup lookup(session());
    EXPECT_EQ(lookup.studyFinancing(801), QStringLiteral("11"));
    // A null sfinance comes back as an empty string and raises nothing.
    EXPECT_EQ(lookup.studyFinancing(802), QString());
    // SEKV has the flag fpovnaslusek on its semester 2 row. NESEKV has it on semester 1 but null
    // on semester 2, so the flag on the first semester is not enough. An unknown plan counts as
    // not in sequence.
    EXPECT_TRUE(lookup.compulsorySubjectsInSequence(QStringLiteral("SEKV")));
    EXPECT_FALSE(lookup.compulsorySubjectsInSequence(QStringLiteral("NESEKV")));
    EXPECT_FALSE(lookup.compulsorySubjectsInSequence(QStringLiteral("NENI")));

    // ALG carries TV and BEZ, but BEZ has a null pocetzapisu. An attribute without a limit is left
    // out of the limits, though carriesAttribute below still finds it.
    EXPECT_EQ(lookup.attributeLimits(QStringLiteral("ALG"), QStringLiteral("11310"), 2024),
              (QList<AttributeLimit>{{QStringLiteral("TV"), 2}}));
    EXPECT_TRUE(
        lookup.attributeLimits(QStringLiteral("ALG"), QStringLiteral("22000"), 2024).isEmpty());
    EXPECT_TRUE(lookup.carriesAttribute(QStringLiteral("ALG"), QStringLiteral("BEZ"),
                                        QStringLiteral("11310"), 2024));
    // The TV row of ALG2 is valid from 2000 to 2010, so the same question gives no for 2024 and
    // yes for 2005.
    EXPECT_FALSE(lookup.carriesAttribute(QStringLiteral("ALG2"), QStringLiteral("TV"),
                                         QStringLiteral("11310"), 2024));
    EXPECT_TRUE(lookup.carriesAttribute(QStringLiteral("ALG2"), QStringLiteral("TV"),
                                        QStringLiteral("11310"), 2005));
    // the first semesters of subjects with the attribute in the year: ALG once
    EXPECT_EQ(
        lookup.enrolmentsWithAttribute(801, QStringLiteral("TV"), QStringLiteral("11310"), 2024),
        1);

    EXPECT_EQ(lookup.subjectName(QStringLiteral("ALG"), 2024, false), QStringLiteral("Algebra"));
    EXPECT_EQ(lookup.subjectName(QStringLiteral("ALG"), 2024, true), QStringLiteral("Algebra EN"));
    // An unknown code yields a visible placeholder with the code in it, so a message can still say
    // which subject is meant.
    EXPECT_EQ(lookup.subjectName(QStringLiteral("NENI"), 2024, false), QStringLiteral("??? NENI"));
    EXPECT_EQ(lookup.termName(QStringLiteral("2Z"), false), Q("2. ročník zimní"));
    EXPECT_EQ(lookup.termName(QStringLiteral("2Z"), true), QStringLiteral("2nd year winter"));

    // a partner not taught and a group are no replacement
    const TaughtPartners partners = lookup.taughtInterchangeables(QStringLiteral("ALG"), 2024);
    EXPECT_EQ(partners.partners, QStringList{QStringLiteral("ALG2")});
    EXPECT_FALSE(partners.error);
    EXPECT_TRUE(lookup.taughtInYear(QStringLiteral("ALG"), 2024));
    // ALG3 is valid in 2024 but has pvyucovan N. ALG in 1999 fails for the other reason: its
    // validity starts in 2000.
    EXPECT_FALSE(lookup.taughtInYear(QStringLiteral("ALG3"), 2024));
    EXPECT_FALSE(lookup.taughtInYear(QStringLiteral("ALG"), 1999));

    EXPECT_EQ(lookup.attachmentValidUntil(801, QStringLiteral("MRCH")),
              QDateTime(QDate(2025, 6, 30), QTime(0, 0)));
    EXPECT_EQ(lookup.attachmentValidUntil(801, QStringLiteral("MRSL")), std::nullopt);
    // Both ALG rows are fulfilled, but the second has no date, and the null does not hide the date
    // of the first. ALG2 is not fulfilled and has no date, so alone it gives no value.
    EXPECT_EQ(lookup.latestFulfilment(801, {QStringLiteral("ALG"), QStringLiteral("ALG2")}),
              QDateTime(QDate(2023, 1, 15), QTime(10, 0)));
    EXPECT_EQ(lookup.latestFulfilment(801, {QStringLiteral("ALG2")}), std::nullopt);
    EXPECT_EQ(lookup.teachingEnd(QStringLiteral("11310"), 2024, 1),
              QDateTime(QDate(2025, 1, 20), QTime(0, 0)));
    // har has a row for semester 1 of 2024 only. A missing semester gives no value, not a zero
    // date.
    EXPECT_EQ(lookup.teachingEnd(QStringLiteral("11310"), 2024, 2), std::nullopt);

    // The codes are asked for in reverse, and the result still comes with ALG first. The two
    // semester rows of ALG make one entry. The last value is zroc: ALG2 has semester 1 and zroc 2,
    // and 2 is returned.
    EXPECT_EQ(lookup.enrolmentsOf(801, {QStringLiteral("ALG2"), QStringLiteral("ALG")}),
              (QList<EnrolmentRecord>{{QStringLiteral("ALG"), QStringLiteral("2022"), "1"},
                                      {QStringLiteral("ALG2"), QStringLiteral("2023"), "2"}}));
    EXPECT_TRUE(lookup.hasCourseCredit(801, QStringLiteral("ALG")));
    EXPECT_FALSE(lookup.hasCourseCredit(801, QStringLiteral("ALG2")));
    // The waiver is pzignorreq T on the pre-enrolment of ALG in semester 1 of 2024. It holds for
    // that semester alone, so semester 2 gets no.
    EXPECT_TRUE(lookup.requisitesWaived(801, QStringLiteral("ALG"), u'1', 2024));
    EXPECT_FALSE(lookup.requisitesWaived(801, QStringLiteral("ALG"), u'2', 2024));
}

// Most reads let the database error through, so a check cannot go on with wrong data. The partner
// lookup catches it and hands back an empty list with the error text, and the caller has to look
// at `error` to tell a failure from a subject without partners.
TEST_F(EnrolmentDbTest, FailedReadsRaiseExceptTheTaughtPartnersWhichGiveTheirMessage)
{
    PgEnrolmentLookup lookup(session());
    db->exec("REVOKE SELECT ON stdowner.preq FROM lumo_users");
    const TaughtPartners partners = lookup.taughtInterchangeables(QStringLiteral("ALG"), 2024);
    // Granted again before the first assertion: a failing ASSERT leaves the test at once and would
    // take the right away from the tests that follow.
    db->exec("GRANT SELECT ON stdowner.preq TO lumo_users");
    EXPECT_TRUE(partners.partners.isEmpty());
    ASSERT_TRUE(partners.error);
    EXPECT_TRUE(partners.error->contains(QStringLiteral("permission denied")))
        << partners.error->toStdString();

    db->exec("REVOKE SELECT ON stdowner.patrib FROM lumo_users");
    // An EXPECT does not leave the test, whether the call throws or not, so the grant below it is
    // reached either way.
    EXPECT_ANY_THROW(lookup.attributeLimits(QStringLiteral("ALG"), QStringLiteral("11310"), 2024));
    db->exec("GRANT SELECT ON stdowner.patrib TO lumo_users");
}

// Withdrawing raises pzverse from 1 to 2 and deletes the subject's rozvst rows. The two belong
// together: a pre-enrolment marked as withdrawn must not keep its timetable places, nor lose them
// while it still counts.
TEST_F(EnrolmentDbTest, AWithdrawnPreEnrolmentIsMarkedAndItsTimetablePlacesGoBothOrNeither)
{
    PgEnrolmentLookup lookup(session());
    const QString version =
        QStringLiteral("select pzverse from pzapis where pzsident = 801 and pzpovinn = 'ALG'");
    const QString places = QStringLiteral("select count(*) from rozvst where rsstudent = 801");

    // the delete refused: the update is taken back, the check goes on, the failure is reported
    db->exec("REVOKE DELETE ON stdowner.rozvst FROM lumo_users");
    session().StartTransaction();
    EXPECT_NO_THROW(lookup.withdrawPreEnrolment(801, 2024, u'1', QStringLiteral("ALG")));
    // The failed delete must not end the caller's transaction or leave it unusable. The two
    // selects that follow would raise an error in a PostgreSQL transaction that had been left
    // aborted.
    EXPECT_TRUE(session().InTransaction());
    EXPECT_EQ(Scalar(version), QStringLiteral("1"));
    EXPECT_EQ(Scalar(places), QStringLiteral("1"));
    session().Rollback();
    // outside a transaction as well
    EXPECT_NO_THROW(lookup.withdrawPreEnrolment(801, 2024, u'1', QStringLiteral("ALG")));
    // Without a caller's transaction, the withdrawal must not leave one of its own open after the
    // failure.
    EXPECT_FALSE(session().InTransaction());
    // Read through db and not the session, so it shows what was committed.
    EXPECT_EQ(db->exec("SELECT pzverse FROM stdowner.pzapis WHERE pzsident = 801"), "1");
    db->exec("GRANT DELETE ON stdowner.rozvst TO lumo_users");
    EXPECT_TRUE(logText().contains(QStringLiteral("permission denied")));

    // With the right restored both steps go through: the version becomes 2 and the one place is
    // gone. The rollback then gives study 801 back its pre-enrolment, on which the lookup test
    // relies.
    session().StartTransaction();
    lookup.withdrawPreEnrolment(801, 2024, u'1', QStringLiteral("ALG"));
    EXPECT_EQ(Scalar(version), QStringLiteral("2"));
    EXPECT_EQ(Scalar(places), QStringLiteral("0"));
    session().Rollback();
}

// ---------------------------------------------------------------------------------------------
// The rules on the database

TEST_F(EnrolmentDbTest, ACorequisiteMetOnlyByASubjectRemovedInTheSamePassIsReportedNext)
{
    Check c;
    // Study 802 has no exam records. KOR needs SPOL alongside it, and SPOL needs PRED passed
    // before. While SPOL is still in the list KOR looks fine; once SPOL is removed, KOR has to be
    // looked at again.
    Prepare(c, 802, QStringLiteral("11310"), QStringLiteral("1"),
            {QStringLiteral("KOR"), QStringLiteral("SPOL")});
    // Without both subjects loaded, the empty list expected at the end would prove nothing.
    ASSERT_EQ(c.subjects.size(), 2);
    c.call.options.teachingTest = true;
    CheckSubjectEnrolment(session(), c.call);

    EXPECT_TRUE(c.subjects.isEmpty());
    // SPOL is reported first although KOR stands first in the list, because KOR fails only after
    // SPOL has been removed. Each line has the code, the name padded to 20 characters and the
    // reason.
    EXPECT_EQ(c.czech, (QStringList{QStringLiteral("SPOL ") + lumo::PadRight(Q("Souběžný"), 20)
                                        + Q("...nesplněná prerekvizita PRED-Předchozí"),
                                    QStringLiteral("KOR ") + lumo::PadRight(Q("Korekvizitní"), 20)
                                        + Q("...chybí korekvizita SPOL-Souběžný")}));
    // The English list must have the same subjects in the same order as the Czech one, with the
    // names from panazev.
    EXPECT_EQ(c.english,
              (QStringList{QStringLiteral("SPOL ") + lumo::PadRight("Alongside", 20)
                               + QStringLiteral("...pre-requisite failed PRED-Before"),
                           QStringLiteral("KOR ") + lumo::PadRight("Corequisite", 20)
                               + QStringLiteral("...co-requisite missing SPOL-Alongside")}));
}

// Study 808 has 6 credits registered for ALG, and JEDEN brings 2, so 8 are counted. The winter
// check asks for 8 and is met in full. The check at the end of the year asks for 10 with a minimum
// of 7, so 8 meets only the minimum and the result line says so.
TEST_F(EnrolmentDbTest, TheCreditCheckOfTheYearCountsTheRegisteredCreditsAndTheNewSubjects)
{
    // SetUp installed parameters for 11310 only, while study 808 belongs to 11320; they must be in
    // place before the check runs.
    InstallParams(QStringLiteral("11320"), 1);
    Check c;
    Prepare(c, 808, QStringLiteral("11320"), QStringLiteral("2"), {QStringLiteral("JEDEN")});
    c.call.plan = QStringLiteral("KRED");
    c.call.options.termCredits = true;
    CheckSubjectEnrolment(session(), c.call);
    const QStringList& czechTail = c.czechTail;

    EXPECT_EQ(c.subjects.size(), 1);
    EXPECT_TRUE(c.czech.isEmpty());
    // 6 credits registered and 2 about to be: enough by winter, the minimum by the end of the year
    const QString rule(49, u'=');
    // Guards the at() calls below, which must not go past the end. Only the heading has a fixed
    // place; the other lines are looked for anywhere in the tail.
    ASSERT_GE(czechTail.size(), 4);
    EXPECT_EQ(czechTail.at(0), Q("Kontrola 2. ročník zimní"));
    EXPECT_EQ(czechTail.at(1), QString());
    EXPECT_TRUE(czechTail.contains(Q("Celkový počet zapsaných kreditů: 8")));
    EXPECT_TRUE(czechTail.contains(rule));
    EXPECT_TRUE(czechTail.contains(Q("Kontrola 2. ročník")));
    EXPECT_TRUE(czechTail.contains(Q("Výsledek: \"SPLNIL\"")));
    EXPECT_TRUE(czechTail.contains(Q("Výsledek: \"SPLNIL s alespoň minimálním počtem kreditů\"")))
        << czechTail.join(u'\n').toStdString();
    EXPECT_EQ(c.englishTail.at(0), QStringLiteral("Check 2nd year winter"));
    // the student's credit lines replace the records
    EXPECT_EQ(c.records, QStringList{QStringLiteral("ALG       6")});
}

// ---------------------------------------------------------------------------------------------
// The work list

TEST_F(EnrolmentDbTest, TheWorkListKeepsHostileCodesAsValues)
{
    ora::TOraQuery q(&session());
    // An entry put in beforehand shows that the listing adds to the list and does not clear it.
    QStringList subjects{QStringLiteral("KEPT")};
    QStringList conditions;
    const QDateTime latest =
        ListPreEnrolmentSubjects(q, subjects, &conditions, 2024, QStringLiteral("11310"), 806);
    // one line per subject and semester; closed rows, enrolled subjects, subjects not valid in the
    // year and rows of other years are left out
    EXPECT_EQ(subjects,
              (QStringList{QStringLiteral("KEPT"), QStringLiteral("ALG            1"),
                           QStringLiteral("CIZI           1"), QStringLiteral("Q\"#1           1"),
                           QStringLiteral("X'@Y           2")}));
    // KEPT gets no condition, as it was not listed by this call. The first condition has no OR, so
    // the lines can be joined as they stand. Each code goes through DialectLiteral; the apostrophe
    // in X'@Y would otherwise end the SQL text early.
    EXPECT_EQ(
        conditions,
        (QStringList{
            QStringLiteral("POVINN=") + lumo::DialectLiteral("ALG"),
            QStringLiteral("       OR POVINN=") + lumo::DialectLiteral("CIZI"),
            QStringLiteral("       OR POVINN=") + lumo::DialectLiteral(QStringLiteral("Q\"#1")),
            QStringLiteral("       OR POVINN=") + lumo::DialectLiteral(QStringLiteral("X'@Y"))}));
    // This is the later of the two ALG rows. The rows left out are ALG2, JEDEN, STARY and ALG3,
    // all dated in June, so a June date here would mean that a row outside the list was counted.
    // The null date of X'@Y does no harm.
    EXPECT_EQ(latest, QDateTime(QDate(2024, 5, 3), QTime(9, 30)));
    // The query belongs to the caller and is used again below, so it has to come back closed.
    EXPECT_FALSE(q.Active());

    // the condition lines select exactly the listed subjects
    QStringList catalogue;
    // KEPT is dropped because it has neither a condition nor a subject in the catalogue.
    const QStringList requests = subjects.mid(1);
    ASSERT_TRUE(LoadSubjectCatalogue(session(), requests, &conditions, catalogue, false, true, 2024,
                                     QStringLiteral("11310"), QString(), nullptr));
    QStringList codes;
    for (const QString& line : catalogue)
        codes.append(SubjectCatalogueLine::fromLine(line).code);
    EXPECT_EQ(codes, (QStringList{QStringLiteral("ALG"), QStringLiteral("CIZI"),
                                  QStringLiteral("Q\"#1"), QStringLiteral("X'@Y")}));

    // listing again repeats nothing
    ListPreEnrolmentSubjects(q, subjects, &conditions, 2024, QStringLiteral("11310"), 806);
    // KEPT and the four listed subjects, with one condition for each of the four: lines that are
    // already there are recognised and not added twice.
    EXPECT_EQ(subjects.size(), 5);
    EXPECT_EQ(conditions.size(), 4);
}

TEST_F(EnrolmentDbTest, TheWorkListFollowsTheRightAndTheFaculty)
{
    ora::TOraQuery q(&session());
    // UserRights is shared by the whole process. It is put back right after the call and before
    // the expectations, so the other listings run without the restriction.
    const bool right = lumo::UserRights.akRef2;
    lumo::UserRights.akRef2 = true;
    QStringList subjects;
    ListPreEnrolmentSubjects(q, subjects, nullptr, 2024, QStringLiteral("11310"), 806);
    lumo::UserRights.akRef2 = right;
    EXPECT_FALSE(subjects.contains(QStringLiteral("CIZI           1")));
    // ALG, Q"#1 and X'@Y remain; CIZI is taught by 22000 and falls away under this right.
    EXPECT_EQ(subjects.size(), 3);

    // at 75900 the rows of a student's request are not the worker's to check
    subjects.clear();
    ListPreEnrolmentSubjects(q, subjects, nullptr, 2024, QStringLiteral("75900"), 806);
    EXPECT_FALSE(subjects.contains(QStringLiteral("X'@Y           2")));
    // X'@Y was entered by ZADOST_WEB and is left out. ALG, CIZI and Q"#1 stay; the last has a null
    // pzkdo, which a plain SQL "not equal" would have lost along with it.
    EXPECT_EQ(subjects.size(), 3);

    subjects.clear();
    // A study without pre-enrolments gives a zero date and an untouched list, not an error.
    EXPECT_TRUE(lumo::IsZeroDateTime(
        ListPreEnrolmentSubjects(q, subjects, nullptr, 2024, QStringLiteral("11310"), 899)));
    EXPECT_TRUE(subjects.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Writing enrolments

TEST_F(EnrolmentDbTest, ASummerTwoSemesterSubjectSpansTheNextYearWithOneRecordNumber)
{
    QStringList lines = Catalogue({QStringLiteral("DVA"), QStringLiteral("JEDEN")});
    ASSERT_EQ(lines.size(), 2);
    SubjectCatalogueLine dva = SubjectCatalogueLine::fromLine(lines.at(0));
    // The three changed fields come back in the rows as zsignr 3, zsign R and zphdpovid PHD7. Both
    // semesters of DVA must carry them, while JEDEN keeps nulls.
    dva.enrolmentOrdinal = 3;  // a third enrolment
    dva.groupOrReserve = QStringLiteral("R");
    dva.requestRest = QStringLiteral("PHD7");
    lines[0] = dva.toLine();
    const QDateTime time(QDate(2024, 9, 2), QTime(8, 15, 30));
    QStringList messages;
    bool done = false;
    std::vector<int> pauses;
    session().StartTransaction();
    // The first true says that this is a credit study, the second that the caller holds the
    // transaction. The function given last takes the place of the real waiting between tries and
    // records each pause, so an empty list proves that no try was repeated.
    ASSERT_TRUE(WriteEnrolments(session(), 803, true, lines, true, time, 2024, "2", messages, done,
                                [&](int ms) { pauses.push_back(ms); }));
    EXPECT_TRUE(done);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(pauses.empty());
    EXPECT_TRUE(session().InTransaction());  // the caller's transaction stays open

    const char* columns =
        "zpovinn, zskr, zskr2, zsem, zmarx, znsem, zsplsem, zsplcelk, zbody, zbodycelk, zsignr, "
        "zsign, zcispr, zroc, zroc2, ztyp, zvysl, zpokus, zvt, zdatum, zuznanereq, zphdpovid, "
        "zkdo, to_char(zdt, 'dd.mm.yyyy hh24:mi:ss'), zkvysl1, zzapvysl, zskr0";
    // Study 803 already has record number 41, so DVA gets 42 for both rows and JEDEN 43. DVA
    // starts in summer 2024, so its second semester is winter 2025. The credits are split 3 and 4,
    // with the total 7 on the first row and 0 on the second, so that adding up zbodycelk counts
    // the subject once. The waiver T from the pre-enrolment goes to the first row only.
    EXPECT_EQ(
        Rows(803, columns),
        (QStringList{
            "DVA|2024|2024|2|42|1|S|S|3|7|3|R|1234567|2|2|--|-|0|0|NULL|T|PHD7|TESTER|"
            "02.09.2024 08:15:30|NULL|NULL|NULL",
            "DVA|2025|2025|1|42|2|S|S|4|0|3|R|1234567|2|2|--|-|0|0|NULL|NULL|PHD7|TESTER|"
            "02.09.2024 08:15:30|NULL|NULL|NULL",
            "JEDEN|2024|2024|1|43|1|S|S|2|2|NULL|NULL|NULL|2|2|-|-|0|0|NULL|NULL|NULL|TESTER|"
            "02.09.2024 08:15:30|NULL|NULL|NULL",
            "STARY|2009|NULL|1|41|1|S|S|NULL|NULL|NULL|NULL|NULL|1|NULL|Z|NULL|NULL|NULL|NULL|"
            "NULL|NULL|NULL|NULL|NULL|NULL|NULL"}));
    // zdzapis is the day of writing, unlike zdt, which takes the time handed in. Three rows are
    // new; the old STARY row has no such date.
    EXPECT_EQ(Scalar("select count(*) from zkous where zident = 803 and zdzapis = trunc(sysdate)"),
              QStringLiteral("3"));
    // Writing an enrolment uses up its pre-enrolment, marked by the same step of pzverse from 1 to
    // 2 as a withdrawal.
    EXPECT_EQ(Scalar("select pzverse from pzapis where pzsident = 803 and pzpovinn = 'DVA'"),
              QStringLiteral("2"));
    // Undone so that the next write starts from the same pre-enrolment and record numbers.
    session().Rollback();

    // the points of a study that is not a credit study
    session().StartTransaction();
    ASSERT_TRUE(WriteEnrolments(session(), 803, false, lines.mid(0, 1), true, time, 2024, "",
                                messages, done));
    // The points come from v1body, v2body and vbody, 10 and 20 with the total 30, in place of the
    // credits 3, 4 and 7. An empty year of study is stored as null. Taking the first two rows
    // leaves out STARY.
    EXPECT_EQ(Rows(803, "zpovinn, znsem, zbody, zbodycelk, zroc").mid(0, 2),
              (QStringList{"DVA|1|10|30|NULL", "DVA|2|20|0|NULL"}));
    session().Rollback();

    // installation 75900 writes credits on both rows of any study
    lumo::InstallationCode = QStringLiteral("75900");
    session().StartTransaction();
    ASSERT_TRUE(WriteEnrolments(session(), 803, false, lines.mid(0, 1), true, time, 2024, "",
                                messages, done));
    // The study is still passed as not a credit study, yet the credits 3 and 4 with the total 7
    // are written: here the installation decides, not the kind of study.
    EXPECT_EQ(Rows(803, "zpovinn, znsem, zbody, zbodycelk").mid(0, 2),
              (QStringList{"DVA|1|3|7", "DVA|2|4|0"}));
    session().Rollback();
}

TEST_F(EnrolmentDbTest, AFailingSecondRowLeavesNothingOfItsSubject)
{
    // The order matters: one subject that succeeds, one whose second row the trigger refuses, and
    // one that would succeed but comes after the failure.
    const QStringList lines =
        Catalogue({QStringLiteral("JEDEN"), QStringLiteral("FAIL2"), QStringLiteral("ALG")});
    ASSERT_EQ(lines.size(), 3);
    QStringList messages;
    bool done = false;
    std::vector<int> pauses;
    session().StartTransaction();
    EXPECT_FALSE(WriteEnrolments(session(), 804, true, lines, true, QDateTime::currentDateTime(),
                                 2024, "1", messages, done, [&](int ms) { pauses.push_back(ms); }));
    // A false result does not mean that nothing was written. `done` tells the caller that its
    // transaction now holds at least one subject, so it has to choose between commit and rollback.
    EXPECT_TRUE(done);            // JEDEN was written
    EXPECT_TRUE(pauses.empty());  // a second row is tried once
    // After a failure the remaining subjects are not written but are named with the same message,
    // so the user sees everything that is missing. The database's own reason goes to the log.
    EXPECT_EQ(messages, (QStringList{Q("FAIL2 - nepodařil se zápis do databáze"),
                                     Q("ALG - nepodařil se zápis do databáze")}));
    EXPECT_TRUE(session().InTransaction());
    // The first row of FAIL2 had gone in before the second was refused, and it is taken back with
    // its pre-enrolment still at version 1. JEDEN, finished earlier, is kept.
    EXPECT_EQ(Rows(804), QStringList{QStringLiteral("JEDEN|2024|2024|1|1|1")});
    EXPECT_EQ(Scalar("select pzverse from pzapis where pzsident = 804 and pzpovinn = 'FAIL2'"),
              QStringLiteral("1"));
    EXPECT_EQ(Scalar("select pzverse from pzapis where pzsident = 804 and pzpovinn = 'JEDEN'"),
              QStringLiteral("2"));
    EXPECT_TRUE(log().contains(Q("Chyba: row 2 refused"))) << logText().toStdString();
    session().Rollback();

    // in a transaction of its own nothing is kept
    messages.clear();
    done = false;
    // With false the function opens and ends the transaction itself. One failed subject then
    // undoes the whole batch, JEDEN included, whereas above the caller could still keep it.
    EXPECT_FALSE(WriteEnrolments(session(), 804, true, lines, false, QDateTime::currentDateTime(),
                                 2024, "1", messages, done));
    EXPECT_FALSE(session().InTransaction());
    // Asked through db after the session's transaction has ended, so the zero is about what was
    // committed. The highest version being 1 shows that neither pre-enrolment was used up.
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.zkous WHERE zident = 804"), "0");
    EXPECT_EQ(db->exec("SELECT max(pzverse) FROM stdowner.pzapis WHERE pzsident = 804"), "1");
}

// The trigger counts the tries of RETRY with a sequence, because nextval is not undone when a
// failed try is rolled back; a counter kept in a table would start again each time. For the same
// reason the refusals are used up after one run on a seeded database.
TEST_F(EnrolmentDbTest, AFirstRowIsTriedAgainAfterAPause)
{
    const QStringList lines = Catalogue({QStringLiteral("RETRY"), QStringLiteral("NEVER")});
    ASSERT_EQ(lines.size(), 2);
    QStringList messages;
    bool done = false;
    std::vector<int> pauses;
    session().StartTransaction();
    EXPECT_FALSE(WriteEnrolments(session(), 805, true, lines, true, QDateTime::currentDateTime(),
                                 2024, "1", messages, done, [&](int ms) { pauses.push_back(ms); }));
    // RETRY failed twice and was written at the third try; NEVER failed all four tries
    EXPECT_EQ(pauses, std::vector<int>(6, 2000));
    EXPECT_TRUE(done);
    EXPECT_EQ(Rows(805), QStringList{QStringLiteral("RETRY|2024|2024|1|1|1")});
    // Failed tries that end in success are not shown to the user. They do appear in the log, twice
    // for RETRY and four times for NEVER.
    EXPECT_EQ(messages, QStringList{Q("NEVER - nepodařil se zápis do databáze")});
    EXPECT_EQ(log().filter(Q("Chyba: record busy")).size(), 2);
    EXPECT_EQ(log().filter(Q("Chyba: never written")).size(), 4);
    session().Rollback();
}

TEST_F(EnrolmentDbTest, RequestedSubjectsAreCheckedStrictlyAndWrittenWhenAdmissible)
{
    const QDateTime time = QDateTime::currentDateTime();
    EnrolmentRequest request;
    request.studyId = 807;
    request.faculty = QStringLiteral("11310");
    request.year = 2024;
    request.kindOfStudy = u'B';
    request.yearOfStudy = QStringLiteral("3");
    request.creditStudy = true;
    // The test holds one transaction over both calls, so the rows can be inspected and then
    // undone.
    request.inTransaction = true;
    request.time = time;

    // already enrolled in the term: nothing is written, and that is no failure
    request.requested = Catalogue({QStringLiteral("KOR")});
    QStringList messages;
    QStringList tail;
    bool done = false;
    session().StartTransaction();
    // Study 807 already has KOR in winter 2024. The true result means that nothing went wrong, and
    // `done` is what tells whether something was written. A caller that needs to know whether the
    // student is enrolled must look at `done`.
    EXPECT_TRUE(EnrolRequestedSubjects(session(), request, messages, &tail, done));
    EXPECT_FALSE(done);
    // The first line gives the reason for the one subject, the second says that the requested
    // subject did not pass.
    EXPECT_EQ(messages,
              (QStringList{QStringLiteral("!!! KOR ") + lumo::PadRight(Q("Korekvizitní"), 20)
                               + Q("...už zapsán v 2024/1"),
                           Q("Předmět neprošel kontrolou pro zápis")}));

    // the third enrolment of a subject carries its ordinal
    messages.clear();
    request.requested = Catalogue({QStringLiteral("ALG")});
    EXPECT_TRUE(EnrolRequestedSubjects(session(), request, messages, &tail, done));
    EXPECT_TRUE(done);
    // The messages were cleared before the call, so this shows that an admissible subject adds
    // none.
    EXPECT_TRUE(messages.isEmpty());
    // KOR sorts after ALG and is the last row. It is unchanged and stands alone, so the refused
    // request left no second KOR row.
    EXPECT_EQ(Rows(807, "zpovinn, zskr, zmarx, znsem, zsignr, zroc, zbody").last(),
              QStringLiteral("KOR|2024|3|1|NULL|2|NULL"));
    // ALG was enrolled in 2021 and 2022 without success, so this is the third time and zsignr is
    // 3. The highest record number was 3, so the new one is 4. zroc comes from the request, and
    // zbody is the 5 credits of ALG because the study is a credit study.
    EXPECT_TRUE(Rows(807, "zpovinn, zskr, zmarx, znsem, zsignr, zroc, zbody")
                    .contains(QStringLiteral("ALG|2024|4|1|3|3|5")));
    session().Rollback();

    // nothing requested: nothing to do
    request.requested.clear();
    // Reset because the call for ALG left it true. An empty request succeeds without writing, even
    // though no transaction is open any more and inTransaction is still set.
    done = false;
    EXPECT_TRUE(EnrolRequestedSubjects(session(), request, messages, &tail, done));
    EXPECT_FALSE(done);
}

}  // namespace
