// The faculty parameters as the database gives them: the load of two faculties with their special
// cases and per-faculty lookups, a reload that fails, the refresh of the work loop, the identity
// register of installation 11000, and the name and calendar lookups of the same unit.

#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/params/_params_load.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_InitSession.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/sql/_SqlBuild.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace lumo;
using namespace Qt::StringLiterals;
using namespace lumo::test;

namespace {

constexpr const char* kLogin = "pl_user";
constexpr const char* kPassword = "pl-heslo";

// Counts lines, not occurrences: a line that holds the part twice adds one. The tests use it to
// tell a message reported once from a repeated one.
int countContaining(const QStringList& lines, const QString& part)
{
    int n = 0;
    for (const QString& l : lines)
        n += l.contains(part) ? 1 : 0;
    return n;
}

// Two faculties of installation 55000 and the rows their special cases read.
const char* const kTwoFaculties = R"sql(
SET ROLE stdowner;
INSERT INTO parinst (pitag, pimulti) VALUES ('55000', 'T');
INSERT INTO fak (kod, nazev, fis) VALUES ('11210', 'První', 'ab1'), ('11310', 'Druhá', NULL);
-- 11210 leaves most settings NULL; 11310 fills them.
INSERT INTO params (patag, paaktskr, paaktsem, papavskr, pazkmaxzapis, papocetzapocet, paroleucit,
                    parid07, pauchnzk3, pastip2, paprostipb, pauchd90)
VALUES ('11210', 2024, 1, NULL, 2, 4, 7, 5, 'třetí zkouška', 'prospěchové', NULL, NULL);
INSERT INTO params (patag, paaktskr, paaktsem, panovezkskr, pazkmaxzapis, pazkmaxzapisp,
                    papocetzapocet, pauchskr, paprostipa, paanazev, padptyp, pangpulobor, pauchd90,
                    paprockrvolusek)
VALUES ('11310', 2025, 300, 2023, NULL, 4, 2, 2030, 2.5, 'Výborně+', 'X', 'N',
        TIMESTAMP '2026-01-31 00:00:00', 12.5);
INSERT INTO wconfig (cfak, cmodul, cname, clevel1, cvalue) VALUES
  ('11210', 'stev', 'mail_zpusob', NULL, 'sident'),
  ('11210', 'predm_st2', 'kontrola', NULL, 'enforced'),
  ('11210', 'staze_uc', 'typy_priloh', NULL, 'smlouva'),
  ('11210', 'staze_uc', 'typy_priloh', NULL, 'hodnoceni'),
  ('11210', 'staze_uc', 'typy_priloh', NULL, NULL),
  ('11210', 'dipl_uc', 'vedouci2_studia', 'N', '1'),
  ('11210', 'dipl_uc', 'vedouci2_studia', 'M', '1'),
  ('11210', 'dipl_uc', 'vedouci2_studia', 'B', '0'),
  ('11310', 'dipl_uc', 'vedouci2_studia', 'D', '1'),
  ('11310', 'zkous_uc2', 'vysledek_zapocet', NULL, '2019'),
  ('11310', 'dipl_uc', 'kontrola_poctu_praci_vedouci', NULL, 'vsech'),
  ('11310', 'dipl_uc', 'frm_pred_potvrzenim_povinne', 'vedouci', 'vedouci_prace'),
  ('11310', 'dipl_uc', 'frm_pred_potvrzenim_povinne', 'oponent', 'oponent_prace'),
  ('11310', 'prihlaska', 'elim_studobor', NULL, '1'),
  ('11310', 'dipl_uc', 'role_externi_oponent', NULL, 'EXT');
INSERT INTO zvysl (kod, nazev, anazev, koefznamky) VALUES
  ('A', 'Výborně', 'Excellent', 1), ('B', 'Velmi dobře', 'Very good', 1.5),
  ('C', 'Dobře', 'Good', 2);
INSERT INTO fdoparam (fid, fakulta) VALUES ('B1', '11210'), ('N1', '11310');
INSERT INTO fdop2prilohy (fpid, fptyp, fppovinna) VALUES
  ('B1', 'CV', '1'), ('N1', 'CV', '0'), ('N1', 'DIPL', NULL);
INSERT INTO numkodfak (nkfnum, nkfkod, nkffak) VALUES ('ZTYPV', 'A', '11310');
INSERT INTO roleweb (rid, rucit, rfakulta) VALUES (7, 'T', '11210'), (8, 'N', '11310');
INSERT INTO rolewebprava (rid, rmodul, rhodnota) VALUES (8, 'wstip_uc', 1), (7, 'wstip_uc', 0);
INSERT INTO har (harid, enum, skr, sem, fak, od, "do", ddo) VALUES
  (0, 'WPRIJSTAZ', 2024, '1', '11210', sysdate() - 10, sysdate() + 10, sysdate() + 10),
  (0, 'WPRIJSTAZ', 2025, '1', '11210', sysdate() + 5, sysdate() + 10, sysdate() + 10);
RESET ROLE
)sql";

