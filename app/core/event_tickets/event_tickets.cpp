/*
 * Keeps a reservation's ticket types and sold tickets as stored rows, sells tickets against a
 * quota and lets each one in once. Selling reads the type's count, claims the next seat and, in
 * the same commit, writes the ticket, an index entry for its code and the new count. The gate
 * starts from the code alone: the index gives the reservation and the row, the reservation's list
 * gives the ticket, and a claim row under the code decides who admits it. No lock is held between
 * reading and writing; each batch names the rows that must be absent, and a refused commit means
 * another writer came first.
 */
#include "event_tickets.h"

#include <QJsonValue>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "core/api/api_exception.h"
#include "core/event_day/event_day_codes.h"
#include "core/json/json_numbers.h"
#include "core/storage/device_record_list.h"
#include "core/storage/key_lifetimes.h"
#include "core/storage/preferences.h"
#include "core/time/instant_text.h"
#include "core/ui/nombre_saisi.h"

namespace {
// A reservation id is appended to this prefix, so each reservation has its own list.
const QString kTypesPrefix = QStringLiteral("billetterie_types_");
const QString kVentesPrefix = QStringLiteral("billetterie_ventes_");
// Which reservation sold a code: the gate reads only the code, whose
// reservation part is cut to 8 characters.
const QString kCodesKey = QStringLiteral("billetterie_codes");
// One row per ticket let in, so two gates never let one ticket in twice.
const QString kEntreesKey = QStringLiteral("billetterie_entrees");

// These declarations run while the file's statics are initialised, from top to bottom, so the key
// constants they use must stay above them. The two lists whose key ends in a reservation id are
// declared by prefix, the two shared ones by their whole key.
const bool kTypesDeclared =
    KeyLifetimes::declarePrefix(kTypesPrefix, KeyLifetime::Account,
                                "a reservation's ticket types, made on this device and kept only here");
const bool kVentesDeclared = KeyLifetimes::declarePrefix(
    kVentesPrefix, KeyLifetime::Account, "the tickets a reservation sold on this device, kept only here");
const bool kCodesDeclared = KeyLifetimes::declareRecords(
    kCodesKey, KeyLifetime::Account, "the reservation of each ticket code sold on this device, for the gate");
const bool kEntreesDeclared = KeyLifetimes::declareRecords(
    kEntreesKey, KeyLifetime::Account, "the tickets the access gate let in, one row each");

// A claim taken by another writer is met again at most this many times
// before giving up: each try reads what the other wrote.
constexpr int kEssais = 50;

DeviceRecordList typesList(const QString &reservationId) {
    return DeviceRecordList(kTypesPrefix + reservationId, QStringLiteral("Types de tickets illisibles"));
}

DeviceRecordList ventesList(const QString &reservationId) {
    return DeviceRecordList(kVentesPrefix + reservationId, QStringLiteral("Tickets vendus illisibles"));
}

// One list for all reservations of the account, built at first use and then reused, since its key
// holds no reservation id.
const DeviceRecordList &codes() {
    static const DeviceRecordList list(kCodesKey, QStringLiteral("Code de ticket enregistré illisible"));
    return list;
}

const DeviceRecordList &entrees() {
    static const DeviceRecordList list(kEntreesKey, QStringLiteral("Entrée enregistrée illisible"));
    return list;
}

// Never returns, which is what lets the readers below use an optional's value right after their
// check.
[[noreturn]] void illisible(const QString &what) {
    throw FormatError(QStringLiteral("Enregistrement illisible : « %1 »").arg(what));
}

// An empty text passes; a missing key, a null or a number throws.
QString requiredText(const QJsonObject &json, const QString &key) {
    const QJsonValue value = json.value(key);
    if (!value.isString())
        illisible(key);
    return value.toString();
}

// A price in francs, within what the tab's form takes.
double requiredPrice(const QJsonObject &json, const QString &key) {
    const JsonNumbers::Number price = JsonNumbers::number(json.value(key), 0, double(Saisie::kMontantMax));
    if (!price)
        illisible(key);
    return *price;
}

// A count of tickets, within what the form takes for a quota.
qint64 countOf(const QJsonValue &value, const QString &key) {
    // An absent or null value fails here as well, so a caller with an optional count must test
    // isSet first.
    const JsonNumbers::Whole count = JsonNumbers::whole(value, 0, Saisie::kNombreMax);
    if (!count)
        illisible(key);
    return *count;
}

// Written back in local time: only an instant that writes back is taken.
QDateTime instantOf(const QJsonValue &value, const QString &key) {
    // A value that is not a string is read as an empty text, and the type check that follows
    // refuses it whatever that read gave.
    const std::optional<QDateTime> at = InstantText::read(value.toString());
    if (!value.isString() || !at)
        illisible(key);
    return *at;
}

// The id after a stored one: a text that is no id, or one at the end of the
// integers (which a damaged record may hold), takes no part.
qint64 idAfter(const QString &id) {
    bool ok = false;
    const qint64 n = id.toLongLong(&ok);
    // The result feeds a maximum, so 0 means "no influence": "1700" gives 1701, "abc" gives 0, and
    // the largest qint64 gives 0 instead of overflowing.
    return ok && n < std::numeric_limits<qint64>::max() ? n + 1 : 0;
}

// A missing key and an explicit null count alike as not set, so an optional field may be stored
// either way.
bool isSet(const QJsonValue &value) {
    return !value.isUndefined() && !value.isNull();
}

QJsonObject identity(const QJsonObject &object) {
    return object;
}

// The rows placed at `at` (an exact text) in a list, read through the
// store's index without the rest. Throws FormatError when one is not JSON.
QCoro::Task<QList<QJsonObject>> rowsAt(DeviceRecordList list, QString account, QString at) {
    const std::function<QJsonObject(const QJsonObject &)> asIs = identity;
    // The end of the range is the text followed by U+0001, which sorts before any longer text
    // going on with a printable character: from "TKT_A", the range ends before "TKT_AB".
    const QString past = at + QChar(1);
    co_return co_await list.loadBetweenAs<QJsonObject>(account, at, past, asIs);
}

// The first row whose own codeQr equals the code exactly, case included. A row without that key
// never matches, so a row's place in the index is not enough to be taken for the ticket.
std::optional<QJsonObject> withCode(const QList<QJsonObject> &rows, const QString &code) {
    for (const QJsonObject &row : rows)
        if (row.value(QStringLiteral("codeQr")) == QJsonValue(code))
            return row;
    return std::nullopt;
}

// `ligne` is the row's key in the reservation's list of sales; admettre needs it to stamp the
// ticket, because those rows are keyed by seat and not by code.
QJsonObject codeEntry(const QString &code, const QString &reservationId, const QString &ligne) {
    QJsonObject entry;
    entry.insert(QStringLiteral("codeQr"), code);
    entry.insert(QStringLiteral("reservationId"), reservationId);
    entry.insert(QStringLiteral("ligne"), ligne);
    return entry;
}

QJsonObject oneKey(const QString &key, const QJsonValue &value) {
    QJsonObject object;
    object.insert(key, value);
    return object;
}

QCoro::Task<QVariant> loadTypesValue(ProviderRef &ref) {
    // Listening starts before the first wait, so a change of account during the load is noticed
    // too.
    ref.listen(&Preferences::instance(), &Preferences::accountChanged);
    const QList<TypeTicket> list =
        co_await EventTickets::loadTypesTicket(Preferences::instance().account(), ref.arg().toString());
    // The variant holds exactly a QList<TypeTicket>, the type a reader has to ask for.
    co_return QVariant::fromValue(list);
}

QCoro::Task<QVariant> loadVentesValue(ProviderRef &ref) {
    ref.listen(&Preferences::instance(), &Preferences::accountChanged);
    const QList<TicketVendu> list =
        co_await EventTickets::loadTicketsVendus(Preferences::instance().account(), ref.arg().toString());
    co_return QVariant::fromValue(list);
}
} // namespace

