#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "menu_api.h"

// The delivery of one menu order: where it stands among its four steps, the
// step buttons it offers, and the two links to the back end's public pages
// (the customer's tracking page, the courier's page).
namespace Livraison {
// The step buttons of a step code, in order: [{action ("preparer",
// "enRoute" or "livree"), label, primaire}]; none once delivered or for a
// code outside the four steps.
APP_EXPORT QVariantList boutons(const QString &etape);
// "Livraison : " and the step's label; an unknown code shows as itself.
APP_EXPORT QString legende(const QString &etape);

// Where the back end's public pages live: its API base cut before its first
// "/api/" (found at index 1 or later), else the whole base.
APP_EXPORT QString originePublique(const QString &baseUrl);
// "<origin>/livreur/<token>" or "<origin>/suivi/<token>" (`kind`: "livreur"
// or "suivi"); the token, which comes from the back end, is percent-encoded
// as one path segment so that it can never point at another page. Empty
// for a blank token or an unknown kind.
APP_EXPORT QString lienPublic(const QString &origin, const QString &kind, const QString &token);
// The text shared with that link.
APP_EXPORT QString textePartage(const QString &kind, const QString &lien);

// The courier sheet's record ({nom, tel, plaque, moto, photo}) as the
// request's details: each text trimmed, a blank one left out.
APP_EXPORT LivraisonDetails detailsLivreur(const QVariantMap &livreur);
} // namespace Livraison

// The controls under a delivery order's card. Each step is one PATCH of
// MenuApi::setLivraison, sent once: while it runs the step buttons are busy
// and a second press does nothing. Cards are rebuilt whenever their list
// changes, so what a step has under way (busy, the step the back end
// answered until the list shows it) is kept by order id, not in the card:
// a card drawn again meanwhile shows the same, and gets the step's outcome.
class APP_EXPORT LivraisonControls : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString commandeId READ commandeId WRITE setCommandeId NOTIFY changed)
    // The order's "statutLivraison" as the card's record holds it.
    Q_PROPERTY(QString statut READ statut WRITE setStatut NOTIFY changed)
    Q_PROPERTY(QString livreurToken READ livreurToken WRITE setLivreurToken NOTIFY changed)
    Q_PROPERTY(QString suiviToken READ suiviToken WRITE setSuiviToken NOTIFY changed)
    // What shows: the record's step, or the one just answered. Told only
    // when it moves: a list read again with the same step leaves the step
    // buttons as they are (a tap under way lands on the same button).
    Q_PROPERTY(QString etape READ etape NOTIFY etapeChanged)
    Q_PROPERTY(int index READ index NOTIFY etapeChanged)
    Q_PROPERTY(QString legende READ legende NOTIFY etapeChanged)
    Q_PROPERTY(QVariantList boutons READ boutons NOTIFY etapeChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
  public:
    explicit LivraisonControls(QObject *parent = nullptr);
    ~LivraisonControls() override;

    QString commandeId() const { return m_id; }
    void setCommandeId(const QString &id);
    QString statut() const { return m_statut; }
    void setStatut(const QString &statut);
    QString livreurToken() const { return m_livreurToken; }
    void setLivreurToken(const QString &token);
    QString suiviToken() const { return m_suiviToken; }
    void setSuiviToken(const QString &token);

    QString etape() const;
    int index() const;
    QString legende() const { return Livraison::legende(etape()); }
    QVariantList boutons() const { return Livraison::boutons(etape()); }
    bool busy() const;

    // "Préparation": the minutes typed, read as a whole number; an empty
    // text sends none. Returns the French refusal to show under the field
    // (nothing is sent then), or an empty text once the step is on its way.
    Q_INVOKABLE QString preparer(const QString &minutes);
    Q_INVOKABLE void preparerSansTemps();
    // "En route" with the courier sheet's record (all empty after "Passer").
    Q_INVOKABLE void enRoute(const QVariantMap &livreur);
    Q_INVOKABLE void livree();
    // The link of `kind` ("suivi" or "livreur") for the share sheet through
    // `partage`; nothing without its token.
    Q_INVOKABLE void partager(const QString &kind);

    // Opens the share sheet of `texte` over the window of `item`. The sheet
    // belongs to the window, not to the card: the list a card sits in is
    // read again right after a step, which draws its cards anew.
    Q_INVOKABLE static void ouvrirPartage(QQuickItem *item, const QString &texte);

  signals:
    void changed();
    void etapeChanged();
    // The step is made: the card's owner reads its list again.
    void actualiser();
    void partage(const QString &texte);
    void echec(const QString &texte);

  private:
    void envoyer(const QString &statut, const LivraisonDetails &details);

    QString m_id;
    QString m_statut;
    QString m_etapeVue;
    QString m_livreurToken;
    QString m_suiviToken;
};
