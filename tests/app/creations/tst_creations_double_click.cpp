// Every form that makes a record, on the back end or on this device, double
// clicked on its button the way an impatient thumb does: the second click
// 120 ms or 300 ms after the first, the back end answering at once or 3 s
// late. Each must make one record, and the second click must land on
// nothing: neither a second "Créer" on the form sliding away, nor a card
// under it that opens another screen, nor a popup under it.
//
// One window for every form: each case starts from the main screen, opens
// its form as a user does (or pushes the page that holds it), fills it,
// double clicks, then counts the records and looks at what is on screen.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickView>
#include <QStyleHints>
#include <QTest>
#include <QTimer>

#include "../documents/fake_launcher.h"
#include "await.h"
#include "core/edition/creations_en_suspens.h"
#include "core/event_day/event_day_store.h"
#include "core/event_tickets/event_tickets.h"
#include "core/navigation/navigator.h"
#include "core/storage/preferences.h"
#include "core/ui/stray_presses.h"
#include "fake_file_selector.h"
#include "features/crm/data/prospect_store.h"
#include "features/devis/data/devis_store.h"
#include "features/pos/data/pos_storage.h"
#include "features/reservations/data/reservation_form.h"
#include "features/terrain/data/field_store.h"
#include "screen_test.h"

namespace {
// What a case knows of its form.
struct Creation {
    // Brings the form up, filled, ready for its button. Fails the test
    // itself when it cannot.
    std::function<void()> open;
    // The form's button that makes the record.
    QString button;
    // The records made so far.
    std::function<int()> count;
    // The form sends to the back end (else it keeps its record here).
    bool backEnd = true;
    // Pages above the main screen once the record is made (the form's own
    // page gone; one more when the creation opens the record's page).
    int pagesAfter = 0;
    // The popup the creation opens on purpose (its share sheet, its code).
    QString popupAfter;
    // The form stays once the record is made (a tab's own form, a page
    // that shows the document it made).
    bool formStays = false;
    // Addresses the creation opens on purpose (WhatsApp).
    int launches = 0;
};

// A creation whose answer the back end loses: where it is sent, and how the
// user tries again when the form went with the failure (else its button
// again).
struct LostAnswer {
    QString path;
    std::function<void()> retry;
    // The form ready to send again (else its button shown and enabled).
    std::function<bool()> ready;
    // Corrects one field of the form as filled, before it goes again.
    std::function<void()> change;
    // Where the back end edits the record: it holds the correction.
    std::function<bool()> holdsChange;
    // Each record of the form is one of several (a reply, a tariff): the
    // changed one is made as another record, never taken for the first.
    bool changeIsAnother = false;
};
} // namespace

class CreationsDoubleClickTest : public ScreenTest {
    Q_OBJECT
  public:
    CreationsDoubleClickTest() : ScreenTest(QStringLiteral("creations")) {}

  private:
    QHash<QString, Creation> cases;
    QHash<QString, LostAnswer> lostAnswers;
    // The forms answered late, by the path of their creation.
    QHash<QString, QString> latePaths;
    QDate blockedDay;
    // What the back end heard before its log was emptied.
    QList<QJsonObject> earlierRequests;
    QString disputeId;
    FakeFileSelector *files = nullptr;
    FakeLauncher *launcher = nullptr;
    QTemporaryDir dir;
    QStringList photos;
    QString espaceId;
    QString reservationId;
    QString reservationReference;
    // Makes each case's record differ from the last one's where the back
    // end refuses a second of the same (a promo code, a blocked day).
    int serial = 0;
    // The form opened again is filled as it was.
    bool sameAgain = false;
    int next() { return sameAgain ? serial : ++serial; }
    // What a correction typed, to find it on the back end.
    QString corrected;
    // The reason typed for blocked days.
    QString blockReason = QStringLiteral("Maintenance");

    QQuickItem *stack() const { return ui->found(QStringLiteral("navigator")); }
    int depth() const { return stack()->property("depth").toInt(); }

    // The names of the popups on screen (opening, open or closing).
    QStringList popups() const {
        QStringList names;
        for (QQuickItem *layer : view->contentItem()->childItems()) {
            if (!layer->inherits("QQuickOverlay"))
                continue;
            for (QQuickItem *popupItem : layer->childItems()) {
                QObject *popup = popupItem->parent();
                if (popup && popup->inherits("QQuickPopup") && popup->property("visible").toBool())
                    names.append(popup->objectName());
            }
        }
        return names;
    }

    void closePopups() {
        for (QQuickItem *layer : view->contentItem()->childItems()) {
            if (!layer->inherits("QQuickOverlay"))
                continue;
            for (QQuickItem *popupItem : layer->childItems()) {
                QObject *popup = popupItem->parent();
                if (popup && popup->inherits("QQuickPopup") && popup->property("visible").toBool())
                    QMetaObject::invokeMethod(popup, "close");
            }
        }
        QTRY_VERIFY(popups().isEmpty());
    }

    bool stackBusy() const { return stack()->property("busy").toBool(); }

    // Back to the main screen, nothing over it. The last case's double
    // click is over: a user's next press lands elsewhere first (a right
    // click in a corner, which no control takes).
    void home() {
        QTest::mouseClick(view.get(), Qt::RightButton, Qt::NoModifier, QPoint(1, view->height() - 2));
        closePopups();
        while (depth() > 1) {
            const int before = depth();
            Navigator::instance()->pop();
            QTRY_VERIFY(depth() < before);
        }
        QTRY_VERIFY(!stackBusy());
        QTRY_VERIFY(ui->isShown(QStringLiteral("mainScreen")));
        blockReason = QStringLiteral("Maintenance");
    }

    // The program stopped and started again on the same device.
    void restart() {
        ui.reset();
        view.reset();
        const QHash<QString, QString> kept = secrets->values;
        secrets = FakeSecureStorage::install();
        secrets->values = kept;
        QVERIFY2(openApp(QStringLiteral("mainScreen")), qPrintable(failure));
    }

    // The POSTs to `path` (under the API) logged since `first`, by key.
    QStringList keysOf(const QString &path, qsizetype first = 0) {
        QStringList keys;
        for (const QJsonObject &request : server.requests().mid(first))
            if (request.value(QStringLiteral("method")).toString() == u"POST" &&
                request.value(QStringLiteral("path")).toString() == QStringLiteral("/api/v1") + path)
                keys.append(request.value(QStringLiteral("idempotencyKey")).toString());
        return keys;
    }

    // The form, filled, sent while the back end makes the record and loses
    // every answer, until it tells the failure and can send again; then the
    // back end answers again. The keys the creation went under.
    QStringList sendLosingTheAnswer(const Creation &creation, const LostAnswer &lost) {
        const qsizetype logged = server.requests().size();
        server.loseAnswer("POST", lost.path, 10);
        clickButton(creation.button);
        [&] { QTRY_VERIFY(!keysOf(lost.path, logged).isEmpty()); }();
        // The failure told, the form ready to send again.
        const auto ready = [&] {
            if (lost.ready)
                return lost.ready();
            QQuickItem *button = ui->anyItem(creation.button);
            return button && shown(creation.button) && button->isEnabled() &&
                   !button->property("busy").toBool();
        };
        [&] { QTRY_VERIFY_WITH_TIMEOUT(ready(), deadline(10000)); }();
        const QStringList keys = keysOf(lost.path, logged);
        earlierRequests += server.requests();
        server.reset();
        return keys;
    }

    // After the last try: one record, every try under the first's key.
    void checkOneRecord(const Creation &creation, const LostAnswer &lost, int before, QStringList keys) {
        QTRY_VERIFY2(!keysOf(lost.path).isEmpty(), qPrintable(ui->visibleTexts().join(u'|')));
        QTest::qWaitFor([&] { return depth() == 1 + creation.pagesAfter && !stackBusy(); }, deadline(10000));
        keys += keysOf(lost.path);
        QTRY_COMPARE(creation.count(), before + 1);
        QVERIFY2(!keys.first().isEmpty() && keys.count(keys.first()) == keys.size(),
                 qPrintable(keys.join(u',')));
    }

