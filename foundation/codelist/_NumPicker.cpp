/*
 * Runs the window in which a row of a code list is chosen, edited or collected, and checks new
 * codes. Free functions hold the rules and build the SQL; TNumPickerController gathers their input
 * from the view and the database and applies the results. PreparePicker sets up the state,
 * FinishPicker hands results back and resets it, and between them each change of the filter or
 * sorting passes through FilterPicker, which reopens one shared query. The chosen code travels in
 * the text of EVybKod, and some state, such as KeyFieldSize and ActivePickerCodeContext, is shared
 * outside the controller.
 */
#include "foundation/codelist/_NumPicker.h"

#include "foundation/catalog/_Num.h"
#include "foundation/codelist/_NumCombo.h"
#include "foundation/forms/_PickerSettings.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/routines/_PROC_db.h"
#include "foundation/routines/_ValidateFields.h"
#include "foundation/session/_InitSession.h"
#include "foundation/signin/_Prava.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/util/_PROC_text.h"
#include "foundation/util/_StrUtil.h"

#include "platform/db/OraQuery.h"

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

const QString kOborList = u"OBOR"_s;
const QString kFacultyList = u"FAK"_s;
const QString kRoomList = u"RN_MISTNOST"_s;
const QString kFacultyColumn = u"FAKULTA"_s;

// Sort key that puts current rows first, expired ones second and invalid ones last. Invalidity is
// tested first, so a row that is both invalid and expired counts as 3.
QString ValidityClassExpression()
{
    return u"CASE WHEN NEPLATNOST is not null THEN 3 WHEN "_s + ExpiredCondition()
           + u" THEN 2 ELSE 1 END"_s;
}

}  // namespace

QString PrefixTooLongText(int keySize, const QString& prefix)
{
    return u"Při pokusu o automatické oprefixování kódu písmenem fakulty byla přesažena max. délka "
           u"položky ("_s
           + QString::number(keySize) + u" znaků). Zkraťte kód nebo ho rovnou "_s
           + u"zadejte s písmenem fakulty ("_s + prefix + u") na začátku."_s;
}

QString FilterWarningText()
{
    return QString::fromUtf16(kFilterWarningStart) + u'"' + QString::fromUtf16(kAllItemsCaption)
           + u'"';
}

// --- the statement -----------------------------------------------------------------------------------

TPickerFilter BuildPickerFilter(const TPickerFilterInput& in)
{
    TPickerFilter out;
    if (!in.facultyCondition.isEmpty()) {
        // Nvl replaces a missing faculty by the bound value itself, so rows that belong to no
        // faculty pass for every faculty. The name occurs twice in the text but is bound once.
        out.conditions << u"Nvl("_s + kFacultyColumn + u", :FAKULTA) = :FAKULTA"_s;
        out.binds << TSqlBind{u"FAKULTA"_s, in.facultyCondition};
    }
    if (in.favourites) {
        // The bracket of the subselect stays open here, because the faculty condition may still be
        // added inside it; it is closed when the condition is stored.
        QString sub = in.keyColumn + u" in (Select NKFKOD from NUMKODFAK where NKFNUM = :NKFNUM"_s;
        out.binds << TSqlBind{u"NKFNUM"_s, in.list};
        if (!in.favouritesFaculty.isEmpty()) {
            sub += u" and NKFFAK = :NKFFAK"_s;
            out.binds << TSqlBind{u"NKFFAK"_s, in.favouritesFaculty};
        }
        out.conditions << sub + u')';
    }
    const QString escape = QString::fromUtf16(kLikeEscape);
    // The code is matched exactly whatever the exact setting says; that setting applies to the
    // name and the further field. Input of blanks alone adds no condition.
    if (!in.codePrefix.trimmed().isEmpty()) {
        out.conditions << in.keyColumn + u" LIKE :ZACKOD"_s + escape;
        out.binds << TSqlBind{u"ZACKOD"_s, LikePattern(in.codePrefix, u'1', true)};
    }
    if (!in.nameWords.trimmed().isEmpty()) {
        out.conditions << SearchColumnExpression(in.nameColumn, in.exact) + u" LIKE :VNAZVU"_s
                              + escape;
        out.binds << TSqlBind{u"VNAZVU"_s, LikePattern(in.nameWords, u'2', in.exact)};
    }
    // A column name cannot be a bind variable and goes into the statement as text, so it must pass
    // IsCodeListIdentifier first. A name that fails drops the whole condition.
    if (!in.furtherField.isEmpty() && IsCodeListIdentifier(in.furtherField)
        && !in.furtherWords.trimmed().isEmpty()) {
        out.conditions << SearchColumnExpression(in.furtherField, in.exact) + u" LIKE :ZACDALSI"_s
                              + escape;
        out.binds << TSqlBind{u"ZACDALSI"_s, LikePattern(in.furtherWords, u'2', in.exact)};
    }
    return out;
}

TPickerStatement BuildPickerStatement(const TPickerStatementInput& in)
{
    TPickerStatement out;
    out.sql << u"Select * from "_s + in.table;
    QStringList conditions = in.filter.conditions;
    out.binds = in.filter.binds;
    if (in.onlyValid)
        // Not expired: no valid-to date, or one not before today (ExpiredCondition's complement,
        // written out because a comparison with NULL is never true).
        conditions << u"NEPLATNOST is Null and (DDO is Null or DDO >= TRUNC(SYSDATE))"_s;
    // The first star splits the restriction: the part before it filters FDOPARAM through a
    // subselect, the part after it filters the list itself. "A=1*B=2" gives a subselect with (A=1)
    // and the condition (B=2), while "*B=2" gives only the latter. Further stars stay in the
    // second part.
    if (in.oborRestriction && in.restriction.contains(u'*')) {
        const QString first = in.restriction.section(u'*', 0, 0).trimmed();
        const QString second = in.restriction.mid(in.restriction.indexOf(u'*') + 1).trimmed();
        if (!first.isEmpty()) {
            QString sub = in.keyColumn + u" in (Select OBOR from FDOPARAM where ("_s + first + u')';
            if (!in.oborFaculty.isEmpty()) {
                sub += u" and Nvl(FAKULTA, :OBORFAK) = :OBORFAK"_s;
                out.binds << TSqlBind{u"OBORFAK"_s, in.oborFaculty};
            }
            conditions << sub + u')';
        }
        if (!second.isEmpty())
            conditions << u'(' + second + u')';
    } else if (!in.restriction.trimmed().isEmpty()) {
        // The brackets keep an "or" inside the restriction from breaking up the conditions joined
        // with "and" around it.
        conditions << u'(' + in.restriction + u')';
    }
    // The first condition opens the where clause and the others continue it, so no clause appears
    // when there are no conditions.
    for (int i = 0; i < conditions.size(); ++i)
        out.sql << (i == 0 ? u" where "_s : u"   and "_s) + conditions.at(i);
    QStringList order;
    for (const QString& c : in.orderColumns)
        if (IsCodeListIdentifier(c))
            order << (in.descending ? c + u" desc"_s : c);
    // Column names that are not identifiers were dropped above; if none is left, the key column
    // still gives a defined order.
    if (order.isEmpty())
        order << in.keyColumn;
    // The validity class leads the order and stays ascending even when the columns run descending,
    // so expired and invalid rows remain at the end.
    out.sql << u" order by "_s + ValidityClassExpression() + u", "_s + order.join(u", "_s);
    return out;
}

QStringList TitleSortColumns(const QString& list, const QString& field)
{
    const QString l = list.toUpper();
    const QString f = field.toUpper();
    // The short name is followed by the full name as a second sort column; a descending sort
    // reverses both.
    if (f == u"ZKRATKA" && (l == u"VYSKOLA" || l == u"VYSKOLA_EXE"))
        return {f, u"NAZEV"_s};
    return {f};
}

// --- the rules ---------------------------------------------------------------------------------------

bool RowExpired(const QDateTime& ddo, const QDate& today)
{
    // The valid-to day itself still counts as valid: a row ending on 31 December expires on 1
    // January. A zero date is treated as no date.
    return ddo.isValid() && !IsZeroDateTime(ddo) && ddo.date() < today;
}

