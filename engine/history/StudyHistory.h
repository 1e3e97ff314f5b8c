#pragma once
// The history of a study: what its current row and its earlier changes (the HIST rows) tell about a
// date in the past. The days a study was interrupted inside a period, the value of an attribute on
// a date, facts about one year of study, the first enrolment into the fourth year and the deadline
// of the KLP condition (the date by which a student of the fourth year must fulfil it).
//
// The rules read through a HistorySource, so that they run against the database or against rows in
// memory alike. Dates are date-times as the database gives them; the zero date (30.12.1899) and an
// invalid date-time both mean "no date". Whole days are the integer part of the difference of two
// date-times.

#include "foundation/session/_DirectSql.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>
#include <map>
#include <optional>
#include <vector>

namespace lumo::engine {

// The result of a service that can fail. A failed result carries the text of the failure, which the
// caller writes to its report; a request whose service failed ends in the state "E". Where a rule
// goes on with what it has after a failed read, the value is that partial result.
template <class T>
struct Fallible {
    T value{};
    bool failed = false;
    QString error;

    Fallible() = default;
    // A success with its value.
    Fallible(T v) : value(std::move(v)) {}

    bool ok() const { return !failed; }
    static Fallible Failure(const QString& text, T partial = T{})
    {
        Fallible o;
        o.value = std::move(partial);
        o.failed = true;
        o.error = text;
        return o;
    }
};

// --- dates ---------------------------------------------------------------------------------------

// The zero date, 30.12.1899 00:00, the database's "no date".
QDateTime NoDate();
bool IsNoDate(const QDateTime& value);
// The start of the day of Value (no date stays no date).
QDateTime WholeDay(const QDateTime& value);
QDateTime WholeDay(const QDate& value);
// Value moved by whole days, its time of day kept (no date stays no date).
QDateTime AddDays(const QDateTime& value, int days);
// The integer part of To - From in days (negative when To is earlier); 0 when either is no date.
int WholeDaysBetween(const QDateTime& from, const QDateTime& to);

// --- the rows ------------------------------------------------------------------------------------

// The columns of a study row (STUDIUM, read through STUD) that the history rules use.
struct StudyRow {
    int sident = 0;
    QDateTime sdstupr;      // enrolment
    QString sstav, spstav;  // current state and its subtype
    QDateTime sdstav, sdostav;
    QString snstav, snpstav;  // planned next state
    QDateTime sdnstav, sdonstav;
    QString sroc, snroc, sskr;  // year of study of the current and the next state; academic year
    QString sisp;               // individual study plan, from, to
    QDateTime sdisp, sdoisp;
    QString sfst;         // form
    QDateTime sddruhfst;  // last change of kind or form
    QString sdruh, sfinance;
    QDateTime sdfinance;
    QString sstaz;
    QDateTime sdadr;
    QString skrok, sstupr, sfak;
};

// One HIST row of a study (HTAB "S").
struct HistRow {
    int hid = 0;
    QString htyp, hpodtyp;
    QDateTime hdatum;
    QString hskr, hroc, hinfo, htrida;
};

// A person's maternity (MATEROD to MATERDO) and parental leave (RODOD to RODDO).
struct ParentalLeaveRecord {
    QDateTime materod, materdo, rodod, roddo;
};

// A date written in a text, as HINFO gives the end of a plan: "dd.mm.yyyy" or without leading zeros.
std::optional<QDate> DateInText(const QString& text);

// Whether a HIST row of class HTrida is valid: no class, or one below "7".
bool IsValidHistClass(const QString& htrida);
// The class of a history row by the first character of its type HTyp: "2" for A, J, Z; "6" for
// D, M, N, S, U; "5" for E, R; "4" for I, K, P; "1" for any other.
QChar HistoryClassOf(const QString& htyp);

// What the rules read about a study. Each read throws (std::exception) when its statement fails.
class HistorySource {
public:
    virtual ~HistorySource() = default;
    // The study's row; none when there is no such study.
    virtual std::optional<StudyRow> study(int sident) = 0;
    // The valid HIST rows of the study (HTAB "S", IsValidHistClass), ordered by HDATUM and HID.
    virtual std::vector<HistRow> history(int sident) = 0;
    // The valid records (PLATNY "A") of the person of the study.
    virtual std::vector<ParentalLeaveRecord> parentalLeave(int sident) = 0;
};

// Rows in memory, for callers that have them already and for the tests. History rows are kept
// valid and in order as the database source gives them. A study marked failing makes the reads of
// that kind throw.
class MemoryHistorySource : public HistorySource {
public:
    void addStudy(const StudyRow& row);
    void addHistory(int sident, const HistRow& row);
    void addParentalLeave(int sident, const ParentalLeaveRecord& record);
    void failStudyRead(bool fail) { failStudy_ = fail; }
    void failHistoryRead(bool fail) { failHistory_ = fail; }
    void failParentalLeaveRead(bool fail) { failLeave_ = fail; }
    // How many reads were made (each kind counts).
    int reads() const { return reads_; }

