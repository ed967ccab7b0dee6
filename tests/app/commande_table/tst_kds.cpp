#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QPageSize>
#include <QPdfDocument>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include "await.h"
#include "core/api/api_config.h"
#include "core/api/token_storage.h"
#include "core/providers/provider_container.h"
#include "core/services/documents/pdf_canvas.h"
#include "fake_plugins.h"
#include "features/commande_table/data/kds_model.h"
#include "features/commande_table/data/kitchen_beep.h"
#include "features/commande_table/data/kitchen_ticket.h"
#include "test_server.h"

namespace {
QJsonObject order(const QString &id, const QString &statut, const QString &createdAt = QString()) {
    QJsonObject o{{"id", id}, {"statut", statut}, {"reference", "CMD-" + id}};
    if (!createdAt.isEmpty())
        o.insert("createdAt", createdAt);
    return o;
}

QString pdfText(const QByteArray &pdf) {
    QByteArray bytes(pdf);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    QString text;
    for (int page = 0; page < document.pageCount(); ++page)
        text += document.getAllText(page).text() + u'\n';
    // The text layer keeps one space of a run: compare words, not spacing.
    return text.simplified();
}

QSizeF pageSizeMm(const QByteArray &pdf, int *pages) {
    QByteArray bytes(pdf);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    *pages = document.pageCount();
    return document.pagePointSize(0) * 25.4 / 72;
}

QVariantMap record(const QJsonObject &o) {
    return o.toVariantMap();
}
} // namespace

// The kitchen display: when it signals a new order, how reads follow one
// another (never two at once, never an old answer over a newer one), the
// cooks' actions, the filter; and the kitchen ticket read back from its PDF.
class KdsTest : public QObject {
    Q_OBJECT
    TestServer server;
    std::unique_ptr<ProviderContainer> container;
    QString token;

    void answer(const QJsonArray &orders, int delayMs = 0) {
        server.script("GET", "/vovad/menu/commandes", 200, orders, 1, delayMs);
    }
    static void read(KdsModel &kds) {
        QSignalSpy changed(&kds, &KdsModel::changed);
        kds.actualiser();
        QTRY_VERIFY(changed.count() > 0 && !kds.loading());
    }
    int reads() { return int(server.requests("/vovad/menu/commandes").size()); }
    // An order placed on the back end as the public menu places it, then
    // moved to `statut`.
    QJsonObject place(const QString &espace, const QString &statut) {
        const QJsonObject placed =
            server.call("POST", QStringLiteral("/_test/menu/commandes"), {{"espaceId", espace}}, token)
                .body.toObject();
        server.call("PATCH", "/vovad/menu/commandes/" + placed.value("id").toString() + "/statut",
                    {{"statut", statut}}, token);
        return placed;
    }
    static QStringList ids(KdsModel &kds) { return kds.commandes()->ids(); }

  private slots:
    void initTestCase() {
        QVERIFY2(server.start(), "the local back end did not start");
        ApiConfig::setBaseUrl(server.apiBase());
        container = installTestShell();
        const auto account = server.registerAccount(QStringLiteral("kds@zelka.test"));
        token = account.access;
        await(TokenStorage::save(account.access, account.refresh));
    }
    void init() { server.reset(); }
    void cleanup() { KdsModel::setImprimante({}); }
    void cleanupTestCase() {
        ProviderContainer::setCurrent(nullptr);
        container.reset();
    }

    void newOrderSignal() {
        KdsModel kds;
        kds.setEspaceId(QStringLiteral("e1"));
        QSignalSpy beeps(&kds, &KdsModel::nouvelleCommande);
        // A first read that fails leaves the next one the first: silent.
        server.script("GET", "/vovad/menu/commandes", 500, QJsonObject{{"message", "Panne"}});
        read(kds);
        QCOMPARE(kds.erreur(), QStringLiteral("ApiException(500): Panne"));
        answer({order("a", "EN_ATTENTE"), order("b", "EN_ATTENTE"), order("p", "EN_PREPARATION")});
        read(kds);
        QCOMPARE(beeps.count(), 0);
        QCOMPARE(kds.erreur(), QString());
        QCOMPARE(kds.commandes()->count(), 3);
        // Two new pending orders: one signal.
        answer({order("a", "EN_ATTENTE"), order("c", "EN_ATTENTE"), order("d", "EN_ATTENTE"),
                order("p", "EN_ATTENTE"), order("s", "SERVIE")});
        read(kds);
        QCOMPARE(beeps.count(), 1);
        // Seen while being prepared and put back, gone and back, served: silent.
        answer({order("b", "EN_ATTENTE"), order("p", "EN_ATTENTE"), order("x", "SERVIE"),
                QJsonObject{{"id", "n"}}});
        read(kds);
        QCOMPARE(beeps.count(), 1);
        QCOMPARE(kds.commandes()->count(), 2); // served and status-less orders are not kept
        // The space's orders were asked for.
        QCOMPARE(server.requests("/vovad/menu/commandes").last().value("query").toObject(),
                 (QJsonObject{{"espaceId", "e1"}}));

        // A reopened screen starts afresh: its first read is silent.
        KdsModel reopened;
        QSignalSpy reopenedBeeps(&reopened, &KdsModel::nouvelleCommande);
        answer({order("z", "EN_ATTENTE")});
        read(reopened);
        QCOMPARE(reopenedBeeps.count(), 0);
    }

