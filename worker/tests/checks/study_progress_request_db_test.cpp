// Request types N, O and P on the database through the queue pass: the study check of a semester,
// year or the completion, its outcome in the study record (semester results, enrolment into the
// next part, the planned next state, the state-exam result code), the outcome messages at the top
// of the report, and the requests that end "E" keeping nothing of their writes.

#include "worker/checks/_StudyProgress.h"
#include "worker/tests/checks/CheckTestSupport.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lumo;
using namespace lumo::test;

namespace {

constexpr const char* kLogin = "check_nop_user";
constexpr const char* kPassword = "check-nop-heslo";

// Plan PN checks at the terms 1Z, 1 and ABS the credits: 10 fulfil, 5 fulfil at the second level
// ("D"). Plan PX has no checks. C1 and C2 bring 6 credits each; Z1 is a state-exam part. The
// programme F1 runs 3 years (at most 8). Faculties: 55110 enrols into the next semester ("D"),
// 55210 into both the next semester and year ("O", the new state dated by the request), 55310 into
// the next year with the new state dated by its calendar, 11410 and 11140 with defaults.
constexpr const char* kFixture = R"SQL(
INSERT INTO stdowner.tabnum (ttabjmeno, ttabnazev, ttypnum, tfrelec) VALUES
  ('SPLNIL', 'Výsledek kontroly', 'I', '0'), ('KTERMIN', 'Termíny kontrol', 'i', '0');
INSERT INTO stdowner.splnil (kod, nazev, anazev) VALUES
  ('S', 'Splnil', 'Fulfilled'), ('D', 'Splnil podmíněně', 'Fulfilled conditionally'),
  ('O', 'Splnil pro opakování', 'Fulfilled for repetition'), ('N', 'Nesplnil', 'Not fulfilled');
INSERT INTO stdowner.fdoparam (fid, fakulta, druh, fst, obor, delka, maxdelka, ktermin_volba_spec)
VALUES ('F1', '55210', 'B', 'P', 'OB1', 30, 80, '1'),
       ('F2', '55210', 'B', 'P', 'OB2', 30, 80, NULL);
INSERT INTO stdowner.obor (kod, nazev, nobor1, nobor2)
VALUES ('OB1', 'Obor 1', 'N10000', NULL), ('OB2', 'Obor 2', 'N20000', 'N20001');
INSERT INTO stdowner.plany (kod, nazev, anazev, fakulta, druh, fst, obor, lod, ldo)
VALUES ('PN', 'Plán', 'Plan', NULL, NULL, NULL, NULL, NULL, NULL),
       ('PX', 'Bez kontrol', 'Without checks', NULL, NULL, NULL, NULL, NULL, NULL),
       ('PS', 'Plán specializace', 'Specialization plan', '55210', 'B', 'P', 'OB2', 2020, NULL);
INSERT INTO stdowner.kontroly (id, typ, hodn1, hodn2) VALUES (9001, 'B', '10', '5');
INSERT INTO stdowner.plkontr (lkod, kid, termin)
VALUES ('PN', 9001, '1Z'), ('PN', 9001, '1'), ('PN', 9001, 'ABS'),
       ('PS', 9001, '1Z'), ('PS', 9001, '1');
INSERT INTO stdowner.povinn (povinn, vplatiod, vplatido, pnazev, panazev, pfakulta, vebody,
                             vsemzac, vsempoc, pvyucovan, vtyp, vpoczapocet)
VALUES ('C1', '2000', '9999', 'Matematika', 'Mathematics', '55110', 6, '1', '1', 'V', 'Z', NULL),
       ('C2', '2000', '9999', 'Fyzika', 'Physics', '55110', 6, '2', '1', 'V', 'Z', NULL),
       ('Z1', '2000', '9999', 'Státnice', 'Final exam', '55110', 0, '2', '1', 'V', '1', 2);
)SQL";

