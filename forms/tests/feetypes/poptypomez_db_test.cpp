// The fee-type restriction editor on the study database, its window offscreen: the rows of one
// code (a hostile code stays a value), a new row stored with "-" for everything not chosen, an
// edit through the detail panel, "&Návrat", the delete question, a save the database refuses, the
// rows that may not be changed, the memo's limit, and the modal window driven as a user would.

#include "forms/feetypes/_PopTypOmez.h"
#include "forms/feetypes/_PopTypOmez_form.h"

#include "foundation/catalog/_Num.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/signin/_Prava.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include "platform/ui/DBControls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <string>

using namespace lumo;
using namespace lumo::test;
using namespace Qt::StringLiterals;

namespace {

// The account the suite signs in with, passed on through kSuite below.
constexpr const char* kLogin = "poplatky_user";
constexpr const char* kPassword = "poplatky-heslo";

// Two rows of DELSI and one of JINY, so that a change to one code can be seen to leave the other
// alone. The code 'X' carries an invalidity mark and must not turn up in the combos. The order of
// the rows matters too: stored() sorts by id, and the tests expect them as listed here.
constexpr const char* kFixture = R"sql(
INSERT INTO stdowner.tabnum (ttabjmeno, ttabnazev, ttypnum, tfrelec) VALUES
  ('DRUH', 'Druh studia', 'i', '0'), ('FST', 'Forma studia', 'i', '0'),
  ('FINANCE', 'Financování', 'i', '0');
INSERT INTO stdowner.druh (kod, nazev, neplatnost) VALUES
  ('B', 'Bakalářský', NULL), ('N', 'Navazující', NULL), ('X', 'Zrušený', 'A');
INSERT INTO stdowner.fst (kod, nazev) VALUES ('P', 'Prezenční'), ('K', 'Kombinovaná');
INSERT INTO stdowner.finance (kod, nazev) VALUES ('1', 'Ze státního rozpočtu');
INSERT INTO stdowner.potypx_omez (id, kod, druh, fst, finance, program, poznamka) VALUES
  (0, 'DELSI', 'B', 'P', '-', 'S', 'první'),
  (0, 'DELSI', 'N', '-', '-', '-', NULL),
  (0, 'JINY', '-', '-', '-', 'U', 'jiný typ poplatku');

-- The database's own refusal of a row, to see a save fail.
CREATE FUNCTION stdowner.potypx_omez_refuse() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.poznamka = 'CHYBA' THEN
    RAISE EXCEPTION 'poznámka odmítnuta';
  END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER potypx_omez_refuse BEFORE INSERT OR UPDATE ON stdowner.potypx_omez
  FOR EACH ROW EXECUTE FUNCTION stdowner.potypx_omez_refuse();
)sql";

// Only the code-list right is set; the other rights keep their defaults.
TPrava Rights(bool akNum)
{
    TPrava r;
    r.akNum = akNum;
    return r;
}

// The window with the user's answer to the delete question.
class AnsweringWindow : public TFPopTypOmez {
public:
    using TFPopTypOmez::TFPopTypOmez;
    bool answer = false;
    QStringList asked;
    // Takes the place of the real question, so a test never waits for an answer and can check the
    // exact text asked.
    bool ask(const QString& text) override
    {
        asked << text;
        return answer;
    }
};

