#pragma once
// One handler per event of a control, as the program's forms have them: a button's OnClick, an
// edit's OnChange, any control's OnEnter and OnExit, and an edit's OnKeyPress. A handler is a
// function that can be read, replaced and put back, so that the code-list bindings can take a
// control's own handler aside, install their own and call the saved one after theirs, and give it
// back when the binding ends.
//
// A form that wants its own reaction to be kept by a binding sets it here (ControlEvents(w).OnClick
// = ...) rather than connecting to the control's signal itself.
//
// The events: OnClick follows QAbstractButton::clicked; OnChange QLineEdit::textChanged (also for
// a text the program sets, as the original's OnChange) or a combo's currentIndexChanged; OnEnter
// and OnExit the control's focus-in and focus-out (not the focus moving into the control's own
// drop-down list); OnKeyPress a key press with a text, which the handler may swallow by emptying it.

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace lumo {

class TControlEvents : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(QWidget* sender)>;
    using KeyHandler = std::function<void(QWidget* sender, QString& key)>;

    Handler OnClick;
    Handler OnChange;
    Handler OnEnter;
    Handler OnExit;
    KeyHandler OnKeyPress;

    // The control's events (made with the control's first use; they live as long as it does).
    static TControlEvents& Of(QWidget* control);
    // The control's events when they were made; null otherwise.
    static TControlEvents* Find(const QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TControlEvents(QWidget* control);
    void fire(const Handler& handler);

    QWidget* control_;
};

// The control's events (TControlEvents::Of).
inline TControlEvents& ControlEvents(QWidget* control) { return TControlEvents::Of(control); }

// Holds an event's handler aside while it lives and puts it back when it ends: the program's own
// change of a control does not raise the handler.
class TSuspendHandler {
public:
    explicit TSuspendHandler(TControlEvents::Handler& handler)
        : handler_(handler), saved_(std::move(handler))
    {
        handler_ = nullptr;
    }
    ~TSuspendHandler() { handler_ = std::move(saved_); }
    TSuspendHandler(const TSuspendHandler&) = delete;
    TSuspendHandler& operator=(const TSuspendHandler&) = delete;

private:
    TControlEvents::Handler& handler_;
    TControlEvents::Handler saved_;
};

}  // namespace lumo
