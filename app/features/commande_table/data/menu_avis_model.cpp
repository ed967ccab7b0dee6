/*
 * Prepares one space's customer ratings for a QML screen. Setting the space id replaces the watch
 * on menuAvisProvider; each change of the watched entry then runs rebuild, which turns the answer
 * into display texts through vueDe and emits changed. The loading and error states are read from
 * the entry itself, not copied. Five menu screens are also registered with Navigator when the
 * program's static objects are set up.
 */
#include "menu_avis_model.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

#include "core/json/json_numbers.h"
#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "menu_api.h"

namespace {
// The screens of the menu's settings and figures.
const bool screensRegistered = [] {
    const QString base = QStringLiteral("features/commande_table/presentation/");
    for (const char *screen : {"MenuAvisScreen", "MenuRetraitScreen", "MenuPromosScreen",
                               "MenuAnalyticsScreen", "MenuFideliteScreen"})
        Navigator::registerScreen(QLatin1String(screen),
                                  base + QLatin1String(screen) + QStringLiteral(".qml"));
    return true;
}();

// Missing, unreadable, infinite and NaN values all become 0, so later arithmetic needs no check.
double nombre(const QVariant &value) {
    bool ok = false;
    const double n = value.toDouble(&ok);
    return ok && std::isfinite(n) ? n : 0;
}

// No conversion: a number 12 gives an empty text, not "12".
QString texte(const QVariantMap &map, const char *key) {
    const QVariant value = map.value(QLatin1String(key));
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}
} // namespace

MenuAvisModel::MenuAvisModel(QObject *parent) : QObject(parent) {
    Q_UNUSED(screensRegistered);
}

void MenuAvisModel::setEspaceId(const QString &id) {
    // The same id without a watch goes on, so a call made when no container was current can be
    // repeated.
    if (id == m_espaceId && m_watch)
        return;
    m_espaceId = id;
    // The QPointer clears itself on this delete, so without a container the model ends up empty
    // and not loading.
    delete m_watch.data();
    if (ProviderContainer *container = ProviderContainer::current()) {
        m_watch = container->watch(menuAvisProvider, m_espaceId, this);
        connect(m_watch->entry(), &ProviderEntry::changed, this, &MenuAvisModel::rebuild);
    }
    rebuild();
}

bool MenuAvisModel::loading() const {
    return m_watch && !m_watch->entry()->hasValue() && !m_watch->entry()->hasError();
}

QString MenuAvisModel::erreur() const {
    return m_watch && m_watch->entry()->hasError() ? m_watch->entry()->error() : QString();
}

void MenuAvisModel::actualiser() {
    if (ProviderContainer *container = ProviderContainer::current())
        container->invalidate(menuAvisProvider, m_espaceId);
}

int MenuAvisModel::etoiles(double note) {
    // NaN would pass through clamp, and converting it to int is undefined.
    if (!std::isfinite(note))
        return 0;
    // 4.5 gives 5, 5.7 rounds to 6 and is cut to 5, and -1 gives 0.
    return int(std::clamp(std::round(note), 0.0, 5.0));
}

QVariantMap MenuAvisModel::vueDe(const QVariantMap &reponse) {
    const double moyenne = nombre(reponse.value(QStringLiteral("moyenne")));
    // An unusable count becomes 0, and the view then says there are no ratings whatever the
    // average is.
    const qint64 nb =
        JsonNumbers::whole(reponse.value(QStringLiteral("nombre")), 0, JsonNumbers::kExactMax).valueOr(0);
    QVariantList avis;
    for (const QVariant &item : reponse.value(QStringLiteral("avis")).toList()) {
        const QVariantMap un = item.toMap();
        // An unreadable date leaves the text blank; the review stays in the list.
        const QDateTime at = QDateTime::fromString(texte(un, "avisAt"), Qt::ISODateWithMs);
        avis.append(QVariantMap{
            // A rating is a whole number of stars: any other shows none.
            {QStringLiteral("etoiles"),
             int(JsonNumbers::whole(un.value(QStringLiteral("avisNote")), 1, 5).valueOr(0))},
            {QStringLiteral("date"),
             at.isValid() ? at.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")) : QString()},
            {QStringLiteral("texte"), texte(un, "avisTexte")},
            {QStringLiteral("nom"), texte(un, "clientNom")},
        });
    }
    // The plural starts at two: "1 avis client", "2 avis clients".
    return QVariantMap{
        // One decimal with a point, as the back end's average reads.
        {QStringLiteral("moyenne"), nb != 0 ? QString::number(moyenne, 'f', 1) : QStringLiteral("—")},
        {QStringLiteral("etoiles"), etoiles(moyenne)},
        {QStringLiteral("aucun"), nb == 0},
        {QStringLiteral("resume"),
         nb != 0
             ? QStringLiteral("%1 avis client%2").arg(nb).arg(nb >= 2 ? QStringLiteral("s") : QString())
             : QStringLiteral("Aucun avis pour l'instant. Les clients notent depuis le lien de suivi après "
                              "leur commande.")},
        {QStringLiteral("avis"), avis},
    };
}

// An error hides a value still held by the entry.
void MenuAvisModel::rebuild() {
    m_vue = m_watch && m_watch->entry()->hasValue() && !m_watch->entry()->hasError()
                ? vueDe(m_watch->entry()->value().toMap())
                : QVariantMap();
    emit changed();
}
