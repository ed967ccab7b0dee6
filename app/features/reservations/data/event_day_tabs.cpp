/*
 * Drives the event-day tabs for staff and providers, supplies the tables and texts of their
 * sheets, and runs the team invitation form. Choosing a reservation or a kind restarts a provider
 * watch; each change of its entry runs derive, which turns the records into view maps and figures
 * and emits changed. Edits go the other way: a record or a set of keys is built, handed to store,
 * and once the write has ended the list is invalidated, so new rows come back through the watch
 * rather than by touching m_items. The invitation form is separate: it awaits the notifier and
 * answers with created or a snack.
 */
#include "event_day_tabs.h"

#include <QDateTime>
#include <QJsonObject>
#include <QRegularExpression>

#include "badges.h"
#include "core/api/api_exception.h"
#include "core/event_day/event_day_codes.h"
#include "core/event_day/event_day_store.h"
#include "core/json/json_numbers.h"
#include "core/money/money_split.h"
#include "core/providers/provider_container.h"
#include "core/services/documents/whatsapp.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "core/theme/formats.h"
#include "core/ui/nombre_saisi.h"
#include "core/ui/saisie_unique.h"
#include "features/employees/data/equipe.h"

namespace {
using Kind = EventDayStore::Kind;

// A list that is not watched or has not arrived yet reads as an empty one, so derive can build
// rows and figures without asking for the state first.
template <typename Record> QList<Record> valueOf(ProviderWatch *watch) {
    if (!watch || !watch->entry() || !watch->entry()->hasValue())
        return {};
    return watch->entry()->value().template value<QList<Record>>();
}

// Keeps "not given" apart from a text: the views turn the missing value into hasTelephone or
// hasEmail false, or into a placeholder.
std::optional<QString> optionalField(const QString &text) {
    if (text.isEmpty())
        return std::nullopt;
    return text.trimmed();
}

// A moment is shown in the device's time zone, and an unset one gives an empty text.
QString localHhmm(const std::optional<QDateTime> &at) {
    return at ? at->toLocalTime().toString(QStringLiteral("HH:mm")) : QString();
}

QString colorText(const QColor &color) {
    return color.name(QColor::HexRgb);
}

// Lets patchPrestataires, whose task yields an int, go through store, which takes tasks without a
// result; the number is dropped and an exception still passes through.
QCoro::Task<void> asVoid(QCoro::Task<int> task) {
    co_await std::move(task);
}

// Everything is taken by value because the coroutine goes on after its caller has returned. It
// touches no model, so a tab closed or moved to another reservation meanwhile changes nothing: the
// list reloaded is the one the change was made for. `list` is a bare pointer and must outlive the
// wait.
QCoro::Task<void> storeThenReload(QCoro::Task<void> change, QString failure, const ProviderDef *list,
                                  QString reservationId) {
    try {
        co_await std::move(change);
    } catch (...) {
        // The sheet that asked has closed: say so rather than lose it silently.
        Shell::instance()->showSnack(failure, 4000, true);
    }
    // Reached after a failure as well, so the list shown is read again whatever became of the
    // write. The container is asked for only now, since it may have gone during the wait.
    if (ProviderContainer *container = ProviderContainer::current())
        container->invalidate(*list, reservationId);
}

// The keys of one rating, shared by rate and rateAll so both write the same shape. A blank comment
// adds no key: the change then names the note alone.
QJsonObject ratingKeys(int note, const QString &commentaire) {
    QJsonObject keys;
    keys.insert(QStringLiteral("note"), note);
    const QString comment = commentaire.trimmed();
    if (!comment.isEmpty())
        keys.insert(QStringLiteral("commentaireNote"), comment);
    return keys;
}
} // namespace

EventDayTabModel::EventDayTabModel(QObject *parent) : QObject(parent) {}

void EventDayTabModel::setReservationId(const QString &id) {
    // Setting the same id again must not drop the running watch and its list.
    if (id == m_reservationId)
        return;
    m_reservationId = id;
    emit reservationIdChanged();
    rewatch();
}

