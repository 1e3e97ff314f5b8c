/*
 * Turns the request and result structures of a file service into SOAP envelopes and reads them
 * back. Per-type tables list element names with member pointers, and both Writer and Reader walk
 * these tables, so one entry settles a member's name in both directions. Outgoing data passes
 * through Envelope and Writer and is then encoded to bytes; incoming bytes pass through EnterPart
 * to reach the right element and then through Reader. Failures come back as an empty result or
 * false, with the reason in an optional error string. The registration functions describe the
 * service and its type names to a registry.
 */
#include "forms/thesis/_SOAPtav.h"

#include "foundation/signin/_InstallSettings.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cfloat>
#include <cmath>
#include <limits>
#include <tuple>

using namespace Qt::StringLiterals;

namespace lumo {

using namespace thesis;

namespace {

// --- what the types hold ---------------------------------------------------------------------------

template <class Owner, class Member>
struct Field {
    // Written as the element name and compared with incoming element names, so changing it changes
    // the wire format both ways.
    const char16_t* name;
    Member Owner::*member;
    // Takes effect only in a Writer built with maskCredentials, and only for QString members.
    bool credential = false;
};

// Deduces both template arguments from the member pointer, which lets tables mix members of
// different types in one tuple.
template <class Owner, class Member>
constexpr Field<Owner, Member> F(const char16_t* name, Member Owner::*member,
                                 bool credential = false)
{
    return {name, member, credential};
}

// Per type: its registered name, its members in order and, for the messages of an operation, the
// operation's name.
template <class T>
struct Meta;

template <>
struct Meta<message> {
    static constexpr const char16_t* name = u"message";
    // Tuple order is the order of the elements written. Reader matches by name, so it accepts them
    // in any order.
    static auto fields()
    {
        return std::tuple{F(u"msgLevel", &message::msgLevel), F(u"msgCode", &message::msgCode),
                          F(u"msgDesc", &message::msgDesc),
                          F(u"msgTimestamp", &message::msgTimestamp)};
    }
};

template <>
struct Meta<resultHead> {
    static constexpr const char16_t* name = u"resultHead";
    static auto fields()
    {
        return std::tuple{F(u"resultStateCode", &resultHead::resultStateCode),
                          F(u"resultStateDesc", &resultHead::resultStateDesc),
                          F(u"debugMessages", &resultHead::debugMessages)};
    }
};

template <>
struct Meta<createFileInput> {
    static constexpr const char16_t* name = u"createFileInput";
    static constexpr const char16_t* operation = u"createFile";
    static auto fields()
    {
        using I = createFileInput;
        return std::tuple{
            F(u"authString", &I::authString, true), F(u"idPrace", &I::idPrace),
            F(u"typPrace", &I::typPrace),           F(u"cisloOsobyAutora", &I::cisloOsobyAutora),
            F(u"jmenoAutora", &I::jmenoAutora),     F(u"nazevDokumentu", &I::nazevDokumentu),
            F(u"typDokumentu", &I::typDokumentu),   F(u"nazevSouboru", &I::nazevSouboru),
            F(u"mimeType", &I::mimeType),           F(u"binarniData", &I::binarniData)};
    }
};

template <>
struct Meta<updateFileInput> {
    static constexpr const char16_t* name = u"updateFileInput";
    static constexpr const char16_t* operation = u"updateFile";
    static auto fields()
    {
        // Reuses the ten inherited entries, credential flag included, and puts centralniIdSouboru
        // last as the eleventh. This works because a pointer to a base class member can be applied
        // to a derived object, so updateFileInput has to stay derived from createFileInput.
        return std::tuple_cat(
            Meta<createFileInput>::fields(),
            std::tuple{F(u"centralniIdSouboru", &updateFileInput::centralniIdSouboru)});
    }
};

template <>
struct Meta<retrieveFileInput> {
    static constexpr const char16_t* name = u"retrieveFileInput";
    static constexpr const char16_t* operation = u"retrieveFile";
    static auto fields()
    {
        return std::tuple{F(u"authString", &retrieveFileInput::authString, true),
                          F(u"centralniIdSouboru", &retrieveFileInput::centralniIdSouboru)};
    }
};

template <>
struct Meta<deleteFileInput> {
    static constexpr const char16_t* name = u"deleteFileInput";
    static constexpr const char16_t* operation = u"deleteFile";
    static auto fields()
    {
        return std::tuple{F(u"authString", &deleteFileInput::authString, true),
                          F(u"centralniIdSouboru", &deleteFileInput::centralniIdSouboru)};
    }
};

// Shared table for the results, which differ only in type and names. The names are template
// arguments, and a string literal can't be one, so they are passed as the named arrays below.
template <class Result, const char16_t* Name, const char16_t* Operation>
struct ResultMeta {
    static constexpr const char16_t* name = Name;
    static constexpr const char16_t* operation = Operation;
    static auto fields()
    {
        return std::tuple{F(u"resultHead", &Result::resultHead),
                          F(u"resultBody", &Result::resultBody)};
    }
};

constexpr char16_t kCreateFileResult[] = u"createFileResult";
constexpr char16_t kRetrieveFileResult[] = u"retrieveFileResult";
constexpr char16_t kUpdateFileResult[] = u"updateFileResult";
constexpr char16_t kDeleteFileResult[] = u"deleteFileResult";
constexpr char16_t kCreateFile[] = u"createFile";
constexpr char16_t kRetrieveFile[] = u"retrieveFile";
constexpr char16_t kUpdateFile[] = u"updateFile";
constexpr char16_t kDeleteFile[] = u"deleteFile";

// The operation here is the bare name, as for the matching input; Response and ReadSoapResponse
// append "Response" to it.
template <>
struct Meta<createFileResult> : ResultMeta<createFileResult, kCreateFileResult, kCreateFile> {};
template <>
struct Meta<retrieveFileResult>
    : ResultMeta<retrieveFileResult, kRetrieveFileResult, kRetrieveFile> {};
template <>
struct Meta<updateFileResult> : ResultMeta<updateFileResult, kUpdateFileResult, kUpdateFile> {};
template <>
struct Meta<deleteFileResult> : ResultMeta<deleteFileResult, kDeleteFileResult, kDeleteFile> {};

QString Text(const char16_t* s) { return QString::fromUtf16(s); }

// The two-argument arg() replaces both places in one pass, so a "%1" inside the received value is
// left as it is.
QString BadValue(const QString& field, const QString& value)
{
    return u"Položka %1 nemá platnou hodnotu: %2"_s.arg(field, value);
}

// --- writing ---------------------------------------------------------------------------------------

class Writer {
public:
    // Keeps a reference to the stream writer, which must therefore outlive this object.
    Writer(QXmlStreamWriter& w, bool maskCredentials) : w_(w), mask_(maskCredentials) {}

