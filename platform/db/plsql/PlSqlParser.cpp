/*
 * Turns the text of an anonymous PL/SQL block into a tree of declarations and statements by
 * recursive descent. The text is first split into tokens and each parenthesis is paired with its
 * partner; the parser then walks the token list with a single cursor and recurses for nested
 * blocks, loops and IF branches. Expressions and types are not analysed: they are stored as index
 * ranges into the token list, which is returned together with the tree. Constructs it refuses
 * raise EDatabaseError, so no partial result reaches the caller.
 */
#include "platform/db/plsql/PlSqlParser.h"

#include "platform/db/OraTypes.h"

namespace ora::plsql {

namespace {

using K = Token::Kind;

// Holds references into the Parsed being filled, so tokens and match must be complete before
// parsing starts and must outlive the parser. Parsing methods share pos_ and leave it on the first
// token they did not consume.
class Parser {
public:
    explicit Parser(Parsed& p) : t_(p.tokens), match_(p.match) {}

    Block top()
    {
        Block b;
        if (cur().is("DECLARE")) {
            ++pos_;
            b.decls = declarations();
        } else if (!cur().is("BEGIN")) {
            fail(QStringLiteral(
                "the text is not an anonymous PL/SQL block (DECLARE or BEGIN expected)"));
        }
        expectWord("BEGIN");
        b.body = statements();
        endOfBlock();
        if (cur().sym(";"))
            ++pos_;
        if (cur().sym("/"))
            ++pos_;
        if (cur().kind != K::End)
            fail(QStringLiteral("text after the end of the block"));
        return b;
    }

private:
    const Token& cur() const { return t_[static_cast<size_t>(pos_)]; }
    // Lookahead past the end is clamped to the last token, which is End, so a two-word test such
    // as NOT NULL needs no length check.
    const Token& at(int i) const
    {
        return t_[static_cast<size_t>(std::min<int>(i, static_cast<int>(t_.size()) - 1))];
    }

    [[noreturn]] void fail(const QString& what) const
    {
        throw EDatabaseError(
            QStringLiteral("PL/SQL block: %1 (line %2)").arg(what, QString::number(cur().line)));
    }
    [[noreturn]] void unsupported(const QString& what) const
    {
        fail(what + QStringLiteral(" not supported"));
    }
    [[noreturn]] void unexpected() const
    {
        if (cur().kind == K::End)
            fail(QStringLiteral("unexpected end of the block"));
        fail(QStringLiteral("unexpected '%1'")
                 .arg(cur().kind == K::String ? pgLiteral(cur().text) : cur().text));
    }
    void expectWord(const char* w)
    {
        if (!cur().is(w))
            fail(QStringLiteral("%1 expected near '%2'").arg(QLatin1String(w), cur().text));
        ++pos_;
    }
    void expectSym(const char* s)
    {
        if (!cur().sym(s))
            fail(QStringLiteral("'%1' expected near '%2'").arg(QLatin1String(s), cur().text));
        ++pos_;
    }
    // Folding happens here, so Emp, EMP and "EMP" all give emp, while "Emp" stays as it is.
    QString name()
    {
        if (!cur().isName())
            fail(QStringLiteral("a name expected near '%1'").arg(cur().text));
        return normalizedName(t_[static_cast<size_t>(pos_++)]);
    }

