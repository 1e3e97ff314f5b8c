// The program's statements are Oracle SQL; the server is PostgreSQL with the compat schema and
// orafce in front of pg_catalog on the search path. Most of the Oracle text runs unchanged there
// (concatenation, date arithmetic, TO_DATE with a time, TRUNC, SUBSTR, INSTR, CONVERT, comparisons of
// text with numbers, sys_context, DUAL and the dictionary views come from the database side). What
// the server cannot take is rewritten here,
// on a token tree, never inside literals, quoted names or comments:
//
//   ''                       NULL (Oracle has no empty string)
//   SYSDATE                  sysdate() (whole seconds, see db/compat)
//   S.NEXTVAL, S.CURRVAL     nextval('S'), currval('S')
//   TABLE(pkg.fn(...))       pkg.fn(...) (a package is a schema of the same name)
//   NVL(a, b)                COALESCE(a, b); a bare number b is written as a quoted literal, so that
//                            it takes the type of a: NVL(text, 0) gives '0', NVL(number, 0) gives 0
//   NVL2(a, b, c)            CASE WHEN a IS NOT NULL THEN b ELSE c END
//   DECODE(x, s1, r1, ..., d) CASE; a NULL search value matches a NULL x as in Oracle
//   NLSSORT(x, 'NLS_SORT=XCZECH') (x) COLLATE "cs-x-icu"
//   MINUS                    EXCEPT
//   ^=                       <>
//   (subquery) in FROM       gets an alias when it has none
//   "UPPER"                  "upper" (Oracle's quoted upper-case name is the plain name)
//   DO, LIMIT, ...           "do", "limit": column names that PostgreSQL reserves
//   :NAME, :1                $1, $2, ... (one number per distinct name)
//   UPDATE t a SET a.c = ... SET c = ... (PostgreSQL takes no qualifier there)
//   DELETE t WHERE ...       DELETE FROM t WHERE ...
//   RETURNING c INTO :c      RETURNING c; the bind names go to RewrittenSql::returningInto
//   comments                 dropped (hints mean nothing to PostgreSQL)
//
// Old-style outer joins, "a.x = b.x(+)", are rewritten to ANSI joins when their meaning is plain:
// the query's FROM is a comma list, every condition that carries (+) is a conjunct of the WHERE
// (joined by AND, not under OR or inside parentheses), and each (+) column is qualified by its table
// or alias. The FROM list becomes "a CROSS JOIN c LEFT JOIN b ON <all (+) conditions of b>", the other
// conditions stay in the WHERE, which is what Oracle does with them. An outer-joined table is placed
// after every table its conditions name, so a table listed before its partner moves behind it; with
// "SELECT *" that would change the column order and is refused. Anything else with (+) is refused
// with an error that says to write the ANSI join, which Oracle takes as well.
//
// Refused as well, with a text that names the construct: ROWNUM, CONNECT BY, INTERSECT mixed with
// other set operators (Oracle evaluates them left to right, PostgreSQL gives INTERSECT precedence).

#include "platform/db/sql/OracleSql.h"

#include "platform/db/sql/OracleSqlLexer.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace ora {
namespace {

using sqllex::Token;
using sqllex::TokenKind;

// The tree mirrors parentheses and nothing else, so a flat loop over one Seq sees just its own
// level: a comma inside f(a, b) sits in the kids of a group and cannot be mistaken for a separator
// of the outer list. The code below relies on this wherever it looks for FROM, AND or a comma.
struct Node {
    Token tok;               // the token; for a group its "("
    std::vector<Node> kids;  // a group's content, without the parentheses
    bool group = false;
};
using Seq = std::vector<Node>;

// Being [[noreturn]], it can stand as the last branch of an if chain, and the code after it may
// count on the condition having held.
[[noreturn]] void refuse(const QString& message) { throw EDatabaseError(message); }

// Shared by outerJoinBlock(), which knows the place is wrong, and by range(), which raises it for
// a (+) that reached plain output without being turned into a join.
const QString kPlusPlacement = QStringLiteral(
    "Outer join (+) is supported only in a condition of its own in the WHERE clause of a query whose FROM "
    "is a comma list, joined to the other conditions by AND (not under OR, not inside parentheses); "
    "write the join as ANSI LEFT JOIN ... ON ... instead");

// PostgreSQL reserves these words, Oracle SQL gives them no meaning: as names they must be quoted.
const QSet<QString>& pgReservedNames()
{
    // Compared with Token::value, so the entries are in upper case. plainWord() writes a hit in
    // quoted lower case, the form PostgreSQL folds an unquoted name to: LIMIT becomes "limit".
    static const QSet<QString> words{
        QStringLiteral("DO"),
        QStringLiteral("LIMIT"),
        QStringLiteral("ANALYSE"),
        QStringLiteral("ANALYZE"),
        QStringLiteral("ARRAY"),
        QStringLiteral("ASYMMETRIC"),
        QStringLiteral("SYMMETRIC"),
        QStringLiteral("BINARY"),
        QStringLiteral("COLLATION"),
        QStringLiteral("CONCURRENTLY"),
        QStringLiteral("CURRENT_CATALOG"),
        QStringLiteral("CURRENT_ROLE"),
        QStringLiteral("FREEZE"),
        QStringLiteral("ILIKE"),
        QStringLiteral("ISNULL"),
        QStringLiteral("NOTNULL"),
        QStringLiteral("PLACING"),
        QStringLiteral("TABLESAMPLE"),
        QStringLiteral("VARIADIC"),
        QStringLiteral("VERBOSE"),
        QStringLiteral("WINDOW"),
    };
    return words;
}

// Words that end a FROM item, so that the word after a derived table is not its alias.
const QSet<QString>& notAnAlias()
{
    // Consulted after a derived table and after the last name of a FROM item. A keyword absent
    // from this set would be taken for an alias there, and the derived table before it would go
    // out without one.
    static const QSet<QString> words{
        QStringLiteral("WHERE"),   QStringLiteral("GROUP"),     QStringLiteral("HAVING"),
        QStringLiteral("ORDER"),   QStringLiteral("CONNECT"),   QStringLiteral("START"),
        QStringLiteral("FOR"),     QStringLiteral("UNION"),     QStringLiteral("INTERSECT"),
        QStringLiteral("MINUS"),   QStringLiteral("EXCEPT"),    QStringLiteral("JOIN"),
        QStringLiteral("INNER"),   QStringLiteral("LEFT"),      QStringLiteral("RIGHT"),
        QStringLiteral("FULL"),    QStringLiteral("CROSS"),     QStringLiteral("NATURAL"),
        QStringLiteral("ON"),      QStringLiteral("USING"),     QStringLiteral("MODEL"),
        QStringLiteral("FETCH"),   QStringLiteral("OFFSET"),    QStringLiteral("PIVOT"),
        QStringLiteral("UNPIVOT"), QStringLiteral("RETURNING"), QStringLiteral("SET"),
        QStringLiteral("VALUES"),  QStringLiteral("WHEN"),      QStringLiteral("THEN"),
        QStringLiteral("ELSE"),    QStringLiteral("END"),       QStringLiteral("INTO"),
        QStringLiteral("WINDOW"),
    };
    return words;
}

// The clauses of a query block that follow its FROM.
const QSet<QString>& clauseWords()
{
    // FETCH and OFFSET are also possible names, so clauses() checks the word that follows before
    // it accepts them.
    static const QSet<QString> words{
        QStringLiteral("WHERE"), QStringLiteral("GROUP"),   QStringLiteral("HAVING"),
        QStringLiteral("ORDER"), QStringLiteral("CONNECT"), QStringLiteral("START"),
        QStringLiteral("FOR"),   QStringLiteral("FETCH"),   QStringLiteral("OFFSET"),
    };
    return words;
}

// Significant means neither blank nor comment. A group counts even when it is empty, because its
// parentheses are part of the statement.
bool isSig(const Node& n)
{
    return n.group || (n.tok.kind != TokenKind::Space && n.tok.kind != TokenKind::Comment);
}

// The token of a group is its "(", so groups are ruled out first; otherwise a whole parenthesised
// part could pass for a single token.
bool isKind(const Node& n, TokenKind k) { return !n.group && n.tok.kind == k; }

// The word to compare with must be in upper case. A quoted name has another kind, so "FROM" in
// double quotes is not taken for the keyword.
bool isWord(const Node& n, QStringView w) { return isKind(n, TokenKind::Word) && n.tok.value == w; }

// Keywords are of kind Word too and pass this test; callers that must tell them apart check the
// word itself as well.
bool isName(const Node& n)
{
    return isKind(n, TokenKind::Word) || isKind(n, TokenKind::QuotedIdent);
}

bool isSetOperator(const Node& n)
{
    return isWord(n, u"UNION") || isWord(n, u"INTERSECT") || isWord(n, u"MINUS")
           || isWord(n, u"EXCEPT");
}

// Starts after i and returns e when nothing significant is left, so the result must be compared
// with e before it is used as an index.
int nextSig(const Seq& s, int i, int e)
{
    for (++i; i < e; ++i)
        if (isSig(s[i]))
            return i;
    return e;
}

// Unlike nextSig(), this one looks at b itself. It returns e for a range that is empty or holds
// only blanks and comments.
int firstSig(const Seq& s, int b, int e)
{
    for (; b < e; ++b)
        if (isSig(s[b]))
            return b;
    return e;
}

// Searches backwards down to and including b. Failure is -1 and not b - 1, which callers can test
// with "< b" as well as with "< 0", since b is not negative.
int prevSig(const Seq& s, int i, int b)
{
    for (--i; i >= b; --i)
        if (isSig(s[i]))
            return i;
    return -1;
}

// Accepts blanks and comments inside, as in "( + )", but exactly one significant node. "(+ 1)" has
// two and stays an ordinary parenthesised expression.
bool isPlusMarker(const Node& n)
{
    if (!n.group)
        return false;
    int count = 0;
    bool plus = false;
    for (const Node& k : n.kids) {
        if (!isSig(k))
            continue;
        ++count;
        plus = isKind(k, TokenKind::Op) && k.tok.text == u"+";
    }
    return count == 1 && plus;
}

// Calls itself on a leading group, so ((SELECT ...)) and ((SELECT ...) UNION ...) count as
// subqueries too.
bool isSubquery(const Node& n)
{
    if (!n.group)
        return false;
    const int f = firstSig(n.kids, 0, int(n.kids.size()));
    if (f == int(n.kids.size()))
        return false;
    const Node& k = n.kids[f];
    return isWord(k, u"SELECT") || isWord(k, u"WITH") || isSubquery(k);
}

// Oracle's name for comparison: unquoted names and quoted upper-case names in upper case, quoted
// mixed-case names as they are.
QString normalName(const Node& n) { return n.tok.value; }

bool hasLower(const QString& s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isLower(); });
}

