// Value rules of the data-access layer without a server: the program's conversions, parameters, the
// wire format of values and arrays, and how a script is cut into statements.

#include "platform/db/OraParam.h"
#include "platform/db/OraScript.h"
#include "platform/db/OraValue.h"
#include "platform/db/internal/OraCodec.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <ostream>

using namespace ora;

namespace {

// Each case goes through VariantToString with its own type. The cases expect a point as the
// decimal separator, so the comma set near the end has to be taken back before the test is left.
TEST(OraValue, TextOfValuesFollowsTheProgramsFormats)
{
    struct Case {
        QVariant value;
        DataType type;
        const char* text;
    };
    // The sum 0.1 + 0.2 is 0.30000000000000004 as a double; at 15 significant digits the tail
    // rounds away and the trailing zeros are dropped. Two thirds keeps all 15 digits and ends in
    // 7. Exponents are written without a plus sign or padding.
    const Case cases[] = {
        {QVariant(), DataType::String, ""},
        {QDateTime(QDate(2024, 3, 1), QTime(8, 5, 9)), DataType::Date, "01.03.2024 08:05:09"},
        {QDateTime(QDate(2024, 3, 1), QTime(0, 0)), DataType::Date,
         "01.03.2024"},  // no time: date only
        {ZeroDateTime(), DataType::Date, ""},
        {10.5, DataType::Float, "10.5"},
        {0.1 + 0.2, DataType::Float, "0.3"},  // 15 significant digits
        {2.0 / 3.0, DataType::Float, "0.666666666666667"},
        {3.0, DataType::Float, "3"},
        {1e20, DataType::Float, "1E20"},
        {-1.5e-7, DataType::Float, "-1.5E-7"},
        {QVariant::fromValue(qint64(-42)), DataType::Integer, "-42"},
        {true, DataType::Boolean, "True"},
        {QStringLiteral("žluť"), DataType::String, "žluť"},
    };
    // The expected texts are UTF-8 bytes, which matters for the row with Czech letters. The
    // streamed text names the failing row.
    for (const auto& c : cases)
        EXPECT_EQ(VariantToString(c.value, c.type), QString::fromUtf8(c.text)) << c.text;

    // the program's decimal separator
    SetDecimalSeparator(QLatin1Char(','));
    // The separator outlives the call that sets it, so these checks are EXPECT and not ASSERT: a
    // failed one still reaches the line that restores the point.
    EXPECT_EQ(VariantToString(10.25, DataType::Float), "10,25");
    EXPECT_DOUBLE_EQ(VariantToFloat(VariantToString(10.25, DataType::Float)), 10.25);
    SetDecimalSeparator(QLatin1Char('.'));
}

// Text that cannot be read in full is an error, while a null value gives the zero of the wanted
// type: 0 for a number, ZeroDateTime for a date.
TEST(OraValue, NumbersFromTextAndTheirFailures)
{
    EXPECT_EQ(VariantToLargeInt(QStringLiteral(" 17 ")), 17);
    EXPECT_EQ(VariantToLargeInt(QString()), 0);
    // Halves go to the even neighbour. The pair is needed to show it: truncation would give 2 and
    // 3, rounding up 3 and 4.
    EXPECT_EQ(VariantToLargeInt(2.5), 2);  // to even
    EXPECT_EQ(VariantToLargeInt(3.5), 4);
    // The leading 12 must not be taken as the result when other characters follow it.
    EXPECT_THROW(VariantToLargeInt(QStringLiteral("12a")), EDatabaseError);
    // A 64-bit integer ends near 9.2e18, so 1e30 has to be refused before any cast.
    EXPECT_THROW(VariantToLargeInt(1e30), EDatabaseError);
    // Both separators are read, whichever one is set for output.
    EXPECT_DOUBLE_EQ(VariantToFloat(QStringLiteral("1,25")), 1.25);  // the decimal comma
    EXPECT_DOUBLE_EQ(VariantToFloat(QStringLiteral("1.25")), 1.25);
    EXPECT_THROW(VariantToFloat(QStringLiteral("x")), EDatabaseError);
    // The day comes first and needs no leading zero, so this is 3 January; a missing time means
    // midnight.
    EXPECT_EQ(VariantToDateTime(QStringLiteral("3.1.2024")),
              QDateTime(QDate(2024, 1, 3), QTime(0, 0)));
    EXPECT_EQ(VariantToDateTime(QVariant()), ZeroDateTime());
    EXPECT_THROW(VariantToDateTime(QStringLiteral("soon")), EDatabaseError);
    EXPECT_TRUE(VariantToBoolean(QStringLiteral("T")));
    EXPECT_FALSE(VariantToBoolean(QStringLiteral("N")));
    // Unknown words throw and do not count as false.
    EXPECT_THROW(VariantToBoolean(QStringLiteral("maybe")), EDatabaseError);
}

// Emptiness is decided before the text is parsed for its target type: an empty text as Integer is
// null, whereas "x" as Integer throws.
TEST(OraValue, EmptyTextAndDateZeroAreNull)
{
    EXPECT_TRUE(CoerceVariant(QStringLiteral(""), DataType::String).isNull());
    EXPECT_TRUE(CoerceVariant(QStringLiteral(""), DataType::Integer).isNull());
    EXPECT_TRUE(CoerceVariant(QStringLiteral(""), DataType::Date).isNull());
    EXPECT_TRUE(CoerceVariant(ZeroDateTime(), DataType::Date).isNull());
    // Without a declared type the zero date is still recognised from the value itself.
    EXPECT_TRUE(CoerceVariant(ZeroDateTime(), DataType::Unknown).isNull());
    EXPECT_TRUE(CoerceVariant(QDateTime(), DataType::Date).isNull());
    // A blank is real text; it is not trimmed down to null.
    EXPECT_FALSE(CoerceVariant(QStringLiteral(" "), DataType::String).isNull());
    EXPECT_EQ(CoerceVariant(QStringLiteral("12"), DataType::Integer).toLongLong(), 12);
    EXPECT_THROW(CoerceVariant(QStringLiteral("x"), DataType::Integer), EDatabaseError);
}

// All steps work on one parameter, so each check depends on the type and value left by the step
// before it.
TEST(OraParam, TypedSettersSetTheTypeAndAClobStaysAClob)
{
    TOraParam p(QStringLiteral("P"));
    EXPECT_EQ(p.GetDataType(), DataType::Unknown);
    EXPECT_TRUE(p.IsNull());
    // SetValue on a parameter of unknown type takes the type from the variant, here Date from a
    // QDateTime.
    p.SetValue(QDateTime(QDate(2024, 1, 1), QTime(1, 2)));
    EXPECT_EQ(p.GetDataType(), DataType::Date);
    p.SetAsInteger(5);
    EXPECT_EQ(p.GetDataType(), DataType::Integer);
    EXPECT_EQ(p.AsString(), "5");
    p.SetAsString(QString());
    EXPECT_TRUE(p.IsNull());  // '' is NULL
    // The type is set before the text: SetAsString then leaves Clob in place and does not turn it
    // into String.
    p.SetDataType(DataType::Clob);
    p.SetAsString(QStringLiteral("text"));
    EXPECT_EQ(p.GetDataType(), DataType::Clob);
    // 2^40 does not fit in 32 bits, and its low 32 bits are all zero, so a plain cast would
    // quietly return 0. AsInteger throws; AsLargeInt returns the whole number.
    p.SetAsInteger(qint64(1) << 40);
    EXPECT_THROW(p.AsInteger(), EDatabaseError);
    EXPECT_EQ(p.AsLargeInt(), qint64(1) << 40);

    // Writing index 2 makes the length 3 and leaves items 0 and 1 null. Reading past the end gives
    // null as well, but a negative index throws on writing.
    p.SetItemValue(2, QStringLiteral("c"));  // grows
    EXPECT_EQ(p.Length(), 3);
    EXPECT_TRUE(p.ItemValue(0).isNull());
    EXPECT_TRUE(p.ItemValue(7).isNull());
    EXPECT_EQ(p.ItemAsString(2), "c");
    EXPECT_THROW(p.SetItemValue(-1, 1), EDatabaseError);
}

// Names are compared without regard to case throughout. For a name not in the list ParamByName
// throws, while FindParam returns a null pointer.
TEST(OraParam, ListsFindByNameAndFollowTheirText)
{
    TOraParams ps;
    ps.CreateParam(DataType::Integer, QStringLiteral("Id"), ParamDirection::Input).SetAsInteger(3);
    ps.CreateParam(DataType::String, QStringLiteral("OLD"), ParamDirection::Input);
    EXPECT_EQ(&ps.ParamByName(QStringLiteral("ID")), ps.FindParam(QStringLiteral("id")));
    EXPECT_THROW(ps.ParamByName(QStringLiteral("X")), EDatabaseError);
    // The list takes the order of the new names: NEW is created, "Id" is matched by ID and keeps
    // its 3, and OLD is dropped because it is no longer named.
    ps.SyncNames({QStringLiteral("NEW"), QStringLiteral("ID")});
    ASSERT_EQ(ps.Count(), 2);
    EXPECT_EQ(ps[0].Name(), "NEW");
    EXPECT_EQ(ps[1].AsInteger(), 3);  // kept with its value
    EXPECT_EQ(ps.FindParam(QStringLiteral("OLD")), nullptr);
    ps.Remove(QStringLiteral("new"));
    EXPECT_EQ(ps.Count(), 1);
}

// An empty optional stands for NULL, so it must be checked before the result is dereferenced.
TEST(OraCodec, ValuesAsSent)
{
    using detail::encodeValue;
    EXPECT_FALSE(encodeValue(QString(), DataType::String).has_value());
    EXPECT_FALSE(encodeValue(ZeroDateTime(), DataType::Date).has_value());
    // The 999 milliseconds are cut off; rounding would have given 23:59:59.
    EXPECT_EQ(*encodeValue(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 999)), DataType::Date),
              "2024-02-29 23:59:58");  // whole seconds
    EXPECT_EQ(*encodeValue(0.1, DataType::Float), "0.1");
    EXPECT_EQ(*encodeValue(QStringLiteral("7"), DataType::Integer), "7");
    // The wire form of true differs from the "True" that VariantToString shows to people.
    EXPECT_EQ(*encodeValue(true, DataType::Boolean), "1");
    // Bytes are sent in PostgreSQL's hex form, a backslash and x followed by two lower-case digits
    // per byte.
    EXPECT_EQ(*encodeValue(QByteArray("\x01\xff", 2), DataType::Blob), "\\x01ff");
    EXPECT_EQ(*encodeValue(QStringLiteral("čau"), DataType::String),
              QStringLiteral("čau").toUtf8());
}

