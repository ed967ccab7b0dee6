/*
 * Runs every JSON object drawn from one input through a family of the app's readers, then builds
 * from what was read the maps, texts and totals that follow. One FuzzOutcome is passed by
 * reference through each run: readings that succeed raise `accepted`, and the first broken rule
 * fills `problem`, which later ones leave alone. Records with a fromJson and a toJson go through
 * readBack, while readers of plain maps are judged on the values they show. FormatError counts as
 * a refusal, and any other exception leaves the run. appFuzzTargets pairs each family with the
 * name it is picked by.
 */
#include "app_records_fuzz.h"

#include <QDateTime>
#include <QTimeZone>
#include <cmath>
#include <optional>

#include "core/api/api_exception.h"
#include "core/event_day/event_day_records.h"
#include "core/event_tickets/event_tickets.h"
#include "core/money/money_readers.h"
#include "features/admin/data/admin_rules.h"
#include "features/bilan/data/bilan_data.h"
#include "features/billetterie/data/billetterie_api.h"
#include "features/booking_link/data/booking_link_rules.h"
#include "features/commande_table/data/menu_analytics_model.h"
#include "features/commande_table/data/menu_avis_model.h"
#include "features/commande_table/data/menu_commande.h"
#include "features/commande_table/data/menu_commandes_model.h"
#include "features/commande_table/data/menu_fidelite_model.h"
#include "features/commande_table/data/menu_produit_form.h"
#include "features/commande_table/data/menu_promos_model.h"
#include "features/commande_table/data/menu_retrait_model.h"
#include "features/commande_table/data/menu_tables_model.h"
#include "features/crm/data/prospect.h"
#include "features/devis/data/devis_models.h"
#include "features/devis/data/devis_record.h"
#include "features/devis/data/option_record.h"
#include "features/disputes/data/disputes.h"
#include "features/reservations/data/billeterie_tab.h"
#include "features/reservations/data/event_day_tabs.h"

using namespace FuzzSupport;

namespace {
// A fixed moment, so that answers depending on the date are the same each time an input is
// replayed. It is in local time, as QDateTime takes it when given no zone.
const QDateTime kNow(QDate(2026, 7, 14), QTime(12, 0));

// Both arguments go in through one call to arg: a "%1" or "%2" that the fuzzed detail happens to
// contain is then left as text instead of being replaced in its turn.
QString problemWith(const char *what, const QString &detail) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what), detail);
}

// Reads `object` as a T through its fromJson. A refusal is the reader's
// right; an accepted record must come back the same from its own JSON, which
// a date written past year 9999 or a figure written otherwise than read
// would not.
template <typename T>
std::optional<T> readBack(const char *name, const QJsonObject &object, FuzzOutcome &out) {
    // Held in an optional so that the record outlives the try block and T needs no default
    // constructor.
    std::optional<T> record;
    try {
        record.emplace(T::fromJson(object));
    } catch (const FormatError &) {
        // A refusal leaves `accepted` and `problem` as they were.
        return std::nullopt;
    }
    // Counted before the second reading, so a record that fails to read back is still an accepted
    // one.
    ++out.accepted;
    const QJsonObject written = record->toJson();
    try {
        // The two written forms are compared with each other, not with `object`: a reader may drop
        // a key it does not know or fill in a default, as long as its own JSON is then stable.
        const QJsonObject again = T::fromJson(written).toJson();
        if (again != written && out.problem.isEmpty())
            out.problem = problemWith(name, QStringLiteral("does not read back the same: %1 then %2")
                                                .arg(compact(written), compact(again)));
    } catch (const FormatError &error) {
        if (out.problem.isEmpty())
            out.problem = problemWith(name, QStringLiteral("accepted, but its own JSON is refused (%1): %2")
                                                .arg(QString::fromUtf8(error.what()), compact(written)));
    }
    // Returned even when the round trip went wrong, so the caller still runs the rest of its
    // checks on it.
    return record;
}

// Keeps the first failure only, so the report names the earliest broken rule. `shown` is wrapped
// in a map because a JSON document needs an object or an array at its top: a bare 7 is reported as
// {"shown":7}. The caller builds `shown` whether or not the check holds, so building it must be
// valid in both cases.
void check(FuzzOutcome &out, bool holds, const char *what, const QVariant &shown) {
    if (!holds && out.problem.isEmpty())
        out.problem = problemWith(
            what,
            QString::fromUtf8(
                QJsonDocument::fromVariant(QVariantMap{{"shown", shown}}).toJson(QJsonDocument::Compact)));
}

// ---- menu records

