#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

#include "app_export.h"
#include "core/ui/nombre_saisi.h"
#include "pos_backoffice.h"
#include "pos_records.h"

// The sheets of an open order on the selling screen: its discount, its
// customer and its reservation. Each model only prepares a result; the sheet
// hands it to the screen that opened it, which changes the order.

// The discount sheet. A percentage from the chips or a fixed amount, always
// with a reason. Granting one is a manager's decision: without a manager at
// the register, a manager's PIN unlocks the sheet, with the same slow-down
// after wrong PINs as every PIN keypad. Removing a discount needs no PIN.
class APP_EXPORT RemiseModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool pret READ pret NOTIFY changed)
    Q_PROPERTY(bool deverrouille READ deverrouille NOTIFY changed)
    Q_PROPERTY(bool pinRequis READ pinRequis NOTIFY changed)
    Q_PROPERTY(bool supprimable READ supprimable NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool estPourcentage READ estPourcentage NOTIFY changed)
    Q_PROPERTY(double valeur READ valeur NOTIFY changed)
    Q_PROPERTY(int motif READ motif WRITE setMotif NOTIFY changed)
    Q_PROPERTY(QString montantTexte READ montantTexte WRITE setMontantTexte NOTIFY changed)
    Q_PROPERTY(QString montantErreur READ montantErreur NOTIFY changed)
    Q_PROPERTY(QVariantList pourcentages READ pourcentages CONSTANT)
    Q_PROPERTY(QStringList motifs READ motifs CONSTANT)
    Q_PROPERTY(bool apercuVisible READ apercuVisible NOTIFY changed)
    Q_PROPERTY(QString apercuEconomie READ apercuEconomie NOTIFY changed)
    Q_PROPERTY(QString apercuResultat READ apercuResultat NOTIFY changed)
    Q_PROPERTY(PinPad *pad READ pad CONSTANT)
  public:
    explicit RemiseModel(QObject *parent = nullptr);

    bool pret() const { return m_pret; }
    bool deverrouille() const { return m_deverrouille; }
    // Locked, and a manager exists whose PIN can unlock it.
    bool pinRequis() const;
    bool supprimable() const { return m_supprimable; }
    QString message() const { return m_message; }
    bool estPourcentage() const { return m_estPourcentage; }
    double valeur() const { return m_valeur; }
    int motif() const { return int(m_motif); }
    void setMotif(int motif);
    QString montantTexte() const { return m_montantTexte; }
    void setMontantTexte(const QString &texte);
    // Why the typed fixed amount does not read; "" when it does or is empty.
    QString montantErreur() const;
    static QVariantList pourcentages();
    QStringList motifs() const { return motifRemiseLabels(); }
    // What the discount would take off, as typed: the percentage unrounded,
    // the fixed amount not limited to the gross total.
    double apercuMontant() const;
    bool apercuVisible() const { return apercuMontant() > 0; }
    QString apercuEconomie() const;
    QString apercuResultat() const;
    PinPad *pad() { return &m_pad; }

    // A new opening: the order's gross total, the waiter the register was
    // opened with ("" for none) and the order's discount in its stored form
    // (empty for none). Reads the waiters, then says `pret`.
    Q_INVOKABLE void ouvrir(double totalBrut, const QString &serveurId, const QVariantMap &remiseActuelle);
    Q_INVOKABLE void choisirPourcentage(double valeur);
    Q_INVOKABLE void choisirMontantFixe();
    Q_INVOKABLE void chiffre(const QString &digit) { m_pad.appendDigit(digit); }
    Q_INVOKABLE void effacer() { m_pad.backspace(); }
    // Emits `applique` with the discount, or nothing when the sheet is
    // locked or the value is not above 0.
    Q_INVOKABLE void appliquer();

    // The typed fixed amount in whole francs ("5 000" is 5000); 0 when it
    // does not read or lies past what a record holds (PosLimites::kMontantMax).
    static double montantSaisi(const QString &texte);

    void setServeurs(const QList<Serveur> &serveurs);
    void echecLecture(const QString &message);

  signals:
    void changed();
    // The waiters are read: the sheet may show.
    void pretAOuvrir();
    // The discount in its stored form.
    void applique(const QVariantMap &remise);

  private:
    static NombreSaisi lireMontant(const QString &texte);
    double valeurChoisie() const;

    double m_totalBrut = 0;
    QString m_serveurId;
    bool m_pret = false;
    bool m_deverrouille = false;
    bool m_supprimable = false;
    QString m_message;
    bool m_estPourcentage = true;
    double m_valeur = 10;
    MotifRemise m_motif = MotifRemise::fidelite;
    QString m_montantTexte;
    QList<Serveur> m_managers;
    PinPad m_pad;
};

