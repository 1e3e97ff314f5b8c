/*
 * Builds the sign-in window from Qt widgets at fixed positions and ties it to a TLoginController.
 * User actions travel from a widget's signal through act() to the controller, and are dropped
 * while none is attached. The controller reaches back through the TLoginView methods, which read
 * and set the widgets. RunLogin takes the single window out of LoginFormSlot, attaches the
 * database and hands over to the controller. showModal blocks in the dialog's event loop until
 * setResult or the user closes the window. settingRoleIndex_ keeps row changes made by code apart
 * from the user's.
 */
#include "foundation/signin/_login_form.h"

#include "foundation/messages/_Message.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/session/_SessionRec.h"
#include "foundation/util/_PROC_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>

#include <exception>

namespace lumo {

using namespace Qt::StringLiterals;

namespace {

// The highlight of the selected faculty.
const QColor kHotLight(0, 102, 204);

// The faculty list draws its items itself: the selected item on the highlight colour, the text at
// the item's top left corner, the focus rectangle in the list's colour.
class FacultyItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        // The whole item rectangle is filled first, so nothing of an earlier selection colour
        // stays behind the text.
        painter->fillRect(option.rect, selected ? kHotLight : option.palette.color(QPalette::Base));
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(option.font);
        painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignTop,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
        // Drawn after restore(), so the style gets the painter without the pen and font set above.
        // An option without a widget falls back to the application's style.
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            focus.backgroundColor = option.palette.color(QPalette::Base);
            const QWidget* w = option.widget;
            (w ? w->style() : QApplication::style())
                ->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, w);
        }
    }
};

// Holds the window in a function-local static, which starts empty. DestroyFLogin empties it while
// Qt still runs, so that no widget is left for the destruction of statics after main.
std::unique_ptr<TFLogin>& LoginFormSlot()
{
    static std::unique_ptr<TFLogin> form;
    return form;
}

}  // namespace

// Creates the widgets in their starting state and connects them; the parent of each widget owns
// and deletes it. Positions are fixed pixels, so a new control has to fit the 992 x 334 window by
// hand. PLogin starts at 0,0, which lets the window's own button use EHeslo's panel coordinates:
// 24 + (190 - 100) / 2 puts BOKHeslo at x = 69.
TFLogin::TFLogin(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"FLogin"_s);
    setWindowTitle(QString::fromUtf16(kLoginCaption));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(992, 334);

    PLogin = new QWidget(this);
    PLogin->setObjectName(u"PLogin"_s);
    PLogin->setGeometry(0, 0, 240, 290);
    LLogin = new QLabel(u"Login"_s, PLogin);
    LLogin->setGeometry(24, 24, 190, 16);
    Elogin = new QLineEdit(PLogin);
    Elogin->setObjectName(u"Elogin"_s);
    Elogin->setMaxLength(30);
    Elogin->setGeometry(24, 42, 190, 24);
    LLogin->setBuddy(Elogin);
    LHeslo = new QLabel(u"Heslo"_s, PLogin);
    LHeslo->setGeometry(24, 78, 190, 16);
    EHeslo = new QLineEdit(PLogin);
    EHeslo->setObjectName(u"EHeslo"_s);
    EHeslo->setEchoMode(QLineEdit::Password);
    // The style property takes a Unicode number; 42 is the asterisk.
    EHeslo->setStyleSheet(u"QLineEdit { lineedit-password-character: 42; }"_s);
    EHeslo->setGeometry(24, 96, 190, 24);
    LHeslo->setBuddy(EHeslo);
    LAbout = new QLabel(PLogin);
    LAbout->setObjectName(u"LAbout"_s);
    LAbout->setGeometry(24, 200, 190, 40);
    ChBNT = new QCheckBox(PLogin);
    ChBNT->setObjectName(u"ChBNT"_s);
    ChBNT->setGeometry(24, 130, 190, 20);
    ChBNT->hide();
    cbVistelAno = new QCheckBox(u"spouštět Vistel"_s, PLogin);
    cbVistelAno->setObjectName(u"cbVistelAno"_s);
    cbVistelAno->setGeometry(24, 154, 190, 20);
    cbVistelAno->hide();

    LBRole = new QListWidget(this);
    LBRole->setObjectName(u"LBRole"_s);
    LBRole->setFont(CourierNewFont());
    LBRole->setGeometry(244, 8, 576, 282);

    LBFak = new QListWidget(this);
    LBFak->setObjectName(u"LBFak"_s);
    LBFak->setFont(CourierNewFont());
    LBFak->setItemDelegate(new FacultyItemDelegate(LBFak));
    LBFak->setGeometry(826, 8, 158, 282);
    // The faculty follows the role: nobody picks another one here.
    LBFak->setEnabled(false);
    LBFak->hide();

    BOKHeslo = new QPushButton(u"&Přihlásit"_s, this);
    BOKHeslo->setObjectName(u"BOKHeslo"_s);
    BOKHeslo->setDefault(true);
    BOKRole = new QPushButton(u"&OK"_s, this);
    BOKRole->setObjectName(u"BOKRole"_s);
    Bcancel = new QPushButton(QString::fromUtf16(kCancelCaptionEnd), this);
    Bcancel->setObjectName(u"Bcancel"_s);
    BGesto = new QPushButton(u"&Gesto"_s, this);
    BGesto->setObjectName(u"BGesto"_s);
    BGesto->hide();
    // Without the gesture button "&Přihlásit" sits centred under the password.
    BOKHeslo->setGeometry(EHeslo->x() + (EHeslo->width() - 100) / 2, 298, 100, 28);
    BOKRole->setGeometry(600, 298, 100, 28);
    Bcancel->setGeometry(720, 298, 100, 28);

    pCekej = new QLabel(u"Probíhá příprava pro výběr role. Čekejte prosím..."_s, this);
    pCekej->setObjectName(u"pCekej"_s);
    pCekej->setAlignment(Qt::AlignCenter);
    pCekej->setFrameShape(QFrame::Panel);
    pCekej->setAutoFillBackground(true);
    pCekej->setGeometry(300, 120, 460, 60);
    pCekej->hide();

    connect(BOKHeslo, &QPushButton::clicked, this,
            [this] { act([](TLoginController& c) { c.BOKHesloClick(true); }); });
    connect(BOKRole, &QPushButton::clicked, this,
            [this] { act([](TLoginController& c) { c.BOKRoleClick(); }); });
    connect(Bcancel, &QPushButton::clicked, this,
            [this] { act([](TLoginController& c) { c.BcancelClick(); }); });
    // currentRowChanged also fires when code changes the row, hence the test of settingRoleIndex_.
    // Without it setRoleLines and setRoleIndex would call back into the controller that is just
    // using them.
    connect(LBRole, &QListWidget::currentRowChanged, this, [this] {
        if (!settingRoleIndex_)
            act([](TLoginController& c) { c.LBRoleClick(); });
    });
    connect(LBRole, &QListWidget::itemDoubleClicked, this,
            [this] { act([](TLoginController& c) { c.LBRoleDblClick(); }); });
    connect(LBFak, &QListWidget::itemDoubleClicked, this,
            [this] { act([](TLoginController& c) { c.LBRoleDblClick(); }); });
}

