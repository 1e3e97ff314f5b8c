#pragma once
// Where the toolkit's controls send the failures they cannot hand to a caller: a post that the
// database refused during a gesture (moving off an edited grid row), a value that does not fit its
// field, a control bound to a field that its query does not have.
//
// The program installs its own reporter (its message function); until then a failure is shown in a
// message box that does not block, or written as a warning when no widgets exist.

#include <QString>

#include <functional>

namespace ui {

using ErrorReporter = std::function<void(const QString& message)>;

// Replaces the reporter; an empty one brings the default back. Returns the previous one.
ErrorReporter SetErrorReporter(ErrorReporter reporter);
void ReportError(const QString& message);

}  // namespace ui
