/*
 * Runs the subject picker's logic apart from the window and the database: the chosen list, the
 * list's statement, and the controller that reacts to the user's actions. A choice goes through
 * Open, the modal window and Finish; in between, the handlers read the controls through the view
 * and the current row through the database part. BVyberClick is the centre: it turns the controls
 * into a filter, the filter into a bound statement, and reopens the list, so handlers that change
 * rows or filters end in it. The chosen subjects live in chosen_ as fixed-width text lines, which
 * ShowChosen copies to the window after a change and Finish cuts apart again for the caller.
 */
#include "forms/subjects/_gpredm.h"

#include "forms/subjects/_SubjectCodeLists.h"
#include "forms/subjects/_epredm.h"

#include "foundation/catalog/_FlistTB.h"
#include "foundation/params/_params.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/signin/_Prava.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/util/_PROC_text.h"
#include "foundation/util/_StrUtil.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumo {

QString SubjectInUseText(const QString& code, int count)
{
    return u"Předmět "_s + code + u" nelze zrušit, protože je použit "_s + QString::number(count)
           + u" krát ve zkouškách"_s;
}

std::optional<QColor> PickerCellBackground(bool codeColumn, bool chosen, const QString& teaching)
{
    // Tested before the teaching state, so the code of a chosen subject stays aqua even when it is
    // not taught or cancelled. The code cell of a subject that is not chosen falls through and
    // takes the state's colour like the rest of the row.
    if (codeColumn && chosen)
        return QColor(kChosenCodeColor);
    if (teaching == u"N"_s)
        return QColor(kNotTaughtColor);
    if (teaching == u"Z"_s)
        return QColor(kCancelledColor);
    return std::nullopt;
}

// --- the chosen list -------------------------------------------------------------------------------

QString ChosenCodeOf(const QString& text)
{
    return PadRight(text.left(kChosenCodeWidth), kChosenCodeWidth);
}

// The columns of the line, counted from 0, are: code 0-9, a blank at 10, name 11-130, mark 131,
// tail 132-136. ChosenLineCode and ChosenLineName cut by the same two width constants, so the
// layout and the two readers must change together.
QString ChosenSubjectLine(const QString& text, const QString& name)
{
    // The character at position 16 and the five at 11 to 15 of the text, blanks where it is shorter.
    const QString mark = PadRight(text.mid(15, 1), 1);
    // Both parts come from the text as it was given, not from the 10-character code, which has
    // already lost them. For a plain code of up to 10 characters they are six blanks.
    const QString tail = PadRight(text.mid(10, 5), 5);
    return ChosenCodeOf(text) + u' ' + PadRight(name, kChosenNameWidth) + mark + tail;
}

QString ChosenLineCode(const QString& line) { return line.left(kChosenCodeWidth); }

QString ChosenLineName(const QString& line)
{
    // The + 1 steps over the blank between code and name: the name starts at index 11.
    return line.mid(kChosenCodeWidth + 1, kChosenNameWidth);
}

// An index outside the list means no selection, so a view's -1 can be passed straight in.
void TChosenSubjects::Select(int index) { selected_ = index >= 0 && index < Count() ? index : -1; }

int TChosenSubjects::IndexOf(const QString& code) const
{
    // The padding makes the prefix test a comparison of whole codes: "AB1" is searched for as
    // "AB1" and seven blanks, and so does not match the line of "AB12".
    const QString prefix = ChosenCodeOf(code);
    for (int i = 0; i < Count(); ++i)
        if (lines_.at(i).startsWith(prefix))
            return i;
    return -1;
}

// Duplicates are not checked here; GridDblClick looks the code up with IndexOf before it adds one.
void TChosenSubjects::Add(const QString& line)
{
    lines_ << line;
    selected_ = Count() - 1;
}

void TChosenSubjects::Clear()
{
    lines_.clear();
    selected_ = -1;
}

void TChosenSubjects::Remove(int index)
{
    if (index < 0 || index >= Count())
        return;
    lines_.removeAt(index);
    selected_ = lines_.isEmpty() ? -1 : std::min(index, Count() - 1);
}

