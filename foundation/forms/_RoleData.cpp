/*
 * Stores and finds per-user texts under composed keys, with the workstation's name deciding which
 * of two rows is meant. A base key is built from its parts, then resolved to the workstation's row
 * or the shared one by asking the current store whether the user has a row. The resolved key goes
 * to that store, which is created for the database on first use unless another was set. Writes
 * through UlozRoleData pass a check of the user id and the account first; a direct call to the
 * store does not.
 */
#include "foundation/forms/_RoleData.h"

#include "foundation/messages/_ZpravaObr.h"
#include "foundation/params/_params.h"
#include "foundation/routines/_PROC_db.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/sql/_SqlDialect.h"
#include "foundation/util/_PROC_env.h"
#include "foundation/util/_PROC_ui.h"
#include "foundation/util/_StrUtil.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

// The parts "OIDENT", "f1", "Form", "Grid" and "a" give "OIDENT_F1_FORM_GRID_A". An empty part
// still leaves its underscore, so the number of separators stays the same.
QString upperKey(QStringList parts) { return parts.join(u'_').toUpper(); }

// The user's row: TYP = Key and IDXX = the id.
QString rowCondition(const QString& key, qint64 userId)
{
    // SqlEqualsValue supplies the comparison along with the value, which is why no operator stands
    // between TYP and it.
    return u"TYP"_s + SqlEqualsValue(key) + u" and IDXX = "_s + QString::number(userId);
}

class TDatabaseRoleDataStore : public TRoleDataStore {
public:
    bool HasRow(const QString& key, qint64 userId) override
    {
        if (key.isEmpty())
            return false;
        QString found;
        // The id is selected and not CDATA, so a row whose CDATA is NULL still counts as present.
        // After a NULL has been written to the workstation's row, reading therefore still resolves
        // to that row and does not go back to the shared one.
        SelectValue(u"ROLEDATA"_s, u"IDXX"_s, rowCondition(key, userId), found,
                    u"VratTypRoleData"_s);
        return !found.isEmpty();
    }

    QString Read(const QString& key, qint64 userId) override
    {
        if (key.isEmpty())
            return {};
        QString text;
        SelectList(u"ROLEDATA"_s, u"CDATA"_s, rowCondition(key, userId), {}, text);
        return text;
    }

    void Write(const QString& key, qint64 userId, const std::optional<QString>& value) override
    {
        if (key.isEmpty())
            return;
        ::TOraQuery q(Conn ? &Conn->DB : nullptr);
        QStringList sql{u"Select * from ROLEDATA where "_s + rowCondition(key, userId)};
        PrepareSql(sql);
        q.SQL() = sql;
        if (!RunQuery(q, false, false))
            return;
        try {
            // The one select serves both as the test for an existing row and as the data set that
            // is edited. The key columns are set only on insert, since an existing row was found
            // by them.
            if (q.IsEmpty()) {
                q.Insert();
                q.FieldByName(u"IDXX"_s).SetAsInteger(userId);
                q.FieldByName(u"TYP"_s).SetAsString(key);
            } else {
                q.Edit();
            }
            if (value)
                q.FieldByName(u"CDATA"_s).SetAsString(*value);
            else
                q.FieldByName(u"CDATA"_s).Clear();
            q.FieldByName(u"KDY"_s).SetAsDateTime(QDateTime::currentDateTime());
            if (DbLogin.isEmpty())
                q.FieldByName(u"KDO"_s).Clear();
            else
                q.FieldByName(u"KDO"_s).SetAsString(DbLogin);
            q.Post();
        } catch (const ora::EDatabaseError& e) {
            // Cancel has its own try so that a second failure cannot replace the first error or
            // leave this method. The state is checked because the error may have come before the
            // row entered edit or insert.
            try {
                if (q.State() == ora::DataSetState::Edit || q.State() == ora::DataSetState::Insert)
                    q.Cancel();
            } catch (const std::exception&) {
                // the failure is reported below
            }
            const QString message = e.message();
            // Both conditions are needed to stay silent: an error of another kind is still shown
            // while ConnectionLost is set.
            if (!(ConnectionLost && IsLostConnectionError(message)))
                ShowErrorMessage(QString::fromUtf16(kRoleDataSaveFailed) + message);
        }
    }

    bool Delete(const QString& key, qint64 userId) override
    {
        // An empty key gives false without touching the table.
        return !key.isEmpty() && DeleteRows(u"ROLEDATA"_s, rowCondition(key, userId));
    }
};

std::unique_ptr<TRoleDataStore>& storeSlot()
{
    static std::unique_ptr<TRoleDataStore> store;
    return store;
}