// The kind decides which provider is watched, so a new one restarts the watch as a new reservation
// does. It is announced by the same signal; the rows follow with changed, emitted by derive.
void EventDayTabModel::setKind(const QString &kind) {
    if (kind == m_kind)
        return;
    m_kind = kind;
    emit reservationIdChanged();
    rewatch();
}

// Replaces the watch by one for the current kind and reservation. Without a container or a
// reservation id no new watch is made.
void EventDayTabModel::rewatch() {
    delete m_watch;
    ProviderContainer *container = ProviderContainer::current();
    if (container && !m_reservationId.isEmpty()) {
        // Any kind other than "prestataires" means the staff; derive, store and remove make the
        // same split, and a new kind would have to be added to each.
        const ProviderDef &def = m_kind == u"prestataires" ? prestatairesProvider : personnelProvider;
        m_watch = container->watch(def, m_reservationId, this);
        connect(m_watch->entry(), &ProviderEntry::changed, this, &EventDayTabModel::derive);
    }
    // Run at once, because the connection only reports later changes: the new entry may already
    // hold its list, and the old rows must go if it does not.
    derive();
}

QString EventDayTabModel::state() const {
    if (!m_watch || !m_watch->entry())
        return QStringLiteral("loading");
    const ProviderEntry *entry = m_watch->entry();
    // A retry after an error shows as loading, since the error only counts once the entry has
    // stopped loading.
    if (entry->hasError() && !entry->loading())
        return QStringLiteral("error");
    // Loading is not looked at here, so a reload keeps the list on screen instead of flashing back
    // to "loading".
    if (entry->hasValue() && !entry->hasError())
        return QStringLiteral("list");
    return QStringLiteral("loading");
}

QString EventDayTabModel::error() const {
    return m_watch && m_watch->entry() ? m_watch->entry()->error() : QString();
}

// Rebuilds rows and figures together from one reading of the list, then signals once, so the
// totals always match the rows shown.
void EventDayTabModel::derive() {
    m_items.clear();
    if (m_kind == u"prestataires") {
        const QList<Prestataire> list = valueOf<Prestataire>(m_watch);
        for (const Prestataire &p : list)
            m_items.append(prestataireView(p));
        m_figures = prestatairesFigures(list);
    } else {
        const QList<PersonnelMembre> list = valueOf<PersonnelMembre>(m_watch);
        for (const PersonnelMembre &m : list)
            m_items.append(personnelView(m));
        m_figures = personnelFigures(list);
    }
    emit changed();
}

// Kind and reservation are read when the change is asked for, not when it ends, so switching tabs
// during the write does not redirect the reload. Nothing is awaited here: callers get control back
// before the change is stored, and a failure reaches the user as a snack.
void EventDayTabModel::store(QCoro::Task<void> change, QString failure) {
    storeThenReload(std::move(change), std::move(failure),
                    m_kind == u"prestataires" ? &prestatairesProvider : &personnelProvider, m_reservationId);
}

// Builds the record without storing it. The caller supplies the member id, so the same inputs give
// the same record.
PersonnelMembre EventDayTabModel::newMembre(const QString &reservationId, const QString &nom,
                                            const QString &prenom, const QString &telephone,
                                            const QString &poste, const QString &arrivee,
                                            const QString &depart, const QString &memberId) {
    PersonnelMembre m;
    m.id = memberId;
    m.nom = nom.trimmed();
    m.prenom = prenom.trimmed();
    m.telephone = optionalField(telephone);
    m.poste = RolePermissions::fromString(poste);
    m.reservationId = reservationId;
    // A time that does not read is kept as no time: "25:00" becomes empty in typedTime, then no
    // value here. The sheet can warn beforehand with timeProblem.
    m.heureArriveePrev = optionalField(EventDayUi::typedTime(arrivee));
    m.heureDepartPrev = optionalField(EventDayUi::typedTime(depart));
    // The code is made from the same two ids the record carries; changing either id afterwards
    // would leave a badge that no longer matches its member.
    m.codeQr = EventDayCodes::staffCode(reservationId, memberId);
    return m;
}

