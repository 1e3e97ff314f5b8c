// One study check of a realistic study on the study database: a classic plan with a sub-plan and
// the blocks of a new-model plan, about twenty check definitions of every kind over small, nested
// and large groups, interchangeable subjects and requisites, and about sixty exam records. Per
// check it counts the statements sent, the round trips, the distinct statements (text and values)
// and the statements sent again with the same text and values; the time is the time of one check.
// The same plan is checked for studies with 30, 60, 120 and 240 exam records, so that statements
// that depend on the records show. Run with LUMO_PG_DIR naming a running test cluster
// (scripts/testdb setup DIR); LUMO_BENCH_VERBOSE=1 prints the repeated statements.

#include "engine/driver/StudyCheck.h"

#include "foundation/catalog/_Num.h"
#include "foundation/params/_params.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_SessionGlobals.h"
#include "platform/db/OraSession.h"

#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include "tests/support/BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <QHash>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// The Bench constructor creates this login and BM_StudyCheck connects with it, so both places must
// use the same pair of constants.
constexpr const char* kLogin = "check_bench";
constexpr const char* kPassword = "check-bench-pw";

// Subjects P01-P40 (credits 2-6), O1 and O2 with the attribute of additional points, Q001-Q200
// outside the plan (Q requires P01); small groups G1 (P01-P05) and G2 (P06-P10) of 10 points, GN of
// both (two groups), G3 three of P21-P25; the large group VG of the attribute A1 (P26-P30).
// Block A of the plan: P01-P20, block B: P21-P30; P15 is interchangeable with P35; P12 requires
// P11, P13 requires P12.
//
// Studies 5060, 5120 and 5240 have the same 60 records of the plan's subjects (passes over three
// years, ten earlier failures, two subjects awaiting the requisite check, two-semester records);
// 5120 and 5240 add 60 and 180 records of Q subjects (failed and passed, some awaiting the requisite
// check too); 5030 has only the first 30 of the 60.
const char* kFixture = R"SQL(
INSERT INTO fak (kod, nazev) VALUES ('11310', 'Fakulta');
INSERT INTO fdoparam (fid, fakulta, druh, delka, maxdelka) VALUES ('F1', '11310', 'B', 30, 50);
INSERT INTO tabnum (ttabjmeno, ttabnazev, ttypnum, tfrelec) VALUES
  ('SPLNIL', 'Výsledek kontroly', 'I', '0'), ('KTERMIN', 'Termíny kontrol', 'i', '0'),
  ('ZSEM', 'Semestr', 'I', '0'), ('PLANY', 'Plány', 'E', '0');
INSERT INTO splnil (kod, nazev, anazev) VALUES
  ('S', 'Splnil', 'Fulfilled'), ('D', 'Splnil podmíněně', 'Fulfilled conditionally'),
  ('O', 'Splnil pro opakování', 'Fulfilled for repetition'), ('N', 'Nesplnil', 'Not fulfilled');
INSERT INTO ktermin (kod, nazev, anazev) VALUES ('3', '3. ročník', '3rd year');
INSERT INTO zsem (kod, nazev, anazev) VALUES ('1', 'zimní', 'winter'), ('2', 'letní', 'summer');
INSERT INTO plany (kod, nazev, anazev) VALUES ('BP', 'Bakalářský plán', 'Bachelor plan'),
  ('BS', 'Specializace', 'Specialisation');

INSERT INTO povinn (povinn, vplatiod, vplatido, pnazev, panazev, pfakulta, vebody, vsemzac, vsempoc,
                    pvyucovan, vtyp)
  SELECT 'P' || lpad(i::text, 2, '0'), '2000', '9999', 'Předmět ' || i, 'Subject ' || i, '11310',
         2 + i % 5, (1 + i % 2)::text, '1', 'V', 'Z'
    FROM generate_series(1, 40) i;
INSERT INTO povinn (povinn, vplatiod, vplatido, pnazev, panazev, pfakulta, vebody, vsemzac, vsempoc,
                    pvyucovan, vtyp)
  SELECT 'Q' || lpad(i::text, 3, '0'), '2000', '9999', 'Jiný ' || i, 'Other ' || i, '11310', 2,
         '1', '1', 'V', 'Z'
    FROM generate_series(1, 200) i;
