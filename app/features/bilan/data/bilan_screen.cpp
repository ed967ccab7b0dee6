/*
 * Holds the period chosen on the report screen and prepares the report for display. The choice of
 * a chip or a date range sets the label and the period together, then emits changed. The provider
 * name follows from the register switch and the connection, so the same period can be read from
 * the device or the back end. BilanUi::view turns the loaded report into formatted texts.
 */
#include "bilan_screen.h"

#include "core/navigation/navigator.h"
#include "core/offline/connectivity.h"
#include "core/providers/provider_container.h"
#include "core/services/documents/url_opener.h"
#include "core/services/documents/whatsapp.h"
#include "core/theme/formats.h"

namespace {
// The initialiser does the work: the screen is registered while static objects are set up, and the
// bool merely gives that call a place to run.
const bool registered = Navigator::registerScreen(
    QStringLiteral("BilanScreen"), QStringLiteral("features/bilan/presentation/BilanScreen.qml"));

QDateTime midnight(const QDate &day) {
    return QDateTime(day, QTime(0, 0));
}

// Null when there is no current container, so callers must test the result.
Connectivity *connectivity() {
    ProviderContainer *container = ProviderContainer::current();
    return container ? container->notifier<Connectivity>() : nullptr;
}
} // namespace

BilanScreenModel::BilanScreenModel(QObject *parent)
    : QObject(parent), m_period(periodFor(QStringLiteral("Aujourd'hui"), QDateTime::currentDateTime())) {
    Q_UNUSED(registered);
    // provider() depends on the connection, so a change of it must be announced like a change of
    // the period.
    if (Connectivity *watched = connectivity())
        connect(watched, &Connectivity::offlineChanged, this, &BilanScreenModel::changed);
}

void BilanScreenModel::setAllRegisters(bool all) {
    if (all == m_allRegisters)
        return;
    m_allRegisters = all;
    emit changed();
}

// Without a container the device counts as online.
bool BilanScreenModel::offline() const {
    Connectivity *watched = connectivity();
    return watched && watched->offline();
}

// Offline, the device's own report stands in even if all registers are asked for. The switch
// itself is not altered, so the back end's report returns with the connection.
QString BilanScreenModel::provider() const {
    return m_allRegisters && !offline() ? QStringLiteral("serverBilanProvider")
                                        : QStringLiteral("bilanProvider");
}

// On any day of 2025 this gives 1 January 2023.
QDate BilanScreenModel::firstDay() const {
    return QDate(QDate::currentDate().year() - 2, 1, 1);
}

// Today is one of the days counted, hence 6 and 29 steps back: "7 jours" asked on 10 March at
// 15:00 starts on 4 March at 00:00 and ends at 15:00. Any unknown chip gives today.
BilanPeriod BilanScreenModel::periodFor(const QString &chip, const QDateTime &now) {
    const QDateTime today = midnight(now.date());
    if (chip == QStringLiteral("7 jours"))
        return {today.addSecs(-6 * 24 * 3600), now};
    if (chip == QStringLiteral("30 jours"))
        return {today.addSecs(-29 * 24 * 3600), now};
    if (chip == QStringLiteral("Ce mois"))
        return {midnight(QDate(now.date().year(), now.date().month(), 1)), now};
    return {today, now};
}

// The end of a period is excluded, so it is set 24 hours after the last day's midnight to take
// that day in: 3 to 5 March ends on 6 March at 00:00.
BilanPeriod BilanScreenModel::rangeFor(const QDate &first, const QDate &last) {
    return {midnight(first), midnight(last).addSecs(86400)};
}

QString BilanScreenModel::rangeLabel(const QDate &first, const QDate &last) {
    const auto day = [](const QDate &d) {
        return Formats::formatDate(QDateTime(d, QTime(12, 0)), QStringLiteral("d MMM"));
    };
    return day(first) + QStringLiteral(" – ") + day(last);
}

// The label is the chip's own text, which is what isSelected compares against.
void BilanScreenModel::choose(const QString &chip) {
    m_label = chip;
    m_period = periodFor(chip, QDateTime::currentDateTime());
    emit changed();
}

