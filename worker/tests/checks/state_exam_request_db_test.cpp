// Request types K and S on the database through the queue pass: the KLP deadline rows of a study
// outside the credit system (a deadline on a non-working day moved to the next working day, the
// stored rows left as they were without a known entry into the fourth year, a credit study losing
// its rows) and the state-exam condition rows (inserted with their period, left alone when nothing
// changed, hand-made and hand-entered rows untouched, rows of subjects no longer listed deleted,
// nothing deleted when the plan has no state-exam checks), each followed by the re-evaluation of
// the passed dates.

#include "worker/checks/_StateExamConditions.h"
#include "worker/tests/checks/CheckTestSupport.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lumo;
using namespace lumo::test;

namespace {

constexpr const char* kLogin = "check_ks_user";
constexpr const char* kPassword = "check-ks-heslo";

// Plan PK (new model) has the KLP subjects K1 and K2 (kind "L") and the compulsory C1.
// Plan SP (classic) lets the student sit S1 (part SZA) once C1 is passed and S2 (part SZB) once C2
// is; the state exam as a whole (SZ) asks for C1. Plan SN has no state-exam checks.
constexpr const char* kFixture = R"SQL(
SET ROLE stdowner;
INSERT INTO povinn (povinn, vplatiod, vplatido, pnazev, panazev, pfakulta, vebody, vsemzac, vsempoc, pvyucovan, vtyp) VALUES
  ('C1', '2000', '9999', 'Matematika', 'Mathematics', '55110', 6, '1', '1', 'V', 'Z'),
  ('C2', '2000', '9999', 'Fyzika', 'Physics', '55110', 5, '2', '1', 'V', 'Z'),
  ('S1', '2000', '9999', 'Obhajoba', 'Defence', '55110', 0, '2', '1', 'V', 'D'),
  ('S2', '2000', '9999', 'Zkouška', 'Examination', '55110', 0, '2', '1', 'V', '1'),
  ('K1', '2000', '9999', 'Latina', 'Latin', '55110', 2, '1', '1', 'V', 'L'),
  ('K2', '2000', '9999', 'Řečtina', 'Greek', '55110', 2, '1', '1', 'V', 'L');
INSERT INTO tv_plan (id, nazev) VALUES (7, 'KLP plán');
INSERT INTO tv_plan2plany (tv_plan_id, plany_kod) VALUES (7, 'PK');
INSERT INTO tv_skupina (id, plan_id, nazev, typ, typ_bloku, rocnik) VALUES (70, 7, 'Povinné', 'P', 'A', '0');
INSERT INTO tv_povinn (id, skupina_cislo, povinn, poradi) VALUES (71, 70, 'K1', 1), (72, 70, 'K2', 2), (73, 70, 'C1', 3);
INSERT INTO plany (kod, nazev, anazev) VALUES ('PK', 'KLP plán', 'KLP plan'),
  ('SP', 'Státnicový plán', 'State exam plan'), ('SN', 'Bez SZ', 'Without FE');
INSERT INTO kontroly (id, typ, povinn) VALUES (901, 'L', 'C1'), (902, 'L', 'C2'), (903, 'L', 'C1');
INSERT INTO plkontr (lkod, kid, termin) VALUES ('SP', 901, 'SZA'), ('SP', 902, 'SZB'), ('SP', 903, 'SZ'),
  ('SN', 901, '3');
INSERT INTO povinnsz (plan, povinn, termkontr) VALUES ('SP', 'S1', 'SZA'), ('SP', 'S2', 'SZB');
RESET ROLE
)SQL";

class StateExamRequest : public CheckRequestDbTest<StateExamRequest> {
public:
    static constexpr DbSuite kSuite{"check_ks", kLogin, kPassword};

    static void SetUpTestSuite()
    {
        CheckRequestDbTest::SetUpTestSuite();
        db->exec(kFixture);
    }

protected:
    void SetUp() override
    {
        CheckRequestDbTest::SetUp();
        db->exec("DELETE FROM stdowner.szzkous");
    }

    // A request of the type with the term "---" for the study.
    void addRequest(int id, int study, const char* type) { AddRequest(*db, id, study, type); }