constexpr const char* kRequestDate = "2025-06-30 10:15:00";

}  // namespace

class StudyProgressRequest : public CheckRequestDbTest<StudyProgressRequest> {
public:
    static constexpr DbSuite kSuite{"check_nop", kLogin, kPassword};

    static void SetUpTestSuite()
    {
        CheckRequestDbTest::SetUpTestSuite();
        db->exec(kFixture);
    }

protected:
    void SetUp() override
    {
        CheckRequestDbTest::SetUp();
        db->exec("DELETE FROM stdowner.hist");
        db->exec(
            "INSERT INTO stdowner.fak (kod, nazev) VALUES ('55310', 'PF'), ('11410', 'F4'),"
            " ('11140', 'F1');"
            " UPDATE stdowner.params SET pabody = 1;"
            " UPDATE stdowner.params SET pajakzapis = 'D', pazkzamekzapis = 'T' WHERE patag = '55110';"
            " UPDATE stdowner.params SET pajakzapis = 'O', pajaksdnstav = 'K', papriprkruh = 1"
            "  WHERE patag = '55210';"
            " INSERT INTO stdowner.params (patag, pajakzapis, paaktskr, pabody) VALUES"
            "  ('55310', 'N', 2024, 1), ('11410', NULL, NULL, 1), ('11140', NULL, NULL, 1);"
            " INSERT INTO stdowner.har (harid, enum, skr, sem, fak, od, \"do\", ddo) VALUES"
            "  (0, 'AKADSEM', 2025, '1', '55310', '2025-09-22 08:00', '2026-02-15', '2026-02-15')");
        rig->pass->today = [] { return QDate(2025, 7, 1); };
        MultiFaculty = true;
        ASSERT_TRUE(LoadFacultyParams());
    }
    void TearDown() override
    {
        ResetFacultyParams();
        CheckRequestDbTest::TearDown();
    }

    // A study of the faculty in the programme F1 since 1.10.2024 in its first year of 2024 with
    // the plan, state and further columns.
    void addStudy(int sident, const std::string& faculty, const std::string& plan,
                  const std::string& extra = {})
    {
        AddStudy(*db, sident, faculty, "S", "NULL",
                 "sfid = 'F1', sdruh = 'B', sfst = 'P', skreditni = 'A', srokp = 2024,"
                 " sdstupr = '2024-10-01', sdstav = '2024-10-01', skruh = '12', splan = "
                     + Quoted(plan) + (extra.empty() ? "" : ", " + extra));
    }
    // A fulfilled exam record of C1 or C2 (6 credits), or an open one of another subject.
    void addExam(int sident, int marx, const char* subject, const char* fulfilled = "S",
                 const char* type = "Z", const char* grade = "1", const char* attempts = "1")
    {
        db->exec("INSERT INTO stdowner.zkous (zident, zmarx, znsem, zpovinn, zskr, zskr2, zsem,"
                 " zroc, ztyp, zsplsem, zsplcelk, zbody, zbodycelk, zdatum, zvysl, zvt) VALUES ("
                 + std::to_string(sident) + ", " + std::to_string(marx) + ", '1', "
                 + Quoted(subject) + ", '2024', '2024', '1', '1', " + Quoted(type) + ", "
                 + Quoted(fulfilled) + ", " + Quoted(fulfilled) + ", 6, 6, '2025-01-20', "
                 + Quoted(grade) + ", " + Quoted(attempts) + ")");
    }
    void addRequest(int id, int sident, const std::string& type, const std::string& year,
                    const std::string& semester, const std::string& term = "---")
    {
        AddRequest(*db, id, sident, type, "Z", year, semester);
        db->exec("UPDATE stdowner.pzapisk SET pktermin = " + Quoted(term) + ", pkdt = '"
                 + kRequestDate + "' WHERE pkidzadosti = " + std::to_string(id));
    }
    std::string study(int sident, const std::string& column)
    {
        return db->exec("SELECT coalesce(" + column
                        + "::text, '-') FROM stdowner.studium WHERE sident = "
                        + std::to_string(sident));
    }
    // The first lines of a stored report.
    QStringList firstLines(int id, const std::string& column, int count)
    {
        const QStringList lines =
            QString::fromStdString(requestColumn(id, column)).split(QStringLiteral("\r\n"));
        return lines.mid(0, count);
    }
};

