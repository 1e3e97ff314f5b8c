/*
 * Turns the rows of saved filters and sorts into SQL text and readable captions. ConditionSql
 * writes one condition, ItemSql joins the stored SQL of an item's conditions, and FilterSqlWhere
 * joins the active items of one relation into a WHERE text. Quoted "@" markers in that text name
 * further relations, whose own WHERE text is built by recursion and put in their place. A list of
 * the names being resolved runs through the recursion and ends cycles. The caption and sort
 * functions work from the same kinds of rows but stand apart from that path.
 */
#include "forms/filters/_FiltryFunkce.h"

#include "foundation/catalog/_Num.h"
#include "foundation/messages/_ZpravaObr.h"
#include "foundation/params/_params.h"
#include "foundation/signin/_Prava.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/util/_StrUtil.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

const QString kLB = QString::fromUtf16(kFilterLineBreak);
const QString kAtWord = QString::fromUtf16(kFilterAtWord);
const QString kPH = QString::fromUtf16(kInputPlaceholder);

constexpr char16_t kNoHealthDataRight[] =
    u"Máte nastavený filtr na údaje z tabulky \"%1\", kterou nemáte právo číst. Nic se "
    u"nevyfiltruje!!!";

// Past the end the result is a null character, so a short or empty code simply equals none of the
// letters tested by the callers.
QChar letterAt(const QString& text, qsizetype index)
{
    return index < text.size() ? text.at(index) : QChar();
}

// Accepts an optional sign, digits and an optional decimal part with a point: "-12.50" passes,
// while "1,5", ".5", "1e3" and an empty text do not and end up as literals.
bool isPlainNumber(const QString& value)
{
    static const QRegularExpression pattern(u"^[+-]?[0-9]+(\\.[0-9]+)?$"_s);
    return pattern.match(value).hasMatch();
}

// A text built from a value (a pattern, a name): always a literal.
QString literal(const QString& text) { return QuotedLiteral(text, u'\'', kAtWord); }
// The value in double quotes, where the table of kinds writes it so.
QString doubleQuoted(const QString& value) { return QuotedLiteral(value, u'"', kAtWord); }

// The expression is taken by value because replace changes the text in place; the item's own SQL
// stays as it was. Each occurrence of the placeholder is replaced.
QString replacePlaceholder(QString expression, const QString& by)
{
    return expression.replace(kPH, by);
}

// How the values of one condition row stand in its SQL where the value itself is compared.
class ValueWriter {
public:
    ValueWriter(bool quoted, bool date) : quoted_(quoted), date_(date) {}

    // A date item compares with date-time literals (an empty or unreadable value is no date); a
    // number item without a quote type takes a plain number bare; anything else is a literal, so
    // that no value can add SQL of its own.
    QString value(const QString& raw) const
    {
        if (date_)
            return SqlDateTime(ParseDateTime(raw));
        if (!quoted_ && isPlainNumber(raw))
            return raw;
        return literal(raw);
    }

private:
    bool quoted_;
    bool date_;
};

// The collation wrappers of text items.
class Collation {
public:
    explicit Collation(bool on) : on_(on) {}
    QString operator()(const QString& x) const
    {
        // Callers wrap the column and the value alike, since a sort key can only be compared with
        // another sort key.
        return on_ ? u"NLSSORT("_s + x + u",'NLS_SORT=xczech')"_s : x;
    }

private:
    bool on_;
};

// The four codes are treated alike by the callers: both bounds are inclusive.
bool isRangeCode(const QString& code)
{
    return code == u"RR" || code == u"LL" || code == u"LR" || code == u"RL";
}

