/*
 * Feeds the ticketing tab of one reservation: it watches two providers, ticket types and sold
 * tickets, and derives from them the maps, states and totals the QML shows. Creating a type and
 * selling a ticket are coroutines that store through EventTickets and then invalidate both
 * providers, whose change brings control back to derive(). What is still in flight lives in
 * m_creating and m_selling, set before the first suspension so that a second tap is turned away.
 * Either coroutine may outlive the model, so after its wait it checks a QPointer before touching a
 * member.
 */
#include "billeterie_tab.h"

#include <QDateTime>
#include <algorithm>

#include "core/api/api_exception.h"
#include "core/providers/provider_container.h"
#include "core/services/documents/whatsapp.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "core/theme/formats.h"
#include "core/ui/nombre_saisi.h"

namespace {
// Gives an empty list until the entry holds a value. An error is not looked at here; stateOf() is
// what reports it.
template <typename Record> QList<Record> valueOf(ProviderWatch *watch) {
    if (!watch || !watch->entry() || !watch->entry()->hasValue())
        return {};
    return watch->entry()->value().template value<QList<Record>>();
}

QString stateOf(ProviderWatch *watch) {
    if (!watch || !watch->entry())
        return QStringLiteral("loading");
    const ProviderEntry *entry = watch->entry();
    // The order of the tests matters. An entry in error that is loading again shows "loading", not
    // the old error; one that has a value and no error stays "list" even while it reloads, so the
    // cards do not vanish at each refresh.
    if (entry->hasError() && !entry->loading())
        return QStringLiteral("error");
    if (entry->hasValue() && !entry->hasError())
        return QStringLiteral("list");
    return QStringLiteral("loading");
}

// Both lists read again: a sale changes the sold list and its type's count.
void relire(const QString &reservationId) {
    if (ProviderContainer *container = ProviderContainer::current()) {
        container->invalidate(typesTicketProvider, reservationId);
        container->invalidate(ticketsVendusProvider, reservationId);
    }
}

// Counts as plain digits, as the cards have always shown them.
QString compte(qint64 n) {
    return QString::number(n);
}
} // namespace

BilleterieTabModel::BilleterieTabModel(QObject *parent) : QObject(parent) {}

void BilleterieTabModel::setReservationId(const QString &id) {
    if (id == m_reservationId)
        return;
    m_reservationId = id;
    // Sent before the watches are replaced: a slot run directly by this signal still sees the
    // lists of the former reservation, and changed() follows once the new ones are derived.
    emit reservationIdChanged();
    rewatch();
}

void BilleterieTabModel::rewatch() {
    delete m_typesWatch;
    delete m_ventesWatch;
    ProviderContainer *container = ProviderContainer::current();
    if (container && !m_reservationId.isEmpty()) {
        m_typesWatch = container->watch(typesTicketProvider, m_reservationId, this);
        m_ventesWatch = container->watch(ticketsVendusProvider, m_reservationId, this);
        connect(m_typesWatch->entry(), &ProviderEntry::changed, this, &BilleterieTabModel::derive);
        connect(m_ventesWatch->entry(), &ProviderEntry::changed, this, &BilleterieTabModel::derive);
    }
    // Run at once without waiting for a change: a new entry may already hold its value, and with
    // an empty id there is no entry to announce anything.
    derive();
}

QString BilleterieTabModel::typesState() const {
    return stateOf(m_typesWatch);
}

QString BilleterieTabModel::typesError() const {
    return m_typesWatch && m_typesWatch->entry() ? m_typesWatch->entry()->error() : QString();
}

QString BilleterieTabModel::ventesState() const {
    return stateOf(m_ventesWatch);
}

QStringList BilleterieTabModel::suggestions() {
    return {QStringLiteral("VIP"), QStringLiteral("Standard"), QStringLiteral("Backstage"),
            QStringLiteral("Early Bird"), QStringLiteral("Table")};
}

// Rebuilds everything on each call, whichever of the two entries changed, so the lists and the
// summary go out under a single changed().
void BilleterieTabModel::derive() {
    const QList<TypeTicket> types = valueOf<TypeTicket>(m_typesWatch);
    m_types.clear();
    for (const TypeTicket &type : types) {
        QVariantMap view = typeView(type);
        // Added here because it depends on the model's running sales and not on the record; sell()
        // must therefore call derive() each time it alters m_selling.
        view.insert(QStringLiteral("busy"), m_selling.contains(type.id));
        m_types.append(view);
    }
    m_tickets.clear();
    for (const TicketVendu &ticket : valueOf<TicketVendu>(m_ventesWatch))
        m_tickets.append(ticketView(ticket));
    // Summed from the records, as the views hold amounts already formatted as text.
    m_resume = resumeOf(types);
    emit changed();
}

