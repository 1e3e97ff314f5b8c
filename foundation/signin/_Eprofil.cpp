/*
 * Holds a profile as a list of name and value pairs and exchanges it as a whole with the EPROFIL
 * table. NactiZDB fills the list and remembers the IDXX and modul under which UlozDoDB later
 * writes, so a load comes before a save. VratHodnotu, UlozHodnotu and SmazHodnoty work on the list
 * alone, within the current prefix, and their changes reach the table with the next UlozDoDB.
 * ReadRegistryText stands apart and reads a single registry value as text.
 */
#include "foundation/signin/_Eprofil.h"

#include "foundation/messages/_Message.h"
#include "foundation/session/_DirectSql.h"
#include "foundation/session/_RequestTransaction.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/sql/_SqlDialect.h"

#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"
#include "platform/registry/Registry.h"

#include <algorithm>
#include <exception>
#include <optional>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

// Used by both the load and the delete, so that a save replaces the same rows that a load reads.
QString OwnerCondition(qint32 idxx, const QString& modul)
{
    return u"WHERE IDXX="_s + QString::number(idxx) + u" AND modul="_s + DialectLiteral(modul);
}

// Prepares the lines and runs them on the query (closed first, its text replaced).
bool RunProfileStatement(ora::TOraQuery& q, QStringList sql, bool exec, const QString& title)
{
    // The result can be ignored: RunQuery refuses a statement whose preparation failed, and
    // reports it under Title.
    SetDialectSql(q, std::move(sql));
    return RunQuery(q, exec, true, title);
}

}  // namespace

QString TExeProfil::StoredName(const QString& klic) const
{
    return fprefix.isEmpty() ? klic : fprefix + u'-' + klic;
}

