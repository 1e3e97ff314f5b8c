// The new SELKLIC record without a window and without a database: the number drawing, the labels
// the metadata caption, and the OK, "&Návrat" and closing flows over a scripted row.

#include "forms/codelist/_numNovaPol.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <stdexcept>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

// Table of drawing cases. Each one scripts the sequence and the used check, then compares the
// outcome, the code and the count of numbers drawn.
TEST(NumNovaPolRules, DrawingSkipsUsedNumbersAndStopsOnAFailure)
{
    struct Case {
        const char* name;
        // An empty optional stands for a failed read of the sequence. The list must hold at least
        // as many entries as the drawing asks for, because the lambda below takes the front
        // without checking for an empty deque.
        std::deque<std::optional<qint64>> numbers;  // what the sequence gives, in turn
        std::set<qint64> used;
        std::set<qint64> countFails;
        TDrawOutcome outcome;
        QString code;
        // Counts numbers actually obtained. With 5 and 6 used and 7 free it is 3; a failed read
        // adds nothing, but a number whose used check failed still counts.
        int drawn;
    };
    const Case cases[] = {
        {"the first number free", {5}, {}, {}, TDrawOutcome::Found, u"5"_s, 1},
        {"used numbers skipped", {5, 6, 7}, {5, 6}, {}, TDrawOutcome::Found, u"7"_s, 3},
        {"the sequence fails", {5, std::nullopt}, {5}, {}, TDrawOutcome::SequenceFailed, {}, 1},
        // a number whose count failed is never taken as free
        {"the count fails", {5, 6}, {}, {5}, TDrawOutcome::CountFailed, {}, 1},
    };
    for (const Case& c : cases) {
        // The cases are const and the lambda pops entries, so it works on a copy.
        std::deque<std::optional<qint64>> numbers = c.numbers;
        const TDrawnCode r = DrawFreeCode(
            [&numbers] {
                std::optional<qint64> n = numbers.front();
                numbers.pop_front();
                return n;
            },
            [&c](qint64 n) -> std::optional<bool> {
                // Three answers are possible: empty for a failed check, true for used, false for
                // free. The failure is tested first so that it can't pass for a free number.
                if (c.countFails.count(n))
                    return std::nullopt;
                return c.used.count(n) > 0;
            });
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        EXPECT_EQ(r.code, c.code) << c.name;
        EXPECT_EQ(r.drawn, c.drawn) << c.name;
    }
}

TEST(NumNovaPolRules, AfterAThousandAndOneUsedNumbersTheDrawingGivesUp)
{
    // The sequence gives 1, 2, 3 and so on without failing, and each number is reported as used,
    // so only the drawing's own limit can end the loop.
    qint64 next = 0;
    int counted = 0;
    const TDrawnCode r = DrawFreeCode([&next] { return ++next; },
                                      [&counted](qint64) {
                                          ++counted;
                                          return std::optional<bool>(true);
                                      });
    EXPECT_EQ(r.outcome, TDrawOutcome::AllUsed);
    EXPECT_EQ(r.drawn, 1001);
    // The last number drawn is checked too: number 1001 is counted before the drawing gives up.
    EXPECT_EQ(counted, 1001);
    EXPECT_TRUE(r.code.isEmpty());
}

