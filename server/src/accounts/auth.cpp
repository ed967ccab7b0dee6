/*
 * Keeps accounts, sign-in and session tokens in the database. A sign-in goes through
 * checkCredentials, which applies the limits, verifies the password off the calling thread and
 * ends in finishSignIn; issueTokens then makes a pair that authenticate checks on requests and
 * refresh replaces. Tokens descending from one sign-in share a family, which is how logout and the
 * reuse check end them together. The attempt counters and known addresses live in memory and are
 * shared by sign-in and password change.
 */
#include "accounts/auth.h"

#include "core/crypto.h"
#include "http/deferred.h"
#include "http/http.h"

#include <QSqlQuery>
#include <QtConcurrent/QtConcurrentRun>

namespace zelka::server {

QString AuthService::normaliseEmail(const QString &email) {
    return email.trimmed().toLower();
}

// Keeps ASCII digits and a plus that comes before them: "+33 6 12.34" becomes "+3361234". A lone
// plus becomes empty. Country prefixes are not rewritten, so "0612" and "+33612" stay different
// numbers.
QString AuthService::normalisePhone(const QString &phone) {
    const QString trimmed = phone.trimmed();
    QString out;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c >= u'0' && c <= u'9')
            out.append(c);
        else if (c == u'+' && out.isEmpty())
            out.append(c);
    }
    return out == u"+" ? QString() : out;
}

// findByLogin makes the same e-mail or phone choice on the result, so the two must keep using the
// same test.
QString AuthService::normaliseLogin(const QString &login) {
    const QString trimmed = login.trimmed();
    return looksLikeEmail(trimmed) ? normaliseEmail(trimmed) : normalisePhone(trimmed);
}

// whereClause is pasted into the SQL, so it must be fixed text with one placeholder; the value
// itself is bound. Disabled accounts are not found. Suspended ones are: suspension is asked
// through isSuspended and enforced by authenticate and refresh.
std::optional<Account> AuthService::findOne(const QString &whereClause, const QVariant &value) {
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT id, email, phone, password_hash, first_name, last_name,"
                                           " organization_id, role, avatar_url FROM accounts"
                                           " WHERE disabled_at IS NULL AND ") +
                                whereClause,
                            {value});
    if (!q.next())
        return std::nullopt;
    Account a;
    a.id = q.value(0).toString();
    a.email = q.value(1).isNull() ? QString() : q.value(1).toString();
    a.phone = q.value(2).isNull() ? QString() : q.value(2).toString();
    a.passwordHash = q.value(3).isNull() ? QString() : q.value(3).toString();
    a.firstName = q.value(4).toString();
    a.lastName = q.value(5).toString();
    a.organizationId = q.value(6).toString();
    // A NULL role, as createOwnerAccount writes it, leaves role unset, and userJson shows it as
    // null.
    if (!q.value(7).isNull())
        a.role = q.value(7).toString();
    a.avatarUrl = q.value(8).isNull() ? QString() : q.value(8).toString();
    return a;
}

std::optional<Account> AuthService::findById(const QString &id) {
    return findOne(QStringLiteral("id = ?"), id);
}

std::optional<Account> AuthService::findByEmail(const QString &normalisedEmail) {
    return findOne(QStringLiteral("email = ?"), normalisedEmail);
}

std::optional<Account> AuthService::findByPhone(const QString &normalisedPhone) {
    if (normalisedPhone.isEmpty())
        return std::nullopt;
    return findOne(QStringLiteral("phone = ?"), normalisedPhone);
}

std::optional<Account> AuthService::findByLogin(const QString &normalisedLogin) {
    if (normalisedLogin.isEmpty())
        return std::nullopt;
    return looksLikeEmail(normalisedLogin) ? findByEmail(normalisedLogin) : findByPhone(normalisedLogin);
}

