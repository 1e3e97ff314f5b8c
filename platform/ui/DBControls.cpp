/*
 * Carries one field's value between the query's edit buffer and a widget, in both directions.
 * Inward, the link's OnDataChange callback runs a control's load(); outward, a Qt signal for the
 * user's action runs a handler that writes through the link, and a refusal ends in load(), which
 * shows the field's value again. Where a widget signal also fires for changes made by code,
 * loading_ is up during the change so that the handler ignores it. The text controls share typing_
 * and before_ for Escape: the first keystroke after a load fills them and the next load ends them.
 */
#include "platform/ui/DBControls.h"

#include "platform/ui/ErrorReport.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QKeyEvent>
#include <QRadioButton>

#include <algorithm>

namespace ui {

namespace {

// Without a field the text is empty, so a load clears the control instead of leaving the text of
// an earlier row.
QString fieldText(const TFieldDataLink& link)
{
    const ora::TOraField* f = link.Field();
    return f ? f->AsString() : QString();
}

// The size of a text field, 0 for other fields.
int textFieldSize(const ora::TOraField* f)
{
    return f && f->GetDataType() == ora::DataType::String && f->Size() > 0 ? f->Size() : 0;
}

}  // namespace

// Takes the value at the first keystroke after a load. With "abc" in the field, typing "abcd" and
// then "abcde" leaves before_ at "abc"; taking it again would make Escape go back one key only.
void TDataAware::noteTyping()
{
    if (!typing_) {
        before_ = link_.Value();
        typing_ = true;
    }
}

// Restores this one field and leaves the query in edit. False means there was nothing to take
// back, and the key handlers then pass Escape on to the base class.
bool TDataAware::takeBackTyping()
{
    if (!typing_ || !link_.Editing())
        return false;
    link_.Write(before_);
    typing_ = false;
    return true;
}

// Calls the callback directly, so the control reloads even if the link has reported no change. In
// the text controls that load also ends the typing state, so Escape goes back no further than the
// last focus.
void TDataAware::takeUpState()
{
    if (DataSource())
        DataSource()->CheckState();
    if (link_.OnDataChange)
        link_.OnDataChange();
}

// ---- edit --------------------------------------------------------------------------------------

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent), TDataAware(this)
{
    link_.OnDataChange = [this] { load(); };
    link_.OnStateChange = [this] { updateState(); };
    connect(this, &QLineEdit::textEdited, this, &TDBEdit::edited);
    updateState();
}

// Applies to what is typed from now on; the text already shown is not converted.
void TDBEdit::SetCharCase(CharCase c) { charCase_ = c; }

void TDBEdit::SetMaxLength(int n)
{
    maxLength_ = std::max(n, 0);
    updateState();
}

void TDBEdit::SetReadOnly(bool r)
{
    readOnly_ = r;
    updateState();
}

void TDBEdit::updateState()
{
    QLineEdit::setReadOnly(readOnly_ || !link_.CanModify());
    // The control's own limit wins over the field's, even when it is larger: with a field of size
    // 30, MaxLength 0 gives 30 and MaxLength 50 gives 50. 32767 is QLineEdit's default and stands
    // for no limit.
    const int limit = maxLength_ > 0 ? maxLength_ : textFieldSize(Field());
    QLineEdit::setMaxLength(limit > 0 ? limit : 32767);
}

void TDBEdit::load()
{
    // Must come before setText(), because QLineEdit cuts a text to the maximum length in force; a
    // limit left from another field would shorten the value shown.
    updateState();
    const QString t = fieldText(link_);
    loading_ = true;
    // setText() moves the cursor to the end and drops the undo history, so an equal text is left
    // alone.
    if (text() != t)
        setText(t);
    setModified(false);
    loading_ = false;
    forgetTyping();
}

