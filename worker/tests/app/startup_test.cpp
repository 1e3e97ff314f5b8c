// The command line and the registry settings of the worker: which parameters are taken, the log
// directory and file, the settings per alias, the stored login and the autostart entry.

#include "worker/app/_LumoStart.h"

#include "platform/protect/Protect.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace lumo;
using plat::RegRoot;
using plat::TRegistry;

namespace {

// Checks how program parameters become start decisions, log paths, field values and an autostart
// command, and how the settings survive a trip through the registry. The first tests call plain
// functions on argument lists from argsOf and need no stored state. The fixture tests go through
// TRegistry inside a temporary configuration folder that is new for each test. There one argument
// list yields the settings key, the autostart name and the autostart data, so all three follow the
// same alias. The last test closes the circle: it splits the written Exec value as a launcher
// would and compares the result with the original parameters.
const QString kExe = "/opt/lumo/bin/lumo";
const QString kExeDir = "/opt/lumo/bin/";
// Stands in for the file system. One folder is listed with and without its final slash because the
// table asks for both spellings; "/var/log/none/" and "." are absent, so those rows fall back to
// the program's folder.
const QSet<QString> kExisting = {"/var/log/lumo", "/var/log/lumo/", "/srv/x"};

// Blanks are dropped by the split, so an empty parameter cannot be expressed here; tests that need
// one build the list themselves. An empty line gives the program path alone.
QStringList argsOf(const char* line)
{
    QStringList a = QString::fromUtf8(line).split(' ', Qt::SkipEmptyParts);
    a.prepend(kExe);
    return a;
}

struct CommandLineCase {
    const char* line;  // parameters 1..n, blank-separated
    bool runs;
    bool diagnostic;
    const char* server;
    const char* logFile;
    WorkerFields fields;  // after the registry gave {2, 30, 60, 5, 20, unchecked} and mode "2"
    const char* checkMode;
};

// Filled by position: EHStop, EMStop, EJakDlouho, EInterval, eObnovaParams, ChBAutomat. Reordering
// the members of WorkerFields would silently shift these values.
const WorkerFields kFromRegistry{"2", "30", "60", "5", "20", false};

TEST(CommandLine, TableOfStarts)
{
    // Starts from the registry values, so a row names only the fields its parameters change and
    // the comparison also proves that the others stayed.
    auto with = [](std::function<void(WorkerFields&)> change) {
        WorkerFields f = kFromRegistry;
        change(f);
        return f;
    };
    // Parameters 4 to 7 follow one rule: a whole number replaces the field with its text as typed,
    // "0" empties it, and anything else leaves the registry value. Parameter 8 ticks the box on
    // "T", 9 is the check mode and 10 goes to eObnovaParams by the same rule as 4 to 7.
    const CommandLineCase cases[] = {
        {"", false, false, "STUDY", "/opt/lumo/bin/#lumo_.log", kFromRegistry, "2"},
        {"lumo STUDY", false, false, "STUDY", "/opt/lumo/bin/#lumo_STUDY.log", kFromRegistry, "2"},
        {"Lumo STUDY", false, false, "STUDY", "/opt/lumo/bin/#lumo_STUDY.log", kFromRegistry, "2"},
        {"LUMO", true, false, "STUDY", "/opt/lumo/bin/#lumo_.log", kFromRegistry, "2"},
        {"TRAX A", true, true, "A", "/opt/lumo/bin/#lumo_A.log", kFromRegistry, "2"},
        {"LUMO A /var/log/lumo/", true, false, "A", "/var/log/lumo/#lumo_A.log", kFromRegistry,
         "2"},
        {"LUMO A /var/log/lumo", true, false, "A", "/var/log/lumo/#lumo_A.log", kFromRegistry, "2"},
        {"LUMO A /var/log/none/", true, false, "A", "/opt/lumo/bin/#lumo_A.log", kFromRegistry,
         "2"},
        {"LUMO A /srv/x 0", true, false, "A", "/srv/x/#lumo_A.log",
         with([](auto& f) { f.EHStop = ""; }), "2"},
        {"LUMO A /srv/x ab", true, false, "A", "/srv/x/#lumo_A.log", kFromRegistry, "2"},
        {"LUMO A /srv/x 07 5", true, false, "A", "/srv/x/#lumo_A.log", with([](auto& f) {
             // The leading zero survives because the text is taken over, not the number.
             f.EHStop = "07";
             f.EMStop = "5";
         }),
         "2"},
        {"LUMO A . 3 0 0 10 T", true, false, "A", "/opt/lumo/bin/#lumo_A.log", with([](auto& f) {
             // Traced for "3 0 0 10 T": 3 is taken, both zeros empty their fields, 10 replaces the
             // 5 and T ticks the box. eObnovaParams keeps 20, since there is no parameter 10.
             f.EHStop = "3";
             f.EMStop = "";
             f.EJakDlouho = "";
             f.EInterval = "10";
             f.ChBAutomat = true;
         }),
         "2"},
        {"LUMO A . x x x x F", true, false, "A", "/opt/lumo/bin/#lumo_A.log", kFromRegistry, "2"},
        {"LUMO A . x x x x Y 5", true, false, "A", "/opt/lumo/bin/#lumo_A.log", kFromRegistry, "0"},
        {"LUMO A . x x x x Y 1", true, false, "A", "/opt/lumo/bin/#lumo_A.log", kFromRegistry, "1"},
        {"LUMO A . x x x x Y ab", true, false, "A", "/opt/lumo/bin/#lumo_A.log", kFromRegistry,
         "2"},
        {"LUMO A . x x x x Y 0 45", true, false, "A", "/opt/lumo/bin/#lumo_A.log",
         with([](auto& f) { f.eObnovaParams = "45"; }), "0"},
        {"LUMO A . x x x x Y 2 0", true, false, "A", "/opt/lumo/bin/#lumo_A.log",
         with([](auto& f) { f.eObnovaParams = ""; }), "2"},
        {"LUMO A . -1 +2 99999999999", true, false, "A", "/opt/lumo/bin/#lumo_A.log",
         with([](auto& f) {
             // Signs are accepted, but 99999999999 does not fit 32 bits, so it counts as no number
             // and EJakDlouho keeps 60.
             f.EHStop = "-1";
             f.EMStop = "+2";
         }),
         "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const QStringList args = argsOf(c.line);
        EXPECT_EQ(IsStartKeyword(args), c.runs);
        EXPECT_EQ(IsDiagnosticStart(args), c.diagnostic);
        // The default alias serves only the connection: without parameter 2 the server is STUDY
        // while the log file is still named "#lumo_.log".
        EXPECT_EQ(ServerAlias(args, QString::fromUtf16(kDefaultAlias)), QString(c.server));
        const QString logDir =
            FormLogDir(kExeDir, args, [](const QString& d) { return kExisting.contains(d); });
        // The log directory carries no final slash whichever way it was typed, so WorkDirFor and
        // LogFileNameFor can add exactly one.
        EXPECT_FALSE(logDir.endsWith('/'));
        EXPECT_EQ(WorkDirFor(logDir), logDir + "/");
        EXPECT_EQ(LogFileNameFor(logDir, args), QString(c.logFile));
        WorkerFields f = kFromRegistry;
        // Starting from "2" tells two outcomes apart: an unknown number such as 5 resets the mode
        // to "0", while a non-number such as "ab" leaves "2".
        QString mode = "2";
        ApplyCommandLine(args, f, mode);
        EXPECT_EQ(f, c.fields);
        EXPECT_EQ(mode, QString(c.checkMode));
    }
}

TEST(CommandLine, JeToCisloAcceptsWholeIntegersOnly)
{
    // The accepted text comes back unchanged; 2147483647 is the largest 32-bit signed integer and
    // the next number is refused below.
    for (const char* yes : {"0", "07", "-3", "+4", "2147483647"})
        EXPECT_EQ(JeToCislo(yes), QString(yes)) << yes;
    for (const char* no : {"", "a", "1a", "1.5", "2147483648", "0x10", "1 2"})
        EXPECT_EQ(JeToCislo(no), QString()) << no;
}

TEST(CommandLine, AutostartDataHoldsParametersZeroToEight)
{
    // Two parameters only: nine blank-separated items, the missing ones empty.
    const QString two = AutostartData(argsOf("LUMO STUDY"));
    EXPECT_EQ(two, kExe + " LUMO STUDY \"\" \"\" \"\" \"\" \"\" \"\"");
    // Counting by blanks works because no item here contains one: the program, two parameters and
    // six empty pairs of quotes.
    EXPECT_EQ(two.split(' ').size(), 9);
    // Parameters 9 and 10 are left out.
    EXPECT_EQ(AutostartData(argsOf("LUMO A /srv/x 1 2 3 4 T 1 30")),
              kExe + " LUMO A /srv/x 1 2 3 4 T");
    EXPECT_EQ(AutostartValueName(argsOf("LUMO A")), "LuMo_A");
    EXPECT_EQ(AutostartValueName(argsOf("LUMO")), "LuMo_");
    EXPECT_EQ(WorkerSettingsKey(argsOf("LUMO A")), "\\Software\\Quorel\\LuMo\\A\\");
    // An empty alias leaves an empty key segment; the default alias is not put in its place.
    EXPECT_EQ(WorkerSettingsKey(argsOf("LUMO")), "\\Software\\Quorel\\LuMo\\\\");
}

TEST(CommandLine, StatusTexts)
{
    EXPECT_EQ(DatabaseLabelText(argsOf("LUMO STUDY")), " Pracuje se s databází:  STUDY");
    EXPECT_EQ(CheckModeLabelText("0"), " Režim kontrol:  všechny");
    EXPECT_EQ(CheckModeLabelText("1"),
              " Režim kontrol:  Splněno celkem, jednodenní kontroly, Deduplikace");
    EXPECT_EQ(CheckModeLabelText("2"), " Režim kontrol:  bez Splněno celkem");
    EXPECT_EQ(LogPathLabelText("/var/log/lumo"), " Cesta k logu:  /var/log/lumo");
}

TEST(ProgramDate, ReadAndWritten)
{
    EXPECT_EQ(ParseProgramDate("07.03.2024"), QDate(2024, 3, 7));
    EXPECT_EQ(ParseProgramDate("7.3.2024"), QDate(2024, 3, 7));
    // Impossible days, other formats, two-digit years and a trailing time all give an invalid
    // date.
    for (const char* bad :
         {"", "31.02.2024", "2024-03-07", "7.3.24", "07.03.2024 10:00:00", "zítra"})
        EXPECT_FALSE(ParseProgramDate(QString::fromUtf8(bad)).isValid()) << bad;
    // Midnight is written as a bare date, which ParseProgramDate can read back; a text with a time
    // could not be.
    EXPECT_EQ(ProgramDateTimeText(QDateTime(QDate(2024, 3, 7), QTime(0, 0))), "07.03.2024");
    EXPECT_EQ(ProgramDateTimeText(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 1))),
              "07.03.2024 09:05:01");
}

