#pragma once
// The data source: the one road by which controls and grids see and change a query of the
// data-access layer. It knows the query's current row and state (browse, edit, insert), tells its
// links (the bound controls, the grids) when the row moves, the values change, the rows change or
// the state changes, and edits only through the query's own edit buffer (Edit/Insert/Post/Cancel),
// so that no control writes SQL of its own.
//
// The query has one handler per event, and none after a post or a cancel. While bound, the data
// source puts itself in front of the query's AfterOpen, BeforeClose, BeforePost and AfterScroll
// handlers (a handler already there is called as before; one assigned later is taken in front of
// again at the data source's next call). Work done on the query directly therefore reaches the
// controls at the next scroll, open or close, or when the program calls RecordChanged or
// DataSetChanged; editing through the data source keeps them current at once.
//
// The query must outlive its binding: unbind it (SetDataSet(nullptr)) or destroy the data source
// first.

#include "platform/db/OraQuery.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class TDataSource;

// Counts a nesting for as long as it lives (an operation in progress).
class TCountGuard {
public:
    explicit TCountGuard(int& count) : count_(count) { ++count_; }
    ~TCountGuard() { --count_; }
    TCountGuard(const TCountGuard&) = delete;
    TCountGuard& operator=(const TCountGuard&) = delete;

private:
    int& count_;
};

// A listener of a data source: what a bound control or a grid hears. Rows are the query's rows
// counted from 0; while a row is being inserted it is one of them.
class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    void SetDataSource(TDataSource* source);
    TDataSource* DataSource() const { return source_; }
    ora::TOraQuery* DataSet() const;
    // The data source has an open query.
    bool Active() const;
    bool Editing() const;

protected:
    friend class TDataSource;
    // The query opened or closed, or the data source was bound to another.
    virtual void ActiveChanged() {}
    // Rows, fields or values may all have changed (a refresh, work done on the query directly).
    virtual void DataSetChanged() {}
    virtual void RowInserted(int /*row*/) { DataSetChanged(); }
    virtual void RowRemoved(int /*row*/) { DataSetChanged(); }
    // A value of the current row changed; field null: any of them (a post, a cancel).
    virtual void RecordChanged(ora::TOraField* /*field*/) {}
    // The current row moved.
    virtual void DataSetScrolled() {}
    // The state went into or out of edit or insert.
    virtual void EditingChanged() {}
    // Before a post: write what the control holds into its field; throwing refuses the post.
    virtual void UpdateData() {}
    // The rows are about to be read again (TDataSource::Refresh); DataSetChanged follows.
    virtual void BeforeRefresh() {}

private:
    TDataSource* source_ = nullptr;
};

// A row of the query that a data source remembers. It survives the query's refresh and reopening:
// the data source finds the row again by its key values (see TDataSource::KeyFields). Invalid when
// the row is gone.
class TRowBookmark {
public:
    TRowBookmark() = default;
    bool IsValid() const { return entry_ && entry_->mark.IsValid(); }
    // The same row.
    bool operator==(const TRowBookmark& other) const;

private:
    friend class TDataSource;
    struct Entry {
        ora::TBookmark mark;
        QVariantList key;
    };
    explicit TRowBookmark(std::shared_ptr<Entry> e) : entry_(std::move(e)) {}
    std::shared_ptr<Entry> entry_;
};

class TDataSource : public QObject {
public:
    explicit TDataSource(QObject* parent = nullptr);
    ~TDataSource() override;

    void SetDataSet(ora::TOraQuery* query);
    ora::TOraQuery* DataSet() const { return query_; }

    // The first keystroke in a bound control puts the query into edit.
    bool AutoEdit = true;
    // Fields that identify a row, separated by ";", for the bookmarks and the current row kept across
    // a refresh; empty: the query's KeyFields, and without those all its data fields.
    QString KeyFields;

    bool Active() const { return query_ && active_; }
    ora::DataSetState State() const;
    bool Editing() const;
    // The query may be changed: open and not read-only.
    bool CanModify() const;
    // Rows of the open query, an inserted row included; 0 when closed.
    int RowCount() const;
    // The current row (from 0); -1 when there is none.
    int CurrentRow() const;

