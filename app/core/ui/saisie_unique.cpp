/*
 * Limits a form's opening to one record and drops the second press of the double click that made
 * it. prendre() marks the opening as running and hands out an Envoi stamped with m_numero;
 * rendre() or abandonner() later brings the outcome to conclure(), which ignores a stamp no longer
 * current. A success arms DoubleClickShield, an application-wide event filter that compares new
 * presses with the last one it let through.
 */
#include "saisie_unique.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineF>
#include <QStyleHints>
#include <QWindow>
#include <stdexcept>

#include "core/storage/preferences.h"

SaisieUnique::SaisieUnique(QObject *parent) : QObject(parent) {
    // Made with the form, before its first click: the shield knows where
    // that click pressed.
    DoubleClickShield::instance();
}

void SaisieUnique::ouvrir() {
    // Makes a creation still running stale: taken as number 5, its outcome finds 6 here and
    // conclure() drops it.
    ++m_numero;
    m_enCours = false;
    m_faite = false;
    emit changed();
}

std::optional<SaisieUnique::Envoi> SaisieUnique::prendre() {
    return prendre(QString(), QJsonValue());
}

std::optional<SaisieUnique::Envoi> SaisieUnique::prendre(const QString &portee, const QJsonValue &corps) {
    if (!libre())
        return std::nullopt;
    // Set before changed() goes out, so a slot that calls prendre() again is refused.
    m_enCours = true;
    ++m_numero;
    emit changed();
    Envoi envoi;
    envoi.m_saisie = this;
    envoi.m_numero = m_numero;
    // Read at the click: the creation keeps this account even if another one is active when
    // creer() runs.
    envoi.m_compte = Preferences::instance().account();
    envoi.m_portee = portee;
    envoi.m_corps = corps;
    return envoi;
}

std::optional<SaisieUnique::Envoi> SaisieUnique::prendre(SaisieUnique *saisie) {
    return prendre(saisie, QString(), QJsonValue());
}

std::optional<SaisieUnique::Envoi> SaisieUnique::prendre(SaisieUnique *saisie, const QString &portee,
                                                         const QJsonValue &corps) {
    if (!saisie) {
        qWarning("A creation came without its form's opening: nothing made");
        return std::nullopt;
    }
    return saisie->prendre(portee, corps);
}

bool SaisieUnique::prendreEtFaire() {
    std::optional<Envoi> envoi = prendre();
    if (!envoi)
        return false;
    // Counted as made before the caller has stored anything: the caller makes its record after the
    // true returned here.
    envoi->rendre();
    return true;
}

void SaisieUnique::conclure(quint64 numero, std::exception_ptr echec, bool rienFait) {
    // A current number with nothing running has already had its outcome, as when a copy of the
    // Envoi reports again.
    if (numero != m_numero || !m_enCours)
        return;
    m_enCours = false;
    // After a failure or an abandoned creation `faite` stays false, so the form is free for
    // another try.
    if (!echec && !rienFait) {
        m_faite = true;
        DoubleClickShield::instance().couvrir();
    }
    emit changed();
}

QCoro::Task<QJsonValue> SaisieUnique::Envoi::creer(CreationsEnSuspens::Poste poste,
                                                   CreationsEnSuspens::SiAutreCorps siAutre) {
    // A form that forgot to name its record is seen at once, and sends nothing.
    if (m_portee.isEmpty())
        throw std::logic_error("A creation sent to the back end names its form and record");
    // Nothing in this class fills the key: m_cle is shared with envoyer(), and cle() gives an
    // empty string until it is set there.
    return CreationsEnSuspens::envoyer(m_compte, m_portee, m_corps, std::move(poste), std::move(siAutre), m_cle);
}

QCoro::Task<QJsonValue> SaisieUnique::Envoi::poster(QString chemin, CreationsEnSuspens::SiAutreCorps siAutre) {
    return creer(CreationsEnSuspens::posterA(std::move(chemin)), std::move(siAutre));
}

QCoro::Task<QJsonValue> SaisieUnique::Envoi::poster(QString chemin) {
    return poster(std::move(chemin), CreationsEnSuspens::SiAutreCorps());
}

QString SaisieUnique::Envoi::cle() const {
    return *m_cle;
}

QString SaisieUnique::Envoi::cleEtape(const QString &etape) const {
    // Needs the key already set: "abc" with the step "photos" gives "abc/photos".
    return *m_cle + u'/' + etape;
}

void SaisieUnique::Envoi::rendre(std::exception_ptr echec) {
    if (SaisieUnique *saisie = m_saisie.data())
        saisie->conclure(m_numero, echec, false);
    m_saisie.clear();
}

void SaisieUnique::Envoi::abandonner() {
    if (SaisieUnique *saisie = m_saisie.data())
        saisie->conclure(m_numero, nullptr, true);
    m_saisie.clear();
}

// ---------------------------------------------------------------- shield

DoubleClickShield &DoubleClickShield::instance() {
    static DoubleClickShield *shield = new DoubleClickShield();
    return *shield;
}

DoubleClickShield::DoubleClickShield() {
    if (QCoreApplication *app = QCoreApplication::instance()) {
        setParent(app);
        app->installEventFilter(this);
    }
}

int DoubleClickShield::fenetreMs() {
    const int interval = qGuiApp ? QGuiApplication::styleHints()->mouseDoubleClickInterval() : 0;
    return interval > 0 ? interval : 400;
}

qreal DoubleClickShield::distanceMax() {
    const int drag = qGuiApp ? QGuiApplication::styleHints()->startDragDistance() : 0;
    return drag > 0 ? drag : 10;
}

void DoubleClickShield::couvrir() {
    // A record made long after its click (a slow answer): the click's
    // second press went to the form, which was still there.
    if (!m_depuisAppui.isValid() || m_depuisAppui.elapsed() > fenetreMs())
        return;
    // With a 400 ms window, a record made 150 ms after the press is covered until 550 ms after it;
    // one made at 600 ms is not covered.
    m_couvert = true;
    m_depuisCouvert.start();
}

bool DoubleClickShield::proche(QObject *window, const QPointF &where) const {
    // m_couvert comes first: once it is true, m_depuisCouvert has been started and can be read.
    return m_couvert && window == m_fenetre && m_depuisCouvert.elapsed() <= fenetreMs() &&
           QLineF(where, m_dernierAppui).length() <= distanceMax();
}

bool DoubleClickShield::eventFilter(QObject *watched, QEvent *event) {
    // Only what reaches a window: its items get the same event after.
    if (!watched->isWindowType())
        return false;
    return m_gestes.filter(watched, event, [this](QObject *window, QPointF where) {
        // A dropped press leaves the reference untouched, so a third quick one is still measured
        // from the press that made the record.
        if (proche(window, where))
            return true;
        // A press let through ends the cover and becomes the reference for the next record.
        m_couvert = false;
        m_fenetre = window;
        m_dernierAppui = where;
        m_depuisAppui.start();
        return false;
    });
}
