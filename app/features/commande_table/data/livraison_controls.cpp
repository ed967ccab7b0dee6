/*
 * Carries out the delivery steps of menu orders and shares their public links. Each card has its
 * own controls object, while a registry keyed by order id holds what must outlive a card. A press
 * is checked against the buttons offered now, marks the order busy and starts a coroutine, which
 * sends the request, updates the registry and then tells the cards alive at that moment. The step
 * shown is worked out on demand from the card's record and the stored answer. The registry has no
 * lock, so all of this must stay on one thread.
 */
#include "livraison_controls.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QSet>

#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/providers/provider_container.h"
#include "core/ui/nombre_saisi.h"
#include "menu_commande.h"

namespace {
const QString kEnAttente = QStringLiteral("EN_ATTENTE");
const QString kPreparation = QStringLiteral("EN_PREPARATION");
const QString kEnRoute = QStringLiteral("EN_ROUTE");
const QString kLivree = QStringLiteral("LIVREE");
// The back end refuses more than a day of preparation.
constexpr qint64 kMinutesMax = 24 * 60;

// What the delivery steps under way hold, by order id, for every card that
// shows the order now or later.
struct EnCours {
    struct Reponse {
        QString avant; // the record's step when it was sent
        QString apres; // the step the back end answered
    };
    QSet<QString> occupes;
    QHash<QString, Reponse> reponses;
    // Plain pointers: the constructor adds each object and the destructor removes it, so an entry
    // never outlasts its card.
    QList<LivraisonControls *> vivants;