// Stores what it is given: the e-mail and phone must already be normalised, since lookups compare
// them exactly, and the password already hashed.
Account AuthService::createOwnerAccount(const QString &email, const QString &phone,
                                        const QString &passwordHash, const QString &firstName,
                                        const QString &lastName, const QString &organizationName) {
    const qint64 now = nowMs();
    Account a;
    a.id = crypto::newId();
    a.email = email;
    a.phone = phone;
    a.passwordHash = passwordHash;
    a.firstName = firstName;
    a.lastName = lastName;
    // Both ids are made before either insert, because the organization row names its owner and the
    // account row names its organization.
    a.organizationId = crypto::newId();

    m_db.exec(QStringLiteral(
                  "INSERT INTO organizations (id, name, owner_account_id, created_at) VALUES (?, ?, ?, ?)"),
              {a.organizationId, organizationName, a.id, now});
    m_db.exec(QStringLiteral("INSERT INTO accounts (id, email, phone, password_hash, first_name, last_name,"
                             " organization_id, role, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, NULL, ?)"),
              {a.id, a.email, phone.isEmpty() ? QVariant() : QVariant(phone), a.passwordHash, a.firstName,
               // A null QString binds as SQL NULL; the column wants ''.
               a.lastName.isNull() ? QStringLiteral("") : a.lastName, a.organizationId, now});
    return a;
}

// Has no e-mail, phone or password, so no login finds it. Adding an e-mail later through the
// profile is not enough to sign in by password either, as checkCredentials fails an account
// without a hash.
Account AuthService::createMemberAccount(const QString &id, const QString &organizationId, const QString &nom,
                                         const QString &role) {
    Account a;
    a.id = id;
    a.firstName = nom;
    a.lastName = QStringLiteral("");
    a.organizationId = organizationId;
    a.role = role;
    m_db.exec(
        QStringLiteral("INSERT INTO accounts (id, email, phone, password_hash, first_name, last_name,"
                       " organization_id, role, created_at) VALUES (?, NULL, NULL, NULL, ?, '', ?, ?, ?)"),
        {a.id, a.firstName, a.organizationId, role, nowMs()});
    return a;
}

// Takes effect on the member's next request without new tokens, because authenticate reads the
// role from the account row.
void AuthService::changeRole(const QString &accountId, const QString &role) {
    m_db.exec(QStringLiteral("UPDATE accounts SET role = ? WHERE id = ?"), {role, accountId});
}

// The row stays, with the time it was first disabled, but findOne no longer returns it. Its
// sessions end, and its marketplace and device tokens are deleted.
void AuthService::disableAccount(const QString &accountId) {
    const qint64 now = nowMs();
    m_db.exec(QStringLiteral("UPDATE accounts SET disabled_at = ? WHERE id = ? AND disabled_at IS NULL"),
              {now, accountId});
    m_db.exec(QStringLiteral("UPDATE tokens SET revoked_at = ? WHERE account_id = ? AND revoked_at IS NULL"),
              {now, accountId});
    m_db.exec(QStringLiteral("DELETE FROM marketplace_tokens WHERE account_id = ?"), {accountId});
    m_db.exec(QStringLiteral("DELETE FROM device_tokens WHERE account_id = ?"), {accountId});
}

