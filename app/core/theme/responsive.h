#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "core/app_export.h"

// Side padding of a page of the given width: wide windows keep a column
// about 600 px wide in the middle, narrow ones a fixed margin.
APP_EXPORT qreal responsiveHPad(qreal width);

// The responsive rules for QML:
//
//   ListView { leftMargin: Responsive.hPad(width) }
//   ResponsiveBody { maxWidth: Responsive.listMaxWidth; ... }
class APP_EXPORT Responsive : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal listMaxWidth READ listMaxWidth CONSTANT)
    Q_PROPERTY(qreal dashboardMaxWidth READ dashboardMaxWidth CONSTANT)

  public:
    using QObject::QObject;

    static constexpr qreal kListMaxWidth = 760;
    static constexpr qreal kDashboardMaxWidth = 1040;

    static qreal listMaxWidth() { return kListMaxWidth; }
    static qreal dashboardMaxWidth() { return kDashboardMaxWidth; }

    Q_INVOKABLE static qreal hPad(qreal width) { return responsiveHPad(width); }
};
