#include "file_names.h"

#include <QRegularExpression>
#include <QStringList>

namespace {
const QLatin1Char kReplacement('_');

bool isInvisible(QChar c) {
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Other_Format ||
           category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

bool isForbidden(QChar c) {
    // Besides the separators, the characters other systems refuse: the
    // file may be copied to a USB key or sent to a Windows user.
    static const QString reserved = QStringLiteral("/\\<>:\"|?*");
    return reserved.contains(c) || isInvisible(c);
}

// Half of a surrogate pair without its other half: no character at all,
// and no file system can store it.
bool isLoneSurrogate(const QString &text, qsizetype i) {
    const QChar c = text[i];
    if (c.isHighSurrogate())
        return i + 1 >= text.size() || !text[i + 1].isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !text[i - 1].isHighSurrogate();
    return false;
}

// What a name may end with that nobody sees or that Windows drops: spaces,
// dots, tabs, newlines, invisible marks and broken characters. Removed
// before the extension is looked for, so "facture.pdf\t" keeps its ".pdf".
QString dropTrailingJunk(const QString &text) {
    qsizetype last = text.size();
    while (last > 0) {
        const QChar c = text[last - 1];
        if (c == u'.' || c.isSpace() || isInvisible(c) || isLoneSurrogate(text, last - 1))
            --last;
        else
            break;
    }
    return text.left(last);
}

QString replaceForbidden(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isSpace())
            out.append(QChar(u' '));
        else if (isForbidden(c) || isLoneSurrogate(text, i))
            out.append(kReplacement);
        else
            out.append(c);
    }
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
    static const QRegularExpression tail(QStringLiteral("^(.*)\\.([\\p{L}\\p{N}]{1,10})$"),
                                         QRegularExpression::DotMatchesEverythingOption);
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

QString cleanOnce(const QString &name, const QString &fallback) {
    const QString cleaned = collapseRuns(replaceForbidden(dropTrailingJunk(name)));
    QString stem;
    QString extension;
    splitExtension(cleaned, &stem, &extension);
    stem = trimDotsAndSpaces(stem);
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
} // namespace

QString safeFileName(const QString &name, const QString &fallback) {
    // A name cut to length may end in what looks like an extension of its
    // own ("salle .de"); cleaning the result again settles it, so a name
    // that went through once comes out of a second pass unchanged.
    // Broken and invisible characters are dealt with before normalising,
    // which need not keep them as they were.
    const QString readable = replaceForbidden(dropTrailingJunk(name));
    QString current = cleanOnce(readable.normalized(QString::NormalizationForm_C), fallback);
    for (int pass = 0; pass < 3; ++pass) {
        const QString next = cleanOnce(current, fallback);
        if (next == current)
            break;
        current = next;
    }
    return current;
}
