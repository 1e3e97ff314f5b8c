// The record editors and the signatory picker on the study database, their windows offscreen and
// driven as a user would: the new SELKLIC row under the first number of its sequence that no row
// holds, a foreign school under its sequence's number, a row changed with OK and left with
// "&Návrat", the editors reached through the picker's seam, and the office holders of a day.

#include "forms/codelist/_TiskPodpis.h"
#include "forms/codelist/_TiskPodpis_form.h"
#include "forms/codelist/_numNovaPol_form.h"
#include "forms/codelist/_numedit.h"
#include "forms/codelist/_numedit_form.h"

#include "foundation/catalog/_Num.h"
#include "foundation/codelist/_NumBind.h"
#include "foundation/codelist/_NumPicker.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/signin/_Prava.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include "platform/ui/DBControls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <string>

using namespace lumo;
using namespace lumo::test;
using namespace Qt::StringLiterals;

namespace {

constexpr const char* kLogin = "ciselniky_user";
constexpr const char* kPassword = "ciselniky-heslo";

// Ids '1' and '2' are taken while the sequence restarts at 1, so a new SELKLIC row has to skip two
// numbers. The first dean's term ends at midnight of 31 May 2026 and the next one starts on 1
// June, which puts the change of office exactly between two days. Person 400 holds the same
// function at another faculty and must not appear in the lists for 11110.
constexpr const char* kFixture = R"sql(
INSERT INTO stdowner.tabnum (ttabjmeno, ttabnazev, ttypnum, tfrelec) VALUES
  ('SELKLIC', 'Klíče', 'e', '0'), ('ZAHRSKOLA', 'Zahraniční školy', 'e', '0'),
  ('KATEDRA', 'Půlobory', 'e', '0');
INSERT INTO stdowner.selklic (kod, nazev) VALUES ('1', 'první'), ('2', 'druhý');
INSERT INTO stdowner.katedra (kod, nazev, anazev) VALUES ('KAT1', 'Katedra', 'Department');
INSERT INTO stdowner.vsfunkce (kod, nazev, znazev, anazev) VALUES
  (1, 'děkan', 'děkanka', 'Dean'), (15, 'proděkan', 'proděkanka', 'Vice-Dean');
INSERT INTO stdowner.funkce_dekani (oident, fakulta, funkce_kod, funkce_popis, funkce_apopis,
    tituly_pred, jmeno, prijmeni, tituly_za, pohlavi, datum_od, datum_do) VALUES
  ('100', '11110', 1, NULL, NULL, 'prof.', 'Jan', 'Novák', 'CSc.', 1,
   '2022-02-01', '2026-05-31 00:00:00'),
  ('200', '11110', 15, 'pro studium', 'for Studies', NULL, 'Eva', 'Malá', NULL, 2,
   '2022-02-01', '2026-12-31'),
  ('300', '11110', 1, NULL, NULL, 'doc.', 'Petr', 'Velký', NULL, 1,
   '2026-06-01', '2030-05-31'),
  ('400', '11220', 1, NULL, NULL, NULL, 'Jiná', 'Fakulta', NULL, 2, '2020-01-01', '2030-01-01');
)sql";

// Types the text into the control as a user would, character by character.
void typeInto(QWidget* control, const QString& text)
{
    // A fatal assertion leaves only this helper, not the calling test, but it keeps a null control
    // from being dereferenced below.
    ASSERT_NE(control, nullptr);
    for (const QChar c : text) {
        // The key code is unknown on purpose: a line edit inserts the event's text, so accented
        // letters work without a key mapping. sendEvent delivers at once, so the text is in the
        // control when the helper returns.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(control, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(control, &release);
    }
}