void menuOrder(const QVariantMap &record, FuzzOutcome &out) {
    try {
        const QVariantMap carte = MenuCommandesModel::carte(record);
        ++out.accepted;
        use(carte);
        const QVariantList stored = record.value(QStringLiteral("lignes")).toList();
        const QVariantList shown = carte.value(QStringLiteral("lignes")).toList();
        // Lines shown and lines stored are paired by position, so the check needs carte to keep
        // their order and number. Past the end of `stored`, value(i) is an invalid QVariant and
        // the comparison below is skipped.
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const QVariantMap ligne = shown.at(i).toMap();
            // A missing or unreadable quantity becomes 0 here, which the range check then reports.
            const int quantite = ligne.value(QStringLiteral("quantite")).toInt();
            check(out, quantite >= 1 && quantite <= 1000, "an order line's quantity", ligne);
            // The quantity shown is the one sent, never rounded into another.
            const QVariant sent = stored.value(i).toMap().value(QStringLiteral("quantite"));
            // Compared as doubles, so that a fraction is not lost on the way: 2.5 sent and 2 shown
            // differ, and so would 2.5 and 3. A quantity absent or null has nothing to be compared
            // with.
            if (sent.isValid() && !sent.isNull())
                check(out, sent.toDouble() == double(quantite), "an order line's quantity as sent", ligne);
            check(out, !showsNegative(ligne.value(QStringLiteral("montant")).toString()),
                  "an order line's amount", ligne);
        }
    } catch (const FormatError &) {
    }
    // In a try of its own, so that these readers run even on an order that carte has refused.
    try {
        use(MenuCommande::total(record));
        for (const QVariant &ligne : MenuCommande::lignes(record))
            use(QString::number(MenuCommande::quantite(ligne.toMap())));
    } catch (const FormatError &) {
    }
}

// These readers never refuse: what is not a figure of its range shows as
// a missing one.
void menuFigures(const QVariantMap &record, FuzzOutcome &out) {
    // Raised once for each object, whatever it holds. An order that menuOrder accepted has already
    // counted, so one object can add two.
    ++out.accepted;
    const QVariantMap vue = MenuAnalyticsModel::vueDe(record);
    use(vue);
    check(out, !showsNegative(vue.value(QStringLiteral("nb")).toString()), "the menu's order count", vue);
    check(out, !showsNegative(vue.value(QStringLiteral("panier")).toString()), "the menu's average basket",
          vue);
    for (const QVariant &bar : vue.value(QStringLiteral("heures")).toList()) {
        const QVariantMap heure = bar.toMap();
        const double part = heure.value(QStringLiteral("part")).toDouble();
        // Written as bounds to be met, so a NaN `part` fails: every comparison with NaN is false.
        // A missing one reads as 0 and passes.
        check(out, heure.value(QStringLiteral("nb")).toLongLong() >= 0 && part >= 0 && part <= 1,
              "an hour's bar", heure);
    }
    for (const QVariant &best : vue.value(QStringLiteral("bestSellers")).toList())
        check(out, !showsNegative(best.toMap().value(QStringLiteral("qte")).toString()), "a best seller",
              best);
    for (const QVariant &mode : vue.value(QStringLiteral("modes")).toList())
        check(out, !showsNegative(mode.toMap().value(QStringLiteral("detail")).toString()),
              "a mode's figures", mode);

    const QVariantMap avis = MenuAvisModel::vueDe(record);
    use(avis);
    for (const QVariant &un : avis.value(QStringLiteral("avis")).toList()) {
        // 0 is within the range because a review without a readable figure gives 0 from toInt.
        const int etoiles = un.toMap().value(QStringLiteral("etoiles")).toInt();
        check(out, etoiles >= 0 && etoiles <= 5, "a review's stars", un);
    }

    const QVariantMap tuile = MenuPromosModel::tuile(record);
    use(tuile);
    check(out, !showsNegative(tuile.value(QStringLiteral("detail")).toString()), "a promo code's use", tuile);
    QString badge = tuile.value(QStringLiteral("badge")).toString();
    // The leading sign and space belong to the badge, so they are cut before looking for a minus:
    // "− 500" is judged as "500". A badge of two characters or fewer leaves an empty text.
    check(out, !showsNegative(badge.mid(2)), "a promo code's value", tuile); // after its "− "

    // The models are built anew for each record, so no setting of one object carries over into the
    // next. Each must be given the record before its values are read.
    MenuRetraitModel retrait;
    retrait.appliquer(record);
    check(out, !showsNegative(retrait.frais()), "a delivery fee", retrait.frais());
    use(retrait.zones());
    MenuFideliteModel fidelite;
    fidelite.appliquer(record);
    check(out, !showsNegative(fidelite.seuil()), "a loyalty threshold", fidelite.seuil());
    use(fidelite.resume());
    MenuProduitForm produit;
    produit.charger(record);
    for (const QString &field : {produit.prixTexte(), produit.stockTexte(), produit.cautionTexte()})
        check(out, !showsNegative(field), "a product's figure", field);
    use(produit.groupes());
    // Unlike the readers above, these two may refuse. When carte does, confirmation is not tried.
    try {
        use(MenuTablesModel::carte(record));
        use(MenuTablesModel::confirmation(record));
    } catch (const FormatError &) {
    }
}

