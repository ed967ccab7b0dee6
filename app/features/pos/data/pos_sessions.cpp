#include "pos_sessions.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QPointer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "core/api/api_exception.h"
#include "core/api/token_storage.h"
#include "core/storage/device_record_list.h"
#include "core/storage/preferences.h"
#include "pos_storage.h"

const QString PosSessions::kSessionsKey = QStringLiteral("pos_sessions_en_cours");
const QString PosSessions::kPositionKey = QStringLiteral("pos_bulle_position");

namespace {
const bool kSessionsKeyDeclared = KeyLifetimes::declareRecords(
    PosSessions::kSessionsKey, KeyLifetime::Account, "the registers' open orders: a bar's tabs still open");
const bool kPositionKeyDeclared = KeyLifetimes::declare(PosSessions::kPositionKey, KeyLifetime::Device,
                                                        "where the register bubble sits on this screen");

const DeviceRecordList &storedSessions() {
    static const DeviceRecordList list(PosSessions::kSessionsKey,
                                       QStringLiteral("Commandes en cours illisibles"));
    return list;
}

quint64 nextUid() {
    static std::atomic<quint64> counter{0};
    return ++counter;
}

QString compact(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<QString> optionalText(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

void insertIfSet(QJsonObject &object, const QString &key, const std::optional<QString> &value) {
    if (value)
        object.insert(key, *value);
}

// A session of an older version may still carry the waiter's PIN in clear.
bool hasClearPin(const QJsonObject &session) {
    return session.value(QStringLiteral("serveur")).toObject().contains(QStringLiteral("pin"));
}

// The entries of an older version's single text, each as a record row.
QList<DeviceRecordList::Row> rowsOf(const QList<PosSession> &sessions) {
    QList<DeviceRecordList::Row> rows;
    for (const PosSession &session : sessions)
        rows.append({session.caisse.id, session.toJson(), {}});
    return rows;
}

// The selected order: a whole number from 0 up, which the session brings
// within its orders. Anything else is damage, refused like the rest.
int selectedIndexOf(const QJsonObject &session) {
    const QJsonValue value = session.value(QStringLiteral("idx"));
    if (value.isUndefined() || value.isNull())
        return 0;
    // Qt keeps a whole JSON number of the 64-bit range as an integer (1e10
    // too); 1.5, or a figure past 64 bits, is a double.
    const QVariant raw = value.toVariant();
    const bool whole = raw.typeId() == QMetaType::LongLong || raw.typeId() == QMetaType::Int;
    if (!whole || raw.toLongLong() < 0 || raw.toLongLong() > PosLimites::kIndexMax)
        throw FormatError(
            QStringLiteral("Commandes en cours illisibles : « idx » hors des bornes (de 0 à %1)")
                .arg(QLocale(QLocale::French).toString(PosLimites::kIndexMax)));
    return int(raw.toLongLong());
}

QList<PosSession> sessionsOfText(const QString &text) {
    QList<PosSession> read;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    for (const QJsonValue &entry : doc.array()) {
        try {
            PosSession s = PosSession::fromJson(entry.toObject());
            // A later entry for the same register replaces the earlier one.
            const auto same = std::find_if(read.begin(), read.end(),
                                           [&s](const PosSession &r) { return r.caisse.id == s.caisse.id; });
            if (same != read.end())
                *same = std::move(s);
            else
                read.append(std::move(s));
        } catch (...) {
            // An entry that cannot be read is left out; the others come back.
        }
    }
    return read;
}
} // namespace

// ---------------------------------------------------------------- PosTicket

PosTicket::PosTicket(QString label_) : label(std::move(label_)), m_uid(nextUid()) {}

int PosTicket::indexOf(const QString &produitId) const {
    for (int i = 0; i < lignes.size(); ++i)
        if (lignes.at(i).produit.id == produitId)
            return i;
    return -1;
}

const LignePanier *PosTicket::ligne(const QString &produitId) const {
    const int i = indexOf(produitId);
    return i < 0 ? nullptr : &lignes.at(i);
}

int PosTicket::quantiteDe(const QString &produitId) const {
    const LignePanier *found = ligne(produitId);
    return found ? found->quantite : 0;
}

void PosTicket::ajouter(const Produit &produit) {
    const int i = indexOf(produit.id);
    if (i < 0)
        lignes.append({produit, 1});
    else
        lignes[i] = lignes.at(i).copyWith(lignes.at(i).quantite + 1);
}

bool PosTicket::changerQuantite(const QString &produitId, int delta) {
    const int i = indexOf(produitId);
    if (i < 0)
        return false;
    const int quantite = lignes.at(i).quantite + delta;
    if (quantite > 0)
        lignes[i] = lignes.at(i).copyWith(quantite);
    else
        lignes.removeAt(i);
    return true;
}

void PosTicket::viderPanier() {
    lignes.clear();
    remise.reset();
}

void PosTicket::retirerVendu(const QList<LignePanier> &vendues) {
    for (const LignePanier &vendue : vendues)
        changerQuantite(vendue.produit.id, -vendue.quantite);
    remise.reset();
    venteId.reset();
}

int PosTicket::nbArticles() const {
    // Each line is bounded, not their number: counted wide, shown at most
    // as the largest int.
    qint64 n = 0;
    for (const LignePanier &l : lignes)
        n += l.quantite;
    return int(std::min<qint64>(n, std::numeric_limits<int>::max()));
}

double PosTicket::totalBrut() const {
    double total = 0;
    for (const LignePanier &l : lignes)
        total += l.produit.prix * l.quantite;
    return total;
}

double PosTicket::montantRemise() const {
    return remise ? remise->calculer(totalBrut()) : 0;
}

QJsonObject PosTicket::toJson() const {
    QJsonArray rows;
    for (const LignePanier &l : lignes)
        rows.append(QJsonObject{{"produit", l.produit.toJson()}, {"quantite", l.quantite}});
    QJsonObject object{{"label", label}, {"lignes", rows}};
    if (remise)
        object.insert(QStringLiteral("remise"), remise->toJson());
    insertIfSet(object, QStringLiteral("reservationId"), reservationId);
    insertIfSet(object, QStringLiteral("reservationLabel"), reservationLabel);
    insertIfSet(object, QStringLiteral("clientNom"), clientNom);
    insertIfSet(object, QStringLiteral("clientTel"), clientTel);
    insertIfSet(object, QStringLiteral("venteId"), venteId);
    return object;
}

PosTicket PosTicket::fromJson(const QJsonObject &object) {
    PosTicket ticket(object.value(QStringLiteral("label")).toString(QStringLiteral("Commande")));
    for (const QJsonValue &row : object.value(QStringLiteral("lignes")).toArray()) {
        // Read as every cart line is: a whole quantity within bounds.
        const LignePanier read = LignePanier::fromJson(row.toObject());
        // A later line of the same product replaces an earlier one.
        const int i = ticket.indexOf(read.produit.id);
        if (i < 0)
            ticket.lignes.append(read);
        else
            ticket.lignes[i] = read;
    }
    const QJsonValue remise = object.value(QStringLiteral("remise"));
    if (!remise.isUndefined() && !remise.isNull())
        ticket.remise = Remise::fromJson(remise.toObject());
    ticket.reservationId = optionalText(object, QStringLiteral("reservationId"));
    ticket.reservationLabel = optionalText(object, QStringLiteral("reservationLabel"));
    ticket.clientNom = optionalText(object, QStringLiteral("clientNom"));
    ticket.clientTel = optionalText(object, QStringLiteral("clientTel"));
    ticket.venteId = optionalText(object, QStringLiteral("venteId"));
    return ticket;
}

// --------------------------------------------------------------- PosSession

PosSession::PosSession(Caisse caisse_, std::optional<Serveur> serveur_, int idx_, QList<PosTicket> tickets_)
    : caisse(std::move(caisse_)), serveur(std::move(serveur_)), tickets(std::move(tickets_)) {
    if (tickets.isEmpty())
        tickets.append(PosTicket(QStringLiteral("Commande 1")));
    idx = std::clamp(idx_, 0, int(tickets.size()) - 1);
}

PosTicket *PosSession::ticketParUid(quint64 uid) {
    for (PosTicket &ticket : tickets)
        if (ticket.uid() == uid)
            return &ticket;
    return nullptr;
}

QList<const PosTicket *> PosSession::enCours() const {
    QList<const PosTicket *> found;
    for (const PosTicket &ticket : tickets)
        if (ticket.aDesLignes())
            found.append(&ticket);
    return found;
}

bool PosSession::aFinir() const {
    return std::any_of(tickets.begin(), tickets.end(), [](const PosTicket &t) { return t.aDesLignes(); });
}

double PosSession::total() const {
    double sum = 0;
    for (const PosTicket &ticket : tickets)
        sum += ticket.totalNet();
    return sum;
}

QString PosSession::resume() const {
    const qsizetype n = enCours().size();
    return QStringLiteral("%1 commande%2 · %3").arg(n).arg(n >= 2 ? QStringLiteral("s") : QString(), formatFcfa(total()));
}

QJsonObject PosSession::toJson() const {
    QJsonObject object{{"caisse", caisse.toJson()}};
    // The waiter by id and name only: the PIN never leaves the waiter list.
    if (serveur)
        object.insert(QStringLiteral("serveur"), QJsonObject{{"id", serveur->id}, {"nom", serveur->nom}});
    QJsonArray rows;
    for (const PosTicket &ticket : tickets)
        rows.append(ticket.toJson());
    object.insert(QStringLiteral("tickets"), rows);
    object.insert(QStringLiteral("idx"), idx);
    return object;
}

PosSession PosSession::fromJson(const QJsonObject &object) {
    QList<PosTicket> tickets;
    for (const QJsonValue &row : object.value(QStringLiteral("tickets")).toArray())
        tickets.append(PosTicket::fromJson(row.toObject()));
    const Caisse caisse = Caisse::fromJson(object.value(QStringLiteral("caisse")).toObject());
    std::optional<Serveur> serveur;
    const QJsonValue waiter = object.value(QStringLiteral("serveur"));
    if (waiter.isObject()) {
        const QJsonObject w = waiter.toObject();
        // No PIN hash: this waiter cannot unlock anything until a PIN is entered again.
        serveur = Serveur{w.value(QStringLiteral("id")).toString(), w.value(QStringLiteral("nom")).toString(), {}, {},
                          false, false};
    }
    return PosSession(caisse, serveur, selectedIndexOf(object), tickets);
}

// ------------------------------------------------------------ formatFcfa

QString formatFcfa(double amount) {
    // Rounded and written as a double, so no figure can overflow an integer
    // on the way; not a number shows as 0, as every amount on screen. Adding
    // 0 turns -0 (a small negative rounded) into 0.
    const double whole = std::isfinite(amount) ? std::round(amount) + 0.0 : 0.0;
    QString digits = QString::number(std::fabs(whole), 'f', 0);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(' '));
    return (whole < 0 ? QStringLiteral("-") : QString()) + digits + QStringLiteral(" F");
}

// ------------------------------------------------------------ BulleGeometrie

namespace {
double clampTo(double value, double low, double high) {
    // A range turned upside down by a small window gives its lower end.
    if (high < low)
        return low;
    return std::clamp(value, low, high);
}
} // namespace

QPointF BulleGeometrie::place(std::optional<QPointF> fractions) const {
    const QPointF f = fractions.value_or(QPointF(0, 1));
    // Narrow: against the nearer side edge.
    const double fx = large() ? f.x() : (f.x() < 0.5 ? 0.0 : 1.0);
    return borner({xMin() + fx * (xMax() - xMin()), yMin() + f.y() * (yMax() - yMin())});
}

double BulleGeometrie::gouttiere(std::optional<QPointF> fractions, bool droite) const {
    if (large())
        return 0;
    const QPointF at = place(fractions);
    const bool aDroite = at.x() + kLargeur / 2 > size.width() / 2;
    // The bubble and its margin on each side.
    return aDroite == droite ? kLargeur + 16 : 0;
}

QPointF BulleGeometrie::borner(QPointF pos) const {
    return {clampTo(pos.x(), xMin(), xMax()), clampTo(pos.y(), yMin(), yMax())};
}

QPointF BulleGeometrie::fractionsDe(QPointF pos) const {
    const double fx = xMax() > xMin() ? (pos.x() - xMin()) / (xMax() - xMin()) : 0;
    const double fy = yMax() > yMin() ? (pos.y() - yMin()) / (yMax() - yMin()) : 1;
    return {fx, fy};
}

bool BulleGeometrie::surCible(QPointF pos) const {
    const QPointF centre = pos + QPointF(31, 31);
    const QPointF d = centre - cible();
    return std::hypot(d.x(), d.y()) < 60;
}

// --------------------------------------------------------------- PosSessions

PosSessions *PosSessions::instance() {
    static PosSessions *sessions = [] {
        auto *made = new PosSessions(nullptr);
        // Nothing the user saw in an order is lost by quitting right after.
        if (QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, made,
                             &PosSessions::flush);
        return made;
    }();
    return sessions;
}

PosSessions *PosSessions::create(QQmlEngine *, QJSEngine *) {
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

PosSessions::PosSessions(QObject *parent) : QObject(parent), m_account(Preferences::instance().account()) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDelaiSauvegardeMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { save(); });
    // Each account sees its own registers only, and finds its open orders
    // again when it signs back in.
    connect(&Preferences::instance(), &Preferences::accountChanged, this, &PosSessions::suivreCompte);
    connect(&TokenStorage::instance(), &TokenStorage::sessionStored, this, [this] { load(); });
}

