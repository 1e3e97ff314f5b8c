// The error script of a statement (declarations, value literals, blocks per row), the developer
// dump and the lost-connection test of an error text. Nothing here talks to a database.

#include "foundation/params/_params.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/sql/_SqlDialect.h"

#include "platform/db/OraSession.h"
#include "platform/db/OraValue.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened yields the marker `<missing>`, so a comparison fails with a telling
// text instead of an empty string. The file is opened without the text flag, so the \r\n line ends
// reach the comparisons unchanged.
QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : u"<missing>"_s;
}

// --- declarations and literals ------------------------------------------------------------------

struct DeclCase {
    const char* what;
    ora::DataType type;
    int size;
    const char* expected;
};

// The declaration depends on the type first and on the size only for some types. A string of size
// 12 becomes VARCHAR2(12), while size 0 or a negative size falls back to 1000. An integer stays
// NUMBER although a size of 4 is set, and an untyped parameter is declared as a short text.
TEST(StatementScript, DeclaresEachParameterByItsType)
{
    const DeclCase cases[] = {
        {"untyped", ora::DataType::Unknown, 0, "VARCHAR2(100)"},
        {"string of size 0", ora::DataType::String, 0, "VARCHAR2(1000)"},
        {"string of negative size", ora::DataType::String, -3, "VARCHAR2(1000)"},
        {"string of size 12", ora::DataType::String, 12, "VARCHAR2(12)"},
        {"integer", ora::DataType::Integer, 4, "NUMBER"},
        {"float", ora::DataType::Float, 0, "NUMBER"},
        {"boolean", ora::DataType::Boolean, 0, "VARCHAR2(1)"},
        {"date", ora::DataType::Date, 0, "DATE"},
        {"blob", ora::DataType::Blob, 0, "BLOB(1000)"},
        {"clob of size 4000", ora::DataType::Clob, 4000, "CLOB(4000)"},
    };
    // Each row goes into the trace, because a failed expectation inside the loop would otherwise
    // not tell which case it belongs to.
    for (const DeclCase& c : cases) {
        SCOPED_TRACE(c.what);
        ora::TOraParam p(u"P"_s, c.type);
        p.SetSize(c.size);
        EXPECT_EQ(ScriptParamType(p), QString::fromLatin1(c.expected));
    }
}

struct ValueCase {
    const char* what;
    ora::DataType type;
    QVariant value;
    QString expected;
};

// Text values have each quote doubled, so `a''b` becomes `'a''''b'`, while double quotes and #
// pass through as they are. A missing number or date gives an unquoted null word, but an untyped
// missing value gives the empty literal `''`. Booleans are written as the letters 'A' and 'N',
// which fits their declaration as VARCHAR2(1).
TEST(StatementScript, WritesEachValueAsALiteralThatReplays)
{
    const ValueCase cases[] = {
        {"integer", ora::DataType::Integer, QVariant::fromValue<qint64>(-42), u"-42"_s},
        {"float with a fraction", ora::DataType::Float, 1.25, u"1.25"_s},
        {"missing number", ora::DataType::Integer, QVariant(), u"NULL"_s},
        {"true", ora::DataType::Boolean, true, u"'A'"_s},
        {"false", ora::DataType::Boolean, false, u"'N'"_s},
        {"date and time", ora::DataType::Date, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)),
         u"TO_DATE('05.03.2024 14:07:09','DD.MM.YYYY HH24:MI:SS')"_s},
        {"date 0", ora::DataType::Date, ora::ZeroDateTime(), u"Null"_s},
        {"missing date", ora::DataType::Date, QVariant(), u"Null"_s},
        {"plain text", ora::DataType::String, u"Novák"_s, u"'Novák'"_s},
        {"one quote", ora::DataType::String, u"O'Brien"_s, u"'O''Brien'"_s},
        {"two quotes in a row", ora::DataType::String, u"a''b"_s, u"'a''''b'"_s},
        {"double quote and macro sign", ora::DataType::String, u"\"#JA\""_s, u"'\"#JA\"'"_s},
        {"empty text", ora::DataType::String, u""_s, u"''"_s},
        {"untyped", ora::DataType::Unknown, QVariant(), u"''"_s},
        {"clob", ora::DataType::Clob, u"it's"_s, u"'it''s'"_s},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        ora::TOraParam p(u"P"_s, c.type);
        p.SetValue(c.value);
        // The type is set again after the value, so the literal is judged under the type of the
        // case whatever SetValue does to it.
        p.SetDataType(c.type);
        // The index -1 asks for the scalar value of the parameter, not for an item of an array.
        EXPECT_EQ(ScriptParamValue(p, -1), c.expected);
    }
}

