#pragma once
// The client side of the institution's web service that keeps the documents of qualification
// theses: create, retrieve, update and delete one file. This unit declares the service's interface
// ThesisFileService and its request and result types and registers them with the program's SOAP
// runtime (_SoapRuntime.h); it can write each request and result as a SOAP envelope and read it
// back. Nothing in the program builds a client of the service or calls an operation.
//
// The service's server address and XML namespace belong to the installation: the installation
// settings ThesisFileServiceAddress and ThesisFileServiceNamespace (_InstallSettings.h).
//
// The credential of a request (authString) is written only into the request itself: the text of a
// request for a log or a dump carries it masked.

#include "forms/thesis/_SoapRuntime.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lumo {

inline constexpr char16_t kThesisFileServiceName[] = u"ThesisFileService";
inline constexpr char16_t kThesisFileEncoding[] = u"ISO-8859-1";
// The default SOAP action behind the server address.
inline constexpr char16_t kThesisFileSoapAction[] =
    u"/webapps/testing/ws.php?service=kvalifikacni_prace&%operationName%";
// The namespace used while the installation names none.
inline constexpr char16_t kThesisFileDefaultNamespace[] = u"urn:kvalifikacni_prace";
// What stands in place of the credential in the text of a request for a log.
inline constexpr char16_t kMaskedCredential[] = u"***";

inline const QStringList kThesisFileOperations{
    QStringLiteral("createFile"), QStringLiteral("retrieveFile"), QStringLiteral("updateFile"),
    QStringLiteral("deleteFile")};

namespace thesis {

// The types as the service names them; decimal members and nested heads may be nil (none).

struct message {
    std::optional<TXSDecimal> msgLevel;
    std::optional<TXSDecimal> msgCode;
    QString msgDesc;
    float msgTimestamp = 0;

    bool operator==(const message&) const = default;
};

using messages = std::vector<message>;

struct resultHead {
    std::optional<TXSDecimal> resultStateCode;
    QString resultStateDesc;
    messages debugMessages;

    bool operator==(const resultHead&) const = default;
};

struct createFileInput {
    QString authString;
    std::optional<TXSDecimal> idPrace;
    QString typPrace;
    std::optional<TXSDecimal> cisloOsobyAutora;
    QString jmenoAutora;
    QString nazevDokumentu;
    QString typDokumentu;
    QString nazevSouboru;
    QString mimeType;
    QByteArray binarniData;

    bool operator==(const createFileInput&) const = default;
};

// The fields of createFileInput, then the file's central id.
struct updateFileInput : createFileInput {
    std::optional<TXSDecimal> centralniIdSouboru;

    bool operator==(const updateFileInput&) const = default;
};

struct retrieveFileInput {
    QString authString;
    std::optional<TXSDecimal> centralniIdSouboru;

    bool operator==(const retrieveFileInput&) const = default;
};

struct deleteFileInput {
    QString authString;
    std::optional<TXSDecimal> centralniIdSouboru;

    bool operator==(const deleteFileInput&) const = default;
};

struct createFileResult {
    std::optional<thesis::resultHead> resultHead;
    int resultBody = 0;

    bool operator==(const createFileResult&) const = default;
};

struct retrieveFileResult {
    std::optional<thesis::resultHead> resultHead;
    QByteArray resultBody;

    bool operator==(const retrieveFileResult&) const = default;
};

struct updateFileResult {
    std::optional<thesis::resultHead> resultHead;
    int resultBody = 0;

    bool operator==(const updateFileResult&) const = default;
};

struct deleteFileResult {
    std::optional<thesis::resultHead> resultHead;
    bool resultBody = false;

    bool operator==(const deleteFileResult&) const = default;
};

}  // namespace thesis

// The names the types are registered under, in the order of registration ("messages" for the
// array of message).
QStringList ThesisFileTypeNames();

// The registration: the interface under the namespace (the default one when it is empty), with
// the encoding "ISO-8859-1", its four operations and the default SOAP action behind the address
// (a trailing "/" of the address dropped); then every type under the same namespace.
TSoapInterfaceInfo ThesisFileServiceInfo(const QString& address, const QString& xmlNamespace);
void RegisterThesisFileService(TSoapRegistry& registry, const QString& address,
                               const QString& xmlNamespace);
// The same into the program's registry with the installation settings in force.
void RegisterThesisFileService();

// --- the messages as SOAP envelopes --------------------------------------------------------------
//
// A request is the operation's element in the service's namespace holding the input as "input"; a
// result is the element of the operation + "Response" holding the result as "return". Members are
// written in the order of the type, a nil member as xsi:nil; reading takes them in any order and
// passes over elements it does not know. The envelope is written in the interface's encoding.
//
// Writing fails (an empty result, the field named in Error) when a text holds a character that XML
// cannot carry (a control character other than tab, line feed and carriage return).

QByteArray SoapRequest(const TSoapInterfaceInfo& service, const thesis::createFileInput& input,
                       QString* error = nullptr);
QByteArray SoapRequest(const TSoapInterfaceInfo& service, const thesis::retrieveFileInput& input,
                       QString* error = nullptr);
QByteArray SoapRequest(const TSoapInterfaceInfo& service, const thesis::updateFileInput& input,
                       QString* error = nullptr);
QByteArray SoapRequest(const TSoapInterfaceInfo& service, const thesis::deleteFileInput& input,
                       QString* error = nullptr);

// The request as text for a log or a dump: the credential masked.
QString SoapRequestForLog(const TSoapInterfaceInfo& service, const thesis::createFileInput& input);
QString SoapRequestForLog(const TSoapInterfaceInfo& service,
                          const thesis::retrieveFileInput& input);
QString SoapRequestForLog(const TSoapInterfaceInfo& service, const thesis::updateFileInput& input);
QString SoapRequestForLog(const TSoapInterfaceInfo& service, const thesis::deleteFileInput& input);

// Reads a request of the input's operation. False, with the reason in Error, for a document that
// is no such request or holds a value its member cannot take.
bool ReadSoapRequest(const QByteArray& xml, thesis::createFileInput& input,
                     QString* error = nullptr);
bool ReadSoapRequest(const QByteArray& xml, thesis::retrieveFileInput& input,
                     QString* error = nullptr);
bool ReadSoapRequest(const QByteArray& xml, thesis::updateFileInput& input,
                     QString* error = nullptr);
bool ReadSoapRequest(const QByteArray& xml, thesis::deleteFileInput& input,
                     QString* error = nullptr);

QByteArray SoapResponse(const TSoapInterfaceInfo& service, const thesis::createFileResult& result,
                        QString* error = nullptr);
QByteArray SoapResponse(const TSoapInterfaceInfo& service, const thesis::retrieveFileResult& result,
                        QString* error = nullptr);
QByteArray SoapResponse(const TSoapInterfaceInfo& service, const thesis::updateFileResult& result,
                        QString* error = nullptr);
QByteArray SoapResponse(const TSoapInterfaceInfo& service, const thesis::deleteFileResult& result,
                        QString* error = nullptr);

// Reads a result of the operation. A SOAP fault gives false with its code and text in Error.
bool ReadSoapResponse(const QByteArray& xml, thesis::createFileResult& result,
                      QString* error = nullptr);
bool ReadSoapResponse(const QByteArray& xml, thesis::retrieveFileResult& result,
                      QString* error = nullptr);
bool ReadSoapResponse(const QByteArray& xml, thesis::updateFileResult& result,
                      QString* error = nullptr);
bool ReadSoapResponse(const QByteArray& xml, thesis::deleteFileResult& result,
                      QString* error = nullptr);

}  // namespace lumo
