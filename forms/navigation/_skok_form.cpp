/*
 * Builds the record-jump window and joins it to its controller. Buttons, menus and the user's
 * edits call the controller, which answers through the TSkokView functions here and reads rows
 * through data_, over the same DataSource1 that feeds the data-aware labels. A data link on that
 * source passes row changes on while the window is visible. Bookmarks are loaded on show and saved
 * on hide, both governed by the controller's modified flag. One instance is held in a slot between
 * CreateFSkok and DestroyFSkok.
 */
#include "forms/navigation/_skok_form.h"

#include "forms/navigation/_okna_form.h"
#include "foundation/codelist/_NumCombo.h"
#include "foundation/codelist/_Num_form.h"
#include "foundation/params/_params.h"
#include "foundation/signin/_login_db.h"
#include "foundation/util/_PROC_ui.h"

#include "platform/sys/SysInfo.h"
#include "platform/ui/DBControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

// Returns the owning pointer by reference, so that CreateFSkok can fill it and DestroyFSkok can
// empty it. The static is made on the first call and starts out empty.
std::unique_ptr<TFSkok>& SkokSlot()
{
    static std::unique_ptr<TFSkok> form;
    return form;
}

// The view's sort items count from 1 and the control arrays from 0, so item 4 is element 3. The
// result is not range-checked: n must be 1 to kSortItemCount.
constexpr int index(int n) { return n - 1; }

}  // namespace

// Shows the current row's values in the sort items while the window is on the screen.
class TFSkok::RowLink : public ui::TDataLink {
public:
    explicit RowLink(TFSkok& form) : form_(form) {}

protected:
    void DataSetScrolled() override { show(); }
    void ActiveChanged() override { show(); }
    void DataSetChanged() override { show(); }

private:
    // All three notifications end here. Changes that come while the window is hidden are dropped,
    // not queued; the activation handled in event() brings the items up to date later.
    void show()
    {
        if (form_.isVisible())
            form_.controller_.ShowCurrentValues();
    }
    TFSkok& form_;
};

