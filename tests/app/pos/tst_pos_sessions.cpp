// The registry of open register sessions: several orders per register, what
// is kept on the device and what comes back, the cart's arithmetic, the
// floating bubble's place, and the waiter PIN never outliving a restart.
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <limits>

#include "await.h"
#include "core/storage/preferences.h"
#include "fake_preferences.h"
#include "features/pos/data/pos_sessions.h"
#include "features/pos/data/pos_vente.h"

namespace {
const QDateTime kCreated(QDate(2026, 7, 14), QTime(9, 0));

Caisse caisse(const QString &id, const QString &nom = QStringLiteral("Bar")) {
    return {id, nom, kCreated};
}

Produit produit(const QString &id, double prix, std::optional<int> stock = std::nullopt) {
    return {id, QStringLiteral("Produit ") + id, CategorieProduit::boisson, prix, stock, {}};
}

QJsonObject jsonOf(const QString &text) {
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString caisseJson(const QString &id) {
    return QStringLiteral(R"({"id":"%1","nom":"Bar %1","createdAt":"2026-07-14T09:00:00.000"})").arg(id);
}

QString ligneJson(const QString &id, qint64 quantite) {
    return QStringLiteral(R"({"produit":{"id":"%1","nom":"P%1","categorie":"boisson","prix":1000},"quantite":%2})")
        .arg(id)
        .arg(quantite);
}
} // namespace

class PosSessionsTest : public QObject {
    Q_OBJECT
    FakePreferences *prefs = nullptr;

    QString physical(const QString &key) { return Preferences::instance().storageKey(key); }
    QStringList rows() { return prefs->records(physical(PosSessions::kSessionsKey)); }

    // A registry as a fresh start of the app finds it.
    std::unique_ptr<PosSessions> restart() {
        auto registry = std::make_unique<PosSessions>(nullptr);
        await(registry->load());
        return registry;
    }

    void saved(PosSessions &registry) {
        QTRY_VERIFY_WITH_TIMEOUT(!registry.savePending(), 2000);
        QTest::qWait(20);
    }

  private slots:
    void init() {
        prefs = FakePreferences::install();
        Preferences::instance().setAccount(QStringLiteral("compte-1"));
        await(PosSessions::instance()->fermerTout());
    }

    // What a register's orders add up to, discount included.
    void cartArithmetic_data() {
        QTest::addColumn<QList<double>>("prix");
        QTest::addColumn<QList<int>>("quantites");
        QTest::addColumn<QString>("remise");
        QTest::addColumn<double>("brut");
        QTest::addColumn<double>("montant");
        QTest::addColumn<double>("net");
        const QList<double> two{2500, 1000};
        const QList<int> q{2, 3};
        QTest::newRow("no discount") << two << q << "" << 8000.0 << 0.0 << 8000.0;
        QTest::newRow("10 %") << two << q << R"({"estPourcentage":true,"valeur":10,"motif":"fidelite"})" << 8000.0 << 800.0 << 7200.0;
        QTest::newRow("fixed 1 500") << two << q << R"({"estPourcentage":false,"valeur":1500,"motif":"promotion"})" << 8000.0 << 1500.0 << 6500.0;
        QTest::newRow("fixed above the total") << two << q << R"({"estPourcentage":false,"valeur":20000,"motif":"offert"})" << 8000.0 << 8000.0 << 0.0;
        QTest::newRow("150 % stops at the total") << two << q << R"({"estPourcentage":true,"valeur":150,"motif":"autre"})" << 8000.0 << 8000.0 << 0.0;
        // 15 % of 1 250 is 187.5: a half goes up, to whole FCFA.
        QTest::newRow("percent rounded up from a half") << QList<double>{1250} << QList<int>{1} << R"({"estPourcentage":true,"valeur":15,"motif":"autre"})" << 1250.0 << 188.0 << 1062.0;
        // 7 % of 1 030 is 72.1: rounded down to 72.
        QTest::newRow("percent rounded down") << QList<double>{515} << QList<int>{2} << R"({"estPourcentage":true,"valeur":7,"motif":"autre"})" << 1030.0 << 72.0 << 958.0;
        QTest::newRow("empty order with a discount") << QList<double>{} << QList<int>{} << R"({"estPourcentage":false,"valeur":500,"motif":"autre"})" << 0.0 << 0.0 << 0.0;
    }
    void cartArithmetic() {
        QFETCH(QList<double>, prix);
        QFETCH(QList<int>, quantites);
        QFETCH(QString, remise);
        PosTicket ticket;
        for (int i = 0; i < prix.size(); ++i)
            for (int n = 0; n < quantites.at(i); ++n)
                ticket.ajouter(produit(QString::number(i), prix.at(i)));
        if (!remise.isEmpty())
            ticket.remise = Remise::fromJson(jsonOf(remise));
        QFETCH(double, brut);
        QFETCH(double, montant);
        QFETCH(double, net);
        QCOMPARE(ticket.totalBrut(), brut);
        QCOMPARE(ticket.montantRemise(), montant);
        QCOMPARE(ticket.totalNet(), net);
        // The session's total is its orders' net totals.
        PosSession session(caisse("c"), std::nullopt, 0, {ticket, PosTicket(QStringLiteral("vide"))});
        QCOMPARE(session.total(), net);
    }

