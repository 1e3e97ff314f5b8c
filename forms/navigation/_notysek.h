#pragma once
// The notepad "Notýsek": a free text of the user's, kept as section 1 of the user's settings memo
// (UZMEMO), so that it is there again at the next start. The sign-in reads it (into the settings
// holder); the window shows it and writes what the user changed back when it closes.
//
// The logic is TNotysekController's over the window's view (TNotysekView); TFNotysek
// (_notysek_form.h) is the thin window.

#include <QString>
#include <QStringList>

namespace lumo {

inline constexpr char16_t kNotysekCaption[] = u"Notýsek";

// The notepad's lines of its text (an empty text has none) and the text of its lines.
QStringList NotepadLines(const QString& text);
QString NotepadText(const QStringList& lines);

class TNotysekView {
public:
    virtual ~TNotysekView() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;
    // The user changed the text since it was last set or saved.
    virtual bool modified() const = 0;
    virtual void setModified(bool modified) = 0;
};

class TNotysekController {
public:
    explicit TNotysekController(TNotysekView& view) : view_(view) {}

    // The lines the sign-in read, unless the user's changes are not saved yet.
    void Load();
    // The user's changes written into the settings memo (only while a user is signed in). True when
    // there was nothing to write or it was written; a failure keeps the text as changed (reported).
    bool Save();

private:
    TNotysekView& view_;
};

}  // namespace lumo
