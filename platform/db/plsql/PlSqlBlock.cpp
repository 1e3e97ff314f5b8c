// Anonymous PL/SQL blocks on PostgreSQL.
//
// How a block runs (see PlSqlTypes.h for the names and types it relies on):
// - A block that only calls procedures with literal or input-bind arguments (the session login and
//   logout blocks) needs no PL/pgSQL at all: each call is one Run step "CALL name(args)" with the
//   binds as $1..$n, one round trip, nothing created on the server.
// - Any other block becomes a PL/pgSQL procedure in the session's temporary schema. Its binds are
//   the procedure's parameters (IN, INOUT or OUT by the bind's direction), so the step's
//   "CALL pg_temp.lumo_block_<hash>($1, ..., NULL)" returns one row with the out binds' new
//   values. The procedure is created by the Run step right before the call ("CREATE OR REPLACE").
//   Its name is derived from its parameter list only, so the many blocks of one shape (every mail
//   of the worker is a different text) reuse one name and the session's catalogue does not grow
//   with each block; the temporary schema disappears with the connection.
// - A COMMIT at the block's top level splits it: the statements before it are one procedure, then
//   a Commit step (the session commits its open transaction, as Oracle's inner COMMIT does), then
//   the statements after it. PostgreSQL cannot commit inside a procedure called in a transaction
//   block, and a COMMIT inside IF, a loop or a nested block cannot be made a step boundary: that
//   is refused. The block's variables do not survive a COMMIT step, so statements after one may
//   use binds but not the block's variables (refused as well).

#include "platform/db/plsql/PlSqlBlock.h"

#include "platform/db/plsql/PlSqlParser.h"
#include "platform/db/plsql/PlSqlTypes.h"

#include <QCryptographicHash>
#include <QHash>

#include <functional>

