#include "emoji_provider.h"

#include "core/ui/icon_provider.h"

#include <QFont>
#include <QPainter>
#include <QUrl>
#include <QUrlQuery>

EmojiProvider::EmojiProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage EmojiProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize) {
    const qsizetype mark = id.indexOf(QLatin1Char('?'));
    // The engine may hand the text over still percent-encoded or already
    // decoded; decoding a decoded emoji changes nothing.
    const QString text = QUrl::fromPercentEncoding(id.left(mark).toUtf8());
    const QUrlQuery query(mark < 0 ? QString() : id.mid(mark + 1));
    int side = IconProvider::requestedSide(query, requestedSize, kDefaultSize);
    if (side > 512)
        side = kDefaultSize;
    const QImage image = render(text, side, IconProvider::requestedColor(query));
    if (size)
        *size = image.size();
    return image;
}

QImage EmojiProvider::render(const QString &text, int side, const QColor &color) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (text.isEmpty() || text.size() > kLongestText)
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font;
    // A colour emoji's square fills about 1.2 em: this size fills the side.
    font.setPixelSize(qMax(1, qRound(side * 0.82)));
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRect(0, 0, side, side), Qt::AlignCenter | Qt::TextSingleLine, text);
    return image;
}
