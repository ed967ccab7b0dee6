/*
 * Registers the catalogue screen with the navigator and backs it with two classes: a list model of
 * one register's products and the model of the product form. The rows come from the watched entry
 * of produitsCaisseProvider, and each write goes to the back end in a coroutine that, once it
 * succeeds, invalidates that entry, so the new list returns through suivreProvider instead of
 * being patched locally. The form turns typed text into a product map and keeps the map it opened
 * with; enregistrer compares the two to send only what changed. Coroutines copy the register id
 * when they start and check self after waiting, because the model may be destroyed or moved to
 * another register meanwhile.
 */
#include "pos_catalogue_screen.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/edition/enregistrements_en_cours.h"
#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "core/theme/formats.h"
#include "core/ui/nombre_saisi.h"
#include "pos_catalogue.h"

namespace {
// Initialising this constant is what registers the screen; the value itself is not read in the
// code below.
const bool registered = Navigator::registerScreen(QStringLiteral("PosCatalogueScreen"),
                                                  QStringLiteral("features/pos/presentation/PosCatalogueScreen.qml"));

// Limit given both to the error shown while typing and to the check before sending, so the two
// agree. It is well within an int, which reapprovisionner casts to.
constexpr qint64 kQuantiteMax = 10'000'000;

// An uncounted stock gives an empty text, 0 or less gives "Rupture", and 3 gives "Stock: 3".
QString texteStock(const std::optional<int> &stock) {
    if (!stock)
        return {};
    return *stock <= 0 ? QStringLiteral("Rupture") : QStringLiteral("Stock: %1").arg(*stock);
}

// The fields of a product as the back end names them.
QJsonObject champsDe(const Produit &produit) {
    QJsonObject champs = produit.toJson();
    // Without the id, comparing two states of a product cannot report it as a changed field.
    champs.remove(QStringLiteral("id"));
    return champs;
}

// The fields this opening of the form changed: an emptied stock stops
// counting the product and a removed photo goes as null. What the form
// only showed is not sent: writing it back would undo a save made since,
// or the sales recorded since (the stock).
QJsonObject changementsOf(const Produit &produit, const Produit &ouvert) {
    // The order flips here: this function takes the new state first, champsModifies the opened one
    // first. Swapping them would send the old values back.
    return champsModifies(champsDe(ouvert), champsDe(produit));
}

// The spaces offered for an import: every one, named or not.
QVariantList espacesOf(const QJsonArray &answer) {
    QVariantList espaces;
    for (const QJsonValue &item : answer) {
        const QJsonObject espace = item.toObject();
        const QString nom = espace.value("nom").toString();
        // Going through QVariant lets the id be a number or a string: 12 and "12" both become
        // "12", where toString on a JSON number would give an empty text.
        espaces.append(QVariantMap{{"id", espace.value("id").toVariant().toString()},
                                   {"nom", nom.isEmpty() ? QStringLiteral("Espace") : nom}});
    }
    return espaces;
}

// The product of a creation's body, which names none by id.
Produit produitDe(const QJsonValue &corps) {
    QJsonObject produit = corps.toObject().value(QStringLiteral("produit")).toObject();
    // enregistrer strips the id from the body it stores, so an empty one is put back before the
    // record is parsed.
    produit.insert(QStringLiteral("id"), QString());
    return Produit::fromJson(produit);
}

// A new product as its form keeps it ({caisseId, produit}) sent under its
// key; the product the back end made, as a record.
QCoro::Task<QJsonValue> posterProduit(QJsonValue corps, QString cle, QString compte) {
    // The parameters are taken by value because the coroutine's frame must own them: references
    // could dangle once it is suspended on the request.
    const QJsonObject objet = corps.toObject();
    const Produit produit = produitDe(corps);
    const Produit cree =
        co_await createProduitBackend(objet.value(QStringLiteral("caisseId")).toString(), produit, cle, compte);
    co_return cree.toJson();
}

// A product made from a form whose answer was lost, changed to what the
// form holds now.
QCoro::Task<QJsonValue> corrigerProduit(QString id, QJsonValue avant, QJsonValue apres, QString compte) {
    const Produit fait = produitDe(avant);
    const Produit voulu = produitDe(apres);
    // Both bodies were given the same empty id, so only the form's fields are compared; the
    // product to change is named by the separate id argument.
    const Produit corrige = co_await updateProduitBackend(id, changementsOf(voulu, fait), compte);
    co_return corrige.toJson();
}

// The lambda is not itself a coroutine: it captures nothing and moves its arguments into
// posterProduit, whose frame then keeps them alive during the request.
CreationsEnSuspens::Poste postePosProduit() {
    return [](QJsonValue corps, QString cle, QString compte) {
        return posterProduit(std::move(corps), std::move(cle), std::move(compte));
    };
}

// Companion of postePosProduit, handed to the same envoi.creer call: it covers a creation whose
// earlier body differs from the present one, by editing the product already made.
CreationsEnSuspens::SiAutreCorps corrigePosProduit() {
    return CreationsEnSuspens::SiAutreCorps::editer([](QString id, QJsonValue avant, QJsonValue apres,
                                                        QString compte) {
        return corrigerProduit(std::move(id), std::move(avant), std::move(apres), std::move(compte));
    });
}

// An empty array passes, since all_of holds on an empty range. runImport relies on this to tell
// "no spaces" from an answer of the wrong shape.
bool listeDeFiches(const QJsonValue &answer) {
    if (!answer.isArray())
        return false;
    const QJsonArray items = answer.toArray();
    return std::all_of(items.begin(), items.end(), [](const QJsonValue &v) { return v.isObject(); });
}
} // namespace

