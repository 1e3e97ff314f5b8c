// Request types W, X, Y, Z, w and z on the database through the queue pass: the faculty's taught
// subjects merged into a study's work list and marked admissible or not, the reopened rows of Y,
// the lenient X and Z that leave the rows open, the mail of a marked Z or z with its long report
// cut, a request without a year, and every way a statement or a read on the work list fails.

#include "worker/checks/_EnrolmentCheck.h"
#include "worker/queue/_QueuePass.h"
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

constexpr const char* kLogin = "check_w_user";
constexpr const char* kPassword = "check-w-heslo";

// The subjects of faculty 55110 in 2024: BIO1 (winter), BIO2 (summer) and BIO3 (either) are taught
// plain subjects; BIOR is one too, but needs BIO0, which is not taught and which nobody passed.
// BIOP is in preparation, BIOD only for doctoral studies, BION not offered, BIOG a small group,
// BIOV a large group, BIOS ended in 2010; CIZI and L01 to L40 (each needing BIO0, with a long
// name) belong to faculty 55210.
constexpr const char* kSubjects = R"SQL(
INSERT INTO stdowner.povinn (povinn, vplatiod, vplatido, pnazev, panazev, pfakulta, vtyp, vsemzac,
                             vsempoc, pvyucovan, pjenpgs, pneven, pskupina, vebody) VALUES
  ('BIO0', '2000', '9999', 'Základy', 'Basics', '55110', 'ZK', '1', '1', 'N', NULL, NULL, NULL, 3),
  ('BIO1', '2000', '9999', 'Botanika', 'Botany', '55110', 'ZK', '1', '1', 'V', NULL, NULL, NULL, 5),
  ('BIO2', '2000', '9999', 'Zoologie', 'Zoology', '55110', 'ZK', '2', '1', 'V', NULL, NULL, NULL, 5),
  ('BIO3', '2000', '9999', 'Ekologie', 'Ecology', '55110', 'ZK', '3', '1', 'V', NULL, NULL, NULL, 4),
  ('BIOR', '2000', '9999', 'Genetika', 'Genetics', '55110', 'ZK', '1', '1', 'V', NULL, NULL, NULL, 4),
  ('BIOP', '2000', '9999', 'Chystaný', 'Planned', '55110', 'ZK', '1', '1', 'P', NULL, NULL, NULL, 2),
  ('BIOD', '2000', '9999', 'Doktorský', 'Doctoral', '55110', 'ZK', '1', '1', 'V', 'T', NULL, NULL, 2),
  ('BION', '2000', '9999', 'Nenabízený', 'Not offered', '55110', 'ZK', '1', '1', 'V', NULL, 'T', NULL, 2),
  ('BIOG', '2000', '9999', 'Malá skupina', 'Small group', '55110', 'ZK', '1', '1', 'V', NULL, NULL, 'M', NULL),
  ('BIOV', '2000', '9999', 'Velká skupina', 'Large group', '55110', 'ZK', '1', '1', 'V', NULL, NULL, 'V', NULL),
  ('BIOS', '2000', '2010', 'Starý', 'Old', '55110', 'ZK', '1', '1', 'V', NULL, NULL, NULL, 2),
  ('CIZI', '2000', '9999', 'Cizí', 'Foreign', '55210', 'ZK', '1', '1', 'V', NULL, NULL, NULL, 2);
INSERT INTO stdowner.povinn (povinn, vplatiod, vplatido, pnazev, panazev, pfakulta, vtyp, vsemzac,
                             vsempoc, pvyucovan, vebody)
SELECT 'L' || lpad(n::text, 2, '0'), '2000', '9999', 'Dlouhý název předmětu číslo ' || n,
       'Long course name number ' || n, '55210', 'ZK', '1', '1', 'V', 2
  FROM generate_series(1, 40) n;
INSERT INTO stdowner.preq (povinn, reqpovinn, reqtyp, reqod, reqdo, reqproco)
SELECT povinn, 'BIO0', 'P', '2000', '9999', NULL FROM stdowner.povinn
 WHERE povinn = 'BIOR' OR povinn LIKE 'L__';
)SQL";

