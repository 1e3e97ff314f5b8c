/*
 * Turns the machine-wide values under one registry key into the settings the sign-in and session
 * code uses. Data flows in one direction: the reader collects the raw texts into a plain struct,
 * the apply step checks, normalises and spreads them over globals, and the loader joins both and
 * logs what went wrong. A bad value does not stop the rest: it is replaced by its "off" state and
 * described in a problem text.
 */
#include "foundation/signin/_InstallSettings.h"

#include "foundation/messages/_Message.h"
#include "foundation/routines/_ValidateFields.h"
#include "foundation/session/_InitSession.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"

#include "platform/registry/Registry.h"

#include <QUrl>

#include <exception>

namespace lumo {

using namespace Qt::StringLiterals;

namespace {

// Both callers return a null rule right after this text, which is what makes its closing promise
// (the typed password is used unchanged) true.
QString PasswordProblem(const QString& what)
{
    return u"Nastavení instalace DatabasePassword: "_s + what
           + u"; zadané heslo se použije beze změny."_s;
}

}  // namespace

bool UsableServiceAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http"_s || scheme == u"https"_s) && !url.host().isEmpty()
           && url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment();
}

TAffixPasswordRule::TAffixPasswordRule(QString prefix, QString suffix)
    : prefix_(std::move(prefix)), suffix_(std::move(suffix))
{}

QString TAffixPasswordRule::databasePassword(const QString&, const QString& password) const
{
    // The database user plays no part in this rule. With prefix "ab" and suffix "yz" the password
    // "pw" becomes "abpwyz".
    return prefix_ + password + suffix_;
}

std::shared_ptr<const TDatabasePasswordRule> PasswordRuleOf(const TInstallSettings& settings,
                                                            QString* problem)
{
    const QString kind = settings.databasePassword.trimmed().toLower();
    if (kind.isEmpty() || kind == u"none"_s)
        return nullptr;
    if (kind != u"affix"_s) {
        if (problem)
            *problem = PasswordProblem(u"neznámé pravidlo"_s);
        return nullptr;
    }
    // Characters as the user sees them: a character outside the basic plane counts once.
    const qsizetype added = settings.databasePasswordPrefix.toUcs4().size()
                            + settings.databasePasswordSuffix.toUcs4().size();
    // Prefix "ab" with suffix "c" gives 3 and is refused; "abcd" with an empty suffix gives 4 and
    // is accepted, since only the sum counts.
    if (added != kPasswordRuleExtraLength) {
        if (problem)
            *problem = PasswordProblem(
                u"DatabasePasswordPrefix a DatabasePasswordSuffix musí mít dohromady %1 znaky"_s
                    .arg(kPasswordRuleExtraLength));
        return nullptr;
    }
    return std::make_shared<TAffixPasswordRule>(settings.databasePasswordPrefix,
                                                settings.databasePasswordSuffix);
}

TInstallSettings ReadInstallSettings(plat::TRegistry& registry, QString* problem)
{
    TInstallSettings s;
    try {
        registry.setRootKey(plat::RegRoot::LocalMachine);
        // A key that does not open is the normal case of an unconfigured machine: empty settings,
        // and no problem is set.
        if (!registry.openKeyReadOnly(QString::fromUtf16(kInstallSettingsKey)))
            return s;
        // The affixes are taken exactly: a blank may belong to them.
        auto trimmed = [&](const char16_t* name) {
            return registry.readString(QString::fromUtf16(name)).trimmed();
        };
        s.databasePassword = trimmed(u"DatabasePassword");
        s.databasePasswordPrefix = registry.readString(u"DatabasePasswordPrefix"_s);
        s.databasePasswordSuffix = registry.readString(u"DatabasePasswordSuffix"_s);
        s.privilegedLogins = trimmed(u"PrivilegedLogins");
        s.developerServer = trimmed(u"DeveloperServer");
        s.developerWorkstation = trimmed(u"DeveloperWorkstation");
        s.developerLogin = trimmed(u"DeveloperLogin");
        s.developerPersonId = trimmed(u"DeveloperPersonId");
        s.developerFolder = trimmed(u"DeveloperFolder");
        s.alternativeMailDomain = trimmed(u"AlternativeMailDomain");
        s.thesisFileServiceAddress = trimmed(u"ThesisFileServiceAddress");
        s.thesisFileServiceNamespace = trimmed(u"ThesisFileServiceNamespace");
        registry.closeKey();
    } catch (const std::exception& e) {
        registry.closeKey();
        if (problem)
            *problem = u"Nastavení instalace nelze načíst: "_s + QString::fromUtf8(e.what());
        // Values read before the exception are dropped with the local struct, so a half-read set,
        // such as a prefix without its suffix, is never applied.
        return {};
    }
    return s;
}

QStringList ApplyInstallSettings(const TInstallSettings& settings)
{
    QStringList problems;
    QString problem;

    TLoginSettings& login = LoginSettings();
    login.passwordRule = PasswordRuleOf(settings, &problem);
    if (!problem.isEmpty())
        problems << problem;
    login.privilegedLogins = settings.privilegedLogins;
    login.developerServer = settings.developerServer;

    DeveloperWorkstation = settings.developerWorkstation.toUpper();
    DeveloperLogin = NormalizeLogin(settings.developerLogin);
    // A person id is a whole number; anything else counts as none.
    bool number = false;
    // Only the success flag matters; the id is stored as its original text, so "007" keeps its
    // zeros.
    settings.developerPersonId.toLongLong(&number);
    DeveloperPersonId = number ? settings.developerPersonId : QString();
    if (!number && !settings.developerPersonId.isEmpty())
        problems << u"DeveloperPersonId není číslo osoby"_s;

    QString folder = settings.developerFolder;
    // "D:/dump" becomes "D:/dump/". An empty folder stays empty, because a lone "/" would name the
    // root directory.
    if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    DeveloperFolder = folder;
    AlternativeMailDomain = settings.alternativeMailDomain.toLower();

    // The address may be mistyped with a credential in it: the problem never quotes it.
    ThesisFileServiceAddress.clear();
    if (UsableServiceAddress(settings.thesisFileServiceAddress))
        ThesisFileServiceAddress = settings.thesisFileServiceAddress;
    else if (!settings.thesisFileServiceAddress.isEmpty())
        problems << u"Nastavení instalace ThesisFileServiceAddress: adresa musí být adresa http "
                    u"nebo https se jménem serveru, bez jména uživatele, hesla, dotazu a "
                    u"fragmentu; služba souborů kvalifikačních prací zůstává bez adresy."_s;
    ThesisFileServiceNamespace = settings.thesisFileServiceNamespace;
    return problems;
}

// After a failed read the empty settings are still applied, which switches every setting off. The
// read problem goes first in the log, ahead of those found while applying.
void LoadInstallSettings()
{
    QString problem;
    plat::TRegistry registry(plat::RegRoot::LocalMachine);
    const TInstallSettings settings = ReadInstallSettings(registry, &problem);
    QStringList problems = ApplyInstallSettings(settings);
    if (!problem.isEmpty())
        problems.prepend(problem);
    for (const QString& p : std::as_const(problems))
        WriteLogLine(LogFileName, p);
}

}  // namespace lumo
