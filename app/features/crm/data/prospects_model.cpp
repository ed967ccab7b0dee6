/*
 * Turns the provider's list of prospects into the maps that the pipeline, detail and form screens
 * show, and carries their changes back to the store. derive copies the provider's value into
 * m_list, and the read methods work from that copy, which is empty while loading and after an
 * error. Writes go through run, which awaits the store, invalidates the provider so that the list
 * is read again, and then reports the outcome by signal or snack. Saving the form over a listed
 * prospect also registers the change with EnregistrementsEnCours, so that saves of one prospect
 * take turns and a reopened form starts from the values being saved.
 */
#include "prospects_model.h"

#include "core/edition/enregistrements_en_cours.h"
#include "core/models/event_types.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_watcher.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "core/theme/formats.h"
#include "core/ui/nombre_saisi.h"
#include "features/notifications/data/notifications_notifier.h"
#include "prospect_store.h"

namespace {
// Accepts null because the constructor sets no watch when there is no current container.
ProviderEntry *entryOf(ProviderWatch *watch) {
    return watch ? watch->entry() : nullptr;
}

void reload() {
    if (ProviderContainer *container = ProviderContainer::current())
        container->invalidate(prospectsProvider);
}

QVariantList libelles(const QList<Libelle> &list) {
    QVariantList out;
    for (const Libelle &l : list)
        out.append(QVariantMap{{QStringLiteral("name"), l.name}, {QStringLiteral("label"), l.label}});
    return out;
}

QString dateText(const QDateTime &when) {
    return when.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
}

// The labels are narrow literals with accents, hence fromUtf8. An empty highlight marks an
// ordinary row; detail passes "error" for the ones to stand out.
QVariantMap row(const char *label, const char *icon, const QString &value, const QString &highlight = {}) {
    return {{QStringLiteral("label"), QString::fromUtf8(label)},
            {QStringLiteral("icon"), QString::fromUtf8(icon)},
            {QStringLiteral("value"), value},
            {QStringLiteral("highlight"), highlight}};
}

// `now` comes from the caller so that the cards of one pass are judged at the same instant. A
// budget of 0 means none was given and shows as empty text, not as a zero amount.
QVariantMap card(const Prospect &p, const QDateTime &now) {
    return {{QStringLiteral("id"), p.id},
            {QStringLiteral("nom"), p.nom.isEmpty() ? QStringLiteral("Sans nom") : p.nom},
            {QStringLiteral("nomEvenement"), p.nomEvenement},
            {QStringLiteral("budget"), p.budgetEstime > 0 ? Formats::money(p.budgetEstime) : QString()},
            {QStringLiteral("aRelancer"), p.aRelancer(now)},
            {QStringLiteral("devisLie"), p.devisId.has_value()}};
}

// A missing key gives an invalid QVariant and so an empty string: absent, empty and blank fields
// all read the same.
QString text(const QVariantMap &fields, const char *key) {
    return fields.value(QLatin1String(key)).toString().trimmed();
}
} // namespace

// Only active prospects add to the count and the value. Two active ones at 500000 and 300000
// beside a won one at 1000000 give enCours 2 and valeur 800000.
PipelineSummary resumePipeline(const QList<Prospect> &list, const QDateTime &now) {
    PipelineSummary s;
    for (const Prospect &p : list) {
        if (p.estActif()) {
            ++s.enCours;
            s.valeur += p.budgetEstime;
        }
        if (p.aRelancer(now))
            ++s.aRelancer;
    }
    return s;
}

// Keeps the order of `list`, so the cards of a column stay sorted by latest change.
QList<Prospect> colonne(const QList<Prospect> &list, EtapePipeline etape) {
    QList<Prospect> out;
    for (const Prospect &p : list)
        if (p.etape == etape)
            out.append(p);
    return out;
}

// A quote only moves a prospect forward: contacte becomes devisEnvoye, while negociation, gagne
// and perdu stay as they are.
EtapePipeline etapeApresDevis(EtapePipeline etape) {
    return etape == EtapePipeline::nouveau || etape == EtapePipeline::contacte ? EtapePipeline::devisEnvoye
                                                                               : etape;
}

