/*
 * Turns a template name, its tag values and a recipient list into one PL/SQL block and executes it
 * on the session's query. The tag builders and AddPersonRecipient fill a TTemplateMail; Send
 * unpacks it into SendMailNG, which passes start, MailBlockNG and run in that order. A block
 * travels as text lines plus named binds, and run matches the two by name. The two send paths
 * share osMaily and ChybaMailu, so one send has to finish before the next begins: start resets
 * both, fail raises the flag, and run returns its opposite.
 */
#include "worker/mail/_Mailovani.h"

#include "foundation/messages/_Message.h"
#include "foundation/session/_InitSession.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumo {

// --- the templates -------------------------------------------------------------------------------

TMailTags CheckResultTags(const QString& den, const QString& errText, const QString& errAtext,
                          const QString& kdoToByl)
{
    // Each add extends both lists by one, so they stay equally long, which start demands before it
    // lets a mail through.
    TMailTags t;
    t.add(u"<den>"_s, den);
    t.add(u"<err_text>"_s, errText);
    t.add(u"<err_atext>"_s, errAtext);
    t.add(u"<kdotobyl>"_s, kdoToByl);
    return t;
}

namespace {

// One builder serves both removal mails, so their common tags can't drift apart. The teacher flag
// only inserts the student's description after the term type; a change to any other tag reaches
// both mails.
TMailTags termRemovalTags(const TTermRemovalValues& v, bool teacher)
{
    TMailTags t;
    t.add(u"<id_termin>"_s, v.idTermin);
    t.add(u"<err_text>"_s, v.errText);
    t.add(u"<err_atext>"_s, v.errAtext);
    t.add(u"<typ_termin>"_s, v.typTermin);
    if (teacher)
        t.add(u"<student_text>"_s, v.studentText);
    t.add(u"<predfronta>"_s, v.predfronta);
    t.add(u"<apredfronta>"_s, v.apredfronta);
    return t;
}

}  // namespace

TMailTags TermRemovalStudentTags(const TTermRemovalValues& v) { return termRemovalTags(v, false); }

TMailTags TermRemovalTeacherTags(const TTermRemovalValues& v) { return termRemovalTags(v, true); }

TMailTags QueueMoveTags(const TQueueMoveValues& v)
{
    TMailTags t;
    t.add(u"<trm>"_s, v.trm);
    t.add(u"<kod_predmetu>"_s, v.kodPredmetu);
    t.add(u"<typ_predmetu>"_s, v.typPredmetu);
    t.add(u"<nazev_predmetu>"_s, v.nazevPredmetu);
    t.add(u"<anazev_predmetu>"_s, v.anazevPredmetu);
    t.add(u"<atyp_predmetu>"_s, v.atypPredmetu);
    t.add(u"<skr>"_s, v.skr);
    t.add(u"<sem>"_s, v.sem);
    t.add(u"<asem>"_s, v.asem);
    t.add(u"<pomocna>"_s, v.pomocna);
    t.add(u"<apomocna>"_s, v.apomocna);
    t.add(u"<radna>"_s, v.radna);
    t.add(u"<aradna>"_s, v.aradna);
    return t;
}

void AddPersonRecipient(TTemplateMail& mail, const QString& personId,
                        const std::optional<QString>& studyId)
{
    // Addresses are parallel to the person ids: pad them first, so that this person's empty line
    // is its own.
    while (mail.emails.size() < mail.personIds.size())
        mail.emails << QString();
    mail.personIds << personId;
    mail.emails << QString();
    // The study list comes into being with the first study id. Without one it stays absent, and
    // MailBlockNG then writes no entries for it.
    if (studyId) {
        if (!mail.studyIds)
            mail.studyIds.emplace();
        mail.studyIds->append(*studyId);
    }
}

// --- the block -----------------------------------------------------------------------------------

