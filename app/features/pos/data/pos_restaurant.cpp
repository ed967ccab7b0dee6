/*
 * Runs the restaurant's table plan: the rules on a table's order, the queue that stores tables,
 * the models behind the plan, the order sheet and the QR codes, and the printed sheet of codes.
 * The order sheet changes its own copy of a table through the PlanTables functions, shows the
 * result at once and hands it to TablesStore. The store writes one table at a time, in the order
 * asked, and emits ecrit after each attempt, on which the plan reads the tables again. Reads can
 * finish late or out of order, so the models number their requests and drop a result that is no
 * longer wanted.
 */
#include "pos_restaurant.h"

#include <QColor>
#include <QPointer>

#include <QCoro/QCoroSignal>

#include "core/api/api_exception.h"
#include "core/navigation/navigator.h"
#include "core/services/documents/document_error.h"
#include "core/services/documents/document_folder.h"
#include "core/services/documents/document_printer.h"
#include "core/services/documents/document_worker.h"
#include "core/services/documents/pdf_canvas.h"
#include "core/services/documents/qr_code.h"
#include "core/theme/formats.h"
#include "core/ui/saisie_unique.h"
#include "pos_catalogue.h"
#include "pos_storage.h"

namespace {
// Runs while the program's static objects are set up. The second screen is registered only if the
// first call returned true.
const bool registered =
    Navigator::registerScreen(QStringLiteral("PosRestaurantScreen"),
                              QStringLiteral("features/pos/presentation/PosRestaurantScreen.qml")) &&
    Navigator::registerScreen(QStringLiteral("PosQrTablesScreen"),
                              QStringLiteral("features/pos/presentation/PosQrTablesScreen.qml"));

// The waiter's order is taken on the products of the default register.
const QString kCaisseCommandes = QStringLiteral("default");

QString failureOf(std::exception_ptr error) {
    return failureText(error, QStringLiteral("Erreur inconnue"));
}

// "1 000 F": amounts on the cards and the order lines.
QString shortMoney(double amount) {
    QString text = Formats::money(amount);
    text.replace(QStringLiteral("FCFA"), QStringLiteral("F"));
    return text;
}

QColor couleurTable(StatutTable statut) {
    // An unknown status takes the first colour. first() is evaluated on each call, so the colour
    // table must not be empty.
    return QColor::fromRgba(statutTableColors().value(int(statut), statutTableColors().first()));
}

QColor couleurLigne(StatutCmdLigne statut) {
    // A status outside the table gives 0, which fromRgba turns into a fully transparent colour.
    return QColor::fromRgba(statutCmdColors().value(int(statut)));
}

// Counts units, not lines: 2 of one product and 3 of another make 5.
int articles(const TableResto &table) {
    int total = 0;
    for (const CmdLigne &ligne : table.commande)
        total += ligne.quantite;
    return total;
}

// Only the sheet's latest request shows: one opened for another table
// meanwhile keeps its own.
QCoro::Task<void> lireProduitsPour(QPointer<PosTableSheetModel> model, int demande) {
    QList<Produit> produits;
    try {
        produits = co_await loadProduitsCaisse(kCaisseCommandes);
    } catch (...) {
        // Without products the order can still be followed and released.
    }
    // After a failed read the empty list is still handed over, provided the sheet exists and has
    // not been opened again since.
    if (model && model->demande() == demande)
        model->setProduits(produits);
}

// The sheet shows its table as stored, once the writes asked before have
// landed: the plan's copy may predate the sheet's last changes (reopened
// before the plan was read again). A change made in the sheet meanwhile is
// newer, and stays.
QCoro::Task<void> lireTableStockeePour(QPointer<PosTableSheetModel> model, int demande, int numero,
                                       int changements) {
    // Stays empty when the read fails or no stored table has this number; the sheet then keeps the
    // copy it shows.
    std::optional<TableResto> stockee;
    try {
        stockee = co_await TablesStore::instance().tableStockee(numero);
    } catch (...) {
        // The copy shown stays.
    }
    // Opening the sheet moves demande and a change made in it moves changements. Both must be as
    // they were when the read was asked, or an older stored copy would replace what the user sees.
    if (stockee && model && model->demande() == demande && model->changements() == changements)
        model->setTable(*stockee);
}

// Built outside the coroutines: GCC 12 mishandles initializer lists in them.
TableResto tableLibre(int numero) {
    return TableResto{numero, StatutTable::libre, {}, {}};
}
} // namespace

