// Request type B on the database through the queue pass: the merit scholarship average of the
// academic year before the decisive day's year, by the rules of the study's faculty, and every way
// it ends without an average.

#include "worker/checks/_ScholarshipAverageCheck.h"
#include "worker/queue/_QueuePass.h"
#include "worker/tests/checks/CheckTestSupport.h"

#include "foundation/params/_params_load.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lumo;
using namespace lumo::test;

namespace {

constexpr const char* kLogin = "check_b_user";
constexpr const char* kPassword = "check-b-heslo";

// Faculties with a scholarship rule: 11110, 11130 and 11120 decide on 31.10.2024, so the academic
// year 2023 counts; 11110 and 11130 have its calendar, 11120 has none; 11150 has no decisive day.
// 55110 (left by the reset) has no rule. At 11110 a repeated decisive year is not to be counted.
constexpr const char* kFaculties = R"SQL(
INSERT INTO stdowner.fak (kod, nazev) VALUES
  ('11110', 'F1'), ('11120', 'F2'), ('11130', 'F3'), ('11150', 'F5');
INSERT INTO stdowner.params (patag, paprostiprozhodnyden, paprostiprdopak) VALUES
  ('11110', '2024-10-31', 1), ('11120', '2024-10-31', 0), ('11130', '2024-10-31', 0),
  ('11150', NULL, 0);
INSERT INTO stdowner.har (harid, enum, skr, sem, fak, od, "do", ddo, popis)
SELECT 0, 'AKADSEM', 2023, s.sem, f.fak, s.od, s.ddo, s.ddo, 'semestr'
  FROM (VALUES ('1', timestamp '2023-10-01', timestamp '2024-02-14 23:59:59'),
               ('2', timestamp '2024-02-15', timestamp '2024-09-30 23:59:59')) s (sem, od, ddo)
 CROSS JOIN (VALUES ('11110'), ('11130')) f (fak);
INSERT INTO stdowner.povinn (povinn, vplatiod, vplatido, pfakulta)
SELECT 'P' || n, '2000', '9999', '11110' FROM generate_series(1, 5) n;
)SQL";

}  // namespace

// Each case gets its own study and request, written as rows by addStudy, addExams and AddRequest.
// The queue pass then works on them, and the test reads back the request's columns and the log.
// The faculty parameters are held by the program as well as in the tables, so SetUp loads them and
// TearDown resets them for each test.
class ScholarshipRequest : public CheckRequestDbTest<ScholarshipRequest> {
public:
    static constexpr DbSuite kSuite{"check_b", kLogin, kPassword};

protected:
    void SetUp() override
    {
        // The base goes first because the statements below need its prepared database. The faculty
        // rows must be in place before LoadFacultyParams, or the rules under test would not be
        // among the loaded parameters.
        CheckRequestDbTest::SetUp();
        // With the history emptied, a study added with knownYear false really has no entry from
        // which its year could be found.
        db->exec("DELETE FROM stdowner.hist");
        db->exec(kFaculties);
        MultiFaculty = true;
        // A fatal failure here makes gtest skip the test body, so no case runs against parameters
        // that did not load.
        ASSERT_TRUE(LoadFacultyParams());
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the loaded parameters go before the base tears
        // down its part.
        ResetFacultyParams();
        CheckRequestDbTest::TearDown();
    }

