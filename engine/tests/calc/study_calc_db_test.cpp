// The study calculation services against the study database and its stand-in routines: the maximum
// study length, a new history row, taking a student off an exam term (each result code, the older
// procedure name, the caller's transaction) and the validity of attachments.

#include "engine/calc/StudyCalc.h"

#include "foundation/session/_OraQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "platform/db/OraSession.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"

#include <gtest/gtest.h>

#include <memory>

using namespace lumo::engine;
using lumo::test::DbSuite;
using lumo::test::DbTest;

namespace {

// Calls the calculation services on a live database session and compares what they return, store
// and log with rows seeded once for the suite. Each test gets a session of its own for the
// services, while seeding, renaming routines and reading rows back go through the static db
// connection. The tests that take students off terms use different pairs of study and term, so
// none relies on what another left behind. Failures are provoked by renaming a database routine
// for the length of a scope.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }
// Midnight in local time, the QDateTime default; an expected date matches a result only if that
// carries no time of day either.
QDateTime D(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

constexpr const char* kLogin = "calc_tester";
constexpr const char* kPassword = "calc-tester-pw";

// SET ROLE makes stdowner the one who inserts, and RESET ROLE hands the connection back as it was.
// The tests rely on these ids and dates: programme F35 with 35 and 55 leads to year "4" and length
// "5.5", F30 with 30 and no maximum to year "3" and no length.
constexpr const char* kData = R"SQL(
SET ROLE stdowner;
INSERT INTO fdoparam (fid, fakulta, druh, fst, obor, delka, maxdelka)
VALUES ('F35', '11210', 'B', 'P', 'OB', 35, 55),
       ('F30', '11210', 'B', 'P', 'OB2', 30, NULL);
INSERT INTO studium (sident, soident, sfak, sfid, sdstupr, sstav, sdstav)
VALUES (1, 101, '11210', 'F35', '2020-10-01', 'S', '2020-10-01'),  -- a maximum length
       (2, 102, '11210', 'F30', '2020-10-01', 'S', '2020-10-01'),  -- none given
       (3, 103, '11210', NULL, '2020-10-01', 'S', '2020-10-01');   -- no programme
INSERT INTO zktermin (ztid, ztpovinn, ztskr, ztsem, zttyp)
VALUES (500, 'P1', '2024', '1', 'K'), (501, 'P1', '2024', '1', 'Z');
INSERT INTO zktrmst (ztid, sident) VALUES (500, 1), (501, 1), (501, 2), (501, 3);
INSERT INTO uppriloha (upid, upsident, uppaplikace, upschvaleno, updplatido)
VALUES (1, 1, 'STAZ', 'A', '2025-01-31'), (2, 1, 'STAZ', 'A', '2025-06-30'),
       (3, 1, 'STAZ', 'N', '2026-01-01'), (4, 1, 'JINA', 'A', '2027-01-01'),
       (5, 2, 'STAZ', 'A', NULL);
RESET ROLE
)SQL";

class StudyCalcDbTest : public DbTest<StudyCalcDbTest> {
public:
    static constexpr DbSuite kSuite{"engine_study_calc", kLogin, kPassword};

protected:
    // Hides the static method of the base, so googletest calls just this one and the base version
    // has to be called by hand, before db is used.
    static void SetUpTestSuite()
    {
        DbTest::SetUpTestSuite();
        db->exec(kData);
    }

    void SetUp() override
    {
        DbTest::SetUp();
        // InsertHistRow writes this global as the row's hkdo, which the history test expects to be
        // TESTER.
        lumo::LoginUser = QStringLiteral("TESTER");
        session = openSession();
    }
    void TearDown() override
    {
        // The session is closed before the base class takes down its own part.
        session.reset();
        DbTest::TearDown();
    }

    // Static, so that the nested Renamed can call it without holding a fixture object.
    static std::string Exec(const std::string& sql) { return db->exec(sql); }
    static int Registered(int term, int study)
    {
        return std::stoi(Exec("SELECT count(*) FROM stdowner.zktrmst WHERE ztid = "
                              + std::to_string(term) + " AND sident = " + std::to_string(study)));
    }

