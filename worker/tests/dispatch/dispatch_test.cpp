// The request dispatcher: the table of types, the lines logged around a check, the outcomes that
// need no check routine, the waiting of types this build does not process, and the fee report.

#include "foundation/session/_InitSession.h"
#include "worker/dispatch/_Dispatch.h"

#include "tests/support/GlobalsScope.h"
#include "tests/support/QtPrinters.h"

#include "foundation/params/_params.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace lumo;
using engine::CheckResult;
using lumo::test::GlobalsScope;
using namespace Qt::StringLiterals;

namespace {

CheckRequest requestOf(QChar type, bool noStudy = false)
{
    CheckRequest r;
    r.requestId = QStringLiteral("7");
    r.idText = RequestIdText(r.requestId);
    r.PKSIDENT = 12345;
    r.PKTYP = type;
    r.PKSEM = u'1';
    r.PKTERMIN = QStringLiteral("ABS");
    r.PKTERMINID = QStringLiteral("991");
    r.PKSKR = QStringLiteral("2023");
    r.PKPOVINN = QStringLiteral("MAT101");
    r.SPLAN = QStringLiteral("P1");
    r.noStudy = noStudy;
    return r;
}

// A dispatcher context that records what reaches the log and the window.
struct Recorder {
    QStringList czech, english, czechTail, englishTail;
    QStringList log;
    QStringList shown;
    DispatchContext ctx;

    Recorder()
    {
        ctx.czechMemo = &czech;
        ctx.englishMemo = &english;
        ctx.czechMemoTail = &czechTail;
        ctx.englishMemoTail = &englishTail;
        ctx.log = [this](const QString& line) { log << line; };
        ctx.showError = [this](const QString& text) { shown << text; };
        ctx.today = QDate(2024, 3, 5);
    }
};

// Every routine slot filled with one that records its call and answers State.
struct AllRoutines {
    QStringList calls;
    CheckRoutines table;

    explicit AllRoutines(QChar state = u'K')
    {
        const auto slot = [this, state](const char* name) {
            return [this, state, name](const CheckRequest& r, DispatchContext& ctx) {
                calls << QString::fromLatin1(name) + u':' + QString(r.PKTYP);
                ctx.log(QStringLiteral("routine ") + QString::fromLatin1(name));
                RoutineOutcome o;
                o.state = state;
                o.resultText = QStringLiteral("výsledek \"1\"");
                o.average = 153;
                return o;
            };
        };
        table.CheckHonoursAverage = slot("A");
        table.CheckScholarshipAverage = slot("B");
        table.CheckRecomputeFulfilled = slot("C");
        table.CheckStudyFees = slot("F");
        table.WriteKlpDeadlines = slot("K");
        table.CheckLastExamTerm = slot("L");
        table.CheckStudyProgress = slot("NOP");
        table.CheckRequisitesForTerm = slot("RT");
        table.WriteStateExamConditions = slot("S");
        table.EnrolSubjectOnRequest = slot("U");
        table.CheckEnrolment = slot("W");
        table.UpdateStateExamParts = [this](const CheckRequest&, DispatchContext&) {
            calls << QStringLiteral("UpdateStateExamParts");
            return std::optional<QString>();
        };
    }
};

QString typesOf(const char16_t* letters) { return QString::fromUtf16(letters); }

}  // namespace