    // Tokens from the current one up to (not including) the first token at parenthesis and CASE
    // depth 0 for which `stop` holds.
    template <class Stop>
    Range scan(Stop stop)
    {
        // The order of the tests below matters. End comes first so the walk cannot leave the list;
        // stop is asked before the ';' test so a caller can choose ';' as its terminator, while
        // for other callers a ';' means the terminator is missing.
        Range r{pos_, pos_};
        int caseDepth = 0;
        for (;;) {
            const Token& tk = cur();
            if (tk.kind == K::End)
                unexpected();
            if (caseDepth == 0 && stop(tk))
                break;
            if (tk.sym(")"))
                unexpected();
            // A group is skipped in one jump through match_: in f(a, b); the "(" has index 1 and
            // its partner 5, so scanning resumes at 6. Tokens inside the group are never shown to
            // stop.
            if (tk.sym("(")) {
                pos_ = match_[static_cast<size_t>(pos_)] + 1;
                continue;
            }
            // CASE expressions have their own THEN and END. In IF CASE WHEN a THEN 1 END = 1 THEN,
            // the first THEN is passed at depth 1 and the second, at depth 0, ends the condition.
            if (tk.is("CASE"))
                ++caseDepth;
            else if (tk.is("END") && caseDepth > 0)
                --caseDepth;
            else if (tk.sym(";"))
                unexpected();
            ++pos_;
        }
        r.end = pos_;
        // A returned range is never empty, which lets an empty Range in a Stmt stand for an absent
        // part.
        if (r.empty())
            fail(QStringLiteral("an expression expected near '%1'").arg(cur().text));
        return r;
    }
    Range expressionUntilSemicolon()
    {
        return scan([](const Token& tk) { return tk.sym(";"); });
    }

    // A type: tokens up to ":=", DEFAULT, NOT NULL, INDEX BY or ";".
    Range typeRange()
    {
        // scan tests the token at pos_, so at(pos_ + 1) is the word after it. NOT and INDEX end
        // the type only when NULL or BY follows.
        return scan([this](const Token& tk) {
            return tk.sym(":=") || tk.sym(";") || tk.is("DEFAULT")
                   || (tk.is("NOT") && at(pos_ + 1).is("NULL"))
                   || (tk.is("INDEX") && at(pos_ + 1).is("BY"));
        });
    }

    std::vector<Decl> declarations()
    {
        std::vector<Decl> out;
        while (!cur().is("BEGIN")) {
            if (cur().kind == K::End)
                unexpected();
            Decl d;
            d.line = cur().line;
            if (cur().is("TYPE")) {
                ++pos_;
                d.kind = Decl::Kind::Type;
                d.name = name();
                expectWord("IS");
                if (cur().is("TABLE")) {
                    ++pos_;
                    expectWord("OF");
                    d.type = typeRange();
                    notNull(d);
                    if (cur().is("INDEX")) {
                        pos_ += 2;
                        static const char* const integerKeys[] = {"PLS_INTEGER", "BINARY_INTEGER",
                                                                  "SIMPLE_INTEGER"};
                        bool ok = false;
                        for (const char* k : integerKeys)
                            ok = ok || cur().is(k);
                        if (!ok)
                            unsupported(QStringLiteral("tables indexed by %1 are")
                                            .arg(cur().text.toUpper()));
                        ++pos_;
                    }
                } else if (cur().is("VARRAY") || cur().is("VARYING")) {
                    if (cur().is("VARYING")) {
                        ++pos_;
                        expectWord("ARRAY");
                    } else {
                        ++pos_;
                    }
                    expectSym("(");
                    // The size must be a numeric literal. It is checked but not stored: Decl keeps
                    // just the element type.
                    if (cur().kind != K::Number)
                        fail(QStringLiteral("the size of a VARRAY expected"));
                    ++pos_;
                    expectSym(")");
                    expectWord("OF");
                    d.type = typeRange();
                    notNull(d);
                } else if (cur().is("RECORD")) {
                    unsupported(QStringLiteral("RECORD types are"));
                } else if (cur().is("REF")) {
                    unsupported(QStringLiteral("REF CURSOR types are"));
                } else {
                    unsupported(QStringLiteral("TYPE %1 is").arg(cur().text.toUpper()));
                }
                expectSym(";");
                out.push_back(std::move(d));
                continue;
            }
            static const char* const refused[][2] = {
                {"SUBTYPE", "SUBTYPE declarations are"},
                {"CURSOR", "CURSOR declarations are"},
                {"PROCEDURE", "local procedures are"},
                {"FUNCTION", "local functions are"},
                {"PRAGMA", "PRAGMA is"},
            };
            // These words are ordinary Ident tokens, so they must be caught before name() would
            // accept them as the name of a variable.
            for (const auto& r : refused) {
                if (cur().is(r[0]))
                    unsupported(QLatin1String(r[1]));
            }
            d.name = name();
            if (cur().is("EXCEPTION"))
                unsupported(QStringLiteral("EXCEPTION declarations are"));
            if (cur().is("CONSTANT")) {
                d.constant = true;
                ++pos_;
            }
            d.type = typeRange();
            if (cur().is("INDEX"))
                unexpected();
            notNull(d);
            if (cur().sym(":=") || cur().is("DEFAULT")) {
                ++pos_;
                d.init = expressionUntilSemicolon();
            } else if (d.constant) {
                fail(QStringLiteral("constant %1 needs a value").arg(d.name));
            }
            expectSym(";");
            out.push_back(std::move(d));
        }
        return out;
    }

