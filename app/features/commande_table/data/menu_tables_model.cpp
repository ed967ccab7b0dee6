/*
 * Keeps the table list of one space for its screen and runs the actions on it, then, further down,
 * makes single QR posters. setEspaceId opens a watch on menuTablesProvider; when its entry
 * changes, rebuild turns the records into cards and keeps the raw records for printing. creer and
 * effacer send their request, report a failure through echec, then call relire, which reads the
 * list again through the same watch. The busy flags are set before the first co_await, so a second
 * press is refused while a request runs. The coroutines hold their object through a QPointer, as
 * it may be destroyed while they wait.
 */
#include "menu_tables_model.h"

#include <limits>

#include "core/api/api_exception.h"
#include "core/edition/creations_en_suspens.h"
#include "core/json/json_numbers.h"
#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "core/services/documents/document_error.h"
#include "core/services/documents/document_folder.h"
#include "core/services/documents/document_printer.h"
#include "core/services/documents/document_worker.h"
#include "core/storage/preferences.h"
#include "core/ui/nombre_saisi.h"
#include "features/payout/data/org_branding_provider.h"
#include "menu_api.h"
#include "menu_commande.h"
#include "menu_qr_poster.h"

namespace {
QString numeroTexte(const QVariant &numero) {
    switch (numero.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(numero.toDouble(), 'g', 15);
    default:
        return numero.toString();
    }
}

// A count the back end sends; a value that is not one reads as none.
int commandesActives(const QVariantMap &table) {
    // The upper bound is the largest int, so the cast below cannot overflow.
    const QVariant n = table.value(QStringLiteral("commandesActives"));
    return int(JsonNumbers::whole(n, 0, std::numeric_limits<int>::max()).valueOr(0));
}

// Runs during static initialisation, so the screen is registered without any call from the rest of
// the program. The value itself carries nothing.
const bool screenRegistered = [] {
    Navigator::registerScreen(QStringLiteral("MenuTablesScreen"),
                              QStringLiteral("features/commande_table/presentation/MenuTablesScreen.qml"));
    return true;
}();

// (Made outside the coroutine: GCC 12 mishandles lambdas created inside them.)
DocumentWorker::Build feuilleJob(const QString &espaceNom, const QVariantList &tables) {
    // Captured by value: the job owns its name and records, and stays valid if the model changes
    // space or is destroyed before it runs.
    return [espaceNom, tables] { return drawMenuTablesQrSheet(espaceNom, tables); };
}
} // namespace

MenuTablesModel::MenuTablesModel(QObject *parent) : QObject(parent) {
    // Only marks the constant as used; the registration has already happened by now.
    Q_UNUSED(screenRegistered);
    // Asked now, so that the posters carry the logo once it has come.
    currentOrgLogoUrl(ProviderContainer::current());
}

void MenuTablesModel::setEspaceId(const QString &id) {
    // The same id is let through when there is no watch, so a space set while no container was
    // current can be set again to start its read.
    if (id == m_espaceId && m_watch)
        return;
    m_espaceId = id;
    // The old watch goes first, so that changes of the previous space no longer reach rebuild.
    // Deleting it also nulls the QPointer, and without a container the model is then left with no
    // watch and an empty list.
    delete m_watch.data();
    if (ProviderContainer *container = ProviderContainer::current()) {
        m_watch = container->watch(menuTablesProvider, m_espaceId, this);
        connect(m_watch->entry(), &ProviderEntry::changed, this, &MenuTablesModel::rebuild);
    }
    // Called directly as well, because the entry may already hold a value and would then have no
    // change to announce.
    rebuild();
}

void MenuTablesModel::setEspaceNom(const QString &nom) {
    if (nom == m_espaceNom)
        return;
    m_espaceNom = nom;
    emit changed();
}

bool MenuTablesModel::loading() const {
    // True only for a first read. Once the entry holds a value or an error, a later read leaves
    // the screen as it is.
    return m_watch && m_watch->entry()->loading() && !m_watch->entry()->hasValue() &&
           !m_watch->entry()->hasError();
}

QString MenuTablesModel::erreur() const {
    // The read's own error comes before the one rebuild met while turning records into cards.
    if (m_watch && m_watch->entry()->hasError())
        return m_watch->entry()->error();
    return m_erreurCartes;
}

