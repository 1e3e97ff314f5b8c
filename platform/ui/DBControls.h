#pragma once
// The data-aware controls: an edit, a memo, a check box, a radio group, a combo and a label, each
// bound to one field of a data source. They show the field of the current row, put the query into
// edit at the user's first change and write into the query's edit buffer at once, so that a post
// made on the data source or on the query itself stores what was typed. Only the user's changes are
// written; showing a row never modifies it. Escape in an edit or a memo takes back what was typed
// in it since it took the focus.

#include "platform/ui/DataRules.h"
#include "platform/ui/FieldDataLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>

class QButtonGroup;
class QRadioButton;
class QGridLayout;

namespace ui {

// What every bound control has: its data source, its field and the link between them.
class TDataAware {
public:
    void SetDataSource(TDataSource* source) { link_.SetDataSource(source); }
    TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataField(const QString& name) { link_.SetFieldName(name); }
    const QString& DataField() const { return link_.FieldName(); }
    ora::TOraField* Field() const { return link_.Field(); }
    TFieldDataLink& DataLink() { return link_; }

protected:
    explicit TDataAware(QWidget* control) : link_(control) {}
    ~TDataAware() = default;

    // What the field held before the user started typing in the control; Escape puts it back.
    void noteTyping();
    bool takeBackTyping();
    void forgetTyping() { typing_ = false; }
    // A control that takes the focus shows the field as it is now.
    void takeUpState();

    TFieldDataLink link_;
    bool typing_ = false;
    QVariant before_;
};

// A one-line edit. MaxLength 0 takes the size of a text field.
class TDBEdit : public QLineEdit, public TDataAware {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget* parent = nullptr);

    void SetCharCase(CharCase c);
    CharCase GetCharCase() const { return charCase_; }
    void SetMaxLength(int n);
    int MaxLength() const { return maxLength_; }
    // The control's own read-only flag; the field's and the query's come on top.
    void SetReadOnly(bool r);
    bool ReadOnly() const { return readOnly_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void load();
    void updateState();
    void edited(const QString& text);

    CharCase charCase_ = CharCase::Normal;
    int maxLength_ = 0;
    bool readOnly_ = false;
    bool loading_ = false;
    QString reportedPending_;
};

// A multi-line edit. MaxLength 0 takes the size of a text field (0 for a CLOB: no limit); it counts
// the stored text, in which a line end is CR LF.
class TDBMemo : public QPlainTextEdit, public TDataAware {
    Q_OBJECT
public:
    explicit TDBMemo(QWidget* parent = nullptr);

    void SetMaxLength(int n);
    int MaxLength() const { return maxLength_; }
    // The limit in force: MaxLength, or the text field's size.
    int EffectiveMaxLength() const;
    void SetReadOnly(bool r);
    bool ReadOnly() const { return readOnly_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void load();
    void updateState();
    void edited();

    int maxLength_ = 0;
    bool readOnly_ = false;
    bool loading_ = false;
};

// A check box with the values it stands for: ValueChecked and ValueUnchecked, each one value or a
// ";" list whose first value is written (an empty value stores NULL). A value that is neither shows
// unchecked and is kept until the user clicks.
class TDBCheckBox : public QCheckBox, public TDataAware {
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget* parent = nullptr);

    QString ValueChecked = QStringLiteral("True");
    QString ValueUnchecked = QStringLiteral("False");
    void SetValues(const QString& valueChecked, const QString& valueUnchecked);
    void SetReadOnly(bool r);
    bool ReadOnly() const { return readOnly_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void load();
    void userClicked(bool checked);

    bool readOnly_ = false;
    bool loading_ = false;
};

// A group of radio buttons, one per item; an item stands for its value (Values[i], or the item's
// caption when no value is given). A field value of no item checks none.
class TDBRadioGroup : public QGroupBox, public TDataAware {
    Q_OBJECT
public:
    explicit TDBRadioGroup(QWidget* parent = nullptr);

    void SetItems(const QStringList& items);
    const QStringList& Items() const { return items_; }
    void SetValues(const QStringList& values);
    const QStringList& Values() const { return values_; }
    void SetColumns(int columns);
    // The checked item, -1 for none.
    int ItemIndex() const;
    QString Value() const { return ValueOfItem(ItemIndex(), items_, values_); }
    QRadioButton* Button(int index) const;
    void SetReadOnly(bool r);

signals:
    // The checked item changed: shown from the data or chosen by the user.
    void Change();
    // The user chose an item.
    void Click(int index);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void rebuild();
    void load();
    void check(int index);
    void userClicked(int index);

    QStringList items_;
    QStringList values_;
    int columns_ = 1;
    bool readOnly_ = false;
    QButtonGroup* group_;
    QGridLayout* grid_;
    int shown_ = -1;
};

// A combo over a list of items; an item stands for its value as in the radio group. An editable
// combo also takes a typed text as the value.
class TDBComboBox : public QComboBox, public TDataAware {
    Q_OBJECT
public:
    explicit TDBComboBox(QWidget* parent = nullptr);

    void SetItems(const QStringList& items);
    const QStringList& Items() const { return items_; }
    void SetValues(const QStringList& values);
    const QStringList& Values() const { return values_; }
    void SetEditable(bool editable);
    void SetReadOnly(bool r);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void load();
    void updateState();
    void userChose(int index);
    void userTyped(const QString& text);

    QStringList items_;
    QStringList values_;
    bool readOnly_ = false;
    bool loading_ = false;
};

// A label that shows the field's text.
class TDBText : public QLabel, public TDataAware {
    Q_OBJECT
public:
    explicit TDBText(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void load();
};

}  // namespace ui