    // Call after typeRange, which stops at NOT only when NULL follows; that is why two tokens are
    // skipped without looking at the second.
    void notNull(Decl& d)
    {
        if (cur().is("NOT")) {
            pos_ += 2;
            d.notNull = true;
        }
    }

    // These tokens close a statement list but are not consumed; the caller decides which one is
    // valid. An ELSE inside a loop body ends the list and then fails at the expected END.
    bool atStatementsEnd() const
    {
        return cur().kind == K::End || cur().is("END") || cur().is("ELSIF") || cur().is("ELSE")
               || cur().is("EXCEPTION");
    }

    // Recurses through statement() for nested lists. An empty list is an error, so BEGIN END; is
    // refused and an empty body needs a NULL statement.
    std::vector<Stmt> statements()
    {
        std::vector<Stmt> out;
        while (!atStatementsEnd())
            out.push_back(statement());
        if (out.empty())
            fail(QStringLiteral("a statement expected near '%1'").arg(cur().text));
        return out;
    }

    // END [name] of a block; EXCEPTION handlers are refused.
    void endOfBlock()
    {
        if (cur().is("EXCEPTION"))
            unsupported(QStringLiteral("EXCEPTION handlers are"));
        expectWord("END");
        // The name after END is skipped without being compared with anything. IF and LOOP are left
        // in place, so a block closed by END IF fails at the caller's next check instead of
        // passing as a block named IF.
        if (cur().isName() && !cur().is("IF") && !cur().is("LOOP"))
            ++pos_;
    }

