/*
 * Checks, completes and saves a subject taken at a foreign or another Czech university. Open loads
 * or inserts the row, bOKClick judges the entries through ForeignSubjectVerdict, and Finish saves
 * or cancels and closes the row; EditForeignSubject runs these steps around the modal window. When
 * a subject used in exams has changed in what identifies it, the edit is turned into a new row
 * with a new code and the old row is left as it was. The controller's flags isNew_ and copied_
 * carry that decision from bOKClick to Save. The result is the saved code, or an empty string when
 * nothing was saved.
 */
#include "forms/subjects/_epredmcizi.h"

#include "forms/subjects/_SubjectCodeLists.h"
#include "forms/subjects/_SubjectRules.h"

#include "foundation/params/_params.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/util/_PROC_text.h"

using namespace Qt::StringLiterals;

namespace lumo {

using namespace subject_rules;

// Pads the number to eight digits behind an X: 42 gives X00000042. A negative number stands for a
// failed draw and gives an empty code, which callers have to test. A number of more than eight
// digits is not cut, so the code would grow longer.
QString ForeignSubjectCode(int sequenceValue)
{
    if (sequenceValue < 0)
        return {};
    return u"X"_s + QString::number(sequenceValue).rightJustified(8, u'0');
}

namespace {

bool listValue(const TForeignSubjectLookups& lookups, const char16_t* list, const QString& code)
{
    return lookups.codeExists(QString::fromUtf16(list), code);
}

// Lets CodeListVerdict ask the given list through the lookups, so that the rules here need no
// database of their own.
TFieldVerdict codeOf(const TForeignSubjectLookups& lookups, const char16_t* list,
                     const QString& text, bool required, const char16_t* label)
{
    return CodeListVerdict(text, required, QString::fromUtf16(label),
                           [&](const QString& c) { return listValue(lookups, list, c); });
}

}  // namespace

// Runs the checks in a fixed order and returns at the first one that fails, so the order decides
// which message the user sees first. Corrections to the controls are collected in the verdict
// rather than made here; bOKClick carries them out.
TForeignSubjectVerdict ForeignSubjectVerdict(const TForeignSubjectInput& input,
                                             const TForeignSubjectLookups& lookups)
{
    TForeignSubjectVerdict v;
    RuleChain chain(v);
    // The checks work on a copy, because values corrected on the way must also hold for the checks
    // that follow.
    TForeignSubjectInput in = input;
    const bool two = TwoSemesters(in.semesterCount);

    FillSemesterNumbers(chain, in.numbers, two);
    // With one semester the second letter is cleared twice: as a write for the control, and in the
    // copy. Without the latter, the joined examination below would still contain it.
    if (!two) {
        chain.Write(SubjectControl::Examination2, in.examination2, QString());
        in.examination2.clear();
    }
    // The two letters are joined without blanks: A and B give AB, A with an empty second one gives
    // A. Examination and sums are set before the first check that can return, so they are filled
    // in even in a failed verdict, and bOKClick writes them to the row either way.
    v.examination = in.examination1.trimmed() + in.examination2.trimmed();
    // Text that is not a whole number counts as 0 here, so 4 and an empty field make 4.
    v.points = WholeNumberOr0(in.numbers.points1) + WholeNumberOr0(in.numbers.points2);
    v.credits = WholeNumberOr0(in.numbers.credits1) + WholeNumberOr0(in.numbers.credits2);

    // The university: a foreign one by its name, a Czech one ("203") by its code, never both.
    if (!chain.Check(SubjectControl::State, in.state,
                     codeOf(lookups, kStateList, in.state, true, kForeignStateLabel)))
        return v;
    // The state decides which of the two university fields is required; the other one then has to
    // be empty.
    const bool czech = in.state.trimmed() == QString::fromUtf16(kCzechState);
    const QString foreignName = in.foreignName.trimmed();
    const QString czechCode = in.czechUniversity.trimmed();
    if (!czech) {
        if (!chain.Check(SubjectControl::ForeignName, in.foreignName,
                         RequiredVerdict(in.foreignName, QString::fromUtf16(kForeignNameLabel)))) {
            // The rule about the two fields follows as a further message, since a missing name
            // alone would not explain that the state asks for it.
            chain.AddMessage(QString::fromUtf16(kForeignUniversityRule));
            return v;
        }
        if (!czechCode.isEmpty()) {
            chain.Fail(QString::fromUtf16(kForeignUniversityRule), SubjectControl::CzechUniversity);
            return v;
        }
    } else {
        if (!chain.Check(SubjectControl::CzechUniversity, in.czechUniversity,
                         codeOf(lookups, kCzechUniversityList, in.czechUniversity, true,
                                kCzechUniversityLabel))) {
            chain.AddMessage(QString::fromUtf16(kForeignUniversityRule));
            return v;
        }
        if (!foreignName.isEmpty()) {
            chain.Fail(QString::fromUtf16(kForeignUniversityRule), SubjectControl::ForeignName);
            return v;
        }
    }

    if (!chain.Check(SubjectControl::Name, in.name,
                     RequiredVerdict(in.name, QString::fromUtf16(kNameLabel))))
        return v;
    if (!chain.Check(SubjectControl::EnglishName, in.englishName,
                     RequiredVerdict(in.englishName, QString::fromUtf16(kEnglishNameLabel))))
        return v;
    if (!CheckSemesterRanges(chain, in.numbers, two))
        return v;
    if (!chain.Check(
            SubjectControl::Examination1, in.examination1,
            codeOf(lookups, kForeignExaminationList, in.examination1, true, kExamination1Label)))
        return v;
    // The second letter is checked only while its panel is shown, and it may be empty there; the
    // first letter is required.
    if (in.secondPanelShown
        && !chain.Check(
            SubjectControl::Examination2, in.examination2,
            codeOf(lookups, kForeignExaminationList, in.examination2, false, kExamination2Label)))
        return v;
    // The pair of letters against the subject's examinations and its number of semesters.
    if (!chain.Check(SubjectControl::Examination1, in.examination1,
                     codeOf(lookups, kExaminationList, v.examination, true, kExaminationLabel)))
        return v;
    // The joined letters are judged against the number of semesters and against whether the second
    // semester's numbers are filled in. A failure points to the first letter, although the second
    // may be the cause.
    if (!chain.Check(SubjectControl::Examination1, in.examination1,
                     ExaminationVerdict(v.examination, two ? 2 : 1, in.numbers.SecondFilled())))
        return v;
    // Only whether a language is chosen matters, so index 0 stands for any choice and -1 for none.
    // Being the last check, it needs no early return: the outcome is already in the verdict.
    chain.Check(SubjectControl::Language, QString(),
                ComboVerdict(in.languageChosen ? 0 : -1, QString::fromUtf16(kLanguageLabel)));
    return v;
}

// Lists the changed values as words for the question to the user, and an empty string means that
// nothing changed. The comparison is exact, so a trailing blank counts as a change.
QString ForeignSubjectChanges(const TForeignIdentity& loaded, const TForeignIdentity& now)
{
    QStringList words;
    auto note = [&](const QString& a, const QString& b, const char16_t* word) {
        if (a != b)
            words << QString::fromUtf16(word);
    };
    note(loaded.name, now.name, kChangeName);
    note(loaded.examination, now.examination, kChangeExamination);
    note(loaded.state, now.state, kChangeState);
    note(loaded.czechUniversity, now.czechUniversity, kChangeCzechUniversity);
    note(loaded.foreignName, now.foreignName, kChangeForeignName);
    return words.join(u", "_s);
}

QString ForeignSubjectCopyQuestion(const QString& changes, int examCount)
{
    return u"Změnili jste "_s + changes + u".\rTyto změny u předmětu nelze provést, neboť je \r"_s
           + QString::number(examCount)
           + u"x použit ve zkouškách.\r\rMá se vytvořit nový cizí předmět"_s;
}

// Takes one letter out of VTYP, counted from 0. For "AB" position 1 gives B; for "A", or for "A"
// followed by a blank, it gives an empty string, so a missing second letter never reaches the
// control as a space.
QString ExaminationLetter(const QString& vtyp, int position)
{
    if (position < 0 || position >= vtyp.size())
        return {};
    const QChar c = vtyp.at(position);
    return c == u' ' || c.unicode() == 0 ? QString() : QString(c);
}

// Field and value pairs for a new row, written by NovyPredmet before anything else. The list is
// built on the first call and lives as long as the program, so the reference stays valid.
const QList<std::pair<QString, QString>>& NewForeignSubjectFields()
{
    static const QList<std::pair<QString, QString>> fields{
        {u"VID"_s, u"0"_s},         {u"PVYUCOVAN"_s, u"V"_s},    {u"PNEVEN"_s, u"T"_s},
        {u"PSKUPINA"_s, u"C"_s},    {u"PATRPRIDBODY"_s, u"N"_s}, {u"PLZEOPAKOVAT"_s, u"T"_s},
        {u"VRVCEM"_s, u"HT"_s},     {u"VMAPRAXI"_s, u"N"_s},     {u"VPLATNA"_s, u"T"_s},
        {u"VPLATIOD"_s, u"1348"_s}, {u"VPLATIDO"_s, u"9999"_s}};
    return fields;
}

// The fields that a copy takes over. POVINN is left out because the copy gets its own code, and so
// are PKDO and PDT, which Save writes anew. VTYP, VBODY and VEBODY are included, so they must be
// up to date in the row before RememberForCopy reads it.
const QStringList& ForeignCopyFields()
{
    static const QStringList fields{
        u"PNAZEV"_s, u"PANAZEV"_s,    u"VSEMZAC"_s,    u"VSEMPOC"_s,    u"VTYP"_s,
        u"V1BODY"_s, u"V2BODY"_s,     u"V1EBODY"_s,    u"V2EBODY"_s,    u"VBODY"_s,
        u"VEBODY"_s, u"PSTAT"_s,      u"PCIZIFAK"_s,   u"PPROFAK"_s,    u"PVYJAZYK"_s,
        u"PTEXT1"_s, u"VROZSAHPR1"_s, u"VROZSAHPR2"_s, u"VROZSAHCV1"_s, u"VROZSAHCV2"_s};
    return fields;
}

// The block commits by itself, so a placement cannot be rolled back afterwards. The names with
// colons are the binds that the caller has to supply.
QStringList SmallGroupPlacementBlock()
{
    return {u"declare"_s,
            u"    ret pls_integer;"_s,
            u"BEGIN"_s,
            u"stdowner.proc_verzuj_pskup ("_s,
            u":SKUPINA,"_s,
            u":SKR,"_s,
            u"'1',"_s,
            u"stdowner.pckg_types.proc_varray(:POVINN),"_s,
            u"stdowner.pckg_types.proc_iarray(:EBODY),"_s,
            u"ret);"_s,
            u"commit;"_s,
            u"END;"_s};
}

QStringList SmallGroupsSql()
{
    return {u"Select Distinct(B_POVINN), B_PNAZEV"_s,
            u"  from TABLE(pckg_stud_plan.stud_plan(:PLAN, :SKR))"_s,
            u" where B_TYP_BLOKU = \"B\""_s, u" order by B_POVINN"_s};
}

// --- the controller ------------------------------------------------------------------------------

TPredmetCiziEditController::TPredmetCiziEditController(TPredmetCiziEditView& view,
                                                       TForeignSubjectRecord& record)
    : view_(view), record_(record)
{}

// Remembers whether the attribute boxes are shown at this installation. When they are not, their
// state says nothing about the row, and the other methods take the flags from the row instead.
void TPredmetCiziEditController::FormCreate()
{
    mayClose_ = true;
    attributesShown_ = subject_rules::ShowAttributeBoxes(
        [this](SubjectFlag f, bool visible) { view_.setFlagVisible(f, visible); });
    const TCodeListItems languages = CodeListItems(QString::fromUtf16(kLanguageList), {}, true);
    view_.setCodeItems(SubjectControl::Language, languages.codes, languages.names);
}

// Returns the code of the saved subject. A row that could not be opened, a cancelled window and a
// failed save all give an empty string.
QString TPredmetCiziEditController::EditForeignSubject(const QString& code, bool isNew,
                                                       bool editable, const QString& plan, int year,
                                                       QChar kind)
{
    if (!Open(code, isNew, editable, plan, year, kind))
        return {};
    return Finish(view_.showModal());
}

bool TPredmetCiziEditController::Open(const QString& code, bool isNew, bool editable,
                                      const QString& plan, int year, QChar kind)
{
    // Everything left from an earlier edit is reset first, so that an early return cannot hand
    // back an old code or old group codes.
    result_.clear();
    kind_ = kind;
    year_ = year;
    isNew_ = isNew;
    copied_ = false;
    mayClose_ = true;
    groupCodes_.clear();
    if (!record_.open(SubjectRecordSql(code, year, kind, isNew)))
        return false;
    // No row is an error only for an existing subject; a new one gets its row from NovyPredmet
    // below.
    if (!isNew && record_.isEmpty()) {
        view_.message(QString::fromUtf16(kSubjectMissing) + code);
        record_.close();
        return false;
    }

    if (isNew) {
        NovyPredmet(false);
        view_.setPanelEnabled(true);
        view_.setOkEnabled(true);
    } else {
        if (attributesShown_)
            for (SubjectFlag f : AttributeFlags())
                view_.setFlag(f, record_.value(SubjectFlagField(f)) == u"T"_s);
        view_.setCodeLabel(record_.value(u"POVINN"_s));
        view_.setChangedByVisible(true);
        view_.setPanelEnabled(editable);
        view_.setOkEnabled(editable);
        if (editable)
            record_.edit();
    }

    // The group list starts hidden and is shown again only by LoadSmallGroups, so Save ignores it
    // whenever no groups were loaded.
    view_.setSmallGroupVisible(false);
    const TParamsF* params = FacultyParams(CurrentFaculty);
    if (isNew && params && params->pmCiziDoMaleSkup && !plan.trimmed().isEmpty())
        LoadSmallGroups(plan.trimmed());

    // The values as loaded, against which bOKClick later looks for changes. They have to be taken
    // before the user can edit anything.
    loaded_ = Identity();
    const QString vtyp = record_.value(u"VTYP"_s);
    view_.writeText(SubjectControl::Examination1, ExaminationLetter(vtyp, 0));
    view_.writeText(SubjectControl::Examination2, ExaminationLetter(vtyp, 1));
    if (record_.inserting() && record_.value(u"PSTAT"_s).isEmpty())
        record_.setValue(u"PSTAT"_s, QString::fromUtf16(kCzechState));
    // Showing a subject changes nothing of it: only a new row takes the start of its semesters.
    ApplySemesterRule(record_.inserting());
    return true;
}

// The outcome of Save is not looked at here: result_ is set only when the write succeeded and
// stays empty otherwise. The row is closed in either case, so this comes last in an edit.
QString TPredmetCiziEditController::Finish(EditResult result)
{
    if (result == EditResult::Ok)
        Save();
    else if (record_.editing() || record_.inserting())
        record_.cancel();
    record_.close();
    return result_;
}

// Starts a new row, either an empty subject or a copy of the remembered values. The insert has to
// come first, since the values need a row to go into. A copy must be preceded by RememberForCopy.
void TPredmetCiziEditController::NovyPredmet(bool copy)
{
    record_.insert();
    for (const auto& [field, value] : NewForeignSubjectFields())
        record_.setValue(field, value);
    record_.setValue(u"PFAKULTA"_s, InstallationCode);
    // A failed draw leaves the code empty; Save then refuses the row with its message.
    record_.setValue(u"POVINN"_s, ForeignSubjectCode(record_.nextCodeValue()));
    if (copy) {
        // The copy carries the changed values and the subject's attribute flags.
        for (const auto& [field, value] : remembered_)
            record_.setValue(field, value);
        if (attributesShown_)
            for (SubjectFlag f : AttributeFlags())
                view_.setFlag(f, record_.value(SubjectFlagField(f)) == u"T"_s);
    } else {
        // At one installation the first three attributes start ticked; elsewhere all start clear.
        // This sets only the boxes, and Save carries them into the row.
        const bool preset = InstallationCode == QString::fromUtf16(kFlagsPresetInstitution);
        for (SubjectFlag f : AttributeFlags())
            view_.setFlag(f, preset
                                 && (f == SubjectFlag::Attr1 || f == SubjectFlag::Attr2
                                     || f == SubjectFlag::Attr3));
        record_.setValue(u"VSEMZAC"_s, u"3"_s);
        record_.setValue(u"VSEMPOC"_s, u"1"_s);
    }
    // Save reads both marks: a new row has its code checked for being taken, and a copied one
    // keeps the flags it brought along.
    copied_ = copy;
    isNew_ = true;
    view_.setChangedByVisible(false);
    view_.setCodeLabel(record_.value(u"POVINN"_s));
}

// Gives Ok or Cancel when the window may close, and no value when it has to stay open. mayClose_
// follows the same decision.
std::optional<EditResult> TPredmetCiziEditController::bOKClick()
{
    const bool rowOpen = record_.editing() || record_.inserting();
    TForeignSubjectLookups lookups;
    lookups.codeExists = [this](const QString& list, const QString& c) {
        return record_.codeExists(list, c);
    };
    const TForeignSubjectVerdict v = ForeignSubjectVerdict(Input(), lookups);
    // The corrections are shown even when the verdict failed, so the user sees the values that
    // were judged.
    for (const auto& [control, text] : v.writes)
        view_.writeText(control, text);
    // The joined examination must be in the row before Identity is read below, because Identity
    // takes it from VTYP; otherwise a changed letter would go unnoticed.
    if (rowOpen) {
        record_.setValue(u"VTYP"_s, v.examination);
        record_.setValue(u"VBODY"_s, QString::number(v.points));
        record_.setValue(u"VEBODY"_s, QString::number(v.credits));
    }
    mayClose_ = false;
    if (!v.ok) {
        for (const QString& m : v.messages)
            view_.message(m);
        if (v.focus != SubjectControl::None)
            view_.focus(v.focus);
        return std::nullopt;
    }
    mayClose_ = true;
    // A new row has no exams yet, so the comparison with the loaded values is skipped.
    if (isNew_)
        return EditResult::Ok;

    // A subject that exams use keeps what identifies it to them.
    const QString changes = ForeignSubjectChanges(loaded_, Identity());
    if (changes.isEmpty())
        return EditResult::Ok;
    const std::optional<int> used = record_.examCount(record_.value(u"POVINN"_s));
    // Without a count it is unknown whether exams use the subject, so the window stays open and
    // nothing is saved.
    if (!used) {
        mayClose_ = false;
        return std::nullopt;
    }
    if (*used == 0)
        return EditResult::Ok;
    // Declining the copy gives Cancel, and Finish then drops all the edits, not just the ones
    // listed in the question.
    if (!view_.ask(ForeignSubjectCopyQuestion(changes, *used)))
        return EditResult::Cancel;
    // The order matters: the changed values are read first, because cancel discards them, and only
    // then can the new row be inserted. The used subject keeps its stored values, and the Ok
    // returned here makes Finish save the copy.
    RememberForCopy();
    record_.cancel();
    NovyPredmet(true);
    return EditResult::Ok;
}

void TPredmetCiziEditController::bCancelClick() { mayClose_ = true; }

// A click on the number of semesters also resets the start, unlike opening an existing subject,
// where the stored start is kept.
void TPredmetCiziEditController::rgVSemPocClick() { ApplySemesterRule(true); }

// Gathers what the verdict needs: the number of semesters from the row, the rest from the view as
// the user sees it. A combo box without a choice has index -1.
TForeignSubjectInput TPredmetCiziEditController::Input() const
{
    TForeignSubjectInput in;
    in.semesterCount = record_.value(u"VSEMPOC"_s);
    in.secondPanelShown = view_.secondSemesterVisible();
    in.name = view_.text(SubjectControl::Name);
    in.englishName = view_.text(SubjectControl::EnglishName);
    in.numbers = subject_rules::SemesterTextsOf(view_);
    in.examination1 = view_.text(SubjectControl::Examination1);
    in.examination2 = view_.text(SubjectControl::Examination2);
    in.state = view_.text(SubjectControl::State);
    in.czechUniversity = view_.text(SubjectControl::CzechUniversity);
    in.foreignName = view_.text(SubjectControl::ForeignName);
    in.languageChosen = view_.itemIndex(SubjectControl::Language) >= 0;
    return in;
}

// Reads the row, not the controls. The values are matched to the struct by position, so their
// order must follow its declaration.
TForeignIdentity TPredmetCiziEditController::Identity() const
{
    return {record_.value(u"PNAZEV"_s), record_.value(u"VTYP"_s), record_.value(u"PSTAT"_s),
            record_.value(u"PCIZIFAK"_s), record_.value(u"PPROFAK"_s)};
}

// Shows or hides the second semester in any case, but writes the start only when asked to and only
// into a row open for writing.
void TPredmetCiziEditController::ApplySemesterRule(bool setStart)
{
    const TSemesterRule rule = SemesterRule(record_.value(u"VSEMPOC"_s));
    if (setStart && (record_.editing() || record_.inserting()))
        record_.setValue(u"VSEMZAC"_s, rule.start);
    view_.setSecondSemesterVisible(rule.secondSemester);
}

void TPredmetCiziEditController::LoadSmallGroups(const QString& plan)
{
    const std::optional<QList<TSmallGroupItem>> groups = record_.smallGroups(plan, year_);
    if (!groups)
        return;
    // The blank first item means no group, so the items are one ahead of groupCodes_: the third
    // item, index 2, belongs to groupCodes_ index 1. Save subtracts 1 for this reason.
    QStringList items{QString()};
    for (const TSmallGroupItem& g : *groups) {
        items << g.code + u" - "_s + g.name;
        groupCodes_ << g.code;
    }
    view_.setSmallGroupItems(items);
    view_.setSmallGroupVisible(true);
}

void TPredmetCiziEditController::RememberForCopy()
{
    remembered_.clear();
    for (const QString& field : ForeignCopyFields())
        remembered_.append({field, record_.value(field)});
    // Shown boxes hold the user's latest choice, which is not in the row yet, so they take
    // precedence; hidden ones leave the row's own value to be copied.
    for (SubjectFlag f : AttributeFlags()) {
        const QString field = SubjectFlagField(f);
        remembered_.append({field, attributesShown_ ? (view_.flag(f) ? u"T"_s : QString())
                                                    : record_.value(field)});
    }
}

// Completes the row, makes sure that a new code is free, writes the row and then places the
// subject in the chosen group. On failure a message is shown, a row still open is cancelled and
// result_ stays empty.
bool TPredmetCiziEditController::Save()
{
    if (!record_.editing() && !record_.inserting())
        return false;
    record_.setValue(u"PKDO"_s, LoginUser);
    record_.setTime(u"PDT"_s, record_.serverNow());
    // The preset ticks of a new subject must be stored even where the boxes are hidden. A copy is
    // excepted, as it already has its flags in the row.
    const bool presetFlags =
        isNew_ && !copied_ && InstallationCode == QString::fromUtf16(kFlagsPresetInstitution);
    if (attributesShown_ || presetFlags)
        for (SubjectFlag f : AttributeFlags())
            record_.setValue(SubjectFlagField(f), view_.flag(f) ? u"T"_s : QString());

    QString code = record_.value(u"POVINN"_s);
    if (isNew_) {
        // A code that is taken already (a code typed by hand elsewhere) is drawn again, a bounded
        // number of times.
        int draws = 0;
        while (!code.isEmpty()) {
            const Lookup taken = record_.subjectExists(code, u'*', 0);
            if (taken == Lookup::No)
                break;
            // A failed lookup ends the search at once, because the code cannot be shown to be
            // free. The counter allows exactly kForeignCodeDraws new codes: with a limit of 3, the
            // fourth code found taken clears it.
            if (taken == Lookup::Failed || ++draws > kForeignCodeDraws) {
                code.clear();
                break;
            }
            // A failed draw gives an empty code, which ends the loop and makes the save fail
            // below.
            code = ForeignSubjectCode(record_.nextCodeValue());
            if (!code.isEmpty())
                record_.setValue(u"POVINN"_s, code);
        }
    }
    record_.trimFields();
    // An empty code stops the test before the row is posted, so a subject without a code is never
    // written.
    if (code.isEmpty() || record_.postAndReadId(code) < 0) {
        view_.message(QString::fromUtf16(kForeignWriteFailed));
        if (record_.editing() || record_.inserting())
            record_.cancel();
        return false;
    }
    // Set once the row is stored, so the caller gets the code even if the placement below fails.
    result_ = code;

    const int group = view_.smallGroupVisible() ? view_.smallGroupIndex() : -1;
    // Index 0 is the blank item and -1 means no list or no choice; neither places the subject
    // anywhere.
    if (group >= 1 && group <= groupCodes_.size()) {
        const QString groupCode = groupCodes_.at(group - 1);
        if (DeveloperMode)
            view_.message(groupCode);
        QString error;
        // The subject is already saved at this point, so a failed placement is only reported and
        // the method still returns true.
        if (!record_.placeInSmallGroup(groupCode, year_, code,
                                       WholeNumberOr0(record_.value(u"VEBODY"_s)), error))
            view_.message(QString::fromUtf16(kSmallGroupPlacementFailed) + error);
    }
    return true;
}

}  // namespace lumo
