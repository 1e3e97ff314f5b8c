/*
 * Presents the rows of a data source as a Qt table model, reading a row when it is first asked for
 * and keeping its values in a cache. Two row numberings run through the code: the query's, which
 * the cache and the data source use, and the view's, which model indexes use; QueryRow and
 * DisplayRow translate between them. Notices from the data source rebuild the model, insert or
 * remove one row, or drop a cached row, and the view is told afterwards. Edits go the other way:
 * setData moves the query to the row, starts the edit and writes into the field.
 */
#include "platform/ui/DBGridModel.h"

#include "platform/db/OraValue.h"
#include "platform/ui/DataRules.h"
#include "platform/ui/ErrorReport.h"

#include <QCollator>
#include <QFont>
#include <QLocale>

#include <algorithm>

namespace ui {

using ora::DataSetState;
using ora::DataType;

namespace {

bool isNumeric(DataType t) { return t == DataType::Integer || t == DataType::Float; }

// A null gives an empty cell and a blob a fixed mark, whatever it holds. A value that cannot be
// converted as its field type falls back to the variant's own text, so a conversion error does not
// reach the painting code.
QString cellText(const QVariant& v, DataType type)
{
    if (v.isNull())
        return {};
    if (type == DataType::Blob)
        return QStringLiteral("(BLOB)");
    try {
        return ora::VariantToString(v, type);
    } catch (const ora::EDatabaseError&) {
        return v.toString();
    }
}

}  // namespace

// Reads by field rather than by column, so a drawing callback can colour a cell by a field that
// has no column in the grid. A cell without a model gives a null value, and so does an unknown
// field name.
QVariant TGridCell::FieldValue(const QString& fieldName) const
{
    return model_ ? model_->valueAt(queryRow_, model_->fieldIndex(fieldName)) : QVariant();
}

TDBGridModel::TDBGridModel(QObject* parent) : QAbstractTableModel(parent) {}

TDBGridModel::~TDBGridModel() = default;

// ---- columns -----------------------------------------------------------------------------------

void TDBGridModel::SetColumns(std::vector<TGridColumn> columns)
{
    // The cache stays valid here, because a cached row holds a value for each field of the query
    // and not for each column. Only the mapping from columns to fields is worked out again.
    TCountGuard change(changing_);
    beginResetModel();
    custom_ = true;
    columns_ = std::move(columns);
    // Names missing from the new list are reported even if they were reported before.
    reported_.clear();
    resolveColumns();
    endResetModel();
    emit ColumnsReset();
}

void TDBGridModel::UseDefaultColumns()
{
    // Must be cleared before the rebuild, which fills the columns from the visible fields only
    // when they are not custom.
    custom_ = false;
    columns_.clear();
    rebuild(true);
}

ora::TOraField* TDBGridModel::ColumnField(int column) const
{
    if (column < 0 || static_cast<size_t>(column) >= columnField_.size())
        return nullptr;
    const int fi = columnField_[static_cast<size_t>(column)];
    return fi >= 0 ? fields_[static_cast<size_t>(fi)] : nullptr;
}

// The column's own title wins, then the field's display label, then the field's name. A column
// whose field was not found shows the name it asked for.
QString TDBGridModel::ColumnTitle(int column) const
{
    const TGridColumn& c = Column(column);
    if (!c.Title.isEmpty())
        return c.Title;
    if (const ora::TOraField* f = ColumnField(column))
        return f->DisplayLabel().isEmpty() ? f->FieldName() : f->DisplayLabel();
    return c.FieldName;
}

int TDBGridModel::ColumnOfField(const QString& fieldName) const
{
    // With several columns on one field the first one is returned. The number is the model's,
    // which differs from the place on screen once the user has moved columns.
    for (int c = 0; c < ColumnCount(); ++c)
        if (Column(c).FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int TDBGridModel::fieldIndex(const QString& name) const
{
    return fieldIndex_.value(name.toUpper(), -1);
}

void TDBGridModel::resolveColumns()
{
    // Runs parallel to columns_: each entry is a position in fields_, or -1 for a column with no
    // field. It has to be redone whenever either list changes.
    columnField_.assign(columns_.size(), -1);
    for (size_t c = 0; c < columns_.size(); ++c) {
        const QString& name = columns_[c].FieldName;
        if (name.isEmpty())
            continue;
        const int fi = fieldIndex(name);
        columnField_[c] = fi;
        // While the query is closed rebuild leaves the field map empty, so every name would look
        // missing; that is why nothing is reported then.
        if (fi >= 0 || !Active() || reported_.contains(name.toUpper()))
            continue;
        // reported once; the column stays empty
        reported_.insert(name.toUpper(), true);
        const QString owner = QObject::parent() ? QObject::parent()->objectName() : QString();
        const QString text = QStringLiteral("Field '%1' not found").arg(name);
        ReportError(owner.isEmpty() ? text : owner + QStringLiteral(": ") + text);
    }
}

// Tells whether a rebuild may keep the columns. Custom columns do not depend on which fields are
// visible, so they always may; default ones must match the visible fields in number, name and
// order.
bool TDBGridModel::sameFieldsAsColumns() const
{
    if (custom_)
        return true;
    ora::TOraQuery* q = DataSet();
    std::vector<QString> visible;
    if (Active() && q)
        for (int i = 0; i < q->FieldCount(); ++i)
            if (q->Fields(i).Visible())
                visible.push_back(q->Fields(i).FieldName());
    if (visible.size() != columns_.size())
        return false;
    for (size_t i = 0; i < visible.size(); ++i)
        if (visible[i] != columns_[i].FieldName)
            return false;
    return true;
}

// ---- reading -----------------------------------------------------------------------------------

void TDBGridModel::rebuild(bool hard)
{
    // A hard rebuild resets the model and, unless they are custom, the columns. A soft one keeps
    // the columns and announces the change in row count followed by changed data, so the view is
    // not reset by a plain refresh. A soft request turns hard when the default columns no longer
    // fit the fields.
    TCountGuard change(changing_);
    hard = hard || !sameFieldsAsColumns();
    if (hard)
        beginResetModel();
    ora::TOraQuery* q = DataSet();
    // Position i in fields_ is the query's field number i. The field map, columnField_ and the
    // cached rows all count on this, so no field may be skipped here, not even an invisible one.
    fields_.clear();
    fieldIndex_.clear();
    if (Active() && q) {
        for (int i = 0; i < q->FieldCount(); ++i) {
            fields_.push_back(&q->Fields(i));
            fieldIndex_.insert(q->Fields(i).FieldName().toUpper(), i);
        }
    }
    if (!custom_ && hard) {
        columns_.clear();
        for (ora::TOraField* f : fields_)
            if (f->Visible())
                columns_.push_back(TGridColumn{f->FieldName(), {}, -1, true, false, false});
    }
    resolveColumns();
    const int n = DataSource() ? DataSource()->RowCount() : 0;
    // One empty slot per query row; the rows are read again as they are asked for. Clearing
    // failed_ below lets a failing calculation be reported once more.
    cache_.clear();
    cache_.resize(static_cast<size_t>(n));
    stale_ = false;
    failed_ = false;
    lastCurrent_ = DataSource() ? DataSource()->CurrentRow() : -1;
    if (hard) {
        rowsRead_ = 0;
        rows_ = n;
        order_.clear();
        rank_.clear();
        resort();
        endResetModel();
        emit ColumnsReset();
        emit CurrentRowMoved();
        return;
    }
    // The difference is announced at the end of the table: going from 10 rows to 13 inserts rows
    // 10 to 12, and going back removes the same ones. The old order has the old length, so it is
    // dropped before the view is told that the change is complete.
    if (n > rows_) {
        beginInsertRows({}, rows_, n - 1);
        rows_ = n;
        order_.clear();
        rank_.clear();
        endInsertRows();
    } else if (n < rows_) {
        beginRemoveRows({}, n, rows_ - 1);
        rows_ = n;
        order_.clear();
        rank_.clear();
        endRemoveRows();
    } else {
        order_.clear();
        rank_.clear();
    }
    // Sorting needs the new rows_, the emptied cache and the resolved columns, so it comes after
    // all of them.
    resort();
    if (rows_ > 0 && !columns_.empty())
        emit dataChanged(index(0, 0), index(rows_ - 1, ColumnCount() - 1));
    if (rows_ > 0)
        emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
    emit RowsReset();
    emit CurrentRowMoved();
}

int TDBGridModel::QueryRow(int row) const
{
    // An empty order means the query's own order, where both numberings agree. Sorted, order_
    // leads from view to query and rank_ back: with order_ {2, 0, 1} view row 0 shows query row 2,
    // and rank_ is {1, 2, 0}.
    if (order_.empty())
        return row;
    return row >= 0 && static_cast<size_t>(row) < order_.size() ? order_[static_cast<size_t>(row)]
                                                                : -1;
}

int TDBGridModel::DisplayRow(int queryRow) const
{
    if (order_.empty())
        return queryRow;
    return queryRow >= 0 && static_cast<size_t>(queryRow) < rank_.size()
               ? rank_[static_cast<size_t>(queryRow)]
               : -1;
}

const TDBGridModel::Row* TDBGridModel::rowAt(int queryRow) const
{
    // Returns the cached row, reading it first if its slot is empty. A null result means out of
    // range, a failed read or a row that could not be visited; in the last two cases the slot
    // stays empty, so the next request tries again.
    if (queryRow < 0 || static_cast<size_t>(queryRow) >= cache_.size())
        return nullptr;
    auto& slot = cache_[static_cast<size_t>(queryRow)];
    if (slot)
        return slot.get();
    auto row = std::make_unique<Row>();
    row->reserve(fields_.size());
    bool visited = false;
    try {
        visited = DataSource()->PeekRow(queryRow, [&] {
            for (const ora::TOraField* f : fields_)
                row->push_back(f->Value());
        });
    } catch (const ora::EDatabaseError& e) {
        // a failing calculation: reported once per opening, the row shows empty
        if (!failed_) {
            failed_ = true;
            ReportError(e.message());
        }
        return nullptr;
    }
    if (!visited) {
        stale_ = true;  // read when the edit is over
        return nullptr;
    }
    ++rowsRead_;
    // Stored only after all fields were read, so a cached row is never partly filled.
    slot = std::move(row);
    return slot.get();
}

QVariant TDBGridModel::valueAt(int queryRow, int fieldIdx) const
{
    // Also the guard for its callers: a column without a field arrives as -1, and a closed query
    // yields null before the data source is touched.
    if (fieldIdx < 0 || static_cast<size_t>(fieldIdx) >= fields_.size() || !Active())
        return {};
    // the row being edited from the edit buffer; every other row (the current one in browse state
    // too, so that it is there when an edit starts) from what was read
    if (queryRow == DataSource()->CurrentRow() && DataSource()->Editing()) {
        try {
            return fields_[static_cast<size_t>(fieldIdx)]->Value();
        } catch (const ora::EDatabaseError& e) {
            // Shares the flag with rowAt, so a calculation failing in both places gives one
            // message until the next rebuild.
            if (!failed_) {
                failed_ = true;
                ReportError(e.message());
            }
            return {};
        }
    }
    const Row* r = rowAt(queryRow);
    return r && static_cast<size_t>(fieldIdx) < r->size() ? (*r)[static_cast<size_t>(fieldIdx)]
                                                          : QVariant();
}

QVariant TDBGridModel::Value(int row, int column)
{
    if (column < 0 || static_cast<size_t>(column) >= columnField_.size())
        return {};
    return valueAt(QueryRow(row), columnField_[static_cast<size_t>(column)]);
}

QVariant TDBGridModel::FieldValue(int row, const QString& fieldName)
{
    return valueAt(QueryRow(row), fieldIndex(fieldName));
}

TGridCell TDBGridModel::Cell(int row, int column)
{
    // ColumnDef and Field are pointers and the cell keeps a link to the model, so a cell is meant
    // for immediate use and not for keeping across a change of columns. A column out of range
    // leaves them unset.
    TGridCell cell;
    cell.Row = row;
    cell.Column = column;
    cell.model_ = this;
    cell.queryRow_ = QueryRow(row);
    if (column >= 0 && column < ColumnCount()) {
        cell.ColumnDef = &Column(column);
        cell.Field = ColumnField(column);
        cell.Value = Value(row, column);
        cell.Text = cell.Field ? cellText(cell.Value, cell.Field->GetDataType()) : QString();
    }
    cell.Current = Active() && cell.queryRow_ == DataSource()->CurrentRow();
    return cell;
}

// ---- sorting -----------------------------------------------------------------------------------

void TDBGridModel::resort()
{
    order_.clear();
    rank_.clear();
    if (sortColumn_ < 0)
        return;
    const ora::TOraField* f = ColumnField(sortColumn_);
    // Outside browse state, or with no rows, the query's order is shown but the sort column is
    // remembered, so a later rebuild can sort again. The sort is forgotten only when its column
    // has no field.
    if (!f || rows_ == 0 || !DataSource() || DataSource()->State() != DataSetState::Browse) {
        if (!f)
            sortColumn_ = -1;
        return;
    }
    const int fi = columnField_[static_cast<size_t>(sortColumn_)];
    // Values already cached are used as they are; only the other rows are visited, and for them
    // just the sort field is read. Those visits do not fill the cache.
    std::vector<QVariant> values(static_cast<size_t>(rows_));
    std::vector<int> unread;
    for (int r = 0; r < rows_; ++r) {
        if (const auto& cached = cache_[static_cast<size_t>(r)])
            values[static_cast<size_t>(r)] = (*cached)[static_cast<size_t>(fi)];
        else
            unread.push_back(r);
    }
    DataSource()->PeekRows(unread, [&](int r) {
        values[static_cast<size_t>(r)] = fields_[static_cast<size_t>(fi)]->Value();
    });
    QCollator collator{QLocale(QLocale::Czech, QLocale::CzechRepublic)};
    order_ = SortedRows(values, f->GetDataType(), sortOrder_ == Qt::DescendingOrder, collator);
    rank_ = InverseOrder(order_);
}

bool TDBGridModel::SortBy(int column, Qt::SortOrder order)
{
    if (!ColumnField(column) || !DataSource() || DataSource()->Editing())
        return false;
    TCountGuard change(changing_);
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken after the signal, since a view may create persistent indexes in answer to it. Their
    // rows are turned into query rows under the old order, before resort replaces it.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> queryRows;
    for (const QModelIndex& i : before)
        queryRows.push_back(QueryRow(i.row()));
    sortColumn_ = column;
    sortOrder_ = order;
    resort();
    QModelIndexList after;
    for (int k = 0; k < before.size(); ++k) {
        // The same query row is looked up in the new order: an index on query row 2 moves to view
        // row 0 when order_ becomes {2, 0, 1}. This keeps the current cell and the selection on
        // their records.
        const int d = DisplayRow(queryRows[static_cast<size_t>(k)]);
        after << (d >= 0 ? index(d, before[k].column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return true;
}

void TDBGridModel::ClearSort()
{
    if (sortColumn_ < 0)
        return;
    TCountGuard change(changing_);
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    // QueryRow has to be asked while the old order still stands; once it is cleared, view row and
    // query row are the same number.
    for (const QModelIndex& i : before)
        after << index(QueryRow(i.row()), i.column());
    sortColumn_ = -1;
    order_.clear();
    rank_.clear();
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// ---- the model's interface ---------------------------------------------------------------------

int TDBGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int TDBGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount();
}

QVariant TDBGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= ColumnCount())
        return {};
    const ora::TOraField* f = ColumnField(index.column());
    switch (role) {
    case Qt::DisplayRole:
    // Editing starts from the same text as is displayed; setData relies on this to recognise an
    // unchanged value.
    case Qt::EditRole:
        if (!f)
            return QString();
        return cellText(
            valueAt(QueryRow(index.row()), columnField_[static_cast<size_t>(index.column())]),
            f->GetDataType());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(
            Qt::AlignVCenter | (f && isNumeric(f->GetDataType()) ? Qt::AlignRight : Qt::AlignLeft));
    default:
        return {};
    }
}

QVariant TDBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= ColumnCount())
            return {};
        if (role == Qt::DisplayRole)
            return ColumnTitle(section);
        if (role == Qt::FontRole && Column(section).TitleBold) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    }
    // Only the current row carries a mark. The others return an empty string, which keeps row
    // numbers out of the indicator.
    if (role != Qt::DisplayRole || !Active() || QueryRow(section) != DataSource()->CurrentRow())
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    // the row indicator
    switch (DataSource()->State()) {
    case DataSetState::Edit:
        return QStringLiteral("I");
    case DataSetState::Insert:
        return QStringLiteral("*");
    default:
        return QString(QChar(0x25B6));
    }
}

Qt::ItemFlags TDBGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const ora::TOraField* f = ColumnField(index.column());
    // Every condition must hold: the grid allows editing, the field and the column are both
    // writable, the field is not calculated and the source can be modified. setData checks these
    // flags again before writing.
    if (editable_ && f && !f->ReadOnly() && !f->Calculated() && !Column(index.column()).ReadOnly
        && DataSource() && DataSource()->CanModify())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TDBGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    TDataSource* ds = DataSource();
    ora::TOraField* f = ColumnField(index.column());
    const int queryRow = QueryRow(index.row());
    try {
        // Only one row can be in edit, so another row's pending edit is posted before the query
        // moves. If that post fails, the query stays where it is and the new value is refused.
        if (queryRow != ds->CurrentRow()) {
            if (ds->Editing() && !ds->TryPost())
                return false;
            ds->MoveTo(queryRow);
        }
        if (!ds->Editing()) {
            // Compared before Edit is called, so opening and closing a cell editor does not put
            // the row into edit state.
            if (data(index, Qt::EditRole) == value)
                return true;  // nothing typed: the row stays unmodified
            ds->Edit();
        }
        f->SetValue(value.toString());
    } catch (const ora::EDatabaseError& e) {
        ReportError(e.message());
        return false;
    }
    ds->FieldChanged(f, this);
    rowChanged(ds->CurrentRow());
    return true;
}