TEST_F(StudyProgressRequest, TheOutcomeIsRecordedInTheStudyAndOpensTheReport)
{
    const QString enrolled = "30.06.2025: Zápis do dalšího úseku studia proběhl úspěšně.";
    const QString enrolledEn = "30.06.2025: You have succesfully enrolled in the next semester.";
    const QString stateSet = "30.06.2025: Nový studijní stav byl nastaven.";
    const QString stateSetEn = "30.06.2025: New study state was set up.";
    const QString notPassed = NotFulfilledMessage().czech;

    // N, winter semester, the faculty enrols into the next semester: C1 and C2 fulfil.
    addStudy(1, "55110", "PN");
    addExam(1, 1, "C1");
    addExam(1, 2, "C2");
    addRequest(1, 1, "N", "2024", "1");
    // N, summer semester, next semester and year: enrolled, the next state planned.
    addStudy(2, "55210", "PN");
    addExam(2, 1, "C1");
    addExam(2, 2, "C2");
    addRequest(2, 2, "N", "2024", "2");
    // N with nothing fulfilled: "N" and no enrolment.
    addStudy(3, "55110", "PN");
    addRequest(3, 3, "N", "2024", "1");
    // O of a plan without checks: "-" is recorded as "N", the request is done.
    addStudy(4, "55110", "PX");
    addRequest(4, 4, "O", "2024", "2");
    // P at the completion with a state-exam part failed at the last attempt: no study check.
    addStudy(5, "55110", "PN");
    addExam(5, 1, "Z1", "N", "1", "4", "2");
    addRequest(5, 5, "P", "2024", "1", "ABS");
    // P at the completion fulfilled at the second level: the request's state is "D".
    addStudy(6, "55110", "PN");
    addExam(6, 1, "C1");
    addRequest(6, 6, "P", "2024", "1", "ABS");
    // N for a year behind the study's.
    addStudy(7, "55110", "PN", "sskr = 2025");
    addRequest(7, 7, "N", "2024", "1");
    // Faculty 11410 takes its 2009 as 2010: a request of 2009 is behind, one of 2010 current.
    addStudy(8, "11410", "PN", "sskr = 2009");
    addRequest(8, 8, "O", "2009", "1");
    addStudy(9, "11410", "PN", "sskr = 2009");
    addExam(9, 1, "C1");
    addExam(9, 2, "C2");
    addRequest(9, 9, "O", "2010", "1");
    // N, summer, next year only with the calendar's date: the winter semester of pmAktSkr + 1.
    addStudy(10, "55310", "PN");
    addExam(10, 1, "C1");
    addExam(10, 2, "C2");
    addRequest(10, 10, "N", "2024", "2");
    // A previous final code is cleared when the completion has none any longer.
    addStudy(11, "55110", "PN", "scvyslsz = '4'");
    addExam(11, 1, "C1");
    addExam(11, 2, "C2");
    addRequest(11, 11, "P", "2024", "1", "ABS");

    // P of the year asking also for the state-exam parts (term id 123): a second check follows;
    // the final code stays, as a year's check gives no state-exam result.
    addStudy(12, "55110", "PN", "scvyslsz = '4'");
    addExam(12, 1, "C1");
    addExam(12, 2, "C2");
    addRequest(12, 12, "P", "2024", "1", "1");
    db->exec("UPDATE stdowner.pzapisk SET pkterminid = 123 WHERE pkidzadosti = 12");
    // At a faculty that classifies its state exams the committee's result is the result text.
    addStudy(13, "11140", "PN");
    addExam(13, 1, "C1");
    addExam(13, 2, "C2");
    addRequest(13, 13, "P", "2024", "1", "ABS");
    db->exec(
        "DELETE FROM stdowner.term_stud;"
        " INSERT INTO stdowner.term_stud (id, sident, cvyslsz, koncept) VALUES (1, 13, '2', 0)");

    rig->pass->Run();
    const QStringList lines = log();
    const auto logged = [&](const QString& line) { return lines.count(line); };

    EXPECT_EQ(StateOf(*db, 1), "K");
    EXPECT_EQ(study(1, "ssplnil1"), "S");
    EXPECT_EQ(study(1, "sdsplnil1"), "2025-07-01 00:00:00");
    EXPECT_EQ(study(1, "sdzapis2"), kRequestDate);
    EXPECT_EQ(study(1, "sdnzapis"), "-");
    EXPECT_EQ(study(1, "szamskrsem"), "20241");
    EXPECT_EQ(study(1, "skdo"), "LUMO");
    EXPECT_EQ(firstLines(1, "pkmemo", 2), QStringList({enrolled, ""}));
    EXPECT_EQ(firstLines(1, "pkamemo", 2), QStringList({enrolledEn, ""}));
    EXPECT_EQ(logged("Změna STUDIUM: SSPLNIL1, SDSPLNIL1, SDZapis2 (ID žádosti 1)"), 1);

    EXPECT_EQ(StateOf(*db, 2), "K");
    EXPECT_EQ(study(2, "ssplnil2"), "S");
    EXPECT_EQ(study(2, "sdnzapis"), kRequestDate);
    EXPECT_EQ(study(2, "snstav"), "S");
    EXPECT_EQ(study(2, "sdnstav"), "2025-06-30 00:00:00");
    EXPECT_EQ(study(2, "snroc"), "2");
    EXPECT_EQ(study(2, "snkruh"), "12");
    EXPECT_EQ(study(2, "sdonstav"), "-");
    EXPECT_EQ(firstLines(2, "pkmemo", 2), QStringList({enrolled, stateSet}));
    EXPECT_EQ(firstLines(2, "pkamemo", 2), QStringList({enrolledEn, stateSetEn}));
    EXPECT_EQ(logged("Změna STUDIUM: SSPLNIL2, SDSPLNIL2, SDNZapis (ID žádosti 2)"), 1);

    EXPECT_EQ(StateOf(*db, 3), "K");
    EXPECT_EQ(study(3, "ssplnil1"), "N");
    EXPECT_EQ(study(3, "sdzapis2"), "-");
    EXPECT_EQ(firstLines(3, "pkmemo", 2), QStringList({notPassed, ""}));
    EXPECT_EQ(firstLines(3, "pkamemo", 1).value(0),
              "You have not passed the semester assessment therefore you cannot enroll in the "
              "next semester.");

    EXPECT_EQ(StateOf(*db, 4), "K");
    EXPECT_EQ(study(4, "ssplnil2"), "N");
    EXPECT_EQ(study(4, "sdsplnil2"), "2025-07-01 00:00:00");
    EXPECT_EQ(study(4, "ssplnil1"), "-");
    EXPECT_NE(firstLines(4, "pkmemo", 1).value(0), notPassed);

    EXPECT_EQ(StateOf(*db, 5), "K");
    EXPECT_EQ(requestColumn(5, "pkcvyslsz"), "4");
    EXPECT_EQ(study(5, "scvyslsz"), "4");
    EXPECT_EQ(requestColumn(5, "pkmemo"), "");
    EXPECT_EQ(logged("Změna STUDIUM: SCVYSLSZ (ID žádosti 5)"), 1);

    EXPECT_EQ(StateOf(*db, 6), "D");
    EXPECT_EQ(study(6, "scvyslsz"), "-");
    EXPECT_EQ(study(6, "skdo"), "-");
    EXPECT_EQ(logged("Výsledek kontroly plnění P (ID žádosti 6): D"), 1);

    EXPECT_EQ(StateOf(*db, 7), "E");
    EXPECT_EQ(requestColumn(7, "pkmemo"), "");
    EXPECT_EQ(study(7, "ssplnil1"), "-");
    EXPECT_EQ(study(7, "skdo"), "-");
    EXPECT_EQ(logged("Kontrola neprovedena, student již postoupen (STUDIUM.SSKR > PZAPISK.SKR). "
                     "(ID žádosti 7)"),
              1)
        << lines.join('\n').toStdString();

    EXPECT_EQ(StateOf(*db, 8), "E");
    EXPECT_EQ(study(8, "ssplnil1"), "-");
    EXPECT_EQ(StateOf(*db, 9), "K");
    EXPECT_EQ(study(9, "ssplnil1"), "S");
    for (const int id : {8, 9})
        EXPECT_EQ(logged("Kontrola plnění O pro STUDIUM.SIDENT = " + QString::number(id)
                         + " (ID žádosti " + QString::number(id)
                         + ") - Fakulta: 11410 - Plán: PN - Termín: 1Z - Druh: B - Ak. rok: 2010"
                           " - Kreditní: ano - Omezen počet podm. zápisů: N"),
                  1)
            << lines.join('\n').toStdString();

    EXPECT_EQ(StateOf(*db, 10), "K");
    EXPECT_EQ(study(10, "sdnzapis"), "-");
    EXPECT_EQ(study(10, "snstav"), "S");
    EXPECT_EQ(study(10, "sdnstav"), "2025-09-22 00:00:00");
    EXPECT_EQ(study(10, "snkruh"), "-");
    EXPECT_EQ(firstLines(10, "pkmemo", 2), QStringList({stateSet, ""}));

    EXPECT_EQ(StateOf(*db, 11), "S");
    EXPECT_EQ(study(11, "scvyslsz"), "-");
    EXPECT_EQ(requestColumn(11, "pkcvyslsz"), "");

    EXPECT_EQ(StateOf(*db, 12), "K");
    const QStringList parts = firstLines(12, "pkmemo", 1000);
    EXPECT_EQ(parts.count("Kontrola plnění podmínek pro konání jednotlivých částí státní"
                          " závěrečné zkoušky"),
              1)
        << parts.join('\n').toStdString();
    EXPECT_EQ(study(12, "skdo") + study(12, "scvyslsz"), "-4");

    EXPECT_EQ(StateOf(*db, 13), "S");
    EXPECT_EQ(requestColumn(13, "pkcvyslsz"), "2");
    EXPECT_EQ(study(13, "scvyslsz"), "-");

    for (int id = 1; id <= 13; ++id)
        EXPECT_EQ(logged("Výsledek kontroly plnění "
                         + QString::fromStdString(requestColumn(id, "pktyp")) + " (ID žádosti "
                         + QString::number(id) + "): " + QString::fromStdString(StateOf(*db, id))),
                  1)
            << id;
    EXPECT_TRUE(rig->window.errors.isEmpty()) << rig->window.errors.join('\n').toStdString();
}