int TExeProfil::IndexOfName(const QString& name) const
{
    // The first match wins. NactiZDB appends rows without looking for duplicates, so names that
    // differ only in case can stand side by side.
    for (int i = 0; i < pairs_.size(); ++i)
        if (pairs_.at(i).first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TExeProfil::SetPair(const QString& name, const QString& value)
{
    const int i = IndexOfName(name);
    if (i >= 0)
        pairs_[i].second = value;
    else
        pairs_.append({name, value});
}

bool TExeProfil::NactiZDB(ora::TOraQuery* query, qint32 idxx, const QString& modul)
{
    // Emptied before anything can fail, so no values of an earlier owner remain. Without a query
    // the result is an empty profile for the new owner, and success.
    pairs_.clear();
    bool ok = true;
    if (query) {
        ok = RunProfileStatement(
            *query, {u"SELECT * FROM EPROFIL"_s, OwnerCondition(idxx, modul), u"ORDER BY KLIC"_s},
            false, QString::fromUtf16(kProfileLoadError));
        if (ok) {
            // RunQuery covers only the opening; an error while fetching rows arrives here as an
            // exception. The query is closed either way.
            try {
                for (query->First(); !query->Eof(); query->Next())
                    pairs_.append({query->FieldByName(u"KLIC"_s).AsString(),
                                   query->FieldByName(u"HODNOTA"_s).AsString()});
            } catch (const std::exception& e) {
                ShowMessageBox(QString::fromUtf16(kProfileLoadError) + u"\r\n"_s
                               + ErrorMessageOf(e));
                ok = false;
            }
            query->Close();
        }
    }
    Fidxx = idxx;
    Fmodul = modul;
    return ok;
}

bool TExeProfil::UlozDoDB(ora::TOraQuery* query)
{
    if (Fmodul.isEmpty() || !query)
        return false;
    ora::TOraSession* session = query->Session();
    // Deleting the old rows and failing on a later insert must not lose the profile: the rows are
    // replaced as a whole or not at all. Inside the caller's transaction they are part of it;
    // otherwise every way out before the commit rolls them back.
    std::optional<TRequestTransaction> own;
    // When a transaction is already open, own stays empty: nothing is committed here, and after
    // false the rollback is the caller's task.
    if (session && !session->InTransaction()) {
        try {
            own.emplace(*session);
        } catch (const std::exception& e) {
            ShowMessageBox(QString::fromUtf16(kProfileDeleteError) + u"\r\n"_s + ErrorMessageOf(e));
            return false;
        }
    }

    if (!RunProfileStatement(*query, {u"DELETE FROM EPROFIL"_s, OwnerCondition(Fidxx, Fmodul)},
                             true, QString::fromUtf16(kProfileDeleteError)))
        return false;
    for (const auto& [name, value] : std::as_const(pairs_)) {
        // The texts become part of the statement instead of being bound, so each goes through
        // DialectLiteral.
        const QStringList sql{
            u"INSERT INTO EPROFIL (IDXX,MODUL,KLIC,HODNOTA)"_s,
            u"VALUES ("_s + QString::number(Fidxx) + u","_s + DialectLiteral(Fmodul) + u","_s
                + DialectLiteral(name) + u","_s + DialectLiteral(value) + u')',
        };
        if (!RunProfileStatement(*query, sql, true, QString::fromUtf16(kProfileSaveError)))
            return false;
    }
    if (own) {
        try {
            own->Commit();
        } catch (const std::exception& e) {
            ShowMessageBox(QString::fromUtf16(kProfileSaveError) + u"\r\n"_s + ErrorMessageOf(e));
            return false;
        }
    }
    return true;
}

void TExeProfil::SmazHodnoty()
{
    if (fprefix.isEmpty()) {
        pairs_.clear();
        return;
    }
    // The family's programs leave the list in name order after a removal; every pair under the
    // prefix goes, wherever that order puts it.
    sorted_ = true;
    // Stable, so that among names equal but for case the one IndexOfName finds first stays the
    // same.
    std::stable_sort(pairs_.begin(), pairs_.end(), [](const auto& a, const auto& b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    // The hyphen keeps longer prefixes apart: "Ab" removes "Ab-x" and the marker "Ab-", but not
    // "Abc-x".
    const QString head = fprefix + u'-';
    pairs_.removeIf([&](const QPair<QString, QString>& p) {
        return p.first.startsWith(head, Qt::CaseInsensitive);
    });
    sorted_ = false;
}

int TExeProfil::HodnotaInt(const QString& klic, int def) const
{
    bool ok = false;
    // The default stands in for a missing, empty, non-numeric or too large value: "12" gives 12,
    // "12a" gives def.
    const int v = VratHodnotu(klic).toInt(&ok);
    return ok ? v : def;
}

QString TExeProfil::VratHodnotu(const QString& klic) const
{
    const int i = IndexOfName(StoredName(klic));
    return i >= 0 ? pairs_.at(i).second : QString();
}

void TExeProfil::UlozHodnotu(const QString& klic, const QString& hodnota)
{
    // The marker's name is the one StoredName gives for an empty klic, so it must be written
    // first: in that case the value then replaces it.
    if (!fprefix.isEmpty())
        SetPair(fprefix + u'-', QString::fromUtf16(kProfilePrefixMarker));
    SetPair(StoredName(klic), hodnota);
}

TExeProfil& ExeProfil()
{
    static TExeProfil profile;
    return profile;
}

// --- the registry reader ---------------------------------------------------------------------------

QString ReadRegistryText(plat::RegRoot root, const QString& key, const QString& name)
{
    plat::TRegistry r(root);
    // A missing key or value gives an empty text, just as an empty stored string does; a value of
    // another type throws instead, so callers must be ready for both.
    if (!r.openKeyReadOnly(key))
        return {};
    const QVariant v = r.readValue(name);
    if (!v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v.toString();
    default:
        throw plat::ERegistryException(QString::fromUtf16(kUnsupportedRegistryType));
    }
}

}  // namespace lumo