// Fixture for the check requests. The subjects are loaded once for the whole suite, while each
// test starts with an empty work list, no pre-enrolments and no recorded mails. A test queues
// studies, rows and requests through the helpers, runs one or more passes, then reads state, work
// list, reports, log and mails back from the database. Each test uses its own range of study ids,
// so keep new ones apart from those already taken.
class EnrolmentCheckRequest : public CheckRequestDbTest<EnrolmentCheckRequest> {
public:
    static constexpr DbSuite kSuite{"check_w", kLogin, kPassword};

    // Runs once, and the base goes first because db must exist before the subjects can be
    // inserted. The rows stay for every test of the suite, so a test that alters tables or
    // triggers has to put them back.
    static void SetUpTestSuite()
    {
        CheckRequestDbTest::SetUpTestSuite();
        db->exec(kSubjects);
    }

protected:
    // The base comes first again, since rig is used right after it. What is set here beyond the
    // rig is global state, which is why the faculty parameters are reset in TearDown.
    void SetUp() override
    {
        CheckRequestDbTest::SetUp();
        db->exec("DELETE FROM stdowner.pzapiskontr; DELETE FROM stdowner.pzapis;"
                 " TRUNCATE stdowner.mail_sent");
        // The signed-in person. The type-W test looks for this same value in PZOKDO to tell rows
        // the check wrote from rows addRows put there.
        UserOident = u"1003"_s;
        // No daily job here: the tests queue their type-W requests themselves.
        rig->pass->generateWRequests = nullptr;
        maily = std::make_unique<TMaily>(&rig->conn->DB);
        // No limits on the numbers of enrolments.
        TParamsF p;
        p.pmZkMaxZapisP = p.pmZkMaxZapisPV = p.pmZkMaxZapisV = 9;
        p.pmZkMaxZapisPBc = p.pmZkMaxZapisPVBc = p.pmZkMaxZapisVBc = 9;
        TFacultyParamsList list;
        // Studies here belong to 55110, but L01 to L40 are subjects of 55210, so both faculties
        // get the same parameters.
        list.Add(u"55110"_s, p);
        list.Add(u"55210"_s, p);
        InstallFacultyParams(list);
    }
    // Undoes SetUp in reverse. The mailer was built on the rig's connection, so it must go before
    // the base takes the rig down.
    void TearDown() override
    {
        maily.reset();
        ResetFacultyParams();
        CheckRequestDbTest::TearDown();
    }