// The client sheet: a customer already served on this device, or a new name
// and phone. The sheet answers with a name and a phone (either may be empty)
// or with the removal of the order's customer.
class APP_EXPORT ClientSelectorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool chargement READ chargement NOTIFY changed)
    Q_PROPERTY(QString erreur READ erreur NOTIFY changed)
    Q_PROPERTY(int nbClients READ nbClients NOTIFY changed)
    Q_PROPERTY(QString recherche READ recherche WRITE setRecherche NOTIFY changed)
    Q_PROPERTY(QVariantList clients READ clients NOTIFY changed)
    Q_PROPERTY(QString nom READ nom WRITE setNom NOTIFY changed)
    Q_PROPERTY(QString tel READ tel WRITE setTel NOTIFY changed)
    Q_PROPERTY(bool utilisable READ utilisable NOTIFY changed)
  public:
    explicit ClientSelectorModel(QObject *parent = nullptr) : QObject(parent) {}

    bool chargement() const { return m_chargement; }
    QString erreur() const { return m_erreur; }
    int nbClients() const { return int(m_tous.size()); }
    QString recherche() const { return m_recherche; }
    void setRecherche(const QString &texte);
    QVariantList clients() const;
    QString nom() const { return m_nom; }
    void setNom(const QString &nom);
    QString tel() const { return m_tel; }
    void setTel(const QString &tel);
    bool utilisable() const { return !m_nom.trimmed().isEmpty() || !m_tel.trimmed().isEmpty(); }

    // A new opening: empty fields, the remembered customers read again.
    Q_INVOKABLE void charger();
    // The typed customer, trimmed: {"nom", "tel"}.
    Q_INVOKABLE QVariantMap saisi() const;
    // The remembered customer of a row shown now, as stored: {"nom", "tel"}.
    Q_INVOKABLE QVariantMap client(int index) const;

    // The customers a search keeps, in stored order: every one for an empty
    // search, else those whose lower-cased name or phone holds it.
    static QList<PosClient> filtrer(const QList<PosClient> &clients, const QString &recherche);

    void setClients(const QList<PosClient> &clients);
    void echecLecture(const QString &message);

  signals:
    void changed();

  private:
    QCoro::Task<void> lire(quint64 lecture);

    QList<PosClient> m_tous;
    QList<PosClient> m_affiches;
    bool m_chargement = true;
    QString m_erreur;
    QString m_recherche;
    QString m_nom;
    QString m_tel;
    quint64 m_lecture = 0;
};

// The reservation sheet: the organisation's reservations, read through the
// reservations provider at every opening, to link the order to one.
class APP_EXPORT ReservationPickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString erreur READ erreur NOTIFY changed)
    Q_PROPERTY(QString reservationId READ reservationId NOTIFY changed)
    Q_PROPERTY(QVariantList lignes READ lignes NOTIFY changed)
  public:
    explicit ReservationPickerModel(QObject *parent = nullptr) : QObject(parent) {}

    bool loading() const { return m_loading; }
    QString erreur() const { return m_erreur; }
    QString reservationId() const { return m_reservationId; }
    QVariantList lignes() const;

    struct Ligne {
        QString id;
        QString label;
    };
    // The rows of the list: the entries with a text id, in the order given;
    // a creation still waiting to be sent is left out (no sale can point
    // at a reservation the back end does not know yet).
    static QList<Ligne> lignesDe(const QVariantList &reservations);
    // "<reference> — <client's name>", a missing part read as "".
    static QString labelDe(const QVariantMap &reservation);

    // A new opening on an order linked to `reservationId` ("" for none).
    Q_INVOKABLE void charger(const QString &reservationId);
    // {"id", "label"} of a row shown now.
    Q_INVOKABLE QVariantMap ligne(int index) const;

    void setReservations(const QVariantList &reservations);
    void echec(const QString &message);

  signals:
    void changed();

  private:
    QCoro::Task<void> lire(quint64 lecture);

    bool m_loading = false;
    QString m_erreur;
    QString m_reservationId;
    QList<Ligne> m_lignes;
    quint64 m_lecture = 0;
};
