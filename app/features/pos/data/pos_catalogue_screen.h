#pragma once

#include <QAbstractListModel>
#include <QJsonObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "pos_records.h"

class ProviderWatch;

// The product catalogue of one register, as its back-office screen shows
// and changes it. The rows follow `produitsCaisseProvider`; every change is
// made on the back end and then read back through that provider, so the
// list never shows what the back end has not taken.
class APP_EXPORT PosCatalogueModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString caisseId READ caisseId WRITE setCaisseId NOTIFY etatChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY etatChanged)
    Q_PROPERTY(QString erreur READ erreur NOTIFY etatChanged)
    Q_PROPERTY(bool vide READ vide NOTIFY etatChanged)
    Q_PROPERTY(bool importEnCours READ importEnCours NOTIFY etatChanged)
  public:
    enum Role {
        ProduitIdRole = Qt::UserRole + 1,
        NomRole,
        CategorieRole, // the plain label ("Boisson")
        EmojiRole,
        PrixTexteRole, // "1 000 FCFA"
        StockEtatRole, // "" (not counted), "rupture", "bas" or "ok"
        StockTexteRole,
        StockRole, // the stock, 0 when not counted (the restock dialog)
        ImageUrlRole,
        OccupeRole, // a change of this product is under way
    };
    Q_ENUM(Role)
    static constexpr int kStockBas = 10; // below: shown as running low

    explicit PosCatalogueModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString caisseId() const { return m_caisseId; }
    void setCaisseId(const QString &caisseId);
    bool loading() const;
    QString erreur() const;
    bool vide() const { return !loading() && erreur().isEmpty() && m_produits.isEmpty(); }
    bool importEnCours() const { return m_importEnCours; }

    // The product of a row as the form edits it ({} for none), with the
    // values of its saves under way: a form opened while one runs shows
    // what is being saved.
    Q_INVOKABLE QVariantMap produit(const QString &produitId) const;
    // `produit` as the form built it; `nouveau`: created, else changed. A
    // change sends only the fields that differ from `ouvert`, the product
    // as that opening of the form showed it (nothing changed: a success
    // without a request).
    Q_INVOKABLE void enregistrer(const QVariantMap &produit, bool nouveau, const QVariantMap &ouvert = {});
    // The quantity field's problem, in French ("" when it can be read).
    Q_INVOKABLE QString erreurQuantite(const QString &texte) const;
    // Adds the typed quantity; nothing is sent for an empty field or 0.
    Q_INVOKABLE void reapprovisionner(const QString &produitId, const QString &quantite);
    Q_INVOKABLE void supprimer(const QString &produitId);
    // Reads the spaces: none, one (imported at once) or a choice to make.
    Q_INVOKABLE void importer();
    Q_INVOKABLE void importerDepuis(const QString &espaceId);

    // The rows for a list the provider gave.
    void setProduits(const QList<Produit> &produits);
    static QString stockEtat(const std::optional<int> &stock);

  signals:
    void etatChanged();
    // A back-end call failed (shown in the error colour).
    void echec(const QString &message);
    // A save or restock asked for has its answer (ok false: not done).
    void enregistrementTermine(bool ok);
    void reapproTermine(bool ok);
    void information(const QString &message);
    // Two spaces or more: [{id, nom}] in the order the back end gave them.
    void espacesAChoisir(const QVariantList &espaces);

  private:
    using Self = QPointer<PosCatalogueModel>;
    // `changes` empty: a creation. `suivi`: the change's number among the
    // saves under way.
    static QCoro::Task<void> runEnregistrer(Self self, QString caisseId, Produit produit, QJsonObject changes,
                                            quint64 suivi);
    static QCoro::Task<void> runReappro(Self self, QString caisseId, QString produitId, int quantite);
    static QCoro::Task<void> runSuppression(Self self, QString caisseId, QString produitId);
    static QCoro::Task<void> runImport(Self self, QString caisseId);
    static QCoro::Task<void> runImportDepuis(Self self, QString caisseId, QString espaceId);
    static void recharger(const QString &caisseId);

    void rewatch();
    void suivreProvider();
    int rowOf(const QString &produitId) const;
    void marquer(const QString &produitId, bool occupe);

    QString m_caisseId;
    QPointer<ProviderWatch> m_watch;
    QList<Produit> m_produits;
    QVariantList m_lu; // the provider's list last read
    QSet<QString> m_occupes;
    bool m_importEnCours = false;
};

// The product form: a new product, or one to change. Its fields are texts
// as typed; the price and stock are read here, and a text that cannot be
// read as a whole number says why instead of being read as another amount.
class APP_EXPORT ProduitFormModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool nouveau READ nouveau NOTIFY changed)
    Q_PROPERTY(QString nom MEMBER m_nom NOTIFY changed)
    Q_PROPERTY(QString prixTexte MEMBER m_prixTexte NOTIFY changed)
    Q_PROPERTY(QString stockTexte MEMBER m_stockTexte NOTIFY changed)
    Q_PROPERTY(int categorie MEMBER m_categorie NOTIFY changed)
    Q_PROPERTY(QString photoUrl MEMBER m_photoUrl NOTIFY changed)
    Q_PROPERTY(QString prixErreur READ prixErreur NOTIFY changed)
    Q_PROPERTY(QString stockErreur READ stockErreur NOTIFY changed)
    Q_PROPERTY(bool peutEnregistrer READ peutEnregistrer NOTIFY changed)
    Q_PROPERTY(QStringList categories READ categories CONSTANT)
  public:
    static constexpr qint64 kPrixMax = 100'000'000; // the back end's bounds
    static constexpr qint64 kStockMax = 10'000'000;

    explicit ProduitFormModel(QObject *parent = nullptr) : QObject(parent) {}
    bool nouveau() const { return m_id.isEmpty(); }
    QString prixErreur() const;
    QString stockErreur() const;
    bool peutEnregistrer() const;
    // "🎫 Ticket"…, in the order of the categories.
    QStringList categories() const;

    // The product's values, or empty fields for a new one ({}).
    Q_INVOKABLE void charger(const QVariantMap &produit);
    // The product to save ({} while it cannot be saved); a new one gets the
    // current time as its id, which the back end replaces.
    Q_INVOKABLE QVariantMap construire() const;
    // The stored product as this opening showed it ({} for a new one): a
    // save sends only what differs from it.
    Q_INVOKABLE QVariantMap ouvert() const;

  signals:
    void changed();

  private:
    Produit saisi() const;
    QVariantMap m_ouvert;
    QString m_id;
    QString m_nom;
    QString m_prixTexte;
    QString m_stockTexte;
    int m_categorie = int(CategorieProduit::autre);
    QString m_photoUrl;
};
