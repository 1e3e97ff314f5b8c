// The record-jump window and the notepad on the real server, offscreen: a jump moves the list's
// current row to the row it finds and a miss leaves it where it was; the notepad's text and the
// bookmarks are written into their sections of the settings memos and are there again after a
// new sign-in, the memos' other sections untouched.

#include "forms/navigation/_notysek_form.h"
#include "forms/navigation/_skok_form.h"

#include "foundation/params/_params.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/signin/_login_db.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/foundation/DbTest.h"

#include "platform/ui/DBControls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>

using namespace lumo;
using namespace lumo::test;
using namespace Qt::StringLiterals;

namespace {

constexpr const char* kLogin = "navigace_user";
constexpr const char* kPassword = "navigace-heslo";

// The user's memo: the notepad, two named blocks, two empty sections and the vault settings; the
// role's memo: a section read past, the bookmarks, and a section of another program.
constexpr const char* kUserMemo = "1\nstará poznámka\n2\nblok 1\nblok 2\n0\n0\n2\nv1\nv2";
constexpr const char* kRoleMemo = "1\nřádek role\n1\nNovák,Jan        2024 1101     1           1\n"
                                  "1\ncizí oddíl";

class NavigationDb : public DbTest<NavigationDb, QApplication> {
public:
    static constexpr DbSuite kSuite{"navigation", kLogin, kPassword};

    static void SetUpTestSuite()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        DbTest::SetUpTestSuite();
        db->exec(R"(
INSERT INTO stdowner.osobauziv (oident, ologin, oprijmeni) VALUES
  (1201, 'NAVIGACE_USER', 'Uživatel'), (1202, 'JINY', 'Jiný');
INSERT INTO stdowner.role (rid, rnazev) VALUES (1, 'Studijní');
SET ROLE stdowner;
CREATE TABLE stdowner.nav_studenti (sident integer PRIMARY KEY, sprijmeni varchar(60),
  sjmeno varchar(40), sstav varchar(1), sskr integer, sobor varchar(20), sroc integer,
  sref varchar(10));
RESET ROLE;
INSERT INTO stdowner.nav_studenti VALUES
  (1, 'Dvořák', 'Jan', 'S', 2024, '1101', 1, NULL),
  (2, 'Novák', 'Petr', 'P', 2024, '1102', 2, NULL),
  (3, 'Nováková', 'Eva', 'S', 2023, '1101', 3, NULL),
  (4, 'Svoboda', 'Adam', 'S', 2024, '1103', 1, NULL),
  (5, 'Novák', 'Karel', 'S', 2022, '1101', 2, NULL);
)");
    }

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db->exec("DELETE FROM stdowner.xx; DELETE FROM stdowner.uzmemo;");
        db->exec("INSERT INTO stdowner.xx (idxx, xrole, xoident, xfakulta, xnazev, xmemo) VALUES "
                 "(201, 1, 1201, '55000', 'Studijní', E'"
                 + escaped(kRoleMemo) + "')");
        db->exec("INSERT INTO stdowner.uzmemo (uoident, umemo) VALUES (1201, E'"
                 + escaped(kUserMemo) + "')");
        connect();
        UserSettingsHolder() = {};
    }
    void TearDown() override
    {
        UserSettingsHolder() = {};
        DbTest::TearDown();
    }

    static std::string escaped(const char* text)
    {
        std::string out;
        for (const char* c = text; *c; ++c)
            out += *c == '\n' ? std::string("\\n") : std::string(1, *c);
        return out;
    }

    // What the role choice does before the settings are loaded, then the load itself.
    void signIn()
    {
        UserOident = u"1201"_s;
        RoleId = 1;
        RoleFaculty = u"55000"_s;
        RoleRef.clear();
        RoleUnit.clear();
        UserSettingsHolder() = {};
        ASSERT_TRUE(LoadUserSettings());
    }
    QString stored(const char* sql) const { return QString::fromStdString(db->exec(sql)); }
    QString userMemo() const
    {
        return stored("SELECT coalesce(umemo, '<null>') FROM stdowner.uzmemo WHERE uoident = 1201");
    }
    QString roleMemo() const
    {
        return stored("SELECT coalesce(xmemo, '<null>') FROM stdowner.xx WHERE idxx = 201");
    }
    // The students in their order, the query of a list the jump window works on.
    std::unique_ptr<::TOraQuery> students(const QString& columns = u"*"_s)
    {
        auto q = std::make_unique<::TOraQuery>(&conn->DB);
        q->SetSQLText(u"select "_s + columns + u" from NAV_STUDENTI order by SIDENT"_s);
        q->Open();
        return q;
    }
};