void TDBEdit::edited(const QString& text)
{
    if (loading_)
        return;
    const QString typed = ApplyCharCase(text, charCase_);
    const int pos = cursorPosition();
    noteTyping();
    const QVariant before = before_;
    // Edit() can run load() through the link, which replaces the text and clears typing_. The
    // typed text, the cursor and before_ are therefore held in locals across the call. When the
    // edit is refused, the load removes the keystroke again.
    if (!link_.Edit()) {
        load();
        return;
    }
    // going into insert shows the new row; what is typed stays
    typing_ = true;
    before_ = before;
    // True when a load replaced the text or the case rule changed it. If "AaB" becomes "AAB" with
    // the cursor at 2, setText() would leave the cursor at the end, so it is put back to 2.
    if (QLineEdit::text() != typed) {
        loading_ = true;
        setText(typed);
        setCursorPosition(pos);
        loading_ = false;
    }
    link_.Write(typed);
}

void TDBEdit::keyPressEvent(QKeyEvent* e)
{
    // The key is tested first because takeBackTyping() already writes the old value back when it
    // succeeds.
    if (e->key() == Qt::Key_Escape && takeBackTyping()) {
        load();
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TDBEdit::focusInEvent(QFocusEvent* e)
{
    takeUpState();
    QLineEdit::focusInEvent(e);
}

void TDBEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    const QString& pending = link_.PendingError();
    // A message equal to the last one reported is not shown again. It is remembered before the
    // report, so a focus change during the report does not repeat it.
    if (!pending.isEmpty() && pending != reportedPending_) {
        reportedPending_ = pending;
        ReportError(pending);
    }
}

void TDBEdit::showEvent(QShowEvent* e)
{
    load();
    QLineEdit::showEvent(e);
}

// ---- memo --------------------------------------------------------------------------------------

TDBMemo::TDBMemo(QWidget* parent) : QPlainTextEdit(parent), TDataAware(this)
{
    link_.OnDataChange = [this] { load(); };
    link_.OnStateChange = [this] { updateState(); };
    // textChanged also fires for setPlainText(), unlike the edit's textEdited, so each
    // setPlainText() here needs loading_ around it.
    connect(this, &QPlainTextEdit::textChanged, this, &TDBMemo::edited);
    updateState();
}

// Does not shorten the text already there; the limit is applied at the next edit.
void TDBMemo::SetMaxLength(int n) { maxLength_ = std::max(n, 0); }

int TDBMemo::EffectiveMaxLength() const
{
    return maxLength_ > 0 ? maxLength_ : textFieldSize(Field());
}

void TDBMemo::SetReadOnly(bool r)
{
    readOnly_ = r;
    updateState();
}

void TDBMemo::updateState() { QPlainTextEdit::setReadOnly(readOnly_ || !link_.CanModify()); }

void TDBMemo::load()
{
    updateState();
    const QString t = StoredToMemoText(fieldText(link_));
    loading_ = true;
    if (toPlainText() != t)
        setPlainText(t);
    loading_ = false;
    forgetTyping();
}

void TDBMemo::edited()
{
    if (loading_)
        return;
    QString stored = MemoTextToStored(toPlainText());
    const int limit = EffectiveMaxLength();
    // The limit is compared with the stored form. "a", a line end and "b" are 3 characters in the
    // widget but 4 when stored, so a limit of 3 already leads to a cut.
    if (limit > 0 && stored.size() > limit) {
        stored = CutToMaxLength(stored, limit);
        const int pos = textCursor().position();
        loading_ = true;
        setPlainText(StoredToMemoText(stored));
        QTextCursor c = textCursor();
        // The cut text can end before the old cursor position, which would then be out of range.
        c.setPosition(std::min(pos, static_cast<int>(toPlainText().size())));
        setTextCursor(c);
        loading_ = false;
    }
    noteTyping();
    const QVariant before = before_;
    // Read after the cut, so putting it back below cannot bring the removed part back.
    const QString typed = toPlainText();
    const int pos = textCursor().position();
    if (!link_.Edit()) {
        load();
        return;
    }
    typing_ = true;
    before_ = before;
    if (toPlainText() != typed) {
        loading_ = true;
        setPlainText(typed);
        QTextCursor c = textCursor();
        c.setPosition(pos);
        setTextCursor(c);
        loading_ = false;
    }
    link_.Write(stored);
}

void TDBMemo::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && takeBackTyping()) {
        load();
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void TDBMemo::focusInEvent(QFocusEvent* e)
{
    takeUpState();
    QPlainTextEdit::focusInEvent(e);
}

void TDBMemo::showEvent(QShowEvent* e)
{
    load();
    QPlainTextEdit::showEvent(e);
}

// ---- check box ---------------------------------------------------------------------------------

TDBCheckBox::TDBCheckBox(QWidget* parent) : QCheckBox(parent), TDataAware(this)
{
    link_.OnDataChange = [this] { load(); };
    connect(this, &QCheckBox::clicked, this, &TDBCheckBox::userClicked);
}

void TDBCheckBox::SetValues(const QString& valueChecked, const QString& valueUnchecked)
{
    // The same field value can mean another state under the new lists, so the box is loaded again.
    // Assigning the two public members directly does not do this.
    ValueChecked = valueChecked;
    ValueUnchecked = valueUnchecked;
    load();
}

// The flag is not passed to the widget: the box still reacts to a click, and userClicked() turns
// it back.
void TDBCheckBox::SetReadOnly(bool r) { readOnly_ = r; }

void TDBCheckBox::load()
{
    const ora::TOraField* f = Field();
    const bool on = f
                    && CheckValueOf(f->Value(), f->GetDataType(), ValueChecked, ValueUnchecked)
                           == CheckValue::Checked;
    loading_ = true;
    setChecked(on);
    loading_ = false;
}

void TDBCheckBox::userClicked(bool checked)
{
    if (loading_)
        return;
    const ora::TOraField* f = Field();
    // Qt has already toggled the box when clicked arrives, so a read-only box, a missing field or
    // a refused write needs load() to restore the mark.
    if (readOnly_ || !f
        || !link_.Write(
            CheckBoxFieldValue(checked, f->GetDataType(), ValueChecked, ValueUnchecked)))
        load();
}

void TDBCheckBox::showEvent(QShowEvent* e)
{
    load();
    QCheckBox::showEvent(e);
}

// ---- radio group -------------------------------------------------------------------------------

TDBRadioGroup::TDBRadioGroup(QWidget* parent)
    : QGroupBox(parent),
      TDataAware(this),
      group_(new QButtonGroup(this)),
      grid_(new QGridLayout(this))
{
    link_.OnDataChange = [this] { load(); };
    connect(group_, &QButtonGroup::idClicked, this, &TDBRadioGroup::userClicked);
}

void TDBRadioGroup::SetItems(const QStringList& items)
{
    items_ = items;
    rebuild();
}

void TDBRadioGroup::SetValues(const QStringList& values)
{
    values_ = values;
    load();
}

void TDBRadioGroup::SetColumns(int columns)
{
    // rebuild() divides by the number of columns, so it must be at least 1.
    columns_ = std::max(columns, 1);
    rebuild();
}

void TDBRadioGroup::SetReadOnly(bool r) { readOnly_ = r; }

QRadioButton* TDBRadioGroup::Button(int index) const
{
    return qobject_cast<QRadioButton*>(group_->button(index));
}

int TDBRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TDBRadioGroup::rebuild()
{
    for (QAbstractButton* b : group_->buttons()) {
        group_->removeButton(b);
        delete b;
    }
    const int n = static_cast<int>(items_.size());
    // Rounded up: 5 items in 2 columns make (5 + 1) / 2 = 3 rows, with items 0 to 2 in the first
    // column and 3 and 4 in the second.
    const int rows = (n + columns_ - 1) / columns_;
    for (int i = 0; i < n; ++i) {
        auto* b = new QRadioButton(items_[i], this);
        // The button's id is the item's index; ItemIndex(), check() and userClicked() rely on
        // that.
        group_->addButton(b, i);
        // filled column by column
        grid_->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
    }
    // -2 equals no index, not even the -1 for none, so the load below emits Change after every
    // rebuild.
    shown_ = -2;
    load();
}

void TDBRadioGroup::check(int index)
{
    if (index >= 0) {
        group_->button(index)->setChecked(true);
    } else if (QAbstractButton* b = group_->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for that moment.
        group_->setExclusive(false);
        b->setChecked(false);
        group_->setExclusive(true);
    }
    if (index != shown_) {
        shown_ = index;
        emit Change();
    }
}

void TDBRadioGroup::load()
{
    check(Field() ? ItemIndexOfValue(fieldText(link_), items_, values_) : -1);
}

void TDBRadioGroup::userClicked(int index)
{
    if (readOnly_ || !link_.Write(ValueOfItem(index, items_, values_))) {
        load();
        return;
    }
    // If the write has already led to a load, shown_ equals index and Change is not emitted a
    // second time. Click follows for every accepted choice, also for the item already checked.
    if (index != shown_) {
        shown_ = index;
        emit Change();
    }
    emit Click(index);
}

void TDBRadioGroup::showEvent(QShowEvent* e)
{
    load();
    QGroupBox::showEvent(e);
}

// ---- combo -------------------------------------------------------------------------------------

TDBComboBox::TDBComboBox(QWidget* parent) : QComboBox(parent), TDataAware(this)
{
    link_.OnDataChange = [this] { load(); };
    link_.OnStateChange = [this] { updateState(); };
    connect(this, &QComboBox::activated, this, &TDBComboBox::userChose);
    connect(this, &QComboBox::editTextChanged, this, &TDBComboBox::userTyped);
}

void TDBComboBox::SetItems(const QStringList& items)
{
    items_ = items;
    // Clearing and filling the list changes the edit text, which userTyped() would otherwise write
    // into the field.
    loading_ = true;
    clear();
    addItems(items_);
    loading_ = false;
    load();
}

void TDBComboBox::SetValues(const QStringList& values)
{
    values_ = values;
    load();
}

void TDBComboBox::SetEditable(bool editable)
{
    loading_ = true;
    setEditable(editable);
    loading_ = false;
    load();
}

void TDBComboBox::SetReadOnly(bool r)
{
    readOnly_ = r;
    updateState();
}

void TDBComboBox::updateState()
{
    // A combo that is not editable has no line edit; there the flag takes effect in userChose(),
    // which undoes the choice.
    if (lineEdit())
        lineEdit()->setReadOnly(readOnly_ || !link_.CanModify());
}

void TDBComboBox::load()
{
    updateState();
    const QString text = fieldText(link_);
    const int index = Field() ? ItemIndexOfValue(text, items_, values_) : -1;
    loading_ = true;
    setCurrentIndex(index);
    // Comes after setCurrentIndex(), since index -1 empties the line edit. An editable combo thus
    // shows a value that belongs to no item.
    if (isEditable() && index < 0)
        setEditText(text);
    loading_ = false;
}

void TDBComboBox::userChose(int index)
{
    if (loading_)
        return;
    if (readOnly_ || !link_.Write(ValueOfItem(index, items_, values_)))
        load();
}

void TDBComboBox::userTyped(const QString& text)
{
    if (loading_ || !isEditable())
        return;
    // Runs at every change of the text and compares exactly. With item "Yes" standing for "1",
    // typing writes "Y", then "Ye", and at "Yes" the value "1".
    const qsizetype item = items_.indexOf(text);
    const QString value = item >= 0 ? ValueOfItem(static_cast<int>(item), items_, values_) : text;
    if (readOnly_ || !link_.Write(value))
        load();
}

void TDBComboBox::showEvent(QShowEvent* e)
{
    load();
    QComboBox::showEvent(e);
}

// ---- label -------------------------------------------------------------------------------------

TDBText::TDBText(QWidget* parent) : QLabel(parent), TDataAware(this)
{
    link_.OnDataChange = [this] { load(); };
}

void TDBText::load() { setText(fieldText(link_)); }

void TDBText::showEvent(QShowEvent* e)
{
    load();
    QLabel::showEvent(e);
}

}  // namespace ui
