// The rules behind the bound controls and the grid that need no widget: the values a check box, a
// radio group and a combo read and write, the memo's stored line ends and length limit, column
// widths, the sort order and how display positions follow rows that come and go.

#include "platform/ui/DataRules.h"
#include "tests/support/QtPrinters.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

using namespace ui;
using ora::DataType;

namespace {

TEST(CheckBoxValues, FieldValuesReadAsCheckedUncheckedOrNeither)
{
    struct Case {
        QVariant value;
        DataType type;
        QString checked, unchecked;
        CheckValue want;
    };
    const Case cases[] = {
        {QStringLiteral("A"), DataType::String, "A", "N", CheckValue::Checked},
        {QStringLiteral("a"), DataType::String, "A", "N",
         CheckValue::Checked},  // letter case aside
        {QStringLiteral("N"), DataType::String, "A", "N", CheckValue::Unchecked},
        {QVariant(), DataType::String, "A", "N", CheckValue::Neither},  // NULL is not "N"
        {QStringLiteral("X"), DataType::String, "A", "N", CheckValue::Neither},
        // the attribute flags: "T" or nothing
        {QStringLiteral("T"), DataType::String, "T", "", CheckValue::Checked},
        {QVariant(), DataType::String, "T", "", CheckValue::Unchecked},
        // a list: any of its values
        {QStringLiteral("C"), DataType::String, "A;B;C", "N", CheckValue::Checked},
        {QStringLiteral("B;C"), DataType::String, "A;B;C", "N", CheckValue::Neither},
        {QVariant::fromValue<qint64>(1), DataType::Integer, "1", "0", CheckValue::Checked},
        {QVariant::fromValue<qint64>(0), DataType::Integer, "1", "0", CheckValue::Unchecked},
        {true, DataType::Boolean, "A", "N", CheckValue::Checked},
        {false, DataType::Boolean, "A", "N", CheckValue::Unchecked},
        {QVariant(), DataType::Boolean, "A", "N", CheckValue::Neither},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckValueOf(c.value, c.type, c.checked, c.unchecked), c.want)
            << c.value.toString().toStdString() << " in " << c.checked.toStdString() << "/"
            << c.unchecked.toStdString();
}

TEST(CheckBoxValues, AClickWritesTheFirstValueAndAnEmptyOneAsNull)
{
    EXPECT_EQ(CheckBoxFieldValue(true, DataType::String, "A;B", "N"), QVariant("A"));
    EXPECT_EQ(CheckBoxFieldValue(false, DataType::String, "A;B", "N;X"), QVariant("N"));
    EXPECT_TRUE(CheckBoxFieldValue(false, DataType::String, "T", "").isNull());
    EXPECT_EQ(CheckBoxFieldValue(true, DataType::Boolean, "A", "N"), QVariant(true));
    EXPECT_EQ(CheckBoxFieldValue(false, DataType::Boolean, "A", "N"), QVariant(false));
}

TEST(ItemValues, ValuesStandForTheirItemsAndCaptionsWhereNoValueIsGiven)
{
    const QStringList items{"zimním ", "letním", "v obou"};
    EXPECT_EQ(ItemIndexOfValue("2", items, {"1", "2", "3"}), 1);
    EXPECT_EQ(ItemIndexOfValue("4", items, {"1", "2", "3"}), -1);
    EXPECT_EQ(ItemIndexOfValue("", items, {"1", "2", "3"}), -1);
    // without values, the caption itself (trailing blank and all)
    EXPECT_EQ(ItemIndexOfValue("zimním ", items, {}), 0);
    EXPECT_EQ(ItemIndexOfValue("zimním", items, {}), -1);
    // a missing or empty value falls back to the caption
    EXPECT_EQ(ValueOfItem(2, items, {"1", "2"}), "v obou");
    EXPECT_EQ(ValueOfItem(1, items, {"1", ""}), "letním");
    EXPECT_EQ(ValueOfItem(0, items, {"1", "2"}), "1");
    EXPECT_EQ(ValueOfItem(-1, items, {}), "");
    EXPECT_EQ(ValueOfItem(3, items, {}), "");
}

TEST(MemoText, LineEndsAreStoredAsCrLfAndShownAsLf)
{
    EXPECT_EQ(MemoTextToStored("a\nb"), "a\r\nb");
    EXPECT_EQ(MemoTextToStored("a\r\nb\rc"), "a\r\nb\r\nc");  // never CR CR LF
    EXPECT_EQ(MemoTextToStored(QString("a") + QChar(0x2029) + "b"), "a\r\nb");
    EXPECT_EQ(StoredToMemoText("a\r\nb\rc\n"), "a\nb\nc\n");
    EXPECT_EQ(MemoTextToStored(StoredToMemoText("x\r\ny")), "x\r\ny");
}

TEST(MemoText, TheLimitCountsStoredCharactersAndNeverSplitsALineEnd)
{
    EXPECT_EQ(CutToMaxLength("abcdef", 4), "abcd");
    EXPECT_EQ(CutToMaxLength("abcdef", 0), "abcdef");
    EXPECT_EQ(CutToMaxLength("abc", 3), "abc");
    EXPECT_EQ(CutToMaxLength("ab\r\ncd", 3), "ab");  // not "ab\r"
    EXPECT_EQ(CutToMaxLength("ab\r\ncd", 4), "ab\r\n");
    EXPECT_EQ(CutToMaxLength("ěščř", 2), "ěš");
}

TEST(CharCaseRule, UpperAndLowerCaseIncludeCzechLetters)
{
    EXPECT_EQ(ApplyCharCase("kód č.1", CharCase::Upper), "KÓD Č.1");
    EXPECT_EQ(ApplyCharCase("ŽLUŤ", CharCase::Lower), "žluť");
    EXPECT_EQ(ApplyCharCase("Aa", CharCase::Normal), "Aa");
}

TEST(ColumnWidth, DigitsOfTheDisplayWidthOrTheTitleWhicheverIsWider)
{
    EXPECT_EQ(DefaultColumnWidth(10, 7, 20), 74);
    EXPECT_EQ(DefaultColumnWidth(2, 7, 60), 64);
    EXPECT_EQ(DefaultColumnWidth(2, 7, -1), 18);  // no titles
    EXPECT_EQ(DefaultColumnWidth(-3, 7, -1), 4);
}

TEST(SortOrder, NullFirstThenByTypeTextsInCzechOrder)
{
    const QCollator cz{QLocale(QLocale::Czech, QLocale::CzechRepublic)};
    const std::vector<QVariant> numbers{QVariant::fromValue<qint64>(10), QVariant(),
                                        QVariant::fromValue<qint64>(9),
                                        QVariant::fromValue<qint64>(-1)};
    EXPECT_EQ(SortedRows(numbers, DataType::Integer, false, cz), (std::vector<int>{1, 3, 2, 0}));
    EXPECT_EQ(SortedRows(numbers, DataType::Integer, true, cz), (std::vector<int>{0, 2, 3, 1}));
    // "ch" after "h", "č" after "c" (not by code point, where "č" would come after "z")
    const std::vector<QVariant> names{QStringLiteral("chata"), QStringLiteral("hora"),
                                      QStringLiteral("čaj"), QStringLiteral("cesta"),
                                      QStringLiteral("zed")};
    EXPECT_EQ(SortedRows(names, DataType::String, false, cz), (std::vector<int>{3, 2, 1, 0, 4}));
    const std::vector<QVariant> dates{QDateTime(QDate(2024, 5, 1), QTime(10, 0)),
                                      QDateTime(QDate(2023, 12, 31), QTime(23, 0))};
    EXPECT_EQ(SortedRows(dates, DataType::Date, false, cz), (std::vector<int>{1, 0}));
    // equal values keep their order
    const std::vector<QVariant> same{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")};
    EXPECT_EQ(SortedRows(same, DataType::String, false, cz), (std::vector<int>{0, 2, 1}));
}

TEST(DisplayOrder, RowsThatComeAndGoKeepTheOthersInPlace)
{
    // shown: query rows 2, 0, 1
    std::vector<int> order{2, 0, 1};
    InsertIntoOrder(order, 1, 2);  // a new row 1 (the old 1 and 2 move down), shown third
    EXPECT_EQ(order, (std::vector<int>{3, 0, 1, 2}));
    EXPECT_EQ(InverseOrder(order), (std::vector<int>{1, 2, 3, 0}));
    RemoveFromOrder(order, 0);
    EXPECT_EQ(order, (std::vector<int>{2, 0, 1}));
    InsertIntoOrder(order, 3, 99);  // appended
    EXPECT_EQ(order, (std::vector<int>{2, 0, 1, 3}));
}

TEST(RowKeys, NullDiffersFromEmptyAndTypesAreKeptApart)
{
    EXPECT_NE(KeyText({QVariant()}), KeyText({QStringLiteral("")}));
    EXPECT_NE(KeyText({QVariant::fromValue<qint64>(1)}), KeyText({QStringLiteral("1")}));
    EXPECT_NE(KeyText({QStringLiteral("a"), QStringLiteral("b")}), KeyText({QStringLiteral("ab")}));
    EXPECT_EQ(KeyText({QVariant::fromValue<qint64>(7), QStringLiteral("x")}),
              KeyText({QVariant::fromValue<qint64>(7), QStringLiteral("x")}));
}

}  // namespace
