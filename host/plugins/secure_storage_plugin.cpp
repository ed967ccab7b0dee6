/*
 * Answers read, write and delete calls by running one keychain job for each, under the service
 * name given at construction. A method checks the key, builds its job and hands it to
 * answerWhenDone, which starts it and returns. When the job signals its end, answer turns the
 * job's error code into a value or a failure on the reply.
 */
#include "secure_storage_plugin.h"

#include <QPointer>
#include <qt6keychain/keychain.h>

SecureStoragePlugin::SecureStoragePlugin(QString service, QObject *parent)
    : PluginBase(parent), m_service(std::move(service)) {
    addMethod(QStringLiteral("read"), &SecureStoragePlugin::read);
    addMethod(QStringLiteral("write"), &SecureStoragePlugin::write);
    // The method is called remove because delete is a C++ keyword; callers still ask for "delete".
    addMethod(QStringLiteral("delete"), &SecureStoragePlugin::remove);
}

// On false the reply has already been failed, so the caller must return without answering again.
bool SecureStoragePlugin::takeKey(const QVariantMap &args, QObject *reply, QString *key) {
    *key = args.value(QStringLiteral("key")).toString();
    if (!key->isEmpty())
        return true;
    fail(reply, QStringLiteral("invalid_argument"), QStringLiteral("Clé du coffre sécurisé manquante"));
    return false;
}

void SecureStoragePlugin::read(const QVariantMap &args, QObject *reply) {
    QString key;
    if (!takeKey(args, reply, &key))
        return;
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    answerWhenDone(job, Operation::Read, reply);
}

void SecureStoragePlugin::write(const QVariantMap &args, QObject *reply) {
    QString key;
    if (!takeKey(args, reply, &key))
        return;
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(args.value(QStringLiteral("value")).toString());
    answerWhenDone(job, Operation::Write, reply);
}

void SecureStoragePlugin::remove(const QVariantMap &args, QObject *reply) {
    QString key;
    if (!takeKey(args, reply, &key))
        return;
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    answerWhenDone(job, Operation::Delete, reply);
}

// The job finishes later; the reply may be gone by then.
void SecureStoragePlugin::answerWhenDone(QKeychain::Job *job, Operation operation, QObject *reply) {
    // The job has no parent, so it has to delete itself once finished.
    job->setAutoDelete(true);
    const QPointer<QObject> guardedReply(reply);
    // The lambda captures no plugin pointer and answer is static, so a job still running does not
    // depend on the plugin's lifetime.
    connect(job, &QKeychain::Job::finished, job,
            [operation, guardedReply](QKeychain::Job *done) { answer(*done, operation, guardedReply); });
    job->start();
}

void SecureStoragePlugin::answer(const QKeychain::Job &job, Operation operation, QObject *reply) {
    switch (job.error()) {
    case QKeychain::NoError:
        // The cast holds only because read alone passes Operation::Read, and always with a
        // ReadPasswordJob; another pairing would be undefined behaviour.
        if (operation == Operation::Read)
            finish(reply, static_cast<const QKeychain::ReadPasswordJob &>(job).textData());
        else
            finish(reply, true);
        return;
    case QKeychain::EntryNotFound:
        // Nothing stored is an answer, not an error: reading gives no value
        // and deleting has nothing left to do.
        finish(reply, operation == Operation::Read ? QVariant() : QVariant(true));
        return;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::AccessDenied:
    case QKeychain::OtherError:
        fail(reply, QStringLiteral("no_backend"),
             QStringLiteral("Aucun coffre sécurisé n'est disponible sur ce poste"));
        return;
    case QKeychain::AccessDeniedByUser:
        fail(reply, QStringLiteral("access_denied"),
             QStringLiteral("L'accès au coffre sécurisé a été refusé"));
        return;
    // Leaves the switch for the general storage_error below, where an error code without a case of
    // its own ends up too.
    case QKeychain::CouldNotDeleteEntry:
        break;
    }
    fail(reply, QStringLiteral("storage_error"),
         QStringLiteral("Le coffre sécurisé n'a pas pu être modifié"));
}
