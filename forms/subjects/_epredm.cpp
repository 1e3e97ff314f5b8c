/*
 * Checks and saves one subject in its edit form. TPredmetEditController opens the record and fills
 * the view; on OK it gathers the view's texts and the record's semester fields into a
 * TSubjectEditInput. SubjectEditVerdict works on that input and the lookups alone and answers with
 * texts to write back, messages and a control to focus, which BokClick carries out. Finish then
 * posts or cancels the record and closes it. FormCreate has to run before Open, because Open and
 * the flag methods read attributesShown_.
 */
#include "forms/subjects/_epredm.h"

#include "forms/subjects/_SubjectCodeLists.h"
#include "forms/subjects/_SubjectRules.h"

#include "foundation/params/_params.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/util/_PROC_text.h"

#include <array>

using namespace Qt::StringLiterals;

namespace lumo {

QString AssignedPointsOneSemesterText()
{
    return u"Předmět \""_s + QString::fromUtf16(kAssignedPointsCaption)
           + u"\" musí být jednosemestrální"_s;
}

QString SubjectControlField(SubjectControl control)
{
    switch (control) {
    case SubjectControl::Code:
        return u"POVINN"_s;
    case SubjectControl::Name:
        return u"PNAZEV"_s;
    case SubjectControl::EnglishName:
        return u"PANAZEV"_s;
    case SubjectControl::Lecture1:
        return u"VROZSAHPR1"_s;
    case SubjectControl::Seminar1:
        return u"VROZSAHCV1"_s;
    case SubjectControl::Points1:
        return u"V1BODY"_s;
    case SubjectControl::Credits1:
        return u"V1EBODY"_s;
    case SubjectControl::Lecture2:
        return u"VROZSAHPR2"_s;
    case SubjectControl::Seminar2:
        return u"VROZSAHCV2"_s;
    case SubjectControl::Points2:
        return u"V2BODY"_s;
    case SubjectControl::Credits2:
        return u"V2EBODY"_s;
    case SubjectControl::Examination:
        return u"VTYP"_s;
    case SubjectControl::Institute:
        return u"PGARANT"_s;
    case SubjectControl::TeachingState:
        return u"PVYUCOVAN"_s;
    case SubjectControl::Unit:
        return u"VVCEM"_s;
    case SubjectControl::YearExtent:
        return u"VROZSAHROK"_s;
    case SubjectControl::TeachingSubject:
        return u"VMATKA"_s;
    case SubjectControl::State:
        return u"PSTAT"_s;
    case SubjectControl::CzechUniversity:
        return u"PCIZIFAK"_s;
    case SubjectControl::ForeignName:
        return u"PPROFAK"_s;
    case SubjectControl::Language:
        return u"PVYJAZYK"_s;
    // These have no field name here, so the result is empty and a caller has to test for that
    // before using it.
    case SubjectControl::None:
    case SubjectControl::Examination1:
    case SubjectControl::Examination2:
        break;
    }
    return {};
}

const QList<SubjectFlag>& AttributeFlags()
{
    // Numbers 7 and 8 are absent because PATRRES7 and PATRRES8 are the fields of the Web and
    // GroupSort flags.
    static const QList<SubjectFlag> flags{
        SubjectFlag::Attr1, SubjectFlag::Attr2, SubjectFlag::Attr3, SubjectFlag::Attr4,
        SubjectFlag::Attr6, SubjectFlag::Attr9, SubjectFlag::Attr10};
    return flags;
}

QString SubjectFlagField(SubjectFlag flag)
{
    switch (flag) {
    case SubjectFlag::Web:
        return u"PATRRES7"_s;
    case SubjectFlag::GroupSort:
        return u"PATRRES8"_s;
    case SubjectFlag::Repeat:
        return u"PLZEOPAKOVAT"_s;
    case SubjectFlag::AssignedPoints:
        return u"PATRPRIDBODY"_s;
    case SubjectFlag::Attr1:
        return u"PATRRES1"_s;
    case SubjectFlag::Attr2:
        return u"PATRRES2"_s;
    case SubjectFlag::Attr3:
        return u"PATRRES3"_s;
    case SubjectFlag::Attr4:
        return u"PATRRES4"_s;
    case SubjectFlag::Attr6:
        return u"PATRRES6"_s;
    case SubjectFlag::Attr9:
        return u"PATRRES9"_s;
    case SubjectFlag::Attr10:
        return u"PATRRES10"_s;
    }
    return {};
}

// A control can be written more than once in a verdict, and the last write counts. No value means
// nothing was written, while an empty string means the control is to be cleared.
std::optional<QString> TSubjectVerdict::WrittenText(SubjectControl control) const
{
    std::optional<QString> text;
    for (const auto& [c, t] : writes)
        if (c == control)
            text = t;
    return text;
}

// Credits are left out: a second semester with only credits filled does not count as filled.
bool TSemesterTexts::SecondFilled() const
{
    return !lecture2.trimmed().isEmpty() || !seminar2.trimmed().isEmpty()
           || !points2.trimmed().isEmpty();
}

namespace subject_rules {

// Unchanged text is not recorded, so the verdict lists real changes only.
void RuleChain::Write(SubjectControl control, const QString& original, const QString& text)
{
    if (text != original)
        v_.writes.append({control, text});
}

// Once the chain has failed, later checks neither write nor report. The check's corrected text is
// recorded even when the check itself fails, so the control shows it beside the message.
bool RuleChain::Check(SubjectControl control, const QString& original, const TFieldVerdict& verdict)
{
    if (Failed())
        return false;
    if (verdict.writeBack)
        Write(control, original, *verdict.writeBack);
    if (verdict.ok)
        return true;
    // A check that failed without a message (a lookup that failed, already reported) still keeps
    // the form open on its control.
    Fail(verdict.message, control);
    return false;
}

// This does not look at an earlier failure: a second call would add its message and move the
// focus, so callers return after the first.
void RuleChain::Fail(const QString& message, SubjectControl focus)
{
    v_.ok = false;
    if (!message.isEmpty())
        v_.messages << message;
    v_.focus = focus;
}

bool TwoSemesters(const QString& count) { return count.trimmed() == u"2"_s; }

// Attr9 and Attr10 are hidden even where the institution has the attributes, yet the result is
// still true there. The controller uses the result to decide whether attribute flags are loaded
// and written at all.
bool ShowAttributeBoxes(const std::function<void(SubjectFlag, bool)>& setVisible)
{
    const bool shown = InStarList(InstallationCode, QString::fromUtf16(kAttributeInstitutions));
    for (SubjectFlag f : AttributeFlags())
        setVisible(f, shown && f != SubjectFlag::Attr9 && f != SubjectFlag::Attr10);
    return shown;
}

void FillSemesterNumbers(RuleChain& chain, TSemesterTexts& n, bool two)
{
    // Kept: the text of a semester the subject has, "0" for an empty one; none of the other.
    auto fill = [&](SubjectControl control, QString& text, bool kept) {
        // With one semester, an empty lecture1 becomes "0" and a lecture2 of "4" becomes empty. A
        // filled text is kept exactly as typed, spaces included.
        const QString now = !kept ? QString() : text.trimmed().isEmpty() ? u"0"_s : text;
        chain.Write(control, text, now);
        // The caller's numbers are updated along with the write, so the checks that follow see the
        // filled values and not the typed ones.
        text = now;
    };
    fill(SubjectControl::Lecture1, n.lecture1, true);
    fill(SubjectControl::Seminar1, n.seminar1, true);
    fill(SubjectControl::Points1, n.points1, true);
    fill(SubjectControl::Credits1, n.credits1, true);
    fill(SubjectControl::Lecture2, n.lecture2, two);
    fill(SubjectControl::Seminar2, n.seminar2, two);
    fill(SubjectControl::Points2, n.points2, two);
    fill(SubjectControl::Credits2, n.credits2, two);
}

bool CheckSemesterRanges(RuleChain& chain, const TSemesterTexts& n, bool two)
{
    struct Range {
        SubjectControl control;
        const QString* text;
        const char16_t* label;
    };
    const std::array<Range, 6> ranges{{{SubjectControl::Lecture1, &n.lecture1, kLecture1Label},
                                       {SubjectControl::Seminar1, &n.seminar1, kSeminar1Label},
                                       {SubjectControl::Points1, &n.points1, kPoints1Label},
                                       {SubjectControl::Lecture2, &n.lecture2, kLecture2Label},
                                       {SubjectControl::Seminar2, &n.seminar2, kSeminar2Label},
                                       {SubjectControl::Points2, &n.points2, kPoints2Label}}};
    // The first semester's three ranges must stay first in the array, since with one semester the
    // loop stops after them and never looks at the second.
    const size_t count = two ? 6 : 3;
    for (size_t i = 0; i < count; ++i) {
        const Range& r = ranges[i];
        if (!chain.Check(r.control, *r.text,
                         RangeVerdict(*r.text, 0, 999, true, QString::fromUtf16(r.label), {})))
            return false;
    }
    return true;
}

}  // namespace subject_rules

using namespace subject_rules;

// The rules run in a fixed order and the first failure returns, so the user gets one problem at a
// time. The semester numbers are required here, so empty ones have to be filled beforehand, as
// SubjectEditVerdict does with FillSemesterNumbers.
TSubjectVerdict SubjectRowVerdict(const TSubjectEditInput& in, const TSubjectLookups& lookups)
{
    TSubjectVerdict v;
    RuleChain chain(v);
    const bool two = TwoSemesters(in.semesterCount);

    if (!chain.Check(SubjectControl::Name, in.name,
                     RequiredVerdict(in.name, QString::fromUtf16(kNameLabel))))
        return v;
    if (!CheckSemesterRanges(chain, in.numbers, two))
        return v;

    // The examination: a value of TYPYPOV, one letter per semester.
    const QString examinationList = QString::fromUtf16(kExaminationList);
    if (!chain.Check(SubjectControl::Examination, in.examination,
                     CodeListVerdict(
                         in.examination, true, QString::fromUtf16(kExaminationLabel),
                         [&](const QString& c) { return lookups.codeExists(examinationList, c); })))
        return v;
    // The value is known to be in the code list by now; this second check compares it with the
    // number of semesters and with whether the second one has any hours or points.
    if (!chain.Check(SubjectControl::Examination, in.examination,
                     ExaminationVerdict(in.examination, two ? 2 : 1, in.numbers.SecondFilled())))
        return v;

    const QString instituteList = QString::fromUtf16(kInstituteList);
    if (!chain.Check(SubjectControl::Institute, in.institute,
                     CodeListVerdict(
                         in.institute, false, QString::fromUtf16(kInstituteLabel),
                         [&](const QString& c) { return lookups.codeExists(instituteList, c); })))
        return v;
    if (!chain.Check(
            SubjectControl::TeachingState, QString(),
            ComboVerdict(in.teachingStateChosen ? 0 : -1, QString::fromUtf16(kTeachingStateLabel))))
        return v;
    if (!chain.Check(
            SubjectControl::YearExtent, in.yearExtent,
            DigitsVerdict(in.yearExtent, false, QString::fromUtf16(kYearExtentLabel), false)))
        return v;

    const QString teaching = in.teachingSubject.trimmed();
    if (!teaching.isEmpty()) {
        // Both codes are trimmed first, so a trailing space does not hide a subject that names
        // itself.
        if (teaching == in.code.trimmed()) {
            chain.Fail(QString::fromUtf16(kTeachingSubjectIsSelf), SubjectControl::TeachingSubject);
            return v;
        }
        if (!chain.Check(
                SubjectControl::TeachingSubject, in.teachingSubject,
                SubjectCodeVerdict(in.teachingSubject, false, {}, lookups.ordinarySubject)))
            return v;
    }

    // Reached only when everything before it passed. Two controls are involved, so no focus is
    // given and BokClick leaves it where it is.
    if (in.assignedPoints && two)
        chain.Fail(AssignedPointsOneSemesterText(), SubjectControl::None);
    return v;
}

// Adds to the row's rules what only the form needs: the code of a new subject, the agreement of
// semester count and start, and the filling of empty numbers. The code is looked up only for a new
// subject; an existing one would always find itself.
TSubjectVerdict SubjectEditVerdict(const TSubjectEditInput& input, const TSubjectLookups& lookups)
{
    TSubjectVerdict v;
    RuleChain chain(v);

    if (input.newCode) {
        if (!chain.Check(SubjectControl::Code, input.code,
                         RequiredVerdict(input.code, QString::fromUtf16(kSubjectCodeLabel))))
            return v;
        // A failed lookup blocks saving just as a duplicate does, because the code is then not
        // known to be free; it adds no message of its own.
        switch (lookups.subjectAnywhere(input.code.trimmed())) {
        case Lookup::Yes:
            v.duplicateCode = true;
            chain.Fail(QString::fromUtf16(kDuplicateSubjectCode), SubjectControl::Code);
            return v;
        case Lookup::Failed:
            chain.Fail({}, SubjectControl::Code);
            return v;
        case Lookup::No:
            break;
        }
    }
    const bool two = TwoSemesters(input.semesterCount);
    // Start "3" goes with a one-semester subject, as in SemesterRule, so together with count "2"
    // it is refused.
    if (two && input.semesterStart.trimmed() == u"3"_s) {
        chain.Fail(QString::fromUtf16(kBothSemestersMeansOne), SubjectControl::None);
        return v;
    }

    // The row's rules need the filled numbers, and the input is const, so a copy is filled.
    TSubjectEditInput in = input;
    FillSemesterNumbers(chain, in.numbers, two);
    const TSubjectVerdict row = SubjectRowVerdict(in, lookups);
    v.ok = row.ok;
    v.messages = row.messages;
    v.focus = row.focus;
    // The row's verdict comes from a chain of its own. Its writes are appended, not assigned,
    // which keeps those of FillSemesterNumbers and lets a later correction of the same control
    // win.
    v.writes << row.writes;
    return v;
}

// Count "2" gives start "1" and shows the second semester; any other count, an empty one included,
// gives start "3" and hides it.
TSemesterRule SemesterRule(const QString& semesterCount)
{
    if (TwoSemesters(semesterCount))
        return {u"1"_s, true};
    return {u"3"_s, false};
}

// A stored value starting with B or C survives whatever the box says: "B" stays "B" even when
// unchecked. Otherwise the box decides between "A" and "N".
QString AssignedPointsValue(const QString& stored, bool checked)
{
    if (stored.startsWith(u'B') || stored.startsWith(u'C'))
        return stored;
    return checked ? u"A"_s : u"N"_s;
}

bool AssignedPointsChecked(const QString& stored)
{
    return stored.startsWith(u'A') || stored.startsWith(u'B') || stored.startsWith(u'C');
}

// Empty text, or text that is not a whole number, counts as 0, so a missing value does not spoil a
// sum.
int WholeNumberOr0(const QString& text) { return WholeNumber(text.trimmed()).value_or(0); }

// A new subject has no row to look for, so a fixed code literal takes the place of SubjectWhere;
// Open does not test the result for emptiness then.
QStringList SubjectRecordSql(const QString& code, int year, QChar kind, bool isNew)
{
    QStringList sql{u"select * from "_s + TableName(tbPOVINN)};
    if (isNew)
        sql << u"where POVINN="_s + DialectLiteral(u"!!!!!"_s);
    else
        sql << u"where "_s + SubjectWhere(code, year, kind);
    return sql;
}

// --- the controller ------------------------------------------------------------------------------

TPredmetEditController::TPredmetEditController(TPredmetEditView& view, TSubjectRecord& record)
    : view_(view), record_(record)
{}

void TPredmetEditController::FormCreate()
{
    mayClose_ = true;
    // Remembered for the form's life: Open, ShowFlags and WriteFlags touch the attribute flags
    // only when this is true.
    attributesShown_ = subject_rules::ShowAttributeBoxes(
        [this](SubjectFlag f, bool visible) { view_.setFlagVisible(f, visible); });
    // The teaching state is required, so its combo gets no empty item; the unit may be left out
    // and gets one.
    const TCodeListItems states = CodeListItems(QString::fromUtf16(kTeachingStateList), {}, true);
    view_.setCodeItems(SubjectControl::TeachingState, states.codes, states.names);
    const TCodeListItems units = CodeListItems(QString::fromUtf16(kUnitList), {}, false);
    view_.setCodeItems(SubjectControl::Unit, units.codes, units.names);
}

QString TPredmetEditController::EditSubject(const QString& code, bool isNew, bool editable,
                                            QChar kind, int year)
{
    if (!Open(code, isNew, editable, kind, year))
        return {};
    return Finish(view_.showModal());
}

bool TPredmetEditController::Open(const QString& code, bool isNew, bool editable, QChar kind,
                                  int year)
{
    kind_ = kind;
    year_ = year;
    result_.clear();
    mayClose_ = true;
    if (!record_.open(SubjectRecordSql(code, year, kind, isNew)))
        return false;
    // Closed here because EditSubject does not call Finish after a failed Open.
    if (!isNew && record_.isEmpty()) {
        view_.message(QString::fromUtf16(kSubjectMissing) + code);
        record_.close();
        return false;
    }
    view_.setOkVisible(isNew || editable);
    view_.setPanelEnabled(isNew || editable);

    if (isNew) {
        view_.setCodeEnabled(true);
        for (SubjectFlag f : {SubjectFlag::Web, SubjectFlag::GroupSort, SubjectFlag::Repeat,
                              SubjectFlag::AssignedPoints})
            view_.setFlag(f, false);
        if (attributesShown_)
            for (SubjectFlag f : AttributeFlags())
                view_.setFlag(f, false);
        // The row must exist before its defaults are set, and VSEMPOC must be set before
        // ApplySemesterRule reads it. With count "1" that call replaces the start "1" written here
        // by "3".
        record_.insert();
        record_.setValue(u"VID"_s, u"0"_s);
        record_.setValue(u"PFAKULTA"_s, CurrentFaculty);
        record_.setValue(u"VSEMZAC"_s, u"1"_s);
        record_.setValue(u"VSEMPOC"_s, u"1"_s);
        record_.setValue(u"VMAPRAXI"_s, u"N"_s);
        record_.setValue(u"VRVCEM"_s, u"HT"_s);
        record_.setValue(u"VPLATIOD"_s, u"1348"_s);
        record_.setValue(u"VPLATIDO"_s, u"9999"_s);
        view_.setHint(SubjectControl::TeachingSubject, {});
        // A new row takes the start its one semester gives.
        ApplySemesterRule(true);
    } else {
        view_.setHint(SubjectControl::TeachingSubject,
                      record_.subjectName(record_.value(u"VMATKA"_s), year));
        ShowFlags();
        view_.setCodeEnabled(false);
        if (editable)
            record_.edit();
        // Showing a subject changes nothing of it: only the user's click on the number of
        // semesters sets the start.
        ApplySemesterRule(false);
    }
    view_.resetEditColors();
    return true;
}

// Saves only after OK on a record being edited or inserted; otherwise pending changes are
// cancelled. A record opened for viewing is in neither state and is just closed. The result is the
// saved code, empty after a failed write.
QString TPredmetEditController::Finish(EditResult result)
{
    if (result == EditResult::Ok && (record_.editing() || record_.inserting())) {
        result_ = view_.text(SubjectControl::Code).trimmed();
        // The total is taken from the record's fields: "4" and an empty V2BODY give "4", "4" and
        // "3" give "7".
        record_.setValue(u"VBODY"_s, QString::number(WholeNumberOr0(record_.value(u"V1BODY"_s))
                                                     + WholeNumberOr0(record_.value(u"V2BODY"_s))));
        WriteFlags();
        // Who changed the subject last, and when, as every other write of the catalogue records.
        record_.setValue(u"PKDO"_s, LoginUser);
        record_.setTime(u"PDT"_s, record_.serverNow());
        record_.trimFields();
        if (record_.postAndReadId(result_) < 0) {
            view_.message(QString::fromUtf16(kSubjectWriteFailed));
            // The caller must not believe that the subject exists.
            result_.clear();
        }
    } else if (record_.editing() || record_.inserting()) {
        record_.cancel();
    }
    record_.close();
    return result_;
}

bool TPredmetEditController::BokClick()
{
    const TSubjectVerdict v = SubjectEditVerdict(Input(), Lookups());
    // Written back even when the verdict failed, so the user goes on from the corrected texts.
    // This also has to precede Finish, which sums the points from the record.
    for (const auto& [control, text] : v.writes)
        view_.writeText(control, text);
    // Kept in result_, so if the user then cancels, Finish returns the code of the subject that
    // already exists.
    if (v.duplicateCode)
        result_ = view_.text(SubjectControl::Code).trimmed();
    if (v.ok) {
        mayClose_ = true;
        return true;
    }
    for (const QString& m : v.messages)
        view_.message(m);
    if (v.focus != SubjectControl::None)
        view_.focus(v.focus);
    mayClose_ = false;
    return false;
}

void TPredmetEditController::BCancelClick() { mayClose_ = true; }

// Choosing the number of semesters also resets the start, overwriting one chosen earlier.
void TPredmetEditController::DBRGVSemPocClick() { ApplySemesterRule(true); }

void TPredmetEditController::EditVMatkaExit()
{
    view_.setHint(
        SubjectControl::TeachingSubject,
        record_.subjectName(view_.text(SubjectControl::TeachingSubject).trimmed(), year_));
}

TSubjectEditInput TPredmetEditController::Input() const
{
    TSubjectEditInput in;
    // The code box is enabled by Open for a new subject only, so its state tells new from
    // existing.
    in.newCode = view_.codeEnabled();
    in.code = view_.text(SubjectControl::Code);
    // Start and count are read from the record's fields, not from the view like the texts below.
    in.semesterStart = record_.value(u"VSEMZAC"_s);
    in.semesterCount = record_.value(u"VSEMPOC"_s);
    in.name = view_.text(SubjectControl::Name);
    in.numbers = subject_rules::SemesterTextsOf(view_);
    in.examination = view_.text(SubjectControl::Examination);
    in.institute = view_.text(SubjectControl::Institute);
    in.teachingStateChosen = view_.itemIndex(SubjectControl::TeachingState) >= 0;
    in.yearExtent = view_.text(SubjectControl::YearExtent);
    in.teachingSubject = view_.text(SubjectControl::TeachingSubject);
    in.assignedPoints = view_.flag(SubjectFlag::AssignedPoints);
    return in;
}

// The duplicate check asks with kind '*' and year 0, the teaching subject with kind 'Q' and the
// opened year. The functions hold this controller, so they must not outlive it.
TSubjectLookups TPredmetEditController::Lookups()
{
    TSubjectLookups l;
    l.subjectAnywhere = [this](const QString& c) { return record_.subjectExists(c, u'*', 0); };
    l.codeExists = [this](const QString& list, const QString& c) {
        return record_.codeExists(list, c);
    };
    l.ordinarySubject = [this](const QString& c) { return record_.subjectExists(c, u'Q', year_); };
    return l;
}

void TPredmetEditController::ApplySemesterRule(bool setStart)
{
    const TSemesterRule rule = SemesterRule(record_.value(u"VSEMPOC"_s));
    // A record opened for viewing accepts no values, so only the second semester's visibility is
    // set then.
    if (setStart && (record_.editing() || record_.inserting()))
        record_.setValue(u"VSEMZAC"_s, rule.start);
    view_.setSecondSemesterVisible(rule.secondSemester);
}

void TPredmetEditController::ShowFlags()
{
    auto isT = [this](SubjectFlag f) { return record_.value(SubjectFlagField(f)) == u"T"_s; };
    for (SubjectFlag f : {SubjectFlag::Web, SubjectFlag::GroupSort, SubjectFlag::Repeat})
        view_.setFlag(f, isT(f));
    if (attributesShown_)
        for (SubjectFlag f : AttributeFlags())
            if (f != SubjectFlag::Attr9)
                view_.setFlag(f, isT(f));
    view_.setFlag(SubjectFlag::AssignedPoints, AssignedPointsChecked(record_.value(
                                                   SubjectFlagField(SubjectFlag::AssignedPoints))));
}

void TPredmetEditController::WriteFlags()
{
    auto write = [this](SubjectFlag f) {
        // An unchecked flag is stored as empty, so any stored value other than "T" becomes empty
        // on saving.
        record_.setValue(SubjectFlagField(f), view_.flag(f) ? u"T"_s : QString());
    };
    for (SubjectFlag f : {SubjectFlag::Web, SubjectFlag::GroupSort, SubjectFlag::Repeat})
        write(f);
    const QString assigned = SubjectFlagField(SubjectFlag::AssignedPoints);
    // The stored value is read first because AssignedPointsValue may have to keep it.
    record_.setValue(assigned, AssignedPointsValue(record_.value(assigned),
                                                   view_.flag(SubjectFlag::AssignedPoints)));
    if (attributesShown_)
        for (SubjectFlag f : AttributeFlags())
            if (f != SubjectFlag::Attr9)
                write(f);
}

}  // namespace lumo
