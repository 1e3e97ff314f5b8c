#pragma once
// Tokens of a PL/SQL block, as the block translator reads them.

#include <QString>

#include <vector>

namespace ora::plsql {

struct Token {
    enum class Kind {
        Ident,        // unquoted identifier or key word, as written
        QuotedIdent,  // "..." identifier; text is the inside
        String,       // character literal; text is the value (quotes undone)
        Number,       // numeric literal, as written
        Bind,         // :name; text is the name in upper case
        Symbol,       // operator or punctuation
        End,          // end of the text
    };
    Kind kind = Kind::End;
    QString text;
    int line = 1;  // 1-based line of the token's first character

    // Key word or unquoted identifier, compared case-insensitively.
    bool is(const char* word) const;
    bool sym(const char* s) const { return kind == Kind::Symbol && text == QLatin1String(s); }
    bool isName() const { return kind == Kind::Ident || kind == Kind::QuotedIdent; }
};

// Splits a block into tokens, dropping comments and white space; the last token is End. Throws
// EDatabaseError on an unterminated literal, quoted identifier or comment, and on a character that
// PL/SQL does not know.
std::vector<Token> tokenize(const QString& text);

// The identifier as PostgreSQL names the object: unquoted names and quoted names written in
// Oracle's upper case fold to lower case; any other quoted name keeps its case.
QString normalizedName(const Token& t);

// The identifier written so that PostgreSQL reads exactly `name`: plain when it is a lower-case
// word, quoted otherwise.
QString pgIdent(const QString& name);

// A string literal in PostgreSQL's standard form.
QString pgLiteral(const QString& value);

}  // namespace ora::plsql
