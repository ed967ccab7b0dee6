/*
 * Takes the new-reservation form from typed fields to one creation request and reports how it
 * ended. loadEspaces and submit each start a coroutine (fetchEspaces, send) that holds the form
 * through a QPointer and comes back through setEspaces or finish. submit goes in a fixed order:
 * validate for the fields, datesProblem for the dates, creationBody for the JSON, and only then
 * the single-use token of m_saisie, so a failed check takes nothing. m_busy covers the time
 * between send and finish, and m_created, set on success, is what the destructor passes to the
 * screen that opened the page.
 */
#include "reservation_form.h"

#include <QJsonArray>
#include <stdexcept>

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/offline/offline_queue.h"
#include "core/offline/refused_writes.h"
#include "core/providers/provider_container.h"
#include "core/shell.h"
#include "core/theme/formats.h"
#include "core/ui/nombre_saisi.h"
#include "reservation_actions.h"
#include "reservation_record.h"

namespace {
const QString kPath = QStringLiteral("/vovad/reservations");

// A reservation the back end refused once queued: the texts and figures
// typed in the form may be corrected (the space and the dates are chosen,
// not typed: such a refusal is tried again or discarded).
RefusedKind refusedReservation() {
    using Type = RefusedField::Type;
    // The keys are those creationBody writes, so that a corrected value lands on the same entry of
    // the queued body.
    return {QStringLiteral("Réservation"),
            {{QStringLiteral("clientNom"), QStringLiteral("Nom du client"), Type::Text},
             {QStringLiteral("clientTelephone"), QStringLiteral("Téléphone du client"), Type::Text},
             {QStringLiteral("clientEmail"), QStringLiteral("E-mail du client"), Type::Text},
             {QStringLiteral("nomEvenement"), QStringLiteral("Nom de l'événement"), Type::Text},
             {QStringLiteral("nbInvites"), QStringLiteral("Nombre d'invités"), Type::Count},
             {QStringLiteral("montantTotal"), QStringLiteral("Montant total (FCFA)"), Type::Amount},
             {QStringLiteral("acompteVerse"), QStringLiteral("Acompte versé (FCFA)"), Type::Amount},
             {QStringLiteral("notes"), QStringLiteral("Notes internes"), Type::Note}}};
}
// The call runs as this constant is initialised, without the form having to be opened. The kind is
// the one send() queues under, which ties the description to those writes.
[[maybe_unused]] const bool reservationDescribed =
    RefusedWrites::describe(ReservationRecord::kQueueKind, refusedReservation());

// A key missing from the map gives an empty string, so the checks treat absent and empty alike.
QString field(const QVariantMap &fields, const char *key) {
    return fields.value(QLatin1String(key)).toString();
}

bool blank(const QVariantMap &fields, const char *key) {
    return field(fields, key).trimmed().isEmpty();
}

// The form's typed figures and their bounds, those of the back end.
struct NumberField {
    const char *key;
    qint64 maximum;
};
const NumberField kGuests{"nbInvites", Saisie::kNombreMax};
const NumberField kTotal{"montantTotal", Saisie::kMontantMax};
const NumberField kDeposit{"acompteVerse", Saisie::kMontantMax};
// validate loops over this list. A figure added here is checked, but it is sent only once
// creationBody writes it too.
const NumberField kNumberFields[] = {kGuests, kTotal, kDeposit};

// Both validate and creationBody read figures through here, so a figure is sent as it was checked,
// under the same maximum.
NombreSaisi readNumber(const QVariantMap &fields, const NumberField &number) {
    return lireNombreSaisi(field(fields, number.key), number.maximum);
}

// The figure of a field that passed the checks; throws for one that did not,
// so that nothing unread is ever sent.
qint64 numberOf(const QVariantMap &fields, const NumberField &number) {
    // Without a value, an empty erreur becomes "Requis", as in "« nbInvites » : Requis". submit
    // catches the exception and shows its text.
    const NombreSaisi read = readNumber(fields, number);
    if (!read.valeur)
        throw std::runtime_error(QStringLiteral("« %1 » : %2")
                                     .arg(QLatin1String(number.key),
                                          read.erreur.isEmpty() ? QStringLiteral("Requis") : read.erreur)
                                     .toStdString());
    return *read.valeur;
}

// The back end gets an instant, not a wall-clock time: 14:30 picked at UTC+1 goes as
// 13:30:00.000Z.
QString isoUtc(const QDateTime &value) {
    return value.toUTC().toString(Qt::ISODateWithMs);
}

// Only the local date of `day` is kept: 5 March at noon with 18 and 30 gives 5 March 18:30. An
// invalid day gives an invalid result, which datesProblem reports.
QDateTime localAt(const QDateTime &day, int hour, int minute) {
    return QDateTime(day.toLocalTime().date(), QTime(hour, minute));
}

// The last list read stands in when the back end cannot be reached.
QCoro::Task<void> fetchEspaces(QPointer<ReservationForm> form) {
    QVariantList espaces;
    bool unreadable = false;
    try {
        const QJsonValue answer = co_await ProviderContainer::current()->notifier<ApiClient>()->getCached(
            QStringLiteral("/vovad/espaces"), QueryParams(), QJsonValue::Array);
        for (const QJsonValue &item : answer.toArray()) {
            // An entry that is not an object is passed over, so the other spaces can still be
            // chosen.
            if (!item.isObject())
                continue;
            const QJsonObject espace = item.toObject();
            const QJsonValue nom = espace.value(QStringLiteral("nom"));
            espaces.append(QVariantMap{{QStringLiteral("id"), espace.value(QStringLiteral("id")).toVariant()},
                                       {QStringLiteral("label"), nom.isString() ? nom.toString() : QStringLiteral("?")}});
        }
    } catch (...) {
        // Nothing read and nothing kept: the form says so under the field.
        unreadable = true;
    }
    // The page may have been closed during the wait. The pointer is then null and the answer is
    // dropped.
    if (form)
        form->setEspaces(espaces, unreadable);
}

// Parameters are taken by value because the coroutine goes on after submit has returned, when
// references to its locals would dangle. `envoi` lives here too, so it is given back even if the
// form is gone.
QCoro::Task<void> send(QPointer<ReservationForm> form, QJsonObject body, QString label,
                       SaisieUnique::Envoi envoi) {
    try {
        auto *queue = ProviderContainer::current()->notifier<OfflineQueue>();
        const SendResult result = co_await queue->sendOrQueue(kPath, body, ReservationRecord::kQueueKind, label);
        // Given back before finish, whose created signal may close the form. No argument here
        // means the write went or was queued; the catch passes the exception instead.
        envoi.rendre();
        if (form)
            form->finish(true, result.queued ? result.queuedText(QStringLiteral("Réservation")) : QString(),
                         QString());
    } catch (...) {
        // Refused: what was not queued was not made either.
        envoi.rendre(std::current_exception());
        // The text is worked out inside the catch, where the current exception can still be read.
        const QString failure = failureText(std::current_exception());
        if (form)
            form->finish(false, QString(), failure);
    }
}
} // namespace