// The provider's counterpart of newMembre, with the same rules for blank fields, times and ids.
// Type and payment status arrive as names and are turned into their enum values here.
Prestataire EventDayTabModel::newPrestataire(const QString &reservationId, const QString &nom,
                                             const QString &type, const QString &telephone,
                                             const QString &email, const QString &montant,
                                             const QString &arrivee, const QString &statut,
                                             const QString &notes, const QString &memberId) {
    Prestataire p;
    p.id = memberId;
    p.nom = nom.trimmed();
    p.type = PH::typeFrom(type);
    p.telephone = optionalField(telephone);
    p.email = optionalField(email);
    // Read as every typed amount is: "150 000" is 150000; what does not read is 0.
    p.montantDevis = double(lireNombreSaisi(montant, Saisie::kMontantMax).valeur.value_or(0));
    p.statutPaiement = PH::statutFrom(statut);
    p.heureArriveePrev = optionalField(EventDayUi::typedTime(arrivee));
    p.notes = optionalField(notes);
    p.reservationId = reservationId;
    p.codeQr = EventDayCodes::providerCode(reservationId, memberId);
    return p;
}

// A blank name or a missing reservation stores nothing and says nothing. The new id is drawn once
// and passed on, so the record and its code share it.
void EventDayTabModel::addMembre(const QString &nom, const QString &prenom, const QString &telephone,
                                 const QString &poste, const QString &arrivee, const QString &depart) {
    if (nom.trimmed().isEmpty() || m_reservationId.isEmpty())
        return;
    const PersonnelMembre m = newMembre(m_reservationId, nom, prenom, telephone, poste, arrivee, depart,
                                        EventDayCodes::newMemberId());
    store(EventDayStore::addPersonnel(Preferences::instance().account(), m),
          QStringLiteral("Échec : le membre n'a pas pu être ajouté."));
}

void EventDayTabModel::addPrestataire(const QString &nom, const QString &type, const QString &telephone,
                                      const QString &email, const QString &montant, const QString &arrivee,
                                      const QString &statut, const QString &notes) {
    // The length is measured on the trimmed name, the one that gets stored, so surrounding spaces
    // do not count against the limit.
    if (nom.trimmed().isEmpty() || nom.trimmed().size() > EventDayUi::kLongestProviderName ||
        m_reservationId.isEmpty())
        return;
    const Prestataire p = newPrestataire(m_reservationId, nom, type, telephone, email, montant, arrivee,
                                         statut, notes, EventDayCodes::newMemberId());
    store(EventDayStore::addPrestataire(Preferences::instance().account(), p),
          QStringLiteral("Échec : le prestataire n'a pas pu être ajouté."));
}

// The store needs to know which list the id belongs to; it is taken from the current kind, so the
// id must come from a row of the list now shown.
void EventDayTabModel::remove(const QString &id) {
    const bool prestataires = m_kind == u"prestataires";
    store(EventDayStore::remove(Preferences::instance().account(),
                                prestataires ? Kind::Prestataires : Kind::Personnel, m_reservationId, id),
          prestataires ? QStringLiteral("Échec : le prestataire n'a pas pu être supprimé.")
                       : QStringLiteral("Échec : le membre n'a pas pu être retiré."));
}

// Sends only the payment status for this provider; the amount is not part of the change, and the
// paid total follows when derive counts the reloaded list.
void EventDayTabModel::markPaid(const QString &id) {
    QJsonObject keys;
    keys.insert(QStringLiteral("statutPaiement"), PH::statutName(StatutPaiement::solde));
    QList<EventDayStore::Change> changes{{id, keys}};
    store(
        asVoid(EventDayStore::patchPrestataires(Preferences::instance().account(), m_reservationId, changes)),
        QStringLiteral("Échec : le paiement n'a pas pu être enregistré."));
}