// ---- the rules ----

PlanTables::Comptes PlanTables::compter(const QList<TableResto> &tables) {
    // The switch has no default, so a compiler can warn when a status is added and not counted.
    Comptes comptes;
    for (const TableResto &table : tables) {
        switch (table.statut) {
        case StatutTable::libre:
            ++comptes.libres;
            break;
        case StatutTable::occupee:
            ++comptes.occupees;
            break;
        case StatutTable::attentAddition:
            ++comptes.additions;
            break;
        }
    }
    return comptes;
}

// One above the highest number in use, so gaps are not filled: tables 1, 2 and 5 give 6, and an
// empty plan gives 1.
int PlanTables::prochainNumero(const QList<TableResto> &tables) {
    int plusHaut = 0;
    for (const TableResto &table : tables)
        plusHaut = qMax(plusHaut, table.numero);
    return plusHaut + 1;
}

// A product without a stock figure is not counted and stays on offer; one with a stock of 0 is
// left out.
QList<Produit> PlanTables::produitsOfferts(const QList<Produit> &produits) {
    QList<Produit> offerts;
    for (const Produit &produit : produits)
        if (!produit.stock || *produit.stock >= 1)
            offerts.append(produit);
    return offerts;
}

// Lines are matched by product name alone. A line already there gains one unit and keeps its price
// and status, so prix matters only for a new line. The table becomes occupied in both cases.
TableResto PlanTables::ajouterLigne(const TableResto &table, const QString &nom, double prix) {
    QList<CmdLigne> commande = table.commande;
    const auto existante = std::find_if(commande.begin(), commande.end(),
                                        [&nom](const CmdLigne &ligne) { return ligne.nomProduit == nom; });
    if (existante != commande.end())
        ++existante->quantite;
    else
        commande.append(CmdLigne{nom, prix, 1, StatutCmdLigne::enAttente});
    return table.copyWith(StatutTable::occupee, commande);
}

TableResto PlanTables::changerStatutLigne(const TableResto &table, int index, StatutCmdLigne statut) {
    // An index outside the order gives the table back as it came.
    if (index < 0 || index >= table.commande.size())
        return table;
    QList<CmdLigne> commande = table.commande;
    commande[index] = commande.at(index).copyWith(statut);
    return table.copyWith(std::nullopt, commande);
}

TableResto PlanTables::changerStatut(const TableResto &table, StatutTable statut) {
    return table.copyWith(statut, std::nullopt);
}

// Only waiting lines move on; those in preparation, ready or served keep their status, so calling
// this twice in a row changes nothing more.
TableResto PlanTables::envoyerCuisine(const TableResto &table) {
    QList<CmdLigne> commande = table.commande;
    for (CmdLigne &ligne : commande)
        if (ligne.statut == StatutCmdLigne::enAttente)
            ligne.statut = StatutCmdLigne::enPreparation;
    return table.copyWith(std::nullopt, commande);
}

// Only the number survives: the waiter and the whole order are dropped with the status.
TableResto PlanTables::liberer(const TableResto &table) {
    return tableLibre(table.numero);
}

// The single source of the code's text, for the screen's cards and the printed sheet alike: table
// 5 gives "ZELKA_TABLE_5".
QString PlanTables::codeQr(int numero) {
    return QStringLiteral("ZELKA_TABLE_") + QString::number(numero);
}