PosCatalogueModel::PosCatalogueModel(QObject *parent) : QAbstractListModel(parent) {}

int PosCatalogueModel::rowCount(const QModelIndex &parent) const {
    // The list is flat: Qt expects 0 children under a valid parent.
    return parent.isValid() ? 0 : int(m_produits.size());
}

QString PosCatalogueModel::stockEtat(const std::optional<int> &stock) {
    if (!stock)
        return {};
    if (*stock <= 0)
        return QStringLiteral("rupture");
    // The limit itself is not low: a stock equal to kStockBas is "ok", one less is "bas".
    return *stock < kStockBas ? QStringLiteral("bas") : QStringLiteral("ok");
}

QVariant PosCatalogueModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_produits.size())
        return {};
    const Produit &p = m_produits.at(index.row());
    switch (role) {
    case ProduitIdRole:
        return p.id;
    case NomRole:
        return p.nom;
    case CategorieRole:
        return labelOf(categorieLabels(), p.categorie);
    case EmojiRole:
        return labelOf(categorieEmojis(), p.categorie);
    case PrixTexteRole:
        return Formats::money(p.prix);
    case StockEtatRole:
        return stockEtat(p.stock);
    case StockTexteRole:
        return texteStock(p.stock);
    case StockRole:
        // An uncounted stock reads as 0 here, like a sold-out one; only the empty StockEtatRole
        // text tells them apart.
        return p.stock.value_or(0);
    case ImageUrlRole:
        return p.imageUrl;
    case OccupeRole:
        return m_occupes.contains(p.id);
    default:
        return {};
    }
}

QHash<int, QByteArray> PosCatalogueModel::roleNames() const {
    return {{ProduitIdRole, "produitId"},   {NomRole, "nom"},           {CategorieRole, "categorie"},
            {EmojiRole, "emoji"},           {PrixTexteRole, "prixTexte"}, {StockEtatRole, "stockEtat"},
            {StockTexteRole, "stockTexte"}, {StockRole, "stock"},         {ImageUrlRole, "imageUrl"},
            {OccupeRole, "occupe"}};
}

void PosCatalogueModel::setCaisseId(const QString &caisseId) {
    // Setting the same id again must not drop the current watch and start another.
    if (caisseId == m_caisseId)
        return;
    m_caisseId = caisseId;
    rewatch();
    // suivreProvider also emits this, but rewatch returns before reaching it when there is no
    // container or the id is empty.
    emit etatChanged();
}

void PosCatalogueModel::rewatch() {
    delete m_watch;
    ProviderContainer *container = ProviderContainer::current();
    if (!container || m_caisseId.isEmpty())
        return;
    m_watch = container->watch(produitsCaisseProvider, m_caisseId, this);
    connect(m_watch->entry(), &ProviderEntry::changed, this, &PosCatalogueModel::suivreProvider);
    // The entry may already hold a value, for which no change signal would come, so it is read
    // once straight away.
    suivreProvider();
}

