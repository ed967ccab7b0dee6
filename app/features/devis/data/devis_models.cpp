/*
 * Backs four quote screens: the list, the detail page, the edit form and the catalogue of extra
 * options. Each model watches a provider and turns its value into display maps, which it announces
 * through changed(). Writes run in the coroutines of the anonymous namespace, started without
 * being awaited; they go through DevisStore, DevisConversion or OptionAuPos, then invalidate the
 * provider so that the models derive again from fresh data. A page can close while a write is
 * under way, so the coroutines that report to a model hold it by QPointer and test it after each
 * wait before using it.
 */
#include "devis_models.h"

#include <QUuid>

#include "bounds/text_bounds.h"
#include "core/api/api_exception.h"
#include "core/edition/enregistrements_en_cours.h"
#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "core/services/documents/document_job.h"
#include "core/services/reservation_documents/reservation_map.h"
#include "core/services/reservation_documents/reservation_pdf_generator.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "core/theme/formats.h"
#include "core/ui/nombre_saisi.h"
#include "devis_conversion.h"
#include "devis_pdf_generator.h"
#include "devis_store.h"
#include "features/espaces/data/espaces_providers.h"
#include "features/notifications/data/notifications_notifier.h"
#include "features/pos/data/pos_catalogue.h"
#include "features/reservations/data/reservations_providers.h"
#include "option_pos.h"

