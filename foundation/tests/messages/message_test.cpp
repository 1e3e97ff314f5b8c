// The log line format, the log writer, and every message of the identity "K" ending up as exactly
// one log line.

#include "foundation/messages/_Message.h"
#include "foundation/messages/_ZpravaObr.h"
#include "foundation/session/_SessionGlobals.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <stdexcept>

using namespace lumo;

namespace {

// Checks the format of a log line, the writer that appends it, and that the message functions
// under identity "K" write to the log instead of opening a window. The LogFile fixture sets that
// identity and a log in a fresh folder; the tests then call the functions and read the file back
// with logLines, while textOf checks and cuts off the time stamp. logLines splits at CR LF, so a
// properly ended file leaves one empty last piece, which is checked and removed. The text
// functions are tested without the fixture.
QStringList logLines(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString all = QString::fromUtf8(f.readAll());
    QStringList lines = all.split(QStringLiteral("\r\n"));
    EXPECT_TRUE(lines.last().isEmpty()) << "the last line is not ended by CR LF";
    lines.removeLast();
    return lines;
}

// The text after the time stamp and the TAB; fails the test when the stamp is not there.
QString textOf(const QString& line)
{
    static const QRegularExpression re(
        QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\\t"));
    EXPECT_TRUE(re.match(line).hasMatch()) << line.toStdString();
    // The stamp has 19 characters, 10 for the date, a space and 8 for the time; with the TAB that
    // makes 20.
    return line.mid(20);
}

TEST(LogFormat, Lines)
{
    // Day, month and hours below ten show that the stamp is padded with zeros.
    const QDateTime t(QDate(2024, 3, 7), QTime(8, 5, 9));
    // A CR and an LF each become one space, so "a\r\nb" gives two spaces between the letters. A
    // suffix follows after "; " and is flattened too: "select\n*" ends as "; select *". A TAB
    // inside the text stays.
    struct Case {
        const char* text;
        const char* suffix;
        const char* line;
    } cases[] = {
        {"Program spuštěn. Verze 17.00.0.1", "",
         "07.03.2024 08:05:09\tProgram spuštěn. Verze 17.00.0.1"},
        {"a\r\nb", "", "07.03.2024 08:05:09\ta  b"},
        {"a\rb\nc", "", "07.03.2024 08:05:09\ta b c"},
        {"\r\n", "", "07.03.2024 08:05:09\t  "},
        {"Chyba načítání PARINST", "select\n*",
         "07.03.2024 08:05:09\tChyba načítání PARINST; select *"},
        {" ", "", "07.03.2024 08:05:09\t "},
        {"tab\tkept", "", "07.03.2024 08:05:09\ttab\tkept"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatLogLine(t, QString::fromUtf8(c.text), QString::fromUtf8(c.suffix)),
                  QString::fromUtf8(c.line))
            << c.text;
    // An empty text is the rule: 82 dashes, no stamp, the suffix ignored.
    EXPECT_EQ(FormatLogLine(t, "", "ignored"), QString(82, '-'));
    EXPECT_EQ(LogRuleLine().size(), 82);
    EXPECT_EQ(LogRuleLine().count('-'), 82);
    EXPECT_EQ(FlattenLines("x\r\ny\n"), "x  y ");
}

class LogFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.path() + "/#lumo_STUDY.log";
        AppKind = u'K';
        LogFileName = file;
        // A leftover outage text would replace any message that contains it.
        OutageMessage.clear();
    }
    void TearDown() override
    {
        LogFileName.clear();
        OutageMessage.clear();
        AppKind = u' ';
    }
    QTemporaryDir dir;
    QString file;
};

TEST_F(LogFile, AppendsUtf8LinesEndedByCrLf)
{
    // An empty text writes the rule of dashes, so it counts as one of the three lines.
    WriteLogLine(file, "");
    WriteLogLine(file, "Program spuštěn. Verze 17.00.0.1");
    WriteLogLine(file, "řádek\r\ndruhý", "přípona");
    const QStringList lines = logLines(file);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QString(82, '-'));
    EXPECT_EQ(textOf(lines[1]), "Program spuštěn. Verze 17.00.0.1");
    EXPECT_EQ(textOf(lines[2]), "řádek  druhý; přípona");
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The escapes end before t and n, which are not hexadecimal digits, so the literal needs no
    // splitting.
    EXPECT_TRUE(raw.readAll().contains("spu\xc5\xa1t\xc4\x9bn"));  // UTF-8 bytes of "spuštěn"
}