    static EnCours &instance() {
        static EnCours registry;
        return registry;
    }
    // Returns a copy made of guarded pointers because callers emit signals while walking it. A
    // slot may destroy or create cards, which changes `vivants` and turns the pointers to
    // destroyed cards null.
    QList<QPointer<LivraisonControls>> de(const QString &id) const {
        QList<QPointer<LivraisonControls>> out;
        for (LivraisonControls *controls : vivants)
            if (controls->commandeId() == id)
                out.append(controls);
        return out;
    }
};

QVariantMap bouton(const char *action, const char *label, bool primaire) {
    return QVariantMap{{QStringLiteral("action"), QLatin1String(action)},
                       {QStringLiteral("label"), QString::fromUtf8(label)},
                       {QStringLiteral("primaire"), primaire}};
}

// Keeps "not given" apart from a text: "  Awa " gives "Awa", while "   " gives no value at all.
std::optional<QString> texteDe(const QVariantMap &record, const char *key) {
    const QString text = record.value(QLatin1String(key)).toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Everything is taken by value because the coroutine outlives the call that starts it, and the
// card that was pressed may be gone when the answer comes. For the same reason it holds no pointer
// to that card and finds the cards again by id.
QCoro::Task<void> envoyerEtape(QString id, QString statut, LivraisonDetails details, QString etapeAvant,
                               QString tokenAvant) {
    EnCours &registry = EnCours::instance();
    QString failure;
    // The step asked for stands unless the answer names another one as text.
    QString etape = statut;
    try {
        MenuApi *menu = MenuApi::of(ProviderContainer::current());
        const QVariantMap answer = co_await menu->setLivraison(id, statut, details);
        // An empty answer is a step made all the same.
        const QVariant answered = answer.value(QStringLiteral("statutLivraison"));
        if (answered.typeId() == QMetaType::QString)
            etape = answered.toString();
    } catch (...) {
        // No exception may leave from here: the lines below must run, or the id would stay in
        // `occupes` and the order would remain busy. From here on, an empty `failure` means
        // success.
        failure = failureText(std::current_exception());
    }
    // The registry is brought up to date before any signal, since the slots read busy() and
    // etape() straight from it.
    registry.occupes.remove(id);
    if (failure.isEmpty())
        registry.reponses.insert(id, EnCours::Reponse{etapeAvant, etape});
    // The courier's link goes out as the delivery leaves, with the token the
    // order held when the step was sent.
    QString lienLivreur;
    // Tests the step answered, not the one requested. A blank token gives an empty link, and
    // nothing is shared then.
    if (failure.isEmpty() && etape == kEnRoute)
        lienLivreur = Livraison::lienPublic(Livraison::originePublique(ApiConfig::baseUrl()),
                                            QStringLiteral("livreur"), tokenAvant);
    for (const QPointer<LivraisonControls> &controls : registry.de(id))
        if (controls)
            emit controls->changed();
    // Looked up again because the slots of changed() may have replaced the cards since the first
    // list was made.
    const QList<QPointer<LivraisonControls>> shown = registry.de(id);
    // Told once, by the card that shows the order now (if any).
    if (!shown.isEmpty() && shown.first()) {
        LivraisonControls *controls = shown.first();
        if (!failure.isEmpty()) {
            emit controls->echec(QStringLiteral("Échec : ") + failure);
        } else {
            // Shared before the owner reads its list again, which may draw
            // this card anew.
            if (!lienLivreur.isEmpty())
                emit controls->partage(Livraison::textePartage(QStringLiteral("livreur"), lienLivreur));
            // Checked again: a slot of `partage` may have destroyed the card.
            if (shown.first())
                emit shown.first()->actualiser();
        }
    }
}
} // namespace

namespace Livraison {
// A waiting order may skip preparation and leave at once; no step leads back. envoyer() uses this
// same list to decide what may be sent, so a new action also needs its pair of action and step
// code there.
QVariantList boutons(const QString &etape) {
    if (etape == kEnAttente)
        return {bouton("preparer", "Préparation", false), bouton("enRoute", "En route", true)};
    if (etape == kPreparation)
        return {bouton("enRoute", "En route", true)};
    if (etape == kEnRoute)
        return {bouton("livree", "Marquer livrée", true)};
    return {};
}

QString legende(const QString &etape) {
    return QStringLiteral("Livraison : ") + MenuCommande::etapeLivraisonLabel(etape);
}

QString originePublique(const QString &baseUrl) {
    // "HOST/api/v1" becomes "HOST". A base that starts with "/api/" is kept whole, since cutting
    // it at 0 would leave nothing.
    const qsizetype at = baseUrl.indexOf(QStringLiteral("/api/"));
    return at >= 1 ? baseUrl.left(at) : baseUrl;
}

QString lienPublic(const QString &origin, const QString &kind, const QString &token) {
    if (token.trimmed().isEmpty() || (kind != u"livreur" && kind != u"suivi"))
        return {};
    return origin + u'/' + kind + u'/' + encodePathSegment(token);
}

QString textePartage(const QString &kind, const QString &lien) {
    if (kind == u"livreur")
        return QStringLiteral("Lien de livraison (à ouvrir par le livreur, garder ouvert pendant la "
                              "course) : ") +
               lien;
    return QStringLiteral("Suivez votre commande en direct : ") + lien;
}

LivraisonDetails detailsLivreur(const QVariantMap &livreur) {
    LivraisonDetails details;
    details.livreurNom = texteDe(livreur, "nom");
    details.livreurTel = texteDe(livreur, "tel");
    details.livreurPhoto = texteDe(livreur, "photo");
    details.livreurPlaque = texteDe(livreur, "plaque");
    details.livreurMoto = texteDe(livreur, "moto");
    return details;
}
} // namespace Livraison

LivraisonControls::LivraisonControls(QObject *parent) : QObject(parent) {
    EnCours::instance().vivants.append(this);
    // Every setter emits only changed(); this turns it into etapeChanged when the step shown
    // really differs. m_etapeVue starts empty, so the first changed() of a new card announces its
    // step, even for an order with no status yet.
    connect(this, &LivraisonControls::changed, this, [this] {
        const QString now = etape();
        if (now == m_etapeVue)
            return;
        m_etapeVue = now;
        emit etapeChanged();
    });
}

LivraisonControls::~LivraisonControls() {
    EnCours::instance().vivants.removeAll(this);
}

void LivraisonControls::setCommandeId(const QString &id) {
    if (id == m_id)
        return;
    m_id = id;
    emit changed();
}

void LivraisonControls::setStatut(const QString &statut) {
    if (statut == m_statut)
        return;
    m_statut = statut;
    // The record has moved on from the step that was answered: it says
    // where the order stands now.
    auto &reponses = EnCours::instance().reponses;
    // An answer sent from EN_PREPARATION survives a rebuilt card that is given EN_PREPARATION
    // again, and is dropped once a card receives EN_ROUTE. If the status is set before the id,
    // nothing is removed here, but etape() still ignores an answer whose `avant` does not match.
    if (reponses.contains(m_id) && reponses.value(m_id).avant != statut)
        reponses.remove(m_id);
    emit changed();
}

void LivraisonControls::setLivreurToken(const QString &token) {
    if (token == m_livreurToken)
        return;
    m_livreurToken = token;
    emit changed();
}

void LivraisonControls::setSuiviToken(const QString &token) {
    if (token == m_suiviToken)
        return;
    m_suiviToken = token;
    emit changed();
}

QString LivraisonControls::etape() const {
    const QString record = m_statut.isEmpty() ? kEnAttente : m_statut;
    const auto &reponses = EnCours::instance().reponses;
    const auto it = reponses.constFind(m_id);
    // The answer covers only the record it was sent from: with `avant` EN_PREPARATION and `apres`
    // EN_ROUTE, a card whose record still says EN_PREPARATION shows EN_ROUTE.
    if (it != reponses.cend() && it->avant == record)
        return it->apres;
    return record;
}

int LivraisonControls::index() const {
    // Gives -1 for a code that is not among the known steps.
    return int(MenuCommande::etapesLivraison().indexOf(etape()));
}

bool LivraisonControls::busy() const {
    return EnCours::instance().occupes.contains(m_id);
}

void LivraisonControls::envoyer(const QString &statut, const LivraisonDetails &details) {
    EnCours &registry = EnCours::instance();
    if (m_id.isEmpty() || registry.occupes.contains(m_id))
        return;
    // Only the steps the card offers now: a press on a button drawn a
    // moment ago never sends a step backwards.
    bool offert = false;
    for (const QVariant &b : boutons()) {
        const QString action = b.toMap().value(QStringLiteral("action")).toString();
        offert = offert || (action == u"preparer" && statut == kPreparation) ||
                 (action == u"enRoute" && statut == kEnRoute) || (action == u"livree" && statut == kLivree);
    }
    if (!offert)
        return;
    // Must come before the coroutine starts. It runs at once up to its first suspension and could
    // even finish there; marking the order afterwards would then leave it busy for good.
    registry.occupes.insert(m_id);
    for (const QPointer<LivraisonControls> &controls : registry.de(m_id))
        if (controls)
            emit controls->changed();
    // The answer shows until the record itself moves on from where it stands.
    envoyerEtape(m_id, statut, details, m_statut.isEmpty() ? kEnAttente : m_statut, m_livreurToken);
}

QString LivraisonControls::preparer(const QString &minutes) {
    // An empty text is no error and leaves `valeur` unset, so no duration is sent. The limit of
    // 1440 also keeps the later cast to int in range.
    const NombreSaisi lu = lireNombreSaisi(minutes, kMinutesMax);
    if (!lu.erreur.isEmpty())
        return lu.erreur;
    LivraisonDetails details;
    if (lu.valeur)
        details.tempsPreparationMin = int(*lu.valeur);
    envoyer(kPreparation, details);
    // Empty means only that the text was accepted: envoyer() may still have dropped the step, for
    // instance because the order is busy.
    return {};
}

void LivraisonControls::preparerSansTemps() {
    envoyer(kPreparation, LivraisonDetails());
}

void LivraisonControls::enRoute(const QVariantMap &livreur) {
    envoyer(kEnRoute, Livraison::detailsLivreur(livreur));
}

void LivraisonControls::livree() {
    envoyer(kLivree, LivraisonDetails());
}

void LivraisonControls::partager(const QString &kind) {
    // Any kind but "livreur" picks the tracking token here, but lienPublic() gives an empty link
    // for an unknown kind, so nothing is emitted.
    const QString token = kind == u"livreur" ? m_livreurToken : m_suiviToken;
    const QString lien = Livraison::lienPublic(Livraison::originePublique(ApiConfig::baseUrl()), kind, token);
    if (lien.isEmpty())
        return;
    emit partage(Livraison::textePartage(kind, lien));
}

void LivraisonControls::ouvrirPartage(QQuickItem *item, const QString &texte) {
    QQmlEngine *engine = item ? qmlEngine(item) : nullptr;
    if (!engine || !item->window())
        return;
    QQuickItem *host = item->window()->contentItem();
    QQmlComponent component(
        engine, QUrl(QStringLiteral(
                    "qrc:/qt/qml/Zelka/App/features/commande_table/presentation/LienPartageSheet.qml")));
    QObject *sheet = component.beginCreate(engine->rootContext());
    if (!sheet) {
        qWarning("share sheet: %s", qPrintable(component.errorString()));
        return;
    }
    // Done between beginCreate and completeCreate, so the sheet already has its owner when its
    // completion handlers run. The owner also destroys a sheet that is never closed.
    sheet->setParent(host);
    component.completeCreate();
    // The sheet's type is defined in QML, so its signal and its method can only be reached by
    // name. The argument travels as a QVariant, the type QML gives to untyped parameters.
    connect(sheet, SIGNAL(closed()), sheet, SLOT(deleteLater()));
    QMetaObject::invokeMethod(sheet, "openFor", Q_ARG(QVariant, texte));
}
