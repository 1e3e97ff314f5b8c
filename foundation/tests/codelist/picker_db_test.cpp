// The code-list picker and the bound controls on the study database, offscreen: the statements of
// the filter cases run, the remembered filter's round trip with hostile texts, the picker's filter
// after its debounce, OK on a valid, an expired and an invalid row, the editors' seam, the new-code
// check, and the bindings of plain edits, combos and buttons, also when their controls are gone.

#include "foundation/catalog/_Num.h"
#include "foundation/codelist/_NumBind.h"
#include "foundation/codelist/_NumCombo.h"
#include "foundation/codelist/_Num_form.h"
#include "foundation/messages/_Message.h"
#include "foundation/messages/_Zprava.h"
#include "foundation/params/_params.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/tests/codelist/PickerStatementCases.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataSource.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace lumo;
using namespace Qt::StringLiterals;
using namespace lumo::test;

namespace {

constexpr const char* kLogin = "picker_user";
constexpr const char* kPassword = "picker-heslo";

// Lists and rows around PTEST, one kind of state for each rule: S and P are valid, V expired ten
// days ago through ddo, and X is marked invalid through neplatnost. The rows of tabulky describe
// PTEST's columns; the grid titles and the lists in the record editor's request are compared with
// them. pbound is created under SET ROLE so that stdowner owns it, and RESET ROLE returns to the
// connected role before its row is inserted.
constexpr const char* kLists = R"sql(
INSERT INTO stdowner.tabnum (ttabjmeno, ttabnazev, ttypnum, tfrelec) VALUES
  ('PTEST', 'Barvy', 'E', '0'), ('STAV', 'Stav studia', 'I', '0'), ('FAK', 'Fakulta', 'i', '0'),
  ('OBOR', 'Obory', 'e', '0');
INSERT INTO stdowner.fak (kod, nazev, anazev) VALUES
  ('11110', 'Fakulta A', 'Faculty A'), ('11220', 'Fakulta B', NULL);
INSERT INTO stdowner.stav (kod, nazev, anazev, ddo, neplatnost) VALUES
  ('S', 'studuje', 'studying', NULL, NULL), ('P', 'přerušil', 'interrupted', NULL, NULL),
  ('V', 'vyloučen', 'expelled', date_trunc('day', localtimestamp) - interval '10 days', NULL),
  ('X', 'zrušen', 'cancelled', NULL, 'A');
INSERT INTO stdowner.tabulky (tabulka, sloupec, cislo, typsl, parnazev, parlabel, odkaz, kontrola) VALUES
  ('PTEST', 'KOD', 1, 'C', 'Kód', 'Kód barvy', NULL, NULL),
  ('PTEST', 'NAZEV', 2, 'C', 'Název barvy', 'Český název', NULL, NULL),
  ('PTEST', 'FAKULTA', 3, 'C', 'Fakulta', NULL, 'FAK.KOD', NULL),
  ('PTEST', 'POZNAMKA', 4, 'L', NULL, NULL, NULL, NULL);
SET ROLE stdowner;
CREATE TABLE stdowner.pbound (id integer PRIMARY KEY, stav varchar(1));
RESET ROLE;
INSERT INTO stdowner.pbound VALUES (1, 'S');
)sql";

// Drives the real picker from a test. Opening the picker blocks in a modal loop, so a test first
// leaves a script with whenShown, then makes the opening call; the script runs inside that loop,
// works the controls, stores what it sees in the test's locals, and the checks follow once the
// call has returned. The list rows are loaded once for the suite, while session, globals and
// window are set up anew for each test. Tests that leave remembered filters or grid settings
// behind delete them, since a stored filter would narrow the rows of a later opening.
class PickerDb : public DbTest<PickerDb, QApplication> {
public:
    static constexpr DbSuite kSuite{"picker", kLogin, kPassword};

    static void SetUpTestSuite()
    {
        // The fixture of the statement cases runs before kLists, which adds the other lists, the
        // column descriptions and pbound. Both run once for the suite, so the tests share these
        // rows, and the one that renames A1 has to put the name back.
        DbTest::SetUpTestSuite();
        db->exec(kPickerFixture);
        db->exec(kLists);
    }

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The globals are set anew before each test because some tests change them: one raises
        // MultiFaculty, another switches RoleMemoId to 8. The code 11000 is the one a combo shows
        // as the whole institution although no row of FAK has it.
        InstallationCode = u"11000"_s;
        MultiFaculty = false;
        CurrentFaculty = u"11110"_s;
        // The user and the role are part of what a remembered filter is stored under: with 501 and
        // 7 the stored row begins "501/7". The filter row that one test inserts by hand uses the
        // same two numbers, otherwise the picker would not find it.
        UserOident = u"501"_s;
        RoleMemoId = 7;
        connect();
        DbLogin = conn->DB.ConnectedUser();
        // A failed ASSERT leaves SetUp here, so no picker window is created and GoogleTest skips
        // the test's body; TearDown still runs.
        ASSERT_TRUE(LoadCodeListCatalogue(u"TFRELEC"_s));
        // 1 lets windows show, which the scripts rely on; 0, used by single tests, keeps them from
        // showing and makes questions answer themselves with "Ne". TearDown sets -1 again so that
        // a forced value does not outlast the test.
        ForceCanShowWindows(1);
        CreateFNum();
        // Removed as the last step, so that the log a test searches does not hold messages of an
        // earlier test or of this set-up.
        QFile::remove(LogFileName);
    }
    void TearDown() override
    {
        // A test may have put a lambda here that holds its locals by reference. Those locals are
        // gone by now, so the editors are cleared before anything else is taken down.
        CodeRecordEditors() = {};
        DestroyFNum();
        CloseSession();
        CloseCodeListForms = nullptr;
        ForceCanShowWindows(-1);
        DbTest::TearDown();
    }

    // Waits (running the event loop) until Done holds, at most Ms milliseconds.
    static bool waitFor(const std::function<bool()>& done, int ms = 4000)
    {
        // Only the waits are counted: 4000 ms means up to 200 waits of 20 ms, and the time spent
        // in done comes on top. The last call after the loop catches a condition that came true
        // during the final wait. Callers in scripts often ignore the result, because the rows they
        // collect next are compared afterwards and show a timeout as a difference.
        for (int waited = 0; waited < ms; waited += 20) {
            if (done())
                return true;
            QTest::qWait(20);
        }
        return done();
    }

    // The codes of the picker's rows, in their order.
    static QStringList rowCodes(TFNum& f)
    {
        ora::TOraQuery& q = f.database().QVyberNum;
        QStringList codes;
        // A query that is not open gives an empty list instead of an error, so the function can be
        // polled while the picker is reloading its rows.
        if (!q.Active())
            return codes;
        // Reading the codes walks the picker's own query, and its current row is what OK would
        // take. The position is therefore remembered and set back, except when there was no
        // current row to return to.
        const int here = q.RecNo();
        for (q.First(); !q.Eof(); q.Next())
            codes << q.FieldByName(u"KOD"_s).AsString();
        if (here > 0)
            q.SetRecNo(here);
        return codes;
    }
    static void select(TFNum& f, const QString& code)
    {
        // The ASSERT macros need a function returning void. A code that is not among the rows
        // fails the test, but only this helper is left: the script that called it continues with
        // the row that was current.
        ASSERT_TRUE(f.database().QVyberNum.Locate(u"KOD"_s, code)) << code.toStdString();
    }

    // Runs Script once the program's picker is shown (inside its modal loop); a window the script
    // left open is closed with "Návrat".
    static void whenShown(std::function<void(TFNum&)> script)
    {
        // A script cannot be called directly, because the opening call does not return while the
        // window is up. The timer has no parent and fires from whichever event loop is running,
        // the picker's modal one included, so it has to be started before the picker is opened.
        auto* timer = new QTimer;
        timer->setInterval(20);
        auto ticks = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [timer, ticks, script = std::move(script)] {
            TFNum* f = FNum();
            // Ticks are counted only while the window is not shown. At the 500th such tick, after
            // about 10 seconds, the condition lets the code through, the timer ends and the script
            // is dropped, so a picker that never opens does not leave the timer running.
            if ((!f || !f->isVisible()) && ++*ticks < 500)
                return;
            // Stopped before the script runs, because scripts wait with the event loop running and
            // the timer would otherwise fire again and start the same script a second time. It is
            // freed with deleteLater since it is still emitting the signal that is being handled.
            timer->stop();
            timer->deleteLater();
            if (!f || !f->isVisible())
                return;
            script(*f);
            // Without this the modal loop would go on and the opening call would never return to
            // the test. It also lets scripts that only read something leave the closing out.
            if (f->isVisible())
                f->BCancel->click();
        });
        timer->start();
    }

    // Opens the picker of PTEST through ShowCodePicker and runs Script while it is shown.
    bool pick(TCodePickerValues& values, std::function<void(TFNum&)> script,
              const QString& restriction = {}, bool odklik = false, bool required = false)
    {
        // The script is armed first, as ShowCodePicker returns only after the window has closed.
        // The result is true when the picker handed something back, which includes BNic with its
        // empty code, so callers look at both the result and values.code.
        whenShown(std::move(script));
        return ShowCodePicker(u"PTEST"_s, QString(), restriction, QString(), values, odklik, false,
                              false, required);
    }
    // Answers the next question of the message window: Ano or Ne.
    QStringList asked;
    void answer(bool yes)
    {
        // Has to be called before the click that raises the question, because that click blocks
        // until the question is answered; the zero timer then fires inside the question's own
        // loop. The text is kept before the button is pressed, so asked holds one entry for each
        // question really shown. If none appears within two seconds nothing is added, and the
        // comparison of asked shows it.
        QTimer::singleShot(0, [this, yes] {
            TZprava& z = Zprava();
            if (!waitFor([&z] { return z.isVisible(); }, 2000))
                return;
            asked << z.LMess->text();
            (yes ? z.bOK : z.bCancel)->click();
        });
    }

    static QString scalar(const std::string& sql) { return QString::fromStdString(db->exec(sql)); }
};

