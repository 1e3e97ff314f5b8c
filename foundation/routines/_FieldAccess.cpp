/*
 * Gives the field checks one adapter over a widget, whether it is plain or bound to a database
 * field. ControlField wraps the widget, the constructor settles its kind once, and reading and
 * writing then branch on that kind. Reads take what the widget shows; writes try the bound field
 * first and fall back to the widget. The private field() decides at every call whether the binding
 * counts, so opening or closing the data source changes how an existing object behaves.
 */
#include "foundation/routines/_FieldAccess.h"

#include "platform/db/OraField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DataRules.h"
#include "platform/ui/DataSource.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVariant>

namespace lumo {

namespace {

enum class Kind { LineEdit, Combo, Memo, Other };

class TControlFieldAccess : public TFieldAccess {
public:
    // The casts follow the class chain, so a subclass of QLineEdit, QComboBox or QPlainTextEdit
    // gets the kind of its base. The cross-cast leaves aware_ null for a widget that has no data
    // link.
    explicit TControlFieldAccess(QWidget* control)
        : control_(control), aware_(dynamic_cast<ui::TDataAware*>(control))
    {
        if (qobject_cast<QLineEdit*>(control))
            kind_ = Kind::LineEdit;
        else if (qobject_cast<QComboBox*>(control))
            kind_ = Kind::Combo;
        else if (qobject_cast<QPlainTextEdit*>(control))
            kind_ = Kind::Memo;
    }

    QWidget* Control() const override { return control_; }

    QString Text() const override
    {
        if (!control_)
            return {};
        // The kind was proved by qobject_cast in the constructor, so a static_cast is enough once
        // control_ is known to be alive.
        switch (kind_) {
        case Kind::LineEdit:
            return static_cast<QLineEdit*>(control_.data())->text();
        case Kind::Combo:
            return static_cast<QComboBox*>(control_.data())->currentText();
        case Kind::Memo: {
            const QString shown = static_cast<QPlainTextEdit*>(control_.data())->toPlainText();
            // a bound memo's field holds CR LF line ends; its checks see the stored text
            return field() ? ui::MemoTextToStored(shown) : shown;
        }
        case Kind::Other:
            return control_->property("text").toString();
        }
        return {};
    }

    void WriteText(const QString& text, bool onlyWhileEditing) override
    {
        // An unchanged text must not put the query into edit or reset the widget's cursor and
        // modified flag.
        if (!control_ || Text() == text)
            return;
        // A non-null field() implies a non-null aware_. With onlyWhileEditing on a query that is
        // merely browsed, and after a write the link refuses, the text ends up in the widget
        // alone.
        if (field() && (!onlyWhileEditing || Editing())) {
            if (aware_->DataLink().Write(text)) {
                showField();
                return;
            }
        }
        setControlText(text);
    }

    bool Bound() const override { return field() != nullptr; }

    bool Editing() const override
    {
        return field() && aware_->DataSource() && aware_->DataSource()->Editing();
    }

    std::optional<QDateTime> FieldDateTime() const override
    {
        const ora::TOraField* f = field();
        if (!f || f->GetDataType() != ora::DataType::Date
            || !aware_->DataLink().PendingError().isEmpty())
            return std::nullopt;
        return f->IsNull() ? QDateTime() : f->AsDateTime();
    }

    void WriteFieldDateTime(const QDateTime& value) override
    {
        // FieldDateTime serves as the guard here: a date field holding NULL still gives an engaged
        // optional, so NULL can be overwritten, while nullopt stops the write.
        if (!FieldDateTime() || !aware_->DataLink().Write(value))
            return;
        showField();
    }

    bool Modified() const override
    {
        // An editable combo box answers through its inner line edit. One with a fixed list has
        // none and so reports false.
        if (QLineEdit* e = lineEdit())
            return e->isModified();
        if (kind_ == Kind::Memo && control_)
            return static_cast<QPlainTextEdit*>(control_.data())->document()->isModified();
        return false;
    }

    void SetModified(bool modified) override
    {
        if (QLineEdit* e = lineEdit())
            e->setModified(modified);
        else if (kind_ == Kind::Memo && control_)
            static_cast<QPlainTextEdit*>(control_.data())->document()->setModified(modified);
    }

    int ItemIndex() const override
    {
        if (kind_ == Kind::Combo && control_)
            return static_cast<QComboBox*>(control_.data())->currentIndex();
        return -1;
    }

private:
    // Null unless the widget is alive, bound and its source active. control_ has to be tested
    // before aware_, because only the QPointer notices that the widget was deleted.
    ora::TOraField* field() const
    {
        if (!control_ || !aware_ || !aware_->DataSource() || !aware_->DataSource()->Active())
            return nullptr;
        return aware_->Field();
    }

    QLineEdit* lineEdit() const
    {
        if (!control_)
            return nullptr;
        if (kind_ == Kind::LineEdit)
            return static_cast<QLineEdit*>(control_.data());
        if (kind_ == Kind::Combo)
            return static_cast<QComboBox*>(control_.data())->lineEdit();
        return nullptr;
    }

    // The bound control and its neighbours on the field show what was written.
    void showField()
    {
        if (ora::TOraField* f = field())
            aware_->DataSource()->RecordChanged(f);
    }

    void setControlText(const QString& text)
    {
        switch (kind_) {
        case Kind::LineEdit:
            static_cast<QLineEdit*>(control_.data())->setText(text);
            break;
        case Kind::Combo: {
            auto* combo = static_cast<QComboBox*>(control_.data());
            // A fixed list takes no free text, so its selection stays as it was.
            if (combo->isEditable())
                combo->setEditText(text);
            break;
        }
        case Kind::Memo:
            static_cast<QPlainTextEdit*>(control_.data())->setPlainText(text);
            break;
        case Kind::Other:
            control_->setProperty("text", text);
            break;
        }
    }

    QPointer<QWidget> control_;
    // The same object as control_ seen through another base, not owned; it may be used only while
    // control_ is not null.
    ui::TDataAware* aware_;
    Kind kind_ = Kind::Other;
};

}  // namespace

std::unique_ptr<TFieldAccess> ControlField(QWidget* control)
{
    if (!control)
        return nullptr;
    return std::make_unique<TControlFieldAccess>(control);
}

}  // namespace lumo