namespace ora {

namespace {

using namespace plsql;
using K = Token::Kind;

// Throws, so code after a call may rely on the condition it checked; variableRef, for one,
// dereferences its pointer right after such a test.
[[noreturn]] void refuse(const QString& what, int line)
{
    throw EDatabaseError(
        QStringLiteral("PL/SQL block: %1 (line %2)").arg(what, QString::number(line)));
}

// Keeps the case and doubles inner quotes, which makes any name usable as an identifier. Bind
// parameters are passed in with their colon, as ":ID", so a bind and a block variable of the same
// name stay apart.
QString quoted(const QString& name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// Oracle-supplied routines that PostgreSQL (orafce) provides as functions, with their parameters.
struct SuppliedParam {
    const char* name;
    ParamDirection mode;
};
// The order of params matters twice: positional arguments are matched by it, and the variables of
// the out parameters are listed in it for SELECT * INTO.
struct Supplied {
    const char* name;
    std::vector<SuppliedParam> params;
};

// Expects the name as routineName gives it, in lower case and without an owner. The pointer leads
// into a static table and stays valid; nullptr means an ordinary routine that is run with CALL.
const Supplied* supplied(const QString& qualified)
{
    using D = ParamDirection;
    static const std::vector<Supplied> routines = {
        {"dbms_output.enable", {{"buffer_size", D::Input}}},
        {"dbms_output.disable", {}},
        {"dbms_output.put", {{"a", D::Input}}},
        {"dbms_output.put_line", {{"a", D::Input}}},
        {"dbms_output.new_line", {}},
        {"dbms_output.get_line", {{"line", D::Output}, {"status", D::Output}}},
        {"dbms_output.get_lines", {{"lines", D::Output}, {"numlines", D::InputOutput}}},
    };
    for (const auto& r : routines) {
        if (qualified == QLatin1String(r.name))
            return &r;
    }
    return nullptr;
}

// Whatever is not Input counts as out. InputOutput passes both this test and isIn, so such a bind
// is sent as well as read back.
bool isOut(ParamDirection d) { return d != ParamDirection::Input; }
bool isIn(ParamDirection d)
{
    return d == ParamDirection::Input || d == ParamDirection::InputOutput;
}

// The list also holds methods that have no translation, such as prior, next and limit. Being known
// here, they reach collectionMethod and are refused by name instead of passing for a record field.
const QStringList& collectionMethods()
{
    static const QStringList m = {QStringLiteral("count"),  QStringLiteral("first"),
                                  QStringLiteral("last"),   QStringLiteral("exists"),
                                  QStringLiteral("limit"),  QStringLiteral("prior"),
                                  QStringLiteral("next"),   QStringLiteral("extend"),
                                  QStringLiteral("delete"), QStringLiteral("trim")};
    return m;
}

// Pieces of PostgreSQL text joined with the spaces SQL needs and reads well with.
class Text {
public:
    enum class Piece { Word, Open, Close, Comma, Dot, Op };
    void word(const QString& s) { add(s, Piece::Word); }
    // Each piece decides about the space in front of itself, from its own kind and the kind before
    // it. An opening parenthesis gets one only after an operator or a comma, which gives "f(x)"
    // but "a + (b)".
    void add(const QString& s, Piece p)
    {
        bool space = !out_.isEmpty();
        switch (p) {
        case Piece::Open:
            space = space && (last_ == Piece::Op || last_ == Piece::Comma);
            break;
        case Piece::Close:
        case Piece::Comma:
        case Piece::Dot:
            space = false;
            break;
        case Piece::Word:
        case Piece::Op:
            // A word or operator stays close to an opening parenthesis, a dot or a unary sign. For
            // a * - 1 the minus follows an operator, so it is unary and the result is "a * -1"; in
            // a - 1 it follows a word and keeps both spaces.
            space = space && last_ != Piece::Open && last_ != Piece::Dot && !unary_;
            break;
        }
        if (space)
            out_ += u' ';
        // A sign right after an operator, a comma or an opening parenthesis is unary.
        unary_ = p == Piece::Op && (s == QLatin1String("-") || s == QLatin1String("+"))
                 && (out_.isEmpty() || last_ == Piece::Op || last_ == Piece::Comma
                     || last_ == Piece::Open);
        // The unary test above needs the text and the kind as they were before this piece, so both
        // are updated only now.
        out_ += s;
        last_ = p;
    }
    const QString& str() const { return out_; }

private:
    QString out_;
    Piece last_ = Piece::Word;
    bool unary_ = false;
};

// Turns one parsed block into its steps. Statements and expressions are ranges of token indexes,
// end exclusive, into the parser's list. Rendering has side effects: it looks names up in scopes_
// and records binds in used_. Hence names have to be declared before the text that uses them is
// rendered, and used_ is complete only after the whole step has been rendered.
class Translator {
public:
    Translator(const Parsed& p, const std::vector<BindDecl>& binds) : p_(p)
    {
        // The keys are upper case while direct() and bindRef look up a bind token's text as it
        // stands, so that text has to be upper case too. Of two declarations that differ only in
        // case, the later one counts.
        for (const auto& b : binds)
            binds_.insert(b.name.toUpper(), b);
    }

    BlockPlan plan()
    {
        BlockPlan plan;
        if (direct())
            planDirect(plan);
        else
            planProcedures(plan);
        return plan;
    }

private:
    enum class Mode { Direct, Procedure };

    struct Var {
        QString name;
        bool afterCommit = false;  // declared in a part of the block that ran before a COMMIT step
    };
    // One level of visible names. The bottom level belongs to the block itself, and every loop or
    // nested block adds one while its text is being written.
    struct Scope {
        QHash<QString, Var> vars;
        QHash<QString, QString> types;  // local collection type -> element type
    };

    const Token& tok(int i) const { return p_.tokens[static_cast<size_t>(i)]; }
    // For an opening parenthesis, the index of its closing one. Loops jump there so that commas
    // and dots inside the group are not taken for those of the outer level.
    int match(int i) const { return p_.match[static_cast<size_t>(i)]; }

    // --- which way the block runs -----------------------------------------------------------

    bool direct() const
    {
        // The direct way is open only to a block without declarations whose statements are NULL,
        // COMMIT or calls of ordinary routines. A call on a bind, such as :T.EXTEND, changes a
        // collection, and the supplied routines are functions; both need PL/pgSQL around them.
        const Block& b = p_.block;
        if (!b.decls.empty())
            return false;
        for (const Stmt& s : b.body) {
            if (s.kind == Stmt::Kind::Null || s.kind == Stmt::Kind::Commit)
                continue;
            if (s.kind != Stmt::Kind::Call || tok(s.target.begin).kind == K::Bind)
                return false;
            if (supplied(routineName(s.target)))
                return false;
        }
        // A bind that returns a value needs a procedure parameter to carry it, so one such bind
        // anywhere rules out the direct way. An undeclared bind is refused here; when an earlier
        // test has already returned, bindRef refuses it later.
        for (const Token& t : p_.tokens) {
            if (t.kind != K::Bind)
                continue;
            auto it = binds_.find(t.text);
            if (it == binds_.end())
                refuse(QStringLiteral("bind variable :%1 is not declared").arg(t.text), t.line);
            if (isOut(it->direction))
                return false;
        }
        return true;
    }

    void planDirect(BlockPlan& plan)
    {
        mode_ = Mode::Direct;
        // The block has no declarations, so one empty scope is enough: findVar finds nothing, and
        // names in the arguments are rendered as routine names.
        scopes_.assign(1, Scope{});
        for (const Stmt& s : p_.block.body) {
            if (s.kind == Stmt::Kind::Commit) {
                plan.steps.push_back(BlockPlan::Step{BlockPlan::Step::Kind::Commit, {}, {}, {}});
                continue;
            }
            if (s.kind != Stmt::Kind::Call)
                continue;
            // Each CALL is a step with its own parameters, so numbering starts again. After p(:A,
            // :B), the call q(:B) is written with $1 and carries only B.
            used_.clear();
            // Rendering the arguments fills used_, so the SQL has to exist before the step copies
            // the list.
            const QString sql =
                QStringLiteral("CALL ") + routineSql(s.target) + u'(' + render(s.args) + u')';
            plan.steps.push_back(BlockPlan::Step{BlockPlan::Step::Kind::Run, sql, used_, {}});
        }
    }

    void planProcedures(BlockPlan& plan)
    {
        mode_ = Mode::Procedure;
        const Block& b = p_.block;
        // segments and commitAfter end up equally long; commitAfter[k] tells whether a Commit step
        // follows segment k. For "a; COMMIT; b;" they are {a}, {b} and {true, false}, which gives
        // the steps create, call, Commit, create, call.
        std::vector<std::vector<const Stmt*>> segments(1);
        std::vector<bool> commitAfter;
        for (const Stmt& s : b.body) {
            if (s.kind == Stmt::Kind::Commit) {
                commitAfter.push_back(true);
                segments.emplace_back();
            } else {
                segments.back().push_back(&s);
            }
        }
        commitAfter.push_back(false);

        // An initialiser can call a function that has effects or fails, so the first segment is
        // run for its declarations even when no statement stands before the first COMMIT.
        bool initialisers = false;
        for (const Decl& d : b.decls)
            initialisers = initialisers || d.init.has_value();

        for (size_t k = 0; k < segments.size(); ++k) {
            // Other empty segments, as between two COMMITs in a row or after a last one, give no
            // procedure; their Commit steps remain.
            if (!segments[k].empty() || (k == 0 && initialisers))
                planSegment(plan, segments[k], k == 0);
            if (commitAfter[k])
                plan.steps.push_back(BlockPlan::Step{BlockPlan::Step::Kind::Commit, {}, {}, {}});
        }
    }

    void planSegment(BlockPlan& plan, const std::vector<const Stmt*>& stmts, bool first)
    {
        // Every segment is a procedure of its own, with its own parameters and names. Nothing of
        // the segment before may remain, or the parameter list would contain binds that this one
        // does not use.
        used_.clear();
        scopes_.assign(1, Scope{});
        QString body;
        QString decls;
        if (first) {
            decls = declarations(p_.block.decls, 1);
        } else {
            // The names stay known so that a use of them is refused with a clear message.
            for (const Decl& d : p_.block.decls) {
                // Collection types stay usable after a COMMIT, because they leave no declaration
                // in the procedure and are written out by their element type. Variables are
                // entered with afterCommit set, and variableRef refuses them.
                if (d.kind == Decl::Kind::Type)
                    scopes_.back().types.insert(d.name, elementType(d));
                else
                    scopes_.back().vars.insert(d.name, Var{d.name, true});
            }
        }
        // Comes before the parameter list, since only rendering the declarations and the body
        // shows which binds the segment uses. The last argument can be empty: COMMITs of this
        // level were already taken out by the split.
        for (const Stmt* s : stmts)
            statement(*s, 1, body, QString());

        // For A (Input), B (Output) and C (InputOutput), used in this order, the parameters are
        // ":A", OUT ":B" and INOUT ":C". The arguments are then $1, NULL and $2, each with a cast,
        // inBinds is A, C and outBinds is B, C. The number comes from inBinds, so a pure out bind
        // uses up no $n.
        QStringList params, args, inBinds, outBinds;
        for (const QString& name : used_) {
            const BindDecl b = binds_.value(name);
            const QString type = bindType(b.type, b.isTable);
            const QString mode = b.direction == ParamDirection::Input ? QString()
                                 : b.direction == ParamDirection::InputOutput
                                     ? QStringLiteral("INOUT ")
                                     : QStringLiteral("OUT ");
            params << mode + quoted(u':' + name) + u' ' + type;
            if (isIn(b.direction)) {
                inBinds << name;
                args << QStringLiteral("$%1::%2").arg(inBinds.size()).arg(type);
            } else {
                // CALL needs an argument in the place of an OUT parameter as well, though its
                // value is not used. The cast gives the bare NULL a type, by which the server
                // finds the procedure.
                args << QStringLiteral("NULL::") + type;
            }
            if (isOut(b.direction))
                outBinds << name;
        }
        const QString paramList = params.join(QStringLiteral(", "));
        // The hash covers modes, names and types. PostgreSQL refuses CREATE OR REPLACE when a
        // parameter's name or the OUT types change, so a different list has to lead to a different
        // procedure name.
        const QString procName =
            QStringLiteral("pg_temp.lumo_block_")
            + QString::fromLatin1(
                QCryptographicHash::hash(paramList.toUtf8(), QCryptographicHash::Sha1)
                    .toHex()
                    .left(16));

        QString code;
        if (!decls.isEmpty())
            code += QStringLiteral("DECLARE\n") + decls;
        code += QStringLiteral("BEGIN\n") + body + QStringLiteral("END\n");
        // The code may itself contain the tag, for example in a string literal, and would then end
        // the quoted body too early. The loop tries $lumo1$, $lumo2$ and so on until one does not
        // occur.
        QString tag = QStringLiteral("$lumo$");
        for (int n = 1; code.contains(tag); ++n)
            tag = QStringLiteral("$lumo%1$").arg(n);

        BlockPlan::Step create;
        create.sql = QStringLiteral("CREATE OR REPLACE PROCEDURE ") + procName + u'(' + paramList
                     + QStringLiteral(")\nLANGUAGE plpgsql AS ") + tag + u'\n' + code + tag;
        // The creation has to stand directly before its call. Two segments with the same
        // parameters share one name, and the second creation replaces the first body, which by
        // then has been called.
        plan.steps.push_back(std::move(create));

        BlockPlan::Step call;
        call.sql =
            QStringLiteral("CALL ") + procName + u'(' + args.join(QStringLiteral(", ")) + u')';
        call.inBinds = inBinds;
        call.outBinds = outBinds;
        plan.steps.push_back(std::move(call));
    }

    // --- declarations and statements ---------------------------------------------------------

    QString elementType(const Decl& d)
    {
        // type() also marks a type named by the user as a collection, so a table of such a type is
        // refused here along with a table of a local collection type.
        const TypeInfo t = type(d.type);
        if (t.collection)
            refuse(QStringLiteral("collections of collections are not supported"), d.line);
        return t.pg;
    }

    // Returns the text for a DECLARE section and enters the names into the innermost scope, which
    // the caller has to have pushed. A type declaration writes no text, so the result may be empty
    // although there were declarations.
    QString declarations(const std::vector<Decl>& decls, int indent)
    {
        QString out;
        const QString pad(indent * 2, u' ');
        for (const Decl& d : decls) {
            if (d.kind == Decl::Kind::Type) {
                scopes_.back().types.insert(d.name, elementType(d));
                continue;
            }
            QString line = pad + quoted(d.name) + u' ';
            if (d.constant)
                line += QStringLiteral("CONSTANT ");
            line += type(d.type).pg;
            if (d.notNull)
                line += QStringLiteral(" NOT NULL");
            if (d.init)
                line += QStringLiteral(" := ") + render(*d.init);
            out += line + QStringLiteral(";\n");
            // Entered last, so that the type and the initialiser of a variable can refer only to
            // earlier declarations and outer scopes, not to the variable itself.
            scopes_.back().vars.insert(d.name, Var{d.name, false});
        }
        return out;
    }

    // Appends the PL/pgSQL text of one statement to out and calls itself for nested ones, one
    // indent deeper. The parameter inside names the surrounding construct and serves only the
    // message that refuses a COMMIT.
    void statement(const Stmt& s, int indent, QString& out, const QString& inside)
    {
        const QString pad(indent * 2, u' ');
        switch (s.kind) {
        case Stmt::Kind::Null:
            out += pad + QStringLiteral("NULL;\n");
            break;
        case Stmt::Kind::Commit:
            // planProcedures has already turned the COMMITs of the top level into steps, so one
            // that arrives here is nested. refuse does not return, so the case cannot run on into
            // the next.
            refuse(QStringLiteral(
                       "COMMIT inside %1 cannot be run here; commit at the top level of the block")
                       .arg(inside),
                   s.line);
        case Stmt::Kind::Assign:
            assignment(s, pad, out);
            break;
        case Stmt::Kind::Call:
            call(s, pad, out);
            break;
        case Stmt::Kind::If:
            // An ELSE is a branch without a condition. Two conditions with three branches
            // therefore give IF, ELSIF and ELSE.
            for (size_t i = 0; i < s.branches.size(); ++i) {
                if (i < s.conditions.size())
                    out += pad + (i == 0 ? QStringLiteral("IF ") : QStringLiteral("ELSIF "))
                           + render(s.conditions[i]) + QStringLiteral(" THEN\n");
                else
                    out += pad + QStringLiteral("ELSE\n");
                for (const Stmt& c : s.branches[i])
                    statement(c, indent + 1, out, QStringLiteral("IF"));
            }
            out += pad + QStringLiteral("END IF;\n");
            break;
        case Stmt::Kind::Loop:
        case Stmt::Kind::While:
        case Stmt::Kind::For: {
            QString head = pad;
            scopes_.emplace_back();
            if (s.kind == Stmt::Kind::While) {
                head += QStringLiteral("WHILE ") + render(s.condition) + u' ';
            } else if (s.kind == Stmt::Kind::For) {
                // PL/pgSQL's REVERSE takes the bounds high to low, PL/SQL's low to high.
                const QString low = render(s.low), high = render(s.high);
                // "FOR i IN REVERSE 1..3" is written with REVERSE 3 .. 1.
                head +=
                    QStringLiteral("FOR ") + quoted(s.loopVar) + QStringLiteral(" IN ")
                    + (s.reverse ? QStringLiteral("REVERSE ") + high + QStringLiteral(" .. ") + low
                                 : low + QStringLiteral(" .. ") + high)
                    + u' ';
                // Entered after the bounds have been rendered, so a bound that uses the same name
                // means an outer variable. PL/pgSQL declares the variable of an integer FOR loop
                // itself, so no DECLARE is written for it.
                scopes_.back().vars.insert(s.loopVar, Var{s.loopVar, false});
            }
            out += head + QStringLiteral("LOOP\n");
            for (const Stmt& c : s.body)
                statement(c, indent + 1, out, QStringLiteral("a loop"));
            out += pad + QStringLiteral("END LOOP;\n");
            scopes_.pop_back();
            break;
        }
        case Stmt::Kind::Exit:
        case Stmt::Kind::Continue:
            out += pad
                   + (s.kind == Stmt::Kind::Exit ? QStringLiteral("EXIT")
                                                 : QStringLiteral("CONTINUE"));
            if (!s.condition.empty())
                out += QStringLiteral(" WHEN ") + render(s.condition);
            out += QStringLiteral(";\n");
            break;
        case Stmt::Kind::Block: {
            // The new scope has to be there before declarations() fills it. Names declared in it
            // hide outer ones of the same name until the block's text is finished and the scope is
            // removed.
            scopes_.emplace_back();
            const QString decls = declarations(s.decls, indent + 1);
            if (!decls.isEmpty())
                out += pad + QStringLiteral("DECLARE\n") + decls;
            out += pad + QStringLiteral("BEGIN\n");
            for (const Stmt& c : s.body)
                statement(c, indent + 1, out, QStringLiteral("a nested block"));
            out += pad + QStringLiteral("END;\n");
            scopes_.pop_back();
            break;
        }
        }
    }

    void assignment(const Stmt& s, const QString& pad, QString& out)
    {
        const Token& first = tok(s.target.begin);
        // Refused here because the name would otherwise be rendered as that of a routine. Binds
        // pass this test and are checked by bindRef when the target is rendered.
        if (first.kind != K::Bind && !findVar(normalizedName(first)))
            refuse(QStringLiteral(
                       "assignment to %1, which is not a variable of the block (package variables "
                       "are not supported)")
                       .arg(first.text),
                   s.line);
        // Looks for a collection method in the target, stepping over subscripts. Without this,
        // x.COUNT := 1 would get the expression coalesce(cardinality(...), 0) as its left side.
        for (int i = s.target.begin; i + 1 < s.target.end; ++i) {
            if (tok(i).sym("("))
                i = match(i);
            else if (tok(i).sym(".") && collectionMethods().contains(normalizedName(tok(i + 1))))
                refuse(QStringLiteral("%1 cannot be assigned to").arg(tok(i + 1).text.toUpper()),
                       s.line);
        }
        // The target first: binds are numbered in the order they appear.
        const QString target = render(s.target);
        out += pad + target + QStringLiteral(" := ") + render(s.value) + QStringLiteral(";\n");
    }

    void call(const Stmt& s, const QString& pad, QString& out)
    {
        const Token& first = tok(s.target.begin);
        // x.EXTEND looks just like package.member, so the first name decides: a variable of the
        // block or a bind makes it a collection statement, even if a package has the same name.
        if (first.kind == K::Bind || findVar(normalizedName(first))) {
            collectionStatement(s, pad, out);
            return;
        }
        const QString name = routineName(s.target);
        // These routines are functions on the server, which CALL does not accept, so they are
        // written as PERFORM or SELECT.
        if (const Supplied* f = supplied(name)) {
            suppliedCall(*f, s, pad, out);
            return;
        }
        out += pad + QStringLiteral("CALL ") + routineSql(s.target) + u'(' + render(s.args)
               + QStringLiteral(");\n");
    }

    // x.EXTEND[(n[, i])], x.DELETE, x.TRIM[(n)] on a collection variable or a PL/SQL table bind.
    void collectionStatement(const Stmt& s, const QString& pad, QString& out)
    {
        const Range t = s.target;
        // The target has to be exactly three tokens: the collection, a dot and the method. The
        // arguments are kept apart in s.args and do not count.
        if (t.end - t.begin != 3 || !tok(t.begin + 1).sym("."))
            refuse(QStringLiteral("%1 is not a procedure").arg(tok(t.begin).text), s.line);
        // For a bind this also records its use, which makes it a parameter of the procedure.
        const QString ref = variableRef(t.begin);
        if (tok(t.begin).kind == K::Bind && !binds_.value(tok(t.begin).text).isTable)
            refuse(QStringLiteral(":%1 is not a PL/SQL table").arg(tok(t.begin).text), s.line);
        const QString method = normalizedName(tok(t.begin + 2));
        const QString args = render(s.args);
        QString value;
        if (method == QLatin1String("extend")) {
            // A PostgreSQL array is a value, so the method becomes an assignment of the changed
            // array. t.EXTEND(2) gives "t" := compat.plsql_extend("t", 2); without an argument the
            // count is 1, and a second argument is passed on as a third one of the function.
            value = QStringLiteral("compat.plsql_extend(") + ref + QStringLiteral(", ")
                    + (args.isEmpty() ? QStringLiteral("1") : args) + u')';
        } else if (method == QLatin1String("trim")) {
            value = QStringLiteral("compat.plsql_trim(") + ref + QStringLiteral(", ")
                    + (args.isEmpty() ? QStringLiteral("1") : args) + u')';
        } else if (method == QLatin1String("delete")) {
            if (!args.isEmpty())
                refuse(QStringLiteral(
                           "DELETE of single elements (sparse collections) is not supported"),
                       s.line);
            value = QStringLiteral("'{}'");
        } else {
            refuse(QStringLiteral("%1 is not a collection procedure").arg(method.toUpper()),
                   s.line);
        }
        out += pad + ref + QStringLiteral(" := ") + value + QStringLiteral(";\n");
    }

    // A call of a supplied function: PERFORM when it has no OUT parameters, else SELECT ... INTO.
    void suppliedCall(const Supplied& f, const Stmt& s, const QString& pad, QString& out)
    {
        const QString fname = QString::fromLatin1(f.name);
        // given[k] is the argument for parameter k, however it was passed. For get_line(status =>
        // s, line => l) it holds l and then s, and the statement is SELECT * INTO "l", "s" FROM
        // dbms_output.get_line(): the variables follow the order of the table, not of the call.
        std::vector<std::optional<Range>> given(f.params.size());
        size_t positional = 0;
        for (const Range& a : splitArgs(s.args)) {
            if (a.end - a.begin >= 3 && tok(a.begin).isName() && tok(a.begin + 1).sym("=>")) {
                const QString pname = normalizedName(tok(a.begin));
                size_t k = 0;
                while (k < f.params.size() && pname != QLatin1String(f.params[k].name))
                    ++k;
                if (k == f.params.size())
                    refuse(QStringLiteral("%1 has no parameter %2").arg(fname, pname), s.line);
                // The name and the arrow take two tokens; the value starts after them.
                given[k] = Range{a.begin + 2, a.end};
            } else {
                if (positional >= f.params.size())
                    refuse(QStringLiteral("too many arguments for %1").arg(fname), s.line);
                given[positional++] = a;
            }
        }
        QStringList inArgs, targets;
        for (size_t k = 0; k < f.params.size(); ++k) {
            const SuppliedParam& prm = f.params[k];
            if (!given[k]) {
                // An input that was not given is just left out of the call. An output needs a
                // place for its value, so its absence is refused.
                if (isOut(prm.mode))
                    refuse(QStringLiteral("%1 needs a variable for its parameter %2")
                               .arg(fname, QLatin1String(prm.name)),
                           s.line);
                continue;
            }
            const Range r = *given[k];
            if (isOut(prm.mode)) {
                // Only a single token can receive a value, a bind or a variable of the block. An
                // element such as x(1) is refused.
                const bool variable =
                    r.end == r.begin + 1
                    && (tok(r.begin).kind == K::Bind || findVar(normalizedName(tok(r.begin))));
                if (!variable)
                    refuse(QStringLiteral("%1 needs a variable for its parameter %2")
                               .arg(fname, QLatin1String(prm.name)),
                           s.line);
                targets << render(r);
            }
            // An InputOutput parameter goes to both lists: get_lines(a, n) becomes SELECT * INTO
            // "a", "n" FROM dbms_output.get_lines("n").
            if (isIn(prm.mode))
                inArgs << render(r);
        }
        const QString callText = fname + u'(' + inArgs.join(QStringLiteral(", ")) + u')';
        if (targets.isEmpty())
            out += pad + QStringLiteral("PERFORM ") + callText + QStringLiteral(";\n");
        else
            out += pad + QStringLiteral("SELECT * INTO ") + targets.join(QStringLiteral(", "))
                   + QStringLiteral(" FROM ") + callText + QStringLiteral(";\n");
    }

    // --- names ------------------------------------------------------------------------------

    QStringList nameParts(const Range& r) const
    {
        QStringList parts;
        for (int i = r.begin; i < r.end; ++i) {
            if (tok(i).isName())
                parts << normalizedName(tok(i));
        }
        return parts;
    }

    // The routine's name in lower case as PostgreSQL finds it ("owner.package.member" loses the
    // owner).
    QString routineName(const Range& r) const
    {
        // owner.package.member becomes package.member. A name of two parts keeps both, since
        // nothing in it tells an owner from a package.
        QStringList parts = nameParts(r);
        if (parts.size() > 3)
            refuse(QStringLiteral("the name %1 has too many parts").arg(parts.join(u'.')),
                   tok(r.begin).line);
        if (parts.size() == 3)
            parts.removeFirst();
        return parts.join(u'.');
    }
    QString routineSql(const Range& r) const
    {
        // Each part goes through pgIdent on its own, so that the dots remain separators and do not
        // become part of an identifier.
        QStringList parts = routineName(r).split(u'.');
        for (QString& p : parts)
            p = pgIdent(p);
        return parts.join(u'.');
    }

    // Searches from the innermost scope outwards, so an inner name hides an outer one. Variables
    // lost by a COMMIT are found too; variableRef is what refuses their use. The pointer leads
    // into a scope's table and must not be kept while scopes or variables are added.
    const Var* findVar(const QString& name) const
    {
        for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
            auto v = it->vars.find(name);
            if (v != it->vars.end())
                return &v.value();
        }
        return nullptr;
    }
    const QString* findType(const QString& name) const
    {
        for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
            auto v = it->types.find(name);
            if (v != it->types.end())
                return &v.value();
        }
        return nullptr;
    }

