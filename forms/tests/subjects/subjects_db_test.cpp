// The subject forms on the demo database: the picker's statement with every quick filter and the
// rights filter run on the server (hostile texts stay texts), a new subject's insert with its key
// read back and a refused write, the lookups of the picker and its hidden delete, the foreign
// subjects' generated codes, the plan's small groups and the placement through
// STDOWNER.PROC_VERZUJ_PSKUP.

#include "forms/subjects/_epredm.h"
#include "forms/subjects/_epredm_db.h"
#include "forms/subjects/_epredmcizi.h"
#include "forms/subjects/_epredmcizi_db.h"
#include "forms/subjects/_epredmcizi_form.h"
#include "forms/subjects/_gpredm.h"
#include "forms/subjects/_gpredm_db.h"
#include "forms/tests/subjects/ScriptedEditorView.h"

#include "foundation/catalog/_FlistTB.h"
#include "foundation/catalog/_Num.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/signin/_Prava.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include <gtest/gtest.h>

#include <QApplication>

using namespace lumo;
using namespace lumo::test;
using namespace Qt::StringLiterals;

namespace {

// Runs the statements, record classes and controllers behind the subject forms directly, without
// opening a window, and checks the outcome with separate queries through db. Picker tests build a
// statement with PickerSelectionSql, open it and read the rows; editor tests set values on a
// record that a ScriptedEditorView and a controller share, then let the controller check and write
// them. The fixture rows go in once for the suite while the session is set up anew for each test,
// so a test that adds or deletes a subject beginning with "T" must put the set back to its eight
// rows.
constexpr const char* kLogin = "predmety_user";
constexpr const char* kPassword = "predmety-heslo";

// Subjects whose codes begin with "T", beside the demo's own: names with accents and the
// characters LIKE reads, both faculties, every teaching state, old codes, a version that ended, a
// small group of the Faculty of Arts and exams of one subject.
constexpr const char* kFixture = R"sql(
INSERT INTO stdowner.povinn (povinn, vplatiod, vplatido, pnazev, panazev, pfakulta, pvyucovan,
                             pgarant, pcispr, pskupina)
VALUES
  ('T1', '2000', '9999', 'Zoologie obratlovců', 'Vertebrate Zoology', '55110', 'V', '11-ZOO', '12', NULL),
  ('T2', '2000', '9999', 'Zoologie', 'Zoology', '55110', 'N', '11-ZOO', '123', NULL),
  ('T3', '2000', '2019', 'Stará zoologie', 'Old Zoology', '55110', 'V', '11-ZOO', NULL, NULL),
  ('T4', '2000', '9999', 'Sleva 100% zaručena', 'Discount', '55110', 'Z', '11-BOT', '1\2', NULL),
  ('T_5', '2000', '9999', 'O''Neilova "botanika"', 'Botany', '55110', 'V', '11-BOT', NULL, NULL),
  ('TX5', '2000', '9999', 'Jiná botanika', 'Other Botany', '55110', 'V', '11-BOT', NULL, NULL),
  ('T6', '2000', '9999', 'Dějiny Zoologie', 'History of Zoology', '55210', 'V', '21-HIS', NULL, NULL),
  ('TMS', '2000', '9999', 'Malá skupina', 'Small group', '55210', 'V', '21-HIS', NULL, 'M');
INSERT INTO stdowner.zkous (zident, zmarx, znsem, zpovinn, zskr, zsem)
VALUES (990001, 1, 1, 'T2', '2023', '1'), (990001, 2, 1, 'T2', '2023', '2');
)sql";

class SubjectsDb : public DbTest<SubjectsDb, QApplication> {
public:
    static constexpr DbSuite kSuite{"predmety", kLogin, kPassword, TestDb::Content::Demo};