QFuture<SignInResult> AuthService::checkCredentials(const QString &rawLogin, const QString &password,
                                                    const QString &clientAddress) {
    QString login = normaliseLogin(rawLogin);
    // Text that normalises to nothing still counts, under its raw form.
    if (login.isEmpty())
        login = rawLogin.trimmed();
    const std::optional<Account> account = findByLogin(login);
    // Guesses count against the account, whichever of its logins (e-mail or
    // phone) they name, so two logins do not buy twice the guesses; a login
    // of no account counts under itself.
    const QString subject =
        account ? QStringLiteral("account\n") + account->id : QStringLiteral("login\n") + login;
    // Subject and address together, so failures from one place do not lock the same login
    // elsewhere. The newlines keep the parts apart.
    const QString loginKey = subject + u'\n' + clientAddress;

    SignInResult throttled;
    throttled.outcome = SignInResult::Outcome::Throttled;
    qint64 loginRetry = 0;
    qint64 addressRetry = 0;
    // Both limits are asked before deciding, so the time given is the longer of the two waits.
    const bool loginLocked = m_loginAttempts.isThrottled(loginKey, &loginRetry);
    const bool addressLocked = m_addressAttempts.isThrottled(clientAddress, &addressRetry);
    // Attempts refused here are not recorded, so trying again while locked does not prolong the
    // lock. They take no turn from the pacer either.
    if (loginLocked || addressLocked) {
        throttled.retryAfterSeconds = qMax(loginLocked ? loginRetry : 0, addressLocked ? addressRetry : 0);
        return QtFuture::makeReadyFuture(throttled);
    }
    // The owner's own devices are not held back by guesses from elsewhere.
    qint64 waitMs = 0;
    const bool known = isKnownAddress(subject, clientAddress);
    if (!known) {
        // Taking a turn already counts as a failure for the subject. A refused turn does not, and
        // returns before the other two counters are touched.
        const GuessPacer::Turn turn = m_loginGuesses.take(subject, nowMs());
        if (turn.refusedForSeconds > 0) {
            throttled.retryAfterSeconds = turn.refusedForSeconds;
            return QtFuture::makeReadyFuture(throttled);
        }
        waitMs = turn.waitMs;
    }
    // Counted as failed until the check says otherwise, so that checks still
    // running or waiting their turn count against the limits too.
    m_loginAttempts.recordFailure(loginKey);
    m_addressAttempts.recordFailure(clientAddress);

    // Unknown logins cost the same time as known ones, so timing does not
    // tell which accounts exist.
    const QString encoded = account && !account->passwordHash.isEmpty() ? account->passwordHash : QString();
    const int iterations = m_config.passwordIterations;
    // Captures copies only, not the service, since the work runs outside the event loop. The wait
    // comes before the hashing, so a guess held back costs no computation meanwhile.
    const QFuture<bool> check = runAfter(&m_eventLoopContext, waitMs, [password, encoded, iterations]() {
        if (!encoded.isEmpty())
            return crypto::verifyPassword(password, encoded);
        (void)crypto::pbkdf2Sha256(password.toUtf8(), crypto::randomBytes(16), iterations);
        return false;
    });
    return continueOn(&m_eventLoopContext, check,
                      [this, subject, loginKey, clientAddress, account, known](bool passwordOk) {
                          const SignInResult result =
                              finishSignIn(passwordOk, subject, loginKey, clientAddress, account);
                          // Only an address that was not known took a turn, so only then is there
                          // a failure to take back. known is the value from before the check: by
                          // now finishSignIn has remembered the address and asking again would say
                          // yes.
                          if (result.outcome == SignInResult::Outcome::Accepted && !known)
                              m_loginGuesses.withdrawLatest(subject);
                          return result;
                      });
}

// Settles the counters once the password is checked. On failure they stay as checkCredentials left
// them, with the attempt counted.
SignInResult AuthService::finishSignIn(bool passwordOk, const QString &subject, const QString &loginKey,
                                       const QString &clientAddress, const std::optional<Account> &account) {
    SignInResult result;
    // The account may have gone while its password was being checked.
    result.account = passwordOk && account ? findById(account->id) : std::nullopt;
    if (!result.account)
        return result;
    // A success clears this login's failures from this address, but takes back only its own
    // failure from the address count. Otherwise signing in to one account would wipe the guesses
    // made from there at others.
    m_loginAttempts.clear(loginKey);
    m_addressAttempts.withdrawLatest(clientAddress);
    rememberAddress(subject, clientAddress);
    result.outcome = SignInResult::Outcome::Accepted;
    return result;
}

bool AuthService::isKnownAddress(const QString &subject, const QString &clientAddress) {
    // An address never seen gives -1. value() is used at both levels so that asking adds no
    // entries.
    const qint64 since = m_knownAddresses.value(subject).value(clientAddress, -1);
    return since >= 0 && since > nowMs() - m_config.refreshTtlSeconds * 1000;
}

// Each accepted sign-in renews the address for as long as a refresh token lives. Older addresses
// of the same subject are dropped on the way, at the same limit isKnownAddress uses. Being in
// memory, the list is empty after a restart and the pacer then applies to everyone.
void AuthService::rememberAddress(const QString &subject, const QString &clientAddress) {
    const qint64 now = nowMs();
    QHash<QString, qint64> &addresses = m_knownAddresses[subject];
    addresses.removeIf([cutoff = now - m_config.refreshTtlSeconds * 1000](const auto &entry) {
        return entry.value() <= cutoff;
    });
    addresses.insert(clientAddress, now);
}

