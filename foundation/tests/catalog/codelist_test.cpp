// The code-list service on lists held in memory: the cached answers, the column rules, the
// predicates and the refusals that never reach the database (no session exists in these tests, so
// any answer that needed a statement fails).

#include "foundation/catalog/_Num.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_SessionGlobals.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

// One row of a cached list. Its fields are in the order in which AddRow takes them, with the
// validity letter before the name.
struct Row {
    QString code, validity, name, english;
};

// Builds the global catalogue by hand in place of a load from the database. The lists are globals,
// so SetUp clears what an earlier test left and TearDown clears them again.
class CachedLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppKind = u'K';
        LogFileName = dir.filePath(u"lumo.log"_s);
        CurrentFaculty.clear();
        MultiFaculty = false;
        CloseSession();
        // CloseSession leaves both values at -2, the mark of an unloaded catalogue. Set
        // afterwards, -1 stands for a catalogue that is loaded but still empty.
        LastCachedCodeList = -1;
        LastOnDemandCodeList = -1;
        // SPLNIL first: the first list of the catalogue must count like the others.
        addCached(u"SPLNIL"_s, {{u"S"_s, u"0"_s, u"SPLNIL"_s, u"FULFILLED"_s},
                                {u"N"_s, u"0"_s, u"NESPLNIL"_s, QString()},
                                {u"X"_s, u"1"_s, u"staré"_s, u"old"_s},
                                {u"Z"_s, u"2"_s, u"zrušené"_s, u"cancelled"_s}});
        addCached(u"FAK"_s, {{u"11110"_s, u"0"_s, u"Fakulta 1"_s, u"Faculty 1"_s}});
        addCached(u"TYPJ"_s, {{u"A"_s, u"0"_s, u"a"_s, u"a"_s}}, true);
        addCached(u"MISTN"_s, {{u"M1"_s, u"0"_s, u"Učebna"_s, u"Room"_s}}, false, true);
        // A list looked up by query needs its name, caption and record at the same index. The
        // record stays empty, because its rows would come from the database.
        OnDemandCodeListNames << u"BUDOVA"_s;
        OnDemandCodeListCaptions << u"Budovy"_s;
        OnDemandCodeLists.push_back({});
    }
    void TearDown() override
    {
        CloseSession();
        LogFileName.clear();
        AppKind = u' ';
        CurrentFaculty.clear();
    }

    // Appends one list to the cached part of the catalogue. Name, caption and record are added
    // together so that their indexes agree.
    static void addCached(const QString& name, const QList<Row>& rows, bool jType = false,
                          bool hasFaculty = false)
    {
        CachedCodeList rec;
        rec.HasFaculty = hasFaculty;
        for (const Row& r : rows)
            rec.AddRow(r.code, r.validity, r.name, r.english);
        CachedCodeListNames << name;
        CachedCodeListCaptions << name.toLower();
        CachedCodeLists.push_back(rec);
        // After CloseSession the text is a single asterisk, so appending TYPJ and an asterisk
        // gives *TYPJ*.
        if (jType)
            JTypeCodeLists += name + u'*';
        LastCachedCodeList = static_cast<int>(CachedCodeLists.size()) - 1;
    }

    // Returns the messages without the first tab-separated field of each line. Lines end in CR LF.
    // A log file that does not exist gives an empty list, so tests can check for silence without
    // creating one.
    QStringList log() const
    {
        QFile f(LogFileName);
        QStringList out;
        if (f.open(QIODevice::ReadOnly))
            for (const QString& l :
                 QString::fromUtf8(f.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts))
                out << l.section(u'\t', 1);
        return out;
    }

    QTemporaryDir dir;
};

