// Online ticketing events: what a creation refuses, the figures counted from
// the tickets (never from the client), quotas and a closed sale, the codes,
// and another organisation kept out.
#include "bookingsupport.h"

#include <QRegularExpression>
#include <QTest>

using namespace zelka::server;
using namespace zelka::server::test;

namespace {
// Builds one entry of an event's "types" array. The quota key is written only when a quota is
// passed: the default is Undefined, which differs from null and from 0, so the server sees no key
// at all. Taking a QJsonValue lets the rows pass wrong quotas such as -3 or 2.5.
QJsonObject type(const QString &nom, double prix, const QJsonValue &quota = QJsonValue::Undefined) {
    QJsonObject t{{"nom", nom}, {"prix", prix}};
    if (!quota.isUndefined())
        t.insert("quota", quota);
    return t;
}
} // namespace

// Exercises ticketing events from creation to the gate, through the HTTP interface. Each test
// creates its event as w.api, sells tickets through a route under /_test in place of an online
// buyer, then reads the event back to see what the server counted. Requests made with w.as() and
// otherOrgToken play a second organisation, usually followed by a read as the owner to show that
// nothing moved.
class TestServerBilletterie : public QObject {
    Q_OBJECT
  private slots:
    // Runs before every test and every data row and sets up the shared w again. The tests need
    // this, since several expect an empty event list or take the first item as their own. start()
    // answers an empty text when all went well.
    void init() { QVERIFY2(w.start("billetterie").isEmpty(), "the world did not start"); }

    // The message column is the start of the expected text, not all of it. "Type 1 : " thus pins
    // which type is at fault and leaves the rest of the wording free. Types are counted from 1 in
    // messages, so the entry at index 0 is type 1.
    void createRefusals_data() {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("message");
        // A valid list of types, so that the rows about the title and the date have a single
        // fault.
        const QJsonArray one{type("VIP", 5000)};
        // Three characters as sent but one once trimmed, so it is the trimmed length that decides.
        QTest::newRow("title of one letter")
            << QJsonObject{{"titre", " A "}, {"types", one}} << "Titre de l'événement requis.";
        QTest::newRow("no type") << QJsonObject{{"titre", "Concert"}, {"types", QJsonArray()}}
                                 << "Ajoutez au moins un type de ticket.";
        QTest::newRow("a type without a name")
            << QJsonObject{{"titre", "Concert"}, {"types", QJsonArray{type("  ", 5000)}}}
            << "Type 1 : le nom est requis.";
        // A price must be a JSON number; a text that reads like an amount is refused, not
        // converted.
        QTest::newRow("a price as text")
            << QJsonObject{{"titre", "Concert"},
                           {"types", QJsonArray{QJsonObject{{"nom", "VIP"}, {"prix", "5 000"}}}}}
            << "Type 1 : ";
        QTest::newRow("a negative quota")
            << QJsonObject{{"titre", "Concert"}, {"types", QJsonArray{type("VIP", 5000, -3)}}}
            << "Type 1 : le quota";
        // 2.5 is a valid JSON number, so checking the type alone would let it through; the quota
        // must also be whole.
        QTest::newRow("a quota with a fraction")
            << QJsonObject{{"titre", "Concert"}, {"types", QJsonArray{type("VIP", 5000, 2.5)}}}
            << "Type 1 : le quota";
        QTest::newRow("a date that is not one")
            << QJsonObject{{"titre", "Concert"}, {"dateVovad", "samedi"}, {"types", one}} << "« dateVovad »";
    }

    void createRefusals() {
        QFETCH(QJsonObject, body);
        QFETCH(QString, message);
        const ApiReply reply = w.api->post("/billetterie/events", body);
        QCOMPARE(reply.status, 400);
        QVERIFY2(reply.object().value("error").toObject().value("message").toString().startsWith(message),
                 reply.body.constData());
        // A refused creation must not leave an event behind, not even one with only its valid
        // fields.
        QCOMPARE(w.api->get("/billetterie/events").object().value("items").toArray().size(), 0);
    }