QFuture<QString> AuthService::hashPassword(const QString &password) const {
    // Copied out first, so the worker does not read the service's members.
    const int iterations = m_config.passwordIterations;
    return QtConcurrent::run([password, iterations]() { return crypto::hashPassword(password, iterations); });
}

// False means no such account, or a disabled one. Suspending an account again moves its date.
bool AuthService::setSuspended(const QString &accountId, bool suspended) {
    const qint64 now = nowMs();
    QSqlQuery q =
        m_db.exec(QStringLiteral("UPDATE accounts SET suspended_at = ? WHERE id = ? AND disabled_at IS NULL"),
                  {suspended ? QVariant(now) : QVariant(), accountId});
    if (q.numRowsAffected() != 1)
        return false;
    // Lifting a suspension does not bring these tokens back: the member has to sign in again.
    if (suspended)
        m_db.exec(
            QStringLiteral("UPDATE tokens SET revoked_at = ? WHERE account_id = ? AND revoked_at IS NULL"),
            {now, accountId});
    return true;
}

// An unknown id counts as not suspended.
bool AuthService::isSuspended(const QString &accountId) {
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT suspended_at FROM accounts WHERE id = ?"), {accountId});
    return q.next() && !q.value(0).isNull();
}

// Gives an administrator a session on another account, ending one hour from now. The
// viewing_sessions row ties the family to the administrator: authenticate reads viewingAdminId
// from it, and refresh finds the end time there.
TokenPair AuthService::issueViewingTokens(const QString &accountId, const QString &adminAccountId) {
    const QString family = crypto::newId();
    const qint64 endsAt = nowMs() + 3600LL * 1000;
    m_db.exec(QStringLiteral("INSERT INTO viewing_sessions (family_id, admin_account_id, account_id, ends_at)"
                             " VALUES (?, ?, ?, ?)"),
              {family, adminAccountId, accountId, endsAt});
    const TokenPair pair = issueTokens(accountId, family);
    endTokensBy(pair, endsAt);
    return pair;
}

// Only ever shortens a token's life. With an end in one hour, an access token good for 15 minutes
// keeps its 15, while a refresh token good for days is cut to the hour.
void AuthService::endTokensBy(const TokenPair &pair, qint64 endsAt) {
    m_db.exec(QStringLiteral("UPDATE tokens SET expires_at = MIN(expires_at, ?) WHERE token_hash IN (?, ?)"),
              {endsAt, crypto::sha256Hex(pair.accessToken), crypto::sha256Hex(pair.refreshToken)});
}

TokenPair AuthService::issueTokens(const QString &accountId) {
    return issueTokens(accountId, crypto::newId());
}

TokenPair AuthService::issueTokens(const QString &accountId, const QString &familyId) {
    const qint64 now = nowMs();
    // Housekeeping: forget tokens that ended more than a day ago.
    m_db.exec(QStringLiteral("DELETE FROM tokens WHERE expires_at < ?"), {now - 24LL * 3600 * 1000});

    // The caller gets the tokens themselves, but the table only their hashes, so they cannot be
    // read back later and each lookup hashes what it is sent.
    TokenPair pair{crypto::newToken(), crypto::newToken()};
    QSqlQuery access = m_db.exec(
        QStringLiteral("INSERT INTO tokens (account_id, kind, token_hash, family_id, created_at, expires_at)"
                       " VALUES (?, 'access', ?, ?, ?, ?)"),
        {accountId, crypto::sha256Hex(pair.accessToken), familyId, now,
         now + m_config.accessTtlSeconds * 1000});
    // The access token goes in first because the refresh row points at it through pair_id. refresh
    // and logout use that link to find the other half of the pair.
    const qint64 accessId = access.lastInsertId().toLongLong();
    m_db.exec(
        QStringLiteral("INSERT INTO tokens (account_id, kind, token_hash, pair_id, family_id, created_at,"
                       " expires_at) VALUES (?, 'refresh', ?, ?, ?, ?, ?)"),
        {accountId, crypto::sha256Hex(pair.refreshToken), accessId, familyId, now,
         now + m_config.refreshTtlSeconds * 1000});
    return pair;
}

