// What the app and the local back end agree on for the texts a person
// types: the most characters each one may have. Both build from this file:
// the back end refuses a longer text (and, for a text of one line, a tab or
// a line break), and the app's form field that sends it takes no more, with
// its count shown as it nears the bound. A text the app composes from typed
// ones (a sale's label with the waiter's name) is fitted to the same bound.
//
// Lengths count UTF-16 units, as QString::size() and a text field do.
#pragma once

#include <cstddef>
#include <string_view>

namespace zelka::textbounds {

// The bound of each kind of text, where a route sets none of its own.
inline constexpr int kName = 200;       // a product, an event, a label, a place
inline constexpr int kPersonName = 80;  // an account's or a team member's names
inline constexpr int kPhone = 40;       // as typed, with spaces and a leading "+"
inline constexpr int kEmail = 254;      // the longest address mail servers carry
inline constexpr int kCode = 120;       // identifiers, references, dates, hours
inline constexpr int kAddress = 2000;   // an http(s) address
inline constexpr int kNote = 10'000;    // free text on several lines

struct OneLineText {
    std::string_view method;
    std::string_view route; // under /api/v1, a path parameter written "{id}"
    std::string_view field; // "nom", "details.telephone", each element's "zones[].nom", each text of "images[]"
    int maxLength;
};

// Every route's one-line texts. A route that takes a new one adds its row
// here (and in the back end's test of this table).
inline constexpr OneLineText kOneLineTexts[] = {
    {"POST", "/auth/register", "email", kEmail},
    {"POST", "/auth/register", "firstName", kPersonName},
    {"POST", "/auth/register", "lastName", kPersonName},
    {"POST", "/auth/register", "phone", kPhone},
    {"POST", "/auth/register", "organizationName", kName},

    {"PUT", "/users/me/profile", "firstName", kPersonName},
    {"PUT", "/users/me/profile", "lastName", kPersonName},
    {"PUT", "/users/me/profile", "phone", kPhone},
    {"PUT", "/users/me/profile", "email", kEmail},
    {"PUT", "/users/me/profile", "avatarUrl", kAddress},

    {"POST", "/vovad/equipe/invitations", "nom", kPersonName},
    {"POST", "/vovad/equipe/invitations", "telephone", kPhone},
    {"POST", "/vovad/equipe/rejoindre", "telephone", kPhone},

    {"POST", "/vovad/reservations", "clientNom", kName},
    {"POST", "/vovad/reservations", "clientTelephone", kPhone},
    {"POST", "/vovad/reservations", "clientEmail", kEmail},
    {"POST", "/vovad/reservations", "nomEvenement", kName},

    // A badge is printed: its texts hold on a badge's lines.
    {"POST", "/vovad/qr/badge", "nomInvite", 120},
    {"POST", "/vovad/qr/badge", "telephone", 30},
    {"POST", "/vovad/qr/badge", "tableAssignee", 40},
    {"POST", "/vovad/qr/scanner", "agentNom", 120},

    // A registered document prints them on its verification block.
    {"POST", "/documents", "guestName", 120},
    {"POST", "/documents", "details.numeroPiece", 60},
    {"POST", "/documents", "details.telephone", 30},

    {"POST", "/vovad/finance/transactions", "libelle", kName},
    {"POST", "/vovad/finance/transactions", "reference", kCode},

    // What the payment provider takes: a number of 8 to 15 digits.
    {"PUT", "/organization/payout", "payoutNumber", 15},
    {"PUT", "/organization/payout", "payoutName", 120},
    {"PUT", "/organization/branding", "logoUrl", kAddress},

    {"POST", "/vovad/espaces", "nom", kName},
    {"POST", "/vovad/espaces", "adresse", kName},
    {"POST", "/vovad/espaces", "quartier", kName},
    {"POST", "/vovad/espaces", "commune", kName},
    {"POST", "/vovad/espaces", "horaireOuverture", kCode},
    {"POST", "/vovad/espaces", "horaireFermeture", kCode},
    {"POST", "/vovad/espaces", "videoUrl", kAddress},
    {"POST", "/vovad/espaces", "equipementsInclus[]", kName},
    {"POST", "/vovad/espaces", "tarifs[].libelle", kName},
    {"POST", "/vovad/espaces", "equipements[].nom", kName},
    {"POST", "/vovad/espaces", "equipements[].marque", kName},
    {"PUT", "/vovad/espaces/{id}", "nom", kName},
    {"PUT", "/vovad/espaces/{id}", "adresse", kName},
    {"PUT", "/vovad/espaces/{id}", "quartier", kName},
    {"PUT", "/vovad/espaces/{id}", "commune", kName},
    {"PUT", "/vovad/espaces/{id}", "horaireOuverture", kCode},
    {"PUT", "/vovad/espaces/{id}", "horaireFermeture", kCode},
    {"PUT", "/vovad/espaces/{id}", "videoUrl", kAddress},
    {"PUT", "/vovad/espaces/{id}", "equipementsInclus[]", kName},
    {"PATCH", "/vovad/espaces/{id}", "nom", kName},
    {"PATCH", "/vovad/espaces/{id}", "adresse", kName},
    {"PATCH", "/vovad/espaces/{id}", "quartier", kName},
    {"PATCH", "/vovad/espaces/{id}", "commune", kName},
    {"PATCH", "/vovad/espaces/{id}", "horaireOuverture", kCode},
    {"PATCH", "/vovad/espaces/{id}", "horaireFermeture", kCode},
    {"PATCH", "/vovad/espaces/{id}", "videoUrl", kAddress},
    {"PATCH", "/vovad/espaces/{id}", "equipementsInclus[]", kName},
    {"POST", "/vovad/espaces/{id}/photos", "caption", kName},
    {"POST", "/vovad/espaces/{id}/tarifs", "libelle", kName},
    {"POST", "/vovad/espaces/{id}/equipements", "nom", kName},
    {"POST", "/vovad/espaces/{id}/equipements", "marque", kName},
    // A blocked range's reason is one line of the calendar, like a label.
    {"POST", "/vovad/espaces/{id}/blocages", "motif", kName},

    {"POST", "/vovad/booking-links", "prefillClientNom", kName},
    {"POST", "/vovad/booking-links", "prefillClientTel", kPhone},
    {"POST", "/vovad/booking-links/occupations", "note", kName},
    {"POST", "/host/promotions", "conditions", 120},

    {"POST", "/billetterie/events", "titre", 120},
    {"POST", "/billetterie/events", "lieu", 120},
    {"POST", "/billetterie/events", "types[].nom", 60},

    {"POST", "/vovad/menu/produits", "nom", kName},
    {"POST", "/vovad/menu/produits", "images[]", kAddress},
    {"POST", "/vovad/menu/produits", "options[].nom", kName},
    {"POST", "/vovad/menu/produits", "options[].choix[].nom", kName},
    {"PATCH", "/vovad/menu/produits/{id}", "nom", kName},
    {"PATCH", "/vovad/menu/produits/{id}", "images[]", kAddress},
    {"PATCH", "/vovad/menu/produits/{id}", "options[].nom", kName},
    {"PATCH", "/vovad/menu/produits/{id}", "options[].choix[].nom", kName},
    {"PATCH", "/vovad/menu/commandes/{id}/livraison", "livreurNom", kName},
    {"PATCH", "/vovad/menu/commandes/{id}/livraison", "livreurTel", kPhone},
    {"PATCH", "/vovad/menu/commandes/{id}/livraison", "livreurPhoto", kAddress},
    {"PATCH", "/vovad/menu/commandes/{id}/livraison", "livreurPlaque", kCode},
    {"PATCH", "/vovad/menu/commandes/{id}/livraison", "livreurMoto", kName},
    // Sent in the order's WhatsApp messages and shown on the public menu.
    {"PUT", "/vovad/menu/retrait-config", "zones[].nom", 80},
    {"PUT", "/vovad/menu/retrait-config", "whatsapps[].nom", 80},
    {"PUT", "/vovad/menu/retrait-config", "whatsapps[].tel", 30},
    {"PUT", "/vovad/menu/vitrine-config", "videoUrl", kAddress},
    // A code a customer types at the till of the public menu.
    {"POST", "/vovad/menu/promos", "code", 30},

    {"POST", "/vovad/pos/produits", "caisseId", 64},
    {"POST", "/vovad/pos/produits", "nom", kName},
    {"POST", "/vovad/pos/produits", "imageUrl", kAddress},
    {"POST", "/vovad/pos/produits/bulk-import", "caisseId", 64},
    {"POST", "/vovad/pos/produits/bulk-import", "produits[].nom", kName},
    {"POST", "/vovad/pos/produits/bulk-import", "produits[].imageUrl", kAddress},
    {"POST", "/vovad/pos/produits/import-menu", "caisseId", 64},
    {"PATCH", "/vovad/pos/produits/{id}", "nom", kName},
    {"PATCH", "/vovad/pos/produits/{id}", "imageUrl", kAddress},

    {"POST", "/vovad/wallet/simulate-credit", "clientNom", kPersonName},
    {"POST", "/notifications/device-token", "token", 4096},
    {"POST", "/notifications/device-token", "app", 64},
    {"POST", "/notifications/device-token", "platform", 64},
    {"PATCH", "/admin/settings/{key}", "value", 200},
    {"PUT", "/admin/landing", "content.heroTitle", kAddress},
    {"PUT", "/admin/landing", "content.downloadButton", kAddress},
    {"PUT", "/admin/landing", "content.formTitle", kAddress},
    {"PATCH", "/vovad/wallet/admin/payouts/{id}/paid", "ref", 200},
    {"PATCH", "/vovad/wallet/admin/payouts/{id}/failed", "reason", 200},
};

// Texts that keep their line breaks, where a form sends one. Their routes
// check them (a description or a document's object has a bound of its own;
// the others take a note's).
inline constexpr OneLineText kTextsOnSeveralLines[] = {
    {"POST", "/vovad/reservations", "notes", kNote},
    {"POST", "/vovad/finance/transactions", "notes", kNote},
    {"POST", "/documents", "details.objet", 2000},
    {"POST", "/vovad/menu/produits", "description", 2000},
    {"PATCH", "/vovad/menu/produits/{id}", "description", 2000},
};

namespace detail {
template <std::size_t N>
constexpr int boundIn(const OneLineText (&table)[N], std::string_view method, std::string_view route,
                      std::string_view field) {
    for (const OneLineText &text : table) {
        if (text.method == method && text.route == route && text.field == field)
            return text.maxLength;
    }
    return 0;
}
} // namespace detail

// The bound of one field of a route ("PUT", "/users/me/profile",
// "firstName"), or 0 when the table names no such field.
constexpr int oneLineBound(std::string_view method, std::string_view route, std::string_view field) {
    return detail::boundIn(kOneLineTexts, method, route, field);
}

// The same for any text a form sends, of one line or several.
constexpr int textBound(std::string_view method, std::string_view route, std::string_view field) {
    const int oneLine = oneLineBound(method, route, field);
    return oneLine != 0 ? oneLine : detail::boundIn(kTextsOnSeveralLines, method, route, field);
}

} // namespace zelka::textbounds
