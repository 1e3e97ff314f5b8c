#pragma once
// The sign-in window: the login panel with login and password, the role list, the faculty list of
// an installation with several faculties, and the buttons of the two phases. The window only shows
// and reports; the sign-in itself is TLoginController's.
//
// Where nobody can answer a window (no display), the window is not shown: its caption goes to the
// log and it counts as cancelled, so that an unattended start without a usable stored password
// ends instead of waiting for ever.

#include "foundation/signin/_login.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace lumo {

class TFLogin : public QDialog, public TLoginView {
    Q_OBJECT
public:
    explicit TFLogin(QWidget* parent = nullptr);
    ~TFLogin() override;

    QWidget* PLogin = nullptr;
    QLineEdit* Elogin = nullptr;
    QLineEdit* EHeslo = nullptr;
    QLabel* LLogin = nullptr;
    QLabel* LHeslo = nullptr;
    QLabel* LAbout = nullptr;
    QCheckBox* ChBNT = nullptr;
    QCheckBox* cbVistelAno = nullptr;
    QListWidget* LBRole = nullptr;
    QListWidget* LBFak = nullptr;
    QPushButton* BOKHeslo = nullptr;
    QPushButton* BOKRole = nullptr;
    QPushButton* Bcancel = nullptr;
    QPushButton* BGesto = nullptr;
    QLabel* pCekej = nullptr;

    // The controller the window's actions go to, created over Db (again only for another Db).
    TLoginController& attach(TLoginDatabase& db);
    TLoginController* controller() const { return controller_.get(); }

    // TLoginView
    QString loginText() const override;
    void setLoginText(const QString& text) override;
    QString passwordText() const override;
    void setPasswordText(const QString& text) override;
    void setLoginEnabled(bool enabled) override;
    void setCaption(const QString& caption) override;
    void setAboutText(const QString& text) override;
    void setCancelCaption(const QString& caption) override;
    void setLoginPhase(bool loginPhase) override;
    void showWaitPanel() override;
    void setRoleLines(const QStringList& lines) override;
    int roleIndex() const override;
    void setRoleIndex(int index) override;
    bool roleListEnabled() const override;
    void setRoleListEnabled(bool enabled) override;
    void setFacultyItems(const QStringList& items) override;
    int facultyIndex() const override;
    void setFacultyIndex(int index) override;
    bool facultyListVisible() const override;
    void setFacultyListVisible(bool visible) override;
    bool facultyListEnabled() const override;
    bool isVisible() const override;
    void focus(LoginControl control) override;
    LoginResult showModal() override;
    void setResult(LoginResult result) override;
    void message(const QString& text) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // Runs a controller action of a button or list; an error that escapes it is reported, never
    // thrown through the window's event loop.
    template <typename Action>
    void act(Action action);

    TLoginDatabase* db_ = nullptr;
    std::unique_ptr<TLoginController> controller_;
    bool settingRoleIndex_ = false;
};

// The program's one sign-in window, created on first use and kept until the application ends.
TFLogin& FLogin();
void DestroyFLogin();

// The program's sign-in over Db (see TLoginController::RunLogin).
bool RunLogin(TLoginDatabase& db);

}  // namespace lumo
