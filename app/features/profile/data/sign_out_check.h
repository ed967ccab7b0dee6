#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include "app_export.h"

class ProviderContainer;

// What is still on this device when the user asks to sign out. All of it
// stays under the account and is there again at its next sign-in; the
// user is told before leaving, and may send what can be sent first.
struct APP_EXPORT SignOutWork {
    int ecritures = 0; // writes waiting in the offline queue
    int ventes = 0;    // sales not yet sent to finance (refused ones apart)
    int commandes = 0; // open orders of the registers (they are never sent)
    // Writes the back end refused for good (queued ones and sales alike):
    // kept, but no send goes until the user corrects or discards them.
    int refusees = 0;
    // Some of them, "what — why", for the message.
    QStringList refus;

    bool aEnvoyer() const { return ecritures > 0 || ventes > 0; }
    bool vide() const { return !aEnvoyer() && commandes == 0 && refusees == 0; }
};

// How the last "Envoyer d'abord" went.
// Failed: the back end answered and kept some of it; Unreachable: it never
// answered (no network to it, down, out of time).
enum class SignOutSend { NotTried, Sent, Failed, Unreachable };

// One line of the sign-out dialog's message; `item` for a counted kind of work.
struct APP_EXPORT SignOutLine {
    QString text;
    bool item = false;
};

// The sign-out dialog's message for that work: today's question when
// nothing is left, else what is left, one line each, and why it is safe.
APP_EXPORT QList<SignOutLine> signOutLines(const SignOutWork &work, bool offline, SignOutSend send);
// The same as one text, each item after a bullet.
APP_EXPORT QString signOutMessage(const SignOutWork &work, bool offline, SignOutSend send);

// The sign-out dialog's model: counts what is left before the dialog opens,
// and sends the queue and the waiting sales when the user asks to.
class APP_EXPORT SignOutCheck : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool checking READ checking NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // The message's lines for the dialog, each {text, item}.
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    // Writes the back end refused: the dialog offers to see them.
    Q_PROPERTY(int refused READ refused NOTIFY changed)
  public:
    explicit SignOutCheck(QObject *parent = nullptr);

    bool checking() const { return m_checking; }
    bool sending() const { return m_sending; }
    // Something can be sent, and the device is online.
    bool canSend() const;
    QString message() const;
    QVariantList lines() const;
    int refused() const { return m_work.refusees; }
    SignOutWork work() const { return m_work; }

    // Counts what is left, then emits ready (the dialog opens); during a
    // send, opens at once on it.
    Q_INVOKABLE void check();
    // Sends the queue and the waiting sales, then counts again.
    Q_INVOKABLE void sendFirst();

    // The same, awaited (tests).
    QCoro::Task<void> count();
    QCoro::Task<void> send();

  signals:
    void changed();
    void ready();

  private:
    bool offline() const;

    QPointer<ProviderContainer> m_container;
    SignOutWork m_work;
    SignOutSend m_send = SignOutSend::NotTried;
    bool m_checking = false;
    bool m_sending = false;
};