void EventDayTabModel::rate(const QString &id, int note, const QString &commentaire) {
    // 0 is how prestataireView shows "not rated yet", so it must not be stored as a note.
    if (note < 1 || note > 5)
        return;
    QList<EventDayStore::Change> changes{{id, ratingKeys(note, commentaire)}};
    store(
        asVoid(EventDayStore::patchPrestataires(Preferences::instance().account(), m_reservationId, changes)),
        QStringLiteral("Échec : la note n'a pas pu être enregistrée."));
}

// Gathers all the ratings into one change, hence one write, one reload and at most one failure
// message for the whole sheet.
void EventDayTabModel::rateAll(const QVariantList &notes) {
    QList<EventDayStore::Change> changes;
    for (const QVariant &item : notes) {
        const QVariantMap entry = item.toMap();
        // Never rounded: 4.6 is no rating, as 6 is not.
        const JsonNumbers::Whole note = JsonNumbers::whole(entry.value(QStringLiteral("note")), 1, 5);
        // An entry that is no rating is left out without stopping the others: notes 3, 6 and 4
        // give two changes.
        if (note)
            changes.append({entry.value(QStringLiteral("id")).toString(),
                            ratingKeys(int(*note), entry.value(QStringLiteral("commentaire")).toString())});
    }
    // With no usable rating there is nothing to write, and no reload either.
    if (changes.isEmpty())
        return;
    store(
        asVoid(EventDayStore::patchPrestataires(Preferences::instance().account(), m_reservationId, changes)),
        QStringLiteral("Échec : les notes n'ont pas pu être enregistrées."));
}

QVariantMap EventDayTabModel::personnelView(const PersonnelMembre &m) {
    QString icon = QStringLiteral("clock");
    QString text = QStringLiteral("Non pointé");
    QString tone = QStringLiteral("textMuted");
    // The departure is tested first because someone who has left usually has an arrival too: in at
    // 18:05 and out at 23:10 must read "Parti à 23:10", not "Présent depuis 18:05". The expected
    // time only shows while neither has been recorded.
    if (m.departReelle) {
        icon = QStringLiteral("logout");
        text = QStringLiteral("Parti à ") + localHhmm(m.departReelle);
    } else if (m.arriveeReelle) {
        icon = QStringLiteral("check_circle");
        text = QStringLiteral("Présent depuis ") + localHhmm(m.arriveeReelle);
        tone = QStringLiteral("success");
    } else if (m.heureArriveePrev) {
        text = QStringLiteral("Attendu à ") + *m.heureArriveePrev;
    }
    // A missing expected arrival is shown as a dash, while a missing expected departure or real
    // time is an empty text that the page can test.
    return {{QStringLiteral("id"), m.id},
            {QStringLiteral("nomComplet"), m.nomComplet()},
            {QStringLiteral("telephone"), m.telephone.value_or(QString())},
            {QStringLiteral("hasTelephone"), m.telephone.has_value()},
            {QStringLiteral("poste"), RolePermissions::nameOf(m.poste)},
            {QStringLiteral("roleLabel"), RolePermissions::labelOf(m.poste)},
            {QStringLiteral("roleColor"), colorText(RolePermissions::colorOf(m.poste))},
            {QStringLiteral("permissions"), RolePermissions::permissionsOf(m.poste)},
            {QStringLiteral("attendanceIcon"), icon},
            {QStringLiteral("attendanceText"), text},
            {QStringLiteral("attendanceTone"), tone},
            {QStringLiteral("codeQr"), m.codeQr},
            {QStringLiteral("arriveePrev"), m.heureArriveePrev.value_or(QStringLiteral("—"))},
            {QStringLiteral("departPrev"), m.heureDepartPrev.value_or(QString())},
            {QStringLiteral("arrivee"), localHhmm(m.arriveeReelle)},
            {QStringLiteral("depart"), localHhmm(m.departReelle)}};
}

