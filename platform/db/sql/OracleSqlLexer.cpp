/*
 * Cuts a statement into tokens in one left-to-right pass, trying the token forms in a fixed order
 * at each position. White space and comments become tokens too, so joining the text fields gives
 * the statement back, except that q'...' literals come out in plain quoting. The order of the
 * tests matters: literals with an N or q prefix come before words, and numbers before the single
 * dot. An unterminated literal, quoted identifier or block comment throws with an Oracle-style
 * message.
 */
#include "platform/db/sql/OracleSqlLexer.h"

#include "platform/db/OraTypes.h"

namespace ora::sqllex {

bool isWordStart(QChar c) { return c.isLetter() || c == u'_'; }

// Digits, $ and # may continue a word but not start one. Bind names use this test from their first
// character, which is what lets :1 be a bind.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

QString quoted(const QString& content)
{
    QString s = content;
    s.replace(u'\'', QStringLiteral("''"));
    return u'\'' + s + u'\'';
}

// The four bracket kinds close with their partner, any other character with itself, so q'!it's!'
// ends at !'.
QChar closingDelimiter(QChar open)
{
    switch (open.unicode()) {
    case u'[':
        return u']';
    case u'{':
        return u'}';
    case u'<':
        return u'>';
    case u'(':
        return u')';
    default:
        return open;
    }
}

}  // namespace

