#pragma once
// The one way the field checks reach the control they check: its text, where a trimmed or
// expanded text is written back, the value of a bound date field, the modified flag and the chosen
// item. Plain controls (a line edit, a combo box, a memo) and the bound controls of the widget
// toolkit (ui::TDBEdit, ui::TDBComboBox, ui::TDBMemo) look the same through it, so every check is
// written once for both.
//
// A bound control is read as it shows its field, so a text that was typed but did not convert to
// the field's type is checked as typed (and refused), not as the value the field kept. Writing back
// goes into the field through the control's link, which puts the query into edit; the control then
// shows the field again.

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace lumo {

class TFieldAccess {
public:
    virtual ~TFieldAccess() = default;

    // The control, for showing and focusing it; null for a field without one.
    virtual QWidget* Control() const = 0;
    // The text shown in the control.
    virtual QString Text() const = 0;
    // Puts Text back: into the field of a bound control (the query goes into edit; with
    // OnlyWhileEditing only when it is in edit or insert already, else into the control itself),
    // into the control otherwise. Nothing when the control shows Text already.
    virtual void WriteText(const QString& text, bool onlyWhileEditing = false) = 0;
    // Bound to a field of an open data source.
    virtual bool Bound() const = 0;
    // Bound, and the data source is in edit or insert.
    virtual bool Editing() const = 0;
    // A control bound to a date field: the field's value, an invalid QDateTime for NULL. None for
    // other controls, and while the control holds a typed text its field did not take.
    virtual std::optional<QDateTime> FieldDateTime() const = 0;
    // Writes a date field's value (see FieldDateTime); nothing for other controls.
    virtual void WriteFieldDateTime(const QDateTime& value) = 0;
    virtual bool Modified() const = 0;
    virtual void SetModified(bool modified) = 0;
    // The chosen item of a list control; -1 for none and for controls without items.
    virtual int ItemIndex() const = 0;
};

// The access to Control: a line edit (bound or plain), a combo box (bound or plain), a plain-text
// memo (bound or plain); any other widget through its "text" property. Null for no control.
std::unique_ptr<TFieldAccess> ControlField(QWidget* control);

// What a check is handed: a control (converted implicitly, so a check takes a QLineEdit*, a
// ui::TDBEdit* or a QComboBox* as it stands), an access of the caller's own, or nothing.
class TField {
public:
    TField() = default;
    TField(std::nullptr_t) {}
    TField(QWidget* control) : own_(ControlField(control)), access_(own_.get()) {}
    TField(TFieldAccess& access) : access_(&access) {}

    explicit operator bool() const { return access_ != nullptr; }
    TFieldAccess* operator->() const { return access_; }
    TFieldAccess& operator*() const { return *access_; }
    // The control, null without one.
    QWidget* Control() const { return access_ ? access_->Control() : nullptr; }
    // The text, empty without a field.
    QString Text() const { return access_ ? access_->Text() : QString(); }

private:
    std::shared_ptr<TFieldAccess> own_;
    TFieldAccess* access_ = nullptr;
};

}  // namespace lumo
