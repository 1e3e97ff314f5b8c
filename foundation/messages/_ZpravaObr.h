#pragma once
// The picture message window: a message with a picture (question, warning, information, error,
// success, progress). For the identity "K" the message goes to the log and no window opens.

#include "foundation/forms/_class.h"

#include <QString>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTextBrowser;
class QWidget;

namespace lumo {

// Kinds of message: 0 question, 1 warning, 2 information, 3 error, 4 success, 5 rich text with
// links, 7 and 8 progress (running Proc), 10 to 12 left-aligned warning and information.
enum PictureKind : int {
    pkQuestion = 0,
    pkWarning = 1,
    pkInfo = 2,
    pkError = 3,
    pkOk = 4,
    pkRich = 5,
    pkProgress = 7,
    pkProgressStay = 8,
};

class TZpravaObr : public TQuorelForm {
    Q_OBJECT
public:
    explicit TZpravaObr(QWidget* parent = nullptr);

    QWidget* pnlObr = nullptr;
    QLabel* imgOK = nullptr;
    QLabel* imgError = nullptr;
    QLabel* ImgWarning = nullptr;
    QLabel* imgQuest = nullptr;
    QLabel* imgInfo = nullptr;
    QLabel* ImgHourGlass = nullptr;
    QLabel* LMess = nullptr;
    QTextBrowser* RichEdit1 = nullptr;
    QGroupBox* RGVyber = nullptr;
    QCheckBox* cbPristeIgnorovat = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Sets caption, picture, text and buttons for Kind.
    void prepare(const QString& text, int kind);
};

using PictureProc = std::function<void(void* data)>;

// With the identity "K": one log line with Text, result true. Other identities: the window of
// Kind (modal below 7 and from 9 to 12; true when OK or "&Ano" was chosen); without a display
// the text is logged and the result is true.
bool ShowPictureMessage(const QString& text, int kind,
                        Qt::CursorShape cursorAfter = Qt::ArrowCursor, const PictureProc& proc = {},
                        void* procData = nullptr);
void ShowInfoMessage(const QString& text);
void ShowErrorMessage(const QString& text);

}  // namespace lumo
