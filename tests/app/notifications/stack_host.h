#pragma once

#include <QQuickView>
#include <QTemporaryDir>
#include <memory>

#include "screen_driver.h"

// An offscreen window with the app's navigator stack and snack bar, so
// screens open through Navigator as they do in the app. The first page is a
// bare top bar carrying the notification bell.
class StackHost {
  public:
    explicit StackHost(QSize size = {1000, 720});
    ~StackHost();
    bool load();
    QString errors() const { return m_errors; }
    QQuickView &view() { return m_view; }
    ScreenDriver &ui() { return *m_driver; }
    int depth() const;
    // Like the driver's look-ups, but over the whole window, popups included.
    QQuickItem *anywhere(const QString &objectName) const;
    bool shownAnywhere(const QString &objectName) const;
    void clickAnywhere(const QString &objectName);
    QQuickItem *currentPage() const;

  private:
    QTemporaryDir m_dir;
    QQuickView m_view;
    std::unique_ptr<ScreenDriver> m_driver;
    QString m_errors;
};
