#pragma once
// A sign-in window that a test answers: one script of steps per opening of the window; a window
// without a script is closed at once. It records what it showed, its messages, focus and results.

#include "foundation/signin/_login.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace lumo::test {

class ScriptedView : public TLoginView {
public:
    using Step = std::function<void(ScriptedView&)>;

    // What the window showed when it opened.
    struct Shown {
        QString caption;
        bool loginPhase = false;
        QString login;
        QString password;
        QStringList roleLines;
        int roleIndex = -1;
        QString cancelCaption;
        bool facultyVisible = false;
    };

    TLoginController* controller = nullptr;
    // One script per opening of the window; a window without a script is closed at once.
    std::deque<std::vector<Step>> scripts;

    QString login, password, caption, about, cancelCaption;
    bool loginEnabled = true;
    bool loginPhase = true;
    bool waitPanel = false;
    QStringList roleLines;
    int roleIdx = -1;
    bool roleEnabled = false;
    QStringList facultyItems;
    int facultyIdx = -1;
    bool facultyVisible = false;
    bool facultyEnabled = false;  // the window keeps it disabled
    bool visible = false;
    LoginResult result = LoginResult::None;

    QStringList messages;
    QList<Shown> shown;
    QList<LoginControl> focused;
    QList<LoginResult> results;

    QString loginText() const override { return login; }
    void setLoginText(const QString& t) override { login = t; }
    QString passwordText() const override { return password; }
    void setPasswordText(const QString& t) override { password = t; }
    void setLoginEnabled(bool e) override { loginEnabled = e; }
    void setCaption(const QString& c) override { caption = c; }
    void setAboutText(const QString& t) override { about = t; }
    void setCancelCaption(const QString& c) override { cancelCaption = c; }
    void setLoginPhase(bool l) override
    {
        loginPhase = l;
        roleEnabled = !l;
        waitPanel = false;
    }
    void showWaitPanel() override { waitPanel = true; }
    void setRoleLines(const QStringList& l) override
    {
        roleLines = l;
        roleIdx = -1;
    }
    int roleIndex() const override { return roleIdx; }
    void setRoleIndex(int i) override { roleIdx = i; }
    bool roleListEnabled() const override { return roleEnabled; }
    void setRoleListEnabled(bool e) override { roleEnabled = e; }
    void setFacultyItems(const QStringList& i) override
    {
        facultyItems = i;
        facultyIdx = -1;
    }
    int facultyIndex() const override { return facultyIdx; }
    void setFacultyIndex(int i) override { facultyIdx = i; }
    bool facultyListVisible() const override { return facultyVisible; }
    void setFacultyListVisible(bool v) override { facultyVisible = v; }
    bool facultyListEnabled() const override { return facultyEnabled; }
    bool isVisible() const override { return visible; }
    void focus(LoginControl c) override { focused << c; }
    void setResult(LoginResult r) override
    {
        results << r;
        if (visible)
            result = r;
    }
    void message(const QString& t) override { messages << t; }

    LoginResult showModal() override
    {
        shown << Shown{caption,   loginPhase, login,         password,
                       roleLines, roleIdx,    cancelCaption, facultyVisible};
        if (scripts.empty())
            return LoginResult::Cancel;
        const std::vector<Step> script = scripts.front();
        scripts.pop_front();
        visible = true;
        result = LoginResult::None;
        for (const Step& step : script) {
            step(*this);
            if (result != LoginResult::None)
                break;
        }
        visible = false;
        // A script that ends without a result stands for the user closing the window.
        const LoginResult r = result == LoginResult::None ? LoginResult::Cancel : result;
        result = LoginResult::None;
        return r;
    }
};

}  // namespace lumo::test
