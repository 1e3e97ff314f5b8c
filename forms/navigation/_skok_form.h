#pragma once
// The record-jump window TFSkok: the surname part ("Podle jména "), the sort-order part ("Podle
// třídění ") with its four items, the bookmarks, "Zmiz" and the hidden "Zůstat navrchu". The window
// only shows and reports; what it does is TSkokController's, over the window and over the list's
// rows (TSourceSkokData on DataSource1).

#include "forms/navigation/_skok.h"
#include "forms/navigation/_skok_data.h"
#include "foundation/forms/_class.h"

#include "platform/ui/DataSource.h"

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace ui {
class TDBText;
}

namespace lumo {

class TFSkok : public TQuorelForm, public TSkokView {
    Q_OBJECT
public:
    explicit TFSkok(QWidget* parent = nullptr);
    ~TFSkok() override;

    // The surname part.
    QGroupBox* GBJmeno = nullptr;
    QRadioButton* RStejne = nullptr;
    QRadioButton* RZacina = nullptr;
    QRadioButton* RObsahuje = nullptr;
    ui::TDBText* DBJmeno = nullptr;
    QLineEdit* EJmeno = nullptr;
    QRadioButton* RPrvni = nullptr;
    QRadioButton* RDalsi = nullptr;
    QRadioButton* RPosledni = nullptr;
    QPushButton* BJmeno = nullptr;

    // The sort-order part, items 1 to 4 at indexes 0 to 3.
    QGroupBox* GBTrideni = nullptr;
    std::array<QLabel*, kSortItemCount> Lnazev{};
    std::array<ui::TDBText*, kSortItemCount> DBText{};
    std::array<QLabel*, kSortItemCount> LHodnota{};
    std::array<QLineEdit*, kSortItemCount> Edit{};
    std::array<QComboBox*, kSortItemCount> Combo{};
    std::array<QPushButton*, kSortItemCount> Tlacitko{};
    QPushButton* BHodnoty = nullptr;

    // The bookmarks.
    QListWidget* LBZalozky = nullptr;
    QPushButton* BPridatZalozku = nullptr;
    QPushButton* BSmazatZalozku = nullptr;
    QPushButton* BZalozka = nullptr;
    QPushButton* BZalozZmiz = nullptr;
    ui::TDBText* DBident = nullptr;

    QPushButton* BZmiz = nullptr;
    QCheckBox* CheckOnTop = nullptr;
    ui::TDataSource DataSource1;

    TSkokController& controller() { return controller_; }
    // Binds the window to a list's data set (TSkokController::NapojNaData).
    void NapojNaData(ora::TOraQuery* query) { controller_.NapojNaData(query); }

    // TSkokView
    void bindDataSet(ora::TOraQuery* query) override;
    void setSurnameField(const QString& field) override;
    void setIdField(const QString& field) override;
    void setJumpEnabled(SkokButton button, bool enabled) override;
    void setOtherButtonsEnabled(bool enabled) override;
    QString surnameText() const override;
    void setSurnameText(const QString& text) override;
    SurnameMatch surnameMatch() const override;
    SurnameStart surnameStart() const override;
    void setSortGroupVisible(bool visible) override;
    void hideSortItem(int n) override;
    void showSortItem(int n, const TSortItem& item) override;
    QString itemEditText(int n) const override;
    void setItemEditText(int n, const QString& text) override;
    void setItemCodeName(int n, const QString& text) override;
    void fillItemCombo(int n, const QString& codeList, const QString& code) override;
    QString itemComboCode(int n, const QString& codeList) const override;
    void pickItemCode(int n, const QString& codeList) override;
    QStringList bookmarkLines() const override;
    void setBookmarkLines(const QStringList& lines) override;
    int selectedBookmark() const override;
    void setSelectedBookmark(int index) override;
    void beep() override;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    class RowLink;

    QMenu* editMenu(const std::function<void()>& clear, const std::function<void()>& current);
    // The bookmarks the sign-in read, unless the user's changes are not saved yet; and the saving
    // of the user's changes.
    void loadBookmarks();
    void saveBookmarks();

    TSourceSkokData data_;
    TSkokController controller_;
    std::unique_ptr<RowLink> rowLink_;
};

// The program's record-jump window, made at start-up and kept until the program ends; none before.
void CreateFSkok();
TFSkok* FSkok();
void DestroyFSkok();

}  // namespace lumo