    // The variable or bind at token i as the PostgreSQL code names it.
    QString variableRef(int i)
    {
        const Token& t = tok(i);
        if (t.kind == K::Bind)
            return bindRef(t);
        const Var* v = findVar(normalizedName(t));
        if (!v)
            refuse(QStringLiteral("%1 is not a variable of the block").arg(t.text), t.line);
        if (v->afterCommit)
            refuse(QStringLiteral(
                       "variable %1 is used after COMMIT; the block's variables do not survive an "
                       "inner COMMIT here")
                       .arg(t.text),
                   t.line);
        return quoted(v->name);
    }

    QString bindRef(const Token& t)
    {
        auto it = binds_.find(t.text);
        if (it == binds_.end())
            refuse(QStringLiteral("bind variable :%1 is not declared").arg(t.text), t.line);
        // A bind used again keeps its first position, so :A, :B, :A gives $1, $2, $1 and two
        // values to send. The order of used_ is therefore the order of the step's values.
        qsizetype k = used_.indexOf(t.text);
        if (k < 0) {
            used_ << t.text;
            k = used_.size() - 1;
        }
        // A direct CALL takes its values as $n. In a procedure body the same bind is a named
        // parameter, and the numbers appear only in the CALL that planSegment writes.
        if (mode_ == Mode::Direct)
            return QStringLiteral("$%1").arg(k + 1);
        return quoted(u':' + t.text);
    }

