/*
 * Holds the rules that turn command-line positions and registry values into the worker's settings,
 * paths and messages. Parameters are looked up by position with an empty text for a missing one,
 * so the callers need no bounds checks of their own. ReadWorkerSettings fills a WorkerSettings
 * from the registry, ApplyCommandLine lays parameters over such fields, and SaveWorkerSettings
 * writes the settings back with the autostart entry. What one side writes the other must be able
 * to read, which binds LastLoginText to ParseLastLogin and ProgramDateTimeText to
 * ParseProgramDate.
 */
#include "worker/app/_LumoStart.h"

#include "platform/protect/Protect.h"
#include "platform/registry/Registry.h"

#include <QRegularExpression>

namespace lumo {

QString Param(const QStringList& args, int n)
{
    return n >= 0 && n < args.size() ? args[n] : QString();
}

// The text comes back as typed, so "007" stays "007". A number outside the range of int, such as
// "3000000000", is refused like a word.
QString JeToCislo(const QString& text)
{
    bool ok = false;
    text.toInt(&ok, 10);
    return ok ? text : QString();
}

bool IsStartKeyword(const QStringList& args)
{
    const QString p = Param(args, 1);
    return args.size() > 1 && (p == QLatin1String("LUMO") || p == QLatin1String("TRAX"));
}

bool IsDiagnosticStart(const QStringList& args) { return Param(args, 1) == QLatin1String("TRAX"); }

// Counts the arguments instead of testing for an empty text: a parameter 2 given as "" is returned
// empty, not replaced by the default.
QString ServerAlias(const QStringList& args, const QString& defaultAlias)
{
    return args.size() > 2 ? args[2] : defaultAlias;
}

QString FormLogDir(const QString& exeDir, const QStringList& args,
                   const std::function<bool(const QString&)>& dirExists)
{
    QString dir = exeDir;
    const QString p3 = Param(args, 3);
    if (!p3.isEmpty() && dirExists(p3)) {
        dir = p3;
        // The separator is added first so that the cut below keeps the last folder: "/var/log"
        // becomes "/var/log/", is kept whole, and ends as "/var/log".
        if (!dir.endsWith(QLatin1Char('/')))
            dir += QLatin1Char('/');
        // The directory part of that path: everything up to the last separator.
        dir = dir.left(dir.lastIndexOf(QLatin1Char('/')) + 1);
    } else if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
    }
    // Both branches leave a "/" at the end, so this removes just that one. The root "/" becomes an
    // empty text, and WorkDirFor and LogFileNameFor put the separator back.
    dir.chop(1);
    return dir;
}

QString WorkDirFor(const QString& logDir) { return logDir + QLatin1Char('/'); }

QString LogFileNameFor(const QString& logDir, const QStringList& args)
{
    return logDir + QStringLiteral("/#lumo_") + Param(args, 2) + QStringLiteral(".log");
}

void ApplyNumericParam(QString& field, const QString& param)
{
    if (JeToCislo(param).isEmpty())
        return;
    // The comparison is with the exact text: "0" empties the field, while "00" is an integer too
    // and is stored as "00".
    field = param == QLatin1String("0") ? QString() : param;
}

QString NormalizeCheckMode(const QString& mode)
{
    return mode == QLatin1String("1") || mode == QLatin1String("2") ? mode : QStringLiteral("0");
}

void ApplyCommandLine(const QStringList& args, WorkerFields& f, QString& checkMode)
{
    ApplyNumericParam(f.EHStop, Param(args, 4));
    ApplyNumericParam(f.EMStop, Param(args, 5));
    ApplyNumericParam(f.EJakDlouho, Param(args, 6));
    ApplyNumericParam(f.EInterval, Param(args, 7));
    const QString p8 = Param(args, 8);
    // Any other text, an empty one included, leaves the box as the settings had it.
    if (p8 == QLatin1String("T"))
        f.ChBAutomat = true;
    else if (p8 == QLatin1String("F"))
        f.ChBAutomat = false;
    // A missing or non-numeric parameter 9 keeps the current mode, but an integer outside the
    // known modes, such as "7", sets it to "0".
    const QString p9 = JeToCislo(Param(args, 9));
    if (!p9.isEmpty())
        checkMode = NormalizeCheckMode(p9);
    ApplyNumericParam(f.eObnovaParams, Param(args, 10));
}

// Uses parameter 2 itself, not ServerAlias, so a start without an alias does not share the key of
// the default alias.
QString WorkerSettingsKey(const QStringList& args)
{
    return QStringLiteral("\\Software\\Quorel\\LuMo\\") + Param(args, 2) + QLatin1Char('\\');
}