    Stmt statement()
    {
        Stmt s;
        s.line = cur().line;
        // tk keeps referring to the first token of the statement while pos_ moves on, so the tests
        // below can still use it after an advance.
        const Token& tk = cur();
        if (tk.sym("<<"))
            unsupported(QStringLiteral("labels are"));
        static const char* const refused[][2] = {
            {"SELECT", "SQL statements (SELECT) inside a block are"},
            {"INSERT", "SQL statements (INSERT) inside a block are"},
            {"UPDATE", "SQL statements (UPDATE) inside a block are"},
            {"DELETE", "SQL statements (DELETE) inside a block are"},
            {"MERGE", "SQL statements (MERGE) inside a block are"},
            {"WITH", "SQL statements (WITH) inside a block are"},
            {"LOCK", "LOCK TABLE inside a block is"},
            {"SET", "SET TRANSACTION inside a block is"},
            {"EXECUTE", "EXECUTE IMMEDIATE is"},
            {"OPEN", "cursors are"},
            {"FETCH", "cursors are"},
            {"CLOSE", "cursors are"},
            {"RETURN", "RETURN is"},
            {"GOTO", "GOTO is"},
            {"RAISE", "RAISE is"},
            {"CASE", "CASE statements are"},
            {"FORALL", "FORALL is"},
            {"PIPE", "PIPE ROW is"},
            {"ROLLBACK", "ROLLBACK inside a block is"},
            {"SAVEPOINT", "SAVEPOINT inside a block is"},
        };
        // Must run before the dispatch: these words are also Ident tokens and would otherwise be
        // read as a procedure call or an assignment target.
        for (const auto& r : refused) {
            if (tk.is(r[0]))
                unsupported(QLatin1String(r[1]));
        }

        if (tk.is("NULL")) {
            ++pos_;
            s.kind = Stmt::Kind::Null;
        } else if (tk.is("COMMIT")) {
            ++pos_;
            if (cur().is("WORK"))
                ++pos_;
            if (!cur().sym(";"))
                unsupported(QStringLiteral("COMMIT %1 is").arg(cur().text.toUpper()));
            s.kind = Stmt::Kind::Commit;
        } else if (tk.is("IF")) {
            ++pos_;
            s.kind = Stmt::Kind::If;
            // Each pass adds one condition and one branch, and ELSE adds a branch alone. IF a THEN
            // ... ELSIF b THEN ... ELSE ... END IF gives two conditions and three branches.
            for (;;) {
                s.conditions.push_back(scan([](const Token& x) { return x.is("THEN"); }));
                ++pos_;
                s.branches.push_back(statements());
                if (cur().is("ELSIF")) {
                    ++pos_;
                    continue;
                }
                break;
            }
            if (cur().is("ELSE")) {
                ++pos_;
                s.branches.push_back(statements());
            }
            expectWord("END");
            expectWord("IF");
        } else if (tk.is("LOOP")) {
            ++pos_;
            s.kind = Stmt::Kind::Loop;
            loopBody(s);
        } else if (tk.is("WHILE")) {
            ++pos_;
            s.kind = Stmt::Kind::While;
            s.condition = scan([](const Token& x) { return x.is("LOOP"); });
            ++pos_;
            loopBody(s);
        } else if (tk.is("FOR")) {
            ++pos_;
            s.kind = Stmt::Kind::For;
            s.loopVar = name();
            expectWord("IN");
            if (cur().is("REVERSE")) {
                s.reverse = true;
                ++pos_;
            }
            if (cur().sym("("))
                unsupported(QStringLiteral("cursor FOR loops are"));
            // For 1..10 LOOP, low covers 1 and high covers 10. LOOP also ends this scan because a
            // cursor loop such as FOR r IN c LOOP has no '..'; without that the scan would run
            // into the body and complain about a ';' there.
            s.low = scan([](const Token& x) { return x.sym("..") || x.is("LOOP"); });
            if (cur().is("LOOP"))
                unsupported(QStringLiteral("cursor FOR loops are"));
            ++pos_;
            s.high = scan([](const Token& x) { return x.is("LOOP"); });
            ++pos_;
            loopBody(s);
        } else if (tk.is("EXIT") || tk.is("CONTINUE")) {
            s.kind = tk.is("EXIT") ? Stmt::Kind::Exit : Stmt::Kind::Continue;
            ++pos_;
            if (cur().isName() && !cur().is("WHEN"))
                unsupported(QStringLiteral("EXIT and CONTINUE with a label are"));
            if (cur().is("WHEN")) {
                ++pos_;
                // Without WHEN the condition keeps its default empty range, which a scanned one
                // can never be.
                s.condition = expressionUntilSemicolon();
            }
        } else if (tk.is("DECLARE") || tk.is("BEGIN")) {
            s.kind = Stmt::Kind::Block;
            if (tk.is("DECLARE")) {
                ++pos_;
                s.decls = declarations();
            }
            expectWord("BEGIN");
            s.body = statements();
            endOfBlock();
        } else if (tk.kind == K::Bind || tk.isName()) {
            designatorStatement(s);
        } else {
            unexpected();
        }
        // The branches above stop in front of their ';', so it is consumed in one place.
        expectSym(";");
        return s;
    }

