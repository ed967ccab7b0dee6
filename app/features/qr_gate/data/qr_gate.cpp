/*
 * Decides whether a scanned or typed code is let in, and keeps the state the gate's screen shows.
 * onDetect and submitTyped filter a code, remember it and raise m_processing; check then awaits
 * decide, which wraps judge and turns its exceptions into refusals. judge follows the code's route
 * to the device's staff or provider list, or else tries the device's tickets and then the back
 * end. The verdict ends in show, which counts it, lowers m_processing and schedules the clearing
 * of the result.
 */
#include "qr_gate.h"

#include <QJsonObject>
#include <QPointer>
#include <QTimer>

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/event_day/event_day_codes.h"
#include "core/event_day/event_day_records.h"
#include "core/event_day/event_day_store.h"
#include "core/navigation/navigator.h"
#include "core/permissions/roles.h"
#include "core/platform/plugin_channel.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences.h"
#include "gate_tickets.h"

namespace {
using Kind = EventDayStore::Kind;
using Outcome = EventDayStore::CheckIn::Outcome;

// The constant is there for its initialiser, which registers the screen while the program's
// statics are set up.
const bool kScreenRegistered = Navigator::registerScreen(
    QStringLiteral("QrGateScreen"), QStringLiteral("features/qr_gate/presentation/QrGateScreen.qml"));

// One clock shared by every gate, handed out by reference so that setClock can replace it.
QrGate::Clock &gateClock() {
    static QrGate::Clock current = [] { return QDateTime::currentDateTime(); };
    return current;
}

QString hhmm(const QDateTime &at) {
    return at.toLocalTime().toString(QStringLiteral("HH:mm"));
}

// A missing key, a null and a number all give an empty text, so an odd field in a stored record
// does not stop a check-in from being shown.
QString textOf(const QJsonObject &record, const char *key) {
    const QJsonValue value = record.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// autorise, the type and both arrival counts keep Verdict's defaults, so a refusal shows no type
// and adds nothing to the staff and provider counters.
QrGate::Verdict refused(const QString &nom, const QString &details) {
    QrGate::Verdict verdict;
    verdict.nom = nom;
    verdict.details = details;
    return verdict;
}

// A provider's type as the gate names it: the known names by their label,
// a missing one as "Autre", any other text as it is.
QString providerTypeLabel(const QJsonValue &type) {
    if (!type.isString())
        return PH::typeLabel(TypePrestataire::autre);
    const QString name = type.toString();
    const TypePrestataire known = PH::typeFrom(name);
    // A name that does not come back the same from its trip through the enum is not a known one,
    // and is shown as it was stored.
    return PH::typeName(known) == name ? PH::typeLabel(known) : name;
}

// Four outcomes refuse; whatever remains is an admission, worded as an arrival, a departure or
// neither. Only an arrival sets personnel: a member whose three scans give an arrival, a departure
// and "Déjà pointé" adds 3 to the authorised count but 1 to the staff count.
QrGate::Verdict staffVerdict(const EventDayStore::CheckIn &done) {
    switch (done.outcome) {
    case Outcome::Malformed:
        return refused(QStringLiteral("QR Personnel invalide"), QStringLiteral("Format incorrect"));
    case Outcome::NoReservation:
        return refused(QStringLiteral("Personnel inconnu"), QStringLiteral("Réservation non trouvée"));
    case Outcome::UnknownMember:
        return refused(QStringLiteral("Membre inconnu"), QStringLiteral("QR non reconnu"));
    case Outcome::Unreadable:
        return refused(QStringLiteral("Liste du personnel illisible"),
                       QStringLiteral("Le pointage n'a pas pu être lu ni enregistré"));
    default:
        break;
    }
    QrGate::Verdict verdict;
    verdict.autorise = true;
    verdict.pointagePersonnel = true;
    // Trimming removes the space left over when one of the two names is missing. With both missing
    // nothing remains, and "Personnel" stands in.
    const QString name = (textOf(done.record, "prenom") + u' ' + textOf(done.record, "nom")).trimmed();
    verdict.nom = name.isEmpty() ? QStringLiteral("Personnel") : name;
    // The post is stored raw, as viewOf looks it up in kChips: "securite" is shown as "Sécurité".
    verdict.type = textOf(done.record, "poste");
    if (done.outcome == Outcome::Arrival) {
        verdict.details = QStringLiteral("Arrivée à ") + hhmm(done.at);
        verdict.personnel = 1;
    } else if (done.outcome == Outcome::Departure) {
        verdict.details = QStringLiteral("Départ à ") + hhmm(done.at);
    } else {
        verdict.details = QStringLiteral("Déjà pointé (arrivée + départ)");
    }
    return verdict;
}

// Unlike staff, a provider has no departure: every admission that is not an arrival reads as
// already checked in and adds nothing to the provider count. pointagePersonnel stays false, so the
// card is titled as an ordinary access.
QrGate::Verdict providerVerdict(const EventDayStore::CheckIn &done) {
    switch (done.outcome) {
    case Outcome::Malformed:
        return refused(QStringLiteral("QR Prestataire invalide"), QStringLiteral("Format incorrect"));
    case Outcome::NoReservation:
        return refused(QStringLiteral("Prestataire inconnu"), QStringLiteral("Réservation non trouvée"));
    case Outcome::UnknownMember:
        return refused(QStringLiteral("Prestataire inconnu"), QStringLiteral("QR non reconnu"));
    case Outcome::Unreadable:
        return refused(QStringLiteral("Liste des prestataires illisible"),
                       QStringLiteral("Le pointage n'a pas pu être lu ni enregistré"));
    default:
        break;
    }
    QrGate::Verdict verdict;
    verdict.autorise = true;
    const QString name = textOf(done.record, "nom");
    verdict.nom = QStringLiteral("PRESTATAIRE — ") + (name.isEmpty() ? QStringLiteral("Prestataire") : name);
    verdict.type = providerTypeLabel(done.record.value(QStringLiteral("type")));
    if (done.outcome == Outcome::Arrival) {
        verdict.details = QStringLiteral("Arrivée enregistrée à ") + hhmm(done.at);
        verdict.prestataires = 1;
    } else {
        verdict.details = QStringLiteral("Déjà pointé à ") + hhmm(done.at);
    }
    return verdict;
}

// An optional text of the back end's answer; present but not a text is a
// malformed answer.
std::optional<QString> answerText(const QJsonObject &answer, const char *key) {
    const QJsonValue value = answer.value(QLatin1String(key));
    // Absent and null both mean no text, while an empty text counts as present and reaches the
    // view with its "has" flag true.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw FormatError(QStringLiteral("Réponse du serveur illisible (« %1 »)").arg(QLatin1String(key)));
    return value.toString();
}

// A FormatError thrown here or in answerText is caught in judge, so a malformed answer ends as a
// refusal and never as an admission.
QrGate::Verdict serverVerdict(const QJsonValue &answer) {
    if (!answer.isObject())
        throw FormatError(QStringLiteral("Réponse du serveur illisible"));
    const QJsonObject object = answer.toObject();
    QrGate::Verdict verdict;
    // Only the JSON boolean true admits. A missing "succes", the text "true" or the number 1 all
    // refuse.
    verdict.autorise = object.value(QStringLiteral("succes")) == QJsonValue(true);
    verdict.nom = answerText(object, "nom").value_or(QStringLiteral("—"));
    verdict.type = answerText(object, "typeBadge");
    verdict.details = answerText(object, "details");
    return verdict;
}

QJsonObject scannerBody(const QString &code, const QString &agentNom) {
    QJsonObject body;
    body.insert(QStringLiteral("codeQr"), code);
    body.insert(QStringLiteral("agentNom"), agentNom);
    return body;
}

// The staff roles' labels and the chip colours of the verdict card.
struct Chip {
    const char *type;
    const char *label;
    const char *tone;  // a theme colour, or
    const char *color; // a fixed one
};
// Each row sets either a tone or a fixed colour, and a null label means the type is shown as it
// is. Types are matched exactly, case included; one without a row, such as "TICKET", keeps
// viewOf's muted default.
const Chip kChips[] = {
    {"STANDARD", nullptr, "textMuted", nullptr},
    {"VIP", nullptr, "gold", nullptr},
    {"PRESSE", nullptr, "info", nullptr},
    {"ORGANISATEUR", nullptr, "success", nullptr},
    {"manager", "Manager", nullptr, "#8b5cf6"},
    {"reception", "Réception", nullptr, "#3b82f6"},
    {"securite", "Sécurité", nullptr, "#ef4444"},
    {"comptable", "Comptable", nullptr, "#10b981"},
    {"technicien", "Technicien", nullptr, "#f59e0b"},
    {"agentTerrain", "Agent terrain", nullptr, "#06b6d4"},
};
} // namespace

QrGate::QrGate(QObject *parent) : QObject(parent) {
    m_schedule = [this](int ms, std::function<void()> step) {
        // With the gate as context object, Qt drops the pending call when the gate is destroyed.
        QTimer::singleShot(ms, this, std::move(step));
    };
}

QrGate::~QrGate() {
    *m_alive = false;
}

void QrGate::setClock(Clock clock) {
    // An empty clock restores the system time; either way the change applies to all gates.
    gateClock() = clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); });
}