QString AutostartValueName(const QStringList& args)
{
    return QStringLiteral("LuMo_") + Param(args, 2);
}

QString AutostartData(const QStringList& args)
{
    QStringList items;
    // Parameters 9 and 10, the check mode and the refresh minutes, are not carried into the entry.
    for (int i = 0; i <= 8; ++i)
        items << Param(args, i);
    // Every position is kept, an empty one too: an instance started by the entry must read its
    // parameters where they stood.
    return plat::TRegistry::joinCommandLine(items);
}

QString LastLoginText(const QString& login, const QString& password)
{
    if (password.isEmpty())
        return login;
    // Base64 has no "@", so the separator stays unambiguous as long as the login contains none.
    const QByteArray sealed = plat::protectForCurrentUser(password.toUtf8());
    return login + QLatin1Char('@') + QString::fromLatin1(sealed.toBase64());
}

void ParseLastLogin(const QString& value, QString& login, QString& password)
{
    // The first "@" divides the value, so a clear password may contain further ones: "novak@a@b"
    // gives the login "novak" and the password "a@b".
    const qsizetype at = value.indexOf(QLatin1Char('@'));
    if (at < 0) {
        login = value;
        password.clear();
        return;
    }
    login = value.left(at);
    const QString rest = value.mid(at + 1);
    // Strict decoding matters here: a clear password such as "heslo!" is rejected at the "!"
    // instead of being decoded with that character skipped. One that happens to be valid Base64 is
    // left for the unprotecting step to refuse.
    const auto decoded =
        QByteArray::fromBase64Encoding(rest.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded) {
        if (const auto plain = plat::unprotectForCurrentUser(*decoded)) {
            password = QString::fromUtf8(*plain);
            return;
        }
    }
    password = rest;
}

