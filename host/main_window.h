#pragma once

#include <QQuickView>

// The single top-level window; the application fills it with its Qt Quick
// content and the content follows the window's size.
class MainWindow : public QQuickView {
  public:
    MainWindow();
};
