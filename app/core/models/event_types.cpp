#include "event_types.h"

#include "core/services/reservation_documents/reservation_map.h"

// The one table of event types is the reservations' (ReservationMap): the
// quotes, the prospects and the contract show the same seven.
const QList<TypeEvenement> &typesEvenement() {
    static const QList<TypeEvenement> types = [] {
        QList<TypeEvenement> out;
        for (const QString &code : ReservationMap::typeCodes())
            out.append({code, ReservationMap::typeLabel(code)});
        return out;
    }();
    return types;
}

std::optional<QString> labelTypeEvenement(const QString &key) {
    for (const TypeEvenement &type : typesEvenement())
        if (type.key == key)
            return type.label;
    return std::nullopt;
}
