#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <optional>

#include <QCoro/QCoroTask>

#include "app_export.h"

#include <QQuickItem>

// What the version answer says to do for the installed build.
struct APP_EXPORT UpdateOffer {
    bool forced = false;
    QString latestName;
    QString notes;
    QString downloadUrl;
    bool operator==(const UpdateOffer &) const = default;
};

// Once per run, asks the back end for the current desktop release and, when
// the installed build is older, offers the download; below the lowest build
// still accepted the offer cannot be dismissed. Every failure is silent.
class APP_EXPORT UpdateCheck : public QObject {
    Q_OBJECT
  public:
    static constexpr int kTimeoutMs = 8000;
    // This build's own download key in the answer's "downloads".
    static inline const QString kPlatform = QStringLiteral("linux");

    explicit UpdateCheck(QObject *parent = nullptr) : QObject(parent) {}

    // Runs the check (the first call only) and shows the dialog over `context`.
    QCoro::Task<void> checkAndPrompt(QPointer<QQuickItem> context);
    bool done() const { return m_started; }

    // The decision for an installed build and an answer; nothing when no
    // dialog is due. Throws FormatError for a value of the wrong type.
    static std::optional<UpdateOffer> decide(int installedBuild, const QJsonObject &answer);
    // "42" → 42; anything that is not a whole decimal number → 0.
    static int parseBuildNumber(const QString &text);

  signals:
    // The dialog is up (for whoever drives the screen).
    void prompted(QObject *dialog);

  private:
    QCoro::Task<int> installedBuild();
    QCoro::Task<std::optional<QJsonObject>> fetchAnswer();
    QCoro::Task<void> show(QPointer<QQuickItem> context, UpdateOffer offer);
    bool m_started = false;
};

// QML's door: the main screen starts the check after its first frame.
//   UpdateService.checkAndPrompt(screen)
class APP_EXPORT UpdateService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
  public:
    static UpdateService *instance();
    static UpdateService *create(QQmlEngine *, QJSEngine *);
    UpdateCheck *check() { return &m_check; }

    Q_INVOKABLE void checkAndPrompt(QQuickItem *context);
    // "Mettre à jour": opens the address in the browser, https only.
    Q_INVOKABLE void openDownload(const QString &url);
    static bool isSafeDownload(const QUrl &url);

  private:
    explicit UpdateService(QObject *parent = nullptr) : QObject(parent) {}
    UpdateCheck m_check;
};
