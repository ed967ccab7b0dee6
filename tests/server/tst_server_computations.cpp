// The arithmetic and parsing behind the home-screen figures, push
// messages, image uploads and the release settings, checked without a server.
#include "accounts/pushmessage.h"
#include "appversion/appversion.h"
#include "core/imagestore.h"
#include "dashboard/dashboard.h"
#include "http/multipart.h"
#include "serverconfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace zelka::server;

namespace {

// Text that fails to parse, or whose top level is not an object, gives an empty object here and no
// error, so a slip in a literal shows up later as missing keys.
QJsonObject jsonObject(const char *text) {
    return QJsonDocument::fromJson(text).object();
}

// The tests build their times in local time and this writes the same instant in UTC, ending in
// "Z". Away from UTC the written day can differ from the local one: 08:00 on the 14th at UTC+14 is
// written as 18:00 on the 13th. The expected days therefore hold only if the reader converts back
// to local time.
QString isoAt(const QDateTime &when) {
    return when.toUTC().toString(Qt::ISODate);
}

// Builds just enough of a PNG for its size to be read: the signature, then the start of the IHDR
// chunk. The explicit length of 16 is needed because the literal holds zero bytes, at which a
// plain C string would end.
QByteArray pngHeader(quint32 width, quint32 height) {
    QByteArray bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    for (quint32 v : {width, height}) {
        // PNG stores its integers with the high byte first, so the shifts run 24, 16, 8, 0: a
        // width of 640 (0x280) is written 00 00 02 80.
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(char((v >> shift) & 0xFF));
    }
    // These five bytes, after eight of width and height, complete the thirteen that the chunk's
    // length field announces. No checksum or pixels follow, so the size has to be found from the
    // header alone.
    return bytes + QByteArray("\x08\x02\0\0\0", 5);
}

// SOI, an APP0 segment to walk over, then a baseline start-of-frame.
QByteArray jpegHeader(int width, int height) {
    // A JPEG segment's length counts its own two bytes: the APP0 length of 4 leaves two bytes of
    // content, and skipping it lands on the FF C0 marker at offset 8. The last byte is the sample
    // precision, which comes before the dimensions.
    QByteArray bytes("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xC0\x00\x11\x08", 13);
    // A frame header gives the height before the width, each in two bytes, high byte first: 900
    // becomes 03 84 and 1200 becomes 04 B0. Swapping these two lines would turn the picture on its
    // side.
    bytes.append(char(height >> 8)).append(char(height & 0xFF));
    bytes.append(char(width >> 8)).append(char(width & 0xFF));
    // The padding fills the frame header to its declared length of 0x11, or 17: two bytes of
    // length, one of precision, four of dimensions and these ten.
    return bytes + QByteArray(10, '\0');
}

} // namespace

// Qt Test runs each private slot as a test. Where a slot has a twin ending in "_data", the twin
// runs first to fill a table, and the test then runs once per row, fetching its columns by name. A
// column's name and type must therefore agree between addColumn and QFETCH, and renaming a test
// means renaming its twin. The tests share no fields, so they can run alone or in any order.
class TestServerComputations : public QObject {
    Q_OBJECT
  private slots:
    void reservationsDashboard();
    void upcomingAreSoonestFirstAndCapped();
    void balanceDue_data();
    void balanceDue();
    void financeSummary_data();
    void financeSummary();
    void pushDataValuesBecomeText_data();
    void pushDataValuesBecomeText();
    void pushMessageShape();
    void multipartBodies_data();
    void multipartBodies();
    void multipartDispositions_data();
    void multipartDispositions();
    void imageKinds_data();
    void imageKinds();
    void storeNames_data();
    void storeNames();
    void downloadAddresses_data();
    void downloadAddresses();
    void releaseArguments();
};

