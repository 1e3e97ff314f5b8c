/*
 * Connects a query to the links that show it. Hooks in four of the query's handler slots turn its
 * events into calls on the links. The source's own edits, posts and deletions raise quiet_, so
 * that the scroll hook stays silent and the method itself tells the links once row count and state
 * are settled. What no hook reports is found by comparing the query with active_, rows_ and
 * state_. Other rows are read under a Visit, which puts the query back. Bookmarks share entries
 * holding a mark and a key; the key finds the row again after a reopening or refresh.
 */
#include "platform/ui/DataSource.h"

#include "platform/ui/DataRules.h"
#include "platform/ui/ErrorReport.h"

#include <QHash>
#include <QTimer>

#include <algorithm>

namespace ui {

using ora::DataSetState;

// ---- links -------------------------------------------------------------------------------------

TDataLink::~TDataLink()
{
    // Link and source may go in either order: a source that goes first clears source_ in its
    // links.
    if (source_)
        source_->removeLink(this);
}

void TDataLink::SetDataSource(TDataSource* source)
{
    if (source == source_)
        return;
    if (source_)
        source_->removeLink(this);
    source_ = source;
    if (source_)
        source_->addLink(this);
    // Told for a null source as well, so that the link can drop what it showed.
    ActiveChanged();
}

ora::TOraQuery* TDataLink::DataSet() const { return source_ ? source_->DataSet() : nullptr; }
bool TDataLink::Active() const { return source_ && source_->Active(); }
bool TDataLink::Editing() const { return source_ && source_->Editing(); }

// Bookmarks sharing an entry are equal even after its mark was cleared. With separate entries both
// must be valid, so two invalid ones do not pass for the same row.
bool TRowBookmark::operator==(const TRowBookmark& other) const
{
    if (entry_ == other.entry_)
        return true;
    return IsValid() && other.IsValid() && entry_->mark == other.entry_->mark;
}

template <class F>
void TDataSource::forEachLink(F f)
{
    // a link may go or come while it is told
    const std::vector<TDataLink*> links = links_;
    // The loop runs over the copy and looks each link up in links_ before the call: one removed
    // meanwhile may already be destroyed. One added meanwhile is not told in this round.
    for (TDataLink* l : links)
        if (std::find(links_.begin(), links_.end(), l) != links_.end())
            f(l);
}

// ---- the query's handlers ----------------------------------------------------------------------

struct TDataSource::HookState {
    // Shared by the source's hooks in all slots; null once the source has let go of the query,
    // after which a hook only calls its previous handler.
    TDataSource* source;
};

// Stands in a handler slot of the query in front of whatever handler was there before.
struct TDataSource::Hook {
    // Also tells whose hook this is: installHooks and removeHooks recognise their own by this
    // pointer.
    std::shared_ptr<HookState> state;
    // What stood in the slot before, possibly the hook of another data source, so hooks form a
    // chain.
    std::function<void(ora::TOraQuery&)> previous;
    HookKind kind;

