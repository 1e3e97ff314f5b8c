// Request types R, T, r and t on the database through the queue pass: a student who lacks a
// subject's prerequisite taken off the term, told by mail with the staff of the request, and put
// into the term's watch queue; the removal codes that tell nothing or fail; the watch queue's
// flag of a term with a waiting queue and its mails; the texts of the language table; the
// lower-case types that only report; and a failing queue write that takes the removal back.

#include "worker/checks/_TermRequisites.h"
#include "worker/tests/checks/CheckTestSupport.h"

#include "foundation/params/_params.h"
#include "worker/mail/_Mailovani.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace lumo;
using namespace lumo::test;
using namespace Qt::StringLiterals;

namespace {

// Seeds one database for the whole suite, runs the queue pass on it and compares what the pass
// leaves behind: request states, both report texts, sign-ups, watch rows, sent mails, log lines
// and window errors. A test first lays down its data with addStudent, then addWatchRow and
// addRequest as needed, and only then calls runPass, because the pass works on the requests it
// finds waiting. The readers such as watchRows, mails and report turn table contents into short
// strings, so one comparison covers row count, order and values. Sign-ups, watch rows and mails
// are emptied before each test, while the tests keep apart in the other tables by using study
// numbers and request ids of their own.
constexpr const char* kLogin = "check_t_user";
constexpr const char* kPassword = "check-t-heslo";

// MAT2 of faculty 55110 needs MAT1 (a prerequisite) and has exam term 500 and credit term 501 in
// 2024/1; term 500's faculty tells the staff: persons 2001 and 2002 hold employee codes there
// (2002 two of them), 2003 only at another faculty. The faculty shows the birth date and the year
// of study in the staff's mails. The removal procedure gives code 5 for study 9005 and fails for
// study 9000; the watch queue refuses rows of study 9009.
constexpr const char* kFixture = R"SQL(
INSERT INTO stdowner.povinn (povinn, vplatiod, vplatido, pnazev, panazev, pfakulta, vtyp, vsemzac,
                             vsempoc, pvyucovan) VALUES
  ('MAT1', '2000', '9999', 'Algebra', 'Algebra', '55110', 'ZK', '1', '1', 'V'),
  ('MAT2', '2000', '2019', 'Stará analýza', 'Old Analysis', '55210', 'ZK', '1', '1', 'V'),
  ('MAT2', '2020', '9999', 'Analýza', 'Analysis', '55110', 'ZK', '1', '1', 'V');
INSERT INTO stdowner.preq (povinn, reqpovinn, reqtyp, reqod, reqdo, reqproco) VALUES
  ('MAT2', 'MAT1', 'P', '2000', '9999', NULL);
INSERT INTO stdowner.zktermin (ztid, ztpovinn, ztskr, ztsem, zttyp, ztdatum, ztfakulta, ztdprihlas)
VALUES
  (500, 'MAT2', '2024', '1', 'K', timestamp '2025-01-15 09:30:00', '55110',
   timestamp '2025-01-10 12:00:00'),
  (501, 'MAT2', '2024', '1', 'Z', timestamp '2024-12-20 14:00:00', '55110',
   timestamp '2024-12-18 08:00:00');
INSERT INTO stdowner.osoba (oident, ojmeno, oprijmeni, odatnar, orodc) VALUES
  (1, 'Eva', 'Nová', timestamp '2001-03-04 00:00:00', NULL),
  (100042, 'Jan', 'Malý', NULL, '0502030000');
INSERT INTO stdowner.zam (kod, oident, fakulta) VALUES
  ('U01', 2001, '55110'), ('U02A', 2002, '55110'), ('U02B', 2002, '55110'),
  ('U03', 2003, '55210');
INSERT INTO stdowner.wconfig (cfak, cmodul, cname, clevel1, cvalue) VALUES
  ('55110', 'term_uc2', 'sloupecky', 'ROCNIK', '1'),
  ('55110', 'term_uc2', 'sloupecky', 'datnar', '1'),
  ('55110', 'term_uc2', 'sloupecky', 'obor', '0'),
  ('55210', 'term_uc2', 'sloupecky', 'druh', '1');
INSERT INTO stdowner.wlang (lfak, lmodul, lname, lvalue_cs, ldef_cs, lvalue_en, ldef_en) VALUES
  ('55110', 'term_st2', 'predfronta', NULL, ' Předfronta ', '', NULL),
  ('55110', 'term_st2', 'pomocna', '*EMPTY*', 'Pomocná', 'Auxiliary', NULL),
  ('55110', 'term_st2', 'radna', 'Řádná', NULL, NULL, 'Regular'),
  ('55210', 'term_st2', 'radna', 'Cizí', NULL, NULL, NULL);
CREATE OR REPLACE PROCEDURE stdowner.stud_zmen_termin(
  term numeric, typterm varchar, predm varchar, sem varchar, skr varchar, psident numeric,
  kdo varchar, kap numeric, termold numeric, semold varchar, ucitel varchar, codelat varchar,
  oident numeric, OUT vysledok numeric)
LANGUAGE plpgsql
SET search_path = compat, oracle, pg_catalog, stdowner, public
AS $$
BEGIN
  IF psident = 9005 THEN
    vysledok := 5;
  ELSIF psident = 9000 THEN
    RAISE EXCEPTION 'term procedure failed';
  ELSE
    vysledok := stdowner.stud_termin_odhlas(term, typterm, predm, sem, skr, psident, termold,
                                            codelat);
  END IF;
END
$$;
CREATE FUNCTION stdowner.t_refuse_watch() RETURNS trigger LANGUAGE plpgsql AS
$$ BEGIN
  IF NEW.zthcstudent = 9009 THEN RAISE EXCEPTION 'watch queue refused'; END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER t_refuse_watch BEFORE INSERT OR UPDATE ON stdowner.zktrmhlidacas
  FOR EACH ROW EXECUTE FUNCTION stdowner.t_refuse_watch();
)SQL";

