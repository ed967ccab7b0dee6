// Where the organisation is paid and the wallet that online deposits feed.
//   GET  /organization/payout           management: {payoutMethod, payoutNumber, payoutName}, each null until
//   set PUT  /organization/payout           management: the same keys; "CASH" needs no number GET
//   /vovad/wallet                  management and accountant: {soldeDisponible, soldeEnAttente,
//                                       peutRetirer, compteReception, entries (newest first)}
//   POST /vovad/wallet/payout           management: {} withdraws the whole available balance,
//                                       {"montant": n} n of it; 409 above the balance or without
//                                       a receiving account. Checked and written in one step of
//                                       the event loop, so two withdrawals sent at once never both
//                                       take the same money.
//   POST /vovad/wallet/simulate-credit  (test routes only) management: a customer's deposit of
//                                       "montant", less the service's commission, as test credit
//   POST /_test/wallet/credit           (test routes only) {montant}: a real credit of "montant"
// A withdrawal waits ("EN_ATTENTE") until a platform administrator pays it
// ("PAYE") or fails it ("ECHOUE", the amount given back); see
// admin/admin_money_routes.cpp. One asked while test credits are left in the
// wallet is a "SIMULATION": test credits are withdrawn first, and nobody owes
// real money for them.
#include "bounds/text_bounds.h"
#include "core/amounts.h"
#include "core/crypto.h"
#include "core/database.h"
#include "http/router.h"
#include "routes.h"

#include <QJsonArray>
#include <QSqlQuery>

namespace zelka::server {

namespace {

const QString kEnAttente = QStringLiteral("EN_ATTENTE");
const QString kDisponible = QStringLiteral("DISPONIBLE");
const QString kCash = QStringLiteral("CASH");
const QString kReel = QStringLiteral("REEL");
const QString kSimulation = QStringLiteral("SIMULATION");
// The service's commission on a deposit paid through it, in percent.
constexpr int kCommissionPercent = 5;

const QStringList &payoutMethods() {
    static const QStringList methods{QStringLiteral("WAVE"), QStringLiteral("ORANGE_MONEY"),
                                     QStringLiteral("MTN_MOMO"), QStringLiteral("MOOV_MONEY"), kCash};
    return methods;
}

QJsonValue textOrNull(const QVariant &value) {
    return value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(value.toString());
}

struct PayoutAccount {
    QVariant method;
    QVariant number;
    QVariant name;
};

PayoutAccount payoutOf(Database &db, const QString &org) {
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT method, number, name FROM org_payouts WHERE organization_id = ?"), {org});
    if (!q.next())
        return {};
    return {q.value(0), q.value(1), q.value(2)};
}

QJsonObject payoutJson(const PayoutAccount &account) {
    QJsonObject out;
    out.insert("payoutMethod", textOrNull(account.method));
    out.insert("payoutNumber", textOrNull(account.number));
    out.insert("payoutName", textOrNull(account.name));
    return out;
}

HttpResponse getPayout(RequestContext &ctx) {
    return jsonResponse(200, payoutJson(payoutOf(ctx.services.db, ctx.member().organizationId)));
}

// One line of at most `max` characters, or null (absent, null or blank).
std::optional<QVariant> optionalText(const QJsonObject &body, const char *key, int max, QString &problem) {
    const QJsonValue value = body.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return QVariant();
    if (!value.isString() || value.toString().size() > max) {
        problem = QStringLiteral("« %1 » : texte de %2 caractères au plus attendu")
                      .arg(QLatin1String(key))
                      .arg(max);
        return std::nullopt;
    }
    const QString text = value.toString().trimmed();
    return text.isEmpty() ? QVariant() : QVariant(text);
}

HttpResponse putPayout(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    const QString method = body.value("payoutMethod").toString();
    if (!payoutMethods().contains(method))
        return errors::validation(QStringLiteral("« payoutMethod » doit valoir WAVE, ORANGE_MONEY, MTN_MOMO, "
                                                 "MOOV_MONEY ou CASH"));
    QString problem;
    const auto number =
        optionalText(body, "payoutNumber", textbounds::oneLineBound("PUT", "/organization/payout", "payoutNumber"),
                     problem);
    const auto name =
        optionalText(body, "payoutName", textbounds::oneLineBound("PUT", "/organization/payout", "payoutName"),
                     problem);
    if (!number || !name)
        return errors::validation(problem);
    QVariant storedNumber = *number;
    if (method == kCash) {
        storedNumber = QVariant();
    } else {
        static const QRegularExpression digits(
            QStringLiteral("^[0-9]{8,%1}$")
                .arg(textbounds::oneLineBound("PUT", "/organization/payout", "payoutNumber")));
        if (!digits.match(storedNumber.toString()).hasMatch())
            return errors::validation(QStringLiteral("Le numéro mobile money compte de 8 à 15 chiffres"));
    }
    ctx.services.db.exec(
        QStringLiteral("INSERT INTO org_payouts (organization_id, method, number, name, updated_at)"
                       " VALUES (?, ?, ?, ?, ?) ON CONFLICT(organization_id) DO UPDATE SET"
                       " method = excluded.method, number = excluded.number,"
                       " name = excluded.name, updated_at = excluded.updated_at"),
        {ctx.member().organizationId, method, storedNumber, *name, nowMs()});
    return jsonResponse(200, payoutJson(payoutOf(ctx.services.db, ctx.member().organizationId)));
}

// A withdrawal leaves the available balance as soon as it is asked, while it
// waits to be paid: what is asked is never asked again.
struct Balances {
    qint64 disponible = 0;
    qint64 enAttente = 0;
};

Balances balancesOf(Database &db, const QString &org) {
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT COALESCE(SUM(CASE WHEN net < 0 OR statut <> ? THEN net ELSE 0 END), 0),"
                       " COALESCE(SUM(CASE WHEN net >= 0 AND statut = ? THEN net ELSE 0 END), 0)"
                       " FROM wallet_entries WHERE organization_id = ?"),
        {kEnAttente, kEnAttente, org});
    Balances balances;
    if (q.next()) {
        balances.disponible = q.value(0).toLongLong();
        balances.enAttente = q.value(1).toLongLong();
    }
    return balances;
}

