#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "refused_writes.h"

class ProviderContainer;

// The screen of the writes the back end refused: each with what it is, the
// back end's reason and when, and what the user can do with it: correct the
// fields it names and send it again, try again as it is, or discard it
// (the screen asks first). One action at a time.
class APP_EXPORT RefusedWritesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Each {label, kindName, status, reason, when, editable}.
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // The last read's failure, "" when it read.
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // An action under way (resend, discard).
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
  public:
    explicit RefusedWritesModel(QObject *parent = nullptr);

    QVariantList items() const;
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    bool busy() const { return m_busy; }

    Q_INVOKABLE void reload();
    // Tries it again as it was sent.
    Q_INVOKABLE void retry(int index);
    Q_INVOKABLE void discard(int index);

    // The editor of a write: its fields as texts to edit, those the back
    // end's reason names first and marked: each {key, label, value, named,
    // multiline, numeric}. Empty for a kind without an editor.
    Q_INVOKABLE QVariantList fieldsOf(int index) const;
    // Checks the edited texts ({key: text}) and, when all read, sends the
    // write again with them. Answers the problems by key (French, to show
    // under each field); empty when it was sent.
    Q_INVOKABLE QVariantMap correct(int index, const QVariantMap &values);

    // The body `values` make of `body` for `kind`: texts trimmed, an
    // emptied field left out, figures read as typed the French way.
    // `problems` gets what does not read, by key.
    static QJsonObject corrected(const QString &kind, const QJsonObject &body, const QVariantMap &values,
                                 QVariantMap *problems);
    static QVariantList fieldsFor(const RefusedWrite &write);
    // The French sentence for what a resend came to.
    static QString outcomeText(ResendOutcome outcome, const QString &reason);

    // The same actions, awaited (tests).
    QCoro::Task<void> load();
    QCoro::Task<ResendOutcome> resendAt(int index, std::optional<QJsonObject> body);
    QCoro::Task<bool> discardAt(int index);

  signals:
    void changed();
    // What an action came to, for the snack bar; `tone` "success",
    // "warning" or "error".
    void done(const QString &text, const QString &tone);

  private:
    RefusedWrites *refusals() const;

    QPointer<ProviderContainer> m_container;
    QList<RefusedWrite> m_writes;
    bool m_loading = false;
    bool m_busy = false;
    QString m_error;
    quint64 m_reads = 0;
};