// The item's SQL is an expression with a placeholder where the comparison belongs. With code "RP"
// and value 5, "f(x)" followed by the placeholder becomes "f(x) = '5'". An empty result means that
// the row gives no condition, and ItemSql leaves out rows whose SQL is blank.
QString expressionCondition(const TPodm_Row& row, const QString& itemSql, const ValueWriter& vw)
{
    const QString& v1 = row.Hodnota1;
    const QString& v2 = row.Hodnota2;
    const QString& r = row.Relace;
    switch (row.Typ) {
    case ckEqual:
        return replacePlaceholder(itemSql, u" = "_s + doubleQuoted(v1) + u' ');
    case ckTextMatch: {
        const QString code = NormalizeMatchCode(r);
        if (code == u"RDP")
            return replacePlaceholder(itemSql, u" = "_s + vw.value(v1));
        if (code == u"ZDP")
            return replacePlaceholder(itemSql, u" like "_s + literal(v1 + u'%'));
        if (code == u"ODP")
            return replacePlaceholder(itemSql, u" like "_s + literal(u'%' + v1 + u'%'));
        if (code == u"KDP")
            return replacePlaceholder(itemSql, u" like "_s + literal(u'%' + v1));
        // The expression without its comparison is no condition.
        return {};
    }
    case ckInterval: {
        // The first letter of the code governs the lower bound and the second the upper one, with
        // V for inclusive. "VN" with 1 and 9 gives ">=" before the 1 and "<" before the 9. With
        // both values present the whole expression is written twice, once for each bound.
        const QString lower = (letterAt(r, 0) == u'V' ? u">="_s : u">"_s) + vw.value(v1);
        const QString upper = (letterAt(r, 1) == u'V' ? u"<="_s : u"<"_s) + vw.value(v2);
        if (!v1.isEmpty() && !v2.isEmpty())
            return u'(' + replacePlaceholder(itemSql, lower) + u" and "_s
                   + replacePlaceholder(itemSql, upper) + u')';
        if (!v2.isEmpty())
            return replacePlaceholder(itemSql, upper);
        return replacePlaceholder(itemSql, lower);
    }
    case ckRange:
        if (isRangeCode(r))
            return u'(' + replacePlaceholder(itemSql, u">="_s + vw.value(v1)) + u" and "_s
                   + replacePlaceholder(itemSql, u"<="_s + vw.value(v2)) + u')';
        if (r == u"RX")
            return replacePlaceholder(itemSql, u" = "_s + vw.value(v1));
        if (r == u"LX")
            return replacePlaceholder(itemSql, u" like "_s + literal(v1));
        return {};
    default:
        return {};
    }
}

// The first letter of the normalized code places the wildcards, N in second place drops accents
// through CONVERT, and N in third place ignores case through UPPER. Code "ZNN" with the value nov
// gives UPPER(CONVERT(p,'US7ASCII')) like UPPER(CONVERT('nov%','US7ASCII')). Both sides must go
// through the same functions, or equal names would not match.
QString textMatch(const TPodm_Row& row, bool translit, const ValueWriter& vw)
{
    const QString code = NormalizeMatchCode(row.Relace);
    const QChar r1 = letterAt(code, 0);
    const QChar r2 = letterAt(code, 1);
    const QChar r3 = letterAt(code, 2);
    const QString& v1 = row.Hodnota1;
    const QString& p = row.Promenna;

    QString x;
    switch (r1.unicode()) {
    case u'Z':
        x = literal(v1 + u'%');
        break;
    case u'O':
        x = literal(u'%' + v1 + u'%');
        break;
    case u'K':
        x = literal(u'%' + v1);
        break;
    default:  // "R" and any other letter compare with the value itself
        x = vw.value(v1);
        break;
    }
    QString c = p;
    if (r2 == u'N') {
        c = u"CONVERT("_s + c + u",'US7ASCII')"_s;
        x = u"CONVERT("_s + x + u",'US7ASCII')"_s;
    }
    if (r3 == u'N') {
        c = u"UPPER("_s + c + u')';
        x = u"UPPER("_s + x + u')';
    }
    QString text = c + (r1 == u'R' ? u" = "_s : u" like "_s) + x;

    if (translit && r2 == u'N' && r3 == u'N') {
        // The database's table function finds the persons whose transliterated name matches; the
        // two flags anchor the match at the start and at the end.
        const char16_t* anchors = nullptr;
        // With a first letter other than these four no anchors are set, and the comparison built
        // above stands.
        switch (r1.unicode()) {
        case u'R':
            anchors = u"1,1";
            break;
        case u'Z':
            anchors = u"1,0";
            break;
        case u'O':
            anchors = u"0,0";
            break;
        case u'K':
            anchors = u"0,1";
            break;
        default:
            break;
        }
        if (anchors)
            text = p + u" IN(SELECT * FROM TABLE(search_osoba_translit("_s + literal(v1) + u','
                   + QString::fromUtf16(anchors) + u"))) "_s;
    }
    return text;
}

