// The SQL dialect: ZAVINAC, macros, quote conversion and upper-casing, line by line.

#include "foundation/params/_params.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/sql/_SqlDialect.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

// A session with a faculty record: year 2024, semester 1, matriculation from 1.10.2024 and no end.
struct Session {
    TParamsF faculty;
    MacroContext ctx;
    Session()
    {
        faculty.pmAktSkr = 2024;
        faculty.pmAktSem = 1;
        faculty.pmZacMatrika = QDateTime(QDate(2024, 10, 1), QTime(0, 0));
        faculty.pmStudZadostLhuta = 14;
        ctx.faculty = &faculty;
        ctx.loginUser = u"NOVAK"_s;
        ctx.userOident = u"4711"_s;
        ctx.roleRef = u"REF1"_s;
        ctx.roleUnit = u"11210"_s;
        ctx.roleMemoId = 42;
    }
};

QString prepared(const QString& line, const MacroContext& ctx, int year = 0, int semester = 0)
{
    QStringList lines{line};
    PrepareSqlWith(lines, ctx, year, semester, true);
    return lines.at(0);
}

// Messages of the identity "K" go to the log file; a test reads them there.
class LogCapture {
public:
    LogCapture() : savedKind_(AppKind), savedLog_(LogFileName)
    {
        AppKind = u'K';
        LogFileName = dir_.filePath(u"dialect.log"_s);
    }
    ~LogCapture()
    {
        AppKind = savedKind_;
        LogFileName = savedLog_;
    }
    QString text() const
    {
        QFile f(LogFileName);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll());
    }

private:
    QTemporaryDir dir_;
    QChar savedKind_;
    QString savedLog_;
};

}  // namespace

