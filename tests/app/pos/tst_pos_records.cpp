// The point-of-sale records: their JSON forms, the label tables, the
// discount rules and the waiter PIN.
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <functional>

#include "core/api/api_exception.h"
#include "features/pos/data/pos_records.h"

namespace {
// Text that does not parse gives an empty object, not an error, so a slip in a literal shows up
// later as missing keys.
QJsonObject obj(const char *json) {
    return QJsonDocument::fromJson(json).object();
}
// QJsonObject keeps its keys sorted, so two objects with the same content give the same compact
// text whatever order their source listed the keys in. Arrays keep their order, so a reordered
// line or payment part does show as a difference.
QString text(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Reads `stored` as the record named by `kind` and writes it back.
QJsonObject roundTrip(const QString &kind, const QJsonObject &stored) {
    // The kind is compared as plain text because the test tables can then mix record types in one
    // column. Reading may throw FormatError, which is left to the caller.
    if (kind == "Caisse")
        return Caisse::fromJson(stored).toJson();
    if (kind == "Produit")
        return Produit::fromJson(stored).toJson();
    if (kind == "Vente")
        return Vente::fromJson(stored).toJson();
    if (kind == "TableResto")
        return TableResto::fromJson(stored).toJson();
    if (kind == "PosClient")
        return PosClient::fromJson(stored).toJson();
    if (kind == "Remise")
        return Remise::fromJson(stored).toJson();
    if (kind == "LignePanier")
        return LignePanier::fromJson(stored).toJson();
    // Serveur is the fallthrough and is not tested by name. A new kind needs its own branch above,
    // or its rows would be read as waiters.
    return Serveur::fromJson(stored).toJson();
}

// A sale whose figures agree: 2 × 500 makes the gross of 1000, and 10% off leaves 900. It carries
// no cancellation key, so copyWithKeepsWhatItIsNotGiven can start from it and add one.
const char *kSale = R"({"id":"1","lignes":[{"nomProduit":"Jus","categorie":"boisson","prixUnitaire":500,"quantite":2}],
    "total":900,"totalBrut":1000,"remise":{"estPourcentage":true,"valeur":10,"motif":"promotion"},
    "recuWaSent":false,"modePaiement":"wave","createdAt":"2026-07-14T12:00:00.000","synced":false})";
} // namespace

// Qt Test finds the private slots through the meta-object. A slot with a twin ending in _data runs
// once per row of that table, and QFETCH picks the columns by name and type, so a renamed or
// retyped column must change in both. The table tests send records through roundTrip; the others
// build or read a record directly and question it.
class PosRecordsTest : public QObject {
    Q_OBJECT
  private slots:
    // Each row is a stored form and the form expected after reading and writing. Where the third
    // column is filled, the two differ on purpose: a default was added, a key dropped or an
    // unknown value replaced.
    void jsonRoundTrips_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("written"); // "" = same as stored

