#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "cartes_model.h"

// What a scanned text names: the token of a table, or nothing (with the
// French reason when the text looked like a table's code but its token
// cannot be one path segment: it would reach another address of the back
// end, or none).
struct APP_EXPORT JetonTable {
    std::optional<QString> jeton;
    QString refus; // "" for a text that is simply not a table's code
};

// The waiter's table scanner: one code at a time, read by the app's one
// code scanner (CodeScannerView), the table asked of the back end, then its
// view opened. While busy or while the view is open the camera is off and
// nothing is read; the same text from the camera is not handled twice in a
// row until the message it brought is gone (a typed one is).
class APP_EXPORT MenuScanFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool enTable READ enTable NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // Why a typed code must wait before it can be read; empty when it can
    // be now.
    Q_PROPERTY(QString typedWait READ typedWait NOTIFY changed)
  public:
    static constexpr int kNonReconnuMs = 2000;
    static constexpr int kEchecMs = 3000;
    static constexpr int kMaxJeton = 200;

    explicit MenuScanFlow(QObject *parent = nullptr);
    ~MenuScanFlow() override;

    bool busy() const { return m_busy; }
    bool enTable() const { return m_enTable; }
    QString message() const { return m_message; }
    QString typedWait() const;

    // The token of a table's code: what follows "/menu/" in its link (up to
    // "?" or "#", one trailing "/" dropped), or a bare text without "/".
    // "ZELKA_TABLE_" codes are the till's own tables, not this scanner's.
    static JetonTable extraireJeton(const QString &texte);

    // One detection: its codes, each a text or null.
    Q_INVOKABLE void onDetect(const QVariantList &codes);
    // A code typed or pasted: read now, even the text whose message shows (a
    // deliberate entry, not the camera's next frame of the same code; a
    // retry after a failure). False while a table is asked for or its view
    // is open (`typedWait` says why): the code then stays where it was typed.
    Q_INVOKABLE bool submitTyped(const QString &text);
    // The table view was left: the camera reads again.
    Q_INVOKABLE void tableQuittee();

    using Scheduler = std::function<void(int ms, std::function<void()> step)>;
    void setScheduler(Scheduler scheduler) { m_schedule = std::move(scheduler); }

  signals:
    void changed();
    // The table view is to open with the back end's answer.
    void ouvrirTable(const QString &jeton, const QVariantMap &reponse);

  private:
    using Self = QPointer<MenuScanFlow>;
    static QCoro::Task<void> runScan(Self self, QString jeton);
    void lire(const QString &texte);
    void afficher(const QString &message, int ms, bool oublierTexte);

    Scheduler m_schedule;
    std::shared_ptr<int> m_generation = std::make_shared<int>(0);
    bool m_busy = false;
    bool m_enTable = false;
    std::optional<QString> m_dernier;
    QString m_message;
};

// The view of one scanned table: its orders as the desk's cards, what is
// left to pay as the back end counts it, and the actions: a card's status
// and payment (each sent once per card), and settling the whole table.
// After an action that worked the table is read again; a failed read keeps
// what is shown. A read changes only the cards of the orders that changed
// (the desk's rule, for the same cards); a card's status change or payment
// made leaves the card where it is, saying what was done, until a couple of
// seconds after the table read again shows it; an action whose answer was
// lost keeps its card busy until the table is read again, and after a failed
// action the cards keep their places for a while.
class APP_EXPORT TableCommandesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString jeton READ jeton WRITE setJeton NOTIFY changed)
    Q_PROPERTY(QVariantMap donnees READ donnees WRITE setDonnees NOTIFY changed)
    Q_PROPERTY(QString titre READ titre NOTIFY changed)
    // The rows of the desk's cards (MenuCommandesModel::cartes).
    Q_PROPERTY(CartesModel *cartes READ cartes CONSTANT)
    Q_PROPERTY(QString erreur READ erreur NOTIFY changed)
    Q_PROPERTY(bool resteVisible READ resteVisible NOTIFY changed)
    Q_PROPERTY(QString reste READ reste NOTIFY changed)
    Q_PROPERTY(bool peutCloturer READ peutCloturer NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
  public:
    explicit TableCommandesModel(QObject *parent = nullptr);

    QString jeton() const { return m_jeton; }
    void setJeton(const QString &jeton);
    QVariantMap donnees() const { return m_donnees; }
    void setDonnees(const QVariantMap &donnees);
    QString titre() const;
    CartesModel *cartes() { return &m_cartes; }
    QString erreur() const { return m_erreur; }
    // Some order is not paid.
    bool resteVisible() const;
    QString reste() const;
    bool peutCloturer() const { return !tableId().isEmpty(); }
    bool busy() const { return m_busy; }

    Q_INVOKABLE void actualiser();
    Q_INVOKABLE void changerStatut(const QString &commandeId, const QString &statut);
    Q_INVOKABLE void payer(const QString &commandeId);
    Q_INVOKABLE void avancerLocation(const QString &commandeId, const QString &etape);
    // "Encaisser tout", once confirmed.
    Q_INVOKABLE void cloturer();

  signals:
    void changed();
    void echec(const QString &message);
    // What a read found of an order whose action had an unknown outcome.
    void verifie(const QString &message);

  private:
    using Self = QPointer<TableCommandesModel>;
    enum class Action { Statut, Payer, Location, Cloturer };
    static QCoro::Task<void> run(Self self, Action action, QString id, QString valeur);
    // True when the table was read.
    static QCoro::Task<bool> relire(Self self);
    QString tableId() const;
    // No action of the order's card runs, is checked or was just made.
    bool libre(const QString &commandeId) const;
    void rebuild();

    QString m_jeton;
    QVariantMap m_donnees;
    CartesModel m_cartes;
    QHash<QString, QString> m_statuts;
    // Outcome unknown, until the table is read again: by order, the status
    // the action gives it ("" for a rental step).
    QHash<QString, QString> m_aVerifier;
    QString m_erreur;
    QSet<QString> m_occupees;
    QSet<QString> m_locationsOccupees;
    bool m_busy = false;
};
