// The rules of the exam-term requisite checks that need no database: the requests that are
// checked, the recipients of the mails, the texts of the language table with their fallbacks, the
// student's description for the staff, and the mails to the student, the staff and the queue.

#include "worker/checks/_TermRequisites.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

// Feeds hand-made values to the functions behind the exam-term checks and compares what they
// return, without a connection or a queue pass. TermRequest and SomeMailData supply the common
// input: a valid request of person 1 with study 77, and mail data with three recipients. The tests
// start with the small rules for years, types, dates, recipients and texts, and end with the two
// mail builders that put such values into parallel lists of tags and values. The builders tell the
// student from the staff by comparing the recipient with the person of the request.
CheckRequest TermRequest(QChar type, const QString& year = u"2024"_s, QChar semester = u'1')
{
    CheckRequest r;
    r.PKSIDENT = 77;
    r.SOIDENT = u"1"_s;
    r.SFAK = u"55110"_s;
    r.PKTYP = type;
    r.PKSKR = year;
    r.PKSEM = semester;
    r.PKPOVINN = u"MAT2"_s;
    r.PKTERMINID = u"500"_s;
    r.universityEmail = u"studijni@prf"_s;
    return r;
}

// The three recipients cover the three cases of the removal mail: 1 is the student of TermRequest,
// 2 is staff with a code, and 3 has no entry in staffCodes. Both the "pomocna" and the "radna"
// pair are filled, so a queue mail that leaves one out does so by its own choice.
TermMailData SomeMailData()
{
    TermMailData d;
    d.recipients = {u"1"_s, u"2"_s, u"3"_s};
    d.staffCodes = {{u"2"_s, u"U02"_s}};
    d.studentText = u"Student: Eva Nová"_s;
    d.termDate = u"15.01.2024 09:30"_s;
    d.termFaculty = u"55110"_s;
    d.sender = u"-55110"_s;
    d.predfronta = {u"Předfronta"_s, u"Pre-queue"_s};
    d.pomocna = {u"Pomocná"_s, u"Auxiliary"_s};
    d.radna = {u"Řádná"_s, u"Regular"_s};
    d.subjectName = u"Analýza"_s;
    d.subjectEnglishName = u"Analysis"_s;
    return d;
}

}  // namespace

