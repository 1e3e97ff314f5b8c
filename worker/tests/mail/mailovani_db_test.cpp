// The mail data module on the server, through the database's mail package: what the package
// receives, what a refused mail leaves, the mail inside the request's transaction (the queue pass
// included), and the developer copies.

#include "tests/support/foundation/DbTest.h"
#include "worker/tests/PassTestSupport.h"

#include "worker/mail/_Mailovani.h"

#include "foundation/session/_InitSession.h"
#include "foundation/session/_RunQuery.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <memory>
#include <stdexcept>

using namespace lumo;
using namespace lumo::test;
using namespace Qt::StringLiterals;

namespace {

// Sends mails through TMaily against a live PostgreSQL test database and compares what was
// recorded in stdowner.mail_sent with what was passed in. Two sessions are at work: the mails go
// out over conn, while db does the reading, so last() and mails() show a row once conn has
// committed it. SetUp() empties the table and resets the global login and developer settings
// before it builds maily on conn. Most tests then call sendToOne() and check its result,
// ChybaMailu, the last log line and the recorded row. The queue test brings its own connection in
// a PassRig and puts a second TMaily on it.
constexpr const char* kLogin = "mail_user";
constexpr const char* kPassword = "mail-heslo";

// Fixture that gives each test an empty mail_sent table, known globals and a TMaily on a fresh
// connect(). The counts and the newest-row lookups in the tests rely on that empty start.
class MailDb : public WorkerDbTest<MailDb> {
public:
    static constexpr DbSuite kSuite{"mailovani", kLogin, kPassword};

protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the next line already uses db.
        DbTest::SetUp();
        db->exec("TRUNCATE stdowner.mail_sent");
        // The apostrophe is deliberate: a login pasted into SQL text between quotes would break
        // the statement, while a bound one arrives unchanged. The login, the developer settings
        // and DebugMode are globals that some tests change, so they are set again here for every
        // test.
        LoginUser = u"o'hara"_s;
        DeveloperLogin.clear();
        DeveloperFolder.clear();
        DebugMode = false;
        connect();
        // maily takes the address of conn->DB, so connect() must come before this line.
        maily = std::make_unique<TMaily>(&conn->DB);
    }
    void TearDown() override
    {
        // maily was built on the address of conn->DB, so it is released before the base class
        // tears down.
        maily.reset();
        DbTest::TearDown();
    }

    // A mail of "vysledek_kontrol" to one person without an address.
    bool sendToOne(const QStringList& tags, const QStringList& values,
                   const QString& templateName = u"vysledek_kontrol"_s,
                   const QString& sender = u"-1"_s, const QString& faculty = u"11210"_s)
    {
        // The null QString is the missing address that pairs with the one person id. The four
        // nullptr arguments leave out the optional recipient lists, so a test that needs study ids
        // or teachers builds a TTemplateMail and calls Send() instead.
        return maily->SendMailNG(sender, u"o'neil@example.cz"_s, faculty, u"lumo"_s, templateName,
                                 {u"12345"_s}, {QString()}, nullptr, nullptr, nullptr, nullptr,
                                 tags, values);
    }
    // A value of the last mail recorded (committed ones only).
    std::string last(const std::string& expression)
    {
        // The expression is inserted as raw SQL, so callers can combine several columns into one
        // string and compare them at once. The highest mail_id counts as the newest mail.
        return db->exec("SELECT " + expression
                        + " FROM stdowner.mail_sent ORDER BY mail_id DESC LIMIT 1");
    }
    std::string mails() { return db->exec("SELECT count(*) FROM stdowner.mail_sent"); }
    // The files of the test's folder whose names start with Prefix.
    QStringList filesStartingWith(const QString& prefix) const
    {
        QStringList found;
        // The search goes into subfolders, so it also finds files in the developer folder that a
        // test creates below tmp.
        QDirIterator it(tmp.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (it.fileName().startsWith(prefix))
                found << it.filePath();
        }
        return found;
    }

