/*
 * Turns dialect text into database SQL, one line at a time. PrepareSqlWith drives each line
 * through the ZAVINAC replacement, macro expansion, quote conversion and finally the unshielding
 * of values, and this order matters because each step reads the result of the one before.
 * ShieldLiteralText runs earlier, when a literal is built, and hides from those steps the
 * characters they would act on. A macro without its faculty record throws, and the loop in
 * PrepareSqlWith turns that into a marked line.
 */
#include "foundation/sql/_SqlDialect.h"

#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/util/_StrUtil.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

// Noncharacters (reserved for a program's internal use, never interchanged as text) that stand in
// for the characters of a value that preparation would act on.
constexpr char16_t kShieldHash = 0xFDD0;    // "#": would start a macro
// Hiding the first letter is enough to break the word, so each "Z" of a value is replaced,
// whatever follows it.
constexpr char16_t kShieldZ = 0xFDD1;       // "Z": would start ZAVINAC
constexpr char16_t kShieldCR = 0xFDD2;      // CR: would split the line
constexpr char16_t kShieldLF = 0xFDD3;      // LF: would split the line
// Without it a value that itself holds U+FDD0 would come back as "#". It is written as U+FDDF
// U+FDD0 and restored as U+FDD0.
constexpr char16_t kShieldEscape = 0xFDDF;  // the next character is a noncharacter of the value
constexpr char16_t kUnprepared = 0xFDEF;    // first character of a line that failed preparation

// Covers the whole block of 32 noncharacters, including those without a meaning here, so shielding
// escapes them all alike.
bool isShieldRange(char16_t c) { return c >= 0xFDD0 && c <= 0xFDEF; }

// The exception ends the preparation of the current line only; PrepareSqlWith catches it there.
const TParamsF& needFaculty(const MacroContext& ctx)
{
    if (!ctx.faculty)
        throw std::runtime_error("no faculty record for the macro");
    return *ctx.faculty;
}

}  // namespace

// Differs from an empty string, which is a valid macro value, for example when the session has no
// role unit.
QString NotAMacro() { return QString(QChar(0)); }

QString ReplaceZavinac(const QString& text)
{
    QString out = text;
    out.replace(u"ZAVINAC"_s, u"@"_s, Qt::CaseSensitive);
    return out;
}

QString MacroValue(const QString& name, const MacroContext& ctx, int year, int semester)
{
    const QString n = name.toUpper();
    // Reads the faculty record only when no year is given, so a call with a year works without a
    // record. With year 2024, AKTSKRM gives 2023 and AKTSKRN 2025.
    auto yearValue = [&] { return year != 0 ? year : int(needFaculty(ctx).pmAktSkr); };
    if (n == u"AKTSEM")
        return QString::number(semester != 0 ? semester : int(needFaculty(ctx).pmAktSem));
    if (n == u"AKTSKR")
        return QString::number(yearValue());
    if (n == u"AKTSKRM")
        return QString::number(yearValue() - 1);
    if (n == u"AKTSKRN")
        return QString::number(yearValue() + 1);
    if (n == u"CECH")
        return u"203"_s;
    if (n == u"HTRIDA")
        return ctx.hTridaLimit;
    if (n == u"JA")
        return ctx.loginUser;
    if (n == u"KONMATR")
        return SqlDateOnly(needFaculty(ctx).pmKonMatrika);
    if (n == u"LHUTA")
        return QString::number(needFaculty(ctx).pmStudZadostLhuta);
    if (n == u"MOJI")
        return ctx.roleRef;
    if (n == u"MUJOIDENT")
        return ctx.userOident;
    if (n == u"MOJEROLE")
        return QString::number(ctx.roleMemoId);
    if (n == u"SLOV")
        return u"703"_s;
    // The value equals the name, so expansion only drops the "#".
    if (n == u"SYSDATE")
        return u"SYSDATE"_s;
    if (n == u"USTAV")
        return ctx.roleUnit;
    if (n == u"ZACMATR")
        return SqlDateOnly(needFaculty(ctx).pmZacMatrika);
    return NotAMacro();
}

QString ExpandMacros(const QString& text, const MacroContext& ctx, int year, int semester)
{
    QString out;
    out.reserve(text.size() + 16);
    qsizetype pos = 0;
    while (true) {
        const qsizetype hash = text.indexOf(u'#', pos);
        if (hash < 0) {
            out += QStringView(text).mid(pos);
            return out;
        }
        // IdentifierAt counts from 1: the character after the "#" is at hash + 2.
        const QString name = IdentifierAt(static_cast<int>(hash + 2), text);
        const QString value = MacroValue(name, ctx, year, semester);
        if (value == NotAMacro()) {
            // Copies the "#" itself and goes on right behind it, so in "##JA" the second "#" still
            // starts a macro.
            out += QStringView(text).mid(pos, hash + 1 - pos);
            pos = hash + 1;
        } else {
            out += QStringView(text).mid(pos, hash - pos);
            out += value;
            // Continues behind the name in the source text, so an inserted value is never scanned
            // for macros again. With year 2024, "#AKTSKR-1" gives "2024-1".
            pos = hash + 1 + name.size();
        }
    }
}

