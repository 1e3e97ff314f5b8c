#pragma once
// The per-user column layout of a data grid: the XML document that describes its columns (order,
// widths, sort text), and the grid's layout states: when the layout is loaded, applied, written,
// stored and deleted as the grid's data opens and closes, the user moves or resizes columns, clicks
// a title, or the form closes.
//
// The rules work on TLayoutGrid, what they need of a grid, and keep the rows in the role-data store
// (_RoleData.h), so they run without a display and over a fake store. The program's grids (_class.h)
// forward their events here.
//
// The document:
//     <DBgridCols kde="parovani_poplatku" co="poplatky" nastaveno_trideni="" nastaveno_trideni_idx="-1">
//       <sloupec nazev="FIELD"><poradi>0</poradi><sirka>64</sirka></sloupec>  (one per column)
//     </DBgridCols>
// A column without a field is named "#" + its title.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lumo {

// The two kinds of grids differ in small things: a data grid writes a negative width as 0, applies
// a stored width only to a column that is shown and hides every column left with width 0; the
// other applies every stored width.
enum class LayoutGridKind { DBGrid, CRDBGrid };

// What the layout rules need of a grid. Columns are counted as the grid shows them.
class TLayoutGrid {
public:
    virtual ~TLayoutGrid();
    virtual QString LayoutGridName() const = 0;
    // The name of the form that owns the grid; empty for a grid without one.
    virtual QString LayoutFormName() const = 0;
    // The grid has a window (it has been shown).
    virtual bool LayoutHasWindow() const = 0;
    virtual bool LayoutShowing() const = 0;
    // The grid's query exists and is open in browse state.
    virtual bool LayoutDataBrowsing() const = 0;
    virtual int LayoutColumnCount() const = 0;
    // The column's field name; empty for a column without a field.
    virtual QString LayoutColumnField(int column) const = 0;
    virtual QString LayoutColumnTitle(int column) const = 0;
    // Width in pixels; 0 for a hidden column.
    virtual int LayoutColumnWidth(int column) const = 0;
    // Width 0 hides the column.
    virtual void LayoutSetColumnWidth(int column, int width) = 0;
    virtual void LayoutMoveColumn(int from, int to) = 0;
    virtual void LayoutHideColumn(int column) = 0;
};

// --- lists of grids ------------------------------------------------------------------------------

inline constexpr char16_t kExcludedGrids[] =
    u"~dbPlatby~dbPoplatky~dbgrdFNUM~dbgrdFNUM2~GSQL~dbgFFVAR~dbgZdroj~dbIndex~dbIndexSloupce~";
inline constexpr char16_t kExcludedForms[] = u"~FSNotes~FiltryNove~";
inline constexpr char16_t kGridsStoredAtOnce[] =
    u"~dbgrdVyzva~dbGrid~GSULOZ~ghist~GZkous~gDoruceni~GUPHrom~";

// The grid keeps no stored layout (name compared without regard to case).
bool IsGridExcluded(const QString& gridName);
// The form's grids keep no stored layout.
bool IsFormExcluded(const QString& formName);
// A move or resize of the grid's columns is stored at once.
bool IsGridStoredAtOnce(const QString& gridName);

// --- the document --------------------------------------------------------------------------------

inline constexpr char16_t kUnknownLayoutElement[] = u"Neznámý XML prvek ";
inline constexpr char16_t kLayoutNotUsed[] = u"Uložené rozvržení sloupců ";

// The layout document of the grid's columns in their current order. Without a sort text the index
// is written as -1.
QString GridLayoutXml(const TLayoutGrid& grid, LayoutGridKind kind, const QString& sortText,
                      int sortIndex);

// What reading a document gave.
struct TLayoutReading {
    bool applied = false;  // the columns were laid out from the document
    int sortIndex = -1;
    QString sortText;
    // Texts for the message function: a child element of a column that is not known.
    QStringList messages;
    // The log line of a document that was not used at all (it does not parse, is no layout
    // document, or names a column the grid no longer has), or of columns passed over for a number
    // that is none; empty otherwise.
    QString logLine;
};