    // pg is the type as the PostgreSQL text spells it. collection is set for arrays and for types
    // named by the user; elementType uses it to refuse nesting.
    struct TypeInfo {
        QString pg;
        bool collection = false;
    };

    // Tries the possible meanings in a fixed order: a %TYPE or %ROWTYPE attribute, a built-in
    // scalar, a collection type declared in the block, and last a user's type. A local type
    // therefore cannot take the place of a scalar name that scalarType knows.
    TypeInfo type(const Range& r)
    {
        const int line = tok(r.begin).line;
        // name%TYPE, table.column%TYPE, table%ROWTYPE
        for (int i = r.begin; i < r.end; ++i) {
            if (!tok(i).sym("%"))
                continue;
            // The attribute has to be the last thing in the type, so exactly one token may follow
            // the percent sign.
            if (i + 2 != r.end || !(tok(i + 1).is("TYPE") || tok(i + 1).is("ROWTYPE")))
                refuse(QStringLiteral("type %1 is not supported").arg(source(r)), line);
            const QString attr = tok(i + 1).text.toUpper();
            const QStringList parts = nameParts(Range{r.begin, i});
            if (parts.isEmpty())
                refuse(QStringLiteral("type %1 is not supported").arg(source(r)), line);
            // A single name may be a variable, which needs its quoted name from variableRef and
            // the check for use after COMMIT. Other names are taken as a table or a column.
            if (parts.size() == 1 && findVar(parts.first()))
                return TypeInfo{variableRef(r.begin) + u'%' + attr, false};
            QStringList q;
            for (const QString& p : parts)
                q << pgIdent(p);
            return TypeInfo{q.join(u'.') + u'%' + attr, false};
        }
        if (auto s = scalarType(p_.tokens, r.begin, r.end))
            return TypeInfo{*s, false};
        QStringList parts;
        for (int i = r.begin; i < r.end; ++i) {
            const Token& t = tok(i);
            // Names and dots have to alternate, beginning with a name: for a.b.c the offsets 0, 2
            // and 4 are names, 1 and 3 are dots.
            const bool expectName = (i - r.begin) % 2 == 0;
            if (expectName ? !t.isName() : !t.sym("."))
                refuse(QStringLiteral("type %1 is not supported").arg(source(r)), line);
            if (expectName)
                parts << normalizedName(t);
        }
        if (parts.size() > 3 || parts.isEmpty())
            refuse(QStringLiteral("type %1 is not supported").arg(source(r)), line);
        if (parts.size() == 1) {
            if (const QString* elem = findType(parts.first()))
                return TypeInfo{*elem + QStringLiteral("[]"), true};
        }
        return TypeInfo{userTypeName(parts), true};
    }