    void operator()(ora::TOraQuery& q) const
    {
        TDataSource* ds = state->source;
        switch (kind) {
        case HookKind::AfterOpen:
        case HookKind::BeforeClose:
            // the program's own handler first: it may still read the grid as it was
            if (previous)
                previous(q);
            if (ds)
                ds->hook(kind);
            break;
        case HookKind::BeforePost:
            // the controls' values are in their fields before the program's handler looks at them
            if (ds)
                ds->hook(kind);
            if (previous)
                previous(q);
            break;
        case HookKind::AfterScroll:
            // Returning here also skips the previous handler, so a program's scroll handler behind
            // this hook does not run for a row that is only being read.
            if (ds && ds->peeking_)
                return;  // a visit of another row is no move
            if (ds)
                ds->hook(kind);
            if (previous)
                previous(q);
            break;
        }
    }
};

namespace {

// Stands the query on other rows and puts it back exactly where it stood, Bof and Eof included.
class Visit {
public:
    // The position is noted before any move. The old peeking flag is kept too, so that the end of
    // a visit inside another one does not end the outer one's silence.
    Visit(ora::TOraQuery& q, bool& peeking)
        : q_(q), peeking_(peeking), was_(peeking), recNo_(q.RecNo()), bof_(q.Bof()), eof_(q.Eof())
    {
        peeking_ = true;
    }
    ~Visit()
    {
        try {
            // On record 5 of 5 with Eof set, Last puts the query back; on record 1 of 5 with Bof
            // set, First does; on record 3 the number is enough.
            if (eof_ && recNo_ == q_.RecordCount())
                q_.Last();
            else if (bof_ && recNo_ <= 1)
                q_.First();
            else
                q_.SetRecNo(recNo_);
        } catch (const ora::EDatabaseError&) {
            // in browse state moving does not fail
        }
        // Only after the move back, whose scroll event has to stay unheard as well.
        peeking_ = was_;
    }
    // A copy would move the query back a second time.
    Visit(const Visit&) = delete;
    Visit& operator=(const Visit&) = delete;

private:
    ora::TOraQuery& q_;
    bool& peeking_;
    bool was_;
    int recNo_;
    bool bof_;
    bool eof_;
};

}  // namespace

TDataSource::TDataSource(QObject* parent) : QObject(parent) {}

TDataSource::~TDataSource()
{
    // First of all, so that nothing the query does from here on reaches a source half destroyed.
    removeHooks();
    const std::vector<TDataLink*> links = std::move(links_);
    links_.clear();
    for (TDataLink* l : links) {
        // Detached before it is told: the link then sees no data set and does not call back into
        // this source.
        l->source_ = nullptr;
        l->ActiveChanged();
    }
}

void TDataSource::SetDataSet(ora::TOraQuery* query)
{
    if (query == query_)
        return;
    // Has to run while query_ is still the old query, whose slots hold the hooks.
    removeHooks();
    query_ = query;
    // Marks belong to the old query. Entries are cleared and no longer tracked, so bookmarks taken
    // there stay invalid and are not looked up by key in the new query.
    for (auto& w : bookmarks_)
        if (auto e = w.lock())
            e->mark = {};
    bookmarks_.clear();
    if (query_) {
        hooks_ = std::make_shared<HookState>(HookState{this});
        installHooks();
    }
    // The new query may be open already, in which case no AfterOpen will come; its state is taken
    // up here.
    active_ = query_ && query_->Active();
    remember();
    forEachLink([](TDataLink* l) { l->ActiveChanged(); });
    if (OnStateChange)
        OnStateChange(*this);
}

namespace {

using Slot = std::function<void(ora::TOraQuery&)>;

}  // namespace

// May be called at any time outside the query's events; slots that still hold the hook are left
// alone.
void TDataSource::installHooks()
{
    if (!query_ || !hooks_)
        return;
    // Ours may stand anywhere in the slot's chain (another data source on the same query goes in
    // front of it); only a slot that the program assigned anew lacks it.
    auto install = [this](Slot& slot, HookKind kind) {
        // target gives null for a handler that is no Hook, which ends the walk.
        for (const Slot* f = &slot; const Hook* h = f->target<Hook>(); f = &h->previous)
            if (h->state == hooks_)
                return;
        // The present handler moves into the new hook, which takes its place at the front of the
        // chain.
        Hook h{hooks_, std::move(slot), kind};
        slot = std::move(h);
    };
    install(query_->AfterOpen, HookKind::AfterOpen);
    install(query_->BeforeClose, HookKind::BeforeClose);
    install(query_->BeforePost, HookKind::BeforePost);
    install(query_->AfterScroll, HookKind::AfterScroll);
}

void TDataSource::removeHooks()
{
    if (!hooks_)
        return;
    if (query_) {
        // takes ours out of the chain, the handlers before and after it joined again
        auto remove = [this](Slot& slot) {
            for (Slot* f = &slot; Hook* h = f->target<Hook>(); f = &h->previous) {
                if (h->state == hooks_) {
                    // Moved out to a local first: assigning to *f destroys the hook that holds
                    // previous.
                    Slot previous = std::move(h->previous);
                    *f = std::move(previous);
                    return;
                }
            }
        };
        remove(query_->AfterOpen);
        remove(query_->BeforeClose);
        remove(query_->BeforePost);
        remove(query_->AfterScroll);
    }
    // a copy of ours that the program keeps somewhere only passes on
    hooks_->source = nullptr;
    // Without a state installHooks does nothing, until SetDataSet makes a new one.
    hooks_.reset();
}

void TDataSource::hook(HookKind kind)
{
    switch (kind) {
    case HookKind::AfterOpen:
        // Refresh tells the links itself when it is over, so an opening or closing inside it is
        // not passed on; otherwise the links would be laid out anew for nothing.
        if (!refreshing_)
            onOpened();
        break;
    case HookKind::BeforeClose:
        if (!refreshing_)
            onClosing();
        break;
    case HookKind::BeforePost:
        onBeforePost();
        break;
    case HookKind::AfterScroll:
        // The method that raised the flag tells the links what changed; a notice now would reach
        // them before rows_ and state_ are up to date.
        if (quiet_ || refreshing_)
            scrolledMeanwhile_ = true;
        else
            onScrolled();
        break;
    }
}

void TDataSource::onOpened()
{
    active_ = true;
    remember();
    // Before the links are told, so that bookmarks they hold point to rows again by then. No
    // current row is looked for after an opening.
    findRowsAgain(nullptr);
    forEachLink([](TDataLink* l) { l->ActiveChanged(); });
    if (OnStateChange)
        OnStateChange(*this);
    if (OnDataChange)
        OnDataChange(*this, nullptr);
}

void TDataSource::onClosing()
{
    // Set by hand, not read from the query: under the BeforeClose hook the query is still open.
    active_ = false;
    for (auto& w : bookmarks_)
        if (auto e = w.lock())
            e->mark = {};  // the key stays: the row is found again when the query opens
    remember();
    forEachLink([](TDataLink* l) { l->ActiveChanged(); });
    if (OnStateChange)
        OnStateChange(*this);
}

void TDataSource::onBeforePost()
{
    // Each link writes its pending value into its field; the handlers after it therefore see the
    // complete row.
    forEachLink([](TDataLink* l) { l->UpdateData(); });
    if (OnUpdateData)
        OnUpdateData(*this);
    if (BeforePost)
        BeforePost(*this);
    // Zero means that the post did not come through Post(), which raises quiet_ and notifies by
    // itself. The timer is tied to this object, so it is dropped if the source goes first.
    if (!quiet_) {
        // a post on the query itself: the state and the stored row are taken up once it is over
        QTimer::singleShot(0, this, [this] {
            CheckState();  // outside the query's events: the handlers may be put back
            // A refused post leaves the row in edit; the links are then not told to read it again.
            if (Active() && !Editing())
                RecordChanged(nullptr);
        });
    }
}

void TDataSource::onScrolled()
{
    // Not CheckState: this runs inside a handler of the query, and putting hooks back could
    // replace the very slot being executed.
    syncState();
    notifyScrolled();
}

void TDataSource::notifyScrolled()
{
    scrolledMeanwhile_ = false;
    // Links come first, so that the program's handlers find the controls already on the new row.
    forEachLink([](TDataLink* l) { l->DataSetScrolled(); });
    if (OnDataChange)
        OnDataChange(*this, nullptr);
    if (AfterScroll)
        AfterScroll(*this);
}

void TDataSource::notifyState()
{
    state_ = State();
    forEachLink([](TDataLink* l) { l->EditingChanged(); });
    if (OnStateChange)
        OnStateChange(*this);
}

// Takes up state and row count without telling anyone, so that the next syncState finds no
// difference that has already been dealt with.
void TDataSource::remember()
{
    state_ = State();
    rows_ = RowCount();
}

// Catches up with changes made on the query directly. The methods that move or edit call it first,
// so they start from a state the links know.
void TDataSource::CheckState()
{
    installHooks();
    syncState();
}

void TDataSource::syncState()
{
    if (!query_)
        return;
    if (query_->Active() != active_) {
        if (query_->Active())
            onOpened();
        else
            onClosing();
        // Opening and closing take up state and row count themselves, and the links start anew, so
        // there is nothing left to compare.
        return;
    }
    if (!active_)
        return;
    // A different count does not tell which rows came or went, so the links have to read all of
    // them again.
    if (RowCount() != rows_) {
        rows_ = RowCount();
        forEachLink([](TDataLink* l) { l->DataSetChanged(); });
    }
    if (State() != state_)
        notifyState();
}

// ---- state -------------------------------------------------------------------------------------

DataSetState TDataSource::State() const
{
    return Active() ? query_->State() : DataSetState::Inactive;
}

bool TDataSource::Editing() const
{
    const DataSetState s = State();
    return s == DataSetState::Edit || s == DataSetState::Insert;
}

bool TDataSource::CanModify() const { return Active() && !query_->ReadOnly(); }

int TDataSource::RowCount() const
{
    if (!Active())
        return 0;
    // RecordCount leaves out a row being inserted: 10 records make 11 rows during an insert.
    return query_->RecordCount() + (query_->State() == DataSetState::Insert ? 1 : 0);
}

// Record numbers start at 1 and rows at 0, so record 1 is row 0, and a record number of 0 gives -1
// as a closed query does.
int TDataSource::CurrentRow() const { return Active() ? query_->RecNo() - 1 : -1; }

// ---- opening and moving ------------------------------------------------------------------------

namespace {

[[noreturn]] void noDataSet() { throw ora::EDatabaseError(QStringLiteral("Missing data set")); }

}  // namespace

void TDataSource::Open()
{
    if (!query_)
        noDataSet();
    // The links hear of the opening only through the AfterOpen hook, so it has to be in place even
    // if the program assigned the slot anew.
    installHooks();
    query_->Open();
}

void TDataSource::Close()
{
    if (!query_)
        return;
    installHooks();
    query_->Close();
}

// Ends an edit before the query moves: typed changes are posted, an untouched edit or insert is
// dropped. When the post is refused its exception leaves the caller too, and the query stays on
// the row.
void TDataSource::leaveRow()
{
    if (!query_)
        noDataSet();
    CheckState();
    if (!Editing())
        return;
    if (query_->Modified())
        Post();
    else
        Cancel();
}

void TDataSource::First()
{
    leaveRow();
    // Not under quiet_: the AfterScroll hook tells the links of this move, as it does for the
    // other moves below.
    query_->First();
}

void TDataSource::Last()
{
    leaveRow();
    query_->Last();
}

void TDataSource::Next()
{
    leaveRow();
    query_->Next();
}

void TDataSource::Prior()
{
    leaveRow();
    query_->Prior();
}

void TDataSource::MoveTo(int row)
{
    leaveRow();
    query_->SetRecNo(row + 1);
}

void TDataSource::Refresh()
{
    if (!Active())
        return;
    leaveRow();
    const std::vector<ora::TOraField*> keys = keyFieldList();
    // The key is read before the refresh, since record numbers may mean other rows afterwards.
    const QVariantList current = currentKey(keys);
    const bool hadCurrent = CurrentRow() >= 0 && !keys.empty();
    forEachLink([](TDataLink* l) { l->BeforeRefresh(); });
    refreshing_ = true;
    try {
        query_->Refresh();
    } catch (...) {
        refreshing_ = false;
        // The links then learn of the closing before the caller sees the exception.
        CheckState();  // a query that could not be opened again is closed
        throw;
    }
    refreshing_ = false;
    remember();
    // Finds the bookmarked rows again in the same pass. With -1, for a row that is gone or has no
    // usable key, the query stays where the refresh left it.
    const int row = findRowsAgain(hadCurrent ? &current : nullptr);
    if (row >= 0 && row != CurrentRow()) {
        // Quiet, because the links have not yet heard of the new rows; they are told of rows first
        // and position second.
        TCountGuard quiet(quiet_);
        query_->SetRecNo(row + 1);
    }
    forEachLink([](TDataLink* l) { l->DataSetChanged(); });
    notifyScrolled();
}

// ---- editing -----------------------------------------------------------------------------------

void TDataSource::Edit()
{
    if (!query_)
        noDataSet();
    CheckState();
    if (Editing())
        return;
    {
        TCountGuard quiet(quiet_);
        query_->Edit();  // on an empty query this inserts
    }
    // rows_ is taken up before the links are told; otherwise a CheckState called by one of them
    // would see a changed count and report all rows as changed.
    if (State() == DataSetState::Insert) {
        rows_ = RowCount();
        const int row = CurrentRow();
        forEachLink([row](TDataLink* l) { l->RowInserted(row); });
    }
    notifyState();
}

void TDataSource::Insert() { insertRow(false); }

void TDataSource::Append() { insertRow(true); }

void TDataSource::insertRow(bool append)
{
    leaveRow();
    {
        TCountGuard quiet(quiet_);
        append ? query_->Append() : query_->Insert();
    }
    rows_ = RowCount();
    const int row = CurrentRow();
    // The row has to exist for the links before they are told that it is edited and current.
    forEachLink([row](TDataLink* l) { l->RowInserted(row); });
    notifyState();
    notifyScrolled();
}

void TDataSource::Post()
{
    if (!query_)
        noDataSet();
    CheckState();
    {
        // Keeps the BeforePost hook from starting its delayed notice. If the post throws, nothing
        // below runs, and the links keep showing the edit.
        TCountGuard quiet(quiet_);
        query_->Post();  // a refusal leaves the row in edit or insert
    }
    // the stored row may differ from the typed one (a new key, defaults, triggers)
    const ora::TBookmark here = query_->GetBookmark();
    const std::vector<ora::TOraField*> keys = keyFieldList();
    // A bookmark on this row gets the stored key: if the key was changed from 10 to 12, a refresh
    // has to look for 12.
    for (auto& w : bookmarks_)
        if (auto e = w.lock(); e && e->mark == here)
            e->key = currentKey(keys);
    forEachLink([](TDataLink* l) { l->RecordChanged(nullptr); });
    notifyState();
    if (AfterPost)
        AfterPost(*this);
}

bool TDataSource::TryPost()
{
    try {
        Post();
        return true;
    } catch (const ora::EDatabaseError& e) {
        // Only database errors are reported here; other exceptions pass through to the caller.
        ReportError(e.message());
        return false;
    }
}

void TDataSource::Cancel()
{
    if (!query_)
        return;
    CheckState();
    if (!Editing())
        return;
    // Both are read before the cancel, after which the query no longer knows the inserted row.
    const bool inserting = State() == DataSetState::Insert;
    const int row = CurrentRow();
    {
        TCountGuard quiet(quiet_);
        query_->Cancel();
    }
    if (inserting) {
        rows_ = RowCount();
        forEachLink([row](TDataLink* l) { l->RowRemoved(row); });
    } else {
        forEachLink([](TDataLink* l) { l->RecordChanged(nullptr); });
    }
    notifyState();
    if (AfterCancel)
        AfterCancel(*this);
    // Dropping an inserted row makes another row current; cancelling an edit stays on the same
    // one.
    if (inserting)
        notifyScrolled();
}

void TDataSource::Delete()
{
    if (!query_)
        noDataSet();
    CheckState();
    if (State() == DataSetState::Insert) {
        // The row was never stored, so dropping it is all there is to delete.
        Cancel();
        return;
    }
    if (Editing())
        Cancel();
    // The links need the number the row had; after the deletion CurrentRow is that of another row.
    const int row = CurrentRow();
    {
        TCountGuard quiet(quiet_);
        query_->Delete();
    }
    rows_ = RowCount();
    forEachLink([row](TDataLink* l) { l->RowRemoved(row); });
    notifyScrolled();
}

// ---- other rows and bookmarks ------------------------------------------------------------------

bool TDataSource::PeekRow(int row, const std::function<void()>& fn)
{
    if (!Active() || row < 0 || row >= RowCount())
        return false;
    // No move is needed, so this also works during an edit, and fn then sees the values being
    // typed.
    if (row == CurrentRow()) {
        fn();
        return true;
    }
    // Moving would end the edit, so other rows cannot be read until it is over.
    if (query_->State() != DataSetState::Browse)
        return false;
    // The destructor puts the query back even when fn throws.
    Visit visit(*query_, peeking_);
    query_->SetRecNo(row + 1);
    fn();
    return true;
}

bool TDataSource::PeekRows(const std::vector<int>& rows, const std::function<void(int)>& fn)
{
    if (!Active())
        return rows.empty();
    const int current = CurrentRow();
    const int n = RowCount();
    // During an edit only the current row is handed to fn; asking for any other makes the result
    // false.
    if (query_->State() != DataSetState::Browse) {
        bool all = true;
        for (int r : rows) {
            if (r == current)
                fn(r);
            else
                all = false;
        }
        return all;
    }
    // One visit covers all rows, so the query returns once and not after each row.
    Visit visit(*query_, peeking_);
    bool all = true;
    for (int r : rows) {
        if (r < 0 || r >= n) {
            // A row out of range makes the result false but does not stop the others from being
            // read.
            all = false;
            continue;
        }
        if (query_->RecNo() != r + 1)
            query_->SetRecNo(r + 1);
        fn(r);
    }
    return all;
}

std::vector<ora::TOraField*> TDataSource::keyFieldList() const
{
    std::vector<ora::TOraField*> fields;
    if (!query_)
        return fields;
    // The source's own key names take precedence over the query's.
    const QString names = KeyFields.isEmpty() ? query_->KeyFields() : KeyFields;
    if (!names.trimmed().isEmpty()) {
        for (const QString& n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            ora::TOraField* f = query_->FindField(n.trimmed());
            // One unknown name leaves no key at all: a match on the remaining fields could hit a
            // different row.
            if (!f)
                return {};
            fields.push_back(f);
        }
        return fields;
    }
    // Without key names the whole row serves as key, calculated fields aside.
    for (int i = 0; i < query_->FieldCount(); ++i)
        if (!query_->Fields(i).Calculated())
            fields.push_back(&query_->Fields(i));
    return fields;
}

QVariantList TDataSource::currentKey(const std::vector<ora::TOraField*>& fields) const
{
    QVariantList key;
    for (const ora::TOraField* f : fields)
        key << f->Value();
    return key;
}

TRowBookmark TDataSource::bookmarkHere()
{
    const ora::TBookmark mark = query_->GetBookmark();
    if (!mark.IsValid())
        return {};
    // One entry per row: bookmarks on the same row share it, so a mark renewed or cleared is so
    // for all of them.
    for (const auto& w : bookmarks_)
        if (auto e = w.lock(); e && e->mark == mark)
            return TRowBookmark(e);
    // Entries that nobody holds any more are swept out when the list reaches 32, 64 and so on, not
    // at each call.
    if (bookmarks_.size() >= 32 && bookmarks_.size() % 32 == 0)
        bookmarks_.erase(std::remove_if(bookmarks_.begin(), bookmarks_.end(),
                                        [](const auto& w) { return w.expired(); }),
                         bookmarks_.end());
    auto e = std::make_shared<TRowBookmark::Entry>();
    e->mark = mark;
    e->key = currentKey(keyFieldList());
    bookmarks_.push_back(e);
    return TRowBookmark(e);
}

TRowBookmark TDataSource::GetBookmark()
{
    if (!Active())
        return {};
    return bookmarkHere();
}

TRowBookmark TDataSource::BookmarkAt(int row)
{
    TRowBookmark b;
    // When the row cannot be visited the lambda does not run and the bookmark stays invalid.
    PeekRow(row, [&] { b = bookmarkHere(); });
    return b;
}

bool TDataSource::GotoBookmark(const TRowBookmark& bookmark)
{
    if (!bookmark.IsValid() || !Active())
        return false;
    leaveRow();
    try {
        query_->GotoBookmark(bookmark.entry_->mark);
    } catch (const ora::EDatabaseError&) {
        // The mark is cleared for everyone who shares the entry. Its key is kept, so a later
        // refresh may find the row again.
        bookmark.entry_->mark = {};
        return false;
    }
    return true;
}

int TDataSource::RowOfBookmark(const TRowBookmark& bookmark)
{
    if (!bookmark.IsValid() || !Active())
        return -1;
    // Asked first because it needs no move and so works during an edit too.
    if (query_->GetBookmark() == bookmark.entry_->mark)
        return CurrentRow();
    if (query_->State() != DataSetState::Browse)
        return -1;
    Visit visit(*query_, peeking_);
    try {
        query_->GotoBookmark(bookmark.entry_->mark);
    } catch (const ora::EDatabaseError&) {
        bookmark.entry_->mark = {};
        return -1;
    }
    // The number is read before the visit ends and moves the query back.
    return query_->RecNo() - 1;
}

std::vector<TRowBookmark> TDataSource::BookmarksAt(const std::vector<int>& rows)
{
    std::vector<TRowBookmark> marks(rows.size());
    if (!Active())
        return marks;
    const int current = CurrentRow();
    const bool browse = query_->State() == DataSetState::Browse;
    // The current row comes first, without a move, since during an edit it is the only one that
    // can be marked.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == current)
            marks[i] = bookmarkHere();
    if (!browse)
        return marks;
    Visit visit(*query_, peeking_);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == current || rows[i] < 0 || rows[i] >= RowCount())
            continue;
        query_->SetRecNo(rows[i] + 1);
        marks[i] = bookmarkHere();
    }
    return marks;
}

