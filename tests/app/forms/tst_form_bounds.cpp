// Every form field whose text the back end bounds takes what the back end
// takes, and no more: each form is opened as a user opens it, each such
// field's bound read from the loaded screen is the back end's for the key it
// fills (the table both sides build from), one character more is not taken,
// and the form saved with the longest text in every such field is kept by
// the local back end as typed.
//
// One window for every form: each case starts from the main screen, opens
// its form, fills its bounded fields to their bound and the others as
// needed, saves, then reads the record back from the back end.
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QTest>

#include "../documents/fake_launcher.h"
#include "await.h"
#include "bounds/text_bounds.h"
#include "core/api/text_bounds.h"
#include "core/api/token_storage.h"
#include "core/navigation/navigator.h"
#include "fake_file_selector.h"
#include "features/reservations/data/reservation_form.h"
#include "screen_test.h"

namespace {

// A field whose text goes to a bounded key of a route.
struct Field {
    // Looked up again for every field of every form, so it must be the name of the input itself,
    // the item that has `maximumLength` and `text`, and not of a frame around it.
    QString name;  // its objectName
    // Cut at its first blank by boundOf(): the method before it, the path after it. A path with a
    // variable part is written with its placeholder, as in "/vovad/espaces/{id}/tarifs", never
    // with a real id.
    QString route; // "POST /vovad/espaces"
    // Dots go down into an object and "[]" stands for any element of a list, so
    // "options[].choix[].nom" is one key whatever the group or the choice.
    QString key;   // "nom", "details.telephone", "zones[].nom"
    // The longest text it takes is this stretched to the bound:
    // "prefix|repeated|suffix", e.g. an address "|a|@x.ci".
    QString sample;
    // The form reads what is typed (a key at a time), not a text set at once.
    bool typed = false;
    // The back end keeps the text as sent, or (an account's phone) without
    // its blanks.
    bool withoutBlanks = false;
};

// One row of the test. The case calls open, fills and checks the fields in their order, calls
// save, then calls stored again and again until the texts are there. The closures run long after
// addForms() has returned, so they may capture `this` and copies, but no reference to a local.
struct Form {
    // Must leave every field of `fields` reachable at the same time. A field that shows only on a
    // later step or in another dialog can't be listed there: its form checks it inside save.
    std::function<void()> open;
    // Two fields of one form need samples that differ, because the kept texts are searched for in
    // the whole record without regard to the key that holds them.
    QList<Field> fields;
    // Fills what else the form needs and saves it; fails the test itself
    // when it cannot.
    std::function<void()> save;
    // The back end's record, as JSON text, where the kept texts must be.
    std::function<QString()> stored;
};

QString stretched(const QString &sample, int length) {
    // A sample needs both bars, even with nothing before, between or after them, since three parts
    // are read below. A bar can't be part of the text itself.
    const QStringList parts = sample.split(u'|');
    const QString &prefix = parts.at(0);
    const QString &repeated = parts.at(1);
    const QString &suffix = parts.at(2);
    QString middle;
    // Whole copies of the repeated part are added until there is enough, which may overshoot when
    // it has several characters. It must not be empty, or the loop would never end.
    while (middle.size() < length - prefix.size() - suffix.size())
        middle += repeated;
    // Takes off the overshoot. "|1  |1" at 9 needs a middle of 8: three copies make 9 characters,
    // one is cut, and the text is "1  1  1 " followed by "1". It begins and ends with a digit, so
    // trimming would not change it.
    middle.truncate(qMax(0, int(length - prefix.size() - suffix.size())));
    return prefix + middle + suffix;
}

// Looks up the bound for a field's route and key in the table both sides build from. "PUT
// /organization/payout" with "payoutName" is asked as "PUT", "/organization/payout" and
// "payoutName".
int boundOf(const Field &field) {
    // The three byte arrays are named locals because the string views passed below only point into
    // them: a temporary would be gone before the lookup reads it.
    const QByteArray method = field.route.section(u' ', 0, 0).toLatin1();
    const QByteArray path = field.route.section(u' ', 1).toLatin1();
    const QByteArray key = field.key.toLatin1();
    return zelka::textbounds::textBound(std::string_view(method.constData(), method.size()),
                                        std::string_view(path.constData(), path.size()),
                                        std::string_view(key.constData(), key.size()));
}

// Turns an answer into one line of text that can be searched with contains(). JSON escapes quotes,
// backslashes and control characters, so a sample with one of those would not be found as typed;
// letters, digits, blanks, slashes and accents come out as they are.
QString compact(const QJsonValue &value) {
    // A JSON document holds an array or an object at its top, hence the two branches. Any other
    // value, a null body included, goes through toObject() and comes out as "{}".
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

} // namespace

// All cases share one window, one back end and one signed-in account. Records made by one form
// stay for the next ones, so a readback must look for a text of its own and not count records. Qt
// Test runs the slots in the order they are declared, which is what keeps the signing-up case
// last.
class FormBoundsTest : public ScreenTest {
    Q_OBJECT
  public:
    FormBoundsTest() : ScreenTest(QStringLiteral("bounds")) {}

  private:
    // Each form with its name, in the order the cases run. Filled once, before the data function
    // reads it, and not changed after: the rows hold indexes into it and the running case holds a
    // reference.
    QList<std::pair<QString, Form>> forms;
    // Answers in place of the system's file dialog. The listing form sets what it will choose just
    // before asking for a photo.
    FakeFileSelector *files = nullptr;
    FakeLauncher *launcher = nullptr;
    // Holds the photo on disk and removes it when the test object goes, so the file is still there
    // when the listing form picks it.
    QTemporaryDir dir;
    QStringList photos;
    // The space made in initTestCase(). The closures read it through `this` when they run, so they
    // get the value it has by then, not the one it had when the table was built.
    QString espaceId;
    QString reservationId;
    QString reservationReference;
    QString listingId;
    // A code the back end itself issued for the reservation, so that the gate's scan is judged on
    // the agent's name and not refused for an unknown badge.
    QString badgeCode;
    int serial = 0;

    QQuickItem *stack() const { return ui->found(QStringLiteral("navigator")); }
    // Waited on after a change of screen, so that the next click is not made while the stack still
    // reports itself busy.
    bool stackBusy() const { return stack()->property("busy").toBool(); }

    // Goes straight to a screen without the menus that lead to it. A wait that fails here returns
    // from this helper only: the caller goes on to its next line, and the failure is noticed when
    // the case checks currentTestFailed() after open.
    void push(const QString &screen, const QVariantMap &properties, const QString &shownName) {
        Navigator::instance()->push(screen, properties);
        QTRY_VERIFY(ui->isShown(shownName));
        QTRY_VERIFY(!stackBusy());
    }

    // Waits for an item to stop moving, as in a sheet that slides in, since a tap aimed at its
    // earlier place could miss it.
    void waitStill(const QString &name) { QVERIFY2(ui->waitUntilStill(name), qPrintable(name)); }

    void clickButton(const QString &name) {
        // The item is looked up again at each try, and tested for null first, because a button may
        // be created late or stay disabled until the form has what it needs.
        QTRY_VERIFY(ui->anyItem(name) && ui->anyItem(name)->isEnabled());
        ui->tap(name);
    }

    // The back end's answer to GET `path` as JSON text.
    QString read(const QString &path) {
        // Reads with the test's own `token`, passed with the call, so it works whoever the app is
        // signed in as.
        const TestServer::Answer answer = server.call("GET", path, {}, token);
        // Anything but a 200 gives an empty string. No kept text is found in it, so the polling
        // case just reads again, and fails only when its time is up.
        return answer.status == 200 ? compact(answer.body) : QString();
    }

    // The body the app last sent to `path` by `method`, sent again as it
    // was: the back end's answer (a creation the back end would refuse
    // shows there, even where the form goes on without it).
    int sentAgain(const char *method, const QString &path) {
        const QJsonObject body = server.lastBody(QLatin1String(method), path);
        // Without a body there was no request to repeat. 0 is no HTTP status, so a caller
        // comparing with 201 fails as it should.
        if (body.isEmpty())
            return 0;
        // A second, real request: when the first was accepted as well, the back end now has the
        // record twice.
        return server.call(method, path, body, token).status;
    }

