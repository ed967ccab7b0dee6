/*
 * Fetches a reservation's guest badges, sends creations and revocations, and turns badge maps into
 * the labels, tones, lines and file names the QML displays. Badges stay as the maps read from the
 * JSON, so the small helpers at the top decide what a missing key means for the functions that use
 * them. The two actions run as coroutines that may outlive the BadgeActions that started them:
 * they hold it by QPointer, test it before each use and reach the list through BadgesUi::reload.
 * That call invalidates the provider entry, which is how a new or revoked badge gets into the
 * list.
 */
#include "badges.h"

#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QLocale>
#include <QPointer>

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/services/documents/file_names.h"
#include "core/services/documents/url_opener.h"
#include "core/services/documents/whatsapp.h"
#include "reservation_record.h"

namespace {
const QString kRevoked = QStringLiteral("REVOQUE");

ApiClient *api() {
    return ProviderContainer::current()->notifier<ApiClient>();
}

QString badgesPath(const QString &reservationId) {
    return apiPath({"/vovad/qr/badges/", pathId(reservationId)});
}

// (Paths are built outside the coroutines: GCC 12 mishandles the
// initialiser lists of apiPath inside them.)
QString revokePath(const QString &badgeId) {
    return apiPath({"/vovad/qr/badge/", pathId(badgeId), "/revoquer"});
}

// Two kinds of failure leave this loader. A bad argument, a malformed answer or a final refusal
// becomes a ProgrammingError; anything that may pass is rethrown unchanged. So a 404 is converted,
// while a 408, a 429 or a 503 keeps its ApiException.
QCoro::Task<QVariant> loadBadges(ProviderRef &ref) {
    const QString id = ref.arg().toString();
    // A blank or pending id stops here, before any request is made.
    if (id.trimmed().isEmpty() || ReservationRecord::isPendingId(id))
        throw ProgrammingError("aucune réservation envoyée désignée");
    QJsonValue answer;
    try {
        answer = co_await ref.container()->notifier<ApiClient>()->get(badgesPath(id));
    } catch (const ApiException &e) {
        // A refusal (no right, unknown reservation) comes back the same: not retried.
        if (e.statusCode >= 400 && e.statusCode < 500 && e.statusCode != 408 && e.statusCode != 429)
            throw ProgrammingError(e.toString().toStdString());
        throw;
    }
    // Anything but an array is an error, since toArray() would turn it into an empty list and the
    // tab would show a reservation without badges.
    if (!answer.isArray())
        throw ProgrammingError("la liste des badges n'est pas un tableau");
    QVariantList badges;
    for (const QJsonValue &item : answer.toArray())
        if (item.isObject())
            badges.append(item.toObject().toVariantMap());
    co_return badges;
}

// A missing key, a null and an empty text all come out as an empty string, so callers need a
// single isEmpty() test.
QString text(const QVariantMap &map, const char *key) {
    return map.value(QLatin1String(key)).toString();
}

// Unlike text(), this tells a missing key or a JSON null from an empty text, which counts as
// present.
bool isPresent(const QVariantMap &map, const char *key) {
    const QVariant value = map.value(QLatin1String(key));
    return value.isValid() && !value.isNull();
}

// Only an absent or empty type falls back to STANDARD; an unknown one is passed on as it stands,
// and typeLabel then shows it raw.
QString typeOf(const QVariantMap &badge) {
    const QString type = text(badge, "typeBadge");
    return type.isEmpty() ? QStringLiteral("STANDARD") : type;
}

bool isRevoked(const QVariantMap &badge) {
    return text(badge, "statut") == kRevoked;
}

// A missing or null value converts to false, so such a badge counts as not yet scanned.
bool hasEntered(const QVariantMap &badge) {
    return badge.value(QStringLiteral("checkedIn")).toBool();
}

QString nameOf(const QVariantMap &badge) {
    const QString name = text(badge, "nomInvite");
    return name.isEmpty() ? QStringLiteral("—") : name;
}

// The event's start in local time, or nothing when it does not read.
QString startOf(const QVariantMap &reservation, const QString &pattern) {
    const QString iso = text(reservation, "dateDebut");
    QDateTime at = QDateTime::fromString(iso, Qt::ISODateWithMs);
    // A second reading as plain ISO when the first form is refused; if both fail, the empty result
    // tells callers to leave the date line out.
    if (!at.isValid())
        at = QDateTime::fromString(iso, Qt::ISODate);
    if (!at.isValid())
        return {};
    // The locale is fixed so that month names are French whatever the machine's language. The hour
    // follows the machine's zone: 18:00Z reads 19:00 at UTC+1.
    return QLocale(QLocale::French, QLocale::France).toString(at.toLocalTime(), pattern);
}

// The arguments are taken by value because the coroutine goes on after create() has returned, when
// references to the caller's strings would dangle.
QCoro::Task<void> postBadge(QPointer<BadgeActions> actions, QString reservationId, SaisieUnique::Envoi envoi) {
    QString failure;
    try {
        const QJsonValue answer = co_await envoi.poster(QStringLiteral("/vovad/qr/badge"));
        envoi.rendre();
        // Made: what is typed next is another badge, whatever its answer says.
        if (actions)
            actions->suivant();
        // A missing or null image is accepted: the badge exists, the list reloads and no dialog
        // opens. The isObject() test is needed as well, because toObject() on another kind of
        // value gives an empty object, whose absent image would pass as valid.
        const QJsonValue image = answer.toObject().value(QStringLiteral("qrImage"));
        if (!answer.isObject() || !(image.isUndefined() || image.isNull() || image.isString()))
            throw std::runtime_error("Réponse inattendue du serveur");
        if (actions)
            actions->accept();
        // Outside the test on actions, so the list is refreshed even when the tab has closed
        // meanwhile.
        BadgesUi::reload(reservationId);
        if (image.isString()) {
            const QJsonValue badge = answer.toObject().value(QStringLiteral("badge"));
            // Decoded here just to check it, so that the dialog is not opened on a broken picture.
            // By now the fields have been released and the list reloaded; the failure concerns the
            // picture alone.
            if (!badge.isObject() || BadgeActions::imageOf(image.toString()).isNull())
                throw std::runtime_error("Image du badge illisible");
            // Keeping what follows the last comma and putting the prefix back gives one prefix in
            // both cases: "data:image/png;base64,AAAA" and a bare "AAAA" end up the same.
            if (actions)
                actions->show(badge.toObject().toVariantMap(),
                              QStringLiteral("data:image/png;base64,") + image.toString().section(u',', -1));
        }
    } catch (...) {
        envoi.rendre(std::current_exception());
        failure = failureText(std::current_exception());
    }
    // The busy flag drops before the failure is reported, so a handler of failed() already finds
    // creating false and can let the user try again.
    if (actions) {
        actions->setCreating(false);
        if (!failure.isEmpty())
            actions->report(failure);
    }
}

// Success emits no signal: the reloaded list is what shows it. After a failure the list is left
// alone and the message is reported if the object still lives.
QCoro::Task<void> patchRevoke(QPointer<BadgeActions> actions, QString reservationId, QString badgeId) {
    try {
        const QString path = revokePath(badgeId);
        co_await api()->patch(path, QJsonObject());
        BadgesUi::reload(reservationId);
    } catch (...) {
        const QString failure = failureText(std::current_exception());
        if (actions)
            actions->report(failure);
    }
}
} // namespace