    // Holds the first failure only. Writing goes on after it, and Envelope throws the document
    // away at the end if this is not empty.
    QString error;

    // Writes one structure as an element with its xsi:type, then its members from left to right,
    // as the comma fold guarantees. Nested structures come back here through the write overloads
    // for messages and resultHead.
    template <class T>
    void object(const QString& element, const T& value)
    {
        w_.writeStartElement(element);
        // The prefix sits inside an attribute value, which the stream writer does not translate.
        // It must therefore equal the prefix that Envelope binds to the service namespace.
        typeAttribute(u"NS1:"_s + Text(Meta<T>::name));
        std::apply([&](const auto&... f) { (member(f, value), ...); }, Meta<T>::fields());
        w_.writeEndElement();
    }

private:
    // T is separate from Owner because a table may hold members of a base class, as the one for
    // updateFileInput does.
    template <class Owner, class Member, class T>
    void member(const Field<Owner, Member>& f, const T& value)
    {
        const QString name = Text(f.name);
        if (f.credential && mask_) {
            // The check is made at compile time because the masking code compiles only for
            // strings. A flagged member of another type would fall through and be written
            // unmasked.
            if constexpr (std::is_same_v<Member, QString>) {
                const QString& secret = value.*(f.member);
                // An empty credential stays empty, so the log still shows that none was given.
                write(name, secret.isEmpty() ? secret : Text(kMaskedCredential));
                return;
            }
        }
        write(name, value.*(f.member));
    }