TEST_F(StudyProgressRequest, TheChosenSpecializationsFieldAndPlanComeWithTheNextYear)
{
    addStudy(1, "55210", "PN", "sobor = 'OB1', soborspec = 'OB2', snobor1 = 'N10000'");
    addExam(1, 1, "C1");
    addExam(1, 2, "C2");
    addRequest(1, 1, "N", "2024", "2");
    rig->pass->Run();
    const QStringList lines = log();

    EXPECT_EQ(StateOf(*db, 1), "K");
    EXPECT_EQ(study(1, "sobor"), "OB2");
    EXPECT_EQ(study(1, "soborspec"), "-");
    EXPECT_EQ(study(1, "sfid"), "F2");
    EXPECT_EQ(study(1, "splan"), "PS");
    EXPECT_EQ(study(1, "snobor1") + " " + study(1, "snobor2"), "N20000 N20001");
    EXPECT_EQ(study(1, "sdobor"), kRequestDate);
    EXPECT_EQ(study(1, "snstav") + " " + study(1, "snroc") + " " + study(1, "snkruh"), "S 2 12");
    EXPECT_EQ(db->exec("SELECT htyp || ' ' || hpodtyp || ' ' || hinfo || ' ' || hdatum::text"
                       " FROM stdowner.hist WHERE hident = 1"),
              "M O OB1 " + std::string(kRequestDate));
    // The outcome opens the report; the note on the plan follows it.
    EXPECT_EQ(
        firstLines(1, "pkmemo", 5),
        QStringList({"30.06.2025: Zápis do dalšího úseku studia proběhl úspěšně.",
                     "30.06.2025: Nový studijní stav byl nastaven.", "",
                     "(na základě zvolené specializace OB2 kontrola provedena pro plán: PS)", ""}));
    EXPECT_EQ(firstLines(1, "pkamemo", 4).value(3),
              "(based on the selected specialization OB2 check done for the plan: PS)");
    EXPECT_EQ(lines.count("Kontrola plnění N pro STUDIUM.SIDENT = 1 (ID žádosti 1) - Fakulta: 55210"
                          " - Plán: PN (na základě zvolené specializace OB2 kontrola provedena pro"
                          " plán: PS) - Termín: 1 - Druh: B - Ak. rok: 2024 - Kreditní: ano"
                          " - Omezen počet podm. zápisů: N"),
              1)
        << lines.join('\n').toStdString();
}