TEST(SqlDialectPrepare, EdgeCasesOfTheDialect)
{
    Session s;
    struct Case {
        const char16_t* line;
        const char16_t* want;
    } cases[] = {
        // Upper case outside literals, the macro replaced, the code single-quoted in its own case.
        {u"select * from studium where skr = #aktskr and sstav = \"Ab\"",
         u"SELECT * FROM STUDIUM WHERE SKR = 2024 AND SSTAV = 'Ab'"},
        // One apostrophe inside a double-quoted literal is doubled.
        {u"x = \"it's\"", u"X = 'it''s'"},
        // Two double quotes in a row give one double quote.
        {u"x = \"a\"\"b\"", u"X = 'a\"b'"},
        // A name between two "~" is an upper-cased quoted identifier.
        {u"select ~nazev~ from t", u"SELECT \"NAZEV\" FROM T"},
        // ZAVINAC becomes "@" even inside a literal; the lower-case word is not replaced.
        {u"mail = \"novakZAVINACfirma.cz\"", u"MAIL = 'novak@firma.cz'"},
        {u"mail = \"novakzavinacfirma.cz\"", u"MAIL = 'novakzavinacfirma.cz'"},
        {u"x = ZAVINAC", u"X = @"},
        // "#" before a blank or at the end of the line stays.
        {u"a # b #", u"A # B #"},
        // A name that is not a macro stays (upper-cased outside a literal only).
        {u"x = #neni and y = \"#neni\"", u"X = #NENI AND Y = '#neni'"},
        // Macros are expanded inside literals, and written in lower case too.
        {u"x = \"#aktskr/#AktSem\"", u"X = '2024/1'"},
        {u"#aktskrm #aktskrn", u"2023 2025"},
        // "##" before a macro leaves one "#"; a "#" after the first letter makes one other name.
        {u"##AKTSKR", u"#2024"},
        {u"#AKTSKR#X", u"#AKTSKR#X"},
        {u"#cech,#slov,#sysdate", u"203,703,SYSDATE"},
        {u"#ja #mujoident #moji #ustav #mojerole #htrida #lhuta", u"NOVAK 4711 REF1 11210 42 6 14"},
        // ZACMATR with a date is the bare date, KONMATR without one the word Null.
        {u"od = \"#zacmatr\" and do = #konmatr", u"OD = '01.10.2024' AND DO = NULL"},
        // Inside a literal opened by a single quote: '' stays, "" gives ", " alone stays.
        {u"x = 'a''b' and y = 'c\"\"d' and z = 'e\"f'",
         u"X = 'a''b' AND Y = 'c\"d' AND Z = 'e\"f'"},
        // Literals keep "~" and lower case; a line that ends inside a literal is left open.
        {u"x = \"a~b\" and ~y~", u"X = 'a~b' AND \"Y\""},
        {u"x = \"open", u"X = 'open"},
        // Only ASCII letters are upper-cased.
        {u"select čas from t", u"SELECT čAS FROM T"},
        // Every apostrophe of a double-quoted literal is doubled: two in a row stay two apostrophes.
        {u"x = \"a''b\"", u"X = 'a''''b'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(prepared(QString::fromUtf16(c.line), s.ctx), QString::fromUtf16(c.want))
            << QString::fromUtf16(c.line).toStdString();
}

TEST(SqlDialectPrepare, EmptyLoginMakesJaVanish)
{
    Session s;
    s.ctx.loginUser.clear();
    EXPECT_EQ(prepared(u"kdo = \"#ja\" and x"_s, s.ctx), u"KDO = '' AND X"_s);
}

TEST(SqlDialectPrepare, YearAndSemesterArgumentsOverrideTheFaculty)
{
    Session s;
    EXPECT_EQ(prepared(u"#aktskr #aktskrm #aktskrn #aktsem"_s, s.ctx, 2030, 2),
              u"2030 2029 2031 2"_s);
    EXPECT_EQ(prepared(u"#aktskr #aktsem"_s, s.ctx, 0, 2), u"2024 2"_s);
}

TEST(SqlDialectPrepare, EveryLineStartsOutsideALiteral)
{
    Session s;
    QStringList lines{u"where x = \"abc"_s, u"def\" and y"_s};
    EXPECT_TRUE(PrepareSqlWith(lines, s.ctx));
    EXPECT_EQ(lines, (QStringList{u"WHERE X = 'abc"_s, u"DEF' and y"_s}));
}

TEST(SqlDialectPrepare, WithoutQuoteConversionOnlyZavinacAndMacros)
{
    Session s;
    QStringList lines{u"select \"x\" from t where a = #aktskr and m = ZAVINAC"_s};
    EXPECT_TRUE(PrepareSqlWith(lines, s.ctx, 0, 0, false));
    EXPECT_EQ(lines[0], u"select \"x\" from t where a = 2024 and m = @"_s);
}

TEST(SqlDialectPrepare, AFailingLineIsReportedAndMarkedTheOthersGoOn)
{
    LogCapture log;
    MacroContext noFaculty;  // before the parameters are loaded
    noFaculty.loginUser = u"NOVAK"_s;
    QStringList lines{u"select * from stud"_s, u"where skr = #aktskr and x = ZAVINAC"_s,
                      u"and kdo = \"#ja\""_s};
    EXPECT_FALSE(PrepareSqlWith(lines, noFaculty));
    EXPECT_EQ(lines[0], u"SELECT * FROM STUD"_s);
    EXPECT_TRUE(IsUnpreparedLine(lines[1]));
    EXPECT_EQ(lines[1].mid(1), u"where skr = #aktskr and x = ZAVINAC"_s);  // its own text
    EXPECT_EQ(lines[2], u"AND KDO = 'NOVAK'"_s);
    EXPECT_TRUE(HasUnpreparedLines(lines));
    // The report holds the unprepared line and the line as far as it was processed (ZAVINAC
    // already replaced); the log writes the CR LF between them as blanks.
    EXPECT_TRUE(log.text().contains(
        u"where skr = #aktskr and x = ZAVINAC  where skr = #aktskr and x = @"_s))
        << log.text().toStdString();

    // Lines that need no faculty value prepare without one.
    QStringList plain{u"select #ja from dual"_s};
    EXPECT_TRUE(PrepareSqlWith(plain, noFaculty));
    EXPECT_FALSE(HasUnpreparedLines(plain));
    // A semester or year given by the caller needs no faculty record either.
    QStringList given{u"#aktsem #aktskr"_s};
    EXPECT_TRUE(PrepareSqlWith(given, noFaculty, 2020, 2));
    EXPECT_EQ(given[0], u"2 2020"_s);
}

TEST(SqlDialectParts, MacroValueAndNonMacros)
{
    Session s;
    EXPECT_EQ(MacroValue(u"aktskr"_s, s.ctx, 0, 0), u"2024"_s);
    EXPECT_EQ(MacroValue(u"NEZNAMY"_s, s.ctx, 0, 0), NotAMacro());
    EXPECT_EQ(MacroValue(QString(), s.ctx, 0, 0), NotAMacro());
    EXPECT_EQ(NotAMacro(), QString(QChar(0)));
    MacroContext none;
    EXPECT_THROW(MacroValue(u"AKTSKR"_s, none, 0, 0), std::runtime_error);
    EXPECT_THROW(MacroValue(u"ZACMATR"_s, none, 0, 0), std::runtime_error);
    EXPECT_EQ(MacroValue(u"CECH"_s, none, 0, 0), u"203"_s);
}

TEST(SqlDialectParts, ReplaceZavinacAndConvertQuotes)
{
    EXPECT_EQ(ReplaceZavinac(u"aZAVINACbZAVINAC zavinac Zavinac"_s), u"a@b@ zavinac Zavinac"_s);
    EXPECT_EQ(ConvertSqlQuotes(u"select \"a\" from t"_s, false), u"select 'a' from t"_s);
    EXPECT_EQ(ConvertSqlQuotes(u"select \"a\" from t"_s, true), u"SELECT 'a' FROM T"_s);
}

// Values from data: whatever a value holds, the literal a builder makes of it reaches the prepared
// statement as that value, and the statement around it stays as written.
TEST(SqlDialectValues, HostileValuesSurvivePreparation)
{
    Session s;
    const QString hostile[] = {
        u"#JA"_s,
        u"#aktskr"_s,
        u"##AKTSKR"_s,
        u"#"_s,
        u"ZAVINAC"_s,
        u"aZAVINACb"_s,
        u"\""_s,
        u"'"_s,
        u"''"_s,
        u"a\"b'c"_s,
        u"\"or\"1\"=\"1"_s,
        u"x' or '1'='1"_s,
        u"~x~"_s,
        u"line1\nline2"_s,
        u"line1\r\nline2\r"_s,
        u"\n"_s,
        u"-- komentář; drop table stud"_s,
        u"Žluťoučký kůň ZZZ zz"_s,
        QString(QChar(0xFDD0)) + u"#"_s + QChar(0xFDDF) + QChar(0xFDEF),  // our own noncharacters
        u"%_\\"_s,
    };
    for (const QString& v : hostile) {
        SCOPED_TRACE(v.toStdString());
        QString oracle = v;
        oracle.replace(u"'"_s, u"''"_s);

        QStringList eq{u"update stud set spozn = "_s + SqlValue(v) + u" where sident = 1"_s};
        EXPECT_TRUE(PrepareSqlWith(eq, s.ctx));
        ASSERT_EQ(eq.size(), 1);
        EXPECT_EQ(eq[0], u"UPDATE STUD SET SPOZN = '"_s + oracle + u"' WHERE SIDENT = 1"_s);

        // Assigned as one text, the statement is split into lines at its line breaks: a value's
        // line breaks must not split its literal.
        const QString text =
            u"update stud set spozn = "_s + SqlValue(v) + u"\r\nwhere sident = 1"_s;
        QStringList split = text.split(QRegularExpression(u"\r\n|\r|\n"_s));
        EXPECT_EQ(split.size(), 2);
        EXPECT_TRUE(PrepareSqlWith(split, s.ctx));
        EXPECT_EQ(split.join(u'\n'),
                  u"UPDATE STUD SET SPOZN = '"_s + oracle + u"'\nWHERE SIDENT = 1"_s);

        QStringList cond{u"select 1 from dual where x"_s + SqlEqualsValue(v)};
        EXPECT_TRUE(PrepareSqlWith(cond, s.ctx));
        EXPECT_EQ(cond[0], u"SELECT 1 FROM DUAL WHERE X = '"_s + oracle + u"'"_s);

        QStringList subj{u"select * from povinn where "_s + SubjectWhere(v, 2024, u'*')};
        EXPECT_TRUE(PrepareSqlWith(subj, s.ctx));
        const QString code = v.trimmed().replace(u"'"_s, u"''"_s);
        if (!v.trimmed().isEmpty()) {
            EXPECT_EQ(subj[0], u"SELECT * FROM POVINN WHERE POVINN='"_s + code
                                   + u"' AND  VPLATIOD <= '2024' AND VPLATIDO >= '2024'"_s);
        }
    }
}

TEST(SqlDialectValues, ShieldRoundTrip)
{
    const QString v =
        u"#Z\r\n"_s + QChar(0xFDD0) + QChar(0xFDDF) + QChar(0xFDEF) + u"zavinac ZAVINAC"_s;
    const QString shielded = ShieldLiteralText(v);
    EXPECT_FALSE(shielded.contains(u'#'));
    EXPECT_FALSE(shielded.contains(u'Z'));
    EXPECT_FALSE(shielded.contains(u'\r'));
    EXPECT_FALSE(shielded.contains(u'\n'));
    EXPECT_FALSE(IsUnpreparedLine(shielded));
    EXPECT_EQ(UnshieldLiteralText(shielded), v);
    EXPECT_EQ(UnshieldLiteralText(u"plain text"_s), u"plain text"_s);
}

namespace {

// Session globals and faculty records as the sign-in leaves them; restored afterwards.
class SessionGlobalsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = {LoginUser, UserOident, RoleRef, RoleUnit, HTridaLimit, CurrentFaculty};
        savedMemo_ = RoleMemoId;
        LoginUser = u"SVOBODA"_s;
        UserOident = u"99"_s;
        RoleRef = u"R7"_s;
        RoleUnit = u"U1"_s;
        RoleMemoId = 3;
        HTridaLimit = u"5"_s;
        CurrentFaculty = u"22000"_s;
    }
    void TearDown() override
    {
        LoginUser = saved_[0];
        UserOident = saved_[1];
        RoleRef = saved_[2];
        RoleUnit = saved_[3];
        HTridaLimit = saved_[4];
        CurrentFaculty = saved_[5];
        RoleMemoId = savedMemo_;
        ResetFacultyParams();
    }
    static void installFaculties()
    {
        TFacultyParamsList list;
        TParamsF first;
        first.pmAktSkr = 2023;
        first.pmAktSem = 2;
        TParamsF second;
        second.pmAktSkr = 2025;
        second.pmAktSem = 1;
        second.pmKonMatrika = QDateTime(QDate(2026, 6, 30), QTime(0, 0));
        list.Add(u"11210"_s, first);
        list.Add(u"22000"_s, second);
        InstallFacultyParams(std::move(list));
    }

private:
    std::array<QString, 6> saved_;
    int savedMemo_ = 0;
};

}  // namespace

