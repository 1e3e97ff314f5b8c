#pragma once
// The shared message window: a fixed dialog that stays on top, centred on the screen, with the
// message label, a rich edit for marked texts, a memo for long texts and the OK / Cancel pair.

#include "foundation/forms/_class.h"

#include <memory>

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;
class QTextBrowser;
class QWidget;

namespace lumo {

class TZprava : public TQuorelForm {
    Q_OBJECT
public:
    explicit TZprava(QWidget* parent = nullptr);
    ~TZprava() override;

    QLabel* LMess = nullptr;
    QTextBrowser* RichEdit1 = nullptr;
    QGroupBox* RGVyber = nullptr;
    QPlainTextEdit* mmo1 = nullptr;
    ::TStringGrid* strngrd1 = nullptr;
    QDateTimeEdit* edtDateTime = nullptr;
    QWidget* pDole = nullptr;
    QPushButton* bOK = nullptr;
    QPushButton* bCancel = nullptr;
    QCheckBox* cbPristeIgnorovat = nullptr;
    QPushButton* bOtevriSL = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCSV = nullptr;
    QMenu* pmSave = nullptr;

    // Puts the window into its plain state: label only, "&OK" alone, design size.
    void reset();
    // Sets the window up for a yes/no question (see AskYesNo).
    void prepareQuestion(const QString& text, bool addQuestionMark);
    // Sets the window up for a message in the plain label, the rich edit or the memo.
    void prepareMessage(const QString& text, bool richText, bool memoMode);
    // Places the buttons: bOK alone centred; bOK, a 15-pixel gap and bCancel centred as a pair.
    void placeButtons();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void btnSaveClick();
};

// The one message window, created on first use (or by the start-up) and kept for the run.
TZprava& Zprava();
void CreateZprava();
void DestroyZprava();

}  // namespace lumo
