/*
 * Announces a session to the database and signs it off, and turns settings memos into lists and
 * back. A login stores its block in the one shared TSessionRecords before trying to send it, and
 * the logout looks at that stored block to see whether there is anything to sign off. The memo
 * functions share one format: MemoLines splits the text, ReadCountedLines moves the caller's index
 * over one section per call, so sections can only be read in order, and WithCountedSection and
 * MemoText lead back to text.
 */
#include "foundation/session/_SessionRec.h"

#include "foundation/params/_params.h"

#include <exception>

namespace lumo {

using namespace Qt::StringLiterals;

QString ProgramKey() { return QString::fromUtf16(kProgramKey); }

// A 64-bit workstation 10.0.19045 without service pack and with one full HD monitor gives "
// @W64:10.0.19045SP0.0x64M0:1920x1080"; monitors count from 0.
QString ClientDescriptionOf(const plat::OsVersion& os, const QList<QSize>& monitors)
{
    QString d = u" @"_s;
    d += os.workstation ? u'W' : u'S';
    d += os.is64 ? u"64"_s : u"32"_s;
    d += u':' + QString::number(os.major) + u'.' + QString::number(os.minor) + u'.'
         + QString::number(os.build);
    d += u"SP"_s + QString::number(os.servicePackMajor) + u'.'
         + QString::number(os.servicePackMinor);
    d += os.is64 ? u"x64"_s : u"x86"_s;
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        const QSize& m = monitors.at(i);
        d += u'M' + QString::number(i) + u':' + QString::number(m.width()) + u'x'
             + QString::number(m.height());
    }
    return d;
}

QString ClientDescription()
{
    // A failing system call must not stop the login record, which then carries the program key
    // alone.
    try {
        return ClientDescriptionOf(plat::osVersion(), plat::monitors());
    } catch (...) {
        return {};
    }
}

QString ActingPerson(bool personalIdSessions, const QString& userOidos, const QString& loginUser)
{
    if (personalIdSessions && !userOidos.isEmpty())
        return userOidos;
    return loginUser;
}

SessionStatement SessionLoginStatement(const QString& person, const QString& client,
                                       const QString& version)
{
    SessionStatement s;
    s.sql = u"BEGIN\n    ASERP_SESSION_LOGIN_UZIV(:pPerson, :pClient, :pVersion);\nEND;"_s;
    s.params = {{u"pPerson"_s, person}, {u"pClient"_s, client}, {u"pVersion"_s, version}};
    return s;
}

SessionStatement SessionLogoutStatement()
{
    return {u"BEGIN\n    ASP_SESSION_LOGOUT_DB;\nEND;"_s, {}};
}

void TSessionRecords::setExecutor(Executor execute, Connected connected)
{
    execute_ = std::move(execute);
    connected_ = std::move(connected);
}

void TSessionRecords::send()
{
    // Without a Connected callback the session counts as connected. The statement stays remembered
    // even when it is not sent here.
    if (!execute_ || (connected_ && !connected_()))
        return;
    try {
        execute_(statement_);
    } catch (...) {
        // A session record never stops its caller.
    }
}

void TSessionRecords::LogSessionLogin(const QString& person, const QString& client,
                                      const QString& version)
{
    // Set before sending, so that a login that fails or is skipped still counts as attempted for
    // LogSessionLogout.
    statement_ = SessionLoginStatement(person, client, version);
    send();
}

void TSessionRecords::LogSessionLogout()
{
    if (statement_.isEmpty())
        return;
    statement_ = SessionLogoutStatement();
    send();
}

TSessionRecords& SessionRecords()
{
    static TSessionRecords records;
    return records;
}

void LogSessionLogin()
{
    SessionRecords().LogSessionLogin(ActingPerson(PersonalIdSessions, UserOidos, LoginUser),
                                     ProgramKey() + ClientDescription(), ProgramVersion);
}

void LogSessionLogout() { SessionRecords().LogSessionLogout(); }