namespace {
// The initialiser runs while the program's globals are set up, which registers the screens without
// any explicit call. The && chain stops at the first registration that returns false, and the
// screens after it are then not registered.
const bool kScreens =
    Navigator::registerScreen(QStringLiteral("DevisListScreen"),
                              QStringLiteral("features/devis/presentation/DevisListScreen.qml")) &&
    Navigator::registerScreen(QStringLiteral("DevisFormScreen"),
                              QStringLiteral("features/devis/presentation/DevisFormScreen.qml")) &&
    Navigator::registerScreen(QStringLiteral("DevisDetailScreen"),
                              QStringLiteral("features/devis/presentation/DevisDetailScreen.qml")) &&
    Navigator::registerScreen(QStringLiteral("OptionsCatalogueScreen"),
                              QStringLiteral("features/devis/presentation/OptionsCatalogueScreen.qml"));

// Asked of Preferences on each call rather than kept, so a coroutine that calls it again after a
// wait gets the account as it is by then.
QString account() {
    return Preferences::instance().account();
}

// With no Shell instance the message is dropped silently, so callers need not check for one.
void snack(const QString &text, bool error = false) {
    if (Shell *shell = Shell::instance())
        shell->showSnack(text, 4000, error);
}

void reload(const ProviderDef &def) {
    if (ProviderContainer *container = ProviderContainer::current())
        container->invalidate(def);
}

// An empty list has several meanings: no watch, a value not there yet, a failed read, or truly no
// records. Callers that must tell these apart use loadingOf and errorOf beside it. A QVariant
// holding some other type also comes out as an empty list.
template <typename Record> QList<Record> valueOf(ProviderWatch *watch) {
    if (!watch || !watch->entry() || !watch->entry()->hasValue())
        return {};
    return watch->entry()->value().template value<QList<Record>>();
}

// Loading means an entry with neither value nor error. Without a container there is no watch, and
// the answer is false, so a page does not wait for data that nobody will bring.
bool loadingOf(ProviderWatch *watch) {
    return watch && watch->entry() && !watch->entry()->hasValue() && !watch->entry()->hasError();
}

// Looks at the error alone, whether or not the entry also holds a value, and returns an empty
// string when there is none. The pages can therefore test the text itself.
QString errorOf(ProviderWatch *watch) {
    if (!watch || !watch->entry() || !watch->entry()->hasError())
        return {};
    return QStringLiteral("Erreur : ") + watch->entry()->error();
}

// In storeKeys a parameter called failureText hides the function of that name; this wrapper is how
// the catch block there still reaches it.
QString failure(std::exception_ptr error) {
    return failureText(error);
}

// A missing key gives an empty string, as an empty field does, so the form code has one case to
// handle instead of two.
QString texte(const QVariantMap &map, const char *key) {
    return map.value(QLatin1String(key)).toString();
}

// ---- Detail actions, each awaited to the end before it says anything.

QCoro::Task<void> storeKeys(QPointer<DevisDetailModel> model, QString id, QJsonObject keys, QString done,
                            QString failureText) {
    // The id and the keys are taken by value, so they live in the coroutine's frame and stay valid
    // if the model moves to another quote or is destroyed during the wait.
    try {
        co_await DevisStore::changer(account(), id, keys);
        reload(devisProvider);
        // An empty `done` makes success silent, which marquerEnvoye and enregistrerSignature rely
        // on. A failure is reported in either case, as long as the model is still there.
        if (model && !done.isEmpty())
            snack(done);
    } catch (...) {
        if (model)
            snack(failureText + failure(std::current_exception()), true);
    }
}

// `busy` has to receive false on every way out, including the early return, because
// DevisDetailModel::convertir refuses to start again while its flag is set.
QCoro::Task<void> runConversion(QPointer<DevisDetailModel> model, QString id,
                                std::function<void(bool)> busy) {
    try {
        const DevisConversion::Resultat result = co_await DevisConversion::convertir(account(), id);
        reload(devisProvider);
        // EnCours ends without a message or a notification: the flag is lowered and the rest is
        // left to the conversion already running.
        if (result.issue == DevisConversion::Issue::EnCours) {
            busy(false);
            co_return;
        }
        if (ProviderContainer *container = ProviderContainer::current()) {
            // Reservations are read again both for a new conversion and for a quote that already
            // was one. The notification is for a new conversion alone, otherwise a repeated
            // request would announce the same reservation twice. Neither step depends on the page
            // still being open.
            container->invalidate(reservationsProvider);
            if (result.issue == DevisConversion::Issue::Converti) {
                NotifDraft draft;
                draft.titre = QStringLiteral("Devis converti en réservation");
                draft.message = QStringLiteral("Le devis ") + result.devis.reference +
                                QStringLiteral(" est devenu une réservation.");
                draft.type = NotifType::reservation;
                draft.route = QStringLiteral("devis:") + id;
                pousserNotif(container, draft);
            }
        }
        if (model)
            snack(result.issue == DevisConversion::Issue::Converti
                      ? QStringLiteral("Réservation créée depuis le devis ✓")
                      : QStringLiteral("Ce devis est déjà devenu une réservation."));
    } catch (...) {
        // The quotes are read again after a failure too, so the page shows what is stored rather
        // than what it held before the attempt.
        reload(devisProvider);
        if (model)
            snack(QStringLiteral("Échec de la conversion : ") + failure(std::current_exception()), true);
    }
    busy(false);
}

// The supprime signal goes out after the deletion has succeeded and the list has been invalidated,
// so a page that closes on it does not close on a quote that is still there. After a failure the
// signal is not sent.
QCoro::Task<void> removeDevis(QPointer<DevisDetailModel> model, QString id) {
    try {
        co_await DevisStore::supprimer(account(), id);
        reload(devisProvider);
        if (model)
            emit model->supprime();
    } catch (...) {
        if (model)
            snack(QStringLiteral("Échec : le devis n'a pas pu être supprimé. ") +
                      failure(std::current_exception()),
                  true);
    }
}

// What the form showed of an earlier save of the quote that failed, and
// left as it was, is written with this one: `ouvert` takes the stored
// value for each such key, so that the form's value differs from it and
// goes. A key whose stored value is the form's already stands.
QCoro::Task<Devis> ouvertSansEchecs(quint64 suivi, Devis devis, Devis ouvert) {
    // `propres` holds what the user changed in this form. A key that the tracker wants sent but
    // that is not in it was inherited from an earlier save, and is gathered in `herites`.
    const QJsonObject propres = champsModifies(ouvert.toJson(), devis.toJson());
    const QJsonObject aEnvoyer = EnregistrementsEnCours::aEnvoyer(suivi);
    QStringList herites;
    for (auto it = aEnvoyer.begin(); it != aEnvoyer.end(); ++it)
        if (!propres.contains(it.key()))
            herites.append(it.key());
    // The usual case: nothing inherited, so the quote does not have to be read from the store
    // before saving.
    if (herites.isEmpty())
        co_return ouvert;
    const std::optional<Devis> stocke = co_await DevisStore::devis(account(), devis.id);
    if (!stocke)
        co_return ouvert;
    const QJsonObject valeurs = stocke->toJson();
    QJsonObject vu = ouvert.toJson();
    // Say 50 guests are stored, a save to 80 failed, and this form opened showing 80 and was left
    // so. `ouvert` and `devis` both say 80, so nothing would differ. With the stored 50 put into
    // `vu`, the 80 counts as a change and is written.
    for (const QString &cle : std::as_const(herites)) {
        // A key that the stored quote lacks is removed instead of being given an empty value, so
        // for that key `vu` matches the stored quote exactly.
        if (valeurs.contains(cle))
            vu.insert(cle, valeurs.value(cle));
        else
            vu.remove(cle);
    }
    std::optional<Devis> lu;
    // The mix of form and stored values may not read as a quote. In that case `ouvert` is returned
    // as it came, and the save goes on with it instead of failing here.
    try {
        lu = Devis::fromJson(vu);
    } catch (...) {
        lu.reset();
    }
    co_return lu.value_or(ouvert);
}

// `ouvert`: the quote as the form opened on it. Until the list is read
// again, a form opened on the quote shows what this save changed.
QCoro::Task<void> saveForm(QPointer<DevisFormModel> model, Devis devis, Devis ouvert,
                           std::function<void(bool)> busy, SaisieUnique::Envoi envoi) {
    // A QCoro task runs at once up to its first suspension, so the save is registered before
    // DevisFormModel::save returns. A form opened right afterwards can then already see these
    // changes through loadForEdit.
    const quint64 suivi = EnregistrementsEnCours::commencer(
        devisProvider, {}, devis.id, champsModifies(ouvert.toJson(), devis.toJson()), ouvert.toJson());
    try {
        // Two saves of one quote go one after the other: a second made
        // from a form that showed the first knows whether it failed.
        co_await EnregistrementsEnCours::attendreSonTour(suivi);
        // Must follow the wait for the turn: before that, the earlier save has no outcome and its
        // failed keys are not known. `ouvert` is replaced, so the store compares the form with the
        // adjusted starting point.
        ouvert = co_await ouvertSansEchecs(suivi, devis, ouvert);
        const Devis saved = co_await DevisStore::enregistrerFormulaire(account(), devis, ouvert);
        reload(devisProvider);
        // Both ways out call terminer, rendre and busy(false). Leaving one out would keep the save
        // registered as under way, keep the entry taken, or leave the form busy for good.
        EnregistrementsEnCours::terminer(suivi, true);
        envoi.rendre();
        busy(false);
        // The outcome was settled above without regard to the page. What is left is for the user,
        // and a form closed in the meantime gets neither the message nor the signal.
        if (model) {
            snack(QStringLiteral("Devis enregistré ✓"));
            emit model->saved(saved.id);
        }
    } catch (...) {
        EnregistrementsEnCours::terminer(suivi, false);
        envoi.rendre(std::current_exception());
        busy(false);
        if (model)
            snack(QStringLiteral("Échec : le devis n'a pas pu être enregistré. ") +
                      failure(std::current_exception()),
                  true);
    }
}

// The price is given twice: inside `detail` as formatted money to read, and in `prix` as input
// text, written by the same function that reset() uses for a line's price.
QVariantList optionRows(const QList<OptionAdditionnelle> &options) {
    QVariantList rows;
    for (const OptionAdditionnelle &o : options)
        rows.append(
            QVariantMap{{QStringLiteral("id"), o.id},
                        {QStringLiteral("nom"), o.nom},
                        {QStringLiteral("detail"), CategoriesOption::label(o.categorie) +
                                                       QStringLiteral(" · ") + Formats::money(o.prixClient)},
                        {QStringLiteral("icone"), CategoriesOption::icone(o.categorie)},
                        {QStringLiteral("prix"), ecrireDecimalSaisi(o.prixClient)}});
    return rows;
}

QCoro::Task<void> readOptions(QPointer<DevisFormModel> model) {
    QList<OptionAdditionnelle> options;
    try {
        const QVariant value = co_await ProviderContainer::current()->read(optionsProvider);
        options = value.value<QList<OptionAdditionnelle>>();
    } catch (...) {
        options.clear();
    }
    // The form may have closed during the read. The check comes before the message about an empty
    // catalogue, so that text does not appear over another page.
    if (!model)
        co_return;
    if (options.isEmpty()) {
        snack(QStringLiteral("Aucune option dans le catalogue. Créez-en depuis « Ventes additionnelles »."));
        co_return;
    }
    emit model->optionsReady(optionRows(options));
}

// Does one of two things: with `put` set it writes that option and ignores removeId, otherwise it
// deletes removeId. It holds no model, so a failure is shown even after the catalogue page has
// closed; success is silent and shows through the reloaded list.
QCoro::Task<void> storeOption(std::optional<OptionAdditionnelle> put, QString removeId) {
    try {
        if (put)
            co_await DevisStore::enregistrerOption(account(), *put);
        else
            co_await DevisStore::supprimerOption(account(), removeId);
        reload(optionsProvider);
    } catch (...) {
        snack(QStringLiteral("Échec : le catalogue n'a pas pu être enregistré. ") +
                  failure(std::current_exception()),
              true);
    }
}

QCoro::Task<void> addToPos(QPointer<OptionsCatalogueModel> model, OptionAdditionnelle option,
                           OptionAuPos::Choix choix, QString homonymeId) {
    std::optional<OptionAuPos::Resultat> resultat;
    QString echec;
    try {
        resultat = co_await OptionAuPos::ajouter(account(), option, choix, homonymeId);
    } catch (...) {
        // The text is taken inside the handler because std::current_exception() no longer gives
        // this exception once the handler has ended, and the message is built further down.
        echec = failure(std::current_exception());
    }
    // Without a result the issue is set to EnCours, a value that triggers no refresh. The same
    // value coming from ajouter itself matches none of the branches below, so that case stays
    // silent.
    const OptionAuPos::Issue issue = resultat ? resultat->issue : OptionAuPos::Issue::EnCours;
    // Done before the model is tested: the till's product list has changed whether or not the
    // options page is still open.
    if (resultat && (issue == OptionAuPos::Issue::Ajoute || issue == OptionAuPos::Issue::MisAJour))
        if (ProviderContainer *container = ProviderContainer::current())
            container->invalidate(produitsCaisseProvider, QStringLiteral("default"));
    if (!model)
        co_return;
    if (!resultat)
        snack(QStringLiteral("Échec : l'option n'a pas pu être ajoutée au POS. ") + echec, true);
    else if (issue == OptionAuPos::Issue::Ajoute)
        snack(QStringLiteral("« ") + option.nom + QStringLiteral(" » ajouté au catalogue POS ✓"));
    else if (issue == OptionAuPos::Issue::MisAJour)
        snack(QStringLiteral("« ") + option.nom + QStringLiteral(" » mis à jour dans le catalogue POS ✓"));
    else if (issue == OptionAuPos::Issue::Homonyme) {
        // Nothing has been added at this point. The signal carries the option's id, the product's
        // id and the question; the answer comes back through remplacerAuPos or ajouterAutreAuPos,
        // which start this coroutine again with another choice.
        const Produit &h = resultat->homonyme;
        // One arg() call takes the three texts together and fills the places in a single pass.
        // Chained calls would search the inserted name again, so a product called "Menu %2" would
        // have part of its name replaced.
        emit model->homonymeAuPos(
            option.id, h.id,
            QStringLiteral("Le catalogue POS a déjà « %1 » (%2, %3), que cette option n'a pas créé. "
                           "Le remplacer par l'option, ou ajouter un autre produit ?")
                .arg(h.nom, labelOf(categorieLabels(), h.categorie), Formats::money(h.prix)));
    }
}

// A read that throws and a quote that does not exist end the same way, with an empty `stored` and
// one message. Otherwise the quote is handed to startFrom, which fills the form and makes it
// ready.
QCoro::Task<void> loadForEdit(QPointer<DevisFormModel> form, QString wanted) {
    std::optional<Devis> stored;
    try {
        stored = co_await DevisStore::devis(account(), wanted);
    } catch (...) {
        stored.reset();
    }
    if (!form)
        co_return;
    if (stored) {
        // A save of it still under way: the form starts from what it saves.
        try {
            // If fromJson throws, the assignment does not take place and `stored` still holds the
            // quote as read, which is why the handler has nothing to do.
            stored = Devis::fromJson(QJsonObject::fromVariantMap(
                EnregistrementsEnCours::apercu(devisProvider, {}, wanted, stored->toJson().toVariantMap())));
        } catch (...) {
            // Values that do not read as a quote: the stored one stands.
        }
        form->startFrom(*stored, true);
    } else {
        snack(QStringLiteral("Devis introuvable"), true);
    }
}

// Identifiers are the current time in milliseconds multiplied by 1000, and strictly increase
// within one run. Two calls in the same millisecond, say 5000, give 5000000 and then 5000001. If
// the clock goes back, last + 1 takes over, so a number is not handed out twice.
qint64 nouvelIdentifiant() {
    static qint64 last = 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000;
    last = qMax(now, last + 1);
    return last;
}
} // namespace