    void push(const QString &screen, const QVariantMap &properties, const QString &shownName) {
        Navigator::instance()->push(screen, properties);
        QTRY_VERIFY(ui->isShown(shownName));
        QTRY_VERIFY(!stackBusy());
    }

    // A popup's field or button, once it has stopped rising.
    void waitStill(const QString &name) { QVERIFY2(ui->waitUntilStill(name), qPrintable(name)); }

    // A click on the button once it takes clicks, scrolled into view.
    void clickButton(const QString &name) {
        QTRY_VERIFY(ui->anyItem(name) && ui->anyItem(name)->isEnabled());
        ui->tap(name);
    }

    // GET `path`: the size of its list ("items" when the back end wraps it).
    int listed(const QString &path) {
        const TestServer::Answer answer = server.call("GET", path, {}, token);
        if (answer.status != 200)
            return -1;
        if (answer.body.isArray())
            return int(answer.body.toArray().size());
        return int(answer.body.toObject().value(QStringLiteral("items")).toArray().size());
    }

    // The writes the back end took for `path` (by `method`): a request
    // sent again under a key it already answered makes nothing.
    int made(const char *method, const QString &path) {
        QSet<QString> keys;
        int unkeyed = 0;
        for (const QJsonObject &request : earlierRequests + server.requests()) {
            if (!request.value(QStringLiteral("path")).toString().endsWith(path))
                continue;
            if (request.value(QStringLiteral("method")).toString() != QLatin1String(method))
                continue;
            const QJsonValue key = request.value(QStringLiteral("idempotencyKey"));
            if (key.isString())
                keys.insert(key.toString());
            else
                ++unkeyed;
        }
        return int(keys.size()) + unkeyed;
    }

    void addCases();

  private slots:
    void initTestCase() {
        // A busy machine clicks late: a double click is what the platform
        // says it is, as long as that.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(deadline(400));
        files = FakeFileSelector::install();
        launcher = FakeLauncher::install(FakeLauncher::Answer::Opened);
        QVERIFY2(prepareSignedIn(), qPrintable(failure));
        espaceId = addSpace(QJsonObject{{"nom", "Salle Akwaba"}});
        QVERIFY2(!espaceId.isEmpty(), qPrintable(failure));
        const auto booked = server.call("POST", "/vovad/reservations",
                                        QJsonObject{{"espaceId", espaceId},
                                                    {"clientNom", "Awa Koné"},
                                                    {"nomEvenement", "Mariage Koné"},
                                                    {"dateDebut", "2027-12-19T18:30:00.000Z"},
                                                    {"dateFin", "2027-12-20T02:00:00.000Z"},
                                                    {"montantTotal", 350000}},
                                        token);
        QCOMPARE(booked.status, 201);
        reservationId = booked.body.toObject().value("id").toString();
        reservationReference = booked.body.toObject().value("reference").toString();
        // A ticket type to sell, a dispute to answer, an account to pay to.
        QVERIFY(await(EventTickets::ajouterType(Preferences::instance().account(), reservationId,
                                                QStringLiteral("Standard"), 2000, 999,
                                                QDateTime::currentDateTime()))
                    .id.size() > 0);
        const TestServer::Answer dispute = server.call(
            "POST", "/_test/host/disputes",
            QJsonObject{{"title", "Salle non conforme"},
                        {"description", "La climatisation ne marchait pas."},
                        {"respondBy", QDateTime::currentDateTimeUtc().addDays(2).toString(Qt::ISODateWithMs)},
                        {"guestName", "Awa Koné"}},
            token);
        QCOMPARE(dispute.status, 201);
        disputeId = dispute.body.toObject().value("id").toString();
        server.call("PUT", "/organization/payout",
                    QJsonObject{{"payoutMethod", "WAVE"}, {"payoutNumber", "0700000000"}}, token);
        QVERIFY(dir.isValid());
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(QColor(0xFF, 0x66, 0x00));
        photos = {dir.filePath(QStringLiteral("salle.jpg"))};
        QVERIFY(image.save(photos.first(), "JPEG"));
        QVERIFY2(openApp(QStringLiteral("mainScreen")), qPrintable(failure));
        addCases();
    }