// Counts with the same precedence as personnelView, so the figures agree with the rows: a member
// with a departure counts as gone, never as present too.
QVariantMap EventDayTabModel::personnelFigures(const QList<PersonnelMembre> &list) {
    int presents = 0;
    int partis = 0;
    for (const PersonnelMembre &m : list) {
        if (m.departReelle)
            ++partis;
        else if (m.arriveeReelle)
            ++presents;
    }
    const int total = int(list.size());
    // Each member falls in one group at most, so the remainder cannot be negative: 10 members with
    // 6 present and 1 gone leave 3 expected, including those with no expected time.
    return {{QStringLiteral("total"), total},
            {QStringLiteral("presents"), presents},
            {QStringLiteral("partis"), partis},
            {QStringLiteral("attendus"), total - presents - partis}};
}

QVariantMap EventDayTabModel::prestataireView(const Prestataire &p) {
    // The amount comes twice: `montant` is empty when there is none, so a row can hide it, while
    // `devis` always holds a text. Likewise a `note` of 0 goes with `rated` false. Enums travel
    // both as a name, for logic, and as a label, for display.
    return {{QStringLiteral("id"), p.id},
            {QStringLiteral("nom"), p.nom},
            {QStringLiteral("type"), PH::typeName(p.type)},
            {QStringLiteral("typeLabel"), PH::typeLabel(p.type)},
            {QStringLiteral("typeIcon"), PH::typeIcon(p.type)},
            {QStringLiteral("typeColor"), colorText(PH::typeColor(p.type))},
            {QStringLiteral("statut"), PH::statutName(p.statutPaiement)},
            {QStringLiteral("statutLabel"), PH::statutLabel(p.statutPaiement)},
            {QStringLiteral("statutIcon"), PH::statutIcon(p.statutPaiement)},
            {QStringLiteral("statutTone"), PH::statutTone(p.statutPaiement)},
            {QStringLiteral("solde"), p.statutPaiement == StatutPaiement::solde},
            {QStringLiteral("montant"), p.montantDevis > 0 ? Formats::money(p.montantDevis) : QString()},
            {QStringLiteral("devis"), Formats::money(p.montantDevis)},
            {QStringLiteral("rated"), p.note.has_value()},
            {QStringLiteral("note"), p.note.value_or(0)},
            {QStringLiteral("commentaire"), p.commentaireNote.value_or(QString())},
            {QStringLiteral("hasTelephone"), p.telephone.has_value()},
            {QStringLiteral("telephone"), p.telephone.value_or(QString())},
            {QStringLiteral("hasEmail"), p.email.has_value()},
            {QStringLiteral("email"), p.email.value_or(QString())},
            {QStringLiteral("arriveePrev"), p.heureArriveePrev.value_or(QString())},
            {QStringLiteral("arrivee"), localHhmm(p.arriveeReelle)},
            {QStringLiteral("notes"), p.notes.value_or(QString())},
            {QStringLiteral("codeQr"), p.codeQr}};
}

QVariantMap EventDayTabModel::prestatairesFigures(const QList<Prestataire> &list) {
    double total = 0;
    double paye = 0;
    int unrated = 0;
    for (const Prestataire &p : list) {
        total += p.montantDevis;
        // Only a fully settled provider counts as paid; any other status adds nothing. With 150
        // 000 settled and 50 000 not, the total is 200 000 and the paid part 150 000.
        if (p.statutPaiement == StatutPaiement::solde)
            paye += p.montantDevis;
        if (!p.note)
            ++unrated;
    }
    // What is left is read against the two figures shown above it.
    const qint64 reste = MoneySplit::byAmount(total, paye).rest;
    return {{QStringLiteral("totalDevis"), Formats::money(total)},
            {QStringLiteral("totalPaye"), Formats::money(paye)},
            {QStringLiteral("reste"), Formats::money(double(reste))},
            {QStringLiteral("resteDu"), reste > 0},
            {QStringLiteral("hasDevis"), total > 0},
            {QStringLiteral("unrated"), unrated}};
}