namespace {

// Both loops at the head of MailBlockNG walk this list, so a recipient list added here is declared
// and initialised together. The order here is not the argument order of the package call, which is
// spelled out separately there.
const QStringList& recipientLists()
{
    static const QStringList lists = {u"p_prijemci_mail"_s,   u"p_prijemci_oident"_s,
                                      u"p_prijemci_sident"_s, u"p_prijemci_uident"_s,
                                      u"p_prijemci_uwebid"_s, u"p_prijemci_ucit"_s};
    return lists;
}

// Appends bind Name (with Value) and returns its placeholder in the block.
class BlockWriter {
public:
    // Keeps a reference, so the block must outlive its writer.
    explicit BlockWriter(TMailBlock& block) : b_(block) {}
    // The name is stored without the colon and returned with it. Names must be unique within a
    // block, because run sets each value through its name.
    QString bind(const QString& name, const QString& value)
    {
        b_.binds.push_back({name, value});
        return u':' + name;
    }
    void line(const QString& text) { b_.lines << text; }

    void tags(const TMailTags& tags)
    {
        // Tags are numbered from 1, so the second pair binds :TAG2 and :HODNOTA2. Tag and value
        // are appended in step because the package receives them as two parallel lists; a missing
        // value would be bound as an empty text.
        for (qsizetype i = 0; i < tags.tags.size(); ++i) {
            const QString n = QString::number(i + 1);
            line(u"  p_tagy(p_tagy.Count+1) := "_s + bind(u"TAG"_s + n, tags.tags[i]) + u';');
            line(u"  p_tagy_hodnoty(p_tagy_hodnoty.Count+1) := "_s
                 + bind(u"HODNOTA"_s + n, tags.values.value(i)) + u';');
        }
    }

    // "  List(k) := :PrefixK;" for every entry.
    void assign(const QString& list, const QString& prefix, qsizetype k, const QString& value)
    {
        // Qt lists count from 0 and PL/SQL collections from 1, so k = 0 with list p_prijemci_mail
        // and prefix MAIL yields "p_prijemci_mail(1) := :MAIL1;".
        const QString n = QString::number(k + 1);
        line(u"  "_s + list + u'(' + n + u") := "_s + bind(prefix + n, value) + u';');
    }

private:
    TMailBlock& b_;
};

}  // namespace

std::optional<QString> MailNumberArgument(const QString& value)
{
    // The result is pasted into the block's text instead of being bound, so the pattern admits
    // nothing but digits and a leading minus. Eighteen digits still fit a signed 64-bit number. "
    // 12 " gives "12", blanks alone give "-1", and "1.5" or "+3" gives nullopt.
    static const QRegularExpression number(u"^-?[0-9]{1,18}$"_s);
    const QString v = value.trimmed();
    if (v.isEmpty())
        return u"-1"_s;
    if (!number.match(v).hasMatch())
        return std::nullopt;
    return v;
}

