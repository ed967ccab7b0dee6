#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

#include "app_export.h"
#include "core/ui/saisie_unique.h"

// How a reservation page (the form, a detail) answers the screen that
// opened it, and that one alone: each opener passes a request of its own.
// The page answers once, as it goes: `created` is true when the form sent or
// queued a reservation.
class APP_EXPORT ReservationPageRequest : public QObject {
    Q_OBJECT
    QML_ELEMENT
  public:
    explicit ReservationPageRequest(QObject *parent = nullptr) : QObject(parent) {}

  signals:
    void closed(bool created);
};

// The state of the new-reservation form: its spaces (read once, uncached),
// the start and end, the checks made when "Créer" is pressed, and the
// creation itself through the offline queue (sent at once when the back
// end can be reached, kept with its Idempotency-Key otherwise).
//
// Fields come in from the QML as one map: "espaceId", "clientNom",
// "clientTelephone", "clientEmail", "typeEvenement", "nomEvenement",
// "nbInvites", "montantTotal", "acompteVerse", "notes".
class APP_EXPORT ReservationForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // [{id, label}] in the back end's order; "?" for a space without a name.
    Q_PROPERTY(QVariantList espaces READ espaces NOTIFY changed)
    Q_PROPERTY(bool loadingEspaces READ loadingEspaces NOTIFY changed)
    // With no space to choose: why, and how to make one ("" otherwise).
    Q_PROPERTY(QString aucunEspace READ aucunEspace NOTIFY changed)
    Q_PROPERTY(QDateTime start READ start NOTIFY changed)
    Q_PROPERTY(QDateTime end READ end NOTIFY changed)
    Q_PROPERTY(QString startLabel READ startLabel NOTIFY changed)
    Q_PROPERTY(QString endLabel READ endLabel NOTIFY changed)
    // The date picker's first and last days (local noon, for QML).
    Q_PROPERTY(QDateTime firstDay READ firstDay CONSTANT)
    Q_PROPERTY(QDateTime lastDay READ lastDay CONSTANT)
    // Field key → message, from the last press of "Créer".
    Q_PROPERTY(QVariantMap fieldErrors READ fieldErrors NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(ReservationPageRequest *request READ request WRITE setRequest NOTIFY changed)
  public:
    explicit ReservationForm(QObject *parent = nullptr);
    ~ReservationForm() override;

    QVariantList espaces() const { return m_espaces; }
    bool loadingEspaces() const { return m_loadingEspaces; }
    QString aucunEspace() const;
    QDateTime start() const { return m_start; }
    QDateTime end() const { return m_end; }
    QString startLabel() const { return labelOf(m_start); }
    QString endLabel() const { return labelOf(m_end); }
    QDateTime firstDay() const;
    QDateTime lastDay() const;
    QVariantMap fieldErrors() const { return m_fieldErrors; }
    QString error() const { return m_error; }
    bool busy() const { return m_busy; }
    ReservationPageRequest *request() const { return m_request; }
    void setRequest(ReservationPageRequest *request);

    Q_INVOKABLE void loadEspaces();
    // The day picked (any time of that local day) and the hour and minute.
    // A start moves an end that is missing or earlier to 8 hours after it.
    Q_INVOKABLE void setStart(const QDateTime &day, int hour, int minute);
    Q_INVOKABLE void setEnd(const QDateTime &day, int hour, int minute);
    // Checks, then sends or queues the creation: once per form, a second
    // click while it goes or once it went sends nothing.
    Q_INVOKABLE void submit(const QVariantMap &fields);

    // The picker's bounds for `now`: yesterday, and 1 January three years on.
    static QDate firstDayFor(const QDateTime &now);
    static QDate lastDayFor(const QDateTime &now);
    // The longest client or event name taken.
    static constexpr int kLongestName = 200;
    // Field key → message for what is missing or refused (empty map: all
    // good): a name past kLongestName, an e-mail that is not one, a deposit
    // above the total.
    static QVariantMap validate(const QVariantMap &fields);
    // The dates' own check: "" when both are set and the end is not before
    // the start.
    static QString datesProblem(const QDateTime &start, const QDateTime &end);
    // The creation body; throws when a number does not read.
    static QJsonObject creationBody(const QVariantMap &fields, const QDateTime &start, const QDateTime &end);

    // `unreadable`: the back end could not be read and nothing was kept.
    void setEspaces(const QVariantList &espaces, bool unreadable = false);
    // `queued`: what to tell of a reservation kept for later, empty when it went.
    void finish(bool sent, const QString &queued, const QString &failure);

  signals:
    void changed();
    // Sent or queued: the form closes.
    void created(bool queued);

  private:
    static QString labelOf(const QDateTime &value);
    QVariantList m_espaces;
    bool m_espacesIllisibles = false;
    bool m_loadingEspaces = true;
    QDateTime m_start;
    QDateTime m_end;
    QVariantMap m_fieldErrors;
    QString m_error;
    bool m_busy = false;
    bool m_created = false;
    SaisieUnique m_saisie{this};
    QPointer<ReservationPageRequest> m_request;
};