TFLogin::~TFLogin() = default;

// Defined in this source file, so it can be instantiated only here. The exception text is read as
// UTF-8.
template <typename Action>
void TFLogin::act(Action action)
{
    if (!controller_)
        return;
    try {
        action(*controller_);
    } catch (const std::exception& e) {
        message(QString::fromUtf8(e.what()));
    }
}

// Databases are told apart by address, and db_ serves only for that comparison. A second call with
// the same one returns the existing controller with its state and does not repeat FormCreate.
// controller_ is set before FormCreate runs, so an action the window fires meanwhile already finds
// it.
TLoginController& TFLogin::attach(TLoginDatabase& db)
{
    if (!controller_ || db_ != &db) {
        db_ = &db;
        controller_ = std::make_unique<TLoginController>(*this, db);
        controller_->FormCreate();
    }
    return *controller_;
}

QString TFLogin::loginText() const { return Elogin->text(); }

void TFLogin::setLoginText(const QString& text) { Elogin->setText(text); }

QString TFLogin::passwordText() const { return EHeslo->text(); }

void TFLogin::setPasswordText(const QString& text) { EHeslo->setText(text); }

// Elogin is a child of PLogin, so enabling it here has an effect only while setLoginPhase keeps
// the panel enabled.
void TFLogin::setLoginEnabled(bool enabled) { Elogin->setEnabled(enabled); }

void TFLogin::setCaption(const QString& caption) { setWindowTitle(caption); }

void TFLogin::setAboutText(const QString& text) { LAbout->setText(text); }

void TFLogin::setCancelCaption(const QString& caption) { Bcancel->setText(caption); }

// Switches the two halves of the window against each other: true opens the login panel and its
// button, false the role list and BOKRole. Bcancel stays usable in both. It also ends what
// showWaitPanel began, since it hides the notice and sets BOKHeslo anew, so a failed attempt can
// return to the login phase with the same call.
void TFLogin::setLoginPhase(bool loginPhase)
{
    // The fields take the button colour once the login phase is over, so they look as inactive as
    // they are.
    const QColor background = palette().color(loginPhase ? QPalette::Base : QPalette::Button);
    for (QLineEdit* e : {Elogin, EHeslo}) {
        QPalette p = e->palette();
        p.setColor(QPalette::Base, background);
        e->setPalette(p);
    }
    PLogin->setEnabled(loginPhase);
    BOKHeslo->setEnabled(loginPhase);
    LBRole->setEnabled(!loginPhase);
    BOKRole->setEnabled(!loginPhase);
    pCekej->hide();
}