TMailBlock MailBlockNG(const TTemplateMail& mail, const QString& sender, const QString& faculty,
                       const QString& login)
{
    TMailBlock block;
    BlockWriter w(block);
    w.line(u"DECLARE"_s);
    w.line(u"  p_tagy pkg_mailovani2.t_tagy;"_s);
    w.line(u"  p_tagy_hodnoty pkg_mailovani2.t_tagy_hodnoty;"_s);
    for (const QString& l : recipientLists())
        w.line(u"  "_s + l + u" t_string_exp;"_s);
    w.line(u"BEGIN"_s);
    // A PL/SQL collection is null until its constructor has run, and extend on a null one raises
    // an error. All six are constructed, even those that stay empty, because the call names them
    // all.
    for (const QString& l : recipientLists())
        w.line(u"  "_s + l + u" := t_string_exp();"_s);
    w.line(QString());

    w.tags(mail.tags);
    w.line(QString());

    // The number of person ids alone sets the size of both lists, and extend must come before the
    // assignments to those elements. With two ids and one address, MAIL2 is bound to an empty
    // text; addresses beyond the last id are not written.
    const QString n = QString::number(mail.personIds.size());
    w.line(u"  p_prijemci_mail.extend("_s + n + u");"_s);
    w.line(u"  p_prijemci_oident.extend("_s + n + u");"_s);
    for (qsizetype k = 0; k < mail.personIds.size(); ++k) {
        w.assign(u"p_prijemci_mail"_s, u"MAIL"_s, k, mail.emails.value(k));
        w.assign(u"p_prijemci_oident"_s, u"OIDENT"_s, k, mail.personIds[k]);
    }

    // The values members are references into mail, so nothing is copied. Each prefix must differ
    // from the others and from MAIL and OIDENT, or two lists would produce the same bind name.
    const struct {
        const std::optional<QStringList>& values;
        QString list;
        QString prefix;
    } optionalLists[] = {
        {mail.studyIds, u"p_prijemci_sident"_s, u"SIDENT"_s},
        {mail.userIds, u"p_prijemci_uident"_s, u"UIDENT"_s},
        {mail.webIds, u"p_prijemci_uwebid"_s, u"UWEBID"_s},
        {mail.teacherCodes, u"p_prijemci_ucit"_s, u"UCIT"_s},
    };
    for (const auto& o : optionalLists) {
        // A skipped list still reaches the package as the empty collection constructed above.
        if (!o.values || o.values->isEmpty())
            continue;
        w.line(QString());
        w.line(u"  "_s + o.list + u".extend("_s + QString::number(o.values->size()) + u");"_s);
        for (qsizetype k = 0; k < o.values->size(); ++k)
            w.assign(o.list, o.prefix, k, o.values->at(k));
    }

    w.line(QString());
    // The arguments are positional: the web ids stand before the user ids here, unlike in
    // recipientLists. C++ doesn't fix the order in which the bind calls in this expression run, so
    // the order of block.binds may vary; that has no effect, since run looks binds up by name.
    w.line(u"  pkg_mailovani2.odesliMailSablonuPrijemcum("_s + sender + u','
           + w.bind(u"OD_EMAIL"_s, mail.senderEmail) + u','
           + u" p_prijemci_oident, p_prijemci_mail, p_prijemci_sident, p_prijemci_uwebid,"_s
           + u" p_prijemci_uident, "_s + faculty + u',' + w.bind(u"APLIKACE"_s, mail.application)
           + u',' + w.bind(u"SABLONA"_s, mail.templateName) + u",p_tagy,"_s
           + u" p_tagy_hodnoty, 3, NULL, NULL, NULL, "_s + w.bind(u"LOGIN"_s, login) + u','
           + u" p_prijemci_ucit, NULL, 'prijemce');"_s);
    w.line(u"END;"_s);
    return block;
}

TMailBlock MailBlockKopie(const QString& sender, const QString& faculty, const QString& application,
                          const QString& templateName, const QString& personId,
                          const QString& email, const QString& studyId, const TMailTags& tags,
                          const QString& login)
{
    TMailBlock block;
    BlockWriter w(block);
    w.line(u"DECLARE"_s);
    w.line(u"  p_tagy pkg_mailovani2.t_tagy;"_s);
    w.line(u"  p_tagy_hodnoty pkg_mailovani2.t_tagy_hodnoty;"_s);
    w.line(u"BEGIN"_s);
    w.tags(tags);
    // The single recipient is passed as plain bound values, so no recipient collections are
    // declared and the bind names carry no number. Sender and faculty are again pasted as text and
    // must come from MailNumberArgument.
    w.line(u"pkg_mailovani2.OdesliMailSablonuPrijemci("_s + sender + u", NULL, "_s
           + w.bind(u"OIDENT"_s, personId) + u',' + w.bind(u"MAIL"_s, email) + u','
           + w.bind(u"SIDENT"_s, studyId) + u", NULL, NULL, "_s + faculty + u','
           + w.bind(u"APLIKACE"_s, application) + u',' + w.bind(u"SABLONA"_s, templateName)
           + u", p_tagy, p_tagy_hodnoty, 3, '', 'KOPIE: ', NULL, "_s + w.bind(u"LOGIN"_s, login)
           + u");"_s);
    w.line(u"END;"_s);
    return block;
}

