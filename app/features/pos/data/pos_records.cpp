#include "pos_records.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/api/api_exception.h"

namespace {
QDateTime parseMoment(const QJsonValue &value) {
    const QString text = value.toString();
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDateTime::fromString(text, Qt::ISODate);
    return moment.isValid() ? moment.toLocalTime() : QDateTime();
}

QString momentText(const QDateTime &moment) {
    return moment.toString(Qt::ISODateWithMs);
}

QJsonArray objectsOf(const QString &text, const char *what) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        throw FormatError(QStringLiteral("Liste %1 illisible").arg(QLatin1String(what)));
    const QJsonArray items = document.array();
    for (const QJsonValue &item : items)
        if (!item.isObject())
            throw FormatError(QStringLiteral("Liste %1 illisible").arg(QLatin1String(what)));
    return items;
}
} // namespace

Caisse Caisse::fromJson(const QJsonObject &object) {
    return {object.value(QStringLiteral("id")).toString(), object.value(QStringLiteral("nom")).toString(),
            parseMoment(object.value(QStringLiteral("createdAt"))), object};
}

QJsonObject Caisse::toJson() const {
    QJsonObject object = stored;
    object.insert(QStringLiteral("id"), id);
    object.insert(QStringLiteral("nom"), nom);
    object.insert(QStringLiteral("createdAt"), momentText(createdAt));
    return object;
}

Vente Vente::fromJson(const QJsonObject &object) {
    Vente vente;
    vente.id = object.value(QStringLiteral("id")).toString();
    vente.createdAt = parseMoment(object.value(QStringLiteral("createdAt")));
    vente.total = object.value(QStringLiteral("total")).toDouble();
    vente.annule = object.value(QStringLiteral("annule")).toBool(false);
    vente.syncFinance = object.value(QStringLiteral("syncFinance")).toBool(false);
    vente.stored = object;
    return vente;
}

QJsonObject Vente::toJson() const {
    QJsonObject object = stored;
    object.insert(QStringLiteral("id"), id);
    object.insert(QStringLiteral("createdAt"), momentText(createdAt));
    object.insert(QStringLiteral("total"), total);
    object.insert(QStringLiteral("annule"), annule);
    object.insert(QStringLiteral("syncFinance"), syncFinance);
    return object;
}

Caisse defaultCaisse(const QDateTime &createdAt) {
    return {QStringLiteral("default"), QStringLiteral("Caisse principale"), createdAt, {}};
}

QList<Caisse> caissesFromText(const QString &text) {
    QList<Caisse> caisses;
    for (const QJsonValue &item : objectsOf(text, "des caisses"))
        caisses.append(Caisse::fromJson(item.toObject()));
    return caisses;
}

QList<Vente> ventesFromText(const QString &text) {
    QList<Vente> ventes;
    for (const QJsonValue &item : objectsOf(text, "des ventes"))
        ventes.append(Vente::fromJson(item.toObject()));
    return ventes;
}

QString caissesToText(const QList<Caisse> &caisses) {
    QJsonArray items;
    for (const Caisse &caisse : caisses)
        items.append(caisse.toJson());
    return QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact));
}