    // A study of the faculty in its second year since 20.9.2024, the first since 20.9.2023 (an
    // unknown year: no history and no year of study), with its state and credit flag.
    void addStudy(int sident, const std::string& faculty, bool knownYear, const std::string& state,
                  const std::string& credit)
    {
        // The year of study goes in unquoted, as 2 or as NULL. The academic year stays 2024 either
        // way, so an unknown year is missing only its SROC and its history.
        db->exec("INSERT INTO stdowner.studium (sident, soident, sfak, sdruh, skreditni, splan,"
                 " sstupr, sstav, sdstav, sdstupr, sroc, sskr) VALUES ("
                 + std::to_string(sident) + ", " + std::to_string(sident + 100) + ", "
                 + Quoted(faculty) + ", 'B', " + Quoted(credit) + ", 'PL', 'B1', " + Quoted(state)
                 + ", '2024-09-20', '2023-09-20', " + (knownYear ? "2" : "NULL") + ", 2024)");
        // The history keys are the study number times ten and the one after it, so study 1 takes
        // 10 and 11, study 2 takes 20 and 21, and no two studies collide. The first row ties year
        // of study 1 to the academic year 2023, the one to be averaged.
        if (knownYear)
            db->exec("INSERT INTO stdowner.hist (hid, hident, htab, htyp, hpodtyp, hdatum, hskr,"
                     " hroc) VALUES ("
                     + std::to_string(sident * 10) + ", " + std::to_string(sident)
                     + ", 'S', 'S', 'S', '2023-09-20', 2023, 1), ("
                     + std::to_string(sident * 10 + 1) + ", " + std::to_string(sident)
                     + ", 'S', 'S', 'S', '2024-09-20', 2024, 2)");
    }
    // The first year's exams graded 1, 2 and 2, one graded 4 after the decisive day, and a 4 of
    // the second year: 5/3, shown truncated as 1,66.
    void addExams(int sident)
    {
        // All five exams carry 5 credits, so weighting by credits does not change the result: (1 +
        // 2 + 2) / 3 = 1.666. The fourth exam has the right year but a date after 31.10.2024; the
        // fifth has a date before that day but the year 2024. Counting either one by mistake would
        // give 9 / 4, that is 225 instead of 166, so each rule is tested on its own.
        db->exec(
            "INSERT INTO stdowner.zkous (zident, zmarx, znsem, zpovinn, zskr, zsem, zroc, ztyp,"
            " zsplsem, zsplcelk, zbody, zvysl, zpokus, zdatum, zdzapis) VALUES"
            " ("
            + std::to_string(sident)
            + ", 1, '1', 'P1', '2023', '1', '1', 'K', 'S', 'S', 5, '1', '1', '2024-01-20',"
              " '2023-10-01'), ("
            + std::to_string(sident)
            + ", 2, '1', 'P2', '2023', '1', '1', 'K', 'S', 'S', 5, '2', '1', '2024-01-25',"
              " '2023-10-01'), ("
            + std::to_string(sident)
            + ", 3, '1', 'P3', '2023', '2', '1', 'K', 'S', 'S', 5, '2', '1', '2024-06-20',"
              " '2024-02-15'), ("
            + std::to_string(sident)
            + ", 4, '1', 'P4', '2023', '2', '1', 'K', 'S', 'S', 5, '4', '1', '2024-11-15',"
              " '2024-02-15'), ("
            + std::to_string(sident)
            + ", 5, '1', 'P5', '2024', '1', '2', 'K', 'S', 'S', 5, '4', '1', '2024-10-20',"
              " '2024-09-25')");
    }
};

