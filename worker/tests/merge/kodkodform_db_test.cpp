// The code-replacement window offscreen on a fixture of referring tables: checking where an old
// code is used, replacing it in one transaction (taken back whole when a step fails), deleting it
// only when nothing can still refer to it, the list checks of plans, rooms and employees (whose
// persons are merged first), and the merge script written into the documents folder.

#include "foundation/codelist/_Num_form.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_SessionGlobals.h"
#include "worker/merge/_eKodKod_form.h"

#include "tests/support/QtPrinters.h"
#include "worker/tests/merge/MergeTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace lumo;
using namespace lumo::test;
using namespace Qt::StringLiterals;

namespace {

constexpr const char* kLogin = "kodkodform_user";
constexpr const char* kPassword = "kodkodform-heslo";

// The values are passed to setActionIndex as they are, so they have to follow the order of the
// window's actions.
enum Action { Check = 0, Replace = 1, Delete = 2, ReplaceAndDelete = 3, Script = 4 };

// Runs the real window against the test database. The tables and catalogue rows are created once
// for the suite, while the data, the session globals and the window are set up anew for each test.
class KodKodFormDb : public MergeDbTest<KodKodFormDb, QApplication> {
public:
    static constexpr DbSuite kSuite{"kodkodform", kLogin, kPassword};

    // Hides the base class's static function of the same name, so it has to call that one itself
    // before db can be used.
    static void SetUpTestSuite()
    {
        // Qt reads the platform when the application object is constructed, so the variable has to
        // be set ahead of the base set-up.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        MergeDbTest::SetUpTestSuite();
        // Besides the merges' catalogue: a reference of MJ_KRAJ that a test makes unreadable, and
        // the references of the employees, the rooms and the plans.
        db->exec(R"(
SET ROLE stdowner;
CREATE TABLE stdowner.mj_docasna (id integer PRIMARY KEY, kraj varchar(10));
CREATE TABLE stdowner.mj_vyuka (id integer PRIMARY KEY, ucitel varchar(10));
CREATE TABLE stdowner.mj_rozvrh (id integer PRIMARY KEY, mistnost varchar(20));
CREATE TABLE stdowner.mj_studplan (id integer PRIMARY KEY, plan varchar(20));
RESET ROLE;
INSERT INTO stdowner.tabulky (tabulka, sloupec, odkaz, kontrola, jepk, cislo, typsl) VALUES
  ('MJ_DOCASNA', 'KRAJ', 'MJ_KRAJ.KOD', 'T', NULL, 2, 'C'),
  ('MJ_VYUKA', 'UCITEL', 'ZAM.KOD', 'T', NULL, 2, 'C'),
  ('MJ_ROZVRH', 'MISTNOST', 'RN_MISTNOST.KOD', 'T', NULL, 2, 'C'),
  ('MJ_STUDPLAN', 'PLAN', 'PLANY.KOD', 'T', NULL, 2, 'C');
INSERT INTO stdowner.tabnum (ttabjmeno, ttabnazev, ttypnum, tfrelec) VALUES
  ('ZAM', 'Zaměstnanci', 'E', '0'), ('RN_MISTNOST', 'Rozvrh-učebny', 'E', '0'),
  ('PLANY', 'Studijní plány', 'E', '0');
)");
    }

protected:
    // The order matters: the base set-up first, then this fixture's rows, the worker's connection,
    // the globals and finally the window that works with them.
    void SetUp() override
    {
        MergeDbTest::SetUp();
        // The rows are chosen for the checks below. Z1 and Z3 belong to person 1001 and Z2 to
        // 1002; R1 has the prijimacky flag and R2 lacks it; P2 alone lacks the tarvo flag; P1 and
        // P3 are used in mj_studplan while P4 is free; and D is a code of MJ_KRAJ that no row
        // refers to.
        db->exec(R"(
DELETE FROM stdowner.mj_docasna; DELETE FROM stdowner.mj_vyuka; DELETE FROM stdowner.mj_rozvrh;
DELETE FROM stdowner.mj_studplan; DELETE FROM stdowner.zam; DELETE FROM stdowner.plany;
DELETE FROM stdowner.rn_mistnost;
INSERT INTO stdowner.mj_kraj (kod, nazev) VALUES ('D', 'Delta');
INSERT INTO stdowner.zam (kod, oident, nazev) VALUES
  ('Z1', 1001, 'Nováková 1'), ('Z2', 1002, 'Nováková 2'), ('Z3', 1001, 'Nováková 3');
INSERT INTO stdowner.mj_vyuka VALUES (1, 'Z1'), (2, 'Z3');
INSERT INTO stdowner.uzmemo (uoident, umemo) VALUES (1001, 'poznámka');
INSERT INTO stdowner.mj_osoba_ref VALUES (5, 1001);
INSERT INTO stdowner.mj_clen VALUES (1001, 'C', 'osoba');
INSERT INTO stdowner.rn_mistnost (kod, zkratka, prijimacky, rozvrh) VALUES
  ('R1', 'Učebna 1', 'T', 'T'), ('R2', 'Učebna 2', NULL, 'T');
INSERT INTO stdowner.mj_rozvrh VALUES (1, 'R1'), (2, 'R2');
INSERT INTO stdowner.plany (kod, nazev, tarvo) VALUES
  ('P1', 'Plán 1', 'T'), ('P2', 'Plán 2', NULL), ('P3', 'Plán 3', 'T'), ('P4', 'Plán 4', 'T');
INSERT INTO stdowner.mj_studplan VALUES (1, 'P1'), (2, 'P3');
)");
        // A fatal assertion inside a helper returns from that helper alone, so SetUp has to ask
        // for it and stop by itself.
        connectWorker();
        if (HasFatalFailure())
            return;
        UserOident = u"1003"_s;
        LoginUser = u"NOVAK"_s;
        CurrentFaculty = u"55110"_s;
        InstallationCode = u"55000"_s;
        PersonMergeMode = QChar();
        // Kept for TearDown, because DocumentsDir is a global that outlives the test. The
        // replacement is a nested path below the temporary folder that is not created here; the
        // script test relies on its absence.
        documents = DocumentsDir;
        DocumentsDir = tmp.path() + u"/dokumenty/skripty/"_s;
        form = std::make_unique<TFKodKod>();
    }
    // The window goes first, while the globals and what the base class set up are still in place;
    // the base class cleans up last.
    void TearDown() override
    {
        form.reset();
        DocumentsDir = documents;
        MergeDbTest::TearDown();
    }

