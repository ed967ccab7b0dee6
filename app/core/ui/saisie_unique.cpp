#include "saisie_unique.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineF>
#include <QStyleHints>
#include <QUuid>
#include <QWindow>

#include "core/api/api_exception.h"

SaisieUnique::SaisieUnique(QObject *parent) : QObject(parent) {
    // Made with the form, before its first click: the shield knows where
    // that click pressed.
    DoubleClickShield::instance();
}

void SaisieUnique::ouvrir() {
    ++m_numero;
    m_enCours = false;
    m_faite = false;
    // The key of a creation whose outcome is unknown stays for the same
    // body: the form opened again to send it again is the same request.
    emit changed();
}

std::optional<SaisieUnique::Envoi> SaisieUnique::prendre(const QJsonValue &corps) {
    if (!libre())
        return std::nullopt;
    if (m_cle.isEmpty() || m_corps != corps)
        m_cle = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_corps = corps;
    m_enCours = true;
    ++m_numero;
    emit changed();
    Envoi envoi;
    envoi.m_saisie = this;
    envoi.m_numero = m_numero;
    envoi.m_cle = m_cle;
    return envoi;
}

std::optional<SaisieUnique::Envoi> SaisieUnique::prendre(SaisieUnique *saisie, const QJsonValue &corps) {
    if (!saisie) {
        qWarning("A creation came without its form's opening: nothing made");
        return std::nullopt;
    }
    return saisie->prendre(corps);
}

bool SaisieUnique::prendreEtFaire() {
    std::optional<Envoi> envoi = prendre();
    if (!envoi)
        return false;
    envoi->rendre();
    return true;
}

void SaisieUnique::conclure(quint64 numero, std::exception_ptr echec, bool rienFait) {
    if (numero != m_numero || !m_enCours)
        return;
    m_enCours = false;
    if (!echec && !rienFait) {
        m_faite = true;
        m_corps = QJsonValue();
        DoubleClickShield::instance().couvrir();
    } else if (rienFait || !outcomeUnknown(echec)) {
        // Nothing was made: the back end keeps its refusal under that key,
        // so the next try is a request of its own.
        m_cle.clear();
        m_corps = QJsonValue();
    }
    emit changed();
}

QString SaisieUnique::Envoi::cleEtape(const QString &etape) const {
    return m_cle + u'/' + etape;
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
    m_couvert = true;
    m_depuisCouvert.start();
}

bool DoubleClickShield::proche(QObject *window, const QPointF &where) const {
    return m_couvert && window == m_fenetre && m_depuisCouvert.elapsed() <= fenetreMs() &&
           QLineF(where, m_dernierAppui).length() <= distanceMax();
}

bool DoubleClickShield::eventFilter(QObject *watched, QEvent *event) {
    // Only what reaches a window: its items get the same event after.
    if (!watched->isWindowType())
        return false;
    return m_gestes.filter(watched, event, [this](QObject *window, QPointF where) {
        if (proche(window, where))
            return true;
        m_couvert = false;
        m_fenetre = window;
        m_dernierAppui = where;
        m_depuisAppui.start();
        return false;
    });
}
