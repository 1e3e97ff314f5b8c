/*
 * Ties windows and grids to the saved layouts, the zoom and the queries that feed them. A form
 * runs its creation steps once, when it is polished or when FormCreated is called, and its user
 * steps once a user id is known; closing it through done stores the grid layouts. A data grid
 * passes column moves, resizes, title clicks and openings of its data to its layout object, which
 * works back on the grid through the Layout methods. Some layout work is posted to the event loop,
 * so it runs after the current event is finished.
 */
#include "foundation/forms/_class.h"

#include "foundation/forms/_RoleData.h"
#include "foundation/messages/_Message.h"
#include "foundation/util/_PROC_text.h"
#include "foundation/util/_PROC_ui.h"

#include "platform/ui/ErrorReport.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>

#include <exception>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

// One minimise spreads to every window once.
bool gMinimizingApplication = false;

// Stricter than active below: a data set that is being edited or inserted into does not count.
bool browsing(const ui::TDBGrid& grid)
{
    const ui::TDataSource* ds = grid.DataSource();
    return ds && ds->DataSet() && ds->State() == ora::DataSetState::Browse;
}

bool active(const ui::TDBGrid& grid)
{
    const ui::TDataSource* ds = grid.DataSource();
    return ds && ds->Active();
}

QString ownerFormName(const QWidget& grid)
{
    const QWidget* form = OwnerForm(&grid);
    return form ? form->objectName() : QString();
}

}  // namespace

// The search starts at the parent, so a form is not its own owner. The nearest TQuorelForm wins,
// which matters for a form embedded in another window; without one the top-level window is taken,
// and a widget without a parent has no owner.
QWidget* OwnerForm(const QWidget* widget)
{
    if (!widget || !widget->parentWidget())
        return nullptr;
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
        if (auto* form = qobject_cast<TQuorelForm*>(w))
            return form;
    return widget->window();
}

void EnsureFormServices()
{
    static bool done = false;
    if (done)
        return;
    // Set before the services are installed, so a call arriving during the installation returns at
    // once.
    done = true;
    ui::SetErrorReporter([](const QString& message) { ShowMessageBox(message); });
    TQueryGridHooks& hooks = QueryGridHooks();
    // The two hooks are set as a pair and only when neither is present, so a hook installed
    // earlier stays in force. The zoom store below follows the same rule.
    if (!hooks.BeforeOpen && !hooks.BeforeClose) {
        hooks.BeforeOpen = [](::TDBGrid& grid) { grid.QueryBeforeOpen(); };
        hooks.BeforeClose = [](::TDBGrid& grid) { grid.QueryBeforeClose(); };
    }
    const TZoomCountStore& zoom = ZoomCountStore();
    if (!zoom.read && !zoom.write)
        InstallZoomCountStore();
}

// --- the base form -------------------------------------------------------------------------------

TQuorelForm::TQuorelForm(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    EnsureFormServices();
}

TQuorelForm::~TQuorelForm() = default;

void TQuorelForm::MyZoomForm()
{
    // This also runs from event handling, and Qt does not support exceptions passing through its
    // event loop, so the error ends here in a message.
    try {
        lumo::MyZoomForm(*this);
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromUtf8(e.what()) + u" (MyZoomForm)"_s);
    }
}

void TQuorelForm::FormCreated()
{
    if (created_)
        return;
    // Set before the steps, so that a polish event or another call arriving while they run does
    // not start them a second time.
    created_ = true;
    MyZoomForm();
    KeepFormOnDesktop(*this);
    userSteps();
}

void TQuorelForm::userSteps()
{
    // Without a user id the done flag stays false, and the next show event tries again. That is
    // how a form made before the sign-in gets its layouts later.
    if (userStepsDone_ || !RoleDataUserId())
        return;
    userStepsDone_ = true;
    // A form made before the sign-in gets the user's zoom now.
    MyZoomForm();
    // An excluded form has already had its zoom and is marked as done; only the grid steps are
    // left out for it.
    if (IsFormExcluded(objectName()))
        return;
    for (TLayoutDataGrid* g : FormGrids<TLayoutDataGrid>())
        g->Layout().FormCreated();
    for (::TStringGrid* g : FormGrids<::TStringGrid>())
        g->ZrusilRoleDataDB = false;
}

