// The decisions of the SZZKOUS writers without a database: the row key, what is done for one
// state-exam subject by the stored rows and whether the subject is passed (with the exact tail
// lines), which condition rows are deleted, and what is done for one KLP subject.

#include "engine/stateexam/StateExamWriters.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lumo::engine;

namespace {

// Expected texts are Czech literals in UTF-8, so they must be decoded explicitly to match the
// planners' QString output.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// A date at midnight, the form in which the planned dates are compared below with EXPECT_EQ; a
// time of day in an expected value would make the comparison fail.
QDateTime D(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

QStringList Lines(std::initializer_list<const char*> lines)
{
    QStringList out;
    for (const char* l : lines)
        out << Q(l);
    return out;
}

// As day serials these three are 45323, 45352 and 46083. They stand for what a run has computed:
// the day the exam arose and the period in which it must be passed.
const QDateTime kOrigin = D(2024, 2, 1);
const QDateTime kFrom = D(2024, 3, 1);
const QDateTime kTo = D(2026, 3, 2);

// A stored row: the subject it now carries, its key, and the subject it carried before somebody
// moved it, if it was moved.
StoredSzzkousRow Row(const char* subject, const QString& key, const char* earlier = "")
{
    return StoredSzzkousRow{Q(subject), key, Q(earlier), false};
}

// The key has four places: origin, period from, period to, and a date that marks a change by hand.
// Planners decide whether a row changed by comparing such keys, so the order of the places and the
// zero for a missing date must stay fixed.
TEST(SzzkousRowKey, DaySerialsJoinedByStarsWithNoDateAsZero)
{
    EXPECT_EQ(SzzkousRowKey(kOrigin, {}, {}), "45323*0*0*0");
    // 1 February 2024 is serial 45323; 29 days later, 1 March gives 45352. The optional fourth
    // argument fills the last place, here 9 January 2024 as 45300.
    EXPECT_EQ(SzzkousRowKey(kOrigin, kFrom, kTo, D(2024, 1, 9)), "45323*45352*46083*45300");
    // the time of day does not count, the zero date is no date
    EXPECT_EQ(SzzkousRowKey(QDateTime(QDate(2024, 2, 1), QTime(13, 5)),
                            QDateTime(QDate(1899, 12, 30), QTime(0, 0)), {}),
              "45323*0*0*0");
    // Only the last place differs between these two keys: 0 means the row is automatic, a date
    // there means it was changed by hand and must be left alone.
    EXPECT_FALSE(IsHandMadeKey("45323*45352*46083*0"));
    EXPECT_TRUE(IsHandMadeKey("45323*45352*46083*45300"));
}

// Runs one subject S1 with fixed computed dates through combinations of stored row, hand-entry
// flag and passed flag. The key expected of a row depends on the passed flag: with the period when
// not passed, the origin alone when passed. A row whose key equals the expected one is left, a
// different one is updated, and a hand-made one is reported but not touched.
TEST(PlanConditionRow, DecisionTableByStoredRowAndPassed)
{
    // The row an unpassed subject should have: 45323*45352*46083*0.
    const QString periodKey = SzzkousRowKey(kOrigin, kFrom, kTo);
    // The row a passed subject should have, its period gone: 45323*0*0*0.
    const QString passedKey = SzzkousRowKey(kOrigin, {}, {});
    // Automatic, but differing from the computed dates in each of the first three places, so it
    // calls for an update whether or not the subject is passed.
    const QString olderKey = SzzkousRowKey(D(2023, 6, 1), D(2023, 7, 1), D(2025, 7, 1));
    // Gives 45078*0*0*45047. Its origin also differs from the computed one, so the cases that use
    // it show that the mark in the last place wins over the difference.
    const QString handMadeKey = SzzkousRowKey(D(2023, 6, 1), {}, {}, D(2023, 5, 1));

    // One line of the decision table: first the stored rows and flags given to the planner, then
    // the plan expected from it.
    struct Case {
        const char* name;
        std::vector<StoredSzzkousRow> rows;
        // Set when the conditions of the subject were entered by hand. The flag alone decides,
        // before the rows are looked at: one case has it with a stored row, another with none, and
        // both expect the same single tail line.
        bool handEntered;
        bool passed;
        RowAction action;
        // The subject of the row to write. It is the stored row's own subject, so a row moved from
        // S1 to S9 is updated under S9 although the run asks about S1.
        const char* target;
        bool withPeriod;  // the write carries From and To
        QStringList tail;
        const char* czech;  // before the write
        const char* czechDone;
        const char* tailDone;
    };
    // The tail is compared to the letter, including the five leading spaces and the hyphens, so
    // any rewording in the writers has to be repeated here.
    const char* notYet = "S1 (01.02.2024): záznam o splnění podmínek zatím neexistuje";
    const char* exists = "     * záznam o splnění podmínek (pro splnění SZ) už existuje - lumorad";
    const char* noRow = "     * záznam podmínek (pro splnění SZ) neexistoval";
    const char* moved = "     * ručně změněn předmet na S9 - kontrola podmínek (pro splnění SZ)";
    const char* handMadeTail = "     * nalezeny rozdíly, ale kvůli ručním změnám dat neupraveno";
    const char* handMadeCzech =
        "Vznik a podmínky pro splnění státnice S1 nebyly upraveny, protože má vznik ručně zadaný.";
    // The message and the tail line for a hand-entered record are separate texts; the message ends
    // with a full stop and the tail line does not, so one cannot be derived from the other.
    const char* ruc = "Záznam o plnění podmínek pro státnici S1 je zadán ručně, nebude nijak "
                      "automaticky upravován.";
    const char* rucTail = "     * Záznam o plnění podmínek pro státnici S1 je zadány ručně, nebude "
                          "nijak automaticky upravován";
    const char* inserted = "Zapsán záznam o splnění podmínek pro státnici S1";
    const char* insertedTail = "     * záznam o splnění podmínek pro státnici S1 byl zapsán";
    // A passed subject starts its tail with the bare origin date, an unpassed one adds that no
    // record of fulfilment exists yet. The second line then tells how the row was found: under its
    // own subject, through its earlier subject, or not at all. Hand-entered records skip both
    // lines.
    const std::vector<Case> cases = {
        {"no row, not passed: inserted with its period",
         {},
         false,
         false,
         RowAction::Insert,
         "S1",
         true,
         Lines({notYet, noRow}),
         "",
         inserted,
         insertedTail},
        {"no row, passed: inserted without a period",
         {},
         false,
         true,
         RowAction::Insert,
         "S1",
         false,
         Lines({"S1 (01.02.2024)", noRow}),
         "",
         inserted,
         insertedTail},
        {"row as computed, not passed",
         {Row("S1", periodKey)},
         false,
         false,
         RowAction::None,
         "S1",
         false,
         Lines({notYet, exists, "     * nic se nezměnilo"}),
         "",
         "",
         ""},
        {"row as computed, passed",
         {Row("S1", passedKey)},
         false,
         true,
         RowAction::None,
         "S1",
         false,
         Lines({"S1 (01.02.2024)", exists,
                "     * státnice je již splněna, údaje se nepřepočítávají"}),
         "",
         "",
         ""},
        {"row with other dates, not passed: updated with the period",
         {Row("S1", olderKey)},
         false,
         false,
         RowAction::Update,
         "S1",
         true,
         Lines({notYet, exists}),
         "",
         "Upraveny podmínky pro splnění SZ S1",
         "     * upraveny podmínky pro splnění SZ S1"},
        {"row with a period, passed: the period goes",
         {Row("S1", periodKey)},
         false,
         true,
         RowAction::Update,
         "S1",
         false,
         Lines({"S1 (01.02.2024)", exists,
                "     * státnice je již splněna, změnilo se datum vzniku"}),
         "",
         "Upraveny podmínky pro splnění SZ S1",
         "     * upraveny podmínky pro splnění SZ S1"},
        {"row only through its earlier subject, not passed",
         {Row("S9", olderKey, "S1")},
         false,
         false,
         RowAction::Update,
         "S9",
         true,
         Lines({notYet, moved}),
         "",
         "Upraveny podmínky pro splnění SZ S9",
         "     * upraveny podmínky pro splnění SZ S9"},
        {"row only through its earlier subject, passed and as computed",
         {Row("S9", passedKey, "S1")},
         false,
         true,
         RowAction::None,
         "S9",
         false,
         Lines({"S1 (01.02.2024)", moved,
                "     * státnice je již splněna, údaje se nepřepočítávají"}),
         "",
         "",
         ""},
        {"a RUC row, not passed",
         {Row("S1", olderKey)},
         true,
         false,
         RowAction::None,
         "",
         false,
         Lines({rucTail}),
         ruc,
         "",
         ""},
        {"a RUC row, passed",
         {},
         true,
         true,
         RowAction::None,
         "",
         false,
         Lines({rucTail}),
         ruc,
         "",
         ""},
        {"hand-made origin, not passed",
         {Row("S1", handMadeKey)},
         false,
         false,
         RowAction::None,
         "S1",
         false,
         Lines({notYet, exists, handMadeTail}),
         handMadeCzech,
         "",
         ""},
        {"hand-made origin, passed",
         {Row("S1", handMadeKey)},
         false,
         true,
         RowAction::None,
         "S1",
         false,
         Lines({"S1 (01.02.2024)", exists, handMadeTail}),
         handMadeCzech,
         "",
         ""},
    };
    for (const Case& c : cases) {
        // Adds the case's name to a failure message. EXPECT does not stop the test, so one run
        // reports every failing case.
        SCOPED_TRACE(c.name);
        const QList<StoredSzzkousRow> rows(c.rows.begin(), c.rows.end());
        const ConditionRowPlan p =
            PlanConditionRow("S1", c.passed, kOrigin, kFrom, kTo, rows, c.handEntered, {}, false);
        EXPECT_EQ(p.action, c.action);
        EXPECT_EQ(p.tail, c.tail);
        EXPECT_EQ(p.czech, Q(c.czech));
        EXPECT_EQ(p.czechDone, Q(c.czechDone));
        EXPECT_EQ(p.tailDone, Q(c.tailDone));
        // With nothing to write, the subject and dates of the plan have no use, so they are not
        // compared and the target given in such cases is not checked.
        if (c.action == RowAction::None)
            continue;
        EXPECT_EQ(p.target, Q(c.target));
        EXPECT_EQ(p.origin, kOrigin);
        // An invalid QDateTime means no date; Qt treats two invalid values as equal, so this also
        // proves that a passed subject gets no period.
        EXPECT_EQ(p.from, c.withPeriod ? kFrom : QDateTime());
        EXPECT_EQ(p.to, c.withPeriod ? kTo : QDateTime());
    }
}

// The stored rows are the same empty list in both calls, as if read before the run wrote anything.
// What stops the second insert is the list of subjects already written, which holds S1 the second
// time; the plan then keeps its usual tail and adds an error line.
TEST(PlanConditionRow, TheSameSubjectTwiceInOneRunIsWrittenOnce)
{
    const ConditionRowPlan first =
        PlanConditionRow("S1", false, kOrigin, kFrom, kTo, {}, false, {}, false);
    EXPECT_EQ(first.action, RowAction::Insert);
    const ConditionRowPlan second =
        PlanConditionRow("S1", false, kOrigin, kFrom, kTo, {}, false, {"S1"}, false);
    EXPECT_EQ(second.action, RowAction::None);
    EXPECT_EQ(second.tail,
              Lines({"S1 (01.02.2024): záznam o splnění podmínek zatím neexistuje",
                     "     * záznam podmínek (pro splnění SZ) neexistoval",
                     "     * CHYBA: opakovaný pokus o zápis záznamu o splnění podmínek (pro "
                     "splnění SZ)!!"}));
    EXPECT_TRUE(second.czechDone.isEmpty());
}

// The last argument is the installation's setting that new rows carry no period. It affects
// inserts only: the first plan drops From and To although the subject is not passed.
TEST(PlanConditionRow, NewRowsWithoutAPeriodWhereTheInstallationKeepsNone)
{
    const ConditionRowPlan p =
        PlanConditionRow("S1", false, kOrigin, kFrom, kTo, {}, false, {}, true);
    EXPECT_EQ(p.action, RowAction::Insert);
    EXPECT_EQ(p.origin, kOrigin);
    EXPECT_FALSE(p.from.isValid());
    EXPECT_FALSE(p.to.isValid());
    // an existing row is still updated with its period
    const ConditionRowPlan u =
        PlanConditionRow("S1", false, kOrigin, kFrom, kTo,
                         {Row("S1", SzzkousRowKey(kOrigin, {}, {}))}, false, {}, true);
    EXPECT_EQ(u.action, RowAction::Update);
    EXPECT_EQ(u.to, kTo);
}

// A row stays if its subject or its earlier subject is still listed, or if its key is hand-made.
// The result keeps the order of the stored rows.
TEST(ConditionRowsToDelete, RowsOfSubjectsNoLongerListedExceptHandMadeOnes)
{
    const QString automatic = SzzkousRowKey(kOrigin, kFrom, kTo);
    const QString handMade = SzzkousRowKey(kOrigin, {}, {}, D(2023, 5, 1));
    const QList<StoredSzzkousRow> rows = {
        Row("S1", automatic),        // listed
        Row("S2", automatic),        // gone
        Row("S3", automatic, "S1"),  // its earlier subject is listed
        Row("S4", automatic, "S8"),  // both gone
        Row("S5", handMade),         // gone, but its dates were changed by hand
    };
    // S3 is kept through its earlier subject S1, while S4 goes because neither S4 nor S8 is
    // listed.
    EXPECT_EQ(ConditionRowsToDelete(rows, {"S1"}), (QStringList{"S2", "S4"}));
    // With nothing listed every automatic row goes, including S1 and S3; S5 still stays, because
    // its key ends in a date and not in 0.
    EXPECT_EQ(ConditionRowsToDelete(rows, {}), (QStringList{"S1", "S2", "S3", "S4"}));
}

// A KLP row uses the same key with the entry date as both origin and period start, and the
// adjusted deadline as period end. A row moved to another subject is left alone even when its
// deadline differs, whereas PlanConditionRow updates such a row.
TEST(PlanKlpRow, InsertUpdateOrLeaveByTheStoredRow)
{
    const QDateTime entry = D(2023, 9, 20);
    const QDateTime adjusted = D(2024, 9, 2);
    // The key the planner should compute: 45189*45189*45537*0. The next key differs only in the
    // third place, 45534, so the deadline alone triggers the update.
    const QString same = SzzkousRowKey(entry, entry, adjusted);
    const QString other = SzzkousRowKey(entry, entry, D(2024, 8, 30));
    // Holds the same older deadline as the key above, plus a hand-made mark, so the two cases
    // differ only in that mark and show that it turns an update into no action.
    const QString handMade = SzzkousRowKey(entry, entry, D(2024, 8, 30), D(2023, 9, 1));
    struct Case {
        const char* name;
        std::vector<StoredSzzkousRow> rows;
        RowAction action;
        // True in each case that ends without a write, including the one where a difference was
        // found but the dates had been changed by hand.
        bool unchanged;
        QStringList tail;
    };
    const char* has = "* KLP K1 - uz ma zapsanou lhutu pro splneni";
    const std::vector<Case> cases = {
        {"no row", {}, RowAction::Insert, false, Lines({"* zapisuji podminku pro splneni KLP:K1"})},
        {"a row of another subject moved from it",
         {Row("K9", other, "K1")},
         RowAction::None,
         true,
         Lines({"* zapisuji podminku pro splneni KLP:K1",
                "     * podminka pro splneni KLP jiz drive zapsana, pak ale rucne zmenen predmet - "
                "nezapisuji znovu"})},
        {"the same deadline", {Row("K1", same)}, RowAction::None, true, Lines({has})},
        {"another deadline",
         {Row("K1", other)},
         RowAction::Update,
         false,
         Lines({has, "* KLP K1 - doslo ke zmenam, upravuji lhutu pro splneni"})},
        {"dates changed by hand",
         {Row("K1", handMade)},
         RowAction::None,
         true,
         Lines({has, "* KLP K1 - nalezeny zmeny, neupraveno, terminy byly totiz rucne upraveny"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<StoredSzzkousRow> rows(c.rows.begin(), c.rows.end());
        const KlpRowPlan p = PlanKlpRow("K1", entry, adjusted, rows);
        EXPECT_EQ(p.action, c.action);
        EXPECT_EQ(p.unchanged, c.unchanged);
        EXPECT_EQ(p.tail, c.tail);
    }
}

}  // namespace
