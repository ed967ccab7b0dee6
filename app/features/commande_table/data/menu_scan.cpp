/*
 * Turns a scanned or typed table code into an open table, then runs the actions on that table's
 * orders. MenuScanFlow extracts a token, asks the back end for it and emits ouvrirTable with the
 * answer; it ignores further codes until tableQuittee. TableCommandesModel rebuilds its cards from
 * the last answer and from the sets of orders being acted on. Each action marks its target busy,
 * goes through run, and is normally followed by a fresh read of the table. The coroutines work
 * through a Self handle and test it after a wait, since the screen may have closed.
 */
#include "menu_scan.h"

#include <QTimer>

#include "core/api/api_exception.h"
#include "core/providers/provider_container.h"
#include "core/theme/formats.h"
#include "menu_api.h"
#include "menu_commande.h"
#include "menu_commandes_model.h"

namespace {
const QString kNonReconnu = QStringLiteral("QR non reconnu. Utilisez un QR de table Zelka Ridad.");
const QString kJetonInvalide = QStringLiteral(
    "QR de table invalide : son code ne désigne aucune table. Utilisez un QR de table Zelka Ridad.");
// Takes the place of a status when run handles a payment. It is not sent to the back end:
// statutApres turns it into PAYEE for the card.
const QString kPayer = QStringLiteral("__payer");

// A token must stay one segment of the back end's path: never empty, never
// "." or "..", never holding "/" (or a "\" some servers read as one).
bool unSegment(const QString &jeton) {
    return !jeton.isEmpty() && jeton != u"." && jeton != u".." && !jeton.contains(u'/') &&
           !jeton.contains(u'\\') && jeton.size() <= MenuScanFlow::kMaxJeton;
}

QString premierTexte(const QVariantList &codes) {
    // Only the first code of a detection counts; one that is not a string reads as empty, which
    // onDetect ignores.
    if (codes.isEmpty())
        return {};
    const QVariant first = codes.first();
    return first.typeId() == QMetaType::QString ? first.toString() : QString();
}

bool vrai(const QVariant &v) {
    return v.typeId() == QMetaType::Bool && v.toBool();
}

// The status an action gives the order once made ("" for a rental step).
QString statutApres(const QString &valeur, bool location) {
    if (location)
        return {};
    return valeur == kPayer ? QStringLiteral("PAYEE") : valeur;
}

} // namespace

// Gives a token, a refusal text, or neither when the text is not a table code at all.
// "/menu/T12/?a=1" is cut after the six characters of "/menu/" to "T12/?a=1", then to "T12/", then
// to "T12". "/menu/a/b" leaves "a/b", which is refused as more than one segment.
JetonTable MenuScanFlow::extraireJeton(const QString &texte) {
    const QString t = texte.trimmed();
    const qsizetype at = t.indexOf(QStringLiteral("/menu/"));
    QString jeton;
    if (at >= 0) {
        jeton = t.mid(at + 6);
        jeton = jeton.section(u'?', 0, 0);
        jeton = jeton.section(u'#', 0, 0);
        if (jeton.endsWith(u'/'))
            jeton.chop(1);
        if (jeton.isEmpty())
            return {};
    } else {
        // Without "/menu/" the whole text is taken as the token, so "T12" passes, while anything
        // with a slash counts as some other link.
        if (t.startsWith(QStringLiteral("ZELKA_TABLE_")) || t.contains(u'/') || t.isEmpty())
            return {};
        jeton = t;
    }
    if (!unSegment(jeton))
        return {std::nullopt, kJetonInvalide};
    return {jeton, {}};
}

MenuScanFlow::MenuScanFlow(QObject *parent) : QObject(parent) {
    m_schedule = [this](int ms, std::function<void()> step) {
        // With this object as its context, the timer drops the step if the object is destroyed
        // first.
        QTimer::singleShot(ms, this, std::move(step));
    };
}

MenuScanFlow::~MenuScanFlow() = default;