// Runs the loads and lookups against a real database. A test calls open() first, then changes data
// or rights through db and watches what the program's own connection makes of them.
class ParamsLoadDb : public DbTest<ParamsLoadDb> {
public:
    static constexpr DbSuite kSuite{"params_load", kLogin, kPassword};

    // Each test opens a database of its own (open()).
    static void SetUpTestSuite()
    {
        OpenApp();
        TestDb::connectAdmin("postgres");  // fails early when the cluster is not there
    }

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The parameter list and the globals below belong to the process, not to the test, so each
        // test starts from the same known values.
        ResetFacultyParams();
        // No faculty row uses 1996, so finding it after a load proves that the load did not touch
        // the default.
        EnrolmentYearDefault = 1996;
        CreditCountCap5 = false;
        // The code must agree with the PARINST row of the test data; a test that needs another
        // installation changes it after this.
        InstallationCode = u"55000"_s;
    }
    void TearDown() override
    {
        DbTest::TearDown();
        db.reset();
        ResetFacultyParams();
    }

    // Passing nullptr as setup leaves the content as it is, without the two faculties. The setup
    // rows are written before connect(), so they are there when the program's session begins.
    void open(TestDb::Content content = TestDb::Content::Empty, const char* setup = kTwoFaculties)
    {
        OpenDatabase(content);
        if (setup)
            db->exec(setup);
        connect();
    }
};

}  // namespace