// --- settings memos ------------------------------------------------------------------------------

QStringList MemoLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines << text.mid(start, i - start);
            // CR LF is one break: "a\r\n\nb" gives "a", an empty line and "b".
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

namespace {

int CountOf(const QString& line)
{
    // A number too large for int fails the conversion and so counts as 0 too.
    bool ok = false;
    const int n = line.toInt(&ok, 10);
    return ok && n > 0 ? n : 0;
}

}  // namespace

bool ReadCountedLines(const QStringList& memo, int& index, QStringList& target)
{
    const int size = static_cast<int>(memo.size());
    if (index >= size)
        return true;
    const int count = CountOf(memo.at(index));
    // The count line is used up even when it is no number, and the line after it is then taken as
    // the next count. With "2", "a", "b", "x", "1", "c" the first call adds a and b, the second
    // reads "x" as an empty section, and the third adds c.
    ++index;
    for (int k = 0; k < count; ++k) {
        if (index >= size)
            return false;
        target << memo.at(index);
        ++index;
    }
    return true;
}

UserSettings ReadUserSettings(const QStringList& userMemo, const QStringList& roleMemo)
{
    UserSettings s;
    QStringList skipped;

    int i = 0;
    // The index runs on through all the calls. A section that ends early leaves it at the end,
    // where the later ones read as empty and succeed, so each memo gives at most one report.
    if (!ReadCountedLines(userMemo, i, s.notepad)) {
        s.notepad.clear();
        s.messages << QString::fromUtf16(kNotepadLoadFailed);
    }
    if (!ReadCountedLines(userMemo, i, s.sqlBlocks)) {
        s.sqlBlocks.clear();
        s.messages << QString::fromUtf16(kSqlBlocksLoadFailed);
    }
    ReadCountedLines(userMemo, i, skipped);
    ReadCountedLines(userMemo, i, skipped);
    QStringList vault;
    if (ReadCountedLines(userMemo, i, vault)) {
        // value() gives an empty text for a line the section does not have.
        s.vaultSetting1 = vault.value(0);
        s.vaultSetting2 = vault.value(1);
    } else {
        s.messages << QString::fromUtf16(kVaultLoadFailed);
    }

    int r = 0;
    ReadCountedLines(roleMemo, r, skipped);
    if (!ReadCountedLines(roleMemo, r, s.bookmarks)) {
        s.bookmarks.clear();
        s.messages << QString::fromUtf16(kBookmarksLoadFailed);
    }
    // Sections 3 to 5 of the role's memo hold nothing this program uses.
    return s;
}

QString StoredRoleValue(const QString& value) { return value.isEmpty() ? u"---"_s : value; }

// --- writing a section back ----------------------------------------------------------------------

std::optional<QStringList> WithCountedSection(const QStringList& memo, int section,
                                              const QStringList& lines)
{
    // Replacing section 1 of "1", "a", "1", "b", "1", "c" by x and y gives "1", "a", "2", "x",
    // "y", "1", "c".
    QStringList out;
    int index = 0;
    const int size = static_cast<int>(memo.size());
    for (int s = 0; s < section; ++s) {
        if (index >= size) {
            out << u"0"_s;
            continue;
        }
        const int start = index;
        QStringList skipped;
        if (!ReadCountedLines(memo, index, skipped))
            return std::nullopt;
        // Copied from the memo together with its count line, so that even a count that is no
        // number stays as it was.
        out << memo.mid(start, index - start);
    }
    if (index < size) {
        QStringList replaced;
        if (!ReadCountedLines(memo, index, replaced))
            index = size;  // the section ran to the end: nothing follows it
    }
    out << QString::number(lines.size());
    out << lines;
    out << memo.mid(index);
    return out;
}

QString MemoText(const QStringList& lines)
{
    QString text;
    // A line must not contain a break itself: MemoLines would split it and the section's count
    // would no longer fit.
    for (const QString& line : lines)
        text += line + u"\r\n"_s;
    return text;
}

}  // namespace lumo
