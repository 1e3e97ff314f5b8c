/*
 * Keeps a picker window's geometry and its field and column lists in one table row for each code
 * list and user. Loading reads the row into the window and three strings; saving first finds out
 * whether the row exists and then inserts or updates it. All statements run on the query the
 * caller lends, whose text and parameters are replaced each time. Collecting builds the star lists
 * from the fields and the grid, and applying the order reads such a list back into an open query.
 */
#include "foundation/forms/_PickerSettings.h"

#include "foundation/session/_RunQuery.h"
#include "foundation/util/_PROC_text.h"

#include "platform/db/OraQuery.h"
#include "platform/ui/DBGrid.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

// Starts with a space because it is appended directly to a select list.
constexpr char16_t kRowCondition[] =
    u" from TABSPARAMGRID where TABULKA = :TABULKA and OIDENT = :OIDENT";

void bindRow(ora::TOraQuery& q, const QString& table, qint64 userId)
{
    q.ParamByName(u"TABULKA"_s).SetAsString(table);
    q.ParamByName(u"OIDENT"_s).SetAsInteger(userId);
}

void setText(ora::TOraQuery& q, const QString& text)
{
    // The query is closed before its text changes, so a result still open from an earlier
    // statement is given up here. Each caller binds its parameters after this call, when the new
    // text already names them.
    q.Close();
    q.SetSQLText(text);
}

