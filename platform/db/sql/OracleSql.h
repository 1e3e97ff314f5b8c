#pragma once
// Rewrites the Oracle SQL the program sends into PostgreSQL SQL with the same meaning.

#include "platform/db/OraTypes.h"

#include <QString>
#include <QStringList>

namespace ora {

struct RewrittenSql {
    enum class Kind {
        Query,  // returns rows (select, with ... select)
        Dml,    // insert, update, delete, merge
        Block,  // anonymous PL/SQL block (begin ... end; / declare ... begin ... end;)
        Other,  // anything else, passed through (DDL, set, lock, ...)
    };
    Kind kind = Kind::Other;
    // PostgreSQL text with $1..$n in place of the Oracle binds. Empty for Kind::Block (see
    // PlSqlBlock.h: blocks need their binds' types before they can be translated).
    QString sql;
    // For each $k (index k-1) the Oracle bind name (upper case, no colon). A name used several
    // times in the text maps to one $k.
    QStringList binds;
    // "returning A, B into :X, :Y": the bind names (upper case) that receive the RETURNING
    // columns, in order; the rewritten text ends in "RETURNING A, B" and returns one row.
    QStringList returningInto;
};

// Throws EDatabaseError for constructs it refuses (with a text that says what to write instead).
// Pure and thread-safe; the layer caches its results per statement text.
RewrittenSql rewriteOracleSql(const QString& oracleSql);

// Bind names (upper case, no colon) in order of first appearance, outside literals and comments.
QStringList oracleBindNames(const QString& oracleSql);

}  // namespace ora
