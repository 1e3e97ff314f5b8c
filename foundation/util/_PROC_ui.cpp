/*
 * Places, colours and zooms forms and controls how long hints stay. For zooming, MyZoomForm
 * fetches the user's count through UserZoomCount, which caches it, and ApplyZoom lets PlanZoom
 * work out the steps between that count and the one recorded on the form. Because the reached
 * count is stored as a property of the form, calling again with the same count changes nothing.
 * Hints run separately, through one event filter installed on the application.
 */
#include "foundation/util/_PROC_ui.h"

#include "foundation/params/_params.h"

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTextEdit>
#include <QToolTip>
#include <QValidator>
#include <QVariant>
#include <QWidget>

#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

// The two properties hold the state of a zoomed form between calls. The caption name marks the
// corner label that ShowZoomOnMenu created, so that it can tell it from a form's own label.
constexpr char kFormZoomProperty[] = "MyFormZoomCount";
constexpr char16_t kZoomCaptionName[] = u"LupaMenu";
constexpr char kMenuZoomProperty[] = "MyMenuZoomCount";

// A form that was never zoomed has no such property and counts as step 0.
int intProperty(const QWidget& w, const char* name)
{
    const QVariant v = w.property(name);
    return v.isValid() ? v.toInt() : 0;
}

}  // namespace

// --- placement -----------------------------------------------------------------------------------

QRect KeepOnDesktop(const QRect& form, const QRect& desktop)
{
    // Computed from x and width because QRect::right() is one less than this edge.
    const int desktopRight = desktop.x() + desktop.width();
    const int desktopBottom = desktop.y() + desktop.height();
    int left = form.x();
    int top = form.y();
    // With a desktop from 0 to 1920, a form 400 wide at x 1800 moves to 1520. One wider than the
    // desktop would get a negative x and is held at 0.
    if (left + form.width() > desktopRight)
        left = std::max(desktopRight - form.width(), 0);
    if (left < desktop.x())
        left = desktop.x();
    // On a desktop 1040 high, a form 300 high at y 900 moves to 1040 - 300 - 35 = 705.
    if (top + form.height() > desktopBottom)
        top = std::max(desktopBottom - form.height() - 35, 0);
    if (top < desktop.y())
        top = desktop.y();
    return {left, top, form.width(), form.height()};
}

void KeepFormOnDesktop(QWidget& form)
{
    const QScreen* screen = form.screen();
    if (!screen)
        return;
    // The frame includes title bar and borders, and move() also places the frame, so both sides
    // use the same measure.
    const QRect frame = form.frameGeometry();
    const QRect placed = KeepOnDesktop(frame, screen->availableGeometry());
    if (placed.topLeft() != frame.topLeft())
        form.move(placed.topLeft());
}

QFont CourierNewFont()
{
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    return f;
}

bool ShowAndFocus(QWidget* edit)
{
    if (!edit)
        return false;
    edit->show();
    // This must follow show(): a widget whose parent is hidden stays invisible even then, and the
    // result is false.
    if (!edit->isVisible() || !edit->isEnabled() || edit->focusPolicy() == Qt::NoFocus)
        return false;
    edit->setFocus();
    return true;
}

void ResetEditColors(QWidget& form)
{
    // Just the base colour is replaced; the other colours of the widget's palette stay as they
    // are.
    const auto reset = [](QWidget* w) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, QApplication::palette(w).color(QPalette::Base));
        w->setPalette(p);
    };
    for (QLineEdit* w : form.findChildren<QLineEdit*>()) {
        // the edit of an editable combo box is coloured with its combo box
        if (!qobject_cast<QComboBox*>(w->parentWidget()))
            reset(w);
    }
    for (QTextEdit* w : form.findChildren<QTextEdit*>())
        reset(w);
    // QPlainTextEdit does not derive from QTextEdit, so the loop above does not reach it.
    for (QPlainTextEdit* w : form.findChildren<QPlainTextEdit*>())
        reset(w);
    for (QComboBox* w : form.findChildren<QComboBox*>())
        reset(w);
}

// --- zoom ----------------------------------------------------------------------------------------

TZoomCountStore& ZoomCountStore()
{
    static TZoomCountStore store;
    return store;
}

int UserZoomCount(bool store, int& n)
{
    // The cache stays untouched without a user, so a read after the user is known still goes to
    // the store.
    if (UserOident.isEmpty()) {
        if (!store)
            n = 0;
        return n;
    }
    const QString item = QString::fromUtf16(kZoomCountItem);
    TZoomCountStore& kept = ZoomCountStore();
    if (store) {
        ZoomCountCache = n;
        if (kept.write)
            kept.write(item, QString::number(n));
        return n;
    }
    if (ZoomCountCache == kZoomCountUnread) {
        bool ok = false;
        const int stored = kept.read ? kept.read(item).trimmed().toInt(&ok, 10) : 0;
        // An absent or unreadable item is cached as 0, which ends the unread state and keeps later
        // reads away from the store.
        ZoomCountCache = ok ? stored : 0;
    }
    n = ZoomCountCache;
    return n;
}

TZoomPlan PlanZoom(int formZoomCount, int menuZoomCount, int menuFontSize, int n)
{
    TZoomPlan plan;
    // From 0 to 2 with a menu font of 10: two steps, scale about 1.235, font 10, 11, 12. Back from
    // 2 to 0: scale 0.81, font 12, 11, 10. The two step factors are exact inverses, so the form's
    // scale returns to where it began.
    plan.steps = n - formZoomCount;
    plan.formZoomCount = n;
    plan.menuZoomCount = plan.steps == 0 ? menuZoomCount : n;
    const double step = plan.steps > 0 ? 100.0 / 90.0 : 90.0 / 100.0;
    double font = menuFontSize;
    for (int i = 0; i < std::abs(plan.steps); ++i) {
        plan.scale *= step;
        font = std::round(plan.steps > 0 ? font * 1.1 : font / 1.1);
    }
    plan.menuFontSize = static_cast<int>(font);
    return plan;
}

