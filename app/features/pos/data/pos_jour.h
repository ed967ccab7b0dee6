#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/providers/provider_container.h"
#include "pos_records.h"

// Today's figures of the point of sale over every register of the device:
// the home's day card and the day dashboard with its WhatsApp report. The
// computations are plain functions of what the registers hold; the loaders
// read the device (and, for stock, the catalogue) and hand it to them.

// One register as the day's figures need it.
struct APP_EXPORT CaisseDuJour {
    Caisse caisse;
    QList<Vente> ventes;   // any day: the computations keep today's
    QList<Produit> produits; // only the dashboard's stock section reads them
};

// The home's card: the valid sales of the day and their revenue.
struct APP_EXPORT ResumeJour {
    double chiffreAffaires = 0;
    int nombreVentes = 0;
    double panierMoyen() const { return nombreVentes > 0 ? chiffreAffaires / nombreVentes : 0; }
};

// The day dashboard's figures. Registers are told apart by id: two of the
// same name keep a row each, and each row counts only its own sales.
struct APP_EXPORT PosDashData {
    struct ParCaisse {
        QString caisseId;
        QString nom;
        double chiffreAffaires = 0;
    };
    struct TopProduit {
        QString nom;
        int quantite = 0;
    };
    struct StockBas {
        QString caisseNom;
        Produit produit;
    };

    double total = 0;
    QList<ParCaisse> parCaisse;                 // every register, in stored order
    QList<TopProduit> topProduits;              // at most five, most sold first
    QList<StockBas> stockBas;                   // registers, then products, in order
    int tickets = 0;
    QList<QPair<ModePaiement, double>> parMode; // in the order the modes were first met
    int nbValides = 0;
    int nbAnnulees = 0;
};

// A sale belongs to the local day it was recorded on.
APP_EXPORT bool venteDuJour(const Vente &vente, const QDate &jour);

APP_EXPORT ResumeJour resumeJour(const QList<CaisseDuJour> &caisses, const QDate &jour);
APP_EXPORT PosDashData posDashData(const QList<CaisseDuJour> &caisses, const QDate &jour);

// The text sent over WhatsApp: the dashboard's figures, dated `jour`.
APP_EXPORT QString rapportWhatsApp(const PosDashData &data, const QDate &jour);

// Below this stock a counted product is listed as critical.
inline constexpr int kStockCritique = 10;
inline constexpr int kTopProduits = 5;

// The providers of the point-of-sale home and of the day dashboard:
// - caissesProvider: the registers, each a map of its stored form;
// - serveursProvider: the waiters as {id, nom} (their PINs stay in C++);
// - resumeJourProvider: the day card, a map (recomputed when sales or the
//   registers change, and when a new day starts);
// - posDashProvider: a PosDashData, computed afresh at each opening.
APP_EXPORT extern const ProviderDef caissesProvider;
APP_EXPORT extern const ProviderDef serveursProvider;
APP_EXPORT extern const ProviderDef resumeJourProvider;
APP_EXPORT extern const ProviderDef posDashProvider;

// What QML shows of a day card and of the dashboard's figures.
APP_EXPORT QVariantMap resumeJourView(const ResumeJour &resume);
APP_EXPORT QVariantMap posDashView(const PosDashData &data, const QDate &jour);

Q_DECLARE_METATYPE(PosDashData)
