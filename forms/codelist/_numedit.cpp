/*
 * Edits, adds, copies or just shows one row of any code list in a window with a fixed number of
 * generic slots. Prepare reads the row, hands its columns out to slots, then applies read-only
 * rules, pickers and copied values in that order. BokClick checks and saves, and Finish returns
 * the code or "-1". The decisions that need neither window nor database are free functions at the
 * top; the controller feeds them from the request, the session snapshot and the row, and passes
 * their answers to the view.
 */
#include "forms/codelist/_numedit.h"

#include "foundation/codelist/_NumPicker.h"
#include "foundation/params/_params.h"
#include "foundation/session/_DirectSql.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/signin/_Prava.h"
#include "foundation/util/_PROC_text.h"
#include "foundation/util/_PROC_ui.h"

#include "platform/db/OraQuery.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

const QString kObor = u"OBOR"_s;
const QString kFakulta = u"FAKULTA"_s;

bool IsStandardColumn(const QString& column)
{
    return InStarList(column, QString::fromUtf16(kStandardColumns));
}

QString Trimmed(const TNumEditData& data, const QString& column)
{
    // A column the list does not have reads as empty, so the checks below can name columns of
    // particular lists without testing for them first.
    return data.columns().contains(column) ? data.value(column).trimmed() : QString();
}

}  // namespace

// --- the slots ----------------------------------------------------------------------------------------

TSlotPlan AssignSlots(const QStringList& columns, const QString& list, const QString& editFaculty,
                      bool copyMode)
{
    TSlotPlan plan;
    const QString upperList = list.toUpper();
    for (const QString& name : columns) {
        const QString column = name.toUpper();
        // These flags are set ahead of the filters below, so BokClick can stamp the two columns
        // whether or not they get a slot.
        if (column == u"KDO")
            plan.hasKdo = true;
        else if (column == u"DT")
            plan.hasDt = true;
        if (IsStandardColumn(column)) {
            // A standard column has no slot but is still copied, except KOD: the copy needs a code
            // of its own.
            if (copyMode && column != u"KOD")
                plan.copyColumns << column;
            continue;
        }
        // The new study plans' flag is a matter of the one faculty that uses them.
        if (upperList == kObor && column == u"NOVY_SP" && editFaculty != u"11210")
            continue;
        // Columns beyond the last slot are neither shown nor copied, because this skip comes
        // before both lists are filled. The loop still runs on, so that a later KDO or DT is
        // noticed.
        if (plan.slotColumns.size() >= kSlotCount)
            continue;
        plan.slotColumns << column;
        if (copyMode)
            plan.copyColumns << column;
    }
    return plan;
}

int FormShrinkPixels(int rowsUsed)
{
    // Each row fewer in use takes another ZoomPixels(25) off the height.
    return (kSlotRows + ZoomPixels(1) - rowsUsed) * ZoomPixels(25);
}

TSlotRule SlotRule(const TSlotRuleInput& in)
{
    TSlotRule r;
    const QString list = in.list.toUpper();
    const QString& c = in.column;
    // Tested apart from the chain below, so FAKULTA is read-only in every list.
    if (c == kFakulta)
        r.readOnly = true;
    if (list == u"POTYPX" && c == u"POUZITI") {
        r.readOnly = true;
        if (in.isNew)
            r.newValue = u"S"_s;
    } else if (list == u"USTAV" && in.departmentLocked && (c == u"ZKRATKA" || c == u"IDORG")) {
        // Once a department has its IDORG and department edits are blocked, its abbreviation and
        // the IDORG itself are fixed; the other columns stay open unless another rule closes them.
        r.readOnly = true;
    } else if (list == u"FAK" && in.installationCode == u"11000") {
        static const QStringList deanColumns{u"DEKAN"_s,    u"DEKANTITUL"_s,    u"ADEKANTITUL"_s,
                                             u"PRODEKAN"_s, u"PRODEKANTITUL"_s, u"APRODEKANTITUL"_s,
                                             u"IDDEKAN"_s,  u"IDPRODEKAN"_s};
        if (deanColumns.contains(c))
            r.readOnly = true;
        // The two ID columns are read-only for typing but carry a button; t01Click fills them,
        // with the names and titles, from the person picked.
        if (c == u"IDDEKAN")
            r.deanButton = 1;
        else if (c == u"IDPRODEKAN")
            r.deanButton = 2;
    } else if (list == u"TSTIP" && c == u"FISKJ_FILTR") {
        r.readOnly = !in.stipPovDisp;
    } else if (list == kObor) {
        if (c == u"BEH") {
            r.readOnly = true;
            // A new row starts as run 1. A copy is left out here, since its value comes from the
            // source row or from ApplyCopy.
            if (in.isNew && !in.isCopy)
                r.newValue = u"1"_s;
        } else if (c == u"MATKA" || c == u"STUPR2") {
            r.readOnly = true;
        } else if (c == u"PRO_STAZ") {
            r.readOnly = true;
            r.greyCaption = true;
        } else if (in.newAccreditation
                   && (c == u"STUPR" || c == u"NOBOR1" || c == u"NOBOR2" || c == u"JAZYK")) {
            r.readOnly = true;
        }
    }
    return r;
}