void TChosenSubjects::MoveSelected(int delta)
{
    const int other = selected_ + delta;
    // The selection needs its own test: with none (-1) and a delta of +1 the neighbour would be 0,
    // which is in range, and the swap would be called with index -1.
    if (selected_ < 0 || other < 0 || other >= Count())
        return;
    lines_.swapItemsAt(selected_, other);
    selected_ = other;
}

// --- the statement ---------------------------------------------------------------------------------

TBoundStatement PickerSelectionSql(const TSubjectPickerFilter& f)
{
    TBoundStatement st;
    st.sql << u"Select * from "_s + TableName(tbPOVINN);
    // The condition on year and kind is put in unconditionally, so the list is never empty and
    // conditions.first() below always has an element.
    QStringList conditions{SubjectWhere({}, f.year, f.groupKind)};
    // Adds a value under the name its condition uses after the colon. Each condition and its bind
    // call stand together in one branch, so a skipped filter leaves neither a placeholder without
    // a value nor a value without a placeholder.
    auto bind = [&](const QString& name, const QString& value) { st.params.append({name, value}); };
    const QString escape = QString::fromUtf16(kLikeEscape);

    if (f.multiFaculty && !f.foreignMode && !f.faculty.trimmed().isEmpty()) {
        conditions << u"PFAKULTA = :FAKULTA"_s;
        bind(u"FAKULTA"_s, f.faculty.trimmed());
    }
    if (!f.codeStarts.trimmed().isEmpty()) {
        conditions << u"POVINN like :KOD"_s + escape;
        bind(u"KOD"_s, LikePattern(f.codeStarts, u'1', true));
    }
    // Tested on the normalized text, not merely the trimmed one: input of which the normalization
    // leaves nothing adds no condition. The column expression and the pattern both get exactName,
    // so that the two sides are compared in the same form.
    if (!NormalizeSearchText(f.nameContains, f.exactName).isEmpty()) {
        const QString column = f.englishName ? u"PANAZEV"_s : u"PNAZEV"_s;
        conditions << SearchColumnExpression(column, f.exactName) + u" like :NAZEV"_s + escape;
        bind(u"NAZEV"_s, LikePattern(f.nameContains, u'2', f.exactName));
    }
    if (!f.foreignMode) {
        const QString institute = f.institute.trimmed();
        if (!institute.isEmpty()) {
            conditions << u"PGARANT = :USTAV"_s;
            bind(u"USTAV"_s, institute);
        }
        if (!f.oldCodeStarts.trimmed().isEmpty()) {
            conditions << u"PCISPR like :CISPR"_s + escape;
            bind(u"CISPR"_s, LikePattern(f.oldCodeStarts, u'1', true));
        }
        QStringList states;
        if (f.taught)
            states << u"PVYUCOVAN=\"V\""_s;
        if (f.notTaught)
            states << u"PVYUCOVAN=\"N\""_s;
        if (f.cancelled)
            states << u"PVYUCOVAN=\"Z\""_s;
        // The parentheses keep the alternatives together, because "and" binds tighter than "or".
        // With taught and cancelled ticked the condition is (PVYUCOVAN="V" or PVYUCOVAN="Z");
        // without them the second state would escape the conditions before it.
        conditions << (states.isEmpty() ? u"PVyucovan=\"!\""_s
                                        : u'(' + states.join(u" or "_s) + u')');
    }

    // The user's conditions in parentheses, the role's condition after them in its own: neither
    // can widen the other.
    st.sql << u"where ("_s + conditions.first();
    // Starts at 1 because the first condition already stands on the "where" line.
    for (qsizetype i = 1; i < conditions.size(); ++i)
        st.sql << u"  and "_s + conditions.at(i);
    st.sql << u"      )"_s;
    if (!f.rightsFilter.trimmed().isEmpty())
        st.sql << u"  and ("_s + f.rightsFilter + u')';
    return st;
}