const ProviderDef badgesProvider(QStringLiteral("badgesProvider"), loadBadges);

// Builds the body that create() hands to m_saisie. " Awa " is sent as "Awa", and an empty phone or
// table leaves its key out instead of sending an empty text; typeBadge goes unchanged.
QJsonObject BadgeActions::creationBody(const QString &reservationId, const QString &nomInvite,
                                       const QString &telephone, const QString &typeBadge,
                                       const QString &tableAssignee) {
    QJsonObject body{{QStringLiteral("reservationId"), reservationId},
                     {QStringLiteral("nomInvite"), nomInvite.trimmed()}};
    if (!telephone.isEmpty())
        body.insert(QStringLiteral("telephone"), telephone.trimmed());
    body.insert(QStringLiteral("typeBadge"), typeBadge);
    if (!tableAssignee.isEmpty())
        body.insert(QStringLiteral("tableAssignee"), tableAssignee.trimmed());
    return body;
}

QImage BadgeActions::imageOf(const QString &dataUrl) {
    // Without a comma, section() returns the whole text, so bare base64 is read too.
    const QByteArray encoded = dataUrl.section(u',', -1).toLatin1();
    // By default Qt skips characters that are not base64; this option makes them an error, so a
    // damaged text is refused instead of being decoded into other bytes.
    const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    // An empty text decodes without error to no bytes, hence the second test.
    if (!decoded || decoded.decoded.isEmpty())
        return {};
    return QImage::fromData(decoded.decoded);
}