// Anything but an exact "A" becomes "N", so an empty or unexpected value ends up as a definite no.
QString YesNoNewValue(const QString& value) { return value == u"A" ? value : u"N"_s; }

TReferenceBinding ReferenceBindingFor(const QString& list, const QString& column,
                                      const QString& target, bool comboFree,
                                      const std::function<bool(const QString&)>& known,
                                      const QString& installationCode)
{
    TReferenceBinding b;
    // Only the part before the first dot names the list: "ucitnum.x" becomes "UCITNUM" and then,
    // by the next step, "ZAM".
    QString targetList = target.section(u'.', 0, 0).trimmed().toUpper();
    if (targetList == u"UCITNUM")
        targetList = u"ZAM"_s;
    if (targetList.isEmpty())
        return b;
    const QString upperList = list.toUpper();
    const QString key = upperList + u'.' + column.toUpper();
    // REFERENT.OIDOS is in the list but is required only in installation 11000; the other two are
    // required everywhere.
    b.required = InStarList(key, u"*REFERENT.OIDOS*TSTIP.TSTIPNAD*USTAV.SEKCE*"_s)
                 && !(key == u"REFERENT.OIDOS" && installationCode != u"11000");
    b.targetList = targetList;
    static const QStringList comboLists{u"JAZYK"_s, u"REGION"_s, u"TYPKOM"_s};
    // A combo is given out at most once per window, which the caller tracks in comboFree. A second
    // column pointing to one of these lists falls through to a button. The combo is chosen before
    // the known test, so that test does not apply to it.
    if (comboFree && comboLists.contains(targetList)) {
        b.kind = TReferenceKind::Combo;
        return b;
    }
    if (!known || !known(targetList)) {
        // Clears the whole binding, including the required mark set above: a column whose list is
        // not known must not demand a value that cannot be picked.
        b = {};
        return b;
    }
    b.kind = TReferenceKind::Button;
    if (upperList == kObor && targetList == u"STUPR4OBOR")
        b.restriction = u"Length(KOD) < 5"_s;
    else if (upperList == kObor && targetList == u"NOBOR")
        b.restriction = u"Length(KOD) < 9"_s;
    // A PRTYP row may refer only to rows whose code equals their own KMEN, and here the reference
    // is mandatory.
    if (upperList == u"PRTYP" && column.toUpper() == u"PRTYP") {
        b.restriction = u"KOD = KMEN"_s;
        b.required = true;
    }
    b.extended = !b.restriction.isEmpty();
    return b;
}

TOborParameters OborParameterValues(const QString& text)
{
    const QStringList parts = text.split(u'*');
    // Missing trailing parts read as empty, so "A*B" gives A, B and four empty values; parts after
    // the sixth are ignored.
    const auto part = [&parts](qsizetype i) { return i < parts.size() ? parts[i] : QString(); };
    return {part(0), part(1), part(2), part(3), part(4), part(5)};
}

// --- the OK checks ------------------------------------------------------------------------------------