// --- the statements ------------------------------------------------------------------------------

TEST_F(PickerDb, EveryFilterCaseRunsOnTheDatabaseAndFindsItsRows)
{
    for (const PickerStatementCase& c : PickerStatementCases()) {
        // The cases share one loop, so the trace adds the case's name to a failure. A failed
        // ASSERT ends the whole loop, while a difference in the codes lets the remaining cases
        // run.
        SCOPED_TRACE(c.name);
        const TPickerStatement st = BuildPickerStatement(c.input);
        ::TOraQuery q(&conn->DB);
        // The builder returns only a text and a list of binds, so the test does the rest itself:
        // the text goes through SetDialectSql and each value is set as a string parameter by its
        // name, never pasted into the statement.
        ASSERT_TRUE(SetDialectSql(q, st.sql));
        for (const TSqlBind& b : st.binds)
            q.ParamByName(b.name).SetAsString(b.value);
        ASSERT_TRUE(RunQuery(q, false, false)) << logText().toStdString();
        QStringList codes;
        for (q.First(); !q.Eof(); q.Next())
            codes << q.FieldByName(u"KOD"_s).AsString();
        // Compares the order as well as the set of codes, so a case also fails when its statement
        // sorts the rows differently.
        EXPECT_EQ(codes, c.codes);
    }
}

// --- the remembered filter -----------------------------------------------------------------------

TEST_F(PickerDb, TheRememberedFilterIsInsertedThenUpdatedWithHostileTexts)
{
    TSessionNumPickerDatabase pdb;
    // Two kinds of "nothing" are kept apart: an empty optional is a failed load, while a filled
    // one with id -1 means that the user has no filter stored for this list yet.
    std::optional<TRememberedFilter> none = pdb.loadRememberedFilter(u"PTEST"_s);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->id, -1);

    TRememberedFilter f;
    f.active = true;
    // Pasted into a statement, this text would end the literal and empty the list's table; the
    // count of six rows below shows that it stayed a value. The name adds a double quote, a
    // backslash and the wildcards of LIKE, and the third item a line break, all of which must come
    // back unchanged.
    f.kod = u"A'); delete from stdowner.ptest; --"_s;
    f.nazev = u"O\"Brien \\ 50% _ #MUJOIDENT ZAVINAC @"_s;
    f.polozka3 = u"řádek\r\ndruhý"_s;
    f.presnaShoda = true;
    f.nejpouzivanejsi = true;
    // Saved under "ptest" but read back, and found in the row, as "PTEST": the case of the list's
    // name must not make a second filter. The id returned here is the one the later update has to
    // keep.
    const qint64 id = pdb.saveRememberedFilter(u"ptest"_s, f);
    ASSERT_GT(id, 0) << logText().toStdString();

    std::optional<TRememberedFilter> back = pdb.loadRememberedFilter(u"PTEST"_s);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, id);
    EXPECT_TRUE(back->active);
    EXPECT_EQ(back->kod, f.kod);
    EXPECT_EQ(back->nazev, f.nazev);
    EXPECT_EQ(back->polozka3, f.polozka3);
    EXPECT_TRUE(back->presnaShoda && back->nejpouzivanejsi);
    EXPECT_FALSE(back->neplatneZaznamy || back->vsechny);
    EXPECT_EQ(scalar("select count(*) from stdowner.ptest"), u"6"_s);
    EXPECT_EQ(scalar("select foident || '/' || fidxx || '/' || aplikace || '/' || ciselnik || '/' "
                     "|| coalesce(fakulta, '-') || '/' || xkdo from stdowner.filtrciselnik"),
              u"501/7/K/PTEST/-/"_s + DbLogin);

    // Built from the id of the stored row and the full filter, but switched off. Only the id
    // survives: the code comes back empty and the two flags that were set are stored as N. The
    // single row counted below shows that a filter with a known id is updated and not inserted
    // again.
    TRememberedFilter off = RememberedFilterToSave(id, false, f);
    off.nazev = u"'"_s;  // what an update writes is taken as it stands
    ASSERT_EQ(pdb.saveRememberedFilter(u"PTEST"_s, off), id);
    back = pdb.loadRememberedFilter(u"PTEST"_s);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->active);
    EXPECT_EQ(back->nazev, u"'"_s);
    EXPECT_EQ(back->kod, QString());
    EXPECT_EQ(scalar("select count(*) from stdowner.filtrciselnik"), u"1"_s);
    EXPECT_EQ(
        scalar("select aktivni || presnashoda || nejpouzivanejsi from stdowner.filtrciselnik"),
        u"NNN"_s);

    // Another role of the same user has a filter of its own.
    RoleMemoId = 8;
    // The same object finds nothing after the change of RoleMemoId, so the role is read at each
    // load and not kept from the first one.
    back = pdb.loadRememberedFilter(u"PTEST"_s);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, -1);
    db->exec("delete from stdowner.filtrciselnik");
}