// Fixes "now" at 15:00 so that one day holds both a booking already begun (08:00) and one still to
// come (20:00), which is what separates today's list from the upcoming one.
void TestServerComputations::reservationsDashboard() {
    const QDateTime now(QDate(2025, 3, 14), QTime(15, 0));
    const QDateTime laterToday(QDate(2025, 3, 14), QTime(20, 0));
    const QDateTime earlierToday(QDate(2025, 3, 14), QTime(8, 0));
    QJsonArray reservations{
        QJsonObject{{"id", "passee"}, {"dateDebut", isoAt(now.addDays(-3))}},
        QJsonObject{{"id", "matin"}, {"dateDebut", isoAt(earlierToday)}, {"espaceId", "e1"}},
        QJsonObject{
            {"id", "soir"}, {"dateDebut", isoAt(laterToday)}, {"espace", QJsonObject{{"nom", "Terrasse"}}}},
        QJsonObject{
            {"id", "annulee"}, {"dateDebut", isoAt(laterToday)}, {"statut", QStringLiteral("Annulée")}},
        QJsonObject{{"id", "sans-date"}},
        QJsonObject{{"id", "illisible"}, {"dateDebut", "bientôt"}},
    };
    // The last argument maps a space's id to its record, from which a booking carrying only
    // "espaceId" gets its space filled in.
    const QJsonObject dashboard = dashboard::reservationsDashboard(
        reservations, now, {{"e1", QJsonObject{{"id", "e1"}, {"nom", "Salle A"}}}});

    // The total counts all six records given, including the cancelled one and the two without a
    // usable date; the lists below leave those three out.
    QCOMPARE(dashboard.value("totalReservations").toInt(), 6);
    QStringList today;
    for (const QJsonValue &r : dashboard.value("reservationsAujourdhui").toArray())
        today.append(r.toObject().value("id").toString());
    // The 08:00 booking stays in today's list although it has begun. The cancelled one is left
    // out, its status being recognised as written here, with an accent and in mixed case.
    QCOMPARE(today, (QStringList{"matin", "soir"}));
    const QJsonArray upcoming = dashboard.value("prochaines").toArray();
    // Upcoming compares with the time and not just the day: at 15:00 the morning booking is over,
    // so only the evening one is left.
    QCOMPARE(upcoming.size(), 1);
    QCOMPARE(upcoming[0].toObject().value("id").toString(), QStringLiteral("soir"));
    // A space named only by its id gets its name; one already given is kept.
    QCOMPARE(dashboard.value("reservationsAujourdhui")
                 .toArray()
                 .first()
                 .toObject()
                 .value("espace")
                 .toObject()
                 .value("nom")
                 .toString(),
             QStringLiteral("Salle A"));
    QCOMPARE(upcoming[0].toObject().value("espace").toObject().value("nom").toString(),
             QStringLiteral("Terrasse"));
}

void TestServerComputations::upcomingAreSoonestFirstAndCapped() {
    const QDateTime now(QDate(2025, 3, 14), QTime(15, 0));
    QJsonArray reservations;
    for (int days : {9, 2, 7, 1, 5, 3, 8}) // stored in creation order, not date order
        reservations.append(
            QJsonObject{{"id", QString::number(days)}, {"dateDebut", isoAt(now.addDays(days))}});
    // A date without a time must sort among the full ones: the 18th falls between the bookings 3
    // and 5 days ahead, on the 17th and the 19th.
    reservations.append(
        QJsonObject{{"id", "date seule"}, {"dateDebut", now.addDays(4).date().toString(Qt::ISODate)}});
    const QJsonArray upcoming =
        dashboard::reservationsDashboard(reservations, now).value("prochaines").toArray();
    QStringList ids;
    for (const QJsonValue &r : upcoming)
        ids.append(r.toObject().value("id").toString());
    // Eight bookings lie ahead, at 1, 2, 3, 4, 5, 7, 8 and 9 days. Sorting has to come before the
    // cut to five: cutting first would keep 9 and 7, which were stored early.
    QCOMPARE(ids, (QStringList{"1", "2", "3", "date seule", "5"}));
}

void TestServerComputations::balanceDue_data() {
    QTest::addColumn<QByteArray>("reservation");
    QTest::addColumn<double>("expected");
    QTest::newRow("nothing paid") << QByteArray(R"({"montantTotal": 250000})") << 250000.0;
    QTest::newRow("deposit on the record")
        << QByteArray(R"({"montantTotal": 1500000, "acompteVerse": 500000})") << 1000000.0;
    // 1000 less 5000 would be -4000; the balance stops at zero, so an overpaid booking cannot
    // reduce what others owe when balances are added up.
    QTest::newRow("overpaid is never negative")
        << QByteArray(R"({"montantTotal": 1000, "acompteVerse": 5000})") << 0.0;
    // Amounts written as text are read as numbers and keep their fraction: 3000 less 500.5 is
    // 2499.5.
    QTest::newRow("amounts as text") << QByteArray(R"({"montantTotal": "3000", "acompteVerse": "500.5"})")
                                     << 2499.5;
    QTest::newRow("no total") << QByteArray(R"({"acompteVerse": 500})") << 0.0;
}