QVariantMap BilleterieTabModel::typeView(const TypeTicket &type) {
    // Goes negative when more were sold than the quota. With 12 sold out of 10 the line says -2
    // left, the ratio is held at 1, the type is full and cannot be sold.
    const qint64 restants = type.quota - type.vendu;
    // A quota below 1 gives an empty bar and avoids the division by zero; 20 sold out of 50 gives
    // 0.4.
    const double ratio = type.quota < 1 ? 0 : std::clamp(double(type.vendu) / double(type.quota), 0.0, 1.0);
    return {{QStringLiteral("id"), type.id},
            {QStringLiteral("nom"), type.nom},
            {QStringLiteral("prix"), Formats::money(type.prix)},
            {QStringLiteral("ligne"), compte(type.vendu) + QStringLiteral(" vendus / ") + compte(type.quota) +
                                          QStringLiteral(" quota — ") + compte(restants) +
                                          QStringLiteral(" restants")},
            {QStringLiteral("ratio"), ratio},
            // The whole quota sold: the bar turns to the error colour.
            {QStringLiteral("plein"), type.quota >= 1 && type.vendu >= type.quota},
            {QStringLiteral("vendable"), restants >= 1}};
}

// Serves both the list and the sheet opened by sell(), so the two show a ticket alike. A ticket
// without an entry time gets an empty "entree".
QVariantMap BilleterieTabModel::ticketView(const TicketVendu &ticket) {
    return {{QStringLiteral("id"), ticket.id},
            {QStringLiteral("typeNom"), ticket.typeNom},
            {QStringLiteral("prix"), Formats::money(ticket.prix)},
            {QStringLiteral("heure"), ticket.createdAt.toLocalTime().toString(QStringLiteral("dd/MM HH:mm"))},
            {QStringLiteral("codeQr"), ticket.codeQr},
            {QStringLiteral("entree"),
             ticket.entreeA ? QStringLiteral("Entré à ") +
                                  ticket.entreeA->toLocalTime().toString(QStringLiteral("HH:mm"))
                            : QString()}};
}

QVariantMap BilleterieTabModel::resumeOf(const QList<TypeTicket> &types) {
    double revenus = 0;
    qint64 vendus = 0;
    qint64 quota = 0;
    for (const TypeTicket &type : types) {
        // Revenue is the count sold times the type's price, not the sum of the tickets' own
        // prices. With 20 sold at 5000 and 5 at 10000 it is 150000.
        revenus += double(type.vendu) * type.prix;
        vendus += type.vendu;
        quota += type.quota;
    }
    return {{QStringLiteral("revenus"), Formats::money(revenus)},
            {QStringLiteral("compte"), compte(vendus) + QStringLiteral(" / ") + compte(quota)}};
}

BilleterieTabModel::LectureType BilleterieTabModel::lire(const QString &nom, const QString &prix,
                                                         const QString &quota) {
    LectureType saisie;
    saisie.nom = nom.trimmed();
    const NombreSaisi luPrix = lireMontantSaisi(prix);
    // An empty quota is the default one; one typed must read, never taken
    // for the default nor for nothing.
    const NombreSaisi luQuota = lireNombreSaisi(quota, Saisie::kNombreMax);
    saisie.erreurPrix = luPrix.erreur;
    saisie.erreurQuota = luQuota.erreur;
    if (luPrix.valeur)
        saisie.prix = double(*luPrix.valeur);
    if (luQuota.valeur)
        saisie.quota = *luQuota.valeur;
    // The price must have been read, whereas the quota need only be free of error, which lets an
    // empty one through with the default. A blank name blocks the form without an error text of
    // its own.
    saisie.pret = !saisie.nom.isEmpty() && luPrix.valeur && luQuota.erreur.isEmpty();
    return saisie;
}

QVariantMap BilleterieTabModel::creer(SaisieUnique *ouverture, const QString &nom, const QString &prix,
                                      const QString &quota) {
    const LectureType saisie = lire(nom, prix, quota);
    std::optional<SaisieUnique::Envoi> envoi;
    // The opening is taken only once every other condition holds, so a form refused for a bad
    // price does not use it up.
    if (saisie.pret && !m_creating && !m_reservationId.isEmpty())
        envoi = SaisieUnique::prendre(ouverture);
    const bool ok = bool(envoi);
    if (envoi)
        create(saisie, std::move(*envoi));
    // "ok" means the creation was started, not that it is stored: created() announces that later.
    // The two error texts are returned in either case.
    return {{QStringLiteral("ok"), ok},
            {QStringLiteral("erreurPrix"), saisie.erreurPrix},
            {QStringLiteral("erreurQuota"), saisie.erreurQuota}};
}

