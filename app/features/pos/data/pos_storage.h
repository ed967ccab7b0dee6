#pragma once

#include <QDate>
#include <QList>
#include <functional>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/storage/device_record_list.h"
#include "pos_records.h"

// The point of sale's lists on the device, each kept one record per row
// under its logical key ("pos_caisses", "pos_serveurs", "pos_clients",
// "pos_ventes_<register id>", "pos_tables"). Loaders return the list in
// stored order and throw FormatError when one record cannot be read.
//
// The writers that run while the point of sale works (a sale recorded, its
// receipt sent, its cancellation, its push mark, one register, waiter, table
// or customer changed) each change only their own record, in one small
// commit whatever the length of the list, so no writer undoes another's
// change. The whole-list savers remain for screens that really replace a
// list; they are one commit too, but rewrite every row.

// Registers. A device that never stored any gets the default register,
// stored at once; a list emptied on purpose stays empty.
APP_EXPORT QCoro::Task<QList<Caisse>> loadCaisses();
// The same in the space of `compte`, for work that belongs to that account.
APP_EXPORT QCoro::Task<QList<Caisse>> loadCaissesDe(QString compte);
APP_EXPORT QCoro::Task<void> saveCaisses(QList<Caisse> caisses);
APP_EXPORT QCoro::Task<void> enregistrerCaisse(Caisse caisse);
// Refused (a French std::runtime_error) while the register still holds sales
// that wait for the push to finance, so none is lost with it. `avant`, when
// given, is run right before the commit, with no wait in between, and
// refuses by throwing: what it checks cannot change before the register goes.
APP_EXPORT QCoro::Task<void> supprimerCaisse(QString caisseId, std::function<void()> avant = {});
// Whether the register is one of `compte`'s registers (a device that never
// stored its list has the default one, stored by this read).
APP_EXPORT QCoro::Task<bool> caisseListee(QString compte, QString caisseId);
// The registers of `compte` whose sales are stored on the device, listed or
// no longer: "pos_ventes_<id>" lists holding a sale, and the default
// register while an older version's sales wait to be taken over by it.
APP_EXPORT QCoro::Task<QStringList> caissesAvecVentes(QString compte);

// Waiters. A waiter still stored with a clear PIN is stored again hashed.
APP_EXPORT QCoro::Task<QList<Serveur>> loadServeurs();
APP_EXPORT QCoro::Task<void> saveServeurs(QList<Serveur> serveurs);
APP_EXPORT QCoro::Task<void> enregistrerServeur(Serveur serveur);
APP_EXPORT QCoro::Task<void> supprimerServeur(QString serveurId);

// Remembered customers, the most recent first.
APP_EXPORT QCoro::Task<QList<PosClient>> loadClients();
APP_EXPORT QCoro::Task<void> saveClients(QList<PosClient> clients);
APP_EXPORT QCoro::Task<void> upsertClient(QString nom, QString tel);

// Sales of one register, in the order they were recorded. The default
// register first takes over the sales older versions kept under "pos_ventes".
APP_EXPORT QCoro::Task<QList<Vente>> loadVentesCaisse(QString caisseId);
// The register's sales recorded on one local day, in stored order, read
// without the rest of the list.
APP_EXPORT QCoro::Task<QList<Vente>> loadVentesCaisseDuJour(QString caisseId, QDate jour);
// The register's sales recorded in [debut, fin), read without the rest of
// the list (cancelled ones included): in stored order within each day or
// longer slice of the period, the slices in time order.
APP_EXPORT QCoro::Task<QList<Vente>> loadVentesCaisseEntre(QString caisseId, QDateTime debut, QDateTime fin);
// The same sales' figures only, for a report (see VenteChiffres).
APP_EXPORT QCoro::Task<QList<VenteChiffres>> loadChiffresCaisseEntre(QString caisseId, QDateTime debut,
                                                                     QDateTime fin);
APP_EXPORT QCoro::Task<void> saveVentesCaisse(QString caisseId, QList<Vente> ventes);

// The store keeps beside each sale its state for the push to finance, so
// the counts and the push find what they need without reading the
// register's history. A sale whose state cannot be told (it does not read)
// fails these as it fails the loaders, with the list's FormatError.
//
// The sales of `compte`'s register that wait for the push (new, cancelled
// after their push, or cancelled after a post whose answer never came), in
// stored order.
APP_EXPORT QCoro::Task<QList<Vente>> loadVentesEnAttente(QString compte, QString caisseId);
// How many of the register's sales wait for the push.
APP_EXPORT QCoro::Task<int> compterVentesEnAttente(QString caisseId);
// How many of the register's sales of one local day were not cancelled.
APP_EXPORT QCoro::Task<int> compterVentesValidesDuJour(QString caisseId, QDate jour);
// The number and the sum of the totals of the register's sales not
// cancelled recorded in [debut, fin), summed by the store.
struct APP_EXPORT VentesValides {
    int nombre = 0;
    double total = 0;
};
APP_EXPORT QCoro::Task<VentesValides> totaliserVentesValides(QString caisseId, QDateTime debut,
                                                             QDateTime fin);
