/*
 * Decides which tabs the main screen offers to a role, what the "Plus" page lists, and which of
 * them is open. destinationsPour() and plusHubSections() compute fresh lists from the role and the
 * feature flags, and the toVariant() functions turn them into maps for QML. MainTabNotifier holds
 * the open tab as a bare index together with the page opened from the hub. That index means
 * something only against the list for the current role and flags, which is why selectDestination()
 * rebuilds the list to find a tab by its label.
 */
#include "destinations.h"

#include "core/features/module_flags.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences.h"

namespace {
// The label is more than display text: selectDestination() finds a tab by comparing it exactly,
// accents included. Changing one means changing the callers that name it.
const Destination kAccueil{QStringLiteral("Accueil"), QStringLiteral("home"),
                           QStringLiteral("DashboardScreen")};
const Destination kCaisse{QStringLiteral("Caisse"), QStringLiteral("point_of_sale"),
                          QStringLiteral("PosHomeScreen")};
const Destination kReservations{QStringLiteral("Réservations"), QStringLiteral("calendar_check"),
                                QStringLiteral("ReservationsScreen")};
const Destination kEspaces{QStringLiteral("Espaces"), QStringLiteral("building"),
                           QStringLiteral("EspacesScreen")};
const Destination kPlus{QStringLiteral("Plus"), QStringLiteral("grid"), QStringLiteral("PlusHubScreen")};
const Destination kControle{QStringLiteral("Contrôle"), QStringLiteral("qr_scanner"),
                            QStringLiteral("QrGateScreen")};
const Destination kProfil{QStringLiteral("Profil"), QStringLiteral("person"),
                          QStringLiteral("ProfileScreen")};
const Destination kCommande{QStringLiteral("Commande"), QStringLiteral("qr_scanner"),
                            QStringLiteral("MenuScanScreen")};
const Destination kFinance{QStringLiteral("Finance"), QStringLiteral("wallet"),
                           QStringLiteral("FinanceScreen")};
const Destination kTerrain{QStringLiteral("Terrain"), QStringLiteral("tools"),
                           QStringLiteral("TerrainScreen")};

// A feature that is off shifts the tabs after it. With both on, "Espaces" is at index 3; without
// "caisse" it is at 2; with neither it is at 1. Code should look a tab up by label rather than
// count on a fixed index.
QList<Destination> ownerDestinations(const QVariant &flags) {
    QList<Destination> list{kAccueil};
    if (featureOn(flags, QStringLiteral("caisse")))
        list.append(kCaisse);
    if (featureOn(flags, QStringLiteral("reservations")))
        list.append(kReservations);
    list << kEspaces << kPlus;
    return list;
}

// The texts are decoded as UTF-8, which the accents, the arrow and the ellipsis in them need. The
// properties are optional and are set on the screen's entry as they are.
HubItem item(const char *icon, const char *title, const char *subtitle, const char *tint, const char *screen,
             QVariantMap properties = {}) {
    return {QString::fromUtf8(icon), QString::fromUtf8(title),  QString::fromUtf8(subtitle),
            QString::fromUtf8(tint), QString::fromUtf8(screen), std::move(properties)};
}

// No value and an empty text both mean that no role is known, which is kept apart from a name: a
// name goes to Roles::fromName() along with caissier, the narrow role of the till.
std::optional<EmployeeRole> roleOf(const QVariant &value) {
    if (!value.isValid() || value.toString().isEmpty())
        return std::nullopt;
    return Roles::fromName(value.toString(), EmployeeRole::caissier);
}
} // namespace

QList<Destination> destinationsPour(std::optional<EmployeeRole> role, const QVariant &flags) {
    // This test has to come before the switch, which dereferences the role: an absent role must be
    // answered here and never get further.
    if (Roles::hasOwnerNavigation(role))
        return ownerDestinations(flags);
    switch (*role) {
    case EmployeeRole::securite:
        return {kControle, kProfil};
    case EmployeeRole::caissier:
        return {kCaisse, kProfil};
    case EmployeeRole::serveur:
        return {kCaisse, kCommande, kProfil};
    case EmployeeRole::comptable:
        return {kFinance, kProfil};
    case EmployeeRole::receptionniste:
        return {kReservations, kControle, kProfil};
    case EmployeeRole::technicien:
        return {kEspaces, kTerrain, kProfil};
    // These two are named without a list of their own, so they leave the switch and get the
    // owner's tabs below. Naming them lets a compiler that checks enum switches point out a role
    // added later without a case.
    case EmployeeRole::manager:
    case EmployeeRole::gerant:
        break;
    }
    return ownerDestinations(flags);
}

