// The study fees over the study database: the study's row, the register extract, the standard
// length, the completed studies of the person, the failures in POPCHYBY. Values go in bound.

#include "engine/fees/_PoplatkyProc.h"

#include "engine/history/PgStudyHistory.h"

#include "foundation/messages/_Message.h"
#include "foundation/util/_PROC_text.h"
#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"

#include <exception>

namespace lumo::engine {

using namespace Qt::StringLiterals;

namespace {

QString Text(const ora::TOraQuery& q, const QString& name)
{
    return q.FieldByName(name).AsString();
}
QDateTime Date(const ora::TOraQuery& q, const QString& name)
{
    return q.FieldByName(name).AsDateTime();
}
// An empty column gives a null QChar, so code that reads stav, druh or fst must test isNull()
// before treating it as a character, as standardLength does.
QChar FirstChar(const QString& text) { return text.isEmpty() ? QChar() : text.at(0); }

// A text bound as itself, an empty one as NULL (as the study database reads '').
void BindText(ora::TOraQuery& q, const QString& name, const QString& value)
{
    ora::TOraParam& p = q.ParamByName(name);
    // SQL equality with NULL is not true for any row, so a lookup by an empty birth number,
    // faculty or field finds nothing instead of matching rows whose column is also empty.
    if (value.isEmpty())
        p.Clear();
    else
        p.SetAsString(value);
}

// The whole day of Value as two bounds, so that a date compares by its day.
void BindDay(ora::TOraQuery& q, const QString& from, const QString& to, const QDateTime& value)
{
    // The two bounds form a half-open range, used as ">= from and < to". An enrolment of 15
    // September 2005 binds 15 September 00:00 and 16 September 00:00, so a register row matches at
    // whatever time of that day it was stored.
    q.ParamByName(from).SetAsDateTime(WholeDay(value));
    q.ParamByName(to).SetAsDateTime(AddDays(WholeDay(value), 1));
}

// The Czech text is the key and has to equal the logged error character for character. The item
// that goes before the error is not part of it.
struct EnglishReason {
    const char16_t* czech;
    const char16_t* english;
};
// Rewording one of these failures where it is logged means changing its entry here too. Otherwise
// the English line shows the Czech text.
constexpr EnglishReason kEnglishReasons[] = {
    {u"funkce neobdržela očekávaný parametr ID studia", u"the study is missing"},
    {u"Chyba 1. dotazu SQL do tabulky POPSIMS",
     u"the register periods (POPSIMS) could not be read"},
    {u"nenalezena stand. délka studia", u"the standard length of the study was not found"},
    {u"chyba dotazu na délku studia", u"the standard length of the study could not be read"},
    {u"neplatná délka studia", u"the standard length of the study is invalid"},
    {u"nenalezena st. délka studia pro další studium",
     u"the standard length of the earlier studies was not found"},
    {u"není vyplněno datum odkdy se berou data z HIST",
     u"the date from which the study history counts is missing"},
    {u"není vyplněno datum začátku studijního stavu", u"the start of the study state is missing"},
    {u"chyba při dotazu do tabulky HIST", u"the study history (HIST) could not be read"},
    {u"chyba dotazu na rodičovskou dovolenou", u"the parental leave could not be read"},
    {u"Chyba při testu navazujícího studia", u"the test of a follow-up study failed"},
    {u"chyba dotazu do tabulky STUD", u"the study (STUD) could not be read"},
};

// Searches the table in order for an exact match; a reason that is not listed comes back
// unchanged, so no failure disappears from the English line. For example "neplatná délka studia"
// gives "the standard length of the study is invalid".
QString EnglishOf(const QString& czech)
{
    for (const EnglishReason& r : kEnglishReasons)
        if (czech == QStringView(r.czech))
            return QString::fromUtf16(r.english);
    return czech;
}

}  // namespace

// --- the study ----------------------------------------------------------------------------------------

std::optional<TStudP> LoadStudentForFees(ora::TOraSession& session, int sident)
{
    ora::TOraQuery q(&session);
    q.SQL() = QStringList{
        u"select sident, srodc, sfak, sstav, sdstupr, sdstav, sdostav, sfst, sdruh, sstupr, sobor,"_s,
        u"       snstav, sdnstav, sdonstav, soident, sfinance, nvl(svyjazyk, 'CZE') svyjazyk,"_s,
        u"       sczv, sfid"_s,
        u"  from STUD where sident = :SIDENT"_s,
    };
    q.ParamByName(u"SIDENT"_s).SetAsInteger(sident);
    RunOrThrow(q, false);
    // No row is an ordinary answer here, while a failed statement has already thrown.
    // ComputeStudyFee relies on this difference: it logs the STUD failure itself only for the
    // exception.
    if (q.IsEmpty())
        return std::nullopt;
    TStudP s;
    s.sid = Text(q, u"SIDENT"_s);
    s.rc = Text(q, u"SRODC"_s);
    s.oident = Text(q, u"SOIDENT"_s);
    s.fak = Text(q, u"SFAK"_s);
    const QString state = Text(q, u"SSTAV"_s);
    // The state and its two dates have to come from the same set of columns, because the dates
    // describe that state. An empty SSTAV therefore switches all three to the SNSTAV set, and n
    // records the switch.
    if (!state.isEmpty()) {
        s.stav = state.at(0);
        s.stavod = Date(q, u"SDSTAV"_s);
        s.stavdo = Date(q, u"SDOSTAV"_s);
    } else {
        s.stav = FirstChar(Text(q, u"SNSTAV"_s));
        s.stavod = Date(q, u"SDNSTAV"_s);
        s.stavdo = Date(q, u"SDONSTAV"_s);
        s.n = u"N"_s;
    }
    s.dzapis = Date(q, u"SDSTUPR"_s);
    s.fst = FirstChar(Text(q, u"SFST"_s));
    s.druh = FirstChar(Text(q, u"SDRUH"_s));
    s.stupr = Text(q, u"SSTUPR"_s);
    s.obor = Text(q, u"SOBOR"_s);
    s.finance = Text(q, u"SFINANCE"_s);
    s.jazyk = Text(q, u"SVYJAZYK"_s);
    s.czv = Text(q, u"SCZV"_s);
    s.fid = Text(q, u"SFID"_s);
    s.udvznik = NoDate();
    // The output dates start as no date, so a computation that stops early leaves a study without
    // a fee date.
    s.vznik = NoDate();
    s.vznik_delsi = NoDate();
    s.platnostod = NoDate();
    s.splatnost = NoDate();
    // Derived from the state chosen above, so it follows SNSTAV when SSTAV is empty. Any state
    // other than 'P', a missing one included, gives 'S'.
    s.vyrozumen = s.stav == u'P' ? u'P' : u'S';
    return s;
}

// --- the failures -------------------------------------------------------------------------------------

FeeErrorContext& ProgramFeeErrorContext()
{
    // One object for the whole process, created on the first call. ComputeStudyFee builds a new
    // log for each request, so the last cleaned study has to be remembered outside the log.
    static FeeErrorContext context;
    return context;
}

// LogFeeError promises not to throw, so database exceptions end here. The cleanup and the insert
// share one try block: when the delete fails, the insert is not attempted and the failure goes to
// the message instead.
void PgFeeErrorLog::write(const QString& item, const QString& error, const QString& sid)
{
    try {
        // Only the immediately preceding study is remembered. Failures logged for studies A, A, B,
        // A run the delete three times: at the first A, at B and at the last A.
        if (sid != context_.lastSid) {
            ora::TOraQuery del(&session_);
            del.SQL() =
                QStringList{u"delete from POPCHYBY where IDSTUD = :IDSTUD and DT < SYSDATE - 1"_s};
            BindText(del, u"IDSTUD"_s, sid);
            RunOrThrow(del, true);
            // Set only after the delete has succeeded, so that a failed cleanup is tried again at
            // the next failure of the same study.
            context_.lastSid = sid;
        }
        ora::TOraQuery ins(&session_);
        ins.SQL() = QStringList{
            u"insert into POPCHYBY (POLOZKA, CHYBA, IDSTUD, DT)"_s,
            u"values (:POLOZKA, :CHYBA, :IDSTUD, SYSDATE)"_s,
        };
        BindText(ins, u"POLOZKA"_s, item);
        BindText(ins, u"CHYBA"_s, error);
        BindText(ins, u"IDSTUD"_s, sid);
        RunOrThrow(ins, true);
    } catch (const std::exception& e) {
        ShowMessageBox(
            u"Chybu výpočtu poplatku se nepodařilo zapsat do POPCHYBY (STUDIUM.SIDENT = "_s + sid
            + u", "_s + item + u": "_s + error + u"): "_s + ErrorTextOf(e));
    }
}

// --- what the computations read -----------------------------------------------------------------------

struct PgFeeSource::Sources {
    explicit Sources(ora::TOraSession& session) : db(session), cached(db) {}
    // Must stay declared before cached: members are initialised in the order of declaration, and
    // cached is built from db.
    PgHistorySource db;
    CachedHistorySource cached;
};

PgFeeSource::PgFeeSource(ora::TOraSession& session)
    : session_(session), sources_(std::make_unique<Sources>(session))
{}

// Defined here and not in the header, because unique_ptr needs the complete type Sources to delete
// it and that type is known only in this file.
PgFeeSource::~PgFeeSource() = default;

// The reference points into sources_, so it must not be used after this PgFeeSource is gone.
HistorySource& PgFeeSource::history() { return sources_->cached; }

std::vector<RegisterPeriod> PgFeeSource::registerPeriods(const TStudP& study, bool registerVariant)
{
    ora::TOraQuery q(&session_);
    // This variant leaves out doctoral periods altogether. A running study has to match the
    // current one by faculty, programme and enrolment day, whereas an ended one may be any study
    // of the person. The limit :FLOOR is tested against the end of the study when it was
    // completed, and against the end of the period otherwise.
    if (!registerVariant) {
        q.SQL() = QStringList{
            u"SELECT dzahveta, dukoveta, preruseni, po_dukonstud, po_ukonstud,"_s,
            u"       po_stdobstud, po_stupr, po_typstupr FROM popsims"_s,
            u" WHERE rodc = :RC AND financ NOT IN ('2', '6', '10') AND po_typstupr <> 'D'"_s,
            u"   AND ((po_ukonstud IS NULL AND po_vsfak = :FAK AND po_stupr = :STUPR"_s,
            u"         AND po_dzapis >= :DZAPIS AND po_dzapis < :DZAPIS_NEXT"_s,
            u"         AND (dukoveta >= :FLOOR OR dukoveta IS NULL))"_s,
            u"     OR (po_ukonstud IS NOT NULL"_s,
            u"         AND ((po_ukonstud = '1' AND po_dukonstud >= :FLOOR)"_s,
            u"              OR (po_ukonstud <> '1' AND dukoveta >= :FLOOR))))"_s,
            u" ORDER BY dzahveta, dukoveta"_s,
        };
        // The limit is inclusive: an uncompleted study's period that ended on 31 December 1998 is
        // left out, one that ended on 1 January 1999 counts. The statement of the other variant
        // has no :FLOOR, so it is bound only here.
        q.ParamByName(u"FLOOR"_s).SetAsDateTime(QDateTime(QDate(1999, 1, 1), QTime(0, 0)));
    } else {
        // A study that ended without completion counts only when it ended after the last completed
        // one, and only a doctoral one for a doctoral study (and the other way round).
        const QString doctoral =
            study.druh == u'D' ? u"p.po_typstupr = 'D'"_s : u"p.po_typstupr <> 'D'"_s;
        // The po_max subquery is an aggregate without grouping, so it gives exactly one row even
        // when nothing was completed; m is then NULL and the join loses no periods. With a last
        // completion on 30 June 2004, an uncompleted study that ended on 1 February 2003 is
        // dropped and one that ended on 10 January 2005 is kept. The decode turns every PRERUSENI
        // other than 'S', NULL included, into 'P'. The doctoral condition is one of two fixed
        // texts, so no value enters the statement unbound.
        q.SQL() = QStringList{
            u"SELECT p.dzahveta, p.dukoveta, decode(p.preruseni, 'S', 'S', 'P') preruseni,"_s,
            u"       p.po_dukonstud, p.po_ukonstud, p.po_stdobstud, p.po_stupr, p.po_typstupr,"_s,
            u"       po_max.m"_s,
            u"  FROM popsims p,"_s,
            u"       (SELECT Max(po_dukonstud) m FROM popsims"_s,
            u"         WHERE rodc = :RC AND po_ukonstud = '1') po_max"_s,
            u" WHERE p.rodc = :RC AND p.financ NOT IN ('2', '6', '10')"_s,
            u"   AND ((p.po_ukonstud IS NULL AND p.po_dzapis >= :DZAPIS"_s,
            u"         AND p.po_dzapis < :DZAPIS_NEXT AND p.po_stupr = :STUPR AND p.po_vsfak = :FAK)"_s,
            u"     OR p.po_ukonstud = '1'"_s,
            u"     OR (p.po_ukonstud IS NOT NULL AND p.po_ukonstud <> '1' AND "_s + doctoral,
            u"         AND (p.po_dukonstud > po_max.m OR po_max.m IS NULL)))"_s,
            u" ORDER BY p.dzahveta, p.dukoveta"_s,
        };
    }
    // Both statements use these parameters under the same names, so a renamed parameter has to
    // change in both.
    BindText(q, u"RC"_s, study.rc);
    BindText(q, u"FAK"_s, study.fak);
    BindText(q, u"STUPR"_s, study.stupr);
    BindDay(q, u"DZAPIS"_s, u"DZAPIS_NEXT"_s, study.dzapis);
    RunOrThrow(q, false);

    std::vector<RegisterPeriod> out;
    for (q.First(); !q.Eof(); q.Next()) {
        RegisterPeriod r;
        r.dzahveta = Date(q, u"DZAHVETA"_s);
        r.dukoveta = Date(q, u"DUKOVETA"_s);
        r.preruseni = Text(q, u"PRERUSENI"_s);
        r.poDukonstud = Date(q, u"PO_DUKONSTUD"_s);
        r.poUkonstud = Text(q, u"PO_UKONSTUD"_s);
        // A NULL length stays none, so that the computation can tell a missing length from a
        // number.
        if (!q.FieldByName(u"PO_STDOBSTUD"_s).IsNull())
            r.poStdobstud = q.FieldByName(u"PO_STDOBSTUD"_s).AsInteger();
        r.poStupr = Text(q, u"PO_STUPR"_s);
        r.poTypstupr = Text(q, u"PO_TYPSTUPR"_s);
        out.push_back(std::move(r));
    }
    return out;
}

std::optional<int> PgFeeSource::standardLength(const QString& faculty, QChar kind, QChar form,
                                               const QString& field)
{
    ora::TOraQuery q(&session_);
    q.SQL() = QStringList{
        u"Select DELKA from FDOPARAM"_s,
        u" where FAKULTA = :FAK and DRUH = :DRUH and FST = :FST and OBOR = :OBOR"_s,
    };
    BindText(q, u"FAK"_s, faculty);
    // A QString made from a null QChar holds one zero character and is not empty. Without this
    // test BindText would bind that character instead of NULL.
    BindText(q, u"DRUH"_s, kind.isNull() ? QString() : QString(kind));
    BindText(q, u"FST"_s, form.isNull() ? QString() : QString(form));
    BindText(q, u"OBOR"_s, field);
    RunOrThrow(q, false);
    // A missing row and a row without DELKA give the same answer, none; a failed read throws
    // instead. The log has separate reasons for the two: the length was not found, or it could not
    // be read.
    if (q.IsEmpty() || q.FieldByName(u"DELKA"_s).IsNull())
        return std::nullopt;
    return q.FieldByName(u"DELKA"_s).AsInteger();
}

bool PgFeeSource::completedMasterStudy(const QString& birthNumber)
{
    ora::TOraQuery q(&session_);
    // The two type conditions together leave 'M' and 'N'. Either source is enough: a completed
    // period in the register or a study in STUD with state 'A'.
    q.SQL() = QStringList{
        u"select po_vsfak, po_stupr, po_dzapis from popsims"_s,
        u" where rodc = :RC and po_ukonstud = '1'"_s,
        u"   and po_typstupr in ('B', 'M', 'N') and po_typstupr <> 'B'"_s,
        u"union"_s,
        u"select sfak, sstupr, sdstupr from stud"_s,
        u" where srodc = :RC and sstav = 'A' and sdruh in ('B', 'M', 'N') and sdruh <> 'B'"_s,
    };
    BindText(q, u"RC"_s, birthNumber);
    RunOrThrow(q, false);
    // Only the existence of a row matters, so the selected columns are not read.
    return !q.IsEmpty();
}

bool PgFeeSource::completedBachelorBefore(const QString& birthNumber, const QDateTime& enrolment)
{
    ora::TOraQuery q(&session_);
    q.SQL() = QStringList{
        u"select po_vsfak from popsims"_s,
        u" where rodc = :RC and po_ukonstud = '1' and po_typstupr = 'B' and po_dukonstud < :DZAPIS"_s,
        u"UNION"_s,
        u"select sfak from stud"_s,
        u" where srodc = :RC and sstav = 'A' and sdruh = 'B' and sdstav < :DZAPIS"_s,
    };
    BindText(q, u"RC"_s, birthNumber);
    // The comparison is strict and uses the enrolment as it stands, not its whole day as BindDay
    // would. A bachelor study that ended exactly at that moment does not count as earlier.
    q.ParamByName(u"DZAPIS"_s).SetAsDateTime(enrolment);
    RunOrThrow(q, false);
    return !q.IsEmpty();
}

// --- the fee of a request -----------------------------------------------------------------------------

StudyFeeResult ComputeStudyFee(ora::TOraSession& session, int sident, const FeeSite& site)
{
    StudyFeeResult result;
    PgFeeErrorLog log(session, ProgramFeeErrorContext());
    // Taken from the requested number and not from the loaded row, so that failures can be filed
    // even when the study is missing or unreadable.
    const QString sid = QString::number(sident);
    std::optional<TStudP> loaded;
    try {
        loaded = LoadStudentForFees(session, sident);
    } catch (const std::exception&) {
        // The exception's own text is not kept. The fixed reason is one of the keys of
        // kEnglishReasons, so ReportFeeFailure can give it in English.
        log.LogFeeError(u"Načtení studia"_s, u"chyba dotazu do tabulky STUD"_s, sid);
        result.errors = log.errors();
        return result;
    }
    // A missing study leaves the record empty; the computation then says that it has no study.
    result.study = loaded.value_or(TStudP{});
    PgFeeSource source(session);
    result.computed = InStarList(site.installationCode, u"*22000*"_s)
                          ? ComputeFeeStartSims(result.study, sid, source, log, site)
                          : ComputeFeeStart(result.study, sid, source, log, site);
    // Both have to hold: the computation reports success and the study carries a fee date. A
    // caller may therefore rely on the date whenever computed is true.
    result.computed = result.computed && result.study.HasFeeDate();
    // Copied after the computation, because the log is local to this call and its list grows while
    // the rules run.
    result.errors = log.errors();
    return result;
}

void ReportFeeFailure(const StudyFeeResult& result, const ReportPair& report)
{
    QStringList czech, english;
    // Both lists are filled in the order of logging, so their entries correspond. Item "maxDelka"
    // with "nenalezena stand. délka studia" becomes "maxDelka: the standard length of the study
    // was not found" in English; the item itself is not translated.
    for (const FeeError& e : result.errors) {
        czech << e.item + u": "_s + e.error;
        english << e.item + u": "_s + EnglishOf(e.error);
    }
    // Without a logged failure the sentence would end in a colon with nothing after it, so a plain
    // line is reported instead.
    if (czech.isEmpty()) {
        report.add(u"Poplatek za studium se nepodařilo vypočítat."_s,
                   u"The study fee could not be computed."_s);
        return;
    }
    report.add(u"Poplatek za studium se nepodařilo vypočítat: "_s + czech.join(u"; "_s),
               u"The study fee could not be computed: "_s + english.join(u"; "_s));
}

}  // namespace lumo::engine