    // One pass in check mode "1" (type W) or "0" (the others) on a day that has not had its
    // type-W pass yet.
    void runPass(bool typeW)
    {
        CheckMode = typeW ? u"1"_s : u"0"_s;
        // Set before every pass and not once in SetUp, because a test may run several type-W
        // passes on the same day, as the one for a request without a year does.
        LastWDay = QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0));
        rig->pass->Run();
    }

    // The defaults describe the plainest request: subject "---" names no single subject, so the
    // whole list is judged, and mark "NULL" means unmarked. A year of "0" makes a request without
    // a year.
    void addRequest(int id, int study, const std::string& type, const std::string& semester,
                    const std::string& subject = "---", const std::string& mark = "NULL",
                    const std::string& year = "2024")
    {
        // AddRequest takes neither subject nor mark, so both are set by an update on the request
        // id. The request is queued in state Z, the waiting state that a stopped pass leaves
        // behind.
        AddRequest(*db, id, study, type, "Z", year, semester);
        db->exec("UPDATE stdowner.pzapisk SET pkpovinn = " + Quoted(subject)
                 + ", pkznacka = " + Quoted(mark) + " WHERE pkidzadosti = " + std::to_string(id));
    }
    // Work-list rows "year code semester state", space-separated fields, ";" between rows.
    void addRows(int study, const std::string& rows, const std::string& writer = "999")
    {
        // "2024 BIO1 1 N; 2023 BIO2 1 X" gives two rows, and an empty text gives none. A closing
        // ";" is skipped, but a closing "; " is not, since the blank part would be read as a row.
        // Each row needs all four fields, separated by single spaces, because they are taken by
        // index.
        for (const QString& row : QString::fromStdString(rows).split(u';', Qt::SkipEmptyParts)) {
            const QStringList f = row.trimmed().split(u' ');
            // The old date and the foreign writer are there to be overwritten: a row still
            // carrying them was not touched by the check.
            db->exec("INSERT INTO stdowner.pzapiskontr (pzsident, pzskr, pzpovinn, pzsemzac,"
                     " pzstav, pzokdo, pzdt) VALUES ("
                     + std::to_string(study) + ", " + Quoted(f[0].toStdString()) + ", "
                     + Quoted(f[1].toStdString()) + ", " + Quoted(f[2].toStdString()) + ", "
                     + Quoted(f[3].toStdString()) + ", " + Quoted(writer)
                     + ", timestamp '2020-01-01 08:00:00')");
        }
    }
    // The study's work list in the same form, ordered by year, code and semester.
    std::string workList(int study)
    {
        // Gives the text in the form addRows takes, so a test can compare it directly with its
        // "before" string. A missing state shows as "-"; without that the whole row would become
        // NULL and string_agg would drop it silently.
        return db->exec("SELECT coalesce(string_agg(pzskr || ' ' || pzpovinn || ' ' || pzsemzac"
                        " || ' ' || coalesce(pzstav, '-'), '; ' ORDER BY pzskr, pzpovinn,"
                        " pzsemzac), '') FROM stdowner.pzapiskontr WHERE pzsident = "
                        + std::to_string(study));
    }
    // A report ends with a line break, so splitting leaves one empty piece at the end. Just that
    // one is removed: blank lines inside the report stay and can be tested, and an empty report
    // becomes an empty list.
    QStringList report(int id, const char* column)
    {
        QStringList lines = QString::fromStdString(requestColumn(id, column)).split(u"\r\n"_s);
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    // The mails the package received for the study.
    std::string mailsOf(int study, const std::string& expression = "template")
    {
        // The expression is pasted into the query, so it may be any SQL over the columns of a
        // mail. Several mails are joined with "|", hence a single template name in the result also
        // proves there was one mail. The recipient array must equal the study alone, so a mail to
        // several studies would not be found.
        return db->exec("SELECT coalesce(string_agg(" + expression
                        + ", '|' ORDER BY mail_id), '') FROM stdowner.mail_sent"
                          " WHERE recipient_sident = ARRAY['"
                        + std::to_string(study) + "']");
    }
    // The lines of the Czech report up to the line before the tails.
    static QStringList withoutTails(QStringList lines)
    {
        // Without a separator line the report has no tails and is returned whole. Tests that look
        // for a subject code go through here, so that a mention in the tails does not count.
        const qsizetype separator = lines.indexOf(ReportSeparatorLine());
        return separator < 0 ? lines : lines.mid(0, separator);
    }

    std::unique_ptr<TMaily> maily;
};

// Looks for a part of a line, where QStringList::contains wants the whole line. An empty text
// matches as soon as there is one line, but an empty list gives false.
bool AnyContains(const QStringList& lines, const QString& text)
{
    for (const QString& line : lines)
        if (line.contains(text))
            return true;
    return false;
}

}  // namespace

