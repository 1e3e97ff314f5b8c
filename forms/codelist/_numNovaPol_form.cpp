/*
 * Builds the small modal window and passes its events to the controller. A click on OK runs the
 * save and then asks whether the window may close; the cancel button drops the row and closes
 * directly. In the other direction the controller reads the name, sets captions and focus, and
 * shows messages through the view methods. The NewCodeRecord function at the end ties it together
 * for callers.
 */
#include "forms/codelist/_numNovaPol_form.h"

#include "foundation/messages/_Message.h"
#include "foundation/session/_SessionGlobals.h"

#include "platform/ui/DBControls.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumo {

TFNumNovaPol::TFNumNovaPol(QWidget* parent, ora::TOraSession* session)
    : TQuorelForm(parent), data_(session), controller_(*this, data_)
{
    setObjectName(u"FNumNovaPol"_s);
    setWindowTitle(QString::fromUtf16(kCodeRecordCaption));
    resize(520, 168);

    auto* top = new QFormLayout;
    LNazev = new QLabel(u"Název"_s, this);
    LNazev->setObjectName(u"LNazev"_s);
    // The tag is what makes metadataLabels report this label. LANazev gets none, so its fixed
    // caption stays.
    LNazev->setProperty("Tag", kMetadataLabelTag);
    ENazev = new ui::TDBEdit(this);
    ENazev->setObjectName(u"ENazev"_s);
    ENazev->SetDataSource(&data_.DSNE);
    ENazev->SetDataField(u"NAZEV"_s);
    top->addRow(LNazev, ENazev);
    LANazev = new QLabel(u"Angl. název"_s, this);
    LANazev->setObjectName(u"LANazev"_s);
    EANazev = new ui::TDBEdit(this);
    EANazev->setObjectName(u"EANazev"_s);
    EANazev->SetDataSource(&data_.DSNE);
    EANazev->SetDataField(u"ANAZEV"_s);
    top->addRow(LANazev, EANazev);

    bOK = new QPushButton(u"&OK"_s, this);
    bOK->setObjectName(u"bOK"_s);
    bOK->setDefault(true);
    BCancel = new QPushButton(u"&Návrat"_s, this);
    BCancel->setObjectName(u"BCancel"_s);
    BCancel->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(bOK);
    bottom->addWidget(BCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addStretch(1);
    layout->addLayout(bottom);

    connect(bOK, &QPushButton::clicked, this, [this] {
        // The order matters: bOKClick leaves its verdict in the close flag, and FormCloseQuery
        // reads and resets it. Accepted therefore also follows a save that failed, which is why
        // Finish tests saved_ as well.
        controller_.bOKClick();
        if (controller_.FormCloseQuery())
            done(QDialog::Accepted);
    });
    connect(BCancel, &QPushButton::clicked, this, [this] {
        controller_.BCancelClick();
        done(QDialog::Rejected);
    });
    FormCreated();
}

TFNumNovaPol::~TFNumNovaPol() = default;

QStringList TFNumNovaPol::metadataLabels() const
{
    QStringList names;
    for (const QLabel* label : findChildren<QLabel*>())
        if (label->property("Tag").toInt() == kMetadataLabelTag)
            names << label->objectName();
    return names;
}

void TFNumNovaPol::setLabel(const QString& labelName, const QString& caption, const QString& hint)
{
    if (auto* label = findChild<QLabel*>(labelName)) {
        label->setText(caption);
        label->setToolTip(hint);
    }
}

QString TFNumNovaPol::nameText() const { return ENazev->text(); }

void TFNumNovaPol::focusName() { ENazev->setFocus(); }

void TFNumNovaPol::message(const QString& text) { ShowMessageBox(text); }

bool TFNumNovaPol::showModal()
{
    // With no window possible, exec would wait for an answer nobody can give. The false returned
    // here makes Finish cancel the row and return "-1".
    if (!CanShowWindows()) {
        WriteLogLine(LogFileName, windowTitle());
        return false;
    }
    return exec() == QDialog::Accepted;
}

void TFNumNovaPol::closeEvent(QCloseEvent* event)
{
    // Closing by the window frame asks the same question as OK. Since asking resets the flag, a
    // further question during the same closing is answered with true.
    if (controller_.FormCloseQuery())
        TQuorelForm::closeEvent(event);
    else
        event->ignore();
}

void TFNumNovaPol::showEvent(QShowEvent* event)
{
    TQuorelForm::showEvent(event);
    // The zero timer delays the focus until control is back in the event loop, after the showing
    // is done. Passing this as the context drops the call if the window is destroyed first.
    QTimer::singleShot(0, this, [this] { focusName(); });
}

QString NewCodeRecord(const QString& list, const QString& faculty, const QStringList& parLabel,
                      const QStringList& parSloupce, const QStringList& parNazvy, bool facultyInKey)
{
    // The window lives on the stack, and its query with it, so the code has to be returned by
    // value.
    TFNumNovaPol window;
    return window.controller().NewCodeRecord(list, faculty, parLabel, parSloupce, parNazvy,
                                             facultyInKey);
}

}  // namespace lumo
