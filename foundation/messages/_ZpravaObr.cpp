/*
 * Shows a message beside a picture chosen by its kind, or writes it to the log for AppKind 'K' and
 * when no window can be shown. ShowPictureMessage builds a new TZpravaObr for each call; the
 * constructor creates every picture and optional widget hidden, and prepare reveals those the kind
 * needs. Ordinary kinds then run modally and return the user's choice, while the two progress
 * kinds keep the window open just for the duration of a callback.
 */
#include "foundation/messages/_ZpravaObr.h"

#include "foundation/messages/_Message.h"
#include "foundation/session/_SessionGlobals.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace lumo {

TZpravaObr::TZpravaObr(QWidget* parent) : TQuorelForm(parent)
{
    setObjectName(QStringLiteral("ZpravaObr"));
    auto* top = new QHBoxLayout;
    pnlObr = new QWidget(this);
    pnlObr->setObjectName(QStringLiteral("pnlObr"));
    auto* pics = new QVBoxLayout(pnlObr);
    // Takes the member pointer by reference so that one call creates the label, stores it in its
    // field and adds it to the column. Each picture starts hidden.
    auto picture = [&](QLabel*& l, const char* name, QStyle::StandardPixmap sp) {
        l = new QLabel(pnlObr);
        l->setObjectName(QString::fromLatin1(name));
        l->setPixmap(style()->standardIcon(sp).pixmap(48, 48));
        l->hide();
        pics->addWidget(l);
    };
    picture(imgOK, "imgOK", QStyle::SP_DialogApplyButton);
    picture(imgError, "imgError", QStyle::SP_MessageBoxCritical);
    picture(ImgWarning, "ImgWarning", QStyle::SP_MessageBoxWarning);
    picture(imgQuest, "imgQuest", QStyle::SP_MessageBoxQuestion);
    picture(imgInfo, "imgInfo", QStyle::SP_MessageBoxInformation);
    picture(ImgHourGlass, "ImgHourGlass", QStyle::SP_BrowserReload);
    top->addWidget(pnlObr);

    auto* body = new QVBoxLayout;
    LMess = new QLabel(this);
    LMess->setObjectName(QStringLiteral("LMess"));
    LMess->setWordWrap(true);
    LMess->setTextFormat(Qt::PlainText);
    // sized to the text, but a short text is not wrapped into a narrow column
    LMess->setMinimumWidth(320);
    RichEdit1 = new QTextBrowser(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setOpenExternalLinks(true);
    RGVyber = new QGroupBox(this);
    RGVyber->setObjectName(QStringLiteral("RGVyber"));
    cbPristeIgnorovat = new QCheckBox(
        QStringLiteral("Tento dotaz příště nezobrazovat a všechny další chyby ignorovat"), this);
    cbPristeIgnorovat->setObjectName(QStringLiteral("cbPristeIgnorovat"));
    body->addWidget(LMess);
    body->addWidget(RichEdit1);
    body->addWidget(RGVyber);
    body->addWidget(cbPristeIgnorovat);
    // The stretch factor 1 gives spare width to the text column, not to the picture.
    top->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("&Ne"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Stretches on both sides keep the buttons centred, whether one or both are visible.
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch();
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(buttons);

    // Layouts give hidden widgets no space, so the window shrinks to the parts prepare shows.
    for (QWidget* w : {static_cast<QWidget*>(RichEdit1), static_cast<QWidget*>(RGVyber),
                       static_cast<QWidget*>(cbPristeIgnorovat), static_cast<QWidget*>(CancelBtn)})
        w->hide();
    FormCreated();
}

// Expects a freshly built window: it shows the picture and CancelBtn but does not hide what an
// earlier call has shown, so a second call could leave two pictures visible.
void TZpravaObr::prepare(const QString& text, int kind)
{
    QLabel* pic = nullptr;
    QString caption;
    switch (kind) {
    case pkQuestion:
        caption = QStringLiteral("Dotaz");
        pic = imgQuest;
        break;
    case pkWarning:
    // Kinds 10 to 12 share caption and picture with the warning and information kinds; they differ
    // in the text, which is aligned left below.
    case 10:
        caption = QStringLiteral("Varování");
        pic = ImgWarning;
        break;
    case pkInfo:
    case 11:
    case 12:
        caption = QStringLiteral("Informace");
        pic = imgInfo;
        break;
    case pkError:
        caption = QStringLiteral("Chyba");
        pic = imgError;
        break;
    case pkOk:
        caption = QStringLiteral("Info");
        pic = imgOK;
        break;
    // Progress kinds leave the caption empty, so the window title is blank.
    case pkProgress:
    case pkProgressStay:
        pic = ImgHourGlass;
        break;
    default:
        break;
    }
    setWindowTitle(caption);
    // Hiding the whole panel, not just the labels, removes its margins too when the kind has no
    // picture.
    pnlObr->setVisible(pic != nullptr);
    if (pic)
        pic->show();
    if (kind == pkRich) {
        RichEdit1->setHtml(text);
        RichEdit1->show();
        LMess->hide();
    } else {
        // The question mark is added here, so a question's text should come without one.
        LMess->setText(kind == pkQuestion ? text + QStringLiteral(" ? ") : text);
        LMess->setAlignment(kind >= 10 && kind <= 12 ? Qt::AlignLeft | Qt::AlignVCenter
                                                     : Qt::AlignCenter);
    }
    if (kind == pkQuestion) {
        OKBtn->setText(QStringLiteral("&Ano"));
        CancelBtn->show();
    }
    // Has to be last, since the fitting size depends on the text and on which widgets are visible.
    adjustSize();
}

bool ShowPictureMessage(const QString& text, int kind, Qt::CursorShape cursorAfter,
                        const PictureProc& proc, void* procData)
{
    if (AppKind == QLatin1Char('K') || !CanShowWindows()) {
        WriteLogLine(LogFileName, text);
        return true;
    }
    TZpravaObr w;
    w.prepare(text, kind);
    if (kind == pkProgress || kind == pkProgressStay) {
        // show() returns at once, unlike exec(). The events are processed here so that the window
        // is painted before proc occupies the thread.
        w.show();
        QApplication::processEvents();
        // proc may be empty; the window then closes again straight away. It lives on the stack, so
        // it also disappears if proc throws.
        if (proc)
            proc(procData);
        return true;
    }
    // Closing the window or pressing Esc gives false even for kinds that offer just "&OK", so the
    // result matters mainly for questions.
    const bool ok = w.exec() == QDialog::Accepted;
    QApplication::setOverrideCursor(QCursor(cursorAfter));
    QApplication::restoreOverrideCursor();
    return ok;
}

// Both shortcuts drop the result, as there is no choice to report.
void ShowInfoMessage(const QString& text) { ShowPictureMessage(text, pkInfo); }

void ShowErrorMessage(const QString& text) { ShowPictureMessage(text, pkError); }

}  // namespace lumo
