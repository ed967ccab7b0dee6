// The routes of each folder. Each folder registers its routes from its own
// files; Server's constructor (server.cpp) calls these, the test routes only
// with --test-routes.
#pragma once

namespace zelka::server {

class Access;
class JsonRecordTable;
class Router;

// accounts/
void registerAuthRoutes(Router &router);         // auth_routes.cpp
void registerAccountRoutes(Router &router);      // account_routes.cpp
void registerMarketplaceRoutes(Router &router);  // marketplace_routes.cpp
void registerOrganizationRoutes(Router &router); // organization_routes.cpp
void registerTeamRoutes(Router &router);         // team_routes.cpp

// Features, one folder each.
void registerReservationRoutes(Router &router);  // reservations/reservation_routes.cpp
void registerBadgeRoutes(Router &router);        // reservations/badge_routes.cpp
void registerFinanceRoutes(Router &router);      // finance/finance_routes.cpp
void registerDashboardRoutes(Router &router);    // dashboard/dashboard_routes.cpp
void registerEspaceRoutes(Router &router);       // espaces/espace_routes.cpp (items and calendar too)
void registerBookingLinkRoutes(Router &router);  // booking_link/booking_link_routes.cpp (and the others)
void registerPromotionRoutes(Router &router);    // promotions/promotion_routes.cpp
void registerMenuRoutes(Router &router);         // menu/menu_routes.cpp
void registerMenuReglagesRoutes(Router &router); // menu/menu_reglages_routes.cpp (settings, figures)
void registerMenuVitrineRoutes(Router &router);  // menu/menu_vitrine_routes.cpp
void registerPosProduitRoutes(Router &router);   // pos/pos_produit_routes.cpp
void registerNotificationRoutes(Router &router); // notifications/notification_routes.cpp
void registerBlogRoutes(Router &router);         // academie/blog_routes.cpp
void registerBilletterieRoutes(Router &router);  // billetterie/billetterie_routes.cpp
void registerDocumentRoutes(Router &router);     // documents/document_routes.cpp
void registerAdminRoutes(Router &router);        // admin/admin_routes.cpp (the public site's too)
void registerAdminSiteRoutes(Router &router);    // admin/admin_site_routes.cpp
void registerAdminMoneyRoutes(Router &router);   // admin/admin_money_routes.cpp
void registerWalletRoutes(Router &router);       // money/wallet_routes.cpp (and the receiving account)
void registerBilanRoutes(Router &router);        // money/bilan_routes.cpp
void registerDisputeRoutes(Router &router);      // money/dispute_routes.cpp

// The server's own services.
void registerAppVersionRoutes(Router &router); // appversion/appversion.cpp
void registerUploadRoutes(Router &router);     // uploads/upload_routes.cpp
void registerTestRoutes(Router &router);       // testing/test_routes.cpp (only with --test-routes)
// The test route that creates a customer's deposit, registered with the test
// routes (booking_link/booking_deposit_routes.cpp).
void registerBookingTestRoutes(Router &router);
// The test route that sells a ticket as the public sale page would
// (billetterie/billetterie_routes.cpp).
void registerBilletterieTestRoutes(Router &router);
// The test routes that make an administrator, access requests and log
// entries (admin/admin_site_routes.cpp).
void registerAdminTestRoutes(Router &router);
// The wallet's test credit and a customer's dispute, with the test routes only.
void registerWalletTestRoutes(Router &router);  // money/wallet_routes.cpp
void registerDisputeTestRoutes(Router &router); // money/dispute_routes.cpp

// Who reads the ledger and its monthly summary.
Access financeReaders(); // finance/finance_routes.cpp

// The menu orders' table, shared with the test route that creates orders.
const JsonRecordTable &menuCommandes(); // menu/menu_routes.cpp

} // namespace zelka::server
