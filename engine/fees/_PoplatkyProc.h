#pragma once
// Study fees: a student who studies longer than the standard length of the programme plus one year
// owes a fee. The computation finds its type and the day the obligation arises: the days already
// studied (earlier studies from the national register's extract POPSIMS, the current study's own
// history HIST) are taken from the allowed time, and what remains is counted from today.
//
// The rules are plain functions over a FeeSource (what they read) and a FeeErrorLog (where a failure
// goes: the table POPCHYBY in the study database), so that they run against the database or rows in
// memory alike. A computation that cannot run ends with no fee date (vznik zero) and says why.

#include "engine/core/CheckResult.h"
#include "engine/core/DaySerial.h"
#include "engine/history/StudyHistory.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace ora {
class TOraSession;
}

namespace lumo::engine {

// --- the study under computation --------------------------------------------------------------------

// The study under a fee computation, as LoadStudentForFees fills it and the computations write it.
// Dates are date-times; the zero date (NoDate) is "no date".
struct TStudP {
    QString sid;       // SIDENT
    QString rc;        // birth number SRODC
    QString oident;    // SOIDENT
    QString fak;       // SFAK
    QChar stav;        // SSTAV, or SNSTAV when SSTAV is empty
    QDateTime dzapis;  // SDSTUPR
    QDateTime stavod;  // SDSTAV or SDNSTAV
    QDateTime stavdo;  // SDOSTAV or SDONSTAV
    QChar fst;         // form
    QChar druh;        // kind: B bachelor, N follow-up master, M master, D doctoral
    QString obor;      // field
    QString ustav;     // not filled here
    QString stupr;     // programme SSTUPR
    QString n;         // "N" when the next-state columns were used
    QString sds;       // the standard length as FDOPARAM gives it (tenths of a year)
    QString jazyk;     // SVYJAZYK, "CZE" when empty
    QString czv;
    QString finance;
    QString fid;
    QDateTime udvznik;  // applicants only: no date
    int pid = 0;
    QDateTime vznik;        // the day the obligation arises; no date when not computed
    QDateTime vznik_delsi;  // "SDA": the day under the standard-length rule
    QDateTime platnostod;   // the day from which the decision applies
    QDateTime splatnost;    // not filled here
    QChar vyrozumen;        // "P" interrupted, "S" any other
    QString typ;            // "SDE", "SDE2", "SDEABS" or "SDA"
    QString typ306;         // "N", or "A" when the count over all earlier periods decided
    bool abs = false;       // an earlier completed study counts
    QString coAbs;          // the programmes of those studies
    bool AbsJenBc = false;  // no completed master-level study is recorded
    bool navaz = false;     // follows a completed bachelor study (register variant)
    double castka = 0;
    QString mena, vars, specsymb;
    quint16 poradi = 0;
    double dni = 0;    // the days studied that decided
    double delka = 0;  // the standard length that decided, in tenths of a year

