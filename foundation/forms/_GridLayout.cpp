/*
 * Converts a grid's columns to an XML text and back, and keeps that text in step with the
 * signed-in user's stored row. GridLayoutXml and ReadGridLayoutXml do the conversion;
 * TGridLayoutState decides when to use them. Load fills XMLColumn from the store, Apply lays the
 * columns out from it, and user changes rewrite it through WriteXml before Store saves it.
 * loadedFor_ and columnsShown_ record whose text it is and whether the columns reflect it, and
 * storeColumns checks both before overwriting the row.
 */
#include "foundation/forms/_GridLayout.h"

#include "foundation/forms/_RoleData.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_SessionGlobals.h"

#include <QDomDocument>
#include <QDomElement>
#include <QXmlStreamWriter>

#include <vector>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

constexpr char16_t kRoot[] = u"DBgridCols";
constexpr char16_t kColumn[] = u"sloupec";

// The name is wrapped in tildes so that only a whole entry matches: "FNUM" is not found inside
// "~dbgrdFNUM~".
bool inTildeList(const QString& name, const char16_t* list)
{
    return !name.isEmpty()
           && QString::fromUtf16(list).contains(u'~' + name + u'~', Qt::CaseInsensitive);
}

QString quoted(const QString& text) { return u'"' + text + u'"'; }

// Must build names exactly as findColumn compares them, or a written document would not match its
// own grid.
QString columnName(const TLayoutGrid& grid, int column)
{
    const QString field = grid.LayoutColumnField(column);
    if (!field.isEmpty())
        return field;
    const QString title = grid.LayoutColumnTitle(column);
    return title.isEmpty() ? QString() : u'#' + title;
}

// The first column that an element's name stands for; -1 when none.
int findColumn(const TLayoutGrid& grid, const QString& name)
{
    // The comparison is case-sensitive, and columns that share a name all resolve to the leftmost
    // one.
    for (int c = 0; c < grid.LayoutColumnCount(); ++c) {
        const QString field = grid.LayoutColumnField(c);
        if (field.isEmpty() ? u'#' + grid.LayoutColumnTitle(c) == name : field == name)
            return c;
    }
    return -1;
}

// Surrounding blanks are accepted and so is a minus sign; an empty text, "6.5" or a value beyond
// int gives nullopt.
std::optional<int> decimal(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// One column element as read.
struct TColumnEntry {
    QString name;
    // -1 stands for a missing child element and leaves the column's position or width as it is.
    int position = -1;
    int width = -1;
    QString sortText;
    QStringList unknown;  // names of child elements that are not known
};

// The re-entry guard of ApplyGridLayout: the name of the grid being laid out.
QString gApplyingGrid;

// Restores the previous name rather than clearing it, so laying out one grid inside another keeps
// the outer grid guarded, whichever way the scope is left.
class TApplyingGuard {
public:
    explicit TApplyingGuard(const QString& name) : saved_(gApplyingGrid) { gApplyingGrid = name; }
    ~TApplyingGuard() { gApplyingGrid = saved_; }
    TApplyingGuard(const TApplyingGuard&) = delete;
    TApplyingGuard& operator=(const TApplyingGuard&) = delete;

private:
    QString saved_;
};

}  // namespace

TLayoutGrid::~TLayoutGrid() = default;

bool IsGridExcluded(const QString& gridName) { return inTildeList(gridName, kExcludedGrids); }
bool IsFormExcluded(const QString& formName) { return inTildeList(formName, kExcludedForms); }
bool IsGridStoredAtOnce(const QString& gridName)
{
    return inTildeList(gridName, kGridsStoredAtOnce);
}

// --- the document --------------------------------------------------------------------------------

