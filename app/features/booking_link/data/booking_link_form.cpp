/*
 * Holds the state of the new-link form and talks to the back end for it. Choosing a space starts a
 * read of its deposit rule, which comes back through applyEspaceRule(); submit() checks the
 * fields, takes an envoi and starts the creation, which ends in finishCreation(). The coroutines
 * keep a QPointer to the form, as it may be closed before they resume. The outcome is stored and
 * handed to the request by the destructor, so the opener is answered however the form goes.
 */
#include "booking_link_form.h"

#include <QJsonObject>
#include <QPointer>

#include "booking_link_rules.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/providers/provider_container.h"

namespace {
const QString kConfigPath = QStringLiteral("/vovad/booking-links/espace-config");
const QString kNoEspace = QStringLiteral("Choisissez un espace.");

ApiClient *api() {
    return ProviderContainer::current()->notifier<ApiClient>();
}

QCoro::Task<void> readEspaceRule(QPointer<BookingLinkForm> form, QString id) {
    bool mandatory = false;
    try {
        QueryParams query;
        query.insert(QStringLiteral("espaceId"), id);
        const QJsonValue answer = co_await api()->get(kConfigPath, query);
        // Only a JSON true turns the rule on; a missing field, 1 or "true" all read as off.
        mandatory = answer.toObject().value(QStringLiteral("acompteObligatoire")) == QJsonValue(true);
    } catch (...) {
        // The switch simply shows off: the back end still enforces the rule.
        co_return;
    }
    if (form)
        form->applyEspaceRule(id, mandatory);
}

QCoro::Task<void> writeEspaceRule(QPointer<BookingLinkForm> form, QString id, bool mandatory) {
    QJsonObject body;
    body.insert(QStringLiteral("espaceId"), id);
    body.insert(QStringLiteral("acompteObligatoire"), mandatory);
    try {
        co_await api()->patch(kConfigPath, body);
    } catch (...) {
        const QString failure = failureText(std::current_exception());
        if (form)
            emit form->failed(failure);
    }
}

QCoro::Task<void> createLink(QPointer<BookingLinkForm> form, SaisieUnique::Envoi envoi) {
    QVariantMap record;
    QString failure;
    try {
        const QJsonValue answer = co_await envoi.poster(QStringLiteral("/vovad/booking-links"));
        record = answer.toObject().toVariantMap();
        envoi.rendre();
    } catch (...) {
        envoi.rendre(std::current_exception());
        failure = failureText(std::current_exception());
    }
    // With the form gone, the record has nobody to go to and is dropped; the envoi has been given
    // back by then either way.
    if (form)
        form->finishCreation(record, failure);
}
} // namespace

void BookingLinkFormRequest::answer(bool created, const QVariantMap &record) {
    emit closed();
    if (created)
        emit linkCreated(record);
}

BookingLinkForm::~BookingLinkForm() {
    // m_request is a QPointer, so a list destroyed before the form leaves null here and is
    // skipped. m_created is still false unless a creation succeeded.
    if (m_request)
        m_request->answer(m_created, m_createdRecord);
}

void BookingLinkForm::setRequest(BookingLinkFormRequest *request) {
    if (request == m_request)
        return;
    m_request = request;
    emit requestChanged();
}

void BookingLinkForm::setMode(const QString &mode) {
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit changed();
}

void BookingLinkForm::setDepositAsked(bool asked) {
    // Locked on while the space makes a deposit mandatory.
    if (m_mandatory || asked == m_depositAsked)
        return;
    m_depositAsked = asked;
    // No amount is read without the switch: nothing left to fix.
    if (!asked)
        m_montantErreur.clear();
    emit changed();
}

QString BookingLinkForm::expiryLabel() const {
    return BookingLinkRules::expiryLabel(m_expiry);
}

void BookingLinkForm::setExpiry(const QDateTime &day) {
    m_expiry = day.isValid() ? day.toLocalTime().date() : QDate();
    emit changed();
}

void BookingLinkForm::clearExpiry() {
    setExpiry({});
}

