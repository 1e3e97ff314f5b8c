/*
 * Translates between table keys, names and captions, and keeps the filter and sort order of each
 * main table in FilterState, indexed by key. LoadTableFilters fills that state: it clears it, lets
 * the hooks load the filter objects, copies their texts over and keeps a snapshot in
 * SavedFilterState. ApplyTableFilter then adds the stored condition and order to a statement, and
 * the caption functions return the matching texts. Apart from that state, FillFilterItem turns a
 * definition record into a filter row, and SplitSqlBlocks cuts a list of lines into the named
 * blocks of SqlBlocks.
 */
#include "foundation/catalog/_FlistTB.h"

#include "foundation/params/_params.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/signin/_Prava.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/sql/_SqlDialect.h"
#include "foundation/util/_StrUtil.h"

#include <QHash>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace lumo {

std::array<FilTrid, kMainTableCount> FilterState;
// Written by LoadTableFilters once the state is copied; ClearFilterState leaves it alone.
std::array<FilTrid, kMainTableCount> SavedFilterState;
QList<SqlBlock> SqlBlocks;

namespace {

// A key outside the main tables throws here, whereas the caption functions answer it with an empty
// text.
const FilTrid& mainState(int key)
{
    if (key < 0 || key >= kMainTableCount)
        throw std::out_of_range("table key " + std::to_string(key) + " is not a main table");
    return FilterState[static_cast<size_t>(key)];
}

// A column missing from the record is treated like NULL: both give a null string.
QString text(const QVariantMap& row, const char* column)
{
    const QVariant v = row.value(QString::fromLatin1(column));
    return v.isNull() ? QString() : v.toString();
}

// The lines of a text (LF or CR LF), without empty ones.
QStringList textLines(const QString& text)
{
    QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    for (QString& l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    // Blank CR LF lines pass the split as a lone CR and become empty only after the chop, so they
    // are removed here. "a", CR LF, CR LF, "b" gives "a" and "b".
    lines.removeAll(QString());
    return lines;
}

}  // namespace

QString TableName(int key)
{
    if (key < 0 || key >= kTableCount)
        return {};
    return TableNames[key].toString();
}

QString TableCaption(int key)
{
    if (key < 0 || key >= kTableCaptionCount)
        return {};
    return TableCaptions[key].toString();
}

// The search ignores case. An empty name gives key 0, while an unknown name gives tbNic, so a
// caller has to tell the two apart. The index is built on the first call and kept.
tCo TableIndexByName(const QString& name, bool mainOnly)
{
    if (name.isEmpty())
        return static_cast<tCo>(0);
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        h.reserve(kTableCount);
        for (int k = 0; k < kTableCount; ++k) {
            const QString upper = TableNames[k].toString().toUpper();
            // When a name occurs twice, the lower key wins.
            if (!h.contains(upper))
                h.insert(upper, k);
        }
        return h;
    }();
    const auto it = index.constFind(name.toUpper());
    if (it == index.constEnd())
        return tbNic;
    // The main tables take the keys below kMainTableCount, so comparing the key is enough.
    if (mainOnly && it.value() >= kMainTableCount)
        return tbNic;
    return static_cast<tCo>(it.value());
}

// The condition and the order are appended at the end, so the statement passed in must not yet
// have an "order by" or another clause that has to follow the condition. The key is checked before
// the list is touched. The result is that of PrepareSql, which runs even when the table has
// neither filter nor order.
bool ApplyTableFilter(QStringList& sql, int key)
{
    const FilTrid& st = mainState(key);
    if (!st.AktualniSQLFiltr.isEmpty()) {
        bool hasWhere = false;
        for (const QString& line : sql) {
            // The search works on an upper-case copy, so "where" is found in either case and the
            // line itself, with its literals, stays as written.
            if (FindWholeWord(u"WHERE"_s, line.toUpper())) {
                hasWhere = true;
                break;
            }
        }
        sql.append(hasWhere ? u"AND"_s : u"where"_s);
        sql.append(st.AktualniSQLFiltr);
    }
    if (!st.AktualniSQLTrideni.isEmpty()) {
        sql.append(u"order by "_s);
        sql.append(st.AktualniSQLTrideni);
    }
    return PrepareSql(sql, 0, 0, true);
}

