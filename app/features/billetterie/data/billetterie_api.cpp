/*
 * Talks to the back end's ticketing routes and turns its loosely typed JSON into texts and rows
 * for the screens. Reads pass through BilletterieApi, where an answer of the wrong shape throws,
 * while a single odd field is only softened later by the display helpers. A creation goes another
 * way: the typed rows are checked, a send is taken from SaisieUnique, and the request is posted
 * through it. A successful write invalidates the event list provider. The screen objects'
 * coroutines may outlive them, so they test a QPointer after waiting and before touching members.
 */
#include "billetterie_api.h"

#include <QDateTime>
#include <QJsonValue>
#include <QLocale>

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/json/json_numbers.h"
#include "core/navigation/navigator.h"
#include "core/theme/formats.h"
#include "core/ui/nombre_saisi.h"

namespace {
const QString kEvents = QStringLiteral("/billetterie/events");

// An array or a null is refused here, so callers can look up keys without testing the shape again.
// Thrown inside a coroutine, the error surfaces at the caller's co_await.
QVariantMap objectOf(const QJsonValue &answer) {
    if (!answer.isObject())
        throw FormatError(QStringLiteral("La réponse n'est pas un objet"));
    return answer.toObject().toVariantMap();
}

QCoro::Task<QVariant> loadApi(ProviderRef &ref) {
    co_return QVariant::fromValue<QObject *>(BilletterieApi::of(ref.container()));
}

QCoro::Task<QVariant> loadEvents(ProviderRef &ref) {
    co_return co_await BilletterieApi::of(ref.container())->listEvents();
}

// Registration is a side effect of initialising this constant. Because of the &&, the second
// screen is registered only if the first call returned true.
const bool screensRegistered =
    Navigator::registerScreen(QStringLiteral("BilletterieScreen"),
                              QStringLiteral("features/billetterie/presentation/BilletterieScreen.qml")) &&
    Navigator::registerScreen(QStringLiteral("BilletterieVovadScreen"),
                              QStringLiteral("features/billetterie/presentation/BilletterieVovadScreen.qml"));

// A missing key gives an invalid QVariant, a JSON null a valid one holding nullptr; both count as
// absent.
bool present(const QVariant &value) {
    return value.isValid() && !value.isNull();
}

// A count of tickets: a value that is not one shows as 0, as a missing one.
qint64 compte(const QVariant &value) {
    return JsonNumbers::whole(value, 0, JsonNumbers::kExactMax).valueOr(0);
}

// An amount in francs, likewise.
double somme(const QVariant &value) {
    return JsonNumbers::number(value, 0, double(JsonNumbers::kExactMax)).valueOr(0);
}
} // namespace

const ProviderDef billetterieApiProvider(QStringLiteral("billetterieApiProvider"), loadApi, false);
const ProviderDef billetterieEventsProvider(QStringLiteral("billetterieEventsProvider"), loadEvents);

// ---- BilletterieApi ------------------------------------------------------

BilletterieApi::BilletterieApi(ProviderContainer *container)
    : QObject(container), m_api(container->notifier<ApiClient>()) {}

// The client is only observed, through a QPointer: this object neither owns nor deletes it.
BilletterieApi::BilletterieApi(ApiClient *api, QObject *parent) : QObject(parent), m_api(api) {}

BilletterieApi *BilletterieApi::of(ProviderContainer *container) {
    return container->notifier<BilletterieApi>();
}

// Absent or null "items" is an empty list, but one bad entry fails the whole read: [{...}, 3]
// throws although its first entry is fine, so the list is never silently short.
QCoro::Task<QVariantList> BilletterieApi::listEvents() {
    const QJsonValue answer = co_await m_api->get(kEvents);
    const QVariantMap map = objectOf(answer);
    const QVariant items = map.value(QStringLiteral("items"));
    if (!present(items))
        co_return QVariantList();
    // toVariantMap() makes a JSON array a QVariantList and a JSON object a QVariantMap, so the
    // type ids tell which shape was received.
    if (items.typeId() != QMetaType::QVariantList)
        throw FormatError(QStringLiteral("« items » n'est pas une liste"));
    QVariantList events;
    for (const QVariant &item : items.toList()) {
        if (item.typeId() != QMetaType::QVariantMap)
            throw FormatError(QStringLiteral("Un événement de la liste n'est pas un objet"));
        events.append(item);
    }
    co_return events;
}

