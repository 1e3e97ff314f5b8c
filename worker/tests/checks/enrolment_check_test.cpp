// The enrolment check's rules that need no database: the year and semester a request is checked
// for, the options of each type, its log line, and the mail of its result (what it carries, how a
// long report is cut, and that a mail that is not sent is only logged).

#include "worker/checks/_EnrolmentCheck.h"

#include "foundation/session/_SessionGlobals.h"

#include "tests/support/LumoTestEnv.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <stdexcept>
#include <vector>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

// Checks the pure functions of the enrolment check by handing them literal values and comparing
// exact results, so a changed word or space in a log line or mail fails here. StudyRequest
// supplies the common request, and tests alter the one field they are about. Its subject "---"
// means that no subject is named, and its idText is derived from requestId, which is how "(ID
// žádosti 4711)" gets into the expected lines. The mail tests build a TTemplateMail directly or
// pass a RecordingSender in place of a real sender. The last one also redirects the global
// LogFileName, which has to be put back.
CheckRequest StudyRequest(QChar type)
{
    CheckRequest r;
    r.requestId = u"4711"_s;
    r.idText = RequestIdText(r.requestId);
    r.PKSIDENT = 3001;
    r.PKTYP = type;
    r.PKSKR = u"2024"_s;
    r.PKSEM = u'1';
    r.PKPOVINN = u"---"_s;
    r.PKKDO = u"STUDIJNI"_s;
    r.SOIDENT = u"2001"_s;
    r.SFAK = u"55110"_s;
    r.SPLAN = u"P-BIO-1"_s;
    r.SDRUH = u'B';
    return r;
}

// Records what it is given; fails or raises when told to.
class RecordingSender : public TMailSender {
public:
    // Set between calls, so one sender can play success, refusal and exception in turn.
    enum class Then { Send, Fail, Raise } then = Then::Send;
    std::vector<TTemplateMail> mails;

    bool Send(const TTemplateMail& mail) override
    {
        // The mail is stored before the outcome is decided, so mails counts attempts, including
        // those that fail or raise.
        mails.push_back(mail);
        if (then == Then::Raise)
            throw std::runtime_error("mail module gone");
        return then == Then::Send;
    }
};

}  // namespace

TEST(EnrolmentCheckRequest, TheYearIsAWholeNumberThatFitsSixteenBits)
{
    // 0 is the answer for whatever cannot be used as a year. 65535 is the largest value quint16
    // holds; 65536 must give 0 by a range check and not by luck of wrapping, and blanks around the
    // digits are accepted.
    const std::vector<std::pair<QString, quint16>> cases = {
        {u"2024"_s, 2024}, {u" 2024 "_s, 2024}, {u"65535"_s, 65535}, {u"65536"_s, 0},
        {u"0"_s, 0},       {QString(), 0},      {u"20x4"_s, 0},      {u"-2024"_s, 0},
    };
    for (const auto& [text, year] : cases)
        EXPECT_EQ(EnrolmentRequestYear(text), year) << text.toStdString();
}

TEST(EnrolmentCheckRequest, OnlyTheTwoSemestersStandAnythingElseIsNone)
{
    EXPECT_EQ(EnrolmentSemester(u'1'), u'1');
    EXPECT_EQ(EnrolmentSemester(u'2'), u'2');
    // A null QChar, as a request without a semester has, is treated like a wrong one and gives
    // '3'.
    for (const QChar other : {QChar(u'3'), QChar(u'0'), QChar(u'L'), QChar()})
        EXPECT_EQ(EnrolmentSemester(other), u'3');
}

