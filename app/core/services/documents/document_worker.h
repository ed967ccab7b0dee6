#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>

#include <QCoro/QCoroTask>

#include "app_export.h"

// Where every document is built: off the UI thread, on the document layer's
// own workers, so that a contract of several pages or the first receipt of
// a run (which also loads the faces) never holds up the screen. The result
// comes back on the thread that asked.
//
// A build runs on a worker: it must be handed plain data (texts, numbers,
// maps of them, QImage, QByteArray), never a QObject, a QPixmap or
// anything of QML, and must not reach for the UI.
//
//   const QByteArray pdf = co_await DocumentWorker::build(PosRecuGenerator::job(vente));
namespace DocumentWorker {
// Builds the PDF's bytes; throws DocumentError or any std::exception.
using Build = std::function<QByteArray()>;

// Runs `build` on a worker and resumes on the caller's thread with its
// bytes. Throws DocumentError with the text to show: the build's own, the
// text of any other exception, or "Le document est vide".
APP_EXPORT QCoro::Task<QByteArray> build(Build build);

// Blocks until every build under way has ended (their results still come
// back through the caller's event loop). The application's end waits so.
APP_EXPORT void waitForBuilds();

// A value from QML made safe to hand to a build, on the thread that owns
// it: maps and lists are copied through, a JavaScript value is read as the
// data it holds, and what is not plain data (a QObject, a function...) is
// left out, as if missing.
APP_EXPORT QVariant plain(const QVariant &value);
APP_EXPORT QVariantMap plain(const QVariantMap &map);
APP_EXPORT QVariantList plain(const QVariantList &list);

// What `build` does on the worker, here on the calling thread. Throws
// DocumentError as `build` does.
APP_EXPORT QByteArray run(const Build &build);
} // namespace DocumentWorker