void TestServerComputations::balanceDue() {
    QFETCH(QByteArray, reservation);
    QFETCH(double, expected);
    // QCOMPARE allows doubles a tiny relative difference, but when zero is expected nothing except
    // zero passes.
    QCOMPARE(dashboard::balanceDue(QJsonDocument::fromJson(reservation).object()), expected);
}

void TestServerComputations::financeSummary_data() {
    QTest::addColumn<QByteArray>("transactions");
    QTest::addColumn<QByteArray>("reservations");
    QTest::addColumn<double>("entrees");
    QTest::addColumn<double>("sorties");
    QTest::addColumn<double>("enAttente");
    // The month under test is March 2025.
    QTest::newRow("nothing") << QByteArray("[]") << QByteArray("[]") << 0.0 << 0.0 << 0.0;
    // Both the month and the year must match: February 2025 and March 2024 each carry 9999, which
    // would stand out in a sum. What remains is 1000 + 250.5 in and 400 out, the latter dated by
    // "date" for want of "datePaiement".
    QTest::newRow("in and out of the month")
        << QByteArray(R"([{"type":"ENTREE","montant":1000,"datePaiement":"2025-03-01T09:00:00"},
                         {"type":"ENTREE","montant":250.5,"datePaiement":"2025-03-31T23:00:00"},
                         {"type":"SORTIE","montant":400,"date":"2025-03-15"},
                         {"type":"ENTREE","montant":9999,"datePaiement":"2025-02-28T12:00:00"},
                         {"type":"SORTIE","montant":9999,"datePaiement":"2024-03-10T12:00:00"}])")
        << QByteArray("[]") << 1250.5 << 400.0 << 0.0;
    QTest::newRow("no type counts as money in, unknown types and cancelled ones do not")
        << QByteArray(R"([{"montant":300,"datePaiement":"2025-03-02T10:00:00"},
                         {"type":"VIREMENT","montant":700,"datePaiement":"2025-03-02T10:00:00"},
                         {"type":"ENTREE","montant":500,"statut":"ANNULEE","datePaiement":"2025-03-02T10:00:00"}])")
        << QByteArray("[]") << 300.0 << 0.0 << 0.0;
    QTest::newRow("creation date stands in for a missing payment date")
        << QByteArray(R"([{"type":"ENTREE","montant":80,"createdAt":"2025-03-05T08:00:00"}])")
        << QByteArray("[]") << 80.0 << 0.0 << 0.0;
    // A deposit recorded on the booking and again as its payment counts once;
    // payments linked to a booking leave its balance as its detail shows it.
    QTest::newRow("awaited balances are totals less deposits, whatever their month")
        << QByteArray(
               R"([{"type":"ENTREE","montant":500000,"reservationId":"r1","datePaiement":"2025-01-10T10:00:00"},
                         {"type":"ENTREE","montant":60000,"reservationId":"r2","datePaiement":"2025-01-11T10:00:00"}])")
        << QByteArray(R"([{"id":"r1","montantTotal":1500000,"acompteVerse":500000},
                         {"id":"r2","montantTotal":40000,"acompteVerse":15000},
                         {"id":"r3","montantTotal":70000,"statut":"ANNULEE"},
                         {"id":"r4","montantTotal":5000,"acompteVerse":9000}])")
        << 0.0 << 0.0 << 1025000.0;
}

void TestServerComputations::financeSummary() {
    QFETCH(QByteArray, transactions);
    QFETCH(QByteArray, reservations);
    QFETCH(double, entrees);
    QFETCH(double, sorties);
    QFETCH(double, enAttente);
    // Only the month of this date matters to the transactions: payments on March 1st and 31st
    // count alike, before and after the 14th.
    const QJsonObject summary =
        dashboard::financeSummary(QJsonDocument::fromJson(transactions).array(),
                                  QJsonDocument::fromJson(reservations).array(), QDate(2025, 3, 14));
    QCOMPARE(summary.value("entrees").toDouble(), entrees);
    QCOMPARE(summary.value("sorties").toDouble(), sorties);
    QCOMPARE(summary.value("net").toDouble(), entrees - sorties);
    // In the last row, r1 owes 1,000,000 and r2 25,000; r3 is cancelled and r4 is overpaid, so
    // both add nothing, giving 1,025,000. The linked payments reduce no balance, and being dated
    // January they add nothing to March either.
    QCOMPARE(summary.value("enAttente").toDouble(), enAttente);
}