TEST_F(ParamsLoadDb, TwoFacultiesLoadWithTheirSpecialCases)
{
    open();
    ASSERT_TRUE(LoadFacultyParams()) << log().join(u'\n').toStdString();
    const TFacultyParamsList* list = FacultyParamsList();
    // The checks below dereference the list, so the test has to stop here if it is null or has the
    // wrong size.
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Code(0), u"11210"_s);
    EXPECT_EQ(list->Code(1), u"11310"_s);
    // PaPavSkr of the first row is NULL, PaNoveZkSkr too: the year comes from PaAktSkr
    EXPECT_EQ(EnrolmentYearDefault, 2024);

    // The references a and b point into the installed list. A later load can replace that list, so
    // they must be fetched again after one.
    const TParamsF& a = *FacultyParams(u"11210"_s);
    EXPECT_EQ(a.pmAktSkr, 2024);
    EXPECT_EQ(a.pmNoveZkSkr, 2024);  // NULL: the current year
    EXPECT_EQ(a.pmZkMaxZapisP, 2);   // NULL: pmZkMaxZapis
    // The row sets neither of these two; they come out as the current year 2024 and the current
    // semester 1.
    EXPECT_EQ(a.pmSplnilSkr1, 2024);
    EXPECT_EQ(a.pmSplnilSem1, 1);
    EXPECT_EQ(a.pmPocetZapocet, 1);  // 4 is above the cap of 3
    EXPECT_EQ(a.uchSkR, 2025);       // NULL: the next year
    // Only the date is compared, since the load and this check read the clock at different
    // moments.
    EXPECT_EQ(a.uchD90.date(), QDate::currentDate().addDays(700));
    // The index in the array is the number at the end of the column name: PAUCHNZK3 fills element
    // 3, PARID07 element 7 and PASTIP2 element 2. An element whose column is not set, such as
    // pmRid[8], stays 0.
    EXPECT_EQ(a.uchNZk[3], u"třetí zkouška"_s);
    EXPECT_EQ(a.pmRid[7], 5);
    EXPECT_EQ(a.pmRid[8], 0);
    EXPECT_EQ(a.pmStudSl[2], u"prospěchové"_s);
    // FAK holds "ab1"; the load turns it to upper case.
    EXPECT_EQ(a.pmFIS, u"AB1"_s);
    EXPECT_EQ(a.pmDPtyp, u'0');              // NULL
    EXPECT_TRUE(a.pmNGpulObor);              // NULL
    EXPECT_TRUE(a.pmFakMail);                // mail_zpusob "sident"
    EXPECT_TRUE(a.pmWKontrol);               // kontrola "enforced"
    EXPECT_TRUE(a.pmWKPracVedAkr);           // no row: "vakadroce"
    EXPECT_EQ(a.pmRokZapocetNP, u"9999"_s);  // no row: "0"
    // the grade conversion from the code list where PARAMS has nothing
    EXPECT_DOUBLE_EQ(a.pmZkPrepocetStip[u'B'], 1.5);
    EXPECT_EQ(a.pmZkPrepocetNazev[u'B'], u"Velmi dobře"_s);
    EXPECT_EQ(a.pmZkPrepocetANazev[u'C'], u"Good"_s);
    EXPECT_EQ(a.pmZkPrepocetNazev[u'F'], QString());  // not in the code list
    // the computed columns
    EXPECT_TRUE(a.uchPovPril);         // B1 has a compulsory attachment
    // The 2025 period starts in five days and does not count yet. The rows are dated relative to
    // sysdate(), so this holds on whatever day the test runs.
    EXPECT_EQ(a.pmWStazUchSkr, 2024);  // the period that has begun
    EXPECT_FALSE(a.pavOmezZTYP);
    EXPECT_EQ(a.pmRoleUcit, u"7"_s);  // a teachers' role
    EXPECT_FALSE(a.pmWStipUc);        // its value is 0
    // the side queries
    EXPECT_EQ(a.pmWebStazTypyPriloh, u"\"hodnoceni\",\"smlouva\""_s);
    // Study kinds come from CLEVEL1 of the rows with value 1, sorted and with a star on both sides
    // of each. B has value 0 and is left out.
    EXPECT_EQ(a.pmWVedouci2, u"*M*N*"_s);

    const TParamsF& b = *FacultyParams(u"11310"_s);
    EXPECT_EQ(b.pmAktSkr, 2025);
    // A byte ends at 255. One value out of range costs only that column its value; the rest of the
    // row still loads.
    EXPECT_EQ(b.pmAktSem, 2);  // 300 does not fit a byte: the default, reported below
    EXPECT_EQ(b.pmNoveZkSkr, 2023);
    EXPECT_EQ(b.pmZkMaxZapis, 1);
    EXPECT_EQ(b.pmZkMaxZapisP, 4);
    // 2 is within the cap of 3 and is kept as it is, unlike the 4 of the other faculty, which
    // turns into 1 and not into 3.
    EXPECT_EQ(b.pmPocetZapocet, 2);
    EXPECT_EQ(b.uchSkR, 2030);
    EXPECT_EQ(b.uchD90, QDateTime(QDate(2026, 1, 31), QTime(0, 0)));
    EXPECT_DOUBLE_EQ(b.pmZkPrepocetStip[u'A'], 2.5);  // PARAMS wins over the code list
    EXPECT_EQ(b.pmZkPrepocetNazev[u'A'], u"Výborně+"_s);
    EXPECT_DOUBLE_EQ(b.pmProcKred, 12.5);
    EXPECT_EQ(b.pmFIS, QString());
    EXPECT_EQ(b.pmDPtyp, u'X');
    EXPECT_FALSE(b.pmNGpulObor);
    EXPECT_FALSE(b.pmFakMail);   // no row: "oident"
    EXPECT_FALSE(b.pmWKontrol);  // no row: "normal"
    EXPECT_FALSE(b.pmWKPracVedAkr);
    EXPECT_TRUE(b.pmWKPracOpoAkr);
    EXPECT_EQ(b.pmWMusiBytVedouci, u"vedouci_prace"_s);  // only the CLEVEL1 "vedouci" row
    EXPECT_TRUE(b.uchElimPrihl);
    EXPECT_TRUE(b.pmWRoleExtOponent);
    EXPECT_EQ(b.pmRokZapocetNP, u"2019"_s);
    // One attachment has '0' and the other NULL in FPPOVINNA, and neither counts.
    EXPECT_FALSE(b.uchPovPril);  // its attachments are not compulsory
    // There is no WPRIJSTAZ period for this faculty, which gives 0 and not the current year.
    EXPECT_EQ(b.pmWStazUchSkr, 0);
    // The NUMKODFAK row ZTYPV belongs to 11310 alone, so the same flag is false for 11210 above.
    EXPECT_TRUE(b.pavOmezZTYP);
    EXPECT_EQ(b.pmRoleUcit, QString());
    EXPECT_TRUE(b.pmWStipUc);
    EXPECT_EQ(b.pmWebStazTypyPriloh, QString());
    EXPECT_EQ(b.pmWVedouci2, u"*D*"_s);  // the other faculty's rows do not count

    // a code not in PARAMS gets the lowest faculty
    EXPECT_EQ(FacultyParams(u"99999"_s), &a);

    const QStringList lines = log();
    EXPECT_EQ(countContaining(lines, u"PAAKTSEM"_s), 1) << lines.join(u'\n').toStdString();
    // The faculty code appears in the line about PAAKTSEM and in no other, so nothing else in this
    // row was reported.
    EXPECT_EQ(countContaining(lines, u"11310"_s), 1);
}

