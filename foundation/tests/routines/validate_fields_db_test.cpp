// The field checks on the real database: bound controls (the trimmed or expanded text goes into
// the field, a time cut off a date field, a typed text the field did not take refused), the
// server's clock, and the checks that look up code lists, subjects, names and e-mail patterns.

#include "foundation/catalog/_Num.h"
#include "foundation/messages/_Message.h"
#include "foundation/routines/_ValidateFields.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_InitSession.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/signin/_Prava.h"

#include "platform/ui/DBControls.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/ErrorReport.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace lumo;
using namespace lumo::test;
using namespace Qt::StringLiterals;
using ora::DataSetState;

namespace {

// Runs the field checks against a live database session. The suite seeds the code list, the
// subject and the e-mail pattern once, and each test then starts from one fresh row of formular.
// Three bound edits show that row through a shared data source and query, while two plain edits
// serve the checks that need no binding. A test sets or types a text, calls a check, and then
// compares its result with the field, the data set's state, the stored row, the focus, and the log
// or error list.
constexpr const char* kLogin = "validate_fields_user";
constexpr const char* kPassword = "validate-fields-heslo";

class FieldsDb : public DbTest<FieldsDb, QApplication> {
public:
    static constexpr DbSuite kSuite{"validate_fields", kLogin, kPassword};

    static void SetUpTestSuite()
    {
        // The base set-up comes first because db is used right after it.
        DbTest::SetUpTestSuite();
        // The raw string keeps the backslashes of the pattern as they are. The role is switched
        // only around the create, so stdowner owns formular. BI001 is valid from 2020, which is
        // what lets one test accept it for 2024 and refuse it for 2019.
        db->exec(R"(
insert into stdowner.tabnum (ttabjmeno, ttabnazev, ttypnum, tfrelec) values
  ('TYPYPOV', 'Examinace', 'I', '0');
insert into stdowner.typypov (kod, nazev) values
  ('Z', 'Zápočet'), ('K', 'Kolokvium'), ('ZK', 'Zápočet a zkouška'), ('ZZ', 'Dva zápočty');
insert into stdowner.povinn (povinn, vplatiod, vplatido, pnazev, pfakulta, pskupina) values
  ('BI001', '2020', '9999', 'Botanika', '55110', null);
insert into stdowner.regexp_kontroly (rkod, rexpr, rexprmatch, rpopischyby) values
  ('EMAIL', '^[^@\s]+@([a-z0-9-]+\.)+[a-z]{2,}$', 'i', 'Chybný e-mail.');
set role stdowner;
create table stdowner.formular (id integer primary key, rok integer, jmeno varchar(40),
                                datum timestamp(0));
reset role;
)");
    }

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        AllowConnect = true;
        connect();
        ASSERT_TRUE(LoadCodeListCatalogue(u"TFRELEC"_s));
        // Each test gets the same row whatever the last one stored. The blanks around the name and
        // the time 14:30 are there to be cut off by the checks.
        db->exec("truncate stdowner.formular;"
                 "insert into stdowner.formular values (1, 2020, '  Novák ', "
                 "timestamp '2024-03-15 14:30:00')");
        // The handler captures this fixture, so TearDown has to put the previous one back before
        // the fixture is gone.
        previousReporter = ui::SetErrorReporter([this](const QString& m) { reports << m; });

        form = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(form.get());
        edit = new QLineEdit(form.get());
        other = new QLineEdit(form.get());
        layout->addWidget(edit);
        layout->addWidget(other);
        query = std::make_unique<::TOraQuery>(&conn->DB);
        query->SetSQLText(u"select * from formular order by id"_s);
        ds.SetDataSet(query.get());
        query->Open();
        rok = bound(u"ROK"_s);
        jmeno = bound(u"JMENO"_s);
        datum = bound(u"DATUM"_s);
        form->show();
        // Focus needs an active window: without one QApplication::focusWidget() is null and the
        // focus tests could not pass.
        form->activateWindow();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The order matters: the bound edits point to ds and ds points to the query, so the
        // controls go first, then the link, then the query. The base comes last, since the query
        // was built on conn->DB.
        form.reset();
        ds.SetDataSet(nullptr);
        query.reset();
        ui::SetErrorReporter(previousReporter);
        // These settings outlive a test: the names test turns the switch on and the later-date
        // test forces windows to 0.
        NameCheckSwitch = false;
        ForceCanShowWindows(-1);
        ClearRights();
        DbTest::TearDown();
    }

