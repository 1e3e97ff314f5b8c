// The mail blocks as they are written, before any database sees them: the layout the package's
// call needs, every text a bound value, no commit, the numbers checked, and the tags of each
// template in their order.

#include "worker/mail/_Mailovani.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QHash>

using namespace lumo;
using namespace Qt::StringLiterals;

namespace {

// Builds the PL/SQL blocks of the mail module in memory and compares their lines and bound values
// with fixed expectations, so no database is needed. MailBlockNG() and MailBlockKopie() return a
// TMailBlock, whose lines hold the text and whose binds hold the name and value pairs. bindsOf()
// turns those pairs into a lookup by name, and twoRecipients() supplies a mail that several tests
// start from or alter. The remaining tests cover the helpers around the blocks: the number check,
// the file name of a developer copy, the tag lists and the adding of recipients.
QHash<QString, QString> bindsOf(const TMailBlock& b)
{
    QHash<QString, QString> out;
    for (const TMailBind& bind : b.binds) {
        // A repeated name would overwrite the earlier value in the hash and hide the mistake, so
        // it is reported before the insert.
        EXPECT_FALSE(out.contains(bind.name)) << bind.name.toStdString();
        out.insert(bind.name, bind.value);
    }
    return out;
}

// A mail with two people, of whom just the second has an address, and two tags. The application is
// left at its default, and the optional recipient lists stay unset.
TTemplateMail twoRecipients()
{
    TTemplateMail m;
    m.senderEmail = u"studijni@example.cz"_s;
    m.templateName = u"vysledek_kontrol"_s;
    m.personIds = {u"12345"_s, u"67890"_s};
    m.emails = {QString(), u"novakova@example.cz"_s};
    m.tags.add(u"<den>"_s, u"13.05.2024"_s);
    m.tags.add(u"<err_text>"_s, u"Předmět 'Úvod' nelze zapsat"_s);
    return m;
}

}  // namespace