std::optional<TPickerYearChoice> PickerYearChoice(const QString& boxText, bool boxEnabled,
                                                  bool foreignMode)
{
    const QString text = boxText.trimmed();
    TPickerYearChoice c;
    // A disabled box counts as empty whatever text it still holds. boxText stays empty in this
    // branch, so the caller also clears the box.
    if (!boxEnabled || text.isEmpty()) {
        c.year = 0;
        c.caption = QString::fromUtf16(kPickerAllYearsCaption);
        c.validityColumnsVisible = !foreignMode;
        return c;
    }
    // The text "2023" gives the year 2023 and a caption ending in "2023/2024". Text that is no
    // whole number, or a negative one, gives no choice at all, and the caller then keeps its year
    // and caption.
    const std::optional<int> year = WholeNumber(text);
    if (!year || *year < 0)
        return std::nullopt;
    c.year = *year;
    c.boxText = QString::number(*year);
    c.caption = QString::fromUtf16(kSubjectPickerCaption) + u' ' + QString::number(*year) + u'/'
                + QString::number(*year + 1);
    c.validityColumnsVisible = false;
    return c;
}

// --- the controller ------------------------------------------------------------------------------

TPredmetyGridController::TPredmetyGridController(TPredmetyGridView& view, TPredmetyGridDatabase& db,
                                                 TPickerEditors editors)
    : view_(view), db_(db), editors_(std::move(editors))
{}

// The code works both ways: on entry it is the subject to preselect, after OK it is the result.
// The name is only written.
bool TPredmetyGridController::PickSubject(QString& code, QString& name, int year,
                                          const QString& faculty, QChar mode)
{
    Open(code, year, faculty, mode);
    return Finish(view_.showModal(), code, name);
}

// The order matters. Year and kind are set before the given code is added, since AddChosenSubject
// checks it against them, and the faculty box is filled before InitPickerControls, which opens the
// list and reads that box. The mode decides the kind for that first check; BVyberClick then sets
// the kind anew from ForeignSubjectMode.
void TPredmetyGridController::Open(const QString& code, int year, const QString& faculty,
                                   QChar mode)
{
    PickerYear = year;
    PickerGroupKind = mode;
    PickerMultiple = false;
    PickerView = 0;
    ForeignSubjectMode = false;
    ForeignSubjectEditAllowed = false;

    view_.setCheckEnabled(PickerCheck::Foreign, false);
    view_.setChecked(PickerCheck::Foreign, false);
    view_.setButtonVisible(PickerButton::NewForeign, false);
    view_.setButtonVisible(PickerButton::EditForeign, false);
    view_.setButtonVisible(PickerButton::DeleteSubject, false);
    view_.setButtonVisible(PickerButton::Up, PickerMultiple);
    view_.setButtonVisible(PickerButton::Down, PickerMultiple);
    view_.setBoxVisible(PickerBox::OldCode,
                        InStarList(InstallationCode, QString::fromUtf16(kOldCodeInstitutions)));
    chosen_.Clear();
    if (!code.trimmed().isEmpty())
        AddChosenSubject(code);
    ShowChosen();

    // The box is hidden but still filled: in a multi-faculty installation its selected code goes
    // on limiting the list.
    view_.setBoxVisible(PickerBox::Faculty, false);
    const TCodeListItems faculties = CodeListItems(u"FAK"_s, faculty, false);
    view_.setFacultyItems(faculties.codes, faculties.names, faculties.selected);

    // The same right goes to the rows and to the panel's boxes, so that the panel takes typing
    // just when the rows may be changed.
    db_.setWritable(WriteRight());
    view_.setDetailEditable(WriteRight());
    InitPickerControls();
}

// OK with nothing chosen still returns true, with both strings emptied, so a caller can tell a
// cleared choice from a cancelled one. ForeignSubjectMode is reset for either result.
bool TPredmetyGridController::Finish(PickerResult result, QString& code, QString& name)
{
    ForeignSubjectMode = false;
    if (result != PickerResult::Ok)
        return false;
    if (chosen_.IsEmpty()) {
        code.clear();
        name.clear();
    } else {
        code = ChosenLineCode(chosen_.Lines().first());
        name = ChosenLineName(chosen_.Lines().first());
    }
    return true;
}

std::optional<QColor> TPredmetyGridController::CellBackground(bool codeColumn, const QString& code,
                                                              const QString& teaching) const
{
    // IsChosen searches the chosen list line by line, so it is asked for the code column only.
    return PickerCellBackground(codeColumn, codeColumn && IsChosen(code), teaching);
}

