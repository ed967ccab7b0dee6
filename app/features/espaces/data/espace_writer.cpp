#include "espace_writer.h"

#include <QJsonObject>
#include <QPointer>
#include <QUuid>

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/providers/provider_container.h"
#include "core/session/session_stamp.h"
#include "core/services/image_upload/image_picker.h"
#include "core/services/image_upload/image_preparation.h"
#include "core/services/image_upload/image_upload_service.h"
#include "core/services/image_upload/retry_after.h"
#include "espace_bodies.h"
#include "espace_calendar.h"
#include "espace_record.h"

namespace {
constexpr std::chrono::milliseconds kPhotoTimeout{60000};

// Photos leave at JPEG quality 75, listings' and gallery photos at most
// 1600 px wide, PNGs as PNGs (their data URL says "image/png"). A file that
// does not decode as a picture is refused here, before anything is sent.
constexpr int kPhotoQuality = 75;
constexpr int kGalleryWidth = 1600;

QCoro::Task<QString> photoDataUrl(QString path, int maxWidth) {
    ImageEncoding encoding;
    encoding.quality = kPhotoQuality;
    encoding.maxWidth = maxWidth;
    encoding.keepPng = true;
    const PreparedImage image = co_await prepareImageFileInBackground(path, encoding);
    co_return EspaceBodies::dataUrl(path, image.bytes);
}

ApiClient *api() {
    return ProviderContainer::current()->notifier<ApiClient>();
}

QString espacePath(const QString &id, const char *tail = "") {
    return apiPath({"/vovad/espaces/", pathId(id), tail});
}

QCoro::Task<void> putVisibility(QString id, bool visible) {
    QJsonObject body;
    body.insert(QStringLiteral("visibleSurZelka"), visible);
    co_await api()->put(espacePath(id), body);
}

RequestOptions keyed(const QString &key) {
    RequestOptions options;
    options.idempotencyKey = key;
    return options;
}

QString newKey() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QCoro::Task<void> putVisibilityOnce(QString id, QString key) {
    QJsonObject body;
    body.insert(QStringLiteral("visibleSurZelka"), true);
    const RequestOptions options = keyed(key);
    co_await api()->put(espacePath(id), body, options);
}

// A creation of the form and record `portee`: a tariff, an equipment
// item, blocked days (none of which the back end edits). A space holds
// several tariffs and items: another one typed after a lost answer is made
// as its own (`siAutre` nouveau), never taken for the first.
QCoro::Task<void> creerSous(QString path, SaisieUnique::Envoi envoi, CreationsEnSuspens::SiAutreCorps siAutre) {
    co_await envoi.poster(path, siAutre);
}

QCoro::Task<void> drive(QPointer<EspaceWriter> writer, std::function<QCoro::Task<void>()> write,
                        std::function<void(QPointer<EspaceWriter>, QString)> finish,
                        std::optional<SaisieUnique::Envoi> creation) {
    QString failure;
    std::exception_ptr error;
    try {
        co_await write();
    } catch (...) {
        error = std::current_exception();
        failure = failureText(error);
    }
    if (creation)
        creation->rendre(error);
    if (writer)
        finish(writer, failure);
}

// `seance`: the session the user added the photo in; once it has ended the
// photo is not sent, least of all with the token of whoever signed in since.
QCoro::Task<void> postPhoto(QString id, QString dataUrl, QString key, SessionStamp seance) {
    QJsonObject body;
    body.insert(QStringLiteral("image"), dataUrl);
    RequestOptions options = keyed(key);
    options.timeout = kPhotoTimeout;
    seance.ensureCurrent();
    co_await api()->post(espacePath(id, "/photos"), body, options);
}

// `key`: a photo sent again after a lost answer is stored once. A back end
// that asks to wait (too many pictures at once) is waited and asked again,
// the wait shown where the step is (`step`, "Envoi des photos… 2/5").
QCoro::Task<void> uploadDataUrl(QPointer<EspaceWriter> writer, QString step, QString id, QString dataUrl,
                                QString key, SessionStamp seance) {
    if (writer)
        writer->setProgress(step);
    RetryAfter::Waiting waiting = [writer, step](int secondsLeft, int nextTry) {
        if (writer)
            writer->setProgress(step + QStringLiteral(" — ") + RetryAfter::waitingText(secondsLeft, nextTry));
    };
    std::function<QCoro::Task<void>()> attempt = [writer, step, id, dataUrl, key, seance] {
        if (writer)
            writer->setProgress(step);
        return postPhoto(id, dataUrl, key, seance);
    };
    co_await RetryAfter::run(std::move(attempt), std::move(waiting));
}

// One photo of a space, encoded just before its own upload: one image's
// text in memory at a time.
QCoro::Task<void> uploadPhoto(QPointer<EspaceWriter> writer, QString step, QString id, QString path,
                              QString key, SessionStamp seance) {
    const QString dataUrl = co_await photoDataUrl(path, kGalleryWidth);
    co_await uploadDataUrl(writer, step, id, dataUrl, key, seance);
}

QString photoStep(qsizetype index, qsizetype count) {
    return QStringLiteral("Envoi des photos… %1/%2").arg(index + 1).arg(count);
}

// A photo's failure as a snack bar shows it: the message alone, and when
// to try again if the back end said.
QString photoFailure(std::exception_ptr error) {
    return withWaitAsked(error, inlineFailureText(failureText(error)));
}

// "2 photos sur 3 ajoutées", "1 photo sur 2 ajoutée".
QString photosAdded(int added, int count) {
    return added < 2 ? QStringLiteral("%1 photo sur %2 ajoutée").arg(added).arg(count)
                     : QStringLiteral("%1 photos sur %2 ajoutées").arg(added).arg(count);
}

QCoro::Task<void> uploadAll(QPointer<EspaceWriter> writer, QString id, QStringList paths) {
    const SessionStamp seance = SessionStamp::now();
    int added = 0;
    QString lastFailure;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // Uploads belong to the page: once it is gone the rest is dropped.
        if (!writer || !seance.isCurrent())
            co_return;
        try {
            co_await uploadPhoto(writer, photoStep(i, paths.size()), id, paths.at(i), newKey(), seance);
            ++added;
        } catch (...) {
            lastFailure = photoFailure(std::current_exception());
        }
    }
    if (!writer)
        co_return;
    writer->setProgress({});
    // Some refused: the others went up, so a warning rather than an error.
    if (lastFailure.isEmpty())
        emit writer->photosUploaded(added, QStringLiteral("%1 photo(s) ajoutée(s)").arg(added), false);
    else
        emit writer->photosUploaded(added, photosAdded(added, int(paths.size())) + QStringLiteral(" — ") + lastFailure,
                                    true);
}
} // namespace

