// /vovad/equipe: the organisation's team, run by management.
//   GET    /vovad/equipe              the members, pending invitations included
//   POST   /vovad/equipe/invitations  a new member with an invitation code
//   PATCH  /vovad/equipe/{id}         change a member's role
//   DELETE /vovad/equipe/{id}         remove a member; their tokens stop working
//   POST   /vovad/equipe/rejoindre    redeem a code (no bearer: the code is the credential)
// A manager runs the team but cannot create, promote to, change or remove a
// gérant; nobody changes or removes their own membership, so a team cannot
// lock itself out by accident.
#include "accounts/attemptlimiter.h"
#include "accounts/auth.h"
#include "accounts/authreplies.h"
#include "accounts/pushhub.h"
#include "accounts/team.h"
#include "core/references.h"
#include "http/router.h"
#include "routes.h"

#include <QJsonArray>

#include <optional>

namespace zelka::server {

namespace {

HttpResponse memberNotFound() {
    return errorResponse(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Membre introuvable"));
}

HttpResponse invalidCode() {
    return errorResponse(404, QStringLiteral("INVALID_CODE"),
                         QStringLiteral("Code invalide, expiré ou désactivé"));
}

HttpResponse unknownRole() {
    return errors::validation(QStringLiteral("Rôle inconnu"));
}

// Which gérant-level moves the caller may not make, with the reason.
std::optional<HttpResponse> refuseGerantMove(const Caller &caller, const QString &role) {
    if (role == roles::gerant && caller.hasRole(roles::manager))
        return errors::forbidden(QStringLiteral("Seul le propriétaire ou un gérant peut gérer un gérant"));
    return std::nullopt;
}

std::optional<HttpResponse> refuseSelf(const Caller &caller, const team::Member &member) {
    if (caller.accountId == member.id)
        return errors::forbidden(QStringLiteral("Vous ne pouvez pas modifier votre propre accès"));
    return std::nullopt;
}

// Optional text fields: absent or null mean "none"; anything but text is refused.
bool readOptionalText(const QJsonObject &body, const char *name, QString *out) {
    const QJsonValue v = body.value(QLatin1String(name));
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isString())
        return false;
    *out = v.toString().trimmed();
    return true;
}

std::optional<HttpResponse> readInvitation(const QJsonObject &body, team::NewInvitation *invitation) {
    invitation->nom = stringField(body, "nom");
    if (invitation->nom.isEmpty())
        return errors::validation(QStringLiteral("Le nom est requis"));
    invitation->role = stringField(body, "role");
    if (!roles::isKnown(invitation->role))
        return unknownRole();
    if (!readOptionalText(body, "telephone", &invitation->telephone))
        return errors::validation(QStringLiteral("Numéro de téléphone invalide"));
    if (!readOptionalText(body, "espaceId", &invitation->espaceId))
        return errors::validation(QStringLiteral("Espace invalide"));
    return std::nullopt;
}

HttpResponse listTeam(RequestContext &ctx) {
    QJsonArray members;
    for (const team::Member &m : team::listMembers(ctx.services.db, ctx.member().organizationId))
        members.append(team::memberJson(m));
    return jsonResponse(200, members);
}

HttpResponse inviteMember(RequestContext &ctx) {
    team::NewInvitation invitation;
    if (auto error = readInvitation(ctx.body(), &invitation))
        return *error;
    if (auto refusal = refuseGerantMove(ctx.member(), invitation.role))
        return *refusal;
    if (!invitation.espaceId.isEmpty()) {
        const QJsonObject reference{{"espaceId", invitation.espaceId}};
        if (auto refusal = refuseForeignReferences(ctx.services.db, ctx.member().organizationId, reference))
            return *refusal;
    }
    const std::optional<QString> code = team::newCode(ctx.services.db);
    if (!code)
        return errorResponse(503, QStringLiteral("NO_CODE_AVAILABLE"),
                             QStringLiteral("Impossible de créer un code d'invitation, réessayez"));
    const team::Member member =
        team::createInvitation(ctx.services.db, ctx.member().organizationId, ctx.member().accountId,
                               invitation, *code, ctx.services.config.invitationTtlSeconds);
    return jsonResponse(201, team::memberJson(member));
}

HttpResponse changeMemberRole(RequestContext &ctx) {
    const QString role = stringField(ctx.body(), "role");
    if (!roles::isKnown(role))
        return unknownRole();
    std::optional<team::Member> member =
        team::findMember(ctx.services.db, ctx.member().organizationId, ctx.param("id"));
    if (!member)
        return memberNotFound();
    if (auto refusal = refuseSelf(ctx.member(), *member))
        return *refusal;
    if (auto refusal = refuseGerantMove(ctx.member(), member->role))
        return *refusal;
    if (auto refusal = refuseGerantMove(ctx.member(), role))
        return *refusal;

    team::changeRole(ctx.services.db, member->id, role);
    // The account carries the role the server checks on every request.
    ctx.services.auth.changeRole(member->id, role);
    member->role = role;
    return jsonResponse(200, team::memberJson(*member));
}

HttpResponse removeMember(RequestContext &ctx) {
    const std::optional<team::Member> member =
        team::findMember(ctx.services.db, ctx.member().organizationId, ctx.param("id"));
    if (!member)
        return memberNotFound();
    if (auto refusal = refuseSelf(ctx.member(), *member))
        return *refusal;
    if (auto refusal = refuseGerantMove(ctx.member(), member->role))
        return *refusal;

    team::removeMember(ctx.services.db, member->id);
    // The open push connections go first: they are found by the account's
    // device tokens, which end with the account.
    ctx.services.push->closeAccount(member->id);
    ctx.services.auth.disableAccount(member->id);
    return jsonResponse(200, QJsonObject{});
}

HttpResponse joinTeam(RequestContext &ctx) {
    GuessLimiter &attempts = ctx.services.joinAttempts;
    const QString client = ctx.request.remoteAddress;
    qint64 retryAfter = 0;
    if (attempts.isThrottled(client, &retryAfter))
        return tooManyAttempts(retryAfter);

    const QJsonObject body = ctx.body();
    const QString code = team::normaliseCode(stringField(body, "code"));
    QString telephone;
    if (code.isEmpty() || !readOptionalText(body, "telephone", &telephone))
        return errors::validation(QStringLiteral("Code d'invitation manquant ou mal formé"));

    Database &db = ctx.services.db;
    const std::optional<team::Member> member = team::findOpenInvitation(db, code);
    if (!member || !team::markJoined(db, member->id, telephone)) {
        attempts.recordFailure(client);
        return invalidCode();
    }
    attempts.recordSuccess(client);

    AuthService &auth = ctx.services.auth;
    const Account account =
        auth.createMemberAccount(member->id, member->organizationId, member->nom, member->role);
    const TokenPair tokens = auth.issueTokens(account.id);
    return jsonResponse(
        200,
        QJsonObject{{"accessToken", tokens.accessToken},
                    {"refreshToken", tokens.refreshToken},
                    {"role", member->role},
                    {"user", QJsonObject{{"id", account.id}, {"nom", member->nom}, {"role", member->role}}}});
}

} // namespace

void registerTeamRoutes(Router &router) {
    RouteOptions management;
    management.access = Access::management();
    router.add(QStringLiteral("GET"), QStringLiteral("/vovad/equipe"), listTeam, management);
    router.add(QStringLiteral("POST"), QStringLiteral("/vovad/equipe/invitations"), inviteMember, management);
    router.add(QStringLiteral("PATCH"), QStringLiteral("/vovad/equipe/{id}"), changeMemberRole, management);
    router.add(QStringLiteral("DELETE"), QStringLiteral("/vovad/equipe/{id}"), removeMember, management);

    // No Idempotency-Key here: a kept answer would hand the session to
    // whoever sends the code again. A retry finds the code spent (404).
    RouteOptions join;
    join.requiresAuth = false;
    join.secretResponse = true;
    router.add(QStringLiteral("POST"), QStringLiteral("/vovad/equipe/rejoindre"), joinTeam, join);
}

} // namespace zelka::server
