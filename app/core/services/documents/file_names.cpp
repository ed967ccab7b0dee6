#include "file_names.h"

#include <QRegularExpression>
#include <QStringList>

namespace {
const QLatin1Char kReplacement('_');

bool isForbidden(QChar c) {
    // Besides the separators, the characters other systems refuse: the
    // file may be copied to a USB key or sent to a Windows user.
    static const QString reserved = QStringLiteral("/\\<>:\"|?*");
    const QChar::Category category = c.category();
    return reserved.contains(c) || category == QChar::Other_Control || category == QChar::Other_Format ||
           category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

QString replaceForbidden(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        out.append(c.isSpace() ? QChar(u' ') : (isForbidden(c) ? QChar(kReplacement) : c));
    return out;
}

QString collapseRuns(QString text) {
    static const QRegularExpression spaces(QStringLiteral(" {2,}"));
    static const QRegularExpression dots(QStringLiteral("\\.{2,}"));
    text.replace(spaces, QStringLiteral(" "));
    text.replace(dots, QStringLiteral("."));
    return text;
}

// Leading dots hide the file; trailing dots and spaces are dropped by Windows.
QString trimDotsAndSpaces(const QString &text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && (text[first] == u'.' || text[first] == u' '))
        ++first;
    while (last > first && (text[last - 1] == u'.' || text[last - 1] == u' '))
        --last;
    return text.mid(first, last - first);
}

bool isDeviceName(const QString &stem) {
    static const QRegularExpression device(QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return device.match(stem.section(u'.', 0, 0).trimmed()).hasMatch();
}

// A short run of letters and digits after the last dot is kept as the
// extension, so truncation never cuts it off.
void splitExtension(const QString &name, QString *stem, QString *extension) {
    static const QRegularExpression tail(QStringLiteral("^(.*)\\.([\\p{L}\\p{N}]{1,10})$"));
    const QRegularExpressionMatch match = tail.match(name);
    if (match.hasMatch()) {
        *stem = match.captured(1);
        *extension = match.captured(2);
    } else {
        *stem = name;
        extension->clear();
    }
}

// Cuts whole characters (never half a surrogate pair) until the UTF-8 form fits.
QString truncateToBytes(QString text, qsizetype maxBytes) {
    while (!text.isEmpty() && text.toUtf8().size() > maxBytes) {
        text.chop(1);
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

QString cleanPart(const QString &part) {
    return trimDotsAndSpaces(collapseRuns(replaceForbidden(part)));
}
} // namespace

QString safeFileName(const QString &name, const QString &fallback) {
    QString stem;
    QString extension;
    splitExtension(name.normalized(QString::NormalizationForm_C), &stem, &extension);
    stem = cleanPart(stem);
    extension = cleanPart(extension);
    if (stem.isEmpty())
        stem = fallback;
    if (isDeviceName(stem))
        stem.prepend(kReplacement);
    const qsizetype extensionBytes = extension.isEmpty() ? 0 : extension.toUtf8().size() + 1;
    stem = trimDotsAndSpaces(truncateToBytes(stem, kMaxFileNameBytes - extensionBytes));
    if (stem.isEmpty())
        stem = fallback;
    return extension.isEmpty() ? stem : stem + u'.' + extension;
}
