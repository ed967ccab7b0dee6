#include "icon_provider.h"

#include <algorithm>

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QUrlQuery>

namespace {
// The icons travel inside the QML module's resources.
const QString kIconFolder = QStringLiteral(":/qt/qml/Zelka/App/core/ui/icons/");

QColor colorFromQuery(const QUrlQuery &query) {
    QString value = query.queryItemValue(QStringLiteral("color"), QUrl::FullyDecoded);
    if (!value.isEmpty() && !value.startsWith(QLatin1Char('#')))
        value.prepend(QLatin1Char('#'));
    const QColor color = QColor::fromString(value);
    return color.isValid() ? color : QColor(Qt::black);
}

QByteArray tinted(QByteArray svg, const QColor &color) {
    // Every stroke and fill of our icons says "currentColor"; the alpha
    // goes in separately because SVG colours have no alpha channel.
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    if (color.alpha() < 255)
        svg.replace("<svg ", QByteArray("<svg opacity=\"") + QByteArray::number(color.alphaF()) + "\" ");
    return svg;
}
} // namespace

IconProvider::IconProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage IconProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize) {
    const qsizetype mark = id.indexOf(QLatin1Char('?'));
    const QString name = id.left(mark);
    const QUrlQuery query(mark < 0 ? QString() : id.mid(mark + 1));
    const QImage image =
        render(name, colorFromQuery(query), requestedSide(query, requestedSize, kDefaultSize));
    if (size)
        *size = image.size();
    return image;
}

QColor IconProvider::requestedColor(const QUrlQuery &query) {
    return colorFromQuery(query);
}

int IconProvider::requestedSide(const QUrlQuery &query, const QSize &requestedSize, int fallback) {
    int side = query.queryItemValue(QStringLiteral("size")).toInt();
    if (requestedSize.isValid() && !requestedSize.isEmpty())
        side = qMax(requestedSize.width(), requestedSize.height());
    return side > 0 ? side : fallback;
}

QImage IconProvider::render(const QString &name, const QColor &color, int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QString path = pathOf(name);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        qWarning("AppIcon: no icon named \"%s\"", qPrintable(name));
        return image;
    }
    QSvgRenderer renderer(tinted(file.readAll(), color));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, side, side));
    return image;
}

bool IconProvider::exists(const QString &name) {
    return QFile::exists(pathOf(name));
}

QString IconProvider::pathOf(const QString &name) {
    // Names only, never paths: the id comes from QML and could otherwise
    // reach any file of the resources. (Checked by hand: the first icon
    // would otherwise bring up the regular expression engine at start-up.)
    const bool valid = !name.isEmpty() && std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
    });
    return valid ? kIconFolder + name + QStringLiteral(".svg") : QString();
}
