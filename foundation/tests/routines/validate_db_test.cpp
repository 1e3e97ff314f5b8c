// The database checks of input validation on the real server: the subject and group lookups, the
// named patterns of REGEXP_KONTROLY and the database's check of a name's characters.

#include "foundation/catalog/_FlistTB.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/routines/_Validate.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/signin/_Prava.h"

#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <memory>

using namespace lumo;
using namespace Qt::StringLiterals;
using namespace lumo::test;

namespace {

constexpr const char* kLogin = "validate_user";
constexpr const char* kPassword = "validate-heslo";

// The second argument asks for a QApplication, which Qt requires for the QLineEdit used in some
// tests. The rows are inserted once for the suite and not refilled by SetUp here, so a test that
// changes a table or a check has to put it back itself.
class ValidateDb : public DbTest<ValidateDb, QApplication> {
public:
    static constexpr DbSuite kSuite{"validate", kLogin, kPassword};

    static void SetUpTestSuite()
    {
        DbTest::SetUpTestSuite();
        // The rows are chosen for their edges: BI001 is valid from 2020 and BI002 from 2015 to
        // 2019, SK01 has a group letter but no faculty, CH002 is in another faculty, and the last
        // code holds both kinds of quotes. Several patterns come twice, differing only in their
        // option letters. The raw string keeps the backslashes of the patterns as they are.
        db->exec(R"(
insert into stdowner.povinn (povinn, vplatiod, vplatido, pnazev, pfakulta, pskupina) values
  ('BI001', '2020', '9999', 'Botanika', '55110', null),
  ('BI002', '2015', '2019', 'Zoologie', '55110', null),
  ('SK01', '2020', '9999', 'Skupina', null, 'M'),
  ('CH002', '2020', '9999', 'Chemie', '55210', 'C'),
  ('A''B"C', '2020', '9999', 'Uvozovky', '55110', null);
insert into stdowner.tv_plan (id, nazev) values (1, 'Plan');
insert into stdowner.tv_skupina (id, plan_id, nazev, typ) values (10, 1, 'Povinne', 'P');
insert into stdowner.szskup (id, nazev, min) values (20, 'Statnice', 2);
insert into stdowner.tv_kredity (id, tv_plan_id, jazyk_kod) values (15, 1, 'ENG'), (16, 1, null);
insert into stdowner.regexp_kontroly (rkod, rexpr, rexprmatch, rpopischyby) values
  ('CISLA', '^\d+$', null, 'Jen číslice.'),
  ('ABC', '^abc$', null, 'Jen abc.'),
  ('ABC_I', '^abc$', 'i', 'Jen abc.'),
  ('ABC_IC', '^abc$', 'ic', 'Jen abc.'),
  ('RADEK', '^b$', null, 'Jen b.'),
  ('RADEK_M', '^b$', 'm', 'Jen b.'),
  ('TECKA', 'a.c', null, 'Jen a?c.'),
  ('TECKA_N', 'a.c', 'n', 'Jen a?c.'),
  ('mala', '^x$', null, 'Jen x.'),
  ('ROZBITY', '^(abc$', null, 'Nikdy.'),
  ('PRAZDNY', null, null, 'Nikdy.'),
  ('EMAIL', '^[^@\s]+@([a-z0-9-]+\.)*demo\.example$', 'i', 'E-mail musí být na doméně demo.example.');
)");
    }

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        AllowConnect = true;
        connect();
    }
    void TearDown() override
    {
        // The rights are global: a subject filter set by one test would narrow the lookups of the
        // next.
        ClearRights();
        DbTest::TearDown();
    }

    // Runs Body with the table renamed away, so that every statement on it fails.
    template <typename F>
    static void withoutTable(const std::string& table, F&& body)
    {
        // The second rename runs only if body returns normally, so body must not let an exception
        // out. A failed EXPECT does not stop it, and an ASSERT would leave just the lambda.
        db->exec("alter table stdowner." + table + " rename to " + table + "_pryc");
        body();
        db->exec("alter table stdowner." + table + "_pryc rename to " + table);
    }
};

// Comparing the names makes a failed check print a word such as "Failed" where a bare enum value
// would say little.
const char* Name(Lookup l)
{
    switch (l) {
    case Lookup::No:
        return "No";
    case Lookup::Yes:
        return "Yes";
    case Lookup::Failed:
        return "Failed";
    }
    // Reached only by a value outside the enumerators; the compiler would otherwise see a path
    // without a return.
    return "?";
}

