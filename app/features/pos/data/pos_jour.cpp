/*
 * Turns stored registers and sales into the day's figures, then into maps for the screens and a
 * text report. The provider functions do the reading: registers first, then each one's sales,
 * gathered as plain values. resumeJour and posDashData compute on those values without reading
 * storage, and the view and report functions format what they return. The summary declares that it
 * depends on the day, on sale events and on the register list; the dashboard declares no such
 * dependency and counts on being invalidated.
 */
#include "pos_jour.h"

#include <algorithm>

#include "core/theme/formats.h"
#include "core/time/app_clock.h"
#include "core/time/day_watcher.h"
#include "pos_catalogue.h"
#include "pos_sales_events.h"
#include "pos_storage.h"

namespace {
// The day is tested again although lireJournee asks for one day only, so that posDashData is right
// for whatever list it is given.
QList<Vente> duJour(const QList<Vente> &ventes, const QDate &jour) {
    QList<Vente> kept;
    for (const Vente &vente : ventes)
        if (venteDuJour(vente, jour))
            kept.append(vente);
    return kept;
}

// A linear list rather than a map keeps the keys in the order they were first met, which is the
// order the screen and the report show. Cash 10, card 5, cash 3 gives cash 13, then card 5.
template <typename Key> void ajouter(QList<QPair<Key, double>> &sums, const Key &key, double amount) {
    for (QPair<Key, double> &sum : sums)
        if (sum.first == key) {
            sum.second += amount;
            return;
        }
    sums.append({key, amount});
}

void compterPaiements(PosDashData &data, const Vente &vente) {
    // A mixed sale is counted by its parts and not also by its total, which would count the money
    // twice: 50 paid as 30 and 20 adds 30 to one mode and 20 to the other.
    if (vente.paiementsMixtes.isEmpty()) {
        ajouter(data.parMode, vente.modePaiement, vente.total);
        return;
    }
    for (const PaiementLigne &part : vente.paiementsMixtes)
        ajouter(data.parMode, part.mode, part.montant);
}

void compterLignes(PosDashData &data, QList<PosDashData::TopProduit> &parProduit, const Vente &vente) {
    for (const LigneVente &ligne : vente.lignes) {
        // Products are matched by name, so the same name sold on two registers makes a single
        // entry.
        auto it = std::find_if(parProduit.begin(), parProduit.end(),
                               [&ligne](const PosDashData::TopProduit &p) { return p.nom == ligne.nomProduit; });
        if (it == parProduit.end())
            parProduit.append({ligne.nomProduit, ligne.quantite});
        else
            it->quantite += ligne.quantite;
        // Tickets have their own count but stay in the product ranking as well.
        if (ligne.categorie == CategorieProduit::ticket)
            data.tickets += ligne.quantite;
    }
}

// Equal quantities keep the order their names were first met in.
QList<PosDashData::TopProduit> classer(QList<PosDashData::TopProduit> parProduit) {
    std::stable_sort(parProduit.begin(), parProduit.end(),
                     [](const PosDashData::TopProduit &a, const PosDashData::TopProduit &b) {
                         return a.quantite > b.quantite;
                     });
    // A list shorter than the limit comes back whole.
    return parProduit.mid(0, kTopProduits);
}

void relever(PosDashData &data, const CaisseDuJour &caisse) {
    // A product without a stock figure is left out, and one exactly at the threshold is not yet
    // low. Each entry kept here therefore has a stock, which stockTexte and posDashView rely on
    // when they dereference it.
    for (const Produit &produit : caisse.produits)
        if (produit.stock && *produit.stock < kStockCritique)
            data.stockBas.append({caisse.caisse.nom, produit});
}

// The stock must be present. Zero and negative figures both give the caller's own word for sold
// out.
QString stockTexte(const Produit &produit, const QString &rupture) {
    return *produit.stock > 0 ? QStringLiteral("Stock: ") + QString::number(*produit.stock) : rupture;
}

QString dateLongue(const QDate &jour, const QString &pattern) {
    // Noon exists on each day, whereas midnight can be skipped where the clocks change at that
    // hour.
    return Formats::formatDate(QDateTime(jour, QTime(12, 0)), pattern);
}

QVariantMap caisseMap(const Caisse &caisse) {
    return caisse.toJson().toVariantMap();
}

// Built outside the coroutines: GCC 12 mishandles initializer lists in them.
QVariantMap serveurMap(const Serveur &serveur) {
    // Just the id and the name are passed on, so the list given to the screens carries neither PIN
    // nor manager flag.
    return {{"id", serveur.id}, {"nom", serveur.nom}};
}

CaisseDuJour journeeDe(const Caisse &caisse, const QList<Vente> &ventes) {
    CaisseDuJour jour;
    jour.caisse = caisse;
    jour.ventes = ventes;
    return jour;
}

QCoro::Task<QVariant> lireCaisses(ProviderRef &) {
    const QList<Caisse> caisses = co_await loadCaisses();
    QVariantList maps;
    for (const Caisse &caisse : caisses)
        maps.append(caisseMap(caisse));
    co_return maps;
}

QCoro::Task<QVariant> lireServeurs(ProviderRef &) {
    const QList<Serveur> serveurs = co_await loadServeurs();
    QVariantList maps;
    for (const Serveur &serveur : serveurs)
        maps.append(serveurMap(serveur));
    co_return maps;
}

// Only today's sales are read, through the day's range of each list.
QCoro::Task<QList<CaisseDuJour>> lireJournee(QDate jour, bool avecProduits) {
    QList<CaisseDuJour> journee;
    const QList<Caisse> caisses = co_await loadCaisses();
    for (const Caisse &caisse : caisses) {
        // The reads are awaited in turn, so the result follows the order of the registers, and so
        // do the dashboard's rows.
        const QList<Vente> ventes = co_await loadVentesCaisseDuJour(caisse.id, jour);
        journee.append(journeeDe(caisse, ventes));
    }
    // One catalogue read after the other: the back end is asked once per register.
    if (avecProduits)
        for (CaisseDuJour &caisse : journee)
            caisse.produits = co_await loadProduitsCaisse(caisse.caisse.id);
    co_return journee;
}

QCoro::Task<QVariant> calculerResume(ProviderRef &ref) {
    // Both sources are listened to before the first wait, so that a sale made or a day ended
    // during the reads has a listener.
    ref.listen(ref.container()->notifier<DayWatcher>(), &DayWatcher::changed);
    ref.listen(&PosSalesEvents::instance(), &PosSalesEvents::changed);
    // A register added or removed changes which sales count.
    co_await ref.watch(caissesProvider);
    // The day is fixed once, after the wait for the registers, and used both to read and to sum.
    // Asking the clock twice could straddle midnight and filter out the sales just read.
    const QDate jour = AppClock::now().date();
    co_return resumeJourView(resumeJour(co_await lireJournee(jour, false), jour));
}

QCoro::Task<QVariant> calculerDash(ProviderRef &) {
    const QDate jour = AppClock::now().date();
    // The figures stay a typed value instead of becoming a map, because the dashboard model draws
    // both its view and its report from them.
    co_return QVariant::fromValue(posDashData(co_await lireJournee(jour, true), jour));
}
} // namespace