void TestServerComputations::pushDataValuesBecomeText_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("expected");
    // A bare literal streamed into a row is stored as a QString, which is why it fits the
    // "expected" column without a conversion.
    QTest::newRow("text") << QJsonValue("r1") << "r1";
    QTest::newRow("true") << QJsonValue(true) << "true";
    QTest::newRow("false") << QJsonValue(false) << "false";
    QTest::newRow("integer") << QJsonValue(1) << "1";
    // JSON has one number type, so a whole double must come out like an integer, with no decimal
    // point or exponent.
    QTest::newRow("whole double") << QJsonValue(250000.0) << "250000";
    QTest::newRow("fraction") << QJsonValue(12.5) << "12.5";
    // Nested values become compact JSON, without spaces or line breaks; the comparison is on the
    // exact text.
    QTest::newRow("object") << QJsonValue(QJsonObject{{"a", 1}}) << R"({"a":1})";
    QTest::newRow("list") << QJsonValue(QJsonArray{1, "x"}) << R"([1,"x"])";
}

void TestServerComputations::pushDataValuesBecomeText() {
    QFETCH(QJsonValue, value);
    QFETCH(QString, expected);
    QCOMPARE(push::dataText(value), expected);
}

void TestServerComputations::pushMessageShape() {
    const QJsonObject given =
        jsonObject(R"({"notification": {"title": "Nouvelle demande", "image": "x", "body": 3},
                                           "data": {"type": "marketplace_vovad", "ring": 1, "vide": null},
                                           "extra": true})");
    const QJsonObject sent = push::normaliseMessage(given);
    // QJsonObject keeps its keys sorted, so this list does not depend on the order of insertion.
    // "extra" is gone and an id has been added.
    QCOMPARE(sent.keys(), (QStringList{"data", "messageId", "notification"}));
    QVERIFY(!sent.value("messageId").toString().isEmpty());
    // Only the title survives: "image" is dropped, and so is a body that is a number and not text.
    QCOMPARE(sent.value("notification").toObject(), (QJsonObject{{"title", "Nouvelle demande"}}));
    // The number 1 becomes the text "1", while a null value is left out and not turned into an
    // empty string or the word "null".
    QCOMPARE(sent.value("data").toObject(), (QJsonObject{{"type", "marketplace_vovad"}, {"ring", "1"}}));

    // Two messages never share an id; a message with its own keeps it.
    QVERIFY(push::normaliseMessage({}).value("messageId") != push::normaliseMessage({}).value("messageId"));
    QCOMPARE(push::normaliseMessage(QJsonObject{{"messageId", "m-1"}}).value("messageId").toString(),
             QStringLiteral("m-1"));
    // No notification part at all when it carries neither title nor body.
    QVERIFY(!push::normaliseMessage(jsonObject(R"({"notification": {}})")).contains("notification"));
}

void TestServerComputations::multipartBodies_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QByteArray>("fileData");
    // Text before the first delimiter must be skipped. In the file's data, "--Bx" begins like the
    // delimiter but goes on, so it is content; the line break just before the closing "--B--"
    // belongs to the delimiter and not to the data.
    const QByteArray good = "preamble\r\n--B\r\n"
                            "Content-Disposition: form-data; name=\"upload_preset\"\r\n\r\n"
                            "zelka_menu\r\n--B\r\n"
                            "Content-Disposition: form-data; name=\"file\"; filename=\"IMG_1.jpg\"\r\n"
                            "Content-Type: application/octet-stream\r\n\r\n"
                            "\xFF\xD8\r\n--Bx\r\n\r\n--B--\r\n";
    QTest::newRow("fields and a file, with a boundary look-alike inside the data")
        << good << true << QStringList{"upload_preset", "file"} << QByteArray("\xFF\xD8\r\n--Bx\r\n");
    // A closing delimiter alone is a valid body with no parts, which is a different result from a
    // failed parse.
    QTest::newRow("no part") << QByteArray("--B--\r\n") << true << QStringList{} << QByteArray();
    // Dropping eight bytes takes away the closing delimiter and leaves a lone carriage return. The
    // whole body is then refused, although its first field arrived complete.
    QTest::newRow("cut short") << good.left(good.size() - 8) << false << QStringList{} << QByteArray();
    QTest::newRow("other boundary") << QByteArray("--C\r\n\r\nx\r\n--C--") << false << QStringList{}
                                    << QByteArray();
    QTest::newRow("part without a name")
        << QByteArray("--B\r\nContent-Disposition: form-data\r\n\r\nx\r\n--B--") << false << QStringList{}
        << QByteArray();
}