// The button is disabled so that a second click cannot start the same work again.
void TFLogin::showWaitPanel()
{
    BOKHeslo->setEnabled(false);
    pCekej->show();
    pCekej->raise();
    // Paints at once. An ordinary update would wait for the event loop, which does not run while
    // the caller is busy.
    repaint();
}

void TFLogin::setRoleLines(const QStringList& lines)
{
    // Emptying the list can change the current row, and that must not reach LBRoleClick while the
    // lines are being replaced.
    settingRoleIndex_ = true;
    LBRole->clear();
    LBRole->addItems(lines);
    settingRoleIndex_ = false;
}

// Gives -1 when no row is current; facultyIndex does the same.
int TFLogin::roleIndex() const { return LBRole->currentRow(); }

void TFLogin::setRoleIndex(int index)
{
    settingRoleIndex_ = true;
    LBRole->setCurrentRow(index);
    settingRoleIndex_ = false;
}

bool TFLogin::roleListEnabled() const { return LBRole->isEnabled(); }

void TFLogin::setRoleListEnabled(bool enabled) { LBRole->setEnabled(enabled); }

void TFLogin::setFacultyItems(const QStringList& items)
{
    LBFak->clear();
    LBFak->addItems(items);
}

int TFLogin::facultyIndex() const { return LBFak->currentRow(); }

// Needs no guard like setRoleIndex, because no row change of LBFak is connected.
void TFLogin::setFacultyIndex(int index) { LBFak->setCurrentRow(index); }

// Asks for the list's own hidden flag. QWidget::isVisible would answer false as long as the window
// itself is not shown.
bool TFLogin::facultyListVisible() const { return !LBFak->isHidden(); }

void TFLogin::setFacultyListVisible(bool visible) { LBFak->setHidden(!visible); }

bool TFLogin::facultyListEnabled() const { return LBFak->isEnabled(); }

// TLoginView's question answered with the widget's state; the qualified name keeps the method from
// calling itself.
bool TFLogin::isVisible() const { return QDialog::isVisible(); }

void TFLogin::focus(LoginControl control)
{
    QWidget* w = nullptr;
    switch (control) {
    case LoginControl::Login:
        w = Elogin;
        break;
    case LoginControl::Password:
        w = EHeslo;
        break;
    case LoginControl::RoleList:
        w = LBRole;
        break;
    case LoginControl::FacultyList:
        w = LBFak;
        break;
    }
    // Tests isHidden rather than isVisible, so the focus can be chosen before the window is shown;
    // Qt then applies it on showing. A new LoginControl value needs a case above, as w is used
    // without a null test.
    if (w->isEnabled() && !w->isHidden())
        w->setFocus();
}

LoginResult TFLogin::showModal()
{
    if (!CanShowWindows()) {
        // Nobody could answer it: the log says which window it was, and it counts as cancelled.
        WriteLogLine(LogFileName, windowTitle());
        return LoginResult::Cancel;
    }
    // Centres on the area the desktop leaves free. With 1920 x 1040 at 0,0 the centres are 959,519
    // and 495,166, so the window goes to 464,353.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    // Closing by the title bar or Escape rejects the dialog and so counts as Cancel.
    return exec() == QDialog::Accepted ? LoginResult::Ok : LoginResult::Cancel;
}

// Unlike QDialog::setResult(int), which just stores a code, this closes the window and ends exec()
// in showModal. None leaves it open, and a window that is not shown ignores the call.
void TFLogin::setResult(LoginResult result)
{
    if (result == LoginResult::None || !QDialog::isVisible())
        return;
    done(result == LoginResult::Ok ? QDialog::Accepted : QDialog::Rejected);
}

void TFLogin::message(const QString& text) { ShowMessageBox(text); }

// FormActivate runs on every show event, after the base class has handled it.
void TFLogin::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    act([](TLoginController& c) { c.FormActivate(); });
}

// --- the program's one window --------------------------------------------------------------------

TFLogin& FLogin()
{
    auto& form = LoginFormSlot();
    if (!form) {
        form = std::make_unique<TFLogin>();
        // Gone with the application, before the widgets' platform goes.
        qAddPostRoutine(DestroyFLogin);
    }
    return *form;
}

// The window goes first and takes its controller along, so the session records still exist while
// both are destroyed. An already empty slot is left as it is.
void DestroyFLogin()
{
    LoginFormSlot().reset();
    SessionRecords().reset();
}

// The controller stays attached to the window after the return, so db has to outlive it or be
// replaced through another attach.
bool RunLogin(TLoginDatabase& db) { return FLogin().attach(db).RunLogin(); }

}  // namespace lumo
