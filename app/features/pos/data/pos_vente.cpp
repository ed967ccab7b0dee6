/*
 * Backs the sale screen: a filtered product list, and a view over the orders that the PosSessions
 * registry holds for one register. Catalogue data comes in through a watched provider entry, goes
 * to setProduits and becomes rows, while each card's quantity is read live from the selected
 * order. Edits change that order in place, then go through signaler, which tells the registry and
 * has the screen read its properties again. setCaisse must come before ouvrir; while the model is
 * closed, session() is null, the getters answer empty, zero or null values and the edits do
 * nothing.
 */
#include "pos_vente.h"

#include <QJsonObject>
#include <QTimer>

#include "core/models/sectors.h"
#include "core/navigation/navigator.h"
#include "core/offline/connectivity.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences.h"
#include "core/theme/formats.h"
#include "pos_catalogue.h"
#include "pos_storage.h"
#include "pos_sync_service.h"

namespace {
// Initialising this constant registers the screen as a side effect, before any model is built. The
// constructor mentions it so that it does not count as unused.
const bool registered = Navigator::registerScreen(QStringLiteral("PosScreen"),
                                                  QStringLiteral("features/pos/presentation/PosScreen.qml"));

// QML reads an invalid variant as undefined: "none" is a real null.
QVariant nullValue() {
    return QVariant::fromValue(nullptr);
}

// Only an absent value becomes null: an optional that holds an empty string still reaches QML as a
// string.
QVariant orNull(const std::optional<QString> &value) {
    return value ? QVariant(*value) : nullValue();
}
} // namespace

// ----------------------------------------------------------- PosProduitsModel

PosProduitsModel::PosProduitsModel(QObject *parent) : QAbstractListModel(parent) {}

// The list is flat: a valid parent is a row, and rows have no children.
int PosProduitsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_visibles.size());
}

// The QML delegates bind to these names, so a name changed here must change there too.
QHash<int, QByteArray> PosProduitsModel::roleNames() const {
    return {{IdRole, "produitId"}, {NomRole, "nom"},       {PrixRole, "prixTexte"},
            {EmojiRole, "emoji"},  {ImageRole, "imageUrl"}, {StockRole, "stock"},
            {RuptureRole, "rupture"}, {FaibleRole, "faible"}, {QteRole, "qte"}};
}

QVariant PosProduitsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_visibles.size())
        return {};
    // A row is a position in m_visibles, which holds a position in m_produits: with m_visibles {2,
    // 5}, row 1 shows product 5.
    const Produit &p = m_produits.at(m_visibles.at(index.row()));
    switch (role) {
    case IdRole:
        return p.id;
    case NomRole:
        return p.nom;
    case PrixRole:
        return Formats::number(p.prix) + QStringLiteral(" F");
    case EmojiRole:
        return categorieEmojis().value(int(p.categorie), QStringLiteral("\U0001F4E6"));
    case ImageRole:
        return p.imageUrl;
    case StockRole:
        // A product without a tracked stock gives undefined in QML, which is distinct from a stock
        // of 0.
        return p.stock ? QVariant(*p.stock) : QVariant();
    case RuptureRole:
        return p.stock && *p.stock <= 0;
    case FaibleRole:
        // Low means 1 to 9: 0 is out of stock and 10 is neither. setProduits uses the same bounds
        // for the names in m_stockFaible, so change both together.
        return p.stock && *p.stock > 0 && *p.stock < 10;
    case QteRole:
        // The quantity is not part of the product but asked of the selected order at each read, so
        // the view learns of a change through quantiteChangee or quantitesChangees.
        return m_quantite ? m_quantite(p.id) : 0;
    default:
        return {};
    }
}

// Replaces the catalogue and rebuilds what is derived from it: the lower-case names, the position
// of each id and the low-stock text. The rows are kept where possible, else the list is reset.
void PosProduitsModel::setProduits(QList<Produit> produits) {
    // The old products and rows are kept for the comparison in garderLesLignes. Until
    // poserVisibles runs, m_visibles still holds positions in the old list.
    const QList<Produit> anciens = std::exchange(m_produits, std::move(produits));
    const QList<int> anciensVisibles = m_visibles;
    m_nomsBas.clear();
    m_sourceDe.clear();
    QStringList faibles;
    for (int i = 0; i < m_produits.size(); ++i) {
        const Produit &p = m_produits.at(i);
        m_nomsBas.append(p.nom.toLower());
        m_sourceDe.insert(p.id, i);
        if (p.stock && *p.stock > 0 && *p.stock < 10)
            faibles.append(p.nom);
    }
    m_stockFaible = faibles.join(QStringLiteral(", "));
    QList<int> visibles = visiblesCalcules();
    if (!garderLesLignes(anciens, anciensVisibles, visibles))
        refiltrer(std::move(visibles));
    emit produitsChanged();
}

