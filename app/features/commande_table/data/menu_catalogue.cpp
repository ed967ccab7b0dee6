/*
 * Shows one space's products as tiles and carries out their saves and deletions. The watch on
 * menuProduitsProvider leads to rebuild, which checks the records and turns them into tiles
 * through tuile. A save is copied whole into an Envoi by enregistrer, waits in a queue shared by
 * the whole process in runEnregistrer, is sent by envoyer and reported by conclure; deletions skip
 * the queue. A change that succeeds invalidates the provider of the space it was made in. The
 * coroutines test Self before touching the model, so a request and its follow-up finish even when
 * the screen is gone.
 */
#include "menu_catalogue.h"


#include <QCoro/QCoroSignal>

#include "core/api/api_exception.h"
#include "core/edition/avis_par_tour.h"
#include "core/edition/creations_en_suspens.h"
#include "core/edition/enregistrements_en_cours.h"
#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences.h"
#include "core/theme/formats.h"
#include "menu_api.h"
#include "menu_produit_form.h"

namespace {
// The catalogue, the video, the table scanner and the table view.
const bool screensRegistered = [] {
    const QString base = QStringLiteral("features/commande_table/presentation/");
    for (const char *screen :
         {"MenuCatalogueScreen", "MenuVitrineScreen", "MenuScanScreen", "TableCommandesScreen"})
        Navigator::registerScreen(QLatin1String(screen),
                                  base + QLatin1String(screen) + QStringLiteral(".qml"));
    return true;
}();

// A JSON null arrives as a valid QVariant that is null, so both tests are needed to treat it like
// a missing key.
bool present(const QVariant &v) {
    return v.isValid() && !v.isNull();
}

// A value that must be of `type` when present.
void exiger(const QVariantMap &record, const char *key, QMetaType::Type type, const char *quoi) {
    const QVariant v = record.value(QLatin1String(key));
    if (!present(v))
        return;
    // A JSON number can arrive as an integer or a double, hence the test by conversion. Texts and
    // booleans convert to double as well and are ruled out by name: 12 passes, "12" and true do
    // not.
    const bool ok = type == QMetaType::Double ? v.canConvert<double>() && v.typeId() != QMetaType::QString &&
                                                    v.typeId() != QMetaType::Bool
                                              : v.typeId() == type;
    if (!ok)
        throw FormatError(QStringLiteral("« %1 » n'est pas %2").arg(QLatin1String(key), QLatin1String(quoi)));
}
// The menu's saves go out one after the other, in the order they were made:
// a product edited twice ends as it was saved last, and a save made while
// another runs waits for it instead of being dropped.
class TourDesEnregistrements : public AvisParTour {
    Q_OBJECT
  public:
    // One queue for the process, so saves from two models, or from a screen closed and opened
    // again, still follow one another.
    static TourDesEnregistrements &instance() {
        static TourDesEnregistrements tour;
        return tour;
    }
    // Tickets count up from 0 and m_servi is the one whose turn it is, so the first save goes
    // straight through. A ticket taken must be matched by one call to passer, or all later saves
    // wait forever.
    quint64 prendre() { return m_suivant++; }
    bool aSonTour(quint64 ticket) const { return ticket == m_servi; }
    void passer() {
        // Counted before the announcement, so that a waiter woken by it already sees the new
        // number.
        ++m_servi;
        annoncer();
    }