QString AccreditationMixMessage(const QString& stupr, const QString& nobor1, const QString& nobor2,
                                bool newAccreditationRow)
{
    const QString end = newAccreditationRow ? u" musí být jen z nových akreditací"_s
                                            : u" musí být jen ze starých akreditací"_s;
    // A short STUPR (under 5) belongs with a short NOBOR (under 9): both old or both new.
    if (!stupr.isEmpty() && !nobor1.isEmpty() && (stupr.size() < 5) != (nobor1.size() < 9))
        return u"Oba kódy STUPR a NOBOR1"_s + end;
    if (!stupr.isEmpty() && !nobor2.isEmpty() && (stupr.size() < 5) != (nobor2.size() < 9))
        return u"Oba kódy STUPR a NOBOR2"_s + end;
    if (!nobor1.isEmpty() && !nobor2.isEmpty() && (nobor1.size() < 9) != (nobor2.size() < 9))
        return u"Oba kódy NOBOR1 a NOBOR2"_s + end;
    return {};
}

bool NewAccreditationEntered(const QString& stupr, const QString& nobor1, const QString& nobor2)
{
    // One long code is enough. NOBOR2 counts too, so a long NOBOR2 alone makes
    // CheckOborAccreditation demand STUPR and NOBOR1.
    return stupr.size() >= 5 || nobor1.size() >= 9 || nobor2.size() >= 9;
}

QStringList AccreditationCountSql(bool withFaculty)
{
    // An empty OBOR2 is compared as "*", so the caller has to pass "*" when NOBOR2 is empty. STUPR
    // is compared from its second character on: a stored "X12345" matches "12345".
    QStringList sql{u"Select Count(1) POCET from AKRFDOPARAM"_s, u" where OBOR1 = :NOBOR1"_s,
                    u"   and Nvl(OBOR2, \"*\") = :NOBOR2"_s, u"   and Substr(STUPR, 2) = :STUPR"_s,
                    u"   and JAZYK = :JAZYK"_s};
    if (withFaculty)
        sql << u"   and KOD_FAK = :KOD_FAK"_s;
    return sql;
}

QString PotypxNewCodeMessage(const QString& code)
{
    // An empty code gives a null character, which matches no letter and so ends in the message
    // about the first letter.
    const QChar first = code.isEmpty() ? QChar() : code.at(0).toUpper();
    if (first == u'S' || first == u'U' || first == u'W')
        return QString::fromUtf16(kPotypxByHand);
    if (first != u'X')
        return u"Kód z číselníku \"Typy poplatků\", musí začínat písmenem S (poplatky za "
               u"studium), U (uchazečské poplatky), X (ostatní poplatky) nebo W"_s;
    return {};
}

bool PotypxCodeLocked(const QString& code)
{
    // The same three letters that PotypxNewCodeMessage refuses for new rows; here they keep an
    // existing row from being saved.
    const QChar first = code.isEmpty() ? QChar() : code.at(0).toUpper();
    return first == u'S' || first == u'U' || first == u'W';
}

QStringList OborCodeParts(const QString& code)
{
    // Up to six characters are one part. From seven on, the first six and the rest are separate
    // codes: "ABCDEFGHI" gives "ABCDEF" and "GHI", and a short first code is padded, so "AB    CD"
    // gives "AB" and "CD".
    if (code.size() < 7)
        return {code.trimmed()};
    return {code.left(6).trimmed(), code.mid(6).trimmed()};
}

QString OborCodePartMessage(int index, int count, const QString& part)
{
    const char16_t* start =
        index == 1 ? kOborSecondPart : (count == 2 ? kOborFirstPartOfTwo : kOborOnlyPart);
    return QString::fromUtf16(start) + u'"' + part + u'"' + QString::fromUtf16(kOborPartNotFound);
}

// --- the controller -----------------------------------------------------------------------------------

TNumEditSession CurrentNumEditSession()
{
    // The plain values are copied once, at this moment, while the functions look up the
    // parameters, the clock and the picker when they are called. The controller reads the rights
    // and settings from this struct, so they can be supplied from elsewhere.
    TNumEditSession s;
    s.akNum = UserRights.akNum;
    s.installationCode = InstallationCode;
    s.currentFaculty = CurrentFaculty;
    s.loginUser = LoginUser;
    s.multiFaculty = MultiFaculty;
    s.blockDepartmentEdits = BlockDepartmentEdits;
    s.stipPovDisp = [](const QString& faculty) {
        const TParamsF* p = FacultyParams(faculty);
        // A faculty without parameters counts as not having the setting.
        return p && p->pmStipPovDisp;
    };
    s.now = [] { return QDateTime::currentDateTime(); };
    s.pickSignatory = [](const QString& faculty, QChar kind) {
        return PickSignatory({}, {}, {}, faculty, kind);
    };
    return s;
}