// Builds the lower bound, the upper bound or both, depending on which values are filled; with
// neither the text is empty. For a plain text with code "VV" and the values a and k, the result
// without the collation wrappers is p>='a' and (p<='k' or Upper(p) like Upper('k%')), so that "kz"
// is taken in as well.
QString interval(const TPodm_Row& row, bool plainText, const ValueWriter& vw, const Collation& n)
{
    const QString& v1 = row.Hodnota1;
    const QString& v2 = row.Hodnota2;
    const QString& p = row.Promenna;
    const QString ge = letterAt(row.Relace, 0) == u'V' ? u"="_s : QString();
    const QString le = letterAt(row.Relace, 1) == u'V' ? u"="_s : QString();

    // An inclusive upper bound of a text also takes in everything that begins with it.
    QString opening;
    QString tail;
    if (plainText && !le.isEmpty() && !v2.isEmpty()) {
        opening = u"("_s;
        tail = u" or Upper("_s + p + u") like Upper("_s + literal(v2 + u'%') + u"))"_s;
    }
    QString text;
    if (!v1.isEmpty()) {
        text = n(p) + u'>' + ge + n(vw.value(v1));
        // The "and" goes in front of the bracket that may already be waiting in opening, and is
        // needed only when a lower bound precedes.
        opening = u" and "_s + opening;
    }
    if (!v2.isEmpty())
        text += opening + n(p) + u'<' + le + n(vw.value(v2)) + tail;
    return text;
}

// Kind 6: the markers "@", two code characters and a name become the values. A marker inside a
// literal of the template gets the value's text escaped for that literal; a marker outside one
// gets a plain number bare and anything else as a literal.
QString templateSql(const QString& itemSql, const QString& v1, const QString& v2)
{
    struct Marker {
        qsizetype pos = 0;
        qsizetype length = 0;
        QString name;
        QChar width;
        QChar quote;  // the literal the marker stands in; null outside literals
    };
    QList<Marker> markers;
    QChar quote;
    const qsizetype n = itemSql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = itemSql.at(i);
        // A marker is "@" at i, one character, the width character at i + 2 and the name from i +
        // 3; the word function is given i + 4, as it counts from 1. An "@" too close to the end
        // for this is left as ordinary text.
        if (c == u'@' && i + 2 < n) {
            Marker m;
            m.pos = i;
            m.width = itemSql.at(i + 2);
            m.name = WordAtNoUnderscore(static_cast<int>(i + 4), itemSql);
            m.length = 3 + m.name.size();
            m.quote = quote;
            markers << m;
            // Leaves i on the marker's last character, since the loop's own step moves past it.
            // Quotes are therefore looked for only outside markers.
            i += m.length - 1;
            continue;
        }
        // Only the character that opened a literal can close it, so an apostrophe within double
        // quotes changes nothing.
        if (c == u'"' || c == u'\'') {
            if (quote.isNull()) {
                quote = c;
            } else if (c == quote) {
                if (i + 1 < n && itemSql.at(i + 1) == c)
                    ++i;  // a doubled quote stays inside the literal
                else
                    quote = QChar();
            }
        }
    }
    if (markers.isEmpty())
        return itemSql;

    // v1 belongs to the name of the first marker and v2 to a name that differs from it. Markers
    // named A, B, A receive v1, v2, v1. Where several names differ from the first, the last of
    // them takes v2.
    const QString first = markers.first().name;
    QString second;
    for (qsizetype k = 1; k < markers.size(); ++k)
        if (markers.at(k).name != first)
            second = markers.at(k).name;

    QString out;
    qsizetype from = 0;
    for (const Marker& m : markers) {
        out += QStringView(itemSql).mid(from, m.pos - from);
        // A name that is neither the first nor the second has no value.
        QString value = m.name == first ? v1 : (m.name == second ? v2 : QString());
        // A digit from 1 to 9 gives the width to pad to, so "abc" with width 5 goes in as five
        // characters. Another character there leaves the value as it is. Padding precedes quoting,
        // so quote characters do not count towards the width.
        if (m.width >= u'1' && m.width <= u'9')
            value = PadRight(value, m.width.digitValue());
        if (!m.quote.isNull())
            out += QuotedLiteralBody(value, m.quote, kAtWord);
        else
            out += isPlainNumber(value) ? value : literal(value);
        from = m.pos + m.length;
    }
    out += QStringView(itemSql).mid(from);
    return out;
}

// The joining word of a condition: a conjunction, optionally followed by NOT; anything else in the
// saved row joins with AND, so that a row cannot put text of its own between two conditions.
QString joiningWord(const QString& vztah)
{
    // Case and spacing do not matter: " or   not " is read as "OR NOT".
    const QString w = vztah.simplified().toUpper();
    if (w == u"AND" || w == u"OR" || w == u"AND NOT" || w == u"OR NOT")
        return w;
    return u"AND"_s;
}

