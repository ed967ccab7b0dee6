#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/api/api_exception.h"
#include "pos_records.h"
#include "pos_storage.h"

// The four digits typed on a keypad, checked when the fourth comes. After
// three wrong PINs in a row the keypad waits before the next try, longer at
// each further mistake, so a PIN cannot be found by trying them all.
// A member of the model that shows it, which QML reads through a property
// only: never return it from a Q_INVOKABLE, or the collector would own it
// and free a member.
class APP_EXPORT PinPad : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int saisis READ saisis NOTIFY changed)
    Q_PROPERTY(bool erreur READ erreur NOTIFY changed)
    Q_PROPERTY(int attente READ attente NOTIFY changed)
  public:
    static constexpr int kEssaisLibres = 3;
    static constexpr int kPremiereAttente = 30; // seconds, doubled at each further mistake
    static constexpr int kAttenteMax = 300;

    explicit PinPad(QObject *parent = nullptr);
    int saisis() const { return int(m_digits.size()); }
    bool erreur() const { return m_erreur; }
    int attente() const { return m_attente; }

    // Ignored while waiting; the fourth digit asks `check` and answers it.
    void appendDigit(const QString &digit);
    void backspace();
    Q_INVOKABLE void vider();

    // The check of a complete PIN; true accepts it.
    std::function<bool(const QString &)> check;

  signals:
    void changed();
    void accepte();

  private:
    void refuse();
    void tick();

    QString m_digits;
    bool m_erreur = false;
    int m_echecs = 0;
    int m_attente = 0;
    QTimer m_timer;
};

// Whether a manager among `serveurs` holds this PIN: what authorises a
// cancellation or a discount.
APP_EXPORT bool pinDeManager(const QList<Serveur> &serveurs, const QString &pin);

// Every sheet that checks a PIN reads the waiters through this one step:
// `setServeurs` with the list, or `echecLecture` with why it is unreadable.
template <typename Model> QCoro::Task<void> readServeurs(QPointer<Model> model) {
    try {
        const QList<Serveur> serveurs = co_await loadServeurs();
        if (model)
            model->setServeurs(serveurs);
    } catch (...) {
        if (model)
            model->echecLecture(failureText(std::current_exception(), QStringLiteral("Erreur inconnue")));
    }
}

// The waiter PIN sheet: which waiter takes the register, confirmed by that
// waiter's own PIN. The PINs stay here, as salted hashes; the screen only
// sees names and counts. When the waiters cannot be read nobody gets in.
class APP_EXPORT ServeurPinModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString lectureErreur READ lectureErreur NOTIFY changed)
    Q_PROPERTY(QStringList noms READ noms NOTIFY changed)
    Q_PROPERTY(int selection READ selection NOTIFY changed)
    Q_PROPERTY(PinPad *pad READ pad CONSTANT)
  public:
    explicit ServeurPinModel(QObject *parent = nullptr);
    bool loading() const { return m_loading; }
    QString lectureErreur() const { return m_lectureErreur; }
    QStringList noms() const;
    int selection() const { return m_selection; }
    PinPad *pad() { return &m_pad; }

    Q_INVOKABLE void charger();
    Q_INVOKABLE void choisir(int index);
    Q_INVOKABLE void chiffre(const QString &digit) { m_pad.appendDigit(digit); }
    Q_INVOKABLE void effacer() { m_pad.backspace(); }

    void setServeurs(const QList<Serveur> &serveurs);
    void echecLecture(const QString &message);

  signals:
    void changed();
    // After `charger`: how many waiters there are (0: the register opens without PIN).
    void charge(int nombre);
    // The waiters could not be read: nobody may take the register.
    void illisible(const QString &message);
    void verifie(const QString &serveurId, const QString &nom);

  private:
    bool m_loading = false;
    QString m_lectureErreur;
    QList<Serveur> m_serveurs;
    int m_selection = -1;
    PinPad m_pad;
};