// Two lifetimes meet here: kFixture is loaded once and shared, so a test that changes a shared
// table such as zam or wlang has to put it back itself. The state that the pass writes to
// sign-ups, watch rows and mails is reset in SetUp. A new test needs an unused study number and
// request id.
class TermRequisitesRequest : public CheckRequestDbTest<TermRequisitesRequest> {
public:
    static constexpr DbSuite kSuite{"check_t", kLogin, kPassword};

    // This static method hides the one of the base class, so the base setup runs only because it
    // is called here. It has to come first, since db is used on the next line.
    static void SetUpTestSuite()
    {
        CheckRequestDbTest::SetUpTestSuite();
        // The fixture holds decoys on purpose. MAT2 has two validity rows, so a 2024 request must
        // show "Analýza" (2020 to 9999) and not "Stará analýza" (2000 to 2019). Faculty 55210 has
        // its own "radna" text and its own column setting, and neither may reach a mail about a
        // term of 55110.
        db->exec(kFixture);
    }

protected:
    void SetUp() override
    {
        CheckRequestDbTest::SetUp();
        // The helper mails() reads the whole mail table and signedUp counts rows, so leftovers of
        // an earlier test would change their results. The procedure, the trigger and the fixture's
        // subjects and terms stay.
        db->exec("DELETE FROM stdowner.zktrmst; DELETE FROM stdowner.zktrmhlidacas;"
                 " TRUNCATE stdowner.mail_sent");
        UserOident = u"1003"_s;
        // With several faculties the sender key of a mail is the negated faculty, "-55110". The
        // type R test switches this off after SetUp and expects "-1" instead, so the value is set
        // again for each test.
        MultiFaculty = true;
        // The mailer gets a pointer to the rig's database connection, so it can only be built
        // after the base SetUp, and it is kept in a member to last for the whole test.
        maily = std::make_unique<TMaily>(&rig->conn->DB);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the mailer goes first, so it cannot outlive the connection it
        // was given.
        maily.reset();
        CheckRequestDbTest::TearDown();
    }