// Expects "Bearer" in any letter case, a space and a token. Refresh tokens are refused by their
// kind. The account's state is read on every call, so disabling or suspending it works at once,
// even for a token not revoked.
std::optional<Caller> AuthService::authenticate(const QByteArray &authorizationHeader) {
    const QByteArray header = authorizationHeader.trimmed();
    static const QByteArray prefix = "bearer ";
    if (header.size() <= prefix.size() || header.left(prefix.size()).toLower() != prefix)
        return std::nullopt;
    const QString token = QString::fromLatin1(header.mid(prefix.size()).trimmed());
    if (token.isEmpty())
        return std::nullopt;

    // The LEFT JOIN keeps ordinary sessions, which have no viewing row; their viewingAdminId comes
    // out empty.
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT t.id, a.id, a.organization_id, a.role, a.platform_admin, a.email,"
                                 " v.admin_account_id"
                                 " FROM tokens t"
                                 " JOIN accounts a ON a.id = t.account_id"
                                 " LEFT JOIN viewing_sessions v ON v.family_id = t.family_id"
                                 " WHERE t.token_hash = ? AND t.kind = 'access' AND t.revoked_at IS NULL"
                                 " AND a.disabled_at IS NULL AND a.suspended_at IS NULL"
                                 " AND t.expires_at > ?"),
                  {crypto::sha256Hex(token), nowMs()});
    if (!q.next())
        return std::nullopt;
    Caller c;
    c.accessTokenId = q.value(0).toLongLong();
    c.accountId = q.value(1).toString();
    c.organizationId = q.value(2).toString();
    if (!q.value(3).isNull())
        c.role = q.value(3).toString();
    c.platformAdmin = q.value(4).toInt() == 1 ||
                      (!q.value(5).isNull() && m_config.platformAdmins.contains(q.value(5).toString()));
    c.viewingAdminId = q.value(6).toString();
    return c;
}

// Each refresh token works once: it is marked used, its access token is revoked and a new pair
// takes over in the same family. An unknown, expired or revoked token gives nothing, as does one
// of a disabled or suspended account.
std::optional<TokenPair> AuthService::refresh(const QString &refreshToken) {
    if (refreshToken.isEmpty())
        return std::nullopt;
    const qint64 now = nowMs();
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT t.id, t.account_id, t.pair_id, t.family_id, t.used_at"
                                           " FROM tokens t JOIN accounts a ON a.id = t.account_id"
                                           " WHERE t.token_hash = ? AND t.kind = 'refresh'"
                                           " AND t.revoked_at IS NULL"
                                           " AND t.expires_at > ? AND a.disabled_at IS NULL"
                                           " AND a.suspended_at IS NULL"),
                            {crypto::sha256Hex(refreshToken), now});
    if (!q.next())
        return std::nullopt;
    const qint64 id = q.value(0).toLongLong();
    const QString accountId = q.value(1).toString();
    const QVariant pairId = q.value(2);
    // A token stored without a family starts one here, which its successors then carry.
    const QString familyId = q.value(3).isNull() ? crypto::newId() : q.value(3).toString();
    // A used token coming back means two holders have the same one, and nothing tells which is the
    // rightful one. The whole family ends, including the pair issued since. This needs used rows
    // to stay in the table, and issueTokens removes them only after they expire.
    if (!q.value(4).isNull()) {
        endFamily(familyId, now);
        return std::nullopt;
    }

    // The used_at condition settles two renewals that both passed the check above: one row is
    // changed for the first, none for the second, which gets no pair.
    QSqlQuery used = m_db.exec(
        QStringLiteral("UPDATE tokens SET used_at = ? WHERE id = ? AND used_at IS NULL"), {now, id});
    if (used.numRowsAffected() != 1)
        return std::nullopt;
    // Otherwise the old access token would go on working beside the new one until it expired.
    if (!pairId.isNull())
        m_db.exec(QStringLiteral("UPDATE tokens SET revoked_at = ? WHERE id = ? AND revoked_at IS NULL"),
                  {now, pairId});
    const TokenPair pair = issueTokens(accountId, familyId);
    // A viewing session stays one when renewed, and still ends on time.
    QSqlQuery viewing =
        m_db.exec(QStringLiteral("SELECT ends_at FROM viewing_sessions WHERE family_id = ?"), {familyId});
    if (viewing.next())
        endTokensBy(pair, viewing.value(0).toLongLong());
    return pair;
}