// PosHomeModel::lancer keeps the address of one of these definitions across a wait, which holds
// because they live as long as the program.
const ProviderDef caissesProvider(QStringLiteral("caissesProvider"), lireCaisses);
const ProviderDef serveursProvider(QStringLiteral("serveursProvider"), lireServeurs);
const ProviderDef resumeJourProvider(QStringLiteral("resumeJourProvider"), calculerResume);
const ProviderDef posDashProvider(QStringLiteral("posDashProvider"), calculerDash);

bool venteDuJour(const Vente &vente, const QDate &jour) {
    // The validity test matters because two invalid dates compare equal in Qt: a sale without a
    // usable date would otherwise match an invalid day.
    return vente.createdAt.isValid() && vente.createdAt.date() == jour;
}

ResumeJour resumeJour(const QList<CaisseDuJour> &caisses, const QDate &jour) {
    ResumeJour resume;
    for (const CaisseDuJour &caisse : caisses)
        for (const Vente &vente : caisse.ventes)
            if (!vente.annule && venteDuJour(vente, jour)) {
                resume.chiffreAffaires += vente.total;
                ++resume.nombreVentes;
            }
    return resume;
}

PosDashData posDashData(const QList<CaisseDuJour> &caisses, const QDate &jour) {
    PosDashData data;
    // Kept outside the result and shared by the registers, since the ranking can only be cut once
    // the last of them has been counted.
    QList<PosDashData::TopProduit> parProduit;
    for (const CaisseDuJour &caisse : caisses) {
        // The row is appended even when nothing was sold, so an idle register appears with 0.
        PosDashData::ParCaisse ligne{caisse.caisse.id, caisse.caisse.nom, 0};
        for (const Vente &vente : duJour(caisse.ventes, jour)) {
            // A cancelled sale is counted as such and then skipped before it can reach revenue,
            // payments, products or tickets.
            if (vente.annule) {
                ++data.nbAnnulees;
                continue;
            }
            ligne.chiffreAffaires += vente.total;
            ++data.nbValides;
            compterPaiements(data, vente);
            compterLignes(data, parProduit, vente);
        }
        // The total is built from the registers' rows, so the two cannot disagree.
        data.total += ligne.chiffreAffaires;
        data.parCaisse.append(ligne);
    }
    data.topProduits = classer(parProduit);
    for (const CaisseDuJour &caisse : caisses)
        relever(data, caisse);
    return data;
}