    // Lines of one order: one per product, quantities up and down.
    void linesOfAnOrder() {
        PosTicket ticket;
        const Produit biere = produit("b", 1000, 12);
        ticket.ajouter(biere);
        ticket.ajouter(produit("c", 500));
        ticket.ajouter(Produit{"b", "Bière renommée", CategorieProduit::boisson, 9999, 1, {}});
        QCOMPARE(ticket.lignes.size(), 2);
        QCOMPARE(ticket.quantiteDe("b"), 2);
        // The line keeps the product as it was first added.
        QCOMPARE(ticket.ligne("b")->produit.prix, 1000.0);
        QVERIFY(!ticket.changerQuantite("absent", 1));
        QVERIFY(ticket.changerQuantite("b", -2));
        QCOMPARE(ticket.lignes.size(), 1);
        QCOMPARE(ticket.nbArticles(), 1);
        ticket.remise = Remise{true, 10, MotifRemise::fidelite, {}};
        ticket.clientNom = QStringLiteral("Awa");
        ticket.reservationId = QStringLiteral("r1");
        ticket.viderPanier();
        QVERIFY(!ticket.aDesLignes());
        QVERIFY(!ticket.remise);
        QCOMPARE(*ticket.clientNom, QStringLiteral("Awa"));
        QCOMPARE(*ticket.reservationId, QStringLiteral("r1"));
        // Runtime ids are unique and never saved.
        QVERIFY(PosTicket().uid() != PosTicket().uid());
        QVERIFY(!QJsonDocument(ticket.toJson()).toJson().contains("uid"));
    }

    // The orders bar's operations, through the screen's model.
    void ordersOfOneRegister() {
        PosVenteModel vente;
        vente.setCaisse(caisse("c1").toJson().toVariantMap());
        vente.ouvrir();
        vente.setProduits({produit("a", 1000), produit("b", 2500), produit("z", 300, 0)});
        QCOMPARE(vente.tickets().size(), 1);
        QCOMPARE(vente.tickets().at(0).toMap().value("label"), QVariant("Commande 1"));

        vente.addProduit("a");
        vente.addProduit("a");
        vente.addProduit("z"); // out of stock: refused
        QCOMPARE(vente.nbArticles(), 2);
        vente.produits()->setSearch("  pro ");
        vente.produits()->setCategorie(int(CategorieProduit::boisson));
        vente.addTicket();
        QCOMPARE(vente.idx(), 1);
        QCOMPARE(vente.tickets().at(1).toMap().value("label"), QVariant("Commande 2"));
        QVERIFY(!vente.produits()->filtreActif());
        QCOMPARE(vente.nbArticles(), 0);
        vente.addProduit("b");
        vente.addTicket();
        QVERIFY(vente.renameTicket(2, "  Table 5 "));
        QVERIFY(!vente.renameTicket(2, "   "));
        QCOMPARE(vente.tickets().at(2).toMap().value("label"), QVariant("Table 5"));

        // Each order keeps its own lines, customer and discount.
        vente.setClient(QString(), QStringLiteral("0707"));
        QCOMPARE(vente.clientNom(), QVariant(QString()));
        vente.switchTicket(0);
        QCOMPARE(vente.nbArticles(), 2);
        QVERIFY(vente.clientNom().isNull());
        QVERIFY(vente.setRemise({{"estPourcentage", true}, {"valeur", 10}, {"motif", "fidelite"}}));
        QVERIFY(!vente.setRemise({{"valeur", "dix"}}));
        QCOMPARE(vente.montantRemise(), 200.0);

        // Closing the selected second of three selects the one that followed.
        vente.switchTicket(1);
        vente.closeTicket(1);
        QCOMPARE(vente.tickets().size(), 2);
        QCOMPARE(vente.idx(), 1);
        QCOMPARE(vente.tickets().at(1).toMap().value("label"), QVariant("Table 5"));
        // Closing the last of two selects the new last; closing all leaves "Commande 1".
        vente.closeTicket(1);
        QCOMPARE(vente.idx(), 0);
        vente.closeTicket(0);
        QCOMPARE(vente.tickets().size(), 1);
        QCOMPARE(vente.tickets().at(0).toMap().value("label"), QVariant("Commande 1"));
        QCOMPARE(vente.nbArticles(), 0);
        vente.fermer();
        QVERIFY(!PosSessions::instance()->session("c1"));
    }

    // The catalogue read again (after each sale) keeps the cards of the
    // products shown when they are the same ones in the same order, and
    // names the rows that changed; any other change lays the grid out anew.
    void aCatalogueReadAgainKeepsTheCards_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<Produit>>("again");
        QTest::addColumn<int>("resets");
        QTest::addColumn<QList<int>>("changedRows");
        QTest::addColumn<QStringList>("shown");
        const QList<Produit> sold{produit("a", 1000, 9), produit("b", 500, 3), produit("c", 300)};
        QTest::newRow("a stock lowered") << "" << sold << 0 << QList<int>{0, 1} << QStringList{"a", "b", "c"};
        QTest::newRow("unchanged") << ""
                                   << QList<Produit>{produit("a", 1000, 10), produit("b", 500, 4),
                                                     produit("c", 300)}
                                   << 0 << QList<int>{} << QStringList{"a", "b", "c"};
        QTest::newRow("a hidden product changed")
            << "produit c" << sold << 0 << QList<int>{} << QStringList{"c"};
        QTest::newRow("a product added") << ""
                                         << QList<Produit>{produit("a", 1000, 10), produit("d", 200),
                                                           produit("b", 500, 4), produit("c", 300)}
                                         << 1 << QList<int>{} << QStringList{"a", "d", "b", "c"};
        QTest::newRow("a product gone") << "" << QList<Produit>{produit("a", 1000, 10), produit("c", 300)}
                                        << 1 << QList<int>{} << QStringList{"a", "c"};
        QTest::newRow("the order changed")
            << "" << QList<Produit>{produit("b", 500, 4), produit("a", 1000, 10), produit("c", 300)} << 1
            << QList<int>{} << QStringList{"b", "a", "c"};
    }