const ProviderDef typesTicketProvider(QStringLiteral("typesTicketProvider"), loadTypesValue);
const ProviderDef ticketsVendusProvider(QStringLiteral("ticketsVendusProvider"), loadVentesValue);

QJsonObject TypeTicket::toJson() const {
    QJsonObject json;
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("nom"), nom);
    json.insert(QStringLiteral("prix"), prix);
    json.insert(QStringLiteral("quota"), double(quota));
    json.insert(QStringLiteral("vendu"), double(vendu));
    return json;
}

TypeTicket TypeTicket::fromJson(const QJsonObject &json) {
    TypeTicket type;
    type.id = requiredText(json, QStringLiteral("id"));
    type.nom = requiredText(json, QStringLiteral("nom"));
    type.prix = requiredPrice(json, QStringLiteral("prix"));
    type.quota = countOf(json.value(QStringLiteral("quota")), QStringLiteral("quota"));
    const QJsonValue vendu = json.value(QStringLiteral("vendu"));
    // A type stored without a count has sold nothing yet; a count that is present but malformed
    // still throws.
    type.vendu = isSet(vendu) ? countOf(vendu, QStringLiteral("vendu")) : 0;
    return type;
}

QJsonObject TicketVendu::toJson() const {
    QJsonObject json;
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("typeId"), typeId);
    json.insert(QStringLiteral("typeNom"), typeNom);
    json.insert(QStringLiteral("prix"), prix);
    json.insert(QStringLiteral("codeQr"), codeQr);
    json.insert(QStringLiteral("createdAt"), EventDayCodes::localIsoText(createdAt));
    json.insert(QStringLiteral("scanned"), scanned);
    // The key is left out until the gate has stamped the ticket, and fromJson reads its absence as
    // "not let in yet".
    if (entreeA)
        json.insert(QStringLiteral("entreeA"), EventDayCodes::localIsoText(*entreeA));
    return json;
}

