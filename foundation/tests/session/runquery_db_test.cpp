// Query execution on the real server: RunQuery with its reconnect, error dump and report, and the
// services around it (posting with the new key, RETURNING, sequences, the server time, the
// transaction calls, the lost-connection test).

#include "foundation/forms/_class.h"
#include "foundation/messages/_Message.h"
#include "foundation/messages/_Zprava.h"
#include "foundation/params/_params.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/sql/_SqlDialect.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <stdexcept>

using namespace lumo;
using namespace Qt::StringLiterals;
using namespace lumo::test;

namespace {

// This login serves both the suite's own session, through kSuite, and the separate sessions that
// FlakySession opens.
constexpr const char* kLogin = "rq_user";
constexpr const char* kPassword = "rq-heslo";
// Filled in SetUpTestSuite, so a FlakySession built before the suite is set up would have no
// server to connect to.
std::string gService;  // the service of the suite's database

// A file that cannot be opened gives the marker text instead of an empty string, so a comparison
// tells an absent dump from an empty one. Opening without the Text flag keeps the CR LF pairs that
// the tests compare.
QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : u"<missing>"_s;
}

// Tables, trigger and sequence are created once for the suite; SetUp deletes the rows but does not
// reset the sequence, so a test may rely on an empty table but not on a particular sequence
// number.
class RunQueryDb : public DbTest<RunQueryDb, QApplication> {
public:
    static constexpr DbSuite kSuite{"runquery", kLogin, kPassword};

    static void SetUpTestSuite()
    {
        DbTest::SetUpTestSuite();
        gService = db->service();
        // The width of 20 matters: the array update test makes its third row fail by exceeding it,
        // and expects the type in the server's message.
        asOwner(
            "create table stdowner.rq_osoba (id integer primary key, jmeno varchar(20) not null)");
        // With neither a key nor a default, id stays null when a row is inserted with popis alone,
        // which gives PostAndReadId a key it cannot read.
        asOwner("create table stdowner.rq_bezklice (id integer, popis varchar(20))");
        asOwner("create sequence stdowner.rq_gen");
        // The personal-id check of the database: an update that names a person gets its verdict.
        asOwner("create table stdowner.rq_osobni (id integer primary key, zprava varchar(200))");
        // The written text itself becomes the error message, so a test chooses the verdict by what
        // it stores in zprava. Text without the marker #WhoIs# passes unchanged.
        asOwner(
            "create function stdowner.rq_osobni_check() returns trigger language plpgsql as $$ "
            "begin if new.zprava like '%#WhoIs#%' then raise exception '%', new.zprava; end if; "
            "return new; end $$");
        // Inserts do not fire it; the check runs on updates, before the row is changed.
        asOwner("create trigger rq_osobni_check before update on stdowner.rq_osobni "
                "for each row execute function stdowner.rq_osobni_check()");
    }
    static void TearDownTestSuite()
    {
        // Qt widgets must not outlive the application object, so the message window is destroyed
        // before the base class takes its turn.
        DestroyZprava();
        DbTest::TearDownTestSuite();
    }
    // Runs the text under the role stdowner, so that new objects belong to that role, and then
    // returns to the login's own role. Several statements may be passed, separated by semicolons,
    // as SetUp does.
    static std::string asOwner(const std::string& sql)
    {
        return db->exec("SET ROLE stdowner; " + sql + "; RESET ROLE");
    }

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Both globals are reset before connect(), because connecting sets UnicodeFlag anew;
        // clearing it afterwards would wipe the value the data module has just stored.
        UnicodeFlag.clear();
        ConnectionLost = false;
        connect();
        asOwner(
            "delete from stdowner.rq_osoba; delete from stdowner.rq_bezklice; delete from stdowner.rq_osobni; delete from stdowner.har");
    }
    void TearDown() override
    {
        DbTest::TearDown();
        // Takes back the 1 that the display tests force, so that it does not carry over into a
        // test that expects to run without windows.
        ForceCanShowWindows(-1);
    }

    // The place RunQuery writes to and names in its report while WorkDir is the one the fixture
    // started with; a test that moves WorkDir gets no file here.
    QString dumpPath() const { return tmp.filePath(u"Err_K.TXT"_s); }

    // The statement as the program writes it: prepared from the dialect.
    static void setDialect(ora::TOraQuery& q, const QString& dialect)
    {
        // PrepareSql works on a list with one element per line and changes it in place, hence the
        // split first and the assignment to the query afterwards.
        QStringList lines = dialect.split(u'\n');
        // A failed ASSERT leaves just this helper, not the calling test; the query then keeps its
        // previous text.
        ASSERT_TRUE(PrepareSql(lines));
        q.SQL() = lines;
    }

    // Clicks a button of the message window once it is shown, remembering its question.
    void answerWith(QPushButton* TZprava::*button)
    {
        // The zero timer fires once an event loop runs, which here is that of the message window.
        // The call must therefore come before the RunQuery that shows the window; afterwards it
        // would be too late to answer.
        QTimer::singleShot(0, [this, button] {
            TZprava& z = Zprava();
            // The question is read before the click, since the click ends the dialog and, with
            // bCancel, the whole program.
            asked << z.LMess->text();
            (z.*button)->click();
        });
    }

    // Questions in the order they were shown. The fixture object is new for each test, so the list
    // starts empty.
    QStringList asked;
};

