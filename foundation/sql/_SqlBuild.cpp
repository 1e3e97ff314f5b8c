/*
 * Turns values into pieces of SQL text for a dialect whose string literals stand in double quotes,
 * and joins them into conditions. Text values pass through QuotedLiteralBody, which doubles quotes
 * and shields the result; SqlValue and SqlEqualsValue add the choice between literal, bare text
 * and NULL. StudentWhere, SubjectWhere and AddSearchCondition build on these. The search functions
 * belong together: the column expression and the searched text must be normalized alike, or
 * nothing matches. No query runs here.
 */
#include "foundation/sql/_SqlBuild.h"

#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/sql/_SqlDialect.h"
#include "foundation/util/_StrUtil.h"

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

// Empty text and a single NUL character count as NULL; a blank does not.
bool isNullValue(const QString& value)
{
    return value.isEmpty() || (value.size() == 1 && value.at(0).unicode() == 0);
}

// 30 December 1899 is day zero of the Delphi and OLE date count, so it stands for "no date" just
// as an invalid date does.
bool isZeroDate(const QDate& d) { return !d.isValid() || d == QDate(1899, 12, 30); }

// Accepts an optional minus and ASCII digits, with blanks around them: "-12" and " 7 " pass, while
// "", "-", "+5" and "1.5" do not. The length is not limited.
bool isIntegerText(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = t.startsWith(u'-') ? 1 : 0;
    if (i >= t.size())
        return false;
    for (; i < t.size(); ++i)
        if (t.at(i) < u'0' || t.at(i) > u'9')
            return false;
    return true;
}

// " = " + the id: bare when it is an integer, else as a literal.
QString idEquals(const QString& id, bool quote)
{
    // Whatever is not an integer is forced into a literal, so it cannot enter the statement as
    // bare SQL: 12 gives " = 12", 12a gives " = "12a"", and an empty id gives " is NULL".
    return SqlEqualsValue(id, quote || !isIntegerText(id));
}

}  // namespace

QString DialectLiteral(const QString& value) { return QuotedLiteral(value, u'"'); }

// Double quotes are doubled whichever quote surrounds the literal, single ones only inside single
// quotes. Shielding comes last, on the escaped text.
QString QuotedLiteralBody(const QString& value, QChar quote, const QString& atWord)
{
    const auto body = [quote](const QString& part) {
        QString e = EscapeText(part, QString(), u'"', false);
        if (quote == u'\'')
            e = EscapeText(e, QString(), u'\'', false);
        return ShieldLiteralText(e);
    };
    if (atWord.isEmpty())
        return body(value);
    QString out;
    // Splitting at '@' keeps atWord out of the escaping: it is inserted exactly as given, while
    // the parts around it are escaped. With atWord X, a"@b becomes a""Xb.
    const QStringList parts = value.split(u'@');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += atWord;
        out += body(parts.at(i));
    }
    return out;
}

QString QuotedLiteral(const QString& value, QChar quote, const QString& atWord)
{
    return quote + QuotedLiteralBody(value, quote, atWord) + quote;
}

// Forward, '@' is replaced first, so quotes inside atWord are doubled too; undo goes back with the
// opposite replacements. a"b becomes a""b and returns as a"b. An empty atWord leaves '@' alone.
QString EscapeText(const QString& text, const QString& atWord, QChar quoteChar, bool undo)
{
    QString out = text;
    const QString single(quoteChar);
    const QString doubled = single + single;
    if (!undo) {
        if (!atWord.isEmpty())
            out.replace(u"@"_s, atWord);
        out.replace(single, doubled);  // QString::replace skips what it inserted
    } else {
        if (!atWord.isEmpty())
            out.replace(atWord, u"@"_s);
        out.replace(doubled, single);
    }
    return out;
}

// With quote false the value goes into the SQL unchanged, so the caller must already know that it
// is a number or valid SQL.
QString SqlValue(const QString& value, bool quote)
{
    if (isNullValue(value))
        return u"NULL"_s;
    return quote ? DialectLiteral(value) : value;
}

// Chooses the operator together with the value, because in SQL a comparison "= NULL" is never
// true. The result begins with a blank and can follow a column name directly.
QString SqlEqualsValue(const QString& value, bool quote)
{
    if (isNullValue(value))
        return u" is NULL"_s;
    return u" = "_s + (quote ? DialectLiteral(value) : value);
}

QString SqlDateTime(const QDateTime& value)
{
    if (!value.isValid() || IsZeroDateTime(value))
        return u"Null"_s;
    // The Qt pattern and the TO_DATE mask must describe the same layout. 5 March 2024, 14:07:09
    // gives TO_DATE("05.03.2024 14:07:09","DD.MM.YYYY HH24:MI:SS"); milliseconds are lost.
    return u"TO_DATE(\""_s + value.toString(u"dd.MM.yyyy HH:mm:ss"_s)
           + u"\",\"DD.MM.YYYY HH24:MI:SS\")"_s;
}