    // A faculty of its own whose academic year Year ends on End (the KLP deadline comes a month
    // later).
    void addFaculty(const std::string& faculty, int year, const std::string& end)
    {
        db->exec("INSERT INTO stdowner.fak (kod, nazev) VALUES (" + Quoted(faculty)
                 + ", 'Fakulta') ON CONFLICT DO NOTHING");
        db->exec("INSERT INTO stdowner.har (harid, enum, skr, sem, fak, od, ddo) VALUES (0,"
                 " 'AKADSEM', "
                 + std::to_string(year) + ", '2', " + Quoted(faculty) + ", " + Quoted(end) + ", "
                 + Quoted(end) + ")");
    }

    void addRow(int study, const char* subject, const char* typ, const char* vznik, const char* od,
                const char* to, const char* vznikpuvodni = "NULL", const char* povinnpuv = "NULL")
    {
        db->exec("INSERT INTO stdowner.szzkous (sid, povinn, typ, vznik, terminod, termindo,"
                 " vznikpuvodni, povinnpuv, kdo) VALUES ("
                 + std::to_string(study) + ", " + Quoted(subject) + ", " + Quoted(typ) + ", "
                 + Quoted(vznik) + ", " + Quoted(od) + ", " + Quoted(to) + ", "
                 + Quoted(vznikpuvodni) + ", " + Quoted(povinnpuv) + ", 'JINY')");
    }

    // A fulfilled exam record of the subject passed on the day.
    void addPassed(int study, int marx, const char* subject, const char* type, const char* day)
    {
        db->exec(
            "INSERT INTO stdowner.zkous (zident, zmarx, znsem, zpovinn, zskr, zskr2, zsem, zroc,"
            " ztyp, zsplsem, zsplcelk, zbody, zbodycelk, zdatum, zvysl, zvt) VALUES ("
            + std::to_string(study) + ", " + std::to_string(marx) + ", '1', " + Quoted(subject)
            + ", '2022', '2022', '1', '1', " + Quoted(type) + ", 'S', 'S', 1, 1, " + Quoted(day)
            + ", '1', '1')");
    }

    // The study's rows of the kind as "subject vznik terminod termindo termindopuv kdo", ordered.
    std::string rows(int study, const char* typ)
    {
        return db->exec(
            "SELECT coalesce(string_agg(povinn || ' ' || coalesce(to_char(vznik, 'DD.MM.YYYY'), '-')"
            " || ' ' || coalesce(to_char(terminod, 'DD.MM.YYYY'), '-')"
            " || ' ' || coalesce(to_char(termindo, 'DD.MM.YYYY'), '-')"
            " || ' ' || coalesce(to_char(termindopuv, 'DD.MM.YYYY'), '-')"
            " || ' ' || coalesce(kdo, '-'), '|' ORDER BY povinn), '')"
            " FROM stdowner.szzkous WHERE sid = "
            + std::to_string(study) + " AND coalesce(typ, '') = " + Quoted(typ));
    }

    // The lines of the Czech report after the rule of the tail.
    QStringList tailOf(int id)
    {
        const QString memo = QString::fromStdString(requestColumn(id, "pkmemo"));
        const QStringList lines = memo.split(QStringLiteral("\r\n"));
        const qsizetype rule = lines.indexOf(QString(49, u'='));
        return rule < 0 ? QStringList() : lines.mid(rule + 1);
    }
    QStringList czechOf(int id)
    {
        const QString memo = QString::fromStdString(requestColumn(id, "pkmemo"));
        QStringList lines = memo.split(QStringLiteral("\r\n"));
        const qsizetype rule = lines.indexOf(QString(49, u'='));
        return rule < 0 ? lines : lines.mid(0, rule);
    }
};

