#pragma once
// The user's own values in ROLEDATA: the column layouts of the data grids, the column widths of the
// string grids and the zoom step count, one row per user (IDXX) and key (TYP).
//
// A key names the faculty, the form and the grid (or an item) and the application identity. Each
// key also exists with the workstation's name in front of it: writing always goes to that row,
// reading takes it when the user has one there and otherwise the shared row without the prefix, so
// that a layout made on one workstation stays there and the others keep the shared one.
//
// A user signed in through an owner account acting for somebody else writes nothing: the values
// are the other user's.

#include <QChar>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace lumo {

inline constexpr char16_t kRoleDataSaveFailed[] = u"Chyba UlozRoleData ";

// --- keys --------------------------------------------------------------------------------------

// "OIDENT_" + Faculty + "_" + Form + "_" + Grid + "_" + AppKind in upper case; empty for a grid
// without an owner form.
QString GridRoleDataBaseKey(const QString& faculty, const QString& formName,
                            const QString& gridName, QChar appKind);
// "OIDENT_" + Faculty + "_" + Name + "_" + AppKind in upper case.
QString NamedRoleDataBaseKey(const QString& faculty, const QString& name, QChar appKind);
// The key of the workstation's own row: the name in upper case, "_" and the key; empty for an
// empty key.
QString ComputerPrefixedKey(const QString& computer, const QString& key);
// The key to use: for writing the workstation's own; for reading the workstation's own when the
// user has a row under it (HasRow asked), otherwise the shared key.
QString ResolveRoleDataKey(const QString& baseKey, const QString& computer, bool forWriting,
                           const std::function<bool(const QString& key)>& hasRow);

// The workstation name of the keys: ComputerName() unless replaced (tests).
std::function<QString()>& RoleDataComputerName();

// --- who writes --------------------------------------------------------------------------------

// The user's id (UserOident as a number); none for an empty id, 0 or a text that is no number.
std::optional<qint64> RoleDataUserId();
// The session's account is the user's own: DbLogin equals LoginUser, or equals the database user
// that LoginUser maps to (LoginToDbUser), compared in upper case. An owner account acting for
// another user is not.
bool OwnAccount(const QString& dbLogin, const QString& loginUser);
bool SignedInUnderOwnAccount();

// --- the store ---------------------------------------------------------------------------------

// Where the rows are kept: the database, or what a test puts in its place.
class TRoleDataStore {
public:
    virtual ~TRoleDataStore();
    // The user has a row under Key.
    virtual bool HasRow(const QString& key, qint64 userId) = 0;
    // CDATA of the user's row under Key; empty when there is none.
    virtual QString Read(const QString& key, qint64 userId) = 0;
    // Creates or updates the user's row under Key: CDATA the value (NULL without one), KDY the
    // workstation's time, KDO DbLogin. Reports its own failures.
    virtual void Write(const QString& key, qint64 userId, const std::optional<QString>& value) = 0;
    // Deletes the user's row under Key (only the user's); false when that failed.
    virtual bool Delete(const QString& key, qint64 userId) = 0;
};
// The rows in ROLEDATA through Conn's session.
std::unique_ptr<TRoleDataStore> DatabaseRoleDataStore();
TRoleDataStore& RoleDataStore();
// Replaces the store; an empty one brings the database back.
void SetRoleDataStore(std::unique_ptr<TRoleDataStore> store);

// --- keys of the signed-in user --------------------------------------------------------------------

// The key of a data grid (by its owner form's and its own name) for the user's id.
QString VratTypRoleData(const QString& formName, const QString& gridName, qint64 userId,
                        bool forWriting);
// The key of a named item for the user's id.
QString RoleDataKey(const QString& name, qint64 userId, bool forWriting);

// Writes the user's row under Key: Mode 2 stores Value, any other mode NULL. Nothing without a
// user id or when the session's account is not the user's own (SignedInUnderOwnAccount).
// Failures are reported as "Chyba UlozRoleData " + the message (not those of a connection already
// known to be lost); it never raises.
void UlozRoleData(const QString& value, const QString& key, int mode);

// Keeps the user's zoom step count (UserZoomCount) under its named item, "ZoomCountApp".
void InstallZoomCountStore();

}  // namespace lumo
