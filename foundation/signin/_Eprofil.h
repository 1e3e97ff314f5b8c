#pragma once
// The user profile: named values of one settings owner (a role's settings memo id) and one program
// module, kept in the table EPROFIL (IDXX, MODUL, KLIC, HODNOTA) and in memory as a list of
// name/value pairs.
//
// Names are compared without regard to case, as the list of the family's other programs does.
// Names under a prefix are stored as prefix + "-" + name; a prefix in use is also marked by the
// pair prefix + "-" with the value "@".
//
// The worker loads its profile at sign-in and reads none of its values afterwards; the object and
// the table format are shared with the family's other programs.

#include <QList>
#include <QPair>
#include <QString>

namespace ora {
class TOraQuery;
}
namespace plat {
enum class RegRoot;
}

namespace lumo {

// The value of the marker pair of a prefix in use.
inline constexpr char16_t kProfilePrefixMarker[] = u"@";

inline constexpr char16_t kProfileLoadError[] = u"Nelze načíst profil.";
inline constexpr char16_t kProfileDeleteError[] = u"Nelze vymazat profil.";
inline constexpr char16_t kProfileSaveError[] = u"Nelze uložit profil.";

class TExeProfil {
public:
    qint32 Fidxx = 0;  // the settings owner (IDXX)
    QString Fmodul;    // the program module (MODUL)

    const QString& Prefix() const { return fprefix; }
    void SetPrefix(const QString& prefix) { fprefix = prefix; }
    // Whether the list keeps its pairs sorted by name; only SmazHodnoty sorts it, for its walk.
    bool Sorted() const { return sorted_; }

    // The pairs in list order.
    int Count() const { return static_cast<int>(pairs_.size()); }
    QString Name(int index) const { return pairs_.value(index).first; }
    QString ValueFromIndex(int index) const { return pairs_.value(index).second; }

    // Empties the list; with a query reads the owner's rows of the module ordered by KLIC, one
    // pair per row (a failure is reported under "Nelze načíst profil." and keeps the pairs read so
    // far). Records owner and module in every case. False when the read failed.
    bool NactiZDB(ora::TOraQuery* query, qint32 idxx, const QString& modul);
    // Replaces the stored rows of owner and module by the pairs of the list, in one transaction:
    // either every pair is stored or the old rows stay (with a transaction of the caller open, the
    // statements join it and the caller decides). Nothing without a module or a query. A failure is
    // reported under "Nelze vymazat profil." or "Nelze uložit profil."; the result is false.
    bool UlozDoDB(ora::TOraQuery* query);
    // Without a prefix empties the list; with one removes every pair whose name starts with the
    // prefix and "-" (in any letter case), the marker pair included.
    void SmazHodnoty();
    // The value of the name as an integer; Def when there is none or it is not a number.
    int HodnotaInt(const QString& klic, int def) const;
    // The value of the name (under the prefix, when one is set); "" when absent.
    QString VratHodnotu(const QString& klic) const;
    // Sets the pair of the name; under a prefix also the prefix's marker pair.
    void UlozHodnotu(const QString& klic, const QString& hodnota);

private:
    QString StoredName(const QString& klic) const;
    int IndexOfName(const QString& name) const;
    void SetPair(const QString& name, const QString& value);

    QString fprefix;
    QList<QPair<QString, QString>> pairs_;
    bool sorted_ = false;
};

// The one profile object of the program, alive from the first use to the end.
TExeProfil& ExeProfil();

// --- the registry reader ---------------------------------------------------------------------------

inline constexpr char16_t kUnsupportedRegistryType[] = u"Unsupported registry type";

// The value Name of Key under Root as a text: a string value as it is (the store keeps numbers as
// their decimal text); empty when the key or the value is missing. A value of any other kind
// (binary data, a list) throws plat::ERegistryException "Unsupported registry type".
QString ReadRegistryText(plat::RegRoot root, const QString& key, const QString& name);

}  // namespace lumo