// The sales history of one register for today, newest first, with the
// day's total and a category filter. Its rows are the sales of the filter;
// a row's card ("vente") is written when the list first shows it.
class APP_EXPORT PosHistoriqueModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString caisseId MEMBER m_caisseId NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString erreur READ erreur NOTIFY changed)
    Q_PROPERTY(bool aucuneVente READ aucuneVente NOTIFY changed)
    Q_PROPERTY(double total READ total NOTIFY changed)
    Q_PROPERTY(int nbValides READ nbValides NOTIFY changed)
    Q_PROPERTY(int nbAnnulees READ nbAnnulees NOTIFY changed)
    Q_PROPERTY(int filtre READ filtre WRITE setFiltre NOTIFY changed)
    Q_PROPERTY(QStringList filtres READ filtres CONSTANT)
  public:
    enum Role { VenteRole = Qt::UserRole + 1 }; // the card, see carte()
    explicit PosHistoriqueModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool loading() const { return m_loading; }
    QString erreur() const { return m_erreur; }
    bool aucuneVente() const { return m_aucuneVente; }
    double total() const;
    int nbValides() const;
    int nbAnnulees() const { return int(m_jour.size()) - nbValides(); }
    int filtre() const { return m_filtre; }
    void setFiltre(int filtre);
    QStringList filtres() const;

    Q_INVOKABLE void recharger();
    // After a cancellation: the list again, then the push of its reversal.
    Q_INVOKABLE void apresAnnulation();

    // Today's sales as read (any order); sorted here, newest first.
    void setJour(QList<Vente> jour, bool aucuneVente);
    void echec(const QString &message);
    // What the history's card shows of one sale.
    static QVariantMap carte(const Vente &vente);

  signals:
    void changed();

  private:
    QCoro::Task<void> lire();
    // The rows again, from the day's sales and the filter.
    void refiltrer();

    QString m_caisseId;
    bool m_loading = true;
    QString m_erreur;
    bool m_aucuneVente = false;
    QList<Vente> m_jour;
    int m_filtre = -1;                              // -1: "Tous"; else a CategorieProduit
    QList<qsizetype> m_lignes;                      // the rows: places in m_jour
    mutable QHash<qsizetype, QVariantMap> m_cartes; // by place in m_jour
};

// The cancellation sheet of one sale: a reason and, when the register has
// waiters, the PIN of one who is a manager.
class APP_EXPORT AnnulationModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString caisseId MEMBER m_caisseId NOTIFY changed)
    Q_PROPERTY(QString venteId MEMBER m_venteId NOTIFY changed)
    // The sale's day (ISO), where it is looked for first.
    Q_PROPERTY(QString venteJour MEMBER m_venteJour NOTIFY changed)
    Q_PROPERTY(int motif READ motif WRITE setMotif NOTIFY changed)
    Q_PROPERTY(QStringList motifs READ motifs CONSTANT)
    Q_PROPERTY(bool deverrouille READ deverrouille NOTIFY changed)
    Q_PROPERTY(bool enregistrement READ enregistrement NOTIFY changed)
    Q_PROPERTY(bool pret READ pret NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(PinPad *pad READ pad CONSTANT)
  public:
    explicit AnnulationModel(QObject *parent = nullptr);
    int motif() const { return m_motif; }
    void setMotif(int motif);
    QStringList motifs() const { return motifAnnulationLabels(); }
    bool deverrouille() const { return m_deverrouille; }
    bool enregistrement() const { return m_enregistrement; }
    bool pret() const { return m_pret; }
    QString message() const { return m_message; }
    PinPad *pad() { return &m_pad; }

    // Reads the waiters: none unlocks the sheet; an unreadable list keeps it locked.
    Q_INVOKABLE void charger();
    Q_INVOKABLE void chiffre(const QString &digit) { m_pad.appendDigit(digit); }
    Q_INVOKABLE void effacer() { m_pad.backspace(); }
    Q_INVOKABLE void confirmer();
    // The sheet is closed (dismissed, or after its save): a save still
    // running ends without `termine`, so nothing reloads or pushes for a
    // sheet no longer shown. The cancellation is stored all the same.
    Q_INVOKABLE void fermee() { m_affichee = false; }

    void setServeurs(const QList<Serveur> &serveurs);
    void echecLecture(const QString &message);
    void enregistre(const QString &failure);

  signals:
    void changed();
    void termine();

  private:
    QString m_caisseId;
    QString m_venteId;
    QString m_venteJour;
    int m_motif = int(MotifAnnulation::erreurCaisse);
    QList<Serveur> m_managers;
    bool m_pret = false;
    bool m_deverrouille = false;
    bool m_enregistrement = false;
    bool m_affichee = false;
    QString m_message;
    PinPad m_pad;
};

// The registers, for the entry of the point of sale.
class APP_EXPORT PosCaissesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString erreur READ erreur NOTIFY changed)
    Q_PROPERTY(QVariantList caisses READ caisses NOTIFY changed)
  public:
    explicit PosCaissesModel(QObject *parent = nullptr) : QObject(parent) {}
    bool loading() const { return m_loading; }
    QString erreur() const { return m_erreur; }
    QVariantList caisses() const { return m_caisses; }
    Q_INVOKABLE void charger();
    void setCaisses(const QList<Caisse> &caisses);
    void echec(const QString &message);

  signals:
    void changed();

  private:
    bool m_loading = true;
    QString m_erreur;
    QVariantList m_caisses;
};