QString resolveFor(const QString& baseKey, qint64 userId, bool forWriting)
{
    // The workstation name and the store are fetched at the time of the call, so a replacement of
    // either takes effect at the next key. The row check runs only for reading.
    return ResolveRoleDataKey(
        baseKey, RoleDataComputerName()(), forWriting,
        [userId](const QString& key) { return RoleDataStore().HasRow(key, userId); });
}

}  // namespace

// --- keys ----------------------------------------------------------------------------------------

QString GridRoleDataBaseKey(const QString& faculty, const QString& formName,
                            const QString& gridName, QChar appKind)
{
    if (formName.isEmpty())
        return {};
    return upperKey({u"OIDENT"_s, faculty, formName, gridName, QString(appKind)});
}

QString NamedRoleDataBaseKey(const QString& faculty, const QString& name, QChar appKind)
{
    return upperKey({u"OIDENT"_s, faculty, name, QString(appKind)});
}

QString ComputerPrefixedKey(const QString& computer, const QString& key)
{
    return key.isEmpty() ? QString() : computer.toUpper() + u'_' + key;
}

QString ResolveRoleDataKey(const QString& baseKey, const QString& computer, bool forWriting,
                           const std::function<bool(const QString& key)>& hasRow)
{
    if (baseKey.isEmpty())
        return {};
    const QString own = ComputerPrefixedKey(computer, baseKey);
    // Writing never asks hasRow, so the first write can create the workstation's row. For computer
    // "pc1" and key "OIDENT_F1_X_A" it gives "PC1_OIDENT_F1_X_A"; reading gives the same if the
    // row exists, else the key without "PC1_". Without a hasRow function, reading uses the shared
    // key.
    if (forWriting || (hasRow && hasRow(own)))
        return own;
    return baseKey;
}

// Returns a reference to the function itself, so assigning to the result replaces the source of
// the name for later keys.
std::function<QString()>& RoleDataComputerName()
{
    static std::function<QString()> name = [] { return ComputerName(); };
    return name;
}

// --- who writes --------------------------------------------------------------------------------

std::optional<qint64> RoleDataUserId()
{
    bool ok = false;
    // The whole trimmed text must be a decimal number: " 42 " gives 42, while "42a" gives none.
    const qint64 id = UserOident.trimmed().toLongLong(&ok, 10);
    if (!ok || id == 0)
        return std::nullopt;
    return id;
}

bool OwnAccount(const QString& dbLogin, const QString& loginUser)
{
    const QString account = dbLogin.toUpper();
    return account == loginUser.toUpper() || account == LoginToDbUser(loginUser).toUpper();
}

bool SignedInUnderOwnAccount() { return OwnAccount(DbLogin, LoginUser); }

// --- the store ---------------------------------------------------------------------------------

TRoleDataStore::~TRoleDataStore() = default;

std::unique_ptr<TRoleDataStore> DatabaseRoleDataStore()
{
    return std::make_unique<TDatabaseRoleDataStore>();
}

TRoleDataStore& RoleDataStore()
{
    // The reference is to the slot itself, so a store created here stays for later calls.
    std::unique_ptr<TRoleDataStore>& store = storeSlot();
    if (!store)
        store = DatabaseRoleDataStore();
    return *store;
}

// The previous store is destroyed here, so a reference taken earlier from RoleDataStore must not
// be used after this call.
void SetRoleDataStore(std::unique_ptr<TRoleDataStore> store) { storeSlot() = std::move(store); }

QString VratTypRoleData(const QString& formName, const QString& gridName, qint64 userId,
                        bool forWriting)
{
    return resolveFor(GridRoleDataBaseKey(CurrentFaculty, formName, gridName, AppKind), userId,
                      forWriting);
}

QString RoleDataKey(const QString& name, qint64 userId, bool forWriting)
{
    return resolveFor(NamedRoleDataBaseKey(CurrentFaculty, name, AppKind), userId, forWriting);
}

void UlozRoleData(const QString& value, const QString& key, int mode)
{
    // The row is written for the signed-in user's id, whatever id the key was resolved with.
    const std::optional<qint64> id = RoleDataUserId();
    if (!id || !SignedInUnderOwnAccount())
        return;
    RoleDataStore().Write(key, *id, mode == 2 ? std::optional<QString>(value) : std::nullopt);
}

void InstallZoomCountStore()
{
    TZoomCountStore& zoom = ZoomCountStore();
    // Reading resolves the key with forWriting false and writing with true. A first read may thus
    // come from the shared row, and after the first write on this workstation the read finds its
    // own row.
    zoom.read = [](const QString& item) {
        const std::optional<qint64> id = RoleDataUserId();
        return id ? RoleDataStore().Read(RoleDataKey(item, *id, false), *id) : QString();
    };
    zoom.write = [](const QString& item, const QString& value) {
        const std::optional<qint64> id = RoleDataUserId();
        if (id)
            UlozRoleData(value, RoleDataKey(item, *id, true), 2);
    };
}

}  // namespace lumo