void TQuorelForm::SaveFormGridLayouts(bool resetApplied)
{
    // The data grids' layouts are told of the closing even without a user id. The check below
    // guards only the string grids, which are written from here.
    for (TLayoutDataGrid* g : FormGrids<TLayoutDataGrid>())
        g->Layout().FormClosing(resetApplied);
    const std::optional<qint64> id = RoleDataUserId();
    if (!id)
        return;
    for (::TStringGrid* g : FormGrids<::TStringGrid>()) {
        // a grid without a name or columns has nothing to keep
        if (g->ZrusilRoleDataDB || g->objectName().isEmpty() || g->columnCount() == 0)
            continue;
        // The key is resolved for writing, so the widths go to the workstation's own row, as a
        // text such as "80;120;64".
        UlozRoleData(g->ColumnWidthsText(), RoleDataKey(g->objectName(), *id, true), 2);
    }
}

void TQuorelForm::done(int result)
{
    // Saved before the base class hides the dialog and announces the result, since listeners may
    // then delete the form. Accepting, rejecting and closing a visible dialog all come through
    // done.
    SaveFormGridLayouts(false);
    QDialog::done(result);
}

bool TQuorelForm::event(QEvent* e)
{
    // Handled before the base class, so the zoom and position are settled before the form appears.
    // Qt sends Polish before the first show, and the userSteps call at Show is then without effect
    // unless the user id was still unknown.
    if (e->type() == QEvent::Polish && !created_)
        FormCreated();
    if (e->type() == QEvent::Show)
        userSteps();
    const bool handled = QDialog::event(e);
    // Cleared after the base class has handled the event, so code running during the first
    // activation still finds the old value.
    if (e->type() == QEvent::WindowActivate)
        FirstActivate = false;
    return handled;
}

void TQuorelForm::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    // Minimising the other windows sends each of them this same event; the flag keeps those forms
    // from starting a round of their own.
    if (e->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized)
        || gMinimizingApplication)
        return;
    // A minimise of one window is a minimise of the whole application.
    gMinimizingApplication = true;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        // Only ordinary windows and dialogs are minimised. Popups, tool windows and hidden windows
        // are passed over.
        if (w != this && w->isVisible() && !w->isMinimized()
            && (type == Qt::Window || type == Qt::Dialog))
            w->showMinimized();
    }
    gMinimizingApplication = false;
}

}  // namespace lumo

// --- the data grids ------------------------------------------------------------------------------

namespace lumo {

TLayoutDataGrid::TLayoutDataGrid(QWidget* parent, LayoutGridKind kind)
    : ui::TDBGrid(parent), layout_(*this, kind)
{
    EnsureFormServices();
    // The filter sits on the header's viewport because that is the widget that receives the mouse
    // events, not the header itself.
    horizontalHeader()->viewport()->installEventFilter(this);
}

TLayoutDataGrid::~TLayoutDataGrid() = default;

// True once for each change from closed to open, and the call itself uses the change up. For the
// states closed, open, open, closed, open it gives false, true, false, false, true, so a second
// call in the same update would miss the opening.
bool TLayoutDataGrid::NewlyOpened()
{
    const bool open = active(*this);
    const bool opened = open && !wasActive_;
    wasActive_ = open;
    return opened;
}

void TLayoutDataGrid::TitleClick(int column)
{
    // The layout is asked first and can swallow the click, in which case the base class never sees
    // it.
    if (layout_.TitleClicked())
        ui::TDBGrid::TitleClick(column);
}

void TLayoutDataGrid::ColumnMoved(int from, int to)
{
    NoteGesture();
    ui::TDBGrid::ColumnMoved(from, to);
    layout_.UserMovedColumn();
}

void TLayoutDataGrid::TopLeftDblClick() { layout_.Delete(); }

bool TLayoutDataGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == horizontalHeader()->viewport()) {
        // The original grids see a title click at the end of every move or resize of a column,
        // and their layout code swallows it (TitleClicked). Qt's header sends none; the end of
        // such a gesture is played as that click once the mouse is released (the move itself
        // lands while the release is handled), or at the latest when the header is pressed again.
        const auto endGesture = [this] {
            // The flag is cleared before the click is played, so when a new press comes ahead of
            // the posted call, the latter finds nothing left to do.
            if (gesture_) {
                gesture_ = false;
                layout_.TitleClicked();
            }
        };
        if (event->type() == QEvent::MouseButtonPress)
            endGesture();
        else if (event->type() == QEvent::MouseButtonRelease)
            QTimer::singleShot(0, this, endGesture);
    }
    return ui::TDBGrid::eventFilter(watched, event);
}