PickerChoice ChoiceOnRow(const QString& code, const QString& openingCode, bool invalid,
                         bool expired)
{
    // The code the window was opened with may be kept although it has become invalid, but if it is
    // expired as well, the question below still comes up.
    if (invalid && code != openingCode)
        return PickerChoice::RefuseInvalid;
    if (expired)
        return PickerChoice::AskExpired;
    return PickerChoice::Accept;
}

// Finds a row for a typed letter by walking from the current one: up to a row that lies before the
// letter, then down to the first that does not. With Adam, Beta, Cyril, Dana, the last row current
// and LetterBefore true for Adam alone, it climbs to 0 and steps down to 1. The texts should be in
// ascending order around the current row. If all rows below lie before the letter, it ends on the
// last row.
int TypeAheadRow(const QStringList& texts, int current, QChar typed)
{
    const int n = static_cast<int>(texts.size());
    if (n == 0)
        return -1;
    // The caller may pass a position outside the rows, for example -1 when there is no current
    // record.
    int i = std::clamp(current, 0, n - 1);
    const auto below = [&](int row) {
        const QString& t = texts.at(row);
        return t.isEmpty() || LetterBefore(t, typed);
    };
    while (i > 0 && !below(i))
        --i;
    while (i < n - 1 && below(i))
        ++i;
    return i;
}

// In the key column the validity colours win over the marks for chosen rows, and invalid wins over
// expired. An invalid QColor stands for no special colour.
QColor PickerCellBackground(const TPickerCell& cell)
{
    if (cell.keyColumn && cell.invalid)
        return kInvalidRed;
    if (cell.keyColumn && cell.expired)
        return kExpiredGrey;
    if (cell.multiSelection)
        return cell.chosen ? QColor(Qt::yellow) : QColor();
    return cell.choiceCode ? QColor(Qt::cyan) : QColor();
}

bool PickerFieldEditable(const QString& field)
{
    // The names are stored in upper case to match the converted field name. SetUpFields uses this
    // list to decide which grid columns accept typing.
    static const QStringList editable{u"NAZEV"_s, u"ANAZEV"_s, u"LATNAZEV"_s,
                                      u"DOD"_s,   u"DDO"_s,    u"NEPLATNOST"_s};
    return editable.contains(field.toUpper());
}

bool IsNewAccreditationCodes(const QString& stupr, const QString& nobor1, const QString& nobor2)
{
    // A NOBOR1 of 9 characters is refused and one of 10 passes; NOBOR2 may be missing, but if
    // present it has to meet the same length.
    return stupr.size() >= 6 && nobor1.size() > 9 && (nobor2.isEmpty() || nobor2.size() > 9);
}

TCopyBoxes OborCopyBoxes(const QString& matka, const QString& stupr, const QString& nobor1,
                         const QString& nobor2, const QString& proStaz, bool ownStay)
{
    // The boxes build on each other: staz and standard both need beh, and beh needs an empty
    // MATKA. A row with a MATKA therefore enables none of them.
    TCopyBoxes boxes;
    boxes.dopln = matka.isEmpty();
    boxes.beh = matka.isEmpty() && !stupr.isEmpty() && !nobor1.isEmpty();
    boxes.staz = boxes.beh && proStaz != u"A" && ownStay;
    boxes.standard = boxes.beh && IsNewAccreditationCodes(stupr, nobor1, nobor2);
    return boxes;
}

bool NewRowButtonVisible(bool editMode, bool choiceMode, const TPrava& rights, const QString& list)
{
    if (!editMode || !choiceMode || !rights.akNum)
        return false;
    if (list.toUpper() != kOborList)
        return true;
    const QString kinds = rights.akDruh4FDOP;
    if (kinds == u"*")
        return true;
    // For OBOR one of these four kinds is enough; a star on its own was accepted above as covering
    // all of them.
    for (const QString& kind : {u"B"_s, u"N"_s, u"M"_s, u"D"_s})
        if (InStarList(kind, kinds))
            return true;
    return false;
}

QString NewCodePrefix(const QString& list, const QString& faculty, bool facultyColumnUsed,
                      const QString& installationCode, QChar facultyLetter)
{
    static const QStringList facultyPrefixed{u"SREZ1"_s, u"SREZ2"_s, u"SREZ3"_s, u"UREZ1"_s,
                                             u"UREZ2"_s, u"UREZ3"_s, u"UREZ4"_s, u"UREZ5"_s};
    const QString l = list.toUpper();
    if (!facultyColumnUsed)
        return {};
    // Installation 11000 prefixes codes in any list that uses the faculty column, while the others
    // do so only in the SREZ and UREZ lists.
    if (installationCode != u"11000" && !facultyPrefixed.contains(l))
        return {};
    // USTAV takes two digits from the faculty code instead of its letter: "11210" gives "21-". It
    // is missing from the list above, so only installation 11000 gets this far.
    if (l == u"USTAV")
        return faculty.size() >= 4 ? faculty.mid(2, 2) + u'-' : QString();
    return facultyLetter.isNull() || facultyLetter == u' ' ? QString() : QString(facultyLetter);
}

// Checks a new code without touching the database and returns it in the form to be stored, with
// the faculty prefix added where needed. If ok is not set, the message says why.
TNewCodeVerdict NewCodeVerdict(const QString& code, const TNewCodeCheck& check)
{
    TNewCodeVerdict v;
    // A named list with key size 0 means that the parameters of the check were not supplied, so
    // the length could not be judged.
    if (!check.list.isEmpty() && check.keySize == 0) {
        v.message = QString::fromUtf16(kCodeCheckWithoutParameters);
        return v;
    }
    if (code.isEmpty()) {
        v.message = QString::fromUtf16(kFillCode);
        return v;
    }
    QString c = code;
    // The prefix is added only where the faculty is not already part of the key, and a code that
    // begins with it is not prefixed twice.
    if (!check.facultyInKey && check.multiFaculty && check.facultyColumnUsed
        && !check.prefix.isEmpty() && !c.startsWith(check.prefix)) {
        c = check.prefix + c;
        // With key size 5 and prefix "P", "ABCD" becomes "PABCD" and fits, while "ABCDE" would
        // need 6 characters and is refused.
        if (check.keySize > 0 && c.size() > check.keySize) {
            v.message = PrefixTooLongText(check.keySize, check.prefix);
            return v;
        }
    }
    v.ok = true;
    v.code = c;
    return v;
}

// Joins several fields of a row with stars for the two lists that need more than the code. The
// order of the fields is the format, so whoever splits the value depends on it. An empty result
// tells SelectionValue to use the plain code.
QString ExtendedSelectionValue(const QString& list,
                               const std::function<QString(const QString&)>& field)
{
    const QString l = list.toUpper();
    QStringList parts;
    if (l == u"AFDOP_S_O") {
        for (const QString& f :
             {u"FAKULTA"_s, u"DRUH"_s, u"FST"_s, u"KOD_OBOR"_s, u"DELKA"_s, u"AFID"_s})
            parts << field(f);
    } else if (l == u"AFDOP_BEZ_O") {
        // The first character of both STUPR values is left out; an empty field stays an empty
        // part, so the positions of the later parts hold.
        parts << field(u"STUPR"_s).mid(1) << field(u"STUPR2"_s).mid(1);
        for (const QString& f : {u"OBOR1"_s, u"OBOR2"_s, u"JAZYK"_s, u"AFID"_s})
            parts << field(f);
    } else {
        return {};
    }
    return parts.join(u'*');
}

TRememberedFilter RememberedFilterToSave(qint64 id, bool remember, const TRememberedFilter& shown)
{
    TRememberedFilter out;
    out.id = id;
    // When nothing is to be remembered, only the id is kept and the other fields have their
    // defaults, so the stored record can be overwritten rather than left as it was.
    if (!remember)
        return out;
    out = shown;
    // The copy above also replaced the id with that of the shown values, which the caller does not
    // set, so it has to be put back.
    out.id = id;
    out.active = true;
    return out;
}

