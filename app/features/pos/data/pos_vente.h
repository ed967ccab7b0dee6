#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantMap>
#include <functional>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "pos_records.h"
#include "pos_sessions.h"

struct ProviderDef;
class ProviderWatch;

// The grid follows `produitsCaisseProvider` (pos_catalogue.h), which the
// catalogue screen invalidates after its changes.

// The selling screen's product grid: the register's products filtered by a
// search text (in the name, case ignored, accents kept) and a category, in
// the catalogue's order. Filtering runs over names lowered once per load.
// A member of PosVenteModel, given to QML through a property only (see
// PinPad).
class APP_EXPORT PosProduitsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by PosVenteModel")
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY filtreChanged)
    Q_PROPERTY(int categorie READ categorie WRITE setCategorie NOTIFY filtreChanged)
    Q_PROPERTY(bool filtreActif READ filtreActif NOTIFY filtreChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY filtreChanged)
    Q_PROPERTY(int total READ total NOTIFY produitsChanged)
    Q_PROPERTY(QString stockFaible READ stockFaible NOTIFY produitsChanged)
  public:
    enum Role { IdRole = Qt::UserRole + 1, NomRole, PrixRole, EmojiRole, ImageRole, StockRole, RuptureRole, FaibleRole, QteRole };

    explicit PosProduitsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setProduits(QList<Produit> produits);
    const Produit *produit(const QString &id) const;
    void setQuantites(std::function<int(const QString &)> quantite) { m_quantite = std::move(quantite); }
    // The cart changed for one product, or for all of them.
    void quantiteChangee(const QString &id);
    void quantitesChangees();

    QString search() const { return m_search; }
    // Stored trimmed: blanks around the text never change what matches.
    void setSearch(const QString &search);
    int categorie() const { return m_categorie; }
    // -1: every category. Selecting the selected category clears it.
    void setCategorie(int categorie);
    Q_INVOKABLE void basculerCategorie(int categorie);
    Q_INVOKABLE void effacerFiltres();
    bool filtreActif() const { return !m_search.isEmpty() || m_categorie >= 0; }
    int total() const { return int(m_produits.size()); }
    // "Bière, Coca" for every product with a stock from 1 to 9, filters aside.
    QString stockFaible() const { return m_stockFaible; }

  signals:
    void filtreChanged();
    void produitsChanged();

  private:
    void refiltrer();
    void refiltrer(QList<int> visibles);
    bool garderLesLignes(const QList<Produit> &anciens, const QList<int> &anciensVisibles,
                         const QList<int> &visibles);
    QList<int> visiblesCalcules() const;
    void poserVisibles(QList<int> visibles);
    bool garde(int source) const;

    QList<Produit> m_produits;
    QStringList m_nomsBas;
    QHash<QString, int> m_sourceDe;
    QList<int> m_visibles;
    QList<int> m_rangDe; // source index → visible row, or -1
    QString m_search;
    QString m_searchBas;
    int m_categorie = -1;
    QString m_stockFaible;
    std::function<int(const QString &)> m_quantite;
};