// Queues five studies, runs a single pass over all of them and then checks each one. Request and
// study share the same number, counted from 1 in both loops, so the loops must walk the cases in
// the same order.
TEST_F(EnrolmentCheckRequest, TypeWMergesTheFacultysTaughtSubjectsAndMarksWhatMayBeEnrolled)
{
    struct Case {
        const char* name;
        const char* kind;      // SDRUH
        const char* semester;  // PKSEM
        const char* before;    // the study's work list before the check
        const char* after;
        // E as soon as one row ends as N, K when every row of the year ends as A.
        const char* state;
        bool bior;  // the report names BIOR, whose prerequisite is missing
    };
    // In the first case the winter brings BIO1, BIO3 and BIOR. BIO3 is taught in either semester
    // and is stored with the request's semester 1, not with its own 3. The existing BIO1 goes from
    // N to A, BIOR gets N because BIO0 was not passed, and the row of 2023 keeps its X.
    const std::vector<Case> cases = {
        {"the winter's taught subjects; a row already there reopened, another year untouched", "B",
         "1", "2024 BIO1 1 N; 2023 BIO2 1 X",
         "2023 BIO2 1 X; 2024 BIO1 1 A; 2024 BIO3 1 A; 2024 BIOR 1 N", "E", true},
        {"the summer's taught subjects, nothing against them", "B", "2", "",
         "2024 BIO2 2 A; 2024 BIO3 2 A", "K", false},
        {"a doctoral study gets the doctoral subjects too", "D", "1", "",
         "2024 BIO1 1 A; 2024 BIO3 1 A; 2024 BIOD 1 A; 2024 BIOR 1 N", "E", true},
        {"no semester: nothing merged, the rows there are checked", "B", "3", "2024 BIO1 1 X",
         "2024 BIO1 1 A", "K", false},
        {"a row without a semester, listed first, is named and not admissible", "B", "1",
         "2024 BIO0 3 X", "2024 BIO0 3 N; 2024 BIO1 1 A; 2024 BIO3 1 A; 2024 BIOR 1 N", "E", true},
    };
    int id = 0;
    for (const Case& c : cases) {
        const int study = ++id;
        AddStudy(*db, study, "55110", "S", "NULL", std::string("sdruh = ") + Quoted(c.kind));
        addRows(study, c.before);
        addRequest(id, study, "W", c.semester);
    }
    runPass(true);

    const QStringList lines = log();
    id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int study = ++id;
        const QString idText = RequestIdText(QString::number(id));
        EXPECT_EQ(StateOf(*db, id), c.state);
        EXPECT_EQ(workList(study), c.after);
        // Every row the check wrote or reopened carries the signed-in person.
        EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.pzapiskontr WHERE pzsident = "
                           + std::to_string(study)
                           + " AND pzskr = '2024' AND pzsemzac = " + Quoted(c.semester)
                           + " AND (pzokdo IS DISTINCT FROM '1003' OR pzdt < timestamp "
                             "'2021-01-01')"),
                  "0");
        const QStringList czech = report(id, "pkmemo");
        const QStringList english = report(id, "pkamemo");
        // A result without problems must consist of exactly this one line, which also rules out
        // tails. For E it is enough here that the line is absent.
        if (std::string(c.state) == "K") {
            EXPECT_EQ(czech, QStringList{u"Nenašly se chyby"_s});
            EXPECT_EQ(english, QStringList{u"No errors found"_s});
        } else {
            EXPECT_FALSE(czech.contains(u"Nenašly se chyby"_s));
        }
        EXPECT_EQ(AnyContains(withoutTails(czech), u"BIOR"_s), c.bior)
            << czech.join('\n').toStdString();
        EXPECT_EQ(AnyContains(withoutTails(english), u"BIOR"_s), c.bior)
            << english.join('\n').toStdString();
        // The studies have no plan, which leaves the two spaces after "Plán:".
        EXPECT_TRUE(lines.contains(u"Lumorad W pro STUDIUM.SIDENT = "_s + QString::number(study)
                                   + idText + u" - Fakulta: 55110 - Plán:  - Druh: "_s + c.kind
                                   + u" - Ak. rok/sem: 2024/"_s + c.semester))
            << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.contains(u"Výsledek kontroly zápisu W"_s + idText + u": "_s + c.state));
    }
    // The row without a semester: its line in both reports, first.
    const QString noSemester = u"BIO0       - není zadán semestr, do kterého se má zapisovat"_s;
    // Number 5 is the last case, so a case inserted before it shifts this number. The code is
    // padded to ten characters, and the English report carries the same Czech line. value(0) gives
    // an empty string for an empty report, so the check fails instead of reading past the end.
    EXPECT_EQ(report(5, "pkmemo").value(0), noSemester);
    EXPECT_EQ(report(5, "pkamemo").value(0), noSemester);
    // These are the three requests that ended in E; unmarked, they send no mail even with
    // problems.
    EXPECT_EQ(mailsOf(1) + mailsOf(3) + mailsOf(5), "");
}

