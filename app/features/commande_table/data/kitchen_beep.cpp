#include "kitchen_beep.h"

#include <QUrl>

#include "core/platform/lazy_module.h"

namespace {
const QUrl kBeep(QStringLiteral("qrc:/qt/qml/Zelka/App/features/commande_table/sounds/kitchen_beep.wav"));
using Sound = QObject *(*)(const QUrl &, QObject *);
} // namespace

void KitchenBeep::once() {
    if (!m_effect && !m_unavailable) {
        const auto create = LazyModule::function<Sound>("AppMedia", "zelka_media_sound");
        m_unavailable = !create;
        if (create)
            m_effect = create(kBeep, this);
    }
    if (m_effect)
        QMetaObject::invokeMethod(m_effect, "play");
}

void KitchenBeep::play() {
    once();
    QTimer::singleShot(kGapMs, this, &KitchenBeep::once);
}