QCoro::Task<void> BilleterieTabModel::create(LectureType saisie, SaisieUnique::Envoi envoi) {
    QPointer<BilleterieTabModel> self(this);
    // Copied before the wait, because the tab may move to another reservation or disappear
    // meanwhile, and the lists to read again are those of the reservation the type was added to.
    const QString reservationId = m_reservationId;
    const QString account = Preferences::instance().account();
    m_creating = true;
    emit changed();
    bool stored = false;
    try {
        co_await EventTickets::ajouterType(account, reservationId, saisie.nom, saisie.prix, saisie.quota,
                                           QDateTime::currentDateTime());
        stored = true;
        envoi.rendre();
    } catch (...) {
        envoi.rendre(std::current_exception());
        Shell::instance()->showSnack(
            QStringLiteral("Type non enregistré : ") + failureText(std::current_exception()), 4000, true);
    }
    // Done after a failure too, and before the test on self, so the lists are refreshed even with
    // the tab gone.
    relire(reservationId);
    if (!self)
        co_return;
    m_creating = false;
    emit changed();
    // Comes after the busy flag is down, so a handler of created() finds the model ready for
    // another type.
    if (stored)
        emit created();
}

void BilleterieTabModel::vendre(const QString &typeId) {
    // One sale of a type at a time: a tap while it is stored sells nothing more.
    if (m_reservationId.isEmpty() || m_selling.contains(typeId))
        return;
    sell(typeId);
}

// The id is taken by value: vendre() only holds a reference, which may no longer be valid when the
// coroutine resumes.
QCoro::Task<void> BilleterieTabModel::sell(QString typeId) {
    QPointer<BilleterieTabModel> self(this);
    const QString reservationId = m_reservationId;
    const QString account = Preferences::instance().account();
    // Marked before the wait, since this is what vendre() tests; the derive() that follows shows
    // the card as busy.
    m_selling.insert(typeId);
    derive();
    // Stays empty unless the sale went through. A full type or a failure shows its message, and no
    // sheet opens in either case.
    std::optional<TicketVendu> ticket;
    try {
        const EventTickets::Vente vente =
            co_await EventTickets::vendre(account, reservationId, typeId, QDateTime::currentDateTime());
        if (vente.outcome == EventTickets::Vente::Outcome::Sold)
            ticket = vente.ticket;
        else if (vente.outcome == EventTickets::Vente::Outcome::Full)
            Shell::instance()->showSnack(QStringLiteral("Complet : plus aucun ticket de ce type"), 4000,
                                         true);
    } catch (...) {
        Shell::instance()->showSnack(
            QStringLiteral("Vente non enregistrée : ") + failureText(std::current_exception()), 4000, true);
    }
    // The ticket is stored and counted even when the tab has gone.
    relire(reservationId);
    if (!self)
        co_return;
    // Removes this type alone, as sales of other types may still be running.
    m_selling.remove(typeId);
    derive();
    if (!ticket)
        co_return;
    // The ticket's sheet opens over the button: the rest of a double click
    // on "Vendre" neither sells a second ticket nor closes the sheet.
    DoubleClickShield::instance().couvrir();
    // Built from the ticket the sale returned, without waiting for the sold list, which may still
    // be reloading.
    emit self->sold(ticketView(*ticket));
}

QString BilleterieTabModel::whatsAppText(const QVariantMap &ticket, const QVariantMap &reservation) {
    // A missing or null event name leaves the line with its label only. The ticket is a map as
    // ticketView() makes it, from which the type name and the code are read.
    const QVariant event = reservation.value(QStringLiteral("nomEvenement"));
    const QStringList lines{QStringLiteral("*🎫 Ticket ") +
                                ticket.value(QStringLiteral("typeNom")).toString() + u'*',
                            QStringLiteral("Événement : ") + (event.isNull() ? QString() : event.toString()),
                            QStringLiteral("Code : ") + ticket.value(QStringLiteral("codeQr")).toString(),
                            QString(),
                            QStringLiteral("_Présentez ce QR code à l'entrée_"),
                            QStringLiteral("_Zelka Vovad_")};
    return lines.join(u'\n');
}

QString BilleterieTabModel::whatsAppUrl(const QVariantMap &ticket, const QVariantMap &reservation) {
    return ::whatsAppUrl(QString(), whatsAppText(ticket, reservation));
}
