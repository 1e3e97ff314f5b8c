/*
 * The notepad window is the view of its own controller, and its show and hide events drive the
 * exchange: showing loads the saved text, hiding writes the changes back. Both consult the
 * document's modified flag, which setText's callers reset. The one instance lives in a
 * function-local slot that CreateFNotysek fills and DestroyFNotysek empties.
 */
#include "forms/navigation/_notysek_form.h"

#include "forms/navigation/_okna_form.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

std::unique_ptr<TFNotysek>& NotysekSlot()
{
    static std::unique_ptr<TFNotysek> form;
    return form;
}

}  // namespace

TFNotysek::TFNotysek(QWidget* parent) : TQuorelForm(parent), controller_(*this)
{
    setObjectName(u"FNotysek"_s);
    setWindowTitle(QString::fromUtf16(kNotysekCaption));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(u"Memo1"_s);
    BZmiz = new QPushButton(u"&Zmiz"_s, this);
    BZmiz->setObjectName(u"BZmiz"_s);
    BZmiz->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BZmiz);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    resize(360, 280);

    // QDialog's reject hides the window, so the button saves through hideEvent like the other ways
    // of closing.
    connect(BZmiz, &QPushButton::clicked, this, &QDialog::reject);
    // F9: the window list.
    auto* windowList = new QShortcut(QKeySequence(Qt::Key_F9), this);
    connect(windowList, &QShortcut::activated, this, [this] { ShowWindowList(this); });
    FormCreated();
}

TFNotysek::~TFNotysek()
{
    // Once this destructor has run, a hide no longer reaches this class's hideEvent. Memo1 still
    // exists here, as child widgets are deleted by the QWidget destructor.
    if (isVisible())
        controller_.Save();
}

QString TFNotysek::text() const { return Memo1->toPlainText(); }

void TFNotysek::setText(const QString& text) { Memo1->setPlainText(text); }

bool TFNotysek::modified() const { return Memo1->document()->isModified(); }

void TFNotysek::setModified(bool modified) { Memo1->document()->setModified(modified); }

bool TFNotysek::event(QEvent* e)
{
    const bool handled = TQuorelForm::event(e);
    if (e->type() == QEvent::WindowActivate)
        Memo1->setFocus();
    return handled;
}

void TFNotysek::showEvent(QShowEvent* e)
{
    controller_.Load();
    TQuorelForm::showEvent(e);
}

void TFNotysek::hideEvent(QHideEvent* e)
{
    // A failed save does not stop the hiding; the text stays modified in the hidden window, so the
    // next Load leaves it alone.
    controller_.Save();
    TQuorelForm::hideEvent(e);
}

// --- the program's one notepad ---------------------------------------------------------------------

void CreateFNotysek()
{
    if (!NotysekSlot())
        NotysekSlot() = std::make_unique<TFNotysek>();
}

TFNotysek* FNotysek() { return NotysekSlot().get(); }

void DestroyFNotysek() { NotysekSlot().reset(); }

}  // namespace lumo
