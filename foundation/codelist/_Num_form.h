#pragma once
// The code-list picker window TFNum and the ways the program opens it.
//
// TFNum only shows and reports; what it does is TNumPickerController's (_NumPicker.h), its database
// work TSessionNumPickerDatabase's. The program's one picker, FNum, is made at start-up and lives
// until the program ends; a picker opened from within a shown picker is a second window, made and
// freed by ShowCodePicker.
//
// Where nobody can answer a window (no display), the picker is not shown: its caption goes to the
// log and it counts as cancelled, so that an unattended worker never waits for it.

#include "foundation/codelist/_NumPicker.h"
#include "foundation/codelist/_NumPicker_db.h"
#include "foundation/forms/_class.h"

#include <QHash>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTimer;

namespace ui {
class TDataSource;
class TDBGrid;
}  // namespace ui

namespace lumo {

class TFNum : public TQuorelForm, public TNumPickerView {
    Q_OBJECT
public:
    explicit TFNum(QWidget* parent = nullptr);
    ~TFNum() override;

    QTabWidget* PageControl = nullptr;
    QWidget* tsVyber = nullptr;
    QWidget* PFiltr = nullptr;
    QLabel* LZacKod = nullptr;
    QLineEdit* EZacKod = nullptr;
    QLabel* LVNazvu = nullptr;
    QLineEdit* EVNazvu = nullptr;
    QLabel* LDalsiPole = nullptr;
    QComboBox* cbDalsiPole = nullptr;
    QLabel* LDalsiPole2 = nullptr;
    QLineEdit* EZacDalsi = nullptr;
    QLabel* LFak = nullptr;
    QComboBox* cbFakulta = nullptr;
    QCheckBox* ChBPresne = nullptr;
    QCheckBox* ChBNeplatne = nullptr;
    QCheckBox* ChBOblibene = nullptr;
    QCheckBox* ChBVsechnyPolozky = nullptr;
    QCheckBox* ChBCelaVS = nullptr;
    QCheckBox* cbAktivni = nullptr;
    QLabel* LFiltrovanaData = nullptr;
    QPushButton* bNovy = nullptr;
    QPushButton* BEdit = nullptr;
    QPushButton* bNovaJinak = nullptr;
    QPushButton* BVyber = nullptr;
    QPushButton* bDalsi = nullptr;
    QPushButton* bPred = nullptr;
    QPushButton* bLadeni = nullptr;
    QPushButton* bPopTypOmez = nullptr;
    QCheckBox* chbKopieStandard = nullptr;
    QCheckBox* chbKopieBeh = nullptr;
    QCheckBox* chbKopieStaz = nullptr;
    QCheckBox* chbKopieDopln = nullptr;
    ui::TDBGrid* gFNUM = nullptr;
    QWidget* pnSelectedKod = nullptr;
    QListWidget* lbVyber = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* Button3 = nullptr;
    QWidget* PVyb = nullptr;
    QLabel* LVybKod = nullptr;
    QLineEdit* EVybKod = nullptr;
    QLineEdit* EVybNazev = nullptr;
    QPushButton* BNic = nullptr;
    QPushButton* BOkPlus = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;
    QWidget* PProhl = nullptr;
    QPushButton* BZmiz = nullptr;
    QTimer* TimerFiltr = nullptr;
    QTimer* TimerEdit = nullptr;

    TNumPickerController& controller() { return controller_; }
    TSessionNumPickerDatabase& database() { return db_; }
    QWidget* control(NumControl control) const;

