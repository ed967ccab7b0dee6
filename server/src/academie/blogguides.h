// The guides the back end publishes for the app's academy: our own texts,
// built into the server.
#pragma once

#include <QList>
#include <QString>

namespace zelka::server::blog {

struct Guide {
    QString slug;
    QString title;
    QString excerpt;
    QString category;
    int readingMinutes = 0;
    // Written in the small HTML subset the app's reader knows: h2, h3, p,
    // blockquote, ul/ol with li, and strong, em inside them.
    QString contentHtml;
};

// In the order the academy lists them.
const QList<Guide> &guides();
const Guide *findGuide(const QString &slug);

} // namespace zelka::server::blog
