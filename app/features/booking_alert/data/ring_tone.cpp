/*
 * Plays the ringing tone through one sound object, made on the first start() and driven by method
 * name, so no media type is needed here.
 */
#include "ring_tone.h"

#include <QUrl>

#include "core/platform/lazy_module.h"

namespace {
const QUrl kTone(QStringLiteral("qrc:/qt/qml/Zelka/App/features/booking_alert/sounds/reservation.wav"));
using LoopingSound = QObject *(*)(const QUrl &, QObject *);
} // namespace

void RingTone::start() {
    if (!m_effect) {
        const auto create = LazyModule::function<LoopingSound>("AppMedia", "zelka_media_looping_sound");
        // m_effect stays null, so the next start() tries again.
        if (!create)
            return; // the alert still shows, silent
        m_effect = create(kTone, this);
    }
    QMetaObject::invokeMethod(m_effect, "play");
}

void RingTone::stop() {
    if (m_effect)
        QMetaObject::invokeMethod(m_effect, "stop");
}
