// The rules of a space's menu settings and figures, apart from the database:
// promo codes, the pick-up and loyalty settings, what customers' reviews add
// up to and the sales figures of a period. Pure functions, checked alone.
#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <variant>

namespace zelka::server::menuReglages {

inline constexpr int kMaxCode = 30;
inline constexpr int kMaxUsages = 1'000'000;
inline constexpr int kMaxZones = 100;
inline constexpr int kMaxDestinataires = 20;
inline constexpr int kMaxNom = 80;
inline constexpr int kMaxTel = 30;
inline constexpr int kMaxSeuil = 1000;
inline constexpr int kMaxJours = 366;
inline constexpr int kMaxBestSellers = 10;
inline constexpr int kMaxAvis = 50;

// A new promo code as stored: {code (upper case), type, valeur, minCommande,
// usageMax (null: no limit), usageCount 0, actif true}, or the French reason
// it is refused. Amounts go through the amounts helper; a percentage is 1 to
// 100, an amount off at least 1 franc.
std::variant<QJsonObject, QString> nouveauPromo(const QJsonObject &body);

// The pick-up settings of a space as stored, read whole from a PUT body, or
// the reason they are refused (no mode on, a zone without a name, an
// amount that does not read, too many entries).
std::variant<QJsonObject, QString> retraitConfig(const QJsonObject &body);
// What a space without settings offers: on site and take-away, no delivery.
QJsonObject retraitParDefaut();

// The loyalty settings as stored, or the reason they are refused.
std::variant<QJsonObject, QString> fideliteConfig(const QJsonObject &body);
QJsonObject fideliteParDefaut();

// {moyenne, nombre, avis}: the orders that carry a rating ("avisNote" 1 to
// 5), their average to two decimals, and the latest kMaxAvis of them, newest
// first, as {clientNom, avisNote, avisTexte, avisAt}.
QJsonObject avis(const QJsonArray &commandes);

// The figures of the orders given (those of the period), cancelled ones
// left out: {caTotal, nbCommandes, panierMoyen, parMode [{mode, nb, ca}] by
// revenue, heures [24 × {heure, nb}] by the hour each order was placed in
// `zone`, bestSellers [{nom, qte, ca}] by quantity, at most kMaxBestSellers}.
QJsonObject analytics(const QJsonArray &commandes, const QTimeZone &zone);

} // namespace zelka::server::menuReglages