// A text that yields no value gives 0, so valeur alone does not tell a zero from an unreadable
// entry; verifier looks at erreur for that.
BudgetSaisi lireBudget(const QString &text) {
    const NombreSaisi lu = lireMontantSaisi(text);
    BudgetSaisi out;
    out.erreur = lu.erreur;
    out.valeur = lu.valeur ? double(*lu.valeur) : 0;
    return out;
}

ProspectsModel::ProspectsModel(QObject *parent) : QObject(parent) {
    ProviderContainer *container = ProviderContainer::current();
    if (!container)
        return;
    m_watch = container->watch(prospectsProvider, {}, this);
    connect(m_watch->entry(), &ProviderEntry::changed, this, &ProspectsModel::derive);
    // The entry may already hold a value from an earlier watcher, in which case no change signal
    // would announce it; this first call picks it up.
    derive();
}

// An error empties the list even when the entry still has a value, so stale prospects are not
// offered for editing. This assignment also ends the life of the pointers that find has returned.
void ProspectsModel::derive() {
    const ProviderEntry *entry = entryOf(m_watch);
    m_list = entry && entry->hasValue() && !entry->hasError() ? entry->value().value<QList<Prospect>>()
                                                              : QList<Prospect>();
    emit changed();
}

// Having no entry at all counts as loading, which makes enregistrer refuse to write in that state
// too.
bool ProspectsModel::loading() const {
    const ProviderEntry *entry = entryOf(m_watch);
    return !entry || (!entry->hasValue() && !entry->hasError());
}

QString ProspectsModel::error() const {
    const ProviderEntry *entry = entryOf(m_watch);
    return entry && entry->hasError() ? entry->error() : QString();
}

QVariantMap ProspectsModel::summary() const {
    const PipelineSummary s = resumePipeline(m_list, QDateTime::currentDateTime());
    return {{QStringLiteral("enCours"), s.enCours},
            {QStringLiteral("valeur"), Formats::money(s.valeur)},
            {QStringLiteral("aRelancer"), s.aRelancer}};
}

// Yields one column per stage, in the order of etapes(), including the stages that have no cards.
QVariantList ProspectsModel::columns() const {
    const QDateTime now = QDateTime::currentDateTime();
    QVariantList out;
    for (const EtapeInfo &info : etapes()) {
        QVariantList cards;
        for (const Prospect &p : colonne(m_list, info.value))
            cards.append(card(p, now));
        out.append(QVariantMap{{QStringLiteral("name"), info.name},
                               {QStringLiteral("label"), info.label},
                               {QStringLiteral("color"), info.couleur},
                               {QStringLiteral("cards"), cards}});
    }
    return out;
}

QVariantList ProspectsModel::typesEvenement() const {
    QVariantList out;
    for (const TypeEvenement &t : ::typesEvenement())
        out.append(QVariantMap{{QStringLiteral("name"), t.key}, {QStringLiteral("label"), t.label}});
    return out;
}

QVariantList ProspectsModel::sourcesList() const {
    return libelles(sources());
}

QVariantList ProspectsModel::motifs() const {
    return libelles(motifsPerte());
}

// The closing stages are left out; marquerGagne and marquerPerdu set those, because they also
// clear the follow-up date.
QVariantList ProspectsModel::etapesActives() const {
    QVariantList out;
    for (const EtapeInfo &info : etapes())
        if (info.actif)
            out.append(QVariantMap{{QStringLiteral("name"), info.name},
                                   {QStringLiteral("label"), info.label},
                                   {QStringLiteral("color"), info.couleur}});
    return out;
}

// The pointer leads into m_list and holds only until derive replaces the list. Copy what is needed
// before starting a write or waiting on anything.
const Prospect *ProspectsModel::find(const QString &id) const {
    for (const Prospect &p : m_list)
        if (p.id == id)
            return &p;
    return nullptr;
}