// The id is taken by value so that the coroutine's frame owns it; a reference could dangle once
// the coroutine is suspended.
QCoro::Task<QVariantMap> BilletterieApi::getVovad(QString id) {
    const QString path = apiPath({"/billetterie/events/", pathId(id)});
    const QJsonValue answer = co_await m_api->get(path);
    co_return objectOf(answer);
}

// Checks nothing itself: save() has already trimmed the texts and refused an empty type list, so
// `types` goes in as given.
QJsonObject BilletterieApi::creationBody(const QString &titre, const QString &lieu,
                                         const std::optional<QString> &dateVovad, const QJsonArray &types) {
    QJsonObject body{{QStringLiteral("titre"), titre}};
    if (!lieu.isEmpty())
        body.insert(QStringLiteral("lieu"), lieu);
    if (dateVovad)
        body.insert(QStringLiteral("dateVovad"), *dateVovad);
    body.insert(QStringLiteral("types"), types);
    return body;
}

QCoro::Task<QVariantMap> BilletterieApi::setActive(QString id, bool ouvert) {
    const QString path = apiPath({"/billetterie/events/", pathId(id), "/active"});
    const QJsonObject body{{QStringLiteral("actif"), ouvert}};
    const QJsonValue answer = co_await m_api->patch(path, body);
    co_return objectOf(answer);
}

// ---- reading an event ------------------------------------------------------

QString BilletterieRecord::texte(const QVariant &value) {
    // An empty string counts as present and comes back empty; only a missing or null value gives
    // the dash.
    if (!present(value))
        return QStringLiteral("—");
    if (value.typeId() == QMetaType::Double)
        return JsonNumbers::text(value.toDouble());
    return value.toString();
}

// The type is tested before the value because toBool() also gives false for a missing key or a 0.
// Both read as open here, and so does an event not loaded yet.
bool BilletterieRecord::ouvert(const QVariantMap &event) {
    const QVariant actif = event.value(QStringLiteral("actif"));
    return !(actif.typeId() == QMetaType::Bool && !actif.toBool());
}

QString BilletterieRecord::lienPublic(const QVariantMap &event) {
    const QVariant url = event.value(QStringLiteral("url"));
    if (present(url))
        return texte(url);
    return ApiConfig::publicSiteOrigin() + QStringLiteral("/billet/") +
           event.value(QStringLiteral("token")).toString();
}

// texte() alone would put a dash between the quotes for a missing title; here they stay empty.
QString BilletterieRecord::textePartage(const QVariantMap &event) {
    const QVariant titre = event.value(QStringLiteral("titre"));
    return QStringLiteral("Achetez votre ticket pour « ") + (present(titre) ? texte(titre) : QString()) +
           QStringLiteral(" » : ") + lienPublic(event);
}

// The no-break space keeps the "F" on the same line as its number.
QString BilletterieRecord::montant(double amount) {
    return Formats::number(amount) + QStringLiteral("\u00A0F");
}

// ---- the creation sheet ------------------------------------------------------

BilletterieTypesLus lireTypesBilletterie(const QVariantList &rows) {
    // Stops at the first bad row and empties `types`, so the caller gets either a usable list or a
    // message, never a partial list.
    BilletterieTypesLus lus;
    for (const QVariant &row : rows) {
        const QVariantMap fields = row.toMap();
        const QString nom = fields.value(QStringLiteral("nom")).toString().trimmed();
        // The name is tested before the numbers, so a nameless row is dropped even if its price is
        // "abc", with no error.
        if (nom.isEmpty())
            continue;
        // Left empty, a price is 0, as the back end reads a free ticket.
        const NombreSaisi prix = lireMontantSaisi(fields.value(QStringLiteral("prix")).toString());
        if (!prix.erreur.isEmpty()) {
            lus.erreur = QStringLiteral("Prix de « %1 » : %2").arg(nom, prix.erreur);
            lus.types = {};
            return lus;
        }
        const NombreSaisi quota =
            lireNombreSaisi(fields.value(QStringLiteral("quota")).toString(), Saisie::kNombreMax);
        if (!quota.erreur.isEmpty()) {
            lus.erreur = QStringLiteral("Quota de « %1 » : %2").arg(nom, quota.erreur);
            lus.types = {};
            return lus;
        }
        // A field left empty has neither error nor value, hence value_or(0): "VIP" with "5 000"
        // and no quota gives prix 5000 and quota 0.
        lus.types.append(QJsonObject{{QStringLiteral("nom"), nom},
                                     {QStringLiteral("prix"), double(prix.valeur.value_or(0))},
                                     {QStringLiteral("quota"), quota.valeur.value_or(0)}});
    }
    // Also reached when rows were given but none had a name.
    if (lus.types.isEmpty())
        lus.erreur = QStringLiteral("Ajoutez au moins un type de ticket.");
    return lus;
}