TPickerWidth PickerWidthForColumns(int columnSum, int minWidth, int screenWidth, int left)
{
    TPickerWidth out;
    out.width = FittedFormWidth(screenWidth, minWidth, columnSum);
    out.left = left;
    // The window moves left just as far as needed: on a screen of 1000, a width of 600 at left 500
    // moves to 400. A window wider than the screen starts at 0.
    if (out.left + out.width > screenWidth)
        out.left = std::max(0, screenWidth - out.width);
    return out;
}

// Returns one shared set of editor functions, created on first use. Either function may be unset,
// which is why BEditClick tests each before calling it.
TCodeRecordEditors& CodeRecordEditors()
{
    static TCodeRecordEditors editors;
    return editors;
}

// --- the controller ----------------------------------------------------------------------------------

TNumPickerController::TNumPickerController(TNumPickerView& view, TNumPickerDatabase& db)
    : view_(view), db_(db)
{}

void TNumPickerController::FormCreate()
{
    for (const NumControl c : {NumControl::chbKopieStandard, NumControl::chbKopieBeh,
                               NumControl::chbKopieStaz, NumControl::chbKopieDopln})
        view_.setChecked(c, false);
    view_.setText(NumControl::bNovaJinak, QString::fromUtf16(kNewRowCaption));
    view_.setText(NumControl::LFiltrovanaData, FilterWarningText());
    // The exact comparison is offered only where the search folds accents at all.
    view_.setVisible(NumControl::ChBPresne, NormalizeSearchText(u"Č"_s, false) != u"Č"_s);
    view_.setVisible(NumControl::ChBCelaVS, false);
    view_.setVisible(NumControl::bDalsi, false);
    view_.setVisible(NumControl::bPred, false);
    view_.setVisible(NumControl::bPopTypOmez, false);
    view_.setVisible(NumControl::bNovaJinak, false);
    view_.setVisible(NumControl::BOkPlus, false);
    view_.setVisible(NumControl::EVybKod, false);
    view_.setVisible(NumControl::pnSelectedKod, false);
    view_.setVisible(NumControl::PProhl, false);
    view_.setChecked(NumControl::cbAktivni, true);
    // The view is given the rows once; later filters close and reopen the query instead of handing
    // it over again.
    view_.showRows(&db_.rows());
}

QString TNumPickerController::KeyColumn() const
{
    return CodeListColumns(AktCiselnik_).key.toUpper();
}

QString TNumPickerController::NameColumn() const
{
    return CodeListColumns(AktCiselnik_).name.toUpper();
}

QString TNumPickerController::ChoiceNameField() const
{
    // In the room list the name shown for the choice comes from the short-name column, which need
    // not be the column that NameColumn returns.
    return AktCiselnik_ == kRoomList ? u"ZKRATKA"_s : u"NAZEV"_s;
}

QString TNumPickerController::FacultyOfCombo() const
{
    return view_.comboCode(NumControl::cbFakulta, kFacultyList);
}

qint64 TNumPickerController::SettingsOwner() const
{
    // A developer's window settings are kept under the developer's own id, so they do not
    // overwrite those of the signed-in user. Without such an id the user's is used.
    if (DeveloperMode && !DeveloperPersonId.isEmpty())
        return DeveloperPersonId.toLongLong();
    return UserOident.toLongLong();
}

bool TNumPickerController::OpenPicker(TOpenPickerArgs& args)
{
    // FinishPicker runs after a cancelled window too, because it also stops the timers and lets go
    // of the caller's selection.
    PreparePicker(args);
    const bool ok = view_.showModal();
    FinishPicker(args, ok);
    return ok;
}

// Puts the controller and the view into the state for one opening of the window and loads the
// first rows. The steps build on each other: list and faculty come first, then the settings and
// filter fields that FilterPicker reads, and last the search for the opening code among the loaded
// rows.
void TNumPickerController::PreparePicker(TOpenPickerArgs& args)
{
    // 1
    NewPickerCode.clear();
    AktCiselnik_ = args.list.toUpper();
    rozsirenyVyber_ = args.extendedSelection;
    // A name already in FirstPickerList means that another picker is open. Only the picker that
    // set it clears it in FinishPicker, so a nested one leaves it alone.
    openedFirst_ = FirstPickerList.isEmpty();
    if (openedFirst_)
        FirstPickerList = AktCiselnik_;
    view_.setVisible(NumControl::BEdit, AktCiselnik_ == FirstPickerList);
    choiceMode_ = args.choiceMode;
    editMode_ = args.editMode;
    newAllowed_ = args.newAllowed;
    // The choice of the further field survives when the same list is opened again; for another
    // list FilterPicker fills the combo anew.
    furtherFilled_ = furtherFilled_ && lastFurtherList_ == AktCiselnik_;
    PickerSortColumn.clear();
    sortDescending_ = false;
    view_.setSortTitle({});
    view_.setVisible(NumControl::bLadeni, DeveloperMode);
    today_ = db_.today();
    // 2
    view_.setVisible(NumControl::ChBVsechnyPolozky,
                     args.odklik && !args.restriction.isEmpty() && AktCiselnik_ != u"FISKJ");
    view_.setChecked(NumControl::ChBVsechnyPolozky, false);
    // FISKJ starts with its invalid rows shown when odklik is set, and does not get the check box
    // for all items.
    view_.setChecked(NumControl::ChBNeplatne, args.odklik && AktCiselnik_ == u"FISKJ");
    // 3
    FakProEdit_ = args.faculty.isEmpty() ? CurrentFaculty : args.faculty;
    // A dash as the faculty means none; it must be emptied before the favourites and the faculty
    // combo use the value.
    if (FakProEdit_ == u"-")
        FakProEdit_.clear();
    // 4
    multi_ = args.selection != nullptr;
    // This pointer refers to the caller's own list, which has to live until FinishPicker.
    // Additions and removals are written to it at once, so a cancel does not undo them.
    PickerSelection = args.selection;
    view_.setVisible(NumControl::pnSelectedKod, multi_);
    view_.setItems(NumControl::lbVyber, multi_ ? *args.selection : QStringList());
    // 5
    windowSettingsFound_ = view_.loadWindowSettings(AktCiselnik_, SettingsOwner(), windowOrder_,
                                                    windowWidths_, windowGridWidths_);
    // 6
    LoadColumnMetadata();
    // 7 (the favourites' condition itself is built with each new filter, BuildPickerFilter)
    view_.setVisible(NumControl::ChBOblibene, false);
    // Favourites are offered only when a single code is being chosen. When the database gives no
    // answer, the box stays hidden.
    if (choiceMode_ && !multi_) {
        const QString favouritesFaculty = FakProEdit_ != InstallationCode ? FakProEdit_ : QString();
        const std::optional<bool> any = db_.hasFavourites(AktCiselnik_, favouritesFaculty);
        view_.setVisible(NumControl::ChBOblibene, any.value_or(false));
    }
    // 8
    const bool institutionEdit = editMode_ && CurrentFaculty == InstallationCode;
    // Somebody editing for the whole institution starts without a preselected faculty and so is
    // not limited to one.
    view_.fillCodeCombo(NumControl::cbFakulta, kFacultyList,
                        institutionEdit ? QString() : FakProEdit_, false);
    MaFakx_ = !args.ignoreFacultyColumn && CodeListHasFaculty(AktCiselnik_);
    static const QStringList facultyKeyed{u"ATRIB"_s, u"HOD"_s, u"TRIDA"_s, u"RN_TYP"_s};
    // In these lists the faculty is part of the key, so a new row must have one and its code gets
    // no faculty prefix.
    MaFakPK_ = MaFakx_ && facultyKeyed.contains(AktCiselnik_);
    const bool facultyShown = MultiFaculty && (AktCiselnik_ == kOborList || MaFakx_);
    view_.setVisible(NumControl::cbFakulta, facultyShown);
    view_.setVisible(NumControl::LFak, facultyShown);
    const bool facultyChosen = view_.itemIndex(NumControl::cbFakulta) >= 0;
    // The faculty is locked only if changing it is not allowed, one is already selected and the
    // list is not a shared room list. With nothing selected the combo stays enabled, so that a
    // faculty can still be set.
    view_.setEnabled(NumControl::cbFakulta,
                     !(!args.zmenaFak && facultyChosen && !IsSharedRoomList(AktCiselnik_)));
    // KontrolaNumKodu falls back on this context when it is called without a list.
    ActivePickerCodeContext = {AktCiselnik_, MaFakx_, MaFakPK_};
    // 9
    view_.setVisible(NumControl::PFiltr, choiceMode_);
    view_.setVisible(NumControl::PVyb, choiceMode_);
    view_.setVisible(NumControl::PProhl, !choiceMode_);
    // Typing into the rows is allowed only when the window edits without choosing; the grid gets
    // the same rule so that both agree.
    db_.rows().SetReadOnly(!(editMode_ && !choiceMode_));
    view_.setGridReadOnly(choiceMode_ || !editMode_);
    // 10
    const bool newRows = NewRowButtonVisible(editMode_, choiceMode_, UserRights, AktCiselnik_);
    view_.setVisible(NumControl::bNovy, newRows);
    view_.setEnabled(NumControl::bNovy, newAllowed_);
    const bool obor = AktCiselnik_ == kOborList;
    // For OBOR the box for a standard copy needs three rights at once, while for TSTIP a visible
    // button for new rows is enough.
    view_.setVisible(
        NumControl::chbKopieStandard,
        newRows
            && (AktCiselnik_ == u"TSTIP"
                || (obor && UserRights.akNum && UserRights.akSpravaDat && UserRights.akFdoparam)));
    view_.setHint(NumControl::chbKopieStandard, obor ? QString::fromUtf16(kCopyHintStandard) + u'\n'
                                                           + QString::fromUtf16(kCopyHintOborSuffix)
                                                     : QString::fromUtf16(kCopyHintStandard));
    for (const NumControl c :
         {NumControl::chbKopieBeh, NumControl::chbKopieStaz, NumControl::chbKopieDopln})
        view_.setVisible(c, newRows && obor);
    view_.setHint(NumControl::chbKopieBeh, QString::fromUtf16(kCopyHintBeh));
    view_.setHint(NumControl::chbKopieDopln, QString::fromUtf16(kCopyHintDopln));
    view_.setHint(NumControl::chbKopieStaz, QString::fromUtf16(kCopyHintStaz));
    // 11
    view_.setText(NumControl::EVybKod, args.code.trimmed());
    view_.setText(NumControl::EZacKod, args.codePrefix);
    view_.setText(NumControl::EVNazvu, args.nameFilter);
    view_.setText(NumControl::EZacDalsi, args.further);
    view_.setChecked(NumControl::ChBPresne, args.exact);
    // This code is looked up after loading, and it is also the one invalid code that ChoiceOnRow
    // lets through. In a multiple selection the first entry takes its place.
    PuvodniKod_ = multi_ && !args.selection->isEmpty() ? args.selection->constFirst() : args.code;
    NumWhere_ = args.restriction;
    view_.setEnabled(NumControl::BNic, !args.required);
    // 12
    if (args.sortByCode)
        TypeAheadColumn = 0;
    else
        TypeAheadColumn = CodeExists(AktCiselnik_, PuvodniKod_, FakProEdit_) ? 1 : 0;
    // 13
    LoadRememberedFilter(!args.further.isEmpty());
    // The remembered filter has to be in the fields by now, and the restriction and the type-ahead
    // column must be set, since FilterPicker builds the statement from them.
    FilterPicker(true);
    // 14
    if (LocateCode(PuvodniKod_)) {
        view_.setText(NumControl::EVybNazev, CurrentValue(ChoiceNameField()));
    } else {
        if (db_.rows().Active())
            db_.rows().First();
        // An opening code that is not among the loaded rows is not kept as the choice, so no code
        // is shown that the grid does not contain.
        view_.setText(NumControl::EVybKod, QString());
        view_.setText(NumControl::EVybNazev, QString());
    }
    // 15
    if (!windowSettingsFound_ && !DeveloperMode)
        view_.fitToColumns(view_.columnWidthSum());
    view_.repaintGrid();
}