// An invalid date leaves the current choice untouched. The two days may come in either order: 5
// then 3 March gives the range from 3 to 5 March.
void BilanScreenModel::chooseRange(const QDate &first, const QDate &last) {
    if (!first.isValid() || !last.isValid())
        return;
    const QDate from = std::min(first, last);
    const QDate to = std::max(first, last);
    m_label = rangeLabel(from, to);
    m_period = rangeFor(from, to);
    emit changed();
}

bool BilanScreenModel::isSelected(const QString &chip) const {
    static const QStringList fixed{QStringLiteral("Aujourd'hui"), QStringLiteral("7 jours"),
                                   QStringLiteral("30 jours"), QStringLiteral("Ce mois")};
    // A custom range is labelled with its dates, so it is recognised by not being one of the fixed
    // chips. A new chip must therefore be added to this list as well as to periodFor.
    if (chip == QStringLiteral("Personnalisé"))
        return !fixed.contains(m_label);
    return chip == m_label;
}

// Drops only the entry of the provider in use and the current period; reports loaded for other
// periods are left alone.
void BilanScreenModel::refresh() {
    ProviderContainer *container = ProviderContainer::current();
    const ProviderDef *def = ProviderDef::byName(provider());
    if (container && def)
        container->invalidate(*def, m_period.toArg());
}

void BilanScreenModel::partager(const QVariant &bilan) {
    // A value that holds no report shares nothing.
    if (!bilan.canConvert<BilanData>())
        return;
    const QString url = whatsAppUrl(QString(), bilanWhatsAppText(bilan.value<BilanData>(), m_label));
    // A link nothing can open is ignored: no message.
    UrlOpener::open(url);
}

QVariantMap BilanUi::view(const QVariant &value) {
    // Anything other than a report is shown as an empty one, so the map has the same keys in every
    // case.
    const BilanData bilan = value.canConvert<BilanData>() ? value.value<BilanData>() : BilanData();
    QVariantList serveurs;
    // "part" is the waiter's share of the total as a fraction: 3000 out of 12000 gives 0.25. It is
    // 0 when the total is not above zero, which avoids the division.
    for (const ServeurStat &s : bilan.parServeur)
        serveurs.append(QVariantMap{
            {QStringLiteral("initiale"), s.nom.isEmpty() ? QStringLiteral("?") : s.nom.left(1).toUpper()},
            {QStringLiteral("nom"), s.nom},
            {QStringLiteral("ventes"),
             QStringLiteral("%1 vente%2").arg(s.nb).arg(s.nb >= 2 ? QStringLiteral("s") : QString())},
            {QStringLiteral("total"), Formats::money(s.total)},
            {QStringLiteral("part"), bilan.total > 0 ? s.total / bilan.total : 0.0}});
    QVariantList produits;
    for (const ProduitStat &p : bilan.topProduits)
        produits.append(QVariantMap{{QStringLiteral("qte"), QStringLiteral("%1×").arg(p.qte)},
                                    {QStringLiteral("nom"), p.nom},
                                    {QStringLiteral("total"), Formats::money(p.total)}});
    QVariantList modes;
    for (const ModeStat &m : bilan.parMode)
        modes.append(QVariantMap{{QStringLiteral("label"), m.label},
                                 {QStringLiteral("montant"), Formats::money(m.montant)}});
    // The text is empty when there is nothing to compare with, and "hausse" is then false. A "+0"
    // counts as a rise and a "-0" does not.
    const QString variation = bilanVariation(bilan);
    return QVariantMap{
        {QStringLiteral("total"), Formats::money(bilan.total)},
        {QStringLiteral("nbVentes"), bilan.nbVentes},
        {QStringLiteral("panier"), Formats::money(bilan.nbVentes == 0 ? 0 : bilan.total / bilan.nbVentes)},
        {QStringLiteral("variation"),
         variation.isEmpty() ? QString() : variation + QStringLiteral("% vs période précédente")},
        {QStringLiteral("hausse"), variation.startsWith(QLatin1Char('+'))},
        {QStringLiteral("serveurs"), serveurs},
        {QStringLiteral("produits"), produits},
        {QStringLiteral("modes"), modes},
        {QStringLiteral("aDesVentes"), bilan.nbVentes != 0}};
}
