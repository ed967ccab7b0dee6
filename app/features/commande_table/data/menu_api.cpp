#include "menu_api.h"

#include <QJsonArray>

#include "core/api/api_client.h"

QCoro::Task<QVariantList> MenuApi::commandes(QString statut, QString espaceId) {
    QueryParams query;
    if (!statut.isEmpty())
        query.insert(QStringLiteral("statut"), statut);
    if (!espaceId.isEmpty())
        query.insert(QStringLiteral("espaceId"), espaceId);
    const QJsonValue answer = co_await m_api->get(QStringLiteral("/vovad/menu/commandes"), query);
    if (!answer.isArray())
        throw FormatError(QStringLiteral("Liste des commandes illisible"));
    QVariantList orders;
    for (const QJsonValue &item : answer.toArray())
        if (item.isObject())
            orders.append(item.toObject().toVariantMap());
    co_return orders;
}

const ProviderDef menuCommandesEnAttenteProvider(QStringLiteral("menuCommandesEnAttenteProvider"),
                                                 [](ProviderRef &ref) -> QCoro::Task<QVariant> {
                                                     MenuApi menu(ref.container()->notifier<ApiClient>());
                                                     const QVariantList orders = co_await menu.commandes(
                                                         QStringLiteral("EN_ATTENTE"));
                                                     co_return orders;
                                                 });