QString FilterCaptionOfTable(int key)
{
    if (key < 0 || key >= kMainTableCount)
        return {};
    // The separator is put in even when the filter text is empty. With the rights text "A" and the
    // filter text "B" the caption is "A || B"; a table beyond the rights tables gets " || B".
    const QString own = u" || "_s + FilterState[static_cast<size_t>(key)].AktualniTextFiltr;
    if (key < kRightsTableCount)
        return UserRights.UTextFiltr[static_cast<size_t>(key)] + own;
    return own;
}

QString SortCaptionOfTable(int key)
{
    if (key < 0 || key >= kMainTableCount)
        return {};
    return FilterState[static_cast<size_t>(key)].AktualniTextTrideni;
}

// Gives a bare condition without "where" or "and", or an empty text when the table has none. For
// tbMATRIKA there is one only with several faculties and a current faculty other than the
// installation's own code.
QString OwnerCondition(int key)
{
    switch (key) {
    case tbOSVED:
        return u"okdo="_s + DialectLiteral(LoginUser);
    case tbZZPRAVY:
        return u"zzkdo="_s + DialectLiteral(LoginUser);
    case tbMATRIKA:
        if (MultiFaculty && CurrentFaculty != InstallationCode)
            return u"mfak="_s + DialectLiteral(CurrentFaculty);
        return {};
    default:
        return {};
    }
}

void ClearFilterState()
{
    for (FilTrid& st : FilterState) {
        st.Zmeneno = false;
        st.AktualniFiltr.clear();
        st.AktualniSQLFiltr.clear();
        st.AktualniPolozkyTrideni.clear();
        st.AktualniTextFiltr.clear();
        st.AktualniSQLTrideni.clear();
        st.AktualniTextTrideni.clear();
        st.JednotlivaPoleTrideni.clear();
        st.AktualniPocetPoliVTrideni = 0;
    }
}

// The caller sets the hooks through the returned reference. Each may stay unset: the functions
// here test a hook before calling it.
TFilterObjectHooks& FilterObjectHooks()
{
    static TFilterObjectHooks hooks;
    return hooks;
}

void CopyFilterStateToTables()
{
    const TFilterObjectHooks& hooks = FilterObjectHooks();
    for (int key = 0; key < kMainTableCount; ++key) {
        FilTrid& st = FilterState[static_cast<size_t>(key)];
        const std::optional<TableFilterTexts> t =
            hooks.Texts ? hooks.Texts(key) : std::optional<TableFilterTexts>();
        if (!t) {
            // A table without a filter object, or all of them when no Texts hook is set, falls
            // back to the empty state instead of keeping values from an earlier copy.
            st = FilTrid{};
            continue;
        }
        st.Zmeneno = t->changed;
        st.AktualniSQLFiltr = textLines(t->sqlWhere);
        st.AktualniTextFiltr = t->filterCaption;
        // One line of the statement: the builder's closing line break is not part of it.
        st.AktualniSQLTrideni = textLines(t->sqlOrderBy).join(u' ');
        st.AktualniTextTrideni = t->sortCaption;
        // The field holds one byte. Without the clamp a count of 300 would wrap to 44; with it the
        // value stays at 255, and a negative count becomes 0.
        st.AktualniPocetPoliVTrideni = static_cast<quint8>(std::clamp(t->sortItemCount, 0, 255));
        st.AktualniPolozkyTrideni = textLines(t->actualItems);
        st.JednotlivaPoleTrideni = t->singleItems;
    }
}

bool ShowFilterDialogForCurrentTable()
{
    const TFilterObjectHooks& hooks = FilterObjectHooks();
    if (hooks.ShowDialog)
        hooks.ShowDialog(FilterDialogTable);
    // True also when no dialog hook is set, so the result does not tell whether a dialog was
    // shown.
    return true;
}

void LoadTableFilters()
{
    ClearFilterState();
    // These two kinds stop with the cleared state: no hook is called and SavedFilterState is not
    // renewed.
    if (AppKind == u'K' || AppKind == u'F')
        return;
    if (const TFilterObjectHooks& hooks = FilterObjectHooks(); hooks.Load)
        hooks.Load();
    // Has to follow Load, because it reads what the filter objects hold by then, and to precede
    // the snapshot, which would otherwise store the cleared state.
    CopyFilterStateToTables();
    SavedFilterState = FilterState;
}

