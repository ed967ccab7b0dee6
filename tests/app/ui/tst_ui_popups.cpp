#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "core/theme/app_colors.h"
#include "kit_view.h"

namespace {
// A dropdown near the bottom of the window, so its list has to open upwards
// inside the window, and a menu opened at the right edge with an entry longer
// than the style's fixed width.
const QByteArray kPage = R"qml(
    Rectangle {
        color: AppColors.background
        Column {
            x: 20; y: 460; width: 360; spacing: 12
            AppComboBox {
                objectName: "choice"
                width: parent.width
                model: [{ label: "Salle de réception climatisée avec terrasse et parking privé", code: "salle" },
                        { label: "Jardin", code: "jardin" }, { label: "Rooftop", code: "rooftop" }]
                textRole: "label"
                valueRole: "code"
                currentIndex: -1
                placeholder: "Choisir un type"
            }
            AppIconButton { objectName: "tipped"; iconName: "info"; toolTip: "Plus d'informations" }
        }
        AppMenu {
            objectName: "menu"
            AppMenuItem { objectName: "shortEntry"; text: "Commandes (table)" }
            AppMenuItem { objectName: "longEntry"; text: "Contrôle d'accès (badges et billets imprimés)" }
        }
    })qml";

QColor pixelAt(const QImage &shot, QQuickItem *item, QPointF at) {
    const QPointF scene = item->mapToScene(at);
    return QColor(shot.pixel(scene.toPoint()));
}

bool insideWindow(QQuickItem *item, QSize window) {
    const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return r.top() >= 0 && r.left() >= 0 && r.bottom() <= window.height() && r.right() <= window.width();
}
} // namespace

