#pragma once

#include <QByteArray>
#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QQuickPaintedItem>

#include "app_export.h"

// The pad the tenant signs on. Pointer handlers of the page (mouse, pen or
// finger) feed it strokes point by point; it draws them smoothed, black,
// 3 units wide with butt caps and mitred joins, and gives them back as a
// PNG on white for the contract.
//
//   SignaturePad { id: pad }
//   PointHandler { onActiveChanged: active ? pad.beginStroke(point.position) : pad.endStroke()
//                  onPointChanged: if (active) pad.addPoint(point.position) }
class APP_EXPORT SignaturePad : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // True while no point is drawn; told only when it changes.
    Q_PROPERTY(bool empty READ isEmpty NOTIFY emptyChanged)
  public:
    static constexpr qreal kPenWidth = 3;
    // Pixels per unit of the exported image: a signature drawn 300 units
    // wide comes out 1 200 pixels wide, sharp at any print size it has in
    // the contract.
    static constexpr qreal kExportScale = 4;

    explicit SignaturePad(QQuickItem *parent = nullptr);

    bool isEmpty() const { return m_strokes.isEmpty(); }

    Q_INVOKABLE void beginStroke(QPointF point);
    Q_INVOKABLE void addPoint(QPointF point);
    Q_INVOKABLE void endStroke();
    Q_INVOKABLE void clear();

    // The strokes as a PNG as large as the box around them plus one pen
    // width on each side (times kExportScale), strokes black on white;
    // empty bytes while nothing is drawn.
    Q_INVOKABLE QByteArray exportPng() const;

    // Each stroke as a smooth curve through its points.
    static QPainterPath smoothPath(const QList<QPolygonF> &strokes);
    QList<QPolygonF> strokes() const { return m_strokes; }

    void paint(QPainter *painter) override;

  signals:
    void emptyChanged();
    // Every change of the drawn points.
    void strokesChanged();

  private:
    void changed(bool wasEmpty);
    static void drawStrokes(QPainter *painter, const QList<QPolygonF> &strokes);

    QList<QPolygonF> m_strokes;
    bool m_drawing = false;
};