void PosCatalogueModel::suivreProvider() {
    if (m_watch && m_watch->entry()->hasValue()) {
        // The entry also changes when a reload starts: the same list (shared
        // data) is not read again.
        const QVariantList rows = m_watch->entry()->value().toList();
        // Comparing addresses is enough because m_lu holds a share of the last list: its buffer
        // stays allocated, so a different list cannot turn up at the same address.
        if (rows.constData() != m_lu.constData() || rows.size() != m_lu.size()) {
            m_lu = rows;
            setProduits(produitsOfValue(m_lu));
        }
    }
    // Emitted even when the rows are the same, since loading and erreur depend on the state of the
    // entry and not only on its list.
    emit etatChanged();
}

bool PosCatalogueModel::loading() const {
    // A reload over a list already shown does not count as loading, so the rows can stay visible;
    // having no watch at all does count.
    return !m_watch || (m_watch->entry()->loading() && !m_watch->entry()->hasValue());
}

QString PosCatalogueModel::erreur() const {
    // The error is given only when there is no list to show; a failed reload leaves the previous
    // value in place without a message here.
    if (!m_watch || !m_watch->entry()->hasError() || m_watch->entry()->hasValue())
        return {};
    return QStringLiteral("Erreur : ") + m_watch->entry()->error();
}

// Rows that stay keep their place: a reload after one change inserts or
// removes only what changed, so a long list keeps its scroll position.
void PosCatalogueModel::setProduits(const QList<Produit> &produits) {
    // Keeps the longest run of equal ids at the start and then at the end, and replaces what lies
    // between. From [A,B,C,D] to [A,C,D], debut is 1 and fin is 2: row 1 is removed and 3-1-2 = 0
    // rows are inserted.
    const qsizetype ancien = m_produits.size();
    const qsizetype nouveau = produits.size();
    qsizetype debut = 0;
    while (debut < ancien && debut < nouveau && m_produits[debut].id == produits[debut].id)
        ++debut;
    qsizetype fin = 0;
    // Subtracting debut stops a row from counting in both runs. From [A] to [A,A], debut is 1 and
    // no old row is left, so fin stays 0 and one row is inserted at 1.
    while (fin < ancien - debut && fin < nouveau - debut &&
           m_produits[ancien - 1 - fin].id == produits[nouveau - 1 - fin].id)
        ++fin;
    if (ancien - debut - fin > 0) {
        // Qt takes the last row inclusively, hence the -1, and needs the begin call before the
        // list is altered.
        beginRemoveRows({}, int(debut), int(ancien - fin - 1));
        m_produits.remove(debut, ancien - debut - fin);
        endRemoveRows();
    }
    if (nouveau - debut - fin > 0) {
        beginInsertRows({}, int(debut), int(nouveau - fin - 1));
        m_produits.insert(debut, nouveau - debut - fin, Produit());
        for (qsizetype i = debut; i < nouveau - fin; ++i)
            m_produits[i] = produits[i];
        endInsertRows();
    }
    // Both lists now have the same length and the same ids in order. The runs were matched by id
    // alone, so a kept row may still differ, for instance in price or stock; just those rows are
    // signalled.
    for (qsizetype i = 0; i < nouveau; ++i) {
        if (m_produits[i] == produits[i])
            continue;
        m_produits[i] = produits[i];
        emit dataChanged(index(int(i)), index(int(i)));
    }
}

int PosCatalogueModel::rowOf(const QString &produitId) const {
    for (qsizetype i = 0; i < m_produits.size(); ++i)
        if (m_produits[i].id == produitId)
            return int(i);
    return -1;
}

// The mark is kept by product id, not by row, so it follows the product when a reload moves it.
void PosCatalogueModel::marquer(const QString &produitId, bool occupe) {
    if (occupe)
        m_occupes.insert(produitId);
    else
        m_occupes.remove(produitId);
    const int row = rowOf(produitId);
    // The product may have no row, if a reload dropped it before the answer came or if it is a new
    // one; the mark is then updated without a signal.
    if (row >= 0)
        emit dataChanged(index(row), index(row), {OccupeRole});
}

QVariantMap PosCatalogueModel::produit(const QString &produitId) const {
    const int row = rowOf(produitId);
    if (row < 0)
        return {};
    // Uses the same provider, register and product id that enregistrer gives to commencer, so that
    // a form opened during a save can take that save into account. An unknown product gives an
    // empty map.
    return EnregistrementsEnCours::apercu(produitsCaisseProvider, m_caisseId, produitId,
                                          m_produits[row].toJson().toVariantMap());
}

