/*
 * Keeps named interface and type records in two vectors, reduces decimal texts to one canonical
 * form, and supplies the steps from which SOAP messages are written and read. On the way out, a
 * text is checked with XmlCanCarry, written by WriteSoapText, and the finished document is turned
 * into bytes by EncodeSoapDocument. On the way in, EnterSoapBody places the reader on the first
 * element of the body and SoapNil tells nil members from filled ones. The registry returned by
 * SoapRegistry is the one piece of shared state; the envelope helpers do not use it.
 */
#include "forms/thesis/_SoapRuntime.h"

#include <QStringEncoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumo {

// --- the registry ----------------------------------------------------------------------------------

namespace {

// A record with a known name is overwritten where it stands, so it keeps its place in the
// registration order that Names reports; a new name goes to the end.
template <class Info>
void Put(std::vector<Info>& into, Info info)
{
    const auto same =
        std::find_if(into.begin(), into.end(), [&](const Info& i) { return i.name == info.name; });
    if (same != into.end())
        *same = std::move(info);
    else
        into.push_back(std::move(info));
}

// The pointer leads into the vector itself. A later registration may move the elements or
// overwrite the one pointed to, and Clear destroys them, so use it at once or copy the record.
template <class Info>
const Info* Find(const std::vector<Info>& in, const QString& name)
{
    const auto it =
        std::find_if(in.begin(), in.end(), [&](const Info& i) { return i.name == name; });
    return it != in.end() ? &*it : nullptr;
}

template <class Info>
QStringList Names(const std::vector<Info>& in)
{
    QStringList names;
    for (const Info& i : in)
        names << i.name;
    return names;
}

}  // namespace

void TSoapRegistry::RegisterInterface(TSoapInterfaceInfo info)
{
    Put(interfaces_, std::move(info));
}

void TSoapRegistry::RegisterType(const QString& name, const QString& xmlNamespace,
                                 const QString& xmlName)
{
    Put(types_, TSoapTypeInfo{name, xmlNamespace, xmlName.isEmpty() ? name : xmlName});
}

const TSoapInterfaceInfo* TSoapRegistry::Interface(const QString& name) const
{
    return Find(interfaces_, name);
}

const TSoapTypeInfo* TSoapRegistry::Type(const QString& name) const { return Find(types_, name); }

// Program names are unique in the registry but XML names need not be: when two types share a
// namespace and XML name, the one registered first is found.
const TSoapTypeInfo* TSoapRegistry::TypeOfXml(const QString& xmlNamespace,
                                              const QString& xmlName) const
{
    const auto it = std::find_if(types_.begin(), types_.end(), [&](const TSoapTypeInfo& t) {
        return t.xmlNamespace == xmlNamespace && t.xmlName == xmlName;
    });
    return it != types_.end() ? &*it : nullptr;
}

QStringList TSoapRegistry::InterfaceNames() const { return Names(interfaces_); }

QStringList TSoapRegistry::TypeNames() const { return Names(types_); }

void TSoapRegistry::Clear()
{
    interfaces_.clear();
    types_.clear();
}

TSoapRegistry& SoapRegistry()
{
    // Built on the first call, so code that registers during static initialisation finds it ready.
    static TSoapRegistry registry;
    return registry;
}

QString SoapActionOf(const TSoapInterfaceInfo& info, const QString& operation)
{
    // QString::replace changes the string it is called on, so the work is done on a copy and the
    // registered action keeps its placeholder for the next operation.
    QString action = info.soapAction;
    return action.replace(QString::fromUtf16(kSoapOperationPlaceholder), operation);
}

// --- XML Schema decimal -------------------------------------------------------------------------

std::optional<TXSDecimal> TXSDecimal::FromText(const QString& text)
{
    // Traced for "-007.50": the sign is noted, the digits split into "007" and "50", the zeros are
    // cut to "7" and "5", and the result is "-7.5".
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    QString whole;
    QString fraction;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        // A second point fails this test and, being no digit either, ends in the refusal below.
        if (c == u'.' && !point) {
            point = true;
        } else if (c >= u'0' && c <= u'9') {
            (point ? fraction : whole) += c;
        } else {
            return std::nullopt;
        }
    }
    // Digits on one side of the point are enough: ".5" becomes "0.5" and "5." becomes "5", while
    // "+" or "." alone is refused.
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    qsizetype lead = 0;
    while (lead < whole.size() && whole[lead] == u'0')
        ++lead;
    whole = whole.mid(lead);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    TXSDecimal d;
    d.text_ = whole.isEmpty() ? u"0"_s : whole;
    if (!fraction.isEmpty())
        d.text_ += u'.' + fraction;
    // Zero never gets a sign, so "-0.00" and "0" both end as "0". Equality compares the texts and
    // depends on this single form.
    if (negative && d.text_ != u"0"_s)
        d.text_.prepend(u'-');
    return d;
}