void TNumPickerController::FinishPicker(TOpenPickerArgs& args, bool ok)
{
    // A timer still pending would otherwise start another query after the window has closed.
    view_.stopTimer(NumTimer::Filtr);
    view_.stopTimer(NumTimer::Edit);
    if (ok) {
        args.code = view_.text(NumControl::EVybKod);
        args.chosenName = view_.text(NumControl::EVybNazev);
    }
    args.exact = view_.checked(NumControl::ChBPresne);
    args.codePrefix = view_.text(NumControl::EZacKod);
    args.nameFilter = view_.text(NumControl::EVNazvu);
    // The caller can put a special word into further to get the selected faculty back instead of
    // the text. The word is compared before the field is overwritten.
    args.further = args.further == QString::fromUtf16(kReturnFacultyWord)
                       ? FacultyOfCombo()
                       : view_.text(NumControl::EZacDalsi);
    // The columns are read from the grid first, so that the values saved next are the current
    // ones.
    SaveColumnSettings();
    view_.saveWindowSettings(AktCiselnik_, SettingsOwner(), windowOrder_, windowWidths_,
                             windowGridWidths_);
    multi_ = false;
    // The list belongs to the caller and may be gone after this call, so the pointer must not be
    // kept.
    PickerSelection = nullptr;
    view_.setVisible(NumControl::pnSelectedKod, false);
    rozsirenyVyber_ = false;
    view_.setCaption(QString::fromUtf16(kPickerCaption));
    if (openedFirst_) {
        FirstPickerList.clear();
        openedFirst_ = false;
    }
    nameSearch_.reset();
}

void TNumPickerController::LoadColumnMetadata()
{
    ClearColumnLists();
    const std::optional<QList<TColumnMetaRow>> rows = db_.columnMetadata(AktCiselnik_);
    // The lists stay empty if there is no metadata or the first row names a POHLED, and the fields
    // then keep their own labels.
    if (!rows || rows->isEmpty() || !rows->constFirst().POHLED.isEmpty())
        return;
    for (const TColumnMetaRow& r : *rows) {
        // These three lists run in parallel: entry i of each belongs to the same column, and
        // SetUpFields finds a label through the position in parSloupce_. Each row must therefore
        // add to all three.
        parNazvy_ << r.PARNAZEV;
        parLabel_ << r.PARLABEL;
        parSloupce_ << r.SLOUPEC.toUpper();
        if (r.TYPSL == u"L")
            TypL_ << r.SLOUPEC;
        // The part before the first dot names the linked list: "USTAV.KOD" gives "USTAV". Without
        // a dot the whole text is the name.
        const QString target = r.ODKAZ.section(u'.', 0, 0);
        // A column counts as linked if it is marked "T" or refers to a known list. The column and
        // its link are added together, so both lists keep the same length.
        if (r.KONTROLA == u"T" || (!target.isEmpty() && IsKnownCodeList(target))) {
            odkazCol_ << r.SLOUPEC;
            odkaz_ << r.ODKAZ.toUpper();
        }
    }
}

void TNumPickerController::ClearColumnLists()
{
    parNazvy_.clear();
    parLabel_.clear();
    parSloupce_.clear();
    TypL_.clear();
    odkaz_.clear();
    odkazCol_.clear();
}

