// A signed-in owner with one space, and a second organisation, shared by the
// booking-link, occupation, deposit and promotion tests.
#pragma once

#include "espacesupport.h"

#include <QDateTime>

#include <memory>

namespace zelka::server::test {

struct BookingWorld {
    std::unique_ptr<ServerFixture> server;
    std::unique_ptr<ApiClient> api; // carries the owner's bearer
    QString ownerToken;
    QString space;
    QString otherOrgToken; // owner of another organisation
    QString otherOrgSpace;

    // Empty on success, else what went wrong.
    QString start(const QString &emailPrefix) {
        server = std::make_unique<ServerFixture>();
        if (!server->started())
            return server->errorString();
        api = server->newClient();
        const Session other = registerAccount(*api, emailPrefix + "-autre@x.ci");
        const Session owner = registerAccount(*api, emailPrefix + "@x.ci");
        if (!other.ok() || !owner.ok())
            return QStringLiteral("registration failed");
        otherOrgToken = other.accessToken;
        api->bearer = otherOrgToken;
        otherOrgSpace = api->post("/vovad/espaces", managementSpaceBody()).object().value("id").toString();
        ownerToken = owner.accessToken;
        api->bearer = ownerToken;
        space = api->post("/vovad/espaces", managementSpaceBody()).object().value("id").toString();
        return space.isEmpty() || otherOrgSpace.isEmpty() ? QStringLiteral("no space") : QString();
    }

    ApiReply as(const QString &token, const QByteArray &method, const QString &path,
                const QJsonValue &body = QJsonValue::Undefined) {
        const QString saved = api->bearer;
        api->bearer = token;
        const ApiReply reply =
            body.isUndefined() ? api->send(method, path) : api->sendJson(method, path, body);
        api->bearer = saved;
        return reply;
    }
};

// An instant `days` from now, as the app writes it.
inline QString utcInDays(double days) {
    return QDateTime::currentDateTimeUtc().addMSecs(qint64(days * 86400000)).toString(Qt::ISODateWithMs);
}

} // namespace zelka::server::test
