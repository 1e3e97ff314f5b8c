// The thesis-file service's declarations: the registration (interface, SOAP action behind the
// address, every type under the namespace), each request and result written as a SOAP envelope in
// ISO-8859-1 and read back equal, the credential kept out of the text for a log, and the documents
// that do not read.

#include "forms/thesis/_SOAPtav.h"

#include "foundation/signin/_InstallSettings.h"

#include "tests/support/GlobalsScope.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

using namespace lumo;
using namespace lumo::thesis;
using namespace lumo::test;
using namespace Qt::StringLiterals;

namespace {

// Checks, without a network or a database, that the thesis-file service's messages survive being
// written as SOAP and read back. FullCreateInput, FullHead and AllBytes supply awkward values, the
// writers turn them into envelopes, and ReadRequest and ReadResponse turn those back for
// comparison. Envelope wraps bodies written by hand, for the tests of the reader alone. The
// registration tests look at the registry that holds the interface and its types; the one that
// uses the program's shared registry clears it at its end. Dec dereferences the parsed decimal
// unchecked, so it may be given valid decimal texts only.
TXSDecimal Dec(const char* text) { return *TXSDecimal::FromText(QString::fromLatin1(text)); }

// The interface as the message tests use it, made directly from an address and a namespace, so
// none of them needs a registry.
TSoapInterfaceInfo Service()
{
    return ThesisFileServiceInfo(u"https://dp.example/"_s, u"urn:kvalifikacni-prace"_s);
}

// --- the decimal -----------------------------------------------------------------------------------

TEST(XSDecimal, CanonicalTextOfEveryDecimalAndNothingElse)
{
    struct Case {
        const char* text;
        const char* canonical;  // nullptr: no decimal
    };
    // The canonical form drops a plus sign, needless zeros and an empty fraction, so "+007.50"
    // gives "7.5" and "5." gives "5"; zero loses its minus sign. The long case has far more digits
    // than a double could hold.
    const Case cases[] = {
        {"0", "0"},
        {"+007.50", "7.5"},
        {"-0.000", "0"},
        {"-12", "-12"},
        {".5", "0.5"},
        {"5.", "5"},
        {"123456789012345678901234567890.000000000000000000001",
         "123456789012345678901234567890.000000000000000000001"},
        {"", nullptr},
        {"-", nullptr},
        {".", nullptr},
        {"1e5", nullptr},
        {"1.2.3", nullptr},
        {" 1", nullptr},
        {"INF", nullptr},
        {"1,5", nullptr},
    };
    for (const Case& c : cases) {
        const auto d = TXSDecimal::FromText(QString::fromLatin1(c.text));
        if (c.canonical) {
            ASSERT_TRUE(d.has_value()) << c.text;
            EXPECT_EQ(d->Text(), QString::fromLatin1(c.canonical)) << c.text;
        } else {
            EXPECT_FALSE(d.has_value()) << c.text;
        }
    }
    EXPECT_EQ(TXSDecimal::FromInteger(-42).Text(), u"-42"_s);
    EXPECT_EQ(TXSDecimal(), Dec("0"));
}

// --- the registration ------------------------------------------------------------------------------

TEST(ThesisFileRegistration, TheInterfaceBehindTheAddressAndEveryTypeUnderItsNamespace)
{
    TSoapRegistry registry;
    RegisterThesisFileService(registry, u"https://dp.example/"_s, u"urn:kvalifikacni-prace"_s);

    const TSoapInterfaceInfo* service = registry.Interface(u"ThesisFileService"_s);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->xmlNamespace, u"urn:kvalifikacni-prace"_s);
    EXPECT_EQ(service->encoding, u"ISO-8859-1"_s);
    // The address ends in a slash here and not in the later registration, and both give a single
    // slash before "webapps". "%operationName%" stays in the stored action until SoapActionOf puts
    // the operation in.
    EXPECT_EQ(service->soapAction,
              u"https://dp.example/webapps/testing/ws.php?service=kvalifikacni_prace&"
              u"%operationName%"_s);
    EXPECT_EQ(service->operations,
              (QStringList{u"createFile"_s, u"retrieveFile"_s, u"updateFile"_s, u"deleteFile"_s}));
    EXPECT_EQ(SoapActionOf(*service, u"deleteFile"_s),
              u"https://dp.example/webapps/testing/ws.php?service=kvalifikacni_prace&deleteFile"_s);