// A name with any lower-case letter was quoted for its case and keeps it: "Jmeno" stays "Jmeno",
// while "JMENO" becomes "jmeno". The name is expected without its quotes, as Token::value holds
// it.
QString quotedIdent(const QString& name)
{
    return u'"' + (hasLower(name) ? name : name.toLower()) + u'"';
}

// Takes the raw value without its quotes and doubles each quote inside: O'Neil becomes 'O''Neil'.
QString sqlLiteral(const QString& s)
{
    QString t = s;
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

using Range = std::pair<int, int>;

// Returns one range more than there are separators at this level, also when ranges are empty. An
// empty input therefore gives one empty range, and "f()" is seen by args() as a call with a single
// empty argument.
std::vector<Range> splitTop(const Seq& s, int b, int e, TokenKind sep)
{
    std::vector<Range> out;
    int start = b;
    for (int i = b; i < e; ++i) {
        if (isKind(s[i], sep)) {
            out.emplace_back(start, i);
            start = i + 1;
        }
    }
    out.emplace_back(start, e);
    return out;
}

// A node range that is one operand (a name, a literal, a bind, a function call) needs no parentheses.
bool isPrimary(const Seq& s, int b, int e)
{
    // Walks over names and dots and allows a group only as the last node: "a.b" and "pkg.fn(x)"
    // pass, while "a + b" stops at the operator and is reported as needing parentheses.
    std::vector<int> sig;
    for (int i = b; i < e; ++i)
        if (isSig(s[i]))
            sig.push_back(i);
    if (sig.empty())
        return true;
    if (sig.size() == 1)
        return true;
    for (size_t k = 0; k < sig.size(); ++k) {
        const Node& n = s[sig[k]];
        const bool last = k + 1 == sig.size();
        if (isName(n) || isKind(n, TokenKind::Dot))
            continue;
        if (last && n.group)
            return true;
        return false;
    }
    return true;
}

// A bare number, possibly signed: "0", "-1", "2.5".
bool bareNumber(const Seq& s, int b, int e, QString* text)
{
    // The text is written only when the result is true. Sign and digits are joined without what
    // stood between them, so "- 1" gives "-1".
    std::vector<int> sig;
    for (int i = b; i < e; ++i)
        if (isSig(s[i]))
            sig.push_back(i);
    if (sig.size() == 1 && isKind(s[sig[0]], TokenKind::Number)) {
        *text = s[sig[0]].tok.text;
        return true;
    }
    if (sig.size() == 2 && isKind(s[sig[0]], TokenKind::Op)
        && (s[sig[0]].tok.text == u"-" || s[sig[0]].tok.text == u"+")
        && isKind(s[sig[1]], TokenKind::Number)) {
        *text = s[sig[0]].tok.text + s[sig[1]].tok.text;
        return true;
    }
    return false;
}

// NULL or the empty literal.
bool nullLiteral(const Seq& s, int b, int e)
{
    // Needs exactly one significant node. The empty literal is included because range() writes it
    // as NULL, so DECODE has to treat it as NULL as well.
    const int f = firstSig(s, b, e);
    if (f == e || nextSig(s, f, e) != e)
        return false;
    return isWord(s[f], u"NULL") || (isKind(s[f], TokenKind::String) && s[f].tok.value.isEmpty());
}

bool stringLiteral(const Seq& s, int b, int e)
{
    // The empty literal is left out here and belongs to nullLiteral(), so no argument is both.
    const int f = firstSig(s, b, e);
    return f != e && nextSig(s, f, e) == e && isKind(s[f], TokenKind::String)
           && !s[f].tok.value.isEmpty();
}

// Turns one statement's tree into PostgreSQL text. statement() cuts a level into query blocks,
// block() handles the FROM and WHERE of each, range() writes the tokens and goes back to
// statement() for every group it meets, which is how nested subqueries get the same treatment. The
// bind numbers, the alias marks and the alias counter are shared by all levels, so one object
// serves one statement.
class Rewriter {
public:
    // The map gives each bind name its 1-based parameter number, as collectBinds() assigns it.
    explicit Rewriter(QHash<QString, int> binds) : binds_(std::move(binds)) {}

    // A statement or a parenthesised part: query blocks get their FROM and WHERE treatment.
    QString statement(const Seq& s, int b, int e)
    {
        // Runs once for each level, since every group comes back through here; parentheses thus
        // make a mixture of operators acceptable.
        checkSetOperators(s, b, e);
        QString out;
        int i = b;
        // Each round writes what stands before the next SELECT and then that SELECT's block. For
        // "SELECT a FROM t UNION SELECT b FROM u" the first block ends before UNION; the second
        // round writes "UNION " through range() and then the second block.
        while (i < e) {
            int sel = -1;
            for (int k = i; k < e; ++k) {
                if (isWord(s[k], u"SELECT")) {
                    sel = k;
                    break;
                }
            }
            // No further SELECT on this level: the rest is a plain expression, the end of a DML
            // statement or the like, and needs token rewrites only.
            if (sel < 0) {
                out += range(s, i, e);
                break;
            }
            out += range(s, i, sel);
            int end = sel + 1;
            // A set operator ends the block, because each side has a FROM and a WHERE of its own.
            // SELECTs inside parentheses are hidden in groups and do not matter here.
            while (end < e && !isSetOperator(s[end]) && !isKind(s[end], TokenKind::Semicolon))
                ++end;
            out += block(s, sel, end);
            i = end;
        }
        return out;
    }

private:
    QHash<QString, int> binds_;
    // Text to write after the closing parenthesis of a group. markDerivedAliases() fills it and
    // range() reads it. The key is the node's address, as two derived tables may have the same
    // text.
    QHash<const Node*, QString> aliasAfter_;
    // Counts over the whole statement and not per block, so that generated aliases of nested and
    // neighbouring queries differ.
    int derivedCount_ = 0;

    // Several INTERSECTs in a row are accepted, since with one operator the order of evaluation is
    // the same in both databases; only the mixture is refused.
    static void checkSetOperators(const Seq& s, int b, int e)
    {
        bool intersect = false;
        bool other = false;
        for (int i = b; i < e; ++i) {
            if (isWord(s[i], u"INTERSECT"))
                intersect = true;
            else if (isSetOperator(s[i]))
                other = true;
        }
        if (intersect && other)
            refuse(QStringLiteral(
                "INTERSECT together with UNION or MINUS on one level is not supported (the "
                "operators would not be evaluated left to right): put the intended order in "
                "parentheses"));
    }

    // Token-level rewrites of a node range.
    QString range(const Seq& s, int b, int e)
    {
        // Writes the nodes in their order and keeps the original spacing. A word may take
        // following nodes with it, which is why word() returns the index from which the loop goes
        // on.
        QString out;
        for (int i = b; i < e; ++i) {
            const Node& n = s[i];
            if (n.group) {
                // outerJoinBlock() removes the markers it understands before it calls this method.
                // One that arrives here stands elsewhere, for example in a select list, in an ON
                // condition or inside parentheses.
                if (isPlusMarker(n))
                    refuse(kPlusPlacement);
                out += u'(' + statement(n.kids, 0, int(n.kids.size())) + u')';
                // The mark must exist before the group is written, so block() calls
                // markDerivedAliases() ahead of any output of its FROM.
                if (auto it = aliasAfter_.constFind(&n); it != aliasAfter_.constEnd())
                    out += u' ' + *it;
                continue;
            }
            const Token& t = n.tok;
            switch (t.kind) {
            case TokenKind::Space:
                out += t.text;
                break;
            case TokenKind::Comment:
                out += u' ';
                break;
            case TokenKind::String:
                out += t.value.isEmpty() ? QStringLiteral("NULL") : t.text;
                break;
            case TokenKind::Bind:
                // A name absent from the map would give $0. That cannot happen as long as
                // collectBinds() has walked the same tree, after the INTO part was cut from it.
                out += u'$' + QString::number(binds_.value(t.value));
                break;
            case TokenKind::Op:
                out += t.text == u"^=" ? QStringLiteral("<>") : t.text;
                break;
            case TokenKind::Word:
            case TokenKind::QuotedIdent:
                i = word(s, i, e, out);
                break;
            default:
                out += t.text;
                break;
            }
        }
        return out;
    }

    static QString plainWord(const Token& t)
    {
        // Unquoted names that PostgreSQL does not reserve keep their spelling, because the server
        // folds them to lower case itself.
        if (t.kind == TokenKind::QuotedIdent || pgReservedNames().contains(t.value))
            return quotedIdent(t.value);
        return t.text;
    }

    // Emits the word or quoted name at i (and what belongs to it); returns the last index consumed.
    int word(const Seq& s, int i, int e, QString& out)
    {
        const Token& t = s[i].tok;
        // A name after a dot is a column or a member whatever it is called, so it skips the
        // keyword and function rules below: "a.SYSDATE" stays a column and "a.LIMIT" becomes
        // a."limit". The search goes back to index 0 because the dot may lie before the range
        // being written.
        const int before = prevSig(s, i, 0);
        if (before >= 0 && isKind(s[before], TokenKind::Dot)) {
            out += plainWord(t);
            return i;
        }

        // name.NEXTVAL, schema.name.CURRVAL
        {
            // Collects the whole dotted name that starts at i, for example STDOWNER, SEQ, NEXTVAL.
            // If it is no sequence call the list is dropped and just the first name is written
            // below; the later parts come back one by one through the branch for names after a
            // dot.
            std::vector<int> parts{i};
            int k = i;
            for (;;) {
                const int d = nextSig(s, k, e);
                if (d >= e || !isKind(s[d], TokenKind::Dot))
                    break;
                const int w = nextSig(s, d, e);
                if (w >= e || !isName(s[w]))
                    break;
                parts.push_back(w);
                k = w;
            }
            const Node& last = s[parts.back()];
            // Two parts at least are needed, so a column simply called NEXTVAL is left alone.
            // stdowner.seq.NEXTVAL gives nextval('stdowner.seq'); quoted parts keep their double
            // quotes inside the literal, where PostgreSQL parses the name.
            if (parts.size() >= 2 && (isWord(last, u"NEXTVAL") || isWord(last, u"CURRVAL"))) {
                QStringList name;
                for (size_t p = 0; p + 1 < parts.size(); ++p)
                    name << plainWord(s[parts[p]].tok);
                out += (last.tok.value == u"NEXTVAL" ? QStringLiteral("nextval(")
                                                     : QStringLiteral("currval("))
                       + sqlLiteral(name.join(u'.')) + u')';
                return parts.back();
            }
        }
        // A quoted name is an identifier even when it is spelled like a keyword, so none of the
        // rules below apply to it.
        if (t.kind != TokenKind::Word) {
            out += plainWord(t);
            return i;
        }

        const QString& u = t.value;
        const int nx = nextSig(s, i, e);
        // Blanks and comments before the parenthesis do not matter: "NVL (a, b)" is a call too.
        // The names below that are not followed by a group are treated as ordinary names.
        const bool call = nx < e && s[nx].group;
        if (call) {
            const Node& g = s[nx];
            if (u == u"NVL" || u == u"NVL2" || u == u"DECODE" || u == u"NLSSORT") {
                out += function(u, g);
                return nx;
            }
            // Writes the group's content without its parentheses and skips the group, because the
            // function call itself is a valid FROM item in PostgreSQL.
            if (u == u"TABLE") {
                out += statement(g.kids, 0, int(g.kids.size()));
                return nx;
            }
        }
        // When parentheses already follow, the word is written as it stands, so that no second
        // pair is added.
        if (u == u"SYSDATE" && !call) {
            out += QStringLiteral("sysdate()");
            return i;
        }
        if (u == u"MINUS") {
            out += QStringLiteral("EXCEPT");
            return i;
        }
        if (u == u"ROWNUM")
            refuse(QStringLiteral(
                "ROWNUM is not supported: use ORDER BY ... FETCH FIRST n ROWS ONLY, or "
                "ROW_NUMBER() OVER (...) in a subquery"));
        // CONNECT alone may be a name; together with BY it is the hierarchical clause.
        if (u == u"CONNECT" && nx < e && isWord(s[nx], u"BY"))
            refuse(QStringLiteral(
                "CONNECT BY is not supported: write the hierarchy as WITH RECURSIVE"));
        out += plainWord(t);
        return i;
    }

    // Returns the rewritten text of each argument and, if asked, the node range it came from. Both
    // lists have the same order and length: questions about the form of an argument are put to the
    // range, and output is built from the text.
    QStringList args(const Node& g, std::vector<Range>* ranges = nullptr)
    {
        const auto parts = splitTop(g.kids, 0, int(g.kids.size()), TokenKind::Comma);
        QStringList texts;
        for (const auto& [b, e] : parts)
            texts << statement(g.kids, b, e).trimmed();
        if (ranges)
            *ranges = parts;
        return texts;
    }

    // word() passes four names; whatever is not NVL, NVL2 or NLSSORT falls through to the DECODE
    // part at the end.
    QString function(const QString& name, const Node& g)
    {
        std::vector<Range> r;
        QStringList a = args(g, &r);
        const Seq& k = g.kids;
        // Decides from the source nodes but returns the current text of the argument, including a
        // change made by quoteNumber(). Needed where an operator follows: without parentheses "a
        // OR b IS NULL" would test b alone.
        auto paren = [&](int idx) {
            return isPrimary(k, r[idx].first, r[idx].second) ? a[idx] : u'(' + a[idx] + u')';
        };
        // Replaces the argument's text in place and leaves anything but a bare number as it is:
        // NVL(x, -1) becomes COALESCE(x, '-1'), and PostgreSQL gives the untyped literal the type
        // of x.
        auto quoteNumber = [&](int idx) {
            QString num;
            if (bareNumber(k, r[idx].first, r[idx].second, &num))
                a[idx] = sqlLiteral(num);
        };
        const QString badCount =
            QStringLiteral("ORA-00909: invalid number of arguments (%1)").arg(name);

        if (name == u"NVL") {
            if (a.size() != 2)
                refuse(badCount);
            quoteNumber(1);
            // Both values go into one arg() call, which fills all places in a single pass. Chained
            // calls would search the text inserted first, and a "%2" inside an SQL literal such as
            // LIKE '%2' would be replaced.
            return QStringLiteral("COALESCE(%1, %2)").arg(a[0], a[1]);
        }
        if (name == u"NVL2") {
            if (a.size() != 3)
                refuse(badCount);
            return QStringLiteral("CASE WHEN %1 IS NOT NULL THEN %2 ELSE %3 END")
                .arg(paren(0), a[1], a[2]);
        }
        if (name == u"NLSSORT") {
            if (a.size() < 1 || a.size() > 2)
                refuse(badCount);
            // Applies when the call has one argument only: the program's default order is the
            // Czech one.
            QString sort = QStringLiteral("CZECH");
            if (a.size() == 2) {
                const int f = firstSig(k, r[1].first, r[1].second);
                if (!stringLiteral(k, r[1].first, r[1].second))
                    refuse(QStringLiteral(
                        "NLSSORT needs a literal 'NLS_SORT=...' as its second argument"));
                // Case and blanks are levelled before the comparison, so 'nls_sort = xczech' is
                // read as NLS_SORT=XCZECH.
                sort = k[f].tok.value.simplified().toUpper().remove(u' ');
                if (!sort.startsWith(u"NLS_SORT="))
                    refuse(QStringLiteral("NLSSORT: unknown parameter %1").arg(k[f].tok.value));
                // Nine is the length of "NLS_SORT=", which leaves the name of the sort.
                sort = sort.mid(9);
            }
            QString collation;
            if (sort == u"CZECH" || sort == u"XCZECH")
                collation = QStringLiteral("cs-x-icu");
            else if (sort == u"BINARY")
                collation = QStringLiteral("C");
            else
                refuse(QStringLiteral(
                           "NLSSORT: the sort %1 is not supported (CZECH, XCZECH, BINARY are)")
                           .arg(sort));
            // COLLATE binds tighter than the operators, so without the parentheses "a || b" would
            // have the collation put on b alone.
            return QStringLiteral("(%1) COLLATE \"%2\"").arg(a[0], collation);
        }

        // DECODE(expr, search1, result1, ..., [default])
        if (a.size() < 3)
            refuse(badCount);
        // The first argument is the value compared; the rest are pairs, with one left over as the
        // default. DECODE(x, 1, 'a', 'b') has four arguments: one pair and a default. DECODE(x, 1,
        // 'a', 2, 'b') has five: two pairs and none. Pair p has its search value at 1 + 2p and its
        // result at 2 + 2p.
        const int pairs = int(a.size() - 1) / 2;
        const bool hasDefault = (a.size() - 1) % 2 == 1;
        // The short form CASE x WHEN v compares with "=", which is never true for NULL. It is used
        // only when all search values are constants other than NULL; one column or NULL among them
        // moves the whole call to the long form.
        bool simple = true;
        for (int p = 0; p < pairs; ++p) {
            const int si = 1 + 2 * p;
            QString num;
            const bool literal = stringLiteral(k, r[si].first, r[si].second)
                                 || bareNumber(k, r[si].first, r[si].second, &num);
            if (!literal)
                simple = false;
            // a number compared with a text column is compared as text, as the column's type decides
            quoteNumber(si);
        }
        // Oracle's DECODE has the type of its first result: after a text, numbers are texts.
        const int firstResult = 2;
        // A NULL as first result counts as text too. Without the quotes PostgreSQL would see a
        // number among the branches and try to convert 'a' to it.
        if (stringLiteral(k, r[firstResult].first, r[firstResult].second)
            || nullLiteral(k, r[firstResult].first, r[firstResult].second)) {
            for (int p = 1; p < pairs; ++p)
                quoteNumber(2 + 2 * p);
            if (hasDefault)
                quoteNumber(int(a.size()) - 1);
        }

        // DECODE(x, 1, 'a', 2, 0, 5) becomes CASE x WHEN '1' THEN 'a' WHEN '2' THEN '0' ELSE '5'
        // END: the search values are quoted because they are numbers, the later results because
        // the first one is a text.
        QString out = QStringLiteral("CASE");
        if (simple)
            out += u' ' + a[0];
        // In the long form a constant is compared with "=", as it cannot be NULL itself, and any
        // other value with IS NOT DISTINCT FROM, under which two NULLs match. DECODE(x, NULL, 'n',
        // y, 's') gives CASE WHEN x IS NULL THEN 'n' WHEN x IS NOT DISTINCT FROM y THEN 's' END.
        // The text of x is repeated in each condition.
        for (int p = 0; p < pairs; ++p) {
            const int si = 1 + 2 * p;
            QString cond;
            if (simple)
                cond = a[si];
            else if (nullLiteral(k, r[si].first, r[si].second))
                cond = paren(0) + QStringLiteral(" IS NULL");
            else if (stringLiteral(k, r[si].first, r[si].second) || a[si].startsWith(u'\''))
                cond = paren(0) + QStringLiteral(" = ") + a[si];
            else
                cond = paren(0) + QStringLiteral(" IS NOT DISTINCT FROM ") + paren(si);
            out += QStringLiteral(" WHEN %1 THEN %2").arg(cond, a[si + 1]);
        }
        // Without a default nothing is added: CASE gives NULL when no branch matches, as DECODE
        // does.
        if (hasDefault)
            out += QStringLiteral(" ELSE ") + a.last();
        return out + QStringLiteral(" END");
    }

    // ---- query blocks --------------------------------------------------------------------------

    struct Clauses {
        // Indexes into the block's Seq, -1 for what is absent. from and where point at the
        // keywords themselves; the two ends are exclusive.
        int from = -1, fromEnd = -1, where = -1, whereEnd = -1;
    };

    // For "FROM t WHERE x = 1 ORDER BY y" fromEnd and where both point at WHERE, and whereEnd
    // points at ORDER. Without a clause after them the ends are e.
    static Clauses clauses(const Seq& s, int b, int e)
    {
        Clauses c;
        // Starts behind the SELECT. The FROM of EXTRACT(YEAR FROM d) or of a scalar subquery lies
        // inside a group and is not found here.
        for (int i = b + 1; i < e; ++i) {
            if (isWord(s[i], u"FROM")) {
                c.from = i;
                break;
            }
        }
        if (c.from < 0)
            return c;
        c.fromEnd = e;
        for (int i = c.from + 1; i < e; ++i) {
            if (!isKind(s[i], TokenKind::Word) || !clauseWords().contains(s[i].tok.value))
                continue;
            // FETCH FIRST / NEXT and OFFSET n are clauses; otherwise the words are names
            const int nx = nextSig(s, i, e);
            if (s[i].tok.value == u"FETCH"
                && !(nx < e && (isWord(s[nx], u"FIRST") || isWord(s[nx], u"NEXT"))))
                continue;
            if (s[i].tok.value == u"OFFSET"
                && !(nx < e
                     && (isKind(s[nx], TokenKind::Number) || isKind(s[nx], TokenKind::Bind))))
                continue;
            // The first clause word ends the FROM list, whichever it is; outerJoinBlock() later
            // compares this with the position of WHERE.
            if (c.fromEnd == e)
                c.fromEnd = i;
            if (s[i].tok.value == u"WHERE" && c.where < 0) {
                c.where = i;
                continue;
            }
            // The first clause word after the WHERE ends it; later ones change nothing.
            if (c.where >= 0 && c.whereEnd < 0)
                c.whereEnd = i;
        }
        if (c.where >= 0 && c.whereEnd < 0)
            c.whereEnd = e;
        return c;
    }

    // Derived tables without an alias get one (PostgreSQL requires it).
    void markDerivedAliases(const Seq& s, int b, int e)
    {
        // Index of the last significant node before i. It tells a FROM item from a subquery in an
        // ON condition: an item stands first in the list, after a comma or after JOIN.
        int prev = -1;
        for (int i = b; i < e; ++i) {
            if (!isSig(s[i]))
                continue;
            const Node& n = s[i];
            const bool itemStart =
                prev < 0 || isKind(s[prev], TokenKind::Comma) || isWord(s[prev], u"JOIN");
            if (n.group && isSubquery(n) && itemStart) {
                const int nx = nextSig(s, i, e);
                // AS, a quoted name or a word that is not a known keyword counts as the alias the
                // query brought itself.
                const bool alias = nx < e
                                   && (isKind(s[nx], TokenKind::QuotedIdent) || isWord(s[nx], u"AS")
                                       || (isKind(s[nx], TokenKind::Word)
                                           && !notAnAlias().contains(s[nx].tok.value)));
                if (!alias)
                    aliasAfter_.insert(&n, QStringLiteral("lumo_dt%1").arg(++derivedCount_));
            }
            prev = i;
        }
    }

    // b is the index of SELECT. Without a FROM, or without a (+) directly in the WHERE, the block
    // needs token rewrites only.
    QString block(const Seq& s, int b, int e)
    {
        const Clauses c = clauses(s, b, e);
        if (c.from < 0)
            return range(s, b, e);
        markDerivedAliases(s, c.from + 1, c.fromEnd);
        if (c.where >= 0) {
            // Looks at the top level of the WHERE. A marker deeper in a parenthesised condition is
            // found by range() and refused there, while one in a subquery belongs to that
            // subquery's own block.
            for (int i = c.where + 1; i < c.whereEnd; ++i)
                if (isPlusMarker(s[i]))
                    return outerJoinBlock(s, b, e, c);
        }
        return range(s, b, e);
    }

    // ---- (+) outer joins -----------------------------------------------------------------------

    struct Item {
        // One entry of the comma list, given by its node range. names holds what a column may be
        // qualified with, optional says that some condition marks the item with (+), deps holds
        // the indexes of the other items those conditions mention, and conditions their rewritten
        // text for the ON.
        int b = 0, e = 0;
        QStringList names;
        bool optional = false;
        QSet<int> deps;
        QStringList conditions;
    };

    // Returns the names in Oracle's form for comparison. Once an item has an alias, that alias is
    // the one valid qualifier, so the table's own name is not returned beside it.
    static QStringList itemNames(const Seq& s, int b, int e)
    {
        std::vector<int> sig;
        for (int i = b; i < e; ++i)
            if (isSig(s[i]))
                sig.push_back(i);
        if (sig.empty())
            return {};
        // TABLE(pkg.fn(...)) without an alias is known by the function's name
        if (sig.size() == 2 && isWord(s[sig[0]], u"TABLE") && s[sig[1]].group) {
            const Seq& k = s[sig[1]].kids;
            QString last;
            for (const Node& n : k) {
                if (n.group)
                    break;
                if (isName(n))
                    last = normalName(n);
            }
            return last.isEmpty() ? QStringList{} : QStringList{last};
        }
        const int last = sig.back();
        // The last name is an alias if no dot stands before it: "stdowner.klient k" is known as K,
        // while "stdowner.klient" goes on to the lines below and is known as STDOWNER.KLIENT and
        // KLIENT.
        if (sig.size() >= 2 && isName(s[last]) && !isKind(s[sig[sig.size() - 2]], TokenKind::Dot)
            && !(isKind(s[last], TokenKind::Word) && notAnAlias().contains(s[last].tok.value)))
            return {normalName(s[last])};
        // no alias: the table's name, with and without its schema
        QStringList parts;
        for (int idx : sig) {
            if (isName(s[idx]))
                parts << normalName(s[idx]);
            else if (!isKind(s[idx], TokenKind::Dot))
                break;
        }
        if (parts.isEmpty())
            return {};
        return {parts.join(u'.'), parts.last()};
    }

    // Returns the first match in FROM order, or -1.
    static int findItem(const std::vector<Item>& items, const QString& name)
    {
        for (size_t k = 0; k < items.size(); ++k)
            if (items[k].names.contains(name))
                return int(k);
        return -1;
    }

    // The FROM items that qualified names in the range refer to (not looking into subqueries).
    static void references(const Seq& s, int b, int e, const std::vector<Item>& items,
                           QSet<int>& out)
    {
        for (int i = b; i < e; ++i) {
            const Node& n = s[i];
            if (n.group) {
                if (!isSubquery(n))
                    references(n.kids, 0, int(n.kids.size()), items, out);
                continue;
            }
            if (!isName(n))
                continue;
            // Only the name that begins a dotted chain can be a qualifier; the parts after a dot
            // are skipped.
            const int before = prevSig(s, i, b);
            if (before >= 0 && isKind(s[before], TokenKind::Dot))
                continue;
            const int d = nextSig(s, i, e);
            if (d >= e || !isKind(s[d], TokenKind::Dot))
                continue;
            const int w = nextSig(s, d, e);
            if (w >= e || !isName(s[w]))
                continue;
            int found = -1;
            // Three parts, as in schema.table.column, are looked up by the first two together; if
            // no item has that name, the first part alone is tried.
            const int d2 = nextSig(s, w, e);
            if (d2 < e && isKind(s[d2], TokenKind::Dot))
                found = findItem(items, normalName(n) + u'.' + normalName(s[w]));
            if (found < 0)
                found = findItem(items, normalName(n));
            if (found >= 0)
                out.insert(found);
        }
    }

    // Finds markers such as those in "(a.x = b.x(+))" or "NVL(b.x(+), 0) = 1", which lie inside a
    // group of the condition. Markers directly in the condition are left to the caller, and
    // subqueries are passed over because their own block deals with them.
    static bool hasNestedMarker(const Seq& s, int b, int e)
    {
        for (int i = b; i < e; ++i) {
            const Node& n = s[i];
            if (!n.group || isSubquery(n) || isPlusMarker(n))
                continue;
            for (const Node& k : n.kids)
                if (isPlusMarker(k))
                    return true;
            if (hasNestedMarker(n.kids, 0, int(n.kids.size())))
                return true;
        }
        return false;
    }

    // Splits a WHERE into its AND-conjuncts (the AND of BETWEEN and those inside CASE stay).
    static std::vector<Range> conjuncts(const Seq& s, int b, int e, bool* hasOr)
    {
        std::vector<Range> out;
        int caseDepth = 0;
        // Number of BETWEENs still waiting for their AND. In "x BETWEEN 1 AND 5 AND y = 2" the
        // first AND closes the BETWEEN and the second one splits, which gives two conditions.
        int between = 0;
        int start = b;
        *hasOr = false;
        for (int i = b; i < e; ++i) {
            const Node& n = s[i];
            if (isWord(n, u"CASE"))
                ++caseDepth;
            else if (isWord(n, u"END") && caseDepth > 0)
                --caseDepth;
            // Inside CASE ... END neither AND nor OR says anything about the structure of the
            // WHERE.
            if (caseDepth > 0)
                continue;
            if (isWord(n, u"BETWEEN")) {
                ++between;
            } else if (isWord(n, u"AND")) {
                if (between > 0) {
                    --between;
                } else {
                    out.emplace_back(start, i);
                    start = i + 1;
                }
            } else if (isWord(n, u"OR")) {
                *hasOr = true;
            }
        }
        out.emplace_back(start, e);
        return out;
    }

    // True when a select item is "*" by itself, after DISTINCT, UNIQUE or ALL as well. "t.*" has
    // more than one node and does not count: it expands to the columns of one table, whose order
    // does not depend on the joins.
    static bool bareStar(const Seq& s, int b, int e)
    {
        for (const auto& [ib, ie] : splitTop(s, b, e, TokenKind::Comma)) {
            std::vector<int> sig;
            for (int i = ib; i < ie; ++i) {
                if (!isSig(s[i]))
                    continue;
                if (sig.empty()
                    && (isWord(s[i], u"DISTINCT") || isWord(s[i], u"UNIQUE")
                        || isWord(s[i], u"ALL")))
                    continue;
                sig.push_back(i);
            }
            if (sig.size() == 1 && isKind(s[sig[0]], TokenKind::Op) && s[sig[0]].tok.text == u"*")
                return true;
        }
        return false;
    }

    // Works in four steps: the FROM list becomes Items, each condition goes to the ON of the table
    // it marks or to the remaining WHERE, the items are put in an order the joins allow, and the
    // block is written anew. All column lookups use the names of the Items, so these must be
    // complete before the conditions are read.
    QString outerJoinBlock(const Seq& s, int b, int e, const Clauses& c)
    {
        // Some other clause stands between the FROM list and the WHERE, so the block does not have
        // the plain form this method rebuilds.
        if (c.fromEnd != c.where)
            refuse(kPlusPlacement);
        std::vector<Item> items;
        for (const auto& [ib, ie] : splitTop(s, c.from + 1, c.fromEnd, TokenKind::Comma)) {
            for (int i = ib; i < ie; ++i)
                if (isWord(s[i], u"JOIN"))
                    refuse(QStringLiteral(
                        "Outer join (+) cannot be combined with ANSI JOIN in one FROM clause "
                        "(ORA-25156): write all joins as ANSI joins"));
            Item it;
            it.b = ib;
            it.e = ie;
            it.names = itemNames(s, ib, ie);
            items.push_back(std::move(it));
        }

        bool hasOr = false;
        const auto parts = conjuncts(s, c.where + 1, c.whereEnd, &hasOr);
        // With an OR at the top level the pieces between the ANDs are not independent conditions:
        // in "p OR q AND r" moving r to an ON would change the result.
        if (hasOr)
            refuse(kPlusPlacement);
        QStringList rest;
        for (const auto& [cb, ce] : parts) {
            if (hasNestedMarker(s, cb, ce))
                refuse(kPlusPlacement);
            std::vector<int> markers;
            for (int i = cb; i < ce; ++i)
                if (isPlusMarker(s[i]))
                    markers.push_back(i);
            // A condition without a marker is applied after the joins, so it stays in the WHERE in
            // its original order.
            if (markers.empty()) {
                rest << range(s, cb, ce).trimmed();
                continue;
            }
            int table = -1;
            // Walks back from each marker over the dotted name before it: "s.t.c(+)" gives the
            // chain S, T, C. An empty chain means that the marker follows something that is not a
            // column.
            for (int m : markers) {
                QStringList chain;
                int k = prevSig(s, m, cb);
                while (k >= cb && isName(s[k])) {
                    chain.prepend(normalName(s[k]));
                    const int d = prevSig(s, k, cb);
                    if (d < cb || !isKind(s[d], TokenKind::Dot))
                        break;
                    k = prevSig(s, d, cb);
                }
                if (chain.isEmpty())
                    refuse(kPlusPlacement);
                if (chain.size() < 2)
                    refuse(
                        QStringLiteral(
                            "Outer join (+) on the unqualified column %1: qualify it with its table "
                            "or alias (T.%1(+)) or write an ANSI LEFT JOIN")
                            .arg(chain.first()));
                // Without the column, the rest is the qualifier. It is looked up as written and
                // then by its last part, so a schema-qualified column also finds a table listed
                // without its schema.
                chain.removeLast();
                int found = findItem(items, chain.join(u'.'));
                if (found < 0)
                    found = findItem(items, chain.last());
                if (found < 0)
                    refuse(
                        QStringLiteral(
                            "Outer join (+) names %1, which is not a table or alias of this FROM "
                            "clause")
                            .arg(chain.join(u'.')));
                // Several markers in one condition are accepted as long as they name the same
                // table.
                if (table >= 0 && table != found)
                    refuse(QStringLiteral(
                        "A condition may outer-join (+) only one table (ORA-01468): split it or "
                        "write an ANSI join"));
                table = found;
            }
            // the condition without its markers
            Seq cond;
            for (int i = cb; i < ce; ++i) {
                if (isPlusMarker(s[i])) {
                    // Blanks before the marker are dropped and one is put in when the next node
                    // follows directly: "b.x (+)=a.x" becomes "b.x =a.x".
                    while (!cond.empty() && !isSig(cond.back()))
                        cond.pop_back();
                    if (i + 1 < ce && isSig(s[i + 1]))
                        cond.push_back(
                            Node{Token{TokenKind::Space, QStringLiteral(" "), {}, 0}, {}, false});
                    continue;
                }
                cond.push_back(s[i]);
            }
            QSet<int> refs;
            references(s, cb, ce, items, refs);
            // The table itself is removed, otherwise it would wait for its own placement. A
            // condition like "b.y(+) = 1" leaves no dependency but still makes b an outer-joined
            // table.
            refs.remove(table);
            Item& it = items[size_t(table)];
            it.optional = true;
            it.deps.unite(refs);
            it.conditions << range(cond, 0, int(cond.size())).trimmed();
        }

        // Order: every outer-joined table after the tables its conditions name.
        std::vector<int> order;
        std::vector<bool> placed(items.size(), false);
        // Each round takes the first item of the FROM list that may come next, so the written
        // order is kept where possible. For "FROM b, a WHERE a.x = b.x(+)" the first round skips b
        // and takes a, the second takes b: the order is 1, 0.
        while (order.size() < items.size()) {
            int pick = -1;
            for (size_t k = 0; k < items.size() && pick < 0; ++k) {
                if (placed[k])
                    continue;
                const Item& it = items[k];
                if (!it.optional) {
                    pick = int(k);
                    break;
                }
                // A LEFT JOIN needs something on its left, so an outer-joined table cannot open
                // the list even when it depends on nothing.
                if (order.empty())
                    continue;
                bool ready = true;
                for (int d : it.deps)
                    ready = ready && placed[size_t(d)];
                if (ready)
                    pick = int(k);
            }
            // A full pass placed nothing, so further rounds could not either; without this stop
            // the loop would not end.
            if (pick < 0)
                refuse(QStringLiteral(
                    "Outer joins (+) that need each other, or with no table that is not "
                    "outer-joined (ORA-01416): write the joins as ANSI joins"));
            placed[size_t(pick)] = true;
            order.push_back(pick);
        }
        bool reordered = false;
        for (size_t k = 0; k < order.size(); ++k)
            reordered = reordered || order[k] != int(k);
        // b + 1 skips the SELECT, so the range checked is exactly the select list.
        if (reordered && bareStar(s, b + 1, c.from))
            refuse(QStringLiteral(
                "SELECT * over an outer join (+) whose outer-joined table comes first in FROM "
                "would change the column order: list the columns, put the table after the "
                "one it joins, or write an ANSI join"));

        QString joins;
        for (size_t k = 0; k < order.size(); ++k) {
            const Item& it = items[size_t(order[k])];
            const QString text = range(s, it.b, it.e).trimmed();
            // The ordering above makes the first item one that is not outer-joined, so it needs no
            // join word. The plain items after it are cross-joined, and their conditions in the
            // WHERE restrict them as they did in the comma list.
            if (k == 0)
                joins = text;
            else if (!it.optional)
                joins += QStringLiteral(" CROSS JOIN ") + text;
            else
                joins += QStringLiteral(" LEFT JOIN %1 ON %2")
                             .arg(text, it.conditions.join(QStringLiteral(" AND ")));
        }

        // Covers SELECT and the select list. Trailing blanks go because the pieces below bring
        // their own.
        QString out = range(s, b, c.from);
        while (!out.isEmpty() && out.back().isSpace())
            out.chop(1);
        out += u' ' + s[size_t(c.from)].tok.text + u' ' + joins;
        // When all conditions have moved into ON clauses, no WHERE is written.
        if (!rest.isEmpty())
            out += u' ' + s[size_t(c.where)].tok.text + u' ' + rest.join(QStringLiteral(" AND "));
        const QString tail = range(s, c.whereEnd, e);
        if (!tail.isEmpty())
            out += u' ' + tail;
        else if (e > b && !isSig(s[size_t(e - 1)]))
            out += u' ';
        return out;
    }
};

// ---- statement level ---------------------------------------------------------------------------

Seq buildTree(const std::vector<Token>& tokens)
{
    // stack[0] is the top level, and each open parenthesis adds one Seq to the stack and its token
    // to opens. The stack is thus always one longer than opens, and a size of 1 means that no
    // parenthesis is open.
    std::vector<Seq> stack(1);
    std::vector<Token> opens;
    for (const Token& t : tokens) {
        if (t.kind == TokenKind::LParen) {
            stack.emplace_back();
            opens.push_back(t);
        } else if (t.kind == TokenKind::RParen) {
            if (stack.size() == 1)
                refuse(QStringLiteral("Unbalanced parentheses: \")\" without \"(\" at offset %1")
                           .arg(t.pos));
            // The kids are moved into the group before both stacks are popped, and only then is
            // the group added to the level that encloses it.
            Node g{opens.back(), std::move(stack.back()), true};
            opens.pop_back();
            stack.pop_back();
            stack.back().push_back(std::move(g));
        } else {
            stack.back().push_back(Node{t, {}, false});
        }
    }
    if (stack.size() != 1)
        refuse(QStringLiteral("ORA-00907: missing right parenthesis"));
    return std::move(stack.front());
}

// Decides by the first word. Leading parentheses are skipped, so "(SELECT ...) UNION (SELECT ...)"
// is a query. It reads the flat tokens because a PL/SQL block must be recognised before a tree is
// built.
RewrittenSql::Kind kindOf(const std::vector<Token>& tokens)
{
    for (const Token& t : tokens) {
        if (t.kind == TokenKind::Space || t.kind == TokenKind::Comment
            || t.kind == TokenKind::LParen)
            continue;
        if (t.kind != TokenKind::Word)
            return RewrittenSql::Kind::Other;
        const QString& w = t.value;
        if (w == u"SELECT" || w == u"WITH")
            return RewrittenSql::Kind::Query;
        if (w == u"INSERT" || w == u"UPDATE" || w == u"DELETE" || w == u"MERGE")
            return RewrittenSql::Kind::Dml;
        if (w == u"BEGIN" || w == u"DECLARE")
            return RewrittenSql::Kind::Block;
        return RewrittenSql::Kind::Other;
    }
    return RewrittenSql::Kind::Other;
}

// UPDATE t a SET a.x = 1, (a.y, a.z) = (...): PostgreSQL reads "a.x" in a SET list as a field of a
// composite column, so the qualifier goes.
void stripSetQualifiers(Seq& s)
{
    const int upd = firstSig(s, 0, int(s.size()));
    int set = -1;
    for (int i = upd + 1; i < int(s.size()); ++i) {
        if (isWord(s[i], u"SET")) {
            set = i;
            break;
        }
    }
    if (set < 0)
        return;
    // the table's name (with and without its schema) and its alias
    QStringList names;
    {
        QStringList parts;
        // Starts as true so that the first name counts as part of the table's name. A name that
        // follows another without a dot is the alias: in "stdowner.klient k" the parts are
        // STDOWNER and KLIENT, the alias K.
        bool afterDot = true;
        for (int i = upd + 1; i < set; ++i) {
            if (!isSig(s[i]))
                continue;
            if (isKind(s[i], TokenKind::Dot)) {
                afterDot = true;
            } else if (isName(s[i])) {
                if (afterDot)
                    parts << normalName(s[i]);
                else
                    names << normalName(s[i]);
                afterDot = false;
            }
        }
        if (!parts.isEmpty())
            names << parts.join(u'.') << parts.last();
    }
    // Looks only at the first name after the start or after a comma, so the right-hand sides keep
    // their qualifiers: "a.x = a.y + 1" becomes "x = a.y + 1". A qualifier that is not a name of
    // the updated table stays.
    auto strip = [&](Seq& seq, int b, int e) {
        // at the start of each assignment target
        std::vector<int> starts{b};
        for (int i = b; i < e; ++i)
            if (isKind(seq[i], TokenKind::Comma))
                starts.push_back(i + 1);
        // Goes from the last target to the first, because erasing nodes shifts the indexes behind
        // them and leaves the earlier ones valid.
        for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
            const int q = firstSig(seq, *it, e);
            if (q >= e || !isName(seq[q]))
                continue;
            const int d = nextSig(seq, q, e);
            if (d >= e || !isKind(seq[d], TokenKind::Dot))
                continue;
            const int c = nextSig(seq, d, e);
            if (c >= e || !isName(seq[c]) || !names.contains(normalName(seq[q])))
                continue;
            seq.erase(seq.begin() + q, seq.begin() + c);
        }
    };
    // The assignments end at WHERE or RETURNING, whose qualified names PostgreSQL accepts.
    int end = int(s.size());
    for (int i = set + 1; i < int(s.size()); ++i) {
        if (isWord(s[i], u"WHERE") || isWord(s[i], u"RETURNING") || isWord(s[i], u"RETURN")) {
            end = i;
            break;
        }
    }
    // targets at the top of the SET list, and those of "(a.x, a.y) = (...)"
    std::vector<int> starts{set + 1};
    for (int i = set + 1; i < end; ++i)
        if (isKind(s[i], TokenKind::Comma))
            starts.push_back(i + 1);
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
        const int q = firstSig(s, *it, end);
        if (q < end && s[q].group)
            strip(s[q].kids, 0, int(s[q].kids.size()));
    }
    // Must come after the loop over the groups: it erases nodes on this level, which would make
    // the indexes in starts and end stale.
    strip(s, set + 1, end);
}