TEST_F(ParamsLoadDb, TheCreditCountCapIsFiveWithTheSwitch)
{
    open();
    // The switch has to be set before the load, because the cap is applied while the row is read.
    // The same 4 that became 1 under the cap of 3 is now kept.
    CreditCountCap5 = true;
    ASSERT_TRUE(LoadFacultyParams());
    EXPECT_EQ(FacultyParams(u"11210"_s)->pmPocetZapocet, 4);
}

TEST_F(ParamsLoadDb, SecondSupervisorsOfEveryFacultyCountInASingleFacultyInstallation)
{
    open();
    // Without PIMULTI the faculty of a WCONFIG row no longer matters here: N and M from 11210 and
    // D from 11310 join into one list that both faculties get.
    db->exec("update stdowner.parinst set pimulti = NULL");
    ASSERT_TRUE(LoadFacultyParams());
    EXPECT_EQ(FacultyParams(u"11210"_s)->pmWVedouci2, u"*D*M*N*"_s);
    EXPECT_EQ(FacultyParams(u"11310"_s)->pmWVedouci2, u"*D*M*N*"_s);
}

TEST_F(ParamsLoadDb, AReloadWhoseQueryFailsKeepsTheOldValues)
{
    open();
    // The refresh does the load and also logs its success, which LoadFacultyParams alone is not
    // asked to show here; the message counts below build on this first one.
    ASSERT_TRUE(RefreshFacultyParams());
    const QDateTime firstLoad = LastParamsLoad;
    EXPECT_EQ(countContaining(log(), QString::fromUtf16(kParamsRefreshed)), 1);
    // Kept only to compare addresses after the failed reload, which shows whether the list was
    // exchanged at all.
    const TFacultyParamsList* before = FacultyParamsList();

    // the data changes, and then the query can no longer be run
    db->exec("update stdowner.params set paaktskr = 2030 where patag = '11210'");
    // The year was changed to 2030 before the right is taken away, so a reload that got through by
    // mistake would show 2030 instead of 2024.
    db->exec("revoke select on stdowner.params from lumo_users");
    EXPECT_FALSE(RefreshFacultyParams());
    EXPECT_EQ(FacultyParamsList(), before);
    EXPECT_EQ(FacultyParams(u"11210"_s)->pmAktSkr, 2024);
    EXPECT_EQ(FacultyParams(u"11310"_s)->pmAktSkr, 2025);
    EXPECT_EQ(EnrolmentYearDefault, 2024);
    // The time must not go back. The check passes whether a failed refresh moves it forward or
    // leaves it as it was.
    EXPECT_GE(LastParamsLoad, firstLoad);
    QStringList lines = log();
    EXPECT_EQ(countContaining(lines, QString::fromUtf16(kParamsLoadFailed)), 1)
        << lines.join(u'\n').toStdString();
    // The log keeps the lines of the whole test, so the 1 is the message of the first refresh; the
    // good refresh at the end makes it 2.
    EXPECT_EQ(countContaining(lines, QString::fromUtf16(kParamsRefreshed)), 1)
        << "no success after a failed load";

    db->exec("grant select on stdowner.params to lumo_users");
    // A failure leaves nothing behind that blocks the next attempt: once the right is back, the
    // same call picks up 2030.
    EXPECT_TRUE(RefreshFacultyParams());
    EXPECT_EQ(FacultyParams(u"11210"_s)->pmAktSkr, 2030);
    EXPECT_EQ(countContaining(log(), QString::fromUtf16(kParamsRefreshed)), 2);
}

