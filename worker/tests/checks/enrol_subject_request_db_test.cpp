// Request type U on the database through the queue pass: a subject the student asked for, enrolled
// when the rules let it through ("K" with "Zapsáno" / "Enrolled", also when they warn), and every
// way it is not ("E" with the reason): the subject had in an earlier year, refused by the rules,
// missing in the year, of either semester without one, an insert refused at every try, a year
// that is none, and a pre-enrolment another session holds beyond the bounded wait.

#include "worker/checks/_EnrolSubjectOnRequest.h"
#include "worker/tests/checks/CheckTestSupport.h"

#include "foundation/params/_params_load.h"
#include "foundation/util/_StrUtil.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lumo;
using namespace lumo::test;

namespace {

constexpr const char* kLogin = "check_u_user";
constexpr const char* kPassword = "check-u-heslo";

// Subjects of the Faculty of Science, taught, valid from 2000 on (STARY only up to 2010, NEUCI not
// taught). VAROVANI may not count as fulfilled together with PARTNER; plan PLU has the compulsory
// subject POVIN, with which NESLUC is incompatible. Inserts of ODMITNE are refused.
constexpr const char* kSubjects = R"SQL(
INSERT INTO stdowner.povinn (povinn, vplatiod, vplatido, pnazev, panazev, pfakulta, vtyp, vsemzac,
                             vsempoc, v1body, vbody, v1ebody, vebody, pvyucovan) VALUES
  ('NOVY', '2000', '9999', 'Nový', 'New', '55110', 'ZK', '1', '1', 2, 2, 5, 5, 'V'),
  ('OBA', '2000', '9999', 'Oba semestry', 'Either', '55110', 'Z', '3', '1', 1, 1, 3, 3, 'V'),
  ('HOTOVO', '2000', '9999', 'Hotovo', 'Done', '55110', 'ZK', '1', '1', 2, 2, 5, 5, 'V'),
  ('NEUCI', '2000', '9999', 'Neučí se', 'Not taught', '55110', 'ZK', '1', '1', 2, 2, 5, 5, 'N'),
  ('STARY', '2000', '2010', 'Starý', 'Old', '55110', 'ZK', '1', '1', 2, 2, 5, 5, 'V'),
  ('ODMITNE', '2000', '9999', 'Odmítne', 'Refused', '55110', 'ZK', '1', '1', 2, 2, 5, 5, 'V'),
  ('VAROVANI', '2000', '9999', 'Varování', 'Warning', '55110', 'ZK', '1', '1', 2, 2, 5, 5, 'V'),
  ('PARTNER', '2000', '9999', 'Partner', 'Partner EN', '55110', 'ZK', '1', '1', 2, 2, 5, 5, 'V'),
  ('NESLUC', '2000', '9999', 'Neslučitelný', 'Incompatible', '55110', 'ZK', '1', '1', 2, 2, 5, 5,
   'V'),
  ('POVIN', '2000', '9999', 'Povinný', 'Compulsory', '55110', 'ZK', '1', '1', 2, 2, 5, 5, 'V');
INSERT INTO stdowner.preq (povinn, reqpovinn, reqtyp, reqod, reqdo, reqproco) VALUES
  ('VAROVANI', 'PARTNER', 'N', '2000', '9999', 'P'), ('POVIN', 'NESLUC', 'N', '2000', '9999', NULL);
INSERT INTO stdowner.tv_plan (id, nazev, skr_od, skr_do) VALUES (1, 'Plán', NULL, NULL);
INSERT INTO stdowner.tv_plan2plany (tv_plan_id, plany_kod) VALUES (1, 'PLU');
INSERT INTO stdowner.tv_skupina (id, plan_id, nazev, typ, typ_bloku, rocnik)
VALUES (10, 1, 'Povinné', 'P', 'A', '0');
INSERT INTO stdowner.tv_povinn (id, skupina_cislo, povinn, poradi, skryt) VALUES (1, 10, 'POVIN', 1, NULL);
SET ROLE stdowner;
CREATE FUNCTION stdowner.check_u_refuse() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.zpovinn = 'ODMITNE' THEN
    RAISE EXCEPTION 'zápis odmítnut';
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER check_u_refuse BEFORE INSERT ON stdowner.zkous FOR EACH ROW
  EXECUTE FUNCTION stdowner.check_u_refuse();
RESET ROLE;
)SQL";