// Y works on the whole year although the request names semester 1: BIO2 of semester 2 goes from N
// to A as well. It adds no subjects, so BIO3 does not appear for 2024, and the row of 2023 is left
// as it was.
TEST_F(EnrolmentCheckRequest, TypeYReopensTheYearsRowsAndJudgesThemStrictly)
{
    AddStudy(*db, 11, "55110", "S");
    addRows(11, "2024 BIO1 1 A; 2024 BIO2 2 N; 2024 BIOR 1 X; 2023 BIO3 1 X");
    addRequest(11, 11, "Y", "1");
    runPass(false);

    EXPECT_EQ(StateOf(*db, 11), "E");
    EXPECT_EQ(workList(11), "2023 BIO3 1 X; 2024 BIO1 1 A; 2024 BIO2 2 A; 2024 BIOR 1 N");
    EXPECT_TRUE(AnyContains(withoutTails(report(11, "pkmemo")), u"BIOR"_s));
    EXPECT_TRUE(log().contains(u"Výsledek kontroly zápisu Y (ID žádosti 11): E"_s));
}

TEST_F(EnrolmentCheckRequest, TypesXAndZJudgeTheOpenRowsLenientlyAndMailAMarkedResult)
{
    struct Case {
        const char* name;
        const char* type;
        const char* subject;  // PKPOVINN
        const char* mark;     // PKZNACKA
        const char* rows;     // the open rows of 2024, semester 1
        const char* state;
        const char* reportHas;  // a text of the Czech report ("" none)
        const char* mail;       // the templates mailed
    };
    // BIOR is the problem subject throughout. With PKPOVINN set to BIO1 the open BIOR is passed
    // over and the result is K. BIOV does have a row in POVINN, but as a large group it is
    // reported as not existing. A mail needs both the mark and a problem: the marked Z with BIO1
    // alone sends none.
    const std::vector<Case> cases = {
        {"X judges every listed subject", "X", "---", "NULL", "BIO1 BIOR", "E", "BIOR", ""},
        {"X with a subject judges that one alone", "X", "BIO1", "NULL", "BIO1 BIOR", "K",
         "Nenašly se chyby", ""},
        {"X names the listed codes that are no subjects", "X", "---", "NULL", "BIO1 BIOV", "E",
         "Neexistují předměty:", ""},
        {"Z unmarked: no mail", "Z", "---", "NULL", "BIOR", "E", "BIOR", ""},
        {"Z marked without problems: no mail", "Z", "---", "M", "BIO1", "K", "Nenašly se chyby",
         ""},
        {"Z marked with problems: one mail", "Z", "---", "M", "BIO1 BIOR", "E", "BIOR",
         "vysledek_kontrol"},
        {"z marked with problems: its own template", "z", "---", "M", "BIOR", "E", "BIOR",
         "vysledek_kontrol_smaz"},
    };
    // The cases get the numbers 21 to 27. The literal 22 and 23 in the checks after the loop are
    // the second and third case, so new cases belong at the end.
    int id = 20;
    for (const Case& c : cases) {
        const int study = ++id;
        AddStudy(*db, study, "55110", "S");
        std::string rows;
        for (const QString& code : QString::fromUtf8(c.rows).split(u' '))
            rows += "2024 " + code.toStdString() + " 1 X;";
        addRows(study, rows);
        addRequest(id, study, c.type, "1", c.subject, c.mark);
    }
    runPass(false);

    const QStringList lines = log();
    id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int study = ++id;
        EXPECT_EQ(StateOf(*db, id), c.state);
        const QStringList czech = report(id, "pkmemo");
        EXPECT_TRUE(AnyContains(czech, QString::fromUtf8(c.reportHas)))
            << czech.join('\n').toStdString();
        // The rows stay open: only W, w and Y mark them.
        EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.pzapiskontr WHERE pzsident = "
                           + std::to_string(study) + " AND pzstav <> 'X'"),
                  "0");
        EXPECT_EQ(mailsOf(study), c.mail);
    }
    // A request for one subject has that subject added to its log line.
    EXPECT_TRUE(lines.contains(
        u"Lumorad X pro STUDIUM.SIDENT = 22 (ID žádosti 22) - Fakulta: 55110 - Plán:  - Druh: "
        u" - Ak. rok/sem: 2024/1 - Předmět: BIO1"_s))
        << lines.join('\n').toStdString();
    // The heading is followed by one code per line and closed by an empty line, which report()
    // keeps.
    EXPECT_EQ(report(23, "pkmemo").mid(0, 3),
              (QStringList{u"Neexistují předměty:"_s, u"BIOV"_s, QString()}));
    EXPECT_EQ(report(23, "pkamemo").mid(0, 3),
              (QStringList{u"The following subjects don't exist:"_s, u"BIOV"_s, QString()}));
}

