#include "validators.h"

#include <QRegularExpression>
#include <algorithm>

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
    const qsizetype digits = std::count_if(number.begin(), number.end(), [](QChar c) { return c.isDigit(); });
    return allowed.match(number).hasMatch() && digits >= kPhoneMinDigits ? QString()
                                                                         : QStringLiteral("Numéro invalide");
}

namespace {
bool isGroupSpace(QChar c) {
    return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F);
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool allDigits(const QString &text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isAsciiDigit);
}

Validators::AmountReading refused(const QString &problem) {
    return {std::nullopt, problem};
}

QString centimesProblem(const QString &typed) {
    return QStringLiteral("« %1 » : le FCFA n'a pas de centimes. Saisissez un montant entier, par exemple 12 500.")
        .arg(typed);
}

// "12 500" or "12.500": the first group of one to three digits, the others
// of exactly three.
std::optional<QString> ungrouped(const QString &whole, QChar separator) {
    const QStringList groups = whole.split(separator);
    if (groups.size() == 1)
        return allDigits(whole) ? std::optional(whole) : std::nullopt;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QString &group = groups.at(i);
        const bool sized = i == 0 ? group.size() >= 1 && group.size() <= 3 : group.size() == 3;
        if (!sized || !allDigits(group))
            return std::nullopt;
    }
    return groups.join(QString());
}
} // namespace

Validators::AmountReading Validators::readAmount(const QString &text) {
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return refused(QStringLiteral("Montant requis"));
    if (typed.startsWith(u'-'))
        return refused(QStringLiteral("Le montant ne peut pas être négatif."));
    const bool readable = std::all_of(typed.begin(), typed.end(), [](QChar c) {
        return isAsciiDigit(c) || isGroupSpace(c) || c == u'.' || c == u',';
    });
    if (!readable || typed.count(u',') > 1)
        return refused(QStringLiteral("Montant invalide : chiffres uniquement, par exemple 12 500."));

    QString whole = typed.section(u',', 0, 0);
    QString decimals = typed.contains(u',') ? typed.section(u',', 1) : QString();
    if (typed.contains(u',') && !allDigits(decimals))
        return refused(QStringLiteral("Montant invalide : chiffres uniquement, par exemple 12 500."));
    for (QChar &c : whole)
        if (isGroupSpace(c))
            c = u' ';
    // Without a comma, one dot followed by anything but three digits is a
    // decimal point ("12.5", "12.00").
    const qsizetype dot = whole.indexOf(u'.');
    if (!typed.contains(u',') && whole.count(u'.') == 1 && whole.size() - dot - 1 != 3) {
        decimals = whole.mid(dot + 1);
        whole = whole.left(dot);
        if (!allDigits(decimals))
            return refused(QStringLiteral("Montant invalide : chiffres uniquement, par exemple 12 500."));
    }
    if (decimals.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        return refused(centimesProblem(typed));

    const bool spaces = whole.contains(u' ');
    const bool dots = whole.contains(u'.');
    const std::optional<QString> digits =
        spaces && dots ? std::nullopt : ungrouped(whole, spaces ? u' ' : u'.');
    if (!digits)
        return refused(QStringLiteral("« %1 » : groupez les chiffres par trois, par exemple 12 500.").arg(typed));
    bool ok = false;
    const qint64 value = digits->size() <= 15 ? digits->toLongLong(&ok) : 0;
    if (!ok || value > kMaxAmount)
        return refused(QStringLiteral("Montant trop élevé : 100 000 000 000 FCFA au plus."));
    return {value, {}};
}

QString Validators::amount(const QString &text) {
    return text.trimmed().isEmpty() ? QString() : readAmount(text).problem;
}

double Validators::amountValue(const QString &text) {
    const AmountReading reading = readAmount(text);
    return reading.value ? double(*reading.value) : -1;
}