TEST(NumNovaPolRules, TheLabelsAndTheEmptyRow)
{
    // The leading L goes and the rest is upper-cased. Digits at the end can belong to the column
    // name, as in ANAZ1 and KOD001, while the 002 ending gives an empty name.
    EXPECT_EQ(MetadataLabelColumn(u"LNazev"_s), u"NAZEV"_s);
    EXPECT_EQ(MetadataLabelColumn(u"LAnaz1"_s), u"ANAZ1"_s);
    EXPECT_EQ(MetadataLabelColumn(u"LKod002"_s), QString());  // a second label of a column
    EXPECT_EQ(MetadataLabelColumn(u"LKod001"_s), u"KOD001"_s);
    EXPECT_EQ(MetadataLabelColumn(u"LKod"_s), u"KOD"_s);
    // Three parallel lists matched by position: NAZEV at index 1 takes the name and the hint at
    // index 1.
    const QStringList cols{u"KOD"_s, u"NAZEV"_s}, names{u"Kód"_s, u"Název klíče"_s},
        hints{{}, u"nápověda"_s};
    // The lower-case name must still find NAZEV.
    const auto meta = ColumnMetaCaption(u"nazev"_s, cols, names, hints);
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->caption, u"Název klíče"_s);
    EXPECT_EQ(meta->hint, u"nápověda"_s);
    EXPECT_FALSE(ColumnMetaCaption(u"KOD"_s, cols, names, hints, 1));
    // An empty name gives no caption at all, even though a hint exists for the column.
    EXPECT_FALSE(ColumnMetaCaption(u"NAZEV"_s, cols, {u"Kód"_s, {}}, hints));
}

// Stands in for the form. It records what the controller sets or reports, and runs a script in
// place of the user.
class FakeView : public TNumNovaPolView {
public:
    QString name;
    QStringList messages;
    int focusedName = 0;
    std::map<QString, QString> labels;
    // Runs inside showModal, so a test can type and click while the form counts as open. Its
    // result becomes the modal result; without a script the form ends as not confirmed.
    std::function<bool()> onShow;
    QStringList metadataLabels() const override { return {u"LNazev"_s}; }
    void setLabel(const QString& l, const QString& c, const QString&) override { labels[l] = c; }
    QString nameText() const override { return name; }
    void focusName() override { ++focusedName; }
    void message(const QString& t) override { messages << t; }
    bool showModal() override { return onShow ? onShow() : false; }
};

// Stands in for the table and its sequence, with a switch for each failure a test needs.
class FakeData : public TNumNovaPolData {
public:
    bool openOk = true;
    // The starting text tells a row never inserted from one inserted with an empty faculty.
    QString insertedFaculty = u"<none>"_s;
    // Also shows whether numbers were drawn: while it is still 10, the sequence was not touched.
    qint64 next = 10;
    bool sequenceFails = false;
    std::set<qint64> used;
    QString failSave;
    QString savedCode;
    int cancels = 0;
    bool open(const QString&, const QString&, bool) override { return openOk; }
    void insertRow(const QString& f) override { insertedFaculty = f; }
    std::optional<qint64> nextNumber() override
    {
        if (sequenceFails)
            return std::nullopt;
        return next++;
    }
    std::optional<bool> numberUsed(qint64 n) override { return used.count(n) > 0; }
    void saveRow(const QString& code) override
    {
        // Throws before the code is recorded, so savedCode stays empty after a failed save.
        if (!failSave.isEmpty())
            throw std::runtime_error(failSave.toStdString());
        savedCode = code;
    }
    void cancelRow() override { ++cancels; }
    void close() override {}
};

TEST(NumNovaPolFlow, OkStoresTheRowUnderTheFirstFreeNumber)
{
    FakeView view;
    FakeData data;
    // The sequence starts at 10, so 10 and 11 are skipped and the row gets 12.
    data.used = {10, 11};
    TNumNovaPolController c(view, data);
    view.onShow = [&] {
        view.name = u"  "_s;
        c.bOKClick();  // a blank name: no number is drawn
        // The click itself does not end the form; this query decides, and false keeps it open.
        EXPECT_FALSE(c.FormCloseQuery());
        EXPECT_EQ(data.next, 10);
        view.name = u"Klíč"_s;
        c.bOKClick();  // judged afresh
        return c.FormCloseQuery();
    };
    EXPECT_EQ(c.NewCodeRecord(u"selklic"_s, {}, {u"h1"_s, u"h2"_s}, {u"KOD"_s, u"NAZEV"_s},
                              {u"Kód"_s, u"Klíč"_s}, false),
              u"12"_s);
    // Exactly one message: the second, valid click adds none.
    EXPECT_EQ(view.messages, QStringList{u"Název musí být vyplněn!"_s});
    EXPECT_EQ(data.savedCode, u"12"_s);
    EXPECT_EQ(data.insertedFaculty, QString());
    EXPECT_EQ(view.labels[u"LNazev"_s], u"Klíč"_s);
}