QString ZoomMenuCaption(int menuZoomCount)
{
    // The percentage is nominal: count 2 reads 120% although the plan enlarges by about 1.235, and
    // count -1 reads 90%.
    return u"Lupa: "_s + QString::number(10 * menuZoomCount + 100) + u"% "_s;
}

int ZoomPixels(int size) { return size; }

void ShowZoomOnMenu(QMenuBar& menu, int menuZoomCount)
{
    auto* caption = qobject_cast<QLabel*>(menu.cornerWidget(Qt::TopRightCorner));
    if (caption && caption->objectName() != QString::fromUtf16(kZoomCaptionName))
        return;  // the form's own corner widget stays
    if (menuZoomCount == 0) {
        if (caption) {
            // The label is taken off the menu bar before it is deleted.
            menu.setCornerWidget(nullptr, Qt::TopRightCorner);
            delete caption;
        }
        return;
    }
    if (!caption) {
        caption = new QLabel(&menu);
        caption->setObjectName(QString::fromUtf16(kZoomCaptionName));
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        menu.setCornerWidget(caption, Qt::TopRightCorner);
    }
    // Taken anew on each call, since ApplyZoom changes the menu's font just before calling here.
    caption->setFont(menu.font());
    caption->setText(ZoomMenuCaption(menuZoomCount));
    caption->show();
}

void ApplyZoom(QWidget& form, int n)
{
    QMenuBar* menu = form.findChild<QMenuBar*>();
    // A font set in pixels reports a point size of -1. The planned size is then not positive
    // either, and the menu font below is left alone.
    const int menuFont = menu ? menu->font().pointSize() : 0;
    const TZoomPlan plan = PlanZoom(intProperty(form, kFormZoomProperty),
                                    intProperty(form, kMenuZoomProperty), menuFont, n);
    if (plan.steps == 0)
        return;
    QFont font = form.font();
    // Likewise, a form font given in pixels has no positive point size and keeps its size while
    // the form itself is still resized.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * plan.scale);
    form.setFont(font);
    form.resize(static_cast<int>(std::lround(form.width() * plan.scale)),
                static_cast<int>(std::lround(form.height() * plan.scale)));
    if (menu && plan.menuFontSize > 0) {
        QFont f = menu->font();
        f.setPointSize(plan.menuFontSize);
        menu->setFont(f);
    }
    if (menu)
        ShowZoomOnMenu(*menu, plan.menuZoomCount);
    // Recorded last, as the starting point of the next call; without it each call would enlarge
    // the form again.
    form.setProperty(kFormZoomProperty, plan.formZoomCount);
    form.setProperty(kMenuZoomProperty, plan.menuZoomCount);
}

void MyZoomForm(QWidget& form)
{
    int n = 0;
    UserZoomCount(false, n);
    // The former state is restored afterwards, so a caller that had already held back updates
    // keeps them held back.
    const bool updates = form.updatesEnabled();
    form.setUpdatesEnabled(false);
    ApplyZoom(form, n);
    form.setUpdatesEnabled(updates);
}

// --- edits ---------------------------------------------------------------------------------------

namespace {

class TUpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // The validator may change the input it is given, and the edit takes over the changed text. No
    // input is ever refused.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

}  // namespace

void SetUpperCaseEdit(QLineEdit& edit, bool upper)
{
    const QValidator* old = edit.validator();
    // The validator's type doubles as the record of the mode. The class has no Q_OBJECT macro, so
    // dynamic_cast is used, which also gives null for an edit without validator.
    const bool isUpper = dynamic_cast<const TUpperCaseValidator*>(old) != nullptr;
    if (upper == isUpper)
        return;
    edit.setValidator(upper ? new TUpperCaseValidator(&edit) : nullptr);
    // Deleted after the edit has let go of it. A validator of another kind is replaced but not
    // deleted, as it belongs to someone else.
    if (isUpper)
        delete old;
    // The validator acts on what is typed, so text already in the edit is converted here.
    if (upper)
        edit.setText(edit.text().toUpper());
}

// --- hints -----------------------------------------------------------------------------------------

namespace {

// Shows the hints of every widget for the hint pause; the toolkit has no such setting of its own.
class THintPauseFilter : public QObject {
public:
    int pause = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning false leaves the event to its normal handling; this holds while no pause is
        // set and for widgets without a hint. Returning true below ends it, so the hint is not
        // shown a second time with the standard duration.
        if (pause <= 0 || event->type() != QEvent::ToolTip || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        const QString hint = widget->toolTip();
        if (hint.isEmpty())
            return false;
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), hint, widget, QRect(),
                           pause);
        return true;
    }
};

THintPauseFilter* hintFilter()
{
    // The application owns the filter, and the QPointer turns null when it is destroyed with it.
    // Without an application the result is null, so both callers test for that.
    static QPointer<THintPauseFilter> filter;
    if (!filter && qApp) {
        filter = new THintPauseFilter;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
    }
    return filter;
}

}  // namespace

void SetHintHidePause(int milliseconds)
{
    if (THintPauseFilter* f = hintFilter())
        f->pause = milliseconds;
}

int HintHidePause()
{
    const THintPauseFilter* f = hintFilter();
    return f ? f->pause : 0;
}

}  // namespace lumo
