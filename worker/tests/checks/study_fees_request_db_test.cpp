// Request type F on the database through the queue pass: the fee of a long study with the day it
// arises, by both computations; a fee date of 0 (no standard length, no study) ends "E" with the
// reason in both reports and its failure row stored with the request.

#include "worker/checks/_StudyFeesCheck.h"
#include "worker/queue/_QueuePass.h"
#include "worker/tests/checks/CheckTestSupport.h"

#include "engine/fees/_PoplatkyProc.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lumo;
using namespace lumo::test;

namespace {

// Login and password go only into kSuite below, which hands them to the base fixture.
constexpr const char* kLogin = "check_f_user";
constexpr const char* kPassword = "check-f-heslo";

// The programmes' standard lengths and what the national register and the parental leave records
// say of the persons.
constexpr const char* kRegister = R"SQL(
INSERT INTO stdowner.fdoparam (fid, fakulta, druh, fst, obor, delka) VALUES
  ('F1', '55110', 'B', 'P', 'OB1', 30);

INSERT INTO stdowner.popsims
  (rodc, financ, dzahveta, dukoveta, preruseni, po_vsfak, po_stupr, po_typstupr, po_dzapis,
   po_dukonstud, po_ukonstud, po_stdobstud)
VALUES
  -- person 81: the current study since 1.1.2022 and an earlier one ended without completion
  -- after June 2001 (365 days)
  ('9001011234', '1', '2022-01-01', NULL, 'S', '55110', 'B1', 'B', '2022-01-01', NULL, NULL, 30),
  ('9001011234', '1', '2010-09-01', '2011-08-31', 'S', '55110', 'B7', 'B', '2010-09-01', '2011-08-31', '2', 30),
  -- person 83: the current study since 1.1.2020
  ('9203031234', '1', '2020-01-01', NULL, 'S', '55110', 'B1', 'B', '2020-01-01', NULL, NULL, 30);

-- person 81: 100 days of parental leave inside the current study
INSERT INTO stdowner.osoba2rodic (id, oident, platny, rodod, roddo) VALUES
  (1, 81, 'A', '2023-01-01', '2023-04-10');
)SQL";

}  // namespace

// The class passes itself to its base, which gives the base access to kSuite. The suite shares one
// database: the register rows stay for its whole life, while each test starts with an empty
// failure table.
class StudyFeesRequest : public CheckRequestDbTest<StudyFeesRequest> {
public:
    static constexpr DbSuite kSuite{"check_f", kLogin, kPassword};

    static void SetUpTestSuite()
    {
        // The base comes first because the insert below already needs the db it sets up.
        CheckRequestDbTest::SetUpTestSuite();
        // Inserted once for the suite, not in SetUp, where a second test would insert the same
        // rows again.
        db->exec(kRegister);
    }

protected:
    void SetUp() override
    {
        CheckRequestDbTest::SetUp();
        // The test compares all failure rows of a study, so rows left from earlier would break the
        // comparison.
        db->exec("DELETE FROM stdowner.popchyby");
        // This context outlives a single test; clearing it keeps a study id remembered earlier
        // from influencing the next computation.
        engine::ProgramFeeErrorContext().lastSid.clear();
        DaysBeforeLimit = 97;
        // The fixed day decides the wording: it lies after 31.12.2023, so that fee "vznikl"
        // (arose), and before 10.04.2025, so that one "vznikne" (will arise).
        rig->pass->today = [] { return QDate(2025, 3, 1); };
    }

    // A study of person Person (SOIDENT) in the field, enrolled on Since and studying since then.
    void addStudy(int sident, int person, const std::string& birthNumber, const std::string& field,
                  const std::string& since)
    {
        // Each study gets sfid F1, whatever its field. With OB9 there is still no standard length,
        // since the only fdoparam row is for OB1; the case with fee date 0 rests on this. Since is
        // used both as the enrolment date and as the date of the state.
        db->exec("INSERT INTO stdowner.studium (sident, soident, srodc, sfak, sdruh, sfst, sobor,"
                 " sstupr, sfid, sstav, sdstav, sdstupr, sskr, sroc) VALUES ("
                 + std::to_string(sident) + ", " + std::to_string(person) + ", "
                 + Quoted(birthNumber) + ", '55110', 'B', 'P', " + Quoted(field)
                 + ", 'B1', 'F1', 'S', " + Quoted(since) + ", " + Quoted(since) + ", 2024, 3)");
    }
};

