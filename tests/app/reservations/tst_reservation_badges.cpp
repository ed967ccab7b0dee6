/*
 * Follows a badge from plain map to printed page. The first tests feed maps to BadgesUi and
 * compare texts, the next drive BadgeActions against a local server, and the last render PDFs and
 * read the codes back from the pixels. The server process is started once, while init gives each
 * test and data row an emptied server, fresh fake storage, a new provider container and a
 * signed-in account, and cleanup takes the container down. The helpers at the top build the maps
 * and work out where on a page a badge should be.
 */
#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPdfDocument>
#include <QSignalSpy>
#include <QTest>

#include "../documents/read_pdf.h"
#include "await.h"
#include "core/api/api_config.h"
#include "core/providers/provider_container.h"
#include "core/services/documents/document_error.h"
#include "core/services/documents/document_worker.h"
#include "core/services/documents/pdf_export.h"
#include "core/services/scanner/code_reader.h"
#include "core/session/session.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/reservations/data/badge_pdf_generator.h"
#include "features/reservations/data/badges.h"
#include "features/reservations/data/event_day_tabs.h"
#include "test_server.h"

namespace {
// A page as a PNG under the test output folder, to be looked at.
void keep(ReadPdf &pdf, int page, const QString &name) {
    // QImage::save doesn't create folders, so the output folder has to exist before the loop.
    QDir().mkpath(QStringLiteral(ZELKA_TEST_OUTPUT));
    for (int width : {1280, 400}) {
        // Scaling both sides by width / points.width() keeps the proportions of the page: at 1280
        // pixels, an A4 page about 595 points wide grows by roughly 2.15.
        const QSizeF points = pdf.document.pagePointSize(page);
        pdf.document.render(page, (points * (width / points.width())).toSize())
            .save(QStringLiteral(ZELKA_TEST_OUTPUT "/badges-pdf-%1-%2.png").arg(name).arg(width));
    }
}

// What a phone reads in one area of a rendered page, given in points.
QVariantList codesIn(const QImage &page, double dpi, const QRectF &points) {
    // A point is 1/72 inch, so at 200 dpi a position of 72 points lies at pixel 200.
    const double scale = dpi / 72;
    const QRect area(QPointF(points.topLeft() * scale).toPoint(), QPointF(points.bottomRight() * scale).toPoint());
    return CodeReader::read(page.copy(area));
}

// Slots run left to right, then down, in two columns: slot 3 is row 1, column 1. The sizes come
// from the generator's own constants, so a change of size carries over, but a change of filling
// order or column count must be made here too.
QRectF cellRect(int slot) {
    const int row = slot / 2;
    const int column = slot % 2;
    return QRectF(BadgePdfGenerator::kSheetInset +
                      column * (BadgePdfGenerator::cellWidth() + BadgePdfGenerator::kColumnGap),
                  BadgePdfGenerator::kSheetInset + row * (BadgePdfGenerator::cellHeight() + BadgePdfGenerator::kRowGap),
                  BadgePdfGenerator::cellWidth(), BadgePdfGenerator::cellHeight());
}

// The values follow from i, so a test can foresee them: guest(3) is an ORGANISATEUR at table 3
// with code ZELKA_BADGE_TEST0003XYZ, the number padded to four digits. Names and codes differ from
// guest to guest, so a badge printed in the wrong cell shows up.
QVariantMap guest(int i) {
    QVariantMap badge{{"id", QStringLiteral("b%1").arg(i)},
                      {"nomInvite", QStringLiteral("Invité numéro %1").arg(i)},
                      {"typeBadge", QStringList{"STANDARD", "VIP", "PRESSE", "ORGANISATEUR"}.at(i % 4)},
                      {"codeQr", QStringLiteral("ZELKA_BADGE_TEST%1XYZ").arg(i, 4, 10, QLatin1Char('0'))}};
    // The key is left out for the others, not set to an empty text, so sheets mix badges with and
    // without a table.
    if (i % 3 == 0)
        badge.insert("tableAssignee", QString::number(i));
    return badge;
}

// The space is a nested map with its name one level down; valuesOfTheWrongKindFail puts a plain
// text in its place.
QVariantMap gala() {
    return {{"id", "r1"},
            {"nomEvenement", "Mariage Koné"},
            {"dateDebut", "2026-12-19T18:30:00.000Z"},
            {"espace", QVariantMap{{"nom", "Salle Ivoire"}}}};
}

// The statut and typeBadge keys are added just when asked for, so the plain call also covers a
// badge where both are absent. A revoked badge can be entered as well, which the figures and the
// rows treat differently.
QVariantMap badgeOf(bool revoked, bool entered, const QVariant &type = {}) {
    QVariantMap badge{{"id", "b"}, {"nomInvite", "Awa"}, {"checkedIn", entered}};
    if (revoked)
        badge.insert("statut", "REVOQUE");
    if (type.isValid())
        badge.insert("typeBadge", type);
    return badge;
}
} // namespace