// Accepts the table alone or as the last part of a path. The point in the comparison keeps out a
// table whose name merely ends in the same letters.
bool isHealthDataRelation(const QString& name)
{
    const QString table = TableName(tbZDRAVOMEZ);
    return name == table || name.endsWith(u'.' + table);
}

QString filterSqlWhere(const QList<TPolozka_Row>& items, const QList<TPolozka_Row>& relationItems,
                       const QString& name, int tableIndex, QStringList& resolving);

// Each pass replaces one marker, its double quotes included, and then searches the changed text
// from the start. The inserted text has already been through this function inside filterSqlWhere,
// so nested relations are resolved from the inside out. items must be the list collected by the
// outermost call, because nested calls select their items from it by relation name.
QString resolveSubFilters(const QString& text, const QList<TPolozka_Row>& items,
                          const QList<TPolozka_Row>& relationItems, int tableIndex,
                          QStringList& resolving)
{
    QString out = text;
    while (true) {
        const qsizetype at = out.indexOf(u'@');
        if (at < 0)
            break;
        const QString name = SubFilterName(out, at);
        const QString marker = u"\"@"_s + name + u'"';
        const qsizetype pos = out.indexOf(marker);
        if (pos < 0)
            break;  // an "@" that no quoted marker holds: nothing more can be resolved
        QString where;
        // The name is already being resolved further up, as when A refers to B and B back to A. A
        // condition that is never true ends the recursion there.
        if (resolving.contains(name)) {
            where = u"(1=0)"_s;
        } else if (isHealthDataRelation(name) && UserRights.akZdravOmez == 0) {
            ShowInfoMessage(QString::fromUtf16(kNoHealthDataRight).arg(TableCaption(tbZDRAVOMEZ)));
            where = u"(1=0)"_s;
        } else {
            resolving << name;
            where = filterSqlWhere(items, relationItems, name, tableIndex, resolving);
            // The list holds only the current path, not all names seen so far, so the same
            // relation may appear twice side by side and be resolved both times.
            resolving.removeLast();
            if (name == TableName(tbPOPLATKY))
                where = u'(' + where + u" and (typ is not null))"_s;
        }
        out.replace(pos, marker.size(), where);
    }
    // Without conditions the text must still be a valid condition, because the callers put it
    // between brackets or after a joining word.
    if (out.isEmpty())
        out = u"(1=1)"_s;
    return out;
}

// An empty name stands for the outermost level, whose items have an empty Vazba; a nested call
// passes the relation's path. Works on copies of the active items, sorts their SQL into an OR
// group and an AND group, and resolves the markers only after all the items are joined.
QString filterSqlWhere(const QList<TPolozka_Row>& items, const QList<TPolozka_Row>& relationItems,
                       const QString& name, int tableIndex, QStringList& resolving)
{
    QList<TPolozka_Row> collected;
    for (const TPolozka_Row& item : items)
        if (item.aktivni)
            collected << CopyFilterItem(item);
    // Relation rows are added at the outermost level only: nested calls receive the collected
    // list, which already has them. A row added here must itself be active to pass the loop below.
    if (name.isEmpty()) {
        const QStringList paths = RelationPathsOfItems(collected);
        for (const QString& path : paths)
            for (const TPolozka_Row& rel : relationItems)
                if (RelationKey(rel) == path)
                    collected << CopyFilterItem(rel);
    }

    QStringList orGroup;
    QStringList andGroup;
    for (const TPolozka_Row& item : collected) {
        if (!item.aktivni || item.Vazba != name)
            continue;
        QString sql = ItemSql(item);
        // ItemSql usually ends its text with a line break; it is cut off because the joins below
        // add their own.
        if (sql.endsWith(kLB))
            sql.chop(kLB.size());
        if (sql.trimmed().isEmpty())
            continue;  // an item without a condition restricts nothing and must not leave "AND AND"
        (IsOrGroupItem(item, tableIndex) ? orGroup : andGroup) << sql;
    }
    // With o1 and o2 in the OR group and a1 and a2 in the other, the result is (o1 OR o2) AND a1
    // AND a2. The brackets are needed because AND binds more tightly than OR.
    QString text;
    if (!orGroup.isEmpty())
        text = u'(' + orGroup.join(kLB + u" OR "_s) + u')';
    if (!andGroup.isEmpty()) {
        if (!text.isEmpty())
            text += u" AND "_s;
        text += andGroup.join(kLB + u" AND "_s);
    }
    text = resolveSubFilters(text, collected, relationItems, tableIndex, resolving);
    return u'(' + text + kLB + u')';
}

}  // namespace