    void oneRecordWhateverTheClicks_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<int>("lateMs");
        QStringList names = cases.keys();
        names.sort();
        for (const QString &name : std::as_const(names)) {
            for (int second : {120, 300})
                QTest::addRow("%s, second click at %d ms", qPrintable(name), second)
                    << name << QList<int>{second} << 0;
            // A late answer: both second clicks land while the first is on
            // its way, so one creation takes them both. Every creation the
            // back end makes.
            if (latePaths.contains(name))
                QTest::addRow("%s, answered 3 s late", qPrintable(name))
                    << name << QList<int>{120, 300} << 3000;
        }
    }

    void oneRecordWhateverTheClicks() {
        QFETCH(QString, form);
        QFETCH(QList<int>, clicks);
        QFETCH(int, lateMs);
        const Creation creation = cases.value(form);
        home();
        const int before = creation.count();
        QVERIFY(before >= 0);
        const qsizetype launched = launcher->opened.size();
        creation.open();
        if (QTest::currentTestFailed())
            return;
        // A late answer: the creation is made at once, its answer leaves
        // late; what is left of the script goes with the case.
        if (lateMs > 0)
            server.answerLate("POST", latePaths.value(form), lateMs, int(clicks.size()) + 1);
        const auto quick = qScopeGuard([this, lateMs] {
            if (lateMs > 0) {
                earlierRequests += server.requests();
                server.reset();
            }
        });

        QVERIFY(ui->waitUntilStill(creation.button));
        QQuickItem *button = ui->anyFound(creation.button);
        QTRY_VERIFY(button->isEnabled());
        const QPoint at = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        // The later clicks at their times after the first, where it was,
        // each stamped with its time as a window system stamps it: a press
        // soon after the first is the second of a double click.
        int clicked = 0;
        QElapsedTimer sinceFirst;
        QList<qint64> when;
        const int firstStamp = QTest::lastMouseTimestamp + 1;
        std::vector<std::unique_ptr<QTimer>> timers;
        for (int ms : std::as_const(clicks)) {
            auto timer = std::make_unique<QTimer>();
            timer->setSingleShot(true);
            timer->setInterval(ms);
            connect(timer.get(), &QTimer::timeout, this, [&, this] {
                when.append(sinceFirst.elapsed());
                QTest::lastMouseTimestamp = firstStamp + int(when.last()) - 1;
                QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, at);
                ++clicked;
            });
            timers.push_back(std::move(timer));
        }
        sinceFirst.start();
        for (auto &timer : timers)
            timer->start();
        QTest::lastMouseTimestamp = firstStamp - 1;
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, at);
        QTRY_COMPARE(clicked, int(clicks.size()));

        // The record made, the form gone.
        QTRY_COMPARE_WITH_TIMEOUT(creation.count(), before + 1, deadline(10000) + lateMs);
        if (!creation.formStays)
            QTRY_VERIFY_WITH_TIMEOUT(!shown(creation.button), deadline(5000) + lateMs);
        // A creation of several writes (a listing's photos, its going
        // online) leaves once they are answered.
        QTest::qWaitFor([&] { return depth() == 1 + creation.pagesAfter; }, deadline(5000) + 4 * lateMs);
        QTRY_VERIFY(!stackBusy());
        const QString expectedPopup = creation.popupAfter;
        if (!expectedPopup.isEmpty())
            QTRY_COMPARE(popups(), QStringList{expectedPopup});
        else
            QTRY_VERIFY2(popups().isEmpty(), qPrintable(popups().join(u',')));
        // Nothing more came from the later clicks: no second record, no
        // page or popup they opened.
        QStringList times;
        for (qint64 ms : std::as_const(when))
            times.append(QString::number(ms));
        const QString clickTimes = QStringLiteral(" (later clicks at %1 ms)").arg(times.join(u','));
        QVERIFY2(creation.count() == before + 1,
                 qPrintable(QStringLiteral("%1 records").arg(creation.count() - before) + clickTimes));
        QObject *top = stack()->property("currentItem").value<QObject *>();
        QVERIFY2(depth() == 1 + creation.pagesAfter,
                 qPrintable(QStringLiteral("%1 pages, the top one %2")
                                .arg(depth())
                                .arg(top ? top->objectName() : QString()) +
                            clickTimes));
        QVERIFY2(launcher->opened.size() == launched + creation.launches,
                 qPrintable(launcher->opened.join(u',') + clickTimes));
    }

    // The back end makes the record but its answers never arrive, however
    // often the network stack sends the request again by itself; the form
    // says so and the user tries again. Every send goes under the first
    // one's Idempotency-Key and the back end answers with the record it
    // made: one record, not one per send.
    void oneRecordAfterALostAnswer_data() {
        QTest::addColumn<QString>("form");
        QStringList names = lostAnswers.keys();
        names.sort();
        for (const QString &name : std::as_const(names))
            QTest::newRow(qPrintable(name)) << name;
    }

    void oneRecordAfterALostAnswer() {
        QFETCH(QString, form);
        const Creation creation = cases.value(form);
        const LostAnswer lost = lostAnswers.value(form);
        home();
        const int before = creation.count();
        QVERIFY(before >= 0);
        creation.open();
        if (QTest::currentTestFailed())
            return;
        const QStringList keys = sendLosingTheAnswer(creation, lost);
        if (QTest::currentTestFailed())
            return;
        if (lost.retry)
            lost.retry();
        else
            clickButton(creation.button);
        if (QTest::currentTestFailed())
            return;
        checkOneRecord(creation, lost, before, keys);
        closePopups();
    }

    // The answer lost, the user leaves the form and opens it again (or the
    // program is started again first), fills it as before and sends: the
    // key kept on the device goes again, and the back end answers with the
    // record it made.
    void oneRecordWhenTheFormIsOpenedAgain_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("restarted");
        QStringList names = lostAnswers.keys();
        names.sort();
        for (const QString &name : std::as_const(names)) {
            if (!lostAnswers.value(name).change)
                continue;
            QTest::addRow("%s, opened again", qPrintable(name)) << name << false;
            QTest::addRow("%s, after a restart", qPrintable(name)) << name << true;
        }
    }

    void oneRecordWhenTheFormIsOpenedAgain() {
        QFETCH(QString, form);
        QFETCH(bool, restarted);
        const Creation creation = cases.value(form);
        const LostAnswer lost = lostAnswers.value(form);
        home();
        const int before = creation.count();
        QVERIFY(before >= 0);
        creation.open();
        if (QTest::currentTestFailed())
            return;
        const QStringList keys = sendLosingTheAnswer(creation, lost);
        if (QTest::currentTestFailed())
            return;
        home();
        if (restarted)
            restart();
        if (QTest::currentTestFailed())
            return;
        sameAgain = true;
        creation.open();
        sameAgain = false;
        if (QTest::currentTestFailed())
            return;
        clickButton(creation.button);
        checkOneRecord(creation, lost, before, keys);
        closePopups();
    }

    // The answer lost, the user corrects a field and sends again: the
    // first creation is settled under its key before anything else goes,
    // then the correction is sent as an edit where the back end edits the
    // record; where it does not, the user is told the record stands as
    // first sent. One record either way. Where the form adds one record of
    // several, what was typed next is made as well, under a key of its own:
    // the form never empties for a record that was not made.
    void oneRecordWhenAFieldChanged_data() {
        QTest::addColumn<QString>("form");
        QStringList names = lostAnswers.keys();
        names.sort();
        for (const QString &name : std::as_const(names))
            if (lostAnswers.value(name).change)
                QTest::newRow(qPrintable(name)) << name;
    }

    void oneRecordWhenAFieldChanged() {
        QFETCH(QString, form);
        const Creation creation = cases.value(form);
        const LostAnswer lost = lostAnswers.value(form);
        home();
        const int before = creation.count();
        QVERIFY(before >= 0);
        creation.open();
        if (QTest::currentTestFailed())
            return;
        const QStringList keys = sendLosingTheAnswer(creation, lost);
        if (QTest::currentTestFailed())
            return;
        lost.change();
        if (lost.retry)
            lost.retry();
        else
            clickButton(creation.button);
        if (QTest::currentTestFailed())
            return;
        if (lost.changeIsAnother) {
            QTRY_VERIFY2(!keysOf(lost.path).isEmpty(), qPrintable(ui->visibleTexts().join(u'|')));
            QTRY_COMPARE(creation.count(), before + 2);
            const QStringList next = keysOf(lost.path);
            QVERIFY2(!next.contains(keys.first()), qPrintable(keys.join(u',') + u'|' + next.join(u',')));
            QVERIFY(!ui->showsText(CreationsEnSuspens::avisCreeAvant()));
            closePopups();
            return;
        }
        checkOneRecord(creation, lost, before, keys);
        if (lost.holdsChange) {
            QTRY_VERIFY2(lost.holdsChange(), qPrintable(corrected));
        } else {
            QTRY_VERIFY(ui->showsText(CreationsEnSuspens::avisCreeAvant()));
        }
        closePopups();
    }

    // Every form that makes a record on the back end, while its creation
    // runs: no way back leaves it (Escape, Alt+Left, the mouse's back
    // button, a tap beside a sheet, a pull on its handle, its own arrow),
    // and the user is told why; its answer then comes to the form, which
    // ends as usual with one record.
    void noWayBackWhileSaving_data() {
        QTest::addColumn<QString>("form");
        QStringList names = latePaths.keys();
        names.sort();
        for (const QString &name : std::as_const(names))
            QTest::newRow(qPrintable(name)) << name;
    }

    void noWayBackWhileSaving() {
        QFETCH(QString, form);
        const Creation creation = cases.value(form);
        home();
        const int before = creation.count();
        QVERIFY(before >= 0);
        creation.open();
        if (QTest::currentTestFailed())
            return;
        sendTryingEveryWayBack(creation.button, "POST", latePaths.value(form), form);
        QTRY_COMPARE_WITH_TIMEOUT(creation.count(), before + 1, deadline(10000));
        if (!creation.formStays)
            QTRY_VERIFY_WITH_TIMEOUT(!shown(creation.button), deadline(5000));
        closePopups();
    }

    // The same for forms that change a stored record: left once saved.
    void noWayBackWhileAnEditSaves_data() {
        QTest::addColumn<QString>("form");
        QTest::newRow("receiving account") << "receiving account";
        QTest::newRow("menu video") << "menu video";
    }

    void noWayBackWhileAnEditSaves() {
        QFETCH(QString, form);
        home();
        QString button;
        QString path;
        if (form == u"receiving account") {
            push(QStringLiteral("CompteReceptionScreen"), {}, QStringLiteral("compteReceptionScreen"));
            QTRY_VERIFY(shown(QStringLiteral("numberField")));
            setField(QStringLiteral("numberField"), QStringLiteral("0707070707"));
            button = QStringLiteral("saveCompteButton");
            path = QStringLiteral("/organization/payout");
        } else {
            push(QStringLiteral("MenuVitrineScreen"), {{"espaceId", espaceId}, {"espaceNom", "Salle Akwaba"}},
                 QStringLiteral("menuVitrineScreen"));
            QTRY_VERIFY(shown(QStringLiteral("vitrineLien")));
            setField(QStringLiteral("vitrineLien"), QStringLiteral("https://www.youtube.com/watch?v=zelka"));
            button = QStringLiteral("vitrineEnregistrer");
            path = QStringLiteral("/vovad/menu/vitrine-config");
        }
        sendTryingEveryWayBack(button, "PUT", path, form);
        // Saved, the page goes.
        QTRY_VERIFY_WITH_TIMEOUT(depth() == 1, deadline(5000));
    }

    // The form's button pressed while the back end holds the answer to
    // `method` `path`; every way back tried while it saves; then the answer
    // released.
    void sendTryingEveryWayBack(const QString &button, const char *method, const QString &path,
                                const QString &form) {
        QVERIFY(ui->waitUntilStill(button));
        const int pages = depth();
        const qsizetype logged = server.requests().size();
        const auto sent = [&] {
            for (const QJsonObject &request : server.requests().mid(logged))
                if (request.value(QStringLiteral("method")).toString() == QLatin1String(method) &&
                    request.value(QStringLiteral("path")).toString() == QStringLiteral("/api/v1") + path)
                    return true;
            return false;
        };
        server.hold(QLatin1String(method), path);
        const auto release = qScopeGuard([&] {
            int released = 0;
            QTRY_VERIFY((released += server.release(QLatin1String(method), path)) == 1);
        });
        clickButton(button);
        QTRY_VERIFY(sent());
        // The sheet of the form, when it stays open while its save runs (a
        // prompt that closes at once leaves the page saving instead).
        QList<QPointer<QObject>> sheets;
        for (QQuickItem *layer : view->contentItem()->childItems())
            if (layer->inherits("QQuickOverlay"))
                for (QQuickItem *popupItem : layer->childItems())
                    if (popupItem->parent() && popupItem->parent()->property("opened").toBool())
                        sheets.append(popupItem->parent());
        const auto stays = [&](const char *way) {
            QVERIFY2(depth() == pages, way);
            for (const QPointer<QObject> &sheet : std::as_const(sheets))
                QVERIFY2(sheet && sheet->property("opened").toBool(), way);
        };
        if (!sheets.isEmpty()) {
            QTRY_VERIFY(StrayPresses::admits(view.get(), QPointF(8, 8)));
            QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
            stays("a tap beside the sheet");
            if (QQuickItem *handle = ui->anyItem(QStringLiteral("sheetHandle")); handle && handle->isVisible()) {
                const QPoint from = handle->mapToScene(QPointF(handle->width() / 2, 8)).toPoint();
                QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, from);
                for (int dy = 40; dy <= 400; dy += 40)
                    QTest::mouseMove(view.get(), from + QPoint(0, dy));
                QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, from + QPoint(0, 400));
                stays("a pull on the handle");
            }
        } else {
            // The page's own arrow, shown disabled.
            auto *page = stack()->property("currentItem").value<QQuickItem *>();
            QVERIFY(page);
            auto *arrow = page->findChild<QQuickItem *>(QStringLiteral("backButton"));
            if (!arrow)
                arrow = page->findChild<QQuickItem *>(QStringLiteral("annonceClose"));
            if (arrow && arrow->isVisible())
                QVERIFY(!arrow->isEnabled());
        }
        QTest::keyClick(view.get(), Qt::Key_Escape);
        stays("Escape");
        // Said, wherever the focus went with the tap beside.
        QTRY_VERIFY2(ui->showsText(Navigator::retourRefuse()), "Escape says why nothing closes");
        QTest::keyClick(view.get(), Qt::Key_Left, Qt::AltModifier);
        stays("Alt+Left");
        QTest::mouseClick(view.get(), Qt::BackButton, Qt::NoModifier, QPoint(view->width() / 2, view->height() / 2));
        stays("the mouse's back button");
        QTRY_VERIFY(ui->showsText(Navigator::retourRefuse()));
        if (form == u"space" || form == u"tariff")
            grabThemes(QStringLiteral("saving-") + form);
    }
};

