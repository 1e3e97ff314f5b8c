// The sign-in against real login roles of the private cluster: refused and transformed passwords,
// the session's database account, the session records the database receives, the queries of the
// sign-in with hostile texts, the settings memos through the real queries, and the start-up's
// silent sign-in on the demo database.

#include "foundation/catalog/_FlistTB.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_InitSession.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/session/_SessionRec.h"
#include "foundation/signin/_Eprofil.h"
#include "foundation/signin/_InstallSettings.h"
#include "foundation/signin/_Prava.h"
#include "foundation/signin/_login.h"
#include "foundation/signin/_login_db.h"
#include "foundation/signin/_login_form.h"

#include "foundation/tests/ScriptedLoginView.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

using namespace lumo;
using namespace Qt::StringLiterals;
using namespace lumo::test;

namespace {

constexpr const char* kNovak = "i9_novak";
constexpr const char* kNovakTyped = "tajne";
constexpr const char* kNovakAccount = "Xytajne!9";  // "tajne" under the test's rule
constexpr const char* kNoRole = "i9_bezrole";
constexpr const char* kNoRolePassword = "bezrole-heslo";
constexpr const char* kDemoPassword = "lumo-demo-heslo";  // the demo's own fixture account

class LoginDb : public DbTest<LoginDb, QApplication> {
public:
    static constexpr DbSuite kSuite{"login", nullptr, nullptr, TestDb::Content::Demo};

    static void SetUpTestSuite()
    {
        // The sign-in window exists in the start-up's sign-in; nobody can answer it here.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        DbTest::SetUpTestSuite();
        db->createLogin(kNovak, kNovakAccount);
        db->createLogin(kNoRole, kNoRolePassword);
        db->exec("insert into stdowner.osobauziv (oident, ologin, oidos, oprijmeni, ojmeno) values "
                 "(1101, 'I9_NOVAK', '91101', 'Novák', 'Jan'), "
                 "(1102, 'I9_BEZROLE', '91102', 'Bezrolí', 'Petr'), "
                 "(1103, 'I9_NEPRIHLASI', NULL, 'Jiný', 'Pavel')");
        db->exec("insert into stdowner.osobalogin (oident, dblogin) values "
                 "(1101, 'T'), (1102, 'T'), (1103, 'N')");
        // Novák: the worker's role at the institution, and two rows of the referent's role, which
        // does not admit this program; the other user only the latter.
        db->exec("insert into stdowner.xx (idxx, xrole, xoident, xfakulta, xustav, xref, xnazev, "
                 "xmemo) values "
                 "(101, 1, 1101, '55000', '---', '---', 'LuMo - kontrolní server', "
                 "E'1\\nprvni\\n2\\nzalozka A\\nzalozka B'), "
                 "(102, 2, 1101, '55110', '---', '---', 'Studijní referentka PřF', NULL), "
                 "(103, 2, 1102, '55110', '---', '---', 'Studijní referentka PřF', NULL), "
                 "(104, 2, 1101, '55000', 'U1', 'R1', 'Referentka s referátem', "
                 "E'0\\n1\\nzalozka referatu')");
        db->exec("insert into stdowner.uzmemo (uoident, umemo) values "
                 "(1101, E'2\\nradek 1\\nradek 2\\n0\\n0\\n0\\n2\\nv1\\nv2')");
    }

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals.keepEnv("TEMP");
        qputenv("TEMP", tmp.path().toUtf8());
        WorkDir = tmp.path() + u"/prace/"_s;  // its own work folder below the temporary one
        ProgramVersion = u"17.00.0.1"_s;
        DebugMode = false;
        AllowConnect = true;
        conn = dataModuleOn(*db);
        DbSession = &conn->DB;
        db->exec("truncate stdowner.session_record_calls");
        InstallSessionRecordExecutor();
    }
    void TearDown() override
    {
        try {
            if (conn->DB.Connected())
                conn->DB.Disconnect();
        } catch (...) {}
        DbTest::TearDown();
        SessionRecords().setExecutor({}, {});
        SessionRecords().reset();
        DestroyFLogin();
        LoginSettings() = {};
        UserSettingsHolder() = {};
        ExeProfil().NactiZDB(nullptr, 0, {});
        ClearRights();
        ClearFilterState();
        ResetFacultyParams();
        FdopParamCache().Clear();
    }
    // The calls the session-record stand-ins received, in order: "procedure|person|account".
    static QString recordCalls()
    {
        return QString::fromStdString(db->exec(
            "select coalesce(string_agg(procname || '|' || coalesce(person, '') || '|' || dbuser, "
            "';' order by call_id), '') from stdowner.session_record_calls"));
    }
    // Connects the session as a user, for the steps that run after the connect.
    void connectAs(const char* login, const char* password)
    {
        conn->DB.SetUsername(QString::fromLatin1(login).toUpper());
        conn->DB.SetPassword(QString::fromLatin1(password));
        conn->DB.Connect();
    }
    // The globals of a chosen role of Novák, as the role choice sets them.
    static void chooseNovakRole(int roleId, const QString& faculty, const QString& ref,
                                const QString& unit)
    {
        UserOident = u"1101"_s;
        RoleId = roleId;
        RoleFaculty = faculty;
        RoleRef = ref;
        RoleUnit = unit;
    }