TEST(MailBlock, TheMailToItsRecipientsIsWrittenLineByLineWithItsValuesBound)
{
    const TMailBlock b = MailBlockNG(twoRecipients(), u"-1"_s, u"11210"_s, u"o'hara"_s);
    // The whole block is compared line by line, blank lines included. All six recipient lists are
    // declared and initialised, but just the two filled ones are extended. The sender key -1 and
    // the faculty 11210 stand in the call as plain numbers, while the texts appear as
    // placeholders.
    const QStringList expected = {
        u"DECLARE"_s,
        u"  p_tagy pkg_mailovani2.t_tagy;"_s,
        u"  p_tagy_hodnoty pkg_mailovani2.t_tagy_hodnoty;"_s,
        u"  p_prijemci_mail t_string_exp;"_s,
        u"  p_prijemci_oident t_string_exp;"_s,
        u"  p_prijemci_sident t_string_exp;"_s,
        u"  p_prijemci_uident t_string_exp;"_s,
        u"  p_prijemci_uwebid t_string_exp;"_s,
        u"  p_prijemci_ucit t_string_exp;"_s,
        u"BEGIN"_s,
        u"  p_prijemci_mail := t_string_exp();"_s,
        u"  p_prijemci_oident := t_string_exp();"_s,
        u"  p_prijemci_sident := t_string_exp();"_s,
        u"  p_prijemci_uident := t_string_exp();"_s,
        u"  p_prijemci_uwebid := t_string_exp();"_s,
        u"  p_prijemci_ucit := t_string_exp();"_s,
        QString(),
        u"  p_tagy(p_tagy.Count+1) := :TAG1;"_s,
        u"  p_tagy_hodnoty(p_tagy_hodnoty.Count+1) := :HODNOTA1;"_s,
        u"  p_tagy(p_tagy.Count+1) := :TAG2;"_s,
        u"  p_tagy_hodnoty(p_tagy_hodnoty.Count+1) := :HODNOTA2;"_s,
        QString(),
        u"  p_prijemci_mail.extend(2);"_s,
        u"  p_prijemci_oident.extend(2);"_s,
        u"  p_prijemci_mail(1) := :MAIL1;"_s,
        u"  p_prijemci_oident(1) := :OIDENT1;"_s,
        u"  p_prijemci_mail(2) := :MAIL2;"_s,
        u"  p_prijemci_oident(2) := :OIDENT2;"_s,
        QString(),
        u"  pkg_mailovani2.odesliMailSablonuPrijemcum(-1,:OD_EMAIL, p_prijemci_oident, "
        u"p_prijemci_mail, p_prijemci_sident, p_prijemci_uwebid, p_prijemci_uident, 11210,:APLIKACE,"
        u":SABLONA,p_tagy, p_tagy_hodnoty, 3, NULL, NULL, NULL, :LOGIN, p_prijemci_ucit, NULL, "
        u"'prijemce');"_s,
        u"END;"_s,
    };
    EXPECT_EQ(b.lines, expected);
    const QHash<QString, QString> binds = bindsOf(b);
    // Two tags with their values make four binds, two recipients with address and person id make
    // four more, and sender address, application, template and login complete the twelve.
    EXPECT_EQ(binds.size(), 12);
    EXPECT_EQ(binds.value(u"TAG1"_s), u"<den>"_s);
    EXPECT_EQ(binds.value(u"HODNOTA2"_s), u"Předmět 'Úvod' nelze zapsat"_s);
    EXPECT_EQ(binds.value(u"MAIL1"_s), QString());
    EXPECT_EQ(binds.value(u"OIDENT1"_s), u"12345"_s);
    EXPECT_EQ(binds.value(u"MAIL2"_s), u"novakova@example.cz"_s);
    EXPECT_EQ(binds.value(u"OD_EMAIL"_s), u"studijni@example.cz"_s);
    // twoRecipients() does not set the application, so this value is the default of TTemplateMail.
    EXPECT_EQ(binds.value(u"APLIKACE"_s), u"lumo"_s);
    EXPECT_EQ(binds.value(u"SABLONA"_s), u"vysledek_kontrol"_s);
    EXPECT_EQ(binds.value(u"LOGIN"_s), u"o'hara"_s);
}

TEST(MailBlock, NoTextOfTheMailEverBecomesPartOfTheBlock)
{
    // The same text goes into every text field. It tries to close a literal, commit, call the
    // package, break the line and end the block, so wherever it leaked into a line one of the
    // searches below would find a piece of it.
    const QString hostile = u"x'); commit; pkg_mailovani2.x('\r\nZAVINAC \"#JA\" END;"_s;
    TTemplateMail m;
    m.senderEmail = hostile;
    m.application = hostile;
    m.templateName = hostile;
    m.personIds = {hostile};
    m.emails = {hostile};
    m.studyIds = QStringList{hostile};
    m.userIds = QStringList{hostile};
    m.webIds = QStringList{hostile};
    m.teacherCodes = QStringList{hostile};
    m.tags.add(hostile, hostile);
    // The sender key and the faculty are valid numbers here because these two are written into the
    // block as text; MailNumberArgument() has its own test.
    const TMailBlock b = MailBlockNG(m, u"-1"_s, u"-1"_s, hostile);
    for (const QString& l : b.lines) {
        EXPECT_FALSE(l.contains(u"x'"_s)) << l.toStdString();
        EXPECT_FALSE(l.contains(u"ZAVINAC"_s)) << l.toStdString();
        EXPECT_FALSE(l.contains(u"commit"_s, Qt::CaseInsensitive)) << l.toStdString();
    }
    for (const TMailBind& bind : b.binds)
        EXPECT_EQ(bind.value, hostile) << bind.name.toStdString();
    EXPECT_EQ(b.binds.size(), 12u);  // two tag binds, six recipient binds, four of the call
}

