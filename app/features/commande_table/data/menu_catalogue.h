#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include "app_export.h"

class ProviderWatch;

// The menu of one space as its catalogue shows it: the products in the back
// end's order (from `menuProduitsProvider`), each as its tile draws it, and
// the three changes (create, update, delete), each sent once and followed by
// a new read of the list. While the list is read again the old one (or the
// old error) stays on screen.
class APP_EXPORT MenuCatalogueModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString espaceId READ espaceId WRITE setEspaceId NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString erreur READ erreur NOTIFY changed)
    // [{id, nom, image, emoji, categorie, indisponible, prix, occupe}]
    Q_PROPERTY(QVariantList produits READ produits NOTIFY changed)
    Q_PROPERTY(bool enregistrementEnCours READ enregistrementEnCours NOTIFY changed)
  public:
    explicit MenuCatalogueModel(QObject *parent = nullptr);

    QString espaceId() const { return m_espaceId; }
    void setEspaceId(const QString &id);
    bool loading() const;
    QString erreur() const;
    QVariantList produits() const { return m_tuiles; }
    bool enregistrementEnCours() const { return m_enregistrement; }

    // The stored record of a product, as the form loads it ({} when unknown).
    Q_INVOKABLE QVariantMap produit(const QString &produitId) const;
    // `formulaire` as the form built it, for a new product or the product
    // `produitId` (a product without an id fails before anything is sent).
    // The outcome comes through enregistrementTermine.
    Q_INVOKABLE void enregistrer(const QJsonObject &formulaire, bool nouveau, const QString &produitId);
    Q_INVOKABLE void supprimer(const QString &produitId);
    Q_INVOKABLE void actualiser();

    // One product as its tile draws it. Throws FormatError for a record of
    // the wrong shape.
    static QVariantMap tuile(const QVariantMap &produit);

  signals:
    void changed();
    // ok false: `message` says why ("Échec de l'enregistrement : …").
    void enregistrementTermine(bool ok, const QString &message);
    void echec(const QString &message);

  private:
    using Self = QPointer<MenuCatalogueModel>;
    static QCoro::Task<void> runEnregistrer(Self self, QString espaceId, QJsonObject formulaire, bool nouveau,
                                            QString produitId);
    static QCoro::Task<void> runSupprimer(Self self, QString espaceId, QString produitId);
    void rebuild();

    QString m_espaceId;
    QPointer<ProviderWatch> m_watch;
    QVariantList m_records;
    QVariantList m_tuiles;
    QString m_erreurTuiles;
    QSet<QString> m_occupes;
    bool m_enregistrement = false;
    // The key of each creation whose answer never came, by its body: the
    // same product sent again carries the same key, so the back end makes
    // it once.
    QHash<QString, QString> m_clesCreation;
};
