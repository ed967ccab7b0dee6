#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include "app_export.h"
#include "core/providers/provider_container.h"

// The administrator's side of the money flow reads and writes through the
// money data layer (core/money): its providers adminWalletOverviewProvider,
// adminWalletPayoutsProvider and adminReversementsProvider, WalletApi's and
// PayoutApi's marks. Here is only what the two screens show of them.

// What the two screens make of the answers, for QML.
class APP_EXPORT AdminMoneyRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
  public:
    explicit AdminMoneyRules(QObject *parent = nullptr) : QObject(parent) {}
    // The three groups of the deposits: {reverser, attente, reverse} lists
    // and {totalReverser, totalReverse} sums, in the list's order.
    Q_INVOKABLE static QVariantMap depositGroups(const QVariant &deposits);
    // "Wave · 07…", or "" when the deposit names no receiving number.
    Q_INVOKABLE static QString accountLine(const QVariant &deposit);
    // "Demandé le dd/MM/yyyy · HH:mm[ · SIMULATION]", "" without a readable date.
    Q_INVOKABLE static QString requestedLine(const QVariant &payout);
    Q_INVOKABLE static bool isSimulation(const QVariant &payout);
};

// The two screens' writes. One at a time: a button that moves money is
// busy until the back end answered, and sends once.
class APP_EXPORT AdminMoneyDesk : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString busyId READ busyId NOTIFY busyChanged)
  public:
    explicit AdminMoneyDesk(QObject *parent = nullptr);
    bool busy() const { return !m_busyId.isEmpty(); }
    QString busyId() const { return m_busyId; }
    Q_INVOKABLE void markPaid(const QString &id, const QString &ref, bool simulation);
    Q_INVOKABLE void markFailed(const QString &id, const QString &reason);
    Q_INVOKABLE void markDepositPaidOut(const QString &id);

  signals:
    void busyChanged();

  private:
    template <typename Work> void run(const QString &id, Work work);
    ProviderContainer *m_container = nullptr;
    QString m_busyId;
};
