/*
 * Cuts a SQL script into single statements and runs them one after another on a session. The text
 * is held as lines, joined again when the script runs, and scanned once character by character, so
 * that separators inside quotes and comments don't count. The statements then go through one
 * shared query, and a database error in any of them is handed to OnError, which decides whether
 * the run goes on.
 */
#include "platform/db/OraScript.h"

#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"

#include <QRegularExpression>

namespace ora {

TOraScript::TOraScript(TOraSession* session) : session_(session) {}
TOraScript::~TOraScript() = default;

void TOraScript::SetSQLText(const QString& text)
{
    sql_ = text.split(QLatin1Char('\n'));
    for (QString& l : sql_)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
}

QStringList TOraScript::SplitStatements(const QString& input)
{
    // Text that starts like this has semicolons of its own, so only a "/" line or the end of the
    // input finishes it.
    static const QRegularExpression plsqlStart(
        QStringLiteral(
            "^(declare|begin)\\b|^create\\s+(or\\s+replace\\s+)?((editionable|noneditionable)\\s+)?"
            "(function|procedure|package|trigger|type)\\b"),
        QRegularExpression::CaseInsensitiveOption);

    QString text = input;
    text.remove(QLatin1Char('\r'));
    QStringList out;
    QString cur;
    bool significant = false;  // cur holds more than blanks and comments
    bool plsql = false;
    enum class St { Code, Single, Double, LineComment, BlockComment } st = St::Code;

    // Text of only blanks and comments is dropped, so the "/" after "select 1 from dual;" adds no
    // empty statement.
    auto flush = [&]() {
        const QString s = cur.trimmed();
        if (significant && !s.isEmpty())
            out << s;
        cur.clear();
        significant = false;
        plsql = false;
    };

    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text.at(i);
        const bool lineStart = i == 0 || text.at(i - 1) == QLatin1Char('\n');
        // Inside a quoted text or a block comment a lone "/" is content and must not split.
        if (lineStart && (st == St::Code || st == St::LineComment)) {
            st = St::Code;
            qsizetype end = text.indexOf(QLatin1Char('\n'), i);
            if (end < 0)
                end = n;
            if (QStringView(text).mid(i, end - i).trimmed() == QLatin1String("/")) {
                flush();
                i = end;  // the line break after "/"
                continue;
            }
        }
        switch (st) {
        case St::LineComment:
            cur += ch;
            if (ch == QLatin1Char('\n'))
                st = St::Code;
            continue;
        case St::BlockComment:
            cur += ch;
            if (ch == QLatin1Char('*') && i + 1 < n && text.at(i + 1) == QLatin1Char('/')) {
                cur += text.at(++i);
                st = St::Code;
            }
            continue;
        case St::Single:
            cur += ch;
            if (ch == QLatin1Char('\''))
                st = St::Code;  // a doubled quote reopens at once
            continue;
        case St::Double:
            cur += ch;
            if (ch == QLatin1Char('"'))
                st = St::Code;
            continue;
        case St::Code:
            break;
        }
        if (ch == QLatin1Char('-') && i + 1 < n && text.at(i + 1) == QLatin1Char('-')) {
            st = St::LineComment;
            cur += ch;
            continue;
        }
        if (ch == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('*')) {
            st = St::BlockComment;
            cur += ch;
            continue;
        }
        // The semicolon is left out of a plain statement but kept in a block: "begin a; end;", a
        // "/" line and "delete from t;" give "begin a; end;" and "delete from t".
        if (ch == QLatin1Char(';') && !plsql) {
            flush();
            continue;
        }
        // The kind is decided at the first character outside blanks and comments, so a leading
        // comment doesn't hide a "begin"; it stays part of the statement.
        if (!significant && !ch.isSpace()) {
            significant = true;
            plsql = plsqlStart.match(QStringView(text).mid(i)).hasMatch();
        }
        if (ch == QLatin1Char('\''))
            st = St::Single;
        else if (ch == QLatin1Char('"'))
            st = St::Double;
        cur += ch;
    }
    flush();
    return out;
}

void TOraScript::Execute()
{
    if (!session_)
        throw EDatabaseError(QStringLiteral("The script has no session"));
    const QStringList statements = SplitStatements(sql_.join(QLatin1Char('\n')));
    TOraQuery q(session_);
    // Keeps names such as :new in a trigger body from being turned into parameters.
    q.SetParamCheck(false);
    for (const QString& s : statements) {
        try {
            q.SetSQLText(s);
            q.Execute();
            q.Close();
        } catch (const EDatabaseError& e) {
            // Without a handler, or if it leaves the action alone, the error reaches the caller.
            ErrorAction action = ErrorAction::Fail;
            if (OnError)
                OnError(*this, e, s, action);
            switch (action) {
            case ErrorAction::Fail:
                throw;
            case ErrorAction::Abort:
                // Returns normally, so the caller sees no exception; the remaining statements are
                // not run.
                return;
            case ErrorAction::Continue:
                break;
            }
        }
    }
}

}  // namespace ora