    // Novák's user memo (null: no UZMEMO row) and the memo of his role row 101, bound as values.
    static void setMemos(const char* userMemo, const char* roleMemo)
    {
        db->exec("delete from stdowner.uzmemo where uoident = 1101");
        if (userMemo) {
            const lumo::test::PgResult r(PQexecParams(
                db->admin(), "insert into stdowner.uzmemo (uoident, umemo) values (1101, $1)", 1,
                nullptr, &userMemo, nullptr, nullptr, 0));
            ASSERT_EQ(PQresultStatus(r.get()), PGRES_COMMAND_OK);
        }
        const lumo::test::PgResult r(
            PQexecParams(db->admin(), "update stdowner.xx set xmemo = $1 where idxx = 101", 1,
                         nullptr, &roleMemo, nullptr, nullptr, 0));
        ASSERT_EQ(PQresultStatus(r.get()), PGRES_COMMAND_OK);
    }
};

// The transformation the test's accounts were set with (a deployment's rule in its settings).
std::shared_ptr<const TDatabasePasswordRule> TestRule()
{
    TInstallSettings s;
    s.databasePassword = u"affix"_s;
    s.databasePasswordPrefix = u"Xy"_s;
    s.databasePasswordSuffix = u"!9"_s;
    return PasswordRuleOf(s);
}

// --- connect, refusal, the session's account -----------------------------------------------------

TEST_F(LoginDb, ARefusedStoredPasswordOpensTheWindowAndTheTypedOneIsTransformed)
{
    LoginSettings().passwordRule = TestRule();
    ScriptedView view;
    TSessionLoginDatabase database;
    TLoginController controller(view, database);
    view.controller = &controller;
    view.scripts.push_back({[](ScriptedView& v) {
        v.login = u"i9_novak"_s;
        v.password = QString::fromLatin1(kNovakTyped);
        v.controller->BOKHesloClick(true);
    }});
    LoginUser = u"I9_NOVAK"_s;
    SessionPassword = u"stare-heslo"_s;

    ASSERT_TRUE(controller.RunLogin()) << view.messages.join(u'\n').toStdString();

    EXPECT_EQ(view.shown.size(), 1);
    // The typed password became the account's password; the stored one was used unchanged.
    EXPECT_EQ(SessionPassword, QString::fromLatin1(kNovakAccount));
    EXPECT_EQ(DbLogin, u"I9_NOVAK"_s);
    EXPECT_EQ(conn->DB.ConnectedUser(), u"I9_NOVAK"_s);
    EXPECT_EQ(UserOident, u"1101"_s);
    EXPECT_EQ(UserOidos, u"91101"_s);
    // The refusal of the stored password is reported, with the server's own reason.
    ASSERT_FALSE(view.messages.isEmpty());
    const QString refusal = view.messages.first();
    EXPECT_TRUE(refusal.startsWith(u"Nelze se připojit ("_s + conn->DB.Server()
                                   + u"), po kontrole loginu a hesla kontaktujte správce: "_s))
        << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(u"password authentication failed"_s)) << refusal.toStdString();
    // Two roles, one of which admits the program.
    EXPECT_EQ(RoleId, 1);
    EXPECT_EQ(recordCalls(), u"ASERP_SESSION_LOGIN_UZIV|I9_NOVAK|I9_NOVAK"_s);
}