QDate ParseProgramDate(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return {};
    // The pattern checks only the shape. "31.2.2024" matches, but gives an invalid QDate, so
    // callers must test isValid.
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

QString ProgramDateTimeText(const QDateTime& value)
{
    QString t = value.date().toString(QStringLiteral("dd.MM.yyyy"));
    // Midnight is left out so that a plain day is written as "07.03.2024", the form
    // ParseProgramDate accepts; it takes no text with a time.
    if (value.time() != QTime(0, 0))
        t += value.time().toString(QStringLiteral(" hh:mm:ss"));
    return t;
}

namespace {

// A value of the settings that cannot be taken ends the reading.
struct StopReading {};

}  // namespace

void ReadWorkerSettings(plat::TRegistry& cu, plat::TRegistry& lm, const QString& key,
                        const QDate& today, WorkerSettings& s)
{
    // Starts from empty fields, so nothing of an earlier reading survives in them when a value is
    // missing or the reading stops.
    s.fields = WorkerFields{};

    try {
        lm.setRootKey(plat::RegRoot::LocalMachine);
        if (lm.openKeyReadOnly(key)) {
            s.temporary = lm.readString(QStringLiteral("Temporary")).trimmed();
            lm.closeKey();
        }
    } catch (...) {
        // The working-directory override is optional.
    }

    try {
        cu.setRootKey(plat::RegRoot::CurrentUser);
        const bool open = cu.openKeyReadOnly(key);
        // With the key not opened every value reads as empty, which leads to the defaults: no
        // login, the day before as the last pass, and mode "0".
        auto read = [&](const char* name) {
            return open ? cu.readString(QString::fromLatin1(name)).trimmed() : QString();
        };
        s.fields.EHStop = read("HStop");
        s.fields.EMStop = read("MStop");
        if (const QString v = read("JakDlouho"); !v.isEmpty())
            s.fields.EJakDlouho = v;
        if (read("Automat") == QLatin1String("T"))
            s.fields.ChBAutomat = true;
        if (const QString v = read("Interval"); !v.isEmpty())
            s.fields.EInterval = v;
        if (const QString v = read("ObnovaParams"); !v.isEmpty())
            s.fields.eObnovaParams = v;
        ParseLastLogin(read("LastLogin"), s.loginUser, s.sessionPassword);
        const QString w = read("KontrolaW");
        if (w.isEmpty()) {
            // With today 7.3.2024 this gives 6.3.2024 at midnight.
            s.lastWDay = QDateTime(today.addDays(-1), QTime(0, 0));
        } else {
            const QDate d = ParseProgramDate(w);
            // The fields and the login read above stay; lastWDay and both check modes keep what
            // the caller passed in.
            if (!d.isValid())
                throw StopReading{};
            s.lastWDay = QDateTime(d, QTime(0, 0));
        }
        // The raw text is kept beside the normalized one because the saving looks at it: a stored
        // "5" works as "0" but is not overwritten.
        s.storedCheckMode = read("Kontrola");
        s.checkMode = NormalizeCheckMode(s.storedCheckMode);
        if (open)
            cu.closeKey();
    } catch (...) {
        cu.closeKey();
    }
}

void SaveWorkerSettings(plat::TRegistry& r, const QString& key, WorkerSettings& s,
                        const QString& autostartName, const QString& autostartData)
{
    try {
        // Protecting the password can throw, so it is done before the key is opened and any value
        // is written.
        const QString lastLogin = LastLoginText(s.loginUser, s.sessionPassword);
        r.setRootKey(plat::RegRoot::CurrentUser);
        if (!r.openKey(key, true))
            return;
        r.writeString(QStringLiteral("LastLogin"), lastLogin);
        r.writeString(QStringLiteral("Automat"),
                      s.fields.ChBAutomat ? QStringLiteral("T") : QStringLiteral("F"));
        r.writeString(QStringLiteral("Interval"), s.fields.EInterval);
        r.writeString(QStringLiteral("ObnovaParams"), s.fields.eObnovaParams);
        r.writeString(QStringLiteral("JakDlouho"), s.fields.EJakDlouho);
        r.writeString(QStringLiteral("MStop"), s.fields.EMStop);
        r.writeString(QStringLiteral("HStop"), s.fields.EHStop);
        r.writeString(QStringLiteral("KontrolaW"), ProgramDateTimeText(s.lastWDay));
        // Fills in a missing value only. The mode in use, which the command line may have changed,
        // is not saved.
        if (s.storedCheckMode.isEmpty()) {
            r.writeString(QStringLiteral("Kontrola"), QStringLiteral("0"));
            s.storedCheckMode = QStringLiteral("0");
        }
        // The same registry object opens the autostart key next, so the settings key is closed
        // first. A failure from here on leaves the settings written.
        r.closeKey();

        if (!r.openKey(plat::TRegistry::RunKey, true))
            return;
        if (s.fields.ChBAutomat)
            r.writeString(autostartName, autostartData);
        else
            r.deleteValue(autostartName);
        r.closeKey();
    } catch (...) {
        r.closeKey();
    }
}

QString DisplaylessPlatform(const std::function<QString(const char*)>& env)
{
    // A variable set to an empty text counts as unset.
    if (!env("QT_QPA_PLATFORM").isEmpty() || !env("DISPLAY").isEmpty()
        || !env("WAYLAND_DISPLAY").isEmpty())
        return {};
    return QStringLiteral("offscreen");
}

QString UsageText()
{
    return QStringLiteral(
        "usage: lumo LUMO|TRAX [alias] [log folder] [pause hour] [pause minute] [pause minutes]"
        " [interval s] [T|F] [0|1|2] [refresh min]");
}

QString NoSignInWindowCause(const QString& alias)
{
    return QStringLiteral("no password is stored for the alias \"") + alias
           + QStringLiteral("\" and the sign-in window cannot be shown without a display");
}

QStringList StartFailureReport(const QString& logTail, const QString& logFile, const QString& cause)
{
    QStringList out;
    for (QString line : logTail.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // "dd.mm.yyyy hh:mm:ss", a tab and the text; the rule line has no tab.
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // Cuts at the first tab, so later tabs stay in the text. The empty piece after the final
        // line break has no tab and drops out.
        if (tab >= 0)
            out << line.mid(tab + 1);
    }
    if (!cause.isEmpty())
        out << cause;
    out << QStringLiteral("log: ") + logFile;
    return out;
}

QString DatabaseLabelText(const QStringList& args)
{
    return QStringLiteral(" Pracuje se s databází:  ") + Param(args, 2);
}

QString CheckModeLabelText(const QString& checkMode)
{
    if (checkMode == QLatin1String("1"))
        return QStringLiteral(" Režim kontrol:  Splněno celkem, jednodenní kontroly, Deduplikace");
    if (checkMode == QLatin1String("2"))
        return QStringLiteral(" Režim kontrol:  bez Splněno celkem");
    // Covers "0" and any other text, in line with NormalizeCheckMode.
    return QStringLiteral(" Režim kontrol:  všechny");
}

QString LogPathLabelText(const QString& logDir)
{
    return QStringLiteral(" Cesta k logu:  ") + logDir;
}

}  // namespace lumo
