/*
 * Watches the analytics answer of one space over one period and turns it into a map of values
 * ready to show. Changing the space or the period swaps the watch, and each change of the watched
 * entry rebuilds the whole map and emits changed(). The conversion depends on nothing but the
 * answer, and a missing or malformed figure counts as zero instead of failing the view.
 */
#include "menu_analytics_model.h"

#include <algorithm>
#include <cmath>

#include "core/json/json_numbers.h"
#include "core/providers/provider_container.h"
#include "core/theme/formats.h"
#include "menu_api.h"

namespace {
// A figure of the answer; one that is not a number of its range shows as 0,
// as a missing one does.
double nombre(const QVariant &value) {
    return JsonNumbers::number(value, 0, double(JsonNumbers::kExactMax)).valueOr(0);
}

qint64 compte(const QVariant &value) {
    return JsonNumbers::whole(value, 0, JsonNumbers::kExactMax).valueOr(0);
}

// A count as the back end sends it, shown whole.
QString entier(const QVariant &value) {
    return QString::number(compte(value));
}
} // namespace

MenuAnalyticsModel::MenuAnalyticsModel(QObject *parent) : QObject(parent) {}

// Space "abc" over 7 days gives "abc|7". Watching and invalidating must build the key the same
// way, or a refresh would miss the entry on show.
QString MenuAnalyticsModel::cle(const QString &espaceId, int jours) {
    return espaceId + u'|' + QString::number(jours);
}

void MenuAnalyticsModel::setEspaceId(const QString &id) {
    // The same value is ignored only while a watch exists; without one, setting it again is
    // another chance to start watching.
    if (id == m_espaceId && m_watch)
        return;
    m_espaceId = id;
    regarder();
}

void MenuAnalyticsModel::setJours(int jours) {
    if (jours == m_jours && m_watch)
        return;
    m_jours = jours;
    regarder();
}

void MenuAnalyticsModel::regarder() {
    // The new watch first: the old period's answer is then released.
    QPointer<ProviderWatch> ancien = m_watch;
    if (ProviderContainer *container = ProviderContainer::current()) {
        m_watch = container->watch(menuAnalyticsProvider, cle(m_espaceId, m_jours), this);
        connect(m_watch->entry(), &ProviderEntry::changed, this, &MenuAnalyticsModel::rebuild);
    }
    delete ancien.data();
    // The entry may already hold a value, and its signal tells only of later changes, so the view
    // is built once right away.
    rebuild();
}

bool MenuAnalyticsModel::loading() const {
    // An entry that has failed is not loading, even though it has no value.
    return m_watch && !m_watch->entry()->hasValue() && !m_watch->entry()->hasError();
}

QString MenuAnalyticsModel::erreur() const {
    return m_watch && m_watch->entry()->hasError() ? m_watch->entry()->error() : QString();
}

void MenuAnalyticsModel::actualiser() {
    // Nothing is rebuilt here: the current view stays until the entry signals a change.
    if (ProviderContainer *container = ProviderContainer::current())
        container->invalidate(menuAnalyticsProvider, cle(m_espaceId, m_jours));
}

QString MenuAnalyticsModel::modeLabel(const QString &mode) {
    if (mode == u"SUR_PLACE")
        return QStringLiteral("Sur place");
    if (mode == u"A_EMPORTER")
        return QStringLiteral("À emporter");
    if (mode == u"LIVRAISON")
        return QStringLiteral("Livraison");
    return mode;
}