// Guest badges: the figures and rows the tab shows, the WhatsApp text and
// file names, creation and revocation against the local back end, and the
// PDFs read back and scanned as the entrance would.
class ReservationBadgesTest : public QObject {
    Q_OBJECT
    TestServer server;
    // Replaced in init and destroyed in cleanup, so no provider value outlives its test.
    std::unique_ptr<ProviderContainer> container;
    TestServer::Account account;

    // Creates the reservation directly on the server, past the app's own code. An answer without
    // an id gives an empty string, not a failure here.
    QString newReservation() {
        return server.call("POST", "/vovad/reservations", QJsonObject{{"nomEvenement", "Gala"}}, account.access)
            .body.toObject()
            .value("id")
            .toString();
    }
    // Goes through the provider as the tab does, so parsing is covered too. A failed read leaves
    // await as an exception, which listThatIsNoListFailsAtOnce relies on.
    QVariantList readBadges(const QString &reservationId) {
        return await(container->read(badgesProvider, reservationId)).toList();
    }

  private slots:
    // Started once for the whole class; init empties it between tests instead of restarting it.
    void initTestCase() { QVERIFY2(server.start(), "the local back end did not start"); }

    // The order matters: address and fakes first, then the container, then the shell services
    // installed on it, and the session last, since it needs the registered account's tokens.
    void init() {
        ApiConfig::setBaseUrl(server.apiBase());
        server.reset();
        FakePreferences::install();
        FakeSecureStorage::install();
        FakeConnectivity::install({QStringLiteral("wifi")});
        Preferences::instance().setAccount(QString());
        ProviderContainer::setCurrent(nullptr);
        container = std::make_unique<ProviderContainer>();
        // Drops the requested delay and retries on the next turn of the event loop, so a provider
        // that retries costs no real waiting. The context object cancels the retry if it is
        // destroyed first.
        container->setRetryScheduler([](std::chrono::milliseconds, QObject *context, std::function<void()> retry) {
            QTimer::singleShot(0, context, std::move(retry));
        });
        ProviderContainer::setCurrent(container.get());
        installShellServices(container.get());
        // The clock in the address keeps accounts of successive tests apart.
        account = server.registerAccount(QStringLiteral("badges%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch()));
        await(Session::begin(account.access, account.refresh, account.id));
    }

    void cleanup() {
        // The current pointer is cleared before the container goes, so nothing can reach a
        // destroyed container through it.
        ProviderContainer::setCurrent(nullptr);
        container.reset();
    }

    // ---- what the tab shows ------------------------------------------------

    void figuresCountEveryBadge_data() {
        QTest::addColumn<QVariantList>("badges");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("rate");
        // With no badge there is nothing to divide by, and the rate is still a plain 0%.
        QTest::newRow("none") << QVariantList{} << "0" << "0" << "0%";
        QTest::newRow("one of three in") << QVariantList{badgeOf(false, true), badgeOf(false, false), badgeOf(false, false)}
                                         << "3" << "1" << "33%";
        QTest::newRow("two of three: cut, not rounded")
            << QVariantList{badgeOf(false, true), badgeOf(false, true), badgeOf(false, false)} << "3" << "2" << "66%";
        // Revocation changes neither side of the rate: two of four entered, one of them revoked,
        // gives 50%.
        QTest::newRow("revoked ones still count, entered or not")
            << QVariantList{badgeOf(true, true), badgeOf(true, false), badgeOf(false, false), badgeOf(false, true)}
            << "4" << "2" << "50%";
    }

    void figuresCountEveryBadge() {
        QFETCH(QVariantList, badges);
        const QVariantMap figures = BadgesUi::figures(badges);
        QTEST(figures.value("total").toString(), "total");
        QTEST(figures.value("entered").toString(), "entered");
        QTEST(figures.value("rate").toString(), "rate");
    }

    void rowsShowStateAndType_data() {
        QTest::addColumn<QVariantMap>("badge");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("stateLabel");
        QTest::addColumn<QString>("typeLabel");
        QTest::addColumn<QString>("typeTone");
        // The state is settled in order: revoked, then entered, then waiting. This badge meets the
        // first two.
        QTest::newRow("revoked wins over entered") << badgeOf(true, true, "VIP") << "revoked" << "Révoqué" << "VIP" << "gold";
        QTest::newRow("entered") << badgeOf(false, true, "PRESSE") << "entered" << "Scanné" << "Presse" << "info";
        QTest::newRow("waiting organiser") << badgeOf(false, false, "ORGANISATEUR") << "waiting" << "Non scanné"
                                           << "Organisateur" << "success";
        QTest::newRow("no type is standard") << badgeOf(false, false) << "waiting" << "Non scanné" << "Standard"
                                             << "textMuted";
        // An unknown type is shown raw and shares the neutral tone of Standard, so a type the app
        // doesn't know still gets a readable row.
        QTest::newRow("another type as it stands") << badgeOf(false, false, "PRESTATAIRE") << "waiting" << "Non scanné"
                                                   << "PRESTATAIRE" << "textMuted";
    }

    void rowsShowStateAndType() {
        QFETCH(QVariantMap, badge);
        const QVariantMap row = BadgesUi::row(badge);
        QTEST(row.value("state").toString(), "state");
        QTEST(row.value("stateLabel").toString(), "stateLabel");
        QTEST(row.value("typeLabel").toString(), "typeLabel");
        QTEST(row.value("typeTone").toString(), "typeTone");
    }

    void fileNames_data() {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("expected");
        QTest::newRow("guest without a name") << BadgesUi::singleFileName({{"id", "b"}}) << "badge_invité.pdf";
        // Each space becomes an underscore of its own, so two spaces give two underscores, and
        // accented letters survive the lower-casing.
        QTest::newRow("capitals and two spaces")
            << BadgesUi::singleFileName({{"nomInvite", "Awa  KONÉ"}}) << "badge_awa__koné.pdf";
        // A name is never a path: what a file system refuses is replaced.
        QTest::newRow("slashes and colons") << BadgesUi::singleFileName({{"nomInvite", "../../Awa: K/B"}})
                                            << "badge_._._awa__k_b.pdf";
        QTest::newRow("every badge: 8 characters of the id")
            << BadgesUi::allFileName("0123456789abcdef") << "badges_01234567.pdf";
        QTest::newRow("an id shorter than 8 is taken whole") << BadgesUi::allFileName("ab12") << "badges_ab12.pdf";
        QTest::newRow("no id at all") << BadgesUi::allFileName(QString()) << "badges_.pdf";
    }

    void fileNames() {
        QFETCH(QString, built);
        QFETCH(QString, expected);
        QCOMPARE(built, expected);
        // Holds for all rows, whatever name was expected: a slash would turn the file name into a
        // path.
        QVERIFY(!built.contains(u'/'));
    }

    void whatsAppText_data() {
        QTest::addColumn<QVariantMap>("badge");
        QTest::addColumn<QVariantMap>("reservation");
        QTest::addColumn<QString>("text");
        // The start is built as 20:00 local time and then written in UTC, so the expected 20:00
        // holds in whatever time zone the test runs. A fixed UTC text would pass in one zone
        // alone.
        QTest::newRow("everything")
            << QVariantMap{{"nomInvite", "Awa Koné"}, {"typeBadge", "VIP"}, {"tableAssignee", "4"},
                           {"telephone", "0707"}, {"codeQr", "ZELKA_BADGE_X"}}
            << QVariantMap{{"nomEvenement", "Gala"}, {"dateDebut", QDateTime(QDate(2026, 12, 19), QTime(20, 0)).toUTC().toString(Qt::ISODate)}}
            << "*Badge Zelka Ridad*\n\nNom : Awa Koné\nType : VIP\nÉvénement : Gala\nDate : 19 déc. 2026 à 20:00\n"
               "Table : 4\nTéléphone : 0707\n\nCode QR : ZELKA_BADGE_X\n\nPrésentez ce badge à l'entrée.\n\n_Zelka Vovad_";
        // Missing values aren't treated alike: the name becomes a dash and the type Standard, the
        // event line stays with nothing after it, and the date, table, phone and code lines
        // disappear. An unreadable date and an empty phone count as missing.
        QTest::newRow("nothing known")
            << QVariantMap{{"telephone", ""}} << QVariantMap{{"dateDebut", "pas une date"}}
            << "*Badge Zelka Ridad*\n\nNom : —\nType : Standard\nÉvénement : \n\nPrésentez ce badge à l'entrée.\n\n"
               "_Zelka Vovad_";
    }

    void whatsAppText() {
        QFETCH(QVariantMap, badge);
        QFETCH(QVariantMap, reservation);
        QTEST(BadgesUi::whatsAppText(badge, reservation), "text");
    }

    // ---- with the back end ---------------------------------------------------

    void creationPostsTrimmedTextsAndShowsTheNewBadge() {
        const QString reservationId = newReservation();
        BadgeActions actions;
        // The spies are connected before the first create, so a signal sent at once would be
        // counted too.
        QSignalSpy accepted(&actions, &BadgeActions::accepted);
        QSignalSpy created(&actions, &BadgeActions::created);
        QSignalSpy failed(&actions, &BadgeActions::failed);

        // A name of spaces is empty once trimmed, so the call ends without starting a request or,
        // as the count of failed shows later, reporting a failure.
        actions.create(reservationId, "   ", "0707", "VIP", "2");
        QVERIFY(!actions.creating());
        actions.create(reservationId, "  Awa Koné ", "", "VIP", " 12 ");
        QVERIFY(actions.creating());
        actions.create(reservationId, "Second", "", "VIP", ""); // ignored while one runs
        QTRY_COMPARE(created.size(), 1);
        QVERIFY(!actions.creating());
        // One acceptance for three calls: the blank name and the one made while busy both left no
        // trace.
        QCOMPARE(accepted.size(), 1);
        QCOMPARE(failed.size(), 0);

        QJsonObject sent;
        // The log also holds other methods, so it is filtered; with several POSTs the last one
        // would be kept.
        for (const QJsonObject &r : server.requests("/vovad/qr/badge"))
            if (r.value("method").toString() == u"POST")
                sent = r.value("body").toObject();
        // Compares the whole body: the empty phone has to be absent, not sent as "", and name and
        // table go out without their outer spaces.
        QCOMPARE(sent, (QJsonObject{{"reservationId", reservationId}, {"nomInvite", "Awa Koné"},
                                    {"typeBadge", "VIP"}, {"tableAssignee", "12"}}));
        const QVariantMap badge = created.first().at(0).toMap();
        QCOMPARE(badge.value("nomInvite").toString(), QStringLiteral("Awa Koné"));
        // The signal carries the badge first and the image text second; the text must decode to a
        // real picture.
        QVERIFY(!BadgeActions::imageOf(created.first().at(1).toString()).isNull());
        // Asks the back end itself, which confirms that "Second" was not created either.
        QCOMPARE(readBadges(reservationId).size(), 1);
    }

    void creationFailuresAreTold_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("answer");
        // Tells whether accepted fires before failed. That depends on whether the server made the
        // badge, since typing the guest in again would then make a second one.
        QTest::addColumn<bool>("fieldsEmptied");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused") << 400 << QJsonValue(QJsonObject{{"message", "Nom requis"}}) << false
                                 << "ApiException(400): Nom requis";
        // A success status isn't enough: with a number where the image text belongs, the answer is
        // refused whole and nothing is accepted.
        QTest::newRow("image not a text") << 201 << QJsonValue(QJsonObject{{"qrImage", 12}}) << false
                                          << "Réponse inattendue du serveur";
        // The answer has the right shape and holds a badge, so it is accepted; the picture fails
        // afterwards, which gives accepted and failed but no created.
        QTest::newRow("image that does not decode")
            << 201 << QJsonValue(QJsonObject{{"qrImage", "data:image/png;base64,AAAA"}, {"badge", QJsonObject{{"id", "b"}}}})
            << true << "Image du badge illisible";
    }

    void creationFailuresAreTold() {
        QFETCH(int, status);
        QFETCH(QJsonValue, answer);
        QFETCH(bool, fieldsEmptied);
        QFETCH(QString, text);
        // Scripted before the call, so the real route doesn't answer. newReservation posts to
        // another path and still reaches the real one.
        server.script("POST", "/vovad/qr/badge", status, answer);
        BadgeActions actions;
        QSignalSpy accepted(&actions, &BadgeActions::accepted);
        QSignalSpy failed(&actions, &BadgeActions::failed);
        QSignalSpy created(&actions, &BadgeActions::created);
        actions.create(newReservation(), "Awa", "", "STANDARD", "");
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.first().at(0).toString(), text);
        QCOMPARE(accepted.size(), fieldsEmptied ? 1 : 0);
        QCOMPARE(created.size(), 0);
        QVERIFY(!actions.creating());
    }

