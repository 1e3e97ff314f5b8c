#pragma once
// The code-list picker's window settings, one row per code list and user in TABSPARAMGRID: the
// window's client size and position, the order and display widths of the list's fields and the
// widths of the grid's columns, each list a star list ("*A*B*").

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace ora {
class TOraQuery;
}

namespace ui {
class TDBGrid;
}

namespace lumo {

inline constexpr char16_t kPickerSettingsLoadFailed[] =
    u"Chyba při načítání nastavení tabulky číselníku";
inline constexpr char16_t kPickerSettingsPrepareFailed[] =
    u"Chyba při přípravě ukládání nastavení tabulky číselníku";
inline constexpr char16_t kPickerSettingsSaveFailed[] =
    u"Chyba při ukládání nastavení tabulky číselníku";

// The stored window: FORMW, FORMH (client size), FORML, FORMT (position).
struct TPickerWindowRow {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
};

// Where the window goes on a work area.
struct TPickerPlacement {
    QSize clientSize;
    QPoint position;
};
// The stored size and position when the size fits the work area and the position lies less than
// its size minus 40 pixels away from its origin (both ways); otherwise the default size centred
// on the work area.
TPickerPlacement PickerWindowPlacement(const TPickerWindowRow& row, const QRect& workArea,
                                       int defaultWidth, int defaultHeight);

// Reads the list's row of the user on Query (its text replaced; failures reported under "Chyba při
// načítání nastavení tabulky číselníku"). With a row: the window placed by PickerWindowPlacement on
// the screen's work area, and Order, Widths and GridWidths taken from it (otherwise they are
// empty). True when the query ran and gave a row.
bool LoadPickerWindowSettings(QWidget& form, ora::TOraQuery& query, const QString& table,
                              qint64 userId, int defaultWidth, int defaultHeight, QString& order,
                              QString& widths, QString& gridWidths);

// Stores the window's client size and position and the three lists in the user's row of the list,
// inserting it when there is none yet; Query is the one the settings were loaded on (reopened to
// see whether the row exists) or any other (closed: the rows are counted on it).
void SavePickerWindowSettings(QWidget& form, ora::TOraQuery& query, const QString& table,
                              qint64 userId, const QString& order, const QString& widths,
                              const QString& gridWidths);

// The query's fields in their order (upper case), their display widths, and the widths of the
// grid's columns of the visible fields, each as a star list.
void CollectGridSettings(ora::TOraQuery& query, const ui::TDBGrid& grid, QString& order,
                         QString& widths, QString& gridWidths);

// Moves the fields of an open query into the order of the star list: the listed fields first, in
// turn; the list is read up to its end or its first name that is no field of the query.
void ApplyFieldOrder(ora::TOraQuery& query, const QString& order);

}  // namespace lumo
