#include "palette_fade.h"

#include <QList>

#include "core/theme/app_colors.h"

namespace {
QList<PaletteFade *> &liveFades() {
    static QList<PaletteFade *> fades;
    return fades;
}

AppColorsData setInForce() {
    return AppColors::isDark() ? AppColorsData::dark() : AppColorsData::light();
}
} // namespace

PaletteFade::PaletteFade(QObject *parent)
    : QObject(parent), m_from(setInForce()), m_target(m_from), m_shown(m_from) {
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(kDurationMs);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, &PaletteFade::showProgress);
    connect(&m_animation, &QVariantAnimation::finished, this, &PaletteFade::showTarget);
    liveFades().append(this);
}

PaletteFade::~PaletteFade() {
    liveFades().removeOne(this);
}

void PaletteFade::followThemeEverywhere() {
    const AppColorsData target = setInForce();
    for (PaletteFade *fade : liveFades())
        fade->fadeTo(target);
}

void PaletteFade::fadeTo(const AppColorsData &target) {
    if (target == m_target)
        return;
    // A switch during a fade starts from what is on screen, not from the
    // previous set, so the colours never jump back.
    m_animation.stop();
    m_from = m_shown;
    m_target = target;
    m_animation.start();
    emit switched();
}

void PaletteFade::showProgress(const QVariant &progress) {
    // The last frame comes through showTarget(), whatever the rounding here.
    if (m_animation.state() != QAbstractAnimation::Running)
        return;
    m_shown = m_from.lerp(m_target, progress.toDouble());
    emit changed();
}

void PaletteFade::showTarget() {
    m_shown = m_target;
    emit changed();
}
