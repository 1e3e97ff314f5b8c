/*
 * Builds the in-memory state that the rest of a signed-in session reads. InitSession is the
 * guarded entry: it picks the catalogue column for the identity and hands the work to
 * InitSessionState, which fills globals and shared caches in a fixed order. Switch flags and code
 * lists come before the faculty parameters, because the parameter load uses them. Folder settings
 * are expanded in place, and the repeat-limit cache filled last is what LoadRepeatLimits consults
 * later for a single programme.
 */
#include "foundation/session/_InitSession.h"

#include "foundation/catalog/_Num.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/params/_params_load.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/sql/_SqlDialect.h"

#include "platform/sys/SysInfo.h"

#include <QDir>
#include <QStandardPaths>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

// The prefix of a folder setting ("%TEMP%" and a separator); the length of the prefix when Text
// starts with it, else 0.
qsizetype PrefixLength(const QString& text, QStringView marker)
{
    // The text must be longer than the marker, because the character after it is read next.
    // "%temp%\lumo" gives 7, while "%TEMP%" alone and "%TEMP%x" give 0.
    if (text.size() <= marker.size() || !text.startsWith(marker, Qt::CaseInsensitive))
        return 0;
    const QChar separator = text.at(marker.size());
    return separator == u'\\' || separator == u'/' ? marker.size() + 1 : 0;
}

QString WithoutTrailingSeparators(QString folder)
{
    // The last character is always kept, so the root "/" does not become an empty text.
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\')))
        folder.chop(1);
    return folder;
}

}  // namespace

// --- settings ------------------------------------------------------------------------------------

bool DeveloperModeFor(const QString& loginUser, const QString& computerName,
                      const QString& developerLogin, const QString& developerWorkstation)
{
    // Without this test an empty login and an empty computer name would match settings that were
    // never filled.
    if (developerLogin.isEmpty() || developerWorkstation.isEmpty())
        return false;
    // Only the computer name is converted, so the workstation setting has to be stored in upper
    // case to match. The login is compared case-sensitively.
    return loginUser == developerLogin && computerName.toUpper() == developerWorkstation;
}

bool IsDeveloperLogin() { return !DeveloperLogin.isEmpty() && LoginUser == DeveloperLogin; }

// --- feature switches ----------------------------------------------------------------------------

bool SessionSwitchOn(const QStringList& switches, const QString& key)
{
    // Whole entries are compared, so "15838-0=A" switches the key on, while "15838-0=N" or a
    // longer key that merely ends alike does not.
    return switches.contains(key + u"=A"_s);
}

void DeriveSwitchFlags()
{
    NameCheckSwitch = SessionSwitchOn(FeatureSwitches, QString::fromUtf16(kNameCheckSwitchKey));
    CreditCountCap5 = SessionSwitchOn(FeatureSwitches, QString::fromUtf16(kCreditCountCap5Key));
}

// --- folders -------------------------------------------------------------------------------------

QString ExpandWorkDir(const QString& workDir, const QString& tempValue)
{
    const qsizetype prefix = PrefixLength(workDir, u"%TEMP%");
    if (prefix == 0)
        return workDir;
    QString temp = tempValue.left(256);
    if (temp.isEmpty())
        temp = QDir::tempPath();
    // Both sides lose or lack their separator, so exactly one "/" is put between them:
    // "%TEMP%\lumo\" with TEMP "C:\Tmp\" gives "C:\Tmp/lumo\". The setting's own trailing
    // separator survives.
    return WithoutTrailingSeparators(temp) + u'/' + workDir.mid(prefix);
}

QString ResolveDocumentsDir(const QString& documentsDir,
                            const std::function<QString()>& documentsFolder)
{
    if (PrefixLength(documentsDir, u"%DOCUMENTS%") == 0)
        return documentsDir;
    // The folder replaces the whole setting, so text after the prefix is dropped, unlike in
    // ExpandWorkDir.
    return documentsFolder();
}

namespace {

// The user's documents folder with a trailing "/".
QString UserDocumentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        throw std::runtime_error(QString::fromUtf16(kDocumentsFolderUnknown).toStdString());
    return WithoutTrailingSeparators(folder) + u'/';
}

}  // namespace

// --- the programme-limit cache -------------------------------------------------------------------

