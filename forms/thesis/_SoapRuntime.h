#pragma once
// The small SOAP runtime the program's web-service declarations register with: the registry of
// invokable interfaces and remotable types, the XML Schema decimal, and the pieces of a SOAP 1.1
// envelope (rpc style, SOAP encoding) that the declarations write and read. It sends nothing: the
// program has no transport, and nothing in it calls a service.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QXmlStreamReader;
class QXmlStreamWriter;

namespace lumo {

// --- the registry ----------------------------------------------------------------------------------

// The placeholder of a SOAP action that stands for the name of the called operation.
inline constexpr char16_t kSoapOperationPlaceholder[] = u"%operationName%";

struct TSoapInterfaceInfo {
    QString name;
    QString xmlNamespace;
    QString encoding;    // the character encoding of the messages ("ISO-8859-1", "UTF-8")
    QString soapAction;  // the default SOAP action, with %operationName%
    QStringList operations;

    bool operator==(const TSoapInterfaceInfo&) const = default;
};

struct TSoapTypeInfo {
    QString name;  // the program's name of the type
    QString xmlNamespace;
    QString xmlName;  // the type's name in XML

    bool operator==(const TSoapTypeInfo&) const = default;
};

class TSoapRegistry {
public:
    // Registers the interface; one registered earlier under the same name is replaced.
    void RegisterInterface(TSoapInterfaceInfo info);
    // Registers the type under its XML name (the name itself when none is given); one registered
    // earlier under the same name is replaced.
    void RegisterType(const QString& name, const QString& xmlNamespace,
                      const QString& xmlName = {});

    const TSoapInterfaceInfo* Interface(const QString& name) const;
    const TSoapTypeInfo* Type(const QString& name) const;
    // The type registered under the XML name in the namespace; none when there is none.
    const TSoapTypeInfo* TypeOfXml(const QString& xmlNamespace, const QString& xmlName) const;
    QStringList InterfaceNames() const;
    QStringList TypeNames() const;
    void Clear();

private:
    std::vector<TSoapInterfaceInfo> interfaces_;
    std::vector<TSoapTypeInfo> types_;
};

// The program's registry.
TSoapRegistry& SoapRegistry();

// The SOAP action of an operation: the interface's action with %operationName% replaced.
QString SoapActionOf(const TSoapInterfaceInfo& info, const QString& operation);

// --- XML Schema decimal -------------------------------------------------------------------------

// A decimal number of any size, kept as its canonical text: an optional "-", the digits of the
// whole part without leading zeros ("0" for none) and, when the number has one, "." and the
// fraction without trailing zeros.
class TXSDecimal {
public:
    TXSDecimal() = default;  // 0
    // The value of an xsd:decimal text ("+007.50" is 7.5); none for a text that is no decimal
    // (exponents, "inf", blanks inside, an empty text).
    static std::optional<TXSDecimal> FromText(const QString& text);
    static TXSDecimal FromInteger(qint64 value);

    const QString& Text() const { return text_; }
    bool operator==(const TXSDecimal&) const = default;

private:
    QString text_ = QStringLiteral("0");
};

// --- the envelope ---------------------------------------------------------------------------------

inline constexpr char16_t kSoapEnvelopeNs[] = u"http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr char16_t kSoapEncodingNs[] = u"http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr char16_t kXsdNs[] = u"http://www.w3.org/2001/XMLSchema";
inline constexpr char16_t kXsiNs[] = u"http://www.w3.org/2001/XMLSchema-instance";

// The prefix of the service's namespace in the envelopes written.
inline constexpr char16_t kSoapServicePrefix[] = u"NS1";

// Whether XML 1.0 can carry the text (no control character other than tab, line feed and carriage
// return, no lone surrogate, no U+FFFE or U+FFFF).
bool XmlCanCarry(const QString& text);

// Writes Text as character data that reads back exactly: a carriage return as a character
// reference (a parser would make CR LF a single LF). The text must pass XmlCanCarry.
void WriteSoapText(QXmlStreamWriter& writer, const QString& text);

// The document as bytes of the encoding, with its XML declaration: in ISO-8859-1 a character
// outside Latin-1 becomes a character reference; any other encoding is written as UTF-8.
QByteArray EncodeSoapDocument(const QString& document, const QString& encoding);

// Moves Reader to the first child element of the envelope's Body. False, with the reason in Error,
// when the document is no SOAP envelope or the body is empty.
bool EnterSoapBody(QXmlStreamReader& reader, QString& error);

// Whether the current element carries xsi:nil="true".
bool SoapNil(const QXmlStreamReader& reader);

}  // namespace lumo