std::string Separator() { return std::string(49, '=') + "\r\n"; }

class EnrolSubjectRequest : public CheckRequestDbTest<EnrolSubjectRequest> {
public:
    static constexpr DbSuite kSuite{"check_u", kLogin, kPassword};

    static void SetUpTestSuite()
    {
        CheckRequestDbTest::SetUpTestSuite();
        db->exec(kSubjects);
    }

protected:
    void SetUp() override
    {
        CheckRequestDbTest::SetUp();
        db->exec("DELETE FROM stdowner.pzapis");
        MultiFaculty = true;
        ASSERT_TRUE(LoadFacultyParams());
        // A refused insert is tried again after a pause, here recorded instead of slept.
        rig->pass->routines.EnrolSubjectOnRequest = [this](const CheckRequest& r,
                                                           DispatchContext& ctx) {
            return EnrolSubjectOnRequest(RequireProgramSession(), r, ctx,
                                         [this](int ms) { pauses.push_back(ms); });
        };
    }
    void TearDown() override
    {
        ResetFacultyParams();
        CheckRequestDbTest::TearDown();
    }

    // A bachelor's study of the Faculty of Science in 2024 and its type-U request of the same id.
    void addStudyAndRequest(int id, const std::string& plan, const std::string& subject,
                            const std::string& year, const std::string& semester)
    {
        AddStudy(*db, id, "55110", "S", "NULL",
                 "sdruh = 'B', skreditni = 'A', splan = " + Quoted(plan));
        AddRequest(*db, id, id, "U", "Z", year, semester);
        db->exec("UPDATE stdowner.pzapisk SET pkpovinn = " + Quoted(subject)
                 + " WHERE pkidzadosti = " + std::to_string(id));
    }
    void addPreEnrolment(int study, const std::string& subject, const std::string& semester)
    {
        db->exec("INSERT INTO stdowner.pzapis (pzsident, pzpovinn, pzskr, pzsemzac, pzverse)"
                 " VALUES ("
                 + std::to_string(study) + ", " + Quoted(subject) + ", '2024', " + Quoted(semester)
                 + ", 1)");
    }
    // The study's records of the subject: year, semester and half, in record order.
    std::string records(int study, const std::string& subject)
    {
        return db->exec("SELECT coalesce(string_agg(zskr || '/' || zsem || '/' || znsem, ','"
                        " ORDER BY zmarx, znsem), '-') FROM stdowner.zkous WHERE zident = "
                        + std::to_string(study) + " AND zpovinn = " + Quoted(subject));
    }

    std::vector<int> pauses;
};

std::string Lines(const QStringList& lines)
{
    std::string text;
    for (const QString& line : lines)
        text += (line + "\r\n").toStdString();
    return text;
}

QString Problem(const char* code, const char* name, const QString& text)
{
    return QString::fromUtf8(code) + u' ' + PadRight(QString::fromUtf8(name), 20)
           + QStringLiteral("...") + text;
}

