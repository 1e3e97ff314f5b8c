#pragma once
// The data grid over a data source: a table view of TDBGridModel whose current row follows the
// query's current row and back (clicking a row moves the query there, posting an edited row first;
// a post that fails keeps the grid on the row, the message shown), with titles, a row indicator,
// column widths, visibility and order, colours per cell through a callback, cells edited through
// the query's edit buffer, a title click that sorts when asked, and a multi-selection that
// survives a refresh.
//
// Columns are counted as the grid shows them (the user may move them). What a subclass may follow,
// as the program's grids with per-user layouts do: UpdateScrollBar after every change of the data
// position or content, TitleClick, ColumnMoved and ColWidthsChanged after the user's moves and
// resizes, DrawColumnCell for every painted cell and TopLeftDblClick, a double-click on the grid's
// top-left corner (the corner button above the row indicator, or the first title when the
// indicator is off).

#include "platform/ui/DBGridModel.h"

#include <QFlags>
#include <QTableView>

#include <functional>
#include <vector>

namespace ui {

enum class GridOption {
    Editing = 0x1,       // cells may be edited
    Titles = 0x2,        // the title row
    Indicator = 0x4,     // the row indicator column
    ColumnResize = 0x8,  // the user may resize and move columns
    RowSelect = 0x10,    // the whole current row is highlighted
    MultiSelect = 0x20,  // the user may select several rows
    EnableSort = 0x40,   // a title click sorts by the column (a second one the other way)
};
Q_DECLARE_FLAGS(GridOptions, GridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(GridOptions)

class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);
    ~TDBGrid() override;

    void SetDataSource(TDataSource* source);
    TDataSource* DataSource() const { return model_->DataSource(); }
    ora::TOraQuery* DataSet() const { return model_->DataSet(); }
    TDBGridModel& Model() { return *model_; }

    static constexpr GridOptions DefaultOptions =
        GridOption::Editing | GridOption::Titles | GridOption::Indicator | GridOption::ColumnResize;
    void SetOptions(GridOptions options);
    GridOptions Options() const { return options_; }
    // Read-only: no cell is edited whatever the options say.
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return readOnly_; }

    // Columns, counted as shown.
    int ColumnCount() const { return model_->ColumnCount(); }
    const TGridColumn& Column(int column) const;
    ora::TOraField* ColumnField(int column) const;
    QString ColumnTitle(int column) const;
    int ColumnOfField(const QString& fieldName) const;
    void SetColumns(std::vector<TGridColumn> columns);
    void UseDefaultColumns();
    bool CustomColumns() const { return model_->CustomColumns(); }
    // Width in pixels; 0 for a hidden column. Setting 0 hides the column.
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    bool ColumnVisible(int column) const;
    void SetColumnVisible(int column, bool visible);
    void SetColumnTitle(int column, const QString& title);
    void SetColumnTitleBold(int column, bool bold);
    // Moves a column to another place (no ColumnMoved: that follows the user's moves).
    void MoveColumn(int from, int to);
    // The model's column shown at a place, and back.
    int ModelColumn(int column) const;
    int ShownColumn(int modelColumn) const;

    // The current row as shown; -1 without one.
    int CurrentRow() const;

    // Multi-selection (with GridOption::MultiSelect).
    int SelectedCount() const;
    bool RowSelected(int row) const;
    void SelectRow(int row, bool selected);
    void ClearSelectedRows();
    std::vector<TRowBookmark> SelectedRows();

    // Sorting as the title click does it; false when the query is edited and the post fails.
    bool SortByColumn(int column, Qt::SortOrder order);
    // The column the rows are sorted by (-1: the query's order).
    int SortColumn() const;

    // Events. OnDrawColumnCell may colour any cell; OnTitleClick follows a click on a title.
    std::function<void(const TGridCell& cell, TCellStyle& style)> OnDrawColumnCell;
    std::function<void(int column)> OnTitleClick;
    std::function<void(int from, int to)> OnColumnMoved;
    std::function<void()> OnColWidthsChanged;
    // A double-click on a data cell.
    std::function<void(int row, int column)> OnDblClick;

    // The cell's style as the grid paints it (the delegate asks for it).
    TCellStyle StyleOf(const QModelIndex& index, bool selected);

protected:
    virtual void UpdateScrollBar();
    virtual void TitleClick(int column);
    virtual void ColumnMoved(int from, int to);
    virtual void ColWidthsChanged();
    virtual void DrawColumnCell(const TGridCell& cell, TCellStyle& style);
    virtual void TopLeftDblClick();

    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyColumns();
    void changeTitle(int column, const std::function<void(TGridColumn&)>& change);
    void applyOptions();
    void followQuery();
    void keepSelection();
    void restoreSelection();
    void userMovedSection(int logical, int oldVisual, int newVisual);
    void userResizedSection(int logical, int oldSize, int newSize);
    int defaultWidth(int modelColumn) const;

    TDBGridModel* model_;  // the grid's child
    GridOptions options_ = DefaultOptions;
    bool readOnly_ = false;
    bool following_ = false;  // the view moves because the query moved
    bool laying_ = false;     // the program lays the columns out
    std::vector<TRowBookmark> keptSelection_;
};

}  // namespace ui
