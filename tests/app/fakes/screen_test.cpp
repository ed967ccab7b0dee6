/*
 * Builds the world of a screen test in steps: a back end process, faked device stores, an owner
 * account, then the app's window and the driver that acts on it. The steps that return bool are
 * chained with &&, so the first failure stops the rest and its reason stays in `failure`. The
 * order matters: an account needs a running back end, and `ui` is null until openApp() has a view.
 * Most helpers look items up through `ui`, while backTo() works on the window and its page stack
 * to give the next test function a known start.
 */
#include "screen_test.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "await.h"
#include "core/api/api_config.h"
#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "core/session/session.h"
#include "core/theme/app_colors.h"
#include "deadline.h"
#include "fake_preferences.h"

ScreenTest::ScreenTest(QString name) : m_name(std::move(name)) {}

ScreenTest::~ScreenTest() = default;

bool ScreenTest::startSignedIn() {
    return prepareSignedIn() && openApp(QStringLiteral("mainScreen"));
}

bool ScreenTest::prepareSignedIn() {
    if (!startServer() || !registerOwner())
        return false;
    // Must come before openApp(): the app opens on its main screen only if it finds the session
    // there when it starts.
    keepOwnerSignedIn();
    return true;
}

// Leaves out keepOwnerSignedIn(): the account then exists on the back end alone, so the app opens
// on its sign-in screen.
bool ScreenTest::startAndSignIn() {
    return startServer() && registerOwner() && openApp(QStringLiteral("loginScreen")) && signInThroughLogin();
}

bool ScreenTest::startServer() {
    if (!server.start()) {
        failure = QStringLiteral("the local back end did not start");
        return false;
    }
    // The back end is started on port 0, so its address is known only once start() has returned.
    ApiConfig::setBaseUrl(server.apiBase());
    MarketplaceConfig::setBaseUrl(server.origin());
    prefs = FakePreferences::install();
    // Screens read the store as in the program: each answer comes later.
    prefs->answerLater(true);
    secrets = FakeSecureStorage::install();
    network = FakeConnectivity::install();
    return true;
}

bool ScreenTest::registerOwner() {
    // The time in milliseconds keeps the address new from one run to the next: "badges" gives
    // "badges", the time, then "@zelka.test".
    ownerEmail = QStringLiteral("%1%2@zelka.test").arg(m_name).arg(QDateTime::currentMSecsSinceEpoch());
    owner = server.registerAccount(ownerEmail, kPassword);
    token = owner.access;
    if (token.isEmpty())
        failure = QStringLiteral("the back end did not create the owner's account");
    return !token.isEmpty();
}

void ScreenTest::keepOwnerSignedIn() {
    prefs->seed(QStringLiteral("stay_connected"), true);
    await(Session::begin(owner.access, owner.refresh, owner.id));
}

bool ScreenTest::openApp(const QString &screen) {
    view = ScreenDriver::startApp(QSize(1280, 800), &failure);
    if (!view)
        return false;
    ui = std::make_unique<ScreenDriver>(view.get());
    // An empty `screen` skips the wait, so the caller gets the window as soon as its root has
    // loaded.
    if (!screen.isEmpty() && !QTest::qWaitFor([&] { return ui->isShown(screen); }, deadline(10000))) {
        failure = QStringLiteral("the app never showed ") + screen;
        return false;
    }
    return true;
}

bool ScreenTest::signInThroughLogin() {
    if (ui->signIn(ownerEmail, kPassword))
        return true;
    failure = QStringLiteral("signing in through the sign-in screen never reached the main screen");
    return false;
}

void ScreenTest::grabThemes(const QString &shot) const {
    ui->grabWidthsAndThemes(m_name, shot);
}

// Looks once, without waiting. A missing item counts as not shown, and an item inside a hidden
// parent does too, since isVisible() takes the parents into account.
bool ScreenTest::shown(const QString &objectName) const {
    QQuickItem *item = ui->anyItem(objectName);
    return item && item->isVisible();
}

// An empty result means either that there is no such item or that it has no text.
QString ScreenTest::textOf(const QString &objectName) const {
    QQuickItem *item = ui->anyItem(objectName);
    return item ? item->property("text").toString() : QString();
}

namespace {
// A composite field offers its inner text item as the property `input`. On a plain field that
// property is missing, the cast gives null, and the field itself is used.
QQuickItem *input(QQuickItem *field) {
    auto *inner = field->property("input").value<QQuickItem *>();
    return inner ? inner : field;
}
} // namespace

void ScreenTest::typeInto(const QString &field, const QString &text) {
    QQuickItem *target = ui->anyItem(field);
    QVERIFY2(target, qPrintable(QStringLiteral("no field ") + field));
    // The key events below go to the window, which hands them to the item with active focus, so
    // the focus has to be set first.
    input(target)->forceActiveFocus();
    // One key press per character, accents included, as a keyboard sends them.
    for (const QChar ch : text) {
        // The key code is 0 and the character travels as the event's text, which is what a text
        // input inserts.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(view.get(), &press);
        QCoreApplication::sendEvent(view.get(), &release);
    }
}

// Writes the property without any key event, so a TextInput's textEdited signal, meant for a
// user's edits, is not sent. Use typeInto() where the screen reacts to typing.
void ScreenTest::setField(const QString &field, const QString &text) {
    QQuickItem *target = ui->anyItem(field);
    QVERIFY2(target, qPrintable(QStringLiteral("no field ") + field));
    input(target)->setProperty("text", text);
}