TEST_F(EnrolSubjectRequest, TheSubjectIsDoneExactlyWhenItWasWritten)
{
    const QString notAdmissible = QStringLiteral("Předmět neprošel kontrolou pro zápis");
    const QString fulfilmentWarning =
        Problem("VAROVANI", "Varování",
                "porušena neslučitelnost pro plnění s PARTNER-Partner - jako splněný bude "
                "započítán pouze jeden z těchto předmětů.");
    const QString compulsoryLine =
        Problem("NESLUC", "Neslučitelný",
                "je neslučitelný s dosud nezapsaným povinným předmětem POVIN-Povinný");
    const QString compulsoryWarning = Problem(
        "NESLUC", "Neslučitelný",
        "je zapsaný předmět neslučitelný s dosud nesplněným povinným předmětem POVIN-Povinný");

    CheckRequest r;  // the request fields the report texts name
    r.PKSKR = QStringLiteral("2024");
    const auto of = [&r](const char* subject, const char* year = "2024") {
        r.PKPOVINN = QString::fromUtf8(subject);
        r.PKSKR = QString::fromUtf8(year);
        return r;
    };

    struct Case {
        const char* name;
        const char* plan;  // "NULL": none
        const char* subject;
        const char* year;
        const char* semester;
        const char* earlier;  // a record the study already has: subject, or nullptr
        bool preEnrolled;     // a pre-enrolment of the subject in the request's semester
        const char* state;
        std::string czech, english;
        const char* records;       // the study's records of the subject afterwards
        const char* preEnrolment;  // its PZVERSE afterwards ("-": none)
        bool refused;              // the subject was named in the log as already enrolled
    };
    const std::vector<Case> cases = {
        {"a subject of the winter semester", "PLU", "NOVY", "2024", "1", nullptr, true, "K",
         "Zapsáno\r\n", "Enrolled\r\n", "2024/1/1", "2", false},
        {"a study without a plan", "NULL", "NOVY", "2024", "1", nullptr, false, "K", "Zapsáno\r\n",
         "Enrolled\r\n", "2024/1/1", "-", false},
        {"a subject of either semester takes the request's", "PLU", "OBA", "2024", "2", nullptr,
         true, "K", "Zapsáno\r\n", "Enrolled\r\n", "2024/2/1", "2", false},
        {"a subject of either semester without one", "PLU", "OBA", "2024", "3", nullptr, false, "E",
         Lines({NoSemesterLines(of("OBA")).czech}), Lines({NoSemesterLines(of("OBA")).english}),
         "-", "-", false},
        {"the subject had in an earlier year", "PLU", "HOTOVO", "2024", "1", "HOTOVO", true, "E",
         "HOTOVO - předmět je již zapsán\r\n", "HOTOVO - subject already registered\r\n",
         "2023/1/1", "1", true},
        {"a warning of the rules in the tail", "PLU", "VAROVANI", "2024", "1", "PARTNER", false,
         "K", "Zapsáno\r\n" + Separator() + Lines({fulfilmentWarning}),
         "Enrolled\r\n" + Separator(), "2024/1/1", "-", false},
        {"a warning of the rules in the report itself", "PLU", "NESLUC", "2024", "1", nullptr,
         false, "K", Lines({compulsoryLine, "Zapsáno"}) + Separator() + Lines({compulsoryWarning}),
         "Enrolled\r\n" + Separator(), "2024/1/1", "-", false},
        {"refused by the rules", "PLU", "NEUCI", "2024", "1", nullptr, true, "E",
         Lines({Problem("NEUCI", "Neučí se", "není vyučován"), notAdmissible}),
         Lines({NotAdmissibleEnglish(of("NEUCI"))}), "-", "1", false},
        {"a subject missing in the year", "PLU", "STARY", "2024", "1", nullptr, false, "E",
         Lines({SubjectMissingLines(of("STARY")).czech}),
         Lines({SubjectMissingLines(of("STARY")).english}), "-", "-", false},
        {"an insert refused at every try", "PLU", "ODMITNE", "2024", "1", nullptr, true, "E",
         Lines({"ODMITNE - nepodařil se zápis do databáze"}),
         Lines({NotWrittenEnglish(of("ODMITNE"))}), "-", "1", false},
        {"a subject code that is SQL stays a value", "PLU", "A'or'1'='1", "2024", "1", nullptr,
         false, "E", Lines({SubjectMissingLines(of("A'or'1'='1")).czech}),
         Lines({SubjectMissingLines(of("A'or'1'='1")).english}), "-", "-", false},
        {"a year that is not a number", "PLU", "NOVY", "20x4", "1", nullptr, true, "E",
         Lines({InvalidYearLines(of("NOVY", "20x4")).czech}),
         Lines({InvalidYearLines(of("NOVY", "20x4")).english}), "-", "1", false},
    };

    int id = 0;
    for (const Case& c : cases) {
        const int study = ++id;
        addStudyAndRequest(study, c.plan, c.subject, c.year, c.semester);
        if (c.earlier) {
            // the partner was passed, the subject itself failed
            const char* result = std::string(c.earlier) == "PARTNER" ? "S" : "N";
            AddExamRow(*db, {study, 1, c.earlier, "2023", "1", "ZK", result, result});
        }
        if (c.preEnrolled)
            addPreEnrolment(study, c.subject, c.semester);
    }
    const int noStudy = ++id;
    AddRequest(*db, noStudy, 9999, "U");
    rig->pass->Run();

    const QStringList lines = log();
    id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int study = ++id;
        const QString idText = RequestIdText(QString::number(id));
        EXPECT_EQ(StateOf(*db, id), c.state);
        EXPECT_EQ(requestColumn(id, "pkmemo"), c.czech);
        EXPECT_EQ(requestColumn(id, "pkamemo"), c.english);
        EXPECT_EQ(records(study, c.subject), c.records);
        EXPECT_EQ(db->exec("SELECT coalesce(max(pzverse)::text, '-') FROM stdowner.pzapis"
                           " WHERE pzsident = "
                           + std::to_string(study)),
                  c.preEnrolment);
        if (std::string(c.state) == "K") {
            // stamped by this program at the request's check start
            EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.zkous z JOIN stdowner.pzapisk p"
                               " ON p.pksident = z.zident WHERE z.zident = "
                               + std::to_string(study)
                               + " AND z.zkdo = 'LUMO_TEST' AND z.zdt = p.pkdtkontrolazac"
                                 " AND z.zdzapis = current_date"),
                      "1");
        }
        const QString description =
            "Zápis předmětu do ZKOUS na žádost studenta pro STUDIUM.SIDENT = "
            + QString::number(study) + idText + " - Ak. rok: " + c.year + " - Sem.: " + c.semester
            + " - Předm.: " + QString::fromUtf8(c.subject);
        EXPECT_EQ(lines.count(description + " - Neproveden: předmět je již zapsán"),
                  c.refused ? 1 : 0)
            << lines.join('\n').toStdString();
        EXPECT_EQ(lines.count(description), c.refused ? 0 : 1);
        EXPECT_EQ(lines.count("Výsledek zápisu předmětu do ZKOUS" + idText + ": " + c.state), 1);
    }
    // Only the refused insert paused, before each of its tries after the first and after the last.
    EXPECT_EQ(pauses, std::vector<int>(4, 2000));
    EXPECT_EQ(lines.count("Chyba: zápis odmítnut"), 4) << lines.join('\n').toStdString();

    EXPECT_EQ(StateOf(*db, noStudy), "D");
    EXPECT_EQ(requestColumn(noStudy, "pkmemo"), "K žádosti neexistuje studium\r\n");
    EXPECT_EQ(rig->window.counted, static_cast<int>(cases.size()) + 1);
    EXPECT_TRUE(rig->window.errors.isEmpty());
}

