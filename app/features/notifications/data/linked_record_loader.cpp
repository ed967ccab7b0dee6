/*
 * Fetches one server record and turns it into labelled rows a QML page can show. Changing the kind
 * or the id calls reload(), which defers a single load() to the event loop; load() picks the path,
 * awaits the API, then publishes record and error together through stateChanged. A generation
 * number ties each answer to the request that started it, so late answers are dropped. The free
 * functions above the class do the display work: fieldsOf() chooses and orders the keys, labelOf()
 * names them and shownValue() formats their values.
 */
#include "linked_record_loader.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include "core/api/api_client.h"
#include "core/providers/provider_container.h"
#include "core/theme/formats.h"

namespace {
// This order is the order of the first rows. fieldsOf() takes these keys without asking
// isTechnical().
const QStringList kFirstKeys{QStringLiteral("reference"), QStringLiteral("number"),
                             QStringLiteral("statut"),    QStringLiteral("status"),
                             QStringLiteral("clientNom"), QStringLiteral("espaceNom")};

// The usual fields in French; any other reads from its key.
const QHash<QString, QString> kLabels{
    {QStringLiteral("reference"), QStringLiteral("Référence")},
    {QStringLiteral("number"), QStringLiteral("Numéro")},
    {QStringLiteral("statut"), QStringLiteral("Statut")},
    {QStringLiteral("status"), QStringLiteral("Statut")},
    {QStringLiteral("clientNom"), QStringLiteral("Client")},
    {QStringLiteral("espaceNom"), QStringLiteral("Espace")},
    {QStringLiteral("nbInvites"), QStringLiteral("Invités")},
    {QStringLiteral("dateDebut"), QStringLiteral("Début")},
    {QStringLiteral("dateFin"), QStringLiteral("Fin")},
    {QStringLiteral("createdAt"), QStringLiteral("Créé le")},
    {QStringLiteral("updatedAt"), QStringLiteral("Modifié le")},
    {QStringLiteral("amount"), QStringLiteral("Montant")},
    {QStringLiteral("reason"), QStringLiteral("Motif")},
    {QStringLiteral("telephone"), QStringLiteral("Téléphone")},
};

// Identifiers of other records mean nothing to the reader.
bool isTechnical(const QString &key) {
    // The suffixes are case-sensitive: "clientId" and "createdBy" are hidden, while "paid" stays.
    return key == QLatin1String("id") || key.endsWith(QLatin1String("Id")) ||
           key.endsWith(QLatin1String("By"));
}

// "montantTotal" reads "Montant total".
QString labelOf(const QString &key) {
    if (kLabels.contains(key))
        return kLabels.value(key);
    QString spaced = key;
    // A space goes in wherever a lowercase letter or digit meets a capital, so "totalTTC" becomes
    // "total TTC", then "Total ttc" once lowered and capitalised. The split must come before
    // toLower(), which erases the capitals it looks for.
    spaced.replace(QRegularExpression(QStringLiteral("([a-z0-9])([A-Z])")), QStringLiteral("\\1 \\2"));
    spaced = spaced.replace(QLatin1Char('_'), QLatin1Char(' ')).toLower();
    // Indexing an empty string is invalid, hence the check for an empty key.
    if (!spaced.isEmpty())
        spaced[0] = spaced[0].toUpper();
    return spaced;
}

// The word may sit anywhere in the key and in any case: "prixUnitaire" and "unitPrice" both show
// as money. shownValue() asks this for numbers alone; text under such a key is left as text.
bool isAmountKey(const QString &key) {
    static const QRegularExpression amount(QStringLiteral("montant|prix|total|acompte|solde|amount|price"),
                                           QRegularExpression::CaseInsensitiveOption);
    return amount.match(key).hasMatch();
}

// A text that is an ISO instant shows as a date; anything else as it is.
QString textValue(const QString &text) {
    // The pattern is a cheap filter on the start of the text; the parse below decides.
    // "2024-13-45T00:00" passes the pattern, fails to parse and is shown unchanged, as is a bare
    // "2024-05-01", which has no T.
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T"));
    if (iso.match(text).hasMatch()) {
        const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (at.isValid())
            return Formats::dateTime(at.toLocalTime());
    }
    return text;
}

// Nested records show by their name; lists by their size.
QString shownValue(const QString &key, const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Oui") : QStringLiteral("Non");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return isAmountKey(key) ? Formats::money(value.toDouble()) : Formats::number(value.toDouble());
    case QMetaType::QString:
        return textValue(value.toString());
    case QMetaType::QVariantMap: {
        const QVariantMap nested = value.toMap();
        // The first of these names that holds a string wins; a nested record with none of them
        // gives no row.
        for (const char *name : {"nom", "name", "titre", "title"})
            if (nested.value(QLatin1String(name)).typeId() == QMetaType::QString)
                return nested.value(QLatin1String(name)).toString();
        return {};
    }
    case QMetaType::QVariantList:
        return QStringLiteral("%1 élément(s)").arg(value.toList().size());
    default:
        return {};
    }
}
} // namespace