// The tests build real widgets, which Qt allows only with a QApplication, hence the second
// template argument.
class PopTypOmezDbTest : public DbTest<PopTypOmezDbTest, QApplication> {
public:
    static constexpr DbSuite kSuite{"poptypomez", kLogin, kPassword};

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Has to come before the assignments at the end of SetUp, so that the scope sees the
        // values from before the test.
        globals.keep(CurrentFaculty, InstallationCode, UserRights);
        // Clears what the previous test left behind. The trigger goes before the function it
        // calls, and IF EXISTS covers a first run, when neither is there yet. Without the drops
        // the CREATE statements of the fixture would fail on the second test.
        db->exec("DELETE FROM stdowner.potypx_omez; DELETE FROM stdowner.druh; "
                 "DELETE FROM stdowner.fst; DELETE FROM stdowner.finance; "
                 "DELETE FROM stdowner.tabnum; "
                 "DROP TRIGGER IF EXISTS potypx_omez_refuse ON stdowner.potypx_omez; "
                 "DROP FUNCTION IF EXISTS stdowner.potypx_omez_refuse();");
        db->exec(kFixture);
        connect();
        // Comes after the fixture and connect(), so that the three lists just inserted can be
        // found.
        ASSERT_TRUE(LoadCodeListCatalogue(u"TFRELEC"_s));
        // The same value in both means that the whole institution is chosen, which editing
        // requires. A test of the refusal changes the faculty afterwards.
        InstallationCode = u"11000"_s;
        CurrentFaculty = u"11000"_s;
    }
    void TearDown() override
    {
        // The last two tests force the display on or off; this takes it back so that the setting
        // does not reach the next test.
        ForceCanShowWindows(-1);
        CloseSession();
        DbTest::TearDown();
    }

    // The stored rows of a code, in key order: "DRUH FST FINANCE PROGRAM POZNAMKA" each.
    static std::string stored(const char* code)
    {
        // Each column goes through coalesce because one NULL would turn the whole joined text into
        // NULL, and string_agg would then drop the row without a trace. It also keeps a NULL apart
        // from a stored "-". The code is placed between quotes as it is, so pass a plain one.
        return db->exec(std::string("SELECT string_agg(coalesce(druh, '<null>') || ' ' || "
                                    "coalesce(fst, '<null>') || ' ' || coalesce(finance, "
                                    "'<null>') || ' ' || coalesce(program, '<null>') || ' ' || "
                                    "coalesce(poznamka, '<null>'), ' | ' ORDER BY id) FROM "
                                    "stdowner.potypx_omez WHERE kod = '")
                        + code + "'");
    }

    static QStringList titles(const TFPopTypOmez& w)
    {
        QStringList t;
        for (int i = 0; i < w.gPopTypOmez->ColumnCount(); ++i)
            t << w.gPopTypOmez->ColumnTitle(i);
        return t;
    }

    // setCurrentIndex alone does not emit activated, which Qt keeps for a user's own choice. It is
    // emitted by hand here so that the combo reacts as it would to a click.
    static void choose(ui::TDBComboBox* combo, const QString& item)
    {
        const int index = combo->findText(item);
        // A failed assertion leaves only this helper, not the calling test, and works here because
        // the helper returns void.
        ASSERT_GE(index, 0) << item.toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
};

TEST_F(PopTypOmezDbTest, TheRowsOfTheCodeOnlyWithTheKeyHidden)
{
    TFPopTypOmez w;
    ASSERT_TRUE(w.controller().Prepare(u"DELSI"_s, CurrentFaculty, InstallationCode, Rights(true)));
    // Two of the three stored rows: the one of JINY stays out. ID is missing from the titles below
    // although the rows carry it.
    EXPECT_EQ(w.data().QPopTypOmez.RecordCount(), 2);
    EXPECT_EQ(titles(w), (QStringList{u"Kod"_s, u"DRUH"_s, u"FST"_s, u"FINANCE"_s, u"PROGRAM"_s,
                                      u"POZNAMKA"_s}));
    EXPECT_EQ(w.windowTitle(), u"Omezení dle typu poplatku"_s);

    // The code is a value of the statement, whatever it holds.
    TFPopTypOmez hostile;
    // Pasted into the statement, this text would make the condition true for every row and give 3.
    // Bound as a value it is just a code that no row has, so the count is 0.
    ASSERT_TRUE(hostile.controller().Prepare(u"DELSI' or 'a' = 'a"_s, CurrentFaculty,
                                             InstallationCode, Rights(true)));
    EXPECT_EQ(hostile.data().QPopTypOmez.RecordCount(), 0);
}

TEST_F(PopTypOmezDbTest, ANewRowWithNothingChosenIsStoredWithAnyInAllFour)
{
    TFPopTypOmez w;
    ASSERT_TRUE(w.controller().Prepare(u"DELSI"_s, CurrentFaculty, InstallationCode, Rights(true)));
    w.BPridat->click();
    ASSERT_TRUE(w.data().editing());
    EXPECT_TRUE(w.PDetail->isEnabled());
    EXPECT_EQ(w.RGProgram->ItemIndex(), 0) << "a new row is for both";
    // Nothing chosen at all, the program taken back too.
    w.data().QPopTypOmez.FieldByName(u"PROGRAM"_s).Clear();
    w.BOK->click();

    EXPECT_FALSE(w.data().editing());
    // The third row got "-" in all four restrictions, even in the cleared program. The memo is not
    // a restriction and stays NULL.
    EXPECT_EQ(stored("DELSI"), "B P - S první | N - - - <null> | - - - - <null>");
    // The key is known only after the insert, so it is read from the table and compared with the
    // row the window stands on.
    const std::string newId = db->exec("SELECT max(id) FROM stdowner.potypx_omez");
    EXPECT_EQ(w.data().QPopTypOmez.RecordCount(), 3);
    EXPECT_EQ(std::to_string(w.data().QPopTypOmez.FieldByName(u"ID"_s).AsLargeInt()), newId)
        << "the window stands on the saved row";
    // The window itself is never shown here, so isVisible would be false for each button.
    // isVisibleTo tells whether the button would appear if the window did.
    EXPECT_FALSE(w.BOK->isVisibleTo(&w));
    EXPECT_TRUE(w.BZmiz->isVisibleTo(&w));
    EXPECT_TRUE(w.BPridat->isEnabled());
}

