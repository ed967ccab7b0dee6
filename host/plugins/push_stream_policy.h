#pragma once

#include <QString>
#include <QUrl>

// Rules of the push client's connection to the back end's message stream.

// The stream carries the messages meant for whoever uses this device, so it
// is only opened encrypted (wss), or in clear to this very machine (ws to a
// loopback address: the local back end used in development and tests).
bool isAcceptedStreamUrl(const QUrl &url);

// The address actually opened: the stream with this device's token in the
// query (replacing any token already there).
QUrl streamUrlWithToken(const QUrl &streamUrl, const QString &deviceToken);

// The wait before the next reconnection attempt: doubled after each failed
// attempt, from one second up to thirty.
inline constexpr int kFirstReconnectDelayMs = 1000;
inline constexpr int kLongestReconnectDelayMs = 30000;
int nextReconnectDelayMs(int currentMs);