// One pass with three states, in which a quote's meaning depends on the literal it stands in. For
// example "a""b'c" becomes 'a"b''c': the outer quotes change, the doubled one shrinks to one and
// the apostrophe is doubled.
QString ConvertSqlQuotes(const QString& text, bool upperCase)
{
    // The state starts afresh with each call, so a literal has to open and close on the same line.
    enum class State { Outside, InDouble, InSingle } state = State::Outside;
    QString out;
    out.reserve(text.size() + 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const bool nextSame = i + 1 < n && text.at(i + 1) == c;
        switch (state) {
        case State::Outside:
            if (c == u'~') {
                out += u'"';
            } else if (c == u'"' || c == u'\'') {
                out += u'\'';
                // A following equal quote is not looked at here, so an empty literal "" opens and
                // then closes.
                state = c == u'"' ? State::InDouble : State::InSingle;
            } else if (upperCase && c >= u'a' && c <= u'z') {
                // Letters beyond a to z, such as accented ones, stay as they are.
                out += QChar(c.unicode() - (u'a' - u'A'));
            } else {
                out += c;
            }
            break;
        case State::InDouble:
            if (c == u'"') {
                if (nextSame) {
                    out += u'"';
                    ++i;
                } else {
                    out += u'\'';
                    state = State::Outside;
                }
            } else if (c == u'\'') {
                // Every apostrophe of the text is one apostrophe of the value.
                out += u"''";
            } else {
                out += c;
            }
            break;
        case State::InSingle:
            if (c == u'\'') {
                if (nextSame) {
                    // The pair stays a pair, because the result is single-quoted too: 'O''Neil'
                    // passes unchanged.
                    out += u"''";
                    ++i;
                } else {
                    out += u'\'';
                    state = State::Outside;
                }
            } else if (c == u'"' && nextSame) {
                // A doubled double quote gives one here as well, while a lone one is copied. That
                // is why a value placed between single quotes needs both kinds doubled.
                out += u'"';
                ++i;
            } else {
                out += c;
            }
            break;
        }
    }
    return out;
}

MacroContext CurrentMacroContext()
{
    MacroContext ctx;
    // May be null; that matters only once a macro asks for the record.
    ctx.faculty = FacultyParams(CurrentFaculty);
    ctx.loginUser = LoginUser;
    ctx.userOident = UserOident;
    ctx.roleRef = RoleRef;
    ctx.roleUnit = RoleUnit;
    ctx.roleMemoId = RoleMemoId;
    ctx.hTridaLimit = HTridaLimit;
    return ctx;
}

bool PrepareSql(QStringList& lines, int year, int semester, bool convertQuotes)
{
    // The faculty record is looked up once for all the lines.
    const MacroContext ctx = CurrentMacroContext();
    return PrepareSqlWith(lines, ctx, year, semester, convertQuotes);
}

bool PrepareSqlWith(QStringList& lines, const MacroContext& ctx, int year, int semester,
                    bool convertQuotes)
{
    bool all = true;
    for (QString& line : lines) {
        const QString original = line;
        // Declared outside the try block so that the message below can show how far the line got.
        QString work = original;
        try {
            // Comes before expansion, so the word ZAVINAC inside a macro's value is left as it is.
            work = ReplaceZavinac(work);
            if (work.contains(u'#'))
                work = ExpandMacros(work, ctx, year, semester);
            // Runs after expansion, so macro values are converted too: inside a double-quoted
            // literal their apostrophes are doubled, outside literals their letters are
            // upper-cased.
            if (convertQuotes)
                work = ConvertSqlQuotes(work, true);
            // Has to be last: a "#" restored before expansion could start a macro. A restored CR
            // or LF stays within this one list entry.
            line = UnshieldLiteralText(work);
        } catch (const std::exception&) {
            ShowMessageBox(original + u"\r\n"_s + work);
            // Built from the original, so none of the partial work is kept and the values in the
            // line remain shielded.
            line = QChar(kUnprepared) + original;
            all = false;
        }
    }
    return all;
}

bool IsUnpreparedLine(const QString& line)
{
    return !line.isEmpty() && line.at(0).unicode() == kUnprepared;
}

bool HasUnpreparedLines(const QStringList& lines)
{
    for (const QString& l : lines)
        if (IsUnpreparedLine(l))
            return true;
    return false;
}

// Quotes are not touched here; doubling them is left to the builder of the literal. Each
// replacement is one character for one, and only a noncharacter of the value adds an escape.
QString ShieldLiteralText(const QString& value)
{
    QString out;
    out.reserve(value.size() + 4);
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'#':
            out += QChar(kShieldHash);
            break;
        case u'Z':
            out += QChar(kShieldZ);
            break;
        case u'\r':
            out += QChar(kShieldCR);
            break;
        case u'\n':
            out += QChar(kShieldLF);
            break;
        default:
            if (isShieldRange(c.unicode()))
                out += QChar(kShieldEscape);
            out += c;
        }
    }
    return out;
}

QString UnshieldLiteralText(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Finds the first character to restore; a text without one is returned unchanged, with no
    // rebuilding.
    while (i < n && !isShieldRange(text.at(i).unicode()))
        ++i;
    if (i == n)
        return text;
    QString out = text.left(i);
    out.reserve(n);
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        switch (c) {
        case kShieldHash:
            out += u'#';
            break;
        case kShieldZ:
            out += u'Z';
            break;
        case kShieldCR:
            out += u'\r';
            break;
        case kShieldLF:
            out += u'\n';
            break;
        case kShieldEscape:
            // Copies the next character without interpreting it, and the increment keeps the loop
            // from reading it as a shield. An escape at the very end is dropped.
            if (i + 1 < n)
                out += text.at(++i);
            break;
        default:
            out += text.at(i);
        }
    }
    return out;
}

}  // namespace lumo
