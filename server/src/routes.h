// Each feature adds its routes from its own file.
#pragma once

namespace zelka::server {

class Router;
class TestHooks;

void registerAuthRoutes(Router &router);         // auth_routes.cpp
void registerReservationRoutes(Router &router);  // reservation_routes.cpp
void registerFinanceRoutes(Router &router);      // finance_routes.cpp
void registerMarketplaceRoutes(Router &router);  // marketplace_routes.cpp
void registerOrganizationRoutes(Router &router); // organization_routes.cpp
void registerTeamRoutes(Router &router);         // team_routes.cpp
void registerTestRoutes(Router &router);         // test_routes.cpp (only with --test-routes)

} // namespace zelka::server