// Covers the three states of an optional list: absent (webIds), present but empty (userIds) and
// present with one empty line (teacherCodes). Just the last of them, and the filled study list,
// produce an extend and an assignment.
TEST(MailBlock, TheOtherRecipientListsAreWrittenOnlyWhenPresentAndNotEmpty)
{
    TTemplateMail m;
    m.templateName = u"odhlaseni_student"_s;
    AddPersonRecipient(m, u"501"_s, u"9001"_s);
    m.userIds = QStringList{};                // present but empty: not written
    m.teacherCodes = QStringList{QString()};  // one empty line: written
    const TMailBlock b = MailBlockNG(m, u"-11210"_s, u"11210"_s, u"LUMO"_s);
    const QString text = b.lines.join(u'\n');
    // The expected piece runs from the address list to the start of the call, so it also fixes the
    // order of the sections: study ids come before teachers, with a blank line between sections.
    EXPECT_TRUE(
        text.contains(u"\n  p_prijemci_mail.extend(1);\n  p_prijemci_oident.extend(1);\n"
                      u"  p_prijemci_mail(1) := :MAIL1;\n  p_prijemci_oident(1) := :OIDENT1;\n"
                      u"\n  p_prijemci_sident.extend(1);\n  p_prijemci_sident(1) := :SIDENT1;\n"
                      u"\n  p_prijemci_ucit.extend(1);\n  p_prijemci_ucit(1) := :UCIT1;\n\n"
                      u"  pkg_mailovani2.odesliMailSablonuPrijemcum(-11210,"_s))
        << text.toStdString();
    EXPECT_FALSE(text.contains(u"p_prijemci_uident.extend"_s));
    EXPECT_FALSE(text.contains(u"p_prijemci_uwebid.extend"_s));
    EXPECT_FALSE(text.contains(u"commit"_s, Qt::CaseInsensitive));
    const QHash<QString, QString> binds = bindsOf(b);
    EXPECT_EQ(binds.value(u"SIDENT1"_s), u"9001"_s);
    EXPECT_EQ(binds.value(u"UCIT1"_s), QString());
    // QHash::value() returns an empty string for an unknown name too, so the comparison above
    // cannot tell an empty bind from a missing one. This check does.
    EXPECT_TRUE(binds.contains(u"UCIT1"_s));
}

// The teacher list is declared, initialised and passed to the call even when the mail has no
// teachers. It is simply not extended, so the package gets an empty collection.
TEST(MailBlock, WithoutTeachersTheCallStillNamesTheEmptyTeacherList)
{
    TTemplateMail m = twoRecipients();
    const TMailBlock b = MailBlockNG(m, u"-1"_s, u"11210"_s, u"LUMO"_s);
    const QString text = b.lines.join(u'\n');
    EXPECT_TRUE(text.contains(u"  p_prijemci_ucit := t_string_exp();"_s));
    EXPECT_FALSE(text.contains(u"p_prijemci_ucit.extend"_s));
    EXPECT_FALSE(text.contains(u"p_prijemci_ucit("_s));
    // The call is the last line but one, because the block closes with END;.
    EXPECT_TRUE(
        b.lines.at(b.lines.size() - 2).contains(u", p_prijemci_ucit, NULL, 'prijemce');"_s));
}

// The person ids decide how many lines are written. With two ids and one address, the first
// address is bound to MAIL1 and MAIL2 is bound empty, so both lists keep the same length and the
// second person is not lost.
TEST(MailBlock, MissingAddressesCountAsEmptyOnes)
{
    TTemplateMail m = twoRecipients();
    m.emails = {u"a@example.cz"_s};  // fewer addresses than person ids
    const QHash<QString, QString> binds = bindsOf(MailBlockNG(m, u"-1"_s, u"1"_s, u"L"_s));
    EXPECT_EQ(binds.value(u"MAIL1"_s), u"a@example.cz"_s);
    EXPECT_TRUE(binds.contains(u"MAIL2"_s));
    EXPECT_EQ(binds.value(u"MAIL2"_s), QString());
    EXPECT_EQ(binds.value(u"OIDENT2"_s), u"67890"_s);
}