void PosSessions::suivreCompte() {
    const QString account = Preferences::instance().account();
    if (account == m_account)
        return;
    // What was changed under the old account is written there first.
    flush();
    oublierEnMemoire();
    m_account = account;
    if (!account.isEmpty())
        load();
}

void PosSessions::oublierEnMemoire() {
    m_timer.stop();
    m_connecte = false;
    m_sessions.clear();
    m_masquees.clear();
    m_ouvertes.clear();
    m_stored.clear();
    m_storedUnknown = false;
    m_loadedFor.reset();
    ++m_closings;
    emit sessionsChanged();
}

void PosSessions::setConnecte(bool connecte) {
    if (connecte == m_connecte)
        return;
    m_connecte = connecte;
    emit sessionsChanged();
}

int PosSessions::indexOf(const QString &caisseId) const {
    for (int i = 0; i < m_sessions.size(); ++i)
        if (m_sessions.at(i).caisse.id == caisseId)
            return i;
    return -1;
}

PosSession *PosSessions::session(const QString &caisseId) {
    const int i = indexOf(caisseId);
    return i < 0 ? nullptr : &m_sessions[i];
}

QList<PosSession *> PosSessions::sessions() {
    QList<PosSession *> all;
    for (PosSession &s : m_sessions)
        all.append(&s);
    return all;
}

