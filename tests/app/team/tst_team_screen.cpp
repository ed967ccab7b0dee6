/*
 * Plays whole scenes on the team screen: a test sets up members through the back end or scripts
 * the list, opens the screen, works its menus, sheets and dialogs, then checks the rows, the snack
 * messages and the requests received. The window, the server, the token and the fake launcher that
 * records opened links are shared by the test functions. Members outlive server.reset(), so tests
 * that count on row numbers call clearTeam() first. Requests are counted from the last reset,
 * which therefore comes after the setting up and before the action.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include "../documents/fake_launcher.h"
#include "await.h"
#include "core/navigation/navigator.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "features/employees/data/team_screen.h"
#include "screen_test.h"
#include "test_server.h"

// "Mon équipe" driven like a user would against the local back end: the
// list's states, role changes and removals, invitations (an answer lost on
// the way included) and codes sent again; pictures at both widths and in
// both themes.
class TeamScreenTest : public ScreenTest {
    Q_OBJECT
  public:
    TeamScreenTest() : ScreenTest(QStringLiteral("team")) {}

  private:
    // Set once in initTestCase(). init() empties its list of opened links and puts its answer back
    // to Opened, because codeSentAgain() changes it.
    FakeLauncher *launcher = nullptr;

    // The id addresses the member in the role and removal routes; the code is what the invited
    // person enters and what the messages carry.
    struct Member {
        QString id;
        QString code;
    };
    // Makes a pending member directly on the back end, without the app. The phone field is left
    // out when empty. Should the call fail, both strings of the result are empty.
    Member invite(const QString &nom, const QString &role, const QString &telephone = {}) {
        QJsonObject body{{"nom", nom}, {"role", role}};
        if (!telephone.isEmpty())
            body.insert("telephone", telephone);
        const QJsonObject m = server.call("POST", "/vovad/equipe/invitations", body, token).body.toObject();
        return {m.value("id").toString(), m.value("code").toString()};
    }
    // The second call carries no token, as the person who joins is not the signed-in owner. The id
    // stays the same after joining, so the value taken from the invitation still serves for later
    // requests.
    Member joined(const QString &nom, const QString &role) {
        const Member m = invite(nom, role);
        server.call("POST", "/vovad/equipe/rejoindre", QJsonObject{{"code", m.code}});
        return m;
    }
    // The back end's own list, to compare with what the screen shows.
    QJsonArray team() { return server.call("GET", "/vovad/equipe", {}, token).body.toArray(); }
    // The list is read once, before the first removal, so deleting while looping skips nobody.
    void clearTeam() {
        for (const QJsonValue &m : team())
            server.call("DELETE", "/vovad/equipe/" + m.toObject().value("id").toString(), {}, token);
    }
    // Several methods share a path (a role change and a removal both go to the member's id), so
    // the path alone would not tell them apart.
    int sent(const QString &method, const QString &path) {
        int n = 0;
        for (const QJsonObject &r : server.requests(path))
            n += r.value("method").toString() == method ? 1 : 0;
        return n;
    }
    // What the app asked of the team's routes.
    int teamRequests() {
        // Matches on a part of the path, so reads, invitations and requests about one member all
        // count; zero means the team's routes were left alone.
        int n = 0;
        for (const QJsonObject &r : server.requests())
            n += r.value("path").toString().contains(QStringLiteral("/vovad/equipe")) ? 1 : 0;
        return n;
    }
    // Closes the screen if it is open, so that the list is read anew. Its being shown does not
    // mean the list has arrived: callers wait next for a row or for the empty state.
    void reopen() {
        if (ui->isShown(QStringLiteral("teamScreen"))) {
            Navigator::instance()->pop();
            QTRY_VERIFY(!ui->isShown(QStringLiteral("teamScreen")));
        }
        Navigator::instance()->push(QStringLiteral("TeamScreen"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("teamScreen")));
    }
    // Waits for a popup (menu, sheet, dialog) to have come in.
    void waitPopup(const QString &name) {
        QTRY_VERIFY2(ui->anyItem(name), qPrintable(name));
        // The item can be found as soon as the popup begins to open; the pause lets it settle
        // before it is tapped.
        QTest::qWait(300);
    }
    // Taps an entry that closes its popup, and waits until the popup has
    // gone: while it leaves it still takes the taps meant for the page.
    void tapPopup(const QString &name) {
        waitPopup(name);
        ui->tap(name);
        QTRY_VERIFY2(!ui->anyItem(name), qPrintable(name));
    }
    // A user's pointer comes onto a button before clicking it; a click
    // without that move, right after a popup closed from inside, is lost.
    void point(const QString &name) {
        QQuickItem *target = ui->item(name);
        QVERIFY2(target, qPrintable(name));
        // mouseMove() takes window coordinates, hence the mapping from the item's own. The pause
        // after it lets the move be handled before the click.
        QTest::mouseMove(view.get(), target->mapToScene(QPointF(target->width() / 2 - 2, target->height() / 2 - 2)).toPoint());
        QTest::qWait(50);
        ui->click(name);
    }
    void tapOutside() {
        // Near the right edge, (1272, 70) in a window 1280 wide, which is clear of a centred
        // dialog. Taking the width from the view keeps the point inside after a resize.
        ui->tapAt(QPoint(view->width() - 8, 70));
    }
    void grabAll(const QString &name) {
        // A message left by an earlier step would hide part of the page.
        if (QQuickItem *snack = ui->anyItem(QStringLiteral("snackBar")))
            QMetaObject::invokeMethod(snack, "hide");
        grabThemes(name);
    }
    // The signal carries the text first and the tone as its fourth argument. The spy must already
    // hold entry i, so tests wait for its size before reading.
    static QString snackText(const QSignalSpy &spy, int i) { return spy.at(i).at(0).toString(); }
    static QString snackTone(const QSignalSpy &spy, int i) { return spy.at(i).at(3).toString(); }
    QJsonObject lastInvitationRequest() {
        // Needs at least one recorded invitation, as last() may not be called on an empty list.
        // Call it after the snack and before the next server.reset().
        return server.requests(QStringLiteral("/vovad/equipe/invitations")).last();
    }

  private slots:
    void initTestCase() {
        QVERIFY2(startSignedIn(), qPrintable(failure));
        // Some tests make a request fail ten or eleven times in a row and then wait for the final
        // outcome, which must come within the time limits of the checks.
        retryAtOnce();
        launcher = FakeLauncher::install(FakeLauncher::Answer::Opened);
    }

    // Every function starts on the main screen, no sheet or menu open,
    // however the one before ended; each opens the team screen anew.
    void init() {
        QVERIFY2(backTo(QStringLiteral("mainScreen")), qPrintable(failure));
        // Also drops scripted answers that the test before did not use up.
        server.reset();
        launcher->opened.clear();
        launcher->answer = FakeLauncher::Answer::Opened;
    }

    void failedListThenEmptyTeam() {
        clearTeam();
        // Enough failures for the repeated tries of one read to fail as well; a single one could
        // be made good by the next try and the error would not show.
        server.script("GET", "/vovad/equipe", 503, QJsonObject{{"message", "Indisponible"}}, 11);
        reopen();
        QTRY_VERIFY(ui->isShown(QStringLiteral("teamError")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Impossible de charger l'équipe")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Vérifiez votre connexion et réessayez.")));
        grabAll(QStringLiteral("error"));

        // Takes away the failures still scripted, so the retry button gets the real list, which is
        // empty.
        server.reset();
        ui->click(QStringLiteral("retryButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("teamEmpty")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucun membre dans l'équipe")));
        // With nobody in the team, the empty state has its own button for the first invitation.
        QVERIFY(!ui->isShown(QStringLiteral("inviteNewButton")));
        grabAll(QStringLiteral("empty"));
        // "Actualiser" still reads the list again.
        const int before = sent("GET", "/vovad/equipe");
        ui->click(QStringLiteral("teamRefreshButton"));
        // Counted from the value just before the click, because the retry has already put a read
        // in the log.
        QTRY_COMPARE(sent("GET", "/vovad/equipe"), before + 1);
    }

    void groupsFollowTheExactStatus() {
        // Three members have the status ACTIVE to the letter. The fourth has it in lower case and
        // the fifth has none, so both are pending. The roles patron and inconnu are there to show
        // the fallback to Serveur, and the third member shows that actif set to false does not
        // change the group.
        const QJsonArray both{
            QJsonObject{{"id", "a1"}, {"nom", "awa Koné"}, {"statut", "ACTIVE"}, {"role", "gerant"}, {"code", "ZEL-AAAA"}},
            QJsonObject{{"id", "a2"}, {"nom", ""}, {"statut", "ACTIVE"}, {"role", "patron"}, {"code", "ZEL-BBBB"}},
            QJsonObject{{"id", "a3"}, {"nom", "Koffi"}, {"statut", "ACTIVE"}, {"role", "caissier"}, {"actif", false}},
            QJsonObject{{"id", "p1"}, {"nom", "Minuscule"}, {"statut", "active"}, {"role", "comptable"}, {"code", "ZEL-CCCC"}},
            QJsonObject{{"id", "p2"}, {"nom", "Yao"}, {"role", "inconnu"}, {"code", "ZEL-DDDD"}}};
        server.script("GET", "/vovad/equipe", 200, both, 1);
        reopen();
        // Rows are numbered from 0 within each group: two pending end at pending_1, three active
        // at member_2.
        QTRY_VERIFY(ui->isShown(QStringLiteral("pending_1")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("member_2")));
        QVERIFY(!ui->isShown(QStringLiteral("member_3")));
        // "A" is the initial of a name written with a small letter, "?" stands in for the initial
        // of an empty name.
        for (const QString &text :
             {QStringLiteral("Membres actifs"), QStringLiteral("En attente d'activation"), QStringLiteral("A"),
              QStringLiteral("?"), QStringLiteral("\U0001F451 Gérant"), QStringLiteral("\U0001F37D\uFE0F Serveur"),
              QStringLiteral("Désactivé"), QStringLiteral("Comptable · Code : ZEL-CCCC"),
              QStringLiteral("Serveur · Code : ZEL-DDDD"), QStringLiteral("N'a pas encore rejoint")})
            QTRY_VERIFY2(ui->showsText(text), qPrintable(text));
        QTRY_VERIFY(ui->isShown(QStringLiteral("inviteNewButton")));
        // The switched-off member keeps the whole menu.
        point(QStringLiteral("member_2_menu"));
        for (const char *entry : {"member_2_role", "member_2_resend", "member_2_remove"})
            QTRY_VERIFY2(ui->anyItem(QString::fromLatin1(entry)), entry);
        // Closes the menu without choosing an entry. The wait that follows matters because a menu
        // on its way out still takes taps.
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("member_2_role")));
        // "Renvoyer" wears WhatsApp's green, beside the texts or under them.
        for (int width : {1280, 400}) {
            view->resize(width, 800);
            QTRY_VERIFY(ui->isShown(QStringLiteral("pending_1_resendLabel")));
            QCOMPARE(ui->found(QStringLiteral("pending_1_resendLabel"))->property("color").value<QColor>(),
                     QColor(0x25, 0xD3, 0x66));
        }
        // The window is shared, so the wide layout is put back for the pictures and for the tests
        // that follow.
        view->resize(1280, 800);
        grabAll(QStringLiteral("list"));

        // Just the member without a status: the active group is empty and its header must go. The
        // next script does the reverse with one active member.
        server.script("GET", "/vovad/equipe", 200, QJsonArray{both[4]}, 1);
        ui->click(QStringLiteral("teamRefreshButton"));
        // Waiting for the header to go also proves that the new list is in, so the next check can
        // be made at once.
        QTRY_VERIFY(!ui->isShown(QStringLiteral("activeHeader")));
        QVERIFY(ui->isShown(QStringLiteral("pendingHeader")));
        server.script("GET", "/vovad/equipe", 200, QJsonArray{both[0]}, 1);
        ui->click(QStringLiteral("teamRefreshButton"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("pendingHeader")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("activeHeader")));
    }

    void roleChange() {
        clearTeam();
        // Joined, so it appears among the active members, whose menu offers the role change; being
        // alone it is member_0.
        const Member awa = joined(QStringLiteral("Awa"), QStringLiteral("caissier"));
        reopen();
        QTRY_VERIFY(ui->isShown(QStringLiteral("member_0")));
        // The set-up and the first reading of the list go out of the log, so the counts below
        // belong to the role sheet.
        server.reset();

        // The current role: nothing sent, nothing read again.
        point(QStringLiteral("member_0_menu"));
        tapPopup(QStringLiteral("member_0_role"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Modifier le rôle de Awa")));
        ui->grab(QStringLiteral("team-role-sheet-1280"));
        tapPopup(QStringLiteral("role_caissier"));
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("role_caissier")));
        // Gives a request that should not be sent the time to show up before the count is compared
        // with zero.
        QTest::qWait(200);
        QCOMPARE(teamRequests(), 0);

        point(QStringLiteral("member_0_menu"));
        tapPopup(QStringLiteral("member_0_role"));
        tapPopup(QStringLiteral("role_manager"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("\U0001F454 Manager")));
        // Only the role change went to this member's path since the reset, so the first entry is
        // the one to examine.
        const QJsonObject patch = server.requests("/vovad/equipe/" + awa.id).first();
        QCOMPARE(patch.value("method").toString(), QStringLiteral("PATCH"));
        QCOMPARE(patch.value("body").toObject(), (QJsonObject{{"role", "manager"}}));
        // An accepted change reads the list once more, which is where the new label comes from;
        // after the refusal further down the count stays at zero.
        QCOMPARE(sent("GET", "/vovad/equipe"), 1);

        // Refused: said in full, and the list stays as it was.
        server.reset();
        // Given without a count, the scripted answer serves once. The message sits inside an error
        // object, and the snack must show that text along with the status.
        server.script("PATCH", "/vovad/equipe/" + awa.id, 403,
                      QJsonObject{{"error", QJsonObject{{"message", "Seul le propriétaire ou un gérant peut gérer un gérant"}}}});
        QSignalSpy snacks(Shell::instance(), &Shell::snackRequested);
        point(QStringLiteral("member_0_menu"));
        tapPopup(QStringLiteral("member_0_role"));
        tapPopup(QStringLiteral("role_gerant"));
        QTRY_COMPARE(snacks.size(), 1);
        QCOMPARE(snackText(snacks, 0),
                 QStringLiteral("Échec : ApiException(403): Seul le propriétaire ou un gérant peut gérer un gérant"));
        QCOMPARE(snackTone(snacks, 0), QStringLiteral("error"));
        // A refusal triggers no new read, so the label checked next is still that of the earlier
        // list.
        QCOMPARE(sent("GET", "/vovad/equipe"), 0);
        QVERIFY(ui->showsText(QStringLiteral("\U0001F454 Manager")));
    }

    void removalAsksFirst() {
        clearTeam();
        // Invited but not joined, so the row is pending_0, with its own remove button instead of a
        // menu.
        const Member yao = invite(QStringLiteral("Yao"), QStringLiteral("serveur"));
        reopen();
        QTRY_VERIFY(ui->isShown(QStringLiteral("pending_0")));
        server.reset();

        point(QStringLiteral("pending_0_remove"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Retirer Yao ?")));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Ce membre n'aura plus accès à votre espace.")));
        // The dialog has to be fully in before the tap beside it, which must count as a refusal to
        // remove.
        QTest::qWait(300);
        tapOutside();
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("confirmButton")));
        QTest::qWait(200);
        QCOMPARE(sent("DELETE", "/vovad/equipe/" + yao.id), 0);

        // Refused by the back end: the row stays.
        server.script("DELETE", "/vovad/equipe/" + yao.id, 404,
                      QJsonObject{{"error", QJsonObject{{"message", "Membre introuvable"}}}});
        QSignalSpy snacks(Shell::instance(), &Shell::snackRequested);
        point(QStringLiteral("pending_0_remove"));
        tapPopup(QStringLiteral("confirmButton"));
        QTRY_COMPARE(snacks.size(), 1);
        QCOMPARE(snackText(snacks, 0), QStringLiteral("Échec : ApiException(404): Membre introuvable"));
        QVERIFY(ui->isShown(QStringLiteral("pending_0")));

        point(QStringLiteral("pending_0_remove"));
        tapPopup(QStringLiteral("confirmButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("teamEmpty")));
        // The log still holds the refused request, so the accepted one makes two.
        QCOMPARE(sent("DELETE", "/vovad/equipe/" + yao.id), 2);
        // The row has left the screen; this checks that the member has left the back end too.
        QCOMPARE(team().size(), 0);
    }

    void invitationCreatedAndSent() {
        clearTeam();
        reopen();
        QTRY_VERIFY(ui->isShown(QStringLiteral("teamEmpty")));
        ui->click(QStringLiteral("inviteFirstButton"));
        waitPopup(QStringLiteral("inviteName"));
        // A name of blanks does nothing.
        ui->anyFound(QStringLiteral("inviteName"))->setProperty("text", QStringLiteral("   "));
        // Tapped with tap() and not tapPopup(), since the sheet is expected to stay open and
        // waiting for it to go would time out.
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        QTest::qWait(200);
        QCOMPARE(sent("POST", "/vovad/equipe/invitations"), 0);

        // The name is sent without its outer blanks, while the phone is sent as typed and only
        // turned into digits for the WhatsApp link.
        ui->anyFound(QStringLiteral("inviteName"))->setProperty("text", QStringLiteral("  Awa Koné "));
        ui->anyFound(QStringLiteral("invitePhone"))->setProperty("text", QStringLiteral("07 07 00 00 00"));
        ui->tap(QStringLiteral("chip_manager"));
        grabAll(QStringLiteral("invite-sheet"));

        QSignalSpy snacks(Shell::instance(), &Shell::snackRequested);
        // A double tap sends one request.
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        QTRY_COMPARE(snacks.size(), 1);
        // Compared after the snack, when the answer to the first tap is in, so a second request
        // would have had time to be recorded.
        QCOMPARE(sent("POST", "/vovad/equipe/invitations"), 1);
        const QJsonObject request = lastInvitationRequest();
        QCOMPARE(request.value("body").toObject(),
                 (QJsonObject{{"nom", "Awa Koné"}, {"role", "manager"}, {"telephone", "07 07 00 00 00"}}));
        QVERIFY(!request.value("idempotencyKey").toString().isEmpty());

        // Read from the back end, so that the snack, the row, the message and the clipboard are
        // all compared with the code really stored.
        const QString code = team().first().toObject().value("code").toString();
        QCOMPARE(snackText(snacks, 0), QStringLiteral("Code %1 créé et copié !").arg(code));
        QCOMPARE(snackTone(snacks, 0), QStringLiteral("success"));
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("inviteName")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("pending_0")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Manager · Code : ") + code));
        QTRY_COMPARE(launcher->opened.size(), 1);
        // The launcher records a word, a blank and then the link; section() from field 1 keeps
        // everything after that first blank.
        const QUrl link(launcher->opened.first().section(u' ', 1));
        QCOMPARE(link.host() + link.path(), QStringLiteral("wa.me/2250707000000"));
        const QString text = QUrlQuery(link).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
        QVERIFY2(text.contains(QStringLiteral("*Manager*")) && text.contains("*" + code + "*"), qPrintable(text));
        // The clipboard holds the bare code, not the whole message, ready to be pasted in the
        // field for joining.
        QCOMPARE(QGuiApplication::clipboard()->text(), code);
    }

    // The back end made the invitation but its answer never came: the user
    // is not told it failed, and trying again does not make a second one.
    void lostAnswerIsRetriedWithoutADuplicate() {
        clearTeam();
        reopen();
        QTRY_VERIFY(ui->isShown(QStringLiteral("teamEmpty")));
        // Posted to the script route directly because of loseAnswer: the request is carried out
        // but its answer is dropped. Ten times covers the repeated tries, so the app ends up
        // without an answer.
        server.call("POST", "/_test/script",
                    QJsonObject{{"method", "POST"}, {"path", "/vovad/equipe/invitations"}, {"loseAnswer", true}, {"times", 10}});
        ui->click(QStringLiteral("inviteFirstButton"));
        waitPopup(QStringLiteral("inviteName"));
        ui->anyFound(QStringLiteral("inviteName"))->setProperty("text", QStringLiteral("Ama"));
        QSignalSpy snacks(Shell::instance(), &Shell::snackRequested);
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        // Several tries pass before the app gives up, hence a limit above the usual five seconds
        // of the QTRY checks.
        QTRY_COMPARE_WITH_TIMEOUT(snacks.size(), 1, 10000);
        QCOMPARE(snackText(snacks, 0), InviteForm::kAnswerLost);
        QCOMPARE(snackTone(snacks, 0), QStringLiteral("warning"));
        QVERIFY(!snackText(snacks, 0).startsWith(QStringLiteral("Échec")));
        // The sheet keeps its fields; the list behind shows what was made.
        QCOMPARE(ui->anyFound(QStringLiteral("inviteName"))->property("text").toString(),
                 QStringLiteral("Ama"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("pending_0")));
        // One member although the request was received more than once: the tries share an
        // idempotency key, by which the back end knows a repeat.
        QCOMPARE(team().size(), 1);
        ui->grab(QStringLiteral("team-answer-lost-1280"));
        // Kept in a variable because the reset below empties the request log.
        const QString key = lastInvitationRequest().value("idempotencyKey").toString();

        // Ends the loss of answers, so the next tap gets a normal reply.
        server.reset();
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        QTRY_COMPARE(snacks.size(), 2);
        // The outcome of the first request was unknown, so the same key must go out again; a new
        // one would create a second invitation.
        QCOMPARE(lastInvitationRequest().value("idempotencyKey").toString(), key);
        const QString code = team().first().toObject().value("code").toString();
        QCOMPARE(snackText(snacks, 1), QStringLiteral("Code %1 créé et copié !").arg(code));
        QCOMPARE(team().size(), 1);
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("inviteName")));
    }

    // A refusal is a failure: said as such, the sheet kept, and the next try
    // is a new request.
    void refusedInvitationSaysWhy() {
        clearTeam();
        reopen();
        QTRY_VERIFY(ui->isShown(QStringLiteral("teamEmpty")));
        // Refused once; the second attempt reaches the real route.
        server.script("POST", "/vovad/equipe/invitations", 403,
                      QJsonObject{{"error", QJsonObject{{"message", "Seul le propriétaire ou un gérant peut gérer un gérant"}}}});
        ui->click(QStringLiteral("teamInviteButton"));
        waitPopup(QStringLiteral("inviteName"));
        ui->anyFound(QStringLiteral("inviteName"))->setProperty("text", QStringLiteral("Ama"));
        ui->tap(QStringLiteral("chip_gerant"));
        QSignalSpy snacks(Shell::instance(), &Shell::snackRequested);
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        QTRY_COMPARE(snacks.size(), 1);
        QCOMPARE(snackText(snacks, 0),
                 QStringLiteral("Échec : ApiException(403): Seul le propriétaire ou un gérant peut gérer un gérant"));
        QCOMPARE(snackTone(snacks, 0), QStringLiteral("error"));
        // The typed name survives the refusal, so the user can change the role and try again
        // without filling in the sheet anew.
        QCOMPARE(ui->anyFound(QStringLiteral("inviteName"))->property("text").toString(),
                 QStringLiteral("Ama"));
        const QString key = lastInvitationRequest().value("idempotencyKey").toString();

        ui->tap(QStringLiteral("chip_manager"));
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        QTRY_COMPARE(snacks.size(), 2);
        QCOMPARE(snackTone(snacks, 1), QStringLiteral("success"));
        // Unlike a lost answer, a refusal settles the request. The next attempt, here with another
        // role, is a different one and needs its own key.
        QVERIFY(lastInvitationRequest().value("idempotencyKey").toString() != key);
        QCOMPARE(team().size(), 1);
    }

    // The device copy cannot be written: the invitation exists all the same.
    void deviceCopyFailureIsNoFailure() {
        clearTeam();
        // Text that is not JSON, stored before the screen opens, so that adding the new invitation
        // to the device copy cannot succeed.
        await(Preferences::instance().setString(QStringLiteral("emp_invitations"), QStringLiteral("pas du json")));
        reopen();
        QTRY_VERIFY(ui->isShown(QStringLiteral("teamEmpty")));
        ui->click(QStringLiteral("teamInviteButton"));
        waitPopup(QStringLiteral("inviteName"));
        ui->anyFound(QStringLiteral("inviteName"))->setProperty("text", QStringLiteral("Kouadio"));
        QSignalSpy snacks(Shell::instance(), &Shell::snackRequested);
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        QTRY_COMPARE(snacks.size(), 1);
        QCOMPARE(snackTone(snacks, 0), QStringLiteral("success"));
        // The success message still carries the code, which comes from the back end's answer and
        // not from the device copy.
        QVERIFY2(snackText(snacks, 0).startsWith(QStringLiteral("Code ZEL-")), qPrintable(snackText(snacks, 0)));
        QTRY_VERIFY(ui->isShown(QStringLiteral("pending_0")));
        // The unreadable copy is left as it was.
        QCOMPARE(await(Preferences::instance().getString(QStringLiteral("emp_invitations"))).value_or(QString()),
                 QStringLiteral("pas du json"));
        // Preferences are not cleared by init(), so the unreadable text would stay for the tests
        // that follow.
        await(Preferences::instance().remove(QStringLiteral("emp_invitations")));
    }

    void codeSentAgain() {
        clearTeam();
        // One member without a phone and one with, so that both forms of the link are exercised
        // below.
        const Member joinedOne = joined(QStringLiteral("Awa"), QStringLiteral("caissier"));
        const Member waiting = invite(QStringLiteral("Yao"), QStringLiteral("serveur"), QStringLiteral("+225 05 05 05 05 05"));
        reopen();
        QTRY_VERIFY(ui->isShown(QStringLiteral("pending_0")));
        // Everything after this must work from the list already on screen; the last check of the
        // test counts on an empty log.
        server.reset();

        QSignalSpy snacks(Shell::instance(), &Shell::snackRequested);
        point(QStringLiteral("pending_0_resend"));
        QTRY_COMPARE(snacks.size(), 1);
        QCOMPARE(snackText(snacks, 0), QStringLiteral("Message renvoyé à Yao"));
        QCOMPARE(snackTone(snacks, 0), QStringLiteral("info"));
        QTRY_COMPARE(launcher->opened.size(), 1);
        const QUrl link(launcher->opened.first().section(u' ', 1));
        // The plus sign and the blanks are gone and, as the number already has its country code,
        // 225 is not added again.
        QCOMPARE(link.path(), QStringLiteral("/2250505050505"));
        QVERIFY(QUrlQuery(link).queryItemValue("text", QUrl::FullyDecoded).contains("*" + waiting.code + "*"));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), waiting.code);

        // The active member's menu sends the same kind of message; nothing
        // opens WhatsApp's link: the user is told, and the mail draft takes over.
        launcher->answer = FakeLauncher::Answer::NothingOpened;
        // Forgets the first message, so the two entries expected next are the failed WhatsApp link
        // and then the mail draft.
        launcher->opened.clear();
        point(QStringLiteral("member_0_menu"));
        tapPopup(QStringLiteral("member_0_resend"));
        QTRY_COMPARE(launcher->opened.size(), 2);
        // This member has no number, so the link carries the text alone and leaves the choice of
        // the recipient to WhatsApp.
        QVERIFY(launcher->opened.at(0).contains(QStringLiteral("https://wa.me/?text=")));
        const QUrl draft(launcher->opened.at(1).section(u' ', 1));
        QCOMPARE(draft.scheme(), QStringLiteral("mailto"));
        QVERIFY(QUrlQuery(draft).queryItemValue("body", QUrl::FullyDecoded).contains("*" + joinedOne.code + "*"));
        // Two in all: the spy still holds the message of the first sending, so the new one is at
        // index 1.
        QTRY_COMPARE(snacks.size(), 2);
        QCOMPARE(snackText(snacks, 1), QStringLiteral("WhatsApp non disponible"));
        // Nothing was asked of the back end.
        QCOMPARE(teamRequests(), 0);
    }
};

QTEST_MAIN(TeamScreenTest)
#include "tst_team_screen.moc"