    // A study of faculty 55110 enrolled in MAT2 in 2024/1, signed up for term 500 and 501, that
    // passed MAT1 when Passed.
    void addStudent(int study, bool passed, const std::string& person = {})
    {
        AddStudy(*db, study, "55110", "S", "NULL", "sobor = 'MAT', sroc = 2");
        // Without a person the study keeps the number that the expectations show as 100000 plus
        // the study, so study 44 belongs to person 100044. A test names a person when it needs a
        // row of osoba with a name and a birth date or birth number.
        if (!person.empty())
            db->exec("UPDATE stdowner.studium SET soident = " + person
                     + " WHERE sident = " + std::to_string(study));
        AddExamRow(*db, {study, 1, "MAT2", "2024", "1", "ZK", "NULL", "NULL"});
        // The MAT1 row is the only difference between a student who meets the prerequisite of MAT2
        // and one who does not. It lies in 2023, the year before the enrolment in MAT2.
        if (passed)
            AddExamRow(*db, {study, 2, "MAT1", "2023", "1", "ZK", "S", "S"});
        // Both terms are filled so that a test can show that only the term of the request is
        // touched: type T on 500 must leave 501 alone, and type R on 501 must leave 500 alone.
        db->exec("INSERT INTO stdowner.zktrmst (ztid, sident) VALUES (500, " + std::to_string(study)
                 + "), (501, " + std::to_string(study) + ")");
    }
    // The mark steers what follows a failed check for types T and R. "T" removes and mails, "F"
    // also puts the student into the watch queue, and "f" stands for a term that already has a
    // waiting queue, where the row's flag changes and the queue mail replaces the removal mail.
    // The mail argument is the list of further recipients, separated by semicolons.
    void addRequest(int id, int study, const std::string& type, const std::string& mark,
                    const std::string& mail = "NULL", const std::string& year = "2024",
                    const std::string& semester = "1", int term = 500)
    {
        // The request is stored as waiting ("Z") first and gets its subject, term, mark and
        // recipients in a second statement. That is harmless here because the pass runs only after
        // both.
        AddRequest(*db, id, study, type, "Z", year, semester);
        db->exec("UPDATE stdowner.pzapisk SET pkpovinn = 'MAT2', pkterminid = "
                 + std::to_string(term) + ", pkznacka = " + Quoted(mark)
                 + ", pkmail = " + Quoted(mail) + " WHERE pkidzadosti = " + std::to_string(id));
    }
    // The deadline and time of 02.02.2020 and person 42 match neither the fixture's terms nor the
    // test's student. A row that the pass updates keeps that deadline and person, while a row it
    // inserts carries the term's own deadline and the student's person number, so watchRows can
    // tell the two apart. The text "NULL" as flag is stored as SQL NULL, which watchRows shows as
    // "-".
    void addWatchRow(int study, const std::string& flag, const std::string& type = "K",
                     int term = 500)
    {
        db->exec("INSERT INTO stdowner.zktrmhlidacas (zthctermin, zthcstudent, zthcpovinn,"
                 " zthcskr, zthcsem, zthctyp, zthcreq, zthcdokdy, zthcdt, zthcoident) VALUES ("
                 + std::to_string(term) + ", " + std::to_string(study) + ", 'MAT2', '2024', '1', "
                 + Quoted(type) + ", " + Quoted(flag)
                 + ", timestamp '2020-02-02 10:00:00', timestamp '2020-02-02 10:00:00', 42)");
    }
    // One call can settle several requests, as with studies 9005 and 9000, so tests with a table
    // of cases add all their requests first and run once. A result that cannot be saved ends the
    // pass early and leaves later requests waiting.
    void runPass()
    {
        CheckMode = u"0"_s;
        rig->pass->Run();
    }

    // "type flag deadline oident" of the study's watch rows, ";" between rows.
    std::string watchRows(int study)
    {
        // In PostgreSQL joining text with NULL gives NULL, and string_agg skips NULL, so without
        // the inner coalesce a row with no flag would vanish from the list. The outer one turns
        // "no rows" into an empty string, which the tests read as "not queued". Sorting by term
        // and type puts the "K" row before the "Z" row of the same term.
        return db->exec(
            "SELECT coalesce(string_agg(zthctermin || ' ' || zthctyp || ' '"
            " || coalesce(zthcreq, '-') || ' ' || to_char(zthcdokdy, 'DD.MM.YYYY HH24:MI') || ' '"
            " || coalesce(zthcoident::text, '-'), '; ' ORDER BY zthctermin, zthctyp), '')"
            " FROM stdowner.zktrmhlidacas WHERE zthcstudent = "
            + std::to_string(study));
    }
    // The count must be exactly one, so a student entered twice on the term fails the expectation
    // just like a missing one.
    bool signedUp(int study, int term = 500)
    {
        return db->exec("SELECT count(*) FROM stdowner.zktrmst WHERE ztid = " + std::to_string(term)
                        + " AND sident = " + std::to_string(study))
               == "1";
    }
    // The mails: "template:person:study:teacher codes", "|" between mails, in their order.
    std::string mails()
    {
        // Sorting by mail_id makes the order of sending part of the comparison. A mail to staff
        // reads "odhlaseni_ucitel:2001::U01", where the gap is the empty study; a mail to the
        // student reads "odhlaseni_student:100044:44:", where the teacher code is empty. No mails
        // at all give an empty string.
        return db->exec(
            "SELECT coalesce(string_agg(template || ':' || array_to_string("
            "recipient_oident, ',') || ':' || array_to_string(recipient_sident, ',', '')"
            " || ':' || array_to_string(recipient_ucit, ',', ''), '|' ORDER BY mail_id),"
            " '') FROM stdowner.mail_sent");
    }
    // The value of a tag of the mail to the person in the template.
    QString tagValue(const std::string& templateName, const std::string& person,
                     const std::string& tag)
    {
        // The names and the values of the tags are two parallel arrays, so the position of the
        // name picks the value. A NULL value comes back as "<null>", and so does a tag the mail
        // does not have. The recipient must be the mail's only one, and the first such mail
        // counts.
        return QString::fromStdString(db->exec(
            "SELECT coalesce(tag_values[array_position(tags, " + Quoted(tag)
            + ")], '<null>') FROM stdowner.mail_sent WHERE template = " + Quoted(templateName)
            + " AND recipient_oident = ARRAY[" + Quoted(person) + "] ORDER BY mail_id LIMIT 1"));
    }
    QStringList report(int id, const char* column)
    {
        // The report's lines each end in CR LF, so the split leaves an empty last piece, which is
        // dropped. An empty report splits into one empty piece and thus gives an empty list.
        QStringList lines = QString::fromStdString(requestColumn(id, column)).split(u"\r\n"_s);
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    std::unique_ptr<TMaily> maily;
};

const QString kMissing = u"   NESPLNĚNA prerekvizita: MAT1 Algebra"_s;
// The subject name is the same in both constants because MAT1 has "Algebra" as its Czech and as
// its English name; the headings with MAT2 are what prove the choice of language.
const QString kMissingEnglish = u"   Pre-requisite FAILED: MAT1 Algebra"_s;

}  // namespace