PosSession *PosSessions::ouvrir(const Caisse &caisse, const std::optional<Serveur> &serveur) {
    if (indexOf(caisse.id) < 0)
        m_sessions.append(PosSession(caisse, serveur));
    PosSession *s = session(caisse.id);
    if (serveur) {
        s->serveur = serveur;
        s->serveurVerifie = true;
    }
    m_ouvertes.insert(caisse.id);
    m_masquees.remove(caisse.id);
    emit sessionsChanged();
    return s;
}

void PosSessions::fermer(const QString &caisseId) {
    m_ouvertes.remove(caisseId);
    const int i = indexOf(caisseId);
    if (i >= 0 && !m_sessions.at(i).aFinir())
        m_sessions.removeAt(i);
    changed();
    // The screen is gone: what it showed is written now, not in 400 ms.
    flush();
}

void PosSessions::changed() {
    emit sessionsChanged();
    m_timer.start();
}

void PosSessions::flush() {
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    save();
}

QList<const PosSession *> PosSessions::bulle() const {
    QList<const PosSession *> shown;
    for (const PosSession &s : m_sessions)
        if (s.aFinir() && !m_ouvertes.contains(s.caisse.id) && !m_masquees.contains(s.caisse.id))
            shown.append(&s);
    return shown;
}