// Gives each test an empty configuration folder and short helpers to store, fetch, read and save
// under the key of one alias.
class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Must be set before the first registry access, or the tests would touch the settings and
        // autostart entries of whoever runs them.
        qputenv("XDG_CONFIG_HOME", (tmp.path() + "/home").toUtf8());
        qputenv("XDG_CONFIG_DIRS", (tmp.path() + "/etc").toUtf8());
    }
    void TearDown() override
    {
        // The folder vanishes with the fixture, so later tests in this process must not inherit
        // its path.
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CONFIG_DIRS");
    }
    // Writes past SaveWorkerSettings, so a test can plant values that the program itself would not
    // store.
    void put(const QString& name, const QString& value, RegRoot root = RegRoot::CurrentUser)
    {
        TRegistry r(root);
        ASSERT_TRUE(r.openKey(key, true));
        r.writeString(name, value);
    }
    // The marker separates a value that is missing from one stored as empty text.
    QString get(const QString& name)
    {
        TRegistry r;
        return r.openKeyReadOnly(key) && r.valueExists(name) ? r.readString(name)
                                                             : QString("<none>");
    }
    WorkerSettings read()
    {
        // Both objects start on the default root, yet "Temporary" is expected from LocalMachine,
        // so the reader has to choose the root itself.
        TRegistry cu, lm;
        WorkerSettings s;
        ReadWorkerSettings(cu, lm, key, today, s);
        return s;
    }
    // Takes the settings by reference because saving also updates storedCheckMode.
    void save(WorkerSettings& s)
    {
        TRegistry r;
        SaveWorkerSettings(r, key, s, AutostartValueName(args), AutostartData(args));
    }
    QTemporaryDir tmp;
    // Must stay declared before the key, which is initialised from it; members are built in
    // declaration order.
    const QStringList args = argsOf("LUMO STUDY");
    const QString key = WorkerSettingsKey(args);
    // A fixed day keeps "yesterday" predictable: 6 March 2024.
    const QDate today{2024, 3, 7};
};