// ---- the A4 sheet ----

namespace {
// A card 112 wide with 8 kept inside each edge leaves 96 for its texts, and the code of 80 sits
// centred in that with 8 to spare on either side.
constexpr double kMarge = 20;
constexpr double kCarteLargeur = 112;
constexpr double kCarteMarge = 8;
constexpr double kEcart = 16;
constexpr double kQr = 80;
// The least space above and below a code; espaceAutour raises it when a code needs a wider margin.
constexpr double kEspace = 4;

const QColor kOrange(0xFF, 0x66, 0x00);
const QColor kEncre(0x0A, 0x0A, 0x0F);
const QColor kGrisCode(0x88, 0x88, 0x99);
const QColor kFilet(0xDD, 0xDD, 0xEE);

// The sheet has its own border colours, apart from statutTableColors. A free table takes the
// default branch.
QColor bordCarte(StatutTable statut) {
    switch (statut) {
    case StatutTable::occupee:
        return QColor(0xF5, 0x9E, 0x0B);
    case StatutTable::attentAddition:
        return QColor(0xEF, 0x44, 0x44);
    default:
        return QColor(0x4A, 0xDE, 0x80);
    }
}

// The styles are built at first use and then shared. C++ makes that initialisation happen once
// even between threads, which matters because the sheet is drawn through DocumentWorker.
const TextStyle &styleTitre() {
    static const TextStyle style{14, true, false, kOrange, Qt::AlignHCenter};
    return style;
}
const TextStyle &styleMarque() {
    static const TextStyle style{8, false, false, kEncre, Qt::AlignHCenter};
    return style;
}
const TextStyle &styleTable() {
    static const TextStyle style{10, true, false, kEncre, Qt::AlignHCenter};
    return style;
}
const TextStyle &styleCode() {
    static const TextStyle style{5, false, false, kGrisCode, Qt::AlignHCenter};
    return style;
}

// The same at the top of every page.
void enTete(PdfCanvas &canvas) {
    canvas.text(QStringLiteral("QR Codes \u2014 Tables Restaurant"), styleTitre());
    canvas.text(QStringLiteral("Zelka Ridad"), styleMarque());
    canvas.skip(10);
    // (16 - 0.5) / 2 is 7.75: a gap of that size on both sides of the 0.5 line adds up to 16.
    canvas.rule(kFilet, 0.5, (16 - 0.5) / 2);
    canvas.skip(8);
}

// The space above and below each code: its white margin, which a reader
// needs, for the densest code of the sheet.
double espaceAutour(const QList<TableResto> &tables) {
    // One value is used for the whole sheet, so that the cards all get the same height and the
    // rows stay aligned. The codes are encoded at the same level and size as carte draws them;
    // otherwise the margin would be worked out for a different code.
    double espace = kEspace;
    for (const TableResto &table : tables)
        espace =
            qMax(espace, QrCode::encode(PlanTables::codeQr(table.numero), QrCode::Level::L).quietZone(kQr));
    return espace;
}

// Has to add up the same parts, in the same order, as carte draws, or the border would not fit its
// contents. The texts of table 0 serve as the sample for every card.
double hauteurCarte(PdfCanvas &canvas, double espace) {
    const double interieur = kCarteLargeur - 2 * kCarteMarge;
    return kCarteMarge + canvas.measure(QStringLiteral("Table 0"), styleTable(), interieur).height() +
           espace + kQr + espace + canvas.measure(PlanTables::codeQr(0), styleCode(), interieur).height() +
           kCarteMarge;
}

void carte(PdfCanvas &canvas, const QRectF &cadre, const TableResto &table, double espace) {
    canvas.box(cadre, QColor(), bordCarte(table.statut), 1.5, 8);
    const double largeur = cadre.width() - 2 * kCarteMarge;
    // y runs down the card: the title, the space, the code, the space again, then the code's text.
    double y = cadre.top() + kCarteMarge;
    const QString titre = QStringLiteral("Table ") + QString::number(table.numero);
    const double hTitre = canvas.measure(titre, styleTable(), largeur).height();
    canvas.textIn(QRectF(cadre.left() + kCarteMarge, y, largeur, hTitre), titre, styleTable());
    y += hTitre + espace;
    const QString code = PlanTables::codeQr(table.numero);
    // Centred by its middle: half of kQr, 40, to the left of the card's centre.
    canvas.qr(QRectF(cadre.center().x() - kQr / 2, y, kQr, kQr), QrCode::encode(code, QrCode::Level::L));
    y += kQr + espace;
    const double hCode = canvas.measure(code, styleCode(), largeur).height();
    canvas.textIn(QRectF(cadre.left() + kCarteMarge, y, largeur, hCode), code, styleCode());
}

void dessinerFeuille(PdfCanvas &canvas, const QList<TableResto> &tables) {
    // Comes before anything is drawn or measured, so that the room left, tested below, already
    // allows for the page number.
    keepRoomForPageNumber(canvas);
    enTete(canvas);
    const double espace = espaceAutour(tables);
    const double hauteur = hauteurCarte(canvas, espace);
    const QRectF zone = canvas.content();
    // n cards take n * 112 + (n - 1) * 16, so n is the width plus one gap, divided by 128. An A4
    // page is about 595 points wide, and margins of 20 leave 555: 571 / 128 gives 4 cards. The
    // lower bound of 1 also keeps the loop's step from being zero.
    const int parRangee = qMax(1, int((zone.width() + kEcart) / (kCarteLargeur + kEcart)));
    for (qsizetype i = 0; i < tables.size(); i += parRangee) {
        if (i > 0)
            canvas.skip(kEcart);
        // A row that does not fit goes whole to the next page, under a fresh heading, so no card
        // is cut.
        if (hauteur > canvas.remaining()) {
            canvas.newPage();
            enTete(canvas);
        }
        // The last row may be short: with 4 to a row, 10 tables end with a row of 2. j - i is the
        // column.
        for (qsizetype j = i; j < qMin(tables.size(), i + parRangee); ++j) {
            const double x = zone.left() + double(j - i) * (kCarteLargeur + kEcart);
            carte(canvas, QRectF(x, canvas.y(), kCarteLargeur, hauteur), tables.at(j), espace);
        }
        // The cards were placed at fixed positions from the same canvas.y(), so the cursor moves
        // down once for the whole row.
        canvas.skip(hauteur);
    }
}
} // namespace