    // A fee date was computed.
    bool HasFeeDate() const;
};

// --- day arithmetic ---------------------------------------------------------------------------------

// Whole days from `from` up to, not including, `to`.
struct DayRange {
    DaySerial from = 0;
    DaySerial to = 0;
    int days() const { return to > from ? to - from : 0; }
    bool empty() const { return to <= from; }
    friend bool operator==(const DayRange&, const DayRange&) = default;
};

// The parts of the period outside the recorded parental leave (each record RODOD to RODDO, both
// days included; a record without both dates excludes nothing), in order. Their days are the days
// of the period less those of the union of the leave inside it.
std::vector<DayRange> ExcludeParentalLeave(const DayRange& period,
                                           const std::vector<ParentalLeaveRecord>& leave);

// "from-to" lines of whole-day serials, both days included. MergeDayIntervals joins neighbouring
// lines of a list sorted as text (a line starting at most a day after the current end extends it);
// lines that are not of that form are dropped. SumDayIntervals adds (to - from + 1).
void MergeDayIntervals(QStringList& list);
int SumDayIntervals(const QStringList& list);

// The four period rows of a computation. Each row counts the days of the union of what was added to
// it. Row 1: earlier studies not completed; row 2: those that ended after 30 June 2001; rows 3 and 4:
// the periods the rules "SDEABS" and "SDA" count and the current study's periods. Rows 3 and 4 also
// write each period as a line of list A (row 3) and list B (row 4).
class FeePeriods {
public:
    void add(int row, const DayRange& range);
    int total(int row) const;
    const QStringList& listA() const { return listA_; }
    const QStringList& listB() const { return listB_; }

private:
    std::array<std::vector<DayRange>, 4> rows_;
    QStringList listA_, listB_;
};

// --- what the computations read ---------------------------------------------------------------------

// One period of a study of the person in the national register's extract.
struct RegisterPeriod {
    QDateTime dzahveta;
    QDateTime dukoveta;  // no date: the period is still open
    QString preruseni;   // "S" studying
    QDateTime poDukonstud;
    QString poUkonstud;              // "1" completed; empty: still running
    std::optional<int> poStdobstud;  // tenths of a year
    QString poStupr;
    QString poTypstupr;
};

// What the computations read. Every read throws (std::exception) when its statement fails.
class FeeSource {
public:
    virtual ~FeeSource() = default;
    // The register periods that count for the study, ordered by DZAHVETA and DUKOVETA: for
    // ComputeFeeStart (RegisterVariant false) or for ComputeFeeStartSims.
    virtual std::vector<RegisterPeriod> registerPeriods(const TStudP& study,
                                                        bool registerVariant) = 0;
    // DELKA of FDOPARAM for the faculty, kind, form and field; none without a row or a value.
    virtual std::optional<int> standardLength(const QString& faculty, QChar kind, QChar form,
                                              const QString& field) = 0;
    // Whether the person completed a master-level study ("M", "N"), in the register or here.
    virtual bool completedMasterStudy(const QString& birthNumber) = 0;
    // Whether the person completed a bachelor study that ended before the enrolment.
    virtual bool completedBachelorBefore(const QString& birthNumber,
                                         const QDateTime& enrolment) = 0;
    // The study's history and the person's parental leave.
    virtual HistorySource& history() = 0;
};

struct FeeError {
    QString item;
    QString error;
};

// Where the failures of a computation go (LogFeeError). Every failure is also kept, in order.
class FeeErrorLog {
public:
    virtual ~FeeErrorLog() = default;
    // Never throws.
    void LogFeeError(const QString& item, const QString& error, const QString& sid);
    const std::vector<FeeError>& errors() const { return errors_; }

protected:
    virtual void write(const QString& item, const QString& error, const QString& sid) = 0;

private:
    std::vector<FeeError> errors_;
};

// What the computations depend on besides the study: InstallationCode, DaysBeforeLimit and today.
struct FeeSite {
    QString installationCode;
    int daysBeforeLimit = 97;
    QDate today;
    static FeeSite Current();
};

// --- the rules --------------------------------------------------------------------------------------

// FDOPARAM.DELKA of the study (tenths of a year); a missing length or a failed read is logged
// ("maxDelka") and gives none.
std::optional<int> StandardLength(FeeSource& source, FeeErrorLog& log, const TStudP& study,
                                  const QString& sid);
// True when no completed master-level study of the person is recorded; a failed read is said in
// the log ("Chyba při kontrolním dotazu na absolvování.") and gives false.
bool NoCompletedMasterStudy(FeeSource& source, const QString& birthNumber);
// True for a follow-up master's study ("N") that follows a completed bachelor study; a failed read
// is logged and gives true.
bool FollowUpStudy(FeeSource& source, FeeErrorLog& log, const TStudP& study, const QString& sid,
                   const QString& item);

// What the current study's periods are counted from.
struct CurrentStudyStart {
    QDateTime from;        // the start of the open register period, or the enrolment
    QString state;         // "S" studying or "P" interrupted at From
    QChar personKind;      // vyrozumen
    QDateTime stateStart;  // the start of the current state
};
// Adds the current study's studying periods after From (HIST changes of state, then the current
// state up to today) to rows 3 and 4, less parental leave. False (logged) when From or the state
// start is missing or the history cannot be read: the computation must then stop.
bool CurrentStudyDays(FeePeriods& periods, FeeSource& source, FeeErrorLog& log, const QString& sid,
                      const CurrentStudyStart& start, const FeeSite& site);

// The computations ("Výpočet vzniku" and the register variant "Výpočet vzniku SIMS") into the
// study's outputs. True when a fee date was computed; otherwise the failure is logged and vznik is
// no date.
bool ComputeFeeStart(TStudP& study, const QString& sid, FeeSource& source, FeeErrorLog& log,
                     const FeeSite& site);
bool ComputeFeeStartSims(TStudP& study, const QString& sid, FeeSource& source, FeeErrorLog& log,
                         const FeeSite& site);

// --- over the study database ------------------------------------------------------------------------

// The study's row of STUD as the computations read it; none when there is no such study. A failed
// read throws.
std::optional<TStudP> LoadStudentForFees(ora::TOraSession& session, int sident);

// The last study whose older failures were cleared, kept for the life of the program.
struct FeeErrorContext {
    QString lastSid;
};
FeeErrorContext& ProgramFeeErrorContext();

// Writes the failures to POPCHYBY in the caller's transaction: before the first failure of another
// study than the last one, that study's rows older than a day are removed. A write that fails is
// said in the log instead.
class PgFeeErrorLog : public FeeErrorLog {
public:
    PgFeeErrorLog(ora::TOraSession& session, FeeErrorContext& context)
        : session_(session), context_(context)
    {}

protected:
    void write(const QString& item, const QString& error, const QString& sid) override;

private:
    ora::TOraSession& session_;
    FeeErrorContext& context_;
};

// Reads POPSIMS, FDOPARAM, STUD, HIST and OSOBA2RODIC with bound values.
class PgFeeSource : public FeeSource {
public:
    explicit PgFeeSource(ora::TOraSession& session);
    ~PgFeeSource() override;

    std::vector<RegisterPeriod> registerPeriods(const TStudP& study, bool registerVariant) override;
    std::optional<int> standardLength(const QString& faculty, QChar kind, QChar form,
                                      const QString& field) override;
    bool completedMasterStudy(const QString& birthNumber) override;
    bool completedBachelorBefore(const QString& birthNumber, const QDateTime& enrolment) override;
    HistorySource& history() override;

private:
    ora::TOraSession& session_;
    struct Sources;
    std::unique_ptr<Sources> sources_;
};

// --- the fee of a request ---------------------------------------------------------------------------

struct StudyFeeResult {
    TStudP study;  // as loaded and computed
    bool computed = false;
    std::vector<FeeError> errors;  // what was logged, in order
};

// The fee of the study: loaded, then computed by the register variant at the installations in
// "*22000*", else by ComputeFeeStart. A study that is missing or cannot be read, and every failure
// of the computation, leaves it not computed with the failures in POPCHYBY (the caller's
// transaction) and in the result.
StudyFeeResult ComputeStudyFee(ora::TOraSession& session, int sident,
                               const FeeSite& site = FeeSite::Current());

// The reason of a fee that was not computed, one line per language: the failures logged ("item:
// text"; the English line names the known failures in English), or a plain line when none was.
void ReportFeeFailure(const StudyFeeResult& result, const ReportPair& report);

}  // namespace lumo::engine