QString TLayoutDataGrid::LayoutGridName() const { return objectName(); }
QString TLayoutDataGrid::LayoutFormName() const { return ownerFormName(*this); }
// True once Qt has created the widget's window, which may be before it is visible; LayoutShowing
// asks for visibility.
bool TLayoutDataGrid::LayoutHasWindow() const { return testAttribute(Qt::WA_WState_Created); }
bool TLayoutDataGrid::LayoutShowing() const { return isVisible(); }
bool TLayoutDataGrid::LayoutDataBrowsing() const { return browsing(*this); }
int TLayoutDataGrid::LayoutColumnCount() const { return ColumnCount(); }
QString TLayoutDataGrid::LayoutColumnField(int column) const { return Column(column).FieldName; }
QString TLayoutDataGrid::LayoutColumnTitle(int column) const { return ColumnTitle(column); }
int TLayoutDataGrid::LayoutColumnWidth(int column) const { return ColumnWidth(column); }
void TLayoutDataGrid::LayoutSetColumnWidth(int column, int width) { SetColumnWidth(column, width); }
void TLayoutDataGrid::LayoutMoveColumn(int from, int to) { MoveColumn(from, to); }
void TLayoutDataGrid::LayoutHideColumn(int column) { SetColumnVisible(column, false); }

}  // namespace lumo

TDBGrid::TDBGrid(QWidget* parent) : lumo::TLayoutDataGrid(parent, lumo::LayoutGridKind::DBGrid)
{
    // The default handler leads to the layout through ColResize. It can be replaced or emptied,
    // and ColWidthsChanged tests it before the call.
    FColResize = [this](QObject* sender) { ColResize(sender); };
    QFont titles = horizontalHeader()->font();
    titles.setPointSize(lumo::ZoomPixels(8));
    horizontalHeader()->setFont(titles);
}

TDBGrid::~TDBGrid() = default;

void TDBGrid::ColResize(QObject*) { layout_.UserResizedColumns(); }

void TDBGrid::QueryBeforeOpen() { layout_.QueryOpening(); }
void TDBGrid::QueryBeforeClose() { layout_.QueryClosing(); }

void TDBGrid::bindQuery()
{
    auto* q = dynamic_cast<::TOraQuery*>(DataSet());
    // The first grid to reach the query stays its parent, so a second grid on the same query does
    // not take it over. The cast gives null without a query of this type, and nothing is bound.
    if (q && !q->ParentDBGrid())
        q->SetParentDBGrid(this, this);
}

void TDBGrid::UpdateScrollBar()
{
    lumo::TLayoutDataGrid::UpdateScrollBar();
    bindQuery();
    // The query is bound before this check, and OpenData is read after QueryOpening, so a request
    // raised in that call is served in the same pass.
    if (NewlyOpened())
        layout_.QueryOpening();
    if (layout_.OpenData) {
        // Cleared before the call is posted, so further updates do not queue another Apply for the
        // same request. The window is tested only when the call runs, and Qt drops the call if the
        // grid is destroyed first.
        layout_.OpenData = false;
        QTimer::singleShot(0, this, [this] {
            if (LayoutHasWindow())
                layout_.Apply(true);
        });
    }
}

void TDBGrid::showEvent(QShowEvent* e)
{
    lumo::TLayoutDataGrid::showEvent(e);
    // data opened while the grid had no window is laid out once it has one
    if (!layout_.FUpravenySloupce && LayoutDataBrowsing())
        QTimer::singleShot(0, this, [this] { layout_.Apply(false); });
}