// ---------------------------------------------------------------- list

DevisListModel::DevisListModel(QObject *parent) : QObject(parent) {
    if (ProviderContainer *container = ProviderContainer::current()) {
        m_watch = container->watch(devisProvider, {}, this);
        connect(m_watch->entry(), &ProviderEntry::changed, this, &DevisListModel::derive);
    }
    // Also run without a container or a value, so the cards start in a defined empty state.
    derive();
}

bool DevisListModel::loading() const {
    return loadingOf(m_watch);
}

QString DevisListModel::error() const {
    return errorOf(m_watch);
}

// Choosing the current filter again does nothing, which spares the page a rebuild of its cards.
// The filter applies to the list already loaded and does not start a read.
void DevisListModel::setFiltre(const QString &filtre) {
    if (filtre == m_filtre)
        return;
    m_filtre = filtre;
    derive();
}

QVariantList DevisListModel::chips() const {
    // The empty key of "Tous" is the value that filtrer takes as no filter. The other keys come
    // from DevisStatuts::nom, the same names filtrer compares with, so the two must keep using one
    // source.
    QVariantList chips{
        QVariantMap{{QStringLiteral("key"), QString()}, {QStringLiteral("label"), QStringLiteral("Tous")}}};
    for (DevisStatut statut : DevisStatuts::tous())
        chips.append(QVariantMap{{QStringLiteral("key"), DevisStatuts::nom(statut)},
                                 {QStringLiteral("label"), DevisStatuts::label(statut)}});
    return chips;
}

// Compares the stored status, not the label on the card. A sent quote that has expired is shown as
// "Expiré" by carteDe but is still found under the sent filter.
QList<Devis> DevisListModel::filtrer(const QList<Devis> &all, const QString &filtre) {
    if (filtre.isEmpty())
        return all;
    QList<Devis> out;
    for (const Devis &d : all)
        if (DevisStatuts::nom(d.statut) == filtre)
            out.append(d);
    return out;
}