// The fullest path of a failed check: removal, queue row, both reports, mails and log. Person
// 100042 has no birth date in the fixture, so the staff text must work out 03.02.2005 from the
// birth number 0502030000. Study 41 of the same person is in year 5, so "Roč.: 2" shows that the
// text comes from study 42, the one in the request.
TEST_F(TermRequisitesRequest, TypeTMarkedFTakesTheStudentOffTellsEveryoneAndQueuesTheStudent)
{
    addStudent(42, false, "100042");
    // An earlier study of the same person, in another year of study.
    AddStudy(*db, 41, "55110", "A", "NULL", "soident = 100042, sroc = 5");
    // 2003 holds a code only at another faculty, 77 none at all, "x" is no person id.
    addRequest(1, 42, "T", "F", "2001;2002;2003;77;x;2001");
    runPass();

    EXPECT_EQ(StateOf(*db, 1), "E");
    EXPECT_FALSE(signedUp(42));
    EXPECT_TRUE(signedUp(42, 501));
    // A new queue row takes its deadline from the term's ztdprihlas, 10.01.2025 12:00 for term
    // 500, and its person from the study. Its flag "T" marks a student who lacks the requisites.
    EXPECT_EQ(watchRows(42), "500 K T 10.01.2025 12:00 100042");
    EXPECT_EQ(report(1, "pkmemo"), (QStringList{u"Předměty, které se nepovažují za splněné:"_s,
                                                u"2024 - MAT2 Analýza"_s, kMissing}));
    EXPECT_EQ(report(1, "pkamemo"),
              (QStringList{u"Subjects which are not considered to be fulfilled:"_s,
                           u"2024 - MAT2 Analysis"_s, kMissingEnglish}));
    // The student with the study, each of the term faculty's staff once with its greatest code.
    EXPECT_EQ(mails(), "odhlaseni_student:100042:42:|odhlaseni_ucitel:2001::U01|"
                       "odhlaseni_ucitel:2002::U02B");
    // DISTINCT without an aggregate returns one row per combination, so this also depends on the
    // student's and the staff's mails agreeing in application, faculty and sender.
    EXPECT_EQ(db->exec("SELECT DISTINCT application || ' ' || faculty || ' ' || sender || ' '"
                       " || sender_email FROM stdowner.mail_sent"),
              "lumo 55110 -55110 studijni@prf");
    for (const std::string person : {"100042", "2001"}) {
        const std::string templ = person == "2001" ? "odhlaseni_ucitel" : "odhlaseni_student";
        SCOPED_TRACE(templ);
        EXPECT_EQ(tagValue(templ, person, "<id_termin>"), u"15.01.2025 09:30"_s);
        EXPECT_EQ(tagValue(templ, person, "<typ_termin>"), u"zkouška"_s);
        EXPECT_EQ(tagValue(templ, person, "<err_text>"),
                  u"Předměty, které se nepovažují za splněné:\r\n2024 - MAT2 Analýza\r\n"_s
                      + kMissing + u"\r\n"_s);
        // Only the end of the English text is compared: the length of the missing line plus two
        // characters for its CR LF.
        EXPECT_EQ(tagValue(templ, person, "<err_atext>").right(kMissingEnglish.size() + 2),
                  kMissingEnglish + u"\r\n"_s);
        // The Czech text falls back to its default, the English one (empty) to the Czech.
        EXPECT_EQ(tagValue(templ, person, "<predfronta>"), u"Předfronta"_s);
        EXPECT_EQ(tagValue(templ, person, "<apredfronta>"), u"Předfronta"_s);
    }
    // The staff see the student of the request's own study with the faculty's chosen columns.
    EXPECT_EQ(tagValue("odhlaseni_ucitel", "2001", "<student_text>"),
              u"Student: Jan Malý - Nar.: 03.02.2005 - Roč.: 2"_s);

    const QStringList lines = log();
    EXPECT_TRUE(lines.contains(u"Kontrola rekvizit zkoušky pro STUDIUM.SIDENT = 42 (ID žádosti 1)"
                               u" - Termín: 500 - Ak. rok: 2024 - Sem.: 1 - Předm.: MAT2"_s))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(u"Příjemce e-mailu není číslo osoby: x, e-mail se mu neposílá"
                               u" (ID žádosti 1)"_s));
    EXPECT_TRUE(lines.contains(u"Příjemce e-mailu OIDENT = 2003 není zaměstnancem fakulty termínu"
                               u" 55110, e-mail se mu neposílá (ID žádosti 1)"_s));
    EXPECT_TRUE(lines.contains(u"Příjemce e-mailu OIDENT = 77 není zaměstnancem fakulty termínu"
                               u" 55110, e-mail se mu neposílá (ID žádosti 1)"_s));
    // After the commit: the result, then the removal and each mail.
    const qsizetype result = lines.indexOf(u"Výsledek kontroly rekvizit (ID žádosti 1): E"_s);
    // This has to be an ASSERT. If the line were missing, indexOf would give -1 and mid would
    // start at 0, so the next check would compare unrelated first lines of the log.
    ASSERT_GE(result, 0);
    EXPECT_EQ(lines.mid(result + 1, 4),
              (QStringList{u"Student byl odhlášen z termínu zkoušky."_s,
                           u"E-mail o odhlášení z termínu zkoušky pro OIDENT = 100042 odeslán"_s,
                           u"E-mail o odhlášení z termínu zkoušky pro OIDENT = 2001 odeslán"_s,
                           u"E-mail o odhlášení z termínu zkoušky pro OIDENT = 2002 odeslán"_s}));
}