TEST_F(Settings, NothingStoredGivesEmptyFieldsYesterdayAndModeZero)
{
    const WorkerSettings s = read();
    EXPECT_EQ(s.fields, WorkerFields{});
    EXPECT_EQ(s.lastWDay, QDateTime(QDate(2024, 3, 6), QTime(0, 0)));
    // The raw stored text and the mode in use are separate: an empty raw text is what later lets a
    // save write "Kontrola".
    EXPECT_EQ(s.storedCheckMode, "");
    EXPECT_EQ(s.checkMode, "0");
    EXPECT_EQ(s.loginUser, "");
    EXPECT_EQ(s.sessionPassword, "");
}

TEST_F(Settings, ValuesAreTrimmedAndTakenAsTheTableSays)
{
    put("HStop", " 2 ");
    put("MStop", "");
    put("JakDlouho", "");  // empty: the field stays empty
    put("Automat", "T");
    put("Interval", "7");
    put("ObnovaParams", " 15");
    put("LastLogin", "NOVAK");
    put("KontrolaW", "01.03.2024");
    put("Kontrola", " 1 ");
    put("Temporary", " /srv/tmp ", RegRoot::LocalMachine);
    const WorkerSettings s = read();
    EXPECT_EQ(s.fields, (WorkerFields{"2", "", "", "7", "15", true}));
    EXPECT_EQ(s.loginUser, "NOVAK");
    EXPECT_EQ(s.sessionPassword, "");
    EXPECT_EQ(s.lastWDay, QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    EXPECT_EQ(s.storedCheckMode, "1");
    EXPECT_EQ(s.checkMode, "1");
    EXPECT_EQ(s.temporary, "/srv/tmp");

    // An unknown mode works as "0" but its raw text is kept, so it still counts as stored.
    put("Kontrola", "7");
    EXPECT_EQ(read().checkMode, "0");
    EXPECT_EQ(read().storedCheckMode, "7");
}

// Values are read in a fixed order and the bad date stops it: "HStop" comes before "KontrolaW" and
// is kept, "Kontrola" comes after and is never reached.
TEST_F(Settings, AKontrolaWThatIsNotADateEndsTheReading)
{
    put("HStop", "4");
    put("KontrolaW", "31.02.2024");
    put("Kontrola", "1");
    WorkerSettings s = read();
    EXPECT_EQ(s.fields.EHStop, "4");  // read before the failure
    EXPECT_EQ(s.storedCheckMode, "");
    EXPECT_EQ(s.checkMode, "0");
    // The next save writes "Kontrola" "0" over the unread value.
    save(s);
    EXPECT_EQ(get("Kontrola"), "0");
    EXPECT_EQ(s.storedCheckMode, "0");
}

TEST_F(Settings, KontrolaIsWrittenOnlyWhenNothingWasStored)
{
    put("Kontrola", "2");
    WorkerSettings s = read();
    s.checkMode = "1";  // a command-line mode does not reach the registry
    save(s);
    EXPECT_EQ(get("Kontrola"), "2");
}

TEST_F(Settings, SaveAndReadAgain)
{
    WorkerSettings s;
    s.fields = {"23", "5", "90", "4", "30", false};
    s.loginUser = "NOVAK";
    // The accented letter tests the text encoding, and the "@" tests that only the first one
    // separates user from password.
    s.sessionPassword = "tajné@heslo";
    s.lastWDay = QDateTime(QDate(2024, 2, 29), QTime(0, 0));
    save(s);

    EXPECT_EQ(get("HStop"), "23");
    EXPECT_EQ(get("Automat"), "F");
    EXPECT_EQ(get("KontrolaW"), "29.02.2024");
    const QString stored = get("LastLogin");
    EXPECT_TRUE(stored.startsWith("NOVAK@"));
    EXPECT_FALSE(stored.contains("tajn"));
    EXPECT_FALSE(stored.contains("heslo"));

    const WorkerSettings back = read();
    EXPECT_EQ(back.fields, s.fields);
    EXPECT_EQ(back.loginUser, "NOVAK");
    EXPECT_EQ(back.sessionPassword, "tajné@heslo");
    EXPECT_EQ(back.lastWDay, s.lastWDay);
    EXPECT_EQ(back.checkMode, "0");

    // A login without a password is saved alone.
    s.sessionPassword.clear();
    // The whole value is replaced, so no part of the earlier password stays behind the user name.
    save(s);
    EXPECT_EQ(get("LastLogin"), "NOVAK");
}

TEST_F(Settings, AnOldClearPasswordIsReadAndRewrittenProtected)
{
    put("LastLogin", "NOVAK@heslo@2");
    WorkerSettings s = read();
    EXPECT_EQ(s.loginUser, "NOVAK");
    // Split at the first "@" only; the rest, further "@" included, is the password.
    EXPECT_EQ(s.sessionPassword, "heslo@2");
    save(s);
    const QString stored = get("LastLogin");
    EXPECT_NE(stored, "NOVAK@heslo@2");
    EXPECT_FALSE(stored.contains("heslo"));
    EXPECT_EQ(read().sessionPassword, "heslo@2");

    // Text that is valid Base64 but was never protected is still a clear password.
    put("LastLogin", "NOVAK@YWJjZA==");
    // Text that cannot be unprotected is returned as it stands, not in decoded form.
    EXPECT_EQ(read().sessionPassword, "YWJjZA==");
}

TEST_F(Settings, APasswordThatCannotBeProtectedIsNeverWrittenInClear)
{
    WorkerSettings s;
    s.loginUser = "NOVAK";
    s.sessionPassword = "heslo";
    save(s);  // creates the key
    // Opens the key file to reading by group and others, after which protecting a password must
    // fail.
    ASSERT_EQ(::chmod(QFile::encodeName(plat::protectionKeyFile()).constData(), 0644), 0);
    s.sessionPassword = "nove-heslo";
    s.fields.EHStop = "9";
    save(s);
    EXPECT_FALSE(get("LastLogin").contains("nove"));
    // The password is protected before the first write, so a failure leaves the earlier settings
    // whole instead of half replaced.
    EXPECT_NE(get("HStop"), "9");  // the saving ended before anything was written
}

TEST_F(Settings, TheAutostartEntryFollowsTheBox)
{
    WorkerSettings s;
    s.fields.ChBAutomat = true;
    save(s);
    const QString file = TRegistry::autostartFile("LuMo_STUDY");
    // The entry is checked both as a file and as a value under RunKey, since the two must describe
    // the same autostart.
    ASSERT_TRUE(QFile::exists(file));
    TRegistry run;
    ASSERT_TRUE(run.openKeyReadOnly(TRegistry::RunKey));
    EXPECT_EQ(run.readString("LuMo_STUDY"), AutostartData(args));
    EXPECT_TRUE(read().fields.ChBAutomat);

    s.fields.ChBAutomat = false;
    save(s);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(get("Automat"), "F");
}

TEST_F(Settings, EachAliasHasItsOwnKey)
{
    put("HStop", "1");
    TRegistry cu, lm;
    WorkerSettings other;
    ReadWorkerSettings(cu, lm, WorkerSettingsKey(argsOf("LUMO JINA")), today, other);
    EXPECT_EQ(other.fields.EHStop, "");
}

// The arguments a launcher gives the program for a desktop entry's Exec value, by the quoting
// rules of the desktop-entry format: the value's own escapes, then blank-separated arguments, an
// argument in double quotes with \", \`, \$ and \\ inside, and %% for a percent sign.
QStringList launcherArguments(const QString& execValue)
{
    // First pass: undoes the escapes of the value. It must precede the splitting, because a
    // backslash inside a quoted argument is escaped twice: four in the file become two here and
    // one in the second pass.
    QString value;
    for (qsizetype i = 0; i < execValue.size(); ++i) {
        if (execValue[i] == '\\' && i + 1 < execValue.size()) {
            const QChar n = execValue[++i];
            value += n == 's' ? QChar(' ') : n == 'n' ? QChar('\n') : n == 't' ? QChar('\t') : n;
        } else {
            value += execValue[i];
        }
    }
    QStringList args;
    QString arg;
    // inArg is kept apart from the text so that a pair of quotes with nothing inside still counts
    // as an argument.
    bool inArg = false, quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (quoted) {
            // Only these four characters can be escaped inside quotes; before any other, the
            // backslash is ordinary text.
            if (c == '\\' && i + 1 < value.size() && QString("\"`$\\").contains(value[i + 1]))
                arg += value[++i];
            else if (c == '"')
                quoted = false;
            else
                arg += c;
        } else if (c == ' ') {
            // A run of blanks adds no empty arguments.
            if (inArg)
                args << arg;
            arg.clear();
            inArg = false;
        } else if (c == '"') {
            quoted = inArg = true;
        } else if (c == '%' && i + 1 < value.size() && value[i + 1] == '%') {
            arg += value[++i];
            inArg = true;
        } else {
            arg += c;
            inArg = true;
        }
    }
    // The last argument has no blank after it to close it.
    if (inArg)
        args << arg;
    return args;
}