QString TNumEditController::EditCodeRecord(const TCodeRecordRequest& request,
                                           const TNumEditSession& session)
{
    // When the row cannot be read, the code of the request comes back unchanged, not "-1", and
    // Finish is not run.
    if (!Prepare(request, session))
        return result_;
    return Finish(view_.showModal());
}

int TNumEditController::SlotOf(const QString& column) const
{
    const qsizetype at = plan_.slotColumns.indexOf(column);
    // Slots count from 1, so 0 is free to mean that the column has none.
    return at < 0 ? 0 : static_cast<int>(at) + 1;
}

const QString& TNumEditController::SlotCaption(int slot) const
{
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const QString none;
    return slot >= 1 && slot <= captions_.size() ? captions_[slot - 1] : none;
}

bool TNumEditController::Prepare(const TCodeRecordRequest& r, const TNumEditSession& session)
{
    session_ = session;
    list_ = r.list.toUpper();
    faculty_ = r.faculty;
    editFaculty_ = r.editFaculty;
    code_ = r.code;
    copyKind_ = r.copyKind;
    copySource_ = r.copySource;
    parLabel_ = r.parLabel;
    parSloupce_ = r.parSloupce;
    parNazvy_ = r.parNazvy;
    odkazCol_ = r.odkazCol;
    odkaz_ = r.odkaz;
    typL_ = r.typL;
    isNew_ = r.isNew;
    facultyInKey_ = r.facultyInKey;
    result_ = r.code;
    saved_ = false;
    closeFlag_ = true;
    plan_ = {};
    captions_.clear();

    // Editing takes both the caller's permission and the user's own right; lacking either, the row
    // is shown without insert, edit or pickers.
    viewMode_ = !(r.insertAllowed && session_.akNum);
    view_.setViewMode(viewMode_);
    // A new row reads the code "-1" to get the columns without data. In view mode the real code is
    // read even if the request says new, since nothing will be inserted.
    const QString readCode = isNew_ && !viewMode_ ? u"-1"_s : code_;
    if (!data_.open(list_, readCode, faculty_, facultyInKey_))
        return false;
    const QStringList columns = data_.columns();
    view_.setCodeEnabled(false);
    if (!viewMode_) {
        if (isNew_) {
            data_.insertRow();
            // The code can be typed only in a new row, and not for ZAHRSKOLA, where CheckNewCode
            // assigns the next number.
            view_.setCodeEnabled(list_ != u"ZAHRSKOLA");
            if (!faculty_.isEmpty() && columns.contains(kFakulta))
                data_.setValue(kFakulta, faculty_);
        } else {
            data_.editRow();
        }
    }
    view_.setNameReadOnly(list_ == u"USTAV" && session_.blockDepartmentEdits
                          && !Trimmed(data_, u"IDORG"_s).isEmpty());
    if (list_ == kObor) {
        if (isNew_ && !viewMode_) {
            const TOborParameters p = OborParameterValues(r.oborParameters);
            const auto put = [this, &columns](const QString& column, const QString& value) {
                if (!value.isEmpty() && columns.contains(column))
                    data_.setValue(column, value);
            };
            put(u"STUPR"_s, p.stupr);
            put(u"STUPR2"_s, p.stupr2);
            put(u"NOBOR1"_s, p.nobor1);
            put(u"NOBOR2"_s, p.nobor2);
            put(u"JAZYK"_s, p.jazyk);
            if (!p.accreditation.isEmpty()) {
                const QString list = u"AKRFDOPARAM"_s;
                put(u"ANAZEV"_s, data_.codeTextEnglish(list, p.accreditation));
                put(u"NAZEV"_s, data_.codeText(list, p.accreditation));
                // Reads back the NAZEV set just above, so the OBOR column receives the same text
                // as the name.
                put(kObor, data_.value(u"NAZEV"_s));
            }
        }
        // Judged after the request's codes were put into the row, because they decide the answer;
        // ApplySlotRules and the wording of the mix message depend on it.
        newAccreditation_ = IsNewAccreditationCodes(
            Trimmed(data_, u"STUPR"_s), Trimmed(data_, u"NOBOR1"_s), Trimmed(data_, u"NOBOR2"_s));
    } else {
        newAccreditation_ = false;
    }

    const bool copyMode = isNew_ && copySource_ && !viewMode_;
    plan_ = AssignSlots(columns, list_, editFaculty_, copyMode);
    view_.setInfoColumns(plan_.hasKdo, plan_.hasDt);
    if (const auto meta = ColumnMetaCaption(u"NAZEV"_s, parSloupce_, parNazvy_, parLabel_))
        view_.setNameCaption(meta->caption, meta->hint);
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        if (slot > plan_.slotColumns.size()) {
            // Slots left over are set up too, with an empty column name, so that the view is told
            // about each of them.
            view_.setupSlot(slot, {}, {}, {}, 0, false);
            continue;
        }
        const QString& column = plan_.slotColumns[slot - 1];
        // The first metadata row (normally the key) does not caption a slot.
        const auto meta = ColumnMetaCaption(column, parSloupce_, parNazvy_, parLabel_, 1);
        const QString caption = meta ? meta->caption : column;
        // One caption is added per used slot, in slot order; SlotCaption relies on this when it
        // reads position slot - 1.
        captions_ << caption;
        const bool yesNo = typL_.contains(column);
        view_.setupSlot(slot, column, caption, meta ? meta->hint : QString(),
                        data_.displayWidth(column), yesNo);
        if (yesNo && isNew_ && !viewMode_)
            data_.setValue(column, YesNoNewValue(data_.value(column)));
    }
    // The order of these steps counts: the rules fill slotReadOnly_, which ApplyReferences
    // consults, and the copy comes last so that source values replace the defaults set for a new
    // row.
    ApplySlotRules();
    if (!viewMode_)
        ApplyReferences();
    if (copyMode)
        ApplyCopy();
    view_.setShrink(FormShrinkPixels(plan_.rowsUsed()));
    return true;
}

