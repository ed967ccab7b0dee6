/*
 * Keeps the text twice: as UTF-8 for what() and as a QString for display.
 */
#include "document_error.h"

DocumentError::DocumentError(const QString &message_)
    : std::runtime_error(message_.toStdString()), message(message_) {}
