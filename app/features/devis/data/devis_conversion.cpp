/*
 * Converts a stored quote into a reservation while guarding against a second one. The steps depend
 * on their order: claim the run, read the quote, check it, store its key, send the request, then
 * store the outcome. Each write to the store leaves a state from which a later call can carry on,
 * and a failure reaches the caller as an exception.
 */
#include "devis_conversion.h"

#include <QSet>
#include <QUuid>

#include "core/api/api_client.h"
#include "core/json/json_numbers.h"
#include "core/providers/provider_container.h"
#include "devis_store.h"
#include "tour_exclusif.h"

namespace {
QSet<QString> &enCours() {
    // One set shared by all calls in the process, so two screens converting the same quote see
    // each other.
    static QSet<QString> running;
    return running;
}

QString idOf(const QJsonValue &answer) {
    const QJsonValue id = answer.toObject().value(QStringLiteral("id"));
    // The text "r7" is kept as is, 42 becomes "42", and 4.5 or a missing id gives an empty string,
    // which converti() writes as null.
    if (id.isString())
        return id.toString();
    // A number is an id only when whole, within the integers a double holds.
    if (const JsonNumbers::Whole number =
            JsonNumbers::whole(id, -JsonNumbers::kExactMax, JsonNumbers::kExactMax))
        return QString::number(*number);
    return {};
}

QJsonObject cleSeule(const QString &cle) {
    return {{QStringLiteral("cleConversion"), cle}};
}

QJsonObject sansCle() {
    // An explicit null, so the change names the key it clears.
    return {{QStringLiteral("cleConversion"), QJsonValue::Null}};
}

QJsonObject converti(const QString &reservationId) {
    QJsonObject keys{{QStringLiteral("statut"), DevisStatuts::nom(DevisStatut::converti)}};
    keys.insert(QStringLiteral("reservationId"),
                reservationId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(reservationId));
    return keys;
}
} // namespace

bool DevisConversion::refusSansEffet(int status) {
    // Other statuses, such as 500, leave the outcome uncertain, so the key is kept for the next
    // attempt.
    return status == 400 || status == 401 || status == 403 || status == 404;
}

QCoro::Task<DevisConversion::Resultat> DevisConversion::convertir(QString account, QString devisId) {
    // The account is part of the key, so equal quote ids in two accounts do not block each other.
    const QString runKey = account + u'\n' + devisId;
    const TourExclusif tour(enCours(), runKey);
    if (!tour.pris())
        co_return Resultat(Issue::EnCours, Devis());

    const std::optional<Devis> stored = co_await DevisStore::devis(account, devisId);
    if (!stored)
        throw std::runtime_error("Devis introuvable");
    Devis devis = *stored;
    if (devis.reservationId && !devis.reservationId->isEmpty()) {
        // The reservation is known but the status lags behind: only the status is brought up to
        // date, and nothing is sent.
        if (devis.statut != DevisStatut::converti) {
            const QJsonObject keys = converti(*devis.reservationId);
            co_await DevisStore::changer(account, devis.id, keys);
            devis.statut = DevisStatut::converti;
        }
        co_return Resultat(Issue::DejaConverti, devis);
    }
    const QString manque = devis.manquePourConvertir();
    if (!manque.isEmpty())
        throw std::runtime_error(manque.toStdString());

    // A key left by an earlier attempt is reused. A new one is stored before the request, and if
    // that write throws, nothing is sent.
    if (!devis.cleConversion) {
        devis.cleConversion = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QJsonObject keys = cleSeule(*devis.cleConversion);
        co_await DevisStore::changer(account, devis.id, keys);
    }

    RequestOptions options;
    options.idempotencyKey = *devis.cleConversion;
    options.account = account;
    auto *api = ProviderContainer::current()->notifier<ApiClient>();
    const QJsonObject body = devis.conversionBody();
    QJsonValue answer;
    // Held here because co_await is not allowed inside a catch block, and the store must be
    // written before rethrowing. A failure without an HTTP status leaves refusedStatus at 0, which
    // keeps the key.
    std::exception_ptr failure;
    int refusedStatus = 0;
    try {
        answer = co_await api->post(QStringLiteral("/vovad/reservations"), body, options);
    } catch (const ApiException &refused) {
        refusedStatus = refused.statusCode;
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (refusSansEffet(refusedStatus)) {
            const QJsonObject keys = sansCle();
            try {
                co_await DevisStore::changer(account, devis.id, keys);
            } catch (...) {
                // The refusal is what the user needs to hear about.
            }
        }
        std::rethrow_exception(failure);
    }
    const QString reservationId = idOf(answer);
    const QJsonObject keys = converti(reservationId);
    // If this write fails, the quote still has its key, so the next call repeats the request under
    // it.
    co_await DevisStore::changer(account, devis.id, keys);
    devis.statut = DevisStatut::converti;
    devis.reservationId = reservationId;
    co_return Resultat(Issue::Converti, devis);
}
