#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include "app_export.h"

// Where the back end lives. The built-in host is the production one; the
// environment variable ZELKA_API_BASE_URL (or setBaseUrl, for tests and the
// development runner) points the app at another back end.
class APP_EXPORT ApiConfig {
  public:
    static constexpr const char *kBuiltInBaseUrl = "https://api.zelka-ridad.ci/api/v1";
    static QString baseUrl();
    static void setBaseUrl(const QString &url);
    // The service's public web pages (ticket sales, document checks) live on
    // the back end's own scheme and host: "https://api.zelka-ridad.ci".
    static QString publicSiteOrigin();
};

// The marketplace web site whose sign-in hands out a token that the back
// end exchanges for the app's own. Its address is a setting
// (ZELKA_MARKETPLACE_URL); passwords travel to it only over https, or to a
// loopback address during development.
class APP_EXPORT MarketplaceConfig {
  public:
    static constexpr const char *kBuiltInUrl = "https://zelka-resi.ci";
    static QString baseUrl();
    static void setBaseUrl(const QString &url);
    static bool isSafe(const QUrl &url);
};

// One piece of an API path: a fixed text written in the code, or an
// identifier that came from somewhere else (a user, a message, the back end).
// A QString does not convert to a fixed piece on purpose: identifiers must
// go through pathId().
class APP_EXPORT PathPart {
  public:
    PathPart(const char *fixed) : m_text(QString::fromUtf8(fixed)), m_isId(false) {}
    static PathPart identifier(const QString &id) { return PathPart(id, true); }
    QString encoded() const;

  private:
    PathPart(QString text, bool isId) : m_text(std::move(text)), m_isId(isId) {}
    QString m_text;
    bool m_isId;
};

inline PathPart pathId(const QString &id) {
    return PathPart::identifier(id);
}

// Builds an API path from fixed parts and identifiers. Every identifier is
// percent-encoded as exactly one path segment — "/", "." and ".." included —
// so an id can never reach another path:
//   apiPath({"/vovad/reservations/", pathId(id), "/paiements"})
// An empty or blank id gives an empty segment, which ApiClient refuses with
// an ApiException before sending (throwing here would escape from the
// callers that build a path outside any coroutine or try block).
APP_EXPORT QString apiPath(std::initializer_list<PathPart> parts);

// Percent-encodes one identifier as a single path segment.
APP_EXPORT QString encodePathSegment(const QString &identifier);
