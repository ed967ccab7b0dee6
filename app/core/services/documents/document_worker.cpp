#include "document_worker.h"

#include <QCoreApplication>
#include <QJSValue>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include "document_error.h"

namespace {
struct Built {
    QByteArray bytes;
    QString error;
};

QThreadPool *&documents() {
    static QThreadPool *created = nullptr;
    return created;
}

// A build still under way when the application ends is waited for, as Qt
// waits for its global pool: it paints with the application's fonts.
void waitAtTheEnd() {
    DocumentWorker::waitForBuilds();
}

// The documents' own threads: a document is never queued behind whatever
// else the application runs on the global pool, and two documents asked at
// once (a contract and its invoice) are built side by side.
QThreadPool *pool() {
    static const bool made = [] {
        documents() = new QThreadPool();
        documents()->setObjectName(QStringLiteral("documents"));
        documents()->setMaxThreadCount(2);
        qAddPostRoutine(waitAtTheEnd);
        return true;
    }();
    Q_UNUSED(made);
    return documents();
}

// Never throws: an exception does not cross back from the worker.
// (Built outside the coroutine: GCC 12 mishandles lambdas created inside them.)
std::function<Built()> onWorker(DocumentWorker::Build build) {
    return [build = std::move(build)] {
        try {
            return Built{DocumentWorker::run(build), QString()};
        } catch (const DocumentError &error) {
            return Built{QByteArray(), error.message};
        } catch (...) {
            return Built{QByteArray(), QStringLiteral("Une erreur est survenue")};
        }
    };
}
} // namespace

void DocumentWorker::waitForBuilds() {
    if (QThreadPool *running = documents())
        running->waitForDone();
}

QVariant DocumentWorker::plain(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString:
    case QMetaType::QStringList:
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    case QMetaType::QUrl:
    case QMetaType::QColor:
    case QMetaType::QImage:
        return value;
    case QMetaType::QVariantMap:
        return plain(value.toMap());
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
        return plain(map);
    }
    case QMetaType::QVariantList:
        return plain(value.toList());
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<QJSValue>()) {
        const QJSValue script = value.value<QJSValue>();
        if (script.isCallable() || script.isQObject())
            return QVariant();
        return plain(script.toVariant());
    }
    return QVariant();
}

QVariantMap DocumentWorker::plain(const QVariantMap &map) {
    QVariantMap copy;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        copy.insert(it.key(), plain(it.value()));
    return copy;
}

QVariantList DocumentWorker::plain(const QVariantList &list) {
    QVariantList copy;
    copy.reserve(list.size());
    for (const QVariant &item : list)
        copy.append(plain(item));
    return copy;
}

QByteArray DocumentWorker::run(const Build &build) {
    try {
        const QByteArray bytes = build();
        if (bytes.isEmpty())
            throw DocumentError(QStringLiteral("Le document est vide"));
        return bytes;
    } catch (const DocumentError &) {
        throw;
    } catch (const std::exception &error) {
        throw DocumentError(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<QByteArray> DocumentWorker::build(Build build) {
    const Built built = co_await QtConcurrent::run(pool(), onWorker(std::move(build)));
    if (!built.error.isEmpty())
        throw DocumentError(built.error);
    co_return built.bytes;
}
