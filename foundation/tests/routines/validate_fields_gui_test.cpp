// The field checks on plain controls (offscreen): the text written back, the message in the log,
// the control focused, the modified flag, and the checks that ask the user.

#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/routines/_ValidateFields.h"
#include "foundation/session/_SessionGlobals.h"

#include "tests/support/LumoTestEnv.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

using namespace lumo;
using namespace lumo::test;
using namespace Qt::StringLiterals;

namespace {

// Runs the field checks on unbound widgets, with no database session. One application serves the
// suite, while each test gets its own form and its own log file in a temporary directory. Set-up
// parks the focus on a second edit, so a test can tell whether a check moved the focus or left it
// alone. The tests then compare the result with the text written back, the modified flag and the
// logged messages.
class PlainFields : public ::testing::Test {
protected:
    // Qt needs the application object before the first widget, and a process can have only one at
    // a time.
    static void SetUpTestSuite() { app = makeApp<QApplication>("validate_fields_gui_test"); }
    static void TearDownTestSuite() { app.reset(); }
    void SetUp() override
    {
        // Stops the set-up if there is no directory for the log.
        ASSERT_TRUE(tmp.isValid());
        AppKind = u'K';
        LogFileName = tmp.filePath(u"lumo.log"_s);
        form = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(form.get());
        edit = new QLineEdit(form.get());
        other = new QLineEdit(form.get());
        combo = new QComboBox(form.get());
        combo->addItems({u"Fakulta A"_s, u"Fakulta B"_s});
        // Adding items to an empty combo selects the first one, so the selection is taken away to
        // start from an unfilled control.
        combo->setCurrentIndex(-1);
        memo = new QPlainTextEdit(form.get());
        // The casts give the braced list one element type; the four pointers differ.
        for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(other),
                           static_cast<QWidget*>(combo), static_cast<QWidget*>(memo)})
            layout->addWidget(w);
        form->show();
        form->activateWindow();
        QApplication::processEvents();
        // The resting place of the focus: a refusal has to move it away from here.
        other->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        form.reset();
        ForceCanShowWindows(-1);
        LogFileName.clear();
        AppKind = u' ';
    }
    QStringList log() const { return logTexts(LogFileName); }
    static bool focused(QWidget* w)
    {
        QApplication::processEvents();
        return QApplication::focusWidget() == w;
    }

    static inline std::unique_ptr<QApplication> app;
    // Lives as long as one test, so no log entries carry over to the next.
    QTemporaryDir tmp;
    std::unique_ptr<QWidget> form;
    QLineEdit* edit = nullptr;
    QLineEdit* other = nullptr;
    QComboBox* combo = nullptr;
    QPlainTextEdit* memo = nullptr;
};

TEST_F(PlainFields, AYearIsExpandedOrRefusedWithTheFocus)
{
    edit->setText(u" 5 "_s);
    EXPECT_TRUE(CheckYearEdit(edit, true, u"Rok"_s));
    EXPECT_EQ(edit->text(), u"2005"_s);
    EXPECT_TRUE(log().isEmpty());
    // An accepted value leaves the focus where the user has it.
    EXPECT_TRUE(focused(other));

    edit->setText(u"abc"_s);
    EXPECT_FALSE(CheckYearEdit(edit, true, u"Rok"_s));
    EXPECT_EQ(log(), QStringList{u"Rok:   Chybně vyplněný akademický rok"_s});  // CR LF: two blanks
    EXPECT_TRUE(focused(edit));
}

TEST_F(PlainFields, WithoutShowMessageNothingIsToldOrFocused)
{
    edit->setText(u" 12a "_s);
    EXPECT_FALSE(CheckDigitsEdit(edit, true, u"Počet"_s, false));
    EXPECT_EQ(edit->text(), u"12a"_s);  // trimmed all the same
    EXPECT_TRUE(log().isEmpty());
    EXPECT_TRUE(focused(other));

    edit->setText(u"13"_s);
    // The trailing false silences the message here too; 13 lies outside 1 to 12.
    EXPECT_FALSE(CheckRangeEdit(edit, 1, 12, true, u"Měsíc"_s, {}, false));
    EXPECT_TRUE(log().isEmpty());
    // The same 13 passes when it is the upper bound, so the range includes its end.
    EXPECT_TRUE(CheckRangeEdit(edit, 1, 13, true, u"Měsíc"_s));
}