// --- the picker ----------------------------------------------------------------------------------

TEST_F(PickerDb, TypedNameWordsFilterTheRowsAfterTheDebounceAndOkTakesTheRow)
{
    TCodePickerValues values;
    QStringList before, rightAfter, afterDebounce;
    QString caption;
    const bool ok = pick(values, [&](TFNum& f) {
        caption = f.windowTitle();
        before = rowCodes(f);
        f.EVNazvu->setFocus();
        QTest::keyClicks(f.EVNazvu, u"cer"_s);
        // Shorter than the picker's debounce on purpose. The event loop runs during the wait, so a
        // filter that reacted to each key at once would already have changed the rows collected
        // next.
        QTest::qWait(100);
        rightAfter = rowCodes(f);
        // "cer" leaves two of the four valid rows. One of them is A1, whose name is "Červená", so
        // the search by name ignores both the accent and the case.
        waitFor([&] { return rowCodes(f).size() == 2; });
        afterDebounce = rowCodes(f);
        select(f, u"A1"_s);
        f.BOk->click();
    });
    EXPECT_EQ(caption, u"Výběr z číselníku Barvy"_s);
    // Modrá (AB3) stands before Červená (A1), so in this order Č sorts after M. An expectation
    // written in Czech alphabetical order would fail.
    EXPECT_EQ(before, (QStringList{u"AB3"_s, u"Q1"_s, u"A_2"_s, u"A1"_s}));  // valid, by name
    EXPECT_EQ(rightAfter, before);                                           // not yet
    EXPECT_EQ(afterDebounce, (QStringList{u"A_2"_s, u"A1"_s}));
    ASSERT_TRUE(ok);
    EXPECT_EQ(values.code, u"A1"_s);
    EXPECT_EQ(values.chosenName, u"Červená"_s);
    EXPECT_EQ(values.nameFilter, u"cer"_s);
    // The window settings and the remembered filter were stored for the user.
    EXPECT_EQ(scalar("select count(*) from stdowner.tabsparamgrid where tabulka = 'PTEST' and "
                     "oident = 501"),
              u"1"_s);
    // The flag and the name are read as one text: "A" for an active filter followed by the typed
    // "cer".
    EXPECT_EQ(
        scalar("select aktivni || nazev from stdowner.filtrciselnik where ciselnik = 'PTEST'"),
        u"Acer"_s);

    // The next opening applies the remembered filter.
    TCodePickerValues again;
    QStringList remembered;
    // The script only reads the rows, without typing or waiting: the stored filter must already be
    // applied when the window shows. The window is then closed by whenShown.
    pick(again, [&](TFNum& f) { remembered = rowCodes(f); });
    EXPECT_EQ(remembered, (QStringList{u"A_2"_s, u"A1"_s}));
    db->exec("delete from stdowner.filtrciselnik; delete from stdowner.tabsparamgrid");
}

TEST_F(PickerDb, AnExpiredRowIsAskedAboutAndAnInvalidOneRefused)
{
    TCodePickerValues values;
    bool stayedOnNe = false, stayedOnInvalid = false;
    QStringList withInvalid;
    const bool ok = pick(values, [&](TFNum& f) {
        f.ChBNeplatne->click();
        // Six are all the rows of PTEST: the four valid ones, the expired B1 and the invalid Z9.
        waitFor([&] { return rowCodes(f).size() == 6; });
        withInvalid = rowCodes(f);
        select(f, u"Z9"_s);
        f.BOk->click();
        // An invalid row is refused outright. No answer is armed before this click, and the
        // refusal is looked for in the log, not among the questions in asked.
        stayedOnInvalid = f.isVisible();
        select(f, u"B1"_s);
        // The first question gets "Ne" and the picker must stay open, the second gets "Ano" and
        // closes it. Each answer is armed before its own click, and asked must therefore hold the
        // same text exactly twice.
        answer(false);
        f.BOk->click();
        stayedOnNe = f.isVisible();
        answer(true);
        f.BOk->click();
    });
    EXPECT_EQ(withInvalid, (QStringList{u"AB3"_s, u"Q1"_s, u"A_2"_s, u"A1"_s, u"B1"_s, u"Z9"_s}));
    EXPECT_TRUE(stayedOnInvalid);
    EXPECT_TRUE(log().contains(u"Vybrali jste neplatnou položku číselníku."_s))
        << logText().toStdString();
    EXPECT_TRUE(stayedOnNe);
    EXPECT_EQ(asked,
              (QStringList(2, u"Vybrali jste expirovanou položku číselníku. Chcete ji přesto "
                              u"použít ? "_s)));
    ASSERT_TRUE(ok);
    EXPECT_EQ(values.code, u"B1"_s);
    db->exec("delete from stdowner.filtrciselnik");
}

TEST_F(PickerDb, ARememberedFilterIsNotAppliedWhenTheCallerPassesAFurtherValue)
{
    // An active filter on the name "cer" for user 501 in role 7, written straight into the table.
    // The first opening proves that the row is found and applied, so that the second one, which
    // passes a further value, can show that it is left aside.
    db->exec("insert into stdowner.filtrciselnik (id, foident, fidxx, aplikace, ciselnik, aktivni,"
             " kod, nazev, polozka3, presnashoda, neplatnezaznamy, nejpouzivanejsi, vsechny)"
             " values (0, 501, 7, 'K', 'PTEST', 'A', null, 'cer', null, 'N', 'N', 'N', 'N')");
    TCodePickerValues values;
    QStringList remembered, passed;
    QString nameFilter, further;
    bool ticked = true;
    pick(values, [&](TFNum& f) { remembered = rowCodes(f); });
    EXPECT_EQ(remembered, (QStringList{u"A_2"_s, u"A1"_s}));

    // Cleared first, so that nothing the first opening wrote into the values reaches the second
    // one.
    values = {};
    values.further = u"bl"_s;
    pick(values, [&](TFNum& f) {
        passed = rowCodes(f);
        nameFilter = f.EVNazvu->text();
        further = f.EZacDalsi->text();
        ticked = f.cbAktivni->isChecked();
    });
    EXPECT_FALSE(ticked);
    EXPECT_EQ(nameFilter, QString());
    EXPECT_EQ(further, u"bl"_s);
    // The further value searches the first further field, the English name.
    EXPECT_EQ(passed, (QStringList{u"AB3"_s, u"A_2"_s}));
    db->exec("delete from stdowner.filtrciselnik; delete from stdowner.tabsparamgrid");
}