    // This hides the base class's function of the same name, so it has to call it, and before
    // using db.
    static void SetUpTestSuite()
    {
        DbTest::SetUpTestSuite();
        db->exec(kFixture);
    }

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        connect();
        InstallationCode = u"55000"_s;
        MultiFaculty = true;
        CurrentFaculty = u"55110"_s;
        LoginUser = u"PREDMETY_USER"_s;
        UserRights = TPrava{};
        ClearFilterState();
        ASSERT_TRUE(LoadCodeListCatalogue(u"TFRELEC"_s));
    }
    void TearDown() override
    {
        UserRights = TPrava{};
        CloseSession();
        DbTest::TearDown();
    }

    // The codes the picker's list shows for the filter, those beginning with "T" only.
    QStringList listed(TSubjectPickerFilter f)
    {
        // A case that leaves the year at 0 gets 2024. The every-year case escapes this by changing
        // the group kind as well.
        if (f.year == 0 && f.groupKind == u'M')
            f.year = 2024;
        TPredmetyGridDb picker;
        // An ASSERT cannot stand here, because it returns without a value and this function
        // returns a list.
        EXPECT_TRUE(picker.openList(PickerSelectionSql(f))) << log().join(u'\n').toStdString();
        QStringList codes;
        for (picker.Qpredm().First(); !picker.Qpredm().Eof(); picker.Qpredm().Next()) {
            const QString code = picker.Qpredm().FieldByName(u"POVINN"_s).AsString();
            if (code.startsWith(u'T'))
                codes << code;
        }
        // Sorted by character code, so the expected lists must be too: "_" comes after the capital
        // letters, which puts T_5 behind TX5.
        codes.sort();
        return codes;
    }
};

TEST_F(SubjectsDb, EachQuickFilterSelectsOnTheServer)
{
    struct Case {
        const char* what;
        // Changes a fresh filter, so a case states just its difference from the first one.
        std::function<void(TSubjectPickerFilter&)> change;
        QStringList codes;
    };
    // The unchanged filter in 2024 leaves out T2 (state "N"), T4 (state "Z") and T3, whose version
    // ended in 2019; the other five remain.
    const Case cases[] = {
        {"taught in 2024",
         [](TSubjectPickerFilter&) {},
         {u"T1"_s, u"T6"_s, u"TMS"_s, u"TX5"_s, u"T_5"_s}},
        {"every teaching state",
         [](TSubjectPickerFilter& f) {
             // T2 and T4 join the five; T3 stays out because its years, not its state, exclude it.
             f.notTaught = true;
             f.cancelled = true;
         },
         {u"T1"_s, u"T2"_s, u"T4"_s, u"T6"_s, u"TMS"_s, u"TX5"_s, u"T_5"_s}},
        {"none ticked", [](TSubjectPickerFilter& f) { f.taught = false; }, {}},
        {"the faculty",
         [](TSubjectPickerFilter& f) { f.faculty = u"55210"_s; },
         {u"T6"_s, u"TMS"_s}},
        {"code starts", [](TSubjectPickerFilter& f) { f.codeStarts = u"T1"_s; }, {u"T1"_s}},
        {"an underscore is itself",
         [](TSubjectPickerFilter& f) { f.codeStarts = u"T_"_s; },
         {u"T_5"_s}},
        {"a percent is itself", [](TSubjectPickerFilter& f) { f.codeStarts = u"T%"_s; }, {}},
        {"name without accents and case",
         [](TSubjectPickerFilter& f) {
             // Case and accents are both ignored: "OBRATLOVCU" finds "Zoologie obratlovců".
             f.faculty = u"55110"_s;
             f.nameContains = u"OBRATLOVCU"_s;
         },
         {u"T1"_s}},
        {"name with accents",
         [](TSubjectPickerFilter& f) {
             // Accents in the search text do no harm, and T2, let in by the untaught state, fails
             // on the second word.
             f.nameContains = u"zoologie obratlovců"_s;
             f.notTaught = true;
         },
         {u"T1"_s}},
        {"exact name",
         [](TSubjectPickerFilter& f) {
             // Exact means exact letters, not the whole name: "Zoologie" is also found inside
             // "Dějiny Zoologie".
             f.exactName = true;
             f.nameContains = u"Zoologie"_s;
             f.notTaught = true;
         },
         {u"T1"_s, u"T2"_s, u"T6"_s}},
        {"exact name is case-sensitive",
         [](TSubjectPickerFilter& f) {
             // Among the "T" rows only T3 has the word with a small "z", and its version ended
             // before 2024, so nothing is left.
             f.exactName = true;
             f.nameContains = u"zoologie"_s;
             f.notTaught = true;
         },
         {}},
        {"English name",
         [](TSubjectPickerFilter& f) {
             // "botany" occurs in the English names alone; the Czech ones have "botanika".
             f.englishName = true;
             f.nameContains = u"botany"_s;
         },
         {u"TX5"_s, u"T_5"_s}},
        {"name with a percent",
         [](TSubjectPickerFilter& f) {
             f.cancelled = true;
             f.nameContains = u"100%"_s;
         },
         {u"T4"_s}},
        {"name with quotes",
         [](TSubjectPickerFilter& f) { f.nameContains = u"O'Neilova \"bot"_s; },
         {u"T_5"_s}},
        {"institute",
         [](TSubjectPickerFilter& f) { f.institute = u"11-BOT"_s; },
         {u"TX5"_s, u"T_5"_s}},
        {"old code starts",
         [](TSubjectPickerFilter& f) {
             // Finds "12" and "123"; T2, which has the longer one, is untaught and has to be
             // admitted.
             f.notTaught = true;
             f.oldCodeStarts = u"12"_s;
         },
         {u"T1"_s, u"T2"_s}},
        {"old code with a backslash",
         [](TSubjectPickerFilter& f) {
             // The text is a 1 and one backslash. LIKE takes a backslash as its escape character,
             // so unescaped it would turn a wildcard after it into a plain percent sign and miss
             // "1\2".
             f.cancelled = true;
             f.oldCodeStarts = u"1\\"_s;
         },
         {u"T4"_s}},
        {"every year",
         [](TSubjectPickerFilter& f) {
             // Year 0 drops the year condition, which brings back T3. The group kind must differ
             // from "M", or listed() would put 2024 in.
             f.year = 0;
             f.groupKind = u'Q';
             f.codeStarts = u"T3"_s;
         },
         {u"T3"_s}},
        {"a hostile code is a text",
         [](TSubjectPickerFilter& f) { f.codeStarts = u"T1' or '1'='1"_s; },
         {}},
        {"the rights cannot widen the user's conditions",
         [](TSubjectPickerFilter& f) {
             // The rights text holds an OR. Joined to the other conditions without brackets, it
             // would let through further subjects of the two faculties next to T1; the expected
             // list is T1 alone.
             f.codeStarts = u"T1"_s;
             f.rightsFilter = u"PFAKULTA = \"55210\" or PFAKULTA = \"55110\""_s;
         },
         {u"T1"_s}},
        {"the rights narrow",
         [](TSubjectPickerFilter& f) { f.rightsFilter = u"PFAKULTA = \"55210\""_s; },
         {u"T6"_s, u"TMS"_s}},
    };
    for (const Case& c : cases) {
        TSubjectPickerFilter f;
        f.multiFaculty = true;
        c.change(f);
        EXPECT_EQ(listed(f), c.codes) << c.what;
    }
    // None of the texts above changed the table: the fixture's eight rows are still there.
    EXPECT_EQ(db->exec("select count(*) from stdowner.povinn where povinn like 'T%'"), "8");
}

