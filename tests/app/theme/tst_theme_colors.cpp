/*
 * Checks the dark and light colour sets, blending between them, the choice of set by
 * AppColors::of(), and the text styles of AppTheme. A table ties each colour's name to its field
 * and static getter, so one test body serves them all. The dark flag is static and shared: setting
 * it changes the getters at once, while the colours published as properties of an AppColors object
 * fade to the new set. Checks on published colours therefore poll for the end of a fade, and
 * init() returns to dark before each test.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "deadline.h"

namespace {
using Field = QRgb AppColorsData::*;
using StaticGetter = QColor (*)();

// The name must also be the property's name on AppColors, because shownIn() looks it up by that
// text.
struct NamedColor {
    const char *name;
    Field field;
    StaticGetter getter;
};

// uniform(), toString() and colorNamed() all work from this table. A colour added to AppColorsData
// needs a row here, or uniform() won't set it and failure messages will leave it out.
const NamedColor kColors[] = {
    {"background", &AppColorsData::background, &AppColors::background},
    {"surface", &AppColorsData::surface, &AppColors::surface},
    {"card", &AppColorsData::card, &AppColors::card},
    {"border", &AppColorsData::border, &AppColors::border},
    {"textPrimary", &AppColorsData::textPrimary, &AppColors::textPrimary},
    {"textMuted", &AppColorsData::textMuted, &AppColors::textMuted},
    {"gold", &AppColorsData::gold, &AppColors::gold},
    {"success", &AppColorsData::success, &AppColors::success},
    {"warning", &AppColorsData::warning, &AppColors::warning},
    {"error", &AppColorsData::error, &AppColors::error},
    {"info", &AppColorsData::info, &AppColors::info},
};

// A misspelt name in a data row stops the whole run: qFatal() doesn't return, so no value is
// needed after it.
const NamedColor &colorNamed(const QByteArray &name) {
    for (const NamedColor &color : kColors)
        if (name == color.name)
            return color;
    qFatal("unknown colour %s", name.constData());
}

// Gives each listed colour the same value, so a blend can be worked out by hand for one colour and
// checked on the whole set.
AppColorsData uniform(QRgb value) {
    AppColorsData set;
    for (const NamedColor &color : kColors)
        set.*color.field = value;
    return set;
}

// Reads through the property system, as a QML binding would, so it sees the fading value and not
// the static getter's. An unknown name gives an invalid colour.
QColor shownIn(const QObject &publisher, const char *name) {
    return publisher.property(name).value<QColor>();
}
} // namespace

// QCOMPARE calls this to print sets that differ, as in "background=ff0a0a0f surface=...". It sits
// outside the unnamed namespace so that lookup by argument type finds it. QtTest frees the result
// with delete[], which is why it is allocated by qstrdup().
char *toString(const AppColorsData &set) {
    QStringList parts;
    for (const NamedColor &color : kColors)
        parts << QStringLiteral("%1=%2").arg(color.name).arg(set.*color.field, 8, 16, QLatin1Char('0'));
    return qstrdup(parts.join(QLatin1Char(' ')).toUtf8().constData());
}

class TestThemeColors : public QObject {
    Q_OBJECT

  private slots:
    void init() { AppColors::setIsDark(true); }
    // A test may end in light, and init() won't run again after the last one.
    void cleanupTestCase() { AppColors::setIsDark(true); }

    // The expected values are written out as 0xAARRGGBB instead of being taken from the sets, so a
    // palette change has to be made here too.
    void palettes_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QRgb>("dark");
        QTest::addColumn<QRgb>("light");
        // The name is wrapped in QByteArray because QtTest turns a bare literal into a QString,
        // which would not match the column's type.
        QTest::newRow("background") << QByteArray("background") << 0xFF0A0A0Fu << 0xFFF5F5F7u;
        QTest::newRow("surface") << QByteArray("surface") << 0xFF14141Cu << 0xFFFFFFFFu;
        QTest::newRow("card") << QByteArray("card") << 0xFF1A1A24u << 0xFFFFFFFFu;
        QTest::newRow("border") << QByteArray("border") << 0xFF2A2A35u << 0xFFE5E5EAu;
        QTest::newRow("textPrimary") << QByteArray("textPrimary") << 0xFFF5F5F7u << 0xFF0A0A0Fu;
        QTest::newRow("textMuted") << QByteArray("textMuted") << 0xFF8A8A95u << 0xFF666680u;
        QTest::newRow("gold") << QByteArray("gold") << 0xFFFF6600u << 0xFFFF6600u;
        QTest::newRow("success") << QByteArray("success") << 0xFF4ADE80u << 0xFF16A34Au;
        QTest::newRow("warning") << QByteArray("warning") << 0xFFF59E0Bu << 0xFFD97706u;
        QTest::newRow("error") << QByteArray("error") << 0xFFEF4444u << 0xFFDC2626u;
        QTest::newRow("info") << QByteArray("info") << 0xFF60A5FAu << 0xFF2563EBu;
    }

    // The sets themselves, the static getters that follow isDark, and the
    // QML property of the same name.
    void palettes() {
        QFETCH(QByteArray, name);
        QFETCH(QRgb, dark);
        QFETCH(QRgb, light);
        const NamedColor &color = colorNamed(name);
        QCOMPARE(AppColorsData::dark().*color.field, dark);
        QCOMPARE(AppColorsData::light().*color.field, light);

        // Created while dark is in force, so it starts on the dark set with no fade running.
        AppColors published;
        QCOMPARE(color.getter().rgba(), dark);
        QCOMPARE(shownIn(published, name).rgba(), dark);
        AppColors::setIsDark(false);
        QCOMPARE(color.getter().rgba(), light);
        // The getter on the line above is already light, but the property is still fading and has
        // to be polled.
        QTRY_COMPARE(shownIn(published, name).rgba(), light);
    }

    void lerp_data() {
        QTest::addColumn<AppColorsData>("from");
        QTest::addColumn<AppColorsData>("to");
        QTest::addColumn<double>("t");
        QTest::addColumn<AppColorsData>("expected");
        const AppColorsData dark = AppColorsData::dark();
        const AppColorsData light = AppColorsData::light();
        QTest::newRow("start") << dark << light << 0.0 << dark;
        QTest::newRow("end") << dark << light << 1.0 << light;
        // Alpha is blended like the other channels: half of 255 is 127.5, which rounds up to 128,
        // or 0x80.
        QTest::newRow("alpha fades too")
            << uniform(0x00000000) << uniform(0xFFFFFFFF) << 0.5 << uniform(0x80808080);
        // A quarter of the way from 0 to 3 is 0.75, which rounds to 1; cutting off the fraction
        // would give 0.
        QTest::newRow("rounded to nearest")
            << uniform(0xFF000000) << uniform(0xFF030303) << 0.25 << uniform(0xFF010101);
        // Red rises from 0x10 to 0x30, green stays at 0x20 and blue falls from 0x30 to 0x10, so
        // all three meet at 0x20.
        QTest::newRow("channels apart")
            << uniform(0xFF102030) << uniform(0xFF302010) << 0.5 << uniform(0xFF202020);
    }

    // Runs each row through both overloads, the typed one and the one taking a QVariant, which
    // must agree.
    void lerp() {
        QFETCH(AppColorsData, from);
        QFETCH(AppColorsData, to);
        QFETCH(double, t);
        QFETCH(AppColorsData, expected);
        QCOMPARE(from.lerp(to, t), expected);
        QCOMPARE(from.lerp(QVariant::fromValue(to), t), expected);
    }

    // Worked on real colours: background red goes from 10 to 245, giving 127.5 and so 0x80, and
    // its blue from 15 to 247, giving 131 or 0x83. Gold is the same in both sets and must not
    // drift.
    void lerpHalfWayBetweenThemes() {
        const AppColorsData mid = AppColorsData::dark().lerp(AppColorsData::light(), 0.5);
        QCOMPARE(mid.background, 0xFF808083u);
        QCOMPARE(mid.info, 0xFF4384F3u);
        QCOMPARE(mid.gold, 0xFFFF6600u);
    }

    // A single colour is not a set either, so it has to be refused just like a number or an empty
    // value.
    void lerpWithSomethingElseKeepsTheSet_data() {
        QTest::addColumn<QVariant>("other");
        QTest::newRow("nothing") << QVariant();
        QTest::newRow("a number") << QVariant(0.5);
        QTest::newRow("a colour") << QVariant::fromValue(QColor(Qt::white));
    }

    void lerpWithSomethingElseKeepsTheSet() {
        QFETCH(QVariant, other);
        // At 0.7 any blending would show, so equality proves the starting set came back untouched.
        QCOMPARE(AppColorsData::dark().lerp(other, 0.7), AppColorsData::dark());
    }

    void ofFallsBackToTheSetInForce_data() {
        QTest::addColumn<QVariant>("extension");
        QTest::addColumn<bool>("isDark");
        QTest::addColumn<AppColorsData>("expected");
        // Differs from both palettes, so a row can't pass by falling back to one of them.
        const AppColorsData custom = uniform(0xFF123456);
        QTest::newRow("extension wins over dark") << QVariant::fromValue(custom) << true << custom;
        QTest::newRow("extension wins over light") << QVariant::fromValue(custom) << false << custom;
        QTest::newRow("missing, dark") << QVariant() << true << AppColorsData::dark();
        QTest::newRow("missing, light") << QVariant() << false << AppColorsData::light();
        // A value of the wrong type is treated like a missing one.
        QTest::newRow("other kind, light")
            << QVariant(QStringLiteral("x")) << false << AppColorsData::light();
    }

    void ofFallsBackToTheSetInForce() {
        QFETCH(QVariant, extension);
        QFETCH(bool, isDark);
        QFETCH(AppColorsData, expected);
        AppColors::setIsDark(isDark);
        // Compared without waiting, because of() returns a whole set and is not subject to the
        // fade.
        QCOMPARE(AppColors::of(extension), expected);
    }

    // isDark switches at once; the colours leave the old set and land
    // exactly on the new one.
    void switchFadesThePublishedColours() {
        AppColors published;
        QSignalSpy darkSpy(&published, &AppColors::isDarkChanged);
        AppColors::setIsDark(false);
        QCOMPARE(darkSpy.size(), 1);
        QCOMPARE(published.property("isDark").toBool(), false);
        // No event loop has run since the switch, so the fade hasn't moved and the old colour is
        // still published.
        QCOMPARE(shownIn(published, "background").rgba(), AppColorsData::dark().background);

        QTRY_COMPARE(shownIn(published, "background").rgba(), AppColorsData::light().background);
        // Needs no polling: once background has landed, the other colours must have landed too.
        QCOMPARE(shownIn(published, "textMuted").rgba(), AppColorsData::light().textMuted);

        // Setting the value already in force must not signal again, so the count stays at 1.
        AppColors::setIsDark(false);
        QCOMPARE(darkSpy.size(), 1);
    }

    // A switch back during a fade starts from what is on screen: no jump to
    // either set, and the end is exactly the first set again.
    void switchBackDuringFadeStartsFromTheScreen() {
        AppColors published;
        QSignalSpy frames(&published, &AppColors::colorsChanged);
        AppColors::setIsDark(false);
        // Waits for the first frame that visibly changes the background, and fails if the signal
        // stops coming within the deadline.
        while (shownIn(published, "background").rgba() == AppColorsData::dark().background)
            QVERIFY(frames.wait(deadline(5000)));
        const QRgb onScreen = shownIn(published, "background").rgba();
        // On a slow machine the first change seen may already be the final colour, which leaves no
        // half-way state to test.
        if (onScreen == AppColorsData::light().background)
            QSKIP("The fade ended before its first frame could be seen");

        AppColors::setIsDark(true);
        // Read straight after the switch back, before another frame can run, so a jump to either
        // set would show.
        QCOMPARE(shownIn(published, "background").rgba(), onScreen);
        QTRY_COMPARE(shownIn(published, "background").rgba(), AppColorsData::dark().background);
        QCOMPARE(shownIn(published, "info").rgba(), AppColorsData::dark().info);
    }

    void qmlBindingsFollowTheSwitch() {
        QQmlEngine engine;
        // The app's QML module is compiled into the resources, and the import below is resolved
        // from there.
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Zelka.App
            QtObject {
                property bool dark: AppColors.isDark
                property color card: AppColors.card
                property int materialTheme: AppTheme.materialTheme
                property color foreground: AppTheme.foreground
                property color accent: AppTheme.accent
            })",
                          QUrl());
        // create() returns null when the QML has errors, which the next line reports. The root is
        // declared after the engine, so it is destroyed before it.
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QCOMPARE(root->property("materialTheme").toInt(), int(AppTheme::MaterialDark));
        QCOMPARE(root->property("accent").value<QColor>().rgba(), 0xFFFF6600u);

        AppColors::setIsDark(false);
        // The flag and the Material theme switch at once, so they are compared directly; card and
        // foreground follow the fade and are polled.
        QCOMPARE(root->property("dark").toBool(), false);
        QCOMPARE(root->property("materialTheme").toInt(), int(AppTheme::MaterialLight));
        QTRY_COMPARE(root->property("card").value<QColor>().rgba(), AppColorsData::light().card);
        QTRY_COMPARE(root->property("foreground").value<QColor>().rgba(), AppColorsData::light().textPrimary);
    }

    // Weights are cast to int to match the column's type.
    void textStyles_data() {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<int>("weight");
        QTest::newRow("displayMedium") << AppTheme::displayMedium() << 28 << int(QFont::ExtraBold);
        QTest::newRow("titleLarge") << AppTheme::titleLarge() << 20 << int(QFont::Bold);
        QTest::newRow("titleMedium") << AppTheme::titleMedium() << 14 << int(QFont::DemiBold);
        QTest::newRow("bodyLarge") << AppTheme::bodyLarge() << 14 << int(QFont::Normal);
        QTest::newRow("bodyMedium") << AppTheme::bodyMedium() << 13 << int(QFont::Normal);
        QTest::newRow("bodySmall") << AppTheme::bodySmall() << 12 << int(QFont::Normal);
        QTest::newRow("appBarTitle") << AppTheme::appBarTitle() << 17 << int(QFont::DemiBold);
    }

    void textStyles() {
        QFETCH(QFont, font);
        QFETCH(int, pixelSize);
        QFETCH(int, weight);
        // pixelSize() is -1 for a font sized in points, so this also checks that the styles are
        // set in pixels.
        QCOMPARE(font.pixelSize(), pixelSize);
        QCOMPARE(int(font.weight()), weight);
    }
};

QTEST_MAIN(TestThemeColors)
#include "tst_theme_colors.moc"
