// Session records and the settings memos: the client description, what the login and logout
// records send and when, the counted sections of the memos and their failures.

#include "foundation/params/_params.h"
#include "foundation/session/_SessionRec.h"

#include <gtest/gtest.h>

#include <optional>

#include <stdexcept>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

// --- client description --------------------------------------------------------------------------

TEST(ClientDescription, WorkstationWithTwoMonitors)
{
    // The text is put together from the fields in a fixed order: W for a workstation, 64 for the
    // bits, version 6.1.7601, service pack 1.0 and x64. Each monitor then adds its number, counted
    // from 0, and its size, so the second one appears as `M1:1280x1024`.
    plat::OsVersion os;
    os.workstation = true;
    os.is64 = true;
    os.major = 6;
    os.minor = 1;
    os.build = 7601;
    os.servicePackMajor = 1;
    os.servicePackMinor = 0;
    EXPECT_EQ(ClientDescriptionOf(os, {QSize(1920, 1080), QSize(1280, 1024)}),
              u" @W64:6.1.7601SP1.0x64M0:1920x1080M1:1280x1024"_s);
}

TEST(ClientDescription, ServerWithout64BitsOrMonitors)
{
    // The fields that are not set here count as well: the defaults give S for a server, 32 and x86
    // for the bits and 0 for the minor service pack. Without monitors the text ends after the
    // architecture.
    plat::OsVersion os;
    os.major = 5;
    os.minor = 2;
    os.build = 3790;
    os.servicePackMajor = 2;
    EXPECT_EQ(ClientDescriptionOf(os, {}), u" @S32:5.2.3790SP2.0x86"_s);
}

TEST(ClientDescription, ThisWorkstationsDescriptionHasTheSameShape)
{
    // The real values differ from machine to machine, so only the parts that do not depend on it
    // are checked.
    const QString d = ClientDescription();
    ASSERT_FALSE(d.isEmpty());
    // The leading blank separates the description from the program key, which the login record
    // puts directly in front of it.
    EXPECT_TRUE(d.startsWith(u" @"_s));
    EXPECT_TRUE(d.contains(u"SP"_s));
    EXPECT_EQ(ProgramKey(), u"QuoLuMoExe"_s);
}

// --- session records -----------------------------------------------------------------------------

TEST(SessionRecordTexts, ActingPerson)
{
    struct Case {
        bool personalIdSessions;
        QString oidos;
        QString expected;
    };
    // The personal id is used only if the setting is on and the id is not empty. In the other
    // cases the login name stands in, so the record always has a person here.
    const Case cases[] = {
        {true, u"12345"_s, u"12345"_s},
        {true, QString(), u"NOVAK"_s},  // no personal id: the login
        {false, u"12345"_s, u"NOVAK"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ActingPerson(c.personalIdSessions, c.oidos, u"NOVAK"_s), c.expected);
}

// The texts travel as bound parameters and the SQL holds just their names. That is why the quote
// in O'NEIL is neither doubled nor visible in the statement.
TEST(SessionRecordTexts, TheBlocksBindTheirTexts)
{
    const SessionStatement login =
        SessionLoginStatement(u"O'NEIL"_s, u"QuoLuMoExe @W64"_s, u"17.00.0.1"_s);
    EXPECT_EQ(login.sql,
              u"BEGIN\n    ASERP_SESSION_LOGIN_UZIV(:pPerson, :pClient, :pVersion);\nEND;"_s);
    EXPECT_FALSE(login.sql.contains(u"NEIL"_s)) << "values never become SQL text";
    // The order is part of the check. The test of the global records below reads the person,
    // client and version by the positions 0, 1 and 2.
    EXPECT_EQ(login.params, (QList<QPair<QString, QString>>{{u"pPerson"_s, u"O'NEIL"_s},
                                                            {u"pClient"_s, u"QuoLuMoExe @W64"_s},
                                                            {u"pVersion"_s, u"17.00.0.1"_s}}));
    EXPECT_EQ(SessionLogoutStatement().sql, u"BEGIN\n    ASP_SESSION_LOGOUT_DB;\nEND;"_s);
    EXPECT_TRUE(SessionLogoutStatement().params.isEmpty());
}

class SessionRecordQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        records.setExecutor(
            [this](const SessionStatement& s) {
                // The second line of the block is the call itself, so `BEGIN\n
                // ASP_SESSION_LOGOUT_DB;\nEND;` is noted as `ASP_SESSION_LOGOUT_DB;`. It is noted
                // before the failure below, which makes a failed attempt count as sent.
                sent << s.sql.section(u'\n', 1, 1).trimmed();
                if (failNext) {
                    // The flag is cleared before the throw, so exactly one statement fails and the
                    // next goes through.
                    failNext = false;
                    throw std::runtime_error("ORA-06550");
                }
            },
            [this] { return connected; });
    }

    TSessionRecords records;
    QStringList sent;
    bool connected = true;
    bool failNext = false;
};

