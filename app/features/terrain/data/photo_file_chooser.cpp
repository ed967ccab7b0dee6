#include "photo_file_chooser.h"

#include <QPointer>

#include "core/services/image_upload/image_picker.h"

void PhotoFileChooser::choose() {
    if (!m_busy)
        run();
}

QCoro::Task<void> PhotoFileChooser::run() {
    QPointer<PhotoFileChooser> self(this);
    m_busy = true;
    emit busyChanged();
    QStringList paths;
    try {
        paths = co_await ImagePicker().pickFiles(1);
    } catch (...) {
        // Like a camera that fails: the photo stays as it was.
    }
    if (!self)
        co_return;
    m_busy = false;
    emit busyChanged();
    if (!paths.isEmpty())
        emit chosen(paths.first());
}
