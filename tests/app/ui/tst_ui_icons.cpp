/*
 * Checks the providers that draw the kit's icons and emoji, first by calling them directly and
 * then through a QML scene. The direct tests get a QImage back and judge its pixels, so they prove
 * what was painted, in which colour and at what size; paintedPixels and paintedOnlyIn give many of
 * these verdicts. The data slots supply names or ids with the results expected for them. The scene
 * tests load a KitView, wait until the item reports its image ready, and only then grab the
 * window, since an earlier shot could miss the picture.
 */
#include <QGuiApplication>
#include <QTest>

#include "core/ui/emoji_provider.h"
#include "core/ui/icon_provider.h"
#include "kit_view.h"

namespace {
// Pixels an icon actually paints.
int paintedPixels(const QImage &image) {
    // The comparison adds 0 or 1 per pixel, so a faint edge of alpha 1 counts as much as an opaque
    // stroke, and an empty image gives 0.
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            painted += qAlpha(image.pixel(x, y)) > 0;
    return painted;
}

// True when every fully painted pixel is `color` (give or take the
// rounding where two smoothed edges meet): the tint replaced the icon's own
// colour everywhere, strokes and fills alike.
bool paintedOnlyIn(const QImage &image, const QColor &color) {
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    // The tolerance is per channel: where 255 is wanted, 252 passes and 251 does not.
    const auto near = [](int a, int b) { return qAbs(a - b) <= 3; };
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb px = plain.pixel(x, y);
            // Only pixels of alpha 255 are judged, as smoothed edges are partly transparent. An
            // image without one returns true, so both callers also check how much was painted.
            if (qAlpha(px) == 255 && !(near(qRed(px), color.red()) && near(qGreen(px), color.green()) &&
                                       near(qBlue(px), color.blue())))
                return false;
        }
    }
    return true;
}

// Each name becomes a row of everyIconDrawsInItsTint, so an icon has to be listed here to be
// checked there.
const QStringList kNames = {
    "home",       "point_of_sale", "calendar",     "calendar_check", "building",  "grid",       "qr_scanner",
    "qr_code",    "person",        "person_add",   "group",          "wallet",    "tools",      "school",
    "funnel",     "document",      "cart_plus",    "ticket",         "clipboard", "receipt",    "eye",
    "eye_off",    "mail",          "error",        "warning",        "info",      "check",      "close",
    "arrow_back", "chevron_right", "chevron_left", "cloud_off",      "sync",      "bell",       "settings",
    "glass",      "restaurant",    "celebration",  "room_service",   "apps",      "workspaces", "search",
    "add",        "edit",          "delete",       "logout",         "sun",       "moon",       "phone",
    "lock",       "refresh",       "star",         "camera",         "image",     "upload",     "link",
    "share",      "print",         "copy"};
} // namespace

// Qt Test runs the private slots as tests. One that has a partner ending in _data runs once for
// each row the partner adds, with QFETCH reading the columns by name and type.
class TestIcons : public QObject {
    Q_OBJECT

  private slots:
    void everyIconDrawsInItsTint_data() {
        QTest::addColumn<QString>("name");
        // The name doubles as the row's tag, so a failure tells which icon broke.
        for (const QString &name : kNames)
            QTest::newRow(qPrintable(name)) << name;
    }

    void everyIconDrawsInItsTint() {
        QFETCH(QString, name);
        // The channels are 18, 158 and 74, much further apart than the tolerance of 3, so a swap
        // of red and blue would be noticed too.
        const QColor tint(0x12, 0x9E, 0x4A);
        const QImage image = IconProvider::render(name, tint, 48);
        QCOMPARE(image.size(), QSize(48, 48));
        // A line icon covers part of its square, never none or all of it.
        const int painted = paintedPixels(image);
        // The square has 2304 pixels. Integer division gives 2304 / 40 = 57, so at least 58 must
        // be painted; the upper limit is 2304 * 3 / 4 = 1728, so at most 1727 may be.
        QVERIFY2(painted > 48 * 48 / 40, qPrintable(QString::number(painted)));
        QVERIFY2(painted < 48 * 48 * 3 / 4, qPrintable(QString::number(painted)));
        QVERIFY(paintedOnlyIn(image, tint));
    }

    // The addresses AppIcon builds, down to the provider.
    void requestsReadColourAndSize_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("expectedSize");
        QTest::addColumn<QColor>("expectedColor");