bool MenuTablesModel::imprimable() const {
    // Stricter than the guard in imprimer: an error, from the read or from a record, also hides
    // the button.
    return !loading() && !m_verification && erreur().isEmpty() && !m_tables.isEmpty();
}

QVariantMap MenuTablesModel::carte(const QVariantMap &table) {
    // A missing status, or one that is neither "OCCUPEE" nor "ADDITION", is shown as "Libre".
    const QString statut = MenuCommande::texte(table, QStringLiteral("statut")).value_or(QString());
    QString label = QStringLiteral("Libre");
    QString couleur = QStringLiteral("success");
    if (statut == u"OCCUPEE") {
        label = QStringLiteral("Occupée");
        couleur = QStringLiteral("warning");
    } else if (statut == u"ADDITION") {
        label = QStringLiteral("Addition");
        couleur = QStringLiteral("error");
    }
    const int actives = commandesActives(table);
    return QVariantMap{
        {QStringLiteral("id"), MenuCommande::id(table)},
        {QStringLiteral("numero"), numeroTexte(table.value(QStringLiteral("numero")))},
        {QStringLiteral("menuUrl"), MenuCommande::texteOuVide(table, QStringLiteral("menuUrl"))},
        {QStringLiteral("statutLabel"), label},
        {QStringLiteral("statutCouleur"), couleur},
        {QStringLiteral("commandesActives"), actives},
        {QStringLiteral("commandes"), actives > 0 ? QStringLiteral("· %1 cmd").arg(actives) : QString()},
    };
}

QVariantMap MenuTablesModel::confirmation(const QVariantMap &table) {
    // Counted by the same function as the card, so the dialog and the card agree. With 0 orders
    // the question is asked; with 1 or 3 the map only explains the refusal, in the singular or the
    // plural.
    const int actives = commandesActives(table);
    const QString numero = table.value(QStringLiteral("numero")).toString();
    // Its unsettled orders would have no table left to be closed through:
    // the back end refuses, and the question is not asked.
    if (actives > 0)
        return QVariantMap{
            {QStringLiteral("refus"), true},
            {QStringLiteral("titre"), QStringLiteral("Impossible de supprimer la table %1").arg(numero)},
            {QStringLiteral("message"),
             actives == 1 ? QStringLiteral("Elle a 1 commande non réglée : encaissez-la ou clôturez la table "
                                           "d'abord.")
                          : QStringLiteral("Elle a %1 commandes non réglées : encaissez-les ou clôturez la "
                                           "table d'abord.")
                                .arg(actives)},
        };
    return QVariantMap{
        {QStringLiteral("refus"), false},
        {QStringLiteral("titre"), QStringLiteral("Supprimer la table %1 ?").arg(numero)},
        {QStringLiteral("message"), QStringLiteral("Le QR de cette table ne fonctionnera plus.")},
    };
}

// Rebuilds both lists from the entry, all or nothing. m_tables and m_brutes hold the same tables
// in the same order; an entry in error, or without a value, leaves both empty.
void MenuTablesModel::rebuild() {
    QVariantList cartes;
    m_brutes.clear();
    m_erreurCartes.clear();
    if (m_watch && m_watch->entry()->hasValue() && !m_watch->entry()->hasError()) {
        try {
            for (const QVariant &item : m_watch->entry()->value().toList()) {
                const QVariantMap table = item.toMap();
                cartes.append(carte(table));
                m_brutes.append(table);
            }
        } catch (...) {
            // One unreadable record rejects the whole list: the cards already made are dropped, so
            // that a partial list is not taken for the complete one, and erreur() gives the
            // reason.
            m_erreurCartes = failureText(std::current_exception());
            cartes.clear();
            m_brutes.clear();
        }
    }
    m_tables = cartes;
    emit changed();
}

void MenuTablesModel::actualiser() {
    // Only asks for a new read; the result comes back through the entry's signal and rebuild.
    // Unlike relire, it does not block the actions meanwhile.
    if (ProviderContainer *container = ProviderContainer::current())
        container->invalidate(menuTablesProvider, m_espaceId);
}