void EspaceWriter::run(std::function<QCoro::Task<void>()> write,
                       std::optional<SaisieUnique::Envoi> creation) {
    if (m_busy)
        return;
    m_busy = true;
    m_error.clear();
    emit changed();
    const auto finish = [](QPointer<EspaceWriter> writer, QString failure) { writer->finish(failure); };
    drive(QPointer<EspaceWriter>(this), std::move(write), finish, std::move(creation));
}

std::optional<SaisieUnique::Envoi> EspaceWriter::prendre(const QString &portee, const QJsonObject &body) {
    if (m_busy)
        return std::nullopt;
    return m_saisie.prendre(portee, body);
}

void EspaceWriter::finish(const QString &failure) {
    m_busy = false;
    m_error = inlineFailureText(failure);
    emit changed();
    if (failure.isEmpty())
        emit saved();
    else
        emit failed(failure);
}

namespace {
// A management space, then its photos one request each on the space's
// photo route. Inside the creation's body, five ordinary photos (2 to 4 MB
// each) outgrew what the back end takes in one request, which holds one
// photo. The photos are read first: one that cannot be read stops the
// creation before anything is sent. Once the space exists the page closes
// whatever the photos did, so that a second tap never makes it twice; a
// photo refused is said in the warning. The photos go on if the page is
// closed meanwhile: they belong to the space the user asked for.
QCoro::Task<void> createGestionSpace(QPointer<EspaceWriter> writer, QJsonObject body, QStringList paths,
                                     SaisieUnique::Envoi envoi) {
    // The photos go on without the page, never past the session.
    const SessionStamp seance = SessionStamp::now();
    QStringList urls;
    QString id;
    try {
        for (const QString &path : paths) {
            const QString url = co_await photoDataUrl(path, 0);
            urls.append(url);
        }
        if (writer)
            writer->setProgress(QStringLiteral("Création de l’espace…"));
        const CreationsEnSuspens::SiAutreCorps edition =
            CreationsEnSuspens::SiAutreCorps::editerA(QStringLiteral("/vovad/espaces"));
        const QJsonValue answer = co_await envoi.poster(QStringLiteral("/vovad/espaces"), edition);
        id = answer.toObject().value(QStringLiteral("id")).toString();
        envoi.rendre();
    } catch (...) {
        envoi.rendre(std::current_exception());
        const QString message = inlineFailureText(failureText(std::current_exception()));
        if (writer) {
            writer->setProgress({});
            writer->finishWith(message);
        }
        co_return;
    }
    int added = 0;
    QString lastFailure;
    if (id.isEmpty() && !urls.isEmpty())
        lastFailure = QStringLiteral("Réponse sans identifiant d’espace");
    for (qsizetype i = 0; !id.isEmpty() && i < urls.size() && seance.isCurrent(); ++i) {
        try {
            co_await uploadDataUrl(writer, photoStep(i, urls.size()), id, urls.at(i),
                                   envoi.cleEtape(QStringLiteral("photo-%1").arg(i)), seance);
            ++added;
        } catch (...) {
            lastFailure = photoFailure(std::current_exception());
        }
    }
    if (!writer)
        co_return;
    writer->setProgress({});
    writer->finishWith({});
    emit writer->gestionCreated(lastFailure.isEmpty()
                                    ? QString()
                                    : QStringLiteral("Espace créé, %1 photo(s) sur %2 ajoutée(s) — %3")
                                          .arg(added)
                                          .arg(urls.size())
                                          .arg(lastFailure));
}
} // namespace