TEST_F(ParamsLoadDb, AFailedFirstLoadGivesTheStandInRecord)
{
    open();
    // The load needs FAK as well as PARAMS, so losing the right to read this one table fails it as
    // a whole.
    db->exec("revoke select on stdowner.fak from lumo_users");
    EXPECT_FALSE(LoadFacultyParams());
    ASSERT_NE(FacultyParamsList(), nullptr);
    ASSERT_EQ(FacultyParamsList()->Count(), 1);
    EXPECT_EQ(FacultyParamsList()->Code(0), kDefaultParamsCode);
    EXPECT_EQ(FacultyParams(u"11210"_s)->pmAktSkr, 2000);
    // The default record has the year 2000, but a failed load does not carry it over into
    // EnrolmentYearDefault, which keeps the value from SetUp.
    EXPECT_EQ(EnrolmentYearDefault, 1996);
}

TEST_F(ParamsLoadDb, NoRowsGiveTheStandInRecordForEveryCode)
{
    open(TestDb::Content::Empty, nullptr);
    // A query that runs and finds no rows is a success, unlike the missing right in the test
    // above, though both end with the same default record.
    ASSERT_TRUE(LoadFacultyParams());
    ASSERT_EQ(FacultyParamsList()->Count(), 1);
    EXPECT_EQ(FacultyParamsList()->Code(0), kDefaultParamsCode);
    EXPECT_EQ(FacultyParams(u"11210"_s)->pmAktSkr, 2000);
    // The default record is not simply zeroed: this limit is 100.
    EXPECT_EQ(FacultyParams(u"11210"_s)->pmParovaniLimit, 100);
}

TEST_F(ParamsLoadDb, TheDemoInstallationLoads)
{
    open(TestDb::Content::Demo, nullptr);
    ASSERT_TRUE(LoadFacultyParams()) << log().join(u'\n').toStdString();
    ASSERT_EQ(FacultyParamsList()->Count(), 3);
    // Codes are held in ascending order, so 11110 is also the record that an unknown code would
    // get.
    EXPECT_EQ(FacultyParamsList()->Code(0), u"11110"_s);
    EXPECT_EQ(FacultyParamsList()->Code(1), u"55110"_s);
    EXPECT_EQ(FacultyParams(u"11110"_s)->pmPSuznane, 1);
    EXPECT_EQ(FacultyParams(u"55110"_s)->pmZkMaxZapis, 2);
    EXPECT_EQ(FacultyParams(u"55110"_s)->pmUniEmail, u"studijni@prf.demo.example"_s);
    EXPECT_EQ(FacultyParams(u"55210"_s)->pmJakZapis, u"D"_s);
    // A value that does not fit its field leaves a line in the log, as 300 in PAAKTSEM does, so an
    // empty log shows that the demo data raised no such report.
    EXPECT_TRUE(log().isEmpty()) << log().join(u'\n').toStdString();
}