    // The second argument is the faculty handed on to the pickers; it stays empty here, and the
    // tests of the subject list call OpenForList directly.
    void open(const QString& list) { form->actions().OpenForList(list, QString(), QString()); }
    // The action with the two codes, as the user runs it.
    void work(Action action, const QString& oldCode, const QString& newCode = {})
    {
        // Removing the log first means that log() afterwards holds the messages of this run alone,
        // which lets a test call work several times and compare the whole log each time.
        QFile::remove(LogFileName);
        form->EStary->setText(oldCode);
        form->ENovy->setText(newCode);
        form->setActionIndex(action);
        // click() calls the connected handler directly, so the action has ended when work returns
        // and the database can be read at once.
        form->BPracuj->click();
    }
    // The expected texts have columns separated by | and rows by a semicolon. The order has to be
    // given, since SQL promises none without it.
    std::string rows(const std::string& columns, const std::string& table, const std::string& order)
    {
        return Rows(*db, columns, table, order);
    }
    // The count column of the shown reference line of Table.Column.
    QString shownCount(const QListWidget& box, const QString& table, const QString& column) const
    {
        for (int i = 0; i < box.count(); ++i) {
            // The column begins at 46, behind 6 characters of count and 40 of table; trimming
            // takes the padding away.
            const QString line = box.item(i)->text();
            // Five characters hold the count; the sixth is the separating blank.
            if (DisplayLineTable(line) == table && line.mid(46).trimmed() == column)
                return line.left(5).trimmed();
        }
        return u"<none>"_s;
    }

