// The code-list record editor without a window and without a database: where the row's columns
// go (the slot engine), the lists' own rules, how reference columns are bound, the accreditation
// and code rules, and the opening and OK flows over a scripted row.

#include "forms/codelist/_numedit.h"

#include "foundation/codelist/_NumPicker.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

// --- the slot engine -----------------------------------------------------------------------------

TEST(NumEditSlots, ThirtyFourColumnsShowTheFirstThirtyThreeInTableOrder)
{
    // KOD, NAZEV, ANAZEV, KDO and DT take no slots, so the 34 C columns compete for the 33 there
    // are, and C34 is left out.
    QStringList columns{u"KOD"_s, u"NAZEV"_s};
    for (int i = 1; i <= 34; ++i)
        columns << u"C%1"_s.arg(i);
    columns << u"ANAZEV"_s << u"KDO"_s << u"DT"_s;
    const TSlotPlan plan = AssignSlots(columns, u"ZEME"_s, {}, false);
    ASSERT_EQ(plan.slotColumns.size(), 33);
    EXPECT_EQ(plan.slotColumns.first(), u"C1"_s);
    EXPECT_EQ(plan.slotColumns.last(), u"C33"_s);
    EXPECT_FALSE(plan.slotColumns.contains(u"C34"_s));
    EXPECT_TRUE(plan.hasKdo);
    EXPECT_TRUE(plan.hasDt);
    // Three slots share a row: 33 slots fill 11 rows. The form has 12 rows of 25 pixels, so one
    // row, 25 pixels, is taken off.
    EXPECT_EQ(plan.rowsUsed(), 11);
    EXPECT_EQ(FormShrinkPixels(plan.rowsUsed()), 25);  // the spare row of the form only
    EXPECT_TRUE(plan.copyColumns.isEmpty());
}

TEST(NumEditSlots, FourColumnsUseTwoRowsAndShortenTheFormByTenRows)
{
    const QStringList columns{u"KOD"_s,   u"NAZEV"_s,      u"ANAZEV"_s,  u"DOD"_s,
                              u"DDO"_s,   u"NEPLATNOST"_s, u"ZKRATKA"_s, u"FAKULTA"_s,
                              u"EMAIL"_s, u"TELEFON"_s};
    // DOD, DDO and NEPLATNOST are skipped along with the code and the names, so ZKRATKA is the
    // first slot although it comes seventh in the table.
    const TSlotPlan plan = AssignSlots(columns, u"REFERENT"_s, {}, false);
    EXPECT_EQ(plan.slotColumns,
              (QStringList{u"ZKRATKA"_s, u"FAKULTA"_s, u"EMAIL"_s, u"TELEFON"_s}));
    EXPECT_FALSE(plan.hasKdo);
    // Four slots need a second row even though it is only partly filled. That leaves 12 - 2 = 10
    // rows, so the form shrinks by 250 pixels.
    EXPECT_EQ(plan.rowsUsed(), 2);
    EXPECT_EQ(FormShrinkPixels(plan.rowsUsed()), 10 * 25);
    // With no slot in use all 12 rows go, 300 pixels.
    EXPECT_EQ(FormShrinkPixels(0), 12 * 25);
}

TEST(NumEditSlots, NovySpOfOborOnlyAtTheFacultyThatUsesIt)
{
    const QStringList columns{u"KOD"_s, u"NAZEV"_s, u"STUPR"_s, u"NOVY_SP"_s, u"JAZYK"_s};
    struct Case {
        const char* list;
        const char* faculty;
        bool shown;
    };
    const Case cases[] = {
        {"OBOR", "11210", true}, {"OBOR", "11110", false},
        {"OBOR", "", false},     {"obor", "11110", false},  // the list's name in any case
        {"ZEME", "11110", true},  // another list keeps its own column of that name
    };
    for (const Case& c : cases) {
        const TSlotPlan plan = AssignSlots(columns, QString::fromLatin1(c.list),
                                           QString::fromLatin1(c.faculty), false);
        EXPECT_EQ(plan.slotColumns.contains(u"NOVY_SP"_s), c.shown) << c.list << " " << c.faculty;
        // A hidden column leaves no gap. With NOVY_SP shown the slots are STUPR, NOVY_SP, JAZYK
        // and JAZYK has index 2; without it JAZYK moves up to 1.
        EXPECT_EQ(plan.slotColumns.indexOf(u"JAZYK"_s), c.shown ? 2 : 1);
    }
}

TEST(NumEditSlots, CopyModeCopiesTheStandardColumnsButTheCodeAndEverySlotColumn)
{
    const QStringList columns{u"KOD"_s, u"NAZEV"_s, u"ANAZEV"_s, u"MATKA"_s, u"BEH"_s, u"DT"_s};
    const TSlotPlan plan = AssignSlots(columns, u"OBOR"_s, {}, true);
    // KOD is left out because the copy needs a code of its own. The names and DT are copied
    // although they have no slot, and the order is that of the table.
    EXPECT_EQ(plan.copyColumns,
              (QStringList{u"NAZEV"_s, u"ANAZEV"_s, u"MATKA"_s, u"BEH"_s, u"DT"_s}));
}

// --- the lists' own rules --------------------------------------------------------------------------

