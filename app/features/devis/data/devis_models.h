#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app_export.h"
#include "devis_record.h"
#include "option_record.h"

class DocumentJob;
class ProviderWatch;

// What the quote screens show and do. Every algorithm is here; the QML
// screens lay the values out and call these. A change goes to DevisStore
// and, once stored, the lists are read again: a screen says "Enregistré"
// or "Converti" only after the write it reports has succeeded.

// The list: its status filter and the cards that pass it.
class APP_EXPORT DevisListModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    // "" for every status, else a status's name.
    Q_PROPERTY(QString filtre READ filtre WRITE setFiltre NOTIFY changed)
    Q_PROPERTY(QVariantList chips READ chips CONSTANT)
  public:
    explicit DevisListModel(QObject *parent = nullptr);
    bool loading() const;
    QString error() const;
    QVariantList cards() const { return m_cards; }
    QString filtre() const { return m_filtre; }
    void setFiltre(const QString &filtre);
    QVariantList chips() const;

    // One card as the list shows it.
    static QVariantMap carteDe(const Devis &devis, const QDateTime &now);
    static QList<Devis> filtrer(const QList<Devis> &all, const QString &filtre);

  signals:
    void changed();

  private:
    void derive();
    QPointer<ProviderWatch> m_watch;
    QString m_filtre;
    QVariantList m_cards;
};

// One quote, by id, with its actions.
class APP_EXPORT DevisDetailModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString devisId READ devisId WRITE setDevisId NOTIFY changed)
    Q_PROPERTY(bool found READ found NOTIFY changed)
    // Everything the page shows (see vueDe).
    Q_PROPERTY(QVariantMap vue READ vue NOTIFY changed)
    Q_PROPERTY(bool converting READ converting NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
  public:
    explicit DevisDetailModel(QObject *parent = nullptr);
    QString devisId() const { return m_id; }
    void setDevisId(const QString &id);
    bool found() const { return m_devis.has_value(); }
    QVariantMap vue() const { return m_vue; }
    bool converting() const { return m_converting; }
    bool busy() const { return m_busy; }

    static QVariantMap vueDe(const Devis &devis, const QDateTime &now);

    Q_INVOKABLE QVariantMap reservationMap() const;
    Q_INVOKABLE QString pdfTitle() const;
    Q_INVOKABLE QString pdfFileName() const;
    // The quote's PDF, made when the export sheet opens.
    Q_INVOKABLE DocumentJob *pdf(const QString &proprietaire) const;
    // The contract with the stored signature; null when there is none.
    Q_INVOKABLE DocumentJob *contratSigne(const QString &proprietaire) const;
    // After the PDF's sheet opened: a draft becomes "Envoyé".
    Q_INVOKABLE void marquerEnvoye();
    Q_INVOKABLE void enregistrerSignature(const QByteArray &png);
    Q_INVOKABLE void convertir();
    // "brouillon", "envoye" or "refuse"; the signature stays.
    Q_INVOKABLE void marquer(const QString &statut);
    // Records the deposit as received, or not.
    Q_INVOKABLE void basculerAcompte();
    // Emits `supprime` once the quote is no longer stored.
    Q_INVOKABLE void supprimer();

  signals:
    void changed();
    void supprime();

  private:
    void derive();
    void change(const QJsonObject &keys, const QString &done, const QString &failure);
    QPointer<ProviderWatch> m_watch;
    QString m_id;
    std::optional<Devis> m_devis;
    QVariantMap m_vue;
    bool m_converting = false;
    bool m_busy = false;
};

