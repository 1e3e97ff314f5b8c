#pragma once
// The realistic mix of requests that the queue-pass benchmarks run: the kinds of request a queue
// holds, each with its share, the studies with exam records they name, and a worker that runs the
// queue pass with the check routines this build carries.
//
// A kind whose routine this build does not carry stays waiting: the pass rolls it back at every
// pass, as it does on a real queue shared with a newer build. A request type that lands later is
// one line in kMix (its letter, its share, and the study it names); its routine comes from
// BuiltCheckRoutines, so the benchmarks measure it without further change.

#include "foundation/params/_params.h"
#include "foundation/session/_InitSession.h"
#include "foundation/session/_SessionGlobals.h"
#include "worker/app/_LumoStart.h"
#include "worker/dispatch/_Dispatch.h"
#include "worker/tests/PassTestSupport.h"

#include "tests/support/TestDb.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumo::bench {

// The study a request names.
enum class MixStudy {
    WithExams,  // one of kMixStudies studies with graded exam records
    Missing,    // a study id with no row: the request ends "D"
    Decided,    // one of kDecidedStudies studies of a faculty with a scholarship rule, its
                // decisive day and calendar, and a study long enough for its fee to arise
};

struct MixKind {
    const char* name;  // the benchmarks' group name: letters and digits only
    char16_t type;     // PKTYP
    int share;         // requests of this kind among every 100 of the mix
    MixStudy study;
    char ends;  // the state every request of the kind ends in ('Z': this build lacks its routine)
    // PKPOVINN, PKSKR and PKSEM: the first exam record of every study (see LoadMixStudies).
    const char* subject = "P001";
    const char* year = "2022";
    const char* semester = "1";
};

inline constexpr MixKind kMix[] = {
    // the honours average over the exam records
    {"TypeA", u'A', 68, MixStudy::WithExams, 'K'},
    // "D" and "K žádosti neexistuje studium"
    {"NoStudy", u'A', 10, MixStudy::Missing, 'D'},
    // "D" and "Neznámá kontrola"
    {"Unknown", u'a', 4, MixStudy::WithExams, 'D'},
    // the fulfilled flags recomputed and written
    {"TypeC", u'C', 3, MixStudy::WithExams, 'K'},
    // the plan's block type on the exam record
    {"TypeL", u'L', 3, MixStudy::WithExams, 'K'},
    // the scholarship average
    {"TypeB", u'B', 3, MixStudy::Decided, 'K'},
    // the study fees
    {"TypeF", u'F', 3, MixStudy::Decided, 'K'},
    // a subject the student has not had enrolled
    {"TypeU", u'U', 3, MixStudy::WithExams, 'K', "P017", "2024", "1"},
    // the open rows of the study's work list judged leniently (the pre-enrolment's check)
    {"TypeX", u'X', 3, MixStudy::WithExams, 'K', "---", "2024", "1"},
};
static_assert(
    [] {
        int total = 0;
        for (const MixKind& kind : kMix)
            total += kind.share;
        return total == 100;
    }(),
    "the shares of the mix make 100");

inline constexpr int kMixStudies = 400;
inline constexpr int kExamsPerStudy = 16;
// Subjects P001 to P016 are every study's exam records; the ones after them nobody has yet.
inline constexpr int kSubjects = 20;
inline constexpr int kMissingStudy = 900000;
inline constexpr const char* kMixFaculty = "55110";
// The studies of the scholarship and fee requests: faculty 11110 (its rule averages the year
// before the decisive day's year), ids from kFirstDecidedStudy on.
inline constexpr int kDecidedStudies = 100;
inline constexpr int kFirstDecidedStudy = 10001;
inline constexpr const char* kDecidedFaculty = "11110";

// True when this build processes the kind (a missing study and an unknown type are answered by
// the dispatcher itself); otherwise its requests stay waiting.
inline bool Processed(const MixKind& kind)
{
    const CheckRoutineKind k = RoutineKindOf(QChar(kind.type));
    return kind.study == MixStudy::Missing || k == CheckRoutineKind::Unknown
           || IsBuilt(BuiltCheckRoutines(), k);
}