TEST_F(PopTypOmezDbTest, AnEditThroughTheDetailPanelIsStoredTrimmed)
{
    TFPopTypOmez w;
    ASSERT_TRUE(w.controller().Prepare(u"DELSI"_s, CurrentFaculty, InstallationCode, Rights(true)));
    // The combos offer the cached lists by name, without the invalid code, and "-" as the empty item.
    EXPECT_EQ(w.cbDruh->Items(), (QStringList{u"Bakalářský"_s, u"Navazující"_s, QString()}));
    // The current row is the first one, with the code B, and the combo shows its name.
    EXPECT_EQ(w.cbDruh->currentText(), u"Bakalářský"_s);
    EXPECT_FALSE(w.PDetail->isEnabled()) << "browsing: nothing can be typed";

    w.BOpravit->click();
    ASSERT_TRUE(w.data().editing());
    EXPECT_FALSE(w.gPopTypOmez->isEnabled()) << "no other row while this one is edited";
    choose(w.cbDruh, u"Navazující"_s);
    // The empty item is the way to take a restriction back: the stored P becomes "-".
    choose(w.cbFst, QString());
    choose(w.cbFinance, u"Ze státního rozpočtu"_s);
    // The third button stands for the program U, as the stored row shows below.
    w.RGProgram->Button(2)->click();
    w.MPoznamka->setPlainText(u"  opravená poznámka  "_s);
    EXPECT_EQ(w.EDruh->text(), u"N"_s) << "the hidden code edit shows the chosen code";
    w.BOK->click();

    EXPECT_FALSE(w.data().editing());
    // "B P - S první" became "N - 1 U opravená poznámka": each of the five values was changed
    // once, and the spaces around the memo are gone.
    EXPECT_EQ(stored("DELSI"), "N - 1 U opravená poznámka | N - - - <null>");
    EXPECT_EQ(stored("JINY"), "- - - U jiný typ poplatku");
}

TEST_F(PopTypOmezDbTest, NavratDropsTheNewRow)
{
    TFPopTypOmez w;
    ASSERT_TRUE(w.controller().Prepare(u"DELSI"_s, CurrentFaculty, InstallationCode, Rights(true)));
    w.BPridat->click();
    w.MPoznamka->setPlainText(u"nechci"_s);
    w.BNavrat->click();
    EXPECT_FALSE(w.data().editing());
    // The inserted row had counted as a third one; cancelling must take it out of the window as
    // well as keep it out of the table.
    EXPECT_EQ(w.data().QPopTypOmez.RecordCount(), 2);
    EXPECT_EQ(stored("DELSI"), "B P - S první | N - - - <null>");
    EXPECT_FALSE(w.PDetail->isEnabled());
}

TEST_F(PopTypOmezDbTest, DeletingAsksFirstAndNoLeavesTheRow)
{
    AnsweringWindow w;
    ASSERT_TRUE(w.controller().Prepare(u"DELSI"_s, CurrentFaculty, InstallationCode, Rights(true)));
    w.answer = false;
    // The window stands on the first row, so this click and the one after it both aim at "B P - S
    // první".
    w.BSmazat->click();
    EXPECT_EQ(w.asked, QStringList{u"Opravdu chcete smazat vybraný záznam"_s});
    EXPECT_EQ(stored("DELSI"), "B P - S první | N - - - <null>");

    w.answer = true;
    w.BSmazat->click();
    EXPECT_EQ(stored("DELSI"), "N - - - <null>");
    EXPECT_EQ(w.data().QPopTypOmez.RecordCount(), 1);
}

TEST_F(PopTypOmezDbTest, ASaveTheDatabaseRefusesIsReportedAndTheRowStaysEdited)
{
    TFPopTypOmez w;
    ASSERT_TRUE(w.controller().Prepare(u"DELSI"_s, CurrentFaculty, InstallationCode, Rights(true)));
    w.BPridat->click();
    choose(w.cbDruh, u"Bakalářský"_s);
    // The fixture's trigger raises an exception for exactly this memo text, so the insert fails
    // inside the database.
    w.MPoznamka->setPlainText(u"CHYBA"_s);
    w.BOK->click();

    EXPECT_TRUE(w.data().editing());
    EXPECT_TRUE(w.BOK->isVisibleTo(&w));
    EXPECT_EQ(w.cbDruh->currentText(), u"Bakalářský"_s) << "what was chosen is still there";
    // The log must hold both the editor's own sentence and the text the database raised, so that
    // the reason is not lost.
    const QString logged = logText();
    EXPECT_TRUE(logged.contains(u"Nepodařilo se uložit nový záznam"_s)) << logged.toStdString();
    EXPECT_TRUE(logged.contains(u"poznámka odmítnuta"_s)) << logged.toStdString();
    EXPECT_EQ(stored("DELSI"), "B P - S první | N - - - <null>");

    // Put right, it saves.
    w.MPoznamka->setPlainText(u"v pořádku"_s);
    w.BOK->click();
    EXPECT_FALSE(w.data().editing());
    // One new row only: the refused attempt left nothing behind, and the second OK saved the same
    // edited row.
    EXPECT_EQ(stored("DELSI"), "B P - S první | N - - - <null> | B - - - v pořádku");
}