// --- SQL ----------------------------------------------------------------------------------------

QString NormalizeMatchCode(const QString& code)
{
    // Brings short codes to three letters: "RP" becomes "RDP" and "ZN" becomes "ZNN". A code
    // already in its long form comes back unchanged, so normalizing twice does no harm.
    if (code.size() >= 2 && code.at(1) == u'P')
        return code.left(1) + u"DP"_s;
    if (code.size() == 2)
        return code + u'N';
    return code;
}

// Writes the SQL of one condition row. The data type and t decide how values are quoted, and the
// row's Typ selects the form of the comparison. A combination without a rule gives an empty text,
// which ItemSql later treats as no condition.
QString ConditionSql(const TPodm_Row& row, const QString& itemSql, const QString& dTyp,
                     bool translit, const QString& t)
{
    const bool date = t == u"C" || dTyp == u"D";
    bool quoted = true;
    bool wrappers = false;
    if (date)
        quoted = false;
    else if (dTyp == u"I" || dTyp == u"V")
        quoted = t.isEmpty() || (t >= u"A"_s && t <= u"Z"_s);
    else
        wrappers = true;
    const bool plainText = wrappers && dTyp.isEmpty();
    const ValueWriter vw(quoted, date);
    const Collation n(wrappers);
    const QString& v1 = row.Hodnota1;
    const QString& v2 = row.Hodnota2;
    const QString& p = row.Promenna;
    const QString& r = row.Relace;

    QString text;
    if (dTyp == u"G") {
        text = expressionCondition(row, itemSql, vw);
    } else if (dTyp == u"H") {
        // This type puts the value itself in place of the placeholder, without an operator, and
        // knows no other kind of condition.
        if (row.Typ == ckEqual)
            text = replacePlaceholder(itemSql, doubleQuoted(v1));
    } else {
        switch (row.Typ) {
        case ckEqual:
            text = (p.isEmpty() ? itemSql : p) + u" = "_s + doubleQuoted(v1) + u' ';
            break;
        case ckExpression:
            text = itemSql;
            break;
        case ckTextMatch:
            text = textMatch(row, translit, vw);
            break;
        case ckInterval:
            text = interval(row, plainText, vw, n);
            break;
        case ckRange:
            if (r == u"RX")
                text = p + u" = "_s + vw.value(v1);
            else if (r == u"LX")
                text = p + u" like "_s + literal(v1);
            else if (isRangeCode(r))
                text = u'(' + n(p) + u">="_s + n(vw.value(v1)) + u" and "_s + n(p) + u"<="_s
                       + n(vw.value(v2)) + u')';
            break;
        case ckTemplate:
            text = templateSql(itemSql, v1, v2);
            break;
        case ckPlaceholders:
            // The list of placeholder values is filled by no part of this program: with no value
            // to be among, nothing matches.
            text = u"1=0"_s;
            break;
        default:
            break;
        }
    }
    // Done last, on the finished condition: a count placeholder in it gives way to the item's SQL
    // in brackets, so the comparison runs against that subquery.
    if (dTyp == u"V")
        text = ReplaceCountPlaceholder(itemSql, text);
    return text;
}