void TNumPickerController::LoadRememberedFilter(bool furtherPassed)
{
    // The value -1 means that no stored filter is known, and SaveRememberedFilter passes it on
    // like that.
    IDFiltrCis_ = -1;
    const std::optional<TRememberedFilter> f = db_.loadRememberedFilter(AktCiselnik_);
    if (!f || f->id < 0)
        return;
    IDFiltrCis_ = f->id;
    // A further filter given by the caller switches the remembered one off, so that the caller's
    // values stay in the fields. The id is kept all the same, so a later save refers to the same
    // record.
    view_.setChecked(NumControl::cbAktivni, f->active && !furtherPassed);
    if (!view_.checked(NumControl::cbAktivni))
        return;
    view_.setText(NumControl::EZacKod, f->kod);
    view_.setText(NumControl::EVNazvu, f->nazev);
    view_.setText(NumControl::EZacDalsi, f->polozka3);
    view_.setChecked(NumControl::ChBPresne, f->presnaShoda);
    view_.setChecked(NumControl::ChBOblibene, f->nejpouzivanejsi);
    view_.setChecked(NumControl::ChBVsechnyPolozky, f->vsechny);
    // For FISKJ at installation 22000 the setting made by PreparePicker is kept instead of the
    // stored one.
    if (!(AktCiselnik_ == u"FISKJ" && InstallationCode == u"22000"))
        view_.setChecked(NumControl::ChBNeplatne, f->neplatneZaznamy);
}

void TNumPickerController::SaveRememberedFilter()
{
    const bool remember = view_.checked(NumControl::cbAktivni);
    TRememberedFilter shown;
    shown.kod = view_.text(NumControl::EZacKod);
    shown.nazev = view_.text(NumControl::EVNazvu);
    shown.polozka3 = view_.text(NumControl::EZacDalsi);
    shown.presnaShoda = view_.checked(NumControl::ChBPresne);
    shown.neplatneZaznamy = view_.checked(NumControl::ChBNeplatne);
    shown.nejpouzivanejsi = view_.checked(NumControl::ChBOblibene);
    shown.vsechny = view_.checked(NumControl::ChBVsechnyPolozky);
    const TRememberedFilter save = RememberedFilterToSave(IDFiltrCis_, remember, shown);
    // The texts were read above, so clearing them here does not affect the record to be saved.
    if (!remember) {
        view_.setText(NumControl::EZacKod, QString());
        view_.setText(NumControl::EVNazvu, QString());
        view_.setText(NumControl::EZacDalsi, QString());
    }
    const qint64 id = db_.saveRememberedFilter(AktCiselnik_, save);
    // A negative answer leaves the known id as it was; otherwise a record saved for the first time
    // gets its id here.
    if (id >= 0)
        IDFiltrCis_ = id;
}

void TNumPickerController::SaveColumnSettings()
{
    // The grid has columns only while the query is open. Without this test a failed query would
    // replace the remembered widths with those of an empty grid.
    if (db_.rows().Active() && db_.rows().FieldCount() > 0)
        view_.gridSettings(windowOrder_, windowWidths_, windowGridWidths_);
}

// Closes the rows, builds the statement and opens them again. With newFilter the conditions are
// read from the fields; without it the last ones in PoslVyber_ are reused, so that sorting or a
// saved row does not pick up half-typed input. A startCode sets the cursor after loading.
void TNumPickerController::FilterPicker(bool newFilter, const QString& startCode)
{
    ora::TOraQuery& q = db_.rows();
    // 1
    SaveColumnSettings();
    // SaveColumnSettings has to run before this, because it skips a query that is closed.
    q.Close();
    // 2
    const QString table = CodeListTable(AktCiselnik_);
    // Each early return from here on leaves the query closed, so the other methods test Active
    // before they use the rows.
    if (table.isEmpty()) {
        StdMessage(5, AktCiselnik_);
        return;
    }
    const std::optional<QList<TFieldDefinition>> fields = db_.fieldDefinitions(table);
    if (!fields)
        return;
    // The size of the first field is taken as the length of the key, and KontrolaNumKodu relies on
    // it when it is called without a list.
    KeyFieldSize = fields->isEmpty() ? 0 : fields->constFirst().size;
    // 3
    if (!furtherFilled_) {
        // The combo is filled once per list, because filling it with each filter would set the
        // user's choice back to the first field.
        static const QStringList skipped{u"KOD"_s, u"NAZEV"_s, u"FAKULTA"_s,
                                         u"DOD"_s, u"DDO"_s,   u"NEPLATNOST"_s};
        QStringList further;
        for (const TFieldDefinition& f : *fields)
            if (!skipped.contains(f.name))
                further << f.name;
        view_.setItems(NumControl::cbDalsiPole, further);
        const bool any = !further.isEmpty();
        for (const NumControl c : {NumControl::cbDalsiPole, NumControl::EZacDalsi,
                                   NumControl::LDalsiPole, NumControl::LDalsiPole2})
            view_.setVisible(c, any);
        if (any)
            view_.setItemIndex(NumControl::cbDalsiPole, 0);
        furtherFilled_ = true;
        lastFurtherList_ = AktCiselnik_;
    }
    // 4
    const QString faculty = FacultyOfCombo();
    if (newFilter) {
        TPickerFilterInput in;
        in.keyColumn = KeyColumn();
        in.nameColumn = NameColumn();
        in.list = AktCiselnik_;
        if (MultiFaculty && MaFakx_ && !faculty.isEmpty())
            in.facultyCondition = faculty;
        in.favourites =
            view_.visible(NumControl::ChBOblibene) && view_.checked(NumControl::ChBOblibene);
        // The institution's own code sets no faculty limit, so favourites of all faculties count.
        in.favouritesFaculty = faculty != InstallationCode ? faculty : QString();
        in.codePrefix = view_.text(NumControl::EZacKod);
        in.nameWords = view_.text(NumControl::EVNazvu);
        const int furtherIndex = view_.itemIndex(NumControl::cbDalsiPole);
        const QStringList furtherItems = view_.items(NumControl::cbDalsiPole);
        // A hidden combo or an index outside its items leaves the field empty, and
        // BuildPickerFilter then skips the further condition.
        if (view_.visible(NumControl::cbDalsiPole) && furtherIndex >= 0
            && furtherIndex < furtherItems.size())
            in.furtherField = furtherItems.at(furtherIndex);
        in.furtherWords = view_.text(NumControl::EZacDalsi);
        in.exact = view_.checked(NumControl::ChBPresne);
        PoslVyber_ = BuildPickerFilter(in);
    }
    // 5
    TPickerStatementInput st;
    st.table = table;
    st.keyColumn = KeyColumn();
    st.nameColumn = NameColumn();
    st.filter = PoslVyber_;
    const bool allItems = view_.visible(NumControl::ChBVsechnyPolozky)
                          && view_.checked(NumControl::ChBVsechnyPolozky);
    // Showing all items drops the caller's restriction along with the warning about it. Otherwise
    // the warning appears exactly when the check box is offered, so the user can see how to lift
    // the restriction.
    if (allItems) {
        view_.setVisible(NumControl::LFiltrovanaData, false);
    } else {
        st.restriction = NumWhere_;
        view_.setVisible(NumControl::LFiltrovanaData, view_.visible(NumControl::ChBVsechnyPolozky));
    }
    // Only when choosing from OBOR is a star in the restriction read as a separator; in other
    // cases the text goes into the statement whole.
    st.oborRestriction = AktCiselnik_ == kOborList && choiceMode_;
    st.oborFaculty = faculty != InstallationCode ? faculty : QString();
    // 6
    st.onlyValid = choiceMode_ && !view_.checked(NumControl::ChBNeplatne);
    // 7
    if (titleSort_ && !PickerSortColumn.isEmpty()) {
        st.orderColumns = TitleSortColumns(AktCiselnik_, PickerSortColumn);
        st.descending = sortDescending_;
    } else {
        // Without a fresh click on a title the order follows the type-ahead column, because typing
        // a letter searches that same column.
        st.orderColumns = {TypeAheadColumn == 1 ? NameColumn() : KeyColumn()};
        PickerSortColumn.clear();
        sortDescending_ = false;
        view_.setSortTitle({});
    }
    // The flag holds for one run: TitleClick sets it, and the next ordinary filter returns to the
    // default order.
    titleSort_ = false;
    lastStatement_ = BuildPickerStatement(st);
    // 8
    if (!db_.openRows(lastStatement_, AktCiselnik_))
        return;
    // 9
    SetUpFields();
    // The search has to wait until the query is open; an empty code leaves the cursor where
    // opening put it.
    if (!startCode.isEmpty())
        LocateCode(startCode);
    // 10
    EnableCopyBoxes();
    // 11
    if (!view_.filterHasFocus())
        view_.focusGrid();
    view_.repaintGrid();
}