// The states a batch of Count requests from position 0 on ends in, as the batch's label gives them
// ("D 56 / K 344"): of the kind alone, or of the mix without Only.
inline std::string ExpectedOutcome(long count, const MixKind* only = nullptr);

// The kind of the request at position I of a mix: the shares spread evenly over every 100
// requests, so that no kind comes in a run of its own.
inline const MixKind& MixKindAt(long i)
{
    static const std::vector<int> pattern = [] {
        std::vector<int> out;
        std::vector<double> due(std::size(kMix), 0.0);
        for (int n = 0; n < 100; ++n) {
            size_t best = 0;
            for (size_t k = 0; k < std::size(kMix); ++k) {
                due[k] += kMix[k].share / 100.0;
                if (due[k] > due[best])
                    best = k;
            }
            due[best] -= 1.0;
            out.push_back(static_cast<int>(best));
        }
        return out;
    }();
    return kMix[pattern[static_cast<size_t>(i % 100)]];
}

inline std::string ExpectedOutcome(long count, const MixKind* only)
{
    std::map<char, long> states;
    for (long i = 0; i < count; ++i) {
        const MixKind& kind = only ? *only : MixKindAt(i);
        ++states[Processed(kind) ? kind.ends : 'Z'];
    }
    std::string out;
    for (const auto& [state, n] : states)
        out += (out.empty() ? "" : " / ") + std::string(1, state) + ' ' + std::to_string(n);
    return out;
}

// The faculty, its parameters, the subjects, the plan and the studies with their exam records:
// subjects P001 to P016 over two years, each study's records of all of them, subjects nobody has
// had yet up to kSubjects, and a work list of two of them for 2024.
inline void LoadMixStudies(test::TestDb& db)
{
    // %1 the faculty, %2 the studies, %3 each study's exam records, %4 the subjects.
    static const char* const kSql = R"SQL(
INSERT INTO stdowner.fak (kod, nazev) VALUES ('%1', 'PřF');
INSERT INTO stdowner.params (patag, pawkontrolw, pauniemail) VALUES ('%1', 'T', 'studijni@prf');
INSERT INTO stdowner.povinn (povinn, vplatiod, vplatido, pnazev, panazev, pfakulta, vtyp, vsemzac,
                             vsempoc, v1body, vbody, v1ebody, vebody, pvyucovan)
  SELECT 'P' || lpad(m::text, 3, '0'), '2000', '9999', 'Předmět ' || m, 'Course ' || m, '%1',
         'ZK', (1 + (m - 1) % 2)::text, '1', 2, 2, 2 + m % 6, 2 + m % 6, 'V'
  FROM generate_series(1, %4) m;
-- Plan PL1: the first half of the subjects compulsory, the rest elective.
INSERT INTO stdowner.tv_plan (id, nazev, skr_od, skr_do) VALUES (1, 'Plán', 2020, NULL);
INSERT INTO stdowner.tv_plan2plany (tv_plan_id, plany_kod) VALUES (1, 'PL1');
INSERT INTO stdowner.tv_skupina (id, plan_id, nazev, typ, typ_bloku, rocnik)
  VALUES (10, 1, 'Povinné', 'P', 'A', '1'), (11, 1, 'Volitelné', 'K', 'B', '0');
INSERT INTO stdowner.tv_povinn (id, skupina_cislo, povinn, poradi)
  SELECT m, CASE WHEN m <= %3 / 2 THEN 10 ELSE 11 END, 'P' || lpad(m::text, 3, '0'), m
  FROM generate_series(1, %4) m;
INSERT INTO stdowner.studium (sident, soident, sfak, sstav, sskr, sroc, splan)
  SELECT s, 100000 + s, '%1', 'S', 2024, 2, 'PL1' FROM generate_series(1, %2) s;
-- Grades 1 to 3 and A to E over two years, every fifth record a credit only.
INSERT INTO stdowner.zkous (zident, zmarx, znsem, zpovinn, zskr, zskr2, zsem, zroc, ztyp, zsplsem,
                            zsplcelk, zbody, zvysl, zpokus)
  SELECT s, m, '1', 'P' || lpad(m::text, 3, '0'), (2022 + (m - 1) / 8)::text,
         (2022 + (m - 1) / 8)::text, (1 + (m - 1) % 2)::text, (1 + (m - 1) / 8)::text,
         CASE WHEN m % 5 = 0 THEN 'Z' ELSE 'ZK' END, 'S', 'S', 2 + (s + m) % 6,
         CASE WHEN m % 5 = 0 THEN 'Z' ELSE substr('123ABCDE', 1 + (s * 7 + m) % 8, 1) END, '1'
  FROM generate_series(1, %2) s, generate_series(1, %3) m;
-- Each study's work list of 2024: two winter subjects nobody has had yet, open.
INSERT INTO stdowner.pzapiskontr (pzsident, pzskr, pzpovinn, pzsemzac, pzstav, pzokdo, pzdt)
  SELECT s, '2024', p, '1', 'X', '999', timestamp '2024-09-01 08:00:00'
  FROM generate_series(1, %2) s, unnest(ARRAY['P017', 'P019']) p;
)SQL";
    db.exec(QString::fromUtf8(kSql)
                .arg(QLatin1String(kMixFaculty))
                .arg(kMixStudies)
                .arg(kExamsPerStudy)
                .arg(kSubjects)
                .toStdString());

    // The scholarship and fee studies, apart from the others so that nothing of theirs changes:
    // faculty %1 decides on 31.10.2024 (the academic year 2023 counts) and has that year's
    // calendar; each study is in its second year (history of 2023 and 2024) with five graded
    // exams of 2023 before the decisive day, and is a bachelor's study of a standard length of
    // three years since 1.1.2020 (the fee arose), its person in the national register.
    // %2 the first study, %3 the studies.
    static const char* const kDecidedSql = R"SQL(