    // The beep's sound is made once, after its module is mapped on a worker:
    // new orders signalled meanwhile make no second sound, and a display
    // closed before the module is there leaves nothing to call back.
    void theBeepsSoundIsMadeOnce() {
        const auto sounds = [](const KitchenBeep &beep) {
            int n = 0;
            for (const QObject *child : beep.children())
                n += child->inherits("QSoundEffect");
            return n;
        };
        {
            KitchenBeep beep;
            beep.play();
            beep.play();
            beep.play();
            QCOMPARE(sounds(beep), 0);
            QTRY_COMPARE_WITH_TIMEOUT(sounds(beep), 1, 20000);
            beep.play();
            QCOMPARE(sounds(beep), 1);
        }
        auto *closed = new KitchenBeep;
        closed->play();
        delete closed;
        QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
        QTest::qWait(50); // the worker's end, delivered to nobody
    }

    // A poll never overlaps a read: it is skipped. An action's read waits for
    // the running one, then goes; answers land in the order they were asked.
    void readsNeverOverlap() {
        KdsModel kds;
        answer({order("a", "EN_ATTENTE")});
        read(kds);
        QSignalSpy beeps(&kds, &KdsModel::nouvelleCommande);

        answer({order("a", "EN_ATTENTE"), order("slow", "EN_ATTENTE")}, 800);
        server.script("PATCH", "/vovad/menu/commandes/a/statut", 200, QJsonObject());
        answer({order("a", "EN_PREPARATION"), order("slow", "EN_ATTENTE")});
        kds.actualiser();
        QTRY_COMPARE(reads(), 2); // the slow one is on its way
        kds.actualiser();         // polls while it runs: skipped
        kds.actualiser();
        kds.changerStatut(QStringLiteral("a"), QStringLiteral("EN_PREPARATION"));
        QTRY_COMPARE(int(server.requests("/statut").size()), 1);
        QTest::qWait(200);
        QCOMPARE(reads(), 2);
        // The slow answer lands, then the action's read, which wins.
        QTRY_COMPARE(reads(), 3);
        QTRY_COMPARE(kds.commandes()->get(0).value("enPreparation").toBool(), true);
        QCOMPARE(beeps.count(), 1);

        // An answer older than the one shown is never applied.
        const QVariantList stale{record(order("a", "EN_ATTENTE"))};
        QVERIFY(!kds.appliquer(stale, 1));
        QCOMPARE(kds.commandes()->get(0).value("enPreparation").toBool(), true);
    }

    void actionSendsOnceAndFailuresAreTold() {
        KdsModel kds;
        answer({order("a", "EN_ATTENTE")});
        read(kds);
        QSignalSpy failures(&kds, &KdsModel::echec);
        server.script("PATCH", "/vovad/menu/commandes/a/statut", 409,
                      QJsonObject{{"message", "Commande déjà payée"}}, 1, 300);
        answer({order("a", "EN_ATTENTE")});
        kds.changerStatut(QStringLiteral("a"), QStringLiteral("EN_PREPARATION"));
        QVERIFY(kds.commandes()->get(0).value("occupe").toBool());
        kds.changerStatut(QStringLiteral("a"), QStringLiteral("EN_PREPARATION"));
        QTRY_COMPARE(failures.count(), 1);
        QCOMPARE(failures.first().first().toString(),
                 QStringLiteral("Échec : ApiException(409): Commande déjà payée"));
        QCOMPARE(server.requests("/statut").size(), 1);
        QTRY_VERIFY(kds.commandes()->count() > 0 && !kds.commandes()->get(0).value("occupe").toBool());
    }

