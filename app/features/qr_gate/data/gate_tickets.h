#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "qr_gate.h"

// The gate's verdict on a ticket sold from a reservation's ticket tab
// ("TKT_…"): such tickets live on this device only, so the back end cannot
// judge them. A sold ticket is let in once; a second scan is refused as
// already used. Nothing for every other code, a "TKT_" code that no sale of
// this tab made included: the gate judges those as before.
APP_EXPORT QCoro::Task<std::optional<QrGate::Verdict>> deviceTicketVerdict(QString code, QDateTime now);