// Tokens already revoked keep their first date.
void AuthService::endFamily(const QString &familyId, qint64 now) {
    m_db.exec(QStringLiteral("UPDATE tokens SET revoked_at = ? WHERE family_id = ? AND revoked_at IS NULL"),
              {now, familyId});
}

// Empty when the token is gone or was stored without a family.
QString AuthService::familyOf(qint64 accessTokenId) {
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT family_id FROM tokens WHERE id = ?"), {accessTokenId});
    return q.next() && !q.value(0).isNull() ? q.value(0).toString() : QString();
}

void AuthService::logout(const Caller &caller) {
    const qint64 now = nowMs();
    // Ending the family also covers pairs issued by earlier or later renewals of this sign-in, not
    // just the token in the request.
    const QString family = familyOf(caller.accessTokenId);
    if (!family.isEmpty())
        endFamily(family, now);
    // A token from before families: its own pair.
    m_db.exec(QStringLiteral("UPDATE tokens SET revoked_at = ? WHERE (id = ? OR pair_id = ?)"
                             " AND revoked_at IS NULL"),
              {now, caller.accessTokenId, caller.accessTokenId});
}

// True means the token was known, not that a session was still open: expiry, use and revocation
// are not checked, so logging out twice with it gives true again.
bool AuthService::logoutByRefresh(const QString &refreshToken) {
    if (refreshToken.isEmpty())
        return false;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT id, pair_id, family_id FROM tokens"
                                           " WHERE token_hash = ? AND kind = 'refresh'"),
                            {crypto::sha256Hex(refreshToken)});
    if (!q.next())
        return false;
    const qint64 now = nowMs();
    if (!q.value(2).isNull())
        endFamily(q.value(2).toString(), now);
    // A token from before families: its own pair.
    m_db.exec(QStringLiteral("UPDATE tokens SET revoked_at = ? WHERE id IN (?, ?) AND revoked_at IS NULL"),
              {now, q.value(0), q.value(1)});
    return true;
}

// Names the account a refresh token was issued to, even if it has expired, been used or been
// revoked. The answer does not show that the session is still open.
std::optional<QString> AuthService::accountOfRefresh(const QString &refreshToken) {
    if (refreshToken.isEmpty())
        return std::nullopt;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT account_id FROM tokens WHERE token_hash = ? AND kind = 'refresh'"),
                            {crypto::sha256Hex(refreshToken)});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

// Spares the caller's family, the access token in use and the refresh token paired with it;
// everything else of the account is revoked.
void AuthService::endOtherSessions(const Caller &caller) {
    const qint64 now = nowMs();
    const QString family = familyOf(caller.accessTokenId);
    // The IS NULL tests are needed because comparing NULL with != is not true in SQL. Access
    // tokens have no pair_id, so without the test those of the other sessions would be left
    // working.
    m_db.exec(QStringLiteral("UPDATE tokens SET revoked_at = ? WHERE account_id = ? AND revoked_at IS NULL"
                             " AND (family_id IS NULL OR family_id != ?)"
                             " AND id != ? AND (pair_id IS NULL OR pair_id != ?)"),
              // An empty family binds as '' (a null text would bind as NULL and match nothing).
              {now, caller.accountId, family.isEmpty() ? QStringLiteral("") : family, caller.accessTokenId,
               caller.accessTokenId});
    // A marketplace token not yet exchanged would open a new session.
    m_db.exec(QStringLiteral("DELETE FROM marketplace_tokens WHERE account_id = ?"), {caller.accountId});
}