TFSkok::TFSkok(QWidget* parent)
    : TQuorelForm(parent),
      data_(DataSource1),
      controller_(*this, data_),
      rowLink_(std::make_unique<RowLink>(*this))
{
    setObjectName(u"FSkok"_s);
    setWindowTitle(QString::fromUtf16(kSkokCaption));
    DataSource1.setObjectName(u"DataSource1"_s);
    // The link is attached before the controls exist. A notification arriving this early does no
    // harm, because the window is not yet visible and RowLink::show() then does nothing.
    rowLink_->SetDataSource(&DataSource1);

    const auto button = [this](QWidget* parent, const QString& name, const QString& text) {
        auto* b = new QPushButton(text, parent);
        b->setObjectName(name);
        // Push buttons in a QDialog are auto-default unless told otherwise, and a focused one
        // would take over the Enter key. With this off, Enter stays with BJmeno, the one button
        // made default below.
        b->setAutoDefault(false);
        return b;
    };
    const auto dbText = [this](QWidget* parent, const QString& name) {
        auto* t = new ui::TDBText(parent);
        t->setObjectName(name);
        t->SetDataSource(&DataSource1);
        return t;
    };

    // --- "Podle jména "
    GBJmeno = new QGroupBox(u"Podle jména "_s, this);
    GBJmeno->setObjectName(u"GBJmeno"_s);
    // Three radio buttons of one choice, the given one checked.
    const auto choice =
        [this](std::initializer_list<std::pair<QRadioButton**, const char16_t*>> items,
               const char16_t* checked) {
            // Both sets of radio buttons have GBJmeno as parent, and Qt makes ungrouped radio
            // buttons of one parent exclude each other. Without a group for each set, choosing
            // "Další takové" would uncheck "Začíná".
            auto* group = new QButtonGroup(GBJmeno);
            // Each item carries the address of a member pointer, which is filled here; the members
            // can be used only after choice returns. The checked text must equal one of the
            // captions exactly, or the set starts with nothing chosen.
            for (const auto& [button, text] : items) {
                const QString caption = QString::fromUtf16(text);
                *button = new QRadioButton(caption, GBJmeno);
                group->addButton(*button);
                (*button)->setChecked(caption == QString::fromUtf16(checked));
            }
        };
    choice({{&RStejne, u"Stejné"}, {&RZacina, u"Začíná"}, {&RObsahuje, u"Obsahuje"}}, u"Začíná");
    RStejne->setObjectName(u"RStejne"_s);
    RZacina->setObjectName(u"RZacina"_s);
    RObsahuje->setObjectName(u"RObsahuje"_s);
    DBJmeno = dbText(GBJmeno, u"DBJmeno"_s);
    EJmeno = new QLineEdit(GBJmeno);
    EJmeno->setObjectName(u"EJmeno"_s);
    choice(
        {{&RPrvni, u"První takové"}, {&RDalsi, u"Další takové"}, {&RPosledni, u"Poslední takové"}},
        u"První takové");
    RPrvni->setObjectName(u"RPrvni"_s);
    RDalsi->setObjectName(u"RDalsi"_s);
    RPosledni->setObjectName(u"RPosledni"_s);
    BJmeno = button(GBJmeno, u"BJmeno"_s, u"&Skoč !"_s);
    BJmeno->setDefault(true);

    auto* nameGrid = new QGridLayout(GBJmeno);
    nameGrid->addWidget(RStejne, 0, 0);
    nameGrid->addWidget(RZacina, 0, 1);
    nameGrid->addWidget(RObsahuje, 0, 2);
    nameGrid->addWidget(DBJmeno, 1, 0, 1, 3);
    nameGrid->addWidget(EJmeno, 2, 0, 1, 3);
    nameGrid->addWidget(RPrvni, 3, 0);
    nameGrid->addWidget(RDalsi, 3, 1);
    nameGrid->addWidget(RPosledni, 3, 2);
    nameGrid->addWidget(BJmeno, 4, 2);
    // The custom policy replaces the line edit's built-in menu with a signal, which opens
    // nameMenu. The signal's point is in the edit's own coordinates, hence mapToGlobal before the
    // popup.
    EJmeno->setContextMenuPolicy(Qt::CustomContextMenu);
    QMenu* nameMenu = editMenu([this] { controller_.ClearSurname(); },
                               [this] { controller_.SetSurnameToCurrent(); });
    connect(EJmeno, &QWidget::customContextMenuRequested, this,
            [this, nameMenu](const QPoint& at) { nameMenu->popup(EJmeno->mapToGlobal(at)); });

    // --- "Podle třídění "
    GBTrideni = new QGroupBox(u"Podle třídění "_s, this);
    GBTrideni->setObjectName(u"GBTrideni"_s);
    auto* sortGrid = new QGridLayout(GBTrideni);
    // One menu serves the edits of all the sort items, so its actions go to the controller for the
    // whole group and do not depend on which edit was clicked.
    QMenu* sortMenu = editMenu([this] { controller_.ClearSortValues(); },
                               [this] { controller_.SetSortValuesToCurrent(); });
    for (int n = 1; n <= kSortItemCount; ++n) {
        const int i = index(n);
        const QString no = QString::number(n);
        Lnazev[i] = new QLabel(GBTrideni);
        Lnazev[i]->setObjectName(u"Lnazev"_s + no);
        DBText[i] = dbText(GBTrideni, u"DBText"_s + no);
        LHodnota[i] = new QLabel(GBTrideni);
        LHodnota[i]->setObjectName(u"LHodnota"_s + no);
        Edit[i] = new QLineEdit(GBTrideni);
        Edit[i]->setObjectName(u"Edit"_s + no);
        Edit[i]->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(
            Edit[i], &QWidget::customContextMenuRequested, this,
            [this, i, sortMenu](const QPoint& at) { sortMenu->popup(Edit[i]->mapToGlobal(at)); });
        Combo[i] = new QComboBox(GBTrideni);
        Combo[i]->setObjectName(u"Combo"_s + no);
        Tlacitko[i] = button(GBTrideni, u"Tlacitko"_s + no, u"…"_s);
        Tlacitko[i]->setMaximumWidth(24);
        // Only the user's changes clear the items after it; the program's own do not.
        connect(Edit[i], &QLineEdit::textEdited, this, [this, n] { controller_.ItemChanged(n); });
        connect(Combo[i], &QComboBox::activated, this, [this, n] { controller_.ItemChanged(n); });
        connect(Tlacitko[i], &QPushButton::clicked, this,
                [this, n] { controller_.PickItemCode(n); });

        // Item i takes grid rows 2i and 2i + 1, so item 3 (i = 2) has rows 4 and 5. DBText shares
        // a cell with LHodnota, and Edit with Combo; this works because showSortItem shows only
        // one of each pair for a given kind.
        sortGrid->addWidget(Lnazev[i], 2 * i, 0);
        sortGrid->addWidget(DBText[i], 2 * i, 1);
        sortGrid->addWidget(LHodnota[i], 2 * i, 1);
        sortGrid->addWidget(Edit[i], 2 * i + 1, 0, 1, 2);
        sortGrid->addWidget(Combo[i], 2 * i + 1, 0, 1, 2);
        sortGrid->addWidget(Tlacitko[i], 2 * i + 1, 2);
        // Called once the item's six controls exist, since it touches all of them. Items stay
        // hidden until showSortItem is called for them.
        hideSortItem(n);
    }
    BHodnoty = button(GBTrideni, u"BHodnoty"_s, u"S&koč !"_s);
    // Row 2 * 4 = 8 is the first one below the items, whose last row is 2 * 3 + 1 = 7.
    sortGrid->addWidget(BHodnoty, 2 * kSortItemCount, 1, 1, 2, Qt::AlignRight);

    // --- bookmarks
    auto* marks = new QWidget(this);
    marks->setObjectName(u"PZalozky"_s);
    LBZalozky = new QListWidget(marks);
    LBZalozky->setObjectName(u"LBZalozky"_s);
    // Bookmark lines are laid out by character position, so their columns line up only in a
    // fixed-width font.
    LBZalozky->setFont(CourierNewFont());
    BPridatZalozku = button(marks, u"BPridatZalozku"_s, u"&+"_s);
    BPridatZalozku->setToolTip(u"Přidání do záložek"_s);
    BSmazatZalozku = button(marks, u"BSmazatZalozku"_s, u"&-"_s);
    BZalozka = button(marks, u"BZalozka"_s, u"&Skoč !"_s);
    BZalozZmiz = button(marks, u"BZalozZmiz"_s, u"&Zmiz"_s);
    DBident = dbText(marks, u"DBident"_s);
    DBident->hide();
    auto* markButtons = new QHBoxLayout;
    markButtons->addWidget(BPridatZalozku);
    markButtons->addWidget(BSmazatZalozku);
    markButtons->addStretch(1);
    markButtons->addWidget(BZalozka);
    markButtons->addWidget(BZalozZmiz);
    auto* marksLayout = new QVBoxLayout(marks);
    marksLayout->setContentsMargins(0, 0, 0, 0);
    marksLayout->addWidget(LBZalozky, 1);
    marksLayout->addLayout(markButtons);

    BZmiz = button(this, u"BZmiz"_s, u"&Zmiz"_s);
    CheckOnTop = new QCheckBox(u"Zůstat navrchu"_s, this);
    CheckOnTop->setObjectName(u"CheckOnTop"_s);
    CheckOnTop->hide();

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(CheckOnTop);
    bottom->addStretch(1);
    bottom->addWidget(BZmiz);
    auto* left = new QVBoxLayout;
    left->addWidget(GBJmeno);
    left->addWidget(GBTrideni);
    left->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(marks, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    resize(720, 380);

    connect(BJmeno, &QPushButton::clicked, this,
            [this] { controller_.ProvedSkok(SkokButton::Surname); });
    connect(BHodnoty, &QPushButton::clicked, this,
            [this] { controller_.ProvedSkok(SkokButton::SortValues); });
    connect(BZalozka, &QPushButton::clicked, this,
            [this] { controller_.ProvedSkok(SkokButton::Bookmark); });
    connect(LBZalozky, &QListWidget::itemDoubleClicked, this,
            [this] { controller_.ProvedSkok(SkokButton::Bookmark); });
    connect(BPridatZalozku, &QPushButton::clicked, this, [this] { controller_.AddBookmark(); });
    connect(BSmazatZalozku, &QPushButton::clicked, this, [this] { controller_.DeleteBookmark(); });
    // Rejecting a QDialog hides it, so both "Zmiz" buttons lead to hideEvent, where changed
    // bookmarks are saved.
    connect(BZalozZmiz, &QPushButton::clicked, this, &QDialog::reject);
    connect(BZmiz, &QPushButton::clicked, this, &QDialog::reject);
    connect(CheckOnTop, &QCheckBox::toggled, this, [this](bool onTop) {
        // Changing a window flag makes Qt hide a window that is on the screen. Visibility is
        // therefore read first and the window shown again afterwards, while a hidden one stays
        // hidden.
        const bool shown = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        if (shown)
            show();
    });
    auto* windowList = new QShortcut(QKeySequence(Qt::Key_F9), this);
    connect(windowList, &QShortcut::activated, this, [this] { ShowWindowList(this); });

    // Binds the controller to no data set as the starting state. It has to come last among the
    // set-up steps, because the controller calls back into the view and needs every control in
    // place.
    controller_.NapojNaData(nullptr);
    FormCreated();
}

TFSkok::~TFSkok()
{
    // A window still on the screen when the program ends writes the user's bookmarks.
    if (isVisible())
        saveBookmarks();
    // The link goes before the data set is released; otherwise the release could notify it and
    // call the controller on a window being taken down.
    rowLink_.reset();
    DataSource1.SetDataSet(nullptr);
}

// The menu is a child of the window, which deletes it; callers only keep the pointer for their
// popup. Both functions are copied into the connections, so temporaries may be passed.
QMenu* TFSkok::editMenu(const std::function<void()>& clear, const std::function<void()>& current)
{
    auto* menu = new QMenu(this);
    connect(menu->addAction(u"Vynuluj pole"_s), &QAction::triggered, this, clear);
    connect(menu->addAction(u"Nastav aktuální"_s), &QAction::triggered, this, current);
    return menu;
}

// --- TSkokView -------------------------------------------------------------------------------------

void TFSkok::bindDataSet(ora::TOraQuery* query) { DataSource1.SetDataSet(query); }

void TFSkok::setSurnameField(const QString& field)
{
    DBJmeno->SetDataField(field);
    DBJmeno->setVisible(!field.isEmpty());
}

void TFSkok::setIdField(const QString& field) { DBident->SetDataField(field); }

void TFSkok::setJumpEnabled(SkokButton button, bool enabled)
{
    switch (button) {
    case SkokButton::Surname:
        BJmeno->setEnabled(enabled);
        break;
    case SkokButton::SortValues:
        BHodnoty->setEnabled(enabled);
        break;
    case SkokButton::Bookmark:
        BZalozka->setEnabled(enabled);
        break;
    }
}

void TFSkok::setOtherButtonsEnabled(bool enabled)
{
    BZmiz->setEnabled(enabled);
    BZalozZmiz->setEnabled(enabled);
}

QString TFSkok::surnameText() const { return EJmeno->text(); }

void TFSkok::setSurnameText(const QString& text) { EJmeno->setText(text); }

// RZacina is not asked: StartsWith is the answer whenever neither of the other two is checked, so
// there is always a valid result.
SurnameMatch TFSkok::surnameMatch() const
{
    if (RStejne->isChecked())
        return SurnameMatch::Same;
    if (RObsahuje->isChecked())
        return SurnameMatch::Contains;
    return SurnameMatch::StartsWith;
}

// First is likewise the answer when neither RDalsi nor RPosledni is checked.
SurnameStart TFSkok::surnameStart() const
{
    if (RDalsi->isChecked())
        return SurnameStart::Next;
    if (RPosledni->isChecked())
        return SurnameStart::Last;
    return SurnameStart::First;
}

void TFSkok::setSortGroupVisible(bool visible) { GBTrideni->setVisible(visible); }

// Puts the item back to a neutral state for any kind. The label is also unbound, so that it does
// not keep a column of the previous sort order; the texts in the edit and the combo are left as
// they are.
void TFSkok::hideSortItem(int n)
{
    const int i = index(n);
    for (QWidget* w : std::initializer_list<QWidget*>{Lnazev[i], DBText[i], LHodnota[i], Edit[i],
                                                      Combo[i], Tlacitko[i]})
        w->hide();
    DBText[i]->SetDataField(QString());
    SetUpperCaseEdit(*Edit[i], false);
}

// Only shows controls and hides none, so hideSortItem must come first when an item changes its
// kind. Going straight from Picker to Plain would leave LHodnota and Tlacitko on the screen, with
// LHodnota over DBText.
void TFSkok::showSortItem(int n, const TSortItem& item)
{
    const int i = index(n);
    Lnazev[i]->setText(item.caption);
    Lnazev[i]->show();
    // Bound for every kind, although only Plain shows the label. The other kinds show LHodnota in
    // that cell, and its text comes through setItemCodeName.
    DBText[i]->SetDataField(item.column);
    switch (item.kind) {
    case SortItemKind::Plain:
        Edit[i]->show();
        DBText[i]->show();
        SetUpperCaseEdit(*Edit[i], false);
        break;
    case SortItemKind::Combo:
        LHodnota[i]->show();
        Combo[i]->show();
        break;
    case SortItemKind::Picker:
        LHodnota[i]->show();
        Edit[i]->show();
        SetUpperCaseEdit(*Edit[i], true);
        Tlacitko[i]->show();
        break;
    }
}

QString TFSkok::itemEditText(int n) const { return Edit[index(n)]->text(); }

void TFSkok::setItemEditText(int n, const QString& text) { Edit[index(n)]->setText(text); }

void TFSkok::setItemCodeName(int n, const QString& text) { LHodnota[index(n)]->setText(text); }

void TFSkok::fillItemCombo(int n, const QString& codeList, const QString& code)
{
    QComboBox& combo = *Combo[index(n)];
    // The combo emits no signals until this function returns, so a refill by the program cannot
    // pass for a choice made by the user.
    const QSignalBlocker quiet(combo);
    FillCodeCombo(codeList, code, &combo, false);
}

QString TFSkok::itemComboCode(int n, const QString& codeList) const
{
    return CodeOfComboItem(codeList, Combo[index(n)]);
}

// A completed pick counts as a user's change, but textEdited reports only typing in the edit, so
// ItemChanged is called by hand. When the picker returns false, the items after this one keep
// their values.
void TFSkok::pickItemCode(int n, const QString& codeList)
{
    // No restriction, no faculty, no name control, not required.
    if (PickCodeWithFacultyControl(codeList, QString(), Edit[index(n)], nullptr, nullptr, false,
                                   false, false))
        controller_.ItemChanged(n);
}

QStringList TFSkok::bookmarkLines() const
{
    QStringList lines;
    for (int i = 0; i < LBZalozky->count(); ++i)
        lines << LBZalozky->item(i)->text();
    return lines;
}

// Replaces the whole list, and clearing it drops the selection too. A caller that wants a line
// selected must call setSelectedBookmark afterwards.
void TFSkok::setBookmarkLines(const QStringList& lines)
{
    LBZalozky->clear();
    LBZalozky->addItems(lines);
}

int TFSkok::selectedBookmark() const { return LBZalozky->currentRow(); }

void TFSkok::setSelectedBookmark(int index) { LBZalozky->setCurrentRow(index); }

void TFSkok::beep() { plat::beep(); }

// --- showing, activating and closing ---------------------------------------------------------------

void TFSkok::loadBookmarks()
{
    // Unsaved changes take precedence over the stored lines. After a save that failed or was
    // skipped for want of a role, the next show keeps what the window holds instead of overwriting
    // it.
    if (controller_.BookmarksModified())
        return;
    setBookmarkLines(UserSettingsHolder().bookmarks);
}

void TFSkok::saveBookmarks()
{
    // Without a chosen role the bookmarks have no settings row to go to; they stay in the window.
    if (!controller_.BookmarksModified() || RoleMemoId == 0)
        return;
    // The modified flag is cleared only after a successful save. If saving fails it stays set, so
    // the next hide tries again and loadBookmarks leaves the list alone.
    if (SaveBookmarkLines(bookmarkLines()))
        controller_.SetBookmarksSaved();
}

bool TFSkok::event(QEvent* e)
{
    // The base class handles the event first and its result is returned unchanged; the refresh on
    // activation is an addition and does not consume the event.
    const bool handled = TQuorelForm::event(e);
    if (e->type() == QEvent::WindowActivate)
        controller_.ShowCurrentValues();
    return handled;
}

void TFSkok::showEvent(QShowEvent* e)
{
    // Loaded before the base class handles the event, so the list is already filled when the rest
    // of the showing runs.
    loadBookmarks();
    TQuorelForm::showEvent(e);
}

void TFSkok::hideEvent(QHideEvent* e)
{
    saveBookmarks();
    TQuorelForm::hideEvent(e);
}

// --- the program's one record-jump window ----------------------------------------------------------

void CreateFSkok()
{
    // A second call keeps the existing window, along with any bookmarks in it that are not yet
    // saved.
    if (!SkokSlot())
        SkokSlot() = std::make_unique<TFSkok>();
}

// Null before CreateFSkok and after DestroyFSkok. The slot keeps ownership, so callers must not
// delete the pointer or hold it past DestroyFSkok.
TFSkok* FSkok() { return SkokSlot().get(); }

// Deletes the window; if it is still visible, its destructor saves changed bookmarks first. With
// an empty slot this does nothing.
void DestroyFSkok() { SkokSlot().reset(); }

}  // namespace lumo