QString MailCopyFileName(const QString& prefix, const QString& application,
                         const QString& templateName, const QString& faculty)
{
    QString name = prefix + u'_' + application + u'_' + templateName + u'_' + faculty;
    // Only ASCII letters and digits pass, so "č", blanks and path separators each become "_".
    // Prefix "mail", application "lumo", template "frontapresun" and faculty "-1" give
    // "mail_lumo_frontapresun_-1.txt".
    for (QChar& c : name) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')
                           || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u'.';
        if (!plain)
            c = u'_';
    }
    return name + u".txt"_s;
}

// --- the data module -----------------------------------------------------------------------------

namespace {

// Texts longer than a VARCHAR2 bind of the copy's script may be are declared CLOB there.
constexpr qsizetype kLongText = 4000;

// The developer copy of the block with its values, in the developer folder; failures are ignored.
void saveCopy(TOraQuery& query, const QString& fileName)
{
    if (DeveloperFolder.isEmpty())
        return;
    QStringList script = StatementScript(query);
    // A slash on its own line makes SQL*Plus execute the PL/SQL block before it.
    script << u"/"_s;
    // Folder and file name are joined as they are, so DeveloperFolder has to end with its own
    // separator.
    SaveScriptFile(DeveloperFolder + fileName, script);
}

}  // namespace

TMaily::TMaily(ora::TOraSession* session) : osMaily(session) { Maily = this; }

TMaily::~TMaily()
{
    // Clears the global pointer only if it still names this object, so that destroying an older
    // instance leaves a newer one registered.
    if (Maily == this)
        Maily = nullptr;
}

// Message and flag belong together: run derives its result from the flag alone, so a failure that
// skipped this method would count as a sent mail.
void TMaily::fail(const QString& message)
{
    ShowMessageBox(QString::fromUtf16(kMailErrorPrefix) + message);
    ChybaMailu = true;
}

void TMaily::osMailyError(const ora::EDatabaseError& error, ora::ErrorAction& action)
{
    fail(error.message());
    // The copy is made from osMaily itself, so it must be taken while the failed block and its
    // values are still loaded there.
    if (DebugMode)
        saveCopy(osMaily, QString::fromUtf16(kMailScriptFile));
    action = ora::ErrorAction::Abort;
}

std::optional<TMaily::Numbers> TMaily::start(const QString& sender, const QString& faculty,
                                             const QString& templateName, const QStringList& tags,
                                             const QStringList& values)
{
    // Must come first: a flag left from an earlier failed mail would make run report this one as
    // failed too.
    ChybaMailu = false;
    osMaily.SQL().clear();
    const std::optional<QString> s = MailNumberArgument(sender);
    const std::optional<QString> f = MailNumberArgument(faculty);
    if (!s || !f) {
        // Names the value that was refused; when both are bad, it is the sender.
        fail(QString::fromUtf16(kMailBadNumber) + (s ? faculty : sender));
        return std::nullopt;
    }
    // Checked before any block is built, because the writer goes by the number of tags: surplus
    // values would be dropped and missing ones sent empty.
    if (tags.size() != values.size()) {
        fail(QString::fromUtf16(kMailTagsMismatch) + templateName);
        return std::nullopt;
    }
    return Numbers{*s, *f};
}

bool TMaily::run(const TMailBlock& block, const QString& copyName)
{
    osMaily.Close();
    osMaily.SetSQLText(block.lines.join(u'\n'));
    for (const TMailBind& b : block.binds) {
        ora::TOraParam& p = osMaily.ParamByName(b.name);
        // The length is counted in UTF-16 units: 4000 still goes as a string, 4001 as a CLOB.
        p.SetDataType(b.value.size() > kLongText ? ora::DataType::Clob : ora::DataType::String);
        // An empty value still gets size 1, so no bind is declared with a length of zero.
        p.SetSize(static_cast<int>(std::max<qsizetype>(b.value.size(), 1)));
        p.SetAsString(b.value);
    }
    // Written before the block executes, so the copy is there even when the execution fails.
    if (IsDeveloperLogin())
        saveCopy(osMaily, copyName);
    try {
        osMaily.Execute();
    } catch (const ora::EDatabaseError& e) {
        // Reported and ended quietly: the caller learns it from the result.
        ora::ErrorAction action = ora::ErrorAction::Fail;
        // The action set by the handler is not read again here; the flag it raises through fail
        // turns the result below into false.
        osMailyError(e, action);
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromUtf8(e.what()));
        throw;
    }
    return !ChybaMailu;
}

