/*
 * Loads values asynchronously and keeps each in an entry shared by all who ask for the same
 * definition and argument. obtain creates an entry and starts it; run awaits the loader and hands
 * the outcome to succeed or failFor, which wake the waiters and reload the dependents once the
 * load has ended for good. Each load carries a generation number, and a result whose number is no
 * longer the entry's is dropped. Watch counts and dependents decide whether an auto-dispose entry
 * may be released.
 */
#include "provider_container.h"

#include <QCoro/QCoroSignal>
#include <QTimer>

#include "core/api/api_exception.h"
#include "core/session/session_stamp.h"

namespace {
// A static inside the function is built on first use, so definitions that are global constants in
// other source files can register whatever the order of static initialisation.
QHash<QString, const ProviderDef *> &definitions() {
    static QHash<QString, const ProviderDef *> defs;
    return defs;
}

QString describe(std::exception_ptr error) {
    return failureText(error, QStringLiteral("Erreur inconnue"));
}

ProviderContainer *g_current = nullptr;
} // namespace

// ---- ProviderDef --------------------------------------------------------

ProviderDef::ProviderDef(QString name_, Loader load_, bool autoDispose_)
    : name(std::move(name_)), load(std::move(load_)), autoDispose(autoDispose_) {
    // The map and the entries keep the definition's address, so it must outlive them. A second
    // definition with the same name replaces the first here.
    definitions().insert(name, this);
}

const ProviderDef *ProviderDef::byName(const QString &name) {
    return definitions().value(name);
}

// ---- ProviderRef --------------------------------------------------------

ProviderRef::ProviderRef(ProviderContainer *container, ProviderEntry *entry)
    : m_container(container), m_entry(entry) {}

QVariant ProviderRef::arg() const {
    return m_entry ? m_entry->arg() : QVariant();
}

// Connections made by listen hang on this object and end when the next start replaces it.
QObject *ProviderRef::loadContext() const {
    return m_entry ? m_entry->m_loadContext : m_container.data();
}

void ProviderRef::invalidateSelf() const {
    if (m_container && m_entry)
        m_container->reload(m_entry);
}

QCoro::Task<QVariant> ProviderRef::watch(const ProviderDef &def, QVariant arg) {
    if (!m_container || !m_entry)
        throw DependencyError("provider released while loading");
    ProviderEntry *dependency = m_container->obtain(def, arg);
    // Recorded before the wait: having a dependent keeps the dependency from being released
    // meanwhile.
    m_container->addDependency(m_entry, dependency);
    QPointer<ProviderEntry> guard(dependency);
    // An entry that has already settled may not emit settled again, so the wait is only for one
    // still loading.
    if (dependency->loading())
        co_await qCoro(dependency, &ProviderEntry::settled);
    if (!guard)
        throw DependencyError("dependency released");
    if (dependency->hasError())
        throw DependencyError(dependency->error().toStdString());
    co_return dependency->value();
}

// ---- ProviderEntry ------------------------------------------------------

ProviderEntry::ProviderEntry(ProviderContainer *container, const ProviderDef *def, QVariant arg)
    : QObject(container), m_container(container), m_def(def), m_arg(std::move(arg)) {}

// With the default scheduler, a retry timer still pending on the old context is cancelled too.
void ProviderEntry::resetLoadContext() {
    // Connections made by the previous load (listen) die with their context.
    delete m_loadContext;
    m_loadContext = new QObject(this);
}

// The old dependencies go because the loader declares them afresh through watch. The value is left
// in place for screens to show meanwhile, and the raised generation makes a load still running
// stale.
void ProviderEntry::start() {
    resetLoadContext();
    m_container->dropDependencies(this);
    m_loading = true;
    emit changed();
    run(++m_generation);
}

