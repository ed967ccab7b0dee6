/*
 * Holds the text of the guides that the blog routes publish, compiled into the program, so
 * changing one means rebuilding the server. The list is built once, on first use, and is then
 * shared read-only: guides() gives all of it for the listing, and findGuide() looks up one entry
 * by its slug for the page of a single guide. Both hand out references into that same list rather
 * than copies, which works because it lives until the process ends.
 */
#include "academie/blogguides.h"

namespace zelka::server::blog {

namespace {

// Each entry gives, in order, slug, title, excerpt, category, reading minutes and HTML body. The
// first four are all strings, so swapping two of them still compiles and shows only in the
// answers. The slug is the key used in the guide's address: changing it makes the old address
// answer 404. The body goes out as written here, so its tags must be balanced and any literal "<"
// or "&" escaped by hand.
QList<Guide> builtGuides() {
    // The order here is the order of the listing, and a limit cuts from the end: limit=2 returns
    // "bien-demarrer" and "caisse-au-quotidien", while the total stays 5. Within a body the
    // compiler joins neighbouring literals with nothing between them, so a piece that breaks off
    // in mid-sentence needs its trailing space, or two words run together.
    return {
        {QStringLiteral("bien-demarrer"), QStringLiteral("Bien démarrer avec Zelka Ridad"),
         QStringLiteral("Votre premier espace, vos premiers produits et votre première réservation, "
                        "en un quart d'heure."),
         QStringLiteral("Démarrage"), 4,
         QStringLiteral(
             "<h2>Trois étapes pour commencer</h2>"
             "<p>Zelka Ridad réunit au même endroit vos <strong>espaces</strong>, votre <strong>caisse</strong> "
             "et vos <strong>réservations</strong>. Voici l'ordre le plus simple pour tout mettre en place.</p>"
             "<ol><li><strong>Créez un espace</strong> : onglet Espaces, puis le bouton +.</li>"
             "<li><strong>Ajoutez vos produits</strong> : Caisse, ouvrez une caisse, puis Catalogue.</li>"
             "<li><strong>Prenez une première réservation</strong>, ou partagez votre lien de réservation "
             "public.</li></ol>"
             "<h3>Et ensuite ?</h3>"
             "<p>Invitez votre équipe depuis <em>Plus → Mon équipe</em> : chacun n'aura accès qu'aux fonctions "
             "de son rôle.</p>"
             "<blockquote>Astuce : l'app garde vos ventes même sans réseau et les envoie dès que la connexion "
             "revient.</blockquote>")},
        {QStringLiteral("caisse-au-quotidien"), QStringLiteral("La caisse au quotidien"),
         QStringLiteral("Ouvrir une caisse, encaisser en espèces ou en Mobile Money, envoyer le reçu."),
         QStringLiteral("Caisse"), 5,
         QStringLiteral(
             "<h2>Ouvrir la caisse</h2>"
             "<p>Chaque caisse a son propre historique de ventes. Ouvrez celle du bar, du restaurant ou de "
             "l'entrée selon votre poste.</p>"
             "<h2>Encaisser une vente</h2>"
             "<ol><li>Touchez les produits pour remplir le panier.</li>"
             "<li>Touchez <strong>Encaisser</strong>.</li>"
             "<li>Choisissez le moyen de paiement : espèces, Wave, Orange Money, MTN Money ou carte.</li>"
             "<li>Envoyez le reçu par WhatsApp si le client le souhaite.</li></ol>"
             "<h3>Plusieurs tables à la fois</h3>"
             "<p>Le <em>multi-panier</em> garde une addition par table : créez un panier par table avec le "
             "bouton + en haut, puis encaissez chacun séparément.</p>"
             "<blockquote>Une vente encaissée remonte toute seule en Finance : inutile de la saisir une "
             "seconde fois.</blockquote>")},
        {QStringLiteral("reservations-de-a-a-z"), QStringLiteral("Les réservations de A à Z"),
         QStringLiteral("Du premier appel au jour J : statuts, acomptes et lien de réservation public."),
         QStringLiteral("Réservations"), 6,
         QStringLiteral(
             "<h2>Créer une réservation</h2>"
             "<p>Bouton + puis <strong>Nouvelle réservation</strong> : choisissez l'espace, le client, la date "
             "et le nombre d'invités.</p>"
             "<h2>Suivre le statut</h2>"
             "<ul><li><strong>Option</strong> : la date est proposée mais pas encore bloquée.</li>"
             "<li><strong>Confirmée</strong> : l'acompte est payé, la date est à vous.</li>"
             "<li><strong>Terminée</strong> : l'événement a eu lieu.</li></ul>"
             "<h3>Le lien de réservation public</h3>"
             "<p>Depuis un espace, générez un lien et partagez-le sur WhatsApp ou vos réseaux. Chaque client "
             "remplit le formulaire, paie l'acompte, et la demande arrive directement dans l'app.</p>"
             "<blockquote>Un acompte de 10 000 F suffit souvent à éviter les réservations sans "
             "suite.</blockquote>")},
        {QStringLiteral("gerer-ses-espaces"), QStringLiteral("Gérer ses espaces"),
         QStringLiteral("Salles, maquis, villas : une fiche claire, de belles photos et les bons tarifs."),
         QStringLiteral("Espaces"), 3,
         QStringLiteral(
             "<h2>Une fiche par lieu</h2>"
             "<p>Un <strong>espace</strong> est un lieu que vous gérez ou louez. Renseignez son nom, son type, "
             "sa capacité et ses tarifs.</p>"
             "<ul><li>Ajoutez plusieurs photos : la première sert de couverture.</li>"
             "<li>Indiquez un tarif « à partir de » pour rassurer vos clients.</li>"
             "<li>Tenez le calendrier à jour pour éviter les doubles réservations.</li></ul>"
             "<h3>Être visible sur Zelka</h3>"
             "<p>Une fiche complète peut être publiée sur la place de marché Zelka, où vos clients vous "
             "trouvent et réservent en ligne.</p>")},
        {QStringLiteral("equipe-et-roles"), QStringLiteral("Votre équipe et ses rôles"),
         QStringLiteral("Inviter un employé, choisir son rôle, et savoir ce que chacun voit."),
         QStringLiteral("Équipe"), 4,
         QStringLiteral(
             "<h2>Inviter un employé</h2>"
             "<ol><li>Ouvrez <em>Plus → Mon équipe</em>.</li>"
             "<li>Touchez <strong>Inviter</strong>, saisissez son nom et choisissez son rôle.</li>"
             "<li>Envoyez-lui le code d'invitation par WhatsApp : il le saisit à sa première "
             "connexion.</li></ol>"
             "<h2>Qui voit quoi ?</h2>"
             "<ul><li><strong>Serveur</strong> : la caisse et le scan des tables.</li>"
             "<li><strong>Caissier</strong> : la caisse.</li>"
             "<li><strong>Comptable</strong> : la finance.</li>"
             "<li><strong>Technicien</strong> : les espaces et le mode terrain.</li>"
             "<li><strong>Gérant</strong> et <strong>manager</strong> : presque tout, comme vous.</li></ul>"
             "<blockquote>Un employé qui quitte l'équipe ? Retirez-le : son accès s'arrête "
             "aussitôt.</blockquote>")},
    };
}

} // namespace

const QList<Guide> &guides() {
    // Built by the first call and kept until the process ends; C++ makes this initialisation run
    // once even if several threads arrive together. Being const, the list is never changed or
    // reallocated afterwards, so references and pointers to its entries stay valid.
    static const QList<Guide> all = builtGuides();
    return all;
}

// Returns a pointer into the list behind guides(), not a copy: the caller must not delete it and
// may keep it. The match is exact and case-sensitive, so "Equipe-et-roles" does not find
// "equipe-et-roles". With two entries under one slug the first would win, and the second would be
// listed but never reachable by its slug.
const Guide *findGuide(const QString &slug) {
    for (const Guide &guide : guides())
        if (guide.slug == slug)
            return &guide;
    // An unknown or empty slug ends here; callers must test for null before reading the guide, as
    // showGuide does to answer 404.
    return nullptr;
}

} // namespace zelka::server::blog