// Reads the document and, with Mode 0, lays the grid's columns out by it: for each column element
// in order the first grid column of that name is given its width and moved to its position (a
// position beyond the last column drops position and width). A document that does not parse, is
// not a layout document, or names a column the grid does not have is not used and the grid keeps
// its columns. An element whose position or width is no number is passed over. Key names the row
// in the texts. Another Mode reads only the sort text and index.
TLayoutReading ReadGridLayoutXml(TLayoutGrid& grid, LayoutGridKind kind, const QString& xml,
                                 const QString& key, int mode);

// ReadGridLayoutXml with its texts reported: the messages through ShowMessageBox, the log line to
// the log.
TLayoutReading NactiFormatDBgridu(TLayoutGrid& grid, LayoutGridKind kind, const QString& xml,
                                  const QString& key, int mode);

// --- the grid's layout states --------------------------------------------------------------------

inline constexpr char16_t kDeleteLayoutQuestion[] =
    u"Skutečně si přejete odstranit uložené definice sloupců tabulky?\r\nZměny se projeví až po "
    u"znovuotevření formuláře, pokud mezi tím znovu neprovedete úpravu sloupců";

class TGridLayoutState {
public:
    TGridLayoutState(TLayoutGrid& grid, LayoutGridKind kind);

    // The stored layout has been applied since the last reset.
    bool FUpravenySloupce = false;
    // False after a column move or resize: the title click that ends that gesture does not sort.
    bool FEnabledRefresh = true;
    // The user deleted the stored layout in this form's life: nothing is written or stored until
    // the user moves or resizes a column again.
    bool ZrusilRoleDataDB = false;
    // The grid's query has just been opened: the layout is applied again.
    bool OpenData = false;
    // The program refreshes the grid's query itself: its closing neither loads nor stores.
    bool ProgramovaObnovaGridu = false;
    // The layout document's text; none until it is first loaded, empty for an empty document.
    std::optional<QString> XMLColumn;

    // The question asked before a stored layout is deleted (AskYesNo unless replaced).
    std::function<bool(const QString& question)> Ask;

    LayoutGridKind Kind() const { return kind_; }
    // The grid or its form keeps no stored layout.
    bool Excluded() const;
    // The grid's row key for the signed-in user (VratTypRoleData); empty without a user or form.
    QString Key(bool forWriting) const;

    // LoadGridLayout: the document from the user's row (empty without one).
    void Load();
    // StoreGridLayout: the document into the user's row, unless the user deleted it.
    void Store();
    // WriteGridLayoutXml: the document from the grid's columns, unless the user deleted it.
    void WriteXml(const QString& sortText = {}, int sortIndex = 0);
    // ApplyGridLayout: the columns from the document, once per opening of the data; true when the
    // document is not empty.
    bool Apply(bool reset);
    // GridColumnsChanged: the document from the columns the user changed, stored at once for the
    // grids of that list.
    void ColumnsChanged();
    // DeleteGridLayout: the user's row deleted (asked first), the document emptied.
    void Delete();

    // The form that owns the grid was created by a signed-in user.
    void FormCreated();
    // The form closes: the layout written and stored (SaveFormGridLayouts).
    void FormClosing(bool resetApplied);
    // The grid's query opens and closes.
    void QueryOpening();
    void QueryClosing();
    // A title click (or the end of a move or resize of a column, which the original grid delivered
    // as one); true when it may sort.
    bool TitleClicked();
    // The user moved a column; the user resized columns.
    void UserMovedColumn();
    void UserResizedColumns();

private:
    // The document holds the signed-in user's layout (loaded for that user, or written from the
    // columns that user changed).
    bool documentIsUsers() const;
    // Writes and stores the columns, but only when the grid shows the user's layout: a document
    // loaded for nobody (before the sign-in) or never applied to the columns would otherwise
    // overwrite the stored row with the design layout.
    void storeColumns();

    TLayoutGrid& grid_;
    LayoutGridKind kind_;
    QString loadedFor_;          // UserOident when the document was loaded or written from the user
    bool columnsShown_ = false;  // the columns show the document since the last opening
    QString readKey_;            // the key the document was read under
};

}  // namespace lumo
