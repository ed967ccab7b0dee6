#pragma once

#include <QJsonObject>
#include <QList>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/providers/provider_container.h"
#include "pos_records.h"

// Each register's product catalogue, kept by the back end under
// "/vovad/pos/produits", with the last list received cached on the device
// under "pos_produits_<register id>" for when the back end cannot be reached.
// Products that only the device knows (an older version's catalogue, or
// products saved here, kept under "pos_attente_produits_<register id>") are
// sent before the next read, only those the back end lacks, in batches it
// takes. Until the back end has taken them they stay on the device; a
// refusal is said once a run and the back end's list is read all the same.

// The register's catalogue: the back end's when it answers, else the device's.
// Fails only when the device's own copy cannot be read.
APP_EXPORT QCoro::Task<QList<Produit>> loadProduitsCaisse(QString caisseId);
// Stores the list as register "default"'s catalogue on the device; what the
// back end's last list lacks is sent by the next load.
APP_EXPORT QCoro::Task<void> saveProduitsCaisse(QList<Produit> produits);
// `idempotencyKey`: the same for a creation sent again after a lost answer.
// `compte`, when named: sent with that account's token alone.
APP_EXPORT QCoro::Task<Produit> createProduitBackend(QString caisseId, Produit produit,
                                                     QString idempotencyKey = {}, QString compte = {});
// `changes` as the caller gives them; an empty text goes as null.
APP_EXPORT QCoro::Task<Produit> updateProduitBackend(QString produitId, QJsonObject changes,
                                                     QString compte = {});
APP_EXPORT QCoro::Task<void> deleteProduitBackend(QString produitId);
// Adds `quantite` to the product's stock as the back end holds it now (a
// stock not counted starts at `quantite`): a sale recorded since the list
// was read is kept, where writing "stock shown + quantity" would undo it.
APP_EXPORT QCoro::Task<Produit> reapprovisionnerProduitBackend(QString produitId, int quantite);

// A product's name as the back end compares the names of a register (one it
// has is skipped by an import): trimmed, ASCII letters in either case.
APP_EXPORT QString cleNomProduit(const QString &nom);

// The four products a brand-new default register starts with.
APP_EXPORT QList<Produit> defaultProduits();

// A register's catalogue as `loadProduitsCaisse` gives it, keyed by the
// register's id: a list of products, each as its JSON map. Screens that
// change the catalogue invalidate their register's entry afterwards.
APP_EXPORT extern const ProviderDef produitsCaisseProvider;
APP_EXPORT QList<Produit> produitsOfValue(const QVariant &value);
