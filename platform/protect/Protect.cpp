/*
 * Encrypts byte arrays with libsodium's secretbox under a random key kept in a file of the current
 * user, and decrypts them again. Both directions get the key through loadKey, which creates a
 * missing file only when encrypting. A blob holds the magic bytes, the nonce and the sealed data,
 * so decrypting needs nothing else but the key; if the key file is lost or replaced, earlier blobs
 * can no longer be opened. Key problems throw when encrypting but give an empty result when
 * decrypting.
 */
#include "platform/protect/Protect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sodium.h>

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr char kMagic[4] = {'L', 'P', 'B', '1'};

// The key in memory, wiped when it goes.
struct Key {
    std::array<unsigned char, crypto_secretbox_KEYBYTES> bytes{};
    // A plain memset just before the object dies could be optimised away; sodium_memzero is not.
    ~Key() { sodium_memzero(bytes.data(), bytes.size()); }
};

// Closes the descriptor on every way out, exceptions included. Do not copy it: both copies would
// close the same descriptor.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

void initSodium()
{
    // A repeated call returns 1, so only a negative result is a failure.
    if (sodium_init() < 0)
        throw EProtectError("libsodium cannot be initialised");
}

// Call it directly after the failed call, while errno still holds the cause.
std::string errnoText(const char* what, const QString& path)
{
    return std::string(what) + " " + path.toStdString() + ": " + std::strerror(errno);
}

// Reads the key; false when the file does not exist. Refuses a key that another user could
// read, a link, or a file of the wrong size.
bool readKey(const QString& path, Key& key)
{
    Fd f;
    f.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (f.fd < 0) {
        // Only a missing file counts as "no key"; any other failure throws, so that loadKey does
        // not go on to create a key.
        if (errno == ENOENT)
            return false;
        throw EProtectError(errnoText("Cannot open the protection key", path));
    }
    struct stat st {};
    // Examines the open descriptor, not the path, so the file checked is the one read below.
    if (::fstat(f.fd, &st) != 0)
        throw EProtectError(errnoText("Cannot examine the protection key", path));
    // The mask 077 covers all group and other bits: mode 0600 passes, 0640 leaves 040 and is
    // refused.
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        throw EProtectError("The protection key " + path.toStdString()
                            + " must be a file of this user readable only by this user");
    if (st.st_size != static_cast<off_t>(key.bytes.size()))
        throw EProtectError("The protection key " + path.toStdString() + " is damaged");
    size_t got = 0;
    // read may deliver fewer bytes than asked for or be interrupted by a signal, so it is repeated
    // until the key is full.
    while (got < key.bytes.size()) {
        const ssize_t n = ::read(f.fd, key.bytes.data() + got, key.bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw EProtectError(errnoText("Cannot read the protection key", path));
        got += static_cast<size_t>(n);
    }
    return true;
}

// Creates the key file without ever exposing a partial key: written to a private temporary file
// and linked into place; when another process got there first, its key is used.
void createKey(const QString& path, Key& key)
{
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir))
        throw EProtectError("Cannot create the folder " + dir.toStdString());
    ::chmod(QFile::encodeName(dir).constData(), 0700);

    randombytes_buf(key.bytes.data(), key.bytes.size());
    // The temporary file sits in the key's own folder because a hard link cannot cross file
    // systems.
    QByteArray tmpl = QFile::encodeName(dir + QStringLiteral("/.protect.key.XXXXXX"));
    Fd f;
    // mkstemp replaces the X characters in tmpl, which holds the real name from here on.
    f.fd = ::mkstemp(tmpl.data());
    if (f.fd < 0)
        throw EProtectError(errnoText("Cannot create a file in", dir));
    const QString tmpPath = QFile::decodeName(tmpl);
    // Removes the temporary name on success and failure alike; once linked, the data lives on
    // under the final name.
    struct Unlink {
        QByteArray p;
        ~Unlink() { ::unlink(p.constData()); }
    } unlinkTmp{tmpl};
    ::fchmod(f.fd, 0600);
    size_t put = 0;
    while (put < key.bytes.size()) {
        const ssize_t n = ::write(f.fd, key.bytes.data() + put, key.bytes.size() - put);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw EProtectError(errnoText("Cannot write", tmpPath));
        put += static_cast<size_t>(n);
    }
    // The data is flushed before the final name exists, so that name does not lead to a key still
    // unwritten.
    if (::fsync(f.fd) != 0)
        throw EProtectError(errnoText("Cannot write", tmpPath));
    // link fails with EEXIST instead of replacing the target, as rename would, so a key already in
    // use survives.
    if (::link(tmpl.constData(), QFile::encodeName(path).constData()) != 0) {
        if (errno != EEXIST)
            throw EProtectError(errnoText("Cannot create the protection key", path));
        // Overwrites the bytes generated above with the other process's key, so both go on with
        // the same one.
        if (!readKey(path, key))
            throw EProtectError("The protection key " + path.toStdString() + " vanished");
    }
}

void loadKey(Key& key, bool create)
{
    initSodium();
    const QString path = protectionKeyFile();
    if (readKey(path, key))
        return;
    // A fresh key could not open an existing blob, so decrypting does not create one.
    if (!create)
        throw EProtectError("There is no protection key " + path.toStdString());
    createKey(path, key);
}

}  // namespace

QString protectionKeyFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/lumo/protect.key");
}

QByteArray protectForCurrentUser(const QByteArray& plain)
{
    Key key;
    loadKey(key, true);
    // With 4 magic, 24 nonce and 16 MAC bytes, 10 bytes of input give a blob of 54.
    QByteArray out(sizeof kMagic + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES
                       + plain.size(),
                   Qt::Uninitialized);
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    std::memcpy(p, kMagic, sizeof kMagic);
    unsigned char* nonce = p + sizeof kMagic;
    // A nonce must not repeat under one key; 24 random bytes are enough to rely on chance.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), nonce, key.bytes.data());
    return out;
}

std::optional<QByteArray> unprotectForCurrentUser(const QByteArray& blob)
{
    const qsizetype head = sizeof kMagic + crypto_secretbox_NONCEBYTES;
    // The size is tested first, which keeps memcmp inside the blob and the subtractions below from
    // going negative. The smallest blob accepted, 44 bytes, holds empty data.
    if (blob.size() < head + static_cast<qsizetype>(crypto_secretbox_MACBYTES)
        || std::memcmp(blob.constData(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    Key key;
    try {
        loadKey(key, false);
    } catch (const EProtectError&) {
        return std::nullopt;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(blob.constData());
    const unsigned char* nonce = p + sizeof kMagic;
    // Counts the MAC and the encrypted bytes: 54 - 28 = 26, of which 10 are data.
    const unsigned long long sealed = static_cast<unsigned long long>(blob.size() - head);
    QByteArray plain(static_cast<qsizetype>(sealed - crypto_secretbox_MACBYTES), Qt::Uninitialized);
    // The MAC is verified here, so a wrong key or a changed byte ends in an empty result, not in
    // garbled data.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), p + head, sealed,
                                   nonce, key.bytes.data())
        != 0)
        return std::nullopt;
    return plain;
}

}  // namespace plat