// DELETE t WHERE ...: Oracle lets FROM out.
void addDeleteFrom(Seq& s)
{
    const int del = firstSig(s, 0, int(s.size()));
    const int nx = nextSig(s, del, int(s.size()));
    // A statement that already has FROM is left alone, as is one whose target is a group.
    if (nx < int(s.size()) && isName(s[nx]) && !isWord(s[nx], u"FROM")) {
        s.insert(s.begin() + nx,
                 Node{Token{TokenKind::Space, QStringLiteral(" "), {}, 0}, {}, false});
        // Inserted at the same position as the blank before it, so it ends up in front of that
        // blank: "DELETE t" becomes "DELETE FROM t".
        const Token from{TokenKind::Word, QStringLiteral("FROM"), QStringLiteral("FROM"), 0};
        s.insert(s.begin() + nx, Node{from, {}, false});
    }
}

// "... RETURNING a, b INTO :x, :y": the INTO part goes, its binds become returningInto.
QStringList cutReturningInto(Seq& s)
{
    // INTO is searched for behind RETURNING only, so the INTO of "INSERT INTO t" is not touched. A
    // RETURNING without INTO leaves the statement unchanged.
    int ret = -1;
    for (int i = 0; i < int(s.size()); ++i) {
        if (isWord(s[i], u"RETURNING") || isWord(s[i], u"RETURN")) {
            ret = i;
            break;
        }
    }
    if (ret < 0)
        return {};
    int into = -1;
    for (int i = ret + 1; i < int(s.size()); ++i) {
        if (isWord(s[i], u"INTO")) {
            into = i;
            break;
        }
    }
    if (into < 0)
        return {};
    QStringList names;
    int end = int(s.size());
    for (int i = into + 1; i < int(s.size()); ++i) {
        const Node& n = s[i];
        if (isKind(n, TokenKind::Semicolon)) {
            end = i;
            break;
        }
        if (!isSig(n) || isKind(n, TokenKind::Comma))
            continue;
        if (!isKind(n, TokenKind::Bind))
            refuse(QStringLiteral("RETURNING ... INTO takes bind variables only (:NAME)"));
        // One entry for each bind after INTO, in order and with repetitions, so that the position
        // in the list is the position of the returned column.
        names << n.tok.value;
    }
    if (names.isEmpty())
        refuse(QStringLiteral("RETURNING ... INTO without a bind variable"));
    // Takes the blanks and comments before INTO along, so nothing is left hanging behind the last
    // returned column. A semicolon at the end stays.
    int from = into;
    while (from > 0 && !isSig(s[size_t(from - 1)]))
        --from;
    s.erase(s.begin() + from, s.begin() + end);
    // "RETURN" is Oracle's short form
    s[size_t(ret)].tok.text = QStringLiteral("RETURNING");
    s[size_t(ret)].tok.value = QStringLiteral("RETURNING");
    return names;
}