// An unknown id, such as a prospect deleted while its page is open, gives an empty map. Optional
// facts get a row only when they are set.
QVariantMap ProspectsModel::detail(const QString &id) const {
    const Prospect *found = find(id);
    if (!found)
        return {};
    const Prospect &p = *found;
    const QDateTime now = QDateTime::currentDateTime();
    QVariantList rows;
    if (!p.telephone.isEmpty())
        rows.append(row("Téléphone", "phone", p.telephone));
    if (!p.email.isEmpty())
        rows.append(row("Email", "mail", p.email));
    // This row is always present: the event's own name, else the label of its type, else a dash.
    rows.append(row("Événement", "celebration",
                    !p.nomEvenement.isEmpty()
                        ? p.nomEvenement
                        : labelTypeEvenement(p.typeEvenement).value_or(QStringLiteral("—"))));
    if (p.espaceNom)
        rows.append(row("Espace", "building", *p.espaceNom));
    if (p.dateSouhaitee)
        rows.append(row("Date souhaitée", "calendar", dateText(*p.dateSouhaitee)));
    if (p.budgetEstime > 0)
        rows.append(row("Budget estimé", "savings", Formats::money(p.budgetEstime)));
    rows.append(row("Source", "send", labelOf(p.source)));
    // A follow-up that is already due is highlighted; one still to come is an ordinary row.
    if (p.relanceLe)
        rows.append(row("Relance prévue", "bell_ring", dateText(*p.relanceLe),
                        p.aRelancer(now) ? QStringLiteral("error") : QString()));
    if (p.motifPerte)
        rows.append(row("Motif de perte", "block", labelOf(*p.motifPerte), QStringLiteral("error")));
    const EtapeInfo &etape = infoEtape(p.etape);
    return {{QStringLiteral("id"), p.id},
            {QStringLiteral("titre"), p.nom.isEmpty() ? QStringLiteral("Prospect") : p.nom},
            {QStringLiteral("etape"), etape.name},
            {QStringLiteral("etapeLabel"), etape.label},
            {QStringLiteral("etapeColor"), etape.couleur},
            {QStringLiteral("actif"), p.estActif()},
            {QStringLiteral("rows"), rows},
            {QStringLiteral("notes"), p.notes},
            {QStringLiteral("telephone"), p.telephone},
            {QStringLiteral("lienRelance"), p.telephone.isEmpty() ? QString() : p.lienRelance()},
            {QStringLiteral("devisId"), p.devisId.value_or(QString())},
            {QStringLiteral("relanceLe"), p.relanceLe ? QVariant(p.relanceLe->date()) : QVariant()}};
}

// An id that is not listed gives a new prospect with its own id and createdAt. enregistrer takes
// both back from the form, and also needs these opening values as `ouvert` to tell what the user
// changed.
QVariantMap ProspectsModel::formulaire(const QString &id) const {
    const Prospect *found = find(id);
    Prospect p = found ? *found : Prospect::nouveau();
    if (found) {
        // A save of it still under way: the form starts from what it saves.
        try {
            // The assignment happens only once fromJson has succeeded, so a throw leaves p as the
            // listed prospect.
            p = Prospect::fromJson(QJsonObject::fromVariantMap(
                EnregistrementsEnCours::apercu(prospectsProvider, {}, id, p.toJson().toVariantMap())));
        } catch (...) {
            // Values that do not read as a prospect: the listed one stands.
        }
    }
    // The budget is rounded to the nearest whole number, so 1500.6 shows as "1501", and 0 shows as
    // an empty field. An unset date is an invalid QVariant.
    return {
        {QStringLiteral("id"), p.id},
        {QStringLiteral("nouveau"), !found},
        {QStringLiteral("createdAt"), isoLocal(p.createdAt)},
        {QStringLiteral("nom"), p.nom},
        {QStringLiteral("telephone"), p.telephone},
        {QStringLiteral("email"), p.email},
        {QStringLiteral("nomEvenement"), p.nomEvenement},
        {QStringLiteral("typeEvenement"), p.typeEvenement},
        {QStringLiteral("espaceId"), p.espaceId.value_or(QString())},
        {QStringLiteral("espaceNom"), p.espaceNom.value_or(QString())},
        {QStringLiteral("dateSouhaitee"), p.dateSouhaitee ? QVariant(p.dateSouhaitee->date()) : QVariant()},
        // Whole francs: the reader takes no decimals.
        {QStringLiteral("budget"),
         p.budgetEstime > 0 ? QString::number(qRound64(p.budgetEstime)) : QString()},
        {QStringLiteral("source"), nameOf(p.source)},
        {QStringLiteral("notes"), p.notes}};
}