ReservationForm::ReservationForm(QObject *parent) : QObject(parent) {}

// The opener is answered however the page goes: closing it without creating anything gives false.
// A request destroyed earlier has already become null here and is skipped.
ReservationForm::~ReservationForm() {
    if (m_request)
        emit m_request->closed(m_created);
}

void ReservationForm::setRequest(ReservationPageRequest *request) {
    if (request == m_request)
        return;
    m_request = request;
    emit changed();
}

QDate ReservationForm::firstDayFor(const QDateTime &now) {
    return now.toLocalTime().addSecs(-24 * 3600).date();
}

// The year alone counts: any moment of 2025 gives 1 January 2028.
QDate ReservationForm::lastDayFor(const QDateTime &now) {
    return QDate(now.toLocalTime().date().year() + 3, 1, 1);
}

// Noon is hours away from either midnight, so a shift of an hour does not change the date.
QDateTime ReservationForm::firstDay() const {
    return QDateTime(firstDayFor(QDateTime::currentDateTime()), QTime(12, 0));
}

QDateTime ReservationForm::lastDay() const {
    return QDateTime(lastDayFor(QDateTime::currentDateTime()), QTime(12, 0));
}

QString ReservationForm::labelOf(const QDateTime &value) {
    return value.isValid() ? Formats::formatDate(value, QStringLiteral("dd MMM yyyy · HH:mm"))
                           : QStringLiteral("Sélectionner");
}

