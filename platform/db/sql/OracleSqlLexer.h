#pragma once
// Splits Oracle SQL (and PL/SQL) text into tokens: string literals, quoted identifiers, comments and
// bind variables are recognised so that the rewriter never looks inside them.

#include <QString>

#include <vector>

namespace ora::sqllex {

enum class TokenKind {
    Space,        // white space
    Comment,      // -- to the end of the line, or /* ... */
    Word,         // identifier or key word
    QuotedIdent,  // "name"
    String,       // '...', N'...', q'[...]' (text is always in the plain '...' form)
    Number,       // 12, 1.5, .5, 1e3
    Bind,         // :NAME or :1
    Op,  // operator characters; "||", "<=", ">=", "<>", "!=", "^=", ":=", "::", "=>" are one token
    LParen,
    RParen,
    Comma,
    Semicolon,
    Dot,
};

struct Token {
    TokenKind kind = TokenKind::Space;
    QString text;  // as it is written out again
    // Word: the text in upper case. QuotedIdent: the name between the quotes. Bind: the name in upper
    // case without the colon. String: the content with quotes undoubled. Otherwise empty.
    QString value;
    qsizetype pos = 0;  // offset in the source text
};

// Throws ora::EDatabaseError for an unterminated literal, quoted identifier or comment.
std::vector<Token> tokenize(const QString& sql);

bool isWordStart(QChar c);
bool isWordChar(QChar c);

}  // namespace ora::sqllex