void BadgeActions::create(const QString &reservationId, const QString &nomInvite, const QString &telephone,
                          const QString &typeBadge, const QString &tableAssignee) {
    if (m_creating || nomInvite.trimmed().isEmpty())
        return;
    const QJsonObject body = creationBody(reservationId, nomInvite, telephone, typeBadge, tableAssignee);
    // An empty result means there is nothing to send, and the busy flag must then stay down, since
    // postBadge is what lowers it.
    std::optional<SaisieUnique::Envoi> envoi = m_saisie.prendre(QStringLiteral("badge/") + reservationId, body);
    if (!envoi)
        return;
    // Raised before the call because a QCoro coroutine starts at once: if it finished without
    // suspending, raising the flag afterwards would leave it up for good. The returned task can be
    // dropped, as the coroutine runs on without it.
    setCreating(true);
    postBadge(QPointer<BadgeActions>(this), reservationId, std::move(*envoi));
}

void BadgeActions::revoke(const QString &reservationId, const QString &badgeId) {
    patchRevoke(QPointer<BadgeActions>(this), reservationId, badgeId);
}

void BadgeActions::setCreating(bool creating) {
    if (m_creating == creating)
        return;
    m_creating = creating;
    emit creatingChanged();
}

void BadgeActions::report(const QString &failure) {
    emit failed(failure);
}

void BadgeActions::accept() {
    emit accepted();
}

void BadgeActions::suivant() {
    m_saisie.ouvrir();
}

void BadgeActions::show(const QVariantMap &badge, const QString &imageSource) {
    emit created(badge, imageSource);
}

QVariantList BadgesUi::types() {
    QVariantList out;
    // This order is the order of the chips. A type added here also needs its case in typeLabel,
    // typeTone and headerColor, or it shows its raw value in the default colours.
    for (const char *type : {"STANDARD", "VIP", "PRESSE", "ORGANISATEUR"}) {
        const QString value = QLatin1String(type);
        out.append(QVariantMap{{QStringLiteral("value"), value},
                               {QStringLiteral("label"), typeLabel(value)},
                               {QStringLiteral("tone"), typeTone(value)}});
    }
    return out;
}

QString BadgesUi::typeLabel(const QString &type) {
    if (type == u"STANDARD")
        return QStringLiteral("Standard");
    if (type == u"VIP")
        return QStringLiteral("VIP");
    if (type == u"PRESSE")
        return QStringLiteral("Presse");
    if (type == u"ORGANISATEUR")
        return QStringLiteral("Organisateur");
    return type;
}

QString BadgesUi::typeTone(const QString &type) {
    if (type == u"VIP")
        return QStringLiteral("gold");
    if (type == u"PRESSE")
        return QStringLiteral("info");
    if (type == u"ORGANISATEUR")
        return QStringLiteral("success");
    // STANDARD and unknown types share the muted tone.
    return QStringLiteral("textMuted");
}

