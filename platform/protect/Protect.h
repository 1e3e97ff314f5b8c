#pragma once
// Protection of small secrets for the current user: what one user protects only that user can
// read back on this machine.
//
// The bytes are sealed with libsodium's secretbox (XSalsa20-Poly1305) under a random key of the
// user, kept in $XDG_CONFIG_HOME/lumo/protect.key (mode 0600 in a 0700 folder, created on first
// use). A protected blob is "LPB1", the 24-byte nonce and the sealed bytes.

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

namespace plat {

class EProtectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws EProtectError when the user's key cannot be read or created.
QByteArray protectForCurrentUser(const QByteArray& plain);

// The original bytes, or nothing when Blob was not protected by this user's key (another key,
// altered bytes, not a protected blob at all, or the key is missing or unreadable).
std::optional<QByteArray> unprotectForCurrentUser(const QByteArray& blob);

// Where the user's key lives.
QString protectionKeyFile();

}  // namespace plat