// --- subjects -------------------------------------------------------------------------------------

TEST_F(ValidateDb, SubjectExistsByCodeGroupLetterAndYear)
{
    // In these rows 'P' finds subjects without a group letter, 'S' finds SK01 with its 'M',
    // another letter must equal the subject's own, and '*' with the year 0 drops both conditions.
    // A code that is empty after trimming is answered by required alone: No if it is needed, Yes
    // if not.
    const struct {
        QString code;
        bool required;
        QChar group;
        int year;
        Lookup expected;
    } cases[] = {
        {u"BI001"_s, true, u'P', 2024, Lookup::Yes},
        {u" BI001 "_s, true, u'P', 2024, Lookup::Yes},  // the code is trimmed
        {u"BI001"_s, true, u'P', 2019, Lookup::No},     // not valid yet
        {u"BI001"_s, true, u'*', 0, Lookup::Yes},       // any year, any kind
        {u"BI002"_s, true, u'P', 2024, Lookup::No},     // no longer valid
        {u"BI002"_s, true, u'P', 2019, Lookup::Yes},
        {u"SK01"_s, true, u'S', 2024, Lookup::Yes},  // a small group
        {u"SK01"_s, true, u'M', 2024, Lookup::Yes},
        {u"SK01"_s, true, u'P', 2024, Lookup::No},  // not a plain subject
        {u"SK01"_s, true, u'Q', 2024, Lookup::No},
        {u"CH002"_s, true, u'C', 2024, Lookup::Yes},
        {u"CH002"_s, true, u'Q', 2024, Lookup::No},
        {u"A'B\"C"_s, true, u'P', 2024, Lookup::Yes},  // quotes are part of the code
        {u"NIC"_s, true, u'P', 2024, Lookup::No},
        {QString(), true, u'P', 2024, Lookup::No},
        {QString(), false, u'P', 2024, Lookup::Yes},
        {u"   "_s, true, u'*', 0, Lookup::No},  // a blank code matches no subject
        {u"   "_s, false, u'*', 0, Lookup::Yes},
        // A code cannot change the statement.
        {u"NIC\" or \"1\"=\"1"_s, true, u'*', 0, Lookup::No},
        {u"NIC' or '1'='1"_s, true, u'*', 0, Lookup::No},
        {u"#JA"_s, true, u'*', 0, Lookup::No},
    };
    for (const auto& c : cases) {
        // With nullptr there is no query of the caller's to reuse; a later test passes one in.
        EXPECT_STREQ(Name(SubjectExists(nullptr, c.code, c.required, c.group, c.year)),
                     Name(c.expected))
            << c.code.toStdString() << " " << QString(c.group).toStdString() << " " << c.year;
    }
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(ValidateDb, SubjectExistsHoldsTheUsersSubjectFilterWhole)
{
    // SK01 has no faculty: without parentheses the "or" would admit every such subject for any code.
    UserRights.UFiltr[tbPOVINN] = u"PFAKULTA=\"55110\" or PFAKULTA is null"_s;
    // BI001 passes by the first half of the filter and SK01 by the second.
    EXPECT_STREQ(Name(SubjectExists(nullptr, u"BI001"_s, true, u'P', 2024)), "Yes");
    EXPECT_STREQ(Name(SubjectExists(nullptr, u"SK01"_s, true, u'S', 2024)), "Yes");
    EXPECT_STREQ(Name(SubjectExists(nullptr, u"CH002"_s, true, u'C', 2024)),
                 "No");  // other faculty
    // This is the case the parentheses are for: without them SK01 would answer for a code that
    // does not exist.
    EXPECT_STREQ(Name(SubjectExists(nullptr, u"NIC"_s, true, u'P', 2024)), "No");
    // The group letter "*" looks at every subject, whatever the user may see.
    EXPECT_STREQ(Name(SubjectExists(nullptr, u"CH002"_s, true, u'*', 0)), "Yes");

    // The filter is the role's SQL: macros in it are expanded like in any query.
    UserRights.UFiltr[tbPOVINN] = u"PFAKULTA=\"55110\" or POVINN=\"#JA\""_s;
    // The macro #JA becomes the login name, so for this user the second half admits CH002, which
    // the faculty half refuses. Given as a code in the test above, the same text matched nothing.
    LoginUser = u"CH002"_s;
    EXPECT_STREQ(Name(SubjectExists(nullptr, u"CH002"_s, true, u'C', 2024)), "Yes");
    LoginUser.clear();
}

TEST_F(ValidateDb, AQueryPassedInIsUsedAndLeftOpenForTheCaller)
{
    ::TOraQuery q(&conn->DB);
    // After a hit the caller's query stays open on the found row, so further fields can be read
    // from it without a second statement. One query serves all lookups here, each replacing the
    // statement of the one before.
    EXPECT_STREQ(Name(SubjectExists(&q, u"BI001"_s, true, u'P', 2024)), "Yes");
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.FieldByName(u"POVINN"_s).AsString(), u"BI001"_s);
    EXPECT_STREQ(Name(SubjectValidInYear(&q, u"BI002"_s, 2016)), "Yes");
    EXPECT_EQ(q.FieldByName(u"POVINN"_s).AsString(), u"BI002"_s);
    EXPECT_STREQ(Name(PlanGroupExists(&q, u"10"_s)), "Yes");
    EXPECT_STREQ(Name(StateExamGroupExists(&q, u"-20"_s)), "Yes");
    EXPECT_STREQ(Name(CreditGroupExists(&q, u"=15"_s)), "Yes");
    EXPECT_TRUE(q.Active());
    // Row 16 exists but has no jazyk_kod, so it does not count as a credit group.
    EXPECT_STREQ(Name(CreditGroupExists(&q, u"=16"_s)), "No");
}

