// What the booking route files share.
#pragma once

#include "http/router.h"

namespace zelka::server::booking {

void registerOccupationRoutes(Router &router); // booking_occupation_routes.cpp
void registerDepositRoutes(Router &router);    // booking_deposit_routes.cpp

} // namespace zelka::server::booking
