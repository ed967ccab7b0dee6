#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

#include "core/storage/key_lifetimes.h"

namespace {
// Keys that test programs make up for their own bookkeeping: the app never
// stores them.
const QHash<QString, QString> &testKeys() {
    static const QHash<QString, QString> keys{
        {QStringLiteral("crash_test_all_queued"), QStringLiteral("queue_crash_child: every write is queued")},
    };
    return keys;
}
} // namespace

// Runs after the app's tests (ctest's cleanup of their fixture): every key
// they wrote through a preferences store, noted one file per test, must have
// a declared lifetime, or nobody knows whether signing out keeps it.
class WrittenKeysTest : public QObject {
    Q_OBJECT

  private slots:
    void everyWrittenKeyHasADeclaredLifetime() {
        const QString folder = qEnvironmentVariable("ZELKA_WRITTEN_KEYS_DIR");
        QVERIFY2(!folder.isEmpty(), "ZELKA_WRITTEN_KEYS_DIR is not set: run through ctest");
        // An account's keys are stored under "acct/<account>/".
        static const QRegularExpression accountSpace(QStringLiteral("^acct/[^/]*/"));
        QStringList undeclared;
        int keys = 0;
        const QFileInfoList notes =
            QDir(folder).entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
        for (const QFileInfo &note : notes) {
            QFile file(note.filePath());
            QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(note.filePath()));
            const QStringList lines =
                QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString &physical : lines) {
                ++keys;
                const QString key = QString(physical).remove(accountSpace);
                if (!KeyLifetimes::lifetimeOf(key) && !testKeys().contains(key))
                    undeclared.append(QStringLiteral("\"%1\" written by %2").arg(key, note.baseName()));
            }
        }
        undeclared.removeDuplicates();
        qInfo("%d keys noted by %d tests", keys, int(notes.size()));
        QVERIFY2(undeclared.isEmpty(),
                 qPrintable(QStringLiteral("stored without a declared lifetime (KeyLifetimes):\n  ") +
                            undeclared.join(QStringLiteral("\n  "))));
    }
};

QTEST_GUILESS_MAIN(WrittenKeysTest)
#include "tst_written_keys.moc"
