// The code replacement on the real server: the references of a list from the catalogue, counting,
// replacing through PROC_ZRUS_KOD_CISELNIKU with the key checks, the list rules of OBOR/STUPR and of
// the attribute values, deleting, and the reconciliation of two persons' logins.

#include "foundation/catalog/_Num.h"
#include "foundation/params/_params.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "worker/merge/_eKodKod.h"

#include "tests/support/QtPrinters.h"
#include "worker/tests/merge/MergeTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include <memory>

using namespace lumo;
using namespace lumo::test;
using namespace Qt::StringLiterals;

namespace {

constexpr const char* kLogin = "kodkod_user";
constexpr const char* kPassword = "kodkod-heslo";

// The window's side, recording what it is asked.
class FakeView : public TKodKodView {
public:
    // Returned by SuppressQuestions. A test sets it to true to show that a key collision is then
    // settled without Ask being called, even while answer is still false.
    bool suppress = false;
    // The reply given to every Ask. It starts as false, so code that asks unexpectedly gets a
    // refusal and does not go on to delete colliding rows.
    bool answer = false;
    QStringList questions;
    int progressCalls = 0;
    // Starts at -1, a value outside 0 to 100, so a run that never reports progress cannot be
    // mistaken for one that stopped at 0 percent.
    int lastPercent = -1;
    // Holds every label text in order, including the empty one that clears the label, so tests can
    // check both that a table was announced and that the last text is empty.
    QStringList labels;

    void ShowProgress(int percent) override
    {
        ++progressCalls;
        lastPercent = percent;
    }
    void ShowTableLabel(const QString& text) override { labels << text; }
    void ProcessEvents() override {}
    bool SuppressQuestions() override { return suppress; }
    bool Ask(const QString& question) override
    {
        // The question is stored before the reply is returned, so a test can check the wording and
        // the number of questions whatever the answer was.
        questions << question;
        return answer;
    }
};

// Each test drives TKodKod through the worker's session (conn, Q) and prepares and inspects the
// data through the test's own connection db. Rights revoked from lumo_users over db therefore hit
// the worker's statements while the test can still read the tables. Catalogue tables and grants
// are made once per suite and are not restored by ResetMergeData, so a test that changes them has
// to put them back itself.
class KodKodDb : public MergeDbTest<KodKodDb> {
public:
    static constexpr DbSuite kSuite{"kodkod", kLogin, kPassword};

protected:
    void SetUp() override
    {
        MergeDbTest::SetUp();
        connectWorker();
        // An ASSERT inside connectWorker leaves only that function, not SetUp. Without this check
        // the lines below would go on to use a session that was not set up.
        if (HasFatalFailure())
            return;
        Q = std::make_unique<::TOraQuery>(&conn->DB);
        k = std::make_unique<TKodKod>(&view);
        // Quiet mode is the default here: failures are collected in ReplaceMessages and no
        // question is asked. Tests of the interactive behaviour switch it off themselves.
        k->ReplaceQuietMode = true;
        // The replacing tests run through this procedure, so it is created before any of them
        // calls Nahrad, ReplaceInColumn or ExecReplaceProc.
        k->CreateReplaceProc();
        // These three are globals that outlive a test, so they are set again each time. A null
        // mode means that no test starts with the 'A' another one left behind. The ident and the
        // faculty are the values expected later in a proposal's JOKDO and JOKDOFAK.
        PersonMergeMode = QChar();
        UserOident = u"1003"_s;
        CurrentFaculty = u"55110"_s;
    }
    void TearDown() override
    {
        // The objects that work over the session go first, because MergeDbTest::TearDown closes
        // it.
        k.reset();
        Q.reset();
        MergeDbTest::TearDown();
    }

    // The references of the list, into the test's lists.
    void load(const QString& list, const QString& key = u"KOD"_s)
    {
        // PlneniLB fills two pairs of parallel lists: aWork with LBAno for the important
        // references, bWork with LBNe for the auxiliary ones. Line i of a work list describes the
        // same column as line i of its display list, so the two must be passed to Spocti and
        // Nahrad together. The empty argument is the label callback, which these tests do not
        // need.
        k->PlneniLB(*Q, list, key, {}, aWork, k->LBAno, bWork, k->LBNe);
    }
    // Turns work lines into "TABLE.COLUMN:flag". The flag is T for a column of the primary key, t
    // for one found only in a unique index, and otherwise N or nothing, as JEPK has it.
    // MJ_POMOCNA.KRAJ has JEPK 'N' but belongs to MJ_POMOCNA_U, so it gives "t".
    static QStringList tablesAndFlags(const QStringList& work)
    {
        QStringList out;
        for (const QString& line : work)
            out << WorkLineTable(line) + u'.' + WorkLineColumn(line) + u':' + WorkLineKeyFlag(line);
        return out;
    }
    static QStringList counts(const QStringList& display)
    {
        QStringList out;
        for (const QString& line : display)
            out << line.left(5).trimmed();
        return out;
    }
    std::string rows(const std::string& columns, const std::string& table, const std::string& order)
    {
        return Rows(*db, columns, table, order);
    }