// The space's keys are inserted only when the prospect has them, whereas the other keys are
// present even when empty.
QVariantMap ProspectsModel::devisPrefill(const QString &id) const {
    const Prospect *found = find(id);
    if (!found)
        return {};
    QVariantMap out{{QStringLiteral("clientNom"), found->nom},
                    {QStringLiteral("clientTel"), found->telephone},
                    {QStringLiteral("clientEmail"), found->email},
                    {QStringLiteral("typeEvenement"), found->typeEvenement},
                    {QStringLiteral("nomEvenement"), found->nomEvenement}};
    if (found->espaceId)
        out.insert(QStringLiteral("espaceId"), *found->espaceId);
    if (found->espaceNom)
        out.insert(QStringLiteral("espaceNom"), *found->espaceNom);
    return out;
}

// The arguments are taken by value because the coroutine outlives the call that started it. The
// model may be destroyed during the wait, so it is reached through `self`, which is then null. A
// non-empty savedId marks a form save and a non-empty deletedId a deletion; both are empty for the
// other changes.
QCoro::Task<void> ProspectsModel::run(QCoro::Task<void> work, QPointer<ProspectsModel> self, QString savedId,
                                      QString deletedId) {
    bool ok = true;
    try {
        co_await std::move(work);
    } catch (...) {
        ok = false;
    }
    // Done before the check on `self`, and after a failure too: other watchers of the provider
    // need the stored state even if this model is gone.
    reload();
    if (!self)
        co_return;
    if (!ok) {
        // A form save reports its failure to the form by signal; the other actions have no form to
        // answer to and show a snack.
        if (!savedId.isEmpty())
            emit self->saveFailed();
        else if (Shell *shell = Shell::instance())
            shell->showSnack(QStringLiteral("Échec : le prospect n'a pas pu être enregistré."), 4000, true);
        co_return;
    }
    if (!savedId.isEmpty())
        emit self->saved(savedId);
    if (!deletedId.isEmpty())
        emit self->deleted(deletedId);
}

namespace {
// Gives run the Task<void> it expects by dropping modifier's answer. A prospect deleted meanwhile
// is therefore no error, and the reload removes it from the list.
QCoro::Task<void> patchOne(QString account, QString id, ProspectChanges changes) {
    co_await ProspectStore::modifier(account, id, changes);
}
} // namespace

void ProspectsModel::change(const QString &id, ProspectChanges changes) {
    // A list that could not be read is never written over.
    if (!error().isEmpty() || !find(id))
        return;
    // The returned task is dropped on purpose: a QCoro coroutine starts at once and runs on
    // without its Task object.
    run(patchOne(Preferences::instance().account(), id, changes), QPointer<ProspectsModel>(this), {}, {});
}

// Writes the stage and updatedAt only. An unknown name reads as nouveau, which would send the
// prospect back to the first column.
void ProspectsModel::changerEtape(const QString &id, const QString &etape) {
    ProspectChanges changes;
    changes.etape = etapeFrom(etape);
    change(id, changes);
}

void ProspectsModel::marquerGagne(const QString &id) {
    const Prospect *found = find(id);
    // The same conditions as in change, repeated here so that no notification announces a win that
    // change would decline to write.
    if (!found || !error().isEmpty())
        return;
    // Copied now because change starts a write whose reload can replace m_list and leave `found`
    // dangling.
    const QString nom = found->nom;
    ProspectChanges changes;
    changes.etape = EtapePipeline::gagne;
    changes.clearRelance = true;
    change(id, changes);
    NotifDraft draft;
    draft.type = NotifType::prospect;
    draft.route = QStringLiteral("prospect:") + id;
    draft.titre = QStringLiteral("Prospect gagné 🎉");
    draft.message = nom + QStringLiteral(" est désormais un client. Bravo !");
    pousserNotif(ProviderContainer::current(), draft);
}

// The stage, the reason and the cleared follow-up go out as one patch, so the record is never
// stored as lost with its follow-up date still set.
void ProspectsModel::marquerPerdu(const QString &id, const QString &motif) {
    ProspectChanges changes;
    changes.etape = EtapePipeline::perdu;
    changes.motifPerte = motifPerteFrom(motif);
    changes.clearRelance = true;
    change(id, changes);
}