  private:
    quint64 m_suivant = 0;
    quint64 m_servi = 0;
};

QCoro::Task<void> attendreSonTour(quint64 ticket) {
    TourDesEnregistrements &tour = TourDesEnregistrements::instance();
    // The signal doesn't say whose turn came, so a waiter checks again: with 4 and 5 waiting and
    // m_servi now 4, ticket 5 goes back to waiting. A free turn passes without any wait.
    while (!tour.aSonTour(ticket))
        co_await qCoro(&tour, &AvisParTour::avance);
}

// A new product as the form object gives it.
NouveauProduitMenu nouveauProduit(const QString &espaceId, const QJsonObject &form) {
    NouveauProduitMenu produit;
    produit.espaceId = espaceId;
    produit.nom = form.value(QStringLiteral("nom")).toString();
    produit.prix = form.value(QStringLiteral("prix")).toDouble();
    // A null or missing description stays absent and is left out of the body; an empty text counts
    // as given.
    if (form.value(QStringLiteral("description")).isString())
        produit.description = form.value(QStringLiteral("description")).toString();
    produit.categorie = form.value(QStringLiteral("categorie")).toString();
    for (const QJsonValue &image : form.value(QStringLiteral("images")).toArray())
        produit.images << image.toString();
    produit.disponible = form.value(QStringLiteral("disponible")).toBool(true);
    // Set in all cases, so a form without options sends an empty list instead of leaving the key
    // out.
    produit.options = form.value(QStringLiteral("options")).toArray();
    const QString type = form.value(QStringLiteral("typeArticle")).toString();
    produit.typeArticle = type.isEmpty() ? QStringLiteral("VENTE") : type;
    produit.caution = int(form.value(QStringLiteral("caution")).toInteger());
    const QJsonValue stock = form.value(QStringLiteral("stock"));
    // Null, a missing key or a text leaves the stock uncounted, while 0 is a real count.
    if (stock.isDouble())
        produit.stock = int(stock.toInteger());
    return produit;
}

} // namespace

MenuCatalogueModel::MenuCatalogueModel(QObject *parent) : QObject(parent) {
    Q_UNUSED(screensRegistered);
}

void MenuCatalogueModel::setEspaceId(const QString &id) {
    if (id == m_espaceId && m_watch)
        return;
    m_espaceId = id;
    delete m_watch.data();
    if (ProviderContainer *container = ProviderContainer::current()) {
        m_watch = container->watch(menuProduitsProvider, m_espaceId, this);
        connect(m_watch->entry(), &ProviderEntry::changed, this, &MenuCatalogueModel::rebuild);
    }
    rebuild();
}

bool MenuCatalogueModel::loading() const {
    return m_watch && m_watch->entry()->loading() && !m_watch->entry()->hasValue() &&
           !m_watch->entry()->hasError();
}

// The provider's own error comes first; m_erreurTuiles tells of an answer that arrived but whose
// records could not be drawn.
QString MenuCatalogueModel::erreur() const {
    if (m_watch && m_watch->entry()->hasError())
        return m_watch->entry()->error();
    return m_erreurTuiles;
}

QVariantMap MenuCatalogueModel::tuile(const QVariantMap &produit) {
    exiger(produit, "nom", QMetaType::QString, "un texte");
    exiger(produit, "categorie", QMetaType::QString, "un texte");
    exiger(produit, "prix", QMetaType::Double, "un nombre");
    exiger(produit, "disponible", QMetaType::Bool, "un booléen");
    const QVariant images = produit.value(QStringLiteral("images"));
    if (present(images) && images.typeId() != QMetaType::QVariantList)
        throw FormatError(QStringLiteral("« images » n'est pas une liste"));
    const QVariantList liste = images.toList();
    // The first image is the one drawn, so it is the one whose type is checked.
    if (!liste.isEmpty() && liste.first().typeId() != QMetaType::QString)
        throw FormatError(QStringLiteral("« images » n'est pas une liste de textes"));

    const QVariant idValue = produit.value(QStringLiteral("id"));
    const QString nom = produit.value(QStringLiteral("nom")).toString();
    const QVariant categorie = produit.value(QStringLiteral("categorie"));
    const QString cle = present(categorie) ? categorie.toString() : QStringLiteral("autre");
    const QString emoji = MenuCategories::emoji(cle);
    const QVariant dispo = produit.value(QStringLiteral("disponible"));
    return QVariantMap{
        {QStringLiteral("id"), idValue.typeId() == QMetaType::QString ? idValue.toString() : QString()},
        {QStringLiteral("nom"), nom.isEmpty() ? QStringLiteral("—") : nom},
        {QStringLiteral("image"), liste.isEmpty() ? QString() : liste.first().toString()},
        {QStringLiteral("emoji"), emoji.isEmpty() ? QStringLiteral("📦") : emoji},
        // A key outside the seven: no emoji, its raw key.
        {QStringLiteral("categorie"), emoji + u' ' + MenuCategories::label(cle)},
        {QStringLiteral("indisponible"), present(dispo) && !dispo.toBool()},
        {QStringLiteral("prix"), Formats::money(produit.value(QStringLiteral("prix")).toDouble())},
    };
}