    // The list is compared in order: the shared message types come before the inputs and the
    // results.
    const QStringList types{u"message"_s,          u"messages"_s,         u"resultHead"_s,
                            u"createFileInput"_s,  u"updateFileInput"_s,  u"retrieveFileInput"_s,
                            u"deleteFileInput"_s,  u"createFileResult"_s, u"retrieveFileResult"_s,
                            u"updateFileResult"_s, u"deleteFileResult"_s};
    EXPECT_EQ(registry.TypeNames(), types);
    for (const QString& name : types) {
        const TSoapTypeInfo* t = registry.TypeOfXml(u"urn:kvalifikacni-prace"_s, name);
        ASSERT_NE(t, nullptr) << name.toStdString();
        EXPECT_EQ(t->name, name);
    }

    // Registering again (the settings changed) replaces: no type or interface is there twice.
    RegisterThesisFileService(registry, u"https://jiny.example"_s, QString());
    EXPECT_EQ(registry.InterfaceNames(), QStringList{u"ThesisFileService"_s});
    EXPECT_EQ(registry.TypeNames(), types);
    // Looked up again, so that the pointer taken before the second registration is not relied on
    // after it.
    EXPECT_EQ(registry.Interface(u"ThesisFileService"_s)->xmlNamespace,
              u"urn:kvalifikacni_prace"_s);  // the default while the installation names none
    EXPECT_EQ(registry.Type(u"message"_s)->xmlNamespace, u"urn:kvalifikacni_prace"_s);
    EXPECT_TRUE(registry.Interface(u"ThesisFileService"_s)
                    ->soapAction.startsWith(u"https://jiny.example/webapps/"_s));
}

TEST(ThesisFileRegistration, TheProgramsRegistrationTakesTheInstallationsAddress)
{
    // Restores the two settings when the test ends, since ApplyInstallSettings writes to globals.
    GlobalsScope globals;
    globals.keep(ThesisFileServiceAddress, ThesisFileServiceNamespace);
    TInstallSettings settings;
    settings.thesisFileServiceAddress = u"https://dp.example"_s;
    settings.thesisFileServiceNamespace = u"urn:dp"_s;
    ASSERT_EQ(ApplyInstallSettings(settings), QStringList());

    // Without arguments it takes address and namespace from the installation's settings and
    // registers in the shared SoapRegistry().
    RegisterThesisFileService();
    const TSoapInterfaceInfo* service = SoapRegistry().Interface(u"ThesisFileService"_s);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->xmlNamespace, u"urn:dp"_s);
    EXPECT_EQ(SoapActionOf(*service, u"createFile"_s),
              u"https://dp.example/webapps/testing/ws.php?service=kvalifikacni_prace&createFile"_s);
    // The shared registry outlives the test, so it is emptied for the ones that follow.
    SoapRegistry().Clear();
}

// --- the messages ----------------------------------------------------------------------------------

QByteArray AllBytes()
{
    // All 256 byte values, zero and other control characters included: XML text cannot carry them
    // as they are, so they show that the data goes through base64 unharmed.
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(static_cast<char>(i));
    return b;
}

// A request whose values strain the writer: thirty digits, a negative fraction, markup characters
// and letters beyond Latin-1. The update request takes the same values as its base part.
createFileInput FullCreateInput()
{
    createFileInput in;
    in.authString = u"tajny-klic-42"_s;
    in.idPrace = Dec("123456789012345678901234567890");
    in.typPrace = u"DP"_s;
    in.cisloOsobyAutora = Dec("-17.25");
    in.jmenoAutora = u"Řehoř Dvořák"_s;  // outside Latin-1
    // An XML parser turns a plain CR LF into LF, so this text comes back equal only if the
    // carriage return is written as a reference.
    in.nazevDokumentu = u"Posudek <vedoucího> & \"oponenta\"\r\ndruhý řádek\tkonec"_s;
    in.typDokumentu = u"posudek"_s;
    in.nazevSouboru = u"posudek_é.pdf"_s;
    in.mimeType = u"application/pdf"_s;
    in.binarniData = AllBytes();
    return in;
}