std::vector<int> TDataSource::RowsOfBookmarks(const std::vector<TRowBookmark>& bookmarks)
{
    std::vector<int> rows(bookmarks.size(), -1);
    if (!Active())
        return rows;
    // Mark id to the positions asking for it, as several bookmarks may stand on one row. This way
    // a single pass over the rows answers all of them.
    QHash<qint64, std::vector<size_t>> wanted;
    for (size_t i = 0; i < bookmarks.size(); ++i)
        if (bookmarks[i].IsValid())
            wanted[bookmarks[i].entry_->mark.id].push_back(i);
    const ora::TBookmark here = query_->GetBookmark();
    if (auto it = wanted.find(here.id); here.IsValid() && it != wanted.end()) {
        for (size_t i : it.value())
            rows[i] = CurrentRow();
        wanted.erase(it);
    }
    if (wanted.isEmpty() || query_->State() != DataSetState::Browse)
        return rows;
    Visit visit(*query_, peeking_);
    const int n = RowCount();
    // Stops once every mark is found; marks that no row has leave -1 in the result.
    for (int r = 0; r < n && !wanted.isEmpty(); ++r) {
        query_->SetRecNo(r + 1);
        if (auto it = wanted.find(query_->GetBookmark().id); it != wanted.end()) {
            for (size_t i : it.value())
                rows[i] = r;
            wanted.erase(it);
        }
    }
    return rows;
}