void TNumEditController::ApplySlotRules()
{
    TSlotRuleInput in;
    in.list = list_;
    in.isNew = isNew_ && !viewMode_;
    in.isCopy = isNew_ && copySource_ != nullptr;
    in.newAccreditation = newAccreditation_;
    in.installationCode = session_.installationCode;
    in.departmentLocked = session_.blockDepartmentEdits && !Trimmed(data_, u"IDORG"_s).isEmpty();
    // The request's faculty goes first and the edit faculty stands in when it is empty; CheckOk
    // chooses the same way, so the rule and the check agree.
    const QString stipFaculty = faculty_.isEmpty() ? editFaculty_ : faculty_;
    in.stipPovDisp = list_ == u"TSTIP" && session_.stipPovDisp && session_.stipPovDisp(stipFaculty);
    slotReadOnly_.clear();
    for (int slot = 1; slot <= plan_.slotColumns.size(); ++slot) {
        in.column = plan_.slotColumns[slot - 1];
        const TSlotRule rule = SlotRule(in);
        // Added for each slot, read-only or not, so that the list stays aligned with the slot
        // numbers.
        slotReadOnly_ << rule.readOnly;
        if (in.column == kFakulta)
            view_.setFacultySlot(slot);
        if (rule.readOnly)
            view_.setSlotReadOnly(slot, true, rule.greyCaption);
        if (!rule.newValue.isEmpty() && in.isNew)
            data_.setValue(in.column, rule.newValue);
        if (rule.deanButton != 0)
            view_.setDeanButton(
                slot, rule.deanButton,
                QString::fromUtf16(rule.deanButton == 1 ? kDeanHint : kViceDeanHint));
    }
}

void TNumEditController::ApplyReferences()
{
    bool comboFree = true;
    for (int slot = 1; slot <= plan_.slotColumns.size(); ++slot) {
        const QString& column = plan_.slotColumns[slot - 1];
        const qsizetype at = odkazCol_.indexOf(column);
        // A yes/no column is skipped even when it has a reference, as its slot was already set up
        // for that kind of value. The size test covers an odkaz_ shorter than odkazCol_.
        if (at < 0 || at >= odkaz_.size() || odkaz_[at].isEmpty() || typL_.contains(column))
            continue;
        // A read-only edit gets no picker.
        if (slotReadOnly_.value(slot - 1))
            continue;
        const TReferenceBinding b = ReferenceBindingFor(
            list_, column, odkaz_[at], comboFree,
            [this](const QString& l) { return data_.knownCodeList(l); }, session_.installationCode);
        if (b.kind == TReferenceKind::None)
            continue;
        // The first combo uses up the only one; later columns are then bound by a button where the
        // list is known.
        if (b.kind == TReferenceKind::Combo)
            comboFree = false;
        view_.bindSlot(slot, b);
    }
}