TEST_F(SubjectsDb, TheListCalculatesItsNames)
{
    TPredmetyGridDb picker;
    TSubjectPickerFilter f;
    f.year = 2024;
    f.codeStarts = u"ZOO101"_s;
    ASSERT_TRUE(picker.openList(PickerSelectionSql(f)));
    ASSERT_EQ(picker.rowCount(), 1);
    EXPECT_EQ(picker.currentValue(u"CNAZEV"_s), u"Zoologie bezobratlých"_s);
    EXPECT_EQ(picker.currentValue(u"CVTYP1"_s), u"zápočet"_s);
    EXPECT_EQ(picker.currentValue(u"CVTYP2"_s), u"zkouška"_s);
    EXPECT_EQ(picker.currentValue(u"CVSEMZAC"_s), u"zimní"_s);
    DisplayLanguage = u"ENG"_s;
    ASSERT_TRUE(picker.openList(PickerSelectionSql(f)));
    EXPECT_EQ(picker.currentValue(u"CNAZEV"_s), u"Invertebrate Zoology"_s);
}

TEST_F(SubjectsDb, ThePickersLookupsAndItsHiddenDelete)
{
    TPredmetyGridDb picker;
    EXPECT_EQ(picker.subjectExists(u"T1"_s, u'M', 2024), Lookup::Yes);
    EXPECT_EQ(picker.subjectExists(u"T3"_s, u'M', 2024), Lookup::No);  // ended in 2019
    // T1 belongs to faculty 55110, so under this filter it is reported as missing, the same answer
    // as for the ended T3.
    UserRights.UFiltr[tbPOVINN] = u"PFAKULTA = \"55210\""_s;
    EXPECT_EQ(picker.subjectExists(u"T1"_s, u'M', 2024), Lookup::No);
    UserRights = TPrava{};
    EXPECT_EQ(picker.subjectName(u"T1"_s, u"CZE"_s, 2024), u"Zoologie obratlovců"_s);
    EXPECT_EQ(picker.examCount(u"T2"_s), 2);
    // Taken as one value the text matches no subject; spliced into the statement it would count
    // the exams that are there.
    EXPECT_EQ(picker.examCount(u"T1' or '1'='1"_s), 0);

    QString error;
    EXPECT_TRUE(picker.deleteSubject(u"T3"_s, error)) << error.toStdString();
    EXPECT_EQ(db->exec("select count(*) from stdowner.povinn where povinn = 'T3'"), "0");
    // A delete that matches no row still counts as success, and seven rows remain: eight less T3.
    EXPECT_TRUE(picker.deleteSubject(u"T1' or '1'='1"_s, error));
    EXPECT_EQ(db->exec("select count(*) from stdowner.povinn where povinn like 'T%'"), "7");
    // T3 goes back in, since the every-year case and the count of eight rows rely on it in
    // whatever order the tests run.
    db->exec(
        "INSERT INTO stdowner.povinn (povinn, vplatiod, vplatido, pnazev, pfakulta, pvyucovan) "
        "VALUES ('T3', '2000', '2019', 'Stará zoologie', '55110', 'V')");
}