QVariantMap BadgesUi::figures(const QVariantList &badges) {
    int entered = 0;
    for (const QVariant &badge : badges)
        if (hasEntered(badge.toMap()))
            ++entered;
    const qsizetype total = badges.size();
    // Multiplying first keeps the integer division meaningful: 2 entered out of 3 gives 200 / 3 =
    // 66, shown as "66%", cut and not rounded. The zero test avoids dividing by zero on an empty
    // list.
    const qsizetype rate = total == 0 ? 0 : entered * 100 / total;
    return {{QStringLiteral("total"), QString::number(total)},
            {QStringLiteral("entered"), QString::number(entered)},
            {QStringLiteral("rate"), QString::number(rate) + u'%'}};
}

QVariantMap BadgesUi::row(const QVariantMap &badge) {
    QString state = QStringLiteral("waiting");
    QString label = QStringLiteral("Non scanné");
    QString icon = QStringLiteral("clock");
    QString tone = QStringLiteral("textMuted");
    // Revocation is tested first, so a badge scanned and later revoked shows as revoked, though
    // figures() still counts it as entered.
    if (isRevoked(badge)) {
        state = QStringLiteral("revoked");
        label = QStringLiteral("Révoqué");
        icon = QStringLiteral("block");
        tone = QStringLiteral("error");
    } else if (hasEntered(badge)) {
        state = QStringLiteral("entered");
        label = QStringLiteral("Scanné");
        icon = QStringLiteral("check_circle");
        tone = QStringLiteral("success");
    }
    const QString type = typeOf(badge);
    // tableLine is filled even without a table, where it reads just "Table"; hasTable tells the
    // QML whether there is one.
    return {{QStringLiteral("name"), nameOf(badge)},
            {QStringLiteral("revoked"), state == u"revoked"},
            {QStringLiteral("state"), state},
            {QStringLiteral("stateLabel"), label},
            {QStringLiteral("stateIcon"), icon},
            {QStringLiteral("stateTone"), tone},
            {QStringLiteral("typeLabel"), typeLabel(type)},
            {QStringLiteral("typeTone"), typeTone(type)},
            {QStringLiteral("table"),
             isPresent(badge, "tableAssignee") ? text(badge, "tableAssignee") : QString()},
            {QStringLiteral("hasTable"), isPresent(badge, "tableAssignee")},
            {QStringLiteral("tableLine"), tableLine(text(badge, "tableAssignee"))}};
}

QString BadgesUi::tableLine(const QString &table) {
    const QString name = table.trimmed();
    qsizetype end = 0;
    // Takes the leading letters only. "Table d'honneur" gives "table" and stays as typed; "12"
    // gives nothing and becomes "Table 12"; "Tableau 3" gives "tableau", which is another word,
    // and becomes "Table Tableau 3".
    while (end < name.size() && name.at(end).isLetter())
        ++end;
    const QString first = name.left(end).toCaseFolded();
    if (first == u"table" || first == u"tables")
        return name;
    // The trim removes the space left behind when the name is empty.
    return (QStringLiteral("Table ") + name).trimmed();
}

QColor BadgesUi::headerColor(const QString &type) {
    if (type == u"VIP")
        return QColor(0xFF, 0x66, 0x00);
    if (type == u"PRESSE")
        return QColor(0x3B, 0x82, 0xF6);
    if (type == u"ORGANISATEUR")
        return QColor(0x8B, 0x5C, 0xF6);
    return QColor(0x88, 0x88, 0x99);
}