// Runs on a change of the entry and also when a deletion starts or ends, because the `occupe` mark
// is computed here from m_occupes.
void MenuCatalogueModel::rebuild() {
    m_erreurTuiles.clear();
    QVariantList tuiles;
    if (m_watch && m_watch->entry()->hasValue()) {
        m_records = m_watch->entry()->value().toList();
        try {
            for (const QVariant &item : std::as_const(m_records)) {
                QVariantMap vue = tuile(item.toMap());
                vue.insert(QStringLiteral("occupe"),
                           m_occupes.contains(vue.value(QStringLiteral("id")).toString()));
                tuiles.append(vue);
            }
        } catch (...) {
            // One record of the wrong shape empties the whole list: the screen shows the error
            // rather than a catalogue with a product missing. m_records keeps the raw records.
            m_erreurTuiles = failureText(std::current_exception());
            tuiles.clear();
        }
    }
    m_tuiles = tuiles;
    emit changed();
}

// Searches the raw records, as a tile holds formatted texts a form can't edit. The record passes
// through apercu so that a save still waiting shows in it. An unknown id gives an empty map.
QVariantMap MenuCatalogueModel::produit(const QString &produitId) const {
    for (const QVariant &item : m_records) {
        const QVariantMap record = item.toMap();
        const QVariant id = record.value(QStringLiteral("id"));
        if (id.typeId() == QMetaType::QString && id.toString() == produitId)
            return EnregistrementsEnCours::apercu(menuProduitsProvider, m_espaceId, produitId, record);
    }
    return {};
}

void MenuCatalogueModel::actualiser() {
    if (ProviderContainer *container = ProviderContainer::current())
        container->invalidate(menuProduitsProvider, m_espaceId);
}

// Returns whether the save was accepted, not whether it succeeded; that comes with
// enregistrementTermine under the same `saisie` number. A new product with an empty form is
// refused.
bool MenuCatalogueModel::enregistrer(int saisie, const QJsonObject &formulaire, bool nouveau,
                                     const QString &produitId, const QJsonObject &ouvert) {
    Saisie &etat = m_saisies[saisie];
    // A second click, or one while the form slides away after its success,
    // sends nothing more.
    if (etat.enCours || etat.faite || (nouveau && formulaire.isEmpty()))
        return false;
    if (!nouveau && formulaire.isEmpty()) {
        // Nothing changed: saved as it is, without a request.
        etat.faite = true;
        // Emitted before the return, so the caller's handler runs before it sees `true`.
        emit enregistrementTermine(saisie, true, QString());
        return true;
    }
    etat.enCours = true;
    ++m_enAttente;
    emit changed();
    // Copies the space, form, session and account as they are at the click: the save may wait its
    // turn while the model moves to another space.
    Envoi envoi{saisie, m_espaceId, formulaire, nouveau, produitId, etat, 0, SessionStamp::now(),
                Preferences::instance().account()};
    // Shown from now on by a form opened on the product, while it waits
    // its turn too.
    if (!nouveau)
        envoi.suivi = EnregistrementsEnCours::commencer(menuProduitsProvider, m_espaceId, produitId,
                                                        formulaire, ouvert);
    // The task is not kept; the coroutine goes on by itself and reports through `self` if the
    // model still exists.
    runEnregistrer(Self(this), envoi);
    return true;
}

QCoro::Task<void> MenuCatalogueModel::runEnregistrer(Self self, Envoi envoi) {
    // Taken now, before anything waits: the order of the clicks.
    const quint64 ticket = TourDesEnregistrements::instance().prendre();
    co_await attendreSonTour(ticket);
    // A save before it that failed: what this form showed of it goes too.
    if (envoi.suivi)
        envoi.formulaire = EnregistrementsEnCours::aEnvoyer(envoi.suivi);
    // A failed request comes back inside `issue`, not as an exception, so the turn is passed on
    // after a failure too.
    const Issue issue = co_await envoyer(envoi);
    TourDesEnregistrements::instance().passer();
    ProviderContainer *container = ProviderContainer::current();
    // Reloads the space the save was made in, which may no longer be the one shown.
    if (issue.echec.isEmpty() && container)
        container->invalidate(menuProduitsProvider, envoi.espaceId);
    if (envoi.suivi)
        EnregistrementsEnCours::terminer(envoi.suivi, issue.echec.isEmpty());
    if (self)
        self->conclure(envoi, issue);
}

