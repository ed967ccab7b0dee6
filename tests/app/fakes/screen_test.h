#pragma once

// ScreenTest: what every screen test starts from, so that a test holds only
// what is its own. Derive the test class from it instead of QObject:
//
//     class BadgesScreensTest : public ScreenTest {
//         Q_OBJECT
//       public:
//         BadgesScreensTest() : ScreenTest(QStringLiteral("badges")) {}
//       private slots:
//         void initTestCase() { QVERIFY2(startSignedIn(), qPrintable(failure)); }
//         void issueABadge() { ...; grabThemes(QStringLiteral("issued")); }
//     };
//
// The name given to the constructor starts the owner's e-mail address and
// every picture the test grabs.
//
// Starting, in initTestCase (each returns false and says why in `failure`):
//   startSignedIn()   the back end started, the device faked, a fresh owner
//                     signed in on it ("Rester connecté"), the app open on its
//                     main screen: the common case;
//   prepareSignedIn() the same but for opening the app, for a test that puts
//                     records on the back end first; then openApp("mainScreen");
//   startAndSignIn()  the owner signs in through the sign-in screen instead,
//                     as a user does;
//   or the steps, for a test that must act between them: startServer(),
//   registerOwner(), keepOwnerSignedIn(), openApp(screen), signInThroughLogin().
//
// What the test then holds: `server` (the local back end), `view` and `ui`
// (the app's window and its ScreenDriver), `prefs`, `secrets`, `network`
// (the faked preferences store, keyring and network monitor), and the
// owner: `ownerEmail`, `owner` (its tokens and id) and `token` (its access
// token, for set-up calls to `server`).
//
// Helpers: grabThemes(shot) grabs the window at 1280 and 400 px wide, dark
// and light; shown/textOf/typeInto/setField act on items anywhere in the
// window, open sheets and dialogs included; addSpace() puts a space of the
// owner's on the back end; retryAtOnce() makes failed loads try again at
// once; readerFaults() is what a screen reader finds wrong on the screen
// shown, readerPress(name) a reader's press on the control it reads so. What the app sent: server.requestBodies() and server.lastBody().
// Starting state: backTo(screen) in a test's init() puts the window back as
// every function starts it, however the one before ended (see below).
// An item read or set on the line that looks it up comes from ui->found(name)
// (ui->anyFound(name) for sheets and dialogs), which fails the test naming
// the item when it is missing; a wait's time-out is deadline(ms) (deadline.h).

#include <QJsonObject>
#include <QObject>
#include <QQuickView>
#include <QString>
#include <memory>

#include "deadline.h"
#include "fake_plugins.h"
#include "screen_driver.h"
#include "test_server.h"

class FakePreferences;

class ScreenTest : public QObject {
    Q_OBJECT
  public:
    explicit ScreenTest(QString name);
    ~ScreenTest() override;

    static inline const QString kPassword = QStringLiteral("motdepasse1");

  protected:
    // The usual starts, steps included.
    bool startSignedIn();
    bool prepareSignedIn();
    bool startAndSignIn();

    // The back end on a free port, the app pointed at it, the device's
    // preferences, keyring and network faked (empty, online).
    bool startServer();
    // A fresh owner account on the back end: fills `owner`, `ownerEmail`, `token`.
    bool registerOwner();
    // The owner's session kept on the device, as after a sign-in with
    // "Rester connecté": the app starts on its main screen.
    void keepOwnerSignedIn();
    // The app started in a 1280 × 800 offscreen window; with `screen`, until
    // that screen shows.
    bool openApp(const QString &screen = {});
    // The owner's address and password typed on the sign-in screen, until
    // the main screen shows.
    bool signInThroughLogin();

    // Grabs `<name>-<shot>-<width>-<theme>` at 1280 and 400 px wide, dark and
    // light, and leaves the window dark at 1280 px.
    void grabThemes(const QString &shot) const;

    // Anywhere in the window, open sheets and dialogs included.
    bool shown(const QString &objectName) const;
    QString textOf(const QString &objectName) const;
    // Typed key by key into the field (its inner input for a composite one).
    void typeInto(const QString &field, const QString &text);
    // The field's text replaced at once, as a paste would.
    void setField(const QString &field, const QString &text);

    // A space of the owner's on the back end: a wedding hall in Cocody but
    // for what `fields` say. Its id, or nothing (and `failure` says why).
    QString addSpace(const QJsonObject &fields = {});

    // What a screen reader finds wrong on the screen shown (and in the open
    // sheets and dialogs when `withPopups`), one line each, none when it can
    // read and press every control: a control with no name, something a user
    // can tap that the reader cannot press, two controls of one screen with
    // the same name. A screen's test calls it once the screen shows its
    // lists, with at least two rows each so that their names are compared:
    //     const QStringList faults = readerFaults();
    //     QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QStringList readerFaults(bool withPopups = false) const;
    // The control a screen reader reads as `name` pressed as the reader
    // presses it (sheets and dialogs first); false when there is none or it
    // offers no press.
    bool readerPress(const QString &name);

    // Failed loads are tried again at once rather than after the app's delays.
    static void retryAtOnce();

    // The window as a test function starts it, whatever the one before left
    // (a function that failed half way leaves its sheet open, its page
    // pushed, its window narrow): every sheet, dialog and menu closed, the
    // pages above `screen` popped (none when it is empty), the window
    // 1280 × 800 and dark. False, and `failure` says why, when a popup
    // never closes or `screen` never comes back on top.
    bool backTo(const QString &screen = {});
    // The main screen's destination `label` ("Caisse": its side bar's
    // "side_Caisse") chosen, until it shows `screen`. False, and `failure`
    // says why, when it never does.
    bool showDestination(const QString &label, const QString &screen);

    QString failure;
    TestServer server;
    std::unique_ptr<QQuickView> view;
    std::unique_ptr<ScreenDriver> ui;
    FakePreferences *prefs = nullptr;
    FakeSecureStorage *secrets = nullptr;
    FakeConnectivity *network = nullptr;
    QString ownerEmail;
    TestServer::Account owner;
    QString token;

  private:
    const QString m_name;
};