// ---- the sheets' tables --------------------------------------------------

QVariantList EventDayUi::roles() {
    // Here `name` is the value personnelView gives as `poste`, so a choice in the sheet can be
    // compared with a row.
    QVariantList out;
    for (RolePersonnel role : RolePermissions::all())
        out.append(QVariantMap{{QStringLiteral("name"), RolePermissions::nameOf(role)},
                               {QStringLiteral("label"), RolePermissions::labelOf(role)},
                               {QStringLiteral("color"), colorText(RolePermissions::colorOf(role))}});
    return out;
}

QVariantList EventDayUi::types() {
    QVariantList out;
    for (TypePrestataire type : PH::types())
        out.append(QVariantMap{{QStringLiteral("name"), PH::typeName(type)},
                               {QStringLiteral("label"), PH::typeLabel(type)},
                               {QStringLiteral("icon"), PH::typeIcon(type)},
                               {QStringLiteral("color"), colorText(PH::typeColor(type))}});
    return out;
}

QVariantList EventDayUi::statuts() {
    QVariantList out;
    // Carries a tone where the types carry a hex colour, matching `statutTone` in prestataireView.
    for (StatutPaiement statut : PH::statuts())
        out.append(QVariantMap{{QStringLiteral("name"), PH::statutName(statut)},
                               {QStringLiteral("label"), PH::statutLabel(statut)},
                               {QStringLiteral("icon"), PH::statutIcon(statut)},
                               {QStringLiteral("tone"), PH::statutTone(statut)}});
    return out;
}

// Pads both parts to two digits, so 9 and 5 give "09:05". Ranges are not checked here: typedTime
// does that before calling.
QString EventDayUi::hhmm(int hour, int minute) {
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QChar(u'0')).arg(minute, 2, 10, QChar(u'0'));
}

// Normalises what was typed to HH:mm, or gives an empty text when it is blank, malformed or out of
// range; timeProblem tells blank from wrong.
QString EventDayUi::typedTime(const QString &text) {
    // The separator is optional and minutes need two digits: "18h30" and "1830" give 18:30, "930"
    // backtracks to 9 and 30 and gives 09:30, "7" gives 07:00, while "18h" and "9:5" do not match.
    static const QRegularExpression time(QStringLiteral("^(\\d{1,2})(?:[:hH]?(\\d{2}))?$"));
    const QRegularExpressionMatch match = time.match(text.trimmed());
    if (!match.hasMatch())
        return {};
    const int hour = match.captured(1).toInt();
    const int minute = match.captured(2).isEmpty() ? 0 : match.captured(2).toInt();
    if (hour > 23 || minute > 59)
        return {};
    return hhmm(hour, minute);
}

// An empty answer means no problem. A blank field is accepted because the time is optional;
// "24:00" gets the message.
QString EventDayUi::timeProblem(const QString &text) {
    if (text.trimmed().isEmpty() || !typedTime(text).isEmpty())
        return {};
    return QStringLiteral("Heure au format HH:mm, de 00:00 à 23:59");
}

QVariantMap EventDayUi::spaceOf(const QVariantMap &reservation) {
    // An absent key and an explicit null both become an empty text, which the fallback below
    // relies on.
    const auto textOf = [](const QVariant &value) {
        return !value.isValid() || value.isNull() ? QString() : value.toString();
    };
    QString nom = textOf(reservation.value(QStringLiteral("espaceNom")));
    // The flat name wins; the nested `espace` object is read only when it is missing. If that is
    // absent too, the conversions yield an empty map and so an empty name.
    if (nom.isEmpty())
        nom = textOf(reservation.value(QStringLiteral("espace")).toMap().value(QStringLiteral("nom")));
    return {{QStringLiteral("espaceId"), textOf(reservation.value(QStringLiteral("espaceId")))},
            {QStringLiteral("espaceNom"), nom}};
}