QString SqlDate(const QDate& value)
{
    if (isZeroDate(value))
        return u"Null"_s;
    return u'"' + value.toString(u"dd.MM.yyyy"_s) + u'"';
}

// Drops the time of day. A time on 30 December 1899 also ends as Null, through the QDate overload.
QString SqlDate(const QDateTime& value)
{
    if (!value.isValid() || IsZeroDateTime(value))
        return u"Null"_s;
    return SqlDate(value.date());
}

// Gives the date without quotes, for callers that place it inside a text of their own. A missing
// date still yields the word Null, which must not end up between quotes.
QString SqlDateOnly(const QDate& value)
{
    if (isZeroDate(value))
        return u"Null"_s;
    return value.toString(u"dd.MM.yyyy"_s);
}

QString SqlDateOnly(const QDateTime& value)
{
    if (!value.isValid() || IsZeroDateTime(value))
        return u"Null"_s;
    return SqlDateOnly(value.date());
}

QString SqlDateFromText(const QString& text)
{
    if (text.isEmpty())
        return u"Null"_s;
    QString part = text;
    const qsizetype blank = text.indexOf(u' ');
    // Cuts off a time of day, but only behind at least eight characters, the length of 1.1.2024.
    // "05.03.2024 14:07" is cut at index 10, while "5. 3. 2024" has its first blank at index 2 and
    // stays whole.
    if (blank >= 8)  // 1-based position 9 or later
        part = text.left(blank);
    const QDateTime d = ParseDateTime(part);
    if (!part.contains(u' ') && d.isValid() && !IsZeroDateTime(d))
        return SqlDate(d.date());
    // Text that still holds a blank or does not parse as a date is passed on as an ordinary
    // literal.
    return DialectLiteral(part);
}

QString ConcatOperator() { return u" || "_s; }

// Empty for a table without an entry, which StudentWhere takes as an error. A new table therefore
// needs its column here before StudentWhere can be used with it.
QString StudentIdColumn(tCo table)
{
    switch (table) {
    case tbSTUD:
    case tbSTIP:
    case tbSTIPARCH:
    case tbDORUCOVANI:
    case tbSTUDIUM:
    case tbXPOVINN:
    case tbDOT_RESPONDENT:
    case tbZAM2STUDIUM:
    case tbSTUDTISK:
    case tbODPOVEDI:
    case tbRN_BOOKMARK:
        return u"SIDENT"_s;
    case tbZKOUS:
    case tbZPOKUSY:
        return u"ZIDENT"_s;
    case tbDIPL:
        return u"DIDENT"_s;
    case tbPOPLATKY:
        return u"PIDENT"_s;
    case tbWUCHA:
    case tbPRIHLASKA:
        return u"UIDENT"_s;
    case tbKUPONY:
        return u"KOIDENT"_s;
    case tbSPREZKUMY:
        return u"IDENT"_s;
    case tbSELECTY:
        return u"SELID"_s;
    case tbSZZKOUS:
        return u"SID"_s;
    case tbPUBLIKACE:
        return u"PUSIDENT"_s;
    case tbSTUDZAM:
        return u"OIDOS"_s;
    case tbPZAPIS:
    case tbPZAPISKONTR:
        return u"PZSIdent"_s;
    case tbZKTRMST:
        return u"Student"_s;
    case tbHISTVS:
    case tbOSOBA:
    case tbSTUDFOTO:
        return u"OIDENT"_s;
    case tbSTUD2VYZVA:
        return u"SVSIDENT"_s;
    case tbROZVST:
        return u"RSStudent"_s;
    case tbPZAPISK:
        return u"PKSIdent"_s;
    case tbPOPSIMS:
        return u"RODC"_s;
    case tbGR_VYSLSTUD:
        return u"ID_STUDENTA"_s;
    case tbDOT_LOGIN:
        return u"DSIDENT"_s;
    case tbHIST:
        return u"HIDENT"_s;
    default:
        return {};
    }
}

// Appends "where " and the condition as separate entries of sql. personId matters only for tbHIST,
// whose rows are told apart by HTAB, "S" with id and "O" with personId; either or both may be
// given.
void StudentWhere(tCo table, QStringList& sql, const QString& id, const QString& personId)
{
    sql.append(u"where "_s);
    if (table == tbHIST) {
        const bool hasId = !isNullValue(id);
        const bool hasPerson = !isNullValue(personId);
        if (!hasId && !hasPerson) {
            sql.append(u"HIDENT is null"_s);
            return;
        }
        QString cond;
        // "and" binds tighter than "or", so the two pairs need no brackets of their own. The outer
        // pair keeps the "or" together when the caller adds more conditions.
        if (hasId)
            cond = u"(HIDENT"_s + idEquals(id, true) + u" and HTAB="_s + DialectLiteral(u"S"_s);
        if (hasPerson)
            cond += (hasId ? u"or "_s : u"("_s) + u"HIDENT"_s + idEquals(personId, true)
                    + u" and HTAB="_s + DialectLiteral(u"O"_s);
        cond += u')';
        sql.append(cond);
        return;
    }
    const QString column = StudentIdColumn(table);
    if (column.isEmpty()) {
        ShowMessageBox(u"Chyba WHEREQ"_s);
        // Keeps the statement valid but matching no row; without a condition the "where" would be
        // left dangling.
        sql.append(u"1 = 0"_s);
        return;
    }
    // RODC is compared as text even when it is all digits, since a bare 0012 would be read as the
    // number 12.
    sql.append(column + idEquals(id, table == tbPOPSIMS));
}

