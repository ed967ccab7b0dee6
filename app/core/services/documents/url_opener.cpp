/*
 * Decides which addresses may leave the application and hands those to the host's plug-in. Both
 * openers end in launch(), which turns the plug-in's answer or its failure into a plain bool.
 * open() filters by scheme first; openFile() checks the path against the document folder instead,
 * since the file: address it builds would not pass isOpenable().
 */
#include "url_opener.h"

#include <QVariantMap>

#include "core/platform/plugin_channel.h"
#include "document_folder.h"

namespace {
bool isWeb(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool isPhoneOrMail(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == u"tel")
        return !url.path().trimmed().isEmpty();
    // A draft without a recipient ("mailto:?body=...") is how a text is
    // shared from a desktop: the user picks the recipient in the mail program.
    return scheme == u"mailto" && (!url.path().trimmed().isEmpty() || !url.query().trimmed().isEmpty());
}

QCoro::Task<bool> launch(QString url) {
    try {
        QVariantMap args;
        args.insert(QStringLiteral("url"), url);
        const QVariant answer =
            co_await invokePlugin(QString::fromLatin1(UrlOpener::kChannel), QStringLiteral("launch"), args);
        co_return answer.toBool();
    } catch (const PluginError &) {
        co_return false;
    }
}
} // namespace

bool UrlOpener::isOpenable(const QUrl &url) {
    return url.isValid() && (isWeb(url) || isPhoneOrMail(url));
}

QCoro::Task<bool> UrlOpener::open(QString url) {
    // StrictMode makes a malformed address invalid instead of repairing it, so isOpenable()
    // refuses it.
    if (!isOpenable(QUrl(url, QUrl::StrictMode)))
        co_return false;
    co_return co_await launch(url);
}

QCoro::Task<bool> UrlOpener::openFile(QString path) {
    if (!DocumentFolder::instance().contains(path))
        co_return false;
    co_return co_await launch(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
}

QString encodeUriComponent(const QString &text) {
    // The listed characters are exempted on top of letters, digits and "-._~", which Qt leaves
    // alone anyway.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!~*'()")));
}
