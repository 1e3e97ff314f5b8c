/*
 * Carries out the actions of the code-replacement window: count the uses of an old code, move its
 * references to a new one, delete its row, or write the move as a script. OpenForList must run
 * first, because it fills the paired display and work lists that the other actions read by
 * position. BPracujClick picks the action, and input is read from and shown through the view,
 * while the counting, replacing and deleting are done by the routines object. Each step reports
 * its own failure and returns false; in a combined action the shared Dalej flag tells whether the
 * second phase may start. Replacement and deletion each run in a transaction of their own, so a
 * combined action whose deletion fails still keeps the replacement.
 */
#include "worker/merge/_eKodKod_actions.h"

#include "foundation/catalog/_Num.h"
#include "foundation/codelist/_Num_form.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/routines/_ValidateFields.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_DirectSql.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_RequestTransaction.h"
#include "foundation/session/_SessionGlobals.h"

#include "platform/db/OraQuery.h"

#include <QDir>
#include <QSaveFile>

#include <optional>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

QString upper(const QString& s) { return s.trimmed().toUpper(); }

// One statement of the window's own checks, its values bound; the database's message on failure.
std::optional<QString> run(::TOraQuery& q, bool exec)
{
    // An empty result means success, so callers read it the opposite way from a bool: "if (const
    // auto failure = run(...))" enters on an error, and "if (!run(...))" enters when the statement
    // ran.
    try {
        RunDirect(q, exec);
        return std::nullopt;
    } catch (const std::exception& e) {
        return ErrorMessageOf(e);
    }
}

// The phase text of a step, cleared when the step ends however it ends.
class TPhase {
public:
    // The destructor clears the text and does not restore an earlier one. Two phases must
    // therefore not overlap: the end of the first would blank the text of the second.
    TPhase(TKodKodFormView& view, const char16_t* text) : view_(view)
    {
        view_.setPhaseText(QString::fromUtf16(text));
    }
    ~TPhase() { view_.setPhaseText(QString()); }
    TPhase(const TPhase&) = delete;
    TPhase& operator=(const TPhase&) = delete;

private:
    TKodKodFormView& view_;
};

// Shows the view as busy for the life of the object, so every early return ends the state too. It
// is a plain on/off switch without a count: with two nested, the end of the inner one would
// already switch it off.
class TBusy {
public:
    explicit TBusy(TKodKodFormView& view) : view_(view) { view_.setBusy(true); }
    ~TBusy() { view_.setBusy(false); }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

private:
    TKodKodFormView& view_;
};

}  // namespace

// The order is a contract with BPracujClick, which acts on the position and not on the text: 0
// checks, 1 replaces, 2 deletes, 3 does both. A new item in the middle would shift the meaning of
// those after it.
const QStringList& ReplaceActionItems()
{
    static const QStringList items{u"Kontrolovat"_s, u"Nahradit"_s, u"Zrušit původní kód"_s,
                                   u"Nahradit a zrušit pův. kód"_s};
    return items;
}

