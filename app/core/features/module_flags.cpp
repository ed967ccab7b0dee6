/*
 * Reads the organisation's module flags, decides from them whether a module shows, and writes a
 * single flag back. Reading forgives every failure by giving an empty map, while writing lets
 * errors reach the caller.
 */
#include "module_flags.h"

#include "core/api/api_client.h"

const ProviderDef featuresProvider(QStringLiteral("featuresProvider"),
                                   [](ProviderRef &ref) -> QCoro::Task<QVariant> {
                                       try {
                                           const QJsonValue answer =
                                               co_await ref.container()->notifier<ApiClient>()->get(
                                                   QStringLiteral("/organization/features"));
                                           // An answer that is not an object falls through to the
                                           // same empty map as a failed request.
                                           if (answer.isObject())
                                               co_return answer.toObject().toVariantMap();
                                       } catch (...) {
                                           // No flags: every module shows.
                                       }
                                       co_return QVariantMap();
                                   });

const QStringList &knownFeatureKeys() {
    static const QStringList keys{QStringLiteral("caisse"),        QStringLiteral("reservations"),
                                  QStringLiteral("controleAcces"), QStringLiteral("encaissementAvance"),
                                  QStringLiteral("commandeTable"), QStringLiteral("ventesAdditionnelles"),
                                  QStringLiteral("crm"),           QStringLiteral("devis"),
                                  QStringLiteral("billetterie")};
    return keys;
}

// Only a real boolean decides. With no entry, a null or a text, the known "crm" is on and an
// unlisted key is off; an invalid variant gives an empty map and so the same defaults.
bool featureOn(const QVariant &flags, const QString &key) {
    const QVariant value = flags.toMap().value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return knownFeatureKeys().contains(key);
}

// Sends just the one key, and returns the object the server answers with.
QCoro::Task<QJsonObject> FeaturesApi::setFeature(QString key, bool on) {
    const QJsonObject body{{key, on}};
    const QJsonValue answer = co_await m_api->put(QStringLiteral("/organization/features"), body);
    if (!answer.isObject())
        throw FormatError(QStringLiteral("Réponse inattendue du serveur"));
    co_return answer.toObject();
}