// ---- what the data source tells ----------------------------------------------------------------

void TDBGridModel::rowChanged(int queryRow)
{
    if (queryRow < 0 || static_cast<size_t>(queryRow) >= cache_.size())
        return;
    // Takes a query row, and ignores -1 or a row past the cache. Emptying the slot comes before
    // the signal, because the view may read the row again while handling it.
    cache_[static_cast<size_t>(queryRow)].reset();
    const int d = DisplayRow(queryRow);
    if (d < 0 || d >= rows_)
        return;
    if (ColumnCount() > 0)
        emit dataChanged(index(d, 0), index(d, ColumnCount() - 1));
    emit headerDataChanged(Qt::Vertical, d, d);
}

// Opening or closing replaces the fields, so the model is always reset.
void TDBGridModel::ActiveChanged() { rebuild(true); }

void TDBGridModel::DataSetChanged() { rebuild(false); }

void TDBGridModel::BeforeRefresh() { emit AboutToRefresh(); }

void TDBGridModel::RowInserted(int row)
{
    TCountGuard change(changing_);
    const int before = rows_;
    int at = row;
    // In a sorted view the new row takes the view place of the row it pushes down, or the end if
    // it is the last. With order_ {2, 0, 1}, inserting query row 1 gives view row 2. The rows are
    // not sorted again here, so the new row stays where it was put.
    if (!order_.empty())
        at = row < before ? rank_[static_cast<size_t>(row)] : before;
    beginInsertRows({}, at, at);
    cache_.insert(cache_.begin() + std::clamp(row, 0, static_cast<int>(cache_.size())), nullptr);
    if (!order_.empty()) {
        InsertIntoOrder(order_, row, at);
        rank_ = InverseOrder(order_);
    }
    rows_ = before + 1;
    endInsertRows();
    lastCurrent_ = DataSource() ? DataSource()->CurrentRow() : -1;
    emit CurrentRowMoved();
}