// Both bounds are inclusive, and a row with a NULL bound does not match a given year. Year 0 means
// any year and just asks that fromColumn is filled.
QString ValidityRange(const QString& prefix, const QString& fromColumn, const QString& toColumn,
                      int year)
{
    if (year == 0)
        return prefix + u' ' + fromColumn + u" is not Null"_s;
    const QString y = DialectLiteral(QString::number(year));
    return prefix + u' ' + fromColumn + u" <= "_s + y + u" and "_s + toColumn + u" >= "_s + y;
}

// joiner stays empty until a first condition exists, so the text never begins with "and". The
// validity range always closes it, so the result is never empty. Without a code, letter P and year
// 2024 give Nvl(PSKUPINA, "C") = "C" followed by the range for "2024".
QString SubjectWhere(const QString& code, int year, QChar groupLetter)
{
    QString out;
    QString joiner;
    const QString c = code.trimmed();
    if (!c.isEmpty()) {
        out = u"POVINN="_s + DialectLiteral(c);
        joiner = u" and "_s;
    }
    QString group;
    switch (groupLetter.unicode()) {
    case u'C':
        group = u"PSKUPINA = \"C\""_s;
        break;
    case u'M':
        // Nvl counts a missing group as "C", so M and P include rows with NULL, whereas C and S
        // require the stored letter.
        group = u"Nvl(PSKUPINA, \"C\") in (\"M\", \"C\")"_s;
        break;
    case u'P':
        group = u"Nvl(PSKUPINA, \"C\") = \"C\""_s;
        break;
    case u'Q':
        group = u"PSKUPINA is null"_s;
        break;
    case u'S':
        group = u"PSKUPINA = \"M\""_s;
        break;
    default:
        break;
    }
    if (!group.isEmpty()) {
        out += joiner + group;
        joiner = u" and "_s;
    }
    out += ValidityRange(joiner, u"VPlatiOd"_s, u"VPlatiDo"_s, year);
    return out;
}

// joiner is read and then set to " and ", so calls in a row with the same variable form one where
// clause. A caller wanting another word has to set it before each call.
void AddSearchCondition(const QString& column, const QString& value, QString& joiner, QString& sql,
                        QChar matchKind, bool exact)
{
    const QString leadIn = joiner.isEmpty() ? u" where "_s : u' ' + joiner + u' ';
    joiner = u" and "_s;

    const QString expr = SearchColumnExpression(column, exact);

    // The searched text is the user's: it goes into the literal shielded and escaped, so that it
    // can only be searched for.
    const QString normalized = NormalizeSearchText(value, exact);
    const QString v = ShieldLiteralText(EscapeText(normalized, QString(), u'"', false));
    sql += leadIn + expr;
    switch (matchKind.unicode()) {
    case u'1':
        sql += u" LIKE \""_s + v + u"%\""_s;
        break;
    case u'2':
        sql += u" LIKE \"%"_s + v + u"%\""_s;
        break;
    case u'I':
        sql += u" in ("_s + normalized + u')';  // a list of literals that the caller wrote
        break;
    case u'R':
        sql += u" =\""_s + v + u'"';
        break;
    default:
        break;
    }
}

// The counterpart of NormalizeSearchText for the column's side. TRANSLATE pairs the two letter
// lists by position, so they must stay equally long and in the same order.
QString SearchColumnExpression(const QString& column, bool exact)
{
    if (exact)
        return column;
    if (InstallationCode != u"67900")
        return u"UPPER(CONVERT("_s + column + u", \"US7ASCII\"))"_s;
    return u"TRANSLATE(UPPER("_s + column + u"), \""_s + QString::fromUtf16(kAccentedLetters)
           + u"\", \""_s + QString::fromUtf16(kPlainLetters) + u"\")"_s;
}

// Escapes the wildcards with a backslash, so the statement must use that as its LIKE escape
// character. 50% with kind 2 and exact gives %50\%%; other kinds match the beginning only. The
// result carries no quotes.
QString LikePattern(const QString& value, QChar matchKind, bool exact)
{
    QString v;
    for (const QChar c : NormalizeSearchText(value, exact)) {
        if (c == u'\\' || c == u'%' || c == u'_')
            v += u'\\';
        v += c;
    }
    return matchKind == u'2' ? u'%' + v + u'%' : v + u'%';
}

// Trims even an exact search, which otherwise keeps case and accents.
QString NormalizeSearchText(const QString& value, bool exact)
{
    const QString t = value.trimmed();
    if (exact)
        return t;
    return RemoveDiacritics(t.toUpper());
}

}  // namespace lumo
