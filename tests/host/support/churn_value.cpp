#include "churn_value.h"

namespace {

// Big enough to span many database pages, so a write is never a single page.
constexpr int kPayloadLength = 256 * 1024;

QString payloadFor(int sequence) {
    QString payload(kPayloadLength, Qt::Uninitialized);
    for (int i = 0; i < kPayloadLength; ++i)
        payload[i] = QChar(u'a' + (i * 7 + sequence) % 26);
    return payload;
}

} // namespace

QString churnValue(int sequence) {
    return QStringLiteral("%1:").arg(sequence) + payloadFor(sequence);
}

int churnSequence(const QString &value) {
    const qsizetype colon = value.indexOf(u':');
    bool ok = false;
    const int sequence = value.left(colon).toInt(&ok);
    if (colon <= 0 || !ok || sequence < 0)
        return -1;
    return value == churnValue(sequence) ? sequence : -1;
}