QString ScreenTest::addSpace(const QJsonObject &fields) {
    QJsonObject body{{"canal", "app"},      {"nom", "Salle Ivoire"}, {"type", "salle_mariage"},
                     {"commune", "Cocody"}, {"adresse", "Rue 12"},   {"capaciteMax", 300}};
    // insert() replaces a key already there: {"commune": "Plateau"} changes the commune and keeps
    // the other five defaults, and an unknown key is added.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        body.insert(it.key(), it.value());
    const TestServer::Answer created = server.call("POST", "/vovad/espaces", body, token);
    const QString id = created.body.toObject().value("id").toString();
    // A status of 0 in the message means that no HTTP answer came at all.
    if (created.status != 201 || id.isEmpty())
        failure = QStringLiteral("the space was not created: %1").arg(created.status);
    return created.status == 201 ? id : QString();
}

QStringList ScreenTest::readerFaults(bool withPopups) const {
    return ui->readerFaults(withPopups);
}

bool ScreenTest::readerPress(const QString &name) {
    return ui->readerPress(name);
}

// The first argument is ignored. The zero timer still runs the retry from the event loop, not
// inside the load that has just failed, and drops it if `context` is destroyed first.
void ScreenTest::retryAtOnce() {
    ProviderContainer::current()->setRetryScheduler([](auto, QObject *context, std::function<void()> retry) {
        QTimer::singleShot(0, context, std::move(retry));
    });
}

namespace {
// The popups open in the window: sheets, dialogs and menus, rising or
// leaving included.
QList<QObject *> openPopups(QQuickWindow *window) {
    // Popups live in the overlay layer under the window's content item, not in the pages. What the
    // layer holds is each popup's item, and the popup itself is that item's QObject parent.
    QList<QObject *> open;
    for (const QQuickItem *layer : window->contentItem()->childItems()) {
        if (!layer->inherits("QQuickOverlay"))
            continue;
        for (const QQuickItem *popupItem : layer->childItems()) {
            QObject *popup = popupItem->parent();
            if (popup && popup->inherits("QQuickPopup") && popup->property("visible").toBool())
                open.append(popup);
        }
    }
    return open;
}

// The item, or one under it, named so: a page's screen may sit inside it.
bool holds(const QQuickItem *item, const QString &name) {
    if (item->objectName() == name)
        return true;
    const QList<QQuickItem *> children = item->childItems();
    // Goes down to any depth and takes hidden items too, so a match says where the screen is, not
    // that it can be seen.
    return std::any_of(children.begin(), children.end(), [&](const QQuickItem *c) { return holds(c, name); });
}
} // namespace

bool ScreenTest::backTo(const QString &screen) {
    if (!view || !ui)
        return true;
    // One rising closes as it comes; one leaving goes on leaving.
    for (QObject *popup : openPopups(view.get()))
        QMetaObject::invokeMethod(popup, "close");
    // close() may only begin a leaving animation, and a popup stays visible until it ends, hence
    // the wait.
    if (!QTest::qWaitFor([this] { return openPopups(view.get()).isEmpty(); }, deadline(5000))) {
        failure = QStringLiteral("a popup never closed: ") + openPopups(view.get()).value(0)->objectName();
        return false;
    }
    AppColors::setIsDark(true);
    if (view->size() != QSize(1280, 800))
        view->resize(1280, 800);
    if (screen.isEmpty())
        return true;
    QQuickItem *stack = ui->item(QStringLiteral("navigator"));
    // Both lambdas use `stack` unchecked, so each use below must come after a test that it is not
    // null.
    const auto idle = [stack] { return !stack->property("busy").toBool(); };
    const auto onTop = [stack, &screen] {
        const auto *page = stack->property("currentItem").value<QQuickItem *>();
        return page && holds(page, screen);
    };
    // Pops one page a turn. With `screen` at the bottom of three pages, depth goes 3, 2, 1 and the
    // loop ends after two pops. The limit of ten keeps a stack that does not shrink from looping
    // for ever.
    for (int popped = 0; stack && !onTop() && popped < 10; ++popped) {
        // A pop must not start during a transition, and the last page is never popped: at depth 1
        // the screen is not below, so the loop gives up.
        if (!QTest::qWaitFor(idle, deadline(5000)) || stack->property("depth").toInt() < 2)
            break;
        Navigator::instance()->pop();
        QTest::qWaitFor(idle, deadline(5000));
    }
    // Decides the result, whichever way the loop ended. It also waits for the last transition, so
    // that the next test function does not start on a moving page.
    if (!stack || !onTop() || !QTest::qWaitFor(idle, deadline(5000))) {
        failure = screen + QStringLiteral(" never came back on top");
        return false;
    }
    return true;
}

bool ScreenTest::showDestination(const QString &label, const QString &screen) {
    if (!ui->isShown(screen)) {
        // The side bar shows on a wide window, the window backTo() leaves.
        QTest::qWaitFor([this] { return ui->isShown(QStringLiteral("sideNav")); }, deadline(10000));
        ui->click(QStringLiteral("side_") + label);
    }
    // Decides the result on both paths. When the screen was already shown it passes at once.
    if (!QTest::qWaitFor([&] { return ui->isShown(screen); }, deadline(10000))) {
        failure = QStringLiteral("the destination %1 never showed %2").arg(label, screen);
        return false;
    }
    return true;
}
