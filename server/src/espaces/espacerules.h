// What the spaces endpoints accept: the fields of a space, its tariffs and
// equipment items, photos sent as data URLs, UTC instants, and the
// conditions for putting a listing online. Pure functions over JSON, so that
// every rule can be checked without a server.
#pragma once

#include "core/imagestore.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace zelka::server::espaces {

inline const QString kCanalApp = QStringLiteral("app");
inline const QString kCanalZelka = QStringLiteral("zelka");

// A listing shows a gallery; a management space keeps a few pictures only.
inline constexpr int kListingPhotoLimit = 12;
inline constexpr int kManagementPhotoLimit = 5;

bool isListing(const QJsonObject &record);
int photoLimit(const QJsonObject &record);
QString photoLimitMessage(const QJsonObject &record);

// The problem with the client's fields of a space (types of the known keys,
// codes, non-empty name, amounts and percentages), or nothing, with the
// amounts then in whole francs. Keys the server keeps ("photos", "tarifs",
// "equipements") are checked elsewhere.
std::optional<QString> fieldProblem(QJsonObject &body);

// Validates a tariff or an equipment item and gives it its defaults, keeping
// only its known keys. The problem, or nothing with `item` ready to store.
std::optional<QString> normaliseTarif(QJsonObject &item);
std::optional<QString> normaliseEquipement(QJsonObject &item);

struct DecodedPhoto {
    QByteArray bytes;
    ImageInfo info;
};

// "data:image/png;base64,…" or "data:image/jpeg;base64,…" whose bytes really
// are an image of that kind and weigh at most maxBytes.
struct PhotoDecoding {
    std::optional<DecodedPhoto> photo;
    QString problem; // French, set when photo is empty
};
PhotoDecoding decodePhotoDataUrl(const QJsonValue &value, qint64 maxBytes);

// "2025-03-01T00:00:00.000Z": exactly this form, a real instant in UTC.
std::optional<qint64> parseUtcInstant(const QJsonValue &value);

// Why the record may not be online on the marketplace, or nothing. Only a
// listing with a photo, a description and a priced formula is shown there.
std::optional<QString> publicationProblem(const QJsonObject &record);

// What a space's deletion would leave open: the reservations naming it
// that are neither finished nor cancelled, its menu (products, tables), the
// menu orders placed for it not yet paid or cancelled, and its booking links
// still open to customers.
struct Attaches {
    int reservations = 0;
    int menuProduits = 0;
    int menuTables = 0;
    int commandes = 0;
    int liens = 0;
};
// Why the space cannot be deleted (French, each of them counted), or
// nothing: none of it is taken with the space, none is left without it.
std::optional<QString> deletionRefusal(const Attaches &attaches);

} // namespace zelka::server::espaces