TEST_F(StudyFeesRequest, TheFeeAndTheDayItArisesOrWhyThereIsNone)
{
    struct Case {
        const char* name;
        const char* installation;
        int sident;  // 0: the request has no study
        int person;
        const char* birthNumber;
        const char* field;  // SOBOR
        const char* since;
        const char* state;
        // Lines of the stored report in order. The first must be the fee or the reason, because
        // the log check below expects exactly that line after the state.
        QStringList czech;
        QStringList english;
        const char* failureRow;  // POPCHYBY of the study afterwards ("" none)
    };
    // Both dates fit four years for a standard length of 30. Person 83: from 1.1.2020 to
    // 31.12.2023. Person 81: from 1.1.2022 to 31.12.2025, less the 365 days of the earlier study
    // gives 31.12.2024, plus 100 days of parental leave gives 10.04.2025. Both installations must
    // reach the same day for person 81; only the wording differs.
    const std::vector<Case> cases = {
        {"the fee of a long study arises after today",
         "11000",
         8001,
         81,
         "9001011234",
         "OB1",
         "2022-01-01",
         "K",
         {"Poplatek za delší stud. (se započtením neúsp. stud. před 1.7.2001) vznikne dne "
          "10.04.2025"},
         {"Result of the check of study fees: The fee for longer study, incl. unsuccessful studies "
          "before July 1, 2001 from 10.04.2025"},
         ""},
        {"the register variant at 22000",
         "22000",
         8011,
         81,
         "9001011234",
         "OB1",
         "2022-01-01",
         "K",
         {"Poplatek za delší studium vznikne dne 10.04.2025"},
         {"Result of the check of study fees: The fee for longer study from 10.04.2025"},
         ""},
        {"the fee of a study longer than allowed arose before today",
         "11000",
         8003,
         83,
         "9203031234",
         "OB1",
         "2020-01-01",
         "K",
         {"Poplatek za delší stud. (se započtením neúsp. stud. před 1.7.2001) vznikl dne "
          "31.12.2023"},
         {"Result of the check of study fees: The fee for longer study, incl. unsuccessful studies "
          "before July 1, 2001 from 31.12.2023"},
         ""},
        {"no standard length: fee date 0",
         "11000",
         8002,
         82,
         "9102021234",
         "OB9",
         "2022-01-01",
         "E",
         {"Poplatek za studium se nepodařilo vypočítat: maxDelka: nenalezena stand. délka studia"},
         {"The study fee could not be computed: maxDelka: the standard length of the study was "
          "not found"},
         "maxDelka: nenalezena stand. délka studia"},
        {"no study",
         "11000",
         0,
         0,
         "",
         "",
         "",
         "E",
         {"Poplatek za studium se nepodařilo vypočítat: Výpočet vzniku: funkce neobdržela "
          "očekávaný parametr ID studia",
          "K žádosti neexistuje studium"},
         {"The study fee could not be computed: Výpočet vzniku: the study is missing"},
         "Výpočet vzniku: funkce neobdržela očekávaný parametr ID studia"},
    };
    int id = 0;
    for (const Case& c : cases) {
        ++id;
        // The request needs some study number even when there is no study; 9999 is never added, so
        // the lookup finds nothing. The failure row is then expected under 9999 as well.
        const int study = c.sident ? c.sident : 9999;
        if (c.sident)
            addStudy(c.sident, c.person, c.birthNumber, c.field, c.since);
        AddRequest(*db, id, study, "F");
        // The installation code selects the computation and the wording, so it must be set before
        // the pass, and each case needs a pass of its own.
        InstallationCode = QString::fromLatin1(c.installation);
        rig->pass->Run();
    }

    // The log is read once after all passes; the request id in each result line tells the cases
    // apart.
    const QStringList lines = log();
    id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        const int study = c.sident ? c.sident : 9999;
        EXPECT_EQ(StateOf(*db, id), c.state);
        EXPECT_EQ(requestColumn(id, "pkmemo"), ReportText(c.czech).toStdString());
        EXPECT_EQ(requestColumn(id, "pkamemo"), ReportText(c.english).toStdString());
        // The reason of an "E" stands in the result line in place of the fee.
        EXPECT_EQ(lines.count("Výsledek kontroly poplatků za studium"
                              + RequestIdText(QString::number(id)) + ": " + c.state + ", "
                              + c.czech.first()),
                  1)
            << lines.join('\n').toStdString();
        // Joins all failure rows of the study, so an unexpected second row fails the comparison
        // too, and gives an empty string when there are none.
        EXPECT_EQ(db->exec("SELECT coalesce(string_agg(polozka || ': ' || chyba, ','), '')"
                           " FROM stdowner.popchyby WHERE idstud = '"
                           + std::to_string(study) + "'"),
                  c.failureRow);
    }
    // One new request per pass gives five in total; a finished request taken up again by a later
    // pass would raise the count.
    EXPECT_EQ(rig->window.counted, static_cast<int>(cases.size()));
    // A fee that cannot be computed is an outcome of the request, so even the "E" cases must show
    // no error in the window.
    EXPECT_TRUE(rig->window.errors.isEmpty());
}