    // A change made marks its card at once, and the card offers nothing
    // until the read that shows the change, however slow: "Commencer"
    // pressed again before that read sends nothing, nor does the "Prête"
    // that follows. Once read, the card keeps its mark a while, then shows
    // the order as it is (or goes).
    void aChangeMadeHoldsItsCardUntilTheReadShowsIt_data() {
        QTest::addColumn<QString>("avant");
        QTest::addColumn<QString>("statut");
        QTest::addColumn<QString>("issue");
        QTest::addColumn<QStringList>("apres");
        QTest::newRow("Commencer") << "EN_ATTENTE"
                                   << "EN_PREPARATION"
                                   << "En préparation" << QStringList{"a", "b"};
        QTest::newRow("Prête") << "EN_PREPARATION"
                               << "SERVIE"
                               << "Servie" << QStringList{"b"};
    }
    void aChangeMadeHoldsItsCardUntilTheReadShowsIt() {
        QFETCH(QString, avant);
        QFETCH(QString, statut);
        QFETCH(QString, issue);
        QFETCH(QStringList, apres);
        KdsModel kds;
        answer({order("a", avant), order("b", "EN_ATTENTE")});
        read(kds);
        const auto card = [&kds] { return kds.commandes()->get(0); };
        server.script("PATCH", "/vovad/menu/commandes/a/statut", 200, QJsonObject());
        // The read that follows the change outlasts the card's mark.
        answer({order("a", statut), order("b", "EN_ATTENTE")}, KdsModel::kTenueMs + 2000);
        kds.changerStatut("a", statut);
        QTRY_VERIFY(card().value("partie").toBool());
        QCOMPARE(card().value("issue").toString(), issue);
        QCOMPARE(card().value("commandeId").toString(), QStringLiteral("a"));
        kds.changerStatut("a", statut);
        kds.changerStatut("a", "SERVIE");
        // The mark's time over before the read: the card is busy.
        QTRY_VERIFY_WITH_TIMEOUT(!card().value("partie").toBool(), 10000);
        QVERIFY(card().value("occupe").toBool());
        kds.changerStatut("a", "SERVIE");
        // The read shows the change: marked again, then the list as it is.
        QTRY_VERIFY_WITH_TIMEOUT(card().value("partie").toBool(), 10000);
        QCOMPARE(ids(kds), (QStringList{"a", "b"}));
        QTRY_COMPARE_WITH_TIMEOUT(ids(kds), apres, 10000);
        QVERIFY(!card().value("occupe").toBool());
        QCOMPARE(server.requests("/statut").size(), 1);
    }

