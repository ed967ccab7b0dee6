#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include "app_export.h"

class ProviderWatch;

// "Tables & QR": the tables of one space's digital menu, each with its
// public menu link and QR code. Generating tables is a creation: it is sent
// once (busy while it runs) and carries an Idempotency-Key kept until the
// back end has answered, so pressing again after a lost answer never makes
// the tables twice.
//
// After a generation or a deletion, whatever came back, the list is read
// again, and no action is offered until it has come (`verification`): the
// screen shows what the back end holds before the next press, never the
// list from before a change whose answer was lost.
class APP_EXPORT MenuTablesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString espaceId READ espaceId WRITE setEspaceId NOTIFY changed)
    Q_PROPERTY(QString espaceNom READ espaceNom WRITE setEspaceNom NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString erreur READ erreur NOTIFY changed)
    // [{id, numero, menuUrl, statutLabel, statutCouleur, commandes ("· 2 cmd"
    // or empty), commandesActives}]
    Q_PROPERTY(QVariantList tables READ tables NOTIFY changed)
    // The print button shows only over a loaded, non-empty list.
    Q_PROPERTY(bool imprimable READ imprimable NOTIFY changed)
    Q_PROPERTY(bool generation READ generation NOTIFY changed)
    // The list is being read again after an action.
    Q_PROPERTY(bool verification READ verification NOTIFY changed)
    Q_PROPERTY(bool impression READ impression NOTIFY changed)
  public:
    explicit MenuTablesModel(QObject *parent = nullptr);

    QString espaceId() const { return m_espaceId; }
    void setEspaceId(const QString &id);
    QString espaceNom() const { return m_espaceNom; }
    void setEspaceNom(const QString &nom);
    bool loading() const;
    QString erreur() const;
    QVariantList tables() const { return m_tables; }
    bool imprimable() const;
    bool generation() const { return m_generation; }
    bool verification() const { return m_verification; }
    bool impression() const { return m_impression; }

    Q_INVOKABLE void actualiser();
    // The dialog's text read as a whole number; nothing for a text that does
    // not read or a number that is not above 0.
    Q_INVOKABLE void generer(const QString &nombre);
    Q_INVOKABLE void supprimer(const QString &tableId);
    // The deletion dialog's text for a table of the list: {titre, message,
    // refus}; `refus` when its unsettled orders keep it (nothing is asked).
    Q_INVOKABLE static QVariantMap confirmation(const QVariantMap &table);
    // The A4 sheet of every table's code, to the print dialog.
    Q_INVOKABLE void imprimer();

    // A table record as its card draws it. Throws FormatError.
    static QVariantMap carte(const QVariantMap &table);

  signals:
    void changed();
    void echec(const QString &texte);

  private:
    void rebuild();
    // Reads the list again; `verification` until it has come.
    void relire();
    void oublierCleSiCreees(const QString &compte, const QString &portee, qsizetype attendues);
    QCoro::Task<void> creer(int count);
    QCoro::Task<void> effacer(QString tableId);
    QCoro::Task<void> imprimerFeuille();

    QString m_espaceId;
    QString m_espaceNom;
    QPointer<ProviderWatch> m_watch;
    QVariantList m_tables;
    QVariantList m_brutes;
    QString m_erreurCartes;
    bool m_generation = false;
    bool m_verification = false;
    bool m_impression = false;
};

// A menu QR poster written to the private document folder, for the share
// sheet: the whole menu's (no table label) or one table's. The logo is the
// organisation's branding as known when asked. One poster at a time.
class APP_EXPORT MenuPosterMaker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  public:
    explicit MenuPosterMaker(QObject *parent = nullptr);
    bool busy() const { return m_busy; }
    void setBusy(bool busy);

    // `tableNumero` empty: the menu's poster ("menu_<space>.pdf"); else the
    // poster of "Table <numero>" ("menu_table_<numero>.pdf").
    Q_INVOKABLE void make(const QString &url, const QString &espaceNom, const QString &tableNumero);

  signals:
    void busyChanged();
    void ready(const QString &path);
    void failed(const QString &text);

  private:
    bool m_busy = false;
};