// Reads the number back from the first five characters: "   12" followed by the table gives 12.
// Blank columns, which stand for zero or for no count yet, do not parse and give 0. A failed count
// gives 0 as well, so a caller that must tell "none" from "unknown" has to ask IsCountFailed
// itself.
qint64 DisplayLineCount(const QString& displayLine)
{
    if (IsCountFailed(displayLine))
        return 0;
    bool ok = false;
    const qint64 n = displayLine.left(kCountWidth).trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// Lists the tables with at least one counted row, each once even when several of its columns hold
// the code, in the order of the lines. Lines whose count failed are left out.
QStringList CountedTables(const QStringList& displayLines)
{
    QStringList tables;
    for (const QString& line : displayLines) {
        if (DisplayLineCount(line) <= 0)
            continue;
        const QString table = DisplayLineTable(line);
        if (!tables.contains(table))
            tables << table;
    }
    return tables;
}

// Returns one shared, changeable set of pickers, so that an assignment through the reference
// replaces a dialog for every later call. The subject picker starts out empty, which is why
// BStaryClick tests it before calling.
TReplaceFormPickers& ReplaceFormPickers()
{
    static TReplaceFormPickers pickers{
        {}, [](const QString& list, const QString& faculty, TField code) {
            return PickCodeIntoControls(list, faculty, QString(), code.Control(), nullptr, true,
                                        false, false);
        }};
    return pickers;
}

TKodKodActions::TKodKodActions(TKodKod& routines, TKodKodFormView& view) : k_(routines), view_(view)
{}

// Prepares the shared routines object for one list. PlneniLB appends to the lists it is given, so
// everything from an earlier opening is cleared first; otherwise references of the previous list
// would be counted and replaced with those of the new one. The load failures are cleared before
// loading too, since the loads below record new ones.
void TKodKodActions::OpenForList(const QString& list, const QString& faculty,
                                 const QString& condition)
{
    k_.ReplaceListName = upper(list);
    k_.ReplaceFaculty = faculty;
    k_.ReplaceCondition = condition;
    k_.ReplaceQuietMode = false;
    k_.ReplaceMessages.clear();
    k_.ClearLoadFailures();
    k_.LBAno.clear();
    k_.LBNe.clear();
    ImportantReferences.clear();
    AuxiliaryReferences.clear();
    PersonReferences = {};
    if (!k_.ReplaceProc)
        k_.CreateReplaceProc();

    ::TOraQuery q(ProgramSession());
    const CodeListColumnNames columns = CodeListColumns(k_.ReplaceListName);
    // A list without a key column of its own in the description is taken to be keyed by KOD.
    const QString key = columns.key.isEmpty() ? u"KOD"_s : columns.key.toUpper();
    k_.PlneniLB(
        q, k_.ReplaceListName, key, [this](const QString& text) { view_.setUsageText(text); },
        ImportantReferences, k_.LBAno, AuxiliaryReferences, k_.LBNe);
    // Merging two employees may also mean merging their persons, so the references to the person
    // id are loaded now for MergeEmployeePersons. The empty callback keeps this second load from
    // overwriting the usage text set by the first.
    if (k_.ReplaceListName == u"UCIT"_s || k_.ReplaceListName == u"ZAM"_s)
        k_.PlneniLB(q, u"OSOBAUZIV"_s, u"OIDENT"_s, {}, PersonReferences.aWork,
                    PersonReferences.aDisplay, PersonReferences.bWork, PersonReferences.bDisplay);
    view_.showReferences();
}

// --- the actions -----------------------------------------------------------------------------------

void TKodKodActions::BPracujClick()
{
    // Dalej must be true before an action starts, because ReplaceCode and DeleteOldCode only ever
    // clear it. One left false by an earlier failure would stop the combined action after its
    // replacement.
    k_.Multi = 0;
    k_.Dalej = true;
    const int item = view_.actionIndex();
    // With just two actions offered, position 1 means deletion, whereas in the longer list it
    // means replacement.
    if (view_.actionCount() == 2) {
        if (item == 0)
            CheckUsage();
        else if (item == 1)
            DeleteOldCode();
    } else {
        switch (item) {
        case 0:
            CheckUsage();
            break;
        case 1:
            ReplaceCode();
            break;
        case 2:
            DeleteOldCode();
            break;
        case 3:
            // Multi 2 and 3 mark the two phases for the progress bar, and a value other than 0
            // also makes ReplaceCode leave out its closing message. The deletion starts only when
            // the replacement left Dalej set.
            k_.Multi = 2;
            ReplaceCode();
            if (k_.Dalej) {
                k_.Multi = 3;
                DeleteOldCode();
            }
            break;
        case 4:
            WriteMergeScript();
            break;
        default:
            break;
        }
    }
    view_.setPhaseText(QString());
    k_.Multi = 0;
    view_.ShowProgress(0);
}

// Position 4 is the merge script, the one action that needs the inputs of the script panel.
void TKodKodActions::rgCinnostClick()
{
    if (view_.scriptPanelVisible())
        view_.setScriptPanelEnabled(view_.actionIndex() == 4);
}

// Validates one code field against the current list. The trimmed text is written back before the
// check, so that what is validated is also what the field holds. With counts asked for, the usage
// text is set to the code and its name, and only after the code has passed.
bool TKodKodActions::CheckFormCode(KodKodControl control, const QString& label, bool withCounts,
                                   const QString& faculty)
{
    TField edit = view_.field(control);
    const QString code = edit.Text().trimmed();
    if (edit)
        edit->WriteText(code);
    if (!CheckCodeListValue(edit, faculty, nullptr, true, k_.ReplaceListName, label, true))
        return false;
    if (withCounts)
        view_.setUsageText(QString::fromUtf16(kCountsFor) + code + u"  "_s
                           + CodeText(k_.ReplaceListName, code));
    return true;
}

void TKodKodActions::CheckUsage()
{
    if (k_.LBAno.isEmpty() && k_.LBNe.isEmpty()) {
        view_.beep();
        return;
    }
    if (!CheckFormCode(KodKodControl::OldCode, QString::fromUtf16(kOldCodeLabel), true,
                       k_.ReplaceFaculty))
        return;
    const QString oldCode = view_.codeText(KodKodControl::OldCode);
    TBusy busy(view_);
    {
        // The inner block ends this phase before the next one begins; in a common scope its
        // destructor would clear the text of the auxiliary phase. It also lets the important
        // counts appear before the auxiliary ones are started.
        TPhase phase(view_, kCheckImportant);
        k_.Spocti(oldCode, k_.LBAno, ImportantReferences);
        view_.showReferences();
    }
    TPhase phase(view_, kCheckAuxiliary);
    k_.Spocti(oldCode, k_.LBNe, AuxiliaryReferences);
    view_.showReferences();
}

void TKodKodActions::ReplaceCode()
{
    const bool inAuxiliary = view_.replaceInAuxiliary();
    // Common exit for a failed replacement: it blocks the deletion phase of a combined action and
    // fills the progress bar.
    const auto stop = [this] {
        k_.Dalej = false;
        view_.ShowProgress(100);
    };
    // There is nothing to do when the important list is empty and the auxiliary one is empty or
    // not chosen. With 0 important and 3 auxiliary lines, for example, the action goes on only
    // when the auxiliary box is ticked.
    if (k_.LBAno.isEmpty() && !(inAuxiliary && !k_.LBNe.isEmpty())) {
        view_.beep();
        k_.Dalej = false;
        return;
    }
    if (!CheckFormCode(KodKodControl::OldCode, QString::fromUtf16(kOldCodeLabel), true,
                       k_.ReplaceFaculty))
        return stop();
    TPhase phase(view_, kReplacing);
    const QString oldCode = view_.codeText(KodKodControl::OldCode);
    const QString list = k_.ReplaceListName;

    // The list's checks join the replacement's transaction: merging two employees' persons writes,
    // and it must go back with the replacement when a later step fails.
    std::optional<TRequestTransaction> transaction;
    // The transaction sits in an optional so that it can be opened inside the try block and still
    // live until the commit or rollback further down.
    try {
        transaction.emplace(RequireProgramSession());
    } catch (const std::exception& e) {
        ShowMessageBox(ErrorMessageOf(e));
        return stop();
    }

    PlanRenamePending = false;
    bool ok = true;
    // For a plan the new code is not required to exist, so CheckFormCode is not used on it;
    // CheckPlanReplace decides between a move to an existing plan and a rename.
    if (list == u"PLANY"_s) {
        ok = CheckPlanReplace(k_.ReplaceFaculty);
    } else if (list == u"RN_MISTNOST"_s) {
        // The kept room must be a room of the list: a code that is none would be written into
        // every reference.
        ok = CheckFormCode(KodKodControl::NewCode, QString::fromUtf16(kNewCodeLabel), false,
                           k_.ReplaceFaculty)
             && CheckRoomReplace();
    } else {
        ok = CheckFormCode(KodKodControl::NewCode, QString::fromUtf16(kNewCodeLabel), false,
                           k_.ReplaceFaculty);
        if (ok && (list == u"UCIT"_s || list == u"ZAM"_s))
            ok = MergeEmployeePersons(oldCode, view_.codeText(KodKodControl::NewCode));
    }
    if (!ok) {
        // The checks may already have written: MergeEmployeePersons can fail after it has moved
        // logins or references, and this takes those changes back.
        transaction->RollbackQuietly();
        return stop();
    }

    const QString newCode = view_.codeText(KodKodControl::NewCode);
    // Nahrad passes over the lines that an earlier check marked as uncountable, so a successful
    // run does not prove that every reference was changed. That is why DeleteOldCode counts again
    // before it deletes.
    ok = k_.Nahrad(oldCode, newCode, k_.LBAno, ImportantReferences);
    if (ok && inAuxiliary)
        ok = k_.Nahrad(oldCode, newCode, k_.LBNe, AuxiliaryReferences);
    // No row exists under the new code in this case, so the plan's own row is renamed once its
    // references have been changed, within the same transaction.
    if (ok && list == u"PLANY"_s && PlanRenamePending)
        ok = k_.ExecReplaceProc(u"PLANY"_s, u"KOD"_s, oldCode,
                                QString::fromUtf16(kPlanRenameFailed), QString(), u"U"_s, newCode);
    // A change of field in the study history keeps the former field's code in HINFO.
    if (ok && list == u"OBOR"_s)
        ok = k_.ExecReplaceProc(
            u"HIST"_s, u"HINFO"_s, oldCode, QString::fromUtf16(kHistReplaceFailed),
            u"((t1.HTYP = 'M' or t1.HTYP = 'N') and t1.HPODTYP = 'O')"_s, u"U"_s, newCode);
    if (ok) {
        try {
            transaction->Commit();
        } catch (const std::exception& e) {
            ShowMessageBox(ErrorMessageOf(e));
            ok = false;
        }
    }
    if (!ok)
        transaction->RollbackQuietly();
    // The counts shown belong to the state before the replacement, so they are blanked, after a
    // failure as well. This also removes the failure marks, so the next replacement tries those
    // lines again.
    k_.Vynuluj(k_.LBAno);
    if (inAuxiliary)
        k_.Vynuluj(k_.LBNe);
    view_.showReferences();
    if (!ok)
        return stop();
    // In the combined action the closing message is left to DeleteOldCode, so that it appears
    // once, after both phases.
    if (k_.Multi == 0)
        ShowMessageBox(QString::fromUtf16(kDone));
    view_.ShowProgress(100);
}

// Joins two kinds of unknown usage: lines whose count failed, and references that could not even
// be loaded into the lists. The second kind has no display line, so the lines alone would not
// reveal it.
QStringList TKodKodActions::unreadable(const QStringList& display) const
{
    QStringList tables = FailedCountTables(display);
    for (const QString& reference : k_.UnlistedReferences)
        if (!tables.contains(reference))
            tables << reference;
    return tables;
}

// Deletes the old code's row only after a fresh count finds no use of it and no reference is
// unknown. Each way out without a deletion clears Dalej.
void TKodKodActions::DeleteOldCode()
{
    if (!CheckFormCode(KodKodControl::OldCode, QString::fromUtf16(kOldCodeLabel), true,
                       k_.ReplaceFaculty)) {
        k_.Dalej = false;
        return;
    }
    const QString oldCode = view_.codeText(KodKodControl::OldCode);
    const QString list = k_.ReplaceListName;
    const bool inAuxiliary = view_.replaceInAuxiliary();
    TBusy busy(view_);
    TPhase phase(view_, kDeleting);
    k_.ShowReplaceProgress(1, 3);

    qint64 uses = k_.Spocti(oldCode, k_.LBAno, ImportantReferences);
    const qint64 auxiliaryUses = k_.Spocti(oldCode, k_.LBNe, AuxiliaryReferences);
    view_.showReferences();
    QStringList counted = k_.LBAno;
    // Auxiliary lines are counted and shown in any case but decide only when the box is ticked.
    // With 0 important and 4 auxiliary uses, the deletion is refused with the box ticked and goes
    // on without it. Failed auxiliary counts are treated the same way.
    if (inAuxiliary) {
        uses += auxiliaryUses;
        counted << k_.LBNe;
    }
    if (uses > 0) {
        ShowMessageBox(QString::fromUtf16(kOldCodeStillUsed));
        k_.Dalej = false;
        return;
    }
    // A reference that could not be read or counted may hold the code still.
    if (const QStringList unknown = unreadable(counted); !unknown.isEmpty()) {
        ShowMessageBox(QString::fromUtf16(kUsageUnknown) + unknown.join(u", "_s));
        k_.Dalej = false;
        return;
    }

    // The row and the subject's notes go together or not at all.
    bool ok = true;
    try {
        TRequestTransaction transaction(RequireProgramSession());
        ok = k_.OdstranZaznam(list, u"KOD"_s, oldCode, QString());
        if (ok) {
            k_.ShowReplaceProgress(2, 3);
            // A subject's notes in PAMELA are tied to it by its code, so they are deleted along
            // with its row. A failure here skips the commit of both.
            if (list == u"PREDM"_s) {
                ::TOraQuery q(ProgramSession());
                q.SetSQLText(u"delete from PAMELA where POVINN = :POVINN"_s);
                q.ParamByName(u"POVINN"_s).SetAsString(oldCode);
                if (const auto failure = run(q, true)) {
                    ShowMessageBox(QString::fromUtf16(kRemoveFailed) + u"PAMELA ("_s + oldCode
                                   + u"): "_s + *failure);
                    ok = false;
                }
            }
        }
        if (ok)
            transaction.Commit();
    } catch (const std::exception& e) {
        ShowMessageBox(ErrorMessageOf(e));
        ok = false;
    }
    if (!ok) {
        k_.Dalej = false;
        return;
    }
    // Reached only after the commit. The list is reloaded because its row is gone, and the field
    // is emptied because it would otherwise still hold a code that no longer exists.
    ReloadCodeList(list);
    view_.setCodeText(KodKodControl::OldCode, QString());
    view_.setCodeName(KodKodControl::OldCode, QString());
    k_.ShowReplaceProgress(3, 3);
    if (!k_.ReplaceQuietMode)
        ShowMessageBox(QString::fromUtf16(kDone));
}

// Appends the script lines of each reference, taking the display line for the failure mark and the
// work line at the same position for the names. Returns false when a key column's name is no plain
// identifier or its keys cannot be read. The script may be partly filled by then, so the caller
// must discard it.
bool TKodKodActions::ScriptForReferences(const TScriptValues& values, QStringList& script)
{
    using Part = std::pair<const QStringList*, const QStringList*>;
    QList<Part> parts{Part(&k_.LBAno, &ImportantReferences)};
    if (view_.replaceInAuxiliary())
        parts.append(Part(&k_.LBNe, &AuxiliaryReferences));
    for (const auto& [display, work] : parts) {
        const int n = static_cast<int>(std::min(display->size(), work->size()));
        for (int i = 0; i < n; ++i) {
            const QString table = WorkLineTable(work->at(i));
            // A reference that could not be counted gets no lines in the script, just as Nahrad
            // leaves it out of a direct replacement.
            if (IsCountFailed(display->at(i)) || IsScriptSkippedTable(table))
                continue;
            k_.ShowReplaceProgress(i + 1, n);
            const QString column = WorkLineColumn(work->at(i));
            view_.ShowTableLabel(IsAttributeLine(table)
                                     ? u"Tabulka: CZV_ATRIB   Položka: "_s + column
                                     : u"Tabulka: "_s + table + u"   Sloupec: "_s + column);
            view_.ProcessEvents();
            TScriptColumn c{table, column, WorkLineKeyFlag(work->at(i)), {}};
            // Only key columns can collide when the code changes, so only they need their unique
            // keys read. Attribute lines stay out: their table part contains "/", which is no
            // plain identifier, and would end the whole script.
            if (!IsAttributeLine(table) && (c.keyFlag == u"T"_s || c.keyFlag == u"t"_s)) {
                if (!IsPlainIdentifier(table) || !IsPlainIdentifier(column))
                    return false;
                const bool read =
                    k_.UniqueKeys(table, column, c.keyFlag, [&c](const QStringList& other) {
                        // Returning true asks for the next key, so all the unique keys of the
                        // column are collected.
                        c.uniqueKeys << other;
                        return true;
                    });
                if (!read)
                    return false;
            }
            script << ScriptLinesForColumn(c, values);
        }
    }
    view_.ShowTableLabel(QString());
    return true;
}

// Writes the merge as a script and does not run the replacement itself. The file is created only
// after all the inputs have passed and every reference has been turned into lines, so a failure on
// the way leaves no partial script.
bool TKodKodActions::WriteMergeScript()
{
    TPhase phase(view_, kMergeScriptBusy);
    const auto done = [this](bool ok) {
        view_.ShowProgress(100);
        return ok;
    };
    if (!CheckFormCode(KodKodControl::OldCode, QString::fromUtf16(kOldCodeLabel), true,
                       k_.ReplaceFaculty)
        || !CheckFormCode(KodKodControl::NewCode, QString::fromUtf16(kNewCodeLabel), false,
                          k_.ReplaceFaculty))
        return done(false);
    if (!CheckDateEdit(view_.field(KodKodControl::MergeDate), DateKind::Date, kFutureAllowed, true,
                       view_.mergeDateLabel()))
        return done(false);
    if (!CheckYearEdit(view_.field(KodKodControl::Year), true,
                       QString::fromUtf16(kMergeScriptYearLabel)))
        return done(false);
    const int semester = view_.semester();
    if (semester != 1 && semester != 2) {
        ShowMessageBox(QString::fromUtf16(kMergeScriptSemester));
        view_.focus(KodKodControl::Semester);
        return done(false);
    }

    TScriptValues values;
    values.oldCode = view_.codeText(KodKodControl::OldCode);
    values.newCode = view_.codeText(KodKodControl::NewCode);
    values.login = LoginUser;
    values.userOident = UserOident;
    values.removeRoles = view_.removeWebRoles();
    values.period =
        MergeScriptPeriod(view_.codeText(KodKodControl::MergeDate).trimmed(),
                          view_.codeText(KodKodControl::Year).trimmed().toInt(), semester);
    QStringList script = MergeScriptHeader();
    if (!ScriptForReferences(values, script)) {
        ShowMessageBox(QString::fromUtf16(kMergeScriptFailed));
        return done(false);
    }

    const QDir folder(DocumentsDir);
    const QString file = folder.filePath(MergeScriptFileName(values.oldCode, values.newCode));
    QSaveFile out(file);
    // The steps depend on their order: the folder must exist before the file can be opened, and
    // QSaveFile puts the new file in place only at commit. When a step fails, an earlier script of
    // the same name stays as it was.
    const bool written = QDir().mkpath(folder.absolutePath()) && out.open(QIODevice::WriteOnly)
                         && out.write((script.join(u"\r\n"_s) + u"\r\n"_s).toUtf8()) >= 0
                         && out.commit();
    if (!written) {
        ShowMessageBox(QString::fromUtf16(kScriptNotWritten) + file + u": "_s + out.errorString());
        return done(false);
    }
    scriptFile_ = file;
    ShowMessageBox(QString::fromUtf16(kMergeScriptSaved) + file);
    return done(true);
}

// --- the list checks -------------------------------------------------------------------------------

bool TKodKodActions::CheckPlanReplace(const QString& faculty)
{
    PlanRenamePending = false;
    const QString oldCode = view_.codeText(KodKodControl::OldCode).trimmed();
    const QString newCode = view_.codeText(KodKodControl::NewCode).trimmed();
    const auto refuse = [this](const QString& message) {
        ShowMessageBox(message);
        view_.focus(KodKodControl::NewCode);
        return false;
    };
    if (CodeExists(u"PLANY"_s, newCode, faculty, {}, {}, true, false, true)) {
        ::TOraQuery q(ProgramSession());
        q.SetSQLText(u"select KOD, TARVO from PLANY where KOD in (:STARY, :NOVY)"_s);
        q.ParamByName(u"STARY"_s).SetAsString(oldCode);
        q.ParamByName(u"NOVY"_s).SetAsString(newCode);
        // A plan whose flag cannot be read is refused nothing here.
        if (!run(q, false)) {
            // Both flags start as false, so a plan without a row in the result counts as one
            // without the flag. Old "T" against new "F" is refused, and so is the reverse.
            bool oldNew = false, newNew = false;
            for (q.First(); !q.Eof(); q.Next()) {
                const bool tarvo = q.FieldByName(u"TARVO"_s).AsString().trimmed() == u"T"_s;
                const QString kod = q.FieldByName(u"KOD"_s).AsString().trimmed();
                if (kod == oldCode)
                    oldNew = tarvo;
                if (kod == newCode)
                    newNew = tarvo;
            }
            if (oldNew != newNew)
                return refuse(QString::fromUtf16(kPlanTarvoDiffers));
        }
        // The new plan must not be in use yet (failed counts are passed over).
        QStringList a = k_.LBAno;
        // The counts for the new code go into copies, because the window's own lines show the
        // counts of the old one.
        QStringList b = k_.LBNe;
        k_.Spocti(newCode, a, ImportantReferences);
        k_.Spocti(newCode, b, AuxiliaryReferences);
        QStringList used = CountedTables(a);
        for (const QString& t : CountedTables(b))
            if (!used.contains(t))
                used << t;
        if (!used.isEmpty())
            return refuse(QString::fromUtf16(kPlanAlreadyUsed) + used.join(u", "_s));
        return true;
    }
    // The plan keeps its rows and takes the new code itself.
    if (InstallationCode == u"11000"_s) {
        // Without parameters for the faculty the letter stays null and the code is refused, since
        // its first character cannot be checked.
        const TParamsF* params = FacultyParams(faculty);
        const QChar letter = params ? params->pmCharFak : QChar();
        if (letter.isNull() || !newCode.startsWith(letter))
            return refuse(QString::fromUtf16(kPlanLetter) + letter);
    }
    if (newCode.size() > kPlanCodeMaxLength)
        return refuse(QString::fromUtf16(kPlanTooLong1) + QString::number(kPlanCodeMaxLength)
                      + QString::fromUtf16(kPlanTooLong2));
    PlanRenamePending = true;
    return true;
}

// The kept room must offer at least what the removed one did, so the test runs one way only. An
// old room with just PRIJIMACKY may merge into one that also has ROZVRH, but not the other way
// round. Unlike the plan check, a failed query refuses the merge.
bool TKodKodActions::CheckRoomReplace()
{
    const QString oldCode = view_.codeText(KodKodControl::OldCode).trimmed();
    const QString newCode = view_.codeText(KodKodControl::NewCode).trimmed();
    ::TOraQuery q(ProgramSession());
    q.SetSQLText(u"select KOD, PRIJIMACKY, ROZVRH from RN_MISTNOST where KOD in (:STARY, :NOVY)"_s);
    q.ParamByName(u"STARY"_s).SetAsString(oldCode);
    q.ParamByName(u"NOVY"_s).SetAsString(newCode);
    if (const auto failure = run(q, false)) {
        ShowMessageBox(*failure);
        return false;
    }
    bool oldAdmission = false, oldTimetable = false, newAdmission = false, newTimetable = false;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString kod = q.FieldByName(u"KOD"_s).AsString().trimmed();
        const bool admission = q.FieldByName(u"PRIJIMACKY"_s).AsString().trimmed() == u"T"_s;
        const bool timetable = q.FieldByName(u"ROZVRH"_s).AsString().trimmed() == u"T"_s;
        if (kod == oldCode) {
            oldAdmission = admission;
            oldTimetable = timetable;
        }
        if (kod == newCode) {
            newAdmission = admission;
            newTimetable = timetable;
        }
    }
    if ((oldAdmission && !newAdmission) || (oldTimetable && !newTimetable)) {
        ShowMessageBox(QString::fromUtf16(kRoomMismatch));
        return false;
    }
    return true;
}