// The form: the quote it starts from, the texts it shows, the dates, the
// spaces and options to choose from, and the save.
class APP_EXPORT DevisFormModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // A stored quote to edit.
    Q_PROPERTY(QString devisId READ devisId WRITE setDevisId NOTIFY changed)
    // A new quote with these fields filled (clientNom, clientTel,
    // clientEmail, typeEvenement, nomEvenement, espaceId, espaceNom).
    Q_PROPERTY(QVariantMap prefill READ prefill WRITE setPrefill NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(QString titre READ titre NOTIFY changed)
    Q_PROPERTY(QVariantMap initial READ initial NOTIFY changed)
    Q_PROPERTY(QVariantList initialLines READ initialLines NOTIFY changed)
    Q_PROPERTY(QString typeEvenement READ typeEvenement WRITE setTypeEvenement NOTIFY changed)
    Q_PROPERTY(QString espaceId READ espaceId NOTIFY changed)
    Q_PROPERTY(QString startLabel READ startLabel NOTIFY changed)
    Q_PROPERTY(QString endLabel READ endLabel NOTIFY changed)
    Q_PROPERTY(QDateTime start READ start NOTIFY changed)
    Q_PROPERTY(QDateTime end READ end NOTIFY changed)
    Q_PROPERTY(QDateTime firstDay READ firstDay CONSTANT)
    Q_PROPERTY(QDateTime lastDay READ lastDay CONSTANT)
    Q_PROPERTY(QVariantList types READ types CONSTANT)
    // The most characters the client's and the event's fields take: what
    // the back end takes of the reservation the quote becomes.
    Q_PROPERTY(QVariantMap limites READ limites CONSTANT)
    // "Aucun (à définir)" then the spaces: [{id, label}].
    Q_PROPERTY(QVariantList espaces READ espaces NOTIFY changed)
    Q_PROPERTY(QVariantMap fieldErrors READ fieldErrors NOTIFY changed)
    // One map per line on screen: {q, p} errors.
    Q_PROPERTY(QVariantList lineErrors READ lineErrors NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
  public:
    explicit DevisFormModel(QObject *parent = nullptr);

    QString devisId() const { return m_base.id; }
    void setDevisId(const QString &id);
    QVariantMap prefill() const { return m_prefill; }
    void setPrefill(const QVariantMap &fields);
    bool ready() const { return m_ready; }
    QString titre() const {
        return m_editing ? QStringLiteral("Modifier le devis") : QStringLiteral("Nouveau devis");
    }
    QVariantMap initial() const { return m_initial; }
    QVariantList initialLines() const { return m_initialLines; }
    QString typeEvenement() const { return m_type; }
    void setTypeEvenement(const QString &type);
    QString espaceId() const { return m_espaceId.value_or(QString()); }
    QString startLabel() const;
    QString endLabel() const;
    QDateTime start() const { return m_start.value_or(QDateTime()); }
    QDateTime end() const { return m_end.value_or(QDateTime()); }
    QDateTime firstDay() const;
    QDateTime lastDay() const;
    QVariantList types() const;
    static QVariantMap limites();
    QVariantList espaces() const;
    QVariantMap fieldErrors() const { return m_fieldErrors; }
    QVariantList lineErrors() const { return m_lineErrors; }
    bool busy() const { return m_busy; }

    // The form's starting point, for a stored or a new quote.
    void startFrom(const Devis &base, bool editing);
    const Devis &base() const { return m_base; }

    // A field typed again no longer shows the message of the last save.
    Q_INVOKABLE void effacerErreur(const QString &key);
    // The same for a line's "q" or "p"; index -1 clears every line's.
    Q_INVOKABLE void effacerErreurLigne(int index, const QString &key);
    Q_INVOKABLE void choisirEspace(const QString &id, const QString &nom);
    Q_INVOKABLE void setStart(const QDateTime &day, int hour, int minute);
    Q_INVOKABLE void setEnd(const QDateTime &day, int hour, int minute);
    // The live total of the lines on screen ([{d, q, p}]), in FCFA.
    Q_INVOKABLE QString total(const QVariantList &lines) const;
    // Reads the catalogue, then `optionsReady` ([{id, nom, detail, icone, prix}]).
    Q_INVOKABLE void chargerOptions();
    // Checks the fields and lines; when they read, stores the quote and
    // then emits `saved` with its id.
    Q_INVOKABLE void save(const QVariantMap &fields, const QVariantList &lines);

    // What the save would store, or the errors that stop it (fieldErrors,
    // lineErrors, or `message` for a snack). Exposed for tests.
    struct Lecture {
        std::optional<Devis> devis;
        QVariantMap fieldErrors;
        QVariantList lineErrors;
        QString message;
    };
    Lecture lire(const QVariantMap &fields, const QVariantList &lines) const;

  signals:
    void changed();
    void saved(const QString &id);
    // The starting texts are there to fill the fields with (initial,
    // initialLines): once for a new quote, when the stored one is read.
    void loaded();
    void optionsReady(const QVariantList &options);

  private:
    void reset(const Devis &base, bool editing);
    Devis m_base;
    bool m_editing = false;
    bool m_ready = false;
    QVariantMap m_prefill;
    QVariantMap m_initial;
    QVariantList m_initialLines;
    QString m_type;
    std::optional<QString> m_espaceId;
    std::optional<QString> m_espaceNom;
    std::optional<QDateTime> m_start;
    std::optional<QDateTime> m_end;
    QVariantMap m_fieldErrors;
    QVariantList m_lineErrors;
    bool m_busy = false;
    QPointer<ProviderWatch> m_espaces;
};

// The add-on option catalogue screen.
class APP_EXPORT OptionsCatalogueModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // "" for every category, else a category's name.
    Q_PROPERTY(QString categorie READ categorie WRITE setCategorie NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    // {catalogue, marge, taux}, over every option.
    Q_PROPERTY(QVariantMap resume READ resume NOTIFY changed)
    Q_PROPERTY(QVariantList categories READ categories CONSTANT)
  public:
    explicit OptionsCatalogueModel(QObject *parent = nullptr);
    bool loading() const;
    QString error() const;
    QString categorie() const { return m_categorie; }
    void setCategorie(const QString &categorie);
    QVariantList cards() const { return m_cards; }
    QVariantMap resume() const { return m_resume; }
    QVariantList categories() const;

    // The form's starting texts for an option ({nom, categorie, prix, cout}),
    // or empty ones for a new option.
    Q_INVOKABLE QVariantMap formulaire(const QString &id) const;
    // The messages under the price and cost fields; empty when they read.
    Q_INVOKABLE QVariantMap erreurs(const QString &prix, const QString &cout) const;
    // Stores the option when its name and price read (price above 0);
    // returns false and says why otherwise.
    Q_INVOKABLE bool enregistrer(const QString &id, const QString &nom, const QString &categorie,
                                 const QString &prix, const QString &cout);
    Q_INVOKABLE void supprimer(const QString &id);
    // Copies the option into register "default" (or updates the product it
    // made there). A product of the same name the option did not make is
    // left alone and asked about through homonymeAuPos; the answer comes
    // back as remplacerAuPos or ajouterAutreAuPos (or nothing: cancelled).
    Q_INVOKABLE void ajouterAuPos(const QString &id);
    // That product, by its id, takes the option's values.
    Q_INVOKABLE void remplacerAuPos(const QString &id, const QString &produitId);
    // The option gets a product of its own beside it.
    Q_INVOKABLE void ajouterAutreAuPos(const QString &id);

  signals:
    void changed();
    // The register holds `produitId`, of the option's name, which the option
    // did not make: `question` says which, for the user to choose.
    void homonymeAuPos(const QString &optionId, const QString &produitId, const QString &question);

  private:
    void derive();
    QList<OptionAdditionnelle> all() const;
    QPointer<ProviderWatch> m_watch;
    QString m_categorie;
    QVariantList m_cards;
    QVariantMap m_resume;
};