TEST_F(ValidateDb, AFailingSubjectLookupIsFailedAndReportedNotAMissingSubject)
{
    // Failed is an answer of its own, so that a caller does not call a subject missing when the
    // table could not be read.
    withoutTable("povinn", [&] {
        EXPECT_STREQ(Name(SubjectExists(nullptr, u"BI001"_s, true, u'P', 2024)), "Failed");
        EXPECT_STREQ(Name(SubjectValidInYear(nullptr, u"BI001"_s, 2024)), "Failed");
    });
    // SubjectExists reports its failure; SubjectValidInYear stays silent.
    const QStringList lines = log();
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].contains(u"povinn"_s, Qt::CaseInsensitive)) << lines[0].toStdString();
    // With the table back, the same lookup answers again: the failure has not left the connection
    // unusable.
    EXPECT_STREQ(Name(SubjectExists(nullptr, u"BI001"_s, true, u'P', 2024)), "Yes");
}

TEST_F(ValidateDb, SubjectValidInYearComparesTheYearWithTheVersions)
{
    // Both ends of the validity count: BI002 runs from 2015 to 2019, so those two years pass and
    // 2020 does not. There is no group letter, so SK01 is found like any subject, and no required
    // switch, so an empty code is No.
    const struct {
        QString code;
        int year;
        Lookup expected;
    } cases[] = {
        {u"BI001"_s, 2024, Lookup::Yes},
        {u"BI001"_s, 2020, Lookup::Yes},
        {u"BI001"_s, 2019, Lookup::No},
        {u"BI002"_s, 2019, Lookup::Yes},
        {u"BI002"_s, 2015, Lookup::Yes},
        {u"BI002"_s, 2020, Lookup::No},
        {u" BI002 "_s, 2016, Lookup::Yes},  // the code is trimmed
        {u"SK01"_s, 2024, Lookup::Yes},     // any kind of code
        {u"NIC"_s, 2024, Lookup::No},
        {QString(), 2024, Lookup::No},
        {u"BI001' or '1'='1"_s, 2024, Lookup::No},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(Name(SubjectValidInYear(nullptr, c.code, c.year)), Name(c.expected))
            << c.code.toStdString() << " " << c.year;
}

// --- groups ---------------------------------------------------------------------------------------

TEST_F(ValidateDb, GroupCodesExistOnlyInTheirFormAndTable)
{
    // The form of a code decides where it can exist: a bare number for plan groups, "-" and a
    // number for state exams, "=" and a number for credits. Leading zeros do not matter, so 010 is
    // group 10. The code 99999999999999 is beyond a 32-bit integer and must still be No, not
    // Failed.
    const struct {
        QString code;
        Lookup plan, stateExam, credit;
    } cases[] = {
        {u"10"_s, Lookup::Yes, Lookup::No, Lookup::No},
        {u"010"_s, Lookup::Yes, Lookup::No, Lookup::No},
        {u"11"_s, Lookup::No, Lookup::No, Lookup::No},
        {u"20"_s, Lookup::No, Lookup::No, Lookup::No},  // a state-exam id without its "-"
        {u"-20"_s, Lookup::No, Lookup::Yes, Lookup::No},
        {u"-10"_s, Lookup::No, Lookup::No, Lookup::No},
        {u"=15"_s, Lookup::No, Lookup::No, Lookup::Yes},
        {u"=16"_s, Lookup::No, Lookup::No, Lookup::No},  // a credit row without a language
        {u"=17"_s, Lookup::No, Lookup::No, Lookup::No},
        {u"15"_s, Lookup::No, Lookup::No, Lookup::No},
        {u"-=15"_s, Lookup::No, Lookup::No, Lookup::No},
        {u"99999999999999"_s, Lookup::No, Lookup::No, Lookup::No},
        {u"10 or 1=1"_s, Lookup::No, Lookup::No, Lookup::No},
        {u"BI001"_s, Lookup::No, Lookup::No, Lookup::No},
        {QString(), Lookup::No, Lookup::No, Lookup::No},
    };
    for (const auto& c : cases) {
        const std::string code = c.code.toStdString();
        // Each code goes through all three lookups, because a Yes from the wrong table is as much
        // an error as a No from the right one.
        EXPECT_STREQ(Name(PlanGroupExists(nullptr, c.code)), Name(c.plan)) << code;
        EXPECT_STREQ(Name(StateExamGroupExists(nullptr, c.code)), Name(c.stateExam)) << code;
        EXPECT_STREQ(Name(CreditGroupExists(nullptr, c.code)), Name(c.credit)) << code;
    }
}

TEST_F(ValidateDb, AFailingGroupLookupIsFailedAndSilent)
{
    // Unlike SubjectExists, the group lookups write nothing to the log, so Failed is the only sign
    // of the error and the caller has to act on it.
    withoutTable("tv_skupina",
                 [&] { EXPECT_STREQ(Name(PlanGroupExists(nullptr, u"10"_s)), "Failed"); });
    withoutTable("szskup",
                 [&] { EXPECT_STREQ(Name(StateExamGroupExists(nullptr, u"-20"_s)), "Failed"); });
    withoutTable("tv_kredity",
                 [&] { EXPECT_STREQ(Name(CreditGroupExists(nullptr, u"=15"_s)), "Failed"); });
    EXPECT_TRUE(log().isEmpty());
    // A code of another form needs no statement, so it is known even then.
    withoutTable("tv_skupina",
                 [&] { EXPECT_STREQ(Name(PlanGroupExists(nullptr, u"-20"_s)), "No"); });
}

// --- named patterns -------------------------------------------------------------------------------

TEST_F(ValidateDb, EachOptionLetterOfACheckApplies)
{
    // Without "m", ^ and $ hold at the ends of the whole value, so the middle line of "a\nb\nc"
    // does not match ^b$; with it each line counts. Without "n" the dot does not match a line
    // break. The check stored as 'mala' is found by "MALA", so both sides of the name are put in
    // upper case.
    const struct {
        const char* check;
        QString value;
        bool passes;
    } cases[] = {
        {"ABC", u"abc"_s, true},
        {"ABC", u"ABC"_s, false},
        {"ABC_I", u"ABC"_s, true},
        {"ABC_IC", u"ABC"_s, false},  // "c" wins over "i"
        {"RADEK", u"a\nb\nc"_s, false},
        {"RADEK_M", u"a\nb\nc"_s, true},
        {"TECKA", u"a\nc"_s, false},
        {"TECKA_N", u"a\nc"_s, true},
        {"TECKA", u"xxabcxx"_s, true},  // the pattern is not anchored further
        {"CISLA", u"0123456789"_s, true},
        {"CISLA", u"١٢٣"_s, false},     // \d is ASCII only: Arabic-Indic digits are refused
        {"CISLA", u"１２３"_s, false},  // and so are full-width digits
        {"cisla", u"123"_s, true},      // the name is compared in upper case
        {"MALA", u"x"_s, true},
    };
    for (const auto& c : cases) {
        // The two switches after the name are for messages and for a required value. With messages
        // off, the values that fail leave the log empty too.
        EXPECT_EQ(CheckRegexp(c.value, QString::fromUtf8(c.check), false, true, u"Vyplňte"_s),
                  c.passes)
            << c.check << " " << c.value.toStdString();
    }
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(ValidateDb, ACheckReportsItsFailureTextAndFocusesTheControl)
{
    QLineEdit edit;
    // The message is the text stored with the check in rpopischyby.
    EXPECT_FALSE(CheckRegexp(u"12a"_s, u"CISLA"_s, true, false, QString(), &edit));
    EXPECT_EQ(log(), QStringList{u"Jen číslice."_s});
    // A QLineEdit starts hidden and the test does not show it, so being visible is the work of
    // CheckRegexp.
    EXPECT_TRUE(edit.isVisible());

    // A value that passes reports nothing.
    EXPECT_TRUE(CheckRegexp(u"12"_s, u"CISLA"_s, true, false, QString(), &edit));
    EXPECT_EQ(log().size(), 1);
}

TEST_F(ValidateDb, AnEmptyValuePassesUnlessRequired)
{
    // An empty value does not reach the pattern: ^\d+$ would refuse it, yet it passes when not
    // required. When it is required, the last text is the message, in place of the one stored with
    // the check.
    EXPECT_TRUE(CheckRegexp(QString(), u"CISLA"_s, true, false, u"Vyplňte PSČ"_s));
    EXPECT_FALSE(CheckRegexp(QString(), u"CISLA"_s, false, true, u"Vyplňte PSČ"_s));
    EXPECT_TRUE(log().isEmpty());
    EXPECT_FALSE(CheckRegexp(QString(), u"CISLA"_s, true, true, u"Vyplňte PSČ"_s));
    EXPECT_EQ(log(), QStringList{u"Vyplňte PSČ"_s});
}

TEST_F(ValidateDb, ACheckWithoutAPatternIsFalse)
{
    // An unknown check and one whose pattern is NULL refuse every value here, even the empty
    // optional one that passes with a working check. The third name is compared as a value, so its
    // quotes cannot make it match CISLA.
    for (const QString& name : {u"NENI"_s, u"PRAZDNY"_s, u"CISLA' or '1'='1"_s}) {
        EXPECT_FALSE(CheckRegexp(u"1"_s, name, false, false, QString())) << name.toStdString();
        EXPECT_FALSE(CheckRegexp(QString(), name, false, false, QString())) << name.toStdString();
    }
    EXPECT_TRUE(log().isEmpty());
    EXPECT_FALSE(CheckRegexp(u"1"_s, u"NENI"_s, true, false, QString()));
    EXPECT_EQ(log(), QStringList{u"Neexistuje kontrola \"NENI\""_s});
}

TEST_F(ValidateDb, APatternThatDoesNotCompileIsFalseAndLogged)
{
    // The pattern lacks its closing parenthesis. This is logged although messages are off, whereas
    // an unknown check stays silent then.
    EXPECT_FALSE(CheckRegexp(u"abc"_s, u"ROZBITY"_s, false, false, QString()));
    QStringList lines = log();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(u"Chybný vzor kontroly \"ROZBITY\": "_s))
        << lines[0].toStdString();
    // With messages it is reported once, not also as a mismatch.
    EXPECT_FALSE(CheckRegexp(u"abc"_s, u"ROZBITY"_s, true, false, QString()));
    lines = log();
    // The log keeps the line of the first call, so a total of two means that the second call added
    // exactly one.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith(u"Chybný vzor kontroly \"ROZBITY\": "_s));
}

TEST_F(ValidateDb, AnUnreadableTableOfChecksIsFalseAndReported)
{
    // A value must not pass just because the checks could not be read. This, too, is reported with
    // messages off.
    withoutTable("regexp_kontroly",
                 [&] { EXPECT_FALSE(CheckRegexp(u"12"_s, u"CISLA"_s, false, false, QString())); });
    const QStringList lines = log();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(u"Nelze otevřít tabulku s kontrolami"_s))
        << lines[0].toStdString();
}

