#pragma once
// The e-mail data module: the worker sends no mail itself; it asks the database's mail package
// pkg_mailovani2 to send a named template to a list of recipients, the template's tags replaced by
// values. TMaily builds one anonymous block per mail and runs it on the session of Conn.
//
// The block runs inside the caller's transaction and does not commit: a check that mails a
// student and is then rolled back (and retried) must not leave its mail behind, so the mail goes
// out with the request's own commit or not at all.
//
// Every text of a mail (tags, values, recipients, the sender address, the application, the
// template and the login) reaches the package as a bound value: quotes, line breaks, "ZAVINAC" and
// texts of any length arrive as they were given. The sender key and the faculty are written into
// the call as numbers; anything else refuses the mail.

#include "foundation/session/_OraQuery.h"

#include "platform/db/OraScript.h"
#include "platform/db/OraTypes.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ora {
class TOraSession;
}

namespace lumo {

// --- the templates of the worker's mails ---------------------------------------------------------
// The template texts live in the database; these are their names and the tags each one is given.

inline constexpr char16_t kMailApplication[] = u"lumo";  // the application of every mail

inline constexpr char16_t kCheckResultTemplate[] = u"vysledek_kontrol";  // enrolment check, type Z
inline constexpr char16_t kCheckResultWithdrawTemplate[] =
    u"vysledek_kontrol_smaz";  // enrolment check, type z
inline constexpr char16_t kTermRemovalStudentTemplate[] =
    u"odhlaseni_student";  // removed from an exam term, to the student
inline constexpr char16_t kTermRemovalTeacherTemplate[] =
    u"odhlaseni_ucitel";  // removed from an exam term, to a teacher
inline constexpr char16_t kQueueMoveTemplate[] =
    u"frontapresun";  // moved between an exam term and its watch queue

// The tags of a mail and their values, in the order the mail is written with them.
struct TMailTags {
    QStringList tags;
    QStringList values;

    void add(const QString& tag, const QString& value)
    {
        tags << tag;
        values << value;
    }
};

// "vysledek_kontrol" and "vysledek_kontrol_smaz": "<den>", "<err_text>", "<err_atext>",
// "<kdotobyl>".
TMailTags CheckResultTags(const QString& den, const QString& errText, const QString& errAtext,
                          const QString& kdoToByl);

// The values of the exam-term removal mails.
struct TTermRemovalValues {
    QString idTermin;     // "<id_termin>": the term's date
    QString errText;      // "<err_text>": the Czech report
    QString errAtext;     // "<err_atext>": the English report
    QString typTermin;    // "<typ_termin>": "zápočet" or "zkouška"
    QString studentText;  // "<student_text>": the student's description (teachers only)
    QString predfronta;   // "<predfronta>"
    QString apredfronta;  // "<apredfronta>"
};
// "odhlaseni_student": "<id_termin>", "<err_text>", "<err_atext>", "<typ_termin>", "<predfronta>",
// "<apredfronta>".
TMailTags TermRemovalStudentTags(const TTermRemovalValues& v);
// "odhlaseni_ucitel": as the student's, with "<student_text>" after "<typ_termin>".
TMailTags TermRemovalTeacherTags(const TTermRemovalValues& v);

// The values of "frontapresun", tag by tag.
struct TQueueMoveValues {
    QString trm;             // "<trm>"
    QString kodPredmetu;     // "<kod_predmetu>"
    QString typPredmetu;     // "<typ_predmetu>"
    QString nazevPredmetu;   // "<nazev_predmetu>"
    QString anazevPredmetu;  // "<anazev_predmetu>"
    QString atypPredmetu;    // "<atyp_predmetu>"
    QString skr;             // "<skr>"
    QString sem;             // "<sem>"
    QString asem;            // "<asem>"
    QString pomocna;         // "<pomocna>"
    QString apomocna;        // "<apomocna>"
    QString radna;           // "<radna>"
    QString aradna;          // "<aradna>"
};
TMailTags QueueMoveTags(const TQueueMoveValues& v);

// --- one mail ------------------------------------------------------------------------------------

// A mail of a template to its recipients, as SendMailNG takes it. Recipient k is element k of
// personIds and emails (either may be an empty text: an empty address sends to the person's own);
// the other lists are written only when present and not empty.
struct TTemplateMail {
    QString sender;       // the sender key (OdKoho): "-1" when empty, or "-" + a faculty
    QString senderEmail;  // OdKohoEmail
    QString faculty;      // Fakulta, a faculty code; "-1" when empty
    QString application = QString::fromUtf16(kMailApplication);
    QString templateName;  // Mail
    QStringList personIds;
    QStringList emails;  // missing entries count as empty addresses
    std::optional<QStringList> studyIds;
    std::optional<QStringList> userIds;
    std::optional<QStringList> webIds;
    std::optional<QStringList> teacherCodes;
    TMailTags tags;
};

// Recipients of the worker's mails: one person with one empty address line (the package finds
// the person's address) and, when given, one study id.
void AddPersonRecipient(TTemplateMail& mail, const QString& personId,
                        const std::optional<QString>& studyId = std::nullopt);

// What sends the worker's mails; the check routines take it, so that their tests can see what
// would have been sent.
class TMailSender {
public:
    virtual ~TMailSender() = default;
    // True when the mail was handed over without error; a failure is already logged.
    virtual bool Send(const TTemplateMail& mail) = 0;
};

// --- the block -----------------------------------------------------------------------------------

// One bound value of a mail block.
struct TMailBind {
    QString name;  // without the colon
    QString value;
};

// A mail block: its text (one line per entry) and the values it binds.
struct TMailBlock {
    QStringList lines;
    std::vector<TMailBind> binds;
};

// The sender key or faculty as the call writes it: trimmed, "-1" when empty, a whole number with
// an optional minus sign as it stands; nullopt for anything else.
std::optional<QString> MailNumberArgument(const QString& value);

// The block of SendMailNG for the mail, its sender key and faculty already checked numbers: the
// declarations of the tag lists and the six recipient lists, their initialisations, the tags, the
// person ids with their addresses, the other recipient lists present and not empty, and the call of
// odesliMailSablonuPrijemcum naming all six lists; no commit.
TMailBlock MailBlockNG(const TTemplateMail& mail, const QString& sender, const QString& faculty,
                       const QString& login);

// The block of SendMailNG_Kopie: the tag lists, the tags and the call of
// OdesliMailSablonuPrijemci for the one recipient; no commit.
TMailBlock MailBlockKopie(const QString& sender, const QString& faculty, const QString& application,
                          const QString& templateName, const QString& personId,
                          const QString& email, const QString& studyId, const TMailTags& tags,
                          const QString& login);

// The name of a developer copy: Prefix + "_" + the application + "_" + the template + "_" + the
// faculty + ".txt", every character other than a letter, a digit, "_", "-" or "." replaced by "_",
// so that a name never leaves the developer folder.
QString MailCopyFileName(const QString& prefix, const QString& application,
                         const QString& templateName, const QString& faculty);

// --- the data module -----------------------------------------------------------------------------

inline constexpr char16_t kMailErrorPrefix[] = u"Nastala chyba: ";
inline constexpr char16_t kMailScriptFile[] = u"Skript.txt";
inline constexpr char16_t kMailBadNumber[] = u"E-mail nebyl odeslán, není to číslo: ";
inline constexpr char16_t kMailTagsMismatch[] =
    u"E-mail nebyl odeslán, počet hodnot neodpovídá počtu značek: ";

class TMaily : public TMailSender {
public:
    // On Session (the data module's DB). The program's one instance is Maily.
    explicit TMaily(ora::TOraSession* session);
    ~TMaily() override;
    TMaily(const TMaily&) = delete;
    TMaily& operator=(const TMaily&) = delete;