QRect workArea(const QWidget& form)
{
    const QScreen* screen = form.screen() ? form.screen() : QApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

TPickerPlacement PickerWindowPlacement(const TPickerWindowRow& row, const QRect& area,
                                       int defaultWidth, int defaultHeight)
{
    const int aw = area.width();
    const int ah = area.height();
    // The position is measured against the size of the area, and abs lets negative coordinates
    // through. On a 1920 by 1040 area the limits are 1880 and 1000: a 1000 by 700 window at
    // (-1500, 100) is kept, while one at left 1900 gets the default size and place.
    if (row.width <= aw && row.height <= ah && std::abs(row.left) < aw - 40
        && std::abs(row.top) < ah - 40)
        return {QSize(row.width, row.height), QPoint(row.left, row.top)};
    const QSize size(defaultWidth, defaultHeight);
    // The area's origin is added because it need not be 0: an 800 wide window on a 1920 wide area
    // starting at 100 goes to 100 + 560 = 660.
    return {size, QPoint(area.x() + (aw - size.width()) / 2, area.y() + (ah - size.height()) / 2)};
}

bool LoadPickerWindowSettings(QWidget& form, ora::TOraQuery& query, const QString& table,
                              qint64 userId, int defaultWidth, int defaultHeight, QString& order,
                              QString& widths, QString& gridWidths)
{
    // Cleared before anything can fail, so both early returns leave the caller with empty lists
    // and an untouched window.
    order.clear();
    widths.clear();
    gridWidths.clear();
    setText(query, u"Select *"_s + QString::fromUtf16(kRowCondition));
    bindRow(query, table, userId);
    if (!RunQuery(query, false, true, QString::fromUtf16(kPickerSettingsLoadFailed)))
        return false;
    if (query.IsEmpty())
        return false;
    const TPickerWindowRow row{
        query.FieldByName(u"FORMW"_s).AsInteger(), query.FieldByName(u"FORMH"_s).AsInteger(),
        query.FieldByName(u"FORML"_s).AsInteger(), query.FieldByName(u"FORMT"_s).AsInteger()};
    const TPickerPlacement place =
        PickerWindowPlacement(row, workArea(form), defaultWidth, defaultHeight);
    // resize sets the size without the frame and move places the frame, which matches the width(),
    // height(), x() and y() that saving stores.
    form.resize(place.clientSize);
    form.move(place.position);
    order = query.FieldByName(u"PORADI"_s).AsString();
    widths = query.FieldByName(u"SIRKA"_s).AsString();
    gridWidths = query.FieldByName(u"SIRKAGRID"_s).AsString();
    return true;
}

void SavePickerWindowSettings(QWidget& form, ora::TOraQuery& query, const QString& table,
                              qint64 userId, const QString& order, const QString& widths,
                              const QString& gridWidths)
{
    const QString prepareTitle = QString::fromUtf16(kPickerSettingsPrepareFailed);
    bool noRow = false;
    if (query.Active()) {
        setText(query, u"Select *"_s + QString::fromUtf16(kRowCondition));
        bindRow(query, table, userId);
        if (!RunQuery(query, false, true, prepareTitle))
            return;
        noRow = query.IsEmpty();
    } else {
        setText(query, u"Select count(*) POCET"_s + QString::fromUtf16(kRowCondition));
        bindRow(query, table, userId);
        if (!RunQuery(query, false, true, prepareTitle))
            return;
        // A count gives a row even when nothing matches, so the number is tested here and not
        // IsEmpty as in the other branch.
        noRow = query.FieldByName(u"POCET"_s).AsInteger() == 0;
    }
    // Both statements use the same nine parameter names, so the one block of bindings below serves
    // whichever was chosen.
    if (noRow)
        setText(query, u"insert into TABSPARAMGRID (TABULKA, OIDENT, FORMW, FORMH, FORMT, FORML, "
                       u"PORADI, SIRKA, SIRKAGRID) values (:TABULKA, :OIDENT, :FORMW, :FORMH, "
                       u":FORMT, :FORML, :PORADI, :SIRKA, :SIRKAGRID)"_s);
    else
        setText(query, u"update TABSPARAMGRID set FORMW = :FORMW, FORMH = :FORMH, FORMT = :FORMT, "
                       u"FORML = :FORML, PORADI = :PORADI, SIRKA = :SIRKA, SIRKAGRID = :SIRKAGRID "
                       u"where TABULKA = :TABULKA and OIDENT = :OIDENT"_s);
    bindRow(query, table, userId);
    query.ParamByName(u"FORMW"_s).SetAsInteger(form.width());
    query.ParamByName(u"FORMH"_s).SetAsInteger(form.height());
    query.ParamByName(u"FORMT"_s).SetAsInteger(form.y());
    query.ParamByName(u"FORML"_s).SetAsInteger(form.x());
    query.ParamByName(u"PORADI"_s).SetAsString(order);
    query.ParamByName(u"SIRKA"_s).SetAsString(widths);
    query.ParamByName(u"SIRKAGRID"_s).SetAsString(gridWidths);
    RunQuery(query, true, true, QString::fromUtf16(kPickerSettingsSaveFailed));
}

void CollectGridSettings(ora::TOraQuery& query, const ui::TDBGrid& grid, QString& order,
                         QString& widths, QString& gridWidths)
{
    // Fields ID (width 10, visible, column 80 wide) and NAME (width 30, hidden) give "*ID*NAME*",
    // "*10*30*" and "*80*". The third list skips hidden fields, so its entries do not line up with
    // the other two by position.
    order = u"*"_s;
    widths = u"*"_s;
    gridWidths = u"*"_s;
    for (int i = 0; i < query.FieldCount(); ++i) {
        const ora::TOraField& f = query.Fields(i);
        order += f.FieldName().toUpper() + u'*';
        widths += QString::number(f.DisplayWidth()) + u'*';
        if (!f.Visible())
            continue;
        const int column = grid.ColumnOfField(f.FieldName());
        // A visible field without a column still gets an entry, 0, so that the later widths keep
        // their places.
        gridWidths += QString::number(column < 0 ? 0 : grid.ColumnWidth(column)) + u'*';
    }
}

void ApplyFieldOrder(ora::TOraQuery& query, const QString& order)
{
    if (!query.Active())
        return;
    // Parts are counted from 1 and field indexes from 0, hence the index + 1. The loop has no
    // upper bound of its own and ends at the first empty part or unknown name.
    for (int index = 0;; ++index) {
        const QString name = NthPart(order, u"*"_s, index + 1);
        if (name.isEmpty())
            return;
        ora::TOraField* f = query.FindField(name);
        if (!f)
            return;
        // Filling the places from the front leaves the fields already placed undisturbed. With
        // fields A, B, C and the list "*C*A*", C goes to 0 and A to 1, and B is left at the end.
        f->SetIndex(index);
    }
}

}  // namespace lumo