TEST(NumNovaPolFlow, FailuresKeepTheFormOpenOrGiveMinusOne)
{
    {  // every number used
        FakeView view;
        FakeData data;
        // Fills 10 to 1010, which is 1001 numbers. With one fewer, the last draw would find a free
        // number and the test would no longer reach the limit.
        for (qint64 n = 10; n < 10 + 1001; ++n)
            data.used.insert(n);
        TNumNovaPolController c(view, data);
        view.onShow = [&] {
            view.name = u"Klíč"_s;
            c.bOKClick();
            return c.FormCloseQuery();
        };
        EXPECT_EQ(c.NewCodeRecord(u"SELKLIC"_s, {}, {}, {}, {}, false), u"-1"_s);
        EXPECT_EQ(view.messages,
                  QStringList{u"Nepodařilo se získat číslo pro kód nového záznamu z generátoru "
                              u"SELKLIC.\r\nJe třeba zkontrolovat generátor SELKLIC_GEN. Obraťte "
                              u"se na vašeho administrátora."_s});
        // The focus goes back to the name once, as the form stays open.
        EXPECT_EQ(view.focusedName, 1);
    }
    {  // the sequence fails: only the statement's own report
        FakeView view;
        FakeData data;
        data.sequenceFails = true;
        TNumNovaPolController c(view, data);
        view.name = u"Klíč"_s;
        // Prepare is called directly, without the modal step, so the click and the close query can
        // be checked from outside. The rest needs a prepared row, hence the assert.
        ASSERT_TRUE(c.Prepare(u"SELKLIC"_s, {}, {}, {}, {}, false));
        c.bOKClick();
        EXPECT_FALSE(c.FormCloseQuery());
        EXPECT_TRUE(view.messages.isEmpty());
    }
    {  // a failed save: reported, the form closes, but no code of a row never stored
        FakeView view;
        FakeData data;
        data.failSave = u"duplicate key"_s;
        TNumNovaPolController c(view, data);
        view.onShow = [&] {
            view.name = u"Klíč"_s;
            c.bOKClick();
            return c.FormCloseQuery();
        };
        EXPECT_EQ(c.NewCodeRecord(u"SELKLIC"_s, u"11110"_s, {}, {}, {}, true), u"-1"_s);
        EXPECT_EQ(view.messages, QStringList{u"Nepovedlo se uložit záznam: duplicate key"_s});
        // Only a lower bound: the row must be cancelled, but cancelling more than once is
        // accepted.
        EXPECT_GE(data.cancels, 1);
        EXPECT_EQ(data.insertedFaculty, u"11110"_s);
    }
    {  // the empty row cannot be read: nothing shown, empty result
        FakeView view;
        FakeData data;
        data.openOk = false;
        TNumNovaPolController c(view, data);
        bool shown = false;
        // Sets the flag and would also confirm the form, so an unwanted showing could not go
        // unnoticed.
        view.onShow = [&] { return shown = true; };
        // Empty here, not "-1": the caller can tell a form that never opened from one left without
        // a stored record.
        EXPECT_EQ(c.NewCodeRecord(u"SELKLIC"_s, {}, {}, {}, {}, false), QString());
        EXPECT_FALSE(shown);
    }
    {  // "&Návrat"
        FakeView view;
        FakeData data;
        TNumNovaPolController c(view, data);
        view.onShow = [&] {
            c.BCancelClick();
            return false;
        };
        EXPECT_EQ(c.NewCodeRecord(u"SELKLIC"_s, {}, {}, {}, {}, false), u"-1"_s);
        EXPECT_TRUE(data.savedCode.isEmpty());
        // Leaving the form this way uses up no number of the sequence.
        EXPECT_EQ(data.next, 10);
    }
}

}  // namespace
