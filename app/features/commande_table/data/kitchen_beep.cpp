#include "kitchen_beep.h"

#include <QFutureWatcher>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include "core/platform/lazy_module.h"

namespace {
const QUrl kBeep(QStringLiteral("qrc:/qt/qml/Zelka/App/features/commande_table/sounds/kitchen_beep.wav"));
using Sound = QObject *(*)(const QUrl &, QObject *);
} // namespace

void KitchenBeep::once() {
    if (m_effect)
        QMetaObject::invokeMethod(m_effect, "play");
}

void KitchenBeep::twice() {
    once();
    QTimer::singleShot(kGapMs, this, &KitchenBeep::once);
}

void KitchenBeep::play() {
    if (m_effect || m_unavailable) {
        twice();
        return;
    }
    if (m_loading)
        return; // the beep that waits for the module says it already
    m_loading = true;
    // Mapping the module and Qt Multimedia holds a thread for several
    // milliseconds; the sound itself is made here, on this object's thread.
    // The watcher goes with this object: a display closed meanwhile makes
    // no sound (the module stays mapped for the next one).
    auto *chargement = new QFutureWatcher<Sound>(this);
    connect(chargement, &QFutureWatcherBase::finished, this, [this, chargement] {
        const Sound create = chargement->result();
        chargement->deleteLater();
        m_loading = false;
        m_unavailable = !create;
        if (create)
            m_effect = create(kBeep, this);
        twice();
    });
    chargement->setFuture(
        QtConcurrent::run([] { return LazyModule::function<Sound>("AppMedia", "zelka_media_sound"); }));
}