QString GridLayoutXml(const TLayoutGrid& grid, LayoutGridKind kind, const QString& sortText,
                      int sortIndex)
{
    // Written in a fixed order of attributes and elements, so that an unchanged layout gives the
    // same text.
    QString xml;
    QXmlStreamWriter w(&xml);
    w.writeStartDocument();
    w.writeStartElement(QString::fromUtf16(kRoot));
    w.writeAttribute(u"kde"_s, u"parovani_poplatku"_s);
    w.writeAttribute(u"co"_s, u"poplatky"_s);
    w.writeAttribute(u"nastaveno_trideni"_s, sortText);
    w.writeAttribute(u"nastaveno_trideni_idx"_s,
                     sortText.isEmpty() ? u"-1"_s : QString::number(sortIndex));
    for (int c = 0; c < grid.LayoutColumnCount(); ++c) {
        w.writeStartElement(QString::fromUtf16(kColumn));
        const QString name = columnName(grid, c);
        // A column with neither field nor title is written without a name; it still takes up a
        // position number, and the reader skips it.
        if (!name.isEmpty())
            w.writeAttribute(u"nazev"_s, name);
        int width = grid.LayoutColumnWidth(c);
        if (kind == LayoutGridKind::DBGrid && width < 0)
            width = 0;
        w.writeTextElement(u"poradi"_s, QString::number(c));
        w.writeTextElement(u"sirka"_s, QString::number(width));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

TLayoutReading ReadGridLayoutXml(TLayoutGrid& grid, LayoutGridKind kind, const QString& xml,
                                 const QString& key, int mode)
{
    TLayoutReading r;
    // A blank text means that no layout is stored, which is normal, so nothing is logged.
    if (xml.trimmed().isEmpty())
        return r;
    const QString notUsed =
        QString::fromUtf16(kLayoutNotUsed) + quoted(key) + u" nebylo použito: "_s;

    QDomDocument doc;
    QString error;
    int line = 0;
    if (!doc.setContent(xml, &error, &line)) {
        r.logLine = notUsed + u"dokument nelze přečíst ("_s + error + u", řádek "_s
                    + QString::number(line) + u")."_s;
        return r;
    }
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QString::fromUtf16(kRoot)) {
        r.logLine =
            notUsed + u"nejde o rozvržení sloupců (prvek "_s + quoted(root.tagName()) + u")."_s;
        return r;
    }
    // Filled before the columns are examined, so the caller gets the sort values in every mode,
    // even when a missing column later rejects the document.
    r.sortText = root.attribute(u"nastaveno_trideni"_s);
    r.sortIndex = decimal(root.attribute(u"nastaveno_trideni_idx"_s)).value_or(-1);
    if (mode != 0)
        return r;

    // Everything is read and checked before a column moves: a document that does not fit the grid
    // leaves the grid as it is.
    std::vector<TColumnEntry> entries;
    QStringList notNumbers;
    for (QDomElement e = root.firstChildElement(QString::fromUtf16(kColumn)); !e.isNull();
         e = e.nextSiblingElement(QString::fromUtf16(kColumn))) {
        TColumnEntry entry;
        entry.name = e.attribute(u"nazev"_s);
        bool numbers = true;
        for (QDomNode n = e.firstChild(); !n.isNull(); n = n.nextSibling()) {
            if (!n.isElement())
                continue;
            const QDomElement child = n.toElement();
            const QString tag = child.tagName();
            if (tag == u"poradi"_s || tag == u"sirka"_s) {
                const std::optional<int> v = decimal(child.text());
                if (!v)
                    numbers = false;
                else
                    (tag == u"poradi"_s ? entry.position : entry.width) = *v;
            } else if (tag == u"trideni"_s) {
                entry.sortText = child.text();
            } else {
                // Only collected here; the messages are built once the whole document has been
                // accepted.
                entry.unknown << tag;
            }
        }
        if (entry.name.isEmpty())
            continue;  // names no column
        // Checked before the numbers, so a column the grid lacks rejects the whole document even
        // if its numbers are bad too. A bad number alone costs only that one element.
        if (findColumn(grid, entry.name) < 0) {
            r.logLine = notUsed + u"tabulka už nemá sloupec "_s + quoted(entry.name) + u'.';
            return r;
        }
        if (!numbers) {
            notNumbers << quoted(entry.name);
            continue;
        }
        entries.push_back(std::move(entry));
    }

    // Each move shifts the other columns, so the index is looked up afresh for every entry. With
    // the grid A, B, C and the stored order C, A, B, C moves from 2 to 0, after which A and B are
    // already at 1 and 2 and stay put.
    for (const TColumnEntry& entry : entries) {
        const int c = findColumn(grid, entry.name);
        if (c < 0)
            continue;
        for (const QString& tag : entry.unknown)
            r.messages << QString::fromUtf16(kUnknownLayoutElement) + quoted(tag) + u" v "_s
                              + quoted(key) + u" nebude zpracován."_s;
        // A column's own sort text replaces the one from the root element; with several, the last
        // non-empty one wins.
        if (!entry.sortText.isEmpty())
            r.sortText = entry.sortText;
        int position = entry.position;
        int width = entry.width;
        // In a grid of five columns the last position is 4, so a stored 5 drops the entry's width
        // as well.
        if (position > grid.LayoutColumnCount() - 1) {
            position = -1;
            width = -1;
        }
        // The width is set before the move because c no longer points at this column afterwards.
        // In a DBGrid a column that is already hidden stays hidden, whatever width was stored.
        if (width >= 0 && (kind == LayoutGridKind::CRDBGrid || grid.LayoutColumnWidth(c) > 0))
            grid.LayoutSetColumnWidth(c, width);
        if (position >= 0 && position != c)
            grid.LayoutMoveColumn(c, position);
    }
    if (kind == LayoutGridKind::DBGrid) {
        for (int c = 0; c < grid.LayoutColumnCount(); ++c)
            if (grid.LayoutColumnWidth(c) == 0)
                grid.LayoutHideColumn(c);
    }
    // Set together with applied, so a log line alone does not mean that the document was rejected.
    if (!notNumbers.isEmpty())
        r.logLine = QString::fromUtf16(kLayoutNotUsed) + quoted(key) + u": sloupce "_s
                    + notNumbers.join(u", "_s)
                    + u" byly přeskočeny, jejich pořadí nebo šířka není číslo."_s;
    r.applied = true;
    return r;
}

TLayoutReading NactiFormatDBgridu(TLayoutGrid& grid, LayoutGridKind kind, const QString& xml,
                                  const QString& key, int mode)
{
    // Reading only gathers the texts, so the message boxes appear after the columns have been laid
    // out.
    TLayoutReading r = ReadGridLayoutXml(grid, kind, xml, key, mode);
    for (const QString& m : r.messages)
        ShowMessageBox(m);
    if (!r.logLine.isEmpty())
        WriteLogLine(LogFileName, r.logLine);
    return r;
}

// --- the grid's layout states --------------------------------------------------------------------

TGridLayoutState::TGridLayoutState(TLayoutGrid& grid, LayoutGridKind kind)
    : Ask([](const QString& q) { return AskYesNo(q); }), grid_(grid), kind_(kind)
{}

bool TGridLayoutState::Excluded() const
{
    return IsGridExcluded(grid_.LayoutGridName()) || IsFormExcluded(grid_.LayoutFormName());
}

QString TGridLayoutState::Key(bool forWriting) const
{
    const std::optional<qint64> id = RoleDataUserId();
    if (!id)
        return {};
    return VratTypRoleData(grid_.LayoutFormName(), grid_.LayoutGridName(), *id, forWriting);
}

bool TGridLayoutState::documentIsUsers() const
{
    // The test for an empty user matters: a text loaded before the sign-in has an empty
    // loadedFor_, which would otherwise equal the empty UserOident.
    return !UserOident.isEmpty() && loadedFor_ == UserOident;
}

void TGridLayoutState::Load()
{
    // Set to empty, not to none, even without a user or row: the other methods take none to mean
    // "never loaded" and then skip their work or load first.
    XMLColumn = QString();
    loadedFor_ = UserOident;
    columnsShown_ = false;
    readKey_.clear();
    const std::optional<qint64> id = RoleDataUserId();
    if (!id)
        return;
    readKey_ = Key(false);
    if (!readKey_.isEmpty())
        XMLColumn = RoleDataStore().Read(readKey_, *id);
}

void TGridLayoutState::Store()
{
    if (ZrusilRoleDataDB || !XMLColumn)
        return;
    // The key is asked for again for writing and may differ from readKey_, under which the text
    // was read.
    const QString key = Key(true);
    if (!key.isEmpty())
        UlozRoleData(*XMLColumn, key, 2);
}

void TGridLayoutState::WriteXml(const QString& sortText, int sortIndex)
{
    if (ZrusilRoleDataDB)
        return;
    XMLColumn = GridLayoutXml(grid_, kind_, sortText, sortIndex);
}

// True says only that there was a text to apply. If reading rejects it, columnsShown_ stays false,
// which keeps storeColumns from overwriting the row.
bool TGridLayoutState::Apply(bool reset)
{
    // Returns before the reset, so a DBGrid without a window or columns keeps its FUpravenySloupce
    // flag.
    if (kind_ == LayoutGridKind::DBGrid
        && (!grid_.LayoutHasWindow() || grid_.LayoutColumnCount() == 0))
        return false;
    if (reset)
        FUpravenySloupce = false;
    if (!grid_.LayoutDataBrowsing() || FUpravenySloupce)
        return false;
    // Set before the text is examined, so for this kind an empty layout also counts as applied. A
    // DBGrid sets the flag only after a non-empty text was processed.
    if (kind_ == LayoutGridKind::CRDBGrid)
        FUpravenySloupce = true;
    // A document read before the sign-in (or for another user) is not this user's layout.
    if ((!XMLColumn || !documentIsUsers()) && !Excluded())
        Load();
    if (!XMLColumn || XMLColumn->isEmpty())
        return false;
    if (kind_ == LayoutGridKind::DBGrid) {
        // Laying out the columns can lead back here for the same grid; the inner call leaves the
        // work to the outer one.
        if (gApplyingGrid == grid_.LayoutGridName())
            return true;
        TApplyingGuard guard(grid_.LayoutGridName());
        columnsShown_ = NactiFormatDBgridu(grid_, kind_, *XMLColumn, readKey_, 0).applied;
        FUpravenySloupce = true;
    } else {
        columnsShown_ = NactiFormatDBgridu(grid_, kind_, *XMLColumn, readKey_, 0).applied;
    }
    return true;
}

void TGridLayoutState::ColumnsChanged()
{
    // With no text loaded, as for an excluded grid that FormCreated passed over, column changes
    // are not recorded.
    if (!XMLColumn)
        return;
    FEnabledRefresh = false;
    // The document now holds the layout the user made.
    loadedFor_ = UserOident;
    columnsShown_ = true;
    // Called without a sort text, so the new document has an empty one and the index -1.
    WriteXml();
    if (IsGridStoredAtOnce(grid_.LayoutGridName()))
        Store();
}

void TGridLayoutState::Delete()
{
    const std::optional<qint64> id = RoleDataUserId();
    if (kind_ == LayoutGridKind::DBGrid) {
        if (!SignedInUnderOwnAccount())
            return;
        const QString key = Key(false);
        // Without a stored row there is nothing to ask about, but the text is still emptied and
        // the deletion flag set below.
        if (id && !key.isEmpty() && RoleDataStore().HasRow(key, *id)) {
            if (!Ask(QString::fromUtf16(kDeleteLayoutQuestion)))
                return;
            RoleDataStore().Delete(key, *id);
        }
        if (XMLColumn)
            XMLColumn = QString();
        // From now on WriteXml and Store do nothing, so closing the form does not create the row
        // again.
        ZrusilRoleDataDB = true;
        return;
    }
    const QString key = Key(false);
    // Unlike a DBGrid, this kind changes nothing unless a row exists and a text has been loaded.
    if (!id || key.isEmpty() || !RoleDataStore().HasRow(key, *id) || !XMLColumn)
        return;
    if (!Ask(QString::fromUtf16(kDeleteLayoutQuestion)))
        return;
    XMLColumn = QString();
    RoleDataStore().Delete(key, *id);
    ZrusilRoleDataDB = true;
}

void TGridLayoutState::storeColumns()
{
    if (!documentIsUsers()) {
        // Loaded before the sign-in: this user's layout is read first; storing now would put the
        // design layout over it.
        if (!UserOident.isEmpty() && !Excluded()) {
            Load();
            Apply(true);
        }
        return;
    }
    // An empty text passes this test, so a user without a stored row gets a first one from the
    // current columns.
    if (!columnsShown_ && XMLColumn && !XMLColumn->isEmpty())
        return;  // the columns do not show the stored layout (it was not applied since opening)
    WriteXml();
    Store();
}

void TGridLayoutState::FormCreated()
{
    if (Excluded())
        return;
    Load();
    FUpravenySloupce = false;
    FEnabledRefresh = true;
    ZrusilRoleDataDB = false;
}

void TGridLayoutState::FormClosing(bool resetApplied)
{
    // The query must still be open in browse state, so this has to run before the form closes its
    // data; otherwise nothing is stored.
    if (!grid_.LayoutDataBrowsing() || !XMLColumn)
        return;
    storeColumns();
    if (resetApplied)
        FUpravenySloupce = false;
}

void TGridLayoutState::QueryOpening()
{
    if (!grid_.LayoutGridName().isEmpty()) {
        OpenData = true;
        // Until Apply runs again the columns may show the design layout, and closing the query
        // before that must not store it.
        columnsShown_ = false;
    }
}

void TGridLayoutState::QueryClosing()
{
    if (ProgramovaObnovaGridu || Excluded())
        return;
    // The first closing without a loaded text only reads the user's row, since the columns cannot
    // yet be showing it.
    if (!XMLColumn) {
        Load();
        return;
    }
    if (!grid_.LayoutGridName().isEmpty())
        storeColumns();
    // A deletion stays in force until the user changes the columns again: a refresh of the query
    // closes it without undoing the deletion.
}

// After a move or resize the first call returns false and turns sorting back on, so the next click
// sorts.
bool TGridLayoutState::TitleClicked()
{
    if (FEnabledRefresh)
        return true;
    FEnabledRefresh = true;
    return false;
}

void TGridLayoutState::UserMovedColumn()
{
    // Lifts an earlier deletion first, because WriteXml would otherwise return without recording
    // the move.
    ZrusilRoleDataDB = false;
    if (kind_ == LayoutGridKind::DBGrid) {
        ColumnsChanged();
        return;
    }
    // This kind only updates the text here; it reaches the store when the query or form closes.
    if (XMLColumn) {
        FEnabledRefresh = false;
        loadedFor_ = UserOident;
        columnsShown_ = true;
        WriteXml();
    }
}

void TGridLayoutState::UserResizedColumns()
{
    // Resizing the other kind needs no handling here, because storeColumns reads the current
    // widths at closing. Width changes in a grid that is not showing are ignored.
    if (kind_ != LayoutGridKind::DBGrid || !grid_.LayoutShowing() || !XMLColumn)
        return;
    ZrusilRoleDataDB = false;
    ColumnsChanged();
}

}  // namespace lumo
