/*
 * Reads numbers typed the French way and answers with a value or a message saying how to type it.
 * Both readers trim spaces, let blank text through without a message, refuse stray characters,
 * then have sansGroupes() check the thousands and join the digits before the conversion and the
 * range check. The order matters: later steps rely on what earlier ones refused, and the first
 * failure decides the message. ecrireDecimalSaisi() goes the other way, from a double to text with
 * a comma.
 */
#include "nombre_saisi.h"

#include <QStringList>

namespace {
// Plain, no-break and narrow no-break spaces all count, so a formatted amount pasted in still
// reads.
bool estEspace(QChar c) {
    return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F);
}

// "100 000 000 000": grouped with plain spaces, as the messages' examples
// ask the user to type it.
QString enChiffres(qint64 n) {
    QString chiffres = QString::number(n);
    // Stops before the first digit, or after the minus sign, so 100000 gives "100 000" with no
    // leading space.
    for (qsizetype at = chiffres.size() - 3; at > (n < 0 ? 1 : 0); at -= 3)
        chiffres.insert(at, u' ');
    return chiffres;
}

NombreSaisi refus(const QString &erreur) {
    return {std::nullopt, erreur};
}

// "12 500" -> "12500"; empty when the groups are not those of thousands.
QString sansGroupes(const QString &texte) {
    QStringList groupes;
    QString courant;
    for (const QChar c : texte) {
        if (!estEspace(c)) {
            courant += c;
        } else if (!courant.isEmpty()) {
            groupes.append(courant);
            courant.clear();
        }
    }
    // The text must not end in a space: the last group would be empty and the whole refused.
    groupes.append(courant);
    // A single group may have any length: "12500" passes, "1250 000" does not.
    if (groupes.first().size() > 3 && groupes.size() > 1)
        return {};
    for (qsizetype i = 1; i < groupes.size(); ++i)
        if (groupes[i].size() != 3)
            return {};
    return groupes.join(QString());
}
} // namespace

NombreSaisi lireNombreSaisi(const QString &texte, qint64 maximum, qint64 minimum) {
    QString t = texte;
    while (!t.isEmpty() && estEspace(t.front()))
        t.remove(0, 1);
    while (!t.isEmpty() && estEspace(t.back()))
        t.chop(1);
    if (t.isEmpty())
        return {};
    if (t.contains(u'.') || t.contains(u','))
        return refus(QStringLiteral("Nombre entier sans point ni virgule (ex. 12 500)"));
    // A minus sign is refused here too, so the number read below is never negative.
    for (const QChar c : t)
        if ((c < u'0' || c > u'9') && !estEspace(c))
            return refus(QStringLiteral("Chiffres seulement (ex. 12 500)"));
    const QString chiffres = sansGroupes(t);
    if (chiffres.isEmpty())
        return refus(QStringLiteral("Groupez les chiffres par trois (ex. 12 500)"));
    bool ok = false;
    const qint64 n = chiffres.toLongLong(&ok);
    // Only digits are left, so a failed conversion means a number too large for 64 bits and gets
    // the same message as one above the maximum.
    if (!ok || n > maximum)
        return refus(QStringLiteral("Au plus %1").arg(enChiffres(maximum)));
    if (n < minimum)
        return refus(QStringLiteral("Au moins %1").arg(enChiffres(minimum)));
    return {n, {}};
}

NombreSaisi lireMontantSaisi(const QString &texte) {
    return lireNombreSaisi(texte, Saisie::kMontantMax);
}

DecimalSaisi lireDecimalSaisi(const QString &texte, double maximum, int decimales) {
    QString t = texte;
    while (!t.isEmpty() && estEspace(t.front()))
        t.remove(0, 1);
    while (!t.isEmpty() && estEspace(t.back()))
        t.chop(1);
    if (t.isEmpty())
        return {};
    const auto refuse = [](const QString &erreur) { return DecimalSaisi{std::nullopt, erreur}; };
    // Points and commas are counted together, so "1.500,5" is refused.
    const qsizetype separateurs = t.count(u'.') + t.count(u',');
    if (separateurs > 1)
        return refuse(QStringLiteral("Une seule virgule, sans point pour les milliers (ex. 1 500 ou 12,5)"));
    for (const QChar c : t)
        if ((c < u'0' || c > u'9') && !estEspace(c) && c != u'.' && c != u',')
            return refuse(QStringLiteral("Chiffres seulement (ex. 12,5)"));
    qsizetype at = t.indexOf(u'.');
    if (at < 0)
        at = t.indexOf(u',');
    const QString entiere = at < 0 ? t : t.left(at);
    const QString fraction = at < 0 ? QString() : t.mid(at + 1);
    if (at >= 0) {
        if (fraction.isEmpty() || entiere.isEmpty() || estEspace(entiere.back()))
            return refuse(QStringLiteral("Un chiffre de chaque côté de la virgule (ex. 12,5)"));
        for (const QChar c : fraction)
            if (c < u'0' || c > u'9')
                return refuse(QStringLiteral("Chiffres seulement après la virgule (ex. 12,5)"));
        // Three digits are refused whatever `decimales` allows, since "150.000" may mean
        // thousands; testing this first gives the more helpful message.
        if (fraction.size() == 3)
            return refuse(QStringLiteral("Milliers avec un espace (ex. 150 000), décimales après une "
                                         "virgule (ex. 12,5)"));
        if (fraction.size() > decimales)
            return refuse(QStringLiteral("Au plus %1 chiffre(s) après la virgule").arg(decimales));
    }
    const QString chiffres = sansGroupes(entiere);
    if (chiffres.isEmpty())
        return refuse(QStringLiteral("Groupez les chiffres par trois (ex. 12 500)"));
    bool ok = false;
    const double n =
        (chiffres + (fraction.isEmpty() ? QString() : QStringLiteral(".") + fraction)).toDouble(&ok);
    if (!ok || n > maximum)
        return refuse(QStringLiteral("Au plus %1").arg(ecrireDecimalSaisi(maximum)));
    return {n, {}};
}

QString ecrireDecimalSaisi(double valeur) {
    // The shortest text that reads back as the same double.
    QString texte = QString::number(valeur, 'g', 17);
    // Seventeen significant digits always identify a double, and fewer often do: 12.5 settles at
    // three.
    for (int precision = 1; precision <= 17; ++precision) {
        const QString court = QString::number(valeur, 'g', precision);
        if (court.toDouble() == valeur) {
            texte = court;
            break;
        }
    }
    // 150000 settles at two digits as "1.5e+05", then is written "150000".
    if (texte.contains(u'e')) // large whole amounts come back in full
        texte = QString::number(valeur, 'f', 0);
    return texte.replace(u'.', u',');
}