// The catalogue is read again after each sale, and then differs by a stock
// or two: when the rows shown are still the same products in the same
// order, every card stays (making the visible ones again held the screen
// past a frame) and only the rows whose product changed are told so.
bool PosProduitsModel::garderLesLignes(const QList<Produit> &anciens, const QList<int> &anciensVisibles,
                                       const QList<int> &visibles) {
    if (visibles.size() != anciensVisibles.size())
        return false;
    // The ids are compared before anything is changed, so an answer of false leaves the rows as
    // they were for the full reset that follows.
    for (int row = 0; row < visibles.size(); ++row)
        if (m_produits.at(visibles.at(row)).id != anciens.at(anciensVisibles.at(row)).id)
            return false;
    // Positions can move though the rows look the same: when a hidden product at position 0 leaves
    // the catalogue, {1, 2} becomes {0, 1}. The new ones must be in place before dataChanged,
    // since data() reads through them.
    poserVisibles(visibles);
    for (int row = 0; row < visibles.size(); ++row)
        if (m_produits.at(visibles.at(row)) != anciens.at(anciensVisibles.at(row)))
            emit dataChanged(index(row), index(row));
    return true;
}

// The products the search and the category keep, in the catalogue's order.
QList<int> PosProduitsModel::visiblesCalcules() const {
    QList<int> visibles;
    for (int i = 0; i < m_produits.size(); ++i)
        if (garde(i))
            visibles.append(i);
    return visibles;
}

// Sets the rows together with their inverse, m_rangDe, which gives the row of each product or -1
// when it is filtered out. With four products and the rows {1, 3}, it holds {-1, 0, -1, 1}.
void PosProduitsModel::poserVisibles(QList<int> visibles) {
    m_visibles = std::move(visibles);
    m_rangDe.fill(-1, m_produits.size());
    for (int row = 0; row < m_visibles.size(); ++row)
        m_rangDe[m_visibles.at(row)] = row;
}

// Searches the whole catalogue, filtered out or not. The pointer leads into m_produits, so it must
// not be kept past the next setProduits.
const Produit *PosProduitsModel::produit(const QString &id) const {
    const auto found = m_sourceDe.constFind(id);
    return found == m_sourceDe.constEnd() ? nullptr : &m_produits.at(*found);
}

// A product must pass both filters. A negative category lets every category through, and the
// search matches anywhere in the name, ignoring case. m_nomsBas must stay parallel to m_produits,
// as both are read at the same position.
bool PosProduitsModel::garde(int source) const {
    if (m_categorie >= 0 && int(m_produits.at(source).categorie) != m_categorie)
        return false;
    return m_searchBas.isEmpty() || m_nomsBas.at(source).contains(m_searchBas);
}

void PosProduitsModel::refiltrer() {
    refiltrer(visiblesCalcules());
}

// The rows change between the begin and end of the reset, as Qt requires, so that views drop their
// old indexes before reading the new ones.
void PosProduitsModel::refiltrer(QList<int> visibles) {
    beginResetModel();
    poserVisibles(std::move(visibles));
    endResetModel();
    emit filtreChanged();
}

// The comparison is made on the trimmed text, so typing a space at either end does not reset the
// list.
void PosProduitsModel::setSearch(const QString &search) {
    const QString trimmed = search.trimmed();
    if (trimmed == m_search)
        return;
    m_search = trimmed;
    m_searchBas = trimmed.toLower();
    refiltrer();
}

void PosProduitsModel::setCategorie(int categorie) {
    if (categorie == m_categorie)
        return;
    m_categorie = categorie;
    refiltrer();
}

// Choosing the category already selected takes the filter off (-1).
void PosProduitsModel::basculerCategorie(int categorie) {
    setCategorie(categorie == m_categorie ? -1 : categorie);
}

// Clears the fields directly rather than through the setters, so that the list is reset once and
// not once per filter.
void PosProduitsModel::effacerFiltres() {
    if (!filtreActif())
        return;
    m_search.clear();
    m_searchBas.clear();
    m_categorie = -1;
    refiltrer();
}