// Sets the controls to their starting state and then opens the list through BVyberClick, which
// reads those same controls; anything that should affect the first list must be set before that
// call.
void TPredmetyGridController::InitPickerControls()
{
    for (PickerBox b : {PickerBox::Code, PickerBox::Name, PickerBox::Institute, PickerBox::OldCode})
        view_.setBoxText(b, {});
    view_.setChecked(PickerCheck::Taught, !ForeignSubjectMode);
    view_.setChecked(PickerCheck::NotTaught, false);
    view_.setChecked(PickerCheck::Cancelled, false);
    view_.setChecked(PickerCheck::English, DisplayLanguage == u"ENG"_s);
    view_.setChecked(PickerCheck::Exact, false);
    view_.setButtonVisible(PickerButton::Filter, !ForeignSubjectMode);
    view_.setButtonVisible(PickerButton::Overview, !ForeignSubjectMode);
    view_.setBoxText(PickerBox::Year, QString::number(PickerYear));
    // Open sets the view to 0, so the year box starts hidden and BVyberClick takes PickerYear as
    // the caller gave it.
    view_.setBoxVisible(PickerBox::Year, PickerView == 3);
    BVyberClick();
}

void TPredmetyGridController::BVyberClick()
{
    PickerGroupKind = ForeignSubjectMode ? u'C' : u'M';
    // Enabling comes before the year is read below: in foreign mode a visible year box is disabled
    // by now, and PickerYearChoice therefore answers with year 0, every year.
    for (PickerBox b : {PickerBox::Institute, PickerBox::OldCode, PickerBox::Year})
        view_.setBoxEnabled(b, !ForeignSubjectMode);
    for (PickerCheck c : {PickerCheck::Taught, PickerCheck::NotTaught, PickerCheck::Cancelled})
        view_.setCheckEnabled(c, !ForeignSubjectMode);

    // Without a valid choice nothing in this block changes, and the list is reopened for the
    // previous PickerYear.
    if (view_.boxVisible(PickerBox::Year)) {
        if (const auto choice =
                PickerYearChoice(view_.boxText(PickerBox::Year), view_.boxEnabled(PickerBox::Year),
                                 ForeignSubjectMode)) {
            PickerYear = choice->year;
            view_.setBoxText(PickerBox::Year, choice->boxText);
            view_.setCaption(choice->caption);
            view_.setValidityColumnsVisible(choice->validityColumnsVisible);
        }
    }

    TSubjectPickerFilter f;
    f.year = PickerYear;
    f.groupKind = PickerGroupKind;
    f.foreignMode = ForeignSubjectMode;
    f.multiFaculty = MultiFaculty;
    f.faculty = view_.facultyCode();
    f.codeStarts = view_.boxText(PickerBox::Code);
    f.nameContains = view_.boxText(PickerBox::Name);
    f.englishName = view_.checked(PickerCheck::English);
    f.exactName = view_.checked(PickerCheck::Exact);
    f.institute = view_.boxText(PickerBox::Institute);
    // Text left in a hidden old-code box must not narrow the list unseen.
    f.oldCodeStarts =
        view_.boxVisible(PickerBox::OldCode) ? view_.boxText(PickerBox::OldCode) : QString();
    f.taught = view_.checked(PickerCheck::Taught);
    f.notTaught = view_.checked(PickerCheck::NotTaught);
    f.cancelled = view_.checked(PickerCheck::Cancelled);
    f.rightsFilter = UserRights.UFiltr[tbPOVINN];
    db_.openList(PickerSelectionSql(f));

    view_.setStatus(FilterCaptionOfTable(tbPOVINN), SortCaptionOfTable(tbPOVINN));
    view_.focus(PickerBox::Grid);
    // Both calls need the reopened list: the buttons depend on its row count and the foreign name
    // box on its current row.
    UpdateButtons();
    RowChanged();
}

void TPredmetyGridController::FormActivate()
{
    SetView(0);
    if (chosen_.IsEmpty())
        return;
    chosen_.Select(0);
    ShowChosen();
    // Lines hold the code padded to 10 characters while locate takes it trimmed. A chosen subject
    // outside the current list leaves the first row current.
    if (!db_.locate(ChosenLineCode(chosen_.Lines().first()).trimmed()))
        db_.first();
}