TEST_F(StateExamRequest, KlpDeadlinesOnAWorkingDayAndOnlyWhereTheyAreKnown)
{
    struct Case {
        const char* name;
        const char* faculty;
        const char* yearEnd;  // DDO of the academic year after the entry's; the deadline a month on
        int studyYear;
        const char* credit;
        const char* plan;
        std::vector<const char*> stored;  // KLP rows before: subject, vznik, od, do, vznikpuvodni
        const char* state;
        const char* rowsAfter;
        const char* tailLine;  // one line the tail holds
    };
    const std::vector<Case> cases = {
        {"a Saturday moves to Monday",
         "55301",
         "2025-07-16",
         4,
         "N",
         "PK",
         {},
         "K",
         "K1 20.09.2024 20.09.2024 18.08.2025 18.08.2025 LUMO_TEST|"
         "K2 20.09.2024 20.09.2024 18.08.2025 18.08.2025 LUMO_TEST",
         "* upraveny konec lhuty pro splneni KLP: 18.08.2025"},
        {"Saturday, Easter Sunday and Easter Monday",
         "55302",
         "2025-03-19",
         4,
         "N",
         "PK",
         {},
         "K",
         "K1 20.09.2024 20.09.2024 22.04.2025 22.04.2025 LUMO_TEST|"
         "K2 20.09.2024 20.09.2024 22.04.2025 22.04.2025 LUMO_TEST",
         "* spocitany konec lhuty pro splneni KLP: 19.04.2025"},
        {"24 to 26 December",
         "55303",
         "2025-11-24",
         4,
         "N",
         "PK",
         {},
         "K",
         "K1 20.09.2024 20.09.2024 29.12.2025 29.12.2025 LUMO_TEST|"
         "K2 20.09.2024 20.09.2024 29.12.2025 29.12.2025 LUMO_TEST",
         "* upraveny konec lhuty pro splneni KLP: 29.12.2025"},
        {"a stored row updated, a hand-made one kept",
         "55304",
         "2025-07-16",
         4,
         "N",
         "PK",
         {"K1 2024-09-20 2024-09-20 2025-08-01 NULL",
          "K2 2024-09-01 2024-09-01 2025-08-01 2024-08-01"},
         "K",
         "K1 20.09.2024 20.09.2024 18.08.2025 - LUMO_TEST|K2 01.09.2024 01.09.2024 01.08.2025 - JINY",
         "* KLP K2 - nalezeny zmeny, neupraveno, terminy byly totiz rucne upraveny"},
        {"without a fourth year the rows stay",
         "55305",
         "2025-07-16",
         3,
         "N",
         "PK",
         {"K1 2023-09-20 2023-09-20 2024-08-01 NULL"},
         "E",
         "K1 20.09.2023 20.09.2023 01.08.2024 - JINY",
         "Nenalezen rok a/nebo datum zápisu do 4. ročníku pro KLP na ZQ"},
        {"a credit study loses its rows",
         "55306",
         "2025-07-16",
         4,
         "A",
         "PK",
         {"K1 2023-09-20 2023-09-20 2024-08-01 NULL"},
         "K",
         "",
         "Student je kreditní a nemá tudíž lhůty KLP. Existující budou smazány"},
        {"a credit study without rows",
         "55307",
         "2025-07-16",
         4,
         "A",
         "PK",
         {},
         "E",
         "",
         "Student je kreditní a nemá tudíž lhůty KLP. Existující budou smazány"},
        {"no plan",
         "55308",
         "2025-07-16",
         4,
         "N",
         "NULL",
         {},
         "E",
         "",
         "Student nemá vyplněn plán."},
    };
    int id = 0;
    for (const Case& c : cases) {
        const int study = ++id;
        addFaculty(c.faculty, 2025, c.yearEnd);
        AddStudy(*db, study, c.faculty, "S", "NULL",
                 "sroc = " + std::to_string(c.studyYear)
                     + ", sskr = 2024, sdstav = '2024-09-20',"
                       " skreditni = "
                     + Quoted(c.credit) + ", splan = " + Quoted(c.plan));
        for (const char* stored : c.stored) {
            const QStringList f = QString::fromUtf8(stored).split(u' ');
            const auto s = [&](int i) { return f[i].toStdString(); };
            addRow(study, s(0).c_str(), "KLP", s(1).c_str(), s(2).c_str(), s(3).c_str(),
                   s(4).c_str());
        }
        addRequest(id, study, "K");
    }
    rig->pass->Run();

    const QStringList lines = log();
    id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int study = ++id;
        EXPECT_EQ(StateOf(*db, id), c.state);
        EXPECT_EQ(rows(study, "KLP"), c.rowsAfter);
        const QStringList tail = tailOf(id);
        EXPECT_TRUE(tail.contains(QString::fromUtf8(c.tailLine))) << tail.join('\n').toStdString();
        const QString idText = RequestIdText(QString::number(id));
        EXPECT_EQ(lines.count("Výsledek kontroly lhůty KLP na ZQ" + idText + ": " + c.state), 1)
            << lines.join('\n').toStdString();
    }
    // the whole tail of the first request
    EXPECT_EQ(tailOf(1),
              (QStringList{"Kontrola na KLP: ma plan (PK)", "KLP v doporucenem pruchodu:", "K1",
                           "K2", "* prvni zapis do 4. rocniku: 20.09.2024",
                           "* spocitany konec lhuty pro splneni KLP: 16.08.2025",
                           "* upraveny konec lhuty pro splneni KLP: 18.08.2025",
                           "* zapisuji podminku pro splneni KLP:K1",
                           "* zapisuji podminku pro splneni KLP:K2", ""}));
    EXPECT_EQ(lines.count("Zápis KLP pro STUDIUM.SIDENT = 1 (ID žádosti 1) - Fakulta: 55301 - "
                          "Plán: PK - Termín: --- - Druh:  - Ak. rok: 2024 - Kreditní: N - Omezen "
                          "počet podm. zápisů: N"),
              1)
        << lines.join('\n').toStdString();
    EXPECT_TRUE(rig->window.errors.isEmpty()) << rig->window.errors.join('\n').toStdString();
}