// Each test starts from the same few rows and a signed-in session. The tests open real modal
// windows and steer them from timers armed beforehand through whenShown.
class CodeListEditorsDbTest : public DbTest<CodeListEditorsDbTest, QApplication> {
public:
    static constexpr DbSuite kSuite{"codelist_editors", kLogin, kPassword};

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The tests overwrite these globals, so they are registered here before the first
        // assignment below.
        globals.keep(CurrentFaculty, InstallationCode, UserRights, LoginUser);
        // The tables are emptied and both sequences restarted so that tests can expect exact
        // numbers: SELKLIC starts at 1 and ZAHRSKOLA at 70, whatever ran before.
        db->exec("DELETE FROM stdowner.selklic; DELETE FROM stdowner.zahrskola; "
                 "DELETE FROM stdowner.katedra; DELETE FROM stdowner.funkce_dekani; "
                 "DELETE FROM stdowner.vsfunkce; DELETE FROM stdowner.tabnum; "
                 "ALTER SEQUENCE stdowner.selklic_gen RESTART WITH 1; "
                 "ALTER SEQUENCE stdowner.zahrskola_gen RESTART WITH 70;");
        db->exec(kFixture);
        connect();
        // The catalogue is read from the tabnum rows inserted above, so this has to follow both
        // the fixture and the connection.
        ASSERT_TRUE(LoadCodeListCatalogue(u"TFRELEC"_s));
        InstallationCode = u"11000"_s;
        CurrentFaculty = u"11000"_s;
        LoginUser = u"EDITOR"_s;
        // With this right the editors open for changing; the test of the read-only window clears
        // it again.
        UserRights.akNum = true;
        ForceCanShowWindows(1);
    }
    void TearDown() override
    {
        // The editor hooks are global, so the ones ThePickersSeamOpensBothEditors installs are
        // emptied before the next test.
        CodeRecordEditors() = {};
        ForceCanShowWindows(-1);
        CloseSession();
        DbTest::TearDown();
    }

    static std::string value(const std::string& sql) { return db->exec(sql); }

    // Runs Act on the modal window of type W once it is up; false when none came up.
    template <class W>
    static void whenShown(bool& seen, std::function<void(W&)> act)
    {
        // The opening call blocks in its own event loop, so the action is queued first and fires
        // inside that loop. The action is copied because whenShown returns before it runs; seen is
        // a reference and must live in the test body until the window has closed.
        QTimer::singleShot(0, [&seen, act] {
            auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
            // Without a matching window the action is skipped and seen stays false, which is why
            // the tests check seen after the call.
            if (!w)
                return;
            seen = true;
            act(*w);
            // An ASSERT failing inside the action leaves only the action. Rejecting a window that
            // is still open ends the modal loop, so the test fails instead of hanging.
            if (w->isVisible())
                w->reject();
        });
    }

    static ui::TDBEdit* slotEdit(TFNumEdit& w, const QString& column)
    {
        // Slots count from 1 while the Edit array counts from 0. A column without a slot gives
        // null, which typeInto reports as a failure.
        const int slot = w.controller().SlotOf(column);
        return slot > 0 ? w.Edit[slot - 1] : nullptr;
    }

    static TCodeRecordRequest request(const QString& list, const QString& code, bool isNew)
    {
        TCodeRecordRequest r;
        r.list = list;
        r.code = code;
        r.isNew = isNew;
        r.insertAllowed = true;
        return r;
    }
};

TEST_F(CodeListEditorsDbTest, ANewSelklicRowTakesTheFirstNumberNoRowHolds)
{
    bool seen = false;
    whenShown<TFNumNovaPol>(seen, [](TFNumNovaPol& w) {
        // The two clicks share one window: the first is refused for the empty name, and the second
        // stores the row after the fields are filled.
        w.bOK->click();  // no name yet: stays open
        ASSERT_TRUE(w.isVisible());
        typeInto(w.ENazev, u"  Třetí klíč "_s);
        typeInto(w.EANazev, u"Third key"_s);
        w.bOK->click();
    });
    const QString code = NewCodeRecord(u"SELKLIC"_s, {}, {}, {}, {}, false);
    EXPECT_TRUE(seen);
    EXPECT_EQ(code, u"3"_s);  // 1 and 2 are held by rows
    // The name was typed with two leading blanks and is stored without them.
    EXPECT_EQ(value("SELECT nazev || '|' || anazev FROM stdowner.selklic WHERE kod = '3'"),
              "Třetí klíč|Third key");
    // The sequence was drawn past 1 and 2, which rows hold, and stopped at 3.
    EXPECT_EQ(value("SELECT last_value FROM stdowner.selklic_gen"), "3");
    EXPECT_TRUE(logText().contains(u"Název musí být vyplněn!"_s));
}

TEST_F(CodeListEditorsDbTest, NavratLeavesNoSelklicRowBehind)
{
    bool seen = false;
    whenShown<TFNumNovaPol>(seen, [](TFNumNovaPol& w) {
        typeInto(w.ENazev, u"Zahozený"_s);
        w.BCancel->click();
    });
    EXPECT_EQ(NewCodeRecord(u"SELKLIC"_s, {}, {}, {}, {}, false), u"-1"_s);
    EXPECT_TRUE(seen);
    // Only the two fixture rows remain, so a window left with the cancel button adds nothing to
    // the table.
    EXPECT_EQ(value("SELECT count(*) FROM stdowner.selklic"), "2");
}