    void revokedBadgesLeaveTheCountsRight() {
        const QString reservationId = newReservation();
        QStringList ids;
        for (const char *name : {"Awa", "Yao", "Koffi"})
            ids << server.call("POST", "/vovad/qr/badge", QJsonObject{{"reservationId", reservationId}, {"nomInvite", name}},
                               account.access)
                       .body.toObject()
                       .value("badge")
                       .toObject()
                       .value("id")
                       .toString();
        // Watching keeps the entry alive and lets it follow refreshes. The test doesn't read the
        // list again after revoking, so the revocation itself has to bring the new list in.
        auto watch = container->watch(badgesProvider, reservationId);
        ProviderEntry *entry = watch->entry();
        // The first load must be over, or the wait after the revocation could be met by a list
        // still on its way.
        QTRY_VERIFY(entry->hasValue() && !entry->loading());

        BadgeActions actions;
        QSignalSpy failed(&actions, &BadgeActions::failed);
        actions.revoke(reservationId, ids.at(1));
        // The order of the conditions matters: the row is looked up once a value is there and no
        // load is running. The middle badge is the revoked one, so a change to the wrong neighbour
        // would be seen.
        QTRY_VERIFY(entry->hasValue() && !entry->loading() &&
                    BadgesUi::row(entry->value().toList().at(1).toMap()).value("state").toString() == u"revoked");
        const QVariantList badges = entry->value().toList();
        // A revoked badge stays in the list and keeps its place, which is why positions 0 and 2
        // can be checked next.
        QCOMPARE(badges.size(), 3);
        QCOMPARE(BadgesUi::figures(badges).value("total").toString(), QStringLiteral("3"));
        QCOMPARE(BadgesUi::row(badges.at(0).toMap()).value("state").toString(), QStringLiteral("waiting"));
        QCOMPARE(BadgesUi::row(badges.at(2).toMap()).value("state").toString(), QStringLiteral("waiting"));

        // A refused revocation is told and changes nothing.
        actions.revoke(reservationId, QStringLiteral("inconnu"));
        // The server doesn't know this id and answers 404, which reaches the user as a failure
        // text.
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY(failed.first().at(0).toString().startsWith(u"ApiException(404)"));
        // The watch belongs to the caller and is deleted by hand; entry was obtained from it and
        // isn't used past this point.
        delete watch;
    }

