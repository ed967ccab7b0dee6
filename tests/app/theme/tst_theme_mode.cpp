/*
 * Checks that ThemeModeNotifier, the global dark flag of AppColors and the stored preference stay
 * in step, with fake preferences in place of the real ones. A notifier asks for the stored choice
 * as soon as it is built, and the answer reaches it later through the event loop. Several tests
 * therefore hold the answer back, look at or change the notifier, then release the answer and
 * check which value won.
 */
#include <QSignalSpy>
#include <QTest>

#include "core/platform/plugin_registry.h"
#include "core/theme/app_colors.h"
#include "core/theme/theme_mode_notifier.h"
#include "fake_preferences.h"

namespace {
const QString kKey = ThemeModeNotifier::kPreferenceKey;

// Lets held answers reach their callers: a coroutine waiting on a plug-in
// resumes through the event loop.
void releaseAndDeliver(FakePreferences *prefs) {
    // Release comes first: a pass of the event loop made before it would have no answer to
    // deliver.
    prefs->releaseHeld();
    QCoreApplication::processEvents();
}
} // namespace

class TestThemeMode : public QObject {
    Q_OBJECT
    FakePreferences *m_prefs = nullptr;

  private slots:
    // Qt Test calls this before each data row too, so a flag left light by one run is dark again
    // for the next.
    void init() {
        m_prefs = FakePreferences::install();
        AppColors::setIsDark(true);
    }

    void cleanupTestCase() { PluginRegistry::instance().clear(); }

    void takesTheStoredChoiceWhenItArrives_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("nothing stored") << QVariant() << true;
        QTest::newRow("stored dark") << QVariant(true) << true;
        QTest::newRow("stored light") << QVariant(false) << false;
        // A plain conversion of the text "false" would give light; a value that is not a boolean
        // is ignored and dark stays.
        QTest::newRow("not a boolean") << QVariant(QStringLiteral("false")) << true;
    }

    void takesTheStoredChoiceWhenItArrives() {
        QFETCH(QVariant, stored);
        QFETCH(bool, expected);
        if (stored.isValid())
            m_prefs->seed(kKey, stored);
        // The global starts on the other side, to see that the load sets it.
        AppColors::setIsDark(!expected);
        // The hold must precede the constructor, which sends its read at once.
        m_prefs->hold(true);

        ThemeModeNotifier notifier;
        QSignalSpy spy(&notifier, &ThemeModeNotifier::darkChanged);
        // Until the answer comes the notifier says dark, even in the rows where the global flag
        // was just set to light.
        QVERIFY(notifier.isDark());
        QCOMPARE(m_prefs->calls(), QStringList{QStringLiteral("get:") + kKey});

        releaseAndDeliver(m_prefs);
        QCOMPARE(notifier.isDark(), expected);
        QCOMPARE(AppColors::isDark(), expected);
        // The notifier already stands at dark, so a signal is due only when the stored choice is
        // light.
        QCOMPARE(spy.size(), expected ? 0 : 1);
    }

    void setDarkSwitchesAndStores() {
        ThemeModeNotifier notifier;
        QSignalSpy spy(&notifier, &ThemeModeNotifier::darkChanged);

        notifier.setDark(false);
        QCOMPARE(notifier.isDark(), false);
        QCOMPARE(AppColors::isDark(), false);
        QCOMPARE(m_prefs->stored(kKey), QVariant(false));
        QCOMPARE(spy.size(), 1);

        // Writing through the property system must do the same work as setDark(): flag, store and
        // signal.
        notifier.setProperty("dark", true);
        QCOMPARE(notifier.isDark(), true);
        QCOMPARE(AppColors::isDark(), true);
        QCOMPARE(m_prefs->stored(kKey), QVariant(true));
        QCOMPARE(spy.size(), 2);
    }

    void choiceIsKeptWhenStorageFails() {
        // Set before the notifier is built, so that its first read fails as well as the later
        // write.
        m_prefs->failWith(QStringLiteral("io_error"));
        ThemeModeNotifier notifier;
        QVERIFY(notifier.isDark());

        notifier.setDark(false);
        QCOMPARE(notifier.isDark(), false);
        QCOMPARE(AppColors::isDark(), false);
        QVERIFY(m_prefs->stored().isEmpty());
    }

    void worksWithoutAPreferencesPlugin() {
        PluginRegistry::instance().clear();
        ThemeModeNotifier notifier;
        QVERIFY(notifier.isDark());
        notifier.setDark(false);
        QCOMPARE(notifier.isDark(), false);
        QCOMPARE(AppColors::isDark(), false);
    }

    // The user switched before the stored value was read: the older stored
    // value must not undo the choice.
    void choiceMadeDuringTheLoadWins() {
        // The stored value is dark and the choice light, so a load applied late would turn
        // isDark() back to true.
        m_prefs->seed(kKey, true);
        m_prefs->hold(true);
        ThemeModeNotifier notifier;
        notifier.setDark(false);
        releaseAndDeliver(m_prefs);

        QCOMPARE(notifier.isDark(), false);
        QCOMPARE(AppColors::isDark(), false);
        QCOMPARE(m_prefs->stored(kKey), QVariant(false));
    }

    void loadArrivingAfterDestructionIsIgnored() {
        m_prefs->seed(kKey, false);
        m_prefs->hold(true);
        // The notifier dies while its read is still held. Had the stored light value been applied
        // afterwards, the global flag would be false.
        delete new ThemeModeNotifier;
        releaseAndDeliver(m_prefs);
        QCOMPARE(AppColors::isDark(), true);
    }
};

QTEST_MAIN(TestThemeMode)
#include "tst_theme_mode.moc"
