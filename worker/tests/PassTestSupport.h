#pragma once
// What the worker's database tests share: their fixture with the worker's globals, a worker
// session on the test database, the window the pass talks to, the report lists, and the queue and
// study rows they fill.

#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/params/_params_load.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "worker/app/_LumoStart.h"
#include "worker/dispatch/_Dispatch.h"
#include "worker/mail/_Mailovani.h"
#include "worker/queue/_RequestQueue.h"

#include "tests/support/LumoTestEnv.h"
#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"
#include "tests/support/foundation/SessionScope.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

namespace lumo::test {

// The session globals and the worker's own (the command line, the check mode, the day of the last
// type-W pass, ...) of one test.
class WorkerScope : public SessionScope {
public:
    WorkerScope()
    {
        keep(ProgramArgs, LogDir, CheckMode, StoredCheckMode, LastWDay, WorkerSettingsKeyText);
    }
};

// The fixture of the worker's database tests (see DbTest).
template <class Fixture, class App = QCoreApplication>
using WorkerDbTest = DbTest<Fixture, App, WorkerScope>;

// Every committed update of a request leaves one row in T_WRITES, with the backend that made it.
inline constexpr const char* kCountRequestWrites =
    "SET ROLE stdowner;"
    " CREATE TABLE stdowner.t_writes (id integer, stav varchar(1), backend integer);"
    " CREATE FUNCTION stdowner.t_count_write() RETURNS trigger LANGUAGE plpgsql AS"
    " $$ BEGIN INSERT INTO stdowner.t_writes VALUES (NEW.pkidzadosti, NEW.pkstav, pg_backend_pid());"
    " RETURN NEW; END $$;"
    " CREATE TRIGGER t_count_write AFTER UPDATE ON stdowner.pzapisk"
    " FOR EACH ROW EXECUTE FUNCTION stdowner.t_count_write();"
    " RESET ROLE";

// The lines of a log file without their time stamps.
inline QStringList LogTexts(const QString& path) { return logTexts(path); }

// The window as the pass sees it, recording what it is told.
class FakePassWindow : public TQueuePassWindow {
public:
    bool isRunning = true;
    int counted = 0;
    QStringList errors;
    bool panel = false;
    QStringList disconnects;
    std::function<void()> onProcessEvents;
    std::function<void()> onCount;  // each request written back, after the count

    bool running() override { return isRunning; }
    void countRequest() override
    {
        ++counted;
        if (onCount)
            onCount();
    }
    void showError(const QString& message) override { errors << message; }
    void showErrorPanel() override { panel = true; }
    bool errorPanelVisible() override { return panel; }
    void processEvents() override
    {
        if (onProcessEvents)
            onProcessEvents();
    }
    void disconnectWithLog(const QString& text) override
    {
        disconnects << text;
        if (DbSession)
            DbSession->Disconnect();
        WriteLogLine(LogFileName, text);
    }
    QString intervalText() override { return QStringLiteral("3"); }
};

// A routine that gives "K" and counts its calls per request id.
inline CheckRoutine DoneRoutine(QStringList* calls = nullptr)
{
    return [calls](const CheckRequest& r, DispatchContext&) {
        if (calls)
            calls->append(r.requestId);
        RoutineOutcome o;
        o.state = QChar(RequestState::Done);
        return o;
    };
}

// Every slot filled with Routine.
inline CheckRoutines AllRoutines(const CheckRoutine& routine)
{
    CheckRoutines r;
    r.CheckHonoursAverage = routine;
    r.CheckScholarshipAverage = routine;
    r.CheckRecomputeFulfilled = routine;
    r.CheckStudyFees = routine;
    r.WriteKlpDeadlines = routine;
    r.CheckLastExamTerm = routine;
    r.CheckStudyProgress = routine;
    r.CheckRequisitesForTerm = routine;
    r.WriteStateExamConditions = routine;
    r.EnrolSubjectOnRequest = routine;
    r.CheckEnrolment = routine;
    r.UpdateStateExamParts = [](const CheckRequest&, DispatchContext&) {
        return std::optional<QString>();
    };
    return r;
}

// A worker session on the database with the pass and its lists.
struct PassRig {
    PassRig(const TestDb& db, const char* login, const char* password)
    {
        conn = connectAs(db, login, password);
        DbSession = &conn->DB;
        QK = std::make_unique<::TOraQuery>(&conn->DB);
        QZamek = std::make_unique<::TOraQuery>(&conn->DB);
        Q = std::make_unique<::TOraQuery>(&conn->DB);
        pass = std::make_unique<TRequestQueuePass>(*QK, *QZamek, *Q, window);
        pass->czechMemo = &czech;
        pass->englishMemo = &english;
        pass->czechMemoTail = &czechTail;
        pass->englishMemoTail = &englishTail;
        pass->notBuiltReported = &notBuilt;
    }
    ~PassRig()
    {
        pass.reset();
        Q.reset();
        QZamek.reset();
        QK.reset();
        if (DbSession == &conn->DB)
            DbSession = nullptr;
        conn.reset();
    }