// The date is stored as the start of the day, so a follow-up planned for 12 May is due from the
// first instant of 12 May, and one planned for today is due immediately. An invalid day changes
// nothing.
void ProspectsModel::planifierRelance(const QString &id, const QDate &day) {
    if (!day.isValid())
        return;
    ProspectChanges changes;
    changes.relanceLe = day.startOfDay();
    change(id, changes);
}

// The link and the stage are written in one patch. For a prospect at contacte it sets devisId and
// devisEnvoye; for one at negociation it sets devisId and writes the same stage again.
void ProspectsModel::lierDevis(const QString &id, const QString &devisId) {
    const Prospect *found = find(id);
    if (!found || devisId.isEmpty())
        return;
    ProspectChanges changes;
    changes.devisId = devisId;
    changes.etape = etapeApresDevis(found->etape);
    change(id, changes);
}

// The id is not looked up first; it also goes to run as deletedId, so that `deleted` is emitted
// once the removal succeeds.
void ProspectsModel::supprimer(const QString &id) {
    if (!error().isEmpty())
        return;
    run(ProspectStore::supprimer(Preferences::instance().account(), id), QPointer<ProspectsModel>(this), {},
        id);
}

// Maps each faulty field to its message; an empty map means that the form can be saved.
// enregistrer applies the same check before it writes.
QVariantMap ProspectsModel::verifier(const QVariantMap &fields) {
    QVariantMap problems;
    if (text(fields, "nom").isEmpty())
        problems.insert(QStringLiteral("nom"), QStringLiteral("Requis"));
    const BudgetSaisi budget = lireBudget(fields.value(QStringLiteral("budget")).toString());
    if (!budget.erreur.isEmpty())
        problems.insert(QStringLiteral("budget"), budget.erreur);
    return problems;
}

// Lays the form's fields over `base`; what the form does not hold, such as the stage, the
// follow-up and the linked quote, comes from `base`. Check the fields with verifier first, because
// an unreadable budget becomes 0 here.
Prospect ProspectsModel::depuisFormulaire(const Prospect &base, const QVariantMap &fields,
                                          const QDateTime &now) {
    ProspectChanges changes;
    changes.nom = text(fields, "nom");
    changes.telephone = text(fields, "telephone");
    changes.email = text(fields, "email");
    changes.nomEvenement = text(fields, "nomEvenement");
    changes.notes = text(fields, "notes");
    const QString type = text(fields, "typeEvenement");
    changes.typeEvenement = type.isEmpty() ? QStringLiteral("mariage") : type;
    changes.source = sourceFrom(text(fields, "source"));
    const QDate date = fields.value(QStringLiteral("dateSouhaitee")).toDate();
    // The outer optional is set in both cases: a cleared date is an inner none, which empties the
    // field, where an unset outer one would leave the old date.
    changes.dateSouhaitee = date.isValid() ? std::optional<QDateTime>(date.startOfDay()) : std::nullopt;
    const QString espaceId = text(fields, "espaceId");
    if (espaceId.isEmpty()) {
        changes.clearEspace = true;
    } else {
        changes.espaceId = espaceId;
        changes.espaceNom = fields.value(QStringLiteral("espaceNom")).toString();
    }
    changes.budgetEstime = lireBudget(fields.value(QStringLiteral("budget")).toString()).valeur;
    return changes.appliquer(base, now);
}

