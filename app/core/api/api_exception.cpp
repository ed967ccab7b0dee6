/*
 * Turns a caught failure into text for screens and into a verdict on whether a sent change may
 * have been made. One helper builds the "ApiException(status): message" form for both what() and
 * toString(), and inlineFailureText cuts that same form apart by searching for its pieces, so the
 * two must change together. The functions taking an exception_ptr rethrow it and choose by catch
 * clause: the pointer must not be null, and specific types must stay above std::exception.
 */
#include "api_exception.h"

#include <QRegularExpression>

namespace {
QString textForm(int status, const QString &message) {
    return QStringLiteral("ApiException(") + QString::number(status) + QStringLiteral("): ") + message;
}

// what() is a C string and would end at the first NUL of a message: those
// show there as U+FFFD; toString() keeps the message whole.
std::string cText(const QString &text) {
    QString copy = text;
    copy.replace(QChar(u'\0'), QChar(QChar::ReplacementCharacter));
    return copy.toStdString();
}
} // namespace

// The base class is initialised before the members, so message_ is read here before it is moved
// from.
ApiException::ApiException(int statusCode_, QString message_, QString code_)
    : std::runtime_error(cText(textForm(statusCode_, message_))), statusCode(statusCode_),
      message(std::move(message_)), code(std::move(code_)) {}

QString ApiException::toString() const {
    return textForm(statusCode, message);
}

QString failureText(std::exception_ptr error, const QString &unknown) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return e.toString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return unknown;
    }
}

QString inlineFailureText(const QString &failure) {
    // "ApiException(404): Introuvable" becomes "404): Introuvable", then "404: Introuvable", then
    // "Introuvable".
    QString text = failure;
    const qsizetype prefix = text.indexOf(QStringLiteral("ApiException("));
    if (prefix >= 0)
        text.remove(prefix, 13);
    const qsizetype paren = text.indexOf(QLatin1Char(')'));
    if (paren >= 0)
        text.remove(paren, 1);
    static const QRegularExpression leadingStatus(QStringLiteral("^\\d+: "));
    text.remove(leadingStatus);
    return text;
}

QString refusalText(std::exception_ptr error, const QString &action) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        // A message of spaces alone counts as none, giving for example "Enregistrement impossible
        // (erreur 502)".
        const QString message = e.message.trimmed();
        if (!message.isEmpty())
            return message;
        return action + QStringLiteral(" (erreur ") + QString::number(e.statusCode) + QLatin1Char(')');
    } catch (const NetworkError &) {
        return action + QStringLiteral(" (connexion ?)");
    } catch (const TimeoutError &) {
        return action + QStringLiteral(" (connexion ?)");
    } catch (const std::exception &e) {
        return action + QStringLiteral(" : ") + QString::fromUtf8(e.what());
    } catch (...) {
        return action;
    }
}

bool outcomeUnknown(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return e.statusCode >= 500;
    } catch (const AccountChangedError &) {
        return false;
    } catch (...) {
        // NetworkError, TimeoutError and FormatError end here.
        return true;
    }
}