QCoro::Task<void> ProviderEntry::run(quint64 generation) {
    QPointer<ProviderEntry> self(this);
    ProviderRef ref(m_container, this);
    // Taken before the loader runs, so that the check afterwards notices a session that ended
    // during the wait.
    const SessionStamp stamp = SessionStamp::now();
    std::exception_ptr error;
    bool retryable = true;
    QVariant result;
    try {
        result = co_await m_def->load(ref);
    } catch (const AccountChangedError &) {
        // Nothing was sent: nobody is signed in, or the session changed.
        error = std::current_exception();
        retryable = false;
    } catch (const SessionEndedError &) {
        error = std::current_exception();
        retryable = false;
    } catch (const ProgrammingError &) {
        error = std::current_exception();
        retryable = false;
    } catch (const DependencyError &) {
        error = std::current_exception();
        retryable = false;
    } catch (const FormatError &) {
        // An answer of the wrong shape comes back the same on every try.
        error = std::current_exception();
        retryable = false;
    } catch (...) {
        // Other failures stay retryable.
        error = std::current_exception();
    }
    // A newer load (after an invalidation) or a release wins over this one.
    if (!self || generation != m_generation)
        co_return;
    // Begun in a session that has ended: what it brought is that session's
    // and is never shown. The entry loads again for the one running now.
    if (!stamp.isCurrent()) {
        // Tested before the error, so a failure from an ended session is discarded as well.
        m_container->reload(this);
        co_return;
    }
    if (error)
        failFor(error, retryable);
    else
        succeed(result);
}

// The fields are set before the signals, since slots and resumed coroutines read them at once.
void ProviderEntry::succeed(const QVariant &value) {
    m_value = value;
    m_hasValue = true;
    m_error = nullptr;
    m_errorText.clear();
    m_loading = false;
    m_retries = 0;
    emit changed();
    emit settled();
    m_container->notifyDependents(this);
}

// With kMaxRetries at 10, the first load and ten retries may fail; the eleventh failure is kept as
// the error. The waits add up to 38.2 s: 200, 400, 800, 1600 and 3200 ms, then five of 6400 ms.
void ProviderEntry::failFor(std::exception_ptr error, bool retryable) {
    if (retryable && m_retries < ProviderContainer::kMaxRetries) {
        // Watchers keep seeing "loading" while a retry is pending.
        const auto delay = ProviderContainer::retryDelay(m_retries++);
        const quint64 generation = m_generation;
        QPointer<ProviderEntry> self(this);
        // A reload in the meantime raises the generation and turns this retry into a no-op. It
        // calls run rather than reload, which would set the retry count back to 0.
        m_container->m_scheduleRetry(delay, m_loadContext, [self, generation] {
            if (self && self->m_generation == generation)
                self->run(++self->m_generation);
        });
        return;
    }
    m_error = error;
    m_errorText = describe(error);
    // Unlike a reload in progress, a final failure removes the last value.
    m_hasValue = false;
    m_value.clear();
    m_loading = false;
    emit changed();
    emit settled();
    m_container->notifyDependents(this);
}

// ---- ProviderWatch ------------------------------------------------------

ProviderWatch::ProviderWatch(ProviderContainer *container, ProviderEntry *entry, QObject *parent)
    : QObject(parent), m_container(container), m_entry(entry) {
    // Balanced by unwatch in the destructor.
    ++entry->m_watchers;
}

ProviderWatch::~ProviderWatch() {
    if (m_container && m_entry)
        m_container->unwatch(m_entry);
}

// ---- ProviderContainer --------------------------------------------------

ProviderContainer::ProviderContainer(QObject *parent) : QObject(parent) {
    m_scheduleRetry = [](std::chrono::milliseconds delay, QObject *context, std::function<void()> fn) {
        QTimer::singleShot(delay, context, std::move(fn));
    };
}

ProviderContainer::~ProviderContainer() {
    // Another container made current since then is left in place.
    if (g_current == this)
        g_current = nullptr;
}

ProviderContainer *ProviderContainer::current() {
    return g_current;
}
void ProviderContainer::setCurrent(ProviderContainer *container) {
    g_current = container;
}

std::chrono::milliseconds ProviderContainer::retryDelay(int retry) {
    // Retry 3 waits 200 << 3 = 1600 ms; from retry 5 on the shift stays at 5, giving 6400 ms.
    const qint64 ms = qint64(200) << std::min(retry, 5);
    return std::chrono::milliseconds(std::min<qint64>(ms, 6400));
}

// Arguments are told apart by their text: for a definition named "user", the number 42 and the
// string "42" both give "user(42)", and no argument gives "user".
QString ProviderContainer::keyOf(const ProviderDef &def, const QVariant &arg) {
    return arg.isValid() ? def.name + QLatin1Char('(') + arg.toString() + QLatin1Char(')') : def.name;
}