// --- the error dump -----------------------------------------------------------------------------

TEST_F(RunQueryDb, AFailingArrayUpdateDumpsOneBlockPerRowThatReplays)
{
    ::TOraQuery q(&conn->DB);
    // The line break makes two SQL lines. Preparation turns the names to upper case, so the
    // parameters are looked up as JMENO and ID.
    setDialect(q, u"update rq_osoba set jmeno = :jmeno\nwhere id = :id"_s);
    ora::TOraParam& jmeno = q.ParamByName(u"JMENO"_s);
    jmeno.SetDataType(ora::DataType::String);
    ora::TOraParam& id = q.ParamByName(u"ID"_s);
    id.SetDataType(ora::DataType::Integer);
    // Three kinds of value for the dump: letters with diacritics, an apostrophe that has to be
    // escaped in a literal, and 31 characters for a column of 20. The last one makes the statement
    // fail.
    const QString names[] = {u"Nováková"_s, u"O'Brien"_s, u"Příliš dlouhé jméno, nevejde se"_s};
    for (int i = 0; i < 3; ++i) {
        // Array items count from 0 while the ids start at 1, so item 0 is id 1 and item 2, the
        // name that is too long, is id 3.
        jmeno.SetItemValue(i, names[i]);
        id.SetItemValue(i, QVariant::fromValue<qint64>(i + 1));
    }

    // The final 3 is the number of array rows to run. It has to match the items filled above.
    EXPECT_FALSE(RunQuery(q, true, true, u"Oprava jmen"_s, 3));

    // Read as raw bytes, not through readFile, so that the line ends can be counted before any
    // conversion.
    const QByteArray dump = [&] {
        QFile f(dumpPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(dump.isEmpty());
    // Equal counts mean that no LF stands without its CR.
    EXPECT_EQ(dump.count("\r\n"), dump.count('\n')) << "every line ends with CR LF";
    QFile golden(
        QStringLiteral(LUMO_SOURCE_DIR "/foundation/tests/session/data/runquery_array_update.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // The expected file is compared with plain LF line ends; the CR LF form has been checked
    // separately just above.
    EXPECT_EQ(QString::fromUtf8(QByteArray(dump).replace("\r\n", "\n")),
              QString::fromUtf8(golden.readAll()));

    const QStringList lines = log();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(u"Oprava jmen  (viz soubor "_s + dumpPath() + u"): "_s))
        << lines[0].toStdString();
    // The column type in the server's message shows that the update failed on the long name and
    // not for some other reason.
    EXPECT_TRUE(lines[0].contains(u"character varying(20)"_s)) << lines[0].toStdString();

    // Each block of the dump is valid PL/SQL that gives the variables the values bound.
    const QStringList script = QString::fromUtf8(dump).split(u"\r\n"_s);
    int blocks = 0;
    // The search compares whole lines, so BEGIN inside a value's line does not start a block.
    // Going on from b + 1 finds the next block, and -1 ends the loop.
    for (qsizetype b = script.indexOf(u"BEGIN"_s); b >= 0; b = script.indexOf(u"BEGIN"_s, b + 1)) {
        const qsizetype e = script.indexOf(u"END;"_s, b);
        // Also catches a block without an end, where indexOf gives -1.
        ASSERT_GT(e, b);
        SCOPED_TRACE(script.mid(b, e - b + 1).join(u'\n').toStdString());
        ora::TOraQuery replay(&conn->DB);
        // The + 1 takes in the END; line itself: with BEGIN at index 2 and END; at index 5, four
        // lines are copied.
        replay.SQL() = script.mid(b, e - b + 1);
        replay.ParamByName(u"JMENO"_s).SetDataType(ora::DataType::String);
        // The block assigns the variables, so they are bound as outputs and start without a value;
        // what is read back can come only from the literals in the dump.
        replay.ParamByName(u"JMENO"_s).SetParamType(ora::ParamDirection::Output);
        replay.ParamByName(u"ID"_s).SetDataType(ora::DataType::Integer);
        replay.ParamByName(u"ID"_s).SetParamType(ora::ParamDirection::Output);
        ASSERT_NO_THROW(replay.Execute());
        // blocks still counts from 0 here and so indexes the name of the current row. The name of
        // 31 characters replays as well, because it goes into a variable and not into the column.
        EXPECT_EQ(replay.ParamByName(u"JMENO"_s).AsString(), names[blocks]);
        EXPECT_EQ(replay.ParamByName(u"ID"_s).AsInteger(), blocks + 1);
        ++blocks;
    }
    // Rows 1 and 2 had acceptable values and are dumped all the same; the dump covers the whole
    // array, not just the row that failed.
    EXPECT_EQ(blocks, 3);
}

TEST_F(RunQueryDb, AFailingStatementEndingInASemicolonIsDumpedWithoutAnotherOne)
{
    ora::TOraQuery q(&conn->DB);
    q.SetSQLText(u"SELECT *\nFROM NEEXISTUJE;"_s);
    EXPECT_FALSE(RunQuery(q, false, true, QString()));
    // The semicolon in the text already closes the statement. Compare the next test, where a text
    // without one gets a line of its own holding just the semicolon.
    EXPECT_EQ(readFile(dumpPath()), u"SELECT *\r\nFROM NEEXISTUJE;\r\n"_s);
    // Without a title the report starts with "Chyba", CR LF and the place of the dump.
    const QStringList lines = log();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(u"Chyba  (viz soubor "_s + dumpPath() + u"): "_s))
        << lines[0].toStdString();
    // Compared in lower case because the server may fold the table name in its message.
    EXPECT_TRUE(lines[0].toLower().contains(u"neexistuje"_s)) << lines[0].toStdString();
}

TEST_F(RunQueryDb, WithoutReportTheFailureOnlyLeavesTheDump)
{
    ora::TOraQuery q(&conn->DB);
    q.SetSQLText(u"SELECT X FROM NEEXISTUJE"_s);
    // The third argument turns the report off. A title is passed anyway, which shows that the flag
    // decides and not the title.
    EXPECT_FALSE(RunQuery(q, false, false, u"Titul"_s));
    EXPECT_EQ(readFile(dumpPath()), u"SELECT X FROM NEEXISTUJE\r\n;\r\n"_s);
    EXPECT_TRUE(log().isEmpty()) << log().join(u'|').toStdString();
}

TEST_F(RunQueryDb, ADumpThatCannotBeSavedShortensTheReport)
{
    // The directory does not exist, so the dump file cannot be created. The original failure must
    // still be reported, without the reference to a file.
    WorkDir = tmp.path() + u"/chybi/"_s;
    ora::TOraQuery q(&conn->DB);
    q.SetSQLText(u"SELECT X FROM NEEXISTUJE"_s);
    EXPECT_FALSE(RunQuery(q, false, true, u"Titul"_s));
    const QStringList lines = log();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(u"Titul: "_s)) << lines[0].toStdString();
    EXPECT_FALSE(lines[0].contains(u"viz soubor"_s));
}

TEST_F(RunQueryDb, ASuccessRunsTheStatementAndLeavesTheLastDumpAlone)
{
    {
        QFile f(dumpPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Known content planted as an earlier dump; any write or truncation by the successful
        // calls below would change it.
        f.write("predchozi chyba\r\n");
    }
    ::TOraQuery ins(&conn->DB);
    setDialect(ins, u"insert into rq_osoba (id, jmeno) values (:id, :jmeno)"_s);
    ins.ParamByName(u"ID"_s).SetDataType(ora::DataType::Integer);
    ins.ParamByName(u"JMENO"_s).SetDataType(ora::DataType::String);
    for (int i = 0; i < 3; ++i) {
        ins.ParamByName(u"ID"_s).SetItemValue(i, QVariant::fromValue<qint64>(10 + i));
        ins.ParamByName(u"JMENO"_s).SetItemValue(i, u"Osoba "_s + QString::number(i));
    }
    // Three array rows give the ids 10, 11 and 12 with the names Osoba 0 to Osoba 2.
    EXPECT_TRUE(RunQuery(ins, true, true, QString(), 3));
    EXPECT_EQ(db->exec("select count(*) from stdowner.rq_osoba"), "3");

    ::TOraQuery del(&conn->DB);
    setDialect(del, u"delete from rq_osoba where id = 11"_s);
    // The second argument is true for statements that change data; the select further down leaves
    // it at its default because its rows are to be read.
    EXPECT_TRUE(RunQuery(del, true));
    EXPECT_EQ(db->exec("select string_agg(id::text, ',' order by id) from stdowner.rq_osoba"),
              "10,12");

    ::TOraQuery sel(&conn->DB);
    setDialect(sel, u"select jmeno from rq_osoba order by id"_s);
    ASSERT_TRUE(RunQuery(sel));
    // Ids 10 and 12 remain after the delete, and the first in order is id 10 with the name Osoba
    // 0.
    EXPECT_EQ(sel.RecordCount(), 2);
    EXPECT_EQ(sel.FieldByName(u"JMENO"_s).AsString(), u"Osoba 0"_s);

    EXPECT_EQ(readFile(dumpPath()), u"predchozi chyba\r\n"_s);
    EXPECT_TRUE(log().isEmpty()) << log().join(u'|').toStdString();
}

TEST_F(RunQueryDb, AStatementWithALineThatFailedPreparationDoesNotRun)
{
    ResetFacultyParams();  // no faculty record: the macro AKTSKR cannot be expanded
    // The first line can be prepared and the second cannot, so the list ends up half converted.
    // SqlValue writes the literal in the dialect's double quotes, as the dump below shows.
    QStringList lines{u"insert into rq_osoba (id, jmeno)"_s,
                      u"values (#AKTSKR, "_s + SqlValue(u"#JA"_s) + u')'};
    EXPECT_FALSE(PrepareSql(lines));
    ::TOraQuery q(&conn->DB);
    q.SQL() = lines;
    EXPECT_FALSE(RunQuery(q, true, true, u"Vložení"_s));
    // Preparation only reports its failure and leaves it to RunQuery to refuse the text, so the
    // table must still be empty.
    EXPECT_EQ(db->exec("select count(*) from stdowner.rq_osoba"), "0");
    // The first line appears prepared, in upper case, while the failed one stands as it was
    // written.
    EXPECT_EQ(readFile(dumpPath()),
              u"INSERT INTO RQ_OSOBA (ID, JMENO)\r\nvalues (#AKTSKR, \"#JA\")\r\n;\r\n"_s);
    const QStringList lines2 = log();
    ASSERT_EQ(lines2.size(), 2);  // the preparation's report, then the statement's
    EXPECT_EQ(lines2[1], u"Vložení  (viz soubor "_s + dumpPath() + u"): "_s
                             + QString::fromUtf16(kUnpreparedStatement));
}

TEST_F(RunQueryDb, OnlyErrorsOutsideTheExceptionClassReachTheCaller)
{
    ora::TOraQuery q(&conn->DB);
    q.SetSQLText(u"select 1 from dual"_s);
    // The hook throws from inside the opening of the query, which lets the test choose the
    // exception type that RunQuery meets.
    q.BeforeOpen = [](ora::TOraQuery&) { throw std::runtime_error("přerušeno"); };
    EXPECT_FALSE(RunQuery(q, false, true, u"T"_s));
    ASSERT_EQ(log().size(), 1);
    EXPECT_TRUE(log()[0].endsWith(u"): přerušeno"_s)) << log()[0].toStdString();

    // An int is not derived from std::exception, so RunQuery does not turn it into false as it did
    // with the runtime_error above.
    q.BeforeOpen = [](ora::TOraQuery&) { throw 42; };
    EXPECT_THROW(RunQuery(q, false, true, u"T"_s), int);
}

// --- reconnecting -------------------------------------------------------------------------------

TEST_F(RunQueryDb, ReconnectsASessionThatLostItsConnection)
{
    // The process id is kept so that the end of the test can prove a new connection was made and
    // not the old one revived.
    const int before = conn->DB.ServerProcessId();
    // The backend is ended from the separate connection db. The client side learns of it when it
    // next uses the session.
    db->exec("select pg_terminate_backend(" + std::to_string(before) + ")");
    ora::TOraQuery q(&conn->DB);
    q.SetSQLText(u"select sysdate from dual"_s);
    // The statement that finds the connection lost fails with the layer's lost-connection error.
    EXPECT_FALSE(RunQuery(q, false, true, u"Dotaz"_s));
    EXPECT_FALSE(conn->DB.Connected());
    // Two entries: the first from the lost-connection event, the second RunQuery's own report of
    // the failed statement.
    ASSERT_EQ(log().size(), 2);
    EXPECT_EQ(log()[0], u"ZTRATA SPOJENI S DB!"_s);
    EXPECT_TRUE(ConnectionLost);  // by the data module's lost-connection event
    // Cleared so that the check two lines below shows that IsLostConnectionError merely inspects
    // the text and does not set the flag itself.
    ConnectionLost = false;
    EXPECT_TRUE(IsLostConnectionError(log()[1]));
    EXPECT_FALSE(ConnectionLost);

    // The next one connects again first (the data module's after-connect work included) and runs.
    EXPECT_TRUE(RunQuery(q));
    EXPECT_TRUE(conn->DB.Connected());
    EXPECT_NE(conn->DB.ServerProcessId(), before);
    // The refresh timer and UnicodeFlag are results of the after-connect work; a bare reconnect of
    // the session would leave them unset.
    EXPECT_TRUE(conn->tmRefresh.isActive());
    EXPECT_EQ(UnicodeFlag, u"1"_s);
    EXPECT_EQ(log().size(), 2);
}

TEST_F(RunQueryDb, TheLayersLostConnectionErrorIsRecognised)
{
    db->exec("select pg_terminate_backend(" + std::to_string(conn->DB.ServerProcessId()) + ")");
    ora::TOraQuery q(&conn->DB);
    q.SetSQLText(u"select 1 from dual"_s);
    QString message;
    try {
        // Opened directly and not through RunQuery, so that the exception itself reaches the test
        // and can be examined both as an object and by its text.
        q.Open();
    } catch (const ora::EDatabaseError& e) {
        message = e.message();
        EXPECT_TRUE(IsLostConnection(e));
    }
    // Also fails when Open did not throw at all, since message is then still empty.
    ASSERT_FALSE(message.isEmpty());
    ConnectionLost = false;
    EXPECT_TRUE(IsLostConnectionError(message)) << message.toStdString();
    EXPECT_FALSE(ConnectionLost);

    // A refused reconnect is a lost connection too.
    conn->DB.Disconnect();
    // With the session closed, Open has to connect first, and this flag makes that connect fail
    // with the refusal text.
    AllowConnect = false;
    try {
        q.Open();
        ADD_FAILURE() << "connected while connecting is refused";
    } catch (const ora::EDatabaseError& e) {
        EXPECT_TRUE(IsLostConnection(e));
        EXPECT_EQ(e.message(), QString::fromUtf16(kReconnectRefused));
    }
    // A global, so it is put back for whatever connects next.
    AllowConnect = true;
}

TEST_F(RunQueryDb, AConnectErrorIsTheFailureOfTheCall)
{
    conn->DB.Disconnect();
    AllowConnect = false;
    ora::TOraQuery q(&conn->DB);
    q.SetSQLText(u"select 1 from dual"_s);
    EXPECT_FALSE(RunQuery(q, false, true, u"Dotaz"_s));
    EXPECT_FALSE(conn->DB.Connected());
    // A single entry: here RunQuery reports the connect error as the failure of the statement, and
    // no line about a lost connection precedes it.
    ASSERT_EQ(log().size(), 1);
    EXPECT_EQ(log()[0], u"Dotaz  (viz soubor "_s + dumpPath()
                            + u"): Pokus o znovupripojeni k databazi (ztrata spojeni)."_s);
    // The text is in lower case because it was set directly and did not go through PrepareSql.
    EXPECT_EQ(readFile(dumpPath()), u"select 1 from dual\r\n;\r\n"_s);
}

// A session of the test login whose connects leave it unconnected the first Refusals times.
struct FlakySession {
    // With refusals = 1 the first connect raises connects to 1, takes left to 0 and is dropped
    // again; the second raises connects to 2 and stays.
    explicit FlakySession(int refusals) : left(refusals)
    {
        s.SetUsername(QString::fromLatin1(kLogin).toUpper());
        s.SetPassword(QString::fromLatin1(kPassword));
        s.SetServer(QString::fromStdString(gService));
        // The handler keeps this, so the object has to stay where it was constructed.
        s.AfterConnect = [this](ora::TOraSession& x) {
            ++connects;
            if (left > 0) {
                --left;
                // Disconnecting inside the handler imitates a connect that raises no error and yet
                // leaves the session closed, which is a different path from a connect that throws.
                x.Disconnect();
            }
        };
    }
    ora::TOraSession s;
    int left;
    int connects = 0;
};

TEST_F(RunQueryDb, WithoutADisplayAReconnectThatDoesNotTakeIsLoggedAndFails)
{
    FlakySession f(1);
    ora::TOraQuery q(&f.s);
    q.SetSQLText(u"select 1 from dual"_s);
    EXPECT_FALSE(RunQuery(q, false, false, u"Dotaz"_s));
    EXPECT_EQ(f.connects, 1);  // asked nobody, tried once
    ASSERT_EQ(log().size(), 1);
    EXPECT_EQ(log()[0], u"Dotaz  (viz soubor "_s + dumpPath() + u"): "_s
                            + QString::fromUtf16(kReconnectFailed));
}

TEST_F(RunQueryDb, WithADisplayTheUserIsAskedAndAnoTriesAgain)
{
    // Makes RunQuery take the path with a window, which the test answers through the queued click.
    ForceCanShowWindows(1);
    FlakySession f(1);
    ora::TOraQuery q(&f.s);
    q.SetSQLText(u"select 1 from dual"_s);
    answerWith(&TZprava::bOK);
    EXPECT_TRUE(RunQuery(q));
    // One connect was dropped and one held; the question came between them, exactly once.
    EXPECT_EQ(f.connects, 2);
    EXPECT_EQ(asked, QStringList{QString::fromUtf16(kReconnectQuestion) + u" ? "_s});
    EXPECT_TRUE(f.s.Connected());
}

TEST_F(RunQueryDb, WithADisplayNeEndsTheProgramWithCode77)
{
    // This style starts the test program afresh for the child process instead of going on in a
    // fork, which would share the open database connection and any threads with the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ForceCanShowWindows(1);
            FlakySession f(1);
            ora::TOraQuery q(&f.s);
            q.SetSQLText(u"select 1 from dual"_s);
            answerWith(&TZprava::bCancel);
            RunQuery(q);
        },
        ::testing::ExitedWithCode(77), "");
}