// Expiry is worked out from `now` and is not a stored status: it replaces the label and the colour
// together, and the quote itself is left unchanged.
QVariantMap DevisListModel::carteDe(const Devis &d, const QDateTime &now) {
    const bool expire = d.isExpire(now);
    return {
        {QStringLiteral("id"), d.id},
        {QStringLiteral("titre"), d.nomEvenement.isEmpty() ? QStringLiteral("Sans titre") : d.nomEvenement},
        {QStringLiteral("client"), d.clientNom.isEmpty() ? QStringLiteral("—") : d.clientNom},
        {QStringLiteral("reference"), d.reference},
        {QStringLiteral("total"), Formats::money(d.montantTotal())},
        {QStringLiteral("date"), d.createdAt.toString(QStringLiteral("dd/MM/yyyy"))},
        {QStringLiteral("statutLabel"), expire ? QStringLiteral("Expiré") : DevisStatuts::label(d.statut)},
        {QStringLiteral("couleur"), expire ? QStringLiteral("warning") : DevisStatuts::couleur(d.statut)}};
}

void DevisListModel::derive() {
    m_cards.clear();
    // One instant serves the whole pass, so two quotes with the same limit cannot fall on
    // different sides of it within a single list.
    const QDateTime now = QDateTime::currentDateTime();
    for (const Devis &d : filtrer(valueOf<Devis>(m_watch), m_filtre))
        m_cards.append(carteDe(d, now));
    emit changed();
}

// ---------------------------------------------------------------- detail

DevisDetailModel::DevisDetailModel(QObject *parent) : QObject(parent) {
    if (ProviderContainer *container = ProviderContainer::current()) {
        m_watch = container->watch(devisProvider, {}, this);
        connect(m_watch->entry(), &ProviderEntry::changed, this, &DevisDetailModel::derive);
    }
}

void DevisDetailModel::setDevisId(const QString &id) {
    if (id == m_id)
        return;
    m_id = id;
    derive();
}

// Looks the quote up again each time the list or the id changes. When the id is not in the list,
// as before loading or after a deletion, m_devis is empty and the view is an empty map; the
// actions below test m_devis for that reason.
void DevisDetailModel::derive() {
    m_devis.reset();
    for (const Devis &d : valueOf<Devis>(m_watch))
        if (d.id == m_id)
            m_devis = d;
    m_vue = m_devis ? vueDe(*m_devis, QDateTime::currentDateTime()) : QVariantMap();
    emit changed();
}

QVariantMap DevisDetailModel::vueDe(const Devis &d, const QDateTime &now) {
    const bool expire = d.isExpire(now);
    QVariantList infos;
    // Labels are decoded as UTF-8 because they carry accents, as in "Téléphone"; read as Latin-1
    // each accented letter would become two characters. The icon names are plain ASCII, so Latin-1
    // is enough for them.
    const auto info = [&infos](const char *icon, const char *label, const QString &value) {
        infos.append(QVariantMap{{QStringLiteral("icon"), QString::fromLatin1(icon)},
                                 {QStringLiteral("label"), QString::fromUtf8(label)},
                                 {QStringLiteral("value"), value}});
    };
    info("person", "Client", d.clientNom.isEmpty() ? QStringLiteral("—") : d.clientNom);
    info("phone", "Téléphone", d.clientTel.isEmpty() ? QStringLiteral("—") : d.clientTel);
    // Space and date get a row when the quote has them, while client and phone keep theirs with a
    // dash. The number of rows therefore varies, and the page should not count on a fixed
    // position.
    if (d.espaceNom && !d.espaceNom->isEmpty())
        info("building", "Espace", *d.espaceNom);
    if (d.dateDebut)
        info("calendar", "Date", d.dateDebut->toString(QStringLiteral("dd/MM/yyyy 'à' HH:mm")));
    info("group", "Invités", QString::number(d.nbInvites));

    QVariantList lignes;
    for (const LigneDevis &l : d.lignes)
        lignes.append(QVariantMap{{QStringLiteral("label"),
                                   l.designation + QStringLiteral("  ×") + DevisTextes::quantite(l.quantite)},
                                  {QStringLiteral("montant"), Formats::money(l.montant())}});
    const bool converti = d.statut == DevisStatut::converti;
    return {
        {QStringLiteral("reference"), d.reference},
        {QStringLiteral("statutLabel"), expire ? QStringLiteral("Expiré") : DevisStatuts::label(d.statut)},
        {QStringLiteral("couleur"), expire ? QStringLiteral("warning") : DevisStatuts::couleur(d.statut)},
        {QStringLiteral("validite"),
         QStringLiteral("Valable jusqu'au ") + d.dateValidite().toString(QStringLiteral("dd/MM/yyyy"))},
        {QStringLiteral("titre"), d.nomEvenement.isEmpty() ? QStringLiteral("Sans titre") : d.nomEvenement},
        {QStringLiteral("type"), ReservationMap::typeLabel(d.typeEvenement)},
        {QStringLiteral("infos"), infos},
        {QStringLiteral("lignes"), lignes},
        {QStringLiteral("total"), Formats::money(d.montantTotal())},
        {QStringLiteral("acompteLabel"),
         QStringLiteral("Acompte (") + DevisTextes::pourcentage(d.acomptePct) + QStringLiteral("%)")},
        {QStringLiteral("acompte"), Formats::money(d.acompteMontant())},
        {QStringLiteral("solde"), Formats::money(d.solde())},
        {QStringLiteral("acompteEncaisse"), d.acompteEncaisse},
        {QStringLiteral("converti"), converti},
        {QStringLiteral("signe"), d.estSigne()},
        {QStringLiteral("aSignature"), d.signatureBase64.has_value()},
        {QStringLiteral("brouillon"), d.statut == DevisStatut::brouillon},
        {QStringLiteral("clientNom"), d.clientNom},
    };
}

// Empty without a quote, like the title and file name below, so page bindings can call these
// before the list has arrived.
QVariantMap DevisDetailModel::reservationMap() const {
    return m_devis ? m_devis->toReservationMap() : QVariantMap();
}

QString DevisDetailModel::pdfTitle() const {
    return m_devis ? QStringLiteral("Devis ") + m_devis->reference : QString();
}

QString DevisDetailModel::pdfFileName() const {
    return m_devis ? ReservationPdfGenerator::fileName(QStringLiteral("devis_"), m_devis->toReservationMap())
                   : QString();
}

DocumentJob *DevisDetailModel::pdf(const QString &proprietaire) const {
    return m_devis ? DevisPdfGenerator::job(*m_devis, proprietaire) : nullptr;
}

// Depends on a stored signature and not on the status: without the image the result is null, even
// for a quote marked as signed. The text decoded here is the Base64 that enregistrerSignature
// wrote.
DocumentJob *DevisDetailModel::contratSigne(const QString &proprietaire) const {
    if (!m_devis || !m_devis->signatureBase64)
        return nullptr;
    const QByteArray png = QByteArray::fromBase64(m_devis->signatureBase64->toLatin1());
    return ReservationPdfGenerator::contrat(m_devis->toReservationMap(), proprietaire, png);
}