    void typeAttribute(const QString& type) { w_.writeAttribute(Text(kXsiNs), u"type"_s, type); }

    // The stream writer accepts attributes after writeEmptyElement until something else is
    // written, so the attribute must follow directly.
    void nil(const QString& name)
    {
        w_.writeEmptyElement(name);
        w_.writeAttribute(Text(kXsiNs), u"nil"_s, u"true"_s);
    }

    void simple(const QString& name, const QString& xsdType, const QString& text)
    {
        w_.writeStartElement(name);
        typeAttribute(u"xsd:"_s + xsdType);
        WriteSoapText(w_, text);
        w_.writeEndElement();
    }

    // The C++ type of a member alone selects the write overload, and with it the xsd type
    // announced; a new member type needs its own overload here and in Reader.
    void write(const QString& name, const QString& value)
    {
        // A string with a character XML can't hold is left out and recorded as an error, which
        // makes the whole envelope fail.
        if (!XmlCanCarry(value)) {
            if (error.isEmpty())
                error = u"Položka %1 obsahuje znak, který nelze zapsat do XML"_s.arg(name);
            return;
        }
        simple(name, u"string"_s, value);
    }
    // A missing decimal is written as nil, which Reader turns back into an empty optional, so it
    // stays distinct from zero.
    void write(const QString& name, const std::optional<TXSDecimal>& value)
    {
        if (value)
            simple(name, u"decimal"_s, value->Text());
        else
            nil(name);
    }
    void write(const QString& name, float value)
    {
        // XML Schema spells the special values INF, -INF and NaN, so they can't be left to
        // number(). Nine significant digits are enough to get the same float back: 0.1f is written
        // as 0.100000001 and reads as 0.1f again.
        QString text;
        if (std::isnan(value))
            text = u"NaN"_s;
        else if (std::isinf(value))
            text = value < 0 ? u"-INF"_s : u"INF"_s;
        else
            text = QString::number(static_cast<double>(value), 'g', 9);
        simple(name, u"float"_s, text);
    }
    void write(const QString& name, int value) { simple(name, u"int"_s, QString::number(value)); }
    void write(const QString& name, bool value)
    {
        simple(name, u"boolean"_s, value ? u"true"_s : u"false"_s);
    }
    void write(const QString& name, const QByteArray& value)
    {
        // Base64 is pure ASCII, so the Latin-1 conversion loses nothing. An empty array gives an
        // empty element, not a nil one.
        simple(name, u"base64Binary"_s, QString::fromLatin1(value.toBase64()));
    }
    void write(const QString& name, const messages& value)
    {
        w_.writeStartElement(name);
        typeAttribute(u"SOAP-ENC:Array"_s);
        // The size is part of the type text: two entries give NS1:message[2], and an empty list
        // gives NS1:message[0] with no items.
        w_.writeAttribute(Text(kSoapEncodingNs), u"arrayType"_s,
                          u"NS1:message[%1]"_s.arg(value.size()));
        for (const message& m : value)
            object(u"item"_s, m);
        w_.writeEndElement();
    }
    void write(const QString& name, const std::optional<resultHead>& value)
    {
        if (value)
            object(name, *value);
        else
            nil(name);
    }

