/*
 * Answers secret-store and connectivity calls from memory and sets up the shell around them. Each
 * install registers a new fake under its plug-in name and returns it, so a test can change its
 * fields between calls. Requests come in through handle and end in finish or fail on the reply,
 * except in the mode that never answers.
 */
#include "fake_plugins.h"

#include "core/api/token_storage.h"
#include "core/platform/plugin_registry.h"
#include "core/providers/provider_container.h"
#include "core/shell.h"
#include "fake_preferences.h"

namespace {
void finish(QObject *reply, const QVariant &value) {
    QMetaObject::invokeMethod(reply, "finish", Q_ARG(QVariant, value));
}
void fail(QObject *reply, const QString &code, const QString &message) {
    QMetaObject::invokeMethod(reply, "fail", Q_ARG(QString, code), Q_ARG(QString, message));
}
} // namespace

FakeSecureStorage *FakeSecureStorage::install(Mode mode) {
    auto *fake = new FakeSecureStorage;
    fake->mode = mode;
    PluginRegistry::instance().registerPlugin(QStringLiteral("secure_storage"), fake);
    return fake;
}

void FakeSecureStorage::handle(const QString &method, const QVariantMap &args, QObject *reply) {
    // Counted before the mode is looked at, so failed and unanswered calls are included.
    ++calls;
    const QString key = args.value(QStringLiteral("key")).toString();
    switch (mode) {
    case Mode::NoBackend:
        return fail(reply, QStringLiteral("no_backend"), QStringLiteral("Aucun coffre"));
    case Mode::Failing:
        return fail(reply, QStringLiteral("storage_error"), QStringLiteral("Coffre en panne"));
    case Mode::Never:
        return; // a store that never answers
    case Mode::Normal:
        break;
    }
    // A missing key still finishes, with an invalid QVariant, which differs from a stored empty
    // string.
    if (method == QLatin1String("read"))
        return finish(reply, values.contains(key) ? QVariant(values.value(key)) : QVariant());
    if (method == QLatin1String("write")) {
        // remove is true only if the key was in the set, so testing and disarming are one step:
        // the first write fails and stores nothing, the next succeeds.
        if (failOnce.remove(key))
            return fail(reply, QStringLiteral("storage_error"), QStringLiteral("Coffre en panne"));
        values.insert(key, args.value(QStringLiteral("value")).toString());
        return finish(reply, true);
    }
    if (method == QLatin1String("delete")) {
        values.remove(key);
        return finish(reply, true);
    }
    fail(reply, QStringLiteral("not_implemented"), method);
}

FakeConnectivity *FakeConnectivity::install(QStringList types) {
    auto *fake = new FakeConnectivity;
    fake->types = std::move(types);
    PluginRegistry::instance().registerPlugin(QStringLiteral("connectivity"), fake);
    return fake;
}

void FakeConnectivity::handle(const QString &method, const QVariantMap &, QObject *reply) {
    if (method == QLatin1String("check"))
        return finish(reply, types);
    fail(reply, QStringLiteral("not_implemented"), method);
}

void FakeConnectivity::setTypes(const QStringList &newTypes) {
    types = newTypes;
    // Sent after types is replaced, so a listener that checks again reads the new list.
    emit event(QStringLiteral("changed"), types);
}

std::unique_ptr<ProviderContainer> installTestShell() {
    FakePreferences::install();
    FakeSecureStorage::install();
    FakeConnectivity::install();
    auto container = std::make_unique<ProviderContainer>();
    // Only a raw pointer is handed over here; the caller owns the container and must keep it while
    // the shell is in use.
    ProviderContainer::setCurrent(container.get());
    installShellServices(container.get());
    return container;
}
