// The three subject windows offscreen on the demo database, driven as a user drives them: the
// picker chooses a subject by a double-click (its code cell turns aqua) and returns it with OK; the
// subject editor saves a new subject with OK and keeps the window open on a refused save; the
// foreign-subject editor likewise.

#include "forms/subjects/_epredm.h"
#include "forms/subjects/_epredm_form.h"
#include "forms/subjects/_epredmcizi.h"
#include "forms/subjects/_epredmcizi_form.h"
#include "forms/subjects/_gpredm.h"
#include "forms/subjects/_gpredm_form.h"

#include "foundation/catalog/_FlistTB.h"
#include "foundation/catalog/_Num.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/signin/_Prava.h"
#include "foundation/util/_StrUtil.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace lumo;
using namespace lumo::test;
using namespace Qt::StringLiterals;

namespace {

// Drives three modal windows with synthetic Qt events and checks both what the caller gets back
// and what the database row holds. Each test first queues its actions through whenShown and then
// calls the entry function that opens the window, which does not return before the window closes.
// The actions therefore run inside that call, have to end by closing the window, and hand their
// findings out through captured locals that are read after it. SetUp fills the session globals for
// the windows, and TearDown ends the session again.
constexpr const char* kLogin = "okna_user";
constexpr const char* kPassword = "okna-heslo";

// Runs Act on the window of type W once it is shown modally; a window that never comes fails the
// test instead of hanging it.
template <class W>
void whenShown(std::function<void(W&)> act, bool* seen)
{
    // A zero timer fires from an event loop, so the actions wait until the modal call that follows
    // runs its own. The lambda copies the function but keeps the bare pointer, so seen must
    // outlive that call.
    QTimer::singleShot(0, [act, seen] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<W*>(w); form && form->isVisible()) {
                *seen = true;
                act(*form);
                return;
            }
        // Not shown yet: try again on the next pass of the loop. If the tested function returns
        // without showing its window, seen stays false and the test's check on it fails.
        whenShown<W>(act, seen);
    });
}

// Types a text into a control as the user does, one key with its character after the other.
void type(QWidget* control, const QString& text)
{
    control->setFocus();
    for (const QChar c : text) {
        // The character travels as the event's text, which is what a line edit inserts, so letters
        // such as "ř" need no key code of their own.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(control, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(control, &release);
    }
}

class SubjectWindowsDb : public DbTest<SubjectWindowsDb, QApplication> {
public:
    static constexpr DbSuite kSuite{"okna_predmetu", kLogin, kPassword, TestDb::Content::Demo};

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        connect();
        InstallationCode = u"55000"_s;
        MultiFaculty = true;
        CurrentFaculty = u"55110"_s;
        LoginUser = u"OKNA_USER"_s;
        // No rights filter and no leftover filter state, so a narrowing from an earlier test
        // cannot hide subjects.
        UserRights = TPrava{};
        ClearFilterState();
        ASSERT_TRUE(LoadCodeListCatalogue(u"TFRELEC"_s));
        ForceCanShowWindows(1);
    }
    void TearDown() override
    {
        ForceCanShowWindows(-1);
        // The foreign editor is destroyed while the session is still open, before CloseSession.
        DestroyPredmetCiziEdit();
        UserRights = TPrava{};
        CloseSession();
        DbTest::TearDown();
    }
};

TEST_F(SubjectWindowsDb, ThePickerChoosesByADoubleClickAndReturnsItWithOk)
{
    bool seen = false;
    QColor chosenCode, untaught;
    QStringList chosenLines;
    whenShown<TPredmetyGrid>(
        [&](TPredmetyGrid& w) {
            ::TDBGrid& grid = *w.DBGrid1;
            // Locate moves the dataset; the events processed next let the grid follow before its
            // current row is read.
            ASSERT_TRUE(w.Db().Qpredm().Locate(u"POVINN"_s, u"ZOO101"_s));
            QApplication::processEvents();
            const int row = grid.CurrentRow();
            const QModelIndex code = grid.model()->index(row, grid.ModelColumn(0));
            QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(code).center());
            chosenLines.clear();
            for (int i = 0; i < w.LBPredmety->count(); ++i)
                chosenLines << w.LBPredmety->item(i)->text();
            chosenCode = grid.StyleOf(code, false).Background;

            // The untaught subjects, in their colour.
            w.Check(PickerCheck::NotTaught)->click();
            // The dataset now stands on BOT102 while ZOO101 is the one chosen, so the code
            // returned below shows that OK hands back the chosen subject, not the current row.
            ASSERT_TRUE(w.Db().Qpredm().Locate(u"POVINN"_s, u"BOT102"_s));
            QApplication::processEvents();
            untaught =
                grid.StyleOf(grid.model()->index(grid.CurrentRow(), grid.ModelColumn(2)), false)
                    .Background;
            w.Button(PickerButton::Ok)->click();
        },
        &seen);
    QString code, name;
    ASSERT_TRUE(PickSubject(code, name, 9999, u"55110"_s, u'M'));
    ASSERT_TRUE(seen);
    // Both come back padded: the code to ten characters ("ZOO101" and four spaces), the name to
    // 120.
    EXPECT_EQ(code, u"ZOO101    "_s);
    EXPECT_EQ(name, PadRight(u"Zoologie bezobratlých"_s, 120));
    ASSERT_EQ(chosenLines.size(), 1);
    // The line starts with the ten-character code and one more space, hence five spaces before the
    // name.
    EXPECT_TRUE(chosenLines[0].startsWith(u"ZOO101     Zoologie bezobratlých"_s));
    // QColor::rgb() carries the alpha in the top byte (0xFF for an opaque colour); the mask leaves
    // the 24 colour bits to compare.
    EXPECT_EQ(chosenCode.rgb() & 0xFFFFFF, kChosenCodeColor);
    EXPECT_EQ(untaught.rgb() & 0xFFFFFF, kNotTaughtColor);
}