// A double-click toggles the row: a chosen subject is removed, another one is added.
void TPredmetyGridController::GridDblClick()
{
    const QString code = db_.currentValue(u"POVINN"_s);
    if (code.isEmpty()) {
        view_.beep();
        return;
    }
    const int at = chosen_.IndexOf(code);
    if (at >= 0) {
        chosen_.Remove(at);
    } else {
        // In single choice the old line goes before the new code is checked, so a code that
        // AddChosenSubject does not accept leaves the list empty.
        if (!PickerMultiple)
            chosen_.Clear();
        AddChosenSubject(code);
    }
    ShowChosen();
    // The background of the code cells depends on the chosen list, so the grid has to be drawn
    // again after it changes.
    view_.repaintGrid();
}

void TPredmetyGridController::ChosenDblClick()
{
    const int at = view_.chosenIndex();
    chosen_.Select(at);
    if (at < 0)
        return;
    // The index comes from the window but is used on chosen_, so both lists must have the same
    // lines; ShowChosen after each change keeps them so.
    if (!db_.locate(ChosenLineCode(chosen_.Lines().at(at)).trimmed()))
        db_.first();
}

void TPredmetyGridController::BVymazatClick()
{
    const int at = view_.chosenIndex();
    if (at < 0) {
        view_.beep();
        return;
    }
    chosen_.Remove(at);
    ShowChosen();
    view_.repaintGrid();
}

void TPredmetyGridController::BnahoruClick()
{
    // The user may have moved the selection in the window since the last ShowChosen, so it is
    // taken over first. At the end of the list MoveSelected changes nothing.
    chosen_.Select(view_.chosenIndex());
    chosen_.MoveSelected(-1);
    ShowChosen();
}

void TPredmetyGridController::BdoluClick()
{
    chosen_.Select(view_.chosenIndex());
    chosen_.MoveSelected(1);
    ShowChosen();
}

// In views 0 and 1 the button only switches the detail panel on and off; in any other view it
// opens an editor and then reselects the subject.
void TPredmetyGridController::BPredmetClick()
{
    if (PickerView == 0) {
        SetView(1);
        return;
    }
    if (PickerView == 1) {
        SetView(0);
        return;
    }
    // The editing views open the subject's editor.
    const QString code = db_.currentValue(u"POVINN"_s);
    if (code.isEmpty()) {
        view_.beep();
        return;
    }
    int year = PickerYear;
    // With every year listed there is no single year to edit, so the row's own VPLATIOD is used,
    // or 0 when that is no whole number.
    if (view_.boxVisible(PickerBox::Year) && year == 0)
        year = WholeNumber(db_.currentValue(u"VPLATIOD"_s)).value_or(0);
    QString saved;
    // The two editors take year and kind in opposite order. An editor that was not supplied leaves
    // saved empty, and the old code is reselected.
    if (ForeignSubjectMode) {
        if (editors_.editForeignSubject)
            saved = editors_.editForeignSubject(code, false, WriteRight(), year, PickerGroupKind);
    } else if (editors_.editSubject) {
        saved = editors_.editSubject(code, false, WriteRight(), PickerGroupKind, year);
    }
    // Reopening loses the current row, hence the code read beforehand. The saved code is
    // preferred, as it may differ from the old one.
    BVyberClick();
    ReselectSubject(saved.isEmpty() ? code : saved);
}

void TPredmetyGridController::BOkClick()
{
    if (PickerView == 1)
        SetView(0);
    // Closing only ends showModal with the result; the chosen line is read afterwards, in Finish.
    view_.close(PickerResult::Ok);
}

void TPredmetyGridController::BCancelClick() { view_.close(PickerResult::Cancel); }

void TPredmetyGridController::CBEngClick()
{
    // DisplayLanguage is shared program state, not the picker's own: it outlives the window,
    // presets the tick at the next opening and selects the language of names added from now on.
    // Lines already chosen keep their names.
    DisplayLanguage = view_.checked(PickerCheck::English) ? u"ENG"_s : QString();
    const QString code = db_.currentValue(u"POVINN"_s);
    BVyberClick();
    ReselectSubject(code);
}

