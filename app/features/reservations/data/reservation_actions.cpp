/*
 * Sends a reservation's status changes and payments to the back end without blocking the page.
 * Both classes follow one cycle: the entry method returns if m_busy is set, otherwise raises it
 * and starts a coroutine, which turns a failed request into a text and hands it to finish; finish
 * lowers m_busy and then signals the outcome. A payment has more steps, since its body is built
 * before anything starts, then completed with the user's id and compared with a creation still
 * pending. After a success the reservation's detail is reloaded.
 */
#include "reservation_actions.h"

#include <QPointer>
#include <QRegularExpression>
#include <QUuid>
#include <stdexcept>

#include "core/api/api_client.h"
#include "core/edition/creations_en_suspens.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences.h"
#include "core/ui/nombre_saisi.h"
#include "reservations_ui.h"

namespace {
ApiClient *api() {
    return ProviderContainer::current()->notifier<ApiClient>();
}

QString statutPath(const QString &id) {
    return apiPath({"/vovad/reservations/", pathId(id), "/statut"});
}

// QPointer turns null if the changer is destroyed during the request, which is why it is tested
// before finish. The id and status are copies, as the caller's references need not last past the
// first suspension.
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
    // An answer that is not an object ends here too, since toObject then gives an empty one.
    // postPayment catches the exception, so no payment goes out without its user.
    if (!id.isString())
        throw std::runtime_error("Réponse inattendue du serveur : utilisateur sans identifiant");
    co_return id.toString();
}
} // namespace

void ReservationStatusChanger::change(const QString &reservationId, const QString &statut) {
    if (m_busy)
        return;
    // Raised before the coroutine starts, because a QCoro task runs at once up to its first
    // suspension; setting it afterwards could overwrite a finish that had already come.
    m_busy = true;
    emit busyChanged();
    patchStatut(QPointer<ReservationStatusChanger>(this), reservationId, statut);
}

void ReservationStatusChanger::finish(const QString &failure) {
    // Lowered before failed is emitted, so a handler of that signal can start another change
    // straight away.
    m_busy = false;
    emit busyChanged();
    if (!failure.isEmpty())
        emit failed(failure);
}

qint64 PaymentRecorder::amountOf(const QString &text) {
    const NombreSaisi read = lireMontantSaisi(text);
    // A missing value with no error text means nothing was entered and gives "Montant requis";
    // otherwise the reader's own reason follows "Montant : ".
    if (!read.valeur)
        throw std::runtime_error((read.erreur.isEmpty() ? QStringLiteral("Montant requis")
                                                        : QStringLiteral("Montant : ") + read.erreur)
                                     .toStdString());
    return *read.valeur;
}

QJsonObject PaymentRecorder::body(const QString &reservationId, const QString &libelle, const QString &montant,
                                  const QString &mode, const QString &userId, const QDateTime &at) {
    // The moment is written in UTC with milliseconds: 14:05:00.250 at UTC+1 ends in
    // "T13:05:00.250Z". An unreadable amount throws from amountOf, so no partial body is returned.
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

namespace {
// The same payment typed again: what the user entered, its time aside.
bool memesEntrees(const QJsonValue &envoye, const QJsonObject &saisi) {
    const QJsonObject autre = envoye.toObject();
    // Values are compared as stored in the body, so "12 500" and "12500" match, both being 12500.
    // The type and category are left out because body writes them as constants.
    for (const char *cle : {"libelle", "montant", "modePaiement", "reservationId", "recordedByUserId"})
        if (autre.value(QLatin1String(cle)) != saisi.value(QLatin1String(cle)))
            return false;
    return true;
}

// A payment whose answer was lost, typed again (from the tab opened again
// too), goes as it went, its time included, under its key
// (CreationsEnSuspens): the ledger gets it once.
QCoro::Task<void> postPayment(QPointer<PaymentRecorder> recorder, QString reservationId, QJsonObject draft) {
    QString failure;
    // Read before the first suspension, so the pending creation is looked up and sent under the
    // same account.
    const QString compte = Preferences::instance().account();
    const QString portee = QStringLiteral("paiement_reservation/") + reservationId;
    const CreationsEnSuspens::Poste poste =
        CreationsEnSuspens::posterA(QStringLiteral("/vovad/finance/transactions"));
    const CreationsEnSuspens::SiAutreCorps siAutre;
    try {
        const QString userId = co_await currentUserId();
        // record leaves this field empty. It must be filled before the comparison below, which
        // includes it, or a payment sent earlier with a user's id would not match.
        draft.insert(QStringLiteral("recordedByUserId"), userId);
        const std::optional<CreationEnSuspens> attente = co_await CreationsEnSuspens::lire(compte, portee);
        if (attente) {
            for (const QJsonValue &envoye : attente->corps)
                if (memesEntrees(envoye, draft))
                    draft = envoye.toObject();
        }
        co_await CreationsEnSuspens::envoyer(compte, portee, draft, poste, siAutre);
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
    QJsonObject draft;
    try {
        // Built before m_busy is raised, so an amount that does not read returns without a
        // busyChanged and leaves the recorder ready. The user's id is empty for now.
        draft = body(reservationId, libelle, montant, mode, QString(), QDateTime::currentDateTimeUtc());
    } catch (...) {
        // Nothing is sent for an amount that does not read.
        emit failed(failureText(std::current_exception()));
        return;
    }
    m_busy = true;
    emit busyChanged();
    postPayment(QPointer<PaymentRecorder>(this), reservationId, draft);
}

void PaymentRecorder::finish(const QString &failure) {
    m_busy = false;
    emit busyChanged();
    if (failure.isEmpty())
        emit saved();
    else
        emit failed(failure);
}
