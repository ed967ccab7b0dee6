#include "reservation_actions.h"

#include <QPointer>
#include <QRegularExpression>
#include <QUuid>
#include <stdexcept>

#include "core/api/api_client.h"
#include "core/providers/provider_container.h"
#include "core/ui/nombre_saisi.h"
#include "reservations_ui.h"

namespace {
ApiClient *api() {
    return ProviderContainer::current()->notifier<ApiClient>();
}

QString statutPath(const QString &id) {
    return apiPath({"/vovad/reservations/", pathId(id), "/statut"});
}

QCoro::Task<void> patchStatut(QPointer<ReservationStatusChanger> changer, QString id, QString statut) {
    QString failure;
    const QString path = statutPath(id);
    QJsonObject body;
    body.insert(QStringLiteral("statut"), statut);
    try {
        co_await api()->patch(path, body);
        // The page shows the new status once reloaded, whether or not the
        // tab that asked is still there.
        ReservationsUi::reloadDetail(id);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (changer)
        changer->finish(failure);
}

// The signed-in user's id, who records the payment.
QCoro::Task<QString> currentUserId() {
    const QJsonValue me = co_await api()->get(QStringLiteral("/auth/me"));
    const QJsonValue id = me.toObject().value(QStringLiteral("id"));
    if (!id.isString())
        throw std::runtime_error("Réponse inattendue du serveur : utilisateur sans identifiant");
    co_return id.toString();
}
} // namespace

void ReservationStatusChanger::change(const QString &reservationId, const QString &statut) {
    if (m_busy)
        return;
    m_busy = true;
    emit busyChanged();
    patchStatut(QPointer<ReservationStatusChanger>(this), reservationId, statut);
}

void ReservationStatusChanger::finish(const QString &failure) {
    m_busy = false;
    emit busyChanged();
    if (!failure.isEmpty())
        emit failed(failure);
}

qint64 PaymentRecorder::amountOf(const QString &text) {
    const NombreSaisi read = lireMontantSaisi(text);
    if (!read.valeur)
        throw std::runtime_error((read.erreur.isEmpty() ? QStringLiteral("Montant requis")
                                                        : QStringLiteral("Montant : ") + read.erreur)
                                     .toStdString());
    return *read.valeur;
}

QJsonObject PaymentRecorder::body(const QString &reservationId, const QString &libelle, const QString &montant,
                                  const QString &mode, const QString &userId, const QDateTime &at) {
    return QJsonObject{
        {QStringLiteral("libelle"), libelle.trimmed()},
        {QStringLiteral("type"), QStringLiteral("ENTREE")},
        {QStringLiteral("categorie"), QStringLiteral("reservation")},
        {QStringLiteral("montant"), amountOf(montant)},
        {QStringLiteral("modePaiement"), mode},
        {QStringLiteral("reservationId"), reservationId},
        {QStringLiteral("datePaiement"), at.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("recordedByUserId"), userId},
    };
}

bool PaymentRecorder::Attempt::sameEntries(const Attempt &other) const {
    return reservationId == other.reservationId && libelle == other.libelle && montant == other.montant &&
           mode == other.mode;
}

PaymentRecorder::Attempt PaymentRecorder::attemptFor(const QString &reservationId, const QString &libelle,
                                                     const QString &montant, const QString &mode) {
    Attempt attempt{reservationId, libelle, montant, mode, QDateTime::currentDateTimeUtc(),
                    QUuid::createUuid().toString(QUuid::WithoutBraces)};
    if (m_unfinished && m_unfinished->sameEntries(attempt))
        return *m_unfinished;
    return attempt;
}

namespace {
QCoro::Task<void> postPayment(QPointer<PaymentRecorder> recorder, QString reservationId, QJsonObject draft,
                              QString key) {
    QString failure;
    try {
        draft.insert(QStringLiteral("recordedByUserId"), co_await currentUserId());
        RequestOptions options;
        options.idempotencyKey = key;
        co_await api()->post(QStringLiteral("/vovad/finance/transactions"), draft, options);
        ReservationsUi::reloadDetail(reservationId);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (recorder)
        recorder->finish(failure);
}
} // namespace

void PaymentRecorder::record(const QString &reservationId, const QString &libelle, const QString &montant,
                             const QString &mode) {
    if (m_busy || libelle.isEmpty() || montant.isEmpty())
        return;
    const Attempt attempt = attemptFor(reservationId, libelle, montant, mode);
    QJsonObject draft;
    try {
        draft = body(reservationId, libelle, montant, mode, QString(), attempt.at);
    } catch (...) {
        // Nothing is sent for an amount that does not read.
        emit failed(failureText(std::current_exception()));
        return;
    }
    m_unfinished = attempt;
    m_busy = true;
    emit busyChanged();
    postPayment(QPointer<PaymentRecorder>(this), reservationId, draft, attempt.key);
}

void PaymentRecorder::finish(const QString &failure) {
    m_busy = false;
    // Only a payment whose outcome is unknown is sent again as the same
    // write; a success or a refusal starts afresh.
    if (failure.isEmpty() || failure.startsWith(QLatin1String("ApiException(")))
        m_unfinished.reset();
    emit busyChanged();
    if (failure.isEmpty())
        emit saved();
    else
        emit failed(failure);
}
