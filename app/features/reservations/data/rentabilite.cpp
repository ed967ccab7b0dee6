/*
 * Stores a reservation's expenses as records on the device and turns them, with the reservation's
 * amount and the point-of-sale takings, into the texts a tab shows. A typed expense is checked at
 * once in ajouter, then a coroutine stores it and invalidates depensesProvider for that
 * reservation, so that its list is loaded again. Removal takes the same path without the check.
 * Lists are kept per account and per reservation, while the figures hold no state and are computed
 * from the maps passed in.
 */
#include "rentabilite.h"

#include <QDateTime>
#include <QJsonValue>
#include <cmath>
#include <limits>

#include "core/api/api_exception.h"
#include "core/json/json_numbers.h"
#include "core/storage/device_record_list.h"
#include "core/storage/key_lifetimes.h"
#include "core/storage/preferences.h"
#include "core/theme/formats.h"
#include "core/ui/nombre_saisi.h"

namespace {
const QString kPrefix = QStringLiteral("depenses_");
// The constant exists for its initialiser, which declares the prefix while the program's statics
// are set up. kPrefix has to stay above it, since statics of one source file are initialised in
// the order they are written.
const bool kDeclared = KeyLifetimes::declarePrefix(
    kPrefix, KeyLifetime::Account, "an event's expenses, typed on this device and kept only here");

// The id after a stored one: a text that is no id, or one at the end of the
// integers (which a damaged record may hold), takes no part.
qint64 idApres(const QString &id) {
    // toLongLong clears ok for text and for numbers outside qint64. The 0 returned then loses the
    // std::max in ajouterDepense against the clock, and the bound keeps n + 1 from overflowing.
    // "1000" gives 1001.
    bool ok = false;
    const qint64 n = id.toLongLong(&ok);
    return ok && n < std::numeric_limits<qint64>::max() ? n + 1 : 0;
}

DeviceRecordList depensesList(const QString &reservationId) {
    return DeviceRecordList(kPrefix + reservationId, QStringLiteral("Dépenses illisibles"));
}

QString account() {
    return Preferences::instance().account();
}

// Lets every open profitability tab of the reservation read its list again.
void relire(const QString &reservationId) {
    if (ProviderContainer *container = ProviderContainer::current())
        container->invalidate(depensesProvider, reservationId);
}

QCoro::Task<QVariant> loadProvider(ProviderRef &ref) {
    QVariantList maps;
    for (const DepenseVovad &depense : co_await loadDepenses(ref.arg().toString()))
        maps.append(depense.toJson().toVariantMap());
    co_return maps;
}

// The strings are taken by value because the coroutine outlives its caller: ajouter returns at the
// first suspension, and references to its arguments could dangle.
QCoro::Task<void> ajouterPuisRelire(QString reservationId, QString label, double montant) {
    try {
        co_await ajouterDepense(reservationId, label, montant);
    } catch (...) {
        // Not stored: the list shows what is.
    }
    relire(reservationId);
}

QCoro::Task<void> supprimerPuisRelire(QString reservationId, QString id) {
    try {
        co_await supprimerDepense(reservationId, id);
    } catch (...) {
    }
    relire(reservationId);
}
} // namespace

const ProviderDef depensesProvider(QStringLiteral("depensesProvider"), loadProvider);

DepenseVovad DepenseVovad::fromJson(const QJsonObject &object) {
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue label = object.value(QStringLiteral("label"));
    const QJsonValue montant = object.value(QStringLiteral("montant"));
    // An amount the form takes: beyond, the totals would mean nothing.
    const JsonNumbers::Number amount = JsonNumbers::number(montant, 0, double(Saisie::kMontantMax));
    if (!id.isString() || !label.isString() || !amount)
        throw FormatError(QStringLiteral("Dépense illisible"));
    return {id.toString(), label.toString(), *amount};
}

