#pragma once

#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantMap>
#include <exception>
#include <functional>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/ui/saisie_unique.h"

// The writes of the spaces screens, one at a time per screen part: creating
// a management space, switching a listing online, adding a tariff, an
// equipment item, blocked dates or photos. `busy` disables the part's
// controls; the outcome comes back as a signal (the part may be gone by then,
// and then nothing is shown).
//
// A creation is made once per opening of its form (the page, or the sheet
// or dialog since `ouvrir`): a second click while it runs, or once it
// succeeded, sends nothing. Each of its requests carries an
// Idempotency-Key of that opening, the same when the creation goes again
// after an answer that never came.
class APP_EXPORT EspaceWriter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The last failure as a form shows it inline: the message alone.
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // What a long write is doing now ("Envoi des photos… 2/5").
    Q_PROPERTY(QString progress READ progress NOTIFY changed)
  public:
    explicit EspaceWriter(QObject *parent = nullptr) : QObject(parent) {}
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    QString progress() const { return m_progress; }
    void setProgress(const QString &text);
    // Ends a write whose outcome the caller reports itself.
    void finishWith(const QString &inlineError);
    // The form that creates opened again: it may make its record.
    Q_INVOKABLE void ouvrir() { m_saisie.ouvrir(); }

    // Creation of a management space, then its photos one by one; a
    // failure to create shows inline as the message alone (`error`).
    Q_INVOKABLE void createGestion(const QVariantMap &fields, const QStringList &photoPaths);
    Q_INVOKABLE void setVisibility(const QString &espaceId, bool visible);
    Q_INVOKABLE void addTarif(const QString &espaceId, const QVariantMap &fields);
    Q_INVOKABLE void addEquipement(const QString &espaceId, const QVariantMap &fields);
    // Days as QML dates (local noon); both anchored again in local time.
    Q_INVOKABLE void blockDates(const QString &espaceId, const QDateTime &first, const QDateTime &last,
                                const QString &motif);
    // Uploads the files one after another, each with its own 60 s limit;
    // `progress` follows them, waits the back end asks for included.
    Q_INVOKABLE void uploadPhotos(const QString &espaceId, const QStringList &paths);
    // A marketplace listing: the space with its one formula, then its
    // photos one by one (a failed photo is skipped), then, when publishing,
    // the switch online. Steps must have been checked by the caller.
    Q_INVOKABLE void createAnnonce(const QVariantMap &fields, const QStringList &equipements,
                                   const QStringList &photoPaths, bool publish);

  signals:
    void changed();
    void saved();
    // The raw failure text; the screens show it after "Erreur : ".
    void failed(const QString &text);
    // The photos sent, and what the snack bar says: how many went, and
    // when one was refused (`warning`) how many were sent in all and why
    // the last refused one was, with when to try again if the back end said.
    void photosUploaded(int added, const QString &snack, bool warning);
    // The listing exists: the page closes with this snack bar, a warning
    // when a later step failed (a photo refused included, with how many
    // went), else telling whether it went online. Not sent when the
    // creation itself failed (then `error` says why).
    void annonceCreated(const QString &snack, bool warning, bool published);
    // The management space exists; `photoWarning` says which photos did not
    // go with it (empty when all went).
    void gestionCreated(const QString &photoWarning);

  private:
    void run(std::function<QCoro::Task<void>()> write, std::optional<SaisieUnique::Envoi> creation = {});
    void finish(const QString &failure);
    // The form's creation, its key: nothing while one runs or once made.
    std::optional<SaisieUnique::Envoi> prendre(const QString &portee, const QJsonObject &body);
    bool m_busy = false;
    SaisieUnique m_saisie{this};
    QString m_error;
    QString m_progress;
};

// The system's file dialog for photos: at most `maxCount` paths, in the
// order chosen. A cancelled or failed pick reports nothing.
class APP_EXPORT EspacePhotoPicker : public QObject {
    Q_OBJECT
    QML_ELEMENT
  public:
    explicit EspacePhotoPicker(QObject *parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE void pick(int maxCount);

  signals:
    void picked(const QStringList &paths);
};