// --- the character-set check of the data module -------------------------------------------------

TEST_F(RunQueryDb, AFailingCharacterSetQueryIsDumpedAndReportedAndCountsAsNotUnicode)
{
    // A database of its own, because the revoke below would otherwise spoil the character-set
    // check for the other tests of the suite.
    TestDb broken("runquery_nls");
    broken.exec("revoke select on compat.\"v$nls_parameters\" from lumo_users");
    // The session must be closed before its server is changed, so that the Connect below really
    // goes to the other database.
    conn->DB.Disconnect();
    conn->DB.SetServer(QString::fromStdString(broken.service()));
    // Emptied so that the 0 checked below can come only from this connect.
    UnicodeFlag.clear();
    conn->DB.Connect();
    EXPECT_TRUE(conn->DB.Connected());
    // The failed query does not undo the connect; the session stays usable and is merely taken as
    // not Unicode.
    EXPECT_EQ(UnicodeFlag, u"0"_s);
    EXPECT_EQ(readFile(dumpPath()), QString::fromUtf16(kCharsetSql) + u"\r\n;\r\n"_s);
    ASSERT_EQ(log().size(), 1);
    EXPECT_TRUE(log()[0].startsWith(u"Chyba  (viz soubor "_s + dumpPath() + u"): "_s))
        << log()[0].toStdString();
    // The session lets go of the database before broken goes out of scope.
    conn->DB.Disconnect();
}