TEST_F(PickerDb, TheCodeChosenWhenThePickerOpenedStaysSelectableWhenInvalid)
{
    TCodePickerValues values;
    // The same row Z9 is refused by OK when the picker opens without a code. Here it is the code
    // the caller came with, so OK must take it, although it is still invalid.
    values.code = u"Z9"_s;
    QString shownName;
    const bool ok = pick(values, [&](TFNum& f) {
        f.ChBNeplatne->click();
        waitFor([&] { return rowCodes(f).size() == 6; });
        select(f, u"Z9"_s);
        shownName = f.EVybNazev->text();
        f.BOk->click();
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(values.code, u"Z9"_s);
    EXPECT_EQ(values.chosenName, u"Žlutá"_s);
    db->exec("delete from stdowner.filtrciselnik");
}

TEST_F(PickerDb, TheOpeningCodeIsShownAndNicHandsBackNoCode)
{
    TCodePickerValues values;
    values.code = u"AB3"_s;
    QString shownName, current;
    bool nicEnabled = false;
    const bool ok = pick(values, [&](TFNum& f) {
        // Only the code was passed in. The shown name and the current row are read before the
        // script does anything, so both come from the opening itself.
        shownName = f.EVybNazev->text();
        current = f.database().QVyberNum.FieldByName(u"KOD"_s).AsString();
        nicEnabled = f.BNic->isEnabled();
        f.BNic->click();
    });
    EXPECT_EQ(shownName, u"Modrá"_s);
    EXPECT_EQ(current, u"AB3"_s);
    EXPECT_TRUE(nicEnabled);
    ASSERT_TRUE(ok);
    // The call succeeded and the code is empty: a caller has to read this as a deliberate choice
    // of no code, and not as a cancelled picker.
    EXPECT_EQ(values.code, QString());

    bool required = true;
    // With required set, BNic is disabled, so a caller that needs a code cannot be handed an empty
    // one.
    pick(
        values, [&](TFNum& f) { required = !f.BNic->isEnabled(); }, {}, false, true);
    EXPECT_TRUE(required);
    db->exec("delete from stdowner.filtrciselnik");
}

TEST_F(PickerDb, AllItemsLiftTheRestrictionAndHideTheWarning)
{
    TCodePickerValues values;
    QStringList restricted, all;
    bool warned = false, warnedAfter = true, offered = false;
    // The restriction keeps only A1, and the fourth argument, true, makes the picker offer
    // ChBVsechnyPolozky. The value stands in double quotes, which PostgreSQL by itself would read
    // as a column name; that A1 is found shows that the text is converted before it runs.
    pick(
        values,
        [&](TFNum& f) {
            restricted = rowCodes(f);
            // isHidden tells whether the control itself was hidden, whatever the state of the
            // panels around it.
            offered = !f.ChBVsechnyPolozky->isHidden();
            warned = !f.LFiltrovanaData->isHidden();
            f.ChBVsechnyPolozky->click();
            // Four and not six: the tick lifts the caller's restriction but still leaves out the
            // expired and the invalid row.
            waitFor([&] { return rowCodes(f).size() == 4; });
            all = rowCodes(f);
            warnedAfter = !f.LFiltrovanaData->isHidden();
        },
        u"KOD = \"A1\""_s, true);
    EXPECT_TRUE(offered);
    EXPECT_EQ(restricted, QStringList{u"A1"_s});
    EXPECT_TRUE(warned);
    EXPECT_EQ(all.size(), 4);
    EXPECT_FALSE(warnedAfter);
    db->exec("delete from stdowner.filtrciselnik");
}

TEST_F(PickerDb, TheTypeAheadMovesByTheNameAndATitleClickSorts)
{
    TCodePickerValues values;
    QStringList byCode, byCodeDesc;
    QString afterTyping;
    pick(values, [&](TFNum& f) {
        // The list is sorted by name, so the type-ahead compares the names.
        f.gFNUM->setFocus();
        // No code in PTEST begins with O, so a move to Q1 can only come from comparing the names.
        QTest::keyClick(f.gFNUM, Qt::Key_O);
        afterTyping = f.database().QVyberNum.FieldByName(u"KOD"_s).AsString();
        // Title clicks are given by column index, so the column is looked up by its field and does
        // not depend on how the columns are arranged. The first click sorts upwards, the second on
        // the same title turns the order round.
        const int kod = f.gFNUM->ColumnOfField(u"KOD"_s);
        f.gFNUM->OnTitleClick(kod);
        byCode = rowCodes(f);
        f.gFNUM->OnTitleClick(kod);
        byCodeDesc = rowCodes(f);
    });
    EXPECT_EQ(afterTyping, u"Q1"_s);
    // The codes are ordered by character value: after the common A come 1, B and the underscore,
    // hence A1, AB3, A_2.
    EXPECT_EQ(byCode, (QStringList{u"A1"_s, u"AB3"_s, u"A_2"_s, u"Q1"_s}));
    EXPECT_EQ(byCodeDesc, (QStringList{u"Q1"_s, u"A_2"_s, u"AB3"_s, u"A1"_s}));
    db->exec("delete from stdowner.filtrciselnik");
}

TEST_F(PickerDb, TheEditorButtonOpensTheRecordEditorThroughItsSeam)
{
    TCodeRecordRequest seen;
    // Stands in for the real record editor and keeps the request for the checks. It returns AB3
    // although A1 was opened, so that the test can tell the code handed back from the row that was
    // current before.
    CodeRecordEditors().edit = [&](const TCodeRecordRequest& r) {
        seen = r;
        return u"AB3"_s;
    };
    TCodePickerValues values;
    QString afterEdit, nameTitle;
    bool editOffered = false;
    const bool ok = pick(values, [&](TFNum& f) {
        editOffered = !f.BEdit->isHidden();
        nameTitle = f.gFNUM->ColumnTitle(f.gFNUM->ColumnOfField(u"NAZEV"_s));
        select(f, u"A1"_s);
        f.BEdit->click();
        afterEdit = f.database().QVyberNum.FieldByName(u"KOD"_s).AsString();
        f.BOk->click();
    });
    EXPECT_TRUE(editOffered);
    // The grid title is PTEST's parnazev for NAZEV, "Název barvy", and not its parlabel "Český
    // název".
    EXPECT_EQ(nameTitle, u"Název barvy"_s);
    EXPECT_EQ(seen.list, u"PTEST"_s);
    EXPECT_EQ(seen.code, u"A1"_s);
    EXPECT_FALSE(seen.isNew);
    EXPECT_FALSE(seen.insertAllowed);  // no caller offers new rows
    // The request repeats the rows of tabulky: the columns in the order of cislo, the names at the
    // same zero-based index (1 is NAZEV), the columns of type L, and the linked column next to its
    // target in two parallel lists.
    EXPECT_EQ(seen.parSloupce, (QStringList{u"KOD"_s, u"NAZEV"_s, u"FAKULTA"_s, u"POZNAMKA"_s}));
    EXPECT_EQ(seen.parNazvy.value(1), u"Název barvy"_s);
    EXPECT_EQ(seen.typL, QStringList{u"POZNAMKA"_s});
    EXPECT_EQ(seen.odkazCol, QStringList{u"FAKULTA"_s});
    EXPECT_EQ(seen.odkaz, QStringList{u"FAK.KOD"_s});
    EXPECT_TRUE(seen.facultyInKey == false);
    EXPECT_EQ(afterEdit, u"AB3"_s);  // the code handed back is the current row
    ASSERT_TRUE(ok);
    EXPECT_EQ(values.code, u"AB3"_s);
    EXPECT_EQ(NewPickerCode, u"AB3"_s);
    db->exec("delete from stdowner.filtrciselnik");
}

TEST_F(PickerDb, APickerOpenedFromTheShownPickerIsASecondWindowFreedAfterwards)
{
    TCodePickerValues outer, inner;
    bool innerOk = false, innerEditOffered = true, secondWindow = false;
    QString innerCaption, innerList, outerListAfter;
    QStringList innerRows, outerRowsAfter;
    int pickersAfter = -1;
    // FNum() gives only the program's own picker, so the second window has to be searched for
    // among the top-level widgets.
    const auto openPickers = [] {
        QList<TFNum*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TFNum*>(w); f && f->isVisible())
                shown << f;
        return shown;
    };
    pick(outer, [&](TFNum& f) {
        // An editor opened from the picker asks for a code of another list.
        auto* timer = new QTimer;
        // whenShown would not do here: it waits for the program's picker, which is already
        // visible, and would run at once on the wrong window. This timer fires in the inner modal
        // loop and passes over the outer picker. The locals it holds by reference stay alive
        // because the inner ShowCodePicker blocks in the same script until the window is closed.
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            for (TFNum* w : openPickers()) {
                if (w == &f)
                    continue;
                timer->stop();
                timer->deleteLater();
                secondWindow = true;
                innerCaption = w->windowTitle();
                innerList = w->controller().AktCiselnik();
                innerEditOffered = !w->BEdit->isHidden();
                innerRows = rowCodes(*w);
                select(*w, u"P"_s);
                w->BOk->click();
                // Leaves the loop over the windows at once, because the list was gathered before
                // the click that closed this one.
                return;
            }
        });
        timer->start();
        inner.code = u"S"_s;
        innerOk = ShowCodePicker(u"STAV"_s, {}, {}, {}, inner, false, false, false, true);
        pickersAfter = int(openPickers().size());
        // Read after the inner picker has closed and before the outer one does, to show that the
        // inner opening changed neither the outer picker's list nor its rows.
        outerListAfter = f.controller().AktCiselnik();
        outerRowsAfter = rowCodes(f);
    });
    ASSERT_TRUE(secondWindow);
    EXPECT_EQ(innerCaption, u"Výběr z číselníku Stav studia"_s);
    EXPECT_EQ(innerList, u"STAV"_s);
    EXPECT_FALSE(innerEditOffered);  // the editors open only from the outermost picker's list
    EXPECT_EQ(innerRows, (QStringList{u"P"_s, u"S"_s}));  // valid states by name
    ASSERT_TRUE(innerOk);
    EXPECT_EQ(inner.code, u"P"_s);
    EXPECT_EQ(inner.chosenName, u"přerušil"_s);
    // The program's picker is left as it was, and the second window is gone.
    EXPECT_EQ(pickersAfter, 1);
    EXPECT_EQ(outerListAfter, u"PTEST"_s);
    EXPECT_EQ(outerRowsAfter, (QStringList{u"AB3"_s, u"Q1"_s, u"A_2"_s, u"A1"_s}));
    // Emptied again once the outermost picker has closed, so the next opening counts as the first.
    EXPECT_EQ(FirstPickerList, QString());
    db->exec("delete from stdowner.filtrciselnik; delete from stdowner.tabsparamgrid");
}