void TDBGrid::ColWidthsChanged()
{
    // The gesture is noted first, then the base class handles the new widths, and the resize
    // handler comes last, so it finds the base class already up to date.
    NoteGesture();
    lumo::TLayoutDataGrid::ColWidthsChanged();
    if (FColResize)
        FColResize(this);
}

void TDBGrid::DrawColumnCell(const ui::TGridCell& cell, ui::TCellStyle& style)
{
    lumo::TLayoutDataGrid::DrawColumnCell(cell, style);
    const int titleSize = lumo::ZoomPixels(8);
    // The zoom can change after the constructor set the font, so the size is compared at each cell
    // drawn. The comparison matters: setting the font every time would have the header updated
    // again and again during painting.
    if (horizontalHeader()->font().pointSize() != titleSize) {
        QFont titles = horizontalHeader()->font();
        titles.setPointSize(titleSize);
        horizontalHeader()->setFont(titles);
    }
    bindQuery();
}

void TDBGrid::mousePressEvent(QMouseEvent* e)
{
    // The event's position is in viewport coordinates and is mapped to the grid's before the
    // comparison with 20. dragStart_ stays in viewport coordinates, because mouseMoveEvent
    // subtracts it from positions of that kind.
    dragArmed_ = !PovolDragDrop.isEmpty() && e->button() == Qt::LeftButton
                 && viewport()->mapTo(this, e->position().toPoint()).y() > 20;
    dragStart_ = e->position().toPoint();
    lumo::TLayoutDataGrid::mousePressEvent(e);
    // The base class has handled the press by now, so the field is read from the row that is
    // current after it. Part 1 of PovolDragDrop must match this grid's name, ignoring case, and
    // part 2 names the field to read.
    const QString gridName = lumo::SplitField(PovolDragDrop, 1, u'~');
    if (!PovolDragDrop.isEmpty() && !objectName().isEmpty()
        && gridName.compare(objectName(), Qt::CaseInsensitive) == 0) {
        const QString field = lumo::SplitField(PovolDragDrop, 2, u'~');
        // Stays -1 when the query is closed, the field is unknown or its text is no whole number:
        // "57" gives 57, "57a" gives -1. If the grid's name does not match, the earlier value is
        // left alone.
        FDiteDD = -1;
        if (ora::TOraQuery* q = DataSet(); q && q->Active()) {
            if (const ora::TOraField* f = q->FindField(field)) {
                bool ok = false;
                const int v = f->AsString().trimmed().toInt(&ok, 10);
                FDiteDD = ok ? v : -1;
            }
        }
    }
}

void TDBGrid::mouseMoveEvent(QMouseEvent* e)
{
    // The distance is the sum of both directions: 6 pixels right and 5 down make 11, which starts
    // a drag when the platform's distance is 10. A shorter move goes on to the base class as
    // usual.
    if (dragArmed_ && (e->buttons() & Qt::LeftButton)
        && (e->position().toPoint() - dragStart_).manhattanLength()
               >= QApplication::startDragDistance()) {
        // Disarmed before the drag starts, because exec runs an event loop of its own and must not
        // lead to a second drag.
        dragArmed_ = false;
        startRowDrag();
        return;
    }
    lumo::TLayoutDataGrid::mouseMoveEvent(e);
}

void TDBGrid::startRowDrag()
{
    // Qt takes over both objects: the drag owns the data and is deleted by Qt once the drag is
    // over, so neither is deleted here. For grid "Rows" and value 57 the payload is "Rows~57".
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    // the grid and the row's value, for the window the row is dropped on
    data->setData(u"application/x-lumo-grid-row"_s,
                  (objectName() + u'~' + QString::number(FDiteDD)).toUtf8());
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction | Qt::CopyAction);
}

TCRDBGrid::TCRDBGrid(QWidget* parent)
    : lumo::TLayoutDataGrid(parent, lumo::LayoutGridKind::CRDBGrid)
{}

TCRDBGrid::~TCRDBGrid() = default;

bool TCRDBGrid::CurrentRowSelected() const
{
    const ui::TDataSource* ds = DataSource();
    if (!ds || !ds->DataSet())
        return false;
    const int current = CurrentRow();
    // Besides a closed source, this rules out a current row at or past the row count, as with no
    // rows at all.
    if (current < 0 || !ds->Active() || ds->CurrentRow() >= ds->RowCount())
        return false;
    const int selected = SelectedCount();
    // Without any selection the current row counts as selected. With one selected row it must be
    // the current one, and with two or more the answer is false.
    if (selected == 0)
        return true;
    return selected == 1 && RowSelected(current);
}