TEST_F(PopTypOmezDbTest, AtAFacultyOrWithoutTheRightTheRowsAreShownOnly)
{
    struct Case {
        const char* faculty;
        bool akNum;
    };
    // Each case breaks one of the two conditions and keeps the other: first a faculty with the
    // right, then the institution without it.
    for (const Case c : {Case{"11110", true}, Case{"11000", false}}) {
        CurrentFaculty = QString::fromLatin1(c.faculty);
        AnsweringWindow w;
        // With yes prepared, a question that did get asked would lead to a real delete. The rows
        // can stay only because the click is refused before it.
        w.answer = true;
        ASSERT_TRUE(
            w.controller().Prepare(u"DELSI"_s, CurrentFaculty, InstallationCode, Rights(c.akNum)));
        EXPECT_EQ(w.data().QPopTypOmez.RecordCount(), 2) << c.faculty;
        EXPECT_FALSE(w.BPridat->isEnabled()) << c.faculty;
        EXPECT_FALSE(w.BOpravit->isEnabled()) << c.faculty;
        EXPECT_FALSE(w.BSmazat->isEnabled()) << c.faculty;
        EXPECT_TRUE(w.data().QPopTypOmez.ReadOnly()) << c.faculty;
        // Even called directly, nothing changes.
        w.controller().BPridatClick();
        w.controller().BOpravitClick();
        w.controller().BSmazatClick();
        EXPECT_FALSE(w.data().editing()) << c.faculty;
        EXPECT_TRUE(w.asked.isEmpty()) << c.faculty;
    }
    EXPECT_EQ(stored("DELSI"), "B P - S první | N - - - <null>");
}

TEST_F(PopTypOmezDbTest, EnteringTheMemoLimitsItToTheFieldsSize)
{
    TFPopTypOmez w;
    ASSERT_TRUE(w.controller().Prepare(u"DELSI"_s, CurrentFaculty, InstallationCode, Rights(true)));
    // No limit is set while the memo has not been entered; the controls take it on focus, not when
    // the window is built.
    EXPECT_EQ(w.MPoznamka->MaxLength(), 0);
    QFocusEvent in(QEvent::FocusIn);
    // The window is not shown and cannot take the focus, so the event is sent straight to the
    // memo.
    QApplication::sendEvent(w.MPoznamka, &in);
    EXPECT_EQ(w.MPoznamka->MaxLength(), 250);
}

TEST_F(PopTypOmezDbTest, TheModalWindowAsAUserDrivesIt)
{
    // EditFeeTypeRestrictions takes only the code, so the rights come from the global here and not
    // from an argument of Prepare.
    UserRights = Rights(true);
    ForceCanShowWindows(1);
    bool seen = false;
    // Queued before the call below, which blocks in the window's own event loop. The timer fires
    // inside that loop, when the window is already the active modal one. If there is none, seen
    // stays false and the test fails at its check.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<TFPopTypOmez*>(QApplication::activeModalWidget());
        if (!w)
            return;
        seen = true;
        w->BPridat->click();
        choose(w->cbFst, u"Kombinovaná"_s);
        w->BOK->click();
        w->BZmiz->click();
        // If the close button did not work, the modal loop would run on and the test would hang;
        // reject ends it.
        if (w->isVisible())
            w->reject();
    });
    EditFeeTypeRestrictions(u"JINY"_s);
    EXPECT_TRUE(seen);
    EXPECT_EQ(stored("JINY"), "- - - U jiný typ poplatku | - K - - <null>");
}

TEST_F(PopTypOmezDbTest, WithoutADisplayTheWindowIsOnlyNamedInTheLog)
{
    // No timer is needed to close anything: with the display forced off the call returns by itself
    // and leaves the window's title in the log.
    ForceCanShowWindows(0);
    EditFeeTypeRestrictions(u"DELSI"_s);
    EXPECT_TRUE(log().contains(u"Omezení dle typu poplatku"_s)) << logText().toStdString();
}

}  // namespace