TEST_F(PlainFields, AHiddenEditIsNotBroughtUp)
{
    edit->hide();
    edit->setText(u"x"_s);
    // The refusal is still logged, but the check neither shows the edit again nor moves the focus.
    EXPECT_FALSE(CheckDigitsEdit(edit, true, u"Počet"_s));
    EXPECT_TRUE(edit->isHidden());
    EXPECT_TRUE(focused(other));
    EXPECT_EQ(log().size(), 1);
}

TEST_F(PlainFields, ComboRequiredAndMemo)
{
    EXPECT_FALSE(CheckComboSelected(combo, u"Fakulta"_s));
    EXPECT_EQ(log(), QStringList{u"Vyplňte položku: Fakulta"_s});
    EXPECT_TRUE(focused(combo));
    combo->setCurrentIndex(1);
    EXPECT_TRUE(CheckComboSelected(combo, u"Fakulta"_s));

    memo->setPlainText(u"  text\npoznámky \n"_s);
    EXPECT_TRUE(CheckRequired(memo, u"Poznámka"_s));
    // Only the ends are trimmed: the line break between the two words stays, the blank and the
    // break after the last one go.
    EXPECT_EQ(memo->toPlainText(), u"text\npoznámky"_s);

    edit->setText(u"   "_s);
    EXPECT_FALSE(CheckRequired(edit, u"Příjmení"_s));
    EXPECT_EQ(edit->text(), QString());
    // Second entry, after the one for the combo; the accepted memo and combo added nothing.
    EXPECT_EQ(log().value(1), u"Vyplňte položku: Příjmení"_s);
    EXPECT_TRUE(focused(edit));

    // No control at all: nothing to be filled in.
    EXPECT_FALSE(CheckRequired(nullptr, u"Příjmení"_s, false));
    EXPECT_FALSE(CheckComboSelected(nullptr, u"Fakulta"_s, false));
}

TEST_F(PlainFields, ADateCheckKeepsTheModifiedFlag)
{
    edit->setText(u"15.03.2024 14:30"_s);
    edit->setModified(true);
    EXPECT_TRUE(CheckDateEdit(edit, DateKind::Date, kFutureAllowed, true, u"Datum"_s));
    // An unbound edit loses its time at once; there is no row that would have to be in edit first.
    EXPECT_EQ(edit->text(), u"15.03.2024"_s);
    EXPECT_TRUE(edit->isModified());

    edit->setModified(false);
    edit->setText(u"15.03.2024 14:30"_s);
    EXPECT_TRUE(CheckDateEdit(edit, DateKind::DateTime, kFutureAllowed, true, u"Datum"_s));
    // This kind keeps the time and completes it with seconds, 14:30 becoming 14:30:00.
    EXPECT_EQ(edit->text(), u"15.03.2024 14:30:00"_s);
    EXPECT_FALSE(edit->isModified());
}

TEST_F(PlainFields, ADateCheckListsOrReports)
{
    // April has 30 days, so the text has the right shape but names no date.
    edit->setText(u"31.04.2024"_s);
    QStringList errors;
    EXPECT_FALSE(
        CheckDateEdit(edit, DateKind::Date, kFutureAllowed, false, u"Od"_s, false, &errors));
    EXPECT_EQ(errors, QStringList{u"Chybně vyplněné datum: Od"_s});
    EXPECT_TRUE(log().isEmpty());
    EXPECT_TRUE(focused(other));  // not asked to focus

    // Without a list the same text is logged, with the label in front, and the edit gets the
    // focus. The wording follows the kind, which here wants a time as well.
    EXPECT_FALSE(CheckDateEdit(edit, DateKind::DateAndTime, kFutureAllowed, false, u"Od"_s));
    EXPECT_EQ(log(), QStringList{u"Od:   Chybně nebo nedostatečně vyplněné datum / čas"_s});
    EXPECT_TRUE(focused(edit));
}