    // Puts a range back together for error messages, one space between tokens. String tokens get
    // their quotes back through pgLiteral.
    QString source(const Range& r) const
    {
        QStringList s;
        for (int i = r.begin; i < r.end; ++i)
            s << (tok(i).kind == K::String ? pgLiteral(tok(i).text) : tok(i).text);
        return s.join(u' ');
    }

    // Splits at the commas of the outer level only: "a, g(b, c)" gives the two ranges a and g(b,
    // c). No tokens at all means no arguments, while a gap, as in "a,,b", is refused.
    std::vector<Range> splitArgs(const Range& r) const
    {
        std::vector<Range> out;
        if (r.empty())
            return out;
        int start = r.begin;
        for (int i = r.begin; i < r.end; ++i) {
            if (tok(i).sym("(")) {
                i = match(i);
            } else if (tok(i).sym(",")) {
                out.push_back(Range{start, i});
                start = i + 1;
            }
        }
        out.push_back(Range{start, r.end});
        for (const Range& a : out) {
            // An empty range has no token of its own, so the line is taken from the start of the
            // list.
            if (a.empty())
                refuse(QStringLiteral("an empty argument"), tok(r.begin).line);
        }
        return out;
    }

    // --- expressions -------------------------------------------------------------------------

    QString render(const Range& r) { return render(r.begin, r.end); }