    // Renames a routine for the scope of a test and back.
    class Renamed {
    public:
        // Keeps the kind as a bare pointer, so it has to outlive the object, as the literals used
        // here do; the name is copied. PostgreSQL accepts a rename without an argument list only
        // while the routine name is not overloaded.
        Renamed(const char* kind, const std::string& name) : kind_(kind), name_(name)
        {
            // The new name carries no schema because a rename leaves the routine where it is:
            // stdowner.stud_zmen_termin becomes stud_zmen_termin_away in stdowner.
            Exec(std::string("ALTER ") + kind_ + " stdowner." + name_ + " RENAME TO " + name_
                 + "_away");
        }
        // Runs when the scope is left, also when a failed ASSERT returns early, so later tests
        // find the routine under its usual name.
        ~Renamed()
        {
            Exec(std::string("ALTER ") + kind_ + " stdowner." + name_ + "_away RENAME TO " + name_);
        }

    private:
        const char* kind_;
        std::string name_;
    };

    std::unique_ptr<ora::TOraSession> session;
};

TEST_F(StudyCalcDbTest, MaxStudyLengthOfTheProgramme)
{
    // five and a half years from 1 October 2020; the programme has four years of study
    Fallible<MaxStudyLengthValue> got = MaxStudyLength(*session, 1);
    ASSERT_FALSE(got.failed) << got.error.toStdString();
    // 1 October 2020 plus 5.5 years is 1 April 2026; the end is the last day inside that span,
    // hence 31 March.
    EXPECT_EQ(got.value.end, D(2026, 3, 31));
    EXPECT_EQ(got.value.maxYear, QStringLiteral("4"));
    EXPECT_EQ(got.value.maxLength, QStringLiteral("5.5"));
    EXPECT_EQ(MaxStudyLengthEnd(*session, 1).value, D(2026, 3, 31));

    // not given is no failure
    got = MaxStudyLength(*session, 2);
    // Study 2's programme has a length of 30 but no maximum, so the year is filled while the end
    // and the maximum length stay empty.
    EXPECT_FALSE(got.failed);
    EXPECT_TRUE(IsNoDate(got.value.end));
    EXPECT_EQ(got.value.maxYear, QStringLiteral("3"));
    EXPECT_EQ(got.value.maxLength, QString());
    // Study 3 has no programme and study 99 has no row; both count as a successful answer without
    // values, not as a failure.
    for (int study : {3, 99}) {
        got = MaxStudyLength(*session, study);
        EXPECT_FALSE(got.failed);
        EXPECT_TRUE(IsNoDate(got.value.end));
        EXPECT_EQ(got.value.maxYear, QString());
    }
}

TEST_F(StudyCalcDbTest, AFailedMaxStudyLengthIsToldApartAndTheFunctionIsUsedAgain)
{
    // The function has to work once in this session first, so that the last call shows the same
    // session recovering after a failure in between.
    ASSERT_FALSE(MaxStudyLength(*session, 1).failed);
    {
        Renamed away("FUNCTION", "fun_max_delka_studia");
        const Fallible<MaxStudyLengthValue> got = MaxStudyLength(*session, 1);
        EXPECT_TRUE(got.failed);
        EXPECT_TRUE(IsNoDate(got.value.end));
        // The short form must hand the failure on; a bare missing date would look like study 2,
        // which simply has no maximum.
        EXPECT_TRUE(MaxStudyLengthEnd(*session, 1).failed);
    }
    // The local variable hides the method of the same name even in its own initialiser, hence
    // this->.
    const QStringList log = this->log();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log[0].startsWith(Q("Nepodařilo se zavolat funkci pro výpočet max. doby studia. ")))
        << log[0].toStdString();

    const Fallible<MaxStudyLengthValue> again = MaxStudyLength(*session, 1);
    EXPECT_FALSE(again.failed);
    EXPECT_EQ(again.value.end, D(2026, 3, 31));
}