TEST_F(LogFile, TheFileIsClosedAfterEveryLine)
{
    WriteLogLine(file, "first");
    // Another program may move the log away between two lines: the next line starts a new file.
    ASSERT_TRUE(QFile::rename(file, file + ".old"));
    WriteLogLine(file, "second");
    ASSERT_EQ(logLines(file).size(), 1);
    EXPECT_EQ(textOf(logLines(file)[0]), "second");
    // The moved file keeps its single line; the second write must not follow it to its new name.
    EXPECT_EQ(logLines(file + ".old").size(), 1);
}

TEST_F(LogFile, FailuresAreSwallowed)
{
    const QString cwdBefore = QDir::currentPath();
    // A file created from a blank name would land in the current folder, so that is moved to the
    // empty test folder. It belongs to the whole process and is set back below.
    QDir::setCurrent(dir.path());
    WriteLogLine("", "nothing");
    WriteLogLine("   ", "nothing");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    QDir::setCurrent(cwdBefore);
    // The writer neither reports the failure nor creates the missing folders; the line is simply
    // lost.
    EXPECT_NO_THROW(WriteLogLine(dir.path() + "/missing/folder/x.log", "lost"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/missing"));
    EXPECT_NO_THROW(WriteLogLine(dir.path(), "a folder is not a file"));
}

TEST_F(LogFile, EveryMessageOfIdentityKIsOneLogLine)
{
    const QString longText = QString(250, 'x') + "\r\nkonec";
    EXPECT_TRUE(ShowMessageBox("Chyba verzování programu"));
    // Length, alignment and the other window options do not matter to the log: the text is not
    // cut, and its CR LF becomes two spaces so that it stays one line.
    EXPECT_TRUE(ShowMessageBox(longText, false, Qt::ArrowCursor, MessageAlign::Left, true, true));
    EXPECT_TRUE(ShowPictureMessage("obrázek", pkQuestion));
    ShowErrorMessage("chyba\nna dvou řádcích");
    ShowInfoMessage("informace");
    const QStringList lines = logLines(file);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(textOf(lines[0]), "Chyba verzování programu");
    EXPECT_EQ(textOf(lines[1]), QString(250, 'x') + "  konec");
    EXPECT_EQ(textOf(lines[2]), "obrázek");
    EXPECT_EQ(textOf(lines[3]), "chyba na dvou řádcích");
    EXPECT_EQ(textOf(lines[4]), "informace");
}

TEST_F(LogFile, AnAnnouncedOutageReplacesTheMessageThatHoldsIt)
{
    OutageMessage = "Odstávka v 18:00";
    // The message contains the outage text, so only that text is logged and the words around it
    // are dropped. The next message does not contain it and passes unchanged.
    ShowMessageBox("Nepodařilo se: Odstávka v 18:00 (ORA-1)");
    ShowMessageBox("jiná zpráva");
    const QStringList lines = logLines(file);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(textOf(lines[0]), "Odstávka v 18:00");
    EXPECT_EQ(textOf(lines[1]), "jiná zpráva");
    EXPECT_EQ(OutageMessage, "Odstávka v 18:00");  // the log does not clear it
}

TEST_F(LogFile, StandardMessages)
{
    EXPECT_EQ(StdMessageText(1), "Chybně vyplněné datum");
    EXPECT_EQ(StdMessageText(3), "Datum \"od\" zadejte menší než \"do\"");
    EXPECT_EQ(StdMessageText(10), "Vyplňte položku");
    EXPECT_EQ(
        StdMessageText(32),
        "Mezi datem \"od\" a \"do\" musí být odstup minimálně\r\ntolik dní, kolik je stanovená lhůta");
    EXPECT_EQ(StdMessageText(38), "Datum musí být větší než dnešní datum");
    // Numbers 1 to 38 are valid; 0, -1 and 39 lie just outside and have to throw.
    for (int bad : {0, -1, 39})
        EXPECT_THROW(StdMessageText(bad), std::out_of_range) << bad;

    // The field name goes before the text with a colon and a line break, the suffix after it. An
    // empty field name drops the suffix as well.
    EXPECT_EQ(StdMessageForFieldText(8, "Obor", " (OBOR)"),
              "Obor: \r\nzadaný kód není v číselníku (OBOR)");
    EXPECT_EQ(StdMessageForFieldText(8, "", " (OBOR)"), "zadaný kód není v číselníku");

    // An empty value asks for the field to be filled in; with "X1" the numbered message is used
    // instead.
    StdMessageOrRequired(8, "Obor", "");
    StdMessageOrRequired(8, "Obor", "X1");
    StdMessage(4, "");
    // The extra text is added after a colon; the empty one above adds no colon either.
    StdMessage(4, "Rok");
    const QStringList lines = logLines(file);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(textOf(lines[0]), "Vyplňte položku: Obor");
    // Three spaces: the one after the colon, plus one each for CR and LF.
    EXPECT_EQ(textOf(lines[1]), "Obor:   zadaný kód není v číselníku");
    EXPECT_EQ(textOf(lines[2]), "Vyplňte pouze číslice");
    EXPECT_EQ(textOf(lines[3]), "Vyplňte pouze číslice: Rok");
}

TEST_F(LogFile, AQuestionWithoutADisplayIsLoggedAndAnsweredNo)
{
    // Back to real detection, which finds no display because this test has no QApplication.
    ForceCanShowWindows(-1);
    ASSERT_FALSE(CanShowWindows());  // no GUI application in this test
    // The logged question still gets its " ? ", and with nobody to answer the result is no.
    EXPECT_FALSE(AskYesNo(
        "Nepodařilo se obnovit ztracené spojení s databází. Má se program dále snažit spojení obnovit",
        true));
    EXPECT_TRUE(ShowLargeMessage("velká zpráva"));
    const QStringList lines = logLines(file);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(
        textOf(lines[0]),
        "Nepodařilo se obnovit ztracené spojení s databází. Má se program dále snažit spojení obnovit ? ");
    EXPECT_EQ(textOf(lines[1]), "velká zpráva");
}

TEST(FileNameSafe, KeepsOnlyTheAllowedCharacters)
{
    // Characters that are not allowed are removed, not replaced, so "a/b" becomes "ab". A text
    // made only of such characters comes out empty, which a caller building a file name has to
    // expect.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Sluc_123_456.txt", "Sluc_123_456.txt"},
        {"a/b\\c:d*e?f\"g<h>i|j", "abcdefghij"},
        {"Žluťoučký kůň - úpěl", "Žluťoučký kůň - úpěl"},
        {"Ölé ëä ÜÖËÄ ľĽ", "Ölé ëä ÜÖËÄ ľĽ"},
        {"ß€ñ§", ""},
        {"tab\there\nx", "tabherex"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileNameSafeText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(MarkedQuestion, OnlyExactlyTwoDollarsMarkAPart)
{
    // An empty result means the question is plain; none, one or three dollars all count as
    // unmarked.
    EXPECT_TRUE(MarkedQuestionHtml("no marks").isEmpty());
    EXPECT_TRUE(MarkedQuestionHtml("one $ only").isEmpty());
    EXPECT_TRUE(MarkedQuestionHtml("$a$b$").isEmpty());
    // Two dollars make the part between them bold and red and disappear themselves. The rest of
    // the text is escaped, so "<b>" is shown as typed.
    const QString h = MarkedQuestionHtml("Smazat <b>$všechny$ řádky?");
    EXPECT_TRUE(h.contains("&lt;b&gt;")) << h.toStdString();  // the text is never taken as markup
    EXPECT_TRUE(h.contains("font-weight:bold\">všechny</span> řádky?")) << h.toStdString();
    EXPECT_TRUE(h.contains("color:#ff0000"));
    EXPECT_FALSE(h.contains('$'));
}

}  // namespace
