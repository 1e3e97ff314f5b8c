/*
 * The window list is the view of its own controller: Ukaz asks it for the entries, fills LBOken
 * and selects a line, and a double click or a key leads to Choose, which hides the list and brings
 * up the window. The entered names and the window pointers are two lists tied by index. One
 * instance lives in a slot, and ShowWindowList reaches it from the other forms.
 */
#include "forms/navigation/_okna_form.h"

#include "foundation/util/_PROC_ui.h"

#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

std::unique_ptr<TFOkna>& OknaSlot()
{
    static std::unique_ptr<TFOkna> form;
    return form;
}

void bringUp(QWidget& w)
{
    w.show();
    w.raise();
    w.activateWindow();
}

}  // namespace

TFOkna::TFOkna(QWidget* parent) : TQuorelForm(parent), controller_(*this)
{
    setObjectName(u"FOkna"_s);
    setWindowTitle(QString::fromUtf16(kOknaCaption));

    LBOken = new QListWidget(this);
    LBOken->setObjectName(u"LBOken"_s);
    LBOken->setFont(CourierNewFont());
    // Lets eventFilter see the keys before the list widget handles them itself.
    LBOken->installEventFilter(this);
    LBMoznosti = new QListWidget(this);
    LBMoznosti->setObjectName(u"LBMoznosti"_s);
    LBMoznosti->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(LBOken);
    resize(420, 160);

    connect(LBOken, &QListWidget::itemDoubleClicked, this, [this] { controller_.Choose(); });
    FormCreated();
}

void TFOkna::AddWindow(const QString& name, QWidget* window)
{
    // The name and the pointer must be added together: entry i is item i of LBMoznosti and element
    // i of windows_.
    LBMoznosti->addItem(name);
    windows_ << QPointer<QWidget>(window);
}

void TFOkna::Ukaz(QWidget* sender) { controller_.Ukaz(sender); }

QList<TWindowEntry> TFOkna::entries(const QObject* sender) const
{
    QList<TWindowEntry> out;
    for (int i = 0; i < windows_.size(); ++i) {
        // A window destroyed since it was entered reads as null here. Its entry stays, as not
        // visible, so the indices of the others do not shift.
        const QWidget* w = windows_.at(i);
        out << TWindowEntry{LBMoznosti->item(i)->text(), w ? w->objectName() : QString(),
                            w && w->isVisible(), w && w == sender};
    }
    return out;
}

void TFOkna::setLines(const QStringList& lines)
{
    LBOken->clear();
    LBOken->addItems(lines);
}

int TFOkna::selectedLine() const { return LBOken->currentRow(); }

void TFOkna::setSelectedLine(int line) { LBOken->setCurrentRow(line); }

void TFOkna::showList()
{
    bringUp(*this);
    LBOken->setFocus();
}

void TFOkna::closeList() { hide(); }

void TFOkna::showEntry(int entry)
{
    // The pointer is tested again, since the window may have been destroyed while the list was
    // open.
    if (entry >= 0 && entry < windows_.size() && windows_.at(entry))
        bringUp(*windows_.at(entry));
}

bool TFOkna::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LBOken && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            controller_.Choose();
            // The key counts as handled, so the list widget does not act on it as well.
            return true;
        }
    }
    return TQuorelForm::eventFilter(watched, event);
}

void TFOkna::changeEvent(QEvent* event)
{
    TQuorelForm::changeEvent(event);
    // The list is a pop-up of the moment: it goes when another window takes the focus.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        hide();
}

// --- the program's one window list -----------------------------------------------------------------

void CreateFOkna()
{
    if (!OknaSlot())
        OknaSlot() = std::make_unique<TFOkna>();
}

TFOkna* FOkna() { return OknaSlot().get(); }

void DestroyFOkna() { OknaSlot().reset(); }

void ShowWindowList(QWidget* sender)
{
    if (TFOkna* list = FOkna())
        list->Ukaz(sender);
}

}  // namespace lumo
