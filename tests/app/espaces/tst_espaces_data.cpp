/*
 * Pins down how space records, typed form fields and calendar entries turn into what the screens
 * show and what is sent out. Most tests feed plain maps to static functions and compare the
 * result, with table rows for the edge cases. The image tests go further: a data URL is registered
 * under a short source, and a provider then answers for that source asynchronously, so they need a
 * running event loop. The calendar tests rely on the time zone set once before the first test, and
 * their UTC figures hold only there.
 */
#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickImageProvider>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <ctime>
#include <memory>

#include "deadline.h"
#include "features/espaces/data/dataurl_image_provider.h"
#include "features/espaces/data/espace_bodies.h"
#include "features/espaces/data/espace_calendar.h"
#include "features/espaces/data/espace_record.h"
#include "features/espaces/data/espaces_ui.h"

// The space record's defaults, what the forms send, and the calendar's days.
class EspacesDataTest : public QObject {
    Q_OBJECT

    static QVariantMap gestionFields() {
        // Values are text, as typed. The name and address carry stray spaces so that trimming
        // shows, and the capacity must come out as a number.
        return {{"nom", "  Salle Ivoire "}, {"type", "salle_mariage"}, {"adresse", " Rue 12 "},
                {"commune", "Cocody"},      {"capaciteMax", "300"},    {"acomptePourcentage", "50"}};
    }
    // A set that passes every step rule, so a row that changes one key fails for that key alone.
    // The description has exactly 30 characters, the shortest length accepted.
    static QVariantMap annonceFields() {
        return {{"nom", "Villa Lagune"},
                {"type", "villa"},
                {"description", QString(30, QLatin1Char('x'))},
                {"capaciteMax", "120"},
                {"commune", "Marcory"},
                {"adresse", "Zone 4"},
                {"horaireOuverture", "08:00"},
                {"horaireFermeture", "02:00"},
                {"formule", "Soirée mariage"},
                {"tarifType", "soiree"},
                {"prix", "150000"},
                {"heures", "8"},
                {"acomptePourcentage", "50"},
                {"delaiAnnulationHeures", "48"}};
    }

  private slots:
    // Qt Test runs this once, before the other tests. The calendar tests depend on it.
    void initTestCase() {
        // A zone far from UTC, so local days and UTC days differ.
        qputenv("TZ", "America/Los_Angeles");
        // Makes the C library read TZ again; setting the variable alone may leave a zone it has
        // already loaded in use.
        tzset();
    }

    void recordDefaults() {
        const QVariantMap empty;
        QCOMPARE(EspaceRecord::canalOf(empty), QStringLiteral("app"));
        // The match is exact: a channel in capitals is not recognised and falls back to "app".
        QCOMPARE(EspaceRecord::canalOf({{"canal", "ZELKA"}}), QStringLiteral("app"));
        QCOMPARE(EspaceRecord::canalOf({{"canal", "zelka"}}), QStringLiteral("zelka"));
        // Only a real boolean counts. QVariant would convert the text "true" to true, so a plain
        // toBool() in isOnline would break this line.
        QVERIFY(!EspaceRecord::isOnline({{"visibleSurZelka", "true"}}));
        QVERIFY(EspaceRecord::isOnline({{"visibleSurZelka", true}}));
        QCOMPARE(EspaceRecord::acomptePourcentage(empty), 50);
        QCOMPARE(EspaceRecord::delaiAnnulationHeures(empty), 48);
        QCOMPARE(EspaceRecord::cautionMontant(empty), 0.0);
        QCOMPARE(EspaceRecord::reservationsCount(empty), 0);
        QCOMPARE(EspaceRecord::reservationsCount({{"_count", QVariantMap{{"reservations", 7}}}}), 7);
        QCOMPARE(EspaceRecord::typeLabel("salle_mariage"), QStringLiteral("Mariage"));
        // A type without a label of its own is shown as it stands, not as an empty text.
        QCOMPARE(EspaceRecord::typeLabel("bateau"), QStringLiteral("bateau"));
        // Non-object elements of the lists are skipped.
        const QVariantMap mixed{{"photos", QVariantList{QVariantMap{{"url", "a"}}, "b", 3}}};
        QCOMPARE(EspaceRecord::objectsOf(mixed, "photos").size(), 1);
    }