void MenuTablesModel::relire() {
    ProviderContainer *container = ProviderContainer::current();
    if (!container || !m_watch)
        return;
    m_verification = true;
    emit changed();
    // Connected before the invalidation below, so that the end of the read cannot be missed.
    // Single shot: later reads, such as those of actualiser, do not touch the flag through this
    // connection.
    connect(
        m_watch->entry(), &ProviderEntry::settled, this,
        [this] {
            m_verification = false;
            emit changed();
        },
        Qt::SingleShotConnection);
    container->invalidate(menuTablesProvider, m_espaceId);
}

// The tables the lost answer was for are there: the creation is known
// done, and the next press is a new one.
void MenuTablesModel::oublierCleSiCreees(const QString &compte, const QString &portee, qsizetype attendues) {
    // Must be called before relire, so that this handler is in place when the new read settles.
    if (!m_watch)
        return;
    connect(
        m_watch->entry(), &ProviderEntry::settled, this,
        [this, compte, portee, attendues] {
            // With 4 tables before and 3 asked, 7 are expected. Finding 7 drops the kept key;
            // finding 4 keeps it, so the same press repeats the same creation. The test reads
            // m_tables, so it depends on rebuild having taken in the new list.
            if (m_tables.size() >= attendues)
                CreationsEnSuspens::oublier(compte, portee);
        },
        Qt::SingleShotConnection);
}

void MenuTablesModel::generer(const QString &nombre) {
    // A text that does not read, a number of 0 or less, and a press during a generation or a check
    // are all dropped without a message.
    const NombreSaisi lu = lireNombreSaisi(nombre, Saisie::kNombreMax);
    if (!lu.valeur || *lu.valeur <= 0 || m_generation || m_verification)
        return;
    // The returned task is not kept: a QCoro task starts at once and runs on by itself.
    creer(int(*lu.valeur));
}

