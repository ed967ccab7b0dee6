#include "shared_preferences_plugin.h"

#include <QMetaObject>
#include <QPointer>

SharedPreferencesPlugin::SharedPreferencesPlugin(const QString &databasePath, QObject *parent)
    : PluginBase(parent), m_store(databasePath) {
    addMethod(QStringLiteral("get"), &SharedPreferencesPlugin::get);
    addMethod(QStringLiteral("set"), &SharedPreferencesPlugin::set);
    addMethod(QStringLiteral("remove"), &SharedPreferencesPlugin::remove);
    addMethod(QStringLiteral("keys"), &SharedPreferencesPlugin::keys);
    addMethod(QStringLiteral("update"), &SharedPreferencesPlugin::update);
    addMethod(QStringLiteral("records"), &SharedPreferencesPlugin::records);
    addMethod(QStringLiteral("putRecord"), &SharedPreferencesPlugin::putRecord);
    addMethod(QStringLiteral("removeRecord"), &SharedPreferencesPlugin::removeRecord);
    addMethod(QStringLiteral("clearRecords"), &SharedPreferencesPlugin::clearRecords);

    m_reader = new RecordListReader(databasePath);
    m_reader->moveToThread(&m_readerThread);
    connect(&m_readerThread, &QThread::finished, m_reader, &QObject::deleteLater);
    connect(m_reader, &RecordListReader::done, this, &SharedPreferencesPlugin::recordsRead);
    m_readerThread.setObjectName(QStringLiteral("record-list-reader"));
    m_readerThread.start();
}

SharedPreferencesPlugin::~SharedPreferencesPlugin() {
    m_readerThread.quit();
    m_readerThread.wait();
}

RecordListReader::~RecordListReader() = default;

void RecordListReader::read(quint64 ticket, const QString &list) {
    if (!m_store)
        m_store = std::make_unique<PreferencesStore>(m_path);
    const StoreResult result = m_store->records(list);
    emit done(ticket, result.value, result.errorCode, result.errorMessage);
}

bool SharedPreferencesPlugin::takeKey(const QVariantMap &args, QObject *reply, QString *key) {
    *key = args.value(QStringLiteral("key")).toString();
    if (!key->isEmpty())
        return true;
    fail(reply, QStringLiteral("invalid_argument"), QStringLiteral("Clé de préférence manquante"));
    return false;
}

void SharedPreferencesPlugin::answer(QObject *reply, const StoreResult &result) {
    if (result.ok())
        finish(reply, result.value);
    else
        fail(reply, result.errorCode, result.errorMessage);
}

void SharedPreferencesPlugin::get(const QVariantMap &args, QObject *reply) {
    QString key;
    if (takeKey(args, reply, &key))
        answer(reply, m_store.get(key));
}

void SharedPreferencesPlugin::set(const QVariantMap &args, QObject *reply) {
    QString key;
    if (takeKey(args, reply, &key))
        answer(reply, m_store.set(key, args.value(QStringLiteral("value"))));
}

void SharedPreferencesPlugin::remove(const QVariantMap &args, QObject *reply) {
    QString key;
    if (takeKey(args, reply, &key))
        answer(reply, m_store.remove(key));
}

void SharedPreferencesPlugin::keys(const QVariantMap &, QObject *reply) {
    answer(reply, m_store.keys());
}

void SharedPreferencesPlugin::update(const QVariantMap &args, QObject *reply) {
    QString key;
    if (!takeKey(args, reply, &key))
        return;
    const QPointer<QObject> transform = args.value(QStringLiteral("transform")).value<QObject *>();
    if (!transform) {
        fail(reply, QStringLiteral("invalid_argument"), QStringLiteral("Transformation manquante"));
        return;
    }
    answer(reply, m_store.update(key, [&transform](const QVariant &current) -> std::optional<QVariant> {
        QVariant next;
        if (!transform || !QMetaObject::invokeMethod(transform, "apply", Qt::DirectConnection,
                                                     Q_RETURN_ARG(QVariant, next), Q_ARG(QVariant, current)))
            return std::nullopt;
        return next;
    }));
}

void SharedPreferencesPlugin::records(const QVariantMap &args, QObject *reply) {
    QString key;
    if (!takeKey(args, reply, &key))
        return;
    const quint64 ticket = ++m_nextTicket;
    m_pendingReads.insert(ticket, reply);
    QMetaObject::invokeMethod(m_reader, "read", Qt::QueuedConnection, Q_ARG(quint64, ticket),
                              Q_ARG(QString, key));
}

void SharedPreferencesPlugin::recordsRead(quint64 ticket, const QVariant &value, const QString &code,
                                          const QString &message) {
    const QPointer<QObject> reply = m_pendingReads.take(ticket);
    if (!reply)
        return; // the caller went away meanwhile
    if (code.isEmpty())
        finish(reply, value);
    else
        fail(reply, code, message);
}

void SharedPreferencesPlugin::putRecord(const QVariantMap &args, QObject *reply) {
    QString key;
    if (!takeKey(args, reply, &key))
        return;
    const QString id = args.value(QStringLiteral("id")).toString();
    const QVariant value = args.value(QStringLiteral("value"));
    if (id.isEmpty() || value.typeId() != QMetaType::QString) {
        fail(reply, QStringLiteral("invalid_argument"),
             QStringLiteral("Enregistrement sans identifiant ou sans texte"));
        return;
    }
    answer(reply, m_store.putRecord(key, id, value.toString()));
}

void SharedPreferencesPlugin::removeRecord(const QVariantMap &args, QObject *reply) {
    QString key;
    if (!takeKey(args, reply, &key))
        return;
    const QString id = args.value(QStringLiteral("id")).toString();
    if (id.isEmpty()) {
        fail(reply, QStringLiteral("invalid_argument"),
             QStringLiteral("Identifiant d'enregistrement manquant"));
        return;
    }
    answer(reply, m_store.removeRecord(key, id));
}

void SharedPreferencesPlugin::clearRecords(const QVariantMap &args, QObject *reply) {
    QString key;
    if (!takeKey(args, reply, &key))
        return;
    answer(reply, m_store.clearRecords(key));
}