// ---- money records

// These readers never refuse but the report: what is not a figure of its
// range shows as a missing one.
void moneyRecord(const QVariantMap &record, const QJsonObject &object, FuzzOutcome &out) {
    ++out.accepted;
    // Every key present is read as an amount, a text, a date, a list and a count, whatever its
    // name, so an input reaches these readers without having to guess the names the app uses.
    for (auto it = record.begin(); it != record.end(); ++it) {
        use(QString::number(MoneyRead::amount(record, it.key())));
        use(MoneyRead::text(record, it.key()));
        use(MoneyRead::dateTimeAsWritten(it.value()));
        use(MoneyRead::objects(record, it.key()));
        const qint64 count = AdminRules::count(it.value());
        check(out, count >= 0, "an administrator's count", it.value());
        use(QString::number(AdminRules::amount(it.value())));
    }
    use(DisputesUi::card(record));
    use(DisputesUi::detail(record));
    use(AdminRules::organisationChips(record));
    use(AdminRules::detailChips(record));
    use(AdminRules::overviewCards(record));
    use(AdminRules::activityLine(record));

    const QVariantMap carte = BilletterieUi::carte(record);
    use(carte);
    check(out, carte.value(QStringLiteral("vendus")).toLongLong() >= 0, "an event's tickets sold", carte);
    for (const QVariant &type : BilletterieUi::types(record))
        check(out, !showsNegative(type.toMap().value(QStringLiteral("vendus")).toString()),
              "a ticket type's count", type);
    use(BilletterieUi::tickets(record));

    // The report is read from the QJsonObject itself, which is why this function takes the record
    // in both forms. Accepting it counts a second time for the object.
    try {
        const BilanData bilan = bilanFromServer(object);
        ++out.accepted;
        check(out, bilan.nbVentes >= 0, "a report's sales count", bilan.nbVentes);
        for (const ServeurStat &serveur : bilan.parServeur)
            check(out, serveur.nb >= 0, "a server's sales count", serveur.nb);
        // A rise never reads as a fall.
        const QString variation = bilanVariation(bilan);
        // The rule bears on a rise alone: from 100 to 120 the text must not start with '-', while
        // from 120 to 100, or with equal totals, any text passes.
        check(out, !(bilan.total > bilan.totalPrecedent) || !variation.startsWith(u'-'), "a report's change",
              variation);
        use(bilanWhatsAppText(bilan, QStringLiteral("7 jours")));
    } catch (const FormatError &) {
    }
    const QVariantMap lien = BookingLinkRules::linkCard(record);
    use(lien);
    for (const char *key : {"views", "usages"})
        check(out, !showsNegative(lien.value(QLatin1String(key)).toString()), "a booking link's count", lien);
    const QVariantMap banner = BookingLinkRules::occupationBanner(record);
    check(out, !showsNegative(banner.value(QStringLiteral("text")).toString()), "the anomalies' count",
          banner);
    use(BookingLinkRules::depositCard(record));
}
} // namespace

FuzzOutcome fuzzMenuRecords(const QByteArray &input) {
    FuzzOutcome out;
    for (const QJsonObject &object : objectsOf(input)) {
        const QVariantMap record = object.toVariantMap();
        // Orders go first, so when both functions find something wrong it is the order's problem
        // that is reported.
        menuOrder(record, out);
        menuFigures(record, out);
    }
    return out;
}