TEST_F(CodeListEditorsDbTest, ANewForeignSchoolTakesItsSequencesNumberAndWhoAndWhen)
{
    bool seen = false;
    whenShown<TFNumEdit>(seen, [](TFNumEdit& w) {
        // The code box is locked because the number comes from the sequence.
        EXPECT_FALSE(w.EKod->isEnabled());
        typeInto(w.ENazev, u"Universität Bonn"_s);
        typeInto(slotEdit(w, u"STAT"_s), u"DE"_s);
        w.Bok->click();  // the city is missing
        ASSERT_TRUE(w.isVisible());
        typeInto(slotEdit(w, u"MESTO"_s), u" Bonn "_s);
        w.Bok->click();
    });
    EXPECT_EQ(EditCodeRecord(request(u"ZAHRSKOLA"_s, {}, true)), u"70"_s);
    EXPECT_TRUE(seen);
    // The city typed as " Bonn " is stored trimmed, and KDO holds the LoginUser set in SetUp.
    EXPECT_EQ(value("SELECT nazev || '|' || stat || '|' || mesto || '|' || kdo || '|' || "
                    "(dt IS NOT NULL) FROM stdowner.zahrskola WHERE kod = '70'"),
              "Universität Bonn|DE|Bonn|EDITOR|true");
    EXPECT_TRUE(logText().contains(u"Vyplňte položku MESTO"_s));
}

TEST_F(CodeListEditorsDbTest, AChangedRowIsStoredWithOkAndDroppedWithNavrat)
{
    bool seen = false;
    whenShown<TFNumEdit>(seen, [](TFNumEdit& w) {
        EXPECT_FALSE(w.EKod->isEnabled());
        // Selecting everything first makes the typed text replace the old name instead of being
        // inserted into it.
        w.ENazev->selectAll();
        typeInto(w.ENazev, u"Jiný název"_s);
        w.BCancel->click();
    });
    // Leaving with the cancel button returns "-1" even for an existing row, not the row's own
    // code; the stored name is compared next.
    EXPECT_EQ(EditCodeRecord(request(u"KATEDRA"_s, u"KAT1"_s, false)), u"-1"_s);
    EXPECT_TRUE(seen);
    EXPECT_EQ(value("SELECT nazev FROM stdowner.katedra WHERE kod = 'KAT1'"), "Katedra");

    seen = false;
    whenShown<TFNumEdit>(seen, [](TFNumEdit& w) {
        w.ENazev->selectAll();
        typeInto(w.ENazev, u"Katedra matematiky  "_s);
        w.Bok->click();
    });
    EXPECT_EQ(EditCodeRecord(request(u"KATEDRA"_s, u"KAT1"_s, false)), u"KAT1"_s);
    EXPECT_TRUE(seen);
    // The two trailing blanks typed above are gone from the stored name.
    EXPECT_EQ(value("SELECT nazev FROM stdowner.katedra WHERE kod = 'KAT1'"), "Katedra matematiky");
}

TEST_F(CodeListEditorsDbTest, ANewCodeIsCheckedUpperCasedAndStored)
{
    bool seen = false;
    whenShown<TFNumEdit>(seen, [](TFNumEdit& w) {
        EXPECT_TRUE(w.EKod->isEnabled());
        // Typed in lower case, "kat1" still collides with the stored KAT1, so the code is
        // upper-cased before the lookup.
        typeInto(w.EKod, u"kat1"_s);
        typeInto(w.ENazev, u"Druhá katedra"_s);
        w.Bok->click();  // the code is taken
        ASSERT_TRUE(w.isVisible());
        w.EKod->selectAll();
        typeInto(w.EKod, u"kat2"_s);
        w.Bok->click();
    });
    // The returned code is the stored upper-case form of the typed "kat2", so a caller can look
    // the row up with it directly.
    EXPECT_EQ(EditCodeRecord(request(u"KATEDRA"_s, {}, true)), u"KAT2"_s);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(logText().contains(u"Řádka s tímto kódem již existuje"_s));
    EXPECT_EQ(value("SELECT string_agg(kod || ' ' || nazev, ', ' ORDER BY kod) FROM "
                    "stdowner.katedra"),
              "KAT1 Katedra, KAT2 Druhá katedra");
}

