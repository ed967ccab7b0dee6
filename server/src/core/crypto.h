// Password hashing and token helpers. Passwords are kept only as PBKDF2 hashes
// and tokens only as SHA-256 hashes.
#pragma once

#include <QByteArray>
#include <QString>

namespace zelka::server::crypto {

// PBKDF2 with HMAC-SHA256 (RFC 8018), built on QCryptographicHash.
QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations,
                        int keyLength = 32);

// "pbkdf2_sha256$<iterations>$<salt, base64>$<hash, base64>", with a fresh 16-byte salt.
QString hashPassword(const QString &password, int iterations);

// Checks a password against a string made by hashPassword (compares in constant time).
bool verifyPassword(const QString &password, const QString &encoded);

// n random bytes from the system's cryptographic source.
QByteArray randomBytes(int n);

// A new token: 32 random bytes, base64url without padding.
QString newToken();

// Lower-case hex SHA-256 of the text's UTF-8 bytes (how tokens are stored).
QString sha256Hex(const QString &text);

// Equality that takes the same time whatever the first difference.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

// A new identifier for a record (random UUID text, without braces).
QString newId();

} // namespace zelka::server::crypto
