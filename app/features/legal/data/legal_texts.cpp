/*
 * Builds the privacy policy and the terms of use, in French, as lists of title and body maps for
 * QML, and registers two QML screens with the navigator. privacy() and terms() take the same path:
 * they read the contact address, write it into the bodies that ask for it, and hand the sections
 * to numbered(), which puts the numbers into the titles. Nothing is cached, so each call makes a
 * whole new list from the texts written here.
 */
#include "legal_texts.h"

#include "core/navigation/navigator.h"

namespace {
// Initialising this constant is what does the registering: the calls run while the program's
// static objects are set up, with no separate function to call. The && stops at the first false,
// so a refused first registration would leave the second one untried.
const bool kScreensRegistered =
    Navigator::registerScreen(QStringLiteral("PrivacyPolicyScreen"),
                              QStringLiteral("features/legal/presentation/PrivacyPolicyScreen.qml")) &&
    Navigator::registerScreen(QStringLiteral("TermsScreen"),
                              QStringLiteral("features/legal/presentation/TermsScreen.qml"));

using Section = std::pair<QString, QString>;

// Turns sections, given in display order, into one {title, body} map each. The numbers come from
// position alone, so the titles below are written without one. A section added in the middle moves
// the number of each one after it up by one, which matters if a body ever refers to another
// section by its number. An empty list gives an empty list.
QVariantList numbered(const QList<Section> &sections) {
    QVariantList out;
    // Raised before it is used, so counting starts at 1: in terms(), "Objet" becomes "1. Objet"
    // and "Compte" becomes "2. Compte". Being local, it starts again for each text.
    int number = 0;
    // The number is filled in first and the title last, so a title that itself held a marker such
    // as %1 would stay as written. Bodies are copied untouched: their address must already be in
    // place when they arrive here.
    for (const Section &s : sections)
        out.append(QVariantMap{{QStringLiteral("title"), QStringLiteral("%1. %2").arg(++number).arg(s.first)},
                               {QStringLiteral("body"), s.second}});
    return out;
}
} // namespace

// Reads the environment again at each call. The property is declared CONSTANT, though, so a QML
// binding is not told of a later change: the variable has to be set before the first read.
QString LegalTexts::contactEmail() {
    // Trimmed before the test below, so a value made only of spaces counts as unset and gives the
    // default address, and a stray space or line end never lands inside a sentence. The form of
    // the address is not checked.
    const QString fromEnv = qEnvironmentVariable("ZELKA_CONTACT_EMAIL").trimmed();
    return fromEnv.isEmpty() ? QStringLiteral("contact@zelka-ridad.ci") : fromEnv;
}