    std::unique_ptr<::TOraQuery> Q;
    // Declared before k, which keeps a pointer to it: members are destroyed in reverse order, so
    // the view outlives its user even when TearDown did not reset k.
    FakeView view;
    std::unique_ptr<TKodKod> k;
    QStringList aWork, bWork;
};

// The coalesce is needed because concat_ws in Rows skips NULLs: row 3 would otherwise read "3|B"
// instead of "3|B|-", and a lost value could not be told from a missing column.
const std::string kAdresa = "id, kraj, coalesce(kraj_puvodni, '-')";
const std::string kClen = "oident, kraj, poznamka";
const std::string kPomocna = "id, kraj, rok";
const std::string kAtrib = "caid, cpolozka, chodnota1";

}  // namespace

// --- references --------------------------------------------------------------------------------------

TEST_F(KodKodDb, TheReferencesOfAListComeFromTheCatalogue)
{
    QStringList labels;
    // The list and key are given in lower case, and the catalogue holds one reference as
    // 'mj_kraj.kod', so this also checks that case does not matter in matching. MJ_NIKDY (KONTROLA
    // 'F') and ZPOKUSY must be in neither list.
    k->PlneniLB(
        *Q, u"mj_kraj"_s, u"kod"_s, [&](const QString& t) { labels << t; }, aWork, k->LBAno, bWork,
        k->LBNe);
    EXPECT_EQ(tablesAndFlags(aWork),
              (QStringList{u"MJ_ADRESA.KRAJ:N"_s, u"MJ_ADRESA.KRAJ_PUVODNI:"_s, u"MJ_CLEN.KRAJ:T"_s,
                           u"CZV_ATRIB/MJ_KRAJ.KOD.KRAJ_SIDLA:"_s}));
    EXPECT_EQ(tablesAndFlags(bWork), QStringList{u"MJ_POMOCNA.KRAJ:t"_s});
    ASSERT_EQ(k->LBAno.size(), 4);
    EXPECT_EQ(k->LBAno[3], ReferenceDisplayLine(u"CZV_ATRIB/MJ_KRAJ.KOD"_s, u"KRAJ_SIDLA"_s));
    EXPECT_EQ(k->LBNe, QStringList{ReferenceDisplayLine(u"MJ_POMOCNA"_s, u"KRAJ"_s)});
    EXPECT_TRUE(k->ReplaceMessages.isEmpty()) << k->ReplaceMessages.join(u'\n').toStdString();
    EXPECT_TRUE(k->UnlistedReferences.isEmpty());
    EXPECT_TRUE(labels.isEmpty());

    // A list that nothing refers to says so on the label.
    k->PlneniLB(
        *Q, u"STAV"_s, u"KOD"_s, [&](const QString& t) { labels << t; }, aWork, k->LBAno, bWork,
        k->LBNe);
    EXPECT_EQ(labels, QStringList{u"Číselník není v datech použit"_s});
}