QFuture<PasswordChangeResult> AuthService::changePassword(const Caller &caller, const QString &current,
                                                          const QString &next) {
    // Shares m_loginAttempts with sign-in, but the prefix keeps the counts apart. The address is
    // not part of the key, so tries from several places add up for the account.
    const QString key = QStringLiteral("password-change\n") + caller.accountId;
    PasswordChangeResult refused;
    qint64 retry = 0;
    if (m_loginAttempts.isThrottled(key, &retry)) {
        refused.outcome = PasswordChangeResult::Outcome::Throttled;
        refused.retryAfterSeconds = retry;
        return QtFuture::makeReadyFuture(refused);
    }
    const std::optional<Account> account = findById(caller.accountId);
    if (!account || account->passwordHash.isEmpty()) {
        refused.outcome = PasswordChangeResult::Outcome::NoPassword;
        return QtFuture::makeReadyFuture(refused);
    }
    // Counted as failed until the check says otherwise (checks still running count too).
    m_loginAttempts.recordFailure(key);
    // The hash read now serves twice: the worker verifies against it, and the update below
    // requires it to be still in place.
    const QString encoded = account->passwordHash;
    const int iterations = m_config.passwordIterations;
    // Both the check and the new hash on the worker: an empty hash means refused.
    const QFuture<QString> work = QtConcurrent::run([current, next, encoded, iterations]() {
        if (!crypto::verifyPassword(current, encoded))
            return QString();
        return crypto::hashPassword(next, iterations);
    });
    return continueOn(&m_eventLoopContext, work, [this, caller, key, encoded](const QString &hash) {
        PasswordChangeResult result;
        // The old password was wrong. The failure recorded before the check stays counted.
        if (hash.isEmpty())
            return result;
        // The new hash and the end of the other sessions are committed together, so the password
        // does not change while old sessions live on.
        Transaction tx(m_db);
        // Changed meanwhile by another request: this one checked the old password.
        QSqlQuery q = m_db.exec(QStringLiteral("UPDATE accounts SET password_hash = ?"
                                               " WHERE id = ? AND password_hash = ? AND disabled_at IS NULL"),
                                {hash, caller.accountId, encoded});
        // No row matches when the hash was replaced or the account disabled during the check;
        // nothing has been changed then.
        if (q.numRowsAffected() != 1)
            return result;
        endOtherSessions(caller);
        tx.commit();
        // Only after the commit, so an attempt that did not go through stays counted.
        m_loginAttempts.clear(key);
        result.outcome = PasswordChangeResult::Outcome::Changed;
        return result;
    });
}

// Makes clients renew: refresh tokens are untouched and still give a new pair. authenticate wants
// an end later than now, so now - 1 ends a token at once. Returns how many were cut short, leaving
// out those that had already ended.
int AuthService::expireAllAccessTokens() {
    const qint64 now = nowMs();
    QSqlQuery q =
        m_db.exec(QStringLiteral("UPDATE tokens SET expires_at = ? WHERE kind = 'access' AND expires_at > ?"),
                  {now - 1, now - 1});
    return q.numRowsAffected();
}

QString AuthService::organizationName(const QString &organizationId) {
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT name FROM organizations WHERE id = ?"), {organizationId});
    return q.next() ? q.value(0).toString() : QString();
}

// The account as clients see it, without the password hash or the organization. A missing e-mail,
// phone, picture or role is null, while the names are always text.
QJsonObject AuthService::userJson(const Account &account) {
    // Trimmed so that an empty last name leaves no blank at the end: "Marie" and "" give "Marie".
    const QString fullName = (account.firstName + u' ' + account.lastName).trimmed();
    return QJsonObject{
        {"id", account.id},
        {"email", account.email.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(account.email)},
        {"firstName", account.firstName},
        {"lastName", account.lastName},
        {"nom", fullName},
        {"phone", account.phone.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(account.phone)},
        {"role", account.role ? QJsonValue(*account.role) : QJsonValue(QJsonValue::Null)},
        {"avatarUrl",
         account.avatarUrl.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(account.avatarUrl)},
    };
}

} // namespace zelka::server