QVariantList PosSessions::bulleQml() const {
    QVariantList rows;
    for (const PosSession *s : bulle()) {
        // Only a waiter who entered the PIN in this run reopens the register
        // in their name; a restored one is asked for it again.
        const QVariant serveur = s->serveur && s->serveurVerifie
                                     ? QVariant(QVariantMap{{"id", s->serveur->id}, {"nom", s->serveur->nom}})
                                     : QVariant::fromValue(nullptr);
        rows.append(QVariantMap{{"caisse", s->caisse.toJson().toVariantMap()},
                                {"caisseId", s->caisse.id},
                                {"nom", s->caisse.nom},
                                {"serveur", serveur},
                                {"resume", s->resume()}});
    }
    return rows;
}

int PosSessions::bulleCommandes() const {
    int n = 0;
    for (const PosSession *s : bulle())
        n += int(s->enCours().size());
    return n;
}

QString PosSessions::bulleTotal() const {
    double total = 0;
    for (const PosSession *s : bulle())
        total += s->total();
    return formatFcfa(total);
}

void PosSessions::masquer(const QStringList &caisseIds) {
    for (const QString &id : caisseIds)
        m_masquees.insert(id);
    emit sessionsChanged();
}

void PosSessions::abandonner(const QStringList &caisseIds) {
    for (const QString &id : caisseIds) {
        const int i = indexOf(id);
        if (i >= 0)
            m_sessions.removeAt(i);
        m_masquees.remove(id);
    }
    changed();
}