    void loopBody(Stmt& s)
    {
        s.body = statements();
        expectWord("END");
        expectWord("LOOP");
        if (cur().isName())
            unsupported(QStringLiteral("loop labels are"));
    }

    // "name(.name)*(args)?(.name(args)?)* := expr" or a call "name(.name)*[(args)]".
    void designatorStatement(Stmt& s)
    {
        const int start = pos_;
        // lastOpen is the index of the latest "(", or -1. namesOnly turns false once anything
        // follows a closed group, as in a(1).b or a(1)(2): such a form can be assigned to but not
        // called.
        int lastOpen = -1;
        bool namesOnly = true;
        ++pos_;
        for (;;) {
            if (cur().sym(".")) {
                ++pos_;
                if (!cur().isName())
                    fail(QStringLiteral("a name expected after '.'"));
                ++pos_;
                if (lastOpen >= 0)
                    namesOnly = false;
            } else if (cur().sym("(")) {
                if (lastOpen >= 0)
                    namesOnly = false;
                lastOpen = pos_;
                pos_ = match_[static_cast<size_t>(pos_)] + 1;
            } else if (cur().sym("%")) {
                unsupported(QStringLiteral("attributes (%") + at(pos_ + 1).text.toUpper()
                            + QStringLiteral(") are"));
            } else {
                break;
            }
        }
        if (cur().sym(":=")) {
            s.kind = Stmt::Kind::Assign;
            // With start 0, a(1).b := 2; gives the target {0, 6}, just before the := at 6, and the
            // value {7, 8}.
            s.target = {start, pos_};
            ++pos_;
            s.value = expressionUntilSemicolon();
            return;
        }
        if (!cur().sym(";"))
            unexpected();
        s.kind = Stmt::Kind::Call;
        if (!namesOnly || (lastOpen >= 0 && match_[static_cast<size_t>(lastOpen)] != pos_ - 1))
            fail(QStringLiteral("a procedure call or an assignment expected"));
        if (lastOpen >= 0) {
            // In p.q(1, 2); the "(" is token 3 and the ';' token 8, so target is {0, 3} and args
            // {4, 7}, without the parentheses. For p(); args is {2, 2}, as empty as for a call
            // without parentheses.
            s.target = {start, lastOpen};
            s.args = {lastOpen + 1, pos_ - 1};
        } else {
            s.target = {start, pos_};
            s.args = {pos_, pos_};
        }
    }

    const std::vector<Token>& t_;
    const std::vector<int>& match_;
    int pos_ = 0;
};

}  // namespace

// Pairing runs over the whole text before the parser starts, so an unbalanced parenthesis is
// reported ahead of any grammar error, and the parser can rely on match for every parenthesis it
// meets.
Parsed parseBlock(const QString& text)
{
    Parsed p;
    p.tokens = tokenize(text);
    p.match.assign(p.tokens.size(), -1);
    std::vector<int> open;
    for (int i = 0; i < static_cast<int>(p.tokens.size()); ++i) {
        const Token& tk = p.tokens[static_cast<size_t>(i)];
        if (tk.sym("(")) {
            open.push_back(i);
        } else if (tk.sym(")")) {
            if (open.empty())
                throw EDatabaseError(
                    QStringLiteral("PL/SQL block: unbalanced ')' (line %1)").arg(tk.line));
            // Both directions are stored: for ( ( ) ) match becomes 3, 2, 1, 0.
            p.match[static_cast<size_t>(i)] = open.back();
            p.match[static_cast<size_t>(open.back())] = i;
            open.pop_back();
        }
    }
    if (!open.empty())
        throw EDatabaseError(QStringLiteral("PL/SQL block: unbalanced '(' (line %1)")
                                 .arg(p.tokens[static_cast<size_t>(open.back())].line));
    Parser parser(p);
    // The tree refers to tokens by index, not by pointer, so it stays valid when p is moved or
    // copied as a whole.
    p.block = parser.top();
    return p;
}

}  // namespace ora::plsql