// The student is person 1 and also stands in the list, twice, yet gets a single mail in the
// student's template. Person 2 follows as staff.
TEST_F(TermRequisitesRequest, RecipientsOfTheRequestAreTheStudentAndEachFurtherPersonOnce)
{
    addStudent(43, false, "1");
    // Person 2 needs an employee code at the term's faculty, or the mail would be refused as for
    // 2003 above. The row is taken out again right after the pass because zam is not cleared
    // between tests.
    db->exec("INSERT INTO stdowner.zam (kod, oident, fakulta) VALUES ('U2', 2, '55110')");
    addRequest(2, 43, "T", "T", "1;2;1");
    runPass();
    db->exec("DELETE FROM stdowner.zam WHERE oident = 2");

    EXPECT_EQ(StateOf(*db, 2), "E");
    EXPECT_EQ(mails(), "odhlaseni_student:1:43:|odhlaseni_ucitel:2::U2");
    // Mark "T" puts nobody into the queue; the description is the person's (Eva, born 2001).
    EXPECT_EQ(watchRows(43), "");
    EXPECT_EQ(tagValue("odhlaseni_ucitel", "2", "<student_text>"),
              u"Student: Eva Nová - Nar.: 04.03.2001 - Roč.: 2"_s);
}

// Mark "F" with a row already in the queue updates that row instead of adding one. A fresh row
// would show 10.01.2025 12:00 and person 100044; the expected one still has the seeded deadline
// and person 42. The match includes the type, so the "Z" row on the same term keeps its empty
// flag.
TEST_F(TermRequisitesRequest, AQueuedStudentKeepsTheRowAndGetsTheFlag)
{
    addStudent(44, false);
    addWatchRow(44, "NULL");
    addWatchRow(44, "NULL", "Z");
    addRequest(3, 44, "T", "F");
    runPass();

    EXPECT_EQ(StateOf(*db, 3), "E");
    EXPECT_FALSE(signedUp(44));
    // The exam row flagged, its deadline and person as they were; the credit row untouched.
    EXPECT_EQ(watchRows(44), "500 K T 02.02.2020 10:00 42; 500 Z - 02.02.2020 10:00 42");
    EXPECT_EQ(mails(), "odhlaseni_student:100044:44:");
}

TEST_F(TermRequisitesRequest, TypeRTakesTheStudentOffTheCreditTermAndQueuesForIt)
{
    // Has to be set before the pass, which forms the sender key. SetUp turns it back on for the
    // next test.
    MultiFaculty = false;
    addStudent(49, false);
    addRequest(8, 49, "R", "F", "2001", "2024", "1", 501);
    runPass();

    EXPECT_EQ(StateOf(*db, 8), "E");
    EXPECT_FALSE(signedUp(49, 501));
    EXPECT_TRUE(signedUp(49, 500));
    EXPECT_EQ(watchRows(49), "501 Z T 18.12.2024 08:00 100049");
    EXPECT_EQ(mails(), "odhlaseni_student:100049:49:|odhlaseni_ucitel:2001::U01");
    // One faculty: the sender key is -1.
    EXPECT_EQ(db->exec("SELECT DISTINCT sender FROM stdowner.mail_sent"), "-1");
    EXPECT_EQ(tagValue("odhlaseni_student", "100049", "<typ_termin>"), u"zápočet"_s);
    EXPECT_EQ(tagValue("odhlaseni_student", "100049", "<id_termin>"), u"20.12.2024 14:00"_s);
    EXPECT_TRUE(log().contains(u"Kontrola rekvizit zápočtu pro STUDIUM.SIDENT = 49 (ID žádosti 8)"
                               u" - Termín: 501 - Ak. rok: 2024 - Sem.: 1 - Předm.: MAT2"_s));
}