// The sections appear in the order they are appended. Only some entries depend on a flag; help,
// documents and account are there whatever the flags say.
QList<HubSection> plusHubSections(const QVariant &flags) {
    QList<HubSection> sections;
    sections.append(
        {QStringLiteral("Aide"),
         {item("school", "Académie", "Guide d'utilisation pas à pas", "gold", "AcademieScreen")}});

    // Each entry here depends on a flag, so the list is filled apart and its section added only if
    // something is in it. Otherwise a title would stand over nothing.
    QList<HubItem> commercial;
    if (featureOn(flags, QStringLiteral("crm")))
        commercial.append(
            item("funnel", "Processus commerciaux", "Suivez vos prospects", "info", "PipelineScreen"));
    if (featureOn(flags, QStringLiteral("devis")))
        commercial.append(
            item("document", "Devis & contrats", "Créer, signer, convertir", "success", "DevisListScreen"));
    if (featureOn(flags, QStringLiteral("ventesAdditionnelles")))
        commercial.append(item("cart_plus", "Ventes additionnelles", "Traiteur, déco, animation…", "warning",
                               "OptionsCatalogueScreen"));
    if (featureOn(flags, QStringLiteral("billetterie")))
        commercial.append(
            item("ticket", "Billetterie", "Vendez vos tickets via un lien", "gold", "BilletterieScreen"));
    if (!commercial.isEmpty())
        sections.append({QStringLiteral("Commercial"), commercial});

    // Two entries are unconditional, so this section needs no test for being empty.
    QList<HubItem> gestion{
        item("wallet", "Finance", "Entrées, sorties, rapports", "success", "FinanceScreen"),
        item("tools", "Terrain", "Installations & logistique", "warning", "TerrainScreen")};
    if (featureOn(flags, QStringLiteral("controleAcces")))
        gestion.append(item("qr_scanner", "Contrôle d'accès", "Scan des badges QR", "gold", "QrGateScreen"));
    sections.append({QStringLiteral("Gestion"), gestion});

    // Both entries open the same screen; the "type" property is what makes it a discharge or a
    // receipt.
    sections.append({QStringLiteral("Documents"),
                     {item("clipboard", "Décharge", "Formulaire → PDF signable", "info", "DocumentFormScreen",
                           {{QStringLiteral("type"), QStringLiteral("decharge")}}),
                      item("receipt", "Reçu", "Reçu manuel → PDF", "success", "DocumentFormScreen",
                           {{QStringLiteral("type"), QStringLiteral("recu")}})}});
    sections.append({QStringLiteral("Compte"),
                     {item("group", "Mon équipe", "Comptes & permissions", "info", "TeamScreen"),
                      item("person", "Profil", "Compte, thème, déconnexion", "textMuted", "ProfileScreen")}});
    return sections;
}

QVariantList toVariant(const QList<Destination> &destinations) {
    QVariantList out;
    for (const Destination &d : destinations)
        out.append(QVariantMap{{QStringLiteral("label"), d.label},
                               {QStringLiteral("icon"), d.icon},
                               {QStringLiteral("screen"), d.screen}});
    return out;
}

// Sections become nested maps, {title, items}, where each item carries its own "properties" map,
// empty for the entries that set none.
QVariantList toVariant(const QList<HubSection> &sections) {
    QVariantList out;
    for (const HubSection &s : sections) {
        QVariantList items;
        for (const HubItem &i : s.items)
            items.append(QVariantMap{{QStringLiteral("icon"), i.icon},
                                     {QStringLiteral("title"), i.title},
                                     {QStringLiteral("subtitle"), i.subtitle},
                                     {QStringLiteral("tint"), i.tint},
                                     {QStringLiteral("screen"), i.screen},
                                     {QStringLiteral("properties"), i.properties}});
        out.append(QVariantMap{{QStringLiteral("title"), s.title}, {QStringLiteral("items"), items}});
    }
    return out;
}

// The receiver `this` is given to connect() so that Qt drops the connection when the notifier is
// destroyed; Preferences is shared and may outlive it. A change straight from one account to
// another also starts over, since the new account is not empty.
MainTabNotifier::MainTabNotifier(QObject *parent) : QObject(parent) {
    // Only when someone signs in: at a sign-out the screen still shown (the
    // profile, say) finishes its own steps before the sign-in page replaces it.
    connect(&Preferences::instance(), &Preferences::accountChanged, this, [this] {
        if (!Preferences::instance().account().isEmpty())
            startOver();
    });
}

// Back to the first tab with no hub page. Nothing is emitted when that is already the state.
// Otherwise the three fields are cleared before the single signal, so a listener never sees the
// old page beside the new index.
void MainTabNotifier::startOver() {
    if (m_index == 0 && m_hubScreen.isEmpty())
        return;
    m_index = 0;
    m_hubScreen.clear();
    m_hubProperties.clear();
    emit changed();
}

// The index is not checked against the tabs, since the notifier does not know the list; the caller
// has to give one that exists. The hub page is left as it is.
void MainTabNotifier::setIndex(int index) {
    if (index == m_index)
        return;
    m_index = index;
    emit changed();
}

// Emits even when the same page is given again, unlike setIndex(). The screen and its properties
// are replaced together, so those of the previous page do not carry over to the next.
void MainTabNotifier::setHubScreen(const QString &screen, const QVariantMap &properties) {
    m_hubScreen = screen;
    m_hubProperties = properties;
    emit changed();
}

// existing() is asked for the two providers, and a null entry is allowed for: without a role entry
// the role counts as unknown, and without a flags value an invalid QVariant is passed on. The
// outcome then follows destinationsPour() for those inputs.
void selectDestination(ProviderContainer *container, const QString &label) {
    const ProviderEntry *role = container->existing(currentRoleProvider);
    const ProviderEntry *flags = container->existing(featuresProvider);
    const QList<Destination> list =
        destinationsPour(role ? roleOf(role->value()) : std::nullopt,
                         flags && flags->hasValue() ? flags->value() : QVariant());
    // The position in this list is the index to open: for a caissier, whose tabs are "Caisse" and
    // "Profil", the label "Profil" gives 1. A label the role does not have, such as "Finance" for
    // that same caissier, matches nothing and leaves the current tab open.
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).label == label) {
            container->notifier<MainTabNotifier>()->setIndex(i);
            return;
        }
    }
}