void TCRDBGrid::UpdateScrollBar()
{
    lumo::TLayoutDataGrid::UpdateScrollBar();
    // A new opening lays the default columns out again: the layout is applied to them anew.
    if (NewlyOpened())
        layout_.FUpravenySloupce = false;
    // Requested at each update and directly, where TDBGrid waits for OpenData and posts the call.
    layout_.Apply(false);
}

void TCRDBGrid::mousePressEvent(QMouseEvent* e)
{
    // Stored in the grid's own coordinates, and before the base class runs, so handlers called
    // during the press already find the new position.
    const QPoint p = viewport()->mapTo(this, e->position().toPoint());
    FmouseDownX = p.x();
    FmouseDownY = p.y();
    lumo::TLayoutDataGrid::mousePressEvent(e);
}

// --- the string grid -----------------------------------------------------------------------------

TStringGrid::TStringGrid(QWidget* parent) : QTableWidget(parent) {}

TStringGrid::TStringGrid(int rows, int columns, QWidget* parent)
    : QTableWidget(rows, columns, parent)
{}

// toIndex is the column's place after the move. Moving column 0 of A, B, C, D to 2 removes A,
// leaving B, C, D, and inserts at 2, giving B, C, A, D; no correction for the removed column is
// needed. Equal or out-of-range indexes change nothing.
void TStringGrid::MoveColumn(int fromIndex, int toIndex)
{
    const int n = columnCount();
    if (fromIndex == toIndex || fromIndex < 0 || toIndex < 0 || fromIndex >= n || toIndex >= n)
        return;
    // The width is read and the items are taken out before the removal, because removeColumn
    // deletes the items still in the column and a new column starts with the default width. An
    // empty cell gives a null entry, which keeps the rows aligned and leaves the cell empty again.
    const int width = columnWidth(fromIndex);
    QList<QTableWidgetItem*> cells;
    for (int r = 0; r < rowCount(); ++r)
        cells << takeItem(r, fromIndex);
    QTableWidgetItem* title = takeHorizontalHeaderItem(fromIndex);
    removeColumn(fromIndex);
    insertColumn(toIndex);
    for (int r = 0; r < rowCount(); ++r)
        setItem(r, toIndex, cells.at(r));
    if (title)
        setHorizontalHeaderItem(toIndex, title);
    setColumnWidth(toIndex, width);
}

// Works as MoveColumn does, with rows: row 3 of five moved to 1 ends up at 1, and the former rows
// 1 and 2 become 2 and 3. Items, title and height are saved before the removal for the same
// reason.
void TStringGrid::MoveRow(int fromIndex, int toIndex)
{
    const int n = rowCount();
    if (fromIndex == toIndex || fromIndex < 0 || toIndex < 0 || fromIndex >= n || toIndex >= n)
        return;
    const int height = rowHeight(fromIndex);
    QList<QTableWidgetItem*> cells;
    for (int c = 0; c < columnCount(); ++c)
        cells << takeItem(fromIndex, c);
    QTableWidgetItem* title = takeVerticalHeaderItem(fromIndex);
    removeRow(fromIndex);
    insertRow(toIndex);
    for (int c = 0; c < columnCount(); ++c)
        setItem(toIndex, c, cells.at(c));
    if (title)
        setVerticalHeaderItem(toIndex, title);
    setRowHeight(toIndex, height);
}

QString TStringGrid::ColumnWidthsText() const
{
    QStringList widths;
    // The widths follow the columns' logical indexes, so a section dragged in the header does not
    // change their order. A grid without columns gives an empty text.
    for (int c = 0; c < columnCount(); ++c)
        widths << QString::number(columnWidth(c));
    return widths.join(u';');
}

void TStringGrid::resizeEvent(QResizeEvent* e)
{
    QTableWidget::resizeEvent(e);
    // Applied again at each resize, so another policy set in the meantime lasts only until the
    // next one.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}
