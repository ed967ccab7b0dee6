// Small pictures and bodies shared by the spaces tests.
#pragma once

#include "testsupport.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace zelka::server::test {

// The server tells images by their first bytes; the rest is filler.
inline QByteArray pngBytes(int size = 64) {
    QByteArray bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x08", 24);
    return bytes + QByteArray(qMax(0, size - 24), 'p');
}

inline QByteArray jpegBytes(int size = 64) {
    return QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(qMax(0, size - 4), 'j');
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