TEST_F(ValidateDb, AnEmailAddressIsCheckedByTheInstallationsNamedPattern)
{
    // The pattern wants one "@", no blanks before it, and demo.example behind it, with optional
    // labels in front such as "fakulta.". The value is trimmed first, so blanks alone count as
    // empty. Required matters for an empty value only: "jana@demo." is refused although the field
    // is optional.
    const struct {
        QString value;
        bool required;
        bool passes;
    } cases[] = {
        {u"jana.novakova@demo.example"_s, true, true},
        {u" a@fakulta.demo.example "_s, true, true},  // trimmed
        {u"Jana@DEMO.example"_s, true, true},         // the pattern ignores case
        {u"jana@jinde.example"_s, true, false},  // well formed, but not what the pattern allows
        {u"jana"_s, true, false},
        {u"jana@@demo.example"_s, true, false},
        {u"ja na@demo.example"_s, true, false},
        {u"jana@demo."_s, false, false},
        {QString(), false, true},
        {u"   "_s, false, true},
        {QString(), true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckEmailField(c.value, false, c.required), c.passes)
            << "'" << c.value.toStdString() << "' required " << c.required;
    EXPECT_TRUE(log().isEmpty());

    QLineEdit edit;
    EXPECT_FALSE(CheckEmailField(u"jana@jinde.example"_s, true, true, &edit));
    // A blank value is reported as not filled in, with a text of its own, and not with the one
    // stored for the pattern.
    EXPECT_FALSE(CheckEmailField(u" "_s, true, true, &edit));
    EXPECT_EQ(log(), (QStringList{u"E-mail musí být na doméně demo.example."_s,
                                  u"E-mail musí být vyplněn"_s}));
    EXPECT_TRUE(edit.isVisible());
}

TEST_F(ValidateDb, AnEmptyEmailNeedsNoPatternButAnAddressDoes)
{
    // The check is renamed and not deleted, so that it can be put back at the end. An empty
    // optional address is settled before the pattern is looked up, unlike in CheckRegexp, which
    // refuses an empty value when the check is unknown.
    db->exec("update stdowner.regexp_kontroly set rkod = 'EMAIL_PRYC' where rkod = 'EMAIL'");
    EXPECT_TRUE(CheckEmailField(QString(), false, false));
    EXPECT_FALSE(CheckEmailField(u"jana@demo.example"_s, false, true));
    db->exec("update stdowner.regexp_kontroly set rkod = 'EMAIL' where rkod = 'EMAIL_PRYC'");
}

// --- the database's name check --------------------------------------------------------------------

TEST_F(ValidateDb, CheckLettersAnswersTheRefusedCharacters)
{
    // With number 1 digits are let through, and extra lists further characters to accept. The
    // answer holds what is left to refuse, in order of first appearance: "a-b-c d" gives a hyphen
    // and a blank. Letters such as ř and ü pass, but ễ does not.
    const struct {
        QString text;
        int number;
        QString extra;
        QString answer;
    } cases[] = {
        {u"Příliš"_s, 0, QString(), QString()},      {u"Müller"_s, 0, QString(), QString()},
        {u"Jan2"_s, 0, QString(), u"2"_s},           {u"Jan2"_s, 1, QString(), QString()},
        {u"O'Brien-Smith"_s, 0, QString(), u"'-"_s}, {u"O'Brien-Smith"_s, 0, u"-'"_s, QString()},
        {u"a-b-c d"_s, 0, QString(), u"- "_s},  // each refused character once
        {u"Nguyễn"_s, 0, QString(), u"ễ"_s},         {QString(), 0, QString(), QString()},
    };
    for (const auto& c : cases) {
        // The stale text shows that the answer is cleared even when no character is refused.
        QString answer = u"stale"_s;
        // True means that the check ran, not that the text passed: "Jan2" returns true with the
        // answer "2". A caller has to look at both.
        EXPECT_TRUE(CheckLettersDb(c.text, c.number, c.extra, answer)) << c.text.toStdString();
        EXPECT_EQ(answer, c.answer) << c.text.toStdString();
    }
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(ValidateDb, ACheckLettersErrorIsReportedAndTheNextCallWorksAgain)
{
    QString answer;
    // A call that works comes first, so the failure below can only be due to the rename, and
    // whatever the routine may keep between calls is already in place.
    ASSERT_TRUE(CheckLettersDb(u"Jan2"_s, 0, QString(), answer));
    db->exec(
        "alter function stdowner.check_letters(varchar, numeric, varchar) rename to check_letters_pryc");
    answer = u"stale"_s;
    // The result is kept and the function renamed back before anything is checked, because the
    // ASSERT further down may end the test early.
    const bool ok = CheckLettersDb(u"Jan2"_s, 0, QString(), answer);
    db->exec(
        "alter function stdowner.check_letters_pryc(varchar, numeric, varchar) rename to check_letters");
    EXPECT_FALSE(ok);
    // An empty answer also stands for a text without refused characters, so after an error the
    // return value alone tells the difference.
    EXPECT_TRUE(answer.isEmpty());
    const QStringList lines = log();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(u"Chyba při kontrole povolených znaků: "_s))
        << lines[0].toStdString();

    // The error must not stick: once the function is back, the same call gives the right answer
    // again.
    ASSERT_TRUE(CheckLettersDb(u"Jan2"_s, 0, QString(), answer));
    EXPECT_EQ(answer, u"2"_s);
}

}  // namespace
