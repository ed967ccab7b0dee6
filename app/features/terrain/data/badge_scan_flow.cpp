/*
 * Turns camera detections and typed codes into one timed message. Both entries meet in read(),
 * which marks the flow busy and schedules show(), and show() schedules clear(). Each scheduled
 * step holds a copy of the shared alive flag and checks it before touching the object, so a
 * replaced scheduler may fire late.
 */
#include "badge_scan_flow.h"

#include <QTimer>

#include "terrain_model.h"

BadgeScanFlow::BadgeScanFlow(QObject *parent) : QObject(parent) {
    m_schedule = [this](int ms, std::function<void()> step) { QTimer::singleShot(ms, this, std::move(step)); };
}

BadgeScanFlow::~BadgeScanFlow() {
    *m_alive = false;
}

void BadgeScanFlow::onDetect(const QVariantList &codes) {
    if (m_busy)
        return;
    const QString code = TerrainModel::firstText(codes);
    // The last code is compared only here, so a repeated camera frame stops while submitTyped()
    // can read the same code again.
    if (code.isEmpty() || code == m_lastCode)
        return;
    read(code);
}

QString BadgeScanFlow::typedWait() const {
    if (m_busy)
        return QStringLiteral("Lecture en cours : validez ce code une fois le code précédent affiché.");
    return {};
}

bool BadgeScanFlow::submitTyped(const QString &text) {
    const QString code = text.trimmed();
    if (code.isEmpty() || m_busy)
        return false;
    read(code);
    return true;
}

void BadgeScanFlow::read(const QString &code) {
    // Kept from the camera's next frames like any code read.
    m_lastCode = code;
    // Set before the signal, so bindings woken by it already read the busy state.
    m_busy = true;
    m_message.clear();
    emit messageChanged();
    const std::shared_ptr<bool> alive = m_alive;
    m_schedule(kShowDelayMs, [this, alive, code] {
        if (*alive)
            show(code);
    });
}

void BadgeScanFlow::show(const QString &code) {
    m_busy = false;
    m_message = QStringLiteral("Code scanné : ") + code;
    emit messageChanged();
    // Not tied to this code: it clears whatever shows when it ends.
    const std::shared_ptr<bool> alive = m_alive;
    m_schedule(kHoldMs, [this, alive] {
        if (*alive)
            clear();
    });
}

void BadgeScanFlow::clear() {
    m_message.clear();
    m_lastCode.clear();
    emit messageChanged();
}