resultHead FullHead()
{
    resultHead h;
    h.resultStateCode = Dec("0");
    h.resultStateDesc = u"Uloženo 😀"_s;  // outside the basic plane
    message a;
    a.msgLevel = Dec("1");
    a.msgCode = Dec("2001");
    a.msgDesc = u"Soubor přijat"_s;
    a.msgTimestamp = 1.7e9f;
    message b;  // nil decimals, an empty text
    // -0.1 has no exact binary form; the text must hold enough digits to give the same float
    // again.
    b.msgTimestamp = -0.1f;
    h.debugMessages = {a, b};
    return h;
}

// Reads into a fresh object and returns it even when reading failed, since an ASSERT cannot be
// used in a function with a result. The failed EXPECT then prints the reader's error and the
// document.
template <class T>
T ReadRequest(const QByteArray& xml)
{
    T back;
    QString error;
    EXPECT_TRUE(ReadSoapRequest(xml, back, &error)) << error.toStdString() << "\n"
                                                    << xml.toStdString();
    return back;
}

// The counterpart for results: it expects the response element, so a request given to
// ReadSoapResponse is refused, as a later case shows.
template <class T>
T ReadResponse(const QByteArray& xml)
{
    T back;
    QString error;
    EXPECT_TRUE(ReadSoapResponse(xml, back, &error)) << error.toStdString() << "\n"
                                                     << xml.toStdString();
    return back;
}

TEST(ThesisFileMessages, EveryRequestReadsBackEqual)
{
    const createFileInput create = FullCreateInput();
    EXPECT_EQ(ReadRequest<createFileInput>(SoapRequest(Service(), create)), create);

    updateFileInput update;
    // Copies the create part through the base reference, leaving the member that updateFileInput
    // adds to be set next.
    static_cast<createFileInput&>(update) = FullCreateInput();
    // A double would round this to 9007199254740992, so equality shows that no such step is
    // involved.
    update.centralniIdSouboru = Dec("9007199254740993");  // beyond a double's whole numbers
    EXPECT_EQ(ReadRequest<updateFileInput>(SoapRequest(Service(), update)), update);

    retrieveFileInput retrieve{u"klic"_s, Dec("55")};
    EXPECT_EQ(ReadRequest<retrieveFileInput>(SoapRequest(Service(), retrieve)), retrieve);

    deleteFileInput del{QString(), std::nullopt};  // nothing given at all
    EXPECT_EQ(ReadRequest<deleteFileInput>(SoapRequest(Service(), del)), del);

    // An empty input: empty texts and data, nil decimals.
    EXPECT_EQ(ReadRequest<createFileInput>(SoapRequest(Service(), createFileInput{})),
              createFileInput{});
}

TEST(ThesisFileMessages, EveryResultReadsBackEqual)
{
    const createFileResult create{FullHead(), 314};
    EXPECT_EQ(ReadResponse<createFileResult>(SoapResponse(Service(), create)), create);

    const retrieveFileResult retrieve{FullHead(), AllBytes()};
    EXPECT_EQ(ReadResponse<retrieveFileResult>(SoapResponse(Service(), retrieve)), retrieve);

    // No head at all, as against the empty head in the loop below, and the smallest int, whose
    // positive counterpart does not fit in an int.
    const updateFileResult update{std::nullopt, std::numeric_limits<int>::min()};
    EXPECT_EQ(ReadResponse<updateFileResult>(SoapResponse(Service(), update)), update);

    for (const bool body : {true, false}) {
        const deleteFileResult del{resultHead{}, body};
        EXPECT_EQ(ReadResponse<deleteFileResult>(SoapResponse(Service(), del)), del);
    }

    createFileResult special{FullHead(), 0};
    // XML Schema writes infinite floats as INF and -INF, though the decimal type above refuses
    // "INF".
    special.resultHead->debugMessages[0].msgTimestamp = std::numeric_limits<float>::infinity();
    special.resultHead->debugMessages[1].msgTimestamp = -std::numeric_limits<float>::infinity();
    EXPECT_EQ(ReadResponse<createFileResult>(SoapResponse(Service(), special)), special);
}