TEST_F(LoginDb, WithoutAWindowARefusedPasswordFailsAndNothingIsRecorded)
{
    ScriptedView view;  // no script: nobody answers the window
    TSessionLoginDatabase database;
    TLoginController controller(view, database);
    view.controller = &controller;
    LoginUser = u"I9_NOVAK"_s;
    SessionPassword = u"spatne"_s;

    EXPECT_FALSE(controller.RunLogin());

    EXPECT_EQ(view.shown.size(), 1);
    EXPECT_FALSE(conn->DB.Connected());
    EXPECT_TRUE(SessionPassword.isEmpty());
    EXPECT_EQ(RoleId, 0);
    ASSERT_EQ(view.messages.size(), 1);
    EXPECT_TRUE(view.messages.first().contains(u"password authentication failed"_s));
    EXPECT_EQ(recordCalls(), QString());
}

TEST_F(LoginDb, AStoredPasswordIsNeverTransformed)
{
    // The stored password is the one that connected last time: the rule must not touch it.
    LoginSettings().passwordRule = TestRule();
    ScriptedView view;
    TSessionLoginDatabase database;
    TLoginController controller(view, database);
    view.controller = &controller;
    LoginUser = u"I9_NOVAK"_s;
    SessionPassword = QString::fromLatin1(kNovakAccount);

    ASSERT_TRUE(controller.RunLogin()) << view.messages.join(u'\n').toStdString();
    EXPECT_EQ(view.shown.size(), 0);
    EXPECT_EQ(SessionPassword, QString::fromLatin1(kNovakAccount));
}

// --- session records -------------------------------------------------------------------------------

TEST_F(LoginDb, AFailedSignInSendsTheLogoutBeforeItDisconnects)
{
    ScriptedView view;
    TSessionLoginDatabase database;
    TLoginController controller(view, database);
    view.controller = &controller;
    LoginUser = u"I9_BEZROLE"_s;
    SessionPassword = QString::fromLatin1(kNoRolePassword);

    EXPECT_FALSE(controller.RunLogin());

    EXPECT_TRUE(view.messages.contains(
        u"Uživatel nemá přidělenou žádnou roli ke spuštění tohoto programu"_s));
    EXPECT_FALSE(conn->DB.Connected());
    EXPECT_EQ(recordCalls(), u"ASERP_SESSION_LOGIN_UZIV|I9_BEZROLE|I9_BEZROLE;"
                             u"ASP_SESSION_LOGOUT_DB||I9_BEZROLE"_s);
    // Both records came from the one session that signed in.
    EXPECT_EQ(db->exec("select count(distinct backend_pid) from stdowner.session_record_calls"),
              "1");
}

TEST_F(LoginDb, TheLogoutIsResentByEveryLaterLogoutAndNeverReconnects)
{
    ScriptedView view;
    TSessionLoginDatabase database;
    TLoginController controller(view, database);
    view.controller = &controller;
    LoginUser = u"I9_NOVAK"_s;
    SessionPassword = QString::fromLatin1(kNovakAccount);
    ASSERT_TRUE(controller.RunLogin()) << view.messages.join(u'\n').toStdString();

    LogSessionLogout();
    LogSessionLogout();
    conn->DB.Disconnect();
    LogSessionLogout();  // a disconnected session sends nothing and stays disconnected

    EXPECT_FALSE(conn->DB.Connected());
    EXPECT_EQ(recordCalls(), u"ASERP_SESSION_LOGIN_UZIV|I9_NOVAK|I9_NOVAK;"
                             u"ASP_SESSION_LOGOUT_DB||I9_NOVAK;"
                             u"ASP_SESSION_LOGOUT_DB||I9_NOVAK"_s);
}

// --- the sign-in's queries -----------------------------------------------------------------------

TEST_F(LoginDb, TheUserIsFoundOnlyByItsExactLoginWithADatabaseLogin)
{
    connectAs(kNovak, kNovakAccount);
    TSessionLoginDatabase database;

    const std::optional<LoginUserRow> novak = database.findUser(u"I9_NOVAK"_s);
    ASSERT_TRUE(novak);
    EXPECT_EQ(novak->OIDENT, u"1101"_s);
    EXPECT_EQ(novak->OLOGIN, u"I9_NOVAK"_s);
    EXPECT_EQ(novak->OIDOS, u"91101"_s);

    // A person without a database login of its own, and texts that try to widen the condition.
    for (const QString& login : {u"I9_NEPRIHLASI"_s, u"X' OR 'A'='A"_s, u"X\" OR \"A\"=\"A"_s,
                                 u"I9_NOVAK' --"_s, u"#MUJOIDENT"_s})
        EXPECT_FALSE(database.findUser(login)) << login.toStdString();
}

