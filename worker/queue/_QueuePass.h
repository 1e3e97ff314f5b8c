#pragma once
// The rules of one pass over the request queue that need no database: which requests a pass
// selects in each check mode, the lines it logs around the daily type-W requests, and how the
// report tails join the reports before the write-back.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace lumo {

// --- selection ------------------------------------------------------------------------------------

struct QueueSelection {
    // The pass selects at all: in check mode "1" only on the first pass of the day.
    bool runs = false;
    // The day's type-W pass: GenerateWRequests runs first and only type-W requests are selected.
    bool wDay = false;
    // Logged, in order, before GenerateWRequests (on a type-W day), or the one line of an
    // ordinary pass.
    QStringList logBefore;
    // Logged after GenerateWRequests (type-W day only).
    QStringList logAfter;
    // The condition on the type, in the SQL dialect: "PKTYP = "W"" on a type-W day, otherwise
    // the inequality "PKTYP <> "W"", which also leaves out every request without a type.
    QString typeCondition;
};

// Mode "1": a type-W day when LastWDay (no value counting as long ago) lies before Today;
// otherwise the pass does nothing. Modes "0" and "2" (and any other text): every type but W.
QueueSelection SelectQueue(const QString& checkMode, const QDateTime& lastWDay, const QDate& today);

// The selection of the waiting request ids in id order, in the SQL dialect (for PrepareSql).
QString QueueSelectionSql(const QueueSelection& selection);

// True when the pass marks the type-W day done (LastWDay becomes today): it was a type-W day and
// the pass did not end by an unexpected error. A stop or a failed selection, lock, read or
// write-back still counts as done.
bool WDayDone(const QueueSelection& selection, bool unexpectedError);
// LastWDay after a pass that marked the day done: Today at midnight.
QDateTime WDayMark(const QDate& today);

inline constexpr char16_t kLogWDayEnd[] = u"Konec kontroly zápisů typu W.";
// The developer's line at the end of a pass, with the interval edit's text.
QString RestLine(const QString& intervalText);

// --- failures of the pass (each followed by the message, the statement as suffix) ---------------

inline constexpr char16_t kLogSelectFailed[] = u"Chyba při výběru záznamů pro LuMu: ";
inline constexpr char16_t kLogLockFailed[] = u"Chyba při výběru záznamu pro LuMu: ";
// "Chyba při výběru dat pro kontrolu (ID žádosti " + id + "): "
QString ReadFailedLine(const QString& requestId);
inline constexpr char16_t kLogUnexpected[] = u"Neidentifikovaná chyba: ";

// --- reports --------------------------------------------------------------------------------------

// Added to the Czech report of a request whose study row is missing.
inline constexpr char16_t kNoStudyReportLine[] = u"K žádosti neexistuje studium";

// The line between a report and its tail: 49 "=".
QString ReportSeparatorLine();

// When the Czech tail holds lines: the separator and the Czech tail after the Czech report, the
// separator and the English tail after the English report. An empty Czech tail appends nothing
// to either report, whatever the English tail holds.
void AppendReportTails(QStringList& czech, QStringList& english, const QStringList& czechTail,
                       const QStringList& englishTail);

// The whole text of a report as stored: every line followed by CR LF; empty for no lines.
QString ReportText(const QStringList& lines);

}  // namespace lumo
