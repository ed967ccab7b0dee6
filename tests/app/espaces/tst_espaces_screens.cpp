/*
 * Drives the running application through its spaces pages, with a local test server answering the
 * requests and a fake file picker supplying the photos. A test typically prepares server answers
 * or records, acts on named items, waits for text or a page to appear, then reads the recorded
 * requests to check what was sent. The server, the signed-in session and the window are shared by
 * the functions, and init() brings the window back to the list before each one. Qt Test runs the
 * slots in the order they are declared, and some need what an earlier one left: the detail test
 * opens a card loaded by the list test, and the last test expects the space added just before it.
 * Moving, removing or running one function alone can therefore break another.
 */
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickView>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include "await.h"
#include "core/api/token_storage.h"
#include "core/navigation/navigator.h"
#include "core/platform/plugin_registry.h"
#include "core/services/image_upload/image_upload_service.h"
#include "fake_file_selector.h"
#include "fake_plugins.h"
#include "features/espaces/data/espaces_ui.h"
#include "screen_test.h"
#include "test_server.h"

// The spaces screens driven like a user would, against the local back end:
// the list, a detail, the management space form; PNGs at two widths.
class EspacesScreensTest : public ScreenTest {
    Q_OBJECT
  public:
    EspacesScreensTest() : ScreenTest(QStringLiteral("espaces")) {}

  private:
    // Set once in initTestCase(). A test fills its chosen list before it opens the picker, and the
    // application then receives those paths as the user's choice.
    FakeFileSelector *files = nullptr;
    // Holds the images written by the photo tests, and is deleted with its content when the test
    // object goes. The functions share it, so a file name used twice would overwrite the earlier
    // image.
    QTemporaryDir dir;

    // Compares the start of each visible text, for messages whose ending varies. It looks once and
    // does not wait, so the page must have settled before the call.
    bool shownStartingWith(const QString &start) const {
        const QStringList texts = ui->visibleTexts();
        return std::any_of(texts.begin(), texts.end(), [&](const QString &t) { return t.startsWith(start); });
    }

  private slots:
    void initTestCase() {
        files = FakeFileSelector::install();
        // When this check fails, Qt Test skips the test functions, so a failed sign-in is reported
        // once, with the reason left in failure.
        QVERIFY2(startSignedIn(), qPrintable(failure));
    }

    // Every function starts on the "Espaces" destination, no page above it
    // and no sheet open, however the one before ended.
    void init() {
        // Pages above the main screen are closed first, and the destination is chosen after that.
        // A failure here keeps the coming test function from running on the wrong page.
        QVERIFY2(backTo(QStringLiteral("mainScreen")), qPrintable(failure));
        QVERIFY2(showDestination(QStringLiteral("Espaces"), QStringLiteral("espacesScreen")),
                 qPrintable(failure));
    }

