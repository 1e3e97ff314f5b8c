/*
 * Shows a query as a table and keeps the view's current row and the query's in step. followQuery()
 * moves the view to the query's row; currentChanged() moves the query to the row the user went to,
 * after posting or cancelling an open edit, and following_ keeps the first from setting off the
 * second. Columns are numbered as shown and rows as displayed, so both are converted before they
 * reach the model's columns or the query's rows. Selected rows survive a refresh or a sort as
 * bookmarks, and laying_ tells layout changes made by code from the user's.
 */
#include "platform/ui/DBGrid.h"

#include "platform/ui/DataRules.h"
#include "platform/ui/ErrorReport.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace ui {

namespace {

// Asks the grid for a style whenever a cell's options are prepared, so the grid's drawing callback
// runs as part of painting. It also limits what can be typed in a cell.
class TGridDelegate : public QStyledItemDelegate {
public:
    explicit TGridDelegate(TDBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The base class picks the editor by the type of the data. Just a line edit on a text
        // field with a known size gets a limit; other editors stay as they are.
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            const ora::TOraField* f = grid_->Model().ColumnField(index.column());
            if (f && f->GetDataType() == ora::DataType::String && f->Size() > 0)
                line->setMaxLength(f->Size());
        }
        return editor;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Read before the state is changed below, so the callback learns the real selection.
        const bool selected = option->state & QStyle::State_Selected;
        const TCellStyle style = grid_->StyleOf(index, selected);
        if (style.Background.isValid()) {
            // the callback paints the cell as it wants it, selected or not
            option->backgroundBrush = style.Background;
            // With the flag left on, the highlight would be painted in place of the callback's
            // background.
            option->state &= ~QStyle::State_Selected;
        }
        if (style.Foreground.isValid()) {
            // A selected cell draws its text with HighlightedText and others with Text, so both
            // take the colour.
            option->palette.setColor(QPalette::Text, style.Foreground);
            option->palette.setColor(QPalette::HighlightedText, style.Foreground);
        }
        if (style.Bold)
            option->font.setBold(true);
        if (!style.FontFamily.isEmpty())
            option->font.setFamily(style.FontFamily);
        if (style.FixedPitch) {
            option->font.setFixedPitch(true);
            option->font.setStyleHint(QFont::TypeWriter);
        }
        if (style.Alignment)
            option->displayAlignment = style.Alignment;
    }

private:
    TDBGrid* grid_;
};

}  // namespace

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), model_(new TDBGridModel(this))
{
    setModel(model_);
    setItemDelegate(new TGridDelegate(this));
    setWordWrap(false);
    QHeaderView* titles = horizontalHeader();
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QHeaderView* indicator = verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setDefaultSectionSize(fontMetrics().height() + 6);
    indicator->setFixedWidth(fontMetrics().height() + 4);
    indicator->setDefaultAlignment(Qt::AlignCenter);

    // Widths and hidden columns come first, because followQuery() looks for a visible column when
    // the view has no current cell.
    connect(model_, &TDBGridModel::ColumnsReset, this, [this] {
        applyColumns();
        followQuery();
        UpdateScrollBar();
    });
    connect(model_, &TDBGridModel::RowsReset, this, [this] {
        restoreSelection();
        followQuery();
        UpdateScrollBar();
    });
    connect(model_, &TDBGridModel::CurrentRowMoved, this, [this] {
        followQuery();
        UpdateScrollBar();
    });
    // Works as a pair with RowsReset: bookmarks are taken while the old rows are still there and
    // looked up again once the new ones are in.
    connect(model_, &TDBGridModel::AboutToRefresh, this, [this] { keepSelection(); });
    connect(titles, &QHeaderView::sectionClicked, this,
            [this](int logical) { TitleClick(ShownColumn(logical)); });
    connect(titles, &QHeaderView::sectionMoved, this, &TDBGrid::userMovedSection);
    connect(titles, &QHeaderView::sectionResized, this, &TDBGrid::userResizedSection);
    // Without the indicator column there is no corner to click, so a double click on the first
    // shown title takes its place.
    connect(titles, &QHeaderView::sectionDoubleClicked, this, [this](int logical) {
        if (!(options_.testFlag(GridOption::Indicator)) && ShownColumn(logical) == 0)
            TopLeftDblClick();
    });
    // QTableView gives no access to its corner button, so it is found among the direct children
    // and watched through eventFilter().
    for (QAbstractButton* corner : findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        corner->installEventFilter(this);
    applyOptions();
}

TDBGrid::~TDBGrid()
{
    // the model outlives the view's own part; it tells this grid nothing more
    model_->disconnect(this);
}

void TDBGrid::SetDataSource(TDataSource* source) { model_->SetDataSource(source); }

void TDBGrid::SetOptions(GridOptions options)
{
    options_ = options;
    applyOptions();
    // Default widths depend on whether titles are shown, so they are worked out again after a
    // change of options.
    applyColumns();
}

void TDBGrid::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    applyOptions();
}