    std::unique_ptr<TMaily> maily;
};

// --- what the package receives --------------------------------------------------------------------

TEST_F(MailDb, EveryValueArrivesAsItWasGiven)
{
    // The values are chosen to upset SQL built as text: apostrophes, a line break, double quotes,
    // the marker-like words ZAVINAC and #JA, and a text far longer than a usual column or literal
    // limit.
    const QString quoted = u"Předmět 'Úvod' nelze zapsat"_s;
    const QString lines = u"řádek 1\r\nřádek 2 ZAVINAC #JA \"x\""_s;
    const QString longText = QString(40000, u'ř') + u"'konec"_s;
    ASSERT_TRUE(sendToOne({u"<den>"_s, u"<err_text>"_s, u"<err_atext>"_s, u"<kdotobyl>"_s},
                          {u"13.05.2024"_s, quoted, lines, longText}));
    EXPECT_FALSE(maily->ChybaMailu);

    EXPECT_EQ(mails(), "1");
    // concat_ws leaves out NULL arguments, so a column that arrived as NULL would shorten the
    // string and fail the comparison. It would not show up as an empty field.
    EXPECT_EQ(
        last("concat_ws('|', kind, template, application, faculty, sender, sender_email, login,"
             " array_to_string(tags, ','), priority)"),
        "prijemce|vysledek_kontrol|lumo|11210|-1|o'neil@example.cz|o'hara"
        "|<den>,<err_text>,<err_atext>,<kdotobyl>|3");
    EXPECT_EQ(last("tag_values[2]"), quoted.toStdString());
    EXPECT_EQ(last("tag_values[3]"), lines.toStdString());
    // The long text is compared inside the database, which answers with "t", so a failure does not
    // print 40,000 characters. The apostrophe is doubled here because this check, unlike the mail
    // itself, writes the text as an SQL literal.
    EXPECT_EQ(
        last("tag_values[4] = '" + QString(longText).replace(u"'"_s, u"''"_s).toStdString() + "'"),
        "t");
    // 40,000 letters plus the six characters of 'konec, apostrophe included, make 40,006. length()
    // counts characters, so the two-byte UTF-8 form of the letter does not change the number.
    EXPECT_EQ(last("length(tag_values[4])"), "40006");
    EXPECT_EQ(last("cardinality(tag_values)"), "4");
}

TEST_F(MailDb, OneRecipientWithAnEmptyAddressGivesANullAddressAndThePersonId)
{
    ASSERT_TRUE(sendToOne({u"<den>"_s}, {u"13.05.2024"_s}));
    // The list keeps one element although the address is missing, so its position still matches
    // the person id. The boolean reads "true" here because || turns it into text; selected alone
    // it would come back as "t".
    EXPECT_EQ(last("cardinality(recipient_mail) || '|' || (recipient_mail[1] IS NULL)"), "1|true");
    EXPECT_EQ(last("array_to_string(recipient_oident, ',', '-')"), "12345");
}

