/*
 * Turns a control's signals and events into handlers that can be swapped while the program runs.
 * The object is a child of its control and is found again by its object name, which is how Of
 * returns the same one on each call. Signals are connected once in the constructor and look up the
 * handler when they fire, while focus and key events arrive through the event filter.
 */
#include "foundation/codelist/_NumEvents.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

const char* const kEventsName = "lumoControlEvents";

}  // namespace

TControlEvents::TControlEvents(QWidget* control) : QObject(control), control_(control)
{
    setObjectName(QString::fromLatin1(kEventsName));
    control->installEventFilter(this);
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        connect(button, &QAbstractButton::clicked, this, [this] { fire(OnClick); });
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        connect(edit, &QLineEdit::textChanged, this, [this] { fire(OnChange); });
    if (auto* combo = qobject_cast<QComboBox*>(control))
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { fire(OnChange); });
}

TControlEvents& TControlEvents::Of(QWidget* control)
{
    if (TControlEvents* events = Find(control))
        return *events;
    // The control must not be null; as the parent it owns the new object.
    return *new TControlEvents(control);
}

TControlEvents* TControlEvents::Find(const QWidget* control)
{
    if (!control)
        return nullptr;
    // Limiting the search to direct children keeps the events of a nested widget from being taken
    // for this control's.
    return control->findChild<TControlEvents*>(QString::fromLatin1(kEventsName),
                                               Qt::FindDirectChildrenOnly);
}

void TControlEvents::fire(const Handler& handler)
{
    if (!handler)
        return;
    // The handler may replace itself (a binding ending inside it): run a copy.
    const Handler run = handler;
    run(control_);
}

bool TControlEvents::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != control_)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn: {
        const auto* focus = static_cast<QFocusEvent*>(event);
        if (focus->reason() != Qt::PopupFocusReason)
            fire(OnEnter);
        break;
    }
    case QEvent::FocusOut: {
        const auto* focus = static_cast<QFocusEvent*>(event);
        // The focus going into the control's own drop-down list, or a menu, is no exit.
        if (focus->reason() != Qt::PopupFocusReason)
            fire(OnExit);
        break;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys without text, such as Shift, go on untouched.
        if (!OnKeyPress || key->text().isEmpty())
            break;
        QString text = key->text();
        const KeyHandler run = OnKeyPress;
        // The handler may delete the control, and this object with it, so no member may be used
        // afterwards until the guard is checked.
        const QPointer<QWidget> alive(control_);
        run(control_, text);
        if (!alive)
            return true;
        if (text.isEmpty())
            return true;  // swallowed
        break;
    }
    default:
        break;
    }
    return false;
}

}  // namespace lumo
