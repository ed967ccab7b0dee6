#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/api/api_client.h"
#include "multipart_form.h"

// The one exchange with the image service: a multipart POST without
// authentication (the preset is an unsigned one), answered with the stored
// picture's "secure_url".
class APP_EXPORT ImageUploadClient {
  public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{60000};
    // Bytes sent so far and in all, as the network layer reports them.
    using Progress = std::function<void(qint64 sent, qint64 total)>;

    // The form: "upload_preset" then the picture as the part "file".
    static MultipartForm uploadForm(const QByteArray &bytes, const QString &fileName,
                                    QByteArray boundary = MultipartForm::randomBoundary());

    // Sends the picture and returns its address on the service. Throws
    // ImageUploadException (refused address, refused upload, no address in
    // the answer), NetworkError, TimeoutError or FormatError (not JSON).
    // `onProgress` is called while `context` lives.
    static QCoro::Task<QString> upload(QByteArray bytes, QString fileName, std::chrono::milliseconds timeout,
                                       QPointer<QObject> context = {}, Progress onProgress = {});

    // The address in an answer, or the failure the answer stands for.
    static QString secureUrlOf(const RawAnswer &answer);
};