// At installation 11000 the identity register's row of the faculty gives the sync flags; its
// failure is reported for the first failing faculty of the load only.
TEST_F(ParamsLoadDb, IdentityRegisterFlagsAndItsFailureReportedOnce)
{
    open();
    // The register table is created by the test itself, with a row for 11310 only; 11210 stays
    // without one to show the flags of a faculty that is not registered.
    db->exec(
        "SET ROLE stdowner; CREATE TABLE stdowner.tav_whois2wib (kod_fakulty varchar(5), "
        "synchronizovat_osobni_udaje varchar(1), prepsat_email varchar(1), "
        "synchronizovat_ucitnum varchar(1), synchronizovat_priznak_externi varchar(1)); "
        "INSERT INTO stdowner.tav_whois2wib VALUES ('11310', '1', '0', '1', NULL); RESET ROLE");

    ASSERT_TRUE(LoadFacultyParams());
    EXPECT_FALSE(FacultyParams(u"11310"_s)->pmSyncOsob) << "only at installation 11000";

    // The code is read at load time, so the change takes effect with the next load. SetUp puts
    // 55000 back for the following test.
    InstallationCode = u"11000"_s;
    ASSERT_TRUE(LoadFacultyParams());
    // Fetched after the second load, since the first list has been replaced by then.
    const TParamsF& b = *FacultyParams(u"11310"_s);
    EXPECT_TRUE(b.pmSyncOsob);
    // Only '1' sets a flag here: '0' for the mail and NULL for the last column both give false.
    EXPECT_FALSE(b.pmSyncMail);
    EXPECT_TRUE(b.pmSyncUcit);
    EXPECT_FALSE(b.pmSyncExter);
    EXPECT_FALSE(FacultyParams(u"11210"_s)->pmSyncOsob);  // no row

    db->exec("revoke select on stdowner.tav_whois2wib from lumo_users");
    // The register is an extra: when it cannot be read, the load still succeeds and the flags fall
    // back to false.
    ASSERT_TRUE(LoadFacultyParams());
    EXPECT_FALSE(FacultyParams(u"11310"_s)->pmSyncOsob);
    // Both faculties ask the register and both would fail, yet the whole log holds a single line
    // about it.
    EXPECT_EQ(countContaining(log(), QString::fromUtf16(kIdentityRegisterTitle)), 1)
        << log().join(u'\n').toStdString();
}

// --- name lookups --------------------------------------------------------------------------------

TEST_F(ParamsLoadDb, GroupNamesByLanguage)
{
    open();
    db->exec(
        "insert into stdowner.tv_skupina (id, nazev, anazev) values (12, 'Povinné', 'Compulsory');"
        "insert into stdowner.szskup (id, nazev, anazev) values (5, 'Státnice', 'State exam')");
    // A null query makes the function work without one from the caller; the last check of this
    // test passes its own query instead.
    EXPECT_EQ(PlanGroupName(nullptr, u"12"_s, QString()), u"Povinné"_s);
    EXPECT_EQ(PlanGroupName(nullptr, u"12"_s, u"CZE"_s), u"Povinné"_s);
    EXPECT_EQ(PlanGroupName(nullptr, u"12"_s, u"ENG"_s), u"Compulsory"_s);
    // An id that is not found comes back behind question marks, so the gap is visible to the
    // reader. An empty id gives an empty name without the marks.
    EXPECT_EQ(PlanGroupName(nullptr, u"13"_s, u"CZE"_s), u"??? 13"_s);
    EXPECT_EQ(PlanGroupName(nullptr, QString(), u"CZE"_s), QString());
    // The id is taken as one value. Were its text made part of the condition, group 12 would be
    // found; instead the whole id comes back as unknown.
    EXPECT_EQ(PlanGroupName(nullptr, u"12 or 1=1"_s, u"CZE"_s), u"??? 12 or 1=1"_s);
    // Without a language this function answers in English, while PlanGroupName answers in Czech.
    // The two defaults differ, so callers should not be switched from one to the other without
    // checking.
    EXPECT_EQ(StateExamGroupName(nullptr, u"5"_s, QString()), u"State exam"_s);
    EXPECT_EQ(StateExamGroupName(nullptr, u"5"_s, u"CZE"_s), u"Státnice"_s);
    EXPECT_EQ(StateExamGroupName(nullptr, u"6"_s, u"CZE"_s), u"??? 6"_s);
    // on a query of the caller
    ::TOraQuery q(&conn->DB);
    EXPECT_EQ(StateExamGroupName(&q, u"5"_s, u"ENG"_s), u"State exam"_s);
}

