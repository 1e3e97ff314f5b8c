#pragma once
// The installation's settings: what a deployment configures once for every user of a workstation,
// read from the local machine's part of the registry, key "\Software\Quorel\LuMo\Install". No rule
// and no secret of a deployment is built into the program; without the key every setting is off.
//
// Values (texts; a missing value counts as empty):
//   DatabasePassword        how a password typed in the sign-in window becomes the database
//                           account's password: "none" (or empty) uses it unchanged; "affix"
//                           puts DatabasePasswordPrefix before it and DatabasePasswordSuffix after
//                           it, the two together exactly four characters. The rule must be the one
//                           with which the accounts' passwords were set.
//   DatabasePasswordPrefix  see DatabasePassword
//   DatabasePasswordSuffix  see DatabasePassword
//   PrivilegedLogins        the logins admitted under the start keyword "TRAX", "*"-separated
//                           ("*NOVAK*SVOBODA*"); empty admits nobody
//   DeveloperServer         the host name of the developers' database server
//   DeveloperWorkstation    the developers' workstation (any letter case)
//   DeveloperLogin          the developers' login (as typed at sign-in; "@" may stand for "/")
//   DeveloperPersonId       the person id under which the developer login on the developers'
//                           workstation keeps the code-list picker's window settings
//   DeveloperFolder         the folder of the developers' statement dumps
//   AlternativeMailDomain   the second e-mail domain that the e-mail domain check accepts at the
//                           institutions 11000, 75900 and 94000 ("uni.example": the domain and its
//                           sub-domains); ignored elsewhere
//   ThesisFileServiceAddress
//                           the server address of the thesis-file web service
//                           ("https://server.example"): http or https with a server name, without
//                           a user name, a password, a query or a fragment; any other value
//                           leaves the service without an address (the problem is logged without
//                           the value)
//   ThesisFileServiceNamespace
//                           the XML namespace of that service
//
// The values are applied to the one place each setting lives: LoginSettings() (password rule,
// privileged logins, developer server), DeveloperWorkstation, DeveloperLogin and DeveloperPersonId
// (_InitSession.h), DeveloperFolder (_RunQuery.h), AlternativeMailDomain (_ValidateFields.h), the
// thesis-file service's address and namespace (below).

#include "foundation/signin/_login.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace plat {
class TRegistry;
}

namespace lumo {

inline constexpr char16_t kInstallSettingsKey[] = u"\\Software\\Quorel\\LuMo\\Install";

// The thesis-file web service's server address and XML namespace (empty: none). Nothing in the
// program calls the service; its declarations are registered with these.
inline QString ThesisFileServiceAddress;
inline QString ThesisFileServiceNamespace;

// The values as the registry holds them (trimmed).
struct TInstallSettings {
    QString databasePassword;
    QString databasePasswordPrefix;
    QString databasePasswordSuffix;
    QString privilegedLogins;
    QString developerServer;
    QString developerWorkstation;
    QString developerLogin;
    QString developerPersonId;
    QString developerFolder;
    QString alternativeMailDomain;
    QString thesisFileServiceAddress;
    QString thesisFileServiceNamespace;

    bool operator==(const TInstallSettings&) const = default;
};

// How many characters the family's transformation adds to a typed password.
inline constexpr int kPasswordRuleExtraLength = 4;

// The transformation "affix": Prefix + password + Suffix.
class TAffixPasswordRule : public TDatabasePasswordRule {
public:
    TAffixPasswordRule(QString prefix, QString suffix);
    QString databasePassword(const QString& dbUser, const QString& password) const override;

private:
    QString prefix_;
    QString suffix_;
};

// The rule the settings describe; null for "none". A value that describes no valid rule gives null
// and Problem says what is wrong (it never quotes the prefix or the suffix).
std::shared_ptr<const TDatabasePasswordRule> PasswordRuleOf(const TInstallSettings& settings,
                                                            QString* problem = nullptr);

// Whether the address may serve as the thesis-file service's address: an http or https address
// with a server name and without a user name, a password, a query or a fragment.
bool UsableServiceAddress(const QString& address);

// Reads the values from the key in the registry's local-machine root (the registry object's root is
// switched to it). A missing key gives empty settings; a key that cannot be read gives empty
// settings and the reason in Problem.
TInstallSettings ReadInstallSettings(plat::TRegistry& registry, QString* problem = nullptr);

// Puts the settings into force (see the top of this header). The developer workstation is kept in
// upper case, the developer login as the sign-in writes logins, the developer folder with a
// trailing separator. Returns the problems found (for the log).
QStringList ApplyInstallSettings(const TInstallSettings& settings);

// Reads the settings from this machine's registry and applies them; problems go to the log.
void LoadInstallSettings();

}  // namespace lumo