// A new product goes through CreationsEnSuspens under the space's
// product form: when an earlier sending of it got no answer, the same
// product goes again under its key, and a product changed since is first
// made (or found) as it was sent and then changed to what the form holds:
// one product, never two, also from the form opened again or after a
// restart.
QCoro::Task<MenuCatalogueModel::Issue> MenuCatalogueModel::envoyer(Envoi envoi) {
    Issue issue;
    // A form that has already made its product edits that one from then on, even though it was
    // opened as new.
    issue.produitCree = envoi.avant.produitCree;
    const bool creation = envoi.nouveau && issue.produitCree.isEmpty();
    const CreationsEnSuspens::Poste poste = CreationsEnSuspens::posterA(QStringLiteral("/vovad/menu/produits"));
    const CreationsEnSuspens::SiAutreCorps siAutre =
        CreationsEnSuspens::SiAutreCorps::editerA(QStringLiteral("/vovad/menu/produits"));
    try {
        if (creation) {
            // Checked after the wait in the queue, since the session can change between the click
            // and its turn. Anything thrown here ends in issue.echec and nothing is sent.
            envoi.seance.ensureCurrent();
            const QJsonObject corps = MenuApi::produitBody(nouveauProduit(envoi.espaceId, envoi.formulaire));
            const QJsonValue cree = co_await CreationsEnSuspens::envoyer(
                envoi.compte, QStringLiteral("menu_produit/") + envoi.espaceId, corps, poste, siAutre);
            // An answer without a text id leaves this empty, and the save still counts as a
            // success.
            issue.produitCree = cree.toObject().value(QStringLiteral("id")).toString();
        } else {
            MenuApi *menu = MenuApi::of(ProviderContainer::current());
            const QString id = envoi.nouveau ? issue.produitCree : envoi.produitId;
            envoi.seance.ensureCurrent();
            co_await menu->updateProduit(id, envoi.formulaire);
        }
    } catch (...) {
        issue.echec = failureText(std::current_exception());
    }
    co_return issue;
}

void MenuCatalogueModel::conclure(const Envoi &envoi, const Issue &issue) {
    // The state is looked up again by number because the save carried a copy of it, not a
    // reference.
    Saisie &etat = m_saisies[envoi.saisie];
    etat.enCours = false;
    etat.produitCree = issue.produitCree;
    // Stays false after a failure, which lets the same form be sent again; after a success
    // enregistrer refuses it.
    etat.faite = issue.echec.isEmpty();
    --m_enAttente;
    // The state and the counter are settled before either signal, so a handler reading them sees
    // the save as over.
    emit changed();
    emit enregistrementTermine(
        envoi.saisie, issue.echec.isEmpty(),
        issue.echec.isEmpty() ? QString() : QStringLiteral("Échec de l'enregistrement : ") + issue.echec);
}

// A second request for the same product is ignored while the first runs; deletions of different
// products can run side by side.
void MenuCatalogueModel::supprimer(const QString &produitId) {
    if (m_occupes.contains(produitId))
        return;
    m_occupes.insert(produitId);
    rebuild();
    runSupprimer(Self(this), m_espaceId, produitId);
}

QCoro::Task<void> MenuCatalogueModel::runSupprimer(Self self, QString espaceId, QString produitId) {
    ProviderContainer *container = ProviderContainer::current();
    QString failure;
    try {
        MenuApi *menu = MenuApi::of(container);
        co_await menu->deleteProduit(produitId);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // Done before `self` is tested: the product list must be reloaded even if the model was
    // destroyed during the request.
    if (failure.isEmpty() && container)
        container->invalidate(menuProduitsProvider, espaceId);
    if (!self)
        co_return;
    // The mark is lifted after a failure too, so the deletion can be tried again; the rebuild at
    // the end redraws the tile without it.
    self->m_occupes.remove(produitId);
    if (!failure.isEmpty())
        emit self->echec(QStringLiteral("Échec de la suppression : ") + failure);
    self->rebuild();
}

#include "menu_catalogue.moc"