TEST(RequestTypes, EveryLetterNamesItsRoutineCaseSensitively)
{
    const struct {
        char16_t type;
        CheckRoutineKind kind;
    } cases[] = {
        {u'A', CheckRoutineKind::HonoursAverage},
        {u'B', CheckRoutineKind::ScholarshipAverage},
        {u'C', CheckRoutineKind::RecomputeFulfilled},
        {u'F', CheckRoutineKind::StudyFees},
        {u'K', CheckRoutineKind::KlpDeadlines},
        {u'L', CheckRoutineKind::LastExamTerm},
        {u'N', CheckRoutineKind::StudyProgress},
        {u'O', CheckRoutineKind::StudyProgress},
        {u'P', CheckRoutineKind::StudyProgress},
        {u'R', CheckRoutineKind::RequisitesForTerm},
        {u'T', CheckRoutineKind::RequisitesForTerm},
        {u'r', CheckRoutineKind::RequisitesForTerm},
        {u't', CheckRoutineKind::RequisitesForTerm},
        {u'S', CheckRoutineKind::StateExamConditions},
        {u'U', CheckRoutineKind::EnrolSubject},
        {u'W', CheckRoutineKind::Enrolment},
        {u'X', CheckRoutineKind::Enrolment},
        {u'Y', CheckRoutineKind::Enrolment},
        {u'Z', CheckRoutineKind::Enrolment},
        {u'w', CheckRoutineKind::Enrolment},
        {u'z', CheckRoutineKind::Enrolment},
        {u'a', CheckRoutineKind::Unknown},
        {u'x', CheckRoutineKind::Unknown},
        {u'y', CheckRoutineKind::Unknown},
        {u'k', CheckRoutineKind::Unknown},
        {u'Q', CheckRoutineKind::Unknown},
        {u'1', CheckRoutineKind::Unknown},
        {u' ', CheckRoutineKind::Unknown},
        {u'Ž', CheckRoutineKind::Unknown},
        {0, CheckRoutineKind::Empty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        EXPECT_EQ(RoutineKindOf(QChar(c.type)), c.kind);
    }
    for (const char16_t* t = kRequestTypes; *t; ++t)
        EXPECT_NE(RoutineKindOf(QChar(*t)), CheckRoutineKind::Unknown) << char(*t);
    EXPECT_EQ(typesOf(kRequestTypes).size(), 21);
}

TEST(RequestTypes, RequisiteKindsAndEnrolmentYearOfStudy)
{
    EXPECT_EQ(RequisiteKindLetter(u'R'), "Z");
    EXPECT_EQ(RequisiteKindLetter(u'r'), "Z");
    EXPECT_EQ(RequisiteKindLetter(u'T'), "K");
    EXPECT_EQ(RequisiteKindLetter(u't'), "K");
    EXPECT_EQ(RequisiteKindWord(u'R'), "zápočtu");
    EXPECT_EQ(RequisiteKindWord(u't'), "zkoušky");
    EXPECT_EQ(RequisiteKindWord(u'W'), "");

    const struct {
        const char* pkskr;
        int sskr;
        int sroc;
        const char* snroc;
        const char* year;
    } cases[] = {
        {"2023", 2023, 2, "3", "2"},  // the study's own year
        {"2024", 2023, 2, "3", "3"},  // a later year: the next year of study
        {"2024", 2023, 2, "", "3"},   // without a next year: one more than now
        {"2024", 2023, 0, "", "1"},  {"", 2023, 4, "", "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pkskr);
        CheckRequest r = requestOf(u'W');
        r.PKSKR = QString::fromLatin1(c.pkskr);
        r.SSKR = static_cast<quint16>(c.sskr);
        r.SROC = c.sroc;
        r.SNROC = QString::fromLatin1(c.snroc);
        EXPECT_EQ(EnrolmentYearOfStudy(r), QString::fromLatin1(c.year));
    }
}

TEST(RequestResult, FulfilmentStateComesFromTheCheckOnlyForAbs)
{
    const struct {
        const char* term;
        char16_t result;
        char16_t state;
    } cases[] = {
        {"ABS", u'S', u'S'}, {"ABS", u'D', u'D'}, {"ABS", u'O', u'O'},
        {"ABS", u'N', u'N'}, {"ABS", u'-', u'K'}, {"1", u'S', u'K'},
        {"2Z", u'N', u'K'},  {"abs", u'D', u'K'}, {"", u'O', u'K'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " " + char(c.result));
        EXPECT_EQ(FulfilmentRequestState(QString::fromLatin1(c.term), CheckResult(c.result)),
                  QChar(c.state));
    }
}

TEST(DispatchLines, DescriptionLineOfEveryType)
{
    const QString study = " pro STUDIUM.SIDENT = 12345 (ID žádosti 7)";
    const struct {
        char16_t type;
        QString line;
    } cases[] = {
        {u'A', "Kontrola A" + study},
        {u'B', "Kontrola B" + study},
        {u'C', "Přepočet splněno celkem" + study},
        {u'F', ""},
        {u'K', "Zápis KLP" + study + " - Termín: ABS"},
        {u'L', "Kontrola k poslednímu termínu zkoušky" + study
                   + " - Plán: P1 - Ak. rok: 2023 - Sem.: 1 - Předm.: MAT101"},
        {u'N', "Kontrola plnění N" + study + " - Termín: ABS"},
        {u'O', "Kontrola plnění O" + study + " - Termín: ABS"},
        {u'P', "Kontrola plnění P" + study + " - Termín: ABS"},
        {u'R', "Kontrola rekvizit zápočtu" + study
                   + " - Termín: 991 - Ak. rok: 2023 - Sem.: 1 - Předm.: MAT101"},
        {u'r', "Kontrola rekvizit zápočtu" + study
                   + " - Termín: 991 - Ak. rok: 2023 - Sem.: 1 - Předm.: MAT101"},
        {u'T', "Kontrola rekvizit zkoušky" + study
                   + " - Termín: 991 - Ak. rok: 2023 - Sem.: 1 - Předm.: MAT101"},
        {u't', "Kontrola rekvizit zkoušky" + study
                   + " - Termín: 991 - Ak. rok: 2023 - Sem.: 1 - Předm.: MAT101"},
        {u'S', "Kontrola plnění S" + study + " - Termín: ABS"},
        {u'U', "Zápis předmětu do ZKOUS na žádost studenta" + study
                   + " - Ak. rok: 2023 - Sem.: 1 - Předm.: MAT101"},
        {u'W', "Lumorad W" + study},
        {u'z', "Lumorad z" + study},
        {u'a', "Neznámá kontrola a: STUDIUM.SIDENT = 12345 (ID žádosti 7)"},
        {0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        EXPECT_EQ(DescriptionLine(requestOf(QChar(c.type), true)), c.line);
    }
}

TEST(DispatchLines, ResultLineOfEveryType)
{
    const QString id = " (ID žádosti 7)";
    const struct {
        char16_t type;
        char16_t state;
        int average;
        QString line;
    } cases[] = {
        {u'A', u'K', 153, "Výsledek kontroly A" + id + ": K, průměr 153"},
        {u'B', u'E', -1, "Výsledek kontroly B" + id + ": E, průměr -1"},
        {u'C', u'K', 0, "Splněno celkem" + id + ": přepočteno"},
        {u'C', u'E', 0, "Splněno celkem" + id + ": nepřepočteno"},
        {u'C', u'D', 0, "Splněno celkem" + id + ": nepřepočteno"},
        {u'K', u'K', 0, "Výsledek kontroly lhůty KLP na ZQ" + id + ": K"},
        {u'L', u'D', 0, "Výsledek kontroly k poslednímu termínu zkoušky" + id + ": D"},
        {u'N', u'E', 0, "Výsledek kontroly plnění N" + id + ": E"},
        {u'P', u'S', 0, "Výsledek kontroly plnění P" + id + ": S"},
        {u'R', u'K', 0, "Výsledek kontroly rekvizit" + id + ": K"},
        {u't', u'E', 0, "Výsledek kontroly rekvizit" + id + ": E"},
        {u'S', u'K', 0, "Výsledek kontroly záznamu o splnění podmínek SZ" + id + ": K"},
        {u'U', u'E', 0, "Výsledek zápisu předmětu do ZKOUS" + id + ": E"},
        {u'W', u'N', 0, "Výsledek kontroly zápisu W" + id + ": N"},
        {u'w', u'K', 0, "Výsledek kontroly zápisu w" + id + ": K"},
        {u'a', u'D', 0, ""},
        {0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        EXPECT_EQ(ResultLine(requestOf(QChar(c.type)), QChar(c.state), c.average), c.line);
    }
    EXPECT_EQ(ResultLine(requestOf(u'F'), QChar(u'K'), 0, "Poplatek za X vznikne dne 01.10.2024"),
              "Výsledek kontroly poplatků za studium" + id
                  + ": K, Poplatek za X vznikne dne 01.10.2024");
}

TEST(Dispatch, WithoutAStudyEveryTypeButFeesIsNotPerformedWithoutItsRoutine)
{
    for (const char16_t* t = kRequestTypes; *t; ++t) {
        const QChar type(*t);
        if (type == u'F')
            continue;
        SCOPED_TRACE(QString(type).toStdString());
        Recorder rec;
        AllRoutines routines;
        const CheckRequest r = requestOf(type, true);
        const DispatchResult d = DispatchCheckRequest(r, routines.table, rec.ctx);
        EXPECT_EQ(d.state, QChar(u'D'));
        EXPECT_TRUE(d.resultText.isEmpty());
        EXPECT_TRUE(routines.calls.isEmpty()) << routines.calls.join(',').toStdString();
        ASSERT_EQ(rec.log.size(), 2);
        EXPECT_EQ(rec.log[0], DescriptionLine(r));
        EXPECT_EQ(rec.log[1], ResultLine(r, QChar(u'D'), 0));
        EXPECT_TRUE(rec.czech.isEmpty());
        EXPECT_FALSE(rec.ctx.errorFlag);
    }
}

TEST(Dispatch, WithoutAStudyTheOutcomeNeedsNoRoutineAtAll)
{
    Recorder rec;
    const DispatchResult d = DispatchCheckRequest(requestOf(u'L', true), CheckRoutines{}, rec.ctx);
    EXPECT_EQ(d.state, QChar(u'D'));
    EXPECT_EQ(rec.log, QStringList({
                           "Kontrola k poslednímu termínu zkoušky pro STUDIUM.SIDENT = 12345 (ID "
                           "žádosti 7) - Plán: P1 - Ak. rok: 2023 - Sem.: 1 - Předm.: MAT101",
                           "Výsledek kontroly k poslednímu termínu zkoušky (ID žádosti 7): D",
                       }));

    Recorder a;
    DispatchCheckRequest(requestOf(u'A', true), CheckRoutines{}, a.ctx);
    EXPECT_EQ(a.log.value(1), "Výsledek kontroly A (ID žádosti 7): D, průměr 0");
}

TEST(Dispatch, UnknownTypeIsNotPerformedWithAndWithoutAStudy)
{
    for (const bool noStudy : {false, true}) {
        for (const char16_t type : {u'a', u'Q', u'#'}) {
            Recorder rec;
            AllRoutines routines;
            const CheckRequest r = requestOf(QChar(type), noStudy);
            const DispatchResult d = DispatchCheckRequest(r, routines.table, rec.ctx);
            EXPECT_EQ(d.state, QChar(u'D'));
            EXPECT_EQ(rec.czech, QStringList{"Neznámá kontrola"});
            EXPECT_TRUE(rec.english.isEmpty());
            EXPECT_EQ(rec.log, QStringList{"Neznámá kontrola " + QString(QChar(type))
                                           + ": STUDIUM.SIDENT = 12345 (ID žádosti 7)"});
            EXPECT_TRUE(routines.calls.isEmpty());
        }
    }
}

TEST(Dispatch, EmptyTypeGivesNoStateAndLogsNothing)
{
    for (const bool noStudy : {false, true}) {
        Recorder rec;
        AllRoutines routines;
        const DispatchResult d =
            DispatchCheckRequest(requestOf(QChar(), noStudy), routines.table, rec.ctx);
        EXPECT_TRUE(d.state.isNull());
        EXPECT_TRUE(rec.log.isEmpty());
        EXPECT_TRUE(rec.czech.isEmpty());
        EXPECT_TRUE(routines.calls.isEmpty());
    }
}

TEST(Dispatch, TypesWithoutABuiltRoutineStayWaitingWithOneLineNamingTheType)
{
    const CheckRoutines built = BuiltCheckRoutines();
    EXPECT_EQ(ProcessedRequestTypes(built), "ABCFKLNOPRTrtSUWXYZwz");
    for (const char16_t* t = kRequestTypes; *t; ++t) {
        const QChar type(*t);
        if (IsBuilt(built, RoutineKindOf(type)))
            continue;
        SCOPED_TRACE(QString(type).toStdString());
        Recorder rec;
        const CheckRequest r = requestOf(type, false);
        const DispatchResult d = DispatchCheckRequest(r, built, rec.ctx);
        EXPECT_TRUE(d.state.isNull());
        EXPECT_EQ(rec.log, QStringList{"Kontrola typu " + QString(type)
                                       + " pro STUDIUM.SIDENT = 12345 (ID žádosti 7) není v této "
                                         "verzi k dispozici, žádost zůstává čekající"});
        EXPECT_TRUE(rec.czech.isEmpty());
    }
    // The fee check also runs without a study, so without its routine it waits too.
    Recorder fee;
    EXPECT_TRUE(
        DispatchCheckRequest(requestOf(u'F', true), CheckRoutines{}, fee.ctx).state.isNull());
    EXPECT_EQ(fee.log.size(), 1);
}

TEST(Dispatch, AWaitingRequestIsReportedOncePerRunWithASet)
{
    QSet<QString> reported;
    Recorder rec;
    rec.ctx.notBuiltReported = &reported;
    CheckRequest r = requestOf(u'N');
    DispatchCheckRequest(r, CheckRoutines{}, rec.ctx);
    DispatchCheckRequest(r, CheckRoutines{}, rec.ctx);  // the next pass takes it again
    r.requestId = QStringLiteral("8");
    r.idText = RequestIdText(r.requestId);
    DispatchCheckRequest(r, CheckRoutines{}, rec.ctx);
    ASSERT_EQ(rec.log.size(), 2);
    EXPECT_TRUE(rec.log[0].contains("(ID žádosti 7)"));
    EXPECT_TRUE(rec.log[1].contains("(ID žádosti 8)"));
}

TEST(Dispatch, BuiltTypesAreExactlyTheFilledSlots)
{
    CheckRoutines t;
    const auto some = [](const CheckRequest&, DispatchContext&) { return RoutineOutcome{}; };
    t.CheckLastExamTerm = some;
    t.CheckStudyProgress = some;
    t.WriteKlpDeadlines = some;  // needs UpdateStateExamParts as well
    EXPECT_EQ(ProcessedRequestTypes(t), "LNOP");
    t.UpdateStateExamParts = [](const CheckRequest&, DispatchContext&) {
        return std::optional<QString>();
    };
    EXPECT_EQ(ProcessedRequestTypes(t), "KLNOP");
    EXPECT_EQ(ProcessedRequestTypes(AllRoutines().table), typesOf(kRequestTypes));
    EXPECT_FALSE(IsBuilt(t, CheckRoutineKind::Unknown));
    EXPECT_FALSE(IsBuilt(t, CheckRoutineKind::Empty));
}

TEST(Dispatch, WithAStudyTheRoutineRunsBetweenTheTwoLines)
{
    const struct {
        char16_t type;
        bool dispatcherDescribes;  // otherwise the routine writes its own lines
    } cases[] = {
        {u'A', true},  {u'B', true},  {u'C', true},  {u'L', true},  {u'U', false},
        {u'N', false}, {u'P', false}, {u'R', false}, {u't', false}, {u'W', false},
        {u'z', false}, {u'K', false}, {u'S', false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Recorder rec;
        AllRoutines routines(u'E');
        const CheckRequest r = requestOf(QChar(c.type));
        const DispatchResult d = DispatchCheckRequest(r, routines.table, rec.ctx);
        EXPECT_EQ(d.state, QChar(u'E'));
        EXPECT_EQ(d.resultText, "výsledek \"1\"");
        QStringList expected;
        if (c.dispatcherDescribes)
            expected << DescriptionLine(r);
        expected << rec.log.filter(QStringLiteral("routine ")).value(0)
                 << ResultLine(r, QChar(u'E'), 153);
        EXPECT_EQ(rec.log, expected);
        ASSERT_FALSE(routines.calls.isEmpty());
        EXPECT_TRUE(routines.calls[0].endsWith(u':' + QString(QChar(c.type))));
    }
}

TEST(Dispatch, StateExamWritersAreFollowedByTheStateExamPartsAndBothFailuresShow)
{
    for (const char16_t type : {u'K', u'S'}) {
        Recorder rec;
        QStringList order;
        CheckRoutines t;
        const auto writer = [&order](const CheckRequest&, DispatchContext&) {
            order << QStringLiteral("writer");
            RoutineOutcome o;
            o.state = u'E';
            o.error = QStringLiteral("05.03.2024 10:00:00   zápis selhal");
            return o;
        };
        t.WriteKlpDeadlines = writer;
        t.WriteStateExamConditions = writer;
        t.UpdateStateExamParts = [&order](const CheckRequest& r, DispatchContext&) {
            order << QStringLiteral("parts ") + QString::number(r.PKSIDENT);
            return std::optional<QString>(QStringLiteral("05.03.2024 10:00:01   části SZ"));
        };
        const DispatchResult d = DispatchCheckRequest(requestOf(QChar(type)), t, rec.ctx);
        EXPECT_EQ(d.state, QChar(u'E'));
        EXPECT_EQ(order, QStringList({"writer", "parts 12345"}));
        EXPECT_TRUE(rec.ctx.errorFlag);
        EXPECT_EQ(rec.shown, QStringList({"05.03.2024 10:00:00   zápis selhal",
                                          "05.03.2024 10:00:01   části SZ"}));
    }
    // Other types never run the state-exam parts.
    Recorder rec;
    AllRoutines routines;
    DispatchCheckRequest(requestOf(u'L'), routines.table, rec.ctx);
    EXPECT_EQ(routines.calls, QStringList{"L:L"});
    EXPECT_FALSE(rec.ctx.errorFlag);
    EXPECT_TRUE(rec.shown.isEmpty());
}

TEST(Dispatch, AnErrorEscapingTheRoutineReachesTheCallerAfterTheDescription)
{
    Recorder rec;
    CheckRoutines t;
    t.CheckLastExamTerm = [](const CheckRequest&, DispatchContext&) -> RoutineOutcome {
        throw std::runtime_error("ORA-00942");
    };
    EXPECT_THROW(DispatchCheckRequest(requestOf(u'L'), t, rec.ctx), std::runtime_error);
    ASSERT_EQ(rec.log.size(), 1);
    EXPECT_TRUE(rec.log[0].startsWith("Kontrola k poslednímu termínu zkoušky"));
}

TEST(Dispatch, ARoutineMayStopThePass)
{
    Recorder rec;
    CheckRoutines t;
    t.CheckEnrolment = [](const CheckRequest&, DispatchContext& ctx) {
        ctx.passContinues = false;
        ctx.deferredLog << QStringLiteral("po potvrzení");
        RoutineOutcome o;
        o.state = u'K';
        return o;
    };
    const DispatchResult d = DispatchCheckRequest(requestOf(u'W'), t, rec.ctx);
    EXPECT_EQ(d.state, QChar(u'K'));
    EXPECT_FALSE(rec.ctx.passContinues);
    EXPECT_EQ(rec.ctx.deferredLog, QStringList{"po potvrzení"});
    EXPECT_FALSE(rec.log.contains("po potvrzení"));
}

// --- type F ---------------------------------------------------------------------------------------

TEST(FeeReport, TenseNoticeAndDates)
{
    const QDate today(2024, 3, 5);
    const struct {
        const char* name;
        QDateTime fee;
        QDateTime later;
        const char* type;
        bool notice;
        QString czech;
        QString english;
    } cases[] = {
        {"future",
         QDateTime(QDate(2024, 10, 1), QTime(0, 0)),
         {},
         "SDE",
         true,
         "Poplatek za X vznikne dne 01.10.2024",
         "Result of the check of study fees: The fee for Y from 01.10.2024"},
        {"today counts as coming",
         QDateTime(today, QTime(0, 0)),
         {},
         "SDE",
         false,
         "Poplatek za X vznikne dne 05.03.2024",
         "Result of the check of study fees: The fee for Y from 05.03.2024"},
        {"later today",
         QDateTime(today, QTime(13, 5, 7)),
         {},
         "SDE",
         false,
         "Poplatek za X vznikne dne 05.03.2024 13:05:07",
         "Result of the check of study fees: The fee for Y from 05.03.2024 13:05:07"},
        {"past",
         QDateTime(QDate(2024, 3, 4), QTime(23, 59, 59)),
         {},
         "SDE",
         false,
         "Poplatek za X vznikl dne 04.03.2024 23:59:59",
         "Result of the check of study fees: The fee for Y from 04.03.2024 23:59:59"},
        {"longer study notice", QDateTime(QDate(2024, 1, 31), QTime(0, 0)),
         QDateTime(QDate(2024, 3, 1).addDays(60), QTime(8, 0)), "SDA", true,
         "Poplatek za X vznikl dne 31.01.2024, poplatek za delší studium naběhne za 90 dní, tj. "
         "30.04.2024 08:00:00",
         "Result of the check of study fees: The fee for Y from 31.01.2024"},
        {"switch off", QDateTime(QDate(2024, 1, 31), QTime(0, 0)),
         QDateTime(QDate(2024, 4, 30), QTime(0, 0)), "SDA", false,
         "Poplatek za X vznikl dne 31.01.2024",
         "Result of the check of study fees: The fee for Y from 31.01.2024"},
        {"other fee type", QDateTime(QDate(2024, 1, 31), QTime(0, 0)),
         QDateTime(QDate(2024, 4, 30), QTime(0, 0)), "SDE", true,
         "Poplatek za X vznikl dne 31.01.2024",
         "Result of the check of study fees: The fee for Y from 31.01.2024"},
        {"later date today", QDateTime(QDate(2024, 1, 31), QTime(0, 0)),
         QDateTime(today, QTime(23, 0)), "SDA", true, "Poplatek za X vznikl dne 31.01.2024",
         "Result of the check of study fees: The fee for Y from 31.01.2024"},
        {"later date tomorrow", QDateTime(QDate(2024, 1, 31), QTime(0, 0)),
         QDateTime(today.addDays(1), QTime(0, 0)), "SDA", true,
         "Poplatek za X vznikl dne 31.01.2024, poplatek za delší studium naběhne za 35 dní, tj. "
         "06.03.2024",
         "Result of the check of study fees: The fee for Y from 31.01.2024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FeeOutcome fee{c.fee, c.later, QString::fromLatin1(c.type), {}};
        const FeeReportLines lines = FeeReport(fee, "X", "Y", today, c.notice);
        EXPECT_EQ(lines.czech, c.czech);
        EXPECT_EQ(lines.english, c.english);
    }
}

TEST(FeeReport, FeatureSwitchIsOnOnlyWithTheValueA)
{
    const QStringList switches{"15541-0=N", "15541-1=A", "21873-0=A", "15541-00=A"};
    EXPECT_FALSE(SessionSwitchOn(switches, "15541-0"));
    EXPECT_TRUE(SessionSwitchOn(switches, "15541-1"));
    EXPECT_TRUE(SessionSwitchOn({"15541-0=A"}, "15541-0"));
    EXPECT_FALSE(SessionSwitchOn({}, "15541-0"));
}

TEST(Dispatch, FeeCheckRunsWithoutAStudyAndWritesItsReport)
{
    Recorder rec;
    rec.ctx.featureSwitches = {"15541-0=A"};
    QStringList captionCalls;
    rec.ctx.feeTypeText = [&captionCalls](const QString& code, const QString& second, int mode) {
        captionCalls << code + u'/' + second + u'/' + QString::number(mode);
        return mode == 2 ? QStringLiteral("další studium") : QStringLiteral("additional study");
    };
    CheckRoutines t;
    t.CheckStudyFees = [](const CheckRequest&, DispatchContext&) {
        RoutineOutcome o;
        o.state = u'K';
        o.fee = FeeOutcome{QDateTime(QDate(2024, 9, 1), QTime(0, 0)),
                           QDateTime(QDate(2024, 9, 11), QTime(0, 0)), "SDA", "A"};
        return o;
    };
    const DispatchResult d = DispatchCheckRequest(requestOf(u'F', true), t, rec.ctx);
    EXPECT_EQ(d.state, QChar(u'K'));
    EXPECT_EQ(captionCalls, QStringList({"SDA/A/2", "SDA/A/6"}));
    EXPECT_EQ(rec.czech,
              QStringList{"Poplatek za další studium vznikne dne 01.09.2024, poplatek za "
                          "delší studium naběhne za 10 dní, tj. 11.09.2024"});
    EXPECT_EQ(
        rec.english,
        QStringList{
            "Result of the check of study fees: The fee for additional study from 01.09.2024"});
    EXPECT_EQ(rec.log, QStringList{"Výsledek kontroly poplatků za studium (ID žádosti 7): K, "
                                   "Poplatek za další studium vznikne dne 01.09.2024"});
}

TEST(Dispatch, FeeCaptionWithoutALookupComesFromTheFeeTypes)
{
    GlobalsScope globals;
    globals.keep(InstallationCode);
    InstallationCode = QStringLiteral("11000");
    struct Case {
        const char* type;
        const char* second;
        const char* czech;
        const char* english;
    };
    const Case cases[] = {
        // a fee without a type: the captions of the other fees
        {"", "", "ostatní poplatky", "other fees"},
        {"SDE", "A", "delší stud. (bez započtení neúsp. stud. před 1.7.2001)",
         "longer study, unsuccessful studies before July 1, 2001 not counted"},
        {"SX", "N", "???", "???"},
    };
    for (const Case& c : cases) {
        Recorder rec;
        CheckRoutines t;
        t.CheckStudyFees = [&c](const CheckRequest&, DispatchContext&) {
            RoutineOutcome o;
            o.state = u'K';
            o.fee.feeDate = QDateTime(QDate(2024, 2, 1), QTime(0, 0));
            o.fee.feeType = QString::fromUtf8(c.type);
            o.fee.secondCode = QString::fromUtf8(c.second);
            return o;
        };
        DispatchCheckRequest(requestOf(u'F'), t, rec.ctx);
        const QString czech = QString::fromUtf8(c.czech);
        EXPECT_EQ(rec.czech, QStringList{u"Poplatek za "_s + czech + u" vznikl dne 01.02.2024"_s})
            << c.type;
        EXPECT_EQ(rec.english, QStringList{u"Result of the check of study fees: The fee for "_s
                                           + QString::fromUtf8(c.english) + u" from 01.02.2024"_s})
            << c.type;
        EXPECT_EQ(rec.log.value(0), u"Výsledek kontroly poplatků za studium (ID žádosti 7): K, "_s
                                    u"Poplatek za "_s
                                        + czech + u" vznikl dne 01.02.2024"_s)
            << c.type;
    }
}

TEST(Dispatch, AFeeWithoutADateWritesNoFeeSentence)
{
    // The zero date and no date at all: the fee did not arise on 30.12.1899. The reports keep what
    // the routine wrote; the result line names the reason, or nothing when there is none.
    const struct {
        const char* name;
        QDateTime date;
        const char* failure;
        const char* logLine;
    } cases[] = {
        {"zero date", QDateTime(QDate(1899, 12, 30), QTime(0, 0)), "Chybí studium.",
         "Výsledek kontroly poplatků za studium (ID žádosti 7): E, Chybí studium."},
        {"no date", QDateTime(), "Chybí studium.",
         "Výsledek kontroly poplatků za studium (ID žádosti 7): E, Chybí studium."},
        {"no reason", QDateTime(), "", "Výsledek kontroly poplatků za studium (ID žádosti 7): E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder rec;
        rec.czech << "důvod";
        CheckRoutines t;
        t.CheckStudyFees = [&c](const CheckRequest&, DispatchContext&) {
            RoutineOutcome o;
            o.state = u'E';
            o.fee.feeDate = c.date;
            o.fee.failure = QString::fromUtf8(c.failure);
            return o;
        };
        const DispatchResult d = DispatchCheckRequest(requestOf(u'F', true), t, rec.ctx);
        EXPECT_EQ(d.state, QChar(u'E'));
        EXPECT_EQ(rec.czech, QStringList{"důvod"});
        EXPECT_TRUE(rec.english.isEmpty());
        EXPECT_EQ(rec.log, QStringList{QString::fromUtf8(c.logLine)});
    }
}
