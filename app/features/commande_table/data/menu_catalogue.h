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
#include "core/session/session_stamp.h"

class ProviderWatch;

// The menu of one space as its catalogue shows it: the products in the back
// end's order (from `menuProduitsProvider`), each as its tile draws it, and
// the three changes (create, update, delete), each sent once and followed by
// a new read of the list. While the list is read again the old one (or the
// old error) stays on screen.
//
// Each opening of the product form is a "saisie", numbered by the form: it
// saves one product at most. Its saves wait their turn behind any other
// save still running (the form may be closed and opened again for another
// product before the first answer came), and each outcome names its saisie,
// so a form closes on its own save's answer only.
class APP_EXPORT MenuCatalogueModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString espaceId READ espaceId WRITE setEspaceId NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString erreur READ erreur NOTIFY changed)
    // [{id, nom, image, emoji, categorie, indisponible, prix, occupe}]
    Q_PROPERTY(QVariantList produits READ produits NOTIFY changed)
    // A save is waiting or running.
    Q_PROPERTY(bool enregistrementEnCours READ enregistrementEnCours NOTIFY changed)
  public:
    explicit MenuCatalogueModel(QObject *parent = nullptr);

    QString espaceId() const { return m_espaceId; }
    void setEspaceId(const QString &id);
    bool loading() const;
    QString erreur() const;
    QVariantList produits() const { return m_tuiles; }
    bool enregistrementEnCours() const { return m_enAttente > 0; }

    // The stored record of a product, as the form loads it ({} when unknown),
    // with the values of its saves under way: a form opened while one runs
    // shows what is being saved.
    Q_INVOKABLE QVariantMap produit(const QString &produitId) const;
    // `formulaire` as the form opened as `saisie` built it: a whole new
    // product, or the fields of the product `produitId` that this opening
    // changed (a product without an id fails before anything is sent; no
    // field changed is a success without a request). It is sent after the
    // saves before it; the outcome comes through enregistrementTermine.
    // False, and nothing sent, while that saisie's save waits or runs, and
    // once it has succeeded.
    // `ouvert`: the product as the form opened on it (its `ouvert()`).
    Q_INVOKABLE bool enregistrer(int saisie, const QJsonObject &formulaire, bool nouveau,
                                 const QString &produitId, const QJsonObject &ouvert = {});
    Q_INVOKABLE void supprimer(const QString &produitId);
    Q_INVOKABLE void actualiser();

    // One product as its tile draws it. Throws FormatError for a record of
    // the wrong shape.
    static QVariantMap tuile(const QVariantMap &produit);

  signals:
    void changed();
    // ok false: `message` says why ("Échec de l'enregistrement : …").
    void enregistrementTermine(int saisie, bool ok, const QString &message);
    void echec(const QString &message);

  private:
    using Self = QPointer<MenuCatalogueModel>;
    // What a saisie has sent so far. The key of its creation, while the
    // back end may have made it, is kept by CreationsEnSuspens.
    struct Saisie {
        // The product it made, once known: saving again changes that one.
        QString produitCree;
        bool enCours = false;
        bool faite = false;
    };
    struct Envoi {
        int saisie = 0;
        QString espaceId;
        QJsonObject formulaire;
        bool nouveau = false;
        QString produitId;
        Saisie avant;
        // The change's number among the saves under way (0 for a creation).
        quint64 suivi = 0;
        // The session of the click: a save whose turn comes after it ended
        // sends nothing, least of all with the next session's token.
        SessionStamp seance = SessionStamp::now();
        // The account whose space keeps the creation's key.
        QString compte;
    };
    struct Issue {
        QString echec;
        QString produitCree;
    };
    static QCoro::Task<void> runEnregistrer(Self self, Envoi envoi);
    static QCoro::Task<Issue> envoyer(Envoi envoi);
    void conclure(const Envoi &envoi, const Issue &issue);
    static QCoro::Task<void> runSupprimer(Self self, QString espaceId, QString produitId);
    void rebuild();

    QString m_espaceId;
    QPointer<ProviderWatch> m_watch;
    QVariantList m_records;
    QVariantList m_tuiles;
    QString m_erreurTuiles;
    QSet<QString> m_occupes;
    int m_enAttente = 0;
    QHash<int, Saisie> m_saisies;
};