// The copy has one recipient, so its block needs no collections for recipients: person, address
// and study id are bound directly under names without a number. The subject prefix is a fixed
// literal in the call.
TEST(MailBlock, TheCopyToOneRecipient)
{
    TMailTags tags;
    tags.add(u"<den>"_s, u"13.05.2024"_s);
    const TMailBlock b =
        MailBlockKopie(u"-1"_s, u"11210"_s, u"lumo"_s, u"vysledek_kontrol"_s, u"12345"_s,
                       u"novak@example.cz"_s, u"9001"_s, tags, u"LUMO"_s);
    const QStringList expected = {
        u"DECLARE"_s,
        u"  p_tagy pkg_mailovani2.t_tagy;"_s,
        u"  p_tagy_hodnoty pkg_mailovani2.t_tagy_hodnoty;"_s,
        u"BEGIN"_s,
        u"  p_tagy(p_tagy.Count+1) := :TAG1;"_s,
        u"  p_tagy_hodnoty(p_tagy_hodnoty.Count+1) := :HODNOTA1;"_s,
        u"pkg_mailovani2.OdesliMailSablonuPrijemci(-1, NULL, :OIDENT,:MAIL,:SIDENT, NULL, NULL, "
        u"11210,:APLIKACE,:SABLONA, p_tagy, p_tagy_hodnoty, 3, '', 'KOPIE: ', NULL, :LOGIN);"_s,
        u"END;"_s,
    };
    EXPECT_EQ(b.lines, expected);
    const QHash<QString, QString> binds = bindsOf(b);
    EXPECT_EQ(binds.value(u"OIDENT"_s), u"12345"_s);
    EXPECT_EQ(binds.value(u"MAIL"_s), u"novak@example.cz"_s);
    EXPECT_EQ(binds.value(u"SIDENT"_s), u"9001"_s);
}

// These two arguments go into the block unbound, so the check is strict. An empty or blank value
// becomes -1, blanks around a number are cut, and the digits are otherwise kept as written: 007
// stays 007. A nullopt means that the value is refused.
TEST(MailBlock, SenderKeyAndFacultyMustBeWholeNumbers)
{
    struct {
        const char16_t* value;
        std::optional<QString> written;
    } cases[] = {
        {u"", u"-1"_s},
        {u"   ", u"-1"_s},
        {u"-1", u"-1"_s},
        {u"11210", u"11210"_s},
        {u"-11210", u"-11210"_s},
        {u" 11210 ", u"11210"_s},
        {u"007", u"007"_s},
        {u"1; drop", std::nullopt},
        {u"-", std::nullopt},
        {u"1.5", std::nullopt},
        {u"+5", std::nullopt},
        {u"1e3", std::nullopt},
        {u"NULL", std::nullopt},
        {u"١٢", std::nullopt},                   // Arabic-Indic digits
        {u"1234567890123456789", std::nullopt},  // too long for a key
    };
    for (const auto& c : cases) {
        const QString v = QString::fromUtf16(c.value);
        EXPECT_EQ(MailNumberArgument(v), c.written) << v.toStdString();
    }
}

// Slashes, backslashes and blanks become underscores, while dots and hyphens stay. "../../etc/x"
// turns into ".._.._etc_x", which is a plain file name because no separator is left in it.
TEST(MailBlock, DeveloperCopyNamesStayInsideTheirFolder)
{
    EXPECT_EQ(MailCopyFileName(u"mail"_s, u"lumo"_s, u"vysledek_kontrol"_s, u"11210"_s),
              u"mail_lumo_vysledek_kontrol_11210.txt"_s);
    EXPECT_EQ(MailCopyFileName(u"mailKopie"_s, u"lumo"_s, u"frontapresun"_s, u"-1"_s),
              u"mailKopie_lumo_frontapresun_-1.txt"_s);
    EXPECT_EQ(MailCopyFileName(u"mail"_s, u"lumo"_s, u"../../etc/x"_s, u"1"_s),
              u"mail_lumo_.._.._etc_x_1.txt"_s);
    EXPECT_EQ(MailCopyFileName(u"mail"_s, u"a\\b"_s, u"c d"_s, u"1"_s), u"mail_a_b_c_d_1.txt"_s);
}

