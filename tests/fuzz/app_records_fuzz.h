#pragma once

#include <QList>

#include "record_fuzz.h"

// The app's readers of the back end's answers and of the device's records,
// by family (see README.md):
//   menu_records      a menu order and its lines, the menu's figures, reviews,
//                     promo codes, pick-up and loyalty settings, a product
//                     and a table as the back end sends them
//   quote_records     a stored quote, its lines, an option of the catalogue
//   prospect_records  a stored prospect
//   money_records     money records (account, wallet, disputes), the
//                     administrator's figures, ticketing events, the
//                     back end's report of sales, booking links
//   event_day_records an event day's staff and providers, ticket types and
//                     tickets sold
FuzzOutcome fuzzMenuRecords(const QByteArray &input);
FuzzOutcome fuzzQuoteRecords(const QByteArray &input);
FuzzOutcome fuzzProspectRecords(const QByteArray &input);
FuzzOutcome fuzzMoneyRecords(const QByteArray &input);
FuzzOutcome fuzzEventDayRecords(const QByteArray &input);

const QList<FuzzTarget> &appFuzzTargets();
