#include "api_exception.h"

namespace {
std::string textForm(int status, const QString &message) {
    return QStringLiteral("ApiException(%1): %2").arg(status).arg(message).toStdString();
}
} // namespace

ApiException::ApiException(int statusCode_, QString message_)
    : std::runtime_error(textForm(statusCode_, message_)), statusCode(statusCode_),
      message(std::move(message_)) {}

QString ApiException::toString() const {
    return QString::fromStdString(what());
}

QString failureText(std::exception_ptr error, const QString &unknown) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return unknown;
    }
}