// The items are chosen to break a careless splitter: quotes, a backslash, a comma with a closing
// brace, and the word NULL as text.
TEST(OraCodec, ArraysRoundTrip)
{
    const std::vector<QVariant> items{QStringLiteral("a"),
                                      QVariant(),
                                      QStringLiteral("with \"quote\" and \\"),
                                      QStringLiteral("x,y}"),
                                      QStringLiteral("NULL"),
                                      QString()};
    const auto text = detail::encodeArray(items, DataType::String);
    ASSERT_TRUE(text.has_value());
    // Texts are always quoted here, with a backslash before each inner quote or backslash. That is
    // what keeps the text "NULL" apart from the bare NULL of a missing item.
    EXPECT_EQ(*text, R"({"a",NULL,"with \"quote\" and \\","x,y}","NULL",NULL})");
    const auto back = detail::decodeArray(text->constData(), DataType::String);
    ASSERT_EQ(back.size(), 6u);
    EXPECT_EQ(back[0].toString(), "a");
    EXPECT_TRUE(back[1].isNull());
    EXPECT_EQ(back[2].toString(), "with \"quote\" and \\");
    EXPECT_EQ(back[3].toString(), "x,y}");
    EXPECT_EQ(back[4].toString(), "NULL");  // a quoted NULL is the text
    EXPECT_TRUE(back[5].isNull());          // '' went as NULL

    // the server's own forms: unquoted items, bounds, numbers
    const auto nums = detail::decodeArray("[0:2]={1,NULL,3}", DataType::Integer);
    ASSERT_EQ(nums.size(), 3u);
    EXPECT_EQ(nums[2].toLongLong(), 3);
    EXPECT_TRUE(nums[1].isNull());
    // Empty braces mean no items, not one null item.
    EXPECT_TRUE(detail::decodeArray("{}", DataType::String).empty());
}

