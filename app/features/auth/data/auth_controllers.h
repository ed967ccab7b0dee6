#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

#include <functional>

#include <QCoro/QCoroTask>

#include "app_export.h"

// The screens' side of the three ways in. Each runs one attempt at a time,
// shows its failure as a message, and announces success; the screen then
// navigates. Field validation stays with the screens' fields.
class APP_EXPORT AuthControllerBase : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error WRITE setError NOTIFY changed)
  public:
    using QObject::QObject;
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    void setError(const QString &error);

  signals:
    void changed();
    void succeeded();

  public:
    // Ends the running attempt: with a message, or as a success.
    void end(const QString &error);

  protected:
    void run(std::function<QCoro::Task<void>()> attempt, QString (*messageFor)(std::exception_ptr));

  private:
    bool m_busy = false;
    QString m_error;
};

class APP_EXPORT SignInController : public AuthControllerBase {
    Q_OBJECT
    QML_ELEMENT
  public:
    using AuthControllerBase::AuthControllerBase;
    Q_INVOKABLE void submit(const QString &identifier, const QString &password, bool stayConnected);
};

class APP_EXPORT RegisterController : public AuthControllerBase {
    Q_OBJECT
    QML_ELEMENT
  public:
    using AuthControllerBase::AuthControllerBase;
    // fields: email, password, firstName, lastName, phone.
    Q_INVOKABLE void submit(const QVariantMap &fields, const QString &sector, bool termsAccepted);
};

class APP_EXPORT JoinController : public AuthControllerBase {
    Q_OBJECT
    QML_ELEMENT
  public:
    using AuthControllerBase::AuthControllerBase;
    Q_INVOKABLE void submit(const QString &code, const QString &phone);
    // The code field's formatting: capitals, at most 8 characters.
    Q_INVOKABLE static QString formatCode(const QString &text) { return text.toUpper().left(8); }
};