// Goes from the id to the catalogue position, then to the row. A product that is unknown or
// filtered out has no card to update, so nothing is emitted.
void PosProduitsModel::quantiteChangee(const QString &id) {
    const auto found = m_sourceDe.constFind(id);
    if (found == m_sourceDe.constEnd())
        return;
    const int row = m_rangDe.value(*found, -1);
    if (row >= 0)
        emit dataChanged(index(row), index(row), {QteRole});
}

void PosProduitsModel::quantitesChangees() {
    // An empty list has no first row, and the range would run from 0 to -1.
    if (!m_visibles.isEmpty())
        emit dataChanged(index(0), index(int(m_visibles.size()) - 1), {QteRole});
}

// ------------------------------------------------------------- PosVenteModel

PosVenteModel::PosVenteModel(QObject *parent) : QObject(parent) {
    Q_UNUSED(registered);
    // The selected order is looked up at each call, so the cards follow a change of order without
    // the callback being set again.
    m_produits.setQuantites([this](const QString &id) {
        const PosTicket *t = selection();
        return t ? t->quantiteDe(id) : 0;
    });
    connect(PosSessions::instance(), &PosSessions::sessionsChanged, this, [this] {
        // The session may be gone (the user was signed out meanwhile).
        if (m_ouvert && !session())
            emit changed();
    });
    // A checkout empties the order it sold, in the registry, with its sale;
    // orders stored before the screen opened may come back beside its own.
    const auto commandesChangees = [this](const QString &caisseId) {
        if (!m_ouvert || caisseId != m_caisse.id)
            return;
        m_produits.quantitesChangees();
        emit changed();
    };
    connect(PosSessions::instance(), &PosSessions::commandeVendue, this, commandesChangees);
    connect(PosSessions::instance(), &PosSessions::commandesRestaurees, this, commandesChangees);
}

PosVenteModel::~PosVenteModel() {
    fermer();
}

// Call it before ouvrir: session() and fermer() find the register by m_caisse.id, and ouvrir does
// nothing while that id is empty.
void PosVenteModel::setCaisse(const QVariantMap &caisse) {
    m_caisseMap = caisse;
    const QJsonObject stored = QJsonObject::fromVariantMap(caisse);
    try {
        m_caisse = Caisse::fromJson(stored);
    } catch (...) {
        // A register handed over without its creation date still sells.
        m_caisse = {stored.value("id").toString(), stored.value("nom").toString(), QDateTime::currentDateTime()};
    }
    emit caisseChanged();
}

void PosVenteModel::setServeur(const QVariant &serveur) {
    m_serveurMap = serveur;
    emit caisseChanged();
}

// A second call does nothing until fermer. The session is opened in the registry before m_ouvert
// lets session() look it up, and both come before lireProduits, which may fill the rows at once
// and so read quantities from the order.
void PosVenteModel::ouvrir() {
    if (m_ouvert || m_caisse.id.isEmpty())
        return;
    std::optional<Serveur> serveur;
    const QVariantMap w = m_serveurMap.toMap();
    // An empty map means that no server was chosen. Only the id and name are taken from it; the
    // other fields start empty or false.
    if (!w.isEmpty())
        serveur = Serveur{w.value("id").toString(), w.value("nom").toString(), {}, {}, false, false};
    PosSessions::instance()->ouvrir(m_caisse, serveur);
    m_ouvert = true;
    verifierCaisse(this, Preferences::instance().account(), m_caisse.id);
    lireProduits();
    lireSecteur();
    if (ProviderContainer *container = ProviderContainer::current()) {
        auto *connectivity = container->notifier<Connectivity>();
        connect(connectivity, &Connectivity::offlineChanged, this, &PosVenteModel::surConnexion);
        // The first push waits for the event loop, so it starts after ouvrir has returned. With
        // this model as its context, the timer is dropped if the model is destroyed first.
        QTimer::singleShot(0, this, [this, connectivity] {
            if (!connectivity->offline())
                synchroniserVentes();
        });
    }
    signaler();
}

// Runs on its own after ouvrir has moved on. The account and id are copies and the model is a
// QPointer, because the read may end after the model is destroyed.
QCoro::Task<void> PosVenteModel::verifierCaisse(QPointer<PosVenteModel> self, QString account,
                                              QString caisseId) {
    if (account.isEmpty())
        co_return; // nobody's registers to read
    // Starts as true so that a failed read does not report the register as missing.
    bool listee = true;
    try {
        listee = co_await caisseListee(account, caisseId);
    } catch (...) {
        // Unreadable: the checkout checks again before storing anything.
    }
    // The pointer is tested first: nothing of the model may be touched after the wait if it is
    // gone.
    if (!self || listee || self->m_caisseIntrouvable)
        co_return;
    self->m_caisseIntrouvable = true;
    emit self->caisseChanged();
}