TEST_F(KodKodDb, AReferenceThatCannotBeReadIsLeftOutAndRecorded)
{
    // Four catalogue rows that cannot be read for different reasons: a table without the right to
    // select, a table that does not exist, and SQL in the table name and in the column name. Each
    // must cost only its own line and leave the good references listed.
    db->exec("SET ROLE stdowner; CREATE TABLE stdowner.mj_tajna (kraj varchar(10)); RESET ROLE;"
             " REVOKE SELECT ON stdowner.mj_tajna FROM lumo_users;"
             " INSERT INTO stdowner.tabulky (tabulka, sloupec, odkaz, kontrola) VALUES"
             "  ('MJ_TAJNA', 'KRAJ', 'MJ_KRAJ.KOD', 'T'), ('MJ_NENI', 'KRAJ', 'MJ_KRAJ.KOD', 'N'),"
             "  ('MJ_X; DELETE FROM MJ_ADRESA', 'KRAJ', 'MJ_KRAJ.KOD', 'T'),"
             "  ('MJ_ADRESA', 'KRAJ FROM MJ_ADRESA --', 'MJ_KRAJ.KOD', 'T')");
    load(u"MJ_KRAJ"_s);
    // The added rows are removed before anything is checked, since a failed ASSERT would leave the
    // test early and the rows would stay in the suite's shared catalogue.
    db->exec("DELETE FROM stdowner.tabulky WHERE tabulka IN ('MJ_TAJNA', 'MJ_NENI')"
             " OR tabulka LIKE 'MJ_X;%' OR sloupec LIKE 'KRAJ FROM%';"
             " DROP TABLE stdowner.mj_tajna");

    EXPECT_EQ(tablesAndFlags(aWork),
              (QStringList{u"MJ_ADRESA.KRAJ:N"_s, u"MJ_ADRESA.KRAJ_PUVODNI:"_s, u"MJ_CLEN.KRAJ:T"_s,
                           u"CZV_ATRIB/MJ_KRAJ.KOD.KRAJ_SIDLA:"_s}));
    EXPECT_EQ(tablesAndFlags(bWork), QStringList{u"MJ_POMOCNA.KRAJ:t"_s});
    // Sorted on a copy, so the test fixes which references were left out but not the order in
    // which they were met.
    QStringList unlisted = k->UnlistedReferences;
    unlisted.sort();
    EXPECT_EQ(unlisted, (QStringList{u"MJ_ADRESA.KRAJ FROM MJ_ADRESA --"_s, u"MJ_NENI.KRAJ"_s,
                                     u"MJ_TAJNA.KRAJ"_s, u"MJ_X; DELETE FROM MJ_ADRESA.KRAJ"_s}));
    ASSERT_EQ(k->ReplaceMessages.size(), 4);
    for (const QString& m : k->ReplaceMessages)
        EXPECT_TRUE(m.startsWith(u"Chyba při RadkaLB (MJ_"_s)) << m.toStdString();
    // ResetMergeData puts four rows into MJ_ADRESA, so 4 shows that neither DELETE hidden in the
    // names was carried out.
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.mj_adresa"), "4") << "no name ran as SQL";
}

TEST_F(KodKodDb, AnUnreadableCatalogueIsReportedAndRecorded)
{
    db->exec("REVOKE SELECT ON stdowner.tabulky FROM lumo_users");
    load(u"MJ_KRAJ"_s);
    // The right is given back before the first ASSERT, because later tests of the suite read
    // TABULKY through the same role.
    db->exec("GRANT SELECT ON stdowner.tabulky TO lumo_users");
    ASSERT_FALSE(k->ReplaceMessages.isEmpty());
    EXPECT_TRUE(k->ReplaceMessages.first().startsWith(u"Chyba při dotazu do TABULKY: "_s));
    EXPECT_EQ(k->UnlistedReferences, QStringList{u"TABULKY"_s});
    // The attribute lines do not depend on it.
    EXPECT_EQ(tablesAndFlags(aWork), QStringList{u"CZV_ATRIB/MJ_KRAJ.KOD.KRAJ_SIDLA:"_s});
}

// --- counting ---------------------------------------------------------------------------------------

TEST_F(KodKodDb, SpoctiCountsEveryLineAndTheProbeCountsNothing)
{
    load(u"MJ_KRAJ"_s);
    // An empty code is the probe: the statements are tried, but the result is 0 and the count
    // fields stay empty.
    EXPECT_EQ(k->Spocti(QString(), k->LBAno, aWork), 0);
    EXPECT_EQ(counts(k->LBAno), (QStringList{u""_s, u""_s, u""_s, u""_s}));
    // Code A is in KRAJ of addresses 1 and 2, in KRAJ_PUVODNI of 1 and 4, in two rows of MJ_CLEN
    // and in attribute row 1: 2 + 2 + 2 + 1 = 7. Attribute row 2 also holds A, but under JINY, so
    // it does not count.
    EXPECT_EQ(k->Spocti(u"A"_s, k->LBAno, aWork), 7);
    EXPECT_EQ(counts(k->LBAno), (QStringList{u"2"_s, u"2"_s, u"2"_s, u"1"_s}));
    EXPECT_EQ(k->Spocti(u"A"_s, k->LBNe, bWork), 2);
    EXPECT_EQ(view.lastPercent, 100);
    EXPECT_TRUE(view.labels.contains(u"Tabulka: MJ_CLEN   Sloupec: KRAJ"_s));
    EXPECT_TRUE(view.labels.contains(u"Tabulka: CZV_ATRIB   Položka: KRAJ_SIDLA"_s));
    EXPECT_EQ(view.labels.last(), QString()) << "the label is cleared at the end";
    k->Vynuluj(k->LBAno);
    EXPECT_EQ(counts(k->LBAno), (QStringList{u""_s, u""_s, u""_s, u""_s}));

    // A code with a quote is a value, not SQL.
    EXPECT_EQ(k->Spocti(u"A' OR 'x'='x"_s, k->LBAno, aWork), 0);
    // A result of 0 alone could also come from statements that failed. No marked line means that
    // they ran and matched nothing.
    EXPECT_TRUE(FailedCountTables(k->LBAno).isEmpty());
}