TEST_F(SubjectWindowsDb, ThePickersReturnKeepsTheCaller)
{
    bool seen = false;
    whenShown<TPredmetyGrid>([](TPredmetyGrid& w) { w.Button(PickerButton::Cancel)->click(); },
                             &seen);
    // Neither value is padded, so even a rewrite with the same text in padded form would show
    // after Cancel.
    QString code = u"BOT101"_s, name = u"keep"_s;
    EXPECT_FALSE(PickSubject(code, name, 9999, u"55110"_s, u'M'));
    EXPECT_TRUE(seen);
    EXPECT_EQ(code, u"BOT101"_s);
    EXPECT_EQ(name, u"keep"_s);
}

TEST_F(SubjectWindowsDb, TheSubjectEditorSavesANewSubjectWithOk)
{
    bool seen = false;
    whenShown<TPredmetEdit>(
        [](TPredmetEdit& w) {
            // Code, examination type and institute are typed in lower case and expected in upper
            // case in the row; the name keeps its case.
            type(w.DBEPovinn, u"okn1"_s);
            type(w.DBENazev, u"Okenní předmět"_s);
            type(w.DBEVTyp, u"z"_s);
            type(w.DBEGarant, u"11-zoo"_s);
            // The teaching states by code: "N", "V", "Z".
            w.DBCBVyucovan->setFocus();
            QTest::keyClick(w.DBCBVyucovan, Qt::Key_Down);
            QTest::keyClick(w.DBCBVyucovan, Qt::Key_Down);
            w.Bok->click();
            QApplication::processEvents();
            if (w.isVisible())  // refused: the test fails, it does not hang
                w.BCancel->click();
        },
        &seen);
    EXPECT_EQ(EditSubject({}, true, true, u'M', 2024), u"OKN1"_s)
        << log().join(u'\n').toStdString();
    EXPECT_TRUE(seen);
    // concat_ws leaves out NULL columns, so a missing value shortens the text and fails the
    // comparison. The last two, 0 and N, are not entered by the test and must be filled in on the
    // way.
    EXPECT_EQ(db->exec("select concat_ws('|', pnazev, vtyp, pgarant, pvyucovan, v1body, "
                       "patrpridbody) from stdowner.povinn where povinn = 'OKN1'"),
              "Okenní předmět|Z|11-ZOO|V|0|N");
}

TEST_F(SubjectWindowsDb, ARefusedSaveKeepsTheSubjectEditorOpen)
{
    bool seen = false, stillOpen = false;
    QString focused;
    whenShown<TPredmetEdit>(
        [&](TPredmetEdit& w) {
            type(w.DBEPovinn, u"okn2"_s);
            w.Bok->click();  // no name
            QApplication::processEvents();
            // Visibility and focus are read before Cancel, which closes the window and would
            // change both.
            stillOpen = w.isVisible();
            focused =
                QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            w.BCancel->click();
        },
        &seen);
    EXPECT_EQ(EditSubject({}, true, true, u'M', 2024), QString());
    EXPECT_TRUE(seen);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(focused, u"DBENazev"_s);
    EXPECT_TRUE(log().contains(StdMessageDetailText(10, u"název předmětu"_s)))
        << log().join(u'\n').toStdString();
    EXPECT_EQ(db->exec("select count(*) from stdowner.povinn where povinn = 'OKN2'"), "0");
}

TEST_F(SubjectWindowsDb, TheForeignEditorSavesWithOkAndRefusesAMixedUniversity)
{
    // setval marks 500 as used, so the next number drawn is 501 and the code becomes "X" with
    // eight digits, X00000501.
    db->exec("SELECT setval('stdowner.povinn_xkod_gen', 500)");
    bool seen = false, openAfterRefusal = false;
    whenShown<TPredmetCiziEdit>(
        [&](TPredmetCiziEdit& w) {
            type(w.DBENazev, u"Okenní cizí"_s);
            type(w.DBEANazev, u"Window foreign"_s);
            type(w.EVTyp1, u"c"_s);
            type(w.DBEProFak, u"Universität Leipzig"_s);
            w.DBCBJazyk->setFocus();
            QTest::keyClick(w.DBCBJazyk, Qt::Key_Down);
            // The state is the Czech Republic ("203") for a new subject: with a foreign
            // university's name that is refused.
            w.bOK->click();
            QApplication::processEvents();
            openAfterRefusal = w.isVisible();
            w.DBEStat->setFocus();
            // Without the selection the typed digits would join the "203" already there instead of
            // replacing it.
            w.DBEStat->selectAll();
            type(w.DBEStat, u"276"_s);
            w.bOK->click();
            QApplication::processEvents();
            if (w.isVisible())  // refused again: the test fails, it does not hang
                w.bCancel->click();
        },
        &seen);
    // Still 501 after the refusal: the second attempt draws no further number, or the code would
    // be X00000502.
    EXPECT_EQ(EditForeignSubject({}, true, true, {}, 2024, u'C'), u"X00000501"_s)
        << log().join(u'\n').toStdString();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_TRUE(log().contains(FlattenLines(QString::fromUtf16(kForeignUniversityRule))))
        << log().join(u'\n').toStdString();
    EXPECT_EQ(db->exec("select concat_ws('|', pnazev, panazev, vtyp, pstat, pprofak, pskupina) "
                       "from stdowner.povinn where povinn = 'X00000501'"),
              "Okenní cizí|Window foreign|C|276|Universität Leipzig|C");
}

}  // namespace
