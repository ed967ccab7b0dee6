#include "ring_tone.h"

#include <QSoundEffect>

namespace {
const QUrl kTone(QStringLiteral("qrc:/qt/qml/Zelka/App/features/booking_alert/sounds/reservation.wav"));
}

void RingTone::start() {
    if (!m_effect) {
        m_effect = new QSoundEffect(this);
        m_effect->setSource(kTone);
        m_effect->setLoopCount(QSoundEffect::Infinite);
    }
    m_effect->play();
}

void RingTone::stop() {
    if (m_effect)
        m_effect->stop();
}
