#pragma once
// The list window TFVyberUR: the pick list LBURo, the report memo Memo and the bottom panel with
// BTisk, BSave, BOK, BNavrat and BKonec. The window only shows and reports; what it does is
// TVyberURController's.

#include "foundation/forms/_class.h"
#include "foundation/listwin/_VyberUR.h"

class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace lumo {

class TFVyberUR : public TQuorelForm, public TVyberURView {
    Q_OBJECT
public:
    explicit TFVyberUR(QWidget* parent = nullptr);

    QListWidget* LBURo = nullptr;
    QPlainTextEdit* Memo = nullptr;
    QWidget* PanelDole = nullptr;
    QPushButton* BTisk = nullptr;
    QPushButton* BSave = nullptr;
    QPushButton* BOK = nullptr;
    QPushButton* BNavrat = nullptr;
    QPushButton* BKonec = nullptr;

    TVyberURController& controller() { return controller_; }

    // TVyberURView
    void setCaption(const QString& caption) override;
    void setSize(int width, int height) override;
    void setPrintVisible(bool visible) override;
    void setReportMode(bool reportMode) override;
    void setListLines(const QStringList& lines) override;
    QStringList listLines() const override;
    void setMemoLines(const QStringList& lines) override;
    QStringList memoLines() const override;
    int selectedIndex() const override;
    void setSelectedIndex(int index) override;
    void setHorizontalExtent(int pixels) override;
    int widestLineWidth() const override;
    int frameWidth() const override;
    void setOkEnabled(bool enabled) override;
    ListChoiceResult showModal() override;
    bool chooseSaveFile(const QString& defaultExt, const QString& filter, const QString& title,
                        QString& fileName) override;
    void openFile(const QString& path) override;
    void message(const QString& text) override;

private:
    TVyberURController controller_;
};

// The program's one list window, created on first use and kept until the application ends.
TFVyberUR& FVyberUR();
void DestroyFVyberUR();

}  // namespace lumo