// Returns the finished bytes, so the drawing can borrow the list for the length of the call. An
// empty list gives a page with the heading and no card.
QByteArray PlanTables::feuilleQrPdf(const QList<TableResto> &tables) {
    return buildPdf(
        PdfPageFormat::a4(kMarge), [&tables](PdfCanvas &canvas) { dessinerFeuille(canvas, tables); },
        QStringLiteral("QR Codes Tables"), pageNumbers());
}

// ---- the store ----

TablesStore &TablesStore::instance() {
    // One store for the whole application, so the writes asked by the plan and by the order sheet
    // share a single queue and keep their order.
    static TablesStore store;
    return store;
}

// Returns without waiting for the storage. Until the write ends, enAttente gives this copy to a
// sheet opened again on the same table.
void TablesStore::enregistrer(const TableResto &table) {
    m_file.append(Ecriture{false, table});
    suivante();
}

// Searches from the newest entry, as one table may be queued several times, and then looks at the
// write under way, which is older than anything queued. Additions are passed over because they
// carry no number until they are written. No value means that nothing waits for this table.
std::optional<TableResto> TablesStore::enAttente(int numero) const {
    for (auto it = m_file.crbegin(); it != m_file.crend(); ++it)
        if (!it->ajout && it->table.numero == numero)
            return it->table;
    if (m_running && !m_ecriture.ajout && m_ecriture.table.numero == numero)
        return m_ecriture.table;
    return std::nullopt;
}