TEST_F(LoginDb, TheRolesOfAPersonAndOfAllUsers)
{
    connectAs(kNovak, kNovakAccount);
    TSessionLoginDatabase database;

    const std::optional<QList<RoleRow>> own = database.roles(false, u"1101"_s);
    ASSERT_TRUE(own);
    QStringList names;
    for (const RoleRow& r : *own)
        names << r.XNAZEV + u'/' + r.XROLE + u'/' + r.XFAKULTA + u'/' + r.XREF + u'/' + r.XUSTAV;
    EXPECT_EQ(names, (QStringList{u"LuMo - kontrolní server/1/55000/---/---"_s,
                                  u"Referentka s referátem/2/55000/R1/U1"_s,
                                  u"Studijní referentka PřF/2/55110/---/---"_s}));

    const std::optional<QList<RoleRow>> all = database.roles(true, {});
    ASSERT_TRUE(all);
    QStringList logins;
    for (const RoleRow& r : *all)
        logins << r.OLOGIN + u'/' + r.XOIDENT;
    EXPECT_EQ(logins, (QStringList{u"I9_BEZROLE/1102"_s, u"I9_NOVAK/1101"_s, u"I9_NOVAK/1101"_s,
                                   u"I9_NOVAK/1101"_s, u"LUMO_DEMO/1001"_s, u"LUMO_DEMO/1001"_s}));

    // A person id that is no number never reaches the SQL text.
    EXPECT_THROW(database.roles(false, u"1101 or 1=1"_s), std::exception);
}

TEST_F(LoginDb, TheInstallationRowAndTheFaculties)
{
    connectAs(kNovak, kNovakAccount);
    TSessionLoginDatabase database;

    const std::optional<ParinstRow> row = database.installation();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->PITAG, u"55000"_s);
    EXPECT_EQ(row->PIMULTI, u"T"_s);
    EXPECT_EQ(row->PIDPREDLIM, u"97"_s);
    EXPECT_EQ(row->PISPRAVCEEMAIL, u"spravce@demo.example"_s);
    EXPECT_EQ(row->version.minimum, u"17.00"_s);
    EXPECT_FALSE(row->version.deadline);
    EXPECT_FALSE(row->version.readFailed);

    const QList<FacultyRow> faculties = database.faculties();
    ASSERT_EQ(faculties.size(), 3);
    EXPECT_EQ(faculties.at(0).KOD, u"11110"_s);
    EXPECT_EQ(faculties.at(1).KOD, u"55110"_s);
    EXPECT_EQ(faculties.at(2).NAZEV, u"Filozofická fakulta"_s);
}

TEST_F(LoginDb, TheDeveloperServerIsTheConfiguredHostInAnyCase)
{
    db->exec("alter database " + db->name() + " set compat.server_host = 'DbVyvoj.Example'");
    struct Case {
        QString configured;
        bool developer;
    };
    for (const Case& c : {Case{u"dbvyvoj.example"_s, true}, Case{u"DBVYVOJ.EXAMPLE"_s, true},
                          Case{u"dbprod.example"_s, false}, Case{QString(), false}}) {
        LoginSettings().developerServer = c.configured;
        ScriptedView view;
        TSessionLoginDatabase database;
        TLoginController controller(view, database);
        LoginUser = u"I9_NOVAK"_s;
        SessionPassword = QString::fromLatin1(kNovakAccount);
        ASSERT_TRUE(controller.RunLogin()) << view.messages.join(u'\n').toStdString();
        EXPECT_EQ(DeveloperServer, c.developer) << c.configured.toStdString();
        conn->DB.Disconnect();
        SessionInitialized = false;
    }
    db->exec("alter database " + db->name() + " reset compat.server_host");
}

TEST_F(LoginDb, AttributeLimitsOfTheFacultyOrOfTheWholeInstitution)
{
    db->exec("insert into stdowner.atrib (fakulta, kod, nazev, pocetzapisu) values "
             "('55110', 'A1', 'Omezený', 3), ('55210', 'B1', 'Bez omezení', NULL)");
    connectAs(kNovak, kNovakAccount);
    TSessionLoginDatabase database;

    EXPECT_EQ(database.attribEnrolmentLimits(u"55110"_s, true), std::optional<bool>(true));
    EXPECT_EQ(database.attribEnrolmentLimits(u"55210"_s, true), std::optional<bool>(false));
    EXPECT_EQ(database.attribEnrolmentLimits(u"55000"_s, false), std::optional<bool>(true));
    EXPECT_EQ(database.attribEnrolmentLimits(u"55210' or '1'='1"_s, true),
              std::optional<bool>(false));
    db->exec("delete from stdowner.atrib");
}