// The year 2000 is the first that passes and 1999 the last that fails. Blanks around the year are
// tolerated, but an empty year or one with a letter in it is not. The semester 0 becomes a null
// character, which stands for a request without a semester.
TEST(TermRequisites, OnlyAYearFrom2000AndTheWinterOrSummerSemesterAreChecked)
{
    struct Case {
        const char* year;
        char16_t semester;
        bool checked;
    };
    const std::vector<Case> cases = {
        {"2024", u'1', true},  {"2000", u'2', true},  {"1999", u'1', false}, {"", u'1', false},
        {"20x4", u'1', false}, {"2024", u'3', false}, {"2024", 0, false},    {" 2024 ", u'2', true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TermRequestYearAndSemesterValid(
                      TermRequest(u'T', QString::fromLatin1(c.year), QChar(c.semester))),
                  c.checked)
            << c.year << " / " << int(c.semester);
}

// The case of the letter decides whether a request may write, not what kind of term it is about,
// so both cases must give the same type and noun.
TEST(TermRequisites, CreditTypesQueueAsCreditsAndExamTypesAsExams)
{
    for (char16_t t : {u'R', u'r'}) {
        EXPECT_EQ(TermWatchType(QChar(t)), u"Z"_s);
        EXPECT_EQ(TermKindNoun(QChar(t)), u"zápočet"_s);
    }
    for (char16_t t : {u'T', u't'}) {
        EXPECT_EQ(TermWatchType(QChar(t)), u"K"_s);
        EXPECT_EQ(TermKindNoun(QChar(t)), u"zkouška"_s);
    }
    // The 30 seconds are cut off, and day, month and hour are padded to two digits. An invalid
    // date gives an empty text rather than a made-up one.
    EXPECT_EQ(TermDateText(QDateTime(QDate(2024, 1, 5), QTime(9, 7, 30))), u"05.01.2024 09:07"_s);
    EXPECT_EQ(TermDateText(QDateTime()), QString());
}

// Recipients keep the order in which they first appear, so " 3 ;;2; 3" for person 1 gives 1, 3, 2
// and is not sorted. Empty pieces are skipped silently, while pieces that are no valid person
// number are returned in rejected. The number of 19 digits would fit into 64 bits and is still
// rejected, so the accepted range is narrower than that.
TEST(TermRequisites, RecipientsAreTheStudentFirstThenEachFurtherPersonOnce)
{
    struct Case {
        const char* person;
        const char* list;
        QStringList recipients;
        QStringList rejected;
    };
    const std::vector<Case> cases = {
        {"1", "1;2;1", {u"1"_s, u"2"_s}, {}},
        {"1", "", {u"1"_s}, {}},
        {"1", " 3 ;;2; 3", {u"1"_s, u"3"_s, u"2"_s}, {}},
        {"1",
         "abc;4x;5;-6;"
         "1234567890123456789",
         {u"1"_s, u"5"_s},
         {u"abc"_s, u"4x"_s, u"-6"_s, u"1234567890123456789"_s}},
    };
    for (const Case& c : cases) {
        QStringList rejected;
        EXPECT_EQ(TermMailRecipients(QString::fromLatin1(c.person), QString::fromLatin1(c.list),
                                     &rejected),
                  c.recipients)
            << c.list;
        EXPECT_EQ(rejected, c.rejected) << c.list;
    }
}

TEST(TermRequisites, LanguageTextsFallBackFromTheValueToTheDefaultAndEnglishToCzech)
{
    // A default-constructed QString is null and plays the part of an SQL NULL, next to the cases
    // with an empty and a blank text. All three must lead to the default.
    const QString null;
    struct Case {
        const char* name;
        QString valueCs, defCs, valueEn, defEn;
        QString czech, english;
    };
    // Each language is settled first, value before default, and only an English text that is still
    // empty takes the Czech one. "*EMPTY*" counts as a text and becomes a single blank, so it
    // stops the fallback: with "Ano" in Czech the English stays " ". The blank must not be trimmed
    // again, or the last case would lose it on its way into English.
    const std::vector<Case> cases = {
        {"both values", u"Ano"_s, u"D"_s, u"Yes"_s, u"DE"_s, u"Ano"_s, u"Yes"_s},
        {"NULL values take the defaults", null, u"D"_s, null, u"DE"_s, u"D"_s, u"DE"_s},
        {"empty values take the defaults", u""_s, u"D"_s, u""_s, u"DE"_s, u"D"_s, u"DE"_s},
        {"blank values take the defaults", u"  "_s, u"D"_s, u" "_s, u"DE"_s, u"D"_s, u"DE"_s},
        {"no English at all takes the Czech", u"Ano"_s, null, u""_s, null, u"Ano"_s, u"Ano"_s},
        {"nothing at all", null, u""_s, null, u""_s, u""_s, u""_s},
        {"trimmed", u"  Ano \t"_s, null, u" Yes "_s, null, u"Ano"_s, u"Yes"_s},
        {"*EMPTY* is a blank", u"*EMPTY*"_s, u"D"_s, u" *EMPTY* "_s, u"DE"_s, u" "_s, u" "_s},
        {"an English *EMPTY* does not take the Czech", u"Ano"_s, null, u"*EMPTY*"_s, null, u"Ano"_s,
         u" "_s},
        {"a Czech *EMPTY* reaches English", u"*EMPTY*"_s, null, null, null, u" "_s, u" "_s},
    };
    for (const Case& c : cases) {
        const TermLanguageText t = ResolveTermLanguageText(c.valueCs, c.defCs, c.valueEn, c.defEn);
        EXPECT_EQ(t.czech, c.czech) << c.name;
        EXPECT_EQ(t.english, c.english) << c.name;
    }
}

// The columns are asked for in reverse, yet the text keeps its own fixed order from birth date to
// year of study. The list only selects.
TEST(TermRequisites, TheStudentsDescriptionShowsTheChosenColumnsInItsOwnOrder)
{
    StudentForMail s;
    s.name = u"Eva Nová"_s;
    s.birthDate = QDateTime(QDate(2001, 3, 4), QTime(0, 0));
    s.birthNumber = u"0153040000"_s;
    s.field = u"MAT"_s;
    s.kind = u"B"_s;
    s.form = u"P"_s;
    s.state = u"S"_s;
    s.yearOfStudy = u"2"_s;
    EXPECT_EQ(StudentMailDescription(s, {}), u"Student: Eva Nová"_s);
    EXPECT_EQ(StudentMailDescription(
                  s, {u"rocnik"_s, u"sstav"_s, u"fst"_s, u"druh"_s, u"obor"_s, u"datnar"_s}),
              u"Student: Eva Nová - Nar.: 04.03.2001 - Obor: MAT - Druh: B - Forma: P"
              u" - Stud. stav: S - Roč.: 2"_s);
    // The unknown column "nic" is passed over and leaves neither a label nor a stray separator.
    EXPECT_EQ(StudentMailDescription(s, {u"rocnik"_s, u"nic"_s, u"obor"_s}),
              u"Student: Eva Nová - Obor: MAT - Roč.: 2"_s);
    // Without a birth date the birth number gives it (a woman's month counts from 51).
    s.birthDate = QDateTime();
    // The number splits into 95, 57 and 12. The month is 57 - 50 = 7, and the year 95 is read as
    // 1995, which gives 12.07.1995.
    s.birthNumber = u"9557120000"_s;
    EXPECT_EQ(StudentMailDescription(s, {u"datnar"_s}), u"Student: Eva Nová - Nar.: 12.07.1995"_s);
}

// One function builds both mails. Recipient 1 equals the request's person and gets the student's
// template with the study number; any other recipient gets the staff template, an empty study and
// the extra tag with the student's description.
TEST(TermRequisites, TheRemovalMailTellsTheStudentAndTheStaffInTheirOwnTemplates)
{
    const CheckRequest r = TermRequest(u'T');
    const TermMailData d = SomeMailData();

    const TTemplateMail student = TermRemovalMail(r, d, u"1"_s, u"cz\r\n"_s, u"en\r\n"_s);
    EXPECT_EQ(student.templateName, u"odhlaseni_student"_s);
    EXPECT_EQ(student.sender, u"-55110"_s);
    EXPECT_EQ(student.senderEmail, u"studijni@prf"_s);
    EXPECT_EQ(student.faculty, u"55110"_s);
    EXPECT_EQ(student.application, u"lumo"_s);
    EXPECT_EQ(student.personIds, QStringList{u"1"_s});
    // The list holds one empty entry for the one person, not zero entries. The same goes for the
    // student's teacher code below, which is present but empty.
    EXPECT_EQ(student.emails, QStringList{QString()});
    EXPECT_EQ(student.studyIds, QStringList{u"77"_s});
    EXPECT_EQ(student.teacherCodes, QStringList{QString()});
    EXPECT_EQ(student.tags.tags,
              (QStringList{u"<id_termin>"_s, u"<err_text>"_s, u"<err_atext>"_s, u"<typ_termin>"_s,
                           u"<predfronta>"_s, u"<apredfronta>"_s}));
    EXPECT_EQ(student.tags.values, (QStringList{u"15.01.2024 09:30"_s, u"cz\r\n"_s, u"en\r\n"_s,
                                                u"zkouška"_s, u"Předfronta"_s, u"Pre-queue"_s}));

    const TTemplateMail teacher = TermRemovalMail(r, d, u"2"_s, u"cz"_s, u"en"_s);
    EXPECT_EQ(teacher.templateName, u"odhlaseni_ucitel"_s);
    EXPECT_EQ(teacher.personIds, QStringList{u"2"_s});
    EXPECT_EQ(teacher.studyIds, QStringList{QString()});
    EXPECT_EQ(teacher.teacherCodes, QStringList{u"U02"_s});
    EXPECT_EQ(teacher.tags.tags,
              (QStringList{u"<id_termin>"_s, u"<err_text>"_s, u"<err_atext>"_s, u"<typ_termin>"_s,
                           u"<student_text>"_s, u"<predfronta>"_s, u"<apredfronta>"_s}));
    EXPECT_EQ(teacher.tags.values.at(4), u"Student: Eva Nová"_s);

    // Without a code the mail goes without the teacher list; a credit term names the credit.
    const TTemplateMail other = TermRemovalMail(TermRequest(u'R'), d, u"3"_s, {}, {});
    // Three states are kept apart here: an empty code for the student, "U02" for staff with a
    // code, and no list at all for person 3.
    EXPECT_FALSE(other.teacherCodes.has_value());
    EXPECT_EQ(other.tags.values.at(3), u"zápočet"_s);
}

// The last argument says whether the student was removed. The tags are the same in both cases and
// only the values of the unused pair are empty, so the template finds every tag it names. Unlike
// the removal mail, this one carries study 77 for staff too.
TEST(TermRequisites, TheQueueMailSendsThePomocnaPairAfterARemovalAndTheRadnaPairOtherwise)
{
    const TermMailData d = SomeMailData();
    // The second semester and type T give the texts "summer", "K" and "Ex"; the call below uses
    // the defaults and type R to get "winter", "Z" and "Cr".
    const TTemplateMail met = QueueMoveMail(TermRequest(u'T', u"2024"_s, u'2'), d, u"2"_s, false);
    EXPECT_EQ(met.templateName, u"frontapresun"_s);
    EXPECT_EQ(met.personIds, QStringList{u"2"_s});
    EXPECT_EQ(met.emails, QStringList{QString()});
    EXPECT_EQ(met.studyIds, QStringList{u"77"_s});
    EXPECT_FALSE(met.teacherCodes.has_value());
    EXPECT_EQ(met.sender, u"-55110"_s);
    EXPECT_EQ(
        met.tags.tags,
        (QStringList{u"<trm>"_s, u"<kod_predmetu>"_s, u"<typ_predmetu>"_s, u"<nazev_predmetu>"_s,
                     u"<anazev_predmetu>"_s, u"<atyp_predmetu>"_s, u"<skr>"_s, u"<sem>"_s,
                     u"<asem>"_s, u"<pomocna>"_s, u"<apomocna>"_s, u"<radna>"_s, u"<aradna>"_s}));
    EXPECT_EQ(met.tags.values, (QStringList{u"15.01.2024 09:30"_s, u"MAT2"_s, u"K"_s, u"Analýza"_s,
                                            u"Analysis"_s, u"Ex"_s, u"2024"_s, u"2"_s, u"summer"_s,
                                            u""_s, u""_s, u"Řádná"_s, u"Regular"_s}));

    const TTemplateMail removed = QueueMoveMail(TermRequest(u'R'), d, u"1"_s, true);
    EXPECT_EQ(
        removed.tags.values,
        (QStringList{u"15.01.2024 09:30"_s, u"MAT2"_s, u"Z"_s, u"Analýza"_s, u"Analysis"_s, u"Cr"_s,
                     u"2024"_s, u"1"_s, u"winter"_s, u"Pomocná"_s, u"Auxiliary"_s, u""_s, u""_s}));
}