TEST_F(MailDb, WithoutTeachersThePackageGetsAnEmptyTeacherList)
{
    // The recorded string is the length of the teacher list and its first element, with "-" for
    // NULL or for no element. A missing list and an empty one both give "0|-", while a list with
    // one empty line keeps that line and gives "1|-".
    struct {
        const char* name;
        std::optional<QStringList> teachers;
        const char* recorded;  // cardinality and first element of recipient_ucit
    } cases[] = {
        {"no teacher list", std::nullopt, "0|-"},
        {"an empty teacher list", QStringList{}, "0|-"},
        {"one empty teacher line", QStringList{QString()}, "1|-"},
        {"a teacher", QStringList{u"U77"_s}, "1|U77"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTemplateMail m;
        m.faculty = u"11210"_s;
        m.templateName = u"odhlaseni_student"_s;
        AddPersonRecipient(m, u"501"_s, u"9001"_s);
        m.teacherCodes = c.teachers;
        m.tags = TermRemovalStudentTags({});
        ASSERT_TRUE(maily->Send(m));
        EXPECT_EQ(last("cardinality(recipient_ucit) || '|' || COALESCE(recipient_ucit[1], '-')"),
                  c.recorded);
        // The study id passed to AddPersonRecipient() arrives as 9001. The two zeros after the bar
        // are the lengths of the uident and uwebid lists, written without a separator.
        EXPECT_EQ(last("array_to_string(recipient_sident, ',', '-') || '|' ||"
                       " cardinality(recipient_uident) || cardinality(recipient_uwebid)"),
                  "9001|00");
        EXPECT_EQ(last("sender || '|' || faculty"), "-1|11210");
    }
}

TEST_F(MailDb, SenderKeyAndFacultyAreNumbersOrTheMailIsNotSent)
{
    // A null sender key and a null faculty both become -1. The second mail shows that a minus sign
    // is kept and surrounding blanks are dropped: " 11210 " is recorded as 11210.
    ASSERT_TRUE(sendToOne({}, {}, u"vysledek_kontrol"_s, QString(), QString()));
    EXPECT_EQ(last("sender || '|' || faculty"), "-1|-1");
    ASSERT_TRUE(sendToOne({}, {}, u"vysledek_kontrol"_s, u"-11210"_s, u" 11210 "_s));
    EXPECT_EQ(last("sender || '|' || faculty"), "-11210|11210");

    // Each case spoils one of the two numbers and leaves the other valid, so the log line shows
    // which argument was refused.
    struct {
        const char16_t* sender;
        const char16_t* faculty;
        const char16_t* logged;
    } refused[] = {
        {u"-1); commit; --", u"11210", u"-1); commit; --"},
        {u"-1", u"11210 or 1=1", u"11210 or 1=1"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(QString::fromUtf16(r.logged).toStdString());
        EXPECT_FALSE(sendToOne({}, {}, u"vysledek_kontrol"_s, QString::fromUtf16(r.sender),
                               QString::fromUtf16(r.faculty)));
        EXPECT_TRUE(maily->ChybaMailu);
        EXPECT_EQ(log().last(), u"Nastala chyba: E-mail nebyl odeslán, není to číslo: "_s
                                    + QString::fromUtf16(r.logged));
    }
    // The two mails are the accepted ones from the start of the test; the refused calls added no
    // row.
    EXPECT_EQ(mails(), "2");
}

TEST_F(MailDb, TagsWithoutTheirValuesAreNotSent)
{
    // Two tags with one value are refused as a whole. The mail is not sent with the missing value
    // left blank, and the log line names the template so that the caller can be found.
    EXPECT_FALSE(sendToOne({u"<den>"_s, u"<err_text>"_s}, {u"13.05.2024"_s}));
    EXPECT_TRUE(maily->ChybaMailu);
    EXPECT_EQ(log().last(),
              u"Nastala chyba: E-mail nebyl odeslán, počet hodnot neodpovídá počtu značek: "
              u"vysledek_kontrol"_s);
    EXPECT_EQ(mails(), "0");
}

TEST_F(MailDb, TheCopyToOneRecipient)
{
    // The null sender key becomes -1 here as well. The prefix "KOPIE: " and the login in the
    // recorded row are not arguments of this call: the prefix comes with the copy itself and the
    // login from LoginUser.
    ASSERT_TRUE(maily->SendMailNG_Kopie(QString(), u"11210"_s, u"lumo"_s, u"vysledek_kontrol"_s,
                                        u"12345"_s, u"novak@example.cz"_s, u"9001"_s, {u"<den>"_s},
                                        {u"it's"_s}));
    EXPECT_EQ(last("concat_ws('|', kind, template, sender, faculty, subject_prefix, login,"
                   " array_to_string(recipient_oident, ','), array_to_string(recipient_mail, ','),"
                   " array_to_string(recipient_sident, ','), tag_values[1])"),
              "kopie|vysledek_kontrol|-1|11210|KOPIE: |o'hara|12345|novak@example.cz|9001|it's");
}

TEST_F(MailDb, TheWorkersTemplatesAreTheOnesThePackageKnows)
{
    // Pairs each template name constant with the function that builds its tags. The values can
    // stay empty, because the test compares the tag names and their order with the row in
    // mail_templates.
    struct {
        const char16_t* name;
        TMailTags tags;
    } templates[] = {
        {kCheckResultTemplate, CheckResultTags({}, {}, {}, {})},
        {kCheckResultWithdrawTemplate, CheckResultTags({}, {}, {}, {})},
        {kTermRemovalStudentTemplate, TermRemovalStudentTags({})},
        {kTermRemovalTeacherTemplate, TermRemovalTeacherTags({})},
        {kQueueMoveTemplate, QueueMoveTags({})},
    };
    for (const auto& t : templates) {
        const QString name = QString::fromUtf16(t.name);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(db->exec("SELECT array_to_string(tags, ',') FROM stdowner.mail_templates"
                           " WHERE template = '"
                           + name.toStdString() + "'"),
                  t.tags.tags.join(u',').toStdString());
        TTemplateMail m;
        m.templateName = name;
        AddPersonRecipient(m, u"12345"_s);
        m.tags = t.tags;
        // A matching tag list is not enough, so each template is also sent once. That gives the
        // five rows counted after the loop.
        EXPECT_TRUE(maily->Send(m));
    }
    EXPECT_EQ(mails(), "5");
}

// --- a refused mail -------------------------------------------------------------------------------

TEST_F(MailDb, AFailingPackageCallSetsTheErrorLogsItAndTheRequestGoesOn)
{
    // The transaction is opened explicitly so that the good mails and the failing one share it.
    // PostgreSQL refuses further statements in a transaction after an error unless the work goes
    // back to a savepoint, so the third mail can succeed only if the failure was contained.
    conn->DB.StartTransaction();
    ASSERT_TRUE(sendToOne({u"<den>"_s}, {u"1"_s}));
    EXPECT_FALSE(sendToOne({u"<den>"_s}, {u"2"_s}, u"neexistuje"_s));
    EXPECT_TRUE(maily->ChybaMailu);
    const QString line = log().last();
    EXPECT_TRUE(line.startsWith(u"Nastala chyba: "_s)) << line.toStdString();
    EXPECT_TRUE(line.contains(u"šablona \"neexistuje\" neexistuje"_s)) << line.toStdString();
    // the failure undid only itself: the transaction goes on and the next mail is sent
    EXPECT_TRUE(conn->DB.InTransaction());
    ASSERT_TRUE(sendToOne({u"<den>"_s}, {u"3"_s}));
    // ChybaMailu describes the latest mail: the failure set it and the next successful send
    // cleared it. A caller has to read it before sending again.
    EXPECT_FALSE(maily->ChybaMailu);
    conn->DB.Commit();
    // The gap in "1,3" is the refused second mail; the mails before and after it were committed
    // together.
    EXPECT_EQ(db->exec("SELECT string_agg(tag_values[1], ',' ORDER BY mail_id)"
                       " FROM stdowner.mail_sent"),
              "1,3");
}

TEST_F(MailDb, ThePackageRefusesAMailWithoutARecipient)
{
    // The second case has one line in each list, both empty, so it shows that a recipient is
    // judged by its content and not by the length of the lists.
    struct {
        const char* name;
        QStringList personIds;
        QStringList emails;
    } cases[] = {
        {"no recipient", {}, {}},
        {"neither a person nor an address", {QString()}, {QString()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(maily->SendMailNG(u"-1"_s, QString(), u"11210"_s, u"lumo"_s,
                                       u"vysledek_kontrol"_s, c.personIds, c.emails, nullptr,
                                       nullptr, nullptr, nullptr, {}, {}));
        EXPECT_TRUE(log().last().startsWith(u"Nastala chyba: "_s));
    }
    // an address alone is a recipient
    EXPECT_TRUE(maily->SendMailNG(u"-1"_s, QString(), u"11210"_s, u"lumo"_s, u"vysledek_kontrol"_s,
                                  {QString()}, {u"a@example.cz"_s}, nullptr, nullptr, nullptr,
                                  nullptr, {}, {}));
    EXPECT_EQ(mails(), "1");
}

// --- the mail in the request's transaction -------------------------------------------------------

TEST_F(MailDb, TheMailCommitsOrRollsBackWithTheRequest)
{
    // Both endings run through the same steps, so the final count depends on nothing but Commit()
    // or Rollback(). The table is emptied on each turn to keep the counts independent.
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "rolled back");
        db->exec("TRUNCATE stdowner.mail_sent");
        conn->DB.StartTransaction();
        ASSERT_TRUE(sendToOne({u"<den>"_s}, {u"x"_s}));
        // the block did not commit: the mail is the request's own until it ends
        EXPECT_TRUE(conn->DB.InTransaction());
        // The db session sees no row while the transaction is open, yet the query on conn just
        // below counts one. Together they show that the mail was written but not committed.
        EXPECT_EQ(mails(), "0");
        ::TOraQuery q(&conn->DB);
        q.SetSQLText(u"select count(*) from mail_sent"_s);
        q.Open();
        EXPECT_EQ(q.Fields(0).AsInteger(), 1);
        q.Close();
        if (commit)
            conn->DB.Commit();
        else
            conn->DB.Rollback();
        EXPECT_EQ(mails(), commit ? "1" : "0");
    }
}

TEST_F(MailDb, ARequestOfTheQueuePassMailsOnlyWhenItIsWrittenBack)
{
    ResetStudyData(*db);
    AddStudy(*db, 1, "55110", "S");
    PassRig rig(*db, kLogin, kPassword);
    // The mailer must sit on the connection of the pass. On the fixture's conn the mail would be
    // outside the transaction that the pass commits or rolls back, and the cases below would prove
    // nothing.
    TMaily passMaily(&rig.conn->DB);
    // An empty function takes the place of the generating step, so the pass finds just the request
    // that the test adds.
    rig.pass->generateWRequests = [] {};

    struct {
        const char* name;
        QChar state;       // the routine's state after its mail; null: none
        bool raise;        // the routine fails with an error of its own after its mail
        const char* kept;  // the request's state afterwards
        const char* sent;  // mails recorded
    } cases[] = {
        {"written back", u'K', false, "K", "1"},
        {"no state: rolled back, stays waiting", QChar(), false, "Z", "0"},
        {"an error after the mail: rolled back, written back E", QChar(), true, "E", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db->exec("TRUNCATE stdowner.mail_sent; DELETE FROM stdowner.pzapisk");
        AddRequest(*db, 1, 1, "A");
        bool mailed = false;
        // The same routine is installed for all requests. It captures this turn's case and the
        // mailed flag by reference, so it is installed anew on each turn.
        rig.pass->routines = AllRoutines([&](const CheckRequest& r, DispatchContext&) {
            TTemplateMail m;
            m.faculty = r.SFAK;
            m.templateName = QString::fromUtf16(kCheckResultTemplate);
            AddPersonRecipient(m, r.SOIDENT, QString::number(r.PKSIDENT));
            m.tags = CheckResultTags(u"13.05.2024"_s, u"chyba"_s, u"error"_s, u"STUDIJNI"_s);
            // The mail goes out before the routine throws or returns a state, so a later rollback
            // has a mail to undo.
            mailed = passMaily.Send(m);
            if (c.raise)
                throw std::runtime_error("the check failed after its mail");
            RoutineOutcome o;
            o.state = c.state;
            return o;
        });
        rig.pass->Run();
        // Sending worked in all three cases, so a count of "0" below comes from the rollback and
        // not from a refused mail.
        EXPECT_TRUE(mailed);
        EXPECT_EQ(StateOf(*db, 1), c.kept);
        EXPECT_EQ(mails(), c.sent);
        if (c.state == u'K') {
            EXPECT_EQ(last("concat_ws('|', faculty, array_to_string(recipient_oident, ','),"
                           " array_to_string(recipient_sident, ','))"),
                      "55110|100001|1");
        }
    }
}

// --- developer copies -----------------------------------------------------------------------------

TEST_F(MailDb, DeveloperCopiesAreWrittenOnlyIntoASetDeveloperFolder)
{
    // The trailing slash matters, because the file paths further down are made by plain
    // concatenation of folder and name.
    const QString folder = tmp.filePath(u"vyvoj/"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    // The login matches and the diagnostic mode is on, so the empty DeveloperFolder is the one
    // condition that holds back the files in the next steps.
    DeveloperLogin = LoginUser;
    DebugMode = true;

    // without a developer folder nothing is written anywhere, not even for a failing mail
    ASSERT_TRUE(sendToOne({u"<err_text>"_s}, {u"Novák Jan, rodné číslo 9001011234"_s}));
    EXPECT_FALSE(sendToOne({u"<den>"_s}, {u"x"_s}, u"neexistuje"_s));
    EXPECT_TRUE(filesStartingWith(u"mail"_s).isEmpty());
    EXPECT_TRUE(filesStartingWith(u"Skript"_s).isEmpty());

    DeveloperFolder = folder;
    ASSERT_TRUE(sendToOne({u"<err_text>"_s}, {u"Novák Jan, it's"_s}));
    const QString copy = fileText(folder + u"mail_lumo_vysledek_kontrol_11210.txt"_s);
    // The copy shows the bound values as assignments with SQL literals, so the apostrophe is
    // doubled in the file, although the mail itself carries the text as given.
    EXPECT_TRUE(copy.contains(u":HODNOTA1 := 'Novák Jan, it''s';"_s)) << copy.toStdString();
    EXPECT_TRUE(copy.contains(u"pkg_mailovani2.odesliMailSablonuPrijemcum(-1,:OD_EMAIL"_s));
    ASSERT_TRUE(maily->SendMailNG_Kopie(u"-1"_s, u"11210"_s, u"lumo"_s, u"frontapresun"_s,
                                        u"12345"_s, QString(), QString(), {}, {}));
    EXPECT_TRUE(QFile::exists(folder + u"mailKopie_lumo_frontapresun_11210.txt"_s));

    // the script of a failing mail in the diagnostic mode only
    DebugMode = false;
    // Skript.txt does not exist yet, because the earlier failing mail ran without a folder. Its
    // absence after this call is therefore due to DebugMode being off, and the same call with the
    // mode on creates it.
    EXPECT_FALSE(sendToOne({u"<den>"_s}, {u"x"_s}, u"neexistuje"_s));
    EXPECT_FALSE(QFile::exists(folder + u"Skript.txt"_s));
    DebugMode = true;
    EXPECT_FALSE(sendToOne({u"<den>"_s}, {u"x"_s}, u"neexistuje"_s));
    EXPECT_TRUE(fileText(folder + u"Skript.txt"_s).contains(u":SABLONA := 'neexistuje';"_s));

    // another login writes no copy
    QFile::remove(folder + u"mail_lumo_vysledek_kontrol_11210.txt"_s);
    LoginUser = u"JINY"_s;
    ASSERT_TRUE(sendToOne({u"<den>"_s}, {u"x"_s}));
    EXPECT_FALSE(QFile::exists(folder + u"mail_lumo_vysledek_kontrol_11210.txt"_s));
}

}  // namespace
