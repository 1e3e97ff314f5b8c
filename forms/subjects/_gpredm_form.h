/*
 * The window is both the form and the view its controller talks to: it holds the controller as a
 * value member and implements the view interface. Buttons, check boxes and boxes are addressed
 * through that interface by enum key instead of by widget pointer. User input enters through the
 * three protected event overrides, and the view methods carry captions, visibility, texts and
 * messages to the screen. The database object belongs to the caller and must outlive the window.
 */
#pragma once
// The subject picker's window TPredmetyGrid: the list of subjects (DBGrid1 over Qpredm, coloured by
// the chosen subjects and the teaching states), the chosen list, the detail panel of the current
// subject, the status line with the filter and the sort order, the selection panel with the quick
// filters, and the buttons. The window only shows and reports; the choice is
// TPredmetyGridController's.

#include "forms/subjects/_gpredm.h"
#include "forms/subjects/_gpredm_db.h"

#include "foundation/forms/_class.h"

#include "platform/ui/DBControls.h"

#include <QMap>

// Forward declarations are enough because the header keeps these widgets only as pointers; code
// that dereferences them must include the Qt headers itself.
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class QWidget;

namespace lumo {

// The form base has to stay first in the list: moc requires the QObject-derived base before plain
// interfaces.
class TPredmetyGrid : public TQuorelForm, public TPredmetyGridView {
    Q_OBJECT
public:
    explicit TPredmetyGrid(TPredmetyGridDb& db, QWidget* parent = nullptr);
    ~TPredmetyGrid() override;

    TPredmetyGridController& controller() { return controller_; }
    TPredmetyGridDb& Db() { return db_; }

    ::TDBGrid* DBGrid1 = nullptr;
    QListWidget* LBPredmety = nullptr;
    QWidget* PanelPredmet = nullptr;
    QLabel* LPredmetF = nullptr;
    QLabel* LPredmetT = nullptr;
    QLineEdit* ESkr = nullptr;
    QLabel* LSkr = nullptr;
    QComboBox* CBFakulta = nullptr;
    QLabel* LFakulta = nullptr;
    QLineEdit* EZacCislo = nullptr;
    QLineEdit* EZacNazev = nullptr;
    QLineEdit* EZacUstav = nullptr;
    QLineEdit* EZacCispr = nullptr;
    QLabel* LZacCispr = nullptr;
    ui::TDBEdit* DBEProFak = nullptr;
    QLabel* LProFak = nullptr;

    // QMap::value gives a null pointer for a key that was not entered, so a button must be
    // registered in the map before its pointer is used.
    QPushButton* Button(PickerButton button) const { return buttons_.value(button); }
    QCheckBox* Check(PickerCheck check) const { return checks_.value(check); }

    // TPredmetyGridView
    void setCaption(const QString& caption) override;
    void setButtonVisible(PickerButton button, bool visible) override;
    bool buttonVisible(PickerButton button) const override;
    void setButtonCaption(PickerButton button, const QString& caption) override;
    bool checked(PickerCheck box) const override;
    void setChecked(PickerCheck box, bool checked) override;
    void setCheckEnabled(PickerCheck box, bool enabled) override;
    QString boxText(PickerBox box) const override;
    void setBoxText(PickerBox box, const QString& text) override;
    bool boxVisible(PickerBox box) const override;
    void setBoxVisible(PickerBox box, bool visible) override;
    bool boxEnabled(PickerBox box) const override;
    void setBoxEnabled(PickerBox box, bool enabled) override;
    void setFacultyItems(const QStringList& codes, const QStringList& names, int selected) override;
    QString facultyCode() const override;
    void setChosenLines(const QStringList& lines, int selected) override;
    int chosenIndex() const override;
    void setValidityColumnsVisible(bool visible) override;
    void setStatus(const QString& filterCaption, const QString& sortCaption) override;
    void setDetailVisible(bool visible) override;
    void setForeignNameVisible(bool visible) override;
    void setDetailEditable(bool editable) override;
    void focus(PickerBox box) override;
    void repaintGrid() override;
    void beep() override;
    void message(const QString& text) override;
    bool ask(const QString& question) override;
    PickerResult showModal() override;
    void close(PickerResult result) override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // QWidget covers visibility, enabling and focus, but it has no text; reading or writing a
    // box's text needs the concrete widget type.
    QWidget* BoxWidget(PickerBox box) const;

    // Declared before controller_, so it is bound before the controller is constructed; swapping
    // the two members would change that order.
    TPredmetyGridDb& db_;
    TPredmetyGridController controller_;
    // These containers hold plain pointers: removing an entry does not delete the widget, and
    // deleting a widget leaves its entry dangling.
    QMap<PickerButton, QPushButton*> buttons_;
    QMap<PickerCheck, QCheckBox*> checks_;
    QList<ui::TDBEdit*> detailEdits_;
    bool activated_ = false;
};

}  // namespace lumo