// The common way to change a few keys of the stored quote. m_devis is not touched here: the new
// value arrives when the provider is read again and derive() runs, so after a failure the page
// still shows the stored state.
void DevisDetailModel::change(const QJsonObject &keys, const QString &done, const QString &failureText) {
    if (!m_devis)
        return;
    storeKeys(QPointer<DevisDetailModel>(this), m_devis->id, keys, done, failureText);
}

// Acts on a draft only, so sending the document again does not take a signed, refused or converted
// quote back to sent. The change is silent when it succeeds.
void DevisDetailModel::marquerEnvoye() {
    if (!m_devis || m_devis->statut != DevisStatut::brouillon)
        return;
    change({{QStringLiteral("statut"), DevisStatuts::nom(DevisStatut::envoye)}}, QString(),
           QStringLiteral("Échec : le statut n'a pas pu être enregistré. "));
}

void DevisDetailModel::enregistrerSignature(const QByteArray &png) {
    if (!m_devis || png.isEmpty())
        return;
    const Devis d = *m_devis;
    // Status, image, time and name travel in one change, so the store is not asked to mark a quote
    // as signed in one write and to take its signature in another.
    QJsonObject keys{{QStringLiteral("statut"), DevisStatuts::nom(DevisStatut::signe)},
                     {QStringLiteral("signatureBase64"), QString::fromLatin1(png.toBase64())},
                     {QStringLiteral("signeLe"), DevisTextes::isoLocal(QDateTime::currentDateTime())},
                     {QStringLiteral("signeParNom"), d.clientNom}};
    change(keys, QString(), QStringLiteral("Échec : la signature n'a pas pu être enregistrée. "));
    if (ProviderContainer *container = ProviderContainer::current()) {
        NotifDraft draft;
        draft.titre = QStringLiteral("Devis signé ✍️");
        draft.message = d.clientNom + QStringLiteral(" a signé le devis ") + d.reference + u'.';
        draft.type = NotifType::devis;
        draft.route = QStringLiteral("devis:") + d.id;
        pousserNotif(container, draft);
    }
}

void DevisDetailModel::convertir() {
    if (!m_devis)
        return;
    // Missing details block the conversion, except when the quote already has a reservationId. It
    // then goes on to runConversion, which can answer that the reservation exists instead of
    // asking for details no longer needed.
    const QString manque = m_devis->manquePourConvertir();
    if (!manque.isEmpty() && !m_devis->reservationId) {
        snack(manque);
        return;
    }
    // Raised before the coroutine starts and lowered by `busy`, the flag makes a second press
    // during the conversion do nothing.
    if (m_converting)
        return;
    m_converting = true;
    emit changed();
    QPointer<DevisDetailModel> self(this);
    // Captures the QPointer and not `this`: the conversion can outlive the page, and the callback
    // then does nothing instead of writing into a destroyed model.
    const std::function<void(bool)> busy = [self](bool on) {
        if (self) {
            self->m_converting = on;
            emit self->changed();
        }
    };
    runConversion(self, m_devis->id, busy);
}

// Signed and converted are turned away because they come with more than a status: a signature goes
// through enregistrerSignature and a reservation through convertir.
void DevisDetailModel::marquer(const QString &statut) {
    const DevisStatut s = DevisStatuts::depuisNom(statut);
    if (s != DevisStatut::brouillon && s != DevisStatut::envoye && s != DevisStatut::refuse)
        return;
    change({{QStringLiteral("statut"), DevisStatuts::nom(s)}}, QStringLiteral("Statut enregistré"),
           QStringLiteral("Échec : le statut n'a pas pu être enregistré. "));
}

void DevisDetailModel::basculerAcompte() {
    if (!m_devis)
        return;
    // The new value is the opposite of the one loaded, and the message is chosen from it, so text
    // and stored value agree.
    const bool now = !m_devis->acompteEncaisse;
    change({{QStringLiteral("acompteEncaisse"), now}},
           now ? QStringLiteral("Acompte enregistré comme reçu") : QStringLiteral("Acompte marqué non reçu"),
           QStringLiteral("Échec : l'acompte n'a pas pu être enregistré. "));
}

void DevisDetailModel::supprimer() {
    if (m_devis)
        removeDevis(QPointer<DevisDetailModel>(this), m_devis->id);
}

// ---------------------------------------------------------------- form

DevisFormModel::DevisFormModel(QObject *parent) : QObject(parent) {
    if (ProviderContainer *container = ProviderContainer::current()) {
        m_espaces = container->watch(espacesProvider, {}, this);
        // espaces() builds its list at each call and keeps nothing, so passing the signal on is
        // enough for the page to ask for it again.
        connect(m_espaces->entry(), &ProviderEntry::changed, this, &DevisFormModel::changed);
    }
    reset(Devis::nouveau(), false);
}

void DevisFormModel::setDevisId(const QString &id) {
    if (id.isEmpty() || id == m_base.id)
        return;
    // The form is not ready until reset() has run with the stored quote, which keeps the page from
    // presenting the previous content as that of the new id.
    m_ready = false;
    emit changed();
    loadForEdit(QPointer<DevisFormModel>(this), id);
}

void DevisFormModel::setPrefill(const QVariantMap &fields) {
    m_prefill = fields;
    Devis d = Devis::nouveau();
    d.clientNom = texte(fields, "clientNom");
    d.clientTel = texte(fields, "clientTel");
    d.clientEmail = texte(fields, "clientEmail");
    // Replaced only when the key is given, so the type set by Devis::nouveau() remains the
    // default. The other texts are copied in any case and become empty when absent.
    if (fields.contains(QStringLiteral("typeEvenement")))
        d.typeEvenement = texte(fields, "typeEvenement");
    d.nomEvenement = texte(fields, "nomEvenement");
    if (!texte(fields, "espaceId").isEmpty()) {
        d.espaceId = texte(fields, "espaceId");
        d.espaceNom = texte(fields, "espaceNom");
    }
    // A quote given to the form shows as an edit, as when it comes stored.
    reset(d, true);
}

void DevisFormModel::startFrom(const Devis &base, bool editing) {
    reset(base, editing);
}

