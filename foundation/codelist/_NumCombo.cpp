/*
 * Translates between the codes of a cached list and the item positions of a QComboBox, and paints
 * such items. Position is the link: the first items are the list's rows in order and extra items
 * follow them, so filling, selecting, reading and painting depend on one layout. Filling works out
 * the whole item list before it touches the widget, while selecting and reading start from what
 * the combo holds at that moment. A combo must therefore be filled for the same list that is later
 * passed to select or read it.
 */
#include "foundation/codelist/_NumCombo.h"

#include "foundation/catalog/_Num.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

constexpr int kStdMessageNoSuchList = 5;
const QString kFacultyList = u"FAK"_s;
const QString kUnknownPrefix = u"??? "_s;

const CachedCodeList* Cached(const QString& list)
{
    // The position of the upper-cased name is also the index into CachedCodeLists, so both
    // containers must keep the same order. A name beyond the end of the records is treated like an
    // unknown one.
    const auto i = CachedCodeListNames.indexOf(list.toUpper());
    if (i < 0 || i >= static_cast<qsizetype>(CachedCodeLists.size()))
        return nullptr;
    return &CachedCodeLists.at(static_cast<std::size_t>(i));
}

QString WholeInstitution() { return QString::fromUtf16(kWholeInstitutionName); }

bool IsInstitutionOfFaculties(const QString& list, const QString& code)
{
    // The test for an empty code keeps it from matching while InstallationCode is itself empty.
    return list.toUpper() == kFacultyList && !code.isEmpty() && code == InstallationCode;
}

QStringList ItemsOf(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

}  // namespace

TCodeComboItems CodeComboItems(const QString& list, const QString& code, bool required)
{
    TCodeComboItems out;
    const CachedCodeList* rec = Cached(list);
    if (!rec)
        return out;
    out.listKnown = true;
    out.items = rec->Names;
    out.selected = code.isEmpty() ? -1 : rec->RowOf(code);
    if (!required) {
        // With three rows the empty item gets index 3 and an unknown code index 4; if a value is
        // required, the unknown code gets index 3.
        out.items << QString();
        if (code.isEmpty() && out.selected < 0)
            out.selected = static_cast<int>(out.items.size()) - 1;
    }
    // This item must be added last, because ComboIndexOfCode looks for an unknown code in the last
    // item only.
    if (!code.isEmpty() && out.selected < 0) {
        out.items << (IsInstitutionOfFaculties(list, code) ? WholeInstitution()
                                                           : kUnknownPrefix + code);
        out.selected = static_cast<int>(out.items.size()) - 1;
    }
    return out;
}

int ComboIndexOfCode(const QString& list, const QString& code, const QStringList& items)
{
    const CachedCodeList* rec = Cached(list);
    if (!rec)
        return -1;
    // The bound on the row covers a combo that holds fewer items than the cached list has rows.
    if (const int row = rec->RowOf(code); row >= 0 && row < items.size())
        return row;
    const int rows = static_cast<int>(rec->Codes.size());
    if (items.size() <= rows)
        return -1;
    if (code.isEmpty())
        return items.at(rows).isEmpty() ? rows : -1;
    if (IsInstitutionOfFaculties(list, code)) {
        // The search starts behind the list's rows, so a row that happens to have the same name is
        // not taken for the extra item.
        const auto i = items.indexOf(WholeInstitution(), rows);
        return static_cast<int>(i);
    }
    return items.constLast() == kUnknownPrefix + code ? static_cast<int>(items.size()) - 1 : -1;
}

QString CodeOfComboText(const QString& list, int index, const QString& itemText)
{
    const CachedCodeList* rec = Cached(list);
    if (index < 0 || !rec)
        return {};
    // Within the rows the text is ignored, so rows with equal names still give their own codes.
    if (index < rec->Codes.size())
        return rec->Codes.at(index);
    if (list.toUpper() == kFacultyList && itemText == WholeInstitution())
        return InstallationCode;
    if (itemText.startsWith(kUnknownPrefix))
        return itemText.mid(4);
    return {};
}

int DropDownRows(bool developer, int screenHeight, int itemHeight)
{
    // A height of zero or less must not reach the division below.
    if (developer || itemHeight <= 0)
        return 20;
    // A screen of 1080 with items of 20 gives 54 - 4 = 50 rows; 768 with items of 40 gives 19 - 4
    // = 15, raised to 20.
    return std::max(screenHeight / itemHeight - 4, 20);
}