    // What the client sends of figures is ignored: sales and takings come
    // from the tickets, per type and in all.
    void figuresComeFromTheTickets() {
        // Sends a title with spaces around it and a sales figure of 900; the answer must hold the
        // trimmed title and 0 sold, since no ticket exists yet.
        const QJsonObject created =
            w.api
                ->post("/billetterie/events",
                       QJsonObject{{"titre", " Nuit du Zouglou "},
                                   {"lieu", "Maquis Le Baobab"},
                                   {"dateVovad", "2030-03-14T00:00:00"},
                                   {"vendus", 900},
                                   {"types", QJsonArray{type("VIP", 5000, 2), type("Standard", 2000)}}})
                .object();
        QCOMPARE(created.value("titre").toString(), QStringLiteral("Nuit du Zouglou"));
        QCOMPARE(created.value("vendus").toInt(), 0);
        QVERIFY(created.value("actif").toBool());
        const QString id = created.value("id").toString();
        const QString token = created.value("token").toString();
        // The token is the last segment of the sale page's address, so its length is what keeps
        // that address from being found by trying.
        QVERIFY(token.size() >= 40);
        // The sale page lives under the server's own origin.
        const QUrl base = w.server->baseUrl();
        // The expected address is put together from the fixture's scheme, host and port, because
        // the port may differ from one run to the next.
        QCOMPARE(created.value("url").toString(), QStringLiteral("%1://%2:%3/billet/%4")
                                                      .arg(base.scheme(), base.host())
                                                      .arg(base.port())
                                                      .arg(token));

        // t is the position in the "types" array as it was sent: 0 for VIP with a quota of 2, 1
        // for Standard without a quota.
        const auto sell = [&](int t, const QString &nom) {
            return w.api->post("/_test/billetterie/events/" + id + "/tickets",
                               QJsonObject{{"type", t}, {"acheteurNom", nom}});
        };
        QCOMPARE(sell(0, "Awa").status, 201);
        QCOMPARE(sell(0, "Koffi").status, 201);
        // With a quota of 2, the first two VIP sales pass and the third is refused with 409. The
        // Standard sale after it still succeeds, so a full type does not close the event.
        const ApiReply full = sell(0, "Yao");
        QCOMPARE(full.status, 409);
        QCOMPARE(full.object().value("error").toObject().value("message").toString(),
                 QStringLiteral("Ce type de ticket est complet."));
        QCOMPARE(sell(1, "Aya").status, 201);

        const QJsonObject event = w.api->get("/billetterie/events/" + id).object();
        QCOMPARE(event.value("vendus").toInt(), 3);
        // Two VIP at 5000 and one Standard at 2000 make 12000. The refused third VIP counts
        // neither here nor in the 3 sold.
        QCOMPARE(event.value("revenu").toInt(), 12000);
        const QJsonArray types = event.value("types").toArray();
        QCOMPARE(types.at(0).toObject().value("vendus").toInt(), 2);
        QCOMPARE(types.at(1).toObject().value("vendus").toInt(), 1);
        // A type created without a quota reads back as 0, which means no limit: a ticket of this
        // type was sold all the same.
        QCOMPARE(types.at(1).toObject().value("quota").toInt(), 0);
        const QJsonArray tickets = event.value("tickets").toArray();
        QCOMPARE(tickets.size(), 3);
        // Tickets come in the order they were sold, so the first buyer is at index 0.
        QCOMPARE(tickets.at(0).toObject().value("acheteurNom").toString(), QStringLiteral("Awa"));
        QSet<QString> codes;
        for (const QJsonValue &ticket : tickets) {
            const QString code = ticket.toObject().value("codeQr").toString();
            // The code is fixed in shape, "BLT-" and 16 capitals or digits, and the set below
            // catches a repeated one.
            QVERIFY2(QRegularExpression("^BLT-[A-Z0-9]{16}$").match(code).hasMatch(), qPrintable(code));
            codes.insert(code);
        }
        QCOMPARE(codes.size(), 3);
        // The list carries the figures, not the tickets.
        const QJsonObject listed =
            w.api->get("/billetterie/events").object().value("items").toArray().first().toObject();
        QCOMPARE(listed.value("revenu").toInt(), 12000);
        QVERIFY(!listed.contains("tickets"));
    }

    // Closing and reopening answer the whole event, as its read does: the
    // tickets sold stay beside the types that count them.
    void closingTheSale() {
        const QString id =
            w.api
                ->post("/billetterie/events",
                       QJsonObject{{"titre", "Gala"}, {"types", QJsonArray{type("Table", 50000)}}})
                .object()
                .value("id")
                .toString();
        QCOMPARE(w.api
                     ->post("/_test/billetterie/events/" + id + "/tickets",
                            QJsonObject{{"type", 0}, {"acheteurNom", "Awa"}})
                     .status,
                 201);
        // Taken after the sale and before any change, this is the reference both later answers are
        // compared with. It has to hold a ticket, or an answer that dropped the tickets could pass
        // unnoticed.
        const QJsonObject read = w.api->get("/billetterie/events/" + id).object();
        // The flag must be a JSON boolean; the text "non" is refused and not read as false.
        QCOMPARE(
            w.api->sendJson("PATCH", "/billetterie/events/" + id + "/active", QJsonObject{{"actif", "non"}})
                .status,
            400);
        const ApiReply closed =
            w.api->sendJson("PATCH", "/billetterie/events/" + id + "/active", QJsonObject{{"actif", false}});
        QCOMPARE(closed.status, 200);
        QCOMPARE(closed.object().value("actif"), QJsonValue(false));
        QJsonObject asRead = read;
        asRead.insert("actif", false);
        // Comparing whole objects allows one difference, the flag. A figure, type or ticket that
        // changed or went missing on closing would fail here.
        QCOMPARE(closed.object(), asRead);
        QCOMPARE(closed.object().value("tickets").toArray().size(), 1);
        // A closed sale answers 409, the same status as a type that is full.
        QCOMPARE(w.api->post("/_test/billetterie/events/" + id + "/tickets", QJsonObject{{"type", 0}}).status,
                 409);
        const ApiReply reopened =
            w.api->sendJson("PATCH", "/billetterie/events/" + id + "/active", QJsonObject{{"actif", true}});
        // Equal to the first read in every field, so closing is fully undone and the sale refused
        // in between left no ticket.
        QCOMPARE(reopened.object(), read);
    }