TEST(NumEditSlots, TheListsOwnRules)
{
    // One rule lookup: the list and column, the state of the row and the session, and the complete
    // rule expected back. An empty rule means that the list has nothing special for this column.
    struct Case {
        const char* list;
        const char* column;
        bool isNew;
        bool isCopy;
        bool newAccreditation;
        const char* installation;
        bool departmentLocked;
        bool stip;
        TSlotRule rule;
    };
    // Several entries differ in a single input to show what the rule depends on. BEH of a new OBOR
    // row starts as "1", but a copied row gets no preset. IDDEKAN has a rule at installation 11000
    // and none at 22000. The last number of the rule is 1 for IDDEKAN and 2 for IDPRODEKAN, the
    // same numbers the dean buttons get in the flow test below.
    const Case cases[] = {
        {"ZEME", "FAKULTA", false, false, false, "11000", false, false, {true, false, {}, 0}},
        {"ZEME", "ZKRATKA", false, false, false, "11000", false, false, {}},
        {"POTYPX", "POUZITI", true, false, false, "11000", false, false, {true, false, u"S"_s, 0}},
        {"POTYPX", "POUZITI", false, false, false, "11000", false, false, {true, false, {}, 0}},
        {"USTAV", "IDORG", false, false, false, "11000", true, false, {true, false, {}, 0}},
        {"USTAV", "ZKRATKA", false, false, false, "11000", false, false, {}},
        {"FAK", "DEKAN", false, false, false, "11000", false, false, {true, false, {}, 0}},
        {"FAK", "IDDEKAN", false, false, false, "11000", false, false, {true, false, {}, 1}},
        {"FAK", "IDPRODEKAN", false, false, false, "11000", false, false, {true, false, {}, 2}},
        {"FAK", "IDDEKAN", false, false, false, "22000", false, false, {}},
        {"TSTIP", "FISKJ_FILTR", false, false, false, "11000", false, false, {true, false, {}, 0}},
        {"TSTIP", "FISKJ_FILTR", false, false, false, "11000", false, true, {}},
        {"OBOR", "BEH", true, false, false, "11000", false, false, {true, false, u"1"_s, 0}},
        {"OBOR", "BEH", true, true, false, "11000", false, false, {true, false, {}, 0}},
        {"OBOR", "MATKA", false, false, false, "11000", false, false, {true, false, {}, 0}},
        {"OBOR", "STUPR2", false, false, false, "11000", false, false, {true, false, {}, 0}},
        {"OBOR", "PRO_STAZ", false, false, false, "11000", false, false, {true, true, {}, 0}},
        {"OBOR", "NOBOR1", false, false, true, "11000", false, false, {true, false, {}, 0}},
        {"OBOR", "NOBOR1", false, false, false, "11000", false, false, {}},
    };
    for (const Case& c : cases) {
        TSlotRuleInput in;
        in.list = QString::fromLatin1(c.list);
        in.column = QString::fromLatin1(c.column);
        in.isNew = c.isNew;
        in.isCopy = c.isCopy;
        in.newAccreditation = c.newAccreditation;
        in.installationCode = QString::fromLatin1(c.installation);
        in.departmentLocked = c.departmentLocked;
        in.stipPovDisp = c.stip;
        // The whole rule is compared, so a field that changes unnoticed fails the case too.
        EXPECT_EQ(SlotRule(in), c.rule) << c.list << "." << c.column;
    }
}

TEST(NumEditSlots, YesNoValueOfANewRow)
{
    // Only a capital "A" is kept as yes; an empty value and a lower-case "a" both become "N", so a
    // new row does not start with a blank flag.
    EXPECT_EQ(YesNoNewValue(u"A"_s), u"A"_s);
    EXPECT_EQ(YesNoNewValue(u"N"_s), u"N"_s);
    EXPECT_EQ(YesNoNewValue({}), u"N"_s);
    EXPECT_EQ(YesNoNewValue(u"a"_s), u"N"_s);
}