void MenuScanFlow::afficher(const QString &message, int ms, bool oublierTexte) {
    m_message = message;
    // Each message takes a new generation number. If message 4 is replaced by message 5, the timer
    // of 4 finds 5 in the counter and leaves the newer text alone. The weak pointer lets the step
    // check the counter without keeping it alive.
    const int generation = ++*m_generation;
    const std::weak_ptr<int> vivant = m_generation;
    emit changed();
    // Only the message it showed: a later one keeps its own time.
    m_schedule(ms, [this, vivant, generation, oublierTexte] {
        const std::shared_ptr<int> g = vivant.lock();
        if (!g || *g != generation)
            return;
        m_message.clear();
        // Until this reset the camera ignores the refused code, so the message does not restart
        // with every frame.
        if (oublierTexte)
            m_dernier.reset();
        emit changed();
    });
}

void MenuScanFlow::onDetect(const QVariantList &codes) {
    if (m_busy || m_enTable)
        return;
    const QString texte = premierTexte(codes);
    // The camera reports the same code many times over; comparing with the last text read sends it
    // once.
    if (texte.isEmpty() || texte == m_dernier)
        return;
    lire(texte);
}

QString MenuScanFlow::typedWait() const {
    if (m_busy)
        return QStringLiteral(
            "Recherche de la table en cours : validez ce code une fois la réponse affichée.");
    if (m_enTable)
        return QStringLiteral("Une table est ouverte : revenez au scanner pour valider ce code.");
    return {};
}

bool MenuScanFlow::submitTyped(const QString &text) {
    const QString texte = text.trimmed();
    // Unlike the camera's path, this one accepts the text last read, so a person can submit the
    // same code again. False means nothing was started.
    if (texte.isEmpty() || !typedWait().isEmpty())
        return false;
    lire(texte);
    return true;
}

void MenuScanFlow::lire(const QString &texte) {
    // Kept from the camera's next frames like any text read.
    m_dernier = texte;
    const JetonTable lu = extraireJeton(texte);
    if (!lu.jeton) {
        afficher(lu.refus.isEmpty() ? kNonReconnu : lu.refus, kNonReconnuMs, true);
        return;
    }
    m_busy = true;
    m_message.clear();
    // Cancels the pending timer of the message just cleared, which could otherwise forget
    // m_dernier while the request runs.
    ++*m_generation;
    emit changed();
    runScan(Self(this), *lu.jeton);
}

QCoro::Task<void> MenuScanFlow::runScan(Self self, QString jeton) {
    QString failure;
    QVariantMap reponse;
    try {
        MenuApi *menu = MenuApi::of(ProviderContainer::current());
        reponse = co_await menu->scan(jeton);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self)
        co_return;
    self->m_busy = false;
    if (!failure.isEmpty()) {
        // Forgotten at once, so the same code can be tried again without waiting for the message
        // to go. The afficher call below also publishes the end of the busy state.
        self->m_dernier.reset();
        self->afficher(QStringLiteral("Table introuvable : ") + failure, kEchecMs, false);
        co_return;
    }
    // Set before ouvrirTable is emitted, so detections are already ignored while the table opens.
    self->m_enTable = true;
    emit self->changed();
    emit self->ouvrirTable(jeton, reponse);
}

void MenuScanFlow::tableQuittee() {
    if (!m_enTable)
        return;
    m_enTable = false;
    // Lets the table just left be scanned again.
    m_dernier.reset();
    emit changed();
}

TableCommandesModel::TableCommandesModel(QObject *parent)
    : QObject(parent),
      m_cartes({"commandeId", "carte", "occupe", "locationOccupee", "verification", "issue"}, this) {}

void TableCommandesModel::setJeton(const QString &jeton) {
    if (jeton == m_jeton)
        return;
    // Only stores the token; the table is read when actualiser or an action calls relire.
    m_jeton = jeton;
    emit changed();
}

void TableCommandesModel::setDonnees(const QVariantMap &donnees) {
    m_donnees = donnees;
    rebuild();
}

QString TableCommandesModel::tableId() const {
    const QVariant id = m_donnees.value(QStringLiteral("table")).toMap().value(QStringLiteral("id"));
    return id.typeId() == QMetaType::QString ? id.toString() : QString();
}

QString TableCommandesModel::titre() const {
    const QVariant numero = m_donnees.value(QStringLiteral("table")).toMap().value(QStringLiteral("numero"));
    if (!numero.isValid() || numero.isNull() || numero.toString().isEmpty())
        return QStringLiteral("Table —");
    return QStringLiteral("Table ") + numero.toString();
}