INSERT INTO povinn (povinn, vplatiod, vplatido, pnazev, panazev, pfakulta, vebody, vsemzac,
                    vsempoc, pvyucovan, vtyp, patrpridbody) VALUES
  ('O1', '2000', '9999', 'Seminář', 'Seminar', '11310', 2, '1', '1', 'V', 'Z', '1'),
  ('O2', '2000', '9999', 'Exkurze', 'Excursion', '11310', 2, '2', '1', 'V', 'Z', '2');
INSERT INTO povinn (povinn, vplatiod, vplatido, pnazev, panazev, pfakulta, pskupina, vsminlimit) VALUES
  ('G1', '2000', '9999', 'Skupina 1', 'Group 1', '11310', 'M', 10),
  ('G2', '2000', '9999', 'Skupina 2', 'Group 2', '11310', 'M', 10),
  ('GN', '2000', '9999', 'Skupiny', 'Groups', '11310', 'M', -2),
  ('G3', '2000', '9999', 'Skupina 3', 'Group 3', '11310', 'M', -3),
  ('VG', '2000', '9999', 'Velká skupina', 'Large group', '11310', 'V', NULL);
INSERT INTO pskup (povinn, psmarx, pspovinn, psbody, psod, psdo)
  SELECT 'G1', i, 'P' || lpad(i::text, 2, '0'), 2 + i % 5, '2000', '9999' FROM generate_series(1, 5) i
  UNION ALL
  SELECT 'G2', i, 'P' || lpad(i::text, 2, '0'), 2 + i % 5, '2000', '9999' FROM generate_series(6, 10) i
  UNION ALL
  SELECT 'G3', i, 'P' || lpad(i::text, 2, '0'), 1, '2000', '9999' FROM generate_series(21, 25) i;
INSERT INTO pskup (povinn, psmarx, pspovinn, psbody, psod, psdo) VALUES
  ('GN', 1, 'G1', 1, '2000', '9999'), ('GN', 2, 'G2', 1, '2000', '9999');
INSERT INTO patrib (povinn, fakulta, patrtyp, patrod, patrdo)
  SELECT 'P' || lpad(i::text, 2, '0'), '11310', 'A1', '2000', '9999' FROM generate_series(26, 30) i;
INSERT INTO patrib (povinn, fakulta, patrtyp, patrod, patrdo) VALUES ('VG', '11310', 'A1', '2000', '9999');
INSERT INTO preq (povinn, reqpovinn, reqtyp, reqod, reqdo) VALUES
  ('P15', 'P35', 'Z', '2000', '9999'), ('P12', 'P11', 'P', '2000', '9999'),
  ('P13', 'P12', 'P', '2000', '9999');
INSERT INTO preq (povinn, reqpovinn, reqtyp, reqod, reqdo)
  SELECT 'Q' || lpad(i::text, 3, '0'), 'P01', 'P', '2000', '9999' FROM generate_series(1, 200) i;

INSERT INTO tv_plan (id, nazev) VALUES (5, 'Nový plán');
INSERT INTO tv_plan2plany (tv_plan_id, plany_kod) VALUES (5, 'BP');
INSERT INTO tv_skupina (id, plan_id, nazev, typ, typ_bloku, rocnik) VALUES
  (50, 5, 'Povinné', 'P', 'A', '0'), (51, 5, 'Povinně volitelné', 'V', 'B', '0');
INSERT INTO tv_povinn (id, skupina_cislo, povinn, poradi)
  SELECT i, CASE WHEN i <= 20 THEN 50 ELSE 51 END, 'P' || lpad(i::text, 2, '0'), i
    FROM generate_series(1, 30) i;

