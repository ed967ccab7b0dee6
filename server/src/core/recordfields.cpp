#include "core/recordfields.h"

namespace zelka::server::records {

namespace {

QString foldedStatus(const QJsonObject &record) {
    QString s = record.value("statut").toString().trimmed().toUpper();
    s.replace(QChar(0x00C9), u'E'); // "ANNULÉE" and "ANNULEE" are the same status
    return s;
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

bool isCancelled(const QJsonObject &record) {
    const QString status = foldedStatus(record);
    return status == u"ANNULEE" || status == u"ANNULE";
}

} // namespace zelka::server::records
