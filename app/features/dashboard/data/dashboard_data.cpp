/*
 * Turns the JSON answers of a dashboard load into typed figures. readDashboard first checks the
 * outer shape of the answers, then reads the fields through small helpers that share one rule:
 * absent or null gives zero or empty, a wrong type goes to wrongShape, which throws. An exception
 * leaves no half-filled result, since the record is returned only at the end.
 */
#include "dashboard_data.h"

#include <QJsonArray>
#include <cmath>

#include "core/json/json_numbers.h"
#include "core/providers/provider_container.h"

namespace {
// Being noreturn, it lets the helpers carry on after the call without a return of their own.
[[noreturn]] void wrongShape(const char *what) {
    throw ProgrammingError(std::string("Réponse du tableau de bord inattendue : ") + what);
}

// Null is refused here, unlike in the field helpers; userOf therefore tests for absence before it
// calls this.
QJsonObject objectOf(const QJsonValue &value, const char *what) {
    if (!value.isObject())
        wrongShape(what);
    return value.toObject();
}

bool absent(const QJsonValue &value) {
    return value.isUndefined() || value.isNull();
}

double numberOr0(const QJsonObject &object, const char *key) {
    // Absence is tested before the type, because a null is not a double either and would otherwise
    // throw.
    const QJsonValue value = object.value(QLatin1String(key));
    if (absent(value))
        return 0;
    if (!value.isDouble())
        wrongShape(key);
    return value.toDouble();
}

// A count: whole, never negative, within the integers a double holds.
qint64 countOr0(const QJsonObject &object, const char *key) {
    const JsonNumbers::Whole count =
        JsonNumbers::whole(object.value(QLatin1String(key)), 0, JsonNumbers::kExactMax);
    if (count.problem == JsonNumbers::Problem::Absent)
        return 0;
    if (!count)
        wrongShape(key);
    return *count;
}

QJsonArray listOrEmpty(const QJsonObject &object, const char *key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (absent(value))
        return {};
    if (!value.isArray())
        wrongShape(key);
    return value.toArray();
}

QJsonObject userOf(const QJsonObject &me) {
    const QJsonValue user = me.value(QStringLiteral("user"));
    return absent(user) ? QJsonObject() : objectOf(user, "user");
}

QString firstNameOf(const QJsonObject &user) {
    const QJsonValue name = user.value(QStringLiteral("firstName"));
    if (absent(name))
        return {};
    if (!name.isString())
        wrongShape("firstName");
    return name.toString();
}

// Items that are not objects are dropped without an error: two objects and a number give two maps.
QVariantList mapsOnly(const QJsonArray &items) {
    QVariantList maps;
    for (const QJsonValue &item : items)
        if (item.isObject())
            maps.append(item.toObject().toVariantMap());
    return maps;
}
} // namespace

DashboardRead readDashboard(const DashboardAnswers &answers) {
    const QJsonObject reservations = objectOf(answers.reservations, "réservations");
    const QJsonObject finance = objectOf(answers.finance, "finances");
    if (!answers.espaces.isArray())
        wrongShape("espaces");
    const QJsonObject me = objectOf(answers.me, "compte");

    DashboardRead read;
    read.user = userOf(me);
    DashboardData &data = read.data;
    data.firstName = firstNameOf(read.user);
    data.totalReservations = countOr0(reservations, "totalReservations");
    // This counts the array's items whatever their type, while the next list keeps only the
    // objects.
    data.nbAujourdhui = int(listOrEmpty(reservations, "reservationsAujourdhui").size());
    data.prochaines = mapsOnly(listOrEmpty(reservations, "prochaines"));
    data.revenusMois = numberOr0(finance, "entrees");
    data.soldesEnAttente = numberOr0(finance, "enAttente");
    // An empty array is a valid answer and means the account has no space yet;
    // DashboardModel::view then says "welcome".
    data.aDesEspaces = !answers.espaces.toArray().isEmpty();
    return read;
}