void CreationsDoubleClickTest::addCases() {
    const auto account = [] { return Preferences::instance().account(); };
    const auto reservation = [this](const QString &tab, const QString &shownName) {
        push(QStringLiteral("ReservationDetailScreen"),
             {{"reservationId", reservationId}, {"reference", reservationReference}},
             QStringLiteral("reservationDetailScreen"));
        ui->click(QStringLiteral("tab_") + tab);
        QTRY_VERIFY(ui->isShown(shownName));
    };
    const auto posHome = [this] {
        ui->click(QStringLiteral("side_Caisse"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("caisse_0")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("nouvelleCaisse")));
    };
    const auto espaceTab = [this](const QString &tab) {
        push(QStringLiteral("EspaceDetailScreen"), {{"espaceId", espaceId}, {"nom", "Salle Akwaba"}},
             QStringLiteral("espaceDetailScreen"));
        ui->click(QStringLiteral("tab_") + tab);
        QTRY_VERIFY(!stackBusy());
    };

    // ---- kept on this device
    cases.insert(QStringLiteral("register"),
                 {[this, posHome] {
                      posHome();
                      ui->click(QStringLiteral("nouvelleCaisse"));
                      waitStill(QStringLiteral("creerCaisse"));
                      setField(QStringLiteral("nomCaisseField"), QStringLiteral("Bar VIP"));
                  },
                  QStringLiteral("creerCaisse"), [] { return int(await(loadCaisses()).size()); }, false});
    cases.insert(QStringLiteral("waiter"),
                 {[this, posHome] {
                      posHome();
                      ui->click(QStringLiteral("ajouterServeur"));
                      waitStill(QStringLiteral("ajouterServeurButton"));
                      setField(QStringLiteral("nomServeurField"), QStringLiteral("Awa"));
                      setField(QStringLiteral("pinServeurField"), QStringLiteral("1234"));
                  },
                  QStringLiteral("ajouterServeurButton"), [] { return int(await(loadServeurs()).size()); },
                  false});
    cases.insert(QStringLiteral("restaurant table"),
                 {[this] {
                      push(QStringLiteral("PosRestaurantScreen"), {}, QStringLiteral("posRestaurantScreen"));
                      QTRY_VERIFY(ui->isShown(QStringLiteral("tableCard_0")));
                  },
                  QStringLiteral("addTableButton"),
                  [] { return int(await(loadTables()).size()); },
                  false,
                  1,
                  {},
                  true});
    cases.insert(QStringLiteral("quote"),
                 {[this] {
                      push(QStringLiteral("DevisListScreen"), {}, QStringLiteral("devisListScreen"));
                      Navigator::instance()->push(QStringLiteral("DevisFormScreen"), {});
                      QTRY_VERIFY(ui->isShown(QStringLiteral("devisFormScreen")));
                      setField(QStringLiteral("clientNomField"), QStringLiteral("Awa Koné"));
                      setField(QStringLiteral("clientTelField"), QStringLiteral("0707070707"));
                      setField(QStringLiteral("nomEvenementField"), QStringLiteral("Mariage Koné"));
                      setField(QStringLiteral("designation_0"), QStringLiteral("Location salle"));
                      setField(QStringLiteral("prix_0"), QStringLiteral("150 000"));
                  },
                  QStringLiteral("saveDevisButton"),
                  [account] { return int(await(DevisStore::loadDevis(account())).size()); }, false, 1});
    cases.insert(QStringLiteral("prospect"),
                 {[this] {
                      push(QStringLiteral("PipelineScreen"), {}, QStringLiteral("pipelineScreen"));
                      Navigator::instance()->push(QStringLiteral("ProspectFormScreen"), {});
                      QTRY_VERIFY(ui->isShown(QStringLiteral("prospectFormScreen")));
                      QTRY_VERIFY(!stackBusy());
                      setField(QStringLiteral("prospectNom"), QStringLiteral("Awa Koné"));
                  },
                  QStringLiteral("prospectSave"),
                  [account] { return int(await(ProspectStore::load(account())).size()); }, false, 1});
    cases.insert(QStringLiteral("add-on option"),
                 {[this] {
                      push(QStringLiteral("OptionsCatalogueScreen"), {},
                           QStringLiteral("optionsCatalogueScreen"));
                      ui->click(QStringLiteral("newOptionButton"));
                      waitStill(QStringLiteral("optionNomField"));
                      setField(QStringLiteral("optionNomField"), QStringLiteral("Photographe"));
                      setField(QStringLiteral("optionPrixField"), QStringLiteral("150 000"));
                  },
                  QStringLiteral("sheetPrimaryButton"),
                  [account] { return int(await(DevisStore::loadOptions(account())).size()); }, false, 1});
    cases.insert(QStringLiteral("staff member"),
                 {[this, reservation] {
                      reservation(QStringLiteral("Personnel"), QStringLiteral("personnelAdd"));
                      ui->click(QStringLiteral("personnelAdd"));
                      waitStill(QStringLiteral("personnelNom"));
                      setField(QStringLiteral("personnelNom"), QStringLiteral("Koné"));
                  },
                  QStringLiteral("sheetPrimaryButton"),
                  [this, account] {
                      return int(await(EventDayStore::loadPersonnel(account(), reservationId)).size());
                  },
                  false, 1});
    cases.insert(QStringLiteral("provider"),
                 {[this, reservation] {
                      reservation(QStringLiteral("Prestataires"), QStringLiteral("prestataireAdd"));
                      ui->click(QStringLiteral("prestataireAdd"));
                      waitStill(QStringLiteral("prestataireNom"));
                      setField(QStringLiteral("prestataireNom"), QStringLiteral("DJ Arafat Sono"));
                  },
                  QStringLiteral("sheetPrimaryButton"),
                  [this, account] {
                      return int(await(EventDayStore::loadPrestataires(account(), reservationId)).size());
                  },
                  false, 1});
    cases.insert(QStringLiteral("ticket type"),
                 {[this, reservation] {
                      reservation(QStringLiteral("Billetterie"), QStringLiteral("billeterieCreer"));
                      ui->click(QStringLiteral("billeterieCreer"));
                      waitStill(QStringLiteral("ticketTypeNom"));
                      setField(QStringLiteral("ticketTypeNom"), QStringLiteral("VIP %1").arg(next()));
                      setField(QStringLiteral("ticketTypePrix"), QStringLiteral("5 000"));
                  },
                  QStringLiteral("sheetPrimaryButton"),
                  [this, account] {
                      return int(await(EventTickets::loadTypesTicket(account(), reservationId)).size());
                  },
                  false, 1});
    cases.insert(QStringLiteral("ticket sale"),
                 {[this, reservation] {
                      reservation(QStringLiteral("Billetterie"), QStringLiteral("billeterieCreer"));
                      QTRY_VERIFY(ui->isShown(QStringLiteral("ticketVendre_0")));
                  },
                  QStringLiteral("ticketVendre_0"),
                  [this, account] {
                      return int(await(EventTickets::loadTicketsVendus(account(), reservationId)).size());
                  },
                  false, 1, QStringLiteral("ticketSheet"), true});
    cases.insert(QStringLiteral("incident"),
                 {[this] {
                      push(QStringLiteral("TerrainScreen"), {}, QStringLiteral("terrainScreen"));
                      ui->click(QStringLiteral("incidentButton"));
                      waitStill(QStringLiteral("incidentSaveButton"));
                      setField(QStringLiteral("incidentDescriptionField"), QStringLiteral("Chaise cassée"));
                  },
                  QStringLiteral("incidentSaveButton"),
                  [account] { return int(await(FieldStore::loadIncidents(account())).records.size()); },
                  false, 1});
    cases.insert(QStringLiteral("equipment departure"),
                 {[this] {
                      push(QStringLiteral("TerrainScreen"), {}, QStringLiteral("terrainScreen"));
                      ui->click(QStringLiteral("sortieButton"));
                      waitStill(QStringLiteral("sortieSaveButton"));
                      setField(QStringLiteral("sortieEquipementField"), QStringLiteral("Sono JBL"));
                  },
                  QStringLiteral("sortieSaveButton"),
                  [account] { return int(await(FieldStore::loadSorties(account())).records.size()); }, false,
                  1});

    // ---- on the back end
    cases.insert(QStringLiteral("register product"),
                 {[this] {
                      push(QStringLiteral("PosCatalogueScreen"),
                           {{"caisse", QVariantMap{{"id", "default"}, {"nom", "Caisse principale"}}}},
                           QStringLiteral("posCatalogueScreen"));
                      ui->click(QStringLiteral("ajouterProduit"));
                      waitStill(QStringLiteral("enregistrerProduit"));
                      setField(QStringLiteral("nomProduit"), QStringLiteral("Bière Castel"));
                      setField(QStringLiteral("prixProduit"), QStringLiteral("1 000"));
                  },
                  QStringLiteral("enregistrerProduit"),
                  // Made here, not the register's products the catalogue sends on its own.
                  [this] { return made("POST", QStringLiteral("/vovad/pos/produits")); }, true, 1});
    cases.insert(QStringLiteral("menu product"),
                 {[this] {
                      push(QStringLiteral("MenuCatalogueScreen"),
                           {{"espaceId", espaceId}, {"espaceNom", "Salle Akwaba"}},
                           QStringLiteral("menuCatalogueScreen"));
                      ui->click(QStringLiteral("ajouterMenuProduit"));
                      waitStill(QStringLiteral("menuProduitNom"));
                      setField(QStringLiteral("menuProduitNom"), QStringLiteral("Garba"));
                      setField(QStringLiteral("menuProduitPrix"), QStringLiteral("1 500"));
                  },
                  QStringLiteral("sheetPrimaryButton"),
                  [this] { return listed(QStringLiteral("/vovad/menu/produits?espaceId=") + espaceId); },
                  true, 1});
    cases.insert(
        QStringLiteral("menu tables"),
        {[this] {
             push(QStringLiteral("MenuTablesScreen"), {{"espaceId", espaceId}, {"espaceNom", "Salle Akwaba"}},
                  QStringLiteral("menuTablesScreen"));
             ui->click(QStringLiteral("genererTables"));
             waitStill(QStringLiteral("genererValider"));
             setField(QStringLiteral("nombreTables"), QStringLiteral("1"));
         },
         QStringLiteral("genererValider"),
         [this] { return listed(QStringLiteral("/vovad/menu/tables?espaceId=") + espaceId); }, true, 1});
    cases.insert(QStringLiteral("promo code"),
                 {[this] {
                      push(QStringLiteral("MenuPromosScreen"), {}, QStringLiteral("menuPromosScreen"));
                      ui->click(QStringLiteral("nouveauCode"));
                      waitStill(QStringLiteral("promoCode"));
                      setField(QStringLiteral("promoCode"), QStringLiteral("FETE%1").arg(next()));
                      setField(QStringLiteral("promoValeur"), QStringLiteral("10"));
                  },
                  QStringLiteral("sheetPrimaryButton"),
                  [this] { return listed(QStringLiteral("/vovad/menu/promos")); }, true, 1});
    cases.insert(QStringLiteral("reservation"),
                 {[this] {
                      ui->click(QStringLiteral("side_Réservations"));
                      QTRY_VERIFY(ui->isShown(QStringLiteral("reservationsAddButton")));
                      ui->click(QStringLiteral("reservationsAddButton"));
                      QTRY_VERIFY(ui->isShown(QStringLiteral("createReservationButton")));
                      QTRY_VERIFY(!stackBusy());
                      QTRY_VERIFY(ui->found(QStringLiteral("espaceField"))->property("count").toInt() > 0);
                      ui->found(QStringLiteral("espaceField"))->setProperty("currentIndex", 0);
                      ui->found(QStringLiteral("typeField"))->setProperty("currentIndex", 0);
                      setField(QStringLiteral("clientNomField"), QStringLiteral("Awa Koné"));
                      setField(QStringLiteral("telephoneField"), QStringLiteral("0707070707"));
                      setField(QStringLiteral("nomEvenementField"), QStringLiteral("Mariage Koné"));
                      setField(QStringLiteral("invitesField"), QStringLiteral("150"));
                      setField(QStringLiteral("totalField"), QStringLiteral("350000"));
                      const QList<ReservationForm *> forms =
                          view->rootObject()->findChildren<ReservationForm *>();
                      QVERIFY(!forms.isEmpty());
                      forms.last()->setStart(
                          QDateTime(QDate::currentDate().addDays(40 + next()), QTime(12, 0)), 18, 0);
                  },
                  // The bar's button: the form's own is below the window's fold.
                  QStringLiteral("createTopButton"),
                  [this] { return listed(QStringLiteral("/vovad/reservations")); }});
    cases.insert(
        QStringLiteral("space"),
        {[this] {
             push(QStringLiteral("EspaceFormScreen"), {}, QStringLiteral("espaceFormScreen"));
             setField(QStringLiteral("nomField"), QStringLiteral("Maquis %1").arg(next()));
             ui->found(QStringLiteral("typeField"))->setProperty("currentIndex", 0);
             QMetaObject::invokeMethod(ui->item(QStringLiteral("typeField")), "activated", Q_ARG(int, 0));
             setField(QStringLiteral("communeField"), QStringLiteral("Yopougon"));
             setField(QStringLiteral("adresseField"), QStringLiteral("Rue des jardins"));
             setField(QStringLiteral("capaciteField"), QStringLiteral("80"));
         },
         QStringLiteral("createTopButton"), [this] { return listed(QStringLiteral("/vovad/espaces")); }});
    cases.insert(
        QStringLiteral("listing"),
        {[this] {
             push(QStringLiteral("AnnonceZelkaFormScreen"), {}, QStringLiteral("annonceFormScreen"));
             files->chosen = photos;
             ui->click(QStringLiteral("annonceAddPhotos"));
             waitStill(QStringLiteral("photoSource_gallery"));
             ui->tap(QStringLiteral("photoSource_gallery"));
             QTRY_VERIFY(ui->showsText(QStringLiteral(
                 "1/12 photos · conseillé : 6 photos ou plus (salle, extérieur, décoration, parking…)")));
             ui->click(QStringLiteral("annonceNext"));
             QTRY_VERIFY(ui->isShown(QStringLiteral("annonceNom")));
             ui->type(QStringLiteral("annonceNom"), QStringLiteral("Villa %1").arg(next()));
             ui->found(QStringLiteral("annonceType"))->setProperty("currentIndex", 2);
             QMetaObject::invokeMethod(ui->item(QStringLiteral("annonceType")), "activated", Q_ARG(int, 2));
             ui->found(QStringLiteral("annonceDescription"))->setProperty("text", QString(30, u'x'));
             ui->type(QStringLiteral("annonce_capaciteMax"), QStringLiteral("120"));
             ui->click(QStringLiteral("annonceNext"));
             QTRY_VERIFY(ui->isShown(QStringLiteral("annonceCommune")));
             ui->type(QStringLiteral("annonceCommune"), QStringLiteral("Marcory"));
             ui->type(QStringLiteral("annonceAdresse"), QStringLiteral("Zone 4"));
             ui->click(QStringLiteral("annonceNext"));
             QTRY_VERIFY(ui->isShown(QStringLiteral("annonceFormule")));
             ui->type(QStringLiteral("annonceFormule"), QStringLiteral("Soirée mariage"));
             ui->type(QStringLiteral("annoncePrix"), QStringLiteral("150000"));
             ui->click(QStringLiteral("annonceNext"));
             QTRY_VERIFY(ui->showsText(QStringLiteral("Vérifiez avant de publier")));
         },
         QStringLiteral("annonceNext"), [this] { return listed(QStringLiteral("/vovad/espaces")); }});
    cases.insert(QStringLiteral("booking link"),
                 {[this] {
                      push(QStringLiteral("BookingLinkScreen"), {}, QStringLiteral("bookingLinkScreen"));
                      ui->click(QStringLiteral("newLinkButton"));
                      QTRY_VERIFY(ui->isShown(QStringLiteral("bookingLinkFormScreen")));
                      QTRY_VERIFY(!stackBusy());
                      QQuickItem *choice = ui->found(QStringLiteral("espaceChoice"));
                      QTRY_VERIFY(choice->property("count").toInt() >= 1);
                      choice->setProperty("currentIndex", 0);
                      QMetaObject::invokeMethod(choice, "activated", Q_ARG(int, 0));
                      setField(QStringLiteral("clientNom"), QStringLiteral("Awa Koné"));
                  },
                  QStringLiteral("generateButton"),
                  [this] { return listed(QStringLiteral("/vovad/booking-links")); }, true, 1,
                  QStringLiteral("bookingShareSheet")});
    cases.insert(
        QStringLiteral("occupied date"),
        {[this] {
             push(QStringLiteral("OccupationScreen"), {}, QStringLiteral("occupationScreen"));
             ui->click(QStringLiteral("addOccupationButton"));
             waitStill(QStringLiteral("occupationNote"));
             QObject *sheet = ui->anyFound(QStringLiteral("occupationNote"))->parent();
             while (sheet && sheet->objectName() != u"occupationSheet")
                 sheet = sheet->parent();
             QVERIFY(sheet);
             sheet->setProperty("day", QDateTime(QDate::currentDate().addDays(-(next())), QTime(12, 0)));
         },
         QStringLiteral("sheetPrimaryButton"),
         [this] { return made("POST", QStringLiteral("/vovad/booking-links/occupations")); }, true, 1});
    cases.insert(
        QStringLiteral("blocked dates"),
        {[this, espaceTab] {
             espaceTab(QStringLiteral("Calendrier"));
             ui->click(QStringLiteral("blockDatesButton"));
             waitStill(QStringLiteral("blockRangeOk"));
             blockedDay = QDate::currentDate().addDays(next());
             const QDate day = blockedDay;
             const QDate today = QDate::currentDate();
             for (int m = (day.year() - today.year()) * 12 + day.month() - today.month(); m > 0; --m) {
                 ui->tap(QStringLiteral("blockRangeNext"));
                 QTest::qWait(100);
             }
             ui->tap(QStringLiteral("rangeDay_") + day.toString(QStringLiteral("yyyy-MM-dd")));
             ui->tap(QStringLiteral("blockRangeOk"));
             waitStill(QStringLiteral("blockConfirm"));
             setField(QStringLiteral("blockMotif"), blockReason);
         },
         QStringLiteral("blockConfirm"),
         [this] { return listed(QStringLiteral("/vovad/espaces/%1/blocages").arg(espaceId)); }, true, 1});
    const auto espaceItems = [this](const char *key) {
        return int(server.call("GET", QStringLiteral("/vovad/espaces/") + espaceId, {}, token)
                       .body.toObject()
                       .value(QLatin1String(key))
                       .toArray()
                       .size());
    };
    cases.insert(QStringLiteral("tariff"),
                 {[this, espaceTab] {
                      espaceTab(QStringLiteral("Tarifs"));
                      ui->click(QStringLiteral("addTarifButton"));
                      waitStill(QStringLiteral("tarifLibelle"));
                      setField(QStringLiteral("tarifLibelle"), QStringLiteral("Soirée %1").arg(next()));
                      setField(QStringLiteral("tarifPrix"), QStringLiteral("25 000"));
                      QQuickItem *type = ui->anyFound(QStringLiteral("tarifType"));
                      type->setProperty("currentIndex", 0);
                      QMetaObject::invokeMethod(type, "activated", Q_ARG(int, 0));
                  },
                  QStringLiteral("sheetPrimaryButton"), [espaceItems] { return espaceItems("tarifs"); }, true,
                  1});
    cases.insert(QStringLiteral("equipment"),
                 {[this, espaceTab] {
                      espaceTab(QStringLiteral("Équipements"));
                      ui->click(QStringLiteral("addEquipementButton"));
                      waitStill(QStringLiteral("equipementNom"));
                      setField(QStringLiteral("equipementNom"), QStringLiteral("Chaises %1").arg(next()));
                      QQuickItem *categorie = ui->anyFound(QStringLiteral("equipementCategorie"));
                      categorie->setProperty("currentIndex", 1);
                      QMetaObject::invokeMethod(categorie, "activated", Q_ARG(int, 1));
                  },
                  QStringLiteral("sheetPrimaryButton"), [espaceItems] { return espaceItems("equipements"); },
                  true, 1});
    cases.insert(QStringLiteral("guest badge"),
                 {[this, reservation] {
                      reservation(QStringLiteral("Badges QR"), QStringLiteral("badgeNameField"));
                      setField(QStringLiteral("badgeNameField"), QStringLiteral("Awa Koné"));
                  },
                  QStringLiteral("badgeCreate"),
                  [this] { return made("POST", QStringLiteral("/vovad/qr/badge")); }, true, 1,
                  QStringLiteral("badgeQrDialog"), true});
    cases.insert(QStringLiteral("ticketing event"),
                 {[this] {
                      push(QStringLiteral("BilletterieScreen"), {}, QStringLiteral("billetterieScreen"));
                      QTRY_VERIFY(ui->isShown(QStringLiteral("billetterieNew")) ||
                                  ui->isShown(QStringLiteral("billetterieEmptyCreate")));
                      ui->click(ui->isShown(QStringLiteral("billetterieNew"))
                                    ? QStringLiteral("billetterieNew")
                                    : QStringLiteral("billetterieEmptyCreate"));
                      waitStill(QStringLiteral("billetterieTitre"));
                      setField(QStringLiteral("billetterieTitre"), QStringLiteral("Nuit du Zouglou"));
                      setField(QStringLiteral("billetterieTypeNom_0"), QStringLiteral("VIP"));
                      setField(QStringLiteral("billetterieTypePrix_0"), QStringLiteral("5 000"));
                  },
                  QStringLiteral("sheetPrimaryButton"),
                  [this] { return listed(QStringLiteral("/billetterie/events")); }, true, 1});
    cases.insert(QStringLiteral("team invitation"),
                 {[this] {
                      push(QStringLiteral("TeamScreen"), {}, QStringLiteral("teamScreen"));
                      ui->click(QStringLiteral("teamInviteButton"));
                      waitStill(QStringLiteral("inviteName"));
                      setField(QStringLiteral("inviteName"), QStringLiteral("Awa Koné"));
                      setField(QStringLiteral("invitePhone"),
                               QStringLiteral("07 07 00 00 %1").arg(10 + next()));
                  },
                  QStringLiteral("sheetPrimaryButton"),
                  [this] { return made("POST", QStringLiteral("/vovad/equipe/invitations")); },
                  true,
                  1,
                  {},
                  false,
                  1});
    cases.insert(QStringLiteral("event staff invitation"),
                 {[this, reservation] {
                      reservation(QStringLiteral("Personnel"), QStringLiteral("personnelInvite"));
                      ui->click(QStringLiteral("personnelInvite"));
                      waitStill(QStringLiteral("inviteGenerate"));
                      setField(QStringLiteral("inviteNom"), QStringLiteral("Awa Koné"));
                  },
                  QStringLiteral("inviteGenerate"),
                  [this] { return made("POST", QStringLiteral("/vovad/equipe/invitations")); }, true, 1,
                  QStringLiteral("inviterMembreSheet"), true});
    cases.insert(QStringLiteral("transaction"),
                 {[this] {
                      push(QStringLiteral("FinanceScreen"), {}, QStringLiteral("financeScreen"));
                      ui->click(QStringLiteral("addTransactionButton"));
                      waitStill(QStringLiteral("libelleField"));
                      setField(QStringLiteral("libelleField"), QStringLiteral("Loyer"));
                      setField(QStringLiteral("montantField"), QStringLiteral("150 000"));
                  },
                  QStringLiteral("sheetPrimaryButton"),
                  [this] { return made("POST", QStringLiteral("/vovad/finance/transactions")); }, true, 1});
    cases.insert(QStringLiteral("reservation payment"),
                 {[this, reservation] {
                      reservation(QStringLiteral("Paiements"), QStringLiteral("paiementSave"));
                      setField(QStringLiteral("paiementLibelle"), QStringLiteral("Acompte"));
                      setField(QStringLiteral("paiementMontant"), QStringLiteral("10 000"));
                  },
                  QStringLiteral("paiementSave"),
                  [this] { return made("POST", QStringLiteral("/vovad/finance/transactions")); },
                  true,
                  1,
                  {},
                  true});
    cases.insert(
        QStringLiteral("withdrawal"),
        {[this] {
             server.call("POST", "/vovad/wallet/simulate-credit", QJsonObject{{"montant", 20000}}, token);
             push(QStringLiteral("WalletScreen"), {}, QStringLiteral("walletScreen"));
             QTRY_VERIFY(ui->found(QStringLiteral("retraitButton"))->isEnabled());
             ui->click(QStringLiteral("retraitButton"));
             waitStill(QStringLiteral("confirmButton"));
         },
         QStringLiteral("confirmButton"),
         [this] { return made("POST", QStringLiteral("/vovad/wallet/payout")); },
         true,
         1,
         {},
         true});
    cases.insert(QStringLiteral("test credit"),
                 {[this] {
                      push(QStringLiteral("WalletScreen"), {}, QStringLiteral("walletScreen"));
                      ui->click(QStringLiteral("testCreditButton"));
                      waitStill(QStringLiteral("creditConfirm"));
                  },
                  QStringLiteral("creditConfirm"),
                  [this] { return made("POST", QStringLiteral("/vovad/wallet/simulate-credit")); },
                  true,
                  1,
                  {},
                  true});
    cases.insert(QStringLiteral("dispute reply"),
                 {[this] {
                      push(QStringLiteral("DisputesScreen"), {}, QStringLiteral("disputesScreen"));
                      QTRY_VERIFY(ui->isShown(QStringLiteral("disputeCard")));
                      ui->click(QStringLiteral("disputeCard"));
                      QTRY_VERIFY(ui->isShown(QStringLiteral("composer")));
                      QTRY_VERIFY(!stackBusy());
                      setField(QStringLiteral("replyField"),
                               QStringLiteral("Nous avons réparé la climatisation."));
                  },
                  QStringLiteral("sendReply"),
                  [this] { return made("POST", QStringLiteral("/messages")); },
                  true,
                  2,
                  {},
                  true});
    cases.insert(QStringLiteral("document"),
                 {[this] {
                      push(QStringLiteral("DocumentFormScreen"), {{"type", "decharge"}},
                           QStringLiteral("documentFormScreen"));
                      setField(QStringLiteral("docNom"), QStringLiteral("Awa Koné"));
                      setField(QStringLiteral("docObjet"), QStringLiteral("Salle A, clés et sono"));
                      setField(QStringLiteral("docMontant"), QStringLiteral("50 000"));
                      ui->click(QStringLiteral("modele_1"));
                      QTRY_VERIFY(!textOf(QStringLiteral("docTexte")).isEmpty());
                  },
                  QStringLiteral("documentGenererAction"),
                  [this] { return made("POST", QStringLiteral("/documents")); }, true, 1,
                  QStringLiteral("documentExportSheet"), true});

    for (const char *name : {"register product", "menu product", "space", "listing", "booking link",
                             "guest badge", "blocked dates", "ticketing event"})
        latePaths.insert(QLatin1String(name), QString());
    latePaths.insert(QStringLiteral("reservation"), QStringLiteral("/vovad/reservations"));
    latePaths.insert(QStringLiteral("withdrawal"), QStringLiteral("/vovad/wallet/payout"));
    latePaths.insert(QStringLiteral("event staff invitation"), QStringLiteral("/vovad/equipe/invitations"));
    latePaths.insert(QStringLiteral("transaction"), QStringLiteral("/vovad/finance/transactions"));
    latePaths.insert(QStringLiteral("reservation payment"), QStringLiteral("/vovad/finance/transactions"));
    latePaths.insert(QStringLiteral("test credit"), QStringLiteral("/vovad/wallet/simulate-credit"));
    latePaths.insert(QStringLiteral("menu tables"), QStringLiteral("/vovad/menu/tables"));

    // The creations whose lost answer the user tries again, and the
    // correction made before the next try.
    const QString espace = QStringLiteral("/vovad/espaces/") + espaceId;
    const auto field = [this](const char *name, QString text) {
        return [this, name, text] { setField(QLatin1String(name), text); };
    };
    // A correction of a record's name, found again on the back end.
    const auto renamed = [this](const char *name, const QString &was) {
        return [this, name, was] {
            corrected = was.arg(serial) + QStringLiteral(" (corrigé)");
            setField(QLatin1String(name), corrected);
        };
    };
    const auto namedOnBackEnd = [this](const QString &path) {
        return [this, path] {
            for (const QJsonValue &item : server.call("GET", path, {}, token).body.toArray())
                if (item.toObject().value(QStringLiteral("nom")).toString() == corrected)
                    return true;
            return false;
        };
    };
    lostAnswers.insert(QStringLiteral("register product"),
                       {QStringLiteral("/vovad/pos/produits"),
                        {},
                        {},
                        [this] {
                            corrected = QStringLiteral("Bière Castel %1").arg(++serial);
                            setField(QStringLiteral("nomProduit"), corrected);
                        },
                        namedOnBackEnd(QStringLiteral("/vovad/pos/produits?caisseId=default"))});
    lostAnswers.insert(QStringLiteral("menu product"),
                       {QStringLiteral("/vovad/menu/produits"),
                        {},
                        {},
                        [this] {
                            corrected = QStringLiteral("Garba %1").arg(++serial);
                            setField(QStringLiteral("menuProduitNom"), corrected);
                        },
                        namedOnBackEnd(QStringLiteral("/vovad/menu/produits?espaceId=") + espaceId)});
    lostAnswers.insert(QStringLiteral("promo code"),
                       {QStringLiteral("/vovad/menu/promos"), {}, {}, field("promoValeur", "15")});
    lostAnswers.insert(QStringLiteral("space"),
                       {QStringLiteral("/vovad/espaces"), {}, {}, renamed("nomField", QStringLiteral("Maquis %1")),
                        namedOnBackEnd(QStringLiteral("/vovad/espaces"))});
    lostAnswers.insert(QStringLiteral("listing"),
                       {QStringLiteral("/vovad/espaces"),
                        {},
                        {},
                        [this] {
                            // Its summary shows no field: the name is set as its first step would.
                            corrected = QStringLiteral("Villa %1 (corrigée)").arg(serial);
                            QMetaObject::invokeMethod(ui->found(QStringLiteral("annonceFormScreen")), "set",
                                                      Q_ARG(QVariant, QStringLiteral("nom")),
                                                      Q_ARG(QVariant, corrected));
                        },
                        namedOnBackEnd(QStringLiteral("/vovad/espaces"))});
    lostAnswers.insert(QStringLiteral("tariff"),
                       {espace + QStringLiteral("/tarifs"), {}, {}, field("tarifPrix", "30 000"), {}, true});
    lostAnswers.insert(QStringLiteral("equipment"),
                       {espace + QStringLiteral("/equipements"), {}, {}, field("equipementMarque", "Samsung"), {},
                        true});
    lostAnswers.insert(QStringLiteral("booking link"),
                       {QStringLiteral("/vovad/booking-links"), {}, {}, field("clientNom", "Awa Koné Traoré")});
    lostAnswers.insert(QStringLiteral("occupied date"), {QStringLiteral("/vovad/booking-links/occupations"),
                                                         {},
                                                         {},
                                                         field("occupationNote", "Mariage privé")});
    lostAnswers.insert(QStringLiteral("guest badge"),
                       {QStringLiteral("/vovad/qr/badge"), {}, {}, field("badgeNameField", "Awa Koné Traoré")});
    lostAnswers.insert(QStringLiteral("ticketing event"),
                       {QStringLiteral("/billetterie/events"), {}, {},
                        field("billetterieTitre", "Nuit du Zouglou, 2e édition")});
    lostAnswers.insert(QStringLiteral("team invitation"),
                       {QStringLiteral("/vovad/equipe/invitations"), {}, {}, field("inviteName", "Awa K.")});
    lostAnswers.insert(QStringLiteral("dispute reply"),
                       {QStringLiteral("/host/disputes/%1/messages").arg(disputeId),
                        {},
                        {},
                        field("replyField", "Nous avons réparé la climatisation et offert le dessert."),
                        {},
                        true});
    // Without the back end's answer the document comes out all the same,
    // without its verification block; it is generated again. A document
    // is registered for the texts and the moment it prints: the form
    // opened again, or corrected, prints another one, registered anew.
    lostAnswers.insert(QStringLiteral("document"),
                       {QStringLiteral("/documents"),
                        [this] {
                            // A tap beside the sheet closes it, once the
                            // sheet takes such a tap.
                            QTRY_VERIFY(StrayPresses::admits(view.get(), QPointF(8, 8)));
                            QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
                            QTRY_VERIFY(popups().isEmpty());
                            clickButton(QStringLiteral("documentGenererAction"));
                        },
                        [this] { return popups() == QStringList{QStringLiteral("documentExportSheet")}; }});
    // The reason's dialog went with the failure: the same days are asked
    // again, with their reason.
    lostAnswers.insert(
        QStringLiteral("blocked dates"),
        {espace + QStringLiteral("/blocages"),
         [this] {
             ui->click(QStringLiteral("blockDatesButton"));
             waitStill(QStringLiteral("blockRangeOk"));
             const QDate today = QDate::currentDate();
             for (int m = (blockedDay.year() - today.year()) * 12 + blockedDay.month() - today.month(); m > 0;
                  --m) {
                 ui->tap(QStringLiteral("blockRangeNext"));
                 QTest::qWait(100);
             }
             ui->tap(QStringLiteral("rangeDay_") + blockedDay.toString(QStringLiteral("yyyy-MM-dd")));
             ui->tap(QStringLiteral("blockRangeOk"));
             waitStill(QStringLiteral("blockConfirm"));
             setField(QStringLiteral("blockMotif"), blockReason);
             clickButton(QStringLiteral("blockConfirm"));
         },
         [this] {
             return popups().isEmpty() && ui->found(QStringLiteral("blockDatesButton"))->isEnabled();
         },
         [this] { blockReason = QStringLiteral("Événement privé"); }});
    // Every other creation the back end makes whose request is known is
    // answered late too.
    for (auto it = cases.cbegin(); it != cases.cend(); ++it)
        if (it->backEnd && !latePaths.contains(it.key()) && !lostAnswers.value(it.key()).path.isEmpty())
            latePaths.insert(it.key(), QString());
    for (auto it = latePaths.begin(); it != latePaths.end(); ++it)
        if (it->isEmpty())
            *it = lostAnswers.value(it.key()).path;
}

QTEST_MAIN(CreationsDoubleClickTest)
#include "tst_creations_double_click.moc"