QVariantMap MenuAnalyticsModel::vueDe(const QVariantMap &reponse) {
    // The total is the divisor for each mode's share: 50 out of 200 gives 0.25. A total of 0 gives
    // 0 instead of a division by zero, and a mode larger than the total is held at 1.
    const double ca = nombre(reponse.value(QStringLiteral("caTotal")));
    const qint64 nb = compte(reponse.value(QStringLiteral("nbCommandes")));
    QVariantList modes;
    for (const QVariant &item : reponse.value(QStringLiteral("parMode")).toList()) {
        const QVariantMap mode = item.toMap();
        const double caMode = nombre(mode.value(QStringLiteral("ca")));
        modes.append(QVariantMap{
            {QStringLiteral("label"), modeLabel(mode.value(QStringLiteral("mode")).toString())},
            {QStringLiteral("detail"),
             entier(mode.value(QStringLiteral("nb"))) + QStringLiteral(" cmd · ") + Formats::money(caMode)},
            {QStringLiteral("part"), ca > 0 ? std::clamp(caMode / ca, 0.0, 1.0) : 0.0},
        });
    }
    // 24 hours, whatever the answer holds: a missing hour is an empty bar.
    const QVariantList recues = reponse.value(QStringLiteral("heures")).toList();
    // The position in the list is the hour; entries past the 24th are ignored.
    qint64 comptes[24] = {};
    for (int h = 0; h < 24 && h < recues.size(); ++h)
        comptes[h] = compte(recues.at(h).toMap().value(QStringLiteral("nb")));
    const qint64 pic = *std::max_element(std::begin(comptes), std::end(comptes));
    // The scale leaves headroom above the tallest bar: with a peak of 10 it is 12, so the peak
    // fills about 0.83 and a count of 6 fills 0.5. With no orders at all it stays at 1.2, which
    // avoids dividing by zero. Hours that tie for the peak are all marked as such.
    const double echelle = pic >= 1 ? 1.2 * double(pic) : 1.2;
    QVariantList heures;
    for (int h = 0; h < 24; ++h)
        heures.append(QVariantMap{
            {QStringLiteral("heure"), h},
            {QStringLiteral("nb"), comptes[h]},
            {QStringLiteral("part"), std::max(0.0, double(comptes[h]) / echelle)},
            {QStringLiteral("pic"), pic > 0 && comptes[h] == pic},
        });
    QVariantList best;
    const QVariantList produits = reponse.value(QStringLiteral("bestSellers")).toList();
    // The rank is the position in the answer; nothing is sorted here.
    for (qsizetype i = 0; i < produits.size(); ++i) {
        const QVariantMap produit = produits.at(i).toMap();
        // Only real text is taken as a name; a number would otherwise be converted and shown as
        // one.
        const QVariant nom = produit.value(QStringLiteral("nom"));
        best.append(QVariantMap{
            {QStringLiteral("rang"), int(i + 1)},
            {QStringLiteral("nom"), nom.typeId() == QMetaType::QString ? nom.toString() : QString()},
            {QStringLiteral("qte"), QStringLiteral("× ") + entier(produit.value(QStringLiteral("qte")))},
            {QStringLiteral("ca"), Formats::money(nombre(produit.value(QStringLiteral("ca"))))},
        });
    }
    // "vide" looks at the order count alone, so a missing count marks the view empty whatever the
    // revenue. The average basket is cut to a whole amount, not rounded: 1999.9 becomes 1999
    // before formatting.
    return QVariantMap{
        {QStringLiteral("vide"), nb == 0},
        {QStringLiteral("ca"), Formats::money(ca)},
        {QStringLiteral("nb"), QString::number(nb)},
        {QStringLiteral("panier"),
         Formats::money(std::trunc(nombre(reponse.value(QStringLiteral("panierMoyen")))))},
        {QStringLiteral("modes"), modes},
        {QStringLiteral("heures"), heures},
        {QStringLiteral("bestSellers"), best},
    };
}

void MenuAnalyticsModel::rebuild() {
    // An error wins over a value the entry still holds: the view is then empty, and erreur() has
    // the text to show.
    m_vue = m_watch && m_watch->entry()->hasValue() && !m_watch->entry()->hasError()
                ? vueDe(m_watch->entry()->value().toMap())
                : QVariantMap();
    emit changed();
}
