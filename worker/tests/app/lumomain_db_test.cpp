// The whole program on the demo database with a stand-in for the sign-in (the demo account's
// session opened directly): the command line with autostart, the loop started by the window's
// activation, the passes of check mode "1" and "0", and the stop by SIGTERM.

#include "tests/support/foundation/DbTest.h"
#include "worker/tests/PassTestSupport.h"

#include "forms/navigation/_notysek_form.h"
#include "forms/navigation/_okna_form.h"
#include "forms/navigation/_skok_form.h"
#include "foundation/codelist/_Num_form.h"
#include "foundation/params/_params_load.h"
#include "foundation/util/_PROC_ui.h"
#include "worker/app/_LumoMain.h"
#include "worker/dispatch/_Dispatch.h"
#include "worker/mail/_Mailovani.h"
#include "worker/window/_Lumo.h"

#include "platform/registry/Registry.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>

using namespace lumo;
using namespace lumo::test;

namespace {

// The program signs in with the demo's own account.
class LumoProgram : public WorkerDbTest<LumoProgram, QApplication> {
public:
    static constexpr DbSuite kSuite{"lumomain", nullptr, nullptr, TestDb::Content::Demo};

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        QDir().mkpath(logDir());
        LoginUser.clear();
        SessionPassword.clear();
        CheckMode = "0";
        StoredCheckMode.clear();
        LastWDay = {};
    }
    void TearDown() override
    {
        ResetFacultyParams();
        DbTest::TearDown();
    }
    QString logDir() const { return tmp.path() + "/logs"; }
    QString alias() const { return QString::fromStdString(db->service()); }

    // Runs the program in the check mode until the log holds Wanted lines starting with Marker
    // (or 30 s pass), then sends SIGTERM. Returns the exit status.
    int run(const QString& mode, const QString& marker, int wanted)
    {
        LumoStartOptions o;
        // The session start after the sign-in loads the faculties' parameters, which the checks
        // read.
        o.runLogin = [] { return SignInAsDemoWorker() && LoadFacultyParams(); };
        QElapsedTimer clock;
        QTimer poll;
        o.beforeEventLoop = [&](TFMainLumo&) {
            // the e-mail data module lives for the run, on the data module's session
            EXPECT_NE(Maily, nullptr);
            if (Maily) {
                EXPECT_EQ(Maily->osMaily.Session(), DbSession);
            }
            // the code-list picker is made at start-up, for the bindings' lookups, and not shown
            EXPECT_NE(FNum(), nullptr);
            if (FNum()) {
                EXPECT_FALSE(FNum()->isVisible());
            }
            clock.start();
            QObject::connect(&poll, &QTimer::timeout, [&] {
                const QStringList lines = LogTexts(LogFileName);
                if (lines.count(marker) >= wanted || clock.elapsed() > 30000) {
                    poll.stop();
                    std::raise(SIGTERM);
                }
            });
            poll.start(50);
        };
        const int status = LumoMain(
            *app, {tmp.path() + "/lumo", "LUMO", alias(), logDir(), "", "", "", "1", "T", mode}, o);
        EXPECT_EQ(Maily, nullptr);
        EXPECT_EQ(FNum(), nullptr);
        return status;
    }
};

