#pragma once
// The base form of the program's windows and the program's grids.
//
// TQuorelForm: zoom and placement on the desktop when the form is created, the per-user column
// layouts of its grids loaded then and stored when it closes, and a minimise of any form
// minimising the whole application. A subclass builds its components in its constructor and calls
// FormCreated() at the end of it (a form that does not is treated as created when it is first
// polished or shown).
//
// TDBGrid, TCRDBGrid and TStringGrid are the program's grids under their parents' names, in the
// global namespace like the program's TOraQuery, so that forms declare them as they declare the
// platform's. The data grids keep their columns per user (_GridLayout.h); a double-click on the
// top-left corner deletes the stored layout. Qt object names are the components' names: the keys
// and the lists of excluded grids and forms use them.

#include "foundation/forms/_GridLayout.h"
#include "foundation/session/_OraQuery.h"

#include "platform/ui/DBGrid.h"

#include <QDialog>
#include <QPoint>
#include <QTableWidget>

#include <functional>

class QMenu;

namespace lumo {

class TQuorelForm : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int MyMenuZoomCount MEMBER MyMenuZoomCount)
    Q_PROPERTY(int MyFormZoomCount MEMBER MyFormZoomCount)
public:
    explicit TQuorelForm(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~TQuorelForm() override;

    // The zoom step count last applied to the form's menu and to the form.
    int MyMenuZoomCount = 0;
    int MyFormZoomCount = 0;
    // True until the form's first activation.
    bool FirstActivate = true;
    // The form's window menu (none in this program).
    QMenu* ListMDIChild = nullptr;

    // The creation steps that need the form's components: the user's zoom, the placement on the
    // desktop and, for a signed-in user and a form that is not excluded, the grids' stored layouts.
    // A form created before the sign-in takes the user's zoom and layouts when it is first shown
    // after it. Runs once.
    void FormCreated();
    bool Created() const { return created_; }

    // Writes and stores the layouts of the form's grids (the string grids' column widths too).
    // ResetApplied makes the data grids apply their layouts again at the next opening.
    void SaveFormGridLayouts(bool resetApplied);
    // The user's zoom, with the form's updates held back meanwhile.
    void MyZoomForm();

    // The form's grids (not those of a form inside it).
    template <class Grid>
    QList<Grid*> FormGrids() const;

public slots:
    // Closing a form by its result (OK, Cancel) closes it as the close button does: the layouts are
    // stored first.
    void done(int result) override;

protected:
    bool event(QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void userSteps();

    bool created_ = false;
    bool userStepsDone_ = false;
    bool minimizing_ = false;
};

// The form a widget belongs to: its nearest TQuorelForm, else its window; none for a widget
// without a parent.
QWidget* OwnerForm(const QWidget* widget);

// The program's services that the toolkit and the query class call: the toolkit's error reporter
// (the program's message function), the query's grid hooks and the store of the zoom count. Set
// once, when the first form or grid is made.
void EnsureFormServices();

// What the program's two data grids share: the toolkit's grid with a per-user column layout
// (TGridLayoutState of the grid's kind), the title click and column move that the layout follows,
// and the corner double-click that deletes the stored layout.
class TLayoutDataGrid : public ui::TDBGrid, public TLayoutGrid {
    Q_OBJECT
public:
    TLayoutDataGrid(QWidget* parent, LayoutGridKind kind);
    ~TLayoutDataGrid() override;

    TGridLayoutState& Layout() { return layout_; }
    const TGridLayoutState& Layout() const { return layout_; }

    // TLayoutGrid
    QString LayoutGridName() const override;
    QString LayoutFormName() const override;
    bool LayoutHasWindow() const override;
    bool LayoutShowing() const override;
    bool LayoutDataBrowsing() const override;
    int LayoutColumnCount() const override;
    QString LayoutColumnField(int column) const override;
    QString LayoutColumnTitle(int column) const override;
    int LayoutColumnWidth(int column) const override;
    void LayoutSetColumnWidth(int column, int width) override;
    void LayoutMoveColumn(int from, int to) override;
    void LayoutHideColumn(int column) override;

protected:
    void TitleClick(int column) override;
    void ColumnMoved(int from, int to) override;
    void TopLeftDblClick() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The user moved or resized a column with the pressed mouse.
    void NoteGesture() { gesture_ = true; }
    // True once per opening of the grid's query (also for a query open before the grid knew it).
    bool NewlyOpened();

    TGridLayoutState layout_;

private:
    bool wasActive_ = false;
    bool gesture_ = false;
};

}  // namespace lumo

// The program's data grid: the toolkit's grid with the per-user column layout.
class TDBGrid : public lumo::TLayoutDataGrid {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);
    ~TDBGrid() override;

    // The grid's name, "~" and a field name: rows may be dragged, and a press remembers the value
    // of that field in FDiteDD (-1 until then). Empty: no dragging.
    QString PovolDragDrop;
    int FDiteDD = -1;
    // Raised after the user changed column widths; ColResize unless the form sets another.
    std::function<void(QObject* sender)> FColResize;
    // Takes the user's new column widths into the layout (while the grid shows and has one).
    void ColResize(QObject* sender);

    // The query showing in the grid opens or closes (the program's TOraQuery calls these).
    void QueryBeforeOpen();
    void QueryBeforeClose();

protected:
    void UpdateScrollBar() override;
    void ColWidthsChanged() override;
    void DrawColumnCell(const ui::TGridCell& cell, ui::TCellStyle& style) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void bindQuery();
    void startRowDrag();

    QPoint dragStart_;
    bool dragArmed_ = false;
};

// The program's other data grid (the data-access pack's grid in the original): the same layout
// kept a little differently, the last mouse-down position, and the test whether only the current
// row is selected.
class TCRDBGrid : public lumo::TLayoutDataGrid {
    Q_OBJECT
public:
    explicit TCRDBGrid(QWidget* parent = nullptr);
    ~TCRDBGrid() override;

    int mouseDownX() const { return FmouseDownX; }
    int mouseDownY() const { return FmouseDownY; }
    // False without a dataset or a current row; with rows selected, true only when the one
    // selected row is the current one; with none selected, true.
    bool CurrentRowSelected() const;

protected:
    void UpdateScrollBar() override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    int FmouseDownX = 0;
    int FmouseDownY = 0;
};

// The program's string grid: its column widths are stored per user when its form closes.
class TStringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget* parent = nullptr);
    TStringGrid(int rows, int columns, QWidget* parent = nullptr);

    // When set, the column widths are not stored.
    bool ZrusilRoleDataDB = false;

    // Moves a column (its cells, title and width) or a row to another place; the others close up.
    void MoveColumn(int fromIndex, int toIndex);
    void MoveRow(int fromIndex, int toIndex);
    // The column widths as decimal numbers joined by ";".
    QString ColumnWidthsText() const;

protected:
    void resizeEvent(QResizeEvent* e) override;
};

namespace lumo {

template <class Grid>
QList<Grid*> TQuorelForm::FormGrids() const
{
    QList<Grid*> own;
    for (Grid* g : findChildren<Grid*>())
        if (OwnerForm(g) == this)
            own << g;
    return own;
}

}  // namespace lumo