TEST_F(StudyProgressRequest, ACheckThatCannotBeMadeEndsInErrorWithItsReasonAndWritesNothing)
{
    addStudy(1, "55110", "PN");
    addExam(1, 1, "C1");
    addRequest(1, 1, "N", "2024", "1");
    db->exec("REVOKE SELECT ON stdowner.plkontr FROM lumo_users");
    rig->pass->Run();
    db->exec("GRANT SELECT ON stdowner.plkontr TO lumo_users");

    EXPECT_EQ(StateOf(*db, 1), "E");
    EXPECT_EQ(study(1, "ssplnil1") + study(1, "sdzapis2") + study(1, "skdo"), "---");
    const QString czech = QString::fromStdString(requestColumn(1, "pkmemo"));
    EXPECT_TRUE(czech.contains("Chyba dotazu na ")) << czech.toStdString();
    EXPECT_FALSE(czech.contains("Nesplňujete")) << czech.toStdString();
    EXPECT_FALSE(QString::fromStdString(requestColumn(1, "pkamemo")).isEmpty());
}

TEST_F(StudyProgressRequest, AnUnreadableCalendarLeavesTheStudyAsItWas)
{
    addStudy(1, "55310", "PN");
    addExam(1, 1, "C1");
    addExam(1, 2, "C2");
    addRequest(1, 1, "N", "2024", "2");
    // The request's own read needs these columns of the calendar; the semester is refused.
    db->exec("REVOKE SELECT ON stdowner.har FROM lumo_users;"
             " GRANT SELECT (harid, enum, skr, fak, od, \"do\", ddo, popis) ON stdowner.har"
             " TO lumo_users");
    rig->pass->Run();
    db->exec("GRANT SELECT ON stdowner.har TO lumo_users");

    EXPECT_EQ(StateOf(*db, 1), "E");
    EXPECT_EQ(study(1, "ssplnil2") + study(1, "snstav") + study(1, "skdo"), "---");
    const QStringList czech = firstLines(1, "pkmemo", 100);
    EXPECT_TRUE(czech.contains("Nepodařilo se načíst začátek akademického roku 2025 z kalendáře,"
                               " nový studijní stav nebyl nastaven."))
        << czech.join('\n').toStdString();
    EXPECT_FALSE(czech.contains("30.06.2025: Nový studijní stav byl nastaven."));
}

