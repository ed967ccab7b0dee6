// The ten topics that come with the app: the academy shows them whenever
// the back end has no guide to offer (offline, failed, or none published).
#include "academie.h"

// Builds the built-in topics afresh on each call, in the order they are shown. Each entry fills
// Sujet by position: icon, tint, title, summary, steps, example. Except for the steps these are
// all QString, so two swapped texts would still compile and show in the wrong place. Step texts
// carry no number, since AcademieUi::sujets counts them, and a topic may have any number of steps.
// Texts are plain, with a raw "&" where needed; the same caller escapes the example. Literals
// split over two lines join into one string, so the space ending the first half must stay.
QList<Sujet> Academie::sujets() {
    return {
        {QStringLiteral("rocket"), QStringLiteral("gold"), QStringLiteral("Premiers pas"),
         QStringLiteral("Vous venez de créer votre compte : voici les 3 étapes pour démarrer."),
         {QStringLiteral("Créez votre premier espace (onglet Espaces → bouton +)."),
          QStringLiteral("Ajoutez vos produits à la Caisse (Caisse → ouvrez une caisse → Catalogue)."),
          QStringLiteral("Créez une réservation, ou partagez votre lien de réservation public.")},
         QStringLiteral("Maquis « Chez Tantie » à Yopougon : créez l'espace, ajoutez « Bière 1000 F » et "
                        "« Eau 500 F » au catalogue, puis vous êtes prêt à vendre.")},
        {QStringLiteral("building"), QStringLiteral("info"), QStringLiteral("Espaces"),
         QStringLiteral("Un « espace » = un lieu que vous gérez ou louez (salle, maquis, villa…)."),
         {QStringLiteral("Onglet Espaces → + pour en créer un."),
          QStringLiteral("Renseignez le nom, le type, la capacité et les tarifs."),
          QStringLiteral("Ajoutez des photos pour le rendre attractif."),
          QStringLiteral("Générez le lien de réservation public à partager.")},
         QStringLiteral("Salle de mariage 200 places, tarif « à partir de 300 000 F », acompte 10 000 F pour "
                        "bloquer une date.")},
        {QStringLiteral("calendar_check"), QStringLiteral("success"), QStringLiteral("Réservations"),
         QStringLiteral("Gérez les événements réservés dans vos espaces, du 1er contact à la fin."),
         {QStringLiteral("Bouton + → Nouvelle réservation."),
          QStringLiteral("Choisissez l'espace, le client, la date et le nombre d'invités."),
          QStringLiteral("L'acompte bloque la date."),
          QStringLiteral("Faites évoluer le statut : Option → Confirmée → Terminée.")},
         QStringLiteral("« Mariage Awa & Koffi », 07 juil., 150 invités, Salle des fêtes : acompte payé → "
                        "statut Confirmée.")},
        {QStringLiteral("link"), QStringLiteral("info"), QStringLiteral("Lien de réservation public"),
         QStringLiteral("Laissez vos clients réserver eux-mêmes, sans vous appeler."),
         {QStringLiteral("Depuis un espace, générez le lien de réservation."),
          QStringLiteral("Partagez-le (WhatsApp, réseaux, bio…)."),
          QStringLiteral("Chaque client ouvre le lien, remplit le formulaire et paie l'acompte."),
          QStringLiteral("Vous recevez la demande directement dans l'app.")},
         QStringLiteral("Un lien par espace, réutilisable à l'infini : chaque personne qui le remplit crée sa "
                        "propre demande de réservation.")},
        {QStringLiteral("point_of_sale"), QStringLiteral("gold"), QStringLiteral("Caisse (POS)"),
         QStringLiteral("Vendre et encaisser sur place : boissons, tickets, plats, services."),
         {QStringLiteral("Ajoutez vos produits (Caisse → Catalogue), avec photo et prix."),
          QStringLiteral("Ouvrez une caisse, touchez les produits pour remplir le panier."),
          QStringLiteral("Bouton Encaisser → choisissez le moyen de paiement (espèces, Wave, Orange, MTN, "
                         "carte)."),
          QStringLiteral("Envoyez le reçu au client (WhatsApp) si besoin.")},
         QStringLiteral("3× Bière (3000 F) + 1× Eau (500 F) = 3500 F, payé en Wave → reçu envoyé.")},
        {QStringLiteral("cart"), QStringLiteral("warning"), QStringLiteral("Multi-panier & client"),
         QStringLiteral("Servez plusieurs tables/clients en même temps, sans mélanger."),
         {QStringLiteral("Créez plusieurs paniers en parallèle (bouton + en haut)."),
          QStringLiteral("Rattachez un client (nom + téléphone) pour un reçu nominatif."),
          QStringLiteral("Encaissez chaque panier séparément.")},
         QStringLiteral("« Panier 1 » = table de Norel, « Panier 2 » = table de Tavi : chacun son addition, "
                        "chacun son reçu.")},
        {QStringLiteral("qr_scanner"), QStringLiteral("success"), QStringLiteral("Commande à table (QR)"),
         QStringLiteral("Le client commande depuis sa table en scannant un QR — idéal maquis/resto."),
         {QStringLiteral("Générez un QR unique par table, imprimez-les et posez-les."),
          QStringLiteral("Le client scanne → voit votre menu en ligne → commande."),
          QStringLiteral("Vous recevez une notification à chaque commande."),
          QStringLiteral("Le serveur scanne la table dans l'app (icône QR de l'accueil) pour voir et encaisser "
                         "les commandes."),
          QStringLiteral("Clôturez la table quand tout est réglé.")},
         QStringLiteral("Table 12 : le client commande 2 bières, le serveur les voit dans l'app, encaisse, puis "
                        "clôture la table.")},
        {QStringLiteral("qr_code"), QStringLiteral("info"), QStringLiteral("Contrôle d'accès (badges)"),
         QStringLiteral("Valider les entrées d'un événement avec des badges QR."),
         {QStringLiteral("Les tickets / réservations génèrent des badges QR."),
          QStringLiteral("À l'entrée, ouvrez le scanner « Contrôle d'accès » (icône QR de l'accueil)."),
          QStringLiteral("Scannez chaque badge : l'app indique s'il est valide.")},
         QStringLiteral("Concert de 300 places : chaque billet a son QR, scanné une seule fois à l'entrée.")},
        {QStringLiteral("wallet"), QStringLiteral("success"), QStringLiteral("Finance"),
         QStringLiteral("Suivez l'argent qui entre et qui sort."),
         {QStringLiteral("Les ventes en caisse remontent automatiquement en Finance."),
          QStringLiteral("Ajoutez les entrées/sorties manuelles (loyer, achats, salaires…)."),
          QStringLiteral("Consultez les rapports pour voir votre résultat.")},
         QStringLiteral("CA caisse du jour + acomptes réservations − dépenses = votre solde.")},
        {QStringLiteral("group"), QStringLiteral("info"), QStringLiteral("Équipe & rôles"),
         QStringLiteral("Faites travailler votre personnel, chacun avec les bons accès."),
         {QStringLiteral("Plus → Mon équipe → invitez un employé."),
          QStringLiteral("Choisissez son rôle : serveur, caissier, sécurité, comptable…"),
          QStringLiteral("Il n'aura accès qu'aux fonctions de son rôle.")},
         QStringLiteral("Un serveur ne voit que la Caisse et le scan des tables ; un comptable ne voit que la "
                        "Finance.")},
    };
}