void TablesStore::ajouterTable() {
    // The number is not chosen here but when the entry's turn comes. Two additions queued on a
    // plan that ends at 5 thus become 6 and 7, the second reading the plan after the first was
    // stored.
    m_file.append(Ecriture{true, {}});
    suivante();
}

// Starts the next write unless one is running. Each queuing call and each finished write comes
// through here, which keeps the queue moving and the writes from overlapping.
void TablesStore::suivante() {
    if (m_running || m_file.isEmpty())
        return;
    // Set before ecrire is called, since a coroutine may start running straight away. The entry is
    // kept in m_ecriture because enAttente must still find it once it has left the queue.
    m_running = true;
    m_ecriture = m_file.takeFirst();
    ecrire(m_ecriture);
}

QCoro::Task<std::optional<TableResto>> TablesStore::tableStockee(int numero) {
    // Tested again after each signal: ecrit reports the end of one write, and others may still be
    // queued or have been added since.
    while (m_running || !m_file.isEmpty())
        co_await qCoro(this, &TablesStore::ecrit);
    const QList<TableResto> tables = co_await loadTables();
    for (const TableResto &table : tables)
        if (table.numero == numero)
            co_return table;
    co_return std::nullopt;
}

// A write that fails is logged and dropped, not tried again, and the queue goes on with the next.
// The entry is taken by value, so m_ecriture can be replaced without touching it.
QCoro::Task<void> TablesStore::ecrire(Ecriture ecriture) {
    try {
        TableResto table = ecriture.table;
        if (ecriture.ajout)
            table = tableLibre(PlanTables::prochainNumero(co_await loadTables()));
        co_await enregistrerTable(table);
    } catch (...) {
        // The plan read afresh shows what is stored.
        qWarning("Plan des tables non enregistré : %s", qPrintable(failureOf(std::current_exception())));
    }
    // Cleared before the signal, so that a waiting tableStockee finds the store idle if the queue
    // is empty. If a listener queues a write during the signal, that call starts it and the
    // suivante below finds the store busy and returns.
    m_running = false;
    emit ecrit();
    suivante();
}

// ---- the plan screen ----

namespace {
// The position in this list is the role's offset from Qt::UserRole, and the name is also the key
// looked up in the card's map. Names here must therefore match those written by
// PosRestaurantModel::carte.
const QList<QByteArray> &roleKeys() {
    static const QList<QByteArray> keys{"numero", "statut", "label", "couleur", "total", "articles"};
    return keys;
}
} // namespace

int TableCardsModel::rowCount(const QModelIndex &parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_cartes.size());
}

QVariant TableCardsModel::data(const QModelIndex &index, int role) const {
    const int key = role - Qt::UserRole;
    if (!index.isValid() || index.row() >= m_cartes.size() || key < 0 || key >= roleKeys().size())
        return {};
    return m_cartes.at(index.row()).value(QString::fromLatin1(roleKeys().at(key)));
}

QHash<int, QByteArray> TableCardsModel::roleNames() const {
    QHash<int, QByteArray> roles;
    for (int i = 0; i < roleKeys().size(); ++i)
        roles.insert(Qt::UserRole + i, roleKeys().at(i));
    return roles;
}

// Brings the rows up to date in place instead of resetting the model, so a view can keep its items
// and its scroll position. Going from 5 cards to 7 compares rows 0 to 4 and inserts 5 and 6; going
// back removes 5 and 6. Qt requires the begin calls to come before the list changes.
void TableCardsModel::remplacer(const QList<QVariantMap> &cartes) {
    const qsizetype communes = qMin(m_cartes.size(), cartes.size());
    for (qsizetype i = 0; i < communes; ++i) {
        if (m_cartes.at(i) == cartes.at(i))
            continue;
        m_cartes[i] = cartes.at(i);
        emit dataChanged(index(int(i)), index(int(i)));
    }
    if (cartes.size() > m_cartes.size()) {
        beginInsertRows({}, int(m_cartes.size()), int(cartes.size()) - 1);
        m_cartes.append(cartes.mid(communes));
        endInsertRows();
    } else if (cartes.size() < m_cartes.size()) {
        beginRemoveRows({}, int(cartes.size()), int(m_cartes.size()) - 1);
        m_cartes.resize(cartes.size());
        endRemoveRows();
    }
}

