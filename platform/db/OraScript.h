#pragma once
// A script: several statements and PL/SQL blocks in one text, run one after the other on a session.
// SQL statements end with ";" or with a line holding only "/"; a PL/SQL block (DECLARE or BEGIN, or
// CREATE of a routine, package, trigger or type) ends with a line holding only "/" or with the text.

#include "platform/db/OraTypes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace ora {

class TOraSession;

namespace detail {
class SessionImpl;
}

// The answer of a script's OnError handler.
enum class ErrorAction {
    Fail,      // raise the error (the default)
    Abort,     // stop quietly: Execute returns without raising
    Continue,  // go on with the next statement
};

class TOraScript {
public:
    explicit TOraScript(TOraSession* session = nullptr);
    virtual ~TOraScript();
    TOraScript(const TOraScript&) = delete;
    TOraScript& operator=(const TOraScript&) = delete;

    TOraSession* Session() const { return session_; }
    void SetSession(TOraSession* session) { session_ = session; }

    QStringList& SQL() { return sql_; }
    const QStringList& SQL() const { return sql_; }
    void SetSQLText(const QString& text);

    void Execute();

    // A failed statement: the error, the statement's text and the action to take.
    std::function<void(TOraScript&, const EDatabaseError&, const QString&, ErrorAction&)> OnError;

    // The statements of a script text, as Execute runs them.
    static QStringList SplitStatements(const QString& text);

private:
    TOraSession* session_ = nullptr;
    QStringList sql_;
};

}  // namespace ora
