#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

#include <QCoro/QCoroTask>

#include "app_export.h"

class ProviderContainer;

// A write the device sent later (the offline queue, a register's push to
// finance) and the back end refused for good. It was kept: the user was
// told it would go, so it is shown until the user corrects it, asks for
// another try, or discards it.
struct APP_EXPORT RefusedWrite {
    QString source; // the RefusalSource that keeps it
    QString id;     // its id there
    QString kind;   // "reservation", "finance", "vente_pos"…
    QString label;  // what the user knows it by
    int status = 0;
    QString reason; // the back end's message, in French
    QDateTime refusedAt;
    // What was sent, for the fields a correction may change.
    std::optional<QJsonObject> body;
};

// What a resend came to.
enum class ResendOutcome {
    Sent,         // the back end took it
    Waiting,      // not answered (offline, out of reach): it waits like any other write
    RefusedAgain, // refused again, kept with the new reason
    Gone,         // no longer held (sent or discarded meanwhile)
};

// Where refused writes are kept: the offline queue, and each feature whose
// records the device sends later by itself.
class APP_EXPORT RefusalSource : public QObject {
    Q_OBJECT
  public:
    explicit RefusalSource(QObject *parent = nullptr) : QObject(parent) {}
    // The refused writes of the signed-in account.
    virtual QCoro::Task<QList<RefusedWrite>> refused() = 0;
    // Sent again, `corrected` as its body when given, under a key of its
    // own (the back end keeps its refusal under the first).
    virtual QCoro::Task<ResendOutcome> resend(QString id, std::optional<QJsonObject> corrected) = 0;
    // Never to be sent.
    virtual QCoro::Task<bool> discard(QString id) = 0;

  signals:
    // What it keeps may have changed.
    void changed();
};

// A field of a refused write the user may correct, in its body's top level.
struct APP_EXPORT RefusedField {
    enum class Type { Text, Note, Amount, Count };
    QString key;
    QString label; // French
    Type type = Type::Text;
    // Words by which the back end's reasons name the field without quoting
    // its key ("Réservation introuvable").
    QStringList mentions;

    // Whether `reason` names it: its key quoted (« key ») or a mention.
    bool namedBy(const QString &reason) const;
};

// How a kind of write is shown: its French name, and the fields a
// correction edits. A kind without fields has no sensible editor: it is
// tried again as it is, or discarded.
struct APP_EXPORT RefusedKind {
    QString name;
    QList<RefusedField> fields;
};

// Every refused write of the signed-in account, whichever source keeps it,
// for the pending-sync bar, its screen and the sign-out check. One per
// provider container.
class APP_EXPORT RefusedWrites : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY changed)
  public:
    using SourceMaker = RefusalSource *(*)(ProviderContainer *container);
    // A feature adds its source once, from a static of its code; each
    // container makes its own. Returns true for that static's sake.
    static bool addSource(const QString &name, SourceMaker make);
    // Each feature names its kinds and the fields that may be corrected.
    static bool describe(const QString &kind, const RefusedKind &description);
    static RefusedKind kindOf(const QString &kind);

    explicit RefusedWrites(QObject *container);

    // How many, as last read (0 until read).
    int count() const;
    // Read from every source, in the order they were refused.
    QCoro::Task<QList<RefusedWrite>> all();
    QCoro::Task<ResendOutcome> resend(RefusedWrite write, std::optional<QJsonObject> corrected);
    QCoro::Task<bool> discard(RefusedWrite write);

    // The keys the back end's reason names, as it quotes them ("« libelle »").
    static QStringList namedKeys(const QString &reason);

  signals:
    void changed();

  private:
    void recount(const QString &source);
    QHash<QString, RefusalSource *> m_sources;
    QHash<QString, int> m_counts;
    QHash<QString, quint64> m_reads; // the last read started per source
};