TEST(MailTemplates, EachTemplateGetsItsTagsInOrder)
{
    // Each argument is a different letter, so two swapped values would show in the comparison.
    // Tags and values are matched by position, so both lists are checked.
    const TMailTags check = CheckResultTags(u"d"_s, u"c"_s, u"e"_s, u"k"_s);
    EXPECT_EQ(check.tags,
              QStringList({u"<den>"_s, u"<err_text>"_s, u"<err_atext>"_s, u"<kdotobyl>"_s}));
    EXPECT_EQ(check.values, QStringList({u"d"_s, u"c"_s, u"e"_s, u"k"_s}));

    TTermRemovalValues r;
    r.idTermin = u"1"_s;
    r.errText = u"2"_s;
    r.errAtext = u"3"_s;
    r.typTermin = u"4"_s;
    // The student text is a letter among digits because the two templates differ in it: the
    // student's tags leave it out, and the teacher's tags carry it between the term type and the
    // queue texts.
    r.studentText = u"S"_s;
    r.predfronta = u"5"_s;
    r.apredfronta = u"6"_s;
    const TMailTags student = TermRemovalStudentTags(r);
    EXPECT_EQ(student.tags,
              QStringList({u"<id_termin>"_s, u"<err_text>"_s, u"<err_atext>"_s, u"<typ_termin>"_s,
                           u"<predfronta>"_s, u"<apredfronta>"_s}));
    EXPECT_EQ(student.values, QStringList({u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s}));
    const TMailTags teacher = TermRemovalTeacherTags(r);
    EXPECT_EQ(teacher.tags,
              QStringList({u"<id_termin>"_s, u"<err_text>"_s, u"<err_atext>"_s, u"<typ_termin>"_s,
                           u"<student_text>"_s, u"<predfronta>"_s, u"<apredfronta>"_s}));
    EXPECT_EQ(teacher.values,
              QStringList({u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"S"_s, u"5"_s, u"6"_s}));

    // The thirteen fields are filled in declaration order with a to m. Joined again they must give
    // the same run of letters, so the tags have to follow the field order of the struct.
    TQueueMoveValues q{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s,
                       u"h"_s, u"i"_s, u"j"_s, u"k"_s, u"l"_s, u"m"_s};
    const TMailTags move = QueueMoveTags(q);
    EXPECT_EQ(
        move.tags,
        QStringList({u"<trm>"_s, u"<kod_predmetu>"_s, u"<typ_predmetu>"_s, u"<nazev_predmetu>"_s,
                     u"<anazev_predmetu>"_s, u"<atyp_predmetu>"_s, u"<skr>"_s, u"<sem>"_s,
                     u"<asem>"_s, u"<pomocna>"_s, u"<apomocna>"_s, u"<radna>"_s, u"<aradna>"_s}));
    EXPECT_EQ(move.values.join(QString()), u"abcdefghijklm"_s);
}

// Each call adds one person id and one empty address, which keeps the two lists the same length.
TEST(MailTemplates, APersonRecipientHasOneEmptyAddressLine)
{
    TTemplateMail m;
    AddPersonRecipient(m, u"1"_s);
    AddPersonRecipient(m, u"2"_s);
    EXPECT_EQ(m.personIds, QStringList({u"1"_s, u"2"_s}));
    EXPECT_EQ(m.emails, QStringList({QString(), QString()}));
    // Without a study id the list stays absent instead of becoming an empty one; the call with a
    // third argument below creates it.
    EXPECT_FALSE(m.studyIds.has_value());

    TTemplateMail s;
    AddPersonRecipient(s, u"501"_s, u"9001"_s);
    EXPECT_EQ(s.studyIds, std::optional<QStringList>(QStringList{u"9001"_s}));
    EXPECT_EQ(s.application, u"lumo"_s);
}