void BookingLinkForm::chooseEspace(const QString &id) {
    m_espaceId = id;
    // The former space's lock goes at once, before the new rule is known. The deposit switch keeps
    // its position, so one that the former space forced on stays on, but can now be turned off.
    m_mandatory = false;
    if (!id.isEmpty() && m_error == kNoEspace)
        m_error.clear();
    emit changed();
    if (!id.isEmpty())
        readEspaceRule(QPointer<BookingLinkForm>(this), id);
}

// With ids 4, 7 and 9 listed and 7 chosen, the result is 1. If the list holds just 4 and 9, the
// choice is cleared and the result is -1; a binding that runs again on the changed signal then
// stops at the empty id.
int BookingLinkForm::espaceIndexIn(const QVariantList &espaces) {
    if (m_espaceId.isEmpty())
        return -1;
    for (qsizetype i = 0; i < espaces.size(); ++i)
        if (espaces.at(i).toMap().value(QStringLiteral("id")).toString() == m_espaceId)
            return int(i);
    // An empty list is one not read (yet, or it failed): the choice stays.
    if (!espaces.isEmpty())
        chooseEspace({});
    return -1;
}

void BookingLinkForm::montantEdited(const QString &text) {
    // Typing never raises the first complaint: the amount is checked again only once submit() has
    // refused one.
    if (m_montantErreur.isEmpty())
        return;
    m_montantErreur = BookingLinkRules::depositOf(text).erreur;
    emit changed();
}

void BookingLinkForm::applyEspaceRule(const QString &id, bool mandatory) {
    // Replies can arrive out of order: choose A, then B, and A's late answer carries an id that no
    // longer matches, so it cannot lock B's switch.
    if (id != m_espaceId)
        return;
    m_mandatory = mandatory;
    if (mandatory)
        m_depositAsked = true;
    emit changed();
}

void BookingLinkForm::setMandatoryForEspace(bool mandatory) {
    // Applied here before the write is sent. Turning the rule off unlocks the deposit switch but
    // does not turn it off.
    m_mandatory = mandatory;
    if (mandatory)
        m_depositAsked = true;
    emit changed();
    writeEspaceRule(QPointer<BookingLinkForm>(this), m_espaceId, mandatory);
}

void BookingLinkForm::submit(const QVariantMap &fields) {
    if (m_busy || !m_saisie.libre())
        return;
    if (m_espaceId.isEmpty())
        return setError(kNoEspace);
    const NombreSaisi deposit =
        BookingLinkRules::depositOf(fields.value(QStringLiteral("montant")).toString());
    // Shown under the amount's field; an amount that is not asked for is not read.
    m_montantErreur = m_depositAsked ? deposit.erreur : QString();
    if (!m_montantErreur.isEmpty()) {
        // An older general error is cleared, leaving the message under the amount as the one
        // shown.
        m_error.clear();
        emit changed();
        return;
    }
    BookingLinkRules::LinkDraft draft;
    draft.espaceId = m_espaceId;
    draft.mode = m_mode;
    draft.clientNom = fields.value(QStringLiteral("nom")).toString();
    draft.clientTel = fields.value(QStringLiteral("tel")).toString();
    draft.expiry = m_expiry;
    draft.depositAsked = m_depositAsked;
    // With the switch off, the text may hold no usable amount; the draft then carries 0.
    draft.depositAmount = double(deposit.valeur.value_or(0));
    const QJsonObject body = BookingLinkRules::creationBody(draft);
    std::optional<SaisieUnique::Envoi> envoi = m_saisie.prendre(QStringLiteral("lien_reservation"), body);
    // Must precede m_busy = true, which finishCreation() resets: without an envoi no creation
    // starts, and the form would stay busy.
    if (!envoi)
        return;
    m_busy = true;
    m_error.clear();
    emit changed();
    createLink(QPointer<BookingLinkForm>(this), std::move(*envoi));
}

void BookingLinkForm::finishCreation(const QVariantMap &record, const QString &failure) {
    m_busy = false;
    m_error = failure.isEmpty() ? QString() : inlineFailureText(failure);
    emit changed();
    if (!failure.isEmpty())
        return;
    m_created = true;
    m_createdRecord = record;
    // Emitted last: a handler may close the form, and by now the destructor has what it needs to
    // answer the request.
    emit created(record);
}

void BookingLinkForm::setError(const QString &error) {
    m_error = error;
    emit changed();
}