void PosCatalogueModel::recharger(const QString &caisseId) {
    if (ProviderContainer *container = ProviderContainer::current())
        container->invalidate(produitsCaisseProvider, caisseId);
}

// Parses the form, works out what to send, takes the single send allowed for this opening, then
// starts runEnregistrer without waiting. Apart from a refused second send, each early exit emits
// enregistrementTermine, which the form waits for.
void PosCatalogueModel::enregistrer(SaisieUnique *saisie, const QVariantMap &produit, bool nouveau,
                                    const QVariantMap &ouvert) {
    Produit p;
    Produit avant;
    try {
        p = Produit::fromJson(QJsonObject::fromVariantMap(produit));
        if (!nouveau)
            avant = Produit::fromJson(QJsonObject::fromVariantMap(ouvert));
    } catch (...) {
        emit echec(refusalText(std::current_exception(), QStringLiteral("Enregistrement impossible")));
        emit enregistrementTermine(false);
        return;
    }
    QJsonObject changes;
    if (!nouveau)
        changes = changementsOf(p, avant);
    // What the creation sends, for its key: the same product sent again
    // after a lost answer goes under the same one. The form names a new
    // product anew at each save; the back end gives it its id.
    QJsonObject sent = p.toJson();
    sent.remove(QStringLiteral("id"));
    const QJsonObject corps{{QStringLiteral("caisseId"), m_caisseId}, {QStringLiteral("produit"), sent}};
    // The register is part of the name and of the body, so creations for two registers are kept
    // apart. An edit needs no such key and takes only the send of this opening.
    std::optional<SaisieUnique::Envoi> envoi =
        nouveau ? SaisieUnique::prendre(saisie, QStringLiteral("pos_produit/") + m_caisseId, corps)
                : SaisieUnique::prendre(saisie);
    // A second click, or one on the form sliding away once saved: the save
    // of this opening is running or done.
    if (!envoi)
        return;
    // Stays 0 for a creation, which is not followed as an edit; runEnregistrer tests for it.
    quint64 suivi = 0;
    if (!nouveau) {
        if (changes.isEmpty()) {
            // Nothing changed: saved as it is, without a request.
            envoi->rendre();
            emit enregistrementTermine(true);
            return;
        }
        // The row is shown busy and the edit is recorded before the coroutine starts, so a later
        // save of the same product can queue behind this one.
        marquer(p.id, true);
        suivi = EnregistrementsEnCours::commencer(produitsCaisseProvider, m_caisseId, p.id, changes,
                                                  champsDe(avant));
    }
    runEnregistrer(this, m_caisseId, p, changes, suivi, std::move(*envoi));
}

QCoro::Task<void> PosCatalogueModel::runEnregistrer(Self self, QString caisseId, Produit produit,
                                                    QJsonObject changes, quint64 suivi, SaisieUnique::Envoi envoi) {
    QString failure;
    std::exception_ptr echec;
    const CreationsEnSuspens::Poste poste = postePosProduit();
    const CreationsEnSuspens::SiAutreCorps siAutre = corrigePosProduit();
    try {
        // A second save of the product goes once the first has its answer.
        if (suivi) {
            co_await EnregistrementsEnCours::attendreSonTour(suivi);
            // A save before it that failed: what this form showed of it goes too.
            changes = EnregistrementsEnCours::aEnvoyer(suivi);
        }
        if (changes.isEmpty())
            co_await envoi.creer(poste, siAutre);
        else
            co_await updateProduitBackend(produit.id, changes);
        // Done before self is checked: the shared entry must be refreshed even if the screen has
        // closed, and for the register the save was made in, not the one shown now.
        recharger(caisseId);
    } catch (...) {
        echec = std::current_exception();
        failure = refusalText(echec, QStringLiteral("Enregistrement impossible"));
    }
    // echec is null after a success. The send is handed back on both paths and before self is
    // checked, since it does not depend on the model still existing.
    envoi.rendre(echec);
    // Must be reached after a failure too, and with the model gone: other saves of this product
    // wait for their turn behind this one.
    if (suivi)
        EnregistrementsEnCours::terminer(suivi, failure.isEmpty());
    if (!self)
        co_return;
    // For a creation the id is the form's temporary one, which was not marked busy, so removing it
    // changes nothing.
    self->marquer(produit.id, false);
    if (!failure.isEmpty())
        emit self->echec(failure);
    // The form waits for this: it closes on success and keeps what was
    // typed after a failure.
    emit self->enregistrementTermine(failure.isEmpty());
}