TicketVendu TicketVendu::fromJson(const QJsonObject &json) {
    TicketVendu ticket;
    ticket.id = requiredText(json, QStringLiteral("id"));
    ticket.typeId = requiredText(json, QStringLiteral("typeId"));
    ticket.typeNom = requiredText(json, QStringLiteral("typeNom"));
    ticket.prix = requiredPrice(json, QStringLiteral("prix"));
    ticket.codeQr = requiredText(json, QStringLiteral("codeQr"));
    ticket.createdAt = instantOf(json.value(QStringLiteral("createdAt")), QStringLiteral("createdAt"));
    const QJsonValue scanned = json.value(QStringLiteral("scanned"));
    // Without this check a stored 1 or "true" would turn into false below, and an admitted ticket
    // would look unused.
    if (isSet(scanned) && !scanned.isBool())
        illisible(QStringLiteral("scanned"));
    ticket.scanned = scanned.toBool(false);
    const QJsonValue entree = json.value(QStringLiteral("entreeA"));
    if (isSet(entree))
        ticket.entreeA = instantOf(entree, QStringLiteral("entreeA"));
    return ticket;
}

namespace EventTickets {

QCoro::Task<QList<TypeTicket>> loadTypesTicket(QString account, QString reservationId) {
    const DeviceRecordList list = typesList(reservationId);
    const std::function<TypeTicket(const QJsonObject &)> read = &TypeTicket::fromJson;
    co_return co_await list.loadEachReadableAs<TypeTicket>(account, read);
}

QCoro::Task<QList<TicketVendu>> loadTicketsVendus(QString account, QString reservationId) {
    const DeviceRecordList list = ventesList(reservationId);
    const std::function<TicketVendu(const QJsonObject &)> read = &TicketVendu::fromJson;
    co_return co_await list.loadEachReadableAs<TicketVendu>(account, read);
}

QCoro::Task<TypeTicket> ajouterType(QString account, QString reservationId, QString nom, double prix,
                                    qint64 quota, QDateTime now) {
    const DeviceRecordList list = typesList(reservationId);
    // The list must read before it grows, as the tab shows it.
    const QList<TypeTicket> stored = co_await loadTypesTicket(account, reservationId);
    // Starts at the current millisecond and moves past every readable id: with now at 1000 and a
    // stored type 1000, the new id is 1001. A clock set back therefore still gives a higher id.
    qint64 id = now.toMSecsSinceEpoch();
    for (const TypeTicket &type : stored)
        id = std::max(id, idAfter(type.id));
    TypeTicket type;
    type.nom = nom;
    type.prix = prix;
    type.quota = quota;
    // Each refused commit moves on to the next id. This also covers a stored record that could not
    // be read: the loop above never saw its id, but its row still refuses the claim.
    for (int essai = 0; essai < kEssais; ++essai, ++id) {
        type.id = QString::number(id);
        DeviceRecordList::Batch batch(account);
        // A type stored meanwhile under that id stays: this one takes the next.
        batch.requireAbsent(list, type.id);
        // The id serves twice, as the row's key and as the text that places it in the list.
        batch.put(list, type.id, type.toJson(), type.id);
        if (co_await batch.commit())
            co_return type;
    }
    throw FormatError(QStringLiteral("Type de ticket non enregistré"));
}

QCoro::Task<Vente> vendre(QString account, QString reservationId, QString typeId, QDateTime now) {
    const DeviceRecordList types = typesList(reservationId);
    const DeviceRecordList ventes = ventesList(reservationId);
    Vente vente;
    for (int essai = 0; essai < kEssais; ++essai) {
        // Read again at each try: a sale that took the seat wrote its count.
        const QList<TypeTicket> stored = co_await loadTypesTicket(account, reservationId);
        std::optional<TypeTicket> found;
        for (const TypeTicket &candidate : stored)
            if (!found && candidate.id == typeId)
                found = candidate;
        // A type whose record does not read is missing from the loaded list, so it ends here as
        // well and cannot be sold.
        if (!found) {
            vente.outcome = Vente::Outcome::NoType;
            co_return vente;
        }
        const TypeTicket type = *found;
        // Seats count from 1. With a quota of 100 and 99 sold, seat 100 is still sold; the next
        // sale asks for seat 101 and is told Full. A quota of 0 sells nothing.
        const qint64 seat = type.vendu + 1;
        if (seat > type.quota) {
            vente.outcome = Vente::Outcome::Full;
            co_return vente;
        }
        TicketVendu ticket;
        // Two sales within one millisecond share this id, so it must not serve as the row's key;
        // the seat does.
        ticket.id = QString::number(now.toMSecsSinceEpoch());
        ticket.typeId = type.id;
        // Name and price are copied into the ticket, so a later change to the type leaves sold
        // tickets as they were.
        ticket.typeNom = type.nom;
        ticket.prix = type.prix;
        ticket.codeQr = EventDayCodes::ticketCode(reservationId, type.nom,
                                                  EventDayCodes::newMemberId(now.toMSecsSinceEpoch()));
        ticket.createdAt = now;
        // The ticket's row is its type's seat: two sales that read the same
        // count claim the same row, and only one of them commits.
        const QString ligne = type.id + u'#' + QString::number(seat);
        DeviceRecordList::Batch batch(account);
        batch.requireAbsent(ventes, ligne);
        // The code index spans all reservations, so a code already sold anywhere in the account
        // refuses the whole sale, and one code never leads to two tickets.
        batch.requireAbsent(codes(), ticket.codeQr);
        // Keyed by seat but placed by code: the key makes rival sales collide, the place lets the
        // gate find the ticket from its code.
        batch.put(ventes, ligne, ticket.toJson(), ticket.codeQr);
        batch.put(codes(), ticket.codeQr, codeEntry(ticket.codeQr, reservationId, ligne), ticket.codeQr);
        // Only the count is named in the patch. It has to stay in this batch: a ticket stored
        // without it would leave the next sale claiming a seat already taken, at every try.
        batch.patch(types, type.id, oneKey(QStringLiteral("vendu"), double(seat)));
        if (co_await batch.commit()) {
            vente.outcome = Vente::Outcome::Sold;
            vente.ticket = ticket;
            co_return vente;
        }
    }
    throw FormatError(QStringLiteral("Vente non enregistrée"));
}

QCoro::Task<Entree> admettre(QString account, QString code, QDateTime now) {
    Entree entree;
    if (!code.startsWith(kTicketPrefix))
        co_return entree;
    // From here the code has the ticket prefix, so the early returns below answer Unknown rather
    // than NotATicket.
    entree.outcome = Entree::Outcome::Unknown;
    QString ligne;
    std::optional<QJsonObject> row;
    try {
        // The text of a code is only data: it names rows through bound parameters.
        const std::optional<QJsonObject> sold = withCode(co_await rowsAt(codes(), account, code), code);
        if (!sold)
            co_return entree;
        // Set before the ticket is read, so an Unreadable answer can still name the reservation.
        entree.reservationId = sold->value(QStringLiteral("reservationId")).toString();
        ligne = sold->value(QStringLiteral("ligne")).toString();
        row = withCode(co_await rowsAt(ventesList(entree.reservationId), account, code), code);
        if (!row)
            co_return entree;
        entree.ticket = TicketVendu::fromJson(*row);
    } catch (const FormatError &) {
        entree.outcome = Entree::Outcome::Unreadable;
        co_return entree;
    }
    const DeviceRecordList ventes = ventesList(entree.reservationId);

    const QString at = EventDayCodes::localIsoText(now);
    QJsonObject stamp;
    stamp.insert(QStringLiteral("scanned"), true);
    stamp.insert(QStringLiteral("entreeA"), at);
    DeviceRecordList::Batch batch(account);
    // The claim is what admits. Two gates may both have read the ticket as unused; the first
    // commit stores the row for this code, and the second is refused and falls through to
    // AlreadyUsed. The `scanned` flag read earlier is not consulted.
    batch.requireAbsent(entrees(), code);
    batch.put(entrees(), code, oneKey(QStringLiteral("at"), at), code);
    batch.patch(ventes, ligne, stamp);
    if (co_await batch.commit()) {
        entree.outcome = Entree::Outcome::Admitted;
        // The ticket was read before the stamp, so the copy handed back is brought in line with
        // what was just stored.
        entree.ticket.scanned = true;
        entree.ticket.entreeA = now;
        entree.at = now;
        co_return entree;
    }
    // Let in already: say when, as the ticket keeps it.
    entree.outcome = Entree::Outcome::AlreadyUsed;
    try {
        // Read again because the first read may be older than the other gate's stamp. If the row
        // is gone or unreadable, the ticket from the first read stays in the answer.
        row = withCode(co_await rowsAt(ventes, account, code), code);
        if (row)
            entree.ticket = TicketVendu::fromJson(*row);
    } catch (const FormatError &) {
        // The claim says it was let in; only its time is lost.
    }
    // An invalid QDateTime when the ticket holds no entry time, so a caller must check it before
    // showing it.
    entree.at = entree.ticket.entreeA.value_or(QDateTime());
    co_return entree;
}

} // namespace EventTickets