QJsonObject DepenseVovad::toJson() const {
    return {
        {QStringLiteral("id"), id}, {QStringLiteral("label"), label}, {QStringLiteral("montant"), montant}};
}

QCoro::Task<QList<DepenseVovad>> loadDepenses(QString reservationId) {
    co_return co_await depensesList(reservationId).loadAs<DepenseVovad>(account(), &DepenseVovad::fromJson);
}

QCoro::Task<DepenseVovad> ajouterDepense(QString reservationId, QString label, double montant) {
    // The account is read once, before the first suspension, so the ids are compared and the
    // record written in the same account's list even if another account becomes current meanwhile.
    const QString owner = account();
    const DeviceRecordList list = depensesList(reservationId);
    // An id is the row of its expense: one already taken would replace it.
    qint64 id = QDateTime::currentMSecsSinceEpoch();
    // With the clock at 1000 and stored ids 998 and 1000, the new id is 1001. Taking the greatest
    // rather than testing for a clash also keeps the id above the stored ones when the clock has
    // been set back.
    for (const DepenseVovad &depense : co_await list.loadAs<DepenseVovad>(owner, &DepenseVovad::fromJson))
        id = std::max(id, idApres(depense.id));
    const DepenseVovad depense{QString::number(id), label, montant};
    co_await list.put(owner, depense.id, depense.toJson());
    co_return depense;
}

QCoro::Task<void> supprimerDepense(QString reservationId, QString id) {
    co_await depensesList(reservationId).remove(account(), id);
}

double Rentabilite::marge() const {
    // Revenue of 200000 against expenses of 150000 gives 25. Without revenue there is nothing to
    // divide by and the margin is 0, even though expenses make the net negative.
    return revenus() > 0 ? net() / revenus() * 100 : 0;
}

QString Rentabilite::margeTexte() const {
    // To the nearest tenth, a tie away from zero (std::round's rule).
    const double dixiemes = std::round(marge() * 10);
    return QString::number(dixiemes / 10, 'f', 1) + QLatin1Char('%');
}

QVariantMap RentabiliteUi::chiffres(const QVariantMap &reservation, double pos,
                                    const QVariantList &depenses) {
    Rentabilite r;
    r.reservation = reservation.value(QStringLiteral("montantTotal")).toDouble();
    r.pos = pos;
    for (const QVariant &depense : depenses)
        r.depenses += depense.toMap().value(QStringLiteral("montant")).toDouble();
    return {{QStringLiteral("net"), Formats::money(r.net())},
            {QStringLiteral("positif"), r.net() >= 0},
            {QStringLiteral("marge"), r.margeTexte()},
            {QStringLiteral("margePositive"), r.marge() >= 0},
            {QStringLiteral("revenus"), Formats::money(r.revenus())},
            {QStringLiteral("reservation"), Formats::money(r.reservation)},
            {QStringLiteral("pos"), Formats::money(r.pos)},
            {QStringLiteral("avecPos"), r.pos > 0},
            {QStringLiteral("depenses"), Formats::money(r.depenses)}};
}

bool RentabiliteUi::ajouter(const QString &reservationId, const QString &label, const QString &montant) {
    const QString texte = label.trimmed();
    const NombreSaisi lu = lireMontantSaisi(montant);
    if (texte.isEmpty() || !lu.valeur)
        return false;
    // The write goes on after this returns: true means the entry was accepted, not that it is
    // already stored.
    ajouterPuisRelire(reservationId, texte, double(*lu.valeur));
    return true;
}

void RentabiliteUi::supprimer(const QString &reservationId, const QString &id) {
    supprimerPuisRelire(reservationId, id);
}

QStringList RentabiliteUi::categories() {
    return {QStringLiteral("Sécurité"),    QStringLiteral("Nettoyage"),
            QStringLiteral("Décoration"),  QStringLiteral("Personnel temporaire"),
            QStringLiteral("Électricité"), QStringLiteral("Traiteur"),
            QStringLiteral("Autre")};
}
