#pragma once
// The window list "Seznam oken": a small list of the library's open windows to switch between.
// Windows are entered once under a name (LBMoznosti); the list shows those that are on the screen,
// the calling window's line selected, and brings the chosen one to the front.
//
// The logic is TOknaController's over the window's view (TOknaView); TFOkna (_okna_form.h) is the
// thin window.

#include <QList>
#include <QString>
#include <QStringList>

class QObject;

namespace lumo {

inline constexpr char16_t kOknaCaption[] = u"Seznam oken";
inline constexpr int kWindowNameWidth = 44;

// One entered window as the list sees it.
struct TWindowEntry {
    QString name;
    QString identity;  // the window's name in the program
    bool visible = false;
    bool isSender = false;
};

struct TWindowListLines {
    QStringList lines;   // PadRight(name, 44) + identity, for each visible window
    QList<int> entryOf;  // the entry of each line
    int selected = -1;   // the sender's line, else the first; -1 for no line
};

TWindowListLines WindowListLines(const QList<TWindowEntry>& entries);

class TOknaView {
public:
    virtual ~TOknaView() = default;
    // The entered windows, Sender's marked.
    virtual QList<TWindowEntry> entries(const QObject* sender) const = 0;
    virtual void setLines(const QStringList& lines) = 0;
    virtual int selectedLine() const = 0;
    virtual void setSelectedLine(int line) = 0;
    // Shows the list, or brings it to the front when it is shown.
    virtual void showList() = 0;
    virtual void closeList() = 0;
    // Shows entry I's window, or brings it to the front.
    virtual void showEntry(int entry) = 0;
};

class TOknaController {
public:
    explicit TOknaController(TOknaView& view) : view_(view) {}

    // Shows the list of the windows on the screen with Sender's line selected.
    void Ukaz(const QObject* sender);
    // Enter, Space or a double click on a line: the list closes and the chosen window comes up.
    void Choose();

private:
    TOknaView& view_;
    QList<int> entryOf_;
};

}  // namespace lumo