// The title and the types are checked before prendre(), so a refused form never holds a send.
void BilletterieCreation::save(const QString &titreTape, const QString &lieu, const QDate &date,
                               const QVariantList &rows) {
    if (m_busy || !m_saisie.libre())
        return;
    const QString titre = titreTape.trimmed();
    // Measured after trimming: " A " counts 1 and is refused, "Jo" passes.
    if (titre.size() < 2) {
        m_error = QStringLiteral("Titre de l'événement requis.");
        emit changed();
        return;
    }
    const BilletterieTypesLus lus = lireTypesBilletterie(rows);
    if (!lus.erreur.isEmpty()) {
        m_error = lus.erreur;
        emit changed();
        return;
    }
    std::optional<QString> jour;
    // Local midnight, written without an offset: 14 March 2026 gives "2026-03-14T00:00:00". With
    // no valid date `jour` stays unset and the key is left out.
    if (date.isValid())
        jour = date.startOfDay().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    std::optional<SaisieUnique::Envoi> envoi = m_saisie.prendre(
        QStringLiteral("billetterie_evenement"), BilletterieApi::creationBody(titre, lieu.trimmed(), jour, lus.types));
    // No send was granted: the sheet stays as it was, its message included.
    if (!envoi)
        return;
    // Set before send(), which runs at once up to its first suspension and may even finish there;
    // set afterwards, the flag could stay true for good.
    m_busy = true;
    m_error.clear();
    emit changed();
    send(std::move(*envoi));
}

QCoro::Task<void> BilletterieCreation::send(SaisieUnique::Envoi envoi) {
    const QPointer<BilletterieCreation> self(this);
    ProviderContainer *container = ProviderContainer::current();
    QString failure;
    try {
        // Thrown inside the try so that a missing session gives the send back and shows its
        // message like a failed request.
        if (!container)
            throw std::runtime_error("Aucune session");
        // A creation answered with an empty body was still made.
        co_await envoi.poster(kEvents);
        // The send is given back on both paths; on failure it also receives the exception.
        envoi.rendre();
    } catch (...) {
        envoi.rendre(std::current_exception());
        failure = failureText(std::current_exception());
    }
    // Done before the test of `self`: the event exists even if the sheet has closed meanwhile, so
    // the list must still be read again.
    if (failure.isEmpty() && container)
        container->invalidate(billetterieEventsProvider);
    if (!self)
        co_return;
    // Cleared before either signal, so handlers of changed() and created() already see the sheet
    // idle.
    m_busy = false;
    if (failure.isEmpty()) {
        emit changed();
        emit created();
        co_return;
    }
    // 11 is the length of "Exception: ". "Exception: Réseau" is shown as "Échec : Réseau".
    const qsizetype prefix = failure.indexOf(QStringLiteral("Exception: "));
    if (prefix >= 0)
        failure.remove(prefix, 11);
    m_error = QStringLiteral("Échec : ") + failure;
    emit changed();
}

// ---- the event screen ------------------------------------------------------

void BilletterieEvenement::setEventId(const QString &id) {
    if (id == m_id)
        return;
    // Must be set before load(), which copies it to recognise its own answer later.
    m_id = id;
    emit changed();
    load();
}