TEST_F(PickerDb, WithoutADisplayThePickerIsNotShownAndItsCaptionLogged)
{
    // No script is armed, because no window will show: the call must return false straight away
    // and leave only a line in the log. A list that is not in the catalogue returns false too and
    // can be told apart only by its own message.
    ForceCanShowWindows(0);
    TCodePickerValues values;
    EXPECT_FALSE(ShowCodePicker(u"PTEST"_s, {}, {}, {}, values, false, false, false, false));
    EXPECT_TRUE(log().contains(u"Výběr z číselníku Barvy"_s)) << logText().toStdString();
    EXPECT_FALSE(ShowCodePicker(u"NENI"_s, {}, {}, {}, values, false, false, false, false));
    EXPECT_TRUE(log().contains(u"Neexistuje číselník: NENI"_s)) << logText().toStdString();
}

// What no caller of this system asks for: a multi-selection, and the browse mode with editing.
TEST_F(PickerDb, AMultiSelectionCollectsTheChosenCodes)
{
    QStringList chosen{u"Q1"_s};
    TOpenPickerArgs args;
    args.list = u"PTEST"_s;
    // The picker works on the caller's list through this pointer. It starts with Q1, which must be
    // listed when the window opens, and holds the result after OpenPicker has returned.
    args.selection = &chosen;
    bool panel = false;
    QStringList first, afterToggles, afterAll;
    QColor chosenColour;
    whenShown([&](TFNum& f) {
        panel = !f.pnSelectedKod->isHidden();
        const auto listed = [&f] {
            QStringList l;
            for (int i = 0; i < f.lbVyber->count(); ++i)
                l << f.lbVyber->item(i)->text();
            return l;
        };
        first = listed();
        select(f, u"A1"_s);
        f.Button1->click();
        f.Button1->click();  // once only
        select(f, u"AB3"_s);
        f.gFNUM->setFocus();
        QTest::keyClick(f.gFNUM, Qt::Key_Space);  // chosen
        QTest::keyClick(f.gFNUM, Qt::Key_Space);  // and taken back
        // Row 0 is Q1, which was there from the start; A1 was added after it, and AB3 was already
        // taken back by the second press of the space bar.
        f.lbVyber->setCurrentRow(0);
        f.Button2->click();  // Q1 taken back
        afterToggles = listed();
        chosenColour = f.controller().CellBackground(false, u"A1"_s, QString(), QDateTime());
        // Adds the rows that are not chosen yet. A1 keeps its first place and is not doubled, and
        // AB3, Q1 and A_2 follow in the order of the grid.
        f.BitBtn2->click();
        afterAll = listed();
    });
    FNum()->controller().OpenPicker(args);
    EXPECT_TRUE(panel);
    EXPECT_EQ(first, QStringList{u"Q1"_s});
    EXPECT_EQ(afterToggles, QStringList{u"A1"_s});
    EXPECT_EQ(chosenColour, QColor(Qt::yellow));
    EXPECT_EQ(afterAll, (QStringList{u"A1"_s, u"AB3"_s, u"Q1"_s, u"A_2"_s}));
    // The window was closed with its cancel button by whenShown, and the caller's list still has
    // the new choice: in a multi-selection that button does not undo it.
    EXPECT_EQ(chosen, afterAll);
    // The pointer refers to a local of this test, so it must not stay set once the picker has
    // closed.
    EXPECT_EQ(PickerSelection, nullptr);
    EXPECT_TRUE(FNum()->pnSelectedKod->isHidden());
    db->exec("delete from stdowner.filtrciselnik; delete from stdowner.tabsparamgrid");
}