TEST_F(SubjectsDb, ANewSubjectIsInsertedAndItsKeyReadBack)
{
    TSubjectRecordDb record;
    // For a new subject the statement is expected to find no row; it just gives the empty set that
    // insert() adds to.
    ASSERT_TRUE(record.open(SubjectRecordSql({}, 2024, u'M', true)));
    EXPECT_TRUE(record.isEmpty());
    record.insert();
    // VID goes in as 0 and the real key is assigned on the way to the table, which is why it has
    // to be read back.
    for (const auto& [field, value] :
         {std::pair{u"VID"_s, u"0"_s}, std::pair{u"POVINN"_s, u"TNEW"_s},
          std::pair{u"VPLATIOD"_s, u"1348"_s}, std::pair{u"VPLATIDO"_s, u"9999"_s},
          std::pair{u"PNAZEV"_s, u"  Nový předmět  "_s}, std::pair{u"VSEMPOC"_s, u"1"_s},
          std::pair{u"V1BODY"_s, u"4"_s}, std::pair{u"PATRPRIDBODY"_s, u"N"_s}})
        record.setValue(field, value);
    record.setTime(u"PDT"_s, record.serverNow());
    // Must come before the post: the name was set with two spaces at either end and is stored
    // without them.
    record.trimFields();
    const int id = record.postAndReadId(u"TNEW"_s);
    ASSERT_GT(id, 0) << log().join(u'\n').toStdString();
    EXPECT_EQ(db->exec("select vid from stdowner.povinn where povinn = 'TNEW'"),
              std::to_string(id));
    EXPECT_EQ(db->exec("select pnazev from stdowner.povinn where povinn = 'TNEW'"), "Nový předmět");
    EXPECT_EQ(db->exec("select pdt is not null from stdowner.povinn where povinn = 'TNEW'"), "t");
    record.close();

    // Opened again and changed: the same row, its key unchanged.
    ASSERT_TRUE(record.open(SubjectRecordSql(u"TNEW"_s, 2024, u'M', false)));
    ASSERT_FALSE(record.isEmpty());
    record.edit();
    record.setValue(u"PANAZEV"_s, u"New subject"_s);
    EXPECT_EQ(record.postAndReadId(u"TNEW"_s), id);
    EXPECT_EQ(db->exec("select count(*) || panazev from stdowner.povinn where povinn = 'TNEW' "
                       "group by panazev"),
              "1New subject");
    record.close();
    db->exec("DELETE FROM stdowner.povinn WHERE povinn = 'TNEW'");
}