void PosVenteModel::fermer() {
    // The destructor calls this too, so a model already closed by hand does not close its session
    // in the registry a second time.
    if (!m_ouvert)
        return;
    // Cleared before the registry is told, so that signals it sends while closing find the model
    // closed and are ignored.
    m_ouvert = false;
    PosSessions::instance()->fermer(m_caisse.id);
}

void PosVenteModel::surConnexion(bool offline, bool wasOffline, bool wasKnown) {
    // Only a real return to the network starts a push: going from offline to online when the
    // earlier state was known. The first reading after start is not a return.
    if (m_ouvert && wasKnown && wasOffline && !offline)
        synchroniserVentes();
}

void PosVenteModel::synchroniserVentes() {
    if (ProviderContainer *container = ProviderContainer::current())
        container->notifier<VentesNonSyncNotifier>()->lancer();
}

void PosVenteModel::lireProduits() {
    ProviderContainer *container = ProviderContainer::current();
    if (!container)
        return;
    m_produitsWatch = container->watch(produitsCaisseProvider, m_caisse.id, this);
    ProviderEntry *entry = m_produitsWatch->entry();
    // Runs at each change of the entry, and once by hand below, because the signal does not tell
    // of a value that was there before the connection.
    auto update = [this, entry] {
        // Loading shows only while there is no value: a reload keeps the present products on
        // screen.
        m_chargement = entry->loading() && !entry->hasValue();
        m_erreur = entry->hasError() ? QStringLiteral("Erreur : ") + entry->error() : QString();
        if (entry->hasValue())
            m_produits.setProduits(produitsOfValue(entry->value()));
        emit produitsChanged();
        if (entry->hasValue())
            emit changed(); // the lines' stock warnings follow the catalogue
    };
    connect(entry, &ProviderEntry::changed, this, update);
    update();
}

// The new list is not returned here: it comes back through the entry that lireProduits watches.
void PosVenteModel::rechargerProduits() {
    if (ProviderContainer *container = ProviderContainer::current())
        container->invalidate(produitsCaisseProvider, m_caisse.id);
}

// Fills the catalogue without the provider. If an entry is watched as well, its next change that
// has a value replaces this list.
void PosVenteModel::setProduits(QList<Produit> produits) {
    m_chargement = false;
    m_produits.setProduits(std::move(produits));
    emit produitsChanged();
    emit changed();
}

void PosVenteModel::lireSecteur() {
    ProviderContainer *container = ProviderContainer::current();
    if (!container)
        return;
    m_secteurWatch = container->watch(primarySectorProvider, {}, this);
    ProviderEntry *entry = m_secteurWatch->entry();
    auto update = [this, entry] {
        // Without a value the sector is empty, and the category labels are built again once it
        // arrives.
        m_secteur = entry->hasValue() ? entry->value().toString() : QString();
        emit categoriesChanged();
    };
    connect(entry, &ProviderEntry::changed, this, update);
    update();
}

QVariantList PosVenteModel::categories() const {
    QVariantList rows;
    // The index sent to QML is the enum value that the category filter compares with.
    // categorieEmojis() is read at the same positions, so it needs an entry for each name.
    for (int i = 0; i < categorieNames().size(); ++i) {
        const auto c = CategorieProduit(i);
        rows.append(QVariantMap{{"index", i}, {"label", categorieEmojis().at(i) + QLatin1Char(' ') + posCategorieLabel(m_secteur, c)}});
    }
    return rows;
}

// Looked up at each use rather than kept, because the registry can drop the session while the
// model is open, at a sign-out for instance. Callers must test for null.
PosSession *PosVenteModel::session() const {
    return m_ouvert ? PosSessions::instance()->session(m_caisse.id) : nullptr;
}

PosTicket *PosVenteModel::selection() const {
    PosSession *s = session();
    return s ? &s->selection() : nullptr;
}

// Every change of an order is reported to the registry, which saves it.
void PosVenteModel::signaler() {
    PosSessions::instance()->changed();
    emit changed();
}

// Updates the one card concerned; signaler then refreshes the lines and totals.
void PosVenteModel::signalerLigne(const QString &produitId) {
    m_produits.quantiteChangee(produitId);
    signaler();
}