    void Open();
    void Close();
    // Posts or cancels a pending edit as leaving the row does, reads the rows again and keeps the
    // current row and every bookmark on their rows (by key), where those rows are still there.
    void Refresh();

    // Leaving an edited row posts it (a post that fails throws and the row stays edited); an
    // unmodified edit is cancelled.
    void First();
    void Last();
    void Next();
    void Prior();
    void MoveTo(int row);

    void Edit();
    void Insert();
    void Append();
    // Throws the database's error; the row then stays in edit or insert with what was typed.
    void Post();
    // Post for a gesture of the user: a failure is reported (ReportError) and gives false, the row
    // staying in edit.
    bool TryPost();
    void Cancel();
    void Delete();

    TRowBookmark GetBookmark();
    TRowBookmark BookmarkAt(int row);
    bool GotoBookmark(const TRowBookmark& bookmark);
    // The row of a bookmark; -1 when it is not valid (or, outside browse state, when it is not the
    // current row).
    int RowOfBookmark(const TRowBookmark& bookmark);
    // The same for many rows at once, in one pass over the rows.
    std::vector<TRowBookmark> BookmarksAt(const std::vector<int>& rows);
    std::vector<int> RowsOfBookmarks(const std::vector<TRowBookmark>& bookmarks);

    // Runs fn with the query standing on row, with no event of the query or of this source, and puts
    // the query back where it stood. Only in browse state (reading another row must not post or
    // cancel an edit); false when the row cannot be visited. The current row is visited in any state.
    bool PeekRow(int row, const std::function<void()>& fn);
    // The same for many rows in one visit: fn(row) for each row that can be visited, in the given
    // order; false when the others cannot (outside browse state only the current row can).
    bool PeekRows(const std::vector<int>& rows, const std::function<void(int)>& fn);

    // For code that changed the query directly: a value of the current row (field null: any) or
    // everything.
    void RecordChanged(ora::TOraField* field = nullptr);
    void DataSetChanged();
    // Takes up a state change made on the query directly (and takes the query's handlers again
    // where the program replaced them).
    void CheckState();

    // Called by a link that wrote a field: the other links on that field hear of it.
    void FieldChanged(ora::TOraField* field, TDataLink* writer);

    // Events, each one handler as the query has them.
    std::function<void(TDataSource&)> OnStateChange;
    std::function<void(TDataSource&, ora::TOraField*)> OnDataChange;
    std::function<void(TDataSource&)> OnUpdateData;
    // Before and after a post; throwing in BeforePost refuses the post.
    std::function<void(TDataSource&)> BeforePost;
    std::function<void(TDataSource&)> AfterPost;
    std::function<void(TDataSource&)> AfterCancel;
    std::function<void(TDataSource&)> AfterScroll;

private:
    friend class TDataLink;
    struct HookState;
    struct Hook;
    enum class HookKind { AfterOpen, BeforeClose, BeforePost, AfterScroll };

    void addLink(TDataLink* link);
    void removeLink(TDataLink* link);
    template <class F>
    void forEachLink(F f);
    void installHooks();
    void removeHooks();
    void hook(HookKind kind);
    void onOpened();
    void onClosing();
    void onBeforePost();
    void onScrolled();
    void leaveRow();
    void insertRow(bool append);
    void notifyState();
    void syncState();
    void notifyScrolled();
    void remember();
    std::vector<ora::TOraField*> keyFieldList() const;
    QVariantList currentKey(const std::vector<ora::TOraField*>& fields) const;
    // Finds the rows of the live bookmarks (and of `current`, when given) again; returns the row of
    // `current` or -1.
    int findRowsAgain(const QVariantList* current);
    TRowBookmark bookmarkHere();

    ora::TOraQuery* query_ = nullptr;
    std::shared_ptr<HookState> hooks_;
    std::vector<TDataLink*> links_;
    std::vector<std::weak_ptr<TRowBookmark::Entry>> bookmarks_;
    bool active_ = false;
    ora::DataSetState state_ = ora::DataSetState::Inactive;
    int rows_ = 0;
    bool peeking_ = false;
    int quiet_ = 0;  // inside an operation of this source: the query's own events wait
    bool scrolledMeanwhile_ = false;
    bool refreshing_ = false;
};

}  // namespace ui
