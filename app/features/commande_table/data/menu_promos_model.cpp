/*
 * Feeds the promo code cards and the form that creates a code. MenuPromosModel watches
 * menuPromosProvider; each change of its entry runs rebuild(), which turns the records into card
 * maps through tuile() and lays the model's own state over them: the ids busy with a request and
 * the switch positions not yet read back. A switch or deletion marks its id busy, redraws, then
 * sends from a coroutine, and a success invalidates the provider so the list is read again.
 * MenuPromoForm checks the typed figures, posts the code and invalidates the same provider, which
 * is how a new code reaches the list.
 */
#include "menu_promos_model.h"

#include <cmath>

#include "core/api/api_exception.h"
#include "core/edition/creations_en_suspens.h"
#include "core/json/json_numbers.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences.h"
#include "core/theme/formats.h"
#include "core/ui/nombre_saisi.h"
#include "menu_api.h"

namespace {
const QString kMoins = QStringLiteral("\u2212 ");
// The client sends whole numbers as ints: far above any venue's discount or
// order, and within what an int carries.
constexpr qint64 kMontantPromoMax = 1'000'000'000;

// A figure cut towards zero; one that is not a number of its range reads
// as none.
qint64 entier(const QVariant &value) {
    // A figure that does not read becomes 0, so on a card it looks the same as a real zero.
    return JsonNumbers::francs(value, kMontantPromoMax).valueOr(0);
}
} // namespace

MenuPromosModel::MenuPromosModel(QObject *parent) : QObject(parent) {
    if (ProviderContainer *container = ProviderContainer::current()) {
        m_watch = container->watch(menuPromosProvider, QVariant(), this);
        connect(m_watch->entry(), &ProviderEntry::changed, this, &MenuPromosModel::rebuild);
    }
    // Run once by hand, so a value the entry already holds is shown without waiting for its next
    // change.
    rebuild();
}

bool MenuPromosModel::loading() const {
    // Only the wait for a first answer counts as loading: an entry with a value or an error is not
    // loading here, even while it is read again.
    return m_watch && !m_watch->entry()->hasValue() && !m_watch->entry()->hasError();
}

QString MenuPromosModel::erreur() const {
    return m_watch && m_watch->entry()->hasError() ? m_watch->entry()->error() : QString();
}

void MenuPromosModel::actualiser() {
    if (ProviderContainer *container = ProviderContainer::current())
        container->invalidate(menuPromosProvider);
}

QVariantMap MenuPromosModel::tuile(const QVariantMap &promo) {
    const QVariant type = promo.value(QStringLiteral("type"));
    // Only the exact text "MONTANT" makes an amount; every other type is shown as a percentage, so
    // a valeur of 15 gives "− 15%".
    const bool montant = type.typeId() == QMetaType::QString && type.toString() == u"MONTANT";
    const qint64 valeur = entier(promo.value(QStringLiteral("valeur")));
    const qint64 minimum = entier(promo.value(QStringLiteral("minCommande")));
    const QVariant max = promo.value(QStringLiteral("usageMax"));
    QStringList detail;
    if (minimum > 0)
        detail << QStringLiteral("Min ") + Formats::money(double(minimum));
    QString usage =
        QStringLiteral("Utilisé ") + QString::number(entier(promo.value(QStringLiteral("usageCount"))));
    // A missing or null usageMax means no limit: 3 uses show as "Utilisé 3", and as "Utilisé 3/10"
    // with a limit of 10.
    if (max.isValid() && !max.isNull())
        usage += u'/' + QString::number(entier(max));
    detail << usage;
    const QVariant actif = promo.value(QStringLiteral("actif"));
    const QVariant code = promo.value(QStringLiteral("code"));
    return QVariantMap{
        {QStringLiteral("id"), promo.value(QStringLiteral("id")).toString()},
        {QStringLiteral("code"), code.typeId() == QMetaType::QString ? code.toString() : QString()},
        {QStringLiteral("badge"),
         montant ? kMoins + Formats::money(double(valeur)) : kMoins + QString::number(valeur) + u'%'},
        {QStringLiteral("detail"), detail.join(QStringLiteral(" · "))},
        // On unless exactly false.
        {QStringLiteral("actif"), !(actif.typeId() == QMetaType::Bool && !actif.toBool())},
    };
}

// Two flags time the end of the kept positions. An accepted switch sets m_rechargeAttendue; a
// rebuild that finds the entry loading while it is set raises m_rechargeVue; the next rebuild that
// finds the loading over drops the positions, and the list's own values show again.
void MenuPromosModel::rebuild() {
    // A position the back end accepted stays until the list read after it.
    if (m_watch && m_watch->entry()->loading())
        m_rechargeVue = m_rechargeVue || m_rechargeAttendue;
    else if (m_rechargeVue) {
        m_positions.clear();
        m_rechargeVue = m_rechargeAttendue = false;
    }
    QVariantList promos;
    // An entry in error gives an empty list even if it still has a value; the view then has
    // erreur() to show.
    if (m_watch && m_watch->entry()->hasValue() && !m_watch->entry()->hasError()) {
        for (const QVariant &item : m_watch->entry()->value().toList()) {
            QVariantMap vue = tuile(item.toMap());
            const QString id = vue.value(QStringLiteral("id")).toString();
            if (m_positions.contains(id))
                vue.insert(QStringLiteral("actif"), m_positions.value(id));
            vue.insert(QStringLiteral("occupe"), m_occupes.contains(id));
            promos.append(vue);
        }
    }
    m_promos = promos;
    emit changed();
}