TEST_F(PickerDb, EditedRowsNeedANameAreTrimmedAndArePostedWhenTheWindowCloses)
{
    TOpenPickerArgs args;
    args.list = u"PTEST"_s;
    args.choiceMode = false;
    args.editMode = true;
    bool browse = false;
    QString refusal;
    QStringList rows;
    whenShown([&](TFNum& f) {
        browse = !f.PProhl->isHidden() && f.PVyb->isHidden() && !f.gFNUM->ReadOnly();
        rows = rowCodes(f);
        ora::TOraQuery& q = f.database().QVyberNum;
        select(f, u"A1"_s);
        q.Edit();
        q.FieldByName(u"NAZEV"_s).SetAsString(u"  "_s);
        try {
            // A name of blanks only is refused with an exception that carries the message. The row
            // stays in editing after it, which is why the next value can be set without another
            // Edit.
            q.Post();
        } catch (const std::exception& e) {
            refusal = QString::fromUtf8(e.what());
        }
        q.FieldByName(u"NAZEV"_s).SetAsString(u" Rudá "_s);
        // There is no Post before this click, so the name found in the database was written by the
        // closing itself, trimmed from " Rudá " to "Rudá".
        f.BZmiz->click();
    });
    FNum()->controller().OpenPicker(args);
    EXPECT_TRUE(browse);
    EXPECT_EQ(rows.size(), 6);  // the invalid rows too
    EXPECT_EQ(refusal, u"Vyplňte název"_s);
    EXPECT_EQ(scalar("select nazev from stdowner.ptest where kod = 'A1'"), u"Rudá"_s);
    // Other tests expect A1 to be called "Červená", and the list rows are loaded only once for the
    // suite.
    db->exec("update stdowner.ptest set nazev = 'Červená' where kod = 'A1';"
             " delete from stdowner.filtrciselnik; delete from stdowner.tabsparamgrid");
}

// --- the new code ------------------------------------------------------------------------------------

TEST_F(PickerDb, ANewCodeIsPrefixedCheckedAndMustBeFree)
{
    MultiFaculty = true;
    TFacultyParamsList params;
    TParamsF p;
    // Gives the faculty 11110 the prefix P, which is put before a new code while MultiFaculty is
    // on and the faculty is not part of the key.
    p.pmCharFak = u'P';
    params.Add(u"11110"_s, p);
    InstallFacultyParams(params);

    // The code is passed by reference and rewritten: a success leaves the complete code in it,
    // here "PA1", and a refusal empties it. That is why it is set again before each call.
    QString code = u"A1"_s;
    EXPECT_TRUE(KontrolaNumKodu(code, u"11110"_s, u"PTEST"_s, 10, true, false));
    EXPECT_EQ(code, u"PA1"_s);
    code = u"A1"_s;  // the faculty in the key: no prefix, and A1 is taken
    EXPECT_FALSE(KontrolaNumKodu(code, u"11110"_s, u"PTEST"_s, 10, true, true));
    EXPECT_EQ(code, QString());
    code = u"A_2"_s;  // taken at 11110 only
    // With the faculty in the key the same code may exist once per faculty, so A_2 is free at
    // 11220 and taken at 11110 in the next call.
    EXPECT_TRUE(KontrolaNumKodu(code, u"11220"_s, u"PTEST"_s, 10, true, true));
    code = u"A_2"_s;
    EXPECT_FALSE(KontrolaNumKodu(code, u"11110"_s, u"PTEST"_s, 10, true, true));
    code = u"B$"_s;
    EXPECT_FALSE(KontrolaNumKodu(code, u"11110"_s, u"PTEST"_s, 10, false, false));
    EXPECT_EQ(code, QString());
    // The limit of three applies to the code with its prefix: "P" and "ABC" make four characters,
    // so it is refused with the text for a prefix that does not fit.
    code = u"ABC"_s;
    EXPECT_FALSE(KontrolaNumKodu(code, u"11110"_s, u"PTEST"_s, 3, true, false));
    // A length limit of 0 counts as a missing parameter: the check cannot be made, and the code is
    // refused instead of let through.
    code = u"ABC"_s;
    EXPECT_FALSE(KontrolaNumKodu(code, u"11110"_s, u"PTEST"_s, 0, true, false));
    code = QString();
    EXPECT_FALSE(KontrolaNumKodu(code, u"11110"_s, u"PTEST"_s, 10, false, false));
    const QStringList lines = log();
    // Two refusals for a taken code, A1 and A_2, both with the faculty in the key. The other
    // refusals each have a message of their own.
    EXPECT_EQ(lines.count(u"Řádka s tímto kódem již existuje"_s), 2) << logText().toStdString();
    EXPECT_TRUE(lines.contains(u"Vyplňte kod"_s));
    EXPECT_TRUE(
        lines.contains(u"Nelze zkontrolovat jedinečnost kódu - chybí potřebné parametry"_s));
    EXPECT_TRUE(lines.contains(PrefixTooLongText(3, u"P"_s)));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
        return l.startsWith(u"Kód číselníku"_s);
    })) << logText().toStdString();
}

// --- the bindings ------------------------------------------------------------------------------------

class BoundForm : public QWidget {
public:
    BoundForm()
    {
        // The controls are created by their member initialisers, before this body runs, so they
        // can be put into the layout here.
        auto* layout = new QVBoxLayout(this);
        for (QWidget* w :
             std::initializer_list<QWidget*>{code, name, abbreviation, other, button, combo})
            layout->addWidget(w);
        code->setObjectName(u"code"_s);
    }
    // Shown and active, so that the focus moves as the user moves it.
    bool showActive()
    {
        show();
        if (!QTest::qWaitForWindowExposed(this))
            return false;
        activateWindow();
        return QTest::qWaitForWindowActive(this);
    }
    // Chooses the item in the combo and leaves it.
    void chooseAndLeave(const QString& text)
    {
        // The focus goes to the combo first and then to other, which no test binds, so the combo
        // is really entered and left, and whatever its binding does on leaving has a chance to
        // run.
        combo->setFocus();
        combo->setCurrentIndex(combo->findText(text));
        other->setFocus();
    }

    // Each control is a child of the form, which deletes those that are left. A control deleted
    // earlier by a test takes itself off the form, so it is not deleted twice.
    QLineEdit* code = new QLineEdit(this);
    QLineEdit* name = new QLineEdit(this);
    QLineEdit* abbreviation = new QLineEdit(this);
    QLineEdit* other = new QLineEdit(this);
    QPushButton* button = new QPushButton(u"..."_s, this);
    QComboBox* combo = new QComboBox(this);
};