    // Translates the tokens from b up to, but not including, e. Most tokens move i by one; name()
    // may take several and returns the index to go on from.
    QString render(int b, int e)
    {
        Text out;
        static const QStringList keywords = {
            QStringLiteral("and"),  QStringLiteral("or"),      QStringLiteral("not"),
            QStringLiteral("null"), QStringLiteral("is"),      QStringLiteral("in"),
            QStringLiteral("like"), QStringLiteral("between"), QStringLiteral("escape"),
            QStringLiteral("case"), QStringLiteral("when"),    QStringLiteral("then"),
            QStringLiteral("else"), QStringLiteral("end"),     QStringLiteral("true"),
            QStringLiteral("false")};
        int i = b;
        while (i < e) {
            const Token& t = tok(i);
            switch (t.kind) {
            case K::String:
                // '' is NULL in Oracle.
                out.word(t.text.isEmpty() ? QStringLiteral("NULL") : pgLiteral(t.text));
                ++i;
                break;
            case K::Number:
                out.word(t.text);
                ++i;
                break;
            case K::Bind:
            case K::Ident:
            case K::QuotedIdent:
                // A keyword is written in upper case unless the block has a variable of that name,
                // in which case the variable is meant.
                if (t.kind == K::Ident && keywords.contains(t.text.toLower())
                    && !findVar(normalizedName(t))) {
                    out.word(t.text.toUpper());
                    ++i;
                } else if (t.kind == K::Ident && t.is("SYSDATE")
                           && !(i + 1 < e && tok(i + 1).sym("("))) {
                    // Oracle calls SYSDATE without parentheses, while a PostgreSQL function needs
                    // them. When they are already there, name() writes the name and the loop
                    // copies them.
                    out.word(QStringLiteral("sysdate()"));
                    ++i;
                } else if (t.is("SELECT")) {
                    refuse(QStringLiteral("queries inside expressions are not supported"), t.line);
                } else {
                    i = name(i, e, out);
                }
                break;
            case K::Symbol:
                if (t.sym("(")) {
                    // A routine's argument list passes through here as well, since name() stops in
                    // front of its parenthesis. Subscripts and constructor arguments do not:
                    // name() consumes those up to the closing one.
                    out.add(QStringLiteral("("), Text::Piece::Open);
                } else if (t.sym(")")) {
                    out.add(QStringLiteral(")"), Text::Piece::Close);
                } else if (t.sym(",")) {
                    out.add(QStringLiteral(","), Text::Piece::Comma);
                } else if (t.sym("%")) {
                    refuse(QStringLiteral("attributes (%") + tok(i + 1).text.toUpper()
                               + QStringLiteral(") are not supported"),
                           t.line);
                } else if (t.sym("@")) {
                    refuse(QStringLiteral("database links are not supported"), t.line);
                } else if (t.sym("!=") || t.sym("^=") || t.sym("~=")) {
                    out.add(QStringLiteral("<>"), Text::Piece::Op);
                } else if (t.sym("**")) {
                    out.add(QStringLiteral("^"), Text::Piece::Op);
                } else if (t.sym(":=") || t.sym(";") || t.sym("<<") || t.sym(">>") || t.sym("..")
                           || t.sym(".")) {
                    // Dots between names are consumed by name(). One that gets here stands
                    // elsewhere, as after the subscript in x(1).f, and is refused.
                    refuse(QStringLiteral("unexpected '%1'").arg(t.text), t.line);
                } else {
                    // Operators that both dialects share are copied, and so is the => of a named
                    // argument, whose parameter name() has just written.
                    out.add(t.text, Text::Piece::Op);
                }
                ++i;
                break;
            case K::End:
                refuse(QStringLiteral("unexpected end of the block"), t.line);
            }
        }
        return out.str();
    }