// Merges the persons behind two employees inside the transaction opened by ReplaceCode, which
// rolls back when this returns false. The order matters: personal numbers and logins are
// reconciled first, then the references are moved, and the old person is deleted last, after a
// count shows that nothing refers to it.
bool TKodKodActions::MergeEmployeePersons(const QString& oldCode, const QString& newCode)
{
    ::TOraQuery q(ProgramSession());
    q.SetSQLText(u"select KOD, OIDENT from ZAM where KOD in (:STARY, :NOVY)"_s);
    q.ParamByName(u"STARY"_s).SetAsString(oldCode);
    q.ParamByName(u"NOVY"_s).SetAsString(newCode);
    if (const auto failure = run(q, false)) {
        ShowMessageBox(QString::fromUtf16(kPersonCheckFailed) + *failure);
        return false;
    }
    QString oldPerson, newPerson;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString kod = q.FieldByName(u"KOD"_s).AsString().trimmed();
        const QString person = q.FieldByName(u"OIDENT"_s).AsString().trimmed();
        if (kod == oldCode)
            oldPerson = person;
        if (kod == newCode)
            newPerson = person;
    }
    q.Close();
    if (oldPerson.isEmpty() || newPerson.isEmpty()) {
        ShowMessageBox(QString::fromUtf16(kUnknownPersons));
        return false;
    }
    // Two employee codes of one person need no merge of persons, and going on would end in
    // deleting the person who is kept.
    if (oldPerson == newPerson)
        return true;

    TPersonReferences& p = PersonReferences;
    const bool inAuxiliary = view_.replaceInAuxiliary();
    if (!k_.VyberOId_OLogin(oldPerson, newPerson))
        return false;
    if (!k_.Nahrad(oldPerson, newPerson, p.aDisplay, p.aWork))
        return false;
    if (inAuxiliary && !k_.Nahrad(oldPerson, newPerson, p.bDisplay, p.bWork))
        return false;
    // The old person goes only when nothing refers to it any more, the auxiliary references
    // included, and every reference could be counted.
    QStringList display = p.aDisplay + p.bDisplay;
    // Both joined lists take the important part first, so each display line still matches its work
    // line. Auxiliary references count here even when the box is not ticked: 0 important and 2
    // auxiliary uses stop the merge.
    const QStringList work = p.aWork + p.bWork;
    if (k_.Spocti(oldPerson, display, work) > 0) {
        ShowMessageBox(QString::fromUtf16(kOldCodeStillUsed));
        return false;
    }
    if (const QStringList unknown = unreadable(display); !unknown.isEmpty()) {
        ShowMessageBox(QString::fromUtf16(kUsageUnknown) + unknown.join(u", "_s));
        return false;
    }
    return k_.OdstranZaznam(u"OsobaUziv"_s, u"OIDENT"_s, oldPerson, u"O"_s);
}

