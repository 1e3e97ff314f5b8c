/*
 * Produces the PostgreSQL type text for bind variables from their DataType, for declared scalars
 * from the tokens of their Oracle type, and for user-defined types from their name. The functions
 * do not depend on each other and can be called in any order. A declared type has three outcomes:
 * a type text, nullopt when the tokens are not a known scalar, or an EDatabaseError for a type
 * that is recognised but refused.
 */
#include "platform/db/plsql/PlSqlTypes.h"

#include <QStringList>

namespace ora::plsql {

// Float gives numeric here, while scalarType turns a declared FLOAT into double precision. Unknown
// falls back to text. A table bind becomes an array, so Integer with isTable gives integer[].
QString bindType(DataType type, bool isTable)
{
    QString t;
    switch (type) {
    case DataType::Integer:
        t = QStringLiteral("integer");
        break;
    case DataType::Float:
        t = QStringLiteral("numeric");
        break;
    // A timestamp keeps the time of day that an Oracle DATE carries; PostgreSQL's date would drop
    // it.
    case DataType::Date:
        t = QStringLiteral("timestamp");
        break;
    case DataType::Blob:
        t = QStringLiteral("bytea");
        break;
    case DataType::Boolean:
        t = QStringLiteral("boolean");
        break;
    case DataType::String:
    case DataType::Clob:
    case DataType::Unknown:
        t = QStringLiteral("text");
        break;
    }
    return isTable ? t + QStringLiteral("[]") : t;
}

namespace {

[[noreturn]] void refuse(const QString& what, int line)
{
    throw EDatabaseError(
        QStringLiteral("PL/SQL block: %1 (line %2)").arg(what, QString::number(line)));
}

}  // namespace

// Splits the tokens in [begin, end) into name, args and trailing words, then looks the name up. An
// empty range, or one that starts with something other than an unquoted word, gives nullopt.
std::optional<QString> scalarType(const std::vector<Token>& tokens, int begin, int end)
{
    if (begin >= end || tokens[static_cast<size_t>(begin)].kind != Token::Kind::Ident)
        return std::nullopt;
    const Token& head = tokens[static_cast<size_t>(begin)];
    const QString name = head.text.toLower();
    int i = begin + 1;

    // Numbers inside "(...)" right after the name; CHAR / BYTE length semantics are dropped.
    QStringList args;
    if (i < end && tokens[static_cast<size_t>(i)].sym("(")) {
        ++i;
        while (i < end && !tokens[static_cast<size_t>(i)].sym(")")) {
            const Token& a = tokens[static_cast<size_t>(i)];
            // CHAR, BYTE and commas are passed over, so VARCHAR2(20 CHAR) yields 20 and becomes
            // varchar(20). A * counts as 38, Oracle's largest precision: NUMBER(*, 2) becomes
            // numeric(38, 2).
            if (a.kind == Token::Kind::Number)
                args << a.text;
            else if (a.sym("*"))
                args << QStringLiteral("38");
            else if (!a.sym(",") && !a.is("CHAR") && !a.is("BYTE"))
                return std::nullopt;
            ++i;
        }
        if (i >= end)
            return std::nullopt;
        ++i;
    }
    // The words that follow (DOUBLE PRECISION, LONG RAW, WITH TIME ZONE).
    QStringList words;
    // A '.' or '%' is not an Ident, so emp.sal%TYPE leaves here with nullopt. TIMESTAMP(6) WITH
    // TIME ZONE has 6 in args by now and puts three words in rest, which together give
    // timestamptz(6).
    for (; i < end; ++i) {
        const Token& w = tokens[static_cast<size_t>(i)];
        if (w.kind != Token::Kind::Ident)
            return std::nullopt;
        words << w.text.toLower();
    }
    const QString rest = words.join(u' ');
    auto withArgs = [&](const QString& base) {
        return args.isEmpty() ? base : base + u'(' + args.join(QStringLiteral(", ")) + u')';
    };
    // Rejects trailing words, so NUMBER followed by a stray word is not taken for a plain number.
    auto plain = [&](const QString& t) -> std::optional<QString> {
        if (!rest.isEmpty())
            return std::nullopt;
        return t;
    };

    static const QStringList varchars = {QStringLiteral("varchar2"), QStringLiteral("varchar"),
                                         QStringLiteral("nvarchar2"), QStringLiteral("string"),
                                         QStringLiteral("nvarchar")};
    static const QStringList chars = {QStringLiteral("char"), QStringLiteral("nchar"),
                                      QStringLiteral("character")};
    static const QStringList numbers = {QStringLiteral("number"), QStringLiteral("numeric"),
                                        QStringLiteral("decimal"), QStringLiteral("dec")};
    static const QStringList integers = {
        QStringLiteral("pls_integer"),    QStringLiteral("binary_integer"),
        QStringLiteral("simple_integer"), QStringLiteral("natural"),
        QStringLiteral("naturaln"),       QStringLiteral("positive"),
        QStringLiteral("positiven"),      QStringLiteral("signtype"),
        QStringLiteral("integer"),        QStringLiteral("int"),
        QStringLiteral("smallint")};
    static const QStringList doubles = {QStringLiteral("float"), QStringLiteral("real"),
                                        QStringLiteral("binary_float"),
                                        QStringLiteral("binary_double")};

    if (varchars.contains(name))
        return plain(withArgs(QStringLiteral("varchar")));
    if (chars.contains(name)) {
        if (name == QLatin1String("character") && rest == QLatin1String("varying"))
            return withArgs(QStringLiteral("varchar"));
        return plain(withArgs(QStringLiteral("char")));
    }
    if (numbers.contains(name))
        return plain(withArgs(QStringLiteral("numeric")));
    // args are read but left out of the result, so INTEGER(5) gives integer.
    if (integers.contains(name))
        return plain(QStringLiteral("integer"));
    if (doubles.contains(name))
        return plain(QStringLiteral("double precision"));
    if (name == QLatin1String("double") && rest == QLatin1String("precision"))
        return QStringLiteral("double precision");
    // An Oracle DATE holds whole seconds, hence the precision of 0.
    if (name == QLatin1String("date"))
        return plain(QStringLiteral("timestamp(0)"));
    if (name == QLatin1String("timestamp")) {
        if (rest.isEmpty())
            return withArgs(QStringLiteral("timestamp"));
        if (rest == QLatin1String("with time zone")
            || rest == QLatin1String("with local time zone"))
            return withArgs(QStringLiteral("timestamptz"));
        return std::nullopt;
    }
    if (name == QLatin1String("boolean"))
        return plain(QStringLiteral("boolean"));
    if (name == QLatin1String("clob") || name == QLatin1String("nclob"))
        return plain(QStringLiteral("text"));
    // LONG RAW is binary and LONG is text; rest is compared first because plain() would reject the
    // word RAW.
    if (name == QLatin1String("long"))
        return rest == QLatin1String("raw") ? std::optional<QString>(QStringLiteral("bytea"))
                                            : plain(QStringLiteral("text"));
    if (name == QLatin1String("blob") || name == QLatin1String("raw")
        || name == QLatin1String("bfile"))
        return plain(QStringLiteral("bytea"));
    if (name == QLatin1String("rowid") || name == QLatin1String("urowid"))
        return plain(QStringLiteral("text"));
    // Throws instead of returning nullopt, so the message names the construct and its line.
    if (name == QLatin1String("sys_refcursor"))
        refuse(QStringLiteral("cursor variables (SYS_REFCURSOR) are not supported"), head.line);
    if (name == QLatin1String("interval"))
        refuse(QStringLiteral("INTERVAL variables are not supported"), head.line);
    return std::nullopt;
}

// parts must not be empty, since last() needs an element. Of three parts the first is dropped: a,
// b, c keeps b and c$.
QString userTypeName(const QStringList& parts)
{
    QStringList p = parts;
    if (p.size() == 3)
        p.removeFirst();
    // The suffix goes on before quoting so that it lands inside the quotes: Foo becomes "Foo$",
    // not "Foo"$.
    p.last() += u'$';
    for (QString& s : p)
        s = pgIdent(s);
    return p.join(u'.');
}

}  // namespace ora::plsql