    // Chooses an entry as a user would, without opening the list. `index` counts from 0, so 2
    // takes the third entry.
    void selectIn(const QString &box, int index) {
        QQuickItem *combo = ui->anyFound(box);
        // The entries may come from the back end, after the form is shown. Index 2 waits for at
        // least 3 of them; setting it earlier would choose an entry that is not there yet.
        QTRY_VERIFY(combo->property("count").toInt() > index);
        combo->setProperty("currentIndex", index);
        // A combo box emits `activated` for a user's choice and not when its index is set from
        // code, so it is sent by hand for the handlers that depend on it.
        QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, index));
    }

    void addForms();

  private slots:
    // Makes the records first, through the back end, then opens the app on them. When a check
    // fails here, Qt Test runs none of the cases, so the forms can count on each id below being
    // set.
    void initTestCase() {
        // Both fakes are installed before the app opens, so every screen is loaded with them in
        // place.
        files = FakeFileSelector::install();
        launcher = FakeLauncher::install(FakeLauncher::Answer::Opened);
        // Comes before the calls below, which use the account's address and its token.
        QVERIFY2(prepareSignedIn(), qPrintable(failure));
        // The platform's administrator too, for the administration's forms.
        QCOMPARE(server.call("POST", "/_test/admin/platform-admin", {{"email", ownerEmail}}).status, 200);
        // The forms that open this space pass the same name, "Salle Akwaba", along with its id.
        espaceId = addSpace(QJsonObject{{"nom", "Salle Akwaba"}});
        QVERIFY2(!espaceId.isEmpty(), qPrintable(failure));
        listingId = addSpace(QJsonObject{{"canal", "zelka"},
                                         {"nom", "Villa Lagune"},
                                         {"type", "villa"},
                                         {"description", "Une villa au bord de la lagune, avec jardin."},
                                         {"tarifs", QJsonArray{QJsonObject{{"libelle", "Soirée"},
                                                                           {"type", "soiree"},
                                                                           {"prixBase", 150000}}}}});
        QVERIFY2(!listingId.isEmpty(), qPrintable(failure));
        // An evening that runs past midnight, from 18:30 on the 19th to 02:00 on the 20th, in UTC.
        // The badge, payment and staff forms all work on this one reservation.
        const auto booked = server.call("POST", "/vovad/reservations",
                                        QJsonObject{{"espaceId", espaceId},
                                                    {"clientNom", "Awa Koné"},
                                                    {"nomEvenement", "Mariage Koné"},
                                                    {"dateDebut", "2027-12-19T18:30:00.000Z"},
                                                    {"dateFin", "2027-12-20T02:00:00.000Z"},
                                                    {"montantTotal", 350000}},
                                        token);
        // Checked before the id and the reference are read, because a refused booking would leave
        // both empty and fail much later, on the detail screen.
        QCOMPARE(booked.status, 201);
        reservationId = booked.body.toObject().value("id").toString();
        reservationReference = booked.body.toObject().value("reference").toString();
        // The code sits one level down, in `badge`. A refused call doesn't stop this chain: each
        // missing value reads as empty, and the check that follows catches it.
        badgeCode = server.call("POST", "/vovad/qr/badge",
                                QJsonObject{{"reservationId", reservationId}, {"nomInvite", "Awa Koné"}}, token)
                        .body.toObject()
                        .value("badge")
                        .toObject()
                        .value("codeQr")
                        .toString();
        QVERIFY(!badgeCode.isEmpty());
        QVERIFY(dir.isValid());
        // A real picture, encoded as a JPEG, so that whatever reads the chosen file finds an image
        // and not just a name ending in .jpg.
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(QColor(0xFF, 0x66, 0x00));
        photos = {dir.filePath(QStringLiteral("salle.jpg"))};
        // save() returns false when the file can't be written or Qt has no JPEG support, which is
        // better learnt here than in the listing form.
        QVERIFY(image.save(photos.first(), "JPEG"));
        QVERIFY2(openApp(QStringLiteral("mainScreen")), qPrintable(failure));
        retryAtOnce();
        // Has to be done before this function ends: Qt Test next asks the data function for its
        // rows, and there is one per entry of `forms`.
        addForms();
    }

    // Qt Test calls this before every row, so each form starts from the main screen whatever the
    // one before left open. If the way back fails, that row is not run.
    void init() { QVERIFY2(backTo(QStringLiteral("mainScreen")), qPrintable(failure)); }

    // The form's name becomes the row's name, so one form can be run alone by giving it after the
    // function's name and a colon. The column is an index because a Form, made of closures, is no
    // type Qt Test can carry.
    void everyBoundedFieldTakesWhatTheBackEndTakes_data() {
        QTest::addColumn<int>("form");
        for (qsizetype i = 0; i < forms.size(); ++i)
            QTest::newRow(qPrintable(forms.at(i).first)) << int(i);
    }

    void everyBoundedFieldTakesWhatTheBackEndTakes() {
        QFETCH(int, form);
        // A reference into the table, valid for the whole case since `forms` no longer changes.
        const Form &f = forms.at(form).second;
        // The waits inside are in closures and helpers, where a failure ends only that function.
        // Hence the check just after: without it the case would go on filling fields on the wrong
        // screen.
        f.open();
        if (QTest::currentTestFailed())
            return;
        // What the back end's record must contain in the end, one text per field, in the form the
        // back end keeps it.
        QStringList kept;
        for (const Field &field : f.fields) {
            const int bound = boundOf(field);
            // A mistyped route or key shows here with its name, and not as a mismatch between two
            // numbers.
            QVERIFY2(bound > 0, qPrintable(field.route + u' ' + field.key));
            QTRY_VERIFY2(ui->anyItem(field.name) && ui->anyItem(field.name)->isVisible(), qPrintable(field.name));
            // Kept for this turn of the loop only. The next field is looked up anew, since filling
            // one field may change what the form shows.
            QQuickItem *item = ui->anyFound(field.name);
            // Equality, not "at most": a field that takes less than the back end would cut a user
            // short. An input left without a limit fails as well, since Qt's default is 32767, and
            // so does an item without the property, which reads as 0.
            QVERIFY2(item->property("maximumLength").toInt() == bound,
                     qPrintable(QStringLiteral("%1 takes %2, the back end %3")
                                    .arg(field.name)
                                    .arg(item->property("maximumLength").toInt())
                                    .arg(bound)));
            // Filled to the last character, since a text one shorter would not show a limit that
            // is off by one.
            const QString longest = stretched(field.sample, bound);
            if (field.typed) {
                typeInto(field.name, longest);
            } else {
                setField(field.name, longest);
            }
            // One more character is not taken.
            typeInto(field.name, QStringLiteral("z"));
            // Compares the whole text and not its length, so it also catches a field that swaps a
            // character, trims or reformats what it was given.
            QCOMPARE(item->property("text").toString(), longest);
            // For a phone, the digits alone are expected: "|1  |1" at 30 characters has 10 digits
            // in its middle of 29 and one at the end, so 11 digits are looked for.
            kept.append(field.withoutBlanks ? QString(longest).remove(u' ') : longest);
        }
        // Each field's count under it, at its bound.
        ui->grab(QStringLiteral("bounds-") + QString(forms.at(form).first).replace(u' ', u'-'));
        // A click on the button returns before the back end has answered, so what was saved can't
        // be checked right after this: that is what the polling below is for.
        f.save();
        if (QTest::currentTestFailed())
            return;
        // Every text kept as typed, however long it took the back end.
        const auto keptAll = [&] {
            // Read once per try, and all texts are searched in that one reading, so they must be
            // there together.
            const QString record = f.stored();
            // An empty record satisfies this only when there are no texts to find, so a form that
            // returns an empty string from stored is saying "not yet".
            return std::all_of(kept.cbegin(), kept.cend(), [&](const QString &text) { return record.contains(text); });
        };
        // Read back every 200 ms, each read a round trip of its own.
        QVERIFY2(QTest::qWaitFor(keptAll, deadline(10000)),
                 qPrintable(QStringLiteral("not kept: ") + f.stored().left(600)));
    }

    // Signing up and joining a team sign the device in as another account:
    // they come last, once every other form is done.
    void signingUpTakesWhatTheBackEndTakes() {
        // Waited for, so that the stored session is gone before the login screen takes over. The
        // test's own `token` is not touched, and the joining part below still needs it.
        await(TokenStorage::clear());
        Navigator::instance()->replaceAll(QStringLiteral("LoginScreen"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("loginScreen")));
        QTRY_VERIFY(!stackBusy());
        ui->click(QStringLiteral("registerButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("registerScreen")));
        // The email must stay third: it is taken again by its index to sign in as the new account.
        const QList<Field> fields{
            {QStringLiteral("firstNameField"), QStringLiteral("POST /auth/register"), QStringLiteral("firstName"),
             QStringLiteral("Aya|a|")},
            {QStringLiteral("lastNameField"), QStringLiteral("POST /auth/register"), QStringLiteral("lastName"),
             QStringLiteral("Kone|k|")},
            {QStringLiteral("emailField"), QStringLiteral("POST /auth/register"), QStringLiteral("email"),
             QStringLiteral("|e|@x.ci")},
            // Typed with blanks: an account's number has 20 digits at most.
            {QStringLiteral("phoneField"), QStringLiteral("POST /auth/register"), QStringLiteral("phone"),
             QStringLiteral("|1  |1"), false, true},
        };
        // The same checks as for the other forms, done here because this form ends by changing who
        // is signed in and so can't be one of the rows.
        for (const Field &field : fields) {
            const int bound = boundOf(field);
            QCOMPARE(ui->found(field.name)->property("maximumLength").toInt(), bound);
            // stretched() gives the same text for the same sample and bound, so it is worked out
            // again wherever it is needed and not stored.
            setField(field.name, stretched(field.sample, bound));
            typeInto(field.name, QStringLiteral("z"));
            QCOMPARE(ui->found(field.name)->property("text").toString(), stretched(field.sample, bound));
        }
        // Used again below to sign in from outside the app.
        setField(QStringLiteral("registerPasswordField"), QStringLiteral("secret1"));
        ui->click(QStringLiteral("sector_maquis"));
        ui->click(QStringLiteral("termsBox"));
        ui->click(QStringLiteral("createAccountButton"));
        // The main screen shows that the account was made and that the app went on with it. It
        // takes a round trip to the back end, hence the longer wait.
        QTRY_VERIFY_WITH_TIMEOUT(ui->isShown(QStringLiteral("mainScreen")), deadline(10000));
        const QString email = stretched(fields.at(2).sample, boundOf(fields.at(2)));
        // A sign-in of the test's own, as the newcomer. `token` belongs to the first account, and
        // /auth/me with it would give the wrong person's record.
        const QString newcomer = server.signIn(email, QStringLiteral("secret1"));
        const QJsonObject me = server.call("GET", "/auth/me", {}, newcomer).body.toObject();
        const QString stored = compact(me);
        for (const Field &field : fields) {
            const QString typed = stretched(field.sample, boundOf(field));
            // One reading is enough here, since the sign-in just made proves that the account
            // exists. The phone is compared without its blanks, the others as typed.
            QVERIFY2(stored.contains(field.withoutBlanks ? QString(typed).remove(u' ') : typed),
                     qPrintable(field.name));
        }

        // Joining: a code drawn for the longest phone.
        const QString code = server
                                 .call("POST", QStringLiteral("/vovad/equipe/invitations"),
                                       {{"nom", "Issa"}, {"role", "comptable"}}, token)
                                 .body.toObject()
                                 .value("code")
                                 .toString();
        // The code comes from an invitation made with `token`, so by the first account. A refused
        // invitation gives an empty code, which would otherwise only show as a join that never
        // ends.
        QVERIFY(!code.isEmpty());
        // The app is now signed in as the account just registered, so it is signed out a second
        // time to reach the invitation from the login screen.
        await(TokenStorage::clear());
        Navigator::instance()->replaceAll(QStringLiteral("LoginScreen"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("loginScreen")));
        QTRY_VERIFY(!stackBusy());
        ui->click(QStringLiteral("inviteButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("invitationScreen")));
        // Only digits, without blanks, so the back end's text is compared exactly as typed.
        const Field phone{QStringLiteral("joinPhoneField"), QStringLiteral("POST /vovad/equipe/rejoindre"),
                          QStringLiteral("telephone"), QStringLiteral("|2|")};
        QCOMPARE(ui->found(phone.name)->property("maximumLength").toInt(), boundOf(phone));
        ui->type(QStringLiteral("codeField"), code);
        setField(phone.name, stretched(phone.sample, boundOf(phone)));
        typeInto(phone.name, QStringLiteral("z"));
        QCOMPARE(ui->found(phone.name)->property("text").toString(), stretched(phone.sample, boundOf(phone)));
        ui->click(QStringLiteral("joinButton"));
        QTRY_VERIFY_WITH_TIMEOUT(ui->isShown(QStringLiteral("mainScreen")), deadline(10000));
        // Read as the first account, whose team the newcomer joined. The list is fetched again at
        // each try until the phone is in it.
        QTRY_VERIFY(read(QStringLiteral("/vovad/equipe")).contains(stretched(phone.sample, boundOf(phone))));
    }
};

// Builds the table of forms without opening any: what is in the closures runs later, one form per
// case and in this order. The helpers are local lambdas that the entries copy, so they stay usable
// once this function is over. To add a form, append an entry whose open shows its fields and whose
// stored reads back a text that no other entry writes.
void FormBoundsTest::addForms() {
    // Opens the shared reservation on one of its tabs. `shownName` is an item of that tab, waited
    // for because the tab's content may come after the click.
    const auto reservation = [this](const QString &tab, const QString &shownName) {
        push(QStringLiteral("ReservationDetailScreen"),
             {{"reservationId", reservationId}, {"reference", reservationReference}},
             QStringLiteral("reservationDetailScreen"));
        // Tabs are named after their visible label, accents and blanks included, as in "tab_Badges
        // QR": changing a label breaks the lookup.
        ui->click(QStringLiteral("tab_") + tab);
        QTRY_VERIFY(ui->isShown(shownName));
    };
    // Unlike the reservation's helper, it doesn't wait for the tab's content. Its callers click a
    // button of the tab next and then wait for their own sheet.
    const auto espaceTab = [this](const QString &tab) {
        push(QStringLiteral("EspaceDetailScreen"), {{"espaceId", espaceId}, {"nom", "Salle Akwaba"}},
             QStringLiteral("espaceDetailScreen"));
        ui->click(QStringLiteral("tab_") + tab);
        QTRY_VERIFY(!stackBusy());
    };
    // The whole record of the space, with its tariffs and its equipment in it, so one reading
    // serves both of those forms.
    const auto espace = [this] { return read(QStringLiteral("/vovad/espaces/") + espaceId); };
    // The name, phone and email tiles all lead to an editor whose first input is "editFirstField".
    // The tile decides which key that input fills, which is why three entries below use the same
    // name with different keys.
    const auto profileField = [this](const QString &tile) {
        push(QStringLiteral("ProfileScreen"), {}, QStringLiteral("profileScreen"));
        ui->click(QStringLiteral("tile_") + tile);
        QTRY_VERIFY(ui->anyItem(QStringLiteral("editFirstField")));
        waitStill(QStringLiteral("editSaveButton"));
    };
    // Gives back a closure, and clicks nothing itself. The button's name is captured by value
    // because it has to outlive this call until the case runs.
    const auto save = [this](const QString &button) { return [this, button] { clickButton(button); }; };

    const QString reservations = QStringLiteral("POST /vovad/reservations");
    forms.append(
        {QStringLiteral("reservation"),
         {[this] {
              // Reached through the side menu and the list's add button, as a user would, where
              // most other entries push their screen directly.
              ui->click(QStringLiteral("side_Réservations"));
              QTRY_VERIFY(ui->isShown(QStringLiteral("reservationsAddButton")));
              ui->click(QStringLiteral("reservationsAddButton"));
              QTRY_VERIFY(ui->isShown(QStringLiteral("createReservationButton")));
              QTRY_VERIFY(!stackBusy());
          },
          {{QStringLiteral("clientNomField"), reservations, QStringLiteral("clientNom"), QStringLiteral("Awa |a|")},
           {QStringLiteral("telephoneField"), reservations, QStringLiteral("clientTelephone"), QStringLiteral("|7|")},
           {QStringLiteral("emailField"), reservations, QStringLiteral("clientEmail"), QStringLiteral("|c|@x.ci")},
           {QStringLiteral("nomEvenementField"), reservations, QStringLiteral("nomEvenement"),
            QStringLiteral("Mariage |m|")}},
          [this] {
              // The first space and the first type will do: neither is a bounded text, and the
              // form only needs a choice.
              selectIn(QStringLiteral("espaceField"), 0);
              selectIn(QStringLiteral("typeField"), 0);
              setField(QStringLiteral("invitesField"), QStringLiteral("150"));
              setField(QStringLiteral("totalField"), QStringLiteral("350000"));
              const QList<ReservationForm *> models = view->rootObject()->findChildren<ReservationForm *>();
              // Checked because last() on an empty list has nothing to return.
              QVERIFY(!models.isEmpty());
              // The start goes into the form's model, with no calendar to click through: 40 days
              // from today, at 18:00. Run on 1 March, that is 10 April, so the date is ahead
              // whenever the test runs.
              models.last()->setStart(QDateTime(QDate::currentDate().addDays(40), QTime(12, 0)), 18, 0);
              clickButton(QStringLiteral("createTopButton"));
          },
          [this] { return read(QStringLiteral("/vovad/reservations")); }}});
    // The badges are read by reservation, so the one made in initTestCase() is in the answer too.
    // It carries another name and can't be taken for this one.
    forms.append({QStringLiteral("guest badge"),
                  {[reservation] { reservation(QStringLiteral("Badges QR"), QStringLiteral("badgeNameField")); },
                   {{QStringLiteral("badgeNameField"), QStringLiteral("POST /vovad/qr/badge"),
                     QStringLiteral("nomInvite"), QStringLiteral("Invite |i|")},
                    {QStringLiteral("badgePhoneField"), QStringLiteral("POST /vovad/qr/badge"),
                     QStringLiteral("telephone"), QStringLiteral("|5|")},
                    {QStringLiteral("badgeTableField"), QStringLiteral("POST /vovad/qr/badge"),
                     QStringLiteral("tableAssignee"), QStringLiteral("Table |t|")}},
                   save(QStringLiteral("badgeCreate")),
                   [this] { return read(QStringLiteral("/vovad/qr/badges/") + reservationId); }}});
    // A long agent's name is sent with every scan: each gets its verdict.
    forms.append({QStringLiteral("gate agent"),
                  {[this] {
                       push(QStringLiteral("QrGateScreen"), {}, QStringLiteral("qrGateScreen"));
                       ui->click(QStringLiteral("gateAgentCard"));
                       QTRY_VERIFY(shown(QStringLiteral("gateAgentField")));
                   },
                   {{QStringLiteral("gateAgentField"), QStringLiteral("POST /vovad/qr/scanner"),
                     QStringLiteral("agentNom"), QStringLiteral("Agent |g|")}},
                   [this] {
                       // Only confirms the agent's name. Nothing has gone to the back end for it
                       // yet: the name travels with the scan made further down.
                       ui->tap(QStringLiteral("gateAgentValidate"));
                       QTRY_VERIFY(!shown(QStringLiteral("gateAgentField")));
                       ui->click(QStringLiteral("gateStart"));
                       QTRY_VERIFY(shown(QStringLiteral("scanCodeField")));
                       setField(QStringLiteral("scanCodeField"), badgeCode);
                       ui->tap(QStringLiteral("scanSubmitButton"));
                       // Waits for a title, any title, because the comparison that follows reads
                       // it once and does not try again.
                       QTRY_VERIFY(!textOf(QStringLiteral("gateResultTitle")).isEmpty());
                       // This is the proof that the back end accepted the long name, since stored
                       // below only looks at the body the app sent.
                       QCOMPARE(textOf(QStringLiteral("gateResultTitle")), QStringLiteral("Accès autorisé"));
                   },
                   [this] { return compact(server.lastBody("POST", "/vovad/qr/scanner")); }}});
    forms.append({QStringLiteral("transaction"),
                  {[this] {
                       push(QStringLiteral("FinanceScreen"), {}, QStringLiteral("financeScreen"));
                       ui->click(QStringLiteral("addTransactionButton"));
                       waitStill(QStringLiteral("libelleField"));
                   },
                   {{QStringLiteral("libelleField"), QStringLiteral("POST /vovad/finance/transactions"),
                     QStringLiteral("libelle"), QStringLiteral("Loyer |l|")},
                    {QStringLiteral("notesField"), QStringLiteral("POST /vovad/finance/transactions"),
                     QStringLiteral("notes"), QStringLiteral("Note |n|")}},
                   [this] {
                       setField(QStringLiteral("montantField"), QStringLiteral("150 000"));
                       clickButton(QStringLiteral("sheetPrimaryButton"));
                   },
                   [this] {
                       // The form's date is left as it opens, so the transaction is looked for in
                       // the current month. In March 2027 the query ends in "annee=2027&mois=3",
                       // with no leading zero.
                       const QDate today = QDate::currentDate();
                       return read(QStringLiteral("/vovad/finance/transactions?annee=%1&mois=%2")
                                       .arg(today.year())
                                       .arg(today.month()));
                   }}});
    // Sent to the same route as a plain transaction but read back from the reservation, so the
    // text is found only if the payment is attached to it.
    forms.append({QStringLiteral("reservation payment"),
                  {[reservation] { reservation(QStringLiteral("Paiements"), QStringLiteral("paiementSave")); },
                   {{QStringLiteral("paiementLibelle"), QStringLiteral("POST /vovad/finance/transactions"),
                     QStringLiteral("libelle"), QStringLiteral("Acompte |p|")}},
                   [this] {
                       setField(QStringLiteral("paiementMontant"), QStringLiteral("10 000"));
                       clickButton(QStringLiteral("paiementSave"));
                   },
                   [this] { return read(QStringLiteral("/vovad/reservations/") + reservationId); }}});
    forms.append({QStringLiteral("receiving account"),
                  {[this] {
                       push(QStringLiteral("CompteReceptionScreen"), {}, QStringLiteral("compteReceptionScreen"));
                       // The method is chosen as part of opening, so the bounds are read from the
                       // fields as they stand for that method.
                       QTRY_VERIFY(ui->isShown(QStringLiteral("method_WAVE")));
                       ui->click(QStringLiteral("method_WAVE"));
                   },
                   {{QStringLiteral("numberField"), QStringLiteral("PUT /organization/payout"),
                     QStringLiteral("payoutNumber"), QStringLiteral("07|0|")},
                    {QStringLiteral("nameField"), QStringLiteral("PUT /organization/payout"),
                     QStringLiteral("payoutName"), QStringLiteral("Titulaire |h|")}},
                   save(QStringLiteral("saveCompteButton")),
                   [this] { return read(QStringLiteral("/organization/payout")); }}});
    // The plain space and the listing are created by the same route and bounded by the same keys,
    // through two different forms. Their names start with "Maquis" and "Villa", so neither is
    // found in place of the other.
    const QString spaces = QStringLiteral("POST /vovad/espaces");
    forms.append({QStringLiteral("space"),
                  {[this] { push(QStringLiteral("EspaceFormScreen"), {}, QStringLiteral("espaceFormScreen")); },
                   {{QStringLiteral("nomField"), spaces, QStringLiteral("nom"), QStringLiteral("Maquis |q|")},
                    {QStringLiteral("communeField"), spaces, QStringLiteral("commune"), QStringLiteral("Commune |c|")},
                    {QStringLiteral("quartierField"), spaces, QStringLiteral("quartier"),
                     QStringLiteral("Quartier |r|")},
                    {QStringLiteral("adresseField"), spaces, QStringLiteral("adresse"), QStringLiteral("Rue |d|")}},
                   [this] {
                       selectIn(QStringLiteral("typeField"), 0);
                       setField(QStringLiteral("capaciteField"), QStringLiteral("80"));
                       clickButton(QStringLiteral("createTopButton"));
                   },
                   [this] { return read(QStringLiteral("/vovad/espaces")); }}});
    // A form in steps. Only the name and the video are on the screen once it is open, so only they
    // are in its fields. The place and the formula come after "next", so save checks their bounds
    // and stored looks for their texts.
    forms.append(
        {QStringLiteral("listing"),
         {[this] {
              push(QStringLiteral("AnnonceZelkaFormScreen"), {}, QStringLiteral("annonceFormScreen"));
              // Must be set before the gallery is tapped, since that tap is what asks the fake for
              // files.
              files->chosen = photos;
              ui->click(QStringLiteral("annonceAddPhotos"));
              waitStill(QStringLiteral("photoSource_gallery"));
              ui->tap(QStringLiteral("photoSource_gallery"));
              // The counter going to 1 of 12 shows that the photo has been taken in, and only then
              // does the form move to its next step.
              QTRY_VERIFY(ui->showsText(QStringLiteral(
                  "1/12 photos · conseillé : 6 photos ou plus (salle, extérieur, décoration, parking…)")));
              ui->click(QStringLiteral("annonceNext"));
              QTRY_VERIFY(ui->isShown(QStringLiteral("annonceNom")));
          },
          {{QStringLiteral("annonceNom"), spaces, QStringLiteral("nom"), QStringLiteral("Villa |v|"), true},
           {QStringLiteral("annonceVideo"), spaces, QStringLiteral("videoUrl"),
            QStringLiteral("https://www.youtube.com/watch?v=|y|"), true}},
          [this] {
              // The third type. The description below is 30 characters set directly on the item;
              // it is there to get past this step and is not compared afterwards.
              selectIn(QStringLiteral("annonceType"), 2);
              ui->found(QStringLiteral("annonceDescription"))->setProperty("text", QString(30, u'x'));
              ui->type(QStringLiteral("annonce_capaciteMax"), QStringLiteral("120"));
              ui->click(QStringLiteral("annonceNext"));
              QTRY_VERIFY(ui->isShown(QStringLiteral("annonceCommune")));
              // The place's texts, each to its bound.
              for (const auto &[name, key] : {std::pair{"annonceCommune", "commune"},
                                              {"annonceQuartier", "quartier"},
                                              {"annonceAdresse", "adresse"},
                                              {"annonceOuverture", "horaireOuverture"},
                                              {"annonceFermeture", "horaireFermeture"}}) {
                  // The sample here is only a filler, as the bound depends on the route and the
                  // key alone. The text typed below is built from the key's name.
                  const Field field{QLatin1String(name), QStringLiteral("POST /vovad/espaces"), QLatin1String(key),
                                    QStringLiteral("|o|")};
                  QCOMPARE(ui->found(field.name)->property("maximumLength").toInt(), boundOf(field));
                  // Emptied first, because a text already in the field would use up part of the
                  // bound and the typed one would be cut.
                  ui->clear(field.name);
                  // Each text starts with its own key, so the five can be told apart though all
                  // are filled with "o". At a bound of 20, the town is "commune " and twelve "o".
                  typeInto(field.name, stretched(QLatin1String(key) + QStringLiteral(" |o|"), boundOf(field)));
              }
              ui->click(QStringLiteral("annonceNext"));
              QTRY_VERIFY(ui->isShown(QStringLiteral("annonceFormule")));
              // The formula's name is the last bounded text, on a step of its own. The key has
              // "[]" because the form sends its formulas as a list.
              const Field formule{QStringLiteral("annonceFormule"), QStringLiteral("POST /vovad/espaces"),
                                  QStringLiteral("tarifs[].libelle"), QStringLiteral("Formule |f|")};
              QCOMPARE(ui->found(formule.name)->property("maximumLength").toInt(), boundOf(formule));
              typeInto(formule.name, stretched(formule.sample, boundOf(formule)));
              ui->type(QStringLiteral("annoncePrix"), QStringLiteral("150000"));
              ui->click(QStringLiteral("annonceNext"));
              // The same button moves through the steps and publishes on the last one, so the last
              // step's heading is waited for before it is pressed again.
              QTRY_VERIFY(ui->showsText(QStringLiteral("Vérifiez avant de publier")));
              clickButton(QStringLiteral("annonceNext"));
          },
          [this] {
              // Answers with the record only when the place and the formula are in it, and with an
              // empty string otherwise, which makes the case read again. The samples are written
              // out a second time here: one changed in save must be changed here too.
              const QString all = read(QStringLiteral("/vovad/espaces"));
              // The place and the formula too, each to its bound.
              for (const char *key : {"commune", "quartier", "adresse", "horaireOuverture", "horaireFermeture"})
                  if (!all.contains(stretched(QLatin1String(key) + QStringLiteral(" |o|"),
                                              zelka::textbounds::oneLineBound("POST", "/vovad/espaces", key))))
                      return QString();
              return all.contains(stretched(QStringLiteral("Formule |f|"),
                                            zelka::textbounds::oneLineBound("POST", "/vovad/espaces",
                                                                            "tarifs[].libelle")))
                         ? all
                         : QString();
          }}});
    forms.append({QStringLiteral("tariff"),
                  {[espaceTab, this] {
                       // The tariff is added to the shared space, and its id takes the place of
                       // "{id}" in the route when the app sends it.
                       espaceTab(QStringLiteral("Tarifs"));
                       ui->click(QStringLiteral("addTarifButton"));
                       waitStill(QStringLiteral("tarifLibelle"));
                   },
                   {{QStringLiteral("tarifLibelle"), QStringLiteral("POST /vovad/espaces/{id}/tarifs"),
                     QStringLiteral("libelle"), QStringLiteral("Soiree |s|")}},
                   [this] {
                       setField(QStringLiteral("tarifPrix"), QStringLiteral("25 000"));
                       selectIn(QStringLiteral("tarifType"), 0);
                       clickButton(QStringLiteral("sheetPrimaryButton"));
                   },
                   espace}});
    forms.append({QStringLiteral("equipment"),
                  {[espaceTab, this] {
                       espaceTab(QStringLiteral("Équipements"));
                       ui->click(QStringLiteral("addEquipementButton"));
                       waitStill(QStringLiteral("equipementNom"));
                   },
                   {{QStringLiteral("equipementNom"), QStringLiteral("POST /vovad/espaces/{id}/equipements"),
                     QStringLiteral("nom"), QStringLiteral("Chaises |c|")},
                    {QStringLiteral("equipementMarque"), QStringLiteral("POST /vovad/espaces/{id}/equipements"),
                     QStringLiteral("marque"), QStringLiteral("Marque |b|")}},
                   [this] {
                       // The second category. It is a choice and not a text, so it has no bound to
                       // check.
                       selectIn(QStringLiteral("equipementCategorie"), 1);
                       clickButton(QStringLiteral("sheetPrimaryButton"));
                   },
                   espace}});
    forms.append(
        {QStringLiteral("blocked dates"),
         {[espaceTab, this] {
              espaceTab(QStringLiteral("Calendrier"));
              ui->click(QStringLiteral("blockDatesButton"));
              waitStill(QStringLiteral("blockRangeOk"));
              // Two days ahead, so the day is in the future but at most one month further than the
              // one the calendar shows first.
              const QDate day = QDate::currentDate().addDays(2);
              // On 30 March the day is 1 April, one month on, and the calendar has to be turned
              // once. On 10 March it is the 12th, and no turn is needed.
              if (day.month() != QDate::currentDate().month()) {
                  ui->tap(QStringLiteral("blockRangeNext"));
                  QTest::qWait(100);
              }
              // Days are named by their full date, as in "rangeDay_2027-04-01", so the same day
              // number of a neighbouring month can't be tapped by mistake. One day and then OK
              // makes a range of a single day.
              ui->tap(QStringLiteral("rangeDay_") + day.toString(QStringLiteral("yyyy-MM-dd")));
              ui->tap(QStringLiteral("blockRangeOk"));
              waitStill(QStringLiteral("blockConfirm"));
          },
          {{QStringLiteral("blockMotif"), QStringLiteral("POST /vovad/espaces/{id}/blocages"),
            QStringLiteral("motif"), QStringLiteral("Maintenance |b|")}},
          save(QStringLiteral("blockConfirm")),
          [this] { return read(QStringLiteral("/vovad/espaces/%1/blocages").arg(espaceId)); }}});
    forms.append({QStringLiteral("booking link"),
                  {[this] {
                       push(QStringLiteral("BookingLinkScreen"), {}, QStringLiteral("bookingLinkScreen"));
                       ui->click(QStringLiteral("newLinkButton"));
                       // The form is a screen of its own and not a sheet, so both the screen and
                       // the stack are waited for before its fields are read.
                       QTRY_VERIFY(ui->isShown(QStringLiteral("bookingLinkFormScreen")));
                       QTRY_VERIFY(!stackBusy());
                   },
                   {{QStringLiteral("clientNom"), QStringLiteral("POST /vovad/booking-links"),
                     QStringLiteral("prefillClientNom"), QStringLiteral("Client |k|")},
                    {QStringLiteral("clientTel"), QStringLiteral("POST /vovad/booking-links"),
                     QStringLiteral("prefillClientTel"), QStringLiteral("|3|")}},
                   [this] {
                       selectIn(QStringLiteral("espaceChoice"), 0);
                       clickButton(QStringLiteral("generateButton"));
                   },
                   [this] { return read(QStringLiteral("/vovad/booking-links")); }}});
    forms.append({QStringLiteral("occupied date"),
                  {[this] {
                       push(QStringLiteral("OccupationScreen"), {}, QStringLiteral("occupationScreen"));
                       ui->click(QStringLiteral("addOccupationButton"));
                       waitStill(QStringLiteral("occupationNote"));
                   },
                   {{QStringLiteral("occupationNote"), QStringLiteral("POST /vovad/booking-links/occupations"),
                     QStringLiteral("note"), QStringLiteral("Fete |o|")}},
                   save(QStringLiteral("sheetPrimaryButton")),
                   [this] { return read(QStringLiteral("/vovad/booking-links/occupations")); }}});
    forms.append({QStringLiteral("ticketing event"),
                  {[this] {
                       push(QStringLiteral("BilletterieScreen"), {}, QStringLiteral("billetterieScreen"));
                       // With no event yet the screen offers a button in its empty state, and
                       // otherwise one above the list. Which of them appears depends on what the
                       // back end holds, so either ends the wait.
                       QTRY_VERIFY(ui->isShown(QStringLiteral("billetterieNew")) ||
                                   ui->isShown(QStringLiteral("billetterieEmptyCreate")));
                       // Asks again which one is there, and presses that one. Both lead to the
                       // same sheet, whose title field is waited for next.
                       ui->click(ui->isShown(QStringLiteral("billetterieNew"))
                                     ? QStringLiteral("billetterieNew")
                                     : QStringLiteral("billetterieEmptyCreate"));
                       waitStill(QStringLiteral("billetterieTitre"));
                   },
                   {{QStringLiteral("billetterieTitre"), QStringLiteral("POST /billetterie/events"),
                     QStringLiteral("titre"), QStringLiteral("Concert |z|")},
                    {QStringLiteral("billetterieLieu"), QStringLiteral("POST /billetterie/events"),
                     QStringLiteral("lieu"), QStringLiteral("Lieu |u|")},
                    {QStringLiteral("billetterieTypeNom_0"), QStringLiteral("POST /billetterie/events"),
                     QStringLiteral("types[].nom"), QStringLiteral("VIP |v|")}},
                   [this] {
                       // Row 0 of the ticket types is there when the sheet opens, so its name
                       // could be listed among the fields and only its price is left to give.
                       setField(QStringLiteral("billetterieTypePrix_0"), QStringLiteral("5 000"));
                       clickButton(QStringLiteral("sheetPrimaryButton"));
                   },
                   [this] { return read(QStringLiteral("/billetterie/events")); }}});
    const QString menuProduits = QStringLiteral("POST /vovad/menu/produits");
    forms.append({QStringLiteral("menu product"),
                  {[this] {
                       push(QStringLiteral("MenuCatalogueScreen"),
                            {{"espaceId", espaceId}, {"espaceNom", "Salle Akwaba"}},
                            QStringLiteral("menuCatalogueScreen"));
                       ui->click(QStringLiteral("ajouterMenuProduit"));
                       waitStill(QStringLiteral("menuProduitNom"));
                       // The names of a group and of a choice have no input until a group is
                       // added. This makes group 0 with its choice 0, whose inputs end in "_0" and
                       // "_0_0".
                       ui->tap(QStringLiteral("menuGroupeAjouter"));
                       QTRY_VERIFY(ui->anyItem(QStringLiteral("menuChoixNom_0_0")));
                   },
                   {{QStringLiteral("menuProduitNom"), menuProduits, QStringLiteral("nom"), QStringLiteral("Garba |g|")},
                    {QStringLiteral("menuProduitDescription"), menuProduits, QStringLiteral("description"),
                     QStringLiteral("Description |d|")},
                    {QStringLiteral("menuGroupeNom_0"), menuProduits, QStringLiteral("options[].nom"),
                     QStringLiteral("Taille |t|")},
                    {QStringLiteral("menuChoixNom_0_0"), menuProduits, QStringLiteral("options[].choix[].nom"),
                     QStringLiteral("Grand |c|")}},
                   [this] {
                       setField(QStringLiteral("menuProduitPrix"), QStringLiteral("1 500"));
                       clickButton(QStringLiteral("sheetPrimaryButton"));
                   },
                   [this] { return read(QStringLiteral("/vovad/menu/produits?espaceId=") + espaceId); }}});
    // The sample is in capitals throughout, so the text is still found if a code is put in
    // capitals on its way.
    forms.append({QStringLiteral("promo code"),
                  {[this] {
                       push(QStringLiteral("MenuPromosScreen"), {}, QStringLiteral("menuPromosScreen"));
                       ui->click(QStringLiteral("nouveauCode"));
                       waitStill(QStringLiteral("promoCode"));
                   },
                   {{QStringLiteral("promoCode"), QStringLiteral("POST /vovad/menu/promos"), QStringLiteral("code"),
                     QStringLiteral("FETE|A|")}},
                   [this] {
                       setField(QStringLiteral("promoValeur"), QStringLiteral("10"));
                       clickButton(QStringLiteral("sheetPrimaryButton"));
                   },
                   [this] { return read(QStringLiteral("/vovad/menu/promos")); }}});
    forms.append(
        {QStringLiteral("pick-up settings"),
         {[this] {
              push(QStringLiteral("MenuRetraitScreen"), {{"espaceId", espaceId}},
                   QStringLiteral("menuRetraitScreen"));
              // Zones belong to delivery, so that mode is switched on first and the button for
              // adding a zone is waited for.
              QTRY_VERIFY(ui->isShown(QStringLiteral("modeSwitch_livraison")));
              ui->click(QStringLiteral("modeSwitch_livraison"));
              QTRY_VERIFY(ui->isShown(QStringLiteral("ajouterZone")));
              ui->click(QStringLiteral("ajouterZone"));
              waitStill(QStringLiteral("zoneDialog_ajouter"));
          },
          {{QStringLiteral("zoneDialog_premier"), QStringLiteral("PUT /vovad/menu/retrait-config"),
            QStringLiteral("zones[].nom"), QStringLiteral("Cocody |z|")}},
          [this] {
              // The second input is the zone's fee, an amount and so not one of the bounded texts.
              setField(QStringLiteral("zoneDialog_second"), QStringLiteral("1 500"));
              ui->tap(QStringLiteral("zoneDialog_ajouter"));
              QTRY_VERIFY(ui->isShown(QStringLiteral("zone_0")));
              // The zone's dialog must be gone, and not only its zone listed, before the next
              // dialog is asked for.
              QTRY_VERIFY(!ui->anyItem(QStringLiteral("zoneDialog_ajouter")));
              ui->click(QStringLiteral("ajouterDestinataire"));
              waitStill(QStringLiteral("destinataireDialog_ajouter"));
              // The recipient's dialog opens only after the zone's has closed, so its two inputs
              // can't be listed with the form's fields and are checked here in the same way.
              for (const Field &field :
                   {Field{QStringLiteral("destinataireDialog_premier"), QStringLiteral("PUT /vovad/menu/retrait-config"),
                          QStringLiteral("whatsapps[].nom"), QStringLiteral("Cuisine |w|")},
                    Field{QStringLiteral("destinataireDialog_second"), QStringLiteral("PUT /vovad/menu/retrait-config"),
                          QStringLiteral("whatsapps[].tel"), QStringLiteral("|6|")}}) {
                  QCOMPARE(ui->anyFound(field.name)->property("maximumLength").toInt(), boundOf(field));
                  setField(field.name, stretched(field.sample, boundOf(field)));
              }
              ui->tap(QStringLiteral("destinataireDialog_ajouter"));
              QTRY_VERIFY(ui->isShown(QStringLiteral("destinataire_0")));
              QTRY_VERIFY(!ui->anyItem(QStringLiteral("destinataireDialog_ajouter")));
              // The zone and the recipient are both keys of the one settings record, so this
              // single save is what sends them.
              ui->click(QStringLiteral("enregistrerRetrait"));
          },
          [this] {
              const QString stored = read(QStringLiteral("/vovad/menu/retrait-config?espaceId=") + espaceId);
              // 80 and 30 are written out here where save asks the table, so they have to follow
              // any change of those two bounds. The first text is "Cuisine " and 72 "w", the
              // second thirty "6".
              return stored.contains(stretched(QStringLiteral("Cuisine |w|"), 80)) &&
                             stored.contains(stretched(QStringLiteral("|6|"), 30))
                         ? stored
                         : QString();
          }}});
    forms.append({QStringLiteral("ordering link video"),
                  {[this] {
                       push(QStringLiteral("MenuVitrineScreen"), {{"espaceId", espaceId}},
                            QStringLiteral("menuVitrineScreen"));
                       QTRY_VERIFY(ui->isShown(QStringLiteral("vitrineLien")));
                   },
                   {{QStringLiteral("vitrineLien"), QStringLiteral("PUT /vovad/menu/vitrine-config"),
                     QStringLiteral("videoUrl"), QStringLiteral("https://www.youtube.com/watch?v=|y|")}},
                   [this] {
                       // No button is pressed: the field's own `accepted` signal is sent, the one
                       // the Enter key gives, and the form saves on it.
                       QMetaObject::invokeMethod(ui->found(QStringLiteral("vitrineLien")), "accepted");
                   },
                   [this] { return read(QStringLiteral("/vovad/menu/vitrine-config?espaceId=") + espaceId); }}});
    forms.append({QStringLiteral("courier"),
                  {[this] {
                       // A delivery order placed through a test route, as the courier's fields
                       // show only for an order to be delivered. It is made when the form opens,
                       // so no other case finds it on its screen before then.
                       const QString order =
                           server.call("POST", "/_test/menu/commandes",
                                       QJsonObject{{"espaceId", espaceId},
                                                   {"modeRetrait", "LIVRAISON"},
                                                   {"lignes", QJsonArray{QJsonObject{{"nomProduit", "Poulet braisé"},
                                                                                     {"quantite", 1},
                                                                                     {"prixUnitaire", 3500}}}}},
                                       token)
                               .body.toObject()
                               .value("id")
                               .toString();
                       QVERIFY(!order.isEmpty());
                       push(QStringLiteral("MenuCommandesScreen"), {{"espaceId", espaceId}},
                            QStringLiteral("menuCommandesScreen"));
                       // The order's card and its button are named by position and delivery step,
                       // so this one has to be the first in the list.
                       QTRY_VERIFY(ui->isShown(QStringLiteral("commandeCard_0_livraison_enRoute")));
                       ui->click(QStringLiteral("commandeCard_0_livraison_enRoute"));
                       QTRY_VERIFY(shown(QStringLiteral("livreurNom")));
                   },
                   {{QStringLiteral("livreurNom"), QStringLiteral("PATCH /vovad/menu/commandes/{id}/livraison"),
                     QStringLiteral("livreurNom"), QStringLiteral("Koffi |k|")},
                    {QStringLiteral("livreurTel"), QStringLiteral("PATCH /vovad/menu/commandes/{id}/livraison"),
                     QStringLiteral("livreurTel"), QStringLiteral("|5|")},
                    {QStringLiteral("livreurMoto"), QStringLiteral("PATCH /vovad/menu/commandes/{id}/livraison"),
                     QStringLiteral("livreurMoto"), QStringLiteral("Yamaha |y|")},
                    {QStringLiteral("livreurPlaque"), QStringLiteral("PATCH /vovad/menu/commandes/{id}/livraison"),
                     QStringLiteral("livreurPlaque"), QStringLiteral("AB|1|")}},
                   [this] {
                       QVERIFY(ui->waitUntilStill(QStringLiteral("livreurDemarrer")));
                       ui->tap(QStringLiteral("livreurDemarrer"));
                   },
                   [this] { return read(QStringLiteral("/vovad/menu/commandes?espaceId=") + espaceId); }}});
    forms.append({QStringLiteral("register product"),
                  {[this] {
                       // The register is handed over as a map, as the screen expects it. Its id,
                       // "default", is also the one the products are read back with.
                       push(QStringLiteral("PosCatalogueScreen"),
                            {{"caisse", QVariantMap{{"id", "default"}, {"nom", "Caisse principale"}}}},
                            QStringLiteral("posCatalogueScreen"));
                       ui->click(QStringLiteral("ajouterProduit"));
                       waitStill(QStringLiteral("enregistrerProduit"));
                   },
                   {{QStringLiteral("nomProduit"), QStringLiteral("POST /vovad/pos/produits"), QStringLiteral("nom"),
                     QStringLiteral("Biere |b|")}},
                   [this] {
                       setField(QStringLiteral("prixProduit"), QStringLiteral("1 000"));
                       clickButton(QStringLiteral("enregistrerProduit"));
                   },
                   [this] { return read(QStringLiteral("/vovad/pos/produits?caisseId=default")); }}});
    forms.append({QStringLiteral("team invitation"),
                  {[this] {
                       push(QStringLiteral("TeamScreen"), {}, QStringLiteral("teamScreen"));
                       ui->click(QStringLiteral("teamInviteButton"));
                       waitStill(QStringLiteral("inviteName"));
                   },
                   {{QStringLiteral("inviteName"), QStringLiteral("POST /vovad/equipe/invitations"),
                     QStringLiteral("nom"), QStringLiteral("Membre |m|")},
                    {QStringLiteral("invitePhone"), QStringLiteral("POST /vovad/equipe/invitations"),
                     QStringLiteral("telephone"), QStringLiteral("|8|")}},
                   save(QStringLiteral("sheetPrimaryButton")),
                   [this] { return read(QStringLiteral("/vovad/equipe")); }}});
    // The same route as the team's invitation, reached from a reservation and with a name only.
    // Both are read from the team, where "Membre" and "Equipier" keep them apart.
    forms.append({QStringLiteral("event staff invitation"),
                  {[this, reservation] {
                       reservation(QStringLiteral("Personnel"), QStringLiteral("personnelInvite"));
                       ui->click(QStringLiteral("personnelInvite"));
                       waitStill(QStringLiteral("inviteGenerate"));
                   },
                   {{QStringLiteral("inviteNom"), QStringLiteral("POST /vovad/equipe/invitations"),
                     QStringLiteral("nom"), QStringLiteral("Equipier |e|")}},
                   save(QStringLiteral("inviteGenerate")),
                   [this] { return read(QStringLiteral("/vovad/equipe")); }}});
    forms.append({QStringLiteral("promotion"),
                  {[this] {
                       push(QStringLiteral("PromotionsScreen"), {}, QStringLiteral("promotionsScreen"));
                       QTRY_VERIFY(ui->isShown(QStringLiteral("newPromotionButton")));
                       ui->click(QStringLiteral("newPromotionButton"));
                       waitStill(QStringLiteral("promotionConditions"));
                   },
                   {{QStringLiteral("promotionConditions"), QStringLiteral("POST /host/promotions"),
                     QStringLiteral("conditions"), QStringLiteral("en semaine |s|")}},
                   [this] {
                       setField(QStringLiteral("promotionDiscount"), QStringLiteral("15"));
                       clickButton(QStringLiteral("sheetPrimaryButton"));
                   },
                   [this] { return read(QStringLiteral("/host/promotions")); }}});
    // The document comes out even when the back end does not register it
    // (without its verification block): what the app sent is sent again.
    forms.append(
        {QStringLiteral("document"),
         {[this] {
              push(QStringLiteral("DocumentFormScreen"), {{"type", "decharge"}}, QStringLiteral("documentFormScreen"));
          },
          {{QStringLiteral("docNom"), QStringLiteral("POST /documents"), QStringLiteral("guestName"),
            QStringLiteral("Awa |a|")},
           {QStringLiteral("docTel"), QStringLiteral("POST /documents"), QStringLiteral("details.telephone"),
            QStringLiteral("|4|")},
           {QStringLiteral("docPiece"), QStringLiteral("POST /documents"), QStringLiteral("details.numeroPiece"),
            QStringLiteral("CI|9|")},
           {QStringLiteral("docObjet"), QStringLiteral("POST /documents"), QStringLiteral("details.objet"),
            QStringLiteral("Salle |s|")}},
          [this] {
              setField(QStringLiteral("docMontant"), QStringLiteral("50 000"));
              ui->click(QStringLiteral("modele_1"));
              // Choosing a model fills in the document's text. Generating before it is there would
              // send a document without it.
              QTRY_VERIFY(!textOf(QStringLiteral("docTexte")).isEmpty());
              clickButton(QStringLiteral("documentGenererAction"));
              // The request leaves some time after the click, and there is no body to send again
              // until it has.
              QTRY_VERIFY(!server.lastBody("POST", "/documents").isEmpty());
              // The texts are then looked for in the body the app sent, so this 201 is what shows
              // that the back end takes them at that length.
              QCOMPARE(sentAgain("POST", QStringLiteral("/documents")), 201);
          },
          [this] { return compact(server.lastBody("POST", "/documents")); }}});
    // The administration's.
    forms.append({QStringLiteral("platform setting"),
                  {[this] {
                       push(QStringLiteral("AdminConsoleScreen"), {}, QStringLiteral("adminConsoleScreen"));
                       QTRY_VERIFY_WITH_TIMEOUT(ui->anyItem(QStringLiteral("setting_supportWhatsapp")), deadline(10000));
                       // Every setting has an edit button of the same name, so the search is
                       // limited to this row.
                       QQuickItem *row = ui->anyItem(QStringLiteral("setting_supportWhatsapp"));
                       // Sends the button's signal directly, so the row need not be scrolled into
                       // view for a click to land on it.
                       QMetaObject::invokeMethod(ui->anyItem(QStringLiteral("settingEdit"), row), "clicked");
                       QTRY_VERIFY(shown(QStringLiteral("settingValueField")));
                       waitStill(QStringLiteral("settingSaveButton"));
                   },
                   {{QStringLiteral("settingValueField"), QStringLiteral("PATCH /admin/settings/{key}"),
                     QStringLiteral("value"), QStringLiteral("07|0|")}},
                   save(QStringLiteral("settingSaveButton")),
                   [this] { return read(QStringLiteral("/admin/settings")); }}});
    // Gives each payout form a request of its own to settle: 5000 credited through a test route,
    // then the same 5000 asked for. The credit comes first because the payout is drawn from it.
    const auto pendingPayout = [this] {
        QCOMPARE(server.call("POST", "/_test/wallet/credit", {{"montant", 5000}}, token).status, 201);
        QCOMPARE(server.call("POST", "/vovad/wallet/payout", {{"montant", 5000}}, token).status, 201);
        push(QStringLiteral("WalletAdminScreen"), {}, QStringLiteral("walletAdminScreen"));
        QTRY_VERIFY_WITH_TIMEOUT(ui->anyItem(QStringLiteral("payoutCard_0")), deadline(10000));
    };
    forms.append({QStringLiteral("payout paid"),
                  {[this, pendingPayout] {
                       pendingPayout();
                       ui->click(QStringLiteral("payoutPaidButton"));
                       QTRY_VERIFY(shown(QStringLiteral("payoutRefField")));
                       waitStill(QStringLiteral("confirmButton"));
                   },
                   {{QStringLiteral("payoutRefField"), QStringLiteral("PATCH /vovad/wallet/admin/payouts/{id}/paid"),
                     QStringLiteral("ref"), QStringLiteral("VIR-|r|")}},
                   save(QStringLiteral("confirmButton")),
                   // Paid, it leaves the payouts to settle.
                   [this] {
                       // The body is handed over only when the list on screen has emptied, so the
                       // text counts as kept once the payout is settled. A payout left pending by
                       // another case would keep this one from ending. The path is matched by its
                       // end, as the payout's id stands in the middle.
                       return shown(QStringLiteral("payoutsEmpty"))
                                  ? compact(server.lastBody(QStringLiteral("PATCH"), QStringLiteral("/paid")))
                                  : QString();
                   }}});
    // Comes after the paid one, and makes its own request since the first is settled by then.
    forms.append({QStringLiteral("payout failed"),
                  {[this, pendingPayout] {
                       pendingPayout();
                       ui->click(QStringLiteral("payoutFailedButton"));
                       QTRY_VERIFY(shown(QStringLiteral("payoutReasonField")));
                       waitStill(QStringLiteral("confirmButton"));
                   },
                   {{QStringLiteral("payoutReasonField"),
                     QStringLiteral("PATCH /vovad/wallet/admin/payouts/{id}/failed"), QStringLiteral("reason"),
                     QStringLiteral("Numero |n|")}},
                   save(QStringLiteral("confirmButton")),
                   // The money comes back to the owner's wallet, with the reason.
                   [this] { return read(QStringLiteral("/vovad/wallet")); }}});
    forms.append({QStringLiteral("landing page"),
                  {[this] {
                       // The administration's screens need the rights given to the account in
                       // initTestCase().
                       push(QStringLiteral("AdminLandingScreen"), {}, QStringLiteral("adminLandingScreen"));
                       QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("landingSaveButton")), deadline(10000));
                   },
                   {{QStringLiteral("landingLine_heroTitle"), QStringLiteral("PUT /admin/landing"),
                     QStringLiteral("content.heroTitle"), QStringLiteral("Votre maquis |m|")}},
                   save(QStringLiteral("landingSaveButton")),
                   [this] { return read(QStringLiteral("/admin/landing")); }}});
    // Three entries share this route and are read back from the same account record, each changing
    // its own key.
    const QString profile = QStringLiteral("PUT /users/me/profile");
    const auto me = [this] { return read(QStringLiteral("/auth/me")); };
    forms.append({QStringLiteral("profile name"),
                  {[profileField] { profileField(QStringLiteral("name")); },
                   {{QStringLiteral("editFirstField"), profile, QStringLiteral("firstName"), QStringLiteral("Awa |a|")},
                    {QStringLiteral("editLastField"), profile, QStringLiteral("lastName"), QStringLiteral("Kone |k|")}},
                   save(QStringLiteral("editSaveButton")), me}});
    // Like the phone at sign-up, this sample has blanks between its digits, so the text fills the
    // input while the number stays short, and the back end's copy is compared without them.
    forms.append({QStringLiteral("profile phone"),
                  {[profileField] { profileField(QStringLiteral("phone")); },
                   // Typed with blanks: an account's number has 20 digits at most.
                   {{QStringLiteral("editFirstField"), profile, QStringLiteral("phone"), QStringLiteral("|0  |0"),
                     false, true}},
                   save(QStringLiteral("editSaveButton")), me}});
    // Kept after every other form: once it is saved the account's address is no longer
    // `ownerEmail`, and a step that still used that address would not find the account.
    forms.append({QStringLiteral("profile email"),
                  {[profileField] { profileField(QStringLiteral("email")); },
                   {{QStringLiteral("editFirstField"), profile, QStringLiteral("email"), QStringLiteral("|p|@x.ci")}},
                   save(QStringLiteral("editSaveButton")), me}});
}

// Starts the application and runs the class. The include after it is needed because the class has
// Q_OBJECT and is declared in this source file and not in a header.
QTEST_MAIN(FormBoundsTest)
#include "tst_form_bounds.moc"