    void listShowsOneChannelAtATime() {
        // The first space has no "canal" and must count as a management space, while the second
        // names its channel. The last entry is a plain string, to check that a malformed element
        // is skipped without losing the rest of the list.
        const QJsonArray espaces{QJsonObject{{"id", "e1"},
                                             {"nom", "Salle Ivoire"},
                                             {"type", "salle_mariage"},
                                             {"commune", "Cocody"},
                                             {"capaciteMax", 300},
                                             {"_count", QJsonObject{{"reservations", 4}}},
                                             {"tarifs", QJsonArray{QJsonObject{{"prixBase", 150000}},
                                                                   QJsonObject{{"prixBase", 90000}}}}},
                                 QJsonObject{{"id", "e2"},
                                             {"nom", "Villa Lagune"},
                                             {"canal", "zelka"},
                                             {"type", "villa"},
                                             {"visibleSurZelka", true}},
                                 "pas un objet"};
        server.script("GET", "/vovad/espaces", 200, espaces, 50);
        // The main screen keeps every destination alive: the list was read
        // at start-up, before these spaces existed.
        EspacesUi::reloadList();
        ui->click(QStringLiteral("side_Espaces"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("espacesScreen")));
        // Three entries were sent, yet the two tabs count one each: the string is counted in
        // neither.
        QTRY_VERIFY(ui->showsText(QStringLiteral("Gestion (1)")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Annonces Zelka (1)")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Salle Ivoire")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Gestion interne")));
        // No retry is needed for this absence: the waits above have already shown that the list is
        // loaded and drawn.
        QVERIFY(!ui->showsText(QStringLiteral("Villa Lagune")));
        grabThemes(QStringLiteral("list"));
        ui->click(QStringLiteral("canal_zelka"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("En ligne sur Zelka")));
        // Puts the management tab back, as the tab chosen here would otherwise stay selected on a
        // screen that is kept alive.
        ui->click(QStringLiteral("canal_app"));
    }

    void detailShowsDefaultsAndRefusedVisibility() {
        // The record leaves out the deposit, the cancellation delay, the channel and the photos.
        // The "48h avant", "50%" and other texts awaited below must therefore come from the page's
        // own defaults.
        const QJsonObject record{{"id", "e1"},
                                 {"nom", "Salle Ivoire"},
                                 {"type", "salle_mariage"},
                                 {"commune", "Cocody"},
                                 {"capaciteMax", 300}};
        server.script("GET", "/vovad/espaces/e1", 200, record, 20);
        server.script("GET", "/vovad/espaces/e1/calendrier", 200,
                      QJsonObject{{"reservations", QJsonArray{}}, {"blocages", QJsonArray{}}}, 20);
        QTRY_VERIFY(ui->isShown(QStringLiteral("canal_app")));
        ui->click(QStringLiteral("canal_app"));
        // No list is scripted in this function: card 0 is the "e1" space loaded by the list test.
        // The answers above are bound to that id, so another space in first place would miss them.
        QTRY_VERIFY(ui->isShown(QStringLiteral("espaceCard_0")));
        ui->click(QStringLiteral("espaceCard_0"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("espaceDetailScreen")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("48h avant")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("50%")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Espace de gestion interne")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucune photo disponible")));
        grabThemes(QStringLiteral("detail"));

        // A refused tariff keeps the sheet open with its entries.
        // Table ordering follows the tab: on Infos, not where the tab has its own button.
        QTRY_VERIFY(ui->isShown(QStringLiteral("commandeTableButton")));
        ui->click(QStringLiteral("tab_Tarifs"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucun tarif défini")));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("commandeTableButton")));
        ui->click(QStringLiteral("addTarifButton"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("tarifLibelle")));
        // The field can be found as soon as it exists, which may be before the sheet has finished
        // opening. The fixed pause lets it settle.
        QTest::qWait(300);
        ui->anyFound(QStringLiteral("tarifLibelle"))->setProperty("text", QStringLiteral("Soirée mariage"));
        ui->anyFound(QStringLiteral("tarifPrix"))->setProperty("text", QStringLiteral("150000"));
        ui->anyFound(QStringLiteral("tarifType"))->setProperty("currentIndex", 0);
        // The refusal is scripted just before the tap, so that it meets this submission.
        server.script("POST", "/vovad/espaces/e1/tarifs", 422, QJsonObject{{"message", "Tarif refusé"}});
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Erreur : ApiException(422): Tarif refusé")));
        // Finding the field is not enough, since a sheet that was rebuilt would have one too. The
        // text below shows that the entry itself survived the refusal.
        QVERIFY(ui->anyItem(QStringLiteral("tarifLibelle")));
        QCOMPARE(ui->anyFound(QStringLiteral("tarifLibelle"))->property("text").toString(),
                 QStringLiteral("Soirée mariage"));
        grabThemes(QStringLiteral("tarif-sheet"));
        // Nothing is typed again before the second tap, so the body read afterwards is made of the
        // entries kept through the refusal.
        server.script("POST", "/vovad/espaces/e1/tarifs", 201, QJsonObject{});
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("tarifLibelle")));
        const QJsonObject tarif = server.lastBody("POST", "/vovad/espaces/e1/tarifs");
        // Index 0 of the type list is sent as "soiree". The 12 included hours were never entered
        // here: the form supplies them.
        QCOMPARE(tarif.value("type").toString(), QStringLiteral("soiree"));
        QCOMPARE(tarif.value("dureesIncluses").toInt(), 12);
        QCOMPARE(tarif.value("prixBase").toDouble(), 150000.0);

        ui->click(QStringLiteral("tab_Calendrier"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Bloquer des dates")));
        grabThemes(QStringLiteral("calendar"));

        // Photos: the files picked go up one request each.
        ui->click(QStringLiteral("tab_Infos"));
        // A wide PNG is scaled to 1600 px like a JPEG, and stays a PNG.
        QImage wide(2400, 1200, QImage::Format_ARGB32);
        wide.fill(QColor(0xFF, 0x66, 0x00, 0x80));
        QVERIFY(wide.save(dir.filePath(QStringLiteral("salle.PNG")), "PNG"));
        // The order matters: the PNG comes first and the JPEG second, and both the scripted
        // answers and the reading of the requests below rely on it.
        files->chosen = QStringList{dir.filePath(QStringLiteral("salle.PNG"))} +
                        writeImages(dir, {"jardin.jpg"}, QColor(0xFF, 0x66, 0x00));
        // One answer for each file: the PNG meets the 500 and the JPEG the 201, which gives "1
        // photo sur 2". The refusal of the first must not stop the second from being sent.
        server.script("POST", "/vovad/espaces/e1/photos", 500, QJsonObject{{"message", "Stockage plein"}}, 1);
        server.script("POST", "/vovad/espaces/e1/photos", 201, QJsonObject{}, 1);
        ui->click(QStringLiteral("addPhotoTile"));
        QTRY_VERIFY(
            ui->showsText(QStringLiteral("1 photo sur 2 ajoutée — Stockage plein")));
        // The PNG name in capitals still goes as a PNG.
        const QList<QJsonObject> uploads = server.requests(QStringLiteral("/vovad/espaces/e1/photos"));
        // Guards the index below, as at() with a position out of range would abort the whole run.
        QVERIFY(uploads.size() >= 2);
        // Counted from the end, so earlier requests to the same path would do no harm. The last
        // request is the JPEG and the one before it is the PNG.
        const QString pngUrl =
            uploads.at(uploads.size() - 2).value("body").toObject().value("image").toString();
        QVERIFY(pngUrl.startsWith(QStringLiteral("data:image/png;base64,")));
        // The image travels as a data URL: what follows the first comma is the base64 text. Naming
        // the format makes the decoding fail if the bytes are not really a PNG.
        const QImage sentPng =
            QImage::fromData(QByteArray::fromBase64(pngUrl.section(u',', 1).toLatin1()), "PNG");
        // The longer side goes from 2400 to 1600, a factor of two thirds, so the height goes from
        // 1200 to 800.
        QCOMPARE(sentPng.size(), QSize(1600, 800));
        QVERIFY(sentPng.hasAlphaChannel());
        // The snack bar sits over the bottom of the window until it goes.
        QTRY_VERIFY_WITH_TIMEOUT(
            !ui->showsText(QStringLiteral("1 photo sur 2 ajoutée — Stockage plein")),
            8000);
        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("espacesScreen")));
    }

