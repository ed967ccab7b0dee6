/*
 * Derives password hashes with PBKDF2 and makes the random values and digests used for tokens and
 * ids. hashPassword packs the iteration count, salt and hash into one string; verifyPassword takes
 * them back out, derives again with the same settings and compares through constantTimeEquals.
 * Both rest on pbkdf2Sha256, which drives one HmacSha256 object for all its rounds.
 */
#include "core/crypto.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>
#include <QUuid>

namespace zelka::server::crypto {

namespace {
constexpr int kBlock = 64; // SHA-256 block size
constexpr int kDigest = 32;

// HMAC-SHA256 with the key's pads computed once.
class HmacSha256 {
  public:
    explicit HmacSha256(QByteArray key) {
        // HMAC needs a key of exactly one block: a longer one is replaced by its 32-byte digest,
        // then zeros fill the rest, so the append below never gets a negative count.
        if (key.size() > kBlock)
            key = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
        key.append(QByteArray(kBlock - key.size(), '\0'));
        m_ipad.resize(kBlock);
        m_opad.resize(kBlock);
        for (int i = 0; i < kBlock; ++i) {
            m_ipad[i] = char(key[i] ^ 0x36);
            m_opad[i] = char(key[i] ^ 0x5c);
        }
    }

    // Writes the MAC of message into out (kDigest bytes).
    void mac(QByteArrayView message, char *out) {
        m_inner.reset();
        m_inner.addData(m_ipad);
        m_inner.addData(message);
        // This view points into m_inner's own storage, so m_inner must not be reset before the
        // outer hash has read it.
        const QByteArrayView innerDigest = m_inner.resultView();
        m_outer.reset();
        m_outer.addData(m_opad);
        m_outer.addData(innerDigest);
        const QByteArrayView digest = m_outer.resultView();
        memcpy(out, digest.data(), kDigest);
    }

  private:
    QByteArray m_ipad;
    QByteArray m_opad;
    QCryptographicHash m_inner{QCryptographicHash::Sha256};
    QCryptographicHash m_outer{QCryptographicHash::Sha256};
};
} // namespace

QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int keyLength) {
    if (iterations < 1 || keyLength < 1)
        return {};
    HmacSha256 hmac(password);
    QByteArray derived;
    derived.reserve(keyLength);
    char u[kDigest];
    char t[kDigest];
    // Block numbers start at 1, as PBKDF2 requires, and go in big-endian after the salt. For a
    // 40-byte key, block 1 gives 32 bytes and block 2 the last 8.
    for (quint32 block = 1; derived.size() < keyLength; ++block) {
        QByteArray first = salt;
        first.append(char(block >> 24))
            .append(char(block >> 16))
            .append(char(block >> 8))
            .append(char(block));
        hmac.mac(first, u);
        memcpy(t, u, kDigest);
        for (int i = 1; i < iterations; ++i) {
            // u is both input and output: mac has hashed the whole message before it writes the
            // result.
            hmac.mac(QByteArrayView(u, kDigest), u);
            for (int j = 0; j < kDigest; ++j)
                t[j] ^= u[j];
        }
        derived.append(t, qMin(kDigest, int(keyLength - derived.size())));
    }
    return derived;
}

QString hashPassword(const QString &password, int iterations) {
    const QByteArray salt = randomBytes(16);
    const QByteArray hash = pbkdf2Sha256(password.toUtf8(), salt, iterations);
    return QStringLiteral("pbkdf2_sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool verifyPassword(const QString &password, const QString &encoded) {
    const QStringList parts = encoded.split(u'$');
    if (parts.size() != 4 || parts[0] != u"pbkdf2_sha256")
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    // An empty expected hash would ask for a key of length 0, get an empty result and compare
    // equal for whatever password was given.
    if (salt.isEmpty() || expected.isEmpty())
        return false;
    // The count and length come from the stored string, so hashes made with another iteration
    // count still verify.
    const QByteArray actual = pbkdf2Sha256(password.toUtf8(), salt, iterations, int(expected.size()));
    return constantTimeEquals(actual, expected);
}

QByteArray randomBytes(int n) {
    QByteArray out;
    // Rounds up to whole 32-bit words: n = 5 fills 2 words, and only 5 of their 8 bytes are
    // copied.
    const int words = (n + 3) / 4;
    QList<quint32> buffer(words);
    QRandomGenerator::system()->fillRange(buffer.data(), buffer.size());
    out.append(reinterpret_cast<const char *>(buffer.constData()), n);
    return out;
}

QString newToken() {
    return QString::fromLatin1(
        randomBytes(32).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString sha256Hex(const QString &text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b) {
    if (a.size() != b.size())
        return false;
    // Differences are gathered over the full length with no early exit; only unequal sizes return
    // sooner.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace zelka::server::crypto
