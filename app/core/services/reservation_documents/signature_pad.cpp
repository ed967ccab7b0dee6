#include "signature_pad.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {
// Moves shorter than this are the hand's tremor, not the signature: they
// would only put kinks in the curve.
constexpr qreal kMinStep = 1.5;
// The exported image never exceeds this many pixels on a side.
constexpr qreal kMaxExportSide = 4000;

QPen signaturePen() {
    return QPen(Qt::black, SignaturePad::kPenWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}
} // namespace

SignaturePad::SignaturePad(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void SignaturePad::changed(bool wasEmpty) {
    update();
    emit strokesChanged();
    if (wasEmpty != isEmpty())
        emit emptyChanged();
}

void SignaturePad::beginStroke(QPointF point) {
    const bool wasEmpty = isEmpty();
    m_strokes.append(QPolygonF{point});
    m_drawing = true;
    changed(wasEmpty);
}

void SignaturePad::addPoint(QPointF point) {
    if (!m_drawing || m_strokes.isEmpty())
        return;
    QPolygonF &stroke = m_strokes.last();
    if (QLineF(stroke.last(), point).length() < kMinStep)
        return;
    stroke.append(point);
    changed(false);
}

void SignaturePad::endStroke() {
    m_drawing = false;
}

void SignaturePad::clear() {
    const bool wasEmpty = isEmpty();
    m_strokes.clear();
    m_drawing = false;
    changed(wasEmpty);
}

// Quadratic curves from one midpoint to the next, each bent by the point
// between them: the line passes near every point without a corner at any.
QPainterPath SignaturePad::smoothPath(const QList<QPolygonF> &strokes) {
    QPainterPath path;
    for (const QPolygonF &stroke : strokes) {
        if (stroke.size() < 2)
            continue;
        path.moveTo(stroke.first());
        for (qsizetype i = 1; i + 1 < stroke.size(); ++i)
            path.quadTo(stroke[i], (stroke[i] + stroke[i + 1]) / 2);
        path.lineTo(stroke.last());
    }
    return path;
}

void SignaturePad::drawStrokes(QPainter *painter, const QList<QPolygonF> &strokes) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(signaturePen());
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(smoothPath(strokes));
    // A tap leaves a dot, which butt caps alone would not show.
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    for (const QPolygonF &stroke : strokes)
        if (stroke.size() == 1)
            painter->drawEllipse(stroke.first(), kPenWidth / 2, kPenWidth / 2);
}

void SignaturePad::paint(QPainter *painter) {
    drawStrokes(painter, m_strokes);
}

QByteArray SignaturePad::exportPng() const {
    if (isEmpty())
        return {};
    QRectF bounds;
    for (const QPolygonF &stroke : m_strokes)
        bounds = bounds.united(stroke.boundingRect());
    bounds.adjust(-kPenWidth, -kPenWidth, kPenWidth, kPenWidth);
    const qreal scale = qMin(kExportScale, kMaxExportSide / qMax(bounds.width(), bounds.height()));
    QImage image((bounds.size() * scale).toSize().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    painter.translate(-bounds.topLeft());
    drawStrokes(&painter, m_strokes);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}
