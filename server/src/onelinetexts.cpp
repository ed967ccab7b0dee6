#include "onelinetexts.h"

#include "core/recordbounds.h"
#include "http/router.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace zelka::server::onelinetexts {

namespace {

// The app's forms bound a few texts; the others take their kind's bound
// (bounds::maxLength), the one free-form records have too.
constexpr int kName = 200;
constexpr int kPersonName = 80; // an account's names, as the profile takes them
constexpr int kPhone = 40;
constexpr int kEmail = 254;
constexpr int kCode = 120;
constexpr int kAddress = 2000;
constexpr int kRegisterId = 64;

QList<RouteTexts> routes() {
    const QList<Field> espace{{"nom", kName},
                              {"adresse", kName},
                              {"quartier", kName},
                              {"commune", kName},
                              {"horaireOuverture", kCode},
                              {"horaireFermeture", kCode},
                              {"videoUrl", kAddress},
                              {"equipementsInclus[]", kName}};
    const QList<Field> menuProduit{
        {"nom", kName}, {"images[]", kAddress}, {"options[].nom", kName}, {"options[].choix[].nom", kName}};
    const QList<Field> posProduit{{"nom", kName}, {"imageUrl", kAddress}};
    return {
        {"POST",
         "/auth/register",
         {{"email", kEmail},
          {"firstName", kPersonName},
          {"lastName", kPersonName},
          {"phone", kPhone},
          {"organizationName", kName}}},
        {"PUT",
         "/users/me/profile",
         {{"firstName", kPersonName},
          {"lastName", kPersonName},
          {"phone", kPhone},
          {"email", kEmail},
          {"avatarUrl", kAddress}}},
        {"POST", "/vovad/equipe/invitations", {{"nom", kPersonName}, {"telephone", kPhone}}},
        {"POST", "/vovad/equipe/rejoindre", {{"telephone", kPhone}}},
        {"POST",
         "/vovad/reservations",
         {{"clientNom", kName},
          {"clientTelephone", kPhone},
          {"clientEmail", kEmail},
          {"nomEvenement", kName}}},
        {"POST", "/vovad/qr/badge", {{"nomInvite", 120}, {"telephone", 30}, {"tableAssignee", 40}}},
        {"POST", "/vovad/qr/scanner", {{"agentNom", 120}}},
        {"POST", "/documents", {{"guestName", 120}, {"details.numeroPiece", 60}, {"details.telephone", 30}}},
        {"POST", "/vovad/finance/transactions", {{"libelle", kName}, {"reference", kCode}}},
        {"PUT", "/organization/payout", {{"payoutNumber", 20}, {"payoutName", 120}}},
        {"PUT", "/organization/branding", {{"logoUrl", kAddress}}},
        {"POST", "/vovad/espaces",
         espace + QList<Field>{{"tarifs[].libelle", kName},
                               {"equipements[].nom", kName},
                               {"equipements[].marque", kName}}},
        {"PUT", "/vovad/espaces/{id}", espace},
        {"PATCH", "/vovad/espaces/{id}", espace},
        {"POST", "/vovad/espaces/{id}/photos", {{"caption", kName}}},
        {"POST", "/vovad/espaces/{id}/tarifs", {{"libelle", kName}}},
        {"POST", "/vovad/espaces/{id}/equipements", {{"nom", kName}, {"marque", kName}}},
        {"POST", "/vovad/booking-links", {{"prefillClientNom", kName}, {"prefillClientTel", kPhone}}},
        {"POST", "/host/promotions", {{"conditions", 120}}},
        {"POST", "/billetterie/events", {{"titre", 120}, {"lieu", 120}, {"types[].nom", 60}}},
        {"POST", "/vovad/menu/produits", menuProduit},
        {"PATCH", "/vovad/menu/produits/{id}", menuProduit},
        {"PATCH",
         "/vovad/menu/commandes/{id}/livraison",
         {{"livreurNom", kName},
          {"livreurTel", kPhone},
          {"livreurPhoto", kAddress},
          {"livreurPlaque", kCode},
          {"livreurMoto", kName}}},
        {"PUT",
         "/vovad/menu/retrait-config",
         {{"zones[].nom", 80}, {"whatsapps[].nom", 80}, {"whatsapps[].tel", 30}}},
        {"PUT", "/vovad/menu/vitrine-config", {{"videoUrl", kAddress}}},
        {"POST", "/vovad/pos/produits", posProduit + QList<Field>{{"caisseId", kRegisterId}}},
        {"POST",
         "/vovad/pos/produits/bulk-import",
         {{"caisseId", kRegisterId}, {"produits[].nom", kName}, {"produits[].imageUrl", kAddress}}},
        {"POST", "/vovad/pos/produits/import-menu", {{"caisseId", kRegisterId}}},
        {"PATCH", "/vovad/pos/produits/{id}", posProduit},
        {"POST", "/vovad/wallet/simulate-credit", {{"clientNom", kPersonName}}},
        {"POST", "/notifications/device-token", {{"token", 4096}, {"app", 64}, {"platform", 64}}},
        {"PATCH", "/admin/settings/{key}", {{"value", 200}}},
        {"PUT",
         "/admin/landing",
         {{"content.heroTitle", kAddress},
          {"content.downloadButton", kAddress},
          {"content.formTitle", kAddress}}},
        {"PATCH", "/vovad/wallet/admin/payouts/{id}/paid", {{"ref", 200}}},
    };
}

// The key a message names: the path's last step.
QString keyOf(const QString &path) {
    QString key = path.section(u'.', -1);
    if (key.endsWith(u"[]"))
        key.chop(2);
    return key;
}

std::optional<QString> problemAt(const QJsonValue &value, const QStringList &steps, qsizetype step,
                                 const Field &field) {
    if (step == steps.size()) {
        if (!value.isString())
            return std::nullopt;
        return bounds::lineProblem(keyOf(field.path), value.toString(), field.maxLength);
    }
    QString key = steps[step];
    const bool each = key.endsWith(u"[]");
    if (each)
        key.chop(2);
    const QJsonValue next = value.toObject().value(key);
    if (!each)
        return problemAt(next, steps, step + 1, field);
    for (const QJsonValue &item : next.toArray()) {
        if (auto problem = problemAt(item, steps, step + 1, field))
            return problem;
    }
    return std::nullopt;
}

const QHash<QString, const RouteTexts *> &byRoute() {
    static const QHash<QString, const RouteTexts *> index = [] {
        QHash<QString, const RouteTexts *> out;
        for (const RouteTexts &route : table())
            out.insert(route.method + u' ' + route.pattern, &route);
        return out;
    }();
    return index;
}

} // namespace

const QList<RouteTexts> &table() {
    static const QList<RouteTexts> all = [] {
        QList<RouteTexts> out = routes();
        for (RouteTexts &route : out)
            route.pattern.prepend(QLatin1String(Router::kApiPrefix));
        return out;
    }();
    return all;
}

std::optional<QString> problem(const QString &method, const QString &pattern, const QJsonValue &body) {
    const RouteTexts *route = byRoute().value(method + u' ' + pattern);
    if (!route)
        return std::nullopt;
    for (const Field &field : route->fields) {
        if (auto problem = problemAt(body, field.path.split(u'.'), 0, field))
            return problem;
    }
    return std::nullopt;
}

} // namespace zelka::server::onelinetexts
