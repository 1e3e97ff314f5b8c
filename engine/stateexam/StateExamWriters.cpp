// The decisions of the SZZKOUS writers, apart from the database.

#include "engine/stateexam/StateExamWriters.h"

#include "engine/core/DaySerial.h"
#include "engine/history/StudyHistory.h"

namespace lumo::engine {

using namespace Qt::StringLiterals;

namespace {

// An invalid date and the no-date value both become "0", so two empty dates compare equal in a key
// whichever form they arrive in. Only the day counts: the time is dropped before the serial is
// taken.
QString SerialText(const QDateTime& date)
{
    if (!date.isValid() || IsNoDate(date))
        return u"0"_s;
    return QString::number(DaySerialOf(date.date()));
}

QString DateShown(const QDateTime& date)
{
    if (!date.isValid() || IsNoDate(date))
        return {};
    return date.toString(u"dd.MM.yyyy"_s);
}

const StoredSzzkousRow* RowOf(const QList<StoredSzzkousRow>& rows, const QString& subject)
{
    for (const StoredSzzkousRow& row : rows)
        if (row.subject == subject)
            return &row;
    return nullptr;
}

// Finds the row that was filed under the subject before its subject was changed. Rows without an
// earlier subject are skipped, so an empty subject can't match them. The pointer leads into the
// caller's list and lasts no longer than that list does.
const StoredSzzkousRow* RowMovedFrom(const QList<StoredSzzkousRow>& rows, const QString& subject)
{
    for (const StoredSzzkousRow& row : rows)
        if (!row.earlierSubject.isEmpty() && row.earlierSubject == subject)
            return &row;
    return nullptr;
}

}  // namespace

// With the origin on serial 45000 and the other dates empty, the key is "45000*0*0*0". Callers
// that leave out the fourth date get the "*0" ending that marks a computed key.
QString SzzkousRowKey(const QDateTime& vznik, const QDateTime& terminod, const QDateTime& termindo,
                      const QDateTime& vznikpuvodni)
{
    return SerialText(vznik) + u'*' + SerialText(terminod) + u'*' + SerialText(termindo) + u'*'
           + SerialText(vznikpuvodni);
}

// The asterisk belongs to the test: "45000*0*0*44990" ends in the digit 0 but not in "*0", so it
// counts as hand-made. An empty key counts as hand-made too.
bool IsHandMadeKey(const QString& key) { return !key.endsWith(u"*0"); }

// The checks run from the strongest reason to leave the row alone down to the write itself, and
// the action stays None on each early return. The texts for after the write are set only together
// with Insert or Update.
ConditionRowPlan PlanConditionRow(const QString& subject, bool passed, const QDateTime& origin,
                                  const QDateTime& computedFrom, const QDateTime& computedTo,
                                  const QList<StoredSzzkousRow>& rows, bool handEntered,
                                  const QSet<QString>& writtenInRun, bool noPeriodForNewRows)
{
    ConditionRowPlan p;
    if (handEntered) {
        p.czech = u"Záznam o plnění podmínek pro státnici "_s + subject
                  + u" je zadán ručně, nebude nijak automaticky upravován."_s;
        p.tail << u"     * Záznam o plnění podmínek pro státnici "_s + subject
                      + u" je zadány ručně, nebude nijak automaticky upravován"_s;
        return p;
    }
    // A subject already passed needs no period any more.
    const QDateTime from = passed ? QDateTime() : computedFrom;
    const QDateTime to = passed ? QDateTime() : computedTo;
    const QString v = DateShown(origin);
    if (passed) {
        QString line = subject + u" ("_s + v + u')';
        if (writtenInRun.contains(subject))
            line += u": "_s + DateShown(from) + u'-' + DateShown(to);
        p.tail << line;
    } else {
        p.tail << subject + u" ("_s + v + u"): záznam o splnění podmínek zatím neexistuje"_s;
    }

    const StoredSzzkousRow* own = RowOf(rows, subject);
    // A row stored under the subject itself wins; a moved row is looked up only when there is
    // none.
    const StoredSzzkousRow* moved = own ? nullptr : RowMovedFrom(rows, subject);
    if (!own && !moved) {
        p.tail << u"     * záznam podmínek (pro splnění SZ) neexistoval"_s;
        // Rows holds what was stored, so an insert made earlier in this run may not show there;
        // the set catches the repeat, and the action stays None.
        if (writtenInRun.contains(subject)) {
            p.tail << u"     * CHYBA: opakovaný pokus o zápis záznamu o splnění podmínek (pro "
                      "splnění SZ)!!"_s;
            return p;
        }
        p.action = RowAction::Insert;
        p.target = subject;
        p.origin = origin;
        // The flag affects inserts only; the update branch below writes the computed period
        // regardless.
        p.from = noPeriodForNewRows ? QDateTime() : from;
        p.to = noPeriodForNewRows ? QDateTime() : to;
        p.czechDone = u"Zapsán záznam o splnění podmínek pro státnici "_s + subject;
        p.tailDone =
            u"     * záznam o splnění podmínek pro státnici "_s + subject + u" byl zapsán"_s;
        return p;
    }

    const StoredSzzkousRow& row = own ? *own : *moved;
    // For a moved row the write must go to the subject it now carries, not to the one asked about.
    p.target = row.subject;
    if (own)
        p.tail << u"     * záznam o splnění podmínek (pro splnění SZ) už existuje - lumorad"_s;
    else
        p.tail << u"     * ručně změněn předmet na "_s + row.subject
                      + u" - kontrola podmínek (pro splnění SZ)"_s;
    // For a passed subject both period dates are empty, so the key is the origin followed by
    // "*0*0*0". A stored row that still has a period therefore differs and is updated, which
    // clears the period.
    const QString newKey = SzzkousRowKey(origin, from, to);
    if (row.key == newKey) {
        p.tail << (passed ? u"     * státnice je již splněna, údaje se nepřepočítávají"_s
                          : u"     * nic se nezměnilo"_s);
        return p;
    }
    // A hand-made key can't equal the computed one, so such a row always ends here, with a report
    // and no write.
    if (IsHandMadeKey(row.key)) {
        p.tail << u"     * nalezeny rozdíly, ale kvůli ručním změnám dat neupraveno"_s;
        p.czech = u"Vznik a podmínky pro splnění státnice "_s + row.subject
                  + u" nebyly upraveny, protože má vznik ručně zadaný."_s;
        return p;
    }
    if (passed)
        p.tail << u"     * státnice je již splněna, změnilo se datum vzniku"_s;
    p.action = RowAction::Update;
    p.origin = origin;
    p.from = from;
    p.to = to;
    p.czechDone = u"Upraveny podmínky pro splnění SZ "_s + row.subject;
    p.tailDone = u"     * upraveny podmínky pro splnění SZ "_s + row.subject;
    return p;
}

QStringList ConditionRowsToDelete(const QList<StoredSzzkousRow>& rows, const QStringList& subjects)
{
    QStringList out;
    for (const StoredSzzkousRow& row : rows) {
        // A row whose subject was changed is kept as long as its earlier subject is still listed:
        // with only A listed, a row B that was moved from A stays.
        const bool listed =
            subjects.contains(row.subject)
            || (!row.earlierSubject.isEmpty() && subjects.contains(row.earlierSubject));
        // Each subject is returned once, even when several of its rows qualify.
        if (!listed && !IsHandMadeKey(row.key) && !out.contains(row.subject))
            out << row.subject;
    }
    return out;
}

// Unlike the condition rows, the plan carries no dates, only the action. Each path without a write
// sets unchanged, so the caller can tell it from one where a write is due.
KlpRowPlan PlanKlpRow(const QString& subject, const QDateTime& entry, const QDateTime& adjusted,
                      const QList<StoredSzzkousRow>& rows)
{
    KlpRowPlan p;
    const StoredSzzkousRow* own = RowOf(rows, subject);
    if (!own) {
        p.tail << u"* zapisuji podminku pro splneni KLP:"_s + subject;
        // A moved row settles the matter without comparing its key, so a changed deadline doesn't
        // reach it.
        if (RowMovedFrom(rows, subject)) {
            p.tail << u"     * podminka pro splneni KLP jiz drive zapsana, pak ale rucne zmenen "
                      "predmet - nezapisuji znovu"_s;
            p.unchanged = true;
            return p;
        }
        p.action = RowAction::Insert;
        return p;
    }
    p.tail << u"* KLP "_s + subject + u" - uz ma zapsanou lhutu pro splneni"_s;
    // The entry date serves as both the origin and the start of the period: entry 45000 and
    // deadline 46000 give "45000*45000*46000*0".
    if (own->key == SzzkousRowKey(entry, entry, adjusted)) {
        p.unchanged = true;
        return p;
    }
    if (IsHandMadeKey(own->key)) {
        p.tail << u"* KLP "_s + subject
                      + u" - nalezeny zmeny, neupraveno, terminy byly totiz rucne upraveny"_s;
        p.unchanged = true;
        return p;
    }
    p.tail << u"* KLP "_s + subject + u" - doslo ke zmenam, upravuji lhutu pro splneni"_s;
    p.action = RowAction::Update;
    return p;
}

}  // namespace lumo::engine
