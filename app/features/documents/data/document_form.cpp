/*
 * Turns a filled waiver or receipt form into a PDF job, after trying to register the document with
 * the back end for a code and an address. The screen passes its fields as a map on each call;
 * between calls the form keeps the type, the two identity photos and the state of a generation.
 * `generer` checks the fields and raises the generating flag, then `run` builds the body, posts it
 * through `m_enregistrement`, joins the answer to the fields, signatures and photos, and emits
 * `ready`. A failed registration does not stop that path. The class's coroutines check after their
 * wait that the form still exists.
 */
#include "document_form.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QQuickItem>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

#include "bounds/text_bounds.h"
#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/navigation/navigator.h"
#include "core/services/documents/document_job.h"
#include "core/services/image_upload/image_picker.h"
#include "core/services/image_upload/retry_after.h"
#include "core/ui/nombre_saisi.h"
#include "core/ui/saisie_unique.h"

namespace {
// A namespace-scope constant, so that the registration runs during static initialisation, before a
// screen is asked for by this name.
const bool kScreenRegistered =
    Navigator::registerScreen(QStringLiteral("DocumentFormScreen"),
                              QStringLiteral("features/documents/presentation/DocumentFormScreen.qml"));

constexpr int kPhotoMaxWidth = 1400;
constexpr int kPhotoQuality = 72;

// What POST /documents takes: a longer name is refused, and the document
// would come out without its verification block. The place and the
// signatory stay on the device; they are held to a name's length, and the
// waiver's own text to a note's (a few pages).
const struct {
    // The key of the field in the map the screen passes. `limites` and `verifier` both read this
    // table, so the limit shown and the limit enforced stay the same.
    const char *field;
    int longest;
} kLimites[] = {{"nom", zelka::textbounds::oneLineBound("POST", "/documents", "guestName")},
                {"telephone", zelka::textbounds::oneLineBound("POST", "/documents", "details.telephone")},
                {"numeroPiece", zelka::textbounds::oneLineBound("POST", "/documents", "details.numeroPiece")},
                {"objet", zelka::textbounds::textBound("POST", "/documents", "details.objet")},
                {"lieu", zelka::textbounds::oneLineBound("POST", "/documents", "guestName")},
                {"responsable", zelka::textbounds::oneLineBound("POST", "/documents", "guestName")},
                {"texte", zelka::textbounds::kNote}};

// A missing key gives an empty string, as blanks alone do, so callers test only for emptiness.
QString text(const QVariantMap &fields, const char *key) {
    return fields.value(QLatin1String(key)).toString().trimmed();
}

// No value rather than an empty one, so that `registration` leaves the key out of the body.
std::optional<QString> optionalText(const QVariantMap &fields, const char *key) {
    const QString value = text(fields, key);
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

// A missing or unreadable date becomes the present moment; a valid one is moved to local time,
// which `docDateText` needs because it writes no zone.
QDateTime docDateOf(const QVariantMap &fields) {
    const QDateTime date = fields.value(QStringLiteral("date")).toDateTime();
    return date.isValid() ? date.toLocalTime() : QDateTime::currentDateTime();
}

// The document date as the back end receives it: local, without a zone,
// with its fraction of a second.
QString docDateText(const QDateTime &date) {
    // The milliseconds are padded to three digits: 7 ms is written ".007".
    return date.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// The data is copied into the closure, so the PDF can be made later, whatever happens to the form
// meanwhile.
DocumentJob::Generator builder(DocumentData data) {
    return [data] { return ZelkaDocumentPdf::generate(data); };
}

// A back end that asks to wait is waited and asked again, the wait told
// through `progress` (on the button).
QCoro::Task<QJsonValue> postDocument(QJsonValue body, QString cle, QString compte,
                                     std::function<void(QString)> progress) {
    // A client of its own for this one request, as the shared one is made.
    auto client = std::make_shared<ApiClient>();
    // The options are captured by value in `attempt`, so a retry carries the same key as the first
    // try, and the back end can recognise a repeated request.
    RequestOptions options;
    options.idempotencyKey = cle;
    // Every try, the ones after a wait too, with this account's token alone.
    options.account = compte;
    const std::optional<QJsonObject> payload = body.toObject();
    RetryAfter::Waiting waiting = [progress](int secondsLeft, int nextTry) {
        progress(RetryAfter::waitingText(secondsLeft, nextTry));
    };
    // Clears the waiting text before each try, so the button doesn't go on announcing a wait that
    // is over. The closure also holds the client, keeping it alive across retries.
    std::function<QCoro::Task<QJsonValue>()> attempt = [client, payload, options, progress] {
        progress({});
        return client->post(QStringLiteral("/documents"), payload, options);
    };
    const QJsonValue answer = co_await RetryAfter::run(std::move(attempt), std::move(waiting));
    co_return answer;
}

// Binds `progress` now and leaves the body, key and account as arguments, which is the shape
// `creer` takes in `run`.
CreationsEnSuspens::Poste posteDocument(std::function<void(QString)> progress) {
    return [progress](QJsonValue body, QString cle, QString compte) {
        return postDocument(std::move(body), std::move(cle), std::move(compte), progress);
    };
}
} // namespace

DocumentForm::DocumentForm(QObject *parent) : QObject(parent) {}

void DocumentForm::setType(const QString &type) {
    // An unknown name falls back to the waiver, so `m_type` always holds a usable type.
    const DocType next = docTypeFrom(type).value_or(DocType::decharge);
    if (next == m_type)
        return;
    m_type = next;
    emit typeChanged();
}

QStringList DocumentForm::modeles() const {
    QStringList out;
    for (const DechargeTemplate &t : DechargeTemplates::all())
        out.append(t.titre);
    return out;
}

QVariantMap DocumentForm::limites() {
    QVariantMap out;
    for (const auto &limite : kLimites)
        out.insert(QLatin1String(limite.field), limite.longest);
    return out;
}

QStringList DocumentForm::modesPaiement() {
    return {QStringLiteral("Espèces"),   QStringLiteral("Orange Money"),   QStringLiteral("Wave"),
            QStringLiteral("MTN Money"), QStringLiteral("Carte bancaire"), QStringLiteral("Virement")};
}

QString DocumentForm::appliquerModele(int index, const QString &client, const QString &montant,
                                      const QString &objet, const QString &responsable,
                                      const QDateTime &date) const {
    // An index outside the templates gives an empty text instead of reading past the list.
    if (index < 0 || index >= DechargeTemplates::all().size())
        return {};
    // The currency is added only to an amount that was typed: " 5000 " becomes "5000 FCFA", while
    // blanks stay empty and leave no lone "FCFA" in the text.
    const QString amount =
        montant.trimmed().isEmpty() ? QString() : montant.trimmed() + QStringLiteral(" FCFA");
    return DechargeTemplates::fill(DechargeTemplates::all().at(index).texte, client, date, amount, objet,
                                   responsable);
}

QByteArray DocumentForm::preparePhoto(const QImage &photo) {
    if (photo.isNull())
        return {};
    // Only the width is tested and the proportions are kept: 2800 x 2000 becomes 1400 x 1000,
    // while 1200 x 3000 stays as it is. A smaller photo is never enlarged.
    const QImage small = photo.width() > kPhotoMaxWidth
                             ? photo.scaledToWidth(kPhotoMaxWidth, Qt::SmoothTransformation)
                             : photo;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no transparency, hence the conversion to an opaque format before saving.
    small.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", kPhotoQuality);
    return bytes;
}

void DocumentForm::setPiece(const QString &side, const QByteArray &bytes) {
    // A picture that could not be read arrives here as empty bytes; the photo already chosen for
    // that side is then kept and no signal goes out.
    if (bytes.isEmpty())
        return;
    // Shown from a file of our own, never from the picked one, which may
    // change or go.
    const QDir folder(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
    // A fresh name for each photo also gives a fresh address, so a screen bound to it loads the
    // new picture rather than a cached one.
    const QString path = folder.filePath(
        QStringLiteral("zelka-piece-%1.jpg").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    const QString url = QUrl::fromLocalFile(path).toString();
    // Any side other than "verso" counts as the front. The bytes go into the PDF; the address
    // serves only the screen.
    if (side == u"verso") {
        m_verso = bytes;
        m_versoUrl = url;
    } else {
        m_recto = bytes;
        m_rectoUrl = url;
    }
    emit piecesChanged();
}

QCoro::Task<void> DocumentForm::pick(QString side) {
    // The form may be destroyed while the picker is open; the guarded pointer then turns null and
    // the coroutine ends without touching a member.
    const QPointer<DocumentForm> self(this);
    QStringList paths;
    try {
        paths = co_await ImagePicker().pickFiles(1);
    } catch (...) {
        // A picker that fails is treated like one closed without a choice: the photos stay as they
        // were.
        co_return;
    }
    if (!self || paths.isEmpty())
        co_return;
    QImageReader reader(paths.first());
    // Applies the orientation stored in the file while reading. The photo is encoded anew from its
    // pixels, so without this a picture taken sideways would stay sideways. It also means the
    // width limit applies to the upright picture.
    reader.setAutoTransform(true);
    setPiece(side, preparePhoto(reader.read()));
}

void DocumentForm::choisirPiece(const QString &side) {
    pick(side);
}

void DocumentForm::prendrePiece(const QString &side, const QString &path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    setPiece(side, preparePhoto(reader.read()));
}

QString DocumentForm::newCapturePath() {
    // Only a name is made here; the file itself is written by whoever takes the picture, and
    // `prendrePiece` then reads it.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
        .filePath(
            QStringLiteral("zelka-capture-%1.jpg").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
}

QVariantMap DocumentForm::verifier(const QVariantMap &fields) const {
    QVariantMap problems;
    const QString required = QStringLiteral("Champ requis");
    if (text(fields, "nom").isEmpty())
        problems.insert(QStringLiteral("nom"), required);
    if (text(fields, "objet").isEmpty())
        problems.insert(QStringLiteral("objet"), required);
    // An amount that cannot be read is refused for both types, but an empty one only for a
    // receipt: a waiver may go without.
    const NombreSaisi montant = lireMontantSaisi(fields.value(QStringLiteral("montant")).toString());
    if (!montant.erreur.isEmpty())
        problems.insert(QStringLiteral("montant"), montant.erreur);
    else if (isRecu() && montant.vide())
        problems.insert(QStringLiteral("montant"), required);
    // The length is that of the trimmed text, the same that is sent and printed. With a limit of
    // 120, a text of 121 is refused and one of 120 passes.
    for (const auto &limite : kLimites)
        if (text(fields, limite.field).size() > limite.longest)
            problems.insert(QLatin1String(limite.field),
                            QStringLiteral("%1 caractères au plus").arg(limite.longest));
    return problems;
}

QString DocumentForm::publicOrigin() {
    const QUrl base(ApiConfig::baseUrl());
    QUrl origin;
    origin.setScheme(base.scheme());
    origin.setHost(base.host());
    // The port is kept, since an origin on another port is another origin; the path and query of
    // the API address are dropped. Without an explicit port, none is written.
    origin.setPort(base.port());
    return origin.toString();
}

QJsonObject DocumentForm::registration(DocType type, const QVariantMap &fields, const QDateTime &docDate) {
    QJsonObject body{{QStringLiteral("type"),
                      type == DocType::recu ? QStringLiteral("RECEIPT") : QStringLiteral("DECHARGE")},
                     {QStringLiteral("orgName"), QStringLiteral("Zelka Ridad")},
                     {QStringLiteral("guestName"), text(fields, "nom")}};
    // The key is left out when no amount was typed, so the back end can tell "none" from zero.
    const NombreSaisi montant = lireMontantSaisi(fields.value(QStringLiteral("montant")).toString());
    if (montant.valeur)
        body.insert(QStringLiteral("amount"), double(*montant.valeur));
    body.insert(QStringLiteral("docDate"), docDateText(docDate));
    body.insert(QStringLiteral("baseUrl"), publicOrigin());
    QJsonObject details{{QStringLiteral("objet"), text(fields, "objet")}};
    if (const auto piece = optionalText(fields, "numeroPiece"))
        details.insert(QStringLiteral("numeroPiece"), *piece);
    if (const auto phone = optionalText(fields, "telephone"))
        details.insert(QStringLiteral("telephone"), *phone);
    body.insert(QStringLiteral("details"), details);
    return body;
}

DocumentForm::Registered DocumentForm::readAnswer(const QJsonValue &answer) {
    Registered out;
    if (!answer.isObject())
        return out;
    const QJsonObject object = answer.toObject();
    // The code decides: an answer without a textual code counts as no registration, and its
    // address is ignored too. A code without an address is accepted.
    if (!object.value(QStringLiteral("code")).isString())
        return out;
    out.code = object.value(QStringLiteral("code")).toString();
    if (object.value(QStringLiteral("url")).isString())
        out.url = object.value(QStringLiteral("url")).toString();
    return out;
}

DocumentData DocumentForm::dataOf(DocType type, const QVariantMap &fields, const QByteArray &signatureClient,
                                  const QByteArray &signatureResponsable, const QByteArray &recto,
                                  const QByteArray &verso, const Registered &registered,
                                  const QDateTime &now) {
    DocumentData d;
    d.type = type;
    // The number comes from the moment of generation, not from the date typed in the form, which
    // goes into `date`.
    d.numero = numeroDocument(type, now);
    d.date = docDateOf(fields);
    d.lieu = text(fields, "lieu").isEmpty() ? QStringLiteral("Abidjan") : text(fields, "lieu");
    d.nom = text(fields, "nom");
    d.telephone = optionalText(fields, "telephone");
    const NombreSaisi montant = lireMontantSaisi(fields.value(QStringLiteral("montant")).toString());
    if (montant.valeur)
        d.montant = double(*montant.valeur);
    d.objet = text(fields, "objet");
    // Each type fills only its own field, so a payment method or waiver text left in the map from
    // the other type isn't carried into the data.
    if (type == DocType::recu)
        d.modePaiement = optionalText(fields, "modePaiement");
    else
        d.texte = optionalText(fields, "texte");
    d.responsable = optionalText(fields, "responsable");
    d.numeroPiece = optionalText(fields, "numeroPiece");
    d.signatureClient = signatureClient;
    d.signatureResponsable = signatureResponsable;
    d.pieceRecto = recto;
    d.pieceVerso = verso;
    d.code = registered.code;
    d.url = registered.url;
    return d;
}

void DocumentForm::setProgress(const QString &progress) {
    // No signal without a change. The text shares `generatingChanged` with the flag, so a binding
    // on either is refreshed by both.
    if (progress == m_progress)
        return;
    m_progress = progress;
    emit generatingChanged();
}

void DocumentForm::setGenerating(bool generating) {
    if (generating == m_generating)
        return;
    m_generating = generating;
    emit generatingChanged();
}

QCoro::Task<void> DocumentForm::run(QVariantMap fields, QByteArray signatureClient,
                                    QByteArray signatureResponsable) {
    const QPointer<DocumentForm> self(this);
    // The type is read once, before the wait: switching the form meanwhile cannot give a PDF of
    // another type than the one registered.
    const DocType type = m_type;
    const QJsonObject body = registration(type, fields, docDateOf(fields));
    // Each generation registers a document of its own, but the same
    // document generated again after a lost answer is the one registered.
    // A document generated with other texts is another document: the one
    // whose answer was lost is not what this PDF prints.
    m_enregistrement.ouvrir();
    std::optional<SaisieUnique::Envoi> envoi =
        m_enregistrement.prendre(QStringLiteral("document/") + body.value(QStringLiteral("type")).toString(), body);
    const auto progress = [self](QString step) {
        if (self)
            self->setProgress(step);
    };
    const CreationsEnSuspens::Poste poste = posteDocument(progress);
    const CreationsEnSuspens::SiAutreCorps siAutre = CreationsEnSuspens::SiAutreCorps::nouveau();
    Registered registered;
    QString unregistered;
    try {
        // No send was granted, so nothing is posted. The exception joins the path of a refused
        // registration, where `envoi` must be tested before it is used.
        if (!envoi)
            throw std::runtime_error("Génération déjà en cours");
        const QJsonValue answer = co_await envoi->creer(poste, siAutre);
        registered = readAnswer(answer);
        envoi->rendre();
    } catch (...) {
        if (envoi)
            envoi->rendre(std::current_exception());
        // Without the back end, the document comes out without its
        // verification block, and the user is told why.
        unregistered = withWaitAsked(std::current_exception(),
                                     refusalText(std::current_exception(), QStringLiteral("Enregistrement impossible")));
    }
    if (!self)
        co_return;
    // Clears a waiting text left by a last try that failed, before the button is released.
    setProgress({});
    if (!unregistered.isEmpty())
        emit notRegistered(QStringLiteral("Document sans bloc de vérification : ") + unregistered);
    const DocumentData data = dataOf(type, fields, signatureClient, signatureResponsable, m_recto, m_verso,
                                     registered, QDateTime::currentDateTime());
    auto *job = new DocumentJob(builder(data));
    // Its sheet opens over the button: the rest of a double click on it
    // neither registers a second document nor closes the sheet.
    DoubleClickShield::instance().couvrir();
    // Lowered before `ready`, so that whoever receives the signal finds the form free for another
    // generation.
    setGenerating(false);
    emit ready(job, ZelkaDocumentPdf::nomFichier(data), labelOf(type) + QStringLiteral(" Zelka Ridad"));
}

void DocumentForm::generer(const QVariantMap &fields, const QByteArray &signatureClient,
                           const QByteArray &signatureResponsable) {
    // The fields are checked again here, so a caller that skipped `verifier` still cannot register
    // a refused document.
    if (m_generating || !verifier(fields).isEmpty())
        return;
    // Raised before `run` starts, so a second call made during the wait returns at the test above.
    // `run` lowers it on success and failure alike.
    setGenerating(true);
    run(fields, signatureClient, signatureResponsable);
}

void DocumentForm::showExportSheet(QQuickItem *context, DocumentJob *job, const QString &label,
                                   const QString &fileName, const QString &shareText) {
    // The subject is set before the sheet opens, so it is in place when the user shares.
    if (job)
        job->setShareSubject(shareText);
    DocumentJob::showExportSheet(context, job, label + QStringLiteral(" prêt"), fileName, QString());
}