TEST_F(PickerDb, ABoundEditShowsTheNameAndPutsBackTheTextItHadWhenEntered)
{
    BoundForm form;
    form.code->setText(u"S"_s);
    int ownExits = 0;
    // Set before the binding is made, so the binding finds a handler already there and has to keep
    // calling it.
    ControlEvents(form.code).OnExit = [&](QWidget*) { ++ownExits; };
    BindCodeList(u"STAV"_s, form.code, form.name, nullptr, form.button, false);
    EXPECT_EQ(form.name->text(), u"studuje"_s);
    EXPECT_TRUE(form.name->isReadOnly());
    ASSERT_TRUE(form.showActive());

    form.code->setFocus();
    form.code->setText(u"P"_s);  // typed over "S"
    EXPECT_EQ(form.name->text(), u"přerušil"_s);
    // P was valid and its name was shown, but it was not the text the edit had when it was
    // entered. Leaving with the invalid X must therefore bring back S, not P.
    form.code->setText(u"X"_s);
    form.other->setFocus();  // leaving with an invalid code
    EXPECT_TRUE(waitFor([&] { return form.code->text() == u"S"; }))
        << form.code->text().toStdString();
    EXPECT_EQ(form.name->text(), u"studuje"_s);
    EXPECT_TRUE(log().contains(u"Vyplnili jste neplatnou položku číselníku"_s));
    EXPECT_EQ(ownExits, 1);  // the edit's own handler after the binding's

    ForceCanShowWindows(0);  // the question answers "Ne" by itself
    form.code->setFocus();
    form.code->setText(u"V"_s);
    form.other->setFocus();
    EXPECT_TRUE(waitFor([&] { return form.code->text() == u"S"; }));
    EXPECT_TRUE(log().contains(u"Vyplnili jste expirovanou položku číselníku. Chcete ji přesto "
                               u"použít ? "_s));
    form.code->setFocus();
    form.code->setText(u"P"_s);  // a valid code stays
    form.other->setFocus();
    EXPECT_EQ(form.code->text(), u"P"_s);
    // One exit each after X, V and P: the edit's own handler is called whether the code was put
    // back or accepted.
    EXPECT_EQ(ownExits, 3);

    EXPECT_TRUE(CheckBoundCode(form.button, u"Stav"_s, true));
    form.code->setText(u"Q"_s);
    EXPECT_FALSE(CheckBoundCode(form.button, u"Stav"_s, true));
    EXPECT_EQ(form.name->text(), u"??? Q"_s);
}

TEST_F(PickerDb, ABindingOutlivingItsControlsNeitherCrashesNorActs)
{
    auto form = std::make_unique<BoundForm>();
    int ownClicks = 0;
    ControlEvents(form->button).OnClick = [&](QWidget*) { ++ownClicks; };
    BindCodeList(u"STAV"_s, form->code, form->name, nullptr, form->button, false);
    ASSERT_NE(FindBinding(form->button), nullptr);

    // Controls go one by one while the binding still exists, and each pointer is cleared so that
    // the form does not keep a dead one. Without the name edit the binding must go on; without the
    // code edit it must end.
    delete form->name;  // the name edit goes: typing still works
    form->name = nullptr;
    form->code->setText(u"P"_s);
    delete form->code;  // the code edit goes: the binding ends, the button has its own handler
    form->code = nullptr;
    EXPECT_EQ(FindBinding(form->button), nullptr);
    // With the binding gone the click reaches only the button's own handler: the counter rises to
    // 1 and no picker opens.
    form->button->click();
    EXPECT_EQ(ownClicks, 1);
    EXPECT_FALSE(FNum()->isVisible());

    // A binding whose button goes first gives the code edit its own handlers back.
    auto second = std::make_unique<BoundForm>();
    BindCodeList(u"STAV"_s, second->code, second->name, nullptr, second->button, false);
    delete second->button;
    second->button = nullptr;
    // Empty means that the first form's binding is gone from the register too, not just the one
    // whose button was deleted here.
    EXPECT_TRUE(CodeListBindings().empty());
    second->code->setText(u"S"_s);
    EXPECT_EQ(second->name->text(), QString());  // no binding shows names any more
    second.reset();
    form.reset();
    EXPECT_TRUE(CodeListBindings().empty());
}

TEST_F(PickerDb, TheButtonOpensThePickerAndWritesTheChoiceThenCallsItsOwnHandler)
{
    BoundForm form;
    int ownClicks = 0;
    // Set before binding, so that the count shows both that the binding passes the click on and,
    // after unbinding, that the handler is back in place.
    ControlEvents(form.button).OnClick = [&](QWidget*) { ++ownClicks; };
    BindCodeListEx(u"PTEST"_s, QString(), form.code, nullptr, form.name, form.abbreviation,
                   form.button, false, false, false);
    whenShown([](TFNum& f) {
        select(f, u"AB3"_s);
        f.BOk->click();
    });
    // Returns only after the picker has closed and the choice has been written, so the three edits
    // can be compared without waiting.
    form.button->click();
    EXPECT_EQ(form.code->text(), u"AB3"_s);
    EXPECT_EQ(form.name->text(), u"Modrá"_s);
    EXPECT_EQ(form.abbreviation->text(), u"MD"_s);
    EXPECT_EQ(ownClicks, 1);

    // An abbreviation that no row has writes nothing; a known one writes its code.
    form.abbreviation->setText(u"XX"_s);
    EXPECT_EQ(form.code->text(), u"AB3"_s);
    form.abbreviation->setText(u"CV"_s);
    EXPECT_EQ(form.code->text(), u"A1"_s);
    EXPECT_EQ(form.name->text(), u"Červená"_s);
    // A typed code shows its abbreviation without the abbreviation choosing the code again.
    form.code->setText(u"Q1"_s);
    // Writing Q1 fills in "QB", and that change is itself a change of the abbreviation edit. It
    // must not start a search by abbreviation that writes the code once more.
    EXPECT_EQ(form.abbreviation->text(), u"QB"_s);
    EXPECT_EQ(form.code->text(), u"Q1"_s);

    UnbindCodeList(form.button);
    EXPECT_EQ(FindBinding(form.button), nullptr);
    form.button->click();
    EXPECT_EQ(ownClicks, 2);
    EXPECT_FALSE(FNum()->isVisible());
    db->exec("delete from stdowner.filtrciselnik; delete from stdowner.tabsparamgrid");
}

