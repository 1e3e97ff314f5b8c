// The signatory picker without a window and without a database: the kinds of list, the caption,
// the preselection, and the pick itself over scripted rows.

#include "forms/codelist/_TiskPodpis.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

// Kind '0' is the union of '1' and '2', while '3' and '4' cut those two down to their first code.
// A kind outside these gives an empty list, not a default.
TEST(TiskPodpisRules, TheKindsOfList)
{
    EXPECT_EQ(SignatoryFunctionCodes(u'0'), (QList<int>{1, 2, 3, 15, 16}));
    EXPECT_EQ(SignatoryFunctionCodes(u'1'), (QList<int>{1, 2, 3}));
    EXPECT_EQ(SignatoryFunctionCodes(u'2'), (QList<int>{15, 16}));
    EXPECT_EQ(SignatoryFunctionCodes(u'3'), (QList<int>{1}));
    EXPECT_EQ(SignatoryFunctionCodes(u'4'), (QList<int>{15}));
    EXPECT_TRUE(SignatoryFunctionCodes(u'9').isEmpty());
    // A caption handed in wins over the kind, as "Děkan" does with kind '0'. Only an empty one
    // falls back to the default text, which differs between '0' and '2'.
    EXPECT_EQ(SignatoryCaption({}, u'0'), u"Výběr osoby pro podpis"_s);
    EXPECT_EQ(SignatoryCaption({}, u'2'), u"Seznam funkcionářů VŠ"_s);
    EXPECT_EQ(SignatoryCaption(u"Děkan"_s, u'0'), u"Děkan"_s);
    // When the third and fourth arguments are the same name it is written once. When they differ,
    // both go into the file name, in that order.
    EXPECT_EQ(SignatoryDumpName(u"11110"_s, u'1', u"STDOWNER"_s, u"STDOWNER"_s, u"db1"_s),
              u"vyberDekana_11110_1_STDOWNER_db1"_s);
    EXPECT_EQ(SignatoryDumpName(u"11110"_s, u'1', u"STDOWNER"_s, u"NOVAK"_s, u"db1"_s),
              u"vyberDekana_11110_1_STDOWNER_NOVAK_db1"_s);
}

// The fourth value is the id the preselection looks for and the last is the function code. The
// order matters, because the tests expect the index of a row: id 100 is row 0, 200 is row 1, 300
// is row 2.
QList<TSignatoryRow> Rows()
{
    return {{u"Jan Novák"_s, u"děkan"_s, u"Dean"_s, u"100"_s, {}, {}, u"M"_s, u"1"_s},
            {u"Eva Malá"_s, u"proděkanka"_s, u"Vice-Dean"_s, u"200"_s, {}, {}, u"F"_s, u"15"_s},
            {u"Petr Velký"_s, u"proděkan"_s, u"Vice-Dean"_s, u"300"_s, {}, {}, u"M"_s, u"16"_s}};
}

TEST(TiskPodpisRules, ThePreselectionNamesOneOrMoreIds)
{
    // Ids are separated by '*'. In "999*300" the first matches nobody and the second is row 2; no
    // match at all, or an empty text, gives -1.
    EXPECT_EQ(PreselectedSignatoryRow(Rows(), u"200"_s), 1);
    EXPECT_EQ(PreselectedSignatoryRow(Rows(), u"999*300"_s), 2);
    EXPECT_EQ(PreselectedSignatoryRow(Rows(), u"20"_s), -1);  // a whole id, not a part
    EXPECT_EQ(PreselectedSignatoryRow(Rows(), {}), -1);
}

// Keeps what the controller sends to the window. selectRow and currentRow share one field, so the
// preselected row is also the row read back after OK unless onShow moves it.
class FakeView : public TTiskPodpisView {
public:
    QString caption, faculty, date, dateTo;
    QList<TSignatoryRow> rows;
    int selected = -1, shown = 0;
    bool okEnabled = false;
    // Plays the user while the window is open: its result is the answer of showModal. Left unset,
    // the window counts as cancelled.
    std::function<bool()> onShow;
    void setCaption(const QString& c) override { caption = c; }
    void setFacultyName(const QString& n) override { faculty = n; }
    void setDates(const QString& d, const QString& to) override
    {
        date = d;
        dateTo = to;
    }
    void setRows(const QList<TSignatoryRow>& r) override { rows = r; }
    void selectRow(int r) override { selected = r; }
    int currentRow() const override { return selected; }
    void setOkEnabled(bool e) override { okEnabled = e; }
    bool showModal() override
    {
        ++shown;
        return onShow ? onShow() : false;
    }
};