        QTest::newRow("register") << "Caisse" << R"({"createdAt":"2026-07-14T12:00:00.000","id":"default","nom":"Caisse principale"})" << "";
        QTest::newRow("sale as written") << "Vente" << text(obj(kSale)) << "";
        // Only id, lines, total and date are given. The gross falls back to the total (500), the
        // payment mode to especes and both flags to false, and all four are then written out.
        // Discount and cancellation have no default to write and stay absent.
        QTest::newRow("older sale gets its defaults")
            << "Vente" << R"({"id":"2","lignes":[],"total":500,"createdAt":"2026-07-14T12:00:00.000"})"
            << R"({"createdAt":"2026-07-14T12:00:00.000","id":"2","lignes":[],"modePaiement":"especes","recuWaSent":false,"synced":false,"total":500,"totalBrut":500})";
        // The two forms differ by the annule key alone: a false one is the same as none, so it is
        // not written back.
        QTest::newRow("annule false is left out, syncReversed kept")
            << "Vente"
            << R"({"annule":false,"createdAt":"2026-07-14T12:00:00.000","id":"3","lignes":[],"modePaiement":"carte","recuWaSent":true,"syncReversed":true,"synced":true,"total":1,"totalBrut":1})"
            << R"({"createdAt":"2026-07-14T12:00:00.000","id":"3","lignes":[],"modePaiement":"carte","recuWaSent":true,"syncReversed":true,"synced":true,"total":1,"totalBrut":1})";
        // The parts, 300 + 200, make the total of 500. They sit in an array, so their order must
        // survive as well, with orangeMoney first although the sale's own mode is especes.
        QTest::newRow("cancelled sale")
            << "Vente"
            << R"({"annule":true,"annuleLe":"2026-07-14T13:00:00.000","createdAt":"2026-07-14T12:00:00.000","id":"4","lignes":[],"modePaiement":"especes","motifAnnulation":"doublon","paiementsMixtes":[{"mode":"orangeMoney","montant":300},{"mode":"especes","montant":200}],"recuWaSent":false,"synced":false,"total":500,"totalBrut":500})"
            << "";
        // An unknown category does not refuse the product, but the original word is lost once the
        // record is written back. No stock key appears either: an uncounted product is written
        // without one, not with a zero.
        QTest::newRow("unknown category reads as autre")
            << "Produit" << R"({"categorie":"vin","id":"p","nom":"Vin","prix":2500})"
            << R"({"categorie":"autre","id":"p","nom":"Vin","prix":2500})";
        QTest::newRow("product stock counted, photo kept")
            << "Produit" << R"({"categorie":"boisson","id":"p","imageUrl":"https://x/y.png","nom":"Eau","prix":500,"stock":3})" << "";
        // A missing order and an empty one are the same thing, and the empty list is always
        // written.
        QTest::newRow("table without order")
            << "TableResto" << R"({"numero":4,"statut":"attentAddition"})" << R"({"commande":[],"numero":4,"statut":"attentAddition"})";
        // Only the unreadable state of the line is replaced; its price and quantity, and the
        // table's own state, stay as stored.
        QTest::newRow("table line with unknown state")
            << "TableResto" << R"({"commande":[{"nomProduit":"Riz","prixUnitaire":1500,"quantite":2,"statut":"brule"}],"numero":1,"statut":"occupee"})"
            << R"({"commande":[{"nomProduit":"Riz","prixUnitaire":1500,"quantite":2,"statut":"enAttente"}],"numero":1,"statut":"occupee"})";
        // A customer has no required key, unlike a product or a sale: both texts come out empty
        // and are written as such.
        QTest::newRow("empty customer") << "PosClient" << "{}" << R"({"nom":"","tel":""})";
        QTest::newRow("discount with its granter") << "Remise" << R"({"accordePar":"Awa","estPourcentage":false,"motif":"offert","valeur":5000})" << "";
        // The product is nested whole inside the line, so this row also covers Produit's reader
        // and writer from within another record.
        QTest::newRow("cart line") << "LignePanier" << R"({"produit":{"categorie":"ticket","id":"p1","nom":"VIP","prix":5000},"quantite":2})" << "";
    }
    void jsonRoundTrips() {
        QFETCH(QString, kind);
        QFETCH(QString, stored);
        QFETCH(QString, written);
        // Parsed here rather than compared as raw text, so spacing and key order in the table's
        // literals do not matter.
        const QJsonObject input = QJsonDocument::fromJson(stored.toUtf8()).object();
        // Both sides pass through text(), which puts them in the same normal form before they are
        // compared.
        QCOMPARE(text(roundTrip(kind, input)), written.isEmpty() ? text(input) : text(obj(written.toUtf8())));
    }

    // Each row breaks one thing: a required key is left out, a value has the wrong JSON type, a
    // whole number has a fraction, or a date leaves the range that can be written.
    void unreadableRecordsFail_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("stored");
        QTest::newRow("stock 3.5") << "Produit" << R"({"id":"p","nom":"Eau","prix":1,"stock":3.5})";
        QTest::newRow("product without id") << "Produit" << R"({"nom":"Eau","prix":1})";
        QTest::newRow("total as text") << "Vente" << R"({"id":"1","lignes":[],"total":"500","createdAt":"2026-07-14T12:00:00"})";
        QTest::newRow("sale without lines") << "Vente" << R"({"id":"1","total":500,"createdAt":"2026-07-14T12:00:00"})";
        QTest::newRow("flag as text") << "Vente" << R"({"id":"1","lignes":[],"total":5,"synced":"oui","createdAt":"2026-07-14T12:00:00"})";
        QTest::newRow("quantity with a fraction") << "Vente" << R"({"id":"1","lignes":[{"nomProduit":"Jus","prixUnitaire":1,"quantite":1.5}],"total":5,"createdAt":"2026-07-14T12:00:00"})";
        // Neither a clear pin nor a salt and hash: with none of them there is nothing to check an
        // entry against, so the waiter is refused instead of being read with an empty PIN.
        QTest::newRow("waiter without any PIN") << "Serveur" << R"({"id":"s","nom":"Awa"})";
        QTest::newRow("register without date") << "Caisse" << R"({"id":"c","nom":"Bar"})";
        // Kept in local time, it could not be written back in a form any reader takes.
        QTest::newRow("date past year 9999 once local")
            << "Caisse"
            << R"({"id":"c","nom":"Bar","createdAt":"9999-12-31T23:59:59-14:00"})";
        // The mirror of the row above. There, 23:59:59 at -14:00 is 13:59:59 UTC on 1 January
        // 10000; here, midnight at +14:00 is 10:00 UTC on the day before year 1 begins. The text
        // looks in range in both, and only the conversion takes it out.
        QTest::newRow("date before year 1 once local")
            << "Vente"
            << R"({"id":"1","lignes":[],"total":5,"createdAt":"0001-01-01T00:00:00+14:00"})";
    }
    void unreadableRecordsFail() {
        QFETCH(QString, kind);
        QFETCH(QString, stored);
        // Only FormatError passes; another exception type, or none, fails the row. The key at
        // fault is not checked here, unlike in figuresBeyondTheirBoundsAreRefused.
        QVERIFY_THROWS_EXCEPTION(FormatError, roundTrip(kind, QJsonDocument::fromJson(stored.toUtf8()).object()));
    }

    // A figure a stored record cannot hold is damage: the record is refused
    // in French where it is read, rather than overflowing a total, a label
    // or a stock later. Each bound is taken, the next figure is not.
    void figuresBeyondTheirBoundsAreRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("refusedKey"); // "" = read
        // Builds a sale around the one figure under test. The figures are passed as text so that
        // 1e300 or 4294967297 reaches the parser exactly as typed. An empty `ligne` leaves an
        // empty array, and `more` must bring its own leading comma.
        const auto sale = [](const QString &total, const QString &ligne, const QString &more) {
            return QStringLiteral(
                       R"({"id":"1","lignes":[%2],"total":%1,"createdAt":"2026-07-14T12:00:00.000"%3})")
                .arg(total, ligne, more);
        };
        // One line with its unit price, then its quantity, left open; the result goes into sale()
        // as `ligne`.
        const QString jus = QStringLiteral(R"({"nomProduit":"Jus","prixUnitaire":%1,"quantite":%2})");
        QTest::newRow("total at 100 000 000 000") << "Vente" << sale("100000000000", "", "") << "";
        // One more than the bound. A double still holds both figures exactly at this size, so the
        // difference of 1 is really seen.
        QTest::newRow("total past it") << "Vente" << sale("100000000001", "", "") << "total";
        QTest::newRow("total 1e300") << "Vente" << sale("1e300", "", "") << "total";
        QTest::newRow("negative total") << "Vente" << sale("-5", "", "") << "total";
        QTest::newRow("gross 1e300") << "Vente" << sale("5", "", R"(,"totalBrut":1e300)") << "totalBrut";
        QTest::newRow("line of a million") << "Vente" << sale("5", jus.arg("1", "1000000"), "") << "";
        QTest::newRow("line quantity 1e10") << "Vente" << sale("5", jus.arg("1", "1e10"), "") << "quantite";
        // 4294967297 is 2^32 + 1: cut down to 32 bits it would become 1, a believable quantity.
        // The bound therefore has to be checked before the figure is narrowed to an int.
        QTest::newRow("line quantity past 32 bits")
            << "Vente" << sale("5", jus.arg("1", "4294967297"), "") << "quantite";
        QTest::newRow("negative line quantity") << "Vente" << sale("5", jus.arg("1", "-1"), "") << "quantite";
        QTest::newRow("negative unit price")
            << "Vente" << sale("5", jus.arg("-1", "1"), "") << "prixUnitaire";
        QTest::newRow("fixed discount 1e300")
            << "Vente"
            << sale("5", "", R"(,"remise":{"estPourcentage":false,"valeur":1e300,"motif":"offert"})")
            << "valeur";
        QTest::newRow("mixed part 1e300")
            << "Vente" << sale("5", "", R"(,"paiementsMixtes":[{"mode":"wave","montant":1e300}])")
            << "montant";
        // More than 100% is still read. It does no harm to a total because calculer() stops at the
        // gross, as the 150% row of discountRules shows.
        QTest::newRow("discount of 150%") << "Remise"
                                          << R"({"estPourcentage":true,"valeur":150,"motif":"offert"})"
                                          << "";
        QTest::newRow("discount of 1e300%") << "Remise"
                                            << R"({"estPourcentage":true,"valeur":1e300,"motif":"offert"})"
                                            << "valeur";
        // Refused when read, although calculer() would also turn a negative discount into zero;
        // the two guards are separate, and records built in code meet only the second.
        QTest::newRow("negative discount") << "Remise"
                                           << R"({"estPourcentage":false,"valeur":-100,"motif":"offert"})"
                                           << "valeur";
        QTest::newRow("price 1e300") << "Produit"
                                     << R"({"id":"p","nom":"Eau","prix":1e300})"
                                     << "prix";
        QTest::newRow("stock at 10 000 000") << "Produit"
                                             << R"({"id":"p","nom":"Eau","prix":1,"stock":10000000})"
                                             << "";
        QTest::newRow("stock past it") << "Produit"
                                       << R"({"id":"p","nom":"Eau","prix":1,"stock":10000001})"
                                       << "stock";
        QTest::newRow("negative stock") << "Produit"
                                        << R"({"id":"p","nom":"Eau","prix":1,"stock":-1})"
                                        << "stock";
        // The product inside is valid, so the refusal can only come from the quantity of the cart
        // line itself.
        QTest::newRow("cart quantity 1e10")
            << "LignePanier"
            << R"({"produit":{"id":"p","nom":"Eau","prix":1},"quantite":1e10})"
            << "quantite";
        // Table numbers start at 1. The accepted row below has no other key either, so the number
        // alone decides here.
        QTest::newRow("table 0") << "TableResto"
                                 << R"({"numero":0})"
                                 << "numero";
        QTest::newRow("table 10 000") << "TableResto"
                                      << R"({"numero":10000})"
                                      << "";
        // The bad price is two levels down: the refusal must come up through the table's reader
        // and still name the line's key.
        QTest::newRow("table line price 1e300")
            << "TableResto"
            << R"({"numero":1,"commande":[{"nomProduit":"Riz","prixUnitaire":1e300,"quantite":1}]})"
            << "prixUnitaire";
    }
    void figuresBeyondTheirBoundsAreRefused() {
        QFETCH(QString, kind);
        QFETCH(QString, stored);
        QFETCH(QString, refusedKey);
        const QJsonObject object = QJsonDocument::fromJson(stored.toUtf8()).object();
        // A literal that does not parse would give an empty object and be refused for a missing
        // key; this stops such a row before it can be taken for a real refusal.
        QVERIFY(!object.isEmpty());
        try {
            roundTrip(kind, object);
            // Reached only when the record was read without an exception, which is right just for
            // rows with no refused key.
            QVERIFY2(refusedKey.isEmpty(), "read, where it should be refused");
        } catch (const FormatError &error) {
            // A row that should have been read fails here with the refusal's own message, which
            // says what was rejected.
            QVERIFY2(!refusedKey.isEmpty(), error.what());
            // The message must quote the key between French quotation marks. Checking it proves
            // that the intended figure was refused and not another part of the record.
            QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("« %1 »").arg(refusedKey)),
                     error.what());
        }
    }

    // A report reads only a sale's figures, through a reader of its own: a
    // damaged figure or line refuses the sale there with the sale's own
    // message, and what reads gives the same figures.
    void reportFiguresReadAsTheSale_data() {
        // The rows do not say whether they are read or refused. Vente::fromJson is the reference,
        // and VenteChiffres::fromJson has to agree with it on each row, so a rule changed in one
        // reader must be changed in the other.
        QTest::addColumn<QString>("lignes");
        QTest::addColumn<QString>("more");
        // A sound line with room for extra keys before the closing brace; what goes in must start
        // with a comma, and arg("") closes the line as it is.
        const QString jus = QStringLiteral(R"({"nomProduit":"Jus","prixUnitaire":500,"quantite":2%1})");
        QTest::newRow("plain") << jus.arg("") << "";
        QTest::newRow("unknown category") << jus.arg(R"(,"categorie":"glace")") << "";
        QTest::newRow("ticket code and stock link") << jus.arg(R"(,"qrCode":"Q1","stockProduitId":"p1")") << "";
        // The report has no use for a ticket code or a stock link, yet a wrongly typed one must
        // have the same outcome in both readers. Skipping keys the report ignores could make them
        // disagree.
        QTest::newRow("ticket code as a number") << jus.arg(R"(,"qrCode":5)") << "";
        QTest::newRow("stock link as a number") << jus.arg(R"(,"stockProduitId":5)") << "";
        QTest::newRow("line without a name") << R"({"prixUnitaire":500,"quantite":2})" << "";
        // Ends up as the array [5]: an element that is no object at all, as opposed to an object
        // lacking a key.
        QTest::newRow("line as a number") << "5" << "";
        QTest::newRow("quantity with a fraction")
            << R"({"nomProduit":"Jus","prixUnitaire":500,"quantite":1.5})" << "";
        QTest::newRow("waiter as a number") << jus.arg("") << R"(,"serveurNom":3)";
        // The parts, 400 + 500, make the total of 900. The second has an unknown mode, and both
        // readers must resolve it to the same one.
        QTest::newRow("mixed parts") << jus.arg("")
                                     << R"(,"paiementsMixtes":[{"mode":"wave","montant":400},{"mode":"x","montant":500}])";
        QTest::newRow("mixed parts as text") << jus.arg("") << R"(,"paiementsMixtes":"wave")";
        QTest::newRow("cancelled as text") << jus.arg("") << R"(,"annule":"oui")";
    }
    void reportFiguresReadAsTheSale() {
        QFETCH(QString, lignes);
        QFETCH(QString, more);
        const QJsonObject stored =
            QJsonDocument::fromJson(QStringLiteral(R"({"id":"1","lignes":[%1],"total":900,"modePaiement":"wave",)"
                                                   R"("createdAt":"2026-07-14T12:00:00.000"%2})")
                                        .arg(lignes, more)
                                        .toUtf8())
                .object();
        // Both readers would refuse an empty object alike, so a badly assembled literal would pass
        // unnoticed without this check.
        QVERIFY(!stored.isEmpty());
        // Turns a read into text: the message of its FormatError, or an empty string when it went
        // through. Other exceptions are not caught and fail the test.
        const auto refusal = [](const std::function<void()> &read) {
            try {
                read();
            } catch (const FormatError &error) {
                return QString::fromUtf8(error.what());
            }
            return QString();
        };
        // Declared outside the lambdas, which fill them by reference, because they are compared
        // further down.
        Vente sale;
        VenteChiffres figures;
        const QString saleRefusal = refusal([&] { sale = Vente::fromJson(stored); });
        // Equal texts cover both outcomes: refused with the same words, or both empty because both
        // were read.
        QCOMPARE(refusal([&] { figures = VenteChiffres::fromJson(stored); }), saleRefusal);
        // Both refused, so neither object was filled and there are no figures to compare.
        if (!saleRefusal.isEmpty())
            return;
        // The figures taken from the fully read sale are the expected ones; those read directly
        // from the JSON must match them field by field.
        const VenteChiffres expected = VenteChiffres::of(sale);
        QCOMPARE(figures.serveurNom, expected.serveurNom);
        QCOMPARE(figures.total, expected.total);
        QCOMPARE(figures.modePaiement, expected.modePaiement);
        QCOMPARE(figures.annule, expected.annule);
        // The sizes come first: a failed QCOMPARE leaves the function, so the loop never indexes
        // past the end of the shorter list.
        QCOMPARE(figures.paiementsMixtes.size(), expected.paiementsMixtes.size());
        for (qsizetype i = 0; i < figures.paiementsMixtes.size(); ++i) {
            QCOMPARE(figures.paiementsMixtes.at(i).mode, expected.paiementsMixtes.at(i).mode);
            QCOMPARE(figures.paiementsMixtes.at(i).montant, expected.paiementsMixtes.at(i).montant);
        }
        QCOMPARE(figures.lignes.size(), expected.lignes.size());
        for (qsizetype i = 0; i < figures.lignes.size(); ++i) {
            QCOMPARE(figures.lignes.at(i).nomProduit, expected.lignes.at(i).nomProduit);
            QCOMPARE(figures.lignes.at(i).prixUnitaire, expected.lignes.at(i).prixUnitaire);
            QCOMPARE(figures.lignes.at(i).quantite, expected.lignes.at(i).quantite);
        }
    }

    // Names and labels are parallel lists matched by position. `first` and `last` pin both ends,
    // so adding a value at either end of a list means updating its row here.
    void labelTablesCoverEveryValue_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("categories") << categorieNames() << categorieLabels() << "Ticket" << "Autre";
        QTest::newRow("payment modes") << modePaiementNames() << modePaiementLabels() << QStringLiteral("Espèces") << "Carte bancaire";
        QTest::newRow("table states") << statutTableNames() << statutTableLabels() << "Libre" << "Addition";
        QTest::newRow("line states") << statutCmdNames() << statutCmdLabels() << "En attente" << "Servi";
        QTest::newRow("discount reasons") << motifRemiseNames() << motifRemiseLabels() << QStringLiteral("Fidélité") << "Autre";
        QTest::newRow("cancellation reasons") << motifAnnulationNames() << motifAnnulationLabels() << "Erreur de caisse" << "Autre";
        // The emojis are a second list beside the same category names and must grow with them too.
        QTest::newRow("category emojis") << categorieNames() << categorieEmojis() << QStringLiteral("\U0001F3AB") << QStringLiteral("\U0001F4E6");
    }
    void labelTablesCoverEveryValue() {
        QFETCH(QStringList, names);
        QFETCH(QStringList, labels);
        QFETCH(QString, first);
        QFETCH(QString, last);
        // A value added to the names without its label shows here as a difference in length.
        QCOMPARE(labels.size(), names.size());
        QCOMPARE(labels.first(), first);
        QCOMPARE(labels.last(), last);
    }

    // A sector may rename a category, as maquis does with Ticket, which becomes Casier. The
    // general, unknown and empty sectors all give the ordinary label, so a screen has something to
    // show before the sector is known.
    void sectorLabels_data() {
        QTest::addColumn<QString>("secteur");
        QTest::addColumn<int>("categorie");
        QTest::addColumn<QString>("label");
        QTest::newRow("maquis ticket") << "maquis" << int(CategorieProduit::ticket) << "Casier";
        QTest::newRow("traiteur other") << "traiteur" << int(CategorieProduit::autre) << "Location";
        QTest::newRow("restaurant food") << "restaurant" << int(CategorieProduit::nourriture) << "Plats";
        QTest::newRow("general") << "general" << int(CategorieProduit::ticket) << "Ticket";
        QTest::newRow("unknown sector") << "piscine" << int(CategorieProduit::ticket) << "Ticket";
        QTest::newRow("sector loading") << "" << int(CategorieProduit::boisson) << "Boisson";
    }
    void sectorLabels() {
        QFETCH(QString, secteur);
        QFETCH(int, categorie);
        QFETCH(QString, label);
        // The table carries the category as an int, cast back to the enum here.
        QCOMPARE(posCategorieLabel(secteur, CategorieProduit(categorie)), label);
    }

    // `remise` is what comes off `brut`, in whole francs and kept between 0 and the gross. The
    // label is made from the discount alone, so it can show more than was taken off.
    void discountRules_data() {
        QTest::addColumn<bool>("pourcentage");
        QTest::addColumn<double>("valeur");
        QTest::addColumn<double>("brut");
        QTest::addColumn<double>("remise");
        QTest::addColumn<QString>("label");
        // 10% of 12345 is 1234.5, which goes up to 1235.
        QTest::newRow("10% of 12345 rounds the half up") << true << 10.0 << 12345.0 << 1235.0 << "-10%";
        QTest::newRow("5% of 1001") << true << 5.0 << 1001.0 << 50.0 << "-5%";
        // 149.85 goes up to 150, where 50.05 in the row above goes down to 50: the nearest franc,
        // not always one direction.
        QTest::newRow("15% of 999") << true << 15.0 << 999.0 << 150.0 << "-15%";
        // Rounding to 13 is for the label only. The amount uses the full 12.5%, giving 125 and not
        // 130.
        QTest::newRow("12.5% label") << true << 12.5 << 1000.0 << 125.0 << "-13%";
        QTest::newRow("150% never exceeds the gross") << true << 150.0 << 2000.0 << 2000.0 << "-150%";
        // 20% of 2000 would add 400 to the bill; the floor at zero prevents it. The label puts its
        // own minus before the figure's, hence the two signs.
        QTest::newRow("negative percentage is no surcharge") << true << -20.0 << 2000.0 << 0.0 << "--20%";
        QTest::newRow("5000 F on 3000") << false << 5000.0 << 3000.0 << 3000.0 << "-5000 F";
        // FCFA has no cents: 2 500.5 F comes off as the 2 501 its label shows.
        QTest::newRow("2 500.5 F takes what it shows") << false << 2500.5 << 10000.0 << 2501.0 << "-2501 F";
        QTest::newRow("-100 F") << false << -100.0 << 3000.0 << 0.0 << "--100 F";
        QTest::newRow("anything on nothing") << false << 500.0 << 0.0 << 0.0 << "-500 F";
        // 1e20 is beyond a 64-bit integer, which ends near 9.2e18, so the label cannot be made by
        // converting the figure to one.
        QTest::newRow("a figure past 64 bits is written whole")
            << false << 1e20 << 3000.0 << 3000.0 << "-100000000000000000000 F";
        // -0.4 rounds to a negative zero, which would print a sign of its own. The single minus
        // expected here is the one the label puts before each figure.
        QTest::newRow("a small negative is no minus zero") << false << -0.4 << 3000.0 << 0.0 << "-0 F";
    }
    void discountRules() {
        QFETCH(bool, pourcentage);
        QFETCH(double, valeur);
        QFETCH(double, brut);
        QFETCH(double, remise);
        QFETCH(QString, label);
        // Built directly and not through fromJson, so the bounds on stored figures do not apply
        // and negative or huge values reach the rules.
        const Remise r{pourcentage, valeur, MotifRemise::promotion, {}};
        QCOMPARE(r.calculer(brut), remise);
        // QCOMPARE allows doubles a tiny relative difference; this makes sure that even such a
        // difference never leaves a negative amount to pay.
        QVERIFY(brut - r.calculer(brut) >= 0);
        QCOMPARE(r.labelCourt(), label);
    }

    // Shown beside an order, a fixed discount reads as what it takes off it.
    void discountLabelOnAnOrder_data() {
        QTest::addColumn<bool>("pourcentage");
        QTest::addColumn<double>("valeur");
        QTest::addColumn<double>("brut");
        QTest::addColumn<QString>("label");
        // Given the gross, the label stops at it: 6000, where labelCourt() without an argument
        // would show the full 10000.
        QTest::newRow("10 000 F on 6 000") << false << 10000.0 << 6000.0 << "-6000 F";
        QTest::newRow("2 000 F on 6 000") << false << 2000.0 << 6000.0 << "-2000 F";
        QTest::newRow("percentage stays a percentage") << true << 10.0 << 6000.0 << "-10%";
    }
    void discountLabelOnAnOrder() {
        QFETCH(bool, pourcentage);
        QFETCH(double, valeur);
        QFETCH(double, brut);
        QFETCH(QString, label);
        // The outer parentheses are needed: the preprocessor does not treat braces as grouping, so
        // the commas inside would split the macro's arguments.
        QCOMPARE((Remise{pourcentage, valeur, MotifRemise::offert, {}}.labelCourt(brut)), label);
    }

    void pinIsHashedWithItsOwnSalt() {
        const Serveur awa = Serveur::nouveau("1", "Awa", "1234");
        const Serveur kone = Serveur::nouveau("2", "Koné", "1234");
        // Both are hexadecimal text: 32 characters are 16 bytes of salt, and 64 are the 32 bytes
        // of a SHA-256 digest.
        QCOMPARE(awa.pinSalt.size(), 32);
        QCOMPARE(awa.pinHash.size(), 64);
        // The same PIN is given to both waiters, so only the salt can make the hashes differ;
        // equal hashes would show who shares a PIN.
        QVERIFY(awa.pinSalt != kone.pinSalt);
        QVERIFY(awa.pinHash != kone.pinHash);
        QVERIFY(awa.verifierPin("1234"));
        QVERIFY(!awa.verifierPin("1235"));
        QVERIFY(!awa.verifierPin("123"));
        QVERIFY(!text(awa.toJson()).contains("1234"));
        // The standard digest: SHA-256 of the salt bytes then the PIN's.
        const Serveur known = Serveur::fromJson(obj(R"({"id":"k","nom":"K","pinSalt":"000102030405060708090a0b0c0d0e0f",
            "pinHash":"c1d1bc0bbc4fa04a7a7bd5adc7e5f6a66c2a4c3bd6b5cfb5e1e8d5d5e0c0e0e0"})"));
        QVERIFY(!known.verifierPin("0000"));
        // The digest is worked out here without Serveur's help, which fixes the stored format:
        // salt decoded from hex to its 16 bytes, then the PIN, with the result as hex text.
        // Changing any of these in Serveur would stop PINs already stored from matching.
        const QByteArray salt = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
        const QString hash = QString::fromLatin1(QCryptographicHash::hash(salt + "4321", QCryptographicHash::Sha256).toHex());
        const Serveur standard = Serveur::fromJson(QJsonObject{{"id", "k"}, {"nom", "K"},
            {"pinSalt", "000102030405060708090a0b0c0d0e0f"}, {"pinHash", hash}});
        QVERIFY(standard.verifierPin("4321"));
    }

    // A record with a clear PIN is converted as it is read: it gets a fresh salt and a hash, and
    // pinConverti records that this happened.
    void clearPinIsConvertedAndNeverWritten() {
        const Serveur read = Serveur::fromJson(obj(R"({"id":"1","nom":"Awa","pin":"2580"})"));
        QVERIFY(read.pinConverti);
        QCOMPARE(read.pinSalt.size(), 32);
        QVERIFY(read.verifierPin("2580"));
        QVERIFY(!read.verifierPin("2581"));
        const QJsonObject written = read.toJson();
        QVERIFY(!written.contains("pin"));
        // The written form holds salt and hash, so reading it again converts nothing, and the same
        // PIN still matches.
        QVERIFY(!Serveur::fromJson(written).pinConverti);
        QVERIFY(Serveur::fromJson(written).verifierPin("2580"));
    }

    // Changes are given by position, and an empty one means keep the current value. Inserting a
    // field among them would shift the values in both calls below.
    void copyWithKeepsWhatItIsNotGiven() {
        Vente cancelled = Vente::fromJson(obj(kSale));
        // The first three positions are the cancelled flag, its time and its reason.
        cancelled = cancelled.copyWith({true, QDateTime(QDate(2026, 7, 14), QTime(13, 0)), MotifAnnulation::doublon, {}, {}, {}});
        // Only the fifth position, synced, is given. The cancellation set just before must come
        // through this second copy, as must the lines and the discount.
        const Vente pushed = cancelled.copyWith({{}, {}, {}, {}, true, {}});
        QVERIFY(pushed.annule);
        QCOMPARE(pushed.motifAnnulation, std::optional(MotifAnnulation::doublon));
        QCOMPARE(pushed.annuleLe, cancelled.annuleLe);
        QVERIFY(pushed.synced);
        QCOMPARE(pushed.lignes.size(), 1);
        QCOMPARE(pushed.remise->valeur, 10.0);
    }

    // 2 × 1500 + 3 × 500 = 4500: a line already served counts like one without a state, and a
    // table with no order totals zero.
    void tableTotalCountsEveryLine() {
        const TableResto table = TableResto::fromJson(obj(R"({"numero":2,"commande":[
            {"nomProduit":"Riz","prixUnitaire":1500,"quantite":2,"statut":"servi"},
            {"nomProduit":"Jus","prixUnitaire":500,"quantite":3}]})"));
        QCOMPARE(table.totalCommande(), 4500.0);
        QCOMPARE(TableResto{}.totalCommande(), 0.0);
    }
};

// Runs on a core application, with no window system needed. The moc include that follows is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(PosRecordsTest)
#include "tst_pos_records.moc"
