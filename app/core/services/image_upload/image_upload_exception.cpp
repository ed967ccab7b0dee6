/*
 * Carries a failed upload's text and holds the French messages in one place, so that the code that
 * throws only picks one.
 */
#include "image_upload_exception.h"

// The base class is initialised first, so what() gets its copy of the text before message_ is
// moved away.
ImageUploadException::ImageUploadException(QString message_, QString detail_)
    : std::runtime_error(message_.toStdString()), message(std::move(message_)), detail(std::move(detail_)) {}

QString ImageUploadException::refusedStatus(int status) {
    return QStringLiteral("Échec de l'envoi de l'image (%1).").arg(status);
}

QString ImageUploadException::missingUrl() {
    return QStringLiteral("Réponse Cloudinary sans URL d'image.");
}

QString ImageUploadException::unsafeAddress() {
    return QStringLiteral("Envoi refusé : le service d'images doit être joint en https.");
}

QString ImageUploadException::unreadableImage(const QString &fileName) {
    return QStringLiteral("Impossible de lire l'image « %1 ».").arg(fileName);
}