TEST(EnrolmentCheckRequest, EachTypeJudgesByItsOwnOptions)
{
    struct Case {
        char16_t type;
        bool strict, withdraw, planMode, waiverTest;
    };
    // 'w' behaves as 'W', but 'z' is not 'Z': it adds withdraw, so the type must not be folded to
    // one case before the options are chosen.
    const std::vector<Case> cases = {
        {u'W', true, false, false, false}, {u'w', true, false, false, false},
        {u'Y', true, false, true, false},  {u'X', false, false, true, true},
        {u'Z', false, false, true, true},  {u'z', false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(QChar(c.type)).toStdString());
        // Credit study may move termCredits and nothing else, so the other options are compared
        // under both values.
        for (const bool creditStudy : {false, true}) {
            const engine::EnrolmentOptions o = EnrolmentCheckOptions(QChar(c.type), creditStudy);
            EXPECT_EQ(o.strict, c.strict);
            EXPECT_EQ(o.withdraw, c.withdraw);
            EXPECT_EQ(o.planMode, c.planMode);
            EXPECT_EQ(o.waiverTest, c.waiverTest);
            EXPECT_TRUE(o.fullRules);
            EXPECT_TRUE(o.teachingTest);
            EXPECT_FALSE(o.corequisiteAnyYear);
            EXPECT_EQ(o.termCredits, creditStudy);
        }
    }
}

TEST(EnrolmentCheckRequest, OnlyTypeXWithASubjectJudgesThatSubjectAlone)
{
    CheckRequest r = StudyRequest(u'X');
    r.PKPOVINN = u"BIO1"_s;
    EXPECT_EQ(EnrolmentSingleSubject(r), u"BIO1"_s);
    EXPECT_EQ(EnrolmentCheckLine(r, 2024, u'1'),
              u"Lumorad X pro STUDIUM.SIDENT = 3001 (ID žádosti 4711) - Fakulta: 55110 - Plán: "
              u"P-BIO-1 - Druh: B - Ak. rok/sem: 2024/1 - Předmět: BIO1"_s);

    // The placeholder "---" must not be taken for a subject code: the single subject is empty and
    // the log line drops its last part.
    r.PKPOVINN = u"---"_s;
    EXPECT_EQ(EnrolmentSingleSubject(r), QString());
    EXPECT_FALSE(EnrolmentCheckLine(r, 2024, u'1').contains(u"Předmět"_s));

    for (const QChar type : {QChar(u'W'), QChar(u'Y'), QChar(u'Z'), QChar(u'z'), QChar(u'w')}) {
        CheckRequest other = StudyRequest(type);
        other.PKPOVINN = u"BIO1"_s;
        EXPECT_EQ(EnrolmentSingleSubject(other), QString()) << QString(type).toStdString();
    }
    CheckRequest w = StudyRequest(u'W');
    // A null study kind prints as nothing, which leaves the two spaces after "Druh:" in the
    // expected line.
    w.SDRUH = QChar();
    EXPECT_EQ(EnrolmentCheckLine(w, 2023, u'3'),
              u"Lumorad W pro STUDIUM.SIDENT = 3001 (ID žádosti 4711) - Fakulta: 55110 - Plán: "
              u"P-BIO-1 - Druh:  - Ak. rok/sem: 2023/3"_s);
}