// Replaces the memo's text as the user's typing does.
void typeInto(QPlainTextEdit& memo, const QString& text)
{
    QTextCursor c(memo.document());
    c.select(QTextCursor::Document);
    c.insertText(text);
}

TEST_F(NavigationDb, TheNotepadsTextSurvivesARestart)
{
    signIn();
    {
        TFNotysek w;
        w.show();
        EXPECT_EQ(w.Memo1->toPlainText(), u"stará poznámka"_s);
        typeInto(*w.Memo1, u"nová poznámka\n\ndruhý řádek po prázdném\n"_s);
        w.BZmiz->click();
        EXPECT_FALSE(w.isVisible());
    }
    // section 1 rewritten, the other programs' sections kept line for line
    EXPECT_EQ(userMemo(),
              u"4\r\nnová poznámka\r\n\r\ndruhý řádek po prázdném\r\n\r\n2\r\nblok 1\r\n"
              u"blok 2\r\n0\r\n0\r\n2\r\nv1\r\nv2\r\n"_s);

    // the next start: a new sign-in reads the memo again and the window shows the text
    signIn();
    TFNotysek again;
    again.show();
    EXPECT_EQ(again.Memo1->toPlainText(), u"nová poznámka\n\ndruhý řádek po prázdném\n"_s);

    // a window closed without a change writes nothing (another program's change stays)
    db->exec("UPDATE stdowner.uzmemo SET umemo = E'1\\njinde zapsáno' WHERE uoident = 1201");
    again.hide();
    EXPECT_EQ(userMemo(), u"1\njinde zapsáno"_s);
    EXPECT_EQ(logText(), QString());
}

TEST_F(NavigationDb, AUserWithoutAMemoGetsOne)
{
    db->exec("DELETE FROM stdowner.uzmemo");
    signIn();
    TFNotysek w;
    w.show();
    EXPECT_EQ(w.Memo1->toPlainText(), QString());
    typeInto(*w.Memo1, u"první"_s);
    w.hide();
    EXPECT_EQ(userMemo(), u"1\r\nprvní\r\n"_s);
}

TEST_F(NavigationDb, ANotepadStillShownWhenTheProgramEndsKeepsItsText)
{
    signIn();
    {
        TFNotysek w;
        w.show();
        typeInto(*w.Memo1, u"do konce"_s);
    }
    EXPECT_TRUE(userMemo().startsWith(u"1\r\ndo konce\r\n2\r\nblok 1"_s))
        << userMemo().toStdString();
}

