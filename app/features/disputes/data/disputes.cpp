/*
 * Loads a host's disputes from the back end, turns them into ready-made texts for the screens, and
 * sends the host's replies with photos. The list model and the detail model each fetch through the
 * container's ApiClient, keep the last good answer and emit changed(); card() and detail() then
 * shape raw maps for display. Requests run as coroutines that can outlive their model, so each one
 * holds a QPointer to it and checks that after a wait before touching any member. A reply goes
 * from sendNow through a reserved entry to postReply, which encodes the photos and retries when
 * the server asks to wait.
 */
#include "disputes.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QLocale>
#include <QPointer>

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/json/json_numbers.h"
#include "core/money/money_readers.h"
#include "core/navigation/navigator.h"
#include "core/services/documents/url_opener.h"
#include "core/services/image_upload/image_picker.h"
#include "core/services/image_upload/image_preparation.h"
#include "core/services/image_upload/retry_after.h"
#include "core/shell.h"
#include "core/theme/formats.h"

namespace {
// Both screens are registered while static variables are initialised, before any code here is
// called; the booleans exist only to make that happen.
const bool registeredList = Navigator::registerScreen(
    QStringLiteral("DisputesScreen"), QStringLiteral("features/disputes/presentation/DisputesScreen.qml"));
const bool registeredDetail =
    Navigator::registerScreen(QStringLiteral("DisputeDetailScreen"),
                              QStringLiteral("features/disputes/presentation/DisputeDetailScreen.qml"));

const QString kUnreachable = QStringLiteral("Connexion impossible. Réessayez.");

// The back end's own message, or the plain sentence for any other failure.
QString disputeFailure(std::exception_ptr error) {
    // An exception_ptr can only be inspected by throwing it again. A failure that is not an
    // ApiException, such as the runtime_error for a missing container, ends in the connection
    // sentence.
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return e.message;
    } catch (...) {
        return kUnreachable;
    }
}

// Grouped thousands as every figure of the app, a decimal comma when there are cents.
QString frenchDecimal(double value) {
    // Whole amounts keep the app's usual format without decimals; others get exactly two, so
    // 12500.5 reads "12 500,50".
    if (JsonNumbers::whole(value, -JsonNumbers::kExactMax, JsonNumbers::kExactMax))
        return Formats::number(value);
    return QLocale(QLocale::French, QLocale::France).toString(value, 'f', 2);
}

QCoro::Task<QVariant> loadCounts(ProviderRef &ref) {
    ApiClient *api = ref.container()->notifier<ApiClient>();
    const QJsonValue answer = co_await api->get(QStringLiteral("/host/disputes/count"));
    // Throwing makes the provider fail visibly; toObject() on anything else would give an empty
    // map that looks like a real answer.
    if (!answer.isObject())
        throw FormatError(QStringLiteral("Litiges : réponse inattendue du serveur"));
    co_return answer.toObject().toVariantMap();
}
} // namespace

const ProviderDef hostDisputeCountProvider(QStringLiteral("hostDisputeCountProvider"), loadCounts);

QString DisputesUi::statusTone(const QVariant &status) {
    const QString code = status.toString();
    if (code == QStringLiteral("awaiting_host"))
        return QStringLiteral("warning");
    if (code == QStringLiteral("resolved"))
        return QStringLiteral("success");
    if (code == QStringLiteral("rejected") || code == QStringLiteral("withdrawn"))
        return QStringLiteral("muted");
    // Any status code not listed above, including one added later by the back end, still gets a
    // neutral tone.
    return QStringLiteral("info");
}

QString DisputesUi::fmt(const QVariant &value, bool time) {
    const std::optional<QDateTime> at = MoneyRead::moment(value);
    // A missing or unreadable date gives an empty text, which callers join into their sentences as
    // it is.
    if (!at)
        return {};
    return Formats::formatDate(at->toLocalTime(),
                               time ? QStringLiteral("d MMM y · HH:mm") : QStringLiteral("d MMM y"));
}

