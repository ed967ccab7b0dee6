/*
 * Checks typed text and returns the French message to show, or an empty string when it passes.
 * Text rules are worked out here, while figure rules hand the text to the shared readers and pass
 * on their `erreur`. The key patterns limit which characters go in, not whether the figure is
 * valid.
 */
#include "validators.h"

#include <QRegularExpression>

#include "nombre_saisi.h"

QString Validators::required(const QString &text, const QString &message) {
    return text.trimmed().isEmpty() ? message : QString();
}

QString Validators::email(const QString &text) {
    const QString address = text.trimmed();
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    const bool valid = at > 0 && address.indexOf(QLatin1Char('.'), at) > at + 1 && !address.endsWith('.') &&
                       !address.contains(QLatin1Char(' '));
    return valid ? QString() : QStringLiteral("Email invalide");
}

QString Validators::minLength(const QString &text, int n) {
    return text.size() >= n ? QString() : QStringLiteral("%1 caractères minimum").arg(n);
}

QString Validators::phone(const QString &text) {
    const QString number = text.trimmed();
    if (number.isEmpty())
        return {};
    static const QRegularExpression allowed(QStringLiteral("^\\+?[0-9 ]+$"));
    // The pattern alone would pass "+ 12", so the digits are counted too, spaces and "+" left out.
    const qsizetype digits = std::count_if(number.begin(), number.end(), [](QChar c) { return c.isDigit(); });
    return allowed.match(number).hasMatch() && digits >= kPhoneMinDigits ? QString()
                                                                         : QStringLiteral("Numéro invalide");
}

QRegularExpression Validators::figureKeys() {
    return QRegularExpression(QStringLiteral("[0-9 \\x{00A0}\\x{202F}]*"));
}

QRegularExpression Validators::figureKeysWithPoint() {
    return QRegularExpression(QStringLiteral("[0-9. \\x{00A0}\\x{202F}]*"));
}

QRegularExpression Validators::figureKeysWithDecimal() {
    return QRegularExpression(QStringLiteral("[0-9., \\x{00A0}\\x{202F}]*"));
}

QString Validators::wholeNumber(const QString &text, qint64 maximum, qint64 minimum) {
    return lireNombreSaisi(text, maximum, minimum).erreur;
}

QString Validators::amount(const QString &text) {
    return lireMontantSaisi(text).erreur;
}

QString Validators::count(const QString &text) {
    return lireNombreSaisi(text, Saisie::kNombreMax).erreur;
}
