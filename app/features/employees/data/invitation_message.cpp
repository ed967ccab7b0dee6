/*
 * Writes the invitation once, in text(), and carries it by two routes: send() tries whatsAppLink()
 * first and turns to shareDraft() when that address fails the check or does not open. The code
 * reaches the clipboard before either is tried, so it can be pasted by hand whatever happens next.
 */
#include "invitation_message.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

#include "core/services/documents/url_opener.h"
#include "core/services/documents/whatsapp.h"
#include "core/shell.h"

namespace InvitationMessage {

QString text(const Invitation &invitation) {
    return QStringLiteral("Bonjour %1,\n\nVous êtes invité(e) comme *%2* sur *Zelka Ridad*.\n\n"
                          "📱 Téléchargez l'app, ouvrez « Rejoindre une équipe » et entrez le code :\n"
                          "*%3*\n\n_Zelka Vovad_")
        .arg(invitation.nom, Roles::label(invitation.role), invitation.code);
}

QString whatsAppLink(const Invitation &invitation) {
    return whatsAppUrl(invitation.telephone.value_or(QString()), text(invitation));
}

QString shareDraft(const Invitation &invitation) {
    // Both values go in through one arg() call: encoded text is full of sequences such as %20,
    // which a second, chained arg() could take for place markers.
    return QStringLiteral("mailto:?subject=%1&body=%2")
        .arg(encodeUriComponent(QStringLiteral("Invitation Zelka Ridad")), encodeUriComponent(text(invitation)));
}

// Taken by value: the draft is built from it after a suspension, when the caller's object may be
// gone.
QCoro::Task<void> send(Invitation invitation) {
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(invitation.code);
    const QString link = whatsAppLink(invitation);
    // open() answers false when the address is refused or nothing took it:
    // the draft is the way left. Its own outcome changes nothing here.
    bool opened = false;
    if (UrlOpener::isOpenable(QUrl(link, QUrl::StrictMode)))
        opened = co_await UrlOpener::open(link);
    if (!opened) {
        if (Shell *shell = Shell::instance())
            shell->showSnack(kWhatsAppUnavailable, 4000, true);
        co_await UrlOpener::open(shareDraft(invitation));
    }
}

} // namespace InvitationMessage