QVariantMap DisputesUi::card(const QVariantMap &d) {
    // The macros only mark the two registration flags as used; the registration itself is long
    // done by now.
    Q_UNUSED(registeredList);
    Q_UNUSED(registeredDetail);
    const bool expected = MoneyRead::isTrue(d, QStringLiteral("replyExpected"));
    QString deadline;
    // The deadline stays empty unless a reply is expected, so a dispute marked overdue but
    // awaiting nothing shows no warning.
    if (expected)
        deadline = MoneyRead::isTrue(d, QStringLiteral("overdue"))
                       ? QStringLiteral("⏰ Délai de réponse dépassé : répondez au plus vite")
                       : QStringLiteral("Répondez avant le ") + fmt(d.value(QStringLiteral("respondBy")));
    return QVariantMap{{QStringLiteral("id"), MoneyRead::text(d, QStringLiteral("id"))},
                       {QStringLiteral("number"), MoneyRead::text(d, QStringLiteral("number"))},
                       {QStringLiteral("statusLabel"), MoneyRead::text(d, QStringLiteral("statusLabel"))},
                       {QStringLiteral("tone"), statusTone(d.value(QStringLiteral("status")))},
                       {QStringLiteral("categoryLabel"), MoneyRead::text(d, QStringLiteral("categoryLabel"))},
                       {QStringLiteral("title"), MoneyRead::text(d, QStringLiteral("title"))},
                       {QStringLiteral("description"), MoneyRead::text(d, QStringLiteral("description"))},
                       {QStringLiteral("replyExpected"), expected},
                       {QStringLiteral("deadline"), deadline}};
}

// Starts from the same map as the list card, then adds the detail's own keys and replaces two of
// the card's: "deadline", with other wording, and "title", which becomes the dispute number.
QVariantMap DisputesUi::detail(const QVariant &value) {
    const QVariantMap d = MoneyRead::plain(value).toMap();
    QVariantMap out = card(d);
    QString demande =
        QStringLiteral("Demande du client : ") + MoneyRead::text(d, QStringLiteral("desiredOutcomeLabel"));
    const QVariant claimed = d.value(QStringLiteral("amountClaimed"));
    // Absent and JSON null both mean that no amount was claimed, and the brackets are left out. A
    // claim of 0 is a value and is still shown.
    if (claimed.isValid() && !claimed.isNull())
        demande += QStringLiteral(" (") +
                   frenchDecimal(MoneyRead::amount(d, QStringLiteral("amountClaimed"))) +
                   QStringLiteral(" FCFA)");
    out.insert(QStringLiteral("demande"), demande);
    QStringList bookingLines;
    if (MoneyRead::hasObject(d, QStringLiteral("booking"))) {
        const QVariantMap b = MoneyRead::object(d, QStringLiteral("booking"));
        bookingLines.append(MoneyRead::text(b, QStringLiteral("title")) + QStringLiteral(" · réservation ") +
                            MoneyRead::text(b, QStringLiteral("ref")));
        QString dates = fmt(b.value(QStringLiteral("start")), false);
        // The raw values are compared, not the formatted days: identical start and end give a
        // single date, anything else gives "start → end".
        if (b.value(QStringLiteral("end")) != b.value(QStringLiteral("start")))
            dates += QStringLiteral(" → ") + fmt(b.value(QStringLiteral("end")), false);
        bookingLines.append(MoneyRead::text(b, QStringLiteral("guestName")) + QStringLiteral(" · ") + dates +
                            QStringLiteral(" · ") + MoneyRead::text(b, QStringLiteral("guests")) +
                            QStringLiteral(" invité(s)"));
    }
    out.insert(QStringLiteral("bookingLines"), bookingLines);
    // Rewords the card's deadline for this screen; when no reply is expected, the empty text set
    // by card() stays.
    if (out.value(QStringLiteral("replyExpected")).toBool())
        out.insert(QStringLiteral("deadline"), MoneyRead::isTrue(d, QStringLiteral("overdue"))
                                                   ? QStringLiteral("⏰ Délai de réponse dépassé")
                                                   : QStringLiteral("Votre réponse est attendue avant le ") +
                                                         fmt(d.value(QStringLiteral("respondBy"))));
    QVariantList messages;
    for (const QVariant &element : MoneyRead::objects(d, QStringLiteral("messages"))) {
        const QVariantMap m = element.toMap();
        QVariantList files;
        for (const QVariant &file : MoneyRead::objects(m, QStringLiteral("files"))) {
            const QString url = MoneyRead::text(file.toMap(), QStringLiteral("url"));
            // A file without an address could be neither shown nor opened, so it is dropped from
            // the message.
            if (url.isEmpty())
                continue;
            files.append(
                QVariantMap{{QStringLiteral("url"), url},
                            {QStringLiteral("pdf"), url.toLower().contains(QStringLiteral(".pdf"))}});
        }
        // "mine" wins over the author field. Of the other messages, those by "guest" go to the
        // client's side and every remaining author counts as the team.
        const bool mine = MoneyRead::isTrue(m, QStringLiteral("mine"));
        messages.append(QVariantMap{
            {QStringLiteral("side"), mine ? QStringLiteral("mine")
                                     : MoneyRead::text(m, QStringLiteral("author")) == QStringLiteral("guest")
                                         ? QStringLiteral("guest")
                                         : QStringLiteral("team")},
            {QStringLiteral("header"), MoneyRead::text(m, QStringLiteral("authorName")) +
                                           QStringLiteral(" · ") + fmt(m.value(QStringLiteral("createdAt")))},
            {QStringLiteral("body"), MoneyRead::text(m, QStringLiteral("body"))},
            {QStringLiteral("files"), files}});
    }
    out.insert(QStringLiteral("messages"), messages);
    out.insert(QStringLiteral("open"), MoneyRead::isTrue(d, QStringLiteral("open")));
    QString decision;
    // The decision stays empty until the dispute has a resolution label; the refund is added only
    // when the server gave one, a refund of 0 included.
    if (!MoneyRead::text(d, QStringLiteral("resolutionLabel")).isEmpty()) {
        decision = QStringLiteral("Décision : ") + MoneyRead::text(d, QStringLiteral("resolutionLabel"));
        const QVariant refund = d.value(QStringLiteral("refundAmount"));
        if (refund.isValid() && !refund.isNull())
            decision += QStringLiteral(" · ") +
                        frenchDecimal(MoneyRead::amount(d, QStringLiteral("refundAmount"))) +
                        QStringLiteral(" FCFA remboursés au client");
    }
    out.insert(QStringLiteral("decision"), decision);
    out.insert(QStringLiteral("note"), MoneyRead::text(d, QStringLiteral("resolutionNote")));
    // Replaces the title copied from card() with the dispute number, or with a plain word when
    // there is none.
    out.insert(QStringLiteral("title"), MoneyRead::text(d, QStringLiteral("number")).isEmpty()
                                            ? QStringLiteral("Litige")
                                            : MoneyRead::text(d, QStringLiteral("number")));
    return out;
}