bool TableCommandesModel::resteVisible() const {
    // An order counts as paid only when "payee" is exactly true, so a missing field keeps the
    // remainder visible.
    for (const QVariant &item : m_donnees.value(QStringLiteral("commandes")).toList())
        if (!vrai(item.toMap().value(QStringLiteral("payee"))))
            return true;
    return false;
}

QString TableCommandesModel::reste() const {
    // The back end's count, never a sum made here.
    return Formats::money(m_donnees.value(QStringLiteral("totalARegler")).toDouble());
}

// Recomputes every card from m_donnees and the busy sets, so it must run after any change to them
// for the screen to follow.
void TableCommandesModel::rebuild() {
    QList<QVariantMap> cartes;
    QHash<QString, QString> statuts;
    m_erreur.clear();
    try {
        for (const QVariant &item : m_donnees.value(QStringLiteral("commandes")).toList()) {
            const QVariantMap commande = item.toMap();
            QVariantMap vue = MenuCommandesModel::carte(commande);
            const QString id = vue.value(QStringLiteral("id")).toString();
            statuts.insert(id, vue.value(QStringLiteral("statut")).toString());
            cartes.append(QVariantMap{
                {QStringLiteral("commandeId"), id},
                {QStringLiteral("carte"), vue},
                {QStringLiteral("occupe"), m_occupees.contains(id) || m_aVerifier.contains(id)},
                {QStringLiteral("locationOccupee"), m_locationsOccupees.contains(id)},
                {QStringLiteral("verification"), m_aVerifier.contains(id)},
                {QStringLiteral("issue"), QString()},
            });
        }
        // Replaced only once all the orders were read: if one throws, the previous statuses stay,
        // while the cards are emptied and the error is shown.
        m_statuts = statuts;
    } catch (...) {
        m_erreur = failureText(std::current_exception());
        cartes.clear();
    }
    // A card held in place after a failure says what its order became.
    const CartesModel::Partie partie = [this](QVariantMap &ligne) {
        MenuCommande::marquerIssue(ligne, m_statuts);
    };
    m_cartes.appliquer(cartes, partie);
    emit changed();
}

void TableCommandesModel::actualiser() {
    relire(Self(this));
}

// Reads the table again and resolves the orders left in m_aVerifier. True means the new data is in
// place; false means the read failed or the model is gone. A failed read throws before m_aVerifier
// is emptied, so those orders wait for the next one.
QCoro::Task<bool> TableCommandesModel::relire(Self self) {
    if (!self)
        co_return false;
    const QString jeton = self->m_jeton;
    try {
        MenuApi *menu = MenuApi::of(ProviderContainer::current());
        const QVariantMap reponse = co_await menu->scan(jeton);
        if (!self)
            co_return false;
        // Orders whose action had no answer: this read tells.
        const QHash<QString, QString> verifiees = std::exchange(self->m_aVerifier, {});
        if (!verifiees.isEmpty())
            self->m_cartes.retenir(MenuCommandesModel::kRetenueMs);
        // m_aVerifier is already empty here, so the rebuild this triggers no longer shows those
        // cards as being verified. It also refreshes m_statuts, which the comparison below needs.
        // Rental steps were stored with an empty status and so get no mark.
        self->setDonnees(reponse);
        // Made after all: marked as an answered action is.
        for (auto it = verifiees.cbegin(); it != verifiees.cend(); ++it)
            if (!it.value().isEmpty() && self->m_statuts.value(it.key()) == it.value())
                self->m_cartes.marquer(it.key(), MenuCommande::statutLabel(it.value()),
                                       MenuCommandesModel::kTenueMs);
        for (const QString &id : verifiees.keys()) {
            const QVariantMap carte = self->m_cartes.ligne(id).value(QStringLiteral("carte")).toMap();
            emit self->verifie(MenuCommande::verifieTexte(carte.value(QStringLiteral("reference")).toString(),
                                                          id, self->m_statuts,
                                                          QStringLiteral("n'est plus sur la table")));
        }
        co_return true;
    } catch (...) {
        // A failed read keeps what is shown.
    }
    co_return false;
}

bool TableCommandesModel::libre(const QString &commandeId) const {
    // A card held in place offers nothing.
    return !m_occupees.contains(commandeId) && !m_aVerifier.contains(commandeId) &&
           !m_cartes.ligne(commandeId).value(QStringLiteral("partie")).toBool();
}