// Kind F is the item's SQL as it stands; kind P combines the conditions with negation and the null
// test; another kind gives nothing. The SQL field of each row is read as stored and ConditionSql
// is not called, so a row whose values have changed needs its SQL written again beforehand.
QString ItemSql(const QString& kind, const QString& dTyp, const QString& itemSql, bool negate,
                bool filled, bool notFilled, const QList<TPodm_Row>& conditions)
{
    if (kind == u"F")
        return itemSql;
    if (kind != u"P")
        return {};

    // Rows with blank SQL are dropped before the joining words are placed, so none is left without
    // a condition beside it. The pointers refer into conditions, which does not change during the
    // call.
    QList<const TPodm_Row*> conds;
    for (const TPodm_Row& c : conditions)
        if (!c.SQL.trimmed().isEmpty())
            conds << &c;

    const bool marks = filled || notFilled;
    const bool expression = dTyp == u"G";
    const QString orPart = conds.isEmpty() ? QString() : u" OR "_s;
    // If both flags are set, filled decides and the test reads "is not null".
    const QString isNull = u" is "_s + (filled ? u"not "_s : QString()) + u"null"_s;
    const QString valueIsNull = expression ? replacePlaceholder(itemSql, isNull) : itemSql + isNull;

    QString opening;
    QString closing;
    // With one condition c on column X and notFilled set, a negated item gives (NOT((c)) OR X is
    // null). For an expression the closing text has no bracket of its own before the OR, so there
    // the NOT spans the null test too. The brackets in opening and closing must stay in balance in
    // each branch.
    if (negate) {
        opening = !expression && marks ? u"(NOT("_s : u"NOT("_s;
        if (!marks)
            closing = u")"_s;
        else if (!expression)
            closing = u") "_s + orPart + valueIsNull + u") "_s;
        else
            closing = orPart + valueIsNull + u") "_s;
    } else if (marks) {
        opening = u"("_s;
        closing = orPart + valueIsNull + (expression ? u") "_s : u")"_s);
    }

    // With no condition left only the null test remains, negated if asked. Without that test the
    // item gives "1=1", or an empty text when negated, which filterSqlWhere skips.
    if (conds.isEmpty()) {
        if (marks)
            return negate ? u"NOT("_s + valueIsNull + u')' : opening + closing;
        return negate ? QString() : u"1=1"_s;
    }
    if (conds.size() == 1)
        return u' ' + opening + u'(' + conds.first()->SQL + u')' + closing + kLB;

    // The first row's Vztah is not used, as nothing stands before it. Rows c1, c2 with OR and c3
    // with AND give (c1 OR c2 AND c3). No inner brackets are added, so SQL's own precedence
    // applies and c2 AND c3 belong together.
    QString out = u' ' + opening + u'(' + conds.first()->SQL + kLB;
    for (qsizetype i = 1; i + 1 < conds.size(); ++i)
        out += u' ' + joiningWord(conds.at(i)->Vztah) + u' ' + conds.at(i)->SQL + kLB;
    out += u' ' + joiningWord(conds.last()->Vztah) + u' ' + conds.last()->SQL + u") "_s + closing
           + kLB;
    return out;
}

QString ItemSql(const TPolozka_Row& item)
{
    return ItemSql(item.typ, item.DTyp, item.SQLDotaz, item.negace, item.vyplneno, item.nevyplneno,
                   item.podminky);
}

QString FilterSqlWhere(const QList<TPolozka_Row>& items, const QList<TPolozka_Row>& relationItems,
                       const QString& name, int tableIndex)
{
    QStringList resolving;
    // The relation asked for counts as being resolved from the start, so a marker that leads back
    // to it becomes "(1=0)" instead of starting over.
    if (!name.isEmpty())
        resolving << name;
    return filterSqlWhere(items, relationItems, name, tableIndex, resolving);
}

QString ResolveSubFilters(const QString& text, const QList<TPolozka_Row>& items,
                          const QList<TPolozka_Row>& relationItems, int tableIndex)
{
    QStringList resolving;
    return resolveSubFilters(text, items, relationItems, tableIndex, resolving);
}