TEST_F(ParamsLoadDb, SubjectNamesOfTheValidVersion)
{
    open();
    // The two versions of MAT1 meet without a gap or overlap between 2019 and 2020, so a year
    // picks exactly one row, and with it both the name and the faculty.
    db->exec(
        "insert into stdowner.povinn (povinn, vplatiod, vplatido, pnazev, panazev, pcnazev, pfakulta) values"
        " ('MAT1', '2000', '2019', 'Matematika stará', 'Old maths', NULL, '11210'),"
        " ('MAT1', '2020', '9999', 'Matematika', NULL, 'Matematika I', '11310')");
    EXPECT_EQ(SubjectNameAndFaculty(nullptr, u"MAT1"_s, u"ENG"_s, 2010),
              std::make_pair(u"Old maths"_s, u"11210"_s));
    // The missing English name is replaced by PNAZEV, not by PCNAZEV, which would give "Matematika
    // I".
    EXPECT_EQ(SubjectNameAndFaculty(nullptr, u"MAT1"_s, u"ENG"_s, 2024),
              std::make_pair(u"Matematika"_s, u"11310"_s));  // no English name
    // For Czech, PCNAZEV comes before PNAZEV when it is filled.
    EXPECT_EQ(SubjectName(nullptr, u"MAT1"_s, u"CZE"_s, 2024), u"Matematika I"_s);
    // The version of 2010 has no PCNAZEV, so the name is that of PNAZEV.
    EXPECT_EQ(SubjectName(nullptr, u"MAT1"_s, QString(), 2010), u"Matematika stará"_s);
    // For an unknown subject the code takes the place of the name and the faculty stays empty.
    EXPECT_EQ(SubjectNameAndFaculty(nullptr, u"FYZ1"_s, u"CZE"_s, 2024),
              std::make_pair(u"??? FYZ1"_s, QString()));
    // Both kinds of quote in a code must reach the query as plain text and come back unchanged.
    EXPECT_EQ(SubjectName(nullptr, u"M'AT\"1"_s, u"CZE"_s, 2024), u"??? M'AT\"1"_s);
    EXPECT_EQ(SubjectName(nullptr, QString(), u"CZE"_s, 2024), QString());
}

// --- calendar lookups ----------------------------------------------------------------------------

TEST_F(ParamsLoadDb, LatestHarYearOfThePeriodsThatHaveBegun)
{
    open();
    db->exec("insert into stdowner.har (harid, enum, skr, sem, fak, od) values"
             " (0, 'AKADSEM', 2023, '1', '11210', sysdate() - 400),"
             " (0, 'AKADSEM', 2024, '1', '11210', sysdate() - 30),"
             " (0, 'AKADSEM', 2025, '1', '11210', sysdate() + 30),"
             " (0, 'AKADSEM', 2026, '1', '11310', sysdate() - 1)");
    // The kinds form a bracketed SQL list, and each text in it has to be written as a literal. The
    // lower case is on purpose: the rows hold AKADSEM and must still be found.
    const QString kinds = u'(' + DialectLiteral(u"akadsem"_s) + u')';
    // 2025 has not begun and 2026 belongs to the other faculty, so 2024 is the highest year left.
    EXPECT_EQ(LatestHarYear(u"11210"_s, kinds, 1), 2024);
    // An empty faculty lifts the restriction to one faculty, so the period of 11310 that began
    // yesterday wins.
    EXPECT_EQ(LatestHarYear(QString(), kinds, 1), 2026);
    // No period found gives 0. The last argument is returned only when the query itself fails, as
    // the next check shows with 7.
    EXPECT_EQ(LatestHarYear(u"11999"_s, kinds, 1), 0);
    EXPECT_EQ(LatestHarYear(u"11210"_s, u"(nonsense"_s, 7), 7);  // the query fails
}

namespace {

// One calendar and the semester expected from it. The periods are pasted into an INSERT as rows of
// VALUES, so they must be valid SQL; their dates are relative to current_date, so the cases do not
// age.
struct SemesterCase {
    const char* name;
    // rows of the calendar: semester, start, end (SQL expressions) and the HARFY filter or NULL
    const char* periods;
    const char* expected;
};

}  // namespace

