// Request type L on the database through the queue pass: the block type that the study's plan
// gives the subject stored on the exam record of the request's year and semester, "D" without one,
// "E" with the reason when there is no such record, and the bounded wait for a record another
// session holds.

#include "worker/checks/_LastExamTerm.h"
#include "worker/tests/checks/CheckTestSupport.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lumo;
using namespace lumo::test;

namespace {

constexpr const char* kLogin = "check_l_user";
constexpr const char* kPassword = "check-l-heslo";

// Plan PL1 from 2020 on: SUBA in the compulsory block "A"; SUBB in "B" and "C"; SUBN in a block
// without a type and in "C"; SUBX only in the block without a type; SUBH hidden in "A". Plan PL1
// also links an old plan, valid up to 2019, that puts SUBX in "C".
constexpr const char* kPlan = R"SQL(
INSERT INTO stdowner.tv_plan (id, nazev, skr_od, skr_do) VALUES (1, 'Plán', 2020, NULL), (2, 'Starý', NULL, 2019);
INSERT INTO stdowner.tv_plan2plany (tv_plan_id, plany_kod) VALUES (1, 'PL1'), (2, 'PL1');
INSERT INTO stdowner.tv_skupina (id, plan_id, nazev, typ, typ_bloku, rocnik)
VALUES (10, 1, 'Povinné', 'P', 'A', '1'), (11, 1, 'Volitelné', 'K', 'B', '0'),
       (12, 1, 'Bez typu', 'K', NULL, '0'), (13, 1, 'Výběrové', 'K', 'C', '0'),
       (20, 2, 'Staré výběrové', 'K', 'C', '0');
INSERT INTO stdowner.tv_povinn (id, skupina_cislo, povinn, poradi, skryt)
VALUES (1, 10, 'SUBA', 1, NULL), (2, 13, 'SUBB', 1, NULL), (3, 11, 'SUBB', 1, NULL),
       (4, 12, 'SUBN', 1, NULL), (5, 13, 'SUBN', 2, NULL), (6, 12, 'SUBX', 2, NULL),
       (7, 10, 'SUBH', 2, 'T'), (8, 20, 'SUBX', 1, NULL);
)SQL";

class LastExamTermRequest : public CheckRequestDbTest<LastExamTermRequest> {
public:
    static constexpr DbSuite kSuite{"check_l", kLogin, kPassword};

    static void SetUpTestSuite()
    {
        CheckRequestDbTest::SetUpTestSuite();
        db->exec(kPlan);
    }

protected:
    // A type-L request of the study for the subject, year and semester.
    void addRequest(int id, int study, const std::string& subject, const std::string& year,
                    const std::string& semester)
    {
        AddRequest(*db, id, study, "L", "Z", year, semester);
        db->exec("UPDATE stdowner.pzapisk SET pkpovinn = " + Quoted(subject)
                 + " WHERE pkidzadosti = " + std::to_string(id));
    }
};