void TNumEditController::ApplyCopy()
{
    // Copies the plan's columns first; the OBOR marks below have to follow, or the source row's
    // own MATKA and BEH could overwrite them.
    data_.copyFrom(*copySource_, plan_.copyColumns);
    if (list_ != kObor)
        return;
    const QStringList columns = data_.columns();
    const auto put = [this, &columns](const QString& column, const QString& value) {
        if (columns.contains(column))
            data_.setValue(column, value);
    };
    // The source row's code as the copies' mother.
    const auto sourceCode = [this] {
        ora::TOraField* f = copySource_->FindField(u"KOD"_s);
        return f ? f->AsString() : QString();
    };
    if (copyKind_ == u"PRO_STAZ") {
        put(u"PRO_STAZ"_s, u"A"_s);
    } else if (copyKind_ == u"BEH") {
        // Copying the row "X1" as a further run gives MATKA "X1" and BEH "2". PRO_DOPLN sets the
        // mother alone, and PRO_STAZ just its flag.
        put(u"MATKA"_s, sourceCode());
        put(u"BEH"_s, u"2"_s);
    } else if (copyKind_ == u"PRO_DOPLN") {
        put(u"MATKA"_s, sourceCode());
    }
}

QString TNumEditController::Finish(bool ok)
{
    // The code is taken from the row and not from the request, because CheckNewCode may have
    // assigned or upper-cased it. It must be read before the data is closed.
    result_ = ok && saved_ ? data_.value(u"KOD"_s).trimmed() : u"-1"_s;
    // The pickers are released while the row is still there, ahead of the cancel and the close.
    view_.releaseBindings();
    if (!saved_)
        data_.cancelRow();
    data_.close();
    return result_;
}

void TNumEditController::BCancelClick() { data_.cancelRow(); }

bool TNumEditController::FormCloseQuery()
{
    const bool allowed = closeFlag_;
    closeFlag_ = true;
    return allowed;
}

void TNumEditController::BokClick()
{
    // Nothing is saved in view mode and the close flag stays true, so OK simply closes; Finish
    // then gives "-1".
    if (viewMode_)
        return;
    if (!CheckOk()) {
        closeFlag_ = false;
        return;
    }
    const QStringList columns = data_.columns();
    // User and time are stamped after the checks have passed, so a refused attempt does not alter
    // them.
    if (plan_.hasKdo)
        data_.setValue(u"KDO"_s, session_.loginUser);
    if (plan_.hasDt && session_.now)
        data_.setValue(u"DT"_s, session_.now().toString(u"dd.MM.yyyy hh:mm:ss"_s));
    try {
        data_.saveRow();
        saved_ = true;
    } catch (const std::exception& e) {
        view_.message(QString::fromUtf16(kRecordNotSaved) + ErrorMessageOf(e));
        // Unlike a refused check, a failed save does not hold the window open: the row is
        // cancelled and the call ends with "-1".
        data_.cancelRow();
    }
}