    // Needs the form with its layout. The edit belongs to the form, so nobody deletes it
    // separately, and it is named after its column.
    ui::TDBEdit* bound(const QString& field)
    {
        auto* e = new ui::TDBEdit(form.get());
        e->setObjectName(field);
        e->SetDataSource(&ds);
        e->SetDataField(field);
        form->layout()->addWidget(e);
        return e;
    }
    // Reads the row through db and not through the query, so it shows what Post really sent. The
    // argument is pasted into the statement, so it may also be an expression such as to_char(...).
    QString stored(const char* column) const
    {
        return QString::fromStdString(
            db->exec(std::string("select ") + column + " from stdowner.formular where id = 1"));
    }
    // Sends real key events, as a user would, and these put the row into edit. Selecting all first
    // makes the first key replace the old text.
    static void type(QLineEdit* e, const QString& text)
    {
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // Pending events are handled first so that a focus change still on its way counts.
    static bool focused(QWidget* w)
    {
        QApplication::processEvents();
        return QApplication::focusWidget() == w;
    }

    // Owns every edit below; their pointers are dangling once the form is reset.
    std::unique_ptr<QWidget> form;
    std::unique_ptr<::TOraQuery> query;
    ui::TDataSource ds;
    QLineEdit* edit = nullptr;
    QLineEdit* other = nullptr;
    ui::TDBEdit* rok = nullptr;
    ui::TDBEdit* jmeno = nullptr;
    ui::TDBEdit* datum = nullptr;
    // Messages of the error reporter, kept apart from those the checks write to the log.
    QStringList reports;
    ui::ErrorReporter previousReporter;
};

TEST_F(FieldsDb, ABoundYearGoesIntoTheFieldExpanded)
{
    type(rok, u"5"_s);
    ASSERT_EQ(ds.State(), DataSetState::Edit);
    EXPECT_TRUE(CheckYearEdit(rok, true, u"Rok"_s));
    // The field has 2005 before Post, so the check itself wrote it there and not only into the
    // control.
    EXPECT_EQ(query->FieldByName(u"ROK"_s).AsInteger(), 2005);
    EXPECT_EQ(rok->text(), u"2005"_s);
    ds.Post();
    EXPECT_EQ(stored("rok"), u"2005"_s);
    // Neither the typed 5 nor its replacement made the data controls report an error.
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
}

TEST_F(FieldsDb, ABoundTextIsTrimmedIntoTheFieldOnlyWhileEditingForRequired)
{
    EXPECT_EQ(jmeno->text(), u"  Novák "_s);
    // Browsing: the control shows the trimmed text; the row is not put into edit.
    EXPECT_TRUE(CheckRequired(jmeno, u"Jméno"_s));
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(jmeno->text(), u"Novák"_s);
    // The control and the field differ here on purpose: the field keeps its two leading blanks and
    // one trailing blank.
    EXPECT_EQ(query->FieldByName(u"JMENO"_s).AsString(), u"  Novák "_s);

    // Editing: the field gets it.
    ds.Edit();
    jmeno->setText(u"  Svoboda  "_s);
    EXPECT_TRUE(CheckRequired(jmeno, u"Jméno"_s));
    EXPECT_EQ(query->FieldByName(u"JMENO"_s).AsString(), u"Svoboda"_s);
    ds.Post();
    EXPECT_EQ(stored("jmeno"), u"Svoboda"_s);

    // The other checks write the trimmed text into the field, which puts the row into edit.
    db->exec("update stdowner.formular set jmeno = ' 12 ' where id = 1");
    // The row was changed behind the query's back, so it must be read again before the edit shows
    // " 12 ".
    ds.Refresh();
    EXPECT_TRUE(CheckDigitsEdit(jmeno, true, u"Číslo"_s));
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    EXPECT_EQ(query->FieldByName(u"JMENO"_s).AsString(), u"12"_s);
}

TEST_F(FieldsDb, ABoundDateLosesItsTimeOnlyInEdit)
{
    // A past date satisfies the rule, and while browsing the check passes without touching the
    // field, so 14:30 stays.
    EXPECT_TRUE(CheckDateEdit(datum, DateKind::Date, kFutureNotAllowed, true, u"Datum"_s));
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(query->FieldByName(u"DATUM"_s).AsDateTime(),
              QDateTime(QDate(2024, 3, 15), QTime(14, 30)));

    ds.Edit();
    // Set beforehand to prove that writing the shortened text does not clear the flag.
    datum->setModified(true);
    EXPECT_TRUE(CheckDateEdit(datum, DateKind::Date, kFutureNotAllowed, true, u"Datum"_s));
    // An invalid QTime in this constructor means midnight.
    EXPECT_EQ(query->FieldByName(u"DATUM"_s).AsDateTime(), QDateTime(QDate(2024, 3, 15), QTime()));
    EXPECT_EQ(datum->text(), u"15.03.2024"_s);
    EXPECT_TRUE(datum->isModified());  // as it was
    ds.Post();
    EXPECT_EQ(stored("to_char(datum, 'YYYY-MM-DD HH24:MI:SS')"), u"2024-03-15 00:00:00"_s);

    // A date the server's clock has not reached yet.
    db->exec("update stdowner.formular set datum = timestamp '2999-01-01 00:00:00' where id = 1");
    ds.Refresh();
    // The rule -1 refuses a later date outright with its own message, whereas kFutureNotAllowed
    // turns it into a question, as ALaterDateAtRuleZeroIsAskedOrListed shows.
    EXPECT_FALSE(CheckDateEdit(datum, DateKind::Date, -1, true, u"Datum"_s));
    EXPECT_EQ(log(), QStringList{u"Datum:   Datum nemůže být větší než dnešní datum"_s});
    EXPECT_TRUE(focused(datum));
}

TEST_F(FieldsDb, ATypedDateTheFieldDidNotTakeIsRefused)
{
    type(datum, u"32.13.2024"_s);
    ASSERT_EQ(ds.State(), DataSetState::Edit);
    // The field still holds the stored date; the check reads what the user typed.
    EXPECT_EQ(query->FieldByName(u"DATUM"_s).AsDateTime().date(), QDate(2024, 3, 15));
    EXPECT_FALSE(CheckDateEdit(datum, DateKind::Date, kFutureAllowed, true, u"Datum"_s));
    EXPECT_EQ(log(), QStringList{u"Datum:   Chybně vyplněné datum"_s});

    // A NULL field that must be filled in.
    ds.Cancel();
    db->exec("update stdowner.formular set datum = null where id = 1");
    ds.Refresh();
    QStringList errors;
    // With a list given, the text is built the other way round: the message comes first and the
    // label last.
    EXPECT_FALSE(CheckDateEdit(datum, DateKind::DateAndTime, kFutureAllowed, true, u"Termín"_s,
                               true, &errors));
    EXPECT_EQ(errors, QStringList{u"Chybně nebo nedostatečně vyplněné datum / čas: Termín"_s});
}

TEST_F(FieldsDb, ALaterDateAtRuleZeroIsAskedOrListed)
{
    edit->setText(u"01.01.2999"_s);
    QStringList errors;
    // With a list there is nobody to ask, so the question becomes a plain statement in the list
    // and the check fails.
    EXPECT_FALSE(
        CheckDateEdit(edit, DateKind::Date, kFutureNotAllowed, false, u"Datum"_s, false, &errors));
    EXPECT_EQ(errors, QStringList{u"Datum: zadali jste budoucí datum."_s});
    EXPECT_TRUE(log().isEmpty());

    // Asked: nobody can answer here, so it is logged and answered "Ne".
    ForceCanShowWindows(0);
    EXPECT_FALSE(CheckDateEdit(edit, DateKind::Date, kFutureNotAllowed, false, u"Datum"_s));
    EXPECT_EQ(log(), QStringList{u"Datum: zadali jste budoucí datum. Je to v pořádku ? "_s});
    EXPECT_TRUE(focused(edit));

    edit->setText(u"01.01.2000"_s);
    // The same past date passes the rule that questions later dates and fails the one that
    // requires them.
    EXPECT_TRUE(CheckDateEdit(edit, DateKind::Date, kFutureNotAllowed, false, u"Datum"_s));
    EXPECT_FALSE(CheckDateEdit(edit, DateKind::Date, kFutureRequired, false, u"Datum"_s));
    // The question is still the first entry, so this is the second. value() gives an empty string
    // where the entry does not exist, instead of failing on the index.
    EXPECT_EQ(log().value(1), u"Datum:   Datum musí být větší než dnešní datum"_s);
}

TEST_F(FieldsDb, CodeListValues)
{
    edit->setText(u"  ZK "_s);
    // QLineEdit::setText clears the modified flag, so it is set afterwards; only then does the
    // later EXPECT_FALSE prove that an accepted code clears it.
    edit->setModified(true);
    EXPECT_TRUE(CheckCodeListValue(edit, {}, nullptr, true, u"TYPYPOV"_s, u"Examinace"_s));
    EXPECT_EQ(edit->text(), u"ZK"_s);
    EXPECT_FALSE(edit->isModified());

    edit->setText(u"XY"_s);
    EXPECT_FALSE(CheckCodeListValue(edit, {}, nullptr, true, u"TYPYPOV"_s, u"Examinace"_s));
    // setText had just cleared the flag, so it was the refusal that set it.
    EXPECT_TRUE(edit->isModified());
    EXPECT_EQ(log(), QStringList{u"Examinace:   zadaný kód není v číselníku"_s});
    EXPECT_TRUE(focused(edit));

    // A hidden edit leaves the focus to the focus control.
    edit->hide();
    EXPECT_FALSE(CheckCodeListValue(edit, {}, other, true, u"TYPYPOV"_s, u"Examinace"_s));
    EXPECT_TRUE(focused(other));
    edit->show();

    // Without messages nothing is told or marked.
    edit->setModified(false);
    EXPECT_FALSE(CheckCodeListValue(edit, {}, nullptr, true, u"TYPYPOV"_s, u"Examinace"_s, false));
    EXPECT_FALSE(edit->isModified());
    // The two entries are the refusals of XY with the edit visible and hidden; the silent call
    // added none.
    EXPECT_EQ(log().size(), 2);

    // The faculty from a control.
    other->setText(u" 55110 "_s);
    edit->setText(u"K"_s);
    EXPECT_TRUE(CheckCodeListValueEx(edit, other, nullptr, true, u"TYPYPOV"_s, u"Examinace"_s));
}

// Each row is one call. Z fits one semester but not two, ZK fits two, and a single-semester
// subject may not have the second semester filled in. The combination flag changes only the label
// for an unknown code.
TEST_F(FieldsDb, TheExaminationOfASubject)
{
    const struct {
        QString code;
        int semesters;
        bool second;
        bool combination;
        bool ok;
        QString logged;
    } cases[] = {
        {u"ZK"_s, 2, false, false, true, {}},
        {u"Z"_s, 1, false, false, true, {}},
        {u"Z"_s, 2, false, false, false, u"Nesouhlasí počet semestrů předmětu s examinací"_s},
        {u"Z"_s, 1, true, false, false, u"Jednosemestrální předmět nesmí mít vyplněn 2.semestr"_s},
        {u"XY"_s, 2, false, false, false, u"Examinace předmětu:   zadaný kód není v číselníku"_s},
        {u"XY"_s, 2, false, true, false,
         u"Kombinace examinací předmětu není povolena :   zadaný kód není v číselníku"_s},
        {u""_s, 2, false, false, false, u"Vyplňte položku: Examinace předmětu"_s},
    };
    for (const auto& c : cases) {
        // The log grows from call to call; without removing it a row would also see the messages
        // of earlier rows.
        QFile::remove(LogFileName);
        edit->setText(c.code);
        EXPECT_EQ(
            CheckExamination(edit, nullptr, other, true, c.semesters, c.second, c.combination),
            c.ok)
            << c.code.toStdString();
        // An empty expectation means no entry at all, not one empty entry.
        EXPECT_EQ(log(), c.logged.isEmpty() ? QStringList() : QStringList{c.logged})
            << c.code.toStdString();
    }
    // An examination that may be empty.
    edit->clear();
    // The same empty code fails in the last row of the table, where it is required.
    EXPECT_TRUE(CheckExamination(edit, nullptr, other, false, 2, false, false));
}

TEST_F(FieldsDb, SubjectCodes)
{
    edit->setText(u" BI001 "_s);
    edit->setModified(true);
    EXPECT_TRUE(CheckSubjectCode(edit, true, u"Předmět"_s, u'P', 2024));
    EXPECT_EQ(edit->text(), u"BI001"_s);
    EXPECT_FALSE(edit->isModified());

    edit->setText(u"BI001"_s);
    // The code exists but its validity starts in 2020, so the year alone decides. The message is
    // the one for a missing subject.
    EXPECT_FALSE(CheckSubjectCode(edit, true, u"Předmět"_s, u'P', 2019));  // not valid yet
    EXPECT_EQ(log(), QStringList{u"Nenalezen předmět (nebo nemáte právo ho použít): BI001"_s});
    EXPECT_TRUE(edit->isModified());
    EXPECT_TRUE(focused(edit));

    edit->clear();
    // An empty code passes when it is not required and is asked for when it is.
    EXPECT_TRUE(CheckSubjectCode(edit, false, u"Předmět"_s, u'P', 2024));
    EXPECT_FALSE(CheckSubjectCode(edit, true, u"Předmět"_s, u'P', 2024));
    EXPECT_EQ(log().value(1), u"Vyplňte položku: Předmět"_s);
}

// The same text tells the two paths apart: the database names both refused characters, "4#", while
// the check made here names only the last one, "#".
TEST_F(FieldsDb, NamesGoToTheDatabaseUnderTheSwitch)
{
    const TNameClasses letters{true, false, true, true, false, false, false};
    NameCheckSwitch = true;
    EXPECT_TRUE(CheckNameCharacters(true, u"Nováková-Svobodová"_s, u"Příjmení"_s, letters));
    EXPECT_FALSE(CheckNameCharacters(true, u"Nov4k#"_s, u"Příjmení"_s, letters));
    EXPECT_EQ(log(), QStringList{u"Příjmení:   obsahuje chybný znak/-y.: 4#"_s});
    // Another label is checked here, against the classes alone: the last refused character.
    EXPECT_FALSE(CheckNameCharacters(true, u"Nov4k#"_s, u"Název"_s, letters));
    EXPECT_EQ(log().value(1), u"Název:   obsahuje chybný znak/-y.: #"_s);
}

TEST_F(FieldsDb, TheDomainOfADomainControlMustMakeAnAddress)
{
    edit->setText(u"novak@uni.example"_s);
    // The seeded pattern wants at least one character before each dot, so an address ending in
    // uni..example cannot match it. The e-mail itself is fine, hence the focus on the domain
    // control.
    other->setText(u"uni..example"_s);
    EXPECT_FALSE(CheckEmailDomain(1, edit, other, u"Doména"_s, {}));
    EXPECT_EQ(log(), QStringList{u"\"Doména\" je špatně vyplněna"_s});
    EXPECT_TRUE(focused(other));

    other->setText(u" Uni.Example "_s);
    // Blanks around the domain and its capitals do not matter: " Uni.Example " agrees with
    // uni.example.
    EXPECT_TRUE(CheckEmailDomain(1, edit, other, u"Doména"_s, {}));
    edit->setText(u"novak@jinde.example"_s);
    EXPECT_FALSE(CheckEmailDomain(1, edit, other, u"E-mail"_s, {}));
    // Here the domain is well formed and the e-mail disagrees with it, so the e-mail is the one to
    // correct.
    EXPECT_TRUE(focused(edit));
}

}  // namespace