TEST_F(KodKodDb, TheProbeMarksWhatCannotBeCountedAndNahradSkipsIt)
{
    load(u"MJ_KRAJ"_s);
    db->exec("REVOKE SELECT ON stdowner.czv_atrib FROM lumo_users");
    k->Spocti(QString(), k->LBAno, aWork);
    EXPECT_EQ(counts(k->LBAno), (QStringList{u""_s, u""_s, u""_s, u"?????"_s}));
    EXPECT_EQ(FailedCountTables(k->LBAno), QStringList{u"CZV_ATRIB/MJ_KRAJ.KOD"_s});
    EXPECT_TRUE(k->Nahrad(u"A"_s, u"B"_s, k->LBAno, aWork));
    EXPECT_TRUE(k->ReplaceMessages.isEmpty()) << "a marked line runs no failing statement";
    db->exec("GRANT SELECT ON stdowner.czv_atrib TO lumo_users");
    EXPECT_EQ(rows(kAtrib, "czv_atrib", "caid"), "1|KRAJ_SIDLA|A;2|JINY|A;3|KRAJ_SIDLA|C");
    EXPECT_EQ(rows(kAdresa, "mj_adresa", "id"), "1|B|B;2|B|B;3|B|-;4|C|B");
}

TEST_F(KodKodDb, TheProbeOfNumericColumnsNeedsNoEmptyCode)
{
    db->exec("INSERT INTO stdowner.mj_osoba_ref VALUES (1, 1001), (2, 1002)");
    load(u"OSOBAUZIV"_s, u"OIDENT"_s);
    EXPECT_EQ(tablesAndFlags(aWork), (QStringList{u"MJ_CLEN.OIDENT:T"_s, u"OSOBALOGIN.OIDENT:T"_s,
                                                  u"UZMEMO.UOIDENT:T"_s, u"XX.XOIDENT:t"_s}));
    EXPECT_EQ(tablesAndFlags(bWork), QStringList{u"MJ_OSOBA_REF.OIDENT:"_s});
    // All these columns are integers, and an empty string cannot be compared with an integer on
    // the server. The probe must therefore work without passing an empty code as a value, or every
    // line here would be marked as failed.
    k->Spocti(QString(), k->LBAno, aWork);
    k->Spocti(QString(), k->LBNe, bWork);
    EXPECT_TRUE(FailedCountTables(k->LBAno + k->LBNe).isEmpty());
    EXPECT_EQ(k->Spocti(u"1001"_s, k->LBNe, bWork), 1);
    // A code that is no number cannot be compared with a number column: a failure, never 0 rows.
    k->Spocti(u"X1"_s, k->LBNe, bWork);
    EXPECT_EQ(FailedCountTables(k->LBNe), QStringList{u"MJ_OSOBA_REF"_s});
}

// --- replacing --------------------------------------------------------------------------------------

TEST_F(KodKodDb, NahradReplacesInEveryReferringColumnAndResolvesKeyCollisions)
{
    load(u"MJ_KRAJ"_s);
    // The two lists are replaced by separate calls. In quiet mode, rows that would break a key are
    // deleted without a question, and the others get the new code.
    EXPECT_TRUE(k->Nahrad(u"A"_s, u"B"_s, k->LBAno, aWork));
    EXPECT_TRUE(k->Nahrad(u"A"_s, u"B"_s, k->LBNe, bWork));
    EXPECT_TRUE(k->ReplaceMessages.isEmpty()) << k->ReplaceMessages.join(u'\n').toStdString();

    EXPECT_EQ(rows(kAdresa, "mj_adresa", "id"), "1|B|B;2|B|B;3|B|-;4|C|B");
    // (1, A) would duplicate the key (1, B): deleted; (2, A) moves
    EXPECT_EQ(rows(kClen, "mj_clen", "oident, kraj"), "1|B|zustava;2|B|presun");
    // (A, 2020) would duplicate the unique (B, 2020): deleted; (A, 2021) moves
    EXPECT_EQ(rows(kPomocna, "mj_pomocna", "id"), "11|B|2020;12|B|2021");
    EXPECT_EQ(rows("kraj", "mj_nikdy", "kraj"), "A") << "never replaced";
    EXPECT_EQ(rows(kAtrib, "czv_atrib", "caid"), "1|KRAJ_SIDLA|B;2|JINY|A;3|KRAJ_SIDLA|C")
        << "only the attribute that holds the list";
    // MJ_NIKDY still holds A at this point, but it is in neither list, so the sum over both is 0.
    EXPECT_EQ(k->Spocti(u"A"_s, k->LBAno, aWork) + k->Spocti(u"A"_s, k->LBNe, bWork), 0);
    EXPECT_TRUE(view.questions.isEmpty()) << "quiet mode asks nothing";
}