    void cardBadgesAndPrice_data() {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("prix");
        // The middle tariff has no price. It must be passed over rather than read as 0, so the
        // lowest of 150000 and 90000 is shown: 90 000.
        const QVariantList tarifs{QVariantMap{{"prixBase", 150000}}, QVariantMap{{"libelle", "sans prix"}},
                                  QVariantMap{{"prixBase", 90000}}};
        QTest::newRow("management space, no tariffs") << QVariantMap{{"nom", "Salle"}} << "Gestion interne"
                                                      << "";
        QTest::newRow("listing offline, lowest of two prices")
            << QVariantMap{{"canal", "zelka"}, {"visibleSurZelka", false}, {"tarifs", tarifs}}
            << "Annonce hors ligne"
            << "à partir de 90 000 FCFA";
        // With no priced tariff the price text stays empty; it does not announce a price of 0.
        QTest::newRow("listing online, tariffs without price")
            << QVariantMap{{"canal", "zelka"},
                           {"visibleSurZelka", true},
                           {"tarifs", QVariantList{QVariantMap{{"libelle", "x"}}}}}
            << "En ligne sur Zelka"
            << "";
    }
    void cardBadgesAndPrice() {
        QFETCH(QVariantMap, record);
        QFETCH(QString, badge);
        QFETCH(QString, prix);
        const QVariantMap card = EspacesUi::card(record);
        QCOMPARE(card.value("badgeLabel").toString(), badge);
        // Grouped figures may hold a narrow no-break space (U+202F) or a no-break space (U+00A0).
        // Both become plain spaces so the expected texts can be typed normally.
        QCOMPARE(card.value("prix").toString().replace(QChar(0x202F), ' ').replace(QChar(0xA0), ' '), prix);
        QCOMPARE(card.value("nom").toString(), record.contains("nom") ? record.value("nom").toString() : "—");
    }

    void detailRowsFollowPresentKeys() {
        const QVariantMap plain = EspacesUi::detail({{"nom", "Salle"}});
        // Three place rows are there whatever the record holds. The surface and the district add
        // one each when set, which gives the 5 rows checked below.
        QCOMPARE(plain.value("placeRows").toList().size(), 3);
        QCOMPARE(plain.value("reservations").toString(), QStringLiteral("0 rés."));
        const QVariantList money = plain.value("moneyRows").toList();
        // The record names neither figure, so these rows show the defaults of 50 and 48. The rows
        // are read by position, so reordering them breaks this test.
        QCOMPARE(money.at(1).toMap().value("value").toString(), QStringLiteral("50%"));
        QCOMPARE(money.at(2).toMap().value("value").toString(), QStringLiteral("48h avant"));
        const QVariantMap full = EspacesUi::detail({{"superficie", 400}, {"quartier", "Riviera"}});
        QCOMPARE(full.value("placeRows").toList().size(), 5);
        // Keys the back end sends as null are not set: no " m²" row, no empty description.
        const QVariantMap nulls = EspacesUi::detail(QJsonObject{
            {"superficie", QJsonValue::Null},
            {"quartier", QJsonValue::Null},
            {"description", QJsonValue::Null}}.toVariantMap());
        QCOMPARE(nulls.value("placeRows").toList().size(), 3);
        QVERIFY(!nulls.value("hasDescription").toBool());
    }

    // Separates three cases: a blank text that goes out as "", a blank figure that takes its
    // default, and a key the form never gave, which stays out of the body.
    void gestionBodyDefaultsAndBlanks() {
        QVariantMap fields = gestionFields();
        fields.insert("quartier", "   ");
        fields.insert("acomptePourcentage", "");
        fields.insert("cautionMontant", "");
        const QJsonObject body = EspaceBodies::gestionBody(fields, {});
        QCOMPARE(body.value("canal").toString(), QStringLiteral("app"));
        QCOMPARE(body.value("nom").toString(), QStringLiteral("Salle Ivoire"));
        QCOMPARE(body.value("quartier").toString(), QString()); // blanks go out as ""
        QVERIFY(!body.contains("description"));
        QVERIFY(!body.contains("superficie"));
        QVERIFY(!body.contains("photos"));
        QCOMPARE(body.value("acomptePourcentage").toInt(), 50);
        QCOMPARE(body.value("cautionMontant").toInt(), 0);
        QCOMPARE(body.value("capaciteMax").toInt(), 300);

        fields.insert("cautionMontant", "25000");
        QCOMPARE(EspaceBodies::gestionBody(fields, {"data:x"}).value("cautionMontant").toDouble(), 25000.0);
        // Text that is not a number throws instead of falling back to 0 as the blank did, so a
        // typing mistake cannot pass for "no deposit".
        fields.insert("cautionMontant", "1.2.3");
        QVERIFY_THROWS_EXCEPTION(InvalidNumber, EspaceBodies::gestionBody(fields, {}));
    }

