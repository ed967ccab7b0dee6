#include <QDir>
#include <QFile>
#include <QTest>

#include "core/theme/app_colors.h"
#include "kit_view.h"

// Grabs the whole kit in each theme to a PNG, to be looked at: the pickers
// and a snack bar open over the page.
class TestGallery : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { KitView::prepareProcess(); }
    void cleanupTestCase() { AppColors::setIsDark(true); }

    void gallery_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }

    void gallery() {
        QFETCH(bool, dark);
        AppColors::setIsDark(dark);
        QFile source(QStringLiteral(UI_GALLERY_QML));
        QVERIFY(source.open(QIODevice::ReadOnly));
        KitView kit(source.readAll(), QSize(1520, 840));
        QVERIFY2(kit.load(), qPrintable(kit.errors()));

        for (const QString popup : {"datePicker", "timePicker"}) {
            QMetaObject::invokeMethod(kit.object(popup), "open");
            QVERIFY(kit.waitOpened(popup));
        }
        QMetaObject::invokeMethod(kit.object("snackBar"), "show", Q_ARG(QVariant, "Vente enregistrée"),
                                  Q_ARG(QVariant, 60000), Q_ARG(QVariant, false));
        QTRY_COMPARE(kit.read("snackBar", "opacity").toReal(), 1.0);
        // Icons arrive from the provider; the page is complete once the
        // colours and images are all in.
        QTRY_COMPARE(kit.root()->property("color").value<QColor>(), AppColors::background());
        QTest::qWait(300);

        const QImage shot = kit.view().grabWindow();
        QCOMPARE(QColor(shot.pixel(4, shot.height() - 4)).rgb(), AppColors::background().rgb());
        QDir().mkpath(QStringLiteral(UI_SCREENSHOTS_DIR));
        const QString path = QStringLiteral(UI_SCREENSHOTS_DIR "/ui-kit-%1.png").arg(dark ? "dark" : "light");
        QVERIFY(shot.save(path));
        qInfo("%s", qPrintable(path));
    }
};

QTEST_MAIN(TestGallery)
#include "tst_ui_gallery.moc"