void TDBGridModel::RowRemoved(int row)
{
    // The view place must be found before the order is changed. A row the model does not know
    // leads to a full comparison with the source instead of a single removal.
    const int d = DisplayRow(row);
    if (d < 0 || d >= rows_) {
        rebuild(false);
        return;
    }
    TCountGuard change(changing_);
    beginRemoveRows({}, d, d);
    if (static_cast<size_t>(row) < cache_.size())
        cache_.erase(cache_.begin() + row);
    if (!order_.empty()) {
        RemoveFromOrder(order_, row);
        rank_ = InverseOrder(order_);
    }
    --rows_;
    endRemoveRows();
    lastCurrent_ = DataSource() ? DataSource()->CurrentRow() : -1;
    emit CurrentRowMoved();
}

void TDBGridModel::RecordChanged(ora::TOraField*)
{
    // calculated fields may follow any field: the whole row is read again
    rowChanged(DataSource() ? DataSource()->CurrentRow() : -1);
}

void TDBGridModel::DataSetScrolled()
{
    // The row just left is read again as well as the one arrived at, since both change their
    // indicator and the former may have been edited. When the position is unchanged the row is
    // announced once.
    const int previous = lastCurrent_;
    lastCurrent_ = DataSource() ? DataSource()->CurrentRow() : -1;
    if (previous != lastCurrent_)
        rowChanged(previous);
    rowChanged(lastCurrent_);
    emit CurrentRowMoved();
}

void TDBGridModel::EditingChanged()
{
    rowChanged(DataSource() ? DataSource()->CurrentRow() : -1);
    // Rows that could not be read during the edit were painted empty; now that they can be
    // visited, all cells are announced so that the view asks for them again.
    if (stale_ && DataSource() && !DataSource()->Editing()) {
        stale_ = false;
        if (rows_ > 0 && ColumnCount() > 0)
            emit dataChanged(index(0, 0), index(rows_ - 1, ColumnCount() - 1));
    }
    emit EditingStateChanged();
}

}  // namespace ui