TEST_F(PlainFields, AFutureRuleWithoutTheServersClockFails)
{
    edit->setText(u"01.01.2999"_s);
    // The current time is the server's; with no session the check fails and says why.
    EXPECT_FALSE(CheckDateEdit(edit, DateKind::Date, kFutureNotAllowed, false, u"Datum"_s));
    // ASSERT and not EXPECT, because the next line indexes the first entry.
    ASSERT_EQ(log().size(), 1);
    EXPECT_FALSE(log()[0].isEmpty());

    // With no rule and no warning no clock is needed.
    EXPECT_TRUE(CheckDateEdit(edit, DateKind::Date, kFutureAllowed, false, u"Datum"_s));
    EXPECT_EQ(log().size(), 1);
}

TEST_F(PlainFields, NameCharactersAreReported)
{
    const TNameClasses czech{true, false, true, true, false, true, false};
    EXPECT_TRUE(CheckNameCharacters(true, u"Nováková-Svobodová"_s, u"Příjmení"_s, czech));
    // Letters with diacritics and the hyphen passed above; the digit is the one character refused
    // and named.
    EXPECT_FALSE(CheckNameCharacters(true, u"Nov4ková"_s, u"Příjmení"_s, czech));
    EXPECT_EQ(log(), QStringList{u"Příjmení:   obsahuje chybný znak/-y.: 4"_s});
}

TEST_F(PlainFields, EmailDomainAgainstTheFacultysParameter)
{
    TFacultyParamsList list;
    TParamsF p = DefaultParamsRecord();
    // The parameter holds the domain with its @ sign, and the message below quotes it in that
    // form.
    p.pmMail = u"@fak.example"_s;
    list.Add(u"55110"_s, p);
    // The list is moved away and must not be used afterwards.
    InstallFacultyParams(std::move(list));
    // These values are global and TearDown does not touch them, so the test remembers this one and
    // puts them back at its end.
    const QString installation = InstallationCode;
    InstallationCode = u"55000"_s;

    edit->setText(u"novak@fak.example"_s);
    EXPECT_TRUE(CheckEmailDomain(3, edit, nullptr, u"E-mail"_s, u"55110"_s));
    edit->setText(u"novak@jinde.example"_s);
    EXPECT_FALSE(CheckEmailDomain(3, edit, nullptr, u"E-mail"_s, u"55110"_s));
    EXPECT_EQ(log(), QStringList{u"Doména uvedená v e-mailu položky \"E-mail\"  musí být shodná "
                                 u"s parametrem  \"Doména pro fakultní e-mail. adresy\" "
                                 u"(@fak.example)"_s});
    EXPECT_TRUE(focused(edit));

    // The question of mode 2 at 11000, with nobody to answer it: "Ne", the e-mail focused.
    ForceCanShowWindows(0);
    InstallationCode = u"11000"_s;
    AlternativeMailDomain = u"uni.example"_s;
    // The refusal above left the focus on the e-mail; without moving it away the last focus check
    // would prove nothing.
    other->setFocus();
    ASSERT_TRUE(focused(other));
    // The address lies in mail.uni.example, a subdomain of the alternative uni.example and not
    // that domain itself, which brings up the question.
    edit->setText(u"novak@mail.uni.example"_s);
    EXPECT_FALSE(CheckEmailDomain(2, edit, nullptr, u"E-mail"_s, u"55110"_s));
    // Only the beginning is compared, and the whole entry is printed if it differs.
    EXPECT_TRUE(log().value(1).startsWith(u"UPOZORNĚNÍ  Doména použitá"_s))
        << log().value(1).toStdString();
    EXPECT_TRUE(focused(edit));

    AlternativeMailDomain.clear();
    InstallationCode = installation;
    ResetFacultyParams();
}

}  // namespace
