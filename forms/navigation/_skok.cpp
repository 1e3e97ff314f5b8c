/*
 * Jumps to a record of the main list by surname, by the values of its sort fields or by a
 * bookmark. NapojNaData comes first for a data set: it chooses the field names, rebuilds the sort
 * items and decides which jumps are allowed. ProvedSkok then turns the view's input into criteria,
 * has SkokRows give the rows in the order to try and RecordMatches judge a row, and moves to the
 * row found. Bookmarks are plain text lines held by the view, with the record's id at a fixed
 * column.
 */
#include "forms/navigation/_skok.h"

#include "foundation/catalog/_FlistTB.h"
#include "foundation/catalog/_Num.h"
#include "foundation/params/_params.h"
#include "foundation/signin/_Prava.h"
#include "foundation/util/_StrUtil.h"

#include "platform/sys/SysInfo.h"

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace lumo {

// --- matching --------------------------------------------------------------------------------------

bool SurnameMatches(SurnameMatch match, const QString& text, const QString& surname)
{
    // An empty text is found at position 0 of any surname, so without this test an empty input
    // would match every row under Contains and StartsWith.
    if (text.isEmpty())
        return false;
    // "Nov" is found in "Novák" at 0, which satisfies Contains and StartsWith; Same fails because
    // the lengths are 3 and 5.
    const qsizetype at = surname.indexOf(text, 0, Qt::CaseSensitive);
    switch (match) {
    case SurnameMatch::Contains:
        return at >= 0;
    case SurnameMatch::StartsWith:
        return at == 0;
    case SurnameMatch::Same:
        return at == 0 && surname.size() == text.size();
    }
    return false;
}

namespace {

// Surrounding blanks are ignored; an empty, non-numeric or overflowing text gives no number.
std::optional<qint64> wholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

}  // namespace

bool RecordMatches(const TSkokCriteria& criteria, const TSkokRow& row)
{
    switch (criteria.mode) {
    case SkokMode::Surname:
        return SurnameMatches(criteria.match, criteria.surname, row.surname);
    case SkokMode::SortValues: {
        const int n = std::min<int>(static_cast<int>(criteria.sortValues.size()), kSortItemCount);
        for (int i = 0; i < n; ++i) {
            const QString& wanted = criteria.sortValues.at(i);
            // An empty value sets no condition, so with all values empty every row matches.
            if (wanted.isEmpty())
                continue;
            // Compares only the beginning: a wanted "12" accepts "125". A value the row does not
            // have reads as empty and fails against a wanted text.
            if (row.sortValues.value(i).left(wanted.size()) != wanted)
                return false;
        }
        return true;
    }
    case SkokMode::Bookmark: {
        // Compared as numbers, so that leading zeros or blanks in the id do not matter; a row
        // whose id is not a number never matches.
        const std::optional<qint64> id = wholeNumber(row.id);
        return id && *id == criteria.bookmarkId;
    }
    }
    return false;
}

std::vector<int> SkokRows(SkokMode mode, SurnameStart start, int current, int count)
{
    std::vector<int> rows;
    if (count <= 0)
        return rows;
    if (mode == SkokMode::Surname && start == SurnameStart::Last) {
        for (int r = count - 1; r >= 0; --r)
            rows.push_back(r);
        return rows;
    }
    // Only the surname search can go on from the current row: from row 4 it begins at 5, and with
    // no current row (-1) at 0. On the last row the result is empty, as the search does not wrap
    // round.
    const int from =
        mode == SkokMode::Surname && start == SurnameStart::Next ? std::max(current, -1) + 1 : 0;
    for (int r = from; r < count; ++r)
        rows.push_back(r);
    return rows;
}

// --- bookmarks -------------------------------------------------------------------------------------

QString BookmarkLine(bool studentList, const TBookmarkSource& row, const QString& facultyYear)
{
    const QString state = studentList ? row.state : QString();
    QString year = row.year.trimmed();
    if (studentList) {
        // A student whose state begins with one of these letters gets a blank year; an empty state
        // keeps it.
        static const QString kNoYearStates = u"DORSV"_s;
        if (!state.isEmpty() && kNoYearStates.contains(state.at(0)))
            year.clear();
    } else if (!facultyYear.isEmpty() && year == facultyYear.trimmed()) {
        year.clear();
    }
    const QString yearOfStudy = studentList ? row.yearOfStudy : u"0"_s;
    // The parts before the id take 15+1+1+1+4+1+8+1+2+10+1 = 45 characters, the position from
    // which BookmarkId reads it. A change of any width here must be made there too.
    return PadRight(row.surname + u',' + row.firstName, 15) + u' ' + PadRight(state, 1) + u' '
           + PadRight(year, 4) + u' ' + PadRight(row.field, 8) + u' ' + PadRight(yearOfStudy, 2)
           + PadRight(row.referent, 10) + u' ' + row.id;
}

std::optional<qint64> BookmarkId(const QString& line) { return wholeNumber(CopyTail(line, 45)); }

int SelectionAfterDelete(int deleted, int remaining)
{
    if (remaining <= 0)
        return -1;
    return std::min(deleted, remaining - 1);
}

// --- sort items ------------------------------------------------------------------------------------

TSortItem SortItemOfLine(const QString& line,
                         const std::function<bool(const QString&)>& plainCachedList)
{
    // Fixed columns of the line: the caption in characters 0 to 39, the code list in 46 to 53 and
    // the sort column from 54 to the end.
    TSortItem item;
    item.caption = line.mid(0, 40).trimmed();
    item.codeList = line.mid(46, 8).trimmed();
    item.column = StripSortKeywords(line.mid(54)).trimmed();
    if (item.codeList.isEmpty())
        item.kind = SortItemKind::Plain;
    else if (plainCachedList && plainCachedList(item.codeList))
        item.kind = SortItemKind::Combo;
    else
        item.kind = SortItemKind::Picker;
    return item;
}

bool StudentColumnReadable(qint64 columnTag, quint16 studPolozkyCist)
{
    // The remainder of a negative tag is negative in C++, hence the added 32: tag 35 gives bit 3,
    // tag -1 gives bit 31. The rights have only 16 bits, so bits 16 to 31 count as not readable.
    const int bit = static_cast<int>(((columnTag % 32) + 32) % 32);
    return bit < 16 && ((studPolozkyCist >> bit) & 1u) != 0;
}

TSkokListFields SkokListFields(quint16 mainListTable)
{
    if (mainListTable == tbSTUD)
        return {true, u"SPRIJMENI"_s, u"SIDENT"_s};
    return {false, u"UPRIJMENI"_s, u"UIDENT"_s};
}

// --- the controller --------------------------------------------------------------------------------

TSkokController::TSkokController(TSkokView& view, TSkokData& data)
    : view_(view), data_(data), fields_(SkokListFields(MainListTable))
{}

void TSkokController::NapojNaData(ora::TOraQuery* query)
{
    view_.bindDataSet(query);
    SkokPodleTrideniNebudeVidet = false;
    fields_ = SkokListFields(MainListTable);
    items_.clear();

    // A table beyond the FilterState array gives null and therefore no sort items.
    const FilTrid* state = MainListTable < kMainTableCount ? &FilterState[MainListTable] : nullptr;
    for (int n = 1; n <= kSortItemCount; ++n) {
        if (SkokPodleTrideniNebudeVidet)
            break;
        view_.hideSortItem(n);
        // Once this fails for one n it fails for all higher ones, so items_ has no gaps and an
        // item can be found by its number.
        if (!state || state->AktualniPocetPoliVTrideni < n
            || state->AktualniPolozkyTrideni.size() < n)
            continue;
        const TSortItem item =
            SortItemOfLine(state->AktualniPolozkyTrideni.at(n - 1),
                           [](const QString& list) { return IsPlainCachedList(list); });
        // One column the user may not read hides the whole group, not just its own item; the loop
        // then ends at its next round.
        if (fields_.studentList
            && !StudentColumnReadable(data_.fieldTag(item.column), UserRights.StudPolozkyCist))
            SkokPodleTrideniNebudeVidet = true;
        view_.showSortItem(n, item);
        if (item.kind == SortItemKind::Combo)
            view_.fillItemCombo(n, item.codeList, QString());
        items_.push_back(item);
    }
    view_.setSortGroupVisible(!SkokPodleTrideniNebudeVidet);

    // Without the id field in the data both the surname and the bookmark jump stay disabled; the
    // jump by sort values does not depend on it.
    const bool withId = data_.hasField(fields_.id);
    view_.setSurnameField(withId ? fields_.surname : QString());
    view_.setIdField(withId ? fields_.id : QString());
    surnameJump_ = withId;
    bookmarkJump_ = withId;
    restoreButtons();
}

void TSkokController::restoreButtons()
{
    view_.setJumpEnabled(SkokButton::Surname, surnameJump_);
    view_.setJumpEnabled(SkokButton::SortValues, true);
    view_.setJumpEnabled(SkokButton::Bookmark, bookmarkJump_);
    view_.setOtherButtonsEnabled(true);
}

void TSkokController::ShowCurrentValues()
{
    for (int n = 1; n <= SortItemCount(); ++n) {
        const TSortItem& item = SortItem(n);
        try {
            const QString value = data_.value(item.column);
            switch (item.kind) {
            case SortItemKind::Combo:
                view_.setItemCodeName(n, CodeText(item.codeList, value));
                view_.fillItemCombo(n, item.codeList, value);
                break;
            case SortItemKind::Picker:
                view_.setItemCodeName(n, CodeText(item.codeList, value));
                view_.setItemEditText(n, value);
                break;
            case SortItemKind::Plain:
                view_.setItemEditText(n, value);
                break;
            }
        } catch (const std::exception&) {
            // A value that cannot be shown leaves the item as it was.
        }
    }
}

void TSkokController::VynulujDleTrideni(int n)
{
    if (n < 1 || n > SortItemCount())
        return;
    const TSortItem& item = SortItem(n);
    if (item.kind == SortItemKind::Combo)
        view_.fillItemCombo(n, item.codeList, QString());
    else
        view_.setItemEditText(n, QString());
}

void TSkokController::NastavAktualniDleTrideni(int n)
{
    if (n < 1 || n > SortItemCount())
        return;
    const TSortItem& item = SortItem(n);
    const QString value = data_.value(item.column);
    if (item.kind == SortItemKind::Combo)
        view_.fillItemCombo(n, item.codeList, value);
    else
        view_.setItemEditText(n, value);
}

void TSkokController::ItemChanged(int n)
{
    if (n < 1 || n >= kSortItemCount)
        return;
    // Clearing an edit that held text is a change of its own, which clears the next item; a combo
    // refilled goes on to the next item as well.
    for (int m = n + 1; m <= SortItemCount(); ++m) {
        const bool combo = SortItem(m).kind == SortItemKind::Combo;
        // Read before the clearing below, which would make it always false for an edit.
        const bool hadText = !combo && !view_.itemEditText(m).isEmpty();
        VynulujDleTrideni(m);
        // With item 1 changed, item 2 holding "A", item 3 empty and item 4 holding "B", all of
        // them edits, items 2 and 3 are cleared and the chain stops, so item 4 keeps "B".
        if (!combo && !hadText)
            break;
    }
}

void TSkokController::ClearSortValues()
{
    if (SortItemCount() < 1)
        return;
    // The same rule as in ItemChanged: a combo or an edit that held text passes the clearing on,
    // an edit already empty does not.
    const bool combo = SortItem(1).kind == SortItemKind::Combo;
    const bool hadText = !combo && !view_.itemEditText(1).isEmpty();
    VynulujDleTrideni(1);
    if (combo || hadText)
        ItemChanged(1);
}

void TSkokController::SetSortValuesToCurrent()
{
    // Numbers above the items present are ignored by NastavAktualniDleTrideni.
    for (int n = 1; n <= kSortItemCount; ++n)
        NastavAktualniDleTrideni(n);
}

void TSkokController::ClearSurname() { view_.setSurnameText(QString()); }

void TSkokController::SetSurnameToCurrent() { view_.setSurnameText(data_.value(fields_.surname)); }

void TSkokController::PickItemCode(int n)
{
    if (n < 1 || n > SortItemCount() || SortItem(n).kind != SortItemKind::Picker)
        return;
    view_.pickItemCode(n, SortItem(n).codeList);
}

bool TSkokController::ProvedSkok(SkokButton button)
{
    view_.setJumpEnabled(SkokButton::Surname, false);
    view_.setJumpEnabled(SkokButton::SortValues, false);
    view_.setJumpEnabled(SkokButton::Bookmark, false);
    view_.setOtherButtonsEnabled(false);
    // The destructor enables the buttons again on every way out, including the early return for an
    // unusable bookmark and an exception from the search.
    struct Restore {
        TSkokController& c;
        ~Restore() { c.restoreButtons(); }
    } restore{*this};

    TSkokCriteria criteria;
    SurnameStart start = SurnameStart::First;
    switch (button) {
    case SkokButton::Surname:
        criteria.mode = SkokMode::Surname;
        criteria.surname = view_.surnameText();
        criteria.match = view_.surnameMatch();
        start = view_.surnameStart();
        break;
    case SkokButton::SortValues:
        criteria.mode = SkokMode::SortValues;
        for (int n = 1; n <= SortItemCount(); ++n) {
            const TSortItem& item = SortItem(n);
            // The combo's code is put into the item's edit text, so that the next step reads both
            // kinds the same way.
            if (item.kind == SortItemKind::Combo)
                view_.setItemEditText(n, view_.itemComboCode(n, item.codeList));
            // Empty values are added too, because the position ties a value to its column in
            // sortFields.
            criteria.sortValues << view_.itemEditText(n);
        }
        break;
    case SkokButton::Bookmark: {
        criteria.mode = SkokMode::Bookmark;
        const int selected = view_.selectedBookmark();
        const QStringList lines = view_.bookmarkLines();
        const std::optional<qint64> id = selected >= 0 && selected < lines.size()
                                             ? BookmarkId(lines.at(selected))
                                             : std::nullopt;
        // No selected line, or a line without a numeric id, ends the jump before any row is
        // searched.
        if (!id) {
            view_.beep();
            return false;
        }
        criteria.bookmarkId = *id;
        break;
    }
    }

    QStringList sortFields;
    for (const TSortItem& item : items_)
        sortFields << item.column;
    int found = -1;
    {
        // The hourglass lasts only for this block and is gone before the beep.
        plat::HourglassCursor busy;
        found = data_.findRow(
            SkokRows(criteria.mode, start, data_.currentRow(), data_.rowCount()), fields_.surname,
            sortFields, fields_.id,
            [&criteria](const TSkokRow& row) { return RecordMatches(criteria, row); });
        if (found >= 0)
            data_.moveTo(found);
    }
    if (found < 0)
        view_.beep();
    return found >= 0;
}

TBookmarkSource TSkokController::currentBookmarkSource() const
{
    const bool student = fields_.studentList;
    // The field names of the two lists differ in this first letter: SPRIJMENI or UPRIJMENI, for
    // example.
    const QString p = student ? u"S"_s : u"U"_s;
    TBookmarkSource s;
    s.surname = data_.value(p + u"PRIJMENI"_s);
    s.firstName = data_.value(p + u"JMENO"_s);
    s.state = student ? data_.value(u"SSTAV"_s) : QString();
    s.year = data_.value(p + u"SKR"_s);
    s.field = data_.value(p + u"OBOR"_s);
    s.yearOfStudy = student ? data_.value(u"SROC"_s) : QString();
    const QString referent = data_.value(p + u"REF"_s);
    s.referent = referent.isEmpty() ? QString() : CodeText(u"REFERENT"_s, referent);
    s.id = data_.value(fields_.id);
    return s;
}

void TSkokController::AddBookmark()
{
    if (data_.currentRow() < 0) {
        view_.beep();
        return;
    }
    // Stays empty for the student list and when the faculty has no parameters; BookmarkLine then
    // compares no year with it.
    QString facultyYear;
    if (!fields_.studentList)
        if (const TParamsF* p = FacultyParams(CurrentFaculty))
            facultyYear = QString::number(p->uchSkR);
    QStringList lines = view_.bookmarkLines();
    lines << BookmarkLine(fields_.studentList, currentBookmarkSource(), facultyYear);
    view_.setBookmarkLines(lines);
    view_.setSelectedBookmark(static_cast<int>(lines.size()) - 1);
    bookmarksModified_ = true;
}

void TSkokController::DeleteBookmark()
{
    QStringList lines = view_.bookmarkLines();
    const int selected = view_.selectedBookmark();
    if (lines.isEmpty() || selected < 0 || selected >= lines.size())
        return;
    lines.removeAt(selected);
    view_.setBookmarkLines(lines);
    // Uses the number of lines left after the removal; when none are left the selection is -1.
    view_.setSelectedBookmark(SelectionAfterDelete(selected, static_cast<int>(lines.size())));
    bookmarksModified_ = true;
}

}  // namespace lumo