// A reservation without a status counts as not finished, as does any spelling other than this
// exact one.
bool EventDayUi::isTermine(const QVariantMap &reservation) {
    return reservation.value(QStringLiteral("statut")).toString() == u"TERMINE";
}

// Renames the keys of a prestataireView map to the ones a badge carries; the type's label, not its
// name, becomes the printed role.
QVariantMap EventDayUi::providerBadge(const QVariantMap &view) {
    return {{QStringLiteral("nomInvite"), view.value(QStringLiteral("nom"))},
            {QStringLiteral("typeBadge"), QStringLiteral("PRESTATAIRE")},
            {QStringLiteral("codeQr"), view.value(QStringLiteral("codeQr"))},
            {QStringLiteral("role"), view.value(QStringLiteral("typeLabel"))}};
}

QString EventDayUi::providerBadgeFileName(const QString &nom) {
    // Only the name is handed over, under the badge key, so a provider's file is named by the same
    // rule as other single badges.
    return BadgesUi::singleFileName(QVariantMap{{QStringLiteral("nomInvite"), nom}});
}

QString EventDayUi::providerWhatsAppText(const QVariantMap &view, const QVariantMap &reservation) {
    const QVariant event = reservation.value(QStringLiteral("nomEvenement"));
    // Empty entries become blank lines once joined; the asterisks and underscores are WhatsApp's
    // marks for bold and italic. `view` is a prestataireView map, and a reservation without an
    // event name keeps its line with nothing after the colon.
    const QStringList lines{
        QStringLiteral("*Prestataire — Zelka Ridad*"),
        QString(),
        QStringLiteral("Bonjour ") + view.value(QStringLiteral("nom")).toString() + u',',
        QString(),
        QStringLiteral("Vous êtes prestataire pour :"),
        QStringLiteral("Événement : ") + (event.isNull() ? QString() : event.toString()),
        QStringLiteral("Votre rôle : ") + view.value(QStringLiteral("typeLabel")).toString(),
        QString(),
        QStringLiteral("Votre code d'accès : ") + view.value(QStringLiteral("codeQr")).toString(),
        QString(),
        QStringLiteral("_Zelka Vovad_")};
    return lines.join(u'\n');
}

QString EventDayUi::providerWhatsAppUrl(const QVariantMap &view, const QVariantMap &reservation) {
    // No recipient: the user picks the chat; the stored number is not put in the link.
    return whatsAppUrl(QString(), providerWhatsAppText(view, reservation));
}

// ---- the team invitation -------------------------------------------------

QVariantList InviterMembreForm::roles() {
    QVariantList out;
    for (EmployeeRole role : Roles::all())
        out.append(QVariantMap{{QStringLiteral("name"), Roles::name(role)},
                               {QStringLiteral("label"), Roles::label(role)},
                               {QStringLiteral("emoji"), Roles::emoji(role)}});
    return out;
}

// The role comes as a name, and one that is not known falls back to receptionniste, as in viewOf
// and genererNow, so the message and the sheet name the same role.
QString InviterMembreForm::message(const QString &code, const QString &nom, const QString &role,
                                   const QDateTime &expiresAt) {
    const EmployeeRole r = Roles::fromName(role, EmployeeRole::receptionniste);
    // Shown in the sender's local time; the quotes keep the "à" as literal text within the date
    // format.
    const QString expiry = expiresAt.toLocalTime().toString(QStringLiteral("dd/MM/yyyy 'à' HH:mm"));
    const QStringList lines{
        QStringLiteral("Bonjour ") + nom + QStringLiteral(" 👋"),
        QString(),
        QStringLiteral("Tu es invité(e) à rejoindre l'équipe Zelka Ridad en tant que ") + Roles::emoji(r) +
            QStringLiteral(" *") + Roles::label(r) + QStringLiteral("*."),
        QString(),
        QStringLiteral("🔑 Ton code d'invitation : *") + code + u'*',
        QStringLiteral("⏳ Expire le ") + expiry,
        QString(),
        QStringLiteral("📱 Comment l'activer :"),
        QStringLiteral("1. Télécharge l'app Zelka Ridad"),
        QStringLiteral("2. Sur l'écran de connexion, appuie sur *\"J'ai un code d'invitation\"*"),
        QStringLiteral("3. Entre le code ci-dessus et crée ton compte"),
        QString(),
        QStringLiteral("À bientôt !")};
    return lines.join(u'\n');
}