TEST_F(StateExamRequest, ConditionRowsWrittenByWhatTheStateExamChecksFind)
{
    // 1: C1 passed, C2 not: S1 may be taken (its row is new), S2 may not (its old row goes), a
    //    row whose dates were changed by hand stays and so does a row entered by hand.
    AddStudy(*db, 1, "55110", "S", "NULL", "sroc = 3, skreditni = 'A', splan = 'SP'");
    addPassed(1, 1, "C1", "Z", "2022-01-20");
    addRow(1, "S2", "NULL", "2022-01-20", "2022-02-01", "2024-02-01");
    addRow(1, "S8", "NULL", "2021-06-01", "2021-07-01", "2023-07-01", "2021-05-01");
    addRow(1, "S9", "RUC", "2021-06-01", "NULL", "NULL");
    addRequest(1, 1, "S");
    // 2: all parts may be taken; S2 is passed already (no period), S1's row is as computed.
    AddStudy(*db, 2, "55110", "S", "NULL", "sroc = 3, skreditni = 'A', splan = 'SP'");
    addPassed(2, 1, "C1", "Z", "2022-01-20");
    addPassed(2, 2, "C2", "Z", "2022-06-10");
    addPassed(2, 3, "S2", "1", "2024-01-15");
    addRow(2, "S1", "NULL", "2022-01-20", "2022-02-01", "2024-02-01");
    addRequest(2, 2, "S");
    // 3: a plan without state-exam checks deletes nothing.
    AddStudy(*db, 3, "55110", "S", "NULL", "sroc = 3, skreditni = 'A', splan = 'SN'");
    addPassed(3, 1, "C1", "Z", "2022-01-20");
    addRow(3, "S1", "NULL", "2022-01-20", "2022-02-01", "2024-02-01");
    addRequest(3, 3, "S");
    rig->pass->Run();

    EXPECT_EQ(StateOf(*db, 1), "K");
    EXPECT_EQ(rows(1, ""), "S1 20.01.2022 01.02.2022 01.02.2024 - LUMO_TEST|"
                           "S8 01.06.2021 01.07.2021 01.07.2023 - JINY");
    EXPECT_EQ(rows(1, "RUC"), "S9 01.06.2021 - - - JINY");
    EXPECT_EQ(db->exec("SELECT ssmiposlsz FROM stdowner.studium WHERE sident = 1"), "N");
    EXPECT_EQ(tailOf(1), (QStringList{
                             "Počet SZ se splněnými podmínkami k zapsání: 1",
                             "S1 (20.01.2022): záznam o splnění podmínek zatím neexistuje",
                             "     * záznam podmínek (pro splnění SZ) neexistoval",
                             "     * záznam o splnění podmínek pro státnici S1 byl zapsán",
                             "* smazány podmínky pro splnění SZ pro předmět S2",
                             "",
                         }));
    EXPECT_TRUE(czechOf(1).contains("Zapsán záznam o splnění podmínek pro státnici S1"));
    EXPECT_TRUE(czechOf(1).contains("Není splněna kontrola pro složení všech částí SZ."));

    EXPECT_EQ(StateOf(*db, 2), "K");
    EXPECT_EQ(rows(2, ""), "S1 20.01.2022 01.02.2022 01.02.2024 - JINY|"
                           "S2 10.06.2022 - - - LUMO_TEST");
    EXPECT_EQ(db->exec("SELECT ssmiposlsz FROM stdowner.studium WHERE sident = 2"), "A");
    EXPECT_EQ(tailOf(2), (QStringList{
                             "Počet SZ se splněnými podmínkami k zapsání: 2",
                             "S1 (20.01.2022): záznam o splnění podmínek zatím neexistuje",
                             "     * záznam o splnění podmínek (pro splnění SZ) už existuje - "
                             "lumorad",
                             "     * nic se nezměnilo",
                             "S2 (10.06.2022)",
                             "     * záznam podmínek (pro splnění SZ) neexistoval",
                             "     * záznam o splnění podmínek pro státnici S2 byl zapsán",
                             "",
                         }));
    // the passed date is brought in line after the writer
    EXPECT_EQ(db->exec("SELECT to_char(splnil, 'DD.MM.YYYY') FROM stdowner.szzkous"
                       " WHERE sid = 2 AND povinn = 'S2'"),
              "15.01.2024");

    EXPECT_EQ(StateOf(*db, 3), "K");
    EXPECT_EQ(rows(3, ""), "S1 20.01.2022 01.02.2022 01.02.2024 - JINY");
    EXPECT_EQ(tailOf(3), (QStringList{"Student nemá žádné SZ k zapsání", ""}));

    const QStringList lines = log();
    EXPECT_EQ(lines.count("Kontrola plnění S pro STUDIUM.SIDENT = 1 (ID žádosti 1) - Fakulta: "
                          "55110 - Plán: SP - Termín: --- - Druh:  - Ak. rok: 2024 - Kreditní: A - "
                          "Omezen počet podm. zápisů: N"),
              1)
        << lines.join('\n').toStdString();
    for (int id = 1; id <= 3; ++id)
        EXPECT_EQ(lines.count("Výsledek kontroly záznamu o splnění podmínek SZ"
                              + RequestIdText(QString::number(id)) + ": K"),
                  1);
    EXPECT_TRUE(rig->window.errors.isEmpty()) << rig->window.errors.join('\n').toStdString();
}

