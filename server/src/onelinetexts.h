// Every route's one-line texts, in one table: names, phones, e-mails,
// labels, addresses, the texts a person types on one line and the app and
// the public pages show on one. The pipeline checks them on the body as it
// was sent, before the route reads it (and trims it): a tab, a line break or
// another control character anywhere is refused, and so is a text longer
// than its bound. The rows and their bounds are those of the table the app's
// forms are bounded by (shared/bounds/text_bounds.h). A text refused is
// never stored trimmed or cut.
#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace zelka::server::onelinetexts {

struct Field {
    // Where the text lies in the body: "nom", "details.telephone", a text of
    // each element of a list "zones[].nom", or each text of a list "images[]".
    QString path;
    int maxLength;
};

struct RouteTexts {
    QString method;
    QString pattern; // as the router holds it: "/api/v1/vovad/espaces/{id}"
    QList<Field> fields;
};

const QList<RouteTexts> &table();

// What is wrong with the first one-line text of the route's body that breaks
// the rule (a message naming its key), or nothing. A value that is no text is
// left to the route, which says what it expects there.
std::optional<QString> problem(const QString &method, const QString &pattern, const QJsonValue &body);

} // namespace zelka::server::onelinetexts