// --- user settings -------------------------------------------------------------------------------

TEST_F(LoginDb, TheSettingsOfTheChosenRoleRow)
{
    connectAs(kNovak, kNovakAccount);
    struct Case {
        const char* what;
        int roleId;
        QString ref, unit;
        int memoId;
        QStringList bookmarks;
    };
    // The empty reference and unit are stored as "---"; the row is told apart by both.
    for (const Case& c :
         {Case{"no reference", 1, {}, {}, 101, {u"zalozka A"_s, u"zalozka B"_s}},
          Case{"reference R1", 2, u"R1"_s, u"U1"_s, 104, {u"zalozka referatu"_s}}}) {
        chooseNovakRole(c.roleId, u"55000"_s, c.ref, c.unit);
        UserSettingsHolder() = {};
        ASSERT_TRUE(LoadUserSettings()) << c.what;
        EXPECT_EQ(RoleMemoId, c.memoId) << c.what;
        EXPECT_EQ(UserSettingsHolder().bookmarks, c.bookmarks) << c.what;
        EXPECT_EQ(UserSettingsHolder().notepad, (QStringList{u"radek 1"_s, u"radek 2"_s}))
            << c.what;
    }
    EXPECT_EQ(logText(), QString());
}

TEST_F(LoginDb, AMissingRoleRowFailsTheLoadAndIsReported)
{
    connectAs(kNovak, kNovakAccount);
    struct Case {
        const char* what;
        int roleId;
        QString faculty, ref;
    };
    for (const Case& c :
         {Case{"another faculty", 1, u"55110"_s, {}}, Case{"another role", 2, u"55000"_s, {}},
          Case{"a reference with quotes", 1, u"55000"_s, u"x' or 'a'='a"_s},
          Case{"a reference with double quotes", 1, u"55000"_s, u"x\" or \"a\"=\"a"_s}}) {
        chooseNovakRole(c.roleId, c.faculty, c.ref, {});
        RoleMemoId = 77;
        EXPECT_FALSE(LoadUserSettings()) << c.what;
        EXPECT_EQ(RoleMemoId, 77) << c.what;
    }
    EXPECT_EQ(logText().count(QString::fromUtf16(kRoleSettingsMissing)), 4);
    EXPECT_FALSE(logText().contains(u"Chyba"_s));  // no statement failed
}

TEST_F(LoginDb, TheMemoSectionsThroughTheRealQuery)
{
    connectAs(kNovak, kNovakAccount);
    struct Case {
        const char* what;
        const char* userMemo;  // null: no UZMEMO row
        const char* roleMemo;
        QStringList notepad;
        QStringList bookmarks;
        QStringList messages;
    };
    const QString notepadFailed = QString::fromUtf16(kNotepadLoadFailed);
    const QString bookmarksFailed = QString::fromUtf16(kBookmarksLoadFailed);
    const Case cases[] = {
        {"no user row", nullptr, "0\n1\nb", {}, {u"b"_s}, {}},
        {"a count that is no number", "abc\n1\nx", "abc\n1\nb\n", {}, {u"b"_s}, {}},
        {"memos shorter than their sections", "1\nn", "", {u"n"_s}, {}, {}},
        {"the notepad announces more than follows",
         "3\na\nb",
         "0\n5\nb",
         {},
         {},
         {notepadFailed, bookmarksFailed}},
        {"CR LF line ends",
         "1\r\npoznamka\r\n",
         "0\r\n1\r\nzalozka\r\n",
         {u"poznamka"_s},
         {u"zalozka"_s},
         {}},
        {"past-the-end counts of skipped sections", "0\n0\n9\nx", "0\n0\n7", {}, {}, {}},
    };
    for (const Case& c : cases) {
        setMemos(c.userMemo, c.roleMemo);
        QFile::remove(LogFileName);
        chooseNovakRole(1, u"55000"_s, {}, {});
        UserSettingsHolder() = {{u"stary"_s}, {u"stara"_s}};  // what an earlier load left

        ASSERT_TRUE(LoadUserSettings()) << c.what;

        EXPECT_EQ(UserSettingsHolder().notepad, c.notepad) << c.what;
        EXPECT_EQ(UserSettingsHolder().bookmarks, c.bookmarks) << c.what;
        EXPECT_EQ(RoleMemoId, 101) << c.what;
        const QString log = logText();
        EXPECT_EQ(log.count(u"Nepodařilo se načíst"_s), c.messages.size()) << c.what;
        qsizetype at = 0;
        for (const QString& m : c.messages) {
            at = log.indexOf(FlattenLines(m), at);
            EXPECT_GE(at, 0) << c.what << ": " << m.toStdString();
        }
    }
    setMemos("2\nradek 1\nradek 2\n0\n0\n0\n2\nv1\nv2", "1\nprvni\n2\nzalozka A\nzalozka B");
}