QString PosCatalogueModel::erreurQuantite(const QString &texte) const {
    return lireNombreSaisi(texte, kQuantiteMax).erreur;
}

void PosCatalogueModel::reapprovisionner(const QString &produitId, const QString &quantite) {
    const NombreSaisi lu = lireNombreSaisi(quantite, kQuantiteMax);
    // A quantity that is unreadable, zero or negative ends the attempt without a request; no echec
    // is emitted, only the end signal the form waits for.
    if (!lu.valeur || *lu.valeur <= 0) {
        emit reapproTermine(false);
        return;
    }
    // Sends the quantity to add and not a total, then leaves the new stock to the reloaded list.
    marquer(produitId, true);
    runReappro(this, m_caisseId, produitId, int(*lu.valeur));
}

QCoro::Task<void> PosCatalogueModel::runReappro(Self self, QString caisseId, QString produitId, int quantite) {
    QString failure;
    try {
        co_await reapprovisionnerProduitBackend(produitId, quantite);
        recharger(caisseId);
    } catch (...) {
        failure = refusalText(std::current_exception(), QStringLiteral("Réappro impossible"));
    }
    if (!self)
        co_return;
    self->marquer(produitId, false);
    if (!failure.isEmpty())
        emit self->echec(failure);
    // The form waits for this: it closes on success and keeps what was
    // typed after a failure.
    emit self->reapproTermine(failure.isEmpty());
}

void PosCatalogueModel::supprimer(const QString &produitId) {
    // No row is removed here: it stays, marked busy, until the request ends, and disappears when
    // the reloaded list reaches setProduits.
    marquer(produitId, true);
    runSuppression(this, m_caisseId, produitId);
}

QCoro::Task<void> PosCatalogueModel::runSuppression(Self self, QString caisseId, QString produitId) {
    QString failure;
    try {
        co_await deleteProduitBackend(produitId);
        recharger(caisseId);
    } catch (...) {
        failure = refusalText(std::current_exception(), QStringLiteral("Suppression impossible"));
    }
    if (!self)
        co_return;
    self->marquer(produitId, false);
    if (!failure.isEmpty())
        emit self->echec(failure);
}

void PosCatalogueModel::importer() {
    // The flag spans the request for the spaces and, when there is just one, the import that
    // follows, so a second click in that time does nothing.
    if (m_importEnCours)
        return;
    m_importEnCours = true;
    emit etatChanged();
    runImport(this, m_caisseId);
}

QCoro::Task<void> PosCatalogueModel::runImport(Self self, QString caisseId) {
    // Left unset by a failed request or a badly shaped answer, which is reported differently from
    // an empty list.
    std::optional<QJsonArray> espaces;
    try {
        ApiClient api;
        const QJsonValue answer = co_await api.get(QStringLiteral("/vovad/espaces"));
        if (listeDeFiches(answer))
            espaces = answer.toArray();
    } catch (...) {
    }
    if (!self)
        co_return;
    if (!espaces) {
        self->m_importEnCours = false;
        emit self->etatChanged();
        emit self->information(QStringLiteral("Impossible de charger vos espaces."));
        co_return;
    }
    if (espaces->size() == 1) {
        // With a single space there is nothing to choose. The flag is left set on purpose:
        // runImportDepuis clears it when the import ends.
        co_await runImportDepuis(self, caisseId, espaces->first().toObject().value("id").toVariant().toString());
        co_return;
    }
    // Cleared before the choice is offered, so that abandoning the choice does not leave the
    // import blocked.
    self->m_importEnCours = false;
    emit self->etatChanged();
    if (espaces->isEmpty())
        emit self->information(QStringLiteral("Aucun espace avec un menu à importer."));
    else
        emit self->espacesAChoisir(espacesOf(*espaces));
}

void PosCatalogueModel::importerDepuis(const QString &espaceId) {
    // Set again here, because runImport cleared it before offering the spaces.
    m_importEnCours = true;
    emit etatChanged();
    runImportDepuis(this, m_caisseId, espaceId);
}