    void listThatIsNoListFailsAtOnce() {
        // An object where a list is expected is an error in the contract, not in the network, so
        // it surfaces as ProgrammingError and not as an empty list.
        server.script("GET", "/vovad/qr/badges/r1", 200, QJsonObject{{"badges", QJsonArray{}}});
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, readBadges("r1"));
        // Inside a proper list, entries that aren't objects are skipped: of four, a and b remain,
        // and b moves to index 1.
        server.script("GET", "/vovad/qr/badges/r1", 200, QJsonArray{QJsonObject{{"id", "a"}}, 3, "x", QJsonObject{{"id", "b"}}});
        const QVariantList badges = readBadges("r1");
        QCOMPARE(badges.size(), 2);
        QCOMPARE(badges.at(1).toMap().value("id").toString(), QStringLiteral("b"));
    }

    // ---- the PDFs --------------------------------------------------------------

    void sheetOfThirteenGivesThreePagesThatAllScan() {
        // Thirteen is two full pages plus one badge, so both a full sheet and a nearly empty one
        // get scanned.
        QVariantList badges;
        for (int i = 0; i < 13; ++i)
            badges.append(guest(i));
        ReadPdf pdf(BadgePdfGenerator::generateAll(badges, gala()));
        QVERIFY(pdf.ok());
        QCOMPARE(pdf.pages(), 3);
        QCOMPARE(pdf.document.metaData(QPdfDocument::MetaDataField::Title).toString(),
                 QStringLiteral("Badges — Mariage Koné"));
        constexpr double dpi = 200;
        for (int page = 0; page < 3; ++page) {
            const QImage image = pdf.render(page, dpi);
            // Goes through all six cells even on the last page: index 2 * 6 + 0 = 12 is the last
            // badge, and cells 1 to 5 there must hold no code.
            for (int slot = 0; slot < 6; ++slot) {
                const int index = page * 6 + slot;
                // Reading one cell at a time checks the place as well as the content; a scan of
                // the whole page would also pass with badges swapped.
                const QVariantList codes = codesIn(image, dpi, cellRect(slot));
                if (index >= badges.size()) {
                    QVERIFY2(codes.isEmpty(), qPrintable(QStringLiteral("page %1 cell %2 should be empty").arg(page).arg(slot)));
                    continue;
                }
                // Exactly one code per cell, so a neighbour's code reaching into this one fails as
                // well.
                QCOMPARE(codes, QVariantList{BadgePdfGenerator::payloadOf(badges.at(index).toMap())});
            }
        }
        keep(pdf, 0, QStringLiteral("sheet"));
        keep(pdf, 2, QStringLiteral("sheet-last"));
        // guest(3) is on this page and supplies both "Table 3" and "ORGANISATEUR".
        const QString first = pdf.text(0);
        QVERIFY(first.contains(u"Invité numéro 0"));
        QVERIFY(first.contains(u"Salle Ivoire"));
        QVERIFY(first.contains(u"Table 3"));
        QVERIFY(first.contains(u"ORGANISATEUR"));
        QVERIFY(pdf.text(2).contains(u"Invité numéro 12"));
    }

    void pagesHoldSixBadges_data() {
        QTest::addColumn<int>("badges");
        QTest::addColumn<int>("pages");
        // The count is badges / 6 rounded up, but at least 1, so an empty list still gives a valid
        // document.
        QTest::newRow("none: one empty page") << 0 << 1;
        QTest::newRow("six: one full page") << 6 << 1;
        QTest::newRow("seven") << 7 << 2;
        QTest::newRow("twelve") << 12 << 2;
    }

    void pagesHoldSixBadges() {
        QFETCH(int, badges);
        QVariantList list;
        for (int i = 0; i < badges; ++i)
            list.append(guest(i));
        ReadPdf pdf(BadgePdfGenerator::generateAll(list, QVariantMap{}));
        QVERIFY(pdf.ok());
        QTEST(pdf.pages(), "pages");
        // The count announced and the pages really drawn are worked out apart and have to agree.
        QCOMPARE(BadgePdfGenerator::pageCount(badges), pdf.pages());
    }

    void singleBadgeIsCentredAndScans_data() {
        QTest::addColumn<QVariantMap>("badge");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("title");
        // The pill under the code, "" for none.
        QTest::addColumn<QString>("pill");
        // 4 isn't a multiple of three, so this guest has no table and no pill is expected.
        QTest::newRow("a guest") << guest(4) << "ZELKA_BADGE_TEST0004XYZ"
                                 << "Badge — Invité numéro 4"
                                 << "";
        QTest::newRow("a guest at table 3") << guest(3) << "ZELKA_BADGE_TEST0003XYZ"
                                            << "Badge — Invité numéro 3"
                                            << "Table 3";
        // guest(5) has no table of its own, so this one is the only one in play.
        QVariantMap honneur = guest(5);
        honneur.insert("tableAssignee", "Table d'honneur");
        QTest::newRow("a table that names itself") << honneur << "ZELKA_BADGE_TEST0005XYZ"
                                                   << "Badge — Invité numéro 5"
                                                   << "Table d'honneur";
        // As the providers tab builds it: what they do, never "Table …".
        QTest::newRow("a provider, no name, no code")
            << EventDayUi::providerBadge({{"typeLabel", "Traiteur"}}) << "INVALID"
            << "Badge — "
            << "Traiteur";
    }

    void singleBadgeIsCentredAndScans() {
        QFETCH(QVariantMap, badge);
        QFETCH(QString, payload);
        ReadPdf pdf(BadgePdfGenerator::generateSingle(badge, gala()));
        QVERIFY(pdf.ok());
        QCOMPARE(pdf.pages(), 1);
        // The file is named after the row's tag up to its first comma, as in "single-a provider".
        // Tags must differ before the comma, or one picture overwrites another.
        keep(pdf, 0, QStringLiteral("single-") + QString::fromLatin1(QTest::currentDataTag()).section(u',', 0, 0));
        QTEST(pdf.document.metaData(QPdfDocument::MetaDataField::Title).toString(), "title");
        constexpr double dpi = 150;
        const QImage image = pdf.render(0, dpi);
        // The expected place is worked out from the page and badge sizes: same centre as the A4
        // page. A badge drawn off centre would have its code cut off or missing here.
        QRectF badgeArea(0, 0, BadgePdfGenerator::kSingleWidth, BadgePdfGenerator::kSingleHeight);
        badgeArea.moveCenter(QPointF(BadgePdfGenerator::kA4Width / 2, BadgePdfGenerator::kA4Height / 2));
        QCOMPARE(codesIn(image, dpi, badgeArea), QVariantList{payload});
        // Nothing is drawn outside the badge.
        QCOMPARE(codesIn(image, dpi, QRectF(0, 0, BadgePdfGenerator::kA4Width, badgeArea.top() - 1)), QVariantList{});
        const QString text = pdf.text(0);
        QVERIFY(text.contains(badge.value("typeBadge").toString()));
        // No table, no pill: the other items keep their order. The word
        // "Table" is printed once at most, and only for a guest's table.
        QFETCH(QString, pill);
        // "Table d'honneur" has to count once; printed with a prefix, as "Table Table d'honneur",
        // it would count twice.
        QCOMPARE(text.count(QStringLiteral("Table")), pill.startsWith(QStringLiteral("Table")) ? 1 : 0);
        if (!pill.isEmpty())
            QVERIFY2(text.contains(pill), qPrintable(text));
    }

    // The text is trimmed, then gets "Table " in front unless its first word is already "table" or
    // "tables", in capitals or not. The whole word counts: "Tableau 3" merely begins alike and
    // still gets the prefix.
    void tableLines_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("line");
        QTest::newRow("a number") << "12"
                                  << "Table 12";
        QTest::newRow("a name") << "VIP"
                                << "Table VIP";
        QTest::newRow("spaces around") << " 7 "
                                       << "Table 7";
        QTest::newRow("already a table") << "Table d'honneur"
                                         << "Table d'honneur";
        QTest::newRow("in small letters") << "table 4"
                                          << "table 4";
        QTest::newRow("several tables") << "TABLES 1 et 2"
                                        << "TABLES 1 et 2";
        QTest::newRow("a word that only starts alike") << "Tableau 3"
                                                       << "Table Tableau 3";
    }

    void tableLines() {
        QFETCH(QString, table);
        QTEST(BadgesUi::tableLine(table), "line");
        // The tab's row says it the same way.
        QTEST(BadgesUi::row({{"id", "b"}, {"tableAssignee", table}}).value("tableLine").toString(), "line");
    }

    // The first two rows break the badge and the last two the reservation, with the other side
    // valid, so each failure comes from the one wrong value.
    void valuesOfTheWrongKindFail_data() {
        QTest::addColumn<QVariantMap>("badge");
        QTest::addColumn<QVariantMap>("reservation");
        QTest::newRow("a number as the name") << QVariantMap{{"nomInvite", 12}} << gala();
        QTest::newRow("a list as the code") << QVariantMap{{"codeQr", QVariantList{"a"}}} << gala();
        QTest::newRow("a text as the space") << guest(1) << QVariantMap{{"espace", "Salle"}};
        QTest::newRow("a number as the event") << guest(1) << QVariantMap{{"nomEvenement", 3}};
    }

    void valuesOfTheWrongKindFail() {
        QFETCH(QVariantMap, badge);
        QFETCH(QVariantMap, reservation);
        QVERIFY_THROWS_EXCEPTION(DocumentError, BadgePdfGenerator::generateSingle(badge, reservation));
        // A good badge stands before the row's own one: a single bad value fails the whole sheet,
        // and no shorter PDF is made.
        QVERIFY_THROWS_EXCEPTION(DocumentError, BadgePdfGenerator::generateAll({guest(0), badge}, reservation));
        // The export sheet shows it as its error, off the UI thread.
        PdfExport exporter;
        // The test owns the job and hands the exporter a plain pointer, so it keeps the job alive
        // until loading ends.
        std::unique_ptr<PdfJob> job(BadgePdfGenerator::single(badge, reservation));
        exporter.generate(job.get());
        QTRY_VERIFY(!exporter.loading());
        QVERIFY(!exporter.ready());
        // The four rows fail on different values, so just the wording they have in common is
        // checked.
        QVERIFY(exporter.error().contains(u"doit être"));
    }

    void exportDropsWhatEndsAfterItWasDiscarded() {
        PdfExport exporter;
        std::unique_ptr<PdfJob> job(BadgePdfGenerator::single(guest(1), gala()));
        // No event is processed between generate and discard, so the build's result can't be
        // delivered before it is discarded.
        exporter.generate(job.get());
        exporter.discard();
        // Let the discarded build end and come back to the UI thread.
        DocumentWorker::waitForBuilds();
        // The finished build reports back through the event loop, so it must run for a late result
        // to have its chance to appear. The second pass takes what the first may have posted.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(!exporter.ready() && !exporter.loading());
        // The same job is built again: discarding drops one result and leaves both the exporter
        // and the job usable.
        exporter.generate(job.get());
        QTRY_VERIFY(exporter.ready());
        QVERIFY(exporter.bytes().startsWith("%PDF"));
    }
};

QTEST_MAIN(ReservationBadgesTest)
#include "tst_reservation_badges.moc"