// Rows count from 0, so row 1 of the items 10 and 11 is 11. A parameter without items gives its
// scalar for a row as well, which lets array and plain parameters share one statement.
TEST(StatementScript, ARowOfAnArrayTakesTheItemAndAParameterWithoutItemsItsScalar)
{
    ora::TOraParam items(u"A"_s, ora::DataType::Integer);
    items.SetItemValue(0, QVariant::fromValue<qint64>(10));
    items.SetItemValue(1, QVariant::fromValue<qint64>(11));
    ora::TOraParam scalar(u"B"_s, ora::DataType::String);
    scalar.SetAsString(u"x"_s);
    EXPECT_EQ(ScriptParamValue(items, 1), u"11"_s);
    EXPECT_EQ(ScriptParamValue(scalar, 1), u"'x'"_s);
}

// --- whole scripts ------------------------------------------------------------------------------

TEST(StatementScript, WithoutParametersTheSqlIsClosedByOneSemicolon)
{
    struct Case {
        const char* what;
        QString sql;
        QStringList expected;
    };
    // Only a semicolon that ends the statement counts, and it is found behind trailing blanks and
    // empty lines too. When it is there, nothing is added and the lines stay exactly as split:
    // `DELETE FROM X ;  \n\n` keeps its two blanks and gives two empty lines after it. Otherwise
    // the semicolon goes on a line of its own.
    const Case cases[] = {
        {"open statement", u"SELECT 1\nFROM DUAL"_s, {u"SELECT 1"_s, u"FROM DUAL"_s, u";"_s}},
        {"ends with a semicolon", u"DELETE FROM X;"_s, {u"DELETE FROM X;"_s}},
        {"semicolon and trailing blanks and lines",
         u"DELETE FROM X ;  \n\n"_s,
         {u"DELETE FROM X ;  "_s, u""_s, u""_s}},
        {"semicolon inside, not at the end",
         u"SELECT ';' FROM DUAL"_s,
         {u"SELECT ';' FROM DUAL"_s, u";"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ora::TOraQuery q;
        q.SetSQLText(c.sql);
        EXPECT_EQ(StatementScript(q), c.expected);
    }
}

// The declarations come once at the top, then each row gets its assignment block and a full copy
// of the SQL. With two parameters, two SQL lines and two rows that is 2 + 2 * 8 = 18 lines.
TEST(StatementScript, OneBlockPerRowEachFollowedByTheSql)
{
    ora::TOraQuery q;
    q.SetSQLText(u"UPDATE T SET A = :A\nWHERE K = :K"_s);
    // A has only a scalar value, so the same assignment has to show up in both blocks, while K
    // changes from 1 to 2.
    q.ParamByName(u"A"_s).SetAsBoolean(true);
    ora::TOraParam& k = q.ParamByName(u"K"_s);
    k.SetDataType(ora::DataType::Integer);
    k.SetItemValue(0, QVariant::fromValue<qint64>(1));
    k.SetItemValue(1, QVariant::fromValue<qint64>(2));
    const QStringList expected{
        u"VARIABLE A VARCHAR2(1)"_s,
        u"VARIABLE K NUMBER"_s,
        u"BEGIN"_s,
        u"  :A := 'A';"_s,
        u"  :K := 1;"_s,
        u"END;"_s,
        u"/"_s,
        u"UPDATE T SET A = :A"_s,
        u"WHERE K = :K"_s,
        u";"_s,
        u"BEGIN"_s,
        u"  :A := 'A';"_s,
        u"  :K := 2;"_s,
        u"END;"_s,
        u"/"_s,
        u"UPDATE T SET A = :A"_s,
        u"WHERE K = :K"_s,
        u";"_s,
    };
    // The second argument is the number of array rows.
    EXPECT_EQ(StatementScript(q, 2), expected);
    // Not an array: one block of the scalar values (K has none).
    const QStringList single = StatementScript(q, 0);
    // Two declarations and one block of eight lines make 10. The size is asserted before the index
    // is used, and index 4 is the assignment of K: two declarations, BEGIN and the line of A come
    // before it.
    ASSERT_EQ(single.size(), 10);
    EXPECT_EQ(single[4], u"  :K := NULL;"_s);
}

// The value of D cannot be written as a date, so the script breaks off at its assignment. No
// exception reaches the caller, and the lines built until then are returned: both declarations,
// BEGIN and the value of A, but no END, no slash and no SQL.
TEST(StatementScript, AnAssemblyErrorKeepsWhatWasBuilt)
{
    ora::TOraQuery q;
    q.SetSQLText(u"UPDATE T SET A = :A, D = :D"_s);
    q.ParamByName(u"A"_s).SetAsInteger(5);
    ora::TOraParam& d = q.ParamByName(u"D"_s);
    // The text is assigned first and the type Date put over it afterwards, which leaves a date
    // parameter holding a value that is no date.
    d.SetValue(u"not a date"_s);
    d.SetDataType(ora::DataType::Date);
    const QStringList expected{u"VARIABLE A NUMBER"_s, u"VARIABLE D DATE"_s, u"BEGIN"_s,
                               u"  :A := 5;"_s};
    EXPECT_EQ(StatementScript(q), expected);
}

TEST(StatementScript, ALineThatFailedPreparationShowsItsOwnText)
{
    MacroContext noFaculty;  // a faculty macro cannot be expanded
    // The second line mixes a real macro with a bound-in value whose text only looks like one. The
    // macro makes the preparation fail, and the value must still come out as plain `"#JA"`.
    QStringList lines{u"select 1 from dual"_s,
                      u"where x = #AKTSKR and y = "_s + SqlValue(u"#JA"_s)};
    // The copy is taken before the preparation, which gets the list itself and can change its
    // lines.
    const QString original = lines[1];
    // AppKind is a global shared with the other tests, so it is set just for the preparation and
    // put back right after it.
    AppKind = u'K';
    EXPECT_FALSE(PrepareSqlWith(lines, noFaculty));
    AppKind = u' ';
    // The rest of the test means something only if the failed line is really marked as unprepared,
    // so this is asserted and not merely expected.
    ASSERT_TRUE(HasUnpreparedLines(lines));
    ora::TOraQuery q;
    q.SQL() = lines;
    const QStringList script = StatementScript(q);
    // Two SQL lines and the closing semicolon, with no block because the statement has no
    // parameters.
    ASSERT_EQ(script.size(), 3);
    EXPECT_EQ(script[1], UnshieldLiteralText(original));
    // The written-out text pins the result on its own, since the check above relies on
    // UnshieldLiteralText being right.
    EXPECT_EQ(script[1], u"where x = #AKTSKR and y = \"#JA\""_s);
}

// --- the developer dump -------------------------------------------------------------------------

class DumpSqlTest : public ::testing::Test {
protected:
    // DumpSql takes its folder, log name and header values from globals. They are saved here and
    // pointed at the temporary directory and at known values, so the tests can compare whole
    // files.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // The order of this list is the order of the indexes in TearDown. A global added here
        // needs its own line there under the same index.
        saved = {DeveloperFolder, DbLogin, LoginUser, CurrentFaculty, LogFileName};
        savedRole = RoleId;
        AppKind = u'K';
        LogFileName = tmp.filePath(u"lumo.log"_s);
        // The folder ends with a slash, as does the one in the failure test below, and the dump is
        // then looked for directly inside the temporary directory.
        DeveloperFolder = tmp.path() + u'/';
        DbLogin = u"STDOWNER"_s;
        LoginUser = u"NOVAK"_s;
        RoleId = 17;
        CurrentFaculty = u"11210"_s;
        session.SetServer(u"STUDIUM"_s);
        // The global only points at the session of the fixture, so it must not outlive the test
        // object.
        DbSession = &session;
    }
    void TearDown() override
    {
        // The pointer is cleared while the session still exists, because the member is destroyed
        // with the fixture after this method.
        DbSession = nullptr;
        DeveloperFolder = saved[0];
        DbLogin = saved[1];
        LoginUser = saved[2];
        CurrentFaculty = saved[3];
        LogFileName = saved[4];
        RoleId = savedRole;
        // The failure test turns this on. Left on, it would change what a failed dump does in the
        // next test.
        DeveloperMode = false;
        AppKind = u' ';
    }
    QTemporaryDir tmp;
    QStringList saved;
    int savedRole = 0;
    ora::TOraSession session;
};

TEST_F(DumpSqlTest, WritesTheHeaderAndTheScriptUnderNameAndExtension)
{
    ora::TOraQuery q;
    q.SetSQLText(u"SELECT * FROM STUD WHERE SIDENT = :S"_s);
    q.ParamByName(u"S"_s).SetAsInteger(7);
    // The extension is accepted with and without its leading dot, and both forms must lead to the
    // same file name.
    for (const QString& ext : {u"txt"_s, u".txt"_s}) {
        SCOPED_TRACE(ext.toStdString());
        // The file of the first round is removed, or the second round could pass on it without
        // writing anything.
        QFile::remove(tmp.filePath(u"vyber.txt"_s));
        DumpSql(q, u"vyber"_s, ext);
        // The whole file is compared: five header lines, an empty line, then the script, each line
        // closed by \r\n including the last one.
        EXPECT_EQ(
            readFile(tmp.filePath(u"vyber.txt"_s)),
            u"-- sever: STUDIUM\r\n-- login: STDOWNER\r\n-- uzivatel: NOVAK\r\n-- role: 17\r\n"
            "-- fakulta: 11210\r\n\r\nVARIABLE S NUMBER\r\nBEGIN\r\n  :S := 7;\r\nEND;\r\n/\r\n"
            "SELECT * FROM STUD WHERE SIDENT = :S\r\n;\r\n"_s);
    }
}

TEST_F(DumpSqlTest, AFailureToSaveIsReportedOnlyInDeveloperMode)
{
    ora::TOraQuery q;
    q.SetSQLText(u"SELECT 1 FROM DUAL"_s);
    // This subfolder is never created, so saving the dump fails.
    DeveloperFolder = tmp.path() + u"/chybi/"_s;
    DumpSql(q, u"x"_s, u"txt"_s);
    // With developer mode off, the failed dump leaves no trace, not even an empty log file.
    EXPECT_FALSE(QFile::exists(LogFileName));
    DeveloperMode = true;
    DumpSql(q, u"x"_s, u"txt"_s);
    const QString log = readFile(LogFileName);
    EXPECT_TRUE(log.contains(u"\tLADĚNÍ: Ladící sql se nepodařilo uložit: "_s))
        << log.toStdString();
    // One line end in the log means that the second call wrote one entry and the first call none.
    EXPECT_EQ(log.count(u"\r\n"_s), 1);
}

// --- lost connections ---------------------------------------------------------------------------

TEST(IsLostConnectionError, RecognisesEachMarkerWhateverItsCase)
{
    struct Case {
        QString text;
        bool lost;
    };
    // Markers are found anywhere in the text and in either case. They must be complete, though:
    // `ORA-0313` is one digit short, and `ztrata spojeni` counts only with its parentheses.
    const Case cases[] = {
        {u"ORA-03135: connection lost contact"_s, true},
        {u"chyba ora-03135 při čtení"_s, true},
        {u"ORA-12541: TNS:no listener"_s, true},
        {u"OCI_INVALID_HANDLE"_s, true},
        {u"Connection is not connected"_s, true},
        {u"Pokus o znovupripojeni k databazi (ztrata spojeni)."_s, true},
        {u"(ZTRATA SPOJENI)"_s, true},
        {u"ORA-00942: table or view does not exist"_s, false},
        {u"ORA-0313 connection"_s, false},
        {u"ztrata spojeni"_s, false},
        {u""_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The global is cleared for each case, so the check below shows that this very call left
        // it alone.
        ConnectionLost = false;
        EXPECT_EQ(IsLostConnectionError(c.text), c.lost);
        EXPECT_FALSE(ConnectionLost);  // the caller sets it, the test does not
        // Any other exception is judged by its text.
        EXPECT_EQ(IsLostConnection(std::runtime_error(c.text.toStdString())), c.lost);
    }
    ConnectionLost = false;
}

// For a database error the flag decides and the text is not searched. A lost connection with a
// text free of markers is still recognised, and an error that quotes ORA-03135 from elsewhere is
// not taken for one. Judging by text would get both wrong.
TEST(IsLostConnection, ADatabaseErrorIsJudgedByItsFlagAlone)
{
    EXPECT_TRUE(IsLostConnection(ora::EDatabaseError::LostConnection(u"spojení je pryč"_s)));
    EXPECT_TRUE(IsLostConnection(
        ora::EDatabaseError::LostConnection(QString::fromUtf16(ora::kLostConnectionText))));
    // A plain error keeps its flag off, whatever its text quotes.
    EXPECT_FALSE(IsLostConnection(ora::EDatabaseError(
        u"ORA-20001: záznam (ID 5) hlásí ORA-03135 z jiné databáze"_s, u"P0001"_s)));
    EXPECT_FALSE(
        IsLostConnection(ora::EDatabaseError(u"ORA-00942: table or view does not exist"_s)));
    EXPECT_FALSE(ConnectionLost);
}

// The letter in AppKind becomes part of the file name, and the working directory is put in front
// of it with its own closing slash. Both globals are put back at the end for the tests that
// follow.
TEST(ErrorDump, IsNamedAfterTheIdentityInTheWorkingDirectory)
{
    const QString dir = WorkDir;
    WorkDir = u"/var/log/lumo/"_s;
    AppKind = u'K';
    EXPECT_EQ(ErrorDumpPath(), u"/var/log/lumo/Err_K.TXT"_s);
    AppKind = u' ';
    WorkDir = dir;
}

}  // namespace