LinkedRecordLoader::LinkedRecordLoader(QObject *parent) : QObject(parent) {}

// Setting the same value again does nothing; fetching the same record anew takes an explicit
// reload().
void LinkedRecordLoader::setKind(const QString &kind) {
    if (kind == m_kind)
        return;
    m_kind = kind;
    emit requestChanged();
    reload();
}

void LinkedRecordLoader::setRecordId(const QString &id) {
    if (id == m_id)
        return;
    m_id = id;
    emit requestChanged();
    reload();
}

void LinkedRecordLoader::reload() {
    // Loading is raised and the old error cleared at once, before the deferred load starts. The
    // previous record stays in place until the new answer replaces it.
    m_loading = true;
    m_error.clear();
    emit stateChanged();
    // Kind and id arrive one after the other from QML: load once, with both.
    if (m_scheduled)
        return;
    m_scheduled = true;
    // The zero delay lets the current QML assignments finish first: setting kind then recordId
    // calls reload() twice but runs load() once. With this as context, the timer does not fire on
    // a destroyed loader.
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        load(++m_generation);
    });
}

QString LinkedRecordLoader::pathFor(const QString &kind, const QString &id) {
    if (kind == QLatin1String("litige"))
        return apiPath({"/host/disputes/", pathId(id)});
    return apiPath({"/vovad/reservations/", pathId(id)});
}

QString LinkedRecordLoader::messageFor(std::exception_ptr error) {
    // Rethrowing is how an exception_ptr is sorted by type. An ApiException brings its own
    // message; other exceptions get the generic connection text.
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return e.message;
    } catch (...) {
        return QStringLiteral("Connexion impossible. Réessayez.");
    }
}

QCoro::Task<void> LinkedRecordLoader::load(quint64 generation) {
    ProviderContainer *container = ProviderContainer::current();
    if (!container || m_kind.isEmpty())
        co_return;
    // The page may close while the request is pending, so the members are touched again only after
    // this pointer is checked.
    QPointer<LinkedRecordLoader> self(this);
    ApiClient *api = container->notifier<ApiClient>();
    const QString path = pathFor(m_kind, m_id);
    QVariantMap record;
    QString failure;
    try {
        QJsonValue answer;
        // A reservation read once stays readable offline; a dispute is always read fresh.
        if (m_kind == QLatin1String("litige"))
            answer = co_await api->get(path);
        else
            answer = co_await api->getCached(path, QueryParams(), QJsonValue::Object);
        // Thrown inside the try, so an answer of the wrong shape ends up in m_error like a failed
        // request.
        if (!answer.isObject())
            throw FormatError(QStringLiteral("Réponse inattendue du serveur"));
        record = answer.toObject().toVariantMap();
    } catch (...) {
        failure = messageFor(std::current_exception());
    }
    // If the id changes while load 1 is waiting, load 2 raises m_generation to 2; when answer 1
    // arrives, 1 != 2 and it is discarded instead of overwriting the newer state.
    if (!self || generation != m_generation)
        co_return;
    m_loading = false;
    // On failure the local record is still empty, so the old one is cleared; on success the error
    // is empty. The two are never both filled.
    m_error = failure;
    m_record = record;
    emit stateChanged();
}

QVariantList LinkedRecordLoader::fieldsOf(const QVariantMap &record) {
    QStringList keys;
    for (const QString &key : kFirstKeys)
        if (record.contains(key))
            keys.append(key);
    // The remaining keys follow in the map's sorted order, skipping those already taken. A record
    // with id, nbInvites and statut gives Statut first, then Invités, and no row for id.
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        if (!keys.contains(it.key()) && !isTechnical(it.key()))
            keys.append(it.key());
    QVariantList rows;
    for (const QString &key : keys) {
        const QString value = shownValue(key, record.value(key));
        if (!value.isEmpty())
            rows.append(
                QVariantMap{{QStringLiteral("label"), labelOf(key)}, {QStringLiteral("value"), value}});
    }
    return rows;
}