    // A read applies what changed, order by order: the cards of the orders
    // that did not change are left alone, whatever order the answer has.
    void aReadChangesOnlyTheOrdersThatChanged() {
        KdsModel kds;
        QDateTime now(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC);
        kds.setHorloge([&now] { return now; });
        QAbstractItemModelTester tester(kds.commandes(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QJsonObject a = order("a", "EN_ATTENTE", "2026-03-04T11:50:00Z");
        a.insert("lignes", QJsonArray{QJsonObject{{"nomProduit", "Garba"}, {"quantite", 2}}});
        QJsonObject b = order("b", "EN_ATTENTE", "2026-03-04T11:52:00Z");
        QJsonObject c = order("c", "EN_PREPARATION", "2026-03-04T11:54:00Z");
        QVERIFY(kds.appliquer(QVariantList{record(a), record(b), record(c)}, 1));
        QCOMPARE(ids(kds), (QStringList{"a", "b", "c"}));

        QSignalSpy resets(kds.commandes(), &QAbstractItemModel::modelReset);
        QSignalSpy removed(kds.commandes(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(kds.commandes(), &QAbstractItemModel::rowsInserted);
        QSignalSpy moved(kds.commandes(), &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(kds.commandes(), &QAbstractItemModel::dataChanged);
        const auto rolesOf = [&](const QList<QVariant> &emitted) {
            QStringList names;
            for (int role : emitted.at(2).value<QList<int>>())
                names << QString::fromLatin1(kds.commandes()->roleNames().value(role));
            names.sort();
            return names;
        };
        // b is started, c served, d comes in; a is the same, listed elsewhere.
        b.insert("statut", "EN_PREPARATION");
        c.insert("statut", "SERVIE");
        const QJsonObject d = order("d", "EN_ATTENTE", "2026-03-04T11:58:00Z");
        QVERIFY(kds.appliquer(QVariantList{record(d), record(c), record(b), record(a)}, 2));
        QCOMPARE(ids(kds), (QStringList{"a", "b", "d"}));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(moved.count(), 0);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 2);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 1);
        QCOMPARE(rolesOf(changed.first()), QStringList{"enPreparation"});

        // A minute later the same answer changes the ages alone.
        changed.clear();
        now = now.addSecs(60);
        QVERIFY(kds.appliquer(QVariantList{record(d), record(b), record(a)}, 3));
        QCOMPARE(changed.count(), 3);
        for (const QList<QVariant> &emitted : std::as_const(changed))
            QCOMPARE(rolesOf(emitted), QStringList{"age"});
        // Crossing 5 minutes changes the badge's colour too.
        changed.clear();
        now = now.addSecs(120);
        QVERIFY(kds.appliquer(QVariantList{record(d), record(b), record(a)}, 4));
        QCOMPARE(kds.commandes()->get(2).value("age").toInt(), 5);
        QCOMPARE(rolesOf(changed.last()), (QStringList{"age", "ageNiveau"}));
        QCOMPARE(resets.count(), 0);
    }

    // A change that failed: the card says so and nothing moves for a while,
    // even when the read that follows shows the order gone. When the answer
    // was lost the outcome is unknown: the card offers nothing until a read
    // asked after the failure tells what became of the order.
    void aFailedChangeMovesNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("served");
        QTest::addColumn<QString>("checked");
        QTest::newRow("answer lost, made") << "lost" << "Résultat inconnu (" << true << "« Servie »";
        QTest::newRow("back end failing, not made")
            << "503" << "Résultat inconnu (ApiException(503): Panne)" << false << "« En préparation »";
        QTest::newRow("refused, served elsewhere")
            << "409" << "Échec : ApiException(409): Commande déjà servie" << true << "";
    }
    void aFailedChangeMovesNothing() {
        QFETCH(QString, how);
        QFETCH(QString, told);
        QFETCH(bool, served);
        QFETCH(QString, checked);
        const QString espace = QStringLiteral("cuisine-") + QString::fromLatin1(QTest::currentDataTag());
        const QString a = place(espace, "EN_PREPARATION").value("id").toString();
        const QString b = place(espace, "EN_PREPARATION").value("id").toString();
        KdsModel kds;
        kds.setEspaceId(espace);
        read(kds);
        QCOMPARE(ids(kds), (QStringList{a, b}));
        QSignalSpy failures(&kds, &KdsModel::echec);
        QSignalSpy checks(&kds, &KdsModel::verifie);
        const QString path = "/vovad/menu/commandes/" + a + "/statut";
        if (how == "lost") {
            // Lost every time: the network stack sends it again by itself.
            server.loseAnswer("PATCH", path, 5);
        } else {
            if (how == "409") // another screen served it meanwhile
                server.call("PATCH", path, {{"statut", "SERVIE"}}, token);
            server.script("PATCH", path, how.toInt(),
                          QJsonObject{{"message", how == "409" ? "Commande déjà servie" : "Panne"}});
        }
        // What the card offers when the failure is told, before any read.
        bool checking = false;
        connect(&kds, &KdsModel::echec, &kds, [&] {
            checking = kds.commandes()->get(0).value("verification").toBool();
            if (checking)
                kds.changerStatut(a, "SERVIE");
        });
        const int readsBefore = reads();
        kds.changerStatut(a, "SERVIE");
        QTRY_COMPARE_WITH_TIMEOUT(failures.count(), 1, 20000);
        const qsizetype sent = server.requests("/statut").size();
        QVERIFY2(failures.first().first().toString().startsWith(told),
                 qPrintable(failures.first().first().toString()));
        QCOMPARE(checking, told.startsWith("Résultat inconnu"));
        // The read that follows tells.
        if (!checked.isEmpty()) {
            QTRY_COMPARE(checks.count(), 1);
            QVERIFY2(checks.first().first().toString().contains(checked),
                     qPrintable(checks.first().first().toString()));
        } else {
            QTRY_VERIFY(reads() > readsBefore && kds.commandes()->get(0).value("partie").toBool());
        }
        QCOMPARE(kds.commandes()->get(0).value("verification").toBool(), false);
        QCOMPARE(server.requests("/statut").size(), sent);
        // Nothing moved: the order stays where it was, saying what it became.
        QCOMPARE(ids(kds), (QStringList{a, b}));
        const QVariantMap first = kds.commandes()->get(0);
        QCOMPARE(first.value("partie").toBool(), served);
        QCOMPARE(kds.aPreparer(), served ? 1 : 2);
        if (served) {
            QCOMPARE(first.value("issue").toString(), QStringLiteral("Servie"));
            kds.changerStatut(a, "SERVIE"); // a card that left offers nothing
            QTest::qWait(100);
            QCOMPARE(server.requests("/statut").size(), sent);
        }
        // The hold over, the cards show the back end's list as it is.
        const QStringList after = served ? QStringList{b} : QStringList{a, b};
        QTRY_COMPARE_WITH_TIMEOUT(ids(kds), after, 20000);
    }

    void filterCountsAndOrder() {
        KdsModel kds;
        QJsonObject delivery = order("l", "EN_ATTENTE", "2026-01-01T10:05:00Z");
        delivery.insert("modeRetrait", "LIVRAISON");
        QJsonObject takeAway = order("e", "EN_PREPARATION", "2026-01-01T10:01:00Z");
        takeAway.insert("modeRetrait", "A_EMPORTER");
        QJsonObject table = order("t", "EN_ATTENTE", "2026-01-01T10:03:00Z");
        table.insert("table", QJsonObject{{"numero", 7}});
        answer({delivery, takeAway, table, order("s", "EN_ATTENTE")});
        read(kds);
        const QVariantMap counts = kds.comptes();
        QCOMPARE(counts.value("ALL").toInt(), 4);
        QCOMPARE(counts.value("SUR_PLACE").toInt(), 2); // a missing mode counts as on site
        QCOMPARE(counts.value("LIVRAISON").toInt(), 1);
        QStringList shown;
        for (int row = 0; row < kds.commandes()->count(); ++row)
            shown << kds.commandes()->get(row).value("modeLabel").toString();
        QCOMPARE(shown, (QStringList{"Sur place", "À emporter", "Table 7", "Livraison"}));
        kds.setFiltre(QStringLiteral("LIVRAISON"));
        QCOMPARE(kds.commandes()->count(), 1);
        QCOMPARE(kds.comptes().value("ALL").toInt(), 4);

        QCOMPARE(KdsModel::colonnes(339), 1);
        QCOMPARE(KdsModel::colonnes(680), 2);
        QCOMPARE(KdsModel::colonnes(1400), 4);
    }

    void aRecordOfAnotherTypeShowsAnErrorAndKeepsTheOrders() {
        KdsModel kds;
        answer({order("a", "EN_ATTENTE")});
        read(kds);
        QJsonObject broken = order("b", "EN_ATTENTE");
        broken.insert("lignes", "2 garbas");
        answer({order("a", "EN_ATTENTE"), broken});
        read(kds);
        QVERIFY(kds.erreur().contains("lignes"));
        QCOMPARE(kds.commandes()->count(), 1);
    }

    void ticketText_data() {
        QTest::addColumn<QJsonObject>("commande");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("no lines") << QJsonObject{{"id", "c"}, {"reference", "CMD-1"}}
                                  << QStringList{"Maquis Chez Awa", "TICKET CUISINE", "CMD-1", "SUR PLACE",
                                                 "Zelka Ridad"}
                                  << QStringList{"Client", "Note", "Zone"};
        QTest::newRow("take-away with a table and an address")
            << QJsonObject{{"id", "c"},
                           {"modeRetrait", "A_EMPORTER"},
                           {"table", QJsonObject{{"numero", 7}}},
                           {"zoneLivraison", "Cocody"},
                           {"adresseLivraison", "Rue des jardins"}}
            << QStringList{"À EMPORTER"} << QStringList{"TABLE", "Cocody", "Rue des jardins"};
        QTest::newRow("on site at table 7") << QJsonObject{{"id", "c"}, {"table", QJsonObject{{"numero", 7}}}}
                                            << QStringList{"TABLE 7"} << QStringList{"SUR PLACE"};
        QTest::newRow("delivery with a zone and no address")
            << QJsonObject{{"id", "c"}, {"modeRetrait", "LIVRAISON"}, {"zoneLivraison", "Cocody"}}
            << QStringList{"LIVRAISON", "Zone : Cocody"} << QStringList{"SUR PLACE"};
        QTest::newRow("lines, notes and customer")
            << QJsonObject{{"id", "c"},
                           {"lignes",
                            QJsonArray{QJsonObject{{"nomProduit", "Garba"},
                                                   {"optionsTexte", "Piment: fort"},
                                                   {"note", "sans oignon"}},
                                       QJsonObject{{"nomProduit", "Bissap"}, {"quantite", 3}, {"note", ""}}}},
                           {"note", "vite"},
                           {"clientNom", "Awa"},
                           {"clientTel", ""}}
            << QStringList{"1 x  Garba",  "Piment: fort",         "Note : sans oignon",
                           "3 x  Bissap", "Note commande : vite", "Client : Awa"}
            << QStringList{"Tel :"};
    }
    void ticketText() {
        QFETCH(QJsonObject, commande);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, absent);
        const QByteArray pdf = KitchenTicket::build(record(commande), QStringLiteral("Maquis Chez Awa"),
                                                    QDateTime(QDate(2026, 3, 4), QTime(21, 7)));
        const QString text = pdfText(pdf);
        for (const QString &piece : shown)
            QVERIFY2(text.contains(piece.simplified()), qPrintable(piece + " not in:\n" + text));
        for (const QString &piece : absent)
            QVERIFY2(!text.contains(piece), qPrintable(piece + " in:\n" + text));
        QVERIFY(text.contains("04/03 21:07"));
    }

    void ticketIsOneLong80mmPage() {
        QJsonArray lignes;
        for (int i = 0; i < 80; ++i)
            lignes.append(QJsonObject{{"nomProduit", QStringLiteral("Plat %1").arg(i)}, {"quantite", 2}});
        int pages = 0;
        const QSizeF shortOne =
            pageSizeMm(KitchenTicket::build(record({{"id", "c"}}), QStringLiteral("Maquis")), &pages);
        QCOMPARE(pages, 1);
        const QByteArray pdf =
            KitchenTicket::build(record({{"id", "c"}, {"lignes", lignes}}), QStringLiteral("Maquis"));
        const QSizeF longOne = pageSizeMm(pdf, &pages);
        QCOMPARE(pages, 1);
        QCOMPARE(qRound(longOne.width()), 80);
        QVERIFY(longOne.height() > 4 * shortOne.height());
        QVERIFY(pdfText(pdf).contains("2 x Plat 79"));
        QVERIFY_THROWS_EXCEPTION(
            std::exception, KitchenTicket::build(record({{"id", "c"}, {"table", "7"}}), QStringLiteral("M")));
    }

    void printGoesThroughThePrinterAndFailuresAreTold() {
        KdsModel kds;
        kds.setEspaceNom(QStringLiteral("Maquis Chez Awa"));
        QJsonObject o = order("a", "EN_ATTENTE");
        o.insert("lignes", QJsonArray{QJsonObject{{"nomProduit", "Alloco"}}});
        answer({o});
        read(kds);
        QByteArray printed;
        QString job;
        KdsModel::setImprimante([&](QByteArray pdf, QString nom) -> QCoro::Task<bool> {
            printed = pdf;
            job = nom;
            co_return true;
        });
        // Built off the UI thread, as every document.
        QList<QThread *> builtOn;
        QMutex lock;
        setPdfBuildWatcher([&](const QString &) {
            const QMutexLocker locked(&lock);
            builtOn.append(QThread::currentThread());
        });
        kds.imprimer(QStringLiteral("a"));
        QTRY_VERIFY(!printed.isEmpty());
        setPdfBuildWatcher({});
        QCOMPARE(builtOn.size(), 1);
        QVERIFY(builtOn.first() != QCoreApplication::instance()->thread());
        QCOMPARE(job, QStringLiteral("Ticket cuisine CMD-a"));
        QVERIFY(pdfText(printed).contains("1 x Alloco"));

        QSignalSpy failures(&kds, &KdsModel::echec);
        KdsModel::setImprimante([](QByteArray, QString) -> QCoro::Task<bool> {
            throw std::runtime_error("Aucune imprimante");
            co_return false;
        });
        kds.imprimer(QStringLiteral("a"));
        QTRY_COMPARE(failures.count(), 1);
        QCOMPARE(failures.first().first().toString(),
                 QStringLiteral("Impression impossible : Aucune imprimante"));
    }
};

QTEST_MAIN(KdsTest)
#include "tst_kds.moc"
