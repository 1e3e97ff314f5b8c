#pragma once
// The notepad TFNotysek: the memo Memo1 and the button "&Zmiz". The window only shows and reports;
// what it does is TNotysekController's.

#include "forms/navigation/_notysek.h"
#include "foundation/forms/_class.h"

class QPlainTextEdit;
class QPushButton;

namespace lumo {

class TFNotysek : public TQuorelForm, public TNotysekView {
    Q_OBJECT
public:
    explicit TFNotysek(QWidget* parent = nullptr);
    // A notepad still on the screen when the program ends writes the user's changes.
    ~TFNotysek() override;

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* BZmiz = nullptr;

    TNotysekController& controller() { return controller_; }

    // TNotysekView
    QString text() const override;
    void setText(const QString& text) override;
    bool modified() const override;
    void setModified(bool modified) override;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    TNotysekController controller_;
};

// The program's notepad, made at start-up and kept until the program ends; none before that.
void CreateFNotysek();
TFNotysek* FNotysek();
void DestroyFNotysek();

}  // namespace lumo