void TDBGrid::applyOptions()
{
    horizontalHeader()->setVisible(options_.testFlag(GridOption::Titles));
    verticalHeader()->setVisible(options_.testFlag(GridOption::Indicator));
    const bool resize = options_.testFlag(GridOption::ColumnResize);
    horizontalHeader()->setSectionResizeMode(resize ? QHeaderView::Interactive
                                                    : QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(resize);
    const bool multi = options_.testFlag(GridOption::MultiSelect);
    setSelectionMode(multi ? QAbstractItemView::ExtendedSelection
                           : QAbstractItemView::SingleSelection);
    // Multiple selection always takes whole rows, since SelectedRows() and SelectedCount() count a
    // row only when it is selected in full.
    setSelectionBehavior(multi || (options_.testFlag(GridOption::RowSelect))
                             ? QAbstractItemView::SelectRows
                             : QAbstractItemView::SelectItems);
    // The model and the edit triggers are switched together, so that the view does not open an
    // editor on a model that takes no input.
    const bool editing = (options_.testFlag(GridOption::Editing)) && !readOnly_;
    model_->SetEditable(editing);
    setEditTriggers(editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                  | QAbstractItemView::AnyKeyPressed
                            : QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setSortIndicatorShown(model_->SortColumn() >= 0);
}

// ---- columns -----------------------------------------------------------------------------------

int TDBGrid::ModelColumn(int column) const { return horizontalHeader()->logicalIndex(column); }

// The inverse of ModelColumn(). After the user drags the first of three columns to the end,
// ModelColumn(2) is 0 and ShownColumn(0) is 2. Both give -1 for a column that does not exist.
int TDBGrid::ShownColumn(int modelColumn) const
{
    return horizontalHeader()->visualIndex(modelColumn);
}

// The column must exist: the index goes to the model without a check here.
const TGridColumn& TDBGrid::Column(int column) const { return model_->Column(ModelColumn(column)); }

ora::TOraField* TDBGrid::ColumnField(int column) const
{
    return model_->ColumnField(ModelColumn(column));
}

QString TDBGrid::ColumnTitle(int column) const { return model_->ColumnTitle(ModelColumn(column)); }

int TDBGrid::ColumnOfField(const QString& fieldName) const
{
    const int c = model_->ColumnOfField(fieldName);
    return c < 0 ? -1 : ShownColumn(c);
}

void TDBGrid::SetColumns(std::vector<TGridColumn> columns)
{
    model_->SetColumns(std::move(columns));
}

void TDBGrid::UseDefaultColumns() { model_->UseDefaultColumns(); }

int TDBGrid::defaultWidth(int modelColumn) const
{
    const ora::TOraField* f = model_->ColumnField(modelColumn);
    // -1 stands for no title. The title is measured in the header's font, which can differ from
    // the cells' font.
    const int title =
        options_.testFlag(GridOption::Titles)
            ? horizontalHeader()->fontMetrics().horizontalAdvance(model_->ColumnTitle(modelColumn))
                  + 8
            : -1;
    // A column without a field has no display width to go by. A title 70 pixels wide gives 78 and
    // then a width of 82; with titles off, -1 + 4 is 3 and the minimum of 64 applies.
    if (!f)
        return std::max(64, title + 4);
    return DefaultColumnWidth(f->DisplayWidth(), fontMetrics().horizontalAdvance(QLatin1Char('0')),
                              title);
}

void TDBGrid::applyColumns()
{
    // Qt reports hiding a section as a resize to 0. Without laying_ that 0 would be stored as the
    // user's width and the column would stay hidden.
    laying_ = true;
    QHeaderView* titles = horizontalHeader();
    for (int c = 0; c < model_->ColumnCount(); ++c) {
        const TGridColumn& col = model_->Column(c);
        // A negative Width means the default, which is not stored in the column, so it follows
        // later changes of options; 0 hides the column.
        const int width = col.Width >= 0 ? col.Width : defaultWidth(c);
        const bool hidden = !col.Visible || width == 0;
        titles->setSectionHidden(c, hidden);
        if (!hidden)
            titles->resizeSection(c, width);
    }
    laying_ = false;
}

int TDBGrid::ColumnWidth(int column) const
{
    const int c = ModelColumn(column);
    if (c < 0 || horizontalHeader()->isSectionHidden(c))
        return 0;
    return horizontalHeader()->sectionSize(c);
}

void TDBGrid::SetColumnWidth(int column, int width)
{
    const int c = ModelColumn(column);
    if (c < 0)
        return;
    TGridColumn& col = model_->Column(c);
    // A width of 0 or less hides the column. For a column that is not Visible, the width is stored
    // but the column stays hidden.
    col.Width = std::max(width, 0);
    laying_ = true;
    horizontalHeader()->setSectionHidden(c, !col.Visible || col.Width == 0);
    if (col.Width > 0)
        horizontalHeader()->resizeSection(c, col.Width);
    laying_ = false;
}

bool TDBGrid::ColumnVisible(int column) const
{
    const int c = ModelColumn(column);
    return c >= 0 && !horizontalHeader()->isSectionHidden(c);
}

void TDBGrid::SetColumnVisible(int column, bool visible)
{
    const int c = ModelColumn(column);
    if (c < 0)
        return;
    TGridColumn& col = model_->Column(c);
    col.Visible = visible;
    laying_ = true;
    const int width = col.Width >= 0 ? col.Width : defaultWidth(c);
    // Making a column visible does not bring it back while its Width is 0; it needs a width first.
    horizontalHeader()->setSectionHidden(c, !visible || width == 0);
    if (visible && width > 0)
        horizontalHeader()->resizeSection(c, width);
    laying_ = false;
}

void TDBGrid::SetColumnTitle(int column, const QString& title)
{
    changeTitle(column, [&](TGridColumn& c) { c.Title = title; });
}

void TDBGrid::SetColumnTitleBold(int column, bool bold)
{
    changeTitle(column, [&](TGridColumn& c) { c.TitleBold = bold; });
}

void TDBGrid::changeTitle(int column, const std::function<void(TGridColumn&)>& change)
{
    const int c = ModelColumn(column);
    if (c < 0)
        return;
    change(model_->Column(c));
    // The column is changed behind the model's back, so the header is told to redraw here. The
    // width is not fitted to the new title.
    emit model_->headerDataChanged(Qt::Horizontal, c, c);
}

void TDBGrid::MoveColumn(int from, int to)
{
    if (from < 0 || to < 0 || from >= ColumnCount() || to >= ColumnCount())
        return;
    // Both positions are as shown. With laying_ up, a move made by code does not reach
    // ColumnMoved().
    laying_ = true;
    horizontalHeader()->moveSection(from, to);
    laying_ = false;
}

void TDBGrid::userMovedSection(int, int oldVisual, int newVisual)
{
    if (laying_)
        return;
    ColumnMoved(oldVisual, newVisual);
}

void TDBGrid::userResizedSection(int logical, int, int newSize)
{
    if (laying_)
        return;
    // The dragged width becomes the column's own, so a later applyColumns() keeps it instead of
    // the default.
    if (logical >= 0 && logical < model_->ColumnCount())
        model_->Column(logical).Width = newSize;
    ColWidthsChanged();
}

// ---- rows --------------------------------------------------------------------------------------

int TDBGrid::CurrentRow() const
{
    const TDataSource* ds = DataSource();
    return ds && ds->Active() ? model_->DisplayRow(ds->CurrentRow()) : -1;
}

void TDBGrid::followQuery()
{
    const TDataSource* ds = DataSource();
    if (!ds || !ds->Active() || model_->rowCount() == 0)
        return;
    const int row = model_->DisplayRow(ds->CurrentRow());
    if (row < 0)
        return;
    // Stays in the user's column when there is a current cell, otherwise takes the leftmost
    // visible one. With every column hidden there is nowhere to go.
    int column = currentIndex().isValid() ? currentIndex().column() : -1;
    for (int shown = 0; column < 0 && shown < ColumnCount(); ++shown)
        if (ColumnVisible(shown))
            column = ModelColumn(shown);
    if (column < 0)
        return;
    const QModelIndex target = model_->index(row, column);
    if (currentIndex() != target) {
        following_ = true;
        // With multiple selection the current row moves without touching what the user has
        // selected; otherwise the selection goes along with it.
        QItemSelectionModel::SelectionFlags how = QItemSelectionModel::NoUpdate;
        if (!(options_.testFlag(GridOption::MultiSelect))) {
            how = QItemSelectionModel::ClearAndSelect;
            if (options_.testFlag(GridOption::RowSelect))
                how |= QItemSelectionModel::Rows;
        }
        selectionModel()->setCurrentIndex(target, how);
        following_ = false;
    }
    // Also done when the cell was already current, as it may have been scrolled out of view.
    scrollTo(target);
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    TDataSource* ds = DataSource();
    // Moves made by followQuery(), or while the model is changing its rows, come from the query
    // and must not be sent back to it.
    if (following_ || model_->Changing() || !current.isValid() || !ds || !ds->Active())
        return;
    // Taken as a row of the query before the edit is closed; closing it can remove a row, which is
    // corrected below.
    int row = model_->QueryRow(current.row());
    if (row < 0 || row == ds->CurrentRow())
        return;
    if (ds->Editing()) {
        // leaving an edited row posts it; a refused post keeps the grid on it
        following_ = true;
        // Noted now, because the insert state and the old row count are gone after the post or
        // cancel.
        const int inserted = ds->State() == ora::DataSetState::Insert ? ds->CurrentRow() : -1;
        const int rowsBefore = ds->RowCount();
        bool left = true;
        // An edit without changes is cancelled, so that merely passing through a row, or leaving
        // an untouched new one, posts nothing.
        if (ds->DataSet()->Modified())
            left = ds->TryPost();
        else
            ds->Cancel();
        following_ = false;
        if (!left) {
            followQuery();
            // If followQuery() could not bring the view back to the edited row, the previous cell
            // is made current again, without moving the query.
            if (currentIndex().row() != model_->DisplayRow(ds->CurrentRow())) {
                following_ = true;
                selectionModel()->setCurrentIndex(previous, QItemSelectionModel::NoUpdate);
                following_ = false;
            }
            return;
        }
        // With an untouched new row at 3 and a click on 5, the cancel moves the target to 4; a
        // click on 2 stays 2. A posted row leaves the count unchanged, so nothing shifts.
        if (inserted >= 0 && ds->RowCount() == rowsBefore - 1 && row > inserted)
            --row;  // the cancelled new row stood above the one clicked
    }
    // An exception must not pass through Qt's event handling, so a failed move is reported here.
    try {
        ds->MoveTo(row);
    } catch (const ora::EDatabaseError& e) {
        ReportError(e.message());
    }
}

void TDBGrid::keyPressEvent(QKeyEvent* e)
{
    TDataSource* ds = DataSource();
    // While a cell editor is open, Escape belongs to that editor. Outside it, the key cancels the
    // edit of the whole row.
    if (e->key() == Qt::Key_Escape && state() != QAbstractItemView::EditingState && ds
        && ds->Editing()) {
        ds->Cancel();
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTableView::mouseDoubleClickEvent(e);
    const QModelIndex index = indexAt(e->position().toPoint());
    if (index.isValid() && OnDblClick)
        OnDblClick(index.row(), ShownColumn(index.column()));
}

bool TDBGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Only watches: the event goes on to the base class, so the corner button keeps its own
    // behaviour.
    if (event->type() == QEvent::MouseButtonDblClick && qobject_cast<QAbstractButton*>(watched)
        && watched->parent() == this)
        TopLeftDblClick();
    return QTableView::eventFilter(watched, event);
}

// ---- selection and sorting ---------------------------------------------------------------------

int TDBGrid::SelectedCount() const
{
    return static_cast<int>(selectionModel()->selectedRows().size());
}

bool TDBGrid::RowSelected(int row) const { return selectionModel()->isRowSelected(row, {}); }

void TDBGrid::SelectRow(int row, bool selected)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    // Takes a displayed row and changes the selection alone; the current row of grid and query
    // stays where it is.
    selectionModel()->select(model_->index(row, 0), (selected ? QItemSelectionModel::Select
                                                              : QItemSelectionModel::Deselect)
                                                        | QItemSelectionModel::Rows);
}

void TDBGrid::ClearSelectedRows() { selectionModel()->clearSelection(); }

std::vector<TRowBookmark> TDBGrid::SelectedRows()
{
    std::vector<TRowBookmark> marks;
    TDataSource* ds = DataSource();
    if (!ds)
        return marks;
    std::vector<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows.push_back(model_->QueryRow(i.row()));
    // Puts the bookmarks in the query's row order, whatever order the user clicked in. Invalid
    // bookmarks are left out, so the result can be shorter than the selection.
    std::sort(rows.begin(), rows.end());
    for (TRowBookmark& b : ds->BookmarksAt(rows))
        if (b.IsValid())
            marks.push_back(std::move(b));
    return marks;
}

void TDBGrid::keepSelection()
{
    // Dropped even without multiple selection, so that a set from before a change of options is
    // not restored.
    keptSelection_.clear();
    if (options_.testFlag(GridOption::MultiSelect))
        keptSelection_ = SelectedRows();
}

void TDBGrid::restoreSelection()
{
    if (keptSelection_.empty() || !DataSource())
        return;
    const std::vector<int> rows = DataSource()->RowsOfBookmarks(keptSelection_);
    // Emptied once used, so a later RowsReset without a new keepSelection() leaves the user's
    // selection alone. Bookmarks whose row is not found come back negative and are passed over.
    keptSelection_.clear();
    selectionModel()->clearSelection();
    for (int r : rows)
        if (r >= 0)
            SelectRow(model_->DisplayRow(r), true);
}

int TDBGrid::SortColumn() const
{
    return model_->SortColumn() < 0 ? -1 : ShownColumn(model_->SortColumn());
}

bool TDBGrid::SortByColumn(int column, Qt::SortOrder order)
{
    TDataSource* ds = DataSource();
    if (!ds || !ds->Active())
        return false;
    // An open edit is closed before the rows change order, by the same rule as when leaving a row.
    // A refused post calls off the sort.
    if (ds->Editing()) {
        if (ds->DataSet()->Modified()) {
            if (!ds->TryPost())
                return false;
        } else {
            ds->Cancel();
        }
    }
    keepSelection();
    const int c = ModelColumn(column);
    if (!model_->SortBy(c, order)) {
        // The order did not change, so the bookmarks are dropped; otherwise the next RowsReset
        // would bring back this selection over a newer one.
        keptSelection_.clear();
        return false;
    }
    horizontalHeader()->setSortIndicator(c, order);
    horizontalHeader()->setSortIndicatorShown(true);
    // Finds nothing to do if the sort has already raised RowsReset, since that handler uses up the
    // kept bookmarks.
    restoreSelection();
    followQuery();
    UpdateScrollBar();
    return true;
}

// ---- what a subclass follows -------------------------------------------------------------------

void TDBGrid::UpdateScrollBar() {}

void TDBGrid::TitleClick(int column)
{
    if (options_.testFlag(GridOption::EnableSort)) {
        // A first click sorts ascending, the next one on the same column descending, then
        // ascending again. OnTitleClick follows in every case, also when sorting is off or was
        // refused.
        const bool again = SortColumn() == column && model_->SortOrder() == Qt::AscendingOrder;
        SortByColumn(column, again ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    if (OnTitleClick)
        OnTitleClick(column);
}

void TDBGrid::ColumnMoved(int from, int to)
{
    if (OnColumnMoved)
        OnColumnMoved(from, to);
}

void TDBGrid::ColWidthsChanged()
{
    if (OnColWidthsChanged)
        OnColWidthsChanged();
}

void TDBGrid::DrawColumnCell(const TGridCell& cell, TCellStyle& style)
{
    if (OnDrawColumnCell)
        OnDrawColumnCell(cell, style);
}

void TDBGrid::TopLeftDblClick() {}

TCellStyle TDBGrid::StyleOf(const QModelIndex& index, bool selected)
{
    TGridCell cell = model_->Cell(index.row(), index.column());
    // The model numbers the cell by its own column; the callback gets the shown one, as in the
    // grid's other methods. Style members the callback leaves unset keep the cell's normal look.
    cell.Column = ShownColumn(index.column());
    cell.Selected = selected;
    TCellStyle style;
    DrawColumnCell(cell, style);
    return style;
}

}  // namespace ui