    std::unique_ptr<TFKodKod> form;
    QString documents;
};

// kraj_puvodni may be NULL, and coalesce shows that as a dash, which keeps an untouched NULL apart
// from an empty text.
const std::string kAdresa = "id, kraj, coalesce(kraj_puvodni, '-')";
const std::string kClen = "oident, kraj, poznamka";
const std::string kPomocna = "id, kraj, rok";
const std::string kAtrib = "caid, cpolozka, chodnota1";

TEST_F(KodKodFormDb, CheckingCountsTheOldCodeInEveryReference)
{
    open(u"MJ_KRAJ"_s);
    // Five references are important and one, MJ_POMOCNA, is auxiliary. The two lists are counted
    // alike but replaced under different conditions.
    ASSERT_EQ(form->LBAno->count(), 5);
    ASSERT_EQ(form->LBNe->count(), 1);
    work(Check, u"A"_s);
    // The rows are 1|A|A, 2|A|B, 3|B|NULL and 4|C|A: A stands in KRAJ in rows 1 and 2, and in
    // KRAJ_PUVODNI in rows 1 and 4.
    EXPECT_EQ(shownCount(*form->LBAno, u"MJ_ADRESA"_s, u"KRAJ"_s), u"2"_s);
    EXPECT_EQ(shownCount(*form->LBAno, u"MJ_ADRESA"_s, u"KRAJ_PUVODNI"_s), u"2"_s);
    EXPECT_EQ(shownCount(*form->LBAno, u"MJ_CLEN"_s, u"KRAJ"_s), u"2"_s);
    // The table is empty, and a zero is shown as blanks rather than as a digit.
    EXPECT_EQ(shownCount(*form->LBAno, u"MJ_DOCASNA"_s, u"KRAJ"_s), QString());
    // Row 2 of CZV_ATRIB holds an A too, but under the item JINY, so one row counts and not two.
    EXPECT_EQ(shownCount(*form->LBAno, u"CZV_ATRIB/MJ_KRAJ.KOD"_s, u"KRAJ_SIDLA"_s), u"1"_s);
    EXPECT_EQ(shownCount(*form->LBNe, u"MJ_POMOCNA"_s, u"KRAJ"_s), u"2"_s);
    EXPECT_EQ(form->LNum->text(), u"Počty pro: A  Alfa"_s);
    EXPECT_EQ(form->lpb->text(), QString());
    EXPECT_EQ(form->progBar->value(), 0);
    EXPECT_EQ(log(), QStringList());

    // an old code that is not a code of the list counts nothing
    work(Check, u"Q"_s);
    // The 2 is still the count of A from the first check: the refused code leaves the shown
    // numbers alone and adds one message to the log.
    EXPECT_EQ(shownCount(*form->LBAno, u"MJ_ADRESA"_s, u"KRAJ"_s), u"2"_s);
    EXPECT_EQ(log().size(), 1);
}

TEST_F(KodKodFormDb, ReplacingMovesTheImportantReferencesToTheNewCode)
{
    open(u"MJ_KRAJ"_s);
    form->cbPotlacitHlasku->setChecked(true);
    work(Replace, u"A"_s, u"B"_s);
    EXPECT_EQ(log(), QStringList{u"Hotovo"_s});
    // Both columns are replaced independently: KRAJ changes in rows 1 and 2, KRAJ_PUVODNI in rows
    // 1 and 4. The NULL of row 3 stays.
    EXPECT_EQ(rows(kAdresa, "mj_adresa", "id"), "1|B|B;2|B|B;3|B|-;4|C|B");
    // the member row that would collide with (1, B) is deleted, the other one moves
    EXPECT_EQ(rows(kClen, "mj_clen", "oident, kraj"), "1|B|zustava;2|B|presun;1001|C|osoba");
    // Row 1 matches in item and value. Row 2 keeps its A because its item is another one, and row
    // 3 holds C.
    EXPECT_EQ(rows(kAtrib, "czv_atrib", "caid"), "1|KRAJ_SIDLA|B;2|JINY|A;3|KRAJ_SIDLA|C");
    // the auxiliary references only when asked
    EXPECT_EQ(rows(kPomocna, "mj_pomocna", "id"), "10|A|2020;11|B|2020;12|A|2021");
    EXPECT_EQ(form->progBar->value(), 0);  // back at rest once the action ended
    // The old code is no longer found in the column, so its count is blank again.
    EXPECT_EQ(shownCount(*form->LBAno, u"MJ_ADRESA"_s, u"KRAJ"_s), QString());
}

TEST_F(KodKodFormDb, ANewCodeThatIsNoCodeOfTheListChangesNothing)
{
    open(u"MJ_KRAJ"_s);
    work(Replace, u"A"_s, u"Q"_s);
    // These are the rows as the fixture created them: the unknown code is refused before the first
    // update.
    EXPECT_EQ(rows(kAdresa, "mj_adresa", "id"), "1|A|A;2|A|B;3|B|-;4|C|A");
    EXPECT_FALSE(log().contains(u"Hotovo"_s));
    EXPECT_EQ(log().size(), 1);
}

TEST_F(KodKodFormDb, AFailedStepTakesTheWholeReplacementBackAndDeletesNothing)
{
    // The rows present hold A and B, so the constraint can be added, and it strikes only when the
    // replacement writes C. The auxiliary references follow the important ones, so the failure
    // comes after work that has to be undone.
    db->exec("ALTER TABLE stdowner.mj_pomocna ADD CONSTRAINT mj_pomocna_bez_c CHECK (kraj <> 'C')");
    open(u"MJ_KRAJ"_s);
    form->cbPotlacitHlasku->setChecked(true);
    // Without this box MJ_POMOCNA would not be touched and nothing would fail.
    form->ChBNahradB->setChecked(true);
    work(ReplaceAndDelete, u"A"_s, u"C"_s);
    // Dropped before the assertions, since a failing ASSERT leaves the test at once and the
    // constraint would remain for the tests that follow.
    db->exec("ALTER TABLE stdowner.mj_pomocna DROP CONSTRAINT mj_pomocna_bez_c");

    const QStringList lines = log();
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    // The message names the table and column of the failed step; the error text behind the colon
    // is left open.
    EXPECT_TRUE(lines[0].startsWith(u"Chyba pri nahrazovani (MJ_POMOCNA.KRAJ): "_s))
        << lines[0].toStdString();
    // the important references replaced before the failure are back
    EXPECT_EQ(rows(kAdresa, "mj_adresa", "id"), "1|A|A;2|A|B;3|B|-;4|C|A");
    EXPECT_EQ(rows(kClen, "mj_clen", "oident, kraj"),
              "1|A|koliduje;1|B|zustava;2|A|presun;1001|C|osoba");
    EXPECT_EQ(rows(kAtrib, "czv_atrib", "caid"), "1|KRAJ_SIDLA|A;2|JINY|A;3|KRAJ_SIDLA|C");
    // and the combined action did not go on to the delete
    EXPECT_EQ(rows("kod", "mj_kraj", "kod"), "A;B;C;D");
}

TEST_F(KodKodFormDb, ReplacingAndDeletingTakesTheOldCodeAway)
{
    open(u"MJ_KRAJ"_s);
    form->cbPotlacitHlasku->setChecked(true);
    // Here the auxiliary references are replaced too; otherwise MJ_POMOCNA would keep its two rows
    // with A.
    form->ChBNahradB->setChecked(true);
    work(ReplaceAndDelete, u"A"_s, u"B"_s);
    EXPECT_EQ(log(), QStringList{u"Hotovo"_s});
    EXPECT_EQ(rows("kod", "mj_kraj", "kod"), "B;C;D");
    // Rows 10 and 11 share the year 2020, so moving 10 to B would give a duplicate and it is
    // deleted. Row 12 has 2021 to itself and moves.
    EXPECT_EQ(rows(kPomocna, "mj_pomocna", "id"), "11|B|2020;12|B|2021");
    // The code no longer exists, so its field is emptied.
    EXPECT_EQ(form->EStary->text(), QString());
    EXPECT_EQ(rows("kraj", "mj_nikdy", "kraj"), "A");  // never counted nor replaced
}

TEST_F(KodKodFormDb, AnOldCodeStillInUseIsNotDeleted)
{
    open(u"MJ_KRAJ"_s);
    work(Delete, u"A"_s);
    // Delete counts the references itself, without a Check before it, and refuses as soon as a use
    // is found.
    EXPECT_EQ(log(), QStringList{u"Původní kód nelze zrušit, je použit v datech"_s});
    EXPECT_EQ(rows("kod", "mj_kraj", "kod"), "A;B;C;D");

    // nothing refers to D: it goes, the auxiliary tables not asked about
    work(Delete, u"D"_s);
    // The log holds this second run alone, because work removed the earlier message.
    EXPECT_EQ(log(), QStringList{u"Hotovo"_s});
    EXPECT_EQ(rows("kod", "mj_kraj", "kod"), "A;B;C");
}

TEST_F(KodKodFormDb, AReferenceThatCannotBeCountedKeepsTheOldCode)
{
    open(u"MJ_KRAJ"_s);
    // With the table renamed, the catalogue still names MJ_DOCASNA but the count query fails. The
    // name is put back right after the action, before an assertion can end the test.
    db->exec("ALTER TABLE stdowner.mj_docasna RENAME TO mj_docasna_jinak");
    work(Delete, u"D"_s);
    db->exec("ALTER TABLE stdowner.mj_docasna_jinak RENAME TO mj_docasna");
    EXPECT_EQ(shownCount(*form->LBAno, u"MJ_DOCASNA"_s, u"KRAJ"_s), u"?????"_s);
    // D is used nowhere, so the failed count is the sole reason for the refusal: an unknown count
    // is treated like a use, and the message names the table that could not be read.
    EXPECT_EQ(log(),
              QStringList{u"Původní kód nelze zrušit, nelze ověřit jeho použití v tabulkách: "
                          u"MJ_DOCASNA"_s});
    EXPECT_EQ(rows("kod", "mj_kraj", "kod"), "A;B;C;D");
}

TEST_F(KodKodFormDb, TwoEmployeeCodesOfTwoPersonsMergeThePersonsFirst)
{
    open(u"ZAM"_s);
    form->cbPotlacitHlasku->setChecked(true);

    // the old person is still referred to from an auxiliary table nobody asked to replace in:
    // nothing happens at all
    work(Replace, u"Z1"_s, u"Z2"_s);
    EXPECT_EQ(log(), QStringList{u"Původní kód nelze zrušit, je použit v datech"_s});
    EXPECT_EQ(rows("oident", "osobauziv", "oident"), "1001;1002;1003;1004");
    EXPECT_EQ(rows("uoident", "uzmemo", "uoident"), "1001");
    EXPECT_EQ(rows(kClen, "mj_clen", "oident, kraj"),
              "1|A|koliduje;1|B|zustava;2|A|presun;1001|C|osoba");
    // The employee codes stay as well: the person merge comes first, and when it is refused the
    // replacement of Z1 does not begin.
    EXPECT_EQ(rows("id, ucitel", "mj_vyuka", "id"), "1|Z1;2|Z3");

    // With the auxiliary references included, the last reference to person 1001 can move and the
    // merge goes through.
    form->ChBNahradB->setChecked(true);
    work(Replace, u"Z1"_s, u"Z2"_s);
    EXPECT_EQ(log(), QStringList{u"Hotovo"_s});
    // Z1 belongs to 1001 and Z2 to 1002, so 1001 is merged into 1002 and removed.
    EXPECT_EQ(rows("oident", "osobauziv", "oident"), "1002;1003;1004");
    // The memo of the removed person is deleted with it, not carried over to 1002.
    EXPECT_EQ(rows("uoident", "uzmemo", "uoident"), "");
    EXPECT_EQ(rows("id, oident", "mj_osoba_ref", "id"), "5|1002");
    EXPECT_EQ(rows(kClen, "mj_clen", "oident, kraj"),
              "1|A|koliduje;1|B|zustava;2|A|presun;1002|C|osoba");
    // MJ_VYUKA refers to employee codes, not to persons. Row 2 therefore keeps Z3, although Z3
    // belonged to the merged person too.
    EXPECT_EQ(rows("id, ucitel", "mj_vyuka", "id"), "1|Z2;2|Z3");
}

TEST_F(KodKodFormDb, TwoEmployeeCodesOfOnePersonNeedNoPersonMerge)
{
    // Z3 now shares person 1002 with Z2, and Z1 has no person at all, which gives the two cases
    // below.
    db->exec("UPDATE stdowner.zam SET oident = 1002 WHERE kod = 'Z3'");
    db->exec("UPDATE stdowner.zam SET oident = NULL WHERE kod = 'Z1'");
    open(u"ZAM"_s);
    work(Replace, u"Z1"_s, u"Z2"_s);
    // Without a person on both sides it cannot be decided whether a merge is needed, so the action
    // is refused and Z1 stays in use.
    EXPECT_EQ(log(), QStringList{u"Nelze sjednotit, neznámé osoby"_s});
    EXPECT_EQ(rows("id, ucitel", "mj_vyuka", "id"), "1|Z1;2|Z3");

    work(Replace, u"Z3"_s, u"Z2"_s);
    EXPECT_EQ(log(), QStringList{u"Hotovo"_s});
    EXPECT_EQ(rows("id, ucitel", "mj_vyuka", "id"), "1|Z1;2|Z2");
    // All four persons remain: equal persons skip the merge and the code alone is replaced.
    EXPECT_EQ(rows("oident", "osobauziv", "oident"), "1001;1002;1003;1004");
}

TEST_F(KodKodFormDb, ARoomIsMergedOnlyIntoARoomOfTheSameUse)
{
    open(u"RN_MISTNOST"_s);
    work(Replace, u"R1"_s, u"R2"_s);  // R1 serves the admission exams, R2 does not
    // the log keeps the message on one line
    ASSERT_EQ(log().size(), 1);
    // The message is checked at its beginning and its end; the text between them is left open.
    EXPECT_TRUE(
        log()[0].startsWith(u"Nahrazení záznamu není možné provést, pokud jsou v nesouladu"_s));
    EXPECT_TRUE(
        log()[0].endsWith(u"Prosím sjednoťte nejprve tyto údaje v obou záznamech číselníku."_s));
    EXPECT_EQ(rows("id, mistnost", "mj_rozvrh", "id"), "1|R1;2|R2");

    // The reverse direction passes although the same two flags differ. The refusal concerns a use
    // of the old room that the new one lacks, and R1 has both flags that R2 could need.
    work(Replace, u"R2"_s, u"R1"_s);
    EXPECT_EQ(log(), QStringList{u"Hotovo"_s});
    EXPECT_EQ(rows("id, mistnost", "mj_rozvrh", "id"), "1|R1;2|R1");
}

TEST_F(KodKodFormDb, ThePlanChecks)
{
    open(u"PLANY"_s);
    struct Case {
        const char* what;
        QString newCode;
        QString message;
    };
    // Each case fails for one reason. P2 lacks the tarvo flag that P1 has; P3 has it but already
    // stands in MJ_STUDPLAN, whose name ends the message; the last code has 16 characters, one
    // more than the 15 allowed.
    for (const Case& c : {
             Case{"the new-model flag differs", u"P2"_s, QString::fromUtf16(kPlanTarvoDiffers)},
             Case{"the new plan is in use", u"P3"_s,
                  QString::fromUtf16(kPlanAlreadyUsed) + u"MJ_STUDPLAN"_s},
             Case{"a new code too long for a plan", u"P12345678901234X"_s,
                  u"Kód nového plánu nesmí byt delší než 15 znaků"_s},
         }) {
        work(Replace, u"P1"_s, c.newCode);
        EXPECT_EQ(log(), QStringList{c.message}) << c.what;
        EXPECT_EQ(rows("id, plan", "mj_studplan", "id"), "1|P1;2|P3") << c.what;
    }

    // a plan not used yet by the new code: replaced; P4 is unused
    work(Replace, u"P1"_s, u"P4"_s);
    EXPECT_EQ(log(), QStringList{u"Hotovo"_s});
    EXPECT_EQ(rows("id, plan", "mj_studplan", "id"), "1|P4;2|P3");
    // P1 is still a plan after its references moved to P4, because Replace alone does not delete
    // the old code.
    EXPECT_EQ(rows("kod", "plany", "kod"), "P1;P2;P3;P4");

    // a code that is no plan yet: the plan itself takes it
    work(Replace, u"P3"_s, u"PNOVY"_s);
    EXPECT_EQ(log(), QStringList{u"Hotovo"_s});
    EXPECT_EQ(rows("id, plan", "mj_studplan", "id"), "1|P4;2|PNOVY");
    // PNOVY takes the place of P3 in the list itself, so the number of plans stays at four. With a
    // code that is already a plan, as P4 above, just the references move.
    EXPECT_EQ(rows("kod", "plany", "kod"), "P1;P2;P4;PNOVY");
}

TEST_F(KodKodFormDb, TheMergeScriptIsWrittenIntoTheDocumentsFolder)
{
    open(u"MJ_KRAJ"_s);
    form->OfferMergeScript();
    form->ChBNahradB->setChecked(true);
    form->eDSlouceni->setText(u"1.9.2025"_s);
    form->eAkr->setText(u"2025"_s);

    // without a semester nothing is written
    work(Script, u"A"_s, u"B"_s);
    EXPECT_EQ(log(), QStringList{u"Zadejte semestr"_s});
    // The fixture only named the folder, so its absence shows that the semester is checked before
    // the folder is created.
    EXPECT_FALSE(QDir(DocumentsDir).exists());

    form->rgSemZimni->setChecked(true);
    work(Script, u"A"_s, u"B"_s);
    // The file name is built from the old and the new code in that order.
    const QString file = DocumentsDir + u"Sluc_A_B.txt"_s;
    EXPECT_EQ(log(), QStringList{u"Skript pro sloučení uložen v souboru "_s + file});
    EXPECT_EQ(form->actions().ScriptFile(), file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString D = u"To_Date('01.09.2025', 'dd.mm.yyyy')"_s;
    // The whole file is compared, including its CRLF line ends and the order of the references.
    // Where rows could collide, the UPDATE skips those whose partner already has B and a DELETE
    // removes what is left with A. The CZV_ATRIB reference becomes an update of CHODNOTA1 limited
    // to its item, and MJ_POMOCNA appears because the auxiliary box is checked.
    EXPECT_EQ(
        QString::fromUtf8(f.readAll()),
        u"-- \r\n-- skript neresi zasahy v tabulkach XX a XXWEBTEMP !!!\r\n-- \r\n"
        u"UPDATE MJ_ADRESA t1 SET t1.KRAJ = 'B' WHERE t1.KRAJ = 'A';\r\n"
        u"UPDATE MJ_ADRESA t1 SET t1.KRAJ_PUVODNI = 'B' WHERE t1.KRAJ_PUVODNI = 'A';\r\n"
        u"UPDATE MJ_CLEN t1 SET t1.KRAJ = 'B' WHERE t1.KRAJ = 'A' and 0 = (select count(*) "
        u"from MJ_CLEN t2 where t2.KRAJ = 'B' and t1.OIDENT = t2.OIDENT);\r\n"
        u"DELETE FROM MJ_CLEN WHERE KRAJ = 'A';\r\n"
        u"UPDATE MJ_DOCASNA t1 SET t1.KRAJ = 'B' WHERE t1.KRAJ = 'A';\r\n"
        u"UPDATE CZV_ATRIB t1 SET t1.CHODNOTA1 = 'B' WHERE t1.CHODNOTA1 = 'A' and "
        u"t1.CPOLOZKA = 'KRAJ_SIDLA';\r\n"
        u"UPDATE MJ_POMOCNA t1 SET t1.KRAJ = 'B' WHERE t1.KRAJ = 'A' and 0 = (select count(*) "
        u"from MJ_POMOCNA t2 where t2.KRAJ = 'B' and t1.ROK = t2.ROK);\r\n"
        u"DELETE FROM MJ_POMOCNA WHERE KRAJ = 'A';\r\n"_s);
    // the script changes nothing in the database
    EXPECT_EQ(rows(kAdresa, "mj_adresa", "id"), "1|A|A;2|A|B;3|B|-;4|C|A");
}

TEST_F(KodKodFormDb, TheCodeButtonsOpenThePickersAndTheNamesFollowTheCodes)
{
    // Records what the window hands to a picker; the two instances keep the subject and the
    // code-list calls apart.
    struct Call {
        QString code;
        int year = 0;
        QString faculty, mode, list;
    } subject, code;
    // The pickers are shared by the whole program, so the originals are kept here. The
    // replacements below capture locals of this test by reference and must not outlive it.
    const TReplaceFormPickers program = ReplaceFormPickers();
    ReplaceFormPickers().pickSubject = [&](QString& c, QString& name, int year,
                                           const QString& faculty, const QString& mode) {
        // Recorded before the next line overwrites c, which is both the input and the result.
        subject = {c, year, faculty, mode, {}};
        c = u"MAT101"_s;
        name = u"Matematika"_s;
        return true;
    };
    ReplaceFormPickers().pickCode = [&](const QString& list, const QString& faculty, TField edit) {
        code = {edit.Text(), 0, faculty, {}, list};
        // This picker writes the code alone and returns no name, so the name checked later has to
        // come from the window's own lookup.
        edit->WriteText(u"B"_s);
        return true;
    };

    form->actions().OpenForList(u"PREDM"_s, u"55110"_s, QString());
    form->EStary->setText(u" mat "_s);
    form->BStary->click();
    // The typed " mat " reaches the picker trimmed and in upper case.
    EXPECT_EQ(subject.code, u"MAT"_s);
    EXPECT_EQ(subject.year, 9999);
    EXPECT_EQ(subject.faculty, u"55110"_s);
    EXPECT_EQ(subject.mode, u"M"_s);
    EXPECT_EQ(form->EStary->text(), u"MAT101"_s);
    EXPECT_EQ(form->E_Stary->text(), u"Matematika"_s);

    open(u"MJ_KRAJ"_s);
    form->ENovy->setText(u"A"_s);
    form->BNovy->click();
    EXPECT_EQ(code.list, u"MJ_KRAJ"_s);
    EXPECT_EQ(code.code, u"A"_s);
    EXPECT_EQ(form->ENovy->text(), u"B"_s);
    EXPECT_EQ(form->E_Novy->text(), u"Beta"_s);
    form->EStary->setText(u"C"_s);
    // Setting the text from code moves no focus, so the exit handler that looks up the name is
    // called directly.
    form->actions().EStaryExit();
    EXPECT_EQ(form->E_Stary->text(), u"Gama"_s);
    ReplaceFormPickers() = program;

    // without a subject picker connected the subject list's old-code button chooses nothing
    form->actions().OpenForList(u"PREDM"_s, u"55110"_s, QString());
    form->EStary->setText(u"MAT101"_s);
    // Cleared so that a name written by the button would show; the code typed before has to stay
    // as it is.
    form->E_Stary->clear();
    form->BStary->click();
    EXPECT_EQ(form->EStary->text(), u"MAT101"_s);
    EXPECT_EQ(form->E_Stary->text(), QString());
}

TEST_F(KodKodFormDb, TheCodeButtonsOpenTheProgramsCodeListPicker)
{
    // The real picker is shown in this test, so windows are allowed for its duration; the call
    // with -1 further down ends the override.
    ForceCanShowWindows(1);
    CreateFNum();
    open(u"MJ_KRAJ"_s);
    form->ENovy->setText(u"A"_s);
    // Chooses "D" once the picker is shown (inside its modal loop).
    QString caption;
    bool shown = false;
    QTimer timer;
    timer.setInterval(20);
    // click() on BNovy does not return while the picker is open, so the choice is made from a
    // timer that fires inside the picker's modal loop.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The timer may fire before the picker is visible; it then just waits for the next round.
        TFNum* f = FNum();
        if (!f || !f->isVisible())
            return;
        // Stopped before BOk is clicked, so the handler cannot run a second time while the picker
        // closes.
        timer.stop();
        shown = true;
        caption = f->windowTitle();
        // In a lambda a failing ASSERT leaves just the lambda. The picker would then stay open
        // until the fallback below cancels it.
        ASSERT_TRUE(f->database().QVyberNum.Locate(u"KOD"_s, u"D"_s));
        f->BOk->click();
    });
    timer.start();
    // A fallback against a hanging test: after 10 seconds a picker still open is cancelled, and
    // the checks on the chosen code then fail. It reads FNum() and no locals.
    QTimer::singleShot(10000, [&] {
        if (FNum() && FNum()->isVisible())
            FNum()->BCancel->click();
    });
    form->BNovy->click();
    // Needed when no picker appeared: the timer would otherwise still be running.
    timer.stop();
    DestroyFNum();
    ForceCanShowWindows(-1);
    // Checked on its own, since without a shown picker the field would simply keep its A.
    EXPECT_TRUE(shown);
    EXPECT_TRUE(caption.startsWith(u"Výběr z číselníku "_s)) << caption.toStdString();
    EXPECT_EQ(form->ENovy->text(), u"D"_s);
    EXPECT_EQ(form->E_Novy->text(), u"Delta"_s);
}

TEST_F(KodKodFormDb, TheMergeJobsMakeTheWindowHidden)
{
    struct Window : TMergeJobsWindow {
        void showError(const QString&) override {}
        void processEvents() override {}
    } window;
    const std::unique_ptr<TReplaceForm> made = MergeReplaceFormFactory()(window);
    // The factory returns the base type; the cast proves that the real window is behind it.
    auto* shown = dynamic_cast<TFKodKod*>(made.get());
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->isVisible());
    // The same object has to be reached through the base type and through the window, so that the
    // jobs and the window work on one set of routines.
    EXPECT_EQ(&made->routines(), &shown->routines());
}

}  // namespace