TEST_F(StudyCalcDbTest, InsertHistRowWritesTheClassAndKeepsValuesAsValues)
{
    ::TOraQuery query(session.get());
    QStringList errors;
    HistInsert row;
    row.hident = 1;
    row.htyp = QStringLiteral("M");
    row.hpodtyp = QStringLiteral("O");
    row.hdatum = HistDate::At(D(2024, 9, 1));
    row.hskr = QStringLiteral("2024");
    // The apostrophe would end an SQL literal if the text were pasted into the statement; it has
    // to come back unchanged.
    row.hinfo = Q("O'Brien \"#JA\" ZAVINAC ~");
    row.hdt = HistDate::Now();
    // The return value is the new row's hid, used below to read the row back.
    const int first = InsertHistRow(query, row, errors);
    ASSERT_GT(first, 0) << errors.join(u'\n').toStdString();
    const std::string id = std::to_string(first);
    // Type M with subtype O is stored as class 6. The unset hroc is NULL, and since joining NULL
    // with || makes the whole string NULL, it goes through coalesce.
    EXPECT_EQ(
        Exec("SELECT htab || '|' || htrida || '|' || hkdo || '|' || to_char(hdatum, 'DD.MM.YYYY')"
             " || '|' || hskr || '|' || coalesce(hroc::text, 'null') || '|' || hsims"
             " || '|' || (hdt IS NOT NULL)::text FROM stdowner.hist WHERE hid = "
             + id),
        "S|6|TESTER|01.09.2024|2024|null|0|true");
    EXPECT_EQ(Q(Exec("SELECT hinfo FROM stdowner.hist WHERE hid = " + id).c_str()),
              Q("O'Brien \"#JA\" ZAVINAC ~"));

    // any other type is class 1; no date is 1 January 1348, no time stamp stays empty
    HistInsert other;
    other.hident = 1;
    other.htyp = QStringLiteral("X");
    const int second = InsertHistRow(query, other, errors);
    ASSERT_GT(second, first);
    EXPECT_EQ(Exec("SELECT htrida || '|' || to_char(hdatum, 'DD.MM.YYYY') || '|' ||"
                   " (hdt IS NULL)::text FROM stdowner.hist WHERE hid = "
                   + std::to_string(second)),
              "1|01.01.1348|true");
    // Checked before the failing call, so the single message counted below must come from that
    // call.
    EXPECT_TRUE(errors.isEmpty());

    // a failure is listed and gives a negative number
    HistInsert wrong = row;
    wrong.hskr = QStringLiteral("not a year");
    EXPECT_LT(InsertHistRow(query, wrong, errors), 0);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Chyba"))) << errors[0].toStdString();
}

TEST_F(StudyCalcDbTest, ChangeExamTermDbResultCodes)
{
    // The arguments repeat the seeded term 500: kind K, course P1, semester 1, year 2024.
    Fallible<int> got =
        ChangeExamTermDb(*session, 1, 500, QStringLiteral("K"), QStringLiteral("P1"),
                         QStringLiteral("1"), QStringLiteral("2024"));
    EXPECT_FALSE(got.failed);
    EXPECT_EQ(got.value, kTermRemoved);
    EXPECT_EQ(Registered(500, 1), 0);

    // not signed up any more
    got = ChangeExamTermDb(*session, 1, 500, QStringLiteral("K"), QStringLiteral("P1"),
                           QStringLiteral("1"), QStringLiteral("2024"));
    EXPECT_EQ(got.value, kTermNotSignedUp);

    // no such term: another kind, another year, no term id
    EXPECT_EQ(ChangeExamTermDb(*session, 1, 501, QStringLiteral("K"), QStringLiteral("P1"),
                               QStringLiteral("1"), QStringLiteral("2024"))
                  .value,
              2);
    // Term 501 exists with this kind, but for 2024, so the id alone is not enough to find a term.
    EXPECT_EQ(ChangeExamTermDb(*session, 1, 501, QStringLiteral("Z"), QStringLiteral("P1"),
                               QStringLiteral("1"), QStringLiteral("2023"))
                  .value,
              2);
    EXPECT_EQ(ChangeExamTermDb(*session, 1, -1, QStringLiteral("Z"), QStringLiteral("P1"),
                               QStringLiteral("1"), QStringLiteral("2024"))
                  .value,
              2);
    // Study 1 is still signed up for 501, so the three refused calls deleted nothing.
    EXPECT_EQ(Registered(501, 1), 1);

    // a move between terms is nothing the stand-in does
    EXPECT_EQ(Exec("CALL stdowner.stud_zmen_termin(501, 'Z', 'P1', '1', '2024', 1, 'X', 0, 500,"
                   " NULL, 'K', 'D', NULL, NULL)"),
              "3");
    EXPECT_EQ(Registered(501, 1), 1);
}

