#include "nombre_saisi.h"

#include <QStringList>

namespace {
bool estEspace(QChar c) {
    return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F);
}

// "100 000 000 000": grouped with plain spaces, as the messages' examples
// ask the user to type it.
QString enChiffres(qint64 n) {
    QString chiffres = QString::number(n);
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
    groupes.append(courant);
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
    for (const QChar c : t)
        if ((c < u'0' || c > u'9') && !estEspace(c))
            return refus(QStringLiteral("Chiffres seulement (ex. 12 500)"));
    const QString chiffres = sansGroupes(t);
    if (chiffres.isEmpty())
        return refus(QStringLiteral("Groupez les chiffres par trois (ex. 12 500)"));
    bool ok = false;
    const qint64 n = chiffres.toLongLong(&ok);
    if (!ok || n > maximum)
        return refus(QStringLiteral("Au plus %1").arg(enChiffres(maximum)));
    if (n < minimum)
        return refus(QStringLiteral("Au moins %1").arg(enChiffres(minimum)));
    return {n, {}};
}

NombreSaisi lireMontantSaisi(const QString &texte) {
    return lireNombreSaisi(texte, Saisie::kMontantMax);
}