QVariantMap BadgesUi::detail(const QVariantMap &badge, const QVariantMap &reservation) {
    // Labels carry accents and must be read as UTF-8, while icon names are plain ASCII, for which
    // Latin-1 is enough.
    const auto line = [](const char *icon, const char *label, const QString &value) {
        return QVariantMap{{QStringLiteral("icon"), QLatin1String(icon)},
                           {QStringLiteral("label"), QString::fromUtf8(label)},
                           {QStringLiteral("value"), value}};
    };
    QVariantList lines{line("person", "Invité", nameOf(badge))};
    if (isPresent(badge, "tableAssignee"))
        lines.append(line("restaurant", "Table", text(badge, "tableAssignee")));
    if (const QString event = text(reservation, "nomEvenement"); !event.isEmpty())
        lines.append(line("celebration", "Événement", event));
    if (const QString date = startOf(reservation, QStringLiteral("dd MMM yyyy · HH:mm")); !date.isEmpty())
        lines.append(line("calendar", "Date", date));
    if (const QString phone = text(badge, "telephone"); !phone.isEmpty())
        lines.append(line("phone", "Téléphone", phone));
    const QString type = typeOf(badge);
    return {{QStringLiteral("name"), nameOf(badge)},
            {QStringLiteral("type"), type},
            {QStringLiteral("typeLabel"), typeLabel(type)},
            {QStringLiteral("header"), headerColor(type)},
            {QStringLiteral("code"), text(badge, "codeQr")},
            {QStringLiteral("revoked"), isRevoked(badge)},
            {QStringLiteral("lines"), lines}};
}

QString BadgesUi::whatsAppText(const QVariantMap &badge, const QVariantMap &reservation) {
    // Empty strings in the list become blank lines once joined; the asterisks and underscores are
    // WhatsApp's bold and italic marks. The event line stays even without a name, unlike the
    // optional ones below.
    QStringList lines{QStringLiteral("*Badge Zelka Ridad*"), QString(), QStringLiteral("Nom : ") + nameOf(badge),
                      QStringLiteral("Type : ") + typeLabel(typeOf(badge)),
                      QStringLiteral("Événement : ") + text(reservation, "nomEvenement")};
    if (const QString date = startOf(reservation, QStringLiteral("dd MMM yyyy 'à' HH:mm")); !date.isEmpty())
        lines.append(QStringLiteral("Date : ") + date);
    if (isPresent(badge, "tableAssignee"))
        lines.append(QStringLiteral("Table : ") + text(badge, "tableAssignee"));
    if (const QString phone = text(badge, "telephone"); !phone.isEmpty())
        lines.append(QStringLiteral("Téléphone : ") + phone);
    if (const QString code = text(badge, "codeQr"); !code.isEmpty())
        lines << QString() << QStringLiteral("Code QR : ") + code;
    lines << QString() << QStringLiteral("Présentez ce badge à l'entrée.") << QString()
          << QStringLiteral("_Zelka Vovad_");
    return lines.join(u'\n');
}

QString BadgesUi::whatsAppUrl(const QVariantMap &badge, const QVariantMap &reservation) {
    // The leading :: is required: inside the class the plain name finds this two-map member and
    // hides the free function.
    return ::whatsAppUrl(QString(), whatsAppText(badge, reservation));
}

QString BadgesUi::singleFileName(const QVariantMap &badge) {
    // Read directly and not through nameOf(), whose dash would make a poor file name. "Awa Diop"
    // gives "badge_awa_diop.pdf".
    QString name = text(badge, "nomInvite");
    if (name.isEmpty())
        name = QStringLiteral("invité");
    // Names come from people: what a file system refuses goes through the
    // document layer's sanitiser.
    return safeFileName(QStringLiteral("badge_") + name.replace(u' ', u'_').toLower() + QStringLiteral(".pdf"),
                        QStringLiteral("badge"));
}

QString BadgesUi::allFileName(const QString &reservationId) {
    return safeFileName(QStringLiteral("badges_") + reservationId.left(8) + QStringLiteral(".pdf"),
                        QStringLiteral("badges"));
}

void BadgesUi::reload(const QString &reservationId) {
    // Does nothing when no container is current; otherwise only this reservation's entry is
    // invalidated.
    if (auto *container = ProviderContainer::current())
        container->invalidate(badgesProvider, reservationId);
}