// Prepares the fields after each opening: what may be edited, widths, labels and order. Stored
// window settings take precedence, and the field's own width serves where none are found. The
// widths in pixels for the grid are collected in a star list that begins with a star.
void TNumPickerController::SetUpFields()
{
    ora::TOraQuery& q = db_.rows();
    widthNotes_.clear();
    const QString key = KeyColumn();
    QString gridWidths = u"*"_s;
    for (int i = 0; i < q.FieldCount(); ++i) {
        ora::TOraField& f = q.Fields(i);
        const QString name = f.FieldName().toUpper();
        // The key stays read-only even if its name is among the editable ones.
        f.SetReadOnly(name == key || !PickerFieldEditable(name));
        int gridWidth = 0;
        int width = windowSettingsFound_ ? StarListValue(name, windowOrder_, windowWidths_,
                                                         windowGridWidths_, gridWidth)
                                         : 0;
        // Without a stored width the field's own is used, up to 25 characters for the key and 50
        // for others: a name of size 200 gets 50.
        if (width <= 0)
            width =
                std::min(f.DisplayWidth() > 0 ? f.DisplayWidth() : f.Size(), name == key ? 25 : 50);
        const bool memo =
            f.GetDataType() == ora::DataType::Clob || f.GetDataType() == ora::DataType::Blob;
        // Large object fields, missing widths and grid widths above 500 fall back to 30
        // characters, so one column cannot take up the whole grid. Each such case is noted in
        // widthNotes_.
        if (memo || width <= 0 || gridWidth > 500) {
            widthNotes_ << name + u": "_s + QString::number(width) + u" -> 30"_s;
            width = 30;
            gridWidth = 0;
        }
        f.SetDisplayWidth(width);
        // A column without a name in the metadata keeps the label it already has.
        if (const auto m = parSloupce_.indexOf(name); m >= 0 && !parNazvy_.at(m).isEmpty())
            f.SetDisplayLabel(parNazvy_.at(m));
        if (AktCiselnik_ == kOborList && name == u"NOVY_SP")
            f.SetVisible(FakProEdit_ == u"11210");
        // Hidden fields are left out, so the list has one entry for each visible column.
        if (f.Visible())
            gridWidths += QString::number(gridWidth) + u'*';
    }
    if (windowSettingsFound_)
        ApplyFieldOrder(q, windowOrder_);
    view_.rowsOpened(windowSettingsFound_ ? gridWidths : QString());
}

void TNumPickerController::EnableCopyBoxes()
{
    ora::TOraQuery& q = db_.rows();
    const bool rows = q.Active() && !q.IsEmpty();
    const NumControl boxes[] = {NumControl::chbKopieStandard, NumControl::chbKopieBeh,
                                NumControl::chbKopieStaz, NumControl::chbKopieDopln};
    // Without rows there is nothing to copy, so the ticks go too. With rows a tick on a disabled
    // box may remain, which is why BEditClick also asks whether the box is enabled.
    if (!rows) {
        for (const NumControl c : boxes)
            view_.setChecked(c, false);
    }
    if (AktCiselnik_ != kOborList) {
        view_.setEnabled(NumControl::chbKopieStandard, rows);
        return;
    }
    const TCopyBoxes b = rows ? OborCopyBoxes(CurrentValue(u"MATKA"_s), CurrentValue(u"STUPR"_s),
                                              CurrentValue(u"NOBOR1"_s), CurrentValue(u"NOBOR2"_s),
                                              CurrentValue(u"PRO_STAZ"_s), OwnStayFields)
                              : TCopyBoxes{};
    view_.setEnabled(NumControl::chbKopieStandard, b.standard);
    view_.setEnabled(NumControl::chbKopieBeh, b.beh);
    view_.setEnabled(NumControl::chbKopieStaz, b.staz);
    view_.setEnabled(NumControl::chbKopieDopln, b.dopln);
}

// Gives an empty text for a closed query, an empty one and a field the list does not have, so
// callers can ask for columns that exist only in some lists.
QString TNumPickerController::CurrentValue(const QString& field) const
{
    ora::TOraQuery& q = db_.rows();
    if (!q.Active() || q.IsEmpty())
        return {};
    const ora::TOraField* f = q.FindField(field);
    return f ? f->AsString() : QString();
}

bool TNumPickerController::CurrentInvalid() const
{
    // Any text in the column makes the row invalid; the letter itself does not matter here.
    return !CurrentValue(u"NEPLATNOST"_s).isEmpty();
}

bool TNumPickerController::CurrentExpired() const
{
    ora::TOraQuery& q = db_.rows();
    if (!q.Active() || q.IsEmpty())
        return false;
    const ora::TOraField* f = q.FindField(u"DDO"_s);
    // The date is compared with the day read when the window was opened, so the answer does not
    // change if midnight passes meanwhile.
    return f && !f->IsNull() && RowExpired(f->AsDateTime(), today_);
}

bool TNumPickerController::LocateCode(const QString& code)
{
    ora::TOraQuery& q = db_.rows();
    if (code.isEmpty() || !q.Active() || q.IsEmpty())
        return false;
    return q.Locate(KeyColumn(), code);
}

void TNumPickerController::FilterChanged()
{
    // Each change starts the wait anew, so a query runs after a pause in typing and not for each
    // letter. While the window is hidden, filling its fields starts nothing.
    if (view_.isShown())
        view_.restartTimer(NumTimer::Filtr);
}

void TNumPickerController::TimerFiltrTimer()
{
    // The timer is stopped first, so one pause leads to one query.
    view_.stopTimer(NumTimer::Filtr);
    FilterPicker(true);
}

void TNumPickerController::StartNameSearch(const QString& text, NameSearch search)
{
    // A newer text and search replace those still waiting, and the restarted timer means that only
    // the last ones are carried out.
    nameSearchText_ = text;
    nameSearch_ = std::move(search);
    view_.restartTimer(NumTimer::Edit);
}

std::optional<TNumPickerController::NameSearch> TNumPickerController::TimerEditTimer()
{
    view_.stopTimer(NumTimer::Edit);
    if (!nameSearch_)
        return std::nullopt;
    // The search is taken out and cleared before it is returned, so a second tick finds nothing
    // and cannot run it again.
    NameSearch search = std::move(*nameSearch_);
    nameSearch_.reset();
    search.text = nameSearchText_;
    view_.restartTimer(NumTimer::Filtr);
    return search;
}

void TNumPickerController::BOkClick()
{
    ora::TOraQuery& q = db_.rows();
    // With no rows, OK still closes the window as confirmed and returns an empty code.
    if (!q.Active() || q.IsEmpty()) {
        view_.setText(NumControl::EVybKod, QString());
        view_.setText(NumControl::EVybNazev, QString());
        view_.closeWith(true);
        return;
    }
    const QString code = CurrentValue(KeyColumn());
    switch (ChoiceOnRow(code, PuvodniKod_, CurrentInvalid(), CurrentExpired())) {
    case PickerChoice::RefuseInvalid:
        ShowMessageBox(QString::fromUtf16(kInvalidRowChosen));
        return;  // the window stays open
    case PickerChoice::AskExpired:
        // Answering no returns to the open window with the previous choice unchanged.
        if (!AskYesNo(QString::fromUtf16(kExpiredRowChosen), true))
            return;
        break;
    case PickerChoice::Accept:
        break;
    }
    // The texts must be set before closing, since FinishPicker reads the result from them.
    view_.setText(NumControl::EVybKod, code);
    view_.setText(NumControl::EVybNazev, CurrentValue(ChoiceNameField()));
    view_.closeWith(true);
}

// Choosing nothing is a confirmed result: the window closes as accepted, so the caller's code is
// emptied. BCancelClick leaves it as it was.
void TNumPickerController::BNicClick()
{
    view_.setText(NumControl::EVybKod, QString());
    view_.setText(NumControl::EVybNazev, QString());
    view_.closeWith(true);
}

