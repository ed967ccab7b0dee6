/*
 * Checks the prospect records, the pipeline's figures and the stored list without opening a
 * screen. The tests on single records build a Prospect in memory around the fixed time kNow and
 * compare the result of one call. The store tests write through ProspectStore, wait for each
 * result with await and load the list again, so they see what was stored rather than what was
 * passed in. Both kinds run after init, which puts the fake stores in place and selects the
 * account. Cases that differ only in their input are rows of a _data function, fetched by the test
 * of the same name.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include "await.h"
#include "core/api/api_exception.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/crm/data/prospect.h"
#include "features/crm/data/prospect_store.h"
#include "features/crm/data/prospects_model.h"

namespace {
const QString kAccount = QStringLiteral("acct-crm");
// One fixed instant, passed wherever the code under test takes the current time, so that due dates
// and generated ids have exact expected values.
const QDateTime kNow(QDate(2026, 12, 15), QTime(10, 0));

// Text that does not parse gives an empty object here, with no error: a slip in a literal shows up
// later as missing keys.
QJsonObject object(const char *text) {
    return QJsonDocument::fromJson(text).object();
}

// Builds a record for the tests on stages, sums and order. By default it has no follow-up and was
// last changed at kNow; a test of the list's order must pass its own updated time.
Prospect at(const QString &id, EtapePipeline etape, double budget, std::optional<QDateTime> relance = {},
            QDateTime updated = kNow) {
    // Prospect::nouveau takes the id from the time it is given, so records all made at kNow need
    // the id set below to be told apart.
    Prospect p = Prospect::nouveau(kNow);
    p.id = id;
    p.etape = etape;
    p.budgetEstime = budget;
    p.relanceLe = relance;
    p.updatedAt = updated;
    return p;
}
} // namespace

// Lets the stage be a column type in stages_data and be fetched in stages. The macro has to stand
// at global scope, before the first use of the type as a column.
Q_DECLARE_METATYPE(EtapePipeline)

// The prospect records (their stored form and its defaults), the pipeline's
// figures and moves, the follow-up message, and the account's list with
// several writers at once.
class ProspectsTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls this before each test function and again before each data row. The fakes go in
    // first, so that setAccount already runs with them in place.
    void init() {
        prefs = FakePreferences::install();
        FakeSecureStorage::install();
        Preferences::instance().setAccount(kAccount);
    }

    // The record shows two kinds of fallback: typeEvenement and source are absent, while etape and
    // motifPerte hold names that are not known. Neither makes the record unreadable.
    void storedRecordsReadWithTheirDefaults() {
        const Prospect p = Prospect::fromJson(object(R"({"id":"1","createdAt":"2025-03-14T09:30:00.000",
            "updatedAt":"2025-03-14T09:30:00.000123","budgetEstime":1500,"etape":"signe",
            "motifPerte":"meteo","reservationRef":"VUZ-1"})"));
        QCOMPARE(p.typeEvenement, QStringLiteral("mariage"));
        QCOMPARE(p.source, SourceProspect::autre);
        QCOMPARE(p.etape, EtapePipeline::nouveau); // a stage that is not one
        // An unknown reason still counts as a reason: it becomes autre and not an empty optional.
        QCOMPARE(p.motifPerte, std::optional<MotifPerte>(MotifPerte::autre));
        QCOMPARE(p.budgetEstime, 1500.0);
        // QDateTime keeps milliseconds, so the stored .000123 reads as .000 and equals 09:30
        // exactly.
        QCOMPARE(p.updatedAt, QDateTime(QDate(2025, 3, 14), QTime(9, 30)));
        // Written back: the integer budget as a real, the reference kept.
        const QJsonObject written = p.toJson();
        QVERIFY(written.value("budgetEstime").isDouble());
        QCOMPARE(written.value("reservationRef").toString(), QStringLiteral("VUZ-1"));
        // The date goes back as the same text: local time, three decimals, no offset.
        QCOMPARE(written.value("createdAt").toString(), QStringLiteral("2025-03-14T09:30:00.000"));
        // A change keeps it too.
        ProspectChanges c;
        // Only nom is set, so the other fields, the reference among them, must come from p.
        c.nom = QStringLiteral("Awa");
        QCOMPARE(c.appliquer(p, kNow).reservationRef, std::optional<QString>(QStringLiteral("VUZ-1")));
    }

    void aFreshProspectWritesOnlyItsKeys() {
        const QJsonObject json = Prospect::nouveau(kNow).toJson();
        QStringList keys = json.keys();
        keys.sort();
        // Fields with no value, such as relanceLe, motifPerte, espaceId or reservationRef, are
        // left out of the JSON and not written as null. A new field that is written for a fresh
        // prospect must be added here.
        QStringList expected{"id",           "nom",    "telephone", "email", "typeEvenement", "nomEvenement",
                             "budgetEstime", "source", "etape",     "notes", "createdAt",     "updatedAt"};
        expected.sort();
        QCOMPARE(keys, expected);
        // The id is the creation time in microseconds, made from milliseconds, so its last three
        // digits are 0 here.
        QCOMPARE(json.value("id").toString(), QString::number(kNow.toMSecsSinceEpoch() * 1000));
    }

    // Each row spoils one thing in a record that would otherwise be read: id, createdAt and
    // updatedAt are required, and the other keys may be missing but not hold a wrong type or
    // range.
    void unreadableRecords_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no id") << QByteArray(
            R"({"createdAt":"2025-03-14T09:30:00.000","updatedAt":"2025-03-14T09:30:00.000"})");
        QTest::newRow("no updatedAt") << QByteArray(R"({"id":"1","createdAt":"2025-03-14T09:30:00.000"})");
        QTest::newRow("bad date") << QByteArray(
            R"({"id":"1","createdAt":"hier","updatedAt":"2025-03-14T09:30:00.000"})");
        QTest::newRow("number for a name") << QByteArray(
            R"({"id":"1","nom":5,"createdAt":"2025-03-14T09:30:00.000","updatedAt":"2025-03-14T09:30:00.000"})");
        // The same 1500 as a number is accepted in storedRecordsReadWithTheirDefaults; as quoted
        // text it is refused, not converted.
        QTest::newRow("text for a budget") << QByteArray(
            R"({"id":"1","budgetEstime":"1500","createdAt":"2025-03-14T09:30:00.000","updatedAt":"2025-03-14T09:30:00.000"})");
        // The form shows the budget again in whole francs: past its bound,
        // rounding it was undefined.
        QTest::newRow("a budget past the bound") << QByteArray(
            R"({"id":"1","budgetEstime":1e300,"createdAt":"2025-03-14T09:30:00.000","updatedAt":"2025-03-14T09:30:00.000"})");
        // Zero is the lowest budget taken: the store tests save and load records with 0.
        QTest::newRow("a negative budget") << QByteArray(
            R"({"id":"1","budgetEstime":-1,"createdAt":"2025-03-14T09:30:00.000","updatedAt":"2025-03-14T09:30:00.000"})");
        // Kept in local time, these would be written back past year 9999
        // or before year 1, in a form no reader takes.
        QTest::newRow("an offset past year 9999") << QByteArray(
            R"({"id":"1","createdAt":"9999-12-31T23:00:00-14:00","updatedAt":"2025-03-14T09:30:00.000"})");
        // Midnight at +14:00 is 10:00 UTC on the day before, which falls before year 1. The row
        // also shows that an optional date is checked like the required ones.
        QTest::newRow("an offset before year 1") << QByteArray(
            R"({"id":"1","createdAt":"2025-03-14T09:30:00.000","updatedAt":"2025-03-14T09:30:00.000","relanceLe":"0001-01-01T00:00:00+14:00"})");
    }
    // A new row must be valid JSON. Broken text would become an empty object, refused for its
    // missing id whatever the row meant to test.
    void unreadableRecords() {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(FormatError, Prospect::fromJson(QJsonDocument::fromJson(json).object()));
    }

    void changesClearWhatTheySay() {
        Prospect p = Prospect::nouveau(kNow);
        p.espaceId = QStringLiteral("e1");
        p.espaceNom = QStringLiteral("Salle A");
        p.relanceLe = kNow;
        ProspectChanges c;
        c.espaceId = QStringLiteral("e2");
        // The new value and its clear flag are both set on purpose: the flag wins, so e2 is
        // dropped. The same flag empties espaceNom, which the changes do not mention.
        c.clearEspace = true;
        c.relanceLe = kNow.addDays(2);
        c.clearRelance = true;
        const Prospect changed = c.appliquer(p, kNow.addSecs(60));
        QVERIFY(!changed.espaceId && !changed.espaceNom && !changed.relanceLe);
        // The time passed to appliquer becomes updatedAt, while createdAt stays that of the
        // original.
        QCOMPARE(changed.updatedAt, kNow.addSecs(60));
        QCOMPARE(changed.createdAt, p.createdAt);
    }

    // Each stage's move: where a quote takes it, and whether it counts and
    // can be due for a follow-up.
    void stages_data() {
        QTest::addColumn<EtapePipeline>("etape");
        QTest::addColumn<bool>("actif");
        QTest::addColumn<EtapePipeline>("apresDevis");
        QTest::addColumn<bool>("dueWithPastFollowUp");
        // A quote moves a prospect forward to devisEnvoye from the two stages before it. Later
        // stages stay where they are, so a quote made during negociation does not send the
        // prospect back.
        QTest::newRow("nouveau") << EtapePipeline::nouveau << true << EtapePipeline::devisEnvoye << true;
        QTest::newRow("contacte") << EtapePipeline::contacte << true << EtapePipeline::devisEnvoye << true;
        QTest::newRow("devisEnvoye") << EtapePipeline::devisEnvoye << true << EtapePipeline::devisEnvoye
                                     << true;
        QTest::newRow("negociation") << EtapePipeline::negociation << true << EtapePipeline::negociation
                                     << true;
        // The closed stages are not active and are not due, even with a follow-up date in the
        // past.
        QTest::newRow("gagne") << EtapePipeline::gagne << false << EtapePipeline::gagne << false;
        QTest::newRow("perdu") << EtapePipeline::perdu << false << EtapePipeline::perdu << false;
    }
    void stages() {
        QFETCH(EtapePipeline, etape);
        QFETCH(bool, actif);
        QFETCH(EtapePipeline, apresDevis);
        QFETCH(bool, dueWithPastFollowUp);
        // The follow-up is three days past in every row, so the stage alone decides whether the
        // prospect is due.
        const Prospect p = at(QStringLiteral("1"), etape, 0, kNow.addDays(-3));
        QCOMPARE(p.estActif(), actif);
        QCOMPARE(etapeApresDevis(etape), apresDevis);
        QCOMPARE(p.aRelancer(kNow), dueWithPastFollowUp);
        // Stored by name and read back.
        QCOMPARE(etapeFrom(infoEtape(etape).name), etape);
    }

    void summaryCountsOnlyActiveProspects() {
        const QDateTime midnight = kNow.date().startOfDay();
        const QList<Prospect> list{
            at("a", EtapePipeline::nouveau, 100000),
            at("b", EtapePipeline::negociation, 250000, midnight),  // due from midnight on
            at("c", EtapePipeline::contacte, 0, kNow.addDays(1)),   // not yet due
            at("d", EtapePipeline::perdu, 900000),                  // lost: not in the value
            at("e", EtapePipeline::gagne, 50000, kNow.addDays(-5)), // won: never due
        };
        // Prospects a, b and c are active, hence 3 and 100000 + 250000 + 0 = 350000. Only b is
        // due: c waits until tomorrow and e is won.
        const PipelineSummary s = resumePipeline(list, kNow);
        QCOMPARE(s.enCours, 3);
        QCOMPARE(s.valeur, 350000.0);
        QCOMPARE(s.aRelancer, 1);
        QCOMPARE(colonne(list, EtapePipeline::perdu).size(), 1);
        QCOMPARE(colonne(list, EtapePipeline::devisEnvoye).size(), 0);
        // The won prospect alone, its follow-up five days past: a list with nothing active gives
        // zeros.
        const PipelineSummary closed = resumePipeline(colonne(list, EtapePipeline::gagne), kNow);
        QCOMPARE(closed.enCours, 0);
        QCOMPARE(closed.aRelancer, 0);
    }

    void followUpMessage_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("evenement");
        QTest::addColumn<QString>("telephone");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("digits");
        // The plus sign, dots, hyphen and spaces all go, leaving 2250708091011. The ampersand in
        // the event name would end the link's text parameter early if it were not encoded.
        QTest::newRow("named event")
            << "Awa"
            << "Mariage & dîner"
            << "+225 07.08 09-10 11"
            << "Bonjour Awa, concernant votre projet « Mariage & dîner », je reviens vers vous."
            << "2250708091011";
        // With an empty event name the sentence changes its wording, so no empty quotation marks
        // are left in it.
        QTest::newRow("no event name")
            << "Koffi"
            << ""
            << "07 08 09 10 11"
            << "Bonjour Koffi, concernant votre projet d'événement, je reviens vers vous."
            << "0708091011";
    }
    void followUpMessage() {
        QFETCH(QString, nom);
        QFETCH(QString, evenement);
        QFETCH(QString, telephone);
        QFETCH(QString, message);
        QFETCH(QString, digits);
        Prospect p = Prospect::nouveau(kNow);
        p.nom = nom;
        p.nomEvenement = evenement;
        p.telephone = telephone;
        QCOMPARE(p.messageRelance(), message);
        const QUrl link(p.lienRelance());
        QCOMPARE(link.host(), QStringLiteral("wa.me"));
        // The bare digits, no country code added.
        QCOMPARE(link.path(), QStringLiteral("/") + digits);
        // "&", "«" and spaces are encoded: the text reads back whole.
        QVERIFY(!p.lienRelance().contains(u' '));
        QVERIFY(!p.lienRelance().contains(QStringLiteral("& ")));
        // Comparing the whole decoded text also shows that it was not cut at the ampersand.
        QCOMPARE(QUrlQuery(link).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), message);
    }

    // The budget through the one reader of typed amounts.
    void typedBudget_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("refused");
        QTest::newRow("plain") << "150000" << 150000.0 << false;
        QTest::newRow("grouped the French way") << "1 500 000" << 1500000.0 << false;
        // Holds a narrow no-break space (U+202F) and a no-break space (U+00A0), which look like
        // plain spaces but are other characters.
        QTest::newRow("no-break spaces") << QStringLiteral("1\u202F500\u00A0000") << 1500000.0 << false;
        QTest::newRow("empty is 0") << "" << 0.0 << false;
        // A refused amount also reads as 0, the value of an empty field, so callers must look at
        // erreur to tell the two apart.
        QTest::newRow("two separators") << "1.500.000" << 0.0 << true;
        QTest::newRow("decimal comma") << "1,5" << 0.0 << true;
    }
    void typedBudget() {
        QFETCH(QString, typed);
        QFETCH(double, value);
        QFETCH(bool, refused);
        const BudgetSaisi read = lireBudget(typed);
        QCOMPARE(read.valeur, value);
        QCOMPARE(!read.erreur.isEmpty(), refused);
        // The form's check must agree with lireBudget on the same text. It reports errors by field
        // name, and a field without an error has no key.
        QCOMPARE(ProspectsModel::verifier({{"nom", "Awa"}, {"budget", typed}}).contains("budget"), refused);
    }

    void theFormKeepsWhatItDoesNotEdit() {
        Prospect won = at("w", EtapePipeline::gagne, 1.5, kNow.addDays(3));
        won.motifPerte = MotifPerte::datePrise;
        won.devisId = QStringLiteral("d-1");
        won.espaceId = QStringLiteral("gone");
        won.espaceNom = QStringLiteral("Salle disparue");
        won.dateSouhaitee = kNow;
        // The stage, loss reason, quote and follow-up are not among these fields, so they must
        // come from the record being edited. dateSouhaitee is present but invalid, which means
        // emptied, not left alone.
        QVariantMap fields{{"nom", " Awa "},
                           {"budget", "2"},
                           {"typeEvenement", "deuil"},
                           {"source", "instagram"},
                           {"espaceId", "gone"},
                           {"espaceNom", "Salle disparue"},
                           {"dateSouhaitee", QVariant()}};
        const Prospect saved = ProspectsModel::depuisFormulaire(won, fields, kNow.addSecs(5));
        QCOMPARE(saved.nom, QStringLiteral("Awa"));
        QCOMPARE(saved.etape, EtapePipeline::gagne);
        QCOMPARE(saved.motifPerte, won.motifPerte);
        QCOMPARE(saved.devisId, won.devisId);
        QCOMPARE(saved.relanceLe, won.relanceLe);
        QCOMPARE(saved.espaceNom, won.espaceNom);
        QVERIFY(!saved.dateSouhaitee); // emptied with the cross
        QCOMPARE(saved.budgetEstime, 2.0);
        // "À définir" removes the space.
        fields.insert("espaceId", QString());
        // The empty id decides, although espaceNom still holds a name in the map.
        QVERIFY(!ProspectsModel::depuisFormulaire(won, fields).espaceId);
    }

    void theAccountsListOneRecordEach() {
        QCOMPARE(await(ProspectStore::load(kAccount)).size(), 0);
        const Prospect older = at("1", EtapePipeline::nouveau, 0, {}, kNow.addSecs(-60));
        const Prospect newer = at("2", EtapePipeline::contacte, 0, {}, kNow);
        await(ProspectStore::enregistrer(kAccount, older));
        await(ProspectStore::enregistrer(kAccount, newer));
        QList<Prospect> list = await(ProspectStore::load(kAccount));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.first().id, QStringLiteral("2")); // latest change first

        // Two changes of one prospect started together, each of its own
        // keys: neither undoes the other.
        ProspectChanges stage;
        stage.etape = EtapePipeline::negociation;
        ProspectChanges followUp;
        followUp.relanceLe = kNow.addDays(2);
        // Both calls start before either is awaited. Each passes only its own changes, not a whole
        // record read earlier, which would carry an old value of the other's field.
        auto first = ProspectStore::modifier(kAccount, QStringLiteral("1"), stage);
        auto second = ProspectStore::modifier(kAccount, QStringLiteral("1"), followUp);
        QVERIFY(await(std::move(first)));
        QVERIFY(await(std::move(second)));
        list = await(ProspectStore::load(kAccount));
        QCOMPARE(list.first().id, QStringLiteral("1"));
        QCOMPARE(list.first().etape, EtapePipeline::negociation);
        QCOMPARE(list.first().relanceLe, std::optional<QDateTime>(kNow.addDays(2)));

        // Another account never sees them.
        QCOMPARE(await(ProspectStore::load(QStringLiteral("acct-other"))).size(), 0);

        await(ProspectStore::supprimer(kAccount, QStringLiteral("2")));
        // Deleting an id that is not stored is no error and leaves the list as it was.
        await(ProspectStore::supprimer(kAccount, QStringLiteral("absent")));
        QCOMPARE(await(ProspectStore::load(kAccount)).size(), 1);
    }

    // A damaged prospect (or one whose date would not write back) never
    // hides the others, and stays stored as it is.
    void aDamagedProspectHidesNoOther() {
        await(ProspectStore::enregistrer(kAccount, at("1", EtapePipeline::nouveau, 0)));
        const QString key = Preferences::storageKeyFor(kAccount, ProspectStore::kKey);
        // Seeded directly in the fake, since enregistrer takes a Prospect and could not write such
        // text. This record is not JSON at all; the next one parses, but its date is refused by
        // Prospect::fromJson.
        prefs->seedRecord(key, "2", "{pas du json");
        prefs->seedRecord(
            key, "3",
            R"({"id":"3","createdAt":"9999-12-31T23:00:00-14:00","updatedAt":"2025-03-14T09:30:00.000"})");
        // Taken before the load and compared after it, so a load that dropped or rewrote the
        // damaged records would fail the test.
        const QStringList stored = prefs->records(key);
        const QList<Prospect> list = await(ProspectStore::load(kAccount));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().id, QStringLiteral("1"));
        QCOMPARE(prefs->records(key), stored);
    }

  private:
    // Set by init before each test; the tests use it to reach the raw records beneath
    // ProspectStore.
    FakePreferences *prefs = nullptr;
};

QTEST_MAIN(ProspectsTest)
#include "tst_prospects.moc"
