#pragma once

#include <QList>

#include "record_fuzz.h"

// The local back end's menu figures over stored orders (a period's sales,
// the day's tables, the reviews) and the making of an order from a
// customer's body (server_menu_rules).
FuzzOutcome fuzzServerMenuRules(const QByteArray &input);

const QList<FuzzTarget> &serverFuzzTargets();
