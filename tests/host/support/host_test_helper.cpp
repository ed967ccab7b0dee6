// Child process for the host tests: works on the stores from another process
// so tests can race it, kill it, or run it without a keyring.
//
//   host_test_helper increment <database> <key> <count>  opens the store, prints "ready", waits
//                                                         for a line on stdin, then increments
//                                                         <key> <count> times
//   host_test_helper churn <database> <key>               writes churnValue(1), (2)... forever,
//                                                         printing each sequence once committed
//   host_test_helper secure-read <service> <key>          prints "ok" or the failure code
//   host_test_helper sales <database> <list> <first> <last>  records sales <first>..<last> one
//                                                         row each, printing each id once committed

#include "churn_value.h"
#include "plugin_call.h"
#include "plugins/secure_storage_plugin.h"
#include "plugins/shared_preferences_plugin.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

class Increment : public QObject {
    Q_OBJECT

  public:
    Q_INVOKABLE QVariant apply(const QVariant &current) { return current.toLongLong() + 1; }
};

int fail(const PluginAnswer &answer) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(answer.code), qPrintable(answer.message));
    return 1;
}

int increment(const QStringList &args) {
    SharedPreferencesPlugin preferences(args.at(0));
    Increment transform;
    std::printf("ready\n");
    std::fflush(stdout);
    std::string go;
    std::getline(std::cin, go);
    const QVariantMap call{{QStringLiteral("key"), args.at(1)},
                           {QStringLiteral("transform"), QVariant::fromValue<QObject *>(&transform)}};
    for (int i = args.at(2).toInt(); i > 0; --i) {
        const PluginAnswer answer = callPlugin(&preferences, QStringLiteral("update"), call);
        if (!answer.ok)
            return fail(answer);
    }
    return 0;
}

int churn(const QStringList &args) {
    SharedPreferencesPlugin preferences(args.at(0));
    for (int sequence = 1;; ++sequence) {
        const PluginAnswer answer = callPlugin(
            &preferences, QStringLiteral("set"),
            {{QStringLiteral("key"), args.at(1)}, {QStringLiteral("value"), churnValue(sequence)}});
        if (!answer.ok)
            return fail(answer);
        std::printf("%d\n", sequence);
        std::fflush(stdout);
    }
}

int sales(const QStringList &args) {
    SharedPreferencesPlugin preferences(args.at(0));
    for (int n = args.at(2).toInt(); n <= args.at(3).toInt(); ++n) {
        const QString id = QString::number(n);
        const QString at = QStringLiteral("2026-07-14T12:00:00.000");
        const QString value = QStringLiteral(R"({"id":"%1","lignes":[],"total":1000,"createdAt":"%2"})").arg(id, at);
        const PluginAnswer answer = callPlugin(&preferences, QStringLiteral("putRecord"),
                                               {{QStringLiteral("key"), args.at(1)},
                                                {QStringLiteral("id"), id},
                                                {QStringLiteral("value"), value},
                                                {QStringLiteral("at"), at}});
        if (!answer.ok)
            return fail(answer);
        std::printf("%d\n", n);
        std::fflush(stdout);
    }
    return 0;
}

int secureRead(const QStringList &args) {
    SecureStoragePlugin storage(args.at(0));
    const PluginAnswer answer =
        callPlugin(&storage, QStringLiteral("read"), {{QStringLiteral("key"), args.at(1)}});
    std::printf("%s\n", answer.ok ? "ok" : qPrintable(answer.code));
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const QString mode = args.isEmpty() ? QString() : args.takeFirst();
    if (mode == QLatin1String("increment") && args.size() == 3)
        return increment(args);
    if (mode == QLatin1String("churn") && args.size() == 2)
        return churn(args);
    if (mode == QLatin1String("sales") && args.size() == 4)
        return sales(args);
    if (mode == QLatin1String("secure-read") && args.size() == 2)
        return secureRead(args);
    std::fprintf(stderr, "usage: host_test_helper increment|churn|sales|secure-read ...\n");
    return 64;
}

#include "host_test_helper.moc"