TEST(ThesisFileMessages, TheEnvelopeIsIsoLatin1WithTheOtherCharactersAsReferences)
{
    const QByteArray xml = SoapRequest(Service(), FullCreateInput());
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>")) << xml.data();
    // Ř and ř are U+0158 and U+0159, decimal 344 and 345, and have no Latin-1 byte, so they become
    // references; á has one, 0xE1.
    EXPECT_TRUE(xml.contains("&#344;eho&#345; Dvo&#345;\xe1k")) << xml.data();
    EXPECT_TRUE(xml.contains("posudek_\xe9.pdf")) << "é is a Latin-1 byte";
    EXPECT_TRUE(xml.contains("<NS1:createFile>")) << xml.data();
    EXPECT_TRUE(xml.contains("xmlns:NS1=\"urn:kvalifikacni-prace\"")) << xml.data();
    EXPECT_TRUE(xml.contains("<input xsi:type=\"NS1:createFileInput\">")) << xml.data();
    EXPECT_TRUE(xml.contains("<idPrace xsi:type=\"xsd:decimal\">123456789012345678901234567890<"))
        << xml.data();
    // A reader of the other end sees the text as it was, the carriage return included.
    EXPECT_TRUE(xml.contains("oponenta&quot;&#13;\n") || xml.contains("oponenta\"&#13;\n"))
        << xml.data();

    const QByteArray response = SoapResponse(Service(), createFileResult{FullHead(), 1});
    EXPECT_TRUE(response.contains("<NS1:createFileResponse>")) << response.data();
    EXPECT_TRUE(response.contains("SOAP-ENC:arrayType=\"NS1:message[2]\"")) << response.data();
    // The second message leaves its level unset, which is written as nil rather than left out.
    EXPECT_TRUE(response.contains("<msgLevel xsi:nil=\"true\"/>")) << response.data();
}

TEST(ThesisFileMessages, TheCredentialStaysOutOfTheTextForALog)
{
    createFileInput in = FullCreateInput();
    // This text is for people: it comes as a QString with the letters readable, not as Latin-1
    // bytes with references.
    const QString logged = SoapRequestForLog(Service(), in);
    EXPECT_FALSE(logged.contains(u"tajny-klic-42"_s)) << logged.toStdString();
    // Three asterisks stand for a credential of thirteen characters, so its length does not show
    // either.
    EXPECT_TRUE(logged.contains(u"<authString xsi:type=\"xsd:string\">***</authString>"_s))
        << logged.toStdString();
    EXPECT_TRUE(logged.contains(u"Řehoř Dvořák"_s)) << "the rest is there to be read";
    // The request itself carries it.
    EXPECT_TRUE(SoapRequest(Service(), in).contains("tajny-klic-42"));

    EXPECT_FALSE(
        SoapRequestForLog(Service(), retrieveFileInput{u"tajne"_s, Dec("1")}).contains(u"tajne"_s));
    EXPECT_FALSE(
        SoapRequestForLog(Service(), deleteFileInput{u"tajne"_s, Dec("1")}).contains(u"tajne"_s));
    // authString comes from the base type here, so the masking has to work through inheritance.
    updateFileInput update;
    update.authString = u"tajne"_s;
    EXPECT_FALSE(SoapRequestForLog(Service(), update).contains(u"tajne"_s));

    // No credential: nothing is made to look like one.
    in.authString.clear();
    EXPECT_TRUE(
        SoapRequestForLog(Service(), in).contains(u"<authString xsi:type=\"xsd:string\"/>"_s)
        || SoapRequestForLog(Service(), in)
               .contains(u"<authString xsi:type=\"xsd:string\"></authString>"_s))
        << SoapRequestForLog(Service(), in).toStdString();
}

TEST(ThesisFileMessages, ATextXmlCannotCarryFailsTheWriteAndNamesTheMember)
{
    createFileInput in;
    // The literal is split because "\x01b" would be read as the single hex escape 0x1B.
    in.nazevSouboru = u"a\x01"
                      "b"_s;
    QString error;
    // XML 1.0 has no way to write U+0001, not even as a reference, so the writer returns nothing
    // and reports the member.
    EXPECT_TRUE(SoapRequest(Service(), in, &error).isEmpty());
    EXPECT_TRUE(error.contains(u"nazevSouboru"_s)) << error.toStdString();
    EXPECT_TRUE(SoapRequestForLog(Service(), in).isEmpty());
}

