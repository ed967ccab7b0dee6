/*
 * Decides which stream addresses may be opened, puts the device token into one and computes the
 * next reconnection wait, in three functions that keep no state.
 */
#include "push_stream_policy.h"

#include <QHostAddress>
#include <QUrlQuery>

#include <algorithm>

bool isAcceptedStreamUrl(const QUrl &url) {
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("wss"))
        return true;
    if (url.scheme() != QLatin1String("ws"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

QUrl streamUrlWithToken(const QUrl &streamUrl, const QString &deviceToken) {
    QUrl url(streamUrl);
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("deviceToken"));
    query.addQueryItem(QStringLiteral("deviceToken"), deviceToken);
    url.setQuery(query);
    return url;
}

int nextReconnectDelayMs(int currentMs) {
    // The clamp also handles the start: 0 gives 1000, then 2000, while 16000 doubles to 32000 and
    // is cut to 30000.
    return std::clamp(currentMs * 2, kFirstReconnectDelayMs, kLongestReconnectDelayMs);
}
