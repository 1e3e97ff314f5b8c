// Protected secrets come back only for the key that sealed them, and the key stays private.

#include "platform/protect/Protect.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

using plat::protectForCurrentUser;
using plat::unprotectForCurrentUser;

namespace {

// Each test points XDG_CONFIG_HOME at a fresh temporary directory, so the key file lands there and
// the real user's key is neither read nor changed. A test starts with no key; the first
// protectForCurrentUser creates one. From then on the tests alter the blob or the key file:
// unprotectForCurrentUser answers with an empty optional, while protectForCurrentUser throws if
// the key file is present but unusable.
class ProtectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        qputenv("XDG_CONFIG_HOME", tmp.path().toUtf8());
    }
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }
    static mode_t modeOf(const QString& path)
    {
        struct stat st {};
        // A failed stat is recorded without ending the test; the zeroed struct then gives mode 0.
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        return st.st_mode & 0777;
    }
    QTemporaryDir tmp;
};

TEST_F(ProtectTest, RoundTripWithAPrivateKeyCreatedOnFirstUse)
{
    const QString keyFile = plat::protectionKeyFile();
    ASSERT_TRUE(keyFile.startsWith(tmp.path()));
    EXPECT_FALSE(QFile::exists(keyFile));

    const QByteArray secrets[] = {QByteArray(), "heslo", QString("Žluťoučký kůň@1").toUtf8(),
                                  QByteArray(300, 'x')};
    for (const QByteArray& s : secrets) {
        const QByteArray blob = protectForCurrentUser(s);
        EXPECT_FALSE(blob.contains(s.isEmpty() ? QByteArray("\x01\x02\x03") : s));
        const auto back = unprotectForCurrentUser(blob);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, s);
    }
    EXPECT_EQ(modeOf(keyFile), 0600u);
    EXPECT_EQ(modeOf(QFileInfo(keyFile).absolutePath()), 0700u);
    // Four secrets have been sealed by now, so 32 bytes also shows that later calls do not append
    // to the key.
    EXPECT_EQ(QFileInfo(keyFile).size(), 32);
    // A fresh nonce each time.
    EXPECT_NE(protectForCurrentUser("heslo"), protectForCurrentUser("heslo"));
}

TEST_F(ProtectTest, WhatThisKeyDidNotSealIsRefused)
{
    const QByteArray blob = protectForCurrentUser("heslo");
    QByteArray flipped = blob;
    flipped[flipped.size() - 1] = static_cast<char>(flipped[flipped.size() - 1] ^ 1);
    QByteArray badNonce = blob;
    // Index 5 lies just behind the four header bytes, so the header itself stays intact.
    badNonce[5] = static_cast<char>(badNonce[5] ^ 0x40);

    const QByteArray refused[] = {
        QByteArray(),
        "heslo",  // an old clear password, Base64-decoded or not
        QByteArray::fromBase64("heslo"),
        blob.left(blob.size() - 1),     // cut short
        flipped,                        // altered sealed bytes
        badNonce,                       // altered nonce
        "LPB1" + QByteArray(40, '\0'),  // the header alone does not make a blob
    };
    for (const QByteArray& b : refused)
        EXPECT_FALSE(unprotectForCurrentUser(b).has_value()) << b.toHex().toStdString();
}

TEST_F(ProtectTest, AnotherKeyCannotOpenTheBlob)
{
    const QByteArray blob = protectForCurrentUser("heslo");
    QFile::remove(plat::protectionKeyFile());
    EXPECT_FALSE(
        unprotectForCurrentUser(blob).has_value());  // no key: nothing is created by reading
    EXPECT_FALSE(QFile::exists(plat::protectionKeyFile()));
    protectForCurrentUser("other");  // a new key
    // A key file exists again, so this refusal comes from the wrong key and not from a missing
    // one.
    EXPECT_FALSE(unprotectForCurrentUser(blob).has_value());
}

TEST_F(ProtectTest, AKeyOthersCanReadIsNotUsed)
{
    const QByteArray blob = protectForCurrentUser("heslo");
    const QByteArray keyPath = QFile::encodeName(plat::protectionKeyFile());
    ASSERT_EQ(::chmod(keyPath.constData(), 0644), 0);
    EXPECT_THROW(protectForCurrentUser("heslo"), plat::EProtectError);
    EXPECT_FALSE(unprotectForCurrentUser(blob).has_value());
    ASSERT_EQ(::chmod(keyPath.constData(), 0600), 0);
    // Only the mode was changed, so the same key opens the old blob once it is private again.
    EXPECT_EQ(unprotectForCurrentUser(blob).value_or("-"), "heslo");
}

TEST_F(ProtectTest, ADamagedKeyIsNotUsed)
{
    const QByteArray blob = protectForCurrentUser("heslo");
    QFile f(plat::protectionKeyFile());
    ASSERT_TRUE(f.open(QIODevice::Append));
    // The file grows to 33 bytes while its first 32 are still the right key, so a reader that took
    // just the prefix would fail this test.
    f.write("x");
    f.close();
    EXPECT_THROW(protectForCurrentUser("heslo"), plat::EProtectError);
    EXPECT_FALSE(unprotectForCurrentUser(blob).has_value());
}

}  // namespace
