#pragma once

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// The host's file dialog, played by a test: answers "openFiles" with the
// paths set beforehand (none = the user cancelled) and keeps the arguments.
class FakeFileSelector : public QObject {
    Q_OBJECT
  public:
    static FakeFileSelector *install();
    Q_INVOKABLE void handle(const QString &method, const QVariantMap &args, QObject *reply);

    QStringList chosen;
    QString failureCode; // non-empty: the dialog fails with this code
    QList<QVariantMap> calls;
};

class QTemporaryDir;
// Small real images on disk, as a user would pick them: PNG for names ending
// in ".png", JPEG otherwise.
QStringList writeImages(const QTemporaryDir &dir, const QStringList &names, QColor fill);