    // A name in an expression starting at token i: a variable, a bind, a collection element or
    // method, a local type's constructor, a named argument or the name of a routine; returns the
    // index after it.
    int name(int i, int e, Text& out)
    {
        // Collects the token index of every part of a dotted name. For a.b.c starting at token 5
        // these are 5, 7 and 9, and next is 10.
        std::vector<int> parts{i};
        int j = i;
        while (j + 2 < e && tok(j + 1).sym(".") && tok(j + 2).isName()) {
            parts.push_back(j + 2);
            j += 2;
        }
        const int next = j + 1;
        const bool call = next < e && tok(next).sym("(");
        const Token& head = tok(i);

        // Tested before the variables: in p(x => 1) the x names a parameter of p, even if the
        // block has a variable x.
        if (head.kind != K::Bind && parts.size() == 1 && next < e && tok(next).sym("=>")) {
            out.word(pgIdent(normalizedName(head)));  // a named argument's parameter
            return next;
        }

        const bool variable = head.kind == K::Bind || findVar(normalizedName(head));
        if (variable) {
            const QString ref = variableRef(i);
            // Only a PL/SQL table can have a subscript or a method; on a scalar bind both are
            // refused.
            if (head.kind == K::Bind && (call || parts.size() > 1)
                && !binds_.value(head.text).isTable)
                refuse(QStringLiteral(":%1 is not a PL/SQL table").arg(head.text), head.line);
            if (parts.size() == 1) {
                if (call) {
                    const int close = match(next);
                    // PL/SQL writes an element as t(i + 1), PostgreSQL as "t"["i" + 1]. The
                    // subscript is rendered in full, so it may contain elements and calls of its
                    // own.
                    out.word(ref + u'[' + render(next + 1, close) + u']');
                    return close + 1;
                }
                out.word(ref);
                return next;
            }
            const QString method = normalizedName(tok(parts[1]));
            if (parts.size() == 2 && collectionMethods().contains(method))
                return collectionMethod(ref, method, tok(parts[1]).line, next, e, out);
            // Any other dotted name on a variable is read as fields of a record. The variable
            // keeps its quoted form, and the fields go through pgIdent.
            QString field = ref;
            for (size_t k = 1; k < parts.size(); ++k)
                field += u'.' + pgIdent(normalizedName(tok(parts[k])));
            out.word(field);
            return next;
        }

        if (parts.size() == 1 && call) {
            // A local type's name followed by a parenthesis is its constructor. With the element
            // type numeric, (1, 2) gives ARRAY[1, 2]::numeric[] and () gives '{}'::numeric[]; the
            // cast is needed because an empty array has no type of its own.
            if (const QString* elem = findType(normalizedName(head))) {
                const int close = match(next);
                const QString inner = render(next + 1, close);
                out.word(inner.isEmpty() ? QStringLiteral("'{}'::") + *elem + QStringLiteral("[]")
                                         : QStringLiteral("ARRAY[") + inner + QStringLiteral("]::")
                                               + *elem + QStringLiteral("[]"));
                return close + 1;
            }
        }
        if (parts.size() > 3)
            refuse(QStringLiteral("the name %1 has too many parts").arg(head.text), head.line);
        // Only the name is written, and the returned index points at the parenthesis if there is
        // one, so that render goes on with the arguments.
        out.word(routineSql(Range{i, next}));
        return next;
    }

