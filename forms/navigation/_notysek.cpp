/*
 * Carries the notepad between the settings holder, which keeps it as lines, and the view, which
 * keeps it as one text.
 */
#include "forms/navigation/_notysek.h"

#include "foundation/params/_params.h"
#include "foundation/signin/_login_db.h"

namespace lumo {

QStringList NotepadLines(const QString& text)
{
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

QString NotepadText(const QStringList& lines) { return lines.join(u'\n'); }

void TNotysekController::Load()
{
    if (view_.modified())
        return;
    view_.setText(NotepadText(UserSettingsHolder().notepad));
    view_.setModified(false);
}

bool TNotysekController::Save()
{
    // Without a signed-in user the text stays marked as modified, so a later Load does not
    // overwrite it.
    if (!view_.modified() || UserOident.isEmpty())
        return true;
    if (!SaveNotepadLines(NotepadLines(view_.text())))
        return false;
    view_.setModified(false);
    return true;
}

}  // namespace lumo