void EspaceWriter::createGestion(const QVariantMap &fields, const QStringList &photoPaths) {
    const QJsonObject body = EspaceBodies::gestionBody(fields, {});
    std::optional<SaisieUnique::Envoi> envoi = prendre(QStringLiteral("espace_gestion"), body);
    if (!envoi)
        return;
    m_busy = true;
    m_error.clear();
    emit changed();
    createGestionSpace(QPointer<EspaceWriter>(this), body, photoPaths, std::move(*envoi));
}

void EspaceWriter::setVisibility(const QString &espaceId, bool visible) {
    run([espaceId, visible] { return putVisibility(espaceId, visible); });
}

void EspaceWriter::addTarif(const QString &espaceId, const QVariantMap &fields) {
    const QJsonObject body = EspaceBodies::tarifBody(fields);
    std::optional<SaisieUnique::Envoi> envoi = prendre(QStringLiteral("espace_tarif/") + espaceId, body);
    if (!envoi)
        return;
    const SaisieUnique::Envoi creation = *envoi;
    const auto write = [espaceId, creation] {
        return creerSous(espacePath(espaceId, "/tarifs"), creation, CreationsEnSuspens::SiAutreCorps::nouveau());
    };
    run(write, std::move(envoi));
}

void EspaceWriter::addEquipement(const QString &espaceId, const QVariantMap &fields) {
    const QJsonObject body = EspaceBodies::equipementBody(fields);
    std::optional<SaisieUnique::Envoi> envoi = prendre(QStringLiteral("espace_equipement/") + espaceId, body);
    if (!envoi)
        return;
    const SaisieUnique::Envoi creation = *envoi;
    const auto write = [espaceId, creation] {
        return creerSous(espacePath(espaceId, "/equipements"), creation,
                         CreationsEnSuspens::SiAutreCorps::nouveau());
    };
    run(write, std::move(envoi));
}

void EspaceWriter::blockDates(const QString &espaceId, const QDateTime &first, const QDateTime &last,
                              const QString &motif) {
    const QJsonObject body =
        EspaceCalendar::blockBody(first.toLocalTime().date(), last.toLocalTime().date(), motif);
    // A space's days are the record: other days are another block.
    const QString portee = QStringLiteral("espace_blocage/%1/%2/%3")
                               .arg(espaceId, first.toLocalTime().date().toString(Qt::ISODate),
                                    last.toLocalTime().date().toString(Qt::ISODate));
    std::optional<SaisieUnique::Envoi> envoi = prendre(portee, body);
    if (!envoi)
        return;
    const SaisieUnique::Envoi creation = *envoi;
    const auto write = [espaceId, creation] {
        return creerSous(espacePath(espaceId, "/blocages"), creation, CreationsEnSuspens::SiAutreCorps());
    };
    run(write, std::move(envoi));
}

void EspaceWriter::uploadPhotos(const QString &espaceId, const QStringList &paths) {
    uploadAll(QPointer<EspaceWriter>(this), espaceId, paths);
}

namespace {
QCoro::Task<void> pickInto(QPointer<EspacePhotoPicker> picker, int maxCount) {
    QStringList paths;
    try {
        paths = co_await ImagePicker().pickFiles(maxCount);
    } catch (...) {
        co_return;
    }
    // Extra files beyond what is still allowed are ignored.
    paths = paths.mid(0, maxCount);
    if (picker && !paths.isEmpty())
        emit picker->picked(paths);
}
} // namespace

void EspacePhotoPicker::pick(int maxCount) {
    if (maxCount > 0)
        pickInto(QPointer<EspacePhotoPicker>(this), maxCount);
}