QCoro::Task<QrGate::Verdict> QrGate::decide(QString code, QString agentNom, QDateTime now) {
    // Whatever fails (the device's store above all) ends the check with a
    // refusal: the gate never stays "checking" and ignoring every code.
    QString failure;
    try {
        const Verdict verdict = co_await judge(code, agentNom, now);
        co_return verdict;
    } catch (const PluginError &e) {
        failure = e.message;
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    co_return refused(QStringLiteral("Erreur de l'appareil"),
                      QStringLiteral("Le code n'a pas pu être vérifié : ") + failure);
}

QCoro::Task<QrGate::Verdict> QrGate::judge(QString code, QString agentNom, QDateTime now) {
    const QString account = Preferences::instance().account();
    switch (EventDayCodes::routeOf(code)) {
    case EventDayCodes::Route::Staff: {
        const EventDayStore::CheckIn done =
            co_await EventDayStore::checkIn(account, Kind::Personnel, code, now);
        co_return staffVerdict(done);
    }
    case EventDayCodes::Route::Provider: {
        const EventDayStore::CheckIn done =
            co_await EventDayStore::checkIn(account, Kind::Prestataires, code, now);
        co_return providerVerdict(done);
    }
    case EventDayCodes::Route::Server:
        break;
    }
    // Tried before the back end, which cannot judge tickets kept on this device; no verdict lets
    // the code go on to the request. An exception here is outside the try below, so it reaches
    // decide and reads "Erreur de l'appareil", not "Erreur réseau".
    if (std::optional<Verdict> ticket = co_await deviceTicketVerdict(code, now))
        co_return *ticket;
    QString failure;
    try {
        ProviderContainer *container = ProviderContainer::current();
        // Thrown rather than returned so that a missing container ends in the same refusal as a
        // failed request.
        if (!container)
            throw NetworkError(QStringLiteral("Aucune connexion au serveur"));
        const QJsonObject body = scannerBody(code, agentNom);
        const QJsonValue answer =
            co_await container->notifier<ApiClient>()->post(QStringLiteral("/vovad/qr/scanner"), body);
        co_return serverVerdict(answer);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    co_return refused(QStringLiteral("Erreur réseau"), failure);
}

// Flattens a verdict for QML. "manager" gives the label "Manager", an empty tone and "#8b5cf6";
// "VIP" keeps its own text with the tone "gold" and no colour. The optional fields become an empty
// text plus a flag, so the screen can tell absent from empty.
QVariantMap QrGate::viewOf(const Verdict &verdict) {
    const QString type = verdict.type.value_or(QString());
    QString label = type;
    QString tone = QStringLiteral("textMuted");
    QString color;
    for (const Chip &chip : kChips) {
        if (type != QLatin1String(chip.type))
            continue;
        if (chip.label)
            label = QString::fromUtf8(chip.label);
        // A matching row replaces the default tone even with nothing, so a fixed colour never
        // comes with a theme tone.
        tone = chip.tone ? QString::fromLatin1(chip.tone) : QString();
        color = chip.color ? QString::fromLatin1(chip.color) : QString();
    }
    return {{QStringLiteral("autorise"), verdict.autorise},
            {QStringLiteral("nom"), verdict.nom},
            {QStringLiteral("details"), verdict.details.value_or(QString())},
            {QStringLiteral("hasDetails"), verdict.details.has_value()},
            {QStringLiteral("type"), type},
            {QStringLiteral("hasType"), verdict.type.has_value()},
            {QStringLiteral("typeLabel"), label},
            {QStringLiteral("chipTone"), tone},
            {QStringLiteral("chipColor"), color},
            {QStringLiteral("pointagePersonnel"), verdict.pointagePersonnel},
            {QStringLiteral("title"), verdict.pointagePersonnel ? QStringLiteral("Pointage personnel")
                                      : verdict.autorise        ? QStringLiteral("Accès autorisé")
                                                                : QStringLiteral("Accès refusé")}};
}

void QrGate::onDetect(const QVariantList &codes) {
    if (m_processing || m_paused || codes.isEmpty())
        return;
    // Only the first code of a detection counts; if it is null, the whole detection is ignored.
    const QVariant first = codes.first();
    if (first.typeId() != QMetaType::QString)
        return;
    const QString code = first.toString();
    // The camera reports a badge again for as long as it is in view. The code is skipped until
    // another one replaces it, or until the clearing step, a new start or the end of a pause
    // empties m_lastCode.
    if (code.isEmpty() || code == m_lastCode)
        return;
    m_lastCode = code;
    // Raised before check is called, because the coroutine starts running within the call. If it
    // finished without suspending, show would already have lowered the flag, and raising it
    // afterwards would block every later code.
    m_processing = true;
    emit changed();
    check(code);
}

QString QrGate::typedWait() const {
    // Pause is tested first, so when a check is also running the agent is told to resume the scan.
    if (m_paused)
        return QStringLiteral("Scan en pause : reprenez le scan pour vérifier ce code.");
    if (m_processing)
        return QStringLiteral("Vérification en cours : validez ce code une fois le verdict affiché.");
    return {};
}

bool QrGate::submitTyped(const QString &text) {
    const QString code = text.trimmed();
    // Blank text returns false too, although typedWait is then possibly empty.
    if (code.isEmpty() || !typedWait().isEmpty())
        return false;
    // Kept from the camera's next frames like any code checked.
    m_lastCode = code;
    m_processing = true;
    emit changed();
    check(code);
    return true;
}

QCoro::Task<void> QrGate::check(QString code) {
    // The gate can be destroyed while decide is awaited, so the agent's name is copied beforehand
    // and no member is used afterwards until this pointer has been tested. The clock is read as
    // the check starts, which makes the recorded time that of the scan and not that of the answer.
    QPointer<QrGate> self(this);
    const QString agent = m_agentNom;
    const Verdict verdict = co_await decide(code, agent, gateClock()());
    // A reservation's tabs on view show the check-in at once.
    const EventDayCodes::Route route = EventDayCodes::routeOf(code);
    ProviderContainer *container = ProviderContainer::current();
    // Refused codes and those routed to the server leave both lists alone. This comes before the
    // test on self, so that the tabs are refreshed even if the gate has closed.
    if (container && route != EventDayCodes::Route::Server && verdict.autorise)
        container->invalidate(route == EventDayCodes::Route::Staff ? personnelProvider : prestatairesProvider,
                              EventDayCodes::split(code).reservationId);
    // The screen closed meanwhile: the check-in is stored, its verdict goes.
    if (!self)
        co_return;
    show(verdict);
}

void QrGate::show(const Verdict &verdict) {
    if (verdict.autorise)
        ++m_nbAutorises;
    else
        ++m_nbRefuses;
    m_nbPersonnel += verdict.personnel;
    m_nbPrestataires += verdict.prestataires;
    m_result = viewOf(verdict);
    m_processing = false;
    emit changed();
    // Not tied to this verdict: it clears whatever shows when it ends.
    const std::shared_ptr<bool> alive = m_alive;
    m_schedule(kClearMs, [this, alive] {
        if (!*alive)
            return;
        m_result.clear();
        // Forgetting the code along with its verdict lets the same badge be scanned again, for a
        // departure for instance.
        m_lastCode.clear();
        emit changed();
    });
}

// The counters are left alone, so they carry on through a stop and a new start.
void QrGate::startScanning() {
    m_scanning = true;
    m_paused = false;
    m_lastCode.clear();
    emit changed();
}

void QrGate::stopScanning() {
    m_scanning = false;
    m_result.clear();
    m_paused = false;
    emit changed();
}

void QrGate::togglePause() {
    if (m_paused) {
        m_paused = false;
        // Forgotten on resuming, so that a badge still in front of the camera is read again.
        // Pausing does not cancel a check already running; its verdict still shows.
        m_lastCode.clear();
    } else {
        m_paused = true;
    }
    emit changed();
}

void QrGate::setAgent(const QString &field) {
    if (field.isEmpty())
        return;
    // check copies the name when it starts, so a new one applies from the next code.
    m_agentNom = field.trimmed();
    emit changed();
}