bool DisputesUi::attachmentMayOpen(const QUrl &url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QStringLiteral("https"))
        return true;
    if (url.scheme() != QStringLiteral("http"))
        return false;
    // Built from text without a name lookup: a host that is a name and not an IP address gives a
    // null address, hence the separate test for "localhost".
    const QHostAddress address(url.host());
    return url.host() == QStringLiteral("localhost") || (!address.isNull() && address.isLoopback());
}

void DisputesUi::openAttachment(const QString &url) {
    const QUrl parsed(url);
    if (!attachmentMayOpen(parsed)) {
        Shell::instance()->showSnack(QStringLiteral("Pièce jointe non sécurisée : elle n'est pas ouverte."),
                                     4000, true);
        return;
    }
    UrlOpener::open(parsed.toString());
}

DisputesListModel::DisputesListModel(QObject *parent)
    : QObject(parent), m_container(ProviderContainer::current()) {
    // The task starts at once and goes on after its handle is dropped, so the model is already
    // loading when the constructor returns.
    load();
}

QVariantList DisputesListModel::cards() const {
    QVariantList out;
    for (const QVariant &item : m_items)
        out.append(DisputesUi::card(item.toMap()));
    return out;
}

void DisputesListModel::setFilter(const QString &filter) {
    if (filter == m_filter)
        return;
    m_filter = filter;
    load();
}

// The dispute may have changed while its detail was open, so both the list and the shared count
// are read again.
void DisputesListModel::detailClosed() {
    load();
    if (m_container)
        m_container->invalidate(hostDisputeCountProvider);
}

QCoro::Task<void> DisputesListModel::load() {
    QPointer<DisputesListModel> self(this);
    // Each load takes the next number. If the filter changes during load 1, load 2 starts, and the
    // late answer of load 1 finds 2 in m_generation and is dropped, along with its error.
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_error.clear();
    emit changed();
    QVariantList items;
    QString error;
    try {
        // Thrown inside the try so that a missing container ends as an error text with m_loading
        // reset, not as an endless wait.
        if (!m_container)
            throw std::runtime_error("no container");
        ApiClient *api = m_container->notifier<ApiClient>();
        QueryParams query;
        query.insert(QStringLiteral("status"), m_filter);
        const QJsonValue answer = co_await api->get(QStringLiteral("/host/disputes"), query);
        items = MoneyRead::objects(answer.toObject().toVariantMap(), QStringLiteral("items"));
    } catch (...) {
        error = disputeFailure(std::current_exception());
    }
    // Only the last load counts: a filter changed meanwhile started another.
    if (!self || generation != self->m_generation)
        co_return;
    self->m_loading = false;
    // After a failure the items already shown stay, with the error beside them.
    if (error.isEmpty())
        self->m_items = items;
    self->m_error = error;
    emit self->changed();
}