    // Among these names only the .png one gives image/png, and the case of the extension does not
    // matter. The rest, with or without an extension, give image/jpeg.
    void mediaTypeFromTheName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("upper-case png") << "SALLE.PNG"
                                        << "image/png";
        QTest::newRow("jpeg") << "a.jpeg"
                              << "image/jpeg";
        QTest::newRow("webp") << "a.webp"
                              << "image/jpeg";
        QTest::newRow("heic") << "IMG_1.heic"
                              << "image/jpeg";
        QTest::newRow("no extension") << "photo"
                                      << "image/jpeg";
    }
    void mediaTypeFromTheName() {
        QFETCH(QString, name);
        QFETCH(QString, type);
        // "YWI=" is the base64 of the two bytes "ab". The type comes from the name alone, since
        // these bytes are no image.
        QCOMPARE(EspaceBodies::dataUrl(name, "ab"), "data:" + type + ";base64,YWI=");
    }

    void dataUrlsDecodeOrBreak() {
        // A real PNG goes through dataUrl and back through decode. The uneven 4 by 3 size would
        // show swapped sides.
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        image.save(&buffer, "PNG");
        QCOMPARE(DataUrlImageProvider::decode(EspaceBodies::dataUrl("a.png", png)).size(), QSize(4, 3));
        // Two ways to fail, both ending in a null image: "@@@" is not base64, while "YWI=" decodes
        // well but to bytes that are no picture.
        QVERIFY(DataUrlImageProvider::decode("data:image/png;base64,@@@").isNull());
        QVERIFY(DataUrlImageProvider::decode("data:image/png;base64,YWI=").isNull());
        // An ordinary address passes through unchanged; only data URLs are swapped for a source
        // that the provider answers.
        QCOMPARE(DataUrlImageProvider::sourceFor("https://x/y.jpg"), QStringLiteral("https://x/y.jpg"));
        QVERIFY(DataUrlImageProvider::sourceFor("data:image/png;base64,YWI=").startsWith("image://dataurl/"));
    }

    // Asks the provider for a key as an Image would: true when it answers
    // with an image.
    static bool served(const QString &source) {
        // A new provider on each call, yet it finds what the static sourceFor registered, so the
        // remembered photos are shared and not held by one provider. The provider is declared
        // before the response and therefore outlives it.
        DataUrlImageProvider provider;
        // The key is what follows the last slash of the source. The caller owns the response here,
        // as no engine is there to free it.
        std::unique_ptr<QQuickImageResponse> response(
            provider.requestImageResponse(source.section(QLatin1Char('/'), -1), QSize()));
        // The spy can be attached after the request because `finished` arrives through this
        // thread's event loop, which first runs inside wait(). A timeout counts as not served.
        QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
        return finished.wait(deadline(5000)) && response->errorString().isEmpty();
    }

    // The engine's image reader owns each response and frees it, in the
    // response's own thread, as soon as it hears `finished`: a response that
    // told it from the decoding thread could be freed while that thread was
    // still emitting. The image is there when it is told.
    void responseEndsInItsOwnThread() {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::green);
        QByteArray png;
        QBuffer buffer(&png);
        image.save(&buffer, "PNG");
        const QString source = DataUrlImageProvider::sourceFor(EspaceBodies::dataUrl("b.png", png));
        DataUrlImageProvider provider;
        std::unique_ptr<QQuickImageResponse> response(
            provider.requestImageResponse(source.section(QLatin1Char('/'), -1), QSize()));
        // Atomic because a response that told it from another thread would write here while this
        // thread polls.
        std::atomic<QThread *> toldIn = nullptr;
        // Starts as a non-empty text, so the empty string expected at the end proves that the
        // handler ran and read the response.
        QString error = QStringLiteral("not read");
        const auto told = [&] {
            toldIn = QThread::currentThread();
            error = response->errorString();
        };
        // A direct connection runs the handler in whichever thread emits, and that is what is
        // measured. A queued one would run it in the receiver's thread and the test could never
        // fail.
        connect(response.get(), &QQuickImageResponse::finished, response.get(), told, Qt::DirectConnection);
        // Runs the event loop while it waits; a plain blocking wait would keep the response from
        // being told in this thread.
        QTRY_VERIFY(toldIn.load());
        QCOMPARE(toldIn.load(), QThread::currentThread());
        QCOMPARE(error, QString());
    }

    // Only the photos shown lately stay remembered; one pushed out is
    // decoded again once it is on screen again.
    void registryKeepsTheLatestPhotos() {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray png;
        QBuffer buffer(&png);
        image.save(&buffer, "PNG");
        const QString payload = QString::fromLatin1(png.toBase64());
        // The number in the "n=" parameter makes each URL a different text around the same
        // picture, so each one takes a place of its own.
        auto urlOf = [&](int i) {
            return QStringLiteral("data:image/png;n=%1;base64,%2").arg(i).arg(payload);
        };

        const QString first = DataUrlImageProvider::sourceFor(urlOf(0));
        QString second;
        // With number 0 this makes 65 photos. Number 0 is pushed out and number 1 is still served,
        // so exactly 64 are kept.
        for (int i = 1; i <= 64; ++i) {
            const QString source = DataUrlImageProvider::sourceFor(urlOf(i));
            if (i == 1)
                second = source;
        }
        QVERIFY(!served(first));
        QVERIFY(served(second));
        // The same URL gives the same source again, so an image already on screen keeps a valid
        // source. Asking for it also registers the photo anew, which is why it is served on the
        // next line.
        QCOMPARE(DataUrlImageProvider::sourceFor(urlOf(0)), first);
        QVERIFY(served(first));
    }

    void annonceStepRules_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // One character below the minimum of 30; the untouched fields hold exactly 30.
        QTest::newRow("29-char description")
            << 1 << "description" << QString(29, 'x') << "La description doit faire au moins 30 caractères.";
        QTest::newRow("capacity 0") << 1 << "capaciteMax"
                                    << "0"
                                    << "Indiquez la capacité maximale.";
        QTest::newRow("blank name") << 1 << "nom"
                                    << "  "
                                    << "Indiquez le nom de l’espace.";
        QTest::newRow("no address") << 2 << "adresse"
                                    << ""
                                    << "Indiquez l’adresse.";
        // A price that cannot be read and a price of 0 get different messages: the first gives the
        // format expected, the second asks for the price.
        QTest::newRow("unreadable price") << 3 << "prix"
                                          << "."
                                          << "Prix : Nombre entier sans point ni virgule (ex. 12 500)";
        QTest::newRow("price of 0") << 3 << "prix"
                                    << "0"
                                    << "Indiquez le prix de la formule.";
        QTest::newRow("valid") << 3 << "prix"
                               << "10"
                               << "";
        // Figures read as every typed figure: grouped thousands pass, and
        // what does not read stops the step with the field's reason.
        QTest::newRow("grouped capacity") << 1 << "capaciteMax"
                                          << "1 200"
                                          << "";
        QTest::newRow("grouped price") << 3 << "prix" << QStringLiteral("150\u202f000") << "";
        QTest::newRow("decimal surface") << 1 << "superficie"
                                         << "12,5"
                                         << "Surface m² : Nombre entier sans point ni virgule (ex. 12 500)";
        // 400 digits are beyond the range of a double, which ends near 1.8e308, so a check made
        // after conversion would be handed infinity. The answer must still be the upper limit.
        QTest::newRow("price of 400 digits")
            << 3 << "prix" << QString(400, u'9') << "Prix : Au plus 100 000 000 000";
        QTest::newRow("deposit past 100 %") << 3 << "acomptePourcentage"
                                            << "120"
                                            << "Acompte % : Au plus 100";
        // The sign is refused as a character that is not a digit, so the message speaks of digits
        // and not of a lower limit.
        QTest::newRow("negative notice") << 3 << "delaiAnnulationHeures"
                                         << "-48"
                                         << "Annulation (h) : Chiffres seulement (ex. 12 500)";
    }
    void annonceStepRules() {
        QFETCH(int, step);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QVariantMap fields = annonceFields();
        // Replaces one valid value, so the message can come only from this row's key.
        fields.insert(key, value);
        QCOMPARE(EspaceBodies::annonceStepMessage(step, fields, 1), message);
        // Looks through all the steps, so it also proves that the other fields raise no message.
        // -1 means that nothing fails.
        QCOMPARE(EspaceBodies::firstFailingStep(fields, 1), message.isEmpty() ? -1 : step);
        // With a last argument of 0 the first step fails, and it is reported ahead of the later
        // step that the row breaks.
        QCOMPARE(EspaceBodies::firstFailingStep(fields, 0), 0);
    }

    void annonceBodyDefaults() {
        QVariantMap fields = annonceFields();
        // Blanked because the valid set already holds 50, 48 and 8; the body must find these same
        // figures by itself.
        for (const char *key : {"acomptePourcentage", "delaiAnnulationHeures", "heures"})
            fields.insert(key, "");
        fields.insert("reglesInternes", "  ");
        const QJsonObject body = EspaceBodies::annonceBody(fields, {"Parking", "Wi-Fi"});
        QCOMPARE(body.value("acomptePourcentage").toInt(), 50);
        QCOMPARE(body.value("delaiAnnulationHeures").toInt(), 48);
        QCOMPARE(body.value("cautionMontant").toDouble(), 0.0);
        // A blank text is left out here, whereas the management body above sends its blank
        // district as "".
        QVERIFY(!body.contains("reglesInternes"));
        QCOMPARE(body.value("equipementsInclus").toArray(), (QJsonArray{"Parking", "Wi-Fi"}));
        // The form's own price fields become a single tariff: "prix" goes out as prixBase 150000,
        // and the blank "heures" as 8 included hours.
        const QJsonArray tarifs = body.value("tarifs").toArray();
        QCOMPARE(tarifs.size(), 1);
        QCOMPARE(tarifs.first().toObject().value("dureesIncluses").toInt(), 8);
        QCOMPARE(tarifs.first().toObject().value("prixBase").toDouble(), 150000.0);
        QCOMPARE(EspaceBodies::fcfa(150000), QStringLiteral("150 000 FCFA"));
    }

    void sheetBodies() {
        // Spaces around the label are trimmed and the one inside "15 000" is read as grouping. A
        // blank duration gives 8 hours and a blank extra-hour price gives 0.
        const QJsonObject tarif = EspaceBodies::tarifBody({{"libelle", " Soirée "},
                                                           {"type", "soiree"},
                                                           {"prixBase", "15 000"},
                                                           {"duree", ""},
                                                           {"prixHeureSup", ""},
                                                           {"inclutSon", true}});
        QCOMPARE(tarif.value("libelle").toString(), QStringLiteral("Soirée"));
        // Compared as a JSON value, not through toInt(), so a price sent as the text "15000" would
        // fail.
        QCOMPARE(tarif.value("prixBase"), QJsonValue(15000));
        QCOMPARE(tarif.value("dureesIncluses").toInt(), 8);
        QCOMPARE(tarif.value("prixHeureSup").toDouble(), 0.0);
        QVERIFY(tarif.value("inclutSon").toBool());
        // An option the form does not mention counts as false.
        QVERIFY(!tarif.value("inclutParking").toBool());
        // The base price has no default to fall back on, so unreadable text must throw.
        QVERIFY_THROWS_EXCEPTION(InvalidNumber, EspaceBodies::tarifBody({{"prixBase", ".."}}));
        // An optional figure typed wrong is refused, not replaced by its default.
        QVERIFY_THROWS_EXCEPTION(InvalidNumber,
                                 EspaceBodies::tarifBody({{"prixBase", "15000"}, {"duree", "4.5"}}));
        QVERIFY_THROWS_EXCEPTION(
            InvalidNumber, EspaceBodies::tarifBody({{"prixBase", "15000"}, {"prixHeureSup", "2 500,50"}}));

        // A brand that the form did not give is left out of the body.
        QVERIFY(!EspaceBodies::equipementBody({{"nom", "Chaises"}, {"quantite", "10"}}).contains("marque"));
        QCOMPARE(
            EspaceBodies::equipementBody({{"quantite", "1"}, {"marque", "  "}}).value("marque").toString(),
            QString());
        // Quantities are whole numbers: 1.5 is refused rather than rounded.
        QVERIFY_THROWS_EXCEPTION(InvalidNumber, EspaceBodies::equipementBody({{"quantite", "1.5"}}));
    }

    // Each row gives the entries, the month on screen and the days to mark in it. The year is 2026
    // throughout.
    void calendarDays_data() {
        QTest::addColumn<QVariantList>("entries");
        QTest::addColumn<int>("month");
        QTest::addColumn<QList<int>>("days");
        // Covers 30 and 31 January, then 1 and 2 February. Each month must show its own part only,
        // though the entry starts or ends outside it.
        const QVariantMap crossing{{"dateDebut", "2026-01-30T12:00:00"}, {"dateFin", "2026-02-02T12:00:00"}};
        QTest::newRow("across a month, shown in February") << QVariantList{crossing} << 2 << QList<int>{1, 2};
        QTest::newRow("across a month, shown in January")
            << QVariantList{crossing} << 1 << QList<int>{30, 31};
        // 03:00 UTC on the 10th is the evening of the 9th in Los Angeles.
        QTest::newRow("UTC instant on its local day")
            << QVariantList{QVariantMap{{"dateDebut", "2026-01-10T03:00:00.000Z"},
                                        {"dateFin", "2026-01-10T03:00:00Z"}}}
            << 1 << QList<int>{9};
        // The last day is included even when the entry ends at its very first instant, 00:00 on
        // the 6th.
        QTest::newRow("end at midnight counts that day")
            << QVariantList{QVariantMap{{"dateDebut", "2026-01-05T10:00:00"},
                                        {"dateFin", "2026-01-06T00:00:00"}}}
            << 1 << QList<int>{5, 6};
        // An entry without two readable dates in order marks no day at all; nothing is guessed
        // from the one date that can be read.
        QTest::newRow("unreadable, missing, reversed are skipped")
            << QVariantList{QVariantMap{{"dateDebut", "hier"}, {"dateFin", "2026-01-06T00:00:00"}},
                            QVariantMap{{"dateDebut", "2026-01-05T00:00:00"}},
                            QVariantMap{{"dateDebut", "2026-01-08T00:00:00"},
                                        {"dateFin", "2026-01-07T00:00:00"}}}
            << 1 << QList<int>{};
    }
    void calendarDays() {
        QFETCH(QVariantList, entries);
        QFETCH(int, month);
        QFETCH(QList<int>, days);
        // Whole lists are compared, so the days must come in ascending order and without repeats.
        QCOMPARE(EspaceCalendar::daysOf(entries, 2026, month), days);
    }

    void blockedRangeIsAnchoredLocally() {
        // Los Angeles is UTC−8 in winter: local 00:00 is 08:00 UTC.
        const QJsonObject single = EspaceCalendar::blockBody(QDate(2026, 1, 31), QDate(2026, 1, 31), "  ");
        QCOMPARE(single.value("dateDebut").toString(), QStringLiteral("2026-01-31T08:00:00.000Z"));
        // The range ends at 23:59 local time on its last day. With 8 hours added, 31 January 23:59
        // becomes 1 February 07:59 UTC.
        QCOMPARE(single.value("dateFin").toString(), QStringLiteral("2026-02-01T07:59:00.000Z"));
        // A reason of spaces only is replaced by the default word.
        QCOMPARE(single.value("motif").toString(), QStringLiteral("Bloqué"));
        // July is on daylight time, UTC−7, so local noon is 19:00 UTC. A fixed offset of 8 hours
        // would give 20:00 and fail.
        QCOMPARE(EspaceCalendar::noonOf(QDate(2026, 7, 1)), QStringLiteral("2026-07-01T19:00:00.000Z"));
    }

    void monthPages() {
        // Months run from 1 to 12, and a step past either end moves the year as well.
        QCOMPARE(EspaceCalendar::shiftMonth(2026, 1, -1), std::make_pair(2025, 12));
        QCOMPARE(EspaceCalendar::shiftMonth(2026, 12, 1), std::make_pair(2027, 1));
        // Weeks start on Monday, so the empty cells before the 1st go from 0 for a Monday to 6 for
        // a Sunday.
        QCOMPARE(EspaceCalendar::leadingBlanks(2026, 6), 0); // June 2026 starts on a Monday
        QCOMPARE(EspaceCalendar::leadingBlanks(2026, 2), 6); // February 2026 on a Sunday
        // 2028 is a leap year, so February has 29 days.
        QCOMPARE(EspacesUi::monthPage(2028, 2, {}).value("days").toInt(), 29);
        QCOMPARE(EspaceCalendar::monthTitle(2026, 12), QStringLiteral("Décembre 2026"));
    }
};

// A core application is enough: its event loop delivers the image responses, and QImage works
// without a window system, so the tests also run where there is no display.
QTEST_GUILESS_MAIN(EspacesDataTest)
#include "tst_espaces_data.moc"