TEST(EnrolmentCheckRequest, AReportLongerThanAMailCarriesIsCutAndEndsWithDots)
{
    const QString line(998, u'ř');  // with its CR LF, three lines make 3000 characters
    const QStringList report{line, line, line};
    const QString value = MailReportValue(report);
    // The cut counts characters, not lines: 1990 are the whole first line with its line end (1000)
    // and 990 characters of the second. The three dots come on top, hence 1993.
    EXPECT_EQ(value,
              (line + u"\r\n"_s + line + u"\r\n"_s + line + u"\r\n"_s).left(1990) + u"..."_s);
    EXPECT_EQ(value.size(), 1993);

    // Up to the limit the text stays whole, its line ends included.
    const QStringList exact{QString(1988, u'a')};
    EXPECT_EQ(MailReportValue(exact), QString(1988, u'a') + u"\r\n"_s);
    EXPECT_EQ(MailReportValue({}), QString());

    // A character outside the basic plane is never cut in half.
    const QString wide = QString(1989, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + u"b"_s;
    EXPECT_EQ(MailReportValue({wide}), QString(1989, u'a') + u"..."_s);
}

TEST(EnrolmentCheckRequest, TheResultMailGoesToTheStudentWithBothReports)
{
    const CheckRequest r = StudyRequest(u'Z');
    const QStringList czech{u"BIOR ... nesplněn"_s, u"druhý řádek"_s};
    const QStringList english{u"BIOR ... not met"_s};
    const TTemplateMail mail = CheckResultMail(r, czech, english, QDate(2024, 3, 7));
    EXPECT_EQ(mail.templateName, QString::fromUtf16(kCheckResultTemplate));
    EXPECT_EQ(mail.application, u"lumo"_s);
    EXPECT_EQ(mail.faculty, u"55110"_s);
    EXPECT_EQ(mail.sender, QString());
    EXPECT_EQ(mail.senderEmail, QString());
    // The person comes from SOIDENT and the study from PKSIDENT; swapping the two numbers would
    // address somebody else.
    EXPECT_EQ(mail.personIds, QStringList{u"2001"_s});
    // One empty address stands beside the one person, so the list is not empty.
    EXPECT_EQ(mail.emails, QStringList{QString()});
    EXPECT_EQ(mail.studyIds, QStringList{u"3001"_s});
    EXPECT_FALSE(mail.teacherCodes.has_value());
    // Names and values are parallel lists matched by position, so a tag added to one needs its
    // value at the same place in the other.
    EXPECT_EQ(mail.tags.tags,
              (QStringList{u"<den>"_s, u"<err_text>"_s, u"<err_atext>"_s, u"<kdotobyl>"_s}));
    EXPECT_EQ(mail.tags.values,
              (QStringList{u"07.03.2024"_s, u"BIOR ... nesplněn\r\ndruhý řádek\r\n"_s,
                           u"BIOR ... not met\r\n"_s, u"STUDIJNI"_s}));

    EXPECT_EQ(CheckResultMail(StudyRequest(u'z'), czech, english, QDate(2024, 3, 7)).templateName,
              QString::fromUtf16(kCheckResultWithdrawTemplate));
}

TEST(EnrolmentCheckRequest, AMailThatIsNotSentIsLoggedAndNothingElse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The log name is a global that other tests use too. It is saved after the ASSERT, which may
    // leave the test early, and later checks are EXPECTs, so a failed one still reaches the
    // restoring line at the end.
    const QString before = LogFileName;
    LogFileName = dir.filePath(u"lumo.log"_s);
    const CheckRequest r = StudyRequest(u'Z');
    const QString line = u"Odeslání e-mailu se nezdařilo pro SIDENT: 3001"_s;

    RecordingSender sender;
    EXPECT_TRUE(MailCheckResult(&sender, r, {u"a"_s}, {u"b"_s}, QDate(2024, 3, 7)));
    EXPECT_EQ(sender.mails.size(), 1u);
    EXPECT_TRUE(test::logTexts(LogFileName).isEmpty());

    sender.then = RecordingSender::Then::Fail;
    EXPECT_FALSE(MailCheckResult(&sender, r, {u"a"_s}, {u"b"_s}, QDate(2024, 3, 7)));
    sender.then = RecordingSender::Then::Raise;
    EXPECT_FALSE(MailCheckResult(&sender, r, {u"a"_s}, {u"b"_s}, QDate(2024, 3, 7)));
    // Without a sender the call reports failure and logs the same line instead of dereferencing
    // null.
    EXPECT_FALSE(MailCheckResult(nullptr, r, {u"a"_s}, {u"b"_s}, QDate(2024, 3, 7)));
    // Sent, refused and raised make three recorded mails; the call with nullptr reaches no sender.
    // The log also has three lines, but for refused, raised and nullptr.
    EXPECT_EQ(sender.mails.size(), 3u);
    EXPECT_EQ(test::logTexts(LogFileName), (QStringList{line, line, line}));
    LogFileName = before;
}