// position is that of the "@" and the name runs up to the next double quote: in "@A.B" with its
// quotes, position 1 gives A.B. Without a closing quote the rest of the text is returned, and
// resolveSubFilters then finds no such marker and stops.
QString SubFilterName(const QString& text, qsizetype position)
{
    const qsizetype start = position + 1;
    const qsizetype end = text.indexOf(u'"', start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

// Lists the relations that active items need but that no active V item among them supplies. An
// ordinary item under "A.B" needs both "A.B" and "A"; if a V item with the key "A.B" is present,
// only "A" remains.
QStringList RelationPathsOfItems(const QList<TPolozka_Row>& items)
{
    QStringList needed;
    QStringList relations;
    for (const TPolozka_Row& item : items) {
        if (!item.aktivni)
            continue;
        if (item.DTyp != u"V")
            AddRelationPath(item.Vazba, needed, true);
        else
            AddRelationPath(RelationKey(item), relations, false);
    }
    for (const QString& r : relations)
        needed.removeAll(r);
    return needed;
}

// Drops one leading point and keeps the list free of duplicates. With recursive set, ".A.B.C" adds
// "A.B.C", "A.B" and "A" in that order; without it, only "A.B.C". An empty path adds nothing.
void AddRelationPath(const QString& path, QStringList& list, bool recursive)
{
    const QString p = path.startsWith(u'.') ? path.mid(1) : path;
    if (p.isEmpty())
        return;
    if (!list.contains(p))
        list << p;
    if (!recursive)
        return;
    // Each search starts just before the last point found, so the prefixes grow shorter until no
    // point is left. They are checked even if the full path was already listed.
    for (qsizetype dot = p.lastIndexOf(u'.'); dot > 0; dot = p.lastIndexOf(u'.', dot - 1)) {
        const QString prefix = p.left(dot);
        if (!list.contains(prefix))
            list << prefix;
    }
}

// The key must have the form that AddRelationPath stores, because filterSqlWhere compares the two:
// Vazba "A" and DBFNadpis "B" give "A.B", and without a Vazba the name stands alone.
QString RelationKey(const TPolozka_Row& item)
{
    return item.Vazba.isEmpty() ? item.DBFNadpis : item.Vazba + u'.' + item.DBFNadpis;
}

bool IsOrGroupItem(const TPolozka_Row& item, int tableIndex)
{
    if (InstallationCode != u"11000" || tableIndex != tbNUCHA)
        return false;
    // Both ends of the range belong to the group: "3521" is in it and "3522" is not. A number that
    // cannot be read is outside it.
    bool ok = false;
    const int number = item.cislo.toInt(&ok);
    return ok && number >= 3517 && number <= 3521;
}

QString ReplaceCountPlaceholder(const QString& itemSql, const QString& text)
{
    QString out = text;
    return out.replace(QString::fromUtf16(kCountPlaceholder), u'(' + itemSql + u')');
}

TPolozka_Row CopyFilterItem(const TPolozka_Row& item)
{
    TPolozka_Row copy = item;
    copy.podminky.clear();
    for (const TPodm_Row& row : item.podminky)
        copy.podminky << CopyConditionRow(row);
    return copy;
}

TPodm_Row CopyConditionRow(const TPodm_Row& row) { return row; }

// --- captions -----------------------------------------------------------------------------------

QString FilterCaption(int kind, const QString& value1, const QString& value2, const QString& code)
{
    switch (kind) {
    case ckTextMatch: {
        const QString c = NormalizeMatchCode(code);
        // The tilde marks a match that ignores accents or case. For the value Nov, code "ZP" gives
        // "Nov%" and "ZN" gives "~Nov%", with the percent sign placed as in the SQL pattern.
        QString out = c.mid(1, 2) == u"DP" ? QString() : u"~"_s;
        switch (letterAt(c, 0).unicode()) {
        case u'R':
            return out + value1;
        case u'Z':
            return out + value1 + u'%';
        case u'O':
            return out + u'%' + value1 + u'%';
        case u'K':
            return out + u'%' + value1;
        default:
            return out;
        }
    }
    case ckInterval: {
        QString open;
        QString close;
        if (code == u"NN") {
            // An angle bracket marks an inclusive bound and a round one an exclusive bound. Code
            // "VN" with 1 and 5 gives "<1..5)", with 1 alone "<1..N)" and with 5 alone "(-N..5)";
            // the open side always gets a round bracket.
            open = u"("_s;
            close = u")"_s;
        } else if (code == u"VV") {
            open = u"<"_s;
            close = u">"_s;
        } else if (code == u"VN") {
            open = u"<"_s;
            close = u")"_s;
        } else if (code == u"NV") {
            open = u"("_s;
            close = u">"_s;
        }
        if (!value1.isEmpty() && !value2.isEmpty())
            return open + value1 + u".."_s + value2 + close;
        if (!value1.isEmpty())
            return open + value1 + u"..N)"_s;
        if (!value2.isEmpty())
            return u"(-N.."_s + value2 + close;
        return {};
    }
    case ckRange:
        if (code == u"RX" || code == u"LX")
            return value1;
        if (isRangeCode(code))
            return u'<' + value1 + u".."_s + value2 + u'>';
        return {};
    case ckTemplate:
        if (value2.isEmpty())
            return code + u'(' + value1 + u')';
        return code + u'(' + value1 + u',' + value2 + u')';
    case ckPlaceholders:
        return u"Zástupné hodnoty"_s;
    default:
        return {};
    }
}

QString IntervalKindCode(bool lowerInclusive, bool upperInclusive)
{
    // The lower bound comes first, in the order in which the interval conditions read the code: an
    // inclusive lower and an exclusive upper bound give "VN".
    return QString(lowerInclusive ? u'V' : u'N') + QChar(upperInclusive ? u'V' : u'N');
}

QString ConditionListCaption(bool negate, bool filled, bool notFilled,
                             const QList<TPodm_Row>& conditions)
{
    QStringList texts;
    for (const TPodm_Row& c : conditions)
        texts << c.PodminkaText;
    QString out = texts.join(u", "_s);
    // Negation encloses only the condition texts and is applied before the null mark is put in
    // front: texts a and b with negate and filled give "Vyplněno, Ne(a, b)".
    if (negate)
        out = u"Ne("_s + out + u')';
    if (filled || notFilled) {
        if (!out.isEmpty())
            out = u", "_s + out;
        if (notFilled)
            out = u"Nevyplněno"_s + out;
        if (filled)
            out = u"Vyplněno"_s + out;
    }
    return out;
}

QString ItemCaption(const TPolozka_Row& item)
{
    if (item.typ == u"F")
        return item.Nadpis;
    if (item.typ == u"P")
        return item.Nadpis + u':'
               + ConditionListCaption(item.negace, item.vyplneno, item.nevyplneno, item.podminky);
    return {};
}

// The caption of secondItem, when given, is repeated after each active item.
QString FilterItemsCaption(const QList<TPolozka_Row>& items, const TPolozka_Row* secondItem)
{
    QString out;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const TPolozka_Row& item = items.at(i);
        if (!item.aktivni)
            continue;
        out += ItemCaption(item);
        if (secondItem)
            out += u';' + ItemCaption(*secondItem);
        if (i + 1 < items.size())
            out += u';';
    }
    // Cut by length alone, so a long caption may end in the middle of an item.
    return out.left(kFilterCaptionMax);
}

// --- sort texts -----------------------------------------------------------------------------------

QString SortSqlOrderBy(const QList<TTrideniPol_Row>& items, int tableIndex)
{
    QStringList parts;
    for (const TTrideniPol_Row& item : items) {
        QString e = item.SQLVysledek;
        // Sorting by name replaces the code with a subquery that looks up its name, from inum or
        // from the code list's table. The direction and the place of nulls are added afterwards
        // and so apply to the name.
        if (item.TrNazev && item.TrInum) {
            e = u"(select inazev from inum where inum = "_s + literal(item.Inum) + u" and ikod = "_s
                + item.SQLVysledek + u')';
        } else if (item.TrNazev) {
            // The code list names a table of the statement: only a list the program knows may.
            // Another one sorts by the code itself.
            if (const QString table = CodeListTable(item.Ciselnik); !table.isEmpty()) {
                const CodeListColumnNames cols = CodeListColumns(table);
                // Inside the subquery an unqualified column is looked up in the code list's table
                // first, so OBOR is given its own table's name to keep pointing at the outer row.
                const QString prefix =
                    tableIndex == tbFDOPARAM && item.SQLVysledek.toUpper() == u"OBOR"
                        ? TableName(tbFDOPARAM) + u'.'
                        : QString();
                QString faculty = CodeListFacultyCondition(table, CurrentFaculty);
                if (!faculty.isEmpty())
                    faculty.prepend(u' ');
                // One name per code even where a code stands once for every faculty and once for
                // one: a sort key must be a single value.
                e = u"(select min("_s + cols.name + u") from "_s + table + u" where "_s + cols.key
                    + u" = "_s + prefix + item.SQLVysledek + faculty + u')';
            }
        }
        if (item.TrDesc)
            e += u" DESC"_s;
        // This must follow DESC, as the SQL grammar requires; without it Oracle puts nulls first
        // in a descending sort.
        if (item.TrNull)
            e += u" NULLS LAST"_s;
        parts << e;
    }
    // An empty list gives an empty text without a line break, so a caller can tell that there is
    // nothing to sort by.
    return parts.isEmpty() ? QString() : parts.join(u", "_s) + kLB;
}

QString SortCaption(const QList<TTrideniPol_Row>& items)
{
    QStringList names;
    for (const TTrideniPol_Row& item : items)
        names << item.Nazev;
    return names.join(u',');
}

QString SortSingleItemsText(const QList<TTrideniPol_Row>& items)
{
    QStringList columns;
    for (const TTrideniPol_Row& item : items)
        columns << item.SQLVysledek;
    return columns.join(u',');
}

QString SortActualItemsText(const QList<TTrideniPol_Row>& items)
{
    QStringList lines;
    // The padded fields take 40, 5, 1 and 8 characters, so as long as the values fit, the SQL
    // begins at offset 54. A reader that relies on these positions has to change together with the
    // widths.
    for (const TTrideniPol_Row& item : items)
        lines << PadRight(item.Nazev, 40) + PadRight(item.Kod, 5) + PadRight(item.DPodTyp, 1)
                     + PadRight(item.Ciselnik, 8) + item.SQLVysledek;
    return lines.join(kLB);
}

}  // namespace lumo