void TestServerComputations::multipartBodies() {
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(QStringList, names);
    QFETCH(QByteArray, fileData);
    const auto parts = multipart::parse(body, "B");
    QCOMPARE(parts.has_value(), ok);
    // Rows expected to fail end here, since there is no list to read; the checks below run only
    // for bodies that parse.
    if (!ok)
        return;
    QStringList got;
    for (const auto &part : *parts)
        got.append(part.name);
    QCOMPARE(got, names);
    // The row without parts has no file and skips this block. In the other, having a file name is
    // what tells the upload from the plain field.
    if (const auto file = multipart::find(*parts, QStringLiteral("file"))) {
        QVERIFY(file->isFile());
        QCOMPARE(file->fileName, QStringLiteral("IMG_1.jpg"));
        QCOMPARE(file->data, fileData);
        QVERIFY(!multipart::find(*parts, QStringLiteral("upload_preset"))->isFile());
    }
    QCOMPARE(multipart::boundaryOf("multipart/form-data; boundary=\"B\""), std::optional<QByteArray>("B"));
    QCOMPARE(multipart::boundaryOf("Multipart/Form-Data;boundary=B"), std::optional<QByteArray>("B"));
    QVERIFY(!multipart::boundaryOf("application/json"));
}

// What a part is called, read from its Content-Disposition: a quoted value is
// one value, whatever it holds.
void TestServerComputations::multipartDispositions_data() {
    QTest::addColumn<QByteArray>("disposition");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName"); // null: a plain field
    QTest::newRow("field") << QByteArray("form-data; name=\"upload_preset\"") << "upload_preset" << QString();
    QTest::newRow("file") << QByteArray("form-data; name=\"file\"; filename=\"IMG_1.jpg\"") << "file"
                          << "IMG_1.jpg";
    // Splitting at each semicolon would find "name=file" inside the quotes. The real name comes
    // last, and the blank at the end of the file name is kept.
    QTest::newRow("parameters inside a quoted file name")
        << QByteArray("form-data; filename=\"a; name=file \"; name=\"photo\"") << "photo" << "a; name=file ";
    QTest::newRow("a name inside the quoted name")
        << QByteArray("form-data; name=\"x; filename=y\"") << "x; filename=y" << QString();
    QTest::newRow("escaped quote") << QByteArray("form-data; name=\"a\\\"b\"") << "a\"b" << QString();
    QTest::newRow("bare token, upper-case parameter")
        << QByteArray("form-data; NAME=plain ; FileName=x.png") << "plain" << "x.png";
    // The empty literal makes an empty but non-null QString, unlike the QString() of the plain
    // fields: that difference is how a file sent without a name is still known as a file.
    QTest::newRow("empty file name still marks a file")
        << QByteArray("form-data; name=\"file\"; filename=\"\"") << "file" << "";
    QTest::newRow("the first of a repeated name") << QByteArray("form-data; name=\"a\"; name=\"b\"") << "a"
                                                  << QString();
}

void TestServerComputations::multipartDispositions() {
    QFETCH(QByteArray, disposition);
    QFETCH(QString, name);
    QFETCH(QString, fileName);
    const QByteArray body = "--B\r\nContent-Disposition: " + disposition + "\r\n\r\nx\r\n--B--\r\n";
    const auto parts = multipart::parse(body, "B");
    // Stops the test before first() is called on a list that is missing or empty.
    QVERIFY(parts && parts->size() == 1);
    QCOMPARE(parts->first().name, name);
    // Qt treats a null and an empty string as equal, so the comparison on the next line could not
    // tell a plain field from a file with an empty name; nullness needs its own check.
    QCOMPARE(parts->first().fileName.isNull(), fileName.isNull());
    QCOMPARE(parts->first().fileName, fileName);
    QCOMPARE(multipart::boundaryOf("multipart/form-data; boundary=\"a;b=c\""), std::optional<QByteArray>("a;b=c"));
}

void TestServerComputations::imageKinds_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("png") << pngHeader(640, 480) << "png" << 640 << 480;
    QTest::newRow("jpeg") << jpegHeader(1200, 900) << "jpg" << 1200 << 900;
    // The start and end markers alone are enough to recognise the kind. The size is then reported
    // as 0 by 0, so callers cannot count on positive dimensions.
    QTest::newRow("jpeg without a frame header") << QByteArray("\xFF\xD8\xFF\xD9", 4) << "jpg" << 0 << 0;
    // From here on, an empty format means the bytes must not be recognised at all.
    QTest::newRow("gif") << QByteArray("GIF89a....") << "" << 0 << 0;
    QTest::newRow("text") << QByteArray("<svg/>") << "" << 0 << 0;
    QTest::newRow("empty") << QByteArray() << "" << 0 << 0;
}

