#pragma once

// What a screen looks like, read off its items: whether a button wears the
// app's own style, and whether a text shows whole inside its card.

#include <QFont>
#include <QQuickItem>
#include <QRectF>

namespace KitLooks {

// The item itself when it is a button, else its first button inside.
inline QQuickItem *buttonIn(QQuickItem *item) {
    if (!item || item->inherits("QQuickAbstractButton"))
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = buttonIn(child))
            return found;
    return nullptr;
}

// The item under `item` that draws `text`.
inline QQuickItem *drawing(QQuickItem *item, const QString &text) {
    for (QQuickItem *child : item->childItems()) {
        if (child->property("text").toString() == text && child->property("font").isValid())
            return child;
        if (QQuickItem *found = drawing(child, text))
            return found;
    }
    return nullptr;
}

// The app's buttons write their text as typed on rounded corners; the
// stock style writes it in capitals on nearly square ones.
inline bool kitButton(QQuickItem *item) {
    QQuickItem *button = buttonIn(item);
    if (!button)
        return false;
    const auto *background = button->property("background").value<QQuickItem *>();
    const QQuickItem *label =
        drawing(button, button->property("text").toString().isEmpty() ? item->property("text").toString()
                                                                      : button->property("text").toString());
    return label && label->property("font").value<QFont>().capitalization() != QFont::AllUppercase &&
           background && background->property("radius").toReal() >= 8;
}

// A text shows whole: not cut short with "…", and inside `frame` on screen.
inline bool showsWhole(QQuickItem *text, QQuickItem *frame) {
    if (!text || !frame || text->property("truncated").toBool())
        return false;
    // The label's box, or its text where that runs past the box.
    const QRectF drawn =
        text->mapRectToScene(QRectF(0, 0, qMax(text->width(), text->property("contentWidth").toReal()),
                                    qMax(text->height(), text->property("contentHeight").toReal())));
    const QRectF box = frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height()));
    return box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(drawn);
}

} // namespace KitLooks