TEST_F(EnrolmentCheckRequest, TheMailOfAMarkedZCarriesTheReportsToTheStudent)
{
    AddStudy(*db, 31, "55110", "S");
    addRows(31, "2024 BIO1 1 X; 2024 BIOR 1 X");
    addRequest(31, 31, "Z", "1", "---", "M");
    runPass(false);

    ASSERT_EQ(StateOf(*db, 31), "E");
    EXPECT_EQ(mailsOf(31, "kind || ' ' || application || ' ' || faculty || ' ' || sender"),
              "prijemce lumo 55110 -1");
    // The third argument of array_to_string makes a missing mail address visible as NULL; without
    // it the element would be left out of the text.
    EXPECT_EQ(mailsOf(31, "array_to_string(recipient_oident, ',') || ' '"
                          " || array_to_string(recipient_mail, ',', 'NULL') || ' '"
                          " || array_to_string(tags, ',')"),
              "100031 NULL <den>,<err_text>,<err_atext>,<kdotobyl>");
    // Values belong to tags by position: 1 is the day, 2 and 3 are the Czech and English reports,
    // 4 is the sender's signature.
    EXPECT_EQ(mailsOf(31, "tag_values[1] || ' ' || tag_values[4]"),
              QDate::currentDate().toString(u"dd.MM.yyyy"_s).toStdString() + " STUDIJNI");
    const QString czech = QString::fromStdString(requestColumn(31, "pkmemo"));
    const QString english = QString::fromStdString(requestColumn(31, "pkamemo"));
    const QString mailedCzech = QString::fromStdString(mailsOf(31, "tag_values[2]"));
    const QString mailedEnglish = QString::fromStdString(mailsOf(31, "tag_values[3]"));
    // The report as it stood when it was mailed: the stored one without its tails.
    EXPECT_FALSE(mailedCzech.isEmpty());
    // The stored report goes on after the mailed text, so the mailed one must be its beginning. An
    // empty text would pass this too, hence the check for emptiness before it.
    EXPECT_TRUE(czech.startsWith(mailedCzech)) << mailedCzech.toStdString();
    EXPECT_TRUE(english.startsWith(mailedEnglish)) << mailedEnglish.toStdString();
    // report() dropped the closing line break, so it is added back before comparing the full text.
    EXPECT_EQ(withoutTails(report(31, "pkmemo")).join(u"\r\n"_s) + u"\r\n"_s, mailedCzech);
}

TEST_F(EnrolmentCheckRequest, ALongReportIsMailedAsItsFirst1990CharactersAndDots)
{
    AddStudy(*db, 41, "55110", "S");
    std::string rows;
    // Builds L01 to L40 with two digits, matching the codes the lpad in kSubjects creates. Each
    // lacks its prerequisite BIO0, and forty such problems make the report long enough to be cut.
    for (int n = 1; n <= 40; ++n)
        rows += "2024 L" + std::string(n < 10 ? "0" : "") + std::to_string(n) + " 1 X;";
    addRows(41, rows);
    addRequest(41, 41, "Z", "1", "---", "M");
    runPass(false);

    ASSERT_EQ(StateOf(*db, 41), "E");
    // The local variable hides the method of the same name, so the method is called through this.
    const QString report = withoutTails(this->report(41, "pkmemo")).join(u"\r\n"_s) + u"\r\n"_s;
    // Guards the test itself: with a shorter report there would be nothing to cut and the
    // comparison below would not test the limit.
    ASSERT_GT(report.size(), 1990);
    const QString mailed = QString::fromStdString(mailsOf(41, "tag_values[2]"));
    // The dots come on top of the limit, so the mailed text has 1993 characters. The English
    // report is cut on its own in the same way.
    EXPECT_EQ(mailed, report.left(1990) + u"..."_s);
    const QString english = withoutTails(this->report(41, "pkamemo")).join(u"\r\n"_s) + u"\r\n"_s;
    ASSERT_GT(english.size(), 1990);
    EXPECT_EQ(QString::fromStdString(mailsOf(41, "tag_values[3]")), english.left(1990) + u"..."_s);
}