// Being off the term already is not an error. The check still ends in "E" and the student is
// queued with the term's deadline, but since nothing was removed, neither the student nor person
// 2001 gets a mail.
TEST_F(TermRequisitesRequest, AStudentNoLongerOnTheTermIsQueuedAndNobodyIsTold)
{
    addStudent(45, false);
    db->exec("DELETE FROM stdowner.zktrmst WHERE sident = 45 AND ztid = 500");
    addRequest(4, 45, "T", "F", "2001");
    runPass();

    EXPECT_EQ(StateOf(*db, 4), "E");
    EXPECT_EQ(watchRows(45), "500 K T 10.01.2025 12:00 100045");
    EXPECT_EQ(mails(), "");
    EXPECT_EQ(report(4, "pkmemo").value(2), kMissing);
    EXPECT_FALSE(log().contains(u"Student byl odhlášen z termínu zkoušky."_s));
    // This separates the case from a failed removal, which puts the procedure's result code into
    // the window's errors.
    EXPECT_TRUE(rig->window.errors.isEmpty()) << rig->window.errors.join('\n').toStdString();
}

TEST_F(TermRequisitesRequest, ARemovalThatFailsIsReportedAndNeitherQueuesNorMails)
{
    struct Case {
        int study;
        int code;
    };
    // The fixture's procedure returns code 5 for study 9005 and raises an exception for 9000,
    // where the pass reports code 0. PostgreSQL refuses further statements in a transaction after
    // an error until a rollback, so the stored state and report of 9000 also show that the pass
    // recovered from it.
    const std::vector<Case> cases = {{9005, 5}, {9000, 0}};
    // Ids are counted up before use, so the requests get 11 and 12. The second loop starts from 10
    // again to meet them in the same order.
    int id = 10;
    for (const Case& c : cases) {
        addStudent(c.study, false);
        addRequest(++id, c.study, "T", "F", "2001");
    }
    runPass();

    const QStringList lines = log();
    id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ++id;
        const QString result = u"Výsledek proc_stud_zmen_termin :"_s + QString::number(c.code);
        EXPECT_EQ(StateOf(*db, id), "E");
        EXPECT_TRUE(signedUp(c.study));
        EXPECT_EQ(watchRows(c.study), "");
        EXPECT_EQ(
            report(id, "pkmemo"),
            (QStringList{u"Předměty, které se nepovažují za splněné:"_s, u"2024 - MAT2 Analýza"_s,
                         kMissing, u"Nepodařilo se odhlásit studenta z termínu zkoušky"_s}));
        EXPECT_EQ(report(id, "pkamemo").last(), u"Error deleting an exam for the student."_s);
        EXPECT_TRUE(lines.contains(u"Chyba mazání termínu; "_s + result))
            << lines.join('\n').toStdString();
        EXPECT_TRUE(
            lines.contains(u"Nepodařilo se odhlásit studenta z termínu zkoušky (ID žádosti "_s
                           + QString::number(id) + u')'));
        EXPECT_TRUE(rig->window.errors.contains(result))
            << rig->window.errors.join('\n').toStdString();
    }
    EXPECT_EQ(mails(), "");
}