namespace {
// What went of a listing's photos: each is tried in its turn, a refused
// one skipped (the listing keeps the others) and told at the end.
struct PhotosSent {
    int sent = 0;
    int count = 0;
    QString lastFailure;

    // "3 photos", or "2 photos sur 3 envoyées — <why the last one failed>".
    QString said() const {
        if (lastFailure.isEmpty())
            return QStringLiteral("%1 photo%2").arg(sent).arg(sent > 1 ? QStringLiteral("s") : QString());
        return ImageUploadService::sentOf(sent, count) + QStringLiteral(" — ") + lastFailure;
    }
};

QCoro::Task<PhotosSent> sendListingPhotos(QPointer<EspaceWriter> writer, QString id, QStringList paths,
                                          SaisieUnique::Envoi envoi, SessionStamp seance) {
    PhotosSent photos;
    photos.count = int(paths.size());
    for (qsizetype i = 0; i < paths.size() && seance.isCurrent(); ++i) {
        try {
            co_await uploadPhoto(writer, photoStep(i, paths.size()), id, paths.at(i),
                                 envoi.cleEtape(QStringLiteral("photo-%1").arg(i)), seance);
            ++photos.sent;
        } catch (...) {
            photos.lastFailure = photoFailure(std::current_exception());
        }
    }
    co_return photos;
}

QCoro::Task<void> createListing(QPointer<EspaceWriter> writer, QJsonObject body, QStringList paths,
                                bool publish, SaisieUnique::Envoi envoi) {
    const SessionStamp seance = SessionStamp::now();
    QString id;
    QString snack;
    bool warning = false;
    PhotosSent photos;
    try {
        writer->setProgress(QStringLiteral("Création de l’annonce…"));
        const CreationsEnSuspens::SiAutreCorps edition =
            CreationsEnSuspens::SiAutreCorps::editerA(QStringLiteral("/vovad/espaces"));
        const QJsonValue answer = co_await envoi.poster(QStringLiteral("/vovad/espaces"), edition);
        id = answer.toObject().value(QStringLiteral("id")).toString();
        if (id.isEmpty())
            throw std::runtime_error("Réponse sans identifiant d’annonce");
        // The listing exists: whatever its photos and its going online do,
        // this opening made it.
        envoi.rendre();
        photos = co_await sendListingPhotos(writer, id, paths, envoi, seance);
        // A photo refused is said, whatever else went: the listing lacks it.
        warning = !photos.lastFailure.isEmpty();
        if (publish) {
            if (writer)
                writer->setProgress(QStringLiteral("Publication sur Zelka…"));
            seance.ensureCurrent();
            co_await putVisibilityOnce(id, envoi.cleEtape(QStringLiteral("publication")));
            snack = QStringLiteral("Annonce publiée sur Zelka (%1)").arg(photos.said());
        } else {
            snack = QStringLiteral(
                "Annonce enregistrée hors ligne : publiez-la depuis sa fiche quand vous êtes prêt.");
            if (warning)
                snack += QStringLiteral(" (") + photos.said() + QLatin1Char(')');
        }
    } catch (...) {
        if (id.isEmpty())
            envoi.rendre(std::current_exception());
        const QString message = inlineFailureText(failureText(std::current_exception()));
        if (!writer)
            co_return;
        if (id.isEmpty()) {
            writer->setProgress({});
            writer->finishWith(message);
            co_return;
        }
        snack = QStringLiteral("Annonce enregistrée mais pas encore publiée : ") + message;
        if (!photos.lastFailure.isEmpty())
            snack += QStringLiteral(" (") + photos.said() + QLatin1Char(')');
        warning = true;
        publish = false;
    }
    if (!writer)
        co_return;
    writer->setProgress({});
    writer->finishWith({});
    emit writer->annonceCreated(snack, warning, publish);
}
} // namespace

void EspaceWriter::setProgress(const QString &text) {
    m_progress = text;
    emit changed();
}

void EspaceWriter::finishWith(const QString &inlineError) {
    m_busy = false;
    m_error = inlineError;
    emit changed();
}

void EspaceWriter::createAnnonce(const QVariantMap &fields, const QStringList &equipements,
                                 const QStringList &photoPaths, bool publish) {
    const QJsonObject body = EspaceBodies::annonceBody(fields, equipements);
    std::optional<SaisieUnique::Envoi> envoi = prendre(QStringLiteral("espace_annonce"), body);
    if (!envoi)
        return;
    m_busy = true;
    m_error.clear();
    emit changed();
    createListing(QPointer<EspaceWriter>(this), body, photoPaths, publish, std::move(*envoi));
}