DisputeDetailModel::DisputeDetailModel(QObject *parent)
    : QObject(parent), m_container(ProviderContainer::current()) {}

// Loading starts here and not in the constructor, since load() does nothing while the id is empty.
void DisputeDetailModel::setDisputeId(const QString &id) {
    if (id == m_id)
        return;
    m_id = id;
    emit changed();
    load();
}

void DisputeDetailModel::removePhoto(int index) {
    if (index < 0 || index >= m_photos.size())
        return;
    m_photos.removeAt(index);
    emit changed();
}

void DisputeDetailModel::setProgress(const QString &progress) {
    if (progress == m_progress)
        return;
    m_progress = progress;
    emit changed();
}

void DisputeDetailModel::addPhotos(const QStringList &paths) {
    // Keeps only as many paths as there are free places, the first ones given. The floor at 0
    // matters because mid() takes a negative length as "all the rest".
    m_photos.append(paths.mid(0, std::max(0, int(kMaxPhotos - m_photos.size()))));
    emit changed();
}

// Looks at the last path segment without regard to case: "photos/Scan.PNG" is image/png, and any
// other ending is declared as JPEG.
QString DisputeDetailModel::mimeTypeOf(const QString &fileName) {
    return fileName.section(QLatin1Char('/'), -1).toLower().endsWith(QStringLiteral(".png"))
               ? QStringLiteral("image/png")
               : QStringLiteral("image/jpeg");
}

QCoro::Task<void> DisputeDetailModel::load() {
    if (!m_container || m_id.isEmpty())
        co_return;
    QPointer<DisputeDetailModel> self(this);
    QVariant dispute;
    QString error;
    try {
        ApiClient *api = m_container->notifier<ApiClient>();
        const QString path = apiPath({"/host/disputes/", pathId(m_id)});
        const QJsonValue answer = co_await api->get(path);
        if (!answer.isObject())
            throw FormatError(QStringLiteral("Litige : réponse inattendue du serveur"));
        dispute = answer.toObject().toVariantMap();
    } catch (...) {
        error = disputeFailure(std::current_exception());
    }
    if (!self)
        co_return;
    // A failed reload leaves the dispute last shown in place and only sets the error.
    if (error.isEmpty())
        self->m_dispute = dispute;
    self->m_error = error;
    emit self->changed();
}

QCoro::Task<void> DisputeDetailModel::pickNow() {
    const int free = kMaxPhotos - int(m_photos.size());
    if (free <= 0 || m_sending)
        co_return;
    QPointer<DisputeDetailModel> self(this);
    QStringList picked;
    try {
        picked = co_await ImagePicker().pickFiles(free);
    } catch (...) {
        picked.clear();
    }
    // addPhotos counts the free places again, because the list may have changed while the picker
    // was open. A picker that failed counts as nothing picked.
    if (self && !picked.isEmpty())
        self->addPhotos(picked);
}

