#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantMap>

#include "app_export.h"
#include "core/ui/saisie_unique.h"

// How the new-link form answers the list screen that opened it, and that
// one alone: each list opens the form with a request of its own, so a list
// further down the stack hears nothing. The form answers once, as it goes.
class APP_EXPORT BookingLinkFormRequest : public QObject {
    Q_OBJECT
    QML_ELEMENT
  public:
    explicit BookingLinkFormRequest(QObject *parent = nullptr) : QObject(parent) {}
    void answer(bool created, const QVariantMap &record);

  signals:
    // Every exit, with a link made or without one.
    void closed();
    // A link was made: `record` is the back end's answer as it came, with
    // or without an "id".
    void linkCreated(const QVariantMap &record);
};

// The state of the new-link form: the chosen space and its deposit rule,
// the deposit switch, the running creation and its inline failure. The
// form's texts stay in the QML fields and come in with `submit`.
class APP_EXPORT BookingLinkForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString espaceId READ espaceId NOTIFY changed)
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY changed)
    Q_PROPERTY(bool depositAsked READ depositAsked WRITE setDepositAsked NOTIFY changed)
    // The space makes a deposit mandatory: the deposit switch is locked on.
    Q_PROPERTY(bool mandatory READ mandatory NOTIFY changed)
    // A deposit is asked or required: its block must show, whatever the
    // module flags say, or a link would carry a deposit nobody sees.
    Q_PROPERTY(bool depositInPlay READ depositInPlay NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // Why the deposit typed does not do, under its field ("" when it does).
    Q_PROPERTY(QString montantErreur READ montantErreur NOTIFY changed)
    Q_PROPERTY(QDateTime expiry READ expiry NOTIFY changed)
    Q_PROPERTY(bool hasExpiry READ hasExpiry NOTIFY changed)
    Q_PROPERTY(QString expiryLabel READ expiryLabel NOTIFY changed)
    // Who hears of the outcome when the form goes (none: nobody).
    Q_PROPERTY(BookingLinkFormRequest *request READ request WRITE setRequest NOTIFY requestChanged)
  public:
    explicit BookingLinkForm(QObject *parent = nullptr) : QObject(parent) {}
    ~BookingLinkForm() override;
    BookingLinkFormRequest *request() const { return m_request; }
    void setRequest(BookingLinkFormRequest *request);
    QString espaceId() const { return m_espaceId; }
    QString mode() const { return m_mode; }
    void setMode(const QString &mode);
    bool depositAsked() const { return m_depositAsked; }
    void setDepositAsked(bool asked);
    bool mandatory() const { return m_mandatory; }
    bool depositInPlay() const { return m_mandatory || m_depositAsked; }
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    QString montantErreur() const { return m_montantErreur; }
    QDateTime expiry() const { return m_expiry.isValid() ? m_expiry.startOfDay() : QDateTime(); }
    bool hasExpiry() const { return m_expiry.isValid(); }
    QString expiryLabel() const;

    // A picked day (a QML date); an invalid one clears the expiry.
    Q_INVOKABLE void setExpiry(const QDateTime &day);
    Q_INVOKABLE void clearExpiry();
    // Reads the chosen space's deposit rule; an answer for a space chosen
    // before is dropped, and a failed read leaves the rule off. Choosing
    // one takes away "Choisissez un espace.".
    Q_INVOKABLE void chooseEspace(const QString &id);
    // Where the chosen space stands in the spaces listed ({id, nom}), -1
    // for none: the drop-down shows what the form will send, and nothing
    // else. A space the list no longer holds is chosen no more.
    Q_INVOKABLE int espaceIndexIn(const QVariantList &espaces);
    // The deposit typed since its amount was refused: the message goes as
    // soon as the amount does.
    Q_INVOKABLE void montantEdited(const QString &text);
    // Writes the space's rule at once; the switches stay where the user put
    // them even when the write fails.
    Q_INVOKABLE void setMandatoryForEspace(bool mandatory);
    // {nom, tel, montant}: checks, then creates the link.
    Q_INVOKABLE void submit(const QVariantMap &fields);

    void applyEspaceRule(const QString &id, bool mandatory);
    void finishCreation(const QVariantMap &record, const QString &failure);

  signals:
    void changed();
    void requestChanged();
    // The link exists: the form closes with it.
    void created(const QVariantMap &record);
    // A failure shown as "Erreur : <text>".
    void failed(const QString &text);

  private:
    void setError(const QString &error);
    QString m_espaceId;
    QString m_mode = QStringLiteral("REUSABLE");
    bool m_depositAsked = false;
    bool m_mandatory = false;
    bool m_busy = false;
    // One link per form, sent under its Idempotency-Key.
    SaisieUnique m_saisie{this};
    QString m_error;
    QString m_montantErreur;
    QDate m_expiry;
    QPointer<BookingLinkFormRequest> m_request;
    bool m_created = false;
    QVariantMap m_createdRecord;
};
