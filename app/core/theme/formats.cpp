#include "formats.h"

#include <QLocale>
#include <cmath>

namespace {
const QLocale &moneyLocale() {
    static const QLocale locale(QStringLiteral("fr_CI"));
    return locale;
}

const QLocale &frenchLocale() {
    static const QLocale locale(QLocale::French, QLocale::France);
    return locale;
}

// Half away from zero, so -2.5 and 2.5 round alike. A value that is not a
// number (a failed division upstream) shows as 0 rather than garbage.
qint64 wholeUnits(double value) {
    return std::isfinite(value) ? std::llround(value) : 0;
}

// How many times the character at `from` repeats.
qsizetype runLength(const QString &text, qsizetype from) {
    qsizetype end = from;
    while (end < text.size() && text.at(end) == text.at(from))
        ++end;
    return end - from;
}

// Quoted literal text is written the same way in both languages ('' for a
// quote, '…' around text): copied as it is, up to its closing quote.
qsizetype quotedLength(const QString &text, qsizetype from) {
    qsizetype end = from + 1;
    while (end < text.size() && text.at(end) != QLatin1Char('\''))
        ++end;
    return qMin(end + 1, text.size()) - from;
}

// The Qt spelling of one run of an ICU pattern letter. Letters both
// languages read alike (d, M, H, h, m, s) are kept.
QString qtRun(QChar letter, qsizetype count) {
    switch (letter.unicode()) {
    case 'E': // day of week, "format" form
    case 'c': // day of week, stand-alone form
        return count >= 4 ? QStringLiteral("dddd") : QStringLiteral("ddd");
    case 'L': // month, stand-alone form
        return QString(qMin<qsizetype>(count, 4), QLatin1Char('M'));
    case 'y':
        return count == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
    case 'a':
        return QStringLiteral("AP");
    case 'S': // fraction of a second
        return count >= 3 ? QStringLiteral("zzz") : QStringLiteral("z");
    case 'z': // time zone
        return QStringLiteral("t");
    default:
        return QString(count, letter);
    }
}
} // namespace

QString Formats::money(double amount) {
    return moneyLocale().toString(wholeUnits(amount)) + QStringLiteral("\u00A0FCFA");
}

QString Formats::number(double value) {
    return frenchLocale().toString(wholeUnits(value));
}

QString Formats::dateTime(const QDateTime &value) {
    return value.toLocalTime().toString(QStringLiteral("dd/MM/yyyy · HH:mm"));
}

QString Formats::date(const QDate &value) {
    return value.toString(QStringLiteral("dd/MM/yyyy"));
}

QString Formats::formatDate(const QDateTime &value, const QString &icuPattern) {
    if (!value.isValid())
        return {};
    return frenchLocale().toString(value, qtPattern(icuPattern));
}

QString Formats::qtPattern(const QString &icuPattern) {
    QString qt;
    for (qsizetype i = 0; i < icuPattern.size();) {
        const QChar c = icuPattern.at(i);
        if (c == QLatin1Char('\'')) {
            const qsizetype length = quotedLength(icuPattern, i);
            qt += icuPattern.mid(i, length);
            i += length;
        } else {
            const qsizetype length = runLength(icuPattern, i);
            qt += qtRun(c, length);
            i += length;
        }
    }
    return qt;
}