// Returns before the spaces are known. m_loadingEspaces starts true and stays so until setEspaces
// is called.
void ReservationForm::loadEspaces() {
    fetchEspaces(QPointer<ReservationForm>(this));
}

void ReservationForm::setEspaces(const QVariantList &espaces, bool unreadable) {
    m_espaces = espaces;
    m_loadingEspaces = false;
    m_espacesIllisibles = unreadable;
    emit changed();
}

QString ReservationForm::aucunEspace() const {
    // Nothing is said while loading, as the list is empty then too. A failed read is told apart
    // next, before concluding that the user has no space.
    if (m_loadingEspaces || !m_espaces.isEmpty())
        return {};
    if (m_espacesIllisibles)
        return QStringLiteral(
            "Vos espaces n'ont pas pu être lus (connexion ?). Réessayez une fois connecté.");
    return QStringLiteral("Aucun espace pour l'instant : une réservation se fait sur l'un de vos espaces. "
                          "Créez-en un, il apparaîtra ici.");
}

void ReservationForm::setStart(const QDateTime &day, int hour, int minute) {
    m_start = localAt(day, hour, minute);
    // A start on 5 March at 18:00 with no end gives 6 March at 02:00. An end at or after the new
    // start stays where it was.
    if (!m_end.isValid() || m_end < m_start)
        m_end = m_start.addSecs(8 * 3600);
    emit changed();
}

void ReservationForm::setEnd(const QDateTime &day, int hour, int minute) {
    // An end before the start is accepted here; datesProblem refuses it when the form is
    // submitted.
    m_end = localAt(day, hour, minute);
    emit changed();
}