class FakeData : public TTiskPodpisData {
public:
    // Unset means the statement failed, an empty list means it ran and found nobody. The
    // controller has to tell the two apart.
    std::optional<QList<TSignatoryRow>> rows;
    QString askedDate;
    QString facultyName(const QString& f) override { return u"Fakulta "_s + f; }
    std::optional<QList<TSignatoryRow>> load(QChar, const QString&, const QString& date,
                                             const QString&) override
    {
        askedDate = date;
        return rows;
    }
};

TEST(TiskPodpisFlow, OneDeanIsTakenWithoutTheWindow)
{
    FakeView view;
    FakeData data;
    data.rows = QList<TSignatoryRow>{Rows().first()};
    TTiskPodpisController c(view, data);
    // A leftover id from an earlier pick; the comparison of the whole struct below shows that
    // nothing of it survives.
    ChosenSignatory.Oident = u"stale"_s;
    EXPECT_TRUE(c.PickSignatory({}, {}, {}, u"11110"_s, u'1', {}, QDate(2026, 3, 1)));
    EXPECT_EQ(view.shown, 0);
    // The function code moves ahead of the id here: the row ends with "1" after the sex, while
    // TUdaje holds "1", "100" right after the English title.
    EXPECT_EQ(ChosenSignatory,
              (TUdaje{u"Jan Novák"_s, u"děkan"_s, u"Dean"_s, u"1"_s, u"100"_s, {}, {}, u"M"_s}));
    EXPECT_EQ(view.date, u"01.03.2026"_s);  // no date: today
    EXPECT_EQ(data.askedDate, QString());   // and the database's today in the statement
    EXPECT_EQ(view.faculty, u"Fakulta 11110"_s);
    EXPECT_EQ(view.caption, u"Seznam funkcionářů VŠ"_s);
    // ChosenSignatory is global, so it is emptied to keep this dean out of the tests that follow.
    ChosenSignatory = {};
}

TEST(TiskPodpisFlow, TheUsersChoiceOrNothing)
{
    {  // a preselected vice-dean chosen with OK
        FakeView view;
        FakeData data;
        data.rows = Rows();
        TTiskPodpisController c(view, data);
        view.onShow = [] { return true; };
        // Id "300" preselects row 2, OK returns true, and row 2 is read back as the choice. The
        // spaces around the first date must be gone by the time the view gets it.
        EXPECT_TRUE(c.PickSignatory(u"300"_s, u" 12.05.2026 "_s, u"30.06.2026"_s, u"11110"_s, u'0',
                                    {}, QDate(2026, 3, 1)));
        EXPECT_EQ(view.shown, 1);
        EXPECT_EQ(ChosenSignatory.Oident, u"300"_s);
        EXPECT_EQ(view.date, u"12.05.2026"_s);
        EXPECT_EQ(view.dateTo, u"30.06.2026"_s);
        EXPECT_TRUE(view.okEnabled);
    }
    {  // "&Návrat"
        FakeView view;
        FakeData data;
        data.rows = Rows();
        TTiskPodpisController c(view, data);
        view.onShow = [] { return false; };
        // The block before left "300" in ChosenSignatory, so the empty Oident below shows that a
        // cancelled pick clears the old choice and does not just leave it alone.
        EXPECT_FALSE(c.PickSignatory({}, {}, {}, u"11110"_s, u'0', {}, QDate(2026, 3, 1)));
        EXPECT_TRUE(ChosenSignatory.Oident.isEmpty());
    }
    {  // nobody found: OK disabled, false
        FakeView view;
        FakeData data;
        data.rows = QList<TSignatoryRow>{};
        TTiskPodpisController c(view, data);
        // Read at the moment the window is shown, as a user can press OK only while it is enabled.
        // The pick can thus return false only if the controller disabled the button before
        // showing.
        view.onShow = [&] { return view.okEnabled; };
        EXPECT_FALSE(c.PickSignatory({}, {}, {}, u"11110"_s, u'1', {}, QDate(2026, 3, 1)));
        EXPECT_FALSE(view.okEnabled);
        EXPECT_EQ(view.shown, 1);
    }
    {  // the statement failed
        FakeView view;
        FakeData data;
        TTiskPodpisController c(view, data);
        // The rows were left unset, so load answers with no value and the failure comes back as
        // -1.
        EXPECT_EQ(c.LoadSignatories(), -1);
        EXPECT_FALSE(view.okEnabled);
    }
    ChosenSignatory = {};
}

}  // namespace