TEST(NumEditSlots, HowAReferenceColumnIsBound)
{
    // The lists that have a picker in these cases. UCITNUM and REGION are absent on purpose: the
    // first is bound through ZAM instead, and the second ends without a binding.
    const auto known = [](const QString& l) {
        return QStringList{u"STAT"_s,  u"ZAM"_s,   u"NOBOR"_s, u"STUPR4OBOR"_s,
                           u"PRTYP"_s, u"OSOBA"_s, u"JAZYK"_s}
            .contains(l);
    };
    // The input is a reference written as "LIST.COLUMN", together with whether the form's single
    // combo box is still free. The result says which control is used, which list it opens and with
    // what filter.
    struct Case {
        const char* list;
        const char* column;
        const char* target;
        bool comboFree;
        const char* installation;
        TReferenceBinding binding;
    };
    using K = TReferenceKind;
    // JAZYK takes the combo while it is free and falls back to a button once it is taken. A target
    // outside the known lists, or an empty one, gives no binding. The OBOR filters limit what can
    // be picked to codes shorter than 9 characters for NOBOR1 and shorter than 5 for STUPR. OIDOS
    // shows that the same reference can differ between installations.
    const Case cases[] = {
        {"ZAHRSKOLA", "STAT", "STAT.KOD", true, "11000", {K::Button, u"STAT"_s, {}, false, false}},
        {"ZEME", "JAZYK", "JAZYK.KOD", true, "11000", {K::Combo, u"JAZYK"_s, {}, false, false}},
        // the one combo taken: the next such column gets the button of a known list
        {"ZEME", "JAZYK2", "JAZYK.KOD", false, "11000", {K::Button, u"JAZYK"_s, {}, false, false}},
        {"ZEME", "REGION", "REGION.KOD", false, "11000", {}},
        {"KATEDRA",
         "GARANT",
         "UCITNUM.KOD",
         true,
         "11000",
         {K::Button, u"ZAM"_s, {}, false, false}},
        {"ZEME", "X", "NEZNAMY.KOD", true, "11000", {}},
        {"ZEME", "X", "", true, "11000", {}},
        {"OBOR",
         "NOBOR1",
         "NOBOR.KOD",
         true,
         "11000",
         {K::Button, u"NOBOR"_s, u"Length(KOD) < 9"_s, false, true}},
        {"OBOR",
         "STUPR",
         "STUPR4OBOR.KOD",
         true,
         "11000",
         {K::Button, u"STUPR4OBOR"_s, u"Length(KOD) < 5"_s, false, true}},
        {"PRTYP",
         "PRTYP",
         "PRTYP.KOD",
         true,
         "11000",
         {K::Button, u"PRTYP"_s, u"KOD = KMEN"_s, true, true}},
        {"REFERENT",
         "OIDOS",
         "OSOBA.OIDENT",
         true,
         "11000",
         {K::Button, u"OSOBA"_s, {}, true, false}},
        {"REFERENT",
         "OIDOS",
         "OSOBA.OIDENT",
         true,
         "22000",
         {K::Button, u"OSOBA"_s, {}, false, false}},
        {"USTAV", "SEKCE", "STAT.KOD", true, "22000", {K::Button, u"STAT"_s, {}, true, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReferenceBindingFor(QString::fromLatin1(c.list), QString::fromLatin1(c.column),
                                      QString::fromLatin1(c.target), c.comboFree, known,
                                      QString::fromLatin1(c.installation)),
                  c.binding)
            << c.list << "." << c.column << " -> " << c.target;
}

TEST(NumEditSlots, OborParametersOfANewRow)
{
    // The text is cut at each asterisk and the position decides the meaning. The two asterisks
    // after 1234567890 enclose an empty fourth part, so the second field stays empty while "cze"
    // still lands in the language.
    EXPECT_EQ(OborParameterValues(u"B1234*B5*1234567890**cze*AK1"_s),
              (TOborParameters{u"B1234"_s, u"B5"_s, u"1234567890"_s, {}, u"cze"_s, u"AK1"_s}));
    // An empty text gives empty parameters, not an error.
    EXPECT_EQ(OborParameterValues({}), TOborParameters{});
}

// --- the OK rules -----------------------------------------------------------------------------------

TEST(NumEditRules, OldAndNewAccreditationCodesAreNotMixed)
{
    // newRow changes only the wording: the same mixed pair is reported with the old accreditations
    // for an existing row and the new ones for a new row.
    struct Case {
        const char* stupr;
        const char* nobor1;
        const char* nobor2;
        bool newRow;
        const char* message;
    };
    // Length tells old from new: STUPR is old up to 4 characters and NOBOR1 and NOBOR2 up to 8.
    // "B123" with "1234567890" therefore mixes old with new, and so does "B1234" with "12345678".
    // Empty codes are not compared, so an empty STUPR leaves NOBOR1 and NOBOR2 to be checked
    // against each other.
    const Case cases[] = {
        {"B123", "1234567890", "", false,
         "Oba kódy STUPR a NOBOR1 musí být jen ze starých akreditací"},
        {"B123", "1234567890", "", true,
         "Oba kódy STUPR a NOBOR1 musí být jen z nových akreditací"},
        {"B1234", "12345678", "", false,
         "Oba kódy STUPR a NOBOR1 musí být jen ze starých akreditací"},
        {"B123", "12345678", "123456789", false,
         "Oba kódy STUPR a NOBOR2 musí být jen ze starých akreditací"},
        {"", "12345678", "123456789", true,
         "Oba kódy NOBOR1 a NOBOR2 musí být jen z nových akreditací"},
        {"B123", "12345678", "1234", false, ""},  // old with old
        {"B1234", "123456789", "", true, ""},     // new with new
        {"B123", "", "", false, ""},              // nothing to pair
    };
    for (const Case& c : cases)
        EXPECT_EQ(AccreditationMixMessage(QString::fromUtf8(c.stupr), QString::fromUtf8(c.nobor1),
                                          QString::fromUtf8(c.nobor2), c.newRow),
                  QString::fromUtf8(c.message))
            << c.stupr << " " << c.nobor1 << " " << c.nobor2;
    // One new code is enough to count as a new accreditation: five characters in STUPR, or nine in
    // either of the other two. The last check stays at 4, 8 and 8, right at the limits.
    EXPECT_TRUE(NewAccreditationEntered(u"B1234"_s, {}, {}));
    EXPECT_TRUE(NewAccreditationEntered({}, {}, u"123456789"_s));
    EXPECT_FALSE(NewAccreditationEntered(u"B123"_s, u"12345678"_s, u"12345678"_s));
}

TEST(NumEditRules, TheAccreditationCountTakesItsValuesBound)
{
    // The values appear only as named parameters, so the text is the same for every combination.
    // STUPR is compared from its second character, which is why callers pass the code without its
    // leading letter.
    EXPECT_EQ(AccreditationCountSql(false),
              (QStringList{u"Select Count(1) POCET from AKRFDOPARAM"_s, u" where OBOR1 = :NOBOR1"_s,
                           u"   and Nvl(OBOR2, \"*\") = :NOBOR2"_s,
                           u"   and Substr(STUPR, 2) = :STUPR"_s, u"   and JAZYK = :JAZYK"_s}));
    // The faculty condition is appended as the last line and only on request, so the statement and
    // its parameters have to be chosen together.
    EXPECT_EQ(AccreditationCountSql(true).last(), u"   and KOD_FAK = :KOD_FAK"_s);
}

TEST(NumEditRules, FeeTypeCodesByTheirFirstLetter)
{
    const QString letters = u"Kód z číselníku \"Typy poplatků\", musí začínat písmenem S (poplatky "
                            u"za studium), U (uchazečské poplatky), X (ostatní poplatky) nebo W"_s;
    const QString byHand = u"Ručně není možné zadávat kódy začínající písmenem S, W a U."_s;
    // An empty message means accepted, and X is the letter allowed by hand. S, W and U are known
    // letters but refused, while an unknown letter such as A gets the longer text listing the
    // letters.
    EXPECT_EQ(PotypxNewCodeMessage(u"X12"_s), QString());
    EXPECT_EQ(PotypxNewCodeMessage(u"S12"_s), byHand);
    EXPECT_EQ(PotypxNewCodeMessage(u"U1"_s), byHand);
    EXPECT_EQ(PotypxNewCodeMessage(u"W1"_s), byHand);
    EXPECT_EQ(PotypxNewCodeMessage(u"A12"_s), letters);
    // Locking applies to rows that already exist: an S row may not be changed, while an X row or
    // an empty code is not locked.
    EXPECT_TRUE(PotypxCodeLocked(u"S1"_s));
    EXPECT_FALSE(PotypxCodeLocked(u"X1"_s));
    EXPECT_FALSE(PotypxCodeLocked({}));
}

TEST(NumEditRules, OborCodeOfTheFacultyIsTwoHalfFields)
{
    // The code is cut after six characters and each half is trimmed. "ABC123" fits in the first
    // half and stays whole, "ABC1234" becomes "ABC123" and "4", and in "ABC1  XYZ" the two blanks
    // only pad the first half.
    EXPECT_EQ(OborCodeParts(u"ABC12"_s), QStringList{u"ABC12"_s});
    EXPECT_EQ(OborCodeParts(u"ABC123"_s), QStringList{u"ABC123"_s});
    EXPECT_EQ(OborCodeParts(u"ABC1  XYZ"_s), (QStringList{u"ABC1"_s, u"XYZ"_s}));
    EXPECT_EQ(OborCodeParts(u"ABC1234"_s), (QStringList{u"ABC123"_s, u"4"_s}));
    // The arguments are the index of the half and the number of halves. With a single half the
    // text speaks of the whole code, and only with two does it say first or second.
    EXPECT_EQ(OborCodePartMessage(0, 2, u"ABC1"_s),
              u"První část kódu oboru \"ABC1\" není v číselníku Půlobor."_s);
    EXPECT_EQ(OborCodePartMessage(0, 1, u"AB"_s),
              u"Zadaný kód oboru \"AB\" není v číselníku Půlobor."_s);
    EXPECT_EQ(OborCodePartMessage(1, 2, u"XYZ"_s),
              u"Druhá část kódu oboru \"XYZ\" není v číselníku Půlobor."_s);
}

// --- the flows ---------------------------------------------------------------------------------------

class FakeView : public TNumEditView {
public:
    // The view records what the controller asks of it and answers from fields that a test sets
    // beforehand, so a flow can be checked without a window.
    bool viewMode = false, codeEnabled = false, nameReadOnly = false;
    // Slot numbers are the keys, counted from 1 as the controller counts them, so a slot that was
    // not set up simply has no entry.
    std::map<int, QString> slotColumn;
    std::map<int, QString> slotCaption;
    std::map<int, bool> slotYesNo, slotReadOnly;
    std::map<int, TReferenceBinding> bindings;
    std::map<int, int> deanButtons;
    // The shrink starts at -1 because 0 would be a possible result; released counts calls so that
    // a test can tell one release from two.
    int facultySlot = 0, shrink = -1, released = 0;
    bool codesValid = true, emailOk = true;
    QStringList messages, focused, emailChecked;
    // Columns listed here refuse the focus, which drives the controller to its other wording for a
    // required column.
    QStringList unfocusable;
    QString nameCaption;

    void setViewMode(bool v) override { viewMode = v; }
    void setCodeEnabled(bool e) override { codeEnabled = e; }
    void setNameReadOnly(bool r) override { nameReadOnly = r; }
    void setNameCaption(const QString& c, const QString&) override { nameCaption = c; }
    void setInfoColumns(bool, bool) override {}
    void setupSlot(int slot, const QString& column, const QString& caption, const QString&, int,
                   bool yesNo) override
    {
        // A slot without a column is ignored, so the maps hold only the occupied slots and can be
        // compared with the expected ones as a whole.
        if (column.isEmpty())
            return;
        slotColumn[slot] = column;
        slotCaption[slot] = caption;
        slotYesNo[slot] = yesNo;
    }
    void setSlotReadOnly(int slot, bool r, bool) override { slotReadOnly[slot] = r; }
    void setFacultySlot(int slot) override { facultySlot = slot; }
    void bindSlot(int slot, const TReferenceBinding& b) override { bindings[slot] = b; }
    void setDeanButton(int slot, int which, const QString&) override { deanButtons[slot] = which; }
    void releaseBindings() override { ++released; }
    bool boundCodesValid() override { return codesValid; }
    bool emailAccepted(int slot, const QString& caption, const QString& faculty) override
    {
        // Slot, caption and faculty are joined into one line, so a single comparison checks all
        // three arguments.
        emailChecked << QString::number(slot) + u' ' + caption + u' ' + faculty;
        return emailOk;
    }
    bool focusColumn(const QString& c) override
    {
        // A refused column is not recorded, so the focused list holds only the columns that really
        // took the focus.
        if (unfocusable.contains(c))
            return false;
        focused << c;
        return true;
    }
    void setShrink(int p) override { shrink = p; }
    void message(const QString& t) override { messages << t; }
    // Without a callback the window counts as closed without OK. With one, the test acts as the
    // user while the window is open and returns how it closed.
    bool showModal() override { return onShow ? onShow() : false; }
    std::function<bool()> onShow;
};

class FakeData : public TNumEditData {
public:
    QStringList cols;
    std::map<QString, QString> row;
    bool openOk = true, inserted = false, edited = false, cancelled = false, saved = false;
    // A non-empty text makes saveRow throw it, which plays a refusal by the database.
    QString failSave;
    QString openedCode;
    // Three answers are possible: a match, zero for none, and no value at all when the check
    // itself could not be made.
    std::optional<int> accreditations = 1;
    QStringList existing;  // "LIST:code"
    bool newCodeOk = true;
    QString newCodePrefix;
    qint64 nextSchool = 41;
    QStringList checkedCodes;

    bool open(const QString&, const QString& code, const QString&, bool) override
    {
        openedCode = code;
        return openOk;
    }
    QStringList columns() const override { return cols; }
    QString value(const QString& c) const override
    {
        // An unknown column reads as empty, just like an unset value; tests that must tell the two
        // apart look into row directly.
        const auto it = row.find(c);
        return it == row.end() ? QString() : it->second;
    }
    void setValue(const QString& c, const QString& v) override { row[c] = v; }
    int displayWidth(const QString&) override { return 10; }
    void insertRow() override
    {
        // Inserting clears the row, so values that a test puts in before Prepare are lost for a
        // new row. The flows on new rows therefore fill it afterwards.
        inserted = true;
        row.clear();
    }
    void editRow() override { edited = true; }
    void cancelRow() override { cancelled = true; }
    void saveRow() override
    {
        // Throwing comes before the flag is set, so saved is true only after a save that went
        // through.
        if (!failSave.isEmpty())
            throw std::runtime_error(failSave.toStdString());
        saved = true;
    }
    void close() override {}
    void copyFrom(ora::TOraQuery&, const QStringList&) override {}
    std::optional<int> accreditationCount(const QString&, const QString&, const QString&,
                                          const QString&, const QString&) override
    {
        return accreditations;
    }
    bool codeExists(const QString& list, const QString& code, const QString&) override
    {
        return existing.contains(list + u':' + code);
    }
    // The code is changed in place: a refusal empties it, and an accepted one comes back with the
    // prefix in front. The incoming form is recorded first.
    bool checkNewCode(QString& code, const QString&, const QString&) override
    {
        checkedCodes << code;
        if (!newCodeOk) {
            code.clear();
            return false;
        }
        code = newCodePrefix + code;
        return true;
    }
    qint64 nextForeignSchoolCode() override { return nextSchool; }
    // The answer is built from the arguments, so a test can see which list and code a text was
    // asked for.
    QString codeText(const QString& l, const QString& c) override { return l + u'/' + c; }
    QString codeTextEnglish(const QString& l, const QString& c) override
    {
        return l + u"/en/"_s + c;
    }
    // Only STAT and JAZYK have a picker here, so references to other lists stay unbound in the
    // flows.
    bool knownCodeList(const QString& l) override { return l == u"STAT" || l == u"JAZYK"; }
};

TNumEditSession Session(bool akNum = true)
{
    TNumEditSession s;
    s.akNum = akNum;
    // Faculty and installation are equal, which describes someone working for the whole
    // institution; the dean test depends on this.
    s.installationCode = u"11000"_s;
    s.currentFaculty = u"11000"_s;
    s.loginUser = u"REFERENTKA"_s;
    // The clock is fixed, so the time stamped into a saved row can be compared exactly.
    s.now = [] { return QDateTime(QDate(2026, 5, 4), QTime(10, 0)); };
    return s;
}

// Inserting is allowed by default because an editor without it opens in view mode; one test
// switches it off for that reason.
TCodeRecordRequest Request(const QString& list, const QString& code, bool isNew)
{
    TCodeRecordRequest r;
    r.list = list;
    r.code = code;
    r.isNew = isNew;
    r.insertAllowed = true;
    return r;
}

TEST(NumEditFlow, WithoutTheCodeListRightOnlyZmizAndMinusOne)
{
    FakeView view;
    FakeData data;
    data.cols = {u"KOD"_s, u"NAZEV"_s, u"ZKRATKA"_s};
    data.row = {{u"KOD"_s, u"CZ"_s}, {u"NAZEV"_s, u"Česko"_s}};
    TNumEditController c(view, data);
    bool shown = false;
    view.onShow = [&] {
        shown = true;
        // The click must have no effect in view mode even when it gets through, which the edited
        // and saved checks below confirm.
        c.BokClick();  // the hidden OK does nothing
        return false;  // "&Zmiz"
    };
    EXPECT_EQ(c.EditCodeRecord(Request(u"ZEME"_s, u"CZ"_s, false), Session(false)), u"-1"_s);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(view.viewMode);
    EXPECT_FALSE(data.edited);
    EXPECT_FALSE(data.saved);
    EXPECT_TRUE(view.bindings.empty());
    // nor may a row be changed where the picker offers no new rows
    FakeView view2;
    TNumEditController c2(view2, data);
    TCodeRecordRequest r = Request(u"ZEME"_s, u"CZ"_s, false);
    // The user has the right this time, so the view mode can come only from this flag.
    r.insertAllowed = false;
    EXPECT_EQ(c2.EditCodeRecord(r, Session(true)), u"-1"_s);
    EXPECT_TRUE(view2.viewMode);
}

TEST(NumEditFlow, ARowThatCannotBeReadGivesTheCodeBack)
{
    FakeView view;
    FakeData data;
    data.openOk = false;
    TNumEditController c(view, data);
    bool shown = false;
    // The assignment also serves as the return value. The window would close with OK if it opened,
    // so the code returned below is not the result of a cancel.
    view.onShow = [&] { return shown = true; };
    // The requested code is handed back instead of "-1", so a caller keeps what it had when the
    // row cannot be read.
    EXPECT_EQ(c.EditCodeRecord(Request(u"ZEME"_s, u"CZ"_s, false), Session()), u"CZ"_s);
    EXPECT_FALSE(shown);
}

TEST(NumEditFlow, OpeningANewRowPlacesAndCaptionsTheSlots)
{
    FakeView view;
    FakeData data;
    data.cols = {u"KOD"_s, u"NAZEV"_s, u"FAKULTA"_s, u"AKTIVNI"_s, u"STAT"_s, u"POZN"_s};
    TNumEditController c(view, data);
    // The list name is in lower case while the rules still apply, as the locked code box below
    // shows.
    TCodeRecordRequest r = Request(u"zahrskola"_s, {}, true);
    r.faculty = u"11110"_s;
    // Column names and captions pair by position, and POZN is left out so that its caption has to
    // fall back to the column's name.
    r.parSloupce = {u"KOD"_s, u"NAZEV"_s, u"STAT"_s, u"KOD"_s};
    r.parNazvy = {u"Kód školy"_s, u"Název školy"_s, u"Stát"_s, u"nepoužito"_s};
    r.parLabel = {{}, {}, u"stát školy"_s, {}};
    r.typL = {u"AKTIVNI"_s};
    r.odkazCol = {u"STAT"_s};
    r.odkaz = {u"STAT.KOD"_s};
    ASSERT_TRUE(c.Prepare(r, Session()));
    EXPECT_EQ(data.openedCode, u"-1"_s);  // no row is found for a new one
    EXPECT_TRUE(data.inserted);
    EXPECT_FALSE(view.codeEnabled);  // a foreign school's code comes from its sequence
    // The faculty of the request is written into the new row, and its slot becomes read-only
    // below, so the user cannot move the row to another faculty.
    EXPECT_EQ(data.value(u"FAKULTA"_s), u"11110"_s);
    // AKTIVNI is listed as a yes/no column, and an empty value of such a column starts as "N" in a
    // new row.
    EXPECT_EQ(data.value(u"AKTIVNI"_s), u"N"_s);
    EXPECT_EQ(view.nameCaption, u"Název školy"_s);
    // KOD and NAZEV have boxes of their own, so the numbering starts with FAKULTA and follows the
    // table's order without gaps.
    EXPECT_EQ(view.slotColumn,
              (std::map<int, QString>{
                  {1, u"FAKULTA"_s}, {2, u"AKTIVNI"_s}, {3, u"STAT"_s}, {4, u"POZN"_s}}));
    EXPECT_EQ(view.slotCaption[3], u"Stát"_s);
    EXPECT_EQ(view.slotCaption[4], u"POZN"_s);  // no metadata: the column's name
    EXPECT_TRUE(view.slotYesNo[2]);
    EXPECT_EQ(view.facultySlot, 1);
    EXPECT_TRUE(view.slotReadOnly[1]);
    ASSERT_EQ(view.bindings.size(), 1u);
    EXPECT_EQ(view.bindings[3].targetList, u"STAT"_s);
    // Four slots take two of the 12 rows, so ten rows of 25 pixels are removed.
    EXPECT_EQ(view.shrink, 10 * 25);
}

TEST(NumEditFlow, ANewOborRowTakesItsParametersAndTheAccreditationsNames)
{
    FakeView view;
    FakeData data;
    data.cols = {u"KOD"_s,    u"NAZEV"_s,  u"ANAZEV"_s, u"OBOR"_s,  u"STUPR"_s,
                 u"STUPR2"_s, u"NOBOR1"_s, u"NOBOR2"_s, u"JAZYK"_s, u"BEH"_s};
    TNumEditController c(view, data);
    TCodeRecordRequest r = Request(u"OBOR"_s, {}, true);
    // Six parts separated by asterisks, the fourth one empty: STUPR, STUPR2, NOBOR1, NOBOR2, JAZYK
    // and the accreditation's code AK7.
    r.oborParameters = u"B123456*B12*1234567890**cze*AK7"_s;
    ASSERT_TRUE(c.Prepare(r, Session()));
    EXPECT_EQ(data.value(u"STUPR"_s), u"B123456"_s);
    EXPECT_EQ(data.value(u"STUPR2"_s), u"B12"_s);
    EXPECT_EQ(data.value(u"NOBOR1"_s), u"1234567890"_s);
    // The empty part is not written at all. The count is checked because value() would give an
    // empty text in either case.
    EXPECT_EQ(data.row.count(u"NOBOR2"_s), 0u);  // left as it was
    EXPECT_EQ(data.value(u"JAZYK"_s), u"cze"_s);
    // The last part is looked up in AKRFDOPARAM; the text goes to both NAZEV and OBOR, and the
    // English one to ANAZEV.
    EXPECT_EQ(data.value(u"NAZEV"_s), u"AKRFDOPARAM/AK7"_s);
    EXPECT_EQ(data.value(u"ANAZEV"_s), u"AKRFDOPARAM/en/AK7"_s);
    EXPECT_EQ(data.value(u"OBOR"_s), u"AKRFDOPARAM/AK7"_s);
    EXPECT_EQ(data.value(u"BEH"_s), u"1"_s);
    // "B123456" has seven characters and the first field has ten, so both count as new codes.
    EXPECT_TRUE(c.NewAccreditation());
    // Values that came from the accreditation are locked, so they cannot drift away from it in the
    // editor.
    EXPECT_TRUE(view.slotReadOnly[c.SlotOf(u"STUPR"_s)]);
    EXPECT_TRUE(view.slotReadOnly[c.SlotOf(u"JAZYK"_s)]);
}

// One OK on a row of the list, with the row's values and the database's answers.
struct OkCase {
    const char* name;
    QString list;
    bool isNew;
    std::map<QString, QString> row;
    // Runs after the row has been opened, so it affects only what the OK step meets, not the
    // opening.
    std::function<void(FakeData&, FakeView&)> tune;
    QString message;  // empty: accepted
    // The case's "-1" also covers a window that refused to close, since the loop below counts that
    // as no code.
    QString result;   // after the window closed with OK
};

TEST(NumEditFlow, TheOkChain)
{
    const QStringList oborCols{u"KOD"_s,    u"NAZEV"_s,  u"STUPR"_s,
                               u"NOBOR1"_s, u"NOBOR2"_s, u"JAZYK"_s};
    const auto none = [](FakeData&, FakeView&) {};
    // Each case stops the OK chain at a different place or lets it through. A school with neither
    // state nor city is told about the state first. " cz" becomes "CZ" and with the prefix "FCZ".
    // "B1234" without NOBOR1 has no pair to compare, so it passes the mixing rule and fails at the
    // required column. A refused reference or code check adds no message of the controller's own.
    const std::vector<OkCase> cases{
        {"blank name",
         u"ZEME"_s,
         false,
         {{u"KOD"_s, u"CZ"_s}, {u"NAZEV"_s, u"  "_s}},
         none,
         u"Název musí být vyplněn!"_s,
         u"-1"_s},
        {"a changed row",
         u"ZEME"_s,
         false,
         {{u"KOD"_s, u"CZ "_s}, {u"NAZEV"_s, u"Česko"_s}},
         none,
         {},
         u"CZ"_s},
        {"a bound code refused",
         u"ZEME"_s,
         false,
         {{u"KOD"_s, u"CZ"_s}, {u"NAZEV"_s, u"Č"_s}},
         [](FakeData&, FakeView& v) { v.codesValid = false; },
         {},
         u"-1"_s},
        {"a school without its city",
         u"ZAHRSKOLA"_s,
         false,
         {{u"KOD"_s, u"1"_s}, {u"NAZEV"_s, u"Škola"_s}, {u"STAT"_s, u"DE"_s}},
         none,
         u"Vyplňte položku MESTO"_s,
         u"-1"_s},
        {"a school without its state",
         u"ZAHRSKOLA"_s,
         false,
         {{u"KOD"_s, u"1"_s}, {u"NAZEV"_s, u"Škola"_s}},
         none,
         u"Vyplňte položku STAT"_s,
         u"-1"_s},
        {"a new school takes its sequence's number",
         u"ZAHRSKOLA"_s,
         true,
         {{u"NAZEV"_s, u"Škola"_s}, {u"STAT"_s, u"DE"_s}, {u"MESTO"_s, u"Bonn"_s}},
         none,
         {},
         u"41"_s},
        {"the sequence fails",
         u"ZAHRSKOLA"_s,
         true,
         {{u"NAZEV"_s, u"Škola"_s}, {u"STAT"_s, u"DE"_s}, {u"MESTO"_s, u"Bonn"_s}},
         [](FakeData& d, FakeView&) { d.nextSchool = -1; },
         {},
         u"-1"_s},
        {"a new code refused by the code check",
         u"ZEME"_s,
         true,
         {{u"KOD"_s, u"cz"_s}, {u"NAZEV"_s, u"Česko"_s}},
         [](FakeData& d, FakeView&) { d.newCodeOk = false; },
         {},
         u"-1"_s},
        {"a new code prefixed",
         u"ZEME"_s,
         true,
         {{u"KOD"_s, u" cz"_s}, {u"NAZEV"_s, u"Č"_s}},
         [](FakeData& d, FakeView&) { d.newCodePrefix = u"F"_s; },
         {},
         u"FCZ"_s},
        {"a fee type of X",
         u"POTYPX"_s,
         true,
         {{u"KOD"_s, u"x1"_s}, {u"NAZEV"_s, u"Jiný"_s}},
         none,
         {},
         u"X1"_s},
        {"a fee type of S",
         u"POTYPX"_s,
         true,
         {{u"KOD"_s, u"S1"_s}, {u"NAZEV"_s, u"Studium"_s}},
         none,
         u"Ručně není možné zadávat kódy začínající písmenem S, W a U."_s,
         u"-1"_s},
        {"a fee type of A",
         u"POTYPX"_s,
         true,
         {{u"KOD"_s, u"A1"_s}, {u"NAZEV"_s, u"Jiný"_s}},
         none,
         u"Kód z číselníku \"Typy poplatků\", musí začínat písmenem S (poplatky za studium), U "
         u"(uchazečské poplatky), X (ostatní poplatky) nebo W"_s,
         u"-1"_s},
        {"an existing fee type of U",
         u"POTYPX"_s,
         false,
         {{u"KOD"_s, u"U1"_s}, {u"NAZEV"_s, u"Uchazeči"_s}},
         none,
         u"Není možné upravovat kódy začínající písmenem S, U a W."_s,
         u"-1"_s},
        {"OBOR mixing old and new",
         u"OBOR"_s,
         false,
         {{u"KOD"_s, u"O1"_s},
          {u"NAZEV"_s, u"Obor"_s},
          {u"STUPR"_s, u"B123"_s},
          {u"NOBOR1"_s, u"1234567890"_s},
          {u"JAZYK"_s, u"cze"_s}},
         none,
         u"Oba kódy STUPR a NOBOR1 musí být jen ze starých akreditací"_s,
         u"-1"_s},
        {"OBOR new without NOBOR1",
         u"OBOR"_s,
         false,
         {{u"KOD"_s, u"O1"_s},
          {u"NAZEV"_s, u"Obor"_s},
          {u"STUPR"_s, u"B1234"_s},
          {u"JAZYK"_s, u"cze"_s}},
         none,
         u"Vyplňte položku NOBOR1"_s,
         u"-1"_s},
        {"OBOR new without NOBOR1 that cannot take the focus",
         u"OBOR"_s,
         false,
         {{u"KOD"_s, u"O1"_s},
          {u"NAZEV"_s, u"Obor"_s},
          {u"STUPR"_s, u"B1234"_s},
          {u"JAZYK"_s, u"cze"_s}},
         [](FakeData&, FakeView& v) { v.unfocusable << u"NOBOR1"_s; },
         u"Položka NOBOR1 musí být vyplněná"_s,
         u"-1"_s},
        {"OBOR without its language",
         u"OBOR"_s,
         false,
         {{u"KOD"_s, u"O1"_s}, {u"NAZEV"_s, u"Obor"_s}, {u"STUPR"_s, u"B12"_s}},
         none,
         u"Vyplňte položku JAZYK"_s,
         u"-1"_s},
        {"OBOR with a language not in the list",
         u"OBOR"_s,
         false,
         {{u"KOD"_s, u"O1"_s},
          {u"NAZEV"_s, u"Obor"_s},
          {u"STUPR"_s, u"B12"_s},
          {u"JAZYK"_s, u"xxx"_s}},
         none,
         u"Špatně vyplněná číselníková položka JAZYK"_s,
         u"-1"_s},
        {"OBOR old with its language",
         u"OBOR"_s,
         false,
         {{u"KOD"_s, u"O1"_s},
          {u"NAZEV"_s, u"Obor"_s},
          {u"STUPR"_s, u"B12"_s},
          {u"JAZYK"_s, u"cze"_s}},
         none,
         {},
         u"O1"_s},
        {"OBOR new matching no accreditation",
         u"OBOR"_s,
         false,
         {{u"KOD"_s, u"O1"_s},
          {u"NAZEV"_s, u"Obor"_s},
          {u"STUPR"_s, u"B1234"_s},
          {u"NOBOR1"_s, u"123456789"_s},
          {u"JAZYK"_s, u"cze"_s}},
         [](FakeData& d, FakeView&) { d.accreditations = 0; },
         u"Zadaná kombinace STUPR, NOBOR1, NOBOR2, JAZYK neodpovídá žádné akreditaci"_s,
         u"-1"_s},
        {"OBOR new whose check fails",
         u"OBOR"_s,
         false,
         {{u"KOD"_s, u"O1"_s},
          {u"NAZEV"_s, u"Obor"_s},
          {u"STUPR"_s, u"B1234"_s},
          {u"NOBOR1"_s, u"123456789"_s},
          {u"JAZYK"_s, u"cze"_s}},
         [](FakeData& d, FakeView&) { d.accreditations = std::nullopt; },
         u"Nepodařila se kontrola v akreditacích"_s,
         u"-1"_s},
        {"a save the database refuses",
         u"ZEME"_s,
         false,
         {{u"KOD"_s, u"CZ"_s}, {u"NAZEV"_s, u"Česko"_s}},
         [](FakeData& d, FakeView&) { d.failSave = u"ORA-00001 unique"_s; },
         u"Nepovedlo se uložit záznam: ORA-00001 unique"_s,
         u"-1"_s},
    };
    for (const OkCase& k : cases) {
        SCOPED_TRACE(k.name);
        FakeView view;
        FakeData data;
        // OBOR gets its full set of columns even where the case leaves some empty, so that a
        // required but blank column exists in the row.
        data.cols = k.list == u"OBOR" ? oborCols : QStringList{u"KOD"_s, u"NAZEV"_s};
        for (const auto& [column, value] : k.row)
            if (!data.cols.contains(column))
                data.cols << column;
        // The only code that exists is the language "cze", which lets one OBOR case pass and the
        // one with "xxx" fail.
        data.existing = {u"JAZYK:cze"_s};
        TNumEditController c(view, data);
        // A new row is requested without a code; for an existing one it comes from the case.
        TCodeRecordRequest r = Request(k.list, k.isNew ? QString() : k.row.at(u"KOD"_s), k.isNew);
        r.odkaz = {u"STAT.KOD"_s};
        r.odkazCol = {u"STAT"_s};
        ASSERT_TRUE(c.Prepare(r, Session()));
        // Filled again after Prepare, because opening a new row clears it and puts presets in.
        for (const auto& [column, value] : k.row)
            data.row[column] = value;
        k.tune(data, view);
        c.BokClick();
        // The OK click only decides and the close query carries the verdict: false keeps the
        // window open after a refusal.
        const bool closes = c.FormCloseQuery();
        if (k.message.isEmpty())
            EXPECT_TRUE(view.messages.isEmpty()) << view.messages.join(u'|').toStdString();
        else
            EXPECT_EQ(view.messages, QStringList{k.message});
        // Finish runs only when the window may close, in the order of the real window; calling it
        // after a refusal would skip the decision.
        const QString result = closes ? c.Finish(true) : u"-1"_s;
        EXPECT_EQ(result, k.result);
        // Asking once resets the refusal. Otherwise a user could not leave the window after one
        // failed OK.
        EXPECT_TRUE(c.FormCloseQuery());  // the flag is set again for the next attempt
    }
}

TEST(NumEditFlow, TheOborCodeOfTheFacultyIsCheckedInBothHalves)
{
    FakeView view;
    FakeData data;
    data.cols = {u"KOD"_s, u"NAZEV"_s};
    data.existing = {u"KATEDRA:ABC1"_s};
    TNumEditController c(view, data);
    TCodeRecordRequest r = Request(u"OBOR"_s, {}, true);
    // The two-part code is used for this faculty; the request is otherwise an ordinary new OBOR
    // row.
    r.editFaculty = u"11210"_s;
    ASSERT_TRUE(c.Prepare(r, Session()));
    // The code is upper-cased and cut after six characters into "ABC1" and "XYZ". Only the first
    // exists in KATEDRA, so the message is about the second half.
    data.row = {{u"KOD"_s, u"abc1  xyz"_s}, {u"NAZEV"_s, u"Obor"_s}};
    c.BokClick();
    EXPECT_FALSE(c.FormCloseQuery());
    EXPECT_EQ(view.messages,
              QStringList{u"Druhá část kódu oboru \"XYZ\" není v číselníku Půlobor."_s});
    EXPECT_EQ(view.focused.last(), u"KOD"_s);
    // Adding the second half is the only change, so the acceptance below follows from it alone.
    data.existing << u"KATEDRA:XYZ"_s;
    view.messages.clear();
    c.BokClick();
    EXPECT_TRUE(c.FormCloseQuery());
    EXPECT_TRUE(view.messages.isEmpty());
    // The halves are cut only for the check: the returned code keeps the two blanks between them.
    EXPECT_EQ(c.Finish(true), u"ABC1  XYZ"_s);
}

TEST(NumEditFlow, SavingStampsWhoAndWhenAndTheEmailIsChecked)
{
    FakeView view;
    FakeData data;
    data.cols = {u"KOD"_s, u"NAZEV"_s, u"EMAIL"_s, u"KDO"_s, u"DT"_s};
    data.row = {{u"KOD"_s, u"R1"_s}, {u"NAZEV"_s, u"Referentka"_s}, {u"EMAIL"_s, u"a@b.cz"_s}};
    TNumEditController c(view, data);
    TCodeRecordRequest r = Request(u"REFERENT"_s, u"R1"_s, false);
    r.faculty = u"11110"_s;
    r.parSloupce = {u"KOD"_s, u"EMAIL"_s};
    r.parNazvy = {u"Kód"_s, u"E-mail"_s};
    ASSERT_TRUE(c.Prepare(r, Session()));
    // The address is refused first, to show that the row is not saved before the check has passed.
    view.emailOk = false;
    c.BokClick();
    EXPECT_FALSE(c.FormCloseQuery());
    // EMAIL is slot 1 because the other columns of the row take none; the caption comes from the
    // request, and so does the faculty.
    EXPECT_EQ(view.emailChecked, QStringList{u"1 E-mail 11110"_s});
    EXPECT_FALSE(data.saved);
    view.emailOk = true;
    c.BokClick();
    EXPECT_TRUE(c.FormCloseQuery());
    EXPECT_TRUE(data.saved);
    // Who and when are written by the accepted OK, from the session's login and its fixed clock.
    EXPECT_EQ(data.value(u"KDO"_s), u"REFERENTKA"_s);
    EXPECT_EQ(data.value(u"DT"_s), u"04.05.2026 10:00:00"_s);
    EXPECT_EQ(c.Finish(true), u"R1"_s);
    // The bindings are released once, although OK was pressed twice, because only Finish lets them
    // go.
    EXPECT_EQ(view.released, 1);
}

TEST(NumEditFlow, NavratDropsTheRow)
{
    FakeView view;
    FakeData data;
    data.cols = {u"KOD"_s, u"NAZEV"_s};
    TNumEditController c(view, data);
    view.onShow = [&] {
        // Filled while the window is open, since inserting the new row has already emptied it.
        data.row = {{u"KOD"_s, u"NEW"_s}, {u"NAZEV"_s, u"Nový"_s}};
        c.BCancelClick();
        return false;
    };
    EXPECT_EQ(c.EditCodeRecord(Request(u"ZEME"_s, {}, true), Session()), u"-1"_s);
    // The row has to be cancelled and not just left, or the pending insert would stay open.
    EXPECT_TRUE(data.cancelled);
    EXPECT_FALSE(data.saved);
}

TEST(NumEditFlow, TheDeanFromTheSignatoryPickerWithTheSexFlagBothWays)
{
    struct Case {
        const char* pohl;
        const char* before;
        const char* after;
    };
    // "M" sets the flag to "N" and "F" sets it to "A". Without a sex the old value stays, which is
    // why the last case starts from "A" and ends with it.
    const Case cases[] = {{"M", "A", "N"}, {"F", "N", "A"}, {"F", "A", "A"}, {"", "A", "A"}};
    for (const Case& k : cases) {
        FakeView view;
        FakeData data;
        data.cols = {u"KOD"_s,         u"NAZEV"_s,   u"DEKAN"_s,     u"DEKANTITUL"_s,
                     u"ADEKANTITUL"_s, u"IDDEKAN"_s, u"DEKANPOHL"_s, u"IDPRODEKAN"_s};
        // The row exists already, so Prepare does not clear it and the old flag is still there
        // when the dean is picked.
        data.row = {{u"KOD"_s, u"11110"_s}, {u"DEKANPOHL"_s, QString::fromLatin1(k.before)}};
        TNumEditController c(view, data);
        TNumEditSession s = Session();
        QString askedFaculty;
        QChar askedKind;
        // The picker is replaced by a function that notes its arguments and fills the global
        // result, so the controller finds the choice where it expects it.
        s.pickSignatory = [&](const QString& f, QChar kind) {
            askedFaculty = f;
            askedKind = kind;
            ChosenSignatory = {
                u"prof. Jan Novák, CSc."_s, u"děkan"_s, u"Dean"_s, u"1"_s, u"4711"_s, {}, {},
                QString::fromLatin1(k.pohl)};
            return true;
        };
        ASSERT_TRUE(c.Prepare(Request(u"FAK"_s, u"11110"_s, false), s));
        // The two id columns get buttons 1 and 2, and clicking 1 below picks the dean.
        EXPECT_EQ(view.deanButtons[c.SlotOf(u"IDDEKAN"_s)], 1);
        EXPECT_EQ(view.deanButtons[c.SlotOf(u"IDPRODEKAN"_s)], 2);
        c.t01Click(1);
        // The session's faculty is the whole institution, so the faculty asked for is the code of
        // the edited row, 11110, and not 11000.
        EXPECT_EQ(askedFaculty, u"11110"_s);  // the row's faculty at the institution
        // Kind '1' restricts the picker to deans.
        EXPECT_EQ(askedKind, u'1');
        EXPECT_EQ(data.value(u"DEKAN"_s), u"prof. Jan Novák, CSc."_s);
        EXPECT_EQ(data.value(u"DEKANTITUL"_s), u"děkan"_s);
        EXPECT_EQ(data.value(u"ADEKANTITUL"_s), u"Dean"_s);
        EXPECT_EQ(data.value(u"IDDEKAN"_s), u"4711"_s);
        EXPECT_EQ(data.value(u"DEKANPOHL"_s), QString::fromLatin1(k.after)) << k.pohl;
        // No button has the number 7, so the click leaves the row alone and ends in a message.
        c.t01Click(7);
        EXPECT_EQ(view.messages, QStringList{u"Chyba při načítání ???: Nespecifikovaná akce"_s});
    }
    // The chosen person is global; it is emptied so that a later test does not find this one.
    ChosenSignatory = {};
}

}  // namespace