QVariantMap ReservationForm::validate(const QVariantMap &fields) {
    struct Rule {
        const char *key;
        const char *message;
    };
    // The e-mail, the deposit and the notes have no rule here because they may be left blank.
    static const Rule rules[] = {
        {"espaceId", "Sélectionnez un espace"}, {"clientNom", "Champ requis"},
        {"clientTelephone", "Champ requis"},    {"typeEvenement", "Sélectionnez un type"},
        {"nomEvenement", "Champ requis"},       {"nbInvites", "Requis"},
        {"montantTotal", "Requis"},
    };
    // One message is kept per field: a later insert for the same key replaces the earlier one, so
    // the order of the checks decides what the user reads.
    QVariantMap errors;
    for (const Rule &rule : rules)
        if (blank(fields, rule.key))
            errors.insert(QLatin1String(rule.key), QString::fromUtf8(rule.message));
    for (const NumberField &number : kNumberFields) {
        const QString problem = readNumber(fields, number).erreur;
        if (!problem.isEmpty())
            errors.insert(QLatin1String(number.key), problem);
    }
    // A name past 200 characters filled a contract with pages of it.
    for (const char *key : {"clientNom", "nomEvenement"})
        if (field(fields, key).trimmed().size() > kLongestName)
            errors.insert(QLatin1String(key), QStringLiteral("%1 caractères au plus").arg(kLongestName));
    // Blanks alone are no address: they go as an empty one.
    static const QRegularExpression email(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    const QString mail = field(fields, "clientEmail").trimmed();
    if (!mail.isEmpty() && !email.match(mail).hasMatch())
        errors.insert(QStringLiteral("clientEmail"), QStringLiteral("Adresse e-mail invalide"));
    // A deposit above the total would show a negative balance to pay.
    if (!blank(fields, "acompteVerse") && !blank(fields, "montantTotal")) {
        // Only a deposit strictly above the total is refused: 50000 on 50000 passes, 60000 on
        // 50000 does not.
        try {
            const double acompte = PaymentRecorder::amountOf(field(fields, "acompteVerse").trimmed());
            const double total = PaymentRecorder::amountOf(field(fields, "montantTotal").trimmed());
            if (acompte > total)
                errors.insert(QStringLiteral("acompteVerse"),
                              QStringLiteral("L'acompte ne peut pas dépasser le montant total"));
        } catch (...) {
            // An amount that does not read is told by the body's own check.
        }
    }
    return errors;
}

QString ReservationForm::datesProblem(const QDateTime &start, const QDateTime &end) {
    if (!start.isValid() || !end.isValid())
        return QStringLiteral("Veuillez sélectionner les dates de début et de fin.");
    // An end equal to the start passes.
    if (end < start)
        return QStringLiteral("La date de fin doit être après la date de début.");
    return {};
}

QJsonObject ReservationForm::creationBody(const QVariantMap &fields, const QDateTime &start,
                                          const QDateTime &end) {
    // The typed texts are trimmed, while the space and the event type go as they came. Both dates
    // go through isoUtc.
    QJsonObject body{
        {QStringLiteral("espaceId"), field(fields, "espaceId")},
        {QStringLiteral("clientNom"), field(fields, "clientNom").trimmed()},
        {QStringLiteral("clientTelephone"), field(fields, "clientTelephone").trimmed()},
        {QStringLiteral("typeEvenement"), field(fields, "typeEvenement")},
        {QStringLiteral("nomEvenement"), field(fields, "nomEvenement").trimmed()},
        {QStringLiteral("dateDebut"), isoUtc(start)},
        {QStringLiteral("dateFin"), isoUtc(end)},
        {QStringLiteral("nbInvites"), numberOf(fields, kGuests)},
        {QStringLiteral("montantTotal"), numberOf(fields, kTotal)},
    };
    // Blanks alone still count as an e-mail: it goes, trimmed to nothing.
    if (!field(fields, "clientEmail").isEmpty())
        body.insert(QStringLiteral("clientEmail"), field(fields, "clientEmail").trimmed());
    // A blank deposit leaves the key out, since numberOf would throw for want of a value.
    if (!readNumber(fields, kDeposit).vide())
        body.insert(QStringLiteral("acompteVerse"), numberOf(fields, kDeposit));
    if (!field(fields, "notes").isEmpty())
        body.insert(QStringLiteral("notes"), field(fields, "notes").trimmed());
    return body;
}

void ReservationForm::submit(const QVariantMap &fields) {
    // m_busy stops a second press during the sending. Once finish has cleared it, m_saisie is what
    // holds back another press after a success.
    if (m_busy || !m_saisie.libre())
        return;
    m_fieldErrors = validate(fields);
    if (!m_fieldErrors.isEmpty()) {
        emit changed();
        return;
    }
    // Assigned even when the dates are good, which clears the message of an earlier press.
    m_error = datesProblem(m_start, m_end);
    if (!m_error.isEmpty()) {
        emit changed();
        return;
    }
    QJsonObject body;
    try {
        body = creationBody(fields, m_start, m_end);
    } catch (...) {
        m_error = inlineFailureText(failureText(std::current_exception()));
        emit changed();
        return;
    }
    // Sent or queued by the offline queue, which keeps its own key with
    // the write until the back end takes it.
    std::optional<SaisieUnique::Envoi> envoi = m_saisie.prendre();
    // Without the token nothing is sent, and m_busy is still false, so the form does not wait for
    // a finish that would not come.
    if (!envoi)
        return;
    // Set before send, which runs at once up to its first wait: if finish came that early, setting
    // the flag afterwards would leave the form busy for good.
    m_busy = true;
    emit changed();
    send(QPointer<ReservationForm>(this), body,
         QStringLiteral("Réservation ") + field(fields, "nomEvenement").trimmed(), std::move(*envoi));
}

void ReservationForm::finish(bool sent, const QString &queued, const QString &failure) {
    m_busy = false;
    m_error = sent ? QString() : inlineFailureText(failure);
    emit changed();
    // A failure stops here: the form stays open with its message and m_created stays false.
    if (!sent)
        return;
    // Only a queued reservation is announced; one sent at once has an empty text.
    if (!queued.isEmpty() && Shell::instance())
        Shell::instance()->showSnack(queued);
    // Set before the signal, since the form may be destroyed in answer to it and the destructor
    // reads the flag.
    m_created = true;
    emit created(!queued.isEmpty());
}
