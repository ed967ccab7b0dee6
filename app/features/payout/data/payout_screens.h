#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include "app_export.h"

class ProviderContainer;
class ProviderWatch;

// What the owner's money screens show of the wallet and the deposits
// (records of the money data layer, read key by key: what is missing reads
// as 0 or nothing), written out for QML.
class APP_EXPORT PayoutUi : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
  public:
    using QObject::QObject;
    // {disponible, enAttente ("" when none), peutRetirer, retraitLabel,
    //  confirmText, compteSet, compteText, entries: [{libelle, date,
    //  enAttente, montant, entree}]}
    Q_INVOKABLE static QVariantMap wallet(const QVariant &wallet);
    // {aRecevoir, recu, empty, groups: [{key, heading, rows: [{client, sub,
    //  montant, label, tone}]}]}
    Q_INVOKABLE static QVariantMap deposits(const QVariant &deposits);
    // The receiving account's operators: [{code, label}].
    Q_INVOKABLE static QVariantList methods();
    // The save button's rule.
    Q_INVOKABLE static bool canSave(const QString &method, const QString &number, bool saving);
};

// The receiving account form: loaded once, saved through PayoutApi.
class APP_EXPORT CompteReceptionForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString method READ method WRITE setMethod NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
  public:
    explicit CompteReceptionForm(QObject *parent = nullptr);
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    QString method() const { return m_method; }
    void setMethod(const QString &method);
    QString loadError() const { return m_loadError; }

    Q_INVOKABLE void save(const QString &number, const QString &name) { saveNow(number, name); }
    QCoro::Task<void> load();
    QCoro::Task<void> saveNow(QString number, QString name);

  signals:
    void changed();
    // The stored account, for the fields (each "" when null).
    void loaded(const QString &number, const QString &name);
    void saved();

  private:
    ProviderContainer *m_container = nullptr;
    bool m_loading = true;
    bool m_saving = false;
    QString m_method;
    QString m_loadError;
};

// The wallet's two actions: a withdrawal of the available balance, and a
// test credit. Each sends once: a press while one runs is ignored. After
// either, whatever came back, the wallet is read again and stays busy until
// it has come: the button never offers to withdraw a balance from before a
// withdrawal that may have been taken.
class APP_EXPORT WalletActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
  public:
    explicit WalletActions(QObject *parent = nullptr);
    bool busy() const { return m_busy || m_verification; }
    Q_INVOKABLE void retirer() { retirerNow(); }
    // The typed amount; nothing is sent unless it reads above 0.
    Q_INVOKABLE void crediter(const QString &montant) { crediterNow(montant); }
    QCoro::Task<void> retirerNow();
    QCoro::Task<void> crediterNow(QString montant);

  signals:
    void changed();

  private:
    // Reads the wallet again; busy until it has come.
    void relire();
    // The available balance as last read; -1 before any.
    double disponible() const;
    void oublierCleSiPris(const QString &compte, double avant);
    ProviderContainer *m_container = nullptr;
    QPointer<ProviderWatch> m_wallet;
    bool m_busy = false;
    bool m_verification = false;
};