TEST_F(EnrolSubjectRequest, APreEnrolmentAnotherSessionHoldsLeavesNothingAfterTheBoundedWait)
{
    addStudyAndRequest(1, "PLU", "NOVY", "2024", "1");
    addPreEnrolment(1, "NOVY", "1");
    addStudyAndRequest(2, "PLU", "NOVY", "2024", "1");
    OtherSession office(*db);
    office.hold("SELECT * FROM stdowner.pzapis WHERE pzsident = 1 FOR UPDATE");
    rig->pass->routines.EnrolSubjectOnRequest = [this](const CheckRequest& r,
                                                       DispatchContext& ctx) {
        return EnrolSubjectOnRequest(
            RequireProgramSession(), r, ctx, [this](int ms) { pauses.push_back(ms); }, 300);
    };
    rig->pass->Run();
    office.release();

    CheckRequest r;
    r.PKPOVINN = QStringLiteral("NOVY");
    EXPECT_EQ(StateOf(*db, 1), "E");
    EXPECT_EQ(requestColumn(1, "pkmemo"), Lines({"Nepodařil se zápis do tabulky PZAPIS",
                                                 "NOVY - nepodařil se zápis do databáze"}));
    EXPECT_EQ(requestColumn(1, "pkamemo"), Lines({NotWrittenEnglish(r)}));
    // Neither of its rows is kept, and the pre-enrolment is as it was.
    EXPECT_EQ(records(1, "NOVY"), "-");
    EXPECT_EQ(db->exec("SELECT pzverse FROM stdowner.pzapis WHERE pzsident = 1"), "1");
    EXPECT_TRUE(pauses.empty());  // its rows were written, the mark of its pre-enrolment was not
    // The queue goes on.
    EXPECT_EQ(StateOf(*db, 2), "K");
    EXPECT_EQ(records(2, "NOVY"), "2024/1/1");
    EXPECT_TRUE(rig->conn->DB.Connected());
}

}  // namespace
