/*
 * Compares the installed build number with the server's version answer and, when a newer build can
 * be downloaded, shows a dialog and waits for it to end. UpdateService starts the work from QML,
 * and UpdateCheck runs it as a chain of coroutines: installedBuild, fetchAnswer, decide, then
 * show. The helpers throw or return nothing on bad input, and checkAndPrompt turns both into
 * silence. Since the screen can go away during the requests, it is held by QPointer and tested
 * again before the dialog is made.
 */
#include "update_service.h"

#include <QCoro/QCoroSignal>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QQmlComponent>
#include <QQuickItem>
#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "core/api/api_client.h"
#include "core/json/json_numbers.h"
#include "core/platform/plugin_channel.h"

namespace {
const QUrl kDialog(QStringLiteral("qrc:/qt/qml/Zelka/App/core/services/update/UpdateDialog.qml"));

// A build number: whole, from 0 to the largest int; missing counts as 0.
int codeOf(const QJsonObject &answer, const char *key) {
    const JsonNumbers::Whole code =
        JsonNumbers::whole(answer.value(QLatin1String(key)), 0, std::numeric_limits<int>::max());
    if (code.problem == JsonNumbers::Problem::Absent)
        return 0;
    if (!code)
        throw FormatError(QStringLiteral("Version illisible"));
    return int(*code);
}

// Missing and null both give an empty text, but another type throws, so a number in "notes" ends
// the whole check and not just that field.
QString textOf(const QJsonObject &answer, const char *key) {
    const QJsonValue v = answer.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isString())
        throw FormatError(QStringLiteral("Version illisible"));
    return v.toString();
}

// This build's own address when the answer lists one per system, else the
// single desktop address.
QString downloadOf(const QJsonObject &answer) {
    // toObject gives an empty object when "downloads" is missing or not an object, which leads to
    // the "macUrl" fallback.
    const QJsonObject perSystem = answer.value(QStringLiteral("downloads")).toObject();
    const QString own = textOf(perSystem, "linux");
    return own.isEmpty() ? textOf(answer, "macUrl") : own;
}
} // namespace

// Tells the waiting check that the dialog went away, however it went.
class DialogEnd : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
  public slots:
    void end() { emit ended(); }
  signals:
    void ended();
};

// With latestCode 42 and minCode 40, build 41 gets an offer that is not forced, build 39 a forced
// one and build 42 none. Without a download address there is no offer, even below the minimum. The
// fields are read before the decision, so a malformed one throws even when no update is due.
std::optional<UpdateOffer> UpdateCheck::decide(int installedBuild, const QJsonObject &answer) {
    UpdateOffer offer;
    const int latest = codeOf(answer, "latestCode");
    const int minimum = codeOf(answer, "minCode");
    offer.latestName = textOf(answer, "latestName");
    offer.notes = textOf(answer, "notes");
    offer.downloadUrl = downloadOf(answer);
    if (offer.downloadUrl.isEmpty() || installedBuild >= latest)
        return std::nullopt;
    offer.forced = installedBuild < minimum;
    return offer;
}

int UpdateCheck::parseBuildNumber(const QString &text) {
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // Both tests are needed: toInt alone accepts "+42", and the pattern alone accepts
    // "99999999999", which overflows an int. The 0 given instead ranks below any positive
    // latestCode.
    return digits.match(text).hasMatch() && ok ? value : 0;
}

QCoro::Task<int> UpdateCheck::installedBuild() {
    const QVariant info = co_await invokePlugin(QStringLiteral("package_info"), QStringLiteral("get"));
    co_return parseBuildNumber(info.toMap().value(QStringLiteral("buildNumber")).toString());
}

