// Small pictures and bodies shared by the spaces tests.
#pragma once

#include "testsupport.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace zelka::server::test {

// A real picture (the server decodes every photo), padded with filler after
// its end to at least size bytes: decoders stop at the image's end, so the
// filler is never served back.
inline QByteArray encodedImage(const char *format, int size) {
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes + QByteArray(qMax<qsizetype>(0, size - bytes.size()), 'f');
}

inline QByteArray pngBytes(int size = 64) {
    return encodedImage("PNG", size);
}

inline QByteArray jpegBytes(int size = 64) {
    return encodedImage("JPEG", size);
}

inline QString dataUrl(const QString &mime, const QByteArray &bytes) {
    return QStringLiteral("data:%1;base64,%2").arg(mime, QString::fromLatin1(bytes.toBase64()));
}

inline QString pngUrl(int size = 64) {
    return dataUrl(QStringLiteral("image/png"), pngBytes(size));
}

inline QString jpegUrl(int size = 64) {
    return dataUrl(QStringLiteral("image/jpeg"), jpegBytes(size));
}

inline QJsonArray photoUrls(int count) {
    QJsonArray urls;
    for (int i = 0; i < count; ++i)
        urls.append(i % 2 ? jpegUrl() : pngUrl());
    return urls;
}

// What the in-app space form sends.
inline QJsonObject managementSpaceBody() {
    return QJsonObject{{"canal", "app"},
                       {"nom", "Salle Akwaba"},
                       {"type", "salle_mariage"},
                       {"adresse", "Rue 12"},
                       {"commune", "Cocody"},
                       {"capaciteMax", 300},
                       {"cautionMontant", 25000.0},
                       {"acomptePourcentage", 50}};
}

// What the listing form sends before its photos: one formula, offline.
inline QJsonObject listingBody() {
    return QJsonObject{
        {"canal", "zelka"},
        {"nom", "Villa Lagune"},
        {"type", "villa"},
        {"description", "Une villa au bord de la lagune, avec jardin et piscine."},
        {"capaciteMax", 150},
        {"equipementsInclus", QJsonArray{"Parking", "Piscine"}},
        {"commune", "Assinie"},
        {"adresse", "Route de la plage"},
        {"horaireOuverture", "08:00"},
        {"horaireFermeture", "02:00"},
        {"cautionMontant", 0.0},
        {"acomptePourcentage", 50},
        {"delaiAnnulationHeures", 48},
        {"tarifs",
         QJsonArray{QJsonObject{
             {"libelle", "Soirée"}, {"type", "soiree"}, {"prixBase", 150000.0}, {"dureesIncluses", 8}}}},
    };
}

} // namespace zelka::server::test
