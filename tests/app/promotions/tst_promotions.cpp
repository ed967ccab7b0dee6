/*
 * Tests promotions at two levels: helper functions called on plain maps and lists, and the page
 * and form objects talking to a local server. initTestCase has to run first: it fixes the time
 * zone, starts the server, signs an owner up and puts one listing online, whose id the publishing
 * test later expects back. The helper tests are mostly tables of inputs and expected texts. The
 * publishing test is one chain in which each step works on what the step before left on the
 * server. The last test provokes a refused deletion and an unreachable server to see which words
 * reach the user.
 */
#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <ctime>

#include "await.h"
#include "core/api/api_config.h"
#include "core/api/token_storage.h"
#include "core/providers/provider_container.h"
#include "core/shell.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/promotions/data/promotion_rules.h"
#include "features/promotions/data/promotions_page.h"
#include "test_server.h"

using namespace PromotionRules;

// How a promotion reads, what the sheet sends, and the page's calls against
// the local back end for an owner with one marketplace listing.
class PromotionsTest : public QObject {
    Q_OBJECT
    TestServer server;
    // Holds the providers for the whole run; the publishing test also reads the shared promotions
    // list through it.
    std::unique_ptr<ProviderContainer> container;
    // Access token handed to the set-up requests that the test sends itself.
    QString token;
    // Id the server gave the listing, and so the second half of the expected target value
    // "espace:<id>".
    QString listing;

    // Gives an empty map for an empty list, because the polling checks below may run this while
    // the list has no row yet, and first() must not be called on an empty list.
    QVariantMap firstItem(PromotionsPage &page) {
        return page.items().isEmpty() ? QVariantMap() : page.items().first().toMap();
    }
    // On a timeout QTRY_VERIFY returns from this helper only, so the calling test goes on to its
    // own checks.
    void loadPage(PromotionsPage &page) {
        page.load();
        QTRY_VERIFY(!page.loading());
    }
    // Noon local time keeps the result well inside the intended day, away from midnight.
    static QDateTime inDays(int days) { return QDateTime(QDate::currentDate().addDays(days), QTime(12, 0)); }