TEST_F(NavigationDb, BookmarksSurviveARestartAndTheRolesOtherSectionsStay)
{
    signIn();
    auto q = students();
    {
        TFSkok f;
        f.NapojNaData(q.get());
        f.show();
        ASSERT_EQ(f.LBZalozky->count(), 1);  // the bookmark the sign-in read
        f.DataSource1.MoveTo(3);
        f.BPridatZalozku->click();
        ASSERT_EQ(f.LBZalozky->count(), 2);
        EXPECT_EQ(f.LBZalozky->currentRow(), 1);
        EXPECT_EQ(f.LBZalozky->item(1)->text(),
                  u"Svoboda,Adam    S      1103     1            4"_s);
        f.hide();
        f.NapojNaData(nullptr);
    }
    EXPECT_EQ(roleMemo(),
              u"1\r\nřádek role\r\n2\r\nNovák,Jan        2024 1101     1           1\r\n"
              u"Svoboda,Adam    S      1103     1            4\r\n1\r\ncizí oddíl\r\n"_s);

    signIn();
    EXPECT_EQ(UserSettingsHolder().bookmarks.size(), 2);
    TFSkok again;
    again.NapojNaData(q.get());
    again.show();
    ASSERT_EQ(again.LBZalozky->count(), 2);
    // a jump to the new bookmark finds its row
    again.LBZalozky->setCurrentRow(1);
    again.DataSource1.MoveTo(0);
    again.BZalozka->click();
    EXPECT_EQ(again.DataSource1.CurrentRow(), 3);
    again.hide();
    again.NapojNaData(nullptr);
    EXPECT_EQ(logText(), QString());
}

TEST_F(NavigationDb, AJumpMovesTheRowAndAMissLeavesItWhereItWas)
{
    auto q = students();
    TFSkok f;
    f.NapojNaData(q.get());
    f.show();
    EXPECT_TRUE(f.BJmeno->isEnabled());
    EXPECT_EQ(f.DBJmeno->text(), u"Dvořák"_s);

    f.EJmeno->setText(u"Nov"_s);
    f.BJmeno->click();  // "Začíná", "První takové"
    EXPECT_EQ(f.DataSource1.CurrentRow(), 1);
    EXPECT_EQ(q->FieldByName(u"SIDENT"_s).AsInteger(), 2);
    f.RDalsi->setChecked(true);
    f.BJmeno->click();
    EXPECT_EQ(f.DataSource1.CurrentRow(), 2);
    f.RStejne->setChecked(true);
    f.BJmeno->click();  // "Nováková" is not the same as "Nov"
    EXPECT_EQ(f.DataSource1.CurrentRow(), 2);
    f.EJmeno->setText(u"Novák"_s);
    f.BJmeno->click();
    EXPECT_EQ(f.DataSource1.CurrentRow(), 4);
    f.RPosledni->setChecked(true);
    f.RObsahuje->setChecked(true);
    f.EJmeno->setText(u"ková"_s);
    f.BJmeno->click();
    EXPECT_EQ(f.DataSource1.CurrentRow(), 2);

    // a miss: the row stays, the list's controls show it still, every button is enabled
    f.DataSource1.MoveTo(3);
    f.EJmeno->setText(u"Xyz"_s);
    f.BJmeno->click();
    EXPECT_EQ(f.DataSource1.CurrentRow(), 3);
    EXPECT_EQ(q->RecNo(), 4);
    EXPECT_EQ(f.DBJmeno->text(), u"Svoboda"_s);
    for (QPushButton* b : {f.BJmeno, f.BHodnoty, f.BZalozka, f.BZmiz, f.BZalozZmiz})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();

    // the surname pop-up's "Nastav aktuální"
    f.controller().SetSurnameToCurrent();
    EXPECT_EQ(f.EJmeno->text(), u"Svoboda"_s);
    f.hide();
    f.NapojNaData(nullptr);
}

TEST_F(NavigationDb, AListWithoutTheIdFieldDisablesTheSurnameAndBookmarkJumps)
{
    auto q = students(u"SPRIJMENI, SJMENO"_s);
    TFSkok f;
    f.NapojNaData(q.get());
    EXPECT_FALSE(f.BJmeno->isEnabled());
    EXPECT_FALSE(f.BZalozka->isEnabled());
    EXPECT_TRUE(f.BHodnoty->isEnabled());
    EXPECT_TRUE(f.DBJmeno->isHidden());
    f.NapojNaData(nullptr);
}

}  // namespace