    // TNumPickerView
    QString text(NumControl control) const override;
    void setText(NumControl control, const QString& text) override;
    bool checked(NumControl control) const override;
    void setChecked(NumControl control, bool checked) override;
    bool visible(NumControl control) const override;
    void setVisible(NumControl control, bool visible) override;
    bool enabled(NumControl control) const override;
    void setEnabled(NumControl control, bool enabled) override;
    void setHint(NumControl control, const QString& hint) override;
    QStringList items(NumControl control) const override;
    void setItems(NumControl control, const QStringList& items) override;
    int itemIndex(NumControl control) const override;
    void setItemIndex(NumControl control, int index) override;
    void fillCodeCombo(NumControl control, const QString& list, const QString& code,
                       bool required) override;
    QString comboCode(NumControl control, const QString& list) const override;
    void setCaption(const QString& caption) override;
    QString caption() const override;
    void showRows(ora::TOraQuery* query) override;
    void rowsOpened(const QString& gridWidths) override;
    int columnWidthSum() const override;
    void gridSettings(QString& order, QString& widths, QString& gridWidths) const override;
    void setSortTitle(const QString& field) override;
    void setGridReadOnly(bool readOnly) override;
    void repaintGrid() override;
    QStringList fieldTexts(const QString& field) const override;
    void focusGrid() override;
    bool filterHasFocus() const override;
    void restartTimer(NumTimer timer) override;
    void stopTimer(NumTimer timer) override;
    bool loadWindowSettings(const QString& table, qint64 owner, QString& order, QString& widths,
                            QString& gridWidths) override;
    void saveWindowSettings(const QString& table, qint64 owner, const QString& order,
                            const QString& widths, const QString& gridWidths) override;
    void fitToColumns(int columnSum) override;
    bool isShown() const override;
    bool showModal() override;
    void closeWith(bool ok) override;

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs a controller action of the window; an error that escapes it is reported, never thrown
    // through the event loop.
    template <typename Action>
    void act(Action action);
    void runNameSearch();

    TSessionNumPickerDatabase db_;
    ::TOraQuery qParGrid;
    std::unique_ptr<ui::TDataSource> DSVyberNum;
    TNumPickerController controller_;
    QHash<int, QWidget*> controls_;
    QSize puvClientSize_;
    bool closing_ = false;
};

// The program's picker; null before CreateFNum and after DestroyFNum.
TFNum* FNum();
// Makes the program's picker (once) and installs the code-list service's end-of-session hook for
// the bindings and the picker's column lists.
TFNum& CreateFNum();
void DestroyFNum();

// The filter values ShowCodePicker is given and hands back.
struct TCodePickerValues {
    bool exact = false;
    QString further;
    QString nameFilter;
    QString codePrefix;
    QString code;
    QString chosenName;  // out
};

// Opens the picker for the list in choice mode (a second window when the program's picker is
// shown). The caption is Caption, else "Výběr z číselníku " and the list's caption, followed by
// CaptionSuffix. True when a code was chosen (an empty code when "Nic" was pressed); a list
// outside the catalogue gives standard message 5 and false.
bool ShowCodePicker(const QString& list, const QString& faculty, const QString& restriction,
                    const QString& caption, TCodePickerValues& values, bool odklik,
                    bool ignoreFacultyColumn, bool zmenaFak, bool required,
                    const QString& captionSuffix = {});

// Opens the picker over the current code of CodeControl (the field of a bound edit, else its text)
// and, on a choice, writes the code into it (a bound edit's query goes into edit) and the name
// into NameControl. In a multi-faculty installation the faculty may be changed for the list ZAM
// when no faculty is given.
bool PickCodeIntoControls(const QString& list, const QString& faculty, const QString& restriction,
                          QWidget* codeControl, QWidget* nameControl, bool required, bool zmenaFak,
                          bool odklik, bool ignoreFacultyColumn = false,
                          const QString& caption = {});
// The same with the faculty read from the faculty control's text.
bool PickCodeWithFacultyControl(const QString& list, const QString& restriction,
                                QWidget* codeControl, QWidget* facultyControl, QWidget* nameControl,
                                bool required, bool zmenaFak, bool odklik);

// The caption of a list in the catalogue (TTABNAZEV, trimmed); empty for a list outside it.
QString CodeListCaption(const QString& list);

}  // namespace lumo