namespace {
// Only the form's own keys are written over a stored prospect, and of
// those only the ones this opening changed from what it showed
// (`montre`): a stage or follow-up changed meanwhile (a notification
// opened on it), or a save of the same prospect made since, stays.
ProspectChanges formChanges(const Prospect &edited, const Prospect &montre) {
    ProspectChanges c;
    // Leaves the change unset when both values are equal. If the form opened on a budget of 500000
    // and now holds 600000 with the rest untouched, only budgetEstime is set.
    const auto prendre = [](auto &champ, const auto &edite, const auto &vu) {
        if (!(edite == vu))
            champ = edite;
    };
    prendre(c.nom, edited.nom, montre.nom);
    prendre(c.telephone, edited.telephone, montre.telephone);
    prendre(c.email, edited.email, montre.email);
    prendre(c.typeEvenement, edited.typeEvenement, montre.typeEvenement);
    prendre(c.nomEvenement, edited.nomEvenement, montre.nomEvenement);
    prendre(c.notes, edited.notes, montre.notes);
    prendre(c.dateSouhaitee, edited.dateSouhaitee, montre.dateSouhaitee);
    // The space's id and name are written as a pair, even if just one differs, so the stored name
    // cannot end up beside another space's id.
    if (edited.espaceId != montre.espaceId || edited.espaceNom != montre.espaceNom) {
        if (edited.espaceId) {
            c.espaceId = edited.espaceId;
            c.espaceNom = edited.espaceNom.value_or(QString());
        } else {
            c.clearEspace = true;
        }
    }
    prendre(c.budgetEstime, edited.budgetEstime, montre.budgetEstime);
    prendre(c.source, edited.source, montre.source);
    return c;
}

// `suivi`: the change's number among the saves under way (0 for a new
// one), which holds what it writes.
QCoro::Task<void> saveForm(QString account, Prospect edited, bool isNew, quint64 suivi) {
    // The exception is held back so that terminer is called after a failure as well as a success;
    // it is then rethrown for run to report.
    std::exception_ptr failure;
    try {
        if (isNew) {
            co_await ProspectStore::enregistrer(account, edited);
        } else {
            // Two saves of one prospect go one after the other: a second
            // made from a form that showed the first knows whether it
            // failed, and then writes what it showed of it too.
            co_await EnregistrementsEnCours::attendreSonTour(suivi);
            // Asked for only after the wait, because what has to be sent depends on how the
            // earlier save ended.
            const QJsonObject cles = EnregistrementsEnCours::aEnvoyer(suivi);
            const bool stored = co_await ProspectStore::modifierCles(account, edited.id, cles);
            // Deleted meanwhile (another window): saving brings it back whole.
            if (!stored)
                co_await ProspectStore::enregistrer(account, edited);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The list is read again as soon as this ends (ProspectsModel::run).
    if (suivi)
        EnregistrementsEnCours::terminer(suivi, !failure);
    if (failure)
        std::rethrow_exception(failure);
}
} // namespace

// Saves the form: a listed prospect gets a patch of what differs between `ouvert` and `fields`,
// and an unlisted one is written whole. Fields that fail verifier end the call without a signal.
void ProspectsModel::enregistrer(const QString &id, const QVariantMap &fields, const QVariantMap &ouvert) {
    if (!verifier(fields).isEmpty())
        return;
    // The list failed to load: nothing is written over it.
    if (!error().isEmpty() || loading()) {
        // Loading is refused as well: against the still empty list, find would miss a stored
        // prospect, which would then be overwritten whole as if it were new.
        emit saveFailed();
        return;
    }
    const Prospect *found = find(id);
    Prospect base = found ? *found : Prospect::nouveau();
    // Keeping the id the form opened with means that a second try after a failed save replaces the
    // same record instead of adding another.
    if (!found) {
        // The instant the form opened on, which names the new prospect.
        if (!id.isEmpty())
            base.id = id;
        const QDateTime opened =
            QDateTime::fromString(fields.value(QStringLiteral("createdAt")).toString(), Qt::ISODateWithMs);
        if (opened.isValid())
            base.createdAt = opened;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const Prospect edited = depuisFormulaire(base, fields, now);
    quint64 suivi = 0;
    if (found) {
        // Both read the same way from the same record: only what was typed
        // or picked since the opening differs.
        const Prospect montre = depuisFormulaire(base, ouvert, now);
        // Registered before the write starts, so a form reopened straight away already sees these
        // values through apercu. suivi stays 0 for a new prospect, and saveForm then skips the
        // turn-taking.
        suivi = EnregistrementsEnCours::commencer(prospectsProvider, {}, edited.id,
                                                  formChanges(edited, montre).cles(now), montre.toJson());
    }
    // Passing edited.id as savedId makes run answer with `saved` or `saveFailed`.
    run(saveForm(Preferences::instance().account(), edited, !found, suivi),
        QPointer<ProspectsModel>(this), edited.id, {});
}