void TestServerComputations::imageKinds() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, format);
    QFETCH(int, width);
    QFETCH(int, height);
    const auto info = inspectImage(bytes);
    QCOMPARE(info.has_value(), !format.isEmpty());
    if (!info)
        return;
    QCOMPARE(info->format, format);
    QCOMPARE(info->width, width);
    QCOMPARE(info->height, height);
}

// An accepted name is 32 lower-case hexadecimal digits followed by ".jpg" or ".png", and nothing
// else. Each refused row breaks one part of that rule.
void TestServerComputations::storeNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("generated jpg") << "0123456789abcdef0123456789abcdef.jpg" << true;
    QTest::newRow("generated png") << "0123456789abcdef0123456789abcdef.png" << true;
    QTest::newRow("parent folder") << "../0123456789abcdef0123456789abcdef.jpg" << false;
    QTest::newRow("database file") << "zelka.db" << false;
    QTest::newRow("upper case") << "0123456789ABCDEF0123456789ABCDEF.jpg" << false;
    QTest::newRow("other extension") << "0123456789abcdef0123456789abcdef.svg" << false;
    // In a regular expression "$" also matches just before a final line break, so a pattern ending
    // that way would let this name through.
    QTest::newRow("trailing newline") << "0123456789abcdef0123456789abcdef.jpg\n" << false;
}

void TestServerComputations::storeNames() {
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QCOMPARE(ImageStore::isStoreName(name), accepted);
}

void TestServerComputations::downloadAddresses_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("servable");
    QTest::newRow("https") << "https://zelka.ci/app.tar.gz" << true;
    QTest::newRow("http") << "http://zelka.ci/app.tar.gz" << false;
    QTest::newRow("upper-case scheme is still https") << "HTTPS://zelka.ci/app" << true;
    QTest::newRow("no host") << "https:///app" << false;
    QTest::newRow("file") << "file:///tmp/app" << false;
    QTest::newRow("empty") << "" << false;
}

void TestServerComputations::downloadAddresses() {
    QFETCH(QString, url);
    QFETCH(bool, servable);
    QCOMPARE(isServableDownloadUrl(url), servable);
}

void TestServerComputations::releaseArguments() {
    // The first entry stands for the program's name. The build number uses the "--name=value" form
    // and the others put the value in the next argument; both must be understood.
    const ParsedArgs parsed =
        parseArguments({"ZelkaServer", "--app-version", "2.3.0", "--app-build=42", "--app-min-build", "40",
                        "--app-download-url", "https://zelka.ci/v42.tar.gz", "--app-notes", "Nouveautés",
                        "--upload-preset", "autre"});
    QVERIFY2(parsed.ok, qPrintable(parsed.error));
    const QJsonObject record = appVersionRecord(parsed.config);
    QCOMPARE(record.value("latestName").toString(), QStringLiteral("2.3.0"));
    QCOMPARE(record.value("latestCode").toInt(), 42);
    QCOMPARE(record.value("minCode").toInt(), 40);
    // The minimum of 40 is below the latest build, 42, so builds 40 and 41 may go on without
    // updating.
    QCOMPARE(record.value("forced").toBool(), false);
    QCOMPARE(record.value("notes").toString(), QStringLiteral("Nouveautés"));
    // The single download address given is published twice in the record, under "downloads" for
    // Linux and as "macUrl".
    QCOMPARE(record.value("downloads").toObject().value("linux").toString(),
             QStringLiteral("https://zelka.ci/v42.tar.gz"));
    QCOMPARE(record.value("macUrl").toString(), QStringLiteral("https://zelka.ci/v42.tar.gz"));
    QCOMPARE(parsed.config.uploadPreset, QStringLiteral("autre"));

    // A minimum at the latest build forces every older one to update.
    ServerConfig forced;
    forced.appBuildNumber = forced.appMinBuildNumber = 7;
    QVERIFY(appVersionRecord(forced).value("forced").toBool());
}

// Runs the tests with a QCoreApplication, so no display is needed. The ".moc" file included after
// it is required because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestServerComputations)
#include "tst_server_computations.moc"