// Numbers the binds in the order of the text, parentheses included. ":A + :B + :A" gives A number
// 1 and B number 2, so $n belongs to the n-th entry of order.
void collectBinds(const Seq& s, QHash<QString, int>& index, QStringList& order)
{
    for (const Node& n : s) {
        if (n.group) {
            collectBinds(n.kids, index, order);
        } else if (n.tok.kind == TokenKind::Bind && !index.contains(n.tok.value)) {
            order << n.tok.value;
            index.insert(n.tok.value, int(order.size()));
        }
    }
}

}  // namespace

// Lists each name once, in order of first use. Names after RETURNING ... INTO are included here,
// whereas rewriteOracleSql() reports them apart from the input binds.
QStringList oracleBindNames(const QString& oracleSql)
{
    QStringList names;
    for (const Token& t : sqllex::tokenize(oracleSql))
        if (t.kind == TokenKind::Bind && !names.contains(t.value))
            names << t.value;
    return names;
}

// The order of the steps matters: the tree is changed first, the binds are numbered on the changed
// tree, and the text is written last from both. Errors in the statement come out as exceptions, so
// a returned result is complete for its kind.
RewrittenSql rewriteOracleSql(const QString& oracleSql)
{
    const std::vector<Token> tokens = sqllex::tokenize(oracleSql);
    RewrittenSql out;
    out.kind = kindOf(tokens);
    // A PL/SQL block is not SQL to this rewriter: just its kind and its distinct bind names are
    // reported, and no text is produced.
    if (out.kind == RewrittenSql::Kind::Block) {
        for (const Token& t : tokens)
            if (t.kind == TokenKind::Bind && !out.binds.contains(t.value))
                out.binds << t.value;
        return out;
    }

    Seq tree = buildTree(tokens);
    if (out.kind == RewrittenSql::Kind::Dml) {
        // kindOf() has found a word, so the tree is not empty and this index is valid.
        const int first = firstSig(tree, 0, int(tree.size()));
        if (isWord(tree[size_t(first)], u"UPDATE"))
            stripSetQualifiers(tree);
        else if (isWord(tree[size_t(first)], u"DELETE"))
            addDeleteFrom(tree);
        // Has to run before collectBinds(): a bind that occurs only after INTO is an output and
        // must not get a parameter number.
        out.returningInto = cutReturningInto(tree);
    }
    QHash<QString, int> index;
    collectBinds(tree, index, out.binds);
    Rewriter rw(std::move(index));
    out.sql = rw.statement(tree, 0, int(tree.size())).trimmed();
    return out;
}

}  // namespace ora