INSERT INTO stdowner.fak (kod, nazev) VALUES ('%1', 'LF');
INSERT INTO stdowner.params (patag, paprostiprozhodnyden) VALUES ('%1', '2024-10-31');
INSERT INTO stdowner.har (harid, enum, skr, sem, fak, od, "do", ddo, popis)
SELECT 0, 'AKADSEM', 2023, s.sem, '%1', s.od, s.ddo, s.ddo, 'semestr'
  FROM (VALUES ('1', timestamp '2023-10-01', timestamp '2024-02-14 23:59:59'),
               ('2', timestamp '2024-02-15', timestamp '2024-09-30 23:59:59')) s (sem, od, ddo);
INSERT INTO stdowner.fdoparam (fid, fakulta, druh, fst, obor, delka) VALUES
  ('F1', '%1', 'B', 'P', 'OB1', 30);
INSERT INTO stdowner.studium (sident, soident, srodc, sfak, sdruh, sfst, sobor, sstupr, sfid,
                              skreditni, splan, sstav, sdstav, sdstupr, sskr, sroc)
  SELECT s, 200000 + s, '920303' || lpad((s - %2)::text, 4, '0'), '%1', 'B', 'P', 'OB1', 'B1',
         'F1', 'A', 'PL', 'S', '2024-09-20', '2020-01-01', 2024, 2
  FROM generate_series(%2, %2 + %3 - 1) s;
INSERT INTO stdowner.hist (hid, hident, htab, htyp, hpodtyp, hdatum, hskr, hroc)
  SELECT s * 10 + y, s, 'S', 'S', 'S', make_date(2023 + y, 9, 20), 2023 + y, 1 + y
  FROM generate_series(%2, %2 + %3 - 1) s, generate_series(0, 1) y;
INSERT INTO stdowner.zkous (zident, zmarx, znsem, zpovinn, zskr, zsem, zroc, ztyp, zsplsem,
                            zsplcelk, zbody, zvysl, zpokus, zdatum, zdzapis)
  SELECT s, m, '1', 'P' || lpad(m::text, 3, '0'), '2023', CASE WHEN m <= 3 THEN '1' ELSE '2' END,
         '1', 'K', 'S', 'S', 5, substr('12123', 1 + (s + m) % 5, 1), '1',
         CASE WHEN m <= 3 THEN date '2024-01-20' ELSE date '2024-06-20' END + m,
         CASE WHEN m <= 3 THEN date '2023-10-01' ELSE date '2024-02-15' END
  FROM generate_series(%2, %2 + %3 - 1) s, generate_series(1, 5) m;