// View and controller work on the same record, so setValue stands for the user's typing. BokClick
// checks the values and Finish does the writing, as the last part shows: there the check has
// passed and the write fails.
TEST_F(SubjectsDb, TheEditorSavesANewSubjectAndRefusesAWriteTheDatabaseRefuses)
{
    TSubjectRecordDb record;
    ScriptedEditorView view(record);
    TPredmetEditController editor(view, record);
    editor.FormCreate();
    ASSERT_TRUE(editor.Open({}, true, true, u'M', 2024));
    record.setValue(u"POVINN"_s, u"TED1"_s);
    record.setValue(u"PNAZEV"_s, u"Editovaný"_s);
    record.setValue(u"VTYP"_s, u"Z"_s);
    record.setValue(u"PVYUCOVAN"_s, u"V"_s);
    record.setValue(u"PGARANT"_s, u"11-ZOO"_s);
    ASSERT_TRUE(editor.BokClick()) << view.messages.join(u'|').toStdString();
    EXPECT_EQ(editor.Finish(EditResult::Ok), u"TED1"_s);
    // None of these were set by the test, so they must be filled in on the way; 55110 is
    // CurrentFaculty.
    EXPECT_EQ(db->exec("select concat_ws('|', vrozsahpr1, vrozsahcv1, v1body, v1ebody, vbody, "
                       "patrpridbody, vsemzac, vsempoc, pfakulta, vplatiod, vplatido) "
                       "from stdowner.povinn where povinn = 'TED1'"),
              "0|0|0|0|0|N|3|1|55110|1348|9999");
    EXPECT_NE(db->exec("select vid from stdowner.povinn where povinn = 'TED1'"), "0");
    // Stamped with the signed-in login and the database's time.
    EXPECT_EQ(db->exec("select pkdo || '|' || (pdt > now() - interval '1 hour') from "
                       "stdowner.povinn where povinn = 'TED1'"),
              LoginUser.toStdString() + "|true");

    // A code in use, and an institute the code list does not know.
    ASSERT_TRUE(editor.Open({}, true, true, u'M', 2024));
    record.setValue(u"POVINN"_s, u"TED1"_s);
    EXPECT_FALSE(editor.BokClick());
    EXPECT_EQ(view.messages.value(0), u"Zadaný kód předmětu už existuje"_s);
    record.setValue(u"POVINN"_s, u"TED2"_s);
    record.setValue(u"PNAZEV"_s, u"Druhý"_s);
    record.setValue(u"VTYP"_s, u"Z"_s);
    record.setValue(u"PVYUCOVAN"_s, u"V"_s);
    record.setValue(u"PGARANT"_s, u"NENI"_s);
    EXPECT_FALSE(editor.BokClick());
    EXPECT_EQ(view.messages.value(1), StdMessageForFieldText(8, u"ústav-katedra"_s));
    // An empty institute passes where an unknown one does not.
    record.setValue(u"PGARANT"_s, {});
    ASSERT_TRUE(editor.BokClick());

    // The database refuses the row (a name longer than its column): no code comes back.
    record.setValue(u"PNAZEV"_s, QString(300, u'x'));
    // Cleared so that the last message can come only from Finish.
    view.messages.clear();
    EXPECT_EQ(editor.Finish(EditResult::Ok), QString());
    EXPECT_EQ(view.messages.value(view.messages.size() - 1), u" Nepodařil se zápis do databáze."_s);
    EXPECT_EQ(db->exec("select count(*) from stdowner.povinn where povinn = 'TED2'"), "0");
    db->exec("DELETE FROM stdowner.povinn WHERE povinn = 'TED1'");
}