TEST_F(KodKodDb, InteractivelyACollisionIsAskedAbout)
{
    k->ReplaceQuietMode = false;
    // The work line is built by hand, without loading the catalogue. Its flag T is what makes
    // ReplaceInColumn look for collisions before it updates.
    const QString clen = ReferenceWorkLine(u"MJ_CLEN"_s, u"KRAJ"_s, u"T"_s);

    view.answer = false;
    // A refusal stops the whole column: (2, A) collides with nothing, yet it keeps its code too.
    // The "1x" in the question is the single colliding row (1, A).
    EXPECT_FALSE(k->ReplaceInColumn(clen, u"A"_s, u"B"_s));
    ASSERT_EQ(view.questions.size(), 1);
    EXPECT_EQ(view.questions[0],
              u"V tabulce MJ_CLEN nahrazením starého kódu novým dojde ke kolizi v "
              u"primárním/unikátním klíči: 1x. Chcete kolidující záznamy se starým kódem smazat"_s);
    EXPECT_EQ(rows(kClen, "mj_clen", "oident, kraj"), "1|A|koliduje;1|B|zustava;2|A|presun");

    view.suppress = true;  // "Potlačit hlášení"
    EXPECT_TRUE(k->ReplaceInColumn(clen, u"A"_s, u"B"_s));
    // Still one question in all: with the messages suppressed, the collision is resolved by
    // deleting, although view.answer is false.
    EXPECT_EQ(view.questions.size(), 1);
    EXPECT_EQ(rows(kClen, "mj_clen", "oident, kraj"), "1|B|zustava;2|B|presun");

    // Without the flag a collision makes the procedure's update fail: reported, nothing changed.
    const QString unflagged = ReferenceWorkLine(u"MJ_POMOCNA"_s, u"KRAJ"_s, QString());
    // Row 10 would become (B, 2020), which row 11 already holds, so the unique index rejects the
    // statement. One UPDATE changes all its rows or none, so row 12, which has no collision, keeps
    // A as well. Outside quiet mode the failure text is read from the log.
    EXPECT_FALSE(k->ReplaceInColumn(unflagged, u"A"_s, u"B"_s));
    const QStringList lines = log();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith(u"Chyba pri nahrazovani (MJ_POMOCNA.KRAJ): "_s))
        << lines.last().toStdString();
    EXPECT_EQ(rows(kPomocna, "mj_pomocna", "id"), "10|A|2020;11|B|2020;12|A|2021");
}

TEST_F(KodKodDb, StuprCodesAreCountedAndReplacedWithoutTheirFirstCharacter)
{
    load(u"STUPR"_s);
    EXPECT_EQ(tablesAndFlags(aWork), (QStringList{u"OBOR.STUPR:"_s, u"OBOR.STUPR2:"_s}));
    // X1 is looked up as '1', which STUPR holds in O1 and STUPR2 holds in O2, so the sum is 2. The
    // replacement writes '2' and not 'X2', which leaves both rows with 2 and 2.
    EXPECT_EQ(k->Spocti(u"X1"_s, k->LBAno, aWork), 2);
    EXPECT_TRUE(k->Nahrad(u"X1"_s, u"X2"_s, k->LBAno, aWork));
    EXPECT_EQ(rows("kod, stupr, stupr2", "obor", "kod"), "O1|2|2;O2|2|2");
    EXPECT_EQ(k->Spocti(u"X1"_s, k->LBAno, aWork), 0);
}