TEST_F(LumoProgram, RunsTheDemoQueueInBothModesUntilSigterm)
{
    EXPECT_EQ(run("1", "Konec kontroly zápisů typu W.", 1), ExitNormal);
    QStringList lines = LogTexts(LogFileName);
    EXPECT_TRUE(lines.contains("Spuštěna kontrola")) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.count("Konec kontroly zápisů typu W."), 1);
    EXPECT_EQ(lines.last(), "Program ukončen");
    // The completed study's waiting type-W request is withdrawn, the studying one without a
    // request for the term gets one, and the pass checks both: the faculty's taught subjects on
    // each work list, Genetics admissible only for 3002, who passed Cell Biology.
    EXPECT_EQ(StateOf(*db, 102), "N");
    EXPECT_EQ(StateOf(*db, 101), "E");
    EXPECT_EQ(db->exec("SELECT pkstav FROM stdowner.pzapisk WHERE pktyp = 'W' AND pksident = 3002"
                       " AND pkkdo = 'LUMO_DEMO'"),
              "K");
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.pzapisk WHERE pkstav = 'Z' AND pktyp = 'W'"),
              "0");
    // The biology subjects the enrolment demo set up (the faculty's other taught subjects start in
    // one semester only and join the list only in that semester).
    const auto workList = [this](int study) {
        return db->exec("SELECT string_agg(pzpovinn || ' ' || pzstav, ', ' ORDER BY pzpovinn)"
                        " FROM stdowner.pzapiskontr WHERE pzpovinn LIKE 'BIO%' AND pzsident = "
                        + std::to_string(study));
    };
    EXPECT_EQ(workList(3001), "BIO101 A, BIO102 A, BIO201 N");
    EXPECT_EQ(workList(3002), "BIO101 A, BIO102 A, BIO201 A");
    EXPECT_NE(
        db->exec("SELECT pkmemo FROM stdowner.pzapisk WHERE pkidzadosti = 101").find("BIO201"),
        std::string::npos);
    EXPECT_EQ(StateOf(*db, 105), "Z");  // other types wait for mode "0"
    {
        plat::TRegistry r;
        ASSERT_TRUE(r.openKeyReadOnly(WorkerSettingsKey(ProgramArgs)));
        EXPECT_EQ(r.readString("KontrolaW"), QDate::currentDate().toString("dd.MM.yyyy"));
    }

    QFile::remove(LogFileName);
    EXPECT_EQ(run("0", "Spojení s databází - Zpracovávám nezkontrolované...", 2), ExitNormal);
    lines = LogTexts(LogFileName);
    EXPECT_EQ(StateOf(*db, 105), "D");
    EXPECT_EQ(db->exec("SELECT pkmemo FROM stdowner.pzapisk WHERE pkidzadosti = 105"),
              "K žádosti neexistuje studium\r\n");
    EXPECT_EQ(StateOf(*db, 106), "D");
    // The honours average of 3002 over its four graded exams, with the decimal comma.
    EXPECT_EQ(StateOf(*db, 103), "K");
    EXPECT_NE(QString::fromStdString(
                  db->exec("SELECT pkmemo FROM stdowner.pzapisk WHERE pkidzadosti = 103"))
                  .indexOf(QStringLiteral("1,25")),
              -1);
    EXPECT_EQ(lines.count("Výsledek kontroly k poslednímu termínu zkoušky (ID žádosti 105): D"), 1);
    // The recompute of 3004 brings its flags in line with its results.
    EXPECT_EQ(StateOf(*db, 104), "K");
    EXPECT_EQ(lines.count("Splněno celkem (ID žádosti 104): přepočteno"), 1)
        << lines.join('\n').toStdString();
    EXPECT_EQ(db->exec("SELECT string_agg(zsplcelk, '' ORDER BY zmarx) FROM stdowner.zkous"
                       " WHERE zident = 3004"),
              "SNS");
    // The Latin exam of 3004 gets its block type from the plan.
    EXPECT_EQ(StateOf(*db, 108), "K");
    EXPECT_EQ(db->exec("SELECT zppvv || zkdo FROM stdowner.zkous WHERE zident = 3004"
                       " AND zpovinn = 'LAT101'"),
              "BLUMO");
    // The pre-enrolment of 3004 checked at the office's request: Modern History needs the
    // Medieval History 3004 failed, and the marked result is mailed to the student.
    EXPECT_EQ(StateOf(*db, 110), "E");
    EXPECT_NE(
        db->exec("SELECT pkmemo FROM stdowner.pzapisk WHERE pkidzadosti = 110").find("HIS201"),
        std::string::npos);
    EXPECT_EQ(db->exec("SELECT template || ' ' || array_to_string(recipient_oident, ',') || ' '"
                       " || array_to_string(recipient_sident, ',') FROM stdowner.mail_sent"
                       " WHERE template LIKE 'vysledek%'"),
              "vysledek_kontrol 2004 3004");
    // The exam-term requests: 3001 taken off the term and told with the teacher, 3002 moved on.
    EXPECT_EQ(StateOf(*db, 120), "E");
    EXPECT_EQ(StateOf(*db, 121), "K");
    EXPECT_EQ(StateOf(*db, 122), "E");
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.mail_sent"
                       " WHERE template NOT LIKE 'vysledek%'"),
              "3");
    // One request of every other type: the requisites met for a term (R, t), Modern History
    // alone on 3004's open work list (X), 3002's list judged strictly (Y), 3004's list merged
    // and checked (w), an unmarked pre-enrolment check (z).
    for (const auto& [id, state] : std::vector<std::pair<int, std::string>>{
             {130, "K"}, {131, "K"}, {132, "E"}, {133, "K"}, {134, "E"}, {135, "K"}})
        EXPECT_EQ(StateOf(*db, id), state) << id;
    // The demo queue holds every type the queue knows, and no request of it stays waiting.
    for (const char16_t* t = kRequestTypes; *t; ++t)
        EXPECT_EQ(db->exec("SELECT count(*) > 0 FROM stdowner.pzapisk WHERE pktyp = '"
                           + QString(QChar(*t)).toStdString() + "'"),
                  "t")
            << QString(QChar(*t)).toStdString();
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.pzapisk WHERE pkstav = 'Z'"), "0");
    EXPECT_EQ(lines.last(), "Program ukončen");
}

TEST_F(LumoProgram, TheLibrarysWindowsLiveForTheRunAndTheWindowListOffersTwo)
{
    LumoStartOptions o;
    o.runLogin = SignInAsDemoWorker;
    bool checked = false;
    o.beforeEventLoop = [&](TFMainLumo& w) {
        checked = true;
        EXPECT_NE(FSkok(), nullptr);
        EXPECT_NE(FNotysek(), nullptr);
        ASSERT_NE(FOkna(), nullptr);
        QStringList entries;
        for (int i = 0; i < FOkna()->LBMoznosti->count(); ++i)
            entries << FOkna()->LBMoznosti->item(i)->text();
        EXPECT_EQ(entries, (QStringList{"Skok", "Notýsek"}));
        EXPECT_FALSE(FSkok()->isVisible());
        EXPECT_FALSE(FNotysek()->isVisible());
        EXPECT_EQ(HintHidePause(), 7000);
        QTimer::singleShot(0, &w, [&w] { w.close(); });
    };
    EXPECT_EQ(
        LumoMain(*app, {tmp.path() + "/lumo", "LUMO", alias(), logDir(), "", "", "", "3", "F"}, o),
        ExitNormal);
    EXPECT_TRUE(checked);
    // gone with the program
    EXPECT_EQ(FSkok(), nullptr);
    EXPECT_EQ(FNotysek(), nullptr);
    EXPECT_EQ(FOkna(), nullptr);
}

}  // namespace
