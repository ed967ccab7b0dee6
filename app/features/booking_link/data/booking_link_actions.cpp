/*
 * Carries the booking-link screens' reads and writes to the back end and reports outcomes as
 * signals. A call that needs the network starts a coroutine that nobody awaits; when the reply is
 * in, it checks a QPointer, because the screen's object may have been destroyed meanwhile. A
 * successful write invalidates the matching provider even when that object is gone, so other
 * screens do not keep old records. Card and banner contents come from BookingLinkRules.
 */
#include "booking_link_actions.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include "booking_link_providers.h"
#include "booking_link_rules.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/features/module_flags.h"
#include "core/providers/provider_container.h"
#include "features/notifications/data/notifications_notifier.h"

namespace {
ApiClient *api() {
    return ProviderContainer::current()->notifier<ApiClient>();
}

void reload(const ProviderDef &def) {
    if (ProviderContainer *container = ProviderContainer::current())
        container->invalidate(def);
}

// The id is held by value: the coroutine outlives disable(), whose reference argument may be gone
// once the reply arrives. Success is told by the reload alone, failure by the signal.
QCoro::Task<void> disableLink(QPointer<BookingLinkActions> actions, QString id) {
    const QString path = apiPath({"/vovad/booking-links/", pathId(id), "/disable"});
    try {
        co_await api()->patch(path);
        reload(bookingLinksProvider);
    } catch (...) {
        const QString failure = failureText(std::current_exception());
        if (actions)
            emit actions->failed(failure);
    }
}

QVariantList spacesOf(const QJsonValue &answer) {
    QVariantList espaces;
    for (const QJsonValue &item : answer.toArray()) {
        const QJsonObject record = item.toObject();
        const QString nom = record.value(QStringLiteral("nom")).toString();
        // Going through QVariant turns a numeric id into text as well: 42 and "42" both come out
        // as "42", where a plain toString() on the JSON number would give an empty string.
        espaces.append(
            QVariantMap{{QStringLiteral("id"), record.value(QStringLiteral("id")).toVariant().toString()},
                        {QStringLiteral("nom"), nom.isEmpty() ? QStringLiteral("—") : nom}});
    }
    return espaces;
}

QCoro::Task<void> fetchSpaces(QPointer<OccupationEditor> editor) {
    QVariantList espaces;
    try {
        // Fresh from the back end: a space created a moment ago must be there.
        espaces = spacesOf(co_await api()->get(QStringLiteral("/vovad/espaces")));
    } catch (...) {
        // A failed fetch reads as no spaces at all.
    }
    // Checked after the await, not before: the editor can go while the request runs. A failed
    // fetch, an empty list and an answer that is no array all end in noSpaces().
    if (!editor)
        co_return;
    if (espaces.isEmpty())
        emit editor->noSpaces();
    else
        emit editor->ready(espaces);
}

// `creation`: an addition, sent under its opening's key.
QCoro::Task<void> writeOccupation(QPointer<OccupationEditor> editor, QString path,
                                  std::optional<SaisieUnique::Envoi> creation) {
    const bool create = bool(creation);
    QString failure;
    try {
        if (create) {
            co_await creation->poster(path);
        } else {
            co_await api()->patch(path);
        }
        // The envoi is given back on both paths, bare after success and with the exception after a
        // failure.
        if (creation)
            creation->rendre();
        reload(occupationsProvider);
    } catch (...) {
        if (creation)
            creation->rendre(std::current_exception());
        failure = failureText(std::current_exception());
    }
    if (!editor)
        co_return;
    // Only an addition holds the sheet's button; a removal runs beside it.
    if (create)
        editor->setBusy(false);
    if (failure.isEmpty())
        emit editor->saved();
    else
        emit editor->failed(failure);
}

QCoro::Task<void> moveDeposit(QPointer<DepositActions> actions, QString id, QString kind) {
    QString failure;
    const QString path = apiPath({"/vovad/booking-links/deposits/", pathId(id), "/", pathId(kind)});
    try {
        co_await api()->patch(path);
        reload(depositsProvider);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // Reached after success and failure alike, because finish() is what takes the id out of the
    // running set; without it, this deposit would refuse every later run.
    if (actions)
        actions->finish(id, kind, failure);
}
} // namespace

QVariantMap BookingLinkUi::linkCard(const QVariantMap &record) {
    return BookingLinkRules::linkCard(record);
}

QVariantMap BookingLinkUi::depositCard(const QVariantMap &record) {
    return BookingLinkRules::depositCard(record);
}

QVariantMap BookingLinkUi::occupationBanner(const QVariantMap &answer) {
    return BookingLinkRules::occupationBanner(answer);
}

QVariantMap BookingLinkUi::occupationTile(const QVariantMap &record) {
    return BookingLinkRules::occupationTile(record);
}

bool BookingLinkUi::moduleOn(const QVariant &flags, const QString &key) {
    return !flags.isValid() || featureOn(flags, key);
}

QString BookingLinkUi::loadErrorTitle(const QString &error) {
    return error.contains(QStringLiteral("401")) ? QStringLiteral("Session expirée")
                                                 : QStringLiteral("Erreur de chargement");
}

void BookingLinkUi::reloadLinks() {
    reload(bookingLinksProvider);
}

void BookingLinkUi::reloadOccupations() {
    reload(occupationsProvider);
}

void BookingLinkUi::reloadDeposits() {
    reload(depositsProvider);
}

void BookingLinkActions::disable(const QString &id) {
    disableLink(QPointer<BookingLinkActions>(this), id);
}

void BookingLinkActions::announce(const QVariantMap &record) {
    const QString nom = record.value(QStringLiteral("espaceNom")).toString();
    NotifDraft draft;
    draft.type = NotifType::lien;
    draft.route = QStringLiteral("lien");
    draft.titre = QStringLiteral("Lien de réservation créé");
    draft.message = QStringLiteral("Partagez le lien pour %1 et recevez des réservations en ligne.")
                        .arg(nom.isEmpty() ? QStringLiteral("votre espace") : nom);
    pousserNotif(ProviderContainer::current(), draft);
}

void OccupationEditor::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void OccupationEditor::prepare() {
    fetchSpaces(QPointer<OccupationEditor>(this));
}

void OccupationEditor::add(const QString &espaceId, const QDateTime &day, const QString &note) {
    if (m_busy || espaceId.isEmpty())
        return;
    // The local conversion comes before the date is taken. At UTC+2, a day picked as 10 May 00:00
    // may arrive as 9 May 22:00 UTC, and its date read directly would be the 9th.
    const QDate jour = day.toLocalTime().date();
    const QJsonObject body = BookingLinkRules::occupationBody(espaceId, jour, note);
    // A space's day is the record: another day is another mark, never a
    // correction of this one.
    std::optional<SaisieUnique::Envoi> envoi = m_saisie.prendre(
        QStringLiteral("occupation/%1/%2").arg(espaceId, jour.toString(Qt::ISODate)), body);
    // Nothing is sent when no envoi is handed out. This test must stay ahead of setBusy(true),
    // since the button is released by writeOccupation(), which would not run.
    if (!envoi)
        return;
    setBusy(true);
    writeOccupation(QPointer<OccupationEditor>(this), QStringLiteral("/vovad/booking-links/occupations"),
                    std::move(envoi));
}

void OccupationEditor::remove(const QString &id) {
    const QString path = apiPath({"/vovad/booking-links/occupations/", pathId(id), "/delete"});
    // The empty optional marks a removal: a plain PATCH without a body, which leaves the busy flag
    // as it is.
    writeOccupation(QPointer<OccupationEditor>(this), path, std::nullopt);
}

void DepositActions::run(const QString &id, const QString &kind) {
    // The guard is on the deposit alone, not on the kind: while a release runs for one id, a
    // refund of the same id is ignored too. Other deposits can run at the same time.
    if (m_running.contains(id))
        return;
    m_running.insert(id);
    emit runningChanged();
    moveDeposit(QPointer<DepositActions>(this), id, kind);
}

void DepositActions::finish(const QString &id, const QString &kind, const QString &failure) {
    // The id goes before done or failed is emitted, so a handler that calls run() again for this
    // deposit is not turned away.
    m_running.remove(id);
    emit runningChanged();
    if (!failure.isEmpty())
        emit failed(failure);
    else
        emit done(kind == QLatin1String("release") ? QStringLiteral("Acompte libéré ✓")
                                                   : QStringLiteral("Acompte remboursé ✓"));
}