TEST(CodeListColumnsRule, KeyNameAndEnglishColumnPerList)
{
    // List names are matched in any case but as a whole: RN_MISTNOSTPOZN begins like RN_MISTNOST
    // and still gets the ordinary columns.
    const struct {
        QString list;
        CodeListColumnNames cols;
    } cases[] = {
        {u"SPLNIL"_s, {u"Kod"_s, u"Nazev"_s, u"ANazev"_s}},
        {u"AKRFDOPARAM"_s, {u"AFID"_s, u"Nazev"_s, u"ANazev"_s}},
        {u"akrfdoparam"_s, {u"AFID"_s, u"Nazev"_s, u"ANazev"_s}},
        {u"RN_MISTNOST"_s, {u"Kod"_s, u"Zkratka"_s, u"ANazevMistn"_s}},
        {u"Rn_Mistnost"_s, {u"Kod"_s, u"Zkratka"_s, u"ANazevMistn"_s}},
        {u"RN_MISTNOSTPOZN"_s, {u"Kod"_s, u"Nazev"_s, u"ANazev"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list.toStdString());
        const CodeListColumnNames got = CodeListColumns(c.list);
        EXPECT_EQ(got.key, c.cols.key);
        EXPECT_EQ(got.name, c.cols.name);
        EXPECT_EQ(got.english, c.cols.english);
    }
}

TEST(ExpiryRule, OneConditionServesTheLettersAndTheLookups)
{
    // The comparison is strict and against the start of the day, so a DDO of today at 0:00 is not
    // yet expired.
    EXPECT_EQ(ExpiredCondition(), u"DDO < TRUNC(SYSDATE)"_s);
    // The letter expression has to contain this very text. A second wording of the rule could make
    // letters and lookups disagree.
    EXPECT_TRUE(ValidityLetterExpression().contains(ExpiredCondition()));
}

TEST_F(CachedLists, NamesComeFromTheCache)
{
    const struct {
        QString list, code, czech, english;
    } cases[] = {
        {u"SPLNIL"_s, u"S"_s, u"SPLNIL"_s, u"FULFILLED"_s},
        {u"splnil"_s, u"S"_s, u"SPLNIL"_s, u"FULFILLED"_s},   // list names in any case
        {u"SPLNIL"_s, u"N"_s, u"NESPLNIL"_s, u"NESPLNIL"_s},  // no English name: the Czech one
        {u"SPLNIL"_s, u"s"_s, u"??? s"_s, u"??? s"_s},        // codes are case-sensitive
        {u"SPLNIL"_s, u"Q"_s, u"??? Q"_s, u"??? Q"_s},
        {u"SPLNIL"_s, QString(), QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.list + u'/' + c.code).toStdString());
        EXPECT_EQ(CodeText(c.list, c.code), c.czech);
        EXPECT_EQ(CodeTextEnglish(c.list, c.code), c.english);
    }
    // Unknown codes are answered with question marks but not logged. Only an unknown list is.
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(CachedLists, AListOutsideTheCatalogueHasNoNameAndIsReported)
{
    EXPECT_EQ(CodeText(u"NEZNAMY"_s, u"A"_s), QString());
    EXPECT_EQ(CodeTextEnglish(u"neznamy"_s, u"A"_s), QString());
    // The second call passed the name in lower case, yet both lines show it in capitals.
    EXPECT_EQ(log(),
              (QStringList{u"Neexistuje číselník: NEZNAMY"_s, u"Neexistuje číselník: NEZNAMY"_s}));
}

TEST_F(CachedLists, TheOneCharacterCodeAtAPosition)
{
    // Positions count from 1: S, N and then Q, which is no code of the list. Positions 0 and 4 lie
    // outside the text and give an empty answer, not question marks.
    const QString text = u"SNQ"_s;
    EXPECT_EQ(CodeTextOfCharAt(text, u"SPLNIL"_s, 1, false), u"SPLNIL"_s);
    EXPECT_EQ(CodeTextOfCharAt(text, u"SPLNIL"_s, 1, true), u"FULFILLED"_s);
    EXPECT_EQ(CodeTextOfCharAt(text, u"SPLNIL"_s, 2, true), u"NESPLNIL"_s);
    EXPECT_EQ(CodeTextOfCharAt(text, u"SPLNIL"_s, 3, false), u"??? Q"_s);
    EXPECT_EQ(CodeTextOfCharAt(text, u"SPLNIL"_s, 0, false), QString());
    EXPECT_EQ(CodeTextOfCharAt(text, u"SPLNIL"_s, 4, false), QString());
    EXPECT_EQ(CodeTextOfCharAt(QString(), u"SPLNIL"_s, 1, false), QString());
}

TEST_F(CachedLists, ValidityLettersFromTheCacheWithAndWithoutACombo)
{
    // The first four items follow the rows of SPLNIL and the fifth has no row behind it. value()
    // returns an empty string for an index outside the list.
    const QStringList items{u"SPLNIL"_s, u"NESPLNIL"_s, u"staré"_s, u"zrušené"_s, QString()};
    const ComboItemText splnilCombo = [&](int i) { return items.value(i); };
    const QStringList facultyItems{u"Fakulta 1"_s, u"Celá VŠ"_s, u"??? 9"_s};
    const ComboItemText facultyCombo = [&](int i) { return facultyItems.value(i); };
    // Without a combo the code is looked up and the index -1 has no effect. With a combo the
    // selected item decides: index 3 is the row Z, so the letter is 2 although the code S alone
    // would give 0. For FAK, which has one row, the item Celá VŠ counts as valid and any other
    // extra item gives 9.
    const struct {
        const char* what;
        QString list, code;
        ComboItemText combo;
        int index;
        QString letter;
    } cases[] = {
        {"code's row", u"SPLNIL"_s, u"S"_s, {}, -1, u"0"_s},
        {"expired row", u"SPLNIL"_s, u"X"_s, {}, -1, u"1"_s},
        {"invalid row", u"SPLNIL"_s, u"Z"_s, {}, -1, u"2"_s},
        {"not in the cache", u"SPLNIL"_s, u"Q"_s, {}, -1, u"9"_s},
        {"combo row", u"SPLNIL"_s, QString(), splnilCombo, 2, u"1"_s},
        {"combo row wins over the code", u"SPLNIL"_s, u"S"_s, splnilCombo, 3, u"2"_s},
        {"combo item beyond the rows", u"SPLNIL"_s, QString(), splnilCombo, 4, u"9"_s},
        {"combo without a selection", u"SPLNIL"_s, u"S"_s, splnilCombo, -1, u"9"_s},
        {"whole institution of FAK", u"FAK"_s, QString(), facultyCombo, 1, u"0"_s},
        {"other extra item of FAK", u"FAK"_s, QString(), facultyCombo, 2, u"9"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CodeValidity(c.list, c.code, c.combo, c.index), c.letter);
    }
}

TEST_F(CachedLists, ExistenceFromTheCacheOnlyWhenNothingNeedsTheDatabase)
{
    // An empty code exists by default and does not when the sixth argument is set.
    EXPECT_TRUE(CodeExists(u"SPLNIL"_s, QString()));
    EXPECT_FALSE(CodeExists(u"SPLNIL"_s, QString(), {}, {}, {}, true));
    EXPECT_TRUE(CodeExists(u"SPLNIL"_s, u"Z"_s));  // validity plays no part
    // X has expired, but a cached list answers from memory and ignores the date.
    EXPECT_TRUE(CodeExists(u"SPLNIL"_s, u"X"_s, {}, {}, QDateTime::currentDateTime()));
    EXPECT_FALSE(CodeExists(u"SPLNIL"_s, u"s"_s));
    EXPECT_FALSE(
        CodeExists(u"SPLNIL"_s, u"S%"_s, {}, {}, {}, false, true));  // no pattern in memory
    // A faculty on a list without FAKULTA is no reason to ask.
    EXPECT_TRUE(CodeExists(u"SPLNIL"_s, u"S"_s, u"11110"_s));
    // MISTN is kept per faculty, so a real faculty would need the table. Blanks alone count as no
    // faculty.
    EXPECT_TRUE(CodeExists(u"MISTN"_s, u"M1"_s, u"   "_s));
    EXPECT_TRUE(log().isEmpty());
    // These need a statement; without a session it fails and says so.
    EXPECT_FALSE(CodeExists(u"MISTN"_s, u"M1"_s, u"11110"_s, {}, {}, false, false, true));
    EXPECT_FALSE(CodeExists(u"SPLNIL"_s, u"S"_s, {}, u"1=1"_s, {}, false, false, true));
    // MISTN is asked by statement although MultiFaculty is false: a faculty given for such a list
    // is enough to leave the cache.
    EXPECT_EQ(log(),
              (QStringList{u"Nepřístupný číselník: MISTN"_s, u"Nepřístupný číselník: SPLNIL"_s}));
}

TEST_F(CachedLists, FacultyLookupsServeOnlyListsLookedUpByQuery)
{
    // SPLNIL is in the catalogue, but as a cached list. Both functions search only the lists
    // looked up by query and report it as unknown.
    EXPECT_EQ(CodeTextOfFaculty(u"SPLNIL"_s, u"11110"_s, u"S"_s), QString());
    EXPECT_EQ(CodeByAbbreviation(u"SPLNIL"_s, u"11110"_s, u"S"_s), QString());
    EXPECT_EQ(log(),
              (QStringList{u"Neexistuje číselník: SPLNIL"_s, u"Neexistuje číselník: SPLNIL"_s}));
    // The empty answers of a list looked up by query need no statement.
    EXPECT_EQ(CodeTextOfFaculty(u"BUDOVA"_s, u"11110"_s, QString()), QString());
    EXPECT_EQ(CodeByAbbreviation(u"BUDOVA"_s, u"11110"_s, u"  "_s), QString());
    // Still the two lines from before, so the empty answers were neither refused nor reported.
    EXPECT_EQ(log().size(), 2);
}

TEST_F(CachedLists, Predicates)
{
    EXPECT_TRUE(IsKnownCodeList(u"SPLNIL"_s));
    EXPECT_TRUE(IsKnownCodeList(u"splnil"_s));
    EXPECT_TRUE(IsKnownCodeList(u"BUDOVA"_s));
    EXPECT_FALSE(IsKnownCodeList(u"STAV"_s));
    // A plain cached list is cached and not of the j type, so TYPJ fails although its rows are in
    // memory.
    EXPECT_TRUE(IsPlainCachedList(u"SPLNIL"_s));
    EXPECT_FALSE(IsPlainCachedList(u"TYPJ"_s));
    EXPECT_FALSE(IsPlainCachedList(u"BUDOVA"_s));
    EXPECT_EQ(JTypeCodeLists, u"*TYPJ*"_s);
    EXPECT_TRUE(CodeListHasFaculty(u"MISTN"_s));
    EXPECT_FALSE(CodeListHasFaculty(u"SPLNIL"_s));
    EXPECT_FALSE(IsInumCodeList(u"MISTN"_s));

    // With 11410 as the current faculty, BUDOVA and MISTN are shared by all faculties. RN_MISTNOST
    // is not, although it holds rooms too.
    CurrentFaculty = u"11410"_s;
    EXPECT_TRUE(IsSharedRoomList(u"BUDOVA"_s));
    EXPECT_TRUE(IsSharedRoomList(u"MISTN"_s));
    EXPECT_FALSE(IsSharedRoomList(u"mistn"_s));  // compared as given
    EXPECT_FALSE(IsSharedRoomList(u"RN_MISTNOST"_s));
    CurrentFaculty = u"11110"_s;
    EXPECT_FALSE(IsSharedRoomList(u"BUDOVA"_s));
}

TEST_F(CachedLists, CloseSessionForgetsTheCatalogueAndTheSession)
{
    int formsClosed = 0;
    // The callback counts its call and then throws. CloseSession has to absorb the exception and
    // still clear everything checked below.
    CloseCodeListForms = [&] {
        ++formsClosed;
        throw std::runtime_error("a form that is already gone");
    };
    SessionInitialized = true;
    InstallFacultyParams(TFacultyParamsList{});
    // Checked before closing, so that the null pointer afterwards shows the parameters were
    // dropped and not merely never installed.
    ASSERT_NE(FacultyParamsList(), nullptr);

    CloseSession();
    // The callback refers to a local variable of this test, and TearDown calls CloseSession again
    // after that variable is gone. It has to be removed here.
    CloseCodeListForms = nullptr;

    EXPECT_EQ(formsClosed, 1);
    EXPECT_FALSE(SessionInitialized);
    EXPECT_EQ(FacultyParamsList(), nullptr);
    EXPECT_TRUE(CachedCodeLists.empty());
    EXPECT_TRUE(CachedCodeListNames.isEmpty());
    EXPECT_TRUE(CachedCodeListCaptions.isEmpty());
    EXPECT_TRUE(OnDemandCodeLists.empty());
    EXPECT_TRUE(OnDemandCodeListNames.isEmpty());
    EXPECT_EQ(LastCachedCodeList, -2);
    EXPECT_EQ(LastOnDemandCodeList, -2);
    // The empty state is one asterisk and not an empty text, so the first name added is enclosed
    // on both sides.
    EXPECT_EQ(JTypeCodeLists, u"*"_s);
    EXPECT_FALSE(IsKnownCodeList(u"SPLNIL"_s));
}

}  // namespace