TEST_F(StateExamRequest, AFailedWriteEndsTheRequestInErrorAndShowsIt)
{
    AddStudy(*db, 1, "55110", "S", "NULL", "sroc = 3, skreditni = 'A', splan = 'SP'");
    addPassed(1, 1, "C1", "Z", "2022-01-20");
    addRequest(1, 1, "S");
    // the worker may not insert condition rows
    db->exec("REVOKE INSERT ON stdowner.szzkous FROM lumo_users");
    rig->pass->Run();
    db->exec("GRANT INSERT ON stdowner.szzkous TO lumo_users");

    EXPECT_EQ(StateOf(*db, 1), "E");
    EXPECT_EQ(rows(1, ""), "");
    ASSERT_EQ(rig->window.errors.size(), 1);
    EXPECT_TRUE(rig->window.errors[0].contains("permission denied"))
        << rig->window.errors[0].toStdString();
    const QStringList lines = log();
    int failures = 0;
    for (const QString& l : lines)
        failures += l.startsWith("Chyba insertu do SZZKOUS (ID žádosti 1); ") ? 1 : 0;
    EXPECT_EQ(failures, 1) << lines.join('\n').toStdString();
}

TEST_F(StateExamRequest, OutsideTheCreditSystemAt11220AllPartsShareThePeriodOfTheYearOfEntry)
{
    // plan PZ holds the defence S1 and the compulsory C1 in its block of the second year
    db->exec("SET ROLE stdowner;"
             " INSERT INTO tv_plan (id, nazev) VALUES (8, 'Plán ZQ');"
             " INSERT INTO tv_plan2plany (tv_plan_id, plany_kod) VALUES (8, 'PZ');"
             " INSERT INTO tv_skupina (id, plan_id, nazev, typ, typ_bloku, rocnik)"
             "  VALUES (80, 8, 'Druhý ročník', 'P', 'A', '2');"
             " INSERT INTO tv_povinn (id, skupina_cislo, povinn, poradi) VALUES (81, 80, 'S1', 1),"
             "  (82, 80, 'C1', 2);"
             " INSERT INTO fak (kod, nazev) VALUES ('11220', 'ZQ');"
             " RESET ROLE");
    // 1: entered the first year in 2020 and the second in October 2021, still in it
    AddStudy(*db, 1, "11220", "S", "NULL",
             "sroc = 2, sskr = 2022, sdstav = '2022-02-01', skreditni = 'N', splan = 'PZ'");
    db->exec("INSERT INTO stdowner.hist (hid, hident, htab, hdatum, htyp, hpodtyp, hskr, hroc)"
             " VALUES (0, 1, 'S', '2020-10-01', 'S', 'S', 2020, 1),"
             " (0, 1, 'S', '2021-10-01', 'S', 'S', 2021, 2)");
    addRequest(1, 1, "S");
    // 2: only ever in the third year: no year of entry
    AddStudy(*db, 2, "11220", "S", "NULL", "sroc = 3, skreditni = 'N', splan = 'PZ'");
    addRow(2, "S1", "NULL", "2021-10-01", "2022-07-01", "2024-07-01");
    addRequest(2, 2, "S");
    // 3 and 4: as 1 with an individual study plan; 3 passed C1 on 15 March 2023, 4 did not
    for (int study : {3, 4}) {
        AddStudy(*db, study, "11220", "S", "NULL",
                 "sroc = 2, sskr = 2022, sdstav = '2022-02-01', skreditni = 'N', splan = 'PZ',"
                 " sisp = 'I', sdisp = '2022-02-01'");
        db->exec("INSERT INTO stdowner.hist (hid, hident, htab, hdatum, htyp, hpodtyp, hskr, hroc)"
                 " VALUES (0, "
                 + std::to_string(study) + ", 'S', '2021-10-01', 'S', 'S', 2021, 2)");
        addRequest(study, study, "S");
    }
    addPassed(3, 1, "C1", "Z", "2023-03-15");
    rig->pass->Run();

    EXPECT_EQ(StateOf(*db, 1), "K");
    // the period starts on 1 July of the next academic year and lasts 24 months
    EXPECT_EQ(rows(1, ""), "S1 01.10.2021 01.07.2022 01.07.2024 - LUMO_TEST");
    EXPECT_EQ(tailOf(1), (QStringList{
                             "Akad.rok: 2021, rocnik: 2, datum: 01.10.2021",
                             "Počet SZ se splněnými podmínkami k zapsání: 1",
                             "S1 (01.10.2021): záznam o splnění podmínek zatím neexistuje",
                             "     * záznam podmínek (pro splnění SZ) neexistoval",
                             "     * záznam o splnění podmínek pro státnici S1 byl zapsán",
                             "",
                         }));

    // all subjects of the individual plan passed: the period follows the last of them (from July
    // of the academic year after it)
    EXPECT_EQ(StateOf(*db, 3), "K");
    EXPECT_EQ(rows(3, ""), "S1 15.03.2023 01.07.2023 01.07.2025 - LUMO_TEST");
    // not all passed: no date, nothing written
    EXPECT_EQ(StateOf(*db, 4), "K");
    EXPECT_EQ(rows(4, ""), "");
    EXPECT_TRUE(czechOf(4).contains(
        "U státnice S1 nebylo možné zjistit datum splnění podmínek nebo jde o ISP na ZQ a student "
        "nemá splněny všechny povinnosti."));

    EXPECT_EQ(StateOf(*db, 2), "E");
    EXPECT_EQ(rows(2, ""), "S1 01.10.2021 01.07.2022 01.07.2024 - JINY");
    EXPECT_TRUE(
        czechOf(2).contains("Nenalezen rok zápisu, datum zápisu nebo ročník pro nekreditní SZ ZQ"));
    EXPECT_TRUE(rig->window.errors.isEmpty()) << rig->window.errors.join('\n').toStdString();
}

TEST_F(StateExamRequest, AtInstallation11000AGraduateKeepsItsRows)
{
    InstallationCode = QStringLiteral("11000");
    AddStudy(*db, 1, "55110", "A", "NULL", "sroc = 3, skreditni = 'A', splan = 'SP'");
    addPassed(1, 1, "C1", "Z", "2022-01-20");
    addRow(1, "S2", "NULL", "2022-01-20", "2022-02-01", "2024-02-01");
    addRequest(1, 1, "S");
    rig->pass->Run();

    EXPECT_EQ(StateOf(*db, 1), "K");
    EXPECT_EQ(rows(1, ""), "S2 20.01.2022 01.02.2022 01.02.2024 - JINY");
    const QString text =
        QStringLiteral("Student absolvoval či zanechal, splnění podmínek SZ se nepřepočítává");
    EXPECT_EQ(czechOf(1), (QStringList{text}));
    EXPECT_EQ(tailOf(1), (QStringList{text, ""}));
    EXPECT_EQ(log().count(text + "  (ID žádosti 1)"), 1);  // a blank, then the id text
}

}  // namespace