    QXmlStreamWriter& w_;
    bool mask_;
};

// The envelope with Value as Part inside Element of the service's namespace; the document text, or
// none when a member could not be written.
template <class T>
std::optional<QString> Envelope(const TSoapInterfaceInfo& service, const QString& element,
                                const QString& part, const T& value, bool maskCredentials,
                                QString* error)
{
    QString doc;
    QXmlStreamWriter w(&doc);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    const QString serviceNs =
        service.xmlNamespace.isEmpty() ? Text(kThesisFileDefaultNamespace) : service.xmlNamespace;
    // Namespaces written before the first start element are declared on that element, here
    // Envelope. The xsd prefix has to be declared by hand, since it occurs only inside attribute
    // values, where the stream writer doesn't notice its use.
    w.writeNamespace(Text(kSoapEnvelopeNs), u"SOAP-ENV"_s);
    w.writeNamespace(Text(kSoapEncodingNs), u"SOAP-ENC"_s);
    w.writeNamespace(Text(kXsdNs), u"xsd"_s);
    w.writeNamespace(Text(kXsiNs), u"xsi"_s);
    w.writeNamespace(serviceNs, Text(kSoapServicePrefix));
    // There is no writeStartDocument call, so the text built here carries no XML declaration.
    w.writeStartElement(Text(kSoapEnvelopeNs), u"Envelope"_s);
    w.writeStartElement(Text(kSoapEnvelopeNs), u"Body"_s);
    w.writeAttribute(Text(kSoapEnvelopeNs), u"encodingStyle"_s, Text(kSoapEncodingNs));
    w.writeStartElement(serviceNs, element);
    Writer writer(w, maskCredentials);
    writer.object(part, value);
    // Closes the elements still open: the operation, Body and Envelope.
    w.writeEndDocument();
    // Checked only after the whole value is written, because Writer records an error without
    // stopping.
    if (!writer.error.isEmpty()) {
        if (error)
            *error = writer.error;
        return std::nullopt;
    }
    // Clears text left over from an earlier call, so an empty error goes with success.
    if (error)
        error->clear();
    return doc.trimmed();
}

// An empty array means a member could not be written, and error then names it.
template <class Input>
QByteArray Request(const TSoapInterfaceInfo& service, const Input& input, QString* error)
{
    const std::optional<QString> doc =
        Envelope(service, Text(Meta<Input>::operation), u"input"_s, input, false, error);
    return doc ? EncodeSoapDocument(*doc, service.encoding) : QByteArray();
}

// Same document as the request but with credentials masked, and returned as text without encoding.
// The other members appear in full, binarniData included. A value that can't be written gives an
// empty string without a reason, as no error pointer is passed on.
template <class Input>
QString RequestForLog(const TSoapInterfaceInfo& service, const Input& input)
{
    return Envelope(service, Text(Meta<Input>::operation), u"input"_s, input, true, nullptr)
        .value_or(QString());
}

// The wrapper element is the operation name plus a suffix, such as createFileResponse, with the
// result inside it as "return".
template <class Result>
QByteArray Response(const TSoapInterfaceInfo& service, const Result& result, QString* error)
{
    const std::optional<QString> doc = Envelope(
        service, Text(Meta<Result>::operation) + u"Response"_s, u"return"_s, result, false, error);
    return doc ? EncodeSoapDocument(*doc, service.encoding) : QByteArray();
}

// --- reading ---------------------------------------------------------------------------------------

class Reader {
public:
    // The stream must already stand on the start element whose members are to be read.
    explicit Reader(QXmlStreamReader& r) : r_(r) {}

    QString error;

    // Reads the members of the current element into Value (every member first set to its default).
    template <class T>
    bool object(T& value)
    {
        value = T{};
        const auto fields = Meta<T>::fields();
        // Returns false both at the end of the parent element and on a parse error; the failed()
        // call after the loop tells the two apart.
        while (r_.readNextStartElement()) {
            bool known = false;
            bool ok = true;
            // Tests the table entries in turn and reads into the first match; known stops further
            // tests, since reading moves the stream. Only local names are compared, not
            // namespaces. A repeated element overwrites the earlier value, and an absent one
            // leaves the default.
            std::apply(
                [&](const auto&... f) {
                    ((!known && r_.name() == Text(f.name)
                          ? (known = true, ok = read(Text(f.name), value.*(f.member)))
                          : false),
                     ...);
                },
                fields);
            // Unknown elements are passed over with all their children, so additions by the other
            // side don't break reading.
            if (!known)
                r_.skipCurrentElement();
            if (!ok)
                return false;
        }
        return !failed();
    }