// Runs the checks in a fixed order and stops at the first refusal, so the user sees one problem at
// a time. CheckNewCode comes after the field checks because it can assign a ZAHRSKOLA number and
// writes the code into the row.
bool TNumEditController::CheckOk()
{
    const auto refuse = [this](const QString& text, const QString& focus) {
        view_.message(text);
        if (!focus.isEmpty())
            view_.focusColumn(focus);
        return false;
    };
    if (Trimmed(data_, u"NAZEV"_s).isEmpty())
        return refuse(QString::fromUtf16(kNameRequired), u"NAZEV"_s);
    if (list_ == u"REFERENT") {
        if (const int slot = SlotOf(u"EMAIL"_s);
            slot > 0 && !view_.emailAccepted(slot, SlotCaption(slot), faculty_))
            return false;
    }
    if (list_ == u"TSTIP") {
        const QString stipFaculty = faculty_.isEmpty() ? editFaculty_ : faculty_;
        // Either of the two columns is enough; the row is refused only when both are empty and the
        // faculty has the setting.
        if (session_.stipPovDisp && session_.stipPovDisp(stipFaculty)
            && Trimmed(data_, u"DISPONENT"_s).isEmpty()
            && Trimmed(data_, u"FISKJ_FILTR"_s).isEmpty())
            return refuse(QString::fromUtf16(kFillDisponent), u"DISPONENT"_s);
    }
    if (list_ == u"ZAHRSKOLA") {
        for (const QString& column : {u"STAT"_s, u"MESTO"_s})
            if (Trimmed(data_, column).isEmpty())
                return refuse(QString::fromUtf16(kFillColumn) + column, column);
    }
    const bool references =
        std::any_of(odkaz_.cbegin(), odkaz_.cend(), [](const QString& t) { return !t.isEmpty(); });
    // The view is asked only if the request names at least one reference. It gets no message here,
    // only the refusal.
    if (references && !view_.boundCodesValid())
        return false;
    if (list_ == kObor && !CheckOborAccreditation())
        return false;
    if (isNew_ && !CheckNewCode())
        return false;
    if (!isNew_ && list_ == u"POTYPX" && PotypxCodeLocked(Trimmed(data_, u"KOD"_s)))
        return refuse(QString::fromUtf16(kPotypxExisting), {});
    return true;
}

bool TNumEditController::CheckOborAccreditation()
{
    const QString stupr = Trimmed(data_, u"STUPR"_s);
    const QString nobor1 = Trimmed(data_, u"NOBOR1"_s);
    const QString nobor2 = Trimmed(data_, u"NOBOR2"_s);
    const QString jazyk = Trimmed(data_, u"JAZYK"_s);
    if (const QString mix = AccreditationMixMessage(stupr, nobor1, nobor2, newAccreditation_);
        !mix.isEmpty()) {
        view_.message(mix);
        view_.focusColumn(u"STUPR"_s);
        return false;
    }
    const auto required = [this](const QString& column, const QString& value) {
        if (!value.isEmpty())
            return true;
        // The focus is tried first because its result picks the text: a column that cannot be
        // focused gets the other wording.
        const bool focused = view_.focusColumn(column);
        view_.message(focused ? QString::fromUtf16(kFillColumn) + column
                              : QString::fromUtf16(kColumnMustBeFilledStart) + column
                                    + QString::fromUtf16(kColumnMustBeFilledEnd));
        return false;
    };
    const bool newCodes = NewAccreditationEntered(stupr, nobor1, nobor2);
    // The short circuit stops at the first missing code, so STUPR is reported before NOBOR1.
    if (newCodes && (!required(u"STUPR"_s, stupr) || !required(u"NOBOR1"_s, nobor1)))
        return false;
    // Also applies to old codes: as soon as one of the two is filled, the language must be given
    // and must exist in JAZYK. With new codes both are filled by now, so the count below always
    // gets a checked language.
    if (!stupr.isEmpty() || !nobor1.isEmpty()) {
        if (jazyk.isEmpty()) {
            view_.message(QString::fromUtf16(kFillColumn) + u"JAZYK"_s);
            view_.focusColumn(u"JAZYK"_s);
            return false;
        }
        if (!data_.codeExists(u"JAZYK"_s, jazyk, {})) {
            view_.message(QString::fromUtf16(kBadJazyk));
            view_.focusColumn(u"JAZYK"_s);
            return false;
        }
    }
    // Old codes are not looked up among the accreditations.
    if (!newCodes)
        return true;
    // The count is narrowed to the edit faculty only in a multi-faculty installation, and only
    // when the current faculty is not the installation itself; otherwise the empty faculty passed
    // below stands for no restriction.
    const bool facultyCase =
        session_.multiFaculty && session_.currentFaculty != session_.installationCode;
    const std::optional<int> count =
        data_.accreditationCount(nobor1, nobor2.isEmpty() ? u"*"_s : nobor2, stupr, jazyk,
                                 facultyCase ? editFaculty_ : QString());
    // A count that failed is kept apart from a count of zero: both refuse the row, but only zero
    // says that the accreditation does not exist.
    if (!count) {
        view_.message(QString::fromUtf16(kAccreditationCheckFailed));
        return false;
    }
    if (*count == 0) {
        QString text = QString::fromUtf16(kNoAccreditation);
        if (facultyCase)
            text += QString::fromUtf16(kNoAccreditationFaculty)
                    + data_.codeText(u"FAK"_s, editFaculty_);
        view_.message(text);
        view_.focusColumn(u"STUPR"_s);
        return false;
    }
    return true;
}