// The selling screen's state: the register's session taken from the
// registry, its selected order edited in place, the products and the
// category labels. Every change of an order goes to the registry, which
// saves it within 400 ms.
class APP_EXPORT PosVenteModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap caisse READ caisse WRITE setCaisse NOTIFY caisseChanged)
    Q_PROPERTY(QVariant serveur READ serveur WRITE setServeur NOTIFY caisseChanged)
    // The register is not (or no longer) one of the account's: its orders
    // show, but nothing can be sold on it.
    Q_PROPERTY(bool caisseIntrouvable READ caisseIntrouvable NOTIFY caisseChanged)
    Q_PROPERTY(PosProduitsModel *produits READ produits CONSTANT)
    Q_PROPERTY(bool chargement READ chargement NOTIFY produitsChanged)
    Q_PROPERTY(QString erreur READ erreur NOTIFY produitsChanged)
    Q_PROPERTY(QVariantList categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(QString serveurNom READ serveurNom NOTIFY changed)
    Q_PROPERTY(QVariant serveurDeverrouille READ serveurDeverrouille NOTIFY changed)
    Q_PROPERTY(QVariantList tickets READ tickets NOTIFY changed)
    Q_PROPERTY(int idx READ idx NOTIFY changed)
    Q_PROPERTY(double selectedUid READ selectedUid NOTIFY changed)
    Q_PROPERTY(QVariantList lignes READ lignes NOTIFY changed)
    Q_PROPERTY(int nbArticles READ nbArticles NOTIFY changed)
    Q_PROPERTY(double totalBrut READ totalBrut NOTIFY changed)
    Q_PROPERTY(double montantRemise READ montantRemise NOTIFY changed)
    Q_PROPERTY(double totalNet READ totalNet NOTIFY changed)
    Q_PROPERTY(QVariant remise READ remise NOTIFY changed)
    Q_PROPERTY(QString remiseLabel READ remiseLabel NOTIFY changed)
    Q_PROPERTY(QVariant clientNom READ clientNom NOTIFY changed)
    Q_PROPERTY(QVariant clientTel READ clientTel NOTIFY changed)
    Q_PROPERTY(QVariant reservationId READ reservationId NOTIFY changed)
    Q_PROPERTY(QVariant reservationLabel READ reservationLabel NOTIFY changed)
  public:
    explicit PosVenteModel(QObject *parent = nullptr);
    ~PosVenteModel() override;

    QVariantMap caisse() const { return m_caisseMap; }
    void setCaisse(const QVariantMap &caisse);
    QVariant serveur() const { return m_serveurMap; }
    void setServeur(const QVariant &serveur);
    bool caisseIntrouvable() const { return m_caisseIntrouvable; }
    PosProduitsModel *produits() { return &m_produits; }
    bool chargement() const { return m_chargement; }
    QString erreur() const { return m_erreur; }
    QVariantList categories() const;

    // Takes the register's session (the screen opens) and gives it back.
    Q_INVOKABLE void ouvrir();
    Q_INVOKABLE void fermer();
    // The products as the provider gave them (also for a bench or a test).
    void setProduits(QList<Produit> produits);
    Q_INVOKABLE void rechargerProduits();

    QString serveurNom() const;
    // The waiter who entered the PIN during this run, as {id, nom}, or
    // null: the discount sheet asks for a PIN unless one is given.
    QVariant serveurDeverrouille() const;
    QVariantList tickets() const;
    int idx() const;
    double selectedUid() const;
    // Each line: produitId, nom, quantite, montant, and alerteStock (empty,
    // or what the stock is when the line asks for more than it holds).
    QVariantList lignes() const;
    static QString alerteStock(std::optional<int> stock, int quantite);
    int nbArticles() const;
    double totalBrut() const;
    double montantRemise() const;
    double totalNet() const;
    QVariant remise() const;
    QString remiseLabel() const;
    QVariant clientNom() const;
    QVariant clientTel() const;
    QVariant reservationId() const;
    QVariant reservationLabel() const;

    // The selected order's lines.
    Q_INVOKABLE void addProduit(const QString &produitId);
    Q_INVOKABLE void updateQte(const QString &produitId, int delta);
    Q_INVOKABLE void clearPanier();
    // The orders bar.
    Q_INVOKABLE void switchTicket(int index);
    Q_INVOKABLE void addTicket();
    // False when the text, trimmed, is empty: the label stays.
    Q_INVOKABLE bool renameTicket(int index, const QString &label);
    Q_INVOKABLE void closeTicket(int index);
    // What the sheets hand back, for the selected order. A discount in its
    // stored form ({estPourcentage, valeur, motif}); false when unreadable.
    Q_INVOKABLE bool setRemise(const QVariantMap &remise);
    Q_INVOKABLE void clearRemise();
    // An empty phone is kept as none; the name is kept as given.
    Q_INVOKABLE void setClient(const QString &nom, const QString &tel);
    Q_INVOKABLE void clearClient();
    Q_INVOKABLE void setReservation(const QString &id, const QString &label);
    Q_INVOKABLE void clearReservation();
    // The order with this uid in its stored form, or an empty map.
    Q_INVOKABLE QVariantMap commande(double uid) const;

  signals:
    void caisseChanged();
    void changed();
    void produitsChanged();
    void categoriesChanged();
    // Filters reset (a new order): the search field shows it empty.
    void filtresReinitialises();

  private:
    PosSession *session() const;
    PosTicket *selection() const;
    void signaler();
    void signalerLigne(const QString &produitId);
    void lireProduits();
    void lireSecteur();
    void surConnexion(bool offline, bool wasOffline, bool wasKnown);
    void synchroniserVentes();
    static QCoro::Task<void> verifierCaisse(QPointer<PosVenteModel> self, QString account, QString caisseId);

    QVariantMap m_caisseMap;
    QVariant m_serveurMap;
    Caisse m_caisse;
    bool m_ouvert = false;
    bool m_caisseIntrouvable = false;
    PosProduitsModel m_produits;
    bool m_chargement = true;
    QString m_erreur;
    QString m_secteur;
    QPointer<ProviderWatch> m_produitsWatch;
    QPointer<ProviderWatch> m_secteurWatch;
};
