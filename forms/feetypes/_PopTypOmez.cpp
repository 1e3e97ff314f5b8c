/*
 * Runs the editing of one fee type's restriction rows. Two facts decide what a button does and how
 * the window looks: whether data_ is editing a row, and canModify_, which Prepare fixes for the
 * whole session. Prepare must come first and Closing last; actions that touch a row finish with
 * StateChanged, which works out the whole look anew. Exceptions from inserting, editing, deleting
 * and saving end as messages to the user.
 */
#include "forms/feetypes/_PopTypOmez.h"

#include "foundation/catalog/_Num.h"
#include "foundation/params/_params.h"
#include "foundation/routines/_PROC_db.h"
#include "foundation/signin/_Prava.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace lumo {

QStringList PopTypOmezSql()
{
    // The code is a value, never a piece of the statement; the rows come in the order they were
    // made, so that a row found again after a save stands where it stood.
    return {u"SELECT * FROM potypx_omez"_s, u"where kod = :KOD"_s, u"order by ID"_s};
}

// The test for an empty installation code matters: without it, an empty faculty would equal an
// empty installation and the rows would become editable.
bool FeeTypeRestrictionsEditable(const QString& currentFaculty, const QString& installationCode,
                                 const TPrava& rights)
{
    return rights.akNum && !installationCode.isEmpty() && currentFaculty == installationCode;
}

// Text made of blanks is not empty and comes back unchanged, so it has to be trimmed beforehand to
// count as nothing chosen.
QVariant RestrictionValueToStore(const QVariant& value)
{
    if (value.isNull() || value.toString().isEmpty())
        return QString::fromUtf16(kRestrictionAny);
    return value;
}

// Items and values run in parallel, so an index in one fits the other. With codes 1, 2, 3 and the
// second invalid, the values are 1, 3, "-". A row beyond the end of the validity list counts as
// valid, and one without a name shows its code.
TRestrictionChoices RestrictionChoices(const QString& list)
{
    TRestrictionChoices choices;
    const qsizetype at = CachedCodeListNames.indexOf(list.toUpper());
    if (at >= 0 && at < static_cast<qsizetype>(CachedCodeLists.size())) {
        const CachedCodeList& rows = CachedCodeLists[static_cast<size_t>(at)];
        for (qsizetype i = 0; i < rows.Codes.size(); ++i) {
            if (i < rows.Validity.size() && rows.Validity[i] == QChar(kCodeInvalid))
                continue;
            choices.items << (i < rows.Names.size() ? rows.Names[i] : rows.Codes[i]);
            choices.values << rows.Codes[i];
        }
    }
    choices.items << QString();
    choices.values << QString::fromUtf16(kRestrictionAny);
    return choices;
}

// Edit and delete are enabled even when there is no current row; the click handlers test for that
// themselves.
TPopTypOmezLook PopTypOmezLook(bool editing, bool canModify)
{
    TPopTypOmezLook look;
    look.detailEnabled = editing;
    look.okVisible = editing;
    look.navratVisible = editing;
    look.zmizVisible = !editing;
    look.addEnabled = !editing && canModify;
    look.editEnabled = !editing && canModify;
    look.deleteEnabled = !editing && canModify;
    look.gridEnabled = !editing;
    return look;
}

namespace {

QString ErrorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace

bool TPopTypOmezController::Prepare(const QString& code, const QString& currentFaculty,
                                    const QString& installationCode, const TPrava& rights)
{
    code_ = code;
    canModify_ = FeeTypeRestrictionsEditable(currentFaculty, installationCode, rights);
    view_.bindCodeLists();
    // Set before the rows are opened, so that Closing releases the combos when opening fails.
    bound_ = true;
    data_.setReadOnly(!canModify_);
    if (!data_.open(code)) {
        Closing();
        return false;
    }
    StateChanged();
    return true;
}

void TPopTypOmezController::EditFeeTypeRestrictions(const QString& code)
{
    if (!Prepare(code, CurrentFaculty, InstallationCode, UserRights))
        return;
    view_.showModal();
    Closing();
}

// The handlers repeat the conditions of the look, so a call that does not come from an enabled
// button changes nothing.
void TPopTypOmezController::BPridatClick()
{
    if (canModify_ && !data_.editing())
        startEdit([this] { data_.insertRow(code_); });
}

void TPopTypOmezController::BOpravitClick()
{
    if (canModify_ && !data_.editing() && data_.hasCurrentRow())
        startEdit([this] { data_.editRow(); });
}

void TPopTypOmezController::startEdit(const std::function<void()>& begin)
{
    try {
        begin();
    } catch (const std::exception& e) {
        view_.message(ErrorText(e));
    }
    // Runs after a failure too. The detail panel must be enabled before it can take the focus, and
    // it gets the focus only if an edit has really begun.
    StateChanged();
    if (data_.editing())
        view_.focusDetail();
}

// The question comes after the guards, so nobody is asked about a row that could not be deleted
// anyway.
void TPopTypOmezController::BSmazatClick()
{
    if (!canModify_ || data_.editing() || !data_.hasCurrentRow())
        return;
    if (!view_.ask(QString::fromUtf16(kPopTypOmezDeleteQuestion)))
        return;
    try {
        data_.deleteRow();
    } catch (const std::exception& e) {
        view_.message(QString::fromUtf16(kDeleteFailed) + QString::fromUtf16(kPopTypOmezTable)
                      + u": "_s + ErrorText(e));
    }
    StateChanged();
}

void TPopTypOmezController::BOKClick()
{
    if (!data_.editing())
        return;
    qint64 id = 0;
    try {
        id = data_.saveRow();
    } catch (const std::exception& e) {
        // The row stays edited with what was typed, so that it can be put right or dropped.
        view_.message(QString::fromUtf16(kPopTypOmezSaveFailed) + u"\r\n"_s + ErrorText(e));
        StateChanged();
        return;
    }
    // A new row gets its ID only on saving, so the returned one is used to find it again. After a
    // failed save this is skipped, as selecting again would lose what was typed.
    data_.reopenAt(id);
    StateChanged();
}

void TPopTypOmezController::BNavratClick()
{
    if (data_.editing())
        data_.cancelRow();
    StateChanged();
}

void TPopTypOmezController::BZmizClick() { view_.closeWindow(); }

void TPopTypOmezController::StateChanged()
{
    view_.setLook(PopTypOmezLook(data_.editing(), canModify_));
}

void TPopTypOmezController::Closing()
{
    // Closing the window is no save: a row that was not confirmed with OK is dropped.
    if (data_.editing())
        data_.cancelRow();
    // Closing can run more than once, and the flag keeps the combos from being released twice.
    if (bound_) {
        view_.releaseCodeLists();
        bound_ = false;
    }
    data_.close();
}

}  // namespace lumo