QString rapportWhatsApp(const PosDashData &data, const QDate &jour) {
    QStringList lignes;
    // Asterisks and underscores are WhatsApp's marks for bold and italic. An empty string in the
    // list becomes a blank line when the lines are joined.
    lignes << QStringLiteral("*📊 Rapport POS — ") + dateLongue(jour, QStringLiteral("EEEE d MMMM yyyy")) + u'*'
           << QString() << QStringLiteral("*CA Total : ") + Formats::money(data.total) + u'*';
    QString transactions = QStringLiteral("Transactions : ") + QString::number(data.nbValides);
    if (data.nbAnnulees > 0)
        transactions += QStringLiteral(" (+%1 annulée(s))").arg(data.nbAnnulees);
    lignes << transactions;
    if (data.tickets > 0)
        lignes << QStringLiteral("🎫 Tickets vendus : ") + QString::number(data.tickets);
    // With a single register the section would only repeat the total.
    if (data.parCaisse.size() > 1) {
        lignes << QString() << QStringLiteral("*Par caisse :*");
        for (const PosDashData::ParCaisse &caisse : data.parCaisse)
            lignes << QStringLiteral("  • ") + caisse.nom + QStringLiteral(" : ") + Formats::money(caisse.chiffreAffaires);
    }
    // Checked ahead of the loop so that the heading is not printed over an empty section when no
    // mode has a positive sum.
    const bool modes = std::any_of(data.parMode.begin(), data.parMode.end(), [](const auto &m) { return m.second > 0; });
    if (modes) {
        lignes << QString() << QStringLiteral("*Par mode de paiement :*");
        for (const auto &[mode, montant] : data.parMode)
            if (montant > 0)
                lignes << QStringLiteral("  • ") + labelOf(modePaiementLabels(), mode) + QStringLiteral(" : ") +
                              Formats::money(montant);
    }
    if (!data.topProduits.isEmpty()) {
        lignes << QString() << QStringLiteral("*Top ventes :*");
        for (qsizetype i = 0; i < data.topProduits.size(); ++i)
            lignes << QStringLiteral("  ") + QString::number(i + 1) + QStringLiteral(". ") + data.topProduits.at(i).nom +
                          QStringLiteral(" ×") + QString::number(data.topProduits.at(i).quantite);
    }
    if (!data.stockBas.isEmpty()) {
        lignes << QString() << QStringLiteral("⚠\uFE0F *Stock critique :*");
        for (const PosDashData::StockBas &bas : data.stockBas)
            lignes << QStringLiteral("  • ") + bas.produit.nom + QStringLiteral(" — ") +
                          stockTexte(bas.produit, QStringLiteral("RUPTURE"));
    }
    lignes << QString() << QStringLiteral("_Zelka Vovad_");
    return lignes.join(u'\n');
}