void TNumPickerController::BCancelClick() { view_.closeWith(false); }

void TNumPickerController::EVybNazevClick()
{
    const QString code = view_.text(NumControl::EVybKod);
    if (code.isEmpty())
        return;
    if (LocateCode(code))
        return;
    ora::TOraQuery& q = db_.rows();
    if (!q.Active())
        return;
    const ora::TOraField* key = q.FindField(KeyColumn());
    if (!key)
        return;
    // If Locate does not find the code, the rows are compared one by one as text, and the loop
    // stops with the cursor on the match.
    for (q.First(); !q.Eof(); q.Next())
        if (key->AsString() == code)
            return;
}

void TNumPickerController::GridDblClick()
{
    // A multiple selection comes first, because there a double click must not close the window.
    if (MultiSelection())
        ToggleCurrentInSelection();
    else if (choiceMode_)
        BOkClick();
}

bool TNumPickerController::GridKeyPress(QChar key)
{
    // Control characters such as Tab, Enter and Backspace, and Escape with code 27, are left to
    // the grid and the window.
    if (key.unicode() < 20 || key.unicode() == 27)
        return false;
    if (MultiSelection() && key == u' ') {
        ToggleCurrentInSelection();
        return true;
    }
    ora::TOraQuery& q = db_.rows();
    if (!q.Active() || q.IsEmpty())
        return false;
    const QString field = TypeAheadColumn == 1 ? NameColumn() : KeyColumn();
    const ora::TOraField* f = q.FindField(field);
    if (!f)
        return false;
    // Record numbers start at 1 and the texts at 0, hence one less going in and one more coming
    // out.
    const int target = TypeAheadRow(view_.fieldTexts(field), q.RecNo() - 1, key);
    if (target >= 0)
        q.SetRecNo(target + 1);
    return true;
}

void TNumPickerController::TitleClick(const QString& field)
{
    ora::TOraQuery& q = db_.rows();
    const QString name = field.toUpper();
    if (!q.Active() || !q.FindField(name))
        return;
    // A second click on the same title reverses the direction; a different title starts ascending.
    sortDescending_ = PickerSortColumn == name ? !sortDescending_ : false;
    PickerSortColumn = name;
    titleSort_ = true;
    // The code has to be read before FilterPicker closes the rows, and it brings the cursor back
    // to the same record in the new order.
    const QString current = CurrentValue(KeyColumn());
    FilterPicker(false, current);
    view_.setSortTitle(name);
}

void TNumPickerController::RowMoved()
{
    // In other lists the copy box depends only on whether there are rows, so moving between them
    // changes nothing.
    if (AktCiselnik_ == kOborList)
        EnableCopyBoxes();
}

bool TNumPickerController::FormCloseQuery()
{
    ora::TOraQuery& q = db_.rows();
    // An unfinished edit is posted before closing. If RowsBeforePost or the database refuses it,
    // the message is shown and the window stays open with the row still being edited.
    if (q.State() == ora::DataSetState::Edit || q.State() == ora::DataSetState::Insert) {
        try {
            q.Post();
        } catch (const std::exception& e) {
            ShowMessageBox(QString::fromUtf8(e.what()));
            return false;
        }
    }
    // This comes after the post, so a refused close does not touch the remembered filter.
    SaveRememberedFilter();
    return true;
}

void TNumPickerController::RowsBeforePost()
{
    // A refusal is the post's error: whoever posts reports it, and the row stays edited.
    ora::TOraQuery& q = db_.rows();
    if (MaFakPK_ && CurrentValue(kFacultyColumn).trimmed().isEmpty())
        throw std::runtime_error(QString::fromUtf16(kFillFaculty).toStdString());
    if (CurrentValue(NameColumn()).trimmed().isEmpty())
        throw std::runtime_error(QString::fromUtf16(kFillName).toStdString());
    // Only a new row has its code checked, since the key of an existing row is read-only in the
    // grid.
    if (q.State() == ora::DataSetState::Insert) {
        const QString typed = CurrentValue(KeyColumn()).trimmed().toUpper();
        // KontrolaNumKodu empties its argument when it refuses, so a copy is passed and the typed
        // text is kept for the message.
        QString code = typed;
        if (!KontrolaNumKodu(code, FacultyOfCombo(), AktCiselnik_, KeyFieldSize, MaFakx_, MaFakPK_))
            throw std::runtime_error(
                (QString::fromUtf16(kCodeLabel) + u": "_s + typed).toStdString());
        // The checked code may have gained the faculty prefix, so it has to be written back to the
        // row.
        q.FieldByName(KeyColumn()).SetAsString(code);
    }
    TrimFields(q);
}

// Works from the values passed in and not from the current row, because the grid paints other rows
// as well. In a multiple selection the list of chosen codes decides, otherwise the text of
// EVybKod.
QColor TNumPickerController::CellBackground(bool keyColumn, const QString& code,
                                            const QString& neplatnost, const QDateTime& ddo) const
{
    TPickerCell cell;
    cell.keyColumn = keyColumn;
    cell.invalid = !neplatnost.isEmpty();
    cell.expired = RowExpired(ddo, today_);
    cell.multiSelection = MultiSelection();
    if (cell.multiSelection)
        cell.chosen = view_.items(NumControl::lbVyber).contains(code);
    else
        cell.choiceCode = !code.isEmpty() && code == view_.text(NumControl::EVybKod);
    return PickerCellBackground(cell);
}

// Opens the editor for the current row or for a new one. It works out whether inserting is
// allowed, fills a request with the list's metadata, calls the registered editor and reloads the
// rows if a code comes back.
void TNumPickerController::BEditClick(bool newRow)
{
    ora::TOraQuery& q = db_.rows();
    const bool rows = q.Active() && !q.IsEmpty();
    // New rows of OBOR are not made from this window.
    if (newRow && AktCiselnik_ == kOborList)
        return;
    if (!rows && !newRow)
        return;
    // 1
    const QString faculty =
        MaFakx_ ? (newRow ? FakProEdit_ : CurrentValue(kFacultyColumn)) : QString();
    // 2
    const bool newButton = view_.visible(NumControl::bNovy);
    bool insertAllowed = newButton;
    if (AktCiselnik_ == u"PRTYP") {
        // For an existing row of PRTYP, inserting also needs a KOD that differs from KMEN and a
        // type without attachments.
        insertAllowed = newButton
                        && (newRow
                            || (CurrentValue(u"KOD"_s) != CurrentValue(u"KMEN"_s)
                                && !db_.requestTypeHasAttachments(CurrentValue(u"KOD"_s))));
    } else if (AktCiselnik_ == kFacultyList) {
        // In the list of faculties only the institution or the faculty that the row belongs to may
        // insert. For a new row a refusal ends here with a message; an existing one still opens,
        // with inserting switched off.
        insertAllowed =
            newButton
            && (CurrentFaculty == InstallationCode || CurrentValue(u"KOD"_s) == CurrentFaculty);
        if (newRow && !insertAllowed) {
            ShowMessageBox(QString::fromUtf16(kCannotAddRow));
            return;
        }
    }
    // 3
    TCodeRecordRequest r;
    r.list = AktCiselnik_;
    r.faculty = faculty;
    r.editFaculty = FakProEdit_;
    r.code = newRow ? QString() : CurrentValue(KeyColumn());
    r.parLabel = parLabel_;
    r.parSloupce = parSloupce_;
    r.parNazvy = parNazvy_;
    r.odkazCol = odkazCol_;
    r.odkaz = odkaz_;
    r.typL = TypL_;
    r.facultyInKey = MaFakPK_;
    r.insertAllowed = insertAllowed;
    r.isNew = newRow;
    if (newRow) {
        const bool obor = AktCiselnik_ == kOborList;
        // A tick counts only on a box that is visible and enabled, since ticks can remain on boxes
        // that no longer apply to the current row.
        const auto ticked = [this](NumControl c) {
            return view_.checked(c) && view_.enabled(c) && view_.visible(c);
        };
        if (ticked(NumControl::chbKopieStandard) && (AktCiselnik_ == u"TSTIP" || obor))
            r.copyKind = u"ST"_s;
        else if (obor && ticked(NumControl::chbKopieBeh))
            r.copyKind = u"BEH"_s;
        else if (obor && ticked(NumControl::chbKopieStaz))
            r.copyKind = u"PRO_STAZ"_s;
        else if (obor && ticked(NumControl::chbKopieDopln))
            r.copyKind = u"PRO_DOPLN"_s;
        // The request points to the open query and does not copy the row. The editor must finish
        // with it before it returns, because the rows are reloaded afterwards.
        if (!r.copyKind.isEmpty() && rows)
            r.copySource = &q;
    }
    JakyNumProhl_ = AktCiselnik_;
    const TCodeRecordEditors& editors = CodeRecordEditors();
    // The value -1 stands for no result, and it stays so if no suitable editor is registered.
    QString result = u"-1"_s;
    if (newRow && AktCiselnik_ == u"SELKLIC") {
        if (editors.create)
            result = editors.create(r);
    } else if (editors.edit) {
        result = editors.edit(r);
    }
    // 4
    if (result != u"-1" && !result.isEmpty()) {
        // The rows are loaded again with the same conditions, so the change shows up and the
        // cursor moves to the returned code if they let it through.
        NewPickerCode = result;
        FilterPicker(false, result);
    }
}