TRepeatLimitCache& FdopParamCache()
{
    static TRepeatLimitCache cache;
    return cache;
}

void LoadFdoparamCaches(ora::TOraQuery& query)
{
    // InitSessionState calls this for "O" and "U" as well; they leave here without touching the
    // cache.
    if (AppKind != u'K' && AppKind != u'S')
        return;
    TRepeatLimitCache& cache = FdopParamCache();
    // Emptied before the statement runs, so a repeated load does not add entries twice and a
    // failing one leaves no old limits behind.
    cache.Clear();
    SetDialectSql(query, {QString::fromUtf16(kFdoparamSql), QString::fromUtf16(kFdoparamSqlFrom)});
    query.Open();
    for (query.First(); !query.Eof(); query.Next()) {
        cache.Add(query.FieldByName(u"FID"_s).AsString(),
                  query.FieldByName(u"MAXOPZAP"_s).AsString(),
                  query.FieldByName(u"OPZAPOMEZEN"_s).AsString());
    }
    query.Close();
}

void LoadRepeatLimits(const QString& programmeId)
{
    const QString faculty = CodeColumnValue(u"FDOP"_s, programmeId, u"FAKULTA"_s);
    const TParamsF* params = FacultyParams(faculty);
    // A faculty without parameters counts as limit 0; an entry of the programme in the cache can
    // still replace it.
    const RepeatLimits limits = ResolveRepeatLimits(params ? params->pmZkMaxZapis : quint8{0},
                                                    FdopParamCache(), programmeId);
    MaxRepeatEnrolments = limits.maxRepeatEnrolments;
    RepeatEnrolmentRestricted = limits.restricted;
}

// --- the session start ---------------------------------------------------------------------------

QString CatalogueColumnOf(QChar appKind) { return appKind == u'K' ? u"TFRELEC"_s : QString(); }

bool InitSession()
{
    if (SessionInitialized)
        return true;
    const QString column = CatalogueColumnOf(AppKind);
    // The short circuit skips the whole preparation for an identity without a column and counts
    // that as success.
    const bool result = column.isEmpty() || InitSessionState(column);
    // Set after the call, so an exception leaves the start to be repeated. A result of false is
    // not repeated: the next call returns true at once.
    SessionInitialized = true;
    return result;
}

bool InitSessionState(const QString& catalogueColumn)
{
    ::TOraQuery query(ProgramSession());

    // Has to run before LoadFacultyParams, whose cap depends on CreditCountCap5.
    DeriveSwitchFlags();
    DeveloperMode =
        DeveloperModeFor(LoginUser, plat::computerName(), DeveloperLogin, DeveloperWorkstation);

    LoadCodeListCatalogue(catalogueColumn);
    // From here on the parameter load asks the code-list service, which keeps the cached lists.
    ParamsCodeLists() = TParamsCodeLists{
        [](const QString& list, const QString& code, const QString& column) {
            return CodeColumnValue(list, code, column);
        },
        [](const QString& list, const QString& code) { return CodeText(list, code); },
        [](const QString& list, const QString& code) { return CodeTextEnglish(list, code); },
    };
    // The item index below -1 makes the answer come from the table, whether STAV is cached or not.
    StudyStateVExpired = CodeValidity(u"STAV"_s, u"V"_s, {}, -9) == QChar(kCodeExpired);

    LoadFacultyParams();

    bool result = true;
    // The expanded folder overwrites the setting, so a later run finds no prefix and leaves it as
    // it is.
    WorkDir = ExpandWorkDir(WorkDir, qEnvironmentVariable("TEMP"));
    if (!QDir().mkpath(WorkDir)) {
        ShowMessageBox(QString::fromUtf16(kWorkDirFailed) + WorkDir);
        // Not fatal here: the remaining steps still run and only the result tells the caller.
        result = false;
    }

    // The documents folder is only resolved: it is created when a file is first saved into it,
    // and a folder that exists is never removed, whatever it holds.
    DocumentsDir = ResolveDocumentsDir(DocumentsDir, UserDocumentsFolder);
    // The save dialogs start in it.
    SetSaveDialogFolder(DocumentsDir);

    if (AppKind == u'K' || AppKind == u'O' || AppKind == u'S' || AppKind == u'U')
        LoadFdoparamCaches(query);

    return result;
}

}  // namespace lumo
