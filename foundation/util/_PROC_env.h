#pragma once
// The program's environment: command-line switches and the developer behaviour they give, the
// workstation's name and the program's version, folders and the writing of the files the program
// creates.

#include <QChar>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <QStringList>

namespace lumo {

// --- command line and developer switches ---------------------------------------------------------

// True when a command-line parameter, the program's path included, equals Name without regard to
// case. The overload reads the given parameters.
bool ParamPresent(const QString& name);
bool ParamPresent(const QString& name, const QStringList& arguments);

// A parameter equals "DOKU" (any case) and the user is the developer login.
bool DocumentationMode();
bool DocumentationModeTwin();
// The main window shows the test look: a test installation, or the developer login in DebugMode;
// never in DocumentationMode.
bool IsTestEnvironment();
// The announced outage of the records service; it is active only for other applications of the
// family, so here always false and nothing is aborted.
bool RecordsServiceOutage(const QString& faculty, bool raise);

// --- workstation and program ---------------------------------------------------------------------

// The workstation's name (at most 15 characters).
QString ComputerName();
// The program file's version as "major.minor.release.build"; empty when the build gave none.
QString FileVersionText();
// The same rule over a version text: up to four dot-separated numbers, missing ones 0; empty when
// the text does not start with a number.
QString FileVersionTextOf(const QString& version);

// The maker's news page per identity letter (settings; none by default).
QHash<QChar, QString>& NewsPageAddresses();
// Opens the news page of the identity Letter in the browser; nothing when it has none.
void OpenNewsPage(QChar letter);

// --- folders and files ---------------------------------------------------------------------------

// Creates the folder Path together with every missing parent folder. True when it exists
// afterwards. The current folder of the process is not changed.
bool ForceFolderPath(const QString& path);

inline constexpr char16_t kFileWriteFailed[] = u"Nelze zapisovat do vytvářeného souboru";

// A write to the file being created has failed; cleared before each new file.
inline bool FileWriteFailed = false;

// Unless FileWriteFailed: writes Text to File (UTF-8), followed by a line end (CR LF) when NewLine,
// else flushed. A failed write sets FileWriteFailed and reports "Nelze zapisovat do vytvářeného
// souboru" once; later writes to the file are skipped.
void WriteTextLine(QIODevice& file, const QString& text, bool newLine);

}  // namespace lumo