void MenuPromosModel::basculer(const QString &promoId, bool actif) {
    if (m_occupes.contains(promoId))
        return;
    m_occupes.insert(promoId);
    // Recorded before the rebuild, so the card shows the new position and its busy state while the
    // request is still to be sent.
    m_positions.insert(promoId, actif);
    rebuild();
    envoyerBascule(promoId, actif);
}

// The id is taken by value because the coroutine outlives the call that started it, and a
// reference could dangle after the first suspension.
QCoro::Task<void> MenuPromosModel::envoyerBascule(QString promoId, bool actif) {
    // The model can be destroyed while the request runs; no member may be touched after the
    // co_await until this pointer has been checked.
    QPointer<MenuPromosModel> self(this);
    MenuApi *menu = MenuApi::of(ProviderContainer::current());
    QString failure;
    try {
        co_await menu->togglePromo(promoId, actif);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self)
        co_return;
    m_occupes.remove(promoId);
    if (failure.isEmpty()) {
        // Set before the provider is invalidated, so that a rebuild triggered by the invalidation
        // already sees it.
        m_rechargeAttendue = true;
        actualiser();
    } else {
        // The switch goes back to what the back end still holds.
        m_positions.remove(promoId);
        emit echec(
            (actif ? QStringLiteral("Activation refusée : ") : QStringLiteral("Désactivation refusée : ")) +
            failure);
    }
    rebuild();
}

void MenuPromosModel::supprimer(const QString &promoId) {
    if (m_occupes.contains(promoId))
        return;
    // The same set guards switches and deletions, so a card has one request at a time. The card
    // itself stays, busy, until a later read of the list no longer holds it.
    m_occupes.insert(promoId);
    rebuild();
    envoyerSuppression(promoId);
}

QCoro::Task<void> MenuPromosModel::envoyerSuppression(QString promoId) {
    QPointer<MenuPromosModel> self(this);
    MenuApi *menu = MenuApi::of(ProviderContainer::current());
    QString failure;
    try {
        co_await menu->deletePromo(promoId);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self)
        co_return;
    m_occupes.remove(promoId);
    if (failure.isEmpty())
        actualiser();
    else
        emit echec(QStringLiteral("Suppression impossible : ") + failure);
    rebuild();
}

// Clears the messages only: m_running stays, since a request sent earlier may still be under way.
void MenuPromoForm::effacer() {
    m_valeurErreur.clear();
    m_minErreur.clear();
    m_maxErreur.clear();
    emit changed();
}

void MenuPromoForm::creer(const QString &code, const QString &type, const QString &valeur,
                          const QString &minimum, const QString &usagesMax) {
    if (m_running || code.trimmed().isEmpty() || valeur.trimmed().isEmpty())
        return;
    const bool montant = type == u"MONTANT";
    const NombreSaisi v =
        montant ? lireNombreSaisi(valeur, kMontantPromoMax, 1) : lireNombreSaisi(valeur, 100, 1);
    const NombreSaisi min = lireNombreSaisi(minimum, kMontantPromoMax);
    const NombreSaisi max = lireNombreSaisi(usagesMax, Saisie::kNombreMax);
    // All three messages are stored before any of them is tested, so every wrong field is marked
    // at once.
    m_valeurErreur = v.erreur;
    m_minErreur = min.erreur;
    m_maxErreur = max.erreur;
    // The value is required, while a minimum or a limit stops the creation only through an error
    // message. Without one, a minimum that gave no figure is sent as 0 and a limit that gave none
    // is left out.
    if (!v.valeur || !min.erreur.isEmpty() || !max.erreur.isEmpty()) {
        emit changed();
        return;
    }
    QJsonObject corps;
    // The code is sent trimmed and in capitals: " ete10 " goes as "ETE10".
    corps.insert(QStringLiteral("code"), code.trimmed().toUpper());
    corps.insert(QStringLiteral("type"), montant ? QStringLiteral("MONTANT") : QStringLiteral("POURCENT"));
    corps.insert(QStringLiteral("valeur"), *v.valeur);
    corps.insert(QStringLiteral("minCommande"), min.valeur.value_or(0));
    if (max.valeur)
        corps.insert(QStringLiteral("usageMax"), *max.valeur);
    // Set before sending, so a second press returns at the top of creer().
    m_running = true;
    emit changed();
    envoyer(corps);
}

// The same code tried again after a lost answer goes under the same key,
// also from the sheet opened again (CreationsEnSuspens); a changed one is
// sent once what the first made is known.
QCoro::Task<void> MenuPromoForm::envoyer(QJsonObject corps) {
    QPointer<MenuPromoForm> self(this);
    // Read before the first suspension, so the creation stays tied to the account that started it.
    const QString compte = Preferences::instance().account();
    const CreationsEnSuspens::Poste poste = CreationsEnSuspens::posterA(QStringLiteral("/vovad/menu/promos"));
    const CreationsEnSuspens::SiAutreCorps siAutre;
    QString failure;
    try {
        co_await CreationsEnSuspens::envoyer(compte, QStringLiteral("promo_menu"), corps, poste, siAutre);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // Done before the check on the form: the code exists even if its sheet has been closed, and
    // the list must still be read again.
    if (ProviderContainer *container = ProviderContainer::current(); failure.isEmpty() && container)
        container->invalidate(menuPromosProvider);
    if (!self)
        co_return;
    // Lowered before the signals, so whoever handles them finds the form ready for another
    // creation.
    m_running = false;
    if (failure.isEmpty()) {
        emit changed();
        emit cree();
    } else {
        emit changed();
        emit echec(QStringLiteral("Échec : ") + failure);
    }
}