TEST_F(KodKodDb, TheProcedureTakesNamesOnlyAsIdentifiersAndCodesAsValues)
{
    const QString prefix = u"Chyba: "_s;
    // The arguments are table, column, old code, the prefix for a failure text, an extra
    // condition, the action and the new code. The quote in A'B must reach the column unchanged.
    EXPECT_TRUE(
        k->ExecReplaceProc(u"MJ_ADRESA"_s, u"KRAJ"_s, u"C"_s, prefix, QString(), u"U"_s, u"A'B"_s));
    EXPECT_EQ(db->exec("SELECT kraj FROM stdowner.mj_adresa WHERE id = 4"), "A'B");
    // The condition names the table t1.
    EXPECT_TRUE(k->ExecReplaceProc(u"MJ_ADRESA"_s, u"KRAJ"_s, u"A"_s, prefix, u"t1.ID = 2"_s,
                                   u"U"_s, u"C"_s));
    EXPECT_EQ(rows(kAdresa, "mj_adresa", "id"), "1|A|A;2|C|B;3|B|-;4|A'B|A");

    // Each entry breaks one argument and names a piece of the error it must cause. The last code
    // has 13 characters for a varchar(10) column, and row 1 still holds A, so the update really
    // tries to store it.
    const struct {
        const char* name;
        QString table, column, action, newCode;
        const char* error;
    } refused[] = {
        {"a table that is SQL", u"MJ_ADRESA t1; DELETE FROM MJ_ADRESA"_s, u"KRAJ"_s, u"U"_s, u"B"_s,
         "neplatný název tabulky"},
        {"a column that is SQL", u"MJ_ADRESA"_s, u"KRAJ = KRAJ, ID"_s, u"U"_s, u"B"_s,
         "neplatný název sloupce"},
        {"an unknown action", u"MJ_ADRESA"_s, u"KRAJ"_s, u"X"_s, u"B"_s, "neznámá akce"},
        {"a missing table", u"MJ_NENI"_s, u"KRAJ"_s, u"U"_s, u"B"_s, "neexistuje"},
        {"a code too long for the column", u"MJ_ADRESA"_s, u"KRAJ"_s, u"U"_s, u"DLOUHY_KOD_12"_s,
         "too long"},
    };
    for (const auto& c : refused) {
        // Cleared for each entry, so that the single message checked below belongs to this call.
        k->ReplaceMessages.clear();
        EXPECT_FALSE(
            k->ExecReplaceProc(c.table, c.column, u"A"_s, prefix, QString(), c.action, c.newCode))
            << c.name;
        ASSERT_EQ(k->ReplaceMessages.size(), 1) << c.name;
        EXPECT_TRUE(k->ReplaceMessages[0].startsWith(prefix)) << c.name;
        EXPECT_TRUE(k->ReplaceMessages[0].contains(QString::fromUtf8(c.error)))
            << c.name << ": " << k->ReplaceMessages[0].toStdString();
    }
    EXPECT_EQ(rows(kAdresa, "mj_adresa", "id"), "1|A|A;2|C|B;3|B|-;4|A'B|A");

    // A code that is no value of a number column fails instead of matching nothing.
    k->ReplaceMessages.clear();
    // MJ_OSOBA_REF is empty in this test, so the failure can come only from X1 not being a number
    // and not from any row.
    EXPECT_FALSE(k->ExecReplaceProc(u"MJ_OSOBA_REF"_s, u"OIDENT"_s, u"X1"_s, prefix, QString(),
                                    u"U"_s, u"1002"_s));
    EXPECT_EQ(k->ReplaceMessages.size(), 1);
}

// --- deleting ---------------------------------------------------------------------------------------

TEST_F(KodKodDb, OdstranZaznamDeletesOneWayPerKind)
{
    db->exec("INSERT INTO stdowner.povinn (povinn, vplatiod, vplatido, pnazev) VALUES"
             " ('BI001', '2020', '9999', 'Botanika'), ('BI002', '2020', '9999', 'Zoologie');"
             " INSERT INTO stdowner.uzmemo VALUES (1001, 'a'), (1002, 'b')");
    // The last argument is the kind of the value: "O" takes it as a numeric person id, while a
    // blank or empty kind takes it as a code. The lower-case table name appears in upper case in
    // the log.
    EXPECT_TRUE(k->OdstranZaznam(u"mj_kraj"_s, u"KOD"_s, u"C"_s, u" "_s));
    EXPECT_EQ(rows("kod", "mj_kraj", "kod"), "A;B");
    // PREDM is given as the table, but the row disappears from POVINN, while the log line keeps
    // the name PREDM.
    EXPECT_TRUE(k->OdstranZaznam(u"PREDM"_s, u"POVINN"_s, u"BI001"_s, QString()));
    EXPECT_EQ(rows("povinn", "povinn", "povinn"), "BI002");
    EXPECT_TRUE(k->OdstranZaznam(u"UZMEMO"_s, u"UOIDENT"_s, u"1001"_s, u"O"_s));
    EXPECT_EQ(rows("uoident", "uzmemo", "uoident"), "1002");
    EXPECT_EQ(log(), (QStringList{u"     z tabulky MJ_KRAJ smazan zaznam kde KOD=C"_s,
                                  u"     z tabulky PREDM smazan zaznam kde POVINN=BI001"_s,
                                  u"     z tabulky UZMEMO smazan zaznam kde UOIDENT=1001"_s}));

    // An id of kind "O" must be a number; a code is a value.
    EXPECT_FALSE(k->OdstranZaznam(u"UZMEMO"_s, u"UOIDENT"_s, u"1002 or 1=1"_s, u"O"_s));
    // The whole text is compared as one code, which no row has. Deleting nothing counts as
    // success, so this call returns true and adds no message, and the two messages below come from
    // the calls around it.
    EXPECT_TRUE(k->OdstranZaznam(u"MJ_KRAJ"_s, u"KOD"_s, u"A' or 'x'='x"_s, QString()));
    EXPECT_FALSE(k->OdstranZaznam(u"MJ_KRAJ x; DELETE FROM UZMEMO"_s, u"KOD"_s, u"A"_s, {}));
    EXPECT_EQ(rows("uoident", "uzmemo", "uoident"), "1002");
    EXPECT_EQ(rows("kod", "mj_kraj", "kod"), "A;B");
    ASSERT_EQ(k->ReplaceMessages.size(), 2);
    EXPECT_TRUE(
        k->ReplaceMessages[0].startsWith(u"Chyba při odstranění z UZMEMO (1002 or 1=1): "_s));
}