QVariantList LegalTexts::privacy() {
    // Read once for the whole text, so the four sections that give the address (the first, the
    // rights, the account's deletion and the contact) show the same one.
    const QString mail = contactEmail();
    // A body holding %1 needs its own .arg(mail); without it the reader would see the marker
    // itself. Bodies with no marker go without the call, which also leaves the plain percent sign
    // of the security section alone.
    return numbered({
        {QStringLiteral("Responsable du traitement"),
         QStringLiteral(
             "L'application « Zelka Ridad » est éditée par Zelka, responsable du traitement de vos "
             "données. Vous pouvez nous joindre à l'adresse %1.")
             .arg(mail)},
        {QStringLiteral("Données que nous collectons"),
         QStringLiteral(
             "Les informations de votre compte (nom, e-mail, téléphone) ; les données de votre activité "
             "(espaces, réservations, clients, devis, ventes, commandes à table) ; les photos ajoutées "
             "au menu ; les jetons de notification de votre appareil ; des données techniques (modèle "
             "de l'appareil, journaux d'erreurs). Nous ne collectons aucune donnée bancaire : les "
             "paiements passent par des prestataires extérieurs.")},
        {QStringLiteral("Finalités"),
         QStringLiteral(
             "Vos données servent à fournir et faire fonctionner le service, gérer votre compte, vous "
             "envoyer des notifications sur votre activité (par exemple une nouvelle commande ou une "
             "réservation), améliorer et sécuriser l'application, et répondre à vos demandes "
             "d'assistance.")},
        {QStringLiteral("Partage des données"),
         QStringLiteral(
             "Des sous-traitants techniques traitent certaines données uniquement pour faire "
             "fonctionner le service : hébergement (Render), notifications push (Google Firebase), "
             "hébergement des photos (Cloudinary) et paiement mobile money (Money Fusion / Wave, "
             "Orange, MTN). Nous ne vendons jamais vos données.")},
        {QStringLiteral("Notifications push"),
         QStringLiteral(
             "Avec votre accord, des notifications sont envoyées sur votre appareil. Vous pouvez les "
             "désactiver à tout moment dans les réglages de votre appareil.")},
        {QStringLiteral("Conservation"),
         QStringLiteral(
             "Vos données sont conservées tant que votre compte est actif. À la suppression du compte, "
             "les données personnelles sont supprimées ou anonymisées, sauf obligation légale de "
             "conservation.")},
        {QStringLiteral("Vos droits"),
         QStringLiteral(
             "Vous disposez d'un droit d'accès, de rectification, de suppression et d'opposition. Pour "
             "l'exercer, écrivez-nous à %1.")
             .arg(mail)},
        {QStringLiteral("Suppression de votre compte"),
         QStringLiteral("Vous pouvez demander à tout moment la suppression de votre compte et de vos données "
                        "depuis l'écran « Profil » ou en écrivant à %1. La suppression est définitive.")
             .arg(mail)},
        {QStringLiteral("Sécurité"),
         QStringLiteral("Des mesures techniques et organisationnelles protègent vos données (accès chiffrés, "
                        "jetons sécurisés). Aucun système n'est toutefois infaillible à 100 %.")},
        {QStringLiteral("Contact"),
         QStringLiteral("Pour toute question sur cette politique, écrivez-nous à %1.").arg(mail)},
    });
}

QVariantList LegalTexts::terms() {
    // Only the last section uses the address here.
    const QString mail = contactEmail();
    return numbered({
        {QStringLiteral("Objet"),
         QStringLiteral(
             "Les présentes conditions régissent l'utilisation de l'application « Zelka Ridad », "
             "outil de gestion d'espaces événementiels, de réservations, de caisse et de commande à "
             "table.")},
        {QStringLiteral("Compte"),
         QStringLiteral(
             "L'accès nécessite un compte Zelka. Vous êtes responsable de la confidentialité de vos "
             "identifiants et de l'activité réalisée depuis votre compte.")},
        {QStringLiteral("Utilisation acceptable"),
         QStringLiteral(
             "Vous vous engagez à utiliser l'application de manière licite, à ne pas tenter d'en "
             "compromettre la sécurité et à ne pas publier de contenu illicite. Vous êtes responsable "
             "des données que vous saisissez (clients, produits, photos).")},
        {QStringLiteral("Disponibilité"),
         QStringLiteral(
             "Nous visons une disponibilité continue du service sans pouvoir la garantir. Des "
             "fonctionnalités peuvent évoluer ou être suspendues pour maintenance ou amélioration.")},
        {QStringLiteral("Propriété intellectuelle"),
         QStringLiteral(
             "L'application, sa marque et son contenu restent la propriété de Zelka. Vos données vous "
             "appartiennent ; vous nous accordez le droit de les traiter pour fournir le service.")},
        {QStringLiteral("Responsabilité"),
         QStringLiteral(
             "Zelka n'est pas responsable des dommages indirects liés à l'utilisation du service, ni "
             "des données saisies par vous ou vos employés.")},
        {QStringLiteral("Résiliation"),
         QStringLiteral(
             "Vous pouvez cesser d'utiliser l'application et supprimer votre compte à tout moment. Un "
             "compte peut être suspendu en cas de non-respect des présentes conditions.")},
        {QStringLiteral("Modifications"),
         QStringLiteral("Ces conditions peuvent être mises à jour ; la version en vigueur est celle affichée "
                        "dans l'application.")},
        {QStringLiteral("Droit applicable"),
         QStringLiteral(
             "Les présentes conditions sont régies par le droit de la République de Côte d'Ivoire. "
             "Tout litige relève des tribunaux compétents d'Abidjan.")},
        {QStringLiteral("Contact"), QStringLiteral("Pour toute question, écrivez-nous à %1.").arg(mail)},
    });
}