    // Takes over the stream's own error unless a more specific one, such as a bad value, is
    // already recorded. Once set, the error stays.
    bool failed()
    {
        if (r_.hasError() && error.isEmpty())
            error = r_.errorString();
        return !error.isEmpty();
    }

private:
    // The element's text; none for a nil element (passed over).
    std::optional<QString> text()
    {
        // An empty optional means either nil or a failure, so callers must ask failed() before
        // treating it as nil.
        if (SoapNil(r_)) {
            r_.skipCurrentElement();
            return std::nullopt;
        }
        // Raises a stream error if the element has child elements, so structured content in a
        // simple member fails the read.
        QString t = r_.readElementText();
        if (failed())
            return std::nullopt;
        return t;
    }

    bool bad(const QString& name, const QString& value)
    {
        error = BadValue(name, value);
        return false;
    }

    // Strings are kept with their surrounding spaces, unlike numbers and booleans. A nil string
    // becomes an empty one, so that difference is lost.
    bool read(const QString&, QString& into)
    {
        into = text().value_or(QString());
        return !failed();
    }
    bool read(const QString& name, std::optional<TXSDecimal>& into)
    {
        const std::optional<QString> t = text();
        into.reset();
        if (!t)
            return !failed();
        into = TXSDecimal::FromText(t->trimmed());
        return into ? true : bad(name, *t);
    }
    bool read(const QString& name, float& into)
    {
        const std::optional<QString> t = text();
        // Nil is accepted and reads as 0.
        into = 0;
        if (!t)
            return !failed();
        const QString v = t->trimmed();
        if (v == u"INF"_s) {
            into = std::numeric_limits<float>::infinity();
        } else if (v == u"-INF"_s) {
            into = -std::numeric_limits<float>::infinity();
        } else if (v == u"NaN"_s) {
            into = std::numeric_limits<float>::quiet_NaN();
        } else {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (!ok || !std::isfinite(d) || std::fabs(d) > FLT_MAX)
                return bad(name, *t);
            into = static_cast<float>(d);
        }
        return true;
    }
    bool read(const QString& name, int& into)
    {
        const std::optional<QString> t = text();
        into = 0;
        if (!t)
            return !failed();
        bool ok = false;
        // toInt also fails on overflow, so 2147483648 is reported as a bad value and not wrapped.
        into = t->trimmed().toInt(&ok);
        return ok ? true : bad(name, *t);
    }
    bool read(const QString& name, bool& into)
    {
        const std::optional<QString> t = text();
        into = false;
        if (!t)
            return !failed();
        const QString v = t->trimmed();
        // Accepts the four XML Schema forms, case-sensitively: "TRUE" is an error.
        if (v == u"true"_s || v == u"1"_s)
            into = true;
        else if (v != u"false"_s && v != u"0"_s)
            return bad(name, *t);
        return true;
    }
    bool read(const QString& name, QByteArray& into)
    {
        const std::optional<QString> t = text();
        into.clear();
        if (!t)
            return !failed();
        // A character outside Latin-1 turns into a question mark, which is not in the base64
        // alphabet, so the decoder below still refuses it.
        QByteArray base64 = t->toLatin1();
        // Senders may wrap base64 over several lines, and the strict decoding option would abort
        // on the whitespace.
        base64.replace(' ', "").replace('\n', "").replace('\r', "").replace('\t', "");
        auto decoded =
            QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return bad(name, *t);
        into = std::move(*decoded);
        return true;
    }
    bool read(const QString&, messages& into)
    {
        into.clear();
        if (SoapNil(r_)) {
            r_.skipCurrentElement();
            return !failed();
        }
        // Each child counts as one message whatever its name, and the size announced in arrayType
        // is not compared with the number found.
        while (r_.readNextStartElement()) {
            message m;
            if (!object(m))
                return false;
            into.push_back(std::move(m));
        }
        return !failed();
    }
    bool read(const QString&, std::optional<resultHead>& into)
    {
        into.reset();
        if (SoapNil(r_)) {
            r_.skipCurrentElement();
            return !failed();
        }
        // Creates the value in place and fills it. If reading fails midway, the optional stays set
        // with what was read so far.
        return object(into.emplace());
    }