TEST_F(EnrolmentCheckRequest, AFailedStatementOnTheWorkListStopsThePassAndTheRequestWaits)
{
    // The trigger picks the failing statement by study: 51 fails at the insert of the merge, 52
    // when a row is marked A, 53 when one is marked N, 54 when Y reopens a row to X. The role is
    // reset at the end because later statements use the same session.
    db->exec("SET ROLE stdowner;"
             " CREATE FUNCTION stdowner.t_refuse_work_list() RETURNS trigger LANGUAGE plpgsql AS $$"
             " BEGIN"
             "  IF (TG_OP = 'INSERT' AND NEW.pzsident = 51)"
             "     OR (TG_OP = 'UPDATE' AND NEW.pzsident = 52 AND NEW.pzstav = 'A')"
             "     OR (TG_OP = 'UPDATE' AND NEW.pzsident = 53 AND NEW.pzstav = 'N')"
             "     OR (TG_OP = 'UPDATE' AND NEW.pzsident = 54 AND NEW.pzstav = 'X') THEN"
             "   RAISE EXCEPTION 'work list refused';"
             "  END IF;"
             "  RETURN NEW;"
             " END $$;"
             " CREATE TRIGGER t_refuse_work_list BEFORE INSERT OR UPDATE ON stdowner.pzapiskontr"
             " FOR EACH ROW EXECUTE FUNCTION stdowner.t_refuse_work_list();"
             " RESET ROLE");
    struct Case {
        int study;
        const char* type;
        const char* before;
        const char* logLine;  // before "; " and the message
    };
    const std::vector<Case> cases = {
        {51, "W", "", "Chyba merge PZAPISKONTR W"},
        {52, "W", "", "Chyba updatu PZAPISKONTR A (ID žádosti 51)"},
        {53, "W", "", "Chyba updatu PZAPISKONTR N (ID žádosti 51)"},
        {54, "Y", "2024 BIO1 1 A", "Chyba updatu PZAPISKONTR X (ID žádosti 51)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logLine);
        // Every case uses request ids 51 and 52 again. The requests of the case before are still
        // waiting, so without this the next pass would pick them up.
        db->exec("DELETE FROM stdowner.pzapisk; DELETE FROM stdowner.pzapiskontr");
        // The log is searched for texts that must be absent, so lines of earlier cases have to be
        // gone.
        QFile::remove(LogFileName);
        rig->window.errors.clear();
        AddStudy(*db, c.study, "55110", "S");
        // Studies 151 to 154 match none of the trigger's conditions. Their request is unhindered,
        // so if it is still waiting, the pass did not reach it.
        AddStudy(*db, c.study + 100, "55110", "S");
        addRows(c.study, c.before);
        addRequest(51, c.study, c.type, "1");
        addRequest(52, c.study + 100, c.type, "1");  // a good one after it
        runPass(std::string(c.type) == "W");

        EXPECT_EQ(StateOf(*db, 51), "Z");
        EXPECT_EQ(StateOf(*db, 52), "Z");  // the pass stopped
        // What was done before the failing statement is rolled back too: for 52 and 53 the merged
        // rows are gone, and for 54 BIO1 is A again.
        EXPECT_EQ(workList(c.study), c.before);
        EXPECT_EQ(workList(c.study + 100), "");
        const QStringList lines = log();
        EXPECT_TRUE(AnyContains(lines, QString::fromUtf8(c.logLine) + u"; work list refused"_s))
            << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.contains(u"Výsledek žádosti nebyl uložen (ID žádosti 51), žádost zůstává "
                                   u"čekající"_s));
        EXPECT_FALSE(AnyContains(lines, u"(ID žádosti 52)"_s));
        // An assertion, because last() must not be called on an empty list.
        ASSERT_FALSE(rig->window.errors.isEmpty());
        EXPECT_TRUE(rig->window.errors.last().contains(u"work list refused"_s));
        EXPECT_TRUE(rig->pass->lastOutcome().errorFlag);
    }
    // The database is shared by the suite, so the trigger must not outlive this test.
    db->exec("DROP TRIGGER t_refuse_work_list ON stdowner.pzapiskontr;"
             " DROP FUNCTION stdowner.t_refuse_work_list()");
}