    std::optional<StudyRow> study(int sident) override;
    std::vector<HistRow> history(int sident) override;
    std::vector<ParentalLeaveRecord> parentalLeave(int sident) override;

private:
    std::map<int, StudyRow> studies_;
    std::map<int, std::vector<HistRow>> history_;
    std::map<int, std::vector<ParentalLeaveRecord>> leave_;
    bool failStudy_ = false;
    bool failHistory_ = false;
    bool failLeave_ = false;
    int reads_ = 0;
};

// Remembers what another source read, so that a rule that asks about the same study again and
// again (a deadline moved on step by step) reads each kind once. Failed reads are not remembered.
class CachedHistorySource : public HistorySource {
public:
    explicit CachedHistorySource(HistorySource& source) : source_(source) {}

    std::optional<StudyRow> study(int sident) override;
    std::vector<HistRow> history(int sident) override;
    std::vector<ParentalLeaveRecord> parentalLeave(int sident) override;

private:
    HistorySource& source_;
    std::map<int, std::optional<StudyRow>> studies_;
    std::map<int, std::vector<HistRow>> history_;
    std::map<int, std::vector<ParentalLeaveRecord>> leave_;
};

// Where a rule reports a failed read: the message function (ShowMessageBox, which in the worker
// writes the log) when Show is set, else the list when one is given, else nowhere.
struct ErrorReport {
    bool show = false;
    QStringList* list = nullptr;