void TPredmetyGridController::BRozbalMSClick()
{
    const QString code = db_.currentValue(u"POVINN"_s);
    if (!code.isEmpty() && db_.currentValue(u"PSKUPINA"_s) == u"M"_s)
        db_.chooseSmallGroup(code, PickerYear);
    else
        view_.message(QString::fromUtf16(kPickerNothingToShow));
}

// The refusals run from cheap to costly: no row, no right, a foreign subject, the user's own no,
// and only then the query for exam records. The delete is reached when all of them have passed.
void TPredmetyGridController::BZrusitPredmetClick()
{
    const QString code = db_.currentValue(u"POVINN"_s).trimmed();
    if (code.isEmpty()) {
        view_.beep();
        return;
    }
    if (!(UserRights.URec[tbPOVINN] & rrDelete)) {
        view_.message(QString::fromUtf16(kDeleteSubjectNoRight));
        return;
    }
    if (db_.currentValue(u"PSKUPINA"_s) == u"C"_s || view_.checked(PickerCheck::Foreign)) {
        view_.message(QString::fromUtf16(kForeignSubjectNoDelete));
        return;
    }
    if (!view_.ask(QString::fromUtf16(kDeleteSubjectQuestion) + code))
        return;
    const std::optional<int> used = db_.examCount(code);
    // A failed count is not a count of zero: without a known number nothing is deleted. The
    // database part has already reported the failure.
    if (!used)
        return;
    if (*used > 0) {
        view_.message(SubjectInUseText(code, *used));
        return;
    }
    QString error;
    if (db_.deleteSubject(code, error))
        BVyberClick();
    else
        view_.message(QString::fromUtf16(kDeleteSubjectFailed) + error);
}

void TPredmetyGridController::BNovyCiziClick()
{
    // Also covers an editor that was not supplied, since calling an empty std::function throws.
    if (!ForeignSubjectMode || !ForeignSubjectEditAllowed || !editors_.editForeignSubject) {
        view_.beep();
        return;
    }
    const QString saved = editors_.editForeignSubject({}, true, true, PickerYear, u'C');
    BVyberClick();
    // With nothing saved there is no code to return to, so unlike BOpravaCiziClick no row is
    // searched for and no beep sounds.
    if (!saved.isEmpty())
        ReselectSubject(saved);
}

void TPredmetyGridController::BOpravaCiziClick()
{
    const QString code = db_.currentValue(u"POVINN"_s);
    if (code.isEmpty() || !ForeignSubjectMode || !ForeignSubjectEditAllowed
        || !editors_.editForeignSubject) {
        view_.beep();
        return;
    }
    const QString saved = editors_.editForeignSubject(code, false, true, PickerYear, u'C');
    BVyberClick();
    ReselectSubject(saved.isEmpty() ? code : saved);
}

void TPredmetyGridController::F5Click()
{
    if (ForeignSubjectMode)
        return;
    // The dialog returns true only for a changed filter; otherwise the list stays as it is, with
    // its current row.
    if (editors_.filterDialog && editors_.filterDialog())
        BVyberClick();
}

void TPredmetyGridController::F6Click()
{
    if (ForeignSubjectMode)
        return;
    // The overview of the table's filter and sort order.
    view_.message(u"Filtr: "_s + FilterCaptionOfTable(tbPOVINN) + u"\r\nTřídění: "_s
                  + SortCaptionOfTable(tbPOVINN));
}

void TPredmetyGridController::RowChanged()
{
    // Without a current row the value is empty, so the box is hidden for an empty list too.
    view_.setForeignNameVisible(db_.currentValue(u"PSKUPINA"_s) == u"C"_s);
}