TEST_F(EnrolmentCheckRequest, ARequestWithoutAYearIsCheckedForTheLatestPreEnrolmentPeriod)
{
    // Only the first row qualifies. The others each break one condition and carry a later year, so
    // ignoring a condition would show as a wrong year: 2025 has not begun, 2026 is another kind of
    // period, 2027 belongs to another faculty. The period's semester is 1 and the request's is 2,
    // so the semester plays no part in the choice.
    db->exec("INSERT INTO stdowner.har (harid, enum, skr, sem, fak, od, \"do\", ddo) VALUES"
             " (0, 'WPREDMST', 2024, '1', '55110', sysdate() - 30, NULL, NULL),"
             " (0, 'WPREDMSTLI', 2025, '1', '55110', sysdate() + 30, NULL, NULL),"
             " (0, 'AKADSEM', 2026, '1', '55110', sysdate() - 1, NULL, NULL),"
             " (0, 'WPREDMSTPR', 2027, '1', '55210', sysdate() - 1, NULL, NULL)");
    AddStudy(*db, 61, "55110", "S");
    addRequest(61, 61, "W", "2", "---", "NULL", "0");
    runPass(true);
    EXPECT_EQ(StateOf(*db, 61), "K");
    EXPECT_EQ(workList(61), "2024 BIO2 2 A; 2024 BIO3 2 A");
    EXPECT_TRUE(AnyContains(log(), u"(ID žádosti 61) - Fakulta: 55110 - Plán:  - Druh:  - Ak. "
                                   u"rok/sem: 2024/2"_s));

    // Without a period that has begun there is no year to check.
    db->exec("DELETE FROM stdowner.har WHERE enum <> 'AKADSEM'");
    // The period of 2026 is still there and has begun, yet its kind does not count, so the request
    // ends in E with nothing merged and the log shows year 0.
    AddStudy(*db, 62, "55110", "S");
    addRequest(62, 62, "W", "2", "---", "NULL", "0");
    runPass(true);
    EXPECT_EQ(StateOf(*db, 62), "E");
    EXPECT_EQ(workList(62), "");
    EXPECT_EQ(report(62, "pkmemo"), QStringList{NoYearCzech()});
    EXPECT_EQ(report(62, "pkamemo"), QStringList{NoYearEnglish()});
    EXPECT_TRUE(AnyContains(log(), u"(ID žádosti 62) - Fakulta: 55110 - Plán:  - Druh:  - Ak. "
                                   u"rok/sem: 0/2"_s));
}

// Unlike a failed statement on the work list, a failed read finishes the request: it ends in E
// with the reason as its whole report instead of waiting in Z. Renaming a column makes the read
// fail without touching any data.
TEST_F(EnrolmentCheckRequest, ASubjectListThatCannotBeReadEndsTheRequestWithNothingMarked)
{
    struct Case {
        const char* table;
        const char* column;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"povinn", "patrbezbodu",
         "Nepodařilo se načíst předměty ke kontrole zápisu, zápis nebyl zkontrolován"},
        {"zkous", "zuznanereq", "Nepodařilo se načíst zkoušky studenta, zápis nebyl zkontrolován"},
    };
    int id = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const int study = ++id;
        AddStudy(*db, study, "55110", "S");
        addRows(study, "2024 BIO2 2 N");
        addRequest(id, study, "W", "1");
        const std::string table = std::string("stdowner.") + c.table;
        db->exec("ALTER TABLE " + table + " RENAME COLUMN " + c.column + " TO gone");
        runPass(true);
        // Renamed back straight after the pass and before the checks, so the next case and later
        // tests find the table intact whatever the checks say.
        db->exec("ALTER TABLE " + table + " RENAME COLUMN gone TO " + c.column);

        EXPECT_EQ(StateOf(*db, id), "E");
        EXPECT_EQ(report(id, "pkmemo"), QStringList{QString::fromUtf8(c.reason)});
        // The merge and every mark went back with the request.
        EXPECT_EQ(workList(study), "2024 BIO2 2 N");
    }
}
