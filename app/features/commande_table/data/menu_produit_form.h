#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include "app_export.h"

// The seven categories of a menu product, in the order the form offers
// them: "entree" … "autre", each with its emoji and label.
namespace MenuCategories {
APP_EXPORT const QStringList &cles();
// "" for a key outside the seven.
APP_EXPORT QString emoji(const QString &cle);
// The raw key for a key outside the seven.
APP_EXPORT QString label(const QString &cle);
} // namespace MenuCategories

// The menu product form: a product of a space's digital menu to create or
// change. It works on a copy; nothing is sent until the screen that opened
// it saves `formulaire()`.
//
// The figures are typed texts read by the app's one reader of typed amounts
// ("12 500" is twelve thousand five hundred): a text that does not read says
// why under its field and keeps the save button off, instead of being sent
// as another amount or silently as none.
//
// The option groups are edited by key: each group and each choice keeps its
// key while others are added or removed, so a field stays bound to its own.
// A keystroke in a name or a price changes the group silently (the list the
// screen draws is rebuilt only when groups or choices come or go, or a
// switch moves), so the field being typed in is never rebuilt under the
// cursor.
class APP_EXPORT MenuProduitForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool nouveau READ nouveau NOTIFY changed)
    Q_PROPERTY(QString nom READ nom WRITE setNom NOTIFY changed)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    Q_PROPERTY(QString prixTexte READ prixTexte WRITE setPrixTexte NOTIFY changed)
    Q_PROPERTY(QString cautionTexte READ cautionTexte WRITE setCautionTexte NOTIFY changed)
    Q_PROPERTY(QString stockTexte READ stockTexte WRITE setStockTexte NOTIFY changed)
    Q_PROPERTY(QString categorie READ categorie WRITE setCategorie NOTIFY changed)
    Q_PROPERTY(bool disponible READ disponible WRITE setDisponible NOTIFY changed)
    Q_PROPERTY(QString typeArticle READ typeArticle WRITE setTypeArticle NOTIFY changed)
    Q_PROPERTY(QStringList images READ images NOTIFY changed)
    Q_PROPERTY(QString prixErreur READ prixErreur NOTIFY changed)
    Q_PROPERTY(QString cautionErreur READ cautionErreur NOTIFY changed)
    Q_PROPERTY(QString stockErreur READ stockErreur NOTIFY changed)
    Q_PROPERTY(bool peutEnregistrer READ peutEnregistrer NOTIFY changed)
    // [{cle, nom, type ("single"/"multi"), obligatoire, choix: [{cle, nom, prixTexte}]}]
    Q_PROPERTY(QVariantList groupes READ groupes NOTIFY groupesChanged)
    // [{cle, texte: "🥗 Entrée"}], in the form's order.
    Q_PROPERTY(QVariantList categories READ categories CONSTANT)
  public:
    static constexpr int kMaxPhotos = 2;
    // The back end's bounds on a menu product.
    static constexpr qint64 kPrixMax = 100'000'000;
    static constexpr qint64 kStockMax = 10'000'000;

    explicit MenuProduitForm(QObject *parent = nullptr);

    // The product's values, or those of a new product ({}).
    Q_INVOKABLE void charger(const QVariantMap &produit);

    bool nouveau() const { return m_nouveau; }
    QString nom() const { return m_nom; }
    void setNom(const QString &v);
    QString description() const { return m_description; }
    void setDescription(const QString &v);
    QString prixTexte() const { return m_prix; }
    void setPrixTexte(const QString &v);
    QString cautionTexte() const { return m_caution; }
    void setCautionTexte(const QString &v);
    QString stockTexte() const { return m_stock; }
    void setStockTexte(const QString &v);
    QString categorie() const { return m_categorie; }
    void setCategorie(const QString &v);
    bool disponible() const { return m_disponible; }
    void setDisponible(bool v);
    QString typeArticle() const { return m_type; }
    void setTypeArticle(const QString &v);
    QStringList images() const { return m_images; }

    QString prixErreur() const;
    QString cautionErreur() const;
    QString stockErreur() const;
    // A name, a price that reads, every shown figure readable.
    bool peutEnregistrer() const;
    QVariantList groupes() const;
    QVariantList categories() const;

    // Photos: appended while fewer than two; removed at once.
    Q_INVOKABLE void ajouterImage(const QString &url);
    Q_INVOKABLE void retirerImage(int index);

    // Option groups, by key.
    Q_INVOKABLE void ajouterGroupe();
    Q_INVOKABLE void retirerGroupe(int cle);
    Q_INVOKABLE void setGroupeNom(int cle, const QString &nom);
    Q_INVOKABLE void setGroupeType(int cle, const QString &type);
    Q_INVOKABLE void setGroupeObligatoire(int cle, bool obligatoire);
    Q_INVOKABLE void ajouterChoix(int groupe);
    // A group keeps at least one choice.
    Q_INVOKABLE void retirerChoix(int groupe, int cle);
    Q_INVOKABLE void setChoixNom(int groupe, int cle, const QString &nom);
    Q_INVOKABLE void setChoixPrix(int groupe, int cle, const QString &prixTexte);
    // The problem of a choice's typed price, in French ("" when it reads).
    Q_INVOKABLE static QString erreurPrixChoix(const QString &texte);

    // The product as the save sends it: {nom, description (null when
    // blank), categorie, prix, images, disponible, options, typeArticle,
    // caution, stock (null when blank)}; {} while it cannot be saved.
    Q_INVOKABLE QJsonObject formulaire() const;
    // For a stored product, only the fields of `formulaire()` this opening
    // changed: a save sends these and leaves the others as the back end
    // has them, which a save made meanwhile may have changed. {} when
    // nothing changed, and while the form cannot be saved.
    Q_INVOKABLE QJsonObject changements() const;
    // The stored product as this opening showed it ({} for a new one).
    Q_INVOKABLE QJsonObject ouvert() const { return m_ouvert; }
    // The "options" of the product: named groups with their named choices.
    QJsonArray optionsPayload() const;

  signals:
    void changed();
    void groupesChanged();

  private:
    struct Choix {
        int cle = 0;
        QString nom;
        QString prixTexte;
    };
    struct Groupe {
        int cle = 0;
        QString nom;
        bool multi = false;
        bool obligatoire = false;
        QList<Choix> choix;
    };
    Groupe *groupe(int cle);
    Choix *choix(int groupe, int cle);
    Choix nouveauChoix();
    void toucher();
    // What formulaire() gives, whether or not the form can be saved (a
    // price that does not read is left out).
    QJsonObject champs() const;

    bool m_nouveau = true;
    QString m_nom;
    QString m_description;
    QString m_prix;
    QString m_caution;
    QString m_stock;
    QString m_categorie = QStringLiteral("plat");
    bool m_disponible = true;
    QString m_type = QStringLiteral("VENTE");
    QStringList m_images;
    QList<Groupe> m_groupes;
    int m_prochaineCle = 1;
    // The fields as this opening showed them ({} for a new product).
    QJsonObject m_ouvert;
};