// --- the handlers ----------------------------------------------------------------------------------

QString TKodKodActions::codeName(const QString& code) const
{
    if (code.trimmed().isEmpty())
        return {};
    return k_.ReplaceCondition.isEmpty()
               ? CodeText(k_.ReplaceListName, code.trimmed())
               : CodeTextOfFaculty(k_.ReplaceListName, k_.ReplaceFaculty, code.trimmed());
}

void TKodKodActions::EStaryExit()
{
    view_.setCodeName(KodKodControl::OldCode, codeName(view_.codeText(KodKodControl::OldCode)));
}

void TKodKodActions::ENovyExit()
{
    view_.setCodeName(KodKodControl::NewCode, codeName(view_.codeText(KodKodControl::NewCode)));
}

// The subject picker returns the code and the name together, so both are set only when a choice
// was made and no lookup follows. For the other lists the picker fills the field itself, and
// EStaryExit then looks up the name.
void TKodKodActions::BStaryClick()
{
    if (k_.ReplaceListName == u"PREDM"_s) {
        QString code = view_.codeText(KodKodControl::OldCode).trimmed();
        QString name;
        const auto& pick = ReplaceFormPickers().pickSubject;
        if (pick && pick(code, name, 9999, k_.ReplaceFaculty, u"M"_s)) {
            view_.setCodeText(KodKodControl::OldCode, code);
            view_.setCodeName(KodKodControl::OldCode, name);
        }
        return;
    }
    if (const auto& pick = ReplaceFormPickers().pickCode)
        pick(k_.ReplaceListName, k_.ReplaceFaculty, view_.field(KodKodControl::OldCode));
    EStaryExit();
}

void TKodKodActions::BNovyClick()
{
    if (const auto& pick = ReplaceFormPickers().pickCode)
        pick(k_.ReplaceListName, k_.ReplaceFaculty, view_.field(KodKodControl::NewCode));
    ENovyExit();
}

// Puts the cursor where input is needed next: in the old code while it is empty, otherwise in the
// new one.
void TKodKodActions::FormActivate()
{
    view_.focus(view_.codeText(KodKodControl::OldCode).isEmpty() ? KodKodControl::OldCode
                                                                 : KodKodControl::NewCode);
}

}  // namespace lumo
