/*
 * Asks the host's dialog for pictures and turns its answer into a bounded list of paths.
 * pickFiles() sends the title, the filter from nameFilters() and whether several files may be
 * chosen, then passes the reply through chosenPaths().
 */
#include "image_picker.h"

#include <QImageReader>
#include <QVariantMap>

#include "core/platform/plugin_channel.h"

namespace {
QStringList chosenPaths(const QVariant &answer, int maxCount) {
    QStringList paths;
    for (const QString &path : answer.toStringList()) {
        if (path.isEmpty())
            continue;
        // The dialog is told only "one or several", so the maximum is enforced here; surplus paths
        // at the end are dropped.
        if (paths.size() >= maxCount)
            break;
        paths.append(path);
    }
    return paths;
}
} // namespace

QStringList ImagePicker::nameFilters() {
    QStringList patterns;
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const char *suffix : {"jpg", "jpeg", "png", "webp", "heic"}) {
        if (formats.contains(QByteArray(suffix)))
            patterns.append(QStringLiteral("*.") + QLatin1String(suffix));
    }
    return {QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' ')))};
}

QCoro::Task<QStringList> ImagePicker::pickFiles(int maxCount) const {
    // Zero or a negative count becomes a pick of one picture.
    const int limit = qMax(1, maxCount);
    QVariantMap args;
    args.insert(QStringLiteral("title"), limit > 1 ? QStringLiteral("Choisir jusqu'à %1 images").arg(limit)
                                                   : QStringLiteral("Choisir une image"));
    args.insert(QStringLiteral("filters"), nameFilters());
    args.insert(QStringLiteral("multiple"), limit > 1);
    const QVariant answer =
        co_await invokePlugin(QString::fromLatin1(kChannel), QStringLiteral("openFiles"), args);
    co_return chosenPaths(answer, limit);
}
