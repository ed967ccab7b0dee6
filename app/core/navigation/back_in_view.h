#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "app_export.h"

// A screen that stays built while hidden (a destination of the main screen
// while another shows, any screen under a pushed page) still shows what it
// read when it was last on view. Bound to the screen's visibility, this
// says when it comes back into view, so the screen reads again what other
// screens, or other devices, may have changed meanwhile:
//
//   BackInView { shown: screen.visible; onCameBack: EspacesUi.reloadList() }
class APP_EXPORT BackInView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
  public:
    explicit BackInView(QObject *parent = nullptr) : QObject(parent) {}

    bool shown() const { return m_shown; }
    void setShown(bool shown);

  signals:
    void shownChanged();
    // Each showing after the first: the first one reads what there is
    // anyway, unless the screen was built hidden (its first showing, then,
    // comes after what it holds was read).
    void cameBack();

  private:
    bool m_shown = false;
    bool m_shownOnce = false;
    // Whether the screen's first visibility was told.
    bool m_bound = false;
};