bool accountSet(const PayoutAccount &account) {
    return !account.method.isNull() && (account.method.toString() == kCash || !account.number.isNull());
}

HttpResponse getWallet(RequestContext &ctx) {
    Database &db = ctx.services.db;
    const QString org = ctx.member().organizationId;
    const Balances balances = balancesOf(db, org);
    const PayoutAccount account = payoutOf(db, org);
    QJsonObject wallet;
    wallet.insert("soldeDisponible", double(balances.disponible));
    wallet.insert("soldeEnAttente", double(balances.enAttente));
    wallet.insert("peutRetirer", balances.disponible > 0 && accountSet(account));
    if (accountSet(account)) {
        QJsonObject compte;
        compte.insert("method", account.method.toString());
        compte.insert("number", account.number.isNull() ? QString() : account.number.toString());
        wallet.insert("compteReception", compte);
    } else {
        wallet.insert("compteReception", QJsonValue(QJsonValue::Null));
    }
    // A wallet's movements are a few a day; the newest two hundred are shown.
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT id, net, statut, libelle, created_at FROM wallet_entries"
                               " WHERE organization_id = ? ORDER BY created_at DESC, rowid DESC LIMIT 200"),
                {org});
    QJsonArray entries;
    while (q.next()) {
        QJsonObject entry;
        entry.insert("id", q.value(0).toString());
        entry.insert("net", double(q.value(1).toLongLong()));
        entry.insert("statut", q.value(2).toString());
        entry.insert("libelle", q.value(3).toString());
        entry.insert("createdAt", isoUtc(q.value(4).toLongLong()));
        entries.append(entry);
    }
    wallet.insert("entries", entries);
    return jsonResponse(200, wallet);
}

QString addEntry(Database &db, const QString &org, qint64 net, const QString &statut, const QString &libelle,
                 const QString &mode) {
    const QString id = crypto::newId();
    db.exec(QStringLiteral("INSERT INTO wallet_entries (id, organization_id, net, statut, libelle, mode,"
                           " created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {id, org, net, statut, libelle, mode, nowMs()});
    return id;
}

// What is left of the test credits: what they brought, less the withdrawals
// made from them that were not given back.
qint64 testCreditLeft(Database &db, const QString &org) {
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT COALESCE(SUM(net), 0) FROM wallet_entries"
                               " WHERE organization_id = ? AND mode = ? AND (net < 0 OR statut <> ?)"),
                {org, kSimulation, kEnAttente});
    return q.next() ? q.value(0).toLongLong() : 0;
}

