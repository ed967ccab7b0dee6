/*
 * Turns a database name into an absolute path in the "databases" folder under the data directory.
 * databasePath creates that folder when needed and passes the name through safeDatabaseName; a
 * missing name ends as default.db.
 */
#include "sqflite_plugin.h"

#include <QDir>

SqflitePlugin::SqflitePlugin(QString dataDirectory, QObject *parent)
    : PluginBase(parent), m_dataDirectory(std::move(dataDirectory)) {
    addMethod(QStringLiteral("databasePath"), &SqflitePlugin::databasePath);
}

QString SqflitePlugin::safeDatabaseName(const QString &name) {
    QString safe;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            continue;
        safe.append(c == u'/' || c == u'\\' ? u'_' : c);
    }
    // Comes after control characters are dropped, since removing one can bring two dots together.
    // "../a.db" is ".._a.db" by now and becomes "__a.db".
    while (safe.contains(QLatin1String("..")))
        safe.replace(QLatin1String(".."), QLatin1String("_"));
    safe = safe.trimmed();
    if (safe.isEmpty() || safe == QLatin1String("."))
        return QStringLiteral("default.db");
    return safe;
}

void SqflitePlugin::databasePath(const QVariantMap &args, QObject *reply) {
    QDir folder(m_dataDirectory);
    folder.mkpath(QStringLiteral("databases"));
    folder.cd(QStringLiteral("databases"));
    finish(reply, folder.absoluteFilePath(safeDatabaseName(args.value(QStringLiteral("name")).toString())));
}