// --- the logins of two persons ----------------------------------------------------------------------

namespace {

// One row of the decision table: the state before the merge, how it is run, and what must be left.
// The char pointers do not own their text, so the strings behind setup have to live as long as the
// cases do.
struct LoginCase {
    const char* name;
    const char* setup;  // SQL on the rows of 1001 (removed) and 1002 (kept)
    bool quiet;
    QChar mode;
    bool result;
    QString message;         // the one failure text; empty for none
    const char* logins;      // OSOBALOGIN afterwards
    const char* keptPerson;  // OLOGIN|OIDOS of 1002 afterwards
};

}  // namespace

TEST_F(KodKodDb, VyberOIdOLoginFollowsTheDecisionTable)
{
    // The arguments are put into the SQL as they stand, so a name brings its own quotes and NULL
    // is written without them.
    const auto user = [](const char* removed, const char* kept) {
        return std::string("UPDATE stdowner.osobauziv SET ologin = ") + removed
               + " WHERE oident = 1001; UPDATE stdowner.osobauziv SET ologin = " + kept
               + " WHERE oident = 1002;";
    };
    const std::string noLogins = user("NULL", "NULL");
    const std::string removedLogin = user("'NOVAKOVA'", "NULL");
    const std::string bothLogins = user("'NOVAKOVA2'", "'NOVAKOVA'");
    // In these four, r is the removed person 1001 and k the kept person 1002. 'T' in the second
    // column marks a database user and 'N' a plain login.
    const std::string rUser = "INSERT INTO stdowner.osobalogin VALUES (1001, 'T');";
    const std::string rPlain = "INSERT INTO stdowner.osobalogin VALUES (1001, 'N');";
    const std::string kUser = "INSERT INTO stdowner.osobalogin VALUES (1002, 'T');";
    const std::string kPlain = "INSERT INTO stdowner.osobalogin VALUES (1002, 'N');";
    const auto oidos = [](const char* removed, const char* kept) {
        return std::string("UPDATE stdowner.osobauziv SET oidos = ") + removed
               + " WHERE oident = 1001; UPDATE stdowner.osobauziv SET oidos = " + kept
               + " WHERE oident = 1002;";
    };
    const QString approval = QString::fromUtf16(kDbLoginNeedsApproval);
    const QString bothUsers = QString::fromUtf16(kBothPersonsDbUsers);
    // The setups are named variables because the cases store only their c_str(), and a temporary
    // string would be gone before the loop ran its SQL.
    const std::string s1 = noLogins;
    const std::string s2 = removedLogin + rPlain;
    const std::string s3 = bothLogins + rPlain + kPlain;
    const std::string s4 = removedLogin + rUser + kPlain;
    const std::string s5 = bothLogins + rUser + kUser;
    const std::string s6 = noLogins + rUser;
    const std::string s7 = removedLogin + rPlain + kUser;
    const std::string s8 = oidos("'111'", "'222'");
    const std::string s9 = oidos("'111'", "NULL");
    const std::string s10 = oidos("'111'", "'111'");
    const std::string s11 = oidos("NULL", "'222'");
    const LoginCase cases[] = {
        {"no logins at all", s1.c_str(), true, {}, true, {}, "", "-|-"},
        {"the removed login passes to a kept person without one",
         s2.c_str(),
         true,
         {},
         true,
         {},
         "1002:N",
         "NOVAKOVA|-"},
        {"a kept person with a login keeps it",
         s3.c_str(),
         true,
         {},
         true,
         {},
         "1002:N",
         "NOVAKOVA|-"},
        {"a removed database user needs approval",
         s4.c_str(),
         true,
         {},
         false,
         approval,
         "1001:T;1002:N",
         "-|-"},
        {"which an interactive merge has", s4.c_str(), false, {}, true, {}, "1002:T", "NOVAKOVA|-"},
        {"two database users are never merged",
         s5.c_str(),
         true,
         {},
         false,
         bothUsers,
         "1001:T;1002:T",
         "NOVAKOVA|-"},
        {"also interactively",
         s5.c_str(),
         false,
         {},
         false,
         bothUsers,
         "1001:T;1002:T",
         "NOVAKOVA|-"},
        {"a removed database user without a login name",
         s6.c_str(),
         true,
         {},
         false,
         approval,
         "1001:T",
         "-|-"},
        {"the kept person's database account is not dropped unasked",
         s7.c_str(),
         true,
         {},
         false,
         approval,
         "1001:N;1002:T",
         "-|-"},
        {"different personal numbers are two people", s8.c_str(), true, u'A', false,
         u"rozdílná osobní čísla"_s, "", "-|222"},
        {"interactively refused too",
         s8.c_str(),
         false,
         {},
         false,
         QString::fromUtf16(kDifferentPersonalNumbers),
         "",
         "-|222"},
        {"only the removed person's number passes", s9.c_str(), true, {}, true, {}, "", "-|111"},
        {"equal numbers merge", s10.c_str(), true, {}, true, {}, "", "-|111"},
        {"the kept person's own number stays", s11.c_str(), true, {}, true, {}, "", "-|222"},
    };
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share persons 1001 and 1002, so each starts from fresh rows. The log, the
        // messages, quiet mode and PersonMergeMode are set again as well, so no case sees
        // another's outcome.
        ResetMergeData(*db);
        db->exec(std::string(c.setup)
                 + " INSERT INTO stdowner.uzmemo VALUES (1001, 'rušený'), (1002, 'ponechaný')");
        QFile::remove(LogFileName);
        k->ReplaceMessages.clear();
        k->ReplaceQuietMode = c.quiet;
        PersonMergeMode = c.mode;
        EXPECT_EQ(k->VyberOId_OLogin(u"1001"_s, u"1002"_s), c.result);
        // A refusal is recorded in ReplaceMessages in quiet mode and written to the log in an
        // interactive run, so the expected text is looked for in the matching place.
        const QStringList messages = c.quiet ? k->ReplaceMessages : log();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(k->ReplaceMessages.isEmpty())
                << k->ReplaceMessages.join(u'|').toStdString();
        } else {
            EXPECT_TRUE(messages.contains(c.message)) << messages.join(u'|').toStdString();
        }
        EXPECT_EQ(rows("oident || ':' || dblogin", "osobalogin", "oident"), c.logins);
        EXPECT_EQ(db->exec("SELECT coalesce(ologin, '-') || '|' || coalesce(oidos, '-')"
                           " FROM stdowner.osobauziv WHERE oident = 1002"),
                  c.keptPerson);
        // Both persons get a memo in the setup. A merge must leave only that of 1002, and a
        // refused one must leave both, which shows that a refusal comes without a partial
        // deletion.
        EXPECT_EQ(rows("uoident", "uzmemo", "uoident"), c.result ? "1002" : "1001;1002")
            << "the removed person's memo goes only with a merge";
    }
}