// These are the call lines as the executor of the fixture notes them, trimmed and with the
// semicolon.
const QString kLoginCall = u"ASERP_SESSION_LOGIN_UZIV(:pPerson, :pClient, :pVersion);"_s;
const QString kLogoutCall = u"ASP_SESSION_LOGOUT_DB;"_s;

// The logout statement exists only once a login has been recorded. Until then there is nothing to
// send, even though the session is open.
TEST_F(SessionRecordQuery, LogoutBeforeAnyLoginSendsNothing)
{
    records.LogSessionLogout();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(records.statement().isEmpty());
}

// Sending the logout does not use it up: the second call sends it again without a new login.
TEST_F(SessionRecordQuery, EveryLogoutAfterALoginIsSent)
{
    records.LogSessionLogin(u"NOVAK"_s, u"c"_s, u"v"_s);
    records.LogSessionLogout();
    records.LogSessionLogout();
    EXPECT_EQ(sent, QStringList({kLoginCall, kLogoutCall, kLogoutCall}));
}

// The logout is remembered even though the login record failed. The exception stays inside, so a
// failed record does not stop the caller from signing in.
TEST_F(SessionRecordQuery, AFailedLoginRecordStillGetsItsLogout)
{
    failNext = true;
    EXPECT_NO_THROW(records.LogSessionLogin(u"NOVAK"_s, u"c"_s, u"v"_s));
    EXPECT_NO_THROW(records.LogSessionLogout());
    EXPECT_EQ(sent, QStringList({kLoginCall, kLogoutCall}));
}

// A failed logout is neither passed on to the caller nor tried again, so the list holds one
// attempt.
TEST_F(SessionRecordQuery, AFailedLogoutIsIgnored)
{
    records.LogSessionLogin(u"NOVAK"_s, u"c"_s, u"v"_s);
    failNext = true;
    EXPECT_NO_THROW(records.LogSessionLogout());
    EXPECT_EQ(sent, QStringList({kLoginCall, kLogoutCall}));
}

// A logout on a closed session is dropped, not queued. The statement itself is kept, so a further
// call after the reconnect sends it, and the list then holds one logout and not two.
TEST_F(SessionRecordQuery, NothingIsSentOnAClosedSession)
{
    records.LogSessionLogin(u"NOVAK"_s, u"c"_s, u"v"_s);
    connected = false;
    records.LogSessionLogout();
    EXPECT_EQ(sent, QStringList({kLoginCall}));
    connected = true;
    records.LogSessionLogout();
    EXPECT_EQ(sent, QStringList({kLoginCall, kLogoutCall}));
}

// This goes through the global records and the global settings, as the program does. The first
// login finds no personal id and names NOVAK, the second names 900123, and the logout comes third.
TEST(SessionRecordGlobals, TheLoginRecordNamesTheActingPersonAndTheProgram)
{
    QList<SessionStatement> sent;
    // The records are shared by the whole test program, so a statement remembered by an earlier
    // test is dropped first.
    SessionRecords().reset();
    // The function refers to the local list, so it must be taken out again before this test
    // returns.
    SessionRecords().setExecutor([&](const SessionStatement& s) { sent << s; },
                                 [] { return true; });
    LoginUser = u"NOVAK"_s;
    ProgramVersion = u"17.00.0.1"_s;

    PersonalIdSessions = true;
    UserOidos.clear();
    LogSessionLogin();
    UserOidos = u"900123"_s;
    LogSessionLogin();
    LogSessionLogout();

    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].params.value(0).second, u"NOVAK"_s);
    EXPECT_EQ(sent[1].params.value(0).second, u"900123"_s);
    EXPECT_TRUE(sent[0].params.value(1).second.startsWith(u"QuoLuMoExe @"_s));
    EXPECT_EQ(sent[0].params.value(2).second, u"17.00.0.1"_s);
    EXPECT_EQ(sent[2], SessionLogoutStatement());

    SessionRecords().reset();
    // Without this the global records would keep a reference to a list that no longer exists.
    SessionRecords().setExecutor({}, {});
    PersonalIdSessions = false;
    UserOidos.clear();
    LoginUser.clear();
}

// --- memos ---------------------------------------------------------------------------------------