QCoro::Task<void> MenuTablesModel::creer(int count) {
    // The object may be gone when the request returns, so no member is touched after the co_await
    // until this pointer has been tested.
    QPointer<MenuTablesModel> self(this);
    // The same ask after a failure is the same creation, under the same key,
    // also from the screen opened again.
    const QString compte = Preferences::instance().account();
    const QString portee = QStringLiteral("menu_tables/") + m_espaceId;
    const QJsonObject corps{{QStringLiteral("espaceId"), m_espaceId}, {QStringLiteral("count"), count}};
    const CreationsEnSuspens::Poste poste = CreationsEnSuspens::posterA(QStringLiteral("/vovad/menu/tables"));
    const CreationsEnSuspens::SiAutreCorps siAutre;
    // Taken before the request with the account and scope, as locals: they keep describing the
    // creation that was sent, even if the space or the list changes while it runs.
    const qsizetype avant = m_tables.size();
    m_generation = true;
    emit changed();
    std::exception_ptr failure;
    try {
        co_await CreationsEnSuspens::envoyer(compte, portee, corps, poste, siAutre);
    } catch (...) {
        // Kept rather than handled here, so that the object's existence is checked once, for
        // success and failure alike, before anything is reported.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_generation = false;
    // A refusal made nothing, and its answer stays with its key: the next
    // press is a new request. Without an answer the tables may be there,
    // and the same press goes again under the same key, until the list
    // read again shows them.
    const bool inconnu = failure && outcomeUnknown(failure);
    if (inconnu) {
        emit echec(QStringLiteral("Résultat inconnu : les tables ont peut-être été créées. "
                                  "Vérification…"));
        oublierCleSiCreees(compte, portee, avant + count);
    }
    if (failure && !inconnu)
        emit echec(QStringLiteral("Échec de la génération : ") +
                   refusalText(failure, QStringLiteral("Refusée")));
    // Runs after a success, a refusal and an unknown outcome alike. It follows the key's handler,
    // so both wait for the same read.
    relire();
}

void MenuTablesModel::supprimer(const QString &tableId) {
    // Does not look at the table's orders itself; the question asked beforehand comes from
    // confirmation.
    if (m_generation || m_verification)
        return;
    effacer(tableId);
}

// The id is taken by value: a reference could dangle once the caller returns at the first
// suspension.
QCoro::Task<void> MenuTablesModel::effacer(QString tableId) {
    QPointer<MenuTablesModel> self(this);
    // Nothing else is offered until the list has been read again.
    m_verification = true;
    emit changed();
    std::exception_ptr failure;
    try {
        // Inside the try, so that a failure to obtain the API is reported like a failed request.
        MenuApi *menu = MenuApi::of(ProviderContainer::current());
        co_await menu->deleteTable(tableId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure && outcomeUnknown(failure))
        emit echec(QStringLiteral("Résultat inconnu : la table a peut-être été supprimée. "
                                  "Vérification…"));
    else if (failure)
        emit echec(QStringLiteral("Échec de la suppression : ") +
                   refusalText(failure, QStringLiteral("Refusée")));
    relire();
}

void MenuTablesModel::imprimer() {
    if (!m_impression && !m_verification && !m_brutes.isEmpty())
        imprimerFeuille();
}

QCoro::Task<void> MenuTablesModel::imprimerFeuille() {
    QPointer<MenuTablesModel> self(this);
    m_impression = true;
    emit changed();
    QString failure;
    try {
        // The sheet is drawn from the raw records, not from the cards, and both arguments are
        // copied into the job before the wait.
        const DocumentWorker::Build job = feuilleJob(m_espaceNom, DocumentWorker::plain(m_brutes));
        const QByteArray pdf = co_await DocumentWorker::build(job);
        // The busy state covers the drawing only; it is released before the print step is awaited.
        // Printing goes on even if the model is gone.
        if (self) {
            m_impression = false;
            emit changed();
        }
        co_await DocumentPrinter::print(pdf, QStringLiteral("QR Codes — Menu par table"));
    } catch (const DocumentError &error) {
        // A DocumentError already carries a text for the user, so it is taken as it is; other
        // failures go through failureText.
        failure = error.message;
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self)
        co_return;
    // Needed when the drawing failed, since the release after the build was then skipped.
    m_impression = false;
    if (!failure.isEmpty())
        emit echec(QStringLiteral("Erreur PDF : ") + failure);
    emit changed();
}

// ---- Posters

namespace {
// What one poster needs, copied at the press, so that the coroutine depends on neither the
// caller's strings nor the maker.
struct PosterRequest {
    QString url;
    QString espaceNom;
    QString logoUrl;
    QString tableNumero;
};

// Draws the PDF, writes it to the document folder, then answers through exactly one of ready or
// failed. The file is written even if the maker has been destroyed meanwhile; just the answer is
// dropped.
QCoro::Task<void> makePoster(QPointer<MenuPosterMaker> maker, PosterRequest request) {
    QString failure;
    QString path;
    try {
        // No label means the whole menu's poster; a table number "5" gives "Table 5". The same
        // test picks the file name below.
        std::optional<QString> label;
        if (!request.tableNumero.isEmpty())
            label = QStringLiteral("Table ") + request.tableNumero;
        const QByteArray pdf =
            co_await buildMenuQrPoster(request.espaceNom, request.logoUrl, request.url, label);
        const QString name = request.tableNumero.isEmpty() ? MenuPoster::fichierMenu(request.espaceNom)
                                                           : MenuPoster::fichierTable(request.tableNumero);
        path = DocumentFolder::instance().write(name, pdf);
    } catch (const DocumentError &error) {
        failure = error.message;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!maker)
        co_return;
    // Cleared before the signal, so that a slot answering ready or failed may call make again at
    // once.
    maker->setBusy(false);
    if (!failure.isEmpty())
        emit maker->failed(failure);
    else
        emit maker->ready(path);
}
} // namespace

MenuPosterMaker::MenuPosterMaker(QObject *parent) : QObject(parent) {
    // Asked ahead of any press, to give the logo's address time to be known when make reads it.
    currentOrgLogoUrl(ProviderContainer::current());
}

void MenuPosterMaker::setBusy(bool busy) {
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void MenuPosterMaker::make(const QString &url, const QString &espaceNom, const QString &tableNumero) {
    // A press while a poster is being made is dropped without a signal.
    if (m_busy)
        return;
    setBusy(true);
    PosterRequest request{url, espaceNom, currentOrgLogoUrl(ProviderContainer::current()), tableNumero};
    makePoster(QPointer<MenuPosterMaker>(this), std::move(request));
}
