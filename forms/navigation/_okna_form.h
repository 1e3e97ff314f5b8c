#pragma once
// The window list TFOkna: the list LBOken of the windows on the screen and the hidden list
// LBMoznosti of every window entered (a name with its window). The window only shows and reports;
// what it does is TOknaController's.

#include "forms/navigation/_okna.h"
#include "foundation/forms/_class.h"

#include <QPointer>

class QListWidget;

namespace lumo {

class TFOkna : public TQuorelForm, public TOknaView {
    Q_OBJECT
public:
    explicit TFOkna(QWidget* parent = nullptr);

    QListWidget* LBOken = nullptr;
    QListWidget* LBMoznosti = nullptr;

    // Enters Window under Name (LBMoznosti); the list offers it while it is on the screen.
    void AddWindow(const QString& name, QWidget* window);
    // Shows the list with Sender's line selected.
    void Ukaz(QWidget* sender);
    TOknaController& controller() { return controller_; }

    // TOknaView
    QList<TWindowEntry> entries(const QObject* sender) const override;
    void setLines(const QStringList& lines) override;
    int selectedLine() const override;
    void setSelectedLine(int line) override;
    void showList() override;
    void closeList() override;
    void showEntry(int entry) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QList<QPointer<QWidget>> windows_;
    TOknaController controller_;
};

// The program's window list, made at start-up (CreateFOkna) and kept until the program ends; none
// before that.
void CreateFOkna();
TFOkna* FOkna();
void DestroyFOkna();
// F9 in a library window: the window list with that window's line selected (nothing without the
// list).
void ShowWindowList(QWidget* sender);

}  // namespace lumo