namespace {
// Built outside the coroutine: GCC 12 mishandles initializer lists in them.
QVariant positionTexts(QPointF position) {
    return QStringList{QString::number(position.x(), 'f', 4), QString::number(position.y(), 'f', 4)};
}

QCoro::Task<void> writePosition(QPointF position) {
    try {
        co_await Preferences::instance().setValue(PosSessions::kPositionKey, positionTexts(position));
    } catch (...) {
    }
}
} // namespace

void PosSessions::deplacer(double fx, double fy) {
    m_position = QPointF(fx, fy);
    emit sessionsChanged();
    writePosition(*m_position);
}

QPointF PosSessions::placeBulle(double w, double h, double top, double bottom) const {
    return BulleGeometrie{{w, h}, top, bottom}.place(m_position);
}

QPointF PosSessions::placer(QPointF fractions, double w, double h, double top, double bottom) const {
    return BulleGeometrie{{w, h}, top, bottom}.place(fractions);
}

double PosSessions::gouttiere(QPointF fractions, double w, double h, bool droite) const {
    return BulleGeometrie{{w, h}, 0, 0}.gouttiere(fractions, droite);
}

QPointF PosSessions::bornerBulle(double x, double y, double w, double h, double top, double bottom) const {
    return BulleGeometrie{{w, h}, top, bottom}.borner({x, y});
}

bool PosSessions::bulleSurCible(double x, double y, double w, double h, double top, double bottom) const {
    return BulleGeometrie{{w, h}, top, bottom}.surCible({x, y});
}

void PosSessions::poserBulle(double x, double y, double w, double h, double top, double bottom) {
    const QPointF f = BulleGeometrie{{w, h}, top, bottom}.fractionsDe({x, y});
    deplacer(f.x(), f.y());
}

namespace {
// What a save writes: the whole list again, or only the records that differ.
struct SavePlan {
    bool rewrite = false;
    QList<DeviceRecordList::Row> rows;  // rewrite: every record, in order
    QList<DeviceRecordList::Row> puts;  // else: new or changed records
    QStringList removes;                // else: records no longer wanted
};

SavePlan planSave(const QList<QPair<QString, QString>> &before, const QList<QPair<QString, QString>> &wanted,
                  const QList<QJsonObject> &objects, bool storedUnknown) {
    SavePlan plan;
    QHash<QString, QString> old;
    for (const auto &entry : before)
        old.insert(entry.first, entry.second);
    QSet<QString> wantedIds;
    QStringList wantedOrder;
    for (const auto &entry : wanted) {
        wantedIds.insert(entry.first);
        wantedOrder.append(entry.first);
    }
    QStringList keptOrder;
    for (const auto &entry : before) {
        if (wantedIds.contains(entry.first))
            keptOrder.append(entry.first);
        else
            plan.removes.append(entry.first);
    }
    // Records added by put go to the end: a change of order needs the whole list.
    plan.rewrite = storedUnknown || wantedOrder.mid(0, keptOrder.size()) != keptOrder;
    for (int i = 0; i < wanted.size(); ++i) {
        const DeviceRecordList::Row row{wanted.at(i).first, objects.at(i), QString()};
        if (plan.rewrite)
            plan.rows.append(row);
        else if (old.value(row.id) != wanted.at(i).second)
            plan.puts.append(row);
    }
    return plan;
}

QJsonObject identity(const QJsonObject &object) {
    return object;
}

// The transform that removes a preference.
QVariant absent(const QVariant &) {
    return {};
}
} // namespace