    // Runs each mail block with its values bound.
    ::TOraQuery osMaily;
    // Set when the current send failed.
    bool ChybaMailu = false;

    // Sends template Mail of application Aplikace to the recipients (KomuOidenty and KomuEmaily
    // parallel; the four lists after them may be null) with the tags Tagy and their values
    // TagyHodnoty. OdKoho is the sender key, Fakulta the faculty (each "-1" when empty, refused
    // when not a number). Odpoved is not read. True when the mail was handed over without error.
    // The developer copy "mail_..." is written when the developer login is signed in and the
    // developer folder is set. A database error is reported by osMailyError; any other error is
    // logged and reaches the caller.
    bool SendMailNG(const QString& OdKoho, const QString& OdKohoEmail, const QString& Fakulta,
                    const QString& Aplikace, const QString& Mail, const QStringList& KomuOidenty,
                    const QStringList& KomuEmaily, const QStringList* KomuSidenty,
                    const QStringList* KomuUidenty, const QStringList* KomuUWebid,
                    const QStringList* KomuUcity, const QStringList& Tagy,
                    const QStringList& TagyHodnoty, bool Odpoved = false);

    // One copy of a mail to one recipient (person id, address, study id), through
    // OdesliMailSablonuPrijemci; the developer copy is "mailKopie_...". The worker itself sends no
    // copies.
    bool SendMailNG_Kopie(const QString& OdKoho, const QString& Fakulta, const QString& Aplikace,
                          const QString& Mail, const QString& KomuOidenty,
                          const QString& KomuEmaily, const QString& KomuSidenty,
                          const QStringList& Tagy, const QStringList& TagyHodnoty);

    // The block's error: "Nastala chyba: " + the message to the log, ChybaMailu set, in the
    // diagnostic mode the block saved as "Skript.txt" in the developer folder (when it is set);
    // Action becomes Abort, so the send ends quietly with its failure.
    void osMailyError(const ora::EDatabaseError& error, ora::ErrorAction& action);

    bool Send(const TTemplateMail& mail) override;

private:
    struct Numbers {
        QString sender;
        QString faculty;
    };
    // The start of a send: the error cleared, the arguments checked (a failure reported).
    std::optional<Numbers> start(const QString& sender, const QString& faculty,
                                 const QString& templateName, const QStringList& tags,
                                 const QStringList& values);
    bool run(const TMailBlock& block, const QString& copyName);
    void fail(const QString& message);
};

// The program's e-mail data module, created at start-up; it lives until the program ends.
inline TMaily* Maily = nullptr;

}  // namespace lumo