bool TNumEditController::CheckNewCode()
{
    const auto refuseCode = [this](const QString& text) {
        if (!text.isEmpty())
            view_.message(text);
        // If the code field cannot take the focus, the name gets it.
        if (!view_.focusColumn(u"KOD"_s))
            view_.focusColumn(u"NAZEV"_s);
        return false;
    };
    if (list_ == u"ZAHRSKOLA") {
        const qint64 next = data_.nextForeignSchoolCode();
        // A negative number means none was obtained; the row is refused without a message from
        // here.
        if (next < 0)
            return false;
        data_.setValue(u"KOD"_s, QString::number(next));
        return true;
    }
    QString code = Trimmed(data_, u"KOD"_s).toUpper();
    if (!data_.checkNewCode(code, faculty_, list_))
        return refuseCode({});
    // Stored before the checks that follow, so even a code they refuse is left in the row trimmed
    // and in upper case: " x12 " becomes "X12".
    data_.setValue(u"KOD"_s, code);
    if (list_ == u"POTYPX") {
        if (const QString text = PotypxNewCodeMessage(code); !text.isEmpty())
            return refuseCode(text);
    }
    if (list_ == kObor && editFaculty_ == u"11210") {
        const QStringList parts = OborCodeParts(code);
        // Each part must be a department in KATEDRA that is not marked "T" as invalid. The index
        // goes into the message so that it can tell the first part from the second.
        for (int i = 0; i < parts.size(); ++i)
            if (!data_.codeExists(u"KATEDRA"_s, parts[i],
                                  u"Upper(Nvl(NEPLATNOST, \"N\")) <> \"T\""_s))
                return refuseCode(OborCodePartMessage(i, static_cast<int>(parts.size()), parts[i]));
    }
    return true;
}

void TNumEditController::t01Click(int which)
{
    if (which != 1 && which != 2) {
        view_.message(QString::fromUtf16(kLoadPersonFailed) + u"???: "_s
                      + QString::fromUtf16(kUnknownAction));
        return;
    }
    const QString role = which == 1 ? u"děkana"_s : u"proděkana"_s;
    try {
        // When the current faculty is the installation itself it does not single out a faculty, so
        // the code of the edited row is used.
        const QString faculty = session_.currentFaculty != session_.installationCode
                                    ? session_.currentFaculty
                                    : Trimmed(data_, u"KOD"_s);
        // A cancelled or missing picker leaves the row as it was. After a choice the person is
        // read from the global ChosenSignatory, so it must be used before another pick.
        if (!session_.pickSignatory || !session_.pickSignatory(faculty, which == 1 ? u'1' : u'2'))
            return;
        const TUdaje& who = ChosenSignatory;
        const QStringList columns = data_.columns();
        const auto put = [this, &columns](const QString& column, const QString& value) {
            if (columns.contains(column))
                data_.setValue(column, value);
        };
        // The prefix turns one set of names into two: which 1 fills DEKAN, DEKANTITUL, ADEKANTITUL
        // and IDDEKAN; which 2 fills PRODEKAN, PRODEKANTITUL, APRODEKANTITUL and IDPRODEKAN.
        const QString prefix = which == 1 ? u""_s : u"PRO"_s;
        put(prefix + u"DEKAN"_s, who.Jmeno);
        put(prefix + u"DEKANTITUL"_s, who.Fce);
        put(u"A"_s + prefix + u"DEKANTITUL"_s, who.FceA);
        put(u"ID"_s + prefix + u"DEKAN"_s, who.Oident);
        // The flag of a woman dean follows the person chosen, either way.
        if (which == 1 && (who.Pohl == u"M" || who.Pohl == u"F"))
            put(u"DEKANPOHL"_s, who.Pohl == u"F" ? u"A"_s : u"N"_s);
    } catch (const std::exception& e) {
        view_.message(QString::fromUtf16(kLoadPersonFailed) + role + u": "_s + ErrorMessageOf(e));
    }
}

}  // namespace lumo