        // Here the address says 24 while the caller asks 40, and 40 must win.
        QTest::newRow("hex without #, sourceSize wins")
            << "check?color=ff6600&size=24" << QSize(40, 40) << QSize(40, 40) << QColor(0xFF, 0x66, 0x00);
        // A default QSize is invalid and stands for no requested size. With none in the address
        // either, the icon comes out at 24.
        QTest::newRow("encoded #") << "check?color=%23ef4444" << QSize() << QSize(24, 24)
                                   << QColor(0xEF, 0x44, 0x44);
        QTest::newRow("size from the address")
            << "check?color=ffffff&size=18" << QSize() << QSize(18, 18) << QColor(Qt::white);
    }

    void requestsReadColourAndSize() {
        QFETCH(QString, id);
        QFETCH(QSize, requested);
        QFETCH(QSize, expectedSize);
        QFETCH(QColor, expectedColor);

        IconProvider provider;
        QSize size;
        const QImage image = provider.requestImage(id, &size, requested);
        // The size written through the pointer is checked apart from the image's own, because the
        // QML engine reads the former to size an Image that has no size set.
        QCOMPARE(size, expectedSize);
        QCOMPARE(image.size(), expectedSize);
        QVERIFY(paintedPixels(image) > 0);
        QVERIFY(paintedOnlyIn(image, expectedColor));
    }

    // Half-transparent tints (disabled states) keep their alpha.
    void alphaOfTheTintIsKept() {
        const QImage image = IconProvider::render(QStringLiteral("close"), QColor(0, 0, 0, 100), 48)
                                 .convertToFormat(QImage::Format_ARGB32);
        // Smoothed edges are fainter than the strokes, so the tint's alpha shows only in the
        // strongest pixel. A tint that lost its alpha would give 255, and one applied twice about
        // 100 * 100 / 255 = 39; only 98 to 102 passes.
        int strongest = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                strongest = qMax(strongest, qAlpha(image.pixel(x, y)));
        QVERIFY2(qAbs(strongest - 100) <= 2, qPrintable(QString::number(strongest)));
    }

    // Several rows stay close to the valid name "close", differing by a capital, an accent or a
    // suffix, and must still be refused: no case folding and no file name is accepted.
    void unknownOrPathLikeNamesDrawNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown") << "no_such_icon";
        QTest::newRow("parent folder") << "../qmldir";
        QTest::newRow("absolute") << ":/qt/qml/Zelka/App/core/ui/icons/home";
        QTest::newRow("empty") << "";
        QTest::newRow("upper case") << "Close";
        QTest::newRow("accented") << "closé";
        QTest::newRow("with a dot") << "close.svg";
    }

    void unknownOrPathLikeNamesDrawNothing() {
        QFETCH(QString, name);
        // The expected warning has to be registered before render runs. The test also fails if the
        // warning never comes, so a refused name must be reported and not just left blank.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no icon named"));
        const QImage image = IconProvider::render(name, Qt::red, 24);
        // A refused name still gives a transparent image of the size asked, not a null one.
        QCOMPARE(image.size(), QSize(24, 24));
        QCOMPARE(paintedPixels(image), 0);
    }

    // Through the engine: AppIcon reaches the provider and shows the tint.
    void appIconShowsTheTintedIcon() {
        KitView kit(R"(
            Rectangle {
                color: "white"
                AppIcon { objectName: "icon"; name: "add"; color: "#ff6600"; size: 48 }
            })",
                    QSize(64, 64));
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        // The check repeats while events are processed, giving the engine time to load the image
        // before the window is grabbed.
        QTRY_COMPARE(kit.read("icon", "status").toInt(), 1); // Image.Ready
        const QImage shot = kit.view().grabWindow();
        // The plus crosses the centre of the icon.
        QCOMPARE(QColor(shot.pixel(24, 24)).rgb(), QColor(0xFF, 0x66, 0x00).rgb());
        // This point is inside the 48-pixel icon but away from the plus, so the white page must
        // show through.
        QCOMPARE(QColor(shot.pixel(4, 4)).rgb(), QColor(Qt::white).rgb());
    }

    // A list's emoji come as images: the engine's address, encoded or not,
    // gives the same drawing at the size asked; nothing is drawn for an
    // empty text or one too long to be a mark.
    void emojiAreDrawnAtTheirSize_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("expectedSize");
        QTest::addColumn<bool>("painted");
        QTest::newRow("decoded, size in the address") << u8"🍺?size=18" << QSize() << QSize(18, 18) << true;
        // The escaped bytes are the UTF-8 form of the emoji in the row above. The requested 32
        // overrides the 18 in the address, as it does for icons.
        QTest::newRow("encoded, source size")
            << "%F0%9F%8D%BA?size=18" << QSize(32, 32) << QSize(32, 32) << true;
        QTest::newRow("no size") << u8"🍗" << QSize() << QSize(16, 16) << true;
        // An oversized request is not obeyed or cut down to some maximum: it gives the same 16 as
        // no size at all.
        QTest::newRow("absurd size") << u8"🍗?size=100000" << QSize() << QSize(16, 16) << true;
        QTest::newRow("empty") << "?size=18" << QSize() << QSize(18, 18) << false;
        // Seventeen UTF-16 units are refused, where a single emoji such as the ones above takes
        // two. The size is still honoured, with nothing painted.
        QTest::newRow("too long") << QString(17, u'x') + "?size=18" << QSize() << QSize(18, 18) << false;
    }

    void emojiAreDrawnAtTheirSize() {
        QFETCH(QString, id);
        QFETCH(QSize, requested);
        QFETCH(QSize, expectedSize);
        QFETCH(bool, painted);
        EmojiProvider provider;
        QSize size;
        const QImage image = provider.requestImage(id, &size, requested);
        QCOMPARE(size, expectedSize);
        QCOMPARE(image.size(), expectedSize);
        QCOMPARE(paintedPixels(image) > 0, painted);
    }

    void encodedAndDecodedEmojiDrawTheSame() {
        EmojiProvider provider;
        QSize size;
        // QImage equality covers size and pixels, so the two drawings must match exactly. Both ids
        // ask for 24, since a difference in size alone would make them unequal.
        QCOMPARE(provider.requestImage(QStringLiteral("%F0%9F%8D%BA?size=24"), &size, QSize()),
                 provider.requestImage(QString::fromUtf8(u8"🍺?size=24"), &size, QSize()));
    }

    // A mark that a text font draws (the service's gear, the dish without its
    // colour form) takes the colour the address asks, as a text of that colour
    // would: black on a dark card it could not be seen. A colour emoji keeps
    // its own colours.
    void marksTakeTheColourAsked_data() {
        // The light column tells whether more than half of the solid pixels must be near white.
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("light");
        QTest::newRow("gear in white") << u8"⚙?size=32&color=ffffff" << true;
        QTest::newRow("dish in white, colour encoded") << u8"🍽?size=32&color=%23ffffff" << true;
        QTest::newRow("gear, no colour") << u8"⚙?size=32" << false;
    }

    void marksTakeTheColourAsked() {
        QFETCH(QString, id);
        QFETCH(bool, light);
        EmojiProvider provider;
        QSize size;
        const QImage image = provider.requestImage(id, &size, QSize()).convertToFormat(QImage::Format_ARGB32);
        int painted = 0;
        int lightPixels = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // fromRgba keeps the pixel's alpha. The QColor constructor that takes a QRgb would
                // make it 255, and the test below would then let transparent pixels through.
                const QColor pixel = QColor::fromRgba(image.pixel(x, y));
                if (pixel.alpha() < 128)
                    continue;
                ++painted;
                // Lightness runs from 0 for black to 255 for white, so above 200 is close to
                // white.
                lightPixels += pixel.lightness() > 200;
            }
        // Without this floor a blank image would pass the row without a colour: 0 > 0 is false,
        // which is just what that row expects.
        QVERIFY(painted > 20);
        QCOMPARE(lightPixels > painted / 2, light);
    }

    void appEmojiReachesTheProvider() {
        // The items do not overlap: the emoji takes rows 0 to 31 and the gear starts at 32, so the
        // 48-pixel window holds both and each can be counted in its own square.
        KitView kit(R"(
            Rectangle {
                color: "white"
                AppEmoji { objectName: "emoji"; text: "🍺"; size: 32 }
                AppEmoji { objectName: "gear"; y: 32; text: "⚙"; size: 16; color: "#ff6600" }
            })",
                    QSize(48, 48));
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        QTRY_COMPARE(kit.read("emoji", "status").toInt(), 1); // Image.Ready
        const QImage shot = kit.view().grabWindow().convertToFormat(QImage::Format_RGB32);
        // Counts the pixels that differ from the white page; more than 100 of the 1024 must.
        int coloured = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                coloured += QColor(shot.pixel(x, y)).rgb() != QColor(Qt::white).rgb();
        QVERIFY2(coloured > 100, qPrintable(QString::number(coloured)));
        // The gear in the accent the item asks.
        QTRY_COMPARE(kit.read("gear", "status").toInt(), 1);
        // The window is grabbed again because the gear may have become ready after the first shot.
        // The copy cuts out its square, so the loops below start from 0.
        const QImage gear = kit.view().grabWindow().convertToFormat(QImage::Format_RGB32).copy(0, 32, 16, 16);
        int accent = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const QColor pixel(gear.pixel(x, y));
                // The ranges surround #ff6600, which is 255, 102, 0, and leave room for smoothed
                // edges. A pixel one tenth white is about 255, 117, 26 and counts; one half white
                // is about 255, 178, 128 and does not.
                accent += pixel.red() > 200 && pixel.green() > 60 && pixel.green() < 160 && pixel.blue() < 80;
            }
        QVERIFY2(accent > 5, qPrintable(QString::number(accent)));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp and not
// in a header.
QTEST_MAIN(TestIcons)
#include "tst_ui_icons.moc"