// The sum of the totals of the sales of every register linked to the
// reservation, cancelled ones left out (they are no takings), summed by the
// store without reading the history.
APP_EXPORT QCoro::Task<double> totaliserVentesReservation(QString reservationId);
// Whether the register holds any sale at all.
APP_EXPORT QCoro::Task<bool> caisseAVentes(QString caisseId);
// The push's mark on one sale of `compte`: its transaction, or its
// reversal, is in the ledger. No figure of the day changes with it, so it
// raises no sales event; the push refreshes its own count when it ends.
APP_EXPORT QCoro::Task<bool> marquerPoussee(QString compte, QString caisseId, QString venteId,
                                            bool contrepassation);
// The same for a sale the user had sent again after a refusal: its
// correction and its count of tries go with the mark.
APP_EXPORT QCoro::Task<bool> marquerPousseeApresRefus(QString compte, QString caisseId, QString venteId,
                                                      bool contrepassation);
// The sales of `compte` whose post the back end refused, on every register
// (the default one included), each with its register as `caisseId`. Reads
// only: no register is made and no older list adopted.
APP_EXPORT QCoro::Task<QList<Vente>> ventesRefusees(QString compte);
// The back end refused the post of one sale of `compte` for good: the
// refusal is kept on the sale, which the push then passes by. A sales
// event, since the refused writes are shown.
APP_EXPORT QCoro::Task<bool> marquerRefusee(QString compte, QString caisseId, QString venteId,
                                            Vente::RefusPoussee refus);
// A refused sale sent again by the user: its refusal lifted, its try
// counted (its next post goes under a key of its own), `corps` posted in
// place of what the sale makes when given.
APP_EXPORT QCoro::Task<bool> reprendreVenteRefusee(QString compte, QString caisseId, QString venteId,
                                                   int essai, std::optional<QJsonObject> corps);
// The user gave up a refused sale's post: marked pushed (and its reversal,
// when it was the one refused or the sale is cancelled), never posted.
APP_EXPORT QCoro::Task<bool> abandonnerVenteRefusee(QString compte, QString caisseId, QString venteId,
                                                    bool contrepassation, bool annule);
// The push's mark, in one commit, on sales of `compte` it is about to post:
// from then on the ledger may hold them, so one cancelled before it is
// marked pushed still waits (it is posted again, then reversed). Raises no
// sales event either.
APP_EXPORT QCoro::Task<void> marquerTentees(QString compte, QString caisseId, QStringList venteIds);
// Marks every sale of `compte`'s register that is not fully pushed as
// pushed (and, cancelled, as reversed), in one commit: the sales stored
// before the push existed, once per device.
APP_EXPORT QCoro::Task<void> marquerHistoriquePousse(QString compte, QString caisseId);
// The same for the waiting sales of the register that carry no push mark at
// all, stored before the push existed: for a register no longer listed,
// whose list the one-time setting aside never walked. Sales stored since
// (every one carries its mark) are left to the push.
APP_EXPORT QCoro::Task<void> marquerAnterieuresPoussees(QString compte, QString caisseId);
// Records one completed sale at the end of its register's list.
APP_EXPORT QCoro::Task<void> ajouterVente(QString caisseId, Vente vente);
// The same in a batch that stores the sale with what goes with it (its
// order emptied, its stock change queued): the batch applies only while
// the register is listed and holds no sale with that id, so no sale is
// stored twice, nor on a register deleted meanwhile, whose sales nothing
// would count.
APP_EXPORT void ajouterVenteAuLot(DeviceRecordList::Batch &lot, const Vente &vente);
// Once such a batch is committed: what follows the sales reads them again.
APP_EXPORT void ventesModifiees();
// Sets only the keys `changes` names on one stored sale; answers false when
// the register holds no sale with that id.
APP_EXPORT QCoro::Task<bool> modifierVente(QString caisseId, QString venteId, Vente::Changes changes);
APP_EXPORT QCoro::Task<bool> marquerRecuEnvoye(QString caisseId, QString venteId);
// Adds a sale's cancellation to a batch that commits it with other changes
// (the return of its stock to the queue), so both are stored or neither.
APP_EXPORT void annulerVenteAuLot(DeviceRecordList::Batch &lot, const QString &caisseId,
                                  const QString &venteId, MotifAnnulation motif, const QDateTime &quand);
APP_EXPORT QCoro::Task<bool> annulerVente(QString caisseId, QString venteId, MotifAnnulation motif,
                                          QDateTime quand);

// The table plan; twelve free tables, not stored, until it is first saved.
APP_EXPORT QCoro::Task<QList<TableResto>> loadTables();
APP_EXPORT QCoro::Task<void> saveTables(QList<TableResto> tables);
APP_EXPORT QCoro::Task<void> enregistrerTable(TableResto table);

// The registers whose sales count: "default" first, then the stored ones.
APP_EXPORT QCoro::Task<QStringList> caisseIdsWithDefault();
