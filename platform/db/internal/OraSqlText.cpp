/*
 * Puts a memory in front of the SQL rewriter, the bind-name scan and the block planner. Each
 * function asks its own static cache, computes on a miss and stores the result. An exception from
 * the computation stores nothing, so the next call tries again.
 */
#include "platform/db/internal/OraSqlText.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace ora::detail {

namespace {

// Texts that carry literal values make new entries without end in a long run: past this size a
// cache starts afresh.
constexpr qsizetype kCacheLimit = 4096;

template <typename V>
class TextCache {
public:
    bool find(const QString& key, V& out)
    {
        QMutexLocker lock(&mutex_);
        auto it = map_.constFind(key);
        if (it == map_.constEnd())
            return false;
        // Copied while the lock is held, because a put on another thread may clear the map.
        out = it.value();
        return true;
    }
    void put(const QString& key, const V& v)
    {
        QMutexLocker lock(&mutex_);
        if (map_.size() >= kCacheLimit)
            map_.clear();
        map_.insert(key, v);
    }

private:
    QMutex mutex_;
    QHash<QString, V> map_;
};

// Binds with another type, direction or table flag lead to another plan, so all of these belong in
// the key beside the text.
QString bindKey(const QString& block, const std::vector<BindDecl>& binds)
{
    QString key = block;
    for (const auto& b : binds) {
        key += QChar(0x1f);
        key += b.name;
        key += QLatin1Char(':');
        key += QString::number(static_cast<int>(b.type));
        key += QLatin1Char(':');
        key += QString::number(static_cast<int>(b.direction));
        key += b.isTable ? QLatin1Char('T') : QLatin1Char('S');
    }
    return key;
}

}  // namespace

RewrittenSql rewritten(const QString& oracleSql)
{
    static TextCache<RewrittenSql> cache;
    RewrittenSql r;
    if (cache.find(oracleSql, r))
        return r;
    // Computed without the lock: two threads may both miss and do the same work, and the later put
    // replaces an equal result.
    r = rewriteOracleSql(oracleSql);
    cache.put(oracleSql, r);
    return r;
}

QStringList bindNames(const QString& oracleSql)
{
    static TextCache<QStringList> cache;
    QStringList r;
    if (cache.find(oracleSql, r))
        return r;
    r = oracleBindNames(oracleSql);
    cache.put(oracleSql, r);
    return r;
}

std::shared_ptr<const BlockPlan> blockPlan(const QString& block, const std::vector<BindDecl>& binds)
{
    static TextCache<std::shared_ptr<const BlockPlan>> cache;
    const QString key = bindKey(block, binds);
    std::shared_ptr<const BlockPlan> r;
    if (cache.find(key, r))
        return r;
    r = std::make_shared<const BlockPlan>(planPlSqlBlock(block, binds));
    cache.put(key, r);
    return r;
}

}  // namespace ora::detail