TEST_F(PickerDb, ABoundComboChecksItsChoiceAndWritesItIntoTheCodeEdit)
{
    BoundForm form;
    // Set before the binding, so the combo has to start on the item for S instead of the empty
    // one.
    form.code->setText(u"S"_s);
    BindCodeList(u"STAV"_s, form.code, form.name, nullptr, form.combo, false);
    EXPECT_EQ(form.combo->count(), 5);  // four states and the empty item
    EXPECT_EQ(form.combo->currentText(), u"studuje"_s);
    ASSERT_TRUE(form.showActive());
    form.chooseAndLeave(u"zrušen"_s);  // invalid
    // The invalid choice is put back to the item the combo had before, and the code edit is not
    // touched. The same holds for the expired state below, where the question is answered with
    // "Ne".
    EXPECT_EQ(form.combo->currentText(), u"studuje"_s);
    EXPECT_EQ(form.code->text(), u"S"_s);
    EXPECT_TRUE(log().contains(u"Vybrali jste neplatnou položku číselníku"_s));
    form.chooseAndLeave(u"přerušil"_s);
    EXPECT_EQ(form.code->text(), u"P"_s);
    EXPECT_EQ(form.name->text(), u"přerušil"_s);
    ForceCanShowWindows(0);  // "Ne"
    form.chooseAndLeave(u"vyloučen"_s);
    EXPECT_EQ(form.code->text(), u"P"_s);
    EXPECT_EQ(form.combo->currentText(), u"přerušil"_s);

    // A code the list does not hold is shown as such; the institution as "Celá VŠ".
    FillCodeCombo(u"STAV"_s, u"Q"_s, form.combo, true);
    // The foreign code gets an item of its own, and reading the item gives the plain "Q" back,
    // without the question marks.
    EXPECT_EQ(form.combo->currentText(), u"??? Q"_s);
    EXPECT_EQ(CodeOfComboItem(u"STAV"_s, form.combo), u"Q"_s);
    FillCodeCombo(u"FAK"_s, QString(), form.combo, false);
    EXPECT_TRUE(SelectCodeInCombo(u"FAK"_s, u"11220"_s, form.combo));
    EXPECT_EQ(form.combo->currentText(), u"Fakulta B"_s);
    FillCodeCombo(u"FAK"_s, u"11000"_s, form.combo, false);
    EXPECT_EQ(form.combo->currentText(), u"Celá VŠ"_s);
    // Moves away from the institution and back, to show that its item stays selectable although
    // FAK has no row with the code 11000.
    EXPECT_TRUE(SelectCodeInCombo(u"FAK"_s, u"11110"_s, form.combo));
    EXPECT_TRUE(SelectCodeInCombo(u"FAK"_s, u"11000"_s, form.combo));
    EXPECT_EQ(CodeOfComboItem(u"FAK"_s, form.combo), u"11000"_s);
}

TEST_F(PickerDb, ABoundFieldIsCheckedAgainstItsStoredValueAndTheComboFollowsTheRowsState)
{
    ::TOraQuery q(&conn->DB);
    // The query and the data source are declared outside the inner block, so that the form and its
    // binding end first, while the data set is still open.
    q.SetSQLText(u"select * from pbound order by id"_s);
    ui::TDataSource ds;
    ds.SetDataSet(&q);
    q.Open();
    {
        BoundForm form;
        auto* code = new ui::TDBEdit(&form);
        code->SetDataSource(&ds);
        code->SetDataField(u"stav"_s);
        form.layout()->addWidget(code);
        BindCodeList(u"STAV"_s, code, form.name, nullptr, form.combo, false);
        // The field was given in lower case; from here on it is known as "STAV".
        EXPECT_EQ(code->DataField(), u"STAV"_s);
        EXPECT_EQ(form.name->text(), u"studuje"_s);
        EXPECT_EQ(form.combo->currentText(), u"studuje"_s);
        ASSERT_TRUE(form.showActive());

        // The row is not edited: a choice in the combo is put back.
        form.chooseAndLeave(u"přerušil"_s);
        EXPECT_EQ(form.combo->currentText(), u"studuje"_s);
        EXPECT_EQ(q.FieldByName(u"STAV"_s).AsString(), u"S"_s);

        // Typing an invalid state edits the row; leaving puts the stored value back.
        code->setFocus();
        code->selectAll();
        // Real key presses instead of setText, since typing is what puts the row into editing, as
        // the state checked next shows.
        QTest::keyClicks(code, u"X"_s);
        EXPECT_EQ(q.State(), ora::DataSetState::Edit);
        EXPECT_EQ(form.name->text(), u"zrušen"_s);
        form.other->setFocus();
        // What comes back is the field's stored value S. The row stays in editing, and the next
        // step relies on it: the same choice that was put back before now goes into the field.
        EXPECT_EQ(q.FieldByName(u"STAV"_s).AsString(), u"S"_s);
        EXPECT_EQ(code->text(), u"S"_s);
        EXPECT_EQ(form.name->text(), u"studuje"_s);

        // While the row is edited the combo's choice goes into the field.
        form.chooseAndLeave(u"přerušil"_s);
        EXPECT_EQ(q.FieldByName(u"STAV"_s).AsString(), u"P"_s);
        EXPECT_EQ(form.name->text(), u"přerušil"_s);
        // Drops the P just written, so nothing is posted and pbound keeps its row.
        q.Cancel();
    }
    EXPECT_TRUE(CodeListBindings().empty());
    ds.SetDataSet(nullptr);
}

TEST_F(PickerDb, TypingIntoAnEditableNameSearchesTheListByName)
{
    BoundForm form;
    // The last argument makes the name editable; with false, as in the other call of this
    // function, the name is not typed into but only filled.
    BindCodeListEx(u"PTEST"_s, QString(), form.code, nullptr, form.name, nullptr, form.button,
                   false, false, true);
    EXPECT_FALSE(form.name->isReadOnly());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QStringList found;
    QString filter;
    // Armed before the typing, because the picker opens by itself after the name has been typed;
    // nothing clicks the button. The filter is read first, to show that the typed text was carried
    // over.
    whenShown([&](TFNum& f) {
        filter = f.EVNazvu->text();
        waitFor([&] { return rowCodes(f) == QStringList{u"AB3"_s}; });
        found = rowCodes(f);
        select(f, u"AB3"_s);
        f.BOk->click();
    });
    form.name->setFocus();
    QTest::keyClicks(form.name, u"mod"_s);
    // The limit is longer than usual, as it covers the delay after the typing and the picker with
    // its own filter. The picker's modal loop runs nested inside one of these waits.
    EXPECT_TRUE(waitFor([&] { return form.code->text() == u"AB3"; }, 6000));
    EXPECT_EQ(filter, u"mod"_s);
    EXPECT_EQ(found, QStringList{u"AB3"_s});
    EXPECT_EQ(form.name->text(), u"Modrá"_s);
    db->exec("delete from stdowner.filtrciselnik; delete from stdowner.tabsparamgrid");
}

TEST_F(PickerDb, TheEndOfTheSessionEndsEveryBindingAndTheChecksRefuse)
{
    BoundForm form;
    BindCodeList(u"STAV"_s, form.code, form.name, nullptr, form.button, true);
    // Closes the session under a form that is still alive. Afterwards a typed code must look up no
    // name, and the check must answer false and log the reason instead of passing a code it cannot
    // verify.
    CloseSession();
    EXPECT_TRUE(CodeListBindings().empty());
    form.code->setText(u"S"_s);
    EXPECT_EQ(form.name->text(), QString());
    EXPECT_FALSE(CheckBoundCode(form.button, u"Stav"_s, true));
    EXPECT_TRUE(log().contains(u"Kontrolu nelze provést ... (Stav)"_s)) << logText().toStdString();
    UnbindCodeList(form.button);  // before a catalogue is loaded: nothing
}

}  // namespace
