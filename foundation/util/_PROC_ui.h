#pragma once
// Window helpers shared by the forms: keeping a form on the desktop, showing and focusing an edit,
// resetting the edit colours, and the per-user zoom of forms. The rules are plain functions; the
// widget functions only apply them.

#include <QFont>
#include <QRect>
#include <QString>

#include <functional>

class QLineEdit;
class QMenuBar;
class QWidget;

namespace lumo {

// --- placement -----------------------------------------------------------------------------------

// Where a form with the geometry Form goes so that it stays on Desktop: a form beyond the right
// edge moves left (not beyond x 0), one beyond the bottom moves up with 35 pixels to spare (not
// beyond y 0); then a form left of or above the desktop moves onto its left or top edge.
QRect KeepOnDesktop(const QRect& form, const QRect& desktop);
// Moves the form by KeepOnDesktop within the available area of its screen.
void KeepFormOnDesktop(QWidget& form);

// The fixed-pitch font of the program's lists: "Courier New", or the system's fixed-pitch font
// where that is not installed.
QFont CourierNewFont();

// Shows the edit; when it is then visible and can take the focus, focuses it and returns true.
// False for no edit.
bool ShowAndFocus(QWidget* edit);

// Every edit, memo and combo box of the form gets the window colour of the style as its base
// colour again (after a check coloured it).
void ResetEditColors(QWidget& form);

// --- zoom ----------------------------------------------------------------------------------------

inline constexpr char16_t kZoomCountItem[] = u"ZoomCountApp";
inline constexpr int kZoomCountUnread = -9999;

// The user's zoom step count, read once per session; kZoomCountUnread until read.
inline int ZoomCountCache = kZoomCountUnread;

// Where the zoom count is kept: the user's named item (the per-user window settings). Read gives
// the stored text, empty when there is none; Write stores a text. Unset functions store nothing and
// read nothing.
struct TZoomCountStore {
    std::function<QString(const QString& item)> read;
    std::function<void(const QString& item, const QString& value)> write;
};
TZoomCountStore& ZoomCountStore();

// The user's zoom count. Storing (Store true) keeps N in the cache and writes it under
// "ZoomCountApp"; reading fills the cache once from that item (0 when it is absent or no number)
// and gives it in N. Without UserOident nothing is stored and a read gives 0. Returns N.
int UserZoomCount(bool store, int& n);

// What zooming a form to N steps does, from the steps it already has: one step per count between
// them, each enlarging by 100/90 (towards a larger N) or shrinking by 90/100 (towards a smaller
// one); the menu's font size is multiplied or divided by 1.1 per step, rounded each time.
struct TZoomPlan {
    int steps = 0;  // above 0 enlarging, below 0 shrinking
    double scale = 1.0;
    int formZoomCount = 0;
    int menuZoomCount = 0;
    int menuFontSize = 0;
};
TZoomPlan PlanZoom(int formZoomCount, int menuZoomCount, int menuFontSize, int n);
// The text on the menu bar of a zoomed form: "Lupa: " + (10 * N + 100) + "% ".
QString ZoomMenuCaption(int menuZoomCount);
// The zoom on the right of a zoomed form's menu bar ("Lupa: 120% "); none at step 0. A corner
// widget of the form's own is left alone. (The menu draws its items, separators, shortcuts, ticks
// and disabled items itself.)
void ShowZoomOnMenu(QMenuBar& menu, int menuZoomCount);
// A size in pixels as the forms of this program use it: unchanged.
int ZoomPixels(int size);

// Zooms the form to N steps by PlanZoom: its size and font by the plan's scale, its menu bar's font
// to the plan's size. The counts live in the form's properties "MyFormZoomCount" and
// "MyMenuZoomCount".
void ApplyZoom(QWidget& form, int n);
// ApplyZoom to the user's zoom count with the form's updates held back meanwhile.
void MyZoomForm(QWidget& form);

// --- edits ---------------------------------------------------------------------------------------

// A plain edit that turns what is typed into upper case (a code edit), or back to normal case.
void SetUpperCaseEdit(QLineEdit& edit, bool upper);

// --- hints -----------------------------------------------------------------------------------------

// How long a hint stays on the screen, in milliseconds (0: the toolkit's own time). Every widget's
// hint of the application is shown for that long once it is set.
void SetHintHidePause(int milliseconds);
int HintHidePause();

}  // namespace lumo