    void aCatalogueReadAgainKeepsTheCards() {
        QFETCH(QString, search);
        QFETCH(QList<Produit>, again);
        QFETCH(int, resets);
        QFETCH(QList<int>, changedRows);
        QFETCH(QStringList, shown);
        PosProduitsModel model;
        model.setProduits({produit("a", 1000, 10), produit("b", 500, 4), produit("c", 300)});
        model.setSearch(search);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setProduits(again);
        QCOMPARE(reset.size(), resets);
        QList<int> rows;
        for (const QList<QVariant> &signal : std::as_const(changed))
            for (int row = signal.at(0).toModelIndex().row(); row <= signal.at(1).toModelIndex().row(); ++row)
                rows.append(row);
        QCOMPARE(rows, changedRows);
        QStringList ids;
        for (int row = 0; row < model.rowCount(); ++row)
            ids.append(model.data(model.index(row), PosProduitsModel::IdRole).toString());
        QCOMPARE(ids, shown);
        // Each row reads its product as read last.
        for (int row = 0; row < model.rowCount(); ++row) {
            const Produit *p = model.produit(ids.at(row));
            QVERIFY(p);
            QCOMPARE(model.data(model.index(row), PosProduitsModel::StockRole),
                     p->stock ? QVariant(*p->stock) : QVariant());
        }
    }

    // Selling past the stock is allowed, and each line says so before the
    // checkout, from the stock the catalogue read last.
    void linesSayWhenTheyPassTheStock() {
        PosVenteModel vente;
        vente.setCaisse(caisse("c7").toJson().toVariantMap());
        vente.ouvrir();
        vente.setProduits({produit("a", 1000, 2), produit("b", 500)});
        for (int i = 0; i < 3; ++i)
            vente.addProduit("a");
        vente.addProduit("b");
        const auto alertes = [&vente] {
            QStringList out;
            for (const QVariant &ligne : vente.lignes())
                out << ligne.toMap().value("alerteStock").toString();
            return out;
        };
        QCOMPARE(alertes(), (QStringList{"Stock : 2 seulement", ""}));
        QCOMPARE(vente.nbArticles(), 4); // nothing refused
        vente.setProduits({produit("a", 1000, 0), produit("b", 500)});
        QCOMPARE(alertes(), (QStringList{"Rupture de stock", ""}));
        vente.setProduits({produit("a", 1000, 3), produit("b", 500)});
        QCOMPARE(alertes(), (QStringList{"", ""}));
        vente.updateQte("a", 1);
        QCOMPARE(alertes(), (QStringList{"Stock : 3 seulement", ""}));
        vente.fermer();
    }

    // A checkout holds an order by its uid: the commit that stores its sale
    // empties that order, found even when another one is selected meanwhile,
    // and the screen shows it emptied.
    void saleEmptiesTheOrderItWasFor() {
        PosVenteModel vente;
        vente.setCaisse(caisse("c2").toJson().toVariantMap());
        vente.ouvrir();
        vente.setProduits({produit("a", 1000)});
        vente.addProduit("a");
        vente.setClient("Awa", "");
        vente.setReservation("r9", "R-9 — Awa");
        vente.setRemise({{"estPourcentage", false}, {"valeur", 100}, {"motif", "autre"}});
        const double sold = vente.selectedUid();
        const QList<LignePanier> lignes = PosSessions::instance()->session("c2")->selection().lignes;
        vente.addTicket();
        vente.addProduit("a");
        QSignalSpy shown(&vente, &PosVenteModel::changed);
        VenteDeCommande gone{"c2", 123456789, lignes, QStringLiteral("compte-1")};
        VenteDeCommande commande{"c2", quint64(sold), lignes, QStringLiteral("compte-1")};
        DeviceRecordList::Batch lot(QStringLiteral("compte-1"));
        PosSessions::instance()->preparerVente(gone, lot);
        QVERIFY(!gone.trouvee && lot.isEmpty());
        PosSessions::instance()->preparerVente(commande, lot);
        QVERIFY(commande.trouvee);
        QVERIFY(await(lot.commit()));
        PosSessions::instance()->venteEnregistree(commande);
        QVERIFY(!shown.isEmpty());
        // Stored with the sale: the register's record without the sold lines.
        QCOMPARE(rows().size(), 1);
        QCOMPARE(PosSession::fromJson(jsonOf(rows().first())).tickets.at(0).nbArticles(), 0);
        QCOMPARE(vente.nbArticles(), 1); // the selected order is untouched
        vente.switchTicket(0);
        QCOMPARE(vente.nbArticles(), 0);
        QVERIFY(vente.remise().isNull());
        QCOMPARE(vente.clientNom(), QVariant("Awa"));
        QVERIFY(vente.clientTel().isNull());
        QCOMPARE(vente.reservationLabel(), QVariant("R-9 — Awa"));
        vente.fermer();
    }

