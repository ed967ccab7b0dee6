#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <functional>

#include "app_export.h"

// QML's door to the document layer: QR images, the clipboard, outside
// addresses, and what the share sheet does with a file of the private
// document folder. Each action tells the user how it went through the
// shell's snack bar.
//
//   Image { source: Documents.qrSource(link.url) }
//   onClicked: Documents.openUrl(Documents.whatsAppUrl("", message), false)
class APP_EXPORT Documents : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool canEmail READ canEmail CONSTANT)
  public:
    static Documents *instance();
    // Also serves "image://qr/" to the engine.
    static Documents *create(QQmlEngine *engine, QJSEngine *);
    static void registerImageProvider(QQmlEngine *engine);

    Q_INVOKABLE static QString qrSource(const QString &text);
    Q_INVOKABLE static QString whatsAppUrl(const QString &phone, const QString &text);
    Q_INVOKABLE static void copyText(const QString &text);

    // Opens an outside address; with `reportFailure`, a snack bar says when
    // nothing could open it. `opened` tells the result either way.
    Q_INVOKABLE void openUrl(const QString &url, bool reportFailure = true);
    // A WhatsApp link; "WhatsApp non disponible" when nothing opened it.
    Q_INVOKABLE void openWhatsApp(const QString &url);

    // Asks where to save a copy of `path` through the desktop's save dialog,
    // proposing the file's name in the user's Documents folder, and saves it
    // there. Returns at once; the snack bar tells how it went.
    Q_INVOKABLE void saveAs(const QString &path);
    Q_INVOKABLE void openFile(const QString &path);
    Q_INVOKABLE void copyFileLocation(const QString &path);
    // The desktop's mail program with the file attached (xdg-email).
    Q_INVOKABLE bool email(const QString &path, const QString &subject = QString());
    // The print dialog for the PDF at `path`. Returns at once; the snack bar
    // tells a failure.
    Q_INVOKABLE void print(const QString &path, const QString &jobName = QStringLiteral("Document"));

    bool canEmail() const;

    // Copies `from` over `to` in one step. Throws DocumentError.
    static void saveCopy(const QString &from, const QString &to);
    static QStringList emailArguments(const QString &path, const QString &subject);

    // Where the save dialog starts: the Documents folder (the home folder
    // when there is none) and the file's name.
    static QString proposedSavePath(const QString &fileName);
    // The save dialog: given the proposed path and a name filter, the path
    // chosen, or an empty text when the user cancelled. Throws DocumentError
    // when it cannot be shown. Tests play the user through it; an empty
    // function brings back the desktop's own (the dialog program's).
    using SaveDialog = std::function<QString(const QString &proposed, const QString &filter)>;
    static void setSaveDialog(SaveDialog dialog);

  signals:
    void opened(const QString &url, bool ok);

  private:
    explicit Documents(QObject *parent = nullptr) : QObject(parent) {}
    void report(const QString &text, bool isError) const;
};
