#pragma once
// Runs the program's anonymous PL/SQL blocks on PostgreSQL by translating the PL/SQL subset they use
// into PL/pgSQL.

#include "platform/db/OraTypes.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace ora {

// What the session must execute, in order, to run one block.
struct BlockPlan {
    struct Step {
        enum class Kind {
            Run,     // execute `sql` with `inBinds` as $1..$n; it returns one row whose columns
                     // are the new values of `outBinds`, in order (no row when outBinds is empty)
            Commit,  // commit the session's work as an inner COMMIT of the block does
        };
        Kind kind = Kind::Run;
        QString sql;
        QStringList inBinds;   // bind names (upper case) for $1..$n
        QStringList outBinds;  // bind names (upper case) the result row's columns go to
    };
    std::vector<Step> steps;
};

// Translates one block. `binds` declares every bind the block uses, with types and directions (a
// PL/SQL table bind is passed as an array). Throws EDatabaseError for PL/SQL outside the subset,
// naming the construct.
BlockPlan planPlSqlBlock(const QString& block, const std::vector<BindDecl>& binds);

}  // namespace ora
