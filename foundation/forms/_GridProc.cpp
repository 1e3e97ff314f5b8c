/*
 * Turns the state of a grid cell, a screen or a bound control into drawing attributes, a form
 * width, a text or a length limit. Cell drawing is split in two: one function decides colours,
 * font and alignment from plain values, the other collects those values from the grid and copies
 * the decision into the style being drawn. Nothing is kept between calls, so each result depends
 * on the arguments and the present state of the widgets.
 */
#include "foundation/forms/_GridProc.h"

#include "foundation/util/_StrUtil.h"

#include "platform/db/OraField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace lumo {

TGridCellLook GridCellLook(const QString& valueText, const QColor& textColor,
                           const QColor& backColor, bool selectedAndFocused,
                           Qt::Alignment fieldAlignment, const QColor& windowColor)
{
    TGridCellLook look;
    look.text = backColor == QColor(Qt::black) ? QColor(Qt::white) : textColor;
    const bool rule = valueText.startsWith(u"-----"_s);
    if (rule)
        look.fontFamily = QString::fromUtf16(kRuleLineFont);
    if (selectedAndFocused) {
        look.text = Qt::white;
        look.back = QColor(0, 0, 128);  // navy
    } else {
        look.back = rule ? windowColor : backColor;
    }
    // Only the horizontal part of the field's alignment survives: AlignRight with AlignVCenter
    // becomes AlignRight with AlignTop.
    look.alignment = (fieldAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
    return look;
}

Qt::Alignment FieldAlignment(const ora::TOraField* field)
{
    // A cell without a field falls through to left alignment, so callers may pass null.
    if (field
        && (field->GetDataType() == ora::DataType::Integer
            || field->GetDataType() == ora::DataType::Float))
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

void DrawGridCell(const ui::TDBGrid& grid, const ui::TGridCell& cell, ui::TCellStyle& style,
                  const QColor& textColor, const QColor& backColor)
{
    const TGridCellLook look =
        GridCellLook(cell.Text, textColor, backColor, cell.Selected && grid.hasFocus(),
                     FieldAlignment(cell.Field), grid.palette().color(QPalette::Base));
    style.Foreground = look.text;
    style.Background = look.back;
    style.FontFamily = look.fontFamily;
    style.FixedPitch = !look.fontFamily.isEmpty();
    style.Alignment = look.alignment;
}

void FitFormToGrid(QWidget& form, const ui::TDBGrid& grid, int minWidth)
{
    const QScreen* screen = form.screen() ? form.screen() : QApplication::primaryScreen();
    if (!screen)
        return;
    int columns = 0;
    for (int c = 0; c < grid.ColumnCount(); ++c)
        columns += grid.ColumnWidth(c);
    const QRect area = screen->geometry();
    const int width = FittedFormWidth(area.width(), minWidth, columns);
    form.resize(width, form.height());
    // The comparison uses the width with the frame, because x() is the frame's position too. On a
    // 1920 pixel wide screen starting at 0, a form at 1500 with a 600 wide frame would end at
    // 2100, so it moves to (1920 - 600) / 2 = 660.
    if (form.x() + form.frameGeometry().width() > area.x() + area.width())
        form.move(area.x() + (area.width() - form.frameGeometry().width()) / 2, form.y());
}

QString DBEditValue(const ui::TDBEdit& edit)
{
    const ui::TDataSource* ds = edit.DataSource();
    const ora::TOraField* f = edit.Field();
    return ds && ds->Active() && f ? f->AsString() : QString();
}

void FitMemoMaxLength(QWidget* control)
{
    auto* memo = qobject_cast<ui::TDBMemo*>(control);
    // A limit that is already set is kept. The cast also gives null for a null control, which ends
    // here as well.
    if (!memo || memo->MaxLength() != 0)
        return;
    const ora::TOraField* f = memo->Field();
    if (f && f->GetDataType() == ora::DataType::String && f->Size() > 0)
        memo->SetMaxLength(f->Size());
}

}  // namespace lumo