TXSDecimal TXSDecimal::FromInteger(qint64 value)
{
    TXSDecimal d;
    // The number is already canonical as printed: no leading zeros, no "+", and "0" for zero.
    d.text_ = QString::number(value);
    return d;
}

// --- the envelope ---------------------------------------------------------------------------------

bool XmlCanCarry(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return false;
            // Steps over the low half of the pair just checked; otherwise the next round would
            // refuse it as a lone surrogate.
            ++i;
            continue;
        }
        if (QChar::isLowSurrogate(c) || c == 0xFFFE || c == 0xFFFF)
            return false;
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
    }
    return true;
}

void WriteSoapText(QXmlStreamWriter& writer, const QString& text)
{
    // Marks the start of the run not yet written. For "a", CR, "b" the calls write "a", then the
    // reference &#13;, then "b"; the tail after the last carriage return follows the loop.
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r')
            continue;
        if (i > from)
            writer.writeCharacters(text.mid(from, i - from));
        writer.writeEntityReference(u"#13"_s);
        from = i + 1;
    }
    if (from < text.size())
        writer.writeCharacters(text.mid(from));
}

QByteArray EncodeSoapDocument(const QString& document, const QString& encoding)
{
    // The same flag picks the declared encoding and the way the bytes are made, so the two agree
    // even for an encoding name not known here. The document must come without a declaration of
    // its own, since a second one would make the XML malformed.
    const bool latin1 = encoding.compare(u"ISO-8859-1"_s, Qt::CaseInsensitive) == 0;
    QByteArray bytes = "<?xml version=\"1.0\" encoding=\"";
    bytes += latin1 ? "ISO-8859-1" : "UTF-8";
    bytes += "\"?>\n";
    if (!latin1)
        return bytes + document.toUtf8();
    // Element names and attribute values written here are ASCII; any other character stands in
    // character data, where a reference carries it in any encoding.
    for (const char32_t c : document.toUcs4()) {
        // Latin-1 code points equal their byte values, so U+00E9 is the byte E9, while U+017E
        // becomes &#382;. Going through UCS-4 gives a character beyond U+FFFF one reference
        // instead of two for its surrogates.
        if (c <= 0xFF)
            bytes += static_cast<char>(static_cast<unsigned char>(c));
        else
            bytes += "&#" + QByteArray::number(static_cast<quint32>(c)) + ';';
    }
    return bytes;
}

// On success the reader stands on the start tag of the body's first child, and the caller goes on
// from there. readNextStartElement returns false both at a closing tag and on malformed XML, so
// hasError decides whether the parser's message or the one given here is reported.
bool EnterSoapBody(QXmlStreamReader& reader, QString& error)
{
    const QString envelopeNs = QString::fromUtf16(kSoapEnvelopeNs);
    if (!reader.readNextStartElement() || reader.name() != u"Envelope"_s
        || reader.namespaceUri() != envelopeNs) {
        error = reader.hasError() ? reader.errorString() : u"Dokument není obálka SOAP"_s;
        return false;
    }
    while (reader.readNextStartElement()) {
        if (reader.name() == u"Body"_s && reader.namespaceUri() == envelopeNs) {
            if (reader.readNextStartElement())
                return true;
            error = reader.hasError() ? reader.errorString() : u"Tělo obálky SOAP je prázdné"_s;
            return false;
        }
        // Passes over a whole sibling such as the Header; without this the next call would descend
        // into its children.
        reader.skipCurrentElement();
    }
    error = reader.hasError() ? reader.errorString() : u"Obálka SOAP nemá tělo"_s;
    return false;
}

bool SoapNil(const QXmlStreamReader& reader)
{
    // Looked up by namespace, so the prefix used in the document does not matter. A missing
    // attribute gives an empty value and counts as not nil; "1" is the other spelling of true in
    // XML Schema.
    const QStringView nil = reader.attributes().value(QString::fromUtf16(kXsiNs), u"nil"_s);
    return nil == u"true"_s || nil == u"1"_s;
}

}  // namespace lumo