// The student meets the requisites, so the "T" flag on the waiting row is cleared and the sign-up
// stays. The deadline and person of the row remain, and both the student and person 2001 get the
// queue mail, each with study 46.
TEST_F(TermRequisitesRequest, AWatchedTermsStudentWhoMeetsTheRequisitesMovesToTheTerm)
{
    addStudent(46, true);
    addWatchRow(46, "T");
    addRequest(5, 46, "T", "f", "2001");
    runPass();

    EXPECT_EQ(StateOf(*db, 5), "K");
    EXPECT_EQ(report(5, "pkmemo"), QStringList{u"Nenašly se chyby"_s});
    EXPECT_EQ(report(5, "pkamemo"), QStringList{u"No errors found"_s});
    EXPECT_TRUE(signedUp(46));
    EXPECT_EQ(watchRows(46), "500 K - 02.02.2020 10:00 42");
    // The seeded zthcdt is from 2020, so a value after 2021-01-01 can only come from the pass. It
    // shows that the row's time is renewed although its deadline is not.
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.zktrmhlidacas WHERE zthcstudent = 46"
                       " AND zthcdt > timestamp '2021-01-01'"),
              "1");
    EXPECT_EQ(mails(), "frontapresun:100046:46:|frontapresun:2001:46:");
    // The "radna" pair: the Czech value, the English default; the "pomocna" pair empty.
    EXPECT_EQ(tagValue("frontapresun", "2001", "<radna>"), u"Řádná"_s);
    EXPECT_EQ(tagValue("frontapresun", "2001", "<aradna>"), u"Regular"_s);
    EXPECT_EQ(tagValue("frontapresun", "2001", "<pomocna>"), u"<null>"_s);
    EXPECT_EQ(tagValue("frontapresun", "100046", "<nazev_predmetu>"), u"Analýza"_s);
    EXPECT_EQ(tagValue("frontapresun", "100046", "<atyp_predmetu>"), u"Ex"_s);
    EXPECT_EQ(tagValue("frontapresun", "100046", "<asem>"), u"winter"_s);
    const QStringList lines = log();
    const qsizetype result = lines.indexOf(u"Výsledek kontroly rekvizit (ID žádosti 5): K"_s);
    ASSERT_GE(result, 0);
    EXPECT_EQ(lines.mid(result + 1, 3),
              (QStringList{u"Student byl zařazen do fronty k termínu."_s,
                           u"E-mail o zařazení studenta do fronty k termínu zkoušky pro OIDENT ="
                           u" 100046 odeslán"_s,
                           u"E-mail o zařazení studenta do fronty k termínu zkoušky pro OIDENT ="
                           u" 2001 odeslán"_s}));
}

// With mark "f" a failed check still removes the student, and the queue mail goes out only when
// the flag really changes. Study 47 goes from no flag to "T" and gets one; study 48 already has
// "T" and gets none.
TEST_F(TermRequisitesRequest, AWatchedTermsStudentWhoLacksTheRequisitesIsRemovedAndFlagged)
{
    addStudent(47, false);
    addWatchRow(47, "NULL");
    addRequest(6, 47, "T", "f");
    runPass();

    EXPECT_EQ(StateOf(*db, 6), "E");
    EXPECT_FALSE(signedUp(47));
    EXPECT_EQ(watchRows(47), "500 K T 02.02.2020 10:00 42");
    // No removal mail for this mark; the queue mail with the "pomocna" pair ("*EMPTY*" a blank).
    EXPECT_EQ(mails(), "frontapresun:100047:47:");
    EXPECT_EQ(tagValue("frontapresun", "100047", "<pomocna>"), u" "_s);
    EXPECT_EQ(tagValue("frontapresun", "100047", "<apomocna>"), u"Auxiliary"_s);
    EXPECT_EQ(tagValue("frontapresun", "100047", "<radna>"), u"<null>"_s);

    // Already flagged before the removal: the queue hears nothing.
    addStudent(48, false);
    addWatchRow(48, "T");
    addRequest(7, 48, "T", "f");
    // The first half of the test has sent a mail, so the table is emptied to let mails() show the
    // second pass alone.
    db->exec("TRUNCATE stdowner.mail_sent");
    runPass();
    EXPECT_EQ(StateOf(*db, 7), "E");
    EXPECT_FALSE(signedUp(48));
    EXPECT_EQ(mails(), "");
}

// The watch row must look the same after the pass as before it, and both sign-ups must survive,
// whatever the result. The last case has the same data as the move to the term above, where type T
// clears the flag; lower-case t leaves it at "T".
TEST_F(TermRequisitesRequest, LowerCaseTypesAndRecognisedRequisitesWriteAndMailNothing)
{
    struct Case {
        const char* name;
        int study;
        const char* type;
        const char* mark;
        const char* year;
        const char* state;
        QString firstCzech;
        QString firstEnglish;
        bool passed = false;
        const char* flag = "NULL";  // the watch row's flag, before and after
    };
    const std::vector<Case> cases = {
        {"t not met reports only", 50, "t", "F", "2024", "E",
         u"Předměty, které se nepovažují za splněné:"_s,
         u"Subjects which are not considered to be fulfilled:"_s},
        {"r not met reports only", 51, "r", "f", "2024", "E",
         u"Předměty, které se nepovažují za splněné:"_s,
         u"Subjects which are not considered to be fulfilled:"_s},
        {"R with recognised requisites", 52, "R", "F", "2024", "K", u"Nenašly se chyby"_s,
         u"No errors found"_s},
        {"T in 1999 is not checked", 53, "T", "F", "1999", "E", TermNotCheckedCzech(),
         TermNotCheckedEnglish()},
        {"t met on a watched term leaves the queue alone", 54, "t", "f", "2024", "K",
         u"Nenašly se chyby"_s, u"No errors found"_s, true, "T"},
    };
    int id = 20;
    for (const Case& c : cases) {
        addStudent(c.study, c.passed);
        addWatchRow(c.study, c.flag);
        // Types R and r get the credit term 501 and the others the exam term 500. The ids run from
        // 21 to 25 in the order of the table, which the checks on requests 23 and 24 below rely
        // on.
        addRequest(++id, c.study, c.type, c.mark, "2001", c.year, "1",
                   std::string(c.type) == "R" || std::string(c.type) == "r" ? 501 : 500);
    }
    // Study 52 has not passed MAT1, so only this mark on its exam rows can turn the result into
    // "K".
    db->exec("UPDATE stdowner.zkous SET zuznanereq = 'T' WHERE zident = 52");
    runPass();

    const QStringList lines = log();
    id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        EXPECT_EQ(StateOf(*db, id), c.state);
        EXPECT_EQ(report(id, "pkmemo").value(0), c.firstCzech);
        EXPECT_EQ(report(id, "pkamemo").value(0), c.firstEnglish);
        EXPECT_TRUE(signedUp(c.study, 500));
        EXPECT_TRUE(signedUp(c.study, 501));
        EXPECT_EQ(watchRows(c.study),
                  "500 K " + std::string(c.flag == std::string("NULL") ? "-" : c.flag)
                      + " 02.02.2020 10:00 42");
    }
    EXPECT_EQ(report(23, "pkmemo").size(), 1);
    EXPECT_TRUE(lines.contains(u"Kontrola rekvizit zkoušky pro STUDIUM.SIDENT = 53 (ID žádosti 24)"
                               u" - Termín: 500 - Ak. rok: 1999 - Sem.: 1 - Předm.: MAT2"
                               u" - Neprovedena: chybný rok nebo semestr"_s))
        << lines.join('\n').toStdString();
    EXPECT_EQ(mails(), "");
}