// The registry as it stands when the save runs: one record per register
// with an unfinished order, in the account the registry belongs to.
QCoro::Task<void> PosSessions::save() {
    // Nobody signed in: no register is anyone's to keep.
    if (m_account.isEmpty())
        co_return;
    ++m_savesStarted;
    ++m_savesRunning;
    QList<QPair<QString, QString>> wanted;
    QList<QJsonObject> objects;
    for (const PosSession &s : m_sessions) {
        if (!s.aFinir())
            continue;
        const QJsonObject object = s.toJson();
        wanted.append(qMakePair(s.caisse.id, compact(object)));
        objects.append(object);
    }
    const SavePlan plan = planSave(m_stored, wanted, objects, m_storedUnknown);
    m_stored = wanted;
    m_storedUnknown = false;
    const QString account = m_account;
    const quint64 closings = m_closings;
    QPointer<PosSessions> self(this);
    try {
        if (plan.rewrite) {
            co_await storedSessions().replaceAll(account, plan.rows);
        } else {
            for (const QString &id : plan.removes)
                co_await storedSessions().remove(account, id);
            for (const DeviceRecordList::Row &row : plan.puts)
                co_await storedSessions().put(account, row.id, row.record);
        }
    } catch (...) {
        // The registry goes on from memory; the next save writes the whole
        // list again, unless the registry was closed meanwhile: another
        // account's list must not be rewritten from what memory holds.
        if (self && closings == m_closings)
            m_storedUnknown = true;
    }
    if (self)
        --m_savesRunning;
}

void PosSessions::preparerVente(VenteDeCommande &vente, DeviceRecordList::Batch &lot) const {
    vente.trouvee = false;
    if (m_account.isEmpty() || vente.account != m_account)
        return;
    const int i = indexOf(vente.caisseId);
    if (i < 0)
        return;
    PosSession after = m_sessions.at(i);
    PosTicket *t = after.ticketParUid(vente.uid);
    if (!t)
        return;
    t->retirerVendu(vente.lignes);
    vente.trouvee = true;
    vente.sauvegardesAvant = m_savesStarted;
    vente.sauvegardeEnCours = m_savesRunning > 0;
    vente.fermeturesAvant = m_closings;
    // Only registers with an unfinished order are kept.
    if (after.aFinir()) {
        vente.record = after.toJson();
        lot.put(storedSessions(), vente.caisseId, *vente.record);
    } else {
        vente.record.reset();
        lot.remove(storedSessions(), vente.caisseId);
    }
}