void TableCommandesModel::changerStatut(const QString &commandeId, const QString &statut) {
    if (!libre(commandeId))
        return;
    // Inserted before the request starts, so a second tap is stopped by libre. run removes it at
    // the end.
    m_occupees.insert(commandeId);
    rebuild();
    run(Self(this), Action::Statut, commandeId, statut);
}

void TableCommandesModel::payer(const QString &commandeId) {
    if (!libre(commandeId))
        return;
    m_occupees.insert(commandeId);
    rebuild();
    run(Self(this), Action::Payer, commandeId, kPayer);
}

void TableCommandesModel::avancerLocation(const QString &commandeId, const QString &etape) {
    // Rental steps have their own busy set, so one can run beside a status change or payment of
    // the same order; an outcome still to be verified blocks both.
    if (m_locationsOccupees.contains(commandeId) || m_aVerifier.contains(commandeId) || etape.isEmpty())
        return;
    m_locationsOccupees.insert(commandeId);
    rebuild();
    run(Self(this), Action::Location, commandeId, etape);
}

void TableCommandesModel::cloturer() {
    // Without a table there is nothing to close; the button is off then.
    if (m_busy || tableId().isEmpty())
        return;
    m_busy = true;
    emit changed();
    // For this action the id is the table's, not an order's.
    run(Self(this), Action::Cloturer, tableId(), {});
}

// Sends one action, then brings the cards back in line with the back end. On success the table is
// read again. On a definite failure only the message is shown. When the outcome is unknown, a read
// has to settle it.
QCoro::Task<void> TableCommandesModel::run(Self self, Action action, QString id, QString valeur) {
    std::exception_ptr failure;
    try {
        MenuApi *menu = MenuApi::of(ProviderContainer::current());
        switch (action) {
        case Action::Statut:
            co_await menu->setCommandeStatut(id, valeur);
            break;
        case Action::Payer:
            co_await menu->payerCommande(id);
            break;
        case Action::Location:
            co_await menu->setLocation(id, valeur);
            break;
        case Action::Cloturer:
            co_await menu->cloturerTable(id);
            break;
        }
    } catch (...) {
        // Kept for later because C++ does not allow co_await inside a catch handler, and the
        // unknown outcome below has to wait for relire.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Only a status change or a payment marks its card; a rental step or closing the table does
    // not.
    const bool carte = action == Action::Statut || action == Action::Payer;
    if (!failure) {
        // Marked at once with what was done; busy until the table is read.
        if (carte)
            self->m_cartes.marquer(id, MenuCommande::statutLabel(statutApres(valeur, false)),
                                   MenuCommandesModel::kTenueMs);
        const bool lue = co_await relire(self);
        // Kept a while longer now that the table shows it.
        if (self && lue && carte)
            self->m_cartes.marquer(id, MenuCommande::statutLabel(statutApres(valeur, false)),
                                   MenuCommandesModel::kTenueMs);
    } else {
        self->m_cartes.retenir(MenuCommandesModel::kRetenueMs);
        if (outcomeUnknown(failure)) {
            // It may have been made: the card offers nothing until the
            // table read again shows the order.
            if (action != Action::Cloturer)
                self->m_aVerifier.insert(id, statutApres(valeur, action == Action::Location));
            emit self->echec(QStringLiteral("Résultat inconnu (") + failureText(failure) +
                             QStringLiteral(") : la table est vérifiée auprès du serveur."));
            // If this read fails too, the order stays in m_aVerifier and its card stays blocked
            // until a later read succeeds, for instance through actualiser. Closing the table adds
            // no order to verify, so the read alone shows the result.
            co_await relire(self);
        } else {
            emit self->echec(QStringLiteral("Échec : ") + failureText(failure));
        }
    }
    // Tested again because relire waits as well, and the model may have gone in the meantime.
    if (!self)
        co_return;
    if (action == Action::Cloturer)
        self->m_busy = false;
    else if (action == Action::Location)
        self->m_locationsOccupees.remove(id);
    else
        self->m_occupees.remove(id);
    // Redraws the cards without this action's busy mark; its changed signal also publishes m_busy
    // after a closing.
    self->rebuild();
}
