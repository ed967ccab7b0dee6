#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/providers/provider_container.h"
#include "core/ui/saisie_unique.h"

// The operations of the point-of-sale home: registers and waiters added
// and removed, each written as its own stored record. A success refreshes
// the list it changed; a failure (or a refusal of the storage rules) is
// told in French and changes nothing. Results go to the screen owning it.
class APP_EXPORT PosHomeModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  public:
    explicit PosHomeModel(QObject *parent = nullptr);
    bool busy() const { return m_busy; }

    // False, and nothing written, for a blank name, while busy, or once the
    // dialog's opening `saisie` has made its register.
    Q_INVOKABLE bool ajouterCaisse(SaisieUnique *saisie, const QString &nom);
    // The same rule for a new name; the register keeps its id, so its sales stay its own.
    Q_INVOKABLE bool renommerCaisse(SaisieUnique *saisie, const QString &caisseId, const QString &nom);
    Q_INVOKABLE void supprimerCaisse(const QString &caisseId);
    // Before a deletion: reads what goes with the register (its stored
    // sales) or the waiter, and what keeps them (open orders, a selling
    // screen open, sales not yet sent to finance), and answers through
    // aConfirmer, or through refusee with the reasons. The deletion itself
    // checks the same again.
    Q_INVOKABLE void demanderSuppressionCaisse(const QString &caisseId, const QString &nom);
    Q_INVOKABLE void demanderSuppressionServeur(const QString &serveurId);
    // False, and nothing written, for a blank name or a PIN that is not four
    // digits, or once the sheet's opening `saisie` has made its waiter.
    // A manager's PIN grants discounts and cancellations; without one among
    // the waiters, nobody at the till could.
    Q_INVOKABLE bool ajouterServeur(SaisieUnique *saisie, const QString &nom, const QString &pin,
                                    bool manager = false);
    Q_INVOKABLE void supprimerServeur(const QString &serveurId);

    static bool pinValide(const QString &pin);

  signals:
    void busyChanged();
    void caisseAjoutee();
    void caisseRenommee();
    void serveurAjoute();
    void echec(const QString &message);
    // `genre` is "caisse" or "serveur"; the screen asks with these texts
    // and deletes `id` on yes.
    void aConfirmer(const QString &genre, const QString &id, const QString &titre, const QString &message);
    // The deletion cannot be made: the screen says why, and offers nothing.
    void refusee(const QString &titre, const QString &message);

  private:
    using Operation = std::function<QCoro::Task<void>()>;
    using Envoi = std::optional<SaisieUnique::Envoi>;
    void lancer(Operation operation, const ProviderDef *aRafraichir, void (PosHomeModel::*fait)(),
                Envoi envoi = std::nullopt);
    QCoro::Task<void> executer(Operation operation, const ProviderDef *aRafraichir,
                               void (PosHomeModel::*fait)(), Envoi envoi);
    void setBusy(bool busy);
    static QCoro::Task<void> lireSuppressionCaisse(QPointer<PosHomeModel> self, QString caisseId,
                                                   QString nom);
    static QCoro::Task<void> lireSuppressionServeur(QPointer<PosHomeModel> self, QString serveurId);
    bool m_busy = false;

  public:
    // The texts of the questions, from what was read.
    static QString messageSuppressionCaisse(int ventes);
    static QString messageSuppressionServeur(bool manager);
    // Why a register cannot be deleted now, "" when it can: its open orders
    // (which no one could sell or count once it is gone), its selling screen
    // open, its sales not yet sent to finance.
    static QString refusSuppressionCaisse(int commandes, bool ecranOuvert, int enAttente);
    // Why a waiter cannot be deleted now, "" when it can: the orders open in
    // the waiter's name, on the registers named.
    static QString refusSuppressionServeur(int commandes, const QStringList &caisses);
};

// The day dashboard: watches its figures while it lives, and sends them as
// a WhatsApp report.
class APP_EXPORT PosDashboardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasValue READ hasValue NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QVariantMap view READ view NOTIFY changed)
  public:
    explicit PosDashboardModel(QObject *parent = nullptr);
    bool loading() const;
    bool hasValue() const;
    QString error() const;
    QVariantMap view() const { return m_view; }

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void envoyerRapport();

  signals:
    void changed();
    void whatsAppIndisponible();

  private:
    ProviderEntry *entry() const;
    void suivre();
    QCoro::Task<void> envoyer(QString url);
    QPointer<ProviderWatch> m_watch;
    QVariantMap m_view;
};