// All requests are written first, a single pass works them off, and a second loop checks them. A
// case that ends in error therefore also shows that it does not keep the others from being done.
TEST_F(ScholarshipRequest, TheAverageOfTheYearBeforeTheDecisiveDaysYearOrWhyThereIsNone)
{
    struct Case {
        const char* name;
        const char* faculty;  // nullptr: the request has no study
        bool knownYear;
        const char* state;   // SSTAV
        const char* credit;  // SKREDITNI
        bool exams;
        const char* result;  // the request's state
        // In hundredths, so 166 stands for 1,66 in the report. A failure with a number appears
        // here negated (32 as -32, 128 as -128), a failure told in words is -1, and 0 is left when
        // nothing was averaged or there is no study.
        int average;         // in the result line
        // Compared as the whole report, so a surplus or missing line fails the case too.
        QStringList czech;
        QStringList english;
    };
    const QString notComputed = "Nepodařilo se zjistit, jak se mají počítat průměry.";
    const QString notComputedEn = "Error reading settings - how to calculate averages.";
    const QString tail = QString(49, u'=');
    // The position in the list gives both the study and the request number, counted from 1 in both
    // loops, so cases may be added or moved freely. At 11120 the decisive day is set but HAR has
    // no rows, which sets it apart from 11150, where the day itself is NULL.
    const std::vector<Case> cases = {
        {"a decisive day in 2024 averages the academic year 2023",
         "11110",
         true,
         "S",
         "A",
         true,
         "K",
         166,
         {"Studijní průměr pro přidělení prospěchového stipendia za akad. rok 2023: 1,66"},
         {"Study average for assigning study scholarship in academic year 2023: 1,66"}},
        {"a repeated decisive year: the note goes to the tail for the office",
         "11110",
         true,
         "O",
         "A",
         true,
         "K",
         166,
         {"Studijní průměr pro přidělení prospěchového stipendia za akad. rok 2023: 1,66", tail,
          "RD: opakuje - nepocitat"},
         {"Study average for assigning study scholarship in academic year 2023: 1,66", tail,
          "RD: opakuje - nepocitat"}},
        {"nothing averaged is no average of 0",
         "11110",
         true,
         "S",
         "A",
         false,
         "E",
         0,
         {"Studijní průměr pro přidělení prospěchového stipendia za akad. rok 2023 se nepodařilo "
          "vypočítat."},
         {"Study average for assigning study scholarship in academic year 2023 could not be "
          "computed."}},
        {"a study without credits at 11130",
         "11130",
         true,
         "S",
         "N",
         true,
         "E",
         -32,
         {"Chyba při výpočtu průměru pro prosp. stipendium: 32"},
         {"Error assigning study scholarship : 32"}},
        {"no calendar of the year: missing input",
         "11120",
         true,
         "S",
         "A",
         true,
         "E",
         -128,
         {"Chyba při výpočtu průměru pro prosp. stipendium: 128"},
         {"Error assigning study scholarship : 128"}},
        {"an unknown year of study",
         "11110",
         false,
         "S",
         "A",
         true,
         "E",
         -1,
         {"Chyba při výpočtu průměru pro prosp. stipendium: Chyba: neznámý ročník!"},
         {"Error assigning study scholarship : Error: unknown year of study!"}},
        {"no decisive day", "11150", true, "S", "A", true, "E", -1, {notComputed}, {notComputedEn}},
        {"a faculty without a rule",
         "55110",
         true,
         "S",
         "A",
         true,
         "E",
         -1,
         {notComputed},
         {notComputedEn}},
        {"no study", nullptr, false, "", "", false, "D", 0, {"K žádosti neexistuje studium"}, {}},
    };
    int id = 0;
    for (const Case& c : cases) {
        const int study = ++id;
        // The case without a faculty inserts no study, yet its request still names the next
        // number, so the request points to a study that was not added.
        if (c.faculty) {
            addStudy(study, c.faculty, c.knownYear, c.state, c.credit);
            if (c.exams)
                addExams(study);
        }
        AddRequest(*db, id, study, "B");
    }
    rig->pass->Run();

    const QStringList lines = log();
    // Counting starts again so that each case meets the number it was given above.
    id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int study = ++id;
        const QString idText = RequestIdText(QString::number(id));
        EXPECT_EQ(StateOf(*db, id), c.result);
        EXPECT_EQ(requestColumn(id, "pkmemo"), ReportText(c.czech).toStdString());
        EXPECT_EQ(requestColumn(id, "pkamemo"), ReportText(c.english).toStdString());
        EXPECT_EQ(lines.count("Kontrola B pro STUDIUM.SIDENT = " + QString::number(study) + idText),
                  1)
            << lines.join('\n').toStdString();
        // The id text ties the line to its request, as several cases share the same result and
        // average.
        EXPECT_EQ(lines.count("Výsledek kontroly B" + idText + ": " + c.result + ", průměr "
                              + QString::number(c.average)),
                  1)
            << lines.join('\n').toStdString();
    }
    // Requests ending in E or D count as handled too, and the next check shows that such endings
    // are results, not errors reported to the window.
    EXPECT_EQ(rig->window.counted, static_cast<int>(cases.size()));
    EXPECT_TRUE(rig->window.errors.isEmpty());
}

TEST(ScholarshipLines, YearNotesAndDecimals)
{
    // The first and the last day of 2024 both give 2023: the calendar year less one, wherever the
    // day falls in the academic year.
    EXPECT_EQ(ScholarshipAcademicYear(QDateTime(QDate(2024, 1, 1), QTime(0, 0))), 2023);
    EXPECT_EQ(ScholarshipAcademicYear(QDateTime(QDate(2024, 12, 31), QTime(23, 59))), 2023);
    // The hundredths keep their leading zero: 105 is 1,05 and not 1,5.
    EXPECT_EQ(ScholarshipAverageLines(2023, 105).czech,
              "Studijní průměr pro přidělení prospěchového stipendia za akad. rok 2023: 1,05");
    // Notes are split at each #, and the pieces holding only blanks after the second note are
    // dropped.
    EXPECT_EQ(ScholarshipNoteLines("RD: opakuje - nepocitat#PU: 1. - nejasny PU#  # "),
              QStringList({"RD: opakuje - nepocitat", "PU: 1. - nejasny PU"}));
    EXPECT_TRUE(ScholarshipNoteLines("").isEmpty());
    // A reason the program knows no English for stays as it is.
    EXPECT_EQ(ScholarshipFailureLines("ProStip: chyba").english,
              "Error assigning study scholarship : ProStip: chyba");
}