ProviderEntry *ProviderContainer::existing(const ProviderDef &def, const QVariant &arg) const {
    return m_entries.value(keyOf(def, arg));
}

ProviderEntry *ProviderContainer::obtain(const ProviderDef &def, const QVariant &arg) {
    const QString key = keyOf(def, arg);
    if (ProviderEntry *entry = m_entries.value(key))
        return entry;
    auto *entry = new ProviderEntry(this, &def, arg);
    // Inserted before start, because the loader begins running inside it and a request for the
    // same key must find this entry.
    m_entries.insert(key, entry);
    entry->start();
    return entry;
}

ProviderWatch *ProviderContainer::watch(const ProviderDef &def, QVariant arg, QObject *owner) {
    return new ProviderWatch(this, obtain(def, arg), owner);
}

QCoro::Task<QVariant> ProviderContainer::read(const ProviderDef &def, QVariant arg) {
    ProviderEntry *entry = obtain(def, arg);
    // Hold the entry while we wait so an auto-dispose entry is not freed.
    std::unique_ptr<ProviderWatch> hold(new ProviderWatch(this, entry, nullptr));
    // loading stays true between retries, so this can wait through all of them.
    if (entry->loading())
        co_await qCoro(entry, &ProviderEntry::settled);
    // Rethrows the loader's own exception, so the caller can catch it by type.
    if (entry->hasError())
        std::rethrow_exception(entry->exception());
    co_return entry->value();
}

// A reload gets the full number of retries again.
void ProviderContainer::reload(ProviderEntry *entry) {
    entry->m_retries = 0;
    entry->start();
}

void ProviderContainer::invalidate(const ProviderDef &def, const QVariant &arg) {
    ProviderEntry *entry = existing(def, arg);
    if (!entry)
        return;
    // Nobody needs this entry now, so it is released instead of loaded; the next obtain creates it
    // anew.
    if (entry->m_watchers == 0 && entry->m_dependents.isEmpty() && def.autoDispose)
        releaseIfUnused(entry);
    else
        reload(entry);
}

void ProviderContainer::invalidateFamily(const ProviderDef &def) {
    // Works on a copy, as invalidate may remove entries from m_entries during the loop.
    const auto entries = m_entries.values();
    for (ProviderEntry *entry : entries)
        if (&entry->def() == &def)
            invalidate(def, entry->arg());
}

// Both sets change together: one lets an entry detach itself, the other holds the dependency and
// tells whom to reload.
void ProviderContainer::addDependency(ProviderEntry *dependent, ProviderEntry *dependency) {
    dependent->m_dependencies.insert(dependency);
    dependency->m_dependents.insert(dependent);
}

void ProviderContainer::dropDependencies(ProviderEntry *entry) {
    const auto dependencies = entry->m_dependencies;
    entry->m_dependencies.clear();
    for (ProviderEntry *dependency : dependencies) {
        dependency->m_dependents.remove(entry);
        // The release check waits for the next turn of the loop, so a reload that watches the same
        // dependency again at once keeps it.
        QTimer::singleShot(0, this, [this, guard = QPointer<ProviderEntry>(dependency)] {
            if (guard)
                releaseIfUnused(guard);
        });
    }
}

void ProviderContainer::notifyDependents(ProviderEntry *entry) {
    // Copied because each reload takes the dependent out of this set, and its loader may put it
    // back.
    const auto dependents = entry->m_dependents;
    for (ProviderEntry *dependent : dependents)
        reload(dependent);
}

void ProviderContainer::unwatch(ProviderEntry *entry) {
    --entry->m_watchers;
    // Released on the next turn of the loop, so a screen that rebuilds and
    // watches again at once keeps its entry.
    QTimer::singleShot(0, this, [this, guard = QPointer<ProviderEntry>(entry)] {
        if (guard)
            releaseIfUnused(guard);
    });
}

void ProviderContainer::releaseIfUnused(ProviderEntry *entry) {
    if (!entry->def().autoDispose || entry->m_watchers > 0 || !entry->m_dependents.isEmpty())
        return;
    // Out of the map first, so a later obtain makes a new entry rather than finding one about to
    // be deleted.
    m_entries.remove(keyOf(entry->def(), entry->arg()));
    ++entry->m_generation; // a load still running is now stale
    dropDependencies(entry);
    // Deletion is deferred, so callers further up the stack can still use their pointer.
    entry->deleteLater();
}