QCoro::Task<void> PosCatalogueModel::runImportDepuis(Self self, QString caisseId, QString espaceId) {
    QString message;
    bool ok = true;
    try {
        QJsonObject body;
        body.insert(QStringLiteral("espaceId"), espaceId);
        body.insert(QStringLiteral("caisseId"), caisseId);
        ApiClient api;
        const QJsonValue answer = co_await api.post(QStringLiteral("/vovad/pos/produits/import-menu"), body);
        recharger(caisseId);
        // An answer without a numeric "imported" counts as 0, and the message then announces 0
        // products.
        const int n = answer.toObject().value("imported").toInt(0);
        message = QStringLiteral("%1 produit(s) importé(s) depuis le menu.").arg(n);
    } catch (...) {
        ok = false;
        message = QStringLiteral("Import impossible : ") + failureText(std::current_exception());
    }
    if (!self)
        co_return;
    self->m_importEnCours = false;
    emit self->etatChanged();
    if (ok)
        emit self->information(message);
    else
        emit self->echec(message);
}

QString ProduitFormModel::prixErreur() const {
    return lireNombreSaisi(m_prixTexte, kPrixMax).erreur;
}

QString ProduitFormModel::stockErreur() const {
    return lireNombreSaisi(m_stockTexte, kStockMax).erreur;
}

bool ProduitFormModel::peutEnregistrer() const {
    // The price must give a value, while the stock only has to be free of error: a stock text that
    // gives neither value nor error is accepted, and saisi leaves the product uncounted.
    return !m_nom.trimmed().isEmpty() && lireNombreSaisi(m_prixTexte, kPrixMax).valeur &&
           stockErreur().isEmpty();
}

QStringList ProduitFormModel::categories() const {
    QStringList out;
    // Labels and emojis are paired by position, so both lists must keep the same length and order.
    for (qsizetype i = 0; i < categorieLabels().size(); ++i)
        out.append(categorieEmojis().at(i) + QLatin1Char(' ') + categorieLabels().at(i));
    return out;
}

QVariantMap ProduitFormModel::ouvert() const {
    return m_ouvert;
}

void ProduitFormModel::charger(const QVariantMap &produit) {
    // Everything is reset first, so an empty map opens a blank form in category "autre" and
    // nothing remains of the product shown before.
    m_id.clear();
    m_nom.clear();
    m_prixTexte.clear();
    m_stockTexte.clear();
    m_categorie = int(CategorieProduit::autre);
    m_photoUrl.clear();
    if (!produit.isEmpty()) {
        const Produit p = Produit::fromJson(QJsonObject::fromVariantMap(produit));
        m_id = p.id;
        m_nom = p.nom;
        // The cast drops the centimes: 12.75 shows as "12". m_ouvert is then built from that text
        // and also holds 12, so saving without touching the price sends no price and the stored
        // 12.75 stays.
        m_prixTexte = QString::number(qint64(p.prix)); // a price is edited in whole francs
        m_stockTexte = p.stock ? QString::number(*p.stock) : QString();
        m_categorie = int(p.categorie);
        m_photoUrl = p.imageUrl;
    }
    // As the fields show it: a price with centimes reads as the whole
    // francs shown, and counts as changed only once typed over.
    m_ouvert = m_id.isEmpty() ? QVariantMap() : saisi().toJson().toVariantMap();
    emit changed();
}

QVariantMap ProduitFormModel::construire() const {
    // An incomplete form gives an empty map, so callers must not take the result for a product
    // without checking it.
    if (!peutEnregistrer())
        return {};
    return saisi().toJson().toVariantMap();
}

Produit ProduitFormModel::saisi() const {
    Produit p;
    // A new product gets the current time in milliseconds as a temporary id, different at each
    // call; enregistrer removes it from the body so that it does not alter the creation's key.
    p.id = m_id.isEmpty() ? QString::number(QDateTime::currentMSecsSinceEpoch()) : m_id;
    p.nom = m_nom.trimmed();
    // Keeps the cast within the known categories: -1 becomes 0, and an index past the end becomes
    // the last one.
    p.categorie = CategorieProduit(qBound(0, m_categorie, int(categorieNames().size()) - 1));
    // The fallback matters because charger calls this without going through peutEnregistrer.
    p.prix = double(lireNombreSaisi(m_prixTexte, kPrixMax).valeur.value_or(0));
    // Without a value p.stock stays unset, which means not counted and is different from 0, shown
    // as "Rupture".
    if (const auto stock = lireNombreSaisi(m_stockTexte, kStockMax).valeur)
        p.stock = int(*stock);
    p.imageUrl = m_photoUrl;
    return p;
}
