/*
 * Hands the interface the texts and addresses for sharing a link, and runs the making of the
 * poster file. A call to make() raises the busy flag, gathers a request and starts a coroutine
 * that builds the PDF and writes it to the document folder. The coroutine then lowers the flag and
 * emits one of failed, shareReady or printReady.
 */
#include "booking_link_share.h"

#include <QPointer>

#include "booking_poster.h"
#include "core/providers/provider_container.h"
#include "core/services/documents/document_error.h"
#include "core/services/documents/document_folder.h"
#include "core/services/documents/url_opener.h"
#include "core/services/documents/whatsapp.h"
#include "features/payout/data/org_branding_provider.h"

int BookingShareUi::longestTitle() {
    return BookingShare::kLongestTitle;
}

int BookingShareUi::longestPhone() {
    return BookingShare::kLongestPhone;
}

QString BookingShareUi::linkUrl(const QVariantMap &record) {
    return record.value(QStringLiteral("url")).toString();
}

QString BookingShareUi::spaceName(const QVariantMap &record) {
    return BookingShare::spaceName(record);
}

QString BookingShareUi::message(const QVariantMap &record) {
    return BookingShare::message(record);
}

QString BookingShareUi::whatsAppUrl(const QVariantMap &record) {
    // The leading :: picks the global function; without it the name would resolve to this member.
    return ::whatsAppUrl(QString(), BookingShare::message(record));
}

QString BookingShareUi::mailUrl(const QVariantMap &record) {
    return BookingShare::mailUrl(record);
}

namespace {
struct PosterRequest {
    QString url;
    QString spaceName;
    QString logoUrl;
    QString title;
    QString phone;
    bool share = false;
};

// Both parameters are taken by value so that they live in the coroutine's frame across the wait.
// The maker is a QPointer because it may be destroyed in the meantime.
QCoro::Task<void> makePoster(QPointer<BookingPosterMaker> maker, PosterRequest request) {
    QString failure;
    QString path;
    // Covers the drawing and the writing alike: either failure ends as a text for the `failed`
    // signal.
    try {
        const QByteArray pdf = co_await buildBookingQrPoster(request.spaceName, request.logoUrl,
                                                             request.phone, request.title, request.url);
        path = DocumentFolder::instance().write(BookingShare::posterFileName(request.spaceName), pdf);
    } catch (const DocumentError &error) {
        failure = error.message;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // With the maker gone there is nobody to tell, though the file has been written.
    if (!maker)
        co_return;
    // Lowered before the signals, so that a handler can call make() again at once.
    maker->setBusy(false);
    if (!failure.isEmpty())
        emit maker->failed(failure);
    else if (request.share)
        emit maker->shareReady(path);
    else
        emit maker->printReady(path);
}
} // namespace

BookingPosterMaker::BookingPosterMaker(QObject *parent) : QObject(parent) {
    // Asking now gives the branding time to arrive before the first poster.
    currentOrgLogoUrl(ProviderContainer::current());
}

void BookingPosterMaker::setBusy(bool busy) {
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void BookingPosterMaker::make(const QString &url, const QString &spaceName, const QString &title,
                              const QString &phone, bool share) {
    // A call during a run is dropped without any signal.
    if (m_busy)
        return;
    setBusy(true);
    PosterRequest request{
        url,  spaceName, currentOrgLogoUrl(ProviderContainer::current()), title.trimmed(), phone.trimmed(),
        share};
    // The returned task is not kept: a QCoro task starts at once and runs on without its handle.
    makePoster(QPointer<BookingPosterMaker>(this), std::move(request));
}