// What the sheet shows once the invitation exists. The link holds the full message, ready to send,
// with no recipient set so that the user picks the chat.
QVariantMap InviterMembreForm::viewOf(const QString &code, const QString &nom, const QString &role,
                                      const QDateTime &expiresAt) {
    const EmployeeRole r = Roles::fromName(role, EmployeeRole::receptionniste);
    return {{QStringLiteral("code"), code},
            {QStringLiteral("nom"), nom},
            {QStringLiteral("roleText"), Roles::emoji(r) + u' ' + Roles::label(r)},
            // The code lives as long as the invitation does: its own expiry, not a fixed delay.
            {QStringLiteral("expiry"), QStringLiteral("Expire le ") + expiresAt.toLocalTime().toString(
                                                                          QStringLiteral("dd/MM 'à' HH:mm"))},
            {QStringLiteral("whatsAppUrl"), whatsAppUrl(QString(), message(code, nom, role, expiresAt))}};
}

// Texts are taken by value because they are used in a coroutine that can outlive the caller's own.
// Success ends in created, and failure leaves the form open to another try with a snack.
QCoro::Task<void> InviterMembreForm::genererNow(QString nom, QString role, QString espaceId,
                                                QString espaceNom) {
    nom = nom.trimmed();
    ProviderContainer *container = ProviderContainer::current();
    // m_busy stops a second request while one is under way. It is set before the first wait and
    // must be cleared on both ways out, or the form would refuse every later try.
    if (nom.isEmpty() || m_busy || !container)
        co_return;
    // The form may be destroyed while the server answers, so after the wait its members are
    // reached only through this pointer, once tested.
    QPointer<InviterMembreForm> self(this);
    m_busy = true;
    emit changed();
    // An invitation not tied to a space carries no value rather than an empty id.
    const std::optional<QString> space = espaceId.isEmpty() ? std::nullopt : std::optional<QString>(espaceId);
    const std::optional<QString> spaceName =
        espaceNom.isEmpty() ? std::nullopt : std::optional<QString>(espaceNom);
    const EmployeeRole chosen = Roles::fromName(role, EmployeeRole::receptionniste);
    QString failure;
    try {
        const Invitation invitation =
            co_await container->notifier<InvitationsNotifier>()->creer(nom, chosen, space, spaceName);
        // The code shows where the button was: the rest of a double click
        // on it goes nowhere.
        DoubleClickShield::instance().couvrir();
        // The view is built from the invitation returned, not from the typed fields, so it shows
        // the stored name, role and expiry. m_busy is cleared before created, so its handlers find
        // the form idle.
        if (self) {
            self->m_busy = false;
            emit self->changed();
            emit self->created(
                viewOf(invitation.code, invitation.nom, Roles::name(invitation.role), invitation.expiresAt));
        }
        co_return;
    } catch (...) {
        // The text is made inside the handler because the current exception is gone once it ends.
        // No answer is told apart from a refusal: the invitation may exist already, so the user is
        // asked to try again rather than told it failed.
        failure = InvitationsNotifier::outcomeUnknown(std::current_exception())
                      ? QStringLiteral("La réponse du serveur n'est pas arrivée : réessayez, l'invitation ne "
                                       "sera pas créée deux fois.")
                      : QStringLiteral("Échec : ") + failureText(std::current_exception());
    }
    if (self) {
        self->m_busy = false;
        emit self->changed();
    }
    // Told even when the sheet has closed meanwhile.
    Shell::instance()->showSnack(failure, 5000, true);
}
