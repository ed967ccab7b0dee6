#include "core/recordfields.h"

namespace zelka::server::records {

namespace {

QString foldedStatus(const QJsonObject &record) {
    QString s = record.value("statut").toString().trimmed().toUpper();
    s.replace(QChar(0x00C9), u'E'); // "ANNULÉE" and "ANNULEE" are the same status
    return s;
}

// "yyyy-MM-dd" in ASCII digits at the start, as the index compares days:
// Qt also reads "2024/02/10" or a blank ahead, which would sort elsewhere.
bool startsWithDay(const QString &text) {
    if (text.size() < 10)
        return false;
    for (qsizetype i = 0; i < 10; ++i) {
        const char16_t c = text[i].unicode();
        if (i == 4 || i == 7 ? c != u'-' : c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

std::optional<QDateTime> parseInstant(const QJsonValue &value) {
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QDateTime instant = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!instant.isValid())
        instant = QDateTime::fromString(text, Qt::ISODate);
    if (!instant.isValid()) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (!day.isValid())
            return std::nullopt;
        instant = day.startOfDay();
    }
    return instant;
}

std::optional<QDate> dayOf(const QJsonValue &value) {
    const QString text = value.toString();
    if (!value.isString() || !startsWithDay(text))
        return std::nullopt;
    QDateTime instant;
    if (text.size() == 10) {
        instant = QDate::fromString(text, Qt::ISODate).startOfDay();
    } else {
        // Qt reads a date alone out of a longer text too ("2024-02-10xyz"):
        // past the day, only a time is taken.
        instant = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!instant.isValid())
            instant = QDateTime::fromString(text, Qt::ISODate);
    }
    if (!instant.isValid())
        return std::nullopt;
    const QDate day = instant.toLocalTime().date();
    // An offset or the server's own zone moves a day written at either end of
    // the calendar past it (into the year 10000, or before the year 1), where
    // no month is ever read: such a day counts as written.
    if (day.year() < 1 || day.year() > 9999)
        return QDate::fromString(text.left(10), Qt::ISODate);
    return day;
}

bool isCancelled(const QJsonObject &record) {
    const QString status = foldedStatus(record);
    return status == u"ANNULEE" || status == u"ANNULE";
}

} // namespace zelka::server::records