TEST_F(LastExamTermRequest, ThePlansBlockTypeIsStoredOnTheRecordOfTheYearAndSemester)
{
    struct Case {
        const char* name;
        const char* plan;     // "NULL": the study has none
        const char* record;   // the study's one exam record: subject, year of its end, semester
                              // and, when earlier, the year it was enrolled in
        const char* request;  // the request's subject, year and semester
        const char* state;
        const char* blockType;  // the record's ZPPVV afterwards ("-" none)
        bool missingLines;      // the report says there is no record
    };
    const std::vector<Case> cases = {
        {"the plan's block type", "PL1", "SUBA 2024 1", "SUBA 2024 1", "K", "A", false},
        {"the first type in block-type order", "PL1", "SUBB 2024 2", "SUBB 2024 2", "K", "B",
         false},
        {"a block without a type comes after the others", "PL1", "SUBN 2024 1", "SUBN 2024 1", "K",
         "C", false},
        {"only blocks without a type, the old plan not valid in the year", "PL1", "SUBX 2024 1",
         "SUBX 2024 1", "K", "D", false},
        {"the old plan in its own years", "PL1", "SUBX 2018 1", "SUBX 2018 1", "K", "C", false},
        {"a hidden member is not in the plan", "PL1", "SUBH 2024 1", "SUBH 2024 1", "K", "D",
         false},
        {"a subject the plan does not hold", "PL1", "JINY 2024 1", "JINY 2024 1", "K", "D", false},
        {"a study without a plan", "NULL", "SUBA 2024 1", "SUBA 2024 1", "K", "D", false},
        {"the record of the year its last term falls in", "PL1", "SUBA 2024 1 2023", "SUBA 2024 1",
         "K", "A", false},
        {"no record of the semester", "PL1", "SUBA 2024 2", "SUBA 2024 1", "E", "-", true},
        {"no record of the year", "PL1", "SUBA 2023 1", "SUBA 2024 1", "E", "-", true},
        {"a subject code that is SQL stays a value", "NULL", "SUBA 2024 1", "A'or'1'='1 2024 1",
         "E", "-", true},
        {"a year that is not a number cannot be read from the plan", "PL1", "SUBA 2024 1",
         "SUBA 20x4 1", "E", "-", false},
    };
    const auto fields = [](const char* text) {
        QStringList f = QString::fromUtf8(text).split(u' ');
        f.resize(4);
        return f;
    };
    int id = 0;
    for (const Case& c : cases) {
        const int study = ++id;
        AddStudy(*db, study, "55110", "S", "NULL", std::string("splan = ") + Quoted(c.plan));
        const QStringList record = fields(c.record);
        const std::string subject = record[0].toStdString(), year = record[1].toStdString(),
                          semester = record[2].toStdString();
        AddExamRow(*db, {study, 1, subject.c_str(), year.c_str(), semester.c_str(), "Z", "S", "S"});
        if (!record[3].isEmpty())
            db->exec("UPDATE stdowner.zkous SET zskr = " + Quoted(record[3].toStdString())
                     + " WHERE zident = " + std::to_string(study));
        const QStringList request = fields(c.request);
        addRequest(id, study, request[0].toStdString(), request[1].toStdString(),
                   request[2].toStdString());
    }
    rig->pass->Run();

    const QStringList lines = log();
    id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int study = ++id;
        const QString idText = RequestIdText(QString::number(id));
        const QStringList request = fields(c.request);
        EXPECT_EQ(StateOf(*db, id), c.state);
        EXPECT_EQ(examColumn(study, 1, "zppvv"), c.blockType);
        const bool written = std::string(c.state) == "K";
        EXPECT_EQ(examColumn(study, 1, "zkdo"), written ? "LUMO" : "-");
        EXPECT_EQ(examColumn(study, 1, "zdt") != "-", written);

        CheckRequest r;
        r.PKPOVINN = request[0];
        r.PKSKR = request[1];
        r.PKSEM = request[2].at(0);
        // The block type named is the one that was not stored.
        const QChar wanted = std::string(c.plan) == "NULL" ? QChar(u'D') : QChar(u'A');
        const auto report = [&](const QString& line) {
            return c.missingLines ? (line + "\r\n").toStdString() : std::string();
        };
        EXPECT_EQ(requestColumn(id, "pkmemo"), report(MissingExamRecordCzech(r, wanted)));
        EXPECT_EQ(requestColumn(id, "pkamemo"), report(MissingExamRecordEnglish(r, wanted)));

        const QString plan = std::string(c.plan) == "NULL" ? QString() : QString(c.plan);
        EXPECT_EQ(lines.count("Kontrola k poslednímu termínu zkoušky pro STUDIUM.SIDENT = "
                              + QString::number(study) + idText + " - Plán: " + plan
                              + " - Ak. rok: " + request[1] + " - Sem.: " + request[2]
                              + " - Předm.: " + request[0]),
                  1)
            << lines.join('\n').toStdString();
        EXPECT_EQ(lines.count("Změna ZKOUS: ZPPVV" + idText), written ? 1 : 0);
        EXPECT_EQ(lines.count("Změna ZKOUS: ZPPVV neprovedena, záznam nenalezen" + idText),
                  c.missingLines ? 1 : 0);
        EXPECT_EQ(
            lines.count("Výsledek kontroly k poslednímu termínu zkoušky" + idText + ": " + c.state),
            1);
    }
    int planFailures = 0;
    for (const QString& l : lines)
        planFailures += l.startsWith("Chyba při dotazu na plán dle SOBORSPEC: ") ? 1 : 0;
    EXPECT_EQ(planFailures, 1);
    EXPECT_EQ(rig->window.counted, static_cast<int>(cases.size()));
    EXPECT_TRUE(rig->window.errors.isEmpty());
}

TEST_F(LastExamTermRequest, ARecordAnotherSessionHoldsEndsTheRequestInErrorAfterTheBoundedWait)
{
    AddStudy(*db, 1, "55110", "S", "NULL", "splan = 'PL1'");
    AddExamRow(*db, {1, 1, "SUBA", "2024", "1", "Z", "S", "S"});
    addRequest(1, 1, "SUBA", "2024", "1");
    OtherSession office(*db);
    office.hold("UPDATE stdowner.zkous SET zvysl = '1' WHERE zident = 1");
    rig->pass->routines.CheckLastExamTerm = [](const CheckRequest& r, DispatchContext& ctx) {
        return CheckLastExamTerm(RequireProgramSession(), r, ctx, 300);
    };
    rig->pass->Run();
    office.release();

    EXPECT_EQ(StateOf(*db, 1), "E");
    EXPECT_EQ(examColumn(1, 1, "zppvv"), "-");
    EXPECT_EQ(requestColumn(1, "pkmemo"), "");
    ASSERT_EQ(rig->window.errors.size(), 1);
    EXPECT_TRUE(rig->window.errors[0].contains("lock timeout"))
        << rig->window.errors[0].toStdString();
    EXPECT_TRUE(rig->pass->lastOutcome().errorFlag);
    const QStringList lines = log();
    EXPECT_EQ(lines.count("Chyba update ZKOUS  (ID žádosti 1); " + rig->window.errors[0]), 1)
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.count("Výsledek kontroly k poslednímu termínu zkoušky (ID žádosti 1): E"), 1);
    EXPECT_TRUE(rig->conn->DB.Connected());
}

}  // namespace