// Fills a row as a group heading (druh "Y") or as a filter item (druh "Z"). The flags are reset
// first because the row may have been used before; the branches then set only those that apply.
void FillFilterItem(TPolozka_Row& row, const QVariantMap& definition, bool isGroup,
                    const QString& binding)
{
    row.ciselnik = false;
    row.varianty = false;
    row.rozsah = false;
    row.vyplneno = false;
    row.nevyplneno = false;
    row.negace = false;
    row.Sablona = false;
    row.zmeneno = false;

    if (isGroup) {
        row.druh = u"Y"_s;
        row.typ = text(definition, "TYP");
        row.bcislo = text(definition, "BCISLO");
        row.cislo = u"0"_s;
        row.nazev = text(definition, "NAZEV");
        row.Vazba = binding;
        row.ikona.clear();
        row.numname.clear();
        row.nazevUziv.clear();
        row.SQLDotaz.clear();
        row.DTyp.clear();
        row.DPodTyp.clear();
        row.DBFNadpis.clear();
        row.USTyp.clear();
        row.PodminkyText.clear();
        row.Nadpis.clear();
        return;
    }

    row.druh = u"Z"_s;
    row.typ = text(definition, "TYP");
    // Upper-cased so that the comparisons with "V", "I" and "D" below also hold for definitions in
    // lower case.
    row.DTyp = text(definition, "DTYP").toUpper();
    if (row.DTyp == u"V") {
        row.DPodTyp = u"i"_s;
        row.DBFNadpis = text(definition, "DBFNADPIS");
    } else {
        row.DPodTyp = text(definition, "T");
    }
    if (row.typ != u"F") {
        row.ikona = u"A"_s;
        row.rozsah = text(definition, "SHOWAL") == u"T";
        // Tests for NULL, not for emptiness: a NUMNAME that is an empty but non-null text still
        // sets the flag.
        row.ciselnik = !definition.value(u"NUMNAME"_s).isNull();
        row.varianty = true;
        if (row.DTyp == u"I" || row.DTyp == u"V")
            row.ikona = u"I"_s;
        else if (row.DTyp == u"D")
            row.ikona = u"D"_s;
        row.PodminkyText.clear();
    } else {
        row.ikona = u"1"_s;
        row.PodminkyText = text(definition, "NADPIS");
    }
    row.bcislo = text(definition, "BCISLO");
    row.cislo = text(definition, "CISLO");
    row.numname = text(definition, "NUMNAME");
    row.nazev = text(definition, "NAZEV");
    row.nazevUziv.clear();
    row.USTyp.clear();
    const QString sql = text(definition, "SQL");
    // Only data type V has its placeholders tied to the binding; other statements are taken over
    // unchanged.
    row.SQLDotaz = row.DTyp == u"V" ? QualifyPlaceholders(sql, binding) : sql;
    row.Vazba = binding;
    row.Nadpis = text(definition, "NADPIS");
    row.Diakritika = true;
    row.Pismena = false;
    row.Translit = text(definition, "TRANSLIT") == u"T";
}

// Puts the alias and a point behind each "@ that opens a placeholder: with the alias a, "@x"
// becomes "@a.x". A quote without a following @ is copied as it is.
QString QualifyPlaceholders(const QString& sql, const QString& alias)
{
    if (alias.isEmpty())
        return sql;
    QString out;
    out.reserve(sql.size() + 16);
    for (qsizetype i = 0; i < sql.size(); ++i) {
        out += sql.at(i);
        if (sql.at(i) == u'"' && i + 1 < sql.size() && sql.at(i + 1) == u'@') {
            out += u'@';
            out += alias;
            out += u'.';
            // The @ has already been written, so it is skipped; otherwise it would appear again
            // after the alias.
            ++i;
        }
    }
    return out;
}

// Replaces the earlier content of SqlBlocks. The lines T1, note, "--- (", select 1, "--- );" give
// one block named T1 holding "select 1"; the note is dropped, and the line after the closing mark
// names the next block. If the input ends inside a block, the lines gathered so far stay in it.
void SplitSqlBlocks(const QStringList& lines)
{
    SqlBlocks.clear();
    enum class At { Name, Header, Content } at = At::Name;
    for (const QString& line : lines) {
        switch (at) {
        case At::Name:
            SqlBlocks.append(SqlBlock{line, {}});
            at = At::Header;
            break;
        case At::Header:
            // The marks are compared exactly, so a trailing blank or CR would keep a line from
            // counting as one.
            if (line == u"--- (")
                at = At::Content;
            break;
        case At::Content:
            if (line == u"--- );")
                at = At::Name;
            else
                SqlBlocks.last().lines.append(line);
            // last() is valid here because Content is reached only after Name has appended a
            // block.
            break;
        }
    }
}

}  // namespace lumo
