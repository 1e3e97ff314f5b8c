/*
 * Splits PL/SQL source into tokens and supplies the helpers that write names and strings back out
 * in PostgreSQL spelling. tokenize makes one left-to-right pass, dropping whitespace and comments,
 * and ends a successful scan with an End token; text it cannot lex raises EDatabaseError with a
 * line number. Token text is already decoded: literals lose their quotes and binds their colon. An
 * identifier token goes through normalizedName for case folding, and the resulting name suits
 * pgIdent, which quotes it where PostgreSQL needs that. pgLiteral does the same job for string
 * values.
 */
#include "platform/db/plsql/PlSqlLexer.h"

#include "platform/db/OraTypes.h"

#include <QSet>

namespace ora::plsql {

namespace {

// Does not return, so code after a failed check can rely on the condition having held, for
// instance that an index is still inside the text.
[[noreturn]] void fail(const QString& what, int line)
{
    // The two-argument arg() fills both places in one pass, so a percent sequence inside `what` is
    // not taken for another placeholder.
    throw EDatabaseError(
        QStringLiteral("PL/SQL block: %1 (line %2)").arg(what, QString::number(line)));
}

// Letters are judged by Unicode, not just ASCII. Underscore, $ and # may continue a name but not
// begin one, so x_1 is one identifier while _x fails on its first character.
bool identStart(QChar c) { return c.isLetter(); }
bool identPart(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

// Closing delimiter of a q'X...X' literal.
QChar closingQuote(QChar open)
{
    // Only the four bracket pairs have a distinct closer; with another delimiter, as in q'!...!',
    // the same character opens and closes.
    switch (open.unicode()) {
    case u'[':
        return u']';
    case u'(':
        return u')';
    case u'{':
        return u'}';
    case u'<':
        return u'>';
    default:
        return open;
    }
}

}  // namespace

// Matches unquoted identifiers only, ignoring case. A quoted "BEGIN" or the string 'begin'
// therefore never passes for the keyword.
bool Token::is(const char* word) const
{
    return kind == Kind::Ident && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// The order of the branches carries meaning: comments come before the operators - and /, literals
// before identifiers because of the N and q prefixes, numbers before the dot symbol, and
// two-character symbols before single ones. Each branch must move i forward or fail, or the loop
// would not end.
std::vector<Token> tokenize(const QString& text)
{
    std::vector<Token> out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    int line = 1;
    // Yields a null QChar past the end, so lookahead needs no bounds check of its own; a null
    // matches none of the characters compared against.
    auto at = [&](qsizetype k) { return k < n ? text[k] : QChar(); };
    auto push = [&](Token::Kind kind, QString t, int ln) {
        out.push_back(Token{kind, std::move(t), ln});
    };

    while (i < n) {
        const QChar c = text[i];
        if (c == u'\n') {
            ++line;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'-' && at(i + 1) == u'-') {
            // Stops on the newline without consuming it, so the main loop counts that line.
            while (i < n && text[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && at(i + 1) == u'*') {
            const int start = line;
            i += 2;
            while (i < n && !(text[i] == u'*' && at(i + 1) == u'/')) {
                if (text[i] == u'\n')
                    ++line;
                ++i;
            }
            // Reports the line where the comment opened, since by now `line` has reached the end
            // of the text.
            if (i >= n)
                fail(QStringLiteral("unterminated comment"), start);
            i += 2;
            continue;
        }

        // Character literals: '...', N'...', q'[...]', Nq'[...]'.
        qsizetype q = i;
        // Moves q past a national prefix only when a literal really follows, so a name such as
        // NEXT_ID still reaches the identifier branch. The N is dropped, and N'a' gives the same
        // String token as 'a'.
        if ((c == u'n' || c == u'N')
            && (at(i + 1) == u'\''
                || ((at(i + 1) == u'q' || at(i + 1) == u'Q') && at(i + 2) == u'\'')))
            ++q;
        const bool quoteOp = (text[q] == u'q' || text[q] == u'Q') && at(q + 1) == u'\'';
        if (quoteOp || text[q] == u'\'') {
            const int start = line;
            QString value;
            if (quoteOp) {
                const QChar open = at(q + 2);
                if (open.isNull() || open.isSpace())
                    fail(QStringLiteral("bad quote delimiter in q'...' literal"), start);
                const QChar close = closingQuote(open);
                qsizetype k = q + 3;
                // The closer ends the literal only when a quote comes right after it. In
                // q'[a]b's]' the first ] is followed by b and the inner quote has no ] before it,
                // so the value is a]b's.
                while (k < n && !(text[k] == close && at(k + 1) == u'\'')) {
                    if (text[k] == u'\n')
                        ++line;
                    value += text[k++];
                }
                if (k >= n)
                    fail(QStringLiteral("unterminated character literal"), start);
                // Skips the closing delimiter and the quote after it.
                i = k + 2;
            } else {
                qsizetype k = q + 1;
                for (;;) {
                    if (k >= n)
                        fail(QStringLiteral("unterminated character literal"), start);
                    if (text[k] == u'\'') {
                        // A doubled quote stands for one quote in the value: 'it''s' becomes it's.
                        // For the empty literal '' the scan starts on the second quote, which ends
                        // it at once and gives an empty value.
                        if (at(k + 1) == u'\'') {
                            value += u'\'';
                            k += 2;
                            continue;
                        }
                        break;
                    }
                    if (text[k] == u'\n')
                        ++line;
                    value += text[k++];
                }
                i = k + 1;
            }
            // Carries the opening line, although `line` may have advanced through a literal that
            // spans several.
            push(Token::Kind::String, value, start);
            continue;
        }

        if (identStart(c)) {
            qsizetype k = i + 1;
            while (k < n && identPart(text[k]))
                ++k;
            // Keeps the case as written; is() ignores case and normalizedName folds it later.
            push(Token::Kind::Ident, text.mid(i, k - i), line);
            i = k;
            continue;
        }
        if (c == u'"') {
            qsizetype k = i + 1;
            // A quoted identifier may not cross a line end, so the line count needs no update
            // here.
            while (k < n && text[k] != u'"' && text[k] != u'\n')
                ++k;
            if (k >= n || text[k] != u'"')
                fail(QStringLiteral("unterminated quoted identifier"), line);
            if (k == i + 1)
                fail(QStringLiteral("empty quoted identifier"), line);
            push(Token::Kind::QuotedIdent, text.mid(i + 1, k - i - 1), line);
            i = k + 1;
            continue;
        }
        // A leading dot counts as a number only before a digit: .5 is one token, while the dot in
        // a.b stays a symbol.
        if (c.isDigit() || (c == u'.' && at(i + 1).isDigit())) {
            qsizetype k = i;
            while (k < n && text[k].isDigit())
                ++k;
            // "1..10" is a range, not the number "1."
            if (k < n && text[k] == u'.' && at(k + 1) != u'.') {
                // Takes the dot even with no digits after it, so "1." is one number. In "1..10"
                // the test above fails and the tokens are 1, .. and 10.
                ++k;
                while (k < n && text[k].isDigit())
                    ++k;
            }
            if (k < n && (text[k] == u'e' || text[k] == u'E')) {
                qsizetype e = k + 1;
                if (e < n && (text[e] == u'+' || text[e] == u'-'))
                    ++e;
                // The exponent is taken only if a digit follows the e and its optional sign. 1e-3
                // is one number, while 1else gives the number 1 and the identifier else.
                if (e < n && text[e].isDigit()) {
                    k = e;
                    while (k < n && text[k].isDigit())
                        ++k;
                }
            }
            push(Token::Kind::Number, text.mid(i, k - i), line);
            i = k;
            continue;
        }
        // Leaves := to the symbol table below. Otherwise a name or digit must follow the colon
        // directly, so both :id and :1 are binds.
        if (c == u':' && at(i + 1) != u'=') {
            qsizetype k = i + 1;
            if (k < n && (identStart(text[k]) || text[k].isDigit())) {
                while (k < n && identPart(text[k]))
                    ++k;
                // Unquoted bind names are upper-cased, the form BlockPlan uses for its bind names,
                // so :id and :ID are the same bind.
                push(Token::Kind::Bind, text.mid(i + 1, k - i - 1).toUpper(), line);
                i = k;
                continue;
            }
            if (k < n && text[k] == u'"') {
                qsizetype e = k + 1;
                while (e < n && text[e] != u'"' && text[e] != u'\n')
                    ++e;
                if (e >= n || text[e] != u'"' || e == k + 1)
                    fail(QStringLiteral("bad bind variable name"), line);
                // A quoted bind name keeps its case as written.
                push(Token::Kind::Bind, text.mid(k + 1, e - k - 1), line);
                i = e + 1;
                continue;
            }
            fail(QStringLiteral("a colon that starts no bind variable"), line);
        }

        // Tried before the single characters, or >= would split into > and =. All entries are two
        // characters long, so their order among themselves does not matter.
        static const char* const twoChar[] = {":=", "=>", "..", "||", "<=", ">=", "<>",
                                              "!=", "^=", "~=", "**", "<<", ">>"};
        bool matched = false;
        for (const char* s : twoChar) {
            if (c == QLatin1Char(s[0]) && at(i + 1) == QLatin1Char(s[1])) {
                push(Token::Kind::Symbol, QString::fromLatin1(s), line);
                i += 2;
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        if (QStringLiteral("(),;.+-*/=<>%@").contains(c)) {
            push(Token::Kind::Symbol, QString(c), line);
            ++i;
            continue;
        }
        fail(QStringLiteral("unexpected character '%1'").arg(c), line);
    }
    // Even empty text yields this token, so a parser can stop on End instead of testing for the
    // end of the vector.
    push(Token::Kind::End, QString(), line);
    return out;
}

// Folds a name to PostgreSQL's lower case unless it was quoted with lower-case letters in it. Emp,
// EMP and "EMP" all become emp, while "Emp" stays Emp.
QString normalizedName(const Token& t)
{
    if (t.kind == Token::Kind::QuotedIdent && t.text != t.text.toUpper())
        return t.text;
    return t.text.toLower();
}

// Expects a name already folded, since an upper-case letter forces quotes and PostgreSQL then
// keeps the case: emp stays bare, but EMP becomes "EMP", a different name.
QString pgIdent(const QString& name)
{
    // Words PostgreSQL reserves (also as function or type names) but Oracle lets a routine or a
    // package carry.
    static const QSet<QString> reserved = {
        QStringLiteral("all"),
        QStringLiteral("analyse"),
        QStringLiteral("analyze"),
        QStringLiteral("and"),
        QStringLiteral("any"),
        QStringLiteral("array"),
        QStringLiteral("as"),
        QStringLiteral("asc"),
        QStringLiteral("asymmetric"),
        QStringLiteral("authorization"),
        QStringLiteral("binary"),
        QStringLiteral("both"),
        QStringLiteral("case"),
        QStringLiteral("cast"),
        QStringLiteral("check"),
        QStringLiteral("collate"),
        QStringLiteral("collation"),
        QStringLiteral("column"),
        QStringLiteral("concurrently"),
        QStringLiteral("constraint"),
        QStringLiteral("create"),
        QStringLiteral("cross"),
        QStringLiteral("current_catalog"),
        QStringLiteral("current_date"),
        QStringLiteral("current_role"),
        QStringLiteral("current_schema"),
        QStringLiteral("current_time"),
        QStringLiteral("current_timestamp"),
        QStringLiteral("current_user"),
        QStringLiteral("default"),
        QStringLiteral("deferrable"),
        QStringLiteral("desc"),
        QStringLiteral("distinct"),
        QStringLiteral("do"),
        QStringLiteral("else"),
        QStringLiteral("end"),
        QStringLiteral("except"),
        QStringLiteral("false"),
        QStringLiteral("fetch"),
        QStringLiteral("for"),
        QStringLiteral("foreign"),
        QStringLiteral("freeze"),
        QStringLiteral("from"),
        QStringLiteral("full"),
        QStringLiteral("grant"),
        QStringLiteral("group"),
        QStringLiteral("having"),
        QStringLiteral("ilike"),
        QStringLiteral("in"),
        QStringLiteral("initially"),
        QStringLiteral("inner"),
        QStringLiteral("intersect"),
        QStringLiteral("into"),
        QStringLiteral("is"),
        QStringLiteral("isnull"),
        QStringLiteral("join"),
        QStringLiteral("lateral"),
        QStringLiteral("leading"),
        QStringLiteral("left"),
        QStringLiteral("like"),
        QStringLiteral("limit"),
        QStringLiteral("localtime"),
        QStringLiteral("localtimestamp"),
        QStringLiteral("natural"),
        QStringLiteral("not"),
        QStringLiteral("notnull"),
        QStringLiteral("null"),
        QStringLiteral("offset"),
        QStringLiteral("on"),
        QStringLiteral("only"),
        QStringLiteral("or"),
        QStringLiteral("order"),
        QStringLiteral("outer"),
        QStringLiteral("overlaps"),
        QStringLiteral("placing"),
        QStringLiteral("primary"),
        QStringLiteral("references"),
        QStringLiteral("returning"),
        QStringLiteral("right"),
        QStringLiteral("select"),
        QStringLiteral("session_user"),
        QStringLiteral("similar"),
        QStringLiteral("some"),
        QStringLiteral("symmetric"),
        QStringLiteral("table"),
        QStringLiteral("tablesample"),
        QStringLiteral("then"),
        QStringLiteral("to"),
        QStringLiteral("trailing"),
        QStringLiteral("true"),
        QStringLiteral("union"),
        QStringLiteral("unique"),
        QStringLiteral("user"),
        QStringLiteral("using"),
        QStringLiteral("variadic"),
        QStringLiteral("verbose"),
        QStringLiteral("when"),
        QStringLiteral("where"),
        QStringLiteral("window"),
        QStringLiteral("with"),
    };
    // Plain means lower-case ASCII letters, digits and underscore, not starting with a digit.
    // Names with $ or #, which Oracle allows, are therefore quoted.
    bool plain = !name.isEmpty() && (name[0] == u'_' || (name[0] >= u'a' && name[0] <= u'z'));
    for (QChar ch : name) {
        if (!plain)
            break;
        plain = ch == u'_' || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9');
    }
    // A plain name is lower case by now, so an exact lookup in the lower-case set is enough; table
    // comes out as "table".
    if (plain && !reserved.contains(name))
        return name;
    QString q = name;
    // An embedded double quote is doubled so that it does not end the identifier: a"b becomes
    // "a""b".
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// Reverses the lexer's decoding: it's becomes 'it''s'. Backslashes pass through unchanged, which
// fits PostgreSQL's plain strings while standard_conforming_strings is on.
QString pgLiteral(const QString& value)
{
    QString q = value;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

}  // namespace ora::plsql