TEST_F(ParamsLoadDb, CurrentSemesterOfStudent)
{
    open();
    // The second student has kind N, so the filter on N does match somebody. The case with that
    // filter passes only if the count is limited to the student asked about.
    db->exec("insert into stdowner.studium (sident, soident, sfak, sdruh) values"
             " (3001, 2001, '11210', 'B'), (3002, 2002, '11210', 'N')");
    // "3" is expected when no semester counts and also when both do. With a second semester ending
    // in 10 days and a first one ending in 20, both count.
    const SemesterCase cases[] = {
        {"the first semester runs", "('1', current_date - 20, current_date + 20, NULL)", "1"},
        {"the first semester ended yesterday", "('1', current_date - 100, current_date - 1, NULL)",
         "3"},
        {"an end at midnight is the end of the day before",
         "('1', current_date - 100, current_date + time '00:00', NULL)", "3"},
        {"an end with a time of day counts to the end of that day",
         "('1', current_date - 100, current_date + time '23:59:59', NULL)", "1"},
        {"the second semester runs after the first",
         "('1', current_date - 200, current_date - 100, NULL),"
         " ('2', current_date - 99, current_date + 50, NULL)",
         "2"},
        {"the second semester's filter leaves the student out",
         "('1', current_date - 200, current_date - 100, NULL),"
         " ('2', current_date - 99, current_date + 50, 'SDRUH = \"N\"')",
         "3"},
        {"the filter takes the student in",
         "('1', current_date - 20, current_date + 20, 'SDRUH = \"B\"')", "1"},
        {"both at once",
         "('1', current_date - 20, current_date + 20, NULL),"
         " ('2', current_date - 10, current_date + 10, NULL)",
         "3"},
        {"a filter that fails counts as no match",
         "('1', current_date - 20, current_date + 20, 'NEMA_SLOUPEC = 1')", "3"},
        {"a period that has not begun", "('1', current_date + 1, current_date + 20, NULL)", "3"},
        {"no period", "", "3"},
    };
    for (const SemesterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All the cases share one database, so the calendar and its filters of the previous case
        // must go first.
        db->exec("delete from stdowner.harfy; delete from stdowner.har");
        // The case without periods has to skip the insert, since VALUES with nothing after it is
        // not valid SQL.
        if (*c.periods) {
            // The rows go through a temporary table because each one feeds two tables. A filter
            // finds its period again by the semester, so a case may hold at most one period per
            // semester. The table is dropped at the end so that the next case can create it again.
            db->exec(
                std::string("create temporary table p (sem varchar(1), od timestamp(0), "
                            "konec timestamp(0), filtr varchar(200)); insert into p values ")
                + c.periods
                + "; insert into stdowner.har (harid, enum, skr, sem, fak, od, \"do\") "
                  "select 0, 'AKADSEM', 2024, sem, '11210', od, konec from p; "
                  "insert into stdowner.harfy (harid, tabulka, filtr) select h.harid, 'STUD', "
                  "p.filtr from stdowner.har h join p on h.sem = p.sem where p.filtr is not null; "
                  "drop table p");
        }
        // The kind is in lower case here and in upper case in the next call; both must find the
        // AKADSEM rows.
        EXPECT_EQ(CurrentSemesterOfStudent(u"11210"_s, u"(\"akadsem\")"_s, u"2024"_s, u"3001"_s),
                  QString::fromLatin1(c.expected));
        // another faculty's calendar gives nothing
        EXPECT_EQ(CurrentSemesterOfStudent(u"11310"_s, u"(\"AKADSEM\")"_s, u"2024"_s, u"3001"_s),
                  u"3"_s);
    }
}

TEST_F(ParamsLoadDb, CurrentSemesterWithAStudyIdThatIsNoNumber)
{
    open();
    db->exec("insert into stdowner.studium (sident, soident, sfak) values (3001, 2001, '11210');"
             "insert into stdowner.har (harid, enum, skr, sem, fak, od, \"do\") values"
             " (0, 'AKADSEM', 2024, '1', '11210', sysdate() - 20, sysdate() + 20)");
    // A plain id gives "1" first, which proves that the calendar has a running period. The "3"
    // that follows can then only come from the id.
    EXPECT_EQ(CurrentSemesterOfStudent(u"11210"_s, u"(\"AKADSEM\")"_s, u"2024"_s, u"3001"_s),
              u"1"_s);
    // An id that is no number matches no study and raises no error; the answer is the same as for
    // no period at all.
    EXPECT_EQ(CurrentSemesterOfStudent(u"11210"_s, u"(\"AKADSEM\")"_s, u"2024"_s, u"3001 or 1=1"_s),
              u"3"_s);
}
