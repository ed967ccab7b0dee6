// Each feature adds its routes from its own file.
#pragma once

namespace zelka::server {

class Access;
class JsonRecordTable;
class Router;
class TestHooks;

void registerAuthRoutes(Router &router);         // auth_routes.cpp
void registerAccountRoutes(Router &router);      // account_routes.cpp
void registerReservationRoutes(Router &router);  // reservation_routes.cpp
void registerBadgeRoutes(Router &router);        // badge_routes.cpp
void registerFinanceRoutes(Router &router);      // finance_routes.cpp
void registerMarketplaceRoutes(Router &router);  // marketplace_routes.cpp
void registerOrganizationRoutes(Router &router); // organization_routes.cpp
void registerTeamRoutes(Router &router);         // team_routes.cpp
void registerDashboardRoutes(Router &router);    // dashboard_routes.cpp
void registerEspaceRoutes(Router &router);       // espace_routes.cpp
void registerBookingLinkRoutes(Router &router);  // booking_link_routes.cpp (occupations, deposits too)
void registerPromotionRoutes(Router &router);    // promotion_routes.cpp
void registerMenuRoutes(Router &router);         // menu_routes.cpp
void registerPosProduitRoutes(Router &router);   // pos_produit_routes.cpp
void registerNotificationRoutes(Router &router); // notification_routes.cpp
void registerAppVersionRoutes(Router &router);   // appversion.cpp
void registerUploadRoutes(Router &router);       // upload_routes.cpp
void registerBlogRoutes(Router &router);         // blog_routes.cpp
void registerTestRoutes(Router &router);         // test_routes.cpp (only with --test-routes)
void registerBookingTestRoutes(Router &router);  // booking_deposit_routes.cpp (with the test routes)

// Who reads the ledger and its monthly summary.
Access financeReaders(); // finance_routes.cpp

// The menu orders' table, shared with the test route that creates orders.
const JsonRecordTable &menuCommandes(); // menu_routes.cpp

} // namespace zelka::server
