#pragma once

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/providers/provider_container.h"
#include "core/storage/device_record_list.h"
#include "devis_record.h"
#include "option_record.h"

// Where quotes and add-on options live: the signed-in account's own lists
// on this device, "devis_list" and "options_additionnelles", one record per
// row. Saving one quote or option is one row written in one durable
// commit, so two changes made close together (two windows, a signature
// arriving while the form saves) never undo one another, and a long list
// is read away from the UI thread.
class APP_EXPORT DevisStore {
  public:
    static inline const QString kDevisKey = QStringLiteral("devis_list");
    static inline const QString kOptionsKey = QStringLiteral("options_additionnelles");
    // Set with the first change of the catalogue: from then on an empty
    // list stays empty instead of showing the four starting options again.
    static inline const QString kOptionsInitialiseesKey =
        QStringLiteral("options_additionnelles_initialisees");

    // Newest first. A stored quote that cannot be read is left out, and
    // stays stored as it is: it never hides the others.
    static QCoro::Task<QList<Devis>> loadDevis(QString account);
    // The stored quote with this id, if any.
    static QCoro::Task<std::optional<Devis>> devis(QString account, QString id);
    // Saves what the form edits. A new quote is stored whole; for a stored
    // one only the keys the form owns are set, so a status, a signature or
    // a conversion recorded meanwhile stays, and with `ouvert` (the quote as
    // the form opened on it) only those the form changed, so a save of the
    // same quote made meanwhile stays too. A signature given to other
    // terms goes (Devis::enregistreSur). Returns the quote as stored.
    static QCoro::Task<Devis> enregistrerFormulaire(QString account, Devis edite,
                                                    std::optional<Devis> ouvert = std::nullopt);
    // Sets these keys of the stored quote, keeping every other one; throws
    // std::runtime_error "Devis introuvable" when it is no longer stored.
    static QCoro::Task<void> changer(QString account, QString id, QJsonObject keys);
    static QCoro::Task<void> supprimer(QString account, QString id);

    // In order of creation; the starting four while the catalogue was never
    // changed. One that cannot be read is left out, as a quote is.
    static QCoro::Task<QList<OptionAdditionnelle>> loadOptions(QString account);
    // Replaces the option with its id in place, or adds it at the end.
    static QCoro::Task<void> enregistrerOption(QString account, OptionAdditionnelle option);
    static QCoro::Task<void> supprimerOption(QString account, QString id);
};

// The account's quotes (QList<Devis>, newest first) and options
// (QList<OptionAdditionnelle>); read again when the account changes, and
// invalidated by every change made through the screens.
APP_EXPORT extern const ProviderDef devisProvider;
APP_EXPORT extern const ProviderDef optionsProvider;