    std::unique_ptr<TConn> conn;
    std::unique_ptr<::TOraQuery> QK, QZamek, Q;
    FakePassWindow window;
    QStringList czech, english, czechTail, englishTail;
    QSet<QString> notBuilt;
    std::unique_ptr<TRequestQueuePass> pass;
};

// The rows every test starts from: faculty 55110 with the daily enrolment check, 55210 without,
// and no studies, calendar or requests.
inline void ResetStudyData(TestDb& db)
{
    db.exec("DELETE FROM stdowner.pzapisk; DELETE FROM stdowner.studium; DELETE FROM stdowner.har;"
            " DELETE FROM stdowner.params; DELETE FROM stdowner.fak;"
            " INSERT INTO stdowner.fak (kod, nazev) VALUES ('55110', 'PřF'), ('55210', 'FF');"
            " INSERT INTO stdowner.params (patag, pawkontrolw, pauniemail, pauniemailphd) VALUES"
            "  ('55110', 'T', 'studijni@prf', 'phd@prf'), ('55210', 'N', 'studijni@ff', NULL)");
}

inline std::string Quoted(const std::string& v)
{
    if (v == "NULL")
        return v;
    std::string out = "'";
    for (char c : v) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

inline void AddStudy(TestDb& db, int sident, const std::string& faculty, const std::string& sstav,
                     const std::string& snstav = "NULL", const std::string& extra = {})
{
    db.exec(
        "INSERT INTO stdowner.studium (sident, soident, sfak, sstav, snstav, sskr, sroc) VALUES ("
        + std::to_string(sident) + ", " + std::to_string(sident + 100000) + ", " + Quoted(faculty)
        + ", " + Quoted(sstav) + ", " + Quoted(snstav) + ", 2024, 1)");
    if (!extra.empty())
        db.exec("UPDATE stdowner.studium SET " + extra
                + " WHERE sident = " + std::to_string(sident));
}

inline void AddRequest(TestDb& db, int id, int sident, const std::string& type,
                       const std::string& state = "Z", const std::string& year = "2024",
                       const std::string& semester = "1")
{
    db.exec(
        "INSERT INTO stdowner.pzapisk (pkidzadosti, pksident, pktyp, pkstav, pkskr, pksem, pktermin,"
        " pkterminid, pkpovinn, pkkdo, pkdt) VALUES ("
        + std::to_string(id) + ", " + std::to_string(sident) + ", " + Quoted(type) + ", "
        + Quoted(state) + ", " + Quoted(year) + ", " + Quoted(semester)
        + ", '---', 0, '---', 'STUDIJNI', localtimestamp(0))");
}

inline std::string StateOf(TestDb& db, int id)
{
    return db.exec("SELECT pkstav FROM stdowner.pzapisk WHERE pkidzadosti = " + std::to_string(id));
}

// The sign-in of a program run on the demo database: the demo's own worker account, its session
// opened directly.
inline bool SignInAsDemoWorker()
{
    DbSession->SetUsername("LUMO_DEMO");
    DbSession->SetPassword("lumo-demo-heslo");
    DbSession->Connect();
    LoginUser = "LUMO_DEMO";
    return true;
}

// One pass in check mode "0" over the demo database's queue as the demo's worker, with the
// faculties' parameters loaded, the routines this build carries and the program's mail module.
// False when the parameters did not load (nothing ran).
inline bool RunDemoQueuePass(const TestDb& db)
{
    CheckMode = QStringLiteral("0");
    LastWDay = QDateTime(QDate::currentDate(), QTime(0, 0));
    LoginUser = QStringLiteral("LUMO_DEMO");
    InstallationCode = QStringLiteral("55000");
    MultiFaculty = true;
    PassRig rig(db, "lumo_demo", "lumo-demo-heslo");
    TMaily maily(&rig.conn->DB);
    if (!LoadFacultyParams())
        return false;
    rig.pass->routines = BuiltCheckRoutines();
    rig.pass->Run();
    ResetFacultyParams();
    return true;
}

}  // namespace lumo::test