void PosSessions::venteEnregistree(const VenteDeCommande &vente) {
    // Memory closed since (a sign-out): the next load reads what the commit stored.
    if (!vente.trouvee || vente.account != m_account || vente.fermeturesAvant != m_closings)
        return;
    // What the device holds for the register now, for the next save to
    // write only what differs. A save of ours that ran across the commit
    // may have written its older record after it: that one is written
    // again from memory.
    const auto stored =
        std::find_if(m_stored.begin(), m_stored.end(), [&vente](const QPair<QString, QString> &entry) {
            return entry.first == vente.caisseId;
        });
    const bool sure = !vente.sauvegardeEnCours && vente.sauvegardesAvant == m_savesStarted;
    const QString text = !sure ? QStringLiteral("?") : vente.record ? compact(*vente.record) : QString();
    if (sure && !vente.record) {
        if (stored != m_stored.end())
            m_stored.erase(stored);
    } else if (stored != m_stored.end()) {
        stored->second = text;
    } else {
        m_stored.append({vente.caisseId, text});
    }
    const int i = indexOf(vente.caisseId);
    if (i >= 0) {
        if (PosTicket *t = m_sessions[i].ticketParUid(vente.uid))
            t->retirerVendu(vente.lignes);
        // As when its screen closes: a register left with nothing to finish goes.
        if (!m_ouvertes.contains(vente.caisseId) && !m_sessions.at(i).aFinir())
            m_sessions.removeAt(i);
    }
    if (!sure)
        m_timer.start();
    emit sessionsChanged();
    emit commandeVendue(vente.caisseId);
}

QCoro::Task<QList<PosSession>> PosSessions::lireSessions(QString account) {
    Preferences &prefs = Preferences::instance();
    // An older version kept every session in one text, where a waiter's PIN
    // could stand in clear: read once, moved to records, and the text removed.
    const std::optional<QString> legacy = co_await prefs.getString(kSessionsKey);
    if (legacy) {
        const QList<PosSession> read = sessionsOfText(*legacy);
        co_await storedSessions().replaceAll(account, rowsOf(read));
        // In the account it was read from, even if the session changed meanwhile.
        const Preferences::Transform removeText = &absent;
        co_await prefs.updateFor(account, kSessionsKey, removeText);
        co_return read;
    }
    const DeviceRecordList::Readable<QJsonObject> rows =
        co_await storedSessions().loadReadableAs<QJsonObject>(account, identity);
    QList<PosSession> read;
    for (const QJsonObject &row : rows.records) {
        try {
            PosSession s = PosSession::fromJson(row);
            if (hasClearPin(row))
                co_await storedSessions().put(account, s.caisse.id, s.toJson());
            read.append(std::move(s));
        } catch (...) {
        }
    }
    co_return read;
}

namespace {
// Whether an order holds anything a user put in it.
bool entamee(const PosTicket &t) {
    return t.aDesLignes() || t.remise || t.reservationId || t.clientNom || t.clientTel || t.venteId;
}

// A register opened on screen before its stored record was read: the
// orders stored come back beside the ones made meanwhile, which keep
// the selection. A stored order's label that one on screen already uses
// takes the next free number.
void joindre(PosSession &affichee, const PosSession &stockee) {
    QList<PosTicket> entamees;
    for (const PosTicket &t : std::as_const(affichee.tickets))
        if (entamee(t))
            entamees.append(t);
    if (entamees.isEmpty()) {
        affichee.tickets = stockee.tickets;
        affichee.idx = std::clamp(stockee.idx, 0, int(stockee.tickets.size()) - 1);
        if (!affichee.serveur)
            affichee.serveur = stockee.serveur;
        return;
    }
    const quint64 choisie = affichee.selection().uid();
    QSet<QString> labels;
    for (const PosTicket &t : std::as_const(stockee.tickets))
        labels.insert(t.label);
    QList<PosTicket> tickets = stockee.tickets;
    for (PosTicket t : std::as_const(entamees)) {
        for (int n = int(tickets.size()) + 1; labels.contains(t.label); ++n)
            t.label = QStringLiteral("Commande %1").arg(n);
        labels.insert(t.label);
        tickets.append(t);
    }
    affichee.tickets = tickets;
    affichee.idx = 0;
    for (int i = 0; i < tickets.size(); ++i)
        if (tickets.at(i).uid() == choisie)
            affichee.idx = i;
}
} // namespace

void PosSessions::restaurer(const QList<PosSession> &restored) {
    for (const PosSession &s : restored) {
        const int i = indexOf(s.caisse.id);
        if (i < 0) {
            m_sessions.append(s);
        } else if (!m_ouvertes.contains(s.caisse.id)) {
            m_sessions[i] = s; // restored over one made before the load ended
        } else {
            // On screen: recording the stored copy alone would have the next
            // save write the screen's orders over it, and lose the stored ones.
            joindre(m_sessions[i], s);
            m_timer.start();
            emit commandesRestaurees(s.caisse.id);
        }
        m_stored.append({s.caisse.id, compact(s.toJson())});
    }
}