QVariantMap resumeJourView(const ResumeJour &resume) {
    // The caption turns plural from 2, as French does: both 0 and 1 read "Vente".
    return {{"chiffreAffaires", Formats::money(resume.chiffreAffaires)},
            {"nombre", resume.nombreVentes},
            {"nombreTexte", QString::number(resume.nombreVentes)},
            {"legende", resume.nombreVentes > 1 ? QStringLiteral("Ventes") : QStringLiteral("Vente")},
            {"panierMoyen", Formats::money(resume.panierMoyen())}};
}

QVariantMap posDashView(const PosDashData &data, const QDate &jour) {
    QVariantList modes;
    for (const auto &[mode, montant] : data.parMode)
        if (montant > 0)
            modes.append(QVariantMap{{"label", labelOf(modePaiementLabels(), mode)}, {"montant", Formats::money(montant)}});
    QVariantList caisses;
    for (const PosDashData::ParCaisse &caisse : data.parCaisse)
        caisses.append(QVariantMap{{"id", caisse.caisseId},
                                   {"nom", caisse.nom},
                                   {"montant", Formats::money(caisse.chiffreAffaires)},
                                   {"actif", caisse.chiffreAffaires > 0}});
    QVariantList top;
    // The list is sorted, so its first quantity is the largest and each share is relative to it:
    // 8, 4 and 2 give 1, 0.5 and 0.25. The test on premier below avoids a division by zero.
    const int premier = data.topProduits.isEmpty() ? 0 : data.topProduits.first().quantite;
    for (const PosDashData::TopProduit &produit : data.topProduits)
        top.append(QVariantMap{{"nom", produit.nom},
                               {"quantite", QStringLiteral("×") + QString::number(produit.quantite)},
                               {"part", premier > 0 ? double(produit.quantite) / premier : 0.0}});
    QVariantList stock;
    // The flag and the badge use the same limit, so an entry flagged as sold out also reads
    // "Rupture".
    for (const PosDashData::StockBas &bas : data.stockBas)
        stock.append(QVariantMap{{"nom", bas.produit.nom},
                                 {"caisse", bas.caisseNom},
                                 {"badge", stockTexte(bas.produit, QStringLiteral("Rupture"))},
                                 {"rupture", *bas.produit.stock <= 0}});
    // Counts of zero become empty strings instead of "0 ticket(s)", so a screen can tell from the
    // text alone that there is nothing to show.
    return {{"date", dateLongue(jour, QStringLiteral("EEEE d MMMM"))},
            {"total", Formats::money(data.total)},
            {"tickets", data.tickets > 0 ? QStringLiteral("🎫 %1 ticket(s) vendus").arg(data.tickets) : QString()},
            {"valides", data.nbValides > 0 ? QStringLiteral("%1 transaction(s) valides").arg(data.nbValides) : QString()},
            {"annulees", data.nbAnnulees > 0 ? QStringLiteral("%1 annulée(s)").arg(data.nbAnnulees) : QString()},
            {"modes", modes},
            {"caisses", caisses},
            {"top", top},
            {"stock", stock}};
}