PosRestaurantModel::PosRestaurantModel(QObject *parent) : QObject(parent) {
    Q_UNUSED(registered);
    // ecrit also follows a failed write, so the plan goes back to what is stored in that case too.
    connect(&TablesStore::instance(), &TablesStore::ecrit, this, &PosRestaurantModel::charger);
}

void PosRestaurantModel::charger() {
    // The loading state shows only while no plan has been read, or after a failure; the reads that
    // follow each write refresh the plan without it.
    m_loading = !m_loaded;
    emit changed();
    lire(++m_demande);
}

QCoro::Task<void> PosRestaurantModel::lire(int demande) {
    QPointer<PosRestaurantModel> self(this);
    try {
        QList<TableResto> tables = co_await loadTables();
        // Only the latest read shows: an earlier one may have finished later.
        if (self && demande == self->m_demande)
            self->setTables(std::move(tables));
    } catch (...) {
        // A failure is held to the same test: an outdated read that fails must not hide a newer
        // plan.
        if (self && demande == self->m_demande)
            self->echec(failureOf(std::current_exception()));
    }
}

void PosRestaurantModel::setTables(QList<TableResto> tables) {
    m_tables = std::move(tables);
    m_comptes = PlanTables::compter(m_tables);
    QList<QVariantMap> cartes;
    // Cards are made in the order of m_tables, so a card and its table share one index.
    for (const TableResto &table : m_tables)
        cartes.append(carte(table));
    m_cartes.remplacer(cartes);
    m_loading = false;
    m_loaded = true;
    m_erreur.clear();
    emit changed();
}

// The tables and cards read before are left in place. With m_loaded false, ajouterTable does
// nothing and the next charger shows the loading state again.
void PosRestaurantModel::echec(const QString &message) {
    m_loading = false;
    m_loaded = false;
    m_erreur = QStringLiteral("Erreur : ") + message;
    emit changed();
}

// The keys are those of roleKeys. A table without an order gets empty texts for its total and its
// item count, not zeros.
QVariantMap PosRestaurantModel::carte(const TableResto &table) {
    const bool commande = !table.commande.isEmpty();
    return {
        {"numero", table.numero},
        {"statut", int(table.statut)},
        {"label", labelOf(statutTableLabels(), table.statut)},
        {"couleur", couleurTable(table.statut)},
        {"total", commande ? shortMoney(table.totalCommande()) : QString()},
        {"articles", commande ? QString::number(articles(table)) + QStringLiteral(" articles") : QString()}};
}

void PosRestaurantModel::ajouterTable() {
    if (!m_loaded)
        return;
    TablesStore::instance().ajouterTable();
    // One table per click: the second press of a double click adds none.
    DoubleClickShield::instance().couvrir();
}

QVariantList PosRestaurantModel::tables() const {
    QVariantList tables;
    for (const QVariantMap &carte : m_cartes.cartes())
        tables.append(carte);
    return tables;
}

// Gives one colour per status, at the index of the status's value.
QVariantList PosRestaurantModel::couleurs() {
    QVariantList couleurs;
    for (int statut = 0; statut < statutTableNames().size(); ++statut)
        couleurs.append(couleurTable(StatutTable(statut)));
    return couleurs;
}

// Only the number and the status are passed on, under the two keys that
// PosQrTablesModel::setTables reads.
QVariantList PosRestaurantModel::pourQr() const {
    QVariantList tables;
    for (const TableResto &table : m_tables)
        tables.append(QVariantMap{{"numero", table.numero}, {"statut", int(table.statut)}});
    return tables;
}

