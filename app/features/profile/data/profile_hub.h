#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>
#include <functional>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/providers/provider_container.h"
#include "features/profile/data/profile_rules.h"

// The signed-in user's account ("user" of "/auth/me", {} when absent).
// Auto-disposed: read when the profile opens, dropped when it closes.
APP_EXPORT extern const ProviderDef profileProvider;
// The number of the organisation's spaces ("/vovad/espaces"). Auto-disposed.
APP_EXPORT extern const ProviderDef espacesCountProvider;

// Ends the session the user chose to leave, in this order: tells the back
// end (whatever it answers, or if it never does), forgets the tokens and the
// session's preferences (the device's own and the account's device-only
// records stay, open orders included), closes the registers, and — only if the
// screen that asked is still shown — replaces the whole navigation with the
// sign-in screen.
APP_EXPORT QCoro::Task<void> signOut(ProviderContainer *container, std::function<bool()> stillShown);

// The profile and settings hub: what it shows and what its tiles do.
class APP_EXPORT ProfileHubModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString initials READ initials NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString avatarSource READ avatarSource NOTIFY changed)
    Q_PROPERTY(QString firstName READ firstName NOTIFY changed)
    Q_PROPERTY(QString lastName READ lastName NOTIFY changed)
    Q_PROPERTY(QString phone READ phone NOTIFY changed)
    Q_PROPERTY(bool managerView READ managerView NOTIFY changed)
    Q_PROPERTY(bool platformAdmin READ platformAdmin NOTIFY changed)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
    Q_PROPERTY(QVariantMap team READ team NOTIFY changed)
    Q_PROPERTY(bool signingOut READ signingOut NOTIFY changed)
  public:
    explicit ProfileHubModel(QObject *parent = nullptr);

    QString initials() const;
    QString displayName() const;
    QString email() const;
    QString avatarSource() const;
    QString firstName() const;
    QString lastName() const;
    QString phone() const;
    bool managerView() const;
    bool platformAdmin() const;
    bool dark() const;
    QVariantList sections() const;
    QVariantMap team() const;
    bool signingOut() const { return m_signingOut; }

    // Account edits; each reports through the snack bar, and none once the
    // screen has closed.
    Q_INVOKABLE void saveName(const QString &firstName, const QString &lastName);
    Q_INVOKABLE void saveField(const QString &key, const QString &value);
    Q_INVOKABLE void changePassword(const QString &current, const QString &next, const QString &confirmation);
    Q_INVOKABLE void changePhoto();
    Q_INVOKABLE void changeLogo();

    Q_INVOKABLE void setDark(bool dark);
    Q_INVOKABLE void reafficherPremiersPas();
    // The "Espaces" destination of the main screen (`isPage`: the profile
    // was pushed over it and closes first).
    Q_INVOKABLE void voirEspaces(bool isPage);
    // A screen opened from a tile closed: its count is read again.
    Q_INVOKABLE void returnedFrom(const QString &tileKey);
    Q_INVOKABLE void signOut();

    // The same edits, awaited (tests).
    QCoro::Task<void> putProfile(QJsonObject body, QString successSnack, QString cut);
    QCoro::Task<void> submitPassword(QString current, QString next, QString confirmation);
    QCoro::Task<void> runSignOut();
    QCoro::Task<void> uploadThen(bool logo);

  signals:
    void changed();

  private:
    LoadState stateOf(const QPointer<ProviderWatch> &watch) const;
    QVariantMap profile() const;
    QPointer<ProviderWatch> watchIfExists(const char *providerName);
    QPointer<ProviderWatch> watchOne(const ProviderDef &def);
    void setSigningOut(bool on);

    ProviderContainer *m_container = nullptr;
    QPointer<ProviderWatch> m_profile;
    QPointer<ProviderWatch> m_espaces;
    QPointer<ProviderWatch> m_role;
    QPointer<ProviderWatch> m_admin;
    QPointer<ProviderWatch> m_branding;
    QPointer<ProviderWatch> m_promotions;
    QPointer<ProviderWatch> m_disputes;
    QPointer<ProviderWatch> m_team;
    bool m_signingOut = false;
};