TEST_F(TermRequisitesRequest, ATextThatCannotBeReadIsSentEmpty)
{
    addStudent(61, false);
    addRequest(40, 61, "T", "F");
    // Renaming the column makes the query for the language texts fail with a real database error,
    // while the tables the check itself needs stay intact.
    db->exec("ALTER TABLE stdowner.wlang RENAME COLUMN lvalue_cs TO lvalue_cs_gone");
    runPass();
    // The name is restored before the first expectation, because later tests share the table.
    db->exec("ALTER TABLE stdowner.wlang RENAME COLUMN lvalue_cs_gone TO lvalue_cs");

    // The check and its writes go on; the mail carries no text.
    EXPECT_EQ(StateOf(*db, 40), "E");
    EXPECT_FALSE(signedUp(61));
    EXPECT_EQ(watchRows(61), "500 K T 10.01.2025 12:00 100061");
    EXPECT_EQ(mails(), "odhlaseni_student:100061:61:");
    EXPECT_EQ(tagValue("odhlaseni_student", "100061", "<predfronta>"), u"<null>"_s);
    const QStringList lines = log();
    bool selectLogged = false, tagLogged = false;
    for (const QString& line : lines) {
        selectLogged = selectLogged || line.startsWith(u"Chyba selectu ; "_s);
        tagLogged =
            tagLogged || line.startsWith(u"Nepovedlo se dohledat lang pro tag <(A)PredFronta>; "_s);
    }
    EXPECT_TRUE(selectLogged && tagLogged) << lines.join('\n').toStdString();
}

// The trigger refuses the queue row of study 9009, so the failure comes after the student was
// taken off the term. The removal and the queue row stand or fall together: the sign-up is back,
// and no mail went out for a removal that never took effect.
TEST_F(TermRequisitesRequest, AFailingQueueWriteTakesTheRemovalBackAndSendsNothing)
{
    addStudent(9009, false);
    addRequest(30, 9009, "T", "F", "2001");
    addStudent(60, false);
    addRequest(31, 60, "T", "F");
    runPass();

    // Rolled back whole: still on the term, not queued, no mail, waiting; the pass stopped.
    EXPECT_EQ(StateOf(*db, 30), "Z");
    EXPECT_TRUE(signedUp(9009));
    EXPECT_EQ(watchRows(9009), "");
    EXPECT_EQ(mails(), "");
    // Nothing is wrong with request 31 itself. It is still waiting because the pass ended at
    // request 30.
    EXPECT_EQ(StateOf(*db, 31), "Z");
    const QStringList lines = log();
    bool logged = false;
    for (const QString& line : lines)
        logged = logged
                 || (line.startsWith(u"Chyba insertu do zktrmhlidacas; "_s)
                     && line.contains(u"watch queue refused"_s));
    EXPECT_TRUE(logged) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(u"Výsledek žádosti nebyl uložen (ID žádosti 30), žádost zůstává"
                               u" čekající"_s));
    // An ASSERT, since last() must not be called on an empty list.
    ASSERT_FALSE(rig->window.errors.isEmpty());
    EXPECT_TRUE(rig->window.errors.last().contains(u"watch queue refused"_s));
}