TEST_F(SessionGlobalsTest, PrepareSqlTakesTheValuesOfTheSession)
{
    installFaculties();
    QStringList lines{u"select * from stud where skr = #aktskr and sem = #aktsem"_s,
                      u"and kdo = \"#ja\" and o = #mujoident and r = \"#moji/#ustav\""_s,
                      u"and m = #mojerole and h = #htrida and k = \"#konmatr\""_s};
    EXPECT_TRUE(PrepareSql(lines));
    EXPECT_EQ(lines, (QStringList{u"SELECT * FROM STUD WHERE SKR = 2025 AND SEM = 1"_s,
                                  u"AND KDO = 'SVOBODA' AND O = 99 AND R = 'R7/U1'"_s,
                                  u"AND M = 3 AND H = 5 AND K = '30.06.2026'"_s}));
    // A faculty that is not in the list takes the first record.
    CurrentFaculty = u"33000"_s;
    QStringList other{u"#aktskr"_s};
    EXPECT_TRUE(PrepareSql(other));
    EXPECT_EQ(other[0], u"2023"_s);
}

TEST_F(SessionGlobalsTest, BeforeTheParametersAreLoadedFacultyMacrosFail)
{
    LogCapture log;
    ResetFacultyParams();
    QStringList lines{u"select #ja from dual"_s, u"where skr = #aktskr"_s, u"and z = #zacmatr"_s};
    EXPECT_FALSE(PrepareSql(lines));
    EXPECT_EQ(lines[0], u"SELECT SVOBODA FROM DUAL"_s);
    EXPECT_TRUE(IsUnpreparedLine(lines[1]));
    EXPECT_TRUE(IsUnpreparedLine(lines[2]));
    EXPECT_TRUE(log.text().contains(u"where skr = #aktskr"_s));
    EXPECT_TRUE(log.text().contains(u"and z = #zacmatr"_s));
}