// Returns the first Exec line without its five-character prefix, or an empty string when the file
// cannot be opened or has no such line; the caller treats empty as a failure.
QString execValueOf(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n'))
        if (line.startsWith("Exec="))
            return line.mid(5);
    return {};
}

TEST_F(Settings, AnAutostartedInstanceGetsEveryParameterWhereItStood)
{
    // The rows cover empty parameters in the middle, missing ones at the end, blanks, and
    // characters special to shells or desktop entries. The last row has ten parameters, of which 9
    // and 10 must not reach the entry.
    const QStringList starts[] = {
        {kExe, "LUMO", "DEMO", "log", "", "", "", "1", "T"},
        {kExe, "LUMO", "STUDY"},
        {kExe, "TRAX", "A B", "/srv/my logs/", "", "30", "", "", "T"},
        {kExe, "LUMO", "$HOME", "C:\\logs\\", "\"7\"", "a'b", "100%", "`x`", "T", "1", "30"},
    };
    for (const QStringList& start : starts) {
        SCOPED_TRACE(start.join('|').toStdString());
        WorkerSettings s;
        s.fields.ChBAutomat = true;
        TRegistry r;
        SaveWorkerSettings(r, WorkerSettingsKey(start), s, AutostartValueName(start),
                           AutostartData(start));
        const QString exec = execValueOf(TRegistry::autostartFile(AutostartValueName(start)));
        ASSERT_FALSE(exec.isEmpty());
        QStringList expected;
        // Always nine items: a position missing from the start is expected as an empty argument,
        // so later parameters cannot slide forward.
        for (int i = 0; i <= 8; ++i)
            expected << Param(start, i);
        EXPECT_EQ(launcherArguments(exec), expected) << exec.toStdString();
    }
}

}  // namespace