// --- posting and reading the new key ------------------------------------------------------------

TEST_F(RunQueryDb, PostAndReadIdGivesTheKeyTheDatabaseAssignedToThisRow)
{
    // A row with a higher key that another session wrote: the largest key is not ours.
    asOwner("insert into stdowner.har (harid, enum) values (1000, 'JINY')");
    ::TOraQuery q(&conn->DB);
    setDialect(q, u"select harid, enum, skr from har where enum = \"AKADSEM\""_s);
    ASSERT_TRUE(RunQuery(q));
    q.Insert();
    q.FieldByName(u"ENUM"_s).SetAsString(u"AKADSEM"_s);
    q.FieldByName(u"SKR"_s).SetAsInteger(2024);
    QStringList errors;
    // The condition limits the search for the key to rows of this kind, so the foreign row with
    // key 1000 cannot be taken for the new one.
    const int id =
        PostAndReadId(q, u"HAR"_s, u"HARID"_s, u"where enum = 'AKADSEM'"_s, false, &errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_GT(id, 0);
    EXPECT_NE(id, 1000);
    EXPECT_EQ(db->exec("select harid from stdowner.har where enum = 'AKADSEM'"),
              std::to_string(id));

    // Editing gives the row's own key.
    q.Edit();
    q.FieldByName(u"SKR"_s).SetAsInteger(2025);
    // An edited row already holds its key, so no condition is needed and the result must equal the
    // id from the insert.
    EXPECT_EQ(PostAndReadId(q, u"HAR"_s, u"HARID"_s, QString(), false, &errors), id);
    EXPECT_EQ(db->exec("select skr from stdowner.har where harid = " + std::to_string(id)), "2025");
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(RunQueryDb, PostAndReadIdOfAKeyThatCannotBeReadIsAFailure)
{
    ::TOraQuery q(&conn->DB);
    setDialect(q, u"select id, popis from rq_bezklice"_s);
    ASSERT_TRUE(RunQuery(q));
    q.Insert();
    q.FieldByName(u"POPIS"_s).SetAsString(u"bez klíče"_s);
    QStringList errors;
    // The post itself goes through, but the id of the new row is null. That counts as a failure
    // with -1, not as a key of 0.
    EXPECT_EQ(PostAndReadId(q, u"RQ_BEZKLICE"_s, u"ID"_s, QString(), false, &errors), -1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(u"Chyba při zjišťování ID nového záznamu (RQ_BEZKLICE): "_s))
        << errors[0].toStdString();
    // Without a list it is a message.
    q.Insert();
    q.FieldByName(u"POPIS"_s).SetAsString(u"druhý"_s);
    // This time the key column does not exist at all; the result is the same -1, with the report
    // going to the log for want of a list.
    EXPECT_EQ(PostAndReadId(q, u"RQ_BEZKLICE"_s, u"NENI"_s, QString(), false), -1);
    ASSERT_EQ(log().size(), 1);
    EXPECT_TRUE(log()[0].startsWith(u"Chyba při zjišťování ID nového záznamu (RQ_BEZKLICE): "_s));
}

TEST_F(RunQueryDb, PostAndReadIdOnHarIgnoresARowChangedMeanwhile)
{
    asOwner("insert into stdowner.har (harid, enum, skr) values (7, 'AKADSEM', 2024)");
    asOwner("insert into stdowner.rq_osoba (id, jmeno) values (7, 'Původní')");
    struct Case {
        const char* table;
        const char* sql;
        const char* key;
        const char* field;
        int expected;
    };
    // Both tables go through the same steps with the same key 7. For HAR the vanished row is
    // passed over and the key still returned; for the other table it is an error.
    const Case cases[] = {
        {"HAR", "select harid, skr from har", "HARID", "SKR", 7},
        {"RQ_OSOBA", "select id, jmeno from rq_osoba", "ID", "JMENO", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        ::TOraQuery q(&conn->DB);
        setDialect(q, QString::fromLatin1(c.sql));
        ASSERT_TRUE(RunQuery(q));
        q.Edit();
        // One text serves both columns, the number SKR and the name JMENO.
        q.FieldByName(QString::fromLatin1(c.field)).SetValue(u"2030"_s);
        // Somebody deletes the row before the post.
        asOwner(std::string("delete from stdowner.") + c.table);
        QStringList errors;
        EXPECT_EQ(PostAndReadId(q, QString::fromLatin1(c.table), QString::fromLatin1(c.key),
                                QString(), false, &errors),
                  c.expected);
        if (c.expected < 0) {
            // The update finds no row to change, and the layer's message is passed on after the
            // usual prefix.
            EXPECT_EQ(errors, QStringList{u"Chyba: Record/Key deleted."_s});
            EXPECT_EQ(q.State(), ora::DataSetState::Browse);  // the edit is cancelled
        } else {
            EXPECT_TRUE(errors.isEmpty());
        }
    }
}

TEST_F(RunQueryDb, PostAndReadIdReadsTheVerdictOfThePersonalIdCheck)
{
    // The check fires on updates, so a row has to exist before it can be edited.
    asOwner("insert into stdowner.rq_osobni (id, zprava) values (1, 'nic')");
    // Inputs first (the session's setting, the failHard argument and the text to store), then what
    // is expected: the result, the report and the state the query is left in.
    struct Case {
        const char* what;
        bool personalIdSessions;
        bool failHard;
        QString message;
        int expected;
        QString report;
        ora::DataSetState after;
    };
    // The report is the part between the marker with its colon and the next ORA- code, so this
    // text gives "Osobě bylo přiděleno číslo osoby 4711"; the leading x and the tail from
    // ORA-20001 are dropped.
    const QString assigned = u"x #WhoIs#: Osobě bylo přiděleno číslo osoby 4711 ORA-20001: konec"_s;
    const QString e001 = u"#WhoIs#: [E-001] duplicita ORA-20002"_s;
    const QString other = u"#WhoIs#: Jiná potíž s osobou ORA-20003"_s;
    // Results -1000 and -100 leave the row in editing, while -1 cancels the edit. With the check
    // off the marker has no meaning: the whole text is reported and failHard makes no difference.
    const Case cases[] = {
        {"number assigned", true, false, assigned, -1000,
         u"Chyba: Osobě bylo přiděleno číslo osoby 4711"_s, ora::DataSetState::Edit},
        {"E-001", true, false, e001, -1000, u"Chyba: [E-001] duplicita"_s, ora::DataSetState::Edit},
        {"other, fail hard", true, true, other, -100, u"Chyba: Jiná potíž s osobou"_s,
         ora::DataSetState::Edit},
        {"other", true, false, other, -1, u"Chyba: Jiná potíž s osobou"_s,
         ora::DataSetState::Browse},
        {"check off", false, true, assigned, -1, u"Chyba: "_s + assigned,
         ora::DataSetState::Browse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PersonalIdSessions = c.personalIdSessions;
        ::TOraQuery q(&conn->DB);
        setDialect(q, u"select id, zprava from rq_osobni"_s);
        ASSERT_TRUE(RunQuery(q));
        q.Edit();
        q.FieldByName(u"ZPRAVA"_s).SetAsString(c.message);
        QStringList errors;
        EXPECT_EQ(PostAndReadId(q, u"RQ_OSOBNI"_s, u"ID"_s, QString(), c.failHard, &errors),
                  c.expected);
        EXPECT_EQ(errors, QStringList{c.report});
        EXPECT_EQ(q.State(), c.after);
    }
}

// --- RETURNING ----------------------------------------------------------------------------------

TEST_F(RunQueryDb, ExecReturningGivesTheColumnAndLeavesTheQueryAsItWas)
{
    ::TOraQuery q(&conn->DB);
    // The key is inserted as 0 and expected back above 0, so the value must come from the database
    // and not from the statement.
    setDialect(q, u"insert into har (harid, enum, skr)\nvalues (0, :enum, 2024)"_s);
    // Switched away from the value a fresh query has, so that the check after the call can tell a
    // restored setting from a default one.
    q.SetParamCheck(false);
    q.Params()
        .CreateParam(ora::DataType::String, u"ENUM"_s, ora::ParamDirection::Input)
        .SetAsString(u"ZKOUSKY"_s);
    const QStringList before = q.SQL();
    QStringList errors;
    const int id = ExecReturning(q, u"HARID"_s, &errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_GT(id, 0);
    EXPECT_EQ(db->exec("select harid from stdowner.har where enum = 'ZKOUSKY'"),
              std::to_string(id));
    // The returning clause and its output parameter exist only during the call. Text, setting and
    // the caller's own parameter must be as before, or a second run of the query would go wrong.
    EXPECT_EQ(q.SQL(), before);
    EXPECT_FALSE(q.ParamCheck());
    EXPECT_EQ(q.Params().FindParam(u"HARID"_s), nullptr);
    ASSERT_NE(q.Params().FindParam(u"ENUM"_s), nullptr);
}

TEST_F(RunQueryDb, ExecReturningThatFailsDumpsTheTextAndGivesMinusOne)
{
    ::TOraQuery q(&conn->DB);
    // The table has no column NENI, so it is the added returning clause that makes this statement
    // fail.
    setDialect(q, u"update rq_osoba set jmeno = :jmeno where id = 1"_s);
    q.ParamByName(u"JMENO"_s).SetAsString(u"O'Neill"_s);
    QStringList errors;
    EXPECT_EQ(ExecReturning(q, u"NENI"_s, &errors), -1);
    ASSERT_EQ(errors.size(), 1);
    // The break after Chyba is a CR LF here, where RunQuery puts two spaces.
    EXPECT_TRUE(errors[0].startsWith(u"Chyba\r\n(viz soubor "_s + dumpPath() + u"): "_s))
        << errors[0].toStdString();
    // Only the text, as it ran, without the values.
    EXPECT_EQ(
        readFile(dumpPath()),
        u"UPDATE RQ_OSOBA SET JMENO = :JMENO WHERE ID = 1\r\nreturning NENI into :NENI\r\n"_s);
    // The cleanup happens on failure too: the added second line is gone again.
    EXPECT_EQ(q.SQL().size(), 1);
    EXPECT_TRUE(q.ParamCheck());
    EXPECT_EQ(q.Params().FindParam(u"NENI"_s), nullptr);
    EXPECT_TRUE(log().isEmpty()) << log().join(u'|').toStdString();
}

// --- sequences, the server time, transactions ---------------------------------------------------

TEST_F(RunQueryDb, NextSequenceCountsOnAndClosesTheQuery)
{
    // Without a query of the caller's, the function manages with its own. The first number is not
    // fixed, since the sequence lives as long as the suite.
    const int first = NextSequence(nullptr, u"rq_gen"_s);
    EXPECT_GT(first, 0);
    ::TOraQuery q(&conn->DB);
    q.SetSQLText(u"select 1 from dual"_s);
    q.Open();
    // The query was open with another statement; its text is replaced and it is closed again. The
    // name in the other letter case reaches the same sequence, hence first + 1.
    EXPECT_EQ(NextSequence(&q, u"RQ_GEN"_s), first + 1);
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(q.SQLText(), u"Select RQ_GEN.NextVal GEN from DUAL"_s);
    EXPECT_TRUE(log().isEmpty()) << log().join(u'|').toStdString();
}

TEST_F(RunQueryDb, NextSequenceOfAMissingSequenceIsMinusOneAndTheMessage)
{
    const QString prefix = u"Chyba při získávání kódu z generátoru: "_s;
    // Reported as a message.
    EXPECT_EQ(NextSequence(nullptr, u"NENI_GEN"_s, nullptr, true), -1);
    ASSERT_EQ(log().size(), 1);
    EXPECT_TRUE(log()[0].startsWith(prefix)) << log()[0].toStdString();
    EXPECT_TRUE(log()[0].toLower().contains(u"neni_gen"_s)) << log()[0].toStdString();
    // Collected in the list instead.
    ::TOraQuery q(&conn->DB);
    QStringList errors;
    // With a list given the message goes there, and the log keeps the single entry from the first
    // call.
    EXPECT_EQ(NextSequence(&q, u"NENI_GEN"_s, &errors, false), -1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(prefix));
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(log().size(), 1);
    // Neither: silent.
    EXPECT_EQ(NextSequence(nullptr, u"NENI_GEN"_s, nullptr, false), -1);
    EXPECT_EQ(log().size(), 1);
}

TEST_F(RunQueryDb, ServerNowIsTheServersTimeAndItsErrorsReachTheCaller)
{
    const QDateTime now = ServerNow();
    // A minute of tolerance covers the time of the call and a small difference between the two
    // clocks.
    EXPECT_LT(std::abs(now.secsTo(QDateTime::currentDateTime())), 60);
    // Without a data module and without DbSession there is no session to ask.
    TConn* const saved = Conn;
    Conn = nullptr;
    DbSession = nullptr;
    // Unlike RunQuery, which answers with false and a report, this call lets the exception
    // through.
    EXPECT_THROW(ServerNow(), ora::EDatabaseError);
    // Both globals are restored, as the fixture's teardown and the following tests work with them.
    Conn = saved;
    DbSession = &conn->DB;
}

TEST_F(RunQueryDb, TheTransactionCallsActOnTheSessionAndPassErrorsOn)
{
    ::TOraQuery ins(&conn->DB);
    SessionStartTransaction();
    // The refused second start must leave the first transaction open, because the insert and the
    // rollback below rely on it.
    EXPECT_THROW(SessionStartTransaction(), ora::EDatabaseError);
    setDialect(ins, u"insert into rq_osoba (id, jmeno) values (1, \"Zpět\")"_s);
    ASSERT_TRUE(RunQuery(ins, true));
    SessionRollback();
    // Counted over the separate connection db, which sees committed rows only.
    EXPECT_EQ(db->exec("select count(*) from stdowner.rq_osoba"), "0");

    SessionStartTransaction();
    // The same prepared query runs again; the rollback removed id 1, so the key is free.
    ASSERT_TRUE(RunQuery(ins, true));
    EXPECT_EQ(db->exec("select count(*) from stdowner.rq_osoba"), "0");  // not yet visible
    SessionCommit();
    EXPECT_EQ(db->exec("select count(*) from stdowner.rq_osoba"), "1");

    // No program session at all: neither a data module nor DbSession.
    TConn* const saved = Conn;
    Conn = nullptr;
    DbSession = nullptr;
    EXPECT_THROW(SessionCommit(), ora::EDatabaseError);
    Conn = saved;
}

// --- the program's query ------------------------------------------------------------------------

TEST_F(RunQueryDb, TheProgramsQueryTellsItsGridOfOpeningAndClosing)
{
    std::vector<std::pair<char, TDBGrid*>> seen;
    // The hooks are global and hold a reference to the local seen, so they have to be cleared
    // before the test returns.
    QueryGridHooks().BeforeOpen = [&](TDBGrid& g) { seen.emplace_back('o', &g); };
    QueryGridHooks().BeforeClose = [&](TDBGrid& g) { seen.emplace_back('c', &g); };
    ::TOraQuery q(&conn->DB);
    q.SetSQLText(u"select 1 from dual"_s);
    ASSERT_TRUE(RunQuery(q));  // no grid yet
    q.Close();
    EXPECT_TRUE(seen.empty());

    {
        TDBGrid grid;
        q.SetParentDBGrid(&grid, &grid);
        ASSERT_TRUE(RunQuery(q));
        q.Close();
        q.Close();  // closing a closed query is no event
        // One opening and one closing: the second Close adds nothing.
        const std::vector<std::pair<char, TDBGrid*>> expected{{'o', &grid}, {'c', &grid}};
        EXPECT_EQ(seen, expected);
    }
    // a grid that is gone is forgotten
    EXPECT_EQ(q.ParentDBGrid(), nullptr);
    ASSERT_TRUE(RunQuery(q));
    q.Close();
    // Still the two events from the block above; opening and closing after the grid is gone calls
    // no hook.
    EXPECT_EQ(seen.size(), 2u);
    QueryGridHooks() = {};
}

}  // namespace
