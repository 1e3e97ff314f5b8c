// The rows a catalogue line is enrolled as: their years and semesters, the fulfilment flags of the
// kind string, points or credits, and the values both rows share.

#include "engine/core/StudyLines.h"
#include "engine/enrolment/EnrolmentWriter.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace lumo::engine;

namespace {

QString Line(const char* vTyp, const char* semesters, char16_t semester, int ordinal = 0)
{
    SubjectCatalogueLine s;
    s.code = QStringLiteral("ABC");
    s.vTyp = QString::fromLatin1(vTyp);
    s.v1Body = QStringLiteral("10");
    s.v2Body = QStringLiteral("20");
    s.vBody = QStringLiteral("30");
    s.v1EBody = QStringLiteral("3");
    s.v2EBody = QStringLiteral("4");
    s.vEBody = QStringLiteral("7");
    s.semester = QChar(semester);
    s.vSemPoc = QString::fromLatin1(semesters);
    s.cisPr = QStringLiteral("123");
    s.enrolmentOrdinal = ordinal;
    return s.toLine();
}

TEST(EnrolmentOfTest, TheKindStringDecidesWhatIsFulfilledAtEnrolment)
{
    struct Case {
        const char* vTyp;
        const char* semesters;
        char16_t first, second;  // ZSPLSEM of the rows (second: u'\0' for no row 2)
        char16_t overall;        // ZSPLCELK
    };
    const Case cases[] = {
        {"--", "2", u'S', u'S', u'S'}, {"-", "1", u'S', u'\0', u'S'},
        {"-", "2", u'S', u'N', u'N'},  {"-Z", "2", u'S', u'N', u'N'},
        {"Z-", "2", u'N', u'S', u'N'}, {"ZK", "1", u'N', u'\0', u'N'},
        {"", "1", u'N', u'\0', u'N'},
    };
    for (const Case& c : cases) {
        const NewEnrolment e =
            EnrolmentOf(Line(c.vTyp, c.semesters, u'1'), 2024, "2", false, false);
        ASSERT_EQ(e.rows.size(), c.second ? 2 : 1) << c.vTyp;
        EXPECT_EQ(e.rows.at(0).semesterFulfilment, QChar(c.first)) << c.vTyp;
        if (c.second) {
            EXPECT_EQ(e.rows.at(1).semesterFulfilment, QChar(c.second)) << c.vTyp;
        }
        EXPECT_EQ(e.overallFulfilment, QChar(c.overall)) << c.vTyp;
    }
}

TEST(EnrolmentOfTest, RowsOfATwoSemesterSubject)
{
    // from the winter: the summer of the same year; from the summer: the winter of the next one
    const NewEnrolment winter = EnrolmentOf(Line("ZK", "2", u'1', 3), 2024, "2", true, true);
    ASSERT_EQ(winter.rows.size(), 2);
    EXPECT_EQ(winter.rows.at(1).year, QStringLiteral("2024"));
    EXPECT_EQ(winter.rows.at(1).semester, QChar(u'2'));
    const NewEnrolment summer = EnrolmentOf(Line("ZK", "2", u'2', 3), 2024, "2", true, true);
    ASSERT_EQ(summer.rows.size(), 2);
    EXPECT_EQ(summer.rows.at(0).year, QStringLiteral("2024"));
    EXPECT_EQ(summer.rows.at(0).semester, QChar(u'2'));
    EXPECT_EQ(summer.rows.at(1).year, QStringLiteral("2025"));
    EXPECT_EQ(summer.rows.at(1).semester, QChar(u'1'));

    // credits on both rows, the total on row 1 only; the waiver on row 1 only
    EXPECT_EQ(summer.rows.at(0).points, 3);
    EXPECT_EQ(summer.rows.at(1).points, 4);
    EXPECT_EQ(summer.rows.at(0).totalPoints, 7);
    EXPECT_EQ(summer.rows.at(1).totalPoints, 0);
    EXPECT_EQ(summer.rows.at(0).acceptedWithoutRequisites, QStringLiteral("T"));
    EXPECT_TRUE(summer.rows.at(1).acceptedWithoutRequisites.isEmpty());
    EXPECT_EQ(summer.repetition, QStringLiteral("3"));
    EXPECT_EQ(summer.subjectNumber, QStringLiteral("123"));

    // points when the study counts points
    const NewEnrolment points = EnrolmentOf(Line("ZK", "2", u'1'), 2024, "", false, false);
    EXPECT_EQ(points.rows.at(0).points, 10);
    EXPECT_EQ(points.rows.at(1).points, 20);
    EXPECT_EQ(points.rows.at(0).totalPoints, 30);
    EXPECT_TRUE(points.yearOfStudy.isEmpty());
}

TEST(EnrolmentOfTest, OnlyARepeatedEnrolmentCarriesItsOrdinal)
{
    for (int ordinal : {0, 1})
        EXPECT_TRUE(EnrolmentOf(Line("ZK", "1", u'1', ordinal), 2024, "1", false, false)
                        .repetition.isEmpty());
    EXPECT_EQ(EnrolmentOf(Line("ZK", "1", u'1', 2), 2024, "1", false, false).repetition,
              QStringLiteral("2"));
    // a subject without points in the catalogue writes none
    SubjectCatalogueLine s = SubjectCatalogueLine::fromLine(Line("ZK", "1", u'1'));
    s.v1Body.clear();
    EXPECT_EQ(EnrolmentOf(s.toLine(), 2024, "1", false, false).rows.at(0).points, std::nullopt);
}

}  // namespace
