#include "menu_catalogue.h"

#include <QJsonDocument>
#include <QUuid>

#include "core/api/api_exception.h"
#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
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

bool present(const QVariant &v) {
    return v.isValid() && !v.isNull();
}

// A value that must be of `type` when present.
void exiger(const QVariantMap &record, const char *key, QMetaType::Type type, const char *quoi) {
    const QVariant v = record.value(QLatin1String(key));
    if (!present(v))
        return;
    const bool ok = type == QMetaType::Double ? v.canConvert<double>() && v.typeId() != QMetaType::QString &&
                                                    v.typeId() != QMetaType::Bool
                                              : v.typeId() == type;
    if (!ok)
        throw FormatError(QStringLiteral("« %1 » n'est pas %2").arg(QLatin1String(key), QLatin1String(quoi)));
}
// No answer came (or the back end failed on its side): the product may have
// been made.
bool reponseInconnue(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        return e.statusCode >= 500;
    } catch (const NetworkError &) {
        return true;
    } catch (const TimeoutError &) {
        return true;
    } catch (...) {
        return false;
    }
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
            m_erreurTuiles = failureText(std::current_exception());
            tuiles.clear();
        }
    }
    m_tuiles = tuiles;
    emit changed();
}

QVariantMap MenuCatalogueModel::produit(const QString &produitId) const {
    for (const QVariant &item : m_records) {
        const QVariantMap record = item.toMap();
        const QVariant id = record.value(QStringLiteral("id"));
        if (id.typeId() == QMetaType::QString && id.toString() == produitId)
            return record;
    }
    return {};
}

void MenuCatalogueModel::actualiser() {
    if (ProviderContainer *container = ProviderContainer::current())
        container->invalidate(menuProduitsProvider, m_espaceId);
}

void MenuCatalogueModel::enregistrer(const QJsonObject &formulaire, bool nouveau, const QString &produitId) {
    // One save at a time: the button is busy while it runs.
    if (m_enregistrement || formulaire.isEmpty())
        return;
    m_enregistrement = true;
    emit changed();
    runEnregistrer(Self(this), m_espaceId, formulaire, nouveau, produitId);
}

QCoro::Task<void> MenuCatalogueModel::runEnregistrer(Self self, QString espaceId, QJsonObject form,
                                                     bool nouveau, QString produitId) {
    ProviderContainer *container = ProviderContainer::current();
    QString failure;
    const QString corps =
        espaceId + u'\n' + QString::fromUtf8(QJsonDocument(form).toJson(QJsonDocument::Compact));
    QString cle = nouveau ? self->m_clesCreation.value(corps) : QString();
    if (nouveau && cle.isEmpty())
        cle = QUuid::createUuid().toString(QUuid::WithoutBraces);
    try {
        MenuApi *menu = MenuApi::of(container);
        if (nouveau) {
            NouveauProduitMenu produit;
            produit.espaceId = espaceId;
            produit.nom = form.value(QStringLiteral("nom")).toString();
            produit.prix = form.value(QStringLiteral("prix")).toDouble();
            if (form.value(QStringLiteral("description")).isString())
                produit.description = form.value(QStringLiteral("description")).toString();
            produit.categorie = form.value(QStringLiteral("categorie")).toString();
            for (const QJsonValue &image : form.value(QStringLiteral("images")).toArray())
                produit.images << image.toString();
            produit.disponible = form.value(QStringLiteral("disponible")).toBool(true);
            produit.options = form.value(QStringLiteral("options")).toArray();
            const QString type = form.value(QStringLiteral("typeArticle")).toString();
            produit.typeArticle = type.isEmpty() ? QStringLiteral("VENTE") : type;
            produit.caution = int(form.value(QStringLiteral("caution")).toInteger());
            const QJsonValue stock = form.value(QStringLiteral("stock"));
            if (stock.isDouble())
                produit.stock = int(stock.toInteger());
            co_await menu->createProduit(produit, cle);
        } else {
            co_await menu->updateProduit(produitId, form);
        }
    } catch (...) {
        failure = failureText(std::current_exception());
        if (self && nouveau && reponseInconnue(std::current_exception()))
            self->m_clesCreation.insert(corps, cle);
        else if (self)
            self->m_clesCreation.remove(corps);
    }
    if (failure.isEmpty() && self)
        self->m_clesCreation.remove(corps);
    if (failure.isEmpty() && container)
        container->invalidate(menuProduitsProvider, espaceId);
    if (!self)
        co_return;
    self->m_enregistrement = false;
    emit self->changed();
    emit self->enregistrementTermine(
        failure.isEmpty(),
        failure.isEmpty() ? QString() : QStringLiteral("Échec de l'enregistrement : ") + failure);
}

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
    if (failure.isEmpty() && container)
        container->invalidate(menuProduitsProvider, espaceId);
    if (!self)
        co_return;
    self->m_occupes.remove(produitId);
    if (!failure.isEmpty())
        emit self->echec(QStringLiteral("Échec de la suppression : ") + failure);
    self->rebuild();
}
