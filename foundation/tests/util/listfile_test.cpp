// A list written into a text file: the dialog that names the file, the lines as written, the file
// opened afterwards, and the failures.

#include "foundation/messages/_Message.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/util/_PROC_env.h"
#include "foundation/util/_StrUtil.h"

#include "tests/support/LumoTestEnv.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace lumo;
using namespace lumo::test;
using namespace Qt::StringLiterals;

namespace {

// Runs SaveListToFile against a recording shell, so no real dialog or viewer is needed. The
// fixture's callbacks note what the dialog was offered and which path was opened, and the tests
// compare those records with the bytes on disk and the log. SetUp must come first because it
// points the global log settings into the temporary directory; TearDown resets these globals for
// later tests.
class ListFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Messages of this kind go to the log file, where logTexts can read them.
        AppKind = u'K';
        LogFileName = tmp.filePath(u"lumo.log"_s);
        shell.chooseFile = [this](const QString& ext, const QString& filter, const QString& title,
                                  QString& fileName) {
            // The proposed name arrives in fileName, so it is recorded before the answer
            // overwrites it.
            asked.push_back({ext, filter, title, fileName});
            fileName = answer;
            return !answer.isEmpty();
        };
        shell.open = [this](const QString& path) { opened << path; };
    }
    void TearDown() override
    {
        FileWriteFailed = false;
        LogFileName.clear();
        AppKind = u' ';
    }
    // A file that cannot be opened reads as empty, the same as an empty one.
    QByteArray bytes(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    struct Dialog {
        QString ext, filter, title, proposed;
    };
    QTemporaryDir tmp;
    TListFileShell shell;
    std::vector<Dialog> asked;
    // Left empty, it makes the dialog report a cancel.
    QString answer;
    QStringList opened;
};

TEST_F(ListFile, TheChosenFileIsWrittenAndOpened)
{
    answer = tmp.filePath(u"výsledek.txt"_s);
    EXPECT_TRUE(SaveListToFile({u"první řádek"_s, u""_s, u"třetí"_s}, {}, 3, false, shell));

    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].ext, u"TXT"_s);
    EXPECT_EQ(asked[0].filter, u"Textový (*.txt *.TXT)"_s);
    EXPECT_EQ(asked[0].title, u"Výběr souboru pro uložení"_s);
    EXPECT_EQ(asked[0].proposed, u"TEXTY.txt"_s);
    // Each line ends in CR LF, the last one too, so the empty middle item leaves two pairs in a
    // row.
    EXPECT_EQ(bytes(answer), u"první řádek\r\n\r\ntřetí\r\n"_s.toUtf8());
    EXPECT_EQ(opened, QStringList{answer});
    EXPECT_FALSE(FileWriteFailed);
}

TEST_F(ListFile, EachKindProposesItsName)
{
    const struct {
        int kind;
        QString title, proposed;
    } cases[] = {
        {1, u"Výběr souboru pro uložení chyb"_s, u"CHYBYGEN.txt"_s},
        {2, u"Výběr souboru pro uložení výsledku kontroly"_s, u"KONTROLY.txt"_s},
        {3, u"Výběr souboru pro uložení"_s, u"TEXTY.txt"_s},
    };
    for (const auto& c : cases) {
        asked.clear();
        SaveListToFile({u"x"_s}, {}, c.kind, false, shell);  // cancelled
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].title, c.title);
        EXPECT_EQ(asked[0].proposed, c.proposed);
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ListFile, NothingForAnEmptyListOrACancelledDialog)
{
    // Starting from true shows that the call clears the flag even when it writes nothing.
    FileWriteFailed = true;  // left from an earlier file
    EXPECT_FALSE(SaveListToFile({}, {}, 3, false, shell));
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(FileWriteFailed);

    EXPECT_FALSE(SaveListToFile({u"x"_s}, {}, 3, false, shell));
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(logTexts(LogFileName).isEmpty());
}

TEST_F(ListFile, AGivenNameNeedsNoDialogAndIsOverwritten)
{
    const QString path = tmp.filePath(u"stary.txt"_s);
    {
        // The inner block closes the file, and so flushes it, before the save overwrites it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Longer than the new text, so a write without truncation would leave a tail behind.
        f.write("a much longer old content\r\nthat must go\r\n");
    }
    EXPECT_TRUE(SaveListToFile({u"nový"_s}, path, 1, false, shell));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(bytes(path), u"nový\r\n"_s.toUtf8());
    EXPECT_EQ(opened, QStringList{path});
}

TEST_F(ListFile, Pad250MakesEveryLine250Characters)
{
    const QString path = tmp.filePath(u"sirka.txt"_s);
    // This letter takes two bytes in UTF-8, so the cut at 250 must count characters, not bytes.
    const QString long300 = QString(300, u'ž');
    ASSERT_TRUE(SaveListToFile({u"krátký"_s, long300}, path, 2, true, shell));
    const QStringList lines = QString::fromUtf8(bytes(path)).split(u"\r\n"_s);
    // Two terminated lines split into three parts, the last one empty.
    ASSERT_EQ(lines.size(), 3);
    // Six letters and 244 blanks make 250.
    EXPECT_EQ(lines[0], u"krátký"_s + QString(244, u' '));
    EXPECT_EQ(lines[1], QString(250, u'ž'));
    EXPECT_EQ(lines[2], QString());
}

TEST_F(ListFile, AFileThatCannotBeMadeIsReportedAndNotOpened)
{
    // The directory chybi does not exist, so the open fails.
    const QString path = tmp.filePath(u"chybi/soubor.txt"_s);
    EXPECT_FALSE(SaveListToFile({u"x"_s}, path, 1, false, shell));
    EXPECT_TRUE(FileWriteFailed);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(logTexts(LogFileName), QStringList{u"Nelze otevřít soubor pro uložení chyb"_s});

    // The direct call logs a second entry, worded for kind 3 without the final word that kind 1
    // adds.
    EXPECT_FALSE(WriteListFile({u"x"_s}, path, 3, false));
    EXPECT_EQ(logTexts(LogFileName).value(1), u"Nelze otevřít soubor pro uložení"_s);
}

}  // namespace
