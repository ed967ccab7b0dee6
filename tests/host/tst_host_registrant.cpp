#include "generated_plugin_registrant.h"
#include "plugin_call.h"

#include <QFile>
#include <QMetaMethod>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

struct Registered {
    QString name;
    std::unique_ptr<QObject> plugin;
};

} // namespace

class TestRegistrant : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();

    void registersEveryChannelOnceInOrder();
    void channelsAnswerTheirCalls_data();
    void channelsAnswerTheirCalls();
    void preferencesLiveInTheDataFolder();

  private:
    QObject *channel(const QString &name) const;

    QTemporaryDir m_data;
    std::vector<Registered> m_registered;
};

void TestRegistrant::initTestCase() {
    QVERIFY(m_data.isValid());
    qputenv("ZELKA_DATA_DIR", m_data.path().toLocal8Bit());
    RegisterGeneratedPlugins([this](const char *name, QObject *plugin) {
        m_registered.push_back({QString::fromUtf8(name), std::unique_ptr<QObject>(plugin)});
    });
}

void TestRegistrant::cleanupTestCase() {
    m_registered.clear();
}

QObject *TestRegistrant::channel(const QString &name) const {
    for (const Registered &entry : m_registered) {
        if (entry.name == name)
            return entry.plugin.get();
    }
    return nullptr;
}

void TestRegistrant::registersEveryChannelOnceInOrder() {
    const QStringList expected{
        QStringLiteral("connectivity"),
        QStringLiteral("file_selector"),
        QStringLiteral("firebase_core"),
        QStringLiteral("firebase_messaging"),
        QStringLiteral("local_notifications"),
        QStringLiteral("secure_storage"),
        QStringLiteral("barcode_scan"),
        QStringLiteral("package_info"),
        QStringLiteral("printing"),
        QStringLiteral("share"),
        QStringLiteral("shared_preferences"),
        QStringLiteral("sqflite"),
        QStringLiteral("url_launcher"),
    };
    QStringList names;
    for (const Registered &entry : m_registered) {
        names.append(entry.name);
        QVERIFY2(entry.plugin, qPrintable(entry.name));
        QVERIFY(!entry.plugin->parent());
        const QMetaObject *meta = entry.plugin->metaObject();
        QVERIFY2(meta->indexOfMethod("handle(QString,QVariantMap,QObject*)") >= 0, qPrintable(entry.name));
        QVERIFY2(meta->indexOfSignal("event(QString,QVariant)") >= 0, qPrintable(entry.name));
    }
    QCOMPARE(names, expected);
}

void TestRegistrant::channelsAnswerTheirCalls_data() {
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("expectedCode");
    QTest::addColumn<QVariant>("expectedValue");

    for (const char *name : {"barcode_scan", "printing", "share"})
        QTest::newRow(name) << QString::fromLatin1(name) << QStringLiteral("anything")
                            << QStringLiteral("unavailable") << QVariant();
    QTest::newRow("unknown method") << QStringLiteral("shared_preferences") << QStringLiteral("drop")
                                    << QStringLiteral("not_implemented") << QVariant();
    QTest::newRow("push client") << QStringLiteral("firebase_messaging")
                                 << QStringLiteral("requestPermission") << QString()
                                 << QVariant(QVariantMap{{QStringLiteral("authorized"), true}});
    QTest::newRow("desktop notifications, unknown method")
        << QStringLiteral("local_notifications") << QStringLiteral("anything")
        << QStringLiteral("not_implemented") << QVariant();
    QTest::newRow("push not configured")
        << QStringLiteral("firebase_core") << QStringLiteral("initialize") << QString()
        << QVariant(QVariantMap{{QStringLiteral("available"), false}});
    QTest::newRow("package info") << QStringLiteral("package_info") << QStringLiteral("get") << QString()
                                  << QVariant(QVariantMap{
                                         {QStringLiteral("appName"), QStringLiteral("Zelka Ridad")},
                                         {QStringLiteral("packageName"), QStringLiteral("ci.zelka.ridad")},
                                         {QStringLiteral("version"), QStringLiteral(ZELKA_PROJECT_VERSION)},
                                         {QStringLiteral("buildNumber"), QStringLiteral("1")},
                                     });
}

void TestRegistrant::channelsAnswerTheirCalls() {
    QFETCH(QString, channel);
    QFETCH(QString, method);
    QFETCH(QString, expectedCode);
    QFETCH(QVariant, expectedValue);

    QObject *plugin = this->channel(channel);
    QVERIFY(plugin);
    const PluginAnswer answer = callPlugin(plugin, method);
    QCOMPARE(answer.answerCount, 1);
    QCOMPARE(answer.code, expectedCode);
    if (expectedCode.isEmpty()) {
        QCOMPARE(answer.value, expectedValue);
    } else {
        QVERIFY(!answer.message.isEmpty());
    }
}

void TestRegistrant::preferencesLiveInTheDataFolder() {
    QVERIFY(callPlugin(channel(QStringLiteral("shared_preferences")), QStringLiteral("set"),
                       {{QStringLiteral("key"), QStringLiteral("k")}, {QStringLiteral("value"), true}})
                .ok);
    QVERIFY(QFile::exists(m_data.filePath(QStringLiteral("preferences.sqlite"))));
}

QTEST_MAIN(TestRegistrant)
#include "tst_host_registrant.moc"
