/*
 * Builds the window of the signatory picker and acts as the view its own controller drives. The
 * controller sets the labels and rows through the view methods, asks for the modal run and then
 * reads the current row back. The window keeps no copy of the list, so the position of a tree item
 * is what links it to the controller's row. The free function PickSignatory at the end creates the
 * window for one pick.
 */
#include "forms/codelist/_TiskPodpis_form.h"

#include "foundation/messages/_Message.h"
#include "foundation/session/_SessionGlobals.h"

#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumo {

// The controller only stores references to the window and the data here, so it can be bound before
// the widgets exist; it calls the view only once a pick starts.
TFTiskPodpis::TFTiskPodpis(QWidget* parent) : TQuorelForm(parent), controller_(*this, data_)
{
    setObjectName(u"FTiskPodpis"_s);
    resize(620, 360);

    lvPodpis = new QTreeWidget(this);
    lvPodpis->setObjectName(u"lvPodpis"_s);
    lvPodpis->setRootIsDecorated(false);
    lvPodpis->setSelectionMode(QAbstractItemView::SingleSelection);
    lvPodpis->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvPodpis->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvPodpis->setHeaderLabels(
        {u"Jméno"_s, u"Funkce"_s, u"Funkce (angl.)"_s, u"oident"_s, u"od"_s, u"do"_s});
    // The id and the validity dates are filled by setRows like the other columns but are not
    // shown.
    for (int c = 3; c < 6; ++c)
        lvPodpis->setColumnHidden(c, true);
    lvPodpis->header()->resizeSection(0, 220);
    lvPodpis->header()->resizeSection(1, 180);

    auto* labels = new QHBoxLayout;
    labels->addWidget(new QLabel(u"Fakulta:"_s, this));
    LFakulta = new QLabel(this);
    LFakulta->setObjectName(u"LFakulta"_s);
    labels->addWidget(LFakulta, 1);
    LDatum = new QLabel(this);
    LDatum->setObjectName(u"LDatum"_s);
    labels->addWidget(LDatum);
    LDatumDo = new QLabel(this);
    LDatumDo->setObjectName(u"LDatumDo"_s);
    labels->addWidget(LDatumDo);

    BOK = new QPushButton(u"&OK"_s, this);
    BOK->setObjectName(u"BOK"_s);
    BOK->setDefault(true);
    BNavrat = new QPushButton(u"&Návrat"_s, this);
    BNavrat->setObjectName(u"BNavrat"_s);
    // Without this the button would become the default when focused, and Enter would cancel
    // instead of confirming.
    BNavrat->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BOK);
    buttons->addSpacing(40);
    buttons->addWidget(BNavrat);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvPodpis, 1);
    layout->addLayout(labels);
    layout->addLayout(buttons);

    connect(BOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BNavrat, &QPushButton::clicked, this, &QDialog::reject);
    // A double click confirms like OK. It calls accept() directly, so the disabled state of the
    // button has to be checked here.
    connect(lvPodpis, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (BOK->isEnabled())
            accept();
    });
    FormCreated();
}

void TFTiskPodpis::setCaption(const QString& caption) { setWindowTitle(caption); }

void TFTiskPodpis::setFacultyName(const QString& name) { LFakulta->setText(name); }

void TFTiskPodpis::setDates(const QString& date, const QString& dateTo)
{
    LDatum->setText(u"Osoby platné k datu: "_s + date);
    LDatumDo->setText(u"do data: "_s + dateTo);
    LDatumDo->setVisible(!dateTo.isEmpty());
}

// Items are appended in the order of the rows and the tree is not sorted, so an item's index
// equals its row index, which Take depends on. The tree owns the items, and clear() deletes the
// old ones.
void TFTiskPodpis::setRows(const QList<TSignatoryRow>& rows)
{
    lvPodpis->clear();
    for (const TSignatoryRow& r : rows)
        new QTreeWidgetItem(lvPodpis,
                            {r.jmeno, r.funkce, r.afunkce, r.oident, r.datumOd, r.datumDo});
}

void TFTiskPodpis::selectRow(int row)
{
    // Qt returns null for an index out of range, and the selection then stays as it was.
    if (QTreeWidgetItem* item = lvPodpis->topLevelItem(row)) {
        lvPodpis->setCurrentItem(item);
        lvPodpis->scrollToItem(item);
    }
}

int TFTiskPodpis::currentRow() const
{
    QTreeWidgetItem* item = lvPodpis->currentItem();
    // An item can be current without being selected, for example after a Ctrl+click deselects it.
    // That counts as no row, so OK then ends the pick without a choice.
    return item && item->isSelected() ? lvPodpis->indexOfTopLevelItem(item) : -1;
}

void TFTiskPodpis::setOkEnabled(bool enabled) { BOK->setEnabled(enabled); }

bool TFTiskPodpis::showModal()
{
    // Where no window can be shown, exec() would wait for an answer that never comes; false makes
    // the controller treat the pick as cancelled.
    if (!CanShowWindows()) {
        WriteLogLine(LogFileName, windowTitle());
        return false;
    }
    return exec() == QDialog::Accepted;
}

bool PickSignatory(const QString& preselect, const QString& date, const QString& dateTo,
                   const QString& faculty, QChar kind, const QString& caption)
{
    // The window lives only for this call; the chosen person outlasts it because the controller
    // writes to the global ChosenSignatory.
    TFTiskPodpis window;
    return window.controller().PickSignatory(preselect, date, dateTo, faculty, kind, caption,
                                             QDate::currentDate());
}

}  // namespace lumo