TEST_F(SubjectsDb, ForeignCodesComeFromTheGenerator)
{
    // setval marks 41 as used, so the next value drawn is 42.
    db->exec("SELECT setval('stdowner.povinn_xkod_gen', 41)");
    EXPECT_EQ(NewForeignSubjectCode(), u"X00000042"_s);
    TForeignSubjectRecordDb record;
    // The record draws from the same sequence, so it goes on from 42.
    EXPECT_EQ(record.nextCodeValue(), 43);

    // A code that is taken already is replaced by the next value before the row is written.
    db->exec("INSERT INTO stdowner.povinn (povinn, vplatiod, pnazev, pskupina) "
             "VALUES ('X00000044', '1348', 'Ručně', 'C')");
    ScriptedEditorView view(record);
    TPredmetCiziEditController editor(view, record);
    editor.FormCreate();
    ASSERT_TRUE(editor.Open({}, true, true, {}, 2024, u'C'));
    // Open shows 44 although a row has it already; the clash is settled at saving, where 45 takes
    // its place.
    EXPECT_EQ(view.codeLabel, u"X00000044"_s);
    for (const auto& [f, v] :
         {std::pair{u"PNAZEV"_s, u"Cizí"_s}, std::pair{u"PANAZEV"_s, u"Foreign"_s},
          std::pair{u"PSTAT"_s, u"276"_s}, std::pair{u"PPROFAK"_s, u"Universität Leipzig"_s},
          std::pair{u"PVYJAZYK"_s, u"GER"_s}})
        record.setValue(f, v);
    // The first examination type is held by the view's own control, not by a field of the record,
    // so it is set there.
    view.own[SubjectControl::Examination1] = u"C"_s;
    ASSERT_EQ(editor.bOKClick(), EditResult::Ok) << view.messages.join(u'|').toStdString();
    EXPECT_EQ(editor.Finish(EditResult::Ok), u"X00000045"_s);
    // Here the faculty is the InstallationCode, 55000, not CurrentFaculty as with the ordinary
    // subject TED1.
    EXPECT_EQ(db->exec("select concat_ws('|', pnazev, pskupina, vtyp, pstat, pfakulta, pkdo) "
                       "from stdowner.povinn where povinn = 'X00000045'"),
              "Cizí|C|C|276|55000|PREDMETY_USER");
    EXPECT_EQ(db->exec("select pnazev from stdowner.povinn where povinn = 'X00000044'"), "Ručně");
}

TEST_F(SubjectsDb, APlansSmallGroupsAndThePlacementIntoOne)
{
    TForeignSubjectRecordDb record;
    const std::optional<QList<TSmallGroupItem>> groups = record.smallGroups(u"F-HIS-1"_s, 2024);
    ASSERT_TRUE(groups);
    // first() must not be called on an empty list, so both the optional and the list are asserted
    // before it.
    ASSERT_FALSE(groups->isEmpty());
    const QString group = groups->first().code;
    const std::string g = group.toStdString();
    EXPECT_EQ(db->exec("select typ_bloku from stdowner.tv_skupina where id = " + g), "B");

    QString error;
    // A numeric group code belongs to a plan and the placement lands in tv_povinn, while the
    // catalogue's "TMS" further down leads to a row in pskup.
    ASSERT_TRUE(record.placeInSmallGroup(group, 2024, u"X00000001"_s, 5, error))
        << error.toStdString();
    EXPECT_EQ(db->exec("select kredity from stdowner.tv_povinn where skupina_cislo = " + g
                       + " and povinn = 'X00000001'"),
              "5");
    // Placed once only; the group's code and the subject's stay values.
    ASSERT_TRUE(record.placeInSmallGroup(group, 2024, u"X00000001"_s, 5, error));
    EXPECT_EQ(db->exec("select count(*) from stdowner.tv_povinn where povinn = 'X00000001'"), "1");
    // The whole text is looked up as one group code, and the error says that no such group exists.
    EXPECT_FALSE(
        record.placeInSmallGroup(u"1'); drop table povinn; --"_s, 2024, u"X00000001"_s, 5, error));
    EXPECT_TRUE(error.contains(u"neexistuje"_s)) << error.toStdString();
    EXPECT_EQ(db->exec("select count(*) > 0 from stdowner.povinn"), "t");

    // A small group of the catalogue takes the subject from the year on.
    ASSERT_TRUE(record.placeInSmallGroup(u"TMS"_s, 2024, u"T1"_s, 3, error)) << error.toStdString();
    EXPECT_EQ(db->exec("select concat_ws('|', pspovinn, psbody, psod, psdo) from stdowner.pskup "
                       "where povinn = 'TMS'"),
              "T1|3|2024|9999");
}

}  // namespace