// Every way of filling the form ends here: a new quote, a prefill and a stored one. It replaces
// the whole state, clears old errors, and sends `loaded` last, when the values the page will read
// are in place.
void DevisFormModel::reset(const Devis &base, bool editing) {
    m_base = base;
    m_editing = editing;
    m_type = base.typeEvenement;
    m_espaceId = base.espaceId;
    m_espaceNom = base.espaceNom;
    m_start = base.dateDebut;
    m_end = base.dateFin;
    // These texts do more than fill the fields. lire() compares the deposit with its text here to
    // know whether it was touched, so the page must give an untouched value back exactly as
    // written.
    m_initial = {{QStringLiteral("clientNom"), base.clientNom},
                 {QStringLiteral("clientTel"), base.clientTel},
                 {QStringLiteral("clientEmail"), base.clientEmail},
                 {QStringLiteral("nomEvenement"), base.nomEvenement},
                 {QStringLiteral("nbInvites"), QString::number(base.nbInvites)},
                 {QStringLiteral("acompte"), ecrireDecimalSaisi(base.acomptePct)},
                 {QStringLiteral("validite"), QString::number(base.validiteJours)},
                 {QStringLiteral("conditions"), base.conditions}};
    m_initialLines.clear();
    for (qsizetype i = 0; i < base.lignes.size(); ++i) {
        const LigneDevis &l = base.lignes[i];
        // `origin` is the line's index in base.lignes. It stays with the row when others are
        // added, removed or moved, so lire() can find the stored figures from it and not from the
        // row's position.
        m_initialLines.append(QVariantMap{{QStringLiteral("d"), l.designation},
                                          {QStringLiteral("q"), ecrireDecimalSaisi(l.quantite)},
                                          {QStringLiteral("p"), ecrireDecimalSaisi(l.prixUnitaire)},
                                          {QStringLiteral("origin"), int(i)}});
    }
    // A quote without lines still offers one row to fill in. Its origin of -1 tells lire() that no
    // stored line stands behind it, so its figures are read from the text.
    if (m_initialLines.isEmpty())
        m_initialLines.append(QVariantMap{{QStringLiteral("d"), QString()},
                                          {QStringLiteral("q"), QStringLiteral("1")},
                                          {QStringLiteral("p"), QString()},
                                          {QStringLiteral("origin"), -1}});
    m_fieldErrors.clear();
    m_lineErrors.clear();
    m_ready = true;
    emit changed();
    emit loaded();
}

void DevisFormModel::setTypeEvenement(const QString &type) {
    if (type == m_type)
        return;
    m_type = type;
    emit changed();
}

QString DevisFormModel::startLabel() const {
    return m_start ? m_start->toString(QStringLiteral("dd/MM/yy HH:mm")) : QStringLiteral("Choisir");
}

QString DevisFormModel::endLabel() const {
    return m_end ? m_end->toString(QStringLiteral("dd/MM/yy HH:mm")) : QStringLiteral("Choisir");
}

QDateTime DevisFormModel::firstDay() const {
    return QDateTime(QDate(QDate::currentDate().year() - 1, 1, 1), QTime(0, 0));
}

// The upper bound is the start of 1 January three years ahead, so this year and the two that
// follow can be chosen in full.
QDateTime DevisFormModel::lastDay() const {
    return QDateTime(QDate(QDate::currentDate().year() + 3, 1, 1), QTime(0, 0));
}

QVariantMap DevisFormModel::limites() {
    // A quote becomes a reservation: its texts are held to what that takes.
    using zelka::textbounds::oneLineBound;
    // The keys are the form's field names, which need not match the looked-up ones: clientTel
    // takes its bound from clientTelephone.
    return {{QStringLiteral("clientNom"), oneLineBound("POST", "/vovad/reservations", "clientNom")},
            {QStringLiteral("clientTel"), oneLineBound("POST", "/vovad/reservations", "clientTelephone")},
            {QStringLiteral("clientEmail"), oneLineBound("POST", "/vovad/reservations", "clientEmail")},
            {QStringLiteral("nomEvenement"), oneLineBound("POST", "/vovad/reservations", "nomEvenement")}};
}

QVariantList DevisFormModel::types() const {
    return ReservationMap::typeOptions();
}

QVariantList DevisFormModel::espaces() const {
    // The first row has an empty id, which choisirEspace takes as no space. It is there even while
    // the spaces are loading or have failed, so the page can always offer that choice.
    QVariantList out{QVariantMap{{QStringLiteral("id"), QString()},
                                 {QStringLiteral("label"), QStringLiteral("Aucun (à définir)")}}};
    if (!m_espaces || !m_espaces->entry() || !m_espaces->entry()->hasValue())
        return out;
    for (const QVariant &item : m_espaces->entry()->value().toList()) {
        const QVariantMap espace = item.toMap();
        const QVariant nom = espace.value(QStringLiteral("nom"));
        // A name that is not a string, such as a null, is shown as a dash rather than converted,
        // and the row keeps its id so it can still be chosen.
        out.append(QVariantMap{{QStringLiteral("id"), espace.value(QStringLiteral("id")).toString()},
                               {QStringLiteral("label"),
                                nom.typeId() == QMetaType::QString ? nom.toString() : QStringLiteral("—")}});
    }
    return out;
}

void DevisFormModel::effacerErreur(const QString &key) {
    if (m_fieldErrors.remove(key) > 0)
        emit changed();
}

void DevisFormModel::effacerErreurLigne(int index, const QString &key) {
    // A negative index stands for all the rows. Errors are kept by row position, so they can be
    // dropped together when positions no longer mean the same thing.
    if (index < 0) {
        if (!m_lineErrors.isEmpty()) {
            m_lineErrors.clear();
            emit changed();
        }
        return;
    }
    if (index >= m_lineErrors.size())
        return;
    // toMap() returns a copy, so the changed map has to be put back into the list, or the error
    // would stay on screen.
    QVariantMap errors = m_lineErrors.at(index).toMap();
    if (errors.remove(key) == 0)
        return;
    m_lineErrors[index] = errors;
    emit changed();
}

// The id and the name are set or cleared together, so the form does not keep the name of a space
// it no longer refers to.
void DevisFormModel::choisirEspace(const QString &id, const QString &nom) {
    if (id.isEmpty()) {
        m_espaceId.reset();
        m_espaceNom.reset();
    } else {
        m_espaceId = id;
        m_espaceNom = nom;
    }
    emit changed();
}

void DevisFormModel::setStart(const QDateTime &day, int hour, int minute) {
    m_start = QDateTime(day.toLocalTime().date(), QTime(hour, minute));
    // The end follows when there is none or when it would fall before the start: a start at 10:00
    // without an end gives 18:00. An end that is already later is left as the user chose it.
    if (!m_end || *m_end < *m_start)
        m_end = m_start->addSecs(8 * 3600);
    emit changed();
}

void DevisFormModel::setEnd(const QDateTime &day, int hour, int minute) {
    m_end = QDateTime(day.toLocalTime().date(), QTime(hour, minute));
    emit changed();
}

