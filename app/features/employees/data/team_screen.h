#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>
#include <exception>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "equipe.h"

class ProviderContainer;
class ProviderWatch;

// The roles as the team screen writes them, for QML.
class APP_EXPORT TeamUi : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
  public:
    using QObject::QObject;
    // [{key: role name, label: "<symbol> <label>"}] in role order.
    Q_INVOKABLE static QVariantList roles();
};

// What the team screen shows of the back end's team list (equipeProvider)
// and the changes it makes there. Nothing is kept here: every change is one
// call followed by a reload of the list.
class APP_EXPORT TeamScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "loading", "error", "empty" or "list". A reload keeps the list shown.
    Q_PROPERTY(QString state READ state NOTIFY changed)
    // Display records: {id, nom, initial, roleName, roleText, actif, code, detail}.
    Q_PROPERTY(QVariantList actifs READ actifs NOTIFY changed)
    Q_PROPERTY(QVariantList pending READ pending NOTIFY changed)
  public:
    explicit TeamScreenModel(QObject *parent = nullptr);

    QString state() const;
    QVariantList actifs() const { return split(true); }
    QVariantList pending() const { return split(false); }

    Q_INVOKABLE void reload();
    Q_INVOKABLE void changeRole(const QString &id, const QString &role) { changeRoleNow(id, role); }
    Q_INVOKABLE void remove(const QString &id) { removeNow(id); }
    // Sends the member's code again; `confirm` adds "Message renvoyé à …".
    Q_INVOKABLE void resend(const QString &id, bool confirm) { resendNow(id, confirm); }
    // A new invitation from the sheet: fresh list, the message, the snack.
    Q_INVOKABLE void invitationCreated(const QVariantMap &invitation);

    QCoro::Task<void> changeRoleNow(QString id, QString role);
    QCoro::Task<void> removeNow(QString id);
    QCoro::Task<void> resendNow(QString id, bool confirm);

    // A member of the back end's list (equipeProvider's maps) as the device's
    // records: the active one, and the invitation its code is sent with.
    static Employee toEmployee(const QVariantMap &member);
    static Invitation toInvitation(const QVariantMap &member);
    static QVariantMap invitationToMap(const Invitation &invitation);
    static Invitation invitationFromMap(const QVariantMap &map);
    // The failure as the screen prints it after "Échec : ".
    static QString errorText(std::exception_ptr failure);

  signals:
    void changed();

  private:
    QVariantList members() const;
    QVariantMap member(const QString &id) const;
    QVariantList split(bool active) const;
    void reportFailure(std::exception_ptr failure);

    ProviderContainer *m_container = nullptr;
    QPointer<ProviderWatch> m_team;
};

// The invitation sheet's creation: one at a time, the result to the sheet
// that asked (created), the failure in the snack bar.
class APP_EXPORT InviteForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool creating READ creating NOTIFY changed)
  public:
    explicit InviteForm(QObject *parent = nullptr) : QObject(parent) {}
    bool creating() const { return m_creating; }

    Q_INVOKABLE void create(const QString &nom, const QString &telephone, const QString &role) {
        createNow(nom, telephone, role);
    }
    QCoro::Task<void> createNow(QString nom, QString telephone, QString role);

    static inline const QString kAnswerLost =
        QStringLiteral("La réponse du serveur n'est pas arrivée : l'invitation a peut-être été créée. "
                       "Réessayez, elle ne sera pas créée deux fois.");

  signals:
    void changed();
    void created(const QVariantMap &invitation);

  private:
    void setCreating(bool creating);
    bool m_creating = false;
};