// ---- the order sheet ----

void PosTableSheetModel::ouvrir(PosRestaurantModel *plan, int index) {
    if (!plan || index < 0 || index >= plan->liste().size())
        return;
    // The newest copy at hand first: the one still waiting to be written,
    // if the sheet changed this table a moment ago, else the plan's.
    const TableResto &copie = plan->liste().at(index);
    setTable(TablesStore::instance().enAttente(copie.numero).value_or(copie));
    // Emptied at once, so the products of an earlier opening cannot be picked while the new list
    // is read.
    m_produits.clear();
    emit produitsChanged();
    // The number is raised here and passed again to the table read below, so both reads belong to
    // this opening. Keep this call first.
    lireProduitsPour(this, ++m_demande);
    lireTableStockeePour(this, m_demande, m_table.numero, m_changements);
}

// Shows a table without storing it or counting a change, which suits copies that come from the
// plan or the storage; a change by the user goes through appliquer.
void PosTableSheetModel::setTable(const TableResto &table) {
    m_table = table;
    emit changed();
}

void PosTableSheetModel::setProduits(const QList<Produit> &produits) {
    // Filtered before it is kept, so the index that ajouterProduit receives points into the same
    // list that produits shows.
    m_produits = PlanTables::produitsOfferts(produits);
    emit produitsChanged();
}

QString PosTableSheetModel::total() const {
    return m_table.commande.isEmpty() ? QString() : Formats::money(m_table.totalCommande());
}

QVariantList PosTableSheetModel::lignes() const {
    QVariantList lignes;
    for (const CmdLigne &ligne : m_table.commande)
        lignes.append(QVariantMap{
            {"texte", QString::number(ligne.quantite) + QStringLiteral("\u00D7 ") + ligne.nomProduit},
            {"montant", shortMoney(ligne.prixUnitaire * ligne.quantite)},
            {"statut", int(ligne.statut)},
            {"label", labelOf(statutCmdLabels(), ligne.statut)},
            {"couleur", couleurLigne(ligne.statut)}});
    return lignes;
}

QVariantList PosTableSheetModel::produits() const {
    QVariantList produits;
    for (const Produit &produit : m_produits)
        produits.append(QVariantMap{
            {"texte", labelOf(categorieEmojis(), produit.categorie) + QLatin1Char(' ') + produit.nom}});
    return produits;
}

// Every change made in the sheet passes here. The counter moves so that a stored copy still being
// read is dropped when it arrives, then the table is shown and queued for writing without waiting
// for the storage.
void PosTableSheetModel::appliquer(const TableResto &table) {
    ++m_changements;
    setTable(table);
    TablesStore::instance().enregistrer(m_table);
}

void PosTableSheetModel::choisirStatut(int statut) {
    // The number is checked against the list of names before the cast, as any integer would
    // otherwise become a status.
    if (statut < 0 || statut >= statutTableNames().size())
        return;
    appliquer(PlanTables::changerStatut(m_table, StatutTable(statut)));
}

void PosTableSheetModel::ajouterProduit(int index) {
    if (index < 0 || index >= m_produits.size())
        return;
    const Produit &produit = m_produits.at(index);
    appliquer(PlanTables::ajouterLigne(m_table, produit.nom, produit.prix));
}

void PosTableSheetModel::choisirStatutLigne(int index, int statut) {
    // PlanTables checks the line's index as well, but would hand back the same table, and
    // appliquer would then queue a needless write.
    if (index < 0 || index >= m_table.commande.size() || statut < 0 || statut >= statutCmdNames().size())
        return;
    appliquer(PlanTables::changerStatutLigne(m_table, index, StatutCmdLigne(statut)));
}