TEST_F(StudyProgressRequest, AStudyAnotherSessionHoldsEndsInErrorAfterTheBoundedWait)
{
    addStudy(1, "55110", "PN");
    addExam(1, 1, "C1");
    addExam(1, 2, "C2");
    addRequest(1, 1, "N", "2024", "1");
    OtherSession office(*db);
    office.hold("UPDATE stdowner.studium SET skruh = '13' WHERE sident = 1");
    rig->pass->routines.CheckStudyProgress = [](const CheckRequest& r, DispatchContext& ctx) {
        return CheckStudyProgress(RequireProgramSession(), r, ctx, 300);
    };
    rig->pass->Run();
    office.release();

    EXPECT_EQ(StateOf(*db, 1), "E");
    EXPECT_EQ(study(1, "ssplnil1") + study(1, "sdzapis2") + study(1, "skdo"), "---");
    ASSERT_EQ(rig->window.errors.size(), 1);
    EXPECT_TRUE(rig->window.errors[0].contains("lock timeout"))
        << rig->window.errors[0].toStdString();
    const QStringList czech = firstLines(1, "pkmemo", 2);
    EXPECT_EQ(czech.value(0), "Změnu studia se nepodařilo uložit: " + rig->window.errors[0]);
    EXPECT_EQ(czech.value(1), "");
    EXPECT_EQ(log().count("Chyba update STUDIUM  (ID žádosti 1); " + rig->window.errors[0]), 1);
}