TEST_F(CodeListEditorsDbTest, AReferenceColumnGetsItsPickerAndOkWantsAValidCode)
{
    db->exec("INSERT INTO stdowner.zahrskola (kod, nazev, stat, mesto) "
             "VALUES ('5', 'Škola', 'DE', 'KAT1')");
    TCodeRecordRequest r = request(u"ZAHRSKOLA"_s, u"5"_s, false);
    // Names and columns pair by position, as do odkazCol and odkaz: MESTO is captioned "Katedra
    // školy" and refers to KATEDRA.KOD.
    r.parSloupce = {u"KOD"_s, u"MESTO"_s};
    r.parNazvy = {u"Kód"_s, u"Katedra školy"_s};
    r.odkazCol = {u"MESTO"_s};
    r.odkaz = {u"KATEDRA.KOD"_s};
    bool seen = false;
    whenShown<TFNumEdit>(seen, [](TFNumEdit& w) {
        const int slot = w.controller().SlotOf(u"MESTO"_s);
        ASSERT_GT(slot, 0);
        // isVisibleTo asks whether the button would show when its window does, so the answer does
        // not depend on the window's own state.
        EXPECT_TRUE(w.bt[slot - 1]->isVisibleTo(&w));
        EXPECT_NE(FindBinding(w.bt[slot - 1]), nullptr);
        w.Edit[slot - 1]->selectAll();
        typeInto(w.Edit[slot - 1], u"NENI"_s);
        w.Bok->click();  // not a code of the list
        ASSERT_TRUE(w.isVisible());
        w.Edit[slot - 1]->selectAll();
        typeInto(w.Edit[slot - 1], u"KAT1"_s);
        w.Bok->click();
    });
    EXPECT_EQ(EditCodeRecord(r), u"5"_s);
    EXPECT_TRUE(seen);
    // The refusal names the column by its caption from the request, not by MESTO.
    EXPECT_TRUE(logText().contains(u"Katedra školy"_s)) << logText().toStdString();
    EXPECT_EQ(value("SELECT mesto FROM stdowner.zahrskola WHERE kod = '5'"), "KAT1");
    EXPECT_TRUE(CodeListBindings().empty());  // every binding ended with the window
}

TEST_F(CodeListEditorsDbTest, TheAccreditationsCountTheCombination)
{
    // A1 has one field and belongs to faculty 11110; A2 has two fields and belongs to 11220. The
    // queries below differ from these rows in one value at a time.
    db->exec("INSERT INTO stdowner.akrfdoparam (afid, nazev, obor1, obor2, stupr, jazyk, kod_fak) "
             "VALUES ('A1', 'Matematika', '1234567890', NULL, 'XB12345', 'cze', '11110'), "
             "('A2', 'Fyzika', '1234567890', '2345678901', 'XB12345', 'cze', '11220')");
    TNumEditDb data;
    // NOBOR2 empty stands as "*", as an empty OBOR2 does; STUPR from its second character on
    EXPECT_EQ(data.accreditationCount(u"1234567890"_s, u"*"_s, u"B12345"_s, u"cze"_s, {}), 1);
    // The second field now selects A2 alone: the same first field in A1 does not count, because
    // its empty OBOR2 compares as "*".
    EXPECT_EQ(data.accreditationCount(u"1234567890"_s, u"2345678901"_s, u"B12345"_s, u"cze"_s, {}),
              1);
    EXPECT_EQ(data.accreditationCount(u"1234567890"_s, u"*"_s, u"B12345"_s, u"eng"_s, {}), 0);
    // A2 fits the codes and the language, but it belongs to 11220, so asking for faculty 11110
    // gives zero.
    EXPECT_EQ(data.accreditationCount(u"1234567890"_s, u"2345678901"_s, u"B12345"_s, u"cze"_s,
                                      u"11110"_s),
              0);
    EXPECT_EQ(data.accreditationCount(u"1234567890"_s, u"*"_s, u"B12345"_s, u"cze"_s, u"11110"_s),
              1);
    // The quoted text is compared as a plain value, so it matches no OBOR1 and the count is zero.
    EXPECT_EQ(data.accreditationCount(u"' or 1=1 --"_s, u"*"_s, u"B12345"_s, u"cze"_s, {}), 0);
}

TEST_F(CodeListEditorsDbTest, WithoutTheRightTheRowIsOnlyShown)
{
    UserRights.akNum = false;
    bool seen = false;
    whenShown<TFNumEdit>(seen, [](TFNumEdit& w) {
        EXPECT_TRUE(w.BZmiz->isVisible());
        EXPECT_FALSE(w.Bok->isVisible());
        EXPECT_FALSE(w.PTop->isEnabled());
        w.BZmiz->click();
    });
    EXPECT_EQ(EditCodeRecord(request(u"KATEDRA"_s, u"KAT1"_s, false)), u"-1"_s);
    EXPECT_TRUE(seen);
}

