#pragma once
// The grid's model over a data source: one column per grid column (by default one per visible field
// of the query, titled with its display label), one row per row of the query, the current row read
// from the query's edit buffer. Rows are read from the query only when the view asks for them, one
// at a time, and kept until they change, so a grid over many rows shows its first screen without
// reading the others.
//
// Sorting (by a title click, when the grid is asked to) orders the rows the grid shows; the query
// keeps its own order, so moving through the query directly follows the query's order.

#include "platform/ui/DataSource.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

namespace ui {

struct TGridColumn {
    QString FieldName;    // empty: a column without a field
    QString Title;        // empty: the field's display label
    int Width = -1;       // pixels; -1: laid out from the field's display width
    bool Visible = true;  // width 0 also hides a column
    bool ReadOnly = false;
    bool TitleBold = false;
};

class TDBGridModel;

// One cell as its colour callback sees it.
class TGridCell {
public:
    int Row = -1;  // as the grid shows it
    int Column = -1;
    const TGridColumn* ColumnDef = nullptr;
    ora::TOraField* Field = nullptr;  // null for a column without a field
    QVariant Value;
    QString Text;
    bool Current = false;   // the query's current row
    bool Selected = false;  // drawn as selected
    // The value of another field in the same row.
    QVariant FieldValue(const QString& fieldName) const;

private:
    friend class TDBGridModel;
    TDBGridModel* model_ = nullptr;
    int queryRow_ = -1;
};

// What the callback may change; an invalid colour, an empty font family and no alignment keep
// the grid's own.
struct TCellStyle {
    QColor Background;
    QColor Foreground;
    bool Bold = false;
    QString FontFamily;
    bool FixedPitch = false;  // where the family is missing, a fixed-pitch font stands in
    Qt::Alignment Alignment;
};

class TDBGridModel : public QAbstractTableModel, public TDataLink {
    Q_OBJECT
public:
    explicit TDBGridModel(QObject* parent = nullptr);
    ~TDBGridModel() override;

    // Columns in the model's order (the grid may show them in another).
    bool CustomColumns() const { return custom_; }
    void SetColumns(std::vector<TGridColumn> columns);
    // Back to one column per visible field, laid out anew at each opening of the query.
    void UseDefaultColumns();
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    const TGridColumn& Column(int column) const { return columns_.at(static_cast<size_t>(column)); }
    TGridColumn& Column(int column) { return columns_.at(static_cast<size_t>(column)); }
    // The column's field; null without one, or while the query is closed or lacks it.
    ora::TOraField* ColumnField(int column) const;
    QString ColumnTitle(int column) const;
    int ColumnOfField(const QString& fieldName) const;

    // Between the rows the grid shows and the query's rows (from 0).
    int QueryRow(int row) const;
    int DisplayRow(int queryRow) const;
    // The value of a cell, of a field in a row; the current row's from the edit buffer.
    QVariant Value(int row, int column);
    QVariant FieldValue(int row, const QString& fieldName);
    // Builds a cell for the colour callback.
    TGridCell Cell(int row, int column);

    // Orders the rows by a column's field (reads that field of every row); false when the query is
    // being edited or the column has no field.
    bool SortBy(int column, Qt::SortOrder order);
    void ClearSort();
    int SortColumn() const { return sortColumn_; }
    Qt::SortOrder SortOrder() const { return sortOrder_; }

    // Cells may be edited (the grid's editing option); a read-only query, field or column stays
    // read-only.
    void SetEditable(bool editable) { editable_ = editable; }
    bool Editable() const { return editable_; }

    // Rows read from the query since the query opened.
    qint64 RowsRead() const { return rowsRead_; }
    // Rows or columns are being changed: a view's current index moving meanwhile is no choice of
    // the user's.
    bool Changing() const { return changing_ > 0; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // The columns were laid out anew (new columns, an opening with other fields, a close).
    void ColumnsReset();
    // The rows were read again with the columns kept (a refresh).
    void RowsReset();
    // The query's current row moved, or a row came or went.
    void CurrentRowMoved();
    void EditingStateChanged();
    void AboutToRefresh();

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void RowInserted(int row) override;
    void RowRemoved(int row) override;
    void RecordChanged(ora::TOraField* field) override;
    void DataSetScrolled() override;
    void EditingChanged() override;
    void BeforeRefresh() override;

private:
    friend class TGridCell;
    using Row = std::vector<QVariant>;

    void rebuild(bool hard);
    void resolveColumns();
    bool sameFieldsAsColumns() const;
    void resort();
    int fieldIndex(const QString& name) const;
    QVariant valueAt(int queryRow, int fieldIdx) const;
    const Row* rowAt(int queryRow) const;
    void rowChanged(int queryRow);

    std::vector<TGridColumn> columns_;
    bool custom_ = false;
    std::vector<ora::TOraField*> fields_;  // the query's fields when it was last laid out
    QHash<QString, int> fieldIndex_;       // upper-case name -> index in fields_
    std::vector<int> columnField_;         // column -> index in fields_ (-1: none)
    QHash<QString, bool> reported_;        // missing fields already reported
    int rows_ = 0;
    mutable std::vector<std::unique_ptr<Row>> cache_;  // by query row
    mutable qint64 rowsRead_ = 0;
    mutable bool stale_ = false;  // a row could not be read while the query was edited
    mutable bool failed_ = false;
    int lastCurrent_ = -1;
    int changing_ = 0;
    bool editable_ = false;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    std::vector<int> order_;  // display row -> query row; empty: the query's order
    std::vector<int> rank_;   // query row -> display row
};

}  // namespace ui