    // A ticket sold online is let in at the gate once, by its code; another
    // organisation's gate does not know it.
    void aTicketAtTheGate() {
        const QString id = w.api
                               ->post("/billetterie/events",
                                      QJsonObject{{"titre", "Gala"}, {"types", QJsonArray{type("Table", 50000)}}})
                               .object()
                               .value("id")
                               .toString();
        const QString code = w.api
                                 ->post("/_test/billetterie/events/" + id + "/tickets",
                                        QJsonObject{{"type", 0}, {"acheteurNom", "Awa"}})
                                 .object()
                                 .value("codeQr")
                                 .toString();
        // Scanned by the other organisation first: the success that follows shows that its attempt
        // did not use the ticket.
        QCOMPARE(w.as(w.otherOrgToken, "POST", "/vovad/qr/scanner", QJsonObject{{"codeQr", code}})
                     .object()
                     .value("details")
                     .toString(),
                 QStringLiteral("Code inconnu"));
        const QJsonObject first = w.api->post("/vovad/qr/scanner", QJsonObject{{"codeQr", code}}).object();
        QCOMPARE(first.value("succes"), QJsonValue(true));
        QCOMPARE(first.value("nom").toString(), QStringLiteral("Awa"));
        // The gate shows a ticket's type name after the word "Ticket", so the type "Table" becomes
        // "Ticket Table". Tickets and guest badges share this scanner route and its answer's
        // fields.
        QCOMPARE(first.value("typeBadge").toString(), QStringLiteral("Ticket Table"));
        const QJsonObject again = w.api->post("/vovad/qr/scanner", QJsonObject{{"codeQr", code}}).object();
        QCOMPARE(again.value("succes"), QJsonValue(false));
        QCOMPARE(again.value("details").toString(), QStringLiteral("Déjà entré"));
        const QJsonArray tickets = w.api->get("/billetterie/events/" + id).object().value("tickets").toArray();
        // The refused second scan leaves the ticket marked as scanned.
        QCOMPARE(tickets.first().toObject().value("statut").toString(), QStringLiteral("SCANNE"));
    }

    // One event named by its id answers 404 to the outsider, for reading and for changing alike,
    // while the list answers normally and is empty. The last check reads as the owner: the
    // outsider's attempt to close the sale had no effect.
    void anotherOrganisationIsKeptOut() {
        const QString id =
            w.api
                ->post("/billetterie/events",
                       QJsonObject{{"titre", "Gala"}, {"types", QJsonArray{type("Table", 50000)}}})
                .object()
                .value("id")
                .toString();
        QCOMPARE(w.as(w.otherOrgToken, "GET", "/billetterie/events/" + id).status, 404);
        QCOMPARE(w.as(w.otherOrgToken, "PATCH", "/billetterie/events/" + id + "/active",
                      QJsonObject{{"actif", false}})
                     .status,
                 404);
        QCOMPARE(w.as(w.otherOrgToken, "GET", "/billetterie/events").object().value("items").toArray().size(),
                 0);
        QVERIFY(w.api->get("/billetterie/events/" + id).object().value("actif").toBool());
    }

    // An encoded slash belongs to its segment and an empty segment counts:
    // neither turns a request for one event into the list.
    void aPathSegmentIsWhatLiesBetweenTwoSlashes() {
        const QString id =
            w.api
                ->post("/billetterie/events",
                       QJsonObject{{"titre", "Gala"}, {"types", QJsonArray{type("Table", 50000)}}})
                .object()
                .value("id")
                .toString();
        // Shows that the plain address works, so the 404 answers below come from the shape of the
        // path and not from a missing event.
        QCOMPARE(w.api->get("/billetterie/events/" + id).status, 200);
        // %2F is an encoded slash. Decoded before the path is split, "/billetterie/events/%2F"
        // would become empty segments after "events", and dropping those would give the list. The
        // last path does the same to a real event with a trailing slash.
        for (const QString &path :
             {QStringLiteral("/billetterie/events/%2F"), QStringLiteral("/billetterie/events/"),
              QStringLiteral("/billetterie/events//"), QStringLiteral("/billetterie//events"),
              QStringLiteral("/billetterie%2Fevents"), "/billetterie/events/" + id + "/"}) {
            const ApiReply reply = w.api->get(path);
            QVERIFY2(reply.status == 404, qPrintable(path + " answered " + QString::number(reply.status)));
            QCOMPARE(reply.errorCode(), QStringLiteral("NOT_FOUND"));
        }
    }

  private:
    BookingWorld w;
};

QTEST_GUILESS_MAIN(TestServerBilletterie)
#include "tst_server_billetterie.moc"
