#pragma once
// The window of the signatory picker, TFTiskPodpis: the list lvPodpis of the office holders
// ("Jméno", "Funkce", "Funkce (angl.)" and the hidden "oident", "od", "do"), the faculty and the
// dates below it, "&OK" and "&Návrat". It only shows and reports; what it does is
// TTiskPodpisController's.

#include "forms/codelist/_TiskPodpis.h"

#include "foundation/forms/_class.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace lumo {

class TFTiskPodpis : public TQuorelForm, public TTiskPodpisView {
    Q_OBJECT
public:
    explicit TFTiskPodpis(QWidget* parent = nullptr);

    TTiskPodpisController& controller() { return controller_; }

    QTreeWidget* lvPodpis = nullptr;
    QLabel* LFakulta = nullptr;
    QLabel* LDatum = nullptr;
    QLabel* LDatumDo = nullptr;
    QPushButton* BOK = nullptr;
    QPushButton* BNavrat = nullptr;

    // TTiskPodpisView
    void setCaption(const QString& caption) override;
    void setFacultyName(const QString& name) override;
    void setDates(const QString& date, const QString& dateTo) override;
    void setRows(const QList<TSignatoryRow>& rows) override;
    void selectRow(int row) override;
    int currentRow() const override;
    void setOkEnabled(bool enabled) override;
    bool showModal() override;

private:
    TTiskPodpisDb data_;
    TTiskPodpisController controller_;
};

}  // namespace lumo