// The same object is offered to the three readers in turn, each free to refuse it, so one object
// can be accepted up to three times.
FuzzOutcome fuzzQuoteRecords(const QByteArray &input) {
    FuzzOutcome out;
    for (const QJsonObject &object : objectsOf(input)) {
        if (const std::optional<Devis> devis = readBack<Devis>("Devis", object, out)) {
            // Lines within what the form takes keep the total a figure.
            const double total = devis->montantTotal();
            // A NaN would already fail the second test; isfinite also rules out a total that has
            // overflowed to infinity.
            check(out, std::isfinite(total) && total >= 0, "a quote's total", total);
            use(QString::number(devis->acompteMontant()));
            use(QString::number(devis->solde()));
            const QDateTime validite = devis->dateValidite();
            // The end of validity may equal the creation time but not come before it.
            check(out, validite.isValid() && validite >= devis->createdAt, "a quote's validity",
                  validite.toString(Qt::ISODateWithMs));
            use(QString::number(devis->isExpire(kNow)));
            use(devis->toReservationMap());
            use(compact(devis->conversionBody()));
            use(DevisListModel::carteDe(*devis, kNow));
            use(DevisDetailModel::vueDe(*devis, kNow));
        }
        // The record is not kept: a line read alone has the round trip as its check.
        readBack<LigneDevis>("LigneDevis", object, out);
        if (const std::optional<OptionAdditionnelle> option =
                readBack<OptionAdditionnelle>("OptionAdditionnelle", object, out)) {
            use(QString::number(option->marge()));
            use(MargeCatalogue::de({*option}).taux());
        }
    }
    return out;
}

FuzzOutcome fuzzProspectRecords(const QByteArray &input) {
    FuzzOutcome out;
    for (const QJsonObject &object : objectsOf(input)) {
        if (const std::optional<Prospect> prospect = readBack<Prospect>("Prospect", object, out)) {
            // As the form shows the budget again, in whole francs.
            const QString budget = QString::number(qRound64(prospect->budgetEstime));
            // Judged after rounding, so -0.4 has become 0 and passes, while -1 is reported.
            check(out, !showsNegative(budget), "a prospect's budget", budget);
            use(prospect->messageRelance());
            use(prospect->lienRelance());
            use(QString::number(prospect->aRelancer(kNow)));
        }
    }
    return out;
}

FuzzOutcome fuzzMoneyRecords(const QByteArray &input) {
    FuzzOutcome out;
    for (const QJsonObject &object : objectsOf(input))
        moneyRecord(object.toVariantMap(), object, out);
    return out;
}

FuzzOutcome fuzzEventDayRecords(const QByteArray &input) {
    FuzzOutcome out;
    // These lists gather what was accepted across the whole input, because the figures at the end
    // are worked out over lists and not over one record.
    QList<PersonnelMembre> staff;
    QList<Prestataire> providers;
    QList<TypeTicket> types;
    for (const QJsonObject &object : objectsOf(input)) {
        if (const auto membre = readBack<PersonnelMembre>("PersonnelMembre", object, out)) {
            use(EventDayTabModel::personnelView(*membre));
            staff.append(*membre);
        }
        if (const auto prestataire = readBack<Prestataire>("Prestataire", object, out)) {
            // A provider without a rating is valid. value_or is needed because the value to show
            // is worked out even when the check holds and `note` is empty.
            check(out, !prestataire->note || (*prestataire->note >= 1 && *prestataire->note <= 5),
                  "a provider's rating", prestataire->note.value_or(0));
            use(EventDayTabModel::prestataireView(*prestataire));
            providers.append(*prestataire);
        }
        if (const auto type = readBack<TypeTicket>("TypeTicket", object, out)) {
            // Both counts are tested for their sign alone: more sold than the quota is not
            // reported here.
            check(out, type->quota >= 0 && type->vendu >= 0, "a ticket type's counts",
                  QStringLiteral("%1/%2").arg(type->vendu).arg(type->quota));
            use(BilleterieTabModel::typeView(*type));
            types.append(*type);
        }
        if (const auto ticket = readBack<TicketVendu>("TicketVendu", object, out))
            use(BilleterieTabModel::ticketView(*ticket));
    }
    // Run once after the loop, and also on empty lists when the input gave no such record.
    use(EventDayTabModel::personnelFigures(staff));
    use(EventDayTabModel::prestatairesFigures(providers));
    use(BilleterieTabModel::resumeOf(types));
    return out;
}

// Built on the first call and kept until the process ends, so a reference or pointer to an entry
// stays valid: fuzz_records.cpp holds such a pointer. The names are matched exactly, so renaming
// one breaks whatever selects it by name.
const QList<FuzzTarget> &appFuzzTargets() {
    static const QList<FuzzTarget> targets{
        {"menu_records", fuzzMenuRecords},          {"quote_records", fuzzQuoteRecords},
        {"prospect_records", fuzzProspectRecords},  {"money_records", fuzzMoneyRecords},
        {"event_day_records", fuzzEventDayRecords},
    };
    return targets;
}