TEST(StudyProgressRules, TheNextStudyStateAndGroup)
{
    struct Case {
        char16_t result, state;
        bool vExpired, runsOn, setOnD;
        int maxYear;
        char16_t next;
        int nextYear;
    };
    const Case cases[] = {
        {u'S', u'S', false, false, false, 3, u'S', 2},
        {u'S', u'S', false, false, false, 1, u'S', 1},  // no higher year allowed
        {u'O', u'S', false, false, false, 3, u'O', 1},  // repeats the year
        {u'D', u'S', false, false, false, 3, u'D', 2},
        {u'D', u'S', false, false, true, 3, u'S', 2},
        {u'S', u'R', false, true, false, 3, u'R', 1},   // a running state R stays, no advance
        {u'S', u'V', false, true, false, 3, u'V', 2},   // a running state V stays and advances
        {u'S', u'R', false, false, false, 3, u'S', 2},  // R over
        {u'D', u'V', true, false, false, 3, u'V', 2},   // V expired: V whatever the result
    };
    for (const Case& c : cases) {
        const NextStudyState n =
            ChooseNextStudyState(c.result, c.state, c.vExpired, c.runsOn, c.setOnD, 1, c.maxYear);
        EXPECT_EQ(n.state, QChar(c.next)) << QString(QChar(c.result)).toStdString();
        EXPECT_EQ(n.nextYear, c.nextYear) << QString(QChar(c.result)).toStdString();
    }

    using K = NextStudyGroup::Kind;
    EXPECT_EQ(ChooseNextStudyGroup(1, "11150", "12", 2).kind, K::KeepPlannedElseGroup);
    EXPECT_EQ(ChooseNextStudyGroup(1, "55110", "12", 2).value, "12");
    EXPECT_EQ(ChooseNextStudyGroup(2, "11110", "105", 2).value, "205");
    EXPECT_EQ(ChooseNextStudyGroup(2, "11110", "99", 2).value, "99");
    EXPECT_EQ(ChooseNextStudyGroup(2, "55110", "105", 2).value, "105");
    EXPECT_EQ(ChooseNextStudyGroup(0, "11110", "105", 2).kind, K::Null);
}
