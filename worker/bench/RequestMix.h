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
#include "foundation/session/_Conn.h"
#include "foundation/session/_InitSession.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "worker/app/_LumoStart.h"
#include "worker/dispatch/_Dispatch.h"
#include "worker/queue/_RequestQueue.h"

#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumo::bench {

// The study a request names.
enum class MixStudy {
    WithExams,  // one of kMixStudies studies with graded exam records
    Missing,    // a study id with no row: the request ends "D"
};

struct MixKind {
    const char* name;  // the benchmarks' group name: letters and digits only
    char16_t type;     // PKTYP
    int share;         // requests of this kind among every 100 of the mix
    MixStudy study;
};

inline constexpr MixKind kMix[] = {
    {"TypeA", u'A', 74, MixStudy::WithExams},   // the honours average over the exam records
    {"NoStudy", u'A', 10, MixStudy::Missing},   // "D" and "K žádosti neexistuje studium"
    {"Unknown", u'a', 4, MixStudy::WithExams},  // "D" and "Neznámá kontrola"
    {"TypeC", u'C', 3, MixStudy::WithExams},   {"TypeL", u'L', 3, MixStudy::WithExams},
    {"TypeB", u'B', 3, MixStudy::WithExams},   {"TypeF", u'F', 3, MixStudy::WithExams},
};

inline constexpr int kMixStudies = 400;
inline constexpr int kExamsPerStudy = 16;
inline constexpr int kMissingStudy = 900000;
inline constexpr const char* kMixFaculty = "55110";

// True when this build processes the kind (a missing study and an unknown type are answered by
// the dispatcher itself); otherwise its requests stay waiting.
inline bool Processed(const MixKind& kind)
{
    const CheckRoutineKind k = RoutineKindOf(QChar(kind.type));
    return kind.study == MixStudy::Missing || k == CheckRoutineKind::Unknown
           || IsBuilt(BuiltCheckRoutines(), k);
}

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

// The faculty, its parameters and the studies with their exam records.
inline void LoadMixStudies(test::TestDb& db)
{
    db.exec(std::string("INSERT INTO stdowner.fak (kod, nazev) VALUES ('") + kMixFaculty
            + "', 'PřF');"
              " INSERT INTO stdowner.params (patag, pawkontrolw, pauniemail) VALUES ('"
            + kMixFaculty
            + "', 'T', 'studijni@prf');"
              " INSERT INTO stdowner.studium (sident, soident, sfak, sstav, sskr, sroc)"
              "  SELECT s, 100000 + s, '"
            + kMixFaculty + "', 'S', 2024, 2 FROM generate_series(1, " + std::to_string(kMixStudies)
            + ") s;"
              // Grades 1 to 3 and A to E over two years, credits 2 to 7, every fifth a credit only.
              " INSERT INTO stdowner.zkous (zident, zmarx, znsem, zpovinn, zskr, zsem, zroc, ztyp,"
              "  zsplsem, zsplcelk, zbody, zvysl, zpokus)"
              "  SELECT s, m, '1', 'P' || lpad(m::text, 3, '0'), (2022 + (m - 1) / 8)::text,"
              "   (1 + (m - 1) % 2)::text, (1 + (m - 1) / 8)::text,"
              "   CASE WHEN m % 5 = 0 THEN 'Z' ELSE 'ZK' END, 'S', 'S', 2 + (s + m) % 6,"
              "   CASE WHEN m % 5 = 0 THEN 'Z' ELSE substr('123ABCDE', 1 + (s * 7 + m) % 8, 1) END,"
              "   '1'"
              "  FROM generate_series(1, "
            + std::to_string(kMixStudies) + ") s, generate_series(1, "
            + std::to_string(kExamsPerStudy) + ") m");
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
            const long study =
                kind.study == MixStudy::Missing ? kMissingStudy : 1 + (i * 7) % kMixStudies;
            if (i > from)
                sql += ", ";
            sql += '(';
            sql += std::to_string(first + i);
            sql += ", ";
            sql += std::to_string(study);
            sql += ", '";
            sql += QString(QChar(kind.type)).toStdString();
            sql += "', 'Z', '2024', '1', '---', 0, 'P001', 'STUDIJNI', localtimestamp(0))";
        }
        db.exec(sql);
    }
}

// What a worker instance shows in its window: nothing but the errors it keeps; each request
// written back is told to OnCount.
class QuietWindow : public TQueuePassWindow {
public:
    std::function<void()> onCount;
    QStringList errors;
    bool running() override { return true; }
    void countRequest() override
    {
        if (onCount)
            onCount();
    }
    void showError(const QString& message) override { errors << message; }
    void showErrorPanel() override {}
    bool errorPanelVisible() override { return false; }
    void processEvents() override {}
    void disconnectWithLog(const QString&) override {}
    QString intervalText() override { return QStringLiteral("3"); }
};

// One worker instance: signed in as the program signs in, with its queue pass over the check
// routines of this build.
struct MixWorker {
    MixWorker(const test::TestDb& db, const char* login, const char* password,
              const QString& logFile)
    {
        AppKind = u'K';
        CheckMode = QStringLiteral("0");
        LogFileName = logFile;
        conn = test::connectAs(db, login, password);
        DbSession = &conn->DB;
        SessionInitialized = false;
        if (!InitSession())
            throw std::runtime_error("the session could not be initialised");
        QK = std::make_unique<::TOraQuery>(&conn->DB);
        QZamek = std::make_unique<::TOraQuery>(&conn->DB);
        Q = std::make_unique<::TOraQuery>(&conn->DB);
        pass = std::make_unique<TRequestQueuePass>(*QK, *QZamek, *Q, window);
        pass->czechMemo = &czech;
        pass->englishMemo = &english;
        pass->czechMemoTail = &czechTail;
        pass->englishMemoTail = &englishTail;
        pass->notBuiltReported = &notBuilt;
        pass->routines = BuiltCheckRoutines();
    }
    ~MixWorker()
    {
        pass.reset();
        Q.reset();
        QZamek.reset();
        QK.reset();
        if (DbSession == &conn->DB)
            DbSession = nullptr;
    }
    MixWorker(const MixWorker&) = delete;
    MixWorker& operator=(const MixWorker&) = delete;

    std::unique_ptr<TConn> conn;
    std::unique_ptr<::TOraQuery> QK, QZamek, Q;
    QuietWindow window;
    QStringList czech, english, czechTail, englishTail;
    QSet<QString> notBuilt;
    std::unique_ptr<TRequestQueuePass> pass;
};

}  // namespace lumo::bench
