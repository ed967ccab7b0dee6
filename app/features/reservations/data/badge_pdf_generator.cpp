#include "badge_pdf_generator.h"

#include <QDateTime>
#include <QLocale>
#include <functional>

#include "badges.h"
#include "core/services/documents/document_error.h"
#include "core/services/documents/document_worker.h"
#include "core/services/documents/pdf_canvas.h"
#include "core/services/documents/pdf_export.h"
#include "core/services/documents/qr_code.h"

namespace {
const QColor kHeaderBand(0xFF, 0x66, 0x00);
const QColor kDark(0x0A, 0x0A, 0x0F);
const QColor kGrey(0x66, 0x66, 0x80);
const QColor kPillFill(0xF8, 0xF8, 0xF8);
constexpr double kFrameWidth = 1.5;
constexpr double kHeaderHeight = 28;

QColor frameColor(const QString &type) {
    if (type == u"VIP")
        return QColor(0xFF, 0x66, 0x00);
    if (type == u"PRESSE")
        return QColor(0x3B, 0x82, 0xF6);
    if (type == u"ORGANISATEUR")
        return QColor(0x22, 0xC5, 0x5E);
    return QColor(0x88, 0x88, 0x99);
}

// A key's text: empty when absent or null; anything but a text is refused,
// so a record of the wrong shape never prints as if it were empty.
QString textOf(const QVariantMap &map, const char *key) {
    const QVariant value = map.value(QLatin1String(key));
    if (!value.isValid() || value.isNull())
        return {};
    if (value.metaType().id() != QMetaType::QString)
        throw DocumentError(QStringLiteral("« %1 » doit être un texte").arg(QLatin1String(key)));
    return value.toString();
}

bool has(const QVariantMap &map, const char *key) {
    const QVariant value = map.value(QLatin1String(key));
    return value.isValid() && !value.isNull();
}

QString formattedDate(const QString &iso) {
    QDateTime at = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(iso, Qt::ISODate);
    if (!at.isValid())
        return {};
    return QLocale(QLocale::French, QLocale::France)
        .toString(at.toLocalTime(), QStringLiteral("dd MMM yyyy · HH:mm"));
}

struct Badge {
    QString name;
    QString type;
    // The pill under the code: a guest's table, or what someone who is
    // not a guest comes to do.
    QString pill;
    bool hasPill = false;
    QString payload;
};

struct Event {
    QString space;
    QString name;
    QString date;
};

Badge badgeOf(const QVariantMap &map) {
    Badge badge;
    badge.name = textOf(map, "nomInvite");
    badge.type = textOf(map, "typeBadge");
    if (badge.type.isEmpty())
        badge.type = QStringLiteral("STANDARD");
    if (has(map, "role")) {
        badge.hasPill = true;
        badge.pill = textOf(map, "role");
    } else if (has(map, "tableAssignee")) {
        badge.hasPill = true;
        badge.pill = BadgesUi::tableLine(textOf(map, "tableAssignee"));
    }
    const QString code = textOf(map, "codeQr");
    badge.payload = code.isEmpty() ? QStringLiteral("INVALID") : code;
    return badge;
}

Event eventOf(const QVariantMap &reservation) {
    Event event;
    event.name = textOf(reservation, "nomEvenement");
    if (has(reservation, "espace")) {
        const QVariant espace = reservation.value(QStringLiteral("espace"));
        if (espace.metaType().id() != QMetaType::QVariantMap)
            throw DocumentError(QStringLiteral("« espace » doit être un objet"));
        event.space = textOf(espace.toMap(), "nom");
    }
    event.date = formattedDate(textOf(reservation, "dateDebut"));
    return event;
}

// A line's height in `style`.
double lineHeight(const PdfCanvas &canvas, const TextStyle &style) {
    return canvas.measure(QStringLiteral("Ag"), style, 1e4).height();
}

// `text` within `height` at `width`: in the largest size down to `smallest`
// that holds it whole, cut with an ellipsis only when even that one cannot.
struct Fitted {
    QString text;
    TextStyle style;
};
Fitted fitted(const PdfCanvas &canvas, const QString &text, const TextStyle &style, double width, double height,
              double smallest) {
    Fitted out{text, canvas.fitting(text, style, width, height, smallest)};
    if (canvas.measure(text, out.style, width).height() <= height + 0.01)
        return out;
    QString cut = canvas.split(text, out.style, width, height).first;
    while (!cut.isEmpty() && canvas.measure(cut + u'…', out.style, width).height() > height + 0.01)
        cut.chop(1);
    out.text = cut.trimmed() + u'…';
    return out;
}

// One item of the badge's body: its height, and how to draw it from a top.
struct Item {
    double height = 0;
    std::function<void(double top)> draw;
};

constexpr double kSmallestQrSide = 60;

void drawHeader(PdfCanvas &canvas, const QRectF &badge, const QString &type) {
    const double inset = kFrameWidth / 2;
    const QRectF band(badge.left() + inset, badge.top() + inset, badge.width() - 2 * inset, kHeaderHeight);
    // Rounded at the top only: a rounded band, its lower half squared off.
    canvas.box(band, kHeaderBand, QColor(), 0, 7);
    canvas.box(band.adjusted(0, band.height() / 2, 0, 0), kHeaderBand);
    const QRectF inner = band.adjusted(10, 5, -10, -5);
    const TextStyle brand{8.5, true, false, Qt::black, Qt::AlignLeft, 1.2};
    canvas.textIn(inner, QStringLiteral("ZELKA VOVAD"), brand);

    const TextStyle pillText{7, true, false, Qt::white, Qt::AlignHCenter};
    const QSizeF text = canvas.measure(type, pillText, inner.width() / 2);
    const QSizeF pill(text.width() + 12, text.height() + 5);
    const QRectF pillRect(inner.right() - pill.width(), inner.center().y() - pill.height() / 2, pill.width(),
                          pill.height());
    canvas.box(pillRect, kDark, QColor(), 0, 4);
    canvas.textIn(pillRect, type, pillText);
}

QList<Item> bodyItems(PdfCanvas &canvas, const QRectF &body, double badgeHeight, const Badge &badge,
                      const Event &event) {
    const double width = body.width();
    const auto textItem = [&canvas, body, width](const Fitted &text) {
        const double height = canvas.measure(text.text, text.style, width).height();
        return Item{height, [&canvas, body, height, text](double top) {
                        canvas.textIn(QRectF(body.left(), top, body.width(), height), text.text, text.style);
                    }};
    };
    // Long texts shrink within their lines before anything is cut, so the
    // code keeps its size and its white margin.
    QList<Item> items;
    if (!event.space.isEmpty()) {
        const TextStyle spaceStyle{7.5, false, true, kGrey, Qt::AlignHCenter};
        items.append(
            textItem(fitted(canvas, event.space, spaceStyle, width, 2 * lineHeight(canvas, spaceStyle), 6)));
    }

    const TextStyle nameStyle{14, true, false, kDark, Qt::AlignHCenter};
    const QString name = badge.name.isEmpty() ? QStringLiteral("—") : badge.name;
    items.append(textItem(fitted(canvas, name, nameStyle, width, 2 * lineHeight(canvas, nameStyle), 8)));

    // The event and its date stay one group, even when both are empty.
    const TextStyle eventStyle{8, false, false, kGrey, Qt::AlignHCenter};
    const TextStyle dateStyle{7, false, false, kGrey, Qt::AlignHCenter};
    const Fitted eventName =
        event.name.isEmpty() ? Fitted{QString(), eventStyle}
                             : fitted(canvas, event.name, eventStyle, width, lineHeight(canvas, eventStyle), 6.5);
    const double eventHeight =
        eventName.text.isEmpty() ? 0 : canvas.measure(eventName.text, eventName.style, width).height();
    const double dateHeight = event.date.isEmpty() ? 0 : canvas.measure(event.date, dateStyle, width).height();
    items.append(Item{eventHeight + dateHeight, [&canvas, body, eventName, eventHeight, dateHeight, event,
                                                 dateStyle](double top) {
                          if (eventHeight > 0)
                              canvas.textIn(QRectF(body.left(), top, body.width(), eventHeight), eventName.text,
                                            eventName.style);
                          if (dateHeight > 0)
                              canvas.textIn(QRectF(body.left(), top + eventHeight, body.width(), dateHeight),
                                            event.date, dateStyle);
                      }});

    // The code's place; its size is known once the other items are.
    const qsizetype codeAt = items.size();
    const QrCode code = QrCode::encode(badge.payload, QrCode::Level::L);
    items.append(Item{});

    if (badge.hasPill) {
        const TextStyle tableStyle{8, true, false, kDark, Qt::AlignHCenter};
        const Fitted table =
            fitted(canvas, badge.pill, tableStyle, width - 16, lineHeight(canvas, tableStyle), 5.5);
        const TextStyle pillStyle = table.style;
        const QString label = table.text;
        const QSizeF text = canvas.measure(label, pillStyle, width - 16);
        const QSizeF pill(text.width() + 16, text.height() + 5);
        items.append(Item{pill.height(), [&canvas, body, pill, label, pillStyle](double top) {
                              const QRectF rect(body.center().x() - pill.width() / 2, top, pill.width(), pill.height());
                              canvas.box(rect, kPillFill, kGrey, 0.5, 4);
                              canvas.textIn(rect, label, pillStyle);
                          }});
    } else {
        // Nothing to show, but it still counts among the gaps.
        items.append(Item{0, [](double) {}});
    }
    items.append(textItem(
        Fitted{QStringLiteral("Présentez ce badge à l'entrée"), TextStyle{7, false, true, kGrey, Qt::AlignHCenter}}));

    // The code with its white margin above and below (a point more: the
    // table pill's border has no room inside its line as text has), as
    // large as the badge gives it and as the texts leave room for.
    double others = 0;
    for (const Item &item : items)
        others += item.height;
    const auto margin = [&code](double side) { return code.quietZone(side) + 1; };
    double side = BadgePdfGenerator::qrSide(badgeHeight);
    while (side > kSmallestQrSide && others + side + 2 * margin(side) > body.height())
        side -= 1;
    const double quiet = margin(side);
    items[codeAt] = Item{side + 2 * quiet, [&canvas, body, side, quiet, code](double top) {
                             canvas.qr(QRectF(body.center().x() - side / 2, top + quiet, side, side), code, kDark);
                         }};
    return items;
}

// The items spread down the body with equal gaps, first at the top, last
// at the bottom.
void spread(const QList<Item> &items, const QRectF &body) {
    double total = 0;
    for (const Item &item : items)
        total += item.height;
    const double gap = items.size() > 1 ? qMax(0.0, (body.height() - total) / (items.size() - 1)) : 0;
    double top = body.top();
    for (const Item &item : items) {
        item.draw(top);
        top += item.height + gap;
    }
}

void drawBadge(PdfCanvas &canvas, const QRectF &rect, const Badge &badge, const Event &event) {
    canvas.box(rect, Qt::white, frameColor(badge.type), kFrameWidth, 8);
    drawHeader(canvas, rect, badge.type);
    const QRectF body(rect.left() + 8, rect.top() + kHeaderHeight + 7, rect.width() - 16,
                      rect.height() - kHeaderHeight - 14);
    spread(bodyItems(canvas, body, rect.height(), badge, event), body);
}

constexpr double kPageMargin = 72 / 2.54 * 2; // 2 cm
} // namespace