// Gives bookmarks new marks by looking for their keys in the rows as they are now, and returns the
// row whose key is *current, or -1.
int TDataSource::findRowsAgain(const QVariantList* current)
{
    std::vector<std::shared_ptr<TRowBookmark::Entry>> live;
    for (const auto& w : bookmarks_)
        if (auto e = w.lock()) {
            // Old marks are void by now; an entry whose key is not found stays without one.
            e->mark = {};
            live.push_back(std::move(e));
        }
    bookmarks_.assign(live.begin(), live.end());
    if (live.empty() && !current)
        return -1;
    const std::vector<ora::TOraField*> keys = keyFieldList();
    if (keys.empty() || query_->State() != DataSetState::Browse)
        return -1;
    QHash<QString, std::vector<TRowBookmark::Entry*>> wanted;
    // A key with another number of fields was taken under other key names and cannot match.
    for (const auto& e : live)
        if (static_cast<size_t>(e->key.size()) == keys.size())
            wanted[KeyText(e->key)].push_back(e.get());
    const QString currentText = current ? KeyText(*current) : QString();
    int currentRow = -1;
    const int n = RowCount();
    if (n == 0)
        return -1;
    Visit visit(*query_, peeking_);
    for (int r = 0; r < n; ++r) {
        // Reading ends as soon as nothing is left to find, which spares the rest of a long query.
        if (wanted.isEmpty() && (!current || currentRow >= 0))
            break;
        query_->SetRecNo(r + 1);
        const QString text = KeyText(currentKey(keys));
        if (auto it = wanted.find(text); it != wanted.end()) {
            const ora::TBookmark mark = query_->GetBookmark();
            for (TRowBookmark::Entry* e : it.value())
                e->mark = mark;
            // Found keys are dropped, so of several rows with the same key the first one gets the
            // bookmark; the current row is chosen likewise.
            wanted.erase(it);
        }
        if (current && currentRow < 0 && text == currentText)
            currentRow = r;
    }
    return currentRow;
}

// ---- notifications -----------------------------------------------------------------------------

void TDataSource::RecordChanged(ora::TOraField* field)
{
    forEachLink([field](TDataLink* l) { l->RecordChanged(field); });
    if (OnDataChange)
        OnDataChange(*this, field);
}

void TDataSource::DataSetChanged()
{
    CheckState();
    // Taken up after CheckState, which returns early for a query just opened or closed.
    rows_ = RowCount();
    forEachLink([](TDataLink* l) { l->DataSetChanged(); });
    if (OnDataChange)
        OnDataChange(*this, nullptr);
}

void TDataSource::FieldChanged(ora::TOraField* field, TDataLink* writer)
{
    forEachLink([field, writer](TDataLink* l) {
        // The writer already holds the value; telling it would make it read back its own change.
        if (l != writer)
            l->RecordChanged(field);
    });
    if (OnDataChange)
        OnDataChange(*this, field);
}

void TDataSource::addLink(TDataLink* link) { links_.push_back(link); }

void TDataSource::removeLink(TDataLink* link)
{
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

}  // namespace ui
