#pragma once
// Window routines for data grids and bound controls: the look of an owner-drawn cell, a form sized
// to its grid, the value of a bound edit and the length limit of a bound memo.

#include <QColor>
#include <QString>
#include <Qt>

class QWidget;

namespace ora {
class TOraField;
}

namespace ui {
class TDBEdit;
class TDBGrid;
class TGridCell;
struct TCellStyle;
}  // namespace ui

namespace lumo {

// The font of the rule lines ("-----...") that reports show in grids.
inline constexpr char16_t kRuleLineFont[] = u"Courier New CE";

// How an owner-drawn cell looks.
struct TGridCellLook {
    QColor text;
    QColor back;
    QString fontFamily;  // empty: the grid's font
    Qt::Alignment alignment;
};

// The look of a cell showing ValueText: the text in TextColor (white on a black background); a
// selected cell of the focused grid white on navy; a value that begins with "-----" in the rule
// font on the window colour, any other on BackColor; aligned as the field is, at the top.
TGridCellLook GridCellLook(const QString& valueText, const QColor& textColor,
                           const QColor& backColor, bool selectedAndFocused,
                           Qt::Alignment fieldAlignment, const QColor& windowColor);
// A field's alignment: numbers right, everything else left.
Qt::Alignment FieldAlignment(const ora::TOraField* field);

// Draws one cell of the grid (from its OnDrawColumnCell) by GridCellLook.
void DrawGridCell(const ui::TDBGrid& grid, const ui::TGridCell& cell, ui::TCellStyle& style,
                  const QColor& textColor, const QColor& backColor);

// The form's width becomes FittedFormWidth of the screen, MinWidth and the grid's column widths; a
// form whose right edge then lies beyond the screen is centred horizontally.
void FitFormToGrid(QWidget& form, const ui::TDBGrid& grid, int minWidth);

// The bound field's value as text while the edit's query is open; empty otherwise.
QString DBEditValue(const ui::TDBEdit& edit);

// A bound memo without a length limit, bound to a text field, takes the field's size as its limit.
// Any other control is left as it is.
void FitMemoMaxLength(QWidget* control);

}  // namespace lumo
