#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include "app_export.h"

// Loads the record a notification or a push message leads to, for the
// detail pages they open: a reservation ("reservation", a cached read of
// /vovad/reservations/<id>) or a dispute ("litige", /host/disputes/<id>).
// The id goes into the path as one segment, whatever it holds.
class APP_EXPORT LinkedRecordLoader : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY requestChanged)
    Q_PROPERTY(QString recordId READ recordId WRITE setRecordId NOTIFY requestChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap record READ record NOTIFY stateChanged)
    Q_PROPERTY(QVariantList fields READ fields NOTIFY stateChanged)
  public:
    explicit LinkedRecordLoader(QObject *parent = nullptr);

    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    QString recordId() const { return m_id; }
    void setRecordId(const QString &id);
    bool loading() const { return m_loading; }
    bool hasError() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }
    QVariantMap record() const { return m_record; }
    QVariantList fields() const { return fieldsOf(m_record); }

    Q_INVOKABLE void reload();

    // The path a record is read from.
    static QString pathFor(const QString &kind, const QString &id);
    // What a failed read says to the user.
    static QString messageFor(std::exception_ptr error);
    // The record's plain fields as {label, value} rows, the usual ones first.
    static QVariantList fieldsOf(const QVariantMap &record);

  signals:
    void requestChanged();
    void stateChanged();

  private:
    QCoro::Task<void> load(quint64 generation);
    QString m_kind;
    QString m_id;
    bool m_loading = false;
    QString m_error;
    QVariantMap m_record;
    quint64 m_generation = 0;
    bool m_scheduled = false;
};