TEST_F(StudyCalcDbTest, ChangeExamTermDbWorksInsideTheCallersTransaction)
{
    session->StartTransaction();
    const Fallible<int> got =
        ChangeExamTermDb(*session, 2, 501, QStringLiteral("Z"), QStringLiteral("P1"),
                         QStringLiteral("1"), QStringLiteral("2024"));
    EXPECT_EQ(got.value, kTermRemoved);
    // The removal has to vanish with the caller's rollback; a commit inside the service would
    // leave the count at 0 instead of 1.
    session->Rollback();
    EXPECT_EQ(Registered(501, 2), 1);
}

TEST_F(StudyCalcDbTest, ChangeExamTermDbFallsBackToTheOlderProcedure)
{
    {
        Renamed newer("PROCEDURE", "stud_zmen_termin");
        const Fallible<int> got =
            ChangeExamTermDb(*session, 3, 501, QStringLiteral("Z"), QStringLiteral("P1"),
                             QStringLiteral("1"), QStringLiteral("2024"));
        EXPECT_FALSE(got.failed);
        EXPECT_EQ(got.value, kTermRemoved);
        EXPECT_EQ(Registered(501, 3), 0);

        // The newer procedure is still renamed here, so now neither name can be called. Both
        // return at the closing brace, the older one first.
        Renamed older("PROCEDURE", "stud_zapis_termin");
        const Fallible<int> none =
            ChangeExamTermDb(*session, 2, 501, QStringLiteral("Z"), QStringLiteral("P1"),
                             QStringLiteral("1"), QStringLiteral("2024"));
        EXPECT_TRUE(none.failed);
        EXPECT_EQ(none.value, 0);
    }
    const QStringList log = this->log();
    // One message for two calls: falling back to the older procedure logs nothing, and only the
    // call that found neither does.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(Q("Funkce pro výmaz z termínu zkoušek skončila s chybou. ")))
        << log[0].toStdString();
    EXPECT_EQ(Registered(501, 2), 1);
}

TEST_F(StudyCalcDbTest, AttachmentValidUntil)
{
    ::TOraQuery query(session.get());
    Fallible<QDateTime> got = AttachmentValidUntil(query, 1, QStringLiteral("STAZ"));
    EXPECT_FALSE(got.failed);
    // Study 1 also has a STAZ attachment valid to 1 January 2026, but its approval is N, so it
    // must not win.
    EXPECT_EQ(got.value, D(2025, 6, 30));  // the latest approved one
    EXPECT_EQ(AttachmentValidUntil(query, 1, QStringLiteral("JINA")).value, D(2027, 1, 1));
    // approved without a date: valid for a year from now
    got = AttachmentValidUntil(query, 2, QStringLiteral("STAZ"));
    // One day of slack covers midnight passing between the call and the check, or a database clock
    // on another date.
    EXPECT_LE(std::abs(got.value.date().daysTo(QDate::currentDate().addDays(365))), 1);
    EXPECT_TRUE(IsNoDate(AttachmentValidUntil(query, 3, QStringLiteral("STAZ")).value));
    EXPECT_TRUE(IsNoDate(AttachmentValidUntil(query, 1, QString()).value));
    // Pasted into the statement, this text would make the condition true for other rows and return
    // a date; as a bound value it matches no attachment type.
    EXPECT_TRUE(IsNoDate(AttachmentValidUntil(query, 1, Q("STAZ' or '1'='1")).value));
}

}  // namespace