namespace {
// A reply as the form keeps it ({body, photos: the files picked}) sent with
// its photos read and encoded now: the same reply sent again after a lost
// answer is the same request.
// Photos make a large body: a back end busy with others asks to wait (429,
// Retry-After), which is waited, shown through `progress`, and tried again.
QCoro::Task<QJsonValue> postReply(QString disputeId, QJsonValue reponse, QString cle, QString compte,
                                  std::function<void(QString)> progress) {
    QJsonArray files;
    for (const QJsonValue &photo : reponse.toObject().value(QStringLiteral("photos")).toArray()) {
        ImageEncoding encoding;
        encoding.quality = 70;
        encoding.maxWidth = 1600;
        encoding.keepPng = true;
        // Photos are prepared one after the other, which keeps their order. The declared type
        // comes from the prepared image's name, not from the picked path.
        const PreparedImage image = co_await prepareImageFileInBackground(photo.toString(), encoding);
        files.append(QStringLiteral("data:") + DisputeDetailModel::mimeTypeOf(image.fileName) + QStringLiteral(";base64,") +
                     QString::fromLatin1(image.bytes.toBase64()));
    }
    QJsonObject payload;
    payload.insert(QLatin1String("body"), reponse.toObject().value(QStringLiteral("body")));
    payload.insert(QLatin1String("files"), files);
    RequestOptions options;
    options.timeout = std::chrono::milliseconds(60000);
    // The key is set once for all tries, so a retry is recognisable as the same request.
    options.idempotencyKey = cle;
    // Every try, the ones after a wait too, with this account's token alone.
    options.account = compte;
    // The wait between two tries can outlast the session's services, so the client is held weakly
    // and checked before each post.
    const QPointer<ApiClient> api = ProviderContainer::current()->notifier<ApiClient>();
    const QString path = apiPath({"/host/disputes/", pathId(disputeId), "/messages"});
    const std::optional<QJsonObject> sent = payload;
    RetryAfter::Waiting waiting = [progress](int secondsLeft, int nextTry) {
        progress(RetryAfter::waitingText(secondsLeft, nextTry));
    };
    std::function<QCoro::Task<QJsonValue>()> attempt = [api, path, sent, options, progress] {
        // Clears the waiting text of the previous pause before the request leaves again.
        progress({});
        if (!api)
            throw std::runtime_error("the session's services are gone");
        return api->post(path, sent, options);
    };
    const QJsonValue answer = co_await RetryAfter::run(std::move(attempt), std::move(waiting));
    co_return answer;
}

// Binds the dispute and the progress callback, leaving the three arguments a Poste receives.
// postReply takes its parameters by value, so the running coroutine owns its copies and does not
// depend on this lambda staying alive.
CreationsEnSuspens::Poste posteReponse(QString disputeId, std::function<void(QString)> progress) {
    return [disputeId, progress](QJsonValue reponse, QString cle, QString compte) {
        return postReply(disputeId, std::move(reponse), std::move(cle), std::move(compte), progress);
    };
}
} // namespace

QCoro::Task<void> DisputeDetailModel::sendNow(QString text) {
    const QString body = text.trimmed();
    // Two characters are the least after trimming: "ok" goes, " a " does not. m_sending stops a
    // second tap while a reply is on its way.
    if (body.size() < 2 || m_sending || !m_container)
        co_return;
    const QStringList photos = m_photos;
    const QString id = m_id;
    // The entry is named after the dispute and keeps the photo paths, not their contents. Without
    // an entry nothing is sent, and m_sending, set further down, is still false.
    std::optional<SaisieUnique::Envoi> envoi =
        m_reponse.prendre(QStringLiteral("litige_reponse/") + id,
                          QJsonObject{{QStringLiteral("body"), body},
                                      {QStringLiteral("photos"), QJsonArray::fromStringList(photos)}});
    if (!envoi)
        co_return;
    QPointer<DisputeDetailModel> self(this);
    m_sending = true;
    emit changed();
    QString failure;
    const auto progress = [self](QString step) {
        // Tries can go on after the screen is closed, when there is no model left to show
        // progress.
        if (self)
            self->setProgress(step);
    };
    const CreationsEnSuspens::Poste poste = posteReponse(id, progress);
    // Each reply is a message of its own: another text after a lost answer
    // is sent as another message, never answered with the first one's
    // record while the field holding it is emptied.
    const CreationsEnSuspens::SiAutreCorps siAutre = CreationsEnSuspens::SiAutreCorps::nouveau();
    try {
        // The entry is handed back on both paths, with the exception when there is one, and before
        // the model is checked, so this happens even if the screen is gone.
        co_await envoi->creer(poste, siAutre);
        envoi->rendre();
    } catch (...) {
        envoi->rendre(std::current_exception());
        failure = withWaitAsked(std::current_exception(), disputeFailure(std::current_exception()));
    }
    if (!self)
        co_return;
    self->setProgress({});
    if (failure.isEmpty()) {
        // The field empties for the next reply.
        self->m_reponse.ouvrir();
        // Photos are dropped only after a success; a failed reply keeps them for another attempt.
        self->m_photos.clear();
        emit self->sent();
        // m_sending stays true during this reload, so the next reply cannot start before the
        // refresh ends. The model can vanish during the wait, hence the new checks of self below.
        co_await self->load();
        if (self)
            Shell::instance()->showSnack(QStringLiteral("Réponse envoyée à l’équipe Zelka et au client."));
    } else {
        Shell::instance()->showSnack(QStringLiteral("Erreur : ") + failure, 4000, true);
    }
    if (self) {
        self->m_sending = false;
        emit self->changed();
    }
}
