// The shared test fixtures' own promises: deadlines that grow with the time
// scale, and a lookup read through at once that reports what it missed
// rather than crash the run.
#include <QGuiApplication>
#include <QProcess>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

#include "deadline.h"
#include "screen_driver.h"

namespace {
// A window with one named item; the probe's lookups run against it.
bool loadScene(QQuickView &view, const QTemporaryDir &dir) {
    const QString path = dir.filePath(QStringLiteral("scene.qml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("import QtQuick\n"
               "Item { width: 200; height: 200\n"
               "    Item { objectName: 'here'; width: 20; height: 20 } }\n");
    file.close();
    view.setSource(QUrl::fromLocalFile(path));
    return view.rootObject() != nullptr;
}
} // namespace

// Run in a child process by the test below: each function reads through a
// lookup that finds nothing, on the same line, then goes on.
class MissingItemProbe : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        QVERIFY(loadScene(view, dir));
    }
    void readThroughFound() {
        ScreenDriver ui(&view);
        QVERIFY(ui.found(QStringLiteral("here"))->isVisible());
        QCOMPARE(ui.found(QStringLiteral("absentButton"))->property("text").toString(), QString());
        std::puts("went on after absentButton");
    }
    void readThroughAnyFound() {
        ScreenDriver ui(&view);
        ui.anyFound(QStringLiteral("absentSheet"))->setProperty("visible", false);
        std::puts("went on after absentSheet");
    }

  private:
    QTemporaryDir dir;
    QQuickView view;
};

class TestFixturesTest : public QObject {
    Q_OBJECT
  private slots:
    void theScaleIsReadFromItsVariable_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("scale");
        QTest::newRow("unset") << QString() << 5.0;
        QTest::newRow("a factor") << QStringLiteral("2.5") << 2.5;
        QTest::newRow("none") << QStringLiteral("1") << 1.0;
        QTest::newRow("zero") << QStringLiteral("0") << 5.0;
        QTest::newRow("negative") << QStringLiteral("-3") << 5.0;
        QTest::newRow("not a number") << QStringLiteral("lent") << 5.0;
        QTest::newRow("beyond reason") << QStringLiteral("1e9") << 5.0;
    }
    void theScaleIsReadFromItsVariable() {
        QFETCH(QString, text);
        QFETCH(double, scale);
        QCOMPARE(TestTime::scaleFrom(text), scale);
    }

    // QtTest's own QTRY_ macros wait the scaled deadline: a condition that
    // comes true after the plain time-out, well within the scaled one,
    // passes. QTRY counts its steps of at least 50 ms each, so the timer has
    // fired by the time the scaled steps are done, however busy the machine.
    void qtryWaitsTheScaledDeadline() {
        if (TestTime::scale() < 3)
            QSKIP("the time scale leaves no room between the plain and the scaled deadline");
        bool cameTrue = false;
        QTimer::singleShot(int(100 * (1 + TestTime::scale()) / 2), this, [&cameTrue] { cameTrue = true; });
        QTRY_VERIFY_WITH_TIMEOUT(cameTrue, 100);
    }

    // Before, such a line read through a null pointer and ended the whole
    // run; now each test fails where it asked, naming what is missing, and
    // the rest of the run goes on.
    void aMissingItemFailsItsTestInsteadOfCrashing() {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--missing-item-probe")});
        QVERIFY(probe.waitForFinished(deadline(30000)));
        const QString out = QString::fromUtf8(probe.readAll());
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 2); // two failures, no crash
        for (const char *name : {"absentButton", "absentSheet"}) {
            QVERIFY2(out.contains(QStringLiteral("no item ") + QLatin1String(name)), qPrintable(out));
            QVERIFY2(out.contains(QStringLiteral("went on after ") + QLatin1String(name)), qPrintable(out));
        }
        // Where the test asked, not inside the fixture.
        QVERIFY2(out.contains(QStringLiteral("tst_test_fixtures.cpp(")), qPrintable(out));
        QVERIFY2(!out.contains(QStringLiteral("screen_driver.cpp(")), qPrintable(out));
    }
};

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--missing-item-probe") == 0) {
        MissingItemProbe probe;
        return QTest::qExec(&probe, 1, argv);
    }
    TestFixturesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_test_fixtures.moc"