    // Sessions with a line are kept, one record per register, and come
    // back with every order, empty ones included, and the selected one.
    void saveAndRestore() {
        PosSessions registry(nullptr);
        PosSession *bar = registry.ouvrir(caisse("bar"), std::nullopt);
        bar->tickets.append(PosTicket(QStringLiteral("Table 5")));
        bar->tickets.append(PosTicket(QStringLiteral("Commande 3")));
        bar->tickets[1].ajouter(produit("p", 1500));
        bar->tickets[1].remise = Remise{false, 500, MotifRemise::offert, {}};
        bar->tickets[1].clientTel = QStringLiteral("0102");
        bar->idx = 2;
        registry.ouvrir(caisse("terrasse"), std::nullopt); // opened, nothing added
        registry.changed();
        QVERIFY(registry.savePending());
        saved(registry);
        QCOMPARE(rows().size(), 1);
        QVERIFY(!prefs->stored().contains(physical(PosSessions::kSessionsKey)));

        registry.fermer("terrasse");
        registry.fermer("bar");
        QVERIFY(!registry.session("terrasse"));
        QVERIFY(registry.session("bar"));
        // A burst of changes is written once.
        const int writes = prefs->calls().filter("putRecord").size();
        for (int i = 0; i < 5; ++i) {
            registry.session("bar")->tickets[0].ajouter(produit("q", 200));
            registry.changed();
        }
        saved(registry);
        QCOMPARE(prefs->calls().filter("putRecord").size(), writes + 1);

        const auto again = restart();
        PosSession *back = again->session("bar");
        QVERIFY(back);
        QVERIFY(!again->session("terrasse"));
        QCOMPARE(back->tickets.size(), 3);
        QCOMPARE(back->idx, 2);
        QCOMPARE(back->tickets.at(0).label, QStringLiteral("Commande 1"));
        QCOMPARE(back->tickets.at(0).quantiteDe("q"), 5);
        QCOMPARE(back->tickets.at(1).label, QStringLiteral("Table 5"));
        QCOMPARE(back->tickets.at(1).totalNet(), 1000.0);
        QCOMPARE(*back->tickets.at(1).clientTel, QStringLiteral("0102"));
        QVERIFY(!back->tickets.at(1).clientNom);
        QVERIFY(!back->tickets.at(2).aDesLignes());
        QCOMPARE(again->bulle().size(), 1);

        // Emptied and closed: the register is forgotten, on the device too.
        back->tickets[0].viderPanier();
        back->tickets[1].viderPanier();
        again->ouvrir(back->caisse, std::nullopt);
        again->fermer("bar");
        QVERIFY(!again->session("bar"));
        QCOMPARE(rows().size(), 0);
    }

    // A register opened on screen before the device's store has been read:
    // its stored orders come back beside the ones made meanwhile, on
    // screen and in the store, whatever the screen held.
    void aRegisterOpenedBeforeTheStoreWasReadKeepsItsStoredOrders_data() {
        QTest::addColumn<bool>("lineMeanwhile"); // a line added on screen before the store answered
        QTest::newRow("nothing added meanwhile") << false;
        QTest::newRow("a line added meanwhile") << true;
    }
    void aRegisterOpenedBeforeTheStoreWasReadKeepsItsStoredOrders() {
        QFETCH(bool, lineMeanwhile);
        {
            PosSessions earlier(nullptr);
            PosSession *bar = earlier.ouvrir(caisse("bar"), std::nullopt);
            bar->selection().ajouter(produit("p", 1500));
            bar->tickets.append(PosTicket(QStringLiteral("Table 5")));
            bar->tickets[1].ajouter(produit("q", 500));
            earlier.fermer("bar");
            QCOMPARE(rows().size(), 1);
        }
        PosSessions registry(nullptr);
        prefs->hold(true); // the store answers late
        auto loading = registry.load();
        QTRY_VERIFY(prefs->heldCount() > 0);
        PosSession *shown = registry.ouvrir(caisse("bar"), std::nullopt);
        if (lineMeanwhile)
            shown->selection().ajouter(produit("r", 200));
        prefs->hold(false);
        prefs->releaseHeld();
        await(std::move(loading));

        PosSession *bar = registry.session("bar");
        QVERIFY(bar);
        QCOMPARE(bar->tickets.size(), lineMeanwhile ? 3 : 2);
        QCOMPARE(bar->tickets.at(0).quantiteDe("p"), 1);
        QCOMPARE(bar->tickets.at(1).label, QStringLiteral("Table 5"));
        QCOMPARE(bar->tickets.at(1).quantiteDe("q"), 1);
        if (lineMeanwhile) {
            // The order made meanwhile keeps the selection, under a label of its own.
            QCOMPARE(bar->selection().quantiteDe("r"), 1);
            QCOMPARE(bar->selection().label, QStringLiteral("Commande 3"));
        }
        // What the next save writes holds every order.
        registry.changed();
        saved(registry);
        const auto again = restart();
        QCOMPARE(again->session("bar")->tickets.size(), lineMeanwhile ? 3 : 2);
        QCOMPARE(again->session("bar")->tickets.at(1).quantiteDe("q"), 1);
    }