// --- the start-up's sign-in ------------------------------------------------------------------------

TEST_F(LoginDb, TheStartUpSignsInSilentlyWithTheStoredPasswordAndTheOneRole)
{
    // The installation's settings come from this machine's registry.
    {
        plat::TRegistry r(plat::RegRoot::LocalMachine);
        ASSERT_TRUE(r.openKey(QString::fromUtf16(kInstallSettingsKey), true));
        r.writeString(u"DatabasePassword"_s, u"affix"_s);
        r.writeString(u"DatabasePasswordPrefix"_s, u"Xy"_s);
        r.writeString(u"DatabasePasswordSuffix"_s, u"!9"_s);
        r.writeString(u"DeveloperLogin"_s, u"lumo_demo"_s);
        r.closeKey();
    }
    LoginUser = u"LUMO_DEMO"_s;
    SessionPassword = QString::fromLatin1(kDemoPassword);

    ASSERT_TRUE(SignIn()) << logText().toStdString();

    // No window and no message of the sign-in.
    EXPECT_EQ(logText(), QString());
    EXPECT_TRUE(conn->DB.Connected());
    EXPECT_EQ(DbLogin, u"LUMO_DEMO"_s);
    EXPECT_EQ(SessionPassword, QString::fromLatin1(kDemoPassword));
    EXPECT_EQ(UserOident, u"1001"_s);
    EXPECT_EQ(InstallationCode, u"55000"_s);
    EXPECT_TRUE(MultiFaculty);
    // Of the two roles only role 1 admits the program; it is the institution's.
    EXPECT_EQ(RoleList.size(), 1);
    EXPECT_EQ(RoleId, 1);
    EXPECT_EQ(RoleFaculty, u"55000"_s);
    EXPECT_EQ(CurrentFaculty, u"55000"_s);
    EXPECT_TRUE(UserRights.akLuMo);
    EXPECT_EQ(HTridaLimit, u"6"_s);
    EXPECT_EQ(FeatureSwitches, QStringList{u"21873-0=N"_s});
    EXPECT_TRUE(SessionInitialized);
    EXPECT_EQ(RoleMemoId, 1);
    EXPECT_EQ(UserSettingsHolder().notepad, QStringList{u"Ukázková poznámka v notýsku"_s});
    EXPECT_EQ(ExeProfil().VratHodnotu(u"PosledniSpusteni"_s), u"demo"_s);
    EXPECT_EQ(recordCalls(), u"ASERP_SESSION_LOGIN_UZIV|LUMO_DEMO|LUMO_DEMO"_s);
    // The settings took effect where they live.
    EXPECT_EQ(DeveloperLogin, u"LUMO_DEMO"_s);
    EXPECT_EQ(DatabasePassword(u"X"_s, u"abc"_s), u"Xyabc!9"_s);
}

TEST_F(LoginDb, TheStartUpWithARefusedStoredPasswordFailsAndLogsWhy)
{
    LoginUser = u"LUMO_DEMO"_s;
    SessionPassword = u"spatne-heslo"_s;

    EXPECT_FALSE(SignIn());

    EXPECT_FALSE(conn->DB.Connected());
    EXPECT_EQ(RoleId, 0);
    EXPECT_TRUE(SessionPassword.isEmpty());
    const QString log = logText();
    EXPECT_TRUE(log.contains(u"Login"_s)) << log.toStdString();  // the window it could not show
    EXPECT_TRUE(log.contains(u"Nelze se připojit ("_s)) << log.toStdString();
    EXPECT_FALSE(log.contains(u"spatne-heslo"_s));
    EXPECT_EQ(recordCalls(), QString());
}

}  // namespace
