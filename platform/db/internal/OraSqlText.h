#pragma once
// The layer's one road to the SQL rewriter and the PL/SQL block translator, with their results
// cached per statement text (both are pure). Private to the layer.

#include "platform/db/plsql/PlSqlBlock.h"
#include "platform/db/sql/OracleSql.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace ora::detail {

// rewriteOracleSql, cached. Throws EDatabaseError as the rewriter does.
RewrittenSql rewritten(const QString& oracleSql);
// oracleBindNames, cached.
QStringList bindNames(const QString& oracleSql);
// planPlSqlBlock, cached per text and bind declarations.
std::shared_ptr<const BlockPlan> blockPlan(const QString& block,
                                           const std::vector<BindDecl>& binds);

}  // namespace ora::detail