TEST_F(KodKodDb, InteractivelyWithMergesAllowedDifferentNumbersBecomeAProposal)
{
    db->exec("UPDATE stdowner.osobauziv SET oidos = '111' WHERE oident = 1001;"
             " UPDATE stdowner.osobauziv SET oidos = '222' WHERE oident = 1002");
    k->ReplaceQuietMode = false;
    PersonMergeMode = u'A';
    // The result is false although a proposal is stored, because the two persons have not been
    // merged. The row names 1001 as the one to remove and 1002 as the one to keep, with the ident
    // and faculty set in SetUp.
    EXPECT_FALSE(k->VyberOId_OLogin(u"1001"_s, u"1002"_s));
    EXPECT_TRUE(log().contains(QString::fromUtf16(kPersonMergeProposed)));
    EXPECT_EQ(rows("joident_zrus, joident_nech, jstav, jzdroj, jokdo, jokdofak,"
                   " (jkdy IS NOT NULL)::text",
                   "job_osoba_sluc", "jid"),
              "1001|1002|N|P|1003|55110|true");
    // A second try finds the proposal and makes no other.
    EXPECT_FALSE(k->VyberOId_OLogin(u"1001"_s, u"1002"_s));
    EXPECT_EQ(db->exec("SELECT count(*) FROM stdowner.job_osoba_sluc"), "1");
}

TEST_F(KodKodDb, AFailedDatabaseUserLookupReachesTheCaller)
{
    db->exec("REVOKE SELECT ON stdowner.osobalogin FROM lumo_users");
    // Unlike the failures above, this one is thrown and not returned as false, so a caller cannot
    // take an unknown login state for a refused merge. EXPECT does not leave the test when it
    // fails, so the GRANT below runs either way.
    EXPECT_ANY_THROW(k->VyberOId_OLogin(u"1001"_s, u"1002"_s));
    db->exec("GRANT SELECT ON stdowner.osobalogin TO lumo_users");
}
