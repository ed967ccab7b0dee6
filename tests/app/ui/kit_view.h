#pragma once

#include <QByteArray>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <source_location>

#include "deadline.h"

// An offscreen window showing a QML snippet that uses the kit, driven the
// way a user would: clicks at item centres, keys to the window.
//
//   KitView kit("ErrorView { objectName: 'view'; anchors.fill: parent }");
//   QVERIFY2(kit.load(), qPrintable(kit.errors()));
//   kit.click("retryButton");
class KitView {
  public:
    // The style and the module, once per process, before the first engine.
    static void prepareProcess();

    // `body` is the root object; QtQuick, QtQuick.Controls and Zelka.App
    // are imported for it.
    explicit KitView(const QByteArray &body, QSize size = {420, 720});

    bool load();
    QString errors() const { return m_errors; }
    QQuickView &view() { return m_view; }
    QQuickItem *root() const { return m_view.rootObject(); }

    // Any object under the root by objectName, popups' contents included.
    QObject *object(const QString &objectName) const;
    QQuickItem *item(const QString &objectName) const;
    // The same for a test that reads or sets it on the same line: when there
    // is none, the test fails at that line naming it (see must_find.h).
    QObject *foundObject(const QString &objectName,
                         std::source_location asked = std::source_location::current()) const;
    QQuickItem *found(const QString &objectName,
                      std::source_location asked = std::source_location::current()) const;
    QVariant read(const QString &objectName, const char *property) const;

    // Clicks the centre of the item once it has stopped moving.
    void click(const QString &objectName);
    void click(QQuickItem *item);
    void clickAt(QPoint scenePoint);
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void type(const QString &text);
    // Waits until a popup is fully open or fully closed.
    bool waitOpened(const QString &objectName, bool opened = true);

  private:
    QTemporaryDir m_dir;
    QByteArray m_body;
    QQuickView m_view;
    QString m_errors;
};