QCoro::Task<std::optional<QPointF>> PosSessions::lirePosition() {
    const QVariant stored = co_await Preferences::instance().value(kPositionKey);
    const QStringList texts = stored.toStringList();
    if (stored.typeId() != QMetaType::QStringList && stored.typeId() != QMetaType::QVariantList)
        co_return std::nullopt;
    if (texts.size() != 2)
        co_return std::nullopt;
    bool okX = false;
    bool okY = false;
    const double x = texts.at(0).toDouble(&okX);
    const double y = texts.at(1).toDouble(&okY);
    co_return QPointF(okX ? x : 0, okY ? y : 1);
}

QCoro::Task<void> PosSessions::load() {
    const QString account = m_account;
    if (m_loadedFor == account)
        co_return;
    m_loadedFor = account;
    if (account.isEmpty())
        co_return;
    // A closing while this reads (a sign-out) makes what it read stale.
    const quint64 closings = m_closings;
    QPointer<PosSessions> self(this);
    try {
        const QList<PosSession> restored = co_await lireSessions(account);
        if (!self)
            co_return;
        if (closings == m_closings)
            restaurer(restored);
    } catch (...) {
    }
    try {
        const std::optional<QPointF> position = co_await lirePosition();
        if (self && position && closings == m_closings)
            m_position = position;
    } catch (...) {
    }
    if (self)
        emit sessionsChanged();
}

QCoro::Task<void> PosSessions::fermerTout() {
    if (!m_timer.isActive()) {
        oublierEnMemoire();
        co_return;
    }
    // The last changes are taken as they stand, for the account they were
    // made under, before memory is emptied.
    m_timer.stop();
    QCoro::Task<void> saving = save();
    oublierEnMemoire();
    co_await saving;
}

QCoro::Task<QList<PosSession>> PosSessions::sessionsDuCompte() {
    const QString account = m_account;
    QList<PosSession> stored;
    if (!account.isEmpty()) {
        try {
            const DeviceRecordList::Readable<QJsonObject> rows =
                co_await storedSessions().loadReadableAs<QJsonObject>(account, identity);
            for (const QJsonObject &row : rows.records) {
                try {
                    stored.append(PosSession::fromJson(row));
                } catch (...) {
                }
            }
        } catch (...) {
            // Unreadable, or still an older version's text: memory is what counts.
        }
    }
    // Memory is newer than the store for the registers it holds, and for
    // those whose stored record it knows (read or written by it): one it
    // let go, sold or abandoned, is removed by its next save. The memory of
    // another account (signed in meanwhile) is none of this one's.
    QList<PosSession> sessions;
    QSet<QString> known;
    if (account == m_account) {
        for (const PosSession &s : std::as_const(m_sessions)) {
            known.insert(s.caisse.id);
            sessions.append(s);
        }
        for (const QPair<QString, QString> &entry : std::as_const(m_stored))
            known.insert(entry.first);
    }
    for (const PosSession &s : std::as_const(stored))
        if (!known.contains(s.caisse.id))
            sessions.append(s);
    co_return sessions;
}

QCoro::Task<int> PosSessions::nombreCommandesOuvertes() {
    int count = 0;
    const QList<PosSession> sessions = co_await sessionsDuCompte();
    for (const PosSession &s : sessions)
        count += int(s.enCours().size());
    co_return count;
}

namespace {
QCoro::Task<void> verifier(QPointer<PosSessions> sessions, QString account, QString caisseId) {
    bool listee = false;
    try {
        if (!account.isEmpty())
            listee = co_await caisseListee(account, caisseId);
    } catch (...) {
        // A register list that cannot be read cannot tell: the register
        // opens, and its checkout checks again before storing anything.
        listee = true;
    }
    if (sessions)
        emit sessions->caisseVerifiee(caisseId, listee);
}
} // namespace

void PosSessions::verifierCaisse(const QString &caisseId) {
    verifier(this, m_account, caisseId);
}