  private slots:
    void initTestCase() {
        // Set before any date is converted. Lagos is one hour ahead of UTC all year, so the
        // expected 22:59Z stands for 23:59 local time whatever the machine's own zone is.
        qputenv("TZ", "Africa/Lagos");
        tzset();
        QVERIFY2(server.start(), "the local back end did not start");
        ApiConfig::setBaseUrl(server.apiBase());
        container = installTestShell();
        // The current milliseconds in the address keep it from clashing with an account registered
        // by an earlier run.
        const auto account = server.registerAccount(
            QStringLiteral("promos%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch()));
        token = account.access;
        // The page and the form are never handed a token, so the account's pair has to be stored
        // before either is used.
        await(TokenStorage::save(account.access, account.refresh));
        // A listing goes online only with a photo, a description and a price.
        QImage photo(32, 24, QImage::Format_RGB32);
        photo.fill(QColor(0xFF, 0x66, 0x00));
        QByteArray png;
        // The buffer is not opened here: QImage::save opens a closed device for writing by itself.
        QBuffer buffer(&png);
        photo.save(&buffer, "PNG");
        const QString dataUrl =
            QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
        const QJsonObject body{
            {"nom", "Villa Lagune"},
            {"canal", "zelka"},
            {"commune", "Marcory"},
            {"photos", QJsonArray{dataUrl}},
            {"description", "Villa au bord de la lagune"},
            {"tarifs",
             QJsonArray{QJsonObject{{"libelle", "Journée"}, {"type", "journee"}, {"prixBase", 150000}}}}};
        // If the creation is refused the answer has no id, toString() gives an empty text and the
        // next check stops the run.
        listing = server.call("POST", "/vovad/espaces", body, token).body.toObject().value("id").toString();
        QVERIFY(!listing.isEmpty());
        // Visibility is switched on by a second request, once the id is known. The answer's body
        // becomes the failure message, so a refusal shows its reason.
        const auto online =
            server.call("PATCH", "/vovad/espaces/" + listing, {{"visibleSurZelka", true}}, token);
        QVERIFY2(online.status == 200, qPrintable(QJsonDocument(online.body.toObject()).toJson()));
    }

    void cleanupTestCase() {
        // The current container is cleared before the object is destroyed, so that nothing can
        // reach it through a dangling pointer.
        ProviderContainer::setCurrent(nullptr);
        container.reset();
    }

    // The rows fix an order of precedence: an item that is not active reads as suspended whatever
    // "live" says, and only an active one is then told apart as running or ended. An ended
    // promotion can only be deleted, and one that is not editable gets an empty menu.
    void statusAndMenu_data() {
        QTest::addColumn<QVariantMap>("item");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<QStringList>("menu");
        QTest::newRow("live") << QVariantMap{{"live", true}, {"active", true}, {"editable", true}}
                              << "En cours"
                              << "success" << QStringList{"Suspendre", "Supprimer"};
        QTest::newRow("ended") << QVariantMap{{"live", false}, {"active", true}, {"editable", true}}
                               << "Terminée"
                               << "textMuted" << QStringList{"Supprimer"};
        QTest::newRow("suspended") << QVariantMap{{"active", false}, {"editable", true}} << "Suspendue"
                                   << "warning" << QStringList{"Réactiver", "Supprimer"};
        // QVariant("true").toBool() would be true, so this row fails if row() converts instead of
        // asking for a real boolean. Both texts count as false, which gives the suspended label.
        QTest::newRow("truthy text is not true")
            << QVariantMap{{"live", "true"}, {"active", "true"}, {"editable", true}} << "Suspendue"
            << "warning" << QStringList{"Réactiver", "Supprimer"};
        QTest::newRow("made by the marketplace team")
            << QVariantMap{{"live", true}, {"active", true}, {"editable", false}} << "En cours"
            << "success" << QStringList{};
    }
    void statusAndMenu() {
        QFETCH(QVariantMap, item);
        const QVariantMap shown = row(item);
        QTEST(shown.value("statusLabel").toString(), "label");
        QTEST(shown.value("statusTone").toString(), "tone");
        QTEST(shown.value("menu").toStringList(), "menu");
        // Expected to be the opposite of "editable", so of these rows only the last one has it
        // set.
        QCOMPARE(shown.value("byTeam").toBool(), item.value("editable") != QVariant(true));
    }

    // The countdown leads the footer only for a live item; without "live" the same countdown is
    // left out and the sentence starts with a capital. 22:59Z is 23:59 in Lagos, still 20 March. A
    // date that cannot be read leaves nothing after "Fin le ", and an item without views counts 0.
    void rowFooterAndDate() {
        const QVariantMap live{{"live", true}, {"countdown", "3 j"}, {"endsAt", "2026-03-20T22:59:00.000Z"}};
        QCOMPARE(row(live).value("footer").toString(), QStringLiteral("3 j · fin le 20 mars 2026"));
        QCOMPARE(
            row({{"endsAt", "2026-03-20T22:59:00.000Z"}, {"countdown", "3 j"}}).value("footer").toString(),
            QStringLiteral("Fin le 20 mars 2026"));
        QCOMPARE(row({{"endsAt", "bientôt"}}).value("footer").toString(), QStringLiteral("Fin le "));
        QCOMPARE(row({}).value("views").toLongLong(), 0);
    }

    void targetsSplitAtTheFirstColon_data() {
        QTest::addColumn<QVariantMap>("target");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("id");
        QTest::newRow("online with a zone") << QVariantMap{{"type", "espace"},
                                                           {"id", "e1"},
                                                           {"label", "Villa"},
                                                           {"zone", "Marcory"},
                                                           {"online", true}}
                                            << "espace:e1"
                                            << "Villa — Marcory"
                                            << "e1";
        // Splitting at the last colon, or at every colon, would lose part of this id:
        // "espace:org:7:e2" must give "espace" and "org:7:e2". With no "online" key the listing is
        // labelled as hidden.
        QTest::newRow("hidden, id with colons")
            << QVariantMap{{"type", "espace"}, {"id", "org:7:e2"}, {"label", "Salle"}} << "espace:org:7:e2"
            << "Salle (masqué sur Zelka)"
            << "org:7:e2";
    }
    // A round trip: targetValue joins type and id into one text, and creationBody has to take the
    // same text apart again.
    void targetsSplitAtTheFirstColon() {
        QFETCH(QVariantMap, target);
        QFETCH(QString, value);
        QCOMPARE(targetValue(target), value);
        QTEST(targetLabel(target), "label");
        Draft draft;
        draft.target = value;
        draft.endDay = QDate(2026, 3, 20);
        const QJsonObject body = creationBody(draft);
        QCOMPARE(body.value("targetType").toString(), QStringLiteral("espace"));
        QTEST(body.value("targetId").toString(), "id");
    }

    // A discount that is not a whole number within range is dropped without an error, from the
    // preview and from the request alike. " 15 " is trimmed and kept, while "15.5", "abc" and
    // "150" leave the title alone in the preview and no discountPct in the body.
    void previewAndDiscount_data() {
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("conditions");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<bool>("sent");
        QTest::newRow("whole discount") << " 15 "
                                        << " en semaine "
                                        << "🏷️ −15 % · Offre week-end (en semaine)" << true;
        QTest::newRow("fraction") << "15.5"
                                  << ""
                                  << "🏷️ Offre week-end" << false;
        // Conditions made of spaces only must not leave an empty pair of brackets after the title.
        QTest::newRow("letters") << "abc"
                                 << "  "
                                 << "🏷️ Offre week-end" << false;
        QTest::newRow("past 99 %") << "150"
                                   << ""
                                   << "🏷️ Offre week-end" << false;
    }
    void previewAndDiscount() {
        QFETCH(QString, discount);
        QFETCH(QString, conditions);
        QTEST(preview(discount, QStringLiteral("Offre week-end"), conditions), "preview");
        Draft draft;
        draft.target = QStringLiteral("espace:e1");
        draft.title = QStringLiteral("Offre week-end");
        draft.discount = discount;
        draft.conditions = conditions;
        // The draft holds a day, the request an instant: 20 March closes at 23:59 in Lagos, which
        // is 22:59:00.000Z in the check below.
        draft.endDay = QDate(2026, 3, 20);
        const QJsonObject body = creationBody(draft);
        QTEST(body.contains("discountPct"), "sent");
        QCOMPARE(body.value("conditions").toString(), conditions.trimmed());
        // The offer's last minute, local time, in UTC.
        QCOMPARE(body.value("endsAt").toString(), QStringLiteral("2026-03-20T22:59:00.000Z"));
    }

    // "Offre week-end" is preselected wherever it stands in the list. Without it the one title
    // given is taken, and an empty list falls back to "Offre spéciale", for the options as well.
    void titlesOnOffer() {
        QCOMPARE(initialTitle({"Offre spéciale", "Offre week-end"}), QStringLiteral("Offre week-end"));
        QCOMPARE(initialTitle({"Happy hour"}), QStringLiteral("Happy hour"));
        QCOMPARE(initialTitle({}), QStringLiteral("Offre spéciale"));
        QCOMPARE(titleOptions({}), QStringList{"Offre spéciale"});
    }

    void publishSuspendReactivateDelete() {
        PromotionsPage page;
        // Connected before the first action, so the count follows the steps: 1 after publishing, 2
        // after suspending, 3 after reactivating, 4 after deleting.
        QSignalSpy snacks(&page, &PromotionsPage::snack);
        loadPage(page);
        QCOMPARE(page.error(), QString());
        QCOMPARE(page.targets().size(), 1);
        QVERIFY(!page.titles().isEmpty());
        const QString target = targetValue(page.targets().first().toMap());
        QCOMPARE(target, QStringLiteral("espace:") + listing);

        PromotionForm form;
        QSignalSpy created(&form, &PromotionForm::created);
        QVariantMap fields{{"target", target},
                           {"title", initialTitle(page.titles())},
                           {"discount", "150"},
                           {"conditions", "en semaine"}};
        // A discount that does not do is refused under its field, unsent.
        form.submit(fields, inDays(14));
        // The refusal is decided within submit() itself, so the form is already idle when the call
        // returns.
        QVERIFY(!form.running());
        QCOMPARE(form.discountErreur(), QStringLiteral("Au plus 99"));
        // Leaves time for a request sent by mistake to answer and raise the signal before the
        // count is checked.
        QTest::qWait(50);
        QCOMPARE(created.count(), 0);
        // The back end's refusal shows as its own message.
        fields.insert("discount", "15");
        fields.insert("title", "Offre inconnue");
        form.submit(fields, inDays(14));
        // With 15 the form's own check passes and the request leaves; the earlier field error has
        // to be gone as well.
        QVERIFY(form.running());
        QCOMPARE(form.discountErreur(), QString());
        QTRY_VERIFY(!form.running());
        // Text starting with the exception's class name would mean that a raw exception had
        // reached the user.
        QVERIFY2(!form.error().isEmpty() && !form.error().startsWith("ApiException"),
                 qPrintable(form.error()));
        QCOMPARE(created.count(), 0);
        fields.insert("title", initialTitle(page.titles()));
        form.submit(fields, inDays(14));
        QTRY_COMPARE(created.count(), 1);
        QCOMPARE(form.error(), QString());

        // Form and page are not connected here, so the test itself tells the page, which then
        // announces the promotion and loads its list again.
        page.published();
        QTRY_VERIFY(!page.loading() && page.items().size() == 1);
        // The second argument marks an error: false here, true for the refused deletion in
        // failuresSpeakPlainly.
        QCOMPARE(snacks.last(), (QVariantList{"Promotion en ligne sur Zelka.", false}));
        const QString id = firstItem(page).value("id").toString();
        QCOMPARE(row(firstItem(page)).value("statusLabel").toString(), QStringLiteral("En cours"));

        page.setActive(id, false);
        QTRY_COMPARE(snacks.size(), 2);
        QCOMPARE(snacks.last(), (QVariantList{"Promotion suspendue.", false}));
        // The message alone does not prove the change, so the status is read again from the
        // reloaded list.
        QTRY_VERIFY(!page.loading() &&
                    row(firstItem(page)).value("statusLabel") == QStringLiteral("Suspendue"));
        page.setActive(id, true);
        QTRY_COMPARE(snacks.size(), 3);
        QCOMPARE(snacks.last(), (QVariantList{"Promotion réactivée.", false}));

        // What other screens read follows the change.
        const QVariantMap shared = await(container->read(hostPromotionsProvider)).toMap();
        QCOMPARE(shared.value("items").toList().size(), 1);

        page.remove(id);
        QTRY_COMPARE(snacks.size(), 4);
        QCOMPARE(snacks.last(), (QVariantList{"Promotion supprimée.", false}));
        QTRY_VERIFY(!page.loading() && page.items().isEmpty());
    }

    void failuresSpeakPlainly() {
        PromotionsPage page;
        QSignalSpy snacks(&page, &PromotionsPage::snack);
        // The scripted refusal carries its own sentence, which has to reach the snack unchanged.
        server.script(
            "DELETE", "/host/promotions/p404", 404,
            QJsonObject{{"error", QJsonObject{{"code", "NOT_FOUND"}, {"message", "Promotion introuvable"}}}});
        page.remove(QStringLiteral("p404"));
        QTRY_COMPARE(snacks.size(), 1);
        QCOMPARE(snacks.last(), (QVariantList{"Promotion introuvable", true}));

        // The base address is shared by the whole process. It is put back before the comparison,
        // because a failing QCOMPARE returns at once and would leave later code on the dead
        // address.
        ApiConfig::setBaseUrl(deadApiBase());
        loadPage(page);
        ApiConfig::setBaseUrl(server.apiBase());
        QCOMPARE(page.error(), QStringLiteral("Connexion impossible. Réessayez."));
    }
};

QTEST_MAIN(PromotionsTest)
#include "tst_promotions.moc"