TEST(MemoLines, SplitsLikeATextList)
{
    struct Case {
        QString text;
        QStringList lines;
    };
    // \r\n, \n and a lone \r each end a line. A line end at the very end of the text opens no
    // further line, so `a\r\n` is one line and `\r\n` alone is one empty line, while an empty text
    // has none.
    const Case cases[] = {
        {QString(), {}},
        {u"a"_s, {u"a"_s}},
        {u"a\r\nb"_s, {u"a"_s, u"b"_s}},
        {u"a\r\n"_s, {u"a"_s}},
        {u"a\n\nb"_s, {u"a"_s, QString(), u"b"_s}},
        {u"a\rb\n"_s, {u"a"_s, u"b"_s}},
        {u"\r\n"_s, {QString()}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MemoLines(c.text), c.lines) << c.text.toStdString();
}

TEST(CountedLines, Sections)
{
    struct Case {
        const char* name;
        QStringList memo;
        int start;
        bool ok;
        QStringList target;
        int end;
    };
    // A section is a count line followed by that many lines, and the index ends on the count of
    // the next section: from 0 with a count of 2 it moves to 3. A count that is negative or no
    // number is taken as 0. Starting at or past the end succeeds without moving the index. Only a
    // section with fewer lines than announced fails; it keeps the lines it found and leaves the
    // index at the end of the memo.
    const Case cases[] = {
        {"TwoLines", {u"2"_s, u"a"_s, u"b"_s, u"1"_s}, 0, true, {u"a"_s, u"b"_s}, 3},
        {"Zero", {u"0"_s, u"x"_s}, 0, true, {}, 1},
        {"NotANumberCountsAsZero", {u"abc"_s, u"1"_s, u"x"_s}, 0, true, {}, 1},
        {"Negative", {u"-2"_s, u"x"_s}, 0, true, {}, 1},
        {"AtTheEnd", {u"1"_s, u"a"_s}, 2, true, {}, 2},
        {"PastTheEnd", {u"1"_s}, 5, true, {}, 5},
        {"EmptyMemo", {}, 0, true, {}, 0},
        {"EndsEarly", {u"3"_s, u"a"_s}, 0, false, {u"a"_s}, 2},
        {"LaterSection", {u"1"_s, u"a"_s, u"2"_s, u"b"_s, u"c"_s}, 2, true, {u"b"_s, u"c"_s}, 5},
    };
    for (const Case& c : cases) {
        // The index goes in as the start of the section and comes back as its end, so each case
        // needs its own copy.
        int index = c.start;
        QStringList target;
        EXPECT_EQ(ReadCountedLines(c.memo, index, target), c.ok) << c.name;
        EXPECT_EQ(target, c.target) << c.name;
        EXPECT_EQ(index, c.end) << c.name;
    }
}

// Lines already in the target stay in front of the new ones. A caller that wants the section alone
// has to pass an empty list.
TEST(CountedLines, AppendsToTheTarget)
{
    QStringList target{u"kept"_s};
    int index = 0;
    ASSERT_TRUE(ReadCountedLines({u"1"_s, u"new"_s}, index, target));
    EXPECT_EQ(target, QStringList({u"kept"_s, u"new"_s}));
}

// A memo of the given sections, each a count line and its lines.
QStringList Memo(const QList<QStringList>& sections)
{
    QStringList memo;
    for (const QStringList& s : sections)
        memo << QString::number(s.size()) << s;
    return memo;
}

TEST(UserSettingsMemos, AllSectionsInPlace)
{
    // Sections are told apart by their position alone. In the user's memo the first is the
    // notepad, the second the SQL blocks and the fifth the vault settings; the third and fourth
    // are only read past. Of the three vault lines here the first two are used.
    const QStringList user = Memo({{u"poznámka 1"_s, u"poznámka 2"_s},
                                   {u"blok"_s},
                                   {u"x"_s},
                                   {},
                                   {u"vault-1"_s, u"vault-2"_s, u"vault-3"_s}});
    // In the role's memo the bookmarks are the second section. The first has to be read past to
    // find them.
    const QStringList role = Memo({{u"skipped"_s}, {u"STUD 42"_s, u"ZKOUS 7"_s}, {u"a"_s}});

    const UserSettings s = ReadUserSettings(user, role);

    EXPECT_EQ(s.notepad, QStringList({u"poznámka 1"_s, u"poznámka 2"_s}));
    EXPECT_EQ(s.sqlBlocks, QStringList({u"blok"_s}));
    EXPECT_EQ(s.vaultSetting1, u"vault-1"_s);
    EXPECT_EQ(s.vaultSetting2, u"vault-2"_s);
    EXPECT_EQ(s.bookmarks, QStringList({u"STUD 42"_s, u"ZKOUS 7"_s}));
    EXPECT_TRUE(s.messages.isEmpty());
}

// `abc` counts as 0 and takes up just its own line. The next section therefore starts at index 1,
// where the count 1 brings in `blok`.
TEST(UserSettingsMemos, ACountThatIsNoNumberGivesAnEmptySectionAndTheNextStartsBelowIt)
{
    const UserSettings s = ReadUserSettings({u"abc"_s, u"1"_s, u"blok"_s}, {});
    EXPECT_TRUE(s.notepad.isEmpty());
    EXPECT_EQ(s.sqlBlocks, QStringList({u"blok"_s}));
    EXPECT_TRUE(s.messages.isEmpty());
}

// A memo that simply stops is a normal case: a missing section is empty, and only one that is
// announced and then cut short gives a message.
TEST(UserSettingsMemos, SectionsPastTheEndAreEmptyWithoutMessage)
{
    const UserSettings s = ReadUserSettings(Memo({{u"n"_s}}), {});
    EXPECT_EQ(s.notepad, QStringList({u"n"_s}));
    EXPECT_TRUE(s.sqlBlocks.isEmpty());
    EXPECT_TRUE(s.bookmarks.isEmpty());
    EXPECT_TRUE(s.vaultSetting1.isEmpty());
    EXPECT_TRUE(s.messages.isEmpty());
}

// Five lines are announced and two follow. The two are thrown away, so that half a notepad is
// never shown as the whole. Reading stands at the end of the memo after that, so the SQL blocks
// are empty without a message of their own.
TEST(UserSettingsMemos, ANotepadSectionThatEndsEarlyIsEmptiedAndReported)
{
    const UserSettings s = ReadUserSettings({u"5"_s, u"a"_s, u"b"_s}, Memo({{}, {u"bm"_s}}));
    EXPECT_TRUE(s.notepad.isEmpty());
    EXPECT_TRUE(s.sqlBlocks.isEmpty());
    EXPECT_EQ(s.messages, QStringList({QString::fromUtf16(kNotepadLoadFailed)}));
    // The text itself is spelled out here, because a comparison with the constant alone would not
    // notice a change of its wording.
    EXPECT_EQ(
        s.messages.first(),
        u"Nepodařilo se načíst obsah notýsku.\r\nNa funkčnost programu to nebude mít vliv."_s);
    // The role's memo is a memo of its own.
    EXPECT_EQ(s.bookmarks, QStringList({u"bm"_s}));
}

TEST(UserSettingsMemos, EachProtectedSectionReportsItsOwnText)
{
    struct Case {
        const char* name;
        QStringList user;
        QStringList role;
        QString message;
    };
    // In each case the sections before the tested one are complete and the tested one announces
    // more lines than it has: 4 with one line, 2 with one line, 3 with one line. The fault can
    // thus belong to a single section.
    const Case cases[] = {
        {"SqlBlocks", {u"0"_s, u"4"_s, u"a"_s}, {}, QString::fromUtf16(kSqlBlocksLoadFailed)},
        {"Vault",
         Memo({{}, {}, {}, {}}) << u"2"_s << u"v"_s,
         {},
         QString::fromUtf16(kVaultLoadFailed)},
        {"Bookmarks", {}, {u"0"_s, u"3"_s, u"x"_s}, QString::fromUtf16(kBookmarksLoadFailed)},
    };
    for (const Case& c : cases) {
        const UserSettings s = ReadUserSettings(c.user, c.role);
        // The whole list is compared, so a second message from another section would fail the test
        // as well.
        EXPECT_EQ(s.messages, QStringList({c.message})) << c.name;
        EXPECT_TRUE(s.sqlBlocks.isEmpty()) << c.name;
        EXPECT_TRUE(s.bookmarks.isEmpty()) << c.name;
    }
}

TEST(UserSettingsMemos, SectionsThatAreOnlyReadPastReportNothingAndKeepWhatWasRead)
{
    // User's section 4 and role's section 1 announce more lines than follow.
    const QStringList user = Memo({{u"n"_s}, {u"b"_s}, {}}) << u"9"_s << u"x"_s;
    // Both cut-off sections leave the reading at the end of their memo. The vault and the
    // bookmarks behind them then count as missing, not as cut short, which is why no message
    // appears.
    const UserSettings s = ReadUserSettings(user, {u"7"_s, u"x"_s});
    EXPECT_EQ(s.notepad, QStringList({u"n"_s}));
    EXPECT_EQ(s.sqlBlocks, QStringList({u"b"_s}));
    EXPECT_TRUE(s.bookmarks.isEmpty());
    EXPECT_TRUE(s.messages.isEmpty());
}

// An empty role is stored as three dashes, and a role that is given is stored unchanged.
TEST(UserSettingsMemos, StoredRoleValue)
{
    EXPECT_EQ(StoredRoleValue(QString()), u"---"_s);
    EXPECT_EQ(StoredRoleValue(u"R1"_s), u"R1"_s);
}

// --- writing a section back ------------------------------------------------------------------------

TEST(UserSettingsMemos, ASectionIsRewrittenAndTheOthersKeptLineForLine)
{
    using L = QStringList;
    // Sections count from 0 here. A result without a value means that the memo could not be
    // rewritten and has to stay as it is.
    struct Case {
        const char* what;
        L memo;
        int section;
        L lines;
        std::optional<L> result;
    };
    // The sections before the rewritten one are copied with their count lines as they are, so
    // `abc` does not turn into 0, and missing ones are added as `0`. If the section itself runs
    // past the end, its old lines reach to the end and all of them are replaced. If an earlier one
    // does, the place of the section cannot be found and nothing is returned.
    for (const Case& c : {
             Case{"the first section, the rest kept",
                  {u"1"_s, u"stara"_s, u"2"_s, u"b1"_s, u"b2"_s, u"x"_s},
                  0,
                  {u"nova"_s, u""_s},
                  L{u"2"_s, u"nova"_s, u""_s, u"2"_s, u"b1"_s, u"b2"_s, u"x"_s}},
             Case{"the second section after a first one",
                  {u"1"_s, u"prvni"_s, u"1"_s, u"zalozka"_s, u"1"_s, u"cizi"_s},
                  1,
                  {u"z1"_s, u"z2"_s},
                  L{u"1"_s, u"prvni"_s, u"2"_s, u"z1"_s, u"z2"_s, u"1"_s, u"cizi"_s}},
             Case{"a count that is no number stays as it was before the section",
                  {u"abc"_s, u"1"_s, u"z"_s},
                  1,
                  {u"n"_s},
                  L{u"abc"_s, u"1"_s, u"n"_s}},
             Case{"the missing sections before it added empty",
                  {},
                  1,
                  {u"z"_s},
                  L{u"0"_s, u"1"_s, u"z"_s}},
             Case{"no lines", {u"2"_s, u"a"_s, u"b"_s, u"0"_s}, 0, {}, L{u"0"_s, u"0"_s}},
             Case{"the section itself ran past the end: nothing follows it",
                  {u"5"_s, u"a"_s},
                  0,
                  {u"n"_s},
                  L{u"1"_s, u"n"_s}},
             Case{"a section before it that runs past the end: left alone",
                  {u"3"_s, u"a"_s},
                  1,
                  {u"n"_s},
                  std::nullopt},
         }) {
        EXPECT_EQ(WithCountedSection(c.memo, c.section, c.lines), c.result) << c.what;
    }
}

TEST(UserSettingsMemos, AWrittenMemoReadsBackTheSameSections)
{
    // The empty lines in the middle and at the end are the hard part. They survive because the
    // section is stored with its count, here 4, and not closed by an empty line.
    const QStringList notepad{u"první"_s, QString(), u"poslední prázdný:"_s, QString()};
    // The memo starts with an empty notepad, so the new section has to push the SQL blocks and the
    // vault lines down without changing them.
    const std::optional<QStringList> user =
        WithCountedSection(MemoLines(u"0\n2\nblok 1\nblok 2\n0\n0\n2\nv1\nv2"_s), 0, notepad);
    ASSERT_TRUE(user);
    const QString text = MemoText(*user);
    // Every line is closed by \r\n, the last one included. MemoLines opens no line after a closing
    // line end, so reading the text back adds no empty line.
    EXPECT_TRUE(text.endsWith(u"v2\r\n"_s));
    const UserSettings s = ReadUserSettings(MemoLines(text), {});
    EXPECT_EQ(s.notepad, notepad);
    EXPECT_EQ(s.sqlBlocks, (QStringList{u"blok 1"_s, u"blok 2"_s}));
    EXPECT_EQ(s.vaultSetting2, u"v2"_s);
    EXPECT_TRUE(s.messages.isEmpty());
    // A memo without lines gives an empty text and not a single line end, which would read back as
    // one empty line.
    EXPECT_EQ(MemoText({}), QString());
}

}  // namespace