TEST(OraCodec, ServerTextIntoValues)
{
    using detail::decodeValue;
    // decodeValue takes the length separately, so the helper measures the literal.
    auto dec = [](const char* s, DataType t) {
        return decodeValue(s, static_cast<int>(qstrlen(s)), t);
    };
    EXPECT_EQ(dec("2024-03-01 08:30:00", DataType::Date).toDateTime(),
              QDateTime(QDate(2024, 3, 1), QTime(8, 30)));
    // The digits after the point are a fraction of a second: .25 is 250 milliseconds, not 25.
    EXPECT_EQ(dec("2024-03-01 08:30:00.25", DataType::Date).toDateTime(),
              QDateTime(QDate(2024, 3, 1), QTime(8, 30, 0, 250)));
    EXPECT_EQ(dec("2024-03-01", DataType::Date).toDateTime(),
              QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    // The zone offset is dropped without shifting the clock time.
    EXPECT_EQ(dec("2024-03-01 08:30:00+01", DataType::Date).toDateTime(),
              QDateTime(QDate(2024, 3, 1), QTime(8, 30)));
    // QDateTime has no infinite value, so the result is null.
    EXPECT_TRUE(dec("infinity", DataType::Date).isNull());
    // Zero decimals do not stop a number from being read as an integer.
    EXPECT_EQ(dec("12.00", DataType::Integer).toLongLong(), 12);
    EXPECT_EQ(dec("t", DataType::Boolean).toBool(), true);
    EXPECT_EQ(dec("\\x41ff", DataType::Blob).toByteArray(), QByteArray("\x41\xff", 2));
}

// A plain statement ends at a semicolon or a slash line. A block keeps its inner semicolons and
// runs on to the slash line or the end of the script.
TEST(OraScript, StatementsSplitAtSemicolonsAndBlocksAtSlashLines)
{
    const QString script =
        QStringLiteral("insert into t values ('a;b'); -- a comment; with a semicolon\n"
                       "update t set x = 1\n"
                       "/\n"
                       "DECLARE\n"
                       "  v varchar2(10) := ';';\n"
                       "BEGIN\n"
                       "  null; /* ; */\n"
                       "END;\n"
                       "/\n"
                       "-- only a comment\n"
                       "  ;\n"
                       "create or replace procedure p is begin null; end;\n"
                       "/\n"
                       "select \"A;B\" from dual;\n"
                       "begin\n"
                       "  x;\n"
                       "end;\n");
    const QStringList got = TOraScript::SplitStatements(script);
    // The joined pieces in the message show where a wrong cut fell; the indexes below need all
    // six.
    ASSERT_EQ(got.size(), 6) << got.join(QStringLiteral("\n----\n")).toStdString();
    EXPECT_EQ(got[0], "insert into t values ('a;b')");
    // The comment after the first semicolon belongs to the next statement. The update has no
    // semicolon, so the slash line ends it.
    EXPECT_EQ(got[1], "-- a comment; with a semicolon\nupdate t set x = 1");
    // A block keeps its last semicolon, which PL/SQL needs, while plain statements lose theirs.
    EXPECT_EQ(got[2], "DECLARE\n  v varchar2(10) := ';';\nBEGIN\n  null; /* ; */\nEND;");
    // The piece holding just a comment yields no statement, or it would stand here and shift the
    // rest.
    EXPECT_EQ(got[3], "create or replace procedure p is begin null; end;");
    EXPECT_EQ(got[4], "select \"A;B\" from dual");
    EXPECT_EQ(got[5], "begin\n  x;\nend;");  // a block at the end needs no "/"
}

}  // namespace
