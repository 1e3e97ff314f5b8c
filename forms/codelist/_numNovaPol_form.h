#pragma once
// The window of the new SELKLIC record, TFNumNovaPol: "Název" (the label LNazev, captioned from the
// column metadata) and "Angl. název" over the new row, "&OK" and "&Návrat". It only shows and
// reports; what it does is TNumNovaPolController's.

#include "forms/codelist/_numNovaPol.h"
#include "forms/codelist/_numNovaPol_db.h"

#include "foundation/forms/_class.h"

class QLabel;
class QPushButton;

namespace ui {
class TDBEdit;
}

namespace lumo {

class TFNumNovaPol : public TQuorelForm, public TNumNovaPolView {
    Q_OBJECT
public:
    explicit TFNumNovaPol(QWidget* parent = nullptr, ora::TOraSession* session = nullptr);
    ~TFNumNovaPol() override;

    TNumNovaPolController& controller() { return controller_; }
    TNumNovaPolDb& data() { return data_; }

    QLabel* LNazev = nullptr;
    ui::TDBEdit* ENazev = nullptr;
    QLabel* LANazev = nullptr;
    ui::TDBEdit* EANazev = nullptr;
    QPushButton* bOK = nullptr;
    QPushButton* BCancel = nullptr;

    // TNumNovaPolView
    QStringList metadataLabels() const override;
    void setLabel(const QString& labelName, const QString& caption, const QString& hint) override;
    QString nameText() const override;
    void focusName() override;
    void message(const QString& text) override;
    bool showModal() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TNumNovaPolDb data_;
    TNumNovaPolController controller_;
};

}  // namespace lumo