    void operator()(const QString& text) const;
    // Shown only for application identities other than the worker's "K".
    static ErrorReport ShownOutsideWorker();
};

// The text of an error (ErrorMessageOf, foundation/session/_DirectSql), by the older name that
// some services still call; new code calls ErrorMessageOf.
inline QString ErrorTextOf(const std::exception& e) { return ErrorMessageOf(e); }

// --- interruptions -------------------------------------------------------------------------------

// A state of a study with its subtype and period (an empty end: open).
struct StateSpan {
    QString state;
    QString subtype;
    QDateTime from;
    QDateTime to;
};

// Whether the kind of an interruption counts under the state list ("*a*b*"; "*" alone counts every
// kind).
bool InterruptionKindCounts(const QString& stateList, const QString& kind);

// The whole days between From and To during which the study was interrupted ("P") in a kind the
// state list counts. Without a Row the study's current and next state are read; with one its
// enrolment and next state come from it and the current state is Current. A read that fails is
// reported ("Nelze vyhledat data o studiu: " or "Nelze zpracovat data v průběhu studia: " and the
// message) and the count goes on with what it has: the result then is failed, its value that count.
// Counts never fall below 0; an interruption without an end counts up to the end of the period.
Fallible<int> InterruptionDaysOfRow(HistorySource& source, const StudyRow* row,
                                    const QString& stateList, int sident, const StateSpan& current,
                                    const QDateTime& from, const QDateTime& to,
                                    const ErrorReport& report);

// The same over a Row whose current state may be new (not stored yet): when the Row's state
// (Current) differs from the stored one (Previous, state and subtype) and begins before To, the days
// before its start are counted from the database's values, the rest from the Row. Without a Row the
// database's values count all.
Fallible<int> InterruptionDays(HistorySource& source, const StudyRow* row, const QString& stateList,
                               int sident, const StateSpan& previous, const StateSpan& current,
                               const QDateTime& from, const QDateTime& to,
                               const ErrorReport& report);

// The interruption days of the study as stored, every kind counted.
Fallible<int> InterruptionDays(HistorySource& source, int sident, const QDateTime& from,
                               const QDateTime& to, const ErrorReport& report);

// --- values on a date ----------------------------------------------------------------------------

// The value of a study attribute valid on Date, over the study's row and its valid history rows
// (in the order of HistorySource::history). What: "S" state, "R" year of study, "D" "1" when the
// year of study is the same as twelve months before and the state is not "P" (else "0"), "F" form,
// "M" financing, "O" address step, "T" stay, "U" kind, "I" individual study plan. Empty before the
// enrolment (except "R") and for any other letter.
QString StudyValueOn(const StudyRow& study, const std::vector<HistRow>& history, QChar what,
                     const QDateTime& date);
// The same read through the source; a failed read gives a failed result.
Fallible<QString> StudyValueAt(HistorySource& source, int sident, QChar what,
                               const QDateTime& date);

// The years of study of the study with the first date of each, in the order of the years: from the
// valid changes of state and the current and the next state.
std::vector<std::pair<int, QDateTime>> YearsOfStudy(const StudyRow& study,
                                                    const std::vector<HistRow>& history);

// A fact about one year of study (a whole number above 0): "D" "D" when its changes of state lie
// in two or more academic years without a repeat or spread; "I" "Is" or "Ih" when an individual
// study plan (the current one or one of the history) overlaps the year, or the "Chyba: ..." text of
// a year whose bounds are unknown; "O" the academic year of a repeat; "R" "R" when the year was
// spread. Empty otherwise.
QString YearOfStudyFeatureOf(const StudyRow& study, const std::vector<HistRow>& history, QChar what,
                             const QString& year);
Fallible<QString> YearOfStudyFeature(HistorySource& source, int sident, QChar what,
                                     const QString& year);

// --- the KLP deadline ----------------------------------------------------------------------------

// One month after Date: 31 October for a date from 25 to 30 September, otherwise the same day of the
// next month, or the last day of that month when the day does not exist there. A date that is no
// date fails (shown as "Chyba posunu data pro KLP: " and the text outside the worker).
Fallible<QDateTime> KlpMonthAfter(const QDateTime& date);

// The first enrolment into the fourth year of study: the academic year and the date of the first
// change of state (then the current state) whose year of study begins with "4". Zero year and no
// date when there is none.
struct Year4Enrolment {
    quint16 year = 0;
    QDateTime date;
};
Fallible<Year4Enrolment> FirstYear4Enrolment(HistorySource& source, int sident);

// The most steps a deadline is moved on before the rule gives up.
inline constexpr int kDeadlineStepLimit = 1000;

// The KLP deadline moved on by the interruptions after From: State is the study's current state
// with its period StateStart to StateEnd. Fails (and logs) when the deadline falls into an
// interruption without an end, when the interruptions cannot be read, or when it has not settled
// after kDeadlineStepLimit steps.
Fallible<QDateTime> KlpDeadlineExtended(HistorySource& source, int sident, const QString& state,
                                        const QDateTime& deadline, const QDateTime& from,
                                        const QDateTime& stateEnd, const QDateTime& stateStart);

}  // namespace lumo::engine