QCoro::Task<std::optional<QJsonObject>> UpdateCheck::fetchAnswer() {
    // Outside the REST client: no bearer, no renewal, no cache.
    QNetworkAccessManager http;
    const QNetworkRequest request(QUrl(ApiConfig::baseUrl() + QStringLiteral("/app-version?app=event")));
    const RawAnswer answer =
        co_await sendHttp(http, request, "GET", std::nullopt, std::chrono::milliseconds(kTimeoutMs));
    if (answer.status != 200)
        co_return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(answer.body);
    // A body that fails to parse gives a null document, so this also covers malformed JSON.
    if (!doc.isObject())
        co_return std::nullopt;
    co_return doc.object();
}

QCoro::Task<void> UpdateCheck::checkAndPrompt(QPointer<QQuickItem> context) {
    // Set first: a check that failed is not tried again before the next start.
    if (m_started)
        co_return;
    m_started = true;
    QPointer<UpdateCheck> self(this);
    try {
        const int installed = co_await installedBuild();
        const std::optional<QJsonObject> answer = co_await fetchAnswer();
        if (!answer || !self)
            co_return;
        const std::optional<UpdateOffer> offer = decide(installed, *answer);
        // The screen may have been destroyed, hidden or taken out of its window during the waits
        // above; the offer is then dropped for this run, since m_started stays set.
        if (!offer || !context || !context->isVisible() || !context->window())
            co_return;
        co_await show(context, *offer);
    } catch (...) {
        // No update offer this run.
    }
}

QCoro::Task<void> UpdateCheck::show(QPointer<QQuickItem> context, UpdateOffer offer) {
    QQmlEngine *engine = qmlEngine(context);
    if (!engine)
        co_return;
    QQmlComponent component(engine, kDialog);
    const QVariantMap properties{{QStringLiteral("parent"), QVariant::fromValue<QObject *>(context.data())},
                                 {QStringLiteral("forced"), offer.forced},
                                 {QStringLiteral("latestName"), offer.latestName},
                                 {QStringLiteral("notes"), offer.notes},
                                 {QStringLiteral("downloadUrl"), offer.downloadUrl}};
    QPointer<QObject> dialog = component.createWithInitialProperties(properties, qmlContext(context));
    if (!dialog) {
        qWarning().noquote() << component.errorString();
        co_return;
    }
    dialog->setParent(context);
    DialogEnd end;
    connect(dialog, SIGNAL(closed()), &end, SLOT(end()));
    // Covers a dialog that goes away without closed(), for instance together with the screen that
    // is its parent; the wait below would otherwise not end.
    connect(dialog, &QObject::destroyed, &end, &DialogEnd::end);
    QMetaObject::invokeMethod(dialog, "open");
    emit prompted(dialog);
    co_await qCoro(&end, &DialogEnd::ended);
    // Null when the dialog was destroyed. Deletion is deferred because this may resume inside the
    // dialog's own closed() signal.
    if (dialog)
        dialog->deleteLater();
}

UpdateService *UpdateService::instance() {
    static UpdateService *service = new UpdateService();
    return service;
}

UpdateService *UpdateService::create(QQmlEngine *, QJSEngine *) {
    // Otherwise the QML engine could delete the shared instance, which instance() would go on
    // returning.
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

void UpdateService::checkAndPrompt(QQuickItem *context) {
    m_check.checkAndPrompt(QPointer<QQuickItem>(context));
}

bool UpdateService::isSafeDownload(const QUrl &url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

namespace {
QCoro::Task<void> launchQuietly(QString url) {
    try {
        const QVariantMap args{{QStringLiteral("url"), url}};
        co_await invokePlugin(QStringLiteral("url_launcher"), QStringLiteral("launch"), args);
    } catch (...) {
        // Nothing opened; the dialog stays for another try.
    }
}
} // namespace

// An address that fails the test is dropped without any report to the caller. StrictMode makes a
// malformed address invalid, where the default mode would try to repair it.
void UpdateService::openDownload(const QString &url) {
    // An update fetched in clear could be swapped on the way.
    if (isSafeDownload(QUrl(url, QUrl::StrictMode)))
        launchQuietly(url);
}

#include "update_service.moc"
