/*
 * Runs a stored routine by turning it into one SQL statement. A catalogue lookup gives the
 * routine's kind, quoted name and argument list, which stay cached until the name or the session
 * is set again or UnPrepare is called. ExecProc does that lookup on demand, walks the arguments to
 * build a CALL or a SELECT with $n placeholders, and copies the first row of the answer back into
 * the parameters. Both statements go through the session's implementation, held by a weak pointer
 * so that a destroyed session is noticed.
 */
#include "platform/db/OraStoredProc.h"

#include "platform/db/OraSession.h"
#include "platform/db/internal/OraCodec.h"
#include "platform/db/internal/OraPg.h"

namespace ora {

// What Prepare read from the catalogue. ExecProc trusts this copy, so a routine redefined on the
// server is seen after UnPrepare and a new Prepare.
struct TOraStoredProc::Routine {
    bool procedure = false;
    QString qualified;  // quoted schema.name
    struct Arg {
        QString name;  // lower case as the catalogue keeps it; empty when unnamed
        char mode;     // 'i', 'o', 'b' (in-out), 'v' (variadic), 't' (table column)
    };
    std::vector<Arg> args;
    // For a function this decides whether the answer is read by column name or as one plain value.
    bool hasOutArgs = false;
};

namespace {

[[noreturn]] void fail(const QString& msg) { throw EDatabaseError(msg); }

// Doubling the inner quotes keeps the name one identifier: a"b becomes "a""b".
QString quoteIdent(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

bool isInput(ParamDirection d)
{
    return d == ParamDirection::Input || d == ParamDirection::InputOutput;
}

// A PostgreSQL text[] or "char"[] in text format, unquoted items only (catalogue names and modes).
std::vector<QString> simpleArray(const char* text)
{
    std::vector<QString> out;
    for (const QVariant& v : detail::decodeArray(text, DataType::String))
        out.push_back(v.toString());
    return out;
}

}  // namespace

TOraStoredProc::TOraStoredProc(TOraSession* session) { SetSession(session); }
TOraStoredProc::~TOraStoredProc() = default;

void TOraStoredProc::SetSession(TOraSession* session)
{
    session_ = session;
    alive_ = session ? session->impl_ : std::weak_ptr<detail::SessionImpl>();
    // The cached description came from the previous session's database and may not fit the new
    // one.
    routine_.reset();
}

detail::SessionImpl& TOraStoredProc::sessionImpl() const
{
    // The lock ends on return, so the reference is good only as long as the session keeps its
    // implementation. After the session is destroyed the lock yields null, and the stale session_
    // pointer is not dereferenced.
    auto impl = alive_.lock();
    if (!session_ || !impl)
        fail(QStringLiteral("The stored procedure has no session"));
    return *impl;
}

void TOraStoredProc::SetStoredProcName(const QString& name)
{
    name_ = name;
    routine_.reset();
}

void TOraStoredProc::UnPrepare() { routine_.reset(); }

void TOraStoredProc::Prepare()
{
    if (routine_)
        return;
    detail::SessionImpl& d = sessionImpl();
    // owner.package.routine: the package (or the owner) is the schema
    QStringList parts = name_.trimmed().split(QLatin1Char('.'));
    // Unquoted parts fold to lower case as PostgreSQL does, quoted ones keep their case:
    // "Pkg".Proc gives Pkg and proc. The size test stops a lone quote from counting as both the
    // opening and the closing one.
    for (QString& p : parts) {
        p = p.trimmed();
        p = p.startsWith(QLatin1Char('"')) && p.endsWith(QLatin1Char('"')) && p.size() >= 2
                ? p.mid(1, p.size() - 2)
                : p.toLower();
    }
    if (parts.isEmpty() || parts.last().isEmpty())
        fail(QStringLiteral("No stored procedure name"));
    const QString proc = parts.last();
    // Just the last two parts count: owner.pkg.proc looks for proc in schema pkg.
    const QString schema = parts.size() >= 2 ? parts[parts.size() - 2] : QString();

    detail::Statement st;
    // Without a schema the search path supplies the candidates, and its earliest schema wins.
    // Overloads within one schema are not told apart by their arguments; the lowest oid is taken.
    st.sql = QStringLiteral(
        "SELECT p.prokind, n.nspname, p.proname, p.proargnames, p.proargmodes, p.pronargs"
        " FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace"
        " WHERE p.proname = $1 AND (n.nspname = $2"
        "   OR ($2 = '' AND n.nspname = ANY (pg_catalog.current_schemas(false))))"
        " ORDER BY pg_catalog.array_position(pg_catalog.current_schemas(false), n.nspname::text)"
        "   NULLS LAST, p.oid LIMIT 1");
    st.types = {pg::kText, pg::kText};
    detail::Outcome out =
        d.execute(st, {pg::Row{proc.toUtf8(), schema.toUtf8()}}, detail::ExecOptions{});
    // Borrowed from out, which has to stay in scope while the row is read.
    const PGresult* r = out.results.at(0).get();
    if (PQntuples(r) == 0)
        d.raise(EDatabaseError(
            QStringLiteral("ORA-06550: identifier '%1' must be declared").arg(name_.toUpper()),
            QStringLiteral("42883")));

    auto routine = std::make_unique<Routine>();
    routine->procedure = PQgetvalue(r, 0, 0)[0] == 'p';
    routine->qualified = quoteIdent(QString::fromUtf8(PQgetvalue(r, 0, 1))) + QLatin1Char('.')
                         + quoteIdent(QString::fromUtf8(PQgetvalue(r, 0, 2)));
    // The catalogue holds NULL here when no argument is named, and NULL modes when all arguments
    // are inputs.
    const std::vector<QString> names =
        PQgetisnull(r, 0, 3) ? std::vector<QString>{} : simpleArray(PQgetvalue(r, 0, 3));
    const std::vector<QString> modes =
        PQgetisnull(r, 0, 4) ? std::vector<QString>{} : simpleArray(PQgetvalue(r, 0, 4));
    const int nIn = QByteArray(PQgetvalue(r, 0, 5)).toInt();
    // pronargs counts input arguments only, while modes covers the outputs too. For one input and
    // one output they give 1 and 2, so the modes decide whenever they exist.
    const size_t nArgs = modes.empty() ? static_cast<size_t>(nIn) : modes.size();
    for (size_t i = 0; i < nArgs; ++i) {
        Routine::Arg a;
        a.name = i < names.size() ? names[i] : QString();
        a.mode = modes.empty() || modes[i].isEmpty() ? 'i' : modes[i].at(0).toLatin1();
        routine->hasOutArgs =
            routine->hasOutArgs || a.mode == 'o' || a.mode == 'b' || a.mode == 't';
        routine->args.push_back(a);
    }
    // Assigned last, so a lookup that throws leaves the object unprepared.
    routine_ = std::move(routine);
}

void TOraStoredProc::ExecProc()
{
    Prepare();
    detail::SessionImpl& d = sessionImpl();
    const Routine& rt = *routine_;

    // the program's parameters that pass a value, in order, for unnamed arguments
    std::vector<TOraParam*> inputs;
    for (int i = 0; i < params_.Count(); ++i)
        if (isInput(params_[i].ParamType()))
            inputs.push_back(&params_[i]);
    // A single unnamed argument switches the whole call to positions, fed from the inputs in list
    // order.
    size_t nextPositional = 0;
    bool named = true;
    for (const auto& a : rt.args)
        named = named && !a.name.isEmpty();

    detail::Statement st;
    pg::Row values;
    QString args;
    auto addArg = [&](const QString& text) {
        args += (args.isEmpty() ? QString() : QStringLiteral(", ")) + text;
    };
    auto bind = [&](const TOraParam& p) {
        const DataType t = detail::effectiveType(p.GetDataType(), p.Value());
        st.types.push_back(detail::declaredOid(t, p.IsTable()));
        st.fallback.push_back(detail::fallbackOid(t, p.IsTable()));
        values.push_back(p.IsTable() ? detail::encodeArray(p.Items(), t)
                                     : detail::encodeValue(p.Value(), t));
        // The value is already appended, so the first one gets $1. Types, fallbacks and values
        // must grow together, one entry per placeholder.
        return QLatin1Char('$') + QString::number(values.size());
    };
    for (const auto& a : rt.args) {
        const bool passes = a.mode == 'i' || a.mode == 'b' || a.mode == 'v';
        // CALL needs something in an output's place, as in "a" => $1, "b" => NULL; a function's
        // outputs are not part of its call.
        if (a.mode == 'o') {
            if (rt.procedure)
                addArg(named ? quoteIdent(a.name) + QStringLiteral(" => NULL")
                             : QStringLiteral("NULL"));
            continue;
        }
        if (!passes)
            continue;
        TOraParam* p = nullptr;
        if (named) {
            p = params_.FindParam(a.name);
            // A ResultValue parameter receives and is not passed, even when it shares an
            // argument's name.
            if (p && p->ParamType() == ParamDirection::ResultValue)
                p = nullptr;
            if (!p)
                continue;  // the argument's default
            addArg(quoteIdent(a.name) + QStringLiteral(" => ") + bind(*p));
        } else {
            // Running out of inputs ends the list, leaving the trailing arguments out of the call.
            if (nextPositional >= inputs.size())
                break;
            p = inputs[nextPositional++];
            addArg(bind(*p));
        }
    }
    st.sql = rt.procedure ? QStringLiteral("CALL %1(%2)").arg(rt.qualified, args)
                          : QStringLiteral("SELECT * FROM %1(%2)").arg(rt.qualified, args);

    detail::Outcome out = d.execute(st, {values}, detail::ExecOptions{});
    if (out.results.empty())
        return;
    const PGresult* r = out.results[0].get();
    const bool row = PQntuples(r) > 0;
    TOraParam* result = nullptr;
    // With several ResultValue parameters the last one is taken.
    for (int i = 0; i < params_.Count(); ++i)
        if (params_[i].ParamType() == ParamDirection::ResultValue)
            result = &params_[i];
    if (!result)
        result = params_.FindParam(QStringLiteral("RESULT"));

    // A declared type wins over the column's. A missing row, a NULL and an empty text all store
    // null, since Oracle treats an empty string as NULL.
    auto put = [&](TOraParam& p, int col) {
        DataType t = p.GetDataType();
        if (t == DataType::Unknown)
            t = detail::columnType(PQftype(r, col), PQfmod(r, col), false).type;
        const int len = row ? PQgetlength(r, 0, col) : 0;
        if (!row || PQgetisnull(r, 0, col)
            || ((t == DataType::String || t == DataType::Clob) && len == 0))
            p.SetValue(QVariant());
        else
            p.SetValue(detail::decodeValue(PQgetvalue(r, 0, col), len, t));
    };
    // The column of a scalar function is named after the function, so it is taken by position
    // instead of by name.
    if (!rt.procedure && !rt.hasOutArgs) {
        // a function with a plain result
        if (result && PQnfields(r) > 0)
            put(*result, 0);
        return;
    }
    for (int c = 0; c < PQnfields(r); ++c) {
        const QString col = QString::fromUtf8(PQfname(r, c));
        TOraParam* p = params_.FindParam(col);
        // An input keeps the program's value even if the answer has a column of its name.
        if (p && p->ParamType() == ParamDirection::Input)
            continue;
        // Lets a ResultValue parameter of another name still receive the "result" column; other
        // unmatched columns are ignored.
        if (!p && col.compare(QLatin1String("result"), Qt::CaseInsensitive) == 0)
            p = result;
        if (p)
            put(*p, c);
    }
}

}  // namespace ora