QString BadgePdfGenerator::payloadOf(const QVariantMap &badge) {
    return badgeOf(badge).payload;
}

QByteArray BadgePdfGenerator::generateSingle(const QVariantMap &map, const QVariantMap &reservation) {
    const Badge badge = badgeOf(map);
    const Event event = eventOf(reservation);
    return buildPdf(
        PdfPageFormat::a4(kPageMargin),
        [&](PdfCanvas &canvas) {
            const QRectF content = canvas.content();
            QRectF rect(0, 0, kSingleWidth, kSingleHeight);
            rect.moveCenter(content.center());
            drawBadge(canvas, rect, badge, event);
        },
        QStringLiteral("Badge — ") + badge.name);
}

QByteArray BadgePdfGenerator::generateAll(const QVariantList &list, const QVariantMap &reservation) {
    QList<Badge> badges;
    for (const QVariant &item : list)
        badges.append(badgeOf(item.toMap()));
    const Event event = eventOf(reservation);
    const int pages = pageCount(int(badges.size()));
    // The grid is placed on the page itself; the margin only sets where
    // the page numbers line up.
    return buildPdf(
        PdfPageFormat::a4(kSheetInset),
        [&](PdfCanvas &canvas) {
            for (int page = 0; page < pages; ++page) {
                if (page > 0)
                    canvas.newPage();
                for (int slot = 0; slot < kPerPage; ++slot) {
                    const qsizetype index = qsizetype(page) * kPerPage + slot;
                    if (index >= badges.size())
                        break;
                    const int row = slot / 2;
                    const int column = slot % 2;
                    const QRectF cell(kSheetInset + column * (cellWidth() + kColumnGap),
                                      kSheetInset + row * (cellHeight() + kRowGap), cellWidth(), cellHeight());
                    drawBadge(canvas, cell, badges[index], event);
                }
            }
        },
        QStringLiteral("Badges — ") + event.name, pageNumbers());
}

// Generated on a worker: the jobs get plain copies of what QML handed over.
PdfJob *BadgePdfGenerator::single(const QVariantMap &badge, const QVariantMap &reservation) {
    const QVariantMap guest = DocumentWorker::plain(badge);
    const QVariantMap event = DocumentWorker::plain(reservation);
    return new PdfJob([guest, event] { return generateSingle(guest, event); });
}

PdfJob *BadgePdfGenerator::all(const QVariantList &badges, const QVariantMap &reservation) {
    const QVariantList guests = DocumentWorker::plain(badges);
    const QVariantMap event = DocumentWorker::plain(reservation);
    return new PdfJob([guests, event] { return generateAll(guests, event); });
}