    int collectionMethod(const QString& ref, const QString& method, int line, int next, int e,
                         Text& out)
    {
        const bool call = next < e && tok(next).sym("(");
        // EXISTS is the one method here that takes an argument, so it is handled before the test
        // that refuses parentheses for the others.
        if (method == QLatin1String("exists")) {
            if (!call)
                refuse(QStringLiteral("EXISTS needs an index"), line);
            const int close = match(next);
            out.word(QStringLiteral("compat.plsql_exists(") + ref + QStringLiteral(", ")
                     + render(next + 1, close) + u')');
            return close + 1;
        }
        if (call)
            refuse(QStringLiteral("%1 takes no arguments").arg(method.toUpper()), line);
        // The cardinality of a NULL array is NULL, so coalesce makes the count 0. FIRST and LAST
        // need no such step: on an empty array the bounds are NULL, as they are in PL/SQL.
        if (method == QLatin1String("count"))
            out.word(QStringLiteral("coalesce(cardinality(") + ref + QStringLiteral("), 0)"));
        else if (method == QLatin1String("first"))
            out.word(QStringLiteral("array_lower(") + ref + QStringLiteral(", 1)"));
        else if (method == QLatin1String("last"))
            out.word(QStringLiteral("array_upper(") + ref + QStringLiteral(", 1)"));
        else if (method == QLatin1String("extend") || method == QLatin1String("delete")
                 || method == QLatin1String("trim"))
            refuse(QStringLiteral("%1 is a statement, not a value").arg(method.toUpper()), line);
        else
            refuse(
                QStringLiteral("the collection method %1 is not supported").arg(method.toUpper()),
                line);
        return next;
    }

    // Only a reference: the parsed block has to outlive the translator.
    const Parsed& p_;
    QHash<QString, BindDecl> binds_;
    // Set before anything is rendered, because bindRef chooses between $n and the parameter's name
    // by it.
    Mode mode_ = Mode::Procedure;
    // The innermost scope is the last one. planDirect and every segment start it afresh with a
    // single level.
    std::vector<Scope> scopes_;
    QStringList used_;  // binds in order of first use in the current step
};

}  // namespace

BlockPlan planPlSqlBlock(const QString& block, const std::vector<BindDecl>& binds)
{
    // Held in a local variable because the translator refers to it until plan() has returned.
    // Errors from the parser and the translator pass through to the caller, and no partial plan is
    // returned.
    const plsql::Parsed parsed = plsql::parseBlock(block);
    Translator t(parsed, binds);
    return t.plan();
}

}  // namespace ora
