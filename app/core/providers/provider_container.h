#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <chrono>
#include <exception>
#include <functional>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

#include <QCoro/QCoroTask>

#include "app_export.h"

class ProviderContainer;
class ProviderEntry;
class ProviderRef;

// A fault in the program itself (a value of the wrong type and the like):
// loading again cannot help, so it is never retried.
class APP_EXPORT ProgrammingError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

// A provider this one depends on ended in error; that provider retries on
// its own, so the dependent does not.
class APP_EXPORT DependencyError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The definition of an asynchronous provider (or of a family of them: the
// argument picks the member). Definitions are global constants; the
// container creates an entry for a (definition, argument) pair on first read.
struct APP_EXPORT ProviderDef {
    using Loader = std::function<QCoro::Task<QVariant>(ProviderRef &)>;
    ProviderDef(QString name, Loader load, bool autoDispose = true);
    QString name;
    Loader load;
    // Released when nothing watches it any more (read again on next watch).
    bool autoDispose = true;

    static const ProviderDef *byName(const QString &name);
};

// What a loader sees: its argument, and the means to depend on others.
class APP_EXPORT ProviderRef {
  public:
    ProviderRef(ProviderContainer *container, ProviderEntry *entry);
    QVariant arg() const;
    ProviderContainer *container() const { return m_container; }

    // Awaits another provider's value and reloads this one whenever that
    // one changes. Throws DependencyError when it ends in error.
    QCoro::Task<QVariant> watch(const ProviderDef &def, QVariant arg = {});

    // Reloads this provider whenever `sender` emits `signal` (a state
    // holder's change signal, for instance).
    template <typename Sender, typename Signal> void listen(Sender *sender, Signal signal);

  private:
    QObject *loadContext() const;
    void invalidateSelf() const;
    QPointer<ProviderContainer> m_container;
    QPointer<ProviderEntry> m_entry;
};

// One live provider: its state is what screens watch. After an
// invalidation the last value stays visible until the new one arrives.
class APP_EXPORT ProviderEntry : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasValue READ hasValue NOTIFY changed)
    Q_PROPERTY(QVariant value READ value NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
  public:
    bool loading() const { return m_loading; }
    bool hasValue() const { return m_hasValue; }
    QVariant value() const { return m_value; }
    bool hasError() const { return bool(m_error); }
    QString error() const { return m_errorText; }
    std::exception_ptr exception() const { return m_error; }
    QVariant arg() const { return m_arg; }
    const ProviderDef &def() const { return *m_def; }
    int retryCount() const { return m_retries; }

  signals:
    void changed();
    // Emitted when a load ends, with a value or with an error for good.
    void settled();

  private:
    friend class ProviderContainer;
    friend class ProviderRef;
    friend class ProviderWatch;
    ProviderEntry(ProviderContainer *container, const ProviderDef *def, QVariant arg);
    void start();
    QCoro::Task<void> run(quint64 generation);
    void succeed(const QVariant &value);
    void failFor(std::exception_ptr error, bool retryable);
    void resetLoadContext();

    ProviderContainer *m_container;
    const ProviderDef *m_def;
    QVariant m_arg;
    bool m_loading = true;
    bool m_hasValue = false;
    QVariant m_value;
    std::exception_ptr m_error;
    QString m_errorText;
    quint64 m_generation = 0;
    int m_retries = 0;
    int m_watchers = 0;
    QSet<ProviderEntry *> m_dependents;
    QSet<ProviderEntry *> m_dependencies;
    QObject *m_loadContext = nullptr;
};

// A screen's (or a service's) interest in one provider: while it lives the
// entry is kept; when the last watch goes, an auto-dispose entry is freed.
class APP_EXPORT ProviderWatch : public QObject {
    Q_OBJECT
  public:
    ProviderWatch(ProviderContainer *container, ProviderEntry *entry, QObject *parent);
    ~ProviderWatch() override;
    ProviderEntry *entry() const { return m_entry; }

  private:
    QPointer<ProviderContainer> m_container;
    QPointer<ProviderEntry> m_entry;
};

class APP_EXPORT ProviderContainer : public QObject {
    Q_OBJECT
  public:
    explicit ProviderContainer(QObject *parent = nullptr);
    ~ProviderContainer() override;

    // The container of the running application (set by start-up).
    static ProviderContainer *current();
    static void setCurrent(ProviderContainer *container);

    // Creates the entry on first read and keeps it while the watch lives.
    ProviderWatch *watch(const ProviderDef &def, QVariant arg = {}, QObject *owner = nullptr);
    // Awaits the value once, without keeping the entry.
    QCoro::Task<QVariant> read(const ProviderDef &def, QVariant arg = {});
    ProviderEntry *existing(const ProviderDef &def, const QVariant &arg = {}) const;

    void invalidate(const ProviderDef &def, const QVariant &arg = {});
    void invalidateFamily(const ProviderDef &def);

    // State holders ("notifiers"): one per container and type, created on
    // first read, living as long as the container.
    template <typename T> T *notifier() {
        auto it = m_notifiers.find(std::type_index(typeid(T)));
        if (it != m_notifiers.end())
            return static_cast<T *>(it->second);
        auto *created = new T(this);
        m_notifiers.emplace(std::type_index(typeid(T)), created);
        return created;
    }

    // Failed loads are tried again up to kMaxRetries times; retry n (from 0)
    // waits 200 ms × 2ⁿ, at most 6.4 s. A ProgrammingError, a DependencyError
    // and an answer of the wrong shape (FormatError) fail at once.
    static constexpr int kMaxRetries = 10;
    static std::chrono::milliseconds retryDelay(int retry);
    using RetryScheduler =
        std::function<void(std::chrono::milliseconds, QObject *context, std::function<void()>)>;
    void setRetryScheduler(RetryScheduler scheduler) { m_scheduleRetry = std::move(scheduler); }

    int entryCount() const { return int(m_entries.size()); }

  private:
    friend class ProviderEntry;
    friend class ProviderRef;
    friend class ProviderWatch;
    static QString keyOf(const ProviderDef &def, const QVariant &arg);
    ProviderEntry *obtain(const ProviderDef &def, const QVariant &arg);
    void reload(ProviderEntry *entry);
    void addDependency(ProviderEntry *dependent, ProviderEntry *dependency);
    void dropDependencies(ProviderEntry *entry);
    void unwatch(ProviderEntry *entry);
    void releaseIfUnused(ProviderEntry *entry);
    void notifyDependents(ProviderEntry *entry);

    QHash<QString, ProviderEntry *> m_entries;
    std::unordered_map<std::type_index, QObject *> m_notifiers;
    RetryScheduler m_scheduleRetry;
};

template <typename Sender, typename Signal> void ProviderRef::listen(Sender *sender, Signal signal) {
    QObject::connect(sender, signal, loadContext(), [this_ = *this] { this_.invalidateSelf(); });
}