bool TMaily::SendMailNG(const QString& OdKoho, const QString& OdKohoEmail, const QString& Fakulta,
                        const QString& Aplikace, const QString& Mail,
                        const QStringList& KomuOidenty, const QStringList& KomuEmaily,
                        const QStringList* KomuSidenty, const QStringList* KomuUidenty,
                        const QStringList* KomuUWebid, const QStringList* KomuUcity,
                        const QStringList& Tagy, const QStringList& TagyHodnoty, bool /*Odpoved*/)
{
    const std::optional<Numbers> numbers = start(OdKoho, Fakulta, Mail, Tagy, TagyHodnoty);
    if (!numbers)
        return false;

    // Sender and faculty stay unset in this mail, since MailBlockNG takes the checked numbers as
    // separate arguments.
    TTemplateMail mail;
    mail.senderEmail = OdKohoEmail;
    mail.application = Aplikace;
    mail.templateName = Mail;
    mail.personIds = KomuOidenty;
    mail.emails = KomuEmaily;
    // A null pointer becomes an absent list. An empty list stays present, but MailBlockNG treats
    // both alike.
    auto optionalList = [](const QStringList* l) {
        return l ? std::optional<QStringList>(*l) : std::nullopt;
    };
    mail.studyIds = optionalList(KomuSidenty);
    mail.userIds = optionalList(KomuUidenty);
    mail.webIds = optionalList(KomuUWebid);
    mail.teacherCodes = optionalList(KomuUcity);
    mail.tags.tags = Tagy;
    mail.tags.values = TagyHodnoty;

    // The file name uses the checked faculty, so an empty one appears as "-1".
    return run(MailBlockNG(mail, numbers->sender, numbers->faculty, LoginUser),
               MailCopyFileName(u"mail"_s, Aplikace, Mail, numbers->faculty));
}

bool TMaily::SendMailNG_Kopie(const QString& OdKoho, const QString& Fakulta,
                              const QString& Aplikace, const QString& Mail,
                              const QString& KomuOidenty, const QString& KomuEmaily,
                              const QString& KomuSidenty, const QStringList& Tagy,
                              const QStringList& TagyHodnoty)
{
    // Same checks as in SendMailNG, so a refused number or a tag mismatch ends the copy before
    // osMaily gets a new text.
    const std::optional<Numbers> numbers = start(OdKoho, Fakulta, Mail, Tagy, TagyHodnoty);
    if (!numbers)
        return false;
    const TMailTags tags{Tagy, TagyHodnoty};
    return run(MailBlockKopie(numbers->sender, numbers->faculty, Aplikace, Mail, KomuOidenty,
                              KomuEmaily, KomuSidenty, tags, LoginUser),
               MailCopyFileName(u"mailKopie"_s, Aplikace, Mail, numbers->faculty));
}

bool TMaily::Send(const TTemplateMail& mail)
{
    // The pointers refer to lists inside mail, which the caller keeps alive for the whole call;
    // SendMailNG copies them into its own mail.
    auto list = [](const std::optional<QStringList>& l) { return l ? &*l : nullptr; };
    return SendMailNG(mail.sender, mail.senderEmail, mail.faculty, mail.application,
                      mail.templateName, mail.personIds, mail.emails, list(mail.studyIds),
                      list(mail.userIds), list(mail.webIds), list(mail.teacherCodes),
                      mail.tags.tags, mail.tags.values);
}

}  // namespace lumo