QString PosVenteModel::serveurNom() const {
    const PosSession *s = session();
    return s && s->serveur ? s->serveur->nom : QString();
}

// Null until the server is verified, whereas serveurNom gives the name as soon as one is set.
QVariant PosVenteModel::serveurDeverrouille() const {
    const PosSession *s = session();
    if (!s || !s->serveur || !s->serveurVerifie)
        return nullValue();
    return QVariantMap{{"id", s->serveur->id}, {"nom", s->serveur->nom}};
}

QVariantList PosVenteModel::tickets() const {
    QVariantList rows;
    // The uid goes out as a double, the number type of QML, which is exact for whole numbers up to
    // 2^53. commande() turns it back into an integer.
    if (const PosSession *s = session())
        for (const PosTicket &t : s->tickets)
            rows.append(QVariantMap{{"label", t.label}, {"nbArticles", t.nbArticles()}, {"uid", double(t.uid())}});
    return rows;
}

int PosVenteModel::idx() const {
    const PosSession *s = session();
    return s ? s->idx : 0;
}

double PosVenteModel::selectedUid() const {
    const PosTicket *t = selection();
    return t ? double(t->uid()) : 0;
}

// No warning when the stock is not tracked or covers the quantity. With a stock of 3, a quantity
// of 3 gives nothing and 4 gives "Stock : 3 seulement"; with a stock of 0, a quantity of 1 gives
// "Rupture de stock".
QString PosVenteModel::alerteStock(std::optional<int> stock, int quantite) {
    if (!stock || quantite <= *stock)
        return {};
    if (*stock <= 0)
        return QStringLiteral("Rupture de stock");
    return QStringLiteral("Stock : %1 seulement").arg(*stock);
}

QVariantList PosVenteModel::lignes() const {
    QVariantList rows;
    if (const PosTicket *t = selection())
        for (const LignePanier &l : t->lignes) {
            // The stock as the catalogue last read it, else as it was when
            // the line was added: selling more is allowed, but said.
            const Produit *courant = m_produits.produit(l.produit.id);
            // A product found in the catalogue decides even when its stock is not tracked: the
            // line then has no warning, whatever stock it was added with.
            const std::optional<int> stock = courant ? courant->stock : l.produit.stock;
            rows.append(
                QVariantMap{{"produitId", l.produit.id},
                            {"nom", l.produit.nom},
                            {"quantite", l.quantite},
                            {"montant", Formats::number(l.produit.prix * l.quantite) + QStringLiteral(" F")},
                            {"alerteStock", alerteStock(stock, l.quantite)}});
        }
    return rows;
}

int PosVenteModel::nbArticles() const {
    const PosTicket *t = selection();
    return t ? t->nbArticles() : 0;
}

double PosVenteModel::totalBrut() const {
    const PosTicket *t = selection();
    return t ? t->totalBrut() : 0;
}

double PosVenteModel::montantRemise() const {
    const PosTicket *t = selection();
    return t ? t->montantRemise() : 0;
}

double PosVenteModel::totalNet() const {
    const PosTicket *t = selection();
    return t ? t->totalNet() : 0;
}

QVariant PosVenteModel::remise() const {
    const PosTicket *t = selection();
    return t && t->remise ? QVariant(t->remise->toJson().toVariantMap()) : nullValue();
}

QString PosVenteModel::remiseLabel() const {
    const PosTicket *t = selection();
    // Worked out at each read, since the label depends on the gross total, which moves with the
    // lines.
    return t && t->remise ? t->remise->labelCourt(t->totalBrut()) : QString();
}

QVariant PosVenteModel::clientNom() const {
    const PosTicket *t = selection();
    return t ? orNull(t->clientNom) : nullValue();
}

QVariant PosVenteModel::clientTel() const {
    const PosTicket *t = selection();
    return t ? orNull(t->clientTel) : nullValue();
}

QVariant PosVenteModel::reservationId() const {
    const PosTicket *t = selection();
    return t ? orNull(t->reservationId) : nullValue();
}

QVariant PosVenteModel::reservationLabel() const {
    const PosTicket *t = selection();
    return t ? orNull(t->reservationLabel) : nullValue();
}

// The stock blocks only at 0 or below and is not compared with what the order holds: with a stock
// of 2, a third one is still added and its line shows the warning.
void PosVenteModel::addProduit(const QString &produitId) {
    PosTicket *t = selection();
    const Produit *p = m_produits.produit(produitId);
    // A product out of stock cannot be added from its card.
    if (!t || !p || (p->stock && *p->stock <= 0))
        return;
    t->ajouter(*p);
    signalerLigne(produitId);
}