QString TNumPickerController::SelectionValue() const
{
    if (rozsirenyVyber_) {
        const QString v = ExtendedSelectionValue(
            AktCiselnik_, [this](const QString& f) { return CurrentValue(f); });
        // Lists without an extended format give an empty text and fall through to the plain code.
        if (!v.isEmpty())
            return v;
    }
    return CurrentValue(KeyColumn());
}

// Adds one entry to both lists: the code to the list box and the value to the caller's list.
// Duplicates are recognised by the code, because the value may be a longer joined text. Both get
// their entry at the end, which keeps equal positions together.
void TNumPickerController::AddToSelection(const QString& code, const QString& value)
{
    QStringList chosen = view_.items(NumControl::lbVyber);
    if (code.isEmpty() || chosen.contains(code))
        return;
    chosen << code;
    view_.setItems(NumControl::lbVyber, chosen);
    if (PickerSelection)
        *PickerSelection << value;
}

void TNumPickerController::AddCurrentToSelection()
{
    if (!MultiSelection())
        return;
    AddToSelection(CurrentValue(KeyColumn()), SelectionValue());
    view_.repaintGrid();
}

void TNumPickerController::RemoveFromSelection()
{
    if (!MultiSelection())
        return;
    QStringList chosen = view_.items(NumControl::lbVyber);
    const int index = view_.itemIndex(NumControl::lbVyber);
    if (index < 0 || index >= chosen.size())
        return;
    chosen.removeAt(index);
    // Entries are matched by position and not by text, as the two lists may hold different texts
    // for one row.
    if (PickerSelection && index < PickerSelection->size())
        PickerSelection->removeAt(index);
    view_.setItems(NumControl::lbVyber, chosen);
    view_.repaintGrid();
}

void TNumPickerController::AddAllToSelection()
{
    ora::TOraQuery& q = db_.rows();
    if (!MultiSelection() || !q.Active())
        return;
    // The walk moves the cursor, since CurrentValue reads the current row, so the starting place
    // is remembered and restored.
    const ora::TBookmark here = q.GetBookmark();
    for (q.First(); !q.Eof(); q.Next())
        AddToSelection(CurrentValue(KeyColumn()), SelectionValue());
    q.GotoBookmark(here);
    view_.repaintGrid();
}

void TNumPickerController::ClearSelection()
{
    if (!MultiSelection())
        return;
    view_.setItems(NumControl::lbVyber, {});
    if (PickerSelection)
        PickerSelection->clear();
    view_.repaintGrid();
}

void TNumPickerController::ToggleCurrentInSelection()
{
    if (!MultiSelection())
        return;
    const QString code = CurrentValue(KeyColumn());
    const QStringList chosen = view_.items(NumControl::lbVyber);
    if (const auto i = chosen.indexOf(code); i >= 0) {
        // RemoveFromSelection removes the item selected in the list box, so the code's item has to
        // be selected first.
        view_.setItemIndex(NumControl::lbVyber, static_cast<int>(i));
        RemoveFromSelection();
    } else {
        AddCurrentToSelection();
    }
}

// Moves to the next or previous row whose code has been chosen, going round past the end of the
// list. If there is no other such row, the cursor returns to where it started.
void TNumPickerController::JumpToChosen(bool forward)
{
    ora::TOraQuery& q = db_.rows();
    if (!q.Active() || q.IsEmpty())
        return;
    const QStringList chosen = view_.items(NumControl::lbVyber);
    const int n = q.RecordCount();
    const int start = q.RecNo();
    const ora::TOraField* key = q.FindField(KeyColumn());
    if (!key)
        return;
    for (int step = 1; step < n; ++step) {
        // The remainder of a negative number is negative in C++, so n is added before the second
        // one. From row 1 of 5, one step back gives -1, then 4, and so row 5.
        const int row = ((start - 1 + (forward ? step : -step)) % n + n) % n + 1;
        q.SetRecNo(row);
        if (chosen.contains(key->AsString()))
            return;
    }
    q.SetRecNo(start);
}

// --- KontrolaNumKodu ---------------------------------------------------------------------------------

bool KontrolaNumKodu(QString& novyKod, const QString& fak, const QString& aktCis0, int fdelka0,
                     bool maFakX0, bool maFakPK0)
{
    // The checks run from cheap to costly: parameters, form of the code, characters, and last the
    // query for an existing row. The caller's code changes in every case: to the final form on
    // success, to empty on refusal.
    TNewCodeCheck check;
    // A named list brings its own parameters with it. With an empty name they come from the picker
    // opened last, so that has to be prepared beforehand.
    if (!aktCis0.isEmpty()) {
        check.list = aktCis0.toUpper();
        check.keySize = fdelka0;
        check.facultyColumnUsed = maFakX0;
        check.facultyInKey = maFakPK0;
    } else {
        check.list = ActivePickerCodeContext.list;
        check.keySize = KeyFieldSize;
        check.facultyColumnUsed = ActivePickerCodeContext.facultyColumnUsed;
        check.facultyInKey = ActivePickerCodeContext.facultyInKey;
    }
    check.multiFaculty = MultiFaculty;
    const TParamsF* params = FacultyParams(fak);
    // If the faculty has no parameters, a null letter is passed, which leads to no prefix except
    // in USTAV, where the faculty code itself is used.
    check.prefix = NewCodePrefix(check.list, fak, check.facultyColumnUsed, InstallationCode,
                                 params ? params->pmCharFak : QChar());
    // Every refusal goes through here, so the code is emptied each time. An empty message refuses
    // without showing a box.
    const auto refuse = [&](const QString& message) {
        if (!message.isEmpty())
            ShowMessageBox(message);
        novyKod.clear();
        return false;
    };
    if (check.list.isEmpty())
        return refuse(QString::fromUtf16(kCodeCheckWithoutParameters));
    const TNewCodeVerdict verdict = NewCodeVerdict(novyKod, check);
    if (!verdict.ok)
        return refuse(verdict.message);
    // The characters are checked in the prefixed code, since that is the form to be stored.
    if (!CheckNameCharacters(true, verdict.code, QString::fromUtf16(kCodeLabel), kCodeCharacters,
                             QString::fromUtf16(kCodeExtraCharacters)))
        return refuse({});
    // The faculty takes part in the search according to whether it belongs to the key. No answer
    // from the database counts as a refusal, because the code cannot then be known to be free.
    const std::optional<bool> taken =
        CodeRowExists(check.list, verdict.code, fak, check.facultyInKey);
    if (!taken)
        return refuse({});
    if (*taken)
        return refuse(QString::fromUtf16(kCodeTaken));
    novyKod = verdict.code;
    return true;
}

}  // namespace lumo
