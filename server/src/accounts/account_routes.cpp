// The signed-in member's own account:
//   PUT  /users/me/profile       any of {firstName, lastName, phone, email, avatarUrl}
//                                -> the account as /auth/me shows it
//   POST /auth/change-password   {currentPassword, newPassword} -> {}; the
//                                account's other sessions end
// Each member changes only their own account, whatever their role.
#include "accounts/auth.h"
#include "accounts/authreplies.h"
#include "core/database.h"
#include "core/recordbounds.h"
#include "http/deferred.h"
#include "http/router.h"
#include "routes.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <optional>

namespace zelka::server {

namespace {

// Counted with size(), in UTF-16 units. The refusal texts spell out 80 and, for passwords, 256, so
// a limit and its message change together.
constexpr qsizetype kMaxNameLength = 80;
constexpr qsizetype kMaxPasswordLength = 256;

// typeError walks this list. A field handled below but missing here would not have its type
// checked, and a body holding only that field would be refused as nothing to change.
const char *const kProfileFields[] = {"firstName", "lastName", "phone", "email", "avatarUrl"};

// The profile as it will stand, and why it cannot, when it cannot.
struct ProfileChange {
    // Starts as the stored account; the apply functions overwrite only the fields the body
    // carries, so the rest keep their values.
    Account account;
    // Empty while nothing is wrong. A later check overwrites an earlier message, so the member
    // sees the last one.
    QString error;
    // Kept apart from error so that updateProfile can report malformed input before a login taken
    // by someone else.
    std::optional<HttpResponse> conflict;
};

// A rough shape only: one @ with something on both sides, no space, 254 at most. "a@b" passes (at
// is 1, below 2), "a@" fails (1 is not below 1), and without an @ indexOf gives -1.
bool isEmailShape(const QString &email) {
    const qsizetype at = email.indexOf(u'@');
    return at > 0 && at < email.size() - 1 && email.count(u'@') == 1 && !email.contains(u' ') &&
           email.size() <= 254;
}

// Sent as text: a value of another type is refused rather than ignored.
QString typeError(const QJsonObject &body) {
    bool any = false;
    for (const char *field : kProfileFields) {
        const QJsonValue v = body.value(QLatin1String(field));
        // Only an absent field is skipped. A JSON null is present and not a string, so it is
        // refused; a field is emptied with "".
        if (v.isUndefined())
            continue;
        if (!v.isString())
            return QStringLiteral("« %1 » doit être un texte").arg(QLatin1String(field));
        any = true;
    }
    // Fields of other names are ignored, so a body with only those counts as having nothing to
    // change.
    return any ? QString() : QStringLiteral("Aucun champ à modifier");
}

// The first name may be changed but not emptied; the last name may be empty. A refused value still
// lands in change.account, which does no harm because updateProfile returns before saving when
// error is set.
void applyNames(const QJsonObject &body, ProfileChange &change) {
    if (body.contains("firstName")) {
        const QString first = stringField(body, "firstName");
        if (first.isEmpty())
            change.error = QStringLiteral("Le prénom est obligatoire");
        else if (first.size() > kMaxNameLength)
            change.error = QStringLiteral("Le prénom est trop long (80 caractères au plus)");
        change.account.firstName = first;
    }
    if (body.contains("lastName")) {
        const QString last = stringField(body, "lastName");
        if (last.size() > kMaxNameLength)
            change.error = QStringLiteral("Le nom est trop long (80 caractères au plus)");
        change.account.lastName = last;
    }
}

void applyPhone(AuthService &auth, const QJsonObject &body, ProfileChange &change) {
    if (!body.contains("phone"))
        return;
    const QString raw = stringField(body, "phone");
    // Validated after normalising but against the raw text: "abc" normalises to nothing and is
    // refused for having no digits, while a truly empty text passes and removes the number. The 20
    // characters include a leading plus.
    const QString phone = AuthService::normalisePhone(raw);
    if (!raw.isEmpty() &&
        (phone.count(QRegularExpression(QStringLiteral("[0-9]"))) < 6 || phone.size() > 20)) {
        change.error = QStringLiteral("Numéro de téléphone invalide");
        return;
    }
    // findByPhone returns nothing for an empty number, so removing a phone meets no conflict. The
    // id comparison lets members send their own number again.
    const std::optional<Account> holder = auth.findByPhone(phone);
    if (holder && holder->id != change.account.id)
        change.conflict = errorResponse(409, QStringLiteral("PHONE_ALREADY_EXISTS"),
                                        QStringLiteral("Un compte existe déjà avec ce numéro de téléphone"));
    change.account.phone = phone;
}

void applyEmail(AuthService &auth, const QJsonObject &body, ProfileChange &change) {
    if (!body.contains("email"))
        return;
    const QString email = AuthService::normaliseEmail(stringField(body, "email"));
    if (!email.isEmpty() && !isEmailShape(email)) {
        change.error = QStringLiteral("Adresse email invalide");
        return;
    }
    // findByEmail has no check for an empty text of its own, so a removed address is not looked up
    // at all.
    const std::optional<Account> holder = email.isEmpty() ? std::nullopt : auth.findByEmail(email);
    if (holder && holder->id != change.account.id)
        change.conflict = errorResponse(409, QStringLiteral("EMAIL_ALREADY_EXISTS"),
                                        QStringLiteral("Un compte existe déjà avec cet email"));
    change.account.email = email;
}

void applyAvatar(const QJsonObject &body, ProfileChange &change) {
    if (!body.contains("avatarUrl"))
        return;
    const QString url = stringField(body, "avatarUrl");
    // An empty address skips the check and removes the picture.
    if (!url.isEmpty() && !bounds::isWebAddress(url)) {
        change.error = QStringLiteral("Adresse d'image invalide");
        return;
    }
    change.account.avatarUrl = url;
}

// Emptied contact fields are stored as NULL, which findOne reads back as an empty text and
// userJson shows as null.
QVariant nullWhenEmpty(const QString &text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

HttpResponse updateProfile(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    if (const QString error = typeError(body); !error.isEmpty())
        return errors::validation(error);
    AuthService &auth = ctx.services.auth;
    // Read afresh, because the request context supplies only the id here. findById skips disabled
    // accounts, hence the unauthorized answer.
    const std::optional<Account> current = auth.findById(ctx.member().accountId);
    if (!current)
        return errors::unauthorized();

    ProfileChange change{*current, {}, std::nullopt};
    applyNames(body, change);
    applyPhone(auth, body, change);
    applyEmail(auth, body, change);
    applyAvatar(body, change);
    if (!change.error.isEmpty())
        return errors::validation(change.error);
    if (change.conflict)
        return *change.conflict;
    // An account that signs in with a password keeps something to sign in with.
    const Account &next = change.account;
    // Checked on the combined result, since one request may empty both fields, or empty one when
    // the other was already missing. Accounts without a password, such as those from
    // createMemberAccount, may have neither.
    if (!next.passwordHash.isEmpty() && next.email.isEmpty() && next.phone.isEmpty())
        return errors::validation(QStringLiteral("Gardez un email ou un téléphone pour vous connecter"));

    // All five columns are written each time; those not sent get back the value read above. Role,
    // organization and password are left alone.
    ctx.services.db.exec(QStringLiteral("UPDATE accounts SET first_name = ?, last_name = ?, phone = ?,"
                                        " email = ?, avatar_url = ? WHERE id = ?"),
                         {next.firstName, next.lastName.isNull() ? QStringLiteral("") : next.lastName,
                          nullWhenEmpty(next.phone), nullWhenEmpty(next.email), nullWhenEmpty(next.avatarUrl),
                          next.id});
    // The account is given twice, as the top-level fields and again under "user".
    QJsonObject answer = AuthService::userJson(next);
    answer.insert("user", AuthService::userJson(next));
    return jsonResponse(200, answer);
}

QFuture<HttpResponse> changePassword(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    // Passwords as typed: blanks are part of them.
    const QString current = stringField(body, "currentPassword", false);
    const QString next = stringField(body, "newPassword", false);
    if (current.isEmpty() || next.isEmpty())
        return QtFuture::makeReadyFuture(missingFields());
    // Counts code points, so an emoji outside the basic plane is one character here and not two.
    // The upper limit below counts UTF-16 units.
    if (next.toUcs4().size() < 6)
        return QtFuture::makeReadyFuture(
            errors::validation(QStringLiteral("Le mot de passe doit contenir au moins 6 caractères")));
    if (next.size() > kMaxPasswordLength)
        return QtFuture::makeReadyFuture(
            errors::validation(QStringLiteral("Le mot de passe est trop long (256 caractères au plus)")));

    return continueOn(
        ctx.services.auth.eventLoopContext(), ctx.services.auth.changePassword(ctx.member(), current, next),
        [](const PasswordChangeResult &result) {
            using Outcome = PasswordChangeResult::Outcome;
            // WrongPassword leaves the switch for the return below it, which also gives the lambda
            // an answer on every path.
            switch (result.outcome) {
            case Outcome::Changed:
                return jsonResponse(200, QJsonObject{});
            case Outcome::Throttled:
                return tooManyAttempts(result.retryAfterSeconds);
            case Outcome::NoPassword:
                return errors::validation(QStringLiteral("Ce compte se connecte sans mot de passe"));
            case Outcome::WrongPassword:
                break;
            }
            return errorResponse(400, QStringLiteral("WRONG_PASSWORD"),
                                 QStringLiteral("Mot de passe actuel incorrect"));
        });
}

} // namespace

void registerAccountRoutes(Router &router) {
    router.add(QStringLiteral("PUT"), QStringLiteral("/users/me/profile"), updateProfile);
    // Hashes passwords, so it answers later; an Idempotency-Key is not kept
    // for deferred routes, and a repeated change is refused by the old password.
    router.addDeferred(QStringLiteral("POST"), QStringLiteral("/auth/change-password"), changePassword);
}

} // namespace zelka::server