// A running total for the page that reports no error: a quantity that gives no value counts as 1
// and a price as 0, the defaults lire() uses. A quantity of 2 at 150 adds 300; without a quantity
// the line adds 150.
QString DevisFormModel::total(const QVariantList &lines) const {
    double sum = 0;
    for (const QVariant &item : lines) {
        const QVariantMap line = item.toMap();
        const double q = lireDecimalSaisi(texte(line, "q"), Saisie::kNombreMax).valeur.value_or(1);
        const double p = double(lireMontantSaisi(texte(line, "p")).valeur.value_or(0));
        sum += q * p;
    }
    return Formats::money(sum);
}

// Checks what was typed and builds the quote without changing the model. The result has a quote,
// or a message, or errors by field and by row; save() copies the errors to the page and goes on
// only with a quote.
DevisFormModel::Lecture DevisFormModel::lire(const QVariantMap &fields, const QVariantList &lines) const {
    Lecture out;
    for (const char *key : {"clientNom", "clientTel", "nomEvenement"})
        if (texte(fields, key).trimmed().isEmpty())
            out.fieldErrors.insert(QLatin1String(key), QStringLiteral("Requis"));
    const NombreSaisi invites = lireNombreSaisi(texte(fields, "nbInvites"), Saisie::kNombreMax);
    if (!invites.erreur.isEmpty())
        out.fieldErrors.insert(QStringLiteral("nbInvites"), invites.erreur);
    // An untouched figure keeps its stored value to the last digit.
    const QString acompteTexte = texte(fields, "acompte");
    const DecimalSaisi acompte = lireDecimalSaisi(acompteTexte, 100);
    // The error is ignored for an untouched text, because the stored percentage is kept further
    // down and this text is not used.
    if (!acompte.erreur.isEmpty() && acompteTexte != m_initial.value(QStringLiteral("acompte")).toString())
        out.fieldErrors.insert(QStringLiteral("acompte"), acompte.erreur);
    const NombreSaisi validite = lireNombreSaisi(texte(fields, "validite"), Devis::kValiditeMaxJours);
    if (!validite.erreur.isEmpty())
        out.fieldErrors.insert(QStringLiteral("validite"), validite.erreur);

    QList<LigneDevis> lignes;
    bool lineError = false;
    for (const QVariant &item : lines) {
        const QVariantMap line = item.toMap();
        const int origin = line.value(QStringLiteral("origin"), -1).toInt();
        // Checks the origin against the current quote before it is used as an index, so a row with
        // no origin or one out of range is simply read as new.
        const bool stored = origin >= 0 && origin < m_base.lignes.size();
        const QVariantMap initial = stored ? m_initialLines.value(origin).toMap() : QVariantMap();
        LigneDevis ligne;
        ligne.designation = texte(line, "d").trimmed();
        QVariantMap errors;
        const QString q = texte(line, "q");
        // Quantity and price are compared separately. If a stored quantity is 1.23456 and its text
        // shows fewer digits, correcting the price alone leaves the full 1.23456 in place; reading
        // the text back would round it.
        if (stored && q == texte(initial, "q")) {
            ligne.quantite = m_base.lignes[origin].quantite;
        } else {
            const DecimalSaisi read = lireDecimalSaisi(q, Saisie::kNombreMax);
            if (!read.erreur.isEmpty())
                errors.insert(QStringLiteral("q"), read.erreur);
            ligne.quantite = read.valeur.value_or(1);
        }
        const QString p = texte(line, "p");
        if (stored && p == texte(initial, "p")) {
            ligne.prixUnitaire = m_base.lignes[origin].prixUnitaire;
        } else {
            const NombreSaisi read = lireMontantSaisi(p);
            if (!read.erreur.isEmpty())
                errors.insert(QStringLiteral("p"), read.erreur);
            ligne.prixUnitaire = double(read.valeur.value_or(0));
        }
        lineError = lineError || !errors.isEmpty();
        // One entry per row, even an empty one, and before rows without a designation are left
        // out. This keeps the index of an error equal to the index of its row on the page.
        out.lineErrors.append(errors);
        // A row without a designation is dropped, but its figures have been checked first, so a
        // bad number in it still stops the save.
        if (!ligne.designation.isEmpty())
            lignes.append(ligne);
    }
    if (!out.fieldErrors.isEmpty() || lineError)
        return out;
    if (lignes.isEmpty()) {
        out.message = QStringLiteral("Ajoutez au moins une ligne de prestation.");
        return out;
    }

    // Starts from a copy of the base, so whatever the form does not show, the id among it, passes
    // through unchanged.
    Devis d = m_base;
    d.clientNom = texte(fields, "clientNom").trimmed();
    d.clientTel = texte(fields, "clientTel").trimmed();
    d.clientEmail = texte(fields, "clientEmail").trimmed();
    d.nomEvenement = texte(fields, "nomEvenement").trimmed();
    d.espaceId = m_espaceId;
    // Without a space id no name is kept, even if one was left in the model.
    d.espaceNom = m_espaceId ? m_espaceNom : std::nullopt;
    d.typeEvenement = m_type;
    d.dateDebut = m_start;
    d.dateFin = m_end;
    // The fallback serves a field that gave neither a value nor an error: 50 guests here, and
    // below a deposit of 30 percent and 15 days of validity.
    d.nbInvites = invites.valeur.value_or(50);
    d.lignes = lignes;
    if (acompteTexte == m_initial.value(QStringLiteral("acompte")).toString())
        d.acomptePct = m_base.acomptePct;
    else
        d.acomptePct = acompte.valeur.value_or(30);
    d.validiteJours = validite.valeur.value_or(15);
    d.conditions = texte(fields, "conditions").trimmed();
    out.devis = d;
    return out;
}

void DevisFormModel::save(const QVariantMap &fields, const QVariantList &lines) {
    // Tested before the fields are read, so a second press during a save does not redraw the
    // errors of a form already being sent.
    if (m_busy || !m_saisie.libre())
        return;
    const Lecture lecture = lire(fields, lines);
    m_fieldErrors = lecture.fieldErrors;
    m_lineErrors = lecture.lineErrors;
    if (!lecture.message.isEmpty())
        snack(lecture.message);
    if (!lecture.devis) {
        emit changed();
        return;
    }
    // Taken after validation, so a form with errors can be corrected and saved again without
    // anything to give back. The Envoi is moved into saveForm, which returns it at the end with or
    // without an exception.
    std::optional<SaisieUnique::Envoi> envoi = m_saisie.prendre();
    if (!envoi)
        return;
    m_busy = true;
    emit changed();
    QPointer<DevisFormModel> self(this);
    const std::function<void(bool)> busy = [self](bool on) {
        if (self) {
            self->m_busy = on;
            emit self->changed();
        }
    };
    // The quote and its starting point are passed by value. reset() may replace m_base while the
    // save waits its turn, and the comparison must still use the quote this form was opened on.
    saveForm(self, *lecture.devis, m_base, busy, std::move(*envoi));
}