TEST_F(CodeListEditorsDbTest, ThePickersSeamOpensBothEditors)
{
    InstallCodeRecordEditors();
    // A reference to the global hooks, so it sees what the install call has just put there.
    const TCodeRecordEditors& editors = CodeRecordEditors();
    ASSERT_TRUE(editors.edit);
    ASSERT_TRUE(editors.create);
    bool seen = false;
    whenShown<TFNumNovaPol>(seen, [](TFNumNovaPol& w) {
        typeInto(w.ENazev, u"Ze seznamu"_s);
        w.bOK->click();
    });
    // The sequence was restarted in SetUp, so this path gives "3" just like the direct call in the
    // first test.
    EXPECT_EQ(editors.create(request(u"SELKLIC"_s, {}, true)), u"3"_s);
    EXPECT_TRUE(seen);
    seen = false;
    // OK without any change is still accepted and returns the row's code.
    whenShown<TFNumEdit>(seen, [](TFNumEdit& w) { w.Bok->click(); });
    EXPECT_EQ(editors.edit(request(u"KATEDRA"_s, u"KAT1"_s, false)), u"KAT1"_s);
    EXPECT_TRUE(seen);
}

TEST_F(CodeListEditorsDbTest, TheOfficeHoldersOfADay)
{
    TTiskPodpisDb data;
    // The dean's last day: still listed; a woman vice-dean by the function's female name; no
    // comma after a name without a title behind it.
    const auto rows = data.load(u'0', u"11110"_s, u"31.05.2026"_s, {});
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2);
    EXPECT_EQ((*rows)[0].jmeno, u"prof. Jan Novák, CSc."_s);
    EXPECT_EQ((*rows)[0].funkce, u"děkan"_s);
    EXPECT_EQ((*rows)[0].pohlavi, u"M"_s);
    EXPECT_EQ((*rows)[1].jmeno, u"Eva Malá"_s);
    // The function's name is joined with the row's own description: "proděkanka" and "pro studium"
    // in Czech, and likewise in English.
    EXPECT_EQ((*rows)[1].funkce, u"proděkanka pro studium"_s);
    EXPECT_EQ((*rows)[1].afunkce, u"Vice-Dean for Studies"_s);
    EXPECT_EQ((*rows)[1].pohlavi, u"F"_s);
    // the next day the new dean
    const auto next = data.load(u'1', u"11110"_s, u"01.06.2026"_s, {});
    ASSERT_TRUE(next);
    ASSERT_EQ(next->size(), 1);
    EXPECT_EQ((*next)[0].oident, u"300"_s);
    // a hostile faculty is a value
    const auto none = data.load(u'0', u"11110' or '1'='1"_s, u"01.06.2026"_s, {});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());
}

TEST_F(CodeListEditorsDbTest, OneDeanIsPickedWithoutTheWindowAndTheListOtherwise)
{
    // No action is armed here, because a single match is taken without opening the window.
    EXPECT_TRUE(PickSignatory({}, u"01.06.2026"_s, {}, u"11110"_s, u'1'));
    EXPECT_EQ(ChosenSignatory.Oident, u"300"_s);
    EXPECT_EQ(ChosenSignatory.Jmeno, u"doc. Petr Velký"_s);

    bool seen = false;
    whenShown<TFTiskPodpis>(seen, [](TFTiskPodpis& w) {
        EXPECT_EQ(w.windowTitle(), u"Výběr osoby pro podpis"_s);
        EXPECT_EQ(w.lvPodpis->topLevelItemCount(), 2);
        // Person 200 is second in the list after the dean, so her index is 1.
        EXPECT_EQ(w.currentRow(), 1);  // the preselected person
        w.BOK->click();
    });
    EXPECT_TRUE(PickSignatory(u"200"_s, u"31.05.2026"_s, {}, u"11110"_s, u'0'));
    EXPECT_TRUE(seen);
    EXPECT_EQ(ChosenSignatory.Oident, u"200"_s);

    seen = false;
    whenShown<TFTiskPodpis>(seen, [](TFTiskPodpis& w) {
        EXPECT_FALSE(w.BOK->isEnabled());
        w.BNavrat->click();
    });
    // No term of the faculty covers January 2019. The list still opens, but it has nobody to
    // confirm, and only the way back works.
    EXPECT_FALSE(PickSignatory({}, u"01.01.2019"_s, {}, u"11110"_s, u'1'));
    EXPECT_TRUE(seen);
    // The result is global and still held person 200 from the step before, so an empty id shows
    // that a cancelled pick clears it.
    EXPECT_TRUE(ChosenSignatory.Oident.isEmpty());
}

}  // namespace