INSERT INTO stdowner.popsims
  (rodc, financ, dzahveta, dukoveta, preruseni, po_vsfak, po_stupr, po_typstupr, po_dzapis,
   po_dukonstud, po_ukonstud, po_stdobstud)
  SELECT srodc, '1', '2020-01-01', NULL, 'S', '%1', 'B1', 'B', '2020-01-01', NULL, NULL, 30
  FROM stdowner.studium WHERE sident BETWEEN %2 AND %2 + %3 - 1;
)SQL";
    db.exec(QString::fromUtf8(kDecidedSql)
                .arg(QLatin1String(kDecidedFaculty))
                .arg(kFirstDecidedStudy)
                .arg(kDecidedStudies)
                .toStdString());
}

// Count requests of the mix from id First on, the kinds spread as MixKindAt gives them; with
// Only set, requests of that kind alone.
inline void AddMixRequests(test::TestDb& db, long first, long count, const MixKind* only = nullptr)
{
    const long chunk = 1000;
    for (long from = 0; from < count; from += chunk) {
        std::string sql =
            "INSERT INTO stdowner.pzapisk (pkidzadosti, pksident, pktyp, pkstav, pkskr, pksem,"
            " pktermin, pkterminid, pkpovinn, pkkdo, pkdt) VALUES ";
        for (long i = from; i < std::min(count, from + chunk); ++i) {
            const MixKind& kind = only ? *only : MixKindAt(i);
            const long study = kind.study == MixStudy::Missing ? kMissingStudy
                               : kind.study == MixStudy::Decided
                                   ? kFirstDecidedStudy + (i * 7) % kDecidedStudies
                                   : 1 + (i * 7) % kMixStudies;
            if (i > from)
                sql += ", ";
            sql += '(';
            sql += std::to_string(first + i);
            sql += ", ";
            sql += std::to_string(study);
            sql += ", '";
            sql += QString(QChar(kind.type)).toStdString();
            sql += "', 'Z', '";
            sql += kind.year;
            sql += "', '";
            sql += kind.semester;
            sql += "', '---', 0, '";
            sql += kind.subject;
            sql += "', 'STUDIJNI', localtimestamp(0))";
        }
        db.exec(sql);
    }
}

// Requests First to First + Count - 1 waiting again, every other request done, nothing of an
// earlier write-back left on them (a request written back has its check time), and the studies'
// exam records as LoadMixStudies made them (without the subjects requests enrolled), and no
// fee failure a request stored.
inline void ResetQueueTo(test::TestDb& db, long first, long count)
{
    db.exec("DELETE FROM stdowner.zkous WHERE zmarx > " + std::to_string(kExamsPerStudy));
    db.exec("DELETE FROM stdowner.popchyby");
    const std::string mine = "pkidzadosti BETWEEN " + std::to_string(first) + " AND "
                             + std::to_string(first + count - 1);
    db.exec("UPDATE stdowner.pzapisk SET pkstav = CASE WHEN " + mine
            + " THEN 'Z' ELSE 'K' END, pkmemo = NULL, pkamemo = NULL, pkcvyslsz = NULL,"
              " pkdtkontrola = NULL, pkdtkontrolazac = NULL"
              " WHERE pkstav <> 'K' OR pkdtkontrola IS NOT NULL OR "
            + mine);
}

// One worker instance: signed in as the program signs in (the session's start-up included), with
// its queue pass over the check routines of this build.
struct MixWorker {
    MixWorker(const test::TestDb& db, const char* login, const char* password,
              const QString& logFile)
    {
        AppKind = u'K';
        CheckMode = QStringLiteral("0");
        LogFileName = logFile;
        rig = std::make_unique<test::PassRig>(db, login, password);
        SessionInitialized = false;
        if (!InitSession())
            throw std::runtime_error("the session could not be initialised");
        rig->pass->routines = BuiltCheckRoutines();
    }

    std::unique_ptr<test::PassRig> rig;
};

}  // namespace lumo::bench