void DevisFormModel::chargerOptions() {
    readOptions(QPointer<DevisFormModel>(this));
}

// ---------------------------------------------------------------- options

OptionsCatalogueModel::OptionsCatalogueModel(QObject *parent) : QObject(parent) {
    if (ProviderContainer *container = ProviderContainer::current()) {
        m_watch = container->watch(optionsProvider, {}, this);
        connect(m_watch->entry(), &ProviderEntry::changed, this, &OptionsCatalogueModel::derive);
    }
    derive();
}

bool OptionsCatalogueModel::loading() const {
    return loadingOf(m_watch);
}

QString OptionsCatalogueModel::error() const {
    return errorOf(m_watch);
}

QList<OptionAdditionnelle> OptionsCatalogueModel::all() const {
    return valueOf<OptionAdditionnelle>(m_watch);
}

// An empty category shows all the options; any other is compared with CategoriesOption::nom, the
// source of the keys in categories().
void OptionsCatalogueModel::setCategorie(const QString &categorie) {
    if (categorie == m_categorie)
        return;
    m_categorie = categorie;
    derive();
}

QVariantList OptionsCatalogueModel::categories() const {
    QVariantList out;
    for (CategorieOption c : CategoriesOption::toutes())
        out.append(QVariantMap{{QStringLiteral("key"), CategoriesOption::nom(c)},
                               {QStringLiteral("label"), CategoriesOption::label(c)},
                               {QStringLiteral("icone"), CategoriesOption::icone(c)}});
    return out;
}

void OptionsCatalogueModel::derive() {
    const QList<OptionAdditionnelle> options = all();
    // Worked out over the whole catalogue, before the category filter, so the summary stays the
    // same when the user moves between categories.
    const MargeCatalogue marge = MargeCatalogue::de(options);
    m_resume = {{QStringLiteral("catalogue"), Formats::money(marge.catalogue)},
                {QStringLiteral("marge"), Formats::money(marge.marge)},
                {QStringLiteral("taux"), marge.taux()}};
    m_cards.clear();
    for (const OptionAdditionnelle &o : options) {
        if (!m_categorie.isEmpty() && CategoriesOption::nom(o.categorie) != m_categorie)
            continue;
        m_cards.append(
            QVariantMap{{QStringLiteral("id"), o.id},
                        {QStringLiteral("nom"), o.nom},
                        {QStringLiteral("icone"), CategoriesOption::icone(o.categorie)},
                        {QStringLiteral("prix"), Formats::money(o.prixClient)},
                        {QStringLiteral("marge"), QStringLiteral("marge ") + Formats::money(o.marge())}});
    }
    emit changed();
}

// Gives input text, not formatted money, so that enregistrer can read it back. An empty or unknown
// id gives a blank form with a default category.
QVariantMap OptionsCatalogueModel::formulaire(const QString &id) const {
    for (const OptionAdditionnelle &o : all())
        if (o.id == id)
            return {{QStringLiteral("nom"), o.nom},
                    {QStringLiteral("categorie"), CategoriesOption::nom(o.categorie)},
                    {QStringLiteral("prix"), ecrireDecimalSaisi(o.prixClient)},
                    {QStringLiteral("cout"), o.cout == 0 ? QString() : ecrireDecimalSaisi(o.cout)}};
    return {{QStringLiteral("nom"), QString()},
            {QStringLiteral("categorie"), CategoriesOption::nom(CategorieOption::traiteur)},
            {QStringLiteral("prix"), QString()},
            {QStringLiteral("cout"), QString()}};
}

// Uses the same reader as enregistrer, so a field shown without an error is not then refused by it
// for its format.
QVariantMap OptionsCatalogueModel::erreurs(const QString &prix, const QString &cout) const {
    return {{QStringLiteral("prix"), lireMontantSaisi(prix).erreur},
            {QStringLiteral("cout"), lireMontantSaisi(cout).erreur}};
}

// True means the entry was accepted and the write started, not that it is stored: the page may
// close on it, and a later failure is reported by storeOption.
bool OptionsCatalogueModel::enregistrer(const QString &id, const QString &nom, const QString &categorie,
                                        const QString &prix, const QString &cout) {
    const NombreSaisi p = lireMontantSaisi(prix);
    const NombreSaisi c = lireMontantSaisi(cout);
    if (!p.erreur.isEmpty() || !c.erreur.isEmpty())
        return false; // the fields say why under themselves
    // The price has to be there and above zero, while a cost may be missing. These cases have no
    // text under a field, so they are told by a message.
    if (nom.trimmed().isEmpty() || !p.valeur || *p.valeur <= 0) {
        snack(QStringLiteral("Renseignez un nom et un prix client valides."));
        return false;
    }
    OptionAdditionnelle option;
    // An option being edited keeps its id; an empty id means a new one, which gets a number of its
    // own.
    option.id = id.isEmpty() ? QString::number(nouvelIdentifiant()) : id;
    option.nom = nom.trimmed();
    option.categorie = CategoriesOption::depuisNom(categorie);
    option.prixClient = double(*p.valeur);
    option.cout = double(c.valeur.value_or(0));
    storeOption(option, QString());
    return true;
}

void OptionsCatalogueModel::supprimer(const QString &id) {
    storeOption(std::nullopt, id);
}

// The first step: Demander leaves the choice to the user if another product has the same name, and
// the question then arrives through homonymeAuPos. An id no longer in the loaded list does
// nothing.
void OptionsCatalogueModel::ajouterAuPos(const QString &id) {
    for (const OptionAdditionnelle &o : all())
        if (o.id == id) {
            addToPos(QPointer<OptionsCatalogueModel>(this), o, OptionAuPos::Choix::Demander, {});
            return;
        }
}

// The answer to replace: produitId is the product named in the question, sent back so that this
// one is overwritten. The option is looked up again, so its current values are used and not those
// of the first attempt.
void OptionsCatalogueModel::remplacerAuPos(const QString &id, const QString &produitId) {
    for (const OptionAdditionnelle &o : all())
        if (o.id == id) {
            addToPos(QPointer<OptionsCatalogueModel>(this), o, OptionAuPos::Choix::Remplacer, produitId);
            return;
        }
}

// The answer to keep both: the existing product is left alone, so no product id is passed.
void OptionsCatalogueModel::ajouterAutreAuPos(const QString &id) {
    for (const OptionAdditionnelle &o : all())
        if (o.id == id) {
            addToPos(QPointer<OptionsCatalogueModel>(this), o, OptionAuPos::Choix::AjouterUnAutre, {});
            return;
        }
}