std::vector<Token> tokenize(const QString& sql)
{
    std::vector<Token> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Past the end this gives a null character, which equals none of the characters compared here,
    // so looking ahead needs no bounds checks.
    auto at = [&](qsizetype k) { return k < n ? sql[k] : QChar(); };
    auto push = [&](TokenKind kind, qsizetype from, qsizetype to, QString value = {}) {
        out.push_back(Token{kind, sql.mid(from, to - from), std::move(value), from});
    };

    while (i < n) {
        const QChar c = sql[i];
        const qsizetype start = i;

        if (c.isSpace()) {
            while (i < n && sql[i].isSpace())
                ++i;
            push(TokenKind::Space, start, i);
            continue;
        }
        if (c == u'-' && at(i + 1) == u'-') {
            // The line break stays outside the comment and starts the next Space token.
            while (i < n && sql[i] != u'\n')
                ++i;
            push(TokenKind::Comment, start, i);
            continue;
        }
        if (c == u'/' && at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0)
                throw EDatabaseError(QStringLiteral("ORA-01742: comment not properly terminated"));
            i = end + 2;
            push(TokenKind::Comment, start, i);
            continue;
        }

        // q'[...]' and Nq'[...]': the alternative quoting; written out as a plain literal.
        {
            // Looks ahead with q and leaves i alone, so a word that merely begins with n or q
            // still reaches the word branch below.
            qsizetype q = i;
            if ((sql[q] == u'n' || sql[q] == u'N') && (at(q + 1) == u'q' || at(q + 1) == u'Q'))
                ++q;
            // (a word would have taken a letter that follows a word character, so this is a token start)
            if ((sql[q] == u'q' || sql[q] == u'Q') && at(q + 1) == u'\'' && q + 2 < n) {
                const QChar close = closingDelimiter(sql[q + 2]);
                const qsizetype contentStart = q + 3;
                qsizetype k = contentStart;
                // Only the delimiter directly followed by a quote ends the literal: in q'[a]b]'
                // the first ] is content.
                while (k + 1 < n && !(sql[k] == close && sql[k + 1] == u'\''))
                    ++k;
                if (k + 1 >= n)
                    throw EDatabaseError(
                        QStringLiteral("ORA-01756: quoted string not properly terminated"));
                const QString content = sql.mid(contentStart, k - contentStart);
                i = k + 2;
                // Built without push because the text differs from the source: q'[it's]' gets the
                // text 'it''s' and the value it's, while pos still points at the prefix.
                out.push_back(Token{TokenKind::String, quoted(content), content, start});
                continue;
            }
        }

        // '...' and N'...'
        if (c == u'\'' || ((c == u'n' || c == u'N') && at(i + 1) == u'\'')) {
            qsizetype k = (c == u'\'') ? i + 1 : i + 2;
            QString content;
            for (;;) {
                if (k >= n)
                    throw EDatabaseError(
                        QStringLiteral("ORA-01756: quoted string not properly terminated"));
                if (sql[k] == u'\'') {
                    // A doubled quote stands for one quote and the literal goes on: 'a''b' has the
                    // value a'b.
                    if (at(k + 1) == u'\'') {
                        content += u'\'';
                        k += 2;
                        continue;
                    }
                    ++k;
                    break;
                }
                content += sql[k++];
            }
            i = k;
            push(TokenKind::String, start, i, content);
            continue;
        }
        if (c == u'"') {
            const qsizetype end = sql.indexOf(u'"', i + 1);
            if (end < 0)
                throw EDatabaseError(
                    QStringLiteral("ORA-01740: missing double quote in identifier"));
            i = end + 1;
            push(TokenKind::QuotedIdent, start, i, sql.mid(start + 1, end - start - 1));
            continue;
        }
        if (isWordStart(c)) {
            while (i < n && isWordChar(sql[i]))
                ++i;
            // The upper-case value serves comparisons; the text keeps the spelling of the source.
            push(TokenKind::Word, start, i, sql.mid(start, i - start).toUpper());
            continue;
        }
        if (isDigit(c) || (c == u'.' && isDigit(at(i + 1)))) {
            while (i < n && isDigit(sql[i]))
                ++i;
            // A dot followed by a second dot is not part of the number, so 1..n gives 1, two Dot
            // tokens and n.
            if (at(i) == u'.' && at(i + 1) != u'.') {
                ++i;
                while (i < n && isDigit(sql[i]))
                    ++i;
            }
            // The e belongs to the number only if a digit follows, with or without a sign. In 2E-5
            // the step of two skips E- and the loop takes the 5; in 1em the number is just 1.
            if ((at(i) == u'e' || at(i) == u'E')
                && (isDigit(at(i + 1))
                    || ((at(i + 1) == u'+' || at(i + 1) == u'-') && isDigit(at(i + 2))))) {
                i += 2;
                while (i < n && isDigit(sql[i]))
                    ++i;
            }
            push(TokenKind::Number, start, i);
            continue;
        }
        if (c == u':') {
            const QChar d = at(i + 1);
            // Taking :: as a whole keeps its second colon from starting a bind, as in a::int.
            if (d == u'=' || d == u':') {
                i += 2;
                push(TokenKind::Op, start, i);
                continue;
            }
            if (isWordChar(d)) {
                i += 1;
                while (i < n && isWordChar(sql[i]))
                    ++i;
                push(TokenKind::Bind, start, i, sql.mid(start + 1, i - start - 1).toUpper());
                continue;
            }
            ++i;
            push(TokenKind::Op, start, i);
            continue;
        }
        switch (c.unicode()) {
        case u'(':
            ++i;
            push(TokenKind::LParen, start, i);
            continue;
        case u')':
            ++i;
            push(TokenKind::RParen, start, i);
            continue;
        case u',':
            ++i;
            push(TokenKind::Comma, start, i);
            continue;
        case u';':
            ++i;
            push(TokenKind::Semicolon, start, i);
            continue;
        // A dot with a digit behind it was already taken as a number such as .5, so this one is a
        // separator as in t.id.
        case u'.':
            ++i;
            push(TokenKind::Dot, start, i);
            continue;
        default:
            break;
        }
        {
            static const QString pairs[] = {QStringLiteral("||"), QStringLiteral("<="),
                                            QStringLiteral(">="), QStringLiteral("<>"),
                                            QStringLiteral("!="), QStringLiteral("^="),
                                            QStringLiteral("=>")};
            bool two = false;
            for (const QString& p : pairs) {
                if (c == p[0] && at(i + 1) == p[1]) {
                    two = true;
                    break;
                }
            }
            // A character no test knows becomes a one-character Op, so the loop moves on at every
            // pass and no input is dropped.
            i += two ? 2 : 1;
            push(TokenKind::Op, start, i);
        }
    }
    return out;
}

}  // namespace ora::sqllex