    // The registry's order survives a register that empties and fills again.
    void storedOrderFollowsTheRegistry() {
        PosSessions registry(nullptr);
        for (const char *id : {"a", "b"}) {
            registry.ouvrir(caisse(id), std::nullopt)->selection().ajouter(produit("p", 100));
            registry.fermer(id);
        }
        QCOMPARE(rows().size(), 2);
        registry.session("a")->selection().viderPanier();
        registry.changed();
        saved(registry);
        registry.session("a")->selection().ajouter(produit("p", 100));
        registry.changed();
        saved(registry);
        QCOMPARE(jsonOf(rows().at(0))["caisse"].toObject()["id"].toString(), QStringLiteral("a"));
        QCOMPARE(restart()->sessions().first()->caisse.id, QStringLiteral("a"));
    }

    // An older version's single text, read once and moved to records.
    void restoreFromAnOlderText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QList<int>>("orders");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QString>("firstLabel");
        const QString two = QStringLiteral(R"({"caisse":%1,"tickets":[{"label":"A","lignes":[%2]},{"lignes":[]}],"idx":7})")
                                .arg(caisseJson("c"), ligneJson("p", 2));
        QTest::newRow("idx past the orders, missing label") << "[" + two + "]" << QStringList{"c"} << QList<int>{2} << QList<int>{1} << "A";
        QTest::newRow("no orders") << QStringLiteral(R"([{"caisse":%1,"tickets":[],"idx":3}])").arg(caisseJson("c"))
                                   << QStringList{"c"} << QList<int>{1} << QList<int>{0} << "Commande 1";
        QTest::newRow("the later entry of a register wins")
            << QStringLiteral(R"([{"caisse":%1,"tickets":[{"label":"old","lignes":[%2]}]},{"caisse":%1,"tickets":[{"label":"new","lignes":[%2]}]}])")
                   .arg(caisseJson("c"), ligneJson("p", 1))
            << QStringList{"c"} << QList<int>{1} << QList<int>{0} << "new";
        QTest::newRow("an unreadable entry is skipped")
            << QStringLiteral(R"([{"caisse":{"id":"x"}},{"caisse":%1,"tickets":[{"label":"L","lignes":[%2]}]},{"caisse":%3,"tickets":[{"lignes":[{"produit":{"id":"p"},"quantite":1}]}]}])")
                   .arg(caisseJson("c"), ligneJson("p", 1), caisseJson("d"))
            << QStringList{"c"} << QList<int>{1} << QList<int>{0} << "L";
        // Figures no register holds: that register's entry is left out, like
        // any unreadable one, and no cast of them is ever made.
        QTest::newRow("an order index or a quantity past its bounds")
            << QStringLiteral(
                   R"([{"caisse":%1,"tickets":[{"lignes":[%2]}],"idx":1e10},)"
                   R"({"caisse":%3,"tickets":[{"lignes":[%4]}]},{"caisse":%5,"tickets":[{"label":"L","lignes":[%2]}],"idx":0}])")
                   .arg(caisseJson("x"), ligneJson("p", 1), caisseJson("y"),
                        ligneJson("p", Q_INT64_C(10000000000)), caisseJson("c"))
            << QStringList{"c"} << QList<int>{1} << QList<int>{0} << "L";
        QTest::newRow("not an array") << R"({"default":{"caissier":"Awa"}})" << QStringList{} << QList<int>{} << QList<int>{} << "";
    }
    void restoreFromAnOlderText() {
        QFETCH(QString, text);
        QFETCH(QStringList, ids);
        QFETCH(QList<int>, orders);
        QFETCH(QList<int>, selected);
        prefs->seed(physical(PosSessions::kSessionsKey), text);
        const auto registry = restart();
        QStringList restored;
        for (PosSession *s : registry->sessions())
            restored.append(s->caisse.id);
        QCOMPARE(restored, ids);
        for (int i = 0; i < ids.size(); ++i) {
            QCOMPARE(registry->sessions().at(i)->tickets.size(), orders.at(i));
            QCOMPARE(registry->sessions().at(i)->idx, selected.at(i));
        }
        if (!ids.isEmpty()) {
            QFETCH(QString, firstLabel);
            QCOMPARE(registry->sessions().first()->tickets.first().label, firstLabel);
            if (registry->sessions().first()->tickets.size() > 1)
                QCOMPARE(registry->sessions().first()->tickets.at(1).label, QStringLiteral("Commande"));
        }
        // Moved: the text is gone, the records hold what was read, and the
        // next start reads the same from them.
        QVERIFY(!prefs->stored().contains(physical(PosSessions::kSessionsKey)));
        QCOMPARE(rows().size(), ids.size());
        QCOMPARE(restart()->openCount(), ids.size());
    }

    // A waiter restored from storage has no PIN: the register reopens
    // without the PIN's authority, and a clear PIN written by an older
    // version is gone from the device after the first read.
    void restoredWaiterNeverBypassesThePin() {
        prefs->seed(physical(PosSessions::kSessionsKey),
                    QStringLiteral(R"([{"caisse":%1,"serveur":{"id":"s1","nom":"Awa","pin":"2580"},"tickets":[{"label":"A","lignes":[%2]}]}])")
                        .arg(caisseJson("c"), ligneJson("p", 1)));
        const auto registry = restart();
        PosSession *s = registry->session("c");
        QVERIFY(s && s->serveur);
        QCOMPARE(s->serveur->nom, QStringLiteral("Awa"));
        QVERIFY(!s->serveurVerifie);
        QVERIFY(!s->serveur->verifierPin(QStringLiteral("2580")));
        QVERIFY(!s->serveur->verifierPin(QString()));
        QVERIFY(registry->bulleQml().first().toMap().value("serveur").isNull());
        for (const QVariant &value : prefs->stored())
            QVERIFY(!value.toString().contains("2580"));
        QCOMPARE(rows().size(), 1);
        QVERIFY(!rows().first().contains("2580"));
        QVERIFY(!rows().first().contains("pin"));
        QCOMPARE(jsonOf(rows().first())["serveur"].toObject()["nom"].toString(), QStringLiteral("Awa"));

        // A record of this version carrying a "pin" is rewritten without it.
        prefs->seedRecord(physical(PosSessions::kSessionsKey), "d",
                          QStringLiteral(R"({"caisse":%1,"serveur":{"id":"s2","nom":"Koffi","pin":"1111"},"tickets":[{"label":"B","lignes":[%2]}]})")
                              .arg(caisseJson("d"), ligneJson("p", 1)));
        QVERIFY(!restart()->session("d")->serveurVerifie);
        QVERIFY(!rows().join("").contains("1111"));

        // The screen opened from the bubble shows the waiter but unlocks nothing.
        await(PosSessions::instance()->load());
        PosVenteModel vente;
        vente.setCaisse(jsonOf(caisseJson("c")).toVariantMap());
        vente.ouvrir();
        QVERIFY(PosSessions::instance()->session("c"));
        QCOMPARE(vente.serveurNom(), QStringLiteral("Awa"));
        QVERIFY(vente.serveurDeverrouille().isNull());
        vente.fermer();
        // The waiter who has just entered the PIN does.
        PosVenteModel avecPin;
        avecPin.setCaisse(jsonOf(caisseJson("c")).toVariantMap());
        avecPin.setServeur(QVariantMap{{"id", "s1"}, {"nom", "Awa"}});
        avecPin.ouvrir();
        QCOMPARE(avecPin.serveurDeverrouille().toMap().value("nom"), QVariant("Awa"));
        avecPin.fermer();
        // Opening again without a waiter keeps the one the session had.
        PosSessions registry2(nullptr);
        registry2.ouvrir(caisse("e"), Serveur{"s3", "Ali", {}, {}, false, false});
        QCOMPARE(registry2.ouvrir(caisse("e"), std::nullopt)->serveur->nom, QStringLiteral("Ali"));
    }

    // The bubble lists registers with lines whose screen is closed and not hidden.
    void bubbleShowsClosedRegistersWithLines() {
        PosSessions registry(nullptr);
        registry.setConnecte(true);
        for (const char *id : {"a", "b", "c"})
            registry.ouvrir(caisse(id, QString::fromLatin1(id).toUpper()), std::nullopt);
        registry.session("a")->selection().ajouter(produit("p", 1500));
        registry.session("a")->tickets.append(PosTicket(QStringLiteral("Commande 2")));
        registry.session("a")->tickets[1].ajouter(produit("p", 1000));
        registry.session("b")->selection().ajouter(produit("p", 1234567.5));
        for (const char *id : {"a", "b", "c"})
            registry.fermer(id);
        QCOMPARE(registry.bulle().size(), 2);
        QCOMPARE(registry.bulleCommandes(), 3);
        QCOMPARE(registry.bulleTotal(), QStringLiteral("1 237 068 F"));
        QCOMPARE(registry.bulleQml().at(0).toMap().value("resume"), QVariant("2 commandes · 2 500 F"));
        QCOMPARE(registry.bulleQml().at(1).toMap().value("resume"), QVariant("1 commande · 1 234 568 F"));

        registry.masquer({"a", "b"});
        QVERIFY(registry.bulle().isEmpty());
        registry.ouvrir(caisse("a"), std::nullopt);
        registry.fermer("a");
        QCOMPARE(registry.bulle().size(), 1);
        QCOMPARE(restart()->bulle().size(), 2); // hidden registers show again after a restart

        registry.abandonner({"a", "b"});
        QCOMPARE(registry.openCount(), 0);
        saved(registry);
        QCOMPARE(rows().size(), 0);
    }

    void formatsAmounts_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("half up") << 1234567.5 << "1 234 568 F";
        QTest::newRow("three digits") << 999.0 << "999 F";
        QTest::newRow("zero") << 0.0 << "0 F";
        QTest::newRow("thousand") << 1000.0 << "1 000 F";
        QTest::newRow("negative half away from zero") << -2.5 << "-3 F";
        QTest::newRow("small negative is no minus zero") << -0.4 << "0 F";
        // No figure may overflow on its way to the screen, nor show garbage.
        QTest::newRow("past 64 bits") << 1e20 << "100 000 000 000 000 000 000 F";
        QTest::newRow("the lowest 64-bit figure") << -9223372036854775808.0 << "-9 223 372 036 854 775 808 F";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "0 F";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "0 F";
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << "0 F";
    }
    void formatsAmounts() {
        QFETCH(double, amount);
        QTEST(formatFcfa(amount), "text");
    }

    // Where the bubble stands: kept as fractions of its ranges, so it
    // stays inside whatever window it is drawn in, off the app bar, the side
    // bar and the bottom bar.
    void bubblePositionKeptAndClamped() {
        PosSessions registry(nullptr);
        const BulleGeometrie large{{1280, 800}, 0, 0};
        QCOMPARE(registry.placeBulle(1280, 800, 0, 0),
                 QPointF(232, 800 - 134));              // bottom left, beside the side bar
        registry.poserBulle(1210, 64, 1280, 800, 0, 0); // top right, under the app bar
        QCOMPARE(*registry.position(), QPointF(1, 0));
        QCOMPARE(prefs->stored(physical(PosSessions::kPositionKey)).toStringList(),
                 (QStringList{"1.0000", "0.0000"}));
        const auto again = restart();
        QCOMPARE(again->placeBulle(400, 800, 0, 0), QPointF(330, 64));
        QCOMPARE(again->placeBulle(300, 200, 24, 10), QPointF(230, 88));

        // Dragged past the edges: kept inside.
        QCOMPARE(large.borner({-50, 2000}), QPointF(232, 666));
        QCOMPARE(large.borner({5000, -3}), QPointF(1210, 64));
        // A window too small for the ranges: their lower ends, and a drop there stores (0, 1).
        const BulleGeometrie tiny{{60, 100}, 0, 0};
        QCOMPARE(tiny.place(QPointF(0.7, 0.2)), QPointF(8, 64));
        QCOMPARE(tiny.fractionsDe({8, 8}), QPointF(0, 1));
        registry.poserBulle(640, 300, 1280, 800, 0, 0);
        const QPointF middle = registry.placeBulle(1280, 800, 0, 0);
        QVERIFY(qAbs(middle.x() - 640) < 0.1 && qAbs(middle.y() - 300) < 0.1);

        // The close target: within 60 px of its centre.
        const QPointF target = large.cible();
        QVERIFY(large.surCible(target - QPointF(31, 31) + QPointF(0, 59)));
        QVERIFY(!large.surCible(target - QPointF(31, 31) + QPointF(60, 0)));
    }

    // Wherever it is put, the bubble stays off the app's bars, and on a
    // narrow window it docks to the nearer side edge.
    void bubbleKeepsOffTheBars_data() {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<QPointF>("fractions");
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("wide, bottom left") << QSizeF(1280, 800) << QPointF(0, 1) << QPointF(232, 666);
        QTest::newRow("wide, middle stays") << QSizeF(1280, 800) << QPointF(0.5, 0.5) << QPointF(721, 365);
        QTest::newRow("narrow, bottom left") << QSizeF(400, 800) << QPointF(0, 1) << QPointF(8, 602);
        QTest::newRow("narrow, left of middle docks left")
            << QSizeF(400, 800) << QPointF(0.4, 0.5) << QPointF(8, 333);
        QTest::newRow("narrow, right of middle docks right")
            << QSizeF(400, 800) << QPointF(0.6, 0) << QPointF(330, 64);
        QTest::newRow("just below wide") << QSizeF(899, 800) << QPointF(1, 1) << QPointF(829, 602);
    }

    void bubbleKeepsOffTheBars() {
        QFETCH(QSizeF, window);
        QFETCH(QPointF, fractions);
        QFETCH(QPointF, expected);
        const BulleGeometrie geometrie{window, 0, 0};
        const QPointF at = geometrie.place(fractions);
        QCOMPARE(at, expected);
        const QRectF bulle(at, QSizeF(62, 80));
        // The app bar, the side bar (wide) and the bottom bar (narrow).
        QVERIFY(bulle.top() >= BulleGeometrie::kBarreHaut);
        if (window.width() >= BulleGeometrie::kFenetreLarge)
            QVERIFY(bulle.left() >= BulleGeometrie::kBarreCote);
        else
            QVERIFY(bulle.bottom() <= window.height() - BulleGeometrie::kBarreBas);
        // Narrow: the pages leave the bubble its side, whole, and only that side.
        const double gauche = geometrie.gouttiere(fractions, false);
        const double droite = geometrie.gouttiere(fractions, true);
        if (window.width() >= BulleGeometrie::kFenetreLarge) {
            QCOMPARE(gauche + droite, 0.0);
        } else {
            QVERIFY((gauche == 0) != (droite == 0));
            QVERIFY(gauche > 0 ? bulle.right() + 8 <= gauche : bulle.left() - 8 >= window.width() - droite);
        }
        // The close target too stays above the bottom bar.
        QVERIFY(geometrie.cible().y() + 32 <= window.height() - geometrie.reserveBas());
    }

    void storedPositionTexts_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QPointF>("position");
        QTest::newRow("two texts") << QVariant(QStringList{"0.25", "0.5"}) << true << QPointF(0.25, 0.5);
        QTest::newRow("x unreadable") << QVariant(QStringList{"abc", "0.5"}) << true << QPointF(0, 0.5);
        QTest::newRow("y unreadable") << QVariant(QStringList{"0.5", ""}) << true << QPointF(0.5, 1);
        QTest::newRow("three texts") << QVariant(QStringList{"0", "1", "2"}) << false << QPointF();
        QTest::newRow("a text") << QVariant(QStringLiteral("0.5")) << false << QPointF();
    }
    void storedPositionTexts() {
        QFETCH(QVariant, stored);
        QFETCH(bool, kept);
        prefs->seed(physical(PosSessions::kPositionKey), stored);
        const auto registry = restart();
        QCOMPARE(registry->position().has_value(), kept);
        if (kept)
            QTEST(*registry->position(), "position");
    }

    // Sign-out or an expired session: the registers close and the bubble
    // goes off, but the orders stay stored, the last change included.
    void closingKeepsTheStoredOrders() {
        PosSessions *registry = PosSessions::instance();
        registry->setConnecte(true);
        registry->ouvrir(caisse("v"), std::nullopt)->selection().ajouter(produit("p", 100));
        registry->fermer("v");
        registry->deplacer(0.5, 0.5);
        registry->session("v")->selection().ajouter(produit("p", 100));
        registry->changed(); // not written yet when the session ends
        await(registry->fermerTout());
        QVERIFY(!registry->connecte());
        QCOMPARE(registry->openCount(), 0);
        QVERIFY(registry->bulle().isEmpty());
        QCOMPARE(*registry->position(), QPointF(0.5, 0.5));
        QTest::qWait(450);
        QCOMPARE(rows().size(), 1);
        QCOMPARE(restart()->session("v")->selection().quantiteDe("p"), 2);
    }

    // Each account has its own registers: a change made just before the
    // account changes is written to the account it was made under, another
    // account starts with none, and the first finds its orders again.
    void ordersFollowTheirAccount() {
        Preferences &accounts = Preferences::instance();
        PosSessions *registry = PosSessions::instance();
        registry->ouvrir(caisse("bar"), std::nullopt)->selection().ajouter(produit("p", 100));
        registry->changed();
        const QString awa = physical(PosSessions::kSessionsKey);

        accounts.setAccount(QString()); // signed out
        QCOMPARE(registry->openCount(), 0);
        await(registry->load());
        QCOMPARE(registry->openCount(), 0);
        QTest::qWait(450);
        QCOMPARE(prefs->records(awa).size(), 1);
        QVERIFY(prefs->records(PosSessions::kSessionsKey).isEmpty());

        accounts.setAccount(QStringLiteral("compte-2"));
        QTest::qWait(50);
        QCOMPARE(registry->openCount(), 0);
        QCOMPARE(await(registry->nombreCommandesOuvertes()), 0);
        registry->ouvrir(caisse("terrasse"), std::nullopt)->selection().ajouter(produit("q", 100));
        registry->fermer("terrasse");
        QCOMPARE(rows().size(), 1);

        accounts.setAccount(QStringLiteral("compte-1"));
        QTRY_COMPARE(registry->openCount(), 1);
        QVERIFY(registry->session("bar"));
        QVERIFY(!registry->session("terrasse"));
        QCOMPARE(prefs->records(awa).size(), 1);
    }

    // What a sign-out would leave: the orders with a line, in memory and
    // only stored alike, a register counted once, memory winning.
    void countsTheOpenOrders() {
        PosSessions older(nullptr);
        PosSession *stored = older.ouvrir(caisse("cave"), std::nullopt);
        stored->selection().ajouter(produit("p", 100));
        stored->tickets.append(PosTicket(QStringLiteral("Table 2")));
        stored->tickets[1].ajouter(produit("p", 100));
        stored->tickets.append(PosTicket(QStringLiteral("vide")));
        older.fermer("cave");
        older.ouvrir(caisse("bar"), std::nullopt)->selection().ajouter(produit("p", 100));
        older.fermer("bar");

        PosSessions registry(nullptr); // not loaded: both are only stored
        QCOMPARE(await(registry.nombreCommandesOuvertes()), 3);
        registry.ouvrir(caisse("bar"), std::nullopt)->tickets.append(PosTicket(QStringLiteral("Commande 2")));
        registry.session("bar")->tickets[0].ajouter(produit("q", 100));
        registry.session("bar")->tickets[1].ajouter(produit("q", 100));
        QCOMPARE(await(registry.nombreCommandesOuvertes()), 4);
    }

    // The real store, the real quit: a line added 50 ms before the app
    // closes is there when it starts again.
    void flushOnExit() {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("prefs.sqlite"));
        const QString child = QCoreApplication::applicationDirPath() + QStringLiteral("/pos_sessions_child");
        QProcess writer;
        writer.start(child, {QStringLiteral("ajouter"), db});
        QVERIFY(writer.waitForFinished(deadline(20000)));
        QCOMPARE(writer.exitCode(), 0);
        QProcess reader;
        reader.start(child, {QStringLiteral("lire"), db});
        QVERIFY(reader.waitForFinished(deadline(20000)));
        QCOMPARE(reader.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(), QStringLiteral("bar:Bière=3"));
    }
};

QTEST_MAIN(PosSessionsTest)
#include "tst_pos_sessions.moc"