// The message is returned at once for the screen to show; the write is only queued by then.
QString PosTableSheetModel::envoyerCuisine() {
    const QString message =
        QStringLiteral("\u2705 Commande Table %1 envoy\u00E9e en cuisine !").arg(m_table.numero);
    appliquer(PlanTables::envoyerCuisine(m_table));
    return message;
}

void PosTableSheetModel::liberer() {
    appliquer(PlanTables::liberer(m_table));
}

// ---- the QR codes screen ----

void PosQrTablesModel::setTables(const QVariantList &tables) {
    m_entree = tables;
    m_tables.clear();
    for (const QVariant &entree : tables) {
        const QVariantMap map = entree.toMap();
        TableResto table;
        table.numero = map.value(QStringLiteral("numero")).toInt();
        // Held between 0 and 2, the values of StatutTable: a 7 becomes 2, and a missing status
        // reads as 0, a free table.
        table.statut = StatutTable(qBound(0, map.value(QStringLiteral("statut")).toInt(), 2));
        m_tables.append(table);
    }
    emit changed();
}

QVariantList PosQrTablesModel::cartes() const {
    QVariantList cartes;
    for (const TableResto &table : m_tables)
        cartes.append(QVariantMap{{"numero", table.numero},
                                  {"label", labelOf(statutTableLabels(), table.statut)},
                                  {"couleur", couleurTable(table.statut)},
                                  {"code", PlanTables::codeQr(table.numero)}});
    return cartes;
}

namespace {
// The print dialog stays open as long as the user wants: the screen may be
// gone by its end.
QCoro::Task<void> imprimerFeuille(QPointer<PosQrTablesModel> model, QByteArray pdf) {
    try {
        co_await DocumentPrinter::print(pdf, QStringLiteral("QR Codes Tables"));
    } catch (const DocumentError &error) {
        if (model)
            emit model->echec(QStringLiteral("Erreur PDF : ") + error.message);
    }
}

// (Made outside the coroutine: GCC 12 mishandles lambdas created inside them.)
DocumentWorker::Build feuilleQr(const QList<TableResto> &tables) {
    // The list is copied into the job, so the worker can draw while setTables replaces the model's
    // own.
    return [tables] { return PlanTables::feuilleQrPdf(tables); };
}
} // namespace

void PosQrTablesModel::setOccupe(bool occupe) {
    if (m_occupe == occupe)
        return;
    m_occupe = occupe;
    emit occupeChanged();
}

QCoro::Task<void> PosQrTablesModel::produire(bool partager) {
    const QPointer<PosQrTablesModel> self(this);
    // Set before the first wait, so that a second press on print or share is turned away while the
    // sheet is built.
    setOccupe(true);
    QByteArray pdf;
    QString erreur;
    try {
        const DocumentWorker::Build feuille = feuilleQr(m_tables);
        pdf = co_await DocumentWorker::build(feuille);
    } catch (const DocumentError &error) {
        erreur = error.message;
    }
    // The screen was left meanwhile: nothing to print or share from.
    if (!self)
        co_return;
    // The busy state covers the building only, not the print dialog, so the buttons work again
    // while the dialog is open.
    setOccupe(false);
    if (!erreur.isEmpty()) {
        emit echec(QStringLiteral("Erreur PDF : ") + erreur);
        co_return;
    }
    if (!partager) {
        // Not awaited: the print goes on by itself with its own copy of the bytes.
        imprimerFeuille(self, pdf);
        co_return;
    }
    try {
        // The file name is fixed, unlike a receipt's, which carries the sale's id. pret goes out
        // with the path once the file is written.
        emit pret(DocumentFolder::instance().write(QStringLiteral("QR_Codes_Tables.pdf"), pdf));
    } catch (const DocumentError &error) {
        emit echec(QStringLiteral("Erreur PDF : ") + error.message);
    }
}

void PosQrTablesModel::imprimer() {
    if (!m_occupe)
        produire(false);
}

void PosQrTablesModel::preparerPartage() {
    if (!m_occupe)
        produire(true);
}