HttpResponse requestPayout(RequestContext &ctx) {
    Database &db = ctx.services.db;
    const QString org = ctx.member().organizationId;
    const PayoutAccount account = payoutOf(db, org);
    if (!accountSet(account))
        return errorResponse(409, QStringLiteral("NO_PAYOUT_ACCOUNT"),
                             QStringLiteral("Renseignez d'abord votre compte de réception"));
    const Balances balances = balancesOf(db, org);
    qint64 montant = balances.disponible;
    const QJsonValue asked = ctx.body().value("montant");
    if (!asked.isUndefined() && !asked.isNull()) {
        const amounts::Reading reading =
            amounts::read(asked, QStringLiteral("montant"), amounts::Floor::AboveZero);
        if (!reading.value)
            return errors::validation(reading.problem);
        montant = *reading.value;
    }
    if (montant <= 0 || montant > balances.disponible)
        return errorResponse(409, QStringLiteral("INSUFFICIENT_BALANCE"),
                             QStringLiteral("Solde disponible insuffisant pour ce retrait"));
    const QString method = account.method.toString();
    const QString number = account.number.isNull() ? QString() : account.number.toString();
    const QString libelle =
        (QStringLiteral("Retrait vers ") + method + (number.isEmpty() ? QString() : u' ' + number)).trimmed();
    const QString mode = testCreditLeft(db, org) > 0 ? kSimulation : kReel;
    const QString entryId = addEntry(db, org, -montant, kEnAttente, libelle, mode);
    const QString id = crypto::newId();
    db.exec(
        QStringLiteral("INSERT INTO wallet_payouts (id, organization_id, entry_id, montant, method, number,"
                       " mode, status, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, org, entryId, montant, method, number.isEmpty() ? QVariant() : QVariant(number), mode,
         kEnAttente, nowMs()});
    QJsonObject out;
    out.insert("id", id);
    out.insert("montant", double(montant));
    out.insert("statut", kEnAttente);
    out.insert("mode", mode);
    out.insert("soldeDisponible", double(balances.disponible - montant));
    return jsonResponse(201, out);
}

HttpResponse simulateCredit(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    const amounts::Reading reading =
        amounts::read(body.value("montant"), QStringLiteral("montant"), amounts::Floor::AboveZero);
    if (!reading.value)
        return errors::validation(reading.problem);
    const qint64 brut = *reading.value;
    const qint64 commission = (brut * kCommissionPercent + 50) / 100;
    QString client = body.value("clientNom").toString().trimmed();
    if (client.isEmpty())
        client = QStringLiteral("Client");
    // The client's name is filled in with the figure in one call: a "%1" it
    // holds stays as typed.
    const QString libelle =
        QStringLiteral("Acompte %1 (commission Zelka %2 %)").arg(client, QString::number(kCommissionPercent));
    const QString org = ctx.member().organizationId;
    const QString id = addEntry(ctx.services.db, org, brut - commission, kDisponible, libelle, kSimulation);
    QJsonObject out;
    out.insert("id", id);
    out.insert("brut", double(brut));
    out.insert("commission", double(commission));
    out.insert("net", double(brut - commission));
    return jsonResponse(201, out);
}

HttpResponse creditForTests(RequestContext &ctx) {
    const amounts::Reading reading =
        amounts::read(ctx.body().value("montant"), QStringLiteral("montant"), amounts::Floor::AboveZero);
    if (!reading.value)
        return errors::validation(reading.problem);
    const QString id = addEntry(ctx.services.db, ctx.member().organizationId, *reading.value, kDisponible,
                                QStringLiteral("Acompte en ligne"), kReel);
    QJsonObject out;
    out.insert("id", id);
    out.insert("net", double(*reading.value));
    return jsonResponse(201, out);
}

} // namespace

void registerWalletRoutes(Router &router) {
    RouteOptions management;
    management.access = Access::management();
    RouteOptions readers;
    readers.access = Access::managementAnd({roles::comptable});
    router.add(QStringLiteral("GET"), QStringLiteral("/organization/payout"), getPayout, management);
    router.add(QStringLiteral("PUT"), QStringLiteral("/organization/payout"), putPayout, management);
    router.add(QStringLiteral("GET"), QStringLiteral("/vovad/wallet"), getWallet, readers);
    router.add(QStringLiteral("POST"), QStringLiteral("/vovad/wallet/payout"), requestPayout, management);
}

void registerWalletTestRoutes(Router &router) {
    RouteOptions management;
    management.access = Access::management();
    router.add(QStringLiteral("POST"), QStringLiteral("/vovad/wallet/simulate-credit"), simulateCredit,
               management);
    router.add(QStringLiteral("POST"), QStringLiteral("/_test/wallet/credit"), creditForTests, management);
}

} // namespace zelka::server
