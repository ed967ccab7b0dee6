/*
 * Checks the quote record, the form model that edits it, the list model that shows it and the
 * device store that keeps it, without any server. init installs new fake preferences under one
 * account for each test, so nothing stored carries over. Tests that save go through DevisStore and
 * read back either through it or through the raw records of the fake preferences, which show what
 * was really written. Form tests call startFrom before lire, which turns typed texts into a quote
 * or into messages. Most fixed dates derive from kCreated; tests of expiry and order work from the
 * current time instead.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "await.h"
#include "core/api/api_exception.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences.h"
#include "core/ui/nombre_saisi.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/devis/data/devis_models.h"
#include "features/devis/data/devis_store.h"

namespace {
// Passed to the store calls and also made the current account in init, for the catalogue model,
// which is built without being given one.
const QString kAccount = QStringLiteral("acct-devis");
const QDateTime kCreated(QDate(2026, 3, 5), QTime(14, 30));

// Total 2.5 × 150000 + 100001 = 475001. The deposit, 12.5 % of it, is 59375.125, so 59375 in whole
// francs, and the balance is 415626. The fractions in the quantity and the percentage make a lost
// decimal visible after a round trip.
Devis sample() {
    Devis d = Devis::nouveau(kCreated);
    d.clientNom = QStringLiteral("Awa Koné");
    d.clientTel = QStringLiteral("0707070707");
    d.nomEvenement = QStringLiteral("Mariage Koné");
    d.espaceId = QStringLiteral("esp-1");
    d.espaceNom = QStringLiteral("Salle Ivoire");
    d.dateDebut = QDateTime(QDate(2026, 4, 11), QTime(14, 0));
    d.dateFin = QDateTime(QDate(2026, 4, 11), QTime(23, 0));
    d.lignes = {{QStringLiteral("Location salle"), 2.5, 150000}, {QStringLiteral("Buffet"), 1, 100001}};
    d.acomptePct = 12.5;
    return d;
}

QJsonObject object(const char *text) {
    return QJsonDocument::fromJson(text).object();
}

// One form line as texts, the way lire takes it: designation, quantity and price. The origin stays
// at -1 for lines typed from nothing; the round trip test uses the lines of initialLines instead.
QVariantMap line(const QString &d, const QString &q, const QString &p, int origin = -1) {
    return {{"d", d}, {"q", q}, {"p", p}, {"origin", origin}};
}

// A set of fields that lire accepts as it is, so a test that spoils one of them knows which one
// was refused. Numbers are texts here, as typed.
QVariantMap fields(const QString &acompte = QStringLiteral("30")) {
    return {{"clientNom", "Awa"}, {"clientTel", "0707"}, {"clientEmail", ""}, {"nomEvenement", "Gala"},
            {"nbInvites", "50"},  {"acompte", acompte},  {"validite", "15"},  {"conditions", ""}};
}
} // namespace

// A quote's sums and dates, its stored form, the French figures typed into
// its form, the signature that no longer stands once its terms change, and
// the device lists of quotes and options.
class DevisRecordsTest : public QObject {
    Q_OBJECT
    FakePreferences *prefs = nullptr;
    // Owned here; the current container is a raw pointer to it, set in init and cleared in
    // cleanup.
    std::unique_ptr<ProviderContainer> container;

  private slots:
    void init() {
        prefs = FakePreferences::install();
        FakeSecureStorage::install();
        Preferences::instance().setAccount(kAccount);
        // Cleared before the assignment below, so the current pointer never refers to a destroyed
        // container.
        ProviderContainer::setCurrent(nullptr);
        container = std::make_unique<ProviderContainer>();
        ProviderContainer::setCurrent(container.get());
    }

    void cleanup() {
        // The order matters: the pointer is cleared while the container still exists.
        ProviderContainer::setCurrent(nullptr);
        container.reset();
    }

    void arithmetic_data() {
        QTest::addColumn<QList<LigneDevis>>("lignes");
        QTest::addColumn<double>("acompte");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("deposit");
        QTest::addColumn<double>("balance");
        // With no lines all three sums are 0, whatever the percentage.
        QTest::newRow("no lines") << QList<LigneDevis>() << 30.0 << 0.0 << 0.0 << 0.0;
        // The deposit in whole francs, the balance what is left: the two
        // the client reads add up to the total.
        QTest::newRow("odd total") << QList<LigneDevis>{{"Salle", 2, 150000}, {"Buffet", 1, 100001}} << 30.0
                                   << 400001.0 << 120000.0 << 280001.0;
        // The half goes up: 50 % of 1001 is 500.5, so the deposit is 501. The balance is 1001 -
        // 501 = 500; rounding it separately would also give 501, and the two would add up to 1002.
        QTest::newRow("odd total, half")
            << QList<LigneDevis>{{"Salle", 1, 1001}} << 50.0 << 1001.0 << 501.0 << 500.0;
        // 2.5 × 40000 = 100000, and 12.5 % of it is 12500 exactly: neither the quantity nor the
        // percentage may be cut to a whole number on the way.
        QTest::newRow("fractional quantity and deposit")
            << QList<LigneDevis>{{"Heures DJ", 2.5, 40000}} << 12.5 << 100000.0 << 12500.0 << 87500.0;
        QTest::newRow("no deposit") << QList<LigneDevis>{{"Salle", 1, 250000}} << 0.0 << 250000.0 << 0.0
                                    << 250000.0;
        // An option picked from the catalogue is a line like any other.
        QTest::newRow("options as lines")
            << QList<LigneDevis>{{"Buffet 3 services", 1, 500000}, {"DJ + sono (6h)", 1, 200000}} << 30.0
            << 700000.0 << 210000.0 << 490000.0;
    }
    void arithmetic() {
        QFETCH(QList<LigneDevis>, lignes);
        QFETCH(double, acompte);
        QFETCH(double, total);
        QFETCH(double, deposit);
        QFETCH(double, balance);
        Devis d = Devis::nouveau(kCreated);
        d.lignes = lignes;
        d.acomptePct = acompte;
        // QCOMPARE allows doubles a tiny relative difference, far below one franc on these sums,
        // so a rounding mistake still fails.
        QCOMPARE(d.montantTotal(), total);
        QCOMPARE(d.acompteMontant(), deposit);
        QCOMPARE(d.solde(), balance);
        // A reservation made from it carries the total unrounded.
        QCOMPARE(d.toReservationMap().value("montantTotal").toDouble(), total);
        QCOMPARE(d.conversionBody().value("montantTotal").toDouble(), total);
    }

    // Two ages, one day on either side of the default validity of 15 days, for each status. Only a
    // sent quote can expire: a draft, a signed, a refused or a converted one stays as it is after
    // 16 days.
    void validityAndExpiry_data() {
        QTest::addColumn<QString>("statut");
        QTest::addColumn<int>("ageDays");
        QTest::addColumn<bool>("expired");
        for (const char *s : {"brouillon", "envoye", "signe", "refuse", "converti"}) {
            // QLatin1String makes this a comparison of the text; comparing the bare pointers would
            // not be.
            QTest::addRow("%s, 16 days", s) << QString::fromLatin1(s) << 16 << (QLatin1String(s) == "envoye");
            QTest::addRow("%s, 14 days", s) << QString::fromLatin1(s) << 14 << false;
        }
    }
    void validityAndExpiry() {
        QFETCH(QString, statut);
        QFETCH(int, ageDays);
        QFETCH(bool, expired);
        // Read once and handed to both isExpire and carteDe, so that the quote's age is the same
        // in every check.
        const QDateTime now = QDateTime::currentDateTime();
        Devis d = Devis::nouveau(now.addDays(-ageDays));
        d.statut = DevisStatuts::depuisNom(statut);
        // For 16 days the validity ended yesterday, for 14 it ends tomorrow.
        QCOMPARE(d.dateValidite(), now.addDays(-ageDays).addDays(15));
        QCOMPARE(d.isExpire(now), expired);
        // "Expiré" is only a label on the card, worked out from the date; the stored status stays
        // envoye.
        QCOMPARE(DevisListModel::carteDe(d, now).value("statutLabel").toString(),
                 expired ? QStringLiteral("Expiré") : DevisStatuts::label(d.statut));
    }

    void newQuote() {
        const Devis d = Devis::nouveau(kCreated);
        // The id is the creation time in microseconds, taken from a clock in milliseconds. Two
        // quotes created at the same instant would share an id, so tests that keep several give
        // them different dates.
        QCOMPARE(d.id, QString::number(kCreated.toMSecsSinceEpoch() * 1000));
        // The date part is the creation day, and the last part runs from 100 to 999, never with a
        // leading zero.
        QVERIFY2(QRegularExpression("^DEV-20260305-[1-9][0-9]{2}$").match(d.reference).hasMatch(),
                 qPrintable(d.reference));
        QCOMPARE(d.statut, DevisStatut::brouillon);
        QCOMPARE(d.nbInvites, 50);
        // Other tests lean on these defaults: the expiry rows on the 15 days, and the empty
        // deposit field on the 30 %.
        QCOMPARE(d.acomptePct, 30.0);
        QCOMPARE(d.validiteJours, 15);
        QCOMPARE(d.typeEvenement, QStringLiteral("mariage"));
        QCOMPARE(d.conditions, Devis::kConditionsStandard);
    }

    // French ways of typing figures, as the form reads them: the meant
    // figure, or a French message under the field; never another figure.
    void frenchFigures_data() {
        QTest::addColumn<QString>("field"); // "q" quantity, "p" price, "acompte"
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("read"); // -1: refused
        QTest::newRow("price grouped by a space") << "p"
                                                  << "150 000" << 150000.0;
        QTest::newRow("price grouped by a no-break space") << "p"
                                                           << "1\u00a0500\u00a0000" << 1500000.0;
        QTest::newRow("price plain") << "p"
                                     << "150000" << 150000.0;
        // Refused rather than read as 150, which is what a plain conversion to a number would make
        // of it.
        QTest::newRow("price with a point of thousands") << "p"
                                                         << "150.000" << -1.0;
        QTest::newRow("price with points of thousands") << "p"
                                                        << "1.500.000" << -1.0;
        // A typed price is in whole francs, while a quantity or a deposit may have decimals.
        QTest::newRow("price with a comma") << "p"
                                            << "12,5" << -1.0;
        QTest::newRow("price badly grouped") << "p"
                                             << "15 00" << -1.0;
        // An empty price counts as 0 and an empty quantity as 1; neither is an error.
        QTest::newRow("price empty") << "p"
                                     << "" << 0.0;
        QTest::newRow("quantity with a comma") << "q"
                                               << "12,5" << 12.5;
        QTest::newRow("quantity with a point") << "q"
                                               << "2.5" << 2.5;
        QTest::newRow("quantity whole") << "q"
                                        << "3" << 3.0;
        QTest::newRow("quantity empty") << "q"
                                        << "" << 1.0;
        // This could mean 1.5 or 1500, so it is refused, while 2.5 above has only one reading.
        QTest::newRow("quantity of thousands with a point") << "q"
                                                            << "1.500" << -1.0;
        QTest::newRow("quantity with two separators") << "q"
                                                      << "1.500,5" << -1.0;
        QTest::newRow("deposit with a comma") << "acompte"
                                              << "12,5" << 12.5;
        // A deposit cannot exceed 100 %; this is a bound on the value, not on the way it is typed.
        QTest::newRow("deposit above the whole") << "acompte"
                                                 << "120" << -1.0;
        // Left empty, the deposit takes the default of 30 %.
        QTest::newRow("deposit empty") << "acompte"
                                       << "" << 30.0;
    }
    void frenchFigures() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(double, read);
        DevisFormModel form;
        form.startFrom(Devis::nouveau(kCreated), false);
        const bool deposit = field == QLatin1String("acompte");
        // Only the field under test gets the typed text; the other figures are valid, so a refusal
        // can come from nothing else.
        const QVariantList lines{line("Salle", field == "q" ? typed : "1", field == "p" ? typed : "1000")};
        const DevisFormModel::Lecture lecture = form.lire(fields(deposit ? typed : "30"), lines);
        if (read < 0) {
            QVERIFY(!lecture.devis);
            // Errors of a line are found by its index and then by the field's letter, the same "q"
            // or "p" as in the line's map. The deposit is a field of the whole quote and has its
            // message in fieldErrors.
            const QString message = deposit ? lecture.fieldErrors.value("acompte").toString()
                                            : lecture.lineErrors.value(0).toMap().value(field).toString();
            QVERIFY2(!message.isEmpty(), "refused without saying why");
            // The message must help the user: either it shows an example, or it names the upper
            // bound.
            QVERIFY2(message.contains("ex.") || message.contains("Au plus"), qPrintable(message));
            return;
        }
        QVERIFY(lecture.devis);
        const LigneDevis &l = lecture.devis->lignes.value(0);
        // Picks the figure that belongs to the field under test: the quote's deposit, the line's
        // quantity or its price.
        QCOMPARE(deposit ? lecture.devis->acomptePct : field == "q" ? l.quantite : l.prixUnitaire, read);
    }

    void formChecksBeforeSaving() {
        DevisFormModel form;
        form.startFrom(Devis::nouveau(kCreated), false);
        QVariantMap missing = fields();
        // Spaces alone count as an empty name.
        missing.insert("clientNom", "  ");
        DevisFormModel::Lecture lecture = form.lire(missing, {line("Salle", "1", "1000")});
        QVERIFY(!lecture.devis);
        QCOMPARE(lecture.fieldErrors.value("clientNom").toString(), QStringLiteral("Requis"));

        // A line with a price but no designation counts in the live total
        // and is dropped by the save; none left is refused.
        QCOMPARE(form.total({line("", "2", "5 000")}), form.total({line("x", "2", "5 000")}));
        // The only line has a blank designation, so nothing is left to save and the whole form is
        // refused with a general message, not one under a field.
        lecture = form.lire(fields(), {line("  ", "1", "1000")});
        QVERIFY(!lecture.devis);
        QCOMPARE(lecture.message, QStringLiteral("Ajoutez au moins une ligne de prestation."));
        // The unnamed line is dropped with its 1000, and the other one gives 1.5 × 10000 = 15000.
        lecture = form.lire(fields(), {line("", "1", "1000"), line("Salle", "1,5", "10 000")});
        QVERIFY(lecture.devis);
        QCOMPARE(lecture.devis->lignes.size(), 1);
        QCOMPARE(lecture.devis->montantTotal(), 15000.0);
    }

    // A start set with no end, or past the end, puts the end eight hours later. A start that stays
    // before the end is not covered here, and setEnd stores what it is given.
    void startAndEnd() {
        DevisFormModel form;
        const QDateTime day(QDate(2026, 3, 14), QTime(0, 0));
        // No end is set yet, so 10:00 gives 18:00.
        form.setStart(day, 10, 0);
        QCOMPARE(form.end(), QDateTime(QDate(2026, 3, 14), QTime(18, 0)));
        form.setEnd(day, 12, 0);
        // The end stood at 12:00 on the 14th and the start moves to 9:00 on the 15th, which gives
        // 17:00 on the 15th.
        form.setStart(day.addDays(1), 9, 0); // after the end: the end follows
        QCOMPARE(form.end(), QDateTime(QDate(2026, 3, 15), QTime(17, 0)));
        form.setEnd(day, 8, 0); // before the start: taken as picked
        QCOMPARE(form.end(), QDateTime(QDate(2026, 3, 14), QTime(8, 0)));
    }

    // Opened in the form and saved untouched, a stored quote comes back
    // with the very figures it had: 12.5 % stays 12.5, 2.25 stays 2.25.
    void roundTripThroughStorageAndForm() {
        Devis stored = sample();
        // A price with decimals is refused when typed, yet a stored one must pass through the form
        // unharmed. This line is the third, read back below at index 2.
        stored.lignes.append({QStringLiteral("Heures sono"), 2.25, 12345.5});
        stored.signatureBase64 = QStringLiteral("iVBORw0KGgo=");
        // The milliseconds are set so that a stored form that cut them would fail the comparison.
        stored.signeLe = QDateTime(QDate(2026, 3, 6), QTime(9, 15, 30, 250));
        stored.signeParNom = stored.clientNom;
        stored.statut = DevisStatut::signe;
        await(DevisStore::enregistrerFormulaire(kAccount, stored));
        const QList<Devis> loaded = await(DevisStore::loadDevis(kAccount));
        QCOMPARE(loaded.size(), 1);
        // The whole JSON form is compared, so a field lost in storage fails here even if no test
        // names it.
        QCOMPARE(loaded.first().toJson(), stored.toJson());

        DevisFormModel form;
        // The flag is true for a quote that is already stored; the tests that start from a new one
        // pass false.
        form.startFrom(loaded.first(), true);
        // These are the texts the form would show, handed back to lire as if the user had changed
        // nothing.
        QVariantMap typed = form.initial();
        QVariantList lines;
        for (const QVariant &l : form.initialLines())
            lines.append(l);
        const DevisFormModel::Lecture lecture = form.lire(typed, lines);
        QVERIFY(lecture.devis);
        await(DevisStore::enregistrerFormulaire(kAccount, *lecture.devis));
        const Devis again = await(DevisStore::loadDevis(kAccount)).first();
        QCOMPARE(again.acomptePct, 12.5);
        QCOMPARE(again.lignes.value(2).quantite, 2.25);
        QCOMPARE(again.lignes.value(2).prixUnitaire, 12345.5);
        QCOMPARE(again.toJson(), stored.toJson()); // the signature stands: same terms
    }

    // The "check" word chooses what the test verifies: "unreadable" expects a FormatError, the
    // others name a value that must have been filled in.
    void readingStoredQuotes_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("check");
        // A status the program does not know makes the quote a draft instead of making it
        // unreadable.
        QTest::newRow("unknown status")
            << R"({"id":"1","reference":"DEV-1","createdAt":"2026-03-05T14:30:00.000","statut":"perdu"})"
            << "brouillon";
        QTest::newRow("no status")
            << R"({"id":"1","reference":"DEV-1","createdAt":"2026-03-05T14:30:00.000"})"
            << "brouillon";
        // A line's missing figures get the same defaults as empty fields in the form: quantity 1
        // and price 0.
        QTest::newRow("line without quantity or price")
            << R"({"id":"1","reference":"DEV-1","createdAt":"2026-03-05T14:30:00.000","lignes":[{"designation":"Salle"}]})"
            << "quantite 1 prix 0";
        QTest::newRow("no conditions")
            << R"({"id":"1","reference":"DEV-1","createdAt":"2026-03-05T14:30:00.000"})"
            << "conditions empty";
        // A number of guests with a fraction is refused, not rounded.
        QTest::newRow("guests not whole")
            << R"({"id":"1","reference":"DEV-1","createdAt":"2026-03-05T14:30:00.000","nbInvites":2.5})"
            << "unreadable";
        QTest::newRow("no creation date") << R"({"id":"1","reference":"DEV-1"})"
                                          << "unreadable";
        // dateDebut may be missing, but when it is there it has to be a date.
        QTest::newRow("date not a date")
            << R"({"id":"1","reference":"DEV-1","createdAt":"2026-03-05T14:30:00.000","dateDebut":"demain"})"
            << "unreadable";
        QTest::newRow("a date with an offset")
            << R"({"id":"1","reference":"DEV-1","createdAt":"2026-03-05T14:30:00.000+02:00"})"
            << "brouillon";
        // Kept in local time, these would be written back as 10000-01-01 or
        // year 0, which no reader takes.
        QTest::newRow("an offset past year 9999")
            << R"({"id":"1","reference":"DEV-1","createdAt":"9999-12-31T23:00:00-14:00"})"
            << "unreadable";
        // Fourteen hours ahead of UTC, this midnight is 10:00 of the day before in UTC, which is
        // already outside year 1.
        QTest::newRow("an offset before year 1")
            << R"({"id":"1","reference":"DEV-1","createdAt":"2026-03-05T14:30:00.000","signeLe":"0001-01-01T00:00:00+14:00"})"
            << "unreadable";
        // Figures within what the form takes: a validity of 9e15 days
        // overflowed the date it gives.
        QTest::newRow("validity past ten years")
            << R"({"id":"1","reference":"DEV-1","createdAt":"2026-03-05T14:30:00.000","validiteJours":9e15})"
            << "unreadable";
        // 1e19 is more than a signed 64-bit integer holds, so the bound has to be checked before
        // any conversion to an integer.
        QTest::newRow("guests past a million")
            << R"({"id":"1","reference":"DEV-1","createdAt":"2026-03-05T14:30:00.000","nbInvites":1e19})"
            << "unreadable";
        QTest::newRow("a price past the bound")
            << R"({"id":"1","reference":"DEV-1","createdAt":"2026-03-05T14:30:00.000","lignes":[{"prixUnitaire":1e300}]})"
            << "unreadable";
        // A single bad line makes the whole quote unreadable: dropping the line would change the
        // total without a word.
        QTest::newRow("a negative quantity")
            << R"({"id":"1","reference":"DEV-1","createdAt":"2026-03-05T14:30:00.000","lignes":[{"quantite":-2}]})"
            << "unreadable";
        QTest::newRow("a deposit over 100 %")
            << R"({"id":"1","reference":"DEV-1","createdAt":"2026-03-05T14:30:00.000","acomptePct":150})"
            << "unreadable";
    }
    void readingStoredQuotes() {
        QFETCH(QString, json);
        QFETCH(QString, check);
        const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
        if (check == "unreadable") {
            // fromJson throws before there is a quote, so the test ends here.
            QVERIFY_THROWS_EXCEPTION(FormatError, Devis::fromJson(o));
            return;
        }
        const Devis d = Devis::fromJson(o);
        // One branch per "check" word: a row with a new word would pass on the reading alone until
        // it gets its own.
        if (check == "brouillon")
            QCOMPARE(d.statut, DevisStatut::brouillon);
        if (check == "quantite 1 prix 0") {
            QCOMPARE(d.lignes.value(0).quantite, 1.0);
            QCOMPARE(d.lignes.value(0).prixUnitaire, 0.0);
        }
        if (check == "conditions empty")
            QVERIFY(d.conditions.isEmpty());
    }

    // One damaged quote never hides the others; it stays stored as it is.
    void anUnreadableQuoteIsLeftAsStoredAndHidesNoOther() {
        // The key under which the fake preferences keep this account's quotes, needed to write and
        // read records behind the store's back.
        const QString key = Preferences::storageKeyFor(kAccount, DevisStore::kDevisKey);
        await(DevisStore::enregistrerFormulaire(kAccount, sample()));
        // Written straight into the preferences: the store writes quotes from a Devis and would
        // not produce such a record.
        prefs->seedRecord(key, "x", "{pas du json");
        const QString pastYear9999 =
            R"({"id":"y","reference":"DEV-2","createdAt":"9999-12-31T23:00:00-14:00"})";
        prefs->seedRecord(key, "y", pastYear9999);
        // Taken after the damaged records are in and before the load, then compared after it:
        // reading must neither delete nor rewrite what it cannot read.
        const QStringList stored = prefs->records(key);
        const QList<Devis> all = await(DevisStore::loadDevis(kAccount));
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().id, sample().id);
        QCOMPARE(prefs->records(key), stored);
        QVERIFY(stored.contains(pastYear9999));
    }

    void reservationMap() {
        Devis d = sample();
        // Without a space the name becomes a dash, while a missing date leaves its key out of the
        // map altogether.
        d.espaceNom.reset();
        d.dateDebut.reset();
        d.dateFin.reset();
        const QVariantMap map = d.toReservationMap();
        QCOMPARE(map.value("espace").toMap().value("nom").toString(), QStringLiteral("—"));
        QVERIFY(!map.contains("dateDebut"));
        QVERIFY(!map.contains("dateFin"));
        QCOMPARE(map.value("typeEvenement").toString(), QStringLiteral("mariage"));
        QCOMPARE(map.value("cautionVersee").toInt(), 0);
    }

    // The deposit goes to the reservation, and to the contract, as paid only
    // once it was recorded as received.
    void depositSentAsPaidOnlyOnceReceived() {
        Devis d = sample();
        QCOMPARE(d.conversionBody().value("acompteVerse").toDouble(), 0.0);
        QCOMPARE(d.toReservationMap().value("acompteVerse").toDouble(), 0.0);
        // Only this flag changes between the two groups of checks. For the sample, the amount paid
        // goes from 0 to 59375.
        d.acompteEncaisse = true;
        QCOMPARE(d.conversionBody().value("acompteVerse").toDouble(), d.acompteMontant());
        QCOMPARE(d.toReservationMap().value("acompteVerse").toDouble(), d.acompteMontant());
    }

    void conversionBody() {
        Devis d = sample();
        // An empty e-mail leaves the key out of the body instead of sending an empty text.
        d.clientEmail.clear();
        const QJsonObject body = d.conversionBody();
        QVERIFY(!body.contains("clientEmail"));
        QCOMPARE(body.value("notes").toString(), QStringLiteral("Créé depuis le devis ") + d.reference);
        // Local times go out converted to UTC, with milliseconds and a final Z. A local time sent
        // as it stands would be off by the zone's offset.
        QCOMPARE(body.value("dateDebut").toString(),
                 d.dateDebut->toUTC().toString("yyyy-MM-ddTHH:mm:ss.zzz") + "Z");
        QCOMPARE(body.value("nbInvites").toInt(), 50);
        // The dates are still there: the missing space alone gives the message, which names both.
        d.espaceId.reset();
        QCOMPARE(d.manquePourConvertir(),
                 QStringLiteral("Renseignez un espace et les dates de début/fin avant de convertir."));
    }

    // A signature stands for the terms it was given to.
    void signatureDroppedWhenTermsChange_data() {
        // The terms are the lines, the dates and the deposit. The client's name and the conditions
        // can change without touching the signature.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("kept");
        QTest::newRow("client's name") << "client" << true;
        QTest::newRow("conditions") << "conditions" << true;
        QTest::newRow("a price") << "price" << false;
        QTest::newRow("a quantity") << "quantity" << false;
        QTest::newRow("a line added") << "line" << false;
        QTest::newRow("the start") << "start" << false;
        QTest::newRow("the end") << "end" << false;
        QTest::newRow("the deposit") << "deposit" << false;
    }
    void signatureDroppedWhenTermsChange() {
        QFETCH(QString, change);
        QFETCH(bool, kept);
        Devis signedQuote = sample();
        signedQuote.statut = DevisStatut::signe;
        signedQuote.signatureBase64 = QStringLiteral("iVBORw0KGgo=");
        signedQuote.signeLe = kCreated.addDays(1);
        signedQuote.signeParNom = signedQuote.clientNom;
        // Stored first, because the save compares the new terms with those of the stored quote.
        await(DevisStore::enregistrerFormulaire(kAccount, signedQuote));

        // The copy still carries the signature and the status signe, so if they are gone
        // afterwards it is the save that removed them.
        Devis edited = signedQuote;
        if (change == "client")
            edited.clientNom = QStringLiteral("Awa Koné-Traoré");
        if (change == "conditions")
            edited.conditions = QStringLiteral("Autres conditions");
        // One franc is enough: there is no margin below which a change is let through.
        if (change == "price")
            edited.lignes[0].prixUnitaire += 1;
        if (change == "quantity")
            edited.lignes[0].quantite = 3;
        if (change == "line")
            edited.lignes.append({QStringLiteral("Décoration"), 1, 50000});
        if (change == "start")
            edited.dateDebut = edited.dateDebut->addSecs(3600);
        if (change == "end")
            edited.dateFin = edited.dateFin->addSecs(3600);
        if (change == "deposit")
            edited.acomptePct = 50;
        await(DevisStore::enregistrerFormulaire(kAccount, edited));
        const Devis saved = await(DevisStore::loadDevis(kAccount)).first();
        QCOMPARE(saved.signatureBase64.has_value(), kept);
        QCOMPARE(saved.signeLe.has_value(), kept);
        // When the signature goes, the status goes back to draft with it, so no quote stays marked
        // as signed without one.
        QCOMPARE(saved.statut, kept ? DevisStatut::signe : DevisStatut::brouillon);
    }

    // The form saves only what it edits: a status or a conversion recorded
    // while it was open stays.
    void formSaveKeepsWhatOthersWrote() {
        // Stands for the quote as the form opened it: a draft without a reservation.
        const Devis base = sample();
        await(DevisStore::enregistrerFormulaire(kAccount, base));
        QJsonObject converted{{"statut", "converti"}, {"reservationId", "r-1"}};
        // changer merges the given keys into the stored record and leaves the rest of it alone.
        await(DevisStore::changer(kAccount, base.id, converted));
        // Copied from the old base, so it still says draft. Saving it whole would undo the
        // conversion, and the quote could then be converted a second time.
        Devis edited = base;
        edited.nomEvenement = QStringLiteral("Mariage Koné & Traoré");
        await(DevisStore::enregistrerFormulaire(kAccount, edited));
        const Devis saved = await(DevisStore::loadDevis(kAccount)).first();
        QCOMPARE(saved.nomEvenement, edited.nomEvenement);
        QCOMPARE(saved.statut, DevisStatut::converti);
        QCOMPARE(saved.reservationId.value_or(QString()), QStringLiteral("r-1"));
    }

    void quotesOneRowEachNewestFirst() {
        const QDateTime now = QDateTime::currentDateTime();
        Devis older = Devis::nouveau(now.addDays(-2));
        Devis newer = Devis::nouveau(now);
        await(DevisStore::enregistrerFormulaire(kAccount, older));
        await(DevisStore::enregistrerFormulaire(kAccount, newer));
        // Saved again after the newer one, yet expected second: the order follows the creation
        // date, not the last save.
        older.clientNom = QStringLiteral("Edité");
        await(DevisStore::enregistrerFormulaire(kAccount, older));
        QList<Devis> all = await(DevisStore::loadDevis(kAccount));
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0).id, newer.id);
        QCOMPARE(all.at(1).clientNom, QStringLiteral("Edité"));
        // Three saves leave two records: saving a quote again replaces its own record.
        QCOMPARE(prefs->records(Preferences::storageKeyFor(kAccount, DevisStore::kDevisKey)).size(), 2);
        // Deleting an id that is not stored is no error and removes nothing.
        await(DevisStore::supprimer(kAccount, QStringLiteral("absent")));
        await(DevisStore::supprimer(kAccount, newer.id));
        QCOMPARE(await(DevisStore::loadDevis(kAccount)).size(), 1);
        // Another account sees none of them.
        QVERIFY(await(DevisStore::loadDevis(QStringLiteral("acct-autre"))).isEmpty());
    }

    // The catalogue of an account that never changed it holds four starting options. Reading them
    // stores nothing; the first change writes them down together with the change.
    void optionsCatalogue() {
        QList<OptionAdditionnelle> options = await(DevisStore::loadOptions(kAccount));
        QCOMPARE(options.size(), 4);
        const MargeCatalogue start = MargeCatalogue::de(options);
        QCOMPARE(start.catalogue, 1070000.0);
        QCOMPARE(start.marge, 370000.0);
        // 370000 / 1070000 is 34.6 %, shown rounded to a whole percent.
        QCOMPARE(start.taux(), QStringLiteral("35%"));
        QVERIFY(prefs->records(Preferences::storageKeyFor(kAccount, DevisStore::kOptionsKey)).isEmpty());

        // A new option goes last whatever its category; an edit stays in place.
        const OptionAdditionnelle chaises{QStringLiteral("n1"), QStringLiteral("Chaises"),
                                          CategorieOption::traiteur, 50000, 0};
        await(DevisStore::enregistrerOption(kAccount, chaises));
        // Edited from the list read before the new option was added. The option keeps its id, so
        // the save finds it and leaves it at index 2.
        OptionAdditionnelle dj = options.at(2);
        dj.prixClient = 250000;
        await(DevisStore::enregistrerOption(kAccount, dj));
        options = await(DevisStore::loadOptions(kAccount));
        QCOMPARE(options.size(), 5);
        QCOMPARE(options.last().id, QStringLiteral("n1"));
        QCOMPARE(options.at(2).prixClient, 250000.0);
        QCOMPARE(options.last().marge(), 50000.0);

        // Emptied, it stays empty.
        for (const OptionAdditionnelle &o : options)
            await(DevisStore::supprimerOption(kAccount, o.id));
        // An emptied catalogue must differ in storage from one never touched, or the starting
        // options would come back.
        QVERIFY(await(DevisStore::loadOptions(kAccount)).isEmpty());
        // With no options the total is 0, and the rate is given as 0 % instead of dividing by it.
        QCOMPARE(MargeCatalogue::de({}).taux(), QStringLiteral("0%"));
    }

    // A price must be above 0, while the cost may stay empty. Both follow the rule for typed
    // prices: spaces between thousands are fine, a point or a comma is not.
    void optionForm_data() {
        QTest::addColumn<QString>("prix");
        QTest::addColumn<QString>("cout");
        QTest::addColumn<bool>("stored");
        QTest::newRow("grouped price") << "150 000"
                                       << "" << true;
        QTest::newRow("price with a point of thousands") << "150.000"
                                                         << "" << false;
        QTest::newRow("price of 0") << "0"
                                    << "" << false;
        QTest::newRow("blank price") << " "
                                     << "" << false;
        QTest::newRow("cost with a comma") << "150000"
                                           << "12,5" << false;
    }
    void optionForm() {
        QFETCH(QString, prix);
        QFETCH(QString, cout);
        QFETCH(bool, stored);
        OptionsCatalogueModel model;
        // The empty id asks for a new option. The returned value tells at once whether the form
        // was accepted, before the write has finished.
        QCOMPARE(model.enregistrer(QString(), QStringLiteral("Photographe"), QStringLiteral("photographe"),
                                   prix, cout),
                 stored);
        // Waits for the write, which ends after enregistrer has returned. An accepted option gives
        // five records, the four starting ones and the new one; a refused one must not write even
        // the starting options.
        QTRY_COMPARE(prefs->records(Preferences::storageKeyFor(kAccount, DevisStore::kOptionsKey)).size(),
                     stored ? 5 : 0);
        if (!stored) {
            const QVariantMap errors = model.erreurs(prix, cout);
            // A price of 0 or a blank one may be refused without a message. Any other refusal must
            // explain itself under the price or the cost.
            QVERIFY(prix.trimmed() == "0" || prix.trimmed().isEmpty() ||
                    !errors.value("prix").toString().isEmpty() || !errors.value("cout").toString().isEmpty());
        }
    }

    // The status chips keep the quotes of that stored status, in the list's
    // order; an old sent quote stays under "Envoyé" with its "Expiré" pill.
    void listFilter() {
        const QDateTime now = QDateTime::currentDateTime();
        QList<Devis> all;
        // Against the 15 days of validity, the sent quote of 20 days is expired and the one of 1
        // day is not. The draft of 30 days is old but cannot expire.
        for (const auto &[statut, age] :
             {std::pair{DevisStatut::envoye, 1}, std::pair{DevisStatut::signe, 2},
              std::pair{DevisStatut::envoye, 20}, std::pair{DevisStatut::brouillon, 30}}) {
            Devis d = Devis::nouveau(now.addDays(-age));
            d.statut = statut;
            all.append(d);
        }
        // An empty filter keeps every quote.
        QCOMPARE(DevisListModel::filtrer(all, QString()).size(), 4);
        const QList<Devis> sent = DevisListModel::filtrer(all, QStringLiteral("envoye"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).id, all.at(0).id);
        // The second sent quote is the old one: the filter found it by its stored status, and only
        // its card says that it expired.
        QCOMPARE(DevisListModel::carteDe(sent.at(1), now).value("statutLabel").toString(),
                 QStringLiteral("Expiré"));
        QCOMPARE(DevisListModel::carteDe(sent.at(1), now).value("couleur").toString(),
                 QStringLiteral("warning"));
        QVERIFY(DevisListModel::filtrer(all, QStringLiteral("refuse")).isEmpty());
        // A new quote has neither a title nor a client yet, so its card shows fallback texts
        // instead of blanks.
        Devis untitled = Devis::nouveau(now);
        const QVariantMap card = DevisListModel::carteDe(untitled, now);
        QCOMPARE(card.value("titre").toString(), QStringLiteral("Sans titre"));
        QCOMPARE(card.value("client").toString(), QStringLiteral("—"));
    }
};

QTEST_MAIN(DevisRecordsTest)
#include "tst_devis_records.moc"