QCoro::Task<void> BilletterieEvenement::load() {
    const QPointer<BilletterieEvenement> self(this);
    ProviderContainer *container = ProviderContainer::current();
    const QString id = m_id;
    QVariantMap event;
    QString failure;
    try {
        if (!container)
            throw std::runtime_error("Aucune session");
        event = co_await BilletterieApi::of(container)->getVovad(id);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // If A is asked, then B, the late answer for A finds B in m_id and is dropped, leaving the
    // state to B's answer. `self` comes first since m_id is a member.
    if (!self || id != m_id)
        co_return;
    m_loading = false;
    // Written on success too, where the empty text clears an earlier error. On failure m_event
    // keeps its last value.
    m_error = failure;
    if (failure.isEmpty())
        m_event = event;
    emit changed();
}

// The task is dropped, so QML gets no result: a success shows through changed().
void BilletterieEvenement::basculer(bool ouvrir) {
    toggle(ouvrir);
}

QCoro::Task<void> BilletterieEvenement::toggle(bool ouvrir) {
    const QPointer<BilletterieEvenement> self(this);
    ProviderContainer *container = ProviderContainer::current();
    if (!container || m_id.isEmpty())
        co_return;
    const QString id = m_id;
    try {
        const QVariantMap after = co_await BilletterieApi::of(container)->setActive(id, ouvrir);
        // Comes before the screen is tested, so the list follows the change even if the screen has
        // closed or moved to another event.
        container->invalidate(billetterieEventsProvider);
        if (self && id == m_id) {
            // The answer replaces the whole event, so `ouvert` follows what the back end says, not
            // what was asked.
            m_event = after;
            emit changed();
        }
    } catch (...) {
        // The screen keeps the state it showed.
    }
}

// ---- BilletterieUi ------------------------------------------------------

QVariantMap BilletterieUi::carte(const QVariantMap &event) {
    // A missing place gives an empty text, unlike the id and the title, which show the dash.
    const QString lieu = present(event.value(QStringLiteral("lieu")))
                             ? BilletterieRecord::texte(event.value(QStringLiteral("lieu")))
                             : QString();
    return {
        {QStringLiteral("id"), BilletterieRecord::texte(event.value(QStringLiteral("id")))},
        {QStringLiteral("titre"), BilletterieRecord::texte(event.value(QStringLiteral("titre")))},
        {QStringLiteral("lieu"), lieu},
        {QStringLiteral("ouvert"), BilletterieRecord::ouvert(event)},
        {QStringLiteral("vendus"), compte(event.value(QStringLiteral("vendus")))},
        {QStringLiteral("revenu"), BilletterieRecord::montant(somme(event.value(QStringLiteral("revenu"))))},
        {QStringLiteral("lien"), BilletterieRecord::lienPublic(event)},
        {QStringLiteral("partage"), BilletterieRecord::textePartage(event)}};
}

// Missing "types" gives no rows. An entry that is not an object reads as an empty map and still
// makes a row, with a dash and zeros.
QVariantList BilletterieUi::types(const QVariantMap &event) {
    QVariantList rows;
    for (const QVariant &item : event.value(QStringLiteral("types")).toList()) {
        const QVariantMap type = item.toMap();
        const qint64 quota = compte(type.value(QStringLiteral("quota")));
        QString vendus = QString::number(compte(type.value(QStringLiteral("vendus"))));
        // 12 sold with a quota of 50 reads "12 / 50"; a quota of 0, missing or unreadable leaves
        // "12".
        if (quota >= 1)
            vendus += QStringLiteral(" / ") + QString::number(quota);
        rows.append(QVariantMap{
            {QStringLiteral("nom"), BilletterieRecord::texte(type.value(QStringLiteral("nom")))},
            {QStringLiteral("vendus"), vendus},
            {QStringLiteral("prix"), BilletterieRecord::montant(somme(type.value(QStringLiteral("prix"))))}});
    }
    return rows;
}

QVariantList BilletterieUi::tickets(const QVariantMap &event) {
    QVariantList rows;
    for (const QVariant &item : event.value(QStringLiteral("tickets")).toList()) {
        const QVariantMap ticket = item.toMap();
        // The match is exact: any other status, or none, is shown as "valide".
        const bool entre = ticket.value(QStringLiteral("statut")).toString() == u"SCANNE";
        // A missing buyer's name shows the dash, but a missing code stays empty, since a dash
        // would read as a code.
        rows.append(QVariantMap{
            {QStringLiteral("nom"), BilletterieRecord::texte(ticket.value(QStringLiteral("acheteurNom")))},
            {QStringLiteral("code"), ticket.value(QStringLiteral("codeQr")).toString()},
            {QStringLiteral("entre"), entre},
            {QStringLiteral("etat"), entre ? QStringLiteral("entré") : QStringLiteral("valide")},
            {QStringLiteral("prix"),
             BilletterieRecord::montant(somme(ticket.value(QStringLiteral("prix"))))}});
    }
    return rows;
}

QString BilletterieUi::dateLongue(const QDate &day) {
    return day.isValid() ? Formats::formatDate(day.startOfDay(), QStringLiteral("EEEE d MMMM y")) : QString();
}

// Goes back by elapsed seconds, whereas dernierJour() adds calendar days. Both are worked out from
// the current moment at each call.
QDate BilletterieUi::premierJour() {
    return QDateTime::currentDateTime().addSecs(-24 * 3600).date();
}

QDate BilletterieUi::dernierJour() {
    return QDateTime::currentDateTime().addDays(730).date();
}
