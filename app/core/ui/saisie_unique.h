#pragma once

#include <QElapsedTimer>
#include <QJsonValue>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <exception>
#include <optional>

#include <memory>

#include <QCoro/QCoroTask>

#include "core/app_export.h"
#include "core/edition/creations_en_suspens.h"
#include "core/ui/press_sequences.h"

// One opening of a form that makes a record (a sheet opened, a page
// pushed): it makes one record at most, whatever the clicks.
//
// A click takes the opening (prendre) before anything is sent or stored:
// refused while a creation of it runs, and once one succeeded, until the
// form is opened again (ouvrir). A second click of a double click, or one on
// the form sliding away after its success, so does nothing.
//
// A creation sent to the back end names its form and record (its portée,
// "badge/<reservation id>") and goes through CreationsEnSuspens: under the
// key kept for a creation of that portée whose answer never came, from this
// opening, from the form opened again or after a restart, so the back end
// answers with what it made instead of making a second; a body changed
// since settles that creation first (see CreationsEnSuspens).
class APP_EXPORT SaisieUnique : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // A creation of this opening is running.
    Q_PROPERTY(bool enCours READ enCours NOTIFY changed)
    // This opening made its record.
    Q_PROPERTY(bool faite READ faite NOTIFY changed)
    // Neither: a click may make the record.
    Q_PROPERTY(bool libre READ libre NOTIFY changed)
  public:
    explicit SaisieUnique(QObject *parent = nullptr);

    bool enCours() const { return m_enCours; }
    bool faite() const { return m_faite; }
    bool libre() const { return !m_enCours && !m_faite; }

    // A new opening: nothing made yet. The outcome of a creation still
    // running from the opening before is no longer this one's.
    Q_INVOKABLE void ouvrir();

    // One creation of an opening, from its click to its outcome.
    class APP_EXPORT Envoi {
      public:
        // Sends the creation's body through `poste` under its key (see
        // CreationsEnSuspens::envoyer): the record as the back end gave it.
        QCoro::Task<QJsonValue> creer(CreationsEnSuspens::Poste poste, CreationsEnSuspens::SiAutreCorps siAutre);
        // The same as a plain JSON POST to `chemin`.
        QCoro::Task<QJsonValue> poster(QString chemin, CreationsEnSuspens::SiAutreCorps siAutre);
        QCoro::Task<QJsonValue> poster(QString chemin);
        // The Idempotency-Key of the creation, once sent.
        QString cle() const;
        // The key of a further step of the same creation (its photos, its
        // publication): the same for the same step when the creation goes
        // again.
        QString cleEtape(const QString &etape) const;
        // The outcome: none for a success. Once only; nothing when the
        // form was opened again (or went) meanwhile.
        void rendre(std::exception_ptr echec = nullptr);
        // The same with the outcome known to be nothing made (a check that
        // failed before anything was sent).
        void abandonner();

      private:
        friend class SaisieUnique;
        QPointer<SaisieUnique> m_saisie;
        quint64 m_numero = 0;
        // The account whose space keeps the key, the portée and the body.
        QString m_compte;
        QString m_portee;
        QJsonValue m_corps;
        std::shared_ptr<QString> m_cle = std::make_shared<QString>();
    };

    // Takes the opening for a record kept on the device. Nothing while a
    // creation runs or once one succeeded.
    std::optional<Envoi> prendre();
    // Takes the opening for a creation of `corps` (what goes to the back
    // end) for the form and record `portee`.
    std::optional<Envoi> prendre(const QString &portee, const QJsonValue &corps);
    // For a form whose creation is over at once (a record kept on the
    // device): takes the opening and, when it could, counts it made. False
    // when it could not: nothing is to be made.
    Q_INVOKABLE bool prendreEtFaire();

    // For the null pointer a form may pass: a creation without an opening
    // is refused, so that a form that forgot it is seen at once.
    static std::optional<Envoi> prendre(SaisieUnique *saisie);
    static std::optional<Envoi> prendre(SaisieUnique *saisie, const QString &portee, const QJsonValue &corps);

  signals:
    void changed();

  private:
    void conclure(quint64 numero, std::exception_ptr echec, bool rienFait);

    // Counts the openings and the creations taken: an outcome names the
    // creation it ends, and only the last one taken counts.
    quint64 m_numero = 1;
    bool m_enCours = false;
    bool m_faite = false;
};

// The second press of a double click whose first made a record: the form
// it was aimed at is gone (closed at once, or sliding away) and the press
// would land on what was under it, a register's card that opens its till.
// Presses near the first one's place, soon after the record was made, are
// dropped, with the rest of their gesture (PressSequences); a press
// elsewhere goes through.
class APP_EXPORT DoubleClickShield : public QObject {
    Q_OBJECT
  public:
    static DoubleClickShield &instance();

    // The record of the last press was made: drop the presses of the same
    // double click.
    void couvrir();

    // How long after the record the presses near it are dropped: the
    // platform's double-click time, counted from the record rather than
    // from the first press, so that a second press the window handled late
    // is still seen as what it was.
    static int fenetreMs();
    // How far from the first press a second one still belongs to it.
    static qreal distanceMax();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    DoubleClickShield();
    bool proche(QObject *window, const QPointF &where) const;

    QPointer<QObject> m_fenetre;
    QPointF m_dernierAppui;
    QElapsedTimer m_depuisAppui;
    QElapsedTimer m_depuisCouvert;
    bool m_couvert = false;
    // The presses dropped, with their moves and releases.
    PressSequences m_gestes;
};