// The dropdown, the menu and the tool tip of the kit, open, in each palette:
// drawn in the palette's own colours, nothing cut off, inside the window.
class TestPopups : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { KitView::prepareProcess(); }
    void cleanupTestCase() { AppColors::setIsDark(true); }

    void openPopupsFollowThePalette_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }

    void openPopupsFollowThePalette() {
        QFETCH(bool, dark);
        AppColors::setIsDark(dark);
        KitView kit(kPage, QSize(400, 640));
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        QQuickItem *combo = kit.item("choice");
        QVERIFY(combo);

        // Closed, no choice: the hint in the muted colour.
        auto *shown = combo->property("contentItem").value<QQuickItem *>();
        QCOMPARE(shown->property("text").toString(), QStringLiteral("Choisir un type"));
        QCOMPARE(shown->property("color").value<QColor>(), AppColors::textMuted());

        kit.click(combo);
        QVERIFY(kit.waitOpened("choiceList"));
        auto *list = qobject_cast<QQuickItem *>(
            kit.foundObject("choiceList")->property("background").value<QObject *>());
        QVERIFY(list);
        QVERIFY(insideWindow(list, kit.view().size()));
        QCOMPARE(list->width(), combo->width());
        QQuickItem *first = kit.item("choiceOption_0");
        QVERIFY(first);
        auto *firstText = first->property("contentItem").value<QQuickItem *>();
        QCOMPARE(firstText->property("color").value<QColor>(), AppColors::textPrimary());
        QVERIFY(firstText->property("truncated").toBool()); // the long choice ends in "…", inside the list
        QTest::qWait(200);
        QImage shot = kit.view().grabWindow();
        QCOMPARE(pixelAt(shot, list, QPointF(list->width() - 6, list->height() / 2)).rgb(), AppColors::card().rgb());
        QDir().mkpath(QStringLiteral(UI_SCREENSHOTS_DIR));
        shot.save(QStringLiteral(UI_SCREENSHOTS_DIR "/ui-dropdown-%1.png").arg(dark ? "dark" : "light"));

        // A choice closes the list and shows plainly.
        QSignalSpy activated(combo, SIGNAL(activated(int)));
        kit.click("choiceOption_2");
        QVERIFY(kit.waitOpened("choiceList", false));
        QCOMPARE(activated.count(), 1);
        QCOMPARE(combo->property("currentValue").toString(), QStringLiteral("rooftop"));
        QCOMPARE(shown->property("text").toString(), QStringLiteral("Rooftop"));
        QCOMPARE(shown->property("color").value<QColor>(), AppColors::textPrimary());

        // The menu, opened against the right edge: as wide as its longest
        // entry, every entry whole, inside the window.
        QObject *menu = kit.object("menu");
        QVERIFY2(menu, "no item menu");
        menu->setProperty("x", 390);
        menu->setProperty("y", 40);
        QMetaObject::invokeMethod(menu, "open");
        QVERIFY(kit.waitOpened("menu"));
        for (const char *name : {"shortEntry", "longEntry"}) {
            QQuickItem *entry = kit.item(name);
            QVERIFY2(entry, qPrintable(QStringLiteral("no item ") + name));
            auto *text = entry->property("contentItem").value<QQuickItem *>();
            QVERIFY2(!text->property("truncated").toBool(), name);
            QCOMPARE(text->property("color").value<QColor>(), AppColors::textPrimary());
            QVERIFY2(insideWindow(entry, kit.view().size()), name);
        }
        auto *menuBack = qobject_cast<QQuickItem *>(menu->property("background").value<QObject *>());
        QTest::qWait(200);
        shot = kit.view().grabWindow();
        QCOMPARE(pixelAt(shot, menuBack, QPointF(menuBack->width() - 4, menuBack->height() / 2)).rgb(),
                 AppColors::card().rgb());
        shot.save(QStringLiteral(UI_SCREENSHOTS_DIR "/ui-menu-%1.png").arg(dark ? "dark" : "light"));
        QMetaObject::invokeMethod(menu, "close");
        QVERIFY(kit.waitOpened("menu", false));

        // The tool tip of an icon button, on hover: made then, never before
        // (a list's cards have a button each).
        QQuickItem *tipped = kit.item("tipped");
        QVERIFY2(tipped, "no item tipped");
        for (QObject *o : tipped->findChildren<QObject *>())
            QVERIFY2(!o->inherits("QQuickToolTip"), "a tool tip made before any hover");
        QTest::mouseMove(&kit.view(), tipped->mapToScene(QPointF(20, 20)).toPoint());
        QQuickItem *tip = nullptr;
        QTRY_VERIFY((tip = [&]() -> QQuickItem * {
            for (QObject *o : tipped->findChildren<QObject *>())
                if (o->inherits("QQuickToolTip") && o->property("opened").toBool())
                    return o->property("background").value<QQuickItem *>();
            return nullptr;
        }()));
        QVERIFY(insideWindow(tip, kit.view().size()));
        QTest::qWait(100);
        shot = kit.view().grabWindow();
        QCOMPARE(pixelAt(shot, tip, QPointF(tip->width() - 3, tip->height() / 2)).rgb(), AppColors::card().rgb());
    }

    // A sheet lives in the window's overlay, outside the app's root: its
    // controls still take the palette and the app's accent, never the
    // style's light theme and pink (a switch's label was dark on the dark
    // sheet).
    void sheetControlsFollowThePalette_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }

    void sheetControlsFollowThePalette() {
        QFETCH(bool, dark);
        AppColors::setIsDark(dark);
        KitView kit(R"qml(
            import QtQuick.Controls.Material
            Item {
                BottomSheet {
                    objectName: "sheet"
                    title: "Nouveau serveur"
                    Switch {
                        id: manager
                        objectName: "managerSwitch"
                        checked: true
                        text: "Manager (remises et annulations)"
                        property color accentSeen: manager.Material.accentColor
                    }
                }
            })qml");
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        QMetaObject::invokeMethod(kit.object("sheet"), "open");
        QVERIFY(kit.waitOpened("sheet"));
        QQuickItem *manager = kit.item("managerSwitch");
        QVERIFY2(manager, "no item managerSwitch");
        auto *label = manager->property("contentItem").value<QQuickItem *>();
        QCOMPARE(label->property("color").value<QColor>(), AppColors::textPrimary());
        QCOMPARE(manager->property("accentSeen").value<QColor>(), AppColors::gold());
    }

    // Behind a modal sheet or dialog the screen is set back, darker, in
    // both palettes: the style's shade for its dark theme is a light grey
    // that washed the dark screen out.
    void modalShadeDarkensTheScreen_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }

    void modalShadeDarkensTheScreen() {
        QFETCH(bool, dark);
        AppColors::setIsDark(dark);
        KitView kit(R"qml(
            Rectangle {
                color: AppColors.background
                BottomSheet { objectName: "sheet"; title: "Encaisser 2 500 FCFA" }
                ConfirmDialog { objectName: "confirm"; title: "Annuler la vente ?" }
            })qml",
                    QSize(400, 640));
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        for (const char *name : {"sheet", "confirm"}) {
            QMetaObject::invokeMethod(kit.object(name), "open");
            QVERIFY(kit.waitOpened(name));
            QTest::qWait(250); // the shade's fade
            const QColor corner(kit.view().grabWindow().pixel(4, 4));
            QVERIFY2(corner.lightness() < AppColors::background().lightness(),
                     qPrintable(QStringLiteral("%1: %2 behind the shade, %3 without")
                                    .arg(name, corner.name(), AppColors::background().name())));
            QMetaObject::invokeMethod(kit.object(name), "close");
            QVERIFY(kit.waitOpened(name, false));
        }
    }

    // A success that follows a warning does not cover it at once, yet is
    // not held for the warning's whole time either: the user reads the
    // warning, then sees the success while it still matters (a refund's
    // "Acompte remboursé ✓" waited behind a long error and came too late).
    void aSuccessWaitsOnlyUntilTheWarningIsRead() {
        KitView kit(R"qml(
            Item { SnackBar { objectName: "snackBar" } })qml",
                    QSize(400, 640));
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        QObject *bar = kit.object("snackBar");
        QElapsedTimer shown;
        shown.start();
        QMetaObject::invokeMethod(bar, "showTone", Q_ARG(QVariant, "Rien de vos changements n'a été envoyé"),
                                  Q_ARG(QVariant, 60000), Q_ARG(QVariant, "warning"));
        QMetaObject::invokeMethod(bar, "showTone", Q_ARG(QVariant, "Enregistré"), Q_ARG(QVariant, 4000),
                                  Q_ARG(QVariant, "success"));
        QCOMPARE(kit.read("snackBar", "text").toString(), QStringLiteral("Rien de vos changements n'a été envoyé"));
        QTRY_COMPARE_WITH_TIMEOUT(kit.read("snackBar", "text").toString(), QStringLiteral("Enregistré"), 3000);
        QVERIFY2(shown.elapsed() < 30000, qPrintable(QString::number(shown.elapsed())));
        QCOMPARE(kit.read("snackBar", "tone").toString(), QStringLiteral("success"));
        // A second warning is never held: it takes the bar at once.
        QMetaObject::invokeMethod(bar, "showTone", Q_ARG(QVariant, "Connexion fermée"), Q_ARG(QVariant, 4000),
                                  Q_ARG(QVariant, "error"));
        QCOMPARE(kit.read("snackBar", "text").toString(), QStringLiteral("Connexion fermée"));
    }

    // Every modal popup of the app takes that shade.
    void modalPopupsUseTheShade() {
        QStringList offenders;
        QDirIterator files(QStringLiteral(APP_SOURCE_DIR), {QStringLiteral("*.qml")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            if (text.count(QStringLiteral("modal: true")) !=
                text.count(QStringLiteral("Overlay.modal: ModalScrim {}")))
                offenders.append(path);
        }
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QLatin1Char('\n'))));
    }

    // One style everywhere: screens use the kit's dropdown, menu and tool
    // tip, never the style's bare controls, which ignore the palette.
    void screensUseTheKitsPopups() {
        const QRegularExpression bare(QStringLiteral(R"((^|[^\w.])(ComboBox|Menu|MenuItem)\s*\{|ToolTip\.(text|visible))"));
        QStringList offenders;
        QDirIterator files(QStringLiteral(APP_SOURCE_DIR), {QStringLiteral("*.qml")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (path.contains(QStringLiteral("/core/ui/App")))
                continue;
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i)
                if (!lines[i].trimmed().startsWith(QStringLiteral("//")) && bare.match(lines[i]).hasMatch())
                    offenders.append(QStringLiteral("%1:%2").arg(path).arg(i + 1));
        }
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestPopups)
#include "tst_ui_popups.moc"
