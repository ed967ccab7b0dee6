/*
 * Builds chat links from numbers as people type them and opens them through UrlOpener, with a
 * snack bar when that fails and a Shell exists. The link carries the text only when there is one.
 */
#include "whatsapp.h"

#include "core/shell.h"
#include "url_opener.h"

QString whatsAppNumber(const QString &phone) {
    const QString written = phone.trimmed();
    QString digits;
    for (QChar c : written)
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    // Decided before the "00" is cut off, since nothing in the remaining digits would show it.
    const bool international = written.startsWith(u'+') || digits.startsWith(QStringLiteral("00"));
    if (digits.startsWith(QStringLiteral("00")))
        digits.remove(0, 2);
    if (digits.isEmpty() || international)
        return digits;
    // Côte d'Ivoire's numbers have ten digits since 2021; a local one may
    // itself begin with 225 (a fixed line), so length decides first.
    if (digits.size() == 10 || (digits.size() < 10 && !digits.startsWith(QStringLiteral("225"))))
        return QStringLiteral("225") + digits;
    // Reached by more than ten digits, or by fewer that start with 225: "2250708091011" has
    // thirteen and stays as it is.
    return digits;
}

QString whatsAppUrl(const QString &phone, const QString &text) {
    QString url = QStringLiteral("https://wa.me/") + whatsAppNumber(phone);
    if (!text.isEmpty())
        url += QStringLiteral("?text=") + encodeUriComponent(text);
    return url;
}

QCoro::Task<bool> openWhatsApp(QString url, QString unavailable) {
    const bool opened = co_await UrlOpener::open(url);
    if (!opened)
        if (Shell *shell = Shell::instance())
            shell->showSnack(unavailable, 4000, true);
    co_return opened;
}