void PosVenteModel::updateQte(const QString &produitId, int delta) {
    PosTicket *t = selection();
    // When changerQuantite answers false, nothing is signalled and so nothing is saved.
    if (!t || !t->changerQuantite(produitId, delta))
        return;
    signalerLigne(produitId);
}

void PosVenteModel::clearPanier() {
    PosTicket *t = selection();
    if (!t)
        return;
    t->viderPanier();
    m_produits.quantitesChangees();
    signaler();
}

void PosVenteModel::switchTicket(int index) {
    PosSession *s = session();
    if (!s || index < 0 || index >= s->tickets.size())
        return;
    s->idx = index;
    // The quantities on the cards belong to the selected order, so every visible row must be read
    // again.
    m_produits.quantitesChangees();
    signaler();
}

void PosVenteModel::addTicket() {
    PosSession *s = session();
    if (!s)
        return;
    // The label comes from the number of open orders: with two open, the new one is "Commande 3",
    // selected at index 2.
    s->tickets.append(PosTicket(QStringLiteral("Commande %1").arg(s->tickets.size() + 1)));
    s->idx = int(s->tickets.size()) - 1;
    // A new order starts on the whole catalogue. filtresReinitialises goes out even when no filter
    // was set.
    m_produits.effacerFiltres();
    m_produits.quantitesChangees();
    emit filtresReinitialises();
    signaler();
}

// Answers false, leaving the label as it was, when the index is out of range or the new label is
// blank.
bool PosVenteModel::renameTicket(int index, const QString &label) {
    PosSession *s = session();
    const QString trimmed = label.trimmed();
    if (!s || index < 0 || index >= s->tickets.size() || trimmed.isEmpty())
        return false;
    s->tickets[index].label = trimmed;
    signaler();
    return true;
}

void PosVenteModel::closeTicket(int index) {
    PosSession *s = session();
    if (!s || index < 0 || index >= s->tickets.size())
        return;
    s->tickets.removeAt(index);
    // A session keeps at least one order, so closing the last one puts an empty order in its
    // place.
    if (s->tickets.isEmpty())
        s->tickets.append(PosTicket(QStringLiteral("Commande 1")));
    // Keeps the index inside the shortened list: with three orders and idx 2, closing the last
    // leaves two, and min(2, 1) selects index 1.
    s->idx = std::min(s->idx, int(s->tickets.size()) - 1);
    m_produits.quantitesChangees();
    signaler();
}

bool PosVenteModel::setRemise(const QVariantMap &remise) {
    PosTicket *t = selection();
    if (!t)
        return false;
    try {
        // fromJson throws on a map it cannot read, before the assignment, so a refused discount
        // leaves the earlier one in place.
        t->remise = Remise::fromJson(QJsonObject::fromVariantMap(remise));
    } catch (...) {
        return false;
    }
    signaler();
    return true;
}

void PosVenteModel::clearRemise() {
    if (PosTicket *t = selection()) {
        t->remise.reset();
        signaler();
    }
}

void PosVenteModel::setClient(const QString &nom, const QString &tel) {
    if (PosTicket *t = selection()) {
        t->clientNom = nom;
        // An empty phone number is stored as absent, so that clientTel gives null and not an empty
        // text.
        t->clientTel = tel.isEmpty() ? std::nullopt : std::optional<QString>(tel);
        signaler();
    }
}

void PosVenteModel::clearClient() {
    if (PosTicket *t = selection()) {
        t->clientNom.reset();
        t->clientTel.reset();
        signaler();
    }
}

void PosVenteModel::setReservation(const QString &id, const QString &label) {
    if (PosTicket *t = selection()) {
        t->reservationId = id;
        t->reservationLabel = label;
        signaler();
    }
}

// The id and label are set and cleared as a pair, so that no label is left without its
// reservation.
void PosVenteModel::clearReservation() {
    if (PosTicket *t = selection()) {
        t->reservationId.reset();
        t->reservationLabel.reset();
        signaler();
    }
}

// Finds an order by uid, since its index moves when another is closed. The map is a copy: changing
// it does not change the order. It is empty when the uid is unknown or the model is closed.
QVariantMap PosVenteModel::commande(double uid) const {
    PosSession *s = session();
    const PosTicket *t = s ? s->ticketParUid(quint64(uid)) : nullptr;
    return t ? t->toJson().toVariantMap() : QVariantMap();
}