int DropDownWidth(int widestItem, int comboWidth, int itemCount, int rows, int scrollBarWidth)
{
    int width = widestItem + 8;
    if (itemCount > rows)
        width += scrollBarWidth;
    // Widest item 190, combo 200, scroll bar 17: 30 items in 20 rows give 215, but 10 items give
    // 198 and so 0.
    return width > comboWidth ? width : 0;
}

QColor CodeItemBackground(bool selectedOrFocused, const QString& validity)
{
    if (selectedOrFocused)
        return kNavy;
    if (validity == u"1")
        return kExpiredGrey;
    if (validity == u"2")
        return kInvalidRed;
    return {};
}

// --- the widgets ------------------------------------------------------------------------------------

void FillCodeCombo(const QString& list, const QString& code, QComboBox* combo, bool required)
{
    if (!combo)
        return;
    const TCodeComboItems filled = CodeComboItems(list, code, required);
    {
        // Clearing and refilling change the current index; the blocker keeps handlers on the
        // combo's signals from seeing these steps and ends with the block.
        const QSignalBlocker quiet(combo);
        combo->clear();
        combo->addItems(filled.items);
        combo->setCurrentIndex(filled.selected);
    }
    if (!filled.listKnown)
        StdMessage(kStdMessageNoSuchList, list.toUpper());
    const QScreen* screen = combo->screen() ? combo->screen() : QApplication::primaryScreen();
    // An empty combo has no row 0 to measure, so the font height stands in.
    const int itemHeight =
        std::max(combo->view()->sizeHintForRow(0), combo->fontMetrics().height());
    combo->setMaxVisibleItems(
        DropDownRows(DeveloperMode, screen ? screen->geometry().height() : 768, itemHeight));
    // This must follow setMaxVisibleItems, since the number of visible rows decides whether room
    // for a scroll bar is added.
    FitComboDropDownWidth(combo);
}

bool SelectCodeInCombo(const QString& list, const QString& code, QComboBox* combo)
{
    if (!combo)
        return false;
    if (CachedCodeListNames.indexOf(list.toUpper()) < 0) {
        StdMessage(kStdMessageNoSuchList, list.toUpper());
        return false;
    }
    const int index = ComboIndexOfCode(list, code, ItemsOf(combo));
    // An index of -1 clears the selection, and unlike the filling this change does send the
    // combo's signals.
    combo->setCurrentIndex(index);
    return index >= 0;
}

QString CodeOfComboItem(const QString& list, QComboBox* combo)
{
    if (!combo)
        return {};
    if (CachedCodeListNames.indexOf(list.toUpper()) < 0) {
        StdMessage(kStdMessageNoSuchList, list.toUpper());
        return {};
    }
    return CodeOfComboText(list, combo->currentIndex(), combo->currentText());
}

void FitComboDropDownWidth(QComboBox* combo)
{
    if (!combo)
        return;
    const QFontMetrics metrics(combo->view()->font());
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
    const int scrollBar = combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int width =
        DropDownWidth(widest, combo->width(), combo->count(), combo->maxVisibleItems(), scrollBar);
    // A width of 0 also removes a minimum left by an earlier, wider filling.
    combo->view()->setMinimumWidth(width);
}

// The combo is the parent, so it deletes the delegate and combo_ stays valid as long as the
// delegate is used there.
TCodeItemDelegate::TCodeItemDelegate(const QString& list, QComboBox* combo)
    : QStyledItemDelegate(combo), list_(list.toUpper()), combo_(combo)
{}

void TCodeItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    const bool selected = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
    const int row = index.row();
    const QString validity = CodeValidity(
        list_, QString(), [this](int i) { return combo_->itemText(i); }, row);
    QColor back = CodeItemBackground(selected, validity);
    if (!back.isValid())
        back = combo_->palette().color(QPalette::Base);
    painter->save();
    painter->fillRect(option.rect, back);
    painter->setPen(selected ? QColor(Qt::white) : combo_->palette().color(QPalette::Text));
    painter->setFont(option.font);
    const QRect text = option.rect.adjusted(1, 1, 0, 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

void InstallCodeItemPainter(const QString& list, QComboBox* combo)
{
    if (!combo)
        return;
    QAbstractItemDelegate* old = combo->itemDelegate();
    auto* painter = new TCodeItemDelegate(list, combo);
    combo->setItemDelegate(painter);
    // Only a painter of this class is disposed of; any other delegate is left to its owner.
    if (qobject_cast<TCodeItemDelegate*>(old))
        old->deleteLater();
}

}  // namespace lumo