    void gestionFormShowsTheRefusalInline() {
        Navigator::instance()->push(QStringLiteral("EspaceFormScreen"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("espaceFormScreen")));
        // Submitted while still empty, to bring up the messages of the required fields together.
        ui->click(QStringLiteral("createSpaceButton"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Sélectionnez un type")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Champ requis")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Requis")));
        // The list is read from the same path, so requests may well exist. What matters is that
        // the latest one is not a POST: an incomplete form must not reach the back end.
        QVERIFY(server.requests(QStringLiteral("/vovad/espaces")).isEmpty() ||
                server.requests(QStringLiteral("/vovad/espaces")).last().value("method").toString() !=
                    "POST");
        grabThemes(QStringLiteral("form"));

        ui->type(QStringLiteral("nomField"), QStringLiteral("Salle Akwaba"));
        // Checked only on submission: typing leaves the messages as they were.
        QCOMPARE(ui->found(QStringLiteral("nomField"))->property("errorText").toString(),
                 QStringLiteral("Champ requis"));
        ui->found(QStringLiteral("typeField"))->setProperty("currentIndex", 8);
        // A combo box emits activated when the user picks an entry, not when currentIndex is set
        // from code. The signal is sent by hand with the same index, so that the form's handler
        // runs too.
        QMetaObject::invokeMethod(ui->item(QStringLiteral("typeField")), "activated", Q_ARG(int, 8));
        ui->type(QStringLiteral("communeField"), QStringLiteral("Yopougon"));
        ui->type(QStringLiteral("adresseField"), QStringLiteral("Rue des jardins"));
        ui->type(QStringLiteral("capaciteField"), QStringLiteral("80"));
        server.script("POST", "/vovad/espaces", 409, QJsonObject{{"message", "Ce nom existe déjà"}});
        ui->click(QStringLiteral("createSpaceButton"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Ce nom existe déjà")));
        // This form shows the server's message alone, unlike the tariff sheet, which puts the
        // exception and its status in front.
        QVERIFY(!ui->showsText(QStringLiteral("409")));
        const QJsonObject body = server.lastBody("POST", "/vovad/espaces");
        // Index 8 of the type list must be sent as "maquis". The deposit of 50 and the "app"
        // channel were not entered: the form adds them.
        QCOMPARE(body.value("type").toString(), QStringLiteral("maquis"));
        QCOMPARE(body.value("acomptePourcentage").toInt(), 50);
        QCOMPARE(body.value("canal").toString(), QStringLiteral("app"));
        // The same entries are sent again with no new answer scripted. This time they are accepted
        // and the page gives way to the list, so a refusal must leave the form usable.
        ui->click(QStringLiteral("createSpaceButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("espacesScreen")));
    }

    // Five ordinary photos of a few megabytes each: together far more than
    // one request may carry, so each goes on its own once the space exists.
    void gestionFormTakesFiveLargePhotos() {
        QStringList photos;
        // The fixed seed gives the same pixels, and so the same file sizes, on every run.
        QRandomGenerator noise(59);
        for (int i = 0; i < 5; ++i) {
            // Noise stays large as a JPEG: about 2.7 MB at the app's quality.
            QImage image(2600, 1950, QImage::Format_RGB32);
            for (int y = 0; y < image.height(); ++y) {
                auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
                // This format takes one 32-bit word per pixel, so filling width() words covers
                // exactly one row. Rows are reached through scanLine(), which accounts for their
                // place in memory.
                noise.fillRange(line, image.width());
            }
            const QString path = dir.filePath(QStringLiteral("salle-%1.jpg").arg(i));
            QVERIFY(image.save(path, "JPEG", 90));
            photos.append(path);
        }
        // The back end as it is: no list scripted by the tests before.
        server.reset();
        Navigator::instance()->push(QStringLiteral("EspaceFormScreen"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("espaceFormScreen")));
        files->chosen = photos;
        ui->click(QStringLiteral("addPhotosTile"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("photoSource_gallery")));
        // The choice of source opens in a sheet, and its entry can exist before the sheet is in
        // place. The pause comes before the tap so that it does not land on a moving target.
        QTest::qWait(400);
        ui->tap(QStringLiteral("photoSource_gallery"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Photos (5/5)")));
        // The name is what finds this space again in the list further down, so no other space may
        // carry it.
        ui->type(QStringLiteral("nomField"), QStringLiteral("Salle des photos"));
        ui->found(QStringLiteral("typeField"))->setProperty("currentIndex", 0);
        QMetaObject::invokeMethod(ui->item(QStringLiteral("typeField")), "activated", Q_ARG(int, 0));
        ui->type(QStringLiteral("communeField"), QStringLiteral("Cocody"));
        ui->type(QStringLiteral("adresseField"), QStringLiteral("Rue des jardins"));
        ui->type(QStringLiteral("capaciteField"), QStringLiteral("120"));
        ui->click(QStringLiteral("createSpaceButton"));
        // The page goes once the space is made and its photos have gone.
        QTRY_VERIFY2_WITH_TIMEOUT(!ui->isShown(QStringLiteral("espaceFormScreen")),
                                  qPrintable(ui->visibleTexts().join(u'|')), 60000);
        QTRY_VERIFY(ui->isShown(QStringLiteral("espacesScreen")));
        // No warning that a photo stayed behind.
        QVERIFY2(!shownStartingWith(QStringLiteral("Espace créé")),
                 qPrintable(ui->visibleTexts().join(u'|')));

        QJsonObject created;
        // The id was given by the back end, so the space is looked up by name. If none matches,
        // created stays empty and the count below fails with 0 instead of 5.
        for (const QJsonValue &space : server.call("GET", "/vovad/espaces", {}, token).body.toArray())
            if (space.toObject().value("nom").toString() == QStringLiteral("Salle des photos"))
                created = space.toObject();
        QCOMPARE(created.value("photos").toArray().size(), 5);
        // The first photo sent must become the main one.
        QVERIFY(created.value("photos").toArray().first().toObject().value("estPrincipale").toBool());
        const QJsonObject body = server.lastBody("POST", "/vovad/espaces");
        QCOMPARE(body.value("nom").toString(), QStringLiteral("Salle des photos"));
        // The creation request carries the fields alone; the photos follow under the new space's
        // id.
        QVERIFY(!body.contains("photos"));
        const QList<QJsonObject> uploads =
            server.requestBodies("POST", "/vovad/espaces/" + created.value("id").toString() + "/photos");
        // An exact count is possible here because the server was reset at the start and the path
        // holds the id of this one space.
        QCOMPARE(uploads.size(), 5);
        for (const QJsonObject &upload : uploads)
            QVERIFY(upload.value("image").toString().startsWith(QStringLiteral("data:image/jpeg;base64,")));
        // The requests kept by the back end are heavy with these photos.
        server.reset();
    }

    void listingFormWalksItsSteps() {
        Navigator::instance()->push(QStringLiteral("AnnonceZelkaFormScreen"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("annonceFormScreen")));
        // Asking for the next step without a photo must keep the form on the first one and show
        // the reason.
        ui->click(QStringLiteral("annonceNext"));
        QTRY_VERIFY(ui->showsText(
            QStringLiteral("Ajoutez au moins une photo (jusqu’à 12). La première sera la couverture.")));
        files->chosen = writeImages(dir, {"a.jpg", "b.jpg", "c.png"}, QColor(0xFF, 0x66, 0x00));
        ui->click(QStringLiteral("annonceAddPhotos"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("photoSource_gallery")));
        QTest::qWait(400);
        ui->tap(QStringLiteral("photoSource_gallery"));
        QTRY_VERIFY(ui->showsText(QStringLiteral(
            "3/12 photos · conseillé : 6 photos ou plus (salle, extérieur, décoration, parking…)")));
        grabThemes(QStringLiteral("annonce-step0"));
        ui->click(QStringLiteral("annonceNext"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("annonceNom")));
        ui->type(QStringLiteral("annonceNom"), QStringLiteral("Villa Lagune"));
        ui->found(QStringLiteral("annonceType"))->setProperty("currentIndex", 2);
        QMetaObject::invokeMethod(ui->item(QStringLiteral("annonceType")), "activated", Q_ARG(int, 2));
        // One character short of the minimum of 30: 29 must be refused, and the 30 set below must
        // let the form go on.
        ui->found(QStringLiteral("annonceDescription"))->setProperty("text", QString(29, QLatin1Char('x')));
        ui->type(QStringLiteral("annonce_capaciteMax"), QStringLiteral("120"));
        ui->click(QStringLiteral("annonceNext"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("La description doit faire au moins 30 caractères.")));
        grabThemes(QStringLiteral("annonce-step1"));
        ui->found(QStringLiteral("annonceDescription"))->setProperty("text", QString(30, QLatin1Char('x')));
        ui->click(QStringLiteral("annonceNext"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("annonceCommune")));
        ui->type(QStringLiteral("annonceCommune"), QStringLiteral("Marcory"));
        ui->type(QStringLiteral("annonceAdresse"), QStringLiteral("Zone 4"));
        grabThemes(QStringLiteral("annonce-step2"));
        ui->click(QStringLiteral("annonceNext"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("annonceFormule")));
        ui->type(QStringLiteral("annonceFormule"), QStringLiteral("Soirée mariage"));
        ui->type(QStringLiteral("annoncePrix"), QStringLiteral("150000"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("À l’heure")));
        grabThemes(QStringLiteral("annonce-step3"));
        ui->click(QStringLiteral("annonceNext"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Vérifiez avant de publier")));
        // The summary is built from the earlier steps: the 150000 typed as a price comes back
        // grouped as "150 000".
        QTRY_VERIFY(ui->showsText(QStringLiteral("À partir de 150 000 FCFA · Soirée")));
        grabThemes(QStringLiteral("annonce-step4"));

        // Created, one photo of three refused, then published.
        server.script("POST", "/vovad/espaces", 201, QJsonObject{{"id", "n1"}});
        server.script("POST", "/vovad/espaces/n1/photos", 201, QJsonObject{}, 1);
        // The refusal is placed in the middle on purpose: with 201, 500 and 201, the total of two
        // out of three is reached only if the form carries on after the failure.
        server.script("POST", "/vovad/espaces/n1/photos", 500, QJsonObject{{"message", "x"}}, 1);
        server.script("POST", "/vovad/espaces/n1/photos", 201, QJsonObject{}, 1);
        server.script("PUT", "/vovad/espaces/n1", 200, QJsonObject{});
        ui->click(QStringLiteral("annonceNext"));
        // The refused photo is said, with how many went.
        QTRY_VERIFY(ui->showsText(QStringLiteral("Annonce publiée sur Zelka (2 photos sur 3 envoyées — x)")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("espacesScreen")));
        // The listing is made visible by a separate PUT, after its creation. It must be sent even
        // though one photo was refused.
        QCOMPARE(server.lastBody("PUT", "/vovad/espaces/n1").value("visibleSurZelka").toBool(), true);
        const QJsonObject listing = server.lastBody("POST", "/vovad/espaces");
        QCOMPARE(listing.value("canal").toString(), QStringLiteral("zelka"));
        // Index 2, chosen in the second step, must be sent as "villa".
        QCOMPARE(listing.value("type").toString(), QStringLiteral("villa"));
    }

    // Another device books the space: the list shows the new count once it
    // comes back into view, from another destination or from under a page.
    void countsAreReadAgainWhenTheListComesBack() {
        // Drops the scripted list, so that the counts come from the bookings really stored by the
        // back end.
        server.reset();
        const QString espace = addSpace(QJsonObject{{"nom", "Salle Baobab"}});
        QVERIFY2(!espace.isEmpty(), qPrintable(failure));
        int booked = 0;
        // Books straight on the server, without the application knowing. Each call moves on by one
        // day, from 2027-03-11 for the first to 2027-03-14 for the fourth, so the bookings do not
        // overlap. Starting from 10 also keeps the day at two digits without padding.
        const auto book = [&] {
            ++booked;
            const QString day = QStringLiteral("2027-03-%1").arg(booked + 10);
            const auto answer = server.call("POST", QStringLiteral("/vovad/reservations"),
                                            QJsonObject{{"espaceId", espace},
                                                        {"clientNom", "Awa Koné"},
                                                        {"dateDebut", day + QStringLiteral("T19:00:00.000Z")},
                                                        {"dateFin", day + QStringLiteral("T23:00:00.000Z")},
                                                        {"montantTotal", 100000}},
                                            token);
            return answer.status == 201;
        };
        // The calls run from left to right, the second only if the first succeeded, so two
        // bookings exist when the list is read.
        QVERIFY(book() && book());
        EspacesUi::reloadList();
        ui->click(QStringLiteral("side_Espaces"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("espacesScreen")));
        ui->click(QStringLiteral("canal_app"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("2 rés.")));

        // From here on reloadList() is not called: the new count can appear only if the screen
        // reads the list again by itself.
        QVERIFY(book());
        ui->click(QStringLiteral("side_Accueil"));
        // The list must really have left the view first, otherwise the click that follows would
        // not be a return.
        QTRY_VERIFY(!ui->isShown(QStringLiteral("espacesScreen")));
        ui->click(QStringLiteral("side_Espaces"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("3 rés.")));

        QVERIFY(book());
        // The second way of hiding the list: the destination stays the same and a page covers it.
        // Closing that page must also bring a fresh count, now 4.
        Navigator::instance()->push(QStringLiteral("PlaceholderPage"), {{"title", "Autre page"}});
        QTRY_VERIFY(!ui->isShown(QStringLiteral("espacesScreen")));
        Navigator::instance()->pop();
        QTRY_VERIFY(ui->showsText(QStringLiteral("4 rés.")));
    }

    // Spaces of one channel, as a screen reader finds them: each card
    // named apart from the others.
    void aReaderTellsTheSpacesApart() {
        // Adds a second management space beside the one left by the test before, since telling
        // cards apart takes at least two of them.
        QVERIFY2(!addSpace(QJsonObject{{"nom", "Jardin Lagune"}}).isEmpty(), qPrintable(failure));
        EspacesUi::reloadList();
        ui->click(QStringLiteral("side_Espaces"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("espacesScreen")));
        ui->click(QStringLiteral("canal_app"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Jardin Lagune")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Salle Baobab")));
        // Read only once both cards are on screen, so that the check covers the two together. An
        // empty list means no fault, and otherwise each one is printed on its own line.
        const QStringList faults = readerFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

// Supplies main(), which creates the application object and runs the slots. The include after it
// is needed because a class with Q_OBJECT is defined in this source file: moc writes its code to
// that name.
QTEST_MAIN(EspacesScreensTest)
#include "tst_espaces_screens.moc"