INSERT INTO kontroly (id, typ, povinn, plankod, podplan, hodn1, hodn2, hodn3, hodn4, hodn5, pozn, apozn) VALUES
  (1, 'A', NULL, NULL, NULL, '1', NULL, '20', NULL, NULL, NULL, NULL),
  (2, 'A', NULL, NULL, NULL, '2', NULL, '20', NULL, NULL, NULL, NULL),
  (3, 'B', NULL, NULL, NULL, '100', '80', '60', '10', NULL, NULL, NULL),
  (4, 'L', 'P01', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (5, 'L', 'P02', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (6, 'L', 'P03', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (7, 'M', 'G1', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (8, 'M', 'GN', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (9, 'N', 'G3', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (10, 'P', 'P16', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (11, 'R', NULL, NULL, NULL, '2', NULL, NULL, NULL, NULL, NULL, NULL),
  (12, 'V', 'VG', NULL, NULL, '5', '40', NULL, NULL, NULL, NULL, NULL),
  (13, 'W', 'VG', NULL, NULL, '2', '5', NULL, NULL, NULL, NULL, NULL),
  (14, 'X', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'Poznámka', 'A note'),
  (15, 'Y', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'Dovětek', 'Postscript'),
  (16, 'B', NULL, 'BS', 'A', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (17, 'L', 'P04', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (18, 'L', 'P05', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (19, 'M', 'G2', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (20, 'N', 'G1', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (21, 'L', 'P15', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (22, 'B', NULL, NULL, NULL, '20', '15', '10', NULL, NULL, NULL, NULL);
INSERT INTO plkontr (lkod, kid, termin)
  SELECT 'BP', i, '3' FROM generate_series(1, 16) i
  UNION ALL SELECT 'BS', i, '3' FROM generate_series(17, 22) i;

INSERT INTO studium (sident, soident, sfak, sfid, sdruh, skreditni, splan, srokp, sdstupr, sstav, sroc, sskr)
  SELECT s, s, '11310', 'F1', 'B', 'A', 'BP', 2021, '2021-10-01', 'S', 3, 2023
    FROM unnest(ARRAY[5030, 5060, 5120, 5240]) s;

-- the 60 records of the plan's subjects
CREATE TEMP TABLE base (zmarx integer, znsem varchar, zpovinn varchar, zskr varchar, zsem varchar,
  zroc varchar, ztyp varchar, zsplsem varchar, zsplcelk varchar, zbody integer, zdatum timestamp);
INSERT INTO base  -- P01-P40 passed, spread over three years
  SELECT i, '1', 'P' || lpad(i::text, 2, '0'), (2020 + (i - 1) / 14 + 1)::text, (1 + i % 2)::text,
         ((i - 1) / 14 + 1)::text, 'Z', 'S', 'S', 2 + i % 5,
         timestamp '2022-01-10' + ((i - 1) / 14) * interval '1 year' + (i % 20) * interval '1 day'
    FROM generate_series(1, 40) i WHERE i NOT IN (12, 13, 18, 19, 20);
INSERT INTO base VALUES  -- awaiting the requisite check
  (12, '1', 'P12', '2022', '1', '2', 'Z', 'S', NULL, 4, '2023-01-20'),
  (13, '1', 'P13', '2023', '2', '3', 'Z', 'S', NULL, 5, '2024-06-20');
INSERT INTO base  -- two-semester records
  SELECT 100 + i, n::text, 'P' || i, '2022', n::text, '2', 'ZK', 'S', 'S', 2 + i % 5,
         timestamp '2023-01-25' + (n - 1) * interval '5 months'
    FROM generate_series(18, 20) i, generate_series(1, 2) n;
INSERT INTO base  -- earlier failures
  SELECT 200 + i, '1', 'P' || lpad(i::text, 2, '0'), '2021', '2', '1', 'Z', 'N', 'N', 0,
         timestamp '2022-06-20'
    FROM generate_series(5, 14) i;
INSERT INTO base VALUES
  (300, '1', 'O1', '2021', '1', '1', 'Z', 'N', 'N', 0, '2022-01-30'),
  (301, '1', 'O1', '2022', '1', '2', 'Z', 'S', 'S', 2, '2023-01-30');

INSERT INTO zkous (zident, zmarx, znsem, zpovinn, zskr, zskr2, zsem, zroc, ztyp, zsplsem, zsplcelk,
                   zbody, zbodycelk, zdatum, zvysl, zvt)
  SELECT s, b.zmarx, b.znsem, b.zpovinn, b.zskr, b.zskr, b.zsem, b.zroc, b.ztyp, b.zsplsem,
         b.zsplcelk, b.zbody, b.zbody, b.zdatum, CASE WHEN b.zsplsem = 'S' THEN '1' ELSE '4' END, '1'
    FROM base b, unnest(ARRAY[5060, 5120, 5240]) s;
-- 30 records: the first thirty of them
INSERT INTO zkous (zident, zmarx, znsem, zpovinn, zskr, zskr2, zsem, zroc, ztyp, zsplsem, zsplcelk,
                   zbody, zbodycelk, zdatum, zvysl, zvt)
  SELECT 5030, b.zmarx, b.znsem, b.zpovinn, b.zskr, b.zskr, b.zsem, b.zroc, b.ztyp, b.zsplsem,
         b.zsplcelk, b.zbody, b.zbody, b.zdatum, '1', '1'
    FROM base b ORDER BY b.zmarx, b.znsem LIMIT 30;
-- other subjects, two records each: some failed, some awaiting the requisite check
INSERT INTO zkous (zident, zmarx, znsem, zpovinn, zskr, zskr2, zsem, zroc, ztyp, zsplsem, zsplcelk,
                   zbody, zbodycelk, zdatum, zvysl, zvt)
  SELECT s, 1000 + i, '1', 'Q' || lpad(((i + 1) / 2)::text, 3, '0'), '2022', '2022', '1', '2', 'Z',
         CASE WHEN i % 6 = 1 THEN 'N' ELSE 'S' END,
         CASE WHEN i % 6 = 1 THEN 'N' WHEN i % 10 = 0 THEN NULL ELSE 'S' END, 2, 2,
         timestamp '2023-01-10' + i * interval '1 day', '1', '1'
    FROM unnest(ARRAY[5120, 5240]) s, generate_series(1, 180) i
   WHERE i <= CASE s WHEN 5120 THEN 60 ELSE 180 END;
)SQL";

// Holds what outlives a single benchmark call: the filled test database and the temporary
// directory that Prepare uses for the log file and the work directory. QTemporaryDir deletes its
// directory when this object is destroyed.
struct Bench {
    Bench() : db("study_check_bench")
    {
        // The login is made before the role changes, under the role TestDb connects with. The
        // fixture then runs as stdowner, and RESET ROLE gives the connection its own role back for
        // later calls.
        db.createLogin(kLogin, kPassword);
        // The whole fixture goes out as one string on one connection. That matters for its
        // temporary table base, which exists only in the session that created it and is read again
        // by the inserts into zkous.
        db.exec(std::string("SET ROLE stdowner; ") + kFixture + "; RESET ROLE");
    }
    lumo::test::TestDb db;
    QTemporaryDir tmp;
};

// The local static is built on the first call, so the database is created and filled once per
// process. The four study arguments, and the repeated calls the benchmark library makes while it
// looks for an iteration count, share that one fixture.
Bench& bench()
{
    static Bench b;
    return b;
}

// Sets the process-wide globals that the engine reads. BM_StudyCheck calls this at its start and
// drops the faculty parameters at its end, so they have to be installed again on the next call.
void Prepare(Bench& b)
{
    using namespace lumo;
    // With this value ReportOutsideWorker in PgStateExam.cpp returns false, so the committee,
    // parts and result-write queries there pass false as the third argument of RunQuery.
    AppKind = u'K';
    // Differs from "11000", the one code for which UpdateStateExamParts also empties the three
    // term columns when it clears a date.
    InstallationCode = QStringLiteral("55000");
    LogFileName = b.tmp.filePath(QStringLiteral("#lumo_bench.log"));
    // QTemporaryDir::path() has no trailing slash. It is added here, so a file name can be
    // appended to WorkDir directly.
    WorkDir = b.tmp.path() + u'/';
    TParamsF params;
    params.pmBody = 1;
    params.pmProcKred = 10;
    // The same academic year as r.academicYear in the request and as sskr of the four studies in
    // the fixture; change them together.
    params.pmAktSkr = 2023;
    params.pmZkMaxZapisP = 3;
    params.pmZkMaxZapisPBc = 3;
    TFacultyParamsList list;
    // The key must be the faculty used by the request and by the sfak column of the studies,
    // otherwise these parameters belong to a faculty that is not being checked.
    list.Add(QStringLiteral("11310"), params);
    InstallFacultyParams(list);
}

// What one check sent.
struct Traffic {
    qint64 statements = 0;
    qint64 roundTrips = 0;
    qint64 keptReads = 0;
    qint64 distinct = 0;
    // Counts the sendings beyond the first of each text with its values. A statement sent three
    // times with equal values adds 2 here but only one entry to repeats.
    qint64 repeated = 0;
    // One entry per repeated key, in the order in which the second sending happened.
    QStringList repeats;
    QHash<QString, int> texts;  // statements sent per text
};

// Listens on the session's OnStatement hook and combines what it hears with the session's own
// traffic counters. The hook captures the address of this object, so a recorder must stay where it
// was built, and the session must outlive it because the destructor still writes to it. Call
// start() before a check and stop() after it.
class Recorder {
public:
    explicit Recorder(ora::TOraSession& session) : session_(session)
    {
        // Assigning replaces whatever was in the hook, so only the recorder built last on a
        // session hears its statements.
        session_.OnStatement = [this](const QString& sql, const QStringList& values) {
            // The key is the text followed by the values, with a separator character before each
            // value. Without the separator the value pairs "1", "23" and "12", "3" would give the
            // same key and count as a repetition. A null value gets its own marker, so it is told
            // apart from an empty string.
            QString key = sql;
            for (const QString& v : values)
                key += u'\x1f' + (v.isNull() ? QStringLiteral("<null>") : v);
            // The counter is raised before the comparison, so it equals 2 exactly once per key:
            // the second sending appends the key, while the third and later ones do not.
            if (++seen_[key] == 2)
                repeats_.append(key);
            // Counted by text alone. One text sent for 60 records with 60 different values shows
            // 60 here although none of those sendings is a repetition, which reveals statements
            // that grow with the number of records.
            ++texts_[sql];
        };
    }
    // The hook refers to this object, so it has to be emptied before the object goes; a statement
    // sent later would otherwise call into a destroyed recorder.
    ~Recorder() { session_.OnStatement = nullptr; }

    // Forgets the previous check and notes the session's counters as a baseline. Statements sent
    // earlier on the same session, such as the loading of the code lists, therefore do not enter
    // the figures.
    void start()
    {
        seen_.clear();
        repeats_.clear();
        texts_.clear();
        from_ = session_.Traffic();
    }
    // Gives the difference from the baseline taken by start(). It does not detach the hook:
    // statements sent afterwards are still collected until the next start() clears them.
    Traffic stop() const
    {
        Traffic t;
        t.statements = session_.Traffic().statements - from_.statements;
        t.roundTrips = session_.Traffic().roundTrips - from_.roundTrips;
        t.keptReads = session_.Traffic().keptReads - from_.keptReads;
        t.distinct = seen_.size();
        // With 50 statements sent and 45 different keys the result is 5. The subtraction relies on
        // the session calling OnStatement once for every statement it adds to its counter.
        t.repeated = t.statements - t.distinct;
        t.repeats = repeats_;
        t.texts = texts_;
        return t;
    }

private:
    ora::TOraSession& session_;
    // Session counters as they stood at the last start(); stop() subtracts them.
    ora::SessionTraffic from_;
    QHash<QString, int> seen_;
    QStringList repeats_;
    QHash<QString, int> texts_;
};

// Connects, loads the code lists and fills the request before the loop, so none of that is timed.
// The library may call this function several times for one argument with growing iteration counts,
// and each call opens its own connection.
void BM_StudyCheck(benchmark::State& state)
{
    using namespace lumo;
    using namespace lumo::engine;
    Bench& b = bench();
    Prepare(b);
    const auto conn = lumo::test::connectAs(b.db, kLogin, kPassword);
    // The global points into conn, which is local to this call, and is valid only as long as conn
    // lives.
    DbSession = &conn->DB;
    // Done before the recorder exists and before the loop starts, so these statements are neither
    // counted nor timed.
    if (!LoadCodeListCatalogue(QStringLiteral("TFRELEC"))) {
        state.SkipWithError("the code lists could not be loaded");
        return;
    }

    // The values repeat what the fixture stores for the four studies: plan BP, faculty 11310,
    // admission in 2021, kind B, state S, third year. The term "3" is the one under which plkontr
    // links the check definitions to the plans.
    StudyCheckRequest r;
    // The benchmark argument is the study number itself. Studies 5120 and 5240 differ from 5060
    // only by 60 and 180 added records of Q subjects, so a rise in the counters between them comes
    // from those records.
    r.studyId = static_cast<int>(state.range(0));
    r.planCode = QStringLiteral("BP");
    r.term = QStringLiteral("3");
    r.faculty = QStringLiteral("11310");
    r.admissionYear = QStringLiteral("2021");
    r.creditStudy = true;
    r.studyKind = u'B';
    r.studyState = u'S';
    r.repeatRestricted = u'N';
    r.studyYear = 3;
    r.academicYear = 2023;
    // A fixed moment instead of the clock keeps runs comparable. It lies after the latest exam
    // record in the fixture, which is dated 20 June 2024.
    r.now = QDateTime(QDate(2024, 9, 1), QTime(12, 0));

    // Declared after conn, so it is destroyed first and its destructor still finds a live session.
    Recorder recorder(conn->DB);
    // Overwritten in every iteration, so after the loop it describes the last check only.
    Traffic last;
    QStringList czech, english;
    for (auto _ : state) {
        // The reports are emptied before each check so that lines of earlier iterations do not
        // pile up; report_lines then gives the length of one report.
        czech.clear();
        english.clear();
        // The recorder encloses just the check, yet it runs inside the timed loop: building the
        // keys in the hook and copying the results in stop() are part of the reported time.
        recorder.start();
        const StudyCheckOutcome out = RunStudyCheck(conn->DB, r, {&czech, &english});
        last = recorder.stop();
        // SkipWithError only marks the run as failed, and a range-based loop would carry on with
        // its remaining iterations. Leaving by break still reaches the resetting of the globals at
        // the end.
        if (out.failure) {
            state.SkipWithError(out.failure->czech.toStdString().c_str());
            break;
        }
        // Keeps the compiler from treating the result as unused.
        benchmark::DoNotOptimize(out.result);
    }
    // Plain counters are reported as they are, not divided by the iterations or by time, so they
    // read as figures per check.
    state.counters["statements"] = static_cast<double>(last.statements);
    state.counters["round_trips"] = static_cast<double>(last.roundTrips);
    state.counters["kept_reads"] = static_cast<double>(last.keptReads);
    state.counters["distinct"] = static_cast<double>(last.distinct);
    state.counters["repeated"] = static_cast<double>(last.repeated);
    state.counters["report_lines"] = static_cast<double>(czech.size());
    // An unset or non-numeric variable reads as 0 and prints nothing. A value of 1 prints the
    // repeated statements and the count per text, and a value above 1 adds the Czech report lines.
    if (qEnvironmentVariableIntValue("LUMO_BENCH_VERBOSE")) {
        // Goes to stderr, which keeps the benchmark's own results on stdout free of these lines.
        std::fprintf(stderr, "study %d: %lld statements, %lld repeated\n", r.studyId,
                     static_cast<long long>(last.statements),
                     static_cast<long long>(last.repeated));
        for (const QString& k : last.repeats)
            std::fprintf(stderr, "  again: %s\n", qPrintable(k.simplified()));
        // QHash has no defined order, so the texts come out unsorted and may change places between
        // runs. They are cut to 110 characters.
        for (auto it = last.texts.cbegin(); it != last.texts.cend(); ++it)
            std::fprintf(stderr, "  %4d x %s\n", it.value(),
                         qPrintable(it.key().simplified().left(110)));
        if (qEnvironmentVariableIntValue("LUMO_BENCH_VERBOSE") > 1)
            for (const QString& l : czech)
                std::fprintf(stderr, "  | %s\n", qPrintable(l));
    }
    ResetFacultyParams();
    // conn closes when the function returns, and the global would then point to a destroyed
    // session.
    DbSession = nullptr;
}

// The minimum time makes the library raise the iteration count until a run takes about two
// seconds, because a single check with many round trips varies too much to be judged alone.
BENCHMARK(BM_StudyCheck)
    ->Arg(5030)
    ->Arg(5060)
    ->Arg(5120)
    ->Arg(5240)
    ->ArgName("study")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace

// Uses the shared runner instead of BENCHMARK_MAIN, which would not create a Qt application
// object.
int main(int argc, char** argv) { return lumo::test::RunBenchmarksInQtApplication(argc, argv); }
