// Values from data reach the database unchanged: a literal built from a value and prepared as the
// program prepares its statements is stored and compared by the server as exactly that value.

#include "foundation/params/_params.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/sql/_SqlDialect.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

// Prepares a statement assigned as one text (split into lines at its line breaks) and returns it
// as the text sent to the server.
std::string preparedText(const QString& dialect)
{
    QStringList lines = dialect.split(QRegularExpression(u"\r\n|\r|\n"_s));
    TParamsF faculty;
    faculty.pmAktSkr = 2024;
    faculty.pmAktSem = 1;
    MacroContext ctx;
    ctx.faculty = &faculty;
    ctx.loginUser = u"NOVAK"_s;
    EXPECT_TRUE(PrepareSqlWith(lines, ctx));
    return lines.join(u'\n').toStdString();
}

}  // namespace

TEST(SqlBuildDb, HostileValuesRoundTripThroughTheServer)
{
    test::TestDb db("builders");
    db.exec("create temporary table hodnoty (id integer, a text)");
    const QString hostile[] = {
        u"#JA"_s,
        u"#aktskr a #AKTSEM"_s,
        u"##AKTSKR"_s,
        u"ZAVINAC"_s,
        u"xZAVINACy@z"_s,
        u"\""_s,
        u"'"_s,
        u"''"_s,
        u"a\"b'c\"\"d''e"_s,
        u"\"or\"1\"=\"1"_s,
        u"x' or '1'='1"_s,
        u"~x~"_s,
        u"řádek 1\nřádek 2"_s,
        u"line1\r\nline2\r"_s,
        u"'); delete from hodnoty; --"_s,
        u"back\\slash\\'"_s,
        u"Žluťoučký kůň ZZZ"_s,
    };
    int id = 0;
    for (const QString& v : hostile) {
        SCOPED_TRACE(v.toStdString());
        ++id;
        db.exec(preparedText(u"insert into hodnoty (id, a)\nvalues ("_s + QString::number(id)
                             + u", "_s + SqlValue(v) + u")"_s));
        EXPECT_EQ(db.exec("select a from hodnoty where id = " + std::to_string(id)),
                  v.toStdString());
        // As a condition the literal matches its own row and nothing else.
        EXPECT_EQ(
            db.exec(preparedText(u"select count(*) from hodnoty\nwhere a"_s + SqlEqualsValue(v))),
            "1");
        EXPECT_EQ(db.exec(preparedText(u"select id from hodnoty where a"_s + SqlEqualsValue(v))),
                  std::to_string(id));
    }
    EXPECT_EQ(db.exec("select count(*) from hodnoty"), std::to_string(id));
}

TEST(SqlBuildDb, SingleQuotedAndAtWordLiteralsRoundTripThroughTheServer)
{
    test::TestDb db("builders_quoted");
    db.exec("create temporary table hodnoty (id integer, a text)");
    const QString hostile[] = {
        u"#JA"_s, u"ZAVINAC"_s, u"x@y"_s,    u"@"_s,      u"@@ZAVINAC@"_s,   u"\""_s,  u"'"_s,
        u"''"_s,  u"\"\"''"_s,  u"a\"b'c"_s, u"\"@R\""_s, u"x' or '1'='1"_s, u"~'~"_s, u"ř\nž"_s,
    };
    int id = 0;
    for (const QString& v : hostile) {
        SCOPED_TRACE(v.toStdString());
        db.exec(preparedText(u"insert into hodnoty (id, a) values ("_s + QString::number(++id)
                             + u", "_s + QuotedLiteral(v, u'\'') + u")"_s));
        EXPECT_EQ(db.exec("select a from hodnoty where id = " + std::to_string(id)),
                  v.toStdString());
        const std::string idText = std::to_string(id);
        // Every form of the literal is the value, also with "@" written as the word.
        for (const QString& literal :
             {QuotedLiteral(v, u'\''), QuotedLiteral(v, u'"'),
              QuotedLiteral(v, u'\'', u"ZAVINAC"_s), QuotedLiteral(v, u'"', u"ZAVINAC"_s),
              u"'<"_s + QuotedLiteralBody(v, u'\'', u"ZAVINAC"_s) + u">'"_s,
              u"\"<"_s + QuotedLiteralBody(v, u'"', u"ZAVINAC"_s) + u">\""_s}) {
            const bool wrapped = literal.startsWith(u"'<"_s) || literal.startsWith(u"\"<"_s);
            const QString column = wrapped ? u"'<' || a || '>'"_s : u"a"_s;
            EXPECT_EQ(db.exec(preparedText(u"select id from hodnoty where "_s + column + u" = "_s
                                           + literal)),
                      idText)
                << literal.toStdString();
        }
    }
}