// Wraps a body as it stands, so it can also hold broken XML. The NS1 prefix is bound to "urn:x",
// not to the service's namespace, and the next test still reads its request: the reader goes by
// the operation's name.
QByteArray Envelope(const char* body)
{
    return QByteArray(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
               " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
               " xmlns:NS1=\"urn:x\"><SOAP-ENV:Body>")
           + body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

TEST(ThesisFileMessages, MembersInAnyOrderUnknownOnesPassedOverMissingOnesEmpty)
{
    // The unknown element is skipped with its nested child. The spaces around 00042 are removed
    // before the decimal is parsed, since FromText itself refuses a leading space; the zeros then
    // go in the canonical form.
    const QByteArray xml = Envelope("<NS1:retrieveFile><input>"
                                    "<novaPolozka><vnorena>x</vnorena></novaPolozka>"
                                    "<centralniIdSouboru> 00042 </centralniIdSouboru>"
                                    "</input></NS1:retrieveFile>");
    // Filled beforehand: a member missing from the document must be emptied, not keep its old
    // value.
    retrieveFileInput in{u"zbyde"_s, std::nullopt};
    QString error;
    ASSERT_TRUE(ReadSoapRequest(xml, in, &error)) << error.toStdString();
    EXPECT_EQ(in, (retrieveFileInput{QString(), Dec("42")}));
}

TEST(ThesisFileMessages, DocumentsThatAreNoSuchMessageDoNotRead)
{
    struct Case {
        const char* what;
        QByteArray xml;
        // A piece the error text must contain, such as the name of the member that did not read.
        const char* errorPart;
    };
    const Case cases[] = {
        {"no XML", "nic", ""},
        {"no envelope", "<?xml version=\"1.0\"?><a/>", "SOAP"},
        {"another operation", Envelope("<NS1:deleteFile><input/></NS1:deleteFile>"), "deleteFile"},
        {"no input", Envelope("<NS1:createFile/>"), "createFile"},
        {"no decimal",
         Envelope("<NS1:createFile><input><idPrace>1e5</idPrace></input></NS1:createFile>"),
         "idPrace"},
        {"bad base64",
         Envelope("<NS1:createFile><input><binarniData>**</binarniData></input></NS1:createFile>"),
         "binarniData"},
        {"broken XML", Envelope("<NS1:createFile><input><typPrace>x</input></NS1:createFile>"), ""},
    };
    for (const Case& c : cases) {
        createFileInput in;
        QString error;
        EXPECT_FALSE(ReadSoapRequest(c.xml, in, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.errorPart)))
            << c.what << ": " << error.toStdString();
    }

    // The same table for results. A fault reports its faultstring as the error, and a wrong
    // element is answered with the name of the expected one, deleteFileResponse.
    const Case results[] = {
        {"not a boolean",
         Envelope("<NS1:deleteFileResponse><return><resultBody>ano</resultBody></return>"
                  "</NS1:deleteFileResponse>"),
         "resultBody"},
        {"a fault",
         Envelope("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode>"
                  "<faultstring>Soubor neexistuje</faultstring></SOAP-ENV:Fault>"),
         "Soubor neexistuje"},
        {"a request for a result", Envelope("<NS1:deleteFile><input/></NS1:deleteFile>"),
         "deleteFileResponse"},
    };
    for (const Case& c : results) {
        deleteFileResult r;
        QString error;
        EXPECT_FALSE(ReadSoapResponse(c.xml, r, &error)) << c.what;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.errorPart)))
            << c.what << ": " << error.toStdString();
    }

    createFileResult tooBig;
    QString error;
    // 2147483648 is one more than the largest 32-bit int; the reader refuses it instead of letting
    // it wrap to a negative value.
    EXPECT_FALSE(ReadSoapResponse(Envelope("<NS1:createFileResponse><return><resultBody>"
                                           "2147483648</resultBody></return>"
                                           "</NS1:createFileResponse>"),
                                  tooBig, &error));
    EXPECT_TRUE(error.contains(u"resultBody"_s)) << error.toStdString();
}

}  // namespace
