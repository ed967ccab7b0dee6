/*
 * Merges three sources of codes, camera frames, typed text and image files, into the one
 * `detected` signal. The camera runs as a loop on request: setActive asks the feed for a frame,
 * onFrame passes it to readFrame, and readFrame asks for the next once the decoding is over.
 * Chosen files go through pickAndRead and readImageFile, which report failures through `notice`.
 * The feed is known here only as a QObject, so its methods, signals and properties are reached by
 * name at run time.
 */
#include "code_scanner.h"

#include "code_reader.h"
#include "core/platform/lazy_module.h"
#include "core/platform/plugin_channel.h"
#include "core/services/image_upload/image_picker.h"

namespace {
using CameraFeed = QObject *(*)(QObject *);

const QString kNoCode = QStringLiteral("Aucun code lisible dans cette image.");
} // namespace

CodeScanner::CodeScanner(QObject *parent) : QObject(parent) {}

// The feed (which takes the preview out of its session before stopping the
// camera) goes first, telling nothing to a scanner on its way out.
CodeScanner::~CodeScanner() {
    if (m_feed) {
        m_feed->disconnect(this);
        delete m_feed;
    }
}

QObject *CodeScanner::feed() const {
    if (m_feedTried)
        return m_feed;
    // Set before the lookup, so a missing module is looked up once and later calls return null at
    // once.
    m_feedTried = true;
    const auto create = LazyModule::function<CameraFeed>("AppMedia", "zelka_media_camera_feed");
    if (!create)
        return nullptr; // typed codes and image files still work
    auto *self = const_cast<CodeScanner *>(this);
    m_feed = create(self);
    connect(m_feed, SIGNAL(changed()), self, SIGNAL(cameraChanged()));
    connect(m_feed, SIGNAL(frameRead(QImage)), self, SLOT(onFrame(QImage)));
    // setVideoOutput only stores an output that comes before the feed exists; it is handed over
    // here.
    if (m_output)
        QMetaObject::invokeMethod(m_feed, "setVideoOutput", Q_ARG(QObject *, m_output));
    return m_feed;
}

bool CodeScanner::hasCamera() const {
    return feed() && feed()->property("hasCamera").toBool();
}

QString CodeScanner::cameraError() const {
    return m_feed ? m_feed->property("error").toString() : QString();
}

bool CodeScanner::torchAvailable() const {
    return m_feed && m_feed->property("torchAvailable").toBool();
}

bool CodeScanner::torchOn() const {
    return m_feed && m_feed->property("torchOn").toBool();
}

void CodeScanner::setActive(bool active) {
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged();
    if (!feed())
        return;
    QMetaObject::invokeMethod(m_feed, m_active ? "start" : "stop");
    // After a quick off and on, an earlier frame may still be decoding; its readFrame will then
    // ask for the next one itself, so asking here too would make two requests.
    if (m_active && !m_readingFrame)
        readNextFrame();
}

void CodeScanner::setVideoOutput(QObject *output) {
    if (output == m_output)
        return;
    m_output = output;
    emit videoOutputChanged();
    if (m_feed)
        QMetaObject::invokeMethod(m_feed, "setVideoOutput", Q_ARG(QObject *, output));
}

bool CodeScanner::canSwitchCamera() const {
    return feed() && feed()->property("canSwitchCamera").toBool();
}

void CodeScanner::switchCamera() {
    if (m_feed)
        QMetaObject::invokeMethod(m_feed, "switchCamera");
}

void CodeScanner::toggleTorch() {
    if (m_feed)
        QMetaObject::invokeMethod(m_feed, "toggleTorch");
}

void CodeScanner::readNextFrame() {
    QMetaObject::invokeMethod(m_feed, "readNextFrame");
}

void CodeScanner::onFrame(const QImage &image) {
    // One frame at a time: the feed sends one only when asked, and drops
    // those that come meanwhile.
    if (!m_active || m_readingFrame)
        return;
    m_readingFrame = true;
    readFrame(image);
}

QCoro::Task<void> CodeScanner::readFrame(QImage image) {
    QPointer<CodeScanner> self(this);
    const QVariantList codes = co_await CodeReader::readAway(std::move(image));
    if (!self)
        co_return;
    // Cleared even when the scanner has been turned off: left set, it would make the next
    // setActive(true) skip its request and onFrame refuse frames.
    m_readingFrame = false;
    if (!m_active)
        co_return;
    // Comes before the emit because a handler of `detected` may turn the scanner off or destroy
    // it; nothing here touches the object afterwards.
    readNextFrame();
    if (!codes.isEmpty())
        emit detected(codes);
}

void CodeScanner::submitText(const QString &text) {
    const QString code = text.trimmed();
    if (code.isEmpty())
        return;
    setNotice(QString());
    emit detected({code});
}

void CodeScanner::openImage() {
    // pickAndRead sets this flag before its first suspension, so a second call while the dialog is
    // open does nothing.
    if (!m_readingImage)
        pickAndRead();
}

QCoro::Task<void> CodeScanner::pickAndRead() {
    QPointer<CodeScanner> self(this);
    setReadingImage(true);
    QStringList chosen;
    try {
        chosen = co_await ImagePicker().pickFiles(1);
    } catch (const PluginError &e) {
        if (self) {
            setReadingImage(false);
            setNotice(QStringLiteral("Impossible d'ouvrir le sélecteur de fichiers : ") + e.message);
        }
        co_return;
    }
    if (!self)
        co_return;
    setReadingImage(false);
    // An empty choice ends here and leaves the previous notice as it was.
    if (!chosen.isEmpty())
        co_await readImageFile(chosen.first());
}

QCoro::Task<void> CodeScanner::readImageFile(QString path) {
    QPointer<CodeScanner> self(this);
    setReadingImage(true);
    QVariantList codes;
    QString failure;
    try {
        codes = co_await CodeReader::readFile(path);
    } catch (const ScanError &e) {
        failure = e.message;
    }
    if (!self)
        co_return;
    setReadingImage(false);
    // An entry without text still counts as a code: a list holding one null value is reported, and
    // only an empty list gives the "no code" notice.
    if (!failure.isEmpty() || codes.isEmpty()) {
        setNotice(failure.isEmpty() ? kNoCode : failure);
        co_return;
    }
    setNotice(QString());
    emit detected(codes);
}

void CodeScanner::setNotice(const QString &notice) {
    if (notice == m_notice)
        return;
    m_notice = notice;
    emit imageStateChanged();
}

void CodeScanner::setReadingImage(bool reading) {
    if (reading == m_readingImage)
        return;
    m_readingImage = reading;
    emit imageStateChanged();
}