// Copies the row's columns into the editor's input and lets SubjectRowVerdict decide, so that the
// panel and the editor share one set of rules.
QString TPredmetyGridController::DetailPostRefusal(
    const RowValue& value,
    const std::function<bool(const QString& list, const QString& code)>& codeExists) const
{
    TSubjectEditInput in;
    in.code = value(u"POVINN"_s);
    in.semesterStart = value(u"VSEMZAC"_s);
    in.semesterCount = value(u"VSEMPOC"_s);
    in.name = value(u"PNAZEV"_s);
    in.numbers.lecture1 = value(u"VROZSAHPR1"_s);
    in.numbers.seminar1 = value(u"VROZSAHCV1"_s);
    in.numbers.points1 = value(u"V1BODY"_s);
    in.numbers.credits1 = value(u"V1EBODY"_s);
    in.numbers.lecture2 = value(u"VROZSAHPR2"_s);
    in.numbers.seminar2 = value(u"VROZSAHCV2"_s);
    in.numbers.points2 = value(u"V2BODY"_s);
    in.numbers.credits2 = value(u"V2EBODY"_s);
    in.examination = value(u"VTYP"_s);
    in.institute = value(u"PGARANT"_s);
    const QString teaching = value(u"PVYUCOVAN"_s).trimmed();
    // A blank state counts as not chosen without asking the code list.
    in.teachingStateChosen =
        !teaching.isEmpty() && codeExists(QString::fromUtf16(kTeachingStateList), teaching);
    in.assignedPoints = AssignedPointsChecked(value(u"PATRPRIDBODY"_s));
    TSubjectLookups lookups;
    lookups.codeExists = codeExists;
    // The panel shows no teaching subject and changes no code: these lookups are never asked.
    lookups.subjectAnywhere = [](const QString&) { return Lookup::Failed; };
    lookups.ordinarySubject = [](const QString&) { return Lookup::Failed; };
    const TSubjectVerdict v = SubjectRowVerdict(in, lookups);
    if (v.ok)
        return {};
    // An empty result means that the row may be posted, so a refusal without any message must
    // still return some text.
    return v.messages.isEmpty() ? u"?"_s : v.messages.join(u"\r\n"_s);
}

// Adds to chosen_ only; the caller shows the result with ShowChosen. The whole text goes into the
// line, because its positions 11 to 16 are kept behind the name, while the lookups get just the
// trimmed code.
void TPredmetyGridController::AddChosenSubject(const QString& text)
{
    const QString code = ChosenCodeOf(text);
    switch (db_.subjectExists(code.trimmed(), PickerGroupKind, PickerYear)) {
    case Lookup::Yes:
        chosen_.Add(
            ChosenSubjectLine(text, db_.subjectName(code.trimmed(), DisplayLanguage, PickerYear)));
        break;
    case Lookup::No:
        view_.message(QString::fromUtf16(kSubjectMissing) + code);
        break;
    case Lookup::Failed:
        // Reported by the lookup: a failed lookup is no missing subject.
        break;
    }
}

void TPredmetyGridController::ReselectSubject(const QString& code)
{
    // A blank code is not searched for at all and is treated like a missing one.
    if (code.trimmed().isEmpty() || !db_.locate(code.trimmed())) {
        view_.beep();
        db_.first();
    }
}

// Copies lines and selection one way, to the window. The user's own selection comes back only
// where a handler reads chosenIndex.
void TPredmetyGridController::ShowChosen()
{
    view_.setChosenLines(chosen_.Lines(), chosen_.Selected());
}

void TPredmetyGridController::SetView(int view)
{
    PickerView = view;
    // The panel is shown in every view from 1 up, but only view 1 offers to enlarge the grid,
    // since only there does the button lead back to view 0.
    view_.setDetailVisible(view >= 1);
    view_.setButtonCaption(PickerButton::ShowSubject,
                           view == 1 ? QString::fromUtf16(kEnlargeGridCaption)
                                     : QString::fromUtf16(kShowSubjectCaption));
}

void TPredmetyGridController::UpdateButtons()
{
    // Editing and showing need a row to work on; creating a foreign subject does not, so its
    // button stays even over an empty list.
    const bool rows = db_.rowCount() > 0;
    const bool foreignEdits = ForeignSubjectMode && ForeignSubjectEditAllowed;
    view_.setButtonVisible(PickerButton::NewForeign, foreignEdits);
    view_.setButtonVisible(PickerButton::EditForeign, foreignEdits && rows);
    view_.setButtonVisible(PickerButton::ShowSubject, rows);
}

bool TPredmetyGridController::WriteRight() const
{
    return (UserRights.URec[tbPOVINN] & rrWrite) != 0;
}

}  // namespace lumo