    QXmlStreamReader& r_;
};

// Always returns false, so callers can report and leave in one statement. The error pointer may be
// null.
bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Moves to the part inside the operation's element (Element) of the body.
bool EnterPart(QXmlStreamReader& r, const QString& element, QString* error)
{
    QString why;
    if (!EnterSoapBody(r, why))
        return Fail(error, why);
    // Tested before the element name, so a fault reports the service's own code and text and not a
    // mismatch of names. Children other than those two, such as detail, are skipped.
    if (r.name() == u"Fault"_s && r.namespaceUri() == Text(kSoapEnvelopeNs)) {
        QString code;
        QString text;
        while (r.readNextStartElement()) {
            if (r.name() == u"faultcode"_s)
                code = r.readElementText();
            else if (r.name() == u"faultstring"_s)
                text = r.readElementText();
            else
                r.skipCurrentElement();
        }
        return Fail(error, u"Služba ohlásila chybu (SOAP Fault) %1: %2"_s.arg(code, text));
    }
    // Compares the local name only; a different namespace on the operation element is not an
    // error.
    if (r.name() != element)
        return Fail(error, u"Obálka SOAP obsahuje %1 místo %2"_s.arg(r.name(), element));
    // Enters the first child whatever it is called, so "input" and "return" are not checked. No
    // child means either damaged XML or an empty operation element, and the message tells which.
    if (!r.readNextStartElement())
        return Fail(error, r.hasError() ? r.errorString()
                                        : u"Obálka SOAP neobsahuje data %1"_s.arg(element));
    return true;
}

template <class T>
bool ReadPart(const QByteArray& xml, const QString& element, T& value, QString* error)
{
    QXmlStreamReader r(xml);
    // If this fails, value is untouched. A failure in Reader below may leave it partly filled, so
    // use it only when the result is true.
    if (!EnterPart(r, element, error))
        return false;
    Reader reader(r);
    // Reading stops at the end of the part, so the rest of the envelope is not parsed.
    if (!reader.object(value))
        return Fail(error, reader.error);
    if (error)
        error->clear();
    return true;
}

}  // namespace

// --- registration ----------------------------------------------------------------------------------

QStringList ThesisFileTypeNames()
{
    // Includes messages, which has no table of its own because Writer and Reader handle it as an
    // array.
    return {u"message"_s,          u"messages"_s,         u"resultHead"_s,
            u"createFileInput"_s,  u"updateFileInput"_s,  u"retrieveFileInput"_s,
            u"deleteFileInput"_s,  u"createFileResult"_s, u"retrieveFileResult"_s,
            u"updateFileResult"_s, u"deleteFileResult"_s};
}

TSoapInterfaceInfo ThesisFileServiceInfo(const QString& address, const QString& xmlNamespace)
{
    QString base = address.trimmed();
    // Removes every trailing slash, so the SOAP action comes out the same whether or not the
    // configured address ends in one.
    while (base.endsWith(u'/'))
        base.chop(1);
    TSoapInterfaceInfo info;
    info.name = Text(kThesisFileServiceName);
    // A namespace of spaces counts as missing too. Envelope has its own fallback, for descriptions
    // that were not built here.
    info.xmlNamespace = xmlNamespace.trimmed().isEmpty() ? Text(kThesisFileDefaultNamespace)
                                                         : xmlNamespace.trimmed();
    info.encoding = Text(kThesisFileEncoding);
    info.soapAction = base + Text(kThesisFileSoapAction);
    info.operations = kThesisFileOperations;
    return info;
}

void RegisterThesisFileService(TSoapRegistry& registry, const QString& address,
                               const QString& xmlNamespace)
{
    const TSoapInterfaceInfo info = ThesisFileServiceInfo(address, xmlNamespace);
    // Types are registered under the namespace after trimming and defaulting, not under the raw
    // argument, so they match the interface.
    const QString ns = info.xmlNamespace;
    registry.RegisterInterface(info);
    for (const QString& name : ThesisFileTypeNames())
        registry.RegisterType(name, ns);
}

void RegisterThesisFileService()
{
    RegisterThesisFileService(SoapRegistry(), ThesisFileServiceAddress, ThesisFileServiceNamespace);
}

// --- the messages ----------------------------------------------------------------------------------

QByteArray SoapRequest(const TSoapInterfaceInfo& service, const createFileInput& input,
                       QString* error)
{
    // The input's type selects the operation through its table, so the public overloads differ
    // only in signature and the templates stay private to this unit.
    return Request(service, input, error);
}
QByteArray SoapRequest(const TSoapInterfaceInfo& service, const retrieveFileInput& input,
                       QString* error)
{
    return Request(service, input, error);
}
QByteArray SoapRequest(const TSoapInterfaceInfo& service, const updateFileInput& input,
                       QString* error)
{
    return Request(service, input, error);
}
QByteArray SoapRequest(const TSoapInterfaceInfo& service, const deleteFileInput& input,
                       QString* error)
{
    return Request(service, input, error);
}

QString SoapRequestForLog(const TSoapInterfaceInfo& service, const createFileInput& input)
{
    return RequestForLog(service, input);
}
QString SoapRequestForLog(const TSoapInterfaceInfo& service, const retrieveFileInput& input)
{
    return RequestForLog(service, input);
}
QString SoapRequestForLog(const TSoapInterfaceInfo& service, const updateFileInput& input)
{
    return RequestForLog(service, input);
}
QString SoapRequestForLog(const TSoapInterfaceInfo& service, const deleteFileInput& input)
{
    return RequestForLog(service, input);
}

// The caller picks the type beforehand, and it must fit the message: reading a deleteFile envelope
// into createFileInput fails on the element name.
bool ReadSoapRequest(const QByteArray& xml, createFileInput& input, QString* error)
{
    return ReadPart(xml, Text(Meta<createFileInput>::operation), input, error);
}
bool ReadSoapRequest(const QByteArray& xml, retrieveFileInput& input, QString* error)
{
    return ReadPart(xml, Text(Meta<retrieveFileInput>::operation), input, error);
}
bool ReadSoapRequest(const QByteArray& xml, updateFileInput& input, QString* error)
{
    return ReadPart(xml, Text(Meta<updateFileInput>::operation), input, error);
}
bool ReadSoapRequest(const QByteArray& xml, deleteFileInput& input, QString* error)
{
    return ReadPart(xml, Text(Meta<deleteFileInput>::operation), input, error);
}

QByteArray SoapResponse(const TSoapInterfaceInfo& service, const createFileResult& result,
                        QString* error)
{
    // As with requests, an empty array signals failure, and error holds the reason.
    return Response(service, result, error);
}
QByteArray SoapResponse(const TSoapInterfaceInfo& service, const retrieveFileResult& result,
                        QString* error)
{
    return Response(service, result, error);
}
QByteArray SoapResponse(const TSoapInterfaceInfo& service, const updateFileResult& result,
                        QString* error)
{
    return Response(service, result, error);
}
QByteArray SoapResponse(const TSoapInterfaceInfo& service, const deleteFileResult& result,
                        QString* error)
{
    return Response(service, result, error);
}

// True means only that the envelope was read; the outcome reported by the service is in
// resultHead, which is empty if it was nil or absent. A SOAP fault returns false and leaves result
// unchanged.
bool ReadSoapResponse(const QByteArray& xml, createFileResult& result, QString* error)
{
    return ReadPart(xml, Text(Meta<createFileResult>::operation) + u"Response"_s, result, error);
}
bool ReadSoapResponse(const QByteArray& xml, retrieveFileResult& result, QString* error)
{
    return ReadPart(xml, Text(Meta<retrieveFileResult>::operation) + u"Response"_s, result, error);
}
bool ReadSoapResponse(const QByteArray& xml, updateFileResult& result, QString* error)
{
    return ReadPart(xml, Text(Meta<updateFileResult>::operation) + u"Response"_s, result, error);
}
bool ReadSoapResponse(const QByteArray& xml, deleteFileResult& result, QString* error)
{
    return ReadPart(xml, Text(Meta<deleteFileResult>::operation) + u"Response"_s, result, error);
}

}  // namespace lumo
